#pragma once
// Finding and replacing in the source editor's text: plain or regular-expression search,
// whole words, letter case, backwards, inside the selection or over the whole text, from
// the caret or over the entire scope, with a question before each replacement. It works
// on a small buffer interface, so the rules are tested on plain strings and the editor
// widget only adapts positions.
#include <cstddef>
#include <functional>
#include <string>

#include "options/search_replace_settings.h"

namespace brv {

// Positions are UTF-16 code units of Text().
class ISearchBuffer {
 public:
  virtual ~ISearchBuffer() = default;
  virtual const std::u16string& Text() const = 0;
  // The selection (start <= end; equal when there is none) and the caret.
  virtual size_t SelStart() const = 0;
  virtual size_t SelEnd() const = 0;
  virtual size_t Caret() const = 0;
  // Selects [start, end) with the caret at start or at end.
  virtual void Select(size_t start, size_t end, bool caret_at_start) = 0;
  // Replaces [start, end) with text; the selection and caret are set afterwards by Select.
  virtual void Replace(size_t start, size_t end, const std::u16string& text) = 0;
  // Brackets a run of replacements, so that one undo takes all of them back.
  virtual void BeginUndoBlock() {}
  virtual void EndUndoBlock() {}
};

enum class TReplaceAction { raReplace, raSkip, raReplaceAll, raCancel };

// Asked before each replacement when prompting is on; the match is selected at that moment.
using TReplacePrompt = std::function<TReplaceAction(const std::u16string& found, const std::u16string& replacement,
                                                    size_t start, size_t end)>;

struct TSearchResult {
  int Count = 0;             // matches found (a find) or met (a replace, skipped ones included)
  std::u16string Error;      // a regular expression that does not compile
};

// Runs one find or replace as the request says. A find selects the match (caret at its end
// going forward, at its start going backward). A replace handles the first match only,
// unless replace-all is set (or the prompt answers Yes to All). A regular-expression
// replacement may name groups: $0..$9 or ${n}; "\$" and "\\" are a literal "$" and "\".
TSearchResult SearchReplace(ISearchBuffer& buffer, const TSynEditSearchReplaceData& request,
                            const TReplacePrompt& prompt = nullptr);

// A word character for whole-word matching: a letter, a digit or "_".
bool IsSearchWordChar(char16_t c);

// A plain buffer over a string (tests, and the editor's text while nothing is shown).
class TStringSearchBuffer : public ISearchBuffer {
 public:
  explicit TStringSearchBuffer(std::u16string text) : text_(std::move(text)) {}
  const std::u16string& Text() const override { return text_; }
  size_t SelStart() const override { return sel_start_; }
  size_t SelEnd() const override { return sel_end_; }
  size_t Caret() const override { return caret_; }
  void Select(size_t start, size_t end, bool caret_at_start) override {
    sel_start_ = start;
    sel_end_ = end;
    caret_ = caret_at_start ? start : end;
  }
  void Replace(size_t start, size_t end, const std::u16string& text) override {
    text_.replace(start, end - start, text);
  }

 private:
  std::u16string text_;
  size_t sel_start_ = 0, sel_end_ = 0, caret_ = 0;
};

}  // namespace brv
