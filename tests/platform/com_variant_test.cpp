/*
 * Tests Variant and SafeArray. It builds byte arrays, scalars, strings and interface values, and
 * makes references with ref_to and ref_to_array, which deref follows to their target. A copy of a
 * variant owns its own array, while a copy of a reference still sees the referenced variant.
 * assign_bytes always leaves a one-dimensional, zero-based byte array. SafeArray throws ComError
 * on a bad dimension index, an unsupported element type, no dimensions or an oversized shape.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/com/object.h"
#include "platform/com/variant.h"

namespace brv::com {
namespace {

// What the batch entry accepts as its options argument: one dimension of bytes from 0.
bool is_options_shape(const Variant& v) {
  // deref makes a by-variant reference and a direct array reference pass the same test as an owned
  // array.
  const Variant& d = v.deref();
  if ((d.vt() & VT_TYPEMASK) != VT_UI1 || !(d.vt() & VT_ARRAY)) return false;
  const SafeArray* a = d.array();
  // A reference to an empty array slot gives a null array, which the null check turns into false.
  return a && a->dims() == 1 && a->lower_bound(1) == 0;
}

TEST(ComVariant, EveryOptionsShapeCanBeBuilt) {
  const std::uint8_t text[] = {0xFF, 0xFE, 'A', 0};
  Variant good = Variant::from_bytes(text);
  EXPECT_EQ(good.vt(), VT_ARRAY | VT_UI1);
  // 0x2011 is the standard numeric value of VT_ARRAY | VT_UI1.
  EXPECT_EQ(good.vt(), 0x2011);
  EXPECT_TRUE(is_options_shape(good));

  // By reference, both to a variant and directly to the array slot.
  Variant outer = Variant::ref_to(&good);
  EXPECT_EQ(outer.vt(), VT_BYREF | VT_VARIANT);
  EXPECT_TRUE(is_options_shape(outer));
  auto slot = SafeArray::from_bytes(text);
  Variant by_array_ref = Variant::ref_to_array(&slot, VT_UI1);
  EXPECT_EQ(by_array_ref.vt(), VT_BYREF | VT_ARRAY | VT_UI1);
  EXPECT_TRUE(is_options_shape(by_array_ref));
  ASSERT_NE(by_array_ref.array(), nullptr);
  EXPECT_EQ(by_array_ref.array()->bytes()[2], 'A');

  struct Case {
    const char* name;
    Variant value;
  };
  std::vector<Case> invalid;
  invalid.push_back({"empty", Variant()});
  invalid.push_back({"null", Variant::null()});
  invalid.push_back({"integer", Variant::from_i4(7)});
  invalid.push_back({"text", Variant::from_bstr(u"[OPTIONS]")});
  invalid.push_back({"null text", Variant::from_bstr(std::nullopt)});
  invalid.push_back({"single byte", Variant::from_ui1(1)});
  invalid.push_back({"array of variants", Variant::from_array(SafeArray::vector(VT_VARIANT, 0, 2))});
  invalid.push_back({"array of integers", Variant::from_array(SafeArray::vector(VT_I4, 0, 2))});
  invalid.push_back({"two dimensions",
                     Variant::from_array(std::make_unique<SafeArray>(
                         VT_UI1, std::vector<ArrayBound>{{0, 2}, {0, 2}}))});
  // The second argument of from_bytes sets the lower bound, here 1 instead of 0.
  invalid.push_back({"lower bound 1", Variant::from_array(SafeArray::from_bytes(text, 1))});
  std::unique_ptr<SafeArray> empty_slot;
  invalid.push_back({"reference to no array", Variant::ref_to_array(&empty_slot, VT_UI1)});
  for (const auto& c : invalid) EXPECT_FALSE(is_options_shape(c.value)) << c.name;

  // invalid[8] is the two-dimensional case: two dimensions of two elements each give 4. Dimensions
  // are numbered from 1, so asking for dimension 3 throws.
  const SafeArray* two = invalid[8].value.array();
  EXPECT_EQ(two->dims(), 2u);
  EXPECT_EQ(two->element_count(), 4u);
  EXPECT_THROW(two->lower_bound(3), ComError);
  // invalid[9] holds four bytes from lower bound 1, so they span indexes 1 to 4.
  EXPECT_EQ(invalid[9].value.array()->upper_bound(1), 4);
}

TEST(ComVariant, CopiesOwnTheirArraysAndReferencesSeeTheTarget) {
  const std::uint8_t bytes[] = {1, 2, 3};
  Variant a = Variant::from_bytes(bytes);
  // The copy gets its own array, so writing to b leaves a unchanged.
  Variant b = a;
  b.array()->bytes()[0] = 9;
  EXPECT_EQ(a.array()->bytes()[0], 1);

  Variant ref = Variant::ref_to(&a);
  // The copied reference still points at a, so it sees a's new integer value and no longer finds
  // an array.
  Variant ref_copy = ref;
  a = Variant::from_i4(5);
  EXPECT_EQ(ref_copy.as_integer(), 5);
  EXPECT_EQ(ref_copy.array(), nullptr);

  // A reference is replaced, not written through, when a new value is assigned to it.
  ref = Variant::from_bytes(bytes);
  EXPECT_EQ(a.as_integer(), 5);
  EXPECT_EQ(ref.vt(), VT_ARRAY | VT_UI1);
}

TEST(ComVariant, AssignedBytesGiveWhatFromBytesGives) {
  const std::uint8_t old_bytes[] = {1, 2, 3, 4, 5, 6, 7, 8};
  const std::uint8_t bytes[] = {7, 8, 9};
  std::unique_ptr<SafeArray> slot = SafeArray::from_bytes(old_bytes);
  const SafeArray* target = slot.get();
  struct Case {
    const char* name;
    Variant value;
    bool keeps_array;
  };
  std::vector<Case> cases;
  // Only an owned array that is already one-dimensional, zero-based bytes is reused. Every other
  // case gets a fresh array, and a reference is replaced by an owned array instead of being
  // written through.
  cases.push_back({"owned byte array", Variant::from_bytes(old_bytes), true});
  cases.push_back({"lower bound 1", Variant::from_array(SafeArray::from_bytes(old_bytes, 1)), false});
  cases.push_back({"two dimensions", Variant::from_array(std::make_unique<SafeArray>(
                                         VT_UI1, std::vector<ArrayBound>{{0, 2}, {0, 2}})), false});
  cases.push_back({"array of integers", Variant::from_array(SafeArray::vector(VT_I4, 0, 2)), false});
  cases.push_back({"reference to an array", Variant::ref_to_array(&slot, VT_UI1), false});
  cases.push_back({"integer", Variant::from_i4(5), false});
  for (auto& c : cases) {
    const SafeArray* before = c.value.array();
    c.value.assign_bytes(bytes);
    EXPECT_EQ(c.value.vt(), VT_ARRAY | VT_UI1) << c.name;
    const SafeArray* a = c.value.array();
    ASSERT_NE(a, nullptr) << c.name;
    EXPECT_EQ(a == before, c.keeps_array) << c.name;
    EXPECT_EQ(a->dims(), 1u) << c.name;
    EXPECT_EQ(a->lower_bound(1), 0) << c.name;
    EXPECT_EQ(a->element_count(), 3u) << c.name;
    EXPECT_TRUE(std::ranges::equal(a->bytes(), bytes)) << c.name;
  }
  // A referenced array is left as it was.
  EXPECT_EQ(slot.get(), target);
  EXPECT_TRUE(std::ranges::equal(slot->bytes(), old_bytes));
}

TEST(ComVariant, ScalarsTextAndInterfaces) {
  // A true boolean reads as integer -1.
  EXPECT_EQ(Variant::from_bool(true).as_integer(), -1);
  EXPECT_EQ(Variant::from_bool(false).as_bool(), false);
  EXPECT_EQ(Variant::from_i2(-3).vt(), VT_I2);
  EXPECT_EQ(Variant::from_i8(1LL << 40).as_integer(), 1LL << 40);
  EXPECT_DOUBLE_EQ(*Variant::from_r4(0.5f).as_real(), 0.5);
  // Text is not converted to an integer.
  EXPECT_FALSE(Variant::from_bstr(u"1").as_integer());
  EXPECT_FALSE(Variant().as_integer());

  // A null BSTR differs from an empty one.
  EXPECT_FALSE(Variant::from_bstr(std::nullopt).bstr().has_value());
  EXPECT_EQ(Variant::from_bstr(u"").bstr(), std::u16string());
  EXPECT_FALSE(Variant::from_i4(1).bstr().has_value());

  struct Thing final : ComObject<IDispatch> {};
  auto thing = make_object<Thing>();
  {
    Variant d = Variant::from_dispatch(ComPtr<IDispatch>(thing.get()));
    Variant copy = d;
    EXPECT_EQ(thing->AddRef(), 4u);  // ours, two variants, this call
    thing->Release();
    EXPECT_TRUE(same_object(copy.unknown().get(), thing.get()));
    EXPECT_EQ(copy.dispatch().get(), thing.get());
  }
  // Leaving the scope released both variants' references, leaving ours plus this call.
  EXPECT_EQ(thing->AddRef(), 2u);
  thing->Release();

  auto names = SafeArray::vector(VT_BSTR, 0, 2);
  names->elements()[1] = Variant::from_bstr(u"Writing");
  // Elements of a new BSTR vector already have type VT_BSTR, and bytes() is empty for an array
  // that is not bytes.
  EXPECT_EQ(names->elements()[0].vt(), VT_BSTR);
  EXPECT_EQ(names->elements()[1].bstr(), u"Writing");
  EXPECT_TRUE(names->bytes().empty());
  // Creating an array throws for VT_I8 elements, for no dimensions at all, and for three
  // dimensions of 0xFFFFFFFF elements each, where the total size overflows.
  EXPECT_THROW(SafeArray::vector(VT_I8, 0, 1), ComError);
  EXPECT_THROW(SafeArray(VT_UI1, {}), ComError);
  const std::uint32_t huge = 0xFFFFFFFFu;
  EXPECT_THROW(SafeArray(VT_UI1, {{0, huge}, {0, huge}, {0, huge}}), ComError);
}

}  // namespace
}  // namespace brv::com
