/*
 * Wraps a QsciScintilla control as an editor whose settings live in persisted property objects
 * (fonts, gutter, selection colours, option set), which ApplySettings pushes into the control in
 * one pass. The gutter uses margin 0 only: ApplyGutter picks its kind and UpdateGutterText sizes
 * it and fills in number text, and it runs again whenever the line count changes. SetHighlighter
 * swaps in a TSourceLexer built from one of the stored highlighters. The control addresses text in
 * UTF-8 bytes while callers use UTF-16 indexes, so a cached UTF-16 copy of the text, dropped on
 * every change, drives conversion both ways. Key and input-method text passes an optional filter
 * before reaching the control.
 */
#include "ui/editor/syn_edit.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <cmath>

#include "ui/editor/source_lexer.h"

namespace brv {

// Value names for the enumeration and set properties registered in the class tables below.
const EnumType kScrollStyleType{"TScrollStyle", {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"}};
const EnumType kFontPitchType{"TFontPitch", {"fpDefault", "fpVariable", "fpFixed"}};
const EnumType kSynEditorOptionType{"TSynEditorOption",
                                    {"eoAutoIndent", "eoDragDropEditing", "eoKeepCaretX", "eoScrollHint",
                                     "eoScrollPastEol", "eoSmartTabs", "eoTabsToSpaces", "eoTrimTrailingSpaces"}};

namespace {

// Mask of one style in the Style set: the enumerator's value is the bit number, so a value of 2
// gives 4.
constexpr uint32_t FontBit(TFontStyle s) { return 1u << static_cast<unsigned>(s); }

// UTF-8 bytes of one UTF-16 unit (a surrogate pair counts 4 on its high unit).
int Utf8Bytes(char16_t c) {
  if (c < 0x80) return 1;
  if (c < 0x800) return 2;
  // A high surrogate carries all 4 bytes of its pair and the low surrogate below carries 0, so
  // U+1F600 (D83D DE00) totals 4, not 3 + 3.
  if (c >= 0xD800 && c <= 0xDBFF) return 4;
  if (c >= 0xDC00 && c <= 0xDFFF) return 0;
  return 3;
}

}  // namespace

// ---- Font ----

TSynEditFont::TSynEditFont(std::u16string name, int32_t height, TColor color)
    : Color(color), Height(height), Name(std::move(name)) {}

// Built once on first call. Size is registered with SetSize as its setter, so reading or writing
// it goes through Height.
const ClassInfo& TSynEditFont::StaticClassInfo() {
  using F = TSynEditFont;
  static const ClassInfo info = ClassBuilder<F>("TFont", &Persistent::StaticClassInfo())
                                    .integer("Color", &F::Color)
                                    .integer("Height", &F::Height)
                                    .wide_string("Name", &F::Name)
                                    .enumeration("Pitch", &F::Pitch, kFontPitchType)
                                    .integer("Size", &F::Size, &F::SetSize)
                                    .set("Style", &F::Style, kFontStyleType)
                                    .no_factory()
                                    .build();
  return info;
}

// Points at the screen's 96 pixels per inch, as the stored heights were made.
int32_t TSynEditFont::Size() const {
  // Heights are stored negative; -15 gives 15 * 72 / 96 = 11.25, rounded to 11 points.
  return static_cast<int32_t>(std::lround(std::abs(Height) * 72.0 / 96.0));
}
// 11 points gives 14.67, rounded and negated to -15, which Size reads back as 11.
void TSynEditFont::SetSize(int32_t points) { Height = -static_cast<int32_t>(std::lround(points * 96.0 / 72.0)); }

QFont TSynEditFont::ToQFont() const {
  QFont f(QString::fromStdU16String(Name));
  // In points: the editor control sizes its styles from the point size.
  f.setPointSizeF(std::max(1.0, std::abs(Height) * 72.0 / 96.0));
  // Only fpFixed changes the font; fpDefault and fpVariable keep the family's own pitch.
  if (Pitch == TFontPitch::fpFixed) {
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
  }
  f.setBold(Style & FontBit(TFontStyle::fsBold));
  f.setItalic(Style & FontBit(TFontStyle::fsItalic));
  f.setUnderline(Style & FontBit(TFontStyle::fsUnderline));
  f.setStrikeOut(Style & FontBit(TFontStyle::fsStrikeOut));
  return f;
}

void TSynEditFont::FromQFont(const QFont& font) {
  Name = font.family().toStdU16String();
  // A font sized in points reports no positive pixel size, so points are converted at 96 dpi: 10
  // pt gives 13.33, stored as Height -13.
  const double px = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0;
  Height = -static_cast<int32_t>(std::lround(px));
  // A non-fixed font always comes back as fpDefault, never fpVariable.
  Pitch = font.fixedPitch() ? TFontPitch::fpFixed : TFontPitch::fpDefault;
  // The whole set is rebuilt, so style bits other than these four are cleared.
  Style = (font.bold() ? FontBit(TFontStyle::fsBold) : 0) | (font.italic() ? FontBit(TFontStyle::fsItalic) : 0) |
          (font.underline() ? FontBit(TFontStyle::fsUnderline) : 0) |
          (font.strikeOut() ? FontBit(TFontStyle::fsStrikeOut) : 0);
}

// ---- Gutter, selection, editor ----

TSynGutter::TSynGutter() : Font(u"Courier New", -11) {}

const ClassInfo& TSynGutter::StaticClassInfo() {
  using G = TSynGutter;
  static const ClassInfo info = ClassBuilder<G>("TSynGutter", &Persistent::StaticClassInfo())
                                    .boolean("AutoSize", &G::AutoSize)
                                    .integer("Color", &G::Color)
                                    .integer("DigitCount", &G::DigitCount)
                                    .range(1, 12)
                                    .object("Font", &G::Font)
                                    .boolean("LeadingZeros", &G::LeadingZeros)
                                    .integer("LeftOffset", &G::LeftOffset)
                                    .integer("RightOffset", &G::RightOffset)
                                    .boolean("ShowLineNumbers", &G::ShowLineNumbers)
                                    .boolean("Visible", &G::Visible)
                                    .boolean("ZeroStart", &G::ZeroStart)
                                    .build();
  return info;
}

const ClassInfo& TSynSelectedColor::StaticClassInfo() {
  using S = TSynSelectedColor;
  static const ClassInfo info = ClassBuilder<S>("TSynSelectedColor", &Persistent::StaticClassInfo())
                                    .integer("Background", &S::Background)
                                    .integer("Foreground", &S::Foreground)
                                    .build();
  return info;
}

TSynEditSettings::TSynEditSettings()
    : Font(u"Courier New", -15),
      Options(OptionBit(TSynEditorOption::eoAutoIndent) | OptionBit(TSynEditorOption::eoKeepCaretX) |
              OptionBit(TSynEditorOption::eoScrollHint) | OptionBit(TSynEditorOption::eoSmartTabs) |
              OptionBit(TSynEditorOption::eoTabsToSpaces) | OptionBit(TSynEditorOption::eoTrimTrailingSpaces)) {}

const ClassInfo& TSynEditSettings::StaticClassInfo() {
  using E = TSynEditSettings;
  // Stored under the class name "TSynEdit"; MaxUndo and RightEdge accept 0 to 1000, TabWidth 1 to
  // 100.
  static const ClassInfo info = ClassBuilder<E>("TSynEdit", &Persistent::StaticClassInfo())
                                    .integer("Color", &E::Color)
                                    .object("Font", &E::Font)
                                    .object("Gutter", &E::Gutter)
                                    .boolean("HideSelection", &E::HideSelection)
                                    .integer("MaxUndo", &E::MaxUndo)
                                    .range(0, 1000)
                                    .set("Options", &E::Options, kSynEditorOptionType)
                                    .integer("RightEdge", &E::RightEdge)
                                    .range(0, 1000)
                                    .integer("RightEdgeColor", &E::RightEdgeColor)
                                    .enumeration("ScrollBars", &E::ScrollBars, kScrollStyleType)
                                    .object("SelectedColor", &E::SelectedColor)
                                    .integer("TabWidth", &E::TabWidth)
                                    .range(1, 100)
                                    .boolean("WantTabs", &E::WantTabs)
                                    .boolean("WordWrap", &E::WordWrap)
                                    .build();
  return info;
}

// ---- The widget ----

TSynEdit::TSynEdit(QWidget* parent) : QsciScintilla(parent) {
  // From here on every position passed through SendScintilla is a UTF-8 byte offset, which BytePos
  // and Utf16Pos convert.
  setUtf8(true);
  // Any edit makes the UTF-16 copy stale; Mirror rebuilds it on next use.
  connect(this, &QsciScintilla::textChanged, this, [this] { mirror_valid_ = false; });
  // A change in line count can need more digits, e.g. growing from 99 to 100 lines.
  connect(this, &QsciScintilla::linesChanged, this, [this] { UpdateGutterText(); });
  ApplySettings();
}

TSynEdit::~TSynEdit() = default;

void TSynEdit::ApplySettings() {
  const auto& s = settings_;
  const QFont font = s.Font.ToQFont();
  // Each stored colour goes through ToQColor with a palette colour as the fallback.
  const QColor text = ToQColor(s.Font.Color, palette().color(QPalette::Text));
  const QColor paper = ToQColor(s.Color, palette().color(QPalette::Base));
  setFont(font);
  setColor(text);
  setPaper(paper);
  // The lexer's styles take the same font and colours, so highlighted text matches plain text.
  if (lexer_) lexer_->ApplyAttributes(font, text, paper);
  setWrapMode(s.WordWrap ? WrapWord : WrapNone);
  // ssNone turns both bars off.
  const bool h = s.ScrollBars == TScrollStyle::ssHorizontal || s.ScrollBars == TScrollStyle::ssBoth;
  const bool v = s.ScrollBars == TScrollStyle::ssVertical || s.ScrollBars == TScrollStyle::ssBoth;
  setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(v ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  // A RightEdge of 0 hides the edge line.
  if (s.RightEdge > 0) {
    setEdgeMode(EdgeLine);
    setEdgeColumn(s.RightEdge);
    setEdgeColor(ToQColor(s.RightEdgeColor, Qt::lightGray));
  } else {
    setEdgeMode(EdgeNone);
  }
  setTabWidth(s.TabWidth);
  // Indentation uses tabs unless eoTabsToSpaces is set.
  setIndentationsUseTabs(!(s.Options & OptionBit(TSynEditorOption::eoTabsToSpaces)));
  setAutoIndent(s.Options & OptionBit(TSynEditorOption::eoAutoIndent));
  // Virtual space lets the caret move past the end of a line.
  SendScintilla(SCI_SETVIRTUALSPACEOPTIONS,
                (s.Options & OptionBit(TSynEditorOption::eoScrollPastEol)) ? SCVS_USERACCESSIBLE : SCVS_NONE);
  viewport()->setAcceptDrops(s.Options & OptionBit(TSynEditorOption::eoDragDropEditing));
  setSelectionBackgroundColor(ToQColor(s.SelectedColor.Background, palette().color(QPalette::Highlight)));
  setSelectionForegroundColor(ToQColor(s.SelectedColor.Foreground, palette().color(QPalette::HighlightedText)));
  // Runs last, after the editor font and colours are set.
  ApplyGutter();
}

void TSynEdit::ApplyGutter() {
  const auto& g = settings_.Gutter;
  const bool numbers = g.Visible && g.ShowLineNumbers;
  // Margins 1 and 2 are always hidden.
  for (int m = 1; m < 3; ++m) setMarginWidth(m, 0);
  // A hidden gutter leaves margin 0 at zero width; UpdateGutterText then returns at once too.
  if (!g.Visible) {
    setMarginWidth(0, 0);
    return;
  }
  setMarginsFont(g.Font.ToQFont());
  setMarginsBackgroundColor(ToQColor(g.Color, palette().color(QPalette::Button)));
  setMarginsForegroundColor(ToQColor(g.Font.Color, palette().color(QPalette::ButtonText)));
  // Zero start and leading zeros are drawn as text; the plain count is the editor's own.
  const bool as_text = numbers && (g.ZeroStart || g.LeadingZeros);
  // One call sets the margin's kind: switching line numbers off would make it a symbol
  // margin, which shows no text at all. Numbers drawn as text stand right, as the
  // editor's own do.
  setMarginType(0, as_text ? TextMarginRightJustified : numbers ? NumberMargin : SymbolMargin);
  // Sets the width, and the per-line text when the margin is a text margin.
  UpdateGutterText();
}

void TSynEdit::UpdateGutterText() {
  const auto& g = settings_.Gutter;
  if (!g.Visible) return;
  const int count = lines();
  // With ZeroStart and 100 lines the last number is 99, so 2 digits suffice; counting from 1 it is
  // 100, 3 digits.
  const int last = g.ZeroStart ? count - 1 : count;
  // A single line with ZeroStart gives last 0; the floor of 1 still yields one digit.
  int digits = static_cast<int>(std::to_string(std::max(last, 1)).size());
  // With AutoSize, DigitCount is a minimum that grows with the text; without it the width is
  // exactly DigitCount digits.
  if (g.AutoSize) digits = std::max(digits, g.DigitCount);
  else digits = g.DigitCount;
  const QFontMetrics fm(g.Font.ToQFont());
  // Width of that many '9' glyphs plus 8 pixels; a gutter without numbers is a fixed 12 pixels
  // before offsets.
  const int width = g.ShowLineNumbers ? fm.horizontalAdvance(QString(digits, QLatin1Char('9'))) + 8 : 12;
  setMarginWidth(0, width + g.LeftOffset + g.RightOffset);
  // A number margin counts lines itself; only a text margin needs text per line.
  if (marginType(0) != TextMarginRightJustified) return;
  for (int line = 0; line < count; ++line) {
    QString n = QString::number(g.ZeroStart ? line : line + 1);
    if (g.LeadingZeros) n = n.rightJustified(digits, QLatin1Char('0'));
    setMarginText(line, n, STYLE_LINENUMBER);
  }
}

void TSynEdit::SetHighlighter(THighlighterKind kind) {
  kind_ = kind;
  TSourceLexer* next = nullptr;
  switch (kind) {
    case THighlighterKind::hkMulti:
      // A lexer is built only if the matching highlighter is set; otherwise kind_ falls back to
      // hkNone below.
      if (highlighters_.Multi) next = new TSourceLexer(highlighters_.Multi, nullptr, this);
      break;
    case THighlighterKind::hkCss:
      if (highlighters_.Css) next = new TSourceLexer(nullptr, highlighters_.Css, this);
      break;
    case THighlighterKind::hkJs:
      if (highlighters_.Js) next = new TSourceLexer(nullptr, highlighters_.Js, this);
      break;
    case THighlighterKind::hkNone:
      break;
  }
  if (!next) kind_ = THighlighterKind::hkNone;
  // The control is handed the new lexer before the old one is deleted, so it never holds a freed
  // lexer.
  setLexer(next);
  delete lexer_;
  lexer_ = next;
  // lexer_ is already the new lexer here, so it receives the current font and colours.
  ApplySettings();
}

void TSynEdit::RefreshHighlighting() {
  if (!lexer_) return;
  ApplySettings();
  // Re-styles the whole text after the lexer's attributes change.
  recolor();
}

std::u16string TSynEdit::Text16() const { return text().toStdU16String(); }

void TSynEdit::SetText16(const std::u16string& value) { setText(QString::fromStdU16String(value)); }

bool TSynEdit::CanUndo() const { return isUndoAvailable(); }
bool TSynEdit::CanRedo() const { return isRedoAvailable(); }
void TSynEdit::ClearUndo() { SendScintilla(SCI_EMPTYUNDOBUFFER); }
bool TSynEdit::HasSelection() const { return hasSelectedText(); }

std::u16string TSynEdit::TextAtCaret() const {
  int l1, i1, l2, i2;
  getSelection(&l1, &i1, &l2, &i2);
  // A selection within one line is returned as is; a selection across lines falls back to the word
  // at the caret.
  if (hasSelectedText() && l1 == l2) return selectedText().toStdU16String();
  const long pos = SendScintilla(SCI_GETCURRENTPOS);
  // The final 1 limits both bounds to word characters.
  const long a = SendScintilla(SCI_WORDSTARTPOSITION, static_cast<unsigned long>(pos), 1L);
  const long b = SendScintilla(SCI_WORDENDPOSITION, static_cast<unsigned long>(pos), 1L);
  // A caret outside any word gives an empty string.
  if (b <= a) return {};
  const QByteArray bytes = const_cast<TSynEdit*>(this)->bytes(static_cast<int>(a), static_cast<int>(b));
  // Decodes exactly b - a bytes, the length of the word.
  return QString::fromUtf8(bytes.constData(), static_cast<qsizetype>(b - a)).toStdU16String();
}

// True only when numbers are visible and counting from 0, so callers can convert line numbers they
// show.
bool TSynEdit::GutterCountsFromZero() const {
  const auto& g = settings_.Gutter;
  return g.Visible && g.ShowLineNumbers && g.ZeroStart;
}

void TSynEdit::SetCaretLineColumn(int line, int column) {
  // Line is 1-based and clamped: 0 or less goes to the first line, past the end to the last.
  const int l = std::max(0, std::min(line - 1, lines() - 1));
  const long start = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(l));
  const long end = SendScintilla(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(l));
  // The column counts characters of the line.
  long pos = start;
  // Column is 1-based and stepped one character at a time, so a multibyte character counts once; a
  // column past the end stops at the line end.
  for (int c = 1; c < column && pos < end; ++c) pos = SendScintilla(SCI_POSITIONAFTER, static_cast<unsigned long>(pos));
  SendScintilla(SCI_GOTOPOS, static_cast<unsigned long>(pos));
  ensureCursorVisible();
}

QRect TSynEdit::MatchRect(size_t start) const {
  // start is a UTF-16 index.
  const long pos = BytePos(start);
  const int x = static_cast<int>(SendScintilla(SCI_POINTXFROMPOSITION, 0UL, pos));
  const int y = static_cast<int>(SendScintilla(SCI_POINTYFROMPOSITION, 0UL, pos));
  const int h = static_cast<int>(SendScintilla(SCI_TEXTHEIGHT, 0UL));
  const QPoint top_left = viewport()->mapToGlobal(QPoint(x, y));
  // A 1-pixel-wide rectangle one text line high, in global screen coordinates.
  return QRect(top_left, QSize(1, h));
}

// ---- Search buffer ----

const std::u16string& TSynEdit::Mirror() const {
  // mirror_ is rebuilt lazily, once per batch of edits, rather than on each call.
  if (!mirror_valid_) {
    mirror_ = Text16();
    mirror_valid_ = true;
  }
  return mirror_;
}

const std::u16string& TSynEdit::Text() const { return Mirror(); }

long TSynEdit::BytePos(size_t pos) const {
  const auto& t = Mirror();
  long bytes = 0;
  // Sums bytes of the first pos units: in "aé", pos 2 gives 1 + 2 = 3. A pos past the end gives
  // the total byte length.
  for (size_t i = 0; i < pos && i < t.size(); ++i) bytes += Utf8Bytes(t[i]);
  return bytes;
}

size_t TSynEdit::Utf16Pos(long byte_pos) const {
  const auto& t = Mirror();
  long bytes = 0;
  size_t i = 0;
  while (i < t.size() && bytes < byte_pos) {
    const int n = Utf8Bytes(t[i]);
    bytes += n;
    // Steps over a surrogate pair as a whole. The result is the first index at or beyond byte_pos,
    // so an offset inside a character rounds up: in "é😀", byte 6 gives index 3.
    i += n == 4 ? 2 : 1;
  }
  return i;
}

size_t TSynEdit::SelStart() const { return Utf16Pos(SendScintilla(SCI_GETSELECTIONSTART)); }
size_t TSynEdit::SelEnd() const { return Utf16Pos(SendScintilla(SCI_GETSELECTIONEND)); }
size_t TSynEdit::Caret() const { return Utf16Pos(SendScintilla(SCI_GETCURRENTPOS)); }

void TSynEdit::Select(size_t start, size_t end, bool caret_at_start) {
  const long a = BytePos(start), b = BytePos(end);
  // SCI_SETSEL takes the anchor first and the caret second, so the caret lands at start when the
  // anchor is end.
  if (caret_at_start) SendScintilla(SCI_SETSEL, static_cast<unsigned long>(b), a);
  else SendScintilla(SCI_SETSEL, static_cast<unsigned long>(a), b);
}

void TSynEdit::Replace(size_t start, size_t end, const std::u16string& value) {
  const long a = BytePos(start), b = BytePos(end);
  const QByteArray utf8 = QString::fromStdU16String(value).toUtf8();
  SendScintilla(SCI_SETTARGETSTART, static_cast<unsigned long>(a));
  SendScintilla(SCI_SETTARGETEND, static_cast<unsigned long>(b));
  // The length is passed explicitly, so the bytes need no terminator.
  SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(utf8.size()), utf8.constData());
  // Drops the copy at once, so positions computed right after this call use the new text.
  mirror_valid_ = false;
}

// ---- Input ----

bool TSynEdit::InputAllowed(const QString& text) {
  // With no filter every input is allowed.
  if (text.isEmpty() || !input_filter_) return true;
  for (QChar c : text)
    if (c.unicode() < 0x20 && c != QLatin1Char('\t')) return true;  // keys, not characters
  // The filter judges the whole text; on rejection the custom beep callback runs if set, else the
  // system beep.
  if (input_filter_(text.toStdU16String())) return true;
  if (beep_) beep_();
  else QApplication::beep();
  return false;
}

void TSynEdit::keyPressEvent(QKeyEvent* e) {
  // Without WantTabs, Tab moves focus forward and Shift+Tab or Backtab backward, inserting
  // nothing.
  if ((e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) && !settings_.WantTabs) {
    focusNextPrevChild(e->key() == Qt::Key_Tab && !(e->modifiers() & Qt::ShiftModifier));
    return;
  }
  if (e->key() == Qt::Key_F1) {
    // Ignored so the key reaches the parent widget.
    e->ignore();
    return;
  }
  // Chords with Ctrl or Alt skip the filter, so shortcuts always reach the control.
  if (!(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && !InputAllowed(e->text())) return;
  QsciScintilla::keyPressEvent(e);
}

void TSynEdit::inputMethodEvent(QInputMethodEvent* e) {
  // A rejected commit ignores the whole event, preedit text included.
  if (!InputAllowed(e->commitString())) {
    e->ignore();
    return;
  }
  QsciScintilla::inputMethodEvent(e);
}

void TSynEdit::focusInEvent(QFocusEvent* e) {
  // Focus shows the selection again, undoing the hiding done on focus loss.
  SendScintilla(SCI_HIDESELECTION, 0UL);
  QsciScintilla::focusInEvent(e);
  emit FocusReceived();
}

void TSynEdit::focusOutEvent(QFocusEvent* e) {
  // The selection is hidden on focus loss only when HideSelection is set.
  if (settings_.HideSelection) SendScintilla(SCI_HIDESELECTION, 1UL);
  QsciScintilla::focusOutEvent(e);
  emit FocusLost(e->reason());
}

}  // namespace brv
