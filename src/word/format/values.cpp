/*
 * Converts WordprocessingML attribute text into Word's units and enumeration numbers. Numeric text
 * goes through parse_double_impl, which trims blanks, takes a fast path for short plain integers,
 * otherwise uses from_chars, and clamps every result to plus or minus 1e9. number_value and
 * twips_text build on it, and twips_text first strips a unit suffix and scales the number to
 * twips. Element and attribute lookups compare only the local name after the last colon.
 * Enumeration tokens map through small linear tables, each with a fallback for unknown tokens.
 */
#include "word/format/values.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace word {

namespace {

// Linear scan in table order: the first matching name wins, and an unknown or empty key yields
// `fallback`.
template <size_t N>
int32_t lookup(const std::array<std::pair<std::string_view, int32_t>, N>& table, std::string_view key,
               int32_t fallback) {
  for (const auto& [name, value] : table)
    if (name == key) return value;
  return fallback;
}

constexpr double kMaxMagnitude = 1e9;

// Only spaces and tabs are trimmed; a leading '+' is dropped here because std::from_chars does not
// accept one.
std::optional<double> parse_double_impl(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  if (s.empty()) return std::nullopt;
  if (s.front() == '+') s.remove_prefix(1);
  // Most values are short plain integers ("240", "-360"): those are exact as
  // doubles and need no general conversion.
  {
    const bool negative = s.front() == '-';
    const size_t first = negative ? 1 : 0;
    const size_t digits = s.size() - first;
    // Fifteen digits cannot overflow uint64_t and stay below 2^53, so the double is exact. For
    // example, "-360" gives first 1 and digits 3; the loop builds 360 and reaches the end, so the
    // result is -360.0.
    if (digits > 0 && digits <= 15) {
      uint64_t n = 0;
      size_t i = first;
      for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) n = n * 10 + static_cast<uint64_t>(s[i] - '0');
      // The loop stops early at any non-digit (as in "3.5"); such text falls through to the
      // general conversion below.
      if (i == s.size()) {
        const double v = negative ? -static_cast<double>(n) : static_cast<double>(n);
        return std::clamp(v, -kMaxMagnitude, kMaxMagnitude);
      }
    }
  }
  double v = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Rejects text with trailing characters ("12abc") and the infinities or NaN that from_chars can
  // produce from "inf" or "nan".
  if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  // No real measure or count comes near this; clamping keeps every later
  // conversion to int32 or float defined for hostile values.
  return std::clamp(v, -kMaxMagnitude, kMaxMagnitude);
}

std::optional<double> parse_double(std::string_view s) { return parse_double_impl(s); }

}  // namespace

std::optional<double> parse_number(std::string_view text) { return parse_double(text); }


namespace {

// Whether a qualified name's local part (after its last colon) is `local`; most
// names differ at their first letter, so the local part is not measured first.
bool local_name_equals(const char* qualified, std::string_view local) {
  // With no colon, the whole name is the local part.
  const char* colon = std::strrchr(qualified, ':');
  const char* p = colon ? colon + 1 : qualified;
  // The NUL test ends the loop when the name is shorter than `local`, so it never reads past the
  // terminator. The final test rejects longer names, such as "w:valx" against "val".
  for (size_t i = 0; i < local.size(); ++i)
    if (p[i] != local[i] || p[i] == '\0') return false;
  return p[local.size()] == '\0';
}

}  // namespace

// Only element children are examined, in document order, so the first match wins.
pugi::xml_node child(pugi::xml_node parent, std::string_view local) {
  for (auto c = parent.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && local_name_equals(c.name(), local)) return c;
  return {};
}

pugi::xml_attribute attr(pugi::xml_node node, std::string_view local) {
  for (auto a = node.first_attribute(); a; a = a.next_attribute())
    if (local_name_equals(a.name(), local)) return a;
  return {};
}

// Any `val` other than the three false tokens counts as true, including empty or unrecognised
// text.
bool on_off(pugi::xml_node element) {
  auto a = attr(element, "val");
  if (!a) return true;
  std::string_view v = a.value();
  return !(v == "0" || v == "false" || v == "off");
}

std::optional<double> number_attr(pugi::xml_node node, std::string_view local) {
  return number_value(attr(node, local));
}

std::optional<double> twips_attr(pugi::xml_node node, std::string_view local) {
  return twips_value(attr(node, local));
}

std::optional<double> number_value(pugi::xml_attribute a) {
  if (!a) return std::nullopt;
  return parse_double(a.value());
}

// std::atof yields 0 for unreadable text. At 12700 EMUs per point, "127000" gives 10.
double emu_pt(const char* v) { return std::atof(v) / 12700.0; }

std::optional<double> twips_value(pugi::xml_attribute a) {
  if (!a) return std::nullopt;
  return twips_text(a.value());
}

// For example, "2.5cm" matches the "cm" suffix, parses 2.5 and multiplies by 1440 / 2.54, giving
// about 1417.3 twips. A bare "240" is returned as 240 twips.
std::optional<double> twips_text(std::string_view v) {
  // Every unit ends in a letter: a value ending otherwise is a plain number.
  if (v.empty() || !((v.back() >= 'a' && v.back() <= 'z') || (v.back() >= 'A' && v.back() <= 'Z')))
    return parse_double(v);
  static const std::array<std::pair<std::string_view, double>, 6> units = {{
      {"in", 1440.0}, {"cm", 1440.0 / 2.54}, {"mm", 144.0 / 2.54}, {"pt", 20.0}, {"pc", 240.0}, {"pi", 240.0}}};
  for (const auto& [suffix, factor] : units) {
    // The size test requires a number before the unit, so "pt" alone reaches the final parse and
    // fails.
    if (v.size() > suffix.size() && v.substr(v.size() - suffix.size()) == suffix) {
      auto n = parse_double(v.substr(0, v.size() - suffix.size()));
      if (!n) return std::nullopt;
      return *n * factor;
    }
  }
  // A letter suffix that is not in the table, such as "12px", makes the plain parse fail and
  // return nullopt.
  return parse_double(v);
}

std::optional<int32_t> color_from_hex(std::string_view text) {
  if (text == "auto") return kColorAutomatic;
  if (text.size() != 6) return std::nullopt;
  uint32_t rgb = 0;
  // Base 16 accepts both letter cases. For example, "FF8000" gives r 255, g 128, b 0, and bgr
  // returns 0x0080FF (33023).
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + 6, rgb, 16);
  if (ec != std::errc() || ptr != text.data() + 6) return std::nullopt;
  int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return bgr(r, g, b);
}

int32_t underline_from_ooxml(std::string_view val) {
  static const std::array<std::pair<std::string_view, int32_t>, 18> t = {{
      {"none", 0}, {"single", 1}, {"words", 2}, {"double", 3}, {"dotted", 4}, {"thick", 6},
      {"dash", 7}, {"dotDash", 9}, {"dotDotDash", 10}, {"wave", 11}, {"dottedHeavy", 20},
      {"dashedHeavy", 23}, {"dashDotHeavy", 25}, {"dashDotDotHeavy", 26}, {"wavyHeavy", 27},
      {"dashLong", 39}, {"wavyDouble", 43}, {"dashLongHeavy", 55}}};
  // Unknown tokens read as single underline (1).
  return lookup(t, val, 1);
}

int32_t line_style_from_ooxml(std::string_view val) {
  static const std::array<std::pair<std::string_view, int32_t>, 26> t = {{
      {"nil", 0}, {"none", 0}, {"single", 1}, {"thick", 1}, {"dotted", 2}, {"dashSmallGap", 3},
      {"dashed", 4}, {"dotDash", 5}, {"dotDotDash", 6}, {"double", 7}, {"triple", 8},
      {"thinThickSmallGap", 9}, {"thickThinSmallGap", 10}, {"thinThickThinSmallGap", 11},
      {"thinThickMediumGap", 12}, {"thickThinMediumGap", 13}, {"thinThickThinMediumGap", 14},
      {"thinThickLargeGap", 15}, {"thickThinLargeGap", 16}, {"thinThickThinLargeGap", 17},
      {"wave", 18}, {"doubleWave", 19}, {"dashDotStroked", 20}, {"threeDEmboss", 21},
      {"threeDEngrave", 22}, {"outset", 23}}};
  // "inset" is checked outside the table.
  if (val == "inset") return 24;
  // Art borders (apples, ...) are drawn as a single line.
  return lookup(t, val, 1);
}

// Picks the nearest allowed width. Ties keep the smaller one because the comparison is strict: 10
// lies 2 from both 8 and 12 and yields 8. Anything above 48 yields 48.
int32_t line_width_from_eighths(int32_t eighths) {
  static constexpr std::array<int32_t, 9> widths = {2, 4, 6, 8, 12, 18, 24, 36, 48};
  if (eighths <= 0) return 0;
  int32_t best = widths[0];
  for (int32_t w : widths)
    if (std::abs(w - eighths) < std::abs(best - eighths)) best = w;
  return best;
}

int32_t texture_from_ooxml(std::string_view val) {
  static const std::array<std::pair<std::string_view, int32_t>, 15> t = {{
      {"clear", 0}, {"nil", 0}, {"solid", 1000},
      {"horzStripe", -1}, {"vertStripe", -2}, {"reverseDiagStripe", -3}, {"diagStripe", -4},
      {"horzCross", -5}, {"diagCross", -6}, {"thinHorzStripe", -7}, {"thinVertStripe", -8},
      {"thinReverseDiagStripe", -9}, {"thinDiagStripe", -10}, {"thinHorzCross", -11},
      {"thinDiagCross", -12}}};
  // A "pctN" token gives N in tenths of a percent: "pct25" gives 250 and "pct12" gives 125. Bare
  // "pct" is too short for this branch and falls to the table, giving 0.
  if (val.size() > 3 && val.substr(0, 3) == "pct") {
    auto n = parse_double(val.substr(3));
    // An unreadable percentage yields clear (0).
    if (!n) return 0;
    int32_t pct = static_cast<int32_t>(*n);
    // pct12, pct37, pct62, pct87 stand for 12.5 %, 37.5 % ...
    if (pct == 12 || pct == 37 || pct == 62 || pct == 87) return pct * 10 + 5;
    return pct * 10;
  }
  return lookup(t, val, 0);
}

int32_t paragraph_alignment_from_jc(std::string_view val) {
  static const std::array<std::pair<std::string_view, int32_t>, 11> t = {{
      {"left", 0}, {"start", 0}, {"center", 1}, {"right", 2}, {"end", 2}, {"both", 3},
      {"distribute", 4}, {"mediumKashida", 5}, {"highKashida", 7}, {"lowKashida", 8},
      {"thaiDistribute", 9}}};
  return lookup(t, val, 0);
}

int32_t row_alignment_from_jc(std::string_view val) {
  // Any other token, including "left" and "start", gives 0.
  if (val == "center") return 1;
  if (val == "right" || val == "end") return 2;
  return 0;
}

int32_t vertical_alignment_from_ooxml(std::string_view val) {
  // Unknown tokens, like "top", give 0.
  if (val == "center" || val == "both") return 1;
  if (val == "bottom") return 3;
  return 0;
}

int32_t highlight_from_ooxml(std::string_view val) {
  static const std::array<std::pair<std::string_view, int32_t>, 17> t = {{
      {"none", 0}, {"black", 1}, {"blue", 2}, {"cyan", 3}, {"green", 4}, {"magenta", 5},
      {"red", 6}, {"yellow", 7}, {"white", 8}, {"darkBlue", 9}, {"darkCyan", 10},
      {"darkGreen", 11}, {"darkMagenta", 12}, {"darkRed", 13}, {"darkYellow", 14},
      {"lightGray", 16}, {"darkGray", 15}}};
  return lookup(t, val, 0);
}

int32_t tab_alignment_from_ooxml(std::string_view val) {
  static const std::array<std::pair<std::string_view, int32_t>, 8> t = {{
      {"left", 0}, {"start", 0}, {"center", 1}, {"right", 2}, {"end", 2}, {"decimal", 3},
      {"bar", 4}, {"num", 6}}};
  return lookup(t, val, 0);
}

int32_t tab_leader_from_ooxml(std::string_view val) {
  static const std::array<std::pair<std::string_view, int32_t>, 6> t = {{
      {"none", 0}, {"dot", 1}, {"hyphen", 2}, {"underscore", 3}, {"heavy", 4}, {"middleDot", 5}}};
  return lookup(t, val, 0);
}

int32_t number_style_from_ooxml(std::string_view val) {
  static const std::array<std::pair<std::string_view, int32_t>, 30> t = {{
      {"decimal", 0}, {"upperRoman", 1}, {"lowerRoman", 2}, {"upperLetter", 3},
      {"lowerLetter", 4}, {"ordinal", 5}, {"cardinalText", 6}, {"ordinalText", 7},
      {"japaneseCounting", 10}, {"aiueoFullWidth", 20}, {"irohaFullWidth", 21},
      {"aiueo", 12}, {"iroha", 13}, {"decimalFullWidth", 14}, {"decimalEnclosedCircle", 18},
      {"decimalZero", 22}, {"bullet", 23}, {"ganada", 24}, {"chosung", 25},
      {"hebrew1", 45}, {"arabicAlpha", 46}, {"hebrew2", 47}, {"arabicAbjad", 48},
      {"hindiVowels", 49}, {"hindiConsonants", 50}, {"hindiNumbers", 51},
      {"thaiLetters", 53}, {"thaiNumbers", 54}, {"russianLower", 58}, {"russianUpper", 59}}};
  // "none" maps to 255 outside the table; any other unknown token reads as decimal (0).
  if (val == "none") return 255;
  return lookup(t, val, 0);
}

}  // namespace word
