#include "engine/images/images_folder.h"

#include <filesystem>
#include <system_error>

#include "engine/conversion.h"
#include "engine/conversion_context.h"
#include "engine/engine_messages.h"
#include "engine/naming/template_vars.h"
#include "engine/output/html_writer.h"
#include "platform/files.h"
#include "platform/strings.h"
#include "services/debug_trace.h"

namespace brv {

namespace fs = std::filesystem;

void ChooseImagesFolder(Conversion& cv) {
  const TOpt& o = cv.opt();
  std::u16string f;
  if (o.SeparateImagesFolder) {
    f = o.ImagesFolder;
    while (!f.empty() && (f.back() == u'/' || f.back() == u'\\')) f.pop_back();
    const fs::path resultFolder = to_path(cv.RI.ResultFileName).parent_path();
    if (f.empty()) {
      f = from_path(resultFolder);
    } else if (f.front() != u'/') {
      // A relative images folder lies beside the result file.
      f = from_path((resultFolder / to_path(f)).lexically_normal());
      while (!f.empty() && f.back() == u'/') f.pop_back();
    } else {
      cv.Images.FolderIsAbsolute = true;
    }
    f = ExpandImageTemplate(cv, f, u"Folder for images", cv.RI.ResultFileName);
  } else {
    f = WithoutExtension(cv.RI.ResultFileName);
    if (o.TranslitImagesFolder) {
      const std::size_t slash = f.find_last_of(u"/\\");
      const std::size_t start = slash == std::u16string::npos ? 0 : slash + 1;
      f = f.substr(0, start) + TransliterateCyrillic(f.substr(start));
    }
  }
  cv.Images.Folder = f;
}

bool EnsureImagesFolder(Conversion& cv) {
  if (cv.Images.FolderMade != 0) return cv.Images.FolderMade > 0;
  const fs::path folder = to_path(cv.Images.Folder);
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(folder, ec);
  bool made = false;
  if (fs::is_directory(status)) {
    made = true;
  } else if (!fs::exists(status) && !cv.Images.Folder.empty()) {
    try {
      cv.Pending.MakeFolder(folder.string());
    } catch (const fs::filesystem_error& e) {
      DebugOutError(u"Images folder not made", e);
    }
    made = fs::is_directory(fs::symlink_status(folder, ec));
  }
  cv.Images.FolderMade = made ? 1 : -1;
  if (!made) AddReportItem(cv, ReportKind::Processing, EngineMsgFmt("sCouldNotCreateImagesDir", {cv.Images.Folder}));
  return made;
}

}  // namespace brv
