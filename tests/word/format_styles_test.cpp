// Style sheet: defaults, built-in identities, synthesised built-ins, display
// names, a style's own resolved formatting.
#include <gtest/gtest.h>

#include "platform/strings.h"
#include "word/format/member_values.h"
#include "word/format/stylesheet.h"
#include "word/format_fixture.h"

using namespace word;

namespace {

const char* kStyles = R"(
  <w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val="24"/></w:rPr></w:rPrDefault>
    <w:pPrDefault><w:pPr><w:spacing w:after="160" w:line="259" w:lineRule="auto"/></w:pPr></w:pPrDefault></w:docDefaults>
  <w:latentStyles w:count="1"><w:lsdException w:name="heading 5"/></w:latentStyles>
  <w:style w:type="paragraph" w:default="1" w:styleId="Standard"><w:name w:val="Normal"/></w:style>
  <w:style w:type="paragraph" w:styleId="berschrift1"><w:name w:val="heading 1"/><w:basedOn w:val="Standard"/>
    <w:pPr><w:keepNext/><w:spacing w:before="240"/></w:pPr><w:rPr><w:b/><w:sz w:val="32"/></w:rPr></w:style>
  <w:style w:type="paragraph" w:styleId="Kommentartext"><w:name w:val="annotation text"/></w:style>
  <w:style w:type="character" w:default="1" w:styleId="Absatz"><w:name w:val="Default Paragraph Font"/></w:style>
  <w:style w:type="character" w:styleId="Fett"><w:name w:val="Strong"/><w:rPr><w:b/></w:rPr></w:style>
  <w:style w:type="paragraph" w:customStyle="1" w:styleId="Mine"><w:name w:val="My Style"/><w:basedOn w:val="berschrift1"/></w:style>
  <w:style w:type="numbering" w:styleId="ListStyle"><w:name w:val="My List"/></w:style>)";

}  // namespace

TEST(FormatStyles, StoredStylesAndDefaults) {
  Theme theme;
  auto xml = wfix::styles(kStyles);
  StyleSheet sheet(xml.get(), theme);
  ASSERT_EQ(sheet.stored().size(), 7u);  // latent styles are not styles
  EXPECT_EQ(sheet.default_paragraph()->id, "Standard");
  EXPECT_EQ(sheet.default_character()->id, "Absatz");
  EXPECT_EQ(sheet.paragraph_style("")->id, "Standard");
  EXPECT_EQ(sheet.paragraph_style("Fett")->id, "Standard");  // a character style is no paragraph style
  EXPECT_EQ(sheet.find("ListStyle")->type, 4);
  EXPECT_EQ(sheet.find("Fett")->type, 2);
  EXPECT_EQ(sheet.find("Mine")->base->id, "berschrift1");
  EXPECT_EQ(sheet.find("Mine")->in_use(), -1);
  // Built-ins are found by identity, not by id or display text.
  EXPECT_EQ(sheet.builtin(-2)->id, "berschrift1");
  EXPECT_EQ(sheet.builtin(-1)->id, "Standard");
  EXPECT_EQ(sheet.builtin(-88)->id, "Fett");
  EXPECT_EQ(sheet.find_by_name(u"HEADING 1")->id, "berschrift1");
  EXPECT_EQ(sheet.builtin(12345), nullptr);
  // Styles.Item accepts Word's display names as well.
  EXPECT_EQ(sheet.find_by_any_name(u"Comment Text")->id, "Kommentartext");
  EXPECT_EQ(sheet.find_by_any_name(u"Heading 1")->id, "berschrift1");
  EXPECT_EQ(sheet.find_by_any_name(u"Heading 4")->builtin, -5);  // synthesised
  EXPECT_EQ(sheet.find_by_any_name(u"No Such Style"), nullptr);
}

// Many styles, some ids given twice (the first definition counts), some asked
// for that no style has; basedOn found by id wherever the base stands.
TEST(FormatStyles, StylesById) {
  Theme theme;
  std::string inner;
  for (int i = 0; i < 60; ++i) {
    const std::string id = "S" + std::to_string(i);
    inner += "<w:style w:type=\"paragraph\" w:styleId=\"" + id + "\"><w:name w:val=\"n" + id + "\"/>";
    if (i > 0) inner += "<w:basedOn w:val=\"S" + std::to_string(59 - i) + "\"/>";
    inner += "</w:style>";
  }
  inner += R"(<w:style w:type="character" w:styleId="S7"><w:name w:val="again"/></w:style>)";
  auto xml = wfix::styles(inner);
  StyleSheet sheet(xml.get(), theme);
  ASSERT_EQ(sheet.stored().size(), 60u);
  for (int i = 0; i < 60; ++i) {
    const std::string id = "S" + std::to_string(i);
    const StyleDef* s = sheet.find(id);
    ASSERT_NE(s, nullptr) << id;
    EXPECT_EQ(s->id, id);
    EXPECT_EQ(s->type, 1) << id;
    EXPECT_EQ(s->name, u"n" + brv::from_utf8(id));
  }
  EXPECT_EQ(sheet.find("S10")->base->id, "S49");
  EXPECT_EQ(sheet.find("S59")->base->id, "S0");
  EXPECT_EQ(sheet.find("S29")->base->id, "S30");
  EXPECT_EQ(sheet.find("S30")->base, nullptr);  // back to S29: the loop is cut
  for (const char* missing : {"S60", "s1", "S", "", "S1 "}) EXPECT_EQ(sheet.find(missing), nullptr) << missing;
}

// Styles are read by local names: another prefix, or a later colon, gives the local
// name; a name that only begins like one the sheet reads is not it.
TEST(FormatStyles, ChildrenAndAttributesByLocalName) {
  Theme theme;
  auto xml = wfix::styles(R"(
    <w:style w:type="paragraph" w:styleId="Base"><w:name w:val="Base"/></w:style>
    <x:style xmlns:x="urn:x" x:type="character" x:default="1" x:styleId="Other">
      <x:name x:val="Other"/><x:basedOn x:val="Base"/><x:rPr><w:b/></x:rPr></x:style>
    <w:style w:x:type="table" w:styleId="Odd"><w:x:name w:val="Odd"/><w:a:basedOn w:val="Base"/>
      <w:q:pPr><w:keepNext/></w:q:pPr><w:z:tblStylePr w:type="firstRow"><w:rPr><w:i/></w:rPr></w:z:tblStylePr></w:style>
    <w:style w:typeX="table" w:styleIdX="No" w:styleId="Near"><w:nameX w:val="X"/><w:name w:val="Near"/>
      <w:basedOnX w:val="Other"/><w:pPrX><w:keepNext/></w:pPrX><w:rPrX/><w:tblStylePrX w:type="lastRow"/></w:style>)");
  StyleSheet sheet(xml.get(), theme);
  ASSERT_EQ(sheet.stored().size(), 4u);
  const StyleDef* other = sheet.find("Other");
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->type, 2);
  EXPECT_EQ(sheet.default_character(), other);
  EXPECT_EQ(other->name, u"Other");
  EXPECT_EQ(other->base, sheet.find("Base"));
  EXPECT_TRUE(other->own.rpr);
  const StyleDef* odd = sheet.find("Odd");
  ASSERT_NE(odd, nullptr);
  EXPECT_EQ(odd->type, 3);
  EXPECT_EQ(odd->name, u"Odd");
  EXPECT_EQ(odd->base, sheet.find("Base"));
  EXPECT_TRUE(odd->own.ppr);
  EXPECT_TRUE(odd->conditional(TableCond::FirstRow).rpr);
  const StyleDef* near = sheet.find("Near");
  ASSERT_NE(near, nullptr);
  EXPECT_EQ(sheet.find("No"), nullptr);
  EXPECT_EQ(near->type, 1);
  EXPECT_EQ(near->name, u"Near");
  EXPECT_EQ(near->base, nullptr);
  EXPECT_FALSE(near->own.ppr);
  EXPECT_FALSE(near->own.rpr);
  EXPECT_FALSE(near->conditional(TableCond::LastRow).ppr);
  EXPECT_EQ(near->conditional_, nullptr);
}

// Styles that name the same base one after another, or a base no style has, each get
// the base their own id names.
TEST(FormatStyles, RepeatedAndMissingBases) {
  Theme theme;
  auto xml = wfix::styles(R"(
    <w:style w:type="paragraph" w:styleId="A"><w:name w:val="a"/></w:style>
    <w:style w:type="paragraph" w:styleId="B"><w:name w:val="b"/></w:style>
    <w:style w:type="paragraph" w:styleId="X1"><w:name w:val="x1"/><w:basedOn w:val="A"/></w:style>
    <w:style w:type="paragraph" w:styleId="X2"><w:name w:val="x2"/><w:basedOn w:val="A"/></w:style>
    <w:style w:type="paragraph" w:styleId="X3"><w:name w:val="x3"/><w:basedOn w:val="Nope"/></w:style>
    <w:style w:type="paragraph" w:styleId="X4"><w:name w:val="x4"/><w:basedOn w:val="Nope"/></w:style>
    <w:style w:type="paragraph" w:styleId="X5"><w:name w:val="x5"/><w:basedOn w:val="A"/></w:style>
    <w:style w:type="paragraph" w:styleId="X6"><w:name w:val="x6"/><w:basedOn w:val="B"/></w:style>
    <w:style w:type="paragraph" w:styleId="X7"><w:name w:val="x7"/><w:basedOn w:val="A "/></w:style>
    <w:style w:type="paragraph" w:styleId="X8"><w:name w:val="x8"/><w:basedOn w:val="A"/></w:style>)");
  StyleSheet sheet(xml.get(), theme);
  const std::pair<const char*, const char*> cases[] = {{"X1", "A"},     {"X2", "A"}, {"X3", nullptr},
                                                       {"X4", nullptr}, {"X5", "A"}, {"X6", "B"},
                                                       {"X7", nullptr}, {"X8", "A"}};
  for (const auto& [id, base] : cases) {
    const StyleDef* s = sheet.find(id);
    ASSERT_NE(s, nullptr) << id;
    if (base) {
      ASSERT_NE(s->base, nullptr) << id;
      EXPECT_EQ(s->base->id, base) << id;
    } else {
      EXPECT_EQ(s->base, nullptr) << id;
    }
  }
}

// A built-in's identity is its name, compared without regard to case (Unicode
// folding for names that are not ASCII); the first style so named counts.
TEST(FormatStyles, BuiltinIdentityByName) {
  Theme theme;
  auto xml = wfix::styles(R"(
    <w:style w:type="character" w:styleId="N"><w:name w:val="NORMAL"/></w:style>
    <w:style w:type="paragraph" w:styleId="N2"><w:name w:val="Normal"/></w:style>
    <w:style w:type="paragraph" w:styleId="B1"><w:name w:val="Liſt Bullet"/></w:style>
    <w:style w:type="paragraph" w:styleId="B2"><w:name w:val="list bullet"/></w:style>
    <w:style w:type="paragraph" w:styleId="H"><w:name w:val="Heading One"/></w:style>
    <w:style w:type="paragraph" w:styleId="T"><w:name w:val="Title"/></w:style>
    <w:style w:type="paragraph" w:styleId="V1"><w:name w:xval="no" w:valx="no" w:val="Quote A" w:val="no"/></w:style>
    <w:style w:type="paragraph" w:styleId="V2"><w:name val="Quote B"/><w:basedOn w:vall="T" w:val="V1"/></w:style>)");
  StyleSheet sheet(xml.get(), theme);
  EXPECT_EQ(sheet.builtin(-1)->id, "N");
  // Without a default, the paragraph default is the style named Normal, whatever its type.
  EXPECT_EQ(sheet.default_paragraph()->id, "N");
  EXPECT_EQ(sheet.builtin(-49)->id, "B1");
  EXPECT_EQ(sheet.find("B1")->builtin, -49);
  EXPECT_EQ(sheet.find("H")->builtin, 0);
  EXPECT_EQ(sheet.builtin(-63)->id, "T");
  // The name and base are the first "val" attribute's, whatever its prefix.
  EXPECT_EQ(sheet.find("V1")->name, u"Quote A");
  EXPECT_EQ(sheet.find("V2")->name, u"Quote B");
  EXPECT_EQ(sheet.find("V2")->base->id, "V1");
  const StyleDef* h1 = sheet.builtin(-2);  // not stored: synthesised once
  ASSERT_NE(h1, nullptr);
  EXPECT_EQ(h1->in_use(), 0);
  EXPECT_EQ(sheet.builtin(-2), h1);
  EXPECT_EQ(sheet.find_by_name(u"heading 1"), h1);
  EXPECT_EQ(sheet.builtin(-92), nullptr);  // a number no built-in has
  EXPECT_EQ(sheet.builtin(-107), nullptr);
}

TEST(FormatStyles, SynthesisedBuiltins) {
  auto theme_xml = wfix::theme();
  Theme theme = Theme::parse(theme_xml.get(), nullptr);
  auto xml = wfix::styles(kStyles);
  StyleSheet sheet(xml.get(), theme);
  const StyleDef* h3 = sheet.builtin(-4);
  ASSERT_NE(h3, nullptr);
  EXPECT_EQ(h3->in_use(), 0);
  EXPECT_EQ(h3->name_local(), u"Heading 3");
  EXPECT_EQ(h3->base->id, "Standard");
  EXPECT_EQ(sheet.style_para(*h3).outline_level, 3);
  EXPECT_EQ(font_values(sheet.style_run(*h3)).bold, kTrue);
  EXPECT_EQ(sheet.builtin(-4), h3);  // the same object on every request

  const StyleDef* link = sheet.builtin(-86);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->type, 2);
  EXPECT_EQ(sheet.style_run(*link).color, bgr(0x05, 0x63, 0xC1));
  EXPECT_EQ(sheet.style_run(*link).underline, 1);

  // Without a theme the hyperlink is blue.
  Theme none;
  StyleSheet bare(nullptr, none);
  EXPECT_EQ(bare.style_run(*bare.builtin(-86)).color, 0xFF0000);
  EXPECT_EQ(bare.default_paragraph()->name, u"Normal");
  EXPECT_EQ(bare.default_table()->type, 3);
  // Every synthesised heading carries its own level; Strong and Emphasis their toggles.
  for (int32_t level = 1; level <= 9; ++level) {
    const StyleDef* h = bare.builtin(-1 - level);
    EXPECT_EQ(bare.style_para(*h).outline_level, level);
    EXPECT_EQ(bare.style_para(*h).keep_next, true);
    EXPECT_EQ(font_values(bare.style_run(*h)).bold, kTrue);
  }
  EXPECT_EQ(font_values(bare.style_run(*bare.builtin(-88))).bold, kTrue);
  EXPECT_EQ(font_values(bare.style_run(*bare.builtin(-89))).italic, kTrue);
  EXPECT_EQ(font_values(bare.style_run(*bare.builtin(-89))).bold, kFalse);
  // A made-up built-in shows Word's display name of its stored name, from all over the table.
  const std::pair<std::u16string_view, std::u16string_view> shown[] = {
      {u"Normal", u"Normal"},         {u"heading 6", u"Heading 6"},        {u"toc 3", u"TOC 3"},
      {u"annotation text", u"Comment Text"}, {u"macro", u"Macro Text"}, {u"Normal Table", u"Table Normal"},
      {u"FollowedHyperlink", u"FollowedHyperlink"},
  };
  for (const auto& [stored, display] : shown) {
    const StyleDef* s = bare.builtin(builtin_style_number(stored));
    ASSERT_NE(s, nullptr) << brv::to_utf8(stored);
    EXPECT_EQ(s->name, stored);
    EXPECT_EQ(s->name_local(), display);
  }
}

TEST(FormatStyles, DisplayNames) {
  struct Case {
    std::u16string_view stored, shown;
  };
  const Case cases[] = {
      {u"heading 1", u"Heading 1"}, {u"annotation text", u"Comment Text"}, {u"toc 3", u"TOC 3"},
      {u"footnote text", u"Footnote Text"}, {u"macro", u"Macro Text"}, {u"Normal Table", u"Table Normal"},
      {u"table of figures", u"Table of Figures"}, {u"caption", u"Caption"}, {u"Normal", u"Normal"},
      {u"Hyperlink", u"Hyperlink"}, {u"My Style", u""}, {u"Outline List 2", u"1 / a / i"},
      {u"HTML Top of Form", u"z-Top of Form"}, {u"Heading 2", u"Heading 2"},
  };
  for (const auto& c : cases) EXPECT_EQ(builtin_display_name(c.stored), c.shown);
  EXPECT_EQ(builtin_style_number(u"heading 9"), -10);
  EXPECT_EQ(builtin_style_number(u"Default Paragraph Font"), -66);
  EXPECT_EQ(builtin_style_number(u"FollowedHyperlink"), -87);
  EXPECT_EQ(builtin_style_number(u"Heading One"), 0);
  // Names compare with Unicode case folding, not only ASCII case: a long s is an "s",
  // the Kelvin sign a "k"; letters that fold to nothing ASCII match nothing.
  EXPECT_EQ(builtin_style_number(u"HEADING 9"), -10);
  EXPECT_EQ(builtin_style_number(u"Li\u017Ft Bullet"), -49);
  EXPECT_EQ(builtin_display_name(u"Li\u017Ft Bullet"), u"Li\u017Ft Bullet");
  EXPECT_EQ(builtin_style_number(u"Headin\u00E9 1"), 0);
  EXPECT_TRUE(equal_ci(u"\u212Aey", u"KEY"));
  EXPECT_TRUE(equal_ci(u"Stra\u00DFe", u"STRASSE"));
  EXPECT_FALSE(equal_ci(u"Heading 1", u"Heading 10"));

  Theme theme;
  auto xml = wfix::styles(kStyles);
  StyleSheet sheet(xml.get(), theme);
  EXPECT_EQ(sheet.find("Kommentartext")->name_local(), u"Comment Text");
  EXPECT_EQ(sheet.find("Mine")->name_local(), u"My Style");
}

TEST(FormatStyles, StyleOwnFormatting) {
  Theme theme;
  auto xml = wfix::styles(kStyles);
  StyleSheet sheet(xml.get(), theme);
  const StyleDef& mine = *sheet.find("Mine");
  const RunProps& r = sheet.style_run(mine);
  EXPECT_TRUE(r.flag(RunField::Bold));
  EXPECT_FLOAT_EQ(r.size, 16);
  const ParaProps& p = sheet.style_para(mine);
  EXPECT_FLOAT_EQ(p.space_before, 12);
  EXPECT_FLOAT_EQ(p.space_after, 8);  // from docDefaults
  EXPECT_EQ(p.line_spacing_rule, 5);
  EXPECT_NEAR(p.line_spacing, 12.95f, 0.001);
  EXPECT_TRUE(p.keep_next);
  // A custom style based on a heading is not a built-in heading.
  EXPECT_EQ(p.outline_level, 10);
  EXPECT_FLOAT_EQ(sheet.style_run(*sheet.find("Standard")).size, 12);
  EXPECT_EQ(sheet.style_para(*sheet.find("berschrift1")).outline_level, 1);
}

// A style's whole property sets agree with the values read of it before the styles'
// text was edited in place (as accepting or rejecting its changes does), also when
// the chains are read anew after the edit.
TEST(FormatStyles, PropertySetsKeepTheValuesReadBeforeAnEdit) {
  Theme theme;
  auto xml = wfix::styles(kStyles);
  StyleSheet sheet(xml.get(), theme);
  const StyleDef& heading = *sheet.find("berschrift1");
  const ParaFormatValues before = sheet.style_para_values(heading);
  pugi::xml_node spacing = xml->select_node("//w:style[@w:styleId='berschrift1']/w:pPr/w:spacing").node();
  ASSERT_TRUE(spacing);
  spacing.attribute("w:before").set_value("480");
  sheet.forget_chains();
  EXPECT_EQ(para_format_values(sheet.style_para(heading)), before);
  EXPECT_EQ(sheet.style_para_values(heading), before);
}

// A style's values come out the same whether its chain or its base's was built
// first, agree with its whole property sets, and stay as they were when the
// chains are read anew.
TEST(FormatStyles, StyleValuesInAnyOrder) {
  Theme theme;
  auto xml = wfix::styles(kStyles);
  const std::vector<std::vector<std::string>> orders = {
      {"Mine", "berschrift1", "Standard"}, {"Standard", "berschrift1", "Mine"}, {"berschrift1", "Mine", "Standard"}};
  StyleSheet reference(xml.get(), theme);
  for (const auto& order : orders) {
    StyleSheet sheet(xml.get(), theme);
    for (const std::string& id : order) {
      const StyleDef& s = *sheet.find(id);
      const StyleDef& r = *reference.find(id);
      EXPECT_EQ(sheet.style_font_values(s), font_values(reference.style_run(r))) << id;
      EXPECT_EQ(sheet.style_para_values(s), para_format_values(reference.style_para(r))) << id;
      EXPECT_EQ(sheet.chain_props(s).run, reference.chain_props(r).run) << id;
      EXPECT_EQ(sheet.chain_props(s).para, reference.chain_props(r).para) << id;
    }
  }
  StyleSheet sheet(xml.get(), theme);
  const StyleDef& mine = *sheet.find("Mine");
  const FontValues before = sheet.style_font_values(mine);
  sheet.forget_chains();
  EXPECT_EQ(sheet.style_font_values(mine), before);
  EXPECT_EQ(font_values(sheet.style_run(mine)), before);
  EXPECT_EQ(sheet.style_para(mine).outline_level, 10);
  EXPECT_EQ(sheet.style_para_values(*sheet.find("berschrift1")).outline_level, 1);
}
