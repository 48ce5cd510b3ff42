#include "host/host_window.h"

#include <QAbstractNativeEventFilter>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <xcb/xcb.h>

#include "addin/interfaces/desktop_services.h"
#include "addin/interfaces/identities.h"
#include "host/desktop_services_qt.h"
#include "host/document_view.h"
#include "host/ribbon.h"
#include "platform/app_data.h"
#include "platform/strings.h"
#include "platform/debug_output.h"
#include "word/convert/libreoffice.h"
#include "word/interruption.h"
#include "word/model/model.h"

namespace brv::host {

namespace {

QString Q(const std::u16string& s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }
std::u16string U(const QString& s) { return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), s.size()); }

const QString kHostName = QStringLiteral("Brenvolta Host");
const QString kStandardBar = QStringLiteral("Standard");

// The object model's calls, handed to the window while it exists.
class ModelHost : public word::IHost {
 public:
  explicit ModelHost(HostWindow* window) : window_(window) {}
  void SetVisible(bool visible) override {
    if (window_) window_->model_set_visible(visible);
  }
  void ActivateWindow(const std::u16string& caption) override {
    if (window_) window_->model_activate_window(caption);
  }
  void ScrollIntoView(const std::u16string& caption, std::int32_t, std::int32_t start, std::int32_t end,
                      bool start_first) override {
    if (window_) window_->model_scroll_into_view(caption, start, end, start_first);
  }
  void CommandBarChanged(const std::u16string& name, bool enabled, bool visible) override {
    if (window_) window_->model_command_bar_changed(name, enabled, visible);
  }

 private:
  QPointer<HostWindow> window_;
};

// The view flags that decide the main text shown: which field parts, hidden text. Put
// back as they were (a conversion sets them for its walk), they ask for no reading.
std::size_t ViewFlags(word::model::DocModel& model) {
  std::size_t h = (model.show_field_codes ? 1u : 0u) | (model.show_all ? 2u : 0u) | (model.show_hidden_text ? 4u : 0u);
  for (const auto& f : model.story(0).fields) h = h * 31 + (f.show_codes ? 1 : 2);
  return h;
}

// What a window shows of its document: the model's revision (raised by every change of
// its content), the view flags and the file's name. Comparing them costs next to
// nothing, where reading the whole text again after every command took a while for a
// large document.
HostWindow::Shown ShownOf(word::Document& document) {
  try {
    auto& model = *document.model();
    return {model.revision(), ViewFlags(model), document.FullName()};
  } catch (const std::exception&) {
    return {};
  }
}

// Whether a document opened again shows what a closed document's window shows: the same
// file, the same text under the same view flags, and the closed one unchanged since its
// window last read it. Runs only when a document has closed, so the text is compared
// whole.
bool ShowsTheSame(word::model::DocModel& closed, const HostWindow::Shown& shown, word::Document& opened) {
  try {
    auto& model = *opened.model();
    return closed.revision() == shown.revision && ViewFlags(closed) == shown.view &&
           ViewFlags(model) == shown.view && opened.FullName() == shown.name &&
           closed.story(0).text == model.story(0).text;
  } catch (const std::exception&) {
    return false;
  }
}

int32_t FormatFor(const QString& file) {
  const QString ext = QFileInfo(file).suffix().toLower();
  if (ext == QStringLiteral("docm")) return word::wd::wdFormatXMLDocumentMacroEnabled;
  if (ext == QStringLiteral("dotx")) return word::wd::wdFormatXMLTemplate;
  if (ext == QStringLiteral("dotm")) return word::wd::wdFormatXMLTemplateMacroEnabled;
  return word::wd::wdFormatXMLDocument;
}

// While the object model works for the window (a document opened, read again after an
// edit, a command's long steps), which takes seconds for a large document, the window
// keeps painting and answering: the model's and the view's long loops run the
// interruption check, which lets the window's events through every twentieth of a second
// (the window answers within a tenth, the check's own steps included).
// Commands that come meanwhile are refused (the window is busy), so that no click waits
// to run afterwards.
class EventsMeanwhile {
 public:
  EventsMeanwhile() : interruption_([this] { let_through(); }) {}
  EventsMeanwhile(const EventsMeanwhile&) = delete;
  EventsMeanwhile& operator=(const EventsMeanwhile&) = delete;

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr auto kInterval = std::chrono::milliseconds(50);

  void let_through() {
    if (Clock::now() - last_ < kInterval) return;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    last_ = Clock::now();
  }

  word::InterruptionScope interruption_;
  Clock::time_point last_ = Clock::now();
};

// The same while a document is read, under a busy cursor.
class BusyScope {
 public:
  explicit BusyScope(bool& busy) : busy_(busy, true) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  ~BusyScope() { QApplication::restoreOverrideCursor(); }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  QScopedValueRollback<bool> busy_;
  EventsMeanwhile events_;
};

const QString kProgressWindowName = QStringLiteral("ProgressForm");

// The window system's close requests for the main window while a modal window blocks it.
// Qt drops those without a word; this filter sees them first and has them answered.
class CloseRequestFilter : public QAbstractNativeEventFilter {
 public:
  explicit CloseRequestFilter(HostWindow* window) : window_(window) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    connection_ = x11 ? x11->connection() : nullptr;
    if (!connection_) return;
    protocols_ = Atom("WM_PROTOCOLS");
    delete_window_ = Atom("WM_DELETE_WINDOW");
  }
  bool active() const { return connection_ && protocols_ && delete_window_; }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t" || !window_) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    if (client->format != 32 || client->type != protocols_ || client->data.data32[0] != delete_window_) return false;
    if (client->window != static_cast<xcb_window_t>(window_->winId()) || !QApplication::activeModalWidget()) return false;
    QMetaObject::invokeMethod(window_.data(), &HostWindow::answer_close_request, Qt::QueuedConnection);
    return false;
  }

 private:
  xcb_atom_t Atom(const char* name) {
    const auto cookie = xcb_intern_atom(connection_, 1, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection_, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
  }

  QPointer<HostWindow> window_;
  xcb_connection_t* connection_ = nullptr;
  xcb_atom_t protocols_ = XCB_ATOM_NONE;
  xcb_atom_t delete_window_ = XCB_ATOM_NONE;
};

const QString kFileFilter = QStringLiteral("Word documents (*.docx *.docm *.dotx *.dotm);;All files (*)");

// The window's size on a first start, where the screen has room for it and for the
// window manager's frame; a smaller screen (a laptop's 1366 x 768) gets its free area
// whole. The frame is not known before the window is shown: this allows for a title bar.
const QSize kPreferredSize(1100, 760);
const QMargins kFrameAllowance(8, 40, 8, 8);

// `r` moved, and made smaller where it must be, to lie inside `area`.
QRect Inside(QRect r, const QRect& area) {
  r.setWidth(std::min(r.width(), area.width()));
  r.setHeight(std::min(r.height(), area.height()));
  r.moveLeft(std::clamp(r.left(), area.left(), area.right() + 1 - r.width()));
  r.moveTop(std::clamp(r.top(), area.top(), area.bottom() + 1 - r.height()));
  return r;
}

}  // namespace

bool IsWordFileName(const QString& file) {
  const QString ext = QFileInfo(file).suffix().toLower();
  return ext == QStringLiteral("docx") || ext == QStringLiteral("docm") || ext == QStringLiteral("dotx") ||
         ext == QStringLiteral("dotm");
}

struct HostWindow::AddInUi {
  std::u16string prog_id;
  std::shared_ptr<com::AddInUserInterface> ui;
  std::vector<QString> tabs;
  std::map<QString, QMenu*> menus;  // by tag
  std::vector<QString> bars;
};

HostWindow::HostWindow(Options options)
    : options_(std::move(options)), app_(std::make_shared<word::Application>()) {
  setObjectName(QStringLiteral("HostWindow"));
  setAcceptDrops(true);
  services_ = options_.services ? options_.services : std::make_shared<QtDesktopServices>(this);
  app_->set_host(std::make_shared<ModelHost>(this));

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  ribbon_ = new Ribbon(central);
  ribbon_->setObjectName(QStringLiteral("Ribbon"));
  layout->addWidget(ribbon_);
  area_ = new QMdiArea(central);
  area_->setObjectName(QStringLiteral("DocumentArea"));
  area_->setViewMode(QMdiArea::TabbedView);
  area_->setTabsClosable(true);
  area_->setDocumentMode(true);
  layout->addWidget(area_, 1);
  setCentralWidget(central);
  connect(area_, &QMdiArea::subWindowActivated, this, &HostWindow::on_subwindow_activated);
  modal_reading_.setInterval(100);
  connect(&modal_reading_, &QTimer::timeout, this, &HostWindow::read_under_modal_window);

  status_ = new QLabel(this);
  statusBar()->addWidget(status_);
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("LoadProgress"));
  progress_->setMaximumWidth(320);
  progress_->setTextVisible(true);
  progress_->hide();
  statusBar()->addPermanentWidget(progress_);

  build_menus();
  build_command_bars();
  build_ribbon();
  update_title();
  place_window();

  auto filter = std::make_unique<CloseRequestFilter>(this);
  if (filter->active()) {
    QCoreApplication::instance()->installNativeEventFilter(filter.get());
    close_requests_ = std::move(filter);
  }
}

HostWindow::~HostWindow() {
  if (close_requests_) QCoreApplication::instance()->removeNativeEventFilter(close_requests_.get());
  stop();
  app_->set_host(nullptr);
}

void HostWindow::build_menus() {
  QMenu* file = menuBar()->addMenu(tr("&File"));
  file->setObjectName(QStringLiteral("menuFile"));
  file->addAction(tr("&Open..."), QKeySequence::Open, this, [this] { run_command([this] { file_open(); }); });
  file->addAction(tr("&Save"), QKeySequence::Save, this, [this] { run_command([this] { file_save(); }); });
  file->addAction(tr("Save &As..."), this, [this] { run_command([this] { file_save_as(); }); });
  file->addAction(tr("&Close"), QKeySequence::Close, this, [this] { run_command([this] { file_close(); }); });
  file->addSeparator();
  file->addAction(tr("E&xit"), QKeySequence::Quit, this, &QWidget::close);

  QMenu* edit = menuBar()->addMenu(tr("&Edit"));
  edit->setObjectName(QStringLiteral("menuEdit"));
  edit->addAction(tr("&Copy"), QKeySequence::Copy, this, [this] { copy_selection_text(); });

  QMenu* view = menuBar()->addMenu(tr("&View"));
  view->setObjectName(QStringLiteral("menuView"));
  QMenu* toolbars = view->addMenu(tr("&Toolbars"));
  // Lists the command bars as the object model has them when the menu opens.
  connect(toolbars, &QMenu::aboutToShow, this, [this, toolbars] {
    toolbars->clear();
    auto bars = app_->CommandBars();
    for (int i = 1; i <= bars->Count(); ++i) {
      auto bar = bars->Item(i);
      QAction* a = toolbars->addAction(Q(bar->Name()));
      a->setCheckable(true);
      a->setChecked(bar->Visible());
      connect(a, &QAction::toggled, this, [bar](bool on) { bar->SetVisible(on); });
    }
  });

  window_menu_ = menuBar()->addMenu(tr("&Window"));
  window_menu_->setObjectName(QStringLiteral("menuWindow"));
  window_menu_->addAction(tr("&Next Window"), QKeySequence::NextChild, area_, &QMdiArea::activateNextSubWindow);
  window_menu_->addAction(tr("&Previous Window"), QKeySequence::PreviousChild, area_,
                          &QMdiArea::activatePreviousSubWindow);
}

void HostWindow::build_command_bars() {
  auto* bar = addToolBar(kStandardBar);
  bar->setObjectName(kStandardBar);
  bar->addAction(tr("Open"), this, [this] { run_command([this] { file_open(); }); });
  bar->addAction(tr("Save"), this, [this] { run_command([this] { file_save(); }); });
  bar->addAction(tr("Copy"), this, [this] { copy_selection_text(); });
  bars_[kStandardBar] = bar;
  app_->CommandBars()->Register(U(kStandardBar), true);
}

void HostWindow::build_ribbon() {
  auto cmd = [this](std::function<void()> f) { return [this, f] { run_command(f); }; };
  ribbon_->set_tab(QStringLiteral("TabHome"), tr("Home"),
                   {{QStringLiteral("GroupClipboard"), tr("Clipboard"),
                     {{QStringLiteral("Copy"), tr("Copy"), tr("Copy the selected text"), true,
                       [this] { copy_selection_text(); }}}},
                    {QStringLiteral("GroupFile"), tr("File"),
                     {{QStringLiteral("FileOpen"), tr("Open"), tr("Open a document"), true, cmd([this] { file_open(); })},
                      {QStringLiteral("FileSave"), tr("Save"), {}, false, cmd([this] { file_save(); })},
                      {QStringLiteral("FileSaveAs"), tr("Save As"), {}, false, cmd([this] { file_save_as(); })},
                      {QStringLiteral("FileClose"), tr("Close"), {}, false, cmd([this] { file_close(); })}}}});
  ribbon_->set_tab(QStringLiteral("TabView"), tr("View"),
                   {{QStringLiteral("GroupWindow"), tr("Window"),
                     {{QStringLiteral("WindowNext"), tr("Next"), tr("Show the next document"), true,
                       [this] { area_->activateNextSubWindow(); }},
                      {QStringLiteral("WindowPrevious"), tr("Previous"), tr("Show the previous document"), true,
                       [this] { area_->activatePreviousSubWindow(); }}}}});
}

QString HostWindow::place_file() const {
  if (!options_.place_file.empty()) return QString::fromStdString(options_.place_file.string());
  return Q(AppData().AppDataFolder + u"host.ini");
}

void HostWindow::place_window() {
  QSettings kept(place_file(), QSettings::IniFormat);
  kept.beginGroup(QStringLiteral("Window"));
  const QPoint position = kept.value(QStringLiteral("Position")).toPoint();
  const QSize size = kept.value(QStringLiteral("Size")).toSize();
  const QRect margins = kept.value(QStringLiteral("FrameMargins")).toRect();
  const QMargins frame(margins.left(), margins.top(), margins.width(), margins.height());
  QScreen* screen = QGuiApplication::primaryScreen();
  if (size.isValid()) {
    // The place the user left, on the screen it was on; a screen that is gone or smaller
    // now takes the window in whole.
    QRect outer(position, size.grownBy(frame));
    if (QScreen* there = QGuiApplication::screenAt(outer.center())) screen = there;
    if (screen) outer = Inside(outer, screen->availableGeometry());
    resize(outer.size().shrunkBy(frame));
    move(outer.topLeft());
    if (kept.value(QStringLiteral("Maximized")).toBool()) setWindowState(Qt::WindowMaximized);
    return;
  }
  if (!screen) {
    resize(kPreferredSize);
    return;
  }
  const QRect area = screen->availableGeometry();
  const QSize outer = kPreferredSize.grownBy(kFrameAllowance);
  if (outer.width() <= area.width() && outer.height() <= area.height()) {
    resize(kPreferredSize);
    move(area.center() - QPoint(outer.width() / 2, outer.height() / 2));
    return;
  }
  setGeometry(area.marginsRemoved(kFrameAllowance));
  setWindowState(Qt::WindowMaximized);
}

void HostWindow::keep_place() {
  QSettings kept(place_file(), QSettings::IniFormat);
  kept.beginGroup(QStringLiteral("Window"));
  const QMargins frame(geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
                       frameGeometry().right() - geometry().right(), frameGeometry().bottom() - geometry().bottom());
  // The normal place, also while maximised: that is where the window goes when it is
  // made normal again at the next start.
  const QRect normal = isMaximized() || isFullScreen() ? normalGeometry() : geometry();
  kept.setValue(QStringLiteral("Position"), normal.topLeft() - QPoint(frame.left(), frame.top()));
  kept.setValue(QStringLiteral("Size"), normal.size());
  kept.setValue(QStringLiteral("FrameMargins"), QRect(frame.left(), frame.top(), frame.right(), frame.bottom()));
  kept.setValue(QStringLiteral("Maximized"), isMaximized());
  kept.endGroup();
  kept.sync();
  if (kept.status() != QSettings::NoError)
    brv::debug_output("The window's place is not kept: " + place_file().toStdString() + " cannot be written");
}

void HostWindow::start() {
  if (!options_.load_add_ins || word_host_) return;
  // A configuration folder that cannot be written, or none at all (HOME not set), keeps
  // no add-in out: they run with settings of this session's own, which is said once.
  if (const auto session = session_.start()) {
    const QString folder = QString::fromStdString(session->config), why = QString::fromStdString(session->why);
    const QString problem = folder.isEmpty() ? tr("There is no per-user configuration folder (%1)").arg(why)
                                             : tr("The configuration folder %1 cannot be written (%2)").arg(folder, why);
    QMessageBox::information(
        this, kHostName,
        session->made ? tr("%1.\n%2 and its add-ins run with settings of their own for this session: what you "
                           "change is kept until %2 closes, and is not saved.")
                            .arg(problem, kHostName)
                      : tr("%1, nor a folder for the settings of this session.").arg(problem));
  }
  WordHost::Options o;
  o.all_registered = true;
  o.defer_startup_complete = true;
  o.application = app_;
  o.natives.emplace_back(kDesktopServicesTypeKey, services_);
  o.before_load = [this](com::AddInHost& host) {
    host.on_connected = [this, &host](std::u16string_view prog_id) {
      for (auto& loaded : host.user_interfaces())
        if (loaded.prog_id == prog_id) show_add_in_ui(loaded.prog_id, loaded.ui);
    };
    host.on_disconnecting = [this](std::u16string_view prog_id) { drop_add_in_ui(std::u16string(prog_id)); };
  };
  try {
    word_host_ = std::make_unique<WordHost>(options_.add_in_library, std::move(o));
  } catch (const std::exception& e) {
    QMessageBox::warning(this, kHostName,
                         tr("The add-ins could not be loaded:\n%1").arg(QString::fromUtf8(e.what())));
    return;
  }
  auto tell = [this](const QString& heading, const std::vector<com::AddInHost::LoadFailure>& failures) {
    if (failures.empty()) return;
    QString text = heading;
    for (const auto& f : failures) text += QStringLiteral("\n") + Q(f.prog_id) + QStringLiteral(": ") + Q(f.message);
    QMessageBox::warning(this, kHostName, text);
  };
  tell(tr("Some add-ins could not be loaded:"), word_host_->failures());
  std::vector<com::AddInHost::LoadFailure> not_started;
  run_command([this, &not_started] { not_started = word_host_->start_up_complete(); });
  tell(tr("Some add-ins could not be started:"), not_started);
}

void HostWindow::stop() {
  if (stopped_) return;
  stopped_ = true;
  if (word_host_) word_host_->shut_down();
  while (!add_in_uis_.empty()) drop_add_in_ui(add_in_uis_.back()->prog_id);
  word_host_.reset();
}

void HostWindow::show_add_in_ui(const std::u16string& prog_id, const std::shared_ptr<com::AddInUserInterface>& ui) {
  drop_add_in_ui(prog_id);
  auto entry = std::make_unique<AddInUi>();
  entry->prog_id = prog_id;
  entry->ui = ui;
  AddInUi* raw = entry.get();
  add_in_uis_.push_back(std::move(entry));
  ui->set_listener([this, raw] { refresh_add_in_ui(*raw); });
  // The add-in's command bars exist in the object model, hidden until it shows them.
  for (const auto& bar : ui->command_bars) {
    const QString name = Q(bar.name);
    if (bars_.count(name)) continue;
    auto* toolbar = addToolBar(name);
    toolbar->setObjectName(name);
    toolbar->hide();
    bars_[name] = toolbar;
    raw->bars.push_back(name);
    auto model_bar = app_->CommandBars()->Register(bar.name, false);
    model_bar->SetVisible(false);
  }
  refresh_add_in_ui(*raw);
}

void HostWindow::refresh_add_in_ui(AddInUi& entry) {
  const com::AddInUserInterface& ui = *entry.ui;
  auto handler = [this](const std::function<void()>& f) {
    return [this, f] {
      if (f) run_command(f);
    };
  };
  entry.tabs.clear();
  for (const auto& tab : ui.tabs) {
    std::vector<RibbonGroupSpec> groups;
    for (const auto& g : tab.groups) {
      RibbonGroupSpec spec{Q(g.id), Q(g.caption), {}};
      for (const auto& c : g.controls)
        spec.buttons.push_back({Q(c.id), Q(c.caption), Q(c.description), c.large, handler(c.on_click)});
      groups.push_back(std::move(spec));
    }
    ribbon_->set_tab(Q(tab.id), Q(tab.caption), groups, Q(tab.insert_after));
    entry.tabs.push_back(Q(tab.id));
  }
  for (const auto& popup : ui.menus) {
    // An add-in's menu gets a mnemonic, as the window's own menus have, unless its caption has one.
    QString title = Q(popup.caption);
    if (!title.contains(u'&')) title.prepend(u'&');
    QMenu*& menu = entry.menus[Q(popup.tag)];
    if (!menu) {
      menu = new QMenu(title, this);
      menu->setObjectName(Q(popup.tag));
      menuBar()->insertMenu(window_menu_->menuAction(), menu);
    }
    menu->clear();
    menu->setTitle(title);
    for (const auto& item : popup.items) {
      if (item.begin_group && !menu->isEmpty()) menu->addSeparator();
      QAction* a = menu->addAction(Q(item.caption));
      a->setObjectName(Q(item.id));
      connect(a, &QAction::triggered, this, handler(item.on_click));
    }
  }
  for (const auto& bar : ui.command_bars) {
    QToolBar* toolbar = command_bar(Q(bar.name));
    if (!toolbar) continue;
    toolbar->clear();
    for (const auto& c : bar.controls) {
      QAction* a = toolbar->addAction(Q(c.caption));
      a->setObjectName(Q(c.id));
      a->setToolTip(Q(c.description.empty() ? c.caption : c.description));
      // The shortcut the button shows is bound, so what it says is true.
      if (!c.shortcut_text.empty()) {
        a->setShortcut(QKeySequence(Q(c.shortcut_text)));
        a->setShortcutContext(Qt::WindowShortcut);
        a->setToolTip(a->toolTip() + QStringLiteral(" (") + Q(c.shortcut_text) + QStringLiteral(")"));
      }
      connect(a, &QAction::triggered, this, handler(c.on_click));
    }
  }
}

void HostWindow::drop_add_in_ui(const std::u16string& prog_id) {
  for (auto it = add_in_uis_.begin(); it != add_in_uis_.end(); ++it) {
    if ((*it)->prog_id != prog_id) continue;
    AddInUi& entry = **it;
    entry.ui->set_listener(nullptr);
    for (const auto& tab : entry.tabs) ribbon_->remove_tab(tab);
    for (auto& [tag, menu] : entry.menus) {
      menuBar()->removeAction(menu->menuAction());
      menu->deleteLater();
    }
    for (const auto& name : entry.bars) {
      if (QToolBar* bar = command_bar(name)) {
        removeToolBar(bar);
        bar->deleteLater();
      }
      bars_.erase(name);
    }
    add_in_uis_.erase(it);
    return;
  }
}

QToolBar* HostWindow::command_bar(const QString& name) const {
  auto it = bars_.find(name);
  return it == bars_.end() ? nullptr : it->second;
}

QMenu* HostWindow::menu(const QString& title) const {
  for (QAction* a : menuBar()->actions())
    if (a->menu() && a->menu()->title() == title) return a->menu();
  return nullptr;
}

void HostWindow::run_command(const std::function<void()>& command) {
  // Commands do not nest: a conversion lets messages through while it runs.
  if (busy_) return;
  busy_ = true;
  area_->setEnabled(false);
  // The views read nothing while the command works on the model.
  for (DocumentView* v : views()) v->set_paused(true);
  modal_reading_.start();
  try {
    // A command's long steps (reopening a document after a conversion) leave the
    // window painting and answering.
    EventsMeanwhile events;
    command();
  } catch (const std::exception& e) {
    QMessageBox::critical(this, kHostName, QString::fromUtf8(e.what()));
  }
  {
    // Bringing the windows in line reads the documents' text (a document opened again
    // is compared with the one closed), which takes its while for a large one: still
    // busy, the window answering.
    EventsMeanwhile events;
    sync_with_model();
  }
  modal_reading_.stop();
  area_->setEnabled(true);
  busy_ = false;
  for (DocumentView* v : views()) v->set_paused(false);
  show_model_active_window();
}

void HostWindow::read_under_modal_window() {
  // A command that waits for the user in a modal window (the about box, a question) is
  // not working on the model meanwhile: a document it has left as the window read it
  // goes on being read. Any change (its text, its view, closed for a conversion's copy)
  // holds the reading until the command has ended.
  const bool waiting = QApplication::activeModalWidget() != nullptr;
  for (DocumentView* v : views()) {
    const auto& document = v->word_document();
    const auto known = shown_.find(document.get());
    v->set_paused(!waiting || document->is_closed() || known == shown_.end() || ShownOf(*document) != known->second);
  }
}

QMdiSubWindow* HostWindow::add_view(const std::shared_ptr<word::Document>& document) {
  auto* view = new DocumentView(document);
  view->setObjectName(QStringLiteral("DocumentView"));
  QMdiSubWindow* sub = area_->addSubWindow(view);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  QString caption = Q(document->Name());
  try {
    if (document->ActiveWindow()->Type() == 1) caption += tr(" (Template)");
  } catch (const word::Error& e) {
    brv::debug_output_error("Window type not read", e);
  }
  sub->setWindowTitle(caption);
  sub->installEventFilter(this);
  connect(view, &DocumentView::selection_moved, this, &HostWindow::update_status);
  connect(view, &DocumentView::load_progress, this, &HostWindow::on_load_progress);
  on_load_progress(view->percent_loaded(), !view->loading());
  shown_[document.get()] = ShownOf(*document);
  sub->showMaximized();
  return sub;
}

bool HostWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Close) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(watched)) {
      auto* view = qobject_cast<DocumentView*>(sub->widget());
      if (view && !view->word_document()->is_closed()) {
        // The window goes only when its document has closed (sync_with_model); a click
        // while the window is busy is not kept for later.
        event->ignore();
        if (busy_) return true;
        auto document = view->word_document();
        QMetaObject::invokeMethod(this, [this, document] { run_command([this, document] { close_document(document); }); },
                                  Qt::QueuedConnection);
        return true;
      }
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

std::vector<DocumentView*> HostWindow::views() const {
  std::vector<DocumentView*> out;
  for (QMdiSubWindow* sub : area_->subWindowList())
    if (auto* v = qobject_cast<DocumentView*>(sub->widget())) out.push_back(v);
  return out;
}

DocumentView* HostWindow::view_of(const word::Document* document) const {
  for (DocumentView* v : views())
    if (v->word_document().get() == document) return v;
  return nullptr;
}

DocumentView* HostWindow::active_view() const {
  QMdiSubWindow* sub = area_->activeSubWindow();
  if (!sub) sub = area_->currentSubWindow();
  if (sub) return qobject_cast<DocumentView*>(sub->widget());
  // The area makes no window active while the main window is not (a document opened at
  // start-up, before the window manager has given it the focus): the object model's
  // active document is the one in front.
  if (app_->Documents()->Count() == 0) return nullptr;
  try {
    auto active = app_->ActiveWindow();
    for (DocumentView* v : views())
      if (!v->word_document()->is_closed() && v->word_document()->ActiveWindow() == active) return v;
  } catch (const word::Error& e) {
    brv::debug_output_error("Active document not found", e);
  }
  return nullptr;
}

void HostWindow::sync_with_model() {
  const auto documents = app_->Documents()->Enumerate().items;
  auto is_open = [&documents](DocumentView* v) {
    return !v->word_document()->is_closed() &&
           std::find(documents.begin(), documents.end(), v->word_document()) != documents.end();
  };
  // A document closed and opened again with the same text (a conversion works on a copy,
  // then opens the user's document again) keeps its window: the text shown, the place,
  // the tab.
  std::vector<DocumentView*> closed;
  for (DocumentView* v : views())
    if (!is_open(v)) closed.push_back(v);
  std::vector<DocumentView*> rebound;
  for (const auto& d : documents) {
    if (closed.empty() || view_of(d.get())) continue;
    for (auto it = closed.begin(); it != closed.end(); ++it) {
      auto known = shown_.find((*it)->word_document().get());
      if (known == shown_.end() || !ShowsTheSame(*(*it)->word_document()->model(), known->second, *d)) continue;
      shown_.erase(known);
      shown_[d.get()] = ShownOf(*d);
      (*it)->rebind(d);
      rebound.push_back(*it);
      closed.erase(it);
      break;
    }
  }
  for (DocumentView* v : views()) {
    if (is_open(v)) continue;
    shown_.erase(v->word_document().get());
    auto* sub = qobject_cast<QMdiSubWindow*>(v->parentWidget());
    if (sub) {
      sub->removeEventFilter(this);
      area_->removeSubWindow(sub);
      // The view goes at once: its text would otherwise go on being laid out for
      // nothing while the next document is read. The closed document itself goes in a
      // turn of its own (a large one takes its while).
      QTimer::singleShot(0, this, [closed = v->word_document()] {});
      delete v;
      sub->deleteLater();
    }
  }
  std::optional<BusyScope> reading;
  for (const auto& d : documents) {
    if (view_of(d.get())) continue;
    if (!reading) reading.emplace(busy_);
    add_view(d);
  }
  for (DocumentView* v : views()) {
    const Shown now = ShownOf(*v->word_document());
    auto& known = shown_[v->word_document().get()];
    if (now != known) {
      known = now;
      if (!reading) reading.emplace(busy_);
      v->rebuild();
      if (auto* sub = qobject_cast<QMdiSubWindow*>(v->parentWidget())) sub->setWindowTitle(Q(v->word_document()->Name()));
    } else if (std::find(rebound.begin(), rebound.end(), v) == rebound.end()) {
      v->show_model_selection();
    }
  }
  show_model_active_window();
}

void HostWindow::show_model_active_window() {
  // The object model's active window is the one in front. The document area takes no
  // activation while a command runs (it is disabled), so this runs again afterwards.
  if (app_->Documents()->Count() > 0) {
    try {
      auto active = app_->ActiveWindow();
      auto doc = active ? active->Type() == 0 ? active->Document() : nullptr : nullptr;
      for (DocumentView* v : views()) {
        const bool match = doc ? v->word_document() == doc : v->word_document()->ActiveWindow() == active;
        if (match && active_view() != v) {
          activating_ = true;
          area_->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(v->parentWidget()));
          activating_ = false;
        }
      }
    } catch (const word::Error& e) {
      brv::debug_output_error("Active document not followed", e);
    }
  }
  update_title();
}

void HostWindow::on_subwindow_activated(QMdiSubWindow* window) {
  if (!window || activating_) {
    update_title();
    return;
  }
  if (auto* v = qobject_cast<DocumentView*>(window->widget())) {
    if (!v->word_document()->is_closed()) {
      activating_ = true;
      try {
        v->word_document()->ActiveWindow()->Activate();
      } catch (const word::Error& e) {
        brv::debug_output_error("Document window not activated", e);
      }
      activating_ = false;
    }
  }
  update_title();
}

void HostWindow::update_title() {
  DocumentView* v = active_view();
  QString caption;
  if (v && !v->word_document()->is_closed()) {
    try {
      caption = Q(v->word_document()->ActiveWindow()->Caption());
    } catch (const word::Error& e) {
      brv::debug_output_error("Window caption not read", e);
    }
  }
  setWindowTitle(caption.isEmpty() ? kHostName : caption + Q(kHostTitleSuffix));
}

void HostWindow::update_status(int start, int end) {
  status_->setText(tr("Selection: %1 - %2").arg(start).arg(end));
}

void HostWindow::on_load_progress(int percent, bool done) {
  // The bar shows while any view is still reading its document.
  bool loading = !done;
  int least = done ? 100 : percent;
  for (DocumentView* v : views()) {
    if (!v->loading()) continue;
    loading = true;
    least = std::min(least, v->percent_loaded());
  }
  progress_->setVisible(loading);
  if (!loading) return;
  progress_->setRange(0, 100);
  progress_->setFormat(tr("Reading the document: %p%"));
  progress_->setValue(least);
}

bool HostWindow::open_document(const QString& file) {
  std::optional<QString> failure;
  const QString opening = tr("Opening %1").arg(QFileInfo(file).fileName());
  {
    // Opening has no measure of its own: the bar runs without one until the text is read,
    // and the status bar says what is being opened (a running bar shows no text).
    progress_->setRange(0, 0);
    progress_->setFormat(opening);
    progress_->show();
    status_->setText(opening);
    BusyScope reading(busy_);
    try {
      app_->Documents()->Open(U(QFileInfo(file).absoluteFilePath()));
    } catch (const std::exception& e) {
      failure = QString::fromUtf8(e.what());
    }
    if (!failure) sync_with_model();
  }
  on_load_progress(100, true);
  if (status_->text() == opening) status_->clear();
  // The message comes after the busy cursor has gone.
  // A reason that names the file already is shown as it stands.
  if (failure)
    QMessageBox::warning(this, kHostName,
                         failure->startsWith(tr("Cannot open ")) ? *failure : tr("Cannot open %1:\n%2").arg(file, *failure));
  return !failure;
}

bool HostWindow::save_document(const std::shared_ptr<word::Document>& document) {
  if (document->Path().empty()) {
    const QString file = QFileDialog::getSaveFileName(this, tr("Save As"), Q(document->Name()) + ".docx", kFileFilter);
    return !file.isEmpty() && save_document_as(document, file);
  }
  try {
    document->Save();
  } catch (const std::exception& e) {
    QMessageBox::warning(this, kHostName, tr("Cannot save %1:\n%2").arg(Q(document->FullName()), e.what()));
    return false;
  }
  return true;
}

bool HostWindow::save_document_as(const std::shared_ptr<word::Document>& document, const QString& file) {
  try {
    document->SaveAs(U(QFileInfo(file).absoluteFilePath()), FormatFor(file));
  } catch (const std::exception& e) {
    QMessageBox::warning(this, kHostName, tr("Cannot save %1:\n%2").arg(file, e.what()));
    return false;
  }
  return true;
}

bool HostWindow::close_document(const std::shared_ptr<word::Document>& document) {
  if (document->is_closed()) return true;
  if (!document->Saved()) {
    const auto answer = QMessageBox::question(
        this, kHostName, tr("Do you want to save the changes to %1?").arg(Q(document->Name())),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Cancel) return false;
    if (answer == QMessageBox::Yes && !save_document(document)) return false;
  }
  try {
    document->Close(word::wd::wdDoNotSaveChanges);
  } catch (const std::exception&) {
    // Kept open: an add-in's DocumentBeforeClose cancelled the close.
    return false;
  }
  return true;
}

QString HostWindow::open_filter() const {
  // .doc, .rtf and .odt open through LibreOffice when it is there.
  if (word::convert::find_soffice(app_->settings().soffice_path).empty()) return kFileFilter;
  return tr("Word documents (*.docx *.docm *.dotx *.dotm *.doc *.rtf *.odt);;All files (*)");
}

void HostWindow::file_open() {
  const QStringList files = QFileDialog::getOpenFileNames(this, tr("Open"), {}, open_filter());
  for (const QString& f : files) open_document(f);
}

void HostWindow::file_save() {
  if (DocumentView* v = active_view()) save_document(v->word_document());
}

void HostWindow::file_save_as() {
  DocumentView* v = active_view();
  if (!v) return;
  const QString file = QFileDialog::getSaveFileName(this, tr("Save As"), Q(v->word_document()->FullName()), kFileFilter);
  if (!file.isEmpty()) save_document_as(v->word_document(), file);
}

void HostWindow::file_close() {
  if (DocumentView* v = active_view()) close_document(v->word_document());
}

void HostWindow::copy_selection_text() {
  if (DocumentView* v = active_view()) v->copy();
}

void HostWindow::answer_close_request() {
  QWidget* front = QApplication::activeModalWidget();
  if (!front) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->objectName() == kProgressWindowName) front = w;
  }
  if (!front && !busy_) {
    close();
    return;
  }
  if (front && front->objectName() == kProgressWindowName) {
    front->close();
    return;
  }
  if (!front) {
    QMessageBox::information(this, kHostName,
                             tr("%1 cannot close while a command runs.\nClose it when the command has ended.").arg(kHostName));
    return;
  }
  // The window in front is named below a fixed sentence. In front of a window of an
  // add-in, the box is the add-in's: its translation reaches the sentence, as it reaches
  // the window the user looks at.
  QMessageBox box(QMessageBox::Information, kHostName,
                  QStringLiteral("Brenvolta Host cannot close while this window is open. Close it first:"),
                  QMessageBox::Ok, front);
  box.setInformativeText(QStringLiteral("\"") + front->windowTitle() + QStringLiteral("\""));
  for (const QWidget* w = front; w; w = w->parentWidget())
    if (w->property(kAddInWindowProperty).toBool()) box.setProperty(kAddInWindowProperty, true);
  box.exec();
}

void HostWindow::closeEvent(QCloseEvent* event) {
  if (busy_) {
    event->ignore();
    QMetaObject::invokeMethod(this, &HostWindow::answer_close_request, Qt::QueuedConnection);
    return;
  }
  busy_ = true;
  for (const auto& d : app_->Documents()->Enumerate().items) {
    if (!close_document(d)) {
      busy_ = false;
      sync_with_model();
      event->ignore();
      return;
    }
  }
  busy_ = false;
  keep_place();
  stop();
  event->accept();
  QApplication::quit();
}

void HostWindow::dragEnterEvent(QDragEnterEvent* event) {
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile() && IsWordFileName(url.toLocalFile())) {
      event->acceptProposedAction();
      return;
    }
}

void HostWindow::dropEvent(QDropEvent* event) {
  QStringList files;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile() && IsWordFileName(url.toLocalFile())) files << url.toLocalFile();
  event->acceptProposedAction();
  QMetaObject::invokeMethod(
      this, [this, files] { run_command([this, files] { for (const QString& f : files) open_document(f); }); },
      Qt::QueuedConnection);
}

void HostWindow::model_set_visible(bool visible) {
  if (visible) show();
  else hide();
}

void HostWindow::model_activate_window(const std::u16string& caption) {
  if (activating_) return;
  for (DocumentView* v : views()) {
    if (v->word_document()->is_closed() || v->word_document()->Name() != caption) continue;
    activating_ = true;
    area_->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(v->parentWidget()));
    activating_ = false;
    update_title();
    return;
  }
}

void HostWindow::model_scroll_into_view(const std::u16string& caption, std::int32_t start, std::int32_t end,
                                        bool start_first) {
  for (DocumentView* v : views()) {
    if (v->word_document()->is_closed() || v->word_document()->Name() != caption) continue;
    v->scroll_to(start, end, start_first);
    return;
  }
}

void HostWindow::model_command_bar_changed(const std::u16string& name, bool enabled, bool visible) {
  if (QToolBar* bar = command_bar(Q(name))) {
    bar->setEnabled(enabled);
    bar->setVisible(visible);
  }
}

}  // namespace brv::host
