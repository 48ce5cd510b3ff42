#pragma once
// What the options dialog says about each option: every control of its pages is changed in
// turn, the dialog writes its controls back into options, and the keys whose values moved
// are the ones that control edits. Needs a QApplication.
#include <map>
#include <string>

namespace brv::reference {

struct ControlText {
  std::string page;     // "Images"
  std::string caption;  // "Resize images"
  bool inverted = false;  // a check box that shows the option's negation
  int reach = 0;          // how many keys the control moves (the fewest wins)
};

struct DialogTexts {
  std::map<std::string, ControlText> controls;                         // by key id
  std::map<std::string, std::map<std::string, std::string>> meanings;  // id -> value -> what the control shows
};

// every_box_checked: the controls start from the options with every check box of the pages
// checked, so the controls that only count beside a checked box are reached too.
DialogTexts ReadDialogTexts(bool every_box_checked);

// Adds what more tells of keys that texts says nothing about.
void Merge(DialogTexts& texts, const DialogTexts& more);

}  // namespace brv::reference
