#pragma once
// The add-in object TTarquesso_server and its module TAddInModule: what Word creates
// when it loads the add-in, and the batch program's IAutomationServer.
#include <memory>

#include "addin/addin_module.h"
#include "addin/brenvolta_stub.h"
#include "platform/com/addin_framework.h"

namespace brv {

struct IBrenvolta_server : IAutomationServer {
  static constexpr com::Guid iid = com::make_guid("{BB76DAD3-A086-4833-A588-FCE82B137CD3}");
  using base = IAutomationServer;

 protected:
  ~IBrenvolta_server() = default;
};

class TTarquesso_server final : public com::AddInObject<IBrenvolta_server> {
 public:
  using AddInObject::AddInObject;

  com::HRESULT Convert(const std::u16string& input_file, const std::u16string& output_file,
                       com::Variant& options, const std::shared_ptr<IConversionProgress3>& progress,
                       std::int32_t* result) override;
  com::HRESULT SetAbortRequest() override;

 private:
  TAddInModule& addin_module() const { return static_cast<TAddInModule&>(module()); }
  com::ComPtr<IBrenvoltaStub> stub_;
};

// Registers the library's two classes with its server: the add-in object (with its
// module, and the Word add-in key) and the automation object "tarquesso.TBrenvoltaStub".
void register_tarquesso_classes(HostServices services);

}  // namespace brv
