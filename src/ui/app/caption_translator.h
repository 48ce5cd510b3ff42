#pragma once
// Captions of the windows in the current language. Windows are written with their
// English captions; a translation maps each English caption to its translated form
// (the [Captions] of a translation file). Every window is translated when it is shown,
// and the windows already open are translated again when the language changes, so no
// window needs code of its own for it. Texts the program sets from message constants
// are left as they are: they already follow the language.
//
// Only the add-in's windows follow it: a window marked with MarkAddInWindow (or by the
// host with kAddInWindowProperty, for the message boxes it shows for the add-in) and the
// windows and menus it owns. The host's own windows share the process and keep their
// texts.
#include <QString>

class QObject;
class QWidget;

namespace brv {

// Marks a window as the add-in's; the windows of this library mark themselves.
void MarkAddInWindow(QWidget* window);
// Marks a list, drop-down or menu whose items are data, not captions, or one action
// that is (a code page in a menu of captions).
void MarkDataItems(QObject* list_or_action);
// True for a marked window and for every widget owned, at any depth, by one.
bool IsAddInWindow(const QWidget* widget);

// Translates the captions of one window and everything in it: window titles, labels,
// buttons, group boxes, tabs, menus and actions, tool tips, placeholder texts, the
// items of lists and drop-down lists (not of editable ones, nor those marked as data:
// kDataItemsProperty) and the headers of tree lists. Used on the add-in's windows.
// A text that was translated before is translated again from its English form.
void TranslateCaptions(QWidget* window);

// A caption the program puts together or sets while a window is open (a title with a
// suffix), in the current language: the English text, or its translation.
QString TrCaption(const QString& english);

// Watches the application: every window of the add-in is translated when it is shown,
// and once more after its own show handlers have set their texts. Idempotent.
void InstallCaptionTranslator();

// After a language change: the add-in's open windows in the new language.
void RetranslateOpenWindows();

}  // namespace brv
