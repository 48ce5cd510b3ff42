// The formatting cascade: defaults, style chains, toggles, theme fonts and
// colours, numbering indents, table-style conditional formatting.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdlib>

#include "word/format/member_values.h"
#include "word/format/resolver.h"
#include "word/format/stylesheet.h"
#include "word/format/theme.h"
#include "word/format_fixture.h"
#include "word/numbering/numbering.h"

using namespace word;

namespace {

// A parsed styles/theme/document set with a resolver over it.
struct Doc {
  // pugi nodes point into their xml_document, so these members are declared first. Members are
  // destroyed in reverse order, so the resolver and the paragraph nodes go before the documents
  // they point into.
  std::unique_ptr<pugi::xml_document> theme_xml, styles_xml, numbering_xml, body_xml;
  Theme theme;
  std::unique_ptr<StyleSheet> sheet;
  std::unique_ptr<NumberingDefs> numbering;
  std::unique_ptr<FormatResolver> resolver;
  std::vector<pugi::xml_node> paras;

  // The build order follows the dependencies: the theme first, then the style sheet that reads it,
  // then the numbering, then the resolver over both, and the body last. With with_theme false,
  // Theme::parse gets a null document.
  Doc(const std::string& styles, const std::string& body, const std::string& numbering_text = "",
      bool with_theme = true) {
    if (with_theme) theme_xml = wfix::theme();
    theme = Theme::parse(theme_xml.get(), nullptr);
    styles_xml = wfix::styles(styles);
    sheet = std::make_unique<StyleSheet>(styles_xml.get(), theme);
    numbering_xml = wfix::numbering(numbering_text);
    numbering = std::make_unique<NumberingDefs>(numbering_xml.get());
    resolver = std::make_unique<FormatResolver>(*sheet, numbering.get());
    body_xml = wfix::body(body);
    paras = wfix::paragraphs(*body_xml);
  }
  // Resolves run r of paragraph p, or that paragraph's properties. paras.at throws when an index
  // is out of range instead of reading past the end.
  const RunProps& run(size_t p, size_t r = 0) { return resolver->run_of(paras.at(p), wfix::run(paras.at(p), r)); }
  const ParaProps& para(size_t p) { return resolver->para_of(paras.at(p)); }
};

// Splits a 0xRRGGBB literal into its bytes and packs them with bgr, so the expected colours can be
// written in the usual order. For example, 0x4472C4 gives red 0x44, green 0x72 and blue 0xC4.
int32_t rgb(uint32_t hex) { return bgr((hex >> 16) & 0xFF, (hex >> 8) & 0xFF, hex & 0xFF); }

// Compares the three bytes one by one and allows a difference of 1 in each, so rounding in the
// tint and shade arithmetic does not fail a case.
bool near_color(int32_t a, int32_t b) {
  for (int shift : {0, 8, 16})
    if (std::abs(((a >> shift) & 0xFF) - ((b >> shift) & 0xFF)) > 1) return false;
  return true;
}

// Heading1 sets bold and italic, and Plain (based on Heading1) turns bold off. PlainChild only
// inherits from Plain. The Strong, NotBold and BoldTable styles each carry a single bold toggle.
const char* kToggleStyles = R"(
  <w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>
  <w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/><w:basedOn w:val="Normal"/>
    <w:pPr><w:outlineLvl w:val="3"/></w:pPr><w:rPr><w:b/><w:i/></w:rPr></w:style>
  <w:style w:type="paragraph" w:styleId="Plain"><w:name w:val="Plain"/><w:basedOn w:val="Heading1"/>
    <w:rPr><w:b w:val="0"/></w:rPr></w:style>
  <w:style w:type="paragraph" w:styleId="PlainChild"><w:name w:val="Plain Child"/><w:basedOn w:val="Plain"/></w:style>
  <w:style w:type="character" w:styleId="Strong"><w:name w:val="Strong"/><w:rPr><w:b/></w:rPr></w:style>
  <w:style w:type="character" w:styleId="NotBold"><w:name w:val="Not Bold"/><w:rPr><w:b w:val="0"/></w:rPr></w:style>
  <w:style w:type="table" w:styleId="BoldTable"><w:name w:val="Bold Table"/><w:rPr><w:b/></w:rPr></w:style>)";

}  // namespace

// With no styles, no theme and no direct formatting, the resolver falls back to built-in values.
// These are Times New Roman at 10 pt, automatic colour, single 12 pt lines, no indents, left
// alignment and outline level 10.
TEST(FormatCascade, DefaultsWhenNothingSetsAValue) {
  Theme theme;
  StyleSheet sheet(nullptr, theme);
  FormatResolver resolver(sheet);
  auto body = wfix::body("<w:p><w:r><w:t>x</w:t></w:r></w:p>");
  auto p = wfix::paragraphs(*body)[0];
  const RunProps& r = resolver.run_of(p, wfix::run(p));
  EXPECT_EQ(r.name(), u"Times New Roman");
  EXPECT_FLOAT_EQ(r.size, 10);
  EXPECT_EQ(r.color, kColorAutomatic);
  EXPECT_FALSE(r.flag(RunField::Bold));
  const ParaProps& pp = resolver.para_of(p);
  EXPECT_EQ(pp.line_spacing_rule, 0);
  EXPECT_FLOAT_EQ(pp.line_spacing, 12);
  EXPECT_FLOAT_EQ(pp.left_indent, 0);
  EXPECT_FLOAT_EQ(pp.first_line_indent, 0);
  EXPECT_EQ(pp.alignment, 0);
  EXPECT_EQ(pp.outline_level, 10);
  // The paragraph takes the synthesised Normal style.
  EXPECT_EQ(sheet.paragraph_style("")->builtin, -1);
}

// Bold is a toggle. A style's true flips whatever it inherits, a false in a character style leaves
// the value alone, and direct formatting sets the value outright.
TEST(FormatCascade, ToggleBoldAcrossLevels) {
  struct Case {
    const char* name;
    const char* paragraph;
    bool bold;
  };
  const Case cases[] = {
      {"heading is bold", R"(<w:p><w:pPr><w:pStyle w:val="Heading1"/></w:pPr><w:r><w:t>a</w:t></w:r></w:p>)", true},
      {"Strong inside a bold heading inverts",
       R"(<w:p><w:pPr><w:pStyle w:val="Heading1"/></w:pPr><w:r><w:rPr><w:rStyle w:val="Strong"/></w:rPr><w:t>a</w:t></w:r></w:p>)",
       false},
      {"Strong in a plain paragraph", R"(<w:p><w:r><w:rPr><w:rStyle w:val="Strong"/></w:rPr><w:t>a</w:t></w:r></w:p>)", true},
      {"False in a character style leaves the value",
       R"(<w:p><w:pPr><w:pStyle w:val="Heading1"/></w:pPr><w:r><w:rPr><w:rStyle w:val="NotBold"/></w:rPr><w:t>a</w:t></w:r></w:p>)",
       true},
      {"direct False is absolute",
       R"(<w:p><w:pPr><w:pStyle w:val="Heading1"/></w:pPr><w:r><w:rPr><w:b w:val="0"/></w:rPr><w:t>a</w:t></w:r></w:p>)", false},
      {"direct True over Strong in heading is absolute",
       R"(<w:p><w:pPr><w:pStyle w:val="Heading1"/></w:pPr><w:r><w:rPr><w:rStyle w:val="Strong"/><w:b/></w:rPr><w:t>a</w:t></w:r></w:p>)",
       true},
      {"nearest definition in the chain wins",
       R"(<w:p><w:pPr><w:pStyle w:val="Plain"/></w:pPr><w:r><w:t>a</w:t></w:r></w:p>)", false},
      {"inherited through a further level",
       R"(<w:p><w:pPr><w:pStyle w:val="PlainChild"/></w:pPr><w:r><w:t>a</w:t></w:r></w:p>)", false},
      {"unknown style id falls back to the default style",
       R"(<w:p><w:pPr><w:pStyle w:val="Missing"/></w:pPr><w:r><w:t>a</w:t></w:r></w:p>)", false},
  };
  // Each case builds its own Doc, so no cached answer carries over from the previous case.
  for (const auto& c : cases) {
    Doc d(kToggleStyles, c.paragraph);
    EXPECT_EQ(d.run(0).flag(RunField::Bold), c.bold) << c.name;
  }
  // Inherited italic is untouched by the bold toggles.
  Doc d(kToggleStyles, R"(<w:p><w:pPr><w:pStyle w:val="Plain"/></w:pPr><w:r><w:t>a</w:t></w:r></w:p>)");
  EXPECT_TRUE(d.run(0).flag(RunField::Italic));
}

// The table style's bold and Heading1's bold are two toggles that cancel each other. A paragraph
// with no style inside the same table keeps the table's bold.
TEST(FormatCascade, ToggleInTableStyleAndParagraphStyleCancel) {
  Doc d(kToggleStyles, R"(<w:tbl><w:tblPr><w:tblStyle w:val="BoldTable"/></w:tblPr><w:tr><w:tc>
      <w:p><w:pPr><w:pStyle w:val="Heading1"/></w:pPr><w:r><w:t>a</w:t></w:r></w:p>
      <w:p><w:r><w:t>b</w:t></w:r></w:p></w:tc></w:tr></w:tbl>)");
  auto tbl = d.body_xml->select_node("//w:tbl").node();
  // The context names the table, its first row and its first cell, so the table style applies to
  // these paragraphs.
  TableContext ctx{tbl, tbl.child("w:tr"), tbl.child("w:tr").child("w:tc"), 0, 1, 0, 1};
  EXPECT_FALSE(d.resolver->run_of(d.paras[0], wfix::run(d.paras[0]), &ctx).flag(RunField::Bold));
  EXPECT_TRUE(d.resolver->run_of(d.paras[1], wfix::run(d.paras[1]), &ctx).flag(RunField::Bold));
}

// The paragraph mark reads the rPr inside pPr: sz 40 half-points is 20 pt. The text run does not
// see it and stays at the default 10 pt.
TEST(FormatCascade, ParagraphMarkUsesPPrRPr) {
  Doc d(kToggleStyles, R"(<w:p><w:pPr><w:rPr><w:sz w:val="40"/></w:rPr></w:pPr><w:r><w:t>a</w:t></w:r></w:p>)");
  EXPECT_FLOAT_EQ(d.resolver->run_props(d.resolver->mark(d.paras[0])).size, 20);
  EXPECT_FLOAT_EQ(d.run(0).size, 10);
}

// The theme attributes name slots in the fixture theme: minorHAnsi gives Calibri, majorHAnsi gives
// Calibri Light, and minorEastAsia gives MS Mincho. A direct w:ascii replaces only the ascii font,
// so hAnsi stays with the default theme font.
TEST(FormatCascade, ThemeFontsResolveToTypefaces) {
  Doc d(R"(<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:asciiTheme="minorHAnsi" w:hAnsiTheme="minorHAnsi"
              w:eastAsiaTheme="minorEastAsia" w:cstheme="minorBidi"/><w:sz w:val="22"/></w:rPr></w:rPrDefault></w:docDefaults>
          <w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/>
            <w:rPr><w:rFonts w:ascii="Arial" w:asciiTheme="majorHAnsi" w:hAnsi="Arial" w:hAnsiTheme="majorHAnsi"/></w:rPr></w:style>)",
        R"(<w:p><w:r><w:t>a</w:t></w:r></w:p>
           <w:p><w:pPr><w:pStyle w:val="Heading1"/></w:pPr><w:r><w:t>a</w:t></w:r></w:p>
           <w:p><w:r><w:rPr><w:rFonts w:ascii="Courier New"/></w:rPr><w:t>a</w:t></w:r></w:p>)");
  EXPECT_EQ(d.run(0).name(), u"Calibri");
  EXPECT_EQ(d.run(0).font_east_asia, u"MS Mincho");
  EXPECT_EQ(d.run(0).font_cs, u"Arial");
  EXPECT_FLOAT_EQ(d.run(0).size, 11);
  // The theme attribute wins over the plain one beside it.
  EXPECT_EQ(d.run(1).name(), u"Calibri Light");
  EXPECT_EQ(d.run(2).name(), u"Courier New");
  EXPECT_EQ(d.run(2).font_hansi, u"Calibri");

  // Names starting with "+" are theme references written in place of a typeface, and they resolve
  // just like the theme attributes above.
  Doc e("", R"(<w:p><w:r><w:rPr><w:rFonts w:ascii="+mj-lt" w:hAnsi="+Body" w:eastAsia="+mn-ea"/></w:rPr><w:t>a</w:t></w:r></w:p>)");
  EXPECT_EQ(e.run(0).name(), u"Calibri Light");
  EXPECT_EQ(e.run(0).font_hansi, u"Calibri");
  EXPECT_EQ(e.run(0).font_east_asia, u"MS Mincho");
}

TEST(FormatCascade, ThemeColoursWithTintAndShade) {
  struct Case {
    const char* color;
    int32_t expected;
  };
  // Shade BF darkens accent1 and tint 99 lightens it. An unreadable value gives automatic colour.
  const Case cases[] = {
      {R"(<w:color w:val="FF0000"/>)", rgb(0xFF0000)},
      {R"(<w:color w:val="auto"/>)", kColorAutomatic},
      {R"(<w:color w:val="000000"/>)", 0},
      {R"(<w:color w:themeColor="accent1"/>)", rgb(0x4472C4)},
      // The stored value is Word's resolved colour: it wins.
      {R"(<w:color w:val="123456" w:themeColor="accent1"/>)", rgb(0x123456)},
      {R"(<w:color w:val="auto" w:themeColor="accent1" w:themeShade="BF"/>)", rgb(0x2F5496)},
      {R"(<w:color w:themeColor="accent1" w:themeTint="99"/>)", rgb(0x8EAADB)},
      {R"(<w:color w:themeColor="text1"/>)", rgb(0x000000)},
      {R"(<w:color w:themeColor="background2"/>)", rgb(0xE7E6E6)},
      {R"(<w:color w:themeColor="hyperlink"/>)", rgb(0x0563C1)},
      {R"(<w:color w:val="zzz"/>)", kColorAutomatic},
  };
  // Each case gets a fresh Doc. On failure the colour prints in hex so it can be compared with the
  // expected literal.
  for (const auto& c : cases) {
    Doc d("", std::string("<w:p><w:r><w:rPr>") + c.color + "</w:rPr><w:t>a</w:t></w:r></w:p>");
    EXPECT_TRUE(near_color(d.run(0).color, c.expected)) << c.color << " -> " << std::hex << d.run(0).color;
  }
}

// The mapping swaps text and background: text1 reads light1 (white) and background1 reads dark1
// (black). An unknown slot name returns an empty optional.
TEST(FormatCascade, ColourSchemeMappingFromSettings) {
  auto theme_xml = wfix::theme();
  auto settings = wfix::parse(std::string("<w:settings ") + wfix::kNs +
                              R"(><w:clrSchemeMapping w:bg1="dark1" w:t1="light1" w:bg2="light2" w:t2="dark2"/></w:settings>)");
  Theme t = Theme::parse(theme_xml.get(), settings.get());
  EXPECT_EQ(t.color("text1"), rgb(0xFFFFFF));
  EXPECT_EQ(t.color("background1"), rgb(0x000000));
  EXPECT_FALSE(t.color("nonsense").has_value());
}

// Slots and mapping keys may come in any order; the first of a repeated one counts, and a
// key the mapping leaves out keeps its default.
TEST(FormatCascade, ColourSlotsAndMappingInAnyOrder) {
  // The colour slots come out of order and accent1 appears twice. The first accent1 counts, and
  // dk1's system colour takes its lastClr value.
  auto theme_xml = wfix::parse(std::string("<a:theme ") + wfix::kNs + R"(><a:themeElements><a:clrScheme name="x">
      <a:accent2><a:srgbClr val="00FF00"/></a:accent2>
      <a:accent1><a:srgbClr val="112233"/></a:accent1>
      <a:accent1><a:srgbClr val="445566"/></a:accent1>
      <a:dk1><a:sysClr val="windowText" lastClr="010203"/></a:dk1>
    </a:clrScheme></a:themeElements></a:theme>)");
  // w:t1 appears twice and the first one counts, so text1 reads accent2 (00FF00). background1 is
  // left out of the mapping and keeps its default, light1 (white).
  auto settings = wfix::parse(std::string("<w:settings ") + wfix::kNs +
                              R"(><w:clrSchemeMapping w:accent1="accent1" w:t1="accent2" w:t1="dark1"/></w:settings>)");
  Theme t = Theme::parse(theme_xml.get(), settings.get());
  EXPECT_EQ(t.color("accent1"), rgb(0x112233));
  EXPECT_EQ(t.color("accent2"), rgb(0x00FF00));
  EXPECT_EQ(t.color("dark1"), rgb(0x010203));
  EXPECT_EQ(t.color("text1"), rgb(0x00FF00));
  EXPECT_EQ(t.color("background1"), rgb(0xFFFFFF));
  EXPECT_EQ(t.color("light2"), rgb(0xE7E6E6));
}

// Twentieths of a point: 240 becomes 12 pt and 720 becomes 36 pt. beforeLines counts hundredths of
// a 12 pt line. A plain value beside a Lines or Chars value wins, and hanging beats firstLine.
// Units such as "1in" are converted (72 pt).
TEST(FormatCascade, UnitConversionsOfParagraphProperties) {
  struct Case {
    const char* ppr;
    float ParaProps::*member;
    float expected;
  };
  const Case cases[] = {
      {R"(<w:spacing w:before="240"/>)", &ParaProps::space_before, 12},
      {R"(<w:spacing w:after="100"/>)", &ParaProps::space_after, 5},
      {R"(<w:spacing w:beforeLines="100"/>)", &ParaProps::space_before, 12},
      {R"(<w:spacing w:before="40" w:beforeLines="100"/>)", &ParaProps::space_before, 2},
      {R"(<w:ind w:left="720"/>)", &ParaProps::left_indent, 36},
      {R"(<w:ind w:start="1440"/>)", &ParaProps::left_indent, 72},
      {R"(<w:ind w:right="360"/>)", &ParaProps::right_indent, 18},
      {R"(<w:ind w:hanging="360"/>)", &ParaProps::first_line_indent, -18},
      {R"(<w:ind w:firstLine="360"/>)", &ParaProps::first_line_indent, 18},
      {R"(<w:ind w:firstLine="100" w:hanging="360"/>)", &ParaProps::first_line_indent, -18},
      // Hundredths of a character times the mark's size (10 pt here).
      {R"(<w:ind w:leftChars="200"/>)", &ParaProps::left_indent, 20},
      {R"(<w:ind w:left="720" w:leftChars="200"/>)", &ParaProps::left_indent, 36},
      {R"(<w:ind w:left="1in"/>)", &ParaProps::left_indent, 72},
  };
  for (const auto& c : cases) {
    Doc d("", std::string("<w:p><w:pPr>") + c.ppr + "</w:pPr></w:p>");
    EXPECT_FLOAT_EQ(d.para(0).*c.member, c.expected) << c.ppr;
  }
}

// Line values count 240 to a single line. 360 auto gives rule 1 at 18 pt, a value with no lineRule
// is read as auto, and 276 gives rule 5 at 276/240 × 12 = 13.8 pt. atLeast and exact take
// twentieths of a point directly. Spacing with no line keeps single.
TEST(FormatCascade, LineSpacingRules) {
  struct Case {
    const char* spacing;
    int32_t rule;
    float value;
  };
  const Case cases[] = {
      {R"(w:line="240" w:lineRule="auto")", 0, 12}, {R"(w:line="360" w:lineRule="auto")", 1, 18},
      {R"(w:line="480")", 2, 24},                   {R"(w:line="276" w:lineRule="auto")", 5, 13.8f},
      {R"(w:line="300" w:lineRule="atLeast")", 3, 15}, {R"(w:line="200" w:lineRule="exact")", 4, 10},
      {R"(w:after="0")", 0, 12},
  };
  for (const auto& c : cases) {
    Doc d("", std::string("<w:p><w:pPr><w:spacing ") + c.spacing + "/></w:pPr></w:p>");
    EXPECT_EQ(d.para(0).line_spacing_rule, c.rule) << c.spacing;
    EXPECT_NEAR(d.para(0).line_spacing, c.value, 0.001) << c.spacing;
  }
}

// Size and position are in half-points (25 becomes 12.5 pt, 6 becomes 3 pt), and character spacing
// is in twentieths (-20 becomes -1 pt). font_values turns the on/off flags into the kTrue/kFalse
// tri-state used for ranges.
TEST(FormatCascade, RunPropertyValues) {
  Doc d("", R"(<w:p><w:r><w:rPr><w:sz w:val="25"/><w:u w:val="dotDash" w:color="00FF00"/><w:vertAlign w:val="superscript"/>
      <w:spacing w:val="-20"/><w:position w:val="6"/><w:w w:val="150"/><w:shd w:val="clear" w:color="auto" w:fill="FFFF00"/>
      <w:highlight w:val="yellow"/><w:strike/><w:caps/></w:rPr><w:t>a</w:t></w:r></w:p>)");
  const RunProps& r = d.run(0);
  EXPECT_FLOAT_EQ(r.size, 12.5f);
  EXPECT_EQ(r.underline, 9);
  EXPECT_EQ(r.underline_color, rgb(0x00FF00));
  EXPECT_EQ(r.vert_align, 1);
  EXPECT_FLOAT_EQ(r.spacing, -1);
  EXPECT_FLOAT_EQ(r.position, 3);
  EXPECT_EQ(r.scaling, 150);
  EXPECT_EQ(r.shading.background, rgb(0xFFFF00));
  EXPECT_EQ(r.highlight, 7);
  FontValues v = font_values(r);
  EXPECT_EQ(v.strike, kTrue);
  EXPECT_EQ(v.all_caps, kTrue);
  EXPECT_EQ(v.superscript, kTrue);
  EXPECT_EQ(v.subscript, kFalse);
  EXPECT_EQ(v.shading_background, rgb(0xFFFF00));
}

// The direct tabs merge with the style's: the clear removes the style's 720 stop, and the others
// are added. The result is sorted by position: 360 decimal (18 pt), 1440 right with a dot leader
// (72 pt) and 2160 centre (108 pt).
TEST(FormatCascade, TabStopsMergeStyleAndDirect) {
  Doc d(R"(<w:style w:type="paragraph" w:styleId="Tabbed"><w:name w:val="Tabbed"/><w:pPr><w:tabs>
             <w:tab w:val="left" w:pos="720"/><w:tab w:val="right" w:pos="1440" w:leader="dot"/></w:tabs></w:pPr></w:style>)",
        R"(<w:p><w:pPr><w:pStyle w:val="Tabbed"/><w:tabs><w:tab w:val="clear" w:pos="720"/>
             <w:tab w:val="center" w:pos="2160"/><w:tab w:val="decimal" w:pos="360"/></w:tabs></w:pPr></w:p>)");
  const auto& tabs = d.para(0).tabs;
  ASSERT_EQ(tabs.size(), 3u);
  EXPECT_EQ(tabs[0], (TabStopDef{18, 3, 0}));
  EXPECT_EQ(tabs[1], (TabStopDef{72, 2, 1}));
  EXPECT_EQ(tabs[2], (TabStopDef{108, 1, 0}));
}

// The level's indent (left 720, hanging 360) comes before the paragraph style's. The level's "num"
// tab goes to the list number, not to the paragraph. A style's left 1440 replaces the level's left
// indent, and a direct 2880 wins over both.
TEST(FormatCascade, NumberingIndentSitsBetweenTableStyleAndParagraphStyle) {
  const char* numbering = R"(<w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="decimal"/>
      <w:lvlText w:val="%1."/><w:pPr><w:tabs><w:tab w:val="num" w:pos="720"/></w:tabs><w:ind w:left="720" w:hanging="360"/></w:pPr></w:lvl></w:abstractNum>
      <w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)";
  const char* styles = R"(<w:style w:type="paragraph" w:styleId="ListPara"><w:name w:val="List Paragraph"/>
      <w:pPr><w:numPr><w:numId w:val="1"/></w:numPr><w:ind w:left="1440"/></w:pPr></w:style>)";
  Doc d(styles, R"(<w:p><w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr></w:pPr></w:p>
      <w:p><w:pPr><w:pStyle w:val="ListPara"/></w:pPr></w:p>
      <w:p><w:pPr><w:pStyle w:val="ListPara"/><w:ind w:left="2880"/></w:pPr></w:p>)",
        numbering);
  EXPECT_FLOAT_EQ(d.para(0).left_indent, 36);
  EXPECT_FLOAT_EQ(d.para(0).first_line_indent, -18);
  EXPECT_TRUE(d.para(0).tabs.empty());  // the level's tab belongs to the number
  EXPECT_EQ(d.para(0).num_id, 1);
  // The style's own indent overrides the level's; its hanging indent stays.
  EXPECT_FLOAT_EQ(d.para(1).left_indent, 72);
  EXPECT_FLOAT_EQ(d.para(1).first_line_indent, -18);
  EXPECT_EQ(d.para(1).num_id, 1);
  EXPECT_FLOAT_EQ(d.para(2).left_indent, 144);
}

// H2's numPr names only numId 3. The level whose pStyle is H2 supplies ilvl 1 and its indent: 576
// twentieths is 28.8 pt, hanging by the same amount.
TEST(FormatCascade, StyleLinkedToAListLevelTakesThatLevel) {
  const char* numbering = R"(<w:abstractNum w:abstractNumId="0"><w:multiLevelType w:val="multilevel"/>
      <w:lvl w:ilvl="0"><w:start w:val="1"/><w:lvlText w:val="%1"/><w:pStyle w:val="H1"/><w:pPr><w:ind w:left="0"/></w:pPr></w:lvl>
      <w:lvl w:ilvl="1"><w:start w:val="1"/><w:lvlText w:val="%1.%2"/><w:pStyle w:val="H2"/><w:pPr><w:ind w:left="576" w:hanging="576"/></w:pPr></w:lvl>
      </w:abstractNum><w:num w:numId="3"><w:abstractNumId w:val="0"/></w:num>)";
  const char* styles = R"(<w:style w:type="paragraph" w:styleId="H2"><w:name w:val="heading 2"/>
      <w:pPr><w:numPr><w:numId w:val="3"/></w:numPr><w:outlineLvl w:val="1"/></w:pPr></w:style>)";
  Doc d(styles, R"(<w:p><w:pPr><w:pStyle w:val="H2"/></w:pPr></w:p>)", numbering);
  EXPECT_EQ(d.para(0).num_id, 3);
  EXPECT_EQ(d.para(0).ilvl, 1);
  EXPECT_FLOAT_EQ(d.para(0).left_indent, 28.8f);
  EXPECT_FLOAT_EQ(d.para(0).first_line_indent, -28.8f);
}

// 50 hundredths of a 12 pt line is 6 pt, and 150 is 18 pt.
TEST(FormatCascade, SpaceBeforeLinesCountTwelvePointLines) {
  // (verify) beforeLines/afterLines are hundredths of a 12-pt line.
  Doc d("", R"(<w:p><w:pPr><w:spacing w:beforeLines="50" w:afterLines="150"/></w:pPr></w:p>)");
  EXPECT_FLOAT_EQ(d.para(0).space_before, 6);
  EXPECT_FLOAT_EQ(d.para(0).space_after, 18);
}

// A built-in heading style keeps its own outline level (heading 1 gives 1) whatever its outlineLvl
// says. A direct outlineLvl is zero-based, so 2 gives 3, and 9 is body text (10).
TEST(FormatCascade, BuiltinHeadingOutlineLevelWins) {
  Doc d(kToggleStyles, R"(<w:p><w:pPr><w:pStyle w:val="Heading1"/></w:pPr></w:p>
      <w:p><w:pPr><w:outlineLvl w:val="2"/></w:pPr></w:p><w:p><w:pPr><w:outlineLvl w:val="9"/></w:pPr></w:p>)");
  EXPECT_EQ(d.para(0).outline_level, 1);
  EXPECT_EQ(d.para(1).outline_level, 3);
  EXPECT_EQ(d.para(2).outline_level, 10);
}

// Resolved sets are interned, so two runs with the same result share a FormatId and one RunProps
// object. Answers are cached per node, so a change to the XML is seen only after forget() drops
// that node's entry.
TEST(FormatCascade, ResolvedSetsAreInternedAndCached) {
  Doc d(kToggleStyles, R"(<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>a</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>b</w:t></w:r>
      <w:r><w:t>c</w:t></w:r></w:p>)");
  auto p = d.paras[0];
  FormatId a = d.resolver->run(p, wfix::run(p, 0));
  FormatId b = d.resolver->run(p, wfix::run(p, 1));
  FormatId c = d.resolver->run(p, wfix::run(p, 2));
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_EQ(&d.resolver->run_props(a), &d.resolver->run_of(p, wfix::run(p, 1)));
  // A cached answer is kept until the node is forgotten.
  wfix::run(p, 2).prepend_child("w:rPr").append_child("w:b");
  EXPECT_EQ(d.resolver->run(p, wfix::run(p, 2)), c);
  d.resolver->forget(wfix::run(p, 2));
  EXPECT_EQ(d.resolver->run(p, wfix::run(p, 2)), a);
}

// aggregate merges two value sets as for a mixed range. Fields that differ become kUndefined
// (bold, alignment), or empty for the name. Fields that agree keep their value (italic false, size
// 10, line spacing 12).
TEST(FormatCascade, MixedRangesAggregateToUndefined) {
  RunProps bold, plain;
  bold.set_flag(RunField::Bold, true);
  plain.font_ascii = u"Arial";
  FontValues acc = font_values(bold);
  aggregate(acc, font_values(plain));
  EXPECT_EQ(acc.bold, kUndefined);
  EXPECT_EQ(acc.italic, kFalse);
  EXPECT_EQ(acc.name, u"");
  EXPECT_FLOAT_EQ(acc.size, 10);
  FontValues same = font_values(plain);
  aggregate(same, font_values(plain));
  EXPECT_EQ(same.name, u"Arial");

  ParaProps left, centred;
  centred.alignment = 1;
  ParaFormatValues pv = para_format_values(left);
  aggregate(pv, para_format_values(centred));
  EXPECT_EQ(pv.alignment, kUndefined);
  EXPECT_FLOAT_EQ(pv.line_spacing, 12);
}

// A basedOn loop between A and B, and C based on itself, must still resolve. A keeps its own bold.
// Unparseable or overflowing numbers are ignored (size 10, indent 0), and ilvl 99 is clamped to 8.
TEST(FormatCascade, HostileStylesDoNotHang) {
  // basedOn loops, self references, garbage numbers.
  Doc d(R"(<w:style w:type="paragraph" w:styleId="A"><w:name w:val="A"/><w:basedOn w:val="B"/><w:rPr><w:b/></w:rPr></w:style>
          <w:style w:type="paragraph" w:styleId="B"><w:name w:val="B"/><w:basedOn w:val="A"/></w:style>
          <w:style w:type="paragraph" w:styleId="C"><w:name w:val="C"/><w:basedOn w:val="C"/>
            <w:rPr><w:sz w:val="huge"/></w:rPr><w:pPr><w:ind w:left="1e400"/><w:numPr><w:ilvl w:val="99"/></w:numPr></w:pPr></w:style>)",
        R"(<w:p><w:pPr><w:pStyle w:val="A"/></w:pPr><w:r><w:t>a</w:t></w:r></w:p>
           <w:p><w:pPr><w:pStyle w:val="C"/></w:pPr><w:r><w:t>a</w:t></w:r></w:p>)");
  EXPECT_TRUE(d.run(0).flag(RunField::Bold));
  EXPECT_FLOAT_EQ(d.run(1).size, 10);
  EXPECT_FLOAT_EQ(d.para(1).left_indent, 0);
  EXPECT_EQ(d.para(1).ilvl, 8);
}

TEST(FormatCascade, ListNumberTakesMarkAndLevelFormatting) {
  const char* numbering = R"(<w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="bullet"/>
      <w:lvlText w:val=""/><w:rPr><w:rFonts w:ascii="Symbol" w:hAnsi="Symbol" w:hint="default"/><w:color w:val="0000FF"/></w:rPr></w:lvl>
      </w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)";
  Doc d("", R"(<w:p><w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr><w:rPr><w:b/><w:sz w:val="28"/></w:rPr></w:pPr>
      <w:r><w:rPr><w:i/></w:rPr><w:t>a</w:t></w:r></w:p>)",
        numbering);
  // The list number takes the paragraph mark's formatting (bold, sz 28 = 14 pt) with the level's
  // rPr on top (Symbol, blue). The run's direct italic does not reach it.
  const RunProps& number = d.resolver->run_props(d.resolver->list_number(d.paras[0]));
  EXPECT_EQ(number.name(), u"Symbol");
  EXPECT_EQ(number.color, bgr(0, 0, 0xFF));
  EXPECT_TRUE(number.flag(RunField::Bold));
  EXPECT_FALSE(number.flag(RunField::Italic));
  EXPECT_FLOAT_EQ(number.size, 14);
  // The level's formatting is the number's only.
  EXPECT_EQ(d.run(0).name(), u"Times New Roman");
  EXPECT_EQ(d.run(0).color, kColorAutomatic);
}

// The table style's pPr sits under the paragraph style. Spaced's after 240 (12 pt) overrides the
// table's after 0, and the table's centring still shows through.
TEST(FormatCascade, TableStyleParagraphPropertiesUnderParagraphStyle) {
  Doc d(R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>
          <w:style w:type="paragraph" w:styleId="Spaced"><w:name w:val="Spaced"/><w:pPr><w:spacing w:after="240"/></w:pPr></w:style>
          <w:style w:type="table" w:styleId="T"><w:name w:val="T"/><w:pPr><w:spacing w:after="0" w:line="240" w:lineRule="auto"/><w:jc w:val="center"/></w:pPr></w:style>)",
        R"(<w:tbl><w:tblPr><w:tblStyle w:val="T"/></w:tblPr><w:tr><w:tc><w:p/><w:p><w:pPr><w:pStyle w:val="Spaced"/></w:pPr></w:p></w:tc></w:tr></w:tbl>
           <w:p/>)");
  auto tbl = d.body_xml->select_node("//w:tbl").node();
  TableContext ctx{tbl, tbl.child("w:tr"), tbl.child("w:tr").child("w:tc"), 0, 1, 0, 1};
  EXPECT_EQ(d.resolver->para_of(d.paras[0], &ctx).alignment, 1);
  EXPECT_FLOAT_EQ(d.resolver->para_of(d.paras[1], &ctx).space_after, 12);
  EXPECT_EQ(d.resolver->para_of(d.paras[1], &ctx).alignment, 1);
  // Outside the table the table style has no say.
  EXPECT_EQ(d.para(2).alignment, 0);
}

// A 3000-deep basedOn chain is cut at kMaxChainDepth, so S2999 never reaches S0's bold, while S40
// is close enough to inherit it. 20000 tab stops, written in descending order, are capped at 256
// and kept sorted.
TEST(FormatCascade, HostileSizesStayBounded) {
  // A basedOn chain deeper than any real document, and thousands of tab stops.
  std::string styles;
  for (int i = 0; i < 3000; ++i)
    styles += "<w:style w:type=\"paragraph\" w:styleId=\"S" + std::to_string(i) + "\"><w:name w:val=\"S" +
              std::to_string(i) + "\"/>" + (i ? "<w:basedOn w:val=\"S" + std::to_string(i - 1) + "\"/>" : "") +
              (i == 0 ? "<w:rPr><w:b/></w:rPr>" : "") + "</w:style>";
  std::string tabs;
  for (int i = 0; i < 20000; ++i) tabs += "<w:tab w:val=\"left\" w:pos=\"" + std::to_string(20000 - i) + "\"/>";
  Doc d(styles, "<w:p><w:pPr><w:pStyle w:val=\"S2999\"/><w:tabs>" + tabs + "</w:tabs></w:pPr><w:r><w:t>a</w:t></w:r></w:p>"
        "<w:p><w:pPr><w:pStyle w:val=\"S40\"/></w:pPr><w:r><w:t>a</w:t></w:r></w:p>");
  EXPECT_LE(d.sheet->chain(*d.sheet->find("S2999")).size(), StyleSheet::kMaxChainDepth);
  EXPECT_FALSE(d.run(0).flag(RunField::Bold));  // the root is out of reach
  EXPECT_TRUE(d.run(1).flag(RunField::Bold));
  EXPECT_LE(d.para(0).tabs.size(), 256u);
  // The same chain written child first.
  std::string reversed;
  // The same chain with each child written before its parent must give the same capped chain and
  // still record S2999 as the paragraph's style.
  for (int i = 2999; i >= 0; --i)
    reversed += "<w:style w:type=\"paragraph\" w:styleId=\"S" + std::to_string(i) + "\"><w:name w:val=\"S" +
                std::to_string(i) + "\"/>" + (i ? "<w:basedOn w:val=\"S" + std::to_string(i - 1) + "\"/>" : "") + "</w:style>";
  Doc r(reversed, "<w:p><w:pPr><w:pStyle w:val=\"S2999\"/></w:pPr></w:p>");
  EXPECT_LE(r.sheet->chain(*r.sheet->find("S2999")).size(), StyleSheet::kMaxChainDepth);
  EXPECT_EQ(r.para(0).style, "S2999");
  EXPECT_TRUE(std::is_sorted(d.para(0).tabs.begin(), d.para(0).tabs.end(),
                             [](const TabStopDef& a, const TabStopDef& b) { return a.position < b.position; }));
}

// Answers shared between paragraphs and runs of one style must not carry one
// element's own formatting over to another.
TEST(FormatCascade, SameStyleAnswersKeepEachElementsOwnFormatting) {
  // Paragraphs and runs that share a style may share a cached answer, but each element's own
  // direct formatting must stay its own. leftChars 200 is two characters of the mark's size: 40
  // with a 20 pt mark and 20 with the default 10 pt.
  Doc d(R"(
    <w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>
    <w:style w:type="paragraph" w:styleId="Body"><w:name w:val="Body"/><w:pPr><w:jc w:val="right"/></w:pPr></w:style>
    <w:style w:type="paragraph" w:styleId="Chars"><w:name w:val="Chars"/><w:pPr><w:ind w:leftChars="200"/></w:pPr></w:style>
    <w:style w:type="character" w:styleId="Strong"><w:name w:val="Strong"/><w:rPr><w:b/></w:rPr></w:style>)",
        R"(
    <w:p><w:pPr><w:pStyle w:val="Body"/></w:pPr><w:r><w:rPr><w:lang w:val="de-DE"/></w:rPr><w:t>a</w:t></w:r></w:p>
    <w:p><w:pPr><w:pStyle w:val="Body"/><w:jc w:val="center"/></w:pPr><w:r><w:rPr><w:i/></w:rPr><w:t>b</w:t></w:r></w:p>
    <w:p><w:pPr><w:pStyle w:val="Body"/><w:rPr><w:sz w:val="30"/></w:rPr></w:pPr>
      <w:r><w:rPr><w:rStyle w:val="Strong"/></w:rPr><w:t>c</w:t></w:r><w:r><w:t>d</w:t></w:r></w:p>
    <w:p><w:pPr><w:pStyle w:val="Chars"/><w:rPr><w:sz w:val="40"/></w:rPr></w:pPr></w:p>
    <w:p><w:pPr><w:pStyle w:val="Chars"/></w:pPr></w:p>)");
  EXPECT_EQ(d.para(0).alignment, 2);
  EXPECT_EQ(d.para(1).alignment, 1);
  EXPECT_EQ(d.para(2).alignment, 2);
  // Paragraph 2's mark size lives in its mark properties, so its paragraph answer is still the one
  // paragraph 0 has.
  EXPECT_EQ(d.resolver->paragraph(d.paras[0]), d.resolver->paragraph(d.paras[2]));
  EXPECT_FALSE(d.run(0).flag(RunField::Italic));
  EXPECT_TRUE(d.run(1).flag(RunField::Italic));
  EXPECT_TRUE(d.run(2, 0).flag(RunField::Bold));
  EXPECT_FALSE(d.run(2, 1).flag(RunField::Bold));
  EXPECT_FALSE(d.run(0).flag(RunField::Bold));
  // Paragraph 0's run (which carries a w:lang) and paragraph 2's second, unformatted run are
  // expected to resolve to the same FormatId.
  EXPECT_EQ(d.resolver->run(d.paras[0], wfix::run(d.paras[0])), d.resolver->run(d.paras[2], wfix::run(d.paras[2], 1)));
  EXPECT_FLOAT_EQ(d.resolver->run_props(d.resolver->mark(d.paras[2])).size, 15);
  EXPECT_FLOAT_EQ(d.para(3).left_indent, 40);
  EXPECT_FLOAT_EQ(d.para(4).left_indent, 20);
}

// The per-node answer table: after any mix of stores and removals (the removals shift
// later entries of a probe run back), every kept answer is found and no removed one.
TEST(FormatCascade, NodeAnswerTableKeepsItsEntriesThroughRemovals) {
  // Keys are the addresses of the vector's ints. A second insert keeps the first value, erase may
  // be repeated, and find returns kNoFormat for a missing key. For example, key 3 stays erased,
  // while key 6 is erased and then stored again as 13.
  NodeFormats table;
  std::vector<int> nodes(3000);
  auto key = [&](size_t i) -> const void* { return &nodes[i]; };
  std::vector<FormatId> expect(nodes.size(), kNoFormat);
  for (size_t i = 0; i < nodes.size(); ++i) {
    table.insert(key(i), static_cast<FormatId>(i));
    expect[i] = static_cast<FormatId>(i);
  }
  table.insert(key(5), 99);  // a second store keeps the first answer
  for (size_t i = 0; i < nodes.size(); i += 3) {
    table.erase(key(i));
    expect[i] = kNoFormat;
  }
  table.erase(key(0));  // removing twice is harmless
  for (size_t i = 0; i < nodes.size(); i += 6) {
    table.insert(key(i), static_cast<FormatId>(i + 7));
    expect[i] = static_cast<FormatId>(i + 7);
  }
  for (size_t i = 0; i < nodes.size(); ++i) ASSERT_EQ(table.find(key(i)), expect[i]) << i;
  table.clear();
  EXPECT_EQ(table.find(key(1)), kNoFormat);
}

// Neighbouring runs that say the same directly share an answer only over the same levels.
TEST(FormatCascade, RunsWithTheSameDirectFormattingKeepTheirOwnStyles) {
  // Runs that are equally italic share a FormatId only when the paragraph and character styles
  // under them are the same as well. Paragraph 2's run f matches run a of paragraph 0, and c in
  // Big is 20 pt and not red.
  Doc d(R"(
    <w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>
    <w:style w:type="paragraph" w:styleId="Big"><w:name w:val="Big"/><w:rPr><w:sz w:val="40"/></w:rPr></w:style>
    <w:style w:type="character" w:styleId="Red"><w:name w:val="Red"/><w:rPr><w:color w:val="FF0000"/></w:rPr></w:style>)",
        R"(
    <w:p><w:r><w:rPr><w:i/></w:rPr><w:t>a</w:t></w:r><w:r><w:rPr><w:i/></w:rPr><w:t>b</w:t></w:r></w:p>
    <w:p><w:pPr><w:pStyle w:val="Big"/></w:pPr><w:r><w:rPr><w:i/></w:rPr><w:t>c</w:t></w:r>
      <w:r><w:rPr><w:rStyle w:val="Red"/><w:i/></w:rPr><w:t>d</w:t></w:r>
      <w:r><w:rPr><w:rStyle w:val="Red"/><w:i/></w:rPr><w:t>e</w:t></w:r></w:p>
    <w:p><w:r><w:rPr><w:i/></w:rPr><w:t>f</w:t></w:r></w:p>)");
  EXPECT_EQ(d.resolver->run(d.paras[0], wfix::run(d.paras[0], 0)), d.resolver->run(d.paras[0], wfix::run(d.paras[0], 1)));
  EXPECT_FLOAT_EQ(d.run(0, 1).size, 10);
  EXPECT_FLOAT_EQ(d.run(1, 0).size, 20);
  EXPECT_TRUE(d.run(1, 0).flag(RunField::Italic));
  EXPECT_EQ(d.run(1, 0).color, kColorAutomatic);
  EXPECT_EQ(d.run(1, 1).color, rgb(0xFF0000));
  EXPECT_EQ(d.resolver->run(d.paras[1], wfix::run(d.paras[1], 1)), d.resolver->run(d.paras[1], wfix::run(d.paras[1], 2)));
  EXPECT_FLOAT_EQ(d.run(2).size, 10);
  EXPECT_EQ(d.resolver->run(d.paras[0], wfix::run(d.paras[0], 0)), d.resolver->run(d.paras[2], wfix::run(d.paras[2])));
}
