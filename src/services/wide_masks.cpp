/*
 * Compiles a file-name mask into a list of Items and matches names against it with explicit
 * backtracking; folder walks filter their entries through it, and a recursive folder delete sits
 * beside them. The constructor turns each mask character into an Item and folds every run of '*'
 * into the skip_to flag of the next Item. A final terminator Item with ch 0 matches only past the
 * end of the name. Matches keeps a stack of resume points that try_from pushes while scanning for
 * skipped Items, and pops them until one attempt reaches the terminator.
 */
#include "services/wide_masks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <unicode/uchar.h>

#include <cerrno>
#include <filesystem>
#include <mutex>

#include "platform/strings.h"
#include "services/codepages.h"
#include "base/format.h"

namespace brv {
namespace {

char16_t upper_char(char16_t c) {
  UChar32 u = u_toupper(c);
  // u_toupper can map a BMP character to one outside it, which a char16_t cannot hold; such a
  // character is compared unchanged.
  return u <= 0xFFFF ? static_cast<char16_t>(u) : c;
}

// Characters that the system ANSI code page holds as one byte.
bool ansi_single_byte(char16_t c) {
  // The table is shared by all threads and is rebuilt under the lock only when the system code
  // page differs from the one it was built for.
  static std::mutex lock;
  static int cached_cp = -1;
  static std::vector<bool> table;
  std::lock_guard g(lock);
  int cp = SystemAnsiCodePage();
  if (cp != cached_cp) {
    table.assign(0x10000, false);
    for (int b = 0; b < 256; ++b) {
      std::u16string out;
      char byte = static_cast<char>(b);
      if (!DecodeText(static_cast<std::uint32_t>(cp), std::string_view(&byte, 1), out)) continue;
      // A byte marks its character only when it decodes to exactly one code unit that is not
      // U+FFFD, and not 0x1A unless the byte itself is 0x1A.
      if (out.size() == 1 && out[0] != 0xFFFD && (out[0] != 0x1A || b == 0x1A)) table[out[0]] = true;
    }
    cached_cp = cp;
  }
  return table[c];
}

// Positions in the message are 1-based: callers pass index + 1, or mask.size() + 1 when the mask
// ends too early.
[[noreturn]] void invalid(std::u16string_view mask, size_t pos) {
  throw EWideMaskException(format_or(u"'%s' is an invalid mask at (%d)", u"'%s' is an invalid mask at (%d)",
                                     {std::u16string(mask), static_cast<int>(pos)}));
}

}  // namespace

TWideMask::TWideMask(std::u16string_view mask) {
  // skip holds a '*' not yet attached to an Item; skip_items counts the Items that carry one, and
  // more than 30 of them make the mask invalid.
  bool skip = false;
  int skip_items = 0;
  size_t i = 0;
  auto add = [&](Item item, size_t pos) {
    item.skip_to = skip;
    if (skip && ++skip_items > 30) invalid(mask, pos);
    skip = false;
    items_.push_back(std::move(item));
  };
  while (i < mask.size()) {
    char16_t c = mask[i];
    size_t pos = i + 1;
    if (c == u'*') {
      skip = true;
      ++i;
    } else if (c == u'?') {
      // A '?' right after '*' adds no Item and leaves skip pending, so '*?' compiles the same as
      // '*'.
      if (!skip) add(Item{.kind = 1}, pos);
      ++i;
    } else if (c == u'[') {
      Item item;
      item.kind = 2;
      ++i;
      if (i < mask.size() && mask[i] == u'!') {
        item.negate = true;
        ++i;
      }
      bool closed = false, any = false, have_prev = false;
      char16_t prev = 0;
      // put refuses characters outside the single-byte ANSI set, uppercases only ASCII letters and
      // sets the bit of the low byte; accepts folds name characters the same way.
      auto put = [&](char16_t ch, size_t at) {
        if (!ansi_single_byte(ch)) invalid(mask, at);
        char16_t u = (ch >= u'a' && ch <= u'z') ? static_cast<char16_t>(ch - 32) : ch;
        item.set.set(u & 0xFF);
        any = true;
      };
      while (i < mask.size()) {
        char16_t s = mask[i];
        if (s == u']') {
          closed = true;
          ++i;
          break;
        }
        if (IsHighSurrogate(s) || IsLowSurrogate(s)) {
          ++i;
          continue;
        }
        // A '-' starts a range only when a character other than ']' follows; a '-' last in the set
        // is literal. The range adds prev+1 through end because prev was already put: '[a-c]' puts
        // 'A', then 'B' and 'C'. '[c-a]' adds nothing after 'C'.
        if (s == u'-' && i + 1 < mask.size() && mask[i + 1] != u']') {
          if (!have_prev) invalid(mask, i + 1);
          char16_t end = mask[i + 1];
          for (char32_t ch = static_cast<char32_t>(prev) + 1; ch <= end; ++ch) put(static_cast<char16_t>(ch), i + 2);
          prev = end;
          i += 2;
          continue;
        }
        put(s, i + 1);
        prev = s;
        have_prev = true;
        ++i;
      }
      // '[abc' fails at mask.size() + 1; '[]' and '[!]' fail because nothing was put.
      if (!closed) invalid(mask, mask.size() + 1);
      if (!any) invalid(mask, i);
      add(std::move(item), pos);
    } else if (IsHighSurrogate(c) && i + 1 < mask.size() && IsLowSurrogate(mask[i + 1])) {
      // A valid surrogate pair becomes one literal compared exactly, without case folding; a lone
      // surrogate falls through to the plain literal branch.
      add(Item{.kind = 3, .ch = c, .ch2 = mask[i + 1]}, pos);
      i += 2;
    } else {
      add(Item{.kind = 0, .ch = upper_char(c)}, pos);
      ++i;
    }
  }
  // The terminator takes any trailing '*' as its skip_to, so 'a*' matches 'a' followed by
  // anything, or nothing.
  add(Item{.kind = 0, .ch = 0}, mask.size() + 1);
}

bool TWideMask::accepts(const Item& item, std::u16string_view name, size_t pos) const {
  // Past the end only the terminator matches, and it matches nowhere else because a literal with
  // ch 0 is refused below.
  if (pos >= name.size()) return item.kind == 0 && item.ch == 0;
  char16_t c = name[pos];
  switch (item.kind) {
    case 0:
      return item.ch != 0 && upper_char(c) == item.ch;
    case 1:
      return true;
    case 2: {
      // Every set, negated or not, rejects a name character outside the single-byte ANSI set.
      if (!ansi_single_byte(c)) return false;
      char16_t u = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
      return item.set.test(u & 0xFF) != item.negate;
    }
    default:
      return pos + 1 < name.size() && c == item.ch && name[pos + 1] == item.ch2;
  }
}

size_t TWideMask::width(const Item& item, std::u16string_view name, size_t pos) const {
  if (item.kind == 3) return 2;
  // '?' consumes a whole surrogate pair, so the pair counts as one character.
  if (item.kind == 1 && pos + 1 < name.size() && IsSurrogatePair(name[pos], name[pos + 1])) return 2;
  return 1;
}

bool TWideMask::try_from(size_t k, size_t pos, std::u16string_view name,
                         std::vector<std::pair<size_t, size_t>>& resume) const {
  for (; k < items_.size(); ++k) {
    const Item& item = items_[k];
    // For an Item after '*', pos moves to the first place the Item accepts, and pos + 1 is saved
    // so a later attempt can try a later match of the same Item.
    if (item.skip_to) {
      while (pos < name.size() && !accepts(item, name, pos)) ++pos;
      if (pos < name.size()) resume.emplace_back(k, pos + 1);
    }
    if (!accepts(item, name, pos)) return false;
    pos += width(item, name, pos);
  }
  return true;
}

bool TWideMask::Matches(std::u16string_view name) const {
  // The stack starts with Item 0 at position 0 and is used last-in first-out. Example: '*a' on
  // 'bab' matches 'a' at 1 and saves (0, 2), fails because 'b' remains, then resumes at 2, finds
  // no 'a' and fails with the stack empty: false.
  std::vector<std::pair<size_t, size_t>> resume{{0, 0}};
  while (!resume.empty()) {
    auto [k, pos] = resume.back();
    resume.pop_back();
    if (try_from(k, pos, name, resume)) return true;
  }
  return false;
}

bool MatchesWideMask(std::u16string_view name, std::u16string_view mask) { return TWideMask(mask).Matches(name); }

bool MatchesMasks(std::u16string_view name, const std::vector<std::u16string>& include,
                  const std::vector<std::u16string>& exclude, const MaskErrorEvent& on_mask_error) {
  try {
    // An empty include list matches nothing. Masks are compiled only as they are reached, so an
    // invalid include mask after the first hit, or any invalid exclude mask when the name was not
    // included, raises nothing.
    bool included = false;
    for (const auto& m : include)
      if (TWideMask(m).Matches(name)) {
        included = true;
        break;
      }
    if (!included) return false;
    for (const auto& m : exclude)
      if (TWideMask(m).Matches(name)) return false;
    return true;
  } catch (const EWideMaskException& e) {
    if (!on_mask_error) throw;
    on_mask_error(e.message());
    return false;
  }
}

namespace fs = std::filesystem;

static std::u16string with_slash_upper(std::u16string s) {
  // Folder names and paths are compared uppercased with one trailing '/', so 'sub' and 'SUB/' are
  // equal.
  if (s.empty() || s.back() != u'/') s += u'/';
  return wide_upper(s);
}

bool ScanDirectoryForFilesW(const std::vector<std::u16string>& include, const std::u16string& folder,
                            bool recursive, const std::function<bool(const std::u16string&)>& callback,
                            bool include_folders, const std::vector<std::u16string>& exclude,
                            const MaskErrorEvent& on_mask_error, const std::u16string& skip_folder) {
  if (!callback) throw WideException(u"ScanDirectoryForFilesW: invalid parameter!!");
  std::u16string base = folder;
  if (!base.empty() && base.back() == u'/') base.pop_back();
  std::vector<fs::directory_entry> entries;
  std::error_code ec;
  // A folder that cannot be listed yields no entries and counts as a finished walk; both passes
  // below use this one listing.
  for (fs::directory_iterator it(fs::path(to_utf8(folder)), ec), end; !ec && it != end; it.increment(ec))
    entries.push_back(*it);
  for (const auto& e : entries) {
    std::u16string name = from_utf8(e.path().filename().string());
    std::error_code sec;
    // fs::status follows links, so a link is reported by its target's kind; an entry whose status
    // fails is skipped.
    auto st = fs::status(e.path(), sec);
    bool is_file = !sec && fs::is_regular_file(st);
    bool is_dir = !sec && fs::is_directory(st);
    if ((is_file || (include_folders && is_dir)) && MatchesMasks(name, include, exclude, on_mask_error)) {
      if (!callback(base + u"/" + name)) return false;
    }
  }
  // A folder's matches are all reported before its sub-folders are walked; a false from the
  // callback ends the walk and passes up through each recursive call.
  if (!recursive) return true;
  std::u16string skip = skip_folder.empty() ? u"" : with_slash_upper(skip_folder);
  for (const auto& e : entries) {
    std::error_code sec;
    // symlink_status does not follow links, so a link to a folder is never entered.
    auto lst = fs::symlink_status(e.path(), sec);
    if (sec || !fs::is_directory(lst)) continue;
    std::u16string name = from_utf8(e.path().filename().string());
    std::u16string full = base + u"/" + name;
    if (!skip.empty() && (with_slash_upper(name) == skip || with_slash_upper(full) == skip)) continue;
    if (!ScanDirectoryForFilesW(include, full, true, callback, include_folders, exclude, on_mask_error, u""))
      return false;
  }
  return true;
}

void DeleteDirectory(const std::u16string& folder, bool recursive) {
  fs::path dir(to_utf8(folder));
  std::error_code ec;
  std::vector<fs::directory_entry> entries;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
  if (ec) throw os_error(ec.value(), u"Cannot read folder", folder);
  for (const auto& e : entries) {
    auto lst = fs::symlink_status(e.path(), ec);
    if (ec) throw os_error(ec.value(), u"Cannot delete", from_utf8(e.path().string()));
    // Links, even to folders, are unlinked, not descended. Without recursive a sub-folder stays,
    // so the final rmdir fails on the non-empty folder and raises.
    if (fs::is_directory(lst)) {
      if (recursive) DeleteDirectory(from_utf8(e.path().string()), true);
    } else if (::unlink(e.path().c_str()) != 0) {
      throw os_error(errno, u"Cannot delete file", from_utf8(e.path().string()));
    }
  }
  if (::rmdir(dir.c_str()) != 0) throw os_error(errno, u"Cannot remove folder", folder);
}

}  // namespace brv
