// libbrenvolta-ui.so: the add-in's windows. The add-in loads it the first time a
// command needs a window; its one export hands out the windows.
#include <QApplication>
#include <memory>

#include "ui/windows/addin_windows_qt.h"

extern "C" brv::IAddInWindows* brv_open_windows(const brv::WindowsContext* context) {
  // Windows need the host's application object; a process without one has no desktop.
  if (!context || !qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
  static std::unique_ptr<brv::ui::QtAddInWindows> windows;
  if (!windows) windows = std::make_unique<brv::ui::QtAddInWindows>(*context);
  return windows.get();
}
