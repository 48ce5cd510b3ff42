#include "platform/mem_ini.h"

#include "platform/strings.h"

namespace brv {

namespace {

bool is_blank(char16_t c) { return c <= u' '; }

std::u16string_view trim(std::u16string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && is_blank(s[b])) ++b;
  while (e > b && is_blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::u16string fold(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out) {
    if (c >= 0x80) return wide_lower(s);
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  }
  return out;
}

// Calls f with the folded form of s; short ASCII names (nearly all) are folded on the stack.
template <class F>
auto with_folded(std::u16string_view s, F&& f) {
  char16_t buffer[128];
  if (s.size() <= std::size(buffer)) {
    size_t i = 0;
    for (; i < s.size(); ++i) {
      const char16_t c = s[i];
      if (c >= 0x80) break;
      buffer[i] = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    }
    if (i == s.size()) return f(std::u16string_view(buffer, s.size()));
  }
  const std::u16string folded = fold(s);
  return f(std::u16string_view(folded));
}

}  // namespace

size_t MemIniFile::Index::find(std::u16string_view name) const {
  return with_folded(name, [&](std::u16string_view folded) {
    const auto it = positions_.find(folded);
    return it == positions_.end() ? npos : it->second;
  });
}

size_t MemIniFile::Index::insert(std::u16string_view name, size_t pos) {
  return with_folded(name, [&](std::u16string_view folded) {
    const auto it = positions_.find(folded);
    if (it != positions_.end()) return it->second;
    positions_.emplace(std::u16string(folded), pos);
    return pos;
  });
}

void MemIniFile::AddLine(std::u16string_view raw, Section*& current) {
  std::u16string_view line = trim(raw);
  if (line.empty() || line[0] == u';') return;
  if (line.front() == u'[' && line.back() == u']' && line.size() >= 2) {
    std::u16string_view name = line.substr(1, line.size() - 2);
    const size_t pos = sections_.size();
    const bool fresh = index_.insert(name, pos) == pos;
    if (fresh) {
      sections_.push_back(Section{std::u16string(name), {}, {}});
      current = &sections_.back();
    } else {
      current = nullptr;  // a repeated section is ignored: the first one wins
    }
    return;
  }
  if (!current) return;
  size_t eq = line.find(u'=');
  std::u16string_view key = eq == std::u16string_view::npos ? line : trim(line.substr(0, eq));
  std::u16string_view value = eq == std::u16string_view::npos ? std::u16string_view() : line.substr(eq + 1);
  Section& s = *current;
  const size_t pos = s.values.size();
  const bool fresh = s.index.insert(key, pos) == pos;
  if (fresh) s.values.emplace_back(std::u16string(key), std::u16string(value));
}

void MemIniFile::SetLines(const std::vector<std::u16string>& lines) {
  sections_.clear();
  index_.clear();
  Section* current = nullptr;
  for (const std::u16string& raw : lines) AddLine(raw, current);
}

void MemIniFile::SetText(std::u16string_view text) {
  sections_.clear();
  index_.clear();
  Section* current = nullptr;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r' && text[i] != u'\n') continue;
    AddLine(text.substr(start, i - start), current);
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) AddLine(text.substr(start), current);
}

std::vector<std::u16string> MemIniFile::GetLines() const {
  std::vector<std::u16string> out;
  for (const Section& s : sections_) {
    out.push_back(u"[" + s.name + u"]");
    for (const auto& [k, v] : s.values) out.push_back(k + u"=" + v);
  }
  return out;
}

const MemIniFile::Section* MemIniFile::FindSection(std::u16string_view section) const {
  const size_t pos = index_.find(section);
  return pos == Index::npos ? nullptr : &sections_[pos];
}

const std::u16string* MemIniFile::FindValue(const Section* section, std::u16string_view key) {
  if (!section) return nullptr;
  const size_t pos = section->index.find(key);
  return pos == Index::npos ? nullptr : &section->values[pos].second;
}

MemIniFile::Section& MemIniFile::find_or_add(std::u16string_view section) {
  const size_t pos = index_.insert(section, sections_.size());
  if (pos == sections_.size()) sections_.push_back(Section{std::u16string(section), {}, {}});
  return sections_[pos];
}

bool MemIniFile::SectionExists(std::u16string_view section) const { return FindSection(section) != nullptr; }

bool MemIniFile::ValueExists(std::u16string_view section, std::u16string_view key) const {
  return FindValue(FindSection(section), key) != nullptr;
}

std::u16string MemIniFile::ReadString(std::u16string_view section, std::u16string_view key,
                                      std::u16string_view def) const {
  const std::u16string* value = FindValue(FindSection(section), key);
  return value ? *value : std::u16string(def);
}

void MemIniFile::WriteString(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
  Section& s = find_or_add(section);
  const size_t pos = s.index.insert(key, s.values.size());
  if (pos == s.values.size())
    s.values.emplace_back(std::u16string(key), std::u16string(value));
  else
    s.values[pos].second = std::u16string(value);
}

void MemIniFile::EraseSection(std::u16string_view section) {
  const Section* found = FindSection(section);
  if (!found) return;
  sections_.erase(sections_.begin() + (found - sections_.data()));
  index_.clear();
  for (size_t i = 0; i < sections_.size(); ++i) index_.insert(sections_[i].name, i);
}

std::vector<std::u16string> MemIniFile::Sections() const {
  std::vector<std::u16string> out;
  for (const Section& s : sections_) out.push_back(s.name);
  return out;
}

std::vector<std::u16string> MemIniFile::Keys(std::u16string_view section) const {
  std::vector<std::u16string> out;
  if (const Section* s = FindSection(section))
    for (const auto& kv : s->values) out.push_back(kv.first);
  return out;
}

}  // namespace brv
