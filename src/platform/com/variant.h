#pragma once
// Automation values: VARIANT with its type tags, BSTR as wide text that may be null,
// and SAFEARRAY, as far as the add-in's interfaces pass them.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/com/unknown.h"

namespace brv::com {

// BSTR: COM tells a null BSTR from an empty one in a few places.
using Bstr = std::optional<std::u16string>;

using VarType = std::uint16_t;
inline constexpr VarType VT_EMPTY = 0;
inline constexpr VarType VT_NULL = 1;
inline constexpr VarType VT_I2 = 2;
inline constexpr VarType VT_I4 = 3;
inline constexpr VarType VT_R4 = 4;
inline constexpr VarType VT_R8 = 5;
inline constexpr VarType VT_BSTR = 8;
inline constexpr VarType VT_DISPATCH = 9;
inline constexpr VarType VT_ERROR = 10;
inline constexpr VarType VT_BOOL = 11;
inline constexpr VarType VT_VARIANT = 12;
inline constexpr VarType VT_UNKNOWN = 13;
inline constexpr VarType VT_I1 = 16;
inline constexpr VarType VT_UI1 = 17;
inline constexpr VarType VT_UI2 = 18;
inline constexpr VarType VT_UI4 = 19;
inline constexpr VarType VT_I8 = 20;
inline constexpr VarType VT_UI8 = 21;
inline constexpr VarType VT_INT = 22;
inline constexpr VarType VT_UINT = 23;
inline constexpr VarType VT_TYPEMASK = 0x0FFF;
inline constexpr VarType VT_ARRAY = 0x2000;
inline constexpr VarType VT_BYREF = 0x4000;

class Variant;

struct ArrayBound {
  std::int32_t lower = 0;
  std::uint32_t count = 0;
};

// A SAFEARRAY of any dimension count. Byte arrays keep their bytes contiguous; other
// element types are kept as one Variant of that type per element.
class SafeArray {
 public:
  // Element types: VT_UI1, VT_I2, VT_I4, VT_R4, VT_R8, VT_BSTR, VT_BOOL, VT_VARIANT,
  // VT_UNKNOWN, VT_DISPATCH; others throw ComError(DISP_E_BADVARTYPE). At least one
  // dimension (E_INVALIDARG otherwise).
  SafeArray(VarType element_type, std::vector<ArrayBound> bounds);
  ~SafeArray();
  static std::unique_ptr<SafeArray> vector(VarType element_type, std::int32_t lower,
                                           std::uint32_t count);
  static std::unique_ptr<SafeArray> from_bytes(std::span<const std::uint8_t> bytes,
                                               std::int32_t lower = 0);
  std::unique_ptr<SafeArray> clone() const;
  // A one-dimension byte array takes these bytes as its elements, as from_bytes would make
  // them (its lower bound stays), in its own storage. Other arrays throw ComError(E_INVALIDARG).
  void assign_bytes(std::span<const std::uint8_t> bytes);

  VarType element_type() const { return element_type_; }
  std::uint32_t dims() const { return static_cast<std::uint32_t>(bounds_.size()); }
  // Dimensions count from 1, as SafeArrayGetLBound does; a wrong one throws DISP_E_BADINDEX.
  std::int32_t lower_bound(std::uint32_t dim) const;
  std::int32_t upper_bound(std::uint32_t dim) const;
  std::size_t element_count() const;

  // The bytes of a VT_UI1 array (empty span for other types).
  std::span<std::uint8_t> bytes() { return bytes_; }
  std::span<const std::uint8_t> bytes() const { return bytes_; }
  // The elements of any other type, in storage order (empty span for byte arrays).
  std::span<Variant> elements();
  std::span<const Variant> elements() const;

 private:
  VarType element_type_;
  std::vector<ArrayBound> bounds_;
  std::vector<std::uint8_t> bytes_;
  std::vector<Variant> elements_;
};

class Variant {
 public:
  Variant() = default;
  Variant(const Variant& other);
  Variant(Variant&& other) noexcept = default;
  Variant& operator=(const Variant& other);
  Variant& operator=(Variant&& other) noexcept = default;
  ~Variant();

  static Variant null();
  static Variant from_i2(std::int16_t v);
  static Variant from_i4(std::int32_t v);
  static Variant from_i8(std::int64_t v);
  static Variant from_ui1(std::uint8_t v);
  static Variant from_r4(float v);
  static Variant from_r8(double v);
  static Variant from_bool(bool v);
  static Variant from_error(HRESULT v);
  static Variant from_bstr(Bstr text);
  static Variant from_unknown(ComPtr<IUnknown> p);
  static Variant from_dispatch(ComPtr<IDispatch> p);
  static Variant from_array(std::unique_ptr<SafeArray> array);
  static Variant from_bytes(std::span<const std::uint8_t> bytes);
  // Makes this variant what from_bytes(bytes) makes; a byte array it owns (one dimension,
  // lower bound 0) takes the bytes in its own storage.
  void assign_bytes(std::span<const std::uint8_t> bytes);
  // VT_BYREF | VT_VARIANT: refers to a variant owned by the caller.
  static Variant ref_to(Variant* target);
  // VT_BYREF | VT_ARRAY | element type: refers to an array slot owned by the caller.
  static Variant ref_to_array(std::unique_ptr<SafeArray>* target, VarType element_type);

  // The type tag with its flag bits.
  VarType vt() const { return vt_; }
  bool is_empty() const { return vt_ == VT_EMPTY; }
  bool is_null() const { return vt_ == VT_NULL; }
  bool is_byref() const { return (vt_ & VT_BYREF) != 0; }

  // Follows VT_BYREF | VT_VARIANT to the value referred to (itself otherwise).
  const Variant& deref() const;

  // Integer, boolean (-1/0) and error values; nothing for other types.
  std::optional<std::int64_t> as_integer() const;
  std::optional<double> as_real() const;
  std::optional<bool> as_bool() const;
  // The text of a VT_BSTR (null when the BSTR is null or the type differs).
  const Bstr& bstr() const;
  ComPtr<IUnknown> unknown() const;
  ComPtr<IDispatch> dispatch() const;
  // The array of VT_ARRAY, held or referred to; null for other types.
  SafeArray* array() const;

  void clear();

 private:
  VarType vt_ = VT_EMPTY;
  std::int64_t int_ = 0;
  double real_ = 0;
  Bstr text_;
  ComPtr<IUnknown> unknown_;
  ComPtr<IDispatch> dispatch_;
  std::unique_ptr<SafeArray> array_;
  Variant* ref_variant_ = nullptr;
  std::unique_ptr<SafeArray>* ref_array_ = nullptr;
};

}  // namespace brv::com
