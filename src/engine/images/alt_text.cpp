/*
 * Finds a picture's alt text by trying the enabled rules in list order against the Word text
 * around the picture, stopping at the first that succeeds. ApplyRule expands the picture's range
 * to its paragraph and picks the search from that paragraph's contents. A paragraph holding only
 * the picture looks at neighbouring paragraphs or table cells; other paragraphs look beside the
 * picture and then at the nearest heading above. Every candidate must pass MatchesParagraphFormat
 * and MatchText, and ApplyRule truncates the accepted text. Ranges are switched to visible text
 * (no hidden text, no field codes) before their text is read.
 */
#include "engine/images/alt_text.h"

#include <algorithm>
#include <climits>
#include <stdexcept>

#include "base/exceptions.h"
#include "engine/engine_messages.h"
#include "engine/output/html_writer.h"
#include "engine/style/style_sheet.h"
#include "engine/word_format.h"
#include "platform/strings.h"
#include "services/debug_trace.h"

namespace brv {
namespace {

// The unit passed to Expand so that a range grows to cover its whole paragraph.
constexpr int kParagraphUnit = 4;
// The emphasis value that EmphasisFits treats as mixed over the range; it never fits a rule asking
// for the emphasis to be on or off.
constexpr int kMixed = 9999999;

// BeforeAfterDescription is a bit set with one bit per TBeforeAfterDescription value, indexed by
// the value's number; e.g. a value of 2 tests bit 2 (mask 4).
bool Has(const TParagraphTextMatchingCriteria& rule, TBeforeAfterDescription where) {
  return (rule.BeforeAfterDescription >> static_cast<unsigned>(where)) & 1u;
}

// Characters up to the blank (the picture and field marks among them) at both ends go.
std::u16string Trimmed(std::u16string_view text) {
  // Every unit at or below the blank counts as blank, so control marks at either end go along with
  // spaces and line breaks; all-blank text gives an empty string.
  std::size_t a = 0, b = text.size();
  while (a < b && text[a] <= u' ') ++a;
  while (b > a && text[b - 1] <= u' ') --b;
  return std::u16string(text.substr(a, b - a));
}

// Text as the rules read it: hidden text and field codes left out.
void ReadVisibleOnly(word::Range& range) {
  auto mode = range.TextRetrievalMode();
  mode->SetIncludeHiddenText(false);
  mode->SetIncludeFieldCodes(false);
}

// Switches the range to visible text first, so hidden text and field codes never reach the rules;
// then strips fields and trims.
std::u16string VisibleText(word::Range& range) {
  ReadVisibleOnly(range);
  return Trimmed(StripFields(range.Text()));
}

// An emphasis of the range against the rule's choice: mixed passes only "any".
bool EmphasisFits(int value, int choice, int offChoice, int onChoice) {
  // A choice that is neither off nor on means the rule does not care. A zero value fits only
  // "off"; any other value except kMixed fits only "on", so an underline of any non-zero kind
  // counts as underlined.
  if (choice != offChoice && choice != onChoice) return true;
  if (value == 0) return choice == offChoice;
  return value != kMixed && choice == onChoice;
}

void Trace(std::u16string_view format, FormatArgs args) {
  // The message is formatted only while the debug trace is on.
  if (DebugTraceActive()) DebugOut(format_or(format, format, args));
}

}  // namespace

// Null and disabled entries are skipped, and the first rule for which ApplyRule succeeds ends the
// search, so later rules are never consulted. MissingAlt is reported only when no rule succeeds.
bool TParagraphTextMatcher::FindAlt(word::Range& range, std::u16string& text, int imageNumber) {
  if (!rules_) throw std::logic_error("Assertion failure: the alt-text matcher has no rule list");
  text.clear();
  for (std::size_t i = 0; i < rules_->Count(); ++i) {
    const TParagraphTextMatchingCriteria* rule = rules_->At(i);
    if (!rule || !rule->Enabled) continue;
    if (!ApplyRule(range, *rule, imageNumber, text)) continue;
    Trace(u"For image #%d matching rule #%d (%s) gaves \"Alt\" text:\r\n\"%s\"",
          {imageNumber, static_cast<int>(i + 1), rule->TemplateCaption, text});
    // ApplyRule can succeed with an empty text when truncation cuts it to nothing and no suffix is
    // added; the result is then false and no MissingAlt is reported.
    return !text.empty();
  }
  Trace(u"For image #%d \"Alt\" text has not been found", {imageNumber});
  Report(ReportKind::MissingAlt, EngineMsgFmt("sUnableFindAlt", {imageNumber}));
  return false;
}

// Errors of the object model or the pattern during the search are reported as ItemProblem and make
// the rule fail, so FindAlt goes on to the next rule; only ERequestException passes through to the
// caller.
bool TParagraphTextMatcher::ApplyRule(word::Range& range, const TParagraphTextMatchingCriteria& rule, int imageNumber,
                                      std::u16string& text) {
  text.clear();
  bool found = false;
  try {
    auto paragraphRange = range.Duplicate();
    // Grown to the picture's whole paragraph; the text of that paragraph decides which searches
    // the rule may run.
    paragraphRange->Expand(kParagraphUnit);
    ReadVisibleOnly(*paragraphRange);
    const std::u16string paragraphText = paragraphRange->Text();
    auto paragraph = paragraphRange->Paragraphs()->Item(1);
    // A paragraph that is only the picture has no text beside it, so only the
    // neighbouring-paragraph bits apply; in any other paragraph those bits are ignored.
    if (IsPictureOnlyParagraph(paragraphText)) {
      if (Has(rule, TBeforeAfterDescription::baParagraphBefore) || Has(rule, TBeforeAfterDescription::baParagraphAfter))
        found = SearchNeighbourParagraphs(*paragraph, text, rule);
    } else {
      if (Has(rule, TBeforeAfterDescription::baTextBefore) || Has(rule, TBeforeAfterDescription::baTextAfter))
        found = SearchSameParagraph(range, text, rule);
      // The heading above is a fallback, tried only when the text beside the picture found
      // nothing.
      if (!found && Has(rule, TBeforeAfterDescription::baHeadingBeforeForFormulas))
        found = SearchHeadingBefore(*paragraphRange, text, rule);
    }
  } catch (const ERequestException&) {
    throw;
  } catch (const std::exception& e) {
    Report(ReportKind::ItemProblem, EngineMsgFmt("sErrorObtainingCaption", {imageNumber, from_utf8(e.what())}));
    text.clear();
    return false;
  }
  if (!found) {
    text.clear();
    return false;
  }
  // The threshold counts UTF-16 units. E.g. threshold 10 and a 15-unit text: cut is 10, or 9 when
  // unit 9 is the first half of a surrogate pair; the suffix is then appended, so the result can
  // be longer than the threshold.
  if (rule.TruncateLongStrings && rule.TruncateThreshold >= 0 &&
      text.size() > static_cast<std::size_t>(rule.TruncateThreshold)) {
    std::size_t cut = static_cast<std::size_t>(rule.TruncateThreshold);
    // A character made of two units is not cut in half.
    if (cut > 0 && text[cut - 1] >= 0xD800 && text[cut - 1] <= 0xDBFF) --cut;
    text.resize(cut);
    if (rule.AddSuffixToTruncatedStrings) text += rule.SuffixValue;
  }
  return true;
}

bool TParagraphTextMatcher::IsPictureOnlyParagraph(std::u16string_view text) {
  // More than one picture mark means several pictures, so the paragraph is not picture-only. A
  // single mark is below the blank and is trimmed away, so an empty remainder means nothing else
  // is in the paragraph.
  if (std::count(text.begin(), text.end(), u'\x01') > 1) return false;
  return Trimmed(text).empty();
}

bool TParagraphTextMatcher::SearchNeighbourParagraphs(word::Paragraph& paragraph, std::u16string& text,
                                                      const TParagraphTextMatchingCriteria& rule) {
  // Both branches try after before before, so a match after the picture wins.
  const bool after = Has(rule, TBeforeAfterDescription::baParagraphAfter);
  const bool before = Has(rule, TBeforeAfterDescription::baParagraphBefore);
  bool found = false;
  // A picture alone in a table cell looks at the neighbouring cell in its column instead of the
  // next paragraph in the flow.
  if (IsOnlyParagraphInCell(paragraph)) {
    if (after) {
      auto below = CellBelowParagraph(paragraph, rule, false);
      found = below && CandidateText(rule, below.get(), text);
    }
    if (!found && before) {
      auto above = CellBelowParagraph(paragraph, rule, true);
      found = above && CandidateText(rule, above.get(), text);
    }
  } else {
    if (after) {
      auto next = paragraph.Next(1);
      // Empty paragraphs are skipped up to the rule's maximum; INT_MAX leaves that maximum as the
      // only bound.
      found = next && CandidateText(rule, SkipEmptyParagraphs(next, rule, true, INT_MAX).get(), text);
    }
    if (!found && before) {
      auto previous = paragraph.Previous(1);
      found = previous && CandidateText(rule, SkipEmptyParagraphs(previous, rule, false, INT_MAX).get(), text);
    }
  }
  return found && !text.empty();
}

// Takes the first paragraph of the cell below, or the last paragraph of the cell above when Above
// is set, and moves on past empty ones as SkipEmptyParagraphs allows. Null outside a table, for a
// table that is not uniform, in the first or last row, or for a cell with no paragraphs.
std::shared_ptr<word::Paragraph> TParagraphTextMatcher::CellBelowParagraph(word::Paragraph& paragraph,
                                                                           const TParagraphTextMatchingCriteria& rule,
                                                                           bool above) {
  auto range = paragraph.Range();
  auto tables = range->Tables();
  if (tables->Count() < 1) return nullptr;
  auto table = tables->Item(1);
  if (!table->Uniform()) return nullptr;
  auto cells = range->Cells();
  if (cells->Count() < 1) return nullptr;
  auto cell = cells->Item(1);
  const int row = cell->RowIndex(), column = cell->ColumnIndex();
  // Row indexes start at 1, so row 1 has nothing above it and the last row nothing below it.
  if (above ? row <= 1 : row >= table->Rows()->Count()) return nullptr;
  auto neighbour = table->Cell(above ? row - 1 : row + 1, column);
  if (!neighbour) return nullptr;
  auto paragraphs = neighbour->Range()->Paragraphs();
  const int count = paragraphs->Count();
  if (count < 1) return nullptr;
  auto first = paragraphs->Item(above ? count : 1);
  if (count == 1) return first;
  // The cell's paragraph count caps the skipping along with the rule's maximum.
  return SkipEmptyParagraphs(first, rule, !above, count);
}

// Moves from Paragraph in the given direction while the current one is blank, at most stop steps,
// and returns where it stopped, which may still be blank. E.g. a maximum of 2 over three blank
// paragraphs followed by text moves twice and stops on the third blank one, whose empty text the
// caller then refuses.
std::shared_ptr<word::Paragraph> TParagraphTextMatcher::SkipEmptyParagraphs(std::shared_ptr<word::Paragraph> paragraph,
                                                                            const TParagraphTextMatchingCriteria& rule,
                                                                            bool forward, int limit) {
  if (!paragraph) return nullptr;
  // A negative maximum counts as 0, so the paragraph is returned as it is.
  const int stop = std::min(limit, std::max(0, rule.MaximumAllowedEmptyParagraphsBetween));
  for (int i = 0;; ++i) {
    auto range = paragraph->Range();
    ReadVisibleOnly(*range);
    if (!IsBlankText(range->Text()) || i >= stop) break;
    auto next = forward ? paragraph->Next(1) : paragraph->Previous(1);
    // At the start or end of the document the last paragraph reached is returned.
    if (!next) break;
    paragraph = std::move(next);
  }
  return paragraph;
}

bool TParagraphTextMatcher::CandidateText(const TParagraphTextMatchingCriteria& rule, word::Paragraph* paragraph,
                                          std::u16string& text) {
  // The format is checked before the text is read; a failed check, an empty text or a failed match
  // leaves Text unchanged.
  if (!paragraph) return false;
  auto range = paragraph->Range();
  ReadVisibleOnly(*range);
  if (!MatchesParagraphFormat(*range, rule)) return false;
  std::u16string candidate = VisibleText(*range);
  if (candidate.empty() || !MatchText(candidate, rule)) return false;
  text = std::move(candidate);
  return true;
}

// Part starts as the picture's range grown to its paragraph and is then cut at the picture's
// start. It runs from there to the paragraph end for after, and from the paragraph start to there
// for before. In the after part the picture mark sits at the start and is removed by trimming.
bool TextBesidePicture(word::Range& range, std::shared_ptr<word::Range>& part, std::u16string& text, bool after) {
  part = range.Duplicate();
  ReadVisibleOnly(*part);
  // Read from Range, which Expand on the duplicate leaves untouched.
  const int start = range.Start();
  part->Expand(kParagraphUnit);
  if (after)
    part->SetStart(start);
  else
    part->SetEnd(start);
  text = VisibleText(*part);
  return !text.empty();
}

bool TParagraphTextMatcher::SearchSameParagraph(word::Range& range, std::u16string& text,
                                                const TParagraphTextMatchingCriteria& rule) {
  // Text after the picture is tried first; each side runs only when the rule has its bit.
  for (const bool after : {true, false}) {
    if (!Has(rule, after ? TBeforeAfterDescription::baTextAfter : TBeforeAfterDescription::baTextBefore)) continue;
    std::shared_ptr<word::Range> part;
    std::u16string candidate;
    // The format is checked on the part beside the picture, not on the whole paragraph.
    if (TextBesidePicture(range, part, candidate, after) && MatchesParagraphFormat(*part, rule) &&
        MatchText(candidate, rule)) {
      text = std::move(candidate);
      return true;
    }
  }
  return false;
}

// Only the nearest heading above is considered: the first heading met ends the search, whether it
// matches or not. Paragraphs that are not headings are passed over with no limit.
bool TParagraphTextMatcher::SearchHeadingBefore(word::Range& range, std::u16string& text,
                                                const TParagraphTextMatchingCriteria& rule) {
  try {
    auto paragraph = range.Paragraphs()->Item(1);
    while ((paragraph = paragraph->Previous(1))) {
      if (!IsHeadingParagraph(cv_, *paragraph)) continue;
      auto headingRange = paragraph->Range();
      std::u16string candidate = VisibleText(*headingRange);
      if (!candidate.empty() && MatchesParagraphFormat(*headingRange, rule) && MatchText(candidate, rule)) {
        text = std::move(candidate);
        return true;
      }
      return false;
    }
  } catch (const ERequestException&) {
    throw;
  } catch (const std::exception& e) {
    // The object model's errors and a pattern that cannot run: no heading text.
    DebugOutError(u"Heading before the picture not read", e);
  }
  return false;
}

bool TParagraphTextMatcher::MatchesParagraphFormat(word::Range& range, const TParagraphTextMatchingCriteria& rule) {
  // MatchingAlignments holds one bit per TAlignment value.
  const auto alignmentBit = [](TAlignment a) { return 1u << static_cast<unsigned>(a); };
  static const TAlignment kAlignments[] = {TAlignment::taLeft, TAlignment::taCenter, TAlignment::taRight,
                                           TAlignment::taJustify};
  const int alignment = range.ParagraphFormat()->Alignment();
  // Alignment values 0 to 3 index kAlignments; any other value skips the alignment test.
  if (alignment >= 0 && alignment <= 3 && !(rule.MatchingAlignments & alignmentBit(kAlignments[alignment])))
    return false;
  auto font = range.Font();
  return EmphasisFits(font->Bold(), static_cast<int>(rule.Boldness), static_cast<int>(TBoldness::bdNonBold),
                      static_cast<int>(TBoldness::bdBold)) &&
         EmphasisFits(font->Italic(), static_cast<int>(rule.Italicness), static_cast<int>(TItalicness::iNonItalic),
                      static_cast<int>(TItalicness::iItalic)) &&
         EmphasisFits(font->Underline(), static_cast<int>(rule.Underlined),
                      static_cast<int>(TUnderliness::uNonUnderlined), static_cast<int>(TUnderliness::uUnderlined));
}

bool TParagraphTextMatcher::MatchText(const std::u16string& text, const TParagraphTextMatchingCriteria& rule) {
  // A text that still holds a picture mark or a field start is refused before the pattern runs.
  if (text.find_first_of(u"\x01\x13") != std::u16string::npos) return false;
  return rule.MatchesWholeText(text);
}

}  // namespace brv
