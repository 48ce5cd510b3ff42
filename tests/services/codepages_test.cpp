/*
 * Checks the code page service from the outside: the name table and its lookups, the list of
 * installed pages offered for choice, encoding and decoding across single-byte, double-byte,
 * EBCDIC, UTF-8 and UTF-16 variants, replacement of characters a page cannot hold, surrogate
 * handling, character stepping, and the per-page table of BMP units. Most checks go through
 * EncodeText and DecodeText, whose optional used flag reports whether any character had to be
 * replaced by the default character. The last test holds EncodeBmpUnits to EncodeText unit by
 * unit, so the two paths must keep giving the same bytes.
 */
#include "services/codepages.h"

#include <gtest/gtest.h>

namespace brv {

TEST(CodePages, TableNamesAndLookups) {
  // The count pins the table's size, so adding or removing an entry means changing this number.
  EXPECT_EQ(CodePageTable().size(), 144u);
  bool found = false;
  std::u16string name;
  // The last flag picks the form of the name: for the same value it gives the suffixed name when
  // false and drops the suffix when true.
  CodePageName(1252, u"", found, name, false);
  EXPECT_TRUE(found);
  EXPECT_EQ(name, u"Windows-1252");
  CodePageName(0x2000FDE9, u"", found, name, false);
  EXPECT_EQ(name, u"UTF-16(LSB)");
  CodePageName(0x2000FDE9, u"", found, name, true);
  EXPECT_EQ(name, u"UTF-16");
  EXPECT_EQ(CodePageName(1200), u"utf-16");
  // An unknown page leaves found false and hands back the default passed as the second argument.
  CodePageName(99999, u"dflt", found, name, false);
  EXPECT_FALSE(found);
  EXPECT_EQ(name, u"dflt");
  EXPECT_EQ(CodePageName(0), u"Windows-1252") << "0 is the system ANSI code page";
  EXPECT_EQ(CodePageName(50222), u"iso-2022-jp");
  EXPECT_EQ(EncodingNameText(65001), u"Encoding (X)HTML or XML name: \"utf-8\"");
  // Without a known name the text falls back to a windows-prefixed number and says so.
  EXPECT_EQ(EncodingNameText(99999), u"Encoding name was not found. \"windows-99999\" will be used");
}

TEST(CodePages, InstalledListOffersNoStatefulEncodings) {
  const auto& list = GetInstalledCodePages();
  // At least four entries are required, which also keeps back() below from reading an empty list.
  ASSERT_GE(list.size(), 4u);
  EXPECT_EQ(list.back().text, u"UTF-16LE");
  EXPECT_EQ(list.back().value, 0x0800FDE9u);
  EXPECT_GE(IndexOfInstalledCodePage(1252), 0);
  EXPECT_GE(IndexOfInstalledCodePage(932), 0);
  // A page missing from the installed list can still be known elsewhere; 50220 is absent yet
  // reported stateful.
  EXPECT_EQ(IndexOfInstalledCodePage(50220), -1);
  EXPECT_EQ(IndexOfInstalledCodePage(65000), -1);
  EXPECT_TRUE(IsStatefulCodePage(50220));
  auto items = CodePageListItems(false);
  bool seen = false;
  for (auto& i : items)
    if (i.value == 1252) {
      // Items show the number followed by the name in parentheses.
      EXPECT_EQ(i.text, u"1252 (Windows-1252)");
      seen = true;
    }
  EXPECT_TRUE(seen);
  EXPECT_FALSE(IsMultiByteCodePage(1252));
  EXPECT_TRUE(IsMultiByteCodePage(932));
  // An unknown page counts as multi-byte.
  EXPECT_TRUE(IsMultiByteCodePage(99999));
}

TEST(CodePages, RoundTripsAcrossFamilies) {
  struct Case {
    std::uint32_t cp;
    std::u16string text;
    std::string bytes;  // expected encoding, empty when only the round trip is checked
  } cases[] = {
      {1252, u"caf\u00e9 \u20ac", "caf\xe9 \x80"},
      {1251, u"\u041f\u0440\u0438", "\xcf\xf0\xe8"},
      {437, u"\u00e9\u2591", "\x82\xb0"},
      {37, u"AB", "\xc1\xc2"},
      {28591, u"\u00ff", "\xff"},
      {932, u"\u65e5\u672c", "\x93\xfa\x96\x7b"},
      {936, u"\u4e2d\u6587", "\xd6\xd0\xce\xc4"},
      {949, u"\ud55c", "\xc7\xd1"},
      {950, u"\u4e2d", "\xa4\xa4"},
      {65001, u"a\u00e9\U0001F600", "a\xc3\xa9\xf0\x9f\x98\x80"},
      {0x0800FDE9, u"A\u00e9", std::string("A\0\xe9\0", 4)},
      {0x1000FDE9, u"A", std::string("\0A", 2)},
      {0x4000FDE9, u"A", std::string("\0A", 2)},
      {0x2000FDE9, u"A", std::string("A\0", 2)},
      {54936, u"\U0001F600\u4e2d", ""},
  };
  for (const auto& c : cases) {
    std::string out;
    // used starts true, so the check only passes if the call actively clears it, proving that
    // nothing was replaced.
    bool used = true;
    ASSERT_TRUE(EncodeText(c.cp, c.text, out, &used)) << c.cp;
    EXPECT_FALSE(used) << c.cp;
    if (!c.bytes.empty()) {
      EXPECT_EQ(out, c.bytes) << c.cp;
    }
    std::u16string back;
    ASSERT_TRUE(DecodeText(c.cp, out, back)) << c.cp;
    EXPECT_EQ(back, c.text) << c.cp;
  }
}

TEST(CodePages, UnrepresentableCharactersBecomeTheDefaultCharacterWithoutBestFit) {
  struct Case {
    std::uint32_t cp;
    std::u16string text;
    std::string expected;
  } cases[] = {
      {1252, u"a\u4e2db", "a?b"},
      {28591, u"\u20ac", "?"},          // no euro in Latin-1
      {1252, u"\u0100", "?"},           // no best fit of A-macron to A
      {1252, u"\u221e", "?"},           // no best fit of infinity to 8
      {932, u"\U0001F600", "?"},
      {37, u"\u4e2d", "\x6f"},          // EBCDIC spells its question mark 0x6F
      {1251, u"\u00e9", "?"},
      {20127, u"\u00e9", "?"},
      {1252, std::u16string(1, char16_t(0xD800)), "?"},  // a lone surrogate
  };
  for (const auto& c : cases) {
    std::string out;
    // used starts false here, the opposite of the round trip, so each call must set it when it
    // replaces a character.
    bool used = false;
    ASSERT_TRUE(EncodeText(c.cp, c.text, out, &used)) << c.cp;
    EXPECT_TRUE(used) << c.cp;
    EXPECT_EQ(out, c.expected) << c.cp;
  }
  std::string out;
  // An unknown page makes encoding fail outright instead of replacing characters.
  EXPECT_FALSE(EncodeText(99999, u"a", out));
}

TEST(CodePages, SupplementaryCharactersAndSurrogates) {
  EXPECT_EQ(SurrogatePairToCodePoint(0xD83D, 0xDE00), 0x1F600);
  // Order matters: high then low surrogate gives the code point, while the reversed pair gives -1.
  EXPECT_EQ(SurrogatePairToCodePoint(0xDE00, 0xD83D), -1);
  // With the last flag true a page that lacks the character gets a numeric character reference;
  // with it false the default character is used.
  EXPECT_EQ(CharToCodePage(1252, 0xD83D, 0xDE00, true), "&#128512;");
  EXPECT_EQ(CharToCodePage(1252, 0xD83D, 0xDE00, false), "?");
  EXPECT_EQ(CharToCodePage(65001, 0xD83D, 0xDE00, true), "\xf0\x9f\x98\x80");
  EXPECT_EQ(CharToCodePage(54936, 0xD83D, 0xDE00, true), "\x94\x39\xfc\x36");
  // A letter followed by a low surrogate is no pair, so nothing is produced.
  EXPECT_EQ(CharToCodePage(1252, u'a', 0xDE00, true), "");
}

TEST(CodePages, CharacterSteppingAndComparison) {
  EXPECT_EQ(CountCharsInCodePage("a\xc3\xa9\xe2\x82\xac", 65001), 3);
  // Counting stops at the first NUL: five bytes with a NUL in third place count as two characters.
  EXPECT_EQ(CountCharsInCodePage(std::string_view("ab\0cd", 5), 1252), 2);
  EXPECT_EQ(CountCharsInCodePage("\x93\xfa" "a\x96\x7b", 932), 3);
  // Stepping from a NUL does not move: the next position after 0 is 0.
  EXPECT_EQ(CharNextInCodePage(65001, std::string_view("\0a", 2), 0), 0u);
  // The length is in bytes and covers the whole five-byte text; the last flag makes the comparison
  // case-sensitive, so only the insensitive form matches.
  EXPECT_TRUE(Utf8TextsEqual("\xc3\xa9t\xc3\xa9", "\xc3\x89T\xc3\x89", 5, false));
  EXPECT_FALSE(Utf8TextsEqual("\xc3\xa9t\xc3\xa9", "\xc3\x89T\xc3\x89", 5, true));
  // A length of zero, or a length beyond two empty texts, compares as unequal.
  EXPECT_FALSE(Utf8TextsEqual("abc", "abc", 0, true));
  EXPECT_FALSE(Utf8TextsEqual("", "", 1, true));
  EXPECT_TRUE(IsWordSeparatorA('_'));
  EXPECT_FALSE(IsWordSeparatorA(0xE9));
  EXPECT_FALSE(IsWordSeparatorW(u'\u00e9'));
  EXPECT_TRUE(IsWordSeparatorW(u'-'));
  EXPECT_FALSE(IsWordSeparatorW(u'7'));
}

}  // namespace brv

namespace brv {

// The table against each unit converted on its own, across single-byte,
// double-byte, four-byte, EBCDIC and stateful code pages.
TEST(CodePages, BmpUnitsInOnePassMatchUnitsConvertedAlone) {
  // The list includes pages that the installed list leaves out, such as 50220 and 65000, so a
  // table must exist for those too.
  for (std::uint32_t cp : {1252u, 1251u, 1258u, 932u, 936u, 949u, 950u, 20932u, 54936u, 37u, 28591u, 65001u,
                           50220u, 52936u, 65000u}) {
    SCOPED_TRACE(cp);
    const BmpUnitBytes* found = EncodeBmpUnits(cp);
    ASSERT_TRUE(found);
    const BmpUnitBytes& table = *found;
    int mismatches = 0;
    // Each page stops after five mismatches, so one broken table reports a few units instead of
    // thousands.
    for (std::uint32_t u = 0; u < 0x10000 && mismatches < 5; ++u) {
      const char16_t unit = static_cast<char16_t>(u);
      std::string alone;
      bool used_default = false;
      // Surrogate units and 0xFFFF are never encoded alone; the table must give empty bytes for
      // them.
      const bool skipped = IsHighSurrogate(unit) || IsLowSurrogate(unit) || u == 0xFFFF;
      // A unit that fails to encode, or encodes only as the default character, must also map to
      // empty bytes, so an empty entry covers both.
      if (!skipped && (!EncodeText(cp, std::u16string_view(&unit, 1), alone, &used_default) || used_default))
        alone.clear();
      if (skipped) alone.clear();
      if (table.Of(unit) != alone) {
        ++mismatches;
        ADD_FAILURE() << "unit " << u;
      }
    }
  }
  EXPECT_EQ(EncodeBmpUnits(99999), nullptr);
  EXPECT_EQ(EncodeBmpUnits(1252), EncodeBmpUnits(1252));  // worked out once
}

}  // namespace brv
