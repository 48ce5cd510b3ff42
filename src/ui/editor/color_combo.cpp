/*
 * Fills a combo box with colour items whose item data holds the stored colour value and whose icon
 * is a drawn swatch, and ends the list with a "Custom" item whose data is kCustomItem. Ordinary
 * picks reach ColorChanged through the currentIndexChanged handler. Choosing Custom goes through
 * activated to Picked, which asks IEditorServices for a colour and adds the result as a new item
 * just before Custom. picking_ silences the currentIndexChanged handler while the code itself
 * moves the selection, and last_index_ keeps the last real colour so that a cancelled dialog can
 * go back to it.
 */
#include "ui/editor/color_combo.h"

#include <QPainter>
#include <QPixmap>

#include "ui/editor/editor_services.h"

namespace brv {

namespace {

// -1 marks the Custom entry, so the code compares item data against it before reading that data as
// a colour.
constexpr int kCustomItem = -1;  // the data of the "Custom" entry

// The rectangle is 15x11 inside a 16x12 pixmap so that its outline stays inside the image; an
// invalid colour is drawn as a white box.
QIcon Swatch(const QColor& color) {
  QPixmap pm(16, 12);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setPen(Qt::black);
  p.setBrush(color.isValid() ? color : QColor(Qt::white));
  p.drawRect(0, 0, 15, 11);
  return QIcon(pm);
}

}  // namespace

TBetterJvColorComboBox::TBetterJvColorComboBox(bool with_system_colors, IEditorServices* services, QWidget* parent)
    : QComboBox(parent), services_(services) {
  // System colours are skipped unless asked for; the names come from NamedColors in its order.
  for (const auto& c : NamedColors())
    if (!c.System || with_system_colors) AddColorItem(QString::fromStdU16String(c.Name), c.Value);
  addItem(tr("Custom"), kCustomItem);
  // activated fires only on a user choice, so only the user can trigger the Custom dialog.
  connect(this, &QComboBox::activated, this, [this](int index) { Picked(index); });
  connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
    // Ignores changes that the code makes itself, a cleared selection (-1) and the Custom entry,
    // which Picked handles; any other index becomes the new last real colour.
    if (picking_ || index < 0 || itemData(index).toInt() == kCustomItem) return;
    last_index_ = index;
    emit ColorChanged(ColorValue());
  });
}

void TBetterJvColorComboBox::AddColorItem(const QString& text, TColor value, int at) {
  // A negative position appends; the swatch is read back from the inserted item itself, so none
  // and default items get their substitute colours.
  const int index = at < 0 ? count() : at;
  insertItem(index, text, static_cast<int>(value));
  setItemIcon(index, Swatch(SwatchColor(index)));
}

void TBetterJvColorComboBox::AddDefaultItem(const QString& text, TColor value) { AddColorItem(text, value, 0); }

TColor TBetterJvColorComboBox::ColorValue() const {
  const int index = currentIndex();
  if (index < 0 || itemData(index).toInt() == kCustomItem) return clNone;
  return static_cast<TColor>(itemData(index).toInt());
}

void TBetterJvColorComboBox::SetColorValue(TColor color) {
  int index = -1;
  // Scans every item without stopping, so when two items hold the same value the later one is
  // selected.
  for (int i = 0; i < count(); ++i)
    if (itemData(i).toInt() != kCustomItem && static_cast<TColor>(itemData(i).toInt()) == color) index = i;
  if (index < 0) {
    // Custom colours go before the "Custom" entry.
    const QColor q = ToQColor(color, QColor(Qt::white));
    // The new item is named by its hex RGB and inserted before Custom, which is still the last
    // item. With 21 items it goes in at 20, and Custom moves to 21.
    AddColorItem(q.name(), color, count() - 1);
    // After the insertion the new item sits two places from the end, at 20 in the example.
    index = count() - 2;
  }
  // The selection is moved under picking_, so SetColorValue itself never emits ColorChanged.
  picking_ = true;
  setCurrentIndex(index);
  picking_ = false;
  last_index_ = index;
}

void TBetterJvColorComboBox::SetNoneColorValue(TColor color) {
  // Redrawing happens only when the value really changes.
  if (color == none_color_) return;
  none_color_ = color;
  RefreshSwatches();
}

void TBetterJvColorComboBox::SetDefaultColorValue(TColor color) {
  if (color == default_color_) return;
  default_color_ = color;
  RefreshSwatches();
}

QColor TBetterJvColorComboBox::SwatchColor(int index) const {
  // The Custom entry and indices out of range give an invalid colour, which Swatch draws as white.
  if (index < 0 || index >= count() || itemData(index).toInt() == kCustomItem) return {};
  const auto value = static_cast<TColor>(itemData(index).toInt());
  // A none or default item shows the substitute colour. If that colour is itself a marker,
  // ToQColor returns the invalid fallback and the swatch is white.
  if (value == clNone) return ToQColor(none_color_, QColor());
  if (value == clDefault) return ToQColor(default_color_, QColor());
  return ToQColor(value);
}

void TBetterJvColorComboBox::RefreshSwatches() {
  for (int i = 0; i < count(); ++i) {
    const auto value = static_cast<TColor>(itemData(i).toInt());
    // Only marker items depend on none_color_ and default_color_; the other swatches never change.
    if (value == clNone || value == clDefault) setItemIcon(i, Swatch(SwatchColor(i)));
  }
}

void TBetterJvColorComboBox::Picked(int index) {
  // Every other item is handled by the currentIndexChanged handler.
  if (itemData(index).toInt() != kCustomItem) return;
  // The dialog starts from the last real colour, or from white when there is none. A marker item
  // also starts at white through the fallback.
  const TColor before = last_index_ >= 0 ? static_cast<TColor>(itemData(last_index_).toInt()) : clWhite;
  QColor chosen = ToQColor(before, QColor(Qt::white));
  picking_ = true;
  // picking_ stays set while the dialog is open so that selection changes made meanwhile are not
  // reported; a missing services object counts as a cancel.
  const bool ok = services_ && services_->ChooseColor(this, chosen);
  picking_ = false;
  if (!ok) {
    picking_ = true;
    // On cancel the combo goes back to the last real colour; with last_index_ at -1 this clears
    // the selection.
    setCurrentIndex(last_index_);
    picking_ = false;
    return;
  }
  // The chosen RGB value is selected or added. SetColorValue stays silent, so the change is
  // emitted here once.
  SetColorValue(FromQColor(chosen));
  emit ColorChanged(ColorValue());
}

}  // namespace brv
