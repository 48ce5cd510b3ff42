#pragma once
// Implementation base for our objects: a thread-safe reference count, QueryInterface
// over the listed interfaces and the interfaces they extend, error-information
// support, and the module object count that decides whether a library may unload.
#include <atomic>
#include <cstdint>
#include <utility>

#include "platform/com/error_info.h"
#include "platform/com/unknown.h"

namespace brv::com {

namespace detail {
template <typename I>
void* cast_chain(I* p, const Guid& iid) {
  if (iid == I::iid) return p;
  if constexpr (requires { typename I::base; }) {
    return cast_chain<typename I::base>(static_cast<typename I::base*>(p), iid);
  } else {
    return nullptr;
  }
}

template <typename First, typename... Rest>
struct first_of {
  using type = First;
};
}  // namespace detail

template <Interface... Is>
class ComObject : public Is..., public ISupportErrorInfo {
 public:
  ComObject() { module_object_created(); }
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;
  virtual ~ComObject() { module_object_destroyed(); }

  HRESULT QueryInterface(const Guid& iid, void** out) final {
    if (!out) return E_POINTER;
    *out = find_interface(iid);
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  std::uint32_t AddRef() final { return ++refs_; }
  std::uint32_t Release() final {
    const std::uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT InterfaceSupportsErrorInfo(const Guid&) override { return S_OK; }
  HRESULT TakeErrorInfo(IErrorInfo** out) override {
    if (!out) return E_POINTER;
    *out = take_error_info().detach();
    return *out ? S_OK : S_FALSE;
  }

  // The object's identity.
  IUnknown* unknown() {
    return static_cast<IUnknown*>(static_cast<typename detail::first_of<Is...>::type*>(this));
  }

 protected:
  // Further interfaces a derived object answers for (tear-offs, aliases).
  virtual void* query_more(const Guid&) { return nullptr; }

 private:
  void* find_interface(const Guid& iid) {
    if (iid == IUnknown::iid) return unknown();
    void* found = nullptr;
    ((found = found ? found : detail::cast_chain<Is>(static_cast<Is*>(this), iid)), ...);
    if (!found && iid == ISupportErrorInfo::iid) found = static_cast<ISupportErrorInfo*>(this);
    if (!found) found = query_more(iid);
    return found;
  }

  std::atomic<std::uint32_t> refs_{0};
};

// Creates an object and gives its first reference.
template <typename T, typename... Args>
ComPtr<T> make_object(Args&&... args) {
  return ComPtr<T>(new T(std::forward<Args>(args)...));
}

}  // namespace brv::com
