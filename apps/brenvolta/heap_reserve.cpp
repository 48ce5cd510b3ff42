#include "heap_reserve.h"

#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace brv {

// A batch run converts document after document in the same few megabytes of heap.
// Growing the heap a page at a time costs one fault per page, and a fault is dear
// (very dear under some hypervisors); one populate call maps the whole reserve at a
// fraction of that. Large blocks stay on the heap and the heap is not trimmed, so
// every later document reuses the same pages. Where the kernel lacks the call the
// pages are simply faulted in as before.
//
// Small freed blocks go to the per-thread caches and, past those, are merged with
// their neighbours at once instead of waiting in fast bins: a document's teardown
// fills the fast bins with thousands of blocks, and the next large request (the next
// file's options, its package) then merges them all in one go, which costs more than
// the fast bins save.
void ReserveHeap(std::size_t bytes) {
  constexpr int kLargeBlock = 32 << 20;  // blocks above this still get their own mapping
  mallopt(M_MMAP_THRESHOLD, kLargeBlock);
  mallopt(M_TRIM_THRESHOLD, kLargeBlock);
  mallopt(M_MXFAST, 0);
  void* block = std::malloc(bytes);
  if (!block) return;
  const long page_size = ::sysconf(_SC_PAGESIZE);
  const std::uintptr_t page = page_size > 0 ? static_cast<std::uintptr_t>(page_size) : 4096;
  const auto start = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t begin = (start + page - 1) & ~(page - 1);
  const std::uintptr_t end = (start + bytes) & ~(page - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
  std::free(block);
}

std::size_t HeapReserveFor(const std::vector<std::string>& inputs, std::size_t cap) {
  constexpr std::size_t kHeapPerFileByte = 64;
  constexpr std::size_t kHeapOfAnyRun = std::size_t{768} << 10;
  std::size_t total = 0;
  bool any = false;
  for (const std::string& input : inputs) {
    struct stat st {};
    if (::stat(input.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (!any) {
      any = true;
      if (kHeapOfAnyRun >= cap) return cap;
      total = kHeapOfAnyRun;
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    if (size >= (cap - total) / kHeapPerFileByte) return cap;
    total += size * kHeapPerFileByte;
  }
  return total;
}

}  // namespace brv
