#pragma once
// The fixed identities of the library "Brenvoltax64": type library, class, interface,
// ProgID, and the ids of its ribbon controls.
#include "platform/com/guid.h"

namespace brv::x64 {

inline constexpr com::Guid LIBID_Brenvoltax64 = com::make_guid("{4EF653BF-72D0-432B-8E01-6F7CE3B0F26E}");
inline constexpr com::Guid CLASS_Brenvolta_64 = com::make_guid("{395F6ED6-EEE3-421A-AB3D-3EB82DE5347F}");

inline constexpr char16_t kBridgeProgId[] = u"Brenvoltax64.Brenvolta_64";

inline constexpr char16_t kBridgeRibbonTabId[] = u"adxRibbonTabC72FDA91EB594D98B6EF1B30637B00C4";
// The built-in tab the bridge's tab follows.
inline constexpr char16_t kBridgeTabAfter[] = u"TabView";

}  // namespace brv::x64
