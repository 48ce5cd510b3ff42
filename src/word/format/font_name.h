#pragma once
// A typeface name as the run properties keep it. Run properties are copied at every
// level of the formatting cascade and once per resolved run; the name's text is shared
// by the copies instead of being copied with them.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace word {

class FontName {
 public:
  FontName() = default;
  explicit FontName(std::u16string_view text) { assign(text); }
  // From UTF-8 as stored in the XML.
  static FontName from_utf8(std::string_view text);

  std::u16string_view view() const { return {text_.get(), size_}; }
  std::u16string str() const { return std::u16string(view()); }
  bool empty() const { return size_ == 0; }

  friend bool operator==(const FontName& a, const FontName& b) {
    return a.text_ == b.text_ || a.view() == b.view();
  }
  friend bool operator==(const FontName& a, std::u16string_view b) { return a.view() == b; }

 private:
  void assign(std::u16string_view text);
  std::shared_ptr<const char16_t[]> text_;
  size_t size_ = 0;
};

}  // namespace word
