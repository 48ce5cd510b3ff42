#include "engine/naming/part_split.h"

#include <filesystem>
#include <set>

#include "engine/conversion.h"
#include "engine/conversion_context.h"
#include "engine/naming/filename_marker.h"
#include "engine/naming/template_vars.h"
#include "engine/word_format.h"
#include "engine/word_walk.h"
#include "platform/files.h"
#include "platform/strings.h"
#include "services/debug_trace.h"

namespace brv {
namespace {

// Longest part name kept, in UTF-16 units, extension included: far below the file
// system's limit, so that a "_2" can still be added.
constexpr std::size_t kMaxPartName = 160;

std::u16string Trimmed(std::u16string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && s[b] <= u' ') ++b;
  while (e > b && s[e - 1] <= u' ') --e;
  return std::u16string(s.substr(b, e - b));
}

std::u16string Number(int n) { return from_utf8(std::to_string(n)); }

// A key that compares names as the file systems of the web servers and desktops the
// output goes to may: without regard to case.
std::u16string NameKey(std::u16string_view name) { return wide_fold(name); }

// Final names of all parts: Chosen holds, per part, the name the pre-pass chose (empty
// for the numbered default). Each is made unique in the output folder.
std::vector<std::u16string> UniquePartNames(Conversion& cv, const std::vector<std::u16string>& chosen,
                                            const std::u16string& base, const std::u16string& ext) {
  const std::u16string folder = FolderOf(base);
  std::set<std::u16string> used;
  // Files of the conversion that a part must never replace: the input, and the style
  // sheet, which is a file of its own with splitting (named after the result).
  const std::u16string css = cv.Assembly.CssFileName.empty() ? base + u".css" : cv.Assembly.CssFileName;
  for (const std::u16string& other : {cv.RI.InputFileName, css, cv.Assembly.ScriptFileName})
    if (!other.empty() && FolderOf(other) == folder) used.insert(NameKey(FileNameOnly(other)));
  std::vector<std::u16string> names;
  names.push_back(base + ext);
  used.insert(NameKey(FileNameOnly(names.back())));
  for (std::size_t k = 2; k <= chosen.size(); ++k) {
    std::u16string name = chosen[k - 1].empty() ? FileNameOnly(base) + u"_" + Number(static_cast<int>(k)) + ext
                                                : chosen[k - 1];
    const std::u16string stem = WithoutExtension(name), nameExt = ExtensionOf(name);
    for (int n = 2; used.count(NameKey(name)) != 0; ++n) name = stem + u"_" + Number(n) + nameExt;
    used.insert(NameKey(name));
    names.push_back(folder + name);
  }
  return names;
}

}  // namespace

void InitParagraphWalkInfo(Conversion& cv, TParagraphInfo2& info) {
  info = TParagraphInfo2();
  info.NonBlankCount = -1;
  info.ChunkNumber = 0;
  info.BaseName = WithoutExtension(FileNameOnly(cv.RI.ResultFileName));
  info.Extension = ExtensionOf(cv.RI.ResultFileName);
  info.PartNumber = 1;
  info.AfterHeading = true;
}

std::u16string MakePartFileName(Conversion& cv, std::u16string_view base, int n, std::u16string_view ext) {
  if (n > 1 && static_cast<std::size_t>(n) <= cv.Assembly.PartFileNames.size() &&
      !cv.Assembly.PartFileNames[static_cast<std::size_t>(n - 1)].empty()) {
    // The chosen name, in the folder Base names.
    return FolderOf(base) + FileNameOnly(cv.Assembly.PartFileNames[static_cast<std::size_t>(n - 1)]);
  }
  std::u16string name(base);
  if (n != 1) name += u"_" + Number(n);
  name += ext;
  return name;
}

std::u16string StripNestedFields(std::u16string_view text) {
  std::u16string out;
  int depth = 0;
  for (char16_t c : text) {
    if (c == 19) {
      ++depth;
    } else if (c == 21 && depth > 0) {
      --depth;
    } else if (depth == 0) {
      out += c;
    }
  }
  return out;
}

bool IsSplittingHeading(Conversion& cv, int level, bool afterHeading, word::Paragraph& paragraph) {
  bool result = false;
  std::shared_ptr<word::Range> range;
  if (!afterHeading) {
    range = paragraph.Range();
    const int outline = ParagraphFormatOf(*range).outline_level;
    if ((level == -1 || outline <= level) && (outline != 10 || level == -1))
      result = range->Tables()->Count() == 0 && range->Frames()->Count() == 0;
  }
  if (!cv.Walk.HeadingOutline.empty()) {
    cv.Walk.PrevHeadingOutline = cv.Walk.HeadingOutline;
    cv.Walk.HeadingOutline.clear();
  }
  if (result) {
    try {
      cv.Walk.HeadingOutline = range->ListFormat()->ListString();
    } catch (const word::Error& e) {
      DebugOutError(u"Heading's list number not read", e);
    }
  }
  return result;
}

bool FindParagraphMarker(Conversion& cv, word::Range& range, std::u16string& value) {
  try {
    if (!range.meets_field_of_type(kPrivateFieldType)) return false;
    for (const auto& field : range.Fields()->Enumerate()) {
      if (field->Type() != kPrivateFieldType) continue;
      TFieldData data;
      const MarkerCode read = ReadMarkerField(field->Code()->Text(), data, 1u << kFilenameMarker);
      if (read == MarkerCode::Valid) {
        value = data.Value;
        return true;
      }
      // A marker may only name a file in the output folder.
      if (read == MarkerCode::BadValue)
        AddReportItem(cv, ReportKind::ItemProblem,
                      u"A filename marker that names no plain file name was ignored: " + data.Value);
    }
  } catch (const word::Error& e) {
    // A marker that cannot be read counts as none.
    DebugOutError(u"Filename marker not read", e);
  }
  return false;
}

std::u16string ExpandPartNameTemplate(Conversion& cv, std::u16string_view pattern, const TParagraphInfo2& info) {
  std::u16string name = Trimmed(ExpandTemplate(cv, pattern, u"Custom Filename Field", info.PartFileName, &info));
  if (!name.empty() && ExtensionOf(name).empty()) name += info.Extension;
  return name;
}

std::u16string PartHeadingText(std::u16string_view text) { return Trimmed(StripNestedFields(text)); }

std::u16string SafePartFileName(std::u16string_view name) {
  std::u16string out;
  for (char16_t c : name) out += (c < 32 || c == 127 || c == u'/' || c == u'\\' || c == u':') ? u'_' : c;
  std::size_t b = 0;
  while (b < out.size() && (out[b] == u'.' || out[b] == u' ')) ++b;
  out.erase(0, b);
  while (!out.empty() && (out.back() == u'.' || out.back() == u' ')) out.pop_back();
  if (out.size() > kMaxPartName) {
    const std::u16string ext = ExtensionOf(out);
    out = out.substr(0, kMaxPartName - std::min(ext.size(), kMaxPartName / 2)) + ext.substr(0, kMaxPartName / 2);
  }
  return out;
}

void ScanPartBoundaries(Conversion& cv, const std::shared_ptr<word::Paragraphs>& paragraphs) {
  const TOpt& o = cv.opt();
  BeginStage(cv, 1);
  TParagraphInfo2 info;
  InitParagraphWalkInfo(cv, info);
  info.ParagraphCount = cv.Stat->ParagraphsCount;
  cv.Assembly.PartFileNames.clear();
  cv.Assembly.BookmarkFiles.clear();
  const std::u16string base = WithoutExtension(cv.RI.ResultFileName);
  // Per part, the name a marker or the pattern gave (empty: the numbered name); and
  // per bookmark the part that holds it.
  std::vector<std::u16string> chosen(1);
  std::vector<std::pair<std::u16string, int>> bookmarkParts;
  WalkParagraphs(*cv.Requests, paragraphs, [&](const std::shared_ptr<word::Paragraph>& p, int index) {
    if (index % 100 == 0) {
      if (auto doc = p->Range()->Document()) doc->UndoClear();
    }
    if (info.ParagraphCount > 0) SetStagePosition(cv, index * 100.0 / info.ParagraphCount);
    auto range = p->Range();
    if (IsSplittingHeading(cv, cv.SplittingLevel(), info.AfterHeading, *p)) {
      ++info.PartNumber;
      info.PartFileName = MakePartFileName(cv, info.BaseName, info.PartNumber, info.Extension);
      info.HeadingText = PartHeadingText(range->Text());
      std::u16string name;
      if (o.RenameParts) {
        std::u16string pattern = o.DefaultFilenamePattern;
        std::u16string marker;
        if (!o.IgnoreFilenameMarkers && FindParagraphMarker(cv, *range, marker)) pattern = marker;
        if (!pattern.empty()) name = SafePartFileName(ExpandPartNameTemplate(cv, pattern, info));
      }
      chosen.push_back(name);
      info.AfterHeading = true;
    } else if (ParagraphFormatOf(*range).outline_level == 10) {
      info.AfterHeading = false;
    }
    if (range->meets_bookmark()) {
      for (const auto& bookmark : range->Bookmarks()->Enumerate()) bookmarkParts.emplace_back(bookmark->Name(), info.PartNumber);
    }
    return true;
  });
  cv.Walk.PartCount = info.PartNumber;
  cv.Assembly.PartFileNames = UniquePartNames(cv, chosen, base, info.Extension);
  // A bookmark names the file of its part; the first place of a name counts.
  for (const auto& [name, part] : bookmarkParts)
    cv.Assembly.BookmarkFiles.emplace(name,
                                      FileNameOnly(cv.Assembly.PartFileNames[static_cast<std::size_t>(part - 1)]));
  cv.Walk.HeadingOutline.clear();
  cv.Walk.PrevHeadingOutline.clear();
  cv.Assembly.PartsScanned = true;
}

std::vector<std::u16string> ExistingPartFiles(Conversion& cv) {
  std::vector<std::u16string> present;
  std::error_code ec;
  for (std::size_t k = 1; k < cv.Assembly.PartFileNames.size(); ++k)
    if (std::filesystem::exists(to_path(cv.Assembly.PartFileNames[k]), ec))
      present.push_back(cv.Assembly.PartFileNames[k]);
  return present;
}

}  // namespace brv
