#include "platform/com/unknown.h"

#include <atomic>

namespace brv::com {

namespace {
std::atomic<std::int32_t> g_objects{0};
std::atomic<std::int32_t> g_locks{0};
}  // namespace

bool same_identity(IUnknown* a, IUnknown* b) {
  if (a == b) return true;
  if (!a || !b) return false;
  auto ua = query<IUnknown>(a);
  auto ub = query<IUnknown>(b);
  return ua.get() == ub.get();
}

std::int32_t module_object_count() { return g_objects.load(); }
void module_object_created() { ++g_objects; }
void module_object_destroyed() { --g_objects; }
void module_lock(bool lock) {
  if (lock) ++g_locks;
  else --g_locks;
}
std::int32_t module_lock_count() { return g_locks.load(); }

}  // namespace brv::com
