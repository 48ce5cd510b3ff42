/*
 * String helpers for file paths that treat only '/' as a directory delimiter and the last dot of
 * the final component as the start of the extension.
 */
#include "base/paths.h"

#include "platform/files.h"

namespace brv {

namespace {

size_t last_delim(std::u16string_view p) { return p.rfind(u'/'); }

// Position of the extension's dot in the file-name part, npos when none.
size_t ext_pos(std::u16string_view p) {
  size_t slash = last_delim(p);
  size_t dot = p.rfind(u'.');
  // A dot before the last slash belongs to a directory name: for "dir.v2/file" the dot is at 3 and
  // the slash at 6, so RemoveFileExt returns the path unchanged.
  if (dot == std::u16string_view::npos || (slash != std::u16string_view::npos && dot < slash)) return std::u16string_view::npos;
  return dot;
}

}  // namespace

std::u16string ExtractFileNameNoExt(std::u16string_view path) {
  size_t slash = last_delim(path);
  std::u16string_view name = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
  // Searches only the name part, so "a/b.tar.gz" gives "b.tar", and a name whose only dot comes
  // first, such as ".rc", gives an empty string.
  size_t dot = name.rfind(u'.');
  return std::u16string(dot == std::u16string_view::npos ? name : name.substr(0, dot));
}

std::u16string RemoveFileExt(std::u16string_view path) {
  size_t dot = ext_pos(path);
  return std::u16string(dot == std::u16string_view::npos ? path : path.substr(0, dot));
}

std::u16string MakeRelativeTo(std::u16string_view path, std::u16string_view base) {
  return ExtractRelativePath(IncludeTrailingPathDelimiter(base), path);
}

}  // namespace brv
