#include "platform/install_layout.h"

#include "platform/files.h"

namespace brv {

namespace fs = std::filesystem;

namespace {

// The prefix of folder when it ends with the relative folder tail, else empty.
fs::path PrefixBefore(const fs::path& folder, const std::string& tail) {
  const fs::path rel = fs::path(tail).lexically_normal();
  fs::path prefix = folder;
  for (auto it = rel.end(); it != rel.begin();) {
    --it;
    if (it->empty()) continue;  // a trailing separator
    if (prefix.filename() != *it) return {};
    prefix = prefix.parent_path();
  }
  return prefix;
}

}  // namespace

const InstallDirs& ConfiguredInstallDirs() {
  static const InstallDirs dirs{BRV_INSTALL_BINDIR, BRV_INSTALL_PKGLIBDIR, BRV_INSTALL_PKGLIBEXECDIR,
                                BRV_INSTALL_PKGDATADIR};
  return dirs;
}

InstallLayout InstallLayoutOf(const fs::path& code_folder, const InstallDirs& dirs) {
  if (code_folder.empty()) return {};
  fs::path folder = code_folder.lexically_normal();
  if (folder.has_parent_path() && folder.filename().empty()) folder = folder.parent_path();
  fs::path prefix = PrefixBefore(folder, dirs.libraries);
  if (prefix.empty()) prefix = PrefixBefore(folder, dirs.helpers);
  if (prefix.empty()) {
    // A build tree has a bin/ too: only the installed library folder tells them apart.
    std::error_code ec;
    const fs::path candidate = PrefixBefore(folder, dirs.programs);
    if (!candidate.empty() && fs::is_directory(candidate / dirs.libraries, ec)) prefix = candidate;
  }
  if (!prefix.empty())
    return {prefix / dirs.programs, prefix / dirs.libraries, prefix / dirs.helpers, prefix / dirs.data};
  const fs::path root = folder.parent_path();
  return {root / "bin", root / "lib", root / "bin", root / "share" / "brenvolta"};
}

const InstallLayout& ThisInstallLayout() {
  static const InstallLayout layout = [] {
    std::string folder = CodeFolderOf(reinterpret_cast<const void*>(&ThisInstallLayout));
    if (folder.empty()) {
      std::error_code ec;
      const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
      if (!ec) folder = exe.parent_path().string();
    }
    return InstallLayoutOf(folder);
  }();
  return layout;
}

}  // namespace brv
