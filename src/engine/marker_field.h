#pragma once
// Filename markers: private Word fields (type 77) whose code names the output file of
// the document part that follows. The add-in inserts and lists them, the part
// splitting finds them; all three agree on the code through these two functions.
#include <cstdint>
#include <string>
#include <string_view>

namespace brv {

inline constexpr std::int32_t kPrivateFieldType = 77;

struct TFieldData {
  int Kind = 0;
  std::int32_t Position = 0;
  std::u16string Value;
};

// "KZP " + kind name ("Filename" for kind 0) + "!" + Value: the text of the field the
// add-in inserts (Word shows its code as "PRIVATE " followed by it).
std::u16string MakeMarkerFieldCode(int kind, std::u16string_view value);
// Parses a private field's code. AllowedKinds is a bit set of kinds (bit 0: kind 0).
// Letter case matters; the value is what follows "!" without the code's last character
// (the blank or mark that closes it), so a value needs two characters left.
bool ParseMarkerField(std::u16string_view code, TFieldData& data, std::uint8_t allowed_kinds = 1);

}  // namespace brv
