#pragma once
// A paragraph's content: blank paragraphs, bookmark anchors, fillers.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/format/link_targets.h"
#include "word/word.h"

namespace brv {

struct Conversion;

// The anchors of the range's bookmarks that still need one (marked as written).
std::string BookmarkAnchors(Conversion& cv, word::Range& range);
// An empty anchor element for the bookmark (not marked as written).
std::string EmptyAnchor(Conversion& cv, const std::u16string& name);
// A bookmark as read: where it stands, and its name.
struct BookmarkSpan {
  int Start = 0, End = 0;
  std::u16string Name;
};
// A character carries one bookmark, so an empty bookmark (start = end) that shares
// its character with another gets no anchor from the characters. These are the
// anchors, marked as written, of the empty ones among a range's bookmarks (in the
// order its Bookmarks lists them) that still need one: those at position `at` when another bookmark holds that character too, or with
// `at` < 0 all of them and the `more` named, except anchors still open.
std::string EmptyBookmarkAnchors(Conversion& cv, const std::vector<BookmarkSpan>& bookmarks, int at,
                                 const std::vector<std::u16string>& more = {});

// What stands for a blank paragraph: "&nbsp;" in a list, else an empty br.
std::string EmptyFiller(Conversion& cv, bool forced);


// Turns the web and e-mail addresses in the paragraph's text into hyperlinks; true when
// it added any.
bool DetectHyperlinks(Conversion& cv, word::Range& range, const std::u16string& text);
// The same for every paragraph of a walk before it starts, the story read again once
// for all of them rather than once per paragraph with addresses. Per paragraph (the
// walk's first at 0): 1 links were added, 0 none, -1 left to the walk (another story's
// paragraph, one longer than `longest`, or every paragraph when the links could not be
// added together).
std::vector<signed char> DetectHyperlinksAhead(Conversion& cv, word::Paragraphs& paragraphs, std::int64_t longest);
// For a walk over fields: sets whether the field shows its code or its result
// (the result, unless it is written as a script placeholder) and updates it when
// the options ask. Always goes on.
bool PrepareFieldCallback(Conversion& cv, const std::shared_ptr<word::Field>& field, int index);

// The HTML of one ordinary paragraph. Text, when given, is its range text as it
// stands (read again without it); range, when given, its range as it stands;
// linksAddedAhead what DetectHyperlinksAhead said of it (-1: its addresses are sought here).
std::string ParagraphToHtml(Conversion& cv, word::Paragraph& paragraph, const std::u16string* text = nullptr,
                            word::Range* range = nullptr, signed char linksAddedAhead = -1);

}  // namespace brv
