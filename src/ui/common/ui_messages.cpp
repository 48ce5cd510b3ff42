/*
 * Holds the window message texts by key and hands them to the shared message registry the first
 * time any window needs them.
 */
#include "ui/common/ui_messages.h"

#include <mutex>

#include "base/messages.h"

namespace brv {

namespace {

constexpr MessageConst kUiMessages[] = {
    {"sEditingAltPattern", u"Alt text matching pattern"},
    {"sAltPatternCaption", u"&Caption of the matching pattern"},
    {"sAltTextMatch", u"&Expression to match against the paragraph text"},
    {"sWrongRegExpr", u"Wrong regular expression"},
    {"sReplaceThisOccurence", u"Replace this occurrence of \"%s\"?"},
};

}  // namespace

void EnsureUiMessages() {
  static std::once_flag once;
  // call_once registers the table only once, however many windows call this and even when they
  // call it at the same time.
  std::call_once(once, [] { register_messages(kUiMessages); });
}

}  // namespace brv
