#include "engine/style/style_rules.h"

#include <filesystem>
#include <vector>

#include "engine/conversion.h"
#include "engine/format/field_codes.h"
#include "engine/output/code_layout.h"
#include "engine/output/html_strings.h"
#include "engine/output/html_writer.h"
#include "engine/style/list_rules.h"
#include "engine/style/style_sheet.h"
#include "platform/files.h"
#include "platform/strings.h"
#include "services/utils.h"

namespace brv {
namespace {

void AppendRules(Conversion& cv, const std::string& rules) {
  if (!rules.empty()) AppendToBuffer(cv.Assembly.StyleBuffer, rules, cv.Assembly.StyleUsed);
}

std::u16string CurrentFolder() {
  std::error_code ec;
  const auto cwd = std::filesystem::current_path(ec);
  return ec ? std::u16string(u"/") : from_path(cwd);
}

std::u16string FullName(const std::u16string& name) { return ExpandFileNameAgainst(name, CurrentFolder()); }

// An address for a quoted CSS url(): characters that would end the string or
// the style element are percent-encoded as well.
std::string CssUrl(const std::u16string& path) { return PercentEncodedUrl(path, "\\"); }

std::vector<std::u16string> Components(const std::u16string& path) {
  std::vector<std::u16string> parts;
  for (const auto& p : to_path(path).lexically_normal().relative_path()) {
    const std::u16string s = from_path(p);
    if (!s.empty()) parts.push_back(s);
  }
  return parts;
}

}  // namespace

RelativeUrl MakeRelativeUrl(Conversion& cv, const std::u16string& fileName, bool relative) {
  RelativeUrl r;
  const std::u16string& result = cv.RI.ResultFileName;
  if (fileName.size() <= 3 || result.size() <= 3) return r;
  if (fileName[0] != u'/' || result[0] != u'/') {
    // Not on one file system tree: the name as it stands.
    r.Path = fileName;
  } else if (relative) {
    // Whole folder names are compared: the result's folders below the common
    // ones are climbed, then the file's own folders follow.
    const std::vector<std::u16string> from = Components(result);
    const std::vector<std::u16string> to = Components(fileName);
    std::size_t common = 0;
    while (common + 1 < from.size() && common + 1 < to.size() && from[common] == to[common]) ++common;
    for (std::size_t i = common; i + 1 < from.size(); ++i) r.Path += u"../";
    for (std::size_t i = common; i < to.size(); ++i) {
      if (i > common) r.Path += u'/';
      r.Path += to[i];
    }
  } else {
    r.Path = from_path(to_path(fileName).lexically_normal());
  }
  r.ImportLine = "@import url(\"" + CssUrl(r.Path) + "\");" + cv.Tokens.LineBreak;
  return r;
}

void WriteCssImports(Conversion& cv) {
  const TOpt& o = cv.opt();
  if (!o.IncludeLinksToCSSFiles) return;
  for (const auto& item : o.IncludeLinkToCSSFiles.items) {
    const std::u16string& entry = item.text;
    if (entry.empty()) continue;
    const std::u16string full = FullName(entry);
    if (!FileExists(full)) continue;
    const RelativeUrl url = MakeRelativeUrl(cv, full, true);
    if (!url.ImportLine.empty()) AppendRules(cv, IndentSpaces(cv, 2) + url.ImportLine);
  }
}

void IncludeCssFiles(Conversion& cv) {
  const TOpt& o = cv.opt();
  if (!o.IncludeCSSFiles) return;
  for (const auto& item : o.IncludedCSSFiles.items) {
    const std::u16string& entry = item.text;
    if (entry.empty()) continue;
    const std::u16string full = FullName(entry);
    if (!FileExists(full)) continue;
    std::string text;
    // A file that cannot be read is left out.
    if (LoadTextFileForOutput(cv, to_utf8(full), text) != 0) continue;
    AppendRules(cv, text + cv.Tokens.LineBreak);
  }
}

void WriteStyleSheet(Conversion& cv) {
  BuildStyleRules(cv);
  const TOpt& o = cv.opt();
  const std::string& br = cv.Tokens.LineBreak;
  if (o.ExternalCSS || cv.SplittingLevel() != 0) {
    std::u16string name = cv.RI.ResultFileName;
    const std::size_t slash = name.find_last_of(u"/\\");
    const std::size_t dot = name.rfind(u'.');
    if (dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash)) name.resize(dot);
    cv.Assembly.CssFileName = name + u".css";
    const std::u16string file =
        slash == std::u16string::npos ? cv.Assembly.CssFileName : cv.Assembly.CssFileName.substr(slash + 1);
    cv.Assembly.StyleElementStart = IndentSpaces(cv, 1) + "<" + FormatTagName(cv, "link") +
                                    " rel=" + QuoteAttrValue(cv, "StyleSheet") +
                                    " type=" + QuoteAttrValue(cv, "text/css") +
                                    " href=" + QuoteAttrValue(cv, FileUrl(file)) + cv.Tokens.EmptyTagEnd + br;
    cv.Assembly.StyleElementEnd.clear();
    return;
  }
  std::string open, close;
  MakeTag(cv, open, close, "style", "type", "text/css");
  const bool cdata = IsXmlOutputFormat(o.OutputFormat) && !o.XMLOpt.DontUseCDATA;
  cv.Assembly.StyleElementStart = IndentSpaces(cv, 1) + open + br;
  if (cdata) cv.Assembly.StyleElementStart += IndentSpaces(cv, 1) + "/* <![CDATA[ */" + br;
  if (o.CommentStyleScript) cv.Assembly.StyleElementStart += IndentSpaces(cv, 1) + "<!--" + br;
  cv.Assembly.StyleElementEnd.clear();
  if (o.CommentStyleScript) cv.Assembly.StyleElementEnd += IndentSpaces(cv, 1) + "-->" + br;
  if (cdata) cv.Assembly.StyleElementEnd += IndentSpaces(cv, 1) + "/* ]]> */" + br;
  cv.Assembly.StyleElementEnd += IndentSpaces(cv, 1) + close + br;
}

void AddExtraStyleRules(Conversion& cv) {
  const TOpt& o = cv.opt();
  if (o.DontIncludeStyles) return;
  if (cv.Styles.RubyStylesNeeded) {
    AppendStyleLine(cv, std::string("span.ruby ") + "{" + kRubyContainerStyle + "}");
    AppendStyleLine(cv, std::string("span.rt ") + "{" + kRubyTextStyle + "}");
    AppendStyleLine(cv, std::string("span.rb ") + "{" + kRubyBaseStyle + "text-align: center; }");
  }
  // Pictures and tables that could not be converted are marked in red.
  // (Pictures of headers and notes count too, also where the main text has none.)
  if (cv.Stat->ImagesErrorsCount > 0) AppendStyleLine(cv, ".\\5f errimg{border:red solid medium}");
  if (cv.Stat->TablesErrorsCount > 0) AppendStyleLine(cv, ".errtable{border:red solid medium}");

  bool usedInCell = false;
  for (const TNeedStyleInfo& need : cv.Styles.NeedStyles) usedInCell = usedInCell || need.UsedInCell;
  for (std::size_t level = 1; level < cv.Styles.NeedStyles.size(); ++level) {
    const TNeedStyleInfo& need = cv.Styles.NeedStyles[level];
    if (need.Css.empty()) continue;
    AppendStyleRule(cv, (need.UsedInCell ? "." + need.Name + ", " : std::string()) + need.Name, need.Css);
  }
  if (!cv.Styles.NeedStyles[0].Css.empty())
    AppendStyleRule(cv, FormatTagName(cv, "p") + (usedInCell ? ", table" : "") + (cv.Lists.Used ? ", li" : ""),
                    cv.Styles.NeedStyles[0].Css);
  if (cv.Styles.CellBordersInherit)
    AppendStyleLine(cv, std::string("table ") + (cv.PageLayoutTable ? "table" : "") + " * {border-color:inherit;}");

  AppendRules(cv, ListStyleRules(cv));
  if (cv.Walk.HeaderFooterWritten && !o.FrameClear.OmitHeaderFooterStyle)
    AppendStyleLine(cv, std::string("#HEADER, #FOOTER ") + "{width: 100%; border: black solid 1px; }");
  // HTML5 knows no default style language declaration (CSS is the only one).
  if (cv.Assembly.StyleUsed > 0 && !o.HTMLTemplate.SkipHead && o.OutputFormat != TOutputFormat::ofHTML50)
    AppendToBuffer(cv.Assembly.HeadBuffer,
                   IndentSpaces(cv, 1) +
                       MakeElementW(cv, "meta", u"", "http-equiv", u"Content-Style-Type", "content", u"text/css") +
                       cv.Tokens.LineBreak,
                   cv.Assembly.HeadUsed);
}

}  // namespace brv
