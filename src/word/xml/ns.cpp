/*
 * Maps namespace URIs to the Ns enum through a table indexed by URI length, and builds each part's
 * prefix bindings in NsMap from the declarations on the root element, and on every element below
 * it when the text holds more "xmlns" than the root accounts for. Lookups try a one-letter table
 * first, then the binding found last, then a linear search. Only prefixes bound to different
 * namespaces in different places fall back to the declaration in force at the element. A scan
 * deferred by scan_when_asked runs on the first call that reaches bindings(). The free helpers
 * test names through the map; qname, declare and insert_ordered write elements with the part's own
 * prefixes, and declare tells the map about a new binding through add().
 */
#include "word/xml/ns.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>

namespace word::xml {

namespace {
// One known URI and the Ns it stands for; a transitional URI and its strict alias map to the same
// Ns.
struct UriEntry {
  std::string_view uri;
  Ns ns;
};
// declare() writes the first entry it finds for a namespace, so each transitional URI comes before
// its strict alias.
constexpr UriEntry kUris[] = {
    {"http://schemas.openxmlformats.org/wordprocessingml/2006/main", Ns::W},
    {"http://purl.oclc.org/ooxml/wordprocessingml/main", Ns::W},
    {"http://schemas.openxmlformats.org/officeDocument/2006/relationships", Ns::R},
    {"http://purl.oclc.org/ooxml/officeDocument/relationships", Ns::R},
    {"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing", Ns::WP},
    {"http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing", Ns::WP},
    {"http://schemas.openxmlformats.org/drawingml/2006/main", Ns::A},
    {"http://purl.oclc.org/ooxml/drawingml/main", Ns::A},
    {"http://schemas.openxmlformats.org/drawingml/2006/picture", Ns::Pic},
    {"http://purl.oclc.org/ooxml/drawingml/picture", Ns::Pic},
    {"http://schemas.openxmlformats.org/officeDocument/2006/math", Ns::M},
    {"http://purl.oclc.org/ooxml/officeDocument/math", Ns::M},
    {"urn:schemas-microsoft-com:vml", Ns::V},
    {"urn:schemas-microsoft-com:office:office", Ns::O},
    {"urn:schemas-microsoft-com:office:word", Ns::W10},
    {"http://schemas.openxmlformats.org/markup-compatibility/2006", Ns::MC},
    {"http://schemas.microsoft.com/office/word/2010/wordprocessingShape", Ns::Wps},
    {"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup", Ns::Wpg},
    {"http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas", Ns::Wpc},
    {"http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing", Ns::Wp14},
    {"http://schemas.microsoft.com/office/word/2010/wordml", Ns::W14},
    {"http://schemas.microsoft.com/office/word/2012/wordml", Ns::W15},
    {"http://schemas.microsoft.com/office/drawing/2010/main", Ns::A14},
    {"http://schemas.openxmlformats.org/drawingml/2006/diagram", Ns::Dgm},
    {"http://purl.oclc.org/ooxml/drawingml/diagram", Ns::Dgm},
    {"http://schemas.openxmlformats.org/drawingml/2006/chart", Ns::C},
    {"http://purl.oclc.org/ooxml/drawingml/chart", Ns::C},
    {"http://schemas.openxmlformats.org/package/2006/relationships", Ns::PkgRel},
    {"http://schemas.openxmlformats.org/package/2006/content-types", Ns::ContentTypes},
    {"http://schemas.openxmlformats.org/package/2006/metadata/core-properties", Ns::CoreProps},
    {"http://purl.org/dc/elements/1.1/", Ns::DC},
    {"http://purl.org/dc/terms/", Ns::DCTerms},
    {"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties", Ns::ExtProps},
    {"http://purl.oclc.org/ooxml/officeDocument/extendedProperties", Ns::ExtProps},
    {"http://www.w3.org/XML/1998/namespace", Ns::Xml},
    {"http://schemas.microsoft.com/office/drawing/2008/diagram", Ns::Dsp},
};
}  // namespace

namespace {
// The table's entries grouped by length: a URI is compared only with the known
// URIs of its own length (a part's root declares dozens, most of them unknown).
constexpr size_t kMaxUri = 128;
struct UriIndex {
  uint8_t first[kMaxUri + 1] = {};  // entries of length L are order[first[L]] .. order[first[L + 1]]
  // Indices into kUris, grouped by length; uint8_t holds them only while kUris has fewer than 256
  // entries.
  uint8_t order[std::size(kUris)] = {};
};
// A counting sort by length at compile time: for each length it records where that length's run
// starts, then appends the indices of the URIs of that length. If two URIs have length L and none
// has length L + 1, then first[L + 1] == first[L] + 2.
constexpr UriIndex make_uri_index() {
  UriIndex x;
  size_t at = 0;
  for (size_t len = 0; len < kMaxUri; ++len) {
    x.first[len] = static_cast<uint8_t>(at);
    for (size_t i = 0; i < std::size(kUris); ++i)
      if (kUris[i].uri.size() == len) x.order[at++] = static_cast<uint8_t>(i);
  }
  // The closing bound, so that first[L + 1] can be read for L == kMaxUri - 1.
  x.first[kMaxUri] = static_cast<uint8_t>(at);
  return x;
}
constexpr UriIndex kUriIndex = make_uri_index();
// A URI of kMaxUri characters or more would be skipped by the loop above, and this count would
// then fall short and fail the build.
static_assert(kUriIndex.first[kMaxUri] == std::size(kUris), "every known URI is shorter than kMaxUri");

bool same(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// Occurrences of "xmlns" in a short name (an attribute's), without a library call.
size_t xmlns_in_name(const char* name) {
  size_t n = 0;
  // The && chain stops at the first mismatch, so a terminator ends the test before any later byte
  // is read.
  for (const char* p = name; *p; ++p)
    if (p[0] == 'x' && p[1] == 'm' && p[2] == 'l' && p[3] == 'n' && p[4] == 's') ++n;
  return n;
}
}  // namespace

// A URI of kMaxUri characters or more skips the table and can only match the extension pattern. An
// empty URI finds no entries of length 0 and gives Unknown.
Ns ns_from_uri(std::string_view uri) {
  if (uri.size() < kMaxUri)
    for (size_t k = kUriIndex.first[uri.size()]; k < kUriIndex.first[uri.size() + 1]; ++k)
      if (uri == kUris[kUriIndex.order[k]].uri) return kUris[kUriIndex.order[k]].ns;
  // The 2015+ Word extension namespaces (w16se, w16cid, w16cex, w16du ...).
  if (uri.starts_with("http://schemas.microsoft.com/office/word/20") &&
      uri.find("/wordml") != std::string_view::npos)
    return Ns::W16;
  return Ns::Unknown;
}

size_t count_xmlns(std::string_view text) {
  // A part's root declares dozens: each 'x' is found by memchr and the rest compared in place.
  size_t n = 0;
  const char* p = text.data();
  const char* const end = p + text.size();
  while (end - p >= 5) {
    // Only positions where a whole "xmlns" fits are searched (end - p - 4 bytes), so p[1] to p[4]
    // stay inside the text.
    p = static_cast<const char*>(std::memchr(p, 'x', static_cast<size_t>(end - p - 4)));
    if (!p) break;
    if (p[1] == 'm' && p[2] == 'l' && p[3] == 'n' && p[4] == 's') {
      ++n;
      // "xmlns" cannot overlap itself, so the search goes on after the match.
      p += 5;
    } else {
      ++p;
    }
  }
  return n;
}

void NsMap::scan(const pugi::xml_document& doc, size_t text_declarations) {
  // Cleared first: bindings() calls scan() while pending_ is set, and the later lookups must not
  // scan again.
  pending_ = nullptr;
  bindings_.clear();
  rebound_.clear();
  std::memset(one_letter_, 0, sizeof one_letter_);
  // One binding per declaration the text holds, as far as that count can be trusted.
  bindings_.reserve(1 + std::min<size_t>(text_declarations, 64));
  // XML binds "xml" without a declaration.
  bindings_.emplace_back("xml", Ns::Xml);
  // Prefixes already bound, by (length, first and last letter): most declarations are
  // new, and this spares comparing each with every earlier one.
  uint64_t bound = 0;
  // Hashes a prefix to one of 64 bits. A clear bit means the prefix is surely unbound; a set bit
  // may be a collision, so a match is confirmed by comparison. For "w": 1*7 + 119 + 119*3 = 483,
  // and 483 & 63 = 35.
  auto key = [](std::string_view prefix) {
    const unsigned first = prefix.empty() ? 0 : static_cast<unsigned char>(prefix.front());
    const unsigned last = prefix.empty() ? 0 : static_cast<unsigned char>(prefix.back());
    return uint64_t{1} << ((prefix.size() * 7 + first + last * 3) & 63);
  };
  bound |= key("xml");
  // `prefix`: what a declaration's name has after "xmlns:" (empty for "xmlns").
  auto declare = [&](pugi::xml_attribute a, std::string_view prefix) {
    uint64_t k = key(prefix);
    // A prefix declared again with the same namespace changes nothing. With a different one it is
    // recorded in rebound_ once, and its one-letter slot becomes kRebound, so lookups of it go to
    // lookup_in_scope.
    if (bound & k)
      for (const auto& b : bindings_)
        if (same(b.first, prefix)) {
          // The first binding stays the answer where no element is asked about.
          if (b.second != ns_from_uri(a.value()) && std::find(rebound_.begin(), rebound_.end(), prefix) == rebound_.end()) {
            rebound_.emplace_back(prefix);
            if (prefix.size() == 1 && static_cast<unsigned char>(prefix[0]) < sizeof one_letter_)
              one_letter_[static_cast<unsigned char>(prefix[0])] = kRebound;
          }
          return;
        }
    // The prefix is new here, so it is added with its namespace.
    bound |= k;
    const Ns ns = ns_from_uri(a.value());
    bindings_.emplace_back(prefix, ns);
    if (prefix.size() == 1 && static_cast<unsigned char>(prefix[0]) < sizeof one_letter_)
      one_letter_[static_cast<unsigned char>(prefix[0])] = static_cast<uint8_t>(static_cast<uint8_t>(ns) + 1);
  };
  // True only for "xmlns" or "xmlns:..." as the whole start of the name; a name such as "xmlnsfoo"
  // is not a declaration.
  auto declares = [](const char* name) {
    return name[0] == 'x' && name[1] == 'm' && name[2] == 'l' && name[3] == 'n' && name[4] == 's' &&
           (name[5] == ':' || name[5] == '\0');
  };
  pugi::xml_node root = doc.document_element();
  // Declarations normally sit on the root; extension content may add more deeper down.
  size_t on_root = 0;
  for (pugi::xml_attribute a = root.first_attribute(); a; a = a.next_attribute()) {
    const char* name = a.name();
    if (!declares(name)) {
      // Names that are not declarations are counted too, because the count from the text includes
      // them.
      on_root += xmlns_in_name(name);
      continue;
    }
    // One "xmlns" at the start; the prefix is measured in the same pass as its own are
    // counted (a letter of "xmlns" cannot start another).
    const char* prefix = name[5] ? name + 6 : name + 5;
    const char* end = prefix;
    size_t count = 1;
    for (; *end; ++end)
      if (end[0] == 'x' && end[1] == 'm' && end[2] == 'l' && end[3] == 'n' && end[4] == 's') ++count;
    on_root += count;
    declare(a, std::string_view(prefix, static_cast<size_t>(end - prefix)));
  }
  // Example: the text holds 12 occurrences and the root's names account for 12, so the scan stops
  // here. With 13, or with npos, or when the root accounts for none, the whole tree is walked.
  if (!root || (on_root > 0 && on_root == text_declarations)) return;
  // Depth-first walk of the elements after the root's attributes, without recursion.
  for (pugi::xml_node n = root;;) {
    pugi::xml_node next = n.first_child();
    while (next && next.type() != pugi::node_element) next = next.next_sibling();
    while (!next) {
      next = n.next_sibling();
      while (next && next.type() != pugi::node_element) next = next.next_sibling();
      if (next) break;
      n = n.parent();
      if (!n || n.type() == pugi::node_document) return;
    }
    n = next;
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
      if (const char* name = a.name(); declares(name)) declare(a, std::string_view(name[5] ? name + 6 : name + 5));
  }
}

Ns NsMap::lookup_listed(std::string_view prefix) const {
  const auto& all = bindings();
  // Relaxed ordering is enough: the cached index is only a hint, and any value read is checked
  // against the bindings before it is used.
  const size_t last = last_.load(std::memory_order_relaxed);
  if (last < all.size() && same(all[last].first, prefix)) return all[last].second;
  for (size_t i = 0; i < all.size(); ++i)
    if (same(all[i].first, prefix)) {
      last_.store(i, std::memory_order_relaxed);
      return all[i].second;
    }
  // An unbound empty prefix means no default namespace, so None; any other unbound prefix is
  // Unknown.
  return prefix.empty() ? Ns::None : Ns::Unknown;
}

Ns NsMap::lookup_in_scope(pugi::xml_node at, std::string_view prefix) const {
  // Only rebound prefixes climb from `at` through its ancestors to the nearest declaration.
  if (std::find(rebound_.begin(), rebound_.end(), prefix) != rebound_.end()) {
    const std::string name = prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(prefix);
    for (pugi::xml_node n = at; n && n.type() == pugi::node_element; n = n.parent())
      if (pugi::xml_attribute a = n.attribute(name.c_str())) {
        // xmlns="" takes an element out of any namespace.
        if (prefix.empty() && !*a.value()) return Ns::None;
        return ns_from_uri(a.value());
      }
    // A default namespace that nothing in scope declares means no namespace, not the first binding
    // found elsewhere.
    if (prefix.empty()) return Ns::None;
  }
  return lookup_listed(prefix);  // not rebound, or used where it is not declared
}

std::optional<std::string> NsMap::prefix_of(Ns ns) const {
  // Returns the first binding in scan order, so a declaration on the root wins over deeper ones.
  for (const auto& b : bindings())
    if (b.second == ns) return b.first;
  return std::nullopt;
}

void NsMap::add(std::string prefix, Ns ns) {
  bindings();  // a scan still pending first, so that it does not drop the new binding
  // Nothing here checks for an existing binding of the same name; declare() passes only prefixes
  // that lookup() reports as unbound.
  if (prefix.size() == 1 && static_cast<unsigned char>(prefix[0]) < sizeof one_letter_)
    one_letter_[static_cast<unsigned char>(prefix[0])] = static_cast<uint8_t>(static_cast<uint8_t>(ns) + 1);
  bindings_.emplace_back(std::move(prefix), ns);
}

bool NsMap::known_prefix(std::string_view prefix) const {
  Ns ns = lookup(prefix);
  // Only namespaces whose content is read count. MC, Dgm, C, the package namespaces and Unknown
  // give false, so a Choice that requires them is passed over.
  switch (ns) {
    case Ns::Wps: case Ns::Wpg: case Ns::Wpc: case Ns::Wp14: case Ns::W14: case Ns::W15:
    case Ns::W16: case Ns::A14: case Ns::V: case Ns::O: case Ns::M: case Ns::W: case Ns::WP:
    case Ns::A: case Ns::Pic: case Ns::R: case Ns::W10:
      return true;
    default:
      return false;
  }
}

// Uses the nearest declaration of the element's own prefix; it is false when no ancestor declares
// that prefix.
bool in_strict_namespace(pugi::xml_node n) {
  const std::string_view prefix = prefix_of_name(n.name());
  const std::string name = prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(prefix);
  for (pugi::xml_node at = n; at && at.type() == pugi::node_element; at = at.parent())
    if (pugi::xml_attribute a = at.attribute(name.c_str()))
      return std::string_view(a.value()).starts_with("http://purl.oclc.org/ooxml/");
  return false;
}

pugi::xml_node child(const NsMap& map, pugi::xml_node n, Ns ns, std::string_view local) {
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
    if (is(map, c, ns, local)) return c;
  return {};
}

pugi::xml_attribute attr(const NsMap& map, pugi::xml_node n, Ns ns, std::string_view local) {
  // Stepped through by hand: the library's attribute range costs more than the look at
  // an element's one or two attributes.
  for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
    const char* name = a.name();
    if (!local_name_is(name, local)) continue;
    std::string_view p = prefix_of_name(name);
    // Unprefixed attributes are in no namespace, even under a default namespace, so they match
    // only Ns::None.
    if (p.empty()) {
      if (ns == Ns::None) return a;
      continue;
    }
    // lookup_at, so that a prefix rebound inside a drawing resolves at this element.
    if (map.lookup_at(n, p) == ns) return a;
  }
  return {};
}

bool on_off(const char* v, bool dflt) {
  // The match is case-sensitive: "True" or "yes" give dflt, as a missing value does.
  if (!v || !*v) return dflt;
  if (!std::strcmp(v, "1") || !std::strcmp(v, "true") || !std::strcmp(v, "on")) return true;
  if (!std::strcmp(v, "0") || !std::strcmp(v, "false") || !std::strcmp(v, "off")) return false;
  return dflt;
}

std::optional<bool> on_off_prop(const NsMap& map, pugi::xml_node element) {
  if (!element) return std::nullopt;
  pugi::xml_attribute a = attr(map, element, Ns::W, "val");
  // <w:b/> without w:val reads as true; a missing element gives nullopt.
  return on_off(a ? a.value() : nullptr, true);
}

std::optional<long long> int_attr(const NsMap& map, pugi::xml_node n, Ns ns, std::string_view local) {
  pugi::xml_attribute a = attr(map, n, ns, local);
  if (!a) return std::nullopt;
  const char* v = a.value();
  char* end = nullptr;
  // Reads the leading digits only, so "12pt" gives 12 and "pt" gives nullopt. Out-of-range values
  // come back from strtoll clamped to LLONG_MAX or LLONG_MIN.
  long long x = std::strtoll(v, &end, 10);
  if (end == v) return std::nullopt;
  return x;
}

pugi::xml_node choose_alternate(const NsMap& map, pugi::xml_node alt) {
  for (pugi::xml_node c = alt.first_child(); c; c = c.next_sibling()) {
    if (is(map, c, Ns::MC, "Choice")) {
      // Requires is read unprefixed. A Choice without it has an empty list and is accepted.
      std::string_view req = c.attribute("Requires").value();
      bool ok = true;
      size_t pos = 0;
      while (pos < req.size()) {
        size_t sp = req.find(' ', pos);
        if (sp == std::string_view::npos) sp = req.size();
        std::string_view p = req.substr(pos, sp - pos);
        // Runs of spaces give empty tokens, which are skipped; one token that is not understood
        // rejects the whole Choice.
        if (!p.empty() && !map.known_prefix(p)) ok = false;
        // Past the last token pos exceeds the size, which ends the loop.
        pos = sp + 1;
      }
      if (ok) return c;
    } else if (is(map, c, Ns::MC, "Fallback")) {
      return c;
    }
  }
  return {};
}

std::string qname(const NsMap& map, Ns ns, const char* local) {
  auto p = map.prefix_of(ns);
  // For other unbound namespaces the name has no prefix at all; calling declare() first avoids
  // that.
  std::string prefix = p ? *p : (ns == Ns::W ? "w" : ns == Ns::R ? "r" : "");
  return prefix.empty() ? std::string(local) : prefix + ":" + local;
}

void declare(NsMap& map, pugi::xml_document& doc, Ns ns) {
  // Does nothing when ns is already bound, when kUris holds no URI for it (W16, None, Unknown), or
  // when the document has no root.
  if (map.prefix_of(ns)) return;
  const UriEntry* entry = nullptr;
  for (const UriEntry& e : kUris)
    if (e.ns == ns) {
      entry = &e;
      break;
    }
  pugi::xml_node root = doc.document_element();
  if (!entry || !root) return;
  // The prefix qname() would use, unless the part binds it to something else.
  const std::string base = ns == Ns::W ? "w" : ns == Ns::R ? "r" : "ns";
  std::string prefix = base;
  // Example: if "w" is bound to another namespace, lookup("w") is not Unknown, so "w1" is tried
  // next, then "w2".
  for (int n = 1; map.lookup(prefix) != Ns::Unknown || root.attribute(("xmlns:" + prefix).c_str()); ++n)
    prefix = base + std::to_string(n);
  root.append_attribute(("xmlns:" + prefix).c_str()) = std::string(entry->uri).c_str();
  // Keeps the map in step with the tree, so later qname() and lookups use the new prefix.
  map.add(prefix, ns);
}

pugi::xml_node insert_ordered(const NsMap& map, pugi::xml_node parent, Ns ns, const char* local,
                              const std::vector<std::string_view>& before) {
  pugi::xml_node after;
  // Compares local names only, whatever their namespace. `after` ends as the last matching child
  // in document order: with children rPr, t, pPr and before {"rPr", "pPr"}, the new element goes
  // after pPr.
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    std::string_view ln = local_name(c.name());
    for (auto b : before)
      if (ln == b) after = c;
  }
  std::string name = qname(map, ns, local);
  if (after) return parent.insert_child_after(name.c_str(), after);
  return parent.prepend_child(name.c_str());
}

}  // namespace word::xml
