#pragma once
// A named mark that a program or library is loaded, which any process of the same
// user can look for (the stand-in for a named kernel mutex that nobody waits on): a
// lock file in the user's runtime folder, held with a shared lock while the mark exists.
// The lock goes with the process, so a crashed process leaves no stale mark.
#include <string>
#include <string_view>

namespace brv {

class LoadedMarker {
 public:
  // Names are limited to letters, digits and "{}.-_"; an unusable name or folder gives
  // a marker that holds nothing.
  explicit LoadedMarker(std::u16string_view name);
  ~LoadedMarker();
  LoadedMarker(const LoadedMarker&) = delete;
  LoadedMarker& operator=(const LoadedMarker&) = delete;

  bool held() const { return fd_ >= 0; }
  // Whether any process holds a marker of this name now.
  static bool IsHeld(std::u16string_view name);
  // The lock file of a name; empty when the name or the folder is not usable.
  static std::string FileOf(std::u16string_view name);

 private:
  int fd_ = -1;
};

}  // namespace brv
