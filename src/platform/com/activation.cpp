#include "platform/com/activation.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

#include "platform/com/registry.h"
#include "platform/strings.h"

namespace brv::com {

namespace {

std::mutex g_libraries_mutex;
// Canonical path to library; entries are never removed.
std::map<std::string, std::shared_ptr<ComLibrary>>& libraries() {
  static std::map<std::string, std::shared_ptr<ComLibrary>> table;
  return table;
}

template <typename Fn>
Fn symbol(void* handle, const char* name) {
  return reinterpret_cast<Fn>(::dlsym(handle, name));
}

}  // namespace

ComLibrary::ComLibrary(std::string path, void* handle)
    : path_(std::move(path)),
      handle_(handle),
      get_class_object_(symbol<DllGetClassObjectFn>(handle, "DllGetClassObject")),
      can_unload_now_(symbol<DllCanUnloadNowFn>(handle, "DllCanUnloadNow")),
      register_server_(symbol<DllRegisterServerFn>(handle, "DllRegisterServer")),
      unregister_server_(symbol<DllUnregisterServerFn>(handle, "DllUnregisterServer")) {}

std::shared_ptr<ComLibrary> ComLibrary::load(const std::filesystem::path& path) {
  if (!path.is_absolute()) {
    throw ComError(CO_E_DLLNOTFOUND, u"Library path is not absolute: " + from_utf8(path.string()));
  }
  std::error_code ec;
  const std::filesystem::path canonical = std::filesystem::canonical(path, ec);
  if (ec || !std::filesystem::is_regular_file(canonical)) {
    throw ComError(CO_E_DLLNOTFOUND, u"Library not found: " + from_utf8(path.string()));
  }
  std::lock_guard lock(g_libraries_mutex);
  auto& table = libraries();
  if (auto it = table.find(canonical.string()); it != table.end()) return it->second;
  void* handle = ::dlopen(canonical.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    throw ComError(CO_E_DLLNOTFOUND, u"Unable to load " + from_utf8(canonical.string()) + u": " +
                                         from_utf8(why ? why : "unknown error"));
  }
  auto library = std::make_shared<ComLibrary>(canonical.string(), handle);
  if (!library->get_class_object_) {
    // Nothing of it is used; it stays mapped like every library we loaded.
    throw ComError(CO_E_ERRORINDLL,
                   u"Library has no DllGetClassObject: " + from_utf8(canonical.string()));
  }
  table.emplace(canonical.string(), library);
  return library;
}

HRESULT ComLibrary::get_class_object(const Guid& clsid, const Guid& iid, void** out) const {
  return get_class_object_(&clsid, &iid, out);
}

HRESULT ComLibrary::can_unload_now() const {
  return can_unload_now_ ? can_unload_now_() : S_FALSE;
}

HRESULT ComLibrary::register_server() const {
  return register_server_ ? register_server_() : E_NOTIMPL;
}

HRESULT ComLibrary::unregister_server() const {
  return unregister_server_ ? unregister_server_() : E_NOTIMPL;
}

HRESULT CLSIDFromProgID(std::u16string_view prog_id, Guid* clsid) {
  if (!clsid) return E_POINTER;
  return safe_call([&]() -> HRESULT {
    auto found = ClassRegistry::open_default().find_prog_id(prog_id);
    if (!found) return CO_E_CLASSSTRING;
    *clsid = *found;
    return S_OK;
  });
}

HRESULT CoGetClassObject(const Guid& clsid, std::uint32_t context, const Guid& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!(context & CLSCTX_SERVER)) return REGDB_E_CLASSNOTREG;
  return safe_call([&]() -> HRESULT {
    auto record = ClassRegistry::open_default().find_class(clsid);
    if (!record || record->library_path.empty()) return REGDB_E_CLASSNOTREG;
    auto library = ComLibrary::load(record->library_path);
    return library->get_class_object(clsid, iid, out);
  });
}

HRESULT CoCreateInstance(const Guid& clsid, IUnknown* outer, std::uint32_t context, const Guid& iid,
                         void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  ComPtr<IClassFactory> factory;
  HRESULT result = CoGetClassObject(clsid, context, IClassFactory::iid, factory.put_void());
  if (failed(result)) return result;
  result = factory->CreateInstance(nullptr, iid, out);
  if (failed(result)) {
    // Keep the library's own explanation for our caller.
    ComPtr<IErrorInfo> info;
    if (auto support = factory.query<ISupportErrorInfo>()) support->TakeErrorInfo(info.put());
    if (info) set_error_info(info);
  }
  return result;
}

ComPtr<IUnknown> create_instance_by_prog_id(std::u16string_view prog_id, const Guid& iid,
                                            std::uint32_t context) {
  Guid clsid;
  HRESULT result = CLSIDFromProgID(prog_id, &clsid);
  ComPtr<IUnknown> object;
  if (succeeded(result)) result = CoCreateInstance(clsid, nullptr, context, iid, object.put_void());
  if (failed(result)) {
    std::u16string text;
    if (auto info = take_error_info()) info->GetDescription(&text);
    if (text.empty()) text = hresult_message(result);
    throw ComError(result, text + u", ProgID: \"" + std::u16string(prog_id) + u"\"");
  }
  return object;
}

}  // namespace brv::com
