// Window positions: the stored coordinates and their order, and a window that takes them.
#include "ui/viewer/form_position.h"

#include <QTest>
#include <QWidget>
#include <filesystem>
#include <gtest/gtest.h>

#include "options/property_ini_store.h"

namespace brv {
namespace {

// The indices follow the test's own notes: 0 is width, 1 height, 2 top and 3 left. With left and
// top set first, width and height are stored as extents, giving QRect(100, 50, 300, 200), and the
// mask reads 15 after four distinct indices.
TEST(FormPosition, WidthAndHeightFollowTheLeftAndTopKnownWhenSet) {
  TFormPositionInfo in_order;
  in_order.SetRestoredCoordinate(2, 50);   // top
  in_order.SetRestoredCoordinate(3, 100);  // left
  in_order.SetRestoredCoordinate(0, 300);  // width
  in_order.SetRestoredCoordinate(1, 200);  // height
  EXPECT_EQ(in_order.Rect(), QRect(100, 50, 300, 200));
  EXPECT_EQ(in_order.SetMask(), 15u);

  // Width set before left is kept as a right edge at 300. Setting left to 100 then makes the width
  // read back as 300 − 100 = 200. An index outside 0..3, such as 4 or −1, throws
  // std::invalid_argument from both the setter and the getter.
  TFormPositionInfo width_first;
  width_first.SetRestoredCoordinate(0, 300);
  width_first.SetRestoredCoordinate(3, 100);
  EXPECT_EQ(width_first.GetRestoredCoordinate(0), 200);  // the right edge was fixed at 300
  EXPECT_THROW(width_first.SetRestoredCoordinate(4, 1), std::invalid_argument);
  // The cast discards the returned value; only the throw is checked.
  EXPECT_THROW(static_cast<void>(width_first.GetRestoredCoordinate(-1)), std::invalid_argument);
}

// The keys are written width and height first, yet loading yields 10, 20, 640, 480. A load through
// SaveLoadObjectsIni therefore does not fall into the right-edge reading that the width-first
// setter calls above show.
TEST(FormPosition, TheStoredSectionLoadsInTheRightOrder) {
  char templ[] = "/tmp/brv-formpos-XXXXXX";
  // mkdtemp overwrites the XXXXXX in templ in place, so templ must be a writable array and not a
  // literal.
  const std::filesystem::path dir = mkdtemp(templ);
  const std::u16string file = (dir / "options.ini").u16string();
  MemIniFile ini;
  // Keys in the file's own order: width before left.
  ini.WriteString(u"FormPos", u"RestoredWidth", u"640");
  ini.WriteString(u"FormPos", u"RestoredHeight", u"480");
  ini.WriteString(u"FormPos", u"RestoredLeft", u"10");
  ini.WriteString(u"FormPos", u"RestoredTop", u"20");
  ini.WriteString(u"FormPos", u"WindowState", u"wsMaximized");
  SaveMemIni(ini, file);
  TFormPositionInfo pos;
  SaveLoadObjectsIni({&pos}, file, ismLoad, {u"FormPos"}, false, nullptr);
  EXPECT_EQ(pos.Rect(), QRect(10, 20, 640, 480));
  EXPECT_EQ(pos.WindowState, TWindowState::wsMaximized);
  std::filesystem::remove_all(dir);
}

// With only three of the four coordinates set, ApplyToForm leaves the window at its own 5, 6, 200,
// 100.
TEST(FormPosition, AWindowTakesAllFourCoordinatesOrNone) {
  QWidget form;
  form.setGeometry(5, 6, 200, 100);
  TFormPositionInfo partial;
  partial.SetRestoredCoordinate(2, 40);
  partial.SetRestoredCoordinate(3, 30);
  partial.SetRestoredCoordinate(0, 500);
  partial.SetForm(&form);
  partial.ApplyToForm();
  EXPECT_EQ(form.geometry(), QRect(5, 6, 200, 100));

  TFormPositionInfo pos;
  pos.SetRestoredCoordinate(2, 40);
  pos.SetRestoredCoordinate(3, 30);
  pos.SetRestoredCoordinate(0, 320);
  pos.SetRestoredCoordinate(1, 240);
  pos.WindowState = TWindowState::wsMaximized;
  pos.SetForm(&form);
  pos.ApplyToForm();
  // A mask of 0 after ApplyToForm shows that applying a full set clears it.
  EXPECT_EQ(pos.SetMask(), 0u);
  // The maximized state takes effect once the window is shown. showNormal then reveals the
  // restored bounds, and qWait gives the window system time to settle the geometry.
  form.show();
  EXPECT_TRUE(form.isMaximized());
  form.showNormal();
  QTest::qWait(10);
  EXPECT_EQ(form.geometry(), QRect(30, 40, 320, 240));

  // Reading back: the normal bounds, also while maximized.
  form.showMaximized();
  QTest::qWait(10);
  // ReadFromForm is called while the window is maximized, yet it still returns the normal bounds.
  // The form is then detached from pos.
  pos.ReadFromForm();
  pos.SetForm(nullptr);
  EXPECT_EQ(pos.WindowState, TWindowState::wsMaximized);
  EXPECT_EQ(pos.Rect(), QRect(30, 40, 320, 240));
}

}  // namespace
}  // namespace brv
