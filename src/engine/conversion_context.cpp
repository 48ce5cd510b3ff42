#include "engine/conversion_context.h"

#include "engine/alg_state.h"
#include "engine/codepage_port.h"
#include "engine/engine_messages.h"
#include "engine/escape_table.h"
#include "engine/html_strings.h"

namespace brv {

void AddReportItem(int kind, const std::u16string& text) {
  State.Stat.ErrorMessages.push_back({kind, text});
}

void InitOutputTokens() {
  const EngineOptions& o = Opt();
  const bool xml = IsXmlOutputFormat(o.OutputFormat);
  State.EmptyTagEnd = xml ? (o.PreserveHTMLCompatibility ? " />" : "/>") : ">";
  State.AnchorAttr = xml ? "id" : "name";
  State.CompatAnchorAttr = (xml && o.PreserveHTMLCompatibility) ? "name" : "";
  BuildEscapeTable();
  State.LineBreak = o.NoCrLf ? "" : "\r\n";
  State.InlineStyleSpace = o.SpacesInInlineStyles ? " " : "";
  SetEscapeEntry(34, o.AllowQuotes ? "\"" : "&quot;");
  const std::string br = MakeEmptyTag("br");
  SetEscapeEntry(11, br);
  SetEscapeEntry(12, br);
  if ((o.OutputEncoding & 0xFFFFu) == 65000 && o.ParaClear.AutoWrap) {
    MutableOpt().ParaClear.AutoWrap = false;
    AddReportItem(4, EngineMsg("NoAutoWrapWithUTF7"));
  } else {
    InitLeadBytes();
  }
}

void InitLeadBytes() {
  State.LeadBytes.reset();
  const std::uint32_t cp = OutputCodePage(Opt().OutputEncoding);
  if (cp == 65001) {
    for (int b = 0xC0; b <= 0xFD; ++b) State.LeadBytes.set(static_cast<std::size_t>(b));
    return;
  }
  // A byte leads a multi-byte character when it cannot stand alone but starts a
  // two-byte sequence of the code page.
  for (int b = 0x80; b <= 0xFF; ++b) {
    const char one[1] = {static_cast<char>(b)};
    const std::u16string single = DecodeFromCodePage(std::string_view(one, 1), cp);
    if (single.size() == 1 && single[0] != 0xFFFD && single[0] != 0x1A) continue;
    for (int t = 0x40; t <= 0xFE; ++t) {
      const char two[2] = {static_cast<char>(b), static_cast<char>(t)};
      const std::u16string pair = DecodeFromCodePage(std::string_view(two, 2), cp);
      if (pair.size() == 1 && pair[0] != 0xFFFD && pair[0] != 0x1A) {
        State.LeadBytes.set(static_cast<std::size_t>(b));
        break;
      }
    }
  }
}

}  // namespace brv
