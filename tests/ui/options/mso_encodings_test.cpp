#include "ui/options/mso_encodings.h"

#include <QComboBox>
#include <gtest/gtest.h>

namespace brv {
namespace {

TEST(MsoEncodings, ComboWithAndWithoutAutoDetect) {
  EXPECT_EQ(MsoEncodings().size(), 125u);
  QComboBox combo;
  FillMsoEncodingComboBox(&combo, false);
  ASSERT_EQ(combo.count(), 117);
  EXPECT_EQ(combo.itemText(0), QStringLiteral("Thai"));
  EXPECT_EQ(combo.itemText(116), QStringLiteral("UTF-8"));
  EXPECT_EQ(IndexOfMsoEncoding(50001, &combo), -1);
  EXPECT_EQ(GetMsoEncodingAt(IndexOfMsoEncoding(1252, &combo), &combo), 1252);
  EXPECT_EQ(GetMsoEncodingAt(-1, &combo), 0);
  EXPECT_EQ(GetMsoEncodingAt(117, &combo), 0);

  FillMsoEncodingComboBox(&combo, true);
  EXPECT_EQ(combo.count(), 125);
  EXPECT_EQ(combo.itemText(IndexOfMsoEncoding(50001, &combo)), QStringLiteral("Auto Detect"));
}

}  // namespace
}  // namespace brv
