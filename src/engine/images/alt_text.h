#pragma once
// A picture's alt text from the text around it. A list of the user's rules says where to
// look (the paragraph after or before a picture that stands alone, the cell below or
// above in a uniform table, the text beside the picture in its own paragraph, the
// nearest heading above) and what qualifies (a regular expression over the whole text,
// alignment, emphasis, how many empty paragraphs may lie between, truncation). The first
// rule that finds a text gives it; the text after a picture is preferred to the text
// before it.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "options/alt_text_rules.h"
#include "options/property.h"
#include "options/report_kind.h"
#include "word/word.h"

namespace brv {

struct Conversion;

class TParagraphTextMatcher {
 public:
  using Rules = ObjectListOf<TParagraphTextMatchingCriteria>;
  // Its report sink receives MissingAlt for a picture without a text (the receiver
  // counts the missing alt text) and ItemProblem for a rule that failed on a Word error.
  // Rules must outlive the matcher; without a sink nothing is counted or reported.
  TParagraphTextMatcher(Conversion& cv, const Rules* rules, ReportSink reports = {})
      : cv_(cv), rules_(rules), reports_(std::move(reports)) {}

  // Text receives the alt text of the picture at Range. True with a non-empty text.
  bool FindAlt(word::Range& range, std::u16string& text, int imageNumber);
  bool ApplyRule(word::Range& range, const TParagraphTextMatchingCriteria& rule, int imageNumber, std::u16string& text);

  // Whether a paragraph's text is one picture and blanks.
  static bool IsPictureOnlyParagraph(std::u16string_view text);
  // Whether the range's alignment, boldness, italics and underlining fit the rule.
  static bool MatchesParagraphFormat(word::Range& range, const TParagraphTextMatchingCriteria& rule);
  // Whether the text qualifies: no picture, no field start, and the whole text matches.
  static bool MatchText(const std::u16string& text, const TParagraphTextMatchingCriteria& rule);

 private:
  bool SearchNeighbourParagraphs(word::Paragraph& paragraph, std::u16string& text, const TParagraphTextMatchingCriteria& rule);
  bool SearchSameParagraph(word::Range& range, std::u16string& text, const TParagraphTextMatchingCriteria& rule);
  bool SearchHeadingBefore(word::Range& range, std::u16string& text, const TParagraphTextMatchingCriteria& rule);
  std::shared_ptr<word::Paragraph> CellBelowParagraph(word::Paragraph& paragraph, const TParagraphTextMatchingCriteria& rule,
                                                      bool above);
  static std::shared_ptr<word::Paragraph> SkipEmptyParagraphs(std::shared_ptr<word::Paragraph> paragraph,
                                                              const TParagraphTextMatchingCriteria& rule, bool forward,
                                                              int limit);
  static bool CandidateText(const TParagraphTextMatchingCriteria& rule, word::Paragraph* paragraph, std::u16string& text);
  void Report(ReportKind kind, const std::u16string& text) const {
    if (reports_) reports_(kind, text);
  }

  Conversion& cv_;
  const Rules* rules_;
  ReportSink reports_;
};

// The text of the paragraph part after (or before) the picture at Range, without fields,
// trimmed; Part receives that part of the paragraph. True when the text is not empty.
bool TextBesidePicture(word::Range& range, std::shared_ptr<word::Range>& part, std::u16string& text, bool after);

}  // namespace brv
