#pragma once
// Creating objects by class identifier or ProgID: the class registry names the
// library, which is loaded with dlopen and reached only through its exports. A library
// is loaded only from a path the registry gives or the caller names explicitly; loaded
// libraries stay loaded for the life of the process.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/com/class_factory.h"

namespace brv::com {

inline constexpr std::uint32_t CLSCTX_INPROC_SERVER = 0x1;
inline constexpr std::uint32_t CLSCTX_LOCAL_SERVER = 0x4;
inline constexpr std::uint32_t CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER;

// One loaded library and its four exports.
class ComLibrary {
 public:
  // Loads (or finds already loaded) the library at an absolute path. Throws ComError:
  // CO_E_DLLNOTFOUND when the file is missing or cannot be loaded, CO_E_ERRORINDLL
  // when it lacks DllGetClassObject.
  static std::shared_ptr<ComLibrary> load(const std::filesystem::path& path);

  const std::string& path() const { return path_; }
  HRESULT get_class_object(const Guid& clsid, const Guid& iid, void** out) const;
  // S_FALSE when the library does not export the function.
  HRESULT can_unload_now() const;
  HRESULT register_server() const;
  HRESULT unregister_server() const;

  ComLibrary(std::string path, void* handle);
  ComLibrary(const ComLibrary&) = delete;
  ComLibrary& operator=(const ComLibrary&) = delete;

 private:
  std::string path_;
  void* handle_;
  DllGetClassObjectFn get_class_object_ = nullptr;
  DllCanUnloadNowFn can_unload_now_ = nullptr;
  DllRegisterServerFn register_server_ = nullptr;
  DllUnregisterServerFn unregister_server_ = nullptr;
};

// CO_E_CLASSSTRING when the ProgID is not registered.
HRESULT CLSIDFromProgID(std::u16string_view prog_id, Guid* clsid);
// Only in-process servers exist here; a context that allows none fails with
// REGDB_E_CLASSNOTREG. Aggregation is not offered (CLASS_E_NOAGGREGATION).
HRESULT CoGetClassObject(const Guid& clsid, std::uint32_t context, const Guid& iid, void** out);
HRESULT CoCreateInstance(const Guid& clsid, IUnknown* outer, std::uint32_t context, const Guid& iid,
                         void** out);

// Typed forms that throw ComError; the ProgID form words its message as
// "<system text>, ProgID: \"<ProgID>\"".
template <Interface I>
ComPtr<I> create_instance(const Guid& clsid, std::uint32_t context = CLSCTX_SERVER) {
  ComPtr<I> p;
  check_hresult(CoCreateInstance(clsid, nullptr, context, I::iid, p.put_void()));
  return p;
}
ComPtr<IUnknown> create_instance_by_prog_id(std::u16string_view prog_id, const Guid& iid,
                                            std::uint32_t context = CLSCTX_SERVER);
template <Interface I>
ComPtr<I> create_instance(std::u16string_view prog_id, std::uint32_t context = CLSCTX_SERVER) {
  return ComPtr<I>::attach(static_cast<I*>(create_instance_by_prog_id(prog_id, I::iid, context).detach()));
}

}  // namespace brv::com
