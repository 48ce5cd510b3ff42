/*
 * Checks the path, file-name, URL and temp-folder helpers by calling each with fixed inputs and
 * comparing the exact strings or codes they return. The MinimizePathToWidth case measures width as
 * a character count, so each limit maps straight to a string length. The unique-name and
 * output-state case works in a fresh mkdtemp folder that it fills with files before the calls and
 * removes before the temp-folder and default-folder checks, which touch the real temp folder.
 */
#include "services/utils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/strings.h"

namespace brv {
namespace fs = std::filesystem;

// Only upper-case extensions are recognised: ".docx" and ".DOC" both give -1, while ".DOCX" needs
// version 12 and ".XML" 11. A version with no known name falls back to "v. " plus the number.
TEST(Utils, WordVersionsAndNames) {
  EXPECT_EQ(GetRequiredWordVersion(u".DOCX"), 12);
  EXPECT_EQ(GetRequiredWordVersion(u".XML"), 11);
  EXPECT_EQ(GetRequiredWordVersion(u".docx"), -1);
  EXPECT_EQ(GetRequiredWordVersion(u".DOC"), -1);
  EXPECT_EQ(GetWordVersionName(12), u"2007");
  EXPECT_EQ(GetWordVersionName(13), u"v. 13");
  // The mask is taken from after the bar and cut at the first semicolon, so only the first pattern
  // survives; "Text|*.txt" gives "*.txt", and a string with no bar gives an empty mask.
  EXPECT_EQ(ExtractFilterMask("HTML Documents (*.html;*.htm)|*.html;*.htm"), "*.html");
  EXPECT_EQ(ExtractFilterMask("Text|*.txt"), "*.txt");
  EXPECT_EQ(ExtractFilterMask("no bar"), "");
  // Only the last extension goes, and dots in folder names are ignored: "name.tar.gz" becomes
  // "name.tar", and a dotless name under "b.c" comes back unchanged.
  EXPECT_EQ(ExtractFileNameNoExt(u"/a/b.c/name.tar.gz"), u"name.tar");
  EXPECT_EQ(RemoveFileExt(u"/a/b.c/name"), u"/a/b.c/name");
  EXPECT_EQ(RemoveFileExt(u"/a/b/name.doc"), u"/a/b/name");
}

TEST(Utils, MinimizePathShortensFolderByFolder) {
  // Width is the count of UTF-16 units, so a limit of 24 means at most 24 characters.
  auto width = [](std::u16string_view s) { return static_cast<int>(s.size()); };
  const std::u16string path = u"/alpha/beta/gamma/file.txt";
  EXPECT_EQ(MinimizePathToWidth(path, width, 100), path);
  // The path is 26 characters, so each step drops the leftmost remaining folder behind "/.../": at
  // 24 the result is exactly 24 long, at 20 it is 19, and at 13 only the name is left after the
  // ellipsis.
  EXPECT_EQ(MinimizePathToWidth(path, width, 24), u"/.../beta/gamma/file.txt");
  EXPECT_EQ(MinimizePathToWidth(path, width, 20), u"/.../gamma/file.txt");
  EXPECT_EQ(MinimizePathToWidth(path, width, 13), u"/.../file.txt");
  // At 12 the leading slash goes as well. When even the bare ".../file.txt" is too wide, the plain
  // file name comes back, though it is still wider than the limit.
  EXPECT_EQ(MinimizePathToWidth(path, width, 12), u".../file.txt");
  EXPECT_EQ(MinimizePathToWidth(path, width, 1), u"file.txt");
  // Shortening the root alone leaves an empty string.
  std::u16string folder = u"/";
  ShortenPathStep(folder);
  EXPECT_EQ(folder, u"");
}

TEST(Utils, UrlsEncodeAndDecodeCorrectly) {
  // Spaces, percent signs and non-ASCII characters become %-escapes of their UTF-8 bytes.
  // UrlEncodeUtf8 writes lower-case hex, while PathToFileUrl writes upper-case hex and also
  // escapes &, # and ?.
  EXPECT_EQ(UrlEncodeUtf8(u"a b%\u00e4"), "a%20b%25%c3%a4");
  EXPECT_EQ(PathToFileUrl(u"/My Docs/a&b#1?x%\u00e9.html"),
            u"file:///My%20Docs/a%26b%231%3Fx%25%C3%A9.html");
  // name is reused across the calls below; after the rejected http URL it is still empty.
  std::u16string name;
  EXPECT_FALSE(UrlToFileName(u"http://example.com/a.html", name));
  EXPECT_EQ(name, u"");
  // A fragment after # or a query after ? is dropped, "localhost" is accepted as the host, and any
  // other host is rejected.
  EXPECT_TRUE(UrlToFileName(u"file:///dir/a.html#top", name));
  EXPECT_EQ(name, u"/dir/a.html");
  // Round trip: the escapes PathToFileUrl adds are undone, so the original path comes back.
  EXPECT_TRUE(UrlToFileName(PathToFileUrl(u"/My Docs/a&b#1?x%\u00e9.html"), name));
  EXPECT_EQ(name, u"/My Docs/a&b#1?x%\u00e9.html");
  EXPECT_TRUE(UrlToFileName(u"file://localhost/x/y.html?q=1", name));
  EXPECT_EQ(name, u"/x/y.html");
  EXPECT_FALSE(UrlToFileName(u"file://server/share/a.html", name));
  EXPECT_FALSE(UrlToFileName(u"", name));
  // A plain path with no scheme is accepted and returned as it is, while an empty string is
  // rejected.
  EXPECT_TRUE(UrlToFileName(u"/plain/path.html", name));
  EXPECT_EQ(name, u"/plain/path.html");
}

TEST(Utils, UniqueNamesAndOutputStates) {
  // mkdtemp overwrites the X's in place, so the template must be a writable array.
  char tmpl[] = "/tmp/brv-utils-XXXXXX";
  fs::path dir = mkdtemp(tmpl);
  std::u16string d = from_utf8(dir.string());
  std::ofstream(dir / "image.png") << "x";
  std::ofstream(dir / "image1.png") << "x";
  // image.png and image1.png exist, so numbering continues at 2. MakeUniqueFileName only names the
  // file, while CreateUniqueFile also creates it, so the next CreateUniqueFile call yields image3.
  EXPECT_EQ(MakeUniqueFileName(d, u"image", u".png"), d + u"/image2.png");
  auto created = CreateUniqueFile(d, u"image", u".png");
  EXPECT_EQ(created, d + u"/image2.png");
  EXPECT_TRUE(fs::exists(dir / "image2.png"));
  EXPECT_EQ(CreateUniqueFile(d, u"image", u".png"), d + u"/image3.png");
  fs::create_directory(dir / "pics");
  // An existing folder of the same name counts as taken, and folder numbering starts at 1.
  EXPECT_EQ(MakeUniqueFolderName(d, u"pics"), d + u"/pics1");

  // -1 for an empty path, a missing parent folder, a folder or a read-only file; 0 for a file that
  // does not exist yet; 1 for an existing writable file.
  EXPECT_EQ(GetOutputFileState(u""), -1);
  EXPECT_EQ(GetOutputFileState(d + u"/missing/x.html"), -1);
  EXPECT_EQ(GetOutputFileState(d + u"/new.html"), 0);
  EXPECT_EQ(GetOutputFileState(d + u"/image.png"), 1);
  EXPECT_EQ(GetOutputFileState(d + u"/pics"), -1);
  std::ofstream(dir / "ro.html") << "x";
  chmod((dir / "ro.html").c_str(), 0444);
  // Root ignores the 0444 mode, so the read-only case is checked only when running as another
  // user.
  if (geteuid() != 0) {
    EXPECT_EQ(GetOutputFileState(d + u"/ro.html"), -1);
  }
  fs::remove_all(dir);

  // The temp folder must come back with a trailing slash and exist with owner-only access (0700).
  std::u16string temp = GetTempFolder();
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp.back(), u'/');
  struct stat st {};
  ASSERT_EQ(stat(to_utf8(temp).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // Here the first argument comes back with a slash appended. Passing the temp folder itself gives
  // back a different folder.
  EXPECT_EQ(GetDefaultDocumentFolder(u"/srv/some/where", u"/home/x/.config/Brenvolta/"), u"/srv/some/where/");
  EXPECT_NE(GetDefaultDocumentFolder(temp, u""), temp);
  EXPECT_FALSE(GetThisModuleFileName().empty());
}

}  // namespace brv
