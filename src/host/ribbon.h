#pragma once
// The host's ribbon: a row of tabs, each a page of captioned groups with large buttons
// (icon above the caption) and small ones (stacked, caption beside the icon). Groups
// that do not fit the window's width give way, from the last on, to one button each
// whose menu holds their commands. Tabs have ids; the built-in "View" tab is "TabView",
// and a tab may be put after another by id.
#include <QTabWidget>
#include <QToolButton>
#include <functional>
#include <string>
#include <vector>

namespace brv::host {

struct RibbonButtonSpec {
  QString id;
  QString caption;
  QString description;
  bool large = false;
  std::function<void()> on_click;
};

struct RibbonGroupSpec {
  QString id;
  QString caption;
  std::vector<RibbonButtonSpec> buttons;
};

class Ribbon : public QTabWidget {
  Q_OBJECT

 public:
  explicit Ribbon(QWidget* parent = nullptr);

  // Adds a tab after the tab `after` (by id; at the end when empty or unknown), or
  // replaces the tab with the same id in its place. Returns its index.
  int set_tab(const QString& id, const QString& caption, const std::vector<RibbonGroupSpec>& groups,
              const QString& after = {});
  void remove_tab(const QString& id);
  int index_of(const QString& id) const;
  QString tab_id(int index) const;
  // The button with this id on any tab; null when none.
  QToolButton* button(const QString& id) const;
  // The caption of the group with this id; empty when none.
  QString group_caption(const QString& id) const;
};

}  // namespace brv::host
