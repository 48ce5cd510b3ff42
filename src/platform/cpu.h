#pragma once
// What the processor offers beyond the build's baseline, asked once per process, for
// the few scans that have a wider form.

namespace brv {

#if defined(__x86_64__) && defined(__GNUC__)
inline bool cpu_has_avx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}
#endif

}  // namespace brv
