// Numbering: definitions, overrides, counters, list strings and list types.
#include <gtest/gtest.h>

#include "word/format_fixture.h"
#include "word/numbering/numbering.h"

using namespace word;

namespace {

// Builds one w:lvl with its start value, number format and level text. The `extra` children
// (paragraph or run properties, lvlRestart and so on) are placed after these.
std::string lvl(int ilvl, const std::string& fmt, const std::string& text, const std::string& extra = "",
                int start = 1) {
  return "<w:lvl w:ilvl=\"" + std::to_string(ilvl) + "\"><w:start w:val=\"" + std::to_string(start) +
         "\"/><w:numFmt w:val=\"" + fmt + "\"/><w:lvlText w:val=\"" + text + "\"/>" + extra + "</w:lvl>";
}

// Wraps the levels in a w:abstractNum with the given id and multiLevelType.
std::string abstract_num(int id, const std::string& type, const std::string& levels) {
  return "<w:abstractNum w:abstractNumId=\"" + std::to_string(id) + "\"><w:multiLevelType w:val=\"" + type + "\"/>" +
         levels + "</w:abstractNum>";
}

// A w:num instance that ties `id` to abstract `abs`, with optional lvlOverride children.
std::string num(int id, int abs, const std::string& overrides = "") {
  return "<w:num w:numId=\"" + std::to_string(id) + "\"><w:abstractNumId w:val=\"" + std::to_string(abs) + "\"/>" +
         overrides + "</w:num>";
}

// A three-level outline shared by several tests. In twips, level 1 indents 360 with a hanging 360,
// level 2 has a number tab at 792 and an indent of 792 hanging 432, and level 3 never restarts.
const std::string kOutline = abstract_num(
    0, "multilevel",
    lvl(0, "decimal", "%1.", R"(<w:pPr><w:ind w:left="360" w:hanging="360"/></w:pPr>)") +
        lvl(1, "decimal", "%1.%2.",
            R"(<w:pPr><w:tabs><w:tab w:val="num" w:pos="792"/></w:tabs><w:ind w:left="792" w:hanging="432"/></w:pPr>)") +
        lvl(2, "lowerLetter", "(%3)", R"(<w:lvlRestart w:val="0"/>)"));

// Keeps the parsed numbering part alive beside the definitions read from it. `xml` is declared
// first, so it is built before `defs` takes its pointer.
struct Numbered {
  std::unique_ptr<pugi::xml_document> xml;
  NumberingDefs defs;
  explicit Numbered(const std::string& inner) : xml(wfix::numbering(inner)), defs(xml.get()) {}
  // Numbers a story of (num id, level) inputs in order and keeps only each item's list text.
  std::vector<std::u16string> strings(const std::vector<NumberingInput>& in) const {
    std::vector<std::u16string> out;
    for (const auto& i : number_story(defs, in)) out.push_back(i.text);
    return out;
  }
};

using S = std::vector<std::u16string>;

}  // namespace

// Level 2 counts 1, 2 under the first top item and restarts at 1 under the second. The (0, 0)
// input is no list: it shows nothing and leaves the counters as they were.
TEST(Numbering, MultilevelSequenceAndRestart) {
  Numbered n(kOutline + num(1, 0));
  EXPECT_EQ(n.strings({{1, 0}, {1, 1}, {1, 1}, {1, 0}, {1, 1}, {0, 0}, {1, 1}}),
            (S{u"1.", u"1.1.", u"1.2.", u"2.", u"2.1.", u"", u"2.2."}));
  // The level is reported one-based, so ilvl 1 reads 2.
  auto info = number_story(n.defs, {{1, 0}, {1, 1}});
  EXPECT_EQ(info[1].value, 1);
  EXPECT_EQ(info[1].level, 2);
  EXPECT_EQ(info[1].template_index, 0);
  EXPECT_EQ(info[1].list_type, 4);
}

TEST(Numbering, LvlRestartZeroNeverResets) {
  Numbered n(kOutline + num(1, 0));
  // The third level's counter runs a, b, c across the top and second-level items, because
  // lvlRestart 0 turns restarting off.
  EXPECT_EQ(n.strings({{1, 2}, {1, 0}, {1, 2}, {1, 1}, {1, 2}}), (S{u"(a)", u"1.", u"(b)", u"1.1.", u"(c)"}));
}

TEST(Numbering, LvlRestartAfterAGivenLevel) {
  // Level 3 restarts only after level 1 (lvlRestart 1), not after level 2.
  Numbered n(abstract_num(0, "multilevel",
                          lvl(0, "decimal", "%1") + lvl(1, "decimal", "%1.%2") +
                              lvl(2, "decimal", "%1.%2.%3", R"(<w:lvlRestart w:val="1"/>)")) +
             num(1, 0));
  // Tracing it: 1.1.1, then a level-2 item gives 1.2. Level 3 keeps counting there and shows
  // 1.2.2. The next level-1 item resets it, so the last item reads 2.1.1.
  EXPECT_EQ(n.strings({{1, 0}, {1, 1}, {1, 2}, {1, 1}, {1, 2}, {1, 0}, {1, 1}, {1, 2}}),
            (S{u"1", u"1.1", u"1.1.1", u"1.2", u"1.2.2", u"2", u"2.1", u"2.1.1"}));
}

TEST(Numbering, ShallowerLevelNeverUsedShowsItsStart) {
  // (verify) Word renders an unused parent level with its start value.
  Numbered n(kOutline + num(1, 0));
  // Two second-level items come with no first-level item before them, so the first level shows its
  // start value 1.
  EXPECT_EQ(n.strings({{1, 1}, {1, 1}}), (S{u"1.1.", u"1.2."}));
}

TEST(Numbering, InstancesOfOneAbstractContinueUnlessRestarted) {
  // (verify) Counters belong to the abstract numbering.
  Numbered n(kOutline + num(1, 0) + num(2, 0) +
             num(3, 0, R"(<w:lvlOverride w:ilvl="0"><w:startOverride w:val="1"/></w:lvlOverride>)") +
             num(4, 0, R"(<w:lvlOverride w:ilvl="0"><w:startOverride w:val="10"/></w:lvlOverride>)"));
  // Nums 1 and 2 share the abstract's counter (1, 2, 3), and num 3 starts over at 1, 2. Num 1 then
  // shows 3, and num 4 jumps to its override of 10.
  EXPECT_EQ(n.strings({{1, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 0}, {1, 0}, {4, 0}, {4, 0}}),
            (S{u"1.", u"2.", u"3.", u"1.", u"2.", u"3.", u"10.", u"11."}));
}

TEST(Numbering, LevelOverrideReplacesTheDefinition) {
  Numbered n(kOutline + num(1, 0) +
             num(2, 0, "<w:lvlOverride w:ilvl=\"0\">" + lvl(0, "upperRoman", "%1)", "", 3) + "</w:lvlOverride>"));
  // Num 2's override gives level 0 a new format and a start of 3, so it shows III and IV. Num 1,
  // on the same abstract, continues to 5 in its own decimal format.
  EXPECT_EQ(n.strings({{2, 0}, {2, 0}, {1, 0}}), (S{u"III)", u"IV)", u"5."}));
  EXPECT_EQ(n.defs.level(2, 0)->num_fmt, "upperRoman");
  EXPECT_EQ(n.defs.level(1, 0)->num_fmt, "decimal");
  // Of two overrides of one level the later replaces the earlier whole: nothing of it is left.
  Numbered twice(kOutline +
                 num(3, 0,
                     "<w:lvlOverride w:ilvl=\"0\">" +
                         lvl(0, "upperRoman", "%1)", R"(<w:pStyle w:val="Old"/><w:lvlJc w:val="right"/>)", 3) +
                         "</w:lvlOverride><w:lvlOverride w:ilvl=\"0\">" + lvl(0, "lowerLetter", "%1]") +
                         "</w:lvlOverride>"));
  // Both items come from the second override alone: lower letters, a closing bracket and the
  // default start of 1.
  EXPECT_EQ(twice.strings({{3, 0}, {3, 0}}), (S{u"a]", u"b]"}));
  EXPECT_EQ(twice.defs.level(3, 0)->p_style, "");
  EXPECT_EQ(twice.defs.level(3, 0)->jc, 0);
}

TEST(Numbering, FirstDefinitionOfANumberWins) {
  // A later w:num with the same id changes nothing: not its abstract, not its overrides.
  Numbered n(kOutline + abstract_num(1, "singleLevel", lvl(0, "bullet", "*")) +
             num(2, 0, "<w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"4\"/></w:lvlOverride>") +
             num(2, 1, "<w:lvlOverride w:ilvl=\"1\">" + lvl(1, "upperRoman", "%2)") + "</w:lvlOverride>"));
  // Only the first num 2 counts: its start override 4 on abstract 0. The second level therefore
  // reads 4.1. in decimal and not in the second declaration's roman.
  EXPECT_EQ(n.strings({{2, 0}, {2, 1}}), (S{u"4.", u"4.1."}));
  EXPECT_EQ(n.defs.num(2)->abstract_id, 0);
  EXPECT_EQ(n.defs.level(2, 1)->num_fmt, "decimal");
}

TEST(Numbering, LegalNumberingIsDecimal) {
  Numbered n(abstract_num(0, "multilevel",
                          lvl(0, "upperRoman", "%1.") + lvl(1, "decimal", "%1.%2", "<w:isLgl/>") +
                              lvl(2, "lowerLetter", "%1.%2.%3")) +
             num(1, 0));
  // The isLgl level shows the roman parent as a decimal 2, giving 2.1. The third level has no
  // isLgl, so it keeps II and shows II.1.a.
  EXPECT_EQ(n.strings({{1, 0}, {1, 0}, {1, 1}, {1, 2}}), (S{u"I.", u"II.", u"2.1", u"II.1.a"}));
  EXPECT_EQ(n.defs.level(1, 1)->number_style(), 254);
}

TEST(Numbering, FormatsRenderAsWordDoes) {
  struct Case {
    int32_t value;
    const char* fmt;
    std::u16string_view text;
  };
  // Letter formats repeat the letter once for every 26, so 27 is AA, 53 is aaa and 780 is thirty
  // Zs. Values a format cannot show, such as 0 in roman or the largest integer in letters, fall
  // back to plain digits. Formats without a text form here give digits or nothing.
  const Case cases[] = {
      {7, "decimal", u"7"},           {7, "decimalZero", u"07"},        {12, "decimalZero", u"12"},
      {4, "upperRoman", u"IV"},       {1994, "lowerRoman", u"mcmxciv"}, {1, "upperLetter", u"A"},
      {26, "lowerLetter", u"z"},      {27, "upperLetter", u"AA"},       {53, "lowerLetter", u"aaa"},
      {1, "ordinal", u"1st"},         {2, "ordinal", u"2nd"},           {3, "ordinal", u"3rd"},
      {11, "ordinal", u"11th"},       {112, "ordinal", u"112th"},       {21, "ordinal", u"21st"},
      {1, "cardinalText", u"One"},    {21, "cardinalText", u"Twenty-one"},
      {105, "cardinalText", u"One hundred five"},
      {1, "ordinalText", u"First"},   {12, "ordinalText", u"Twelfth"},  {20, "ordinalText", u"Twentieth"},
      {23, "ordinalText", u"Twenty-third"},
      {5, "none", u""},               {5, "bullet", u""},               {5, "chineseCounting", u"5"},
      {0, "upperRoman", u"0"},        {780, "upperLetter", u"ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ"},
      // Hostile values stay short and defined.
      {2147483647, "upperLetter", u"2147483647"}, {2147483647, "lowerRoman", u"2147483647"},
      {-2147483647 - 1, "ordinal", u"-2147483648th"}, {-2147483647 - 1, "cardinalText", u"-2147483648"},
      {-3, "cardinalText", u"Minus three"},
  };
  // The failure message names the case's format and value.
  for (const auto& c : cases) EXPECT_EQ(format_number(c.value, c.fmt), c.text) << c.fmt << " " << c.value;
}

TEST(Numbering, BulletsAndListTypes) {
  const std::string bullet = lvl(0, "bullet", "\xEF\x82\xB7", R"(<w:rPr><w:rFonts w:ascii="Symbol" w:hAnsi="Symbol"/></w:rPr>)");
  // A picture bullet with id 0 is declared first, so abstract 4 can name it through
  // lvlPicBulletId.
  Numbered n(
      R"(<w:numPicBullet w:numPicBulletId="0"><w:pict/></w:numPicBullet>)" +
      abstract_num(0, "hybridMultilevel", bullet + lvl(1, "decimal", "%2.")) +
      abstract_num(1, "singleLevel", lvl(0, "lowerRoman", "%1")) +
      abstract_num(2, "multilevel", lvl(0, "decimal", "%1") + lvl(1, "bullet", "o")) +
      abstract_num(3, "multilevel", lvl(0, "decimal", "%1") + lvl(1, "decimal", "%1.%2")) +
      abstract_num(4, "hybridMultilevel", lvl(0, "bullet", "", R"(<w:lvlPicBulletId w:val="0"/>)")) +
      num(1, 0) + num(2, 1) + num(3, 2) + num(4, 3) + num(5, 4));
  // There is one input for each abstract, plus the second level of abstract 0. This checks the
  // list type taken from a level and its abstract's multiLevelType in every combination shown.
  auto info = number_story(n.defs, {{1, 0}, {1, 1}, {2, 0}, {3, 0}, {4, 0}, {5, 0}});
  EXPECT_EQ(info[0].text, u"\uF0B7");  // a Symbol-font bullet stays as stored
  EXPECT_EQ(info[0].list_type, 2);
  EXPECT_EQ(info[1].list_type, 3);
  EXPECT_EQ(info[2].list_type, 3);
  // (verify) the 3/4/5 split by multiLevelType and the levels' formats.
  EXPECT_EQ(info[3].list_type, 5);
  EXPECT_EQ(info[4].list_type, 4);
  EXPECT_EQ(info[5].list_type, 6);
  EXPECT_EQ(n.defs.level(5, 0)->number_style(), 249);
  EXPECT_EQ(n.defs.level(1, 0)->number_style(), 23);
  EXPECT_TRUE(n.defs.has_pic_bullet(0));
  // abstracts() is in file order, so index 3 is the all-decimal multilevel abstract and index 0
  // the hybrid one.
  EXPECT_EQ(n.defs.abstracts()[3].outline_numbered(), -1);
  EXPECT_EQ(n.defs.abstracts()[0].outline_numbered(), 0);
}

TEST(Numbering, LevelTextLengthIsBounded) {
  // A level text far longer than the limit is cut to 255 UTF-16 units once numbered.
  Numbered n(abstract_num(0, "singleLevel", lvl(0, "decimal", std::string(100000, 'x') + "%1")) + num(1, 0));
  EXPECT_EQ(number_story(n.defs, {{1, 0}})[0].text.size(), 255u);
}

TEST(Numbering, HugeStartValuesAreClamped) {
  Numbered n(R"(<w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:start w:val="99999999999999"/>
      <w:numFmt w:val="decimal"/><w:lvlText w:val="%1"/></w:lvl></w:abstractNum>)" + num(1, 0));
  // The 14-digit start is clamped to 1000000000, and the counter still goes up from there.
  EXPECT_EQ(n.strings({{1, 0}, {1, 0}}), (S{u"1000000000", u"1000000001"}));
}

TEST(Numbering, MissingDefinitionsGiveNoList) {
  Numbered n(kOutline + num(1, 0) + num(2, 99));
  // Num 0 means no list, num 7 does not exist, num 2 names an abstract that does not exist, and
  // level 5 lies beyond the three defined. None of them gives a list text, a list type or a
  // template.
  auto info = number_story(n.defs, {{0, 0}, {7, 0}, {2, 0}, {1, 5}, {1, 0}});
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(info[i].list_type, 0) << i;
    EXPECT_EQ(info[i].text, u"") << i;
    EXPECT_EQ(info[i].template_index, -1) << i;
  }
  // The failed lookups leave abstract 0's counter untouched, so the last item still starts at 1.
  EXPECT_EQ(info[4].text, u"1.");
  // Definitions built with no numbering part hold no abstracts and number nothing.
  NumberingDefs empty(nullptr);
  EXPECT_TRUE(empty.abstracts().empty());
  EXPECT_EQ(number_story(empty, {{1, 0}})[0].list_type, 0);
}

TEST(Numbering, NumStyleLinkFollowsTheStyle) {
  // Abstract 1 only links to the style OutlineList, which abstract 0 declares as its styleLink.
  // Num 2 is resolved through that name, with no styles part at all.
  Numbered n(abstract_num(0, "multilevel", "<w:styleLink w:val=\"OutlineList\"/>" + lvl(0, "upperLetter", "%1.")) +
             abstract_num(1, "multilevel", "<w:numStyleLink w:val=\"OutlineList\"/>") + num(1, 0) + num(2, 1));
  EXPECT_EQ(n.defs.abstract_of(2)->id, 0);
  // Both instances end in the same abstract: one counter.
  EXPECT_EQ(n.strings({{1, 0}, {2, 0}}), (S{u"A.", u"B."}));
}

TEST(Numbering, ListLevelMembers) {
  Numbered n(kOutline + num(1, 0) +
             abstract_num(5, "singleLevel",
                          "<w:name w:val=\"Named\"/>" +
                              lvl(0, "decimal", "%1", R"(<w:lvlJc w:val="right"/><w:suff w:val="space"/><w:pStyle w:val="ListNum"/>)", 0)) +
             num(2, 5));
  // Positions are kOutline's twips divided by 20. The text sits at 360, which is 18 points. The
  // number sits at left minus hanging, 360 - 360 = 0. No num tab is set, so the tab is undefined.
  const LevelDef* l1 = n.defs.level(1, 0);
  EXPECT_FLOAT_EQ(l1->text_position(), 18);
  EXPECT_FLOAT_EQ(l1->number_position(), 0);
  EXPECT_FLOAT_EQ(l1->tab_position(), static_cast<float>(kUndefined));
  EXPECT_EQ(l1->reset_on_higher(0), 0);
  const LevelDef* l2 = n.defs.level(1, 1);
  // The tab is 792 / 20 = 39.6 points, and the number is at (792 - 432) / 20 = 18.
  EXPECT_FLOAT_EQ(l2->tab_position(), 39.6f);
  EXPECT_FLOAT_EQ(l2->number_position(), 18);
  EXPECT_EQ(l2->reset_on_higher(1), 1);
  EXPECT_EQ(l2->reset_on_higher_old(), kTrue);
  const LevelDef* l3 = n.defs.level(1, 2);
  // With lvlRestart 0 the third level reads 0, and the older flag reads false.
  EXPECT_EQ(l3->reset_on_higher(2), 0);
  EXPECT_EQ(l3->reset_on_higher_old(), kFalse);
  EXPECT_EQ(l1->suffix, 0);
  const LevelDef* named = n.defs.level(2, 0);
  EXPECT_EQ(named->jc, 2);
  EXPECT_EQ(named->suffix, 1);
  EXPECT_EQ(named->p_style, "ListNum");
  // Abstract 5 is the second abstract in the file, so its index is 1.
  EXPECT_EQ(n.defs.abstracts()[1].name, u"Named");
  EXPECT_EQ(n.defs.abstracts()[1].index, 1u);
  // Start 0 is kept (ECMA-376's default when absent, too).
  EXPECT_EQ(n.strings({{2, 0}, {2, 0}}), (S{u"0", u"1"}));
}

TEST(Numbering, AlternateContentNumberFormatUsesFallback) {
  Numbered n(R"(<w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:start w:val="1"/>
      <mc:AlternateContent><mc:Choice Requires="w14"><w:numFmt w:val="custom" w:format="001, 002, 003, ..."/></mc:Choice>
      <mc:Fallback><w:numFmt w:val="decimalZero"/></mc:Fallback></mc:AlternateContent><w:lvlText w:val="%1"/></w:lvl></w:abstractNum>)" +
             num(1, 0));
  // The reader takes the Fallback numFmt, decimalZero, and not the custom format in the w14
  // Choice, so 1 reads 01.
  EXPECT_EQ(n.strings({{1, 0}}), (S{u"01"}));
}
