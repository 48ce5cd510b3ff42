/*
 * Builds the HTML of footnote and endnote marks, both the mark in the text and the mark in front
 * of the note that links back to it. MakeFootnoteMark and MakeEndnoteMark collect the options into
 * NoteLinkSettings, and MakeNoteMark then picks plain number text, user templates (FormatNoteLink)
 * or the built-in anchor pair (BuiltInNoteMark). When template expansion fails, the mark falls
 * back to the built-in anchors.
 */
#include "engine/paragraph/note_links.h"

#include "engine/conversion.h"
#include "engine/conversion_context.h"
#include "engine/engine_messages.h"
#include "engine/output/escape_table.h"
#include "engine/output/html_writer.h"
#include "options/note_options.h"
#include "platform/strings.h"
#include "services/text_parser.h"

namespace brv {
namespace {

// Endnotes show roman numerals and footnotes show decimal numbers.
std::string NumberText(bool endnote, int number) {
  return endnote ? ToRomanNumeral(number) : std::to_string(number);
}

}  // namespace

std::string BuiltInNoteMark(Conversion& cv, bool endnote, bool inNotes, const std::string& number, bool star) {
  // The mark in the text is named _FN_n and points at _FNR_n, the note's own mark;
  // the note's mark the other way round (EN for endnotes).
  const std::string kind = endnote ? "EN" : "FN";
  // Example: footnote 3 in the text is named _FN_3 and links to #_FNR_3. In the notes it is named
  // _FNR_3 and links to #_FN_3.
  const std::string self = "_" + kind + (inNotes ? "R_" : "_") + number;
  const std::string other = "_" + kind + (inNotes ? "_" : "R_") + number;
  const std::string a = FormatTagName(cv, "a");
  std::string html = "<" + a + " " + cv.Tokens.AnchorAttr + "=\"" + self;
  // The anchor name is written a second time under CompatAnchorAttr when that attribute name is
  // set.
  if (!cv.Tokens.CompatAnchorAttr.empty()) html += "\" " + cv.Tokens.CompatAnchorAttr + "=\"" + self;
  // With star set, the link shows "*", but the anchor names still carry the number.
  html += "\" href=\"#" + other + "\">" + (star ? std::string("*") : number) + "</" + a + ">";
  return html;
}

bool FormatNoteLink(Conversion& cv, int number, char16_t markChar, const TFootnotesEndnotesOptions& options,
                    bool endnote, bool inNotes, const std::u16string& fileName, const ReportSink& report,
                    NoteMark& out) {
  // The prefix labels error reports, for example the note kind, then " #3 (", the template's name
  // and ")".
  const std::u16string prefix = options.GetNoteKind() + u" #" + from_utf8(std::to_string(number)) + u" (";
  TTextParser::VariableList vars = {u"NUM=" + from_utf8(std::to_string(number))};
  bool failed = false;
  // Each template is expanded with the variables so far; the first error stops it.
  auto expand = [&](const std::u16string& text, const char16_t* name) {
    std::u16string result;
    // After the first failure, each later template gives an empty result without being parsed, so
    // only one error is reported.
    if (failed) return result;
    TTextParser parser;
    parser.SetText(text);
    parser.Output = &result;
    parser.Variables = &vars;
    parser.ReportUnknownVariables = true;
    parser.OnError = [&](TTextParser&, const std::u16string& message) {
      failed = true;
      if (report)
        report(ReportKind::ItemProblem, EngineMsgFmt("sErrorParsingSForFile", {prefix + name + u")", fileName, message}));
      return false;
    };
    parser.Parse();
    return result;
  };
  // The order matters: each template can use NUM and the variables pushed before it. The four name
  // and title templates cannot use MARK, but the HTML code templates can.
  vars.push_back(u"REFERRINGLINKNAME=" + expand(options.ReferringLinkName, u"REFERRINGLINKNAME"));
  vars.push_back(u"REFERRINGLINKTITLE=" + expand(options.ReferringLinkTitle, u"REFERRINGLINKTITLE"));
  vars.push_back(u"BACKLINKNAME=" + expand(options.BackLinkName, u"BACKLINKNAME"));
  vars.push_back(u"BACKLINKTITLE=" + expand(options.BacklinkTitle, u"BACKLINKTITLE"));
  vars.push_back(u"MARK=" + (markChar == u'*' ? std::u16string(u"*") : from_utf8(NumberText(endnote, number))));
  if (inNotes) {
    const std::u16string html = expand(options.BackLinkHTMLCode, u"BACKLINK HTML CODE");
    const std::u16string extra = expand(options.AdditionalBackLinkHTMLCode, u"ADDITIONAL BACKLINK HTML CODE");
    // A false result makes MakeNoteMark use the built-in anchors instead.
    if (failed) return false;
    out.Html = EncodeMarkupText(cv, html);
    out.ExtraHtml = EncodeMarkupText(cv, extra);
  } else {
    const std::u16string html = expand(options.ReferringLinkHTMLCode, u"REFERRING LINK CODE");
    if (failed) return false;
    out.Html = EncodeMarkupText(cv, html);
    out.ExtraHtml.clear();
  }
  return !failed;
}

NoteMark MakeNoteMark(Conversion& cv, bool endnote, const NoteLinkSettings& settings, bool inNotes, int number,
                      char16_t markChar, const std::u16string& fileName, const ReportSink& report) {
  NoteMark mark;
  const std::string n = NumberText(endnote, number);
  // When the notes are not processed, the mark is just the number text if SaveMarks is set, and
  // empty otherwise.
  if (!settings.Process) {
    if (settings.SaveMarks) mark.Html = n;
    return mark;
  }
  if (settings.UseTemplates && settings.Templates &&
      FormatNoteLink(cv, number, markChar, *settings.Templates, endnote, inNotes, fileName, report, mark))
    return mark;
  // The fallback starts from an empty mark, so its ExtraHtml is always empty.
  mark = NoteMark{};
  mark.Html = BuiltInNoteMark(cv, endnote, inNotes, n, markChar == u'*');
  return mark;
}

// A non-zero inNotes means the mark stands in front of the note itself. The result file's name is
// used only in error reports.
NoteMark MakeFootnoteMark(Conversion& cv, int inNotes, int number, char16_t markChar) {
  const TOpt& o = cv.opt();
  const NoteLinkSettings s{o.ProcessFootnotes, o.SaveFootnoteMarks, o.UseAdvancedFootnoteOptions,
                           &o.AdvancedFootnoteOptions()};
  return MakeNoteMark(cv, false, s, inNotes != 0, number, markChar, cv.RI.ResultFileName, ReportTo(cv));
}

NoteMark MakeEndnoteMark(Conversion& cv, int inNotes, int number, char16_t markChar) {
  const TOpt& o = cv.opt();
  const NoteLinkSettings s{o.ProcessEndnotes, o.SaveEndnoteMarks, o.UseAdvancedEndnoteOptions,
                           &o.AdvancedEndnoteOptions()};
  return MakeNoteMark(cv, true, s, inNotes != 0, number, markChar, cv.RI.ResultFileName, ReportTo(cv));
}

}  // namespace brv
