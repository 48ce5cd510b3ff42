#include "options/note_options.h"

#include "base/exceptions.h"
#include "base/messages.h"

namespace brv {

namespace {
const MessageConst kNoteMessages[] = {
    {"sNUMMissing",
     u"Both \"Referring Link Name\" and \"Backlink Name\" should contain %NUM% substitution "
     u"variable\r\nin order to make each link unique in the output document."},
};
}  // namespace

const ClassInfo& TFootnotesEndnotesOptions::StaticClassInfo() {
  using N = TFootnotesEndnotesOptions;
  static const ClassInfo info = ClassBuilder<N>("TFootnotesEndnotesOptions", &Persistent::StaticClassInfo())
                                    .wide_string("ReferringLinkName", &N::ReferringLinkName)
                                    .wide_string("ReferringLinkTitle", &N::ReferringLinkTitle)
                                    .wide_string("BackLinkName", &N::BackLinkName)
                                    .wide_string("BacklinkTitle", &N::BacklinkTitle)
                                    .wide_string("ReferringLinkHTMLCode", &N::ReferringLinkHTMLCode)
                                    .wide_string("BackLinkHTMLCode", &N::BackLinkHTMLCode)
                                    .wide_string("AdditionalBackLinkHTMLCode", &N::AdditionalBackLinkHTMLCode)
                                    .no_factory()
                                    .build();
  return info;
}

const ClassInfo& TFootnoteOptions::StaticClassInfo() {
  static const ClassInfo info =
      ClassBuilder<TFootnoteOptions>("TFootnoteOptions", &TFootnotesEndnotesOptions::StaticClassInfo()).build();
  return info;
}

const ClassInfo& TEndnoteOptions::StaticClassInfo() {
  static const ClassInfo info =
      ClassBuilder<TEndnoteOptions>("TEndnoteOptions", &TFootnotesEndnotesOptions::StaticClassInfo()).build();
  return info;
}

void TFootnotesEndnotesOptions::Assign(const Persistent& source) {
  auto* src = dynamic_cast<const TFootnotesEndnotesOptions*>(&source);
  if (!src) throw WideException(u"Can't assign TFootnotesEndnotesOptions to anything else");
  if (src == this) return;
  ReferringLinkName = src->ReferringLinkName;
  ReferringLinkTitle = src->ReferringLinkTitle;
  BackLinkName = src->BackLinkName;
  BacklinkTitle = src->BacklinkTitle;
  ReferringLinkHTMLCode = src->ReferringLinkHTMLCode;
  BackLinkHTMLCode = src->BackLinkHTMLCode;
  AdditionalBackLinkHTMLCode = src->AdditionalBackLinkHTMLCode;
}

void TFootnotesEndnotesOptions::SetDefaultsWithPrefix(const std::u16string& prefix) {
  ReferringLinkName = u"_" + prefix + u"_%NUM%";
  BackLinkName = u"_" + prefix + u"R_%NUM%";
  ReferringLinkTitle.clear();
  BacklinkTitle.clear();
  AdditionalBackLinkHTMLCode.clear();
  ReferringLinkHTMLCode = u"<a name=\"%REFERRINGLINKNAME%\" href=\"#%BACKLINKNAME%\">%MARK%</a>";
  BackLinkHTMLCode = u"<a name=\"%BACKLINKNAME%\" href=\"#%REFERRINGLINKNAME%\">%MARK%</a>";
}

bool TFootnotesEndnotesOptions::CheckValues(std::u16string& message) const {
  if (ReferringLinkName.find(u"%NUM%") != std::u16string::npos &&
      BackLinkName.find(u"%NUM%") != std::u16string::npos)
    return true;
  static const bool registered = [] {
    register_messages(kNoteMessages);
    return true;
  }();
  (void)registered;
  message = msg("sNUMMissing");
  return false;
}

}  // namespace brv
