#include <gtest/gtest.h>

#include "engine/options_bridge.h"
#include "options/opt.h"

namespace brv {
namespace {

TEST(OptionsSnapshot, TakesTheOptionsOfTheRun) {
  TOpt t;
  const EngineOptions defaults = EngineOptionsFrom(t);
  EXPECT_EQ(defaults.OutputFormat, TOutputFormat::ofHTML401);
  EXPECT_TRUE(defaults.SecondSpaceAsNBSP);
  EXPECT_TRUE(defaults.FontClear.ProcessBold);
  EXPECT_FALSE(defaults.FontClear.UseStrongInsteadOfBold);
  EXPECT_EQ(defaults.ParaClear.EmptyParagraphOptions, TEmptyParagraphOptions::epoReplaceEachWithBr);
  ASSERT_EQ(defaults.MetaTags.size(), 9u);
  EXPECT_EQ(defaults.MetaTags[1].MetaName, u"author");
  ASSERT_GE(defaults.HTMLTemplate.Templates.size(), 4u);
  EXPECT_EQ(defaults.HTMLTemplate.Templates[3].ParagraphStep, 10);

  t.OutputFormat = TOutputFormat::ofXML10;
  t.OutputEncoding = 0x0800FDE9;
  t.FontClear.UseStrongInsteadOfBold = true;
  t.MetaTags.GetTag(1).SetOuterValue(u"  Ann ");
  t.MetaTags.GetTag(1).Replace = true;
  t.HTMLTemplate.Templates.GetFragment(1).Text = u"<nav/>";
  t.HTMLTemplate.Templates.GetFragment(1).Active = true;
  const EngineOptions o = EngineOptionsFrom(t);
  EXPECT_EQ(o.OutputFormat, TOutputFormat::ofXML10);
  EXPECT_EQ(o.OutputEncoding, 0x0800FDE9u);
  EXPECT_TRUE(o.FontClear.UseStrongInsteadOfBold);
  EXPECT_EQ(o.MetaTags[1].EffectiveValue(), u"Ann");
  EXPECT_TRUE(o.HTMLTemplate.Templates[1].Counts());
}

}  // namespace
}  // namespace brv
