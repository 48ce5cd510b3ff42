/*
 * Small option controls built on Qt widgets: a check box that clicks move only between checked and
 * unchecked while code may still set grey, helpers mapping Qt check states to TriState, a titled
 * group of radio buttons addressed by index, and a colour combo box. The colour box keeps each
 * colour integer, red in the low byte, as item data, with a last "Custom..." item that has no data
 * and opens a colour chooser through IDialogServices. It remembers the last real colour index, so
 * Value still answers while "Custom..." is current or a chooser was cancelled.
 */
#include "ui/options/option_widgets.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "ui/common/dialog_services.h"

namespace brv {

TwoStateClickBox::TwoStateClickBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
  // Tristate stays on so that SetTriState can show the grey state; nextCheckState keeps user
  // clicks from reaching it.
  setTristate(true);
}

void TwoStateClickBox::nextCheckState() {
  // From grey or unchecked a click goes to checked, from checked to unchecked, so grey is set only
  // by code.
  setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void SetTriState(QCheckBox* box, TriState state) {
  switch (state) {
    case TriState::Unchecked: box->setCheckState(Qt::Unchecked); break;
    case TriState::Checked: box->setCheckState(Qt::Checked); break;
    case TriState::Grayed:
      // Tristate is switched on first so a plain QCheckBox can take the partly checked state.
      box->setTristate(true);
      box->setCheckState(Qt::PartiallyChecked);
      break;
  }
}

TriState GetTriState(const QCheckBox* box) {
  switch (box->checkState()) {
    case Qt::Checked: return TriState::Checked;
    case Qt::PartiallyChecked: return TriState::Grayed;
    // Any other state reads as Unchecked.
    default: return TriState::Unchecked;
  }
}

RadioGroup::RadioGroup(const QString& title, const QStringList& items, QWidget* parent)
    : QGroupBox(title, parent), group_(new QButtonGroup(this)) {
  auto* layout = new QVBoxLayout(this);
  for (int i = 0; i < items.size(); ++i) {
    auto* button = new QRadioButton(items[i], this);
    // The button id is its position in items, so checkedId and the ItemClicked index are item
    // indexes.
    group_->addButton(button, i);
    layout->addWidget(button);
    buttons_.push_back(button);
  }
  // idClicked comes only from clicks, not from setChecked in SetItemIndex, so ItemClicked reports
  // user choices only.
  connect(group_, &QButtonGroup::idClicked, this, &RadioGroup::ItemClicked);
}

// checkedId gives -1 while no button is checked.
int RadioGroup::ItemIndex() const { return group_->checkedId(); }

void RadioGroup::SetItemIndex(int index) {
  // Any index outside 0..Count()-1, such as -1, clears the selection instead.
  if (index >= 0 && index < Count()) {
    buttons_[static_cast<size_t>(index)]->setChecked(true);
    return;
  }
  // No item: the group must let go of its checked button for a moment.
  group_->setExclusive(false);
  for (QRadioButton* b : buttons_) b->setChecked(false);
  group_->setExclusive(true);
}

void RadioGroup::SetItemText(int index, const QString& text) {
  // Out-of-range indexes are ignored.
  if (index >= 0 && index < Count()) buttons_[static_cast<size_t>(index)]->setText(text);
}

namespace {

struct NamedColor {
  const char* name;
  int32_t value;  // red in the low byte
};
// Each entry becomes an item, in this order, ahead of "Custom...".
constexpr NamedColor kColors[] = {
    {"Black", 0x000000},  {"Maroon", 0x000080}, {"Green", 0x008000},   {"Olive", 0x008080},
    {"Navy", 0x800000},   {"Purple", 0x800080}, {"Teal", 0x808000},    {"Gray", 0x808080},
    {"Silver", 0xC0C0C0}, {"Red", 0x0000FF},    {"Lime", 0x00FF00},    {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},   {"White", 0xFFFFFF},
};

QColor ToQColor(int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  // Red from bits 0-7, green from 8-15, blue from 16-23: e.g. 0x123456 gives red 0x56, green 0x34,
  // blue 0x12; higher bits are dropped.
  return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF));
}

int32_t FromQColor(const QColor& c) {
  // The inverse of ToQColor; alpha is not kept.
  return static_cast<int32_t>(static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
                              (static_cast<uint32_t>(c.blue()) << 16));
}

QIcon Swatch(int32_t value) {
  QPixmap pixmap(16, 12);
  pixmap.fill(ToQColor(value));
  QPainter painter(&pixmap);
  painter.setPen(Qt::black);
  // The rectangle from 0,0 to 15,11 draws a one-pixel black border on the pixmap's outer edge.
  painter.drawRect(0, 0, 15, 11);
  return QIcon(pixmap);
}

}  // namespace

ColorBox::ColorBox(IDialogServices& services, QWidget* parent) : QComboBox(parent), services_(services) {
  // Named colours go in while no data-less item exists, so each is appended; "Custom..." comes
  // last.
  for (const NamedColor& c : kColors) AddValue(c.value, QString::fromLatin1(c.name));
  addItem(tr("Custom..."));
  // activated fires on every user choice, even of the current item, so choosing "Custom..." again
  // reopens the chooser.
  connect(this, &QComboBox::activated, this, &ColorBox::Chosen);
  connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
    // Only real colours, not the last item, update last_index_ and emit ValueChanged; this also
    // runs for index changes made by SetValue.
    if (index >= 0 && index < count() - 1) {
      last_index_ = index;
      emit ValueChanged();
    }
  });
}

int ColorBox::AddValue(int32_t value, const QString& name) {
  // Named and custom colours stand before "Custom...".
  const int at = count() > 0 && itemData(count() - 1).isNull() ? count() - 1 : count();
  insertItem(at, Swatch(value), name, QVariant::fromValue<int>(value));
  return at;
}

int ColorBox::IndexOfValue(int32_t value) const {
  // Items without data are skipped; the first match wins.
  for (int i = 0; i < count(); ++i)
    if (!itemData(i).isNull() && itemData(i).toInt() == value) return i;
  return -1;
}

int32_t ColorBox::Value() const {
  // While "Custom..." or nothing is current the last real colour answers: with 17 items, current
  // index 16 falls back to last_index_.
  const int i = currentIndex() >= 0 && currentIndex() < count() - 1 ? currentIndex() : last_index_;
  return itemData(i).toInt();
}

void ColorBox::SetValue(int32_t value) {
  int i = IndexOfValue(value);
  if (i < 0) {
    const QColor c = ToQColor(value);
    // A colour not in the list is added under its #rrggbb name and stays for later calls.
    i = AddValue(value, c.name());
  }
  setCurrentIndex(i);
  last_index_ = i;
}

void ColorBox::Chosen(int index) {
  // Only the last item opens the chooser.
  if (index != count() - 1) return;
  // "Custom..." is current now, so Value gives the last real colour as the chooser's start.
  QColorDialog chooser(ToQColor(Value()), this);
  if (services_.RunModal(chooser) == mrOk) {
    SetValue(FromQColor(chooser.selectedColor().isValid() ? chooser.selectedColor() : chooser.currentColor()));
    emit ValueChanged();
  } else {
    // Cancel returns to the last real colour with signals blocked, so ValueChanged is not emitted.
    const QSignalBlocker block(this);
    setCurrentIndex(last_index_);
  }
}

}  // namespace brv
