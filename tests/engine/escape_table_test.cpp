#include <gtest/gtest.h>

#include <bitset>

#include "engine/output/codepage_port.h"
#include "engine/output/escape_table.h"
#include "engine_test_util.h"
#include "platform/strings.h"

namespace brv {
namespace {

using test::Bytes;
using test::FreshState;

TOpt WithEncoding(std::uint32_t encoding) {
  TOpt o;
  o.OutputEncoding = encoding;
  return o;
}

TEST(EscapeTable, MarkupCharactersAndSpaces) {
  Conversion cv;
  FreshState(cv);
  EXPECT_EQ(EscapeText(cv, u"x & y <b> \"q\""), "x &amp; y &lt;b&gt; &quot;q&quot;");
  EXPECT_EQ(EscapeText(cv, u"a\u00a0b"), "a&nbsp;b");
  EXPECT_EQ(EscapeText(cv, std::u16string(1, u'\0')), "&nbsp;");
  EXPECT_EQ(EscapeText(cv,
                       u"a\x0b"
                       u"b\x0c"),
            "a<br>b<br>");
  EXPECT_EQ(EscapeText(cv, u"a\tb\x01\x1f"), "ab");
  TOpt o;
  o.TabAsSpace = true;
  o.AllowQuotes = true;
  o.SecondSpaceAsNBSP = false;
  o.OutputFormat = TOutputFormat::ofXML10;
  FreshState(cv, o);
  EXPECT_EQ(EscapeText(cv, u"a\tb\"\x0b"), "a b\"<br/>");
  EXPECT_EQ(EscapeText(cv, std::u16string(1, u'\0')), "");
}

// DEL and the C1 controls give nothing in any code page, as the C0 controls do, and
// not as numeric references either.
TEST(EscapeTable, ControlCharactersAreLeftOut) {
  Conversion cv;
  const std::u16string text = u"a\u007f\u0080\u0081\u008d\u008f\u0090\u009d\u009fb";
  for (const std::uint32_t encoding : {1252u, 65001u, 1251u}) {
    for (const bool numeric : {false, true}) {
      TOpt o = WithEncoding(encoding);
      o.UseNumericEntities = numeric;
      FreshState(cv, o);
      EXPECT_EQ(EscapeText(cv, text), "ab") << encoding << (numeric ? " numeric" : "");
    }
  }
}

TEST(EscapeTable, SingleByteCodePages) {
  Conversion cv;
  FreshState(cv, WithEncoding(1252));
  EXPECT_EQ(EscapeText(cv, u"\u00e9\u20ac"), Bytes({0xE9, 0x80}));
  EXPECT_EQ(EscapeText(cv, u"\u0416"), "&#1046;");
  FreshState(cv, WithEncoding(1251));
  EXPECT_EQ(EscapeText(cv, u"\u00e9\u0416"), "&#233;" + Bytes({0xC6}));
  FreshState(cv, WithEncoding(0));  // the system ANSI code page
  EXPECT_EQ(EscapeText(cv, u"\u00e9"), Bytes({0xE9}));
  FreshState(cv, WithEncoding(1252));
  EXPECT_EQ(EscapeText(cv, u"\u0141"), "&#321;");  // no best-fit "L"
}

// The lead bytes as the code page's decoder shows them: a byte that does not decode
// alone but starts some two-byte character.
std::bitset<256> DecodedLeadBytes(std::uint32_t cp) {
  auto one_char = [](const std::u16string& s) { return s.size() == 1 && s[0] != 0xFFFD && s[0] != 0x1A; };
  std::bitset<256> lead;
  for (int b = 0x80; b <= 0xFF; ++b) {
    if (one_char(DecodeFromCodePage(std::string(1, static_cast<char>(b)), cp))) continue;
    for (int t = 0x40; t <= 0xFE && !lead.test(static_cast<std::size_t>(b)); ++t)
      if (one_char(DecodeFromCodePage(Bytes({b, t}), cp))) lead.set(static_cast<std::size_t>(b));
  }
  return lead;
}

TEST(OutputTokens, LeadBytesAreTheDecodersOwn) {
  Conversion cv;
  // Single-byte pages (with and without unassigned bytes) have none; the East Asian
  // double-byte pages have their ranges.
  for (const std::uint32_t cp : {1250u, 1251u, 1252u, 1253u, 1255u, 1256u, 874u, 437u, 866u, 20127u, 28591u, 932u,
                                 936u, 949u, 950u}) {
    FreshState(cv, WithEncoding(cp));
    EXPECT_EQ(cv.Tokens.LeadBytes, DecodedLeadBytes(cp)) << "code page " << cp;
  }
  FreshState(cv, WithEncoding(1252));
  EXPECT_TRUE(cv.Tokens.LeadBytes.none());
  FreshState(cv, WithEncoding(932));
  EXPECT_TRUE(cv.Tokens.LeadBytes.test(0x81));
  EXPECT_TRUE(cv.Tokens.LeadBytes.test(0xE0));
  EXPECT_FALSE(cv.Tokens.LeadBytes.test(0xA1));  // half-width katakana stand alone
}

TEST(EscapeTable, NumericEntitiesOption) {
  Conversion cv;
  TOpt o = WithEncoding(65001);
  o.UseNumericEntities = true;
  FreshState(cv, o);
  EXPECT_EQ(EscapeText(cv, u"a\u00e9\U0001F600"), "a&#233;&#128512;");
}

TEST(EscapeTable, SurrogatesAndNonCharacters) {
  Conversion cv;
  FreshState(cv, WithEncoding(65001));
  EXPECT_EQ(EscapeText(cv, u"\U0001F600"), "\xF0\x9F\x98\x80");
  const char16_t loneHigh[] = {u'a', 0xD83D, u'b', 0};
  EXPECT_EQ(EscapeText(cv, loneHigh), "ab");
  const char16_t loneLow[] = {0xDE00, u'c', 0};
  EXPECT_EQ(EscapeText(cv, loneLow), "c");
  const char16_t atEnd[] = {u'x', 0xD83D, 0};
  EXPECT_EQ(EscapeText(cv, atEnd), "x");
  const char16_t nonChar[] = {u'a', 0xFFFF, u'b', 0};
  EXPECT_EQ(EscapeText(cv, nonChar), "ab");
  FreshState(cv, WithEncoding(1252));
  EXPECT_EQ(EscapeText(cv, u"\U0001F600"), "&#128512;");
}

TEST(EscapeTable, MarkupTextKeepsMarkupAndRestoresTable) {
  Conversion cv;
  FreshState(cv);
  EXPECT_EQ(EncodeMarkupText(cv, u"<b>x & y</b>\r\n\"\u00a0"), "<b>x & y</b>\r\n\"&nbsp;");
  EXPECT_EQ(EscapeText(cv, u"<b>x & y</b>"), "&lt;b&gt;x &amp; y&lt;/b&gt;");
  EXPECT_EQ(EscapeAnsiText(cv, std::string("a<") + char(0xE9)), std::string("a&lt;") + char(0xE9));
}

// Conversions share the code page's entries: what one conversion sets stays its own.
TEST(EscapeTable, EntriesSetByOneConversionDoNotReachTheNext) {
  Conversion cv;
  FreshState(cv, WithEncoding(1252));
  SetEscapeEntry(cv, u'\u4e2d', "[zh]");
  SetEscapeEntry(cv, u'\u00e9', "[e]");
  EXPECT_EQ(EscapeText(cv, u"\u4e2d\u00e9\u0416"), "[zh][e]&#1046;");
  FreshState(cv, WithEncoding(1252));
  EXPECT_EQ(EscapeText(cv, u"\u4e2d\u00e9\u0416"), "&#20013;" + Bytes({0xE9}) + "&#1046;");
}

TEST(EscapeTable, EntriesNeverExceedTenBytes) {
  Conversion cv;
  FreshState(cv, WithEncoding(65000));  // UTF-7 has long forms
  for (char16_t u : {u'\u00e9', u'\u4e2d', u'\uffee'}) EXPECT_LE(EscapeEntry(cv, u).size(), 10u);
}

// What an entry held when each unit went through the code page on its own.
std::string EntryFromUnitAlone(std::uint32_t cp, char16_t unit) {
  if (cp == 65001) return to_utf8(std::u16string(1, unit));
  auto bytes = EncodeStrict(cp, std::u16string_view(&unit, 1));
  if (!bytes || bytes->empty() || bytes->size() >= 11) return "&#" + std::to_string(unit) + ";";
  return *bytes;
}

TEST(EscapeTable, EntriesMatchUnitsConvertedOneAtATime) {
  Conversion cv;
  for (std::uint32_t cp : {1252u, 1251u, 932u, 936u, 949u, 950u, 65001u, 28591u}) {
    SCOPED_TRACE(cp);
    FreshState(cv, WithEncoding(cp));
    BuildEscapeTable(cv);  // the table alone, without the output tokens' own entries
    int mismatches = 0;
    for (std::uint32_t u = 32; u < 0xFFFF && mismatches < 5; ++u) {
      const char16_t unit = static_cast<char16_t>(u);
      if (IsHighSurrogate(unit) || IsLowSurrogate(unit) || u == 38 || u == 60 || u == 62 || u == 160) continue;
      if (u >= 0x7F && u <= 0x9F) continue;  // controls: left out (see above)
      if (EscapeEntry(cv, unit) != EntryFromUnitAlone(cp, unit)) {
        ++mismatches;
        ADD_FAILURE() << "unit " << u << ": " << EscapeEntry(cv, unit);
      }
    }
    EXPECT_EQ(EscapeEntry(cv, 0xFFFF), "");
  }
}

}  // namespace
}  // namespace brv
