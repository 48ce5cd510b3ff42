#include "options_check.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <set>

#include "options/ini_serializer.h"
#include "platform/strings.h"

namespace brv {

namespace {

std::u16string_view trimmed(std::u16string_view s) {
  while (!s.empty() && (s.front() == u' ' || s.front() == u'\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == u' ' || s.back() == u'\t' || s.back() == u'\r')) s.remove_suffix(1);
  return s;
}

std::string folded(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Edits between two names without regard to case: a mistyped key is near its option.
std::size_t distance(std::string_view a, std::string_view b) {
  const std::string x = folded(a), y = folded(b);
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

bool whole_number(std::string_view s, std::int64_t& n) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  return ec == std::errc() && end == s.data() + s.size();
}

std::string joined(const std::vector<std::string>& ids) {
  std::string out;
  for (const std::string& id : ids) out += (out.empty() ? "" : ", ") + id;
  return out;
}

// What is wrong with a value the property skips when it is read, or empty.
std::string value_problem(const PropInfo& p, std::string_view value) {
  switch (p.kind) {
    case PropKind::Boolean:
    case PropKind::Enumeration: {
      const std::vector<std::string> ids =
          p.kind == PropKind::Boolean ? std::vector<std::string>{"False", "True"} : p.enum_type->identifiers;
      for (const std::string& id : ids) {
        if (ascii_equal_ci(id, value)) return {};
      }
      return "is not one of its values (" + joined(ids) + ")";
    }
    case PropKind::Integer:
    case PropKind::Cardinal: {
      if (value.empty()) return {};
      std::int64_t n = 0;
      const std::int64_t low = p.kind == PropKind::Cardinal ? std::max<std::int64_t>(0, p.min_value) : p.min_value;
      if (whole_number(value, n) && n >= low && n <= p.max_value) return {};
      return "is not a whole number from " + std::to_string(low) + " to " + std::to_string(p.max_value);
    }
    case PropKind::Set: {
      std::int64_t n = 0;
      return whole_number(value, n) ? std::string() : "is not a number (a set of flags)";
    }
    case PropKind::Float: {
      double d = 0;
      return value.empty() || ParseIniFloat(value, d) ? std::string() : "is not a number";
    }
    default:
      return {};
  }
}

}  // namespace

std::vector<std::string> check_options_lines(const std::vector<std::u16string>& lines, std::u16string_view section,
                                             const ClassInfo& info, const std::string& file) {
  std::vector<std::string> warnings;
  std::set<std::string> warned;
  bool inside = false, seen = false;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::u16string_view line = trimmed(lines[n]);
    if (line.empty() || line[0] == u';') continue;
    if (line.front() == u'[' && line.back() == u']') {
      // The first section of the name is the one that is read.
      inside = !seen && wide_equal_ci(line.substr(1, line.size() - 2), section);
      seen = seen || inside;
      continue;
    }
    if (!inside) continue;
    const std::size_t eq = line.find(u'=');
    const std::string key = to_utf8(trimmed(line.substr(0, eq)));
    const std::string value = eq == std::u16string_view::npos ? std::string() : to_utf8(trimmed(line.substr(eq + 1)));
    if (key.empty() || !warned.insert(folded(key)).second) continue;
    const std::string where = file + ":" + std::to_string(n + 1) + ": ";
    // A string list's item objects go with it under "<name>.Objects".
    constexpr std::string_view kObjects = ".Objects";
    const bool objects = key.size() > kObjects.size() && ascii_equal_ci(key.substr(key.size() - kObjects.size()), kObjects);
    const PropInfo* p = info.find_property(objects ? std::string_view(key).substr(0, key.size() - kObjects.size()) : key);
    if (p && objects && !p->is_string_list()) p = nullptr;
    if (!p) {
      std::string text = where + "unknown option '" + key + "' is ignored";
      const PropInfo* nearest = nullptr;
      std::size_t best = 3;  // more edits than this is another name, not a typing slip
      for (const PropInfo* candidate : info.properties()) {
        if (!candidate->stored) continue;
        const std::size_t d = distance(key, candidate->name);
        if (d < best) {
          best = d;
          nearest = candidate;
        }
      }
      if (nearest) {
        text += " (did you mean '" + nearest->name + "'?";
        if (nearest->kind == PropKind::Enumeration) text += " Its values are " + joined(nearest->enum_type->identifiers) + ".";
        text += ")";
      }
      warnings.push_back(text);
      continue;
    }
    // An empty value keeps the default as well, and is how some options are written.
    if (objects || value.empty()) continue;
    if (const std::string problem = value_problem(*p, value); !problem.empty())
      warnings.push_back(where + "the value '" + value + "' of " + p->name + " " + problem + "; the default is used");
  }
  return warnings;
}

}  // namespace brv
