#pragma once
// The tokens the output is written with: tag and attribute forms, line breaks, the
// escape table with its lead bytes, and the search-and-replace rules compiled for the
// output's code page. Set once the options are final.
#include <string>

namespace brv {

struct Conversion;

// Output tokens, escape table and lead bytes from the final options.
void InitOutputTokens(Conversion& cv);
void InitLeadBytes(Conversion& cv);
// Checks and compiles the options' search-and-replace rules into the record.
void PrepareReplaceRules(Conversion& cv);
// Applies the prepared rules to a piece of output; counts the replacements in the
// statistics, and problems become report items.
void ApplyOutputReplaceRules(Conversion& cv, std::string& text);

}  // namespace brv
