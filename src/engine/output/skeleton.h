#pragma once
// The pieces that frame the body: xml declaration, DOCTYPE and html tag, the
// head's meta elements, the head and body tags and the page-margin layout.
#include <string>

#include "engine/formatting_types.h"

namespace brv {

struct Conversion;

std::string GetDoctype(Conversion& cv);
std::u16string OutputCharsetName(Conversion& cv);
void BuildDocumentStart(Conversion& cv);
void WriteHeadMeta(Conversion& cv);
void BuildBodyStart(Conversion& cv, const TPageMargins& margins);
// How far, in whole points, text may hang left of the body's content into the page's
// left margin: that margin where the body is given it in pixels, 0 where the margin is
// not written or is a share of the window (the layout table), which a fixed indent
// would overshoot in a narrow window.
int HangingRoom(Conversion& cv, const TPageMargins& margins);
// The body's start as a file writes it: with the load handler main() when the run
// loaded the main script and ScriptInFile says this file holds it.
std::string BodyStartTag(Conversion& cv, bool scriptInFile);
// The text of the title element: the document's title, or, when it shows nothing (none,
// blanks, characters that are left out), the output file's name without its extension,
// as a browser shows a page without a title. Never empty: every format needs a title.
std::u16string DocumentTitle(Conversion& cv);
// Screen pixels of a length in points (Word's conversion at 96 dots per inch).
double WordPointsToPixels(double points, bool vertical);

}  // namespace brv
