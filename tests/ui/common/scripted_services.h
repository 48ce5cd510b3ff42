#pragma once
// The dialogs' nested modals answered from queues, with every call recorded: no test ever
// blocks in a nested exec(). A sub-editor "shown" through RunModal is shown (so its show
// handling runs), handed to the next script, and its result read when the script is done;
// a dialog the script left open is closed with Cancel and counted.
#include <QDialog>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/common/dialog_services.h"

namespace brv::testing {

struct ServiceCall {
  std::string kind;  // "message", "open", "save", "folder", "help", "modal"
  QString text;      // message text, chooser title or dialog class
  QString caption;   // message caption, chooser filter
  int flags = 0;     // a message box's kMb* flags

  int buttons() const { return flags & kMbButtonsMask; }
  int icon() const { return flags & kMbIconMask; }
  int default_answer() const { return MessageBoxDefaultAnswer(flags); }
  std::u16string Text() const { return text.toStdU16String(); }
};

class ScriptedDialogServices : public IDialogServices {
 public:
  using ModalScript = std::function<void(QDialog&)>;

  std::vector<ServiceCall> calls;
  std::deque<int> message_answers;  // kId*; when empty: the default button's answer
  std::deque<std::vector<QString>> open_answers;
  std::deque<std::optional<QString>> save_answers;
  std::deque<std::optional<QString>> folder_answers;
  std::deque<ModalScript> modal_scripts;  // when empty: the dialog is cancelled
  int left_open = 0;                      // dialogs a script did not close

  int MessageBox(QWidget*, const QString& text, const QString& caption, int flags) override {
    calls.push_back({"message", text, caption, flags});
    if (message_answers.empty()) return MessageBoxDefaultAnswer(flags);
    const int answer = message_answers.front();
    message_answers.pop_front();
    return answer;
  }
  std::vector<QString> OpenFiles(QWidget*, const FileDialogSpec& spec, bool) override {
    calls.push_back({"open", spec.title, spec.filter});
    return Pop(open_answers, std::vector<QString>{});
  }
  std::optional<QString> SaveFile(QWidget*, const FileDialogSpec& spec) override {
    calls.push_back({"save", spec.title, spec.filter});
    return Pop(save_answers, std::optional<QString>{});
  }
  std::optional<QString> SelectFolder(QWidget*, const QString& title, bool, const QString& initial) override {
    calls.push_back({"folder", title, initial});
    return Pop(folder_answers, std::optional<QString>{});
  }
  void ShowHelp(QWidget*, int help_context) override {
    calls.push_back({"help", QString::number(help_context), {}});
  }
  int RunModal(QDialog& dialog) override {
    calls.push_back({"modal", QString::fromLatin1(dialog.metaObject()->className()), dialog.windowTitle()});
    dialog.setResult(0);
    dialog.show();
    if (!modal_scripts.empty()) {
      ModalScript script = std::move(modal_scripts.front());
      modal_scripts.pop_front();
      script(dialog);
    }
    if (dialog.isVisible()) {
      ++left_open;
      dialog.done(mrCancel);
    }
    return dialog.result();
  }

  // Calls of one kind, in order.
  std::vector<ServiceCall> Of(const std::string& kind) const {
    std::vector<ServiceCall> out;
    for (const ServiceCall& c : calls)
      if (c.kind == kind) out.push_back(c);
    return out;
  }
  size_t Count(const std::string& kind) const { return Of(kind).size(); }
  // The texts of the message boxes, in order.
  std::vector<std::u16string> MessageTexts() const {
    std::vector<std::u16string> out;
    for (const ServiceCall& c : Of("message")) out.push_back(c.Text());
    return out;
  }

 private:
  template <class T>
  static T Pop(std::deque<T>& queue, const T& fallback) {
    if (queue.empty()) return fallback;
    const T value = queue.front();
    queue.pop_front();
    return value;
  }
};

}  // namespace brv::testing
