#pragma once
// The text editor control of the source editor: a QScintilla widget with the settings the
// settings dialog edits and the settings file keeps (display, editing, gutter, selection
// colours, font), a choice of highlighter, and a guard that refuses typed characters the
// text's encoding cannot hold. Positions handed out are UTF-16 code units.
#include <QFont>
#include <Qsci/qsciscintilla.h>
#include <functional>
#include <memory>
#include <string>

#include "options/property.h"
#include "ui/editor/colors.h"
#include "ui/editor/highlighters.h"
#include "ui/editor/text_search.h"

namespace brv {

class TSourceLexer;

enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
extern const EnumType kScrollStyleType;  // "TScrollStyle"
enum class TFontPitch { fpDefault, fpVariable, fpFixed };
extern const EnumType kFontPitchType;  // "TFontPitch"
enum class TSynEditorOption {
  eoAutoIndent, eoDragDropEditing, eoKeepCaretX, eoScrollHint, eoScrollPastEol, eoSmartTabs, eoTabsToSpaces,
  eoTrimTrailingSpaces
};
extern const EnumType kSynEditorOptionType;  // "TSynEditorOption"

inline constexpr uint32_t OptionBit(TSynEditorOption o) { return 1u << static_cast<unsigned>(o); }

class TSynEditFont : public Persistent {
 public:
  TSynEditFont(std::u16string name, int32_t height, TColor color = clWindowText);
  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

  TColor Color;
  int32_t Height;  // negative: the character height in pixels
  std::u16string Name;
  TFontPitch Pitch = TFontPitch::fpFixed;
  uint32_t Style = 0;  // set of TFontStyle
  int32_t Size() const;
  void SetSize(int32_t points);

  QFont ToQFont() const;
  void FromQFont(const QFont& font);
};

class TSynGutter : public Persistent {
 public:
  TSynGutter();
  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

  bool AutoSize = true;
  TColor Color = clBtnFace;
  int32_t DigitCount = 2;
  TSynEditFont Font;
  bool LeadingZeros = false;
  int32_t LeftOffset = 0;
  int32_t RightOffset = 0;
  bool ShowLineNumbers = true;
  bool Visible = true;
  bool ZeroStart = false;
};

class TSynSelectedColor : public Persistent {
 public:
  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  TColor Background = clHighlight;
  TColor Foreground = clHighlightText;
};

// The editor's own published settings ("edSourceCode"); its font, gutter and selection
// colours are sub-objects kept in sections of their own.
class TSynEditSettings : public Persistent {
 public:
  TSynEditSettings();
  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

  TColor Color = clWindow;
  TSynEditFont Font;
  TSynGutter Gutter;
  bool HideSelection = false;
  int32_t MaxUndo = 20;
  uint32_t Options;  // set of TSynEditorOption
  int32_t RightEdge = 80;
  TColor RightEdgeColor = clSilver;
  TScrollStyle ScrollBars = TScrollStyle::ssBoth;
  TSynSelectedColor SelectedColor;
  int32_t TabWidth = 8;
  bool WantTabs = true;
  bool WordWrap = true;
};

enum class THighlighterKind { hkNone, hkMulti, hkCss, hkJs };

// The shared highlighters every editor paints with.
struct THighlighterSet {
  TSynMultiSyn* Multi = nullptr;
  TSynCSSSyn* Css = nullptr;
  TSynJScriptSyn* Js = nullptr;
};

class TSynEdit : public QsciScintilla, public ISearchBuffer {
  Q_OBJECT
 public:
  explicit TSynEdit(QWidget* parent = nullptr);
  ~TSynEdit() override;

  TSynEditSettings& Settings() { return settings_; }
  const TSynEditSettings& Settings() const { return settings_; }
  // Shows the settings (after they were changed or loaded).
  void ApplySettings();

  void SetHighlighters(const THighlighterSet& set) { highlighters_ = set; }
  void SetHighlighter(THighlighterKind kind);
  THighlighterKind Highlighter() const { return kind_; }
  // The attributes of the shared highlighters changed: paint again.
  void RefreshHighlighting();

  // Refuses a typed text (the encoding cannot hold it); the editor beeps.
  void SetInputFilter(std::function<bool(const std::u16string&)> filter) { input_filter_ = std::move(filter); }
  void SetBeep(std::function<void()> beep) { beep_ = std::move(beep); }

  std::u16string Text16() const;
  void SetText16(const std::u16string& text);
  bool CanUndo() const;
  bool CanRedo() const;
  void ClearUndo();
  bool HasSelection() const;
  // The selected text when the selection lies on one line, else the word at the caret.
  std::u16string TextAtCaret() const;
  // The line numbers start at zero in the gutter (shown, numbered, from zero).
  bool GutterCountsFromZero() const;
  // 1-based line and column.
  void SetCaretLineColumn(int line, int column);
  // Screen rectangle of the text between two positions' line (top of the line, bottom, left).
  QRect MatchRect(size_t start) const;

  // ISearchBuffer, over the text as it is when a search starts.
  const std::u16string& Text() const override;
  size_t SelStart() const override;
  size_t SelEnd() const override;
  size_t Caret() const override;
  void Select(size_t start, size_t end, bool caret_at_start) override;
  void Replace(size_t start, size_t end, const std::u16string& text) override;
  void BeginUndoBlock() override { beginUndoAction(); }
  void EndUndoBlock() override { endUndoAction(); }

  // UTF-16 position <-> the widget's byte position.
  long BytePos(size_t pos) const;
  size_t Utf16Pos(long byte_pos) const;

 signals:
  void FocusReceived();
  void FocusLost(Qt::FocusReason reason);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void inputMethodEvent(QInputMethodEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  void ApplyGutter();
  void UpdateGutterText();
  bool InputAllowed(const QString& text);
  const std::u16string& Mirror() const;

  TSynEditSettings settings_;
  THighlighterSet highlighters_;
  THighlighterKind kind_ = THighlighterKind::hkNone;
  TSourceLexer* lexer_ = nullptr;
  std::function<bool(const std::u16string&)> input_filter_;
  std::function<void()> beep_;
  mutable std::u16string mirror_;
  mutable bool mirror_valid_ = false;
};

}  // namespace brv
