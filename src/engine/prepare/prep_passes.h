#pragma once
// The preparation stage (this folder): takes the temporary copy of the document and
// the options; gives the same copy changed so that the walk finds only what it converts.
//
// Passes over the temporary copy before the walk, so that the walk finds what it can
// convert: floating pictures and drawings made inline (in the page header and footer the
// walk writes too), text boxes made frames (the text boxes of inline drawings placed after
// them), what is left floating deleted and reported;
// the bookmarks that links and references point to collected, and links without a target
// removed (their text stays).
#include <memory>
#include <string>
#include <vector>

#include "word/word.h"

namespace brv {

struct Conversion;

// What one ConvertFloatingShapes call did. Drawings are the floating shapes that are
// neither pictures nor text boxes (groups, charts, shapes, WordArt, canvases); placed text
// boxes are those of inline drawings whose content went after their paragraphs; removed
// shapes were deleted with their content at the end, each named in a report item.
struct ShapeCounters {
  int FailedPictures = 0, ConvertedPictures = 0, ConvertedTextBoxes = 0, FailedTextBoxes = 0, Shapes = 0;
  int ConvertedDrawings = 0, PlacedTextBoxes = 0, Removed = 0;
};

ShapeCounters ConvertFloatingShapes(Conversion& cv, word::Document& doc);
// Deletes every shape of the sets (the main text's, a header's).
void DeleteAllShapes(Conversion& cv, const std::vector<std::shared_ptr<word::Shapes>>& sets);
void CollectReferencedBookmarks(Conversion& cv, word::Document* doc);
void CleanUpHyperlinks(Conversion& cv, word::Document& doc);

// The bookmark a field's code refers to: REF (as a reference) and PAGEREF fields;
// empty for any other field.
std::u16string ReferencedBookmark(int fieldType, int linkType, std::u16string_view code);

}  // namespace brv
