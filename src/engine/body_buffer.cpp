/*
 * Collects the body in a string and, for a buffer made by InTempFile, moves it to a temporary file
 * once it passes kMemoryLimit; from then on every byte goes through the file. Size tracks the
 * logical length in both modes, and Truncate, Tail and CopyTo work from it. The at_end_ flag
 * records whether the stream position is already at the end, so Write seeks only after a read or
 * truncation has moved it. The destructor closes the stream and removes any named file and folder
 * that OpenTempFile created.
 */
#include "engine/body_buffer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "base/exceptions.h"
#include "platform/strings.h"

namespace brv {
namespace {

// Reads errno, so call it straight after the failing call, before anything else can change errno.
[[noreturn]] void ThrowIo(const char* what) {
  throw WideException(from_utf8(std::string(what) + ": " + std::strerror(errno)));
}

}  // namespace

std::unique_ptr<BodyBuffer> BodyBuffer::InMemory() { return std::unique_ptr<BodyBuffer>(new BodyBuffer()); }

std::unique_ptr<BodyBuffer> BodyBuffer::InTempFile() {
  std::unique_ptr<BodyBuffer> b(new BodyBuffer());
  b->spill_ = true;
  return b;
}

void BodyBuffer::Spill() {
  OpenTempFile();
  if (!memory_.empty() && std::fwrite(memory_.data(), 1, memory_.size(), file_) != memory_.size())
    ThrowIo("Buffer write failed");
  // Swapping with an empty string frees the storage, where clear() would keep a capacity of more
  // than 64 KiB.
  std::string().swap(memory_);
  at_end_ = true;
}

void BodyBuffer::OpenTempFile() {
  std::error_code ec;
  std::string tmp = std::filesystem::temp_directory_path(ec).string();
  if (ec || tmp.empty()) tmp = "/tmp";
  // A file without a name where the file system allows it: nothing to clean up, ever.
  const int unnamed = ::open(tmp.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  // O_TMPFILE gives a file with no directory entry. When that fails, or fdopen does, a named file
  // is made instead.
  if (unnamed >= 0) {
    file_ = ::fdopen(unnamed, "w+b");
    if (file_) {
      std::setvbuf(file_, nullptr, _IOFBF, 8192);
      return;
    }
    ::close(unnamed);
  }
  // The named file goes in a private mkdtemp folder, and both paths are kept so the destructor can
  // remove them.
  std::string folder = tmp + "/brvXXXXXX";
  if (!::mkdtemp(folder.data()))
    throw EConvertException(u"Could not create temporary buffer file in folder\r\n" + from_utf8(tmp));
  folder_ = folder;
  std::string path = folder + "/HTMXXXXXX";
  const int fd = ::mkstemp(path.data());
  if (fd < 0)
    throw EConvertException(u"Could not create temporary buffer file in folder\r\n" + from_utf8(folder));
  path_ = path;
  file_ = ::fdopen(fd, "w+b");
  if (!file_) {
    ::close(fd);
    throw EConvertException(u"Could not create temporary buffer file in folder\r\n" + from_utf8(folder));
  }
  std::setvbuf(file_, nullptr, _IOFBF, 8192);
}

// The file is unlinked before its folder because rmdir removes only an empty folder. For an
// unnamed file both paths are empty.
BodyBuffer::~BodyBuffer() {
  if (file_) std::fclose(file_);
  if (!path_.empty()) ::unlink(path_.c_str());
  if (!folder_.empty()) ::rmdir(folder_.c_str());
}

void BodyBuffer::Write(std::string_view bytes) {
  if (bytes.empty()) return;
  if (!file_) {
    memory_.append(bytes);
    // Spilling happens on the write that first passes the limit: 65,536 bytes stay in memory, and
    // 65,537 go to the file.
    if (spill_ && memory_.size() > kMemoryLimit) Spill();
  } else {
    // Seeking costs system calls even where the stream already is; only a read or a
    // truncation moves it away from the end.
    if (!at_end_ && std::fseek(file_, 0, SEEK_END) != 0) ThrowIo("Buffer seek failed");
    at_end_ = true;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) ThrowIo("Buffer write failed");
  }
  size_ += bytes.size();
}

void BodyBuffer::Truncate(std::uint64_t newSize) {
  if (newSize >= size_) return;
  if (!file_) {
    memory_.resize(static_cast<std::size_t>(newSize));
  } else {
    // Buffered writes are flushed first, or they could land past NewSize after ftruncate. The
    // position may now lie past the new end.
    if (std::fflush(file_) != 0) ThrowIo("Buffer flush failed");
    at_end_ = false;
    if (::ftruncate(::fileno(file_), static_cast<off_t>(newSize)) != 0) ThrowIo("Buffer truncate failed");
  }
  size_ = newSize;
}

std::string BodyBuffer::Tail(std::size_t n) {
  // Example: with Size 10 and N 4 it reads bytes 6 to 9; with N 20 it returns all 10 bytes.
  const std::size_t len = static_cast<std::size_t>(std::min<std::uint64_t>(n, size_));
  std::string out(len, '\0');
  ReadAt(size_ - len, out.data(), len);
  return out;
}

void BodyBuffer::ReadAt(std::uint64_t offset, char* out, std::size_t n) {
  if (n == 0) return;
  if (!file_) {
    std::memcpy(out, memory_.data() + offset, n);
    return;
  }
  // The flush makes pending writes visible to fread. A C stream needs a flush or seek between
  // writing and reading.
  if (std::fflush(file_) != 0) ThrowIo("Buffer flush failed");
  at_end_ = false;
  if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) ThrowIo("Buffer seek failed");
  if (std::fread(out, 1, n, file_) != n) ThrowIo("Buffer read failed");
}

}  // namespace brv
