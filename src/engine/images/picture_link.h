#pragma once
// The check of a picture linked to a file by an INCLUDEPICTURE field: when the link
// names a local file that does not exist, the picture is left out and a report item
// names the file. Links of other schemes (web addresses and the like) are not tested.
//
// Word keeps the address as the document was written, usually a Windows path with
// doubled backslashes. A path is tested where it can name a file on this system: a
// path that begins with ".." is resolved against the input folder (the process's
// current folder is never changed), a drive path ("C:\...") and an absolute path of
// this system are tested as they stand; other relative paths pass untested.
#include <string>
#include <string_view>

#include "word/word.h"

namespace brv {

struct Conversion;

// Schemes whose links are local files; the empty scheme (a bare path) among them.
bool IsLocalLinkScheme(std::u16string_view scheme);

// Splits an address into scheme, path and anchor. False when it holds no colon
// (Path is then the whole address).
bool SplitLinkAddress(std::u16string_view address, std::u16string& scheme, std::u16string& path,
                      std::u16string& anchor);

// False, with a report item, when a local link's file is missing.
bool CheckLinkTarget(Conversion& cv, std::u16string_view inputFolder, std::u16string_view scheme,
                     std::u16string_view path, int imageNumber);

// The check of a text that may begin with an INCLUDEPICTURE field (its codes
// included). Anything it cannot read passes.
bool CheckPictureFieldText(Conversion& cv, std::u16string_view text, std::u16string_view inputFolder, int imageNumber);

// The check of the picture at Range: the text of the INCLUDEPICTURE field whose
// result holds it (or of the range itself) with the field codes.
bool CheckPictureField(Conversion& cv, word::Range& range, std::u16string_view inputFolder, int imageNumber);

}  // namespace brv
