// The small shared pieces: image lists, code-page lists, file filters.
#include <QActionGroup>
#include <QComboBox>
#include <QMenu>
#include <QLabel>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "services/codepages.h"
#include "ui/common/codepage_combo.h"
#include "ui/common/dialog_services.h"
#include "ui/common/icon_list.h"

namespace brv {
namespace {

// A solid 16×16 square, so the centre pixel (8,8) tells which image was drawn.
QPixmap Filled(Qt::GlobalColor colour) {
  QPixmap p(16, 16);
  p.fill(colour);
  return p;
}

// Image i+1 serves as the disabled state of image i. With three images, index 3 is out of range
// and gives a null icon.
TEST(AdvImageList, DisabledLookIsTheNextImage) {
  TAdvImageList list;
  list.Add(Filled(Qt::red));
  list.Add(Filled(Qt::gray));  // the disabled twin of image 0
  list.Add(Filled(Qt::blue));
  const QImage disabled0 = list.Icon(0).pixmap(16, 16, QIcon::Disabled).toImage();
  EXPECT_EQ(disabled0.pixelColor(8, 8), QColor(Qt::gray));
  EXPECT_EQ(list.Icon(0).pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));
  // The last image has no twin: the toolkit's own disabled look, not another image.
  const QColor last = list.Icon(2).pixmap(16, 16, QIcon::Disabled).toImage().pixelColor(8, 8);
  // Neither blue nor gray: the toolkit greys image 2 itself and does not borrow a neighbour.
  EXPECT_NE(last, QColor(Qt::blue));
  EXPECT_NE(last, QColor(Qt::gray));
  EXPECT_TRUE(list.Icon(3).isNull());
}

TEST(IconList, OneImagePerFileTypeAndNoneForMissingFiles) {
  // A folder of this process's own: another run of the suite on the machine removes its own.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("brv-icon-list-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "a.css") << "p{}";
  std::ofstream(dir / "b.css") << "h1{}";
  TIconList icons(nullptr);
  const int before = icons.Images.Count();
  EXPECT_EQ(before, 2);  // the two sort arrows
  // With 0 as the first argument the file is looked up. Both .css files share one image, so the
  // count grows by exactly one.
  const int a = icons.GetFileIcon(0, QString::fromStdString((dir / "a.css").string()));
  const int b = icons.GetFileIcon(0, QString::fromStdString((dir / "b.css").string()));
  EXPECT_GE(a, before);
  EXPECT_EQ(a, b);
  EXPECT_EQ(icons.Images.Count(), before + 1);
  // A file that does not exist gives -1.
  EXPECT_EQ(icons.GetFileIcon(0, QString::fromStdString((dir / "gone.css").string())), -1);
  // A nonzero cached index, such as 7, is returned without looking at the path.
  EXPECT_EQ(icons.GetFileIcon(7, QStringLiteral("anything")), 7);  // a cached index comes back as is
  std::filesystem::remove_all(dir);
}

TEST(CodePageCombo, ItemsCarryTheirEncodingValues) {
  QComboBox plain, detailed;
  // true fills plain item texts and false fills detailed ones; both lists hold the same items in
  // the same order, so one index serves both.
  FillCodePageCombo(&plain, true);
  FillCodePageCombo(&detailed, false);
  ASSERT_GT(plain.count(), 4);
  ASSERT_EQ(plain.count(), detailed.count());
  EXPECT_EQ(plain.currentIndex(), 0);
  // 65001 is the UTF-8 code page, found here through the item data and not the text.
  const int utf8 = IndexOfCodePageItem(&plain, 65001);
  ASSERT_GE(utf8, 0);
  EXPECT_EQ(CodePageOfItem(&detailed, utf8), 65001u);
  EXPECT_EQ(plain.itemText(IndexOfCodePageItem(&plain, 0x2000FDE9)), QStringLiteral("UTF-16(LSB)"));
  const int cp1250 = IndexOfCodePageItem(&detailed, 1250);
  ASSERT_GE(cp1250, 0);
  EXPECT_TRUE(detailed.itemText(cp1250).startsWith(QStringLiteral("1250 (")));
  // Index -1 (no item) gives 0.
  EXPECT_EQ(CodePageOfItem(&plain, -1), 0u);

  QLabel label;
  ShowEncodingName(&label, 65001);
  EXPECT_EQ(label.text(), QStringLiteral("Encoding (X)HTML or XML name: \"utf-8\""));
  ShowEncodingName(&label, 99999);
  // An unknown code page falls back to a "windows-<number>" name.
  EXPECT_EQ(label.text(), QStringLiteral("Encoding name was not found. \"windows-99999\" will be used"));
}

TEST(FileFilter, PipeFiltersBecomeQtFilters) {
  // Each description|pattern pair becomes one filter: ";" inside becomes a space, "*.*" becomes
  // "*", and the filters are joined with ";;".
  EXPECT_EQ(QtFileFilter(QStringLiteral("HTML - files (*.html;*.htm)|*.html;*.htm|All files (*.*)|*.*")),
            QStringLiteral("HTML - files (*.html *.htm);;All files (*)"));
  EXPECT_EQ(QtFileFilter(QStringLiteral("Executable files (*)|*")), QStringLiteral("Executable files (*)"));
}

TEST(CodePageMenu, OneRadioItemPerInstalledCodePage) {
  QMenu menu;
  QActionGroup group(&menu);
  std::vector<std::uint32_t> clicked;
  // Each action carries its code page in data(). The group makes the actions exclusive, and
  // triggering one passes its value to the callback.
  FillCodePageMenu(&menu, &group, [&clicked](std::uint32_t value) { clicked.push_back(value); });
  ASSERT_EQ(menu.actions().size(), static_cast<qsizetype>(GetInstalledCodePages().size()));
  QAction* utf8 = nullptr;
  for (QAction* a : menu.actions())
    if (a->data().toUInt() == 65001u) utf8 = a;
  ASSERT_NE(utf8, nullptr);
  utf8->trigger();
  EXPECT_TRUE(utf8->isChecked());
  // Triggering another action unchecks UTF-8 and logs a second value, so two calls were recorded
  // with 65001 first.
  menu.actions().front()->trigger();
  EXPECT_FALSE(utf8->isChecked());  // the group lets one be checked
  EXPECT_EQ(clicked.front(), 65001u);
  EXPECT_EQ(clicked.size(), 2u);
}

}  // namespace
}  // namespace brv
