#include "engine/prepare/text_boxes.h"

#include "base/exceptions.h"
#include "services/debug_trace.h"

namespace brv {

int ConvertGroupTextBoxes(word::Shape& group) {
  int converted = 0;
  // A snapshot: each conversion takes its member out of the group.
  for (const auto& member : group.GroupItems()->Enumerate().items) {
    if (member->Type() != word::wd::msoTextBox) continue;
    try {
      member->ConvertToFrame();
      ++converted;
    } catch (const ERequestException&) {
      throw;
    } catch (const std::exception& e) {
      // Counted by the pass from what is left floating at its end.
      DebugOutError(u"Text box of a group not converted", e);
    }
  }
  return converted;
}

int PlaceInlineTextBoxes(word::Document& doc) {
  int placed = 0;
  // A snapshot: a drawing that is only a text box goes when its text has left.
  for (const auto& shape : doc.InlineShapes()->Enumerate().items) {
    try {
      placed += shape->PlaceTextBoxesAfter();
    } catch (const ERequestException&) {
      throw;
    } catch (const word::Error& e) {
      // The drawing stays, drawn with its text.
      DebugOutError(u"Text boxes of an inline drawing not placed", e);
    }
  }
  return placed;
}

}  // namespace brv
