#include "engine/format/link_targets.h"

#include "engine/conversion.h"
#include "engine/conversion_context.h"

namespace brv {

bool NeedBookmarkAnchor(Conversion& cv, const std::u16string& name) {
  if (cv.opt().DeleteWastedBookmarks && !cv.Anchors.Linked.contains(name)) return false;
  return !cv.Anchors.Written.contains(name);
}

bool IsScriptAddress(std::u16string_view address) {
  // Browsers skip leading blanks and controls and drop tabs and line breaks
  // inside the scheme, so they are skipped here too.
  std::u16string scheme;
  for (char16_t c : address) {
    if (c <= u' ' && scheme.empty()) continue;
    if (c == u'\t' || c == u'\r' || c == u'\n') continue;
    if (c == u':') break;
    if (scheme.size() > 10) return false;
    scheme += (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
  }
  return address.find(u':') != std::u16string_view::npos && (scheme == u"javascript" || scheme == u"vbscript" || scheme == u"data");
}

bool AcceptLinkAddress(Conversion& cv, std::u16string_view address) {
  if (!IsScriptAddress(address)) return true;
  if (cv.ScriptLinksDropped.insert(std::u16string(address)).second)
    AddReportItem(cv, ReportKind::ItemProblem,
                  u"A script address was written as plain text, not as a link: " + std::u16string(address));
  return false;
}

}  // namespace brv
