#include "host/desktop_services_qt.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include "platform/process.h"

namespace brv::host {

namespace {

QString Q(const std::u16string& s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }
std::u16string U(const QString& s) { return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), s.size()); }

bool StartsWithCi(const std::u16string& s, std::u16string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char16_t c = s[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// The button of a message-box answer.
QMessageBox::StandardButton QtButton(int answer) {
  switch (answer) {
    case kIdCancel: return QMessageBox::Cancel;
    case kIdYes: return QMessageBox::Yes;
    case kIdNo: return QMessageBox::No;
    default: return QMessageBox::Ok;
  }
}

}  // namespace

bool IsOpenableUrl(const std::u16string& url) {
  for (std::u16string_view scheme : {std::u16string_view(u"https:"), std::u16string_view(u"mailto:")}) {
    if (StartsWithCi(url, scheme) && url.size() > scheme.size()) return true;
  }
  return false;
}

QtDesktopServices::QtDesktopServices(QWidget* main_window) : main_(main_window) {}

QWidget* QtDesktopServices::dialog_parent() const {
  if (QWidget* active = QApplication::activeWindow()) return active;
  return main_ && main_->isVisible() ? main_.data() : nullptr;
}

int QtDesktopServices::message_box(const std::u16string& text, const std::u16string& caption, int flags) {
  QMessageBox box(dialog_parent());
  // The add-in's message: its buttons follow the add-in's language.
  box.setProperty(kAddInWindowProperty, true);
  box.setWindowTitle(Q(caption));
  box.setText(Q(text));
  switch (flags & kMbIconMask) {
    case kMbIconError: box.setIcon(QMessageBox::Critical); break;
    case kMbIconQuestion: box.setIcon(QMessageBox::Question); break;
    case kMbIconWarning: box.setIcon(QMessageBox::Warning); break;
    case kMbIconInformation: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  const std::vector<int> answers = MessageBoxAnswers(flags);
  QMessageBox::StandardButtons all;
  for (int answer : answers) all |= QtButton(answer);
  box.setStandardButtons(all);
  box.setDefaultButton(QtButton(MessageBoxDefaultAnswer(flags)));
  const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
  for (int answer : answers)
    if (QtButton(answer) == pressed) return answer;
  return MessageBoxCloseAnswer(flags);
}

bool QtDesktopServices::set_clipboard_text(const std::u16string& text, bool html) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return false;
  auto* data = new QMimeData;
  data->setText(Q(text));
  if (html) data->setHtml(Q(text));
  clipboard->setMimeData(data);
  return true;
}

bool QtDesktopServices::open_url(const std::u16string& url) {
  if (!IsOpenableUrl(url)) return false;
  const QUrl target(Q(url), QUrl::StrictMode);
  if (!target.isValid()) return false;
  open_or_say(target);
  return true;
}

bool QtDesktopServices::open_help_page(const std::string& file, const std::string& anchor) {
  QUrl target = QUrl::fromLocalFile(QString::fromStdString(file));
  if (!anchor.empty()) target.setFragment(QString::fromStdString(anchor));
  open_or_say(target);
  return true;
}

void QtDesktopServices::open_or_say(const QUrl& target) {
  // The opener's end is heard later, on the window thread: the user is told, with the
  // address, so that it can be opened by hand.
  const QString address = target.toString();
  QPointer<QWidget> main = main_;
  brv::open_with_desktop_watched(target.toString(QUrl::FullyEncoded).toStdString(), [address, main] {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [address, main] {
          QWidget* parent = QApplication::activeWindow();
          if (!parent && main && main->isVisible()) parent = main;
          QMessageBox::warning(parent, QApplication::applicationDisplayName(),
                               QObject::tr("Unable to open %1.").arg(address));
        },
        Qt::QueuedConnection);
  });
}

int QtDesktopServices::start_program(const std::string& file, const std::vector<std::string>& arguments,
                                     const std::string& folder) {
  return brv::start_program(file, arguments, folder);
}

void QtDesktopServices::report_crash(const std::u16string& title, const std::u16string& text) {
  QMessageBox::critical(dialog_parent(), Q(title), Q(text));
}

std::u16string QtDesktopServices::active_window_title() {
  if (QWidget* active = QApplication::activeWindow()) return U(active->windowTitle());
  return main_ ? U(main_->windowTitle()) : std::u16string();
}

void QtDesktopServices::process_messages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void QtDesktopServices::request_quit() {
  if (main_) QMetaObject::invokeMethod(main_.data(), "close", Qt::QueuedConnection);
}

void QtDesktopServices::enable_main_window(bool enabled) {
  if (!enabled) {
    if (disabled_depth_++ > 0 || !main_) return;
    // The window's own parts, not the window: disabling a window disables the dialogs
    // it owns as well. Parts already disabled stay as they are afterwards.
    for (QWidget* part : main_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (part->isWindow() || !part->isEnabled()) continue;
      part->setEnabled(false);
      disabled_.emplace_back(part);
    }
    return;
  }
  if (disabled_depth_ == 0 || --disabled_depth_ > 0) return;
  for (const QPointer<QWidget>& part : disabled_)
    if (part) part->setEnabled(true);
  disabled_.clear();
}

}  // namespace brv::host
