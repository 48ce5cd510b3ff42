/*
 * Turns the options into the rows of the reference. OptionsEntries has the model write the options
 * as an INI text and splits it back into section, key and value entries. Entry::Id folds list item
 * numbers into "N". DescribeKey follows an entry's section name down the object tree to the
 * property behind the key, then gives its type and values. AddItemToEmptyLists prepares a copy of
 * the options before OptionsEntries reads it, and ChangedIds compares two entry lists.
 */
#include "options_text.h"

#include <cctype>
#include <set>

#include "options/ini_serializer.h"
#include "options/options_files.h"
#include "platform/strings.h"

namespace brv::reference {

namespace {

// Empty is false, so the empty part between two dots is never taken as an item number.
bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// Empty parts are kept: "A..B" gives "A", "", "B", and an empty text gives one empty part.
std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == separator) {
      parts.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// The object section names, from the options themselves: "OPTIONS.A.3" is item 3 of list A.
const Persistent* ObjectAt(const TOpt& opt, std::string_view section) {
  const std::vector<std::string> parts = Split(section, '.');
  const Persistent* object = &opt;
  // Part 0 is the root section name, which stands for opt itself, so the walk starts at part 1.
  // Any step that names no list item or no class-typed property ends the walk with nullptr.
  for (size_t i = 1; i < parts.size() && object; ++i) {
    if (AllDigits(parts[i])) {
      const auto* list = shape_cast<ObjectList>(object);
      const size_t n = std::stoul(parts[i]);
      // An index past the end of the list also gives nullptr. For example, "OPTIONS.MetaTags.5"
      // with 3 items gives nullptr.
      object = list && n < list->Count() ? list->Item(n) : nullptr;
      continue;
    }
    const PropInfo* p = object->GetClassInfo().find_property(parts[i]);
    object = p && p->is_class_typed() ? p->get_object(*object) : nullptr;
  }
  return object;
}

std::string TypeOf(const PropInfo& p) {
  switch (p.kind) {
    case PropKind::Integer:
      // Only an integer with limits narrower than the full 32-bit range shows them. For example,
      // min 0 and max 100 give "integer 0 to 100".
      if (p.min_value != INT32_MIN || p.max_value != INT32_MAX)
        return "integer " + std::to_string(p.min_value) + " to " + std::to_string(p.max_value);
      return "integer";
    case PropKind::Cardinal: return "unsigned integer";
    case PropKind::Boolean: return "Boolean";
    case PropKind::Enumeration: return "enumeration";
    case PropKind::Set: return "set (comma-separated)";
    case PropKind::Float: return "number";
    case PropKind::AnsiString: return "8-bit text";
    case PropKind::WideString: return "text";
    case PropKind::AnsiStringList:
    case PropKind::WideStringList: return "list of texts (comma-separated)";
    default: return "object";
  }
}

}  // namespace

std::string Entry::Id() const {
  std::string id;
  for (const std::string& part : Split(section, '.')) {
    if (!id.empty()) id += '.';
    id += AllDigits(part) ? "N" : part;
  }
  return id + "." + key;
}

std::vector<Entry> OptionsEntries(const TOpt& opt) {
  std::string stream;
  WriteProgramOptions(opt, stream, u"OPTIONS", true);
  std::vector<Entry> entries;
  std::string section;
  for (const std::u16string& wide : IniBytesToLines(stream)) {
    const std::string line = to_utf8(wide);
    // "[]" is too short to be a section header, so it is neither a section nor a key line.
    if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
      continue;
    }
    const size_t eq = line.find('=');
    // The line is split at the first '=', so a value that contains '=' stays whole. Lines without
    // '=' are dropped.
    if (eq != std::string::npos) entries.push_back({section, line.substr(0, eq), line.substr(eq + 1)});
  }
  return entries;
}

void AddItemToEmptyLists(Persistent& o) {
  if (auto* list = shape_cast<ObjectList>(&o)) {
    // A list whose item class cannot be created stays empty, so its keys do not show.
    if (list->Count() == 0 && list->ItemClass() && list->ItemClass()->creatable())
      list->Add(list->ItemClass()->create());
    for (size_t i = 0; i < list->Count(); ++i)
      if (Persistent* item = list->Item(i)) AddItemToEmptyLists(*item);
    return;
  }
  for (const PropInfo* p : o.GetClassInfo().properties()) {
    // String lists are skipped because they are not object lists with items of their own.
    if (!p->readable() || !p->is_class_typed() || p->is_string_list()) continue;
    if (Persistent* child = p->get_object(o)) AddItemToEmptyLists(*child);
  }
}

std::vector<std::string> ChangedIds(const std::vector<Entry>& before, const std::vector<Entry>& after) {
  std::map<std::pair<std::string, std::string>, const std::string*> values;
  for (const Entry& e : after) values[{e.section, e.key}] = &e.value;
  std::vector<std::string> changed;
  std::set<std::string> seen;
  for (const Entry& e : before) {
    const auto it = values.find({e.section, e.key});
    // A key missing from after counts as changed. Each id is reported once, even when several
    // items of a list changed.
    if ((it == values.end() || *it->second != e.value) && seen.insert(e.Id()).second) changed.push_back(e.Id());
  }
  return changed;
}

KeyInfo DescribeKey(const TOpt& opt, const Entry& entry) {
  KeyInfo info;
  const Persistent* object = ObjectAt(opt, entry.section);
  if (!object) return info;
  // Count and OwnsObjects come from the list itself, not from a property of its items.
  if (shape_cast<ObjectList>(object) && (entry.key == "Count" || entry.key == "OwnsObjects")) {
    info.type = "integer";
    info.note = entry.key == "Count" ? "The number of items: sections [" + entry.section + ".0] and on."
                                     : "1: the items are read from the sections that follow; 0: none is.";
    return info;
  }
  if (entry.key == "__Type") {
    info.type = "class name";
    info.note = "The kind of item the section holds.";
    return info;
  }
  // ".Objects" has 8 characters, and requiring more than 8 keeps the name non-empty:
  // "Items.Objects" gives "Items".
  const bool slots = entry.key.size() > 8 && entry.key.ends_with(".Objects");
  const std::string name = slots ? entry.key.substr(0, entry.key.size() - 8) : entry.key;
  info.property = object->GetClassInfo().find_property(name);
  if (!info.property) return info;
  if (slots) {
    info.type = "list of integers (comma-separated)";
    info.note = "A number for each item of " + name + ", in the same order.";
    return info;
  }
  info.type = TypeOf(*info.property);
  if (info.property->kind == PropKind::Boolean) info.identifiers = {"True", "False"};
  if (info.property->enum_type) info.identifiers = info.property->enum_type->identifiers;
  return info;
}

}  // namespace brv::reference
