/*
 * Returns the template text unchanged; the template name, file name and part record are not read.
 */
#include "engine/template_vars.h"

namespace brv {

std::u16string ExpandTemplate(std::u16string_view text, std::u16string_view /*templateName*/,
                              std::u16string_view /*fileName*/, const TParagraphInfo2* /*partInfo*/) {
  return std::u16string(text);
}

}  // namespace brv
