#pragma once
// Captions of the windows in the current language. Windows are written with their
// English captions; a translation maps each English caption to its translated form
// (the [Captions] of a translation file). Every window is translated when it is shown,
// and the windows already open are translated again when the language changes, so no
// window needs code of its own for it. Texts the program sets from message constants
// are left as they are: they already follow the language.
class QWidget;

namespace brv {

// Translates the captions of one window and everything in it: window titles, labels,
// buttons, group boxes, tabs, menus and actions, tool tips and placeholder texts.
// A text that was translated before is translated again from its English form.
void TranslateCaptions(QWidget* window);

// Watches the application: every window is translated when it is shown, and texts
// that windows take from tr() are answered from the same captions. Idempotent.
void InstallCaptionTranslator();

// After a language change: the open windows in the new language.
void RetranslateOpenWindows();

}  // namespace brv
