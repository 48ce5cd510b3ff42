/*
 * Tests GUID parsing and formatting and the ComObject machinery. Test interfaces declare their
 * parent through base and keep their destructors protected, so lifetime goes only through Release.
 * Square lists just ISquare and INamed, yet the tests show it also answers their parents,
 * IDispatch and ISupportErrorInfo, all with one IUnknown identity. module_object_count follows
 * live objects, and the reference count is checked for exactness under concurrent ComPtr copies
 * and moves, then through attach, detach and put.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/com/object.h"

namespace brv::com {
namespace {

TEST(ComGuid, ParseAndFormatRoundTrip) {
  constexpr Guid word_app = make_guid("{00020970-0000-0000-C000-000000000046}");
  EXPECT_EQ(word_app.data1, 0x00020970u);
  EXPECT_EQ(word_app.data4[0], 0xC0);
  EXPECT_EQ(format_guid(word_app), "{00020970-0000-0000-C000-000000000046}");

  // Lower case is accepted and formatted upper case; UTF-16 parses the same.
  auto g = parse_guid(u"{3b0d9e1c-7a52-4f08-b6e3-5c1a2d4e8f01}");
  ASSERT_TRUE(g);
  EXPECT_EQ(format_guid_wide(*g), u"{3B0D9E1C-7A52-4F08-B6E3-5C1A2D4E8F01}");
  EXPECT_EQ(parse_guid(format_guid(*g)), g);

  // The rejects cover empty input, missing braces, a short last group, a misplaced dash, a non-hex
  // letter and a wrong separator.
  for (const char* bad : {"", "3B0D9E1C-7A52-4F08-B6E3-5C1A2D4E8F01", "{3B0D9E1C-7A52-4F08-B6E3-5C1A2D4E8F0}",
                          "{3B0D9E1C-7A52-4F08-B6E35C1A2D4E8F01-}", "{3B0D9E1C-7A52-4F08-B6E3-5C1A2D4E8F0G}",
                          "{3B0D9E1C+7A52-4F08-B6E3-5C1A2D4E8F01}"}) {
    EXPECT_FALSE(parse_guid(std::string_view(bad))) << bad;
  }
  // A non-ASCII digit character in the UTF-16 form is rejected, even though it is a digit.
  EXPECT_FALSE(parse_guid(u"{3B0D9E1C-7A52-4F08-B6E3-5C1A2D4E8F0\u0661}"));

  const Guid fresh = new_guid();
  EXPECT_NE(fresh, new_guid());
  // The top four bits of data3 being 4 marks a random (version 4) GUID.
  EXPECT_EQ((fresh.data3 >> 12), 4);
  EXPECT_EQ(parse_guid(format_guid(fresh)), fresh);
}

struct IShape : IUnknown {
  static constexpr Guid iid = make_guid("{11111111-0000-0000-0000-000000000001}");
  using base = IUnknown;
  virtual int Sides() = 0;

 protected:
  ~IShape() = default;
};

struct ISquare : IShape {
  static constexpr Guid iid = make_guid("{11111111-0000-0000-0000-000000000002}");
  using base = IShape;
  virtual int Edge() = 0;

 protected:
  ~ISquare() = default;
};

struct INamed : IDispatch {
  static constexpr Guid iid = make_guid("{11111111-0000-0000-0000-000000000003}");
  using base = IDispatch;
  virtual const char* Name() = 0;

 protected:
  ~INamed() = default;
};

struct IUnrelated : IUnknown {
  static constexpr Guid iid = make_guid("{11111111-0000-0000-0000-000000000004}");
  using base = IUnknown;

 protected:
  ~IUnrelated() = default;
};

// The destructor sets *destroyed_, so the test can see exactly when the last reference is
// released.
class Square final : public ComObject<ISquare, INamed> {
 public:
  explicit Square(bool* destroyed) : destroyed_(destroyed) {}
  ~Square() override { *destroyed_ = true; }
  int Sides() override { return 4; }
  int Edge() override { return 2; }
  const char* Name() override { return "square"; }

 private:
  bool* destroyed_;
};

TEST(ComObject, QueryInterfaceAnswersTheWholeChainWithOneIdentity) {
  bool destroyed = false;
  const auto before = module_object_count();
  {
    auto square = make_object<Square>(&destroyed);
    EXPECT_EQ(module_object_count(), before + 1);

    auto shape = square.query<IShape>();
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->Sides(), 4);
    auto as_square = shape.query<ISquare>();
    ASSERT_TRUE(as_square);
    EXPECT_EQ(as_square->Edge(), 2);
    auto named = shape.query<INamed>();
    ASSERT_TRUE(named);
    EXPECT_STREQ(named->Name(), "square");
    EXPECT_TRUE(named.query<IDispatch>());
    // ISupportErrorInfo is answered although Square does not list it.
    EXPECT_TRUE(named.query<ISupportErrorInfo>());
    EXPECT_FALSE(named.query<IUnrelated>());

    // IUnknown is the same pointer whichever interface asks.
    EXPECT_EQ(shape.query<IUnknown>().get(), named.query<IUnknown>().get());
    EXPECT_TRUE(same_object(shape.get(), named.get()));

    // out starts non-null to prove that a failed query clears it.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(square->QueryInterface(IUnrelated::iid, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    // A null out pointer is refused with E_POINTER.
    EXPECT_EQ(square->QueryInterface(IShape::iid, nullptr), E_POINTER);
    EXPECT_FALSE(destroyed);
  }
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(module_object_count(), before);
}

TEST(ComObject, ReferenceCountIsExactAndThreadSafe) {
  bool destroyed = false;
  auto square = make_object<Square>(&destroyed);
  IShape* raw = square.get();
  // make_object returns a ComPtr holding one reference, so the first AddRef reports 2.
  EXPECT_EQ(raw->AddRef(), 2u);
  EXPECT_EQ(raw->Release(), 1u);

  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // Four threads each make 10000 copies, where a copy adds a reference and a move transfers it
    // without counting. If the count were not atomic, the final AddRef would not be back at 2.
    threads.emplace_back([raw] {
      for (int i = 0; i < 10000; ++i) {
        ComPtr<IShape> copy(raw);
        ComPtr<IShape> moved(std::move(copy));
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(raw->AddRef(), 2u);
  raw->Release();

  // attach adopts, detach gives up, put releases what was held.
  ComPtr<IShape> adopted = ComPtr<IShape>::attach(square.detach());
  EXPECT_FALSE(square);
  IShape** slot = adopted.put();
  EXPECT_EQ(*slot, nullptr);
  EXPECT_TRUE(destroyed);
}

}  // namespace
}  // namespace brv::com
