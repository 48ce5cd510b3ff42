#pragma once
// Options whose script placeholders are exactly the given field types.
#include <algorithm>
#include <initializer_list>

#include "options/field_types.h"
#include "options/opt.h"

namespace brv::test {

// Checks the field types Marked in the options' list and unchecks every other one.
inline void MarkScriptFieldTypes(TOpt& o, std::initializer_list<int> marked) {
  for (auto& item : o.JavaScriptFields.items) {
    int type = 0;
    bool selectable = false, checked = false;
    UnpackFieldTypeItem(item.object, type, selectable, checked);
    checked = std::find(marked.begin(), marked.end(), type) != marked.end();
    item.object = PackFieldTypeItem(type, selectable, checked);
  }
  o.UpdateJavaScriptFieldSet();
}

}  // namespace brv::test
