// The program's operator new and delete: small blocks that are deleted are kept, per
// thread and by size, for the next request of that size, in front of the C library's
// heap. A document is read into many thousands of small objects that all go when it
// closes, and the next document asks for the same sizes again; the C library keeps only
// a few blocks of each size at hand, so most of them went through its bins and back.
//
// Every block is one the C library allocated and has not freed, so a block may still be
// released with free(), and memory the C library gave is accepted by delete. The blocks
// kept are bounded: at most kKeptPerClass blocks of each size up to kLargestKept bytes
// per thread (about a megabyte at most), and given back to the C library when the thread
// ends. The heap is never trimmed during a run (see heap_reserve.cpp), so they take no
// more memory than they would in the C library's bins.
#include <malloc.h>

#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

// Sizes go by the heap's steps: a block of class i has room for at least 16 * i + 8
// bytes (the C library's blocks have room for 24, 40, 56, ... bytes).
constexpr std::size_t kLargestKept = 520;
constexpr std::size_t kClasses = (kLargestKept - 8) / 16 + 1;
constexpr unsigned kKeptPerClass = 128;

struct Kept {
  void* head[kClasses];
  unsigned count[kClasses];
  bool armed;  // the thread's end gives the blocks back
  bool ended;  // they were given back: blocks deleted now go straight to the heap
};

// Zero-initialised and without a destructor: usable from a thread's first allocation
// to its very last, also after the blocks were given back.
thread_local Kept kept;

// Gives a thread's kept blocks back to the heap when the thread ends (for the main
// thread: on exit, before static objects go, whose deletes then free at once).
struct GiveBack {
  void arm() noexcept { kept.armed = true; }
  ~GiveBack() {
    kept.ended = true;
    for (std::size_t c = 0; c < kClasses; ++c) {
      while (void* p = kept.head[c]) {
        kept.head[c] = *static_cast<void**>(p);
        std::free(p);
      }
      kept.count[c] = 0;
    }
  }
};
thread_local GiveBack give_back;

// The class whose blocks have room for n bytes.
inline std::size_t class_for_request(std::size_t n) { return n <= 24 ? 1 : (n - 8 + 15) / 16; }

void* allocate(std::size_t n) {
  if (n <= kLargestKept) {
    const std::size_t c = class_for_request(n);
    if (void* p = kept.head[c]) {
      kept.head[c] = *static_cast<void**>(p);
      --kept.count[c];
      return p;
    }
  }
  for (;;) {
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    const std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

void release(void* p) noexcept {
  if (!p) return;
  const std::size_t room = malloc_usable_size(p);
  if (room >= 24 && room <= kLargestKept && !kept.ended) {
    // The first block kept registers the give-back (which allocates with calloc only).
    if (!kept.armed) give_back.arm();
    const std::size_t c = (room - 8) / 16;
    if (kept.count[c] < kKeptPerClass) {
      *static_cast<void**>(p) = kept.head[c];
      kept.head[c] = p;
      ++kept.count[c];
      return;
    }
  }
  std::free(p);
}

}  // namespace

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return allocate(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return allocate(n);
  } catch (...) {
    return nullptr;
  }
}

void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
