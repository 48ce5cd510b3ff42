#include <gtest/gtest.h>

#include <vector>

#include "platform/message_box.h"

namespace brv {
namespace {

// What each button set answers: its buttons in order, the default one (moved by the
// default-button flags, falling back to the first when there is no such button) and the
// answer of a box closed with Esc or its close box.
TEST(MessageBoxFlags, ButtonsDefaultAndCloseAnswer) {
  struct Case {
    const char* name;
    int flags;
    std::vector<int> answers;
    int default_answer, close_answer;
  };
  const Case cases[] = {
      {"ok", kMbOk | kMbIconError, {kIdOk}, kIdOk, kIdOk},
      {"ok, second default", kMbOk | kMbDefButton2, {kIdOk}, kIdOk, kIdOk},
      {"ok cancel", kMbOkCancel | kMbIconQuestion, {kIdOk, kIdCancel}, kIdOk, kIdCancel},
      {"yes no", kMbYesNo | kMbIconQuestion, {kIdYes, kIdNo}, kIdYes, kIdNo},
      {"yes no, No default", kMbYesNo | kMbDefButton2, {kIdYes, kIdNo}, kIdNo, kIdNo},
      {"yes no, third default", kMbYesNo | kMbDefButton3, {kIdYes, kIdNo}, kIdYes, kIdNo},
      {"yes no cancel", kMbYesNoCancel | kMbIconWarning, {kIdYes, kIdNo, kIdCancel}, kIdYes, kIdCancel},
      {"yes no cancel, No default", kMbYesNoCancel | kMbDefButton2, {kIdYes, kIdNo, kIdCancel}, kIdNo, kIdCancel},
      {"yes no cancel, Cancel default", kMbYesNoCancel | kMbDefButton3, {kIdYes, kIdNo, kIdCancel}, kIdCancel,
       kIdCancel},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MessageBoxAnswers(c.flags), c.answers) << c.name;
    EXPECT_EQ(MessageBoxDefaultAnswer(c.flags), c.default_answer) << c.name;
    EXPECT_EQ(MessageBoxCloseAnswer(c.flags), c.close_answer) << c.name;
  }
}

}  // namespace
}  // namespace brv
