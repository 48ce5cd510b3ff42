/*
 * Tests the wildcard-mask matcher, its error messages, the include/exclude check over lists of
 * masks, and the directory walker with its delete helper. The match table runs row by row and
 * prints the mask and name of any failing row. The directory tests build a tree in a fresh mkdtemp
 * folder that includes a directory symlink. They check which entries each kind of scan reports,
 * and that deleting never reaches through a link.
 */
#include "services/wide_masks.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/strings.h"

namespace brv {

// Matching ignores case, non-ASCII letters included, and covers the whole name. ? stands for one
// character, including a surrogate pair, and * for any run, including none. In a set, ! negates, a
// reversed range such as c-a matches only its first character, and a trailing - is literal.
TEST(WideMasks, MatchTable) {
  struct Case {
    std::u16string mask, name;
    bool expected;
  } cases[] = {
      {u"*.png", u"a.PNG", true},
      {u"*.png", u"b.png", true},
      {u"*.png", u"c.png.bak", false},
      {u"a*?b", u"ab", true},
      {u"a*b", u"ab", true},
      {u"a?c", u"abc", true},
      {u"a?c", u"ac", false},
      {u"[!a-c]*", u"d.txt", true},
      {u"[!a-c]*", u"B.txt", false},
      {u"[c-a]", u"c", true},
      {u"[c-a]", u"b", false},
      {u"[c-a]", u"a", false},
      {u"*", u"", true},
      {u"", u"", true},
      {u"", u"x", false},
      {u"a**b", u"aXYb", true},
      {u"*a*a*a", u"aaa", true},
      {u"*a*a*a", u"aa", false},
      {u"\u00e9t\u00e9*", u"\u00c9T\u00c9.doc", true},
      {u"x\U0001F600y", u"x\U0001F600y", true},
      {u"x\U0001F600y", u"x\U0001F601y", false},
      {u"x?y", u"x\U0001F600y", true},
      {u"*\U0001F600", u"abc\U0001F600", true},
      {u"[\u00e9]", u"\u00e9", true},
      {u"[a-]", u"-", true},
  };
  // The streamed mask and name identify which row failed.
  for (const auto& c : cases)
    EXPECT_EQ(MatchesWideMask(c.name, c.mask), c.expected) << to_utf8(c.mask) << " / " << to_utf8(c.name);
}

TEST(WideMasks, InvalidMasksNameThePosition) {
  // Returns the exception's message, or "valid" when the constructor accepts the mask.
  auto message = [](std::u16string_view mask) {
    try {
      TWideMask m(mask);
    } catch (const EWideMaskException& e) {
      return e.message();
    }
    return std::u16string(u"valid");
  };
  // The reported position is 1-based and lies just past the end of "[abc", where the closing
  // bracket is missing.
  EXPECT_EQ(message(u"[abc"), u"'[abc' is an invalid mask at (5)");
  // An empty set, a set starting with -, and a set character outside the ANSI code page are all
  // rejected.
  EXPECT_NE(message(u"[]"), u"valid");
  EXPECT_NE(message(u"[-a]"), u"valid");
  EXPECT_NE(message(u"[\u4e2d]"), u"valid") << "a set holds only characters of the ANSI code page";
  std::u16string many;
  // A mask of 31 "*a" pairs is rejected, while one of 30 pairs is accepted.
  for (int i = 0; i < 31; ++i) many += u"*a";
  EXPECT_NE(message(many), u"valid");
  EXPECT_EQ(message(many.substr(2)), u"valid");

  std::vector<std::u16string> errors;
  // With an error callback, an invalid mask is reported once and counts as no match. Without one,
  // the exception propagates. The second list excludes, and its matching ignores case too, so
  // "A.*" knocks out "a.png".
  EXPECT_FALSE(MatchesMasks(u"a", {u"[x"}, {}, [&](const std::u16string& m) { errors.push_back(m); }));
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_THROW(MatchesMasks(u"a", {u"[x"}, {}), EWideMaskException);
  EXPECT_TRUE(MatchesMasks(u"a.png", {u"*.gif", u"*.png"}, {}));
  EXPECT_FALSE(MatchesMasks(u"a.png", {u"*"}, {u"A.*"}));
}

TEST(DirectoryScan, FilesFoldersSkippedFolderAndDelete) {
  namespace fs = std::filesystem;
  char tmpl[] = "/tmp/brv-scan-XXXXXX";
  fs::path root = mkdtemp(tmpl);
  fs::create_directories(root / "skip" / "skip");
  fs::create_directories(root / "sub");
  for (auto p : {root / "a.png", root / "b.txt", root / "skip" / "c.png", root / "skip" / "skip" / "d.png",
                 root / "sub" / "e.png"})
    std::ofstream(p) << "x";
  // The link points back at sub, so a scan that followed links would list sub/e.png a second time.
  fs::create_directory_symlink(root / "sub", root / "loop");

  // Scans from the root with mask *, records each reported path relative to the root, and sorts
  // the list so the walk's order does not matter.
  auto scan = [&](bool recursive, bool folders, std::u16string skip) {
    std::vector<std::string> seen;
    ScanDirectoryForFilesW({u"*"}, from_utf8(root.string()), recursive,
                           [&](const std::u16string& full) {
                             seen.push_back(fs::path(to_utf8(full)).lexically_relative(root).string());
                             return true;
                           },
                           folders, {}, {}, skip);
    std::sort(seen.begin(), seen.end());
    return seen;
  };
  // Without recursion only the root's files appear; with folders on, the sub-folders and the link
  // are listed too.
  EXPECT_EQ(scan(false, false, u""), (std::vector<std::string>{"a.png", "b.txt"}));
  EXPECT_EQ(scan(false, true, u""), (std::vector<std::string>{"a.png", "b.txt", "loop", "skip", "sub"}));
  // The skip name is compared ignoring case, so "SKIP" drops the whole skip tree. The link is not
  // entered, so sub/e.png appears only once.
  EXPECT_EQ(scan(true, false, u"SKIP"),
            (std::vector<std::string>{"a.png", "b.txt", "sub/e.png"}));
  EXPECT_EQ(scan(true, false, u"sub"),
            (std::vector<std::string>{"a.png", "b.txt", "skip/c.png", "skip/skip/d.png"}))
      << "the skipped name applies to direct sub-folders only; links are not entered";

  // A callback that returns false stops the whole scan after the first file, and the scan then
  // returns false.
  int calls = 0;
  EXPECT_FALSE(ScanDirectoryForFilesW({u"*.png"}, from_utf8(root.string()), true,
                                      [&](const std::u16string&) { return ++calls, false; }));
  EXPECT_EQ(calls, 1);

  // Non-recursive delete fails with EOSError on a non-empty folder and leaves its contents in
  // place; the recursive form removes the whole tree.
  EXPECT_THROW(DeleteDirectory(from_utf8(root.string()), false), EOSError);
  EXPECT_TRUE(fs::exists(root / "sub" / "e.png"));
  DeleteDirectory(from_utf8(root.string()), true);
  EXPECT_FALSE(fs::exists(root));
}

TEST(DirectoryScan, DeleteNeverFollowsLinks) {
  namespace fs = std::filesystem;
  char t1[] = "/tmp/brv-keep-XXXXXX";
  char t2[] = "/tmp/brv-del-XXXXXX";
  fs::path keep = mkdtemp(t1), del = mkdtemp(t2);
  std::ofstream(keep / "precious.txt") << "x";
  fs::create_directory_symlink(keep, del / "link");
  // The tree being deleted holds only a link to the other folder: the link goes, but the file
  // behind it must survive.
  DeleteDirectory(from_utf8(del.string()), true);
  EXPECT_FALSE(fs::exists(del));
  EXPECT_TRUE(fs::exists(keep / "precious.txt"));
  fs::remove_all(keep);
}

}  // namespace brv
