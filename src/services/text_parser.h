#pragma once
// Expands template texts: %NAME% becomes a variable's value, %% a percent sign,
// and %IFDEF(NAME)% / %IFNDEF(NAME)% ... %ELSE% ... %ENDIF% keep or drop text.
#include <functional>
#include <unordered_map>
#include <string>
#include <string_view>
#include <vector>

namespace brv {

class TTextParser {
 public:
  // Name=Value lines; names compare without regard to case.
  using VariableList = std::vector<std::u16string>;
  // False stops the expansion.
  using ProgressEvent = std::function<bool(TTextParser& sender, int length, int position)>;
  using ErrorEvent = std::function<bool(TTextParser& sender, const std::u16string& message)>;

  void SetText(std::u16string_view text) { text_.assign(text); }
  // Expands into Output; True when the end of the text was reached.
  bool Parse();

  std::u16string* Output = nullptr;
  const VariableList* Variables = nullptr;
  ProgressEvent OnProgress;
  ErrorEvent OnError;
  bool ReportUnknownVariables = false;

 private:
  bool find_variable(std::u16string_view name, std::u16string& value) const;
  std::u16string text_;
  std::unordered_map<std::u16string, std::u16string> lookup_;  // upper-cased names, first wins
};

}  // namespace brv
