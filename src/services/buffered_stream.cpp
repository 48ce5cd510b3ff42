/*
 * Wraps a POSIX file descriptor in a write buffer whose logical position is file_pos_ + pending_.
 * Write fills buffer_, and Flush writes the pending bytes at the descriptor's offset, advancing
 * file_pos_. Seek either shortens the pending bytes or flushes and moves the descriptor. Close
 * flushes, truncates at file_pos_ and closes; the destructor calls it and only logs failures.
 */
#include "services/buffered_stream.h"
#include "services/debug_trace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/strings.h"
#include "base/exceptions.h"
#include "base/format.h"

namespace brv {

// The file is opened read-write and created with mode 0666 (subject to the umask) but not
// truncated; Close does the cutting.
TBufferedFileStream::TBufferedFileStream(const std::string& file_name) : name_(file_name), buffer_(8192) {
  fd_ = ::open(file_name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) throw os_error(errno, u"Cannot open file", from_utf8(file_name));
}

TBufferedFileStream::~TBufferedFileStream() {
  try {
    Close();
  } catch (const std::exception& e) {
    // Writers that need the data call Close() themselves and see its error; this is
    // the clean-up after an earlier failure.
    DebugOutError(u"Buffered file not closed", e);
  }
}

std::int64_t TBufferedFileStream::GetPosition() const {
  return file_pointer() + static_cast<std::int64_t>(pending_);
}

std::int64_t TBufferedFileStream::GetSize() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) throw os_error(errno, u"Cannot read the size of file", from_utf8(name_));
  // Counts pending bytes as if they were already in the file.
  return st.st_size + static_cast<std::int64_t>(pending_);
}

void TBufferedFileStream::Write(const void* data, std::size_t count) {
  const char* p = static_cast<const char*>(data);
  // Example with the 8192-byte buffer: pending 8000 and count 500 copy 192 bytes, flush the full
  // buffer, then store the other 308.
  while (pending_ + count > buffer_.size()) {
    std::size_t room = buffer_.size() - pending_;
    std::memcpy(buffer_.data() + pending_, p, room);
    pending_ = buffer_.size();
    p += room;
    count -= room;
    Flush();
  }
  if (count) std::memcpy(buffer_.data() + pending_, p, count);
  pending_ += count;
}

void TBufferedFileStream::Flush() {
  std::size_t done = 0;
  // write may accept fewer bytes than asked; the loop continues from where it stopped and retries
  // on EINTR.
  while (done < pending_) {
    ssize_t n = ::write(fd_, buffer_.data() + done, pending_ - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      // Keep what was not written, so the stream stays consistent.
      std::memmove(buffer_.data(), buffer_.data() + done, pending_ - done);
      pending_ -= done;
      throw os_error(e, u"Cannot write to file", from_utf8(name_));
    }
    done += static_cast<std::size_t>(n);
    file_pos_ += n;
  }
  pending_ = 0;
}

std::size_t TBufferedFileStream::Read(void* data, std::size_t count) {
  std::size_t done = 0;
  char* p = static_cast<char*>(data);
  // Stops early only at end of file (read returns 0), so a short count means the file ended.
  while (done < count) {
    ssize_t n = ::read(fd_, p + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw os_error(errno, u"Cannot read from file", from_utf8(name_));
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
    file_pos_ += n;
  }
  return done;
}

void TBufferedFileStream::ReadBuffer(void* data, std::size_t count) {
  if (Read(data, count) != count) throw EOSError(EIO, u"Stream read error: \"" + from_utf8(name_) + u"\"");
}

std::int64_t TBufferedFileStream::Seek(std::int64_t offset, int origin) {
  if (offset == 0 && origin == soCurrent) return GetPosition();
  std::int64_t pos = GetPosition();
  std::int64_t target;
  switch (origin) {
    case soBeginning:
      target = offset;
      break;
    case soCurrent:
      target = pos + offset;
      break;
    case soEnd:
      target = GetSize() + offset;
      break;
    default:
      throw WideException(format_or(u"TBufferedFileStream.Seek: Invalid Origin (%d)",
                                    u"TBufferedFileStream.Seek: Invalid Origin (%d)", {origin}));
  }
  // A step back that stays inside the pending bytes only shortens them; going back
  // over all of them (a rewind to read the file back) writes them first.
  if (target <= pos && pos - target < static_cast<std::int64_t>(pending_)) {
    // Example: position 100 with 10 pending; Seek(95, soBeginning) leaves 5 pending and returns
    // 95, while Seek(90) reaches past the buffer and flushes, then seeks.
    pending_ -= static_cast<std::size_t>(pos - target);
    return target;
  }
  if (target < 0) throw EOSError(EINVAL, u"Invalid stream position in \"" + from_utf8(name_) + u"\"");
  Flush();
  if (::lseek(fd_, target, SEEK_SET) < 0) throw os_error(errno, u"Cannot seek in file", from_utf8(name_));
  file_pos_ = target;
  return target;
}

void TBufferedFileStream::SetSize(std::int64_t new_size) {
  // Seeking to new_size first means that after the flush and truncation the write position is the
  // new end.
  Seek(new_size, soBeginning);
  Flush();
  if (::ftruncate(fd_, new_size) != 0) throw os_error(errno, u"Cannot set the size of file", from_utf8(name_));
}

void TBufferedFileStream::SetBufferSize(std::size_t size) {
  // A zero size becomes 1 so Write always has room to make progress; pending bytes that would not
  // fit are flushed before the resize would drop them.
  if (size == 0) size = 1;
  if (pending_ > size) Flush();
  buffer_.resize(size);
}

void TBufferedFileStream::Close() {
  if (fd_ < 0) return;
  int fd = fd_;
  try {
    Flush();
    // Cutting at file_pos_ removes whatever the file held beyond the write position, such as
    // content it had when opened.
    if (::ftruncate(fd, file_pos_) != 0) throw os_error(errno, u"Cannot set the size of file", from_utf8(name_));
  } catch (...) {
    // fd_ is cleared before closing on both paths, so a later Close, including the destructor's,
    // returns at once instead of closing the descriptor again.
    fd_ = -1;
    ::close(fd);
    throw;
  }
  fd_ = -1;
  if (::close(fd) != 0) throw os_error(errno, u"Cannot close file", from_utf8(name_));
}

}  // namespace brv
