#include "engine/paragraph/para_emit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

#include "engine/conversion.h"
#include "engine/conversion_context.h"
#include "engine/engine_messages.h"
#include "engine/format/char_format.h"
#include "engine/format/field_codes.h"
#include "engine/format/formatting_reader.h"
#include "engine/format/formatting_word.h"
#include "engine/format/para_format.h"
#include "engine/images/pictures.h"
#include "engine/output/code_layout.h"
#include "engine/output/escape_table.h"
#include "engine/output/html_strings.h"
#include "engine/output/html_writer.h"
#include "engine/output/output_writer.h"
#include "engine/paragraph/note_links.h"
#include "engine/paragraph/paragraph_content.h"
#include "engine/paragraph/scripts.h"
#include "engine/scope_guard.h"
#include "engine/style/style_sheet.h"
#include "engine/word_walk.h"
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
std::string OpenInlineEndTags(Conversion& cv) {
  std::string html;
  for (int i = cv.TagTop; i >= 1; --i) {
    const TTagInfo& e = cv.TagStack[static_cast<std::size_t>(i)];
    html += e.CloseTag;
    if (!e.Bookmark.empty()) cv.Anchors.Written.insert(e.Bookmark);
  }
  return html;
}
std::string OpenInlineStartTags(Conversion& cv) {
  std::string html;
  for (int i = 1; i <= cv.TagTop; ++i) {
    const TTagInfo& e = cv.TagStack[static_cast<std::size_t>(i)];
    std::string open = e.OpenTag;
    if (!e.Bookmark.empty()) {
      const std::string value = "=" + QuoteAttrValue(cv, EscapeText(cv, e.Bookmark));
      for (const std::string* name : {&cv.Tokens.AnchorAttr, &cv.Tokens.CompatAnchorAttr}) {
        if (name->empty()) continue;
        const std::string attribute = " " + *name + value;
        if (const std::size_t at = open.find(attribute); at != std::string::npos) open.erase(at, attribute.size());
      }
    }
    html += open;
  }
  return html;
}

// --- Reading ---------------------------------------------------------------------------

// What one character that needs Word for its output gives, read before it is written.
struct CharacterRead {
  std::size_t At = 0;    // the character's index in its unit's text
  std::string Html;      // what a field writes at its start mark, or a picture
  bool IsBlock = false;  // the field is written as a block
  // The code of the phonetic guide that ends at the character.
  std::optional<std::u16string> RubyCode;
  bool Endnote = false;  // with NoteIndex > 0: the note is an endnote
  int NoteIndex = 0;     // the note whose mark the character is (0: none)
  char16_t Symbol = 0;   // the real character of a symbol
};

// One unit of the paragraph's characters as read.
struct UnitRead {
  std::u16string_view Text;
  // Font is the unit's formatting; otherwise it has that of the unit written before.
  bool FontRead = false;
  TFontInfo Font;
  // Its characters that need Word, in order.
  std::vector<CharacterRead> Characters;
};

// What a character needs read from Word for its output.
enum class CharacterNeed { None, FieldStart, FieldEnd, Picture, Note, Symbol };

// Follows the fields and surrogate pairs of the characters as their writing does
// (EmitCharacter), so that exactly what the writing asks for is read.
struct CharacterScan {
  const Conversion& cv;
  int fieldNesting = 0;
  bool pendingHigh = false;

  CharacterNeed Next(char16_t c) {
    if (IsCellOrParagraphMark(c)) return CharacterNeed::None;
    if (pendingHigh) {
      pendingHigh = false;
      return CharacterNeed::None;
    }
    if (c >= 0xD800 && c <= 0xDBFF) {
      pendingHigh = true;
      return CharacterNeed::None;
    }
    if (c == 19) return fieldNesting++ == 0 ? CharacterNeed::FieldStart : CharacterNeed::None;
    if (c == 21) return fieldNesting > 0 && --fieldNesting == 0 ? CharacterNeed::FieldEnd : CharacterNeed::None;
    if (fieldNesting > 0) return CharacterNeed::None;
    switch (c) {
      case 1:
        return !cv.opt().DontSaveImages && !cv.Images.Folder.empty() ? CharacterNeed::Picture : CharacterNeed::None;
      case 2:
      case 42:
        return CharacterNeed::Note;
      case 40:
        return cv.opt().NoSpecialCharactersInSymbolFont ? CharacterNeed::None : CharacterNeed::Symbol;
      default:
        return CharacterNeed::None;
    }
  }
};

// The field whose start mark is the character's range (fields around it meet the
// range too, and come first).
std::shared_ptr<word::Field> FieldStartingAt(word::Range& charRange) {
  auto fields = charRange.Fields()->Enumerate().items;
  if (fields.empty()) return nullptr;
  const std::shared_ptr<word::Field>& last = fields.back();
  return last->WholeRange()->Start() == charRange.Start() ? last : nullptr;
}

void ReadCharacter(Conversion& cv, CharacterRead& r, CharacterNeed need, char16_t c, word::Range& charRange) {
  switch (need) {
    case CharacterNeed::FieldStart:
      try {
        auto field = FieldStartingAt(charRange);
        if (!field) return;
        bool isBlock = false;
        r.Html = WriteFieldHtml(cv, *field, isBlock);
        r.IsBlock = isBlock;
      } catch (const word::Error& e) {
        // A field that cannot be read writes nothing of its own.
        DebugOutError(u"Field not read", e);
      }
      return;
    case CharacterNeed::FieldEnd:
      try {
        auto fields = charRange.Fields();
        if (fields->Count() == 1) r.RubyCode = fields->Item(1)->Code()->Text();
      } catch (const word::Error&) {
        // A guide that cannot be read is written as no ruby.
        r.RubyCode.reset();
      }
      return;
    case CharacterNeed::Picture:
      r.Html = EmitPicture(cv, charRange);
      return;
    case CharacterNeed::Note:
      try {
        auto footnotes = charRange.Footnotes();
        if (footnotes->Count() > 0) {
          r.NoteIndex = footnotes->Item(1)->Index();
          return;
        }
        auto endnotes = charRange.Endnotes();
        if (endnotes->Count() == 0) return;
        r.NoteIndex = endnotes->Item(1)->Index();
        r.Endnote = true;
      } catch (const word::Error&) {
        // An unreadable note's mark is an ordinary character.
        r.NoteIndex = 0;
      }
      return;
    case CharacterNeed::Symbol:
      r.Symbol = SymbolCharacter(cv, charRange, c);
      return;
    case CharacterNeed::None:
      return;
  }
}

// The bookmarks the range meets, in the order its Bookmarks lists them; those read
// before an error are kept.
std::vector<BookmarkSpan> ReadBookmarkSpans(Conversion& cv, word::Range& range) {
  std::vector<BookmarkSpan> out;
  try {
    if (!range.meets_bookmark()) return out;
    for (const auto& bookmark : range.Bookmarks()->Enumerate().items)
      out.push_back({bookmark->Start(), bookmark->End(), bookmark->Name()});
  } catch (const word::Error& e) {
    AddReportItem(cv, ReportKind::ItemProblem, EngineMsgFmt("sErrorProcessingBookmark", {from_utf8(e.what())}));
  }
  return out;
}

// --- Writing ---------------------------------------------------------------------------

// What a field writes at its start mark; a block ends the paragraph's part here.
void FieldStart(Conversion& cv, CharWalk& w, const CharacterRead& field) {
  // A blank after what the field wrote is the first one.
  if (!field.Html.empty()) w.prev = 0;
  if (!field.IsBlock) {
    w.out += field.Html;
    return;
  }
  w.out += OpenInlineEndTags(cv);
  w.blocks.push_back({w.out.size(), field.Html, std::string::npos});
  w.fieldIsBlock = true;
}

// Ruby of a phonetic guide that ends at this character, in the character's size
// and the runs' font.
std::string RubyForCharacter(Conversion& cv, const CharacterRead& r) {
  if (!r.RubyCode) return {};
  const TFontInfo& level = CurrentFontLevel(cv);
  const TFontInfo& current = cv.Formatting.RunFonts[static_cast<std::size_t>(cv.Formatting.FontInfoIndex)];
  const int size = current.Size != kUndefined ? current.Size : level.Size;
  TPhoneticGuideParams guide;
  if (!ParsePhoneticGuide(*r.RubyCode, guide, size)) return {};
  return WriteRuby(cv, guide, size, level.Name.empty() ? current.Name : level.Name);
}

// A unit's output bytes appended. Units below 256 (most text) are read from the
// table in place.
inline void AppendEscaped(Conversion& cv, std::string& out, char16_t c) {
  if (c < 256)
    AppendEscapeEntry(out, cv.Tokens.EscapeLow.data() + static_cast<std::size_t>(c) * kEscapeEntrySize);
  else
    out += EscapeEntry(cv, c);
}

// Counts a unit; every so many the pending requests are looked at.
void CountUnit(Conversion& cv, CharWalk& w) {
  if (++w.count % (cv.Walk.InFootnotes || cv.Walk.InEndnotes ? 10 : 100) == 0) RequestCheck(*cv.Requests);
}

// A unit outside fields and surrogate pairs that is no control character, no
// second blank and no symbol placeholder: its bytes are all it gives.
bool IsPlainUnit(const CharWalk& w, char16_t c) {
  return (c > u' ' || (c == u' ' && w.prev != u' ')) && c != 40 && c != 42 && (c < 0xD800 || c > 0xDBFF) &&
         w.pendingHigh == 0 && w.fieldNesting == 0;
}

// A link never stands inside another: the bookmark anchors open around a note's link
// end before it (their names stay there, as an empty anchor's would), and the elements
// opened inside them begin again (a start tag just written is taken back instead of
// being ended at once). The anchors' entries stay on the stack, emptied, so that the
// bookmarks' ends find them.
void EndAnchorsBeforeLink(Conversion& cv, std::string& out) {
  int lowest = 0;
  for (int i = 1; i <= cv.TagTop && lowest == 0; ++i) {
    const TTagInfo& e = cv.TagStack[static_cast<std::size_t>(i)];
    if (e.Key == 15 && !e.CloseTag.empty()) lowest = i;
  }
  if (lowest == 0) return;
  std::string& html = out;
  bool takeBack = true;
  for (int i = cv.TagTop; i >= lowest; --i) {
    const TTagInfo& e = cv.TagStack[static_cast<std::size_t>(i)];
    takeBack = takeBack && e.Key != 15 && !e.OpenTag.empty() && html.ends_with(e.OpenTag);
    if (takeBack)
      html.resize(html.size() - e.OpenTag.size());
    else
      html += e.CloseTag;
  }
  for (int i = lowest; i <= cv.TagTop; ++i) {
    TTagInfo& e = cv.TagStack[static_cast<std::size_t>(i)];
    if (e.Key != 15) {
      html += e.OpenTag;
      continue;
    }
    if (!e.Bookmark.empty()) cv.Anchors.Written.insert(e.Bookmark);
    e.OpenTag.clear();
    e.CloseTag.clear();
    e.Bookmark.clear();
  }
}

bool StartsLink(std::string_view html) {
  for (std::size_t at = html.find('<'); at != std::string_view::npos; at = html.find('<', at + 1))
    if (at + 2 < html.size() && (html[at + 1] == 'a' || html[at + 1] == 'A') && html[at + 2] == ' ') return true;
  return false;
}

// The link of the note whose reference (or, in the notes, whose own mark) the
// character is; false when it is none.
bool EmitNoteMark(Conversion& cv, CharWalk& w, char16_t c, const CharacterRead& note) {
  if (note.NoteIndex == 0) return false;
  const NoteMark mark = note.Endnote ? MakeEndnoteMark(cv, cv.Walk.InEndnotes, note.NoteIndex, c)
                                     : MakeFootnoteMark(cv, cv.Walk.InFootnotes, note.NoteIndex, c);
  if (StartsLink(mark.Html)) EndAnchorsBeforeLink(cv, w.out);
  w.out += mark.Html;
  if (!mark.ExtraHtml.empty()) cv.NoteExtraHtml = mark.ExtraHtml;
  return true;
}

// Read: what the character needs from Word, when it needs it.
void EmitCharacter(Conversion& cv, CharWalk& w, char16_t c, const CharacterRead* read) {
  CountUnit(cv, w);
  if (w.pendingHigh) {
    const char16_t pair[2] = {w.pendingHigh, c};
    w.pendingHigh = 0;
    if (w.fieldNesting == 0) w.out += EscapeText(cv, std::u16string_view(pair, 2));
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
      if (read) FieldStart(cv, w, *read);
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
        w.out += OpenInlineStartTags(cv);
        w.blocks.back().Reopened = w.out.size() - w.blocks.back().NextRun;
        w.fieldIsBlock = false;
      }
      if (read) {
        const std::string ruby = RubyForCharacter(cv, *read);
        if (!ruby.empty()) w.prev = 0;
        w.out += ruby;
      }
    }
    return;
  }
  if (w.fieldNesting > 0) return;
  if (c == u' ' && w.prev == u' ') {
    if (cv.opt().SecondSpaceAsNBSP) {
      w.out += EscapeEntry(cv, 0);
      w.prev = 0;
    }
    ++w.column;
    return;
  }
  w.prev = c;
  switch (c) {
    case 1:
      if (read) {
        w.out += read->Html;
        w.picture = true;
      }
      return;
    case 2:
      if (read) EmitNoteMark(cv, w, c, *read);
      return;
    case 42:
      // A custom note mark; any other "*" is itself.
      if (!read || !EmitNoteMark(cv, w, c, *read)) {
        AppendEscaped(cv, w.out, c);
        ++w.column;
      }
      return;
    case 9:
      if (cv.opt().TabAsSpace) {
        w.out += EscapeEntry(cv, 9);
      } else {
        const int dist = std::max(1, w.tabDistance);
        const int n = static_cast<int>(std::lrint((dist - w.column % dist) * 1.6));
        for (int i = 0; i < n; ++i) w.out += "&nbsp;";
        w.column += dist - w.column % dist;
      }
      return;
    case 11:
    case 12:
      w.out += EscapeEntry(cv, c);
      w.column = 0;
      return;
    case 40: {
      const char16_t real = read ? read->Symbol : c;
      const std::u16string one(1, real);
      std::string text = EscapeText(cv, one);
      const std::u16string& special = cv.opt().SpecialCharsFont;
      const std::u16string& font = cv.Formatting.RunFonts[static_cast<std::size_t>(cv.Formatting.FontInfoIndex)].Name;
      if (real != c && !special.empty() && special != font) {
        // HTML5 has no font element: the face goes into a span's CSS there.
        if (cv.opt().OutputFormat == TOutputFormat::ofHTML50) {
          std::u16string quoted;
          for (char16_t q : special) {
            if (q == u'\'' || q == u'\\') quoted += u'\\';
            quoted += q;
          }
          text = MakeElementW(cv, "span", one, "style",
                              from_utf8(CssDeclaration(cv, "font-family", "'" + to_utf8(quoted) + "'", "")));
        } else {
          text = MakeElementW(cv, "font", one, "face", special);
        }
      }
      w.out += text;
      ++w.column;
      return;
    }
    default:
      AppendEscaped(cv, w.out, c);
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
bool MergeIntoListItem(Conversion& cv, const std::string& attributes) {
  std::string& item = cv.Lists.ItemTag;
  if (item.empty() || attributes.size() < 2) return false;
  for (const char* name : {" class=", " style="})
    if (attributes.find(name) != std::string::npos && item.find(name) != std::string::npos) return false;
  if (!AppendToPreviousTag(cv, std::string_view(attributes).substr(1))) return false;
  item.insert(item.size() - 1, attributes);
  return true;
}

// The paragraph's parts between the block elements of its fields, each with the
// paragraph's tags. The parts after the first open with the start tag and the
// parts before the last end with the end tag; the inline elements (and the span
// of the underline, when it is one of them) are ended and started again inside
// the parts. An empty part, and a last part of tags alone, are left out.
template <class Placed>
std::string PlaceAroundBlocks(Conversion& cv, const CharWalk& w, const std::string& startTag, const std::string& endTag,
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
    html += inList ? BeginContentLine(cv, block.Html) : BeginLine(cv, block.Html);
    start = &innerStart;
    from = block.NextRun;
    if (from == std::string::npos) return html;
  }
  // Tags alone after the last block, which anchor nothing, only end what that part
  // started again.
  const std::string_view rest = std::string_view(w.out).substr(from + w.blocks.back().Reopened);
  if (IsOnlyTags(rest) && rest.find(" " + cv.Tokens.AnchorAttr + "=") == std::string_view::npos) return html;
  return html + placedWith(*start, w.out.substr(from), endTag);
}

// A paragraph as read from Word: all its writing needs but its characters.
struct ParagraphRead {
  std::u16string_view Text;  // the range's text, its mark included
  ParagraphElement Element;
  // Written with every defined property of its style, not its difference.
  bool DefaultsInline = false;
  TParagraphInfo StyleInfo;       // the style's paragraph format, the base of the CSS
  TFontInfo StyleFont, ParaFont;  // the style's font, the paragraph's (without its mark)
  int Start = 0;                  // where its characters begin
  // With bookmarks processed: those right after the last character, and all it meets.
  std::vector<std::u16string> EndBookmarks;
  std::vector<BookmarkSpan> Bookmarks;
  bool LinksAdded = false;
};

// Writes a paragraph from what was read: its block element when made, each unit of
// characters as it is given, the rest at the end.
class ParagraphWriter {
 public:
  ParagraphWriter(Conversion& cv, ParagraphRead read);
  // Whether the units' formatting is read and written.
  bool PerCharacter() const { return perCharacter_; }
  bool HasChars() const { return hasChars_; }
  // Takes the unit's font into the runs' records.
  void Unit(UnitRead& unit);
  std::string Finish();

 private:
  Conversion& cv_;
  ParagraphRead p_;
  const TOpt& o_;
  const TParagraphInfo& info_;
  bool inList_ = false, mergeWithItem_ = false;
  std::string startTag_, endTag_, blockAttrs_, paraOpen_, paraClose_;
  ParagraphSpan span_;
  bool wrapperOnStack_ = false;
  std::u16string endBookmark_;
  std::vector<std::u16string> moreEndBookmarks_;
  CharWalk w_;
  bool hasChars_ = false, fontsRead_ = false, perCharacter_ = false;
};

ParagraphWriter::ParagraphWriter(Conversion& cv, ParagraphRead read)
    : cv_(cv),
      p_(std::move(read)),
      o_(cv_.opt()),
      info_(cv_.Formatting.ParaInfos[static_cast<std::size_t>(cv_.Formatting.ParaInfoIndex)]) {
  const ParagraphElement& tc = p_.Element;
  inList_ = info_.ListType != 0;
  // The list item opened for this paragraph may take its attributes instead.
  mergeWithItem_ =
      inList_ && o_.ParaClear.MergeAttributesWithLI && o_.ParaClear.DontUseSinglePinLI && !cv_.Lists.ItemTag.empty();
  if (!tc.Class.empty() && o_.ParaClear.ProcessClass &&
      !(mergeWithItem_ && MergeIntoListItem(cv_, " class=" + QuoteAttrValue(cv_, tc.Class.substr(1)))))
    MakeTag(cv_, startTag_, endTag_, tc.Element, "class", tc.Class.substr(1));
  else
    MakeTag(cv_, startTag_, endTag_, tc.Element);
  startTag_ = TrimTagEnd(startTag_);
  // A right-to-left paragraph says so; in a list its item does.
  const bool rtl = IsRightToLeft(info_);
  if (rtl && !inList_) startTag_ += " dir=" + QuoteAttrValue(cv_, "rtl");

  // Paragraph CSS: what differs from the style. Without a style sheet and outside
  // tables the document's defaults, which no rule carries, come first.
  const bool inlineAll = o_.DontIncludeStyles && o_.InlineStylesEverwhere;
  std::string css = inlineAll && info_.TableNesting == 0 ? cv_.Styles.DefaultFontCss : std::string();
  css += ParagraphFormatToCss(cv_, p_.StyleInfo, info_);

  // A bookmark right after the last character lies in no character's range: it
  // is taken from the paragraph's end and anchored after the characters.
  TFontInfo& styleFont = p_.StyleFont;
  TFontInfo& paraFont = p_.ParaFont;
  if (o_.FontClear.ProcessBookmarks) {
    for (const auto& name : p_.EndBookmarks) {
      if (!NeedBookmarkAnchor(cv_, name)) continue;
      if (endBookmark_.empty())
        endBookmark_ = name;
      else
        moreEndBookmarks_.push_back(name);
    }
    // The runs' level then carries a bookmark, so the characters are read for it.
    if (!endBookmark_.empty() && paraFont.BookmarkName.empty()) {
      paraFont.BookmarkName = endBookmark_;
      paraFont.BookmarkCount = 1;
    }
  }
  // The span that carries the style's bottom-border underline (a block cannot).
  const std::string spanClass = tc.Class.size() > 1 && tc.Class[0] == '.' ? tc.Class.substr(1) : tc.Element;
  span_ = OpenParagraphSpan(cv_, spanClass);
  if (UnderlineAsBorder(cv_, styleFont)) styleFont.BorderUnderline = true;
  // A run's direction is written where it is not the paragraph's.
  styleFont.RightToLeft = rtl ? -1 : 0;
  if (!o_.ParaClear.DontMergeFontParamsWithP) {
    TFontInfo fontBase = styleFont;
    if (p_.DefaultsInline) ResetFontInfo(fontBase, false);
    css += FontFormatToCss(cv_, fontBase, paraFont, true);
  }

  // An underline in several colours is no element around the whole paragraph: the
  // part in a colour of its own would carry that element's line and its own. Such
  // an underline is written per character, where each part gets its own element.
  if (o_.FontClear.ProcessUnderline && o_.FontClear.ProcessUnderlineColorStyle && paraFont.Underline != kUndefined &&
      paraFont.Underline != 0 && paraFont.UnderlineColor == kUndefined)
    paraFont.Underline = kUndefined;
  // What the block cannot carry (underline and background, or with separate
  // font elements every property) becomes elements around the whole paragraph,
  // compared with the style's font.
  {
    TFontInfo& base = CurrentFontLevel(cv_);
    TFontInfo savedBase = std::move(base);
    base = styleFont;
    const int savedIndex = cv_.Formatting.FontInfoIndex;
    cv_.Formatting.RunFonts[static_cast<std::size_t>(1 - cv_.Formatting.FontInfoIndex)] = styleFont;
    cv_.Formatting.RunFonts[static_cast<std::size_t>(cv_.Formatting.FontInfoIndex)] = paraFont;
    const int savedTop = cv_.TagTop;
    const bool keepOpen = o_.ParaClear.DontMergeFontParamsWithP;
    paraOpen_ = WriteRunFormatting(cv_, keepOpen, !keepOpen, true);
    paraClose_ = CloseInlineElements(cv_, savedTop);
    // The paragraph's own underline and its border form are the runs' base.
    paraFont.BorderUnderline = paraFont.BorderUnderline || CurrentFontLevel(cv_).BorderUnderline;
    base = std::move(savedBase);
    cv_.Formatting.FontInfoIndex = savedIndex;
  }
  // With elements around the paragraph, the wrapper stays outside them for good;
  // otherwise it stays on the stack, where an underline change may end it.
  wrapperOnStack_ = span_.IsStackEntry && paraOpen_.empty();
  if (span_.IsStackEntry && !wrapperOnStack_) cv_.TagTop = 0;

  // The runs' level: what varies inside the paragraph is read per character,
  // against the style's value.
  PushFontLevel(cv_);
  TFontInfo& level = CurrentFontLevel(cv_);
  level = std::move(paraFont);
  BuildFontReadOrder(cv_, false, false);
  if (p_.LinksAdded) ReadLinkStyleValues(cv_);
  FillUndefinedFont(level, styleFont);
  if (level.BackgroundColor == kUndefined) level.BackgroundColor = styleFont.BackgroundColor;
  if (level.Subscript == kUndefined) level.Subscript = styleFont.Subscript;
  ClearFontLinkTexts(level);
  level.BookmarkName.clear();

  if (!css.empty()) {
    startTag_ += " style=";
    startTag_ += QuoteAttrValue(cv_, css);
  }
  // The element's own attributes, each with its blank.
  blockAttrs_ = startTag_.substr(1 + FormatTagName(cv_, tc.Element).size());
  startTag_.reserve(startTag_.size() + 1 + span_.OpenTag.size() + paraOpen_.size());
  startTag_ += '>';
  startTag_ += span_.OpenTag;
  startTag_ += paraOpen_;
  cv_.TagStack[0].OpenTag = startTag_;
  cv_.TagStack[0].CloseTag = endTag_;

  const std::u16string_view text = p_.Text;
  // Most units give one byte: the text's length saves the growing steps.
  w_.out.reserve(text.size() + 16);
  w_.tabDistance = TabDistance(info_.TabPosition, level.Size);
  // Whether the paragraph has characters before its mark.
  hasChars_ = text.size() > (!text.empty() && IsMark(text.back()) ? 1u : 0u);
  // Fonts are read per character only for what varies inside the paragraph.
  fontsRead_ = CurrentFontRow(cv_)[0] > 0;
  perCharacter_ = fontsRead_ && hasChars_;
  if (perCharacter_) cv_.Formatting.RunFonts[0] = cv_.Formatting.RunFonts[1] = level;
  // Empty bookmarks where the paragraph begins that share the first character with
  // another bookmark are anchored before the text.
  if (perCharacter_ && o_.FontClear.ProcessBookmarks) w_.out += EmptyBookmarkAnchors(cv_, p_.Bookmarks, p_.Start);
}

void ParagraphWriter::Unit(UnitRead& unit) {
  if (unit.FontRead) {
    cv_.Formatting.FontInfoIndex = 1 - cv_.Formatting.FontInfoIndex;
    // The record it replaces goes back to the unit, whose next reading reuses its room.
    std::swap(cv_.Formatting.RunFonts[static_cast<std::size_t>(cv_.Formatting.FontInfoIndex)], unit.Font);
    w_.out += WriteRunFormatting(cv_, false, false, false);
  }
  std::size_t next = 0;  // the unit's next character read from Word
  for (std::size_t i = 0; i < unit.Text.size(); ++i) {
    const char16_t c = unit.Text[i];
    if (IsCellOrParagraphMark(c)) continue;
    if (IsPlainUnit(w_, c)) {
      CountUnit(cv_, w_);
      w_.prev = c;
      AppendEscaped(cv_, w_.out, c);
      ++w_.column;
      continue;
    }
    const CharacterRead* read = nullptr;
    if (next < unit.Characters.size() && unit.Characters[next].At == i) read = &unit.Characters[next++];
    EmitCharacter(cv_, w_, c, read);
  }
}

std::string ParagraphWriter::Finish() {
  const std::u16string_view text = p_.Text;
  if (fontsRead_) {
    // The bookmark at the paragraph's end, unless the last character carried it.
    std::string endAnchor;
    const bool carried =
        perCharacter_ &&
        cv_.Formatting.RunFonts[static_cast<std::size_t>(cv_.Formatting.FontInfoIndex)].BookmarkName == endBookmark_;
    if (!endBookmark_.empty() && !carried && NeedBookmarkAnchor(cv_, endBookmark_)) {
      endAnchor = EmptyAnchor(cv_, endBookmark_);
      cv_.Anchors.Written.insert(endBookmark_);
    }
    // And the empty bookmarks no character carried.
    if (o_.FontClear.ProcessBookmarks) endAnchor += EmptyBookmarkAnchors(cv_, p_.Bookmarks, -1, moreEndBookmarks_);
    // An a element may not stand inside another: inside a link or another bookmark's
    // anchor, the anchor follows their end.
    bool anchorOpen = false;
    for (int i = cv_.TagTop; i >= 1; --i) {
      const int key = cv_.TagStack[static_cast<std::size_t>(i)].Key;
      if (key == 8 || key == 15) anchorOpen = true;
    }
    if (!anchorOpen) w_.out += endAnchor;
    if (perCharacter_) w_.out += CloseInlineElements(cv_, wrapperOnStack_ ? 1 : 0);
    if (anchorOpen) w_.out += endAnchor;
  }
  PopFontLevel(cv_);
  // The wrapper is ended once: by an underline change inside, or here.
  if (wrapperOnStack_ && (cv_.TagTop < 1 || cv_.TagStack[1].Key != 3 || cv_.TagStack[1].OpenTag != span_.OpenTag))
    endTag_ = paraClose_ + endTag_;
  else
    endTag_ = paraClose_ + span_.CloseTag + endTag_;
  cv_.TagTop = 0;

  // A list item's one paragraph, and a division without attributes, need no
  // element of their own.
  const auto withoutEnd = [](const std::string& tags, const std::string& end) {
    return tags.substr(0, tags.size() - std::min(tags.size(), end.size()));
  };
  const ParagraphElement& tc = p_.Element;
  if (inList_ && o_.ParaClear.DontUseSinglePinLI && ascii_equal_ci(tc.Element, "p")) {
    const std::string pEnd = MakeCloseTag(cv_, "p");
    if (startTag_ == "<" + FormatTagName(cv_, "p") + ">") {
      startTag_.clear();
      endTag_ = withoutEnd(endTag_, pEnd);
    } else if (!blockAttrs_.empty() && paraOpen_.empty()) {
      if (mergeWithItem_ && MergeIntoListItem(cv_, blockAttrs_)) {
        startTag_ = span_.OpenTag;
        endTag_ = withoutEnd(endTag_, pEnd);
      } else {
        // A division may stand in a list item where a lone paragraph is not wanted.
        startTag_ = "<" + FormatTagName(cv_, "div") + blockAttrs_ + ">" + span_.OpenTag;
        endTag_ = withoutEnd(endTag_, pEnd) + MakeCloseTag(cv_, "div");
      }
    }
  }
  DropBareDivision(cv_, startTag_, endTag_, inList_ || (!text.empty() && text.back() == 7));

  std::string html;
  const bool inList = inList_;
  // In a list item the content follows the item's start tag on its line.
  const auto placedWith = [this, inList](const std::string& start, const std::string& content, const std::string& end) {
    if (!inList) {
      std::string line = BeginLineWithRoom(cv_, start, content.size() + end.size());
      line += content;
      line += end;
      return line;
    }
    return start.empty() ? BeginContentLine(cv_, content) + end : BeginContentLine(cv_, start) + content + end;
  };
  const auto placed = [&](const std::string& start, const std::string& content) {
    return placedWith(start, content, endTag_);
  };
  if (w_.out.empty() && w_.blocks.empty()) {
    if (o_.ParaClear.EmptyParagraphOptions != TEmptyParagraphOptions::epoLeaveAsIs) {
      const std::string filler = EmptyFiller(cv_, false);
      if (!filler.empty()) html = inList ? BeginContentLine(cv_, filler) : BeginLine(cv_, filler);
    } else if (o_.ParaClear.ZeroMarginsForEmptyPars && endTag_ == "</" + FormatTagName(cv_, "p") + ">") {
      html = BeginLine(cv_, "<" + FormatTagName(cv_, "p") + " style=\"margin: 0;\">") + "&nbsp;" + endTag_;
    } else {
      html = placed(startTag_, "&nbsp;");
    }
    return html;
  }
  cv_.Walk.EmptyParagraphRun = false;
  // Markup alone would leave the paragraph without height; a picture gives it one.
  if (w_.blocks.empty()) {
    if (fontsRead_ && !w_.picture && IsOnlyTags(w_.out)) w_.out += "&nbsp;";
    html = placed(startTag_, w_.out);
  } else {
    html = PlaceAroundBlocks(cv_, w_, startTag_, endTag_, wrapperOnStack_ ? &span_ : nullptr, inList, placedWith);
  }
  if (!text.empty() && text.back() == 12) html += MakeEmptyTag(cv_, "br");
  return html;
}

// Reads a paragraph from Word: its values at once, then its characters a unit at a
// time, each given to the writer before the next is read. Which bookmark a
// character carries depends on the anchors written before it, so a unit is read
// only once the one before it is written.
class ParagraphReader {
 public:
  ParagraphReader(Conversion& cv, word::Paragraph& paragraph, const std::u16string* text, word::Range* range);
  ParagraphRead Read(bool linksAdded);
  void ReadCharacters(ParagraphWriter& writer);

 private:
  Conversion& cv_;
  word::Paragraph& paragraph_;
  std::shared_ptr<word::Range> ownRange_;
  word::Range* range_;
  std::u16string ownText_;
  const std::u16string* text_;
  std::shared_ptr<word::Range> fontRange_;
  // The paragraph's links, REF fields and bookmarks, found once for its font and
  // for its characters.
  std::optional<CharacterLinkScope> links_;
};

ParagraphReader::ParagraphReader(Conversion& cv, word::Paragraph& paragraph, const std::u16string* text,
                                 word::Range* range)
    : cv_(cv), paragraph_(paragraph), range_(range), text_(text) {
  if (!range_) {
    ownRange_ = paragraph.Range();
    range_ = ownRange_.get();
  }
  if (!text_) {
    ownText_ = range_->Text();
    text_ = &ownText_;
  }
}

ParagraphRead ParagraphReader::Read(bool linksAdded) {
  const TOpt& o = cv_.opt();
  ParagraphRead p;
  p.Text = *text_;
  p.LinksAdded = linksAdded;

  // Element and class from the style.
  WordStyle style;
  try {
    style = ParagraphStyleOf(paragraph_);
  } catch (const word::Error&) {
    if (auto doc = range_->Document()) style = NormalStyleOf(*doc);
  }
  p.Element = ParagraphElementOf(cv_, style);

  // Without a style sheet, everything inline: a plain paragraph or a heading carries
  // every defined property when asked to; any other style, whose class has no rule,
  // is written as its difference from Normal.
  const bool inlineAll = o.DontIncludeStyles && o.InlineStylesEverwhere;
  const bool heading = IsHeadingTagOrClass(cv_, p.Element.Class, p.Element.Element);
  p.DefaultsInline = inlineAll && ((ascii_equal_ci(p.Element.Element, "p") && o.InlineDefaultStyle) ||
                                   (heading && o.InlineHeadingsStyle));
  if (inlineAll && !p.DefaultsInline && !heading) {
    try {
      if (auto doc = range_->Document()) style = NormalStyleOf(*doc);
    } catch (const word::Error&) {
      // The paragraph's own style stays the base.
    }
  }
  p.StyleInfo = CurrentParaLevel(cv_);
  if (p.DefaultsInline)
    ResetParagraphInfo(p.StyleInfo);
  else
    ReadStyleParagraphFormat(cv_, p.StyleInfo, style);

  // Fonts: the style's and the paragraph's (without its mark), against the current level.
  const std::u16string& text = *text_;
  fontRange_ = range_->Duplicate();
  if (!text.empty() && IsMark(text.back())) fontRange_->SetEnd(std::max(fontRange_->Start(), fontRange_->End() - 1));
  p.Start = fontRange_->Start();
  links_.emplace(cv_, fontRange_);
  const bool first = !cv_.Formatting.FirstParagraphDone;
  cv_.Formatting.FirstParagraphDone = true;
  p.StyleFont = CurrentFontLevel(cv_);
  ReadFontFormat(cv_, p.StyleFont, style.Font, true, first);
  p.ParaFont = CurrentFontLevel(cv_);
  ReadFontFormat(cv_, p.ParaFont, FontOf(*fontRange_), true, first, nullptr, fontRange_.get());
  if (o.FontClear.ProcessBookmarks) {
    try {
      p.EndBookmarks = BookmarkNamesAtEnd(*fontRange_);
    } catch (const word::Error& e) {
      AddReportItem(cv_, ReportKind::ItemProblem, EngineMsgFmt("sErrorProcessingBookmark", {from_utf8(e.what())}));
    }
    p.Bookmarks = ReadBookmarkSpans(cv_, *fontRange_);
  }
  return p;
}

void ParagraphReader::ReadCharacters(ParagraphWriter& writer) {
  if (!writer.HasChars()) return;
  // A character whose formatting is that of the last one read, and whose links and
  // bookmarks (when they are read) come out the same, would read the same values
  // again and write nothing: it is not read.
  const TFontReadRow row = CurrentFontRow(cv_);
  const bool perCharacter = writer.PerCharacter();
  const bool fontsOnly = !RowHas(row, 8) && !RowHas(row, 14) && !RowHas(row, 15);
  bool sameAsRead = false;  // every unit since the last one read has its formatting
  int readKey = kLinksNotSettled;  // the link key of the unit last read
  // The formatting values of the unit last read: a unit with its formatting has the
  // same (it is read again only for its links and bookmarks).
  word::FontValues readValues;
  std::shared_ptr<word::Range> unitRange;
  CharacterScan scan{cv_};
  UnitRead read;
  // A long paragraph is read a batch of units at a time: it holds one batch, not a
  // unit for each of its characters, and the walk reaches its request checks at once.
  const auto characters = fontRange_->Characters();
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
            unitRange = word::Range::create(fontRange_->model(), fontRange_->story_id(), unit.start, unit.end);
          else
            unitRange->SetRange(unit.start, unit.end);
          unitRangeSet = true;
        }
        return unitRange.get();
      };
      read.Text = unit.text;
      read.FontRead = false;
      read.Characters.clear();
      sameAsRead = sameAsRead && unit.same_formatting;
      if (perCharacter && scan.fieldNesting == 0) {
        const int key = fontsOnly ? -1 : CharacterLinkKey(cv_, unit.start, unit.end);
        // A unit that is not read keeps the current record as it is: a copy of it
        // would only be compared with itself.
        if (!(sameAsRead && key != kLinksNotSettled && key == readKey)) {
          // What is not in the row is the same for every character of the paragraph.
          const TFontInfo& written = cv_.Formatting.RunFonts[static_cast<std::size_t>(cv_.Formatting.FontInfoIndex)];
          read.Font = written;
          bool undefined = false;
          word::Range* r = rangeOfUnit();
          if (!sameAsRead) readValues = FontOf(*r);
          ReadFontFormat(cv_, read.Font, readValues, false, false, &undefined, r, true);
          if (undefined) FillUndefinedFont(read.Font, written);
          read.FontRead = true;
          sameAsRead = true;
          readKey = key;
        }
      }
      // Pictures, notes, symbols and fields are looked up in the character's range.
      for (std::size_t i = 0; i < unit.text.size(); ++i) {
        const CharacterNeed need = scan.Next(unit.text[i]);
        if (need == CharacterNeed::None) continue;
        CharacterRead& character = read.Characters.emplace_back();
        character.At = i;
        ReadCharacter(cv_, character, need, unit.text[i], *rangeOfUnit());
      }
      writer.Unit(read);
    }
  }
}

}  // namespace

std::string EmitParagraph(Conversion& cv, word::Paragraph& paragraph, const std::u16string* knownText,
                          word::Range* knownRange, bool linksAdded) {
  cv.TagTop = 0;
  cv.TagStack[0] = TTagInfo();
  ParagraphReader reader(cv, paragraph, knownText, knownRange);
  ParagraphWriter writer(cv, reader.Read(linksAdded));
  reader.ReadCharacters(writer);
  return writer.Finish();
}

void DropBareDivision(Conversion& cv, std::string& startTag, std::string& endTag, bool endsCellOrInList) {
  if (!ascii_equal_ci(startTag, "<div>")) return;
  startTag.clear();
  endTag = endsCellOrInList ? std::string() : MakeEmptyTag(cv, "br");
}

char16_t SymbolCharacter(Conversion& cv, word::Range& range, char16_t given) {
  if (!cv.App) return given;
  word::VirtualClipboard& clipboard = cv.App->clipboard();
  TClpbData saved;
  SaveRestoreClipboard(cv, clipboard, saved, false);
  ScopeGuard restore([&] { SaveRestoreClipboard(cv, clipboard, saved, true); });
  try {
    range.Copy();
  } catch (const word::Error&) {
    cv.ClipboardFailed = true;
    return given;
  }
  const std::u16string text = clipboard.UnicodeText();
  return text.size() == 1 ? text[0] : given;
}

bool AppendToPreviousTag(Conversion& cv, std::string_view text) {
  if (!cv.BufferStream) return false;
  BodyBuffer& buffer = *cv.BufferStream;
  const bool utf16 = IsUtf16Output(cv);
  const bool bigEndian = utf16 && ((cv.opt().OutputEncoding >> 24) & 0x50u) != 0;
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
  WriteToBufferFile(cv, " " + std::string(text) + ">");
  buffer.Write(rest);
  return true;
}

bool AppendAttributeToPreviousTag(Conversion& cv, std::string_view name, std::string_view value) {
  return AppendToPreviousTag(cv, std::string(name) + "=" + QuoteAttrValue(cv, value));
}

}  // namespace brv
