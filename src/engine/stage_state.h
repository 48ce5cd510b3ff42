#pragma once
// The parts of a run's record that one stage owns: that stage keeps them, and a member
// that another stage touches says which and why. Each is a member of Conversion, made
// fresh with the record.
#include <array>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "word/word.h"

namespace brv {

// One Word list level as it is open in the output.
struct TListLevelInfo {
  bool Ordered = false;
  int NumberStyle = 255;
  int NextValue = 1;
  bool ItemOmitted = false;
};

// A list template met while writing, for the style sheet's list rules.
struct TUsedListTemplateInfo {
  std::shared_ptr<word::ListTemplate> Template;
  std::u16string Name;
  int MaxLevel = 0;
};

// The lists stage's state (paragraph/lists.cpp): the open levels 1 to 9, the level of the
// paragraph last written, the tab position of the current template level, and every
// template met. The style sheet's list rules (style/list_rules.cpp) read which templates
// were used.
struct ListState {
  std::array<TListLevelInfo, 9> Levels{};
  int Depth = 0;
  float TabPosition = 0;
  // A list was written: the style sheet gets list rules.
  bool Used = false;
  std::vector<TUsedListTemplateInfo> UsedTemplates;
  // Pairs of this document's list templates already compared (their levels do not
  // change while it is converted), with the answer; the templates are held, so that
  // their addresses stay theirs.
  struct ComparedPair {
    std::shared_ptr<word::ListTemplate> A, B;
    bool Differ = true;
  };
  std::vector<ComparedPair> ComparedTemplates;
  // Class names given to templates, to their entry in UsedTemplates.
  std::map<std::u16string, std::size_t> StyleNames;
  // The start tag of the list item just opened for the paragraph being written
  // (empty when none): the paragraph writer may still add its attributes to it, and
  // the walk empties it before each paragraph's transitions.
  std::string ItemTag;
};

}  // namespace brv
