#pragma once
// IBrenvoltaStub: the interface of the automation object through which every command
// of the add-in and every batch conversion runs. The bridge add-in calls it through the
// class registry without linking the library that implements it.
#include <cstdint>
#include <memory>
#include <string>

#include "addin/interfaces/automation_server.h"
#include "platform/com/unknown.h"

namespace word {
class Document;
}  // namespace word

namespace brv {

struct IBrenvoltaStub : com::IDispatch {
  static constexpr com::Guid iid = com::make_guid("{E9D37FC6-6003-4BE2-8494-DB837312BD07}");
  using base = com::IDispatch;
  virtual com::HRESULT InsertFilenameMarker() = 0;
  virtual com::HRESULT OnHelp() = 0;
  virtual com::HRESULT OnAbout() = 0;
  virtual com::HRESULT OnHomepage() = 0;
  virtual com::HRESULT OnCheckForUpdates() = 0;
  virtual com::HRESULT ConnectTo(com::IDispatch* word_app) = 0;
  virtual com::HRESULT GoToFilenameMarker() = 0;
  virtual com::HRESULT SaveActiveDocumentAsHTML(IAutomationServer* add_in) = 0;
  virtual com::HRESULT OnLaunchBatchConverter() = 0;
  virtual com::HRESULT OnStartupComplete() = 0;
  virtual com::HRESULT CopySelectionToClipboard(IAutomationServer* add_in) = 0;
  virtual com::HRESULT OnEmailSupport() = 0;
  virtual com::HRESULT OnSelectionOptions() = 0;
  virtual com::HRESULT OnEditSelectionHTML(IAutomationServer* add_in) = 0;
  virtual com::HRESULT SetAbortRequest() = 0;
  // Word's DocumentBeforeClose: while a conversion of `document` runs, offers to abort
  // it and keeps the document open (*cancel).
  virtual com::HRESULT DocumentBeforeClose(const std::shared_ptr<word::Document>& document, bool* cancel) = 0;
  virtual com::HRESULT Convert(const std::u16string& input_file, const std::u16string& output_file,
                               IAutomationServer* add_in, com::Variant& options,
                               const std::shared_ptr<IConversionProgress3>& progress, std::int32_t* result) = 0;

 protected:
  ~IBrenvoltaStub() = default;
};

}  // namespace brv
