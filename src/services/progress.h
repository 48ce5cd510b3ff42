#pragma once
// Progress reporting of a conversion: stages with weights, throttled action texts
// and positions, questions, and the request check.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace brv {

// HRESULT-style results of the progress sink: 0 success, negative failure.
using SinkResult = std::int32_t;
inline constexpr SinkResult kSinkOk = 0;
inline constexpr SinkResult kSinkFail = static_cast<SinkResult>(0x80004005);

// The progress sink: the batch client's, or the local progress window.
class IConversionProgress3 {
 public:
  virtual ~IConversionProgress3() = default;
  virtual SinkResult SetStage(int id) = 0;
  virtual SinkResult SetStagePosition(float position) = 0;
  virtual SinkResult SetActionText(const std::u16string& text) = 0;
  virtual SinkResult SetInputFileName(const std::u16string& name) = 0;
  virtual SinkResult SetOutputFileName(const std::u16string& name) = 0;
  virtual SinkResult DefineStages(const std::vector<std::u16string>& names, const std::vector<float>& weights,
                                  const std::vector<int>& ids) = 0;
  virtual SinkResult BeginProgress(bool modal) = 0;
  virtual SinkResult EndProgress() = 0;
  virtual SinkResult IsAbortRequested(bool& value) = 0;
  virtual SinkResult GetHeaderText(std::u16string& value) = 0;
  virtual SinkResult SetHeaderText(const std::u16string& value) = 0;
  virtual SinkResult GetBatchMode(bool& value) = 0;
  virtual SinkResult SetBatchMode(bool value) = 0;
  // The caller's automation object, kept only.
  virtual SinkResult GetAutomationServer(std::shared_ptr<void>& value) = 0;
  virtual SinkResult SetAutomationServer(std::shared_ptr<void> value) = 0;
  // Answer: a message-box result, 6 Yes, 7 No.
  virtual SinkResult AskQuestion(const std::u16string& text, int& answer) = 0;
  virtual SinkResult GetItemCount(int& value) = 0;
  virtual SinkResult SetItemCount(int value) = 0;
  virtual SinkResult GetCurrentItem(int& value) = 0;
  virtual SinkResult SetCurrentItem(int value) = 0;
};

struct TProgressStageDef {
  const char* Name;  // message constant
  int Weight;
};
// The fifteen stages; the index is the stage id.
extern const TProgressStageDef ProgressStages[15];
// A stage's caption in the current translation (id 0..14). Every document shows the
// same captions, so they are read once per translation (per thread) and kept.
const std::u16string& StageCaption(int id);

// A set of stage ids: bit n selects id n.
using TStageSelection = std::uint16_t;
constexpr TStageSelection StageBit(int id) { return static_cast<TStageSelection>(1u << id); }


class RequestEvents;

class TProgressIndicator {
 public:
  // Milliseconds of a monotonic tick counter (wraps like a 32-bit tick count).
  using TickSource = std::function<std::uint32_t()>;

  // With the caller's sink, or (Sink null) a local headless sink of our own.
  explicit TProgressIndicator(std::shared_ptr<IConversionProgress3> sink, TickSource ticks = {});
  ~TProgressIndicator();

  IConversionProgress3& Sink() const { return *sink_; }
  bool HasLocalSink() const { return local_; }

  void BeginProgress(bool modal);
  void EndProgress();
  void SetItemCount(int count);
  void SetCurrentItem(int item);
  int GetCurrentItem();
  void SetStages(const std::u16string& input_file_name, const std::u16string& output_file_name,
                 TStageSelection stages, const std::u16string* context = nullptr);
  bool HasStageContext() const { return stage_context_ && !stage_context_->empty(); }
  void BeginStage(int stage_id, const std::u16string& text);
  void SetActionText(const std::u16string& text);
  // The same with the text Make(Name, Number), made only when the sink is given it:
  // most action texts are replaced before the sink's next update.
  using TextMaker = std::u16string (*)(const char* name, int number);
  void SetActionText(TextMaker make, const char* name, int number);
  void SetPosition(float percent);
  void FlushActionText();
  void FlushPosition();
  // The run's request events, which the request check and a local sink's buttons use
  // (the host's interactive ones until given).
  void UseRequests(std::shared_ptr<RequestEvents> requests);
  // The sink's answer, then the request check (which may raise).
  int AskQuestion(const std::u16string& text);
  void CheckAbort();

 private:
  void check(SinkResult r) const;
  std::u16string pending_text_;
  bool text_pending_ = false;
  // Set: pending_text_ is still to be made from these.
  TextMaker pending_make_ = nullptr;
  const char* pending_name_ = nullptr;
  int pending_number_ = 0;
  float position_ = 0;
  bool position_pending_ = false;
  std::uint32_t last_text_tick_ = 0;
  std::uint32_t last_position_tick_ = 0;
  const std::u16string* stage_context_ = nullptr;
  std::shared_ptr<IConversionProgress3> sink_;
  bool local_ = false;
  TickSource ticks_;
  std::shared_ptr<RequestEvents> requests_;
};

// Milliseconds since an arbitrary start, as a wrapping 32-bit count.
std::uint32_t TickCount();

}  // namespace brv
