#include "ui/common/popup_window.h"

#include <gtest/gtest.h>

namespace brv {
namespace {

TEST(PopupPlacement, FollowsThePointAndStaysOnScreen) {
  const QRect screen(0, 0, 1200, 800);
  struct Row {
    const char* what;
    QPoint point;
    QRect expected;
  };
  const Row rows[] = {
      // Right of and below the point, half the screen at most each way.
      {"top left", {100, 100}, QRect(110, 132, 600, 400)},
      // Less than a quarter of the width left: a third of the width, left of the point.
      {"right edge", {1150, 100}, QRect(1150 - 10 - 400, 132, 400, 400)},
      // Little room below a point in the lower half: above the point.
      {"lower half", {100, 700}, QRect(110, 700 - 32 - 400, 600, 400)},
      // Lower half but room enough below: stays below.
      {"just below middle", {100, 300}, QRect(110, 332, 600, 400)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(PlacePopup(screen, r.point.x(), r.point.y(), 10, 32), r.expected);
  }
  // A second screen to the right: the same rules relative to its origin.
  EXPECT_EQ(PlacePopup(QRect(1200, 0, 1200, 800), 1300, 100, 10, 32), QRect(1310, 132, 600, 400));
}

TEST(PopupWindow, ShrinksToItsTextAndDoesNotMoveForTheSameCall) {
  TPopupWindow popup;
  popup.XOffset = 0;
  popup.YOffset = 20;
  int shown = 0;
  QObject::connect(&popup, &TPopupWindow::OnPopup, [&shown] { ++shown; });
  popup.Popup(50, 50, QStringLiteral("A short hint"));
  ASSERT_TRUE(popup.IsPopupVisible());
  const QRect first = popup.Geometry();
  EXPECT_EQ(first.top(), 70);  // the top stays where the point put it
  EXPECT_LT(first.height(), 100);
  popup.Popup(50, 50, QStringLiteral("A short hint"));
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(popup.Geometry(), first);
  popup.Popup(50, 50, QStringLiteral("Another text\nwith two lines"));
  EXPECT_EQ(shown, 2);
  EXPECT_GT(popup.Geometry().height(), first.height());
  popup.HidePopup();
  EXPECT_FALSE(popup.IsPopupVisible());
}

}  // namespace
}  // namespace brv
