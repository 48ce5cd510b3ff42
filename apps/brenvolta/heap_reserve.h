#pragma once

#include <cstddef>

namespace brv {

// Takes `bytes` of heap in one go at the start of a run and keeps the heap from
// shrinking, so that the conversions of the run reuse those pages.
void ReserveHeap(std::size_t bytes);

}  // namespace brv
