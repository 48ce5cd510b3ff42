#pragma once
// A colour drop-down: named standard colours (and, when asked, the system colours), the
// colours the user added, and "Custom" that asks for a new one. An item standing for
// "none" or "default" shows the colour it will really take, NoneColorValue or
// DefaultColorValue, as its swatch.
#include <QComboBox>

#include "ui/editor/colors.h"

namespace brv {

class IEditorServices;

class TBetterJvColorComboBox : public QComboBox {
  Q_OBJECT
 public:
  TBetterJvColorComboBox(bool with_system_colors, IEditorServices* services, QWidget* parent = nullptr);

  // Adds the first item, standing for Value (clNone or clDefault).
  void AddDefaultItem(const QString& text, TColor value);

  TColor ColorValue() const;
  // Selects the colour's item, adding a custom one when the list has none.
  void SetColorValue(TColor color);

  TColor NoneColorValue() const { return none_color_; }
  void SetNoneColorValue(TColor color);
  TColor DefaultColorValue() const { return default_color_; }
  void SetDefaultColorValue(TColor color);

  // The swatch an item is drawn with.
  QColor SwatchColor(int index) const;

 signals:
  void ColorChanged(TColor color);

 private:
  void AddColorItem(const QString& text, TColor value, int at = -1);
  void RefreshSwatches();
  void Picked(int index);

  IEditorServices* services_;
  TColor none_color_ = clNone;
  TColor default_color_ = clDefault;
  int last_index_ = -1;
  bool picking_ = false;
};

}  // namespace brv
