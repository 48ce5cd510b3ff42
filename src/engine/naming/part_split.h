#pragma once
// The naming stage (this folder): the names of the run's files (part files, the
// variables of file-name and text templates, filename markers), worked out by the
// driver at set-up and read by the stages above; it writes no output itself.
//
// Splitting a document into part files at headings: a new part begins at every
// heading whose outline level is not deeper than the splitting level. A pre-pass
// numbers the parts, names their files (from a filename marker in the heading, from a
// name pattern, or the result's name with the part number) and records which part
// holds each bookmark; the paragraph walk then finishes each part when the next
// heading comes (walk/parts.h).
//
// Part files always lie in the output folder: a name from a marker or a pattern is
// made a bare file name, and names are made unique, never that of the input, the
// style sheet or the script file.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "word/word.h"

namespace brv {

struct Conversion;

// Where the walk stands in the parts: the part being written, its file name, and the
// counts and heading its name patterns read.
struct TParagraphInfo2 {
  int NonBlankCount = 0;
  int ChunkNumber = 0;
  bool AfterHeading = true;
  int ParagraphCount = 0;
  int PartNumber = 1;
  std::u16string PartFileName, BaseName, Extension, HeadingText;
};

// The walk's record at the start: part 1, after a heading (so a document that begins
// with a heading does not start a new part there).
void InitParagraphWalkInfo(Conversion& cv, TParagraphInfo2& info);

// Part N's file: the name the pre-pass chose for it, else Base + "_" + N + Ext
// (part 1 is Base + Ext).
std::u16string MakePartFileName(Conversion& cv, std::u16string_view base, int n, std::u16string_view ext);

// Text without its fields: from each field-begin mark (19) to its matching end mark
// (21), nested fields counted; an unclosed field takes the rest of the text.
std::u16string StripNestedFields(std::u16string_view text);

// Whether Paragraph is a heading that starts a new part: outline level up to Level
// (any paragraph for -1), not body text, not in a table or frame, and not right after
// another heading (AfterHeading). Moves the heading outline (its list number) along.
bool IsSplittingHeading(Conversion& cv, int level, bool afterHeading, word::Paragraph& paragraph);

// The value of the first filename marker among the range's fields.
bool FindParagraphMarker(Conversion& cv, word::Range& range, std::u16string& value);

// A part name from the user's pattern, with the part-name variables of Info; the
// part's extension is added when the result has none.
std::u16string ExpandPartNameTemplate(Conversion& cv, std::u16string_view pattern, const TParagraphInfo2& info);

// A heading's text as a part's title and name: without its fields, trimmed.
std::u16string PartHeadingText(std::u16string_view text);
// Name as a bare file name: separators, drive colons and control characters become
// "_", leading dots and trailing dots and blanks go; empty when nothing is left.
std::u16string SafePartFileName(std::u16string_view name);

// The pre-pass over the document's paragraphs: part count, part file names (with the
// result's folder) and the part of every bookmark.
void ScanPartBoundaries(Conversion& cv, const std::shared_ptr<word::Paragraphs>& paragraphs);

// The files of parts 2 and later that exist already.
std::vector<std::u16string> ExistingPartFiles(Conversion& cv);

}  // namespace brv
