#include "engine/engine_options.h"

#include "platform/strings.h"

namespace brv {


EngineHTMLTemplate::EngineHTMLTemplate() {
  Templates.resize(4);
  Templates[0].Caption = "Before </HEAD> end tag";
  Templates[1].Caption = "After <BODY> start tag";
  Templates[2].Caption = "Before </BODY> end tag";
  Templates[3].Caption = "Between </P> and <P> tags";
  Templates[3].ParagraphStep = 10;
}

EngineOptions::EngineOptions()
    : AdvancedFootnoteOptions(std::make_shared<TFootnoteOptions>()),
      AdvancedEndnoteOptions(std::make_shared<TEndnoteOptions>()) {
  // The nine meta tags of the options model: title, author, subject, keywords,
  // hyperlink base, then four more; the name of the title tag is never written.
  for (const char16_t* name : {u"", u"author", u"description", u"keywords", u"", u"", u"", u"", u""}) {
    EngineMetaTag tag;
    tag.MetaName = name;
    MetaTags.push_back(tag);
  }
}

std::u16string EngineMetaTag::EffectiveValue() const {
  if (Replace) return OuterValue;
  if (!DocumentValue.empty() && !OuterValue.empty()) return DocumentValue + u", " + OuterValue;
  return DocumentValue.empty() ? OuterValue : DocumentValue;
}

}  // namespace brv
