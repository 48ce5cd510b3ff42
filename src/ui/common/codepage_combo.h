#pragma once
// The installed code pages in a combo box or a menu, and the label that tells which
// charset name a document will declare. Each item carries its encoding value.
#include <cstdint>
#include <functional>

class QActionGroup;
class QComboBox;
class QLabel;
class QMenu;

namespace brv {

// Fills the combo with the installed code pages: their list names (AsListed) or
// "number (name)" texts; selects the first item.
void FillCodePageCombo(QComboBox* combo, bool as_listed);
// The encoding value of item Index; 0 when there is no such item.
std::uint32_t CodePageOfItem(const QComboBox* combo, int index);
// The item holding the encoding value, -1 when none.
int IndexOfCodePageItem(const QComboBox* combo, std::uint32_t value);

// One checkable action per installed code page under Parent, each with the encoding value
// as its data; with a group the actions exclude each other (radio items). OnClick receives
// the chosen value.
void FillCodePageMenu(QMenu* parent, QActionGroup* group, const std::function<void(std::uint32_t)>& on_click);

// The label shows the charset name a document in this code page declares (0: the system
// ANSI code page).
void ShowEncodingName(QLabel* label, std::uint32_t code_page);

}  // namespace brv
