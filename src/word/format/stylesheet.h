#pragma once
// styles.xml: document defaults, styles by id with their basedOn chains, the
// default styles, table styles with their conditional blocks, and Word's
// built-in style identities and display names.
#include <array>
#include <functional>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <pugixml.hpp>

#include "word/format/member_values.h"
#include "word/format/props.h"
#include "word/format/theme.h"

namespace word {

// Conditional formatting types of a table style (w:tblStylePr/@w:type).
enum class TableCond : uint8_t {
  WholeTable, Band1Vert, Band2Vert, Band1Horz, Band2Horz, FirstRow, LastRow, FirstCol, LastCol,
  NeCell, NwCell, SeCell, SwCell,
  Count
};
// Order in which the conditional blocks are applied (later wins), as Office
// documents its behaviour (MS-OI29500 on ECMA-376 17.7.6.6): whole table,
// row bands, column bands, first/last column, first/last row, corner cells.
inline constexpr std::array<TableCond, 13> kTableCondOrder = {
    TableCond::WholeTable, TableCond::Band1Horz, TableCond::Band2Horz, TableCond::Band1Vert,
    TableCond::Band2Vert,  TableCond::FirstCol,  TableCond::LastCol,   TableCond::FirstRow,
    TableCond::LastRow,    TableCond::NwCell,    TableCond::NeCell,    TableCond::SwCell,
    TableCond::SeCell};

// The property elements of one style level or one table-style block, as stored.
struct PropertyNodes {
  pugi::xml_node ppr, rpr, tblpr, trpr, tcpr;
};

class StyleSheet;

// What a style resolves to, built on first request (see StyleSheet).
struct StyleComputed {
  // What the chain sets, root first: run properties over nothing and paragraph
  // properties over the document defaults.
  struct Chain {
    RunProps run;
    ParaProps para;
  };
  // Kept for the styles that the resolver asks for and for the bases of others;
  // a style only read for its values has its own chain made on the way.
  std::optional<Chain> chain;
  size_t depth = 0;         // styles in the chain; 0 while the chain is not built
  bool own_done = false;    // font and paragraph below are built
  FontValues font;          // Style.Font's members
  ParaFormatValues paragraph;  // Style.ParagraphFormat's members
  // The whole property sets behind them, made only when asked for as such.
  std::unique_ptr<RunProps> run;   // over the document defaults
  std::unique_ptr<ParaProps> para;
};

struct StyleDef {
  std::string id;                 // w:styleId as stored
  std::u16string_view name;       // w:name as stored ("heading 1"), held by the sheet
  int32_t type = 1;               // WdStyleType: paragraph 1, character 2, table 3, list 4
  std::string based_on;           // w:basedOn id ("" none)
  bool is_default = false;        // w:default="1"
  bool synthesised = false;       // built-in not present in the file (InUse 0)
  int32_t builtin = 0;            // WdBuiltinStyle number (0 not a known built-in)
  pugi::xml_node node;            // the w:style element (empty when synthesised)
  PropertyNodes own;              // this level's property elements
  // A table style's conditional blocks (w:tblStylePr); empty for the rest.
  const PropertyNodes& conditional(TableCond c) const;
  // The w:tblStylePr elements by type (the last of a type counts), read when a table
  // first asks for one.
  struct TableBlocks {
    std::array<pugi::xml_node, static_cast<size_t>(TableCond::Count)> nodes;
    // Their property elements, made when they are read (most table styles never are).
    std::unique_ptr<std::array<PropertyNodes, static_cast<size_t>(TableCond::Count)>> props;
  };
  std::unique_ptr<TableBlocks> conditional_;
  const StyleDef* base = nullptr;    // resolved w:basedOn (cycles cut)
  // A stored style's sheet and its place in the sheet's stored(); no sheet for
  // synthesised ones.
  const StyleSheet* sheet = nullptr;
  uint32_t position = 0;
  // Word's display name once name_local() was asked for; empty when it is the name.
  mutable std::optional<std::u16string> shown_name;
  mutable StyleComputed* computed = nullptr;   // held by the StyleSheet, once asked for

  // Style.NameLocal: Word's English UI name for built-ins, else w:name.
  std::u16string_view name_local() const;
  // Style.InUse: -1 for styles stored in the file, 0 for synthesised ones.
  int32_t in_use() const { return synthesised ? 0 : -1; }
};

// A style's basedOn chain, root first, held in place (no allocation): at most
// StyleSheet::kMaxChainDepth styles.
class StyleChain {
 public:
  static constexpr size_t kCapacity = 64;
  const StyleDef* const* begin() const { return links_.data() + (kCapacity - size_); }
  const StyleDef* const* end() const { return links_.data() + kCapacity; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const StyleDef* back() const { return links_[kCapacity - 1]; }

 private:
  friend class StyleSheet;
  // Filled from the end: the style itself last, its bases before it.
  std::array<const StyleDef*, kCapacity> links_;
  size_t size_ = 0;
};

class StyleSheet {
 public:
  // Longest basedOn chain followed; a longer one is cut at the link that exceeds it.
  static constexpr size_t kMaxChainDepth = 64;
  static_assert(StyleChain::kCapacity == kMaxChainDepth);

  // styles: the parsed styles part (may be null or empty: then only the
  // synthesised built-ins exist).
  StyleSheet(const pugi::xml_document* styles, const Theme& theme);
  StyleSheet(const StyleSheet&) = delete;
  StyleSheet& operator=(const StyleSheet&) = delete;

  const Theme& theme() const { return theme_; }

  // w:docDefaults, resolved to value sets (theme fonts and colours applied).
  const RunProps& default_run() const { return default_run_; }
  const ParaProps& default_para() const { return default_para_; }

  // Styles stored in the file, in file order (Styles collection).
  const std::vector<const StyleDef*>& stored() const { return stored_; }
  // By w:styleId; nullptr when none.
  const StyleDef* find(std::string_view id) const;
  // By w:name, case-insensitively (built-in identity, "heading 1"); nullptr when none.
  const StyleDef* find_by_name(std::u16string_view name) const;
  // By w:name or by Word's display name (Styles.Item("Heading 1")); nullptr when none.
  const StyleDef* find_by_any_name(std::u16string_view name) const;
  // By WdBuiltinStyle number (-1 Normal, -2..-10 Heading 1..9, -66 Default
  // Paragraph Font, -86 Hyperlink, -87 FollowedHyperlink ...); synthesises the
  // built-in when the file lacks it; nullptr for numbers it does not know.
  const StyleDef* builtin(int32_t wd_builtin) const;
  // The colour (RRGGBB) of the built-in Hyperlink style (or FollowedHyperlink): the
  // theme's, else Word's classic one. A style made for a new link takes it, so that
  // the link looks as the built-in style said before it existed.
  std::string builtin_link_color(bool followed) const;

  // Default styles of each kind (w:default="1"); a synthesised Normal /
  // Default Paragraph Font / Table Normal when the file has none.
  const StyleDef* default_paragraph() const;
  const StyleDef* default_character() const;
  const StyleDef* default_table() const;

  // Paragraph style of a w:pStyle id: that style, else the default paragraph style.
  const StyleDef* paragraph_style(std::string_view id) const;

  // A style's own resolved formatting (Style.Font / Style.ParagraphFormat):
  // docDefaults + its basedOn chain (for a character style: the character
  // chain only over docDefaults), toggles as in the run cascade.
  const RunProps& style_run(const StyleDef& s) const;
  const ParaProps& style_para(const StyleDef& s) const;
  // Their members in Word's numbers (font_values / para_format_values of the above).
  const FontValues& style_font_values(const StyleDef& s) const;
  const ParaFormatValues& style_para_values(const StyleDef& s) const;

  // Chain root first (for the resolver).
  StyleChain chain(const StyleDef& s) const;
  // What a style's chain sets, root first: run properties over nothing (the level
  // the resolver merges) and paragraph properties over the document defaults.
  // Each style's is built on its base's, once.
  using ChainProps = StyleComputed::Chain;
  const ChainProps& chain_props(const StyleDef& s) const;
  // After the styles' XML changed in place (revisions): chains are read anew.
  void forget_chains() const;

 private:
  const StyleDef* synthesise(int32_t wd_builtin) const;
  StyleComputed& computed(const StyleDef& s) const;
  void compute_style_props(const StyleDef& s) const;

  const Theme& theme_;
  RunProps default_run_;
  ParaProps default_para_;
  // Stored styles; reserved once, so the pointers to them stay valid.
  std::vector<StyleDef> owned_;
  // The stored styles' names one after another (their StyleDef::name).
  std::u16string names_;
  std::vector<const StyleDef*> stored_;
  // Stored styles by id (each key views its style's id). The map's nodes are made
  // together and freed together with the sheet: they come from one growing buffer.
  std::pmr::monotonic_buffer_resource by_id_memory_;
  std::pmr::unordered_map<std::string_view, const StyleDef*> by_id_{&by_id_memory_};
  const StyleDef* stored_by_id(std::string_view id) const;
  const StyleDef* default_para_style_ = nullptr;
  const StyleDef* default_char_style_ = nullptr;
  const StyleDef* default_table_style_ = nullptr;
  // By -WdBuiltinStyle number: the first stored style of that built-in identity,
  // and the one synthesised for it when the file has none.
  static constexpr size_t kBuiltinSlots = 107;
  std::array<const StyleDef*, kBuiltinSlots> stored_builtin_{};
  mutable std::array<const StyleDef*, kBuiltinSlots> synthesised_builtin_{};
  mutable std::vector<std::unique_ptr<StyleDef>> synthesised_;
  mutable pugi::xml_document synth_doc_;  // property elements of synthesised hyperlink styles (theme colours)
  // What the styles resolve to: a stored style's in its place in owned_, made when first
  // asked for; a synthesised one's (or another sheet's style's) on its own.
  mutable std::vector<std::optional<StyleComputed>> stored_computed_;
  mutable std::vector<std::unique_ptr<StyleComputed>> other_computed_;
  // Room compute_style_props() reuses from one style to the next.
  mutable RunProps made_run_;
  // Chains longer than chain() follows, as it reads them.
  mutable std::unordered_map<const StyleDef*, ChainProps> deep_chain_cache_;
};

// Equality as Word compares style names: without regard to case (Unicode case
// folding; ASCII text, every built-in name among it, compared directly).
bool equal_ci(std::u16string_view a, std::u16string_view b);
bool is_ascii(std::u16string_view s);

// Built-in style identity of a w:name ("heading 3" -> -4); 0 when not built-in.
int32_t builtin_style_number(std::u16string_view name);
// Word's English display name of a built-in w:name ("annotation text" ->
// "Comment Text"); empty when the name is not a known built-in.
std::u16string builtin_display_name(std::u16string_view name);

}  // namespace word
