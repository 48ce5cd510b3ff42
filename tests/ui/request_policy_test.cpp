// What pages in the built-in browser may load: files of the result's folders, remote pages
// only when the user goes there, never local files from a remote page.
#include "ui/viewer/request_policy.h"

#include <gtest/gtest.h>

namespace brv {
namespace {

using R = TRequestResource;
using N = TRequestNavigation;

// Each case builds a fresh policy with the same allowed folders, so no case sees state left over
// from another. The table covers allowed folders, path tricks, resource and navigation kinds, and
// schemes.
TEST(LocalContentPolicy, RequestTable) {
  struct Case {
    const char* name;
    std::u16string url, first_party;
    R resource;
    N navigation;
    bool allowed;
  };
  const std::u16string page = u"file:///out/page.html";
  const Case cases[] = {
      {"picture of the result", u"file:///out/pic.png", page, R::rrSubResource, N::rnOther, true},
      {"picture in a sub-folder", u"file:///out/page_files/p.png", page, R::rrSubResource, N::rnOther, true},
      {"the temporary page's folder", u"file:///tmp/brv/x.css", page, R::rrSubResource, N::rnOther, true},
      {"a file elsewhere", u"file:///etc/passwd", page, R::rrSubResource, N::rnOther, false},
      {"climbing out with ..", u"file:///out/../etc/passwd", page, R::rrSubResource, N::rnOther, false},
      {"a folder named like the result", u"file:///outside/x.png", page, R::rrSubResource, N::rnOther, false},
      {"a frame elsewhere", u"file:///etc/x.html", page, R::rrSubFrame, N::rnOther, false},
      {"the user follows a link to a local page", u"file:///docs/a.html", page, R::rrMainFrame, N::rnLink, true},
      {"a script sends the page elsewhere", u"file:///etc/x.html", page, R::rrMainFrame, N::rnRedirect, false},
      {"remote picture of a local page", u"http://example.com/p.png", page, R::rrSubResource, N::rnOther, false},
      {"a script goes remote", u"https://example.com/", page, R::rrMainFrame, N::rnRedirect, false},
      {"the user follows a remote link", u"https://example.com/", page, R::rrMainFrame, N::rnLink, true},
      {"inline data", u"data:image/png;base64,AA==", page, R::rrSubResource, N::rnOther, true},
      {"other schemes", u"ftp://example.com/x", page, R::rrSubResource, N::rnOther, false},
  };
  for (const auto& c : cases) {
    TLocalContentPolicy policy;
    // One folder is given without a trailing slash and one with it, and both admit files below
    // them. "/outside" is refused, so the match is by path component and not by string prefix;
    // "/out/../etc/passwd" is refused although its text begins with "/out/".
    policy.SetAllowedFolders({u"/out", u"/tmp/brv/"});
    TRequestFacts facts{c.url, c.first_party, c.resource, c.navigation};
    EXPECT_EQ(policy.Allow(facts), c.allowed) << c.name;
  }
}

// The policy keeps state across calls. After the user follows a remote link, requests from that
// page and from other hosts are allowed, but file URLs are refused, even those inside an allowed
// folder.
TEST(LocalContentPolicy, ARemotePageTheUserChoseKeepsItsOwnPartsButNoLocalFiles) {
  TLocalContentPolicy policy;
  policy.SetAllowedFolders({u"/out"});
  const std::u16string remote = u"http://example.com/";
  EXPECT_TRUE(policy.Allow({remote, remote, R::rrMainFrame, N::rnLink}));
  // While the remote session lasts, a redirect of the main frame is allowed.
  EXPECT_TRUE(policy.Allow({u"https://example.com/", remote, R::rrMainFrame, N::rnRedirect}));  // the server's redirect
  EXPECT_TRUE(policy.Allow({u"http://cdn.example.com/s.css", remote, R::rrSubResource, N::rnOther}));
  EXPECT_FALSE(policy.Allow({u"file:///out/pic.png", remote, R::rrSubResource, N::rnOther}));
  EXPECT_FALSE(policy.Allow({u"file:///etc/passwd", remote, R::rrSubResource, N::rnOther}));
  // Back to the result: the remote session ends.
  EXPECT_TRUE(policy.Allow({u"file:///out/page.html", remote, R::rrMainFrame, N::rnBackForward}));
  // Once back on the local result, a scripted redirect to a remote page is refused again.
  EXPECT_FALSE(policy.Allow({u"https://example.com/", u"file:///out/page.html", R::rrMainFrame, N::rnRedirect}));
}

}  // namespace
}  // namespace brv
