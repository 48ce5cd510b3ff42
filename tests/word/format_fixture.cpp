/*
 * Builds test documents from XML text. parse loads a string into a pugixml document and throws
 * runtime_error, carrying the parser's description, when the text is malformed. styles, numbering
 * and body wrap the caller's inner markup in the matching root element (plus w:body for body),
 * with the kNs namespace declarations, and then call parse. theme does the same for a fixed colour
 * scheme with two font slots. paragraphs and run find nodes in an already parsed document.
 */
#include "word/format_fixture.h"

#include <stdexcept>

namespace wfix {

std::unique_ptr<pugi::xml_document> parse(const std::string& text) {
  auto doc = std::make_unique<pugi::xml_document>();
  // parse_ws_pcdata keeps text nodes that hold only whitespace, such as a lone space in a w:t;
  // default parsing would drop them.
  auto r = doc->load_string(text.c_str(), pugi::parse_default | pugi::parse_ws_pcdata);
  if (!r) throw std::runtime_error(std::string("fixture XML: ") + r.description());
  return doc;
}

std::unique_ptr<pugi::xml_document> styles(const std::string& inner) {
  // The space after the element name separates it from kNs; kNs has no trailing space, so ">"
  // closes the tag directly.
  return parse(std::string("<w:styles ") + kNs + ">" + inner + "</w:styles>");
}

std::unique_ptr<pugi::xml_document> numbering(const std::string& inner) {
  return parse(std::string("<w:numbering ") + kNs + ">" + inner + "</w:numbering>");
}

std::unique_ptr<pugi::xml_document> body(const std::string& inner) {
  return parse(std::string("<w:document ") + kNs + "><w:body>" + inner + "</w:body></w:document>");
}

std::unique_ptr<pugi::xml_document> theme(const std::string& major, const std::string& minor) {
  // major and minor go into the typeface attributes unescaped, so a font name containing a quote
  // or "&" makes the XML malformed and parse throws.
  return parse(std::string(R"(<a:theme )") + kNs + R"( name="Office"><a:themeElements>
    <a:clrScheme name="Office">
      <a:dk1><a:sysClr val="windowText" lastClr="000000"/></a:dk1>
      <a:lt1><a:sysClr val="window" lastClr="FFFFFF"/></a:lt1>
      <a:dk2><a:srgbClr val="44546A"/></a:dk2><a:lt2><a:srgbClr val="E7E6E6"/></a:lt2>
      <a:accent1><a:srgbClr val="4472C4"/></a:accent1><a:accent2><a:srgbClr val="ED7D31"/></a:accent2>
      <a:accent3><a:srgbClr val="A5A5A5"/></a:accent3><a:accent4><a:srgbClr val="FFC000"/></a:accent4>
      <a:accent5><a:srgbClr val="5B9BD5"/></a:accent5><a:accent6><a:srgbClr val="70AD47"/></a:accent6>
      <a:hlink><a:srgbClr val="0563C1"/></a:hlink><a:folHlink><a:srgbClr val="954F72"/></a:folHlink>
    </a:clrScheme>
    <a:fontScheme name="Office">
      <a:majorFont><a:latin typeface=")" + major + R"("/><a:ea typeface=""/><a:cs typeface="Times New Roman"/></a:majorFont>
      <a:minorFont><a:latin typeface=")" + minor + R"("/><a:ea typeface="MS Mincho"/><a:cs typeface="Arial"/></a:minorFont>
    </a:fontScheme></a:themeElements></a:theme>)");
}

std::vector<pugi::xml_node> paragraphs(const pugi::xml_document& doc) {
  std::vector<pugi::xml_node> out;
  // The XPath //w:p matches paragraphs at any depth, in document order, but only under the literal
  // prefix w.
  for (auto x : doc.select_nodes("//w:p")) out.push_back(x.node());
  return out;
}

pugi::xml_node run(pugi::xml_node p, size_t n) {
  // Only direct w:r children are counted down, so runs inside a hyperlink or field wrapper are not
  // reachable; with fewer than n+1 runs (e.g. n=2 and two runs) the loop ends and a null node is
  // returned.
  for (auto r = p.child("w:r"); r; r = r.next_sibling("w:r"))
    if (n-- == 0) return r;
  return {};
}

}  // namespace wfix
