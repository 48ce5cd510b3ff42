/*
 * Implements the updater's windows and the bridge between threads. RunUpdateCheck shows the
 * progress window modally on the main thread and runs the check on a worker. The worker reaches
 * the user only through QtUpdaterUi: progress is posted to the window without waiting, while
 * prompts, message boxes and the hand-over run synchronously on the main thread. When the check
 * returns or throws, the worker queues Finish, which lets the window close. exec then returns and
 * the worker is joined. Cancel only sets a flag that the check reads through AbortRequested.
 */
#include "ui/app/update_dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <system_error>
#include <thread>

#include "platform/strings.h"
#include "services/debug_trace.h"
#include "base/messages.h"
#include "ui/app/app_messages.h"
#include "ui/app/caption_translator.h"
#include "ui/app/link_label.h"
#include "ui/common/qt_text.h"

namespace brv {

namespace {

QLabel* BoldLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont f = label->font();
  f.setBold(true);
  label->setFont(f);
  return label;
}

// Runs `f` on the main thread and waits for its result (directly when already there).
template <class F>
auto OnMainThread(F f) -> decltype(f()) {
  // On the main thread f is called directly, because a blocking queued call to the thread's own
  // event loop would deadlock.
  if (QThread::currentThread() == qApp->thread()) return f();
  if constexpr (std::is_void_v<decltype(f())>) {
    QMetaObject::invokeMethod(qApp, f, Qt::BlockingQueuedConnection);
  } else {
    // Capturing result by reference is sound: the blocking call returns only after the lambda has
    // run and assigned it.
    decltype(f()) result{};
    QMetaObject::invokeMethod(qApp, [&] { result = f(); }, Qt::BlockingQueuedConnection);
    return result;
  }
}

// The updater's calls from its worker, answered by the windows on the main thread.
class QtUpdaterUi : public IUpdaterUi {
 public:
  // The window is held through a QPointer, which becomes null once the window is destroyed. app_,
  // desktop_ and services_ are references to RunUpdateCheck's locals, and that function joins the
  // worker before they go out of scope.
  QtUpdaterUi(TUpdateProgressWindow& window, const TAppData& app, const TUpdateDesktop& desktop,
              IDialogServices& services)
      : window_(&window), app_(app), desktop_(desktop), services_(services) {}

  // Progress goes without waiting; the window may be gone by the time it arrives.
  void ShowFiles(const std::u16string& url, const std::u16string& target) override {
    post([url, target](TUpdateProgressWindow& w) { w.ShowFiles(Q(url), Q(target)); });
  }
  void SetAction(const std::u16string& text) override {
    post([text](TUpdateProgressWindow& w) { w.SetAction(Q(text)); });
  }
  void SetPosition(double percent) override {
    post([percent](TUpdateProgressWindow& w) { w.SetPosition(percent); });
  }
  // Read from the worker thread; it is false once the window is gone, and abort_ is atomic for
  // this cross-thread read.
  bool AbortRequested() override { return window_ && window_->AbortRequested(); }

  // Returns the Choice as an int: 0 do not update, 1 update now, 2 view the change log. Each
  // dialog is owned by the progress window.
  int PromptUpdate(const TUpdateOffer& offer) override {
    return OnMainThread([&] {
      TfmUpdatePrompt prompt(app_, offer, desktop_.OpenUrl, window_, &services_);
      services_.RunModal(prompt);
      // choice_ starts as DoNotUpdate, so closing the prompt with Esc or the close box yields 0.
      return static_cast<int>(prompt.Chosen());
    });
  }
  bool ShowChangeLog(const TUpdateOffer& offer, const std::u16string& text) override {
    return OnMainThread([&] {
      TfmChangeLog log(TfmChangeLog::Mode::ChangeLog, app_, offer, Q(text), window_, &services_);
      // True only when RunModal reports mrOk; declining, Esc or the close box give false.
      return services_.RunModal(log) == mrOk;
    });
  }
  bool ShowLicense(const std::u16string& text) override {
    return OnMainThread([&] {
      // The offer is left empty because the licence mode does not use it.
      TfmChangeLog license(TfmChangeLog::Mode::LicenseAgreement, app_, {}, Q(text), window_, &services_);
      return services_.RunModal(license) == mrOk;
    });
  }
  void Report(const std::u16string& text, bool error, bool box) override {
    // Traced whenever debug tracing is on, even when no box is asked for.
    if (DebugTraceActive()) DebugOut(text);
    if (!box) return;
    OnMainThread([&] {
      // The window is painted whole before the box covers part of it: a check that fails
      // at once would otherwise leave it half drawn (black) behind the box.
      if (window_) {
        QCoreApplication::sendPostedEvents(window_);
        window_->repaint();
      }
      // The box is owned by the progress window, or has no owner if the QPointer has gone null.
      services_.MessageBox(window_, Q(text), AppTitle(), kMbOk | (error ? kMbIconError : kMbIconInformation));
    });
  }
  bool HandOver(const std::u16string& file) override {
    // A caller-supplied HandOver takes precedence over the default.
    return OnMainThread([&] { return desktop_.HandOver ? desktop_.HandOver(Q(file)) : HandOverToDesktop(Q(file)); });
  }
  void RunOnMainThread(const std::function<void()>& f) override { OnMainThread([&] { f(); }); }

 private:
  template <class F>
  void post(F f) {
    // The posted lambda holds its own QPointer and value copies of its arguments. It checks the
    // pointer on the main thread, so updates that arrive after the window is destroyed are
    // dropped.
    QPointer<TUpdateProgressWindow> window = window_.data();
    QMetaObject::invokeMethod(
        qApp,
        [window, f] {
          if (window) f(*window);
        },
        Qt::QueuedConnection);
  }

  QPointer<TUpdateProgressWindow> window_;
  const TAppData& app_;
  const TUpdateDesktop& desktop_;
  IDialogServices& services_;
};

}  // namespace

TfmUpdatePrompt::TfmUpdatePrompt(const TAppData& app, const TUpdateOffer& offer,
                                 std::function<void(const QString&)> open_url, QWidget* owner,
                                 IDialogServices* services)
    : BrvDialog(owner, services) {
  EnsureAppMessages();
  setObjectName(QStringLiteral("fmUpdatePrompt"));
  setWindowTitle(Q(msg_fmt("sUpdateCaptionS", {app.ProductName})));
  auto* layout = new QVBoxLayout(this);
  auto* intro = new QLabel(QStringLiteral("A new version of the program is available."), this);
  layout->addWidget(intro);
  auto* versions = new QFormLayout;
  lbYourVersion = new QLabel(Q(offer.RunningVersion), this);
  lbNewVersion = new QLabel(Q(offer.OfferedVersion), this);
  versions->addRow(BoldLabel(QStringLiteral("Your version:"), this), lbYourVersion);
  versions->addRow(BoldLabel(QStringLiteral("New version:"), this), lbNewVersion);
  layout->addLayout(versions);
  // The link opens the home page address set just below, not its caption, through the open_url it
  // is given.
  lbHomepage = new LinkLabel(QStringLiteral("Visit program's homepage"), std::move(open_url), this);
  lbHomepage->SetUrl(Q(app.HomePageUrl));
  layout->addWidget(lbHomepage);
  auto* buttons = new QHBoxLayout;
  btnUpdateNow = new QPushButton(QStringLiteral("Update Now"), this);
  btnDoNotUpdate = new QPushButton(QStringLiteral("Do not update"), this);
  btnViewChangeLog = new QPushButton(QStringLiteral("View Change Log"), this);
  btnUpdateNow->setDefault(true);
  buttons->addWidget(btnViewChangeLog);
  buttons->addStretch();
  buttons->addWidget(btnUpdateNow);
  buttons->addWidget(btnDoNotUpdate);
  layout->addLayout(buttons);
  // Only DoNotUpdate rejects; both other buttons accept, so callers must read Chosen() to tell
  // Update Now from View Change Log.
  auto choose = [this](Choice c) {
    choice_ = c;
    c == DoNotUpdate ? reject() : accept();
  };
  connect(btnUpdateNow, &QPushButton::clicked, this, [choose] { choose(UpdateNow); });
  connect(btnDoNotUpdate, &QPushButton::clicked, this, [choose] { choose(DoNotUpdate); });
  connect(btnViewChangeLog, &QPushButton::clicked, this, [choose] { choose(ViewChangeLog); });
}

TfmChangeLog::TfmChangeLog(Mode mode, const TAppData& app, const TUpdateOffer& offer, const QString& text,
                           QWidget* owner, IDialogServices* services)
    : BrvDialog(owner, services) {
  EnsureAppMessages();
  const bool log = mode == Mode::ChangeLog;
  setObjectName(QStringLiteral("fmChangeLog"));
  auto* layout = new QVBoxLayout(this);
  lbInfo = new QLabel(this);
  lbInfo->setWordWrap(true);
  meText = new QPlainTextEdit(text, this);
  meText->setReadOnly(true);
  btnYes = new QPushButton(this);
  btnNo = new QPushButton(this);
  if (log) {
    setWindowTitle(Q(msg_fmt("sChangeLogCaptionS", {app.ProductName})));
    // The fixed sentence goes through TrCaption, and the running version is appended from its
    // message.
    lbInfo->setText(TrCaption(QStringLiteral("Below you see what has changed in the new version.")) +
                    Q(msg_fmt("sYourVersionIsS", {offer.RunningVersion})));
    btnYes->setText(QStringLiteral("Update Now"));
    btnNo->setText(QStringLiteral("Do not update"));
  } else {
    setWindowTitle(QStringLiteral("License Agreement"));
    lbInfo->setText(QStringLiteral("Below you see license agreement for the program. Read it carefully, and press "
                                   "Accept button to continue the installation. If you do not agree to it, press "
                                   "Decline button."));
    btnYes->setText(QStringLiteral("Accept"));
    btnNo->setText(QStringLiteral("Decline"));
  }
  layout->addWidget(lbInfo);
  layout->addWidget(meText, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnYes);
  buttons->addWidget(btnNo);
  layout->addLayout(buttons);
  // Nothing is accepted by pressing Enter by mistake.
  btnNo->setDefault(true);
  connect(btnYes, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnNo, &QPushButton::clicked, this, &QDialog::reject);
  // The size is set after the layout is filled, so it overrides the layout's own initial size.
  resize(560, 420);
}

// A plain QDialog rather than a BrvDialog, so it is run with exec and takes no dialog services.
TUpdateProgressWindow::TUpdateProgressWindow(const TAppData& app, QWidget* owner) : QDialog(owner) {
  MarkAddInWindow(this);
  EnsureAppMessages();
  setObjectName(QStringLiteral("fmUpdateProgress"));
  setWindowTitle(Q(msg_fmt("sUpdatingS", {app.ProductName})));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  auto* layout = new QVBoxLayout(this);
  auto* files = new QFormLayout;
  lbUrl = new QLabel(this);
  lbTarget = new QLabel(this);
  for (QLabel* l : {lbUrl, lbTarget}) {
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The minimum width gives ShowFiles a real width to elide to.
    l->setMinimumWidth(420);
  }
  files->addRow(new QLabel(QStringLiteral("URL:"), this), lbUrl);
  files->addRow(new QLabel(Q(msg("sTargetFile")), this), lbTarget);
  layout->addLayout(files);
  lbAction = new QLabel(this);
  layout->addWidget(lbAction);
  pbProgress = new QProgressBar(this);
  pbProgress->setRange(0, 100);
  layout->addWidget(pbProgress);
  auto* buttons = new QHBoxLayout;
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  buttons->addStretch();
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);
  connect(btnCancel, &QPushButton::clicked, this, &TUpdateProgressWindow::reject);
}

void TUpdateProgressWindow::ShowFiles(const QString& url, const QString& target) {
  // Long text is cut in the middle to the label's current width, keeping both ends. The full text
  // goes into the tooltip.
  lbUrl->setText(fontMetrics().elidedText(url, Qt::ElideMiddle, lbUrl->width()));
  lbUrl->setToolTip(url);
  lbTarget->setText(fontMetrics().elidedText(target, Qt::ElideMiddle, lbTarget->width()));
  lbTarget->setToolTip(target);
}

void TUpdateProgressWindow::SetAction(const QString& text) { lbAction->setText(text); }

void TUpdateProgressWindow::SetPosition(double percent) {
  if (percent < 0) {
    // Any negative value selects this mode; -1 gives a range of 0 to 0.
    pbProgress->setRange(0, 0);  // a bar that moves without end: the size is unknown
    return;
  }
  // The range is restored because an earlier negative call may have set it to 0 to 0. Values are
  // clamped, then truncated: 150 shows 100, and 42.9 shows 42.
  pbProgress->setRange(0, 100);
  pbProgress->setValue(static_cast<int>(std::clamp(percent, 0.0, 100.0)));
}

void TUpdateProgressWindow::reject() {
  // Cancel, Esc and the close box ask the check to stop; the window stays until it has.
  if (finished_) {
    QDialog::reject();
    return;
  }
  // Disabling Cancel makes repeated presses do nothing while the check winds down.
  abort_ = true;
  btnCancel->setEnabled(false);
}

void TUpdateProgressWindow::Finish() {
  // Set before accept, so a later reject closes at once. accept ends the exec in RunUpdateCheck.
  finished_ = true;
  QDialog::accept();
}

bool HandOverToDesktop(const QString& file) {
  const QFileInfo info(file);
  const QString suffix = info.suffix().toLower();
  // The extension is lowercased first, so "Tool.DEB" also counts as a package.
  if (suffix == QStringLiteral("deb") || suffix == QStringLiteral("rpm"))
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
  // Any other file opens its containing folder: "/tmp/x.tar.gz" opens "/tmp".
  return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absolutePath()));
}

void RunUpdateCheck(QWidget* owner, const TAppData& app, const std::function<void(IUpdaterUi&)>& check,
                    const TUpdateDesktop& desktop, IDialogServices* services) {
  IDialogServices& dialogs = ServicesOr(services);
  TUpdateProgressWindow window(app, owner);
  QtUpdaterUi ui(window, app, desktop, dialogs);
  // Declared before the timer lambda that assigns it, so it outlives the thread start and can be
  // joined after exec.
  std::thread worker;
  // The start waits until exec's event loop is running. A Finish from a failed start then really
  // ends exec, and the worker's blocking calls can be served.
  QTimer::singleShot(0, &window, [&] {
    try {
      worker = std::thread([&] {
        SetThreadName("Updating");
        try {
          check(ui);
        } catch (const std::exception& e) {
          // An exception from the check becomes an error box through the bridge; the window is
          // still finished afterwards.
          ui.Report(from_utf8(e.what()), true, true);
        }
        // Queued to the window's thread, so Finish runs on the main thread after everything the
        // worker posted earlier.
        QMetaObject::invokeMethod(&window, [&window] { window.Finish(); }, Qt::QueuedConnection);
      });
    } catch (const std::system_error&) {
      dialogs.MessageBox(&window, Q(msg("sErrorCreatingThread")), AppTitle(), kMbOk | kMbIconError);
      window.Finish();
    }
  });
  window.exec();
  // The worker may still be running after it has queued Finish. Joining here ensures it has ended
  // before window and ui are destroyed.
  if (worker.joinable()) worker.join();
}

}  // namespace brv
