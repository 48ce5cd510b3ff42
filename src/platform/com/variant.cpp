#include "platform/com/variant.h"

#include <cstdint>

#include "platform/com/error_info.h"

namespace brv::com {

namespace {

bool supported_element(VarType vt) {
  switch (vt) {
    case VT_UI1: case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_BSTR:
    case VT_BOOL: case VT_VARIANT: case VT_UNKNOWN: case VT_DISPATCH:
      return true;
    default:
      return false;
  }
}

Variant empty_of(VarType vt) {
  switch (vt) {
    case VT_I2: return Variant::from_i2(0);
    case VT_I4: return Variant::from_i4(0);
    case VT_R4: return Variant::from_r4(0);
    case VT_R8: return Variant::from_r8(0);
    case VT_BSTR: return Variant::from_bstr(std::nullopt);
    case VT_BOOL: return Variant::from_bool(false);
    case VT_UNKNOWN: return Variant::from_unknown(nullptr);
    case VT_DISPATCH: return Variant::from_dispatch(nullptr);
    default: return Variant();
  }
}

const Bstr kNoText;

}  // namespace

SafeArray::SafeArray(VarType element_type, std::vector<ArrayBound> bounds)
    : element_type_(element_type), bounds_(std::move(bounds)) {
  if (!supported_element(element_type_)) throw ComError(DISP_E_BADVARTYPE);
  if (bounds_.empty()) throw ComError(E_INVALIDARG);
  std::size_t n = 1;
  for (const auto& b : bounds_) {
    if (b.count != 0 && n > SIZE_MAX / b.count) throw ComError(E_OUTOFMEMORY);
    n *= b.count;
  }
  if (element_type_ == VT_UI1) {
    bytes_.assign(n, 0);
  } else {
    elements_.assign(n, empty_of(element_type_));
  }
}

SafeArray::~SafeArray() = default;

std::unique_ptr<SafeArray> SafeArray::vector(VarType element_type, std::int32_t lower,
                                             std::uint32_t count) {
  return std::make_unique<SafeArray>(element_type, std::vector<ArrayBound>{{lower, count}});
}

std::unique_ptr<SafeArray> SafeArray::from_bytes(std::span<const std::uint8_t> bytes,
                                                 std::int32_t lower) {
  // Made empty and then given the bytes: a zero-filled buffer would be overwritten.
  const auto count = static_cast<std::uint32_t>(bytes.size());
  auto a = vector(VT_UI1, lower, 0);
  a->bytes_.assign(bytes.begin(), bytes.begin() + count);
  a->bounds_[0].count = count;
  return a;
}

std::unique_ptr<SafeArray> SafeArray::clone() const { return std::make_unique<SafeArray>(*this); }

void SafeArray::assign_bytes(std::span<const std::uint8_t> bytes) {
  if (element_type_ != VT_UI1 || bounds_.size() != 1) throw ComError(E_INVALIDARG);
  // As many as from_bytes takes.
  const auto count = static_cast<std::uint32_t>(bytes.size());
  bytes_.assign(bytes.begin(), bytes.begin() + count);
  bounds_[0].count = count;
}

std::int32_t SafeArray::lower_bound(std::uint32_t dim) const {
  if (dim < 1 || dim > dims()) throw ComError(DISP_E_BADINDEX);
  return bounds_[dim - 1].lower;
}

std::int32_t SafeArray::upper_bound(std::uint32_t dim) const {
  if (dim < 1 || dim > dims()) throw ComError(DISP_E_BADINDEX);
  const auto& b = bounds_[dim - 1];
  return static_cast<std::int32_t>(static_cast<std::int64_t>(b.lower) + b.count - 1);
}

std::size_t SafeArray::element_count() const {
  std::size_t n = 1;
  for (const auto& b : bounds_) n *= b.count;  // checked against overflow when created
  return n;
}

std::span<Variant> SafeArray::elements() { return elements_; }
std::span<const Variant> SafeArray::elements() const { return elements_; }

Variant::Variant(const Variant& o)
    : vt_(o.vt_),
      int_(o.int_),
      real_(o.real_),
      text_(o.text_),
      unknown_(o.unknown_),
      dispatch_(o.dispatch_),
      array_(o.array_ ? o.array_->clone() : nullptr),
      ref_variant_(o.ref_variant_),
      ref_array_(o.ref_array_) {}

Variant& Variant::operator=(const Variant& o) {
  if (this != &o) {
    Variant copy(o);
    *this = std::move(copy);
  }
  return *this;
}

Variant::~Variant() = default;

Variant Variant::null() {
  Variant v;
  v.vt_ = VT_NULL;
  return v;
}

#define BRV_INT_VARIANT(name, type, tag) \
  Variant Variant::name(type x) {        \
    Variant v;                           \
    v.vt_ = tag;                         \
    v.int_ = x;                          \
    return v;                            \
  }
BRV_INT_VARIANT(from_i2, std::int16_t, VT_I2)
BRV_INT_VARIANT(from_i4, std::int32_t, VT_I4)
BRV_INT_VARIANT(from_i8, std::int64_t, VT_I8)
BRV_INT_VARIANT(from_ui1, std::uint8_t, VT_UI1)
BRV_INT_VARIANT(from_error, HRESULT, VT_ERROR)
#undef BRV_INT_VARIANT

Variant Variant::from_bool(bool x) {
  Variant v;
  v.vt_ = VT_BOOL;
  v.int_ = x ? -1 : 0;
  return v;
}

Variant Variant::from_r4(float x) {
  Variant v;
  v.vt_ = VT_R4;
  v.real_ = x;
  return v;
}

Variant Variant::from_r8(double x) {
  Variant v;
  v.vt_ = VT_R8;
  v.real_ = x;
  return v;
}

Variant Variant::from_bstr(Bstr text) {
  Variant v;
  v.vt_ = VT_BSTR;
  v.text_ = std::move(text);
  return v;
}

Variant Variant::from_unknown(ComPtr<IUnknown> p) {
  Variant v;
  v.vt_ = VT_UNKNOWN;
  v.unknown_ = std::move(p);
  return v;
}

Variant Variant::from_dispatch(ComPtr<IDispatch> p) {
  Variant v;
  v.vt_ = VT_DISPATCH;
  v.dispatch_ = std::move(p);
  return v;
}

Variant Variant::from_array(std::unique_ptr<SafeArray> array) {
  if (!array) throw ComError(E_POINTER);
  Variant v;
  v.vt_ = static_cast<VarType>(VT_ARRAY | array->element_type());
  v.array_ = std::move(array);
  return v;
}

Variant Variant::from_bytes(std::span<const std::uint8_t> bytes) {
  return from_array(SafeArray::from_bytes(bytes));
}

void Variant::assign_bytes(std::span<const std::uint8_t> bytes) {
  if (vt_ == (VT_ARRAY | VT_UI1) && array_ && array_->element_type() == VT_UI1 && array_->dims() == 1 &&
      array_->lower_bound(1) == 0) {
    array_->assign_bytes(bytes);
    return;
  }
  *this = from_bytes(bytes);
}

Variant Variant::ref_to(Variant* target) {
  if (!target) throw ComError(E_POINTER);
  Variant v;
  v.vt_ = VT_BYREF | VT_VARIANT;
  v.ref_variant_ = target;
  return v;
}

Variant Variant::ref_to_array(std::unique_ptr<SafeArray>* target, VarType element_type) {
  if (!target) throw ComError(E_POINTER);
  Variant v;
  v.vt_ = static_cast<VarType>(VT_BYREF | VT_ARRAY | (element_type & VT_TYPEMASK));
  v.ref_array_ = target;
  return v;
}

const Variant& Variant::deref() const {
  const Variant* v = this;
  // A chain of references cannot loop back on itself for long: stop after a few steps.
  for (int i = 0; i < 8 && v->vt_ == (VT_BYREF | VT_VARIANT) && v->ref_variant_; ++i) {
    v = v->ref_variant_;
  }
  return *v;
}

std::optional<std::int64_t> Variant::as_integer() const {
  const Variant& v = deref();
  switch (v.vt_) {
    case VT_I2: case VT_I4: case VT_I8: case VT_UI1: case VT_BOOL: case VT_ERROR:
      return v.int_;
    default:
      return std::nullopt;
  }
}

std::optional<double> Variant::as_real() const {
  const Variant& v = deref();
  if (v.vt_ == VT_R4 || v.vt_ == VT_R8) return v.real_;
  if (auto i = v.as_integer()) return static_cast<double>(*i);
  return std::nullopt;
}

std::optional<bool> Variant::as_bool() const {
  auto i = as_integer();
  if (!i) return std::nullopt;
  return *i != 0;
}

const Bstr& Variant::bstr() const {
  const Variant& v = deref();
  return v.vt_ == VT_BSTR ? v.text_ : kNoText;
}

ComPtr<IUnknown> Variant::unknown() const {
  const Variant& v = deref();
  if (v.vt_ == VT_UNKNOWN) return v.unknown_;
  if (v.vt_ == VT_DISPATCH) return ComPtr<IUnknown>(v.dispatch_);
  return nullptr;
}

ComPtr<IDispatch> Variant::dispatch() const {
  const Variant& v = deref();
  if (v.vt_ == VT_DISPATCH) return v.dispatch_;
  if (v.vt_ == VT_UNKNOWN) return query<IDispatch>(v.unknown_.get());
  return nullptr;
}

SafeArray* Variant::array() const {
  const Variant& v = deref();
  if (!(v.vt_ & VT_ARRAY)) return nullptr;
  if (v.vt_ & VT_BYREF) return v.ref_array_ ? v.ref_array_->get() : nullptr;
  return v.array_.get();
}

void Variant::clear() { *this = Variant(); }

}  // namespace brv::com
