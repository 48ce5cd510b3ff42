#pragma once
// The style element (or link to the .css file) and the rules that depend on
// what the body used.
namespace brv {

// The link or style element's surrounding text, for the head.
void WriteStyleSheet();

// The fixed rules added after the body: lists, header and footer.
void AddExtraStyleRules();

}  // namespace brv
