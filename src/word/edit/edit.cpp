#include "word/edit/edit.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/strings.h"
#include "word/error.h"

namespace word::edit {

using story::Story;
using xml::Ns;

namespace {

bool is_w(const xml::NsMap& ns, pugi::xml_node n, const char* local) { return xml::is(ns, n, Ns::W, local); }

void set_preserve(pugi::xml_node t) {
  if (!t.attribute("xml:space")) t.append_attribute("xml:space") = "preserve";
  else t.attribute("xml:space").set_value("preserve");
}

bool run_is_empty(const xml::NsMap& ns, pugi::xml_node r) {
  for (pugi::xml_node c = r.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && !is_w(ns, c, "rPr")) return false;
  return true;
}

// The byte offset in well-formed UTF-8 text where its UTF-16 unit `k` begins, or npos
// when a malformed sequence comes first (the decoder's replacements then decide) or k
// falls inside a pair. Found in place: a paragraph of thousands of links splits one
// long text thousands of times.
size_t utf16_unit_offset(std::string_view text, size_t k) {
  size_t at = 0, units = 0;
  const auto cont = [&](size_t i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
    const auto c = static_cast<unsigned char>(at + i < text.size() ? text[at + i] : 0);
    return c >= lo && c <= hi;
  };
  while (units < k) {
    // Eight ASCII bytes at a time: most text is.
    if (k - units >= 8 && text.size() - at >= 8) {
      uint64_t word = 0;
      std::memcpy(&word, text.data() + at, 8);
      if ((word & 0x8080808080808080u) == 0) {
        at += 8;
        units += 8;
        continue;
      }
    }
    if (at >= text.size()) return std::string_view::npos;
    const auto b = static_cast<unsigned char>(text[at]);
    size_t len = 0, n = 1;
    if (b < 0x80) len = 1;
    else if (b >= 0xC2 && b <= 0xDF && cont(1)) len = 2;
    else if (b >= 0xE0 && b <= 0xEF && cont(1, b == 0xE0 ? 0xA0 : 0x80, b == 0xED ? 0x9F : 0xBF) && cont(2)) len = 3;
    else if (b >= 0xF0 && b <= 0xF4 && cont(1, b == 0xF0 ? 0x90 : 0x80, b == 0xF4 ? 0x8F : 0xBF) && cont(2) && cont(3))
      len = 4, n = 2;
    if (len == 0 || units + n > k) return std::string_view::npos;
    at += len;
    units += n;
  }
  return at;
}

// Splits run r so that `child` (a direct child) starts a run; returns that run.
pugi::xml_node split_run_before(const xml::NsMap& ns, pugi::xml_node r, pugi::xml_node child) {
  bool first = true;
  for (pugi::xml_node c = r.first_child(); c && c != child; c = c.next_sibling())
    if (c.type() == pugi::node_element && !is_w(ns, c, "rPr")) first = false;
  if (first) return r;
  pugi::xml_node nr = r.parent().insert_child_after(r.name(), r);
  for (pugi::xml_attribute a : r.attributes()) nr.append_attribute(a.name()) = a.value();
  if (pugi::xml_node rpr = xml::child(ns, r, Ns::W, "rPr")) nr.append_copy(rpr);
  for (pugi::xml_node c = child; c;) {
    pugi::xml_node next = c.next_sibling();
    nr.append_move(c);
    c = next;
  }
  return nr;
}

// The child of a run (or of the paragraph-level container) that holds `node`.
pugi::xml_node run_level_item(const xml::NsMap& ns, pugi::xml_node node, pugi::xml_node paragraph) {
  pugi::xml_node item = node;
  while (item.parent() && item.parent() != paragraph && !is_w(ns, item.parent(), "r")) item = item.parent();
  return item;
}

void remove_item(const xml::NsMap& ns, pugi::xml_node item) {
  pugi::xml_node parent = item.parent();
  parent.remove_child(item);
  if (is_w(ns, parent, "r") && run_is_empty(ns, parent)) parent.parent().remove_child(parent);
}

}  // namespace

InsertPoint locate(model::DocModel& m, int id, int32_t p) {
  Story& s = m.story(id);
  const xml::NsMap& ns = *s.ns;
  int32_t pi = s.para_at(p);
  const story::Para& para = s.paras[pi];
  if (!is_w(ns, para.node, "p")) throw_not_available("at this position.");
  if (p >= para.end - 1) return {para.node, {}, para.node};
  int32_t si = s.seg_at(p);
  if (si < 0) return {para.node, {}, para.node};
  const story::Seg& g = s.segs[si];
  if (g.kind == story::SegKind::Synthetic) throw_not_available("inside a field code.");
  pugi::xml_node node = g.node;
  if (g.kind == story::SegKind::FieldChar && !is_w(ns, node, "fldChar")) {
    // A generated field stands for an element: only its start can take new content.
    for (const auto& f : s.fields)
      if (f.node == node && f.begin == p) return {node.parent(), node, para.node};
    throw_not_available("inside a field.");
  }
  if (g.kind == story::SegKind::Text && p > g.start) {
    pugi::xml_node t = node;
    pugi::xml_node r = t.parent();
    const std::string_view all = t.text().get();
    const size_t k = static_cast<size_t>(p - g.start);
    std::string head, tail;
    if (const size_t cut = utf16_unit_offset(all, k); cut != std::string_view::npos) {
      head = all.substr(0, cut);
      tail = all.substr(cut);
    } else {
      const std::u16string text = brv::from_utf8(all);
      head = brv::to_utf8(text.substr(0, std::min(k, text.size())));
      tail = brv::to_utf8(text.substr(std::min(k, text.size())));
    }
    pugi::xml_node nr = r.parent().insert_child_after(r.name(), r);
    for (pugi::xml_attribute a : r.attributes()) nr.append_attribute(a.name()) = a.value();
    if (pugi::xml_node rpr = xml::child(ns, r, Ns::W, "rPr")) nr.append_copy(rpr);
    pugi::xml_node nt = nr.append_child(t.name());
    set_preserve(nt);
    nt.text().set(tail.c_str(), tail.size());
    for (pugi::xml_node c = t.next_sibling(); c;) {
      pugi::xml_node next = c.next_sibling();
      nr.append_move(c);
      c = next;
    }
    t.text().set(head.c_str(), head.size());
    set_preserve(t);
    return {nr.parent(), nr, para.node};
  }
  pugi::xml_node item = run_level_item(ns, node, para.node);
  if (is_w(ns, item.parent(), "r")) {
    pugi::xml_node nr = split_run_before(ns, item.parent(), item);
    return {nr.parent(), nr, para.node};
  }
  return {item.parent(), item, para.node};
}

void split_texts_at(model::DocModel& m, int id, std::vector<int32_t> positions) {
  constexpr size_t kManyCuts = 8;
  Story& s = m.story(id);
  const xml::NsMap& ns = *s.ns;
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  // The cuts inside each text, as unit offsets from its start, in order.
  std::vector<std::pair<int32_t, std::vector<size_t>>> texts;  // seg index, offsets
  for (int32_t p : positions) {
    if (p <= 0 || p >= s.length()) continue;
    const story::Para& para = s.paras[s.para_at(p)];
    if (!is_w(ns, para.node, "p") || p >= para.end - 1) continue;
    const int32_t si = s.seg_at(p);
    if (si < 0 || s.segs[si].kind != story::SegKind::Text || p <= s.segs[si].start) continue;
    if (texts.empty() || texts.back().first != si) texts.push_back({si, {}});
    texts.back().second.push_back(static_cast<size_t>(p - s.segs[si].start));
  }
  bool split = false;
  std::set<const void*> done;
  for (const auto& [si, cuts] : texts) {
    pugi::xml_node t = s.segs[si].node;
    if (cuts.size() < kManyCuts || !done.insert(t.internal_object()).second) continue;
    const std::string_view all = t.text().get();
    std::vector<size_t> bytes;  // the cuts as byte offsets, found in one pass
    size_t at = 0, unit = 0;
    for (size_t k : cuts) {
      const size_t step = utf16_unit_offset(all.substr(at), k - unit);
      if (step == std::string_view::npos) break;
      at += step;
      unit = k;
      bytes.push_back(at);
    }
    if (bytes.size() != cuts.size()) continue;  // left to locate(), which copes with any text
    pugi::xml_node r = t.parent();
    pugi::xml_node after = r;
    for (size_t i = 0; i < bytes.size(); ++i) {
      const size_t end = i + 1 < bytes.size() ? bytes[i + 1] : all.size();
      pugi::xml_node nr = r.parent().insert_child_after(r.name(), after);
      for (pugi::xml_attribute a : r.attributes()) nr.append_attribute(a.name()) = a.value();
      if (pugi::xml_node rpr = xml::child(ns, r, Ns::W, "rPr")) nr.append_copy(rpr);
      pugi::xml_node nt = nr.append_child(t.name());
      set_preserve(nt);
      nt.text().set(all.data() + bytes[i], end - bytes[i]);
      after = nr;
    }
    for (pugi::xml_node c = t.next_sibling(); c;) {
      pugi::xml_node next = c.next_sibling();
      after.append_move(c);
      c = next;
    }
    const std::string head(all.substr(0, bytes.front()));
    t.text().set(head.c_str(), head.size());
    set_preserve(t);
    split = true;
  }
  if (!split) return;
  m.package().mark_dirty(s.part);
  m.rebuild(id);
}

pugi::xml_node rpr_before(model::DocModel& m, int id, int32_t p) {
  Story& s = m.story(id);
  const xml::NsMap& ns = *s.ns;
  int32_t pi = s.para_at(p);
  for (int32_t q : {p - 1, p}) {
    if (q < s.paras[pi].start || q >= s.paras[pi].end - 1) continue;
    int32_t si = s.seg_at(q);
    if (si < 0) continue;
    pugi::xml_node n = s.segs[si].node;
    for (; n && n != s.paras[pi].node; n = n.parent())
      if (is_w(ns, n, "r")) return xml::child(ns, n, Ns::W, "rPr");
  }
  return {};
}

pugi::xml_node new_run(model::DocModel& m, int id, const InsertPoint& at, pugi::xml_node rpr) {
  const xml::NsMap& ns = *m.story(id).ns;
  std::string name = xml::qname(ns, Ns::W, "r");
  pugi::xml_node parent = at.parent;
  pugi::xml_node r = at.before ? parent.insert_child_before(name.c_str(), at.before)
                               : parent.append_child(name.c_str());
  if (rpr) r.append_copy(rpr);
  return r;
}

void finish_insert(model::DocModel& m, int id, int32_t p, int32_t n) {
  m.package().mark_dirty(m.story(id).part);
  m.rebuild(id);
  m.formatting_changed();
  m.adjust_insert(id, p, n);
  m.content_changed();
}

void finish_delete(model::DocModel& m, int id, int32_t p, int32_t n) {
  m.package().mark_dirty(m.story(id).part);
  m.rebuild(id);
  m.formatting_changed();
  m.adjust_delete(id, p, n);
  m.content_changed();
}

void insert_text(model::DocModel& m, int id, int32_t p, const std::u16string& text) {
  if (text.empty()) return;
  const xml::NsMap& ns = *m.story(id).ns;
  pugi::xml_node rpr = rpr_before(m, id, p);
  pugi::xml_node rpr_copy;
  pugi::xml_document holder;
  if (rpr) rpr_copy = holder.append_copy(rpr);
  InsertPoint at = locate(m, id, p);
  pugi::xml_node r = new_run(m, id, at, rpr_copy);
  std::u16string chunk;
  auto flush = [&] {
    if (chunk.empty()) return;
    pugi::xml_node t = r.append_child(xml::qname(ns, Ns::W, "t").c_str());
    set_preserve(t);
    t.text().set(brv::to_utf8(chunk).c_str());
    chunk.clear();
  };
  int32_t n = 0;
  for (char16_t c : text) {
    if (c == 13 || c == 7) continue;  // structure characters are not plain text
    ++n;
    if (c == 9) {
      flush();
      r.append_child(xml::qname(ns, Ns::W, "tab").c_str());
    } else if (c == 11) {
      flush();
      r.append_child(xml::qname(ns, Ns::W, "br").c_str());
    } else {
      chunk += c;
    }
  }
  flush();
  finish_insert(m, id, p, n);
}

void delete_range(model::DocModel& m, int id, int32_t start, int32_t end) {
  Story& s = m.story(id);
  const xml::NsMap& ns = *s.ns;
  end = std::min(end, s.length() - 1);  // the story's last mark stays
  if (start >= end) return;
  auto inside = [&](int32_t p) { return p >= start && p < end; };
  std::vector<std::pair<int32_t, int32_t>> gone;  // spans removed with their element
  std::vector<pugi::xml_node> removals;
  for (const auto& f : s.fields) {
    bool b = inside(f.begin), e = inside(f.end);
    if (b != e) throw_cannot_delete();
    if (!b && f.sep >= 0 && inside(f.sep)) throw_cannot_delete();
    if (b && e && f.source != story::FieldSource::Complex) {
      bool nested = false;
      for (auto [a, z] : gone) nested = nested || (f.begin >= a && f.end < z);
      if (!nested) {
        gone.push_back({f.begin, f.end + 1});
        removals.push_back(f.node);
      }
    }
  }
  for (const auto& t : s.tables) {
    int32_t a = s.paras[t.first_para].start, z = s.paras[t.last_para].end;
    bool covered = a >= start && z <= end;
    bool touches = a < end && z > start;
    if (touches && !covered) throw_cannot_delete();
    if (covered && t.parent_cell < 0) {
      gone.push_back({a, z});
      removals.push_back(t.tbl);
    }
  }
  auto in_gone = [&](int32_t p) {
    for (auto [a, z] : gone)
      if (p >= a && p < z) return true;
    return false;
  };
  std::vector<int32_t> joins;
  struct Cut {
    pugi::xml_node node;
    int32_t from, to;  // offsets in the node's text
  };
  std::vector<Cut> cuts;
  std::vector<pugi::xml_node> notes_to_drop;
  for (size_t i = 0; i < s.paras.size(); ++i) {
    const auto& p = s.paras[i];
    if (!inside(p.end - 1) || in_gone(p.end - 1)) continue;
    if (p.kind == story::EndKind::Cell || p.kind == story::EndKind::Row) throw_cannot_delete();
    if (i + 1 >= s.paras.size() || !is_w(ns, s.paras[i + 1].node, "p") ||
        s.paras[i + 1].node.parent() != p.node.parent())
      throw_cannot_delete();
    joins.push_back(static_cast<int32_t>(i));
  }
  for (int32_t si = std::max(0, s.seg_at(start)); si < static_cast<int32_t>(s.segs.size()); ++si) {
    const auto& g = s.segs[si];
    if (g.start >= end) break;
    if (g.start + g.len <= start) continue;
    if (in_gone(g.start)) continue;
    if (g.kind == story::SegKind::Synthetic) throw_cannot_delete();
    if (g.kind == story::SegKind::Text || g.kind == story::SegKind::Math) {
      int32_t a = std::max(start, g.start) - g.start, z = std::min(end, g.start + g.len) - g.start;
      cuts.push_back({g.node, a, z});
      continue;
    }
    int32_t pi = s.para_at(g.start);
    if (g.node == s.paras[pi].node || g.node.type() == pugi::node_null) continue;  // marks: joined below
    if (is_w(ns, g.node, "footnoteReference") || is_w(ns, g.node, "endnoteReference")) notes_to_drop.push_back(g.node);
    removals.push_back(run_level_item(ns, g.node, s.paras[pi].node));
  }
  for (const auto& c : cuts) {
    std::u16string text = brv::from_utf8(c.node.text().get());
    text.erase(static_cast<size_t>(c.from), static_cast<size_t>(c.to - c.from));
    if (text.empty() && is_w(ns, c.node.parent(), "r")) {
      removals.push_back(c.node);
    } else {
      c.node.text().set(brv::to_utf8(text).c_str());
      set_preserve(c.node);
    }
  }
  for (pugi::xml_node n : notes_to_drop) {
    bool endnote = is_w(ns, n, "endnoteReference");
    std::string nid = xml::attr(ns, n, Ns::W, "id").value();
    pugi::xml_node note = m.note_element(endnote, nid);
    if (note) {
      std::string part = m.related_part(endnote ? "endnotes" : "footnotes");
      note.parent().remove_child(note);
      m.package().mark_dirty(part);
    }
  }
  std::set<const void*> removed;
  for (pugi::xml_node n : removals) {
    if (!n || removed.count(n.internal_object())) continue;
    bool under_removed = false;
    for (pugi::xml_node a = n.parent(); a; a = a.parent()) under_removed = under_removed || removed.count(a.internal_object());
    removed.insert(n.internal_object());
    if (under_removed) continue;
    if (xml::ns_of(ns, n.parent()) == Ns::MC) n = n.parent().parent();  // the whole mc:AlternateContent
    remove_item(ns, n);
  }
  // Joins last to first: the later paragraph keeps its properties.
  for (auto it = joins.rbegin(); it != joins.rend(); ++it) {
    pugi::xml_node p = s.paras[*it].node, q = s.paras[*it + 1].node;
    pugi::xml_node anchor = xml::child(ns, q, Ns::W, "pPr");
    for (pugi::xml_node c = p.first_child(); c;) {
      pugi::xml_node next = c.next_sibling();
      if (!is_w(ns, c, "pPr")) anchor = anchor ? q.insert_move_after(c, anchor) : q.prepend_move(c);
      c = next;
    }
    p.parent().remove_child(p);
  }
  finish_delete(m, id, start, end - start);
}

// --- Tracked changes -------------------------------------------------------------------

namespace {

struct Reviser {
  const xml::NsMap& ns;
  bool accept;
  std::vector<pugi::xml_node> joins;   // paragraphs to join with the next one
  std::vector<pugi::xml_node> rows;    // rows to remove
  std::vector<pugi::xml_node> cells;   // cells to remove

  void unwrap(pugi::xml_node c, bool undelete) {
    if (undelete) rename_deleted(c);
    pugi::xml_node parent = c.parent();
    for (pugi::xml_node k = c.first_child(); k;) {
      pugi::xml_node next = k.next_sibling();
      parent.insert_move_before(k, c);
      k = next;
    }
    parent.remove_child(c);
  }

  void rename_deleted(pugi::xml_node n) {
    for (pugi::xml_node k = n.first_child(); k; k = k.next_sibling()) {
      if (k.type() != pugi::node_element) continue;
      if (is_w(ns, k, "delText")) k.set_name(xml::qname(ns, Ns::W, "t").c_str());
      else if (is_w(ns, k, "delInstrText")) k.set_name(xml::qname(ns, Ns::W, "instrText").c_str());
      else rename_deleted(k);
    }
  }

  void restore_old(pugi::xml_node change) {
    pugi::xml_node parent = change.parent();
    pugi::xml_node old;
    for (pugi::xml_node k = change.first_child(); k; k = k.next_sibling())
      if (k.type() == pugi::node_element) {
        old = k;
        break;
      }
    bool ppr = is_w(ns, parent, "pPr");
    for (pugi::xml_node k = parent.first_child(); k;) {
      pugi::xml_node next = k.next_sibling();
      bool keep = k == change || (ppr && (is_w(ns, k, "rPr") || is_w(ns, k, "sectPr")));
      if (!keep) parent.remove_child(k);
      k = next;
    }
    if (old)
      for (pugi::xml_node k = old.first_child(); k; k = k.next_sibling()) parent.insert_copy_before(k, change);
    parent.remove_child(change);
  }

  void walk(pugi::xml_node n, int depth) {
    if (depth > 200) return;
    for (pugi::xml_node c = n.first_child(); c;) {
      pugi::xml_node next = c.next_sibling();
      if (c.type() != pugi::node_element) {
        c = next;
        continue;
      }
      if (xml::ns_of(ns, c) != Ns::W) {
        walk(c, depth + 1);
        c = next;
        continue;
      }
      std::string_view ln = xml::local_name(c.name());
      bool in_mark = is_w(ns, n, "rPr") && is_w(ns, n.parent(), "pPr");
      bool in_row = is_w(ns, n, "trPr");
      if (ln == "ins" || ln == "del") {
        bool ins = ln == "ins";
        if (in_mark) {
          if (ins != accept) joins.push_back(n.parent().parent());  // rejected insertion / accepted deletion
          n.remove_child(c);
        } else if (in_row) {
          if (ins != accept) rows.push_back(n.parent());
          n.remove_child(c);
        } else if (is_w(ns, n, "rPr") || is_w(ns, n, "numPr")) {
          n.remove_child(c);
        } else if (ins == accept) {
          walk(c, depth + 1);
          unwrap(c, !ins);
        } else {
          n.remove_child(c);
        }
      } else if (ln == "moveTo" || ln == "moveFrom") {
        bool keep = (ln == "moveTo") == accept;
        if (keep) {
          walk(c, depth + 1);
          unwrap(c, ln == "moveFrom");
        } else {
          n.remove_child(c);
        }
      } else if (ln.starts_with("moveFromRange") || ln.starts_with("moveToRange") ||
                 (ln.starts_with("customXml") && ln.find("Range") != std::string_view::npos)) {
        n.remove_child(c);
      } else if (ln == "rPrChange" || ln == "pPrChange" || ln == "sectPrChange" || ln == "tblPrChange" ||
                 ln == "tblPrExChange" || ln == "trPrChange" || ln == "tcPrChange" || ln == "tblGridChange" ||
                 ln == "numberingChange") {
        if (accept) n.remove_child(c);
        else restore_old(c);
      } else if (ln == "cellIns" || ln == "cellDel") {
        bool drop_cell = (ln == "cellIns") != accept;
        if (drop_cell) cells.push_back(n.parent());
        n.remove_child(c);
      } else if (ln == "cellMerge") {
        n.remove_child(c);
      } else {
        walk(c, depth + 1);
      }
      c = next;
    }
  }

  void finish() {
    for (pugi::xml_node tr : rows) {
      pugi::xml_node tbl = tr.parent();
      if (!tbl) continue;
      tbl.remove_child(tr);
      bool any = false;
      for (pugi::xml_node k = tbl.first_child(); k; k = k.next_sibling()) any = any || is_w(ns, k, "tr");
      if (!any && tbl.parent()) tbl.parent().remove_child(tbl);
    }
    for (pugi::xml_node tc : cells)
      if (tc.parent()) tc.parent().remove_child(tc);
    // Joins never cross a container boundary; later paragraphs keep their properties.
    for (auto it = joins.rbegin(); it != joins.rend(); ++it) {
      pugi::xml_node p = *it;
      if (!p.parent()) continue;
      pugi::xml_node q = p.next_sibling();
      while (q && q.type() != pugi::node_element) q = q.next_sibling();
      if (!q || !is_w(ns, q, "p")) continue;
      pugi::xml_node anchor = xml::child(ns, q, Ns::W, "pPr");
      for (pugi::xml_node k = p.first_child(); k;) {
        pugi::xml_node next = k.next_sibling();
        if (!is_w(ns, k, "pPr")) anchor = anchor ? q.insert_move_after(k, anchor) : q.prepend_move(k);
        k = next;
      }
      p.parent().remove_child(p);
    }
  }
};

void ensure_cell_paragraphs(const xml::NsMap& ns, pugi::xml_node n, int depth) {
  if (depth > 200) return;
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    if (is_w(ns, c, "tc")) {
      bool has_p = false;
      for (pugi::xml_node k = c.first_child(); k; k = k.next_sibling()) has_p = has_p || is_w(ns, k, "p");
      if (!has_p) c.append_child(xml::qname(ns, Ns::W, "p").c_str());
    }
    ensure_cell_paragraphs(ns, c, depth + 1);
  }
}

// Local names of the elements the revision pass acts on.
bool revision_element(std::string_view ln) {
  switch (ln.empty() ? '\0' : ln[0]) {
    case 'i': return ln == "ins";
    case 'd': return ln == "del";
    case 'm': return ln.starts_with("moveTo") || ln.starts_with("moveFrom");
    case 'c': return ln == "cellIns" || ln == "cellDel" || ln == "cellMerge" ||
                     (ln.starts_with("customXml") && ln.find("Range") != std::string_view::npos);
    default: return ln.ends_with("Change");
  }
}

// Bytes that end a tag's name; the prefix also ends at its colon.
constexpr std::array<bool, 256> kNameEnd = [] {
  std::array<bool, 256> t{};
  for (unsigned char c : {' ', '>', '/', '\t', '\r', '\n'}) t[c] = true;
  return t;
}();
constexpr std::array<bool, 256> kPrefixEnd = [] {
  std::array<bool, 256> t = kNameEnd;
  t[static_cast<unsigned char>(':')] = true;
  return t;
}();

// Whether two letters start "tc" or one of the revision elements' names without "Change"
// (ins, del, move..., cell..., custom...).
bool revision_pair(const char* l) {
  switch (l[0]) {
    case 'i': return l[1] == 'n';
    case 'd': return l[1] == 'e';
    case 'm': return l[1] == 'o';
    case 'c': return l[1] == 'e' || l[1] == 'u';
    case 't': return l[1] == 'c';
    default: return false;
  }
}

// Whether the tag whose '<' is at `open` is a start tag the revision pass may act on:
// a revision element or a table cell. `change`: names ending in "Change" may be one
// (else only names starting with one of five letters are).
bool tag_needs_revision_pass(const char* open, const char* end, bool change) {
  const char* p = open + 1;
  const char* local = p;  // after the first colon
  while (p < end && !kPrefixEnd[static_cast<unsigned char>(*p)]) ++p;
  if (p < end && *p == ':') local = p + 1;
  if (!change && (end - local < 2 || !revision_pair(local))) return false;
  // End tags and names of one letter are none of them; of two letters only "tc" is.
  const char* name_end = local;
  while (name_end < end && !kNameEnd[static_cast<unsigned char>(*name_end)]) ++name_end;
  const std::string_view name(local, static_cast<size_t>(name_end - local));
  if (name.size() < 2) return false;
  return name.size() == 2 ? name == "tc" : revision_element(name);
}

// Whether the text of a part has a start tag the revision pass may act on: a
// revision element or a table cell (which may lack its paragraph). Every element
// starts at a '<', so none is missed; text in comments, CDATA sections or attribute
// values may give a false yes. Names ending in "Change" may start with any letter, the
// others with one of five; nearly every part holds no "Change", and then each tag is
// passed over by the first letters of its local name.
bool text_needs_revision_pass(std::string_view text) {
  const bool change = text.find("Change") != std::string_view::npos;
  const char* const end = text.data() + text.size();
  for (const char* at = text.data(); at < end; ++at) {
    at = static_cast<const char*>(std::memchr(at, '<', static_cast<size_t>(end - at)));
    if (!at) return false;
    if (tag_needs_revision_pass(at, end, change)) return true;
  }
  return false;
}

// Whether a part has an element the revision pass may act on: a revision element or
// a table cell without its paragraph.
bool tree_needs_revision_pass(const xml::NsMap& ns, pugi::xml_node root) {
  if (!root) return false;
  for (pugi::xml_node n = root;;) {
    // The name first (text nodes have none): its local part, after the first colon, and
    // its end in one pass. Only elements count.
    const char* const name = n.name();
    const char* local = name;
    const char* end = name;
    for (; *end; ++end)
      if (*end == ':' && local == name) local = end + 1;
    const std::string_view ln(local, static_cast<size_t>(end - local));
    if (!ln.empty() && revision_element(ln) && n.type() == pugi::node_element) return true;
    if (ln == "tc" && n.type() == pugi::node_element && xml::ns_of(ns, n) == Ns::W && !xml::child(ns, n, Ns::W, "p"))
      return true;
    // Depth first, without recursion.
    if (pugi::xml_node c = n.first_child()) {
      n = c;
      continue;
    }
    for (;;) {
      if (n == root) return false;
      if (pugi::xml_node next = n.next_sibling()) {
        n = next;
        break;
      }
      n = n.parent();
    }
  }
}

// Accepts or rejects the revisions of one part; true when the tree changed.
bool revise_part(pkg::XmlPart& x, bool accept) {
  if (!tree_needs_revision_pass(x.ns, x.doc.document_element())) return false;
  Reviser rv{x.ns, accept, {}, {}, {}};
  rv.walk(x.doc.document_element(), 0);
  rv.finish();
  ensure_cell_paragraphs(x.ns, x.doc.document_element(), 0);
  return true;
}

}  // namespace

void apply_revisions(model::DocModel& m, bool accept) {
  pkg::Package& p = m.package();
  std::vector<std::string> parts = {m.main_part()};
  for (const auto& r : p.rels(m.main_part())) {
    std::string kind = pkg::rel_kind(r.type);
    if (!r.external && !r.resolved.empty() &&
        (kind == "header" || kind == "footer" || kind == "footnotes" || kind == "endnotes" || kind == "comments" ||
         kind == "styles" || kind == "numbering"))
      parts.push_back(r.resolved);
  }
  // Parts not parsed yet are revised when they first are: nothing was built from
  // them, and a part nobody reads is never parsed.
  bool changed = false;
  for (const auto& part : parts) {
    const pkg::Part* stored = p.part(part);
    if (!stored) continue;
    if (!stored->xml && stored->shared) {
      // The model reads the tree this part shares with other documents (its style
      // sheet): a revised tree of its own takes its place.
      if (!tree_needs_revision_pass(stored->shared->ns, stored->shared->doc.document_element())) continue;
      if (revise_part(*p.xml(part), accept)) {
        p.mark_dirty(part);
        changed = true;
      }
      m.styles_changed();
    } else if (!stored->xml) {
      auto revise = [accept](pkg::XmlPart& x) { return revise_part(x, accept); };
      // Parts whose text holds nothing to revise are known by their stored form:
      // documents made from one template share their styles and numbering.
      pkg::PartCache* cache = p.cache();
      std::string key;
      if (!cache || !p.stored_form(part, key)) {
        p.edit(part, {revise, text_needs_revision_pass});
        continue;
      }
      if (cache->find(pkg::PartCache::Kind::NoRevisions, key).found) continue;  // the edit would be dropped unapplied
      p.edit(part, {revise, [&p, cache, part, key = std::move(key)](std::string_view text) {
                      const bool may = text_needs_revision_pass(text);
                      // The answer stands for the key only when the text was read from the
                      // package as stored.
                      const pkg::Part* now = p.part(part);
                      if (!may && now && now->from_zip && !now->bytes && !now->dirty)
                        cache->add(pkg::PartCache::Kind::NoRevisions, key, nullptr, 0);
                      return may;
                    }});
    } else if (stored->text_test == &text_may_need_revision_pass && stored->xml->text_test_said_no && !stored->dirty) {
      // The text it was parsed from holds nothing to revise, and its tree is as parsed.
    } else if (revise_part(*stored->xml, accept)) {
      p.mark_dirty(part);
      changed = true;
    }
  }
  if (changed) {
    finish_bulk(m);
  } else {
    // Nothing to revise: the stories stand as they are.
    for (int i = 0; i < m.story_count(); ++i) m.collapse_all(i);
    m.content_changed();
  }
}

bool text_may_need_revision_pass(std::string_view text) { return text_needs_revision_pass(text); }

void finish_bulk(model::DocModel& m) {
  m.numbering_changed();
  m.rebuild_all();
  for (int i = 0; i < m.story_count(); ++i) m.collapse_all(i);
  m.content_changed();
}

}  // namespace word::edit
