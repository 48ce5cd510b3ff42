/*
 * Shows one conversion's progress as a single line that is redrawn in place. DefineStages stores
 * the stage names, weights and ids. SetStage, SetStagePosition and SetCurrentItem then move the
 * state, and each redraw goes through draw(). The percent is overall_base_ (the shares of the
 * stages left and the items passed) plus the current stage's share, scaled by its position.
 * start_file resets all per-file state, and clear() blanks the line before other output is
 * printed.
 */
#include "console_progress.h"

#include <algorithm>
#include <cmath>

#include "platform/strings.h"

namespace brv {

ConsoleProgress::ConsoleProgress(bool enabled, std::FILE* out) : enabled_(enabled), out_(out) {}

void ConsoleProgress::start_file(const std::u16string& label) {
  label_ = label;
  names_.clear();
  weights_.clear();
  ids_.clear();
  stage_index_ = -1;
  position_ = 0;
  overall_base_ = 0;
  item_count_ = current_item_ = 0;
  stage_name_.clear();
  last_line_.clear();
  questions_.clear();
  // The file's name shows at once, before the engine reports a stage.
  draw();
}

void ConsoleProgress::clear() {
  if (!enabled_ || drawn_width_ == 0) return;
  // Writes blanks over the whole drawn line and returns to its start, so the next output begins at
  // column 0.
  std::fprintf(out_, "\r%*s\r", static_cast<int>(drawn_width_), "");
  std::fflush(out_);
  drawn_width_ = 0;
  last_line_.clear();
}

int ConsoleProgress::percent() const {
  float overall = overall_base_;
  // The current stage counts only in proportion to its position, which is clamped to 0..100.
  if (stage_index_ >= 0) overall += stage_share(static_cast<std::size_t>(stage_index_)) * std::clamp(position_, 0.0f, 100.0f) / 100.0f;
  return static_cast<int>(std::lround(std::clamp(overall, 0.0f, 100.0f)));
}

// Negative weights count as 0. The share is split among the items: weights {1,3} with 2 items give
// stage 1 a share of 3*100/4/2 = 37.5.
float ConsoleProgress::stage_share(std::size_t index) const {
  float total = 0;
  for (float w : weights_) total += std::max(0.0f, w);
  const int items = std::max(1, item_count_);
  // Gives 0 when no weight is positive, or when the index lies beyond the defined stages.
  if (total <= 0 || index >= weights_.size()) return 0;
  return std::max(0.0f, weights_[index]) * 100.0f / total / static_cast<float>(items);
}

void ConsoleProgress::draw() {
  if (!enabled_) return;
  std::string line = to_utf8(label_);
  if (!stage_name_.empty()) line += ": " + to_utf8(stage_name_);
  line += " " + std::to_string(percent()) + "%";
  // A long line would wrap and break the redraw in place.
  constexpr std::size_t kMaxWidth = 78;
  // Keeps the end of the line, where the percent is: a 90-byte line becomes "..." plus its last 75
  // bytes.
  if (line.size() > kMaxWidth) line = "..." + line.substr(line.size() - (kMaxWidth - 3));
  // An unchanged line is not written again.
  if (line == last_line_) return;
  last_line_ = line;
  // Pads to the wider of the old and new lines, so a shorter line erases what remains of the
  // longer one.
  const std::size_t width = std::max(drawn_width_, line.size());
  std::fprintf(out_, "\r%-*s", static_cast<int>(width), line.c_str());
  std::fflush(out_);
  drawn_width_ = line.size();
}

SinkResult ConsoleProgress::SetStage(int id) {
  if (!enabled_) return kSinkOk;
  const auto it = std::find(ids_.begin(), ids_.end(), id);
  // An unknown id gives index -1: the line shows no stage name, and that time adds nothing until
  // the next stage.
  const int index = it == ids_.end() ? -1 : static_cast<int>(it - ids_.begin());
  // Stages may begin in any order (the footer after the main text): the stage
  // left counts as passed, so the percent never goes back.
  if (index != stage_index_ && stage_index_ >= 0) overall_base_ += stage_share(static_cast<std::size_t>(stage_index_));
  stage_index_ = index;
  stage_name_ = index >= 0 ? names_[static_cast<std::size_t>(index)] : std::u16string();
  position_ = 0;
  draw();
  return kSinkOk;
}

SinkResult ConsoleProgress::SetStagePosition(float position) {
  // A NaN or infinite position is read as 0.
  position_ = std::isfinite(position) ? position : 0;
  draw();
  return kSinkOk;
}

SinkResult ConsoleProgress::SetActionText(const std::u16string&) { return kSinkOk; }
SinkResult ConsoleProgress::SetInputFileName(const std::u16string&) { return kSinkOk; }
SinkResult ConsoleProgress::SetOutputFileName(const std::u16string&) { return kSinkOk; }

SinkResult ConsoleProgress::DefineStages(const std::vector<std::u16string>& names, const std::vector<float>& weights,
                                         const std::vector<int>& ids) {
  if (!enabled_) return kSinkOk;
  // Vectors of different lengths are cut to the shortest, so each name, weight and id stay paired.
  const std::size_t n = std::min({names.size(), weights.size(), ids.size()});
  names_.assign(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(n));
  weights_.assign(weights.begin(), weights.begin() + static_cast<std::ptrdiff_t>(n));
  ids_.assign(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(n));
  stage_index_ = -1;
  position_ = 0;
  overall_base_ = 0;
  return kSinkOk;
}

SinkResult ConsoleProgress::BeginProgress(bool) {
  draw();
  return kSinkOk;
}

SinkResult ConsoleProgress::EndProgress() { return kSinkOk; }

SinkResult ConsoleProgress::IsAbortRequested(bool& value) {
  value = abort_requested_;
  return kSinkOk;
}

SinkResult ConsoleProgress::GetHeaderText(std::u16string& value) {
  value = header_;
  return kSinkOk;
}
SinkResult ConsoleProgress::SetHeaderText(const std::u16string& value) {
  header_ = value;
  return kSinkOk;
}
SinkResult ConsoleProgress::GetBatchMode(bool& value) {
  value = batch_mode_;
  return kSinkOk;
}
SinkResult ConsoleProgress::SetBatchMode(bool value) {
  batch_mode_ = value;
  return kSinkOk;
}
SinkResult ConsoleProgress::GetAutomationServer(std::shared_ptr<void>& value) {
  value = automation_server_;
  return kSinkOk;
}
SinkResult ConsoleProgress::SetAutomationServer(std::shared_ptr<void> value) {
  automation_server_ = std::move(value);
  return kSinkOk;
}

SinkResult ConsoleProgress::AskQuestion(const std::u16string& text, int& answer) {
  questions_.push_back(text);
  // Every question gets 7, the No described in the header, and is kept for the caller to report.
  answer = 7;
  return kSinkOk;
}

SinkResult ConsoleProgress::GetItemCount(int& value) {
  value = item_count_;
  return kSinkOk;
}
SinkResult ConsoleProgress::SetItemCount(int value) {
  item_count_ = value;
  return kSinkOk;
}
SinkResult ConsoleProgress::GetCurrentItem(int& value) {
  value = current_item_;
  return kSinkOk;
}
SinkResult ConsoleProgress::SetCurrentItem(int value) {
  // A new item (a part of the output) starts where the items before it end.
  if (value != current_item_) {
    // Items count from 1: with 4 items, item 3 starts at (3-1)*100/4 = 50.
    overall_base_ = static_cast<float>(value - 1) * 100.0f / static_cast<float>(std::max(1, item_count_));
    // Because the index is reset, the next SetStage does not add the old stage's share on top of
    // the item's base.
    stage_index_ = -1;
  }
  current_item_ = value;
  return kSinkOk;
}

}  // namespace brv
