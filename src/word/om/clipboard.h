#pragma once
// The process's virtual clipboard (never the desktop's): an ordered list of
// (format number, bytes) with Windows' format numbers.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace word {

inline constexpr uint32_t CF_TEXT = 1, CF_BITMAP = 2, CF_PALETTE = 9, CF_UNICODETEXT = 13,
                          CF_ENHMETAFILE = 14, CF_LOCALE = 16;

// A picture handed over by Range.Copy: the stored media, the crop as displayed
// and the displayed size in pixels at 96 dpi. Decoding is the image module's job.
struct ClipboardPicture {
  std::string media;          // bytes of the media part
  std::string content_type;   // e.g. "image/png"
  float crop_left = 0, crop_top = 0, crop_right = 0, crop_bottom = 0;  // fractions of the original
  int32_t width_px = 0, height_px = 0;
  std::string reason;  // a drawing that could not be drawn: why (media is then empty)
  std::string what;    // a drawing: what it is ("chart", "group"...), for a failure's report
};

struct ClipboardEntry {
  uint32_t format = 0;
  std::string bytes;                       // CF_UNICODETEXT: UTF-16LE with a terminating NUL
  std::optional<ClipboardPicture> picture; // CF_BITMAP entries
};

class VirtualClipboard {
 public:
  void Empty() { entries_.clear(); }
  bool IsFormatAvailable(uint32_t format) const { return Get(format) != nullptr; }
  std::vector<uint32_t> Formats() const;
  const ClipboardEntry* Get(uint32_t format) const;
  void Set(ClipboardEntry entry);  // replaces an entry of the same format
  std::u16string UnicodeText() const;
  void SetUnicodeText(const std::u16string& text);

 private:
  std::vector<ClipboardEntry> entries_;
};

}  // namespace word
