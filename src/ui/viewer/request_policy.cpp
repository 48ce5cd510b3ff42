/*
 * Decides, one request at a time, what the embedded browser may load. SetAllowedFolders stores
 * normalized folder prefixes that InAllowedFolder matches paths against. Allow sorts each request
 * by scheme, frame kind and navigation cause, and keeps one state across calls: remote_session_. A
 * remote main frame the user chose turns it on, an allowed local main frame turns it off, and
 * later redirects are judged by it.
 */
#include "ui/viewer/request_policy.h"

#include <QDir>
#include <QUrl>

namespace brv {

namespace {

bool IsRemote(const QString& scheme) { return scheme == QLatin1String("http") || scheme == QLatin1String("https"); }

// Navigations the user asked for. Redirects also come from scripts and refreshes.
bool ByUser(TRequestNavigation n) {
  return n == TRequestNavigation::rnLink || n == TRequestNavigation::rnTyped ||
         n == TRequestNavigation::rnFormSubmitted || n == TRequestNavigation::rnBackForward ||
         n == TRequestNavigation::rnReload;
}

}  // namespace

void TLocalContentPolicy::SetAllowedFolders(std::vector<std::u16string> folders) {
  folders_.clear();
  for (const auto& f : folders) {
    if (f.empty()) continue;
    QString clean = QDir::cleanPath(QString::fromStdU16String(f));
    // cleanPath drops a trailing slash, so one is added back: "/data/out/" and "/data/out" both
    // become "/data/out/", which keeps "/data/outside/x" from matching.
    if (!clean.endsWith(QLatin1Char('/'))) clean += QLatin1Char('/');
    folders_.push_back(clean.toStdU16String());
  }
}

bool TLocalContentPolicy::InAllowedFolder(const std::u16string& path) const {
  const std::u16string clean = QDir::cleanPath(QString::fromStdU16String(path)).toStdU16String();
  for (const auto& f : folders_)
    if (clean.size() > f.size() && clean.compare(0, f.size(), f) == 0) return true;
  return false;
}

bool TLocalContentPolicy::Allow(const TRequestFacts& request) {
  const QUrl url(QString::fromStdU16String(request.Url));
  const QString scheme = url.scheme().toLower();
  const bool main_frame = request.Resource == TRequestResource::rrMainFrame;
  if (scheme == QLatin1String("about") || scheme == QLatin1String("data") || scheme == QLatin1String("blob"))
    return true;
  if (scheme == QLatin1String("file")) {
    // A file URL naming any host but localhost is refused.
    if (!url.host().isEmpty() && url.host() != QLatin1String("localhost")) return false;
    // A remote page never reaches the disk.
    if (!main_frame && IsRemote(QUrl(QString::fromStdU16String(request.FirstPartyUrl)).scheme().toLower())) return false;
    // Another local page only when the user goes there.
    const bool allowed = InAllowedFolder(url.toLocalFile().toStdU16String()) || (main_frame && ByUser(request.Navigation));
    if (allowed && main_frame) remote_session_ = false;
    return allowed;
  }
  if (IsRemote(scheme)) {
    if (main_frame) {
      const bool allowed = ByUser(request.Navigation) ||
                           (remote_session_ && request.Navigation == TRequestNavigation::rnRedirect);
      if (allowed) remote_session_ = true;
      return allowed;
    }
    const QUrl first(QString::fromStdU16String(request.FirstPartyUrl));
    return IsRemote(first.scheme().toLower());
  }
  return false;
}

}  // namespace brv
