#pragma once
// The picture formats of the output, shared by the options and the report records.
#include "options/property.h"

namespace brv {

enum class TOutputImageType { itGIF, itPNG, itJPEG };
extern const EnumType kTOutputImageType;

}  // namespace brv
