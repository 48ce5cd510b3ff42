#pragma once
// The buffer that receives the body while the document is walked: for a document,
// memory up to kMemoryLimit bytes and then a private temporary file (a large body is
// never held in memory; a small one costs no file); memory for a selection. Either
// way nothing is left behind when it is destroyed.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace brv {

class BodyBuffer {
 public:
  static std::unique_ptr<BodyBuffer> InMemory();
  // The body held in memory until it grows past kMemoryLimit, then in a new file in
  // the temporary folder, without a name where the file system allows it, else in a
  // private folder there; Write throws EConvertException when it cannot be made.
  static std::unique_ptr<BodyBuffer> InTempFile();
  static constexpr std::size_t kMemoryLimit = 64 * 1024;
  ~BodyBuffer();
  BodyBuffer(const BodyBuffer&) = delete;
  BodyBuffer& operator=(const BodyBuffer&) = delete;

  void Write(std::string_view bytes);
  std::uint64_t Size() const { return size_; }
  // Drops the bytes from Size down to NewSize (used to rewrite the tag written last).
  void Truncate(std::uint64_t newSize);
  // The last N bytes (fewer when the buffer is shorter).
  std::string Tail(std::size_t n);
  void Clear() { Truncate(0); }
  // Hands the whole content to Sink in blocks of 8192 bytes.
  template <class Sink>
  void CopyTo(Sink&& sink);

 private:
  BodyBuffer() = default;
  void OpenTempFile();
  // Moves the bytes held in memory into a new temporary file.
  void Spill();
  void ReadAt(std::uint64_t offset, char* out, std::size_t n);
  std::string memory_;
  std::FILE* file_ = nullptr;
  std::string path_, folder_;
  std::uint64_t size_ = 0;
  bool at_end_ = true;  // the file's position is at its end (a fresh file's is)
  bool spill_ = false;  // moves to a file past kMemoryLimit
};

template <class Sink>
void BodyBuffer::CopyTo(Sink&& sink) {
  if (!file_) {
    for (std::size_t pos = 0; pos < memory_.size(); pos += 8192)
      sink(std::string_view(memory_).substr(pos, 8192));
    return;
  }
  char block[8192];
  for (std::uint64_t pos = 0; pos < size_;) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof block, size_ - pos));
    ReadAt(pos, block, n);
    sink(std::string_view(block, n));
    pos += n;
  }
}

}  // namespace brv
