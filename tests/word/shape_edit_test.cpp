// Floating shapes: conversion and deletion.
#include <gtest/gtest.h>

#include "platform/strings.h"
#include "word/docx_fixture.h"
#include "word/word.h"

using namespace brv::test;
namespace wd = word::wd;

namespace {

// The extent is 635000 EMU on each side, which is 50 pt at 12700 EMU per point, and descr is later
// read back as alternative text.
const std::string kFloatingPicture =
    "<w:r><w:drawing><wp:anchor distT=\"0\" distB=\"0\" distL=\"114300\" distR=\"114300\" simplePos=\"0\" "
    "relativeHeight=\"1\" behindDoc=\"0\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\">"
    "<wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"column\"><wp:posOffset>0</wp:posOffset></wp:positionH>"
    "<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset></wp:positionV>"
    "<wp:extent cx=\"635000\" cy=\"635000\"/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/><wp:wrapSquare wrapText=\"bothSides\"/>"
    "<wp:docPr id=\"1\" name=\"Picture 1\" descr=\"logo\"/><wp:cNvGraphicFramePr/><a:graphic><a:graphicData>"
    "<pic:pic><pic:blipFill><a:blip r:embed=\"rIdImg\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic>"
    "</wp:anchor></w:drawing></w:r>";

// Offsets and sizes are in EMU: the page-relative offset 1270000 is 100 pt, the width 2540000 is
// 200 pt and distR 228600 is 18 pt. The inner paragraph is found by exact string search in a later
// test, so its markup must stay equal to para(run("in the box")).
const std::string kTextBox =
    "<w:r><w:drawing><wp:anchor distT=\"45720\" distB=\"45720\" distL=\"114300\" distR=\"228600\">"
    "<wp:positionH relativeFrom=\"page\"><wp:posOffset>1270000</wp:posOffset></wp:positionH>"
    "<wp:positionV relativeFrom=\"margin\"><wp:align>top</wp:align></wp:positionV>"
    "<wp:extent cx=\"2540000\" cy=\"1270000\"/><wp:wrapTopAndBottom/><wp:docPr id=\"2\" name=\"Text Box 2\"/>"
    "<a:graphic><a:graphicData><wps:wsp><wps:cNvSpPr txBox=\"1\"/><wps:txbx><w:txbxContent>" +
    para(run("in the box")) +
    "</w:txbxContent></wps:txbx><wps:bodyPr><a:spAutoFit/></wps:bodyPr></wps:wsp></a:graphicData></a:graphic>"
    "</wp:anchor></w:drawing></w:r>";

std::shared_ptr<word::Document> open_body(word::Application& app, const std::string& body) {
  return app.Documents()->Open(brv::from_utf8(docx_with_body(body)));
}

// Before conversion the text is "abcd\r", so Range(2, 4) covers "cd".
TEST(ShapeEdits, PictureBecomesInline) {
  word::Application app;
  auto doc = open_body(app, para(run("ab") + kFloatingPicture + run("cd")));
  EXPECT_EQ(doc->Content()->Text(), u"abcd\r");
  auto tail = doc->Range(2, 4);
  ASSERT_EQ(doc->Shapes()->Count(), 1);
  auto shape = doc->Shapes()->Item(1);
  EXPECT_EQ(shape->Type(), wd::msoPicture);
  auto inl = shape->ConvertToInlineShape();
  // The inline picture stands in the text as one \x01 character between "ab" and "cd".
  EXPECT_EQ(doc->Content()->Text(), u"ab\x01" u"cd\r");
  EXPECT_EQ(doc->Shapes()->Count(), 0);
  EXPECT_EQ(doc->InlineShapes()->Count(), 1);
  EXPECT_EQ(inl->AlternativeText(), u"logo");
  EXPECT_FLOAT_EQ(inl->Width(), 50.f);
  EXPECT_EQ(tail->Text(), u"\x01" u"cd");  // the insertion at the range start lies inside it
  // The Shape object still exists, but any call on it now throws.
  EXPECT_THROW(shape->Type(), word::Error);  // the floating shape is gone
  EXPECT_FALSE(doc->Saved());
}

// A text box cannot become inline, yet it can become a frame: its paragraph moves ahead of the
// anchoring paragraph, as the text below shows.
TEST(ShapeEdits, TextBoxBecomesFrameAndRefusesInline) {
  word::Application app;
  auto doc = open_body(app, para(run("anchor") + kTextBox));
  auto box = doc->Shapes()->Item(1);
  EXPECT_EQ(box->Type(), wd::msoTextBox);
  EXPECT_THROW(box->ConvertToInlineShape(), word::Error);
  auto frame = box->ConvertToFrame();
  EXPECT_EQ(doc->Content()->Text(), u"in the box\ranchor\r");
  EXPECT_EQ(frame->Range()->Text(), u"in the box\r");
  EXPECT_EQ(frame->WidthRule(), 2);
  // 2540000 EMU / 12700 = 200 pt.
  EXPECT_FLOAT_EQ(frame->Width(), 200.f);
  EXPECT_EQ(frame->HeightRule(), 1);
  // 1270000 EMU / 12700 = 100 pt.
  EXPECT_FLOAT_EQ(frame->HorizontalPosition(), 100.f);
  EXPECT_EQ(frame->RelativeHorizontalPosition(), 1);
  EXPECT_EQ(frame->TextWrap(), 0);
  // 18 pt is distR (228600 EMU), not distL, which is 9 pt.
  EXPECT_FLOAT_EQ(frame->HorizontalDistanceFromText(), 18.f);
  EXPECT_EQ(doc->Frames()->Count(), 1);
  EXPECT_EQ(doc->Shapes()->Count(), 0);
}

// A floating drawing (here a chart in the Choice of Word's alternate content) becomes an
// inline drawing at its anchor; the Fallback stays beside it for the picture code.
TEST(ShapeEdits, DrawingBecomesInlineAndKeepsItsFallback) {
  word::Application app;
  const std::string chart =
      "<w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wp:anchor distT=\"0\" distB=\"0\" "
      "distL=\"0\" distR=\"0\"><wp:positionH relativeFrom=\"column\"><wp:posOffset>0</wp:posOffset>"
      "</wp:positionH><wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset></wp:positionV>"
      "<wp:extent cx=\"1270000\" cy=\"635000\"/><wp:wrapSquare wrapText=\"bothSides\"/>"
      "<wp:docPr id=\"4\" name=\"Chart 4\"/><a:graphic><a:graphicData><c:chart "
      "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" r:id=\"rIdChart\"/></a:graphicData>"
      "</a:graphic></wp:anchor></w:drawing></mc:Choice><mc:Fallback><w:pict><v:rect style=\"position:absolute;"
      "width:100pt;height:50pt\"/></w:pict></mc:Fallback></mc:AlternateContent></w:r>";
  auto doc = open_body(app, para(run("ab") + chart + run("cd")));
  auto shape = doc->Shapes()->Item(1);
  EXPECT_EQ(shape->Type(), wd::msoChart);
  auto inl = shape->ConvertToInlineShape();
  EXPECT_EQ(doc->Content()->Text(), u"ab\x01" u"cd\r");
  EXPECT_EQ(doc->Shapes()->Count(), 0);
  EXPECT_EQ(inl->Type(), wd::wdInlineShapeChart);
  // The chart's extent is 1270000 EMU, which is 100 pt.
  EXPECT_FLOAT_EQ(inl->Width(), 100.f);
  EXPECT_EQ(doc->InlineShapes()->Count(), 1);
  // The chart's part is missing: its picture is the Fallback's rectangle.
  inl->Range()->Copy();
  const word::ClipboardEntry* copied = app.clipboard().Get(word::CF_BITMAP);
  ASSERT_TRUE(copied && copied->picture);
  // On failure the picture's reason is printed to show why no media was drawn.
  EXPECT_FALSE(copied->picture->media.empty()) << copied->picture->reason;

  // A line of no height has no box to be drawn into: it stays floating.
  std::string line = chart;
  // This height string occurs only in wp:extent, since the Fallback states its height in points,
  // so the replace touches just the extent.
  const std::string height = "cy=\"635000\"";
  line.replace(line.find(height), height.size(), "cy=\"0\"");
  doc = open_body(app, para(run("ab") + line));
  // A zero height makes the conversion throw, and the shape must still be counted as floating
  // afterwards.
  EXPECT_THROW(doc->Shapes()->Item(1)->ConvertToInlineShape(), word::Error);
  EXPECT_EQ(doc->Shapes()->Count(), 1);
}

// What a text box holds besides paragraphs moves with them: content controls (their
// paragraphs framed), tables (as they are) and what stands between.
TEST(ShapeEdits, ContentControlsAndTablesLeaveTheTextBoxWithItsParagraphs) {
  word::Application app;
  std::string box = kTextBox;
  const std::string content = para(run("in the box"));
  // The search needs the box's paragraph exactly as kTextBox builds it; otherwise find returns
  // npos and replace throws.
  box.replace(box.find(content), content.size(),
              "<w:sdt><w:sdtPr><w:alias w:val=\"Title\"/></w:sdtPr><w:sdtContent>" + para(run("title")) +
                  "</w:sdtContent></w:sdt><w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w=\"100\"/></w:tblGrid><w:tr><w:tc>" +
                  para(run("cell")) + "</w:tc></w:tr></w:tbl>" + para(run("last")));
  auto doc = open_body(app, para(run("anchor") + box));
  auto frame = doc->Shapes()->Item(1)->ConvertToFrame();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->Range()->Text(), u"title\r");
  // The table keeps its cell and row-end marks (\r\a each) between "title" and "last", and
  // "anchor" comes after everything taken out of the box.
  EXPECT_EQ(doc->Content()->Text(), u"title\rcell\r\a\r\alast\ranchor\r");
  EXPECT_EQ(doc->Frames()->Count(), 2) << "the table between parts the frame";
  EXPECT_EQ(doc->Shapes()->Count(), 0);
}

// The text boxes of inline drawings: a lone text box gives way to its content; a group
// keeps what is not a text box, and its text boxes' content follows its paragraph.
TEST(ShapeEdits, InlineTextBoxesPlaceTheirContentAfterTheirParagraph) {
  word::Application app;
  const std::string lone =
      "<w:r><w:pict><v:shape type=\"#_x0000_t202\" style=\"width:100pt;height:20pt\"><v:textbox><w:txbxContent>" +
      para(run("alone")) + "</w:txbxContent></v:textbox></v:shape></w:pict></w:r>";
  const std::string group =
      "<w:r><w:pict><v:group style=\"width:200pt;height:100pt\" coordsize=\"2000,1000\"><v:oval "
      "style=\"left:0;top:0;width:1000;height:500\" fillcolor=\"red\"/><v:rect style=\"left:1000;top:500;"
      "width:1000;height:500\"><v:textbox><w:txbxContent>" + para(run("member")) +
      "</w:txbxContent></v:textbox></v:rect></v:group></w:pict></w:r>";
  // Three paragraphs: one holding only the lone text box, one with the group between "x" and "y",
  // and one with "end".
  auto doc = open_body(app, para(lone) + para(run("x") + group + run("y")) + para(run("end")));
  ASSERT_EQ(doc->InlineShapes()->Count(), 2);
  // The return value counts the text boxes placed; here the lone box's paragraph held nothing
  // else, so it is removed.
  EXPECT_EQ(doc->InlineShapes()->Item(1)->PlaceTextBoxesAfter(), 1);
  EXPECT_EQ(doc->Content()->Text(), u"alone\rx\x01y\rend\r") << "the emptied paragraph gave way";
  // After the first call the group is the first inline shape, and its member's text goes after the
  // "x\x01y" paragraph.
  EXPECT_EQ(doc->InlineShapes()->Item(1)->PlaceTextBoxesAfter(), 1);
  EXPECT_EQ(doc->Content()->Text(), u"alone\rx\x01y\rmember\rend\r");
  EXPECT_EQ(doc->InlineShapes()->Count(), 1) << "the oval is still drawn";
  // The group now holds no text box, so nothing more is placed.
  EXPECT_EQ(doc->InlineShapes()->Item(1)->PlaceTextBoxesAfter(), 0);
}

TEST(ShapeEdits, DeleteRemovesTheDrawingAndItsText) {
  word::Application app;
  auto doc = open_body(app, para(run("x") + kTextBox));
  // Deleting the floating text box also removes the text it held, leaving only "x".
  doc->Shapes()->Item(1)->Delete();
  EXPECT_EQ(doc->Shapes()->Count(), 0);
  EXPECT_EQ(doc->Content()->Text(), u"x\r");
}

}  // namespace
