/*
 * Implements IBrowserList over three public containers that a test edits directly. The entries
 * list starts with one row per browser, each with an empty executable name. SetExeName and
 * ReadExeNameFromSystem both write a row's exe, so a test fills system before the look-up.
 * ExeExists checks the row's current exe against existing, and BrowserIcon colours a plain square
 * by its found flag alone.
 */
#pragma once
// A browser list held in memory: executables are whatever the test names; the system look-up
// answers from a table the test fills.
#include <QPixmap>
#include <map>
#include <string>
#include <vector>

#include "ui/common/browser_list.h"

namespace brv::testing {

class FakeBrowserList : public IBrowserList {
 public:
  struct Entry {
    TTargetBrowser browser;
    std::u16string exe;
  };
  std::vector<Entry> entries = {{TTargetBrowser::tbExplorer, u""},
                                {TTargetBrowser::tbFirefox, u""},
                                {TTargetBrowser::tbOpera, u""},
                                {TTargetBrowser::tbChrome, u""},
                                {TTargetBrowser::tbSafari, u""}};
  std::map<TTargetBrowser, std::u16string> system;  // what ReadExeNameFromSystem finds
  std::vector<std::u16string> existing;             // files that count as existing

  int Count() const override { return static_cast<int>(entries.size()); }
  // Every index method reads entries with operator[], so i must lie in [0, Count()).
  TTargetBrowser Browser(int i) const override { return entries[static_cast<size_t>(i)].browser; }
  std::u16string ExeName(int i) const override { return entries[static_cast<size_t>(i)].exe; }
  void SetExeName(int i, const std::u16string& exe) override { entries[static_cast<size_t>(i)].exe = exe; }
  bool ExeExists(int i) const override {
    const std::u16string& exe = entries[static_cast<size_t>(i)].exe;
    for (const auto& e : existing)
      if (e == exe && !exe.empty()) return true;
    return false;
  }
  bool ReadExeNameFromSystem(int i) override {
    auto found = system.find(Browser(i));
    // A browser missing from system leaves the row's exe as it was.
    if (found == system.end()) return false;
    entries[static_cast<size_t>(i)].exe = found->second;
    return true;
  }
  QIcon BrowserIcon(TTargetBrowser, bool found) const override {
    QPixmap p(16, 16);
    p.fill(found ? Qt::green : Qt::gray);
    return QIcon(p);
  }
};

}  // namespace brv::testing
