#include "engine/paragraph/para_emit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/alg_state.h"
#include "engine/paragraph/char_format.h"
#include "engine/output/code_layout.h"
#include "engine/conversion_context.h"
#include "engine/engine_messages.h"
#include "engine/output/escape_table.h"
#include "engine/walk/field_codes.h"
#include "engine/paragraph/formatting_reader.h"
#include "engine/paragraph/formatting_word.h"
#include "engine/output/html_strings.h"
#include "engine/output/html_writer.h"
#include "engine/walk/note_links.h"
#include "engine/output/output_writer.h"
#include "engine/walk/paragraph_content.h"
#include "engine/paragraph/para_format.h"
#include "engine/images/pictures.h"
#include "engine/scope_guard.h"
#include "engine/walk/scripts.h"
#include "engine/walk/structure.h"
#include "engine/style/style_sheet.h"
#include "engine/walk/word_walk.h"
#include "platform/strings.h"
#include "services/debug_trace.h"

namespace brv {
namespace {

// The marks that may end a paragraph's text; only the last unit is the paragraph's own
// mark (a page break inside the text is written).
bool IsMark(char16_t c) { return c == 7 || c == 12 || c == 13; }
// Units that write nothing wherever they stand.
bool IsCellOrParagraphMark(char16_t c) { return c == 7 || c == 13; }

// Character units read at a time by the walk of a paragraph.
constexpr std::size_t kUnitBatch = 4096;

// A field written as a block element: the paragraph's content up to RunEnd is one
// paragraph, the one from NextRun (npos: none) another, Html stands between them.
struct BlockSplit {
  std::size_t RunEnd = 0;
  std::string Html;
  std::size_t NextRun = std::string::npos;
  // The start tags that begin the next part again.
  std::size_t Reopened = 0;
};

// State of the character walk of one paragraph.
struct CharWalk {
  std::string out;
  char16_t prev = 0;
  int column = 0;
  int tabDistance = 1;
  int fieldNesting = 0;
  std::size_t fieldStart = 0;
  // The outermost open field was written as a block.
  bool fieldIsBlock = false;
  std::vector<BlockSplit> blocks;
  char16_t pendingHigh = 0;
  int count = 0;
  bool picture = false;  // an img element was written
};

// The end tags of the inline elements open in the paragraph, innermost first, and
// their start tags again: a block element between two parts of a paragraph stands
// outside them, and the second part goes on with the same elements.
// An element that anchors a bookmark starts again without its name, which stands
// once in a page.
std::string OpenInlineEndTags() {
  std::string html;
  for (int i = State.TagTop; i >= 1; --i) {
    const TTagInfo& e = State.TagStack[static_cast<std::size_t>(i)];
    html += e.CloseTag;
    if (!e.Bookmark.empty()) State.WrittenAnchors.insert(e.Bookmark);
  }
  return html;
}
std::string OpenInlineStartTags() {
  std::string html;
  for (int i = 1; i <= State.TagTop; ++i) {
    const TTagInfo& e = State.TagStack[static_cast<std::size_t>(i)];
    std::string open = e.OpenTag;
    if (!e.Bookmark.empty()) {
      const std::string value = "=" + QuoteAttrValue(EscapeText(e.Bookmark));
      for (const std::string* name : {&State.AnchorAttr, &State.CompatAnchorAttr}) {
        if (name->empty()) continue;
        const std::string attribute = " " + *name + value;
        if (const std::size_t at = open.find(attribute); at != std::string::npos) open.erase(at, attribute.size());
      }
    }
    html += open;
  }
  return html;
}

// The field whose start mark is the character's range (fields around it meet the
// range too, and come first).
std::shared_ptr<word::Field> FieldStartingAt(word::Range& charRange) {
  auto fields = charRange.Fields()->Enumerate().items;
  if (fields.empty()) return nullptr;
  const std::shared_ptr<word::Field>& last = fields.back();
  return last->WholeRange()->Start() == charRange.Start() ? last : nullptr;
}

// What a field writes at its start mark; a block ends the paragraph's part here.
void FieldStart(CharWalk& w, word::Range& charRange) {
  try {
    auto field = FieldStartingAt(charRange);
    if (!field) return;
    bool isBlock = false;
    std::string html = WriteFieldHtml(*field, isBlock);
    // A blank after what the field wrote is the first one.
    if (!html.empty()) w.prev = 0;
    if (!isBlock) {
      w.out += html;
      return;
    }
    w.out += OpenInlineEndTags();
    w.blocks.push_back({w.out.size(), std::move(html), std::string::npos});
    w.fieldIsBlock = true;
  } catch (const word::Error& e) {
    // A field that cannot be read writes nothing of its own.
    DebugOutError(u"Field not read", e);
  }
}

// Ruby of a phonetic guide that ends at this character, in the character's size
// and the runs' font.
std::string RubyForCharacter(word::Range& charRange) {
  try {
    auto fields = charRange.Fields();
    if (fields->Count() != 1) return {};
    const std::u16string code = fields->Item(1)->Code()->Text();
    const TFontInfo& level = CurrentFontLevel();
    const TFontInfo& current = State.RunFonts[static_cast<std::size_t>(State.FontInfoIndex)];
    const int size = current.Size != kUndefined ? current.Size : level.Size;
    TPhoneticGuideParams guide;
    if (!ParsePhoneticGuide(code, guide, size)) return {};
    return WriteRuby(guide, size, level.Name.empty() ? current.Name : level.Name);
  } catch (const word::Error&) {
    return {};
  }
}

// A unit's output bytes appended. Units below 256 (most text) are read from the
// table in place.
inline void AppendEscaped(std::string& out, char16_t c) {
  if (c < 256)
    AppendEscapeEntry(out, State.EscapeLow.data() + static_cast<std::size_t>(c) * kEscapeEntrySize);
  else
    out += EscapeEntry(c);
}

// Counts a unit; every so many the pending requests are looked at.
void CountUnit(CharWalk& w) {
  if (++w.count % (State.InFootnotes || State.InEndnotes ? 10 : 100) == 0) RequestCheck();
}

// A unit outside fields and surrogate pairs that is no control character, no
// second blank and no symbol placeholder: its bytes are all it gives.
bool IsPlainUnit(const CharWalk& w, char16_t c) {
  return (c > u' ' || (c == u' ' && w.prev != u' ')) && c != 40 && c != 42 && (c < 0xD800 || c > 0xDBFF) &&
         w.pendingHigh == 0 && w.fieldNesting == 0;
}

// The link of the note whose reference (or, in the notes, whose own mark) the
// character is; false when it is none.
bool EmitNoteMark(CharWalk& w, char16_t c, word::Range& charRange) {
  NoteMark mark;
  try {
    auto footnotes = charRange.Footnotes();
    if (footnotes->Count() > 0) {
      mark = MakeFootnoteMark(State.InFootnotes, footnotes->Item(1)->Index(), c);
    } else {
      auto endnotes = charRange.Endnotes();
      if (endnotes->Count() == 0) return false;
      mark = MakeEndnoteMark(State.InEndnotes, endnotes->Item(1)->Index(), c);
    }
  } catch (const word::Error&) {
    return false;
  }
  w.out += mark.Html;
  if (!mark.ExtraHtml.empty()) State.NoteExtraHtml = mark.ExtraHtml;
  return true;
}

void EmitCharacter(CharWalk& w, char16_t c, word::Range* charRange) {
  CountUnit(w);
  if (w.pendingHigh) {
    const char16_t pair[2] = {w.pendingHigh, c};
    w.pendingHigh = 0;
    if (w.fieldNesting == 0) w.out += EscapeText(std::u16string_view(pair, 2));
    w.prev = c;
    ++w.column;
    return;
  }
  if (c >= 0xD800 && c <= 0xDBFF) {
    w.pendingHigh = c;
    return;
  }
  if (c == 19) {
    if (w.fieldNesting == 0) {
      w.fieldIsBlock = false;
      if (charRange) FieldStart(w, *charRange);
      w.fieldStart = w.out.size();
    }
    ++w.fieldNesting;
    return;
  }
  if (c == 21) {
    // The field's code and result (nested fields included) give way to what its
    // start wrote.
    if (w.fieldNesting > 0 && --w.fieldNesting == 0) {
      w.out.resize(w.fieldStart);
      if (w.fieldIsBlock) {
        w.blocks.back().NextRun = w.out.size();
        w.out += OpenInlineStartTags();
        w.blocks.back().Reopened = w.out.size() - w.blocks.back().NextRun;
        w.fieldIsBlock = false;
      }
      if (charRange) {
        const std::string ruby = RubyForCharacter(*charRange);
        if (!ruby.empty()) w.prev = 0;
        w.out += ruby;
      }
    }
    return;
  }
  if (w.fieldNesting > 0) return;
  if (c == u' ' && w.prev == u' ') {
    if (Opt().SecondSpaceAsNBSP) {
      w.out += EscapeEntry(0);
      w.prev = 0;
    }
    ++w.column;
    return;
  }
  w.prev = c;
  switch (c) {
    case 1:
      if (charRange && !Opt().DontSaveImages && !State.ImagesFolder.empty()) {
        w.out += EmitPicture(*charRange);
        w.picture = true;
      }
      return;
    case 2:
      if (charRange) EmitNoteMark(w, c, *charRange);
      return;
    case 42:
      // A custom note mark; any other "*" is itself.
      if (!charRange || !EmitNoteMark(w, c, *charRange)) {
        AppendEscaped(w.out, c);
        ++w.column;
      }
      return;
    case 9:
      if (Opt().TabAsSpace) {
        w.out += EscapeEntry(9);
      } else {
        const int dist = std::max(1, w.tabDistance);
        const int n = static_cast<int>(std::lrint((dist - w.column % dist) * 1.6));
        for (int i = 0; i < n; ++i) w.out += "&nbsp;";
        w.column += dist - w.column % dist;
      }
      return;
    case 11:
    case 12:
      w.out += EscapeEntry(c);
      w.column = 0;
      return;
    case 40: {
      char16_t real = c;
      if (!Opt().NoSpecialCharactersInSymbolFont && charRange) real = SymbolCharacter(*charRange, c);
      const std::u16string one(1, real);
      std::string text = EscapeText(one);
      const std::u16string& special = Opt().SpecialCharsFont;
      const std::u16string& font = State.RunFonts[static_cast<std::size_t>(State.FontInfoIndex)].Name;
      if (real != c && !special.empty() && special != font) {
        // HTML5 has no font element: the face goes into a span's CSS there.
        if (Opt().OutputFormat == TOutputFormat::ofHTML50) {
          std::u16string quoted;
          for (char16_t q : special) {
            if (q == u'\'' || q == u'\\') quoted += u'\\';
            quoted += q;
          }
          text = MakeElementW("span", one, "style",
                              from_utf8(CssDeclaration("font-family", "'" + to_utf8(quoted) + "'", "")));
        } else {
          text = MakeElementW("font", one, "face", special);
        }
      }
      w.out += text;
      ++w.column;
      return;
    }
    default:
      AppendEscaped(w.out, c);
      ++w.column;
  }
}

// Tab stops are this many characters apart: the first tab stop (Word's default
// of half an inch when there is none or it is unknown) in characters of the font.
int TabDistance(int tabPosition, int fontSize) {
  const int pos = (tabPosition <= 0 || tabPosition == kUndefined || tabPosition > 1584) ? 36 : tabPosition;
  const int size = (fontSize <= 0 || fontSize == kUndefined) ? 12 : fontSize;
  return pos * 5 / std::max(1, 2 * size) + 1;
}

// Writes the paragraph's attributes (each with its blank) into the start tag of
// the list item opened for it, unless the item carries one of them already: an
// element may not have an attribute twice.
bool MergeIntoListItem(const std::string& attributes) {
  std::string& item = State.ListItemTag;
  if (item.empty() || attributes.size() < 2) return false;
  for (const char* name : {" class=", " style="})
    if (attributes.find(name) != std::string::npos && item.find(name) != std::string::npos) return false;
  if (!AppendToPreviousTag(std::string_view(attributes).substr(1))) return false;
  item.insert(item.size() - 1, attributes);
  return true;
}

// The paragraph's parts between the block elements of its fields, each with the
// paragraph's tags. The parts after the first open with the start tag and the
// parts before the last end with the end tag; the inline elements (and the span
// of the underline, when it is one of them) are ended and started again inside
// the parts. An empty part, and a last part of tags alone, are left out.
template <class Placed>
std::string PlaceAroundBlocks(const CharWalk& w, const std::string& startTag, const std::string& endTag,
                              const ParagraphSpan* stackSpan, bool inList, const Placed& placedWith) {
  std::string innerStart = startTag, innerEnd = endTag;
  if (stackSpan && !stackSpan->OpenTag.empty()) {
    if (const std::size_t at = innerStart.find(stackSpan->OpenTag); at != std::string::npos)
      innerStart.erase(at, stackSpan->OpenTag.size());
    if (const std::size_t at = innerEnd.rfind(stackSpan->CloseTag); at != std::string::npos)
      innerEnd.erase(at, stackSpan->CloseTag.size());
  }
  std::string html;
  const std::string* start = &startTag;
  std::size_t from = 0;
  for (const BlockSplit& block : w.blocks) {
    const std::string part = w.out.substr(from, block.RunEnd - from);
    if (!part.empty()) html += placedWith(*start, part, innerEnd);
    html += inList ? BeginContentLine(block.Html) : BeginLine(block.Html);
    start = &innerStart;
    from = block.NextRun;
    if (from == std::string::npos) return html;
  }
  // Tags alone after the last block, which anchor nothing, only end what that part
  // started again.
  const std::string_view rest = std::string_view(w.out).substr(from + w.blocks.back().Reopened);
  if (IsOnlyTags(rest) && rest.find(" " + State.AnchorAttr + "=") == std::string_view::npos) return html;
  return html + placedWith(*start, w.out.substr(from), endTag);
}

}  // namespace

std::string EmitParagraph(word::Paragraph& paragraph, const std::u16string* knownText, word::Range* knownRange,
                          bool linksAdded) {
  const TOpt& o = Opt();
  State.TagTop = 0;
  State.TagStack[0] = TTagInfo();
  std::shared_ptr<word::Range> ownRange;
  word::Range* range = knownRange;
  if (!range) {
    ownRange = paragraph.Range();
    range = ownRange.get();
  }
  std::u16string readText;
  const std::u16string& text = knownText ? *knownText : (readText = range->Text());
  const TParagraphInfo& info = State.ParaInfos[static_cast<std::size_t>(State.ParaInfoIndex)];

  // Element and class from the style.
  WordStyle style;
  try {
    style = ParagraphStyleOf(paragraph);
  } catch (const word::Error&) {
    if (auto doc = range->Document()) style = NormalStyleOf(*doc);
  }
  const ParagraphElement tc = ParagraphElementOf(style);
  const bool inList = info.ListType != 0;
  // The list item opened for this paragraph may take its attributes instead.
  const bool mergeWithItem = inList && o.ParaClear.MergeAttributesWithLI && o.ParaClear.DontUseSinglePinLI &&
                             !State.ListItemTag.empty();
  std::string startTag, endTag;
  if (!tc.Class.empty() && o.ParaClear.ProcessClass &&
      !(mergeWithItem && MergeIntoListItem(" class=" + QuoteAttrValue(tc.Class.substr(1)))))
    MakeTag(startTag, endTag, tc.Element, "class", tc.Class.substr(1));
  else
    MakeTag(startTag, endTag, tc.Element);
  startTag = TrimTagEnd(startTag);

  // Without a style sheet, everything inline: a plain paragraph or a heading carries
  // every defined property when asked to; any other style, whose class has no rule,
  // is written as its difference from Normal.
  const bool inlineAll = o.DontIncludeStyles && o.InlineStylesEverwhere;
  const bool heading = IsHeadingTagOrClass(tc.Class, tc.Element);
  const bool defaultsInline = inlineAll && ((ascii_equal_ci(tc.Element, "p") && o.InlineDefaultStyle) ||
                                            (heading && o.InlineHeadingsStyle));
  if (inlineAll && !defaultsInline && !heading) {
    try {
      if (auto doc = range->Document()) style = NormalStyleOf(*doc);
    } catch (const word::Error&) {
      // The paragraph's own style stays the base.
    }
  }

  // Paragraph CSS: what differs from the style.
  TParagraphInfo styleInfo = CurrentParaLevel();
  if (defaultsInline)
    ResetParagraphInfo(styleInfo);
  else
    ReadStyleParagraphFormat(styleInfo, style);
  // Outside tables the document's defaults, which no rule carries, come first.
  std::string css = inlineAll && info.TableNesting == 0 ? State.DefaultFontCss : std::string();
  css += ParagraphFormatToCss(styleInfo, info);

  // Fonts: the style's and the paragraph's (without its mark), against the current level.
  auto fontRange = range->Duplicate();
  if (!text.empty() && IsMark(text.back())) fontRange->SetEnd(std::max(fontRange->Start(), fontRange->End() - 1));
  // The paragraph's links, REF fields and bookmarks, found once for its font and
  // for its characters.
  const CharacterLinkScope linkScope(fontRange);
  const bool first = !State.FirstParagraphDone;
  State.FirstParagraphDone = true;
  TFontInfo styleFont = CurrentFontLevel();
  ReadFontFormat(styleFont, style.Font, true, first);
  TFontInfo paraFont = CurrentFontLevel();
  ReadFontFormat(paraFont, FontOf(*fontRange), true, first, nullptr, fontRange.get());
  // A bookmark right after the last character lies in no character's range: it
  // is taken from the paragraph's end and anchored after the characters.
  std::u16string endBookmark;
  std::vector<std::u16string> moreEndBookmarks;
  if (o.FontClear.ProcessBookmarks) {
    try {
      for (const auto& name : fontRange->bookmark_names_at_end()) {
        if (!NeedBookmarkAnchor(name)) continue;
        if (endBookmark.empty())
          endBookmark = name;
        else
          moreEndBookmarks.push_back(name);
      }
    } catch (const word::Error& e) {
      AddReportItem(3, EngineMsgFmt("sErrorProcessingBookmark", {from_utf8(e.what())}));
    }
    // The runs' level then carries a bookmark, so the characters are read for it.
    if (!endBookmark.empty() && paraFont.BookmarkName.empty()) {
      paraFont.BookmarkName = endBookmark;
      paraFont.BookmarkCount = 1;
    }
  }
  // The span that carries the style's bottom-border underline (a block cannot).
  const std::string spanClass = tc.Class.size() > 1 && tc.Class[0] == '.' ? tc.Class.substr(1) : tc.Element;
  const ParagraphSpan span = OpenParagraphSpan(spanClass);
  if (UnderlineAsBorder(styleFont)) styleFont.BorderUnderline = true;
  if (!o.ParaClear.DontMergeFontParamsWithP) {
    TFontInfo fontBase = styleFont;
    if (defaultsInline) ResetFontInfo(fontBase, false);
    css += FontFormatToCss(fontBase, paraFont, true);
  }

  // What the block cannot carry (underline and background, or with separate
  // font elements every property) becomes elements around the whole paragraph,
  // compared with the style's font.
  std::string paraOpen, paraClose;
  {
    TFontInfo& base = CurrentFontLevel();
    TFontInfo savedBase = std::move(base);
    base = styleFont;
    const int savedIndex = State.FontInfoIndex;
    State.RunFonts[static_cast<std::size_t>(1 - State.FontInfoIndex)] = styleFont;
    State.RunFonts[static_cast<std::size_t>(State.FontInfoIndex)] = paraFont;
    const int savedTop = State.TagTop;
    const bool keepOpen = o.ParaClear.DontMergeFontParamsWithP;
    paraOpen = WriteRunFormatting(keepOpen, !keepOpen, true);
    paraClose = CloseInlineElements(savedTop);
    // The paragraph's own underline and its border form are the runs' base.
    paraFont.BorderUnderline = paraFont.BorderUnderline || CurrentFontLevel().BorderUnderline;
    base = std::move(savedBase);
    State.FontInfoIndex = savedIndex;
  }
  // With elements around the paragraph, the wrapper stays outside them for good;
  // otherwise it stays on the stack, where an underline change may end it.
  bool wrapperOnStack = span.IsStackEntry && paraOpen.empty();
  if (span.IsStackEntry && !wrapperOnStack) State.TagTop = 0;

  // The runs' level: what varies inside the paragraph is read per character,
  // against the style's value.
  PushFontLevel();
  TFontInfo& level = CurrentFontLevel();
  level = std::move(paraFont);
  BuildFontReadOrder(false, false);
  if (linksAdded) ReadLinkStyleValues();
  FillUndefinedFont(level, styleFont);
  if (level.BackgroundColor == kUndefined) level.BackgroundColor = styleFont.BackgroundColor;
  if (level.Subscript == kUndefined) level.Subscript = styleFont.Subscript;
  ClearFontLinkTexts(level);
  level.BookmarkName.clear();

  if (!css.empty()) {
    startTag += " style=";
    startTag += QuoteAttrValue(css);
  }
  // The element's own attributes, each with its blank.
  const std::string blockAttrs = startTag.substr(1 + FormatTagName(tc.Element).size());
  startTag.reserve(startTag.size() + 1 + span.OpenTag.size() + paraOpen.size());
  startTag += '>';
  startTag += span.OpenTag;
  startTag += paraOpen;
  State.TagStack[0].OpenTag = startTag;
  State.TagStack[0].CloseTag = endTag;

  CharWalk w;
  // Most units give one byte: the text's length saves the growing steps.
  w.out.reserve(text.size() + 16);
  w.tabDistance = TabDistance(info.TabPosition, level.Size);
  // Whether the paragraph has characters before its mark.
  const bool hasChars = text.size() > (!text.empty() && IsMark(text.back()) ? 1u : 0u);
  const TFontReadRow row = CurrentFontRow();
  // Fonts are read per character only for what varies inside the paragraph; the
  // character ranges are still needed for symbols, notes and links.
  const bool fontsRead = row[0] > 0;
  const bool perCharacter = fontsRead && hasChars;
  if (perCharacter) State.RunFonts[0] = State.RunFonts[1] = level;
  // Empty bookmarks where the paragraph begins that share the first character with
  // another bookmark are anchored before the text.
  if (perCharacter && o.FontClear.ProcessBookmarks) w.out += EmptyBookmarkAnchors(*fontRange, fontRange->Start());
  if (hasChars) {
    // A character whose formatting is that of the last one read, and whose links and
    // bookmarks (when they are read) come out the same, would read the same values
    // again and write nothing: it is not read.
    const bool fontsOnly = !RowHas(row, 8) && !RowHas(row, 14) && !RowHas(row, 15);
    bool sameAsRead = false;  // every unit since the last one read has its formatting
    int readKey = kLinksNotSettled;  // the link key of the unit last read
    // The formatting values of the unit last read: a unit with its formatting has the
    // same (it is read again only for its links and bookmarks).
    word::FontValues readValues;
    std::shared_ptr<word::Range> unitRange;
    // A long paragraph is read a batch of units at a time: it holds one batch, not a
    // unit for each of its characters, and the walk reaches its request checks at once.
    const auto characters = fontRange->Characters();
    word::CharacterUnitCursor cursor;
    std::vector<word::CharacterUnit> batch;
    while (characters->NextUnits(cursor, kUnitBatch, batch)) {
      for (const word::CharacterUnit& unit : batch) {
        // A unit's Range is made only for what needs one; the units share one object,
        // which nothing keeps beyond its unit.
        bool unitRangeSet = false;
        const auto rangeOfUnit = [&] {
          if (!unitRangeSet) {
            if (!unitRange)
              unitRange = word::Range::create(fontRange->model(), fontRange->story_id(), unit.start, unit.end);
            else
              unitRange->SetRange(unit.start, unit.end);
            unitRangeSet = true;
          }
          return unitRange.get();
        };
        sameAsRead = sameAsRead && unit.same_formatting;
        if (perCharacter && w.fieldNesting == 0) {
          const int key = fontsOnly ? -1 : CharacterLinkKey(unit.start, unit.end);
          // A unit that is not read keeps the current record as it is: a copy of it
          // would only be compared with itself.
          if (!(sameAsRead && key != kLinksNotSettled && key == readKey)) {
            State.FontInfoIndex = 1 - State.FontInfoIndex;
            TFontInfo& cur = State.RunFonts[static_cast<std::size_t>(State.FontInfoIndex)];
            // What is not in the row is the same for every character of the paragraph.
            cur = State.RunFonts[static_cast<std::size_t>(1 - State.FontInfoIndex)];
            bool undefined = false;
            word::Range* r = rangeOfUnit();
            if (!sameAsRead) readValues = FontOf(*r);
            ReadFontFormat(cur, readValues, false, false, &undefined, r, true);
            if (undefined) FillUndefinedFont(cur, State.RunFonts[static_cast<std::size_t>(1 - State.FontInfoIndex)]);
            w.out += WriteRunFormatting(false, false, false);
            sameAsRead = true;
            readKey = key;
          }
        }
        // Pictures, notes, symbols and fields are looked up in the character's range.
        const bool needsRange = std::any_of(unit.text.begin(), unit.text.end(), [](char16_t c) {
          return c == 1 || c == 2 || c == 40 || c == 42 || c == 19 || c == 21;
        });
        word::Range* charRange = needsRange ? rangeOfUnit() : nullptr;
        for (char16_t c : unit.text) {
          if (IsCellOrParagraphMark(c)) continue;
          if (IsPlainUnit(w, c)) {
            CountUnit(w);
            w.prev = c;
            AppendEscaped(w.out, c);
            ++w.column;
            continue;
          }
          EmitCharacter(w, c, charRange);
        }
      }
    }
  }
  if (fontsRead) {
    // The bookmark at the paragraph's end, unless the last character carried it.
    std::string endAnchor;
    const bool carried =
        perCharacter && State.RunFonts[static_cast<std::size_t>(State.FontInfoIndex)].BookmarkName == endBookmark;
    if (!endBookmark.empty() && !carried && NeedBookmarkAnchor(endBookmark)) {
      endAnchor = EmptyAnchor(endBookmark);
      State.WrittenAnchors.insert(endBookmark);
    }
    // And the empty bookmarks no character carried.
    if (o.FontClear.ProcessBookmarks) endAnchor += EmptyBookmarkAnchors(*fontRange, -1, moreEndBookmarks);
    // An a element may not stand inside another: inside a link or another bookmark's
    // anchor, the anchor follows their end.
    bool anchorOpen = false;
    for (int i = State.TagTop; i >= 1; --i) {
      const int key = State.TagStack[static_cast<std::size_t>(i)].Key;
      if (key == 8 || key == 15) anchorOpen = true;
    }
    if (!anchorOpen) w.out += endAnchor;
    if (perCharacter) w.out += CloseInlineElements(wrapperOnStack ? 1 : 0);
    if (anchorOpen) w.out += endAnchor;
  }
  PopFontLevel();
  // The wrapper is ended once: by an underline change inside, or here.
  if (wrapperOnStack && (State.TagTop < 1 || State.TagStack[1].Key != 3 || State.TagStack[1].OpenTag != span.OpenTag))
    endTag = paraClose + endTag;
  else
    endTag = paraClose + span.CloseTag + endTag;
  State.TagTop = 0;

  // A list item's one paragraph, and a division without attributes, need no
  // element of their own.
  const auto withoutEnd = [](const std::string& tags, const std::string& end) {
    return tags.substr(0, tags.size() - std::min(tags.size(), end.size()));
  };
  if (inList && o.ParaClear.DontUseSinglePinLI && ascii_equal_ci(tc.Element, "p")) {
    const std::string pEnd = MakeCloseTag("p");
    if (startTag == "<" + FormatTagName("p") + ">") {
      startTag.clear();
      endTag = withoutEnd(endTag, pEnd);
    } else if (!blockAttrs.empty() && paraOpen.empty()) {
      if (mergeWithItem && MergeIntoListItem(blockAttrs)) {
        startTag = span.OpenTag;
        endTag = withoutEnd(endTag, pEnd);
      } else {
        // A division may stand in a list item where a lone paragraph is not wanted.
        startTag = "<" + FormatTagName("div") + blockAttrs + ">" + span.OpenTag;
        endTag = withoutEnd(endTag, pEnd) + MakeCloseTag("div");
      }
    }
  }
  DropBareDivision(startTag, endTag, inList || (!text.empty() && text.back() == 7));

  std::string html;
  // In a list item the content follows the item's start tag on its line.
  const auto placedWith = [&](const std::string& start, const std::string& content, const std::string& end) {
    if (!inList) {
      std::string line = BeginLineWithRoom(start, content.size() + end.size());
      line += content;
      line += end;
      return line;
    }
    return start.empty() ? BeginContentLine(content) + end : BeginContentLine(start) + content + end;
  };
  const auto placed = [&](const std::string& start, const std::string& content) {
    return placedWith(start, content, endTag);
  };
  if (w.out.empty() && w.blocks.empty()) {
    if (o.ParaClear.EmptyParagraphOptions != TEmptyParagraphOptions::epoLeaveAsIs) {
      const std::string filler = EmptyFiller(false);
      if (!filler.empty()) html = inList ? BeginContentLine(filler) : BeginLine(filler);
    } else if (o.ParaClear.ZeroMarginsForEmptyPars && endTag == "</" + FormatTagName("p") + ">") {
      html = BeginLine("<" + FormatTagName("p") + " style=\"margin: 0;\">") + "&nbsp;" + endTag;
    } else {
      html = placed(startTag, "&nbsp;");
    }
    return html;
  }
  State.EmptyParagraphRun = false;
  // Markup alone would leave the paragraph without height; a picture gives it one.
  if (w.blocks.empty()) {
    if (fontsRead && !w.picture && IsOnlyTags(w.out)) w.out += "&nbsp;";
    html = placed(startTag, w.out);
  } else {
    html = PlaceAroundBlocks(w, startTag, endTag, wrapperOnStack ? &span : nullptr, inList, placedWith);
  }
  if (!text.empty() && text.back() == 12) html += MakeEmptyTag("br");
  return html;
}

void DropBareDivision(std::string& startTag, std::string& endTag, bool endsCellOrInList) {
  if (!ascii_equal_ci(startTag, "<div>")) return;
  startTag.clear();
  endTag = endsCellOrInList ? std::string() : MakeEmptyTag("br");
}

char16_t SymbolCharacter(word::Range& range, char16_t given) {
  if (!State.App) return given;
  word::VirtualClipboard& clipboard = State.App->clipboard();
  TClpbData saved;
  SaveRestoreClipboard(clipboard, saved, false);
  ScopeGuard restore([&] { SaveRestoreClipboard(clipboard, saved, true); });
  try {
    range.Copy();
  } catch (const word::Error&) {
    State.ClipboardFailed = true;
    return given;
  }
  const std::u16string text = clipboard.UnicodeText();
  return text.size() == 1 ? text[0] : given;
}

bool AppendToPreviousTag(std::string_view text) {
  if (!State.BufferStream) return false;
  BodyBuffer& buffer = *State.BufferStream;
  const bool utf16 = IsUtf16Output();
  const bool bigEndian = utf16 && ((Opt().OutputEncoding >> 24) & 0x50u) != 0;
  const std::size_t unit = utf16 ? 2 : 1;
  const std::string tail = buffer.Tail(4096);
  // The tail starts on a unit boundary: the buffer only ever holds whole units.
  std::size_t found = std::string::npos;
  for (std::size_t i = tail.size(); i >= unit; i -= unit) {
    const std::size_t at = i - unit;
    const bool isEnd = utf16 ? (bigEndian ? tail[at] == 0 && tail[at + 1] == '>' : tail[at] == '>' && tail[at + 1] == 0)
                             : tail[at] == '>';
    if (isEnd) {
      found = at;
      break;
    }
  }
  if (found == std::string::npos) return false;
  const std::string rest = tail.substr(found + unit);
  buffer.Truncate(buffer.Size() - (tail.size() - found));
  WriteToBufferFile(" " + std::string(text) + ">");
  buffer.Write(rest);
  return true;
}

bool AppendAttributeToPreviousTag(std::string_view name, std::string_view value) {
  return AppendToPreviousTag(std::string(name) + "=" + QuoteAttrValue(value));
}

}  // namespace brv
