#include "engine/replace_rules.h"

namespace brv {

// The rules engine itself is not built yet: the text stays as it is, and no
// replacement is counted.
int ApplyReplaceRules(std::string& /*text*/, const std::vector<EngineReplaceRule>& /*rules*/,
                      std::uint32_t /*codePage*/, std::vector<EngineReportItem>* /*errors*/) {
  return 0;
}

}  // namespace brv
