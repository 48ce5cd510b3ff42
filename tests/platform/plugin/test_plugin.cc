// The test plugin: one plain class and one add-in, served through the four exports.
#include <stdexcept>

#include "plugin_interfaces.h"
#include "platform/strings.h"

using namespace brv::com;
using namespace brv::com::testing;

namespace {

class Calculator final : public ComObject<ICalculator> {
 public:
  HRESULT Add(std::int32_t a, std::int32_t b, std::int32_t* sum) override {
    if (!sum) return E_POINTER;
    *sum = a + b;
    return S_OK;
  }
  HRESULT Fail(const std::u16string& message) override {
    return safe_call([&] { throw std::runtime_error(brv::to_utf8(message)); }, u"Calculator");
  }
  HRESULT CountBytes(Variant& value) override {
    return safe_call([&] {
      SafeArray* array = value.array();
      if (!array || array->element_type() != VT_UI1) throw ComError(DISP_E_TYPEMISMATCH);
      const std::size_t n = array->bytes().size();
      const std::uint8_t count[] = {static_cast<std::uint8_t>(n)};
      value = Variant::from_bytes(count);
    });
  }
};

class ProbeModule;

class ProbeAddIn final : public AddInObject<IAddInProbe> {
 public:
  using AddInObject::AddInObject;
  HRESULT GetEvents(std::u16string* out) override;
  HRESULT GetHostName(std::u16string* out) override;
};

class ProbeModule final : public AddInModule {
 public:
  std::u16string events;
  void on_create() override { events += u"create;"; }
  void on_add_in_initialize() override { events += u"initialize;"; }
  void on_startup_complete() override {
    events += u"startup;";
    // The framework's add-in instance gives back this add-in's own object.
    ComPtr<IDispatch> self;
    add_in_instance()->get_Object(self.put());
    if (query<IAddInProbe>(self.get())) events += u"self;";
  }
  void on_begin_shutdown() override { events += u"shutdown;"; }
  void on_add_in_finalize() override { events += u"finalize;"; }
};

HRESULT ProbeAddIn::GetEvents(std::u16string* out) {
  if (!out) return E_POINTER;
  *out = static_cast<ProbeModule&>(module()).events;
  return S_OK;
}

HRESULT ProbeAddIn::GetHostName(std::u16string* out) {
  if (!out) return E_POINTER;
  out->clear();
  auto host = query<IHostApplication>(module().host_application());
  return host ? host->get_Name(out) : S_FALSE;
}

[[maybe_unused]] const bool registered = [] {
  ServerModule::instance().add_class(
      {kCalcClsid, kCalcProgId, u"Test calculator", u"Apartment",
       [] { return ComPtr<IUnknown>(make_object<Calculator>()->unknown()); }});
  register_add_in_class<ProbeAddIn, ProbeModule>(
      {kAddInClsid, kAddInProgId, u"Test add-in", u"An add-in for the tests"});
  return true;
}();

}  // namespace

extern "C" {
HRESULT DllGetClassObject(const Guid* clsid, const Guid* iid, void** out) {
  return ServerModule::instance().get_class_object(clsid, iid, out);
}
HRESULT DllCanUnloadNow() { return ServerModule::instance().can_unload_now(); }
HRESULT DllRegisterServer() { return ServerModule::instance().register_server(); }
HRESULT DllUnregisterServer() { return ServerModule::instance().unregister_server(); }
}
