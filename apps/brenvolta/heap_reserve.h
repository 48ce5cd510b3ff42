#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace brv {

// Takes `bytes` of heap in one go at the start of a run and keeps the heap from
// shrinking, so that the conversions of the run reuse those pages; small freed blocks
// are merged at once rather than kept in fast bins.
void ReserveHeap(std::size_t bytes);

// What a run over these input files is likely to need: any run that converts takes
// about 768 KiB of heap before its first document (the add-in, the options, the
// code-page tables), a converted document roughly 64 bytes per byte of its file,
// later documents reuse the pages of earlier ones, and past `cap` the heap simply
// grows as usual. Inputs that are not readable files count for nothing.
std::size_t HeapReserveFor(const std::vector<std::string>& inputs, std::size_t cap);

}  // namespace brv
