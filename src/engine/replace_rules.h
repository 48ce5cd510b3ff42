#pragma once
// The user's search-and-replace rules, applied to generated HTML.
//
// The rules work on the 8-bit output text. Plain-text rules always search it as bytes;
// a regular expression runs on the bytes only for a single-byte output code page that
// is the system's, and on UTF-16 otherwise (decoded once per rule and text).
//
// Every search is one pass over the text: the next candidate is found by the library
// (a substring search, or the expression's own search from a position) and then checked
// where it stands (inside a tag or an entity, at word boundaries); a rejected candidate
// resumes the search behind it. An expression is never retried at every position.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "options/replace_item.h"
#include "options/report_kind.h"
#include "platform/regexpr.h"

namespace brv {

// Turns the user's text into output form (markup characters pass unchanged).
using MarkupEncoderFn = std::function<std::string(std::u16string_view)>;

// One rule as the user wrote it.
struct ReplaceRuleSource {
  TSearchMethod SearchMethod = TSearchMethod::smSimpleSearch;
  std::u16string FindText;
  std::u16string ReplaceText;
  TReplaceSearchOptions SearchOptions = 0;
  bool Checked = true;
};

// One rule ready to run in one output code page.
struct PreparedReplaceRule {
  TSearchMethod SearchMethod = TSearchMethod::smSimpleSearch;
  TReplaceSearchOptions SearchOptions = 0;
  std::u16string FindText;        // the wide expression's source
  std::string AnsiFindText;       // output form
  std::string AnsiReplaceText;    // output form
  std::u16string WideReplaceText;  // the output form, decoded
  std::unique_ptr<RegExprA> AnsiRegExpr;
  std::unique_ptr<RegExprW> WideRegExpr;
  bool Has(TReplaceSearchOption o) const { return (SearchOptions & SetBit(o)) != 0; }
};

// The rules of one conversion, checked and compiled for its output code page.
class ReplaceRules {
 public:
  // Checks and compiles Sources, in list order (rule numbers count from 1). A rule that
  // cannot work (a skip-tags rule with "<" or ">", an expression that does not compile)
  // is reported and left out; switched-off rules and rules without text are left out.
  void Prepare(const std::vector<ReplaceRuleSource>& sources, std::uint32_t codePage, const MarkupEncoderFn& encode,
               const ReportSink& report);
  void Clear() { rules_.clear(); }
  bool Empty() const { return rules_.empty(); }
  std::size_t Size() const { return rules_.size(); }
  std::uint32_t CodePage() const { return codePage_; }

  // Applies the rules in order, each to the result of the one before; returns the number
  // of replacements. Problems of a run go to Report (when given). Nothing runs for UTF-7.
  int Apply(std::string& text, const ReportSink& report);
  // One rule.
  int ApplyRule(std::string& text, PreparedReplaceRule& rule, const ReportSink& report);

 private:
  int ApplyBytes(std::string& text, PreparedReplaceRule& rule, const ReportSink& report);
  int ApplyWide(std::string& text, PreparedReplaceRule& rule, const ReportSink& report);
  std::vector<PreparedReplaceRule> rules_;
  std::uint32_t codePage_ = 0;
  bool multiByte_ = false;   // characters of more than one byte (UTF-8, Asian code pages)
  bool regexOnBytes_ = false;  // expressions may run on the bytes
  // Case-insensitive comparison of single-byte characters: each byte's folded form.
  std::array<unsigned char, 256> fold_{};
};

// Applies Rules to Text (see ReplaceRules::Apply).
int ApplyReplaceRules(std::string& text, ReplaceRules& rules, const ReportSink& report);

}  // namespace brv
