#pragma once
// The add-in's windows run on the thread of the host's windows; a call from another
// thread (the updater's worker) is carried there and waited for. Also the message
// constants as Qt text.
#include <QCoreApplication>
#include <QThread>
#include <string_view>
#include <utility>

#include "base/messages.h"
#include "ui/common/qt_text.h"

namespace brv::ui {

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
