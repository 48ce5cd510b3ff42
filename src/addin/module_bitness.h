#pragma once
// IsModule64BitW: whether a file is a 64-bit (PE32+) Windows executable image.
#include <string>

namespace brv {

// True when the file's NT headers are found and the optional header's magic is 0x20B;
// false for a 32-bit image, another kind of file, or a file that cannot be read.
bool is_module_64bit(const std::string& utf8_path);

}  // namespace brv
