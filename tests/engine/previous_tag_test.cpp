/*
 * Checks that appending to the previous tag in the body buffer puts the text before the closing
 * bracket of the last tag written. Text written after that tag stays after it. The same holds when
 * the buffer is UTF-16, with bytes in either order. When no tag is present, the call returns false
 * and leaves the buffer unchanged.
 */
#include <gtest/gtest.h>

#include "engine/body_buffer.h"
#include "engine/output/output_writer.h"
#include "engine/paragraph/para_emit.h"
#include "engine_test_util.h"

namespace brv {
namespace {

using test::FreshState;

// Joins the buffer's blocks, in order, into one string.
std::string Content(BodyBuffer& b) {
  std::string s;
  b.CopyTo([&](std::string_view block) { s.append(block); });
  return s;
}

TEST(PreviousTag, AttributeGoesBeforeTheLastTagEnd) {
  Conversion cv;
  FreshState(cv);
  cv.BufferStream = BodyBuffer::InTempFile();
  WriteToBufferFile(cv, "<ol>\r\n  <li>");
  EXPECT_TRUE(AppendAttributeToPreviousTag(cv, "class", "x y"));
  EXPECT_EQ(Content(*cv.BufferStream), "<ol>\r\n  <li class=\"x y\">");
  // Line breaks written after the tag stay after it.
  WriteToBufferFile(cv, "\r\n  ");
  // The raw text goes inside the tag, after the earlier attribute, while the trailing "\r\n  "
  // keeps its place.
  EXPECT_TRUE(AppendToPreviousTag(cv, "style=\"a:b\""));
  EXPECT_EQ(Content(*cv.BufferStream), "<ol>\r\n  <li class=\"x y\" style=\"a:b\">\r\n  ");
  cv.BufferStream.reset();
}

TEST(PreviousTag, WorksOnUtf16Buffers) {
  Conversion cv;
  // The UTF-8 input becomes UTF-16 in the buffer. With 0x1000FDE9 each unit is expected high byte
  // first; with the other value, low byte first.
  for (std::uint32_t enc : {0x0800FDE9u, 0x1000FDE9u}) {
    TOpt o;
    o.OutputEncoding = enc;
    FreshState(cv, o);
    cv.BufferStream = BodyBuffer::InMemory();
    WriteToBufferFile(cv, "<li>\xC3\xA9");
    EXPECT_TRUE(AppendAttributeToPreviousTag(cv, "value", "3"));
    std::string expected;
    for (char16_t c : std::u16string(u"<li value=\"3\">\u00e9")) {
      const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
      expected += enc == 0x1000FDE9u ? std::string{hi, lo} : std::string{lo, hi};
    }
    EXPECT_EQ(Content(*cv.BufferStream), expected);
  }
  cv.BufferStream.reset();
}

TEST(PreviousTag, NothingToAppendTo) {
  Conversion cv;
  FreshState(cv);
  cv.BufferStream = BodyBuffer::InMemory();
  WriteToBufferFile(cv, "plain text");
  // Plain text holds no tag, so the call fails and writes nothing.
  EXPECT_FALSE(AppendToPreviousTag(cv, "x"));
  EXPECT_EQ(Content(*cv.BufferStream), "plain text");
  cv.BufferStream.reset();
}

}  // namespace
}  // namespace brv
