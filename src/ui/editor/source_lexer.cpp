/*
 * Connects the line tokenizer to a QScintilla editor. styleText widens each request to whole lines
 * and lexes them in order, each starting from the state the previous line left in Scintilla's
 * per-line state and saving its own. Style numbers come from the highlighters' attributes plus one
 * marker style per embedded scheme; ApplyAttributes turns these into fonts and colours, and
 * description gives their names.
 */
#include "ui/editor/source_lexer.h"

#include <Qsci/qsciscintilla.h>

namespace brv {

TSourceLexer::TSourceLexer(const TSynMultiSyn* multi, const TSynCustomHighlighter* single, QObject* parent)
    : QsciLexerCustom(parent), multi_(multi), single_(single) {}

// HTML whenever the multi-highlighter is set; otherwise CSS for a CSS single highlighter and
// JavaScript for anything else, including no highlighter at all.
const char* TSourceLexer::language() const {
  if (multi_) return "HTML";
  return single_ && single_->Language() == TLexLanguage::lxCss ? "CSS" : "JavaScript";
}

// Looks the style number up in whichever highlighter this lexer was built with; null means the
// style has no attribute.
const TSynHighlighterAttributes* TSourceLexer::AttributeForStyle(int style) const {
  return multi_ ? multi_->AttributeForStyle(style) : single_->AttributeForStyle(style);
}

// An attribute's name first; otherwise a marker style, kMarkerBase + i for scheme i, is named
// after that scheme; any other number gets an empty string.
QString TSourceLexer::description(int style) const {
  if (const auto* a = AttributeForStyle(style)) return QString::fromStdU16String(a->Name());
  if (multi_ && style >= lexstyle::kMarkerBase &&
      style < lexstyle::kMarkerBase + static_cast<int>(multi_->Schemes().size()))
    return QString::fromStdU16String(multi_->Schemes()[static_cast<size_t>(style - lexstyle::kMarkerBase)].SchemeName);
  return {};
}

// Every style number to configure: the default highlighter's, then each scheme highlighter's
// unless it already knows one of the collected numbers, so shared numbers are not added twice,
// then one marker style per scheme.
std::vector<int> TSourceLexer::Styles() const {
  std::vector<int> styles;
  auto add_all = [&](const TSynCustomHighlighter& h) {
    for (auto* a : h.Attributes()) styles.push_back(a->StyleNumber());
  };
  if (multi_) {
    add_all(multi_->DefaultHighlighter());
    for (const auto& scheme : multi_->Schemes()) {
      bool seen = false;
      for (int s : styles)
        if (scheme.Highlighter->AttributeForStyle(s)) seen = true;
      if (!seen) add_all(*scheme.Highlighter);
    }
    for (size_t i = 0; i < multi_->Schemes().size(); ++i) styles.push_back(lexstyle::kMarkerBase + static_cast<int>(i));
  } else if (single_) {
    add_all(*single_);
  }
  return styles;
}

// Sets the defaults first, then each style from the editor's font and colours: an attribute
// overrides the colours and takes bold, italic, underline and strike-out from its Style bits, a
// marker style takes its scheme's marker colours, and any other style keeps the defaults.
void TSourceLexer::ApplyAttributes(const QFont& font, const QColor& text, const QColor& paper) {
  setDefaultFont(font);
  setDefaultColor(text);
  setDefaultPaper(paper);
  for (int style : Styles()) {
    QFont f = font;
    QColor fg = text, bg = paper;
    if (const auto* a = AttributeForStyle(style)) {
      // ToQColor's second argument is the colour used when the attribute has none.
      fg = ToQColor(a->Foreground, text);
      bg = ToQColor(a->Background, paper);
      f.setBold(a->Style & (1u << static_cast<int>(TFontStyle::fsBold)));
      f.setItalic(a->Style & (1u << static_cast<int>(TFontStyle::fsItalic)));
      f.setUnderline(a->Style & (1u << static_cast<int>(TFontStyle::fsUnderline)));
      f.setStrikeOut(a->Style & (1u << static_cast<int>(TFontStyle::fsStrikeOut)));
    } else if (multi_ && style >= lexstyle::kMarkerBase) {
      const auto& scheme = multi_->Schemes()[static_cast<size_t>(style - lexstyle::kMarkerBase)];
      fg = ToQColor(scheme.MarkerForeground, text);
      bg = ToQColor(scheme.MarkerBackground, paper);
    }
    setColor(fg, style);
    setPaper(bg, style);
    setFont(f, style);
  }
}

// Restyles whole lines covering [start, end): from the start of start's line through the end of
// end's line, so each line is lexed from its first byte with the state its predecessor stored.
void TSourceLexer::styleText(int start, int end) {
  QsciScintilla* ed = editor();
  if (!ed || start >= end) return;
  const TLexLanguage language = multi_ ? TLexLanguage::lxHtmlMulti : single_->Language();
  const long first_line = ed->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(start));
  const long last_line = ed->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(end));
  const long begin = ed->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(first_line));
  const long line_count = ed->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
  // Through the last line's line break, so whole lines are styled.
  const long through = last_line + 1 < line_count
                           ? ed->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(last_line + 1))
                           : ed->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
  const QByteArray bytes = ed->bytes(static_cast<int>(begin), static_cast<int>(through));
  int state = first_line > 0 ? static_cast<int>(ed->SendScintilla(QsciScintillaBase::SCI_GETLINESTATE,
                                                                  static_cast<unsigned long>(first_line - 1)))
                             : 0;
  // Styling starts at the line start, not at start, to match the bytes fetched.
  startStyling(static_cast<int>(begin));
  // The copy carries a terminating zero of its own.
  const std::string_view all(bytes.constData(), static_cast<size_t>(std::max<long>(0, through - begin)));
  size_t pos = 0;
  long line = first_line;
  // Each piece runs up to and including its '\n' (the last may have none), and the state LexLine
  // returns is saved as that line's state for the next call.
  while (pos < all.size()) {
    size_t next = all.find('\n', pos);
    next = next == std::string_view::npos ? all.size() : next + 1;
    state = LexLine(language, all.substr(pos, next - pos), state,
                    [this](size_t n, int style) { setStyling(static_cast<int>(n), style); });
    ed->SendScintilla(QsciScintillaBase::SCI_SETLINESTATE, static_cast<unsigned long>(line), static_cast<long>(state));
    pos = next;
    ++line;
  }
}

}  // namespace brv
