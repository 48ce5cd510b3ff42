#pragma once
// Thin RAII layer over libzip: read entries with size caps, write a new archive
// that copies untouched entries with their compressed bytes.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct zip;

namespace word::pkg {

class PartCache;

struct ZipLimits {
  uint64_t max_entries = 20000;
  uint64_t max_entry_size = 512ull << 20;    // uncompressed bytes of one part
  uint64_t max_total_size = 2048ull << 20;   // uncompressed bytes of all parts read
  uint64_t max_ratio = 2000;                 // uncompressed / compressed, for parts over 1 MiB
};

struct ZipEntry {
  std::string_view name;  // held by the archive while it is open
  uint64_t index = 0;
  uint64_t size = 0;
  uint64_t comp_size = 0;
  uint16_t method = 0;  // compression method as stored
  uint32_t crc = 0;
  bool crc_known = false;
  bool encrypted = false;
};

class ZipReader {
 public:
  // Throws word::Error (BadFormat) when the file is not a readable zip.
  explicit ZipReader(const std::string& path, ZipLimits limits = {});
  // The same over the whole file already read into memory (`size` bytes of `data`).
  ZipReader(std::unique_ptr<char[]> data, size_t size, ZipLimits limits = {});
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  const std::vector<ZipEntry>& entries() const { return entries_; }
  // Reads one entry whole; throws word::Error (BadFormat) past the caps.
  std::string read(const ZipEntry& entry);
  // The same into `out`, which holds `capacity` bytes (at least entry.size). Room past
  // the entry's size (kInflateRoom) lets a deflated part be inflated at full speed to its
  // end; nothing past entry.size is part of what was read.
  void read_into(const ZipEntry& entry, char* out, size_t capacity);
  // The same for a part that other packages may hold too (documents from one template
  // share their style sheet byte for byte): the text of a deflated part met more than once
  // is kept in `cache` (when given) by the part's stored form, and a part stored alike is
  // copied from it instead of being inflated.
  void read_shared_into(const ZipEntry& entry, char* out, size_t capacity, PartCache* cache);
  // Appends the entry's bytes as stored (compressed); false when they cannot be read.
  bool read_stored(const ZipEntry& entry, std::string& out);
  zip* handle() const { return za_; }
  // Throws word::Error (BadFormat) when reading the entry would pass the caps.
  void check_limits(const ZipEntry& entry) const;

 private:
  void read_part(const ZipEntry& entry, char* out, size_t capacity, PartCache* cache);
  bool inflate_whole(const ZipEntry& entry, char* out, size_t capacity, PartCache* cache);
  // The entry's stored bytes inside data_, when they were located (see locate_stored).
  const char* stored_bytes(const ZipEntry& entry) const;
  // The entry's stored bytes read through libzip into compressed_.
  const char* read_compressed(const ZipEntry& entry);
  void open_from_memory();
  void read_entries();
  void refuse_repeated_names();
  void locate_stored(uint64_t count);

  std::unique_ptr<char[]> data_;  // the whole file, when it was read in one go (outlives za_)
  size_t data_size_ = 0;
  std::unique_ptr<char[]> compressed_;  // scratch for inflate_whole
  size_t compressed_capacity_ = 0;
  zip* za_ = nullptr;
  ZipLimits limits_;
  uint64_t total_read_ = 0;
  std::vector<ZipEntry> entries_;
  // Where each entry's stored bytes start in data_, by entry index (0: not located, read
  // through libzip).
  std::vector<uint64_t> stored_at_;
};

// One item of an archive being written: either new bytes or a raw copy of an
// entry of an open reader.
struct ZipOut {
  std::string name;
  const std::string* data = nullptr;  // new content (kept alive by the caller)
  ZipReader* source = nullptr;        // raw copy source
  uint64_t source_index = 0;
};

// Room past a part's size that the inflater may write to while it runs at full speed.
constexpr size_t kInflateRoom = 320;

// Packages up to this size are read whole with one read; their parts then come from
// memory instead of a seek and a read each. Larger ones (pictures, media) are read
// from the file as their parts are asked for.
constexpr uint64_t kWholeFileLimit = 32 << 20;

// Writes the archive to a temporary file beside `path`, then renames it over
// `path`. Throws word::Error on failure; the target is untouched then.
void write_zip(const std::string& path, const std::vector<ZipOut>& items);
// The same archive, in memory.
std::string zip_bytes(const std::vector<ZipOut>& items);

// True when the name is a safe part name: relative, no "..", no backslash,
// no empty segments, no drive letter.
bool safe_entry_name(std::string_view name);

}  // namespace word::pkg
