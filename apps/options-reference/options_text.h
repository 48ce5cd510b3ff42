#pragma once
// The options as the options file holds them: every key of section "OPTIONS" and its
// sub-sections, in the order the options model writes them, with the property each key
// stands for.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "options/opt.h"

namespace brv::reference {

struct Entry {
  std::string section;  // "OPTIONS.FontClear", "OPTIONS.MetaTags.3"
  std::string key;
  std::string value;    // as written, escapes and all
  // The section with list item numbers as "N" ("OPTIONS.MetaTags.N"): every item of a
  // list has the same keys, so the reference lists them once.
  std::string Id() const;
};

std::vector<Entry> OptionsEntries(const TOpt& opt);

// Gives every empty list of o (its sub-objects' included) one fresh item of its item
// class, so that the keys of lists that start empty (the replacement rules) show too.
void AddItemToEmptyLists(Persistent& o);

// The ids whose values differ between two texts of the options (or that one lacks).
std::vector<std::string> ChangedIds(const std::vector<Entry>& before, const std::vector<Entry>& after);

// What a key holds, from the class description of the object its section names.
struct KeyInfo {
  std::string type;                      // "Boolean", "enumeration", "text"...
  std::vector<std::string> identifiers;  // the values of an enumeration or set
  std::string note;                      // for keys the list machinery adds
  const PropInfo* property = nullptr;
};
KeyInfo DescribeKey(const TOpt& opt, const Entry& entry);

}  // namespace brv::reference
