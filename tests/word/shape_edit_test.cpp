// Floating shapes: conversion and deletion.
#include <gtest/gtest.h>

#include "platform/strings.h"
#include "word/docx_fixture.h"
#include "word/word.h"

using namespace brv::test;
namespace wd = word::wd;

namespace {

const std::string kFloatingPicture =
    "<w:r><w:drawing><wp:anchor distT=\"0\" distB=\"0\" distL=\"114300\" distR=\"114300\" simplePos=\"0\" "
    "relativeHeight=\"1\" behindDoc=\"0\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\">"
    "<wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"column\"><wp:posOffset>0</wp:posOffset></wp:positionH>"
    "<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset></wp:positionV>"
    "<wp:extent cx=\"635000\" cy=\"635000\"/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/><wp:wrapSquare wrapText=\"bothSides\"/>"
    "<wp:docPr id=\"1\" name=\"Picture 1\" descr=\"logo\"/><wp:cNvGraphicFramePr/><a:graphic><a:graphicData>"
    "<pic:pic><pic:blipFill><a:blip r:embed=\"rIdImg\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic>"
    "</wp:anchor></w:drawing></w:r>";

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

TEST(ShapeEdits, PictureBecomesInline) {
  word::Application app;
  auto doc = open_body(app, para(run("ab") + kFloatingPicture + run("cd")));
  EXPECT_EQ(doc->Content()->Text(), u"abcd\r");
  auto tail = doc->Range(2, 4);
  ASSERT_EQ(doc->Shapes()->Count(), 1);
  auto shape = doc->Shapes()->Item(1);
  EXPECT_EQ(shape->Type(), wd::msoPicture);
  auto inl = shape->ConvertToInlineShape();
  EXPECT_EQ(doc->Content()->Text(), u"ab\x01" u"cd\r");
  EXPECT_EQ(doc->Shapes()->Count(), 0);
  EXPECT_EQ(doc->InlineShapes()->Count(), 1);
  EXPECT_EQ(inl->AlternativeText(), u"logo");
  EXPECT_FLOAT_EQ(inl->Width(), 50.f);
  EXPECT_EQ(tail->Text(), u"\x01" u"cd");  // the insertion at the range start lies inside it
  EXPECT_THROW(shape->Type(), word::Error);  // the floating shape is gone
  EXPECT_FALSE(doc->Saved());
}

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
  EXPECT_FLOAT_EQ(frame->Width(), 200.f);
  EXPECT_EQ(frame->HeightRule(), 1);
  EXPECT_FLOAT_EQ(frame->HorizontalPosition(), 100.f);
  EXPECT_EQ(frame->RelativeHorizontalPosition(), 1);
  EXPECT_EQ(frame->TextWrap(), 0);
  EXPECT_FLOAT_EQ(frame->HorizontalDistanceFromText(), 18.f);
  EXPECT_EQ(doc->Frames()->Count(), 1);
  EXPECT_EQ(doc->Shapes()->Count(), 0);
}

TEST(ShapeEdits, DeleteRemovesTheDrawingAndItsText) {
  word::Application app;
  auto doc = open_body(app, para(run("x") + kTextBox));
  doc->Shapes()->Item(1)->Delete();
  EXPECT_EQ(doc->Shapes()->Count(), 0);
  EXPECT_EQ(doc->Content()->Text(), u"x\r");
}

}  // namespace
