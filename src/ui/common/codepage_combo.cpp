/*
 * Fills combo boxes and menus with the code pages from the code-page services. Each item stores
 * its encoding value as a uint, which the lookups compare against.
 */
#include "ui/common/codepage_combo.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>

#include "services/codepages.h"
#include "ui/app/caption_translator.h"
#include "ui/common/qt_text.h"

namespace brv {

void FillCodePageCombo(QComboBox* combo, bool as_listed) {
  // Signals stay blocked while the list is cleared, refilled and set to its first item, so
  // selection handlers never see the half-built list.
  const QSignalBlocker block(combo);
  combo->clear();
  MarkDataItems(combo);
  for (const InstalledCodePage& item : CodePageListItems(as_listed))
    combo->addItem(Q(item.text), QVariant::fromValue<uint>(item.value));
  combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
}

std::uint32_t CodePageOfItem(const QComboBox* combo, int index) {
  // A missing index gives 0, the same value the encoding label treats as the system ANSI code
  // page.
  if (index < 0 || index >= combo->count()) return 0;
  return combo->itemData(index).toUInt();
}

int IndexOfCodePageItem(const QComboBox* combo, std::uint32_t value) {
  // This is a linear search that returns the first item holding the value.
  for (int i = 0; i < combo->count(); ++i)
    if (combo->itemData(i).toUInt() == value) return i;
  return -1;
}

void FillCodePageMenu(QMenu* parent, QActionGroup* group, const std::function<void(std::uint32_t)>& on_click) {
  // The menu lists GetInstalledCodePages directly and has no listed-names choice, unlike the
  // combo.
  for (const InstalledCodePage& item : GetInstalledCodePages()) {
    QAction* action = parent->addAction(Q(item.text));
    MarkDataItems(action);
    action->setCheckable(true);
    action->setData(QVariant::fromValue<uint>(item.value));
    if (group) group->addAction(action);
    const std::uint32_t value = item.value;
    // The connection uses the menu as its context, so it ends with the menu; a null on_click makes
    // clicks do nothing.
    QObject::connect(action, &QAction::triggered, parent, [on_click, value] {
      if (on_click) on_click(value);
    });
  }
}

void ShowEncodingName(QLabel* label, std::uint32_t code_page) { label->setText(Q(EncodingNameText(code_page))); }

}  // namespace brv
