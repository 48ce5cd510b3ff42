#include "engine/output/output_tokens.h"

#include <bitset>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "engine/conversion.h"
#include "engine/conversion_context.h"
#include "engine/engine_messages.h"
#include "engine/output/codepage_port.h"
#include "engine/output/escape_table.h"
#include "engine/output/html_strings.h"
#include "options/statistics.h"

namespace brv {

void InitOutputTokens(Conversion& cv) {
  const TOpt& o = cv.opt();
  const bool xml = IsXmlOutputFormat(o.OutputFormat);
  cv.Tokens.EmptyTagEnd = xml ? (o.PreserveHTMLCompatibility ? " />" : "/>") : ">";
  // HTML5 has no name attribute on anchors: the target is the id there too.
  cv.Tokens.AnchorAttr = (xml || o.OutputFormat == TOutputFormat::ofHTML50) ? "id" : "name";
  cv.Tokens.CompatAnchorAttr = (xml && o.PreserveHTMLCompatibility) ? "name" : "";
  BuildEscapeTable(cv);
  cv.Tokens.LineBreak = o.NoCrLf ? "" : "\r\n";
  cv.Tokens.InlineStyleSpace = o.SpacesInInlineStyles ? " " : "";
  SetEscapeEntry(cv, 34, o.AllowQuotes ? "\"" : "&quot;");
  const std::string br = MakeEmptyTag(cv, "br");
  SetEscapeEntry(cv, 11, br);
  SetEscapeEntry(cv, 12, br);
  if ((o.OutputEncoding & 0xFFFFu) == 65000 && o.ParaClear.AutoWrap) {
    cv.mutable_opt().ParaClear.AutoWrap = false;
    AddReportItem(cv, ReportKind::Processing, EngineMsg("NoAutoWrapWithUTF7"));
  } else {
    InitLeadBytes(cv);
  }
  cv.PreparedRules.Clear();
  if (o.ReplacementRules.Count() > 0) {
    if ((o.OutputEncoding & 0xFFFFu) == 65000)
      AddReportItem(cv, ReportKind::Processing, EngineMsg("NoSearchReplaceWithUTF7"));
    else
      PrepareReplaceRules(cv);
  }
}

void PrepareReplaceRules(Conversion& cv) {
  std::vector<ReplaceRuleSource> sources;
  const ObjectListOf<TReplaceItem>& rules = cv.opt().ReplacementRules;
  for (std::size_t i = 0; i < rules.Count(); ++i)
    if (const TReplaceItem* r = rules.At(i))
      sources.push_back({r->SearchMethod, r->FindText(), r->ReplaceText, r->SearchOptions, r->Checked});
  cv.PreparedRules.Prepare(
      sources, OutputCodePage(cv.opt().OutputEncoding),
      [&cv](std::u16string_view text) { return EncodeMarkupText(cv, text); }, ReportTo(cv));
}

void ApplyOutputReplaceRules(Conversion& cv, std::string& text) {
  if (cv.PreparedRules.Empty()) return;
  TStatistics& stat = *cv.Stat;
  stat.SetTotalReplacementsMade(stat.GetTotalReplacementsMade() +
                                ApplyReplaceRules(text, cv.PreparedRules, ReportTo(cv)));
}

namespace {

std::bitset<256> LeadBytesOf(std::uint32_t cp) {
  std::bitset<256> lead;
  if (cp == 65001) {
    for (int b = 0xC0; b <= 0xFD; ++b) lead.set(static_cast<std::size_t>(b));
    return lead;
  }
  // With one byte per character every byte decodes on its own, or two bytes decode to
  // two characters: no byte leads.
  if (!IsMultiByteCodePage(cp)) return lead;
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
        lead.set(static_cast<std::size_t>(b));
        break;
      }
    }
  }
  return lead;
}

}  // namespace

void InitLeadBytes(Conversion& cv) {
  // A code page's lead bytes never change: each one's are worked out once per process.
  static std::mutex mutex;
  static std::map<std::uint32_t, std::bitset<256>> known;
  const std::uint32_t cp = OutputCodePage(cv.opt().OutputEncoding);
  std::lock_guard lock(mutex);
  auto it = known.find(cp);
  if (it == known.end()) it = known.emplace(cp, LeadBytesOf(cp)).first;
  cv.Tokens.LeadBytes = it->second;
}

}  // namespace brv
