#include "services/list_sort.h"

#include <gtest/gtest.h>

#include "options/report_items.h"

namespace brv {

TEST(ListSort, EqualItemsKeepTheirOrderAndAFailingCompareLosesNothing) {
  ObjectListOf<TReportItem> list;
  const std::pair<const char16_t*, int> items[] = {{u"A", 2}, {u"B", 1}, {u"C", 2}, {u"D", 1}};
  for (auto [name, key] : items) list.Add(std::make_unique<TReportItem>(name, ReportKind::MissingAlt, u"", key));
  auto by_key = [](const Persistent* a, const Persistent* b) {
    return static_cast<const TReportItem*>(a)->HelpId - static_cast<const TReportItem*>(b)->HelpId;
  };
  StableSort(list, by_key);
  std::u16string order;
  for (size_t i = 0; i < list.Count(); ++i) order += list.At(i)->ShortDescription;
  EXPECT_EQ(order, u"BDAC");

  int calls = 0;
  EXPECT_THROW(StableSort(list,
                          [&](const Persistent* a, const Persistent* b) {
                            if (++calls == 3) throw std::runtime_error("compare failed");
                            return by_key(a, b);
                          }),
               std::runtime_error);
  ASSERT_EQ(list.Count(), 4u);
  order.clear();
  for (size_t i = 0; i < list.Count(); ++i) order += list.At(i)->ShortDescription;
  EXPECT_EQ(order, u"BDAC") << "every item is still there, once";
  EXPECT_TRUE(list.OwnsObjects());
}

}  // namespace brv
