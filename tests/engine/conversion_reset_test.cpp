#include <gtest/gtest.h>

#include "engine/conversion.h"

namespace brv {
namespace {

// A reset keeps the stacks' storage: what a conversion left in them (grown levels,
// read values, deeper tables) must not reach the next one.
TEST(ConversionReset, LeavesTheRecordAsFreshOne) {
  Conversion s;
  s.TagStack.resize(30);
  s.TagStack[3].OpenTag = "<b>";
  s.TagStack[3].Bookmark = u"a long bookmark name that is not stored in place";
  s.TagStack[3].PushedFontLevel = true;
  s.TagTop = 4;
  s.TableStack.resize(3);
  s.CurTableIndex = 2;
  TTableAggrInfo& t = s.TableStack[0];
  t.ParaInfos[2].ListString = u"1.";
  t.ParaInfos[2].LeftIndent = 36;
  t.ParaReadOrder[1][0] = 5;
  t.FontInfos.resize(kFontLevels + 3);
  t.FontInfos[1].Name = u"Some font name longer than a short string";
  t.FontInfos[1].Bold = 1;
  t.FontReadOrder[0][0] = 7;
  t.ParaLevel = 2;
  t.FontLevel = 9;
  t.ParaReadCount = t.FontReadCount = 3;
  t.Cells.resize(4);
  t.Elements.push_back({2, ".x"});
  t.CellWidth = 12;
  s.Images.Number = 7;
  TOpt options;
  options.InlineStylesEverwhere = !options.InlineStylesEverwhere;

  s.Reset(&options);

  const Conversion fresh(options);
  EXPECT_EQ(s.Opt->InlineStylesEverwhere, fresh.Opt->InlineStylesEverwhere);
  EXPECT_EQ(s.Images.Number, 0);
  EXPECT_EQ(s.TagTop, 0);
  EXPECT_EQ(s.CurTableIndex, 0u);
  ASSERT_EQ(s.TagStack.size(), fresh.TagStack.size());
  for (const TTagInfo& tag : s.TagStack) {
    EXPECT_TRUE(tag.OpenTag.empty());
    EXPECT_TRUE(tag.Bookmark.empty());
    EXPECT_FALSE(tag.PushedFontLevel);
  }
  ASSERT_EQ(s.TableStack.size(), 1u);
  const TTableAggrInfo& r = s.TableStack[0];
  const TTableAggrInfo& f = fresh.TableStack[0];
  ASSERT_EQ(r.ParaInfos.size(), f.ParaInfos.size());
  ASSERT_EQ(r.FontInfos.size(), f.FontInfos.size());
  EXPECT_EQ(r.ParaReadOrder, f.ParaReadOrder);
  EXPECT_EQ(r.FontReadOrder, f.FontReadOrder);
  for (const TParagraphInfo& p : r.ParaInfos) {
    EXPECT_TRUE(p.ListString.empty());
    EXPECT_EQ(p.LeftIndent, 0);
  }
  for (const TFontInfo& font : r.FontInfos) {
    EXPECT_TRUE(font.Name.empty());
    EXPECT_EQ(font.Bold, 0);
  }
  EXPECT_EQ(r.ParaLevel, 0);
  EXPECT_EQ(r.FontLevel, 0);
  EXPECT_EQ(r.ParaReadCount, 0);
  EXPECT_EQ(r.FontReadCount, 0);
  EXPECT_TRUE(r.Cells.empty());
  EXPECT_TRUE(r.Elements.empty());
  EXPECT_EQ(r.CellWidth, f.CellWidth);
}

}  // namespace
}  // namespace brv
