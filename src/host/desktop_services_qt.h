#pragma once
// The desktop services of the host program, on Qt: message boxes over the main window,
// the system clipboard, the desktop's browser and mail program, programs started
// directly, and the host's event loop.
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <vector>

#include "addin/interfaces/desktop_services.h"

namespace brv::host {

class QtDesktopServices : public IDesktopServices {
 public:
  explicit QtDesktopServices(QWidget* main_window);

  int message_box(const std::u16string& text, const std::u16string& caption, int flags) override;
  bool set_clipboard_text(const std::u16string& text, bool html) override;
  bool open_url(const std::u16string& url) override;
  bool open_help_page(const std::string& file, const std::string& anchor) override;
  int start_program(const std::string& file, const std::vector<std::string>& arguments,
                    const std::string& folder) override;
  void report_crash(const std::u16string& title, const std::u16string& text) override;
  std::u16string active_window_title() override;
  void process_messages() override;
  void request_quit() override;
  void enable_main_window(bool enabled) override;

  // The window dialogs and boxes belong to: the active window, else the main window.
  QWidget* dialog_parent() const;

 private:
  // Opens an address with the desktop's opener; its failure is told, with the address.
  void open_or_say(const QUrl& target);

  QPointer<QWidget> main_;
  // enable_main_window: open brackets, and the parts of the main window they disabled.
  int disabled_depth_ = 0;
  std::vector<QPointer<QWidget>> disabled_;
};

// Whether an address may be opened: "https:" or "mailto:" (letter case aside) with
// something after the colon.
bool IsOpenableUrl(const std::u16string& url);

}  // namespace brv::host
