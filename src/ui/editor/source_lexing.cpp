/*
 * Tokenizes one line at a time of HTML, CSS or JavaScript, reporting each byte run and its style
 * number to a sink, and returns an int that carries unfinished constructs such as comments,
 * strings and embedded blocks to the next line. LexLine unpacks that int into State; for HTML it
 * alternates between LexHtml and the CSS or JavaScript lexer, switching at a scheme's start tag
 * and back at its end tag, both styled as marker styles. Emitter merges neighbouring runs of one
 * style before they reach the sink. The tag, property and keyword tables are sorted on first use
 * and searched by binary search.
 */
#include "ui/editor/source_lexing.h"

#include <algorithm>
#include <initializer_list>
#include <string>

namespace brv {

namespace {

using namespace lexstyle;

// ---- The state carried between lines ----
// bits 0-3 HTML state, 4-7 scheme index + 1, 8-9 CSS context, 10-11 CSS mode,
// 12 CSS at-rule block open, 13 CSS at-rule pending, 14-15 JavaScript mode.
enum HtmlState { hsText, hsComment, hsTagAttr, hsAfterAttrName, hsAfterEquals, hsValueDQ, hsValueSQ };
// Where CSS lexing is: among selectors, inside a declaration block, or after a property's colon.
enum CssContext { ccSelector, ccBlock, ccValue };
// CSS constructs still open at the end of a line.
enum CssMode { cmNormal, cmComment, cmStringDQ, cmStringSQ };
// JavaScript constructs that can continue onto the next line; quoted strings are not among them.
enum JsMode { jmNormal, jmComment, jmTemplate };

// The unpacked form of the int LexLine takes and returns; Pack and Unpack must stay inverse, and
// each field must fit its bit width.
struct State {
  int html = hsText;
  int scheme = 0;  // index + 1, 0 outside embedded blocks
  int css_ctx = ccSelector;
  int css_mode = cmNormal;
  bool css_at_block = false;
  bool css_at_pending = false;
  int js_mode = jmNormal;

  static State Unpack(int v) {
    State s;
    s.html = v & 0xF;
    s.scheme = (v >> 4) & 0xF;
    s.css_ctx = (v >> 8) & 3;
    s.css_mode = (v >> 10) & 3;
    s.css_at_block = (v >> 12) & 1;
    s.css_at_pending = (v >> 13) & 1;
    s.js_mode = (v >> 14) & 3;
    return s;
  }
  // E.g. html hsTagAttr (2) inside scheme 5 with everything else zero packs to 2 | 5 << 4 = 82.
  int Pack() const {
    return html | (scheme << 4) | (css_ctx << 8) | (css_mode << 10) | (int(css_at_block) << 12) |
           (int(css_at_pending) << 13) | (js_mode << 14);
  }
  // Clears the CSS and JavaScript fields so an open comment or string from one embedded block does
  // not carry into the next; html and scheme are left alone.
  void ResetEmbedded() {
    css_ctx = ccSelector;
    css_mode = cmNormal;
    css_at_block = css_at_pending = false;
    js_mode = jmNormal;
  }
};

// Merges neighbouring bytes of one style into one run.
class Emitter {
 public:
  // Holds the sink by reference, so the sink must outlive the emitter.
  explicit Emitter(const TStyleSink& sink) : sink_(sink) {}
  // The last pending run is sent when the emitter is destroyed, so callers need not flush.
  ~Emitter() { Flush(); }
  // Zero lengths are dropped; a change of style sends the pending run first. E.g. Add(3, A),
  // Add(2, A), Add(1, B) sends (5, A) at once and (1, B) on the final flush.
  void Add(size_t length, int style) {
    if (length == 0) return;
    if (style != style_) Flush();
    style_ = style;
    pending_ += length;
  }
  void Flush() {
    if (pending_) sink_(pending_, style_);
    pending_ = 0;
  }

 private:
  const TStyleSink& sink_;
  size_t pending_ = 0;
  // -1 matches no style, so the first Add never merges.
  int style_ = -1;
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Bytes of 0x80 and above count as name characters, so multi-byte UTF-8 letters stay inside names.
bool IsHigh(char c) { return static_cast<unsigned char>(c) >= 0x80; }
bool IsNameChar(char c) { return IsAlpha(c) || IsDigit(c) || c == '-' || c == '_' || c == ':' || c == '.' || IsHigh(c); }
// Lowers ASCII letters only; other bytes pass through.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// False when fewer than prefix.size() bytes remain after at.
bool StartsWithNoCase(std::string_view text, size_t at, std::string_view prefix) {
  if (text.size() - at < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (Lower(text[at + i]) != Lower(prefix[i])) return false;
  return true;
}

// Case-insensitive search starting at from; the first match position or npos.
size_t FindNoCase(std::string_view text, size_t from, std::string_view what) {
  for (size_t i = from; i + what.size() <= text.size(); ++i)
    if (StartsWithNoCase(text, i, what)) return i;
  return std::string_view::npos;
}

size_t SkipWhile(std::string_view t, size_t i, bool (*pred)(char)) {
  while (i < t.size() && pred(t[i])) ++i;
  return i;
}

std::string LowerCopy(std::string_view s) {
  std::string r(s);
  for (auto& c : r) c = Lower(c);
  return r;
}

// binary_search relies on the vectors Sorted builds.
bool InSortedList(const std::vector<std::string_view>& list, std::string_view name) {
  return std::binary_search(list.begin(), list.end(), name);
}

// The tables below are not written in order, so they are sorted once here.
std::vector<std::string_view> Sorted(std::initializer_list<std::string_view> words) {
  std::vector<std::string_view> v(words);
  std::sort(v.begin(), v.end());
  return v;
}

// ---- HTML ----

// Lexes [i, stop) of an HTML line; stops early (returning the position) at a scheme's start tag.
size_t LexHtml(std::string_view t, size_t i, size_t stop, State& s, Emitter& out, bool schemes, int& scheme_found) {
  // Stays -1 unless the scan stops at a scheme's start tag.
  scheme_found = -1;
  while (i < stop) {
    const char c = t[i];
    switch (s.html) {
      // Comments run to "-->"; if it does not end before stop, the rest is comment and the state
      // carries to the next line.
      case hsComment: {
        size_t end = t.find("-->", i);
        if (end == std::string_view::npos || end + 3 > stop) {
          out.Add(stop - i, hComment);
          i = stop;
        } else {
          out.Add(end + 3 - i, hComment);
          i = end + 3;
          s.html = hsText;
        }
        continue;
      }
      // A quoted value runs to its closing quote and returns to attribute state; without one it
      // continues on the next line.
      case hsValueDQ:
      case hsValueSQ: {
        const char q = s.html == hsValueDQ ? '"' : '\'';
        size_t end = t.find(q, i);
        if (end == std::string_view::npos || end >= stop) {
          out.Add(stop - i, hValue);
          i = stop;
        } else {
          out.Add(end + 1 - i, hValue);
          i = end + 1;
          s.html = hsTagAttr;
        }
        continue;
      }
      case hsText: {
        if (IsSpace(c)) {
          size_t e = std::min(SkipWhile(t, i, IsSpace), stop);
          out.Add(e - i, hSpace);
          i = e;
        } else if (c == '<') {
          // Scheme starts are compared case-insensitively and include the whole start tag, so
          // "<SCRIPT>" matches but a script tag with other attributes is lexed as an ordinary tag.
          // Returning at '<' lets LexLine style the tag as a marker.
          if (schemes) {
            const auto& list = HtmlSchemes();
            for (size_t k = 0; k < list.size(); ++k) {
              if (StartsWithNoCase(t, i, list[k].Start)) {
                scheme_found = static_cast<int>(k);
                return i;
              }
            }
          }
          // Comment openers are matched byte for byte.
          if (t.substr(i, 4) == "<!--") {
            out.Add(4, hComment);
            i += 4;
            s.html = hsComment;
            continue;
          }
          // '<' or '</' followed by a letter, '!' or '?' opens a tag: "</div" gives "</" as symbol
          // and "div" as key, "<foo" gives an undefined key; any other '<' is plain text.
          size_t n = i + 1;
          if (n < stop && t[n] == '/') ++n;
          if (n < stop && (IsAlpha(t[n]) || t[n] == '!' || t[n] == '?')) {
            out.Add(n - i, hSymbol);
            size_t e = n + 1;
            while (e < stop && IsNameChar(t[e])) ++e;
            std::string name = LowerCopy(t.substr(n, e - n));
            // name is never empty, since its first byte passed the check above.
            const bool known = IsKnownHtmlTag(name) || name == "!doctype" || name[0] == '?';
            out.Add(e - n, known ? hKey : hUndefKey);
            i = e;
            s.html = hsTagAttr;
          } else {
            out.Add(1, hText);
            ++i;
          }
        } else if (c == '&') {
          // An entity is '&', one to twelve letters, digits or '#', then ';': "&amp;" is one
          // 5-byte escape run, while in "& x" the '&' is text.
          size_t e = i + 1;
          while (e < stop && e - i <= 12 && (IsAlpha(t[e]) || IsDigit(t[e]) || t[e] == '#')) ++e;
          if (e < stop && t[e] == ';' && e > i + 1) {
            out.Add(e + 1 - i, hEscape);
            i = e + 1;
          } else {
            out.Add(1, hText);
            ++i;
          }
        } else {
          // Other text runs until '<', '&' or whitespace, the bytes this state treats separately.
          size_t e = i + 1;
          while (e < stop && t[e] != '<' && t[e] != '&' && !IsSpace(t[e])) ++e;
          out.Add(e - i, hText);
          i = e;
        }
        continue;
      }
      // After a name, whitespace keeps this state so "name = value" still reads the value; any
      // other byte switches to attribute state and falls through to be lexed there.
      case hsAfterAttrName:
        if (c == '=') {
          out.Add(1, hSymbol);
          ++i;
          s.html = hsAfterEquals;
          continue;
        }
        if (!IsSpace(c)) s.html = hsTagAttr;
        [[fallthrough]];
      case hsTagAttr:
        if (IsSpace(c)) {
          size_t e = std::min(SkipWhile(t, i, IsSpace), stop);
          out.Add(e - i, hSpace);
          i = e;
        } else if (c == '>') {
          out.Add(1, hSymbol);
          ++i;
          s.html = hsText;
        } else if (c == '"' || c == '\'') {
          out.Add(1, hValue);
          ++i;
          s.html = c == '"' ? hsValueDQ : hsValueSQ;
        } else if (c == '=') {
          out.Add(1, hSymbol);
          ++i;
          s.html = hsAfterEquals;
        } else if (IsNameChar(c)) {
          size_t e = i + 1;
          while (e < stop && IsNameChar(t[e])) ++e;
          out.Add(e - i, hIdentifier);
          i = e;
          s.html = hsAfterAttrName;
        } else {
          out.Add(1, hSymbol);
          ++i;
        }
        continue;
      // An unquoted value runs until whitespace or '>'.
      case hsAfterEquals:
        if (IsSpace(c)) {
          size_t e = std::min(SkipWhile(t, i, IsSpace), stop);
          out.Add(e - i, hSpace);
          i = e;
        } else if (c == '"' || c == '\'') {
          out.Add(1, hValue);
          ++i;
          s.html = c == '"' ? hsValueDQ : hsValueSQ;
        } else if (c == '>') {
          out.Add(1, hSymbol);
          ++i;
          s.html = hsText;
        } else {
          size_t e = i + 1;
          while (e < stop && !IsSpace(t[e]) && t[e] != '>') ++e;
          out.Add(e - i, hValue);
          i = e;
          s.html = hsTagAttr;
        }
        continue;
      // A packed state outside the enum restarts as text, and the loop then lexes the same byte
      // again.
      default:
        s.html = hsText;
    }
  }
  return i;
}

// ---- CSS ----

bool IsCssIdentChar(char c) { return IsAlpha(c) || IsDigit(c) || c == '-' || c == '_' || IsHigh(c); }
bool IsHexDigit(char c) { return IsDigit(c) || (Lower(c) >= 'a' && Lower(c) <= 'f'); }

// Scans to the closing quote, skipping the byte after each backslash; returns just past the quote
// with closed true, or stop with closed false. An escape step can pass stop, which is why callers
// clamp with std::min.
size_t LexQuoted(std::string_view t, size_t i, size_t stop, char quote, bool& closed) {
  while (i < stop) {
    if (t[i] == '\\') {
      i += 2;
      continue;
    }
    if (t[i] == quote) {
      closed = true;
      return i + 1;
    }
    ++i;
  }
  closed = false;
  return stop;
}

// Lexes [i, stop) as CSS, updating context and mode in s so comments and strings can span lines.
void LexCss(std::string_view t, size_t i, size_t stop, State& s, Emitter& out) {
  while (i < stop) {
    const char c = t[i];
    if (s.css_mode == cmComment) {
      size_t end = t.find("*/", i);
      if (end == std::string_view::npos || end + 2 > stop) {
        out.Add(stop - i, cComment);
        return;
      }
      out.Add(end + 2 - i, cComment);
      i = end + 2;
      s.css_mode = cmNormal;
      continue;
    }
    if (s.css_mode == cmStringDQ || s.css_mode == cmStringSQ) {
      bool closed = false;
      // An unclosed string keeps its mode for the next line.
      size_t e = std::min(LexQuoted(t, i, stop, s.css_mode == cmStringDQ ? '"' : '\'', closed), stop);
      out.Add(e - i, cString);
      i = e;
      if (closed) s.css_mode = cmNormal;
      continue;
    }
    if (IsSpace(c)) {
      size_t e = std::min(SkipWhile(t, i, IsSpace), stop);
      out.Add(e - i, cSpace);
      i = e;
    } else if (c == '/' && i + 1 < stop && t[i + 1] == '*') {
      out.Add(2, cComment);
      i += 2;
      s.css_mode = cmComment;
    } else if (c == '"' || c == '\'') {
      out.Add(1, cString);
      ++i;
      s.css_mode = c == '"' ? cmStringDQ : cmStringSQ;
    } else if (c == '{') {
      out.Add(1, cSymbol);
      ++i;
      // A '{' after an at-rule name such as "@media" opens the at-rule's block and stays in
      // selector context, so the rules inside lex as selectors; any other '{' opens a declaration
      // block.
      if (s.css_ctx == ccSelector && s.css_at_pending) {
        s.css_at_block = true;
        s.css_at_pending = false;
      } else {
        s.css_ctx = ccBlock;
      }
    } else if (c == '}') {
      out.Add(1, cSymbol);
      ++i;
      // '}' leaves a declaration block or value; in selector context it closes an at-rule block.
      if (s.css_ctx != ccSelector) s.css_ctx = ccSelector;
      else s.css_at_block = false;
    } else if (c == ':' && s.css_ctx == ccBlock) {
      // A colon starts a value only inside a block, so in "a:hover" it is a plain symbol.
      out.Add(1, cSymbol);
      ++i;
      s.css_ctx = ccValue;
    } else if (c == ';') {
      out.Add(1, cSymbol);
      ++i;
      if (s.css_ctx == ccValue) s.css_ctx = ccBlock;
      // ';' also cancels a pending at-rule, as after "@import url(x);", so the next '{' opens an
      // ordinary block.
      s.css_at_pending = false;
    } else if (s.css_ctx == ccValue && c == '#' && i + 1 < stop && IsHexDigit(t[i + 1])) {
      // In a value, '#' plus a hex digit starts a colour that extends over identifier characters:
      // "#fff" is one 4-byte run.
      size_t e = i + 1;
      while (e < stop && IsCssIdentChar(t[e])) ++e;
      out.Add(e - i, cColor);
      i = e;
    } else if (s.css_ctx == ccValue && (IsDigit(c) || (c == '.' && i + 1 < stop && IsDigit(t[i + 1])))) {
      // Digits and dots, then a unit of letters or '%': "12.5px" is one 6-byte number run.
      size_t e = i + 1;
      while (e < stop && (IsDigit(t[e]) || t[e] == '.')) ++e;
      while (e < stop && (IsAlpha(t[e]) || t[e] == '%')) ++e;  // the unit
      out.Add(e - i, cNumber);
      i = e;
    } else if (s.css_ctx == ccSelector && c == '@') {
      // At-rule names are styled only in selector context and leave the rule pending until '{' or
      // ';'.
      size_t e = i + 1;
      while (e < stop && IsCssIdentChar(t[e])) ++e;
      out.Add(e - i, cKey);
      i = e;
      s.css_at_pending = true;
    } else if (IsCssIdentChar(c) || (s.css_ctx == ccSelector && (c == '.' || c == '#' || c == '*'))) {
      // In selector context '.', '#' and '*' start a selector word, so ".nav" is one run.
      size_t e = i + 1;
      while (e < stop && IsCssIdentChar(t[e])) ++e;
      int style = cIdentifier;
      // Property names are checked lower-cased, so "COLOR" is known; in values and selectors words
      // stay identifiers.
      if (s.css_ctx == ccBlock) style = IsKnownCssProperty(LowerCopy(t.substr(i, e - i))) ? cKey : cUndefProperty;
      out.Add(e - i, style);
      i = e;
    } else {
      out.Add(1, cSymbol);
      ++i;
    }
  }
}

// ---- JavaScript ----

bool IsJsIdentStart(char c) { return IsAlpha(c) || c == '_' || c == '$' || IsHigh(c); }
bool IsJsIdentChar(char c) { return IsJsIdentStart(c) || IsDigit(c); }

// Lexes [i, stop) as JavaScript; only block comments and template literals carry over to the next
// line.
void LexJs(std::string_view t, size_t i, size_t stop, State& s, Emitter& out) {
  while (i < stop) {
    const char c = t[i];
    if (s.js_mode == jmComment) {
      size_t end = t.find("*/", i);
      if (end == std::string_view::npos || end + 2 > stop) {
        out.Add(stop - i, jComment);
        return;
      }
      out.Add(end + 2 - i, jComment);
      i = end + 2;
      s.js_mode = jmNormal;
      continue;
    }
    if (s.js_mode == jmTemplate) {
      bool closed = false;
      // Backslash escapes are skipped as in CSS strings; an unclosed template keeps its mode for
      // the next line.
      size_t e = std::min(LexQuoted(t, i, stop, '`', closed), stop);
      out.Add(e - i, jString);
      i = e;
      if (closed) s.js_mode = jmNormal;
      continue;
    }
    if (IsSpace(c)) {
      size_t e = std::min(SkipWhile(t, i, IsSpace), stop);
      out.Add(e - i, jSpace);
      i = e;
    } else if (c == '/' && i + 1 < stop && t[i + 1] == '/') {
      // A line comment takes the rest of the range except trailing CR and LF bytes, which are
      // styled as space: "// x\r\n" gives 4 comment bytes and 2 space bytes.
      size_t e = stop;
      while (e > i && (t[e - 1] == '\n' || t[e - 1] == '\r')) --e;
      out.Add(e - i, jComment);
      out.Add(stop - e, jSpace);
      i = stop;
    } else if (c == '/' && i + 1 < stop && t[i + 1] == '*') {
      out.Add(2, jComment);
      i += 2;
      s.js_mode = jmComment;
    } else if (c == '"' || c == '\'') {
      // Quoted strings stop at the range's end when unclosed and do not carry to the next line.
      bool closed = false;
      size_t e = std::min(LexQuoted(t, i + 1, stop, c, closed), stop);
      out.Add(e - i, jString);
      i = e;
    } else if (c == '`') {
      out.Add(1, jString);
      ++i;
      s.js_mode = jmTemplate;
    } else if (IsDigit(c) || (c == '.' && i + 1 < stop && IsDigit(t[i + 1]))) {
      // Numbers take identifier characters and dots, plus a sign right after 'e' unless the second
      // character is 'x': "1e+5" is one run, while "0x1e+5" stops before '+'.
      size_t e = i + 1;
      while (e < stop && (IsJsIdentChar(t[e]) || t[e] == '.' ||
                          ((t[e] == '+' || t[e] == '-') && Lower(t[e - 1]) == 'e' && Lower(t[i + 1]) != 'x')))
        ++e;
      out.Add(e - i, jNumber);
      i = e;
    } else if (IsJsIdentStart(c)) {
      size_t e = i + 1;
      while (e < stop && IsJsIdentChar(t[e])) ++e;
      // Keywords are matched case-sensitively, unlike HTML tags and CSS properties.
      out.Add(e - i, IsJsKeyword(t.substr(i, e - i)) ? jKey : jIdentifier);
      i = e;
    } else {
      out.Add(1, jSymbol);
      ++i;
    }
  }
}

// Only lxCss goes to the CSS lexer; every other language value is lexed as JavaScript.
void LexEmbedded(TLexLanguage language, std::string_view t, size_t i, size_t stop, State& s, Emitter& out) {
  if (language == TLexLanguage::lxCss) LexCss(t, i, stop, s, out);
  else LexJs(t, i, stop, s, out);
}

}  // namespace

// Embedded-block start and end tags; a scheme's number in State is its index here plus 1, and its
// marker style is kMarkerBase plus its index.
const std::vector<TLexScheme>& HtmlSchemes() {
  using L = TLexLanguage;
  static const std::vector<TLexScheme> schemes = {
      {"<style>", "</style>", L::lxCss},
      {"<style type=\"text/css\">", "</style>", L::lxCss},
      {"<style type='text/css'>", "</style>", L::lxCss},
      {"<style type=text/css>", "</style>", L::lxCss},
      {"<script>", "</script>", L::lxJs},
      {"<script language=\"JavaScript\" type=\"text/javascript\">", "</script>", L::lxJs},
      {"<script language='JavaScript' type='text/javascript'>", "</script>", L::lxJs},
      {"<script language='JavaScript' type='text/javascript'>", "</script>", L::lxJs},
      {"<script type=\"text/javascript\">", "</script>", L::lxJs},
      {"<script type='text/javascript'>", "</script>", L::lxJs},
      {"<script type=text/javascript>", "</script>", L::lxJs},
  };
  return schemes;
}

// Lexes one line from the packed state of the line before and returns the packed state for the
// next one.
int LexLine(TLexLanguage language, std::string_view line, int state, const TStyleSink& sink) {
  State s = State::Unpack(state);
  Emitter out(sink);
  // Single-language text skips the HTML layer entirely.
  if (language != TLexLanguage::lxHtmlMulti) {
    LexEmbedded(language, line, 0, line.size(), s, out);
    return s.Pack();
  }
  const auto& schemes = HtmlSchemes();
  size_t i = 0;
  while (i < line.size()) {
    // Inside a block the scheme field holds index + 1; any value outside 1..schemes.size() is
    // lexed as HTML.
    if (s.scheme > 0 && s.scheme <= static_cast<int>(schemes.size())) {
      const auto& scheme = schemes[static_cast<size_t>(s.scheme - 1)];
      // The end tag is searched case-insensitively and the embedded lexer sees only the text
      // before it, so "</style>" inside a CSS string or comment still ends the block.
      const size_t end = FindNoCase(line, i, scheme.End);
      const size_t stop = end == std::string_view::npos ? line.size() : end;
      LexEmbedded(scheme.Language, line, i, stop, s, out);
      i = stop;
      if (end != std::string_view::npos) {
        // The end tag gets the scheme's marker style, then the line continues as HTML text with
        // the embedded fields cleared.
        out.Add(scheme.End.size(), kMarkerBase + s.scheme - 1);
        i += scheme.End.size();
        s.scheme = 0;
        s.ResetEmbedded();
        s.html = hsText;
      }
      continue;
    }
    int found = -1;
    // LexHtml returns either line.size() or the position of a start tag, which is consumed below,
    // so the loop always advances.
    i = LexHtml(line, i, line.size(), s, out, true, found);
    if (found >= 0) {
      out.Add(schemes[static_cast<size_t>(found)].Start.size(), kMarkerBase + found);
      i += schemes[static_cast<size_t>(found)].Start.size();
      // Stored as index + 1 so that 0 can mean outside any block.
      s.scheme = found + 1;
      s.ResetEmbedded();
    }
  }
  return s.Pack();
}

// name must already be lower-case; LexHtml passes LowerCopy output.
bool IsKnownHtmlTag(std::string_view name) {
  static const auto sorted = Sorted({
      "a", "abbr", "acronym", "address", "applet", "area", "article", "aside", "audio", "b", "base", "basefont",
      "bdi", "bdo", "big", "blockquote", "body", "br", "button", "canvas", "caption", "center", "cite", "code",
      "col", "colgroup", "data", "datalist", "dd", "del", "details", "dfn", "dialog", "dir", "div", "dl", "dt",
      "em", "embed", "fieldset", "figcaption", "figure", "font", "footer", "form", "frame", "frameset", "h1", "h2",
      "h3", "h4", "h5", "h6", "head", "header", "hgroup", "hr", "html", "i", "iframe", "img", "input", "ins",
      "isindex", "kbd", "label", "legend", "li", "link", "main", "map", "mark", "menu", "meta", "meter", "nav",
      "nobr", "noframes", "noscript", "object", "ol", "optgroup", "option", "output", "p", "param", "picture",
      "pre", "progress", "q", "rb", "rp", "rt", "rtc", "ruby", "s", "samp", "script", "search", "section",
      "select", "slot", "small", "source", "span", "strike", "strong", "style", "sub", "summary", "sup", "svg",
      "table", "tbody", "td", "template", "textarea", "tfoot", "th", "thead", "time", "title", "tr", "track", "tt",
      "u", "ul", "var", "video", "wbr", "xml", "xmp", "math", "marquee", "layer", "ilayer", "blink", "listing",
      "plaintext", "spacer", "multicol", "nolayer", "image", "keygen"});
  return InSortedList(sorted, name);
}

// name must already be lower-case; LexCss passes LowerCopy output.
bool IsKnownCssProperty(std::string_view name) {
  static const auto sorted = Sorted({
      "align-content", "align-items", "align-self", "all", "animation", "animation-delay", "animation-direction",
      "animation-duration", "animation-fill-mode", "animation-iteration-count", "animation-name",
      "animation-play-state", "animation-timing-function", "backface-visibility", "background",
      "background-attachment", "background-clip", "background-color", "background-image", "background-origin",
      "background-position", "background-repeat", "background-size", "border", "border-bottom",
      "border-bottom-color", "border-bottom-left-radius", "border-bottom-right-radius", "border-bottom-style",
      "border-bottom-width", "border-collapse", "border-color", "border-image", "border-left", "border-left-color",
      "border-left-style", "border-left-width", "border-radius", "border-right", "border-right-color",
      "border-right-style", "border-right-width", "border-spacing", "border-style", "border-top",
      "border-top-color", "border-top-left-radius", "border-top-right-radius", "border-top-style",
      "border-top-width", "border-width", "bottom", "box-shadow", "box-sizing", "caption-side", "clear", "clip",
      "color", "column-count", "column-gap", "column-rule", "column-span", "column-width", "columns", "content",
      "counter-increment", "counter-reset", "cursor", "direction", "display", "empty-cells", "filter", "flex",
      "flex-basis", "flex-direction", "flex-flow", "flex-grow", "flex-shrink", "flex-wrap", "float", "font",
      "font-family", "font-feature-settings", "font-kerning", "font-size", "font-size-adjust", "font-stretch",
      "font-style", "font-variant", "font-weight", "gap", "grid", "grid-area", "grid-column", "grid-row",
      "grid-template", "grid-template-areas", "grid-template-columns", "grid-template-rows", "height", "hyphens",
      "justify-content", "layout-grid-mode", "left", "letter-spacing", "line-break", "line-height", "list-style",
      "list-style-image", "list-style-position", "list-style-type", "margin", "margin-bottom", "margin-left",
      "margin-right", "margin-top", "max-height", "max-width", "min-height", "min-width", "mso-list",
      "object-fit", "opacity", "order", "orphans", "outline", "outline-color", "outline-offset", "outline-style",
      "outline-width", "overflow", "overflow-x", "overflow-y", "padding", "padding-bottom", "padding-left",
      "padding-right", "padding-top", "page-break-after", "page-break-before", "page-break-inside", "position",
      "quotes", "right", "ruby-align", "size",
      "tab-size", "table-layout", "text-align", "text-align-last", "text-decoration", "text-decoration-color",
      "text-decoration-line", "text-indent", "text-justify", "text-overflow", "text-shadow", "text-transform",
      "top", "transform", "transform-origin", "transition", "unicode-bidi", "user-select", "vertical-align",
      "visibility", "white-space", "widows", "width", "word-break", "word-spacing", "word-wrap", "writing-mode",
      "z-index", "zoom", "src", "font-display"});
  return InSortedList(sorted, name);
}

// Case-sensitive, so "NaN" matches but "nan" does not.
bool IsJsKeyword(std::string_view name) {
  static const auto sorted = Sorted({
      "async", "await", "break", "case", "catch", "class", "const", "continue", "debugger", "default",
      "delete", "do", "else", "export", "extends", "false", "finally", "for", "function", "if", "import", "in",
      "instanceof", "let", "new", "null", "of", "return", "static", "super", "switch", "this", "throw", "true",
      "try", "typeof", "undefined", "var", "void", "while", "with", "yield", "get", "set", "enum", "NaN"});
  return InSortedList(sorted, name);
}

}  // namespace brv
