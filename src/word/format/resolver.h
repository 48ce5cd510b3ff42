#pragma once
// The formatting cascade. Given a paragraph (and run, and table context) node
// of a story, answers the effective property sets:
//
//   paragraph: docDefaults -> table style (whole table, then the conditional
//              blocks that apply to the cell) -> numbering level w:pPr ->
//              paragraph style chain (root first) -> direct w:pPr
//   run:       docDefaults -> table style -> paragraph style chain -> character
//              style chain -> direct w:rPr (the paragraph mark: w:pPr/w:rPr)
//
// Toggle properties (bold, italic, caps, ...): within one chain the nearest
// definition wins; a True at the table-style, paragraph-style or
// character-style level inverts the value so far; direct formatting is
// absolute. Results are interned: equal sets share one FormatId, and each
// node's answer is cached, so repeated reads are lookups. A node's answer is
// cached with the table context of its first request: give a node's context
// the same way every time. After an edit of the XML call invalidate() (or
// forget() for the nodes changed or removed: pugixml may reuse a removed
// node's memory for a new one).
//
// Wiring, once per document:
//   Theme theme = Theme::parse(theme1_xml, settings_xml);
//   StyleSheet styles(styles_xml, theme);          // keeps a reference to theme
//   NumberingDefs numbering(numbering_xml);
//   FormatResolver resolver(styles, &numbering);   // keeps references to both
// then per paragraph/run of a story:
//   const ParaProps& pp = resolver.para_of(p, in_table ? &ctx : nullptr);
//   const RunProps& rp = resolver.run_of(p, r, in_table ? &ctx : nullptr);
//   FontValues v = font_values(rp);                 // Word's member values
// and per story: number_story(numbering, {pp.num_id, pp.ilvl} of each paragraph).
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory_resource>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <pugixml.hpp>

#include "word/format/intern.h"
#include "word/format/props.h"
#include "word/format/stylesheet.h"

namespace word {

class NumberingDefs;

// Where a paragraph sits in a table (innermost table). Indexes are 0-based;
// row/col < 0 means "unknown": the conditional types then come from the
// w:cnfStyle of the paragraph, row or cell.
struct TableContext {
  pugi::xml_node tbl, tr, tc;
  int32_t row = -1, row_count = 0;   // row index among the table's w:tr
  int32_t col = -1, col_count = 0;   // w:tc index in its row, w:tc count of that row
};

// Bits over TableCond: which conditional blocks apply to a cell.
using CondMask = uint32_t;
inline constexpr CondMask cond_bit(TableCond c) { return CondMask{1} << static_cast<unsigned>(c); }
// From the position in the table and w:tblLook / band sizes (whole table always
// set). header_rows: the table's leading rows that repeat as headings
// (w:tblHeader); they all take the first-row formatting and no row band.
CondMask table_conditions(const TableContext& ctx, uint32_t look, int32_t row_band, int32_t col_band,
                          int32_t header_rows = 1);
// Leading rows of a table marked w:tblHeader (at least 1: the first row).
int32_t leading_header_rows(pugi::xml_node tbl);
// From a w:cnfStyle element (either its @w:val bit string or its named attributes).
CondMask conditions_from_cnf(pugi::xml_node cnf_style);

// Answers kept per node (by its identity). Lookups happen for every paragraph and run
// asked for.
template <class V, V kNone>
class NodeMap {
 public:
  explicit NodeMap(std::pmr::memory_resource* memory = std::pmr::get_default_resource()) : map_(memory) {}
  V find(const void* key) const {
    const auto it = map_.find(key);
    return it == map_.end() ? kNone : it->second;
  }
  // Keeps the answer already stored for the key, as emplace does.
  void insert(const void* key, V value) { map_.emplace(key, value); }
  void erase(const void* key) { map_.erase(key); }
  // Empty, holding no memory of its resource.
  void clear() { map_ = Map(map_.get_allocator()); }

 private:
  using Map = std::pmr::unordered_map<const void*, V>;
  Map map_;
};

using NodeFormats = NodeMap<FormatId, kNoFormat>;

class FormatResolver {
 public:
  FormatResolver(const StyleSheet& styles, const NumberingDefs* numbering = nullptr);

  const StyleSheet& styles() const { return styles_; }

  // Effective paragraph properties of a w:p.
  FormatId paragraph(pugi::xml_node p, const TableContext* table = nullptr);
  // paragraph(p)'s answer when it is already known (kNoFormat when not): a caller
  // need not build the table context for a paragraph asked before.
  FormatId known_paragraph(pugi::xml_node p) const { return para_cache_.find(p.internal_object()); }
  // Effective run properties of a run-level element (w:r, or any element whose
  // w:rPr child carries its formatting) inside paragraph p.
  FormatId run(pugi::xml_node p, pugi::xml_node r, const TableContext* table = nullptr);
  // The paragraph mark's run properties (w:pPr/w:rPr as direct formatting).
  FormatId mark(pugi::xml_node p, const TableContext* table = nullptr);
  // Run properties of the list number of p (mark formatting + w:lvl/w:rPr).
  FormatId list_number(pugi::xml_node p, const TableContext* table = nullptr);
  // Effective table properties of a w:tbl (table style + w:tblPr, defaults).
  FormatId table(pugi::xml_node tbl);
  // Effective cell properties (table style blocks + direct w:tcPr; shading
  // falls back to the table style's, then w:tblPr/w:shd).
  FormatId cell(const TableContext& ctx);
  // cell()'s answer for the w:tc when it is already known (kNoFormat when not).
  FormatId known_cell(pugi::xml_node tc) const { return cell_cache_.find(tc.internal_object()); }
  // Direct row properties (w:trPr only).
  RowProps row(pugi::xml_node tr) const;
  // Row properties through the cascade: table-style w:trPr (whole table, then the row's conditional
  // blocks) under direct w:trPr. ctx.tc is not used.
  RowProps row(const TableContext& ctx);

  const RunProps& run_props(FormatId id) const { return runs_.get(id); }
  const ParaProps& para_props(FormatId id) const { return paras_.get(id); }
  const TableProps& table_props(FormatId id) const { return tables_.get(id); }
  const CellProps& cell_props(FormatId id) const { return cells_.get(id); }

  // Shortcuts.
  const RunProps& run_of(pugi::xml_node p, pugi::xml_node r, const TableContext* t = nullptr) {
    return run_props(run(p, r, t));
  }
  const ParaProps& para_of(pugi::xml_node p, const TableContext* t = nullptr) {
    return para_props(paragraph(p, t));
  }

  // Drop every cached answer (after edits that may change formatting).
  void invalidate();
  // Drop the cached answers of one node (paragraph, run, table or cell).
  void forget(pugi::xml_node node);

  size_t distinct_run_sets() const { return runs_.size(); }

 private:
  struct Impl;
  const StyleSheet& styles_;
  const NumberingDefs* numbering_;
  InternPool<RunProps> runs_;
  InternPool<ParaProps> paras_;
  InternPool<TableProps> tables_;
  InternPool<CellProps> cells_;
  // The answers kept below are made one by one while a document is read and dropped all
  // at once (invalidate(), or with the resolver): their nodes come from one growing
  // buffer, which invalidate() gives back.
  std::pmr::monotonic_buffer_resource cache_memory_;
  NodeFormats para_cache_{&cache_memory_}, run_cache_{&cache_memory_}, mark_cache_{&cache_memory_},
      number_cache_{&cache_memory_}, table_cache_{&cache_memory_}, cell_cache_{&cache_memory_};
  // The paragraph style of each w:p asked for (its runs ask again).
  NodeMap<const StyleDef*, nullptr> para_style_of_{&cache_memory_};
  // Run-property level of a table style under a condition mask: computed once per style.
  std::unordered_map<const StyleDef*, std::unordered_map<uint32_t, RunProps>> table_level_cache_;
  // The same for cell properties: what a table style gives a cell before its own w:tcPr.
  std::unordered_map<const StyleDef*, std::unordered_map<uint32_t, CellProps>> table_cell_level_cache_;
  std::pmr::unordered_map<const void*, int32_t> header_rows_cache_{&cache_memory_};
  // The run cascade above direct formatting, per table-style level (an entry of
  // table_level_cache_ or none), paragraph style and character style.
  struct RunBaseKey {
    const RunProps* table_level;
    const StyleDef* para_style;
    const StyleDef* char_style;
    bool operator==(const RunBaseKey&) const = default;
  };
  struct RunBaseHash {
    size_t operator()(const RunBaseKey& k) const {
      size_t h = std::hash<const void*>{}(k.table_level);
      h = h * 31 + std::hash<const void*>{}(k.para_style);
      return h * 31 + std::hash<const void*>{}(k.char_style);
    }
  };
  struct RunBase {
    RunProps props;
    FormatId id = kNoFormat;  // interned once a run without direct formatting asks
  };
  std::pmr::unordered_map<RunBaseKey, RunBase, RunBaseHash> run_base_cache_{&cache_memory_};
  // The last run with direct formatting: neighbouring runs often say the same over the
  // same levels, and then have the same answer.
  struct LastDirect {
    const RunBase* base = nullptr;
    RunProps direct;
    FormatId id = kNoFormat;
  };
  LastDirect last_direct_;
  // The list number and level a paragraph style's chain gives (its nearest w:numPr that
  // says each), per style.
  struct ChainNumPr {
    bool have_id = false, have_lvl = false;
    int32_t num_id = 0, ilvl = 0;
  };
  std::pmr::unordered_map<const StyleDef*, ChainNumPr> chain_num_pr_cache_{&cache_memory_};
  // Paragraph answers outside tables by paragraph style, for w:pPr that name only the style.
  std::pmr::unordered_map<const StyleDef*, FormatId> para_style_cache_{&cache_memory_};
  // The paragraph cascade above direct formatting, per table style (the last of its
  // chain, none outside tables) with the conditions that apply, list level and
  // paragraph style.
  struct ParaBaseKey {
    const StyleDef* table_style;
    uint32_t mask;
    const void* level;
    const StyleDef* para_style;
    bool operator==(const ParaBaseKey&) const = default;
  };
  struct ParaBaseHash {
    size_t operator()(const ParaBaseKey& k) const {
      size_t h = std::hash<const void*>{}(k.table_style);
      h = h * 31 + k.mask;
      h = h * 31 + std::hash<const void*>{}(k.level);
      return h * 31 + std::hash<const void*>{}(k.para_style);
    }
  };
  std::pmr::unordered_map<ParaBaseKey, ParaProps, ParaBaseHash> para_base_cache_{&cache_memory_};
  // What the last paragraph whose runs were resolved gives them: its table context,
  // the table style's run level there and its paragraph style.
  struct RunParagraph {
    const void* p = nullptr;
    bool in_table = false;
    TableContext table;
    const RunProps* table_level = nullptr;
    const StyleDef* style = nullptr;
  };
  RunParagraph run_paragraph_;
};

// Property parsing used by the cascade (also for numbering levels and
// styles). Each applies one level's element over `into`, setting bits.
// Toggle values are written absolutely; the caller combines levels.
void apply_rpr(pugi::xml_node rpr, const Theme& theme, RunProps& into);
void apply_ppr(pugi::xml_node ppr, const Theme& theme, ParaProps& into, bool include_tabs = true);
void apply_tblpr(pugi::xml_node tblpr, const Theme& theme, TableProps& into);
void apply_trpr(pugi::xml_node trpr, RowProps& into);
void apply_tcpr(pugi::xml_node tcpr, const Theme& theme, CellProps& into);
// Folds one cascade level into `acc`. A toggle level inverts a toggle when it
// says True and leaves it when it says False; other properties the level sets
// replace the accumulated value. An absolute level (direct formatting)
// replaces everything it sets.
void merge_toggle_level(RunProps& acc, const RunProps& level);
void merge_absolute(RunProps& acc, const RunProps& level);
BorderProps parse_border(pugi::xml_node border, const Theme& theme);
ShadingProps parse_shading(pugi::xml_node shd, const Theme& theme);
FramePr parse_frame(pugi::xml_node frame_pr);
// A colour attribute pair (val + themeColor/themeTint/themeShade) on an element:
// hex val wins; else the theme colour; else "auto"/absent -> kColorAutomatic.
int32_t resolve_color(pugi::xml_node element, std::string_view val_attr, const Theme& theme);

}  // namespace word
