/*
 * Writes and reads the code text of filename-marker fields. ReadMarkerField skips an optional
 * leading character 19 and a blank, then requires "PRIVATE ", "KZP ", the kind name and "!". It
 * then sorts the value into NoValue, BadValue or Valid using IsBareFileName. ParseMarkerField
 * reduces that outcome to a yes or no.
 */
#include "engine/naming/filename_marker.h"

#include <iterator>

#include <unicode/uchar.h>

namespace brv {
namespace {

constexpr std::u16string_view kKindNames[] = {u"Filename"};

bool IsNameChar(char16_t c) { return c == u'_' || u_isalnum(c); }

}  // namespace

std::u16string MakeMarkerFieldCode(int kind, std::u16string_view value) {
  std::u16string code = u"KZP ";
  // An out-of-range kind writes "KZP !" and the value, which ReadMarkerField reads as NotMarker
  // because an empty name matches no kind.
  if (kind >= 0 && static_cast<std::size_t>(kind) < std::size(kKindNames)) code += kKindNames[kind];
  code += u'!';
  code += value;
  return code;
}

MarkerCode ReadMarkerField(std::u16string_view code, TFieldData& data, std::uint8_t allowedKinds) {
  std::size_t i = 0;
  if (i < code.size() && code[i] == 19) ++i;
  if (i < code.size() && code[i] == u' ') ++i;
  // Keywords and kind names compare with their letter case.
  if (code.substr(i, 8) != u"PRIVATE ") return MarkerCode::NotMarker;
  i += 8;
  if (code.substr(i, 4) != u"KZP ") return MarkerCode::NotMarker;
  i += 4;
  const std::size_t nameStart = i;
  while (i < code.size() && IsNameChar(code[i])) ++i;
  if (i >= code.size() || code[i] != u'!') return MarkerCode::NotMarker;
  const std::u16string_view name = code.substr(nameStart, i - nameStart);
  // Only kind 0 is compared, and bit 0 of allowedKinds must be set; otherwise the code counts as
  // no marker at all.
  if (name != kKindNames[kFilenameMarker] || (allowedKinds & (1u << kFilenameMarker)) == 0)
    return MarkerCode::NotMarker;
  data.Kind = kFilenameMarker;
  // The blank or end mark that closes the code is not part of the value; any other
  // last character is.
  std::u16string_view value = code.substr(i + 1);
  if (!value.empty() && (value.back() == u' ' || value.back() == 21)) value.remove_suffix(1);
  // Value is stored before the checks so that a caller getting BadValue can show it: "…!../a.htm "
  // yields "../a.htm", which is rejected for its "/".
  data.Value.assign(value);
  if (value.empty()) return MarkerCode::NoValue;
  return IsBareFileName(value) ? MarkerCode::Valid : MarkerCode::BadValue;
}

bool ParseMarkerField(std::u16string_view code, TFieldData& data, std::uint8_t allowedKinds) {
  return ReadMarkerField(code, data, allowedKinds) == MarkerCode::Valid;
}

bool IsBareFileName(std::u16string_view name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  for (char16_t c : name)
    if (c < 32 || c == 127 || c == u'/' || c == u'\\' || c == u':') return false;
  return true;
}

}  // namespace brv
