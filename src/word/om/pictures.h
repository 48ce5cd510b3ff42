#pragma once
// Picture data behind inline shapes: media, crop, original size.
#include <cstdint>
#include <optional>
#include <string>

#include "word/model/model.h"

namespace word::internal {

struct PictureData {
  std::string media_part;      // "" when the picture is only linked
  std::string content_type;
  float crop_left = 0, crop_top = 0, crop_right = 0, crop_bottom = 0;  // fractions
  float width_pt = 0, height_pt = 0;  // displayed size
};

PictureData picture_data(model::DocModel& m, int story, const story::InlineRec& rec);

// Pixel size and resolution of an image's header (PNG, JPEG, GIF, BMP; EMF and
// WMF give their frame in points directly). Returns the size in points.
std::optional<std::pair<float, float>> original_size_pt(const std::string& bytes);

// The first picture (wp:inline, or a VML shape with image data) in the text box of a
// shape; none when the shape holds no text box or the box no picture.
pugi::xml_node text_box_picture(const xml::NsMap& ns, pugi::xml_node shape);

// VML fractions (crop, opacity): a fraction ("0.1") or 1/65536 units ("6554f").
float vml_fraction(const char* v);

// Word's Symbol-font characters (U+F020-U+F0FF) as Unicode; other values unchanged.
char16_t symbol_to_unicode(char16_t c);

}  // namespace word::internal
