#pragma once
// A file stream that gathers small writes in a memory buffer. Stepping back a
// few bytes inside the buffer (to reopen a tag just written) costs no file access.
#include <cstdint>
#include <string>
#include <vector>

namespace brv {

enum TSeekOrigin : int { soBeginning = 0, soCurrent = 1, soEnd = 2 };

class TBufferedFileStream {
 public:
  // Opens FileName for reading and writing, creating it when missing and keeping
  // its content. Raises EOSError on failure.
  explicit TBufferedFileStream(const std::string& file_name);
  // Flushes and cuts the file at the write position; errors are lost here, so
  // writers call Close to learn of them.
  ~TBufferedFileStream();
  TBufferedFileStream(const TBufferedFileStream&) = delete;
  TBufferedFileStream& operator=(const TBufferedFileStream&) = delete;

  std::int64_t GetPosition() const;
  std::int64_t GetSize() const;
  void Write(const void* data, std::size_t count);
  void Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }
  // Reads from the file at the file pointer (pending bytes are not seen); returns
  // the number of bytes read.
  std::size_t Read(void* data, std::size_t count);
  // Reads exactly Count bytes or raises EOSError.
  void ReadBuffer(void* data, std::size_t count);
  std::int64_t Seek(std::int64_t offset, int origin);
  void SetSize(std::int64_t new_size);
  void Flush();
  void SetBufferSize(std::size_t size);
  // Flushes, cuts the file at the write position and closes it; raises on failure.
  void Close();

  std::size_t BufferSize() const { return buffer_.size(); }
  std::size_t PendingCount() const { return pending_; }

 private:
  std::int64_t file_pointer() const { return file_pos_; }
  std::string name_;
  std::int64_t file_pos_ = 0;  // kept here, so stepping back costs no system call
  int fd_ = -1;
  std::vector<char> buffer_;
  std::size_t pending_ = 0;
};

}  // namespace brv
