#include "engine/filename_marker.h"

#include <unicode/uchar.h>

namespace brv {
namespace {

constexpr std::u16string_view kKindNames[] = {u"Filename"};

bool IsNameChar(char16_t c) { return c == u'_' || u_isalnum(c); }

}  // namespace

std::u16string MakeMarkerFieldCode(int kind, std::u16string_view value) {
  std::u16string code = u"KZP ";
  if (kind >= 0 && static_cast<std::size_t>(kind) < std::size(kKindNames)) code += kKindNames[kind];
  code += u'!';
  code += value;
  return code;
}

bool ParseMarkerField(std::u16string_view code, TFieldData& data, std::uint8_t allowedKinds) {
  std::size_t i = 0;
  if (i < code.size() && code[i] == 19) ++i;
  if (i < code.size() && code[i] == u' ') ++i;
  // Keywords and kind names compare with their letter case.
  if (code.substr(i, 8) != u"PRIVATE ") return false;
  i += 8;
  if (code.substr(i, 4) != u"KZP ") return false;
  i += 4;
  const std::size_t nameStart = i;
  while (i < code.size() && IsNameChar(code[i])) ++i;
  if (i >= code.size() || code[i] != u'!') return false;
  const std::u16string_view name = code.substr(nameStart, i - nameStart);
  if (name != kKindNames[kFilenameMarker] || (allowedKinds & (1u << kFilenameMarker)) == 0) return false;
  data.Kind = kFilenameMarker;
  // The value runs to the character before the one that closes the code.
  const std::u16string_view rest = code.substr(i + 1);
  if (rest.size() < 2) return false;
  data.Value.assign(rest.substr(0, rest.size() - 1));
  return true;
}

}  // namespace brv
