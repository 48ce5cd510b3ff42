#pragma once
// TBrenvoltaStub: the automation object through which every command of the add-in
// and every batch conversion runs.
#include <cstdint>
#include <string>

#include "addin/batch_engine.h"
#include "platform/com/object.h"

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
  virtual com::HRESULT Convert(const std::u16string& input_file, const std::u16string& output_file,
                               IAutomationServer* add_in, com::Variant& options,
                               const std::shared_ptr<IConversionProgress3>& progress, std::int32_t* result) = 0;

 protected:
  ~IBrenvoltaStub() = default;
};

class TBrenvoltaStub final : public com::ComObject<IBrenvoltaStub> {
 public:
  explicit TBrenvoltaStub(HostServices services);

  com::HRESULT ConnectTo(com::IDispatch* word_app) override;
  com::HRESULT OnStartupComplete() override;
  com::HRESULT SetAbortRequest() override;
  com::HRESULT Convert(const std::u16string& input_file, const std::u16string& output_file,
                       IAutomationServer* add_in, com::Variant& options,
                       const std::shared_ptr<IConversionProgress3>& progress, std::int32_t* result) override;

  // The interactive commands arrive with the user interface.
  com::HRESULT InsertFilenameMarker() override { return com::E_NOTIMPL; }
  com::HRESULT OnHelp() override { return com::E_NOTIMPL; }
  com::HRESULT OnAbout() override { return com::E_NOTIMPL; }
  com::HRESULT OnHomepage() override { return com::E_NOTIMPL; }
  com::HRESULT OnCheckForUpdates() override { return com::E_NOTIMPL; }
  com::HRESULT GoToFilenameMarker() override { return com::E_NOTIMPL; }
  com::HRESULT SaveActiveDocumentAsHTML(IAutomationServer*) override { return com::E_NOTIMPL; }
  com::HRESULT OnLaunchBatchConverter() override { return com::E_NOTIMPL; }
  com::HRESULT CopySelectionToClipboard(IAutomationServer*) override { return com::E_NOTIMPL; }
  com::HRESULT OnEmailSupport() override { return com::E_NOTIMPL; }
  com::HRESULT OnSelectionOptions() override { return com::E_NOTIMPL; }
  com::HRESULT OnEditSelectionHTML(IAutomationServer*) override { return com::E_NOTIMPL; }

  const HostServices& services() const { return services_; }

 private:
  void convert(const std::u16string& input_file, const std::u16string& output_file,
               IAutomationServer* add_in, com::Variant& options,
               const std::shared_ptr<IConversionProgress3>& progress, std::int32_t& result);

  HostServices services_;
  com::ComPtr<com::IDispatch> word_;
};

// CheckInputFormatSupported: true when Word `word_version` is too old for the input
// file's format, with the two version texts ("v. 11 (2003)").
bool check_input_format_supported(const std::u16string& input_file, const std::u16string& word_version,
                                  std::u16string& current_version_text,
                                  std::u16string& required_version_text);

// Whether a Convert options argument has the one accepted shape: a one-dimensional
// byte array (held or referred to) whose lower bound is 0.
bool is_valid_options_variant(const com::Variant& options);

}  // namespace brv
