/*
 * Builds the process-wide shared objects. The constructor probes each browser, in kBrowsers order,
 * against a table of known install paths; saved entries from browsers.ini then replace those that
 * still exist, and the destructor writes the list back. Help requests map a context number to a
 * page and an anchor under the help folder. The page is checked with the same existence test
 * before the desktop is asked to open it. The web updater is made on first use.
 */
#include "addin/common_objects.h"

#include <filesystem>
#include <map>
#include <unistd.h>

#include "addin/interfaces/desktop_services.h"
#include "addin/web_updater.h"
#include "platform/app_data.h"
#include "platform/files.h"
#include "platform/install_layout.h"
#include "platform/mem_ini.h"
#include "platform/strings.h"
#include "platform/text_file.h"
#include "services/debug_trace.h"
#include "base/messages.h"

namespace brv {

namespace {

namespace fs = std::filesystem;


// This order fixes each browser's position in browsers_, and that position is the N of the
// "browsers.N" ini sections, so reordering it would attach saved paths to the wrong browsers.
constexpr TTargetBrowser kBrowsers[] = {TTargetBrowser::tbExplorer, TTargetBrowser::tbFirefox, TTargetBrowser::tbOpera,
                                        TTargetBrowser::tbChrome, TTargetBrowser::tbSafari};

const char16_t* BrowserName(TTargetBrowser b) {
  switch (b) {
    case TTargetBrowser::tbExplorer: return u"tbExplorer";
    case TTargetBrowser::tbFirefox: return u"tbFirefox";
    case TTargetBrowser::tbOpera: return u"tbOpera";
    case TTargetBrowser::tbChrome: return u"tbChrome";
    case TTargetBrowser::tbSafari: return u"tbSafari";
    default: return u"tbAny";
  }
}

// Help contexts the windows pass, and the page of each.
// The page of each window's help context; the windows and option pages without a page of
// their own have a section ("context-N") on the windows page.
const std::map<int, const char*>& HelpPages() {
  // Built once, on the first call. Contexts 0, 21 and 26 have pages of their own, and the listed
  // others share windows.html.
  static const std::map<int, const char*> pages = [] {
    std::map<int, const char*> p = {{0, "index.html"}, {21, "debug-log.html"}, {26, "filename-markers.html"}};
    for (int context : {2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19, 20, 22, 23, 24, 25, 27, 28, 29, 31})
      p[context] = "windows.html";
    return p;
  }();
  return pages;
}

// The default existence test; the error_code overload gives false for a path it cannot inspect,
// instead of throwing.
bool RegularFile(const std::string& file) {
  std::error_code ec;
  return fs::is_regular_file(file, ec);
}

}  // namespace

const std::vector<std::string>& KnownBrowserExecutables(TTargetBrowser browser) {
  static const std::vector<std::string> none;
  static const std::vector<std::string> firefox = {"/usr/bin/firefox", "/usr/bin/firefox-esr",
                                                   "/usr/lib/firefox/firefox", "/usr/lib/firefox-esr/firefox-esr",
                                                   "/snap/bin/firefox"};
  static const std::vector<std::string> opera = {"/usr/bin/opera", "/usr/lib/x86_64-linux-gnu/opera/opera",
                                                 "/snap/bin/opera"};
  static const std::vector<std::string> chrome = {"/usr/bin/google-chrome", "/usr/bin/google-chrome-stable",
                                                  "/opt/google/chrome/chrome", "/usr/bin/chromium",
                                                  "/usr/bin/chromium-browser", "/snap/bin/chromium"};
  switch (browser) {
    case TTargetBrowser::tbFirefox: return firefox;
    case TTargetBrowser::tbOpera: return opera;
    case TTargetBrowser::tbChrome: return chrome;
    default: return none;  // no Linux build of the others
  }
}

// Takes the first listed path the test accepts. ExeName is left as it was when none matches, which
// is always the case for Explorer and Safari, whose tables are empty.
bool TBrowserExeData::ReadExeNameFromSystem(const std::function<bool(const std::string&)>& exists) {
  for (const auto& file : KnownBrowserExecutables(Browser)) {
    if (exists(file)) {
      ExeName = from_utf8(file);
      return true;
    }
  }
  return false;
}

bool TBrowserExeData::ReadExeNameFromSystem() { return ReadExeNameFromSystem(RegularFile); }

bool TBrowserExeData::ExeExists() const { return !ExeName.empty() && FileExists(ExeName); }

TCommonObjects::TCommonObjects(std::string help_folder, std::u16string data_folder,
                               std::function<bool(const std::string&)> exists)
    : help_folder_(std::move(help_folder)),
      data_folder_(std::move(data_folder)),
      exists_(exists ? std::move(exists) : std::function<bool(const std::string&)>(RegularFile)) {
  for (TTargetBrowser b : kBrowsers) {
    TBrowserExeData data;
    data.Browser = b;
    data.ReadExeNameFromSystem(exists_);
    browsers_.push_back(std::move(data));
  }
  // Runs after the system scan, so a saved path that still exists replaces the one found on disk.
  ReadBrowserList();
}

// The shared instance is a function-local static, so this runs at process exit and keeps any edits
// made through Browser().
TCommonObjects::~TCommonObjects() { SaveBrowserList(); }

TWebUpdater& TCommonObjects::Updater() {
  if (!updater_) {
    updater_ = std::make_unique<TWebUpdater>();
    updater_->DeleteDownloads = false;
  }
  return *updater_;
}

TCommonObjects& TCommonObjects::instance() {
  static TCommonObjects objects((ThisInstallLayout().data / "help").string(), AppData().AppDataFolder);
  return objects;
}

TCommonObjects::HelpPage TCommonObjects::HelpPageFor(int help_context) const {
  const auto& pages = HelpPages();
  const auto it = pages.find(help_context);
  HelpPage page;
  page.file = help_folder_ + "/" + (it == pages.end() ? "index.html" : it->second);
  if (it == pages.end() || std::string_view(it->second) == "windows.html")
    page.anchor = "context-" + std::to_string(help_context);
  std::error_code ec;
  // weakly_canonical accepts a file that does not exist; on an error the joined path is kept as it
  // is.
  const fs::path normal = fs::weakly_canonical(page.file, ec);
  if (!ec) page.file = normal.string();
  return page;
}

void TCommonObjects::OnHelpRequest(int help_context, IDesktopServices& desktop) const {
  const HelpPage page = HelpPageFor(help_context);
  if (!exists_(page.file)) {
    desktop.message_box(msg_fmt("sUnableLocateHelpFile", {from_utf8(page.file)}), msg("sBrenvoltaError"),
                        kMbIconError);
    return;
  }
  if (desktop.open_help_page(page.file, page.anchor)) return;
  // No program took the page: the user can still open it by its address.
  const std::string address = "file://" + page.file + (page.anchor.empty() ? "" : "#" + page.anchor);
  desktop.message_box(msg_fmt("sUnableToOpen", {from_utf8(address)}), msg("sBrenvoltaError"), kMbIconError);
}

TBrowserExeData& TCommonObjects::Browser(TTargetBrowser browser) {
  for (auto& b : browsers_)
    if (b.Browser == browser) return b;
  // A browser not in the list gets the first entry, the Explorer one; the constructor fills
  // browsers_ with every kBrowsers value, so it is never empty.
  return browsers_.front();
}

void TCommonObjects::ReadBrowserList() {
  std::string bytes;
  // With no data folder, or a non-zero result from the read, the names found on the system stay.
  if (data_folder_.empty() || ReadFileToString(BrowsersIniFile(), bytes) != 0) return;
  MemIniFile ini;
  ini.SetText(decode_text(bytes));
  for (std::size_t i = 0; i < browsers_.size(); ++i) {
    const std::u16string section = u"browsers." + from_utf8(std::to_string(i));
    // Sections are matched by position; the Browser key that SaveBrowserList writes is not read
    // back.
    if (!ini.ValueExists(section, u"ExeName")) continue;
    const std::u16string exe = ini.ReadString(section, u"ExeName");
    // A program that has gone keeps the one found on the system.
    if (!exe.empty() && exists_(to_utf8(exe))) browsers_[i].ExeName = exe;
  }
}

void TCommonObjects::SaveBrowserList() const {
  if (data_folder_.empty()) return;
  std::u16string text;
  for (std::size_t i = 0; i < browsers_.size(); ++i) {
    text += u"[browsers." + from_utf8(std::to_string(i)) + u"]\r\n";
    text += u"ExeName=" + browsers_[i].ExeName + u"\r\n";
    text += u"Browser=" + std::u16string(BrowserName(browsers_[i].Browser)) + u"\r\n";
  }
  try {
    ForceDirectories(data_folder_);
    // UTF-16LE with a leading FF FE mark and CRLF lines. Failures go only to the debug trace,
    // because this runs from the destructor, where an escaping exception would terminate the
    // process.
    WriteFileAtomically(BrowsersIniFile(), "\xFF\xFE" + utf16le_bytes(text));
  } catch (const std::exception&) {
    DebugOut(u"Failed to save browser list to " + BrowsersIniFile());
  }
}

// Each browser has a pair of image indices, the first for a found program and the second for a
// missing one; other values get -1.
int GetBrowserImageIndex(TTargetBrowser browser, bool found) {
  switch (browser) {
    case TTargetBrowser::tbExplorer: return found ? 83 : 84;
    case TTargetBrowser::tbFirefox: return found ? 85 : 86;
    case TTargetBrowser::tbOpera: return found ? 87 : 88;
    case TTargetBrowser::tbChrome: return found ? 89 : 90;
    case TTargetBrowser::tbSafari: return found ? 91 : 92;
    default: return -1;
  }
}

int GetCheckedImageIndex(bool checked) { return checked ? 14 : 7; }

}  // namespace brv
