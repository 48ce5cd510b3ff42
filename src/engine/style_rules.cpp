/*
 * Writes the head text that carries the style rules and adds the rules that depend on what the
 * body used. WriteStyleSheet sets State.StyleElementStart and StyleElementEnd: either a link to a
 * .css file named after the result file, when CSS is external or the output is split, or a style
 * element. AddExtraStyleRules runs after the body, appending list and header/footer rules to
 * State.StyleBuffer and a Content-Style-Type meta element to State.HeadBuffer once any rule has
 * been written.
 */
#include "engine/style_rules.h"

#include <filesystem>

#include "engine/alg_state.h"
#include "engine/code_layout.h"
#include "engine/html_strings.h"
#include "engine/html_writer.h"
#include "engine/lists.h"
#include "platform/strings.h"
#include "services/utils.h"

namespace brv {
namespace {

// Empty text is skipped, so StyleBuffer and the StyleUsed count stay as they were.
void AppendRules(const std::string& rules) {
  if (!rules.empty()) AppendToBuffer(State.StyleBuffer, rules, State.StyleUsed);
}

}  // namespace

void WriteStyleSheet() {
  const EngineOptions& o = Opt();
  const std::string& br = State.LineBreak;
  if (o.ExternalCSS || o.SplittingLevel != 0) {
    std::u16string name = State.RI.ResultFileName;
    // The extension is cut only when its dot follows the last slash: "out/page.htm" gives
    // "out/page.css", while "out/a.b/page" gives "out/a.b/page.css".
    const std::size_t slash = name.find_last_of(u"/\\");
    const std::size_t dot = name.rfind(u'.');
    if (dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash)) name.resize(dot);
    State.CssFileName = name + u".css";
    // The href names only the file after the last slash, so it is resolved next to the result
    // file.
    const std::u16string file =
        slash == std::u16string::npos ? State.CssFileName : State.CssFileName.substr(slash + 1);
    State.StyleElementStart = IndentSpaces(1) + "<" + FormatTagName("link") + " rel=" + QuoteAttrValue("StyleSheet") +
                              " type=" + QuoteAttrValue("text/css") + " href=" + QuoteAttrValue(UrlEncodeUtf8(file)) +
                              State.EmptyTagEnd + br;
    // A link element is complete in itself, so nothing follows the rules.
    State.StyleElementEnd.clear();
    return;
  }
  std::string open, close;
  MakeTag(open, close, "style", "type", "text/css");
  // The CDATA markers sit inside CSS comments, so a CSS reader skips them while an XML parser sees
  // the rules as character data.
  const bool cdata = IsXmlOutputFormat(o.OutputFormat) && !o.XMLOpt.DontUseCDATA;
  State.StyleElementStart = IndentSpaces(1) + open + br;
  if (cdata) State.StyleElementStart += IndentSpaces(1) + "/* <![CDATA[ */" + br;
  State.StyleElementEnd.clear();
  if (cdata) State.StyleElementEnd += IndentSpaces(1) + "/* ]]> */" + br;
  State.StyleElementEnd += IndentSpaces(1) + close + br;
}

void AddExtraStyleRules() {
  const EngineOptions& o = Opt();
  // Without included styles, neither the extra rules nor the meta element are written.
  if (o.DontIncludeStyles) return;
  AppendRules(ListStyleRules());
  if (State.HeaderFooterWritten)
    AppendRules(IndentSpaces(2) + "#HEADER, #FOOTER " + "{width: 100%; border: black solid 1px; }" + State.LineBreak);
  // HTML5 knows no default style language declaration (CSS is the only one).
  if (State.StyleUsed > 0 && !o.HTMLTemplate.SkipHead && o.OutputFormat != TOutputFormat::ofHTML50)
    AppendToBuffer(State.HeadBuffer,
                   IndentSpaces(1) + MakeElementW("meta", u"", "http-equiv", u"Content-Style-Type", "content", u"text/css") +
                       State.LineBreak,
                   State.HeadUsed);
}

}  // namespace brv
