#pragma once
// The other way to a picture's pixels, for pictures the clipboard route cannot read well:
// the clipboard's picture is pasted into a new, empty document, that document is saved as
// a web page with PNG pictures (120 pixels per inch), and the first PNG the save wrote is
// read back. Everything happens in a private temporary folder that is removed afterwards.
#include <string>

#include "engine/images/renderer.h"
#include "word/word.h"

namespace brv::images {

// The picture on App's clipboard, through the web-page save. While the save runs, the
// object model draws pictures with Renderer unless the host has given it a way of its own.
ImageOutcome PictureThroughWebPage(word::Application& app, IPictureRenderer& renderer);

// The folder in which a web-page save puts its pictures: the page's name without its
// extension and "_files" (".files" under Word 9.0).
std::u16string HtmlFilesFolderName(const std::u16string& htmlName, const std::u16string& wordVersion);

// The first "*.png" of Folder, decoded.
ImageOutcome LoadFirstPngFromFolder(const std::u16string& folder);

}  // namespace brv::images
