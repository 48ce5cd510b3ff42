/*
 * Fills FontName's shared UTF-16 buffer: assign copies a UTF-16 view once, and from_utf8 widens
 * pure-ASCII bytes directly, sending any other text through brv::from_utf8 and then assign.
 */
#include "word/format/font_name.h"

#include <algorithm>

#include "platform/strings.h"

namespace word {

void FontName::assign(std::u16string_view text) {
  // An empty name holds no buffer, so view() gives a null pointer with size 0.
  if (text.empty()) {
    text_.reset();
    size_ = 0;
    return;
  }
  // No zero fill is needed: std::copy writes every element next.
  auto copy = std::make_shared_for_overwrite<char16_t[]>(text.size());
  std::copy(text.begin(), text.end(), copy.get());
  text_ = std::move(copy);
  size_ = text.size();
}

FontName FontName::from_utf8(std::string_view text) {
  FontName name;
  if (text.empty()) return name;
  // Typeface names are nearly always ASCII: widened straight into the shared text.
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    auto copy = std::make_shared_for_overwrite<char16_t[]>(text.size());
    std::transform(text.begin(), text.end(), copy.get(), [](char c) { return static_cast<char16_t>(c); });
    name.text_ = std::move(copy);
    name.size_ = text.size();
    return name;
  }
  name.assign(brv::from_utf8(text));
  return name;
}

}  // namespace word
