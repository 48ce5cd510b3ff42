#pragma once
// The picture of a drawing that has no picture of its own in the package: a group of
// pictures and shapes, a preset shape with its text, a chart, WordArt. Range.Copy hands
// it over as Word does, as a small vector scene (SVG with the member pictures inside) that
// the picture renderer draws at the displayed size in its limited child process, so that
// no drawing code runs on document data in the conversion's own process. What cannot be
// drawn gives its reason instead, which the picture's report item names.
#include <optional>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "word/story/story.h"

namespace word::model {
class DocModel;
}

namespace word::drawing {

// The first bytes of every scene; the SVG follows.
inline constexpr std::string_view kSceneMagic = "BRVDRAWING1\n";

// What one scene may hold; beyond these a drawing is refused with its reason.
inline constexpr int kMaxDepth = 16;                    // groups inside groups
inline constexpr int kMaxMembers = 2000;                // shapes and pictures in all
inline constexpr std::size_t kMaxSceneBytes = 96u << 20;  // with the member pictures
inline constexpr std::size_t kMaxTextUnits = 20000;     // text of one shape
inline constexpr int kMaxChartPoints = 20000;           // values of one chart

struct DrawingPicture {
  std::string scene;   // kSceneMagic + SVG; empty when not drawn
  std::string reason;  // why not, in words
  std::string what;    // what the drawing is, in words: "chart", "group", "WordArt"...
  // A picture that stands in for the drawing (a fallback picture of mc:Fallback).
  pugi::xml_node fallback_picture;
};

// Whether the inline object is one this module draws or explains: a group, a shape, a
// chart, WordArt, SmartArt or a canvas (the last two with a reason), as opposed to a picture.
bool is_drawing(const xml::NsMap& ns, pugi::xml_node node);

// A VML shape of the text-path type: WordArt of the older kind, drawn from its text where
// the package holds no picture of it.
bool is_vml_wordart(const xml::NsMap& ns, pugi::xml_node node);

DrawingPicture drawing_picture(model::DocModel& m, int story, const story::InlineRec& rec);

// A VML horizontal rule (o:hr): the box it is shown in and the rule inside it, in points.
// A width of 0 is the column's width (o:hrpct thousandths of it where given); a rule
// narrower than the column that is centred or right-aligned is shown in a box as wide as
// the column. None for a node that is no rule.
struct Rule {
  double box_w = 0, box_h = 0;
  double x = 0, w = 0;  // where the rule stands in its box
};
std::optional<Rule> horizontal_rule(model::DocModel& m, int story, const story::InlineRec& rec);

}  // namespace word::drawing
