/*
 * Wraps each over-long line of generated HTML by cutting it at blanks outside quoted attribute
 * values and putting the rest on new, indented lines, while the original line breaks stay as they
 * were. WrapLines works out the allowed widths with CheckedWidth and then calls SplitLine once per
 * line. SplitLine uses StartsCharacter so that a multi-byte character counts as one column. The
 * wrapped text replaces the input string.
 */
#include "engine/output/wrap_lines.h"

#include <vector>

#include "engine/conversion.h"
#include "engine/conversion_context.h"
#include "engine/engine_messages.h"
#include "engine/output/code_layout.h"

namespace brv {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Whether the byte begins a new character (for counting columns).
bool StartsCharacter(Conversion& cv, const std::string& s, std::size_t i, std::size_t lineStart) {
  const auto b = static_cast<unsigned char>(s[i]);
  // When the low 16 bits of the output encoding are 65001, a byte starts a character unless its
  // top two bits are 10, which is the UTF-8 continuation pattern.
  if ((cv.opt().OutputEncoding & 0xFFFF) == 65001) return (b & 0xC0) != 0x80;
  if (i > lineStart && cv.Tokens.LeadBytes.test(static_cast<unsigned char>(s[i - 1]))) {
    // The second byte of a double-byte character, unless the lead byte was
    // itself a second byte; count back to be sure.
    std::size_t leads = 0;
    for (std::size_t k = i; k > lineStart && cv.Tokens.LeadBytes.test(static_cast<unsigned char>(s[k - 1])); --k)
      ++leads;
    // Count the run of lead-byte values just before i. If the run is odd, s[i] completes a pair.
    // If it is even, each lead byte already has its partner and s[i] begins a new character.
    return leads % 2 == 0;
  }
  return true;
}

int CheckedWidth(Conversion& cv, int threshold, int levels) {
  // Example: threshold 80, IndentLevel 2, IndentNumber 2 and levels 0 give 80 - (2+1+0)*2 = 74
  // columns.
  const int indent = cv.opt().IndentHTMLCode ? (cv.IndentLevel + 1 + levels) * cv.opt().IndentNumber : 0;
  int width = threshold - indent;
  // The width falls back to 40 columns when the indent leaves none, and the flag reports this only
  // once per conversion.
  if (width < 1) {
    width = 40;
    if (!cv.WrapWarningGiven) {
      cv.WrapWarningGiven = true;
      AddReportItem(cv, ReportKind::Processing, EngineMsg("sWrappedThreasholdNegative"));
    }
  }
  return width;
}

std::string TrimBlanks(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

// Splits one line (without line breaks) at blanks outside attribute values.
std::vector<std::string> SplitLine(Conversion& cv, const std::string& line, int firstWidth, int restWidth) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  std::size_t candidate = std::string::npos;
  int column = 0;
  int width = firstWidth;
  bool inTag = false, inQuote = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (inQuote) {
      if (c == '"') inQuote = false;
    } else if (inTag) {
      if (c == '"') inQuote = true;
      else if (c == '>') inTag = false;
    } else if (c == '<') {
      inTag = true;
    }
    // The i > start test keeps a blank at the start of a piece from becoming a cut point, so a
    // piece is never empty. A line with no usable blank is left longer than the width.
    if (IsBlank(c) && !inQuote && i > start) candidate = i;
    if (!StartsCharacter(cv, line, i, start)) continue;
    ++column;
    // Example, width 5 and line "ab cd ef": at i=5 the blank becomes the candidate and column
    // reaches 6. The piece "ab cd" is cut off, the next piece starts at 6 and the recount finds 0
    // columns, so "ef" stays whole.
    if (column > width && candidate != std::string::npos && candidate > start) {
      pieces.push_back(line.substr(start, candidate - start));
      start = candidate + 1;
      candidate = std::string::npos;
      width = restWidth;
      column = 0;
      for (std::size_t k = start; k <= i; ++k)
        if (StartsCharacter(cv, line, k, start)) ++column;
    }
  }
  pieces.push_back(line.substr(start));
  return pieces;
}

}  // namespace

void WrapLines(Conversion& cv, std::string& html, int threshold) {
  if ((cv.opt().OutputEncoding & 0xFFFF) == 65000) return;
  // Without line breaks a break would join two words.
  if (cv.Tokens.LineBreak.empty()) return;
  const int width = CheckedWidth(cv, threshold, 0);
  // Outside tables, continuation lines go one indent level deeper, so their width is reduced by
  // one more IndentNumber.
  const bool deeper = cv.Formatting.ParaInfos[static_cast<std::size_t>(cv.Formatting.ParaInfoIndex)].TableNesting == 0;
  const int restWidth = deeper ? CheckedWidth(cv, threshold, 1) : width;
  std::string out;
  std::size_t pos = 0;
  while (pos <= html.size()) {
    std::size_t end = html.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = html.size();
    const std::string line = html.substr(pos, end - pos);
    const std::vector<std::string> pieces = SplitLine(cv, line, width, restWidth);
    // SplitLine always returns at least one piece, even for an empty line, so front() is valid.
    out += pieces.front();
    if (pieces.size() > 1) {
      if (deeper) IncIndent(cv, 1);
      for (std::size_t k = 1; k < pieces.size(); ++k) {
        const std::string piece = TrimBlanks(pieces[k]);
        out += cv.Tokens.LineBreak + LineIndent(cv) + piece;
      }
      if (deeper) DecIndent(cv, 1);
    }
    // The loop runs while pos equals the size so that the last segment, even an empty one, is
    // handled once before this break.
    if (end == html.size()) break;
    std::size_t next = end;
    while (next < html.size() && (html[next] == '\r' || html[next] == '\n')) ++next;
    // The original run of CR/LF characters is copied unchanged. Only the inserted breaks use
    // Tokens.LineBreak.
    out.append(html, end, next - end);
    pos = next;
  }
  html = std::move(out);
}

}  // namespace brv
