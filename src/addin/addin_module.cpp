#include "addin/addin_module.h"

#include "addin/addin_windows.h"
#include "addin/desktop_services.h"
#include "addin/identities.h"
#include "engine/alg_state.h"
#include "platform/app_data.h"
#include "services/messages.h"
#include "services/progress.h"
#include "services/request_events.h"
#include "word/word.h"

namespace brv {

using namespace com;

namespace {

struct GroupDef {
  const char16_t* id;
  const char16_t* caption;
  const char* caption_const;
};

const GroupDef kGroups[] = {
    {u"adxRibbonGroup8FA701E1DADD4C6FB9F986A1AC5D9805", u"Document", "sCapDocument"},
    {u"adxRibbonGroupD717511D615E43C19D56B18CFED17711", u"Filename markers", "sCapFilenameMarkers"},
    {u"adxRibbonGroup506A5BDB614142B58322F2B9EA1A7697", u"Selection processing", "sCapSelectionProcessing"},
    {u"adxRibbonGroup4225E967F91E4A8C99126DB1678BB226", u"Miscellaneous", "sCapMisc"},
    {u"adxRibbonGroup01EFAC1A1720406B8BB116E37E51C740", u"Website and support", "sCapSupport"},
    {u"adxRibbonGroup1A23C44A2F6A44E88E2A2B42ABC35D8F", u"Info", "sCapHelp"},
};

// One command: where it sits and what it is called, in the order of the menu.
struct CommandDef {
  AddInCommand command;
  const char* caption_const;
  const char16_t* menu_caption;
  bool rule_before;
  int group;
  const char16_t* ribbon_caption;
  bool large;
  const char16_t* description;
  AddInControlIds ids;
};

const CommandDef kCommands[kAddInCommandCount] = {
    {AddInCommand::SaveDocumentAsHTML, "sMenuSaveDocAs", u"Save document as clean (X)HTML...", false, 0,
     u"Save as clean (X)HTML...", true, u"Save active document as clean HTML with Brenvolta",
     kControlIds[0]},
    {AddInCommand::InsertFilenameMarker, "sMenuInsertFilenameMarker", u"Insert Filename marker...", true, 1,
     u"Insert Filename marker...", false, u"",
     kControlIds[1]},
    {AddInCommand::GoToFilenameMarker, "sMenuGoToFilenameMarker", u"Go to Filename marker...", false, 1,
     u"Go to Filename marker...", false, u"",
     kControlIds[2]},
    {AddInCommand::CopySelectionAsHTML, "sMenuCopySelectedToClpb",
     u"Copy selected paragraphs to clipboard as clean (X)HTML", true, 2, u"Copy (X)HTML", true, u"",
     kControlIds[3]},
    {AddInCommand::EditSelectionHTML, "sMenuEditSelectedHTMLCode", u"Edit (X)HTML code of the selected paragraphs...",
     false, 2, u"Edit (X)HTML", true, u"",
     kControlIds[4]},
    {AddInCommand::SelectionOptions, "sMenuSelectionConvOptions", u"Selection conversion options...", false, 2,
     u"Options", true, u"",
     kControlIds[5]},
    {AddInCommand::LaunchBatchConverter, "sMenuLaunchBatchConverter", u"Launch batch converter", true, 3,
     u"Launch batch converter", false, u"",
     kControlIds[6]},
    {AddInCommand::ChangeLanguage, "sMenuChangeLanguage", u"Change language...", false, 3, u"Change language...",
     false, u"",
     kControlIds[7]},
    {AddInCommand::Homepage, "sMenuBrenvoltaHomepage", u"Brenvolta Homepage", true, 4, u"Brenvolta Homepage", false,
     u"", kControlIds[8]},
    {AddInCommand::EmailSupport, "sMenuEmailSupport", u"E-mail support", false, 4, u"E-mail support", false, u"",
     kControlIds[9]},
    {AddInCommand::CheckForUpdates, "sMenuCheckForUpdates", u"Check for updates now...", false, 4,
     u"Check for updates now...", false, u"",
     kControlIds[10]},
    {AddInCommand::Help, "sMenuHelp", u"Help", true, 5, u"Help...", true, u"View Help Content",
     kControlIds[11]},
    {AddInCommand::About, "sMenuAbout", u"About", false, 5, u"About...", true, u"",
     kControlIds[12]},
};

// A failed call of the automation object as an exception for the add-in framework.
void check_auto_result(HRESULT hr, IBrenvoltaStub* stub) { check_hresult(hr, stub); }

}  // namespace

TAddInModule::TAddInModule(HostServices services, StubFactory make_stub)
    : services_(std::move(services)), make_stub_(std::move(make_stub)) {
  add_in_name = u"Tarquesso_server";
  build_user_interface();
}

void TAddInModule::build_user_interface() {
  AddInUserInterface& ui = user_interface();
  ui.tabs.clear();
  ui.menus.clear();
  ui.command_bars.clear();

  RibbonTab tab{kRibbonTabId, u"Brenvolta", u"", {}};
  for (const auto& g : kGroups) tab.groups.push_back({g.id, g.caption, {}});
  MainMenuPopup popup{kCommandBarName, kMainMenuTag, u"Brenvolta", {}};
  for (const auto& c : kCommands) {
    const AddInCommand command = c.command;
    auto click = [this, command] { Run(command); };
    UiControl button{c.ids.ribbon_button, c.ribbon_caption, c.description, u"", c.large, false, click};
    tab.groups[static_cast<std::size_t>(c.group)].controls.push_back(std::move(button));
    popup.items.push_back({c.ids.menu_item, c.menu_caption, u"", u"", false, c.rule_before, click});
  }
  ui.tabs.push_back(std::move(tab));
  ui.menus.push_back(std::move(popup));
  ui.command_bars.push_back({kCommandBarName,
                             {{kCommandBarButtonTag, u"Save as clean HTML...", u"Brenvolta - Save as HTML", u"Ctrl+H",
                               false, false, [this] { Run(AddInCommand::SaveDocumentAsHTML); }}}});
}

void TAddInModule::LocalizeCommandCaptions() {
  AddInUserInterface& ui = user_interface();
  int last_group = -1;
  for (const auto& c : kCommands) {
    const std::u16string caption = msg(c.caption_const);
    if (UiControl* item = ui.find(c.ids.menu_item)) item->caption = caption;
    if (UiControl* button = ui.find(c.ids.ribbon_button)) button->caption = caption;
    if (c.group != last_group) {
      last_group = c.group;
      for (auto& tab : ui.tabs)
        for (auto& group : tab.groups)
          if (group.id == kGroups[c.group].id) group.caption = msg(kGroups[c.group].caption_const);
    }
  }
  ui.changed();
}

void TAddInModule::on_create() {
  LocalizeCommandCaptions();
  // A plain object in this process, not created through the class registry.
  stub_ = make_stub_ ? make_stub_(services_) : ComPtr<IBrenvoltaStub>(make_object<TBrenvoltaStub>(services_));
}

void TAddInModule::on_add_in_initialize() {
  auto word = native_application<word::Application>(host_application(), kWordApplicationTypeKey);
  if (!word) return;
  before_close_handler_ = word->OnDocumentBeforeClose(
      [this](const std::shared_ptr<word::Document>& document, bool& cancel) { DocumentBeforeClose(document, cancel); });
}

void TAddInModule::on_startup_complete() {
  if (!stub_) return;
  check_hresult(stub_->ConnectTo(host_application()), stub_.get());
  check_hresult(stub_->OnStartupComplete(), stub_.get());
  LocalizeCommandCaptions();
}

void TAddInModule::on_add_in_finalize() {
  if (!before_close_handler_) return;
  if (auto word = native_application<word::Application>(host_application(), kWordApplicationTypeKey))
    word->RemoveDocumentBeforeClose(before_close_handler_);
  before_close_handler_ = 0;
}

void TAddInModule::on_destroy() { stub_.reset(); }

std::shared_ptr<IDesktopServices> TAddInModule::desktop() const {
  return native_application<IDesktopServices>(host_application(), kDesktopServicesTypeKey);
}

IAutomationServer* TAddInModule::automation_server(ComPtr<IAutomationServer>& keep) const {
  ComPtr<IDispatch> object;
  if (add_in_instance()) add_in_instance()->get_Object(object.put());
  keep = query<IAutomationServer>(object.get());
  if (!keep) throw ComError(E_NOINTERFACE, u"Interface not supported");
  return keep.get();
}

void TAddInModule::Run(AddInCommand command) {
  switch (command) {
    case AddInCommand::SaveDocumentAsHTML: return SaveDocumentAsHTML();
    case AddInCommand::InsertFilenameMarker: return InsertFilenameMarker();
    case AddInCommand::GoToFilenameMarker: return GoToFilenameMarker();
    case AddInCommand::CopySelectionAsHTML: return CopySelectionAsHTML();
    case AddInCommand::EditSelectionHTML: return EditSelectionHTML();
    case AddInCommand::SelectionOptions: return SelectionOptions();
    case AddInCommand::LaunchBatchConverter: return LaunchBatchConverter();
    case AddInCommand::ChangeLanguage: return ChangeLanguage();
    case AddInCommand::Homepage: return Homepage();
    case AddInCommand::EmailSupport: return EmailSupport();
    case AddInCommand::CheckForUpdates: return CheckForUpdates();
    case AddInCommand::Help: return Help();
    case AddInCommand::About: return About();
  }
}

void TAddInModule::SaveDocumentAsHTML() {
  ComPtr<IAutomationServer> add_in;
  if (stub_) stub_->SaveActiveDocumentAsHTML(automation_server(add_in));
}

void TAddInModule::InsertFilenameMarker() {
  if (stub_) check_auto_result(stub_->InsertFilenameMarker(), stub_.get());
}

void TAddInModule::GoToFilenameMarker() {
  if (stub_) check_auto_result(stub_->GoToFilenameMarker(), stub_.get());
}

void TAddInModule::CopySelectionAsHTML() {
  ComPtr<IAutomationServer> add_in;
  if (stub_) stub_->CopySelectionToClipboard(automation_server(add_in));
}

void TAddInModule::EditSelectionHTML() {
  ComPtr<IAutomationServer> add_in;
  if (stub_) stub_->OnEditSelectionHTML(automation_server(add_in));
}

void TAddInModule::SelectionOptions() {
  if (stub_) check_auto_result(stub_->OnSelectionOptions(), stub_.get());
}

void TAddInModule::LaunchBatchConverter() {
  if (stub_) check_auto_result(stub_->OnLaunchBatchConverter(), stub_.get());
}

void TAddInModule::ChangeLanguage() {
  std::u16string error;
  IAddInWindows* windows = services_.windows ? services_.windows(error) : nullptr;
  auto box = [this](const std::u16string& text) {
    if (auto d = desktop()) d->message_box(text, u"Brenvolta", kMbIconError);
  };
  if (!windows) return box(msg_fmt("sNoDesktop", {error}));
  const std::optional<bool> chosen = windows->select_translation();
  if (!chosen) return box(msg_fmt("sWindowNotAvailable", {msg("sMenuChangeLanguage")}));
  if (*chosen) LocalizeCommandCaptions();
}

void TAddInModule::Homepage() {
  const std::u16string url = AppData().HomePageUrl;
  auto d = desktop();
  if (d && !d->open_url(url)) d->message_box(msg_fmt("sUnableToOpen", {url}), u"Brenvolta", kMbIconError);
}

void TAddInModule::EmailSupport() {
  if (stub_) check_auto_result(stub_->OnEmailSupport(), stub_.get());
}

void TAddInModule::CheckForUpdates() {
  if (stub_) check_auto_result(stub_->OnCheckForUpdates(), stub_.get());
}

void TAddInModule::Help() {
  if (stub_) check_auto_result(stub_->OnHelp(), stub_.get());
}

void TAddInModule::About() {
  if (stub_) check_auto_result(stub_->OnAbout(), stub_.get());
}

void TAddInModule::DocumentBeforeClose(const std::shared_ptr<word::Document>& document, bool& cancel) {
  if (!ConversionProgress || ConversionProgress->HasStageContext()) return;
  if (!document || document != State.Doc) return;
  // The document stays open while its conversion runs, also when a request is already
  // on its way (the conversion would otherwise go on with a closed document); such a
  // request needs no question. The events are looked at without the request check's
  // pause wait: a paused conversion must still be asked about.
  cancel = true;
  const auto events = RequestEvents::instance().snapshot();
  for (auto i : {reAbort, reTimeout, reSkip})
    if (events[i] && events[i]->is_set()) return;
  auto d = desktop();
  const int answer = d ? d->message_box(msg("sAbortProcessPrompt"), u"Brenvolta",
                                        kMbYesNoCancel | kMbIconWarning | kMbDefButton2)
                       : kIdNo;
  if (answer == kIdYes) RequestEvents::instance().set_abort_request();
}

}  // namespace brv
