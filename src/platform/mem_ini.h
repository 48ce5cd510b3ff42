#pragma once
// An INI file held in memory (the platform's Unicode memory INI): sections and keys are
// found without regard to case; a key's value is the text behind the first "=" of its line.
// Lines are trimmed, empty lines and lines starting with ";" are ignored, and when a
// section or key appears twice the first one wins.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace brv {

class MemIniFile {
 public:
  MemIniFile() = default;
  explicit MemIniFile(const std::vector<std::u16string>& lines) { SetLines(lines); }

  void SetLines(const std::vector<std::u16string>& lines);
  // The INI as lines: every section header followed by its "key=value" lines.
  std::vector<std::u16string> GetLines() const;

  bool SectionExists(std::u16string_view section) const;
  bool ValueExists(std::u16string_view section, std::u16string_view key) const;
  // The value, or def when the section or key is absent.
  std::u16string ReadString(std::u16string_view section, std::u16string_view key,
                            std::u16string_view def = {}) const;
  // Replaces the value in place, or appends the key (and the section when new).
  void WriteString(std::u16string_view section, std::u16string_view key, std::u16string_view value);
  void EraseSection(std::u16string_view section);
  std::vector<std::u16string> Sections() const;
  std::vector<std::u16string> Keys(std::u16string_view section) const;

 private:
  struct Section {
    std::u16string name;
    std::vector<std::pair<std::u16string, std::u16string>> values;
    std::map<std::u16string, size_t> index;  // folded key -> position of its first line
  };
  const Section* find(std::u16string_view section) const;
  Section& find_or_add(std::u16string_view section);
  std::vector<Section> sections_;
  std::map<std::u16string, size_t> index_;  // folded section name -> position
};

}  // namespace brv
