#pragma once
// A scripted stand-in for the editor's desktop services: its message boxes, file choosers
// and help go to the dialogs' scripted services; it records every sub-dialog call and
// answers from queues, so tests never open a modal.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "ui/common/scripted_services.h"
#include "ui/editor/editor_services.h"

namespace brv::test {

class FakeEditorServices : public IEditorServices {
 public:
  // Message boxes, file choosers and help, scripted and recorded.
  brv::testing::ScriptedDialogServices dialogs;
  int beeps = 0;
  std::vector<std::u16string> opened, commands;
  bool shell_open_result = true;
  std::function<int(TSearchReplaceSettings&, int&, bool)> on_search_replace;
  std::function<bool(TLineNumberSettings&, int, int)> on_go_to_line;
  std::function<bool(std::uint32_t&)> on_select_encoding;
  std::function<bool(const TEditorSettingsRequest&)> on_editor_settings;
  std::deque<TReplaceAction> replace_answers;
  std::vector<std::u16string> replace_prompts;

  IDialogServices& Dialogs() override { return dialogs; }
  void Beep() override { ++beeps; }
  int SearchReplace(QWidget*, TSearchReplaceSettings& s, int& page, bool read_only) override {
    return on_search_replace ? on_search_replace(s, page, read_only) : mrCancel;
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
  bool ShellOpen(const std::u16string& file) override {
    opened.push_back(file);
    return shell_open_result;
  }
  bool RunCommand(const std::u16string& command, const std::u16string& file) override {
    commands.push_back(command + u" " + file);
    return true;
  }

  // The message boxes shown, in order, and their texts.
  std::vector<brv::testing::ServiceCall> Messages() const { return dialogs.Of("message"); }
  std::vector<std::u16string> Texts() const { return dialogs.MessageTexts(); }
};

}  // namespace brv::test
