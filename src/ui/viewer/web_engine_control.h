#pragma once
// The browser control over Qt WebEngine: a private, off-the-record profile without a
// cache, pages that may not open windows, reach the clipboard, ask for permissions or
// show their own dialog boxes, and every request checked by the local-content policy.
#include "ui/viewer/browser_control.h"

namespace brv {

std::unique_ptr<IBrowserControl> CreateWebEngineControl(QWidget* parent);

}  // namespace brv
