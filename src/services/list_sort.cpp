#include "services/list_sort.h"

namespace brv {

void StableSort(ObjectList& list, const std::function<int(const Persistent*, const Persistent*)>& compare) {
  // The list sorts a copy of its order and takes it only when the sort has finished.
  list.StableSort([&](const Persistent* a, const Persistent* b) { return compare(a, b) < 0; });
}

}  // namespace brv
