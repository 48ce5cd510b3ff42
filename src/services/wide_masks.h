#pragma once
// File-name masks with "*", "?" and "[...]" sets over the full Unicode range
// (surrogate pairs count as one character), and a folder walk that uses them.
#include <bitset>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/exceptions.h"

namespace brv {

class EWideMaskException : public WideException {
 public:
  using WideException::WideException;
};

class TWideMask {
 public:
  // Compiles Mask; raises EWideMaskException when it is invalid.
  explicit TWideMask(std::u16string_view mask);
  bool Matches(std::u16string_view name) const;

 private:
  struct Item {
    bool skip_to = false;
    unsigned char kind = 0;  // 0 literal, 1 any character, 2 set, 3 surrogate pair
    bool negate = false;
    char16_t ch = 0;
    char16_t ch2 = 0;
    std::bitset<256> set;
  };
  bool accepts(const Item& item, std::u16string_view name, size_t pos) const;
  size_t width(const Item& item, std::u16string_view name, size_t pos) const;
  bool try_from(size_t item, size_t pos, std::u16string_view name, std::vector<std::pair<size_t, size_t>>& resume) const;
  std::vector<Item> items_;
};

bool MatchesWideMask(std::u16string_view name, std::u16string_view mask);

using MaskErrorEvent = std::function<void(const std::u16string& message)>;
// Name matches one of Include and none of Exclude. An invalid mask goes to
// OnMaskError (result False) or, without one, raises.
bool MatchesMasks(std::u16string_view name, const std::vector<std::u16string>& include,
                  const std::vector<std::u16string>& exclude, const MaskErrorEvent& on_mask_error = {});

// Calls Callback with the full name of every file (and, with IncludeFolders,
// folder) of Folder whose name passes the masks; with Recursive also in every
// sub-folder but SkipFolder (a direct sub-folder's name or full path). Symbolic
// links to folders are not entered. False when the callback stopped the walk.
bool ScanDirectoryForFilesW(const std::vector<std::u16string>& include, const std::u16string& folder,
                            bool recursive, const std::function<bool(const std::u16string&)>& callback,
                            bool include_folders = false, const std::vector<std::u16string>& exclude = {},
                            const MaskErrorEvent& on_mask_error = {}, const std::u16string& skip_folder = u"");

// Deletes the files of Folder (with Recursive its sub-folders too) and Folder
// itself. Symbolic links are removed, never followed. Raises EOSError.
void DeleteDirectory(const std::u16string& folder, bool recursive);

}  // namespace brv
