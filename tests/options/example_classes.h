#pragma once
// Small persistent classes that exercise every property kind; shared by the option tests.
#include <memory>

#include "options/property.h"

namespace brv_test {

enum class TShade { shLight, shDark, shMixed };
inline const brv::EnumType kShade{"TShade", {"shLight", "shDark", "shMixed"}};

class TLeaf : public brv::Component {
 public:
  static const brv::ClassInfo& StaticClassInfo();
  const brv::ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  std::u16string Caption;
  int32_t Weight = 1;
};

class TSpecialLeaf : public TLeaf {
 public:
  static const brv::ClassInfo& StaticClassInfo();
  const brv::ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  bool Special = true;
};

// Not an item class of any list: INI text must not be able to create it in a list of TLeaf.
class TStranger : public brv::Component {
 public:
  static const brv::ClassInfo& StaticClassInfo();
  const brv::ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
};

class TInner : public brv::Persistent {
 public:
  static const brv::ClassInfo& StaticClassInfo();
  const brv::ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  bool Enabled = false;
  std::u16string Label = u"inner";
};

class TSample : public brv::Persistent {
 public:
  TSample();
  static const brv::ClassInfo& StaticClassInfo();
  const brv::ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

  int32_t Number = 75;
  uint32_t Encoding = 0;
  bool Flag = true;
  TShade Shade = TShade::shDark;
  uint32_t Shades = 0;  // set of TShade
  double Ratio = 1.5;
  std::string Ansi = "abc";
  std::u16string Wide = u"img%IMAGE_NUMBER%%EXT%";
  brv::WideStringList Names;
  brv::StringList Bytes;
  TInner Inner;
  brv::ObjectListOf<TLeaf> Leaves;
  brv::Collection Rows{TInner::StaticClassInfo()};
  int32_t Version() const { return 3; }
  void SetLegacyDouble(int32_t v) { Number = v * 2; }
};

// An item class that contains a list of its own kind (as report items do).
class TNode : public brv::Component {
 public:
  static const brv::ClassInfo& StaticClassInfo();
  const brv::ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  brv::ObjectListOf<TNode> Children;
};

// Registers the leaf classes for the lifetime of a test.
struct ScopedLeafRegistration {
  ScopedLeafRegistration() {
    brv::RegisterClass(TLeaf::StaticClassInfo());
    brv::RegisterClass(TSpecialLeaf::StaticClassInfo());
    brv::RegisterClass(TStranger::StaticClassInfo());
  }
  ~ScopedLeafRegistration() {
    brv::UnregisterClass(TLeaf::StaticClassInfo());
    brv::UnregisterClass(TSpecialLeaf::StaticClassInfo());
    brv::UnregisterClass(TStranger::StaticClassInfo());
  }
};

}  // namespace brv_test
