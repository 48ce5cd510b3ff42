#include "engine/format/formatting_word.h"
#include "engine/format/link_targets.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

#include "base/exceptions.h"
#include "engine/conversion.h"
#include "engine/conversion_context.h"
#include "engine/engine_messages.h"
#include "engine/format/field_codes.h"
#include "engine/format/formatting_reader.h"
#include "engine/format/link_targets.h"
#include "engine/word_walk.h"
#include "services/debug_trace.h"
#include "word/om/format_objects.h"

namespace brv {
namespace {

// CellsRead, when given, is set once the range's cell format has been read.
void ReadParagraphId(Conversion& cv, TParagraphInfo& info, int id, word::Range& range,
                     const word::ParaFormatValues* values, bool fromRange, bool* cellsRead = nullptr) {
  switch (id) {
    case 1:
    case 2: {
      if (id == 2 && !fromRange) break;
      info.TableNesting = FirstTableNesting(range);
      const bool inTable = info.TableNesting > 0;
      info.CellColumn = 0;
      if (!inTable) {
        // What the cells of a range outside every table give (Word refuses them).
        info.CellBackgroundColor = 0xFFFFFF;
        break;
      }
      try {
        // A range reaching out of its table (the whole text) has no cells: Word refuses them.
        word::Range::CellsAnswers cells;
        if (range.cells_answers(cells, false, true)) {
          if (cells.count > 0) info.CellColumn = cells.first_column;
          ReadCellFormat(info, cells);
          if (cellsRead) *cellsRead = true;
        } else {
          info.CellColumn = 0;
          info.CellBackgroundColor = 0xFFFFFF;
        }
      } catch (const word::Error&) {
        info.CellColumn = 0;
        info.CellBackgroundColor = 0xFFFFFF;
      }
      break;
    }
    case 3: {
      const WordListFormat list = ListFormatOf(range);
      info.ListType = list.ListType;
      info.ListString = list.ListString.substr(0, 4);
      info.ListLevel = list.ListType != 0 ? list.ListLevelNumber : 0;
      info.ListTemplate = list.ListType != 0 ? list.Template : nullptr;
      info.ListTemplateName = list.ListType != 0 ? list.TemplateName : std::u16string();
      break;
    }
    case 4: info.Alignment = values->alignment; break;
    case 5: info.FirstLineIndent = RoundPoints(values->first_line_indent); break;
    case 6: info.RightIndent = RoundPoints(values->right_indent); break;
    case 7: info.LeftIndent = RoundPoints(values->left_indent); break;
    case 8:
      info.SpaceBefore = RoundPoints(values->space_before);
      info.SpaceBeforeAuto = values->space_before_auto;
      break;
    case 9:
      info.SpaceAfter = RoundPoints(values->space_after);
      info.SpaceAfterAuto = values->space_after_auto;
      break;
    case 10: info.PageBreakBefore = values->page_break_before; break;
    case 15: info.ReadingOrder = values->reading_order; break;
    case 11:
      info.LineSpacingRule = values->line_spacing_rule;
      if (info.LineSpacingRule == 5) info.LineSpacingLines = MultipleLines(values->line_spacing);
      info.LineSpacing = RoundPoints(values->line_spacing);
      break;
    case 12:
      if (cv.opt().PreserveTabHorizontalDistance) {
        try {
          float pos = 0;
          if (FirstTabStop(range, pos)) info.TabPosition = RoundPoints(pos);
        } catch (const word::Error& e) {
          DebugOutError(u"Tab stop not read", e);
        }
      }
      break;
    case 13:
      try {
        // Over several sections of different column counts the count is undefined.
        info.TextColumns = range.PageSetup()->TextColumnsCount();
        // Only the column table reads where the paragraph lies.
        if (cv.opt().ParaClear.ProcessTextColumns && cv.opt().ParaClear.TableTextColumns && info.TextColumns > 1) {
          info.PageNumber = range.Information(word::wd::wdActiveEndPageNumber);
          info.VerticalPosition = range.Information(word::wd::wdVerticalPositionRelativeToPage);
        }
      } catch (const word::Error&) {
        info.TextColumns = 1;
        info.VerticalPosition = 0;
      }
      break;
    case 14: {
      auto frames = range.Frames();
      info.FrameStart = frames->Count() > 0 ? frames->Item(1)->Range()->Start() + 1 : 0;
      break;
    }
    default: break;
  }
}

void ReadParagraphRow(Conversion& cv, TParagraphInfo& info, word::Range& range, bool fromRange,
                      bool* cellsRead = nullptr) {
  const TParaReadRow& row = CurrentParaRow(cv);
  if (row[0] == 0) return;
  word::ParaFormatValues values;
  bool haveValues = false;
  bool tableRead = false;
  for (int k = 1; k <= row[0] && k < kParaRowSize; ++k) {
    const int id = row[static_cast<std::size_t>(k)];
    if (((id >= 4 && id <= 11) || id == 15) && !haveValues) {
      values = ParagraphFormatOf(range);
      haveValues = true;
    }
    // Ids 1 and 2 read the same of the same range: the second read would give the
    // values the first has just set.
    if (id == 1 || id == 2) {
      if (tableRead) continue;
      tableRead = fromRange || id == 1;
    }
    ReadParagraphId(cv, info, id, range, &values, fromRange, cellsRead);
  }
}

}  // namespace

CharacterLinkScope::CharacterLinkScope(Conversion& cv, const std::shared_ptr<word::Range>& range)
    : cv_(cv), previous_(cv.Formatting.CharacterLinks) {
  links_.Range = range;
  links_.Story = range->story_id();
  links_.Start = range->Start();
  links_.End = range->End();
  cv.Formatting.CharacterLinks = &links_;
}

namespace {

// The scope that holds [Start, End) of the story, or null.
TCharacterLinks* ScopeOf(Conversion& cv, int story, int start, int end) {
  TCharacterLinks* c = cv.Formatting.CharacterLinks;
  if (!c || c->Story != story || start < c->Start || end > c->End) return nullptr;
  return c;
}

// The story of the current scope (none: -1).
int ScopeStory(Conversion& cv) { return cv.Formatting.CharacterLinks ? cv.Formatting.CharacterLinks->Story : -1; }

// Reads the scope's links (the first time they are asked for).
void ReadLinks(TCharacterLinks* c) {
  c->Read = true;
  try {
    // Most paragraphs hold none: the collection is built only when there is one.
    if (c->Range->meets_field_of_type(word::wd::wdFieldHyperlink))
      for (const auto& link : c->Range->Hyperlinks()->Enumerate().items) {
        auto r = link->Range();
        c->Links.push_back({r->Start(), r->End(), link, {}, {}});
      }
    c->LinksApart = std::adjacent_find(c->Links.begin(), c->Links.end(), [](const auto& a, const auto& b) {
                      return a.End > b.Start;
                    }) == c->Links.end();
    c->Usable = true;
  } catch (const word::Error&) {
    c->Links.clear();  // each character asks for its own links
  }
}

// The scope's links, read once; null when they cannot be read. Every character
// asks: the read ones take no call.
inline TCharacterLinks* LinksOf(TCharacterLinks* c) {
  if (!c->Read) ReadLinks(c);
  return c->Usable ? c : nullptr;
}

// The links of the paragraph in whose scope [Start, End) lies, or null.
TCharacterLinks* ScopeLinks(Conversion& cv, int story, int start, int end) {
  TCharacterLinks* c = ScopeOf(cv, story, start, end);
  return c ? LinksOf(c) : nullptr;
}

// Reads the scope's REF fields or bookmarks (the first time they are asked for).
void ReadSpans(TCharacterLinks* c, TCharacterLinks::Spans& spans, bool bookmarks) {
  spans.Read = true;
  try {
    // Most paragraphs hold none: the collection is built only when there is one.
    if (bookmarks) {
      if (c->Range->meets_bookmark())
        for (const auto& b : c->Range->Bookmarks()->Enumerate().items) spans.Items.push_back({b->Start(), b->End(), b});
    } else if (c->Range->meets_field_of_type(word::wd::wdFieldRef)) {
      for (const auto& f : c->Range->Fields()->Enumerate().items) {
        if (f->Type() != 3) continue;
        auto whole = f->WholeRange();
        spans.Items.push_back({whole->Start(), whole->End()});
      }
    }
    spans.Usable = true;
  } catch (const word::Error&) {
    spans.Items.clear();  // each character asks for its own
  }
}

// The scope's REF fields or bookmarks, read once. Every character asks: the read
// ones take no call.
inline TCharacterLinks::Spans& SpansOf(TCharacterLinks* c, bool bookmarks) {
  TCharacterLinks::Spans& spans = bookmarks ? c->Bookmarks : c->RefFields;
  if (!spans.Read) ReadSpans(c, spans, bookmarks);
  return spans;
}

// The scope's REF fields or bookmarks; null when [Start, End) is not in the scope.
TCharacterLinks::Spans* ScopeSpans(Conversion& cv, int story, int start, int end, bool bookmarks) {
  TCharacterLinks* c = ScopeOf(cv, story, start, end);
  return c ? &SpansOf(c, bookmarks) : nullptr;
}

// False when [Start, End) of the story, inside the scope, can meet no REF field (or
// bookmark) of the scope: asking Word would find none.
bool MayMeet(Conversion& cv, int story, int start, int end, bool bookmarks) {
  const TCharacterLinks::Spans* spans = ScopeSpans(cv, story, start, end, bookmarks);
  return !spans || spans->MayMeet(start, end);
}

bool MayMeet(Conversion& cv, word::Range& range, bool bookmarks) {
  return MayMeet(cv, range.story_id(), range.Start(), range.End(), bookmarks);
}

// Index in its scope of the link whose text holds Position; -1 for none.
int ScopeLinkIndex(const TCharacterLinks& scope, int position) {
  // A paragraph may hold thousands of links (addresses made links): asked per character.
  if (scope.LinksApart) {
    auto after = std::upper_bound(scope.Links.begin(), scope.Links.end(), position,
                                  [](int p, const TCharacterLinks::Link& l) { return p < l.Start; });
    if (after == scope.Links.begin() || position >= std::prev(after)->End) return -1;
    return static_cast<int>(std::prev(after) - scope.Links.begin());
  }
  for (std::size_t i = 0; i < scope.Links.size(); ++i)
    if (scope.Links[i].Start <= position && position < scope.Links[i].End) return static_cast<int>(i);
  return -1;
}

// The first hyperlink whose text holds the range's last position: the hidden
// field marks around a link's text do not put the characters beside it in the link.
// A character in a link scope finds it among the scope's links, which are the
// same links in the same order.
std::shared_ptr<word::Hyperlink> HyperlinkAt(Conversion& cv, word::Range& range, bool oneCharacter,
                                             TCharacterLinks::Link** cached = nullptr) {
  if (cached) *cached = nullptr;
  if (oneCharacter) {
    const int last = std::max(range.Start(), range.End() - 1);
    if (TCharacterLinks* scope = ScopeLinks(cv, range.story_id(), range.Start(), range.End())) {
      const int i = ScopeLinkIndex(*scope, last);
      if (i < 0) return nullptr;
      TCharacterLinks::Link& link = scope->Links[static_cast<std::size_t>(i)];
      if (cached) *cached = &link;
      return link.Object;
    }
    if (!range.meets_field_of_type(word::wd::wdFieldHyperlink)) return nullptr;
    for (const auto& link : range.Hyperlinks()->Enumerate().items) {
      auto r = link->Range();
      if (r->Start() <= last && last < r->End()) return link;
    }
    return nullptr;
  }
  // The scope's own range: its first link is the first of the links found for it.
  if (TCharacterLinks* scope = ScopeLinks(cv, range.story_id(), range.Start(), range.End())) {
    if (range.Start() == scope->Start && range.End() == scope->End) {
      if (scope->Links.empty()) return nullptr;
      if (cached) *cached = &scope->Links.front();
      return scope->Links.front().Object;
    }
  }
  if (!range.meets_field_of_type(word::wd::wdFieldHyperlink)) return nullptr;
  auto links = range.Hyperlinks();
  return links->Count() > 0 ? links->Item(1) : nullptr;
}

std::u16string LinkAddress(const std::shared_ptr<word::Hyperlink>& link, TCharacterLinks::Link* cached) {
  if (!cached) return link->Address();
  if (!cached->Address) cached->Address = link->Address();
  return *cached->Address;
}

std::u16string LinkSubAddress(const std::shared_ptr<word::Hyperlink>& link, TCharacterLinks::Link* cached) {
  if (!cached) return link->SubAddress();
  if (!cached->SubAddress) cached->SubAddress = link->SubAddress();
  return *cached->SubAddress;
}

// A REF field in the range links to the bookmark it names. When the range begins
// the field, its result's characters that follow count down as the same link.
void ReadRefFieldLink(Conversion& cv, TFontInfo& info, word::Range& range) {
  std::vector<std::shared_ptr<word::Field>> fields;
  try {
    if (!range.meets_field_of_type(word::wd::wdFieldRef)) return;
    fields = range.Fields()->Enumerate().items;
  } catch (const word::Error&) {
    return;
  }
  for (const auto& field : fields) {
    try {
      if (field->Type() != 3) continue;
      // A range that only touches the field's hidden marks is not in the field.
      auto result = field->Result();
      if (result->End() <= range.Start() || result->Start() >= std::max(range.End(), range.Start() + 1)) continue;
      auto link = field->LinkFormat();
      if (!link || link->Type() != 3) continue;
      std::u16string name;
      if (!ParseRefField(field->Code()->Text(), name)) continue;
      info.HyperlinkSubAddress = name;
      info.HyperlinkAddress.clear();
      field->Select();
      int selectionStart = -1;
      if (auto doc = range.Document())
        if (auto window = doc->ActiveWindow()) selectionStart = window->Selection()->Start();
      // The field's code is hidden: its first shown character is its result's.
      if (selectionStart == range.Start() || result->Start() == range.Start()) {
        cv.Formatting.RefFieldRemaining = static_cast<int>(result->Text().size());
        cv.Formatting.RefFieldBookmark = name;
      }
      return;
    } catch (const word::Error& e) {
      DebugOutError(u"Reference field's bookmark not read", e);
    }
  }
}

// The bookmark whose anchor element is open (it holds the characters since it began),
// or null.
const std::u16string* OpenAnchorBookmark(Conversion& cv) {
  for (int i = cv.TagTop; i >= 1; --i) {
    const TTagInfo& e = cv.TagStack[static_cast<std::size_t>(i)];
    if (e.Key == 15 && !e.Bookmark.empty()) return &e.Bookmark;
  }
  return nullptr;
}

// Whether a character held by bookmark `name` should carry it rather than `chosen`: the
// first that needs an anchor, unless that one's anchor is open already. A bookmark that
// begins inside another's stretch thus gets an anchor of its own (the open one ends
// there), where an anchor inside the other's is not allowed.
bool Prefer(Conversion& cv, const std::u16string& name, const std::u16string* chosen, const std::u16string* open) {
  if (!NeedBookmarkAnchor(cv, name)) return false;
  return !chosen || (open && *chosen == *open && name != *open);
}

// The bookmarks of [Start, End) taken from those of the scope, which hold them all: a
// range that is not collapsed, or the scope's own. They are the ones the range's
// Bookmarks would list, in the same order. False when the scope's are not known.
bool ReadScopeBookmarks(Conversion& cv, TFontInfo& info, word::Range& range) {
  const int start = range.Start(), end = range.End();
  TCharacterLinks::Spans* spans = ScopeSpans(cv, range.story_id(), start, end, true);
  if (!spans || !spans->Usable) return false;
  const TCharacterLinks& scope = *cv.Formatting.CharacterLinks;
  if (start == end && (start != scope.Start || end != scope.End)) return false;
  info.BookmarkCount = 0;
  info.BookmarkName.clear();
  info.Bookmark.reset();
  const std::u16string* open = OpenAnchorBookmark(cv);
  for (TCharacterLinks::Span& b : spans->Items) {
    if (!word::Range::holds_bookmark(start, end, b.Start, b.End)) continue;
    ++info.BookmarkCount;
    if (info.Bookmark && !(open && info.BookmarkName == *open)) continue;
    try {
      // Nothing renames a bookmark while its paragraph is written.
      if (!b.Name) b.Name = b.Bookmark->Name();
      const std::u16string& name = *b.Name;
      if (Prefer(cv, name, info.Bookmark ? &info.BookmarkName : nullptr, open)) {
        info.Bookmark = b.Bookmark;
        info.BookmarkName = name;
      }
    } catch (const word::Error& e) {
      // One unreadable bookmark does not stop the others.
      DebugOutError(u"Bookmark not read", e);
    }
  }
  if (!info.Bookmark) info.BookmarkCount = 0;
  return true;
}

void ReadBookmarks(Conversion& cv, TFontInfo& info, word::Range& range) {
  if (ReadScopeBookmarks(cv, info, range)) return;
  std::shared_ptr<word::Bookmarks> bookmarks;
  try {
    info.BookmarkCount = 0;
    if (range.meets_bookmark()) {
      bookmarks = range.Bookmarks();
      info.BookmarkCount = bookmarks->Count();
    }
  } catch (const word::Error& e) {
    AddReportItem(cv, ReportKind::ItemProblem, EngineMsgFmt("sErrorProcessingBookmark", {from_utf8(e.what())}));
    info.BookmarkCount = 0;
  }
  info.BookmarkName.clear();
  info.Bookmark.reset();
  if (!bookmarks || info.BookmarkCount == 0) {
    info.BookmarkCount = 0;
    return;
  }
  const std::u16string* open = OpenAnchorBookmark(cv);
  for (int i = 1; i <= info.BookmarkCount; ++i) {
    try {
      auto b = bookmarks->Item(i);
      const std::u16string name = b->Name();
      if (Prefer(cv, name, info.Bookmark ? &info.BookmarkName : nullptr, open)) {
        info.Bookmark = b;
        info.BookmarkName = name;
        if (!open || name != *open) return;
      }
    } catch (const word::Error& e) {
      // One unreadable bookmark does not stop the others.
      DebugOutError(u"Bookmark not read", e);
    }
  }
  if (info.Bookmark) return;
  info.BookmarkName.clear();
  info.BookmarkCount = 0;
  info.Bookmark.reset();
}

}  // namespace

CharacterLinkScope::~CharacterLinkScope() { cv_.Formatting.CharacterLinks = previous_; }

int CharacterLinkKey(Conversion& cv, int start, int end) {
  if (cv.Formatting.RefFieldRemaining > 0) return kLinksNotSettled;
  // The scope is looked up once for its REF fields, bookmarks and links.
  TCharacterLinks* c = ScopeOf(cv, ScopeStory(cv), start, end);
  if (!c || SpansOf(c, false).MayMeet(start, end) || SpansOf(c, true).MayMeet(start, end)) return kLinksNotSettled;
  const TCharacterLinks* scope = LinksOf(c);
  if (!scope) return kLinksNotSettled;
  return ScopeLinkIndex(*scope, std::max(start, end - 1));
}

int RoundPoints(float points) {
  if (points >= 9999999.0f) return kUndefined;
  return static_cast<int>(std::lrint(points));
}

int MultipleLines(float points) {
  if (points >= 9999999.0f) return kUndefined;
  return static_cast<int>(std::lrint(points * 100.0f / 12.0f));
}

void ReadParagraphFormat(Conversion& cv, TParagraphInfo& info, word::Paragraph& paragraph) {
  auto range = paragraph.Range();
  ReadParagraphRow(cv, info, *range, false);
}

void ReadParagraphFormat(Conversion& cv, TParagraphInfo& info, word::Range& paragraphRange) {
  ReadParagraphRow(cv, info, paragraphRange, false);
}

void ReadRangeParagraphFormat(Conversion& cv, TParagraphInfo& info, word::Range& range, bool* cellsRead) {
  if (cellsRead) *cellsRead = false;
  ReadParagraphRow(cv, info, range, true, cellsRead);
}

void ReadStyleParagraphFormat(Conversion& cv, TParagraphInfo& info, const WordStyle& style) {
  const TParaReadRow& row = CurrentParaRow(cv);
  if (style.Type != 1 || row[0] == 0) return;
  const word::ParaFormatValues& v = style.Para;
  for (int k = 1; k <= row[0] && k < kParaRowSize; ++k) {
    switch (row[static_cast<std::size_t>(k)]) {
      case 1: info.TableNesting = 0; break;
      case 2: info.CellColumn = 0; break;
      case 3:
        info.ListType = info.ListLevel = 0;
        info.ListTemplate.reset();
        info.ListTemplateName.clear();
        info.ListString.clear();
        break;
      case 4: info.Alignment = v.alignment; break;
      case 5: info.FirstLineIndent = RoundPoints(v.first_line_indent); break;
      case 6: info.RightIndent = RoundPoints(v.right_indent); break;
      case 7: info.LeftIndent = RoundPoints(v.left_indent); break;
      case 8:
        info.SpaceBefore = RoundPoints(v.space_before);
        info.SpaceBeforeAuto = v.space_before_auto;
        break;
      case 9:
        info.SpaceAfter = RoundPoints(v.space_after);
        info.SpaceAfterAuto = v.space_after_auto;
        break;
      case 10: info.PageBreakBefore = v.page_break_before; break;
      case 15: info.ReadingOrder = v.reading_order; break;
      case 11:
        info.LineSpacingRule = v.line_spacing_rule;
        if (info.LineSpacingRule == 5) info.LineSpacingLines = MultipleLines(v.line_spacing);
        info.LineSpacing = RoundPoints(v.line_spacing);
        break;
      default: break;
    }
  }
}

StyleValuesRead StyleValuesReadBy(const TParaReadRow& paraRow, const TFontReadRow& fontRow) {
  StyleValuesRead r;
  for (int k = 1; k <= paraRow[0] && k < kParaRowSize; ++k) {
    const int id = paraRow[static_cast<std::size_t>(k)];
    if ((id >= 4 && id <= 11) || id == 15) r.Para = true;
    if (id == 11) r.Font = true;  // the line spacing of rule 5 is the font size
  }
  for (int k = 1; k <= fontRow[0] && k < kFontRowSize; ++k) {
    const int id = fontRow[static_cast<std::size_t>(k)];
    if (id != 8 && id != 14 && id != 15) r.Font = true;  // those three read only a range
  }
  return r;
}

void ReadFontFormat(Conversion& cv, TFontInfo& info, const word::FontValues& f, bool force, bool readAll,
                    bool* someUndefined, word::Range* range, bool oneCharacter) {
  if (!force && ((cv.Walk.InFootnotes == 1 && cv.opt().NoFootnoteFormatting) ||
                 (cv.Walk.InEndnotes == 1 && cv.opt().NoEndnoteFormatting)))
    return;
  const TFontClearingParams& clear = cv.opt().FontClear;
  const TFontReadRow& row = CurrentFontRow(cv);
  const int steps = readAll ? kFontRowSize - 1 : row[0];
  bool undefined = false;
  // The range's link, found once for the address and the sub-address.
  bool linkFound = false;
  std::shared_ptr<word::Hyperlink> link;
  TCharacterLinks::Link* cachedLink = nullptr;
  auto linkAt = [&](TCharacterLinks::Link*& cached) {
    if (!linkFound) {
      link = HyperlinkAt(cv, *range, oneCharacter, &cachedLink);
      linkFound = true;
    }
    cached = cachedLink;
    return link;
  };
  auto plain = [&](int& field, int value) {
    field = value;
    if (value == kUndefined) undefined = true;
  };
  for (int k = 1; k <= steps; ++k) {
    const int id = readAll ? k : row[static_cast<std::size_t>(k)];
    switch (id) {
      case 1: plain(info.Bold, f.bold); break;
      case 2: plain(info.Italic, f.italic); break;
      case 3: {
        int u = f.underline;
        if (!clear.ProcessUnderlineColorStyle) SimplifyUnderline(u);
        plain(info.Underline, u);
        if (clear.ProcessUnderlineColorStyle)
          plain(info.UnderlineColor, f.underline_color);
        else
          info.UnderlineColor = kAutoColor;
        break;
      }
      case 4: plain(info.Size, RoundPoints(f.size)); break;
      case 5: plain(info.Color, f.color); break;
      case 6: plain(info.BackgroundColor, f.shading_background); break;
      case 7:
        info.Name = f.name;
        if (f.name.empty()) undefined = true;
        break;
      case 8:
        if (!range || cv.Formatting.RefFieldRemaining > 0) break;
        info.HyperlinkAddress.clear();
        try {
          TCharacterLinks::Link* cached = nullptr;
          if (auto found = linkAt(cached)) info.HyperlinkAddress = LinkAddress(found, cached);
          if (!AcceptLinkAddress(cv, info.HyperlinkAddress)) info.HyperlinkAddress.clear();
        } catch (const word::Error&) {
          info.HyperlinkAddress.clear();
        }
        break;
      case 14:
        if (!range) break;
        info.HyperlinkSubAddress.clear();
        if (cv.Formatting.RefFieldRemaining > 0) {
          if (--cv.Formatting.RefFieldRemaining > 0) {
            info.HyperlinkAddress.clear();
            info.HyperlinkSubAddress = cv.Formatting.RefFieldBookmark;
            break;
          }
          cv.Formatting.RefFieldBookmark.clear();
        }
        try {
          TCharacterLinks::Link* cached = nullptr;
          if (auto found = linkAt(cached)) {
            info.HyperlinkSubAddress = LinkSubAddress(found, cached);
            break;
          }
        } catch (const word::Error& e) {
          DebugOutError(u"Hyperlink not read", e);
        }
        if (MayMeet(cv, *range, false)) ReadRefFieldLink(cv, info, *range);
        break;
      case 15:
        if (!range) break;
        if (MayMeet(cv, *range, true)) {
          ReadBookmarks(cv, info, *range);
        } else {
          info.BookmarkCount = 0;
          info.BookmarkName.clear();
          info.Bookmark.reset();
        }
        break;
      case 9: plain(info.Subscript, f.subscript); break;
      case 10: plain(info.Superscript, f.superscript); break;
      case 11: {
        int s = f.strike;
        if (s != kUndefined && f.double_strike != kUndefined) s = s | f.double_strike;
        else if (f.double_strike == kUndefined) s = kUndefined;
        plain(info.StrikeThrough, s);
        break;
      }
      case 12: plain(info.Spacing, RoundPoints(f.spacing)); break;
      case 13: plain(info.SmallCaps, f.small_caps); break;
      case 16: plain(info.Position, RoundPoints(f.position)); break;
      case 17: plain(info.Scaling, f.scaling); break;
      case 18: plain(info.RightToLeft, f.right_to_left); break;
      default: break;
    }
  }
  if (someUndefined) *someUndefined = undefined;
}

namespace {

// Calls Merge with the range of every note, then of the header and the footer that the
// walk writes (a document's only, and only when they are converted).
template <class Merge>
void ForOtherStories(Conversion& cv, Merge merge) {
  auto note = [&](const std::shared_ptr<word::Footnote>& n, int) {
    auto range = n->Range();
    merge(*range);
    return true;
  };
  WalkItems<word::Footnote>(*cv.Requests, cv.Doc->Footnotes()->Enumerate(), note);
  WalkItems<word::Footnote>(*cv.Requests, cv.Doc->Endnotes()->Enumerate(), note);
  if (cv.Mode != ConversionMode::Document || !cv.opt().FrameClear.ConvertHeaderFooter) return;
  for (const bool footer : {false, true})
    if (auto range = WrittenHeaderFooter(*cv.Doc, footer)) merge(*range);
}

}  // namespace

void MergeStoriesParagraphFormat(Conversion& cv, TParagraphInfo& info) {
  if (!cv.Doc) return;
  ForOtherStories(cv, [&](word::Range& range) {
    TParagraphInfo one;
    ReadRangeParagraphFormat(cv, one, range);
    MergeParagraphInfo(info, one);
  });
}

void MergeStoriesFontFormat(Conversion& cv, TFontInfo& info) {
  if (!cv.Doc) return;
  ForOtherStories(cv, [&](word::Range& range) {
    TFontInfo one;
    ReadFontFormat(cv, one, FontOf(range), true, false, nullptr, &range);
    MergeFontInfo(info, one);
  });
}

void ReadFrameSize(TFrameFormat& f, word::Frame& s) {
  try {
    f.TextWrap = s.TextWrap() != 0;
    f.WidthRule = s.WidthRule();
    f.Width = s.Width();
    f.HeightRule = s.HeightRule();
    f.Height = s.Height();
  } catch (const word::Error&) {
    f.TextWrap = false;
    f.WidthRule = f.HeightRule = kUndefined;
    f.Width = f.Height = 9999999.0f;
  }
}

void ReadFramePosition(TFrameFormat& f, word::Frame& s) {
  f.HorizontalPosition = RoundPoints(s.HorizontalPosition());
  f.RelativeHorizontalPosition = s.RelativeHorizontalPosition();
  f.VerticalPosition = RoundPoints(s.VerticalPosition());
  f.RelativeVerticalPosition = s.RelativeVerticalPosition();
  f.LockAnchor = s.LockAnchor() != 0;
}

void ReadFrameBorders(TFrameFormat& f, word::Frame& s) {
  auto borders = s.Borders();
  f.BorderShadow = borders->Shadow() != 0;
  auto read = [&](int index, TFrameBorder& b) {
    auto border = borders->Item(index);
    b.Color = border->Color();
    b.LineStyle = border->LineStyle();
    b.LineWidth = border->LineWidth();
  };
  read(-1, f.BorderTop);
  read(-2, f.BorderLeft);
  read(-3, f.BorderBottom);
  read(-4, f.BorderRight);
}

void ReadFrameMargins(TFrameFormat& f, word::Frame& s) {
  f.MarginTop = f.MarginBottom = RoundPoints(s.VerticalDistanceFromText());
  f.MarginLeft = f.MarginRight = RoundPoints(s.HorizontalDistanceFromText());
}

void ReadFramePadding(TFrameFormat& f, word::Frame& s) {
  auto borders = s.Borders();
  f.PaddingTop = RoundPoints(borders->DistanceFromTop());
  f.PaddingLeft = RoundPoints(borders->DistanceFromLeft());
  f.PaddingBottom = RoundPoints(borders->DistanceFromBottom());
  f.PaddingRight = RoundPoints(borders->DistanceFromRight());
}

void ReadFrameShading(TFrameFormat& f, word::Frame& s) {
  auto shading = s.Shading();
  f.ShadingColor = shading->ForegroundPatternColor();
  f.ShadingTexture = shading->Texture();
}

TPageMargins ReadPageMargins(Conversion& cv, word::Document& document) {
  TPageMargins m;
  try {
    auto sections = document.Sections();
    for (int i = 1; i <= sections->Count(); ++i) {
      try {
        auto ps = sections->Item(i)->PageSetup();
        // Whole points, rounded down; a size no page has is kept within what an int holds.
        const auto points = [](float v) {
          return std::isfinite(v) ? static_cast<int>(std::clamp(std::floor(static_cast<double>(v)), -1e9, 1e9)) : 0;
        };
        m.PageWidth = points(ps->PageWidth());
        m.PageHeight = points(ps->PageHeight());
        m.TopMargin = points(ps->TopMargin());
        m.LeftMargin = points(ps->LeftMargin());
        m.RightMargin = points(ps->RightMargin());
        m.BottomMargin = points(ps->BottomMargin());
        return m;
      } catch (const word::Error& e) {
        DebugOutError(u"Page setup of the selection not read", e);
      }
    }
  } catch (const word::Error& e) {
    DebugOutError(u"Page setup not read", e);
  }
  m = {595, 842, 85, 42, 57, 57};
  AddReportItem(cv, ReportKind::ItemProblem, EngineMsg("sUnableObtainPageMargins"));
  return m;
}

void ReadCellFormat(TParagraphInfo& info, const word::Range::CellsAnswers& cells) {
  info.CellVerticalAlignment = cells.alignment;
  // Automatic shading (a negative colour) is the page's white.
  info.CellBackgroundColor = cells.background >= 0 ? cells.background : 0xFFFFFF;
}

}  // namespace brv
