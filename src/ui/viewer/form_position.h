#pragma once
// A window's restored bounds and state, carried between a stored INI section ("FormPos")
// and the window. Width and height are kept as right and bottom edges computed from the
// left and top known at that moment, so top and left must come first: the declared order
// of the properties (top, left, width, height, state) gives that order when loading. The
// window takes the stored bounds only when all four were set.
#include <QRect>
#include <cstdint>

#include "options/property.h"

class QWidget;

namespace brv {

enum class TWindowState { wsNormal, wsMinimized, wsMaximized };
extern const EnumType kWindowStateType;  // "TWindowState"

class TFormPositionInfo : public Component {
 public:
  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

  // Index 0 width, 1 height, 2 top, 3 left; another index throws std::invalid_argument.
  int32_t GetRestoredCoordinate(int index) const;
  void SetRestoredCoordinate(int index, int32_t value);

  TWindowState WindowState = TWindowState::wsNormal;

  // Gives the window the stored bounds and state (when all four coordinates were set).
  void ApplyToForm();
  // Takes the window's restored bounds and state.
  void ReadFromForm();
  QWidget* Form() const { return form_; }
  void SetForm(QWidget* form) { form_ = form; }

  unsigned SetMask() const { return mask_; }
  QRect Rect() const { return QRect(QPoint(left_, top_), QPoint(right_ - 1, bottom_ - 1)); }

 private:
  int32_t left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
  unsigned mask_ = 0;
  QWidget* form_ = nullptr;
};

}  // namespace brv
