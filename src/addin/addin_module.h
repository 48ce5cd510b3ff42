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

#include "addin/batch_engine.h"
#include "addin/brenvolta_stub.h"
#include "platform/com/addin_framework.h"

namespace word {
class Document;
}

namespace brv {

class IDesktopServices;

enum class AddInCommand {
  SaveDocumentAsHTML,
  InsertFilenameMarker,
  GoToFilenameMarker,
  CopySelectionAsHTML,
  EditSelectionHTML,
  SelectionOptions,
  LaunchBatchConverter,
  ChangeLanguage,
  Homepage,
  EmailSupport,
  CheckForUpdates,
  Help,
  About,
};
inline constexpr int kAddInCommandCount = 13;

// The ids of the module's controls (fixed, unique to each).
struct AddInControlIds {
  const char16_t* ribbon_button;
  const char16_t* menu_item;
};
// By command, in the order of AddInCommand.
inline constexpr AddInControlIds kControlIds[kAddInCommandCount] = {
    {u"adxRibbonButton2DC66EDB16CB407785E0A4B07695A4A4", u"{6ECA682D-80F6-4976-8603-FDEF7721677D}"},
    {u"adxRibbonButton8988B78887AD4429BE63FA8B15F78CE9", u"{99C5D862-F6D0-4B15-BE7A-0E8FD24BEA39}"},
    {u"adxRibbonButton2E483610AC544589AFA7DE56A4EF76DC", u"{0072BE2E-956D-4234-9602-8F53EC5E48B1}"},
    {u"adxRibbonButtonE71021AF8BC64443A585441318FA196E", u"{4963CE7E-9FBD-44AE-8518-FA219CFF340C}"},
    {u"adxRibbonButtonAB58B64CBBF8417F8649877DCAF099F7", u"{4BFC0E3E-019F-4E74-8C2E-347D77B22465}"},
    {u"adxRibbonButton72779152B9D84D5A806D3378E2441058", u"{6AE11CAA-1D7D-450D-B34B-92E1A41CDF37}"},
    {u"adxRibbonButtonA756BFDFAD1C4F4183E0EB0B08363A68", u"{F339E2CC-38E9-4164-9AE0-792170FBEF84}"},
    {u"adxRibbonButton92D654A1CA7D4B24A15F787B94DF96C3", u"{44B72CF5-F544-4C9A-9CC7-AE9C46FF017F}"},
    {u"adxRibbonButton0CD3EDDC223A470F9E3D33A5397A103C", u"{631BEDE0-FBC2-4D29-A637-AC2533DA26E9}"},
    {u"adxRibbonButton77A3B8940D70479DB203370C8D7076C2", u"{B4D6CA61-5E5A-420F-AC15-308EA1AF6D09}"},
    {u"adxRibbonButton1F4B1133A823496DB6E0B856E1517BDF", u"{EA271104-E9EE-4460-81D8-20C8AD7AF489}"},
    {u"adxRibbonButtonD4AE0EFCE5B3464B92E6DFC8D272D3B1", u"{68C8D065-9777-4A1D-BAAA-81A75057BA8B}"},
    {u"adxRibbonButtonCBC6DDCF5D0E4AD6B8315835ABC5402F", u"{446FD5D3-9B9D-486A-9EE7-796C6FE79184}"},
};
inline const AddInControlIds& ControlIdsOf(AddInCommand command) { return kControlIds[static_cast<int>(command)]; }

inline constexpr char16_t kRibbonTabId[] = u"adxRibbonTab7c82da6d1d2a4faca5210c1b0058c2ce";
inline constexpr char16_t kMainMenuTag[] = u"{753FC35C-742A-4A1E-90F0-0144A44FD2A3}";
inline constexpr char16_t kCommandBarButtonTag[] = u"{084E40C9-F698-4B03-BBA3-F1AB507F0F8D}";
inline constexpr char16_t kCommandBarName[] = u"Brenvolta";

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
