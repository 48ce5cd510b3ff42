/*
 * Implements IBrowserControl on top of Qt WebEngine. The constructor builds an off-the-record
 * profile with no HTTP cache and no persistent cookies, and installs an interceptor that lets
 * TLocalContentPolicy refuse any request. It also installs a page that opens no windows and stays
 * silent on script dialogs, and Configure turns off most engine features. Page signals become the
 * control's callbacks: a finished load reports failure and completion, and both finished loads and
 * URL changes report whether back and forward are possible. CreateWebEngineControl is the factory
 * and prepares the sandbox setting for the superuser.
 */
#include "ui/viewer/web_engine_control.h"

#include <QPointer>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <cstdlib>
#include <unistd.h>

#include "ui/viewer/request_policy.h"

namespace brv {

namespace {

// Translates Qt's navigation kinds into the policy's own enum. Any kind not listed becomes
// rnOther.
TRequestNavigation NavigationOf(QWebEngineUrlRequestInfo::NavigationType t) {
  switch (t) {
    case QWebEngineUrlRequestInfo::NavigationTypeLink: return TRequestNavigation::rnLink;
    case QWebEngineUrlRequestInfo::NavigationTypeTyped: return TRequestNavigation::rnTyped;
    case QWebEngineUrlRequestInfo::NavigationTypeFormSubmitted: return TRequestNavigation::rnFormSubmitted;
    case QWebEngineUrlRequestInfo::NavigationTypeBackForward: return TRequestNavigation::rnBackForward;
    case QWebEngineUrlRequestInfo::NavigationTypeReload: return TRequestNavigation::rnReload;
    case QWebEngineUrlRequestInfo::NavigationTypeRedirect: return TRequestNavigation::rnRedirect;
    default: return TRequestNavigation::rnOther;
  }
}

// Every request of the profile passes the policy (called on the user-interface thread).
class PolicyInterceptor : public QWebEngineUrlRequestInterceptor {
 public:
  // Holds the policy by reference, so the control's policy_ is what SetAllowedFolders changes.
  PolicyInterceptor(TLocalContentPolicy& policy, QObject* parent)
      : QWebEngineUrlRequestInterceptor(parent), policy_(policy) {}
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    TRequestFacts facts;
    facts.Url = info.requestUrl().toString().toStdU16String();
    facts.FirstPartyUrl = info.firstPartyUrl().toString().toStdU16String();
    const auto type = info.resourceType();
    // Requests fall into three classes: main frame, sub-frame, and every other resource.
    facts.Resource = type == QWebEngineUrlRequestInfo::ResourceTypeMainFrame ? TRequestResource::rrMainFrame
                     : type == QWebEngineUrlRequestInfo::ResourceTypeSubFrame ? TRequestResource::rrSubFrame
                                                                              : TRequestResource::rrSubResource;
    facts.Navigation = NavigationOf(info.navigationType());
    // A refused request is blocked; an allowed one is left untouched.
    if (!policy_.Allow(facts)) info.block(true);
  }

 private:
  TLocalContentPolicy& policy_;
};

// A page that opens no windows and shows none of the page's own dialog boxes.
class QuietPage : public QWebEnginePage {
 public:
  using QWebEnginePage::QWebEnginePage;

 protected:
  // Returning null means that links and scripts asking for a new window open nothing.
  QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
  void javaScriptAlert(const QUrl&, const QString&) override {}
  // A confirm box is answered as cancelled, and a prompt gets no text and counts as cancelled too.
  bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
  bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override { return false; }
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}
};

class WebEngineControl : public QObject, public IBrowserControl {
 public:
  // The view belongs to the given parent widget, not to this control. The profile is a child of
  // the control.
  explicit WebEngineControl(QWidget* parent) {
    view_ = new QWebEngineView(parent);
    profile_ = new QWebEngineProfile(this);  // no storage name: off the record
    profile_->setHttpCacheType(QWebEngineProfile::NoCache);
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    // The interceptor is parented to the profile, so it is deleted together with it.
    profile_->setUrlRequestInterceptor(new PolicyInterceptor(policy_, profile_));
    // The page uses this profile, not the default one, which is why the interceptor and cache
    // settings apply to it.
    page_ = new QuietPage(profile_, view_);
    Configure(page_->settings());
    view_->setPage(page_);
    view_->setAcceptDrops(false);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
      if (menu_enabled_ && OnContextMenu) OnContextMenu(view_->mapToGlobal(p));
    });
    // Every permission request, such as a camera or location request, is denied.
    connect(page_, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, QWebEnginePage::Feature feature) {
              page_->setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
            });
    connect(page_, &QWebEnginePage::loadFinished, this, [this](bool ok) {
      // loaded_ is set even after a failed load, so HasDocument stays true once any load has
      // ended.
      loaded_ = true;
      if (!ok && OnNavigateError) OnNavigateError();
      if (OnNavigateComplete) OnNavigateComplete();
      StateChanged();
    });
    connect(page_, &QWebEnginePage::urlChanged, this, [this] { StateChanged(); });
  }

  // The page goes before its profile.
  ~WebEngineControl() override { delete page_.data(); }

  QWidget* Widget() override { return view_; }
  void Navigate(const std::u16string& url) override {
    page_->load(QUrl(QString::fromStdU16String(url)));
  }
  void LoadHtml(const std::u16string& html, const std::u16string& base_url) override {
    // Relative links in the HTML resolve against base_url.
    page_->setHtml(QString::fromStdU16String(html), QUrl(QString::fromStdU16String(base_url)));
  }
  void Stop() override { page_->triggerAction(QWebEnginePage::Stop); }
  void SetCharset(const std::u16string& charset) override {
    page_->settings()->setDefaultTextEncoding(QString::fromStdU16String(charset));
  }
  void GoBack() override { page_->triggerAction(QWebEnginePage::Back); }
  void GoForward() override { page_->triggerAction(QWebEnginePage::Forward); }
  void SetFocus() override { view_->setFocus(); }
  // A document counts as present after any finished load, or as soon as the page has a URL.
  bool HasDocument() const override { return loaded_ || !page_->url().isEmpty(); }
  std::u16string LocationUrl() const override { return page_->url().toString().toStdU16String(); }
  void SetAllowedFolders(const std::vector<std::u16string>& folders) override { policy_.SetAllowedFolders(folders); }
  void SetContextMenuEnabled(bool enabled) override { menu_enabled_ = enabled; }

 private:
  static void Configure(QWebEngineSettings* s) {
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);  // narrowed by the policy
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    s->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    s->setAttribute(QWebEngineSettings::AllowGeolocationOnInsecureOrigins, false);
    s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    s->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    s->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
    s->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, true);
  }
  void StateChanged() {
    // Back and forward availability is read from the page's history on each change.
    if (OnCommandStateChange) OnCommandStateChange(page_->history()->canGoBack(), page_->history()->canGoForward());
  }

  QWebEngineView* view_;
  QWebEngineProfile* profile_;
  // A QPointer becomes null if the view deletes the page first, and the destructor's delete of
  // null then does nothing.
  QPointer<QWebEnginePage> page_;
  TLocalContentPolicy policy_;
  bool loaded_ = false;
  // The context menu starts out enabled, which SetContextMenuEnabled can change.
  bool menu_enabled_ = true;
};

}  // namespace

std::unique_ptr<IBrowserControl> CreateWebEngineControl(QWidget* parent) {
  // The engine's sandbox cannot start for the superuser; it must be told before it starts.
  if (::geteuid() == 0 && !std::getenv("QTWEBENGINE_DISABLE_SANDBOX")) ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
  // The caller owns the control, while its widget belongs to parent.
  return std::make_unique<WebEngineControl>(parent);
}

}  // namespace brv
