#include "base/exceptions.h"

#include <cstring>

namespace brv {

EOSError os_error(int code, std::u16string_view what, std::u16string_view path) {
  std::u16string text(what);
  if (!path.empty()) text += u" \"" + std::u16string(path) + u"\"";
  text += u": " + from_utf8(std::strerror(code));
  return EOSError(code, text);
}

}  // namespace brv
