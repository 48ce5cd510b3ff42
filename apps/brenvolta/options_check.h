#pragma once
// What an options file says that the options model passes over: a key it does not know
// and a value that is not one of the option's values are skipped when the file is read
// (the option keeps its default), which a user who mistyped one would never see. The
// client reads the file as the model does and tells the user about these.
#include <string>
#include <string_view>
#include <vector>

#include "options/property.h"

namespace brv {

// One warning line (without "brenvolta: ") per key of section `section` that the class
// does not know or whose value it skips, in the order of the file; a key that appears
// again is not warned about again. `file` names the file in the warnings; line numbers
// count from 1.
std::vector<std::string> check_options_lines(const std::vector<std::u16string>& lines, std::u16string_view section,
                                             const ClassInfo& info, const std::string& file);

}  // namespace brv
