#pragma once
// An INI file held in memory (the platform's Unicode memory INI): sections and keys are
// found without regard to case; a key's value is the text behind the first "=" of its line.
// Lines are trimmed, empty lines and lines starting with ";" are ignored, and when a
// section or key appears twice the first one wins.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace brv {

class MemIniFile {
 private:
  // Positions of names by their folded form.
  class Index {
   public:
    static constexpr size_t npos = static_cast<size_t>(-1);
    // The position held for a name, found without regard to case, or npos.
    size_t find(std::u16string_view name) const;
    // The position already held for the name, or pos when it was added.
    size_t insert(std::u16string_view name, size_t pos);
    void clear() { positions_.clear(); }

   private:
    struct Hash {
      using is_transparent = void;
      size_t operator()(std::u16string_view s) const { return std::hash<std::u16string_view>{}(s); }
    };
    std::unordered_map<std::u16string, size_t, Hash, std::equal_to<>> positions_;
  };

 public:
  struct Section {
    std::u16string name;
    std::vector<std::pair<std::u16string, std::u16string>> values;
    Index index;  // key -> position of its first line
  };

  MemIniFile() = default;
  explicit MemIniFile(const std::vector<std::u16string>& lines) { SetLines(lines); }

  void SetLines(const std::vector<std::u16string>& lines);
  // The same from the whole text; lines end at CR, LF or CR LF.
  void SetText(std::u16string_view text);
  // The INI as lines: every section header followed by its "key=value" lines.
  std::vector<std::u16string> GetLines() const;

  bool SectionExists(std::u16string_view section) const;
  bool ValueExists(std::u16string_view section, std::u16string_view key) const;
  // The value, or def when the section or key is absent.
  std::u16string ReadString(std::u16string_view section, std::u16string_view key,
                            std::u16string_view def = {}) const;
  // One section, and one value of it, for readers that look up many keys (null: absent).
  const Section* FindSection(std::u16string_view section) const;
  static const std::u16string* FindValue(const Section* section, std::u16string_view key);
  // Replaces the value in place, or appends the key (and the section when new).
  void WriteString(std::u16string_view section, std::u16string_view key, std::u16string_view value);
  void EraseSection(std::u16string_view section);
  std::vector<std::u16string> Sections() const;
  std::vector<std::u16string> Keys(std::u16string_view section) const;

 private:
  void AddLine(std::u16string_view raw, Section*& current);
  Section& find_or_add(std::u16string_view section);
  std::vector<Section> sections_;
  Index index_;  // section name -> position
};

}  // namespace brv
