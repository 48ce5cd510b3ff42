// The bridge library's start-up and its exported functions.
#include "platform/com/class_factory.h"
#include "x64/brenvolta_64.h"

namespace {

// Start-up: the class factory of the add-in class.
[[maybe_unused]] const bool started = [] {
  brv::x64::register_bridge_classes();
  return true;
}();

}  // namespace

using brv::com::Guid;
using brv::com::HRESULT;
using brv::com::ServerModule;

extern "C" {

HRESULT DllGetClassObject(const Guid* clsid, const Guid* iid, void** out) {
  return ServerModule::instance().get_class_object(clsid, iid, out);
}

HRESULT DllCanUnloadNow() { return ServerModule::instance().can_unload_now(); }

HRESULT DllRegisterServer() { return ServerModule::instance().register_server(); }

HRESULT DllUnregisterServer() { return ServerModule::instance().unregister_server(); }
}
