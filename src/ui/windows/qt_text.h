#pragma once
// Text between the system's wide strings and Qt's, and work handed to the window thread.
#include <QCoreApplication>
#include <QString>
#include <QThread>
#include <string>
#include <utility>

#include "services/messages.h"

namespace brv::ui {

inline QString Q(const std::u16string& s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }
inline std::u16string U(const QString& s) {
  return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size()));
}
// A message constant in the current language.
inline QString M(std::string_view name) { return Q(msg(name)); }

// Runs `f` on the thread of the windows and waits for it.
template <typename F>
void OnWindowThread(F&& f) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread()) {
    f();
    return;
  }
  QMetaObject::invokeMethod(app, std::forward<F>(f), Qt::BlockingQueuedConnection);
}

}  // namespace brv::ui
