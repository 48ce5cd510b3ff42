#pragma once
// Where the parts of the system are, seen from a program or library of ours. Two trees
// hold them: the build folder (programs and the renderer in bin/, libraries in lib/, data
// in share/brenvolta/) and an installed prefix in the GNU layout (programs in bin/,
// libraries in <libdir>/brenvolta/, the renderer in libexec/brenvolta/, data in
// share/brenvolta/). Every look-up of data, helper programs and add-ins starts here, so
// both trees work wherever they are unpacked.
#include <filesystem>
#include <string>

namespace brv {

// The installed folders, relative to the prefix (as the build configured them).
struct InstallDirs {
  std::string programs;   // "bin"
  std::string libraries;  // "lib/brenvolta" or "lib/<multiarch>/brenvolta"
  std::string helpers;    // "libexec/brenvolta"
  std::string data;       // "share/brenvolta"
};
const InstallDirs& ConfiguredInstallDirs();

struct InstallLayout {
  std::filesystem::path programs;   // brenvolta, brenvolta-host
  std::filesystem::path libraries;  // libtarquesso.so, the other add-ins, the object model
  std::filesystem::path helpers;    // programs only ours start (brenvolta-render)
  std::filesystem::path data;       // scripts (SCRIPT), help pages (help), translations (Language)
};

// The layout of the tree that holds code_folder, the folder of one of our programs or
// libraries. A folder that is not one of dirs' installed folders (a program folder counts
// only when the installed library folder is beside it) belongs to a build tree, whose root
// is its parent. All paths are empty when code_folder is.
InstallLayout InstallLayoutOf(const std::filesystem::path& code_folder,
                              const InstallDirs& dirs = ConfiguredInstallDirs());

// The layout of the tree the running code comes from: that of the library or program
// holding this code (the same prefix either way). It does not change while the process runs.
const InstallLayout& ThisInstallLayout();

}  // namespace brv
