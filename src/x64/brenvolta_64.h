#pragma once
// TBrenvolta_64: the bridge's add-in object. Created with its module when the host
// loads the add-in, it offers the batch program IAutomationServer and hands each call
// to the main library's automation object.
#include <memory>

#include "addin/interfaces/automation_server.h"
#include "addin/interfaces/brenvolta_stub_interface.h"
#include "platform/com/addin_framework.h"
#include "x64/bridge_module.h"

namespace brv::x64 {

// The class's default interface: IAutomationServer and nothing of its own.
struct IBrenvolta_64 : IAutomationServer {
  static constexpr com::Guid iid = com::make_guid("{D98625E1-3ECC-426D-A767-A061038F5401}");
  using base = IAutomationServer;

 protected:
  ~IBrenvolta_64() = default;
};

class TBrenvolta_64 final : public com::AddInObject<IBrenvolta_64> {
 public:
  using AddInObject::AddInObject;

  // The automation object's Convert with this add-in object as the AddIn. Result is
  // written only when that call succeeded, except without an automation object at all:
  // then it is 2 and the call fails.
  com::HRESULT Convert(const std::u16string& input_file, const std::u16string& output_file,
                       com::Variant& options, const std::shared_ptr<IConversionProgress3>& progress,
                       std::int32_t* result) override;
  // The automation object's SetAbortRequest (the module's when this object has none yet).
  com::HRESULT SetAbortRequest() override;

 private:
  IBrenvoltaStub* stub();
  com::ComPtr<IBrenvoltaStub> IDHT;
};

// Registers the bridge's add-in class with this library's server, and with it the
// host's add-in key. `make_stub` is handed to every module (empty: by ProgID).
void register_bridge_classes(StubFactory make_stub = {});

}  // namespace brv::x64
