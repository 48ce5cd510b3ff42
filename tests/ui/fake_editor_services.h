#pragma once
// A scripted stand-in for the editor's desktop services: it records every message box,
// file chooser and sub-dialog call and answers from queues, so tests never open a modal.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "ui/editor/editor_services.h"

namespace brv::test {

struct RecordedMessage {
  TMsgKind kind;
  std::u16string text;
  bool yes_no_cancel;
  TMsgButton default_button;
};

class FakeEditorServices : public IEditorServices {
 public:
  // Answers for question boxes in order; when empty, the default button answers.
  std::deque<TMsgButton> answers;
  std::deque<std::u16string> open_names, save_names;
  std::vector<RecordedMessage> messages;
  std::vector<TFileDialogSpec> save_specs;
  int beeps = 0;
  std::vector<std::u16string> opened, commands;
  bool shell_open_result = true;
  std::function<int(TSearchReplaceSettings&, int&, bool)> on_search_replace;
  std::function<bool(TLineNumberSettings&, int, int)> on_go_to_line;
  std::function<bool(std::uint32_t&)> on_select_encoding;
  std::function<bool(const TEditorSettingsRequest&)> on_editor_settings;
  std::deque<TReplaceAction> replace_answers;
  std::vector<std::u16string> replace_prompts;
  std::vector<int> help_contexts;

  TMsgButton Message(QWidget*, TMsgKind kind, const std::u16string& text, bool yes_no_cancel,
                     TMsgButton default_button, const std::u16string& = {}) override {
    messages.push_back({kind, text, yes_no_cancel, default_button});
    if (!yes_no_cancel) return TMsgButton::mbOK;
    if (answers.empty()) return default_button;
    TMsgButton a = answers.front();
    answers.pop_front();
    return a;
  }
  void Beep() override { ++beeps; }
  std::u16string OpenFileName(QWidget*, const TFileDialogSpec&) override { return Pop(open_names); }
  std::u16string SaveFileName(QWidget*, const TFileDialogSpec& spec) override {
    save_specs.push_back(spec);
    return Pop(save_names);
  }
  int SearchReplace(QWidget*, TSearchReplaceSettings& s, int& page, bool read_only) override {
    return on_search_replace ? on_search_replace(s, page, read_only) : kModalCancel;
  }
  bool GoToLine(QWidget*, TLineNumberSettings& s, int base, int count) override {
    return on_go_to_line && on_go_to_line(s, base, count);
  }
  bool SelectEncoding(QWidget*, std::uint32_t& e) override { return on_select_encoding && on_select_encoding(e); }
  bool EditorSettings(QWidget*, const TEditorSettingsRequest& r) override {
    return on_editor_settings && on_editor_settings(r);
  }
  TReplaceAction ReplacePrompt(QWidget*, const TReplacePromptInfo& info) override {
    replace_prompts.push_back(info.Found);
    if (replace_answers.empty()) return TReplaceAction::raCancel;
    TReplaceAction a = replace_answers.front();
    replace_answers.pop_front();
    return a;
  }
  bool ChooseFont(QWidget*, QFont&) override { return false; }
  bool ChooseColor(QWidget*, QColor&) override { return false; }
  void ShowHelp(QWidget*, int context) override { help_contexts.push_back(context); }
  bool ShellOpen(const std::u16string& file) override {
    opened.push_back(file);
    return shell_open_result;
  }
  bool RunCommand(const std::u16string& command, const std::u16string& file) override {
    commands.push_back(command + u" " + file);
    return true;
  }

  // Texts of the recorded messages, for short assertions.
  std::vector<std::u16string> Texts() const {
    std::vector<std::u16string> out;
    for (const auto& m : messages) out.push_back(m.text);
    return out;
  }

 private:
  static std::u16string Pop(std::deque<std::u16string>& q) {
    if (q.empty()) return {};
    std::u16string s = q.front();
    q.pop_front();
    return s;
  }
};

}  // namespace brv::test
