/*
 * Builds the host's ribbon as a QTabWidget whose pages are RibbonPage widgets made from group
 * specs. Each group is built twice: a full frame, with large buttons in a row, small ones stacked
 * up to three per column and a caption beneath, and a compact button whose menu clicks the full
 * frame's buttons, so each handler lives on one button only. RibbonPage::fit runs on every resize
 * and show. It measures both forms and swaps groups from the last one backwards until the row
 * fits. Tabs, buttons and groups are found again by ids kept in a property and in object names.
 */
#include "host/ribbon.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPainter>
#include <QResizeEvent>
#include <QTabBar>
#include <QVBoxLayout>

namespace brv::host {

namespace {

// Dynamic property holding a spec's id on buttons, group frames and pages. Ribbon::tab_id and
// Ribbon::button compare against it; compact buttons are not given it.
constexpr char kIdProperty[] = "ribbonId";
// Small buttons per column before a new one starts: five small buttons in a row give columns of 3
// and 2.
constexpr int kSmallPerColumn = 3;

// A plain picture for a button: a rounded square in a colour of its own, with the
// caption's first letter.
QIcon LetterIcon(const QString& caption, const QString& id, int size) {
  static const QColor colours[] = {QColor(0x2b, 0x57, 0x9a), QColor(0x21, 0x73, 0x46), QColor(0xb7, 0x47, 0x2a),
                                   QColor(0x7b, 0x3f, 0x9e), QColor(0x00, 0x78, 0x8a), QColor(0x8a, 0x6d, 0x00)};
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // The colour depends only on the id, so within a run a command keeps its colour when its tab is
  // rebuilt, and in the compact menu, whose 16-pixel icon hashes the same id.
  p.setBrush(colours[qHash(id) % (sizeof colours / sizeof colours[0])]);
  p.setPen(Qt::NoPen);
  // Corner radius is a sixth of the side: about 5.3 pixels at 32, about 2.7 at 16.
  p.drawRoundedRect(QRectF(1, 1, size - 2, size - 2), size / 6.0, size / 6.0);
  QFont font = p.font();
  font.setBold(true);
  // The letter is 5/8 of the side: 20 pixels at 32, 10 at 16.
  font.setPixelSize(size * 5 / 8);
  p.setFont(font);
  p.setPen(Qt::white);
  QString letter;
  // Takes the first letter or digit, skipping punctuation: "&Open" gives "O". A caption with
  // neither draws the square alone.
  for (QChar c : caption)
    if (c.isLetterOrNumber()) {
      letter = c.toUpper();
      break;
    }
  p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, letter);
  return QIcon(pixmap);
}

QToolButton* MakeButton(const RibbonButtonSpec& spec, QWidget* parent) {
  auto* b = new QToolButton(parent);
  // The id goes into both the property and the object name: Ribbon::button matches the property,
  // and MakeCompactGroup finds this button through the object name.
  b->setProperty(kIdProperty, spec.id);
  b->setObjectName(spec.id);
  b->setText(spec.caption);
  b->setToolTip(spec.description.isEmpty() ? spec.caption : spec.description);
  b->setAutoRaise(true);
  if (spec.large) {
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setIconSize(QSize(32, 32));
    b->setIcon(LetterIcon(spec.caption, spec.id, 32));
    // Vertically expanding, so a large button takes the group's whole height beside the stacked
    // columns.
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  } else {
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setIconSize(QSize(16, 16));
    b->setIcon(LetterIcon(spec.caption, spec.id, 16));
  }
  // The handler is copied into the lambda, so it outlives the spec. Without one, a click does
  // nothing.
  if (spec.on_click) QObject::connect(b, &QToolButton::clicked, b, [f = spec.on_click] { f(); });
  return b;
}

QWidget* MakeGroup(const RibbonGroupSpec& spec, QWidget* parent) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(spec.id);
  frame->setProperty(kIdProperty, spec.id);
  frame->setFrameShape(QFrame::NoFrame);
  auto* outer = new QVBoxLayout(frame);
  outer->setContentsMargins(2, 2, 2, 2);
  outer->setSpacing(2);
  auto* row = new QHBoxLayout;
  row->setSpacing(2);
  QVBoxLayout* column = nullptr;
  int in_column = 0;
  for (const auto& button : spec.buttons) {
    if (button.large) {
      // A large button closes the current column: small, small, large, small gives a column of 2,
      // the large button, then a column of 1.
      column = nullptr;
      row->addWidget(MakeButton(button, frame));
      continue;
    }
    if (!column || in_column == kSmallPerColumn) {
      column = new QVBoxLayout;
      column->setSpacing(0);
      row->addLayout(column);
      in_column = 0;
    }
    column->addWidget(MakeButton(button, frame));
    ++in_column;
  }
  // Small buttons of a column sit at its top.
  for (int i = 0; i < row->count(); ++i)
    if (auto* l = qobject_cast<QVBoxLayout*>(row->itemAt(i)->layout())) l->addStretch();
  // Stretch factor 1 gives the buttons all spare height and keeps the caption at the bottom.
  outer->addLayout(row, 1);
  auto* caption = new QLabel(spec.caption, frame);
  // This object name is how Ribbon::group_caption finds the label.
  caption->setObjectName(spec.id + QStringLiteral(".caption"));
  caption->setAlignment(Qt::AlignHCenter);
  QPalette pal = caption->palette();
  pal.setColor(QPalette::WindowText, QColor(0x60, 0x60, 0x60));
  caption->setPalette(pal);
  outer->addWidget(caption);
  return frame;
}

// A group given way for lack of room: one button with the group's caption, whose menu
// holds the group's commands (each clicks the group's own button).
QToolButton* MakeCompactGroup(const RibbonGroupSpec& spec, QWidget* group, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setObjectName(spec.id + QStringLiteral(".compact"));
  b->setText(spec.caption);
  b->setToolTip(spec.caption);
  b->setAutoRaise(true);
  b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  b->setIconSize(QSize(32, 32));
  b->setIcon(LetterIcon(spec.caption, spec.id, 32));
  b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  b->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(b);
  for (const auto& button : spec.buttons) {
    QAction* a = menu->addAction(LetterIcon(button.caption, button.id, 16), button.caption);
    a->setToolTip(button.description);
    // The action reaches the full group's own button by object name, so the same handler runs. The
    // QPointer makes the action do nothing once that button is gone.
    QPointer<QToolButton> own = group->findChild<QToolButton*>(button.id);
    QObject::connect(a, &QAction::triggered, b, [own] {
      if (own) own->click();
    });
  }
  b->setMenu(menu);
  return b;
}

// A tab's page: its groups side by side. When they do not all fit, groups give way from
// the last one on, each shown as one button with a menu, and come back when there is
// room again: no caption is ever cut, and the page never widens the window.
class RibbonPage : public QWidget {
 public:
  // Each group gets a full form and a hidden compact form in neighbouring layout slots, with a
  // sunken rule before every group but the first. The trailing stretch keeps the groups packed to
  // the left.
  RibbonPage(const QString& id, const std::vector<RibbonGroupSpec>& groups) {
    setProperty(kIdProperty, id);
    setObjectName(id);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(0);
    for (std::size_t i = 0; i < groups.size(); ++i) {
      if (i > 0) {
        auto* rule = new QFrame(this);
        rule->setFrameShape(QFrame::VLine);
        rule->setFrameShadow(QFrame::Sunken);
        layout->addWidget(rule);
        rules_.push_back(rule);
      }
      QWidget* full = MakeGroup(groups[i], this);
      QToolButton* compact = MakeCompactGroup(groups[i], full, this);
      compact->hide();
      layout->addWidget(full);
      layout->addWidget(compact);
      groups_.push_back({full, compact});
    }
    layout->addStretch();
  }

  // Both hints report width 0 and keep the natural height, so width is left entirely to fit().
  QSize minimumSizeHint() const override { return {0, QWidget::minimumSizeHint().height()}; }
  QSize sizeHint() const override { return {0, QWidget::sizeHint().height()}; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    fit();
  }
  void showEvent(QShowEvent* event) override {
    QWidget::showEvent(event);
    // Fits again on show, e.g. when the page's tab becomes current.
    fit();
  }

 private:
  struct Group {
    QWidget* full;
    QToolButton* compact;
  };

  // Example: available 500, two rules of 4, full widths 200, 180 and 150 give a total of 538. The
  // last group collapses to a compact width of 60, giving 448, and the loop stops. Layout spacing
  // is 0, so these sums are the whole row.
  void fit() {
    if (groups_.empty()) return;
    const QMargins m = layout()->contentsMargins();
    const int available = width() - m.left() - m.right();
    int total = 0;
    for (QFrame* rule : rules_) total += rule->sizeHint().width();
    std::vector<int> full(groups_.size()), compact(groups_.size());
    for (std::size_t i = 0; i < groups_.size(); ++i) {
      full[i] = groups_[i].full->sizeHint().width();
      compact[i] = groups_[i].compact->sizeHint().width();
      // Shown whole or not at all: the layout may not squeeze a caption.
      groups_[i].full->setMinimumWidth(full[i]);
      // Pinning each form's minimum width at its hint stops the layout from squeezing it.
      groups_[i].compact->setMinimumWidth(compact[i]);
      total += full[i];
    }
    std::vector<bool> collapsed(groups_.size(), false);
    // Counts down from the last group to the first; the post-decrement test avoids unsigned wrap
    // below 0. At most every group collapses.
    for (std::size_t i = groups_.size(); i-- > 0 && total > available;) {
      collapsed[i] = true;
      total += compact[i] - full[i];
    }
    for (std::size_t i = 0; i < groups_.size(); ++i) {
      // isVisibleTo(this) reads each form's own shown state relative to the page, so it works
      // while the page itself is hidden. Visibility is only touched when it changes.
      if (groups_[i].compact->isVisibleTo(this) != collapsed[i]) groups_[i].compact->setVisible(collapsed[i]);
      if (groups_[i].full->isVisibleTo(this) == collapsed[i]) groups_[i].full->setVisible(!collapsed[i]);
    }
  }

  // In spec order, matching the layout order; there is one rule fewer than groups.
  std::vector<Group> groups_;
  std::vector<QFrame*> rules_;
};

}  // namespace

Ribbon::Ribbon(QWidget* parent) : QTabWidget(parent) {
  setDocumentMode(true);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // The fixed height means collapsing groups or swapping tabs never changes the ribbon's height.
  setFixedHeight(118);
}

int Ribbon::set_tab(const QString& id, const QString& caption, const std::vector<RibbonGroupSpec>& groups,
                    const QString& after) {
  auto* page = new RibbonPage(id, groups);
  const int existing = index_of(id);
  if (existing >= 0) {
    const bool current = currentIndex() == existing;
    QWidget* old = widget(existing);
    // removeTab does not delete the page; deleteLater lets a handler on the page being replaced
    // finish first.
    removeTab(existing);
    old->deleteLater();
    insertTab(existing, page, caption);
    // Restored because removing the current tab moves the selection to another tab.
    if (current) setCurrentIndex(existing);
    return existing;
  }
  const int after_index = after.isEmpty() ? -1 : index_of(after);
  // With tabs A, B, C, "A" gives 1, and an empty or unknown id appends at count().
  const int at = after_index >= 0 ? after_index + 1 : count();
  return insertTab(at, page, caption);
}

void Ribbon::remove_tab(const QString& id) {
  const int i = index_of(id);
  if (i < 0) return;
  QWidget* page = widget(i);
  removeTab(i);
  page->deleteLater();
}

// Linear scan; with duplicate ids, the first tab wins.
int Ribbon::index_of(const QString& id) const {
  for (int i = 0; i < count(); ++i)
    if (tab_id(i) == id) return i;
  return -1;
}

QString Ribbon::tab_id(int index) const {
  QWidget* page = widget(index);
  // An index out of range has no widget and gives an empty id.
  return page ? page->property(kIdProperty).toString() : QString();
}

QToolButton* Ribbon::button(const QString& id) const {
  for (int i = 0; i < count(); ++i)
    for (auto* b : widget(i)->findChildren<QToolButton*>())
      if (b->property(kIdProperty).toString() == id) return b;
  return nullptr;
}

QString Ribbon::group_caption(const QString& id) const {
  for (int i = 0; i < count(); ++i)
    if (auto* label = widget(i)->findChild<QLabel*>(id + QStringLiteral(".caption"))) return label->text();
  return {};
}

}  // namespace brv::host
