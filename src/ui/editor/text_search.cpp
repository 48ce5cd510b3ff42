/*
 * Runs one find or replace over an ISearchBuffer. A Matcher finds the next match inside the scope
 * [lo, hi), either by plain substring search or by QRegularExpression over the whole text, and can
 * reject matches that are not whole words. SearchReplace derives the scope and start position from
 * the request and the buffer's selection, then loops. A find selects the first match and stops. A
 * replace substitutes group references, may ask the prompt, replaces the match, and moves the
 * position and the scope end past the new text until replace-all runs out of matches.
 */
#include "ui/editor/text_search.h"

#include <QRegularExpression>
#include <QString>
#include <QStringView>
#include <optional>

#include <unicode/uchar.h>

namespace brv {

namespace {

using Data = TSynEditSearchReplaceData;

// Positions are UTF-16 units of the searched text; the groups feed the $n references in
// Substitute.
struct Match {
  size_t start = 0, end = 0;
  QRegularExpressionMatch groups;  // regular expressions only
};

QStringView View(const std::u16string& s) { return QStringView(s.data(), static_cast<qsizetype>(s.size())); }
std::u16string FromQString(const QString& s) { return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<size_t>(s.size())); }

// Finds matches of the request inside [lo, hi) of the buffer's text.
class Matcher {
 public:
  // The pattern is compiled only for regular-expression requests; the multiline option makes ^ and
  // $ match at every line break, and letter case is ignored unless match case is set.
  explicit Matcher(const Data& request) : request_(request) {
    if (request.RegularExpression) {
      auto options = QRegularExpression::MultilineOption | QRegularExpression::UseUnicodePropertiesOption;
      if (!(request.Options & Data::ssoMatchCase)) options |= QRegularExpression::CaseInsensitiveOption;
      regex_.setPattern(QString::fromUtf16(request.SearchText.data(), static_cast<qsizetype>(request.SearchText.size())));
      regex_.setPatternOptions(options);
    }
  }
  // Plain searches are always valid; a regular-expression search is valid only if its pattern
  // compiled.
  bool Valid() const { return !request_.RegularExpression || regex_.isValid(); }
  std::u16string Error() const { return FromQString(regex_.errorString()); }

  // The first match starting at or after pos (forward) or ending at or before pos (backward).
  std::optional<Match> Next(const std::u16string& text, size_t lo, size_t hi, size_t pos, bool backward) const {
    // An empty search text never matches, so a replace-all cannot loop forever on an empty needle.
    if (request_.SearchText.empty()) return std::nullopt;
    return request_.RegularExpression ? NextRegex(text, lo, hi, pos, backward) : NextPlain(text, lo, hi, pos, backward);
  }

 private:
  bool WholeWordOk(const std::u16string& text, size_t start, size_t end) const {
    if (!(request_.Options & Data::ssoWholeWord)) return true;
    if (start > 0 && IsSearchWordChar(text[start - 1])) return false;
    if (end < text.size() && IsSearchWordChar(text[end])) return false;
    return true;
  }

  std::optional<Match> NextPlain(const std::u16string& text, size_t lo, size_t hi, size_t pos, bool backward) const {
    const auto cs = (request_.Options & Data::ssoMatchCase) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Cutting the view at hi keeps every match inside the scope; a forward search needs no lower
    // cut because the caller clamps pos to at least lo.
    const QStringView scope = View(text).first(static_cast<qsizetype>(hi));
    const QStringView needle = View(request_.SearchText);
    const size_t n = request_.SearchText.size();
    if (!backward) {
      for (qsizetype at = static_cast<qsizetype>(pos);;) {
        at = scope.indexOf(needle, at, cs);
        if (at < 0) return std::nullopt;
        const auto s = static_cast<size_t>(at);
        if (WholeWordOk(text, s, s + n)) return Match{s, s + n, {}};
        // A match that fails the whole-word test is retried one unit further on, e.g. "cat" in
        // "concat cat" is rejected at 3 and found at 7.
        ++at;
      }
    }
    // A backward match must end at or before pos, so it starts at most at pos - n; e.g. with lo 0,
    // pos 5 and n 3 the search goes back from 2, and with pos 2 it finds nothing.
    if (pos < lo + n) return std::nullopt;
    for (qsizetype at = static_cast<qsizetype>(pos - n); at >= static_cast<qsizetype>(lo);) {
      at = scope.lastIndexOf(needle, at, cs);
      if (at < static_cast<qsizetype>(lo)) return std::nullopt;
      const auto s = static_cast<size_t>(at);
      if (WholeWordOk(text, s, s + n)) return Match{s, s + n, {}};
      --at;
    }
    return std::nullopt;
  }

  std::optional<Match> NextRegex(const std::u16string& text, size_t lo, size_t hi, size_t pos, bool backward) const {
    // The whole text is matched, not only the scope, so anchors, lookarounds and the word test see
    // the characters around [lo, hi).
    const QString subject = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    auto usable = [&](const QRegularExpressionMatch& m) {
      const auto s = static_cast<size_t>(m.capturedStart()), e = static_cast<size_t>(m.capturedEnd());
      return s >= lo && e <= hi && WholeWordOk(text, s, e);
    };
    if (!backward) {
      auto it = regex_.globalMatch(subject, static_cast<qsizetype>(pos));
      while (it.hasNext()) {
        auto m = it.next();
        // Global matches come in order and do not overlap, so once one ends past hi, no later
        // match can fit inside the scope.
        if (static_cast<size_t>(m.capturedEnd()) > hi) return std::nullopt;
        if (usable(m)) return Match{static_cast<size_t>(m.capturedStart()), static_cast<size_t>(m.capturedEnd()), m};
      }
      return std::nullopt;
    }
    // Backward: the last usable match that ends at or before pos.
    std::optional<Match> last;
    // Scans forward from lo and keeps the last usable match, stopping at the first match that ends
    // past pos.
    auto it = regex_.globalMatch(subject, static_cast<qsizetype>(lo));
    while (it.hasNext()) {
      auto m = it.next();
      if (static_cast<size_t>(m.capturedEnd()) > pos) break;
      if (usable(m)) last = Match{static_cast<size_t>(m.capturedStart()), static_cast<size_t>(m.capturedEnd()), m};
    }
    return last;
  }

  const Data& request_;
  QRegularExpression regex_;
};

// The replacement for one match: the replace text, with group references for regular expressions.
std::u16string Substitute(const Data& request, const Match& m) {
  // Plain searches insert the replace text verbatim, without group references.
  if (!request.RegularExpression) return request.ReplaceText;
  const std::u16string& t = request.ReplaceText;
  std::u16string out;
  for (size_t i = 0; i < t.size(); ++i) {
    const char16_t c = t[i];
    // A backslash escapes only $ and \; any other backslash is copied as it is.
    if (c == u'\\' && i + 1 < t.size() && (t[i + 1] == u'$' || t[i + 1] == u'\\')) {
      out += t[++i];
    } else if (c == u'$' && i + 1 < t.size() && t[i + 1] >= u'0' && t[i + 1] <= u'9') {
      // $ followed by a single digit takes that group, so "$12" gives group 1 followed by "2"; a
      // group the pattern lacks adds an empty string.
      out += FromQString(m.groups.captured(t[++i] - u'0'));
    } else if (c == u'$' && i + 1 < t.size() && t[i + 1] == u'{') {
      // ${n} allows groups with more than one digit; if the closing brace is missing, or the name
      // is empty or not all digits as in "${x}", the $ is copied and the following characters are
      // handled as plain text.
      const size_t close = t.find(u'}', i + 2);
      if (close == std::u16string::npos) {
        out += c;
        continue;
      }
      int group = 0;
      bool digits = close > i + 2;
      for (size_t k = i + 2; k < close; ++k) {
        if (t[k] < u'0' || t[k] > u'9') digits = false;
        else group = group * 10 + (t[k] - u'0');
      }
      if (!digits) {
        out += c;
        continue;
      }
      out += FromQString(m.groups.captured(group));
      // Continues after the brace, e.g. "<${10}>" puts group 10 between the angle brackets.
      i = close;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

bool IsSearchWordChar(char16_t c) { return c == u'_' || u_isalnum(c); }

TSearchResult SearchReplace(ISearchBuffer& buffer, const TSynEditSearchReplaceData& request,
                            const TReplacePrompt& prompt) {
  TSearchResult result;
  Matcher matcher(request);
  // A pattern that does not compile returns Count 0 and the error text, and the buffer is not
  // touched.
  if (!matcher.Valid()) {
    result.Error = matcher.Error();
    return result;
  }
  const bool backward = request.Options & Data::ssoBackwards;
  const bool replacing = request.Options & (Data::ssoReplace | Data::ssoReplaceAll);
  bool replace_all = request.Options & Data::ssoReplaceAll;
  // Without a prompt callback, a request to prompt replaces without asking.
  bool prompting = (request.Options & Data::ssoPrompt) && prompt;
  const bool has_selection = buffer.SelEnd() > buffer.SelStart();
  // Selected-only applies only when something is selected; otherwise the scope is the whole text.
  const bool in_selection = (request.Options & Data::ssoSelectedOnly) && has_selection;

  size_t lo = in_selection ? buffer.SelStart() : 0;
  size_t hi = in_selection ? buffer.SelEnd() : buffer.Text().size();
  size_t pos;
  // Entire scope starts at the end of the scope the direction begins from. Otherwise a selection
  // outside selected-only mode is passed over (the search starts after it going forward, before it
  // going backward), so a repeated find moves on from the selected match. In any other case the
  // search starts at the caret.
  if (request.Options & Data::ssoEntireScope) {
    pos = backward ? hi : lo;
  } else if (has_selection && !in_selection) {
    pos = backward ? buffer.SelStart() : buffer.SelEnd();
  } else {
    pos = buffer.Caret();
  }
  // Clamps into the scope, e.g. caret 3 with a selected-only search in [10, 20) starts at 10.
  pos = std::min(std::max(pos, lo), hi);

  // The undo block opens at the first real replacement, so a find, or a run in which every match
  // is skipped, adds no undo step.
  bool undo_open = false;
  while (true) {
    auto m = matcher.Next(buffer.Text(), lo, hi, pos, backward);
    if (!m) break;
    // Counted before the prompt, so skipped matches and a cancelled one are included.
    ++result.Count;
    if (!replacing) {
      buffer.Select(m->start, m->end, backward);
      break;
    }
    const std::u16string replacement = Substitute(request, *m);
    TReplaceAction action = TReplaceAction::raReplace;
    if (prompting) {
      buffer.Select(m->start, m->end, backward);
      action = prompt(buffer.Text().substr(m->start, m->end - m->start), replacement, m->start, m->end);
      if (action == TReplaceAction::raCancel) break;
      if (action == TReplaceAction::raReplaceAll) {
        replace_all = true;
        prompting = false;
      }
    }
    const bool empty_match = m->start == m->end;
    if (action == TReplaceAction::raSkip) {
      // A skip without replace-all ends the run, just as a single replacement does.
      if (!replace_all) break;
      if (backward) {
        // An empty match must move the position by one unit, or the same empty match would be
        // found again; at lo the backward run stops because there is no position before it.
        if (m->start == lo && empty_match) break;
        pos = empty_match ? m->start - 1 : m->start;
      } else {
        pos = empty_match ? m->end + 1 : m->end;
        if (pos > hi) break;
      }
      continue;
    }
    if (!undo_open) {
      buffer.BeginUndoBlock();
      undo_open = true;
    }
    buffer.Replace(m->start, m->end, replacement);
    // The scope end follows the length change: with hi 20, a 3-unit match replaced by 5 units
    // gives 22. The terms are unsigned, but when the replacement is shorter the wraparound cancels
    // out to the right value.
    hi = hi + replacement.size() - (m->end - m->start);
    const size_t after = m->start + replacement.size();
    // The selection collapses at the end of the new text going forward, and at its start going
    // backward.
    buffer.Select(backward ? m->start : after, backward ? m->start : after, backward);
    if (!replace_all) break;
    if (backward) {
      if (m->start == lo && empty_match) break;
      // The next backward match must end at or before the start of the new text; the text before
      // it kept its positions.
      pos = empty_match ? m->start - 1 : m->start;
    } else {
      // Going forward the search resumes after the inserted text, so replacing "a" with "aa" never
      // meets its own output.
      pos = empty_match ? after + 1 : after;
      if (pos > hi) break;
    }
  }
  // Closes the block only if it was opened, so Begin and End stay paired.
  if (undo_open) buffer.EndUndoBlock();
  return result;
}

}  // namespace brv
