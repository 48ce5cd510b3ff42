#include "engine/prepare/group_text_boxes.h"

#include "base/exceptions.h"

namespace brv {

void ConvertGroupTextBoxes(word::Shape& group, int& converted, int& failed) {
  // A snapshot: each conversion takes its member out of the group.
  for (const auto& member : group.GroupItems()->Enumerate().items) {
    if (member->Type() != word::wd::msoTextBox) continue;
    try {
      member->ConvertToFrame();
      ++converted;
    } catch (const ERequestException&) {
      throw;
    } catch (const std::exception&) {
      ++failed;
    }
  }
}

}  // namespace brv
