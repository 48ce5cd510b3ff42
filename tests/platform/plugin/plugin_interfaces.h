#pragma once
// What the test plugin serves, shared by the plugin and the tests that load it.
#include <string>

#include "platform/com/addin_framework.h"
#include "platform/com/variant.h"

namespace brv::com::testing {

inline constexpr Guid kCalcClsid = make_guid("{3B0D9E1C-7A52-4F08-B6E3-5C1A2D4E8F01}");
inline constexpr char16_t kCalcProgId[] = u"brvtest.Calculator";
inline constexpr Guid kAddInClsid = make_guid("{3B0D9E1C-7A52-4F08-B6E3-5C1A2D4E8F02}");
inline constexpr char16_t kAddInProgId[] = u"brvtest.AddIn";

struct ICalculator : IDispatch {
  static constexpr Guid iid = make_guid("{3B0D9E1C-7A52-4F08-B6E3-5C1A2D4E8F10}");
  using base = IDispatch;
  virtual HRESULT Add(std::int32_t a, std::int32_t b, std::int32_t* sum) = 0;
  // Throws inside the plugin with `message`.
  virtual HRESULT Fail(const std::u16string& message) = 0;
  // Replaces `value` with a byte array of its byte count, as Convert replaces Options.
  virtual HRESULT CountBytes(Variant& value) = 0;

 protected:
  ~ICalculator() = default;
};

// The test add-in's object: reports what its module saw.
struct IAddInProbe : IDispatch {
  static constexpr Guid iid = make_guid("{3B0D9E1C-7A52-4F08-B6E3-5C1A2D4E8F11}");
  using base = IDispatch;
  // Events so far, separated by ';'.
  virtual HRESULT GetEvents(std::u16string* out) = 0;
  // The name of the host application the module was connected to.
  virtual HRESULT GetHostName(std::u16string* out) = 0;

 protected:
  ~IAddInProbe() = default;
};

}  // namespace brv::com::testing
