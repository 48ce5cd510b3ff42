#include "engine/engine_options.h"

namespace brv {

bool IsXmlOutputFormat(TOutputFormat f) { return f == TOutputFormat::ofXML10 || f == TOutputFormat::ofXML20; }
bool IsHtmlOutputFormat(TOutputFormat f) { return f == TOutputFormat::ofHTML401 || f == TOutputFormat::ofHTML50; }

EngineHTMLTemplate::EngineHTMLTemplate() {
  Templates.resize(4);
  Templates[0].Caption = "Before </HEAD> end tag";
  Templates[1].Caption = "After <BODY> start tag";
  Templates[2].Caption = "Before </BODY> end tag";
  Templates[3].Caption = "Between </P> and <P> tags";
  Templates[3].ParagraphStep = 10;
}

EngineOptions::EngineOptions() {
  // The nine meta tags of the options model: title, author, subject, keywords,
  // hyperlink base, then four more; the name of the title tag is never written.
  MetaTags = {{u"", u""}, {u"author", u""}, {u"description", u""}, {u"keywords", u""},
              {u"", u""}, {u"", u""}, {u"", u""}, {u"", u""}, {u"", u""}};
}

}  // namespace brv
