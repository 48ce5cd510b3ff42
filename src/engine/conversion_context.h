#pragma once
// Reset and set-up of the per-conversion record `State`.
#include <string>

namespace brv {

// Output tokens, escape table and lead bytes from the final options.
void InitOutputTokens();
void InitLeadBytes();

// Adds a problem that does not stop the conversion.
void AddReportItem(int kind, const std::u16string& text);

}  // namespace brv
