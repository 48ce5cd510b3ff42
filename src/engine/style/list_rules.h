#pragma once
// The style sheet's list rules: the margins of every level of the list templates the
// body used, and the CSS of Word's list number styles.
#include <string>

namespace brv {

struct Conversion;

// Word's number styles that number nothing: a bullet, a picture bullet, no number.
inline constexpr int kNumberStyleBullet = 23;
inline constexpr int kNumberStylePictureBullet = 249;
inline constexpr int kNumberStyleNone = 255;

// Whether a level with this Word number style is written as "ol".
bool IsOrderedNumberStyle(int numberStyle);

// "list-style-type" for the number styles CSS names; empty for the others.
std::string ListNumberStyleToCss(Conversion& cv, int numberStyle);

// The list rules of the style sheet (after the body, when lists were written).
std::string ListStyleRules(Conversion& cv);

}  // namespace brv
