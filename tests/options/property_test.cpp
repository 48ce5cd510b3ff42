/*
 * Tests the reflection layer. Each class exposes a ClassInfo whose PropInfo descriptors come in
 * base-first declaration order, and each descriptor reads or writes one property of an object
 * through accessor functions of its kind. Free functions copy and compare objects by their
 * published properties and create objects by class name from a registry. The registry knows the
 * example leaf classes only while a ScopedLeafRegistration is alive. shape_cast must give the same
 * answer as dynamic_cast for the container types. The string list tests fix the quoting rules of
 * comma text.
 */
#include "options/property.h"

#include <gtest/gtest.h>

#include "options/example_classes.h"

using namespace brv_test;

namespace {

// Collects names in the order cls.properties() yields them, so the order itself can be compared.
std::vector<std::string> names_of(const brv::ClassInfo& cls) {
  std::vector<std::string> out;
  for (const brv::PropInfo* p : cls.properties()) out.push_back(p->name);
  return out;
}

}  // namespace

TEST(PropertyLayer, PropertiesComeInDeclarationOrderBaseFirst) {
  EXPECT_EQ(names_of(TSpecialLeaf::StaticClassInfo()),
            (std::vector<std::string>{"Name", "Tag", "Caption", "Weight", "Special"}));
  // Property lookup ignores case: "name" finds Name.
  const brv::PropInfo* name = TLeaf::StaticClassInfo().find_property("name");
  ASSERT_NE(name, nullptr);
  EXPECT_FALSE(name->stored);
  EXPECT_TRUE(TSpecialLeaf::StaticClassInfo().inherits_from(TLeaf::StaticClassInfo()));
  EXPECT_FALSE(TLeaf::StaticClassInfo().inherits_from(TSpecialLeaf::StaticClassInfo()));
  EXPECT_EQ(TSpecialLeaf().ClassName(), "TSpecialLeaf");
}

TEST(PropertyLayer, AccessorsReadAndWriteThroughDescriptors) {
  TSample s;
  const brv::ClassInfo& cls = s.GetClassInfo();
  const brv::PropInfo* shade = cls.find_property("Shade");
  // Ordinals follow declaration order: shLight 0, shDark 1 (the default), shMixed 2.
  EXPECT_EQ(shade->get_ordinal(s), 1);
  shade->set_ordinal(s, 2);
  EXPECT_EQ(s.Shade, TShade::shMixed);
  EXPECT_EQ(shade->enum_type->ordinal("SHLIGHT"), 0);

  const brv::PropInfo* version = cls.find_property("ObjectVersion");
  EXPECT_TRUE(version->readable());
  EXPECT_FALSE(version->writable());
  const brv::PropInfo* legacy = cls.find_property("LegacyDouble");
  // LegacyDouble has a writer but no reader; writing 21 stores 42 in Number. LegacyShade likewise
  // writes into Shade.
  EXPECT_FALSE(legacy->readable());
  legacy->set_ordinal(s, 21);
  EXPECT_EQ(s.Number, 42);
  cls.find_property("LegacyShade")->set_ordinal(s, 0);
  EXPECT_EQ(s.Shade, TShade::shLight);

  const brv::PropInfo* number = cls.find_property("Number");
  EXPECT_EQ(number->min_value, 1);
  EXPECT_EQ(number->max_value, 100);
  // get_object returns the address of the member itself.
  EXPECT_EQ(cls.find_property("Inner")->get_object(s), &s.Inner);
  EXPECT_EQ(cls.find_property("Names")->kind, brv::PropKind::WideStringList);

  // A missing accessor, or one of another kind, is never called.
  EXPECT_THROW(legacy->get_ordinal(s), std::bad_function_call);
  EXPECT_THROW(version->set_ordinal(s, 3), std::bad_function_call);
  EXPECT_THROW(shade->get_wide(s), std::bad_function_call);
  EXPECT_THROW(number->set_float(s, 1.5), std::bad_function_call);
  EXPECT_THROW(cls.find_property("Names")->get_ordinal(s), std::bad_function_call);
  // Number is still 42, so none of the failed calls changed it.
  EXPECT_EQ(s.Number, 42);
}

TEST(PropertyLayer, AssignCopiesDeeplyAndEqualityFindsTheDifference) {
  // Registers the leaf classes for this test only; the Leaves items copied below are new objects
  // of their source's class.
  brv_test::ScopedLeafRegistration reg;
  TSample a;
  a.Number = 9;
  a.Shades = static_cast<uint32_t>(brv::SetBit(TShade::shLight) | brv::SetBit(TShade::shMixed));
  a.Ratio = 0.25;
  a.Names.Add(u"third, with comma");
  a.Inner.Enabled = true;
  auto special = std::make_unique<TSpecialLeaf>();
  special->Special = false;
  a.Leaves.Add(std::move(special));
  // Leaves accepts a null entry, and Assign copies it as null.
  a.Leaves.Add(nullptr);
  // A default TSample already has a Rows item at index 1, so it is set without adding one.
  static_cast<TInner*>(a.Rows.Item(1))->Label = u"row";

  TSample b;
  std::string where;
  EXPECT_FALSE(brv::PublishedEqual(a, b, &where));
  b.Assign(a);
  EXPECT_TRUE(brv::PublishedEqual(a, b, &where)) << where;
  EXPECT_NE(b.Leaves.Item(1), a.Leaves.Item(1));  // a copy, not the same object
  EXPECT_EQ(b.Leaves.Item(1)->ClassName(), "TSpecialLeaf");
  EXPECT_EQ(b.Leaves.Item(2), nullptr);

  static_cast<TLeaf*>(b.Leaves.Item(1))->Weight = 5;
  EXPECT_FALSE(brv::PublishedEqual(a, b, &where));
  // The special leaf landed at index 1, so Leaves starts with one item; the path of the difference
  // joins the property, the index and the inner property with dots.
  EXPECT_EQ(where, "Leaves.1.Weight");
}

TEST(PropertyLayer, CopyPublishedPropsLeavesObjectsAlone) {
  TSample a;
  a.Number = 10;
  a.Inner.Enabled = true;
  a.Names.Clear();
  TSample b;
  // Only plain values are copied: Inner keeps Enabled false, and Names keeps its two default
  // items.
  brv::CopyPublishedProps(a, b);
  EXPECT_EQ(b.Number, 10);
  EXPECT_FALSE(b.Inner.Enabled);
  EXPECT_EQ(b.Names.Count(), 2u);  // read-only list property: not copied
}

TEST(PropertyLayer, ClassRegistryCreatesByName) {
  // Outside a registration, TLeaf is unknown.
  EXPECT_EQ(brv::FindClass("TLeaf"), nullptr);
  {
    brv_test::ScopedLeafRegistration reg;
    // Class lookup ignores case, and a derived class can be created by name.
    EXPECT_EQ(brv::FindClass("tleaf"), &TLeaf::StaticClassInfo());
    auto obj = brv::CreateObject("TSpecialLeaf");
    ASSERT_NE(obj, nullptr);
    EXPECT_TRUE(obj->InheritsFrom(TLeaf::StaticClassInfo()));
  }
  // Once the registration is destroyed, the class can no longer be created by name.
  EXPECT_EQ(brv::CreateObject("TLeaf"), nullptr);
}

TEST(PropertyLayer, ObjectListOwnershipAndCount) {
  brv::ObjectListOf<TLeaf> list;
  list.Add(std::make_unique<TLeaf>());
  list.Add(std::make_unique<TSpecialLeaf>());
  // Growing pads the list with null entries; shrinking to 1 drops the rest.
  list.SetCount(4);
  EXPECT_EQ(list.Count(), 4u);
  EXPECT_EQ(list.Item(3), nullptr);
  list.SetCount(1);
  EXPECT_EQ(list.Count(), 1u);
  EXPECT_TRUE(list.Accepts(TSpecialLeaf::StaticClassInfo()));
  // TStranger is refused by a list of TLeaf items.
  EXPECT_FALSE(list.Accepts(TStranger::StaticClassInfo()));
}

TEST(PropertyLayer, ShapeCastAnswersAsDynamicCast) {
  // Every container base and a class derived from one, next to plain objects.
  brv::StringList narrow{"a"};
  brv::WideStringList wide{u"a"};
  brv::ObjectList list;
  brv::ObjectListOf<TLeaf> typed_list;
  brv::Collection collection(TLeaf::StaticClassInfo());
  TLeaf leaf;
  TSample sample;
  const std::vector<const brv::Persistent*> objects = {&narrow, &wide,  &list, &typed_list,
                                                       &collection, &leaf, &sample};
  // For each object and each container type, shape_cast must return exactly the pointer
  // dynamic_cast gives, null included; ObjectListOf<TLeaf> checks that a derived container is
  // still seen as an ObjectList.
  for (const brv::Persistent* obj : objects) {
    SCOPED_TRACE(obj->ClassName());
    EXPECT_EQ(brv::shape_cast<brv::StringList>(obj), dynamic_cast<const brv::StringList*>(obj));
    EXPECT_EQ(brv::shape_cast<brv::WideStringList>(obj), dynamic_cast<const brv::WideStringList*>(obj));
    EXPECT_EQ(brv::shape_cast<brv::ObjectList>(obj), dynamic_cast<const brv::ObjectList*>(obj));
    EXPECT_EQ(brv::shape_cast<brv::Collection>(obj), dynamic_cast<const brv::Collection*>(obj));
  }
  brv::Persistent* mutable_list = &typed_list;
  // The non-const form returns the same object as a non-const pointer.
  EXPECT_EQ(brv::shape_cast<brv::ObjectList>(mutable_list), &typed_list);
  EXPECT_EQ(brv::shape_cast<brv::Collection>(static_cast<brv::Persistent*>(nullptr)), nullptr);
}

TEST(StringList, CommaTextFollowsTheClassLibrary) {
  struct Case {
    std::vector<std::u16string> items;
    std::u16string text;
  };
  // Items with a blank, comma or quote are quoted, with inner quotes doubled; a lone empty item is
  // written as "" to tell it apart from an empty list, while an empty item between others is
  // written as nothing.
  const Case cases[] = {
      {{u"a", u"b"}, u"a,b"},
      {{u"two words", u"x,y", u"q\"q"}, u"\"two words\",\"x,y\",\"q\"\"q\""},
      {{u""}, u"\"\""},
      {{u"a", u"", u"b"}, u"a,,b"},
      {{}, u""},
  };
  for (const Case& c : cases) {
    brv::WideStringList list;
    for (const auto& t : c.items) list.Add(t);
    EXPECT_EQ(list.CommaText(), c.text);
    brv::WideStringList back;
    back.SetCommaText(c.text);
    EXPECT_EQ(back.Texts(), c.items);
  }
  brv::WideStringList parsed;
  // Unquoted blanks split items like commas, blanks around an item are dropped, and a trailing
  // comma adds an empty last item.
  parsed.SetCommaText(u"  one two,\"three\" ,four,");  // blanks split unquoted items
  EXPECT_EQ(parsed.Texts(), (std::vector<std::u16string>{u"one", u"two", u"three", u"four", u""}));
  // Even with ';' as the delimiter, the blank in "a b" still splits it.
  parsed.SetDelimitedText(u"a b;c", u';', u'"');
  EXPECT_EQ(parsed.Texts(), (std::vector<std::u16string>{u"a", u"b", u"c"}));
  // IndexOf ignores case.
  EXPECT_EQ(parsed.IndexOf(u"B"), 1);
}
