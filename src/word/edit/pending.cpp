// Edits not built yet: each refuses with the model's exception so callers'
// fallbacks run instead of a crash.
#include "word/om/document.h"
#include "word/om/error.h"
#include "word/om/objects.h"

namespace word {

namespace {
[[noreturn]] void not_built() { throw Error(4198, ErrorKind::Unsupported, "Command failed: this edit is not supported yet."); }
}  // namespace

std::shared_ptr<Hyperlink> Hyperlinks::Add(const std::shared_ptr<word::Range>&, const std::u16string&,
                                           const std::u16string&, const std::u16string&, const std::u16string&,
                                           const std::u16string&) {
  not_built();
}
void Shape::Delete() { not_built(); }
std::shared_ptr<InlineShape> Shape::ConvertToInlineShape() { not_built(); }
void Document::Unprotect(const std::u16string&) { not_built(); }

}  // namespace word
