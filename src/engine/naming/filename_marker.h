#pragma once
// Filename markers: private Word fields that name the file of the part beginning at
// them. The code Word keeps for one reads "PRIVATE ", "KZP ", a kind name, "!" and
// the value, usually with a blank before and after the whole code. The add-in writes
// the markers, the engine reads them when it splits; both go through this code so
// that they agree.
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

// What a private field's code turned out to be.
enum class MarkerCode {
  NotMarker,  // no marker of an allowed kind
  NoValue,    // a marker whose value is empty
  BadValue,   // a marker whose value is no bare file name (Data.Value holds it)
  Valid,
};

// Reads a private field's code (Word's form, with or without the field-begin mark and
// the blanks around it). AllowedKinds is a set of kind numbers 0 to 7 (bit k for kind
// k). Data.Kind is set once the kind is known, Data.Value once the value is read.
MarkerCode ReadMarkerField(std::u16string_view code, TFieldData& data, std::uint8_t allowedKinds);

// True only for a valid marker (ReadMarkerField's Valid).
bool ParseMarkerField(std::u16string_view code, TFieldData& data, std::uint8_t allowedKinds);

// A name that stays inside the folder it is joined to: not empty, no separator, no
// drive, no "." or "..", no control character.
bool IsBareFileName(std::u16string_view name);

}  // namespace brv
