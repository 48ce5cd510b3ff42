// The program's operator new keeps deleted small blocks for later requests (the test
// program is built with it too): a block handed out again must have room for what is
// asked, and blocks may still pass between new/delete and malloc/free.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

namespace {

TEST(SmallBlocks, EveryBlockHasRoomForItsRequestAndKeepsItsBytes) {
  struct Live {
    unsigned char* p;
    std::size_t n;
    unsigned char fill;
  };
  std::vector<Live> live;
  auto take = [&](std::size_t n, unsigned char fill) {
    auto* p = static_cast<unsigned char*>(::operator new(n));
    ASSERT_GE(malloc_usable_size(p), n) << n;
    std::memset(p, fill, n);
    live.push_back({p, n, fill});
  };
  // Sizes on both sides of every step of the heap, then again in another order into
  // the blocks the first round gave back.
  for (std::size_t n = 0; n <= 600; ++n) take(n, static_cast<unsigned char>(n));
  for (std::size_t i = 0; i < live.size(); i += 2) ::operator delete(live[i].p, live[i].n);
  std::vector<Live> kept;
  for (std::size_t i = 1; i < live.size(); i += 2) kept.push_back(live[i]);
  live = kept;
  for (std::size_t n = 600; n-- > 0;) take(n, static_cast<unsigned char>(0xA5 ^ n));
  for (const Live& l : live)
    for (std::size_t k = 0; k < l.n; ++k) ASSERT_EQ(l.p[k], l.fill) << l.n;
  for (const Live& l : live) ::operator delete(l.p);
}

TEST(SmallBlocks, BlocksPassBetweenNewAndMalloc) {
  for (int round = 0; round < 3; ++round) {
    std::vector<void*> from_new, from_malloc;
    for (std::size_t n = 1; n <= 300; n += 7) {
      from_new.push_back(::operator new(n));
      from_malloc.push_back(std::malloc(n));
    }
    for (void* p : from_new) std::free(p);
    for (void* p : from_malloc) ::operator delete(p);
  }
  void* p = ::operator new(40);
  EXPECT_GE(malloc_usable_size(p), 40u);
  ::operator delete(p);
}

// Resident memory of the process, in bytes.
long resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * 4096;
}

// A thread's kept blocks go back to the heap when it ends: threads one after another
// that each fill their cache do not pile up memory.
TEST(SmallBlocks, AThreadsBlocksGoBackWhenItEnds) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer holds freed memory back, so memory shows nothing here";
#endif
  auto fill_and_end = [] {
    std::thread t([] {
      std::vector<void*> blocks;
      for (std::size_t n = 24; n <= 520; n += 16)
        for (int k = 0; k < 128; ++k) {
          blocks.push_back(::operator new(n));
          std::memset(blocks.back(), 1, n);
        }
      for (void* p : blocks) ::operator delete(p);
    });
    t.join();
  };
  fill_and_end();  // the first thread's arena is made and touched
  const long before = resident_bytes();
  for (int round = 0; round < 40; ++round) fill_and_end();
  // Each thread keeps up to about a megabyte; kept past its end that would be 40 MB.
  EXPECT_LT(resident_bytes() - before, 8L << 20);
}

}  // namespace
