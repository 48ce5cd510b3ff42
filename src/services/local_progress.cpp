#include "services/local_progress.h"

#include <cmath>
#include <optional>

#include "platform/app_data.h"
#include "platform/strings.h"
#include "base/format.h"
#include "base/messages.h"
#include "services/language_manager.h"
#include "services/request_events.h"

namespace brv {
namespace {

std::u16string percent_text(float v) {
  if (v < 0.01f) return u"";
  return format_or(u" (%2.2f%%)", u" (%2.2f%%)", {static_cast<double>(v)});
}

float clamp_percent(float v) { return v < 0 ? 0 : (v > 100 ? 100 : v); }

// The remembered answer of the batch question dialog, before and after a question.
int remembered(int last, bool after) {
  switch (last) {
    case 6: return after ? 6 : 0;
    case 7: return after ? 7 : 0;
    case 3: return 7;
    case 9: return 7;
    case 10: return 6;
    default: return 0;
  }
}

const char16_t kAborting[] = u"Aborting the process...";

}  // namespace

std::u16string FormatDuration(std::chrono::milliseconds d) {
  long long s = d.count() / 1000;
  if (s < 0) s = 0;
  return format_or(u"%d:%.2d:%.2d", u"%d:%.2d:%.2d", {s / 3600, (s / 60) % 60, s % 60});
}

TIntfProgressIndicator::TIntfProgressIndicator(std::shared_ptr<IProgressView> view, TProgressIndicator::TickSource ticks,
                                               Clock clock)
    : view_(std::move(view)),
      ticks_(ticks ? std::move(ticks) : TProgressIndicator::TickSource(TickCount)),
      clock_(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); })),
      requests_(RequestEvents::interactive()) {
  start_ = clock_();
  // The default caption is the conversion progress message, in the current language.
  caption_ = msg("sDHTConvProgress");
}

ProgressDisplay TIntfProgressIndicator::Display() const {
  std::lock_guard g(lock_);
  ProgressDisplay d;
  d.StagePosition = clamp_percent(std::round(position_));
  float overall = 0;
  if (!stages_.empty() && current_stage_ >= 0 && current_stage_ < static_cast<int>(stages_.size())) {
    d.CurrentAction = stages_[static_cast<size_t>(current_stage_)].Name + percent_text(position_);
    overall = position_ * percents_[static_cast<size_t>(current_stage_)] / 100 / static_cast<float>(item_count_) +
              overall_base_;
  }
  d.Overall = clamp_percent(overall);
  d.OverallText = msg("sOverallProgress") + percent_text(overall);
  d.WindowCaption = (overall < 0.01f ? u"" : format_or(u"{%2.2f%%} - ", u"{%2.2f%%} - ", {static_cast<double>(overall)})) + caption_;
  auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(clock_() - start_);
  d.Elapsed = FormatDuration(elapsed);
  if (overall > 0) {
    double left = (100.0 - overall) / 100.0 * (static_cast<double>(elapsed.count()) / overall * 100.0);
    d.TimeLeft = FormatDuration(std::chrono::milliseconds(static_cast<long long>(left)));
  }
  d.Hint = action_;
  return d;
}

void TIntfProgressIndicator::redraw(bool force, float x) {
  std::optional<ProgressDisplay> shown;
  {
    std::lock_guard g(lock_);
    std::uint32_t now = ticks_();
    float diff = std::fabs(x - last_position_);
    bool happen = force || (diff > 0.01f && static_cast<std::uint32_t>(now - last_update_tick_) > 200) || diff > 0.4f;
    if (!happen) return;
    position_ = x;
    if (stages_.empty() || current_stage_ < 0) {
      position_ = 0;
      overall_base_ = 0;
    }
    last_position_ = x;
    last_update_tick_ = now;
    ++redraws_;
    if (view_ && nesting_ > 0) shown = Display();
  }
  if (shown) view_->Refresh(*shown);
}

SinkResult TIntfProgressIndicator::DefineStages(const std::vector<std::u16string>& names,
                                                const std::vector<float>& weights, const std::vector<int>& ids) {
  std::lock_guard g(lock_);
  overall_base_ = 0;
  if (names.size() < weights.size() || ids.size() < weights.size()) return kSinkFail;
  double sum = 0;
  for (float w : weights) sum += w;
  if (!weights.empty() && !(sum > 0)) return kSinkFail;
  stages_.clear();
  percents_.clear();
  for (size_t i = 0; i < weights.size(); ++i) {
    stages_.push_back({names[i], weights[i], ids[i]});
    percents_.push_back(static_cast<float>(weights[i] * 100.0 / sum));
  }
  current_stage_ = -1;
  start_ = clock_();
  last_update_tick_ = ticks_();
  return kSinkOk;
}

SinkResult TIntfProgressIndicator::SetStage(int id) {
  {
    std::lock_guard g(lock_);
    int index = -1;
    for (size_t i = 0; i < stages_.size(); ++i)
      if (stages_[i].Id == id) {
        index = static_cast<int>(i);
        break;
      }
    if (index != current_stage_ || previous_item_ != current_item_) {
      if (current_stage_ >= 0 && current_stage_ < static_cast<int>(percents_.size()))
        overall_base_ += percents_[static_cast<size_t>(current_stage_)] / static_cast<float>(item_count_);
      current_stage_ = index;
    }
    action_.clear();
  }
  redraw(true, 0);
  return kSinkOk;
}

SinkResult TIntfProgressIndicator::SetStagePosition(float position) {
  redraw(false, position);
  return kSinkOk;
}

SinkResult TIntfProgressIndicator::SetActionText(const std::u16string& text) {
  float x;
  {
    std::lock_guard g(lock_);
    action_ = text;
    x = last_position_;
  }
  redraw(true, x);
  return kSinkOk;
}

SinkResult TIntfProgressIndicator::SetInputFileName(const std::u16string& name) {
  std::u16string in, out;
  {
    std::lock_guard g(lock_);
    input_ = name;
    in = input_;
    out = output_;
    last_update_tick_ = ticks_();
  }
  if (view_ && IsShown()) view_->ShowFiles(in, out);
  return kSinkOk;
}

SinkResult TIntfProgressIndicator::SetOutputFileName(const std::u16string& name) {
  std::u16string in, out;
  {
    std::lock_guard g(lock_);
    output_ = name;
    in = input_;
    out = output_;
    last_update_tick_ = ticks_();
  }
  if (view_ && IsShown()) view_->ShowFiles(in, out);
  return kSinkOk;
}

SinkResult TIntfProgressIndicator::BeginProgress(bool modal) {
  bool first;
  {
    std::lock_guard g(lock_);
    first = ++nesting_ == 1;
    if (first) {
      start_ = clock_();
      last_update_tick_ = ticks_();
      current_stage_ = -1;
    }
  }
  if (!first) return kSinkOk;
  if (view_) {
    view_->ShowFiles(input_, output_);
    view_->ShowHeader(header_);
    view_->Show(modal);
  }
  redraw(true, 0);
  SetAbortRequest(false);
  if (OnStart && !OnStart()) {
    {
      std::lock_guard g(lock_);
      nesting_ = 0;
    }
    if (view_) view_->Close();
  }
  return kSinkOk;
}

SinkResult TIntfProgressIndicator::EndProgress() {
  bool close;
  {
    std::lock_guard g(lock_);
    if (nesting_ <= 0) return kSinkFail;
    close = --nesting_ == 0;
  }
  if (close && view_) view_->Close();
  return kSinkOk;
}

SinkResult TIntfProgressIndicator::IsAbortRequested(bool& value) {
  value = IsShown() && QueryAbortRequest();
  return kSinkOk;
}

SinkResult TIntfProgressIndicator::GetHeaderText(std::u16string& value) {
  std::lock_guard g(lock_);
  value = header_;
  return kSinkOk;
}

SinkResult TIntfProgressIndicator::SetHeaderText(const std::u16string& value) {
  {
    std::lock_guard g(lock_);
    header_ = value;
  }
  if (view_ && IsShown()) view_->ShowHeader(value);
  return kSinkOk;
}

SinkResult TIntfProgressIndicator::GetBatchMode(bool& value) {
  std::lock_guard g(lock_);
  value = batch_mode_;
  return kSinkOk;
}

SinkResult TIntfProgressIndicator::SetBatchMode(bool value) {
  std::lock_guard g(lock_);
  batch_mode_ = value;
  return kSinkOk;
}

SinkResult TIntfProgressIndicator::GetAutomationServer(std::shared_ptr<void>& value) {
  std::lock_guard g(lock_);
  value = automation_server_;
  return kSinkOk;
}

SinkResult TIntfProgressIndicator::SetAutomationServer(std::shared_ptr<void> value) {
  std::lock_guard g(lock_);
  automation_server_ = std::move(value);
  return kSinkOk;
}

SinkResult TIntfProgressIndicator::AskQuestion(const std::u16string& text, int& answer) {
  answer = 0;
  int code = 0;
  bool batch;
  {
    std::lock_guard g(lock_);
    batch = batch_mode_;
  }
  if (CheckAbortState(*Requests(), code)) {
    answer = 7;
  } else if (batch) {
    std::lock_guard g(lock_);
    answer = remembered(last_dialog_result_, false);
  }
  if (answer != 0) return kSinkOk;
  std::lock_guard form(form_lock_);
  if (!view_) {
    answer = 7;  // nobody to ask
    return kSinkOk;
  }
  if (batch) {
    int result = view_->AskBatch(text);
    {
      std::lock_guard g(lock_);
      last_dialog_result_ = result;
    }
    if (result == 3) {
      SetAbortRequest(true);
      SetHeaderText(kAborting);
    }
    answer = remembered(result, true);
  } else {
    answer = view_->AskYesNo(text);
  }
  return kSinkOk;
}

SinkResult TIntfProgressIndicator::GetItemCount(int& value) {
  std::lock_guard g(lock_);
  value = item_count_;
  return kSinkOk;
}

SinkResult TIntfProgressIndicator::SetItemCount(int value) {
  std::lock_guard g(lock_);
  item_count_ = value < 1 ? 1 : value;
  return kSinkOk;
}

SinkResult TIntfProgressIndicator::GetCurrentItem(int& value) {
  std::lock_guard g(lock_);
  value = current_item_;
  return kSinkOk;
}

SinkResult TIntfProgressIndicator::SetCurrentItem(int item) {
  std::lock_guard g(lock_);
  previous_item_ = current_item_;
  if (item != previous_item_) {
    overall_base_ = static_cast<float>(item * 100 - 100) / static_cast<float>(item_count_);
    current_stage_ = -1;
  }
  current_item_ = item;
  return kSinkOk;
}

void TIntfProgressIndicator::SetAbortRequest(bool requested) {
  std::shared_ptr<IProgressView> view;
  {
    std::lock_guard g(lock_);
    abort_enabled_ = !requested;
    view = view_;
  }
  if (view) view->SetButtonsEnabled(!requested);
  auto h = Requests()->snapshot();
  if (requested) {
    bool other = (h[reTimeout] && h[reTimeout]->is_set()) || (h[reSkip] && h[reSkip]->is_set());
    if (!other) {
      if (h[reAbort]) h[reAbort]->set();
      if (h[reRun]) h[reRun]->set();
    }
  } else {
    if (h[reAbort]) h[reAbort]->reset();
    if (h[reTimeout]) h[reTimeout]->reset();
    if (h[reSkip]) h[reSkip]->reset();
    if (h[reRun]) h[reRun]->set();
  }
}

bool TIntfProgressIndicator::QueryAbortRequest() const {
  {
    std::lock_guard g(lock_);
    if (!abort_enabled_) return true;
  }
  auto h = Requests()->snapshot();
  for (auto i : {reAbort, reTimeout, reSkip})
    if (h[i] && h[i]->is_set()) return true;
  return false;
}

void TIntfProgressIndicator::ReapplyAbortState() {
  bool enabled;
  {
    std::lock_guard g(lock_);
    enabled = abort_enabled_;
  }
  SetAbortRequest(!enabled);
}

void TIntfProgressIndicator::AbortConfirmed() {
  std::lock_guard form(form_lock_);
  auto h = Requests()->snapshot();
  if (h[reAbort]) h[reAbort]->set();
  if (h[reRun]) h[reRun]->set();
  DisableRequests();
  SetHeaderText(kAborting);
}

void TIntfProgressIndicator::DisableRequests() {
  std::shared_ptr<IProgressView> view;
  {
    std::lock_guard g(lock_);
    abort_enabled_ = false;
    view = view_;
  }
  if (view) view->SetButtonsEnabled(false);
}

void TIntfProgressIndicator::SkipRequested() {
  auto h = Requests()->snapshot();
  if (!h[reSkip]) return;
  h[reSkip]->set();
  // A paused conversion wakes and sees the request at once.
  if (h[reRun]) h[reRun]->set();
  DisableRequests();
}

bool TIntfProgressIndicator::AbortEnabled() const {
  std::lock_guard g(lock_);
  return abort_enabled_;
}

bool TIntfProgressIndicator::Paused() const {
  auto run = Requests()->get(reRun);
  return run && !run->is_set();
}

void TIntfProgressIndicator::SetLayout(bool show_overall, const std::u16string& input_caption,
                                       const std::u16string& output_caption) {
  std::shared_ptr<IProgressView> view;
  {
    std::lock_guard g(lock_);
    view = view_;
  }
  if (view) view->SetLayout(show_overall, input_caption, output_caption);
}

void TIntfProgressIndicator::SetView(std::shared_ptr<IProgressView> view) {
  std::lock_guard g(lock_);
  view_ = std::move(view);
}

void TIntfProgressIndicator::UseRequests(std::shared_ptr<RequestEvents> requests) {
  std::lock_guard g(lock_);
  if (requests) requests_ = std::move(requests);
}

std::shared_ptr<RequestEvents> TIntfProgressIndicator::Requests() const {
  std::lock_guard g(lock_);
  return requests_;
}

namespace {
std::mutex factory_lock;
ProgressViewFactory& factory_slot() {
  static ProgressViewFactory factory;
  return factory;
}
}  // namespace

void SetProgressViewFactory(ProgressViewFactory factory) {
  std::lock_guard g(factory_lock);
  factory_slot() = std::move(factory);
}

std::shared_ptr<IProgressView> MakeProgressView(IProgressControl& control) {
  ProgressViewFactory factory;
  {
    std::lock_guard g(factory_lock);
    factory = factory_slot();
  }
  return factory ? factory(control) : nullptr;
}

void TIntfProgressIndicator::TogglePause() {
  auto run = Requests()->get(reRun);
  if (!run) return;
  if (run->is_set()) run->reset();
  else run->set();
}

void TIntfProgressIndicator::SetCaption(const std::u16string& caption) {
  std::optional<ProgressDisplay> shown;
  {
    std::lock_guard g(lock_);
    caption_ = caption;
    if (view_ && nesting_ > 0) shown = Display();
  }
  if (shown) view_->Refresh(*shown);
}

}  // namespace brv
