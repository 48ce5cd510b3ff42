// The bridge add-in: which automation-object method every ribbon button and menu item
// reaches, the main window's state around each forwarded call however it ends, what is
// left when there is no automation object, the batch interface handed through, and both
// add-in libraries loaded from the class registry converting alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "addin/interfaces/add_in_commands.h"
#include "addin/desktop_fakes.h"
#include "addin/interfaces/identities.h"
#include "com_temp_config.h"
#include "fake_com_add_in.h"
#include "options/options_files.h"
#include "options/opt.h"
#include "platform/com/activation.h"
#include "platform/com/hresult.h"
#include "platform/strings.h"
#include "recording_stub.h"
#include "word/docx_fixture.h"
#include "word/word.h"
#include "x64/brenvolta_64.h"
#include "x64/identities.h"

namespace brv::x64 {
namespace {

namespace fs = std::filesystem;
using namespace com;

// Word's application with the desktop beside it, and the bridge connected to it; the
// automation object is a recording one, or its creation fails as for an unregistered
// ProgID.
struct ConnectedBridge {
  std::shared_ptr<word::Application> word = std::make_shared<word::Application>();
  std::shared_ptr<test::FakeDesktop> desktop = std::make_shared<test::FakeDesktop>();
  std::vector<std::string> calls;
  ComPtr<test::RecordingStub> stub;
  ComPtr<HostApplication> application;
  ComPtr<test::FakeComAddIn> record = make_object<test::FakeComAddIn>(kBridgeProgId);
  ComPtr<TBrenvolta_64> add_in;

  explicit ConnectedBridge(bool stub_exists = true) {
    application = make_object<HostApplication>(u"Word", kWordApplicationTypeKey, word,
                                               std::vector<Guid>{IID_WordApplication});
    application->add_native(kDesktopServicesTypeKey, desktop);
    StubFactory factory = [this, stub_exists]() -> ComPtr<IBrenvoltaStub> {
      if (!stub_exists) throw ComError(CO_E_CLASSSTRING, u"Invalid class string, ProgID: \"tarquesso.TBrenvoltaStub\"");
      stub = make_object<test::RecordingStub>(calls);
      return ComPtr<IBrenvoltaStub>(stub.get());
    };
    add_in = make_object<TBrenvolta_64>(std::make_unique<TAddInModule>(factory));
    EXPECT_EQ(add_in->OnConnection(application.get(), ext_cm_Startup, record.get()), S_OK);
  }
  ~ConnectedBridge() {
    add_in->OnDisconnection(ext_dm_HostShutdown);
    record->drop();
  }
  // Start-up completes; what it did is forgotten.
  HRESULT start() {
    const HRESULT hr = add_in->OnStartupComplete();
    calls.clear();
    return hr;
  }
  TAddInModule& module() { return static_cast<TAddInModule&>(add_in->module()); }
  const RibbonTab& tab() { return module().user_interface().tabs.at(0); }
  const MainMenuPopup& menu() { return module().user_interface().menus.at(0); }
  std::vector<const UiControl*> buttons() {
    std::vector<const UiControl*> out;
    for (const auto& g : tab().groups)
      for (const auto& c : g.controls) out.push_back(&c);
    return out;
  }
};

TEST(Bridge, StartUpCreatesTheAutomationObjectThenConnectsIt) {
  ConnectedBridge b;
  EXPECT_FALSE(b.module().stub());
  ASSERT_EQ(b.add_in->OnStartupComplete(), S_OK);
  EXPECT_EQ(b.calls, (std::vector<std::string>{"ConnectTo", "OnStartupComplete"}));
  EXPECT_EQ(b.module().stub(), static_cast<IBrenvoltaStub*>(b.stub.get()));
  EXPECT_EQ(b.module().add_in_name, u"Brenvolta64");
  EXPECT_EQ(b.module().description, u"Brenvolta 64-bit");
}

// The tab follows "View" and holds the add-in's commands but the language; the menu
// is the main add-in's, item for item, without it.
TEST(Bridge, TabAndMenuHoldTwelveCommandsWithoutTheLanguage) {
  ConnectedBridge b;
  EXPECT_EQ(b.tab().caption, u"Brenvolta");
  EXPECT_EQ(b.tab().insert_after, u"TabView");
  EXPECT_EQ(b.tab().id.rfind(u"adxRibbonTab", 0), 0u);
  EXPECT_NE(b.tab().id, std::u16string(kRibbonTabId));
  ASSERT_EQ(b.tab().groups.size(), std::size(kAddInGroups));
  for (std::size_t g = 0; g < b.tab().groups.size(); ++g) {
    EXPECT_EQ(b.tab().groups[g].caption, kAddInGroups[g].caption);
    EXPECT_EQ(b.tab().groups[g].id.size(), std::u16string_view(u"adxRibbonGroup").size() + 32);
  }
  ASSERT_EQ(b.buttons().size(), 12u);
  ASSERT_EQ(b.menu().items.size(), 12u);
  EXPECT_EQ(b.menu().caption, u"Brenvolta");
  EXPECT_EQ(b.menu().tag, kMainMenuTag);
  std::size_t item = 0;
  for (const AddInCommandDef& def : kAddInCommands) {
    if (def.command == AddInCommand::ChangeLanguage) continue;
    SCOPED_TRACE(to_utf8(def.menu_caption));
    const UiControl& i = b.menu().items.at(item++);
    EXPECT_EQ(i.caption, def.menu_caption);
    EXPECT_EQ(i.id, def.ids.menu_item);
    EXPECT_EQ(i.begin_group, def.rule_before);
  }
  for (const UiControl* c : b.buttons()) {
    EXPECT_EQ(c->id.size(), std::u16string_view(u"adxRibbonButton").size() + 32);
    EXPECT_EQ(c->caption.find(u"language"), std::u16string::npos);
  }
  EXPECT_TRUE(b.module().user_interface().command_bars.empty());
}

// Every button and item, with the stub method it reaches and the main window's states
// around the call (the ribbon's Options brackets the menu's handler once more).
TEST(Bridge, EveryControlReachesItsStubMethodWithTheWindowKeptFromInput) {
  struct Row {
    const char16_t* ribbon_caption;
    bool large;
    const char* stub_call;
    bool double_bracket;
  };
  const Row rows[] = {
      {u"Save as clean (X)HTML", true, "SaveActiveDocumentAsHTML", false},
      {u"Insert Filename marker", false, "InsertFilenameMarker", false},
      {u"Go to Filename marker", false, "GoToFilenameMarker", false},
      {u"Copy (X)HTML", true, "CopySelectionToClipboard", false},
      {u"Edit (X)HTML", true, "OnEditSelectionHTML", false},
      {u"Options", true, "OnSelectionOptions", true},
      {u"Launch batch converter", false, "OnLaunchBatchConverter", false},
      {u"Brenvolta Homepage", false, "OnHomepage", false},
      {u"E-mail support", false, "OnEmailSupport", false},
      {u"Check for updates now", false, "OnCheckForUpdates", false},
      {u"Help", true, "OnHelp", false},
      {u"About", true, "OnAbout", false},
  };
  ConnectedBridge b;
  ASSERT_EQ(b.start(), S_OK);
  const auto buttons = b.buttons();
  ASSERT_EQ(buttons.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(to_utf8(row.ribbon_caption));
    EXPECT_EQ(buttons[i]->caption, row.ribbon_caption);
    EXPECT_EQ(buttons[i]->large, row.large);
    const UiControl* menu_item = &b.menu().items.at(i);
    for (const UiControl* control : {buttons[i], menu_item}) {
      const bool ribbon = control == buttons[i];
      SCOPED_TRACE(ribbon ? "ribbon" : "menu");
      b.calls.clear();
      b.desktop->main_window_states.clear();
      std::vector<bool> states_during_call;
      b.stub->on_call = [&](const std::string&) { states_during_call = b.desktop->main_window_states; };
      control->on_click();
      EXPECT_EQ(b.calls, std::vector<std::string>{row.stub_call});
      const bool twice = ribbon && row.double_bracket;
      EXPECT_EQ(states_during_call, twice ? (std::vector<bool>{false, false}) : (std::vector<bool>{false}));
      EXPECT_EQ(b.desktop->main_window_states,
                twice ? (std::vector<bool>{false, false, true, true}) : (std::vector<bool>{false, true}));
      EXPECT_TRUE(b.desktop->boxes.empty());
    }
  }
  // The main window is kept from input, never hidden.
  EXPECT_TRUE(b.word->Visible());
}

// However the call ends, the window takes input again; a failure reaches the add-in
// framework as an exception with the automation object's message.
TEST(Bridge, TheWindowTakesInputAgainAfterSuccessFailureAndException) {
  struct Row {
    const char* name;
    HRESULT answer;
    bool throws;
    const char* message;  // of the exception that leaves the handler; none when null
  };
  const Row rows[] = {
      {"success", S_OK, false, nullptr},
      {"failure", E_FAIL, false, "The stub failed"},
      {"exception", S_OK, true, "thrown by OnHelp"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ConnectedBridge b;
    ASSERT_EQ(b.start(), S_OK);
    b.stub->answer = row.answer;
    b.stub->throws = row.throws;
    std::string message;
    try {
      b.module().OnHelp2();
    } catch (const std::exception& e) {
      message = to_utf8(exception_message(e));
    }
    EXPECT_EQ(message, row.message ? row.message : "");
    EXPECT_EQ(b.calls, std::vector<std::string>{"OnHelp"});
    EXPECT_EQ(b.desktop->main_window_states, (std::vector<bool>{false, true}));
  }
}

// The automation object could not be created: start-up fails with the creation's
// message; commands say so and touch nothing; the batch calls fail.
TEST(Bridge, WithoutTheAutomationObjectCommandsSayItIsNotAvailable) {
  ConnectedBridge b(false);
  const HRESULT hr = b.add_in->OnStartupComplete();
  EXPECT_EQ(hr, CO_E_CLASSSTRING);
  try {
    check_hresult(hr, b.add_in.get());
    ADD_FAILURE() << "no error";
  } catch (const ComError& e) {
    EXPECT_EQ(e.message(), u"Invalid class string, ProgID: \"tarquesso.TBrenvoltaStub\"");
  }
  EXPECT_FALSE(b.module().stub());

  for (const UiControl* c : b.buttons()) c->on_click();
  for (const UiControl& c : b.menu().items) c.on_click();
  ASSERT_EQ(b.desktop->boxes.size(), 24u);
  for (const auto& box : b.desktop->boxes) {
    EXPECT_EQ(box.text, u"Brenvolta is not available");
    EXPECT_EQ(box.flags, kMbIconError);
  }
  EXPECT_TRUE(b.desktop->main_window_states.empty());

  Variant options = Variant::from_i4(1);
  std::int32_t result = -1;
  EXPECT_TRUE(failed(b.add_in->Convert(u"/in/a.docx", u"/out/a.html", options, nullptr, &result)));
  EXPECT_EQ(result, 2);
  EXPECT_TRUE(failed(b.add_in->SetAbortRequest()));
}

// An add-in object without the batch interface: the three commands that hand it on
// say so and do not call the automation object.
TEST(Bridge, CommandsThatNeedTheAddInObjectStopWithoutIt) {
  ConnectedBridge b;
  ASSERT_EQ(b.start(), S_OK);
  b.record->drop();
  for (auto handler : {&TAddInModule::OnSaveAsCleanHTML, &TAddInModule::CopySelection2, &TAddInModule::EditSelection})
    (b.module().*handler)();
  EXPECT_TRUE(b.calls.empty());
  ASSERT_EQ(b.desktop->boxes.size(), 3u);
  for (const auto& box : b.desktop->boxes) {
    EXPECT_EQ(box.text, u"Unable to obtain AutomationServer interface");
    EXPECT_EQ(box.caption, u"");
    EXPECT_EQ(box.flags, kMbIconError);
  }
  EXPECT_TRUE(b.desktop->main_window_states.empty());
}

TEST(Bridge, ConvertHandsEverythingToTheAutomationObject) {
  ConnectedBridge b;
  ASSERT_EQ(b.start(), S_OK);
  b.stub->convert_result = 6;
  b.stub->convert_statistics = {1, 2, 3};
  Variant options = Variant::from_i4(7);
  std::int32_t result = -1;
  ASSERT_EQ(b.add_in->Convert(u"/in/a.docx", u"/out/a.html", options, nullptr, &result), S_OK);
  EXPECT_EQ(result, 6);
  ASSERT_EQ(b.stub->converts.size(), 1u);
  const auto& call = b.stub->converts[0];
  EXPECT_EQ(call.input_file, u"/in/a.docx");
  EXPECT_EQ(call.output_file, u"/out/a.html");
  // The add-in object itself, as the host's record holds it.
  ComPtr<IDispatch> object;
  b.record->get_Object(object.put());
  EXPECT_EQ(call.add_in, query<IAutomationServer>(object.get()).get());
  ASSERT_TRUE(options.array());
  EXPECT_EQ(options.array()->bytes().size(), 3u);
  // Word's window is the caller's business in a batch run.
  EXPECT_TRUE(b.desktop->main_window_states.empty());

  // A failing call leaves the caller's Result as it was and returns the failure.
  b.stub->answer = E_FAIL;
  result = -1;
  EXPECT_EQ(b.add_in->Convert(u"/in/b.docx", u"/out/b.html", options, nullptr, &result), E_FAIL);
  EXPECT_EQ(result, -1);

  b.stub->answer = S_OK;
  b.calls.clear();
  EXPECT_EQ(b.add_in->SetAbortRequest(), S_OK);
  EXPECT_EQ(b.calls, std::vector<std::string>{"SetAbortRequest"});
}

TEST(Bridge, AbortBeforeAnyConvertGoesToTheModulesAutomationObject) {
  ConnectedBridge b;
  ASSERT_EQ(b.start(), S_OK);
  EXPECT_EQ(b.add_in->SetAbortRequest(), S_OK);
  EXPECT_EQ(b.calls, std::vector<std::string>{"SetAbortRequest"});
}

// Closing a document asks the automation object, which keeps it open while it is
// being converted.
TEST(Bridge, ClosingADocumentIsAnsweredByTheAutomationObject) {
  const std::string file = test::docx_with_body(test::para(test::run("Text")));
  for (bool keep_open : {false, true}) {
    SCOPED_TRACE(keep_open);
    ConnectedBridge b;
    ASSERT_EQ(b.start(), S_OK);
    b.stub->keep_open = keep_open;
    auto doc = b.word->Documents()->Open(from_utf8(file));
    bool closed = true;
    try {
      doc->Close(word::wd::wdDoNotSaveChanges);
    } catch (const std::exception&) {
      closed = false;
    }
    EXPECT_EQ(closed, !keep_open);
    EXPECT_EQ(b.calls, std::vector<std::string>{"DocumentBeforeClose"});
    if (!doc->is_closed()) {
      b.stub->keep_open = false;
      doc->Close(word::wd::wdDoNotSaveChanges);
    }
  }
}

// ---- The libraries as a host loads them ----

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(BridgeLibrary, AnUnregisteredAutomationObjectFailsTheStartUpWithItsProgId) {
  testing::TempConfigHome home;
  ASSERT_EQ(ComLibrary::load(BRIDGE_LIBRARY)->register_server(), S_OK);
  ClassRegistry registry = ClassRegistry::open_default();
  EXPECT_EQ(registry.find_prog_id(kBridgeProgId), CLASS_Brenvolta_64);
  const auto add_ins = registry.add_ins(u"Word");
  ASSERT_EQ(add_ins.size(), 1u);
  EXPECT_EQ(add_ins[0].friendly_name, u"Brenvolta64");
  EXPECT_EQ(add_ins[0].description, u"Brenvolta 64-bit");

  auto application = make_object<HostApplication>(u"Word", "none", nullptr, std::vector<Guid>{IID_WordApplication});
  AddInHost host(u"Word", ComPtr<IDispatch>(application.get()));
  ASSERT_TRUE(host.load_registered().empty());
  const auto failures = host.startup_complete();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].prog_id, kBridgeProgId);
  EXPECT_EQ(failures[0].message, hresult_message(CO_E_CLASSSTRING) + u", ProgID: \"tarquesso.TBrenvoltaStub\"");
  host.shutdown();
  ASSERT_EQ(ComLibrary::load(BRIDGE_LIBRARY)->unregister_server(), S_OK);
  EXPECT_FALSE(ClassRegistry::open_default().find_prog_id(kBridgeProgId));
}

// One document converted through each add-in of one host: the same HTML.
TEST(BridgeLibrary, BatchConversionThroughTheBridgeGivesTheMainAddInsHtml) {
  testing::TempConfigHome home;
  ASSERT_EQ(ComLibrary::load(TARQUESSO_LIBRARY)->register_server(), S_OK);
  ASSERT_EQ(ComLibrary::load(BRIDGE_LIBRARY)->register_server(), S_OK);
  test::DocxSpec spec;
  spec.body = test::para(test::run("A heading"), "<w:pStyle w:val=\"Heading1\"/>") +
              test::para(test::run("Plain, ") + test::run("bold", "<w:b/>") + test::run(" and ") +
                         test::run("italic", "<w:i/>")) +
              "<w:tbl><w:tr><w:tc>" + test::para(test::run("cell")) + "</w:tc></w:tr></w:tbl>" +
              test::para(test::run("After the table"));
  const fs::path input = test::write_docx(spec, (home.folder() / "input.docx").string());
  std::string ini;
  WriteProgramOptions(TOpt(), ini, kOptionsSection, true);

  auto app = std::make_shared<word::Application>();
  auto application = make_object<HostApplication>(u"Word", kWordApplicationTypeKey, app,
                                                  std::vector<Guid>{IID_WordApplication});
  AddInHost host(u"Word", ComPtr<IDispatch>(application.get()));
  ASSERT_TRUE(host.load_registered().empty());
  ASSERT_TRUE(host.startup_complete().empty());
  std::vector<std::string> outputs;
  for (const char16_t* prog_id : {kServerProgId, kBridgeProgId}) {
    SCOPED_TRACE(to_utf8(prog_id));
    auto server = host.add_in_object(prog_id).query<IAutomationServer>();
    ASSERT_TRUE(server);
    const fs::path folder = home.folder() / to_utf8(prog_id);
    fs::create_directories(folder);
    Variant options = Variant::from_bytes(std::vector<std::uint8_t>(ini.begin(), ini.end()));
    std::int32_t result = -1;
    ASSERT_EQ(server->Convert(from_utf8(input.string()), from_utf8((folder / "out.html").string()), options, nullptr,
                              &result),
              S_OK);
    EXPECT_EQ(result, 0);
    outputs.push_back(read_file(folder / "out.html"));
    // The statistics came back in place of the options.
    ASSERT_TRUE(options.array());
    EXPECT_FALSE(options.array()->bytes().empty());
  }
  ASSERT_NE(outputs[0].find("After the table"), std::string::npos) << outputs[0];
  EXPECT_EQ(outputs[0], outputs[1]);
  host.shutdown();
}

}  // namespace
}  // namespace brv::x64
