// The links of the editor's text shown from the temporary file: which URLs are pointed at
// the source folder, which in-page anchors come back to the page, and the BASE element.
#include "ui/viewer/link_rewriting.h"

#include <gtest/gtest.h>

namespace brv {
namespace {

// Relative URLs and URLs under the temp folder are sent to kSource. In-page links are sent back to
// kTempFile.
const std::u16string kSource = u"file:///home/u/out/";
const std::u16string kTempFolder = u"file:///tmp/brv-1/";
const std::u16string kTempFile = u"file:///tmp/brv-1/html.html";

// Each case gives a link kind, a URL and its expected rewrite; nullopt means the URL is left
// unchanged. Only relative URLs (without a scheme or drive), URLs under the temp folder, and
// anchors under the source folder that are purely in-page ("#…" or "?…") change.
TEST(LinkRewriting, UrlTable) {
  struct Case {
    TLinkKind kind;
    std::u16string url;
    std::optional<std::u16string> want;
  };
  const Case cases[] = {
      {lkImg, u"pic.gif", kSource + u"pic.gif"},
      {lkImg, u"images/p%20q.png", kSource + u"images/p%20q.png"},
      {lkImg, kTempFolder + u"pic.gif", kSource + u"pic.gif"},
      {lkImg, u"FILE:///TMP/BRV-1/pic.gif", kSource + u"pic.gif"},  // the prefix test ignores case
      {lkImg, u"http://example.com/a.png", std::nullopt},
      {lkImg, u"file:///elsewhere/a.png", std::nullopt},
      {lkImg, u"C:/pics/a.png", std::nullopt},  // a drive path is not relative
      {lkImg, u"", std::nullopt},
      {lkImg, u"#frag", std::nullopt},
      {lkScript, u"javascript:void(0)", std::nullopt},
      {lkScript, u"lib/x.js", kSource + u"lib/x.js"},
      {lkLink, u"style.css", kSource + u"style.css"},
      {lkLink, kTempFile, std::nullopt},  // the page itself
      {lkAnchor, u"page2.html", kSource + u"page2.html"},
      {lkAnchor, kTempFolder + u"#top", kTempFile + u"#top"},
      {lkAnchor, kSource + u"#note1", kTempFile + u"#note1"},  // in-page, sent to the folder by the BASE
      {lkAnchor, kSource + u"?q=1", kTempFile + u"?q=1"},
      {lkAnchor, kSource + u"other.html#x", std::nullopt},
      {lkAnchor, u"mailto:someone@example.com", std::nullopt},  // a scheme without "//"
      {lkImg, u"data:image/png;base64,AAAA", std::nullopt},
      {lkAnchor, kTempFile + u"#x", std::nullopt},
  };
  // The failure message copies the UTF-16 URL into a std::string unit by unit, which is only
  // readable for ASCII URLs.
  for (const auto& c : cases) {
    EXPECT_EQ(RewriteLinkUrl(c.kind, c.url, kSource, kTempFolder, kTempFile), c.want)
        << "kind " << c.kind << " url " << std::string(c.url.begin(), c.url.end());
  }
}

// Only attribute values in real tags are rewritten. Unquoted values come out double-quoted, while
// single-quoted ones keep their quotes. The comment and the script's string are left alone, and
// the BASE element is inserted just before </head>.
TEST(LinkRewriting, DocumentGetsBaseAndRewrittenLinks) {
  const std::u16string html =
      u"<!DOCTYPE html>\n<html><head><title>t</title>\n"
      u"<link rel=stylesheet href=style.css><script src='a.js'></script></head>\n"
      u"<body><img src=\"pic.gif\" alt=\"\"><a href=\"#n1\">1</a> <a href=page2.html>2</a>\n"
      u"<!-- <img src=\"commented.gif\"> -->"
      u"<script>var s = '<img src=\"inscript.gif\">';</script></body></html>";
  // BaseAdded is true and HadBase false here, since the page had no BASE of its own.
  const TLinkRewriteResult r = RewriteDocumentLinks(html, kSource, kTempFolder, kTempFile);
  EXPECT_TRUE(r.BaseAdded);
  EXPECT_FALSE(r.HadBase);
  const std::u16string want =
      u"<!DOCTYPE html>\n<html><head><title>t</title>\n"
      u"<link rel=stylesheet href=\"file:///home/u/out/style.css\"><script src='file:///home/u/out/a.js'></script>"
      u"<base href=\"file:///home/u/out/\" target=\"_self\"></head>\n"
      u"<body><img src=\"file:///home/u/out/pic.gif\" alt=\"\"><a href=\"file:///tmp/brv-1/html.html#n1\">1</a> "
      u"<a href=\"file:///home/u/out/page2.html\">2</a>\n"
      u"<!-- <img src=\"commented.gif\"> -->"
      u"<script>var s = '<img src=\"inscript.gif\">';</script></body></html>";
  EXPECT_EQ(r.Html, want);
}

// A page that already has a BASE is returned unchanged, since its links resolve against that base.
// A page without a head gets the BASE element at its very start, ahead of the rewritten links.
TEST(LinkRewriting, OwnBaseIsKeptAndHeadlessPagesGetOne) {
  const std::u16string with_base = u"<html><head><base href=\"http://x.org/d/\"></head><a href=\"#a\">a</a></html>";
  const TLinkRewriteResult kept = RewriteDocumentLinks(with_base, kSource, kTempFolder, kTempFile);
  EXPECT_TRUE(kept.HadBase);
  EXPECT_FALSE(kept.BaseAdded);
  EXPECT_EQ(kept.Html, with_base);  // "#a" resolves against the page's own base: not ours

  const TLinkRewriteResult headless = RewriteDocumentLinks(u"<p><img src=a.png></p>", kSource, kTempFolder, kTempFile);
  EXPECT_EQ(headless.Html,
            u"<base href=\"file:///home/u/out/\" target=\"_self\"><p><img src=\"file:///home/u/out/a.png\"></p>");
}

}  // namespace
}  // namespace brv
