#include "word/xml/ns.h"

#include <algorithm>
#include <cstring>

namespace word::xml {

namespace {
struct UriEntry {
  std::string_view uri;
  Ns ns;
};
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
};
}  // namespace

Ns ns_from_uri(std::string_view uri) {
  for (const auto& e : kUris)
    if (uri == e.uri) return e.ns;
  // The 2015+ Word extension namespaces (w16se, w16cid, w16cex, w16du ...).
  if (uri.starts_with("http://schemas.microsoft.com/office/word/20") &&
      uri.find("/wordml") != std::string_view::npos)
    return Ns::W16;
  return Ns::Unknown;
}

size_t count_xmlns(std::string_view text) {
  size_t n = 0;
  for (size_t at = text.find("xmlns"); at != std::string_view::npos; at = text.find("xmlns", at + 5)) ++n;
  return n;
}

void NsMap::scan(const pugi::xml_document& doc, size_t text_declarations) {
  pending_ = nullptr;
  bindings_.clear();
  // One binding per declaration the text holds, as far as that count can be trusted.
  bindings_.reserve(1 + std::min<size_t>(text_declarations, 64));
  bindings_.emplace_back("xml", Ns::Xml);
  pugi::xml_node root = doc.document_element();
  size_t on_root = 0;
  // Declarations normally sit on the root; extension content may add more deeper down.
  for (pugi::xml_node n = root; n;) {
    for (pugi::xml_attribute a : n.attributes()) {
      const char* name = a.name();
      if (n == root) on_root += count_xmlns(name);
      if (std::strncmp(name, "xmlns", 5) != 0) continue;
      std::string prefix;
      if (name[5] == ':') prefix = name + 6;
      else if (name[5] != '\0') continue;
      bool seen = false;
      for (const auto& b : bindings_) seen = seen || b.first == prefix;
      if (!seen) bindings_.emplace_back(prefix, ns_from_uri(a.value()));
    }
    if (n == root && on_root > 0 && on_root == text_declarations) break;
    // Depth-first walk without recursion.
    pugi::xml_node next = n.first_child();
    while (next && next.type() != pugi::node_element) next = next.next_sibling();
    if (next) {
      n = next;
      continue;
    }
    while (n) {
      pugi::xml_node sib = n.next_sibling();
      while (sib && sib.type() != pugi::node_element) sib = sib.next_sibling();
      if (sib) {
        n = sib;
        break;
      }
      n = n.parent();
      if (n.type() == pugi::node_document) n = pugi::xml_node();
    }
  }
}

Ns NsMap::lookup(std::string_view prefix) const {
  const auto& all = bindings();
  if (last_ < all.size() && all[last_].first == prefix) return all[last_].second;
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i].first == prefix) {
      last_ = i;
      return all[i].second;
    }
  return prefix.empty() ? Ns::None : Ns::Unknown;
}

std::optional<std::string> NsMap::prefix_of(Ns ns) const {
  for (const auto& b : bindings())
    if (b.second == ns) return b.first;
  return std::nullopt;
}

bool NsMap::known_prefix(std::string_view prefix) const {
  Ns ns = lookup(prefix);
  switch (ns) {
    case Ns::Wps: case Ns::Wpg: case Ns::Wpc: case Ns::Wp14: case Ns::W14: case Ns::W15:
    case Ns::W16: case Ns::A14: case Ns::V: case Ns::O: case Ns::M: case Ns::W: case Ns::WP:
    case Ns::A: case Ns::Pic: case Ns::R: case Ns::W10:
      return true;
    default:
      return false;
  }
}

pugi::xml_node child(const NsMap& map, pugi::xml_node n, Ns ns, std::string_view local) {
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
    if (is(map, c, ns, local)) return c;
  return {};
}

pugi::xml_attribute attr(const NsMap& map, pugi::xml_node n, Ns ns, std::string_view local) {
  for (pugi::xml_attribute a : n.attributes()) {
    if (!local_name_is(a.name(), local)) continue;
    std::string_view p = prefix_of_name(a.name());
    if (p.empty()) {
      if (ns == Ns::None) return a;
      continue;
    }
    if (map.lookup(p) == ns) return a;
  }
  return {};
}

bool on_off(const char* v, bool dflt) {
  if (!v || !*v) return dflt;
  if (!std::strcmp(v, "1") || !std::strcmp(v, "true") || !std::strcmp(v, "on")) return true;
  if (!std::strcmp(v, "0") || !std::strcmp(v, "false") || !std::strcmp(v, "off")) return false;
  return dflt;
}

std::optional<bool> on_off_prop(const NsMap& map, pugi::xml_node element) {
  if (!element) return std::nullopt;
  pugi::xml_attribute a = attr(map, element, Ns::W, "val");
  return on_off(a ? a.value() : nullptr, true);
}

std::optional<long long> int_attr(const NsMap& map, pugi::xml_node n, Ns ns, std::string_view local) {
  pugi::xml_attribute a = attr(map, n, ns, local);
  if (!a) return std::nullopt;
  const char* v = a.value();
  char* end = nullptr;
  long long x = std::strtoll(v, &end, 10);
  if (end == v) return std::nullopt;
  return x;
}

pugi::xml_node choose_alternate(const NsMap& map, pugi::xml_node alt) {
  for (pugi::xml_node c = alt.first_child(); c; c = c.next_sibling()) {
    if (is(map, c, Ns::MC, "Choice")) {
      std::string_view req = c.attribute("Requires").value();
      bool ok = true;
      size_t pos = 0;
      while (pos < req.size()) {
        size_t sp = req.find(' ', pos);
        if (sp == std::string_view::npos) sp = req.size();
        std::string_view p = req.substr(pos, sp - pos);
        if (!p.empty() && !map.known_prefix(p)) ok = false;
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
  std::string prefix = p ? *p : (ns == Ns::W ? "w" : ns == Ns::R ? "r" : "");
  return prefix.empty() ? std::string(local) : prefix + ":" + local;
}

pugi::xml_node insert_ordered(const NsMap& map, pugi::xml_node parent, Ns ns, const char* local,
                              const std::vector<std::string_view>& before) {
  pugi::xml_node after;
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
