// The embedded browser on the real web engine: a result page renders with the pictures of
// its folder, the editor's unsaved text finds its pictures in the folder of its file and
// keeps its in-page anchors, and pages reach neither files outside the result's folders
// nor the network. With BRV_SCREENSHOT_DIR set, also pictures of the viewer and of the
// editor's dialogs (see tests/ui/viewer_screenshot.sh).
#include <QApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTcpServer>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "../ui/fake_editor_services.h"
#include "options/batch_list.h"
#include "platform/files.h"
#include "platform/strings.h"
#include "options/statistics.h"
#include "services/utils.h"
#include "ui/editor/editor_frame.h"
#include "ui/editor/editor_settings_dialog.h"
#include "ui/editor/search_dialogs.h"
#include "ui/editor/syn_edit_objects.h"
#include "ui/viewer/browser_frame.h"
#include "ui/viewer/result_viewer.h"
#include "ui/viewer/stat_tree_view.h"
#include "ui/viewer/view_controller.h"
#include "ui/viewer/web_engine_control.h"

namespace brv {
namespace {

namespace fs = std::filesystem;
using test::FakeEditorServices;

bool g_no_display = false;

// A 2 x 1 picture.
const unsigned char kPng[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
                              0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x7B, 0x40, 0xE8, 0xDD, 0x00, 0x00, 0x00,
                              0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0x00, 0x04, 0xFF, 0x01, 0x07, 0x00, 0x01, 0xFF,
                              0xE2, 0x23, 0x9E, 0x59, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

class WebEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (g_no_display) GTEST_SKIP() << "xvfb-run is not installed and there is no display: the web engine needs one";
    char templ[] = "/tmp/brv-web-XXXXXX";
    dir = mkdtemp(templ);
    for (const char* sub : {"result", "other", "tmp"}) fs::create_directories(dir / sub);
    Write("result/pic.png", std::string(reinterpret_cast<const char*>(kPng), sizeof(kPng)));
    Write("other/pic.png", std::string(reinterpret_cast<const char*>(kPng), sizeof(kPng)));
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }
  std::u16string Write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
    return (dir / name).u16string();
  }
  static QWebEngineView* View(TfrmBrowser2& frame) { return qobject_cast<QWebEngineView*>(frame.WebBrowser().Widget()); }
  // The waits below are bounds against a hang, long enough for a busy machine, where the
  // engine's processes start and answer slowly: each returns as soon as its condition holds.
  static constexpr int kPatience = 60000;
  // Runs a script in the page and waits for its answer.
  static QVariant Eval(QWebEngineView* view, const QString& script) {
    QVariant result;
    bool done = false;
    view->page()->runJavaScript(script, [&](const QVariant& v) {
      result = v;
      done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, kPatience)) ADD_FAILURE() << "no answer from the page";
    return result;
  }
  static bool WaitForPicture(QWebEngineView* view, const char* id) {
    const QString script = QStringLiteral("(function(){var i=document.getElementById('%1');return i&&i.complete;})()")
                               .arg(QLatin1String(id));
    return QTest::qWaitFor([&] { return Eval(view, script).toBool(); }, kPatience);
  }
  static int PictureWidth(QWebEngineView* view, const char* id) {
    return Eval(view, QStringLiteral("document.getElementById('%1').naturalWidth").arg(QLatin1String(id))).toInt();
  }

  fs::path dir;
  FakeEditorServices services;
};

TEST_F(WebEngineTest, ResultPagesUseTheirFolderAndNothingElse) {
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
  int connections = 0;
  QObject::connect(&server, &QTcpServer::newConnection, [&] { ++connections; });
  const std::string other = to_utf8(PathToFileUrl((dir / "other" / "pic.png").u16string()));
  const std::u16string page = Write(
      "result/page.html", "<html><body><img id=a src=\"pic.png\"><img id=b src=\"" + other +
                              "\"><img id=c src=\"http://127.0.0.1:" + std::to_string(server.serverPort()) +
                              "/r.png\"><script>fetch('http://127.0.0.1:" + std::to_string(server.serverPort()) +
                              "/x').catch(function(){});</script></body></html>");
  TfrmBrowser2 frame(CreateWebEngineControl(nullptr), services);
  frame.resize(600, 400);
  frame.show();
  QSignalSpy loaded(View(frame)->page(), &QWebEnginePage::loadFinished);
  frame.OnBrowseFile(page, 65001, nullptr, nullptr);
  ASSERT_TRUE(loaded.wait(kPatience));
  ASSERT_TRUE(WaitForPicture(View(frame), "a"));
  EXPECT_EQ(PictureWidth(View(frame), "a"), 2);
  EXPECT_EQ(PictureWidth(View(frame), "b"), 0);  // a local file outside the result's folder
  EXPECT_EQ(PictureWidth(View(frame), "c"), 0);  // the network
  QTest::qWait(500);
  EXPECT_EQ(connections, 0);
  EXPECT_EQ(frame.BrowsedFile(), page);
}

TEST_F(WebEngineTest, TheEditorsTextFindsThePicturesOfItsFile) {
  const std::u16string page = Write("result/page.html", "");
  TfrmBrowser2 frame(CreateWebEngineControl(nullptr), services);
  frame.resize(600, 400);
  frame.show();
  frame.TempFileName = CreateUniqueFile((dir / "tmp").u16string(), u"html", u".html");
  frame.GetContentStream = [](TEditorContent& c) {
    c.Text = u"<html><head><title>t</title></head><body><img id=a src=\"pic.png\">"
             u"<a id=n href=\"#x\">down</a><div style=\"height:3000px\"></div><p id=x>x</p></body></html>";
    c.Encoding = 65001;
  };
  frame.OnGetStatFromEditor = [&] { frame.SetBrowsedFile(page, nullptr, nullptr); };
  QSignalSpy loaded(View(frame)->page(), &QWebEnginePage::loadFinished);
  frame.LoadFromEditor(65001);
  ASSERT_TRUE(loaded.wait(kPatience));
  ASSERT_TRUE(WaitForPicture(View(frame), "a"));
  EXPECT_EQ(PictureWidth(View(frame), "a"), 2);
  EXPECT_TRUE(frame.ShowsEditorContent());
  Eval(View(frame), QStringLiteral("document.getElementById('n').click()"));
  // The anchor's navigation ends in its own time: its end is waited for, then checked.
  QString location;
  static_cast<void>(QTest::qWaitFor(
      [&] {
        location = Eval(View(frame), QStringLiteral("location.href")).toString();
        return location.endsWith(QStringLiteral("#x"));
      },
      kPatience));
  EXPECT_EQ(location, QString::fromStdU16String(PathToFileUrl(frame.TempFileName)) + QStringLiteral("#x"));
}

// Pictures for looking at: the viewer on a converted document (its source and its rendered
// page) and the editor's dialogs. Only when BRV_SCREENSHOT_DIR and BRV_SCREENSHOT_HTML are set.
TEST_F(WebEngineTest, Screenshots) {
  const char* out = std::getenv("BRV_SCREENSHOT_DIR");
  const char* html = std::getenv("BRV_SCREENSHOT_HTML");
  if (!out || !html) GTEST_SKIP() << "set BRV_SCREENSHOT_DIR and BRV_SCREENSHOT_HTML (tests/ui/viewer_screenshot.sh)";
  const QString folder = QString::fromUtf8(out);
  auto shoot = [&](QWidget* w, const char* name) {
    QTest::qWait(800);
    const QString file = folder + QLatin1Char('/') + QLatin1String(name);
    // The whole screen shows what the engine drew; a widget's own picture may not.
    if (!QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty() && w->isWindow())
      QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), file});
    else
      w->grab().save(file);
  };

  TSynEditObjects objects;
  TResultViewerEnvironment env{objects, services};
  env.TempFolder = (dir / "tmp").u16string() + u"/";
  const std::u16string file = from_utf8(html);
  // The batch client writes the system's 8-bit code page unless told otherwise.
  const std::uint32_t encoding = 1252;
  TAggrConvOpt item;
  auto stats = std::make_unique<TStatistics>();
  stats->InputFileName = file;
  stats->OutputEncoding = encoding;
  stats->AddOutputFileName(file, static_cast<int32_t>(GetFileSizeByName(file)), TOutputFileType::oftHTML);
  TStatistics* s = stats.get();
  item.SetStatistics(std::move(stats));
  TfmResultViewer viewer(env);
  TResultViewerParams params;
  params.Item = &item;
  params.Encoding = encoding;
  params.StatusText = u"Converted " + ExtractFileName(file);
  viewer.Prepare(params, &item);
  viewer.resize(1300, 740);
  viewer.move(20, 10);
  viewer.show();
  viewer.frmSourceCode->OpenFile(file, encoding, s, s);
  viewer.frmSourceCode->SynEditor()->setFocus();
  shoot(&viewer, "viewer-source.png");
  QSignalSpy loaded(View(*viewer.frmBrowser)->page(), &QWebEnginePage::loadFinished);
  viewer.pcInfo->setCurrentIndex(1);
  if (loaded.isEmpty()) loaded.wait(kPatience);
  shoot(&viewer, "viewer-browser.png");
  viewer.hide();

  TSearchReplaceSettings settings;
  settings.SearchSettings.SetSearchText(u"table");
  TfmSearchReplaceDlg find(settings, 1, false, services);
  find.show();
  shoot(&find, "dialog-find-replace.png");
  find.hide();
  TfmGoToLineNumber go(settings.LineNumberSettings, 1, 120, services);
  go.show();
  shoot(&go, "dialog-go-to-line.png");
  go.hide();
  TfmEncodingSelection choose_encoding(1252, services);
  choose_encoding.show();
  shoot(&choose_encoding, "dialog-encoding.png");
  choose_encoding.hide();
  TfrmEditor editor(objects, services);
  int page = 0;
  TEditorSettingsRequest request;
  request.Editors = {editor.SynEditor()};
  request.ActivePage = &page;
  request.Highlighters = {&objects.SynHTML, &objects.SynCSS, &objects.SynJS};
  request.Settings = &objects.SearchReplaceSettings;
  TfmEditorSettings dlg(request, services);
  dlg.show();
  for (int p = 0; p < 3; ++p) {
    dlg.ShowPage(p);
    const std::string name = "dialog-editor-settings-" + std::to_string(p + 1) + ".png";
    shoot(&dlg, name.c_str());
  }
}

}  // namespace
}  // namespace brv

// Starts itself on a virtual display when there is none.
int main(int argc, char** argv) {
  std::vector<char*> original(argv, argv + argc);
  testing::InitGoogleTest(&argc, argv);
  const bool listing = GTEST_FLAG_GET(list_tests);
  if (!listing && !std::getenv("DISPLAY") && !std::getenv("BRV_XVFB_CHILD")) {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (!xvfb.isEmpty()) {
      setenv("BRV_XVFB_CHILD", "1", 1);
      std::vector<std::string> args = {xvfb.toStdString(), "-a", "-s", "-screen 0 1366x768x24"};
      for (char* a : original) args.emplace_back(a);
      std::vector<char*> exec_args;
      for (auto& a : args) exec_args.push_back(a.data());
      exec_args.push_back(nullptr);
      execv(exec_args[0], exec_args.data());
    }
    brv::g_no_display = true;
  }
  if (brv::g_no_display) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  else setenv("QT_QPA_PLATFORM", "xcb", 1);
  // The engine's sandbox cannot run for the superuser; the virtual display has no GPU.
  if (::geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
  setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox", 0);
  // A private home: nothing the engine or the dialogs keep reaches the user's files.
  char templ[] = "/tmp/brv-web-home-XXXXXX";
  const char* home = mkdtemp(templ);
  if (home) {
    setenv("HOME", home, 1);
    setenv("XDG_CONFIG_HOME", (std::string(home) + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (std::string(home) + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (std::string(home) + "/cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", home, 1);
  }
  int result = 0;
  {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    result = RUN_ALL_TESTS();
  }
  if (home) std::filesystem::remove_all(home);
  return result;
}
