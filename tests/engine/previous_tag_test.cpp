#include <gtest/gtest.h>

#include "engine/output/body_buffer.h"
#include "engine/output/output_writer.h"
#include "engine/paragraph/para_emit.h"
#include "engine_test_util.h"

namespace brv {
namespace {

using test::FreshState;

std::string Content(BodyBuffer& b) {
  std::string s;
  b.CopyTo([&](std::string_view block) { s.append(block); });
  return s;
}

TEST(PreviousTag, AttributeGoesBeforeTheLastTagEnd) {
  FreshState();
  State.BufferStream = BodyBuffer::InTempFile();
  WriteToBufferFile("<ol>\r\n  <li>");
  EXPECT_TRUE(AppendAttributeToPreviousTag("class", "x y"));
  EXPECT_EQ(Content(*State.BufferStream), "<ol>\r\n  <li class=\"x y\">");
  // Line breaks written after the tag stay after it.
  WriteToBufferFile("\r\n  ");
  EXPECT_TRUE(AppendToPreviousTag("style=\"a:b\""));
  EXPECT_EQ(Content(*State.BufferStream), "<ol>\r\n  <li class=\"x y\" style=\"a:b\">\r\n  ");
  State.BufferStream.reset();
}

TEST(PreviousTag, WorksOnUtf16Buffers) {
  for (std::uint32_t enc : {0x0800FDE9u, 0x1000FDE9u}) {
    TOpt o;
    o.OutputEncoding = enc;
    FreshState(o);
    State.BufferStream = BodyBuffer::InMemory();
    WriteToBufferFile("<li>\xC3\xA9");
    EXPECT_TRUE(AppendAttributeToPreviousTag("value", "3"));
    std::string expected;
    for (char16_t c : std::u16string(u"<li value=\"3\">\u00e9")) {
      const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
      expected += enc == 0x1000FDE9u ? std::string{hi, lo} : std::string{lo, hi};
    }
    EXPECT_EQ(Content(*State.BufferStream), expected);
  }
  State.BufferStream.reset();
}

TEST(PreviousTag, NothingToAppendTo) {
  FreshState();
  State.BufferStream = BodyBuffer::InMemory();
  WriteToBufferFile("plain text");
  EXPECT_FALSE(AppendToPreviousTag("x"));
  EXPECT_EQ(Content(*State.BufferStream), "plain text");
  State.BufferStream.reset();
}

}  // namespace
}  // namespace brv
