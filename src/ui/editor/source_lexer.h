#pragma once
// The editor widget's lexer: runs the tokenizers of source_lexing.h over the lines the
// editor asks for and paints each style with its highlighter attribute. One lexer per
// editor; the attributes belong to the shared highlighters.
#include <QColor>
#include <QFont>
#include <Qsci/qscilexercustom.h>

#include "ui/editor/highlighters.h"

namespace brv {

class TSourceLexer : public QsciLexerCustom {
  Q_OBJECT
 public:
  // The HTML multi-highlighter (multi given) or one of the single-language ones.
  TSourceLexer(const TSynMultiSyn* multi, const TSynCustomHighlighter* single, QObject* parent = nullptr);

  const char* language() const override;
  QString description(int style) const override;
  void styleText(int start, int end) override;

  // Takes the attributes again: colours and font style over the editor's font, text
  // colour and window colour (an attribute without a colour shows those).
  void ApplyAttributes(const QFont& font, const QColor& text, const QColor& paper);

  const TSynMultiSyn* Multi() const { return multi_; }
  const TSynCustomHighlighter* Single() const { return single_; }

 private:
  const TSynHighlighterAttributes* AttributeForStyle(int style) const;
  std::vector<int> Styles() const;

  const TSynMultiSyn* multi_;
  const TSynCustomHighlighter* single_;
};

}  // namespace brv
