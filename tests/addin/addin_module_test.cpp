// The add-in module: which handler every ribbon button, menu item and bar button
// reaches, the captions before and after localisation, the start-up order with the
// command bar it shows, and the question while a conversion's document is closed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "addin/addin_module.h"
#include "addin/interfaces/identities.h"
#include "addin/tarquesso_server.h"
#include "base/messages.h"
#include "desktop_fakes.h"
#include "engine/conversion.h"
#include "engine/conversion_context.h"
#include "fake_com_add_in.h"
#include "platform/strings.h"
#include "recording_stub.h"
#include "services/language_manager.h"
#include "services/local_progress.h"
#include "services/progress.h"
#include "services/request_events.h"
#include "word/docx_fixture.h"
#include "word/word.h"

namespace brv {
namespace {

using namespace com;

// Word's application with the desktop beside it, and the add-in connected to it.
struct ConnectedAddIn {
  // The native application the host reports; tests drive documents and command bars through it
  // directly.
  std::shared_ptr<word::Application> word = std::make_shared<word::Application>();
  // Records message boxes and opened URLs and supplies queued answers, so tests can both inspect
  // and script the user's side.
  std::shared_ptr<test::FakeDesktop> desktop = std::make_shared<test::FakeDesktop>();
  test::FakeWindows windows;
  // Names of the stub methods called, in order, filled by RecordingStub when the fixture uses it.
  std::vector<std::string> calls;
  ComPtr<HostApplication> application;
  // Stands for the host's COM add-in record passed to OnConnection; dropped in the destructor.
  ComPtr<test::FakeComAddIn> record = make_object<test::FakeComAddIn>(kServerProgId);
  ComPtr<TTarquesso_server> add_in;

  // recording_stub false leaves the factory empty instead of recording calls; the tests that need
  // a conversion to actually run or command bars to change pass false.
  explicit ConnectedAddIn(bool recording_stub = true) {
    application = make_object<HostApplication>(u"Word", kWordApplicationTypeKey, word,
                                               std::vector<Guid>{IID_WordApplication});
    application->add_native(kDesktopServicesTypeKey, desktop);
    HostServices services;
    // Every request gets the fixture's FakeWindows; the name argument is ignored.
    services.windows = [this](std::u16string&) -> IAddInWindows* { return &windows; };
    TAddInModule::StubFactory factory;
    if (recording_stub)
      factory = [this](const HostServices&) { return ComPtr<IBrenvoltaStub>(make_object<test::RecordingStub>(calls)); };
    add_in = make_object<TTarquesso_server>(std::make_unique<TAddInModule>(services, factory));
  }
  ~ConnectedAddIn() {
    // Disconnects as at host shutdown, also when the test already disconnected the add-in itself.
    if (add_in) add_in->OnDisconnection(ext_dm_HostShutdown);
    record->drop();
    // The progress windows came from this test's windows.
    SetProgressViewFactory(nullptr);
  }
  // An ASSERT inside a void helper only returns from connect; the calling test goes on after a
  // failure.
  void connect() {
    ASSERT_EQ(add_in->OnConnection(application.get(), ext_cm_Startup, record.get()), S_OK);
  }
  // The cast relies on add_in's module being the TAddInModule the constructor handed over.
  TAddInModule& module() { return static_cast<TAddInModule&>(add_in->module()); }
  AddInUserInterface& ui() { return module().user_interface(); }
};

// Calls, URLs and boxes are reset before each click, so one control's effects cannot satisfy
// another control's check.
TEST(AddInModule, EveryControlReachesExactlyItsCommand) {
  ConnectedAddIn a;
  a.connect();
  ASSERT_EQ(a.add_in->OnStartupComplete(), S_OK);
  struct Row {
    AddInCommand command;
    std::vector<std::string> stub_calls;  // what the stub receives
  };
  // Homepage and ChangeLanguage reach no stub method: the first opens one URL, the second shows
  // one box.
  const Row rows[] = {
      {AddInCommand::SaveDocumentAsHTML, {"SaveActiveDocumentAsHTML"}},
      {AddInCommand::InsertFilenameMarker, {"InsertFilenameMarker"}},
      {AddInCommand::GoToFilenameMarker, {"GoToFilenameMarker"}},
      {AddInCommand::CopySelectionAsHTML, {"CopySelectionToClipboard"}},
      {AddInCommand::EditSelectionHTML, {"OnEditSelectionHTML"}},
      {AddInCommand::SelectionOptions, {"OnSelectionOptions"}},
      {AddInCommand::LaunchBatchConverter, {"OnLaunchBatchConverter"}},
      {AddInCommand::ChangeLanguage, {}},  // the language dialog, without the stub
      {AddInCommand::Homepage, {}},        // the browser, without the stub
      {AddInCommand::EmailSupport, {"OnEmailSupport"}},
      {AddInCommand::CheckForUpdates, {"OnCheckForUpdates"}},
      {AddInCommand::Help, {"OnHelp"}},
      {AddInCommand::About, {"OnAbout"}},
  };
  for (const Row& row : rows) {
    const AddInControlIds& ids = ControlIdsOf(row.command);
    for (const char16_t* id : {ids.ribbon_button, ids.menu_item}) {
      SCOPED_TRACE(to_utf8(id));
      a.calls.clear();
      a.desktop->urls.clear();
      a.desktop->boxes.clear();
      UiControl* control = a.ui().find(id);
      ASSERT_NE(control, nullptr);
      control->on_click();
      EXPECT_EQ(a.calls, row.stub_calls);
      if (row.command == AddInCommand::Homepage) {
        ASSERT_EQ(a.desktop->urls.size(), 1u);
        EXPECT_EQ(a.desktop->urls[0].rfind(u"https://", 0), 0u);
      } else {
        EXPECT_TRUE(a.desktop->urls.empty());
      }
      if (row.command == AddInCommand::ChangeLanguage) {
        EXPECT_EQ(a.desktop->boxes.size(), 1u);
      }
    }
  }
  // The command bar's one button saves the document.
  a.calls.clear();
  // Found by the bar button's tag; the bar holds this single control.
  a.ui().find(kCommandBarButtonTag)->on_click();
  EXPECT_EQ(a.calls, std::vector<std::string>{"SaveActiveDocumentAsHTML"});
}

// Built without connecting, which shows the controls exist from construction.
TEST(AddInModule, TheControlsSitWhereTheMenuAndRibbonShowThem) {
  TAddInModule module(HostServices{});
  const AddInUserInterface& ui = module.user_interface();
  ASSERT_EQ(ui.tabs.size(), 1u);
  ASSERT_EQ(ui.menus.size(), 1u);
  ASSERT_EQ(ui.command_bars.size(), 1u);
  EXPECT_EQ(ui.tabs[0].caption, u"Brenvolta");
  // The sizes sum to 13, the same as the menu's item count below.
  const std::vector<std::size_t> group_sizes = {1, 2, 3, 2, 3, 2};
  ASSERT_EQ(ui.tabs[0].groups.size(), group_sizes.size());
  for (std::size_t g = 0; g < group_sizes.size(); ++g) EXPECT_EQ(ui.tabs[0].groups[g].controls.size(), group_sizes[g]);
  // Rules above the first item of each block of the menu.
  std::vector<bool> rules;
  for (const auto& item : ui.menus[0].items) rules.push_back(item.begin_group);
  // Rules at items 1, 3, 6, 8 and 11 split the 13 items into blocks of 1, 2, 3, 2, 3 and 2,
  // matching the ribbon's group sizes.
  EXPECT_EQ(rules, (std::vector<bool>{false, true, false, true, false, false, true, false, true, false, false, true,
                                      false}));
  const UiControl& bar_button = ui.command_bars[0].controls.at(0);
  EXPECT_EQ(ui.command_bars[0].name, u"Brenvolta");
  EXPECT_EQ(bar_button.shortcut_text, u"Ctrl+H");
  EXPECT_EQ(bar_button.description, u"Brenvolta - Save as HTML");
}

TEST(AddInModule, CaptionsFollowTheLanguageButTheBarButtonKeepsItsOwn) {
  TAddInModule module(HostServices{});
  AddInUserInterface& ui = module.user_interface();
  int redraws = 0;
  // Counts listener calls; the final expectation of 2 means one redraw per LocalizeCommandCaptions
  // call.
  ui.set_listener([&] { ++redraws; });
  const auto& save = ControlIdsOf(AddInCommand::SaveDocumentAsHTML);
  // The stored captions, before localisation.
  EXPECT_EQ(ui.find(save.ribbon_button)->caption, u"Save as clean (X)HTML...");
  EXPECT_EQ(ui.find(save.menu_item)->caption, u"Save document as clean (X)HTML...");
  EXPECT_EQ(ui.tabs[0].groups[2].caption, u"Selection processing");

  module.LocalizeCommandCaptions();
  EXPECT_EQ(ui.find(save.ribbon_button)->caption, u"Save as clean (X)HTML");
  EXPECT_EQ(ui.find(save.menu_item)->caption, u"Save as clean (X)HTML");
  EXPECT_EQ(ui.find(ControlIdsOf(AddInCommand::Help).ribbon_button)->caption, u"Help");
  EXPECT_EQ(ui.tabs[0].groups[2].caption, u"Selection Processing");
  EXPECT_EQ(ui.tabs[0].groups[5].caption, u"Info");

  // Only these three keys are translated, every other caption keeps its built-in text; the
  // translation is cleared right after so later tests see built-in captions.
  set_translation({{"sMenuSaveDocAs", u"Als sauberes (X)HTML speichern"}, {"sCapDocument", u"Dokument"},
                   {"sMenuEmailSupport", u"E-Mail an den Support"}});
  module.LocalizeCommandCaptions();
  clear_translation();
  EXPECT_EQ(ui.find(save.ribbon_button)->caption, u"Als sauberes (X)HTML speichern");
  EXPECT_EQ(ui.find(save.menu_item)->caption, u"Als sauberes (X)HTML speichern");
  EXPECT_EQ(ui.tabs[0].groups[0].caption, u"Dokument");
  EXPECT_EQ(ui.find(ControlIdsOf(AddInCommand::EmailSupport).ribbon_button)->caption, u"E-Mail an den Support");
  // The bar button, the tab and the menu keep their captions whatever the translation.
  EXPECT_EQ(ui.command_bars[0].controls[0].caption, u"Save as clean HTML...");
  EXPECT_EQ(ui.tabs[0].caption, u"Brenvolta");
  EXPECT_EQ(ui.menus[0].caption, u"Brenvolta");
  EXPECT_EQ(redraws, 2);
}

// Connecting alone calls nothing on the stub; OnStartupComplete then produces ConnectTo and
// OnStartupComplete, in that order.
TEST(AddInModule, StartUpConnectsThenShowsTheBar) {
  ConnectedAddIn a;
  a.connect();
  EXPECT_TRUE(a.calls.empty());
  ASSERT_EQ(a.add_in->OnStartupComplete(), S_OK);
  EXPECT_EQ(a.calls, (std::vector<std::string>{"ConnectTo", "OnStartupComplete"}));
}

// A translation that could not be read at start-up is said once, on the desktop, when
// Word has started.
TEST(AddInModule, AnUnreadableTranslationIsSaidOnceAtStartUp) {
  namespace fs = std::filesystem;
  // The file's last line "sNone" has no value, so the file cannot be read and SetCurrentLanguageId
  // returns the built-in id instead of 1031.
  const fs::path folder = fs::path(test::temp_dir()) / "language";
  fs::create_directories(folder);
  std::ofstream(folder / "german.lng", std::ios::binary) << "[Header]\nLANGID=1031\n[Messages]\nsNone";
  TLanguageManager& manager = TLanguageManager::instance();
  manager.RegisterFolder(from_utf8(folder.string()));
  ASSERT_EQ(manager.SetCurrentLanguageId(1031), kBuiltInLangId);
  {
    // The inner scope destroys the first add-in before the second connects, so the second start-up
    // shows whether the warning repeats.
    ConnectedAddIn a;
    a.connect();
    ASSERT_EQ(a.add_in->OnStartupComplete(), S_OK);
    ASSERT_EQ(a.desktop->boxes.size(), 1u);
    EXPECT_NE(a.desktop->boxes[0].text.find(from_utf8((folder / "german.lng").string())), std::u16string::npos)
        << to_utf8(a.desktop->boxes[0].text);
    // Only the icon bits of the flags are compared.
    EXPECT_EQ(a.desktop->boxes[0].flags & kMbIconMask, kMbIconWarning);
  }
  ConnectedAddIn again;
  again.connect();
  ASSERT_EQ(again.add_in->OnStartupComplete(), S_OK);
  EXPECT_TRUE(again.desktop->boxes.empty());
  // Restores the built-in language for the rest of the suite.
  manager.SetCurrentLanguageId(kBuiltInLangId);
}

// Four bars: a built-in Standard, a built-in Brenvolta and two own bars of that name; only the
// first own one becomes visible and enabled, and only after OnStartupComplete.
TEST(AddInModule, StartUpShowsOnlyTheFirstOwnBarNamedBrenvolta) {
  ConnectedAddIn a(false);
  auto bars = a.word->CommandBars();
  auto standard = bars->Register(u"Standard", true);
  auto built_in_namesake = bars->Register(u"Brenvolta", true);
  auto own = bars->Register(u"Brenvolta", false);
  auto second = bars->Register(u"Brenvolta", false);
  for (const auto& bar : {built_in_namesake, own, second}) {
    bar->SetVisible(false);
    bar->SetEnabled(false);
  }
  a.connect();
  EXPECT_FALSE(own->Visible());  // connected, start-up not complete yet
  ASSERT_EQ(a.add_in->OnStartupComplete(), S_OK);
  EXPECT_TRUE(own->Visible());
  EXPECT_TRUE(own->Enabled());
  EXPECT_FALSE(second->Visible());
  EXPECT_FALSE(built_in_namesake->Visible());
  EXPECT_TRUE(standard->Visible());
}

// The document being converted is closed: the matrix of conversion state, pending
// request and answer.
TEST(AddInModule, ClosingTheConvertedDocumentOffersToAbort) {
  // Shared across rows; each row attaches it and drops it again before the next row.
  Conversion cv;
  const std::string file = test::docx_with_body(test::para(test::run("Text")));
  struct Row {
    const char* name;
    bool converting;
    bool this_document;
    bool request_pending;
    int answer;
    bool asked;
    bool abort_set;
  };
  const Row rows[] = {
      {"no conversion", false, true, false, kIdYes, false, false},
      {"another document", true, false, false, kIdYes, false, false},
      {"request already made", true, true, true, kIdYes, false, true},
      {"yes aborts", true, true, false, kIdYes, true, true},
      {"no goes on", true, true, false, kIdNo, true, false},
      {"cancel goes on", true, true, false, kIdCancel, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ConnectedAddIn a(false);
    a.connect();
    auto doc = a.word->Documents()->Open(from_utf8(file));
    auto other = a.word->Documents()->Add();
    RequestEvents& events = *RequestEvents::interactive();
    events.create();
    auto run = events.get(reRun);
    run->reset();  // paused: the question must not wait for the pause to end
    if (row.request_pending) events.get(reAbort)->set();
    // A row with converting false attaches and drops at once, so no conversion holds a document
    // while it closes.
    AttachConversionDocument(cv, row.this_document ? doc : other, false, nullptr);
    if (!row.converting) DropConversionDocument(cv);
    // The fake desktop answers the next box with this value.
    a.desktop->answers = {row.answer};

    bool closed = true;
    // Close throws when the before-close handler cancels it, which is how closed becomes false.
    try {
      doc->Close(word::wd::wdDoNotSaveChanges);
    } catch (const std::exception&) {
      closed = false;
    }
    const bool asked = !a.desktop->boxes.empty();
    EXPECT_EQ(asked, row.asked);
    if (asked) {
      EXPECT_EQ(a.desktop->boxes[0].text, u"Do you want to abort the process?");
      EXPECT_EQ(a.desktop->boxes[0].flags, kMbYesNoCancel | kMbIconWarning | kMbDefButton2);
    }
    // The document stays open whenever the conversion is under way.
    EXPECT_EQ(closed, !(row.converting && row.this_document));
    // Worked row "request already made": no question is asked, abort stays set from before, and
    // run stays reset because only an abort from this answer wakes it.
    EXPECT_EQ(events.get(reAbort)->is_set(), row.abort_set);
    // An abort wakes the paused conversion.
    EXPECT_EQ(run->is_set(), row.abort_set && !row.request_pending);

    DropConversionDocument(cv);
    events.close();
    // By now the conversion is dropped, so this close meets no question.
    if (!doc->is_closed()) doc->Close(word::wd::wdDoNotSaveChanges);
  }
}

// With the factory empty the conversion runs end to end, writing the HTML next to the input.
TEST(AddInModule, SavingAsHtmlWritesTheFileAndClosesItsCopyWithoutAsking) {
  const std::string file = test::docx_with_body(test::para(test::run("Saved as clean HTML")));
  ConnectedAddIn a(false);
  a.connect();
  ASSERT_EQ(a.add_in->OnStartupComplete(), S_OK);
  a.word->Documents()->Open(from_utf8(file));
  a.ui().find(ControlIdsOf(AddInCommand::SaveDocumentAsHTML).ribbon_button)->on_click();
  // Drops the five characters of ".docx" and appends ".html".
  const std::string html = file.substr(0, file.size() - 5) + ".html";
  std::ifstream in(html);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(written.find("Saved as clean HTML"), std::string::npos);
  // The only box says that the saved options were used; the conversion's own copy
  // closed without the question meant for the user's closing.
  for (const auto& box : a.desktop->boxes) EXPECT_EQ(box.text.find(u"abort"), std::u16string::npos) << to_utf8(box.text);
  // Exactly one document remains, the user's own: the conversion's copy is closed, and Word is
  // visible again.
  ASSERT_EQ(a.word->Documents()->Count(), 1);
  EXPECT_EQ(a.word->Documents()->Item(1)->FullName(), from_utf8(file));
  EXPECT_TRUE(a.word->Visible());
}

// Disconnecting must unhook Word's before-close handler: with a conversion attached, closing then
// neither throws nor asks.
TEST(AddInModule, DisconnectingRemovesTheCloseHandler) {
  Conversion cv;
  const std::string file = test::docx_with_body(test::para(test::run("Text")));
  ConnectedAddIn a(false);
  a.connect();
  auto doc = a.word->Documents()->Open(from_utf8(file));
  a.add_in->OnDisconnection(ext_dm_HostShutdown);
  AttachConversionDocument(cv, doc, false, nullptr);
  EXPECT_NO_THROW(doc->Close(word::wd::wdDoNotSaveChanges));
  EXPECT_TRUE(a.desktop->boxes.empty());
  DropConversionDocument(cv);
}

}  // namespace
}  // namespace brv
