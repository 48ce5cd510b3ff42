#include "engine/field_codes.h"

#include <unicode/uchar.h>

namespace brv {

bool ParseRefField(std::u16string_view code, std::u16string& bookmarkName) {
  bookmarkName.clear();
  std::size_t i = 0;
  if (i < code.size() && code[i] == 19) ++i;
  if (i < code.size() && code[i] == u' ') ++i;
  if (code.substr(i, 4) != u"REF ") return false;
  i += 4;
  while (i < code.size()) {
    const char16_t c = code[i];
    const bool ascii = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    if (!(c == u'_' || ascii || (c > 0x7F && !(c >= 0xD800 && c <= 0xDFFF) && u_isalnum(c)))) break;
    bookmarkName += c;
    ++i;
  }
  return !bookmarkName.empty();
}

}  // namespace brv
