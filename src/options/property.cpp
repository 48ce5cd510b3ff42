#include "options/property.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "platform/strings.h"

namespace brv {

int EnumType::ordinal(std::string_view identifier) const {
  for (size_t i = 0; i < identifiers.size(); ++i)
    if (ascii_equal_ci(identifiers[i], identifier)) return static_cast<int>(i);
  return -1;
}

ClassInfo::ClassInfo(std::string name, const ClassInfo* parent, Factory factory, std::vector<PropInfo> own)
    : name_(std::move(name)), parent_(parent), factory_(std::move(factory)), own_(std::move(own)) {
  if (parent_) all_ = parent_->all_;
  for (const PropInfo& p : own_) all_.push_back(&p);
}

bool ClassInfo::inherits_from(const ClassInfo& other) const {
  for (const ClassInfo* c = this; c; c = c->parent_)
    if (c == &other) return true;
  return false;
}

const PropInfo* ClassInfo::find_property(std::string_view name) const {
  for (const PropInfo* p : all_)
    if (ascii_equal_ci(p->name, name)) return p;
  return nullptr;
}

std::unique_ptr<Persistent> ClassInfo::create() const {
  if (!factory_) return nullptr;
  return factory_();
}

// ---- Persistent / Component ----

const ClassInfo& Persistent::StaticClassInfo() {
  static const ClassInfo info("TPersistent", nullptr, nullptr, {});
  return info;
}

namespace {

void assign_object(Persistent* dest, const Persistent* src) {
  if (dest && src && dest != src) dest->Assign(*src);
}

}  // namespace

void Persistent::Assign(const Persistent& source) {
  if (&source == this) return;
  const ClassInfo& dest_class = GetClassInfo();
  // Between objects of one class each property is its own counterpart.
  const bool same_class = &source.GetClassInfo() == &dest_class;
  for (const PropInfo* sp : source.GetClassInfo().properties()) {
    const PropInfo* dp = same_class ? sp : dest_class.find_property(sp->name);
    if (!dp || dp->kind != sp->kind || !sp->readable()) continue;
    switch (sp->kind) {
      case PropKind::Float:
        if (dp->writable()) dp->set_float(*this, sp->get_float(source));
        break;
      case PropKind::AnsiString:
        if (dp->writable()) dp->set_ansi(*this, sp->get_ansi(source));
        break;
      case PropKind::WideString:
        if (dp->writable()) dp->set_wide(*this, sp->get_wide(source));
        break;
      case PropKind::AnsiStringList:
      case PropKind::WideStringList:
      case PropKind::Object:
      case PropKind::Collection:
      case PropKind::ObjectList:
        if (dp->readable()) assign_object(dp->get_object(*this), sp->get_object(source));
        break;
      default:
        if (dp->writable()) dp->set_ordinal(*this, sp->get_ordinal(source));
        break;
    }
  }
}

const ClassInfo& Component::StaticClassInfo() {
  static const ClassInfo info = ClassBuilder<Component>("TComponent", &Persistent::StaticClassInfo())
                                    .wide_string("Name", &Component::Name)
                                    .not_stored()
                                    .integer("Tag", &Component::Tag)
                                    .build();
  return info;
}

// ---- String lists ----

template <>
const ClassInfo& BasicStringList<char>::StaticClassInfo() {
  static const ClassInfo info =
      ClassBuilder<BasicStringList<char>>("TStringList", &Persistent::StaticClassInfo()).build();
  return info;
}

template <>
const ClassInfo& BasicStringList<char16_t>::StaticClassInfo() {
  static const ClassInfo info =
      ClassBuilder<BasicStringList<char16_t>>("TWideStringList", &Persistent::StaticClassInfo()).build();
  return info;
}

template <class Char>
void BasicStringList<Char>::Assign(const Persistent& source) {
  if (auto* other = dynamic_cast<const BasicStringList<Char>*>(&source)) {
    if (other != this) items = other->items;
    return;
  }
  if constexpr (std::is_same_v<Char, char16_t>) {
    // An 8-bit list assigned to a wide one: each byte becomes its code unit.
    if (auto* narrow = dynamic_cast<const BasicStringList<char>*>(&source)) {
      items.clear();
      for (const auto& it : narrow->items) {
        String t;
        for (char c : it.text) t.push_back(static_cast<unsigned char>(c));
        items.push_back({t, it.object});
      }
    }
  }
}

template <class Char>
void BasicStringList<Char>::Insert(size_t index, String text, int32_t object) {
  if (index > items.size()) index = items.size();
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(index), Item{std::move(text), object});
}

namespace {

template <class Char>
bool is_blank_or_control(Char c) {
  using U = std::make_unsigned_t<Char>;
  return static_cast<U>(c) <= static_cast<U>(' ');
}

template <class Char>
bool is_skippable(Char c) {  // #1..' ' in the class library's parser
  return c != Char(0) && is_blank_or_control(c);
}

template <class Char>
Char fold(Char c) {
  if (c >= Char('A') && c <= Char('Z')) return static_cast<Char>(c + 32);
  return c;
}

}  // namespace

template <class Char>
int BasicStringList<Char>::IndexOf(StringView text) const {
  for (size_t i = 0; i < items.size(); ++i) {
    if constexpr (std::is_same_v<Char, char16_t>) {
      if (wide_equal_ci(items[i].text, text)) return static_cast<int>(i);
    } else {
      if (ascii_equal_ci(items[i].text, text)) return static_cast<int>(i);
    }
  }
  return -1;
}

template <class Char>
typename BasicStringList<Char>::String BasicStringList<Char>::DelimitedText(Char delim, Char quote) const {
  if (items.size() == 1 && items[0].text.empty()) return String(2, quote);
  String out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out.push_back(delim);
    const String& t = items[i].text;
    bool needs_quotes = false;
    for (Char c : t)
      if (c == Char(0) || is_blank_or_control(c) || c == delim || c == quote) needs_quotes = true;
    if (!needs_quotes) {
      out += t;
      continue;
    }
    out.push_back(quote);
    for (Char c : t) {
      out.push_back(c);
      if (c == quote) out.push_back(quote);
    }
    out.push_back(quote);
  }
  return out;
}

template <class Char>
void BasicStringList<Char>::SetDelimitedText(StringView text, Char delim, Char quote) {
  items.clear();
  size_t p = 0;
  const size_t n = text.size();
  auto at = [&](size_t i) { return i < n ? text[i] : Char(0); };
  while (p < n && is_skippable(at(p))) ++p;
  while (p < n && at(p) != Char(0)) {
    String s;
    if (at(p) == quote) {
      ++p;
      while (p < n) {
        if (at(p) == quote) {
          if (at(p + 1) == quote) {
            s.push_back(quote);
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        s.push_back(at(p++));
      }
    } else {
      size_t start = p;
      while (p < n && !is_blank_or_control(at(p)) && at(p) != delim) ++p;
      s.assign(text.substr(start, p - start));
    }
    Add(std::move(s));
    while (p < n && is_skippable(at(p))) ++p;
    if (p < n && at(p) == delim) {
      if (p + 1 >= n) Add(String());
      do {
        ++p;
      } while (p < n && is_skippable(at(p)));
    }
  }
}

template <class Char>
std::vector<typename BasicStringList<Char>::String> BasicStringList<Char>::Texts() const {
  std::vector<String> out;
  out.reserve(items.size());
  for (const auto& it : items) out.push_back(it.text);
  return out;
}

template class BasicStringList<char>;
template class BasicStringList<char16_t>;

// ---- ObjectList ----

ObjectList::~ObjectList() { Clear(); }

const ClassInfo& ObjectList::StaticClassInfo() {
  static const ClassInfo info = ClassBuilder<ObjectList>("TObjectList", &Persistent::StaticClassInfo()).build();
  return info;
}

bool ObjectList::Accepts(const ClassInfo& cls) const { return !item_class_ || cls.inherits_from(*item_class_); }

void ObjectList::SetCount(size_t count) {
  while (items_.size() > count) {
    Persistent* last = items_.back();
    items_.pop_back();
    if (owns_) delete last;
  }
  items_.resize(count, nullptr);
}

void ObjectList::SetItem(size_t index, Persistent* obj) {
  Persistent* old = items_.at(index);
  items_[index] = obj;
  if (owns_ && old && old != obj) delete old;
}

size_t ObjectList::Add(Persistent* obj) {
  items_.push_back(obj);
  return items_.size() - 1;
}

void ObjectList::Insert(size_t index, Persistent* obj) {
  if (index > items_.size()) index = items_.size();
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), obj);
}

void ObjectList::Delete(size_t index) {
  Persistent* old = items_.at(index);
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
  if (owns_) delete old;
}

void ObjectList::Clear() { SetCount(0); }

std::unique_ptr<Persistent> ObjectList::Extract(size_t index) {
  Persistent* obj = items_.at(index);
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
  return std::unique_ptr<Persistent>(obj);
}

void ObjectList::StableSort(const std::function<bool(const Persistent*, const Persistent*)>& less) {
  // Sorted on a copy and swapped in at the end: a comparison that throws half-way
  // must leave an owning list whole, not with items lost or doubled.
  auto sorted = items_;
  std::stable_sort(sorted.begin(), sorted.end(), less);
  items_.swap(sorted);
}

void ObjectList::Assign(const Persistent& source) {
  auto* other = dynamic_cast<const ObjectList*>(&source);
  if (!other || other == this) return;
  Clear();
  for (size_t i = 0; i < other->Count(); ++i) {
    Persistent* src = other->Item(i);
    if (!owns_ || !src) {
      Add(src);
      continue;
    }
    std::unique_ptr<Persistent> copy = src->GetClassInfo().create();
    if (copy) copy->Assign(*src);
    Add(std::move(copy));
  }
}

// ---- Collection ----

const ClassInfo& Collection::StaticClassInfo() {
  static const ClassInfo info =
      ClassBuilder<Collection>("TCollection", &Persistent::StaticClassInfo()).no_factory().build();
  return info;
}

Persistent* Collection::Add() {
  std::unique_ptr<Persistent> item = item_class_->create();
  if (!item) throw std::logic_error("collection item class " + item_class_->name() + " cannot be created");
  items_.push_back(std::move(item));
  return items_.back().get();
}

void Collection::Assign(const Persistent& source) {
  auto* other = dynamic_cast<const Collection*>(&source);
  if (!other || other == this) return;
  Clear();
  for (size_t i = 0; i < other->Count(); ++i) Add()->Assign(*other->Item(i));
}

// ---- Class registry ----

namespace {

std::map<std::string, const ClassInfo*>& registry() {
  static std::map<std::string, const ClassInfo*> classes;
  return classes;
}

}  // namespace

void RegisterClass(const ClassInfo& cls) { registry()[ascii_lower(cls.name())] = &cls; }

void UnregisterClass(const ClassInfo& cls) {
  auto it = registry().find(ascii_lower(cls.name()));
  if (it != registry().end() && it->second == &cls) registry().erase(it);
}

const ClassInfo* FindClass(std::string_view name) {
  auto it = registry().find(ascii_lower(name));
  return it == registry().end() ? nullptr : it->second;
}

std::unique_ptr<Persistent> CreateObject(std::string_view class_name) {
  const ClassInfo* cls = FindClass(class_name);
  return cls ? cls->create() : nullptr;
}

// ---- Generic helpers ----

void CopyPublishedProps(const Persistent& source, Persistent& dest) {
  const ClassInfo& dest_class = dest.GetClassInfo();
  // Between objects of one class each property is its own counterpart.
  const bool same_class = &source.GetClassInfo() == &dest_class;
  for (const PropInfo* sp : source.GetClassInfo().properties()) {
    const PropInfo* dp = same_class ? sp : dest_class.find_property(sp->name);
    if (!dp || !dp->readable() || !sp->readable() || dp->kind != sp->kind) continue;
    switch (sp->kind) {
      case PropKind::Float:
        if (dp->writable()) dp->set_float(dest, sp->get_float(source));
        break;
      case PropKind::AnsiString:
        if (dp->writable()) dp->set_ansi(dest, sp->get_ansi(source));
        break;
      case PropKind::WideString:
        if (dp->writable()) dp->set_wide(dest, sp->get_wide(source));
        break;
      case PropKind::AnsiStringList:
      case PropKind::WideStringList:
        if (dp->writable()) assign_object(dp->get_object(dest), sp->get_object(source));
        break;
      case PropKind::Object:
      case PropKind::Collection:
      case PropKind::ObjectList:
        break;
      default:
        if (dp->writable()) dp->set_ordinal(dest, sp->get_ordinal(source));
        break;
    }
  }
}

namespace {

bool equal_rec(const Persistent* a, const Persistent* b, const std::string& path, std::string* where);

bool differ(const std::string& path, std::string* where) {
  if (where) *where = path;
  return false;
}

bool equal_props(const Persistent& a, const Persistent& b, const std::string& path, std::string* where) {
  if (&a.GetClassInfo() != &b.GetClassInfo()) return differ(path + " (class)", where);
  if (auto* la = dynamic_cast<const StringList*>(&a))
    return la->items == static_cast<const StringList&>(b).items ? true : differ(path, where);
  if (auto* la = dynamic_cast<const WideStringList*>(&a))
    return la->items == static_cast<const WideStringList&>(b).items ? true : differ(path, where);
  if (auto* la = dynamic_cast<const ObjectList*>(&a)) {
    auto& lb = static_cast<const ObjectList&>(b);
    if (la->Count() != lb.Count() || la->OwnsObjects() != lb.OwnsObjects()) return differ(path + ".Count", where);
    for (size_t i = 0; i < la->Count(); ++i)
      if (!equal_rec(la->Item(i), lb.Item(i), path + "." + std::to_string(i), where)) return false;
  }
  if (auto* ca = dynamic_cast<const Collection*>(&a)) {
    auto& cb = static_cast<const Collection&>(b);
    if (ca->Count() != cb.Count()) return differ(path + ".Count", where);
    for (size_t i = 0; i < ca->Count(); ++i)
      if (!equal_rec(ca->Item(i), cb.Item(i), path + "Item" + std::to_string(i), where)) return false;
  }
  for (const PropInfo* p : a.GetClassInfo().properties()) {
    if (!p->readable()) continue;
    const std::string sub = path.empty() ? p->name : path + "." + p->name;
    bool same = true;
    switch (p->kind) {
      case PropKind::Float: same = p->get_float(a) == p->get_float(b); break;
      case PropKind::AnsiString: same = p->get_ansi(a) == p->get_ansi(b); break;
      case PropKind::WideString: same = p->get_wide(a) == p->get_wide(b); break;
      case PropKind::AnsiStringList:
      case PropKind::WideStringList:
      case PropKind::Object:
      case PropKind::Collection:
      case PropKind::ObjectList:
        if (!equal_rec(p->get_object(a), p->get_object(b), sub, where)) return false;
        break;
      default: same = p->get_ordinal(a) == p->get_ordinal(b); break;
    }
    if (!same) return differ(sub, where);
  }
  return true;
}

bool equal_rec(const Persistent* a, const Persistent* b, const std::string& path, std::string* where) {
  if (!a || !b) return a == b ? true : differ(path, where);
  return equal_props(*a, *b, path, where);
}

}  // namespace

bool PublishedEqual(const Persistent& a, const Persistent& b, std::string* where) {
  return equal_props(a, b, std::string(), where);
}

}  // namespace brv
