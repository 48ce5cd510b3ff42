#pragma once
// The client's progress sink: the stage and overall percent of the file being
// converted on one line of standard error, redrawn in place. Draws nothing when
// disabled (not a terminal, or --quiet), and then keeps no stages either: percent()
// and stage_name() follow an enabled sink only.
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "services/progress.h"

namespace brv {

class ConsoleProgress final : public IConversionProgress3 {
 public:
  ConsoleProgress(bool enabled, std::FILE* out = stderr);

  // A new file: forgets the stages of the previous one.
  void start_file(const std::u16string& label);
  // Removes the progress line, so that normal output starts on a clean line.
  void clear();
  void request_abort() { abort_requested_ = true; }
  bool abort_requested() const { return abort_requested_; }
  // Questions asked while converting (answered No: nobody is there to answer).
  const std::vector<std::u16string>& questions() const { return questions_; }

  // The overall percent (0..100): the shares of the stages passed, in the order the
  // conversion began them, and the current stage's share up to its position.
  int percent() const;
  const std::u16string& stage_name() const { return stage_name_; }

  SinkResult SetStage(int id) override;
  SinkResult SetStagePosition(float position) override;
  SinkResult SetActionText(const std::u16string& text) override;
  SinkResult SetInputFileName(const std::u16string& name) override;
  SinkResult SetOutputFileName(const std::u16string& name) override;
  SinkResult DefineStages(const std::vector<std::u16string>& names, const std::vector<float>& weights,
                          const std::vector<int>& ids) override;
  SinkResult BeginProgress(bool modal) override;
  SinkResult EndProgress() override;
  SinkResult IsAbortRequested(bool& value) override;
  SinkResult GetHeaderText(std::u16string& value) override;
  SinkResult SetHeaderText(const std::u16string& value) override;
  SinkResult GetBatchMode(bool& value) override;
  SinkResult SetBatchMode(bool value) override;
  SinkResult GetAutomationServer(std::shared_ptr<void>& value) override;
  SinkResult SetAutomationServer(std::shared_ptr<void> value) override;
  SinkResult AskQuestion(const std::u16string& text, int& answer) override;
  SinkResult GetItemCount(int& value) override;
  SinkResult SetItemCount(int value) override;
  SinkResult GetCurrentItem(int& value) override;
  SinkResult SetCurrentItem(int value) override;

 private:
  void draw();
  // One stage's share of the whole, in percent.
  float stage_share(std::size_t index) const;

  bool enabled_;
  std::FILE* out_;
  std::atomic<bool> abort_requested_{false};
  std::u16string label_, header_, stage_name_;
  std::vector<std::u16string> names_;
  std::vector<float> weights_;
  std::vector<int> ids_;
  int stage_index_ = -1;
  float position_ = 0;
  float overall_base_ = 0;  // percent reached before the current stage
  bool batch_mode_ = true;
  int item_count_ = 0, current_item_ = 0;
  std::shared_ptr<void> automation_server_;
  std::vector<std::u16string> questions_;
  std::string last_line_;
  std::size_t drawn_width_ = 0;
};

}  // namespace brv
