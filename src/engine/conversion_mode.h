#pragma once
// What a run converts: the whole document, or the selection of its active window.
#include <cstdint>

namespace brv {

enum class ConversionMode : std::uint8_t {
  Document = 0,
  // The selection of the document's active window, into the caller's buffer.
  Selection = 1,
};

}  // namespace brv
