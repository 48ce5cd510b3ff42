/*
 * Reads and writes the size, aspect lock and crop of inline pictures, and copies or pastes a range
 * through the application's clipboard. Each InlineShape or PictureFormat call resolves its
 * ElementRef to the story's inline record and reads it through picture_data, which gives the
 * displayed size, the crop fractions and the media part. Writes change the VML or DrawingML
 * markup, then mark the part dirty and call content_changed. Scale and crop values are measured
 * against the picture's original size, which original_size_pt reads from the header of the media
 * bytes. Copy puts at most one picture entry and then the range's text on the clipboard; Paste
 * uses a picture entry first and inserts text only when there is none.
 */
#include "word/om/pictures.h"

#include <cmath>
#include <cstring>

#include "platform/strings.h"
#include "word/drawing/drawing_picture.h"
#include "word/drawing/svg.h"
#include "word/om/clipboard.h"
#include "word/xml/vml_style.h"
#include "word/om/constants.h"
#include "word/om/document.h"
#include "word/om/format_objects.h"
#include "word/edit/edit.h"
#include "word/om/resolve.h"

namespace word::internal {

using xml::Ns;

namespace {

// Answers the first node below n, in document order, with the given namespace and local name, or
// an empty node when there is none.
pugi::xml_node find_desc(const xml::NsMap& ns, pugi::xml_node n, Ns want, std::string_view local) {
  return n.find_node([&](pugi::xml_node d) { return xml::is(ns, d, want, local); });
}



// Big-endian and little-endian readers of unsigned 32-bit and 16-bit values at byte offset o. They
// do no bounds check of their own, so callers test the buffer size before calling them.
uint32_t be32(const std::string& b, size_t o) {
  return (uint32_t(uint8_t(b[o])) << 24) | (uint32_t(uint8_t(b[o + 1])) << 16) | (uint32_t(uint8_t(b[o + 2])) << 8) |
         uint32_t(uint8_t(b[o + 3]));
}
uint32_t le32(const std::string& b, size_t o) {
  return uint32_t(uint8_t(b[o])) | (uint32_t(uint8_t(b[o + 1])) << 8) | (uint32_t(uint8_t(b[o + 2])) << 16) |
         (uint32_t(uint8_t(b[o + 3])) << 24);
}
uint16_t le16(const std::string& b, size_t o) { return uint16_t(uint8_t(b[o]) | (uint8_t(b[o + 1]) << 8)); }
uint16_t be16(const std::string& b, size_t o) { return uint16_t((uint8_t(b[o]) << 8) | uint8_t(b[o + 1])); }

}  // namespace

// A VML crop value is either a plain fraction or a count of 1/65536 units with an 'f' suffix:
// "16384f" gives 0.25 and "0.5" gives 0.5. A null or empty value gives 0.
float vml_fraction(const char* v) {
  if (!v || !*v) return 0.f;
  char* end = nullptr;
  double x = std::strtod(v, &end);
  if (end && *end == 'f') x /= 65536.0;
  return static_cast<float>(x);
}

// Answers the picture's natural size in points, read from its header, or nothing when the format
// is not recognised or cannot be read. Pixel sizes convert at the resolution stored in the file,
// falling back to 96 dpi on each axis when none is given or it is not positive: 192 pixels at 96
// dpi give 144 points.
std::optional<std::pair<float, float>> original_size_pt(const std::string& b) {
  auto px = [](double w, double h, double dpi_x, double dpi_y) {
    if (dpi_x <= 0) dpi_x = 96;
    if (dpi_y <= 0) dpi_y = 96;
    return std::make_pair(static_cast<float>(w / dpi_x * 72), static_cast<float>(h / dpi_y * 72));
  };
  if (b.size() >= 24 && b.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) {
    double w = be32(b, 16), h = be32(b, 20), dx = 0, dy = 0;
    // Walks the chunks after the 8-byte signature; each chunk is 12 bytes of length, type and CRC
    // plus its data. The width and height come from offsets 16 and 20, inside the first chunk.
    for (size_t o = 8; o + 12 <= b.size();) {
      uint32_t len = be32(b, o);
      std::string type = b.substr(o + 4, 4);
      // A pHYs chunk whose unit byte is 1 gives pixels per metre, and times 0.0254 that is dots
      // per inch, so 3780 becomes about 96.
      if (type == "pHYs" && o + 17 <= b.size() && b[o + 16] == 1) {
        dx = be32(b, o + 8) * 0.0254;
        dy = be32(b, o + 12) * 0.0254;
      }
      // The walk stops at the first image data chunk, since resolution chunks come before it. It
      // also stops at a length larger than the whole buffer.
      if (type == "IDAT" || len > b.size()) break;
      o += 12 + len;
    }
    return px(w, h, dx, dy);
  }
  if (b.size() >= 4 && uint8_t(b[0]) == 0xFF && uint8_t(b[1]) == 0xD8) {
    double dx = 0, dy = 0;
    // Steps from one marker segment to the next. Each segment is a 0xFF byte, a marker byte and a
    // 16-bit length that counts itself but not the two marker bytes. Any other byte ends the walk
    // with no size.
    for (size_t o = 2; o + 9 < b.size();) {
      if (uint8_t(b[o]) != 0xFF) break;
      uint8_t marker = uint8_t(b[o + 1]);
      uint16_t len = be16(b, o + 2);
      // A JFIF header gives the density. Units 1 are dots per inch, units 2 are dots per
      // centimetre and are multiplied by 2.54 to get inches, and units 0 leave the 96 dpi
      // fallback.
      if (marker == 0xE0 && o + 16 < b.size() && b.compare(o + 4, 5, std::string("JFIF\0", 5)) == 0) {
        uint8_t units = uint8_t(b[o + 11]);
        double xd = be16(b, o + 12), yd = be16(b, o + 14);
        if (units == 1) dx = xd, dy = yd;
        else if (units == 2) dx = xd * 2.54, dy = yd * 2.54;
      }
      // A start-of-frame segment holds the height at offset 5 and the width at offset 7. The three
      // markers excluded from the range are not frame headers.
      bool sof = (marker >= 0xC0 && marker <= 0xCF) && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
      if (sof) return px(be16(b, o + 7), be16(b, o + 5), dx, dy);
      o += 2 + len;
    }
    return std::nullopt;
  }
  // A GIF's logical screen size has no resolution with it, so it counts at 96 dpi.
  if (b.size() >= 10 && (b.compare(0, 6, "GIF87a") == 0 || b.compare(0, 6, "GIF89a") == 0))
    return px(le16(b, 6), le16(b, 8), 96, 96);
  if (b.size() >= 46 && b[0] == 'B' && b[1] == 'M') {
    // A negative height marks rows stored top down, so only its magnitude is the size. The two
    // resolution fields are pixels per metre, as in the PNG branch.
    double w = static_cast<int32_t>(le32(b, 18)), h = std::abs(static_cast<int32_t>(le32(b, 22)));
    double dx = le32(b, 38) * 0.0254, dy = le32(b, 42) * 0.0254;
    return px(w, h, dx, dy);
  }
  // In an EMF header the frame rectangle is in hundredths of a millimetre. A frame 2540 wide is
  // 25.4 mm, which is one inch or 72 points.
  if (b.size() >= 40 && le32(b, 0) == 1 && b.compare(40, 4, " EMF") == 0) {
    double l = static_cast<int32_t>(le32(b, 24)), t = static_cast<int32_t>(le32(b, 28));
    double r = static_cast<int32_t>(le32(b, 32)), bo = static_cast<int32_t>(le32(b, 36));
    return std::make_pair(static_cast<float>((r - l) / 100.0 / 25.4 * 72), static_cast<float>((bo - t) / 100.0 / 25.4 * 72));
  }
  // A header with this key holds a signed 16-bit bounding box and the number of its units per
  // inch. With 1440 units per inch, a box 2880 wide is 144 points. A units field of zero gives no
  // size.
  if (b.size() >= 22 && le32(b, 0) == 0x9AC6CDD7u) {
    double l = static_cast<int16_t>(le16(b, 6)), t = static_cast<int16_t>(le16(b, 8));
    double r = static_cast<int16_t>(le16(b, 10)), bo = static_cast<int16_t>(le16(b, 12));
    double inch = le16(b, 14);
    if (inch <= 0) return std::nullopt;
    return std::make_pair(static_cast<float>((r - l) / inch * 72), static_cast<float>((bo - t) / inch * 72));
  }
  return std::nullopt;
}

// Gathers what the inline's markup says of its picture: the displayed size in points, the crop as
// fractions of the image, and the media part with its content type. VML shapes take their size
// from the style attribute and their crop from v:imagedata. DrawingML ones take wp:extent in EMU
// (12700 per point) and the first a:blip and a:srcRect found below the node.
PictureData picture_data(model::DocModel& m, int id, const story::InlineRec& rec) {
  story::Story& s = m.story(id);
  const xml::NsMap& ns = *s.ns;
  PictureData d;
  std::string rid;
  if (xml::ns_of(ns, rec.node) == Ns::V) {
    std::string style = rec.node.attribute("style").value();
    d.width_pt = xml::vml_style_length(style, "width");
    d.height_pt = xml::vml_style_length(style, "height");
    // A horizontal rule's computed box replaces the size given in the style.
    if (auto rule = drawing::horizontal_rule(m, id, rec)) {
      d.width_pt = static_cast<float>(rule->box_w);
      d.height_pt = static_cast<float>(rule->box_h);
    }
    pugi::xml_node img = xml::child(ns, rec.node, Ns::V, "imagedata");
    rid = xml::vml_image_rel(ns, img).value();
    d.crop_left = vml_fraction(img.attribute("cropleft").value());
    d.crop_top = vml_fraction(img.attribute("croptop").value());
    d.crop_right = vml_fraction(img.attribute("cropright").value());
    d.crop_bottom = vml_fraction(img.attribute("cropbottom").value());
  } else {
    pugi::xml_node ext = xml::child(ns, rec.node, Ns::WP, "extent");
    d.width_pt = static_cast<float>(std::atof(ext.attribute("cx").value()) / 12700.0);
    d.height_pt = static_cast<float>(std::atof(ext.attribute("cy").value()) / 12700.0);
    pugi::xml_node blip = find_desc(ns, rec.node, Ns::A, "blip");
    rid = xml::attr(ns, blip, Ns::R, "embed").value();
    if (pugi::xml_node src = find_desc(ns, rec.node, Ns::A, "srcRect")) {
      d.crop_left = static_cast<float>(drawing::drawing_fraction(src.attribute("l").value()));
      d.crop_top = static_cast<float>(drawing::drawing_fraction(src.attribute("t").value()));
      d.crop_right = static_cast<float>(drawing::drawing_fraction(src.attribute("r").value()));
      d.crop_bottom = static_cast<float>(drawing::drawing_fraction(src.attribute("b").value()));
    }
  }
  // media_part stays empty for an external or unresolved relationship, or for a target missing
  // from the package; callers treat that as a picture with no bytes to read.
  if (!rid.empty())
    if (const pkg::Relationship* r = m.package().rel(s.part, rid); r && !r->external && !r->resolved.empty() &&
                                                                     m.package().has(r->resolved)) {
      d.media_part = r->resolved;
      d.content_type = m.package().content_type(r->resolved);
    }
  return d;
}

// Answers the first picture inside the shape's first text box, which is either a wp:inline or a
// VML element with its own v:imagedata. It answers an empty node when there is no text box or no
// such picture.
pugi::xml_node text_box_picture(const xml::NsMap& ns, pugi::xml_node shape) {
  pugi::xml_node box = find_desc(ns, shape, Ns::W, "txbxContent");
  if (!box) return {};
  return box.find_node([&](pugi::xml_node n) {
    return xml::is(ns, n, Ns::WP, "inline") ||
           (xml::ns_of(ns, n) == Ns::V && xml::child(ns, n, Ns::V, "imagedata"));
  });
}

// Characters from 0xF020 to 0xF0FF are mapped by their low byte through one of two tables. Every
// other character comes back unchanged, and so do the low bytes 0x7F to 0x9F and 0xFF.
char16_t symbol_to_unicode(char16_t c) {
  if (c < 0xF020 || c > 0xF0FF) return c;
  static const char16_t kLow[] = {  // 0x20-0x7E
      0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, 0x0028, 0x0029, 0x2217, 0x002B, 0x002C, 0x2212,
      0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
      0x003C, 0x003D, 0x003E, 0x003F, 0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399,
      0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F, 0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9,
      0x039E, 0x03A8, 0x0396, 0x005B, 0x2234, 0x005D, 0x22A5, 0x005F, 0xF8E5, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5,
      0x03C6, 0x03B3, 0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF, 0x03C0, 0x03B8, 0x03C1, 0x03C3,
      0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C};
  static const char16_t kHigh[] = {  // 0xA0-0xFE
      0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191,
      0x2192, 0x2193, 0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022, 0x00F7, 0x2260, 0x2261, 0x2248,
      0x2026, 0xF8E6, 0xF8E7, 0x21B5, 0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229, 0x222A, 0x2283,
      0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209, 0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5,
      0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3, 0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211,
      0x239B, 0x239C, 0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8, 0x23A9, 0x23AA, 0xF0F0, 0x232A, 0x222B, 0x2320,
      0x23AE, 0x2321, 0x239E, 0x239F, 0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD};
  unsigned low = c - 0xF000;
  if (low >= 0x20 && low <= 0x7E) return kLow[low - 0x20];
  if (low >= 0xA0 && low <= 0xFE) return kHigh[low - 0xA0];
  return c;
}

}  // namespace word::internal

namespace word {

using internal::PictureData;
using xml::Ns;

namespace {
const void* inline_key(const story::InlineRec& r) { return r.node.internal_object(); }

// Finds the current inline record of the view's story through internal::resolve, matching records
// by the XML node identity that inline_key gives.
const story::InlineRec& inline_rec(const ElementRef& ref) {
  story::Story& s = ref.model->story(ref.story);
  return s.inlines[internal::resolve(ref, s.inlines, inline_key)];
}

// Converts points to pixels at 96 per 72, rounded to the nearest pixel: 72 points give 96 pixels.
int32_t to_px(float pt) { return static_cast<int32_t>(std::nearbyint(pt * 96.0f / 72.0f)); }

pugi::xml_node find_desc(const xml::NsMap& ns, pugi::xml_node n, Ns want, std::string_view local) {
  return n.find_node([&](pugi::xml_node d) { return xml::is(ns, d, want, local); });
}

// Sets key:value in a VML style and writes the points with std::to_string's six decimals, as in
// "width:72.000000pt". A match counts only at the start or after ';' or a space, so "max-width:"
// is not taken for "width:".
std::string set_vml_length(const std::string& style, const char* key, float pt) {
  std::string k = std::string(key) + ":";
  std::string value = k + std::to_string(pt) + "pt";
  size_t p = 0;
  while ((p = style.find(k, p)) != std::string::npos) {
    if (p == 0 || style[p - 1] == ';' || style[p - 1] == ' ') break;
    p += k.size();
  }
  // When the key is absent, the value is appended, after a ';' if the style is not empty. When it
  // is present, everything from the key up to the next ';', or to the end, is replaced.
  if (p == std::string::npos) return style.empty() ? value : style + ";" + value;
  size_t e = style.find(';', p);
  return style.substr(0, p) + value + (e == std::string::npos ? "" : style.substr(e));
}

// check_editable throws before any change when the document cannot be edited. VML gets width and
// height in its style; DrawingML gets the extent and, when there is one, the first a:xfrm's a:ext,
// both in EMU.
void write_size(model::DocModel& m, const ElementRef& ref, float w, float h) {
  internal::check_editable(m);
  story::Story& s = m.story(ref.story);
  const auto& rec = inline_rec(ref);
  const xml::NsMap& ns = *s.ns;
  if (xml::ns_of(ns, rec.node) == Ns::V) {
    std::string style = rec.node.attribute("style").value();
    style = set_vml_length(set_vml_length(style, "width", w), "height", h);
    pugi::xml_node node = rec.node;
    if (!node.attribute("style")) node.append_attribute("style");
    node.attribute("style").set_value(style.c_str());
  } else {
    auto emu = [](float pt) { return std::to_string(static_cast<long long>(std::llround(pt * 12700.0))); };
    pugi::xml_node ext = xml::child(ns, rec.node, Ns::WP, "extent");
    ext.attribute("cx").set_value(emu(w).c_str());
    ext.attribute("cy").set_value(emu(h).c_str());
    // Searching below a missing a:xfrm yields an empty node, so a shape without a transform skips
    // this update.
    if (pugi::xml_node xfrm_ext = find_desc(ns, find_desc(ns, rec.node, Ns::A, "xfrm"), Ns::A, "ext")) {
      xfrm_ext.attribute("cx").set_value(emu(w).c_str());
      xfrm_ext.attribute("cy").set_value(emu(h).c_str());
    }
  }
  m.package().mark_dirty(s.part);
  m.content_changed();
}

// Answers the size before cropping and scaling, from the media header when it can be read. In the
// fallback, a picture shown 100 points wide with 0.1 cropped off each side gives fx 0.8 and an
// original width of 125. Crops that sum to 1 or more leave the displayed size as it is.
std::pair<float, float> original(model::DocModel& m, const ElementRef& ref) {
  PictureData d = internal::picture_data(m, ref.story, inline_rec(ref));
  if (!d.media_part.empty())
    if (auto o = internal::original_size_pt(m.package().bytes(d.media_part))) return *o;
  // Unknown media: the displayed size, uncropped, counts as the original.
  float fx = 1 - d.crop_left - d.crop_right, fy = 1 - d.crop_top - d.crop_bottom;
  return {fx > 0 ? d.width_pt / fx : d.width_pt, fy > 0 ? d.height_pt / fy : d.height_pt};
}
}  // namespace

// With the aspect ratio locked and a known width, the height scales by the same factor: 100×50 set
// to width 200 becomes 200×100. Width() and Height() are read before the write, so both come from
// the old size.
void InlineShape::SetWidth(float pt) {
  float h = Height();
  if (LockAspectRatio() && Width() > 0) h = h * pt / Width();
  write_size(*ref_.model, ref_, pt, h);
}

void InlineShape::SetHeight(float pt) {
  float w = Width();
  if (LockAspectRatio() && Height() > 0) w = w * pt / Height();
  write_size(*ref_.model, ref_, w, pt);
}

// The scale is the displayed size over the visible part of the original. An original 200 points
// wide with 0.25 cropped on the left shows 150 points, so a displayed width of 75 reads as 50
// percent. An unknown or zero original reads as 100.
float InlineShape::ScaleWidth() const {
  PictureData d = internal::picture_data(*ref_.model, ref_.story, inline_rec(ref_));
  float o = original(*ref_.model, ref_).first * (1 - d.crop_left - d.crop_right);
  return o > 0 ? d.width_pt / o * 100.f : 100.f;
}

float InlineShape::ScaleHeight() const {
  PictureData d = internal::picture_data(*ref_.model, ref_.story, inline_rec(ref_));
  float o = original(*ref_.model, ref_).second * (1 - d.crop_top - d.crop_bottom);
  return o > 0 ? d.height_pt / o * 100.f : 100.f;
}

// Inverse of ScaleWidth: 50 percent of a visible original of 150 points sets the width to 75. A
// locked ratio scales the height by the new width over the old.
void InlineShape::SetScaleWidth(float percent) {
  PictureData d = internal::picture_data(*ref_.model, ref_.story, inline_rec(ref_));
  float w = original(*ref_.model, ref_).first * (1 - d.crop_left - d.crop_right) * percent / 100.f;
  float h = Height();
  if (LockAspectRatio() && Width() > 0) h = h * w / Width();
  write_size(*ref_.model, ref_, w, h);
}

void InlineShape::SetScaleHeight(float percent) {
  PictureData d = internal::picture_data(*ref_.model, ref_.story, inline_rec(ref_));
  float h = original(*ref_.model, ref_).second * (1 - d.crop_top - d.crop_bottom) * percent / 100.f;
  float w = Width();
  if (LockAspectRatio() && Height() > 0) w = w * h / Height();
  write_size(*ref_.model, ref_, w, h);
}

// VML records the lock as o:lock aspectratio "t" or "f", creating o:lock with v:ext="edit" when it
// is absent. DrawingML records it as noChangeAspect "1" or "0" on a:graphicFrameLocks.
void InlineShape::SetLockAspectRatio(int32_t v) {
  internal::check_editable(*ref_.model);
  story::Story& s = ref_.model->story(ref_.story);
  const auto& rec = inline_rec(ref_);
  const xml::NsMap& ns = *s.ns;
  const char* val = v ? "1" : "0";
  pugi::xml_node node = rec.node;
  if (xml::ns_of(ns, node) == Ns::V) {
    pugi::xml_node lock = xml::child(ns, node, Ns::O, "lock");
    if (!lock) {
      lock = node.append_child(xml::qname(ns, Ns::O, "lock").c_str());
      lock.append_attribute(xml::qname(ns, Ns::V, "ext").c_str()) = "edit";
    }
    if (!lock.attribute("aspectratio")) lock.append_attribute("aspectratio");
    lock.attribute("aspectratio").set_value(v ? "t" : "f");
  } else {
    pugi::xml_node locks = find_desc(ns, rec.node, Ns::A, "graphicFrameLocks");
    if (!locks) {
      // When there is no wp:cNvGraphicFramePr, one is made before a:graphic.
      pugi::xml_node fp = xml::child(ns, rec.node, Ns::WP, "cNvGraphicFramePr");
      if (!fp) fp = node.insert_child_before(xml::qname(ns, Ns::WP, "cNvGraphicFramePr").c_str(),
                                                 xml::child(ns, rec.node, Ns::A, "graphic"));
      locks = fp.append_child(xml::qname(ns, Ns::A, "graphicFrameLocks").c_str());
    }
    if (!locks.attribute("noChangeAspect")) locks.append_attribute("noChangeAspect");
    locks.attribute("noChangeAspect").set_value(val);
  }
  ref_.model->package().mark_dirty(s.part);
  ref_.model->content_changed();
}

// Resolving the record first makes the call throw for a deleted picture instead of handing out a
// view of it.
std::shared_ptr<word::PictureFormat> InlineShape::PictureFormat() const {
  inline_rec(ref_);
  return std::make_shared<word::PictureFormat>(ref_);
}

// Crops are stored as fractions, and the answer in points is that fraction times the original size
// on the crop's axis; sides 0 to 3 are left, top, right and bottom. A left crop of 0.1 on an
// original 300 points wide reads 30.
float PictureFormat::get(int side) const {
  PictureData d = internal::picture_data(*ref_.model, ref_.story, inline_rec(ref_));
  auto o = original(*ref_.model, ref_);
  switch (side) {
    case 0: return d.crop_left * o.first;
    case 1: return d.crop_top * o.second;
    case 2: return d.crop_right * o.first;
    default: return d.crop_bottom * o.second;
  }
}

// The points given become a fraction of the original on that axis, or 0 when that size is not
// positive: 30 points of a 300-point original store 0.1. A crop of zero removes the attribute
// instead of writing 0.
void PictureFormat::set(int side, float v) {
  model::DocModel& m = *ref_.model;
  internal::check_editable(m);
  story::Story& s = m.story(ref_.story);
  const auto& rec = inline_rec(ref_);
  const xml::NsMap& ns = *s.ns;
  auto o = original(m, ref_);
  float frac = (side == 0 || side == 2) ? (o.first > 0 ? v / o.first : 0) : (o.second > 0 ? v / o.second : 0);
  if (xml::ns_of(ns, rec.node) == Ns::V) {
    static const char* names[] = {"cropleft", "croptop", "cropright", "cropbottom"};
    pugi::xml_node img = xml::child(ns, rec.node, Ns::V, "imagedata");
    // VML stores the fraction in 1/65536 units with an 'f' suffix, so 0.1 becomes "6554f".
    if (v == 0) img.remove_attribute(names[side]);
    else {
      if (!img.attribute(names[side])) img.append_attribute(names[side]);
      img.attribute(names[side]).set_value(std::to_string(static_cast<long>(std::lround(frac * 65536))).append("f").c_str());
    }
  } else {
    static const char* names[] = {"l", "t", "r", "b"};
    pugi::xml_node src = find_desc(ns, rec.node, Ns::A, "srcRect");
    // a:srcRect is created only for a crop that is not zero. It goes after a:blip inside
    // pic:blipFill, or at the end of pic:blipFill when there is no a:blip.
    if (!src && v != 0) {
      pugi::xml_node fill = find_desc(ns, rec.node, Ns::Pic, "blipFill");
      pugi::xml_node blip = xml::child(ns, fill, Ns::A, "blip");
      src = blip ? fill.insert_child_after(xml::qname(ns, Ns::A, "srcRect").c_str(), blip)
                 : fill.append_child(xml::qname(ns, Ns::A, "srcRect").c_str());
    }
    if (src) {
      if (v == 0) src.remove_attribute(names[side]);
      else {
        if (!src.attribute(names[side])) src.append_attribute(names[side]);
        // Thousandths of a percent; a Strict document's percentages carry their sign.
        const long thousandths = std::lround(frac * 100000);
        // For 0.1 this is 10000, or 10 with a percent sign in a Strict document.
        std::string value = std::to_string(thousandths);
        if (xml::in_strict_namespace(src))
          value = drawing::num(static_cast<double>(thousandths) / 1000) + "%";
        src.attribute(names[side]).set_value(value.c_str());
      }
    }
  }
  m.package().mark_dirty(s.part);
  m.content_changed();
}

float PictureFormat::CropLeft() const { return get(0); }
float PictureFormat::CropTop() const { return get(1); }
float PictureFormat::CropRight() const { return get(2); }
float PictureFormat::CropBottom() const { return get(3); }
void PictureFormat::SetCropLeft(float v) { set(0, v); }
void PictureFormat::SetCropTop(float v) { set(1, v); }
void PictureFormat::SetCropRight(float v) { set(2, v); }
void PictureFormat::SetCropBottom(float v) { set(3, v); }

// --- Range.Copy / Paste ---------------------------------------------------------------

void Range::Copy() {
  check();
  auto doc = internal::document_of(model_);
  if (!doc || !doc->Application()) return;
  VirtualClipboard& cb = doc->Application()->clipboard();
  // The clipboard is emptied first, so after Copy a range without a picture leaves only its text
  // there.
  cb.Empty();
  story::Story& s = model_->story(story_);
  // The first inline picture whose character lies in the range's units.
  for (const auto& rec : s.inlines) {
    // A collapsed range still covers the character at its start: start 5 with end 5 looks at
    // position 5 only.
    if (rec.pos < start_ || rec.pos >= std::max(end_, start_ + 1)) continue;
    PictureData d = internal::picture_data(*model_, story_, rec);
    // A drawing has no picture of its own even where a member has one.
    if (drawing::is_drawing(*s.ns, rec.node) || (d.media_part.empty() && drawing::is_vml_wordart(*s.ns, rec.node))) {
      drawing::DrawingPicture drawn = drawing::drawing_picture(*model_, story_, rec);
      // A fallback picture is used as if it were the inline's own, at the drawing's displayed
      // size. Without one, the SVG scene goes over instead and the loop ends.
      if (drawn.fallback_picture) {
        // Shown at the drawing's size.
        const float w = d.width_pt, h = d.height_pt;
        d = internal::picture_data(*model_, story_, story::InlineRec{rec.pos, drawn.fallback_picture, {}, {}});
        d.width_pt = w;
        d.height_pt = h;
      } else {
        // The drawing's scene, or the reason it has none, goes over as its picture.
        ClipboardEntry e;
        e.format = CF_BITMAP;
        ClipboardPicture p;
        p.media = std::move(drawn.scene);
        p.reason = std::move(drawn.reason);
        p.what = std::move(drawn.what);
        p.content_type = "image/svg+xml";
        p.width_px = to_px(d.width_pt);
        p.height_px = to_px(d.height_pt);
        e.picture = std::move(p);
        cb.Set(std::move(e));
        break;
      }
    }
    // A shape without a picture of its own that holds a text box shows the picture in it.
    if (d.media_part.empty())
      if (pugi::xml_node inner = internal::text_box_picture(*s.ns, rec.node))
        d = internal::picture_data(*model_, story_, story::InlineRec{rec.pos, inner, {}, {}});
    if (d.media_part.empty()) break;  // link-only pictures hand over nothing
    ClipboardEntry e;
    e.format = CF_BITMAP;
    ClipboardPicture p;
    // A media part that cannot be read (above the package's size cap, damaged) hands
    // over nothing either: the picture cannot be shown.
    try {
      p.media = model_->package().bytes(d.media_part);
    } catch (const Error&) {
      break;
    }
    if (p.media.empty()) break;
    p.content_type = d.content_type;
    p.crop_left = d.crop_left;
    p.crop_top = d.crop_top;
    p.crop_right = d.crop_right;
    p.crop_bottom = d.crop_bottom;
    // Sizes go over in pixels; Paste turns them back into EMU at 9525 per pixel.
    p.width_px = to_px(d.width_pt);
    p.height_px = to_px(d.height_pt);
    e.picture = std::move(p);
    cb.Set(std::move(e));
    break;
  }
  // The text entry is set after any picture entry.
  std::u16string text;
  std::vector<int32_t> pos;
  retrieve(&text, &pos);
  // Only characters retrieved as '(' whose segment is a w:sym element are rewritten, using that
  // element's w:char, a hexadecimal code.
  for (size_t i = 0; i < text.size() && i < pos.size(); ++i) {
    if (text[i] != u'(') continue;
    int32_t si = s.seg_at(pos[i]);
    if (si < 0 || !xml::is(*s.ns, s.segs[si].node, Ns::W, "sym")) continue;
    pugi::xml_node sym = s.segs[si].node;
    char16_t c = static_cast<char16_t>(std::strtoul(xml::attr(*s.ns, sym, Ns::W, "char").value(), nullptr, 16));
    // Codes from 0x20 to 0xFF are moved into the 0xF0xx range, so "61" becomes 0xF061. Under the
    // Symbol font it then looks up low byte 0x61, and under any other font it keeps the shifted
    // code.
    if (c < 0xF000 && c >= 0x20 && c <= 0xFF) c = static_cast<char16_t>(c + 0xF000);
    std::string font = xml::attr(*s.ns, sym, Ns::W, "font").value();
    text[i] = brv::ascii_equal_ci(font, "Symbol") ? internal::symbol_to_unicode(c) : c;
  }
  cb.SetUnicodeText(text);
}

void Range::Paste() {
  check();
  internal::check_editable(*model_);
  auto doc = internal::document_of(model_);
  if (!doc || !doc->Application()) return;
  VirtualClipboard& cb = doc->Application()->clipboard();
  // The insertion point is taken before Delete empties a range that is not collapsed.
  int32_t p = start_;
  if (end_ > start_) Delete();
  const ClipboardEntry* pic = cb.Get(CF_BITMAP);
  // A picture entry wins over text: the text is inserted only when no picture is on the clipboard,
  // and nothing is inserted when neither is there.
  if (!pic || !pic->picture) {
    if (cb.IsFormatAvailable(CF_UNICODETEXT)) {
      std::u16string t = cb.UnicodeText();
      edit::insert_text(*model_, story_, p, t);
    }
    return;
  }
  const ClipboardPicture& cp = *pic->picture;
  story::Story& s = model_->story(story_);
  const xml::NsMap& ns = *s.ns;
  // Unknown content types are stored with a .png name, and an empty content type is recorded as
  // image/png.
  std::string ext = cp.content_type == "image/jpeg" ? "jpeg" : cp.content_type == "image/gif" ? "gif"
                    : cp.content_type == "image/x-emf" ? "emf" : cp.content_type == "image/x-wmf" ? "wmf" : "png";
  std::string name;
  // Takes the first free name, pasted1, pasted2 and so on, so earlier pastes are not overwritten.
  for (int n = 1;; ++n) {
    name = "word/media/pasted" + std::to_string(n) + "." + ext;
    if (!model_->package().has(name)) break;
  }
  model_->package().put(name, cp.media, cp.content_type.empty() ? "image/png" : cp.content_type);
  // The relationship target is the name without its first folder, as in "media/pasted1.png".
  std::string rid = model_->package().add_rel(s.part, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image",
                                              name.substr(name.find('/') + 1), false);
  // 9525 EMU per pixel is 96 pixels per inch: a 96-pixel picture becomes 914400 EMU, one inch.
  long long cx = static_cast<long long>(cp.width_px) * 9525, cy = static_cast<long long>(cp.height_px) * 9525;
  // The markup declares every prefix it uses, so it parses on its own. Its docPr id is 1000 plus
  // the story's count of inlines.
  std::string xml_text =
      "<w:drawing xmlns:w=\"" + std::string("http://schemas.openxmlformats.org/wordprocessingml/2006/main") +
      "\"><wp:inline xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" distT=\"0\" "
      "distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent cx=\"" + std::to_string(cx) + "\" cy=\"" + std::to_string(cy) +
      "\"/><wp:docPr id=\"" + std::to_string(1000 + s.inlines.size()) + "\" name=\"Picture\"/>"
      "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:graphicData "
      "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic "
      "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:nvPicPr><pic:cNvPr id=\"0\" "
      "name=\"Picture\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"" + rid +
      "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"/><a:stretch><a:fillRect/>"
      "</a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" + std::to_string(cx) +
      "\" cy=\"" + std::to_string(cy) + "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr>"
      "</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing>";
  pugi::xml_document frag;
  frag.load_string(xml_text.c_str());
  // The drawing goes into a new run at the saved position.
  edit::InsertPoint at = edit::locate(*model_, story_, p);
  pugi::xml_node r = edit::new_run(*model_, story_, at, {});
  pugi::xml_node drawing = r.append_copy(frag.document_element());
  // Namespaces declared on the fragment stay valid; the part's own prefixes are used when they match.
  (void)drawing;
  (void)ns;
  if (pkg::XmlPart* x = model_->package().xml(s.part)) x->ns.scan(x->doc);  // prefixes the fragment declared
  // Records one inserted character at p, the drawing's run.
  edit::finish_insert(*model_, story_, p, 1);
}

}  // namespace word
