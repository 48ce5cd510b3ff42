/*
 * Adds the editor's and viewer's own message texts, keyed by name and some with a %s slot, to the
 * shared message table the first time RegisterEditorMessages runs.
 */
#include "ui/editor/editor_messages.h"

#include <mutex>

#include "base/messages.h"

namespace brv {

void RegisterEditorMessages() {
  static constexpr MessageConst kMessages[] = {
      {"sEncodingDifferent",
       u"The encoding that you have chosen is different from the\r\npreviously used for that text. Check that you have "
       u"also appropriately\r\nchanged \"encoding\" attribute in XML doctype declaration\r\nor \"charset\" value in "
       u"the metatag of the <HEAD> section of HTML"},
      {"sSourceCode", u"&%s. Source Code"},
      {"sHtmlBrowser", u"&%s. HTML Browser"},
      {"sDocumentNotLoaded", u"(Document not loaded)"},
      {"sUnableSaveEditorSettings", u"Unable to save editor settings to file"},
  };
  // call_once makes later or concurrent calls do nothing, so the same keys are never registered
  // twice.
  static std::once_flag once;
  std::call_once(once, [] { register_messages(kMessages); });
}

}  // namespace brv
