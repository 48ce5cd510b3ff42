#pragma once
// TBrenvoltaStub: the automation object through which every command of the add-in
// and every batch conversion runs (its interface: addin/interfaces/brenvolta_stub_interface.h).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "addin/batch_engine.h"
#include "addin/interfaces/brenvolta_stub_interface.h"
#include "engine/conversion_mode.h"
#include "platform/com/object.h"

namespace word {
class Application;
class Document;
class Template;
}  // namespace word

namespace brv {

class IDesktopServices;
class IAddInWindows;

namespace images {
class RenderPools;
}  // namespace images

class TBrenvoltaStub final : public com::ComObject<IBrenvoltaStub> {
 public:
  explicit TBrenvoltaStub(HostServices services);

  com::HRESULT ConnectTo(com::IDispatch* word_app) override;
  com::HRESULT OnStartupComplete() override;
  com::HRESULT SetAbortRequest() override;
  com::HRESULT DocumentBeforeClose(const std::shared_ptr<word::Document>& document, bool* cancel) override;
  com::HRESULT Convert(const std::u16string& input_file, const std::u16string& output_file,
                       IAutomationServer* add_in, com::Variant& options,
                       const std::shared_ptr<IConversionProgress3>& progress, std::int32_t* result) override;

  com::HRESULT InsertFilenameMarker() override;
  com::HRESULT OnHelp() override;
  com::HRESULT OnAbout() override;
  com::HRESULT OnHomepage() override;
  com::HRESULT OnCheckForUpdates() override;
  com::HRESULT GoToFilenameMarker() override;
  com::HRESULT SaveActiveDocumentAsHTML(IAutomationServer* add_in) override;
  com::HRESULT OnLaunchBatchConverter() override;
  com::HRESULT CopySelectionToClipboard(IAutomationServer* add_in) override;
  com::HRESULT OnEmailSupport() override;
  com::HRESULT OnSelectionOptions() override;
  com::HRESULT OnEditSelectionHTML(IAutomationServer* add_in) override;

  // The steps the commands share.
  // The document a command works on: the active window's, or a template window's
  // template reopened as a document (not for selections). False, after telling the
  // user why, when there is none.
  bool GetActiveDocument(std::shared_ptr<word::Document>& document, bool selection);
  // A template window's template, found by the title of the window in front.
  std::shared_ptr<word::Template> FindDocumentByWindowCaption();
  // A selection over some cells of a table, but not all, is widened to the table when
  // the user agrees; False when not.
  bool ConfirmTableCellSelection(word::Document& document);
  // Converts the active document, or its selected paragraphs into `stream` with their
  // encoding in `code_page`; True when the engine succeeded.
  bool ConvertForAddIn(IAutomationServer* add_in, ConversionMode mode, std::uint32_t* code_page, std::string* stream);
  // The selected paragraphs' HTML, when there is a document to take them from.
  bool ConvertSelection(IAutomationServer* add_in, std::string& html, std::uint32_t& code_page);
  // The web updater's hooks: before the installer starts (False stops it: a document
  // is still unsaved), and after it started (the host is asked to close).
  bool ConfirmUpdateInstall();
  void QuitAfterUpdateStart();

  // Word's application and the desktop's services behind ConnectTo (null before).
  std::shared_ptr<word::Application> word_application() const;
  std::shared_ptr<IDesktopServices> desktop() const;
  // The add-in's windows, opened on first use; null after telling the user why not.
  IAddInWindows* windows();
  // Throws the error result of a command that needs Word before ConnectTo.
  void RequireWord() const;
  // An unexpected failure of a command, for the crash report box.
  void ReportCrash(const std::u16string& text);

  const HostServices& services() const { return services_; }

 private:
  void convert(const std::u16string& input_file, const std::u16string& output_file,
               IAutomationServer* add_in, com::Variant& options,
               const std::shared_ptr<IConversionProgress3>& progress, std::int32_t& result);

  HostServices services_;
  com::ComPtr<com::IDispatch> word_;
  // The metafile children of the commands' conversions, kept from the first picture
  // until the add-in goes, so that each conversion does not start its own.
  std::shared_ptr<images::RenderPools> render_pools_;
  // While the result viewer is open: its say before an update is installed (it asks to
  // save the edited text), heard before the unsaved documents are.
  std::function<bool()> viewer_update_permission_;
};

// What an add-in answers to Word's DocumentBeforeClose: while a conversion of
// `document` runs, the document stays open and the user is asked (over `desktop`, when
// there is one) whether to abort it.
void AnswerDocumentBeforeClose(const std::shared_ptr<word::Document>& document, bool& cancel,
                               IDesktopServices* desktop);

// CheckInputFormatSupported: true when Word `word_version` is too old for the input
// file's format, with the two version texts ("v. 11 (2003)").
bool check_input_format_supported(const std::u16string& input_file, const std::u16string& word_version,
                                  std::u16string& current_version_text,
                                  std::u16string& required_version_text);

// Whether a Convert options argument has the one accepted shape: a one-dimensional
// byte array (held or referred to) whose lower bound is 0.
bool is_valid_options_variant(const com::Variant& options);

}  // namespace brv
