/*
 * Scans HTML text for tags without building a tree and edits link values in place by their
 * offsets. ScanHtmlTags finds each tag's name and attributes with their value positions, skipping
 * comments and the bodies of script and style. RewriteLinkUrl decides one link's new value.
 * RewriteDocumentLinks collects those edits, plus an inserted BASE element, and applies them from
 * the end of the text backward. Tag and attribute names are compared in ASCII lower case.
 */
#include "ui/viewer/link_rewriting.h"

#include <algorithm>

#include "services/debug_trace.h"

namespace brv {

namespace {

char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// An empty prefix never matches, so an empty folder or file URL makes every test built on it
// false.
bool StartsWithNoCase(std::u16string_view s, std::u16string_view prefix) {
  if (prefix.empty() || s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (Lower(s[i]) != Lower(prefix[i])) return false;
  return true;
}

// A scheme ("mailto:", "data:", "C:") makes a URL absolute, also without "//".
bool HasScheme(std::u16string_view url) {
  // A scheme is a letter followed by letters, digits, "+", "-" or "." up to a ":". "mailto:x" and
  // "C:\a" have one; ":x", "img/a.png" and "a b:c" have none.
  for (size_t i = 0; i < url.size(); ++i) {
    const char16_t c = url[i];
    if (c == u':') return i > 0;
    const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    if (!letter && (i == 0 || !((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.'))) return false;
  }
  return false;
}

// A URL is absolute when it holds "://" or "file:/", has ":/" at index 1 as in "C:/x", or has any
// scheme. "pics/a.png" and "../a.png" are relative.
bool IsRelative(std::u16string_view url) {
  return url.find(u"://") == std::u16string_view::npos && url.find(u"file:/") == std::u16string_view::npos &&
         !(url.size() >= 3 && url.substr(1, 2) == u":/") && !HasScheme(url);
}

bool IsAsciiAlpha(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f'; }
// A name runs up to whitespace, ">", "/", "=" or "<", so "<br/>" gives the name "br".
bool IsNameChar(char16_t c) { return !IsSpace(c) && c != u'>' && c != u'/' && c != u'=' && c != u'<'; }

// The end of a raw-text element (script, style): the position of its end tag.
size_t RawTextEnd(std::u16string_view html, size_t from, std::u16string_view name) {
  // An end tag counts only when the name is followed by whitespace, ">", "/" or the end of the
  // text, so "</scripts" does not end a script. With no end tag, the rest of the text is raw.
  for (size_t i = html.find(u"</", from); i != std::u16string_view::npos; i = html.find(u"</", i + 2)) {
    if (StartsWithNoCase(html.substr(i + 2), name)) {
      const size_t after = i + 2 + name.size();
      if (after >= html.size() || IsSpace(html[after]) || html[after] == u'>' || html[after] == u'/') return i;
    }
  }
  return html.size();
}

// Parses the tag starting at "<"; nullopt when it is no tag (a lone "<").
std::optional<THtmlTag> ParseTag(std::u16string_view html, size_t start) {
  // For <a href=x.html> the name is "a", and href has ValuePos at "x", ValueLen 6 and no quote. A
  // quoted value runs to the matching quote even past ">"; an unclosed one runs to the end of the
  // text.
  size_t i = start + 1;
  const bool closing = i < html.size() && html[i] == u'/';
  if (closing) ++i;
  // Only a letter or "!" may follow "<" or "</", so "a < b" and "<3" are not tags.
  if (i >= html.size() || !(IsAsciiAlpha(html[i]) || html[i] == u'!')) return std::nullopt;
  THtmlTag tag;
  tag.Start = start;
  if (closing) tag.Name = u"/";
  while (i < html.size() && IsNameChar(html[i])) tag.Name += Lower(html[i++]);
  while (i < html.size() && html[i] != u'>') {
    if (IsSpace(html[i]) || html[i] == u'/') {
      ++i;
      continue;
    }
    THtmlAttr attr;
    while (i < html.size() && IsNameChar(html[i])) attr.Name += Lower(html[i++]);
    if (attr.Name.empty()) {  // a stray "=" or "<"
      ++i;
      continue;
    }
    // Whitespace is looked past for an "=", but i stays before it when none is found, so the next
    // attribute name is read from there.
    size_t j = i;
    while (j < html.size() && IsSpace(html[j])) ++j;
    if (j < html.size() && html[j] == u'=') {
      ++j;
      while (j < html.size() && IsSpace(html[j])) ++j;
      attr.HasValue = true;
      if (j < html.size() && (html[j] == u'"' || html[j] == u'\'')) {
        attr.Quote = html[j];
        const size_t close = html.find(attr.Quote, j + 1);
        attr.ValuePos = j + 1;
        attr.ValueLen = (close == std::u16string_view::npos ? html.size() : close) - attr.ValuePos;
        i = close == std::u16string_view::npos ? html.size() : close + 1;
      } else {
        attr.ValuePos = j;
        while (j < html.size() && !IsSpace(html[j]) && html[j] != u'>') ++j;
        attr.ValueLen = j - attr.ValuePos;
        i = j;
      }
    }
    tag.Attrs.push_back(std::move(attr));
  }
  // An unclosed tag ends at the end of the text.
  tag.End = std::min(html.size(), i + 1);
  return tag;
}

// Replaces len characters at pos with text; a len of 0 inserts.
struct Edit {
  size_t pos, len;
  std::u16string text;
};

void Trace(const char16_t* text) { DebugOut(text); }

}  // namespace

const THtmlAttr* THtmlTag::Attr(std::u16string_view name) const {
  for (const auto& a : Attrs)
    if (a.Name == name) return &a;
  return nullptr;
}

// An unclosed comment ends the scan, and a "<" that starts no tag is skipped by one character.
// After script or style the scan jumps to the end tag, which is then parsed as an ordinary tag.
std::vector<THtmlTag> ScanHtmlTags(std::u16string_view html) {
  std::vector<THtmlTag> tags;
  size_t i = 0;
  while ((i = html.find(u'<', i)) != std::u16string_view::npos) {
    if (html.substr(i, 4) == u"<!--") {
      const size_t end = html.find(u"-->", i + 4);
      i = end == std::u16string_view::npos ? html.size() : end + 3;
      continue;
    }
    auto tag = ParseTag(html, i);
    if (!tag) {
      ++i;
      continue;
    }
    i = tag->End;
    const std::u16string name = tag->Name;
    tags.push_back(std::move(*tag));
    if (name == u"script" || name == u"style") i = RawTextEnd(html, i, name);
  }
  return tags;
}

bool UrlToBeRewritten(std::u16string_view url, std::u16string_view temp_folder_url,
                      std::u16string_view temp_file_url) {
  if (url.empty() || url[0] == u'#' || url.substr(0, 11) == u"javascript:") return false;
  return IsRelative(url) || (StartsWithNoCase(url, temp_folder_url) && !StartsWithNoCase(url, temp_file_url));
}

std::optional<std::u16string> RewriteLinkUrl(TLinkKind kind, std::u16string_view url,
                                             std::u16string_view source_folder_url,
                                             std::u16string_view temp_folder_url,
                                             std::u16string_view temp_file_url) {
  if (UrlToBeRewritten(url, temp_folder_url, temp_file_url)) {
    std::u16string rest(StartsWithNoCase(url, temp_folder_url) ? url.substr(temp_folder_url.size()) : url);
    if (kind == lkAnchor && !rest.empty() && rest[0] == u'#') return std::u16string(temp_file_url) + rest;
    if (kind != lkAnchor && !rest.empty() && rest[0] == u'#') return rest;
    return std::u16string(source_folder_url) + rest;
  }
  if (kind == lkAnchor && StartsWithNoCase(url, source_folder_url) && url.size() > source_folder_url.size()) {
    const char16_t next = url[source_folder_url.size()];
    if (next == u'#' || next == u'?') return std::u16string(temp_file_url) + std::u16string(url.substr(source_folder_url.size()));
  }
  return std::nullopt;
}

TLinkRewriteResult RewriteDocumentLinks(std::u16string_view html, std::u16string_view source_folder_url,
                                        std::u16string_view temp_folder_url, std::u16string_view temp_file_url,
                                        unsigned kinds) {
  TLinkRewriteResult result;
  const std::vector<THtmlTag> tags = ScanHtmlTags(html);
  const THtmlTag* base = nullptr;
  const THtmlTag *head = nullptr, *head_end = nullptr, *html_tag = nullptr, *doctype = nullptr;
  // Only the first of each tag is kept, and a BASE without href is passed over.
  for (const auto& t : tags) {
    if (t.Name == u"base" && !base && t.Attr(u"href")) base = &t;
    else if (t.Name == u"head" && !head) head = &t;
    else if (t.Name == u"/head" && !head_end) head_end = &t;
    else if (t.Name == u"html" && !html_tag) html_tag = &t;
    else if (t.Name == u"!doctype" && !doctype) doctype = &t;
  }
  // In-page links resolve against the text's own BASE, else against the one added here.
  std::u16string anchor_base(source_folder_url);
  if (base) {
    const THtmlAttr* href = base->Attr(u"href");
    anchor_base = std::u16string(html.substr(href->ValuePos, href->ValueLen));
    const size_t cut = anchor_base.find_first_of(u"#?");
    if (cut != std::u16string::npos) anchor_base.resize(cut);
  }

  std::vector<Edit> edits;
  for (const auto& t : tags) {
    TLinkKind kind;
    const char16_t* attr_name;
    if (t.Name == u"img") kind = lkImg, attr_name = u"src";
    else if (t.Name == u"a") kind = lkAnchor, attr_name = u"href";
    else if (t.Name == u"script") kind = lkScript, attr_name = u"src";
    else if (t.Name == u"link") kind = lkLink, attr_name = u"href";
    else continue;
    if (!(kinds & kind)) continue;
    const THtmlAttr* a = t.Attr(attr_name);
    if (!a || !a->HasValue) continue;
    const std::u16string value(html.substr(a->ValuePos, a->ValueLen));
    std::u16string seen = value;
    if (kind == lkAnchor && !value.empty() && (value[0] == u'#' || value[0] == u'?')) seen = anchor_base + value;
    auto rewritten = RewriteLinkUrl(kind, seen, source_folder_url, temp_folder_url, temp_file_url);
    // A value that would come out unchanged makes no edit.
    if (!rewritten || *rewritten == value) continue;
    // An unquoted value gets double quotes around the new URL, so characters such as spaces in it
    // stay inside one value.
    if (a->Quote) edits.push_back({a->ValuePos, a->ValueLen, *rewritten});
    else edits.push_back({a->ValuePos, a->ValueLen, u"\"" + *rewritten + u"\""});
  }

  result.HadBase = base != nullptr;
  result.HadHead = head != nullptr || head_end != nullptr;
  if (base) {
    Trace(u"\"BASE\" element found");
  } else {
    Trace(u"No \"BASE\" element found!");
    const std::u16string element = u"<base href=\"" + std::u16string(source_folder_url) + u"\" target=\"_self\">";
    // With no head, html or doctype tag, the BASE goes at position 0.
    size_t at = 0;
    if (head_end) at = head_end->Start;       // appended to the head
    else if (head) at = head->End;
    else if (html_tag) at = html_tag->End;    // the head the parser implies
    else if (doctype) at = doctype->End;
    if (result.HadHead) Trace(u"\"HEAD\" element found!");
    else Trace(u"No \"HEAD\" element found!");
    edits.push_back({at, 0, element});
    result.BaseAdded = true;
    Trace(u"\"BASE\" element created");
  }
  // Applying edits from the highest position down keeps the stored positions of the edits still to
  // come valid.
  std::sort(edits.begin(), edits.end(), [](const Edit& x, const Edit& y) { return x.pos > y.pos; });
  result.Html = std::u16string(html);
  for (const auto& e : edits) result.Html.replace(e.pos, e.len, e.text);
  return result;
}

}  // namespace brv
