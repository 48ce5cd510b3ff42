#pragma once
// What the add-in's commands need from the desktop they run on: message boxes, the
// clipboard, the browser and mail program, starting a program, the crash report box,
// the title of the window in front, letting the host's messages through while a
// conversion waits, asking the host to quit, and keeping the main window from input.
// The desktop host offers an object of this kind beside Word's application (type key
// kDesktopServicesTypeKey); tests give a recording one. Without it (the batch client) the commands have no desktop to use.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/message_box.h"

namespace brv {

inline constexpr char kDesktopServicesTypeKey[] = "brv::IDesktopServices";

// A window shown for the add-in carries this property (true): the add-in's translation
// reaches it and the windows it owns, never the host's own windows.
inline constexpr char kAddInWindowProperty[] = "brvAddInWindow";
// A list or drop-down whose items are data (file names, names the user gave, code pages)
// carries this property (true): its items are never looked up as captions.
inline constexpr char kDataItemsProperty[] = "brvDataItems";

class IDesktopServices {
 public:
  virtual ~IDesktopServices() = default;

  // A modal message box over the host's main window (flags kMb*); the answer as kId*. It is the
  // add-in's box, so it carries kAddInWindowProperty.
  virtual int message_box(const std::u16string& text, const std::u16string& caption, int flags) = 0;
  // Replaces the clipboard's content with `text` as plain text and, with `html`, the
  // same text as HTML as well. False when the clipboard cannot be used.
  virtual bool set_clipboard_text(const std::u16string& text, bool html) = 0;
  // Opens an address in the user's browser or mail program. Only "https:" and
  // "mailto:" addresses are opened; False for any other and when nothing opened it.
  virtual bool open_url(const std::u16string& url) = 0;
  // Opens a page of the installed help (an absolute file name, with an optional
  // "#anchor") in the user's browser.
  virtual bool open_help_page(const std::string& file, const std::string& anchor) = 0;
  // Starts a program given by its absolute file name with an argument vector (never
  // through a shell), in `folder` when not empty. 0, or the error number.
  virtual int start_program(const std::string& file, const std::vector<std::string>& arguments,
                            const std::string& folder) = 0;
  // The crash report box: an unexpected failure of a command, under the product's title.
  virtual void report_crash(const std::u16string& title, const std::u16string& text) = 0;
  // The caption of the window in front (the main window's: "<document> - <host>").
  virtual std::u16string active_window_title() = 0;
  // Lets the host's pending messages through (the progress window's buttons).
  virtual void process_messages() = 0;
  // Asks the host to close as the user closes it: its own quit path asks about
  // unsaved documents and may be refused.
  virtual void request_quit() = 0;
  // Takes the main window's input away (False) while a command of an add-in runs
  // elsewhere, and gives it back (True); the window stays on screen and dialogs stay
  // usable. Brackets may nest: the window takes input again when the outermost ends.
  virtual void enable_main_window(bool enabled) = 0;
};

}  // namespace brv
