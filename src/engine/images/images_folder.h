#pragma once
// The folder the pictures are saved in: chosen by the driver at set-up from the options
// and the result's name, made by the picture stage when the first picture is saved.
namespace brv {

struct Conversion;

// The images folder of the run (into cv.Images.Folder): the options' folder (relative to
// the result's, expanded as a template), or the result's name without its extension.
void ChooseImagesFolder(Conversion& cv);
// The images folder, made when the first picture is written, so that a document without
// pictures leaves no empty folder behind. False when it cannot be made (a report item
// says so, once per conversion); a link or file under its name is not used.
bool EnsureImagesFolder(Conversion& cv);

}  // namespace brv
