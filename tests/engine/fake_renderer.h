#pragma once
// A picture renderer for tests: records what it was asked and answers with a picture
// of one colour (raster media: the size its header claims; metafiles: the size asked for),
// or with a failure when told to.
#include <string>
#include <vector>

#include "engine/images/renderer.h"

namespace brv::test {

class FakeRenderer : public images::IPictureRenderer {
 public:
  struct Call {
    images::PictureKind kind;
    int width = 0, height = 0;  // asked for (metafiles) or found (raster)
  };

  images::ImageOutcome Decode(std::string_view bytes, images::PictureKind kind) override {
    const auto size = images::RasterHeaderSize(bytes, kind);
    calls.push_back({kind, size ? size->width : 0, size ? size->height : 0});
    if (fail || !size) return images::ImageOutcome::Failure("fake failure");
    return Picture(size->width, size->height);
  }
  images::ImageOutcome Draw(std::string_view, images::PictureKind kind, int width, int height) override {
    calls.push_back({kind, width, height});
    if (fail) return images::ImageOutcome::Failure("fake failure");
    return Picture(width, height);
  }

  std::uint32_t color = 0xFF3366CC;
  bool fail = false;
  std::vector<Call> calls;

 private:
  images::ImageOutcome Picture(int width, int height) const {
    images::ImageOutcome out;
    out.image = images::Bitmap::Blank(width, height);
    out.image.Fill(color);
    return out;
  }
};

}  // namespace brv::test
