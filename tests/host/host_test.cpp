// The desktop host: a document window's selection is the object model's, exactly; the
// ribbon's tabs; and the whole host with the add-in library connected, as Word
// connects it, running a command from its ribbon.
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iterator>
#include <fstream>
#include <optional>

#include "addin/addin_module.h"
#include "addin/desktop_fakes.h"
#include "com_temp_config.h"
#include "platform/com/activation.h"
#include "platform/files.h"
#include "host/desktop_services_qt.h"
#include "host/document_layout.h"
#include "host/document_view.h"
#include "host/host_window.h"
#include "host/ribbon.h"
#include "platform/strings.h"
#include "word/docx_fixture.h"
#include "x64/identities.h"

namespace brv::host {
namespace {

// A host with no add-in loaded, whose desktop services only record what they are asked.
HostWindow::Options WithoutAddIns() {
  HostWindow::Options options;
  options.load_add_ins = false;
  options.services = std::make_shared<test::FakeDesktop>();
  return options;
}

using test::para;
using test::run;

std::string Table2x2() {
  auto cell = [](const char* t) { return "<w:tc><w:tcPr/>" + para(run(t)) + "</w:tc>"; };
  return "<w:tbl><w:tr>" + cell("a1") + cell("b1") + "</w:tr><w:tr>" + cell("a2") + cell("bb2") + "</w:tr></w:tbl>";
}

std::shared_ptr<word::Document> Open(word::Application& app, const std::string& body) {
  return app.Documents()->Open(from_utf8(test::docx_with_body(body)));
}

// A filename marker (a private field) shows nothing, as Word shows it, until field codes
// are shown; the text around it stays in place.
TEST(DocumentView, AFilenameMarkerShowsNothingUntilCodesAreShown) {
  word::Application app;
  auto doc = Open(app, para(run("before after")));
  auto at = doc->Range(6, 6);
  auto marker = doc->Fields()->Add(at, word::wd::wdFieldPrivate, u"KZP Filename!part2.html", false);
  const auto shown_text = [&doc] {
    DocumentView view(doc);
    return view.toPlainText();
  };
  EXPECT_EQ(shown_text(), QStringLiteral("before after"));
  marker->SetShowCodes(true);
  EXPECT_TRUE(shown_text().contains(QStringLiteral("PRIVATE KZP Filename!part2.html")));
}

// Every position shown on screen, selected from the screen and from the model, is the
// same position on both sides.
TEST(DocumentView, ScreenSelectionIsTheModelsSelection) {
  word::Application app;
  auto doc = Open(app, para(run("Plain ") + run("bold", "<w:b/>")) + Table2x2() + para(run("after")));
  DocumentView view(doc);
  const std::vector<std::int32_t> shown = ShownPositions(view.layout());
  ASSERT_FALSE(shown.empty());
  for (std::size_t i = 1; i < shown.size(); ++i) ASSERT_LT(shown[i - 1], shown[i]);
  auto selection = doc->ActiveWindow()->Selection();
  const std::u16string text = doc->Content()->Text();
  std::vector<std::int32_t> marks;
  for (const auto& [start, end] : doc->Content()->paragraph_spans()) marks.push_back(end - 1);
  for (std::int32_t p : shown) {
    SCOPED_TRACE(p);
    // From the model to the screen and back, for a collapsed selection and, within a
    // paragraph, for one character.
    for (std::int32_t length : {0, 1}) {
      if (length == 1 && std::find(marks.begin(), marks.end(), p) != marks.end()) continue;
      selection->SetRange(p, p + length);
      view.show_model_selection();
      const QTextCursor c = view.textCursor();
      EXPECT_EQ(view.model_position(c.selectionStart()), p);
      EXPECT_EQ(view.model_position(c.selectionEnd()), p + length);
      // From the screen to the model: the same selection made by hand.
      const int anchor = c.anchor(), position = c.position();
      view.select_view(0, 0);
      view.select_view(anchor, position);
      EXPECT_EQ(selection->Start(), p);
      EXPECT_EQ(selection->End(), p + length);
    }
  }
  // The text of each shown character is the model's character there.
  const QString screen = view.document()->toPlainText();
  for (std::int32_t p : {0, 6}) {
    const int v = view.view_position(p);
    EXPECT_EQ(screen.at(v).unicode(), text.at(static_cast<std::size_t>(p))) << p;
  }
}

TEST(DocumentView, ASelectionAcrossCellsCoversThemInTheModel) {
  word::Application app;
  auto doc = Open(app, para(run("before")) + Table2x2());
  DocumentView view(doc);
  auto cells = doc->Tables()->Item(1)->Range()->Cells();
  const std::int32_t a1 = cells->Item(1)->Range()->Start();
  const std::int32_t b1 = cells->Item(2)->Range()->Start();
  // From inside the first cell into the second: both cells, whole.
  view.select_view(view.view_position(a1 + 1), view.view_position(b1 + 1));
  auto selection = doc->ActiveWindow()->Selection();
  EXPECT_EQ(selection->Start(), a1);
  EXPECT_EQ(selection->End(), cells->Item(2)->Range()->End());
  EXPECT_EQ(selection->Cells()->Count(), 2);
}

// Tables among paragraphs: every character is shown in the model's order, at the place
// that maps back to its position, also when the view is read again after an edit.
TEST(DocumentView, TablesAmongParagraphsAreShownInOrderAndMapBack) {
  word::Application app;
  auto doc = Open(app, para(run("one")) + Table2x2() + para(run("two")) + Table2x2() + para(run("three")) + Table2x2());
  DocumentView view(doc);
  auto check = [&] {
    const std::vector<std::int32_t> shown = ShownPositions(view.layout());
    ASSERT_FALSE(shown.empty());
    int last_place = -1;
    for (std::int32_t p : shown) {
      SCOPED_TRACE(p);
      const int v = view.view_position(p);
      EXPECT_GT(v, last_place);
      last_place = v;
      EXPECT_EQ(view.model_position(v), p);
      const std::u16string character = doc->Range(p, p + 1)->Text();
      const char16_t c = character.empty() ? 0 : character.front();
      if (c >= u'a' && c <= u'z') {
        EXPECT_EQ(view.document()->characterAt(v).unicode(), c);
      }
    }
  };
  check();
  doc->Range(0, 0)->InsertAfter(u"new ");
  doc->Tables()->Item(2)->Range()->Cells()->Item(1)->Range()->InsertAfter(u"x");
  view.rebuild();
  EXPECT_TRUE(view.document()->toPlainText().startsWith(QStringLiteral("new one")));
  check();
}

TEST(DocumentView, ListTextIsShownButHasNoPositionOfItsOwn) {
  word::Application app;
  const std::string numbering =
      "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/>"
      "<w:lvlText w:val=\"%1.\"/></w:lvl></w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>";
  test::DocxSpec spec;
  spec.numbering = numbering;
  spec.body = para(run("item"), "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>");
  auto doc = app.Documents()->Open(from_utf8(test::write_docx(spec, test::temp_dir() + "/list.docx")));
  DocumentView view(doc);
  EXPECT_TRUE(view.document()->toPlainText().startsWith(QStringLiteral("1. item")));
  EXPECT_EQ(view.model_position(0), 0);
  EXPECT_EQ(view.view_position(0), 3);
}

TEST(Ribbon, TabsGoAfterTheTabTheyName) {
  Ribbon ribbon;
  ribbon.set_tab(QStringLiteral("TabHome"), QStringLiteral("Home"), {});
  ribbon.set_tab(QStringLiteral("TabView"), QStringLiteral("View"), {});
  ribbon.set_tab(QStringLiteral("Main"), QStringLiteral("Brenvolta"), {});
  ribbon.set_tab(QStringLiteral("Other"), QStringLiteral("Other"), {}, QStringLiteral("TabView"));
  ribbon.set_tab(QStringLiteral("Last"), QStringLiteral("Last"), {}, QStringLiteral("NoSuchTab"));
  QStringList ids;
  for (int i = 0; i < ribbon.count(); ++i) ids << ribbon.tab_id(i);
  EXPECT_EQ(ids, (QStringList{"TabHome", "TabView", "Other", "Main", "Last"}));
  // Replacing a tab keeps its place.
  int clicks = 0;
  ribbon.set_tab(QStringLiteral("Other"), QStringLiteral("Renamed"),
                 {{QStringLiteral("G"), QStringLiteral("Group"),
                   {{QStringLiteral("B"), QStringLiteral("Button"), {}, true, [&] { ++clicks; }}}}});
  EXPECT_EQ(ribbon.index_of(QStringLiteral("Other")), 2);
  EXPECT_EQ(ribbon.tabText(2), QStringLiteral("Renamed"));
  ribbon.button(QStringLiteral("B"))->click();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(ribbon.group_caption(QStringLiteral("G")), QStringLiteral("Group"));
}

// Longer captions (another language) make a tab wider than the window: groups give way
// from the last on, each to one button with a menu, no caption is cut, the window keeps
// its size, and with room again the groups come back.
TEST(Ribbon, AWideTabDoesNotWidenTheWindow) {
  QMainWindow window;
  auto* ribbon = new Ribbon;
  window.setCentralWidget(ribbon);
  ribbon->set_tab(QStringLiteral("TabHome"), QStringLiteral("Home"), {});
  window.resize(640, 400);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QSize before = window.size();
  std::vector<RibbonGroupSpec> groups;
  int clicks = 0;
  for (int g = 0; g < 3; ++g) {
    RibbonGroupSpec group{QStringLiteral("G%1").arg(g), QStringLiteral("Website und Support"), {}};
    for (int b = 0; b < 3; ++b)
      group.buttons.push_back({QStringLiteral("B%1%2").arg(g).arg(b), QStringLiteral("Als sauberes (X)HTML speichern"),
                               {}, b == 0, [&clicks] { ++clicks; }});
    groups.push_back(group);
  }
  ribbon->set_tab(QStringLiteral("Long"), QStringLiteral("Brenvolta"), groups);
  ribbon->setCurrentIndex(ribbon->index_of(QStringLiteral("Long")));
  QTest::qWait(50);
  EXPECT_EQ(window.size(), before);
  EXPECT_LE(window.minimumSizeHint().width(), before.width());
  EXPECT_EQ(ribbon->tab_id(ribbon->currentIndex()), QStringLiteral("Long"));
  QWidget* page = ribbon->currentWidget();
  auto group = [page](const QString& name) { return page->findChild<QWidget*>(name); };
  auto shown = [&](const QString& name) { return group(name) && group(name)->isVisibleTo(page); };
  // What is amiss with the groups when the first `whole` should show whole ("": nothing).
  auto amiss = [&](int whole) {
    std::string said;
    for (int g = 0; g < 3; ++g) {
      const QString id = QStringLiteral("G%1").arg(g);
      const std::string name = " G" + std::to_string(g);
      // The first groups whole, the others as their buttons; never both, never cut.
      if (shown(id) != (g < whole)) said += name + (g < whole ? " not whole" : " whole");
      if (shown(id) == shown(id + QStringLiteral(".compact"))) said += name + " whole and as a button, or neither";
      QWidget* visible = group(shown(id) ? id : id + QStringLiteral(".compact"));
      if (visible->geometry().right() > page->width()) said += name + " beyond the page";
      if (visible->width() < visible->sizeHint().width()) said += name + " cut";
    }
    return said;
  };
  // The groups are laid out again over several turns of the event loop after a resize:
  // they are waited for, as long as a busy machine takes.
  auto check = [&](const char* what, int whole) {
    static_cast<void>(QTest::qWaitFor([&] { return amiss(whole).empty(); }, 30000));
    EXPECT_EQ(amiss(whole), "") << what;
  };
  const int full = group(QStringLiteral("G0"))->sizeHint().width();
  const int compact = group(QStringLiteral("G0.compact"))->sizeHint().width();
  ASSERT_LT(compact, full);
  window.resize(full + 2 * compact + 60, 400);
  check("room for one group", 1);
  // A command of a group that gave way runs from its button's menu.
  auto* button = page->findChild<QToolButton*>(QStringLiteral("G2.compact"));
  ASSERT_TRUE(button && button->menu());
  button->menu()->actions().value(1)->trigger();
  EXPECT_EQ(clicks, 1);
  window.resize(3 * full + 80, 400);
  check("room for all", 3);
}

TEST(DesktopServices, OnlyHttpsAndMailtoAddressesAreOpened) {
  const std::pair<const char16_t*, bool> rows[] = {
      {u"https://www.example.org/", true}, {u"HTTPS://EXAMPLE.ORG", true}, {u"mailto:a@b.example?subject=x", true},
      {u"http://example.org", false},      {u"file:///etc/passwd", false}, {u"javascript:alert(1)", false},
      {u"https:", false},                  {u"", false},                   {u" https://x", false},
  };
  for (const auto& [url, ok] : rows) EXPECT_EQ(IsOpenableUrl(url), ok) << to_utf8(url);
}

// The main window taken from input and given it back: its own parts only (a dialog it
// owns stays usable), nested brackets end with the outermost, and a part disabled
// before stays disabled.
TEST(DesktopServices, TheMainWindowsInputIsTakenAndGivenBack) {
  QMainWindow main;
  auto* central = new QWidget(&main);
  main.setCentralWidget(central);
  main.menuBar()->addMenu(QStringLiteral("File"));
  QToolBar* idle = main.addToolBar(QStringLiteral("Idle"));
  idle->setEnabled(false);
  auto* dialog = new QDialog(&main);
  QtDesktopServices services(&main);

  services.enable_main_window(false);
  services.enable_main_window(false);
  EXPECT_FALSE(central->isEnabled());
  EXPECT_FALSE(main.menuBar()->isEnabled());
  EXPECT_TRUE(dialog->isEnabled());
  services.enable_main_window(true);
  EXPECT_FALSE(central->isEnabled());
  services.enable_main_window(true);
  EXPECT_TRUE(central->isEnabled());
  EXPECT_TRUE(main.menuBar()->isEnabled());
  EXPECT_FALSE(idle->isEnabled());
  // An unmatched "give back" changes nothing.
  services.enable_main_window(true);
  EXPECT_FALSE(idle->isEnabled());
}

// Opening takes seconds for a large document: meanwhile the window paints, under a busy
// cursor, with the status bar saying what it opens, and gives the normal cursor back
// afterwards.
TEST(Host, TheWindowPaintsUnderABusyCursorWhileADocumentOpens) {
  com::testing::TempConfigHome home;
  HostWindow w(WithoutAddIns());
  w.show();
  QApplication::processEvents();
  struct PaintProbe : QObject {
    HostWindow* window = nullptr;
    bool painted_while_opening = false;
    bool busy_cursor = false;
    bool says_opening = false;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint && window->views().empty()) {
        painted_while_opening = true;
        const QCursor* cursor = QApplication::overrideCursor();
        busy_cursor = cursor && cursor->shape() == Qt::WaitCursor;
        for (const QLabel* label : window->statusBar()->findChildren<QLabel*>())
          if (label->isVisible() && label->text().startsWith(QStringLiteral("Opening "))) says_opening = true;
      }
      return false;
    }
  } probe;
  probe.window = &w;
  w.installEventFilter(&probe);
  w.update();
  ASSERT_TRUE(w.open_document(QString::fromStdString(test::docx_with_body(para(run("x")) + Table2x2()))));
  w.removeEventFilter(&probe);
  EXPECT_TRUE(probe.painted_while_opening);
  EXPECT_TRUE(probe.busy_cursor);
  EXPECT_TRUE(probe.says_opening);
  EXPECT_EQ(w.views().size(), 1u);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The first window fits the screen's free area (a laptop's 1366 x 768 has no room for the
// preferred size and a title bar), and the size and place the user left are taken at the
// next start, brought onto the screen when the screen changed meanwhile.
TEST(Host, TheWindowFitsTheScreenAndKeepsTheUsersPlaceForTheNextStart) {
  com::testing::TempConfigHome home;
  HostWindow::Options options = WithoutAddIns();
  options.place_file = home.folder() / "host.ini";
  {
    HostWindow w(options);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QRect area = w.screen()->availableGeometry();
    EXPECT_TRUE(area.contains(w.frameGeometry())) << w.frameGeometry().height() << " in " << area.height();
  }
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  struct Row {
    const char* what;
    QRect left;  // where the user left the window (its frame)
    bool maximized;
    QRect expected;  // where it comes back
  };
  const QPoint near = area.topLeft() + QPoint(30, 20);
  const std::vector<Row> rows = {
      {"a place on the screen", QRect(near, QSize(420, 300)), false, QRect(near, QSize(420, 300))},
      {"maximised", QRect(near, QSize(400, 280)), true, QRect(near, QSize(400, 280))},
      {"beyond the screen's right edge", QRect(area.right() + 500, near.y(), 420, 300), false,
       QRect(area.right() + 1 - 420, near.y(), 420, 300)},
      {"larger than the screen", area.adjusted(-50, -50, 400, 300), false, area},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    {
      HostWindow w(options);
      w.setWindowState(Qt::WindowNoState);
      w.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
      // The frame the window system draws around the window goes with it.
      const QMargins frame(w.geometry().left() - w.frameGeometry().left(), w.geometry().top() - w.frameGeometry().top(),
                           w.frameGeometry().right() - w.geometry().right(),
                           w.frameGeometry().bottom() - w.geometry().bottom());
      w.setGeometry(r.left.marginsRemoved(frame));
      if (r.maximized) w.showMaximized();
      QApplication::processEvents();
      QCloseEvent close;
      QApplication::sendEvent(&w, &close);
      ASSERT_TRUE(close.isAccepted());
    }
    HostWindow again(options);
    EXPECT_EQ(again.windowState().testFlag(Qt::WindowMaximized), r.maximized);
    again.setWindowState(Qt::WindowNoState);
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    EXPECT_EQ(again.frameGeometry(), r.expected);
  }
}

// A modal window (the about box) does not stop the reading of a large document, while
// a command that works on the document does.
TEST(Host, ADocumentIsReadOnWhileAModalWindowIsOpen) {
  com::testing::TempConfigHome home;
  HostWindow w(WithoutAddIns());
  w.resize(600, 400);
  w.show();
  std::string body;
  for (int i = 0; i < 3000; ++i) body += para(run("Paragraph " + std::to_string(i) + " with some text"));
  ASSERT_TRUE(w.open_document(QString::fromStdString(test::docx_with_body(body))));
  DocumentView* view = w.active_view();
  ASSERT_TRUE(view && view->loading());
  int while_editing = -1, at_start = -1, while_modal = -1;
  w.run_command([&] {
    // A change of the document holds the reading until the command has ended.
    auto doc = view->word_document();
    doc->Content()->InsertAfter(u"x");
    at_start = view->percent_loaded();
    QTest::qWait(300);
    while_editing = view->percent_loaded();
  });
  EXPECT_EQ(while_editing, at_start);
  ASSERT_TRUE(view->loading());
  view = w.active_view();
  w.run_command([&] {
    QDialog about(&w);
    at_start = view->percent_loaded();
    QTimer poll;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    QObject::connect(&poll, &QTimer::timeout, &about, [&] {
      if (view->percent_loaded() > at_start || std::chrono::steady_clock::now() > give_up) about.accept();
    });
    poll.start(20);
    about.exec();
    while_modal = view->percent_loaded();
  });
  EXPECT_GT(while_modal, at_start);
}

// A long document shows its beginning at once and the rest a slice at a time while the
// window answers: the text on screen grows at its end (the place shown and the selection
// stay), and when it is all there, every position maps as the whole document's layout
// has it, also where a slice ended beside a table.
TEST(DocumentView, ALongDocumentIsShownFirstPageFirstAndThenWhole) {
  word::Application app;
  std::string body;
  for (int i = 0; i < 1200; ++i) {
    body += para(run("Paragraph " + std::to_string(i) + " with some text"));
    if (i % 7 == 6) body += Table2x2();
  }
  body += Table2x2() + para(run("after the table"));
  auto doc = Open(app, body);
  DocumentView view(doc);
  view.resize(600, 400);
  view.show();
  EXPECT_TRUE(view.loading());
  EXPECT_LT(view.percent_loaded(), 100);
  EXPECT_TRUE(view.toPlainText().startsWith(QStringLiteral("Paragraph 0 with some text")));
  EXPECT_FALSE(view.toPlainText().contains(QStringLiteral("after the table")));
  const QTextDocument* shown = view.document();
  view.select_view(3, 8);
  view.verticalScrollBar()->setValue(40);
  const int scrolled = view.verticalScrollBar()->value();
  std::vector<int> progress;
  QObject::connect(&view, &DocumentView::load_progress, [&](int percent, bool) { progress.push_back(percent); });
  for (int i = 0; i < 4000 && view.loading(); ++i) QTest::qWait(1);
  ASSERT_FALSE(view.loading());
  ASSERT_GT(progress.size(), 2u);
  EXPECT_EQ(progress.back(), 100);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_TRUE(view.toPlainText().endsWith(QStringLiteral("after the table")));
  EXPECT_EQ(view.document(), shown);
  EXPECT_EQ(view.verticalScrollBar()->value(), scrolled);
  EXPECT_EQ(view.textCursor().anchor(), 3);
  EXPECT_EQ(view.textCursor().position(), 8);
  const std::vector<std::int32_t> positions = ShownPositions(BuildDocumentLayout(*doc));
  for (std::int32_t p : positions) ASSERT_EQ(view.model_position(view.view_position(p)), p) << p;
  // Places that show no character of their own (table borders) take the position that
  // follows, in order, up to the story's end.
  const int places = view.document()->characterCount();
  for (int v = 1; v <= places; ++v) ASSERT_LE(view.model_position(v - 1), view.model_position(v)) << v;
  EXPECT_EQ(view.model_position(places), doc->Content()->End());
  // A selection made while it was read reaches the model as any other.
  view.select_view(view.view_position(positions[5]), view.view_position(positions[9]));
  EXPECT_EQ(doc->ActiveWindow()->Selection()->Start(), positions[5]);
}

// The model's selection beyond the first page (a command went there) stays the model's
// while the rest is read, whatever the text growing on screen does to the cursor, and is
// shown as soon as the text reaches it.
TEST(DocumentView, AModelSelectionBeyondTheTextShownWaitsForIt) {
  word::Application app;
  std::string body;
  for (int i = 0; i < 1500; ++i) body += para(run("Line " + std::to_string(i)));
  auto doc = Open(app, body);
  const auto spans = doc->Content()->paragraph_spans();
  const std::int32_t far = spans[1400].first + 2;
  doc->ActiveWindow()->Selection()->SetRange(far, far);
  DocumentView view(doc);
  view.resize(600, 400);
  view.show();
  ASSERT_TRUE(view.loading());
  std::vector<std::int32_t> seen;
  QObject::connect(&view, &DocumentView::load_progress,
                   [&](int, bool) { seen.push_back(doc->ActiveWindow()->Selection()->Start()); });
  for (int i = 0; i < 4000 && view.loading(); ++i) QTest::qWait(1);
  ASSERT_FALSE(view.loading());
  ASSERT_GT(seen.size(), 1u);
  for (std::int32_t start : seen) EXPECT_EQ(start, far);
  EXPECT_EQ(doc->ActiveWindow()->Selection()->End(), far);
  EXPECT_EQ(view.model_position(view.textCursor().position()), far);
}

// After a conversion the user's document is closed and opened again with the same text:
// its window stays where it was (tab, text, place), and the bar of the reading goes.
TEST(Host, ADocumentOpenedAgainWithTheSameTextKeepsItsWindowAndPlace) {
  com::testing::TempConfigHome home;
  HostWindow w(WithoutAddIns());
  w.resize(800, 600);
  w.show();
  std::string body;
  for (int i = 0; i < 400; ++i) body += para(run("Line " + std::to_string(i)));
  const QString first = QString::fromStdString(test::docx_with_body(body));
  const QString second = QString::fromStdString(test::docx_with_body(para(run("other"))));
  ASSERT_TRUE(w.open_document(first));
  ASSERT_TRUE(w.open_document(second));
  auto* progress = w.findChild<QProgressBar*>(QStringLiteral("LoadProgress"));
  ASSERT_TRUE(progress);
  for (int i = 0; i < 2000 && std::any_of(w.views().begin(), w.views().end(), [](DocumentView* v) { return v->loading(); }); ++i)
    QTest::qWait(1);
  EXPECT_FALSE(progress->isVisible());
  DocumentView* view = w.views().front();
  w.run_command([&] { w.application().Documents()->Item(1)->ActiveWindow()->Activate(); });
  const auto shown = ShownPositions(view->layout());
  view->select_view(view->view_position(shown[200]), view->view_position(shown[203]));
  view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
  const int scrolled = view->verticalScrollBar()->value();
  const std::vector<DocumentView*> before = w.views();
  w.run_command([&] {
    auto doc = view->word_document();
    const std::u16string file = doc->FullName();
    doc->Close();
    w.application().Documents()->Open(file);
  });
  EXPECT_EQ(w.views(), before);
  EXPECT_FALSE(view->word_document()->is_closed());
  EXPECT_EQ(view->verticalScrollBar()->value(), scrolled);
  EXPECT_EQ(view->word_document()->ActiveWindow()->Selection()->Start(), shown[200]);
}

// A document opened again with other text (the file changed meanwhile) gets a window of
// its own: the closed one's window showed text it no longer has.
TEST(Host, ADocumentOpenedAgainWithOtherTextGetsANewWindow) {
  com::testing::TempConfigHome home;
  HostWindow w(WithoutAddIns());
  w.show();
  const std::string file = test::docx_with_body(para(run("first text")));
  ASSERT_TRUE(w.open_document(QString::fromStdString(file)));
  QPointer<DocumentView> view = w.active_view();
  ASSERT_TRUE(view);
  w.run_command([&] {
    view->word_document()->Close();
    std::filesystem::copy_file(test::docx_with_body(para(run("other text"))), file,
                               std::filesystem::copy_options::overwrite_existing);
    w.application().Documents()->Open(from_utf8(file));
  });
  ASSERT_EQ(w.views().size(), 1u);
  EXPECT_TRUE(view.isNull());
  EXPECT_TRUE(w.views().front()->toPlainText().contains(QStringLiteral("other text")));
}

// Reads and closes the next message box, whenever it comes (while a command runs, say).
class NextBox : public QObject {
 public:
  NextBox() {
    timer_.setInterval(20);
    connect(&timer_, &QTimer::timeout, this, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        text += box->text();
        box->done(QMessageBox::Ok);
      }
    });
    timer_.start();
  }
  QString text;

 private:
  QTimer timer_;
};

// After a command a window reads its document again exactly when what the document
// shows has changed: an edit, or a view flag left changed; reading the document, moving
// the selection, a failure or view flags put back as they were read nothing.
TEST(Host, AWindowIsReadAgainAfterACommandOnlyWhenItsDocumentChanged) {
  com::testing::TempConfigHome home;
  HostWindow w(WithoutAddIns());
  w.show();
  ASSERT_TRUE(w.open_document(QString::fromStdString(test::docx_with_body(para(run("before after"))))));
  DocumentView* view = w.active_view();
  ASSERT_TRUE(view);
  auto doc = view->word_document();
  w.run_command([&] { doc->Fields()->Add(doc->Range(6, 6), word::wd::wdFieldPrivate, u"KZP Filename!x.html", false); });
  struct Case {
    const char* what;
    std::function<void()> command;
    bool read_again;
    QString shown;
  };
  const std::vector<Case> cases = {
      {"reading the text", [&] { (void)doc->Content()->Text(); }, false, QStringLiteral("before after")},
      {"moving the selection", [&] { doc->Range(1, 3)->Select(); }, false, QStringLiteral("before after")},
      {"a failing command", [] { throw word::Error(4248, word::ErrorKind::Other, "No."); }, false,
       QStringLiteral("before after")},
      {"field codes shown and put back",
       [&] {
         doc->ActiveWindow()->View()->SetShowFieldCodes(true);
         doc->ActiveWindow()->View()->SetShowFieldCodes(false);
       },
       false, QStringLiteral("before after")},
      {"an edit", [&] { doc->Content()->InsertAfter(u" more"); }, true, QStringLiteral("before after more")},
      {"field codes shown", [&] { doc->ActiveWindow()->View()->SetShowFieldCodes(true); }, true,
       QStringLiteral("KZP Filename!x.html")},
      {"asking where the text ends", [&] { (void)doc->Content()->End(); }, false, QStringLiteral("KZP Filename!x.html")},
  };
  NextBox boxes;
  for (const Case& c : cases) {
    const QTextDocument* shown = view->document();
    w.run_command(c.command);
    ASSERT_EQ(w.views(), std::vector<DocumentView*>{view}) << c.what;
    EXPECT_EQ(view->document() != shown, c.read_again) << c.what;
    EXPECT_TRUE(view->toPlainText().contains(c.shown)) << c.what << ": " << view->toPlainText().toStdString();
  }
}

// File > Open offers .doc, .rtf and .odt only when LibreOffice can open them.
TEST(Host, TheOpenFilterListsWhatLibreOfficeOpensOnlyWhenItIsThere) {
  com::testing::TempConfigHome home;
  HostWindow w(WithoutAddIns());
  w.application().settings().soffice_path = "/nonexistent/soffice";
  EXPECT_FALSE(w.open_filter().contains(QStringLiteral("*.doc ")));
  const auto soffice = home.folder() / "soffice";
  std::ofstream(soffice) << "#!/bin/sh\n";
  std::filesystem::permissions(soffice, std::filesystem::perms::owner_all);
  w.application().settings().soffice_path = soffice.string();
  EXPECT_TRUE(w.open_filter().contains(QStringLiteral("*.doc *.rtf *.odt")));
}

// A .doc without LibreOffice: one line says which file, then why.
TEST(Host, ADocumentThatCannotBeOpenedIsNamedOnce) {
  com::testing::TempConfigHome home;
  HostWindow w(WithoutAddIns());
  w.application().settings().soffice_path = "/nonexistent/soffice";
  const std::string file = (home.folder() / "old.doc").string();
  std::ofstream(file, std::ios::binary) << std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) << std::string(504, '\0');
  NextBox box;
  EXPECT_FALSE(w.open_document(QString::fromStdString(file)));
  EXPECT_EQ(box.text.count(QStringLiteral("Cannot open")), 1) << box.text.toStdString();
  EXPECT_TRUE(box.text.contains(QString::fromStdString(file))) << box.text.toStdString();
}

// A close request while a command runs is answered: a conversion's progress window is
// asked (it asks whether to abort), otherwise the user learns why the window stays.
TEST(Host, ACloseRequestWhileACommandRunsIsAnswered) {
  com::testing::TempConfigHome home;
  HostWindow w(WithoutAddIns());
  w.show();
  {
    NextBox box;
    w.run_command([&] {
      w.close();
      QTest::qWait(200);
    });
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(box.text.contains(QStringLiteral("cannot close while a command runs"))) << box.text.toStdString();
  }
  struct Progress : QDialog {
    using QDialog::QDialog;
    int asked = 0;
    void closeEvent(QCloseEvent* event) override {
      ++asked;
      event->ignore();
    }
  } progress(&w);
  progress.setObjectName(QStringLiteral("ProgressForm"));
  NextBox box;
  w.run_command([&] {
    progress.show();
    w.close();
    QTest::qWait(200);
  });
  EXPECT_EQ(progress.asked, 1);
  EXPECT_TRUE(box.text.isEmpty()) << box.text.toStdString();
  EXPECT_TRUE(w.isVisible());
}

// The host with the add-in library connected from the class registry.
struct ConnectedHost {
  com::testing::TempConfigHome home;
  std::shared_ptr<test::FakeDesktop> desktop = std::make_shared<test::FakeDesktop>();
  std::unique_ptr<HostWindow> window;

  ConnectedHost() {
    HostWindow::Options options;
    options.add_in_library = TARQUESSO_LIBRARY;
    options.services = desktop;
    window = std::make_unique<HostWindow>(options);
    window->start();
  }
  ~ConnectedHost() { window->stop(); }
};

TEST(Host, TheAddInsTabMenuAndBarAppearAndTheBarIsShownAtStartUp) {
  ConnectedHost h;
  HostWindow& w = *h.window;
  Ribbon* ribbon = w.ribbon();
  ASSERT_GE(ribbon->count(), 3);
  EXPECT_EQ(ribbon->tab_id(0), QStringLiteral("TabHome"));
  EXPECT_EQ(ribbon->tab_id(1), QStringLiteral("TabView"));
  const int tab = ribbon->index_of(QString::fromStdU16String(kRibbonTabId));
  ASSERT_GE(tab, 2);
  EXPECT_EQ(ribbon->tabText(tab), QStringLiteral("Brenvolta"));
  // Localised captions after the start-up.
  QToolButton* save =
      ribbon->button(QString::fromStdU16String(ControlIdsOf(AddInCommand::SaveDocumentAsHTML).ribbon_button));
  ASSERT_TRUE(save);
  EXPECT_EQ(save->text(), QStringLiteral("Save as clean (X)HTML"));

  // The add-in's menu has a mnemonic, as the window's own menus have.
  QMenu* menu = w.menu(QStringLiteral("&Brenvolta"));
  ASSERT_TRUE(menu);
  EXPECT_EQ(QKeySequence::mnemonic(menu->title()), QKeySequence(Qt::ALT | Qt::Key_B));
  int items = 0, rules = 0;
  for (QAction* a : menu->actions()) (a->isSeparator() ? rules : items)++;
  EXPECT_EQ(items, 13);
  EXPECT_EQ(rules, 5);

  QToolBar* bar = w.command_bar(QStringLiteral("Brenvolta"));
  ASSERT_TRUE(bar);
  EXPECT_TRUE(bar->isEnabled());
  EXPECT_FALSE(bar->isHidden());
  auto model_bar = w.application().CommandBars()->Item(u"Brenvolta");
  EXPECT_TRUE(model_bar->Visible());
  EXPECT_FALSE(model_bar->BuiltIn());
  ASSERT_EQ(bar->actions().size(), 1);
  EXPECT_EQ(bar->actions()[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+H")));
}

TEST(Host, CopyFromTheRibbonPutsTheSelectedParagraphOnTheClipboard) {
  ConnectedHost h;
  HostWindow& w = *h.window;
  const std::string file = test::docx_with_body(para(run("Opening words")) + para(run("The chosen paragraph")));
  ASSERT_TRUE(w.open_document(QString::fromStdString(file)));
  DocumentView* view = w.active_view();
  ASSERT_TRUE(view);
  auto second = view->word_document()->Paragraphs()->Item(2)->Range();
  view->select_view(view->view_position(second->Start() + 4), view->view_position(second->Start() + 10));
  QToolButton* copy =
      w.ribbon()->button(QString::fromStdU16String(ControlIdsOf(AddInCommand::CopySelectionAsHTML).ribbon_button));
  ASSERT_TRUE(copy);
  copy->click();
  ASSERT_TRUE(h.desktop->clipboard);
  const std::string html = to_utf8(*h.desktop->clipboard);
  EXPECT_NE(html.find("The chosen paragraph"), std::string::npos) << html;
  EXPECT_EQ(html.find("Opening words"), std::string::npos) << html;
  // The document window is back, with the selection the model holds.
  ASSERT_TRUE(w.active_view());
  EXPECT_TRUE(w.application().Visible());
}

// A document named on the command line is opened by a command at start-up, while the
// document area takes no activation: the title names it at once, as File > Open does,
// and the window's own commands (File > Close) find it.
TEST(Host, ADocumentOpenedAtStartIsNamedInTheTitle) {
  ConnectedHost h;
  HostWindow& w = *h.window;
  w.show();
  const QString file = QString::fromStdString(test::docx_with_body(para(run("x"))));
  w.run_command([&] { w.open_document(file); });
  EXPECT_TRUE(w.windowTitle().startsWith(QFileInfo(file).fileName())) << w.windowTitle().toStdString();
  ASSERT_TRUE(w.active_view());
  EXPECT_EQ(w.active_view()->word_document(), w.application().ActiveWindow()->Document());
}

// A configuration folder the user may not write keeps no add-in out: the host says once
// that the settings are the session's, the add-in registers itself there and its commands
// run, nothing is written into the folder, and the session's folder goes with the window.
// Root may write anywhere: the test runs itself again as another user (setpriv).
TEST(Host, AReadOnlyConfigurationFolderLoadsTheAddInWithSettingsOfTheSession) {
  namespace fs = std::filesystem;
  if (const char* config = std::getenv("BRV_TEST_READ_ONLY_CONFIG")) {
    ::setenv("XDG_CONFIG_HOME", config, 1);
    fs::path session;
    {
      auto desktop = std::make_shared<test::FakeDesktop>();
      HostWindow::Options options;
      options.add_in_library = TARQUESSO_LIBRARY;
      options.services = desktop;
      HostWindow w(options);
      {
        NextBox box;
        w.start();
        EXPECT_EQ(box.text.count(QStringLiteral("cannot be written")), 1) << box.text.toStdString();
      }
      const char* folder = std::getenv(kSessionConfigVariable);
      ASSERT_TRUE(folder);
      session = folder;
      EXPECT_TRUE(fs::is_regular_file(session / "com-registry.ini"));
      EXPECT_GE(w.ribbon()->index_of(QString::fromStdU16String(kRibbonTabId)), 0);
      ASSERT_TRUE(w.open_document(QString::fromStdString(test::docx_with_body(para(run("In the session"))))));
      w.active_view()->select_view(0, 4);
      w.ribbon()->button(QString::fromStdU16String(ControlIdsOf(AddInCommand::CopySelectionAsHTML).ribbon_button))->click();
      ASSERT_TRUE(desktop->clipboard);
      EXPECT_NE(to_utf8(*desktop->clipboard).find("In the session"), std::string::npos);
      w.stop();
    }
    EXPECT_FALSE(fs::exists(session));
    return;
  }
  if (::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0)
    GTEST_SKIP() << "running the host as a user without write access needs root and setpriv";
  char base_name[] = "/tmp/brv-read-only-XXXXXX";
  ASSERT_TRUE(::mkdtemp(base_name));
  const fs::path base = base_name;
  const fs::path config = base / "config";
  fs::create_directories(config / "Brenvolta");
  const auto readable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec;
  for (const fs::path& p : {base, config, config / "Brenvolta"}) fs::permissions(p, readable);
  const fs::path runtime = base / "run";
  fs::create_directory(runtime);
  ASSERT_EQ(::chown(runtime.c_str(), 65534, 65534), 0);
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string filter = "--gtest_filter=Host.AReadOnlyConfigurationFolderLoadsTheAddInWithSettingsOfTheSession";
  std::vector<std::string> args = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", self, filter};
  std::vector<std::string> env = {"BRV_TEST_READ_ONLY_CONFIG=" + config.string(), "QT_QPA_PLATFORM=offscreen",
                                  "XDG_RUNTIME_DIR=" + runtime.string(), "PATH=/usr/bin:/bin"};
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const fs::path log = base / "child.log";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  std::ifstream in(log);
  const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
  EXPECT_NE(said.find("[  PASSED  ] 1 test"), std::string::npos) << said;
  EXPECT_TRUE(fs::is_empty(config / "Brenvolta"));
  fs::remove_all(base);
}

// Without HOME and XDG_CONFIG_HOME (a service, an `env -i` wrapper) there is no per-user
// folder at all: the host says so once, the add-in registers itself in the session's
// folder and its commands run, and that folder goes with the window.
TEST(Host, NoHomeLoadsTheAddInWithSettingsOfTheSession) {
  namespace fs = std::filesystem;
  com::testing::TempConfigHome home;
  const std::optional<std::string> old_home =
      std::getenv("HOME") ? std::optional<std::string>(std::getenv("HOME")) : std::nullopt;
  ::unsetenv("HOME");
  ::unsetenv("XDG_CONFIG_HOME");
  fs::path session;
  {
    auto desktop = std::make_shared<test::FakeDesktop>();
    HostWindow::Options options;
    options.add_in_library = TARQUESSO_LIBRARY;
    options.services = desktop;
    HostWindow w(options);
    {
      NextBox box;
      w.start();
      EXPECT_EQ(box.text.count(QStringLiteral("no per-user configuration folder")), 1) << box.text.toStdString();
    }
    if (const char* folder = std::getenv(kSessionConfigVariable)) session = folder;
    EXPECT_TRUE(fs::is_regular_file(session / "com-registry.ini")) << session;
    EXPECT_GE(w.ribbon()->index_of(QString::fromStdU16String(kRibbonTabId)), 0);
    if (w.open_document(QString::fromStdString(test::docx_with_body(para(run("No home")))))) {
      w.active_view()->select_view(0, 2);
      w.ribbon()->button(QString::fromStdU16String(ControlIdsOf(AddInCommand::CopySelectionAsHTML).ribbon_button))->click();
      EXPECT_TRUE(desktop->clipboard && to_utf8(*desktop->clipboard).find("No") != std::string::npos);
    } else {
      ADD_FAILURE() << "the document did not open";
    }
    w.stop();
  }
  if (old_home) ::setenv("HOME", old_home->c_str(), 1);
  EXPECT_FALSE(session.empty());
  EXPECT_FALSE(fs::exists(session));
}

TEST(Host, ClosingADocumentGoesThroughTheModel) {
  ConnectedHost h;
  HostWindow& w = *h.window;
  ASSERT_TRUE(w.open_document(QString::fromStdString(test::docx_with_body(para(run("x"))))));
  ASSERT_EQ(w.views().size(), 1u);
  auto doc = w.active_view()->word_document();
  EXPECT_TRUE(w.close_document(doc));
  w.sync_with_model();
  EXPECT_TRUE(w.views().empty());
  EXPECT_EQ(w.application().Documents()->Count(), 0);
}

// Both add-ins registered: the bridge's tab follows "View", the main add-in's comes
// last, and a command of the bridge runs through the main library's automation object
// with the main window kept from input meanwhile.
TEST(Host, TheBridgeAddInsTabFollowsViewAndItsCommandsRun) {
  com::testing::TempConfigHome home;
  ASSERT_EQ(com::ComLibrary::load(BRIDGE_LIBRARY)->register_server(), com::S_OK);
  auto desktop = std::make_shared<test::FakeDesktop>();
  HostWindow::Options options;
  options.add_in_library = TARQUESSO_LIBRARY;
  options.services = desktop;
  HostWindow w(options);
  w.start();
  Ribbon* ribbon = w.ribbon();
  const int bridge_tab = ribbon->index_of(QString::fromStdU16String(x64::kBridgeRibbonTabId));
  EXPECT_EQ(bridge_tab, 2);
  EXPECT_EQ(ribbon->index_of(QString::fromStdU16String(kRibbonTabId)), ribbon->count() - 1);
  ASSERT_GE(bridge_tab, 0);
  EXPECT_EQ(ribbon->tabText(bridge_tab), QStringLiteral("Brenvolta"));
  // No start-up failure was shown: the automation object was created.
  EXPECT_TRUE(desktop->boxes.empty());

  const std::string file = test::docx_with_body(para(run("Through the bridge")));
  ASSERT_TRUE(w.open_document(QString::fromStdString(file)));
  DocumentView* view = w.active_view();
  ASSERT_TRUE(view);
  view->select_view(view->view_position(0), view->view_position(7));
  QToolButton* copy = nullptr;
  for (QToolButton* b : ribbon->widget(bridge_tab)->findChildren<QToolButton*>())
    if (b->text() == QStringLiteral("Copy (X)HTML")) copy = b;
  ASSERT_TRUE(copy);
  copy->click();
  ASSERT_TRUE(desktop->clipboard);
  EXPECT_NE(to_utf8(*desktop->clipboard).find("Through the bridge"), std::string::npos);
  EXPECT_EQ(desktop->main_window_states, (std::vector<bool>{false, true}));
  EXPECT_TRUE(w.application().Visible());
  w.stop();
}

}  // namespace
}  // namespace brv::host
