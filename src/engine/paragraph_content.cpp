#include "engine/paragraph_content.h"

#include "engine/alg_state.h"

namespace brv {

bool NeedBookmarkAnchor(const std::u16string& name) {
  if (Opt().DeleteWastedBookmarks && !State.LinkedBookmarks.contains(name)) return false;
  return !State.WrittenAnchors.contains(name);
}

}  // namespace brv
