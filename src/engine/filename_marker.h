#pragma once
// Filename markers: private Word fields that name the file of the part beginning at
// them. The code Word keeps for one reads "PRIVATE ", "KZP ", a kind name, "!" and
// the value; the add-in writes the markers, the engine reads them when it splits.
#include <cstdint>
#include <string>
#include <string_view>

namespace brv {

// Word's type number of a private field.
inline constexpr int kPrivateFieldType = 77;
// Marker kinds: 0 "Filename" is the only one.
inline constexpr int kFilenameMarker = 0;

struct TFieldData {
  int Kind = 0;
  int Reserved = 0;
  std::u16string Value;
};

// The text to insert as a private field's code: "KZP " + kind name + "!" + Value.
std::u16string MakeMarkerFieldCode(int kind, std::u16string_view value);

// Reads a private field's code (Word's form, with or without the field-begin mark and
// the blanks around it). AllowedKinds is a set of kind numbers 0 to 7 (bit k for kind k).
// Kind is set once the kind is known, also when the value then turns out missing.
bool ParseMarkerField(std::u16string_view code, TFieldData& data, std::uint8_t allowedKinds);

}  // namespace brv
