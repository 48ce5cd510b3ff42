#pragma once
// A browser control that loads nothing: it records what it was asked to show, and a test
// completes a navigation when it wants to, as the real engine would later.
#include <QWidget>
#include <string>
#include <vector>

#include "ui/viewer/browser_control.h"

namespace brv::test {

class FakeBrowserControl : public IBrowserControl {
 public:
  explicit FakeBrowserControl(QWidget* parent = nullptr) : widget_(new QWidget(parent)) {}
  QWidget* Widget() override { return widget_; }
  void Navigate(const std::u16string& url) override {
    navigations.push_back(url);
    pending = url;
  }
  void LoadHtml(const std::u16string& html, const std::u16string& base_url) override {
    loaded_html = html;
    pending = base_url;
  }
  void Stop() override {}
  void SetCharset(const std::u16string& charset) override { this->charset = charset; }
  void GoBack() override {}
  void GoForward() override {}
  void SetFocus() override {}
  bool HasDocument() const override { return has_document; }
  std::u16string LocationUrl() const override { return location; }
  void SetAllowedFolders(const std::vector<std::u16string>& folders) override { allowed = folders; }
  void SetContextMenuEnabled(bool enabled) override { menu_enabled = enabled; }

  // The engine finished the last navigation.
  void Complete() {
    location = pending;
    has_document = true;
    if (OnNavigateComplete) OnNavigateComplete();
  }

  std::vector<std::u16string> navigations;
  std::u16string pending, location, charset, loaded_html;
  std::vector<std::u16string> allowed;
  bool has_document = false;
  bool menu_enabled = false;

 private:
  QWidget* widget_;
};

}  // namespace brv::test
