#pragma once
// Small controls of the option pages: a three-state box that a click only checks or
// unchecks, a titled group of radio buttons with an item index, and a colour box that
// holds Word colour values.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QStringList>
#include <vector>

#include "ui/options/option_convert.h"

class QButtonGroup;
class QRadioButton;

namespace brv {

class IDialogServices;

// Greyed only when the program says so; a click turns grey or unchecked into checked and
// checked into unchecked.
class TwoStateClickBox : public QCheckBox {
  Q_OBJECT
 public:
  explicit TwoStateClickBox(const QString& text, QWidget* parent = nullptr);

 protected:
  void nextCheckState() override;
};

void SetTriState(QCheckBox* box, TriState state);
TriState GetTriState(const QCheckBox* box);

// A group of radio buttons chosen by index (-1: none).
class RadioGroup : public QGroupBox {
  Q_OBJECT
 public:
  RadioGroup(const QString& title, const QStringList& items, QWidget* parent = nullptr);
  int ItemIndex() const;
  void SetItemIndex(int index);
  int Count() const { return static_cast<int>(buttons_.size()); }
  QRadioButton* Button(int index) const { return buttons_[static_cast<size_t>(index)]; }
  void SetItemText(int index, const QString& text);

 signals:
  // A button was chosen by the user.
  void ItemClicked(int index);

 private:
  QButtonGroup* group_;
  std::vector<QRadioButton*> buttons_;
};

// Word colour values (red in the low byte) in a list of named colours; "Custom..." opens
// the colour chooser through the dialog services. A value outside the list is added.
class ColorBox : public QComboBox {
  Q_OBJECT
 public:
  ColorBox(IDialogServices& services, QWidget* parent = nullptr);
  int32_t Value() const;
  void SetValue(int32_t value);

 signals:
  void ValueChanged();

 private:
  int IndexOfValue(int32_t value) const;
  int AddValue(int32_t value, const QString& name);
  void Chosen(int index);
  IDialogServices& services_;
  int last_index_ = 0;
};

}  // namespace brv
