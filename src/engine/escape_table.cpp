#include "engine/escape_table.h"

#include <array>
#include <charconv>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/alg_state.h"
#include "engine/codepage_port.h"
#include "engine/html_writer.h"
#include "engine/scope_guard.h"

namespace brv {
namespace {

std::string NumericEntity(std::uint32_t code) { return "&#" + std::to_string(code) + ";"; }

bool IsHigh(char16_t u) { return IsHighSurrogate(u); }
bool IsLow(char16_t u) { return IsLowSurrogate(u); }

// The entry of a unit, or null when no table was built (every entry empty).
const char* EntryOf(char16_t unit) {
  const std::size_t offset = static_cast<std::size_t>(unit) * kEscapeEntrySize;
  if (unit < 256) return State.EscapeLow.data() + offset;
  if (!State.EscapeOwn.empty()) return State.EscapeOwn.data() + offset;
  return State.EscapeShared ? State.EscapeShared->data() + offset : nullptr;
}

std::string PairInCodePage(std::uint32_t cp, char16_t high, char16_t low) {
  if (Opt().UseNumericEntities)
    return NumericEntity(static_cast<std::uint32_t>(SurrogatePairToCodePoint(high, low)));
  return CharToCodePage(cp, high, low, true);
}

}  // namespace

void SetEscapeEntry(char16_t unit, std::string_view bytes) {
  char* e = nullptr;
  if (unit < 256) {
    e = State.EscapeLow.data() + static_cast<std::size_t>(unit) * kEscapeEntrySize;
  } else {
    if (State.EscapeOwn.empty()) {
      if (State.EscapeShared)
        State.EscapeOwn = *State.EscapeShared;
      else
        State.EscapeOwn.assign(kEscapeEntries * kEscapeEntrySize, '\0');
    }
    e = State.EscapeOwn.data() + static_cast<std::size_t>(unit) * kEscapeEntrySize;
  }
  std::size_t n = std::min(bytes.size(), kEscapeEntrySize - 1);
  std::memset(e, 0, kEscapeEntrySize);
  std::memcpy(e, bytes.data(), n);
}

std::string_view EscapeEntry(char16_t unit) {
  const char* e = EntryOf(unit);
  return e ? std::string_view(e, ::strnlen(e, kEscapeEntrySize)) : std::string_view();
}

namespace {

// "&#N;" straight into a table entry (the entry is already zero-filled).
void PutNumericEntity(char* e, std::uint32_t code) {
  *e++ = '&';
  *e++ = '#';
  e = std::to_chars(e, e + 8, code).ptr;
  *e = ';';
}

// The UTF-8 form of a unit that is no surrogate, straight into a table entry.
void PutUtf8(char* e, char16_t u) {
  if (u < 0x80) {
    e[0] = static_cast<char>(u);
  } else if (u < 0x800) {
    e[0] = static_cast<char>(0xC0 | (u >> 6));
    e[1] = static_cast<char>(0x80 | (u & 0x3F));
  } else {
    e[0] = static_cast<char>(0xE0 | (u >> 12));
    e[1] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    e[2] = static_cast<char>(0x80 | (u & 0x3F));
  }
}

void PutBytes(char* e, std::string_view bytes) { std::memcpy(e, bytes.data(), bytes.size()); }

}  // namespace

// The entries that come from the code page alone, before the ones options set.
void FillCodePageEntries(std::vector<char>& table, std::uint32_t cp, bool numericEntities) {
  table.assign(kEscapeEntries * kEscapeEntrySize, '\0');
  // A code page that cannot be converted leaves every unit without bytes.
  const BmpUnitBytes* encoded = cp == 65001 ? nullptr : EncodeBmpUnits(cp);
  for (std::uint32_t u = 0; u < 0xFFFF; ++u) {
    const char16_t unit = static_cast<char16_t>(u);
    if (IsHigh(unit) || IsLow(unit)) continue;
    char* e = table.data() + static_cast<std::size_t>(u) * kEscapeEntrySize;
    if (u >= 128 && numericEntities) {
      PutNumericEntity(e, u);
      continue;
    }
    if (cp == 65001) {
      PutUtf8(e, unit);
      continue;
    }
    const std::string_view bytes = encoded ? encoded->Of(unit) : std::string_view();
    if ((bytes.empty() && u != 0) || bytes.size() >= kEscapeEntrySize)
      PutNumericEntity(e, u);
    else
      PutBytes(e, bytes);
  }
}

namespace {

// The code page's entries never change for a code page and the numeric-entities choice:
// they are worked out once per process and shared by the conversions.
std::shared_ptr<const std::vector<char>> CodePageEntries(std::uint32_t cp, bool numericEntities) {
  static std::mutex mutex;
  static std::map<std::pair<std::uint32_t, bool>, std::shared_ptr<const std::vector<char>>> built;
  std::lock_guard lock(mutex);
  auto& entry = built[{cp, numericEntities}];
  if (!entry) {
    auto table = std::make_shared<std::vector<char>>();
    FillCodePageEntries(*table, cp, numericEntities);
    entry = std::move(table);
  }
  return entry;
}

}  // namespace

void BuildEscapeTable() {
  const EngineOptions& o = Opt();
  const std::uint32_t cp = OutputCodePage(o.OutputEncoding);
  State.EscapeShared = CodePageEntries(cp, o.UseNumericEntities);
  State.EscapeOwn.clear();
  std::memcpy(State.EscapeLow.data(), State.EscapeShared->data(), State.EscapeLow.size());
  // U+FFFF is a non-character; its entry stays empty so it is dropped.
  for (char16_t u = 0; u < 32; ++u) SetEscapeEntry(u, "");
  SetEscapeEntry(0, o.SecondSpaceAsNBSP ? "&nbsp;" : "");
  SetEscapeEntry(12, "<br" + State.EmptyTagEnd.substr(0, 1));
  SetEscapeEntry(9, o.TabAsSpace ? " " : "");
  SetEscapeEntry(160, "&nbsp;");
  SetEscapeEntry(62, "&gt;");
  SetEscapeEntry(60, "&lt;");
  SetEscapeEntry(38, "&amp;");
  State.DefaultChar = CodePageDefaultChar(cp);
}

std::string EscapeText(std::u16string_view text) {
  const std::uint32_t cp = OutputCodePage(Opt().OutputEncoding);
  std::string buffer;
  int used = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    if (IsHigh(u)) {
      if (i + 1 < text.size() && IsLow(text[i + 1])) {
        AppendToBuffer(buffer, PairInCodePage(cp, u, text[i + 1]), used);
        ++i;
      }
      continue;  // a lone high surrogate is dropped
    }
    if (IsLow(u)) continue;
    AppendToBuffer(buffer, EscapeEntry(u), used);
  }
  buffer.resize(static_cast<std::size_t>(used));
  return buffer;
}

std::string EncodeMarkupText(std::u16string_view text) {
  static constexpr std::array<char16_t, 6> kUnits = {60, 62, 38, 34, 13, 10};
  std::array<std::string, 6> kept;
  for (std::size_t i = 0; i < kUnits.size(); ++i) kept[i] = std::string(EscapeEntry(kUnits[i]));
  ScopeGuard restore([&] {
    for (std::size_t i = 0; i < kUnits.size(); ++i) SetEscapeEntry(kUnits[i], kept[i]);
  });
  for (char16_t u : kUnits) SetEscapeEntry(u, std::string(1, static_cast<char>(u)));
  return EscapeText(text);
}

std::string EscapeAnsiText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 128)
      out += EscapeEntry(b);
    else
      out += c;
  }
  return out;
}

}  // namespace brv
