/*
 * Tests SaveLoadObjectsIni, which saves, loads or lists the published properties of objects in an
 * INI file, and the search and replace settings stored through it. StoreTest gives each test a
 * fresh temporary folder holding options.ini. It writes the file as UTF-16LE with a byte-order
 * mark and reads it back decoded, so tests can match whole CRLF-ended lines. Objects take section
 * names from the given list, and nested objects get "section.Property" sections. A section is
 * matched regardless of case, and loading keeps the current value wherever an entry is empty or
 * invalid.
 */
#include "options/property_ini_store.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "options/example_classes.h"
#include "options/search_replace_settings.h"
#include "platform/debug_output.h"
#include "platform/files.h"
#include "platform/strings.h"
#include "platform/text_file.h"

using namespace brv_test;
namespace fs = std::filesystem;

namespace {

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the XXXXXX in place, so the template must be a writable array; dir_ takes
    // its own copy of the path.
    char templ[] = "/tmp/brv-store-XXXXXX";
    dir_ = mkdtemp(templ);
    file_ = brv::from_utf8(dir_ + "/options.ini");
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::u16string text() const {
    std::string bytes;
    brv::ReadFileToString(file_, bytes);
    return brv::decode_text(bytes);
  }
  // Writes the UTF-16LE byte-order mark FF FE ahead of the little-endian text bytes.
  void write_text(std::u16string_view t) { brv::WriteStringToFile(file_, "\xFF\xFE" + brv::utf16le_bytes(t)); }
  std::string dir_;
  std::u16string file_;
};

}  // namespace

TEST_F(StoreTest, SavesInPlaceAndKeepsOtherSections) {
  write_text(u"[MAINSETTINGS]\r\nShowTabs=True\r\n[Mine]\r\nNumber=1\r\nForeign=keep\r\n");
  TSample s;
  s.Shades = static_cast<uint32_t>(brv::SetBit(TShade::shDark) | brv::SetBit(TShade::shMixed));
  s.Wide = u"\u4e2d x";
  // Saving under "mine" rewrites the existing [Mine] section in place: Number changes, while the
  // unknown Foreign key and the MAINSETTINGS section are kept.
  brv::SaveLoadObjectsIni({&s}, file_, brv::ismSave, {u"mine"}, true, nullptr);
  const std::u16string t = text();
  // Number=75 is TSample's default value, and it is still written, replacing the 1 that was in the
  // file.
  EXPECT_NE(t.find(u"[MAINSETTINGS]\r\nShowTabs=True\r\n[Mine]\r\nNumber=75\r\nForeign=keep\r\n"), std::u16string::npos);
  // shDark has ordinal 1 and shMixed ordinal 2, so the bit set is 2 | 4 = 6.
  EXPECT_NE(t.find(u"Shades=6\r\n"), std::u16string::npos);
  // In a wide value, U+4E2D is written as %4E2D and the space as %0020, while x stays as it is.
  EXPECT_NE(t.find(u"Wide=%4E2D%0020x\r\n"), std::u16string::npos);
  // The nested Inner object goes to its own section, named from the list entry as given ("mine")
  // plus the property name.
  EXPECT_NE(t.find(u"[mine.Inner]\r\nEnabled=False\r\n"), std::u16string::npos);
  // Either no ObjectVersion entry is written, or the first one is ObjectVersion=3.
  EXPECT_EQ(t.find(u"ObjectVersion="), t.find(u"ObjectVersion=3"));

  TSample back;
  // Clearing these fields first proves that the values checked below came from the file and not
  // from the constructor.
  back.Shades = 0;
  back.Wide.clear();
  back.Names.Clear();
  brv::SaveLoadObjectsIni({&back}, file_, brv::ismLoad, {u"Mine"}, true, nullptr);
  EXPECT_EQ(back.Shades, s.Shades);
  EXPECT_EQ(back.Wide, s.Wide);
  EXPECT_EQ(back.Names.Texts(), s.Names.Texts());  // "second item" with its blank survives
}

TEST_F(StoreTest, EmptyOrMissingValuesNeverReplaceAndBadOnesAreSkipped) {
  write_text(u"[S]\r\nNumber=\r\nWide=\r\nRatio=x\r\nShade=shNoSuch\r\nFlag=false\r\nEncoding=-1\r\n"
             u"Ansi=2%20b\r\n");
  // A no-op sink silences debug output during the load; the previous sink is put back so later
  // tests keep it.
  brv::DebugSink old = brv::set_debug_output_sink([](std::string_view) {});
  TSample s;
  brv::SaveLoadObjectsIni({&s}, file_, brv::ismLoad, {u"S"}, false, nullptr);
  brv::set_debug_output_sink(old);
  // Number= and Wide= are empty, so the defaults 75 and "img%IMAGE_NUMBER%%EXT%" stay; "x" is no
  // number and shNoSuch no identifier, so 1.5 and shDark stay too.
  EXPECT_EQ(s.Number, 75);
  EXPECT_EQ(s.Wide, u"img%IMAGE_NUMBER%%EXT%");
  EXPECT_EQ(s.Ratio, 1.5);
  EXPECT_EQ(s.Shade, TShade::shDark);
  EXPECT_FALSE(s.Flag);        // read after the bad keys
  EXPECT_EQ(s.Encoding, 0u);   // out of the unsigned range: ignored
  // In a narrow value the two-digit escape %20 becomes a single space, unlike the four-digit
  // escapes of wide values.
  EXPECT_EQ(s.Ansi, "2 b");
}

TEST_F(StoreTest, SectionNamesForObjectsBeyondTheList) {
  TLeaf named;
  named.Name = u"NamedLeaf";
  TLeaf unnamed;
  TInner first;
  // One name covers three objects: the first object takes it, a leaf with a Name uses that name,
  // and one without a Name falls back to its class name.
  brv::SaveLoadObjectsIni({&first, &named, &unnamed}, file_, brv::ismSave, {u"First"}, false, nullptr);
  const std::u16string t = text();
  EXPECT_NE(t.find(u"[First]\r\n"), std::u16string::npos);
  EXPECT_NE(t.find(u"[NamedLeaf]\r\n"), std::u16string::npos);
  EXPECT_NE(t.find(u"[TLeaf]\r\n"), std::u16string::npos);
}

TEST_F(StoreTest, KeyListingNamesEveryKeyAndIdentifier) {
  TSample s;
  // ismListKeys writes each key with an empty value, and each enumeration type used gets a section
  // that lists its identifiers.
  brv::SaveLoadObjectsIni({&s}, file_, brv::ismListKeys, {u"S"}, true, nullptr);
  const std::u16string t = text();
  EXPECT_NE(t.find(u"[S]\r\nNumber=\r\n"), std::u16string::npos);
  EXPECT_NE(t.find(u"[TShade]\r\nshLight=\r\nshDark=\r\nshMixed=\r\n"), std::u16string::npos);
  // Listing does not go down into the nested Inner object.
  EXPECT_EQ(t.find(u"[S.Inner]"), std::u16string::npos);
}

TEST_F(StoreTest, FilterSeesSectionThenClassName) {
  TSample s;
  s.Number = 5;
  // Section "S" never equals "TSample", so Number can only be written if the filter is also asked
  // with the class name.
  auto only_class_level = [](std::u16string_view section, std::string_view prop) {
    return section == u"TSample" && prop == "Number";
  };
  brv::SaveLoadObjectsIni({&s}, file_, brv::ismSave, {u"S"}, true, only_class_level);
  // Every property the filter refuses is left out, nested sections included, so the file holds
  // only this one line.
  EXPECT_EQ(text(), u"[S]\r\nNumber=5\r\n");
}

TEST(SearchReplaceSettings, HistoriesAndLineEntries) {
  brv::WideStringList h;
  // Fills a history of 20 entries, "ta" through "tt".
  for (int i = 0; i < 20; ++i) h.Add(u"t" + std::u16string(1, static_cast<char16_t>(u'a' + i)));
  brv::AddToHistory(u"TK", h, 20);  // equal to "tk" in the middle, other case
  EXPECT_EQ(h.Count(), 20u);
  // A match that ignores case moves the existing entry to the front in the new spelling instead of
  // adding one, so the count stays 20.
  EXPECT_EQ(h[0], u"TK");
  EXPECT_EQ(h.IndexOf(u"tk"), 0);
  // At full depth, a new entry pushes the last entry out.
  brv::AddToHistory(u"new", h, 20);
  EXPECT_EQ(h.Count(), 20u);
  EXPECT_EQ(h[19], u"ts");  // the oldest ("tt") went
  // An empty text is not added, so "new" stays in front.
  brv::AddToHistory(u"", h, 20);
  EXPECT_EQ(h[0], u"new");

  brv::TLineNumberSettings lines;
  lines.CurLine = 12;
  // The first entry holds only the line; once CurPos is 5 the entry reads "12, 5"; newest entries
  // come first.
  lines.AddCurrentLineToHistory();
  lines.CurPos = 5;
  lines.AddCurrentLineToHistory();
  EXPECT_EQ(lines.LineHistory.Texts(), (std::vector<std::u16string>{u"12, 5", u"12"}));
}

TEST(SearchReplaceSettings, EventsAndSearchData) {
  brv::TSearchSettings search;
  int fired = 0;
  // The handler receives the settings object itself; the check below shows that both calls fire
  // it.
  search.SetOnSearchTextChanged([&](brv::TSearchSettings& sender) {
    EXPECT_EQ(&sender, &search);
    ++fired;
  });
  search.SearchOptions = static_cast<uint32_t>(brv::SetBit(brv::TSearchOption::soCaseSensitive) |
                                               brv::SetBit(brv::TSearchOption::soRegularExpressions) |
                                               brv::SetBit(brv::TSearchOption::soMoveBack));
  search.SetSearchText(u"find");
  // Passing false still fires the event but keeps "quiet" out of the history, which holds only
  // "find".
  search.ChangeSearchText(u"quiet", false);
  EXPECT_EQ(fired, 2);
  EXPECT_EQ(search.SearchHistory.Texts(), std::vector<std::u16string>{u"find"});
  brv::TSynEditSearchReplaceData data;
  data.ReplaceText = u"x";
  search.FillSearchReplaceData(data);
  using D = brv::TSynEditSearchReplaceData;
  // soCaseSensitive maps to ssoMatchCase and soMoveBack to ssoBackwards, while
  // soRegularExpressions sets the separate RegularExpression flag rather than an Options bit.
  EXPECT_EQ(data.Options, D::ssoMatchCase | D::ssoBackwards);
  EXPECT_TRUE(data.RegularExpression);
  EXPECT_EQ(data.SearchText, u"quiet");
  // Filling from search settings clears the ReplaceText that was set on data beforehand.
  EXPECT_EQ(data.ReplaceText, u"");

  brv::TReplaceSettings replace;
  replace.SetSearchText(u"a");
  replace.SetReplaceText(u"b");
  replace.ReplaceOptions = static_cast<uint32_t>(brv::SetBit(brv::TReplaceOption::roPromptOnReplace));
  replace.FillSearchReplaceData(data);
  // Replace settings add ssoReplace next to ssoPrompt; with roReplaceAll, ssoReplaceAll takes its
  // place.
  EXPECT_EQ(data.Options, D::ssoPrompt | D::ssoReplace);
  replace.ReplaceOptions |= static_cast<uint32_t>(brv::SetBit(brv::TReplaceOption::roReplaceAll));
  replace.FillSearchReplaceData(data);
  EXPECT_EQ(data.Options, D::ssoPrompt | D::ssoReplaceAll);
  EXPECT_EQ(data.ReplaceText, u"b");
}

TEST_F(StoreTest, SearchReplaceSettingsRoundTripAndDepthFloor) {
  brv::TSearchReplaceSettings a;
  a.UseTextAtCaret = false;
  // The second call moves the first text into the history, so both the current text and a history
  // entry with a comma must survive the round trip.
  a.SearchSettings.SetSearchText(u"needle, with comma");
  a.SearchSettings.SetSearchText(u"\u00e9t\u00e9");
  // 0x81 sets bits 0 and 7 of ReplaceOptions.
  a.ReplaceSettings.ReplaceOptions = 0x81;
  a.LineNumberSettings.CurLine = 7;
  a.MaxUndoRedoCount = 50;
  brv::SaveLoadObjectsIni({&a}, file_, brv::ismSave, {u"SearchReplaceSettings"}, true, nullptr);
  EXPECT_NE(text().find(u"[SearchReplaceSettings.SearchSettings]\r\n"), std::u16string::npos);

  brv::TSearchReplaceSettings b;
  brv::SaveLoadObjectsIni({&b}, file_, brv::ismLoad, {u"SearchReplaceSettings"}, true, nullptr);
  std::string where;
  EXPECT_TRUE(brv::PublishedEqual(a, b, &where)) << where;

  // The file now holds only a negative depth; loading raises it to 1, the lowest depth
  // MaxHistoryDepth keeps.
  write_text(u"[SearchReplaceSettings.SearchSettings]\r\nMaxHistoryDepth=-3\r\n");
  brv::SaveLoadObjectsIni({&b}, file_, brv::ismLoad, {u"SearchReplaceSettings"}, true, nullptr);
  EXPECT_EQ(b.SearchSettings.MaxHistoryDepth(), 1);
}
