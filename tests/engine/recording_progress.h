#pragma once
// A progress sink that records what reaches it, and an indicator over it whose
// clock moves on by a second per reading, so that nothing is held back.
#include <memory>
#include <string>
#include <vector>

#include "platform/strings.h"
#include "services/local_progress.h"
#include "services/progress.h"

namespace brv::test {

struct RecordingProgress : TIntfProgressIndicator {
  // "stages 3,4,11,12", "stage 11", "text Processing ...", "position 50"... in order.
  std::vector<std::string> events;
  std::vector<int> definedIds;
  SinkResult DefineStages(const std::vector<std::u16string>& names, const std::vector<float>& weights,
                          const std::vector<int>& ids) override {
    definedIds = ids;
    std::string list;
    for (int id : ids) list += (list.empty() ? "" : ",") + std::to_string(id);
    events.push_back("stages " + list);
    return TIntfProgressIndicator::DefineStages(names, weights, ids);
  }
  SinkResult SetStage(int id) override {
    events.push_back("stage " + std::to_string(id));
    return kSinkOk;
  }
  SinkResult SetActionText(const std::u16string& text) override {
    events.push_back("text " + to_utf8(text));
    return kSinkOk;
  }
  SinkResult SetStagePosition(float position) override {
    events.push_back("position " + std::to_string(static_cast<int>(position)));
    return kSinkOk;
  }
  bool Has(const std::string& event) const {
    for (const auto& e : events)
      if (e == event) return true;
    return false;
  }
};

// A clock for the conversion's progress indicator that moves on by a second per reading.
inline TProgressIndicator::TickSource UnthrottledTicks() {
  return [t = 0u]() mutable { return t += 1000; };
}

}  // namespace brv::test
