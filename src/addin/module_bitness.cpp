#include "addin/module_bitness.h"

#include <array>
#include <cstdint>
#include <fstream>

namespace brv {

namespace {

template <std::size_t N>
bool read_at(std::ifstream& in, std::uint64_t offset, std::array<std::uint8_t, N>& out) {
  in.clear();
  in.seekg(static_cast<std::streamoff>(offset));
  in.read(reinterpret_cast<char*>(out.data()), N);
  return static_cast<std::size_t>(in.gcount()) == N;
}

}  // namespace

bool is_module_64bit(const std::string& utf8_path) {
  std::ifstream in(utf8_path, std::ios::binary);
  if (!in) return false;
  std::array<std::uint8_t, 64> dos{};
  if (!read_at(in, 0, dos) || dos[0] != 'M' || dos[1] != 'Z') return false;
  const std::uint32_t nt_offset = dos[0x3C] | (dos[0x3D] << 8) | (dos[0x3E] << 16) |
                                  (static_cast<std::uint32_t>(dos[0x3F]) << 24);
  // Signature (4), file header (20), then the optional header's magic (2).
  std::array<std::uint8_t, 26> nt{};
  if (!read_at(in, nt_offset, nt)) return false;
  if (nt[0] != 'P' || nt[1] != 'E' || nt[2] != 0 || nt[3] != 0) return false;
  const unsigned magic = nt[24] | (nt[25] << 8);
  return magic == 0x20B;
}

}  // namespace brv
