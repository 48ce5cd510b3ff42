/*
 * Builds the reflection tables of the test classes. Each StaticClassInfo creates its ClassInfo
 * once, in a function-local static, and chains it to the parent's table. The builder calls then
 * publish properties in the order they are written. TSpecialLeaf chains to TLeaf, so its table
 * extends the leaf's. The TSample constructor fills its lists so that written defaults include
 * string-list items, an object-list item and collection items.
 */
#include "options/example_classes.h"

namespace brv_test {

using brv::ClassBuilder;
using brv::ClassInfo;

const ClassInfo& TLeaf::StaticClassInfo() {
  // The static is built on the first call, and C++11 makes that initialisation thread-safe. The
  // parent pointer comes from the parent's own function-local static, so it outlives this table.
  static const ClassInfo info = ClassBuilder<TLeaf>("TLeaf", &brv::Component::StaticClassInfo())
                                    .wide_string("Caption", &TLeaf::Caption)
                                    .integer("Weight", &TLeaf::Weight)
                                    .build();
  return info;
}

const ClassInfo& TSpecialLeaf::StaticClassInfo() {
  // Chained to TLeaf's table, so Caption and Weight are inherited and only Special is added here.
  static const ClassInfo info = ClassBuilder<TSpecialLeaf>("TSpecialLeaf", &TLeaf::StaticClassInfo())
                                    .boolean("Special", &TSpecialLeaf::Special)
                                    .build();
  return info;
}

const ClassInfo& TStranger::StaticClassInfo() {
  static const ClassInfo info =
      ClassBuilder<TStranger>("TStranger", &brv::Component::StaticClassInfo()).build();
  return info;
}

const ClassInfo& TNode::StaticClassInfo() {
  // Children holds TNode items, so a TNode section can name further TNode sections below it, level
  // after level.
  static const ClassInfo info = ClassBuilder<TNode>("TNode", &brv::Component::StaticClassInfo())
                                    .object_list("Children", &TNode::Children)
                                    .build();
  return info;
}

const ClassInfo& TInner::StaticClassInfo() {
  static const ClassInfo info = ClassBuilder<TInner>("TInner", &brv::Persistent::StaticClassInfo())
                                    .boolean("Enabled", &TInner::Enabled)
                                    .wide_string("Label", &TInner::Label)
                                    .build();
  return info;
}

// Names gets one item without an object value and one with 7. Leaves gets one TLeaf captioned
// "leaf 0". Rows gets two default items of the collection's item class, TInner.
TSample::TSample() {
  Names.Add(u"first");
  Names.Add(u"second item", 7);
  auto leaf = std::make_unique<TLeaf>();
  leaf->Caption = u"leaf 0";
  Leaves.Add(std::move(leaf));
  Rows.Add();
  Rows.Add();
}

const ClassInfo& TSample::StaticClassInfo() {
  // range(1, 100) applies to Number, the property just before it, and a read value outside it is
  // ignored. ObjectVersion has a getter and no setter. LegacyDouble and LegacyShade have only
  // setters: LegacyDouble doubles into Number and LegacyShade writes Shade, so text can set them
  // but they give no line of their own.
  static const ClassInfo info =
      ClassBuilder<TSample>("TSample", &brv::Persistent::StaticClassInfo())
          .integer("Number", &TSample::Number)
          .range(1, 100)
          .cardinal("Encoding", &TSample::Encoding)
          .boolean("Flag", &TSample::Flag)
          .enumeration("Shade", &TSample::Shade, kShade)
          .set("Shades", &TSample::Shades, kShade)
          .floating("Ratio", &TSample::Ratio)
          .ansi_string("Ansi", &TSample::Ansi)
          .wide_string("Wide", &TSample::Wide)
          .wide_string_list("Names", &TSample::Names)
          .ansi_string_list("Bytes", &TSample::Bytes)
          .object("Inner", &TSample::Inner)
          .object_list("Leaves", &TSample::Leaves)
          .collection("Rows", &TSample::Rows)
          .integer("ObjectVersion", &TSample::Version, nullptr)
          .integer("LegacyDouble", nullptr, &TSample::SetLegacyDouble)
          .enumeration("LegacyShade", nullptr, [](TSample& s, TShade v) { s.Shade = v; }, kShade)
          .build();
  return info;
}

}  // namespace brv_test
