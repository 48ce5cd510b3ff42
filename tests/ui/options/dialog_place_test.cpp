// Where the options dialog opens.
#include <QApplication>
#include <QScreen>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "ui/options/dialog_fixture.h"

namespace brv {
namespace {

using testing::DialogFixture;

// At one place every time: centred on the screen at the size it shows with, whichever
// window owns it, whichever page it opens on, wherever the last one was left.
TEST(OptionsDialogPlace, OpensCentredOnTheScreenEveryTime) {
  QWidget owner;
  owner.setGeometry(10, 10, 200, 150);
  owner.show();
  std::vector<QPoint> places;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    DialogFixture f;
    f.params.LastPage = round * 5;
    auto d = std::make_unique<TQuadel>(&f.params, odmDocument, round == 1 ? nullptr : &owner);
    f.Opt().AfterLoad();
    d->LoadParams(&f.params);
    d->show();
    QApplication::processEvents();
    const QRect area = d->screen()->availableGeometry();
    ASSERT_LE(d->width(), area.width());
    const QPoint centred(std::max(area.left(), area.center().x() - d->width() / 2),
                         std::max(area.top(), area.center().y() - d->height() / 2));
    EXPECT_EQ(d->pos(), centred);
    places.push_back(d->pos());
    if (round == 0) d->move(area.topLeft() + QPoint(5, 5));  // the user moves it
    d->hide();
  }
  EXPECT_EQ(places[1], places[0]);
  EXPECT_EQ(places[2], places[0]);
}

}  // namespace
}  // namespace brv
