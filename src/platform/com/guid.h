#pragma once
// 128-bit class and interface identifiers in the registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace brv::com {

struct Guid {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  std::array<std::uint8_t, 8> data4{};

  friend constexpr bool operator==(const Guid&, const Guid&) = default;
  friend constexpr auto operator<=>(const Guid&, const Guid&) = default;
};

namespace detail {
constexpr int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Shared by the run-time parser and the compile-time literal; accepts only the braced form.
template <typename Char>
constexpr std::optional<Guid> parse_braced(std::basic_string_view<Char> text) {
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return std::nullopt;
  constexpr std::size_t dashes[] = {9, 14, 19, 24};
  std::array<std::uint8_t, 16> bytes{};
  std::size_t n = 0;
  for (std::size_t i = 1; i < 37;) {
    bool is_dash = false;
    for (std::size_t d : dashes) is_dash = is_dash || d == i;
    if (is_dash) {
      if (text[i] != '-') return std::nullopt;
      ++i;
      continue;
    }
    if (text[i] > 0x7f || text[i + 1] > 0x7f) return std::nullopt;
    const int hi = hex_value(static_cast<char>(text[i]));
    const int lo = hex_value(static_cast<char>(text[i + 1]));
    if (hi < 0 || lo < 0 || n >= 16) return std::nullopt;
    bytes[n++] = static_cast<std::uint8_t>(hi * 16 + lo);
    i += 2;
  }
  if (n != 16) return std::nullopt;
  Guid g;
  g.data1 = (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) |
            (std::uint32_t(bytes[2]) << 8) | bytes[3];
  g.data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
  g.data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
  for (std::size_t i = 0; i < 8; ++i) g.data4[i] = bytes[8 + i];
  return g;
}
}  // namespace detail

// Compile-time identifier from a braced literal; a malformed literal does not compile.
consteval Guid make_guid(std::string_view braced) {
  auto g = detail::parse_braced(braced);
  if (!g) throw "malformed GUID literal";
  return *g;
}

inline constexpr Guid kNullGuid{};

std::optional<Guid> parse_guid(std::string_view braced);
std::optional<Guid> parse_guid(std::u16string_view braced);
// Upper-case hexadecimal with braces, as the registry shows identifiers.
std::string format_guid(const Guid& g);
std::u16string format_guid_wide(const Guid& g);
// A fresh random (version 4) identifier.
Guid new_guid();

}  // namespace brv::com

template <>
struct std::hash<brv::com::Guid> {
  std::size_t operator()(const brv::com::Guid& g) const noexcept {
    std::size_t h = g.data1;
    h = h * 31 + g.data2;
    h = h * 31 + g.data3;
    for (auto b : g.data4) h = h * 31 + b;
    return h;
  }
};
