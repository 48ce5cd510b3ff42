#pragma once
// A stable sort for object lists that never loses an item: the order is worked out
// on a copy and applied only when the comparison has finished, so an exception
// from Compare leaves the list as it was.
#include <functional>

#include "options/property.h"

namespace brv {

// Compare(a, b) > 0 puts b before a; equal items keep their order.
void StableSort(ObjectList& list, const std::function<int(const Persistent*, const Persistent*)>& compare);

}  // namespace brv
