#pragma once
// Rounding as the conversions measure: halves go to the even neighbour, which is what the
// default floating-point mode does, so sizes come out the same on every machine.
#include <cmath>

namespace brv {

inline int RoundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace brv
