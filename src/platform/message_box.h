#pragma once
// Message boxes: the one set of flags and answers every box of the program uses (the
// add-in's commands, the engine's questions, the windows and the editor), and the error
// boxes. Until a user interface installs its own presenter, an error box's text goes to
// the debugger output and to standard error.
#include <functional>
#include <string>
#include <vector>

namespace brv {

// A box's flags, combined with |: one button set, one icon and the default button.
enum : int {
  kMbOk = 0x0,
  kMbOkCancel = 0x1,
  kMbYesNoCancel = 0x3,
  kMbYesNo = 0x4,
  kMbIconError = 0x10,
  kMbIconQuestion = 0x20,
  kMbIconWarning = 0x30,
  kMbIconInformation = 0x40,
  kMbDefButton2 = 0x100,
  kMbDefButton3 = 0x200,
};
inline constexpr int kMbButtonsMask = 0xF;
inline constexpr int kMbIconMask = 0xF0;
inline constexpr int kMbDefaultMask = 0xF00;

// A box's answer: the button pressed.
enum : int { kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7 };

// The answers of the box's buttons, in the order the flags name them.
std::vector<int> MessageBoxAnswers(int flags);
// The default button's answer (the first button's when the flags name no other).
int MessageBoxDefaultAnswer(int flags);
// The answer of a box closed without a button (Esc, the close box): Cancel when it has
// that button, else No when it has that, else OK.
int MessageBoxCloseAnswer(int flags);

void ShowErrorBox(const std::u16string& text);
using ErrorBoxPresenter = std::function<void(const std::u16string& text)>;
// Replaces the presenter (an empty function restores the default); returns the previous one.
ErrorBoxPresenter SetErrorBoxPresenter(ErrorBoxPresenter presenter);

}  // namespace brv
