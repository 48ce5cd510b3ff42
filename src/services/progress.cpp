/*
 * Wraps a progress sink with result checking, stage setup and throttling of action texts and
 * positions. The constructor uses the caller's sink or builds a local one, a tick source, and the
 * interactive request events. SetStages describes the selected stages and BeginStage starts one.
 * SetActionText and SetPosition record updates that FlushActionText and FlushPosition pass to the
 * sink at most once per 200 ms each. Every sink call goes through check, so a failing sink
 * surfaces as an exception, and AskQuestion and CheckAbort run the request check on the
 * RequestEvents that UseRequests can swap.
 */
#include "services/progress.h"

#include <array>
#include <chrono>
#include <cstdio>

#include "platform/strings.h"

#include "base/exceptions.h"
#include "services/local_progress.h"
#include "base/messages.h"
#include "services/request_events.h"

namespace brv {

// Indexed by stage id, matching StageBit. The weights go to DefineStages as floats: 100 for main
// content, 2 for header and footer, 0 for ids 0 and 2, and 5 for the rest.
const TProgressStageDef ProgressStages[15] = {
    {"sInitialization", 0},          {"sProcessingbookmarks", 5},     {"sEmptyConstant", 0},
    {"sPicturesandTextBoxes", 5},    {"sDeletingfloatingpics", 5},    {"sBrokenlinksdeletion", 5},
    {"sDeletingwastedbookmarks", 5}, {"sHeader", 2},                  {"sFooter", 2},
    {"sFootnotesprocessing", 5},     {"sEndnotesprocessing", 5},      {"sProcessingmaincontent", 100},
    {"sGeneratingstylesheet", 5},    {"sChanginghyperlinks", 5},      {"sTextBoxes", 5},
};

// Truncates the steady clock's milliseconds to 32 bits, so the count wraps about every 49.7 days;
// the throttling subtracts ticks as unsigned values so it survives the wrap.
std::uint32_t TickCount() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  return static_cast<std::uint32_t>(ms.count());
}

// With no sink, the indicator owns a local TIntfProgressIndicator and records that in local_,
// which UseRequests relies on before casting sink_ back to that type. An empty tick source falls
// back to TickCount.
TProgressIndicator::TProgressIndicator(std::shared_ptr<IConversionProgress3> sink, TickSource ticks)
    : sink_(std::move(sink)), ticks_(ticks ? std::move(ticks) : TickSource(TickCount)),
      requests_(RequestEvents::interactive()) {
  if (!sink_) {
    auto local = std::make_shared<TIntfProgressIndicator>();
    local->SetView(MakeProgressView(*local));
    sink_ = std::move(local);
    local_ = true;
  }
}

TProgressIndicator::~TProgressIndicator() = default;

// Any negative result throws, with the code shown as eight hex digits: kSinkFail appears as
// 80004005 and -1 as FFFFFFFF. Zero and positive results pass.
void TProgressIndicator::check(SinkResult r) const {
  if (r < 0) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(r));
    throw WideException(u"The progress sink reported an error (" + from_utf8(buf) + u")");
  }
}

void TProgressIndicator::BeginProgress(bool modal) { check(sink_->BeginProgress(modal)); }
void TProgressIndicator::EndProgress() { check(sink_->EndProgress()); }
void TProgressIndicator::SetItemCount(int count) { check(sink_->SetItemCount(count)); }
void TProgressIndicator::SetCurrentItem(int item) { check(sink_->SetCurrentItem(item)); }
int TProgressIndicator::GetCurrentItem() {
  int v = 0;
  check(sink_->GetCurrentItem(v));
  return v;
}

// The id must be 0..14, since it indexes the cache unchecked. The returned reference points into
// this thread's cache and stays valid until a later call on the same thread refreshes it, so
// callers copy it, as SetStages does.
const std::u16string& StageCaption(int id) {
  thread_local std::uint64_t generation = 0;
  thread_local std::array<std::u16string, 15> captions;
  // The generation is taken before the texts: a change while they are read shows on the next call.
  const std::uint64_t now = messages_generation();
  if (generation != now) {
    for (std::size_t k = 0; k < captions.size(); ++k) captions[k] = msg(ProgressStages[k].Name);
    generation = now;
  }
  return captions[static_cast<std::size_t>(id)];
}

// Stores the context pointer, not a copy, so the string must outlive its use by HasStageContext.
void TProgressIndicator::SetStages(const std::u16string& input_file_name, const std::u16string& output_file_name,
                                   TStageSelection stages, const std::u16string* context) {
  stage_context_ = context;
  std::vector<std::u16string> names;
  std::vector<float> weights;
  std::vector<int> ids;
  names.reserve(15);
  weights.reserve(15);
  ids.reserve(15);
  // Selected stages are sent in ascending id order as three parallel vectors. With stages
  // StageBit(0)|StageBit(11), the sink gets two names, weights {0, 100} and ids {0, 11}.
  for (int id = 0; id < 15; ++id) {
    if (!(stages & StageBit(id))) continue;
    names.push_back(StageCaption(id));
    weights.push_back(static_cast<float>(ProgressStages[id].Weight));
    ids.push_back(id);
  }
  check(sink_->DefineStages(names, weights, ids));
  check(sink_->SetInputFileName(input_file_name));
  check(sink_->SetOutputFileName(output_file_name));
}

// Sends the stage, its text and position 0 at once, bypassing the 200 ms throttle. It also drops
// any deferred TextMaker so that maker cannot overwrite the new stage's text later.
void TProgressIndicator::BeginStage(int stage_id, const std::u16string& text) {
  check(sink_->SetStage(stage_id));
  pending_make_ = nullptr;
  pending_text_ = text;
  check(sink_->SetActionText(pending_text_));
  position_ = 0;
  check(sink_->SetStagePosition(position_));
}

// Flushes a pending position first so the sink sees updates in call order. If the last text went
// out within 200 ms, the new text stays pending, and a later flush or setter sends the latest one.
void TProgressIndicator::SetActionText(const std::u16string& text) {
  FlushPosition();
  pending_make_ = nullptr;
  pending_text_ = text;
  text_pending_ = true;
  FlushActionText();
}

// Keeps the name pointer until the text is made, so it must stay valid until the next flush that
// sends it.
void TProgressIndicator::SetActionText(TextMaker make, const char* name, int number) {
  FlushPosition();
  pending_make_ = make;
  pending_name_ = name;
  pending_number_ = number;
  text_pending_ = true;
  FlushActionText();
}

void TProgressIndicator::SetPosition(float percent) {
  FlushActionText();
  position_ = percent;
  position_pending_ = true;
  FlushPosition();
}

void TProgressIndicator::FlushActionText() {
  if (!text_pending_) return;
  std::uint32_t now = ticks_();
  // Unsigned subtraction keeps the interval right across the wrap: a last tick of 4294967200 and a
  // current tick of 100 give 196, which is still throttled.
  if (static_cast<std::uint32_t>(now - last_text_tick_) <= 200) return;
  if (pending_make_) {
    pending_text_ = pending_make_(pending_name_, pending_number_);
    pending_make_ = nullptr;
  }
  check(sink_->SetActionText(pending_text_));
  last_text_tick_ = now;
  text_pending_ = false;
}

void TProgressIndicator::FlushPosition() {
  if (!position_pending_) return;
  std::uint32_t now = ticks_();
  if (static_cast<std::uint32_t>(now - last_position_tick_) <= 200) return;
  check(sink_->SetStagePosition(position_));
  last_position_tick_ = now;
  position_pending_ = false;
}

// Because the request check runs after the answer, an abort, time-out or skip set while the
// question was shown raises instead of returning the answer.
int TProgressIndicator::AskQuestion(const std::u16string& text) {
  int answer = 0;
  check(sink_->AskQuestion(text, answer));
  CheckAbort();
  return answer;
}

void TProgressIndicator::UseRequests(std::shared_ptr<RequestEvents> requests) {
  if (!requests) return;
  requests_ = std::move(requests);
  // The static_cast is valid only because local_ is set just when the constructor built the
  // TIntfProgressIndicator itself.
  if (local_) static_cast<TIntfProgressIndicator&>(*sink_).UseRequests(requests_);
}

void TProgressIndicator::CheckAbort() {
  int code = 0;
  // Qualified so the free function is called rather than this member. The code is discarded
  // because CheckAbort raises for any pending request.
  brv::CheckAbort(*requests_, code);
}

}  // namespace brv
