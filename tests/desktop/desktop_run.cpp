// A run of the desktop host on a real display (desktop_run.sh starts it under Xvfb): the
// host's main window with the add-ins connected, driven by mouse clicks and key presses on
// its real widgets. It opens a document, leaves the options dialogs with Esc and checks the
// next command still works, saves it as clean HTML from the ribbon, copies a paragraph's
// HTML to the clipboard, opens the editor's settings from the result viewer and leaves them
// with Esc, inserts a filename marker, saves, reopens the document and goes to the marker,
// and takes screenshots of the screen on the way. The bridge
// add-in is registered beside the main one, so its tab shows too.
//
//   desktop_run DOCUMENT OUTPUT_FOLDER
//
// Exit code 0 when every check held; the lines it prints say what was seen.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <xcb/xcb.h>

#include "addin/addin_module.h"
#include "host/document_view.h"
#include "host/host_window.h"
#include "host/ribbon.h"
#include "hosting/word_host.h"
#include "platform/app_data.h"
#include "platform/com/activation.h"
#include "x64/identities.h"

namespace {

namespace fs = std::filesystem;
using brv::host::HostWindow;

int failures = 0;

void Check(bool ok, const std::string& what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
  std::fflush(stdout);
  if (!ok) ++failures;
}

void Settle(int ms = 300) {
  QTest::qWait(ms);
}

// Waits until Condition holds, however long a busy machine takes for the window system's
// round trips (the display and the window manager are processes of their own); the bound
// only keeps a fault from hanging the run. The caller checks the condition itself after.
void WaitUntil(const std::function<bool()>& condition) {
  static_cast<void>(QTest::qWaitFor(condition, 60000));
}

void Screenshot(const QString& file) {
  Settle(400);
  QScreen* screen = QGuiApplication::primaryScreen();
  const bool saved = screen && screen->grabWindow(0).save(file);
  Check(saved, "screenshot " + file.toStdString());
}

// Answers the modal windows that come up while a command runs, one handler per window,
// in order: each handler gets the window once it is in front.
class ModalAnswers : public QObject {
 public:
  using Handler = std::function<void(QWidget*)>;
  explicit ModalAnswers(std::vector<Handler> handlers) : handlers_(std::move(handlers)) {
    timer_.setInterval(100);
    connect(&timer_, &QTimer::timeout, this, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || modal == last_ || next_ >= handlers_.size()) return;
      last_ = modal;
      QTimer::singleShot(200, modal, [this, modal] { handlers_[next_++](modal); });
    });
    timer_.start();
  }
  std::size_t answered() const { return next_; }

 private:
  std::vector<Handler> handlers_;
  std::size_t next_ = 0;
  QWidget* last_ = nullptr;
  QTimer timer_;
};

// Confirms whatever modal window comes: a message box with its default button, a dialog
// with OK.
void Confirm(QWidget* w) {
  if (auto* box = qobject_cast<QMessageBox*>(w)) {
    std::printf("  box: %s\n", box->text().simplified().toStdString().c_str());
    Check(!box->text().contains(QStringLiteral("abort")), "no question about aborting");
    QAbstractButton* b = box->defaultButton() ? box->defaultButton() : box->buttons().value(0);
    if (b) QTest::mouseClick(b, Qt::LeftButton);
    return;
  }
  // A dialog (the options dialog): its default button, as Enter would press it.
  if (auto* d = qobject_cast<QDialog*>(w)) {
    for (QPushButton* b : d->findChildren<QPushButton*>()) {
      if (b->isDefault() && b->isVisible()) {
        std::printf("  dialog %s: %s\n", d->windowTitle().toStdString().c_str(), b->text().toStdString().c_str());
        QTest::mouseClick(b, Qt::LeftButton);
        return;
      }
    }
    d->accept();
  }
}

// Says No (or Cancel) to a message box; closes any other window.
void Decline(QWidget* w) {
  if (auto* box = qobject_cast<QMessageBox*>(w)) {
    std::printf("  box: %s\n", box->text().simplified().toStdString().c_str());
    QAbstractButton* no = box->button(QMessageBox::No);
    if (!no) no = box->button(QMessageBox::Cancel);
    if (!no) no = box->defaultButton();
    if (no) QTest::mouseClick(no, Qt::LeftButton);
    return;
  }
  w->close();
}

// Asks the window to close as a window manager does: WM_DELETE_WINDOW sent to it.
void RequestClose(QWidget* window) {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c) return;
  auto atom = [c](const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return a;
  };
  xcb_client_message_event_t e{};
  e.response_type = XCB_CLIENT_MESSAGE;
  e.format = 32;
  e.window = static_cast<xcb_window_t>(window->winId());
  e.type = atom("WM_PROTOCOLS");
  e.data.data32[0] = atom("WM_DELETE_WINDOW");
  e.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(c, 0, e.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
  xcb_flush(c);
}

// Waits for the window manager that desktop_run.sh started (BRV_WINDOW_MANAGER), so that
// the windows are framed as on a desktop from the first one on.
void WaitForWindowManager() {
  const char* wm = std::getenv("BRV_WINDOW_MANAGER");
  if (!wm || !*wm) {
    std::printf("  no window manager\n");
    return;
  }
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c) return;
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 24, "_NET_SUPPORTING_WM_CHECK"), nullptr);
  const xcb_atom_t check = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(reply);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  bool running = false;
  WaitUntil([&] {
    xcb_get_property_reply_t* p =
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
    running = p && xcb_get_property_value_length(p) > 0;
    std::free(p);
    return running;
  });
  Check(running, std::string("the window manager (") + wm + ") runs");
}

// The window as a user meets it on a 1366 x 768 screen: inside the screen's free area
// with its frame, the status bar (where the reading's progress shows) whole.
void CheckWindowFitsTheScreen(HostWindow& w, const std::string& what) {
  QStatusBar* status = w.statusBar();
  const auto bar = [status] { return QRect(status->mapToGlobal(QPoint(0, 0)), status->size()); };
  // The window manager frames and places the window in its own time.
  WaitUntil([&] {
    const QRect area = w.screen()->availableGeometry();
    return area.contains(w.frameGeometry()) && area.contains(bar());
  });
  const QRect area = w.screen()->availableGeometry();
  const QRect frame = w.frameGeometry();
  const QRect shown = bar();
  std::printf("  %s: frame %d,%d %dx%d, status bar %d..%d, screen area %dx%d\n", what.c_str(), frame.x(), frame.y(),
              frame.width(), frame.height(), shown.top(), shown.bottom(), area.width(), area.height());
  Check(area.contains(frame) && area.contains(shown), "the window and its status bar fit the screen, " + what);
}

QToolButton* RibbonButton(HostWindow& w, brv::AddInCommand command) {
  return w.ribbon()->button(QString::fromStdU16String(brv::ControlIdsOf(command).ribbon_button));
}

void ShowBrenvoltaTab(HostWindow& w) {
  w.ribbon()->setCurrentIndex(w.ribbon()->index_of(QString::fromStdU16String(brv::kRibbonTabId)));
  Settle();
}

// At the window's default width the add-in's tab shows every group whole or as one
// button, none cut; the screenshot shows it.
void CheckRibbonFits(HostWindow& w, const QString& shot, const std::string& what) {
  const QSize as_found = w.size();
  const bool maximized = w.isMaximized();
  if (maximized) {
    w.showNormal();
    Settle();
  }
  const QSize size = w.size();
  w.resize(1100, 760);
  ShowBrenvoltaTab(w);
  bool fits = false;
  int whole = 0;
  const auto look = [&] {
    QWidget* page = w.ribbon()->currentWidget();
    fits = page != nullptr;
    whole = 0;
    for (QWidget* child : page ? page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly) : QList<QWidget*>()) {
      if (!child->isVisibleTo(page)) continue;
      fits = fits && child->geometry().right() <= page->width() && child->width() >= child->sizeHint().width();
      if (child->findChild<QLabel*>()) ++whole;
    }
    return fits && whole > 0;
  };
  // The new width comes back from the window system, and the groups are laid out for it
  // over several turns of the event loop.
  WaitUntil([&] { return w.width() == 1100 && look(); });
  Screenshot(shot);
  look();
  std::printf("  %s: %d groups whole at width %d\n", what.c_str(), whole, w.width());
  Check(fits && whole > 0, "the ribbon fits the default width, " + what);
  w.resize(size);
  if (maximized) w.showMaximized();
  // Back as it was before the next step looks at it.
  WaitUntil([&] { return w.size() == as_found; });
  Settle();
}

}  // namespace

int main(int argc, char** argv) {
  // The result viewer's browser shares its drawing contexts; it must be said first.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  if (argc < 3) {
    std::fprintf(stderr, "usage: desktop_run DOCUMENT OUTPUT_FOLDER\n");
    return 2;
  }
  const fs::path out = fs::absolute(argv[2]);
  fs::create_directories(out);
  const fs::path document = out / "document.docx";
  fs::copy_file(argv[1], document, fs::copy_options::overwrite_existing);
  const fs::path html = out / "document.html";
  fs::remove(html);

  HostWindow::Options options;
  options.add_in_library = brv::default_add_in_library();
  const fs::path bridge = options.add_in_library.parent_path() / "libBrenvoltax64.so";
  Check(brv::com::ComLibrary::load(bridge)->register_server() == brv::com::S_OK, "bridge add-in registered");
  WaitForWindowManager();
  // As the program starts: the window placed by itself (a first start), the add-ins
  // connected, then the document of the command line opened by a command.
  HostWindow w(std::move(options));
  w.show();
  w.start();
  Settle();
  bool opened = false;
  w.run_command([&] { opened = w.open_document(QString::fromStdString(document.string())); });
  Check(opened, "document opened");
  Settle();
  CheckWindowFitsTheScreen(w, "at the first start");
  std::printf("  title: %s\n", w.windowTitle().toStdString().c_str());
  Check(w.windowTitle().startsWith(QStringLiteral("document.docx")), "the title names the document at once");
  brv::host::DocumentView* view = w.active_view();
  if (!view) return 1;
  // The bridge's tab follows "View"; the main add-in's comes last.
  const int bridge_tab = w.ribbon()->index_of(QString::fromStdU16String(brv::x64::kBridgeRibbonTabId));
  Check(bridge_tab == 2 && w.ribbon()->index_of(QString::fromStdU16String(brv::kRibbonTabId)) == w.ribbon()->count() - 1,
        "both add-ins' tabs: the bridge's after View, the main add-in's last");
  w.ribbon()->setCurrentIndex(bridge_tab);
  Screenshot(QString::fromStdString((out / "host-bridge-ribbon.png").string()));
  ShowBrenvoltaTab(w);
  Screenshot(QString::fromStdString((out / "host-ribbon.png").string()));
  CheckRibbonFits(w, QString::fromStdString((out / "host-ribbon-1100.png").string()), "in English");

  // Esc in the options dialog (it has no Cancel button) leaves the add-in ready: the next
  // command opens its window.
  for (const auto command : {brv::AddInCommand::SaveDocumentAsHTML, brv::AddInCommand::SelectionOptions}) {
    const std::string name = "\"" + RibbonButton(w, command)->text().simplified().toStdString() + "\"";
    {
      ModalAnswers answers({[](QWidget* dialog) { QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape); }});
      QTest::mouseClick(RibbonButton(w, command), Qt::LeftButton);
      Settle();
      Check(answers.answered() == 1 && !QApplication::activeModalWidget(), "the options dialog of " + name + " left with Esc");
    }
    ModalAnswers answers({Confirm});
    QTest::mouseClick(RibbonButton(w, brv::AddInCommand::About), Qt::LeftButton);
    Settle();
    Check(answers.answered() == 1, "the about box opens after Esc in the options dialog of " + name);
  }

  // Save as clean (X)HTML from the ribbon: the options are confirmed, the result boxes closed.
  {
    ModalAnswers answers({Confirm, Confirm, Confirm, Confirm});
    QTest::mouseClick(RibbonButton(w, brv::AddInCommand::SaveDocumentAsHTML), Qt::LeftButton);
    Settle();
    Check(fs::is_regular_file(html) && fs::file_size(html) > 0, "HTML file written: " + html.string());
    Check(w.application().Documents()->Count() == 1 && w.views().size() == 1,
          "the document alone is open again after the conversion");
  }

  // Copy (X)HTML of the second paragraph with text.
  view = w.active_view();
  auto doc = view->word_document();
  std::shared_ptr<word::Range> chosen;
  for (int i = 2; i <= doc->Paragraphs()->Count() && !chosen; ++i) {
    auto r = doc->Paragraphs()->Item(i)->Range();
    if (r->Text().size() > 8 && r->Tables()->Count() == 0) chosen = r;
  }
  if (chosen) {
    const std::u16string text = chosen->Text();
    const QString words = QString::fromStdU16String(text.substr(0, std::min<std::size_t>(text.size() - 1, 12)));
    view->select_view(view->view_position(chosen->Start() + 1), view->view_position(chosen->Start() + 3));
    ModalAnswers answers({Confirm});
    QTest::mouseClick(RibbonButton(w, brv::AddInCommand::CopySelectionAsHTML), Qt::LeftButton);
    Settle();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    const QString copied = data ? data->text() : QString();
    std::printf("  clipboard: %s\n", copied.left(160).simplified().toStdString().c_str());
    Check(data && data->hasHtml() && copied.contains(QLatin1Char('<')) && copied.contains(words),
          "the paragraph's HTML on the clipboard (\"" + words.toStdString() + "\")");
  } else {
    Check(false, "a paragraph with text to copy");
  }

  // Edit (X)HTML of the same selection: the result viewer shows it; it is looked at and closed.
  {
    QString viewer_title;
    ModalAnswers answers({[&](QWidget* viewer) {
                            viewer_title = viewer->windowTitle();
                            Screenshot(QString::fromStdString((out / "host-viewer.png").string()));
                            viewer->close();
                          },
                          Decline, Decline});
    QTest::mouseClick(RibbonButton(w, brv::AddInCommand::EditSelectionHTML), Qt::LeftButton);
    Settle();
    std::printf("  viewer: %s\n", viewer_title.toStdString().c_str());
    Check(viewer_title.contains(QStringLiteral("(Selected text)")), "the result viewer showed the selection's HTML");
  }

  // A close request for the host while the result viewer is open is answered: the viewer
  // is named, and both windows stay.
  {
    QString said;
    bool host_stayed = false;
    ModalAnswers answers({[&](QWidget*) { RequestClose(&w); },
                          [&](QWidget* box) {
                            if (auto* b = qobject_cast<QMessageBox*>(box)) said = b->text() + u' ' + b->informativeText();
                            Screenshot(QString::fromStdString((out / "host-close-request.png").string()));
                            box->close();
                          },
                          [&](QWidget* viewer) {
                            host_stayed = w.isVisible();
                            viewer->close();
                          },
                          Decline});
    QTest::mouseClick(RibbonButton(w, brv::AddInCommand::EditSelectionHTML), Qt::LeftButton);
    Settle();
    std::printf("  close request: %s\n", said.simplified().toStdString().c_str());
    Check(said.contains(QStringLiteral("cannot close while this window is open")) &&
              said.contains(QStringLiteral("\"Brenvolta - (Selected text)\"")) && host_stayed,
          "a close request while the result viewer is open is answered");
  }

  // Esc in the editor's settings, opened from the result viewer, closes the settings only.
  {
    bool viewer_stayed = false;
    ModalAnswers answers({[&](QWidget* viewer) {
                            // Tools > Editor Options (Alt+E is also the Edit menu's key).
                            for (QAction* a : viewer->findChildren<QAction*>())
                              if (a->text() == QStringLiteral("&Editor Options...")) {
                                a->trigger();
                                break;
                              }
                            if (viewer->isVisible()) viewer->close();
                          },
                          [&](QWidget* settings) {
                            QWidget* viewer = settings->parentWidget() ? settings->parentWidget()->window() : nullptr;
                            std::printf("  settings: %s\n", settings->windowTitle().toStdString().c_str());
                            QTest::keyClick(settings->windowHandle(), Qt::Key_Escape);
                            Settle();
                            std::printf("  after Esc: viewer %s, settings %s\n",
                                        viewer && viewer->isVisible() ? "shown" : "closed",
                                        settings->isVisible() ? "shown" : "closed");
                            viewer_stayed = viewer && viewer->isVisible() && !settings->isVisible();
                            if (viewer) viewer->close();
                          }});
    QTest::mouseClick(RibbonButton(w, brv::AddInCommand::EditSelectionHTML), Qt::LeftButton);
    Settle();
    Check(answers.answered() >= 2, "the editor's settings were opened from the result viewer");
    Check(viewer_stayed, "Esc in the editor's settings leaves the result viewer open");
  }
  {
    ModalAnswers answers({Confirm});
    QTest::mouseClick(RibbonButton(w, brv::AddInCommand::About), Qt::LeftButton);
    Settle();
    Check(answers.answered() == 1, "the about box opens after the result viewer");
  }

  // Insert a filename marker at the start of the last paragraph, save, close, reopen.
  view = w.active_view();
  doc = view->word_document();
  auto last = doc->Paragraphs()->Item(doc->Paragraphs()->Count())->Range();
  view->select_view(view->view_position(last->Start()), view->view_position(last->Start()));
  {
    ModalAnswers answers({[](QWidget* dialog) {
      auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("edFieldContent"));
      if (edit) QTest::keyClicks(edit, QStringLiteral("last-part.html"));
      if (auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("btnOK"))) QTest::mouseClick(ok, Qt::LeftButton);
    }});
    QTest::mouseClick(RibbonButton(w, brv::AddInCommand::InsertFilenameMarker), Qt::LeftButton);
    Settle();
    Check(answers.answered() == 1, "the insert dialog was shown and confirmed");
  }
  w.ribbon()->button(QStringLiteral("FileSave"))->click();
  Settle();
  Check(w.close_document(w.active_view()->word_document()), "document saved and closed");
  w.sync_with_model();
  Check(w.open_document(QString::fromStdString(document.string())), "document reopened");
  ShowBrenvoltaTab(w);
  {
    QStringList listed;
    ModalAnswers answers({[&](QWidget* dialog) {
      if (auto* list = dialog->findChild<QListWidget*>(QStringLiteral("lbxFieldContent")))
        for (int i = 0; i < list->count(); ++i) listed << list->item(i)->text();
      if (auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("btnOK"))) QTest::mouseClick(ok, Qt::LeftButton);
    }});
    QTest::mouseClick(RibbonButton(w, brv::AddInCommand::GoToFilenameMarker), Qt::LeftButton);
    Settle();
    std::printf("  markers listed: %s\n", listed.join(QStringLiteral(", ")).toStdString().c_str());
    Check(listed.contains(QStringLiteral("last-part.html")), "the marker is found again after reopening");
    auto reopened = w.active_view()->word_document();
    auto sel = reopened->ActiveWindow()->Selection();
    const auto last_again = reopened->Paragraphs()->Item(reopened->Paragraphs()->Count())->Range();
    Check(sel->Start() == sel->End() && std::abs(sel->Start() - last_again->Start()) <= 1,
          "the cursor went to the marker (" + std::to_string(sel->Start()) + ")");
  }
  Screenshot(QString::fromStdString((out / "host-after.png").string()));

  // Change language: German chosen; the ribbon follows at once and the about box is German.
  {
    const QSize before = w.size();
    ModalAnswers answers({[&](QWidget* dialog) {
      if (auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("cbxTranslationLanguage")))
        combo->setCurrentIndex(combo->findData(1031));
      Screenshot(QString::fromStdString((out / "host-language.png").string()));
      Confirm(dialog);
    },
                          [&](QWidget* box) {
                            Screenshot(QString::fromStdString((out / "host-language-restart.png").string()));
                            Confirm(box);
                          }});
    QTest::mouseClick(RibbonButton(w, brv::AddInCommand::ChangeLanguage), Qt::LeftButton);
    Settle();
    const QString about = RibbonButton(w, brv::AddInCommand::About)->text();
    std::printf("  about button: %s\n", about.toStdString().c_str());
    Check(about == QStringLiteral("Über"), "the ribbon's captions in German");
    // The host's own commands keep their texts, and the longer captions do not widen the window.
    QToolButton* copy = w.ribbon()->button(QStringLiteral("Copy"));
    Check(copy && copy->text() == QStringLiteral("Copy"), "the host's own Copy button is not translated");
    Check(w.size() == before, "the window kept its size");
    CheckWindowFitsTheScreen(w, "in German");
    ShowBrenvoltaTab(w);
    Screenshot(QString::fromStdString((out / "host-ribbon-de.png").string()));
    CheckRibbonFits(w, QString::fromStdString((out / "host-ribbon-de-1100.png").string()), "in German");
  }
  {
    QString title;
    ModalAnswers answers({[&](QWidget* dialog) {
      title = dialog->windowTitle();
      Screenshot(QString::fromStdString((out / "host-options-de.png").string()));
      dialog->close();
    }});
    QTest::mouseClick(RibbonButton(w, brv::AddInCommand::SelectionOptions), Qt::LeftButton);
    Settle();
    std::printf("  options dialog: %s\n", title.toStdString().c_str());
    Check(title.startsWith(QStringLiteral("Brenvolta - Konvertierungsoptionen")), "the options dialog in German");
  }
  {
    // A close request while the result viewer is open is answered in German too.
    QString said;
    ModalAnswers answers({[&](QWidget*) { RequestClose(&w); },
                          [&](QWidget* box) {
                            if (auto* b = qobject_cast<QMessageBox*>(box)) said = b->text() + u' ' + b->informativeText();
                            Screenshot(QString::fromStdString((out / "host-close-request-de.png").string()));
                            box->close();
                          },
                          [&](QWidget* viewer) { viewer->close(); }, Decline});
    QTest::mouseClick(RibbonButton(w, brv::AddInCommand::EditSelectionHTML), Qt::LeftButton);
    Settle();
    std::printf("  close request: %s\n", said.simplified().toStdString().c_str());
    Check(said.contains(QStringLiteral("kann nicht geschlossen werden")), "the close request is answered in German");
  }
  {
    // The about box and the system information both show the build's number.
    QString build, report;
    ModalAnswers answers({[&](QWidget* dialog) {
                            Screenshot(QString::fromStdString((out / "host-about.png").string()));
                            for (QLabel* label : dialog->findChildren<QLabel*>())
                              if (label->text().startsWith(QStringLiteral("Build"))) build = label->text();
                            for (QPushButton* b : dialog->findChildren<QPushButton*>())
                              if (b->text().contains(QStringLiteral("System"))) {
                                b->click();
                                break;
                              }
                            Confirm(dialog);
                          },
                          [&](QWidget* info) {
                            Screenshot(QString::fromStdString((out / "host-system-info.png").string()));
                            if (auto* text = info->findChild<QTextEdit*>()) report = text->toPlainText();
                            info->close();
                          }});
    QTest::mouseClick(RibbonButton(w, brv::AddInCommand::About), Qt::LeftButton);
    Settle();
    Check(answers.answered() == 2, "the about box and the system information were shown");
    const int number = brv::AppData().Build;
    std::printf("  about: %s\n", build.toStdString().c_str());
    Check(build.startsWith(QStringLiteral("Build %1").arg(number, 3, 10, QLatin1Char('0'))) &&
              report.contains(QStringLiteral(", Build %1").arg(number)),
          "about box and system information show build " + std::to_string(number));
  }

  w.stop();
  std::printf("%s\n", failures ? "desktop run FAILED" : "desktop run passed");
  return failures ? 1 : 0;
}
