// What every page of the options dialog shares: its table loaded and stored, its controls
// watched for changes, the enabling rules of its linked controls and its "(ALL)" boxes.
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <algorithm>
#include <functional>

#include "ui/options/option_widgets.h"
#include "ui/options/options_dialog.h"

namespace brv {

namespace {

// Re-runs the link rules of an owner whenever its enabled state changes.
class EnabledWatcher : public QObject {
 public:
  // The callback receives the object whose enabled state changed.
  EnabledWatcher(QObject* parent, std::function<void(QObject*)> changed)
      : QObject(parent), changed_(std::move(changed)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    // EnabledChange also arrives when a widget goes grey because its parent did. Returning false
    // lets the event go on as usual.
    if (event->type() == QEvent::EnabledChange) changed_(watched);
    return false;
  }

 private:
  std::function<void(QObject*)> changed_;
};

}  // namespace

// Page strings are translated in TQuadel's context, so they share the dialog's translations.
QString OptionsPage::tr(const char* text) { return TQuadel::tr(text); }

QCheckBox* OptionsPage::NewBox(const QString& caption, QWidget* parent) { return new QCheckBox(caption, parent); }

void OptionsPage::Load(TOpt& opt, const PageLoad&) {
  // The table is loaded first. The "(ALL)" boxes are then recomputed from their members, even
  // where no member's signal fired.
  bindings_.Load(opt);
  UpdateAttrBoxes();
}

void OptionsPage::Store(TOpt& opt) { bindings_.Store(opt); }

// Every descendant widget of root that shows a value reports its changes to StateChanged, apart
// from the exceptions below.
void OptionsPage::WatchControls(QWidget* root) {
  TQuadel* dialog = &dialog_;
  for (QWidget* w : root->findChildren<QWidget*>()) {
    // Controls listed in unwatched_, and anything inside them, manage their own change reporting.
    const bool own_way = std::any_of(unwatched_.begin(), unwatched_.end(),
                                     [w](QWidget* u) { return u == w || u->isAncestorOf(w); });
    if (own_way) continue;
    // Inner editors of combo and spin boxes are skipped, so one edit is not reported twice, once
    // by the inner editor and once by its owner.
    if (qobject_cast<QComboBox*>(w->parentWidget())) continue;  // a combo's own line edit
    if (qobject_cast<QAbstractSpinBox*>(w->parentWidget())) continue;
    auto changed = [dialog, w] { dialog->StateChanged(w); };
    // Each widget is matched to the first type in this chain that fits, and only that type's
    // signal is connected.
    if (auto* box = qobject_cast<QCheckBox*>(w)) {
      QObject::connect(box, &QCheckBox::stateChanged, dialog, changed);
    } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
      QObject::connect(radio, &QRadioButton::toggled, dialog, changed);
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
      // Only a checkable group box carries a state of its own.
      if (group->isCheckable()) QObject::connect(group, &QGroupBox::toggled, dialog, changed);
    } else if (auto* colour = qobject_cast<ColorBox*>(w)) {
      QObject::connect(colour, &ColorBox::ValueChanged, dialog, changed);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
      QObject::connect(combo, &QComboBox::currentIndexChanged, dialog, changed);
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
      QObject::connect(edit, &QLineEdit::textChanged, dialog, changed);
    } else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
      QObject::connect(spin, &QSpinBox::valueChanged, dialog, changed);
    }
  }
}

// ---- Linked controls ----

void OptionsPage::WireLinkRules() {
  // A page with no rules gets no watcher.
  if (link_rules_.empty()) return;
  // There is one watcher per page. It is parented to the dialog, so it lives as long as the
  // dialog.
  auto* watcher = new EnabledWatcher(&dialog_, [this](QObject* owner) { ApplyLinkRules(owner); });
  std::vector<QAbstractButton*> owners;
  // Owners are collected without duplicates, so each gets only one filter and one connection,
  // however many rules it has.
  for (const LinkRule& rule : link_rules_)
    if (std::find(owners.begin(), owners.end(), rule.owner) == owners.end()) owners.push_back(rule.owner);
  for (QAbstractButton* owner : owners) {
    // The filter catches enabling changes, for example through a parent group going grey, that
    // come without a toggle.
    owner->installEventFilter(watcher);
    QObject::connect(owner, &QAbstractButton::toggled, &dialog_, [this, owner] { ApplyLinkRules(owner); });
  }
  // The first pass sets every linked control from the owners' current states.
  for (QAbstractButton* owner : owners) ApplyLinkRules(owner);
}

void OptionsPage::ApplyLinkRules(QObject* owner) {
  for (const LinkRule& rule : link_rules_) {
    if (rule.owner != owner) continue;
    // A linked control that is itself an owner sends its own EnabledChange, so chains follow on.
    // For example, cbResizeImages greys rbCustomScaling, and that in turn greys seScaling.
    rule.linked->setEnabled(LinkedEnabled(rule.mode, rule.owner->isChecked(), rule.owner->isEnabled()));
  }
}

// ---- "(ALL)" boxes ----

void OptionsPage::AddAttrGroup(QCheckBox* all, std::vector<QCheckBox*> members) {
  // The "(ALL)" box is left unwatched, because its state only summarises the members, which are
  // watched.
  attr_groups_.push_back({all, std::move(members)});
  unwatched_.insert(all);
  // The reference is taken after push_back, so it refers to the stored group whose member list was
  // moved in.
  const AttrGroup& g = attr_groups_.back();
  // clicked fires only on user action, so the tri-state set programmatically in AttrStateChanged
  // does not set all members.
  QObject::connect(all, &QCheckBox::clicked, &dialog_, [this, all] { SetAllAttrClick(all); });
  for (QCheckBox* member : g.members)
    QObject::connect(member, &QCheckBox::stateChanged, &dialog_, [this, member] { AttrStateChanged(member); });
}

void OptionsPage::SetAllAttrClick(QCheckBox* all) {
  ReentryGuard guard(in_attr_);
  if (!guard.Entered()) return;
  // Only a full Checked counts as on. A click that leaves the box partly checked clears every
  // member.
  const bool on = all->checkState() == Qt::Checked;
  for (const AttrGroup& g : attr_groups_) {
    if (g.all != all) continue;
    for (QCheckBox* member : g.members) member->setChecked(on);
  }
  // The members' stateChanged calls reach AttrStateChanged, but in_attr_ is held and they return.
  // The box is then set to plain checked or unchecked with its signals blocked.
  const QSignalBlocker block(all);
  all->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void OptionsPage::AttrStateChanged(QCheckBox* member) {
  ReentryGuard guard(in_attr_);
  if (!guard.Entered()) return;
  for (const AttrGroup& g : attr_groups_) {
    // A member may belong to more than one group, and every group that holds it is refreshed.
    if (std::find(g.members.begin(), g.members.end(), member) == g.members.end()) continue;
    std::vector<bool> states;
    for (const QCheckBox* m : g.members) states.push_back(m->isChecked());
    const QSignalBlocker block(g.all);
    // AggregateState turns the members' check states into the box's tri-state.
    SetTriState(g.all, AggregateState(states));
  }
}

void OptionsPage::UpdateAttrBoxes() {
  // Groups without members are skipped. Passing the front member refreshes every group containing
  // it.
  for (const AttrGroup& g : attr_groups_)
    if (!g.members.empty()) AttrStateChanged(g.members.front());
}

}  // namespace brv
