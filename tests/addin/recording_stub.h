#pragma once
// A recording stand-in for the automation object: which of its methods ran, in order,
// answering each with a chosen result or an exception thrown out of the call.
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "addin/brenvolta_stub.h"
#include "platform/com/error_info.h"

namespace brv::test {

class RecordingStub final : public com::ComObject<IBrenvoltaStub> {
 public:
  explicit RecordingStub(std::vector<std::string>& calls) : calls_(calls) {}

  // What every call answers; a failing result comes with `failure_text` as error information.
  com::HRESULT answer = com::S_OK;
  std::u16string failure_text = u"The stub failed";
  // Throw out of the call instead of answering.
  bool throws = false;
  // Called with each method's name as it runs (before it answers).
  std::function<void(const std::string&)> on_call;

  // Convert: what it received, and what it answers.
  struct ConvertCall {
    std::u16string input_file, output_file;
    IAutomationServer* add_in = nullptr;
    std::shared_ptr<IConversionProgress3> progress;
  };
  std::vector<ConvertCall> converts;
  std::int32_t convert_result = 0;
  std::vector<std::uint8_t> convert_statistics = {'S'};
  // DocumentBeforeClose: whether it keeps the document open.
  bool keep_open = false;

  com::HRESULT InsertFilenameMarker() override { return note("InsertFilenameMarker"); }
  com::HRESULT OnHelp() override { return note("OnHelp"); }
  com::HRESULT OnAbout() override { return note("OnAbout"); }
  com::HRESULT OnHomepage() override { return note("OnHomepage"); }
  com::HRESULT OnCheckForUpdates() override { return note("OnCheckForUpdates"); }
  com::HRESULT ConnectTo(com::IDispatch*) override { return note("ConnectTo"); }
  com::HRESULT GoToFilenameMarker() override { return note("GoToFilenameMarker"); }
  com::HRESULT SaveActiveDocumentAsHTML(IAutomationServer* a) override {
    return note(a ? "SaveActiveDocumentAsHTML" : "?");
  }
  com::HRESULT OnLaunchBatchConverter() override { return note("OnLaunchBatchConverter"); }
  com::HRESULT OnStartupComplete() override { return note("OnStartupComplete"); }
  com::HRESULT CopySelectionToClipboard(IAutomationServer* a) override {
    return note(a ? "CopySelectionToClipboard" : "?");
  }
  com::HRESULT OnEmailSupport() override { return note("OnEmailSupport"); }
  com::HRESULT OnSelectionOptions() override { return note("OnSelectionOptions"); }
  com::HRESULT OnEditSelectionHTML(IAutomationServer* a) override { return note(a ? "OnEditSelectionHTML" : "?"); }
  com::HRESULT SetAbortRequest() override { return note("SetAbortRequest"); }
  com::HRESULT DocumentBeforeClose(const std::shared_ptr<word::Document>&, bool* cancel) override {
    if (cancel && keep_open) *cancel = true;
    return note("DocumentBeforeClose");
  }
  com::HRESULT Convert(const std::u16string& input_file, const std::u16string& output_file, IAutomationServer* add_in,
                       com::Variant& options, const std::shared_ptr<IConversionProgress3>& progress,
                       std::int32_t* result) override {
    converts.push_back({input_file, output_file, add_in, progress});
    const com::HRESULT hr = note("Convert");
    if (com::succeeded(hr)) {
      options = com::Variant::from_bytes(convert_statistics);
      if (result) *result = convert_result;
    }
    return hr;
  }

 private:
  com::HRESULT note(const char* name) {
    calls_.push_back(name);
    if (on_call) on_call(name);
    if (throws) throw std::runtime_error(std::string("thrown by ") + name);
    if (com::failed(answer)) com::set_error_info(com::make_error_info(failure_text, u"RecordingStub"));
    return answer;
  }
  std::vector<std::string>& calls_;
};

}  // namespace brv::test
