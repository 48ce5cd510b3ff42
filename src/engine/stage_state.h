#pragma once
// The parts of a run's record that one stage owns: that stage keeps them, and a member
// that another stage touches says which and why. Each is a member of Conversion, made
// fresh with the record.
#include <array>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/formatting_types.h"
#include "platform/strings.h"
#include "word/word.h"

namespace brv {

struct TCharacterLinks;

// Orders texts without regard to letter case.
struct CaseInsensitiveLess {
  bool operator()(const std::u16string& a, const std::u16string& b) const { return wide_lower(a) < wide_lower(b); }
};

// One Word list level as it is open in the output.
struct TListLevelInfo {
  bool Ordered = false;
  int NumberStyle = 255;
  int NextValue = 1;
  bool ItemOmitted = false;
};

// A list template met while writing, for the style sheet's list rules.
struct TUsedListTemplateInfo {
  std::shared_ptr<word::ListTemplate> Template;
  std::u16string Name;
  int MaxLevel = 0;
  // Some of its items were right-to-left: its levels get rules for that side too.
  bool RightToLeft = false;
};

// The lists stage's state (paragraph/lists.cpp): the open levels 1 to 9, the level of the
// paragraph last written, the tab position of the current template level, and every
// template met. The style sheet's list rules (style/list_rules.cpp) read which templates
// were used.
struct ListState {
  std::array<TListLevelInfo, 9> Levels{};
  int Depth = 0;
  float TabPosition = 0;
  // A list was written: the style sheet gets list rules.
  bool Used = false;
  std::vector<TUsedListTemplateInfo> UsedTemplates;
  // Pairs of this document's list templates already compared (their levels do not
  // change while it is converted), with the answer; the templates are held, so that
  // their addresses stay theirs.
  struct ComparedPair {
    std::shared_ptr<word::ListTemplate> A, B;
    bool Differ = true;
  };
  std::vector<ComparedPair> ComparedTemplates;
  // Class names given to templates, to their entry in UsedTemplates.
  std::map<std::u16string, std::size_t> StyleNames;
  // The start tag of the list item just opened for the paragraph being written
  // (empty when none): the paragraph writer may still add its attributes to it, and
  // the walk empties it before each paragraph's transitions.
  std::string ItemTag;
};

// The anchors of the output and the bookmarks they serve. The passes before the walk
// collect the linked bookmarks (prepare/prep_passes.cpp); the paragraph stage and the
// character formatting record each anchor they write; the HTML writer gives the
// identifiers (output/html_writer.cpp); links read all of it (format/link_targets.cpp).
struct AnchorState {
  // Anchors already written.
  std::set<std::u16string> Written;
  // The bookmarks that hyperlinks and REF/PAGEREF fields refer to (Word's bookmark
  // names do not tell case apart).
  std::set<std::u16string, CaseInsensitiveLess> Linked;
  // The identifiers given to bookmarks whose names the output format does not take, and
  // every identifier so given.
  std::map<std::u16string, std::u16string> Ids;
  std::set<std::u16string> IdsGiven;
};

// The field scripts' state (paragraph/scripts.cpp): names whose file was not found
// (";a;b;"), which style rules were added, and the numbers given to index and contents
// entries so far. (The record's Assembly.MainScript holds the names of the scripts added
// until the body is written.)
struct ScriptState {
  std::string MissingNames;
  // Names of the scripts met so far that fill block placeholders (";a;b;").
  std::string BlockNames;
  bool StyleWritten = false, IndexEntryStyleWritten = false, TocEntryStyleWritten = false;
  int IndexEntryCount = 0, TocEntryCount = 0;
  // Placeholders written per script name: the first keeps the bare id, later ones are
  // numbered so that no id repeats.
  std::map<std::string, int> PlaceholderCounts;
  // The main script, which defines the page's load handler main(), is in the script
  // buffer: only then does the body call it.
  bool MainLoaded = false;
};

// The pictures stage's state (images/): where the run's pictures go and the numbers
// given so far. The driver chooses the folder at set-up (images/images_folder.cpp);
// file naming reads the numbers for the picture names' template.
struct ImageState {
  std::u16string Folder;
  bool FolderIsAbsolute = false;
  // Whether the folder was made (1), could not be made (-1) or is not made yet (0).
  int FolderMade = 0;
  // The last picture's number in the run and in the part being written, and the digits
  // a number is written with.
  int Number = 0, PartNumber = 0, NumberWidth = 0;
};

// The walk's state (walk/): where it is in the document. The part splitting
// (naming/part_split.cpp) counts the parts and follows the headings' outline numbers for
// the part names; the paragraph stage reads which notes are being written and keeps the
// run of empty paragraphs; the style sheet reads whether a header or footer was written.
struct WalkState {
  // Parts begun so far.
  int PartCount = 0;
  // The list number of the splitting heading just met (empty again at the next
  // paragraph), and the last one so met.
  std::u16string HeadingOutline, PrevHeadingOutline;
  // The notes being written (1 while in their story).
  int InFootnotes = 0, InEndnotes = 0;
  // The paragraphs just written were empty: the next empty one gets no filler.
  bool EmptyParagraphRun = false;
  // The open table of text columns: its col elements and the cells begun so far.
  int ColumnTableColumns = 0, ColumnTableCells = 0;
  bool HeaderFooterWritten = false;
  // A header, footer or note story is being written: none of its headings ends a part,
  // whatever the splitting level (Conversion::SplittingLevel()).
  bool SplittingSuppressed = false;
  // The title of the part being written, from its heading (none: the document's own).
  std::optional<std::u16string> PartTitle;
};

// One element the style sheet writes a rule for after the body: entry 0 is "p",
// entries 1 to 6 the heading elements.
struct TNeedStyleInfo {
  std::string Name;
  // A table cell carries this element's name as its class.
  bool UsedInCell = false;
  std::string Css;
};

// The style sheet's state (style/): what it read of the document's styles and what its
// rules after the body need. The character formatting (format/char_format.cpp) reads the
// link appearance and the underline borders; the paragraph and table writers read the
// default rule; the table writer and the field codes (format/field_codes.cpp) report what
// the rules after the body need (a class in a cell, a cell background, ruby markup).
struct StyleState {
  // Link appearance of the document (the base of a hyperlink's characters).
  int HyperlinkColor = 0x00FF0000;  // blue
  int HyperlinkUnderline = 1;
  int PageColor = 0xFFFFFF;
  bool DefaultFontCssSet = false;
  std::string DefaultUnderlineCss;
  // The declarations of the document's default rule.
  std::string DefaultFontCss;
  // Style class (as the class attribute writes it) to the bottom-border
  // declaration of its underline.
  std::map<std::string, std::string> StyleMap;
  // A class that is written as "div" when a style maps to it.
  std::string ReplacementClass;
  // Rules written after the body: "p" and the headings.
  std::array<TNeedStyleInfo, 7> NeedStyles{};
  // Ruby markup in its span form was written.
  bool RubyStylesNeeded = false;
  // A table element got a background colour: the style sheet lets borders inside inherit.
  bool CellBordersInherit = false;
  // Local names of the built-in styles Normal and Heading 1 to 6, read once.
  std::array<std::u16string, 7> BuiltInStyleNames{};
  bool BuiltInStyleNamesRead = false;
};

// Word's session around a run (entry.cpp): a document-mode run converts a temporary copy
// of the user's document and opens the user's document again afterwards. The batch
// entry reads the copy's name to remove it.
struct WordSessionState {
  // The user's document counts as saved (as Word said, or as the caller said).
  bool DocumentSaved = false;
  bool TempCopyCreated = false;
  // The temporary copy, and the private folder that holds it (removed with it).
  std::u16string TempCopyFileName, TempCopyFolder;
  bool UserDocReadOnly = false;
};

// The formatting read for the paragraph and the character being written, and for the
// ones before them. Word's formatting readers (format/) fill it; the walk, the paragraph
// and table writers and the style sheet read it.
struct FormattingState {
  // Previous and current paragraph (ParaInfoIndex is the current one's entry).
  std::array<TParagraphInfo, 2> ParaInfos;
  int ParaInfoIndex = 0;
  // Previous and current character.
  std::array<TFontInfo, 2> RunFonts;
  int FontInfoIndex = 0;
  bool FirstParagraphDone = false;
  // The characters of a REF field's result still to be read as a link to its bookmark.
  int RefFieldRemaining = 0;
  std::u16string RefFieldBookmark;
  // The links of the paragraph whose characters are being read (CharacterLinkScope).
  TCharacterLinks* CharacterLinks = nullptr;
};

}  // namespace brv
