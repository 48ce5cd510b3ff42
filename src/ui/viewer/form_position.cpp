/*
 * Moves a window's restored bounds and state between stored properties and a QWidget. The
 * properties read and write coordinates by index through GetRestoredCoordinate and
 * SetRestoredCoordinate. Each set marks one bit in mask_, and ApplyToForm acts only once all four
 * bits are set. ReadFromForm fills all edges from the window and marks all four bits.
 */
#include "ui/viewer/form_position.h"

#include <QWidget>
#include <stdexcept>

namespace brv {

const EnumType kWindowStateType{"TWindowState", {"wsNormal", "wsMinimized", "wsMaximized"}};

namespace {

// The window's bounds in the normal state (also while it is maximized).
QRect NormalBounds(const QWidget& form) {
  const QRect normal = form.normalGeometry();
  return normal.isValid() ? normal : form.geometry();
}

}  // namespace

// The property order top, left, width, height maps to indexes 2, 3, 0, 1 of the coordinate
// accessors.
const ClassInfo& TFormPositionInfo::StaticClassInfo() {
  using F = TFormPositionInfo;
  static const ClassInfo info = ClassBuilder<F>("TFormPositionInfo", &Component::StaticClassInfo())
                                    .integer("RestoredTop", [](const F& f) { return f.GetRestoredCoordinate(2); },
                                             [](F& f, int32_t v) { f.SetRestoredCoordinate(2, v); })
                                    .integer("RestoredLeft", [](const F& f) { return f.GetRestoredCoordinate(3); },
                                             [](F& f, int32_t v) { f.SetRestoredCoordinate(3, v); })
                                    .integer("RestoredWidth", [](const F& f) { return f.GetRestoredCoordinate(0); },
                                             [](F& f, int32_t v) { f.SetRestoredCoordinate(0, v); })
                                    .integer("RestoredHeight", [](const F& f) { return f.GetRestoredCoordinate(1); },
                                             [](F& f, int32_t v) { f.SetRestoredCoordinate(1, v); })
                                    .enumeration("WindowState", &F::WindowState, kWindowStateType)
                                    .build();
  return info;
}

// With a window attached, the window's live restored bounds are read; without one, the stored
// edges are used. Width and height come from the edges: left 100 and right 900 give width 800.
int32_t TFormPositionInfo::GetRestoredCoordinate(int index) const {
  QRect r = form_ ? NormalBounds(*form_) : QRect();
  const int32_t left = form_ ? r.left() : left_, top = form_ ? r.top() : top_;
  const int32_t right = form_ ? r.left() + r.width() : right_, bottom = form_ ? r.top() + r.height() : bottom_;
  switch (index) {
    case 0: return right - left;
    case 1: return bottom - top;
    case 2: return top;
    case 3: return left;
    default: throw std::invalid_argument("GetRestoredCoordinate: bad argument");
  }
}

// Width and height become edges using the left and top stored at that moment. Setting left 100
// then width 800 gives right 900; a later left of 200 leaves right at 900, so the width becomes
// 700.
void TFormPositionInfo::SetRestoredCoordinate(int index, int32_t value) {
  switch (index) {
    case 0: right_ = left_ + value; break;
    case 1: bottom_ = top_ + value; break;
    case 2: top_ = value; break;
    case 3: left_ = value; break;
    default: throw std::invalid_argument("SetRestoredCoordinate: bad argument");
  }
  // Bit index marks this coordinate as set, and 15 means bits 0 to 3 are all set.
  mask_ |= 1u << index;
}

void TFormPositionInfo::ApplyToForm() {
  if (!form_ || mask_ != 15) return;
  form_->setGeometry(QRect(left_, top_, right_ - left_, bottom_ - top_));
  // Only maximized is carried over. Any other stored state, minimized included, clears both the
  // maximized and the minimized flags.
  if (WindowState == TWindowState::wsMaximized) form_->setWindowState(form_->windowState() | Qt::WindowMaximized);
  else form_->setWindowState(form_->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
  // Clearing the mask makes a second call do nothing until all four coordinates are set again.
  mask_ = 0;
}

void TFormPositionInfo::ReadFromForm() {
  if (!form_) return;
  const QRect r = NormalBounds(*form_);
  left_ = r.left();
  top_ = r.top();
  right_ = r.left() + r.width();
  bottom_ = r.top() + r.height();
  // Only normal or maximized is read back, so a minimized window is stored as normal.
  WindowState = form_->isMaximized() ? TWindowState::wsMaximized : TWindowState::wsNormal;
  mask_ = 15;
}

}  // namespace brv
