/*
 * Tests the INI serializer against the example classes. It covers escaping, float text, byte-exact
 * writing, round trips of every property kind, reading four text encodings, skipping damaged
 * values, list and collection limits, filters, saving and loading files, and a nesting-depth cap.
 * The helpers read fixtures from the source tree, split and decode text, make a temporary folder
 * that is removed with its contents, and divert debug output to a counter. Tests whose text names
 * item classes in __Type lines hold a ScopedLeafRegistration for their whole run.
 */
#include "options/ini_serializer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "options/example_classes.h"
#include "platform/debug_output.h"
#include "platform/files.h"
#include "platform/strings.h"
#include "platform/text_file.h"

using namespace brv_test;
namespace fs = std::filesystem;

namespace {

// Uses EXPECT rather than ASSERT because gtest's ASSERT cannot be used in a function returning a
// value. On failure, data stays empty and the test's comparisons fail.
std::string read_fixture(const std::string& name) {
  std::string data;
  EXPECT_EQ(brv::ReadFileToString(brv::from_utf8(std::string(BRV_SOURCE_DIR) + "/tests/options/data/" + name), data), 0);
  return data;
}

std::vector<std::u16string> lines_of(std::u16string_view text) { return brv::split_lines(text); }

std::u16string text_of(const std::string& bytes) { return brv::decode_text(bytes); }

class TempDir {
 public:
  TempDir() {
    // mkdtemp replaces the trailing XXXXXX in place, so the template must be a writable array and
    // not a string literal.
    char templ[] = "/tmp/brv-ini-XXXXXX";
    dir_ = mkdtemp(templ);
  }
  // remove_all deletes the folder together with any files and subfolders the test made, including
  // ones created through CreateFolder.
  ~TempDir() { fs::remove_all(dir_); }
  std::u16string file(const std::string& name) const { return brv::from_utf8(dir_ + "/" + name); }

 private:
  std::string dir_;
};

// Silences the debug output of deliberately damaged input and counts its lines.
struct TraceCounter {
  // The new sink swallows each message and counts it. The destructor restores the previous sink,
  // so output returns to normal even when a failed ASSERT ends the test early.
  TraceCounter() { old = brv::set_debug_output_sink([this](std::string_view) { ++lines; }); }
  ~TraceCounter() { brv::set_debug_output_sink(old); }
  int lines = 0;
  brv::DebugSink old;
};

}  // namespace

TEST(IniEscapes, EscapeAndUnescape) {
  // In ANSI text, space, percent, CR and LF become %XX, but the byte 0xE9 stays as it is. Wide
  // escapes use four hex digits and also escape non-ASCII units, for example U+4E2D becomes %4E2D.
  EXPECT_EQ(brv::EscapeAnsi("a b%\r\n\xE9"), "a%20b%25%0D%0A\xE9");
  EXPECT_EQ(brv::EscapeWide(u"a b%\r\n\u00e9\u4e2d"), u"a%0020b%0025%000D%000A%00E9%4E2D");
  // Hex digits in either case decode, so %4a and %4A both give 'J'. Malformed escapes do not stop
  // decoding. The expected value is built with an explicit length so that its embedded NUL is not
  // cut off.
  EXPECT_EQ(brv::UnescapeAnsi("%4a%4A%zz%4"), std::string("JJ\0@", 4));
  // UnescapeWide takes narrow text: the byte 0xE9 outside an escape comes back as U+00E9.
  EXPECT_EQ(brv::UnescapeWide("%00e9x%4E2D\xE9"), u"\u00e9x\u4e2d\u00e9");
  const std::u16string tricky = u" 100% \r\n\t\u00e9\u4e2d\U0001F600 ";
  // Leading and trailing blanks, control characters, a percent sign and a surrogate pair must all
  // survive escaping, UTF-8 conversion and unescaping unchanged.
  EXPECT_EQ(brv::UnescapeWide(brv::to_utf8(brv::EscapeWide(tricky))), tricky);
}

TEST(IniEscapes, FloatsUseAPointAndReadEitherSeparator) {
  // Written floats use a point and an upper-case E without exponent padding: 1e20 gives "1E20".
  EXPECT_EQ(brv::FormatIniFloat(1.5), u"1.5");
  EXPECT_EQ(brv::FormatIniFloat(-0.1), u"-0.1");
  EXPECT_EQ(brv::FormatIniFloat(1e20), u"1E20");
  EXPECT_EQ(brv::FormatIniFloat(1.25e-7), u"1.25E-7");
  double d = 0;
  // A comma as separator, surrounding blanks and a leading plus sign are all accepted, and each
  // gives 2.75.
  for (const char* text : {"2.75", "2,75", " 2.75 ", "+2.75"}) {
    ASSERT_TRUE(brv::ParseIniFloat(text, d)) << text;
    EXPECT_EQ(d, 2.75);
  }
  EXPECT_TRUE(brv::ParseIniFloat("1E20", d));
  EXPECT_EQ(d, 1e20);
  // Text with two separators and empty text are both rejected.
  EXPECT_FALSE(brv::ParseIniFloat("1.2.3", d));
  EXPECT_FALSE(brv::ParseIniFloat("", d));
}

TEST(IniSerializer, DefaultsMatchTheHandWrittenFixture) {
  TSample s;
  std::string bytes = brv::ObjectToIniBytes(s, u"S", nullptr);
  std::string golden = read_fixture("sample_defaults.ini");
  // The decoded text is compared first, which gives a readable failure message. The byte
  // comparison after it then checks the encoding details.
  EXPECT_EQ(text_of(bytes), text_of(golden));
  EXPECT_EQ(bytes, golden);  // byte for byte: BOM, UTF-16LE, CR LF
}

TEST(IniSerializer, EveryKindSurvivesARoundTrip) {
  ScopedLeafRegistration reg;
  TSample a;
  a.Number = 42;
  a.Encoding = 0x80000000u + 65001;  // written negative, read back unsigned
  a.Flag = false;
  a.Shade = TShade::shMixed;
  // SetBit turns each enumerator into its bit, so the set holds shLight and shMixed. The writer
  // lists them by name in that order.
  a.Shades = static_cast<uint32_t>(brv::SetBit(TShade::shLight) | brv::SetBit(TShade::shMixed));
  a.Ratio = 0.1;
  // These values contain characters that must be escaped: percent, blanks, CR LF, a non-ASCII byte
  // and, in Wide, a character outside the BMP.
  a.Ansi = "a%b c\xE9\r\n";
  a.Wide = u"%, \u4e2d\r\n\U0001F600 end ";
  a.Names.Clear();
  a.Names.Add(u"with \"quote\"", -5);
  a.Names.Add(u"", 3);
  a.Names.Add(u"x,y");
  a.Bytes.Add("one two", 9);
  a.Inner.Enabled = true;
  a.Inner.Label = u"";
  auto special = std::make_unique<TSpecialLeaf>();
  special->Special = false;
  special->Tag = 12;
  a.Leaves.Add(std::move(special));
  // A null slot is written as a bare section header followed at once by the next header, as the
  // expected "[OPTIONS.Leaves.2]" line shows, and it reads back as null.
  a.Leaves.Add(nullptr);
  // Item 1 is the constructor's second row. The section suffix is the item index, so this row is
  // written as RowsItem1.
  static_cast<TInner*>(a.Rows.Item(1))->Label = u"second row";

  std::string bytes = brv::ObjectToIniBytes(a, u"OPTIONS", nullptr);
  // 0x80000000 + 65001 = 2147548649 does not fit int32, so it is written as 2147548649 −
  // 4294967296 = −2147418647. Reading it as a cardinal restores the unsigned value.
  EXPECT_NE(text_of(bytes).find(u"Encoding=-2147418647\r\n"), std::u16string::npos);
  EXPECT_NE(text_of(bytes).find(u"Shades=shLight,shMixed\r\n"), std::u16string::npos);
  // String lists, object lists and collections as their lines are written.
  for (const std::u16string_view line :
       {u"\r\nNames=\"with%0020\"\"quote\"\"\",,\"x,y\"\r\nNames.Objects=-5,3,0\r\n",
        u"\r\n[OPTIONS.Leaves]\r\nCount=3\r\nOwnsObjects=1\r\n",
        u"\r\n[OPTIONS.Leaves.1]\r\n__Type=TSpecialLeaf\r\n", u"\r\n[OPTIONS.Leaves.2]\r\n[",
        u"\r\n[OPTIONS.RowsItem1]\r\n"}) {
    // Names items that need it are quoted: the first has its blank escaped and its quotes doubled,
    // and "x,y" is quoted for its comma. The empty item leaves nothing between two commas. Object
    // values go on a separate Names.Objects line. Leaves counts 3 because the constructor's leaf
    // comes first.
    EXPECT_NE(text_of(bytes).find(line), std::u16string::npos) << brv::to_utf8(line);
  }
  TSample b;
  // b starts from its own defaults, including a default leaf and two rows. Reading must overwrite
  // all of them for b to equal a.
  brv::TIniSerializer().LoadFromStrings(b, brv::IniBytesToLines(bytes), u"OPTIONS", nullptr);
  std::string where;
  // where receives a description of the first difference found, which is printed on failure.
  EXPECT_TRUE(brv::PublishedEqual(a, b, &where)) << where;
  // The empty slot must come back null, not as a default-constructed leaf.
  EXPECT_EQ(b.Leaves.Item(2), nullptr);
}

TEST(IniSerializer, ReadsEveryEncodingAndIgnoresCase) {
  // Section names, keys, booleans and enumerator names use a different case from the class tables,
  // and Ratio uses a comma as separator.
  const std::u16string text =
      u"[options]\r\nnumber=12\r\nFLAG=false\r\nShade=SHLIGHT\r\nRatio=3,5\r\nWide=caf\u00e9\r\n"
      u"[OPTIONS.INNER]\r\nEnabled=TRUE\r\n";
  std::vector<std::string> encodings;
  encodings.push_back("\xFF\xFE" + brv::utf16le_bytes(text));
  std::string be = "\xFE\xFF";
  // Builds UTF-16BE by hand after the FE FF mark, high byte first for each code unit.
  for (char16_t c : text) {
    be.push_back(static_cast<char>(c >> 8));
    be.push_back(static_cast<char>(c & 0xFF));
  }
  encodings.push_back(be);
  encodings.push_back("\xEF\xBB\xBF" + brv::to_utf8(text));
  std::string ansi = brv::to_utf8(text);
  // Swapping the two UTF-8 bytes of é for one byte gives markless text that is not valid UTF-8.
  ansi.replace(ansi.find("\xC3\xA9"), 2, "\xE9");  // windows-1252 text without a mark
  encodings.push_back(ansi);
  // Each of the four byte forms must give the same six values.
  for (const std::string& bytes : encodings) {
    TSample s;
    brv::TIniSerializer().LoadFromStrings(s, brv::IniBytesToLines(bytes), u"Options", nullptr);
    EXPECT_EQ(s.Number, 12);
    EXPECT_FALSE(s.Flag);
    EXPECT_EQ(s.Shade, TShade::shLight);
    EXPECT_EQ(s.Ratio, 3.5);
    EXPECT_EQ(s.Wide, u"caf\u00e9");
    EXPECT_TRUE(s.Inner.Enabled);
  }
}

TEST(IniSerializer, DamagedValuesAreSkippedOneByOne) {
  ScopedLeafRegistration reg;
  TraceCounter trace;
  // Almost every key carries a value that fails its own check, mixed with valid ones. The test
  // shows that one bad value is skipped without ending the section or the read.
  const std::u16string text =
      u"[S]\r\nNumber=abc\r\nEncoding=99999999999\r\nFlag=yes\r\nShade=shPurple\r\nShades=shLight,shNone\r\n"
      u"Ratio=1.2.3\r\nAnsi=ok\r\nObjectVersion=7\r\nLegacyDouble=4\r\nUnknownKey=1\r\n"
      u"Names=%zz41\r\nNames.Objects=x,5,6,7\r\n"
      u"[S.Inner]\r\nEnabled=maybe\r\nLabel=fine\r\n"
      u"[S.Leaves]\r\nCount=100000000\r\nOwnsObjects=1\r\n"
      u"[S.Leaves.0]\r\n__Type=TStranger\r\n"
      u"[S.Leaves.1]\r\n__Type=TSpecialLeaf\r\nWeight=5\r\nSpecial=False\r\n"
      u"[S.Leaves.2]\r\n__Type=TNoSuchClass\r\n";
  TSample s;
  brv::TIniSerializer().LoadFromStrings(s, lines_of(text), u"S", nullptr);
  EXPECT_EQ(s.Number, 8);  // only the legacy key changed it (4 * 2)
  EXPECT_EQ(s.Encoding, 0u);
  EXPECT_TRUE(s.Flag);
  EXPECT_EQ(s.Shade, TShade::shDark);
  EXPECT_EQ(s.Shades, 0u);
  EXPECT_EQ(s.Ratio, 1.5);
  EXPECT_EQ(s.Ansi, "ok");
  ASSERT_EQ(s.Names.Count(), 1u);
  EXPECT_EQ(s.Names[0], u"A");
  EXPECT_EQ(s.Names.items[0].object, 0);  // "x" does not parse
  EXPECT_FALSE(s.Inner.Enabled);
  EXPECT_EQ(s.Inner.Label, u"fine");
  // Count=100000000 is cut to kMaxIniListCount slots instead of allocating the requested number.
  ASSERT_EQ(s.Leaves.Count(), static_cast<size_t>(brv::kMaxIniListCount));
  EXPECT_EQ(s.Leaves.Item(0)->ClassName(), "TLeaf");  // TStranger refused: slot kept
  ASSERT_NE(s.Leaves.Item(1), nullptr);
  EXPECT_EQ(s.Leaves.At(1)->Weight, 5);
  // An unknown class name leaves the slot empty and reading goes on.
  EXPECT_EQ(s.Leaves.Item(2), nullptr);
  // The damaged values together wrote more than five lines of debug output, all swallowed by the
  // counter.
  EXPECT_GT(trace.lines, 5);
}

TEST(IniSerializer, NumbersOutsideTheDeclaredRangeAreIgnored) {
  TSample s;
  // 500 lies outside the range(1, 100) declared for Number, so the default 75 stays. In the second
  // read the blanks around 100, the upper bound, are trimmed and the value is taken.
  brv::TIniSerializer().LoadFromStrings(s, lines_of(u"[S]\r\nNumber=500\r\n"), u"S", nullptr);
  EXPECT_EQ(s.Number, 75);
  brv::TIniSerializer().LoadFromStrings(s, lines_of(u"[S]\r\nNumber= 100 \r\n"), u"S", nullptr);
  EXPECT_EQ(s.Number, 100);
}

TEST(IniSerializer, ObjectListsAndCollectionsFromText) {
  ScopedLeafRegistration reg;
  TSample s;
  s.Leaves.Add(std::make_unique<TLeaf>());
  s.Leaves.Add(std::make_unique<TLeaf>());
  // Count=1 cuts the three leaves (the constructor's plus two) to one. RowsItem4 names an item
  // beyond the two existing rows and is dropped.
  brv::TIniSerializer().LoadFromStrings(
      s, lines_of(u"[S.Leaves]\r\nCount=1\r\n[S.RowsItem1]\r\nLabel=B\r\n[S.RowsItem4]\r\nLabel=E\r\n"), u"S", nullptr);
  EXPECT_EQ(s.Leaves.Count(), 1u);  // surplus freed
  EXPECT_EQ(s.Rows.Count(), 2u);    // reading never adds collection items
  EXPECT_EQ(static_cast<TInner*>(s.Rows.Item(1))->Label, u"B");

  brv::TIniSerializer().LoadFromStrings(s, lines_of(u"[S.Leaves]\r\nOwnsObjects=0\r\nCount=0\r\n"), u"S", nullptr);
  EXPECT_TRUE(s.Leaves.OwnsObjects());  // the list keeps owning (and freeing) its items
  EXPECT_EQ(s.Leaves.Count(), 1u);      // but reads nothing else
}

TEST(IniSerializer, FiltersAndEmptyThings) {
  TSample s;
  s.Leaves.Clear();
  // The filter is asked for each section and property name, and returning false drops that value.
  // Filtering Rows by name also drops its RowsItem sections, while Leaves still writes its Count
  // and OwnsObjects lines.
  auto filter = [](std::u16string_view section, std::string_view prop) {
    return !(section == u"S.Inner") && prop != "Number" && prop != "Rows";
  };
  std::u16string text = text_of(brv::ObjectToIniBytes(s, u"S", filter));
  EXPECT_EQ(text.find(u"Number="), std::u16string::npos);
  EXPECT_EQ(text.find(u"[S.Inner]"), std::u16string::npos);  // all filtered: no header
  EXPECT_NE(text.find(u"[S.Leaves]\r\nCount=0\r\nOwnsObjects=1\r\n"), std::u16string::npos);
  EXPECT_EQ(text.find(u"RowsItem"), std::u16string::npos);
  EXPECT_NE(text.find(u"\r\nAnsi=abc\r\n"), std::u16string::npos);

  // Not recursive: no string lists and no sub-sections.
  std::u16string flat = text_of(brv::ObjectToIniBytes(s, u"S", nullptr, false));
  EXPECT_EQ(flat.find(u"Names="), std::u16string::npos);
  EXPECT_EQ(flat.find(u"[S."), std::u16string::npos);
}

TEST(IniSerializer, SaveToFileAppendsAndKeepsOneByteOrderMark) {
  TempDir tmp;
  const std::u16string f = tmp.file("options.ini");
  // Starts from an existing empty file, so the first append must still begin the file with the
  // byte order mark.
  brv::WriteStringToFile(f, "");
  TInner inner;
  brv::TIniSerializer ser;
  // Appending twice must leave a single FF FE mark at the start and both sections in order.
  ASSERT_TRUE(ser.SaveToFile(inner, f, u"A", nullptr, true, true));
  ASSERT_TRUE(ser.SaveToFile(inner, f, u"B", nullptr, true, true));
  std::string bytes;
  ASSERT_EQ(brv::ReadFileToString(f, bytes), 0);
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(bytes.find("\xFF\xFE", 2), std::string::npos);
  EXPECT_EQ(text_of(bytes), u"[A]\r\nEnabled=False\r\nLabel=inner\r\n[B]\r\nEnabled=False\r\nLabel=inner\r\n");

  ASSERT_TRUE(ser.SaveToFile(inner, f, u"C", nullptr, true, false));  // anew
  ASSERT_EQ(brv::ReadFileToString(f, bytes), 0);
  EXPECT_EQ(text_of(bytes), u"[C]\r\nEnabled=False\r\nLabel=inner\r\n");

  // Without CreateFolder, a missing parent folder throws std::system_error; with it, the folders
  // are made. A path that runs through an existing plain file returns false instead of throwing.
  EXPECT_THROW(ser.SaveToFile(inner, tmp.file("no/such/dir/x.ini"), u"C", nullptr, true, false), std::system_error);
  ser.CreateFolder = true;
  EXPECT_TRUE(ser.SaveToFile(inner, tmp.file("made/here/x.ini"), u"C", nullptr, true, false));
  brv::WriteStringToFile(tmp.file("plainfile"), "x");
  EXPECT_FALSE(ser.SaveToFile(inner, tmp.file("plainfile/x.ini"), u"C", nullptr, true, false));

  TInner back;
  back.Label = u"changed";
  // The section is matched without case ('c' for 'C'), and the saved default Label replaces
  // "changed".
  ser.LoadFromFile(back, tmp.file("made/here/x.ini"), u"c", nullptr);
  EXPECT_EQ(back.Label, u"inner");
  // Loading a missing file throws instead of leaving the object quietly unchanged.
  EXPECT_THROW(ser.LoadFromFile(back, tmp.file("missing.ini"), u"C", nullptr), std::system_error);
}

TEST(IniSerializer, DeepNestingStopsInsteadOfExhaustingTheStack) {
  // Registered by hand and unregistered right after loading, before any assertion could end the
  // test early.
  brv::RegisterClass(TNode::StaticClassInfo());
  std::u16string text;
  std::u16string section = u"N";
  // Builds 300 levels of one-child lists. Each level adds a Children section with Count=1 and an
  // item section naming TNode, and the next section name extends this one.
  for (int level = 0; level < 300; ++level) {
    text += u"[" + section + u".Children]\r\nCount=1\r\n[" + section + u".Children.0]\r\n__Type=TNode\r\n";
    section += u".Children.0";
  }
  TraceCounter trace;
  TNode root;
  brv::TIniSerializer().LoadFromStrings(root, lines_of(text), u"N", nullptr);
  brv::UnregisterClass(TNode::StaticClassInfo());
  int depth = 0;
  // Depth is counted by following the first child until a node has none. Reading must go past 10
  // levels but stop below kMaxReadDepth, not build all 300.
  for (const TNode* n = &root; n->Children.Count() > 0; n = n->Children.At(0)) ++depth;
  EXPECT_GT(depth, 10);
  EXPECT_LT(depth, brv::TIniSerializer::kMaxReadDepth);
}
