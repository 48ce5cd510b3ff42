#pragma once
// The base of every interface: identity, reference counting, interface discovery.
// Interfaces are abstract classes with a static `iid` and, except IUnknown, a `base`
// naming the interface they extend, so that objects can answer for the whole chain.
#include <concepts>
#include <type_traits>
#include <cstdint>
#include <utility>

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

namespace brv::com {

struct IUnknown {
  static constexpr Guid iid = make_guid("{00000000-0000-0000-C000-000000000046}");

  virtual HRESULT QueryInterface(const Guid& iid, void** out) = 0;
  virtual std::uint32_t AddRef() = 0;
  virtual std::uint32_t Release() = 0;

 protected:
  ~IUnknown() = default;
};

// An automation object passed through as it is; callers reach its functionality by
// asking it for the interfaces they know.
struct IDispatch : IUnknown {
  static constexpr Guid iid = make_guid("{00020400-0000-0000-C000-000000000046}");
  using base = IUnknown;

 protected:
  ~IDispatch() = default;
};

template <typename I>
concept Interface = std::derived_from<I, IUnknown> && requires { I::iid; };

// Owning interface pointer: AddRef on copy, Release on destruction.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Takes a new reference.
  explicit ComPtr(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  ComPtr(const ComPtr& o) : ComPtr(o.p_) {}
  ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <typename U>
    requires std::convertible_to<U*, T*>
  ComPtr(const ComPtr<U>& o) : ComPtr(static_cast<T*>(o.get())) {}
  ~ComPtr() { reset(); }

  ComPtr& operator=(ComPtr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }

  // Adopts a reference the caller already holds (an out-parameter's result).
  static ComPtr attach(T* p) {
    ComPtr r;
    r.p_ = p;
    return r;
  }
  T* detach() { return std::exchange(p_, nullptr); }
  void reset() {
    if (auto* p = std::exchange(p_, nullptr)) p->Release();
  }
  // Releases what is held and gives the slot for an out-parameter.
  T** put() {
    reset();
    return &p_;
  }
  void** put_void() { return reinterpret_cast<void**>(put()); }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }

  template <Interface U>
  ComPtr<U> query() const {
    ComPtr<U> r;
    if (p_) p_->QueryInterface(U::iid, r.put_void());
    return r;
  }

  friend bool operator==(const ComPtr& a, const ComPtr& b) { return a.p_ == b.p_; }
  friend bool operator==(const ComPtr& a, std::nullptr_t) { return a.p_ == nullptr; }

 private:
  T* p_ = nullptr;
};

// The interface U of any object, or empty.
template <Interface U, typename T>
ComPtr<U> query(T* p) {
  ComPtr<U> r;
  if (p) p->QueryInterface(U::iid, r.put_void());
  return r;
}

// The identity pointer of an interface pointer or of one of our objects (whose
// several interfaces make a plain conversion to IUnknown* ambiguous).
template <typename T>
IUnknown* as_unknown(T* p) {
  if constexpr (std::is_convertible_v<T*, IUnknown*>) {
    return p;
  } else {
    return p ? p->unknown() : nullptr;
  }
}

// Two pointers reach the same object when their IUnknown identities are equal.
bool same_identity(IUnknown* a, IUnknown* b);
template <typename A, typename B>
bool same_object(A* a, B* b) {
  return same_identity(as_unknown(a), as_unknown(b));
}

// Objects alive and explicit server locks of the calling module (one count per shared library).
std::int32_t module_object_count();
void module_object_created();
void module_object_destroyed();
void module_lock(bool lock);
std::int32_t module_lock_count();

}  // namespace brv::com
