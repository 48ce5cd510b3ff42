/*
 * Serves the classes of one shared library. ServerModule::instance holds the registered classes
 * and registration hooks, and the four export bodies read them. get_class_object picks a class by
 * its class id and hands out a new ClassFactory bound to that class's creator. CreateInstance then
 * builds the object and queries the asked interface. Registration writes every class with this
 * library's file path and then runs the hooks; unregistration runs the hooks first and then
 * removes the classes. safe_call turns a thrown exception into a failing result.
 */
#include "platform/com/class_factory.h"

#include <dlfcn.h>

#include "platform/com/registry.h"

namespace brv::com {

HRESULT ClassFactory::CreateInstance(IUnknown* outer, const Guid& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  // The creator runs inside safe_call, so an exception from it comes back as a failing result, not
  // a throw. A null object counts as E_UNEXPECTED.
  return safe_call([&]() -> HRESULT {
    ComPtr<IUnknown> object = create_();
    if (!object) return E_UNEXPECTED;
    return object->QueryInterface(iid, out);
  });
}

HRESULT ClassFactory::LockServer(bool lock) {
  // can_unload_now answers S_FALSE while module_lock_count is non-zero.
  module_lock(lock);
  return S_OK;
}

ServerModule& ServerModule::instance() {
  // Built on first use; each library has its own copy.
  static ServerModule module;
  return module;
}

void ServerModule::add_class(ServedClass c) { classes_.push_back(std::move(c)); }

void ServerModule::add_registration_hook(RegistrationHook hook) { hooks_.push_back(std::move(hook)); }

HRESULT ServerModule::get_class_object(const Guid* clsid, const Guid* iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!clsid || !iid) return E_INVALIDARG;
  // Linear search in the order the classes were added, so the first class with a given id wins.
  // Every call makes a fresh factory.
  for (const auto& c : classes_) {
    if (c.clsid == *clsid) {
      return safe_call([&] {
        auto factory = make_object<ClassFactory>(c.create);
        return factory->QueryInterface(*iid, out);
      });
    }
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT ServerModule::can_unload_now() const {
  return module_object_count() == 0 && module_lock_count() == 0 ? S_OK : S_FALSE;
}

HRESULT ServerModule::register_server() {
  HRESULT result = safe_call([&] {
    ClassRegistry registry = ClassRegistry::open_default();
    const std::string path = module_file_path();
    for (const auto& c : classes_) {
      registry.register_class({c.clsid, c.prog_id, path, c.description, c.threading_model});
    }
    for (const auto& hook : hooks_) hook(registry, true);
  });
  // E_UNEXPECTED, which safe_call gives for any exception other than ComError or out-of-memory, is
  // reported as SELFREG_E_CLASS. Other failing codes and S_OK pass through unchanged.
  return failed(result) && result == E_UNEXPECTED ? SELFREG_E_CLASS : result;
}

HRESULT ServerModule::unregister_server() {
  HRESULT result = safe_call([&] {
    ClassRegistry registry = ClassRegistry::open_default();
    // Hooks run before the classes are removed, which reverses the order used in register_server.
    for (const auto& hook : hooks_) hook(registry, false);
    for (const auto& c : classes_) registry.unregister_class(c.clsid);
  });
  return failed(result) && result == E_UNEXPECTED ? SELFREG_E_CLASS : result;
}

namespace {
// Its address lies inside this library, so dladdr names the library that holds this code, not the
// main program. The function returns empty when dladdr fails.
void module_marker() {}
}  // namespace

std::string module_file_path() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&module_marker), &info) == 0 || !info.dli_fname) return {};
  return info.dli_fname;
}

}  // namespace brv::com
