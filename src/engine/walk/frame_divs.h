#pragma once
// Paragraphs Word places in a frame (text boxes become frames before the walk) are
// wrapped in a div whose inline CSS carries the frame's size, position, borders,
// margins, padding and background, each by its own frame option.
#include <string>

#include "engine/formatting_types.h"
#include "word/word.h"

namespace brv {

struct Conversion;

// Steps of the structure transition between two paragraphs: they compare the
// previous and the current paragraph record and append to Out.
void CloseFrameDiv(Conversion& cv, std::string& out);
void OpenFrameDiv(Conversion& cv, word::Paragraph* paragraph, std::string& out);

// CSS of the paragraph's first frame; empty outside frames.
std::string FrameStyle(Conversion& cv, word::Paragraph& paragraph);

// One CSS piece each, from a frame record. The position step sets the auto-margin
// bits that the margin step reads.
enum FrameAutoMargin : unsigned { famRight = 1, famBottom = 2, famLeft = 4, famTop = 8 };
std::string FrameSizeCss(Conversion& cv, const TFrameFormat& frame);
std::string FramePositionCss(Conversion& cv, const TFrameFormat& frame, unsigned& autoMargins);
std::string FrameBordersCss(Conversion& cv, const TFrameFormat& frame);
std::string FrameMarginCss(Conversion& cv, const TFrameFormat& frame, unsigned autoMargins);
std::string FramePaddingCss(Conversion& cv, const TFrameFormat& frame);
std::string FrameBackgroundCss(Conversion& cv, const TFrameFormat& frame);
// One border as a CSS value: "none", or width, style and colour.
std::string BorderCss(const TFrameBorder& border);
// A Word line style as a CSS border style.
std::string BorderStyleName(int lineStyle);

}  // namespace brv
