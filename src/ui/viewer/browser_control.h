#pragma once
// The embedded web browser as the browser frame uses it: a few calls and events. The real
// one is Qt WebEngine (web_engine_control.h); tests use a recording fake, so everything
// around the browser runs without starting the engine.
#include <QPoint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace brv {

class IBrowserControl {
 public:
  virtual ~IBrowserControl() = default;
  virtual QWidget* Widget() = 0;

  // Loads a URL (a local file's URL or, after the user followed a link, a remote one),
  // bypassing the cache.
  virtual void Navigate(const std::u16string& url) = 0;
  // Shows a page made here, its relative links resolved against BaseUrl.
  virtual void LoadHtml(const std::u16string& html, const std::u16string& base_url) = 0;
  virtual void Stop() = 0;
  // The charset assumed for pages that name none ("windows-1252", "UTF-8").
  virtual void SetCharset(const std::u16string& charset) = 0;
  virtual void GoBack() = 0;
  virtual void GoForward() = 0;
  virtual void SetFocus() = 0;
  virtual bool HasDocument() const = 0;
  // The URL of the page shown ("about:blank", "file:///...", empty before any page).
  virtual std::u16string LocationUrl() const = 0;
  // Local folders whose files the shown pages may use; nothing else on the disk.
  virtual void SetAllowedFolders(const std::vector<std::u16string>& folders) = 0;
  // Whether the browser's context menu is offered (through OnContextMenu).
  virtual void SetContextMenuEnabled(bool enabled) = 0;

  // Events.
  std::function<void()> OnNavigateComplete;
  std::function<void()> OnNavigateError;
  std::function<void(bool can_go_back, bool can_go_forward)> OnCommandStateChange;
  std::function<void(const QPoint& global_pos)> OnContextMenu;
};

using TBrowserControlFactory = std::function<std::unique_ptr<IBrowserControl>(QWidget* parent)>;

}  // namespace brv
