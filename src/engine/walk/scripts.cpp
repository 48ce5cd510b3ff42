/*
 * Turns Word fields into HTML during the walk. WriteFieldHtml picks by field type: the plain
 * result text, a hidden index or contents anchor, a hyperlink, a picture, a check box, or a script
 * placeholder. A placeholder is a span or div of class "script" named by the field's first code
 * word. The script file of that name is sought in the install's SCRIPT folder and its code is
 * buffered once, preceded by the "main" script. Loaded, block and missing names are kept in
 * ";a;b;" lists in State. FinishMainScript rewrites the loaded list as a JavaScript declaration,
 * so it belongs after the last field.
 */
#include "engine/walk/scripts.h"

#include <cctype>
#include <filesystem>

#include <unistd.h>

#include "engine/alg_state.h"
#include "engine/output/code_layout.h"
#include "engine/conversion_context.h"
#include "engine/engine_messages.h"
#include "engine/output/escape_table.h"
#include "engine/walk/field_codes.h"
#include "engine/walk/form_fields.h"
#include "engine/output/html_strings.h"
#include "engine/output/html_writer.h"
#include "engine/walk/paragraph_content.h"
#include "engine/images/pictures.h"
#include "engine/style/style_sheet.h"
#include "services/debug_trace.h"
#include "platform/files.h"
#include "platform/install_layout.h"
#include "platform/strings.h"
#include "base/exceptions.h"

namespace brv {
namespace {

// Field types that WriteFieldHtml treats specially; a field of any other type gives output only
// when the options mark its type as a JavaScript field.
constexpr int kRefField = 3, kIndexEntryField = 4, kTocEntryField = 9, kEqField = 49, kEmbedField = 58,
              kIncludePictureField = 67, kFormCheckBoxField = 71, kHyperlinkField = 88;

// Subfolder of SCRIPT searched first for the target browser; tbAny and any unlisted value map to
// "Any", the folder FindScriptFile falls back to.
const char* BrowserFolder(TTargetBrowser browser) {
  switch (browser) {
    case TTargetBrowser::tbExplorer:
      return "Explorer";
    case TTargetBrowser::tbFirefox:
      return "Firefox";
    case TTargetBrowser::tbOpera:
      return "Opera";
    case TTargetBrowser::tbChrome:
      return "Chrome";
    case TTargetBrowser::tbSafari:
      return "Safari";
    default:
      return "Any";
  }
}

// Whether ";name;" stands in a list of names kept as ";a;b;".
bool ListHolds(const std::string& list, std::string_view name) {
  // The delimiters keep a name from matching inside a longer one: in ";ab;" the name "b" is not
  // found, since ";b;" does not occur. An empty list holds nothing.
  return list.find(";" + std::string(name) + ";") != std::string::npos;
}
void ListAdd(std::string& list, std::string_view name) {
  // The first add creates the leading semicolon, so adding "x" then "y" to an empty list gives
  // ";x;y;", the form ListHolds searches. Nothing here stops a duplicate.
  if (list.empty()) list = ";";
  list += name;
  list += ';';
}

// A script whose text begins with "//block" fills a block placeholder.
bool IsBlockScript(std::string_view code) {
  // Compares the first seven characters case-insensitively, so "//Block" and "//BLOCK x" both
  // count; shorter texts are rejected before any indexing.
  if (code.size() < 7) return false;
  for (std::size_t i = 0; i < 7; ++i)
    if (std::tolower(static_cast<unsigned char>(code[i])) != "//block"[i]) return false;
  return true;
}

// A field code as the text of an element: the marks of fields nested in it, and
// other control characters, become blanks.
std::string CodeText(word::Field& field) {
  std::u16string code = field.Code()->Text();
  for (char16_t& c : code)
    if (c < 32) c = u' ';
  return EscapeText(code);
}

void AppendRuleOnce(bool& written, std::string_view rule) {
  // When DontIncludeStyles is set nothing is written and the flag stays false.
  if (written || Opt().DontIncludeStyles) return;
  AppendStyleLine(rule);
  written = true;
}

// The hidden anchor of an index (XE) or contents (TC) entry.
std::string EntryAnchor(word::Field& field, const char* kind, int& count, bool& styleWritten) {
  // Ids count per kind from 1, so the third index entry gets "XE3"; the counter is passed in from
  // State and keeps rising across calls.
  const std::string id = kind + std::to_string(++count);
  const std::string entry = EscapeText(FieldCodeArgument(field.Code()->Text()));
  const std::string a = FormatTagName("a");
  std::string html = "<" + a + " " + State.AnchorAttr + "=" + QuoteAttrValue(id);
  if (!State.CompatAnchorAttr.empty()) html += " " + State.CompatAnchorAttr + "=" + QuoteAttrValue(id);
  html += " class=" + QuoteAttrValue(kind);
  // Without the style sheet the class rule below is never written, so a non-empty entry is hidden
  // inline instead.
  if (Opt().DontIncludeStyles && !entry.empty()) html += " style=\"display:none\"";
  html += ">" + entry + "</" + a + ">";
  AppendRuleOnce(styleWritten, std::string(".") + kind + "{display:none}");
  return html;
}

std::string HyperlinkFieldHtml(word::Field& field) {
  auto result = field.Result();
  std::u16string address, subAddress;
  std::shared_ptr<word::Hyperlink> link;
  try {
    // Only the first hyperlink of the result is used; if it cannot be read, address stays empty
    // and link stays null, and the field goes on to the address check below.
    link = result->Hyperlinks()->Item(1);
    address = link->Address();
  } catch (const word::Error&) {
    DebugOut(u"Exception while obtaining address for hyperlink");
  }
  const std::u16string text = result->Text();
  const TOpt& o = Opt();
  // With hyperlinks turned off, a field that has an address gives only its escaped text.
  if (!address.empty() && !o.UseHyperlinks) return EscapeText(text);
  if (link) {
    try {
      subAddress = link->SubAddress();
    } catch (const word::Error&) {
      DebugOut(u"Exception while obtaining subaddress for hyperlink");
    }
  }
  // Script addresses stay plain text.
  if (!AcceptLinkAddress(address)) return EscapeText(text);
  std::string open, close;
  MakeTag(open, close, "a", "href", MakeHyperlinkHref(address, subAddress));
  // The shown text passes through MapLinkedDocumentName before escaping.
  return open + EscapeText(MapLinkedDocumentName(text)) + close;
}

// The picture in the result of an EMBED or INCLUDEPICTURE field.
std::string FieldPictureHtml(word::Field& field) {
  const TOpt& o = Opt();
  if (o.DontSaveImages || State.ImagesFolder.empty()) return {};
  try {
    auto shapes = field.Result()->InlineShapes();
    if (shapes->Count() < 1) return {};
    return EmitPicture(*shapes->Item(1)->Range());
  } catch (const ERequestException&) {
    throw;
  } catch (const std::exception& e) {
    AddReportItem(3, EngineMsgFmt("sErrorInlinePic", {from_utf8(e.what())}));
  }
  return {};
}

bool IsUsableFile(const std::filesystem::path& path) {
  std::error_code ec;
  // A script file counts only as a regular file the process can read; the error_code overload
  // keeps a missing path from throwing.
  return std::filesystem::is_regular_file(path, ec) && ::access(path.c_str(), R_OK) == 0;
}

}  // namespace

std::string WriteFieldHtml(word::Field& field, bool& isBlock) {
  // Reset first and set only on the script path, so the caller knows whether a div was written.
  isBlock = false;
  const TOpt& o = Opt();
  const int type = field.Type();
  // A check box whose type is marked becomes a script placeholder instead of a check box.
  const bool marked = o.UseJavaScript && o.IsJavaScriptField(type);
  if (type == kFormCheckBoxField && !marked) return CheckBoxHtml(field);
  // Unmarked fields of any other type give nothing; XE and TC entries are not in this list, so
  // their anchors are written only when their types are marked.
  if (!marked && type != kRefField && type != kEqField && type != kEmbedField && type != kIncludePictureField &&
      type != kHyperlinkField)
    return {};
  switch (type) {
    case kRefField:
      return EscapeText(field.Result()->Text());
    case kIndexEntryField:
      return EntryAnchor(field, "XE", State.IndexEntryCount, State.IndexEntryStyleWritten);
    case kTocEntryField:
      return EntryAnchor(field, "TC", State.TocEntryCount, State.TocEntryStyleWritten);
    case kEqField: {
      // Phonetic guides are written as ruby at the field's end.
      TPhoneticGuideParams guide;
      // Any EQ field that is not a phonetic guide becomes a script placeholder.
      if (ParsePhoneticGuide(field.Code()->Text(), guide, 0)) return {};
      return WriteScriptField(field, isBlock);
    }
    case kEmbedField:
    case kIncludePictureField:
      return FieldPictureHtml(field);
    case kHyperlinkField:
      return HyperlinkFieldHtml(field);
    default:
      return WriteScriptField(field, isBlock);
  }
}

std::string WriteScriptField(word::Field& field, bool& isBlock) {
  // The lowercased first code word names the script, so "MyScript" and "myscript" share one file,
  // one placeholder count and one list entry.
  const std::string name = to_utf8(wide_lower(GetFieldCodeWord(field.Code()->Text(), 0)));
  std::string code;
  // A code without a keyword has no script.
  if (!name.empty() && !ListHolds(State.MainScript, name)) {
    code = LoadScriptCode(name);
    if (IsBlockScript(code)) ListAdd(State.BlockScriptNames, name);
  }
  // ScriptUsed of 0 means nothing is buffered yet, so the main script goes in ahead of the first
  // field script.
  if (!code.empty() && State.ScriptUsed == 0) AppendToBuffer(State.ScriptBuffer, LoadScriptCode("main"), State.ScriptUsed);
  AppendRuleOnce(State.ScriptStyleWritten, ".script{color:red}");
  // Block status comes from the list, not from this call's code, so later fields of a block
  // script, whose code is not reloaded, still get a div.
  isBlock = ListHolds(State.BlockScriptNames, name);
  const std::string tag = FormatTagName(isBlock ? "div" : "span");
  const int number = ++State.ScriptPlaceholderCounts[name];
  // The first placeholder of a name gets the id "name_", the second "name_2", the third "name_3".
  const std::string id = name + "_" + (number > 1 ? std::to_string(number) : std::string());
  std::string html = "<" + tag + " class=" + QuoteAttrValue("script") + " id=" + QuoteAttrValue(id) + ">" +
                     CodeText(field) + "</" + tag + ">";
  if (!code.empty()) {
    AppendToBuffer(State.ScriptBuffer, code, State.ScriptUsed);
    // Only non-empty code is recorded, so a script that gave no text is looked up again next time;
    // FindScriptFile's missing list stops a repeated file search.
    ListAdd(State.MainScript, name);
  }
  return html;
}

std::u16string ScriptFolder() {
  // Without an application path there is no folder and every lookup fails.
  if (State.AppPath.empty()) return {};
  return from_path(InstallLayoutOf(to_path(State.AppPath)).data / "SCRIPT") + u"/";
}

std::u16string FindScriptFile(std::string_view name) {
  if (ListHolds(State.MissingScriptNames, name)) return {};
  const std::u16string folder = ScriptFolder();
  if (folder.empty()) return {};
  const std::u16string file = u"/" + from_utf8(name) + u".js";
  // With the Firefox target, "ab" is sought as SCRIPT/Firefox/ab.js, then SCRIPT/Any/ab.js.
  std::u16string path = folder + from_utf8(BrowserFolder(Opt().TargetBrowser)) + file;
  if (!IsUsableFile(to_path(path)) && Opt().TargetBrowser != TTargetBrowser::tbAny) path = folder + u"Any" + file;
  if (IsUsableFile(to_path(path))) return path;
  // Recording the miss makes later lookups of this name return at once.
  ListAdd(State.MissingScriptNames, name);
  return {};
}

std::string LoadScriptCode(std::string_view name) {
  const std::u16string path = FindScriptFile(name);
  std::string text;
  // A nonzero result from LoadTextFileForOutput counts as failure and gives empty code, as a
  // missing file does.
  if (!path.empty() && LoadTextFileForOutput(to_utf8(path), text) != 0) text.clear();
  return text;
}

void WriteScriptElement() {
  const TOpt& o = Opt();
  std::string open, close;
  MakeTag(open, close, "script", "type", "text/javascript");
  const std::string indent = IndentSpaces(1);
  const std::string& br = State.LineBreak;
  // CDATA markers are written only for XML output formats unless that option turns them off; the
  // comment wrapper is separate and nests inside them.
  const bool cdata = IsXmlOutputFormat(o.OutputFormat) && !o.XMLOpt.DontUseCDATA;
  State.ScriptElementStart = indent + open + br;
  if (cdata) State.ScriptElementStart += indent + "// <![CDATA[" + br;
  if (o.CommentStyleScript) State.ScriptElementStart += indent + "<!--" + br;
  // The end pieces come in reverse order of the start pieces, so the wrappers nest: comment closes
  // first, then CDATA, then the tag.
  State.ScriptElementEnd.clear();
  if (o.CommentStyleScript) State.ScriptElementEnd += indent + "// -->" + br;
  if (cdata) State.ScriptElementEnd += indent + "// ]]>" + br;
  State.ScriptElementEnd += indent + close + br;
}

void FinishMainScript() {
  // With no script loaded nothing is written; otherwise ";a;b;" becomes var _main=";a;b;"; and a
  // line break.
  if (State.MainScript.empty()) return;
  State.MainScript = "var _main=\"" + State.MainScript + "\";" + State.LineBreak;
}

}  // namespace brv
