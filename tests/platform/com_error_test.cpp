/*
 * Tests safe_call, which runs a body and turns any exception into an HRESULT plus per-thread error
 * information naming a source. take_error_info reads that slot and clears it, and check_hresult
 * turns a failed code back into a ComError, using the callee's error information when it is given
 * the object. Together these carry a message across a COM call and back.
 */
#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "platform/com/error_info.h"
#include "platform/com/object.h"

namespace brv::com {
namespace {

std::u16string description_of(const ComPtr<IErrorInfo>& info) {
  std::u16string text;
  if (info) info->GetDescription(&text);
  return text;
}

TEST(ComSafeCall, ExceptionsBecomeResultsWithTheirMessage) {
  struct Case {
    const char* name;
    std::function<void()> body;
    HRESULT expected;
    std::u16string message;
  };
  // The UTF-8 message arrives as UTF-16. A ComError carrying a success code becomes E_UNEXPECTED,
  // since success cannot report a failure. bad_alloc gets E_OUTOFMEMORY with its system text, and
  // a thrown non-exception gets a fixed text.
  const std::vector<Case> cases = {
      {"std exception", [] { throw std::runtime_error("Unable to open \xc3\xa9t\xc3\xa9.docx"); },
       E_UNEXPECTED, u"Unable to open \u00e9t\u00e9.docx"},
      {"com error", [] { throw ComError(E_INVALIDARG, u"Invalid COM arguments"); }, E_INVALIDARG,
       u"Invalid COM arguments"},
      {"com error with a success code", [] { throw ComError(S_FALSE, u"odd"); }, E_UNEXPECTED, u"odd"},
      {"out of memory", [] { throw std::bad_alloc(); }, E_OUTOFMEMORY, hresult_message(E_OUTOFMEMORY)},
      {"not an exception object", [] { throw 42; }, E_UNEXPECTED, u"Unknown exception"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(safe_call(c.body, u"Tests"), c.expected) << c.name;
    auto info = take_error_info();
    ASSERT_TRUE(info) << c.name;
    EXPECT_EQ(description_of(info), c.message) << c.name;
    std::u16string source;
    info->GetSource(&source);
    EXPECT_EQ(source, u"Tests");
    EXPECT_FALSE(take_error_info()) << "reading clears the slot";
  }
  // A body that returns an HRESULT passes it through unchanged, and a void body gives S_OK.
  EXPECT_EQ(safe_call([] { return S_FALSE; }), S_FALSE);
  EXPECT_EQ(safe_call([] {}), S_OK);
}

TEST(ComSafeCall, ErrorInfoIsPerThreadAndClearedByTheNextCall) {
  safe_call([] { throw std::runtime_error("first"); });
  // A second thread sees no error information, and the next successful safe_call on this thread
  // clears the slot.
  std::thread([] { EXPECT_FALSE(take_error_info()); }).join();
  safe_call([] {});
  EXPECT_FALSE(take_error_info());
}

struct IWorker : IUnknown {
  static constexpr Guid iid = make_guid("{22222222-0000-0000-0000-000000000001}");
  using base = IUnknown;
  virtual HRESULT Work() = 0;

 protected:
  ~IWorker() = default;
};

class Worker final : public ComObject<IWorker> {
 public:
  // Wrapping the method body in safe_call is what leaves the message in the slot for the caller.
  HRESULT Work() override {
    return safe_call([] { throw ComError(E_FAIL, u"The password is incorrect"); });
  }
};

TEST(ComCheckResult, TurnsFailuresBackIntoExceptionsWithTheCalleeMessage) {
  EXPECT_NO_THROW(check_hresult(S_OK));
  EXPECT_NO_THROW(check_hresult(S_FALSE));

  auto worker = make_object<Worker>();
  try {
    // what() carries the same message as message(), as narrow text.
    check_hresult(worker->Work(), worker.get());
    FAIL() << "no exception";
  } catch (const ComError& e) {
    EXPECT_EQ(e.code(), E_FAIL);
    EXPECT_EQ(e.message(), u"The password is incorrect");
    EXPECT_STREQ(e.what(), "The password is incorrect");
  }

  // Without error information the system text of the code is the message.
  try {
    // With no object passed, no error information is read.
    check_hresult(REGDB_E_CLASSNOTREG);
    FAIL() << "no exception";
  } catch (const ComError& e) {
    EXPECT_EQ(e.message(), u"Class not registered");
    EXPECT_EQ(exception_message(e), u"Class not registered");
  }
  // A code with no known text is formatted as hexadecimal, as in "Error 0x80001234".
  EXPECT_EQ(hresult_message(hr(0x80001234)), u"Error 0x80001234");
}

}  // namespace
}  // namespace brv::com
