#pragma once
// Class factories and the in-process server of one shared library: the classes it
// serves, and what its exported DllGetClassObject, DllCanUnloadNow, DllRegisterServer
// and DllUnregisterServer do.
#include <functional>
#include <string>
#include <vector>

#include "platform/com/object.h"

namespace brv::com {

class ClassRegistry;

struct IClassFactory : IUnknown {
  static constexpr Guid iid = make_guid("{00000001-0000-0000-C000-000000000046}");
  using base = IUnknown;
  virtual HRESULT CreateInstance(IUnknown* outer, const Guid& iid, void** out) = 0;
  virtual HRESULT LockServer(bool lock) = 0;

 protected:
  ~IClassFactory() = default;
};

// The signatures of a library's exported entry points (C linkage, looked up by name).
extern "C" {
using DllGetClassObjectFn = HRESULT (*)(const Guid* clsid, const Guid* iid, void** out);
using DllCanUnloadNowFn = HRESULT (*)();
using DllRegisterServerFn = HRESULT (*)();
using DllUnregisterServerFn = HRESULT (*)();
}

using ObjectCreator = std::function<ComPtr<IUnknown>()>;

// A factory that makes objects with a creator function; aggregation is not offered.
class ClassFactory final : public ComObject<IClassFactory> {
 public:
  explicit ClassFactory(ObjectCreator create) : create_(std::move(create)) {}
  HRESULT CreateInstance(IUnknown* outer, const Guid& iid, void** out) override;
  HRESULT LockServer(bool lock) override;

 private:
  ObjectCreator create_;
};

struct ServedClass {
  Guid clsid;
  std::u16string prog_id;
  std::u16string description;
  // Recorded for the host; every object of ours runs on the thread that calls it.
  std::u16string threading_model = u"Apartment";
  ObjectCreator create;
};

// The classes one library serves. Each shared library has its own instance (the
// runtime is linked into every library), filled when the library starts.
class ServerModule {
 public:
  static ServerModule& instance();

  void add_class(ServedClass c);
  // Further registration work (for example an add-in key); runs after the classes are
  // written, and before they are removed on unregistration.
  using RegistrationHook = std::function<void(ClassRegistry& registry, bool registering)>;
  void add_registration_hook(RegistrationHook hook);

  const std::vector<ServedClass>& classes() const { return classes_; }

  // The bodies of the four exports.
  HRESULT get_class_object(const Guid* clsid, const Guid* iid, void** out);
  HRESULT can_unload_now() const;
  HRESULT register_server();
  HRESULT unregister_server();

 private:
  ServerModule() = default;
  std::vector<ServedClass> classes_;
  std::vector<RegistrationHook> hooks_;
};

// The file of the shared library (or program) this code was linked into.
std::string module_file_path();

}  // namespace brv::com
