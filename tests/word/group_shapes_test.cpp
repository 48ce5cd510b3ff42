// Members of floating groups: their types, and text boxes among them becoming frames at
// their own place.
#include <gtest/gtest.h>

#include "platform/strings.h"
#include "word/docx_fixture.h"
#include "word/word.h"

using namespace brv::test;
namespace wd = word::wd;

namespace {

// Builds one text-box member of a group (a wps:wsp marked txBox="1"). Its offset and size are in
// the enclosing group's child coordinates, in EMU (12700 to a point), and it holds one paragraph
// of `text`.
std::string TextBoxMember(const std::string& text, long x, long y, long cx, long cy) {
  return "<wps:wsp><wps:cNvSpPr txBox=\"1\"/><wps:spPr><a:xfrm><a:off x=\"" + std::to_string(x) + "\" y=\"" +
         std::to_string(y) + "\"/><a:ext cx=\"" + std::to_string(cx) + "\" cy=\"" + std::to_string(cy) +
         "\"/></a:xfrm><a:prstGeom prst=\"rect\"/></wps:spPr><wps:txbx><w:txbxContent>" + para(run(text)) +
         "</w:txbxContent></wps:txbx><wps:bodyPr/></wps:wsp>";
}

// A group of 400 x 200 points, 100 points from the page's left, whose children's space is
// half as large: a picture, then two text boxes (one inside a nested group).
const std::string kGroup =
    "<w:r><w:drawing><wp:anchor distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">"
    "<wp:positionH relativeFrom=\"page\"><wp:posOffset>1270000</wp:posOffset></wp:positionH>"
    "<wp:positionV relativeFrom=\"page\"><wp:posOffset>0</wp:posOffset></wp:positionV>"
    "<wp:extent cx=\"5080000\" cy=\"2540000\"/><wp:wrapNone/><wp:docPr id=\"3\" name=\"Group 3\"/>"
    "<a:graphic><a:graphicData><wpg:wgp><wpg:cNvGrpSpPr/><wpg:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
    "<a:ext cx=\"5080000\" cy=\"2540000\"/><a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"2540000\" cy=\"1270000\"/>"
    "</a:xfrm></wpg:grpSpPr>"
    "<pic:pic><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1270000\" cy=\"1270000\"/></a:xfrm></pic:spPr>"
    "</pic:pic>" +
    TextBoxMember("Jane Doe", 1270000, 0, 1270000, 635000) +
    "<wpg:grpSp><wpg:grpSpPr><a:xfrm><a:off x=\"1270000\" y=\"635000\"/><a:ext cx=\"1270000\" cy=\"635000\"/>"
    "<a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"1270000\" cy=\"635000\"/></a:xfrm></wpg:grpSpPr>" +
    TextBoxMember("Engineer", 0, 0, 1270000, 635000) +
    "</wpg:grpSp></wpg:wgp></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>";

// A VML group 200 x 100 points whose coordsize of 2000 x 1000 makes one child unit a tenth of a
// point. Its one rectangle, at (1000, 500) and 1000 wide, lands at 10 + 100 = 110 points across,
// 20 + 50 = 70 down and 100 points wide.
const std::string kVmlGroup =
    "<w:r><w:pict><v:group style=\"position:absolute;margin-left:10pt;margin-top:20pt;width:200pt;height:100pt\" "
    "coordsize=\"2000,1000\"><v:rect style=\"left:1000;top:500;width:1000;height:500\"><v:textbox><w:txbxContent>" +
    para(run("Vml box")) + "</w:txbxContent></v:textbox></v:rect></v:group></w:pict></w:r>";

// Wraps `body` in a document package and opens it in `app`.
std::shared_ptr<word::Document> open_body(word::Application& app, const std::string& body) {
  return app.Documents()->Open(brv::from_utf8(docx_with_body(body)));
}

TEST(GroupShapes, MembersInDocumentOrderWithTheirTypes) {
  word::Application app;
  auto doc = open_body(app, para(run("anchor") + kGroup));
  ASSERT_EQ(doc->Shapes()->Count(), 1);
  auto group = doc->Shapes()->Item(1);
  EXPECT_EQ(group->Type(), wd::msoGroup);
  // The nested group is not a member of its own. Its text box follows the outer group's picture
  // and text box, which makes three members in all.
  auto items = group->GroupItems()->Enumerate().items;
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0]->Type(), wd::msoPicture);
  EXPECT_EQ(items[1]->Type(), wd::msoTextBox);
  EXPECT_EQ(items[2]->Type(), wd::msoTextBox);
  // GroupItems is refused on a member that is not a group.
  EXPECT_THROW(items[1]->GroupItems(), word::Error);
}

// The group sits 100 points from the page's left, and its children's space of 200 x 100 is
// stretched to 400 x 200, a factor of two. The first box, at child x 100 and 100 wide, becomes 100
// + 2 * 100 = 300 across and 200 wide. The nested group's offset (100, 50) puts the second box at
// 300 and 100, and its child height of 50 becomes 100.
TEST(GroupShapes, TextBoxesBecomeFramesAtTheirPlaceAndTheGroupStays) {
  word::Application app;
  auto doc = open_body(app, para(run("anchor") + kGroup));
  auto items = doc->Shapes()->Item(1)->GroupItems()->Enumerate().items;
  auto first = items[1]->ConvertToFrame();
  auto second = items[2]->ConvertToFrame();
  // Each converted box's text leaves the group and goes into the main story ahead of the anchoring
  // paragraph.
  EXPECT_EQ(doc->Content()->Text(), u"Jane Doe\rEngineer\ranchor\r");
  // The children's space is scaled by two into the frame.
  EXPECT_FLOAT_EQ(first->Width(), 200.f);
  EXPECT_FLOAT_EQ(first->HorizontalPosition(), 300.f);
  EXPECT_FLOAT_EQ(first->VerticalPosition(), 0.f);
  EXPECT_FLOAT_EQ(second->HorizontalPosition(), 300.f);
  EXPECT_FLOAT_EQ(second->VerticalPosition(), 100.f);
  EXPECT_FLOAT_EQ(second->Height(), 100.f);
  // The group is still one shape, now holding just the picture.
  EXPECT_EQ(doc->Shapes()->Count(), 1);
  EXPECT_EQ(doc->Shapes()->Item(1)->GroupItems()->Count(), 1);
  EXPECT_THROW(items[0]->ConvertToFrame(), word::Error);  // a picture is no text box
}

TEST(GroupShapes, VmlGroupMembersAreMappedThroughTheCoordinateSpace) {
  word::Application app;
  auto doc = open_body(app, para(run("anchor") + kVmlGroup));
  auto group = doc->Shapes()->Item(1);
  ASSERT_EQ(group->Type(), wd::msoGroup);
  auto frame = group->GroupItems()->Item(1)->ConvertToFrame();
  EXPECT_EQ(doc->Content()->Text(), u"Vml box\ranchor\r");
  EXPECT_FLOAT_EQ(frame->HorizontalPosition(), 110.f);
  EXPECT_FLOAT_EQ(frame->VerticalPosition(), 70.f);
  EXPECT_FLOAT_EQ(frame->Width(), 100.f);
}

}  // namespace
