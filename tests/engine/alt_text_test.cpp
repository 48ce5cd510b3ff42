/*
 * Checks how TParagraphTextMatcher finds a picture's alt text from the text around it: a
 * neighbouring paragraph, the table cell above or below, text beside the picture in its own
 * paragraph, or a heading above a formula picture. Each case builds a document with one picture
 * medium through AltDoc, adds rules made by Rule, and asks Alt for the text of the first picture.
 * The sink in AltDoc collects every report. Tests can then check that a picture without a caption
 * yields exactly one MissingAlt report, and that a rule which fails yields an ItemProblem report
 * ahead of it.
 */
#include <gtest/gtest.h>

#include "conversion_fixture.h"
#include "engine/images/alt_text.h"
#include "engine_test_util.h"
#include "picture_fixtures.h"
#include "platform/strings.h"
#include "services/debug_trace.h"

namespace brv {
namespace {

using BA = TBeforeAfterDescription;
using test::para;
using test::run;

// Each enumerator becomes one bit, so a rule takes a set of positions or alignments as an OR of
// these masks; baParagraphBefore | baParagraphAfter allows both sides.
unsigned Bit(BA where) { return 1u << static_cast<unsigned>(where); }
unsigned Bit(TAlignment a) { return 1u << static_cast<unsigned>(a); }

// An inline picture run that refers to rIdPic; AltSpec attaches the medium under that id, so every
// body built from kPicture resolves to the same image.
const std::string kPicture = test::PictureRun("rIdPic", 40, 20);
const std::string kCentred = "<w:jc w:val=\"center\"/>";
const std::string kBold = "<w:b/>";

// A rule that takes a centred, non-bold paragraph matching Pattern.
std::unique_ptr<TParagraphTextMatchingCriteria> Rule(unsigned where, const std::u16string& pattern = u"Figure.*",
                                                     int maxEmpty = 0) {
  // Only the centred-alignment bit is accepted and bold is refused, which the rows that refuse
  // left-aligned and bold captions depend on.
  auto r = std::make_unique<TParagraphTextMatchingCriteria>();
  r->SetCriteria(u"caption", pattern, true, Bit(TAlignment::taCenter), TBoldness::bdNonBold, TItalicness::iAnyItalic,
                 TUnderliness::uAnyUnderlined, maxEmpty);
  r->SetMatchingPattern(pattern);
  r->BeforeAfterDescription = where;
  return r;
}

// The document of Body (and Styles) with one picture medium.
test::DocxSpec AltSpec(const std::string& body, const std::string& styles) {
  test::DocxSpec spec;
  spec.body = body;
  spec.styles = styles;
  test::AddMedia(spec, "rIdPic", "image1.png", test::RasterFile(images::PictureKind::Png, 4, 2, 0));
  return spec;
}

// A document of the given body with one picture medium, opened; finds alt texts of its pictures.
struct AltDoc : test::DocumentConversion {
  TParagraphTextMatcher::Rules rules;
  std::vector<std::pair<ReportKind, std::u16string>> reports;
  Conversion cv;
  // The sink captures this, so reports land in this object's vector. Members are built in
  // declaration order, so rules and cv already exist when matcher is built.
  TParagraphTextMatcher matcher{cv, &rules, [this](ReportKind kind, const std::u16string& t) {
                                  reports.push_back({kind, t});
                                }};

  explicit AltDoc(const std::string& body, const std::string& styles = "")
      : DocumentConversion(AltSpec(body, styles), "alt.docx") {}
  void Add(std::unique_ptr<TParagraphTextMatchingCriteria> rule) { rules.Add(std::move(rule)); }
  // The alt text of the document's first picture ("" when none was found).
  std::u16string Alt(int picture = 1) {
    // Shapes are numbered from 1, the same number FindAlt receives and uses in report texts such
    // as "image # 1".
    auto range = doc->InlineShapes()->Item(picture)->Range();
    std::u16string text;
    const bool found = matcher.FindAlt(*range, text, picture);
    // Holds every test to the rule that FindAlt returns true exactly when it produced a non-empty
    // text.
    EXPECT_EQ(found, !text.empty());
    return text;
  }
};

TEST(AltText, NeighbourParagraphRules) {
  const std::string caption = para(run("Figure 1: Sales"), kCentred);
  const std::string empty = para("");
  // maxEmpty is how many empty paragraphs may be skipped between picture and caption; with two in
  // between, 1 fails and 2 succeeds. When both sides are allowed, the paragraph after wins if it
  // qualifies, and the one before is the fallback.
  const struct {
    const char* what;
    std::string body;
    unsigned where;
    int maxEmpty;
    std::u16string expected;
  } rows[] = {
      {"caption after", para(kPicture) + caption, Bit(BA::baParagraphAfter), 0, u"Figure 1: Sales"},
      {"two empty paragraphs, one allowed", para(kPicture) + empty + empty + caption, Bit(BA::baParagraphAfter), 1, u""},
      {"two empty paragraphs, two allowed", para(kPicture) + empty + empty + caption, Bit(BA::baParagraphAfter), 2,
       u"Figure 1: Sales"},
      {"bold caption refused", para(kPicture) + para(run("Figure 1", kBold), kCentred), Bit(BA::baParagraphAfter), 0,
       u""},
      {"left-aligned caption refused", para(kPicture) + para(run("Figure 1")), Bit(BA::baParagraphAfter), 0, u""},
      {"pattern must match the whole text", para(kPicture) + para(run("See Figure 1"), kCentred),
       Bit(BA::baParagraphAfter), 0, u""},
      {"caption before", caption + para(kPicture), Bit(BA::baParagraphBefore), 0, u"Figure 1: Sales"},
      {"after preferred to before", para(run("Figure 0", ""), kCentred) + para(kPicture) + caption,
       Bit(BA::baParagraphBefore) | Bit(BA::baParagraphAfter), 0, u"Figure 1: Sales"},
      {"before when after does not qualify", para(run("Figure 0"), kCentred) + para(kPicture) + para(run("text")),
       Bit(BA::baParagraphBefore) | Bit(BA::baParagraphAfter), 0, u"Figure 0"},
      {"picture in the last paragraph", caption + para(kPicture), Bit(BA::baParagraphAfter), 0, u""},
      {"a caption with a picture in it", para(kPicture) + para(run("Figure ") + kPicture + run(" one"), kCentred),
       Bit(BA::baParagraphAfter), 0, u""},
      {"a paragraph with text is no neighbour case", para(run("Figure 2 ") + kPicture) + caption,
       Bit(BA::baParagraphAfter), 0, u""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // Each row opens a fresh document with a single rule, so neither rules nor reports carry over
    // between rows.
    AltDoc d(r.body);
    d.Add(Rule(r.where, u"Figure.*", r.maxEmpty));
    EXPECT_EQ(to_utf8(d.Alt()), to_utf8(r.expected));
    // Not finding is a missing alt text, never an error.
    for (const auto& [kind, text] : d.reports) EXPECT_EQ(kind, ReportKind::MissingAlt) << to_utf8(text);
    // One report for a picture left without text, none when a caption was found.
    EXPECT_EQ(d.reports.size(), r.expected.empty() ? 1u : 0u);
  }
}

// The width is in dxa (twentieths of a point), so a 4000-wide cell can stand beside rows of
// 2000-wide cells.
std::string Cell(const std::string& content, int width = 2000) {
  return "<w:tc><w:tcPr><w:tcW w:w=\"" + std::to_string(width) + "\" w:type=\"dxa\"/></w:tcPr>" + content + "</w:tc>";
}
std::string Table(const std::vector<std::vector<std::string>>& rows) {
  std::string xml = "<w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/></w:tblGrid>";
  for (const auto& row : rows) {
    xml += "<w:tr>";
    for (const auto& cell : row) xml += cell;
    xml += "</w:tr>";
  }
  return xml + "</w:tbl>" + para("");
}

TEST(AltText, CellBelowOrAboveInUniformTables) {
  const std::string pic = Cell(para(kPicture));
  const std::string caption = Cell(para(run("Figure 3"), kCentred));
  const std::string other = Cell(para(run("x")));
  const struct {
    const char* what;
    std::string body;
    unsigned where;
    std::u16string expected;
  } rows[] = {
      {"caption in the cell below", Table({{pic, other}, {caption, other}}), Bit(BA::baParagraphAfter), u"Figure 3"},
      {"caption in the cell above", Table({{caption, other}, {pic, other}}), Bit(BA::baParagraphBefore), u"Figure 3"},
      {"no row below the last", Table({{caption, other}, {pic, other}}), Bit(BA::baParagraphAfter), u""},
      // Rows of different cell counts: not uniform.
      {"non-uniform table", Table({{pic, other}, {Cell(para(run("Figure 3"), kCentred), 4000)}}),
       Bit(BA::baParagraphAfter), u""},
      {"empty paragraphs at the top of the cell below",
       Table({{pic, other}, {Cell(para("") + para(run("Figure 3"), kCentred)), other}}), Bit(BA::baParagraphAfter),
       u"Figure 3"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    AltDoc d(r.body);
    // A limit of 5 empty paragraphs lets the empty paragraph at the top of the cell below be
    // skipped.
    d.Add(Rule(r.where, u"Figure.*", 5));
    EXPECT_EQ(to_utf8(d.Alt()), to_utf8(r.expected));
  }
}

TEST(AltText, TextBesideThePictureInItsParagraph) {
  // With both sides allowed, the text after the picture wins when it matches ("Figure 8");
  // otherwise the text before is taken ("Figure 7"). The spaces next to the picture are not part
  // of the result.
  const unsigned both = Bit(BA::baTextBefore) | Bit(BA::baTextAfter);
  {
    AltDoc d(para(run("Figure 7 ") + kPicture + run(" Figure 8"), kCentred));
    d.Add(Rule(both));
    EXPECT_EQ(to_utf8(d.Alt()), "Figure 8");
  }
  {
    AltDoc d(para(run("Figure 7 ") + kPicture + run(" and so on"), kCentred));
    d.Add(Rule(both));
    EXPECT_EQ(to_utf8(d.Alt()), "Figure 7");
  }
  {
    // A formula picture inside text takes the heading above it.
    AltDoc d(para(run("Growth"), "<w:pStyle w:val=\"Heading1\"/><w:jc w:val=\"center\"/>") + para(run("body")) +
                 para(run("so ") + kPicture + run(" holds")),
             "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
             "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/>"
             "<w:basedOn w:val=\"Normal\"/><w:pPr><w:outlineLvl w:val=\"0\"/></w:pPr></w:style>");
    // The heading rule works through the conversion's document, so the state is reset and pointed
    // at this one; cv.Doc is cleared at the end so the conversion stops holding it.
    test::FreshState(d.cv);
    d.cv.Doc = d.doc;
    // ".*" accepts any heading text, so only the heading's position and level decide.
    d.Add(Rule(Bit(BA::baHeadingBeforeForFormulas), u".*"));
    EXPECT_EQ(to_utf8(d.Alt()), "Growth");
    d.cv.Doc.reset();
  }
}

TEST(AltText, RuleOrderTruncationAndTrace) {
  AltDoc d(para(kPicture) + para(run("Figure 12345678901234567890"), kCentred));
  // The disabled first rule would match but must be skipped, so the trace has to name the second
  // rule, by its TemplateCaption, as #2.
  auto disabled = Rule(Bit(BA::baParagraphAfter));
  disabled->Enabled = false;
  disabled->TemplateCaption = u"off";
  d.Add(std::move(disabled));
  auto second = Rule(Bit(BA::baParagraphAfter));
  second->TemplateCaption = u"second";
  second->TruncateLongStrings = true;
  second->TruncateThreshold = 10;
  second->AddSuffixToTruncatedStrings = true;
  second->SuffixValue = u"...";
  d.Add(std::move(second));
  std::vector<std::u16string> trace;
  // Trace lines are captured for this one call; the enabled flag is restored and the channel
  // cleared before any assertion can fail.
  SetDebugOutputChannel([&](const std::u16string& line) { trace.push_back(line); });
  const bool wasEnabled = IsDebugOutputEnabled();
  SetDebugOutputEnabled(true);
  const std::u16string alt = d.Alt();
  SetDebugOutputEnabled(wasEnabled);
  SetDebugOutputChannel(nullptr);
  // The caption has 27 characters; with a threshold of 10, the first 10 ("Figure 123") are kept
  // and the suffix "..." is added.
  EXPECT_EQ(to_utf8(alt), "Figure 123...");
  ASSERT_FALSE(trace.empty());
  EXPECT_NE(to_utf8(trace.back()).find("matching rule #2 (second)"), std::string::npos) << to_utf8(trace.back());
}

TEST(AltText, MissingTextsAndFailingRulesAreReported) {
  Conversion cv;
  AltDoc d(para(kPicture) + para(run("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaac"), kCentred));
  // Catastrophic backtracking ends at the match limit: an error of this rule only.
  d.Add(Rule(Bit(BA::baParagraphAfter), u"(a|aa)+"));
  // This rule simply finds no match, so after both rules the picture still has no text.
  d.Add(Rule(Bit(BA::baParagraphAfter), u"zzz"));
  EXPECT_EQ(d.Alt(), u"");
  // The rule that failed is reported as ItemProblem, then the picture's missing text is reported
  // once as MissingAlt.
  ASSERT_EQ(d.reports.size(), 2u);
  EXPECT_EQ(d.reports[0].first, ReportKind::ItemProblem);
  EXPECT_NE(to_utf8(d.reports[0].second).find("Error while obtaining caption for the image #1"), std::string::npos);
  EXPECT_EQ(d.reports[1].first, ReportKind::MissingAlt);
  EXPECT_EQ(to_utf8(d.reports[1].second), "Unable to find \"Alt\" text for image # 1");
  // Without a sink nothing is reported.
  TParagraphTextMatcher quiet(cv, &d.rules);
  std::u16string text;
  EXPECT_FALSE(quiet.FindAlt(*d.doc->InlineShapes()->Item(1)->Range(), text, 1));
}

TEST(AltText, PictureOnlyParagraph) {
  // In paragraph text \x01 is the picture and \r ends the paragraph; spaces and tabs around a
  // single picture are allowed, while a second picture or any other character is not.
  EXPECT_TRUE(TParagraphTextMatcher::IsPictureOnlyParagraph(u"\x01\r"));
  EXPECT_TRUE(TParagraphTextMatcher::IsPictureOnlyParagraph(u" \x01 \t\r"));
  EXPECT_FALSE(TParagraphTextMatcher::IsPictureOnlyParagraph(u"\x01\x01\r"));
  EXPECT_FALSE(TParagraphTextMatcher::IsPictureOnlyParagraph(u"\x01 x\r"));
}

}  // namespace
}  // namespace brv
