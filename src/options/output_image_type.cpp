#include "options/output_image_type.h"

namespace brv {

const EnumType kTOutputImageType{"TOutputImageType", {"itGIF", "itPNG", "itJPEG"}};

}  // namespace brv
