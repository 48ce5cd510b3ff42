/*
 * Builds the bridge's ribbon tab and main-menu popup from kBridgeCommands at construction. After
 * start-up it forwards each clicked command to the automation object that on_startup_complete
 * creates (through make_stub_ or by ProgID) and connects to the host. Ribbon callbacks run the
 * matching menu handler. Menu handlers go through Forward or ForwardWithAddIn, which refuse when
 * IDHT is empty and hold a MainWindowBracket around the call. Word's DocumentBeforeClose is hooked
 * in on_add_in_initialize, unhooked in on_add_in_finalize, and answered by the automation object;
 * IDHT is the state every path shares, set at start-up and released in on_destroy.
 */
#include "x64/bridge_module.h"

#include "addin/interfaces/add_in_commands.h"
#include "addin/interfaces/desktop_services.h"
#include "addin/interfaces/identities.h"
#include "platform/com/activation.h"
#include "platform/com/error_info.h"
#include "word/word.h"
#include "x64/identities.h"

namespace brv::x64 {

using namespace com;

namespace {

// The bridge's own ids of the ribbon groups, in the order of kAddInGroups.
constexpr const char16_t* kGroupIds[] = {
    u"adxRibbonGroupC91B3C5DFB164A99907457B7163EB192", u"adxRibbonGroup1229F2FFE5CD4BD8A97F8B13D7A83F96",
    u"adxRibbonGroupF6B8B0198CD0409CA65513C78AAC6201", u"adxRibbonGroup46DD72A34270419D9ABA8FF3F5733E6C",
    u"adxRibbonGroup1F08162B7842425E9DB9F036C673463F", u"adxRibbonGroupEF402311E2F2475FBCB5533EC2F70BAE",
};
// The count check keeps kGroupIds and kAddInGroups the same length, so build_user_interface can
// index both with one g; their order is not checked.
static_assert(std::size(kGroupIds) == std::size(kAddInGroups));

// One command of the bridge: its place in the menu comes from the add-in's command
// table; the ribbon button is the bridge's own.
struct BridgeCommand {
  // Selects the command's definition in kAddInCommands, which supplies the menu id, menu caption,
  // rule and the ribbon group the button goes into.
  AddInCommand command;
  const char16_t* ribbon_id;
  const char16_t* ribbon_caption;
  // Only the ribbon button receives this flag; menu items pass false in the same position.
  bool large;
  // Member pointers let one table row drive both controls; build_user_interface binds them to the
  // module through this.
  void (TAddInModule::*menu_handler)();
  void (TAddInModule::*ribbon_handler)();
};

// Twelve rows; their order is the order of the popup's items and of the buttons inside each ribbon
// group. ChangeLanguage has no row, so the bridge shows no control for it.
const BridgeCommand kBridgeCommands[] = {
    {AddInCommand::SaveDocumentAsHTML, u"adxRibbonButtonDFED301568A8417FADDF619C2389D51D", u"Save as clean (X)HTML",
     true, &TAddInModule::adxMainMenuControls0Controls0Click, &TAddInModule::OnSaveAsCleanHTML},
    {AddInCommand::InsertFilenameMarker, u"adxRibbonButtonC66D62F42EEB491EB166AB7520C07CF0",
     u"Insert Filename marker", false, &TAddInModule::InsertFilenameMarker, &TAddInModule::InsertFilenameMarker2},
    {AddInCommand::GoToFilenameMarker, u"adxRibbonButtonB47B3F3A2E08491C9B2E7155EF26592B", u"Go to Filename marker",
     false, &TAddInModule::GoToFilenameMarker, &TAddInModule::GoToFilenameMarker2},
    {AddInCommand::CopySelectionAsHTML, u"adxRibbonButton658210C5EA6B4EBCA35E35BE5C2A79BD", u"Copy (X)HTML", true,
     &TAddInModule::CopySelection, &TAddInModule::CopySelection2},
    {AddInCommand::EditSelectionHTML, u"adxRibbonButtonF3BAF53AACE14DB4AAD5FFA35218D40D", u"Edit (X)HTML", true,
     &TAddInModule::EditSelection, &TAddInModule::EditSelection2},
    {AddInCommand::SelectionOptions, u"adxRibbonButtonC05AFD1F9F414DACA39AD79E595568F7", u"Options", true,
     &TAddInModule::SelectionOptions, &TAddInModule::SelectionOptions2},
    {AddInCommand::LaunchBatchConverter, u"adxRibbonButtonAA598AA60F1D44F4B326A53C50300D65",
     u"Launch batch converter", false, &TAddInModule::LaunchBatchConverter, &TAddInModule::LaunchBatchConverter2},
    {AddInCommand::Homepage, u"adxRibbonButton64792CA1CDF546FA809F2CC0AEB2170B", u"Brenvolta Homepage", false,
     &TAddInModule::OnHomepage, &TAddInModule::OnHomepage2},
    {AddInCommand::EmailSupport, u"adxRibbonButton8D7BF5280B0240D3A4B6B169ABE68712", u"E-mail support", false,
     &TAddInModule::OnEmailSupport, &TAddInModule::OnEmailSupport2},
    {AddInCommand::CheckForUpdates, u"adxRibbonButton93FFF9F0DDD44D6383640C9EFC0AD218", u"Check for updates now",
     false, &TAddInModule::CheckForUpdates, &TAddInModule::OnCheckForUpdates2},
    {AddInCommand::Help, u"adxRibbonButton1A7DC12352D3427298A1B43A035DCF0D", u"Help", true, &TAddInModule::OnHelp,
     &TAddInModule::OnHelp2},
    {AddInCommand::About, u"adxRibbonButton880A9E3DF8264155ABB046218E25B785", u"About", true, &TAddInModule::OnAbout,
     &TAddInModule::OnAbout2},
};

// Indexes kAddInCommands by the enum's numeric value, so that table must list its definitions in
// AddInCommand order.
const AddInCommandDef& DefinitionOf(AddInCommand command) { return kAddInCommands[static_cast<int>(command)]; }

}  // namespace

// Only the interface query is handled here: an object created by the ProgID that lacks
// IBrenvoltaStub ends in a ComError with E_NOINTERFACE whose text names the ProgID.
ComPtr<IBrenvoltaStub> CreateStubByProgId() {
  // In-process: the class registry names the main library, which is loaded here.
  ComPtr<IUnknown> object = create_instance_by_prog_id(kStubProgId, IDispatch::iid, CLSCTX_SERVER);
  auto stub = object.query<IBrenvoltaStub>();
  if (!stub) throw ComError(E_NOINTERFACE, u"Interface not supported, ProgID: \"" + std::u16string(kStubProgId) + u"\"");
  return stub;
}

// Keeps the host's main window from input for its lifetime (Word's window is hidden at
// this point where a separate host process shows the dialogs; here they share one
// desktop, so the window stays on screen).
class TAddInModule::MainWindowBracket {
 public:
  // A null desktop makes the bracket do nothing in both directions.
  explicit MainWindowBracket(std::shared_ptr<IDesktopServices> desktop) : desktop_(std::move(desktop)) {
    if (desktop_) desktop_->enable_main_window(false);
  }
  // Runs on normal exit and during stack unwinding, so a call that throws still gives the window
  // its input back.
  ~MainWindowBracket() {
    if (desktop_) desktop_->enable_main_window(true);
  }
  // A copy would enable the window a second time when it is destroyed; deleting copying keeps each
  // bracket to one disable and one enable.
  MainWindowBracket(const MainWindowBracket&) = delete;
  MainWindowBracket& operator=(const MainWindowBracket&) = delete;

 private:
  std::shared_ptr<IDesktopServices> desktop_;
};

// The user interface is built here, before any host connection, so the controls exist even if the
// automation object is never created.
TAddInModule::TAddInModule(StubFactory make_stub) : make_stub_(std::move(make_stub)) {
  add_in_name = u"Brenvolta64";
  description = u"Brenvolta 64-bit";
  build_user_interface();
}

// Each command adds one button to the ribbon group its definition names and one item to the popup,
// both bound to this module.
void TAddInModule::build_user_interface() {
  AddInUserInterface& ui = user_interface();
  RibbonTab tab{kBridgeRibbonTabId, u"Brenvolta", kBridgeTabAfter, {}};
  for (std::size_t g = 0; g < std::size(kAddInGroups); ++g) tab.groups.push_back({kGroupIds[g], kAddInGroups[g].caption, {}});
  MainMenuPopup popup{kCommandBarName, kMainMenuTag, u"Brenvolta", {}};
  for (const BridgeCommand& c : kBridgeCommands) {
    const AddInCommandDef& def = DefinitionOf(c.command);
    // The callbacks capture the module pointer, so the controls must not be clicked after this
    // module is destroyed.
    auto ribbon_handler = c.ribbon_handler;
    auto menu_handler = c.menu_handler;
    // def.group is an unchecked vector index, so every definition's group must be below
    // std::size(kAddInGroups).
    tab.groups[static_cast<std::size_t>(def.group)].controls.push_back(
        {c.ribbon_id, c.ribbon_caption, u"", u"", c.large, false, [this, ribbon_handler] { (this->*ribbon_handler)(); }});
    popup.items.push_back({def.ids.menu_item, def.menu_caption, u"", u"", false, def.rule_before,
                           [this, menu_handler] { (this->*menu_handler)(); }});
  }
  ui.tabs.push_back(std::move(tab));
  ui.menus.push_back(std::move(popup));
}

// Null when the host offers no desktop services; each caller checks before use.
std::shared_ptr<IDesktopServices> TAddInModule::desktop() const {
  return native_application<IDesktopServices>(host_application(), kDesktopServicesTypeKey);
}

// Without Word as the native application nothing is hooked and before_close_handler_ stays 0,
// which on_add_in_finalize reads as nothing to remove.
void TAddInModule::on_add_in_initialize() {
  auto word = native_application<word::Application>(host_application(), kWordApplicationTypeKey);
  if (!word) return;
  before_close_handler_ = word->OnDocumentBeforeClose(
      [this](const std::shared_ptr<word::Document>& document, bool& cancel) { DocumentBeforeClose(document, cancel); });
}

void TAddInModule::on_startup_complete() {
  // A given factory is used in place of the ProgID. IDHT is assigned before the checks below, so a
  // throw from ConnectTo or OnStartupComplete leaves it set.
  IDHT = make_stub_ ? make_stub_() : CreateStubByProgId();
  if (!IDHT) throw ComError(E_POINTER, kNotAvailableText);
  // ConnectTo runs before OnStartupComplete; check_hresult turns a failing result into an
  // exception and receives the object the error came from.
  check_hresult(IDHT->ConnectTo(host_application()), IDHT.get());
  check_hresult(IDHT->OnStartupComplete(), IDHT.get());
}

void TAddInModule::on_add_in_finalize() {
  if (!before_close_handler_) return;
  if (auto word = native_application<word::Application>(host_application(), kWordApplicationTypeKey))
    word->RemoveDocumentBeforeClose(before_close_handler_);
  // Zeroed even when Word can no longer be reached, so a second finalize returns at once.
  before_close_handler_ = 0;
}

// After this, stub_available reports the object as missing and every command refuses.
void TAddInModule::on_destroy() { IDHT.reset(); }

void TAddInModule::DocumentBeforeClose(const std::shared_ptr<word::Document>& document, bool& cancel) {
  // Another add-in may have kept the document open already, and asked.
  if (!IDHT || cancel) return;
  bool keep = false;
  // A failed call or keep left false lets the close go on; cancel is only ever set to true here,
  // never reset.
  if (succeeded(IDHT->DocumentBeforeClose(document, &keep)) && keep) cancel = true;
}

bool TAddInModule::stub_available() const {
  if (IDHT) return true;
  // The message needs the desktop; without it the refusal is silent but still returns false.
  if (auto d = desktop()) d->message_box(kNotAvailableText, u"Brenvolta", kMbIconError);
  return false;
}

void TAddInModule::Forward(const StubCall& call) {
  if (!stub_available()) return;
  HRESULT hr;
  {
    // The inner scope ends the bracket before check_hresult, so the main window takes input again
    // before a failure is thrown to the add-in framework.
    MainWindowBracket bracket(desktop());
    hr = call(*IDHT);
  }
  check_hresult(hr, IDHT.get());
}

void TAddInModule::ForwardWithAddIn(const AddInCall& call) {
  if (!stub_available()) return;
  ComPtr<IDispatch> object;
  // object stays empty when there is no add-in instance or get_Object yields nothing; the query
  // below then gives null and the user sees kNoAutomationServerText.
  if (add_in_instance()) add_in_instance()->get_Object(object.put());
  auto add_in = query<IAutomationServer>(object.get());
  if (!add_in) {
    if (auto d = desktop()) d->message_box(kNoAutomationServerText, u"", kMbIconError);
    return;
  }
  // add_in is captured by reference, which is enough because Forward finishes before this function
  // returns.
  Forward([&](IBrenvoltaStub& stub) { return call(stub, add_in.get()); });
}

// Save, CopySelection and EditSelection are the commands that hand the add-in object to the stub;
// the others use Forward alone.
void TAddInModule::adxMainMenuControls0Controls0Click() {
  ForwardWithAddIn([](IBrenvoltaStub& s, IAutomationServer* a) { return s.SaveActiveDocumentAsHTML(a); });
}
void TAddInModule::InsertFilenameMarker() {
  Forward([](IBrenvoltaStub& s) { return s.InsertFilenameMarker(); });
}
void TAddInModule::GoToFilenameMarker() {
  Forward([](IBrenvoltaStub& s) { return s.GoToFilenameMarker(); });
}
void TAddInModule::CopySelection() {
  ForwardWithAddIn([](IBrenvoltaStub& s, IAutomationServer* a) { return s.CopySelectionToClipboard(a); });
}
void TAddInModule::EditSelection() {
  ForwardWithAddIn([](IBrenvoltaStub& s, IAutomationServer* a) { return s.OnEditSelectionHTML(a); });
}
void TAddInModule::SelectionOptions() {
  Forward([](IBrenvoltaStub& s) { return s.OnSelectionOptions(); });
}
void TAddInModule::LaunchBatchConverter() {
  Forward([](IBrenvoltaStub& s) { return s.OnLaunchBatchConverter(); });
}
void TAddInModule::OnHomepage() {
  Forward([](IBrenvoltaStub& s) { return s.OnHomepage(); });
}
void TAddInModule::OnEmailSupport() {
  Forward([](IBrenvoltaStub& s) { return s.OnEmailSupport(); });
}
void TAddInModule::CheckForUpdates() {
  Forward([](IBrenvoltaStub& s) { return s.OnCheckForUpdates(); });
}
void TAddInModule::OnHelp() {
  Forward([](IBrenvoltaStub& s) { return s.OnHelp(); });
}
void TAddInModule::OnAbout() {
  Forward([](IBrenvoltaStub& s) { return s.OnAbout(); });
}

// The ribbon handlers add nothing of their own, except SelectionOptions2.
void TAddInModule::OnSaveAsCleanHTML() { adxMainMenuControls0Controls0Click(); }
void TAddInModule::InsertFilenameMarker2() { InsertFilenameMarker(); }
void TAddInModule::GoToFilenameMarker2() { GoToFilenameMarker(); }
void TAddInModule::CopySelection2() { CopySelection(); }
void TAddInModule::EditSelection2() { EditSelection(); }
void TAddInModule::SelectionOptions2() {
  // The options dialog runs inside a second bracket of its own.
  if (!stub_available()) return;
  // Nested with Forward's own bracket: the window is disabled twice, enabled when Forward's
  // bracket ends and enabled again when this one ends.
  MainWindowBracket bracket(desktop());
  SelectionOptions();
}
void TAddInModule::LaunchBatchConverter2() { LaunchBatchConverter(); }
void TAddInModule::OnHomepage2() { OnHomepage(); }
void TAddInModule::OnEmailSupport2() { OnEmailSupport(); }
void TAddInModule::OnCheckForUpdates2() { CheckForUpdates(); }
void TAddInModule::OnHelp2() { OnHelp(); }
void TAddInModule::OnAbout2() { OnAbout(); }

}  // namespace brv::x64
