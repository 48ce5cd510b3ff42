/*
 * Expands "%" variables in user templates for three uses: part file names, image names and
 * document text. Expand first snapshots the conversion into a TemplateFacts record
 * (CurrentTemplateFacts). It turns that record into "NAME=value" lines for the chosen set
 * (TemplateVariables) and hands those to a TTextParser (ExpandWithVariables), whose errors become
 * report items. The path helpers split names at both "/" and "\", and MakePartFileName and the
 * part-naming pre-pass build part file names from them.
 */
#include "engine/naming/template_vars.h"

#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>

#include "engine/conversion.h"
#include "engine/conversion_context.h"
#include "engine/engine_messages.h"
#include "engine/naming/part_split.h"
#include "options/report_items.h"
#include "platform/app_data.h"
#include "platform/strings.h"

namespace brv {
namespace {

// Both slash kinds count, so Windows and POSIX paths split alike; npos means the path has no
// folder part.
std::size_t LastSeparator(std::u16string_view path) { return path.find_last_of(u"/\\"); }

std::u16string Number(int n) { return from_utf8(std::to_string(n)); }

void Add(TTextParser::VariableList& vars, std::u16string_view name, std::u16string_view value) {
  std::u16string line(name);
  line += u'=';
  line += value;
  vars.push_back(std::move(line));
}

void AddProgram(TTextParser::VariableList& vars, const TemplateFacts& f) {
  Add(vars, u"PROGRAM_MAJOR_VERSION", Number(f.MajorVersion));
  Add(vars, u"PROGRAM_MINOR_VERSION", Number(f.MinorVersion));
  Add(vars, u"PROGRAM_RELEASE_VERSION", Number(f.Release));
  Add(vars, u"PROGRAM_BUILD_VERSION", Number(f.Build));
  Add(vars, u"PROGRAM_IS_BETA", f.IsBeta ? u"1" : u"0");
  Add(vars, u"PROGRAM_BUILD_DATE", f.BuildDate);
}

// The navigation between parts: names of the first, previous, next and last part
// files (without folder) and where the current part stands.
void AddPartLinks(TTextParser::VariableList& vars, const TemplateFacts& f) {
  // For part 2 of 3 this adds NEXT link to part 3, PREVIOUS link to part 1, IS_SECOND_PART,
  // IS_PENULTIMATE_PART and IS_MIDDLE_PART. IS_MULTIPLE_PARTS is added even when the count is 1,
  // which also adds IS_ONLY_ONE_PART. Without a PartFileName function every link is empty.
  const int n = f.PartNumber, count = f.PartCount;
  auto link = [&](int k) { return FileNameOnly(f.PartFileName ? f.PartFileName(k) : std::u16string()); };
  Add(vars, u"IS_MULTIPLE_PARTS", u"1");
  Add(vars, u"LAST_PART_LINK", link(count));
  Add(vars, u"FIRST_PART_LINK", link(1));
  if (n != count) Add(vars, u"NEXT_PART_LINK", link(n + 1));
  if (n != 1) Add(vars, u"PREVIOUS_PART_LINK", link(n - 1));
  if (count == 1) Add(vars, u"IS_ONLY_ONE_PART", u"1");
  if (n == 1) Add(vars, u"IS_FIRST_PART", u"1");
  if (n == 2) Add(vars, u"IS_SECOND_PART", u"1");
  if (count == n + 1) Add(vars, u"IS_PENULTIMATE_PART", u"1");
  if (n == count) Add(vars, u"IS_LAST_PART", u"1");
  if (n != 1 && n != count) Add(vars, u"IS_MIDDLE_PART", u"1");
}

// The build date in the user's own date format.
std::u16string DateText(std::chrono::system_clock::time_point when) {
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm tm{};
  localtime_r(&t, &tm);
  std::ostringstream out;
  try {
    out.imbue(std::locale(""));
  } catch (const std::exception&) {
    // An unknown locale in the environment: the neutral format.
  }
  // "%x" is the date form of the imbued locale; if that locale could not be built, the stream
  // keeps the classic one.
  out << std::put_time(&tm, "%x");
  return from_utf8(out.str());
}

}  // namespace

std::u16string FileNameOnly(std::u16string_view path) {
  const std::size_t s = LastSeparator(path);
  // With no separator the whole path is the name: "out\a.htm" gives "a.htm", and "a.htm" stays
  // "a.htm".
  return std::u16string(s == std::u16string_view::npos ? path : path.substr(s + 1));
}

std::u16string FolderOf(std::u16string_view path) {
  const std::size_t s = LastSeparator(path);
  // The trailing separator is kept so a bare name can be appended directly, as in FolderOf(base) +
  // FileNameOnly(name): "out/a.htm" gives "out/".
  return s == std::u16string_view::npos ? std::u16string() : std::u16string(path.substr(0, s + 1));
}

std::u16string ExtensionOf(std::u16string_view path) {
  const std::size_t s = LastSeparator(path);
  const std::size_t dot = path.rfind(u'.');
  // A dot before the last separator belongs to a folder: "my.dir/page" has no extension, while
  // "a.tar.gz" gives ".gz".
  if (dot == std::u16string_view::npos || (s != std::u16string_view::npos && dot < s)) return {};
  return std::u16string(path.substr(dot));
}

std::u16string WithoutExtension(std::u16string_view path) {
  return std::u16string(path.substr(0, path.size() - ExtensionOf(path).size()));
}

TTextParser::VariableList TemplateVariables(TemplateVariableSet set, const TemplateFacts& f,
                                            std::u16string_view fileName, const TParagraphInfo2* part) {
  TTextParser::VariableList vars;
  // TOTAL_PAGES is left out while the page count is zero; INPUT_FILENAME is in every set.
  if (f.PagesCount != 0) Add(vars, u"TOTAL_PAGES", Number(f.PagesCount));
  Add(vars, u"INPUT_FILENAME", FileNameOnly(f.InputFileName));
  switch (set) {
    case TemplateVariableSet::Image:
      Add(vars, u"IMAGE_NUMBER", Number(f.ImageNumber));
      Add(vars, u"IMAGE_PART_NUMBER", Number(f.PartImageNumber));
      Add(vars, u"OUTLINE", f.PrevHeadingOutline);
      Add(vars, u"FILENAME", fileName);
      Add(vars, u"INPUT_FOLDER", FolderOf(f.InputFileName));
      Add(vars, u"OUTPUT_FOLDER", FolderOf(f.ResultFileName));
      Add(vars, u"ORIGINAL_EXT", ExtensionOf(f.InputFileName));
      Add(vars, u"PART_NUMBER", Number(f.PartNumber));
      Add(vars, u"EXT", f.ImageExtension);
      Add(vars, u"ORIGINAL_FILENAME", WithoutExtension(f.MainResultFileName));
      AddProgram(vars, f);
      break;
    case TemplateVariableSet::PartName: {
      // Without part info the defaults apply: PART_NUMBER 1, CHUNK_NUMBER 0 and empty names.
      const TParagraphInfo2 none;
      const TParagraphInfo2& p = part ? *part : none;
      // Part names read HeadingOutline, which IsSplittingHeading has just set to the new heading's
      // list number; the image and document sets read PrevHeadingOutline instead.
      Add(vars, u"OUTLINE", f.HeadingOutline);
      Add(vars, u"FILENAME", WithoutExtension(FileNameOnly(p.PartFileName)));
      Add(vars, u"PART_NUMBER", Number(p.PartNumber));
      Add(vars, u"EXT", p.Extension);
      Add(vars, u"ORIGINAL_FILENAME", p.BaseName);
      Add(vars, u"CHUNK_NUMBER", Number(p.ChunkNumber));
      Add(vars, u"HEADING", p.HeadingText);
      AddProgram(vars, f);
      break;
    }
    case TemplateVariableSet::Document:
      Add(vars, u"OUTLINE", f.PrevHeadingOutline);
      Add(vars, u"FILENAME", WithoutExtension(FileNameOnly(f.ResultFileName)));
      // PART_NUMBER appears here only when splitting is on, while PART_COUNT is always added.
      if (f.Splitting) Add(vars, u"PART_NUMBER", Number(f.PartNumber));
      Add(vars, u"META_TITLE", f.Meta[0]);
      Add(vars, u"META_BASEHREF", f.Meta[1]);
      Add(vars, u"META_AUTHOR", f.Meta[2]);
      Add(vars, u"META_DESCRIPTION", f.Meta[3]);
      Add(vars, u"META_KEYWRODS", f.Meta[4]);
      Add(vars, u"PART_COUNT", Number(f.PartCount));
      if (f.Splitting)
        AddPartLinks(vars, f);
      else
        Add(vars, u"IS_SINGLE_PART", u"1");
      AddProgram(vars, f);
      break;
  }
  return vars;
}

std::u16string ExpandWithVariables(std::u16string_view text, const TTextParser::VariableList& variables,
                                   std::u16string_view templateName, std::u16string_view fileName, bool reportAll,
                                   const std::function<void(const std::u16string&)>& report) {
  std::u16string out;
  TTextParser parser;
  parser.SetText(text);
  parser.Output = &out;
  parser.Variables = &variables;
  parser.ReportUnknownVariables = reportAll;
  // Each parse error becomes one formatted message naming the template and the file; with no
  // report function the messages are dropped.
  parser.OnError = [&](TTextParser&, const std::u16string& message) {
    if (report)
      report(EngineMsgFmt("sErrorParsingSForFile",
                          {std::u16string(templateName), std::u16string(fileName), message}));
    return true;
  };
  parser.Parse();
  return out;
}

TemplateFacts CurrentTemplateFacts(Conversion& cv) {
  const TOpt& o = cv.opt();
  TemplateFacts f;
  f.PagesCount = cv.Stat->PagesCount;
  f.ImageNumber = cv.Images.Number;
  f.PartImageNumber = cv.Images.PartNumber;
  f.HeadingOutline = cv.Walk.HeadingOutline;
  f.PrevHeadingOutline = cv.Walk.PrevHeadingOutline;
  f.InputFileName = cv.RI.InputFileName;
  f.ResultFileName = cv.RI.ResultFileName;
  // Before a main result name is recorded, the current result name is the base of
  // ORIGINAL_FILENAME and the part links.
  f.MainResultFileName = cv.Assembly.MainResultFileName.empty() ? cv.RI.ResultFileName : cv.Assembly.MainResultFileName;
  const auto type = static_cast<std::size_t>(o.OutputImageType);
  // An image type outside OutputImageFormats leaves the extension empty.
  if (type < std::size(OutputImageFormats)) f.ImageExtension = u"." + std::u16string(OutputImageFormats[type].Extension);
  f.Splitting = cv.SplittingLevel() != 0;
  // Clamped to at least 1, so a part number or count of 0 reads as part 1 of 1.
  f.PartNumber = std::max(1, cv.Assembly.CurrentPartNumber);
  f.PartCount = std::max(1, cv.Walk.PartCount);
  const std::u16string base = WithoutExtension(f.MainResultFileName), ext = ExtensionOf(f.MainResultFileName);
  // The lambda holds cv by reference, so the facts must not outlive the conversion. It names part
  // k through MakePartFileName, which prefers the pre-pass's chosen names.
  f.PartFileName = [&cv, base, ext](int k) { return MakePartFileName(cv, base, k, ext); };
  // Meta slot i takes tag kMetaIndex[i], and slot 0 is the title. So META_BASEHREF reads tag 4,
  // META_AUTHOR tag 1, META_DESCRIPTION tag 2 and the keywords variable tag 3. A tag past the
  // list's end leaves its slot empty.
  static constexpr int kMetaIndex[5] = {0, 4, 1, 2, 3};
  for (std::size_t i = 0; i < 5; ++i) {
    const auto k = static_cast<std::size_t>(kMetaIndex[i]);
    if (k == 0)
      f.Meta[i] = cv.TitleTagValue();
    else if (const TMetaTag* tag = k < o.MetaTags.Count() ? o.MetaTags.At(k) : nullptr)
      f.Meta[i] = tag->GetEffectiveValue();
  }
  const TAppData& app = AppData();
  f.MajorVersion = app.MajorVersion;
  f.MinorVersion = app.MinorVersion;
  f.Release = app.Release;
  f.Build = app.Build;
  f.IsBeta = app.IsBeta;
  f.BuildDate = DateText(app.FileDate);
  return f;
}

namespace {

std::u16string Expand(Conversion& cv, TemplateVariableSet set, std::u16string_view text,
                      std::u16string_view templateName, std::u16string_view fileName, const TParagraphInfo2* partInfo) {
  // A text without a "%" has nothing to expand.
  if (text.find(u'%') == std::u16string_view::npos) return std::u16string(text);
  // The facts and the variable list are rebuilt on every call whose text has a "%", so each
  // expansion sees the conversion's current part and image numbers.
  const TTextParser::VariableList vars = TemplateVariables(set, CurrentTemplateFacts(cv), fileName, partInfo);
  // Part-name patterns always report unknown variables; other templates report them only when the
  // option asks.
  const bool reportAll = partInfo != nullptr || cv.opt().HTMLTemplate.ReportAllParsingErrors;
  return ExpandWithVariables(text, vars, templateName, fileName, reportAll, [&cv](const std::u16string& message) {
    AddReportItem(cv, ReportKind::ItemProblem, message);
  });
}

}  // namespace

std::u16string ExpandTemplate(Conversion& cv, std::u16string_view text, std::u16string_view templateName,
                              std::u16string_view fileName, const TParagraphInfo2* partInfo) {
  // Passing part info is what selects the part-name set; without it the document set is used.
  return Expand(cv, partInfo ? TemplateVariableSet::PartName : TemplateVariableSet::Document, text, templateName,
                fileName, partInfo);
}

std::u16string ExpandImageTemplate(Conversion& cv, std::u16string_view text, std::u16string_view templateName,
                                   std::u16string_view fileName) {
  // Image templates never get part info, so reporting of unknown variables follows the option
  // alone.
  return Expand(cv, TemplateVariableSet::Image, text, templateName, fileName, nullptr);
}

}  // namespace brv
