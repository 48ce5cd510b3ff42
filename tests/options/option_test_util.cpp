#include "option_test_util.h"

#include <stdexcept>

#include "platform/strings.h"

namespace brv_test {

using namespace brv;

namespace {

std::string Ordinal(const PropInfo& p, int64_t v) {
  switch (p.kind) {
    case PropKind::Boolean: return v ? "True" : "False";
    case PropKind::Enumeration:
      return v >= 0 && static_cast<size_t>(v) < p.enum_type->identifiers.size()
                 ? p.enum_type->identifiers[static_cast<size_t>(v)]
                 : "?" + std::to_string(v);
    case PropKind::Set: {
      std::string out;
      for (size_t i = 0; i < p.enum_type->identifiers.size(); ++i)
        if (v & (int64_t{1} << i)) out += (out.empty() ? "" : ",") + p.enum_type->identifiers[i];
      return out;
    }
    default: return std::to_string(v);
  }
}

}  // namespace

std::string PropText(const Persistent& obj, const std::string& path) {
  size_t dot = path.find('.');
  std::string head = path.substr(0, dot);
  if (auto* list = dynamic_cast<const ObjectList*>(&obj)) {
    if (head == "Count") return std::to_string(list->Count());
    size_t i = std::stoul(head);
    if (i >= list->Count() || !list->Item(i)) throw std::out_of_range(path);
    return dot == std::string::npos ? list->Item(i)->ClassName() : PropText(*list->Item(i), path.substr(dot + 1));
  }
  if (auto* list = dynamic_cast<const WideStringList*>(&obj)) {
    if (head == "Count") return std::to_string(list->Count());
    if (head == "Delimiter") return to_utf8(std::u16string(1, list->delimiter));
    return to_utf8((*list)[std::stoul(head)]);
  }
  const PropInfo* p = obj.GetClassInfo().find_property(head);
  if (!p || !p->readable()) throw std::out_of_range("no readable property " + path);
  if (p->is_class_typed()) {
    Persistent* sub = p->get_object(obj);
    if (!sub) return "<nil>";
    return dot == std::string::npos ? sub->ClassName() : PropText(*sub, path.substr(dot + 1));
  }
  switch (p->kind) {
    case PropKind::Float: return std::to_string(p->get_float(obj));
    case PropKind::AnsiString: return p->get_ansi(obj);
    case PropKind::WideString: return to_utf8(p->get_wide(obj));
    default: return Ordinal(*p, p->get_ordinal(obj));
  }
}

void Perturb(Persistent& obj, const std::initializer_list<std::string>& skip) {
  if (auto* list = dynamic_cast<ObjectList*>(&obj)) {
    for (size_t i = 0; i < list->Count(); ++i)
      if (list->Item(i)) Perturb(*list->Item(i), skip);
  }
  if (auto* list = dynamic_cast<WideStringList*>(&obj)) list->Add(u"extra item", 7);
  if (auto* list = dynamic_cast<StringList*>(&obj)) list->Add("extra item", 7);
  for (const PropInfo* p : obj.GetClassInfo().properties()) {
    bool skipped = false;
    for (const auto& s : skip) skipped = skipped || s == p->name;
    if (skipped || !p->readable()) continue;
    if (p->is_class_typed()) {
      if (Persistent* sub = p->get_object(obj)) Perturb(*sub, skip);
      continue;
    }
    if (!p->writable()) continue;
    switch (p->kind) {
      case PropKind::Float: p->set_float(obj, p->get_float(obj) + 0.5); break;
      case PropKind::AnsiString: p->set_ansi(obj, p->get_ansi(obj) + "a"); break;
      case PropKind::WideString: p->set_wide(obj, p->get_wide(obj) + u"x\u00e9"); break;
      case PropKind::Boolean: p->set_ordinal(obj, !p->get_ordinal(obj)); break;
      case PropKind::Enumeration:
        p->set_ordinal(obj, (p->get_ordinal(obj) + 1) % static_cast<int64_t>(p->enum_type->identifiers.size()));
        break;
      case PropKind::Set: p->set_ordinal(obj, p->get_ordinal(obj) ^ 1); break;
      default: {
        int64_t v = p->get_ordinal(obj);
        p->set_ordinal(obj, v < p->max_value ? v + 1 : v - 1);
        break;
      }
    }
  }
}

}  // namespace brv_test
