#pragma once
// The local progress sink: what the progress window shows and how its buttons act
// on the request events, kept apart from the window itself. A view, when one is
// attached, only draws the state and asks the user.
#include <chrono>
#include <mutex>

#include "services/progress.h"
#include "services/request_events.h"

namespace brv {

struct TStageInfo {
  std::u16string Name;
  float Weight = 0;
  int Id = 0;
};

// What a progress window shows at one moment.
struct ProgressDisplay {
  float StagePosition = 0;       // 0..100
  float Overall = 0;             // 0..100
  std::u16string CurrentAction;  // stage name and percent text
  std::u16string OverallText;    // "Overall progress, approx." and percent text
  std::u16string WindowCaption;  // "{12.50%} - " and the caption
  std::u16string Elapsed;        // h:mm:ss
  std::u16string TimeLeft;       // h:mm:ss, empty before any progress
  std::u16string Hint;           // the action text
};

// What the window's buttons do, implemented by the sink. The window asks the user
// itself before it calls AbortConfirmed.
class IProgressControl {
 public:
  virtual ~IProgressControl() = default;
  // Abort, confirmed: the abort and run events are set and the buttons go off.
  virtual void AbortConfirmed() = 0;
  // Pause/Run: resets the run event when it is set, sets it when it is reset.
  virtual void TogglePause() = 0;
  // Skip: the skip and run events are set and the buttons go off.
  virtual void SkipRequested() = 0;
  // Whether Abort, Pause/Run and Skip are offered (not after a request).
  virtual bool AbortEnabled() const = 0;
  // Whether the run event exists and is reset.
  virtual bool Paused() const = 0;
};

// The drawing and asking half, implemented by a window.
class IProgressView {
 public:
  virtual ~IProgressView() = default;
  virtual void Show(bool modal) = 0;
  virtual void Close() = 0;
  virtual void Refresh(const ProgressDisplay& display) = 0;
  virtual void ShowFiles(const std::u16string& input, const std::u16string& output) = 0;
  virtual void ShowHeader(const std::u16string& header) = 0;
  // Yes/No question: 6 or 7.
  virtual int AskYesNo(const std::u16string& text) = 0;
  // Batch question: 6 Yes, 7 No, 10 Yes to All, 9 No to All, 3 Abort, 2 Cancel.
  virtual int AskBatch(const std::u16string& text) = 0;
  // The request buttons are offered, or not (after a request).
  virtual void SetButtonsEnabled(bool) {}
  // Whether the overall-progress bar is shown, and the captions of the two file labels.
  virtual void SetLayout(bool /*show_overall*/, const std::u16string& /*input_caption*/,
                         const std::u16string& /*output_caption*/) {}
};

// The window a local sink shows, made for the sink whose buttons it carries. Set by a
// process that has windows; without it a local sink shows nothing.
using ProgressViewFactory = std::function<std::shared_ptr<IProgressView>(IProgressControl& control)>;
void SetProgressViewFactory(ProgressViewFactory factory);
// A window for `control` from the factory; null without one.
std::shared_ptr<IProgressView> MakeProgressView(IProgressControl& control);

class TIntfProgressIndicator : public IConversionProgress3, public IProgressControl {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  explicit TIntfProgressIndicator(std::shared_ptr<IProgressView> view = nullptr, TProgressIndicator::TickSource ticks = {},
                                  Clock clock = {});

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

  // The window's request message: set (true) or lift (false) the abort request;
  // the query; and re-applying the state the Abort button shows.
  void SetAbortRequest(bool requested);
  bool QueryAbortRequest() const;
  void ReapplyAbortState();
  // The Abort button after the user confirmed.
  void AbortConfirmed() override;
  // Pause/Run: toggles the run event when there is one.
  void TogglePause() override;
  void SkipRequested() override;
  bool AbortEnabled() const override;
  bool Paused() const override;
  // The window, when it is made after the sink (it carries the sink's buttons).
  void SetView(std::shared_ptr<IProgressView> view);
  // The request events the buttons set and the questions look at: the run's (the
  // host's interactive ones until given).
  void UseRequests(std::shared_ptr<RequestEvents> requests);

  // Run when the window is shown (the first BeginProgress); False closes it again.
  std::function<bool()> OnStart;

  void SetCaption(const std::u16string& caption);
  // SetShowOverallProgress with the captions of the input and output file labels.
  void SetLayout(bool show_overall, const std::u16string& input_caption, const std::u16string& output_caption);
  const std::u16string& Caption() const { return caption_; }
  bool IsShown() const { return nesting_ > 0; }
  const std::vector<TStageInfo>& Stages() const { return stages_; }
  const std::vector<float>& StagePercents() const { return percents_; }
  float OverallBase() const { return overall_base_; }
  int CurrentStage() const { return current_stage_; }
  float LastPosition() const { return last_position_; }
  int RedrawCount() const { return redraws_; }
  ProgressDisplay Display() const;

 private:
  void redraw(bool force, float x);
  // After a request: the buttons go off.
  void DisableRequests();
  std::shared_ptr<RequestEvents> Requests() const;
  std::shared_ptr<IProgressView> view_;
  TProgressIndicator::TickSource ticks_;
  Clock clock_;
  mutable std::recursive_mutex lock_;
  std::mutex form_lock_;  // keeps a question and the Abort prompt apart
  std::u16string input_, output_, header_, caption_, action_;
  bool batch_mode_ = false;
  std::shared_ptr<void> automation_server_;
  int last_dialog_result_ = 0;
  int item_count_ = 1, current_item_ = 1, previous_item_ = 1;
  std::uint32_t last_update_tick_ = 0;
  int nesting_ = 0;
  float last_position_ = 0, position_ = 0, overall_base_ = 0;
  std::vector<float> percents_;
  std::vector<TStageInfo> stages_;
  int current_stage_ = -1;
  std::chrono::steady_clock::time_point start_{};
  bool abort_enabled_ = true;
  int redraws_ = 0;
  std::shared_ptr<RequestEvents> requests_;
};

// h:mm:ss with total hours (no wrap at 24 hours).
std::u16string FormatDuration(std::chrono::milliseconds duration);

}  // namespace brv
