#pragma once
// Form fields as the reader sees them: a FORMCHECKBOX shows its box, checked or not.
#include <string>

#include "word/word.h"

namespace brv {

struct Conversion;

// The box character of a FORMCHECKBOX field (U+2612 checked, U+2610 not), escaped for the
// output's code page; empty when the field holds no form data to read.
std::string CheckBoxHtml(Conversion& cv, word::Field& field);

}  // namespace brv
