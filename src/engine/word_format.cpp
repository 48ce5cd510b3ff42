#include "engine/word_format.h"

namespace brv {

// The object model answers paragraphs and runs with the document defaults until
// it exposes resolved formatting through its Font, ParagraphFormat and Style
// objects; the engine's readers then see one uniform Normal style.

word::FontValues FontOf(word::Range& /*range*/) { return word::FontValues(); }

word::ParaFormatValues ParagraphFormatOf(word::Range& /*range*/) { return word::ParaFormatValues(); }

WordStyle ParagraphStyleOf(word::Paragraph& /*paragraph*/) {
  WordStyle s;
  s.Name = u"Normal";
  return s;
}

WordStyle NormalStyleOf(word::Document& /*document*/) {
  WordStyle s;
  s.Name = u"Normal";
  return s;
}

WordListFormat ListFormatOf(word::Range& /*range*/) { return WordListFormat(); }

void SettleRevisions(word::Document& document, bool reject) {
  // Accepting is what the object model shows already (inserted text in, deleted
  // text out of the display); rejecting needs the model's edit.
  if (reject) document.RejectAllRevisions();
}

bool FirstTabStop(word::Range& /*range*/, float& /*position*/) { return false; }

}  // namespace brv
