#pragma once
// A large tooltip that never takes the focus: a text in a borderless, always-on-top window
// near a screen point. The options dialog shows control hints with it where the toolkit's
// own tooltips do not reach (disabled controls).
#include <QColor>
#include <QObject>
#include <QRect>
#include <QString>
#include <memory>

class QFrame;
class QLabel;

namespace brv {

// Where the window goes for a point (X, Y) on a screen, before it shrinks to its text:
// right of and below the point by the offsets, at most half the screen each way; a third
// of the screen wide to the left of the point when less than a quarter of the width is
// left; above the point when the room below is less than half the screen and the point
// lies in the lower half.
QRect PlacePopup(const QRect& screen, int x, int y, int x_offset, int y_offset);

class TPopupWindow : public QObject {
  Q_OBJECT
 public:
  explicit TPopupWindow(QObject* owner = nullptr);
  ~TPopupWindow() override;

  int XOffset = 0;  // -50..50
  int YOffset;      // the cursor's height after creation
  QColor PopupBkColor;
  bool HideSelection = true;

  // Shows Text at the screen point; the same point and text while visible change nothing.
  void Popup(int x, int y, const QString& text);
  void HidePopup();
  bool IsPopupVisible() const;
  // The window's place on the screen (after the last Popup).
  QRect Geometry() const;
  QString Text() const;

 signals:
  void OnPopup();
  void OnHide();

 private:
  std::unique_ptr<QFrame> window_;
  QLabel* label_ = nullptr;
  int last_x_ = 0;
  int last_y_ = 0;
  QString last_text_;
};

}  // namespace brv
