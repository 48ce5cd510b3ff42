#include "options/option_classes.h"

#include <mutex>
#include <stdexcept>

#include "options/batch_list.h"
#include "options/settings.h"
#include "base/messages.h"

namespace brv {

namespace {

const MessageConst kOptionMessages[] = {
    {"sAllFormatting", u"ALL FORMATTING"},
    {"sNoFormatting", u"NO FORMATTING"},
    {"sAllFormattingXHTML", u"ALL FORMATTING, XHTML"},
    {"sNoFormattingXHTML", u"NO FORMATTING, XHTML"},
    {"sAllXHTMLIndent", u"ALL, XHTML, Indent"},
    {"sAllHTMLIndent", u"ALL, HTML, Indent"},
    {"sTemplateAllFormattingHTML",
     u"This template enables all formatting attributes saving. Use it when you want to obtain the same "
     u"appearance of the resulting HTML as the original MS Word document."},
    {"sTemplateNoFormattingHTML",
     u"This template disables all formatting attributes saving. Use it when you want to obtain only pure "
     u"HTML without formatting."},
    {"sTemplateAllFormattingXHTML",
     u"This template enables all formatting attributes saving. Use it when you want to obtain the same "
     u"appearance of the resulting XHTML as the original MS Word document."},
    {"sTemplateNoFormattingXHTML",
     u"This template disables all formatting attributes saving. Use it when you want to obtain only pure "
     u"XHTML without formatting."},
    {"sTemplateAllFormattingXHTMLIndent",
     u"This template enables all formatting attributes saving, and XHTML output format. Also tags will be "
     u"hierarchically indented for easy viewing and editing."},
    {"sTemplateAllHTMLIndent",
     u"This template enables all formatting attributes saving, and HTML output format. Also tags will be "
     u"hierarchically indented for easy viewing and editing."},
};

const ClassInfo* const* Classes(size_t& count) {
  static const ClassInfo* const kClasses[] = {
      &TOpt::StaticClassInfo(),
      &TSettings::StaticClassInfo(),
      &TCommandToExecute::StaticClassInfo(),
      &TProgramOptions::StaticClassInfo(),
      &TMetaTag::StaticClassInfo(),
      &TOptTemplate::StaticClassInfo(),
      &TCommonSettings::StaticClassInfo(),
      &THTMLTemplateFragment::StaticClassInfo(),
      &TReplaceItem::StaticClassInfo(),
      &TParagraphTextMatchingCriteria::StaticClassInfo(),
      &TAggrConvOpt::StaticClassInfo(),
  };
  count = std::size(kClasses);
  return kClasses;
}

std::mutex& RegistrationLock() {
  static std::mutex m;
  return m;
}

bool Registered() { return FindClass("TOpt") == &TOpt::StaticClassInfo(); }

}  // namespace

void RegisterOptionClasses() {
  std::lock_guard<std::mutex> g(RegistrationLock());
  if (Registered()) return;
  register_messages(kOptionMessages);
  size_t n = 0;
  const ClassInfo* const* classes = Classes(n);
  // TOpt last: its presence marks the whole set as registered.
  for (size_t i = n; i-- > 0;) RegisterClass(*classes[i]);
}

void UnregisterOptionClasses() {
  std::lock_guard<std::mutex> g(RegistrationLock());
  size_t n = 0;
  const ClassInfo* const* classes = Classes(n);
  for (size_t i = 0; i < n; ++i) UnregisterClass(*classes[i]);
}

void InitOptionsModel() {
  RegisterOptionClasses();
  if (!FieldInfoTableIsConsistent()) throw std::logic_error("field-type table out of order");
}

void DoneOptionsModel() {
  UnregisterOptionClasses();
}

}  // namespace brv
