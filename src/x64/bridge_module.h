#pragma once
// The bridge add-in's module: a ribbon tab and a main-menu popup with the add-in's
// commands (all but the language), and no conversion code of its own. When the host
// reports that its start-up is complete, the module creates the automation object of
// the main add-in library by its ProgID through the class registry, connects it to the
// host's application and from then on forwards every command to it. While a forwarded
// command runs, the host's main window takes no input; it takes input again however
// the command ends.
#include <functional>
#include <memory>

#include "addin/interfaces/brenvolta_stub_interface.h"
#include "platform/com/addin_framework.h"

namespace word {
class Document;
}

namespace brv {
class IDesktopServices;
}

namespace brv::x64 {

// What the commands say when there is no automation object (its creation failed).
inline constexpr char16_t kNotAvailableText[] = u"Brenvolta is not available";
inline constexpr char16_t kNoAutomationServerText[] = u"Unable to obtain AutomationServer interface";

// The automation object the module forwards to: created by ProgID unless a test gives
// its own.
using StubFactory = std::function<com::ComPtr<IBrenvoltaStub>()>;
// The automation object "tarquesso.TBrenvoltaStub" of the registered main library,
// asked for IDispatch and taken as IBrenvoltaStub. Throws ComError ("<message>,
// ProgID: \"tarquesso.TBrenvoltaStub\"" when the class cannot be created).
com::ComPtr<IBrenvoltaStub> CreateStubByProgId();

class TAddInModule final : public com::AddInModule {
 public:
  explicit TAddInModule(StubFactory make_stub = {});

  void on_add_in_initialize() override;
  void on_startup_complete() override;
  void on_add_in_finalize() override;
  void on_destroy() override;

  // The main menu's handlers.
  void adxMainMenuControls0Controls0Click();
  void InsertFilenameMarker();
  void GoToFilenameMarker();
  void CopySelection();
  void EditSelection();
  void SelectionOptions();
  void LaunchBatchConverter();
  void OnHomepage();
  void OnEmailSupport();
  void CheckForUpdates();
  void OnHelp();
  void OnAbout();

  // The ribbon's handlers: each runs the menu's handler of its command.
  void OnSaveAsCleanHTML();
  void InsertFilenameMarker2();
  void GoToFilenameMarker2();
  void CopySelection2();
  void EditSelection2();
  void SelectionOptions2();
  void LaunchBatchConverter2();
  void OnHomepage2();
  void OnEmailSupport2();
  void OnCheckForUpdates2();
  void OnHelp2();
  void OnAbout2();

  // Word's DocumentBeforeClose, answered by the automation object.
  void DocumentBeforeClose(const std::shared_ptr<word::Document>& document, bool& cancel);

  // The automation object (IDHT): empty until the start-up completed, and when its
  // creation failed.
  IBrenvoltaStub* stub() const { return IDHT.get(); }

 private:
  using StubCall = std::function<com::HRESULT(IBrenvoltaStub&)>;
  using AddInCall = std::function<com::HRESULT(IBrenvoltaStub&, IAutomationServer*)>;
  class MainWindowBracket;

  void build_user_interface();
  std::shared_ptr<IDesktopServices> desktop() const;
  // False, after telling the user, when there is no automation object.
  bool stub_available() const;
  // A command without the add-in object: the call runs with the main window kept from
  // input; a failing result becomes an exception for the add-in framework.
  void Forward(const StubCall& call);
  // A command that hands the add-in object (as IAutomationServer) to the call.
  void ForwardWithAddIn(const AddInCall& call);

  StubFactory make_stub_;
  com::ComPtr<IBrenvoltaStub> IDHT;
  int before_close_handler_ = 0;
};

}  // namespace brv::x64
