#include "engine/replace_rules.h"

#include <cstring>
#include <optional>

#include "engine/engine_messages.h"
#include "platform/strings.h"
#include "services/codepages.h"

namespace brv {
namespace {

constexpr std::uint32_t kUtf7 = 65000;
constexpr std::uint32_t kUtf8 = 65001;
// Longest entity accepted as one character: "&" + up to 31 name characters + ";".
constexpr std::size_t kMaxEntity = 33;

bool IsSeparator(char c) { return IsWordSeparatorA(static_cast<unsigned char>(c)); }
bool IsSeparator(char16_t c) { return IsWordSeparatorW(c); }

bool IsEntityNameChar(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

std::u16string DecodeOutput(std::string_view bytes, std::uint32_t codePage) {
  if (codePage == kUtf8) return from_utf8(bytes);
  std::u16string out;
  if (!DecodeText(codePage, bytes, out)) return from_utf8(bytes);
  return out;
}

// Where a search may stand in one text: a rule that skips tags never starts a match
// inside a tag or an entity, nor ends one inside an entity ("&...;" is one character),
// and a match starts on a character's first unit.
template <class CharT>
class Positions {
 public:
  using View = std::basic_string_view<CharT>;
  Positions(View text, bool skipTags, std::uint32_t codePage, bool multiByte)
      : text_(text), skipTags_(skipTags), codePage_(codePage), multiByte_(multiByte) {}

  // The position behind one character, tag or entity at Pos.
  std::size_t Advance(std::size_t pos) const {
    if (skipTags_) {
      if (text_[pos] == CharT('<')) return TagEnd(pos);
      const std::size_t e = EntityEnd(pos);
      if (e != View::npos) return e;
    }
    return Step(pos);
  }

  // The position behind the character at Pos.
  std::size_t Step(std::size_t pos) const {
    if constexpr (sizeof(CharT) == 2) {
      if (IsHighSurrogate(text_[pos]) && pos + 1 < text_.size() && IsLowSurrogate(text_[pos + 1])) return pos + 2;
      return pos + 1;
    } else {
      if (!multiByte_) return pos + 1;
      const std::size_t next = CharNextInCodePage(codePage_, text_, pos);
      return next > pos ? next : pos + 1;
    }
  }

  // Whether a match may start at M. Otherwise Resume is where the search goes on.
  // Positions are asked for in rising order, so the walk over the text is one pass.
  bool MayStartAt(std::size_t m, std::size_t& resume) {
    if (!skipTags_ && !multiByte_) return true;
    while (walk_ < m) walk_ = Advance(walk_);
    if (walk_ > m) {
      resume = walk_;
      return false;
    }
    if (skipTags_ && m < text_.size() && text_[m] == CharT('<')) {
      walk_ = resume = TagEnd(m);
      return false;
    }
    return true;
  }

  // Whether a match that starts at a valid position and ends at End (exclusive) ends
  // inside an entity.
  bool EndsInsideEntity(std::size_t start, std::size_t end) const {
    if (!skipTags_ || end <= start || end >= text_.size()) return false;
    const std::size_t from = end > start + kMaxEntity ? end - kMaxEntity : start;
    for (std::size_t q = end; q-- > from;) {
      if (text_[q] == CharT('&')) {
        const std::size_t e = EntityEnd(q);
        return e != View::npos && e > end;
      }
      if (text_[q] == CharT(';')) return false;
    }
    return false;
  }

 private:
  // Behind the ">" that closes the tag at Pos; a ">" inside double quotes does not count.
  // An unclosed tag runs to the end of the text.
  std::size_t TagEnd(std::size_t pos) const {
    bool quoted = false;
    for (std::size_t i = pos + 1; i < text_.size(); ++i) {
      if (text_[i] == CharT('"'))
        quoted = !quoted;
      else if (text_[i] == CharT('>') && !quoted)
        return i + 1;
    }
    return text_.size();
  }

  // Behind the entity that starts at Pos ("&name;", "&#123;", "&#x7B;"), or npos.
  std::size_t EntityEnd(std::size_t pos) const {
    if (text_[pos] != CharT('&')) return View::npos;
    std::size_t i = pos + 1;
    if (i < text_.size() && text_[i] == CharT('#')) ++i;
    const std::size_t nameStart = i;
    while (i < text_.size() && i - pos < kMaxEntity - 1 && IsEntityNameChar(static_cast<char16_t>(text_[i]))) ++i;
    if (i == nameStart || i >= text_.size() || text_[i] != CharT(';')) return View::npos;
    return i + 1;
  }

  View text_;
  bool skipTags_;
  std::uint32_t codePage_;
  bool multiByte_;
  std::size_t walk_ = 0;
};

struct Match {
  std::size_t Pos = 0;
  std::size_t Length = 0;
};

// The next raw occurrence of a rule at or after a position, before the rule's flags
// are looked at.
template <class CharT>
class Finder {
 public:
  virtual ~Finder() = default;
  virtual std::optional<Match> Next(std::size_t from) = 0;
};

// A regular expression searched from the position (the library finds the leftmost
// match; the text is handed over once).
template <class CharT>
class RegexFinder : public Finder<CharT> {
 public:
  RegexFinder(BasicRegExpr<CharT>& re, std::basic_string_view<CharT> text) : re_(re), text_(text) {}
  std::optional<Match> Next(std::size_t from) override {
    const bool found = first_ ? re_.exec(text_, from) : re_.exec_from(from);
    first_ = false;
    if (!found) return std::nullopt;
    return Match{re_.match_pos(), re_.match_len()};
  }

 private:
  BasicRegExpr<CharT>& re_;
  std::basic_string_view<CharT> text_;
  bool first_ = true;
};

// Plain text found as a substring of the text, or of its folded copy for a
// case-insensitive rule (folding keeps every byte in place).
class SubstringFinder : public Finder<char> {
 public:
  SubstringFinder(std::string_view haystack, std::string needle) : haystack_(haystack), needle_(std::move(needle)) {}
  std::optional<Match> Next(std::size_t from) override {
    const std::size_t p = haystack_.find(needle_, from);
    if (p == std::string_view::npos) return std::nullopt;
    return Match{p, needle_.size()};
  }

 private:
  std::string_view haystack_;
  std::string needle_;
};

// Case-insensitive plain text with non-ASCII characters in UTF-8: folded characters
// may differ in length, so each character start is compared in place.
class Utf8FoldFinder : public Finder<char> {
 public:
  Utf8FoldFinder(std::string_view text, std::string_view needle) : text_(text), needle_(needle) {}
  std::optional<Match> Next(std::size_t from) override {
    for (std::size_t p = from; p + needle_.size() <= text_.size(); ++p) {
      const auto b = static_cast<unsigned char>(text_[p]);
      if (b >= 0x80 && b < 0xC0) continue;  // inside a character
      if (Utf8TextsEqual(text_.data() + p, needle_.data(), needle_.size(), false)) return Match{p, needle_.size()};
    }
    return std::nullopt;
  }

 private:
  std::string_view text_;
  std::string_view needle_;
};

// The search loop shared by both widths: each accepted match is replaced, an empty
// match copies one character (an entity, with skip-tags) and moves on. An expression
// that fails while searching (its match limit reached) ends the search there: the
// replacements made so far stay, and Error receives the library's message.
template <class CharT>
int ReplaceAll(std::basic_string<CharT>& text, Finder<CharT>& finder, Positions<CharT>& positions, bool wholeWords,
               const std::function<std::basic_string<CharT>()>& replacement, std::string* error = nullptr) {
  using String = std::basic_string<CharT>;
  const std::basic_string_view<CharT> view(text);
  String out;
  std::size_t done = 0, start = 0;
  int count = 0;
  while (start < view.size()) {
    std::optional<Match> found;
    std::size_t from = start;
    while (from <= view.size()) {
      std::optional<Match> m;
      try {
        m = finder.Next(from);
      } catch (const RegExprError& e) {
        if (error) *error = e.what();
      }
      if (!m) break;
      std::size_t resume = 0;
      if (!positions.MayStartAt(m->Pos, resume)) {
        from = resume;
        continue;
      }
      const std::size_t end = m->Pos + m->Length;
      const bool wordOk = !wholeWords || ((m->Pos == 0 || IsSeparator(view[m->Pos - 1])) &&
                                          (end >= view.size() || IsSeparator(view[end])));
      if (!wordOk || positions.EndsInsideEntity(m->Pos, end)) {
        if (m->Pos >= view.size()) break;
        from = positions.Step(m->Pos);
        continue;
      }
      found = m;
      break;
    }
    if (!found) break;
    if (out.empty()) out.reserve(view.size());
    out.append(view.substr(done, found->Pos - done));
    out.append(replacement());
    ++count;
    if (found->Length == 0) {
      if (found->Pos >= view.size()) {
        done = view.size();
        break;
      }
      const std::size_t next = positions.Advance(found->Pos);
      out.append(view.substr(found->Pos, next - found->Pos));
      done = next;
    } else {
      done = found->Pos + found->Length;
    }
    start = done;
  }
  if (count == 0) return 0;
  out.append(view.substr(done));
  text = std::move(out);
  return count;
}

// Folded copy of Text for a case-insensitive search: single-byte characters through
// Fold, the bytes of longer characters unchanged.
std::string FoldedCopy(std::string_view text, const std::array<unsigned char, 256>& fold, bool multiByte,
                       std::uint32_t codePage) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size();) {
    std::size_t next = i + 1;
    if (multiByte) {
      next = CharNextInCodePage(codePage, text, i);
      if (next <= i) next = i + 1;
    }
    if (next == i + 1) out[i] = static_cast<char>(fold[static_cast<unsigned char>(out[i])]);
    i = next;
  }
  return out;
}

bool IsAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

void Report(const ReportSink& report, ReportKind kind, const std::u16string& text) {
  if (report) report(kind, text);
}

void ReportRunError(const ReportSink& report, const PreparedReplaceRule& rule, const std::string& error) {
  Report(
      report, ReportKind::ItemProblem,
      EngineMsgFmt("sErrorReplacingSearchString", {rule.FindText, rule.WideReplaceText}) + u"\r\n" + from_utf8(error));
}

}  // namespace

void ReplaceRules::Prepare(const std::vector<ReplaceRuleSource>& sources, std::uint32_t codePage,
                           const MarkupEncoderFn& encode, const ReportSink& report) {
  rules_.clear();
  codePage_ = codePage == 0 ? static_cast<std::uint32_t>(SystemAnsiCodePage()) : codePage;
  multiByte_ = codePage_ == kUtf8 || IsMultiByteCodePage(codePage_);
  regexOnBytes_ = !multiByte_ && codePage_ == static_cast<std::uint32_t>(SystemAnsiCodePage());
  const bool hasLocale = FindLocaleForCodePage(static_cast<int>(codePage_)) != -1;
  for (int b = 0; b < 256; ++b)
    fold_[static_cast<std::size_t>(b)] = static_cast<unsigned char>(b >= 'A' && b <= 'Z' ? b + 32 : b);
  // The code page's own letters fold as its language's comparison folds them.
  if (hasLocale && !multiByte_) {
    for (int b = 0x80; b < 0x100; ++b) {
      const char one = static_cast<char>(b);
      std::u16string u;
      if (!DecodeText(codePage_, std::string_view(&one, 1), u) || u.size() != 1) continue;
      const std::u16string lower = wide_lower(u);
      std::string back;
      bool lost = false;
      if (lower.size() == 1 && EncodeText(codePage_, lower, back, &lost) && !lost && back.size() == 1)
        fold_[static_cast<std::size_t>(b)] = static_cast<unsigned char>(back[0]);
    }
  }

  bool someCaseInsensitive = false;
  int number = 0;
  for (const ReplaceRuleSource& src : sources) {
    ++number;
    if (!src.Checked || src.SearchMethod == TSearchMethod::smUndefined) continue;
    PreparedReplaceRule r;
    r.SearchMethod = src.SearchMethod;
    r.SearchOptions = src.SearchOptions;
    r.FindText = src.FindText;
    r.AnsiFindText = encode(src.FindText);
    if (r.AnsiFindText.empty()) continue;
    if (r.Has(TReplaceSearchOption::soSkipTags) && r.AnsiFindText.find_first_of("<>") != std::string::npos) {
      Report(report, ReportKind::ItemProblem,
             EngineMsgFmt("sInvalidExpressionToFind", {number, DecodeOutput(r.AnsiFindText, codePage_)}));
      continue;
    }
    const bool caseless = !r.Has(TReplaceSearchOption::soCaseSensitive);
    if (r.SearchMethod == TSearchMethod::smPerlRegExp) {
      try {
        r.AnsiRegExpr = std::make_unique<RegExprA>(r.AnsiFindText);
        r.AnsiRegExpr->set_case_insensitive(caseless);
        r.AnsiRegExpr->compile();
        r.WideRegExpr = std::make_unique<RegExprW>(r.FindText);
        r.WideRegExpr->set_case_insensitive(caseless);
        r.WideRegExpr->compile();
      } catch (const RegExprError& e) {
        Report(report, ReportKind::ItemProblem,
               EngineMsgFmt("sInvalidExpression2",
                            {number, DecodeOutput(r.AnsiFindText, codePage_), e.code(), from_utf8(e.what())}));
        continue;
      }
    }
    r.AnsiReplaceText = encode(src.ReplaceText);
    r.WideReplaceText = DecodeOutput(r.AnsiReplaceText, codePage_);
    someCaseInsensitive = someCaseInsensitive || caseless;
    rules_.push_back(std::move(r));
  }
  if (!hasLocale && codePage_ != kUtf8 && someCaseInsensitive)
    Report(report, ReportKind::ItemProblem, EngineMsgFmt("sNoLCID", {static_cast<int>(codePage_)}));
}

int ReplaceRules::Apply(std::string& text, const ReportSink& report) {
  if (codePage_ == kUtf7 || text.empty()) return 0;
  int count = 0;
  for (PreparedReplaceRule& rule : rules_) count += ApplyRule(text, rule, report);
  return count;
}

int ReplaceRules::ApplyRule(std::string& text, PreparedReplaceRule& rule, const ReportSink& report) {
  if (rule.AnsiFindText.empty() || text.empty()) return 0;
  if (rule.SearchMethod == TSearchMethod::smPerlRegExp && !regexOnBytes_) return ApplyWide(text, rule, report);
  return ApplyBytes(text, rule, report);
}

int ReplaceRules::ApplyBytes(std::string& text, PreparedReplaceRule& rule, const ReportSink& report) {
  Positions<char> positions(text, rule.Has(TReplaceSearchOption::soSkipTags), codePage_, multiByte_);
  const bool wholeWords = rule.Has(TReplaceSearchOption::soWholeWords);
  if (rule.SearchMethod == TSearchMethod::smPerlRegExp) {
    RegexFinder<char> finder(*rule.AnsiRegExpr, text);
    std::string error;
    const int count = ReplaceAll<char>(text, finder, positions, wholeWords,
                                       [&] { return rule.AnsiRegExpr->substitute(rule.AnsiReplaceText); }, &error);
    if (!error.empty()) ReportRunError(report, rule, error);
    return count;
  }
  const std::string& replacement = rule.AnsiReplaceText;
  auto replace = [&] { return replacement; };
  if (rule.Has(TReplaceSearchOption::soCaseSensitive)) {
    SubstringFinder finder(text, rule.AnsiFindText);
    return ReplaceAll<char>(text, finder, positions, wholeWords, replace);
  }
  if (codePage_ == kUtf8 && !IsAscii(rule.AnsiFindText)) {
    Utf8FoldFinder finder(text, rule.AnsiFindText);
    return ReplaceAll<char>(text, finder, positions, wholeWords, replace);
  }
  const std::string folded = FoldedCopy(text, fold_, multiByte_, codePage_);
  SubstringFinder finder(folded, FoldedCopy(rule.AnsiFindText, fold_, multiByte_, codePage_));
  return ReplaceAll<char>(text, finder, positions, wholeWords, replace);
}

int ReplaceRules::ApplyWide(std::string& text, PreparedReplaceRule& rule, const ReportSink& report) {
  std::u16string wide;
  if (codePage_ == kUtf8)
    wide = from_utf8(text);
  else if (!DecodeText(codePage_, text, wide))
    return 0;
  Positions<char16_t> positions(wide, rule.Has(TReplaceSearchOption::soSkipTags), codePage_, true);
  RegexFinder<char16_t> finder(*rule.WideRegExpr, wide);
  std::string error;
  const int count = ReplaceAll<char16_t>(wide, finder, positions, rule.Has(TReplaceSearchOption::soWholeWords),
                                         [&] { return rule.WideRegExpr->substitute(rule.WideReplaceText); }, &error);
  if (!error.empty()) ReportRunError(report, rule, error);
  // Untouched text keeps its bytes as they were.
  if (count == 0) return 0;
  if (codePage_ == kUtf8) {
    text = to_utf8(wide);
  } else {
    std::string out;
    if (!EncodeText(codePage_, wide, out)) return 0;
    text = std::move(out);
  }
  return count;
}

int ApplyReplaceRules(std::string& text, ReplaceRules& rules, const ReportSink& report) {
  return rules.Apply(text, report);
}

}  // namespace brv
