#pragma once
// The user's search-and-replace rules, applied to generated HTML.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/alg_state.h"

namespace brv {

// Applies the rules in order to Text, which is in the output code page; problems
// become report items in Errors (when given). Returns the number of replacements.
int ApplyReplaceRules(std::string& text, const std::vector<EngineReplaceRule>& rules, std::uint32_t codePage,
                      std::vector<EngineReportItem>* errors);

}  // namespace brv
