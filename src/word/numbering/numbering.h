#pragma once
// numbering.xml: abstract numbering definitions (list templates), w:num
// instances with their level overrides, and the per-story numbering pass that
// gives every paragraph its list number.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <pugixml.hpp>

#include "word/format/props.h"

namespace word {

class StyleSheet;

// One level (w:lvl) as stored, with Word's ListLevel values.
struct LevelDef {
  bool present = false;          // a w:lvl element exists for this level
  int32_t start = 0;             // w:start (absent: 0, ECMA-376's default)
  std::string num_fmt = "decimal";  // w:numFmt as stored
  std::u16string lvl_text;       // w:lvlText as stored ("%1.%2.")
  bool lvl_text_null = false;    // w:lvlText @w:null="1"
  int32_t restart = -1;          // w:lvlRestart (-1 absent: restart after any shallower level)
  bool is_legal = false;         // w:isLgl
  int32_t jc = 0;                // ListLevel.Alignment: left 0, center 1, right 2
  int32_t suffix = 0;            // ListLevel.TrailingCharacter: tab 0, space 1, nothing 2
  std::string p_style;           // w:pStyle id ("" none)
  int32_t pic_bullet_id = -1;    // w:lvlPicBulletId (-1 none)
  pugi::xml_node node;           // the w:lvl (for w:pPr / w:rPr)
  pugi::xml_node ppr, rpr;

  // ListLevel.NumberStyle (WdListNumberStyle; picture bullets 249).
  int32_t number_style() const;
  bool is_bullet() const { return num_fmt == "bullet" || pic_bullet_id >= 0; }
  // ListLevel.NumberPosition / TextPosition (points) and TabPosition
  // (points, or kUndefined when the level sets no list tab).
  float number_position() const;
  float text_position() const;
  float tab_position() const;
  // ListLevel.ResetOnHigher (0 never, else the 1-based level after which it
  // restarts) for a level with 0-based index `ilvl`; ResetOnHigherOld as Word's Boolean.
  int32_t reset_on_higher(int32_t ilvl) const;
  int32_t reset_on_higher_old() const;

 private:
  // The level's indents and list tab, read from its w:pPr when first asked for (the
  // definitions are read anew after every edit of the numbering).
  void read_ind() const;
  mutable bool ind_read_ = false, tab_read_ = false;
  mutable double ind_left_ = 0, ind_first_ = 0;  // twips; first < 0 for hanging
  mutable float tab_ = 0;
};

// One w:abstractNum: a list template.
struct AbstractNum {
  int32_t id = 0;                // w:abstractNumId
  size_t index = 0;              // position in numbering.xml (ListTemplates order, 0-based)
  std::u16string name;           // w:name ("" unnamed)
  std::string multi_level_type;  // "singleLevel", "multilevel", "hybridMultilevel" or ""
  std::string style_link;        // w:styleLink
  std::string num_style_link;    // w:numStyleLink
  std::array<LevelDef, 9> levels;
  pugi::xml_node node;

  // ListTemplate.OutlineNumbered: -1 for multilevel lists.
  int32_t outline_numbered() const { return multi_level_type == "multilevel" ? -1 : 0; }
};

// One w:num: an instance of an abstract numbering with overrides.
struct NumInstance {
  int32_t num_id = 0;
  int32_t abstract_id = 0;       // as stored
  std::array<bool, 9> has_start_override{};
  std::array<int32_t, 9> start_override{};
  // Levels that w:lvlOverride/w:lvl replace (present ones); none when no level is replaced.
  std::unique_ptr<std::array<LevelDef, 9>> level_override;
};

class NumberingDefs {
 public:
  NumberingDefs() = default;
  // numbering: the parsed numbering part (may be null or empty).
  explicit NumberingDefs(const pugi::xml_document* numbering);
  // Read on first use from what `load` gives (the numbering part, or null): a
  // document without lists never parses it.
  explicit NumberingDefs(std::function<const pugi::xml_document*()> load);

  // Abstract definitions in file order (Document.ListTemplates).
  const std::vector<AbstractNum>& abstracts() const;
  // The same one by one: their count, and abstract i (0-based, < count) with its levels.
  size_t abstract_count() const {
    ensure();
    return abstracts_.size();
  }
  const AbstractNum& abstract(size_t i) const {
    ensure();
    return read_levels(i);
  }
  // Abstract i's element (i < count), its levels left unread.
  pugi::xml_node abstract_node(size_t i) const {
    ensure();
    return abstracts_[i].node;
  }
  // Abstract i's w:name was set to Name in the part: nothing else the definitions hold
  // depends on it, so they are kept rather than read again.
  void renamed(size_t i, std::u16string name) {
    ensure();
    abstracts_[i].name = std::move(name);
  }
  const NumInstance* num(int32_t num_id) const;
  // The abstract of a w:num, following w:numStyleLink to the abstract whose
  // w:styleLink names that style; nullptr when the chain breaks.
  const AbstractNum* abstract_of(int32_t num_id) const;
  // The effective level definition of (num, ilvl): the override's w:lvl when
  // present, else the abstract's; nullptr when there is none.
  const LevelDef* level(int32_t num_id, int32_t ilvl) const;

  // Picture bullet ids defined by w:numPicBullet (id -> the element).
  bool has_pic_bullet(int32_t id) const {
    ensure();
    return pic_bullets_.count(id) != 0;
  }

 private:
  void ensure() const {
    if (load_) read();
  }
  void read() const;
  void read(const pugi::xml_document* numbering) const;
  // An abstract's levels, read on first use.
  const AbstractNum& read_levels(size_t index) const;

  mutable std::function<const pugi::xml_document*()> load_;
  mutable std::vector<AbstractNum> abstracts_;
  mutable std::vector<bool> levels_read_;
  mutable std::unordered_map<int32_t, size_t> abstract_by_id_;
  mutable std::unordered_map<int32_t, NumInstance> nums_;
  mutable std::unordered_map<int32_t, pugi::xml_node> pic_bullets_;
};

// WdListType of a numbered level within its abstract: 2 bullet, 6 picture
// bullet, 3 single-level/hybrid numbering, 4 multilevel all numbered, 5
// multilevel mixing bullets and numbers.
int32_t list_type(const AbstractNum& abs, const LevelDef& level);

// Renders one counter value in a w:numFmt ("decimal", "upperRoman",
// "lowerLetter", "ordinal", "cardinalText", "ordinalText", "decimalZero",
// "none", ...). Unknown formats fall back to decimal.
std::u16string format_number(int32_t value, std::string_view num_fmt);

// Input of the per-story pass: a paragraph's effective w:numPr.
struct NumberingInput {
  int32_t num_id = 0;            // 0 = not in a list
  int32_t ilvl = 0;              // 0..8
};

// Output per paragraph.
struct ListInfo {
  int32_t list_type = 0;         // WdListType (0 none)
  int32_t template_index = -1;   // index into NumberingDefs::abstracts() (-1 none)
  int32_t level = 0;             // ListLevelNumber 1..9 (0 none)
  int32_t value = 0;             // ListValue
  std::u16string text;           // ListString ("" none)
};

// One linear pass over a story's paragraphs in order. Counters belong to the
// abstract numbering (w:num instances of one abstract continue each other);
// a w:startOverride restarts the level at the first paragraph of its w:num.
// Run it separately for each story.
std::vector<ListInfo> number_story(const NumberingDefs& defs, const std::vector<NumberingInput>& paragraphs);

}  // namespace word
