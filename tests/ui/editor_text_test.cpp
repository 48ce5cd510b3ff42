// How the source editor reads and writes the bytes of a file: byte-order marks, the
// encoding value a loaded file really has, round trips through every kind of encoding, and
// which encodings can hold a text.
#include "ui/editor/editor_text.h"

#include <gtest/gtest.h>

#include "services/codepages.h"

namespace brv {
namespace {

// Encoding values used alongside kUtf16LittleEndian and kUtf16BigEndian; a file whose mark agrees
// with one of them keeps it.
constexpr std::uint32_t kUtf16Le = 0x0800FDE9;
constexpr std::uint32_t kUtf16Be = 0x1000FDE9;

TEST(EditorText, ByteOrderMarksDecideTheEncodingValue) {
  struct Case {
    const char* name;
    std::string bytes;
    std::uint32_t asked;
    std::uint32_t expected;
    std::u16string text;
  };
  // A mark overrides the asked value unless the asked value already has that byte order; with no
  // mark, zero bytes keep a UTF-16 value, and text without zero bytes falls back to 65001.
  const Case cases[] = {
      {"big-endian mark read as 1252", std::string("\xFE\xFF\0a\0b", 6), 1252, kUtf16BigEndian, u"ab"},
      {"big-endian mark keeps a big-endian value", std::string("\xFE\xFF\0a", 4), kUtf16Be, kUtf16Be, u"a"},
      {"little-endian mark read as UTF-8", std::string("\xFF\xFE" "a\0", 4), 65001, kUtf16LittleEndian, u"a"},
      {"little-endian mark keeps a little-endian value", std::string("\xFF\xFE" "a\0", 4), kUtf16Le, kUtf16Le, u"a"},
      {"UTF-8 mark", "\xEF\xBB\xBF\xC3\xA9", 1252, 65001, u"\u00E9"},
      {"no mark, UTF-16 value, text bytes: UTF-8", "caf\xC3\xA9", kUtf16Le, 65001, u"caf\u00E9"},
      {"no mark, 1251", "\xC0\xE1", 1251, 1251, u"\u0410\u0431"},
      {"no mark, UTF-16 value, zero bytes: UTF-16 kept", std::string("a\0b\0", 4), kUtf16Le, kUtf16Le, u"ab"},
      {"no mark, big-endian value, zero bytes", std::string("\0a\0b", 4), kUtf16BigEndian, kUtf16BigEndian, u"ab"},
  };
  for (const auto& c : cases) {
    const TDecodedText d = DecodeEditorBytes(c.bytes, c.asked);
    EXPECT_EQ(d.Encoding, c.expected) << c.name;
    EXPECT_EQ(d.Text, c.text) << c.name;
  }
}

TEST(EditorText, RoundTripsKeepTheTextAndWriteTheRightMark) {
  const std::u16string text = u"<p>Caf\u00E9 \u20AC 5</p>\r\n<p>x</p>";
  struct Case {
    std::uint32_t encoding;
    std::string mark;  // what the bytes start with
  };
  const Case cases[] = {
      {1252, "<p>"},                  // single-byte, no mark
      {65001, "<p>"},                 // UTF-8 without a mark
      {kUtf16BigEndian, "\xFE\xFF"},  // every UTF-16 value writes its mark
      {kUtf16LittleEndian, "\xFF\xFE"},
      {kUtf16Be, "\xFE\xFF"},
      {kUtf16Le, "\xFF\xFE"},
  };
  for (const auto& c : cases) {
    // lost starts true, so a lossless encode must clear it.
    bool lost = true;
    const std::string bytes = EncodeEditorText(text, c.encoding, &lost);
    EXPECT_FALSE(lost) << c.encoding;
    // Only the start of the bytes is compared: a mark for UTF-16 values, the plain "<p>" for 1252
    // and 65001.
    EXPECT_EQ(bytes.substr(0, c.mark.size()), c.mark) << c.encoding;
    // Decoding with the encoding used must give back the exact text and the same value.
    const TDecodedText back = DecodeEditorBytes(bytes, c.encoding);
    EXPECT_EQ(back.Text, text) << c.encoding;
    EXPECT_EQ(back.Encoding, c.encoding) << c.encoding;
  }
}

TEST(EditorText, CharactersACodePageCannotHoldAreReportedAndReplaced) {
  const std::u16string text = u"line one\r\nline \u0416 two\nthree";
  // lost starts false, so the encode must set it.
  bool lost = false;
  const std::string bytes = EncodeEditorText(text, 1252, &lost);
  EXPECT_TRUE(lost);
  EXPECT_EQ(DecodeEditorBytes(bytes, 1252).Text, u"line one\r\nline ? two\nthree");
  EXPECT_FALSE(CanEncodeText(text, 1252));
  EXPECT_EQ(FindFirstUnencodableLine(text, 1252), 2);
  EXPECT_EQ(FindFirstUnencodableLine(text, 1251), 0);
  // These encodings can hold the whole text.
  for (std::uint32_t always : {65001u, 65000u, kUtf16Le, kUtf16BigEndian}) EXPECT_TRUE(CanEncodeText(text, always));
}

TEST(EditorText, DominantLineBreak) {
  // The break used most wins: two \r\n against one \n gives \r\n, two \n against one \r\n gives
  // \n, and a text with no break gives \n.
  EXPECT_EQ(DominantLineBreak(u"a\r\nb\r\nc\n"), u"\r\n");
  EXPECT_EQ(DominantLineBreak(u"a\nb\nc\r\n"), u"\n");
  EXPECT_EQ(DominantLineBreak(u"abc"), u"\n");
}

}  // namespace
}  // namespace brv
