#pragma once
// What the built-in browser may load. It shows local result files: a page may use files
// of the result's folders (and the temporary page's folder) and nothing else on the disk,
// and no remote content, unless the user follows a link away from the result; a remote
// page the user went to may then load its own remote parts, never local files.
#include <string>
#include <vector>

namespace brv {

enum class TRequestResource { rrMainFrame, rrSubFrame, rrSubResource };
enum class TRequestNavigation { rnLink, rnTyped, rnFormSubmitted, rnBackForward, rnReload, rnRedirect, rnOther };

struct TRequestFacts {
  std::u16string Url;
  std::u16string FirstPartyUrl;  // the page the request is made for
  TRequestResource Resource = TRequestResource::rrSubResource;
  TRequestNavigation Navigation = TRequestNavigation::rnOther;
};

class TLocalContentPolicy {
 public:
  // Local folders whose files pages may use (absolute paths).
  void SetAllowedFolders(std::vector<std::u16string> folders);
  const std::vector<std::u16string>& AllowedFolders() const { return folders_; }
  // Decides one request. A page that navigates by itself (a script, a refresh) reaches no
  // remote page; once the user went to one, its own redirects follow.
  bool Allow(const TRequestFacts& request);

 private:
  bool InAllowedFolder(const std::u16string& path) const;
  std::vector<std::u16string> folders_;  // clean, with a trailing "/"
  bool remote_session_ = false;          // the main frame shows a remote page the user chose
};

}  // namespace brv
