#include "options_check.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>

#include "options/ini_serializer.h"
#include "options/options_files.h"
#include "platform/mem_ini.h"
#include "platform/strings.h"

namespace brv {

namespace {

std::u16string_view trimmed(std::u16string_view s) {
  while (!s.empty() && (s.front() == u' ' || s.front() == u'\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == u' ' || s.back() == u'\t' || s.back() == u'\r')) s.remove_suffix(1);
  return s;
}

// Edits between two names without regard to case: a mistyped key is near its option.
std::size_t distance(std::string_view a, std::string_view b) {
  const std::string x = ascii_lower(a), y = ascii_lower(b);
  std::vector<std::size_t> row(y.size() + 1);
  for (std::size_t j = 0; j <= y.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= x.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= y.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[y.size()];
}

// The name among `names` nearest to `name`, or nullptr when every one is another name
// rather than a typing slip.
const std::string* nearest_name(std::string_view name, const std::vector<const std::string*>& names) {
  const std::string* nearest = nullptr;
  std::size_t best = 3;  // more edits than this is another name
  for (const std::string* candidate : names) {
    const std::size_t d = distance(name, *candidate);
    if (d < best) {
      best = d;
      nearest = candidate;
    }
  }
  return nearest;
}

std::string joined(const std::vector<std::string>& ids) {
  std::string out;
  for (const std::string& id : ids) out += (out.empty() ? "" : ", ") + id;
  return out;
}

// What a property takes, for a value it skips.
std::string accepted_values(const PropInfo& p) {
  if (p.taken_values) return std::string("is not ") + p.taken_values;
  switch (p.kind) {
    case PropKind::Boolean:
      return "is not one of its values (False, True)";
    case PropKind::Enumeration:
      return "is not one of its values (" + joined(p.enum_type->identifiers) + ")";
    case PropKind::Set:
      return "is not a list of its values separated by commas (" + joined(p.enum_type->identifiers) + ")";
    case PropKind::Float:
      return "is not a number";
    case PropKind::Cardinal:
      return "is not a whole number from " + std::to_string(std::max<std::int64_t>(0, p.min_value)) + " to " +
             std::to_string(p.max_value);
    default:
      return "is not a whole number from " + std::to_string(p.min_value) + " to " + std::to_string(p.max_value);
  }
}

// A section that reading the options fills: the object its keys are the properties of,
// with what the section is besides.
struct Target {
  const Persistent* object = nullptr;
  std::string name;                  // as the reader names it
  const ObjectList* owner = nullptr;  // an item of this list, made from its "__Type"
};

// Every section reading `object` under `section` looks at, by folded name, as the reader
// walks it: sub-objects under "S.Property", object-list items under "S.i", collection
// items under "SItemi".
void collect(const Persistent& object, const std::string& section, std::map<std::string, Target>& out,
             const ObjectList* owner = nullptr) {
  out[ascii_lower(section)] = Target{&object, section, owner};
  if (const auto* list = shape_cast<ObjectList>(&object)) {
    for (std::size_t i = 0; i < list->Count(); ++i) {
      if (const Persistent* item = list->Item(i)) collect(*item, section + "." + std::to_string(i), out, list);
    }
  }
  if (const auto* coll = shape_cast<Collection>(&object)) {
    for (std::size_t i = 0; i < coll->Count(); ++i)
      collect(*coll->Item(i), section + "Item" + std::to_string(i), out);
  }
  for (const PropInfo* p : object.GetClassInfo().properties()) {
    if (!p->is_class_typed() || p->is_string_list() || !p->readable()) continue;
    if (const Persistent* sub = p->get_object(object)) collect(*sub, section + "." + p->name, out);
  }
}

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool whole_number(std::string_view s) {
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
  return all_digits(s);
}

class Checker {
 public:
  Checker(const std::vector<std::u16string>& lines, std::u16string_view section, const Persistent& options,
          const std::string& file)
      : lines_(lines), ini_(lines), file_(file), main_(to_utf8(section)) {
    collect(options, main_, targets_);
    // The meta tags are read into the nine tags the options always have, whatever their
    // "__Type" says.
    if (auto it = targets_.find(ascii_lower(main_ + ".MetaTags")); it != targets_.end()) in_place_ = it->second.object;
    for (const auto& [folded, target] : targets_) names_.push_back(&target.name);
  }

  std::vector<std::string> run() {
    std::set<std::string> seen_sections;
    std::set<std::string> seen_keys;
    const Target* current = nullptr;
    for (std::size_t n = 0; n < lines_.size(); ++n) {
      const std::u16string_view line = trimmed(lines_[n]);
      if (line.empty() || line[0] == u';') continue;
      where_ = file_ + ":" + std::to_string(n + 1) + ": ";
      if (line.size() >= 2 && line.front() == u'[' && line.back() == u']') {
        const std::string name = to_utf8(line.substr(1, line.size() - 2));
        seen_keys.clear();
        current = nullptr;
        if (!seen_sections.insert(ascii_lower(name)).second) {
          if (targets_.count(ascii_lower(name)))
            warn("section [" + name + "] appears again and is ignored (the first one is read)");
          continue;
        }
        current = section_target(name);
        continue;
      }
      if (!current) continue;
      const std::size_t eq = line.find(u'=');
      const std::string key = to_utf8(trimmed(line.substr(0, eq)));
      const std::u16string value = eq == std::u16string_view::npos ? std::u16string() : std::u16string(trimmed(line.substr(eq + 1)));
      if (key.empty() || !seen_keys.insert(ascii_lower(key)).second) continue;
      check_key(*current, key, value);
    }
    return std::move(warnings_);
  }

 private:
  void warn(const std::string& text) { warnings_.push_back(where_ + text); }

  // " in [S]" for a key of another section than the main one, whose keys are named alone.
  std::string in_section(const Target& t) const { return t.name == main_ ? std::string() : " in [" + t.name + "]"; }

  // The section's target when reading fills it, else nullptr with a warning that says why.
  const Target* section_target(const std::string& name) {
    const std::string folded = ascii_lower(name);
    if (auto it = targets_.find(folded); it != targets_.end()) {
      const Target& t = it->second;
      if (t.owner && t.owner != in_place_) {
        if (const std::string why = type_problem(name, *t.owner); !why.empty()) {
          warn("section [" + name + "] is ignored: " + why);
          return nullptr;
        }
      }
      return &t;
    }
    // An item of a list: beyond its count, or not made because of its class.
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && all_digits(name.substr(dot + 1))) {
      const auto list_it = targets_.find(folded.substr(0, dot));
      const auto* list = list_it == targets_.end() ? nullptr : shape_cast<ObjectList>(list_it->second.object);
      if (list) {
        const std::string& list_name = list_it->second.name;
        std::size_t index = 0;
        const std::string digits = name.substr(dot + 1);
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
        std::string why = ec != std::errc() || index >= list->Count()
                              ? "[" + list_name + "] has Count=" + std::to_string(list->Count())
                              : type_problem(name, *list);
        if (why.empty()) why = "its item is not read";
        warn("section [" + name + "] is ignored: " + why);
        return nullptr;
      }
    }
    // Sections of the per-user options file that hold no options of a conversion.
    if (ascii_lower(name).rfind("mainsettings", 0) == 0 || IsEditorSettingsSection(from_utf8(name))) return nullptr;
    std::string text = "unknown section [" + name + "] is ignored";
    if (const std::string* nearest = nearest_name(name, names_)) text += " (did you mean [" + *nearest + "]?)";
    warn(text);
    return nullptr;
  }

  // Why an item section's "__Type" makes no item of `list`, or empty.
  std::string type_problem(const std::string& section, const ObjectList& list) const {
    const std::string type = to_utf8(trimmed(ini_.ReadString(from_utf8(section), u"__Type")));
    const ClassInfo* cls = type.empty() ? nullptr : FindClass(type);
    if (cls && list.Accepts(*cls)) return {};
    const std::string expected = list.ItemClass() ? " (" + list.ItemClass()->name() + ")" : std::string();
    if (type.empty()) return "it has no __Type naming the class of its item" + expected;
    return "its __Type '" + type + "' is not a class of the list's items" + expected;
  }

  void check_key(const Target& t, const std::string& key, const std::u16string& value) {
    const Persistent& object = *t.object;
    if (t.owner && ascii_equal_ci(key, "__Type")) return;
    if (shape_cast<ObjectList>(&object) && (ascii_equal_ci(key, "Count") || ascii_equal_ci(key, "OwnsObjects"))) {
      if (!value.empty() && !whole_number(to_utf8(value)))
        warn("the value '" + to_utf8(value) + "' of " + key + in_section(t) + " is not a whole number");
      return;
    }
    // A string list's item objects go with it under "<name>.Objects".
    constexpr std::string_view kObjects = ".Objects";
    const bool objects = key.size() > kObjects.size() && ascii_equal_ci(key.substr(key.size() - kObjects.size()), kObjects);
    const ClassInfo& info = object.GetClassInfo();
    const PropInfo* p = info.find_property(objects ? std::string_view(key).substr(0, key.size() - kObjects.size()) : key);
    if (p && objects && !p->is_string_list()) p = nullptr;
    if (p && p->is_class_typed() && !p->is_string_list()) {
      warn("'" + key + "'" + in_section(t) + " is not a key but the section [" + t.name + "." + p->name +
           "]; the line is ignored");
      return;
    }
    if (!p || !p->stored) {
      std::string text = "unknown option '" + key + "'" + in_section(t) + " is ignored";
      std::vector<const std::string*> names;
      for (const PropInfo* candidate : info.properties()) {
        if (candidate->stored && (!candidate->is_class_typed() || candidate->is_string_list()))
          names.push_back(&candidate->name);
      }
      if (const std::string* nearest = nearest_name(key, names)) {
        const PropInfo* near = info.find_property(*nearest);
        text += " (did you mean '" + *nearest + "'?";
        if (near->kind == PropKind::Enumeration) text += " Its values are " + joined(near->enum_type->identifiers) + ".";
        text += ")";
      }
      warn(text);
      return;
    }
    // An empty value keeps the default as well, and is how some options are written.
    if (objects || value.empty() || p->is_class_typed()) return;
    if (!IniValueReadable(*p, value))
      warn("the value '" + to_utf8(value) + "' of " + p->name + in_section(t) + " " + accepted_values(*p) +
           "; the default is used");
  }

  const std::vector<std::u16string>& lines_;
  const MemIniFile ini_;
  const std::string file_;
  const std::string main_;
  std::map<std::string, Target> targets_;
  std::vector<const std::string*> names_;
  const Persistent* in_place_ = nullptr;
  std::string where_;
  std::vector<std::string> warnings_;
};

}  // namespace

std::vector<std::string> check_options_lines(const std::vector<std::u16string>& lines, std::u16string_view section,
                                             const Persistent& options, const std::string& file) {
  return Checker(lines, section, options, file).run();
}

}  // namespace brv
