#pragma once
// Every published property on which two option objects differ (dotted paths), and a way to
// move every value of an object away from where it was.
#include <string>
#include <vector>

#include "options/property.h"

namespace brv::testing {

inline void CollectDifferences(const Persistent& a, const Persistent& b, const std::string& path,
                               std::vector<std::string>& out) {
  if (a.GetClassInfo().name() != b.GetClassInfo().name()) {
    out.push_back(path + "<class>");
    return;
  }
  if (auto* la = shape_cast<WideStringList>(&a)) {
    if (la->items != shape_cast<WideStringList>(&b)->items) out.push_back(path);
    return;
  }
  if (auto* la = shape_cast<ObjectList>(&a)) {
    auto* lb = shape_cast<ObjectList>(&b);
    if (la->Count() != lb->Count()) {
      out.push_back(path + "<count>");
      return;
    }
    for (size_t i = 0; i < la->Count(); ++i) {
      const std::string item = path + "[" + std::to_string(i) + "]";
      if (!la->Item(i) || !lb->Item(i)) {
        if (la->Item(i) != lb->Item(i)) out.push_back(item);
        continue;
      }
      CollectDifferences(*la->Item(i), *lb->Item(i), item, out);
    }
    return;
  }
  for (const PropInfo* p : a.GetClassInfo().properties()) {
    if (!p->readable()) continue;
    const std::string name = path.empty() ? p->name : path + "." + p->name;
    switch (p->kind) {
      case PropKind::Float:
        if (p->get_float(a) != p->get_float(b)) out.push_back(name);
        break;
      case PropKind::AnsiString:
        if (p->get_ansi(a) != p->get_ansi(b)) out.push_back(name);
        break;
      case PropKind::WideString:
        if (p->get_wide(a) != p->get_wide(b)) out.push_back(name);
        break;
      case PropKind::AnsiStringList:
      case PropKind::WideStringList:
      case PropKind::Object:
      case PropKind::Collection:
      case PropKind::ObjectList: {
        const Persistent* oa = p->get_object(a);
        const Persistent* ob = p->get_object(b);
        if (oa && ob) CollectDifferences(*oa, *ob, name, out);
        break;
      }
      default:
        if (p->get_ordinal(a) != p->get_ordinal(b)) out.push_back(name);
        break;
    }
  }
}

inline std::vector<std::string> Differences(const Persistent& a, const Persistent& b) {
  std::vector<std::string> out;
  CollectDifferences(a, b, "", out);
  return out;
}

// Changes every writable simple value (Booleans flipped, numbers and enumerations moved on by
// one, texts extended), and the items of lists, so a value the dialog fails to write shows.
inline void Perturb(Persistent& o) {
  if (auto* list = shape_cast<WideStringList>(&o)) {
    list->Add(u"perturbed", 0);
    return;
  }
  if (auto* list = shape_cast<ObjectList>(&o)) {
    for (size_t i = 0; i < list->Count(); ++i)
      if (list->Item(i)) Perturb(*list->Item(i));
    return;
  }
  for (const PropInfo* p : o.GetClassInfo().properties()) {
    if (!p->readable()) continue;
    if (p->name.rfind("Enc", 0) == 0) continue;  // enciphered passwords: set through the plain ones
    switch (p->kind) {
      case PropKind::Boolean:
        if (p->writable()) p->set_ordinal(o, 1 - p->get_ordinal(o));
        break;
      case PropKind::Integer:
      case PropKind::Cardinal:
        if (p->writable()) p->set_ordinal(o, p->get_ordinal(o) == p->max_value ? p->min_value : p->get_ordinal(o) + 1);
        break;
      case PropKind::Enumeration:
        if (p->writable()) p->set_ordinal(o, (p->get_ordinal(o) + 1) % (p->max_value + 1));
        break;
      case PropKind::Set:
        if (p->writable()) p->set_ordinal(o, p->get_ordinal(o) ^ 2);
        break;
      case PropKind::WideString:
        if (p->writable()) {
          try {
            p->set_wide(o, p->get_wide(o) + u"x");
          } catch (...) {
            // A value its setter refuses (a pattern that no longer compiles) stays.
          }
        }
        break;
      case PropKind::AnsiString:
        if (p->writable()) p->set_ansi(o, p->get_ansi(o) + "x");
        break;
      case PropKind::AnsiStringList:
      case PropKind::WideStringList:
      case PropKind::Object:
      case PropKind::Collection:
      case PropKind::ObjectList:
        if (Persistent* child = p->get_object(o)) Perturb(*child);
        break;
      default: break;
    }
  }
}

}  // namespace brv::testing
