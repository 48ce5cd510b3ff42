#include "word/format/stylesheet.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/strings.h"
#include "word/format/resolver.h"

namespace word {

namespace {

struct BuiltinName {
  int32_t number;
  std::u16string_view name;  // w:name as Word stores it
};

// WdBuiltinStyle numbers of the built-in styles, by their stored names.
constexpr std::array<BuiltinName, 98> kBuiltins = {{
    {-1, u"Normal"}, {-2, u"heading 1"}, {-3, u"heading 2"}, {-4, u"heading 3"}, {-5, u"heading 4"},
    {-6, u"heading 5"}, {-7, u"heading 6"}, {-8, u"heading 7"}, {-9, u"heading 8"}, {-10, u"heading 9"},
    {-11, u"index 1"}, {-12, u"index 2"}, {-13, u"index 3"}, {-14, u"index 4"}, {-15, u"index 5"},
    {-16, u"index 6"}, {-17, u"index 7"}, {-18, u"index 8"}, {-19, u"index 9"}, {-20, u"toc 1"},
    {-21, u"toc 2"}, {-22, u"toc 3"}, {-23, u"toc 4"}, {-24, u"toc 5"}, {-25, u"toc 6"},
    {-26, u"toc 7"}, {-27, u"toc 8"}, {-28, u"toc 9"}, {-29, u"Normal Indent"},
    {-30, u"footnote text"}, {-31, u"annotation text"}, {-32, u"header"}, {-33, u"footer"},
    {-34, u"index heading"}, {-35, u"caption"}, {-36, u"table of figures"},
    {-37, u"envelope address"}, {-38, u"envelope return"}, {-39, u"footnote reference"},
    {-40, u"annotation reference"}, {-41, u"line number"}, {-42, u"page number"},
    {-43, u"endnote reference"}, {-44, u"endnote text"}, {-45, u"table of authorities"},
    {-46, u"macro"}, {-47, u"toa heading"}, {-48, u"List"}, {-49, u"List Bullet"},
    {-50, u"List Number"}, {-51, u"List 2"}, {-52, u"List 3"}, {-53, u"List 4"}, {-54, u"List 5"},
    {-55, u"List Bullet 2"}, {-56, u"List Bullet 3"}, {-57, u"List Bullet 4"},
    {-58, u"List Bullet 5"}, {-59, u"List Number 2"}, {-60, u"List Number 3"},
    {-61, u"List Number 4"}, {-62, u"List Number 5"}, {-63, u"Title"}, {-64, u"Closing"},
    {-65, u"Signature"}, {-66, u"Default Paragraph Font"}, {-67, u"Body Text"},
    {-68, u"Body Text Indent"}, {-69, u"List Continue"}, {-70, u"List Continue 2"},
    {-71, u"List Continue 3"}, {-72, u"List Continue 4"}, {-73, u"List Continue 5"},
    {-74, u"Message Header"}, {-75, u"Subtitle"}, {-76, u"Salutation"}, {-77, u"Date"},
    {-78, u"Body Text First Indent"}, {-79, u"Body Text First Indent 2"}, {-80, u"Note Heading"},
    {-81, u"Body Text 2"}, {-82, u"Body Text 3"}, {-83, u"Body Text Indent 2"},
    {-84, u"Body Text Indent 3"}, {-85, u"Block Text"}, {-86, u"Hyperlink"},
    {-87, u"FollowedHyperlink"}, {-88, u"Strong"}, {-89, u"Emphasis"}, {-90, u"Document Map"},
    {-91, u"Plain Text"}, {-95, u"Normal (Web)"}, {-96, u"HTML Acronym"}, {-97, u"HTML Address"},
    {-98, u"HTML Cite"}, {-99, u"HTML Code"}, {-102, u"HTML Preformatted"},
    {-106, u"Normal Table"}}};

// kBuiltins' entry of a WdBuiltinStyle number, nullptr when it has none: looked up
// by every style asked for by number, too often to go through the whole table.
static_assert(
    [] {
      for (size_t i = 1; i < kBuiltins.size(); ++i)
        if (kBuiltins[i].number >= kBuiltins[i - 1].number) return false;
      return true;
    }(),
    "built-ins listed by falling number");

const BuiltinName* builtin_entry(int32_t number) {
  // The table runs from -1 down.
  const auto it = std::lower_bound(kBuiltins.begin(), kBuiltins.end(), number,
                                   [](const BuiltinName& b, int32_t n) { return b.number > n; });
  return it != kBuiltins.end() && it->number == number ? &*it : nullptr;
}

// UI names that differ from the stored name by more than capitalisation.
constexpr std::array<std::pair<std::u16string_view, std::u16string_view>, 18> kDisplayExceptions = {{
    {u"HTML Top of Form", u"z-Top of Form"}, {u"HTML Bottom of Form", u"z-Bottom of Form"},
    {u"Outline List 1", u"1 / 1.1 / 1.1.1"}, {u"Outline List 2", u"1 / a / i"},
    {u"Outline List 3", u"Article / Section"},
    {u"annotation text", u"Comment Text"}, {u"annotation reference", u"Comment Reference"},
    {u"annotation subject", u"Comment Subject"}, {u"macro", u"Macro Text"},
    {u"toa heading", u"TOA Heading"}, {u"Normal Table", u"Table Normal"},
    {u"table of figures", u"Table of Figures"}, {u"table of authorities", u"Table of Authorities"},
    {u"FollowedHyperlink", u"FollowedHyperlink"}, {u"endnote text", u"Endnote Text"},
    {u"endnote reference", u"Endnote Reference"}, {u"footnote text", u"Footnote Text"},
    {u"footnote reference", u"Footnote Reference"}}};

int32_t style_type(std::string_view t) {
  if (t == "character") return 2;
  if (t == "table") return 3;
  if (t == "numbering") return 4;
  return 1;
}

TableCond cond_type(std::string_view t, bool& ok) {
  static const std::array<std::pair<std::string_view, TableCond>, 13> table = {{
      {"wholeTable", TableCond::WholeTable}, {"band1Vert", TableCond::Band1Vert},
      {"band2Vert", TableCond::Band2Vert}, {"band1Horz", TableCond::Band1Horz},
      {"band2Horz", TableCond::Band2Horz}, {"firstRow", TableCond::FirstRow},
      {"lastRow", TableCond::LastRow}, {"firstCol", TableCond::FirstCol},
      {"lastCol", TableCond::LastCol}, {"neCell", TableCond::NeCell}, {"nwCell", TableCond::NwCell},
      {"seCell", TableCond::SeCell}, {"swCell", TableCond::SwCell}}};
  for (const auto& [name, c] : table)
    if (name == t) {
      ok = true;
      return c;
    }
  ok = false;
  return TableCond::WholeTable;
}

// Takes a property element into its slot when it is one (the first of each kind counts).
bool take_property(pugi::xml_node c, std::string_view local, PropertyNodes& into) {
  if (local.size() < 3 || local.size() > 5) return false;
  pugi::xml_node* slot = local == "pPr"     ? &into.ppr
                         : local == "rPr"   ? &into.rpr
                         : local == "tblPr" ? &into.tblpr
                         : local == "trPr"  ? &into.trpr
                         : local == "tcPr"  ? &into.tcpr
                                            : nullptr;
  if (!slot) return false;
  if (!*slot) *slot = c;
  return true;
}

PropertyNodes read_nodes(pugi::xml_node n) {
  PropertyNodes out;
  for (auto c = n.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) take_property(c, local_name(c.name()), out);
  return out;
}

bool on_value(pugi::xml_attribute a) {
  if (!a) return false;
  std::string_view v = a.value();
  return v == "1" || v == "true" || v == "on";
}

std::string hex_rgb(int32_t bgr_color) {
  static const char* digits = "0123456789ABCDEF";
  int r = bgr_color & 0xFF, g = (bgr_color >> 8) & 0xFF, b = (bgr_color >> 16) & 0xFF;
  std::string s;
  for (int v : {r, g, b}) {
    s += digits[v >> 4];
    s += digits[v & 15];
  }
  return s;
}

}  // namespace

bool equal_ci(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) {
    // Full case folding may change lengths, but never of ASCII text.
    if (is_ascii(a) && is_ascii(b)) return false;
    return brv::wide_equal_ci(a, b);
  }
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= 0x80 || y >= 0x80) return brv::wide_equal_ci(a.substr(i), b.substr(i));
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
    if (x != y) return false;
  }
  return true;
}

bool is_ascii(std::u16string_view s) {
  for (char16_t c : s)
    if (c >= 0x80) return false;
  return true;
}

namespace {

template <class Ch>
char16_t ascii_lower(Ch c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char16_t>(c + 32) : static_cast<char16_t>(c);
}

// Entries of a table of names by the length of their names: a lookup compares
// a few names of its length, most of them only at their first and last letters.
template <class Entry>
class NamesByLength {
 public:
  static constexpr size_t kLongest = 24;
  template <size_t N, class NameOf>
  NamesByLength(const std::array<Entry, N>& all, NameOf name_of) {
    for (const Entry& e : all) by_length_[name_of(e).size()].emplace_back(name_of(e), &e);
  }
  // The entry whose name equals an ASCII name (UTF-16, or the same bytes as
  // UTF-8) without regard to case; nullptr when none.
  template <class Ch>
  const Entry* find(std::basic_string_view<Ch> name) const {
    if (name.size() > kLongest) return nullptr;
    if (name.empty()) return nullptr;
    // Names of one length mostly differ at one end ("heading 1", "heading 2").
    const size_t last = name.size() - 1;
    const char16_t first_letter = ascii_lower(name[0]), last_letter = ascii_lower(name[last]);
    for (const auto& [stored, entry] : by_length_[name.size()]) {
      if (ascii_lower(stored[0]) != first_letter || ascii_lower(stored[last]) != last_letter) continue;
      size_t i = 1;
      while (i < last && ascii_lower(name[i]) == ascii_lower(stored[i])) ++i;
      if (i >= last) return entry;
    }
    return nullptr;
  }

 private:
  std::array<std::vector<std::pair<std::u16string_view, const Entry*>>, kLongest + 1> by_length_;
};

// Whether a name is exactly `text`: the comparison stops at the first byte that
// differs, so a shorter name is not read past its end.
template <size_t N>
bool name_is(const char* name, const char (&text)[N]) {
  for (size_t i = 0; i < N; ++i)
    if (name[i] != text[i]) return false;
  return true;
}

// The w:val attribute of a style's name or basedOn element: nearly always its first
// attribute, written so; any other form is found as attr() finds it.
pugi::xml_attribute val_attr(pugi::xml_node n) {
  const pugi::xml_attribute first = n.first_attribute();
  if (first && name_is(first.name(), "w:val")) return first;
  return attr(n, "val");
}

// The children of a style that the sheet reads; Other for the rest.
enum class StyleChild : uint8_t { Other, PPr, RPr, TblPr, TrPr, TcPr, TblStylePr, Name, BasedOn };

StyleChild style_child(std::string_view local) {
  if (local == "pPr") return StyleChild::PPr;
  if (local == "rPr") return StyleChild::RPr;
  if (local == "tblPr") return StyleChild::TblPr;
  if (local == "trPr") return StyleChild::TrPr;
  if (local == "tcPr") return StyleChild::TcPr;
  if (local == "tblStylePr") return StyleChild::TblStylePr;
  if (local == "name") return StyleChild::Name;
  if (local == "basedOn") return StyleChild::BasedOn;
  return StyleChild::Other;
}

// The kind of a child whose qualified name is "w:" and one of the names styles are
// written with (then no later colon gives it another local name), told apart without
// measuring it; false for any other name, which is read by its local name instead.
// Inlined: it runs for every child of every style.
[[gnu::always_inline]] inline bool known_style_child(const char* qualified, StyleChild& kind) {
  if (qualified[0] != 'w' || qualified[1] != ':') return false;
  const char* local = qualified + 2;
  kind = StyleChild::Other;
  switch (local[0]) {
    case 'n':
      if (name_is(local, "name")) return kind = StyleChild::Name, true;
      return name_is(local, "next");
    case 'b': return name_is(local, "basedOn") && (kind = StyleChild::BasedOn, true);
    case 'r':
      if (name_is(local, "rPr")) return kind = StyleChild::RPr, true;
      return name_is(local, "rsid");
    case 'p': return name_is(local, "pPr") && (kind = StyleChild::PPr, true);
    case 't':
      if (name_is(local, "tblStylePr")) return kind = StyleChild::TblStylePr, true;
      if (name_is(local, "tblPr")) return kind = StyleChild::TblPr, true;
      if (name_is(local, "tcPr")) return kind = StyleChild::TcPr, true;
      if (name_is(local, "trPr")) return kind = StyleChild::TrPr, true;
      return false;
    case 'u': return name_is(local, "uiPriority") || name_is(local, "unhideWhenUsed");
    case 'l': return name_is(local, "link") || name_is(local, "locked");
    case 'q': return name_is(local, "qFormat");
    case 's': return name_is(local, "semiHidden");
    case 'a': return name_is(local, "autoRedefine") || name_is(local, "aliases");
    case 'h': return name_is(local, "hidden");
    default: return false;
  }
}

// The attributes of a style that the sheet reads; Other for the rest.
enum class StyleAttr : uint8_t { Other, StyleId, Type, Default };

StyleAttr style_attr(const char* qualified) {
  if (qualified[0] == 'w' && qualified[1] == ':') {
    // As written nearly always: known by the whole name, no later colon.
    const char* local = qualified + 2;
    if (name_is(local, "type")) return StyleAttr::Type;
    if (name_is(local, "styleId")) return StyleAttr::StyleId;
    if (name_is(local, "customStyle")) return StyleAttr::Other;
    if (name_is(local, "default")) return StyleAttr::Default;
  }
  const std::string_view local = local_name(qualified);
  if (local == "styleId") return StyleAttr::StyleId;
  if (local == "type") return StyleAttr::Type;
  if (local == "default") return StyleAttr::Default;
  return StyleAttr::Other;
}

// The w:type attribute of a table style's conditional block: nearly always its only
// attribute, written so; any other form is found as attr() finds it.
pugi::xml_attribute type_attr_of(pugi::xml_node n) {
  const pugi::xml_attribute first = n.first_attribute();
  if (first && name_is(first.name(), "w:type")) return first;
  return attr(n, "type");
}

// Built-in number of an ASCII name; 0 when not built-in.
template <class Ch>
int32_t ascii_builtin_number(std::basic_string_view<Ch> name) {
  static const NamesByLength<BuiltinName> table(kBuiltins, [](const BuiltinName& b) { return b.name; });
  const BuiltinName* b = table.find(name);
  return b ? b->number : 0;
}

// The ASCII text a name equals without regard to case, through `storage` when it
// is not ASCII itself; nullopt when no ASCII text equals it (then it is no built-in).
std::optional<std::u16string_view> ascii_form(std::u16string_view name, std::u16string& storage) {
  if (is_ascii(name)) return name;
  // Case folding can map other letters onto ASCII ones (the Kelvin sign is a "k");
  // a built-in name's folding is its ASCII lower case.
  storage = brv::wide_fold(name);
  if (!is_ascii(storage)) return std::nullopt;
  return std::u16string_view(storage);
}

}  // namespace

int32_t builtin_style_number(std::u16string_view name) {
  std::u16string storage;
  auto ascii = ascii_form(name, storage);
  return ascii ? ascii_builtin_number<char16_t>(*ascii) : 0;
}

namespace {

// builtin_display_name of a name whose built-in number (builtin_style_number) is known.
std::u16string display_name(std::u16string_view name, int32_t number) {
  std::u16string storage;
  auto ascii = ascii_form(name, storage);
  if (!ascii) return {};
  using Exception = std::pair<std::u16string_view, std::u16string_view>;
  static const NamesByLength<Exception> exceptions(kDisplayExceptions, [](const Exception& e) { return e.first; });
  if (const Exception* e = exceptions.find(*ascii)) return std::u16string(e->second);
  if (number == 0) return {};
  // Built-in names stored in lower case: their UI names capitalise each word
  // ("toc 1" -> "TOC 1").
  if (!(name[0] >= u'a' && name[0] <= u'z')) return std::u16string(name);
  std::u16string out(name);
  if (name.substr(0, 4) == u"toc ") {
    std::u16string toc = u"TOC";
    return toc.append(out, 3);
  }
  bool start = true;
  for (auto& c : out) {
    if (start && c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    start = c == u' ';
  }
  return out;
}

}  // namespace

std::u16string builtin_display_name(std::u16string_view name) { return display_name(name, builtin_style_number(name)); }

namespace {

// The display names of the built-ins a document lacks, by kBuiltins' order: the same
// in every document, so worked out once per process and only read after.
const std::u16string& synthesised_display_name(int32_t number) {
  static const std::array<std::u16string, kBuiltins.size()> kShown = [] {
    std::array<std::u16string, kBuiltins.size()> shown;
    for (size_t i = 0; i < kBuiltins.size(); ++i) shown[i] = builtin_display_name(kBuiltins[i].name);
    return shown;
  }();
  static const std::u16string none;
  const BuiltinName* entry = builtin_entry(number);
  return entry ? kShown[static_cast<size_t>(entry - kBuiltins.data())] : none;
}

}  // namespace

std::u16string_view StyleDef::name_local() const {
  if (synthesised) {
    // Named as in the table of built-ins (see synthesise).
    const std::u16string& shown = synthesised_display_name(builtin);
    return shown.empty() ? name : std::u16string_view(shown);
  }
  // The built-in number was found from the name when the style was read.
  if (!shown_name) shown_name = display_name(name, builtin);
  return shown_name->empty() ? name : std::u16string_view(*shown_name);
}

const PropertyNodes& StyleDef::conditional(TableCond c) const {
  static const PropertyNodes none;
  if (!conditional_) return none;
  TableBlocks& blocks = *conditional_;
  if (!blocks.props) {
    blocks.props = std::make_unique<std::array<PropertyNodes, static_cast<size_t>(TableCond::Count)>>();
    for (size_t i = 0; i < blocks.nodes.size(); ++i)
      if (blocks.nodes[i]) (*blocks.props)[i] = read_nodes(blocks.nodes[i]);
  }
  return (*blocks.props)[static_cast<size_t>(c)];
}

StyleSheet::StyleSheet(const pugi::xml_document* styles, const Theme& theme) : theme_(theme) {
  pugi::xml_node root = styles ? styles->document_element() : pugi::xml_node{};
  if (auto defaults = child(root, "docDefaults")) {
    apply_rpr(child(child(defaults, "rPrDefault"), "rPr"), theme_, default_run_);
    apply_ppr(child(child(defaults, "pPrDefault"), "pPr"), theme_, default_para_);
  }
  // The root's children bound the number of styles: room for all of them at once.
  size_t children = 0;
  for (auto n = root.first_child(); n; n = n.next_sibling()) ++children;
  owned_.reserve(children);
  stored_.reserve(children);
  by_id_.reserve(children);
  std::vector<std::pair<size_t, size_t>> name_spans;  // of owned_[i] in names_
  name_spans.reserve(children);
  for (auto n = root.first_child(); n; n = n.next_sibling()) {
    if (n.type() != pugi::node_element) continue;
    if (const char* q = n.name(); !name_is(q, "w:style") && local_name(q) != "style") continue;
    // One pass over the attributes (the first of each name counts, as attr() has it).
    pugi::xml_attribute id_attr, type_attr, default_attr;
    for (auto a = n.first_attribute(); a; a = a.next_attribute()) {
      pugi::xml_attribute* slot = nullptr;
      switch (style_attr(a.name())) {
        case StyleAttr::StyleId: slot = &id_attr; break;
        case StyleAttr::Type: slot = &type_attr; break;
        case StyleAttr::Default: slot = &default_attr; break;
        case StyleAttr::Other: break;
      }
      if (slot && !*slot) *slot = a;
    }
    std::string_view id = id_attr.value();
    if (id.empty()) continue;
    // The first definition of an id wins.
    if (by_id_.contains(id)) continue;
    StyleDef* s = &owned_.emplace_back();
    s->id = id;
    by_id_.emplace(s->id, s);
    s->sheet = this;
    s->position = static_cast<uint32_t>(stored_.size());
    s->type = style_type(type_attr.value());
    s->is_default = on_value(default_attr);
    s->node = n;
    // One pass over the style's children (the first of each kind counts); those
    // written as usual are known by their whole name, the rest by their local name.
    pugi::xml_node name, based_on;
    for (auto c = n.first_child(); c; c = c.next_sibling()) {
      const char* qualified = c.name();
      StyleChild kind;
      if (!known_style_child(qualified, kind)) kind = style_child(local_name(qualified));
      pugi::xml_node* slot = nullptr;
      switch (kind) {
        case StyleChild::Other: continue;
        case StyleChild::PPr: slot = &s->own.ppr; break;
        case StyleChild::RPr: slot = &s->own.rpr; break;
        case StyleChild::TblPr: slot = &s->own.tblpr; break;
        case StyleChild::TrPr: slot = &s->own.trpr; break;
        case StyleChild::TcPr: slot = &s->own.tcpr; break;
        case StyleChild::Name: slot = &name; break;
        case StyleChild::BasedOn: slot = &based_on; break;
        case StyleChild::TblStylePr:
          if (c.type() == pugi::node_element) {
            bool ok = false;
            TableCond cond = cond_type(type_attr_of(c).value(), ok);
            if (ok) {
              if (!s->conditional_) s->conditional_ = std::make_unique<StyleDef::TableBlocks>();
              s->conditional_->nodes[static_cast<size_t>(cond)] = c;
            }
          }
          continue;
      }
      if (!*slot && c.type() == pugi::node_element) *slot = c;
    }
    // The name goes to the end of names_; its view is taken once names_ no longer grows.
    std::string_view stored_name = val_attr(name).value();
    const size_t name_at = names_.size();
    // Each byte is its own unit while every byte is ASCII, and the built-in lookup reads the
    // bytes; a name with any other byte is converted as a whole instead.
    names_.resize(name_at + stored_name.size());
    unsigned char high = 0;
    for (size_t i = 0; i < stored_name.size(); ++i) {
      const auto byte = static_cast<unsigned char>(stored_name[i]);
      high |= byte;
      names_[name_at + i] = static_cast<char16_t>(byte);
    }
    if (high < 0x80) {
      s->builtin = ascii_builtin_number(stored_name);
    } else {
      names_.resize(name_at);
      names_ += brv::from_utf8(stored_name);
      s->builtin = builtin_style_number(std::u16string_view(names_).substr(name_at));
    }
    name_spans.emplace_back(name_at, names_.size() - name_at);
    if (based_on) s->based_on = val_attr(based_on).value();
    if (s->builtin != 0 && !stored_builtin_[static_cast<size_t>(-s->builtin)])
      stored_builtin_[static_cast<size_t>(-s->builtin)] = s;
    stored_.push_back(s);
    if (s->is_default) {
      // When several styles of a kind claim to be the default, the last one counts.
      if (s->type == 1) default_para_style_ = s;
      else if (s->type == 2) default_char_style_ = s;
      else if (s->type == 3) default_table_style_ = s;
    }
  }
  for (size_t i = 0; i < owned_.size(); ++i)
    owned_[i].name = std::u16string_view(names_).substr(name_spans[i].first, name_spans[i].second);
  // basedOn pointers; a chain that loops is cut where it comes back. Most styles name
  // the same few bases: the last one found is looked at first.
  std::string_view last_base_id;
  const StyleDef* last_base = nullptr;
  for (StyleDef& def : owned_) {
    StyleDef* s = &def;
    if (s->based_on.empty()) continue;
    if (!last_base || s->based_on != last_base_id) {
      last_base_id = s->based_on;
      last_base = stored_by_id(last_base_id);
    }
    const StyleDef* b = last_base;
    if (!b || b == s) continue;
    // Pointing back at itself through the chain, or a chain deeper than any
    // real document needs, cuts the link (hostile files stay linear).
    bool cut = false;
    size_t depth = 1;
    for (const StyleDef* x = b; x; x = x->base) {
      if (x == s || ++depth > kMaxChainDepth) {
        cut = true;
        break;
      }
    }
    if (!cut) s->base = b;
  }
}

const StyleDef* StyleSheet::stored_by_id(std::string_view id) const {
  const auto it = by_id_.find(id);
  return it == by_id_.end() ? nullptr : it->second;
}

const StyleDef* StyleSheet::find(std::string_view id) const {
  if (const StyleDef* s = stored_by_id(id)) return s;
  for (const auto& s : synthesised_)
    if (s->id == id) return s.get();
  return nullptr;
}

const StyleDef* StyleSheet::find_by_name(std::u16string_view name) const {
  for (const StyleDef* s : stored_)
    if (equal_ci(s->name, name)) return s;
  for (const auto& s : synthesised_)
    if (equal_ci(s->name, name)) return s.get();
  return nullptr;
}

const StyleDef* StyleSheet::find_by_any_name(std::u16string_view name) const {
  if (const StyleDef* s = find_by_name(name)) return s;
  for (const StyleDef* s : stored_)
    if (equal_ci(s->name_local(), name)) return s;
  // A built-in the file lacks, asked for by its display name.
  for (const auto& b : kBuiltins)
    if (equal_ci(builtin_display_name(b.name), name)) return builtin(b.number);
  return nullptr;
}

const StyleDef* StyleSheet::builtin(int32_t wd_builtin) const {
  // A stored style is a built-in by its name: the first one named so counts.
  if (wd_builtin >= 0 || -static_cast<int64_t>(wd_builtin) >= static_cast<int64_t>(kBuiltinSlots)) return nullptr;
  const auto slot = static_cast<size_t>(-wd_builtin);
  if (stored_builtin_[slot]) return stored_builtin_[slot];
  if (synthesised_builtin_[slot]) return synthesised_builtin_[slot];
  if (builtin_entry(wd_builtin)) return synthesised_builtin_[slot] = synthesise(wd_builtin);
  return nullptr;
}

namespace {

// Property elements of the synthesised built-ins that are the same in every
// document (Heading 1 to 9, Strong, Emphasis): made once, only read; nullptr
// for the others.
const PropertyNodes* constant_builtin_props(int32_t wd_builtin) {
  struct Constant {
    pugi::xml_document doc;
    std::array<PropertyNodes, 11> props;  // headings by level, then Strong and Emphasis
  };
  static const std::unique_ptr<const Constant> constant = [] {
    auto c = std::make_unique<Constant>();
    for (int level = 0; level < 9; ++level) {
      auto node = c->doc.append_child("w:style");
      auto ppr = node.append_child("w:pPr");
      ppr.append_child("w:keepNext");
      ppr.append_child("w:outlineLvl").append_attribute("w:val") = level;
      node.append_child("w:rPr").append_child("w:b");
      c->props[static_cast<size_t>(level)] = read_nodes(node);
    }
    auto strong = c->doc.append_child("w:style");
    strong.append_child("w:rPr").append_child("w:b");
    c->props[9] = read_nodes(strong);
    auto emphasis = c->doc.append_child("w:style");
    emphasis.append_child("w:rPr").append_child("w:i");
    c->props[10] = read_nodes(emphasis);
    return c;
  }();
  if (wd_builtin <= -2 && wd_builtin >= -10) return &constant->props[static_cast<size_t>(-wd_builtin - 2)];
  if (wd_builtin == -88) return &constant->props[9];
  if (wd_builtin == -89) return &constant->props[10];
  return nullptr;
}

}  // namespace

const StyleDef* StyleSheet::synthesise(int32_t wd_builtin) const {
  const BuiltinName* entry = builtin_entry(wd_builtin);
  const std::u16string_view name = entry ? entry->name : std::u16string_view();
  auto s = std::make_unique<StyleDef>();
  s->name = name;  // a built-in's name, held by the table of built-ins
  // Synthesised ids cannot clash with stored ids: those never contain a blank.
  s->id = brv::to_utf8(name);
  s->builtin = wd_builtin;
  s->synthesised = true;
  bool character = wd_builtin == -66 || wd_builtin == -86 || wd_builtin == -87 || wd_builtin == -88 ||
                   wd_builtin == -89 || wd_builtin == -39 || wd_builtin == -40 || wd_builtin == -43 ||
                   wd_builtin == -41 || wd_builtin == -42;
  s->type = wd_builtin == -106 ? 3 : (character ? 2 : 1);
  if (s->type == 1 && wd_builtin != -1) s->base = default_paragraph();
  s->node = pugi::xml_node{};
  if (const PropertyNodes* fixed = constant_builtin_props(wd_builtin)) {
    s->own = *fixed;
  } else if (wd_builtin == -86 || wd_builtin == -87) {
    auto node = synth_doc_.append_child("w:style");
    auto rpr = node.append_child("w:rPr");
    rpr.append_child("w:color").append_attribute("w:val") = builtin_link_color(wd_builtin == -87).c_str();
    rpr.append_child("w:u").append_attribute("w:val") = "single";
    s->own = read_nodes(node);
  }
  const StyleDef* raw = s.get();
  synthesised_.push_back(std::move(s));
  return raw;
}

std::string StyleSheet::builtin_link_color(bool followed) const {
  const int32_t fallback = followed ? bgr(0x80, 0, 0x80) : bgr(0, 0, 0xFF);
  int32_t color = fallback;
  if (theme_.loaded()) color = theme_.color(followed ? "followedHyperlink" : "hyperlink").value_or(fallback);
  return hex_rgb(color);
}

const StyleDef* StyleSheet::default_paragraph() const {
  // Without a default, the style named Normal, whatever its type.
  if (default_para_style_) return default_para_style_;
  return builtin(-1);
}

const StyleDef* StyleSheet::default_character() const {
  if (default_char_style_) return default_char_style_;
  return builtin(-66);
}

const StyleDef* StyleSheet::default_table() const {
  if (default_table_style_) return default_table_style_;
  return builtin(-106);
}

const StyleDef* StyleSheet::paragraph_style(std::string_view id) const {
  if (!id.empty())
    if (const StyleDef* s = find(id); s && s->type == 1) return s;
  return default_paragraph();
}

StyleChain StyleSheet::chain(const StyleDef& s) const {
  StyleChain out;
  // Links made in reverse file order can still add up to a long chain: its
  // far end is dropped.
  for (const StyleDef* x = &s; x && out.size_ < kMaxChainDepth; x = x->base)
    out.links_[StyleChain::kCapacity - ++out.size_] = x;
  return out;
}

StyleComputed& StyleSheet::computed(const StyleDef& s) const {
  if (!s.computed) {
    if (s.sheet == this) {
      if (stored_computed_.empty()) stored_computed_.resize(owned_.size());
      s.computed = &stored_computed_[s.position].emplace();
    } else {
      s.computed = other_computed_.emplace_back(std::make_unique<StyleComputed>()).get();
    }
  }
  return *s.computed;
}

void StyleSheet::forget_chains() const {
  // A style's own formatting, once computed, stays as it was: the property sets
  // behind its values are made from the chains as they are before those go.
  auto keep_own = [this](const StyleDef& s) {
    if (!s.computed || !s.computed->own_done) return;
    style_run(s);
    style_para(s);
  };
  for (const StyleDef& s : owned_) keep_own(s);
  for (const auto& s : synthesised_) keep_own(*s);
  auto forget = [](const StyleDef& s) {
    if (s.computed) s.computed->depth = 0;
  };
  for (const StyleDef& s : owned_) forget(s);
  for (const auto& s : synthesised_) forget(*s);
  deep_chain_cache_.clear();
}

const StyleSheet::ChainProps& StyleSheet::chain_props(const StyleDef& s) const {
  StyleComputed& mine = computed(s);
  if (mine.depth != 0 && mine.depth <= kMaxChainDepth) return *mine.chain;
  // The styles up to the nearest one already done, then each over its base.
  // Chains are short: a few on the stack, a long one in `far`.
  std::array<const StyleDef*, 16> near;
  std::vector<const StyleDef*> far;
  size_t n = 0;
  for (const StyleDef* x = &s; x && !(x->computed && x->computed->depth != 0); x = x->base) {
    if (n < near.size()) near[n] = x;
    else far.push_back(x);
    ++n;
  }
  for (size_t i = n; i-- > 0;) {
    const StyleDef* x = i < near.size() ? near[i] : far[i - near.size()];
    StyleComputed& e = computed(*x);
    if (x->base) {
      const StyleComputed& b = *x->base->computed;
      if (e.chain) *e.chain = *b.chain;
      else e.chain.emplace(*b.chain);
      e.depth = b.depth;
    } else {
      if (!e.chain) e.chain.emplace();
      e.chain->run = RunProps{};
      e.chain->para = default_para_;
      e.depth = 0;
    }
    apply_rpr(x->own.rpr, theme_, e.chain->run);
    apply_ppr(x->own.ppr, theme_, e.chain->para);
    ++e.depth;
  }
  if (mine.depth <= kMaxChainDepth) return *mine.chain;
  // A chain longer than chain() follows: only its nearest styles count.
  auto deep = deep_chain_cache_.find(&s);
  if (deep == deep_chain_cache_.end()) {
    ChainProps c;
    c.para = default_para_;
    for (const StyleDef* x : chain(s)) {
      apply_rpr(x->own.rpr, theme_, c.run);
      apply_ppr(x->own.ppr, theme_, c.para);
    }
    deep = deep_chain_cache_.emplace(&s, std::move(c)).first;
  }
  return deep->second;
}

void StyleSheet::compute_style_props(const StyleDef& s) const {
  // The chain is kept: should the styles' text be edited in place, the property sets
  // behind these values are still made from it (forget_chains).
  const ChainProps& c = chain_props(s);
  StyleComputed& e = *s.computed;
  made_run_ = default_run_;
  merge_toggle_level(made_run_, c.run);
  e.font = font_values(made_run_);
  e.paragraph = para_format_values(c.para);
  if (s.builtin <= -2 && s.builtin >= -10) e.paragraph.outline_level = -s.builtin - 1;
  e.own_done = true;
}

const FontValues& StyleSheet::style_font_values(const StyleDef& s) const {
  if (!s.computed || !s.computed->own_done) compute_style_props(s);
  return s.computed->font;
}

const ParaFormatValues& StyleSheet::style_para_values(const StyleDef& s) const {
  if (!s.computed || !s.computed->own_done) compute_style_props(s);
  return s.computed->paragraph;
}

const RunProps& StyleSheet::style_run(const StyleDef& s) const {
  // Made from the same chains as the values, so that the two always agree.
  if (!s.computed || !s.computed->own_done) compute_style_props(s);
  StyleComputed& e = *s.computed;
  if (!e.run) {
    auto run = std::make_unique<RunProps>(default_run_);
    merge_toggle_level(*run, chain_props(s).run);
    e.run = std::move(run);
  }
  return *e.run;
}

const ParaProps& StyleSheet::style_para(const StyleDef& s) const {
  // Made from the same chains as the values, so that the two always agree.
  if (!s.computed || !s.computed->own_done) compute_style_props(s);
  StyleComputed& e = *s.computed;
  if (!e.para) {
    auto para = std::make_unique<ParaProps>(chain_props(s).para);
    if (s.builtin <= -2 && s.builtin >= -10) para->outline_level = -s.builtin - 1;
    para->style = s.id;
    para->set.set(ParaField::Style);
    e.para = std::move(para);
  }
  return *e.para;
}

}  // namespace word
