#include "engine/body_buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace brv {
namespace {

std::string Content(BodyBuffer& b) {
  std::string s;
  b.CopyTo([&](std::string_view block) { s.append(block); });
  return s;
}

// Writes, reads back the end, truncates and writes again, past the size of the file
// buffer; the file must hold what memory holds. The document's buffer moves into
// its file in the first round, when it passes its memory limit.
TEST(BodyBuffer, FileAndMemoryAgreeAcrossReadsAndTruncations) {
  auto file = BodyBuffer::InTempFile();
  auto memory = BodyBuffer::InMemory();
  std::string expected(BodyBuffer::kMemoryLimit - 100, 'z');
  for (BodyBuffer* b : {file.get(), memory.get()}) b->Write(expected);
  EXPECT_EQ(file->Tail(5), "zzzzz");
  for (int round = 0; round < 40; ++round) {
    const std::string piece(700 + round, static_cast<char>('a' + round % 26));
    for (BodyBuffer* b : {file.get(), memory.get()}) b->Write(piece);
    expected += piece;
    if (round % 3 == 0) {
      EXPECT_EQ(file->Tail(10), expected.substr(expected.size() - 10));
      EXPECT_EQ(memory->Tail(10), expected.substr(expected.size() - 10));
    }
    if (round % 5 == 4) {
      expected.resize(expected.size() - 123);
      for (BodyBuffer* b : {file.get(), memory.get()}) b->Truncate(expected.size());
    }
    if (round % 7 == 6) {
      EXPECT_EQ(Content(*file), expected);
    }
  }
  EXPECT_EQ(file->Size(), expected.size());
  EXPECT_EQ(Content(*file), expected);
  EXPECT_EQ(Content(*memory), expected);
}

}  // namespace
}  // namespace brv
