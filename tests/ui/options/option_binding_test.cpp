// The rows of a page's binding table on bare controls: what each kind of control shows for a
// value it cannot show, and what it gives back untouched and after a change.
#include "ui/options/option_binding.h"

#include <QCheckBox>
#include <gtest/gtest.h>

namespace brv {
namespace {

TEST(OptionBinding, ListsClampAndStoreTheFirstValueForNoItem) {
  QComboBox list;
  list.addItems({QStringLiteral("GIF"), QStringLiteral("PNG"), QStringLiteral("JPEG")});
  const BindingTable table = {BindIndex(&list, BRV_OPTION(OutputImageType))};
  struct Row {
    int stored;
    int shown;
  };
  for (const Row& r : {Row{1, 1}, Row{7, 2}, Row{-4, 0}}) {
    SCOPED_TRACE(r.stored);
    TOpt opt;
    opt.OutputImageType = static_cast<TOutputImageType>(r.stored);
    table.Load(opt);
    EXPECT_EQ(list.currentIndex(), r.shown);
  }
  list.setCurrentIndex(-1);
  TOpt opt;
  opt.OutputImageType = TOutputImageType::itJPEG;
  table.Store(opt);
  EXPECT_EQ(opt.OutputImageType, static_cast<TOutputImageType>(0));
}

TEST(OptionBinding, SpinGivesBackAnUntouchedValueOutsideItsRange) {
  QSpinBox spin;
  spin.setRange(40, 200);
  const BindingTable table = {BindSpin(&spin, BRV_OPTION(ParaClear.WrapThreshold))};
  TOpt opt;
  opt.ParaClear.WrapThreshold = 500;
  table.Load(opt);
  EXPECT_EQ(spin.value(), 200);
  TOpt back;
  table.Store(back);
  EXPECT_EQ(back.ParaClear.WrapThreshold, 500);
  spin.setValue(120);
  table.Store(back);
  EXPECT_EQ(back.ParaClear.WrapThreshold, 120);
}

TEST(OptionBinding, NegatedBoxesGroupsAndTexts) {
  QCheckBox box;
  QGroupBox group;
  group.setCheckable(true);
  QLineEdit edit;
  const BindingTable table = {
      BindCheck(&box, BRV_OPTION(InsertGenMeta), kNegated),
      BindCheck(&group, BRV_OPTION(DontSaveImages), kNegated),
      BindText(&edit, BRV_OPTION(ImagesFolder)),
  };
  TOpt opt;
  opt.InsertGenMeta = true;
  opt.DontSaveImages = true;
  opt.ImagesFolder = u"bilder";
  table.Load(opt);
  EXPECT_FALSE(box.isChecked());
  EXPECT_FALSE(group.isChecked());
  EXPECT_EQ(edit.text(), QStringLiteral("bilder"));
  box.setChecked(true);
  group.setChecked(true);
  edit.setText(QStringLiteral("images"));
  table.Store(opt);
  EXPECT_FALSE(opt.InsertGenMeta);
  EXPECT_FALSE(opt.DontSaveImages);
  EXPECT_EQ(opt.ImagesFolder, u"images");
}

}  // namespace
}  // namespace brv
