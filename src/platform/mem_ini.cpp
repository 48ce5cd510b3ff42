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

size_t hash_of(std::u16string_view folded) { return std::hash<std::u16string_view>{}(folded); }

// The names an index finds by position: sections' names, or one section's keys.
auto section_names(const std::vector<MemIniFile::Section>& sections) {
  return [&sections](size_t i) -> std::u16string_view { return sections[i].name; };
}
auto key_names(const MemIniFile::Section& section) {
  return [&section](size_t i) -> std::u16string_view { return section.values[i].first; };
}

// Whether a stored name folds to the given folded form: an ASCII name unit by unit, any
// other through its whole fold.
bool folds_to(std::u16string_view name, std::u16string_view folded) {
  bool same = name.size() == folded.size();
  for (size_t i = 0; i < name.size(); ++i) {
    const char16_t c = name[i];
    if (c >= 0x80) return with_folded(name, [&](std::u16string_view f) { return f == folded; });
    const char16_t f = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    if (same && f != folded[i]) same = false;
  }
  return same;
}

}  // namespace

template <class NameAt>
size_t MemIniFile::Index::find_folded(std::u16string_view folded, size_t hash, NameAt&& name_at) const {
  if (slots_.empty()) return npos;
  const size_t mask = slots_.size() - 1;
  const auto h = static_cast<std::uint32_t>(hash);
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.pos_plus_one == 0) return npos;
    if (slot.hash == h && folds_to(name_at(slot.pos_plus_one - 1), folded)) return slot.pos_plus_one - 1;
  }
}

template <class NameAt>
size_t MemIniFile::Index::find(std::u16string_view name, NameAt&& name_at) const {
  return with_folded(name, [&](std::u16string_view folded) { return find_folded(folded, hash_of(folded), name_at); });
}

template <class NameAt>
size_t MemIniFile::Index::insert(std::u16string_view name, size_t pos, NameAt&& name_at) {
  return with_folded(name, [&](std::u16string_view folded) {
    const size_t hash = hash_of(folded);
    if (const size_t found = find_folded(folded, hash, name_at); found != npos) return found;
    // At most three quarters full, so a search always ends at an empty slot.
    if ((used_ + 1) * 4 > slots_.size() * 3) grow();
    const size_t mask = slots_.size() - 1;
    size_t i = hash & mask;
    while (slots_[i].pos_plus_one != 0) i = (i + 1) & mask;
    slots_[i] = {static_cast<std::uint32_t>(hash), static_cast<std::uint32_t>(pos + 1)};
    ++used_;
    return pos;
  });
}

void MemIniFile::Index::grow() {
  // Slots keep only the low 32 bits of a hash, which is all that placing them needs while
  // the table stays below 2^32 slots.
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 4 : old.size() * 2, Slot{});
  const size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.pos_plus_one == 0) continue;
    size_t i = slot.hash & mask;
    while (slots_[i].pos_plus_one != 0) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

void MemIniFile::AddLine(std::u16string_view raw, Section*& current) {
  std::u16string_view line = trim(raw);
  if (line.empty() || line[0] == u';') return;
  if (line.front() == u'[' && line.back() == u']' && line.size() >= 2) {
    std::u16string_view name = line.substr(1, line.size() - 2);
    const size_t pos = sections_.size();
    const bool fresh = index_.insert(name, pos, section_names(sections_)) == pos;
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
  const bool fresh = s.index.insert(key, pos, key_names(s)) == pos;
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
  const size_t pos = index_.find(section, section_names(sections_));
  return pos == Index::npos ? nullptr : &sections_[pos];
}

const std::u16string* MemIniFile::FindValue(const Section* section, std::u16string_view key) {
  if (!section) return nullptr;
  const size_t pos = section->index.find(key, key_names(*section));
  return pos == Index::npos ? nullptr : &section->values[pos].second;
}

MemIniFile::Section& MemIniFile::find_or_add(std::u16string_view section) {
  const size_t pos = index_.insert(section, sections_.size(), section_names(sections_));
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
  const size_t pos = s.index.insert(key, s.values.size(), key_names(s));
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
  for (size_t i = 0; i < sections_.size(); ++i) index_.insert(sections_[i].name, i, section_names(sections_));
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
