#pragma once
// The escape table's entries, as the record holds them: their size, and the entries a
// code page alone gives, shared by every conversion that writes it. The table itself is
// built and read by the output stage (output/escape_table.h).
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>

namespace brv {

// Bytes per escape-table entry: up to 10 output bytes and a terminating zero.
inline constexpr std::size_t kEscapeEntrySize = 11;
// U+0000 to U+FFFF; U+FFFF has an (empty) entry so that every unit can be looked up.
inline constexpr std::size_t kEscapeEntries = 65536;

// The entries that come from the output code page alone (kEscapeEntrySize bytes per
// unit), before the ones options set. They never change for a code page and the
// numeric-entities choice, so one object serves every conversion of the process; the
// entries of a block of 256 units are worked out when one of them is first looked up.
class CodePageEscapes {
 public:
  CodePageEscapes(std::uint32_t codePage, bool numericEntities);
  ~CodePageEscapes();
  const char* Entry(char16_t unit) const {
    const char* block = blocks_[unit >> 8].load(std::memory_order_acquire);
    if (!block) block = Fill(unit >> 8);
    return block + static_cast<std::size_t>(unit & 0xFF) * kEscapeEntrySize;
  }

 private:
  const char* Fill(unsigned block) const;
  std::uint32_t codePage_;
  bool numericEntities_;
  mutable std::mutex mutex_;
  mutable std::array<std::atomic<const char*>, 256> blocks_{};
};

// Appends an entry's bytes (up to its terminating zero); most entries are one byte.
inline void AppendEscapeEntry(std::string& out, const char* entry) {
  if (entry[1] == '\0') {
    if (entry[0] != '\0') out.push_back(entry[0]);
  } else {
    out.append(entry, ::strnlen(entry, kEscapeEntrySize));
  }
}

}  // namespace brv
