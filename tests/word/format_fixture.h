#pragma once
// Small WordprocessingML fixtures for the formatting, numbering and layout tests.
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

namespace wfix {

inline constexpr const char* kNs =
    R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
    R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
    R"(xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006")";

// Parses XML text; the test fails (via an exception) when it is malformed.
std::unique_ptr<pugi::xml_document> parse(const std::string& text);

// <w:styles> with docDefaults and style elements.
std::unique_ptr<pugi::xml_document> styles(const std::string& inner);
// <w:numbering>.
std::unique_ptr<pugi::xml_document> numbering(const std::string& inner);
// <w:document><w:body>inner</w:body></w:document>.
std::unique_ptr<pugi::xml_document> body(const std::string& inner);
// A theme part with Office's colours and the given major/minor latin fonts.
std::unique_ptr<pugi::xml_document> theme(const std::string& major = "Calibri Light",
                                          const std::string& minor = "Calibri");

// Every w:p of a document in document order (nested tables included).
std::vector<pugi::xml_node> paragraphs(const pugi::xml_document& doc);
// The n-th (0-based) w:r of a paragraph.
pugi::xml_node run(pugi::xml_node p, size_t n = 0);

}  // namespace wfix
