/*
 * Tests a buffered file stream and a typed collection walker. TBufferedFileStream keeps a block of
 * 8192 bytes pending and writes it out when more bytes arrive, on a seek outside the pending
 * bytes, on Flush, Close or destruction; the file is cut where writing ended, and failed opens and
 * writes throw EOSError. IterateCollection walks a 1-based IndexedEnumerator, calls the body only
 * for items of the requested type, runs the abort test after each item the body did not stop on,
 * and rethrows getter failures as EConvertException.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "services/buffered_stream.h"
#include "base/exceptions.h"
#include "services/iterate.h"

namespace brv {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed with all its content when the test ends.
struct TempDir {
  fs::path path;
  TempDir() {
    char tmpl[] = "/tmp/brv-test-XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempDir() { fs::remove_all(path); }
};

std::string read_all(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

TEST(BufferedStream, BuffersUntilFullAndStepsBackInsideTheBuffer) {
  TempDir dir;
  auto file = dir.path / "buf.htm";
  {
    TBufferedFileStream s(file.string());
    std::string block(8192, 'a');
    s.Write(block);
    // A full 8192-byte block stays pending and the file is still empty.
    EXPECT_EQ(s.PendingCount(), 8192u);
    EXPECT_EQ(fs::file_size(file), 0u);
    // One more byte pushes the pending 8192 out and starts a new buffer with 1.
    s.Write("b");
    EXPECT_EQ(s.PendingCount(), 1u);
    EXPECT_EQ(fs::file_size(file), 8192u);
    // Position and size count the pending bytes too.
    EXPECT_EQ(s.GetPosition(), 8193);
    EXPECT_EQ(s.GetSize(), 8193);
  }
  // The destructor wrote the last byte.
  EXPECT_EQ(fs::file_size(file), 8193u);

  {
    TBufferedFileStream s(file.string());
    s.Write("<p>");
    // A step back within the pending bytes only moves inside the buffer: position 3 - 1 = 2,
    // nothing written.
    EXPECT_EQ(s.Seek(-1, soCurrent), 2);
    EXPECT_EQ(s.PendingCount(), 2u);
    // Overwrites the > and goes on from there.
    s.Write(" class=\"x\">");
    s.Close();
  }
  EXPECT_EQ(read_all(file), "<p class=\"x\">") << "an older, longer file is cut where writing ended";
}

TEST(BufferedStream, SeekOutsideTheBufferFlushesFirst) {
  TempDir dir;
  auto file = dir.path / "seek.bin";
  TBufferedFileStream s(file.string());
  s.Write(std::string(100, 'x'));
  // Position 0 lies outside the pending bytes, so they are written before the seek.
  EXPECT_EQ(s.Seek(0, soBeginning), 0);
  EXPECT_EQ(s.PendingCount(), 0u);
  EXPECT_EQ(fs::file_size(file), 100u);
  char head[4] = {};
  s.ReadBuffer(head, 3);
  EXPECT_EQ(std::string(head), "xxx");
  // Counted from the end of the 100 bytes: 100 - 10 = 90.
  EXPECT_EQ(s.Seek(-10, soEnd), 90);
  s.Write("yz");
  s.Flush();
  s.Seek(0, soBeginning);
  std::string all(100, '\0');
  EXPECT_EQ(s.Read(all.data(), 200), 100u) << "a short read is reported by the count";
  // Bytes 90 and 91 became yz, so 88..91 read xxyz.
  EXPECT_EQ(all.substr(88, 4), "xxyz");
  // Unlike Read, ReadBuffer throws when fewer bytes than asked are left; here none are.
  EXPECT_THROW(s.ReadBuffer(all.data(), 1), EOSError);
  try {
    // An unknown origin throws with its value in the message.
    s.Seek(0, 7);
    FAIL();
  } catch (const WideException& e) {
    EXPECT_EQ(e.message(), u"TBufferedFileStream.Seek: Invalid Origin (7)");
  }
}

TEST(BufferedStream, WriteErrorsAreReported) {
  // Writing to /dev/full fails only when the bytes are flushed, with ENOSPC.
  TBufferedFileStream s("/dev/full");
  s.Write("data");
  try {
    s.Flush();
    FAIL() << "a full disk must not pass silently";
  } catch (const EOSError& e) {
    EXPECT_EQ(e.error_code(), ENOSPC);
  }
  // Opening a file in a missing folder throws at construction.
  EXPECT_THROW(TBufferedFileStream("/nonexistent-folder/x"), EOSError);
}

struct Node {
  virtual ~Node() = default;
  int id = 0;
};
struct Para : Node {};

TEST(IterateCollection, SkipsOtherKindsStopsOnRequestAndFailsOnBrokenEnumerators) {
  std::vector<std::shared_ptr<Node>> items = {std::make_shared<Para>(), std::make_shared<Para>(),
                                              std::make_shared<Node>(), nullptr, std::make_shared<Para>()};
  // The getter is 1-based, so index i reads items[i - 1].
  IndexedEnumerator<std::shared_ptr<Node>> e([&] { return static_cast<int>(items.size()); },
                                             [&](int i) { return items[static_cast<size_t>(i - 1)]; });
  std::vector<int> seen;
  int tests = 0;
  EXPECT_TRUE(IterateCollection<Para>(
      e, [&](const std::shared_ptr<Para>&, int index) { return seen.push_back(index), true; },
      [&] { return ++tests, false; }));
  // The plain Node at 3 and the null at 4 are skipped; indexes are the enumerator's own.
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 5}));
  EXPECT_EQ(tests, 5) << "the abort test runs after skipped items too";

  seen.clear();
  tests = 0;
  EXPECT_FALSE(IterateCollection<Para>(
      e, [&](const std::shared_ptr<Para>&, int index) { return seen.push_back(index), false; },
      [&] { return ++tests, false; }));
  // A body returning false stops at once and makes the call return false, before the abort test
  // runs.
  EXPECT_EQ(seen, (std::vector<int>{1}));
  EXPECT_EQ(tests, 0);

  seen.clear();
  EXPECT_TRUE(IterateCollection<Para>(
      e, [&](const std::shared_ptr<Para>&, int index) { return seen.push_back(index), true; },
      [&] { return true; }));
  // An abort test returning true stops after the first item, yet the call still returns true.
  EXPECT_EQ(seen, (std::vector<int>{1}));

  IndexedEnumerator<std::shared_ptr<Node>> empty([] { return 0; }, [](int) { return nullptr; });
  // Nothing is called for an empty enumerator and the call returns true.
  EXPECT_TRUE(IterateCollection<Para>(
      empty, [&](const std::shared_ptr<Para>&, int) { return ADD_FAILURE(), true; },
      [&] { return ADD_FAILURE(), true; }));

  IndexedEnumerator<std::shared_ptr<Node>> broken([] { return 3; }, [&](int i) -> std::shared_ptr<Node> {
    if (i == 2) throw std::runtime_error("gone");
    return std::make_shared<Para>();
  });
  // The getter fails at index 2, and the failure comes out as EConvertException.
  EXPECT_THROW(IterateCollection<Para>(broken, [](const std::shared_ptr<Para>&, int) { return true; }),
               EConvertException);
}

}  // namespace
}  // namespace brv
