#pragma once
// From the picture that Range.Copy hands over to an image file: the displayed picture
// (media decoded or drawn, cropped as displayed, at its displayed size in pixels), then
// the optional resize that the options choose and the encoding in the output format.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/images/renderer.h"
#include "options/opt.h"
#include "word/om/clipboard.h"

namespace brv::images {

// Media parts larger than this are not read into a picture (the package's part cap).
inline constexpr std::size_t kMaxMediaBytes = 512u << 20;

// The displayed picture, as Word's clipboard would hold it.
ImageOutcome DisplayedPicture(const word::ClipboardPicture& picture, IPictureRenderer& renderer);
// Tells the renderer of the drawing DisplayedPicture will ask of it for the picture, if any.
void ExpectDisplayedPicture(const word::ClipboardPicture& picture, IPictureRenderer& renderer);

// How a saved picture is resized.
struct Scaling {
  TImagesScalingMethod Method = TImagesScalingMethod::imsAsInWord;
  int ScalingValue = 100;          // percent
  bool RelativeToWordSize = false;
};

// The size a picture of Source's size is saved at: with imsCustom and not relative,
// ScalingValue percent of the picture; relative, that percent of Word's displayed size
// (WordWidth x WordHeight pixels); with imsAsInWord the displayed size. Halves round to even.
PixelSize NewSize(PixelSize source, const Scaling& scaling, int wordWidth, int wordHeight);

struct SaveRequest {
  std::u16string FileName;
  TOutputImageType ImageType = TOutputImageType::itPNG;
  int Quality = 75;
  bool Resize = false;
  int WordWidth = 0, WordHeight = 0;  // displayed size in pixels, for the resize
  Scaling Scale;
};

struct SaveOutcome {
  bool Saved = false;     // the file was written
  bool Recorded = false;  // the picture came this far: a record of it belongs to the statistics
  int Width = -1, Height = -1;
  std::int64_t FileSize = -1;
  std::string Error;
};

// Puts a picture's encoded bytes under the request's file name; the reason of a failure,
// empty when written.
using WriteImageFile = std::function<std::string(const std::u16string& fileName, std::string_view bytes)>;

// A picture resized (when asked) and encoded, not yet written: Outcome's Saved and
// FileSize are left for the write.
struct EncodedImage {
  SaveOutcome Outcome;
  std::string Bytes;
};
EncodedImage EncodeImage(Bitmap image, const SaveRequest& request);

// Resizes (when asked), encodes Image and writes it to the file through `write`.
SaveOutcome SaveImage(Bitmap image, const SaveRequest& request, const WriteImageFile& write);
// Writes a picture encoded by EncodeImage.
SaveOutcome SaveEncoded(EncodedImage encoded, const SaveRequest& request, const WriteImageFile& write);

// From the clipboard's picture to the bytes of its file: DisplayedPicture, then
// EncodeImage. Without Displayed, Error says why the picture could not be displayed.
struct PreparedPicture {
  bool Displayed = false;
  std::string Error;
  EncodedImage Encoded;
};
PreparedPicture PreparePicture(const word::ClipboardPicture& picture, IPictureRenderer& renderer,
                               const SaveRequest& request);
// The same from a displayed picture (or the reason it is not).
PreparedPicture PrepareDisplayed(ImageOutcome displayed, const SaveRequest& request);

// The pixel size of an image file from its header; -1 x -1 when it is not a readable image.
PixelSize GetImageFileSize(const std::u16string& fileName);

}  // namespace brv::images
