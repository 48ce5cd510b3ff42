#include "heap_reserve.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path fresh_dir() {
  const fs::path dir = fs::temp_directory_path() / ("brv-heap-reserve-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::string file_of(const fs::path& dir, const std::string& name, std::uintmax_t size) {
  const fs::path p = dir / name;
  std::ofstream(p, std::ios::binary).close();
  fs::resize_file(p, size);
  return p.string();
}

}  // namespace

// The reserve is a base for any run with a document to convert plus a share of the
// inputs' sizes; it counts nothing for what cannot be a document and never passes the
// cap, even for a file too large to multiply.
TEST(HeapReserve, FollowsTheInputsUpToTheCap) {
  const fs::path dir = fresh_dir();
  const std::string small = file_of(dir, "small.docx", 1000);
  const std::string empty = file_of(dir, "empty.docx", 0);
  const std::string huge = file_of(dir, "huge.docx", std::uintmax_t{1} << 40);  // sparse
  const std::string missing = (dir / "missing.docx").string();
  constexpr std::size_t cap = std::size_t{4} << 20;

  constexpr std::size_t base = std::size_t{768} << 10;  // what any converting run takes

  EXPECT_EQ(brv::HeapReserveFor({}, cap), 0u);
  EXPECT_EQ(brv::HeapReserveFor({missing, dir.string()}, cap), 0u);
  EXPECT_EQ(brv::HeapReserveFor({empty}, cap), base);
  EXPECT_EQ(brv::HeapReserveFor({small}, cap), base + 64000u);
  EXPECT_EQ(brv::HeapReserveFor({small, empty, missing, dir.string(), small}, cap), base + 128000u);
  EXPECT_EQ(brv::HeapReserveFor({small}, base / 2), base / 2);
  EXPECT_EQ(brv::HeapReserveFor({small, huge, small}, cap), cap);
  EXPECT_EQ(brv::HeapReserveFor(std::vector<std::string>(100, small), cap), cap);
  fs::remove_all(dir);
}
