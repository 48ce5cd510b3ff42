#pragma once
// IAutomationServer: the interface of the add-in objects through which the batch
// program converts files. The progress sink comes with the call.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/com/unknown.h"
#include "platform/com/variant.h"
#include "services/progress.h"

namespace brv {

struct IAutomationServer : com::IDispatch {
  static constexpr com::Guid iid = com::make_guid("{F2C61300-B44F-45E4-A99B-21B6CA2E7704}");
  using base = com::IDispatch;
  // `options`: on entry INI text (section "OPTIONS") in a byte array; on return the
  // statistics (section "STATISTICS") in a new byte array.
  virtual com::HRESULT Convert(const std::u16string& input_file, const std::u16string& output_file,
                               com::Variant& options, const std::shared_ptr<IConversionProgress3>& progress,
                               std::int32_t* result) = 0;
  virtual com::HRESULT SetAbortRequest() = 0;

 protected:
  ~IAutomationServer() = default;
};

}  // namespace brv
