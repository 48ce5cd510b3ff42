#pragma once
// Every nested modal window of the dialogs, the source editor and the result viewer
// (message boxes, file and folder choosers, the sub-editors themselves, help) goes through
// this seam, so a test can answer them without a nested event loop: QtDialogServices shows
// the real thing, a scripted fake answers from a queue. The windows take the services from
// their caller and never reach for a global. Message boxes use the program's one set of
// flags and answers (platform/message_box.h).
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "platform/message_box.h"

class QDialog;
class QWidget;

namespace brv {

// Results of the modal dialogs; a message box answers with kId* (the same values).
enum ModalResult : int {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
  mrAll = 8,
  mrNoToAll = 9,
  mrYesToAll = 10,
};

// A file chooser. Filter in the "Caption|*.a;*.b|Caption|*.*" form of the option texts.
struct FileDialogSpec {
  QString title;
  QString filter;
  QString folder;     // where it opens; empty: the chooser's own choice
  QString file_name;  // proposed name (save) or selected one (open)
  int filter_index = 1;    // the filter selected first, 1-based
  QString default_suffix;  // added to a name typed without one
};

class IDialogServices {
 public:
  virtual ~IDialogServices() = default;
  // A message box (flags kMb*: buttons, icon, default button) titled `caption`, or the
  // application's title when that is empty; the answer is the kId* of the button pressed
  // (Esc and the close box give Cancel, or No when there is no Cancel button).
  virtual int MessageBox(QWidget* owner, const QString& text, const QString& caption, int flags) = 0;
  // Files to open; empty when cancelled.
  virtual std::vector<QString> OpenFiles(QWidget* owner, const FileDialogSpec& spec, bool multiple) = 0;
  // The name to save under; nothing when cancelled.
  virtual std::optional<QString> SaveFile(QWidget* owner, const FileDialogSpec& spec) = 0;
  // A folder; nothing when cancelled.
  virtual std::optional<QString> SelectFolder(QWidget* owner, const QString& title, bool allow_new_folder,
                                              const QString& initial_folder) = 0;
  // Opens the help topic of a help context.
  virtual void ShowHelp(QWidget* owner, int help_context) = 0;
  // Shows a dialog modally and returns its result (QDialog::exec for real).
  virtual int RunModal(QDialog& dialog) = 0;
};

// The real windows. Help goes to the handler set with SetHelpHandler (the shared data
// module installs it); without one, F1 does nothing.
class QtDialogServices : public IDialogServices {
 public:
  int MessageBox(QWidget* owner, const QString& text, const QString& caption, int flags) override;
  std::vector<QString> OpenFiles(QWidget* owner, const FileDialogSpec& spec, bool multiple) override;
  std::optional<QString> SaveFile(QWidget* owner, const FileDialogSpec& spec) override;
  std::optional<QString> SelectFolder(QWidget* owner, const QString& title, bool allow_new_folder,
                                      const QString& initial_folder) override;
  void ShowHelp(QWidget* owner, int help_context) override;
  int RunModal(QDialog& dialog) override;

  using HelpHandler = void (*)(QWidget* owner, int help_context);
  void SetHelpHandler(HelpHandler handler) { help_ = handler; }

 private:
  HelpHandler help_ = nullptr;
};

// The services a dialog uses when its caller gave none: one QtDialogServices.
IDialogServices& DefaultDialogServices();
IDialogServices& ServicesOr(IDialogServices* services);

// "Caption|*.a;*.b|All|*.*" as a Qt name filter list ("Caption (*.a *.b);;All (*)").
QString QtFileFilter(const QString& pipe_filter);

// The application's title for message boxes ("Brenvolta v 3.05").
QString AppTitle();

// Shortcuts for the common boxes, titled with the application's title.
void ShowErrorMessage(IDialogServices& services, QWidget* owner, const QString& text);
void ShowWarningMessage(IDialogServices& services, QWidget* owner, const QString& text);

}  // namespace brv
