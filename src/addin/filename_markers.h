#pragma once
// The search for a document's filename markers: every field of the document is looked
// at, with a progress window that can stop the search.
#include <vector>

#include "addin/interfaces/addin_windows.h"
#include "word/word.h"

namespace brv {

class IDesktopServices;

// CollectFilenameMarkers: fills `markers` in document order; False when the user
// stopped the search. The selection of the document's window is where it was before.
// Errors of the object model end the walk with an error box (through `desktop`) and
// keep what was found.
bool CollectFilenameMarkers(word::Document& document, std::vector<FilenameMarker>& markers, bool show_progress,
                            IDesktopServices* desktop);

}  // namespace brv
