// Floating drawings and text boxes before the walk: drawings made inline at their anchors,
// the text of every text box kept, what is still removed named and counted.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "conversion_fixture.h"
#include "engine/conversion.h"
#include "engine_test_util.h"
#include "fake_renderer.h"
#include "picture_fixtures.h"
#include "platform/strings.h"
#include "word/docx_fixture.h"
#include "word/word.h"

namespace brv {
namespace {

using test::para;
using test::run;

std::string Emu(double pt) { return std::to_string(static_cast<long long>(std::llround(pt * 12700))); }

std::string Xfrm(double x, double y, double w, double h) {
  return "<a:xfrm><a:off x=\"" + Emu(x) + "\" y=\"" + Emu(y) + "\"/><a:ext cx=\"" + Emu(w) + "\" cy=\"" + Emu(h) +
         "\"/></a:xfrm>";
}

// A floating drawing of W x H points beside its paragraph, wrapped square, whose graphic
// data is Graphic.
std::string AnchorDrawing(double w, double h, const std::string& graphic) {
  return "<w:drawing><wp:anchor distT=\"0\" distB=\"0\" distL=\"114300\" distR=\"114300\" simplePos=\"0\" "
         "relativeHeight=\"2\" behindDoc=\"0\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\">"
         "<wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"column\"><wp:align>right</wp:align>"
         "</wp:positionH><wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset></wp:positionV>"
         "<wp:extent cx=\"" + Emu(w) + "\" cy=\"" + Emu(h) + "\"/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/>"
         "<wp:wrapSquare wrapText=\"bothSides\"/><wp:docPr id=\"5\" name=\"Drawing 5\"/><wp:cNvGraphicFramePr/>"
         "<a:graphic><a:graphicData>" + graphic + "</a:graphicData></a:graphic></wp:anchor></w:drawing>";
}

std::string AnchorRun(double w, double h, const std::string& graphic) {
  return "<w:r>" + AnchorDrawing(w, h, graphic) + "</w:r>";
}

// A DrawingML text box at X, Y of a group, of W x H points, holding Content.
std::string TextBoxShape(double x, double y, double w, double h, const std::string& content) {
  return "<wps:wsp><wps:cNvSpPr txBox=\"1\"/><wps:spPr>" + Xfrm(x, y, w, h) +
         "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></wps:spPr><wps:txbx><w:txbxContent>" + content +
         "</w:txbxContent></wps:txbx><wps:bodyPr/></wps:wsp>";
}

// A block content control around Content, as Word's templates put their fields in text boxes.
std::string ContentControl(const std::string& alias, const std::string& content) {
  return "<w:sdt><w:sdtPr><w:alias w:val=\"" + alias + "\"/><w:showingPlcHdr/></w:sdtPr><w:sdtContent>" + content +
         "</w:sdtContent></w:sdt>";
}

const std::string kChartNs = "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"";

// A scatter chart of lines and markers from its cached values.
std::string ScatterChartPart() {
  std::string xs, ys;
  for (int i = 0; i < 4; ++i) {
    xs += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + std::to_string(i + 1) + "</c:v></c:pt>";
    ys += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + std::to_string((i + 1) * (i + 1)) + "</c:v></c:pt>";
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><c:chartSpace " + kChartNs +
         " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><c:chart><c:plotArea><c:scatterChart>"
         "<c:scatterStyle val=\"lineMarker\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/><c:xVal><c:numRef>"
         "<c:numCache><c:ptCount val=\"4\"/>" + xs + "</c:numCache></c:numRef></c:xVal><c:yVal><c:numRef><c:numCache>"
         "<c:ptCount val=\"4\"/>" + ys + "</c:numCache></c:numRef></c:yVal></c:ser><c:axId val=\"1\"/>"
         "<c:axId val=\"2\"/></c:scatterChart><c:valAx><c:axId val=\"1\"/></c:valAx><c:valAx><c:axId val=\"2\"/>"
         "</c:valAx></c:plotArea></c:chart></c:chartSpace>";
}

struct Result {
  std::string body;
  std::vector<std::string> reports;
  int images = 0, imageErrors = 0;
};

// Converts a document (Spec, with Body as its body) with the test renderer and default
// options changed by Adjust.
Result Convert(const std::string& body, const std::function<void(TOpt&)>& adjust = {}, test::DocxSpec spec = {}) {
  if (spec.body.empty()) spec.body = body;
  test::DocumentConversion d(spec);
  TOpt o;
  o.OutputEncoding = 65001;
  if (adjust) adjust(o);
  test::ConversionSetup setup;
  setup.services.pictureRenderer = std::make_unique<test::FakeRenderer>();
  EXPECT_EQ(d.Run(o, std::move(setup)), 0);
  Result r;
  r.body = d.Body();
  for (const std::u16string& text : d.last.Reports()) r.reports.push_back(to_utf8(text));
  r.images = d.stat().ImagesCount;
  r.imageErrors = d.stat().ImagesErrorsCount;
  return r;
}

std::string Joined(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& t : texts) out += t + "\n";
  return out;
}

// --- Floating drawings ------------------------------------------------------------

// Before, the chart was deleted with the floating shapes and the file said "No errors".
TEST(FloatingDrawings, AScatterChartAnchoredBesideItsParagraphBecomesItsPicture) {
  test::DocxSpec spec;
  spec.rels.push_back({"rIdChart", "chart", "charts/chart1.xml", false});
  spec.parts.push_back({"word/charts/chart1.xml", ScatterChartPart()});
  const std::string chart = AnchorRun(240, 160, "<c:chart " + kChartNs + " r:id=\"rIdChart\"/>");
  const std::string body = para(run("Growth is quadratic.") + chart) + para(run("Next paragraph"));

  const Result kept = Convert(body, {}, spec);
  const std::size_t img = kept.body.find("<img");
  ASSERT_NE(img, std::string::npos) << kept.body;
  // At its anchor: in the paragraph it stood beside, before the next one.
  EXPECT_LT(kept.body.find("Growth is quadratic."), img);
  EXPECT_EQ(kept.body.find("</p>", kept.body.find("Growth")), kept.body.find("</p>", img)) << kept.body;
  EXPECT_EQ(kept.images, 1);
  EXPECT_EQ(Joined(kept.reports).find("removed"), std::string::npos) << Joined(kept.reports);

  // Not made inline, it is removed, and the report and the statistics say so.
  const Result removed = Convert(body, [](TOpt& o) { o.ConvertFloatingPictures = false; }, spec);
  EXPECT_EQ(removed.body.find("<img"), std::string::npos);
  EXPECT_EQ(removed.imageErrors, 1);
  EXPECT_NE(Joined(removed.reports)
                .find("Floating drawings removed: 1 chart (floating pictures are not converted to inline pictures)"),
            std::string::npos)
      << Joined(removed.reports);
}

TEST(FloatingDrawings, ShapesGroupsAndWordArtAreMadeInlineAndWhatIsLeftIsNamed) {
  const std::string arrow = AnchorRun(100, 50,
                                      "<wps:wsp><wps:cNvSpPr/><wps:spPr>" + Xfrm(0, 0, 100, 50) +
                                          "<a:prstGeom prst=\"rightArrow\"><a:avLst/></a:prstGeom><a:solidFill>"
                                          "<a:srgbClr val=\"00AA00\"/></a:solidFill></wps:spPr><wps:bodyPr/></wps:wsp>");
  const std::string vmlArt =
      "<w:r><w:pict><v:shape type=\"#_x0000_t136\" style=\"position:absolute;margin-left:0;margin-top:0;"
      "width:150pt;height:50pt;z-index:1\" fillcolor=\"#3366cc\"><v:textpath string=\"ART\"/></v:shape></w:pict></w:r>";
  const std::string body = para(run("one") + arrow) + para(run("two") + vmlArt);
  const Result kept = Convert(body);
  EXPECT_EQ(kept.images, 2) << kept.body;
  EXPECT_EQ(kept.imageErrors, 0) << kept.body;
  EXPECT_LT(kept.body.find("one"), kept.body.find("<img"));
  EXPECT_LT(kept.body.find("two"), kept.body.rfind("<img"));
  EXPECT_EQ(Joined(kept.reports), "");

  // With the option off both go, each named by its kind, and count as lost pictures.
  const Result removed = Convert(body, [](TOpt& o) { o.ConvertFloatingPictures = false; });
  EXPECT_EQ(removed.imageErrors, 2);
  EXPECT_NE(Joined(removed.reports).find("Floating drawings removed: 1 shape, 1 WordArt ("), std::string::npos)
      << Joined(removed.reports);

  // No pictures saved: nothing is converted, nothing deleted, nothing reported.
  const Result none = Convert(body, [](TOpt& o) { o.DontSaveImages = true; });
  EXPECT_EQ(none.body.find("<img"), std::string::npos);
  EXPECT_EQ(Joined(none.reports), "");
}

// A logo floating behind a page header's text (or a footer's) is made inline as in the
// main text; what stays floating there is named on the file's line. Before, the header
// lost it with "No errors".
TEST(FloatingDrawings, FloatingPicturesInAHeaderOrFooterAreKeptOrNamed) {
  std::string logo =
      AnchorRun(30, 15, "<pic:pic><pic:blipFill><a:blip r:embed=\"rIdPic\"/></pic:blipFill></pic:pic>");
  logo.replace(logo.find("behindDoc=\"0\""), 13, "behindDoc=\"1\"");
  const std::string box = AnchorRun(100, 40, TextBoxShape(0, 0, 100, 40, para(run("Boxed"))));
  const struct {
    const char* name;
    bool footer;
    std::string content;
    bool convert;         // ConvertFloatingPictures
    const char* removed;  // the report's start; nullptr: the logo is kept
  } rows[] = {
      {"logo in the header", false, logo, true, nullptr},
      {"logo in the footer", true, logo, true, nullptr},
      {"logo in the header, not made inline", false, logo, false, "Floating drawings removed: 1 picture ("},
      {"text box in the header", false, box, true, "Floating drawings removed: 1 text box ("},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string part = r.footer ? "footer1.xml" : "header1.xml";
    test::DocxSpec spec;
    spec.add_header("rIdH", part, para(r.content + run("Company name")), r.footer);
    test::AddMedia(spec, "rIdPic", "image1.png", test::RasterFile(images::PictureKind::Png, 40, 20, 0x336699));
    spec.parts.push_back({"word/_rels/" + part + ".rels",
                          "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/"
                          "2006/relationships\"><Relationship Id=\"rIdPic\" Type=\"http://schemas.openxmlformats.org/"
                          "officeDocument/2006/relationships/image\" Target=\"media/image1.png\"/></Relationships>"});
    spec.body = para(run("Body")) + "<w:sectPr><w:" + (r.footer ? "footer" : "header") +
                "Reference w:type=\"default\" r:id=\"rIdH\"/></w:sectPr>";
    const Result result = Convert({}, [&](TOpt& o) { o.ConvertFloatingPictures = r.convert; }, spec);
    const std::string div = r.footer ? "<div id=\"FOOTER\">" : "<div id=\"HEADER\">";
    const std::size_t at = result.body.find(div);
    ASSERT_NE(at, std::string::npos) << result.body;
    const std::string story = result.body.substr(at, result.body.find("</div>", at) - at);
    EXPECT_NE(story.find("Company name"), std::string::npos) << story;
    if (!r.removed) {
      EXPECT_NE(story.find("<img"), std::string::npos) << story;
      EXPECT_NE(story.find(" src=\"input/img1.png\""), std::string::npos) << story;
      EXPECT_EQ(result.imageErrors, 0);
      EXPECT_EQ(Joined(result.reports), "");
    } else {
      EXPECT_EQ(story.find("<img"), std::string::npos) << story;
      EXPECT_NE(Joined(result.reports).find(r.removed), std::string::npos) << Joined(result.reports);
    }
  }
}

// --- Text boxes ---------------------------------------------------------------------

// A résumé's floating group: two text boxes whose fields are content controls. Before, both
// were "not converted to shapes" and their text went with the group.
TEST(FloatingTextBoxes, ContentControlsInTheTextBoxesOfAFloatingGroupKeepTheirText) {
  const std::string group =
      "<wpg:wgp><wpg:cNvGrpSpPr/><wpg:grpSpPr>" + Xfrm(0, 0, 200, 100) + "</wpg:grpSpPr>" +
      TextBoxShape(0, 0, 200, 40, ContentControl("Name", para(run("Jane Doe"))) + para("")) +
      TextBoxShape(0, 50, 200, 50,
                   ContentControl("Title", para(run("Chief Engineer"))) + ContentControl("Address", para(run("1 Main Street")))) +
      "</wpg:wgp>";
  const Result r = Convert(para(run("Profile") + AnchorRun(200, 100, group)) + para(run("Experience")));
  const std::size_t name = r.body.find("Jane Doe"), job = r.body.find("Chief Engineer"),
                    address = r.body.find("1 Main Street");
  ASSERT_NE(name, std::string::npos) << r.body;
  ASSERT_NE(job, std::string::npos) << r.body;
  ASSERT_NE(address, std::string::npos) << r.body;
  EXPECT_LT(name, job);
  EXPECT_LT(job, address);
  EXPECT_LT(r.body.rfind("<div", name), name) << "the boxes are frames";
  EXPECT_LT(address, r.body.find("Experience"));
  EXPECT_EQ(Joined(r.reports), "");
  // Only text boxes: nothing of the group is left to draw.
  EXPECT_EQ(r.body.find("<img"), std::string::npos) << r.body;
}

// A cover page drawn in VML: a group of a coloured band and a text box with the title,
// company and date in content controls. Before, it was written as an empty division.
TEST(FloatingTextBoxes, AVmlGroupOnACoverPageKeepsItsTextAndItsBand) {
  const std::string group =
      "<w:r><w:pict><v:group id=\"cover\" style=\"position:absolute;margin-left:0;margin-top:0;width:281pt;"
      "height:292pt;z-index:1;mso-position-horizontal-relative:page;mso-position-vertical-relative:page\" "
      "coordsize=\"2810,2920\"><v:rect id=\"band\" style=\"position:absolute;left:0;top:0;width:2810;height:1000\" "
      "fillcolor=\"#4f81bd\" stroked=\"f\"/><v:rect id=\"box\" style=\"position:absolute;left:0;top:1000;"
      "width:2810;height:1920\" filled=\"f\" stroked=\"f\"><v:textbox><w:txbxContent>" +
      ContentControl("Title", para(run("Annual Report"))) + ContentControl("Company", para(run("Northwind Traders"))) +
      ContentControl("Date", para(run("2024"))) + para("") +
      "</w:txbxContent></v:textbox></v:rect></v:group></w:pict></w:r>";
  const Result r = Convert(para(group) + para(run("Contents"), "<w:pageBreakBefore/>"));
  for (const char* word : {"Annual Report", "Northwind Traders", "2024"})
    EXPECT_NE(r.body.find(word), std::string::npos) << word << "\n" << r.body;
  EXPECT_LT(r.body.find("<div"), r.body.find("Annual Report"));
  EXPECT_EQ(r.images, 1) << "the band is drawn";
  EXPECT_EQ(Joined(r.reports), "");
}

// A text box holding a table, and one holding another text box.
TEST(FloatingTextBoxes, TablesAndNestedTextBoxesComeOutToo) {
  const std::string table = "<w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc><w:tcPr/>" +
                            para(run("cell words")) + "</w:tc></w:tr></w:tbl>";
  const std::string inner = AnchorRun(80, 20, TextBoxShape(0, 0, 80, 20, para(run("inner words"))));
  const std::string outer = AnchorRun(
      200, 80, TextBoxShape(0, 0, 200, 80, para(run("outer words")) + table + para(run("after the table") + inner)));
  const Result r = Convert(para(run("anchor") + outer));
  for (const char* word : {"outer words", "cell words", "after the table", "inner words"})
    EXPECT_NE(r.body.find(word), std::string::npos) << word << "\n" << r.body;
  EXPECT_LT(r.body.find("outer words"), r.body.find("cell words"));
  EXPECT_LT(r.body.find("cell words"), r.body.find("after the table"));
  EXPECT_EQ(Joined(r.reports), "");
}

// A drawing canvas of a line and a text box: the canvas is drawn at its anchor, the text
// box's text follows its paragraph.
TEST(FloatingTextBoxes, ACanvasIsDrawnAndItsTextBoxesGiveTheirText) {
  const std::string canvas =
      "<wpc:wpc xmlns:wpc=\"http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas\"><wpc:bg/><wpc:whole/>"
      "<wps:wsp><wps:cNvSpPr/><wps:spPr>" + Xfrm(0, 0, 100, 10) +
      "<a:prstGeom prst=\"line\"><a:avLst/></a:prstGeom><a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"000000\"/>"
      "</a:solidFill></a:ln></wps:spPr><wps:bodyPr/></wps:wsp>" +
      TextBoxShape(0, 20, 100, 30, para(run("canvas caption"))) + "</wpc:wpc>";
  const Result r = Convert(para(run("figure") + AnchorRun(100, 50, canvas)) + para(run("after")));
  const std::size_t img = r.body.find("<img"), caption = r.body.find("canvas caption");
  ASSERT_NE(img, std::string::npos) << r.body;
  ASSERT_NE(caption, std::string::npos) << r.body;
  EXPECT_LT(img, caption);
  EXPECT_LT(caption, r.body.find("after"));
}

// Inline drawings: a text box and nothing else gives way to its text; a group is drawn and
// its text boxes' text follows its paragraph. Before, both were only pictures.
TEST(InlineTextBoxes, TheirTextFollowsTheDrawingsParagraph) {
  const std::string inlineBox =
      "<w:r><w:pict><v:shape id=\"b\" o:spt=\"202\" type=\"#_x0000_t202\" style=\"width:200pt;height:60pt\">"
      "<v:textbox><w:txbxContent>" + para(run("boxed inline words")) + "</w:txbxContent></v:textbox></v:shape>"
      "</w:pict></w:r>";
  const std::string group = "<wpg:wgp><wpg:cNvGrpSpPr/><wpg:grpSpPr>" + Xfrm(0, 0, 200, 100) + "</wpg:grpSpPr>"
                            "<wps:wsp><wps:cNvSpPr/><wps:spPr>" + Xfrm(0, 0, 200, 40) +
                            "<a:prstGeom prst=\"ellipse\"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val=\"CC0000\"/>"
                            "</a:solidFill></wps:spPr><wps:bodyPr/></wps:wsp>" +
                            TextBoxShape(0, 50, 200, 50, para(run("group label"))) + "</wpg:wgp>";
  const std::string inlineGroup = "<w:r><w:drawing><wp:inline><wp:extent cx=\"" + Emu(200) + "\" cy=\"" + Emu(100) +
                                  "\"/><wp:docPr id=\"3\" name=\"g\"/><a:graphic><a:graphicData>" + group +
                                  "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
  const Result r = Convert(para(inlineBox) + para(run("before the group") + inlineGroup) + para(run("last")));
  const std::size_t boxed = r.body.find("boxed inline words"), img = r.body.find("<img"),
                    label = r.body.find("group label");
  ASSERT_NE(boxed, std::string::npos) << r.body;
  ASSERT_NE(img, std::string::npos) << r.body;
  ASSERT_NE(label, std::string::npos) << r.body;
  EXPECT_LT(boxed, img);
  EXPECT_LT(img, label);
  EXPECT_LT(label, r.body.find("last"));
  EXPECT_EQ(r.images, 1) << "the text box is no picture; the group's ellipse is";

  // Text boxes not converted: the drawings keep their text boxes.
  const Result kept = Convert(para(inlineBox) + para(run("x") + inlineGroup),
                              [](TOpt& o) { o.FrameClear.ConvertTextBoxes = false; });
  EXPECT_EQ(kept.body.find("group label"), std::string::npos);
  EXPECT_EQ(kept.images, 2);
}

// An ISO Strict document: a floating text box with a content control and an inline text box.
TEST(StrictDocuments, TextBoxesKeepTheirText) {
  const std::string strict =
      "xmlns:w=\"http://purl.oclc.org/ooxml/wordprocessingml/main\" "
      "xmlns:r=\"http://purl.oclc.org/ooxml/officeDocument/relationships\" "
      "xmlns:wp=\"http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing\" "
      "xmlns:a=\"http://purl.oclc.org/ooxml/drawingml/main\" "
      "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
      "xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"";
  const std::string floating =
      "<w:r><mc:AlternateContent><mc:Choice Requires=\"wps\">" +
      AnchorDrawing(200, 40, TextBoxShape(0, 0, 200, 40, ContentControl("Note", para(run("strict floating words"))))) +
      "</mc:Choice></mc:AlternateContent></w:r>";
  const std::string inlineBox = "<w:r><w:drawing><wp:inline><wp:extent cx=\"" + Emu(200) + "\" cy=\"" + Emu(40) +
                                "\"/><wp:docPr id=\"4\" name=\"t\"/><a:graphic><a:graphicData>" +
                                TextBoxShape(0, 0, 200, 40, para(run("strict inline words"))) +
                                "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
  test::DocxSpec spec;
  spec.parts.push_back({"word/document.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                                             "<w:document " + strict + " w:conformance=\"strict\"><w:body>" +
                                                 para(run("anchor") + floating) + para(inlineBox) +
                                                 para(run("end")) + "</w:body></w:document>"});
  spec.body = "<w:p/>";  // replaced by the part above
  const Result r = Convert("", {}, spec);
  EXPECT_NE(r.body.find("strict floating words"), std::string::npos) << r.body;
  EXPECT_NE(r.body.find("strict inline words"), std::string::npos) << r.body;
  EXPECT_LT(r.body.find("strict inline words"), r.body.find("end"));
  EXPECT_EQ(Joined(r.reports), "");
}

}  // namespace
}  // namespace brv
