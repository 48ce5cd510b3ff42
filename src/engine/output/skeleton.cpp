#include "engine/output/skeleton.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/conversion.h"
#include "engine/conversion_context.h"
#include "engine/engine_messages.h"
#include "engine/output/code_layout.h"
#include "engine/output/codepage_port.h"
#include "engine/output/escape_table.h"
#include "engine/output/html_strings.h"
#include "engine/output/html_writer.h"
#include "platform/files.h"
#include "platform/strings.h"

namespace brv {
namespace {

void AppendHead(Conversion& cv, const std::string& element) {
  AppendToBuffer(cv.Assembly.HeadBuffer, IndentSpaces(cv, 1) + element + cv.Tokens.LineBreak, cv.Assembly.HeadUsed);
}

// The charset name, with a report item when the table has none for the code page.
std::u16string CharsetNameReported(Conversion& cv) {
  const std::uint32_t encoding = cv.opt().OutputEncoding;
  const std::uint32_t cp = encoding == 0 ? static_cast<std::uint32_t>(SystemAnsiCodePage()) : encoding;
  const std::u16string fallback = u"windows-" + from_utf8(std::to_string(cp & 0xFFFFu));
  bool found = false;
  std::u16string name;
  CodePageName(encoding, fallback, found, name, true);
  if (!found)
    AddReportItem(cv, ReportKind::ItemProblem,
                  EngineMsgFmt("sEncodingNameNotFound", {static_cast<int>(cp & 0xFFFFu), fallback}));
  return name;
}

std::string Pixels(double points, bool vertical) {
  return std::to_string(std::lrint(WordPointsToPixels(points, vertical)));
}

}  // namespace

double WordPointsToPixels(double points, bool /*vertical*/) { return points * 96.0 / 72.0; }

std::u16string OutputCharsetName(Conversion& cv) {
  const std::uint32_t encoding = cv.opt().OutputEncoding;
  const std::uint32_t cp = encoding == 0 ? static_cast<std::uint32_t>(SystemAnsiCodePage()) : encoding;
  return CodePageName(encoding, u"windows-" + from_utf8(std::to_string(cp & 0xFFFFu)), true);
}

std::string GetDoctype(Conversion& cv) {
  switch (cv.opt().OutputFormat) {
    case TOutputFormat::ofHTML401:
      return "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
             "\"http://www.w3.org/TR/html4/loose.dtd\">";
    case TOutputFormat::ofXML10:
      return "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
             "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">";
    case TOutputFormat::ofHTML50:
      return "<!DOCTYPE HTML>";
    case TOutputFormat::ofXML20:
      return "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 2.0//EN\" "
             "\"http://www.w3.org/MarkUp/DTD/xhtml2.dtd\">";
  }
  return {};
}

void BuildDocumentStart(Conversion& cv) {
  const TOpt& o = cv.opt();
  cv.Assembly.HeadUsed = 0;
  const std::string& lb = cv.Tokens.LineBreak;
  if (!IsXmlOutputFormat(o.OutputFormat)) {
    cv.Assembly.DocumentStart = GetDoctype(cv) + lb + MakeOpenTag(cv, "html") + lb;
    return;
  }
  const std::u16string charset = CharsetNameReported(cv);
  std::string start;
  if (!o.XMLOpt.DontInsertXMLDeclaration)
    start = "<?xml version=\"1.0\" encoding=" + QuoteAttrValue(cv, to_utf8(charset)) + "?>" + lb;
  const char* ns = o.OutputFormat == TOutputFormat::ofXML10 ? "http://www.w3.org/1999/xhtml" : "http://www.w3.org/TR/xhtml2/";
  cv.Assembly.DocumentStart = start + GetDoctype(cv) + lb + MakeOpenTag(cv, "html", "xmlns", ns) + lb;
}

void WriteHeadMeta(Conversion& cv) {
  const TOpt& o = cv.opt();
  if (IsHtmlOutputFormat(o.OutputFormat) || o.PreserveHTMLCompatibility || o.XMLOpt.DontInsertXMLDeclaration)
    AppendHead(cv, MakeElementW(cv, "meta", u"", "http-equiv", u"Content-Type", "content",
                                u"text/html; charset=" + CharsetNameReported(cv)));
  // HTML5 has no default script language declaration (JavaScript is the only one).
  if (o.UseJavaScript && o.OutputFormat != TOutputFormat::ofHTML50)
    AppendHead(cv, MakeElementW(cv, "meta", u"", "http-equiv", u"Content-Script-Type", "content", u"text/javascript"));
  for (std::size_t i = 0; i < o.MetaTags.Count(); ++i) {
    const TMetaTag* tag = o.MetaTags.At(i);
    if (!tag || tag->MetaName.empty()) continue;
    const std::u16string value = tag->GetEffectiveValue();
    if (!value.empty())
      AppendHead(cv, MakeElementW(cv, "meta", u"", "name", from_utf8(tag->MetaName), "content", value));
  }
  // The hyperlink base gives no base element: the links are resolved against it as they
  // are written (link_base.h), and what the conversion writes beside the page stays there.
  if (o.InsertGenMeta)
    AppendHead(cv, MakeElementW(cv, "meta", u"", "name", u"generator", "content",
                                cv.ProgramTitle + u" - Brenvolta Converter - MS Word to HTML converter - "
                                                  u"www.brenvolta.example"));
}

std::u16string DocumentTitle(Conversion& cv) {
  const auto shows = [&cv](const std::u16string& text) {
    return EscapeText(cv, text).find_first_not_of(" \t\r\n") != std::string::npos;
  };
  if (std::u16string title = cv.TitleTagValue(); shows(title)) return title;
  for (const std::u16string* name : {&cv.RI.ResultFileName, &cv.RI.InputFileName}) {
    const std::u16string stem = from_path(to_path(*name).stem());
    if (shows(stem)) return stem;
  }
  return u"Untitled";
}

void BuildBodyStart(Conversion& cv, const TPageMargins& m) {
  const TOpt& o = cv.opt();
  const std::string& lb = cv.Tokens.LineBreak;
  std::string open, end;
  MakeTag(cv, open, end, "head");
  cv.Assembly.HeadStart = open + lb;
  cv.Assembly.HeadEnd = end + lb;
  // The load handler is put in by BodyStartTag, for the file that holds its script.
  cv.Assembly.BodyStart = "<" + FormatTagName(cv, "body");
  // A document may give any size (a margin wider than the page, or beyond any page):
  // widths are worked out in 64 bits, and the layout's percentages stay within 0 to 100.
  const long long textWidth = static_cast<long long>(m.PageWidth) - m.LeftMargin - m.RightMargin;
  cv.TextWidth = static_cast<int>(std::clamp<long long>(textWidth, INT_MIN, INT_MAX));
  cv.OuterAvailableWidth = (o.TableClear.CalculateWidthRelativeToFullPageWidth && !o.BodyClear.ConvertPageMargins)
                               ? m.PageWidth
                               : cv.TextWidth;
  cv.Assembly.BodyEnd.clear();
  if (o.BodyClear.ConvertPageMargins && o.TargetBrowser == TTargetBrowser::tbExplorer) {
    cv.Assembly.BodyStart += " leftmargin=" + QuoteAttrValue(cv, Pixels(m.LeftMargin, false)) +
                             " rightmargin=" + QuoteAttrValue(cv, Pixels(m.RightMargin, false)) +
                             " topmargin=" + QuoteAttrValue(cv, Pixels(m.TopMargin, true)) +
                             " bottommargin=" + QuoteAttrValue(cv, Pixels(m.BottomMargin, true));
  } else if (o.BodyClear.ConvertPageMargins) {
    cv.PageLayoutTable = true;
    const long long w = std::max(1, m.PageWidth);
    const long long pl = std::clamp<long long>(m.LeftMargin * 100LL / w, 0, 100);
    const long long pt = std::clamp<long long>(textWidth * 100 / w, 0, 100 - pl);
    const long long pr = 100 - pl - pt;
    const std::string PL = std::to_string(pl) + "%", PT = std::to_string(pt) + "%", PR = std::to_string(pr) + "%";
    const std::string HT = Pixels(m.TopMargin, true), HB = Pixels(m.BottomMargin, true);
    auto T = [&cv](const char* x) { return FormatTagName(cv, x); };
    auto Q = [&cv](const std::string& v) { return QuoteAttrValue(cv, v); };
    const std::string table = "<" + T("table") + " width=" + Q("100%") + " align=" + Q("center") +
                              " border=" + Q("0") + " cellspacing=" + Q("0") + " cellpadding=" + Q("0") + ">";
    const std::string topRow = "<" + T("tr") + "><" + T("td") + " colspan=" + Q("3") + " height=" + Q(HT) +
                               ">&nbsp;</" + T("td") + "></" + T("tr") + ">";
    const std::string bottomRow = "<" + T("tr") + "><" + T("td") + " colspan=" + Q("3") + " height=" + Q(HB) +
                                  ">&nbsp;</" + T("td") + "></" + T("tr") + "></" + T("table") + ">";
    if (o.BodyClear.UseColTagForOuterTable) {
      cv.Assembly.BodyStart += ">" + lb + table + lb;
      for (const std::string* v : {&PL, &PT, &PR})
        cv.Assembly.BodyStart += "<" + T("col") + " width=" + Q(*v) + cv.Tokens.EmptyTagEnd;
      cv.Assembly.BodyStart +=
          lb + topRow + lb + "<" + T("tr") + "><" + T("td") + ">&nbsp;</" + T("td") + ">" + lb + "<" + T("td");
      cv.Assembly.BodyEnd =
          "</" + T("td") + "><" + T("td") + ">&nbsp;</" + T("td") + "></" + T("tr") + ">" + lb + bottomRow;
    } else {
      cv.Assembly.BodyStart += ">" + lb + table + topRow + lb + "<" + T("tr") + "><" + T("td") + " width=" + Q(PL) +
                               ">&nbsp;</" + T("td") + ">" + lb + "<" + T("td") + " width=" + Q(PT);
      cv.Assembly.BodyEnd = "</" + T("td") + "><" + T("td") + " width=" + Q(PR) + ">&nbsp;</" + T("td") + "></" +
                            T("tr") + ">" + lb + bottomRow;
    }
  }
  cv.Assembly.BodyStart += ">";
  cv.Assembly.BodyEnd += lb + "</" + FormatTagName(cv, "body") + ">" + lb;
  cv.Assembly.HtmlEnd = MakeCloseTag(cv, "html");
}

int HangingRoom(Conversion& cv, const TPageMargins& m) {
  const TOpt& o = cv.opt();
  if (!o.BodyClear.ConvertPageMargins || o.TargetBrowser != TTargetBrowser::tbExplorer || m.LeftMargin <= 0) return 0;
  // No further than the pixels the body's margin is written with.
  return static_cast<int>(std::lrint(WordPointsToPixels(m.LeftMargin, false)) * 72 / 96);
}

std::string BodyStartTag(Conversion& cv, bool scriptInFile) {
  std::string start = cv.Assembly.BodyStart;
  // A handler without the script that defines it is an error in every browser.
  if (cv.opt().UseJavaScript && scriptInFile && cv.Scripts.MainLoaded)
    start.insert(1 + FormatTagName(cv, "body").size(), " onload=" + QuoteAttrValue(cv, "main();"));
  return start;
}

}  // namespace brv
