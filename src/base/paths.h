#pragma once
// Small helpers on file names that the persistent records need below the services.
#include <string>
#include <string_view>

namespace brv {

// The file name without its folder and extension.
std::u16string ExtractFileNameNoExt(std::u16string_view path);
// The path without the extension of its file name.
std::u16string RemoveFileExt(std::u16string_view path);
// Path relative to Base (an explicit folder).
std::u16string MakeRelativeTo(std::u16string_view path, std::u16string_view base);

}  // namespace brv
