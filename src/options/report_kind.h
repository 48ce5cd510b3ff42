#pragma once
// The kinds of problem a conversion reports and survives (its report items), and the
// sink through which a step that does not hold the conversion reports them.
#include <cstdint>
#include <functional>
#include <string>

namespace brv {

// Each kind keeps the number it has always had (the gaps too): the items' readers and
// the tests written against them know the kinds by these numbers.
enum class ReportKind : std::uint8_t {
  MissingAlt = 0,   // a picture without an alt text
  ItemProblem = 3,  // one item went wrong; the conversion went on without it
  Processing = 4,   // an error or warning of the processing
  BatchEntry = 5,   // the batch entry itself failed (closing the document, an unknown exception)
};

using ReportSink = std::function<void(ReportKind kind, const std::u16string& text)>;

}  // namespace brv
