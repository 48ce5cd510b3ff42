#pragma once
// Published properties: the run-time description of the option classes that drives their
// INI persistence, copying and comparison.
//
// Every persistent class declares one table of its published properties, in declaration
// order; a property's name is its INI key. A derived class's table lists only its own
// properties; base-class properties come first automatically. Example:
//
//   enum class TColourKind { ckRed, ckGreen };
//   const brv::EnumType kColourKind{"TColourKind", {"ckRed", "ckGreen"}};
//
//   class TExample : public brv::Component {
//    public:
//     static const brv::ClassInfo& StaticClassInfo();
//     const brv::ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
//     int32_t Count = 3;
//     TColourKind Kind = TColourKind::ckRed;
//     brv::WideStringList Items;                      // owned sub-object
//     void SetOldCount(int32_t v) { Count = v * 2; }  // legacy key, never written
//   };
//
//   const brv::ClassInfo& TExample::StaticClassInfo() {
//     static const brv::ClassInfo info =
//         brv::ClassBuilder<TExample>("TExample", &brv::Component::StaticClassInfo())
//             .integer("Count", &TExample::Count)
//             .enumeration("Kind", &TExample::Kind, kColourKind)
//             .wide_string_list("Items", &TExample::Items)
//             .integer("OldCount", nullptr, &TExample::SetOldCount)
//             .build();
//     return info;
//   }
//
// Accessors: each builder method takes either one data-member pointer (read and write) or a
// getter and a setter. A getter is a data-member pointer, a const member function or a
// callable (const T&) -> value; a setter is a data-member pointer, a member function taking
// the value, or a callable (T&, value) (not a generic lambda). nullptr as getter makes a
// write-only (legacy) property, nullptr as setter a read-only one. Values are converted with
// static_cast, so enum classes, int32_t/uint32_t sets and the like work directly.
//
// Object-typed properties (string lists, sub-objects, collections, object lists) take a
// getter only: a data member (the object itself or a std::unique_ptr to it) or a function
// returning a pointer or reference. They are owned by their parent; persistence reads and
// writes their content. An optional setter (T&, X*) marks the property writable.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace brv {

class Persistent;
class ClassInfo;

enum class PropKind {
  Integer,         // signed 32-bit (subranges, colours)
  Cardinal,        // unsigned 32-bit
  Boolean,
  Enumeration,     // ordinal with identifiers (EnumType)
  Set,             // bit i set = member with ordinal i present (EnumType of the members)
  Float,           // double (TDateTime too)
  AnsiString,      // 8-bit text (std::string)
  WideString,      // std::u16string
  AnsiStringList,  // owned StringList
  WideStringList,  // owned WideStringList
  Object,          // owned persistent sub-object
  Collection,      // owned Collection
  ObjectList,      // owned ObjectList
};

// An enumeration type: its name and the identifiers of its values in ordinal order.
struct EnumType {
  std::string name;
  std::vector<std::string> identifiers;
  // Ordinal of an identifier (ASCII case-insensitive), -1 when unknown.
  int ordinal(std::string_view identifier) const;
};

namespace detail {

// A property's getter or setter: the accessor it was declared with (a member pointer or a
// small callable, kept in place) and the one function that calls it. Much smaller than a
// std::function, and the option classes' tables hold hundreds of them.
class Accessor {
 public:
  Accessor() = default;
  template <class Fp, class F>
  static Accessor make(Fp call, const F& f) {
    static_assert(sizeof(F) <= kCapacity && alignof(F) <= alignof(std::max_align_t) &&
                      std::is_trivially_copyable_v<F>,
                  "a property accessor must be a member pointer or a small trivially copyable callable");
    Accessor a;
    a.call_ = reinterpret_cast<void (*)()>(call);
    std::memcpy(a.data_, &f, sizeof(F));
    return a;
  }
  // The accessor given to make(), as its own type.
  template <class F>
  static const F& target(const void* data) {
    return *std::launder(reinterpret_cast<const F*>(data));
  }
  explicit operator bool() const { return call_ != nullptr; }
  // The calling function as the type it was made with. An empty accessor, or one asked
  // for as another kind's, throws like an empty std::function.
  template <class Fp>
  Fp function(bool right_kind) const {
    if (!call_ || !right_kind) throw std::bad_function_call();
    return reinterpret_cast<Fp>(call_);
  }
  const void* data() const { return data_; }

 private:
  static constexpr size_t kCapacity = 16;
  void (*call_)() = nullptr;
  alignas(std::max_align_t) unsigned char data_[kCapacity] = {};
};

}  // namespace detail

// One published property. Its getter and setter are those of its kind:
//   Integer, Cardinal, Boolean (0/1), Enumeration (ordinal), Set (bits): get_ordinal/set_ordinal
//   Float: get_float/set_float; AnsiString: get_ansi/set_ansi; WideString: get_wide/set_wide
//   string lists, objects, collections, object lists: get_object (+ optional set_object)
// Calling another kind's accessor, or a missing one, throws std::bad_function_call.
struct PropInfo {
  using OrdinalGet = int64_t (*)(const void*, const Persistent&);
  using OrdinalSet = void (*)(const void*, Persistent&, int64_t);
  using FloatGet = double (*)(const void*, const Persistent&);
  using FloatSet = void (*)(const void*, Persistent&, double);
  using AnsiGet = std::string (*)(const void*, const Persistent&);
  using AnsiSet = void (*)(const void*, Persistent&, const std::string&);
  using WideGet = std::u16string (*)(const void*, const Persistent&);
  using WideSet = void (*)(const void*, Persistent&, const std::u16string&);
  using ObjectGet = Persistent* (*)(const void*, const Persistent&);
  using ObjectSet = void (*)(const void*, Persistent&, Persistent*);

  std::string name;
  PropKind kind = PropKind::Integer;
  bool stored = true;                   // false: never persisted (e.g. a component's Name)
  const EnumType* enum_type = nullptr;  // Enumeration and Set
  int64_t min_value = INT32_MIN;        // declared range of Integer/Cardinal/Enumeration
  int64_t max_value = INT32_MAX;
  // An Integer/Cardinal that does not take every value of its range: the test a read
  // value must pass besides the range, and what the property takes, for messages.
  bool (*takes_value)(int64_t) = nullptr;
  const char* taken_values = nullptr;
  bool takes(int64_t v) const { return v >= min_value && v <= max_value && (!takes_value || takes_value(v)); }
  detail::Accessor getter;  // of the kind's type above; empty: a write-only (legacy) property
  detail::Accessor setter;  // empty: read-only

  bool is_class_typed() const { return kind >= PropKind::AnsiStringList; }
  bool is_string_list() const {
    return kind == PropKind::AnsiStringList || kind == PropKind::WideStringList;
  }
  bool is_ordinal() const {
    return !is_class_typed() && kind != PropKind::Float && kind != PropKind::AnsiString &&
           kind != PropKind::WideString;
  }
  bool readable() const { return static_cast<bool>(getter); }
  bool writable() const { return static_cast<bool>(setter); }

  int64_t get_ordinal(const Persistent& o) const {
    return getter.function<OrdinalGet>(is_ordinal())(getter.data(), o);
  }
  void set_ordinal(Persistent& o, int64_t v) const {
    setter.function<OrdinalSet>(is_ordinal())(setter.data(), o, v);
  }
  double get_float(const Persistent& o) const {
    return getter.function<FloatGet>(kind == PropKind::Float)(getter.data(), o);
  }
  void set_float(Persistent& o, double v) const {
    setter.function<FloatSet>(kind == PropKind::Float)(setter.data(), o, v);
  }
  std::string get_ansi(const Persistent& o) const {
    return getter.function<AnsiGet>(kind == PropKind::AnsiString)(getter.data(), o);
  }
  void set_ansi(Persistent& o, const std::string& v) const {
    setter.function<AnsiSet>(kind == PropKind::AnsiString)(setter.data(), o, v);
  }
  std::u16string get_wide(const Persistent& o) const {
    return getter.function<WideGet>(kind == PropKind::WideString)(getter.data(), o);
  }
  void set_wide(Persistent& o, const std::u16string& v) const {
    setter.function<WideSet>(kind == PropKind::WideString)(setter.data(), o, v);
  }
  // Owned sub-objects are part of their parent: the getter hands out a mutable pointer
  // even for a const parent (nullptr when the slot is empty).
  Persistent* get_object(const Persistent& o) const {
    return getter.function<ObjectGet>(is_class_typed())(getter.data(), o);
  }
  void set_object(Persistent& o, Persistent* v) const {
    setter.function<ObjectSet>(is_class_typed())(setter.data(), o, v);
  }
};

// The description of one class: name, base class, factory and published properties.
class ClassInfo {
 public:
  using Factory = std::function<std::unique_ptr<Persistent>()>;
  ClassInfo(std::string name, const ClassInfo* parent, Factory factory, std::vector<PropInfo> own);
  ClassInfo(const ClassInfo&) = delete;
  ClassInfo& operator=(const ClassInfo&) = delete;

  const std::string& name() const { return name_; }
  const ClassInfo* parent() const { return parent_; }
  // True for this class and every class derived from `other`.
  bool inherits_from(const ClassInfo& other) const;
  // Every published property, base classes first, in declaration order.
  const std::vector<const PropInfo*>& properties() const { return all_; }
  // Lookup by name without regard to ASCII case; nullptr when absent.
  const PropInfo* find_property(std::string_view name) const;
  // A new default-constructed instance; nullptr for abstract classes.
  std::unique_ptr<Persistent> create() const;
  bool creatable() const { return static_cast<bool>(factory_); }

 private:
  std::string name_;
  const ClassInfo* parent_;
  Factory factory_;
  std::vector<PropInfo> own_;
  std::vector<const PropInfo*> all_;
};

// Base of every object with published properties (the persistent base of the class library).
class Persistent {
 public:
  // The container bases the INI reader and writer tell apart on every object; a
  // derived class keeps its base's.
  enum class Shape : unsigned char { Plain, StringList, WideStringList, ObjectList, Collection };

  Persistent() = default;
  Persistent(const Persistent&) = delete;
  Persistent& operator=(const Persistent&) = delete;
  virtual ~Persistent() = default;

  static const ClassInfo& StaticClassInfo();
  virtual const ClassInfo& GetClassInfo() const { return StaticClassInfo(); }
  virtual std::string ClassName() const { return GetClassInfo().name(); }
  bool InheritsFrom(const ClassInfo& cls) const { return GetClassInfo().inherits_from(cls); }

  // Deep copy through the published properties matched by name: simple values where this
  // object has a setter, string lists by content, owned sub-objects and collections with
  // their own Assign, object-list items recreated from their class. Read-only simple
  // properties and write-only ones are left alone. Classes override it where they need more.
  virtual void Assign(const Persistent& source);

  Shape shape() const { return shape_; }

 protected:
  explicit Persistent(Shape shape) : shape_(shape) {}

 private:
  Shape shape_ = Shape::Plain;
};

// Base of components: adds `Name` (never persisted) and `Tag`.
class Component : public Persistent {
 public:
  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  std::u16string Name;
  int32_t Tag = 0;
};

// A list of texts with an integer in each item's object slot (TStrings / TWideStrings).
template <class Char>
class BasicStringList : public Persistent {
 public:
  using String = std::basic_string<Char>;
  using StringView = std::basic_string_view<Char>;
  struct Item {
    String text;
    int32_t object = 0;
    bool operator==(const Item&) const = default;
  };

  static constexpr Shape kShape = sizeof(Char) == 1 ? Shape::StringList : Shape::WideStringList;
  BasicStringList() : Persistent(kShape) {}
  BasicStringList(std::initializer_list<String> texts) : Persistent(kShape) {
    for (const auto& t : texts) Add(t);
  }

  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  // Copies the items and their object slots; the delimiter stays.
  void Assign(const Persistent& source) override;

  std::vector<Item> items;
  Char delimiter = Char(',');
  Char quote_char = Char('"');

  size_t Count() const { return items.size(); }
  const String& operator[](size_t i) const { return items[i].text; }
  void Add(String text, int32_t object = 0) { items.push_back({std::move(text), object}); }
  void Insert(size_t index, String text, int32_t object = 0);
  void Delete(size_t index) { items.erase(items.begin() + static_cast<std::ptrdiff_t>(index)); }
  void Clear() { items.clear(); }
  // First item equal to text without regard to case, -1 when none.
  int IndexOf(StringView text) const;
  // The class library's delimited text: items joined by the delimiter; an item holding a
  // blank, a control character, the delimiter or the quote character is quoted with inner
  // quotes doubled; a list of one empty item gives two quote characters.
  String DelimitedText(Char delim, Char quote) const;
  void SetDelimitedText(StringView text, Char delim, Char quote);
  String DelimitedText() const { return DelimitedText(delimiter, quote_char); }
  void SetDelimitedText(StringView text) { SetDelimitedText(text, delimiter, quote_char); }
  String CommaText() const { return DelimitedText(Char(','), Char('"')); }
  void SetCommaText(StringView text) { SetDelimitedText(text, Char(','), Char('"')); }
  std::vector<String> Texts() const;
};

using StringList = BasicStringList<char>;
using WideStringList = BasicStringList<char16_t>;
template <>
const ClassInfo& BasicStringList<char>::StaticClassInfo();  // "TStringList"
template <>
const ClassInfo& BasicStringList<char16_t>::StaticClassInfo();  // "TWideStringList"
extern template class BasicStringList<char>;
extern template class BasicStringList<char16_t>;

// A list of persistent objects that may own them (TObjectList). Slots may be empty. The
// item class limits what INI text may create in it (an item's "__Type").
class ObjectList : public Persistent {
 public:
  static constexpr Shape kShape = Shape::ObjectList;
  explicit ObjectList(const ClassInfo* item_class = nullptr, bool owns_objects = true)
      : Persistent(kShape), item_class_(item_class), owns_(owns_objects) {}
  ~ObjectList() override;
  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  // Recreates every item of source from its class and assigns it (owning lists), or takes
  // the same pointers (non-owning lists).
  void Assign(const Persistent& source) override;

  const ClassInfo* ItemClass() const { return item_class_; }
  // True when cls may be stored here (any class when no item class is set).
  bool Accepts(const ClassInfo& cls) const;
  bool OwnsObjects() const { return owns_; }
  void SetOwnsObjects(bool owns) { owns_ = owns; }

  size_t Count() const { return items_.size(); }
  // Grows with empty slots or shrinks, freeing the dropped items when the list owns them.
  void SetCount(size_t count);
  Persistent* Item(size_t index) const { return items_[index]; }
  // Puts obj into slot index; the previous occupant is freed when the list owns it.
  void SetItem(size_t index, Persistent* obj);
  void SetItem(size_t index, std::unique_ptr<Persistent> obj) { SetItem(index, obj.release()); }
  size_t Add(Persistent* obj);
  size_t Add(std::unique_ptr<Persistent> obj) { return Add(obj.release()); }
  void Insert(size_t index, Persistent* obj);
  void Delete(size_t index);  // frees the item when owning
  void Clear();
  // Takes the item out of slot index without freeing it; the slot is removed.
  std::unique_ptr<Persistent> Extract(size_t index);
  // Stable sort of the slots (empty slots compare through the callback as nullptr).
  void StableSort(const std::function<bool(const Persistent*, const Persistent*)>& less);

 private:
  const ClassInfo* item_class_;
  bool owns_;
  std::vector<Persistent*> items_;
};

// Typed view of an object list whose items are all of class T (or derived).
template <class T>
class ObjectListOf : public ObjectList {
 public:
  explicit ObjectListOf(bool owns_objects = true) : ObjectList(&T::StaticClassInfo(), owns_objects) {}
  T* At(size_t index) const { return static_cast<T*>(Item(index)); }
};

// A collection: an ordered list of items of one class, always owned and never empty slots.
class Collection : public Persistent {
 public:
  static constexpr Shape kShape = Shape::Collection;
  explicit Collection(const ClassInfo& item_class) : Persistent(kShape), item_class_(&item_class) {}
  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  void Assign(const Persistent& source) override;

  const ClassInfo& ItemClass() const { return *item_class_; }
  size_t Count() const { return items_.size(); }
  Persistent* Item(size_t index) const { return items_[index].get(); }
  Persistent* Add();  // a new default item of the item class
  void Delete(size_t index) { items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index)); }
  void Clear() { items_.clear(); }

 private:
  const ClassInfo* item_class_;
  std::vector<std::unique_ptr<Persistent>> items_;
};

// obj as one of the container bases (T: StringList, WideStringList, ObjectList or
// Collection), nullptr when it is not one: what dynamic_cast answers, without its cost.
template <class T, class P>
auto shape_cast(P* obj) -> std::conditional_t<std::is_const_v<P>, const T*, T*> {
  using Target = std::conditional_t<std::is_const_v<P>, const T*, T*>;
  if (!obj || obj->shape() != T::kShape) return nullptr;
  return static_cast<Target>(obj);
}

// ---- Class registry (lets INI text recreate object-list items by class name) ----
void RegisterClass(const ClassInfo& cls);
void UnregisterClass(const ClassInfo& cls);
const ClassInfo* FindClass(std::string_view name);  // ASCII case-insensitive; nullptr when absent
std::unique_ptr<Persistent> CreateObject(std::string_view class_name);  // nullptr when unknown

// ---- Generic helpers over the descriptors ----

// Copies every simple published property of source onto the property of the same name of
// dest when dest has one with a setter; string-list properties only when dest's is writable.
// Other objects are not copied.
void CopyPublishedProps(const Persistent& source, Persistent& dest);

// Deep comparison of every readable published property (stored or not), recursing into
// sub-objects, collections and object lists. On a difference, `where` (when given) receives
// the dotted path of the first differing property.
bool PublishedEqual(const Persistent& a, const Persistent& b, std::string* where = nullptr);

// ---- Declaring a class's table ----
namespace detail {

template <class F>
struct setter_arg;
template <class C, class R, class A>
struct setter_arg<R (C::*)(A)> {
  using type = std::remove_cvref_t<A>;
};
template <class C, class R, class A>
struct setter_arg<R (C::*)(A) noexcept> {
  using type = std::remove_cvref_t<A>;
};
template <class L, class R, class O, class A>
struct setter_arg<R (L::*)(O, A) const> {
  using type = std::remove_cvref_t<A>;
};
template <class L, class R, class O, class A>
struct setter_arg<R (L::*)(O, A)> {
  using type = std::remove_cvref_t<A>;
};
template <class S, class = void>
struct setter_arg_of : setter_arg<S> {};
template <class S>
struct setter_arg_of<S, std::void_t<decltype(&S::operator())>> : setter_arg<decltype(&S::operator())> {};

template <class P>
Persistent* as_object(P&& p) {
  using D = std::remove_cvref_t<P>;
  if constexpr (std::is_pointer_v<D>) {
    return const_cast<std::remove_const_t<std::remove_pointer_t<D>>*>(p);
  } else if constexpr (requires { p.get(); }) {
    return const_cast<std::remove_const_t<typename D::element_type>*>(p.get());
  } else {
    return const_cast<D*>(&p);
  }
}

}  // namespace detail

template <class T>
class ClassBuilder {
 public:
  // parent: the base class's table (nullptr only for the root). Concrete default-constructible
  // classes get a factory automatically.
  ClassBuilder(std::string name, const ClassInfo* parent) : name_(std::move(name)), parent_(parent) {
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
      factory_ = [] { return std::unique_ptr<Persistent>(new T()); };
  }

  template <class M> ClassBuilder& integer(std::string n, M T::*f) { return integer(std::move(n), f, f); }
  template <class G, class S> ClassBuilder& integer(std::string n, G g, S s) {
    return ordinal(std::move(n), PropKind::Integer, g, s, nullptr, INT32_MIN, INT32_MAX);
  }
  template <class M> ClassBuilder& cardinal(std::string n, M T::*f) { return cardinal(std::move(n), f, f); }
  template <class G, class S> ClassBuilder& cardinal(std::string n, G g, S s) {
    return ordinal(std::move(n), PropKind::Cardinal, g, s, nullptr, 0, UINT32_MAX);
  }
  template <class M> ClassBuilder& boolean(std::string n, M T::*f) { return boolean(std::move(n), f, f); }
  template <class G, class S> ClassBuilder& boolean(std::string n, G g, S s) {
    return ordinal(std::move(n), PropKind::Boolean, g, s, nullptr, 0, 1);
  }
  template <class M> ClassBuilder& enumeration(std::string n, M T::*f, const EnumType& e) {
    return enumeration(std::move(n), f, f, e);
  }
  template <class G, class S> ClassBuilder& enumeration(std::string n, G g, S s, const EnumType& e) {
    return ordinal(std::move(n), PropKind::Enumeration, g, s, &e, 0,
                   static_cast<int64_t>(e.identifiers.size()) - 1);
  }
  template <class M> ClassBuilder& set(std::string n, M T::*f, const EnumType& e) {
    return set(std::move(n), f, f, e);
  }
  template <class G, class S> ClassBuilder& set(std::string n, G g, S s, const EnumType& e) {
    return ordinal(std::move(n), PropKind::Set, g, s, &e, 0, INT64_MAX);
  }
  template <class M> ClassBuilder& floating(std::string n, M T::*f) { return floating(std::move(n), f, f); }
  template <class G, class S> ClassBuilder& floating(std::string n, G g, S s) {
    return valued<double, PropInfo::FloatGet, PropInfo::FloatSet>(start(std::move(n), PropKind::Float), g, s);
  }
  template <class M> ClassBuilder& ansi_string(std::string n, M T::*f) { return ansi_string(std::move(n), f, f); }
  template <class G, class S> ClassBuilder& ansi_string(std::string n, G g, S s) {
    return valued<std::string, PropInfo::AnsiGet, PropInfo::AnsiSet>(start(std::move(n), PropKind::AnsiString), g, s);
  }
  template <class M> ClassBuilder& wide_string(std::string n, M T::*f) { return wide_string(std::move(n), f, f); }
  template <class G, class S> ClassBuilder& wide_string(std::string n, G g, S s) {
    return valued<std::u16string, PropInfo::WideGet, PropInfo::WideSet>(start(std::move(n), PropKind::WideString), g, s);
  }
  template <class G, class S = std::nullptr_t>
  ClassBuilder& ansi_string_list(std::string n, G g, S s = nullptr) {
    return object_like(std::move(n), PropKind::AnsiStringList, g, s);
  }
  template <class G, class S = std::nullptr_t>
  ClassBuilder& wide_string_list(std::string n, G g, S s = nullptr) {
    return object_like(std::move(n), PropKind::WideStringList, g, s);
  }
  template <class G, class S = std::nullptr_t>
  ClassBuilder& object(std::string n, G g, S s = nullptr) {
    return object_like(std::move(n), PropKind::Object, g, s);
  }
  template <class G, class S = std::nullptr_t>
  ClassBuilder& collection(std::string n, G g, S s = nullptr) {
    return object_like(std::move(n), PropKind::Collection, g, s);
  }
  template <class G, class S = std::nullptr_t>
  ClassBuilder& object_list(std::string n, G g, S s = nullptr) {
    return object_like(std::move(n), PropKind::ObjectList, g, s);
  }

  // Modifiers of the property declared last.
  ClassBuilder& not_stored() {
    props_.back().stored = false;
    return *this;
  }
  ClassBuilder& range(int64_t lo, int64_t hi) {
    props_.back().min_value = lo;
    props_.back().max_value = hi;
    return *this;
  }
  // Within its range the property takes only the values Test passes; Taken says which.
  ClassBuilder& values(bool (*test)(int64_t), const char* taken) {
    props_.back().takes_value = test;
    props_.back().taken_values = taken;
    return *this;
  }
  // Abstract in the class library's sense: no factory (e.g. a base with pure virtuals).
  ClassBuilder& no_factory() {
    factory_ = nullptr;
    return *this;
  }

  ClassInfo build() { return ClassInfo(std::move(name_), parent_, std::move(factory_), std::move(props_)); }

 private:
  static PropInfo start(std::string n, PropKind kind) {
    PropInfo p;
    p.name = std::move(n);
    p.kind = kind;
    return p;
  }
  ClassBuilder& push(PropInfo p) {
    props_.push_back(std::move(p));
    return *this;
  }

  // Getter and setter of a value of type V (the value itself, or an int64_t ordinal),
  // called through functions of the types GetFn and SetFn.
  template <class V, class GetFn, class SetFn, class G, class S>
  ClassBuilder& valued(PropInfo p, G g, S s) {
    using Arg = std::conditional_t<std::is_class_v<V>, const V&, V>;
    if constexpr (!std::is_null_pointer_v<G>) {
      p.getter = detail::Accessor::make(static_cast<GetFn>([](const void* d, const Persistent& o) -> V {
        return static_cast<V>(std::invoke(detail::Accessor::target<G>(d), static_cast<const T&>(o)));
      }), g);
    }
    if constexpr (std::is_member_object_pointer_v<S>) {
      p.setter = detail::Accessor::make(static_cast<SetFn>([](const void* d, Persistent& o, Arg v) {
        auto& ref = static_cast<T&>(o).*detail::Accessor::target<S>(d);
        ref = static_cast<std::remove_cvref_t<decltype(ref)>>(v);
      }), s);
    } else if constexpr (!std::is_null_pointer_v<S>) {
      p.setter = detail::Accessor::make(static_cast<SetFn>([](const void* d, Persistent& o, Arg v) {
        using A = typename detail::setter_arg_of<S>::type;
        std::invoke(detail::Accessor::target<S>(d), static_cast<T&>(o), static_cast<A>(v));
      }), s);
    }
    return push(std::move(p));
  }
  template <class G, class S>
  ClassBuilder& ordinal(std::string n, PropKind kind, G g, S s, const EnumType* e, int64_t lo, int64_t hi) {
    PropInfo p = start(std::move(n), kind);
    p.enum_type = e;
    p.min_value = lo;
    p.max_value = hi;
    return valued<int64_t, PropInfo::OrdinalGet, PropInfo::OrdinalSet>(std::move(p), g, s);
  }
  template <class G, class S>
  ClassBuilder& object_like(std::string n, PropKind kind, G g, S s) {
    PropInfo p = start(std::move(n), kind);
    p.getter = detail::Accessor::make(
        static_cast<PropInfo::ObjectGet>([](const void* d, const Persistent& o) -> Persistent* {
          return detail::as_object(std::invoke(detail::Accessor::target<G>(d), static_cast<const T&>(o)));
        }),
        g);
    if constexpr (!std::is_null_pointer_v<S>) {
      p.setter = detail::Accessor::make(
          static_cast<PropInfo::ObjectSet>([](const void* d, Persistent& o, Persistent* v) {
            std::invoke(detail::Accessor::target<S>(d), static_cast<T&>(o), v);
          }),
          s);
    }
    return push(std::move(p));
  }

  std::string name_;
  const ClassInfo* parent_;
  ClassInfo::Factory factory_;
  std::vector<PropInfo> props_;
};

// Bit of one enumeration member in a set value.
template <class E>
constexpr uint64_t SetBit(E member) {
  return uint64_t{1} << static_cast<unsigned>(member);
}

}  // namespace brv
