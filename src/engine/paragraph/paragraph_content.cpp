#include "engine/paragraph/paragraph_content.h"

#include <algorithm>
#include <iterator>

#include "engine/conversion.h"
#include "engine/conversion_context.h"
#include "engine/engine_messages.h"
#include "engine/format/field_codes.h"
#include "engine/output/code_layout.h"
#include "engine/output/escape_table.h"
#include "engine/output/html_strings.h"
#include "engine/output/html_writer.h"
#include "engine/output/output_tokens.h"
#include "engine/output/wrap_lines.h"
#include "engine/paragraph/para_emit.h"
#include "engine/replace_rules.h"
#include "engine/word_format.h"
#include "engine/word_walk.h"
#include "platform/regexpr.h"
#include "platform/strings.h"
#include "services/debug_trace.h"

namespace brv {
namespace {

const TParagraphInfo& CurrentInfo(Conversion& cv) {
  return cv.Formatting.ParaInfos[static_cast<std::size_t>(cv.Formatting.ParaInfoIndex)];
}

// Every address the pattern below finds holds "://", "www." (in any case) or "@":
// a text without them is not searched.
bool MayHoldAddress(std::u16string_view text) {
  // One pass over the text for the three marks.
  const auto isW = [](char16_t c) { return c == u'w' || c == u'W'; };
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t c = text[i];
    if (c > u'@') continue;  // letters, most of any text
    if (c == u'@') return true;
    if (c == u':' && i + 2 < n && text[i + 1] == u'/' && text[i + 2] == u'/') return true;
    if (c == u'.' && i >= 3 && isW(text[i - 3]) && isW(text[i - 2]) && isW(text[i - 1])) return true;
  }
  return false;
}

// A unit that may stand in the local part of a mail address or in "mailto:" before
// it. Beyond ASCII every unit may: the pattern matches caselessly, and its digits and
// some case folds are not ASCII.
bool MayPrecedeAt(char16_t c) {
  return c >= 0x80 || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
         c == u'_' || c == u'-' || c == u'.' || c == u'+' || c == u':';
}

// The first position at or after from where an address of the pattern below can
// begin: a scheme ending with "://", "www." or the run of units before an "@". No
// match starts before it, so the search may start there; npos when none can start.
std::size_t FirstAddressStart(std::u16string_view text, std::size_t from) {
  std::size_t first = std::u16string_view::npos;
  // A scheme has three to five units: "ftp", "http", "https".
  if (const std::size_t at = text.find(u"://", from); at != std::u16string_view::npos) {
    first = std::max(from, at >= 5 ? at - 5 : 0);
    // No scheme begins inside a surrogate pair (nor may a search).
    while (first < at && text[first] >= 0xDC00 && text[first] <= 0xDFFF) ++first;
  }
  for (std::size_t at = text.find(u'.', from + 3); at != std::u16string_view::npos && at - 3 < first;
       at = text.find(u'.', at + 1)) {
    bool www = true;
    for (std::size_t k = at - 3; k < at; ++k) www = www && (text[k] == u'w' || text[k] == u'W');
    if (www) first = at - 3;
  }
  for (std::size_t at = text.find(u'@', from); at != std::u16string_view::npos && at < first;
       at = text.find(u'@', at + 1)) {
    std::size_t begin = at;
    while (begin > from && MayPrecedeAt(text[begin - 1])) --begin;
    if (begin < at) first = begin;
  }
  return first;
}

// The length of a found address without the punctuation that ends the sentence around
// it rather than the address: a full stop, comma, colon, semicolon, "!", "?" or quote,
// and a closing bracket that has no opener in the address.
std::size_t WithoutTrailingPunctuation(std::u16string_view address) {
  std::size_t n = address.size();
  auto opened = std::count(address.begin(), address.end(), u'(') - std::count(address.begin(), address.end(), u')');
  while (n > 0) {
    const char16_t c = address[n - 1];
    if (c == u')' && opened < 0) {
      ++opened;
    } else if (c != u'.' && c != u',' && c != u':' && c != u';' && c != u'!' && c != u'?' && c != u'\'') {
      break;
    }
    --n;
  }
  return n;
}

// The stretches of a text between a field's start mark and its end mark, outermost
// fields only, in order: the field's code that the text shows when the field has no
// result (or shows its code) is written by the field, never as text.
std::vector<std::pair<std::size_t, std::size_t>> FieldMarkSpans(std::u16string_view text) {
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  int depth = 0;
  for (std::size_t i = text.find(u'\x13'); i != std::u16string_view::npos && i < text.size(); ++i) {
    if (text[i] == u'\x13' && depth++ == 0) spans.push_back({i, text.size()});
    if (text[i] == u'\x15' && depth > 0 && --depth == 0) spans.back().second = i + 1;
  }
  return spans;
}

// The addresses in a paragraph's text that are not in a link yet, as links to add.
std::vector<word::LinkSpan> FindAddresses(Conversion& cv, word::Range& range, const std::u16string& text) {
  if (!MayHoldAddress(text)) return {};
  if (!cv.UrlRegExpr) {
    // A web address takes the characters RFC 3986 allows in a path, query and fragment
    // (unreserved, sub-delims, ":", "@", percent escapes; a path also "\"). Group 1 is
    // the scheme or "www.", group 2 the "mailto:" written before a mail address.
    cv.UrlRegExpr = std::make_shared<RegExprW>(
        uR"re((?i)((?:FTP|HTTP|HTTPS)://|www\.)[\w\-]+(?:\.[\w\-]+)+(?::\d{1,5})?)re"
        uR"re((?:/(?:[\w\-.~!$&'()*+,;=:@\\]|%[0-9a-f]{2})*)*)re"
        uR"re((?:\?(?:[\w\-.~!$&'()*+,;=:@/?]|%[0-9a-f]{2})*)?(?:#(?:[\w\-.~!$&'()*+,;=:@/?]|%[0-9a-f]{2})*)?)re"
        uR"re(|(mailto:)?[_a-zA-Z\d\-.+]+@[_a-zA-Z\d\-]+(?:\.[_a-zA-Z\d\-]+)+)re");
  }
  RegExprW& re = *cv.UrlRegExpr;
  struct Found {
    int Start, End;
    std::u16string Address;
  };
  std::vector<Found> found;
  // Matches are offsets in the displayed text; field codes and other hidden stretches
  // lie between its characters in the document.
  std::vector<int32_t> positions;
  const auto position = [&](std::size_t offset, std::size_t length) {
    if (positions.empty()) positions = range.TextPositions();
    if (positions.size() != text.size()) {
      // Not the range's text: positions count from the range's start.
      return std::pair{range.Start() + static_cast<int>(offset), range.Start() + static_cast<int>(offset + length)};
    }
    return std::pair{static_cast<int>(positions[offset]), static_cast<int>(positions[offset + length - 1]) + 1};
  };
  try {
  // The pattern never matches an empty text, so each search may go on from the end of
  // the last match; positions where no address can begin are passed over. No address
  // holds a blank: each search reads only the words from where one may begin to the
  // next blank, so that a paragraph of thousands of addresses is not read to its end
  // for each of them.
  const std::u16string_view all(text);
  const auto blank = [](char16_t c) { return c <= u' ' || c == 0xA0; };
  // A link there would cut through the field.
  const auto fields = FieldMarkSpans(all);
  auto field = fields.begin();
  const auto inField = [&](std::size_t at, std::size_t end) {
    while (field != fields.end() && field->second <= at) ++field;
    return field != fields.end() && field->first < end;
  };
  for (std::size_t from = FirstAddressStart(all, 0); from != std::u16string_view::npos;) {
    // A scheme's search may begin at the blank before it.
    while (from < all.size() && blank(all[from])) ++from;
    if (from >= all.size()) break;
    std::size_t stop = from;
    while (stop < all.size() && !blank(all[stop])) ++stop;
    if (!re.exec(all.substr(from, stop - from), 0) || re.match_len() == 0) {
      from = FirstAddressStart(all, stop);
      continue;
    }
    const std::size_t at = from + re.match_pos();
    const std::size_t length = WithoutTrailingPunctuation(all.substr(at, re.match_len()));
    std::u16string address = text.substr(at, length);
    const bool web = re.match_pos(1) != RegExprW::npos;
    if (web) {
      if (wide_equal_ci(re.match(1), u"www.")) address = u"http://" + address;
    } else if (re.match_pos(2) == RegExprW::npos) {
      address = u"mailto:" + address;
    }
    if (!inField(at, at + length)) {
      const auto [start, end] = position(at, length);
      found.push_back({start, end, address});
    }
    from = FirstAddressStart(all, at + re.match_len());
  }
  } catch (const RegExprError& e) {
    // A text the pattern cannot finish with keeps the addresses found so far.
    DebugOutError(u"Address detection stopped", e);
  }
  // An address inside a link the paragraph holds stays as it is.
  std::vector<word::LinkSpan> links;
  auto probe = range.Duplicate();
  for (Found& f : found) {
    probe->SetRange(f.Start, f.End);
    if (probe->Hyperlinks()->Count() == 0) links.push_back({f.Start, f.End, std::move(f.Address)});
  }
  return links;
}

// The new links are fields among the paragraph's others: all show what they should.
void PrepareFields(Conversion& cv, word::Range& paragraph) {
  WalkItems<word::Field>(*cv.Requests, paragraph.Fields()->Enumerate(), [&cv](const auto& field, int index) {
    return PrepareFieldCallback(cv, field, index);
  });
}

}  // namespace

bool DetectHyperlinks(Conversion& cv, word::Range& range, const std::u16string& text) {
  const std::vector<word::LinkSpan> links = FindAddresses(cv, range, text);
  if (links.empty()) return false;
  try {
    range.Document()->Hyperlinks()->AddEach(range, links);
  } catch (const word::Error& e) {
    // An address Word cannot make a link of stays text; the links made before it stay
    // too, so the paragraph is read again all the same.
    DebugOutError(u"Addresses not linked", e);
  }
  PrepareFields(cv, range);
  return true;
}

std::vector<signed char> DetectHyperlinksAhead(Conversion& cv, word::Paragraphs& paragraphs, std::int64_t longest) {
  const int count = paragraphs.Count();
  std::vector<signed char> added(static_cast<std::size_t>(count), -1);
  std::vector<word::LinkSpan> links;
  // The paragraphs that get links, by number: ranges kept across the edit would each be
  // told of every link added.
  std::vector<int> linked;
  std::shared_ptr<word::Range> first;
  for (int i = 1; i <= count; ++i) {
    auto range = paragraphs.Item(i)->Range();
    if (!first) first = range;
    // Another story's, or one the walk refuses: left to the walk.
    if (range->story_id() != first->story_id() || range->End() - range->Start() > longest) continue;
    std::vector<word::LinkSpan> found = FindAddresses(cv, *range, range->Text());
    added[static_cast<std::size_t>(i - 1)] = found.empty() ? 0 : 1;
    if (found.empty()) continue;
    links.insert(links.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    linked.push_back(i);
  }
  if (links.empty()) return added;
  try {
    first->Document()->Hyperlinks()->AddEach(*first, links);
  } catch (const word::Error& e) {
    // An address that cannot become a link (it cuts through a field): each paragraph
    // then tries its own as the walk reaches it.
    DebugOutError(u"Addresses not linked ahead of the walk", e);
    std::fill(added.begin(), added.end(), -1);
    return added;
  }
  for (int i : linked) PrepareFields(cv, *paragraphs.Item(i)->Range());
  return added;
}

bool PrepareFieldCallback(Conversion& cv, const std::shared_ptr<word::Field>& field, int /*index*/) {
  const TOpt& o = cv.opt();
  const int type = field->Type();
  // These show their results, which the conversion writes; others show their code
  // only when they become script placeholders.
  const bool result = type == 3 || type == 58 || type == 67 || type == 88;
  // A phonetic guide shows its code too: the walk writes it as ruby at the field's
  // end, and a result Word stored for it is no more than the base text.
  TPhoneticGuideParams guide;
  const bool phoneticGuide = type == 49 && ParsePhoneticGuide(field->Code()->Text(), guide, 0);
  // A check box shows its code too: Word draws the box from the field's form data,
  // and its stored result (often empty) is not what the reader sees.
  const bool checkBox = type == 71;
  // Script placeholders only when scripts are written at all.
  field->SetShowCodes(phoneticGuide || checkBox || (!result && o.UseJavaScript && o.IsJavaScriptField(type)));
  if (o.UpdateFields && !field->ShowCodes() && type != 12 && type != 88) {
    try {
      field->Update();
    } catch (const word::Error& e) {
      // A field that cannot be updated keeps its last result.
      DebugOutError(u"Field not updated", e);
    }
  }
  return true;
}

std::string BookmarkAnchors(Conversion& cv, word::Range& range) {
  std::string out;
  if (!range.meets_bookmark()) return out;
  auto bookmarks = range.Bookmarks();
  if (!bookmarks || bookmarks->Count() == 0) return out;
  auto items = bookmarks->Enumerate();
  int index = 0;
  for (const auto& bookmark : items.items) {
    if (++index % 100 == 0) {
      if (auto doc = range.Document()) doc->UndoClear();
    }
    const std::u16string name = bookmark->Name();
    if (!NeedBookmarkAnchor(cv, name)) continue;
    cv.Anchors.Written.insert(name);
    out += EmptyAnchor(cv, name);
  }
  return out;
}

std::string EmptyBookmarkAnchors(Conversion& cv, const std::vector<BookmarkSpan>& bookmarks, int at,
                                 const std::vector<std::u16string>& more) {
  std::vector<std::u16string> names;
  int holding = 0;  // bookmarks that need an anchor and hold the character at `at`
  for (const BookmarkSpan& bookmark : bookmarks) {
    const int start = bookmark.Start, end = bookmark.End;
    if (at < 0) {
      if (start == end) names.push_back(bookmark.Name);
      continue;
    }
    if (start == end ? start != at : !(start <= at && at < end)) continue;
    if (!NeedBookmarkAnchor(cv, bookmark.Name)) continue;
    ++holding;
    if (start == end) names.push_back(bookmark.Name);
  }
  if (at >= 0 && holding < 2) return {};
  names.insert(names.end(), more.begin(), more.end());
  const auto open = [&cv](const std::u16string& name) {
    for (int i = cv.TagTop; i >= 1; --i) {
      const TTagInfo& e = cv.TagStack[static_cast<std::size_t>(i)];
      if (e.Key == 15 && e.Bookmark == name) return true;
    }
    return false;
  };
  std::string out;
  for (const std::u16string& name : names) {
    if (!NeedBookmarkAnchor(cv, name) || open(name)) continue;
    cv.Anchors.Written.insert(name);
    out += EmptyAnchor(cv, name);
  }
  return out;
}

std::string EmptyAnchor(Conversion& cv, const std::u16string& name) {
  const std::string escaped = EscapeText(cv, AnchorId(cv, name));
  std::string open, close;
  if (cv.Tokens.CompatAnchorAttr.empty())
    MakeTag(cv, open, close, "a", cv.Tokens.AnchorAttr, escaped);
  else
    MakeTag(cv, open, close, "a", cv.Tokens.AnchorAttr, escaped, cv.Tokens.CompatAnchorAttr, escaped);
  return open + close;
}

std::string EmptyFiller(Conversion& cv, bool forced) {
  const std::string filler = CurrentInfo(cv).ListType != 0 ? std::string("&nbsp;") : MakeEmptyTag(cv, "br");
  if (forced) return filler;
  std::string out;
  switch (cv.opt().ParaClear.EmptyParagraphOptions) {
    case TEmptyParagraphOptions::epoLeaveAsIs:
    case TEmptyParagraphOptions::epoReplaceEachWithBr: out = filler; break;
    case TEmptyParagraphOptions::epoReplaceSequenceWithOneBr:
      if (!cv.Walk.EmptyParagraphRun) out = filler;
      break;
    case TEmptyParagraphOptions::epoOmitCompletely: break;
  }
  cv.Walk.EmptyParagraphRun = true;
  return out;
}

std::string ParagraphToHtml(Conversion& cv, word::Paragraph& paragraph, const std::u16string* knownText,
                            word::Range* knownRange, signed char linksAddedAhead) {
  const TOpt& o = cv.opt();
  // The paragraph's range is made only for what reads it.
  std::shared_ptr<word::Range> range;
  const auto rangeOf = [&]() -> word::Range& {
    if (knownRange) return *knownRange;
    if (!range) range = paragraph.Range();
    return *range;
  };
  std::u16string readText;
  const std::u16string& text = knownText ? *knownText : (readText = rangeOf().Text());
  std::string html;
  if (o.ParaClear.EmptyParagraphOptions != TEmptyParagraphOptions::epoLeaveAsIs && IsBlankText(text)) {
    const bool inList = CurrentInfo(cv).ListType != 0;
    const bool onlyInCell = IsOnlyParagraphInCell(rangeOf());
    if (!o.IndentHTMLCode && onlyInCell) {
      html = BookmarkAnchors(cv, rangeOf()) + EmptyFiller(cv, true);
    } else if (!inList || o.IndentContentOfPLI) {
      const std::string content = BookmarkAnchors(cv, rangeOf()) + EmptyFiller(cv, onlyInCell || inList);
      if (!content.empty()) html = BeginLine(cv, content);
    } else {
      html = BookmarkAnchors(cv, rangeOf()) + EmptyFiller(cv, true);
    }
  } else {
    cv.Walk.EmptyParagraphRun = false;
    // Links detected in the text change the document: its text is read again then.
    const bool linksDetected = o.UseHyperlinks && o.DetectHyperlinks && MayHoldAddress(text);
    const bool linksAdded =
        linksDetected && (linksAddedAhead >= 0 ? linksAddedAhead > 0 : DetectHyperlinks(cv, rangeOf(), text));
    // The known range stands as a new one would only while the text is the known one.
    html = EmitParagraph(cv, paragraph, linksDetected ? nullptr : &text,
                         linksDetected ? nullptr : (knownRange ? knownRange : range.get()), linksAdded);
  }
  ApplyOutputReplaceRules(cv, html);
  if (o.ParaClear.AutoWrap) WrapLines(cv, html, o.ParaClear.WrapThreshold);
  return html;
}

}  // namespace brv
