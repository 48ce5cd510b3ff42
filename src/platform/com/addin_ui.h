#pragma once
// What an add-in puts into its host's user interface: ribbon tabs with groups of
// buttons, popups on the host's main menu and custom command bars. The add-in module
// describes them when it is created and may rename them later (a language change);
// the host lays them out, calls `on_click` when the user chooses one, and redraws the
// captions when the add-in reports a change. Nothing here draws: the description is
// plain data, so the add-in library needs no toolkit.
//
// The handlers live in the add-in's library: a host drops its copy of the description
// (and with it every handler) before it disconnects the add-in.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/unknown.h"

namespace brv::com {

// One button or menu item.
struct UiControl {
  std::u16string id;             // ribbon id ("adxRibbonButton" + 32 hex digits) or a GUID tag
  std::u16string caption;
  std::u16string description;    // screen tip of a ribbon button, description text of a bar button
  std::u16string shortcut_text;  // a bar button's key; the host binds it and shows it beside the caption
  bool large = false;            // ribbon: a large button (icon above the caption)
  bool begin_group = false;      // menu: a rule above the item
  std::function<void()> on_click;
};

struct RibbonGroup {
  std::u16string id;
  std::u16string caption;
  std::vector<UiControl> controls;
};

struct RibbonTab {
  std::u16string id;
  std::u16string caption;
  // The id of the tab this one follows ("TabView"); empty: after the last tab.
  std::u16string insert_after;
  std::vector<RibbonGroup> groups;
};

// A popup on the host's main menu bar.
struct MainMenuPopup {
  std::u16string command_bar_name;  // the menu bar it belongs to, for the add-in's records
  std::u16string tag;
  std::u16string caption;
  std::vector<UiControl> items;
};

// A command bar of the add-in's own. The host creates it hidden and enabled, under
// `name`, not built in; the add-in shows it through the object model's CommandBars.
struct CustomCommandBar {
  std::u16string name;
  std::vector<UiControl> controls;
};

class AddInUserInterface {
 public:
  std::vector<RibbonTab> tabs;
  std::vector<MainMenuPopup> menus;
  std::vector<CustomCommandBar> command_bars;

  // The host's redraw request; the add-in calls `changed` after renaming controls.
  void set_listener(std::function<void()> listener) { listener_ = std::move(listener); }
  void changed() const {
    if (listener_) listener_();
  }

  // The control with this id or tag in any tab, menu or bar; null when none.
  UiControl* find(std::u16string_view id);

 private:
  std::function<void()> listener_;
};

// Offered by an add-in object whose module describes a user interface.
struct IAddInUserInterface : IUnknown {
  static constexpr Guid iid = make_guid("{3A0F6C51-8E2B-4D7A-B1C4-5F9E2D7A3B60}");
  using base = IUnknown;
  virtual HRESULT GetUserInterface(std::shared_ptr<AddInUserInterface>* out) = 0;

 protected:
  ~IAddInUserInterface() = default;
};

}  // namespace brv::com
