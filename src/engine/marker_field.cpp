/*
 * Writes and parses the code text of filename-marker fields. MakeMarkerFieldCode builds "KZP ",
 * the kind name, "!" and the value. ParseMarkerField accepts the same text behind Word's "PRIVATE
 * " prefix and fills TFieldData only on success.
 */
#include "engine/marker_field.h"

#include <unicode/uchar.h>

namespace brv {

namespace {

constexpr std::u16string_view kKindNames[] = {u"Filename"};

bool IsNameChar(char16_t c) { return c == u'_' || u_isalnum(static_cast<UChar32>(c)); }

}  // namespace

std::u16string MakeMarkerFieldCode(int kind, std::u16string_view value) {
  std::u16string code = u"KZP ";
  // A kind outside the table adds no name, so the code reads "KZP !" plus the value, and
  // ParseMarkerField rejects that because an empty name matches no kind.
  if (kind >= 0 && kind < static_cast<int>(std::size(kKindNames))) code += kKindNames[kind];
  code += u'!';
  code += value;
  return code;
}

bool ParseMarkerField(std::u16string_view code, TFieldData& data, std::uint8_t allowed_kinds) {
  std::size_t i = 0;
  if (i < code.size() && code[i] == 0x13) ++i;
  if (i < code.size() && code[i] == u' ') ++i;
  if (code.substr(i, 8) != u"PRIVATE ") return false;
  i += 8;
  if (code.substr(i, 4) != u"KZP ") return false;
  i += 4;
  const std::size_t name_start = i;
  while (i < code.size() && IsNameChar(code[i])) ++i;
  if (i >= code.size() || code[i] != u'!') return false;
  const std::u16string_view name = code.substr(name_start, i - name_start);
  int kind = -1;
  for (int k = 0; k < static_cast<int>(std::size(kKindNames)); ++k)
    if (name == kKindNames[k]) kind = k;
  if (kind < 0 || !(allowed_kinds & (1u << kind))) return false;
  data.Kind = kind;
  const std::u16string_view rest = code.substr(i + 1);
  // Rest holds the value plus one closing character, which is cut: "a.htm " gives Value "a.htm". A
  // rest of one character or none fails.
  if (rest.size() < 2) return false;
  data.Value = std::u16string(rest.substr(0, rest.size() - 1));
  return true;
}

}  // namespace brv
