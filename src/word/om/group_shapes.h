#pragma once
// The members of a group shape (Word's GroupItems): every shape of the group and of the
// groups inside it, in document order, with where each stands in the drawing's frame.
#include <optional>
#include <vector>

#include <pugixml.hpp>

#include "word/xml/ns.h"

namespace word::internal {

// The members of the group (or drawing canvas) that a drawing or VML group (Node) holds;
// empty when it holds none. Nesting deeper than a bound is not followed.
std::vector<pugi::xml_node> group_members(const xml::NsMap& ns, pugi::xml_node node);

// A member's box in points from the top left of its group's frame, through every group
// around it; none when a group's geometry is missing or absurd.
struct MemberBox {
  double x = 0, y = 0, w = 0, h = 0;
};
std::optional<MemberBox> member_box(const xml::NsMap& ns, pugi::xml_node node, pugi::xml_node member);

// Word's shape type (msoTextBox, msoPicture...) of one member.
int32_t member_type(const xml::NsMap& ns, pugi::xml_node member);

// The text box content (w:txbxContent) of a member; none when it holds no text box.
pugi::xml_node member_text_box(const xml::NsMap& ns, pugi::xml_node member);

}  // namespace word::internal
