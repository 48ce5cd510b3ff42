#pragma once
// The port through which the object model reaches the program that shows it: main-window
// visibility, window activation and scrolling, command-bar state. The object model keeps its
// own state either way; the host only mirrors it on screen.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace word {

class IHost {
 public:
  virtual ~IHost() = default;
  virtual void SetVisible(bool visible) = 0;
  // caption: the window's caption (its document's name).
  virtual void ActivateWindow(const std::u16string& caption) = 0;
  // Brings story positions [start, end) of the window into view; start_first: align on the start.
  virtual void ScrollIntoView(const std::u16string& caption, int32_t story_type, int32_t start, int32_t end,
                              bool start_first) = 0;
  virtual void CommandBarChanged(const std::u16string& name, bool enabled, bool visible) = 0;
};

// Host for tests and batch runs: nothing is shown, every call is recorded.
class HeadlessHost : public IHost {
 public:
  enum class Kind { Visible, Activate, Scroll, CommandBar };
  struct Call {
    Kind kind;
    std::u16string target;  // window caption or bar name
    bool flag = false;      // visible / start_first / bar enabled
    bool flag2 = false;     // bar visible
    int32_t story_type = 0, start = 0, end = 0;
  };

  void SetVisible(bool visible) override { calls.push_back({Kind::Visible, {}, visible}); }
  void ActivateWindow(const std::u16string& caption) override { calls.push_back({Kind::Activate, caption}); }
  void ScrollIntoView(const std::u16string& caption, int32_t story_type, int32_t start, int32_t end,
                      bool start_first) override {
    calls.push_back({Kind::Scroll, caption, start_first, false, story_type, start, end});
  }
  void CommandBarChanged(const std::u16string& name, bool enabled, bool visible) override {
    calls.push_back({Kind::CommandBar, name, enabled, visible});
  }

  std::vector<Call> calls;
};

// Shared between the application and the objects that outlive a host change (command bars).
struct HostSlot {
  std::shared_ptr<IHost> host = std::make_shared<HeadlessHost>();
};

}  // namespace word
