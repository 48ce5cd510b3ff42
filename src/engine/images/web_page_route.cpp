#include "engine/images/web_page_route.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/images/image_files.h"
#include "engine/scope_guard.h"
#include "platform/strings.h"
#include "services/debug_trace.h"
#include "services/utils.h"
#include "services/wide_masks.h"

namespace brv::images {
namespace {

namespace fs = std::filesystem;

void SetWebOptionsForPng(word::Document& document) {
  auto web = document.WebOptions();
  web->SetRelyOnCSS(true);
  web->SetOptimizeForBrowser(true);
  web->SetBrowserLevel(1);
  web->SetOrganizeInFolder(true);
  web->SetUseLongFileNames(true);
  web->SetRelyOnVML(false);
  web->SetAllowPNG(true);
  web->SetScreenSize(10);
  web->SetPixelsPerInch(120);
}

// A folder of our own under the temporary folder ("Brenvolta" and six random characters).
std::string MakeTempFolder() {
  std::string pattern = to_utf8(GetTempFolder());
  if (pattern.empty()) return {};
  // The process's temporary folder is made once; should it have gone since, it comes back.
  std::error_code ec;
  if (fs::create_directories(pattern, ec)) fs::permissions(pattern, fs::perms::owner_all, ec);
  if (pattern.back() != '/') pattern += '/';
  pattern += "BrenvoltaXXXXXX";
  if (!::mkdtemp(pattern.data())) {
    DebugOut(u"Unable to create temp directory for TempFolder (" + from_utf8(pattern) + u")");
    return {};
  }
  return pattern;
}

}  // namespace

std::u16string HtmlFilesFolderName(const std::u16string& htmlName, const std::u16string& wordVersion) {
  const std::size_t slash = htmlName.find_last_of(u'/');
  const std::size_t dot = htmlName.rfind(u'.');
  const std::u16string stem =
      dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash) ? htmlName.substr(0, dot) : htmlName;
  return stem + (wordVersion == u"9.0" ? u".files" : u"_files");
}

ImageOutcome LoadFirstPngFromFolder(const std::u16string& folder) {
  std::u16string first;
  ScanDirectoryForFilesW({u"*.png"}, folder, false, [&first](const std::u16string& name) {
    first = name;
    return false;
  });
  std::error_code ec;
  if (first.empty() || !fs::is_regular_file(to_utf8(first), ec)) return ImageOutcome::Failure("no PNG file was written");
  if (fs::file_size(to_utf8(first), ec) > kMaxMediaBytes) return ImageOutcome::Failure("the PNG file is too large");
  std::ifstream in(to_utf8(first), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return DecodeRaster(bytes, SniffPicture(bytes));
}

ImageOutcome PictureThroughWebPage(word::Application& app, IPictureRenderer& renderer) {
  const std::string folder = MakeTempFolder();
  if (folder.empty()) return ImageOutcome::Failure("no temporary folder for the web-page route");
  ScopeGuard removeFolder([&folder] {
    std::error_code ec;
    fs::remove_all(folder, ec);
  });
  auto& draw = app.settings().picture_renderer;
  const bool ownRenderer = !draw;
  // Why the page got no picture, when our drawing of it failed.
  std::string drawError;
  if (ownRenderer)
    draw = [&renderer, &drawError](const word::ClipboardPicture& picture, int32_t width,
                                   int32_t height) -> std::optional<std::string> {
      word::ClipboardPicture sized = picture;
      sized.width_px = width;
      sized.height_px = height;
      ImageOutcome shown = DisplayedPicture(sized, renderer);
      if (!shown.ok()) {
        drawError = shown.error;
        return std::nullopt;
      }
      std::string png = Encode(shown.image, TOutputImageType::itPNG, 0);
      if (png.empty()) return std::nullopt;
      return png;
    };
  ScopeGuard restoreRenderer([&draw, ownRenderer] {
    if (ownRenderer) draw = nullptr;
  });

  auto page = app.Documents()->Add(true);
  ScopeGuard closePage([&page] {
    try {
      page->Close(0);
    } catch (const std::exception& e) {
      DebugOutError(u"Temporary web page not closed", e);
    }
  });
  const std::u16string htmlName = from_utf8(folder) + u"/tmp.html";
  page->Range(0, 0)->Paste();
  SetWebOptionsForPng(*page);
  page->SaveAs(htmlName, word::wd::wdFormatHTML);
  ImageOutcome loaded = LoadFirstPngFromFolder(HtmlFilesFolderName(htmlName, app.Version()));
  if (!loaded.ok() && !drawError.empty()) loaded.error = drawError;
  return loaded;
}

}  // namespace brv::images
