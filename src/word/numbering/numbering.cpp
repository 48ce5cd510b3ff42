/*
 * Reads a numbering part into list templates (w:abstractNum), numbering instances (w:num) with
 * per-level overrides, and picture bullet ids, then numbers the paragraphs of one story.
 * NumberingDefs either reads the part when it is constructed or holds a loader that ensure() calls
 * once on first use. read() indexes the part's top-level elements but leaves template levels
 * unparsed; read_levels parses them when a template is first asked for. abstract_of and level
 * resolve a w:num to its template and effective level definitions. number_story walks paragraphs
 * in order, keeps counters per template, and expands each level's text pattern through
 * format_number.
 */
#include "word/numbering/numbering.h"

#include <algorithm>
#include <climits>
#include <string>
#include <utility>

#include "platform/strings.h"
#include "word/format/values.h"

namespace word {

namespace {

std::string_view val(pugi::xml_node n) { return attr(n, "val").value(); }

// Yields `fallback` when number_attr gives nothing; otherwise the value is narrowed to int32 with
// static_cast.
int32_t int_val(pugi::xml_node n, int32_t fallback) {
  auto v = number_attr(n, "val");
  return v ? static_cast<int32_t>(*v) : fallback;
}

// A property element that newer producers wrap in mc:AlternateContent
// (w:numFmt with a custom format); the fallback branch is what we understand.
pugi::xml_node child_or_fallback(pugi::xml_node parent, std::string_view local) {
  // A direct child wins over any compatibility wrapper.
  if (auto c = child(parent, local)) return c;
  // Takes the first AlternateContent whose Fallback holds the element; Choice branches are never
  // read.
  for (auto ac = parent.first_child(); ac; ac = ac.next_sibling()) {
    if (ac.type() != pugi::node_element || local_name(ac.name()) != "AlternateContent") continue;
    if (auto c = child(child(ac, "Fallback"), local)) return c;
  }
  // A null node when neither place has the element, so callers test it like any missing child.
  return {};
}

// Measured in UTF-16 code units after conversion, since the cap is applied to the converted text.
constexpr size_t kMaxLevelText = 255;

// Fills `d`, a level as default-constructed, from a w:lvl element.
void parse_level(pugi::xml_node lvl, LevelDef& d) {
  // A null element leaves `d` untouched, so `present` stays false and lookups treat the level as
  // undefined.
  if (!lvl) return;
  d.present = true;
  d.node = lvl;
  // The first child of each name, found in one pass over the level's children.
  pugi::xml_node start, num_fmt, lvl_text, lvl_restart, is_lgl, lvl_jc, suff, p_style, pic_bullet, ppr, rpr;
  for (auto c = lvl.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    const std::string_view name = local_name(c.name());
    pugi::xml_node* slot = nullptr;
    // Branching on the name's length first means each child is compared against at most three
    // names.
    switch (name.size()) {
      case 3:
        slot = name == "pPr" ? &ppr : name == "rPr" ? &rpr : nullptr;
        break;
      case 4:
        if (name == "suff") slot = &suff;
        break;
      case 5:
        slot = name == "start" ? &start : name == "lvlJc" ? &lvl_jc : name == "isLgl" ? &is_lgl : nullptr;
        break;
      case 6:
        slot = name == "numFmt" ? &num_fmt : name == "pStyle" ? &p_style : nullptr;
        break;
      case 7:
        if (name == "lvlText") slot = &lvl_text;
        break;
      case 10:
        if (name == "lvlRestart") slot = &lvl_restart;
        break;
      case 14:
        if (name == "lvlPicBulletId") slot = &pic_bullet;
        break;
      default:
        break;
    }
    // Only the first element of each name is kept; later duplicates are ignored.
    if (slot && !*slot) *slot = c;
  }
  // A number format only inside markup compatibility content is taken from its fallback.
  if (!num_fmt) num_fmt = child_or_fallback(lvl, "numFmt");
  // A missing w:start gives 0.
  d.start = int_val(start, 0);
  if (num_fmt) d.num_fmt = val(num_fmt);
  if (lvl_text) {
    const auto [text_attr, null_attr] = attrs<2>(lvl_text, {"val", "null"});
    d.lvl_text = brv::from_utf8(text_attr.value());
    // Every numbered paragraph copies this text: a hostile length would
    // multiply by the paragraph count. Word's own limit is far below this.
    if (d.lvl_text.size() > kMaxLevelText) d.lvl_text.resize(kMaxLevelText);
    std::string_view nv = null_attr.value();
    // Only "1", "true" or "on" set the flag; any other value, including "0", leaves it false.
    d.lvl_text_null = null_attr && (nv == "1" || nv == "true" || nv == "on");
    // A null text empties the pattern, so numbered paragraphs at this level get no list string.
    if (d.lvl_text_null) d.lvl_text.clear();
  }
  // An absent element keeps -1 (restart after any shallower level), while a present one with a
  // missing or negative val becomes 0 (never restart). For example, val="-3" gives max(0, -3) = 0,
  // and val="2" stays 2.
  if (auto r = lvl_restart) d.restart = std::max(0, int_val(r, -1));
  if (auto l = is_lgl) d.is_legal = on_off(l);
  if (lvl_jc) {
    std::string_view jc = val(lvl_jc);
    // "center" maps to 1, "right" or "end" to 2, and anything else (left, start, missing) to 0.
    d.jc = jc == "center" ? 1 : (jc == "right" || jc == "end") ? 2 : 0;
  }
  if (suff) {
    std::string_view sf = val(suff);
    // "space" maps to 1, "nothing" to 2, and anything else, tab included, to 0.
    d.suffix = sf == "space" ? 1 : sf == "nothing" ? 2 : 0;
  }
  if (p_style) d.p_style = val(p_style);
  // A w:lvlPicBulletId without a val gives -1, the same as having no picture bullet.
  if (auto pb = pic_bullet) d.pic_bullet_id = int_val(pb, -1);
  // These may be null nodes; read_ind and tab_position then find no children and use their
  // defaults.
  d.ppr = ppr;
  d.rpr = rpr;
}

// --------------------------------------------------------------- number text

std::u16string ascii(std::string_view s) { return {s.begin(), s.end()}; }

// Uses greedy subtraction, largest part first: 1994 gives m, cm, xc, iv, which makes "mcmxciv".
// Zero or a negative value gives an empty string.
std::string roman(int32_t v) {
  static const std::pair<int, const char*> parts[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"},
                                                       {100, "c"},  {90, "xc"},  {50, "l"},  {40, "xl"},
                                                       {10, "x"},   {9, "ix"},   {5, "v"},   {4, "iv"},
                                                       {1, "i"}};
  std::string out;
  for (const auto& [n, s] : parts)
    while (v >= n) {
      out += s;
      v -= n;
    }
  return out;
}

// Uppercases ASCII letters only; other bytes pass through unchanged.
std::string upper(std::string s) {
  for (auto& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Expects 0..999. For example, 342 gives "three hundred", then 42 gives "forty-two", which makes
// "three hundred forty-two". An exact hundred such as 300 returns before the space is added.
std::string words_below_1000(int32_t v) {
  static const char* ones[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine",
                               "ten", "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen",
                               "seventeen", "eighteen", "nineteen"};
  static const char* tens[] = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};
  std::string out;
  if (v >= 100) {
    out = std::string(ones[v / 100]) + " hundred";
    v %= 100;
    if (v == 0) return out;
    out += ' ';
  }
  if (v < 20) return out + ones[v];
  out += tens[v / 10];
  if (v % 10) out += std::string("-") + ones[v % 10];
  return out;
}

std::string cardinal_words(int32_t v) {
  // Negating INT32_MIN would overflow, so that one value comes back as digits.
  if (v == INT32_MIN) return std::to_string(v);
  if (v < 0) {
    std::string out = "minus ";
    return out.append(cardinal_words(-v));
  }
  // Scales are taken largest first. For example, 2005003 gives "two million" (leaving 5003), then
  // "five thousand" (leaving 3), then "three". A value like 1000000 leaves 0, so no tail word is
  // added.
  if (v < 1000) return words_below_1000(v);
  std::string out;
  static const std::pair<int32_t, const char*> scales[] = {{1000000000, "billion"}, {1000000, "million"}, {1000, "thousand"}};
  for (const auto& [scale, name] : scales) {
    if (v >= scale) {
      if (!out.empty()) out += ' ';
      out += words_below_1000(v / scale) + " " + name;
      v %= scale;
    }
  }
  if (v > 0) {
    out += ' ';
    out += words_below_1000(v);
  }
  return out;
}

// Only the word after the last space or hyphen is made ordinal. For example, "forty-two" splits
// into "forty-" and "two", which gives "forty-second". A word ending in "y" such as "twenty"
// becomes "twentieth", and "seven" becomes "seventh".
std::string ordinal_words(int32_t v) {
  std::string w = cardinal_words(v);
  size_t cut = w.find_last_of(" -");
  std::string head = cut == std::string::npos ? "" : w.substr(0, cut + 1);
  std::string last = cut == std::string::npos ? w : w.substr(cut + 1);
  static const std::pair<const char*, const char*> irregular[] = {
      {"one", "first"}, {"two", "second"}, {"three", "third"}, {"five", "fifth"},
      {"eight", "eighth"}, {"nine", "ninth"}, {"twelve", "twelfth"}};
  for (const auto& [c, o] : irregular)
    if (last == c) return head + o;
  if (!last.empty() && last.back() == 'y') return head + last.substr(0, last.size() - 1) + "ieth";
  return head + last + "th";
}

// Capitalises only the first byte, and only when it is a lowercase ASCII letter: "minus one"
// becomes "Minus one".
std::string capitalise(std::string s) {
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
  return s;
}

}  // namespace

std::u16string format_number(int32_t value, std::string_view fmt) {
  // Bullets and "none" produce no number text; bullet levels take their text from lvlText instead.
  if (fmt == "none" || fmt == "bullet") return {};
  if (fmt == "decimalZero") {
    // Only 0..9 are padded to two digits: 7 gives "07", while 12 stays "12" and -3 stays "-3".
    if (value >= 0 && value < 10) {
      std::u16string out = u"0";
      return out.append(ascii(std::to_string(value)));
    }
    return ascii(std::to_string(value));
  }
  // Roman numerals and repeated letters grow with the value; beyond Word's
  // ranges (a hostile start value) the number is written in decimal.
  if ((fmt == "upperRoman" || fmt == "lowerRoman") && value > 0 && value <= 32767) {
    auto r = roman(value);
    return ascii(fmt == "upperRoman" ? upper(r) : r);
  }
  // The count is (value-1)/26+1 and the letter is (value-1)%26. For example, 28 gives 'B' twice,
  // "BB", and 780 gives 'Z' thirty times.
  if ((fmt == "upperLetter" || fmt == "lowerLetter") && value > 0 && value <= 780) {
    // A..Z, then AA..ZZ, AAA..: the letter repeated.
    char letter = static_cast<char>((fmt == "upperLetter" ? 'A' : 'a') + (value - 1) % 26);
    return ascii(std::string(static_cast<size_t>((value - 1) / 26 + 1), letter));
  }
  if (fmt == "ordinal") {
    // Widened to 64 bits so that negating INT32_MIN cannot overflow. The suffix comes from the
    // magnitude, but the digits keep their sign: -1 gives "-1st", 112 gives "112th" and 21 gives
    // "21st".
    int64_t magnitude = value < 0 ? -static_cast<int64_t>(value) : value;
    int64_t mod100 = magnitude % 100, mod10 = magnitude % 10;
    const char* suffix = (mod100 >= 11 && mod100 <= 13) ? "th"
                         : mod10 == 1                   ? "st"
                         : mod10 == 2                   ? "nd"
                         : mod10 == 3                   ? "rd"
                                                        : "th";
    return ascii(std::to_string(value) + suffix);
  }
  // For example, 21 gives "Twenty-one".
  if (fmt == "cardinalText") return ascii(capitalise(cardinal_words(value)));
  if (fmt == "ordinalText") return ascii(capitalise(ordinal_words(value)));
  // "decimal" and every unrecognised format produce plain signed digits.
  return ascii(std::to_string(value));
}

// --------------------------------------------------------------- LevelDef

int32_t LevelDef::number_style() const {
  // A picture bullet takes precedence over isLgl, which takes precedence over the stored format.
  // The legal case picks one of two codes depending on whether the format is decimalZero.
  if (pic_bullet_id >= 0) return 249;
  if (is_legal) return num_fmt == "decimalZero" ? 253 : 254;
  return number_style_from_ooxml(num_fmt);
}

namespace {

struct Ind {
  double left = 0, first = 0;  // twips; first < 0 for hanging
};

// "left" is used first, then "start", then 0. When both are given, "hanging" wins over
// "firstLine": left 720 with hanging 360 gives first -360.
Ind level_ind(pugi::xml_node ppr) {
  Ind r;
  auto ind = child(ppr, "ind");
  if (!ind) return r;
  r.left = twips_attr(ind, "left").value_or(twips_attr(ind, "start").value_or(0));
  if (auto h = twips_attr(ind, "hanging")) r.first = -*h;
  else if (auto f = twips_attr(ind, "firstLine")) r.first = *f;
  return r;
}

}  // namespace

// The results are cached in mutable fields so that const accessors can fill them; the pPr is
// parsed at most once per LevelDef.
void LevelDef::read_ind() const {
  if (ind_read_) return;
  const Ind i = level_ind(ppr);
  ind_left_ = i.left;
  ind_first_ = i.first;
  ind_read_ = true;
}

float LevelDef::text_position() const {
  read_ind();
  return twips_to_pt(ind_left_);
}

// Left plus first is where the number begins: 720 + (-360) = 360 twips, which is 18 pt.
float LevelDef::number_position() const {
  read_ind();
  return twips_to_pt(ind_left_ + ind_first_);
}

float LevelDef::tab_position() const {
  // The first call scans the pPr and caches the result; later calls return the cached value,
  // including kUndefined.
  if (tab_read_) return tab_;
  tab_ = static_cast<float>(kUndefined);
  // Walks the siblings of the first w:tab, skipping other elements. It takes the first "num" tab
  // that has a pos; a "num" tab without a pos is skipped.
  for (auto t = child(child(ppr, "tabs"), "tab"); t; t = t.next_sibling()) {
    if (t.type() != pugi::node_element || local_name(t.name()) != "tab") continue;
    if (val(t) == std::string_view("num"))
      if (auto pos = twips_attr(t, "pos")) {
        tab_ = twips_to_pt(*pos);
        break;
      }
  }
  tab_read_ = true;
  return tab_;
}

int32_t LevelDef::reset_on_higher(int32_t ilvl) const {
  // An absent w:lvlRestart returns the 0-based index itself, which is the 1-based number of the
  // level directly above: ilvl 2 gives 2.
  if (restart < 0) return ilvl;  // after the level directly above
  return restart;
}

// -1 (absent) is non-zero too, so only an explicit restart of 0 gives false.
int32_t LevelDef::reset_on_higher_old() const { return restart != 0 ? kTrue : kFalse; }

// --------------------------------------------------------------- NumberingDefs

NumberingDefs::NumberingDefs(const pugi::xml_document* numbering) { read(numbering); }

NumberingDefs::NumberingDefs(std::function<const pugi::xml_document*()> load) : load_(std::move(load)) {}

// The loader is moved out and load_ cleared before it is called, so ensure() never runs it again,
// even when it returns null.
void NumberingDefs::read() const {
  auto load = std::move(load_);
  load_ = nullptr;
  read(load());
}

// A null document leaves every table empty.
void NumberingDefs::read(const pugi::xml_document* numbering) const {
  if (!numbering) return;
  auto root = numbering->document_element();
  // The templates are large: room for all of them at once.
  size_t templates = 0;
  for (auto n = root.first_child(); n; n = n.next_sibling())
    if (n.type() == pugi::node_element && local_name(n.name()) == "abstractNum") ++templates;
  abstracts_.reserve(templates);
  for (auto n = root.first_child(); n; n = n.next_sibling()) {
    if (n.type() != pugi::node_element) continue;
    std::string_view name = local_name(n.name());
    if (name == "numPicBullet") {
      // A w:numPicBullet without an id is skipped, and emplace keeps the first of any duplicate
      // ids.
      if (auto id = number_attr(n, "numPicBulletId")) pic_bullets_.emplace(static_cast<int32_t>(*id), n);
    } else if (name == "abstractNum") {
      auto id = number_attr(n, "abstractNumId");
      if (!id) continue;
      // The first definition of a template wins; it is built in its place in the list.
      if (!abstract_by_id_.emplace(static_cast<int32_t>(*id), abstracts_.size()).second) continue;
      AbstractNum& a = abstracts_.emplace_back();
      a.id = static_cast<int32_t>(*id);
      // Counts only the templates that were kept, so duplicates and templates without ids do not
      // shift later indices.
      a.index = abstracts_.size() - 1;
      a.node = n;
      // The first child of each name, found in one pass over the template's children.
      pugi::xml_node name_node, type, style_link, num_style_link;
      for (auto c = n.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        const std::string_view local = local_name(c.name());
        pugi::xml_node* slot = local == "name"             ? &name_node
                               : local == "multiLevelType" ? &type
                               : local == "styleLink"      ? &style_link
                               : local == "numStyleLink"   ? &num_style_link
                                                           : nullptr;
        if (slot && !*slot) *slot = c;
      }
      a.name = brv::from_utf8(val(name_node));
      a.multi_level_type = val(type);
      a.style_link = val(style_link);
      a.num_style_link = val(num_style_link);
      // Its levels are read when the list is first asked for (read_levels).
    } else if (name == "num") {
      auto id = number_attr(n, "numId");
      if (!id) continue;
      // The first definition of a number wins; it is built in its place in the map.
      auto [slot, fresh] = nums_.try_emplace(static_cast<int32_t>(*id));
      if (!fresh) continue;
      NumInstance& inst = slot->second;
      inst.num_id = static_cast<int32_t>(*id);
      // -1 when there is no w:abstractNumId child; abstract_of then finds no template for it.
      inst.abstract_id = int_val(child(n, "abstractNumId"), -1);
      for (auto o = n.first_child(); o; o = o.next_sibling()) {
        if (o.type() != pugi::node_element || local_name(o.name()) != "lvlOverride") continue;
        auto ilvl = number_attr(o, "ilvl");
        // Overrides for levels outside 0..8 are ignored.
        if (!ilvl || *ilvl < 0 || *ilvl > 8) continue;
        auto k = static_cast<size_t>(*ilvl);
        if (auto so = child(o, "startOverride")) {
          // A later startOverride for the same level overwrites the earlier one; one without a val
          // gives 0.
          inst.has_start_override[k] = true;
          inst.start_override[k] = int_val(so, 0);
        }
        if (auto l = child(o, "lvl")) {
          // The nine-level array is allocated only when some override carries a full w:lvl.
          if (!inst.level_override) inst.level_override = std::make_unique<std::array<LevelDef, 9>>();
          LevelDef& slot = (*inst.level_override)[k];
          // parse_level expects a default-constructed level and only sets what the element has, so
          // a repeated override starts from fresh defaults.
          if (slot.present) slot = LevelDef();  // a later override of the level replaces the earlier
          parse_level(l, slot);
        }
      }
    }
  }
}

// `index` must be below abstracts_.size(); it is not checked here.
const AbstractNum& NumberingDefs::read_levels(size_t index) const {
  AbstractNum& a = abstracts_[index];
  // levels_read_ grows to match abstracts_, since its entries are created lazily.
  if (levels_read_.size() < abstracts_.size()) levels_read_.resize(abstracts_.size(), false);
  if (levels_read_[index]) return a;
  levels_read_[index] = true;
  for (auto l = a.node.first_child(); l; l = l.next_sibling()) {
    if (l.type() != pugi::node_element || local_name(l.name()) != "lvl") continue;
    auto ilvl = number_attr(l, "ilvl");
    if (!ilvl || *ilvl < 0 || *ilvl > 8) continue;
    auto& slot = a.levels[static_cast<size_t>(*ilvl)];
    // For a repeated ilvl, the first w:lvl wins.
    if (!slot.present) parse_level(l, slot);
  }
  return a;
}

const std::vector<AbstractNum>& NumberingDefs::abstracts() const {
  ensure();
  // Forces every template's levels to be parsed before the whole list is handed out.
  for (size_t i = 0; i < abstracts_.size(); ++i) read_levels(i);
  return abstracts_;
}

// nullptr for an unknown numId.
const NumInstance* NumberingDefs::num(int32_t num_id) const {
  ensure();
  auto it = nums_.find(num_id);
  return it == nums_.end() ? nullptr : &it->second;
}

const AbstractNum* NumberingDefs::abstract_of(int32_t num_id) const {
  const NumInstance* n = num(num_id);
  if (!n) return nullptr;
  auto it = abstract_by_id_.find(n->abstract_id);
  if (it == abstract_by_id_.end()) return nullptr;
  const AbstractNum* a = &abstracts_[it->second];
  // Follows one hop only: the first other template, in file order, whose styleLink equals this
  // numStyleLink. When none matches, the linking template itself is used below.
  if (!a->num_style_link.empty()) {
    for (const auto& other : abstracts_)
      if (&other != a && other.style_link == a->num_style_link) return &read_levels(other.index);
  }
  return &read_levels(a->index);
}

namespace {

// A w:num's own definition of level k, which wins over its list's.
const LevelDef* overridden_level(const NumInstance& n, size_t k) {
  return n.level_override && (*n.level_override)[k].present ? &(*n.level_override)[k] : nullptr;
}

// A list's definition of level k.
const LevelDef* present_level(const AbstractNum& a, size_t k) { return a.levels[k].present ? &a.levels[k] : nullptr; }

}  // namespace

const LevelDef* NumberingDefs::level(int32_t num_id, int32_t ilvl) const {
  // Levels outside 0..8 have no definition.
  if (ilvl < 0 || ilvl > 8) return nullptr;
  const NumInstance* n = num(num_id);
  if (!n) return nullptr;
  const auto k = static_cast<size_t>(ilvl);
  // An override's w:lvl is returned even when the instance's template cannot be found.
  if (const LevelDef* own = overridden_level(*n, k)) return own;
  const AbstractNum* a = abstract_of(num_id);
  return a ? present_level(*a, k) : nullptr;
}

int32_t list_type(const AbstractNum& abs, const LevelDef& level) {
  // The order matters: a picture bullet, then a bullet format, then anything not exactly
  // "multilevel" (including hybridMultilevel and empty). Only after that are the template's own
  // levels scanned for a bullet; overrides are not consulted.
  if (level.pic_bullet_id >= 0) return 6;
  if (level.num_fmt == "bullet") return 2;
  if (abs.multi_level_type != "multilevel") return 3;
  for (const auto& l : abs.levels)
    if (l.present && (l.num_fmt == "bullet" || l.pic_bullet_id >= 0)) return 5;
  return 4;
}

// --------------------------------------------------------------- the pass

std::vector<ListInfo> number_story(const NumberingDefs& defs, const std::vector<NumberingInput>& paragraphs) {
  // When no paragraph is in a list, defs is never touched, so a lazy loader never parses the
  // numbering part.
  if (std::none_of(paragraphs.begin(), paragraphs.end(), [](const NumberingInput& in) { return in.num_id != 0; }))
    return std::vector<ListInfo>(paragraphs.size());
  // `used` marks levels with a running count; an unused level restarts from its start value at the
  // next paragraph on that level.
  struct Counters {
    std::array<int32_t, 9> value{};
    std::array<bool, 9> used{};
  };
  // One set of counters per template, indexed by AbstractNum::index, so different w:num instances
  // of the same template continue each other's counts.
  std::vector<Counters> state(defs.abstract_count());
  // (num, level) pairs whose start override has been applied.
  std::unordered_map<int64_t, bool> overridden;

  std::vector<ListInfo> out(paragraphs.size());
  for (size_t i = 0; i < paragraphs.size(); ++i) {
    const auto& in = paragraphs[i];
    if (in.num_id == 0) continue;
    const AbstractNum* abs = defs.abstract_of(in.num_id);
    const NumInstance* num = defs.num(in.num_id);
    // Paragraphs whose numId or template cannot be resolved get an empty ListInfo.
    if (!abs || !num) continue;
    // Out-of-range levels are clamped: 12 becomes 8 and -1 becomes 0.
    int32_t lvl_index = std::clamp(in.ilvl, 0, 8);
    // The effective definition of each level of this w:num (what level() answers), found once.
    std::array<const LevelDef*, 9> levels;
    // Mirrors level(): the override first, then the template's own level.
    for (size_t k = 0; k < 9; ++k) {
      levels[k] = overridden_level(*num, k);
      if (!levels[k]) levels[k] = present_level(*abs, k);
    }
    const LevelDef* lvl = levels[static_cast<size_t>(lvl_index)];
    // A level with no definition leaves the paragraph unnumbered.
    if (!lvl) continue;
    Counters& c = state[abs->index];
    auto L = static_cast<size_t>(lvl_index);

    auto level_start = [&](size_t k) {
      const LevelDef* d = levels[k];
      return d ? d->start : 0;
    };
    // The level sits in the low four bits (0..8 fits), with numId above it: numId 3 at level 2
    // gives 3*16+2 = 50.
    int64_t key = (static_cast<int64_t>(in.num_id) << 4) | static_cast<int64_t>(L);
    // The start override applies only at the first paragraph of this w:num at this level. After
    // that the count continues by one (stopping at INT32_MAX), and an unused level starts from its
    // w:start: with start 1 the values run 1, 2, 3.
    if (num->has_start_override[L] && !overridden[key]) {
      overridden[key] = true;
      c.value[L] = num->start_override[L];
      c.used[L] = true;
    } else if (c.used[L]) {
      if (c.value[L] < INT32_MAX) c.value[L] += 1;
    } else {
      c.value[L] = level_start(L);
      c.used[L] = true;
    }
    // Deeper levels are marked unused when their restart is absent (-1), or when this paragraph's
    // 1-based level is at or above their restart level. For example, a third level with restart 1
    // is reset by a first-level paragraph but keeps counting through second-level ones; restart 0
    // never resets.
    for (size_t k = L + 1; k < 9; ++k) {
      const LevelDef* d = levels[k];
      int32_t restart = d ? d->restart : -1;
      if (restart < 0 || (restart > 0 && static_cast<int32_t>(L) + 1 <= restart)) c.used[k] = false;
    }

    ListInfo& info = out[i];
    info.template_index = static_cast<int32_t>(abs->index);
    // ListLevelNumber is 1-based.
    info.level = lvl_index + 1;
    info.value = c.value[L];
    info.list_type = list_type(*abs, *lvl);
    // Bullet text is copied as stored; its % sequences are not expanded.
    if (lvl->is_bullet()) {
      info.text = lvl->lvl_text;
      continue;
    }
    const std::u16string& pattern = lvl->lvl_text;
    std::u16string text;
    for (size_t p = 0; p < pattern.size(); ++p) {
      // Only "%1" to "%9" are placeholders, and they refer to 0-based level N-1; "%0" or a
      // trailing "%" is copied literally.
      if (pattern[p] == u'%' && p + 1 < pattern.size() && pattern[p + 1] >= u'1' && pattern[p + 1] <= u'9') {
        auto k = static_cast<size_t>(pattern[p + 1] - u'1');
        const LevelDef* d = levels[k];
        // A referenced level without a running count shows its start value. For example, "%1.%2."
        // with counts 3 and 1 gives "3.1.".
        int32_t v = c.used[k] ? c.value[k] : (d ? d->start : 0);
        std::string_view fmt = d ? std::string_view(d->num_fmt) : std::string_view("decimal");
        // isLgl turns every referenced level's format, this level's included, to decimal, except
        // those set to "none".
        if (lvl->is_legal && fmt != "none") fmt = "decimal";
        text += format_number(v, fmt);
        ++p;
      } else {
        text += pattern[p];
      }
    }
    info.text = std::move(text);
  }
  return out;
}

}  // namespace word
