// The editor's tokenizers: which style each piece of HTML, CSS and JavaScript gets, and
// what a line hands to the next (open comments, quoted values, embedded blocks).
#include "ui/editor/source_lexing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brv {
namespace {

using namespace lexstyle;

// Pairs a piece of text with the style the lexer gave it. The operator<< lets gtest print
// mismatching tokens.
struct Token {
  std::string text;
  int style;
  bool operator==(const Token&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Token& t) { return os << "{" << t.text << "," << t.style << "}"; }

// Lexes lines in turn; the tokens of all lines, spaces dropped.
std::vector<Token> Lex(TLexLanguage language, std::vector<std::string> lines, int* end_state = nullptr) {
  // The state LexLine returns is fed into the next line, starting from 0. That is how open
  // comments, quoted values and embedded blocks continue across lines.
  std::vector<Token> out;
  int state = 0;
  for (const auto& line : lines) {
    size_t pos = 0;
    size_t covered = 0;
    // The callback receives consecutive lengths with no offsets, so pos tracks where each piece
    // starts within the line.
    state = LexLine(language, line, state, [&](size_t n, int style) {
      covered += n;
      const std::string text = line.substr(pos, n);
      pos += n;
      // Space styles of all three languages are dropped, so the expected lists hold only
      // meaningful tokens.
      if (style != hSpace && style != cSpace && style != jSpace) out.push_back({text, style});
    });
    // The lengths must add up to the whole line, so no character is skipped or styled twice.
    EXPECT_EQ(covered, line.size()) << line;
  }
  if (end_state) *end_state = state;
  return out;
}

TEST(SourceLexing, HtmlTokens) {
  // An unknown tag gets hUndefKey, and an entity gets hEscape. Neighbouring symbol runs such as
  // "/></" merge into one token.
  const auto t = Lex(TLexLanguage::lxHtmlMulti, {"<p class=\"x\">A &amp; b<bogus/></p>"});
  const std::vector<Token> want = {
      {"<", hSymbol},    {"p", hKey},     {"class", hIdentifier}, {"=", hSymbol},
      {"\"x\"", hValue}, {">", hSymbol},  {"A", hText},           {"&amp;", hEscape},
      {"b", hText},      {"<", hSymbol},  {"bogus", hUndefKey},   {"/></", hSymbol},  // neighbours merge
      {"p", hKey},       {">", hSymbol}};
  EXPECT_EQ(t, want);
}

TEST(SourceLexing, CommentsAndValuesCarryOverLines) {
  // Each line keeps its "\n" inside the token. An open comment and an open quoted value continue
  // on the next line through the carried state.
  const auto t = Lex(TLexLanguage::lxHtmlMulti, {"<!-- one\n", "two --><a title='x\n", "y'>"});
  const std::vector<Token> want = {{"<!-- one\n", hComment}, {"two -->", hComment}, {"<", hSymbol},
                                   {"a", hKey},            {"title", hIdentifier}, {"=", hSymbol},
                                   {"'x\n", hValue},       {"y'", hValue},         {">", hSymbol}};
  EXPECT_EQ(t, want);
}

TEST(SourceLexing, EmbeddedStyleAndScriptBlocks) {
  int state = 0;
  const auto t = Lex(TLexLanguage::lxHtmlMulti,
                     {"<STYLE type=\"text/css\">\n", "p { color: #ff0000; bogus: 1px }\n", "</style><b>",
                      "<script>var x = 'a</b>';</script>"},
                     &state);
  // Opening and closing tags of embedded blocks take marker styles at kMarkerBase plus an offset.
  // These are the offsets the test expects for a style block and a script block.
  const int css_full = kMarkerBase + 1, js_script = kMarkerBase + 4;
  const std::vector<Token> want = {
      {"<STYLE type=\"text/css\">", css_full},
      {"p", cIdentifier}, {"{", cSymbol}, {"color", cKey}, {":", cSymbol}, {"#ff0000", cColor}, {";", cSymbol},
      {"bogus", cUndefProperty}, {":", cSymbol}, {"1px", cNumber}, {"}", cSymbol},
      {"</style>", css_full}, {"<", hSymbol}, {"b", hKey}, {">", hSymbol},
      {"<script>", js_script}, {"var", jKey}, {"x", jIdentifier}, {"=", jSymbol}, {"'a</b>'", jString},
      {";", jSymbol}, {"</script>", js_script}};
  // Tag names match regardless of case, since "STYLE" opens the block and "</style>" closes it.
  // The "</b>" inside the JavaScript string stays part of the string.
  EXPECT_EQ(t, want);
  EXPECT_EQ(state, 0);  // back in plain HTML text
}

TEST(SourceLexing, ScriptTypeTagsOpenScriptBlocks) {
  // A type attribute in the script tag still opens a script block. Only the tokens after the
  // opening tag are checked here.
  const auto t = Lex(TLexLanguage::lxHtmlMulti, {"<script type=\"text/javascript\">f(1)</script>"});
  ASSERT_GE(t.size(), 3u);
  EXPECT_EQ(t[1], (Token{"f", jIdentifier}));
  EXPECT_EQ(t[3], (Token{"1", jNumber}));
}

TEST(SourceLexing, CssFile) {
  // The comment spans both lines, the at-rule is styled cKey, and the nested braces each get their
  // own cSymbol.
  const auto t = Lex(TLexLanguage::lxCss, {"/* c\n", "*/ @media print { h1 { font-size: 2em } }"});
  const std::vector<Token> want = {{"/* c\n", cComment}, {"*/", cComment},   {"@media", cKey},   {"print", cIdentifier},
                                   {"{", cSymbol},       {"h1", cIdentifier}, {"{", cSymbol},    {"font-size", cKey},
                                   {":", cSymbol},       {"2em", cNumber},   {"}", cSymbol},     {"}", cSymbol}};
  EXPECT_EQ(t, want);
}

TEST(SourceLexing, JavaScriptFile) {
  // A line comment stops before its "\n", which is lexed as a dropped space, while an open block
  // comment keeps the newline. Hex and exponent numbers each form one jNumber token.
  const auto t = Lex(TLexLanguage::lxJs, {"if (a) return \"s\"; // note\n", "/* x\n", "y */ n = 0x1F + 2.5e-3;"});
  const std::vector<Token> want = {
      {"if", jKey},      {"(", jSymbol},   {"a", jIdentifier}, {")", jSymbol},  {"return", jKey},
      {"\"s\"", jString}, {";", jSymbol},  {"// note", jComment}, {"/* x\n", jComment}, {"y */", jComment},
      {"n", jIdentifier}, {"=", jSymbol},  {"0x1F", jNumber},  {"+", jSymbol},  {"2.5e-3", jNumber},
      {";", jSymbol}};
  EXPECT_EQ(t, want);
}

}  // namespace
}  // namespace brv
