#pragma once
// Namespace-aware element tests over pugixml. Namespaces are recognised by URI
// (ISO-strict URIs are aliases of the transitional ones); prefixes are whatever
// the part declares.
#include <pugixml.hpp>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace word::xml {

enum class Ns : uint8_t {
  None,
  Unknown,
  W, R, WP, A, Pic, M, V, O, W10, MC, Wps, Wpg, Wpc, Wp14, W14, W15, W16, A14, Dgm, C,
  PkgRel, ContentTypes, CoreProps, DC, DCTerms, ExtProps, Xml, Dsp,
};

Ns ns_from_uri(std::string_view uri);

// Occurrences of "xmlns" in a text (for NsMap::scan).
size_t count_xmlns(std::string_view text);

// Prefix bindings of one XML part, gathered once after parsing.
class NsMap {
 public:
  // `text_declarations`: how often "xmlns" occurs in the part's text, when known.
  // When the root's attribute names account for every occurrence, no element
  // below it declares anything and only the root is looked at.
  void scan(const pugi::xml_document& doc, size_t text_declarations = npos);
  // The same when the map is first asked: parts read by local names alone (the
  // theme, whose extensions declare namespaces deep down) are never walked. `doc`
  // must outlive the map.
  void scan_when_asked(const pugi::xml_document& doc, size_t text_declarations) {
    pending_ = &doc;
    pending_declarations_ = text_declarations;
  }
  static constexpr size_t npos = static_cast<size_t>(-1);
  Ns lookup(std::string_view prefix) const {
    // One-letter prefixes ("w", "a", "v" ...) name nearly every element: a table answers.
    if (prefix.size() == 1 && !pending_) {
      const auto c = static_cast<unsigned char>(prefix[0]);
      if (c < sizeof one_letter_ && one_letter_[c] != kRebound)
        return one_letter_[c] ? static_cast<Ns>(one_letter_[c] - 1) : Ns::Unknown;
    }
    return lookup_listed(prefix);
  }
  // The namespace of `prefix` on the element `at` (or its attributes): as lookup() says,
  // unless the part binds the prefix to different namespaces in different places (some
  // writers bind the default namespace again in each drawing); then the declaration in
  // force at `at` decides.
  Ns lookup_at(pugi::xml_node at, std::string_view prefix) const {
    if (prefix.size() == 1 && !pending_) {
      const auto c = static_cast<unsigned char>(prefix[0]);
      if (c < sizeof one_letter_) {
        if (one_letter_[c] != kRebound) return one_letter_[c] ? static_cast<Ns>(one_letter_[c] - 1) : Ns::Unknown;
        return lookup_in_scope(at, prefix);
      }
    }
    const Ns first = lookup_listed(prefix);  // scans first where the scan is pending
    return rebound_.empty() ? first : lookup_in_scope(at, prefix);
  }
  // The prefix bound to `ns` in this part, or nullopt.
  std::optional<std::string> prefix_of(Ns ns) const;
  bool known_prefix(std::string_view prefix) const;  // bound to a namespace we understand
  // A binding the part's tree has gained since it was read (see declare()).
  void add(std::string prefix, Ns ns);

 private:
  const std::vector<std::pair<std::string, Ns>>& bindings() const {
    if (pending_) const_cast<NsMap*>(this)->scan(*pending_, pending_declarations_);
    return bindings_;
  }

  Ns lookup_listed(std::string_view prefix) const;
  Ns lookup_in_scope(pugi::xml_node at, std::string_view prefix) const;

  std::vector<std::pair<std::string, Ns>> bindings_;
  // Of each ASCII one-letter prefix, the namespace of its binding plus one; 0 when unbound,
  // kRebound when bound to different namespaces in different places.
  uint8_t one_letter_[128] = {};
  static constexpr uint8_t kRebound = 0xFF;
  // Prefixes bound to different namespaces in different places of the part (nearly
  // always none).
  std::vector<std::string> rebound_;
  // The binding last looked up (nearly every lookup of a part is of one prefix); atomic
  // as a shared tree's map is read from several threads.
  mutable std::atomic<size_t> last_ = 0;
  const pugi::xml_document* pending_ = nullptr;
  size_t pending_declarations_ = npos;
};

// Splits "p:local" of an element or attribute name.
// Names are short: one pass by hand is cheaper than measuring and searching them
// with library calls.
inline std::string_view local_name(const char* name) {
  const char* p = name;
  while (*p && *p != ':') ++p;
  if (!*p) return std::string_view(name, static_cast<size_t>(p - name));
  const char* l = ++p;
  while (*p) ++p;
  return std::string_view(l, static_cast<size_t>(p - l));
}
// Whether a qualified name's local part (after its first colon) is `local`; cheaper
// than comparing local_name(), as most names differ from `local` at their first letter.
inline bool local_name_is(const char* name, std::string_view local) {
  const char* l = name;
  for (const char* p = name; *p; ++p)
    if (*p == ':') {
      l = p + 1;
      break;
    }
  for (char c : local) {
    if (*l != c || c == '\0') return false;
    ++l;
  }
  return *l == '\0';
}
inline std::string_view prefix_of_name(const char* name) {
  const char* p = name;
  while (*p && *p != ':') ++p;
  return *p ? std::string_view(name, static_cast<size_t>(p - name)) : std::string_view();
}

inline Ns ns_of(const NsMap& map, pugi::xml_node n) { return map.lookup_at(n, prefix_of_name(n.name())); }

inline bool is(const NsMap& map, pugi::xml_node n, Ns ns, std::string_view local) {
  // The name first: it rules out most nodes, and only elements and processing
  // instructions have names. It is asked for once, for its prefix too.
  const char* name = n.name();
  return local_name_is(name, local) && n.type() == pugi::node_element && map.lookup_at(n, prefix_of_name(name)) == ns;
}

// Whether the element's namespace is one of ISO Strict's (purl.oclc.org), by the
// declaration of its prefix in force at the element: what a value written there must follow.
bool in_strict_namespace(pugi::xml_node n);

// First element child in `ns` with that local name.
pugi::xml_node child(const NsMap& map, pugi::xml_node n, Ns ns, std::string_view local);
// Attribute in namespace `ns` (prefixed) with that local name.
pugi::xml_attribute attr(const NsMap& map, pugi::xml_node n, Ns ns, std::string_view local);
// Unprefixed attribute.
inline pugi::xml_attribute plain_attr(pugi::xml_node n, const char* name) { return n.attribute(name); }

// w:val style on/off values: "1/true/on" true, "0/false/off" false; missing = dflt.
bool on_off(const char* value, bool dflt = true);
// The w:val (or w:<name>) attribute of an element as an on/off property.
std::optional<bool> on_off_prop(const NsMap& map, pugi::xml_node element);
std::optional<long long> int_attr(const NsMap& map, pugi::xml_node n, Ns ns, std::string_view local);

// mc:AlternateContent: the branch to read (Choice when every required
// prefix is understood, else Fallback). May be empty.
pugi::xml_node choose_alternate(const NsMap& map, pugi::xml_node alternate);

// Creates a child element with `local` in namespace `ns`, using the part's
// prefix; inserted after the last existing child whose local name appears in
// `before` (schema order), or first.
pugi::xml_node insert_ordered(const NsMap& map, pugi::xml_node parent, Ns ns, const char* local,
                              const std::vector<std::string_view>& before);
std::string qname(const NsMap& map, Ns ns, const char* local);
// Declares `ns` on the root of `doc` when the part binds no prefix to it (minimal
// writers leave out what nothing in the part refers to), so that a name qname() makes
// for it reads back in that namespace; `map`, the part's, learns the binding.
void declare(NsMap& map, pugi::xml_document& doc, Ns ns);

}  // namespace word::xml
