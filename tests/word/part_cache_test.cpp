// The part cache: what it keeps within its budget, and documents opened through one
// reading exactly as they do without it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/strings.h"
#include "word/docx_fixture.h"
#include "word/package/part_cache.h"
#include "word/word.h"

using namespace brv::test;
using word::pkg::PartCache;

namespace {

std::shared_ptr<const int> value(int v) { return std::make_shared<const int>(v); }

TEST(PartCache, KeepsByKindAndKeyWithinItsBudget) {
  PartCache cache(4096);
  EXPECT_FALSE(cache.find(PartCache::Kind::Theme, "a").found);
  cache.add(PartCache::Kind::Theme, "a", value(1), 0);
  cache.add(PartCache::Kind::NoRevisions, "a", nullptr, 0);
  ASSERT_NE(cache.find_value<int>(PartCache::Kind::Theme, "a"), nullptr);
  EXPECT_EQ(*cache.find_value<int>(PartCache::Kind::Theme, "a"), 1);
  // A mark is found, without a value; the same key of another kind is another entry.
  EXPECT_TRUE(cache.find(PartCache::Kind::NoRevisions, "a").found);
  EXPECT_EQ(cache.find(PartCache::Kind::NoRevisions, "a").value, nullptr);
  EXPECT_FALSE(cache.find(PartCache::Kind::Relationships, "a").found);
  // A key added again replaces its value and is counted once.
  const size_t before = cache.bytes();
  cache.add(PartCache::Kind::Theme, "a", value(2), 0);
  EXPECT_EQ(*cache.find_value<int>(PartCache::Kind::Theme, "a"), 2);
  EXPECT_EQ(cache.bytes(), before);

  // Past the budget the least recently used go first; a find counts as a use.
  cache.add(PartCache::Kind::Theme, "big1", value(3), 1500);
  cache.add(PartCache::Kind::Theme, "big2", value(4), 1500);
  EXPECT_TRUE(cache.find(PartCache::Kind::Theme, "big1").found);
  cache.add(PartCache::Kind::Theme, "big3", value(5), 1500);
  EXPECT_TRUE(cache.find(PartCache::Kind::Theme, "big1").found);
  EXPECT_FALSE(cache.find(PartCache::Kind::Theme, "big2").found);
  EXPECT_TRUE(cache.find(PartCache::Kind::Theme, "big3").found);
  EXPECT_LE(cache.bytes(), 4096u);
  // A value dearer than the whole budget is not kept, and drops nothing.
  cache.add(PartCache::Kind::Theme, "huge", value(6), 5000);
  EXPECT_FALSE(cache.find(PartCache::Kind::Theme, "huge").found);
  EXPECT_TRUE(cache.find(PartCache::Kind::Theme, "big3").found);
}

// What one document answers, for comparing a document opened with and without the cache.
std::vector<std::u16string> answers(word::Application& app, const std::string& path) {
  auto doc = app.Documents()->Open(brv::from_utf8(path));
  std::vector<std::u16string> out;
  auto run = doc->Range(0, 4);
  out.push_back(run->Font()->Name());
  out.push_back(brv::from_utf8(std::to_string(run->Font()->Color())));
  out.push_back(brv::from_utf8(std::to_string(doc->Styles()->Count())));
  doc->AcceptAllRevisions();
  out.push_back(doc->Content()->Text());
  doc->Close(0);
  return out;
}

TEST(PartCache, DocumentsOpenedThroughOneCacheReadAsWithout) {
  DocxSpec spec;
  spec.body =
      "<w:p><w:r><w:rPr><w:rFonts w:asciiTheme=\"minorHAnsi\" w:hAnsiTheme=\"minorHAnsi\"/>"
      "<w:color w:val=\"000000\" w:themeColor=\"accent1\"/></w:rPr><w:t>kept</w:t></w:r>"
      "<w:ins w:id=\"1\" w:author=\"a\"><w:r><w:t> added</w:t></w:r></w:ins></w:p>";
  spec.styles =
      "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
      "<w:style w:type=\"character\" w:styleId=\"Mark\"><w:name w:val=\"Mark\"/><w:rPr><w:b/></w:rPr></w:style>";
  spec.rels.push_back({"rIdTheme", "theme", "theme/theme1.xml"});
  spec.parts.push_back(
      {"word/theme/theme1.xml",
       "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"t\"><a:themeElements>"
       "<a:clrScheme name=\"c\"><a:accent1><a:srgbClr val=\"336699\"/></a:accent1></a:clrScheme>"
       "<a:fontScheme name=\"f\"><a:majorFont><a:latin typeface=\"Major\"/></a:majorFont>"
       "<a:minorFont><a:latin typeface=\"Cached\"/></a:minorFont></a:fontScheme></a:themeElements></a:theme>"});
  const std::string path = write_docx(spec, temp_dir() + "/shared.docx");

  word::Application plain;
  const std::vector<std::u16string> expected = answers(plain, path);
  EXPECT_EQ(expected[0], u"Cached");
  EXPECT_EQ(expected[3], u"kept added\r");

  word::Application cached;
  auto cache = std::make_shared<PartCache>();
  cached.settings().part_cache = cache;
  for (int round = 0; round < 3; ++round) EXPECT_EQ(answers(cached, path), expected) << "round " << round;
  EXPECT_GT(cache->bytes(), 0u);
}

}  // namespace
