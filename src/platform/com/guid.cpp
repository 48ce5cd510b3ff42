/*
 * Turns identifiers to and from text, parsing with the same constexpr parser used for literals.
 * Formatting gives the upper-case braced form. new_guid builds a random version-4 identifier.
 */
#include "platform/com/guid.h"

#include <cstdio>
#include <random>

#include "platform/strings.h"

namespace brv::com {

std::optional<Guid> parse_guid(std::string_view braced) { return detail::parse_braced(braced); }

std::optional<Guid> parse_guid(std::u16string_view braced) { return detail::parse_braced(braced); }

std::string format_guid(const Guid& g) {
  char buf[40];
  // 38 characters plus the terminator fit in 40.
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(g.data1), static_cast<unsigned>(g.data2),
                static_cast<unsigned>(g.data3), g.data4[0], g.data4[1], g.data4[2], g.data4[3],
                g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
  return buf;
}

std::u16string format_guid_wide(const Guid& g) { return from_utf8(format_guid(g)); }

Guid new_guid() {
  std::random_device rd;
  Guid g;
  g.data1 = rd();
  const std::uint32_t mid = rd();
  g.data2 = static_cast<std::uint16_t>(mid >> 16);
  // Keeps 12 random bits and sets the version nibble to 4. For example, mid 0xABCD1234 gives data2
  // 0xABCD and data3 0x4234.
  g.data3 = static_cast<std::uint16_t>((mid & 0x0FFF) | 0x4000);
  const std::uint32_t a = rd(), b = rd();
  for (int i = 0; i < 4; ++i) {
    g.data4[i] = static_cast<std::uint8_t>(a >> (8 * i));
    g.data4[4 + i] = static_cast<std::uint8_t>(b >> (8 * i));
  }
  // Sets the top two bits to 10; for example, 0xFF becomes 0xBF.
  g.data4[0] = static_cast<std::uint8_t>((g.data4[0] & 0x3F) | 0x80);
  return g;
}

}  // namespace brv::com
