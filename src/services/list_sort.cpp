#include "services/list_sort.h"

#include <vector>

namespace brv {
namespace {

using Compare = std::function<int(const Persistent*, const Persistent*)>;

void merge_sort(std::vector<Persistent*>& v, std::vector<Persistent*>& work, size_t lo, size_t hi, const Compare& cmp) {
  if (hi - lo < 2) return;
  size_t mid = lo + (hi - lo) / 2;
  merge_sort(v, work, lo, mid, cmp);
  merge_sort(v, work, mid, hi, cmp);
  size_t i = lo, j = mid, k = lo;
  while (i < mid && j < hi) work[k++] = cmp(v[i], v[j]) > 0 ? v[j++] : v[i++];
  while (i < mid) work[k++] = v[i++];
  while (j < hi) work[k++] = v[j++];
  for (size_t n = lo; n < hi; ++n) v[n] = work[n];
}

}  // namespace

void StableSort(ObjectList& list, const Compare& compare) {
  size_t n = list.Count();
  if (n < 2) return;
  std::vector<Persistent*> order(n), work(n);
  for (size_t i = 0; i < n; ++i) order[i] = list.Item(i);
  merge_sort(order, work, 0, n, compare);
  bool owns = list.OwnsObjects();
  list.SetOwnsObjects(false);  // moving references must never free an item
  for (size_t i = 0; i < n; ++i) list.SetItem(i, order[i]);
  list.SetOwnsObjects(owns);
}

}  // namespace brv
