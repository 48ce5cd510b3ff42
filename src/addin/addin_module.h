#pragma once
// TAddInModule: the add-in's module in Word. It puts the commands into Word three
// times over (a ribbon tab, a popup on the main menu, a command bar with one button),
// hands each command to the automation object TBrenvoltaStub, keeps the captions in
// the current language, and answers Word's DocumentBeforeClose while a conversion runs.
//
// Every command has one handler, named after it; the ribbon button, the menu item and
// the bar button of a command all call that handler.
#include <functional>
#include <string>

#include "addin/interfaces/add_in_commands.h"
#include "addin/batch_engine.h"
#include "addin/brenvolta_stub.h"
#include "platform/com/addin_framework.h"

namespace word {
class Document;
}

namespace brv {

class IDesktopServices;

class TAddInModule final : public com::AddInModule {
 public:
  // `make_stub` makes the automation object (tests give a recording one); the module's
  // own TBrenvoltaStub when empty.
  using StubFactory = std::function<com::ComPtr<IBrenvoltaStub>(const HostServices&)>;
  explicit TAddInModule(HostServices services, StubFactory make_stub = {});

  void on_create() override;
  void on_add_in_initialize() override;
  void on_startup_complete() override;
  void on_add_in_finalize() override;
  void on_destroy() override;

  // The command handlers.
  void SaveDocumentAsHTML();
  void InsertFilenameMarker();
  void GoToFilenameMarker();
  void CopySelectionAsHTML();
  void EditSelectionHTML();
  void SelectionOptions();
  void LaunchBatchConverter();
  void ChangeLanguage();
  void Homepage();
  void EmailSupport();
  void CheckForUpdates();
  void Help();
  void About();
  void Run(AddInCommand command);

  // Menu and ribbon captions (and the ribbon's group captions) from the message
  // constants of the current language; the command-bar button, the tab and the popup
  // keep their own.
  void LocalizeCommandCaptions();

  // Word's DocumentBeforeClose: while a conversion of `document` runs, offers to abort
  // it and keeps the document open.
  void DocumentBeforeClose(const std::shared_ptr<word::Document>& document, bool& cancel);

  // The module's automation object (empty before creation and after destruction).
  IBrenvoltaStub* stub() const { return stub_.get(); }
  const HostServices& services() const { return services_; }

 private:
  void build_user_interface();
  IAutomationServer* automation_server(com::ComPtr<IAutomationServer>& keep) const;
  std::shared_ptr<IDesktopServices> desktop() const;

  HostServices services_;
  StubFactory make_stub_;
  com::ComPtr<IBrenvoltaStub> stub_;
  int before_close_handler_ = 0;
};

}  // namespace brv
