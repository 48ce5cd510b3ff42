#include "addin/tarquesso_server.h"

#include "addin/interfaces/identities.h"
#include "platform/strings.h"

namespace brv {

using namespace com;

HRESULT TTarquesso_server::Convert(const std::u16string& input_file, const std::u16string& output_file,
                                   Variant& options, const std::shared_ptr<IConversionProgress3>& progress,
                                   std::int32_t* result) {
  const HostServices& services = addin_module().services();
  try {
    if (result) *result = 2;
    if (!stub_) stub_ = ComPtr<IBrenvoltaStub>(addin_module().stub());
    if (!stub_) throw ComError(E_POINTER, u"The add-in has no automation object");
    ComPtr<IDispatch> self;
    if (module().add_in_instance()) module().add_in_instance()->get_Object(self.put());
    auto add_in = query<IAutomationServer>(self.get());
    if (!add_in) throw ComError(E_NOINTERFACE, u"Interface not supported");
    check_hresult(stub_->Convert(input_file, output_file, add_in.get(), options, progress, result),
                  stub_.get());
    if (services.debug && (!services.debug_active || services.debug_active())) {
      services.debug(u"TTarquesso_server.Convert: Result = " + from_utf8(std::to_string(*result)));
    }
  } catch (const std::exception& e) {
    if (services.report_crash) services.report_crash(exception_message(e));
  } catch (...) {
    if (services.report_crash) services.report_crash(u"Unrecognized exception");
  }
  return S_OK;
}

HRESULT TTarquesso_server::SetAbortRequest() {
  const HostServices& services = addin_module().services();
  if (services.signal_abort) services.signal_abort();
  return S_OK;
}

void register_tarquesso_classes(HostServices services) {
  register_add_in_class(
      {CLASS_tarquesso_server, kServerProgId, u"Brenvolta",
       u"Saves Word documents as clean HTML or XHTML", u"Word", 3, 0},
      [services]() -> ComPtr<IUnknown> {
        auto object = make_object<TTarquesso_server>(std::make_unique<TAddInModule>(services));
        return ComPtr<IUnknown>(object->unknown());
      });
  ServerModule::instance().add_class(
      {CLASS_TBrenvoltaStub, kStubProgId, u"TBrenvoltaStub Object", u"Apartment",
       [services]() -> ComPtr<IUnknown> {
         return ComPtr<IUnknown>(make_object<TBrenvoltaStub>(services)->unknown());
       }});
}

}  // namespace brv
