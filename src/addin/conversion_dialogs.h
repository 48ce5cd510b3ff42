#pragma once
// The questions and windows of an interactive conversion, on the desktop: message boxes
// through the desktop's services, the options dialog through the add-in's windows.
#include <memory>

#include "engine/entry.h"

namespace brv {

class IDesktopServices;
class IAddInWindows;

class InteractiveDialogs : public OptionsFileDialogs {
 public:
  // Either may be null: no desktop answers No to questions; without windows the
  // conversion uses the saved options.
  InteractiveDialogs(std::shared_ptr<IDesktopServices> desktop, IAddInWindows* windows);

  // The options dialog on the current options; without it the user is told that the
  // saved options are used.
  bool ShowOptionsDialog(TOpt& options, EngineResultInfo& names) override;
  // Writes the options back to "options.ini" when the dialog changed them.
  void SaveOptions(const TOpt& options) override;
  int MessageBox(const std::u16string& text, const std::u16string& caption, int flags) override;
  int AskQuestion(const std::u16string& text) override;

  bool options_changed() const { return changed_; }

 private:
  std::shared_ptr<IDesktopServices> desktop_;
  IAddInWindows* windows_;
  bool changed_ = false;
};

}  // namespace brv
