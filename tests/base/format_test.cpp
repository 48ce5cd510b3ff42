#include "base/format.h"
#include "base/messages.h"

#include <gtest/gtest.h>

namespace brv {

TEST(Format, DirectivesGiveTheClassicForms) {
  EXPECT_EQ(*try_format(u"%s-%d", {u"a", 42}), u"a-42");
  EXPECT_EQ(*try_format(u"%.8x", {255}), u"000000FF");
  EXPECT_EQ(*try_format(u"%.8x", {-1}), u"FFFFFFFF");
  EXPECT_EQ(*try_format(u"{%2.2f%%} - ", {37.5}), u"{37.50%} - ");
  EXPECT_EQ(*try_format(u"%5d|%-5d|", {12, 34}), u"   12|34   |");
  EXPECT_EQ(*try_format(u"%.3d", {7}), u"007");
  EXPECT_EQ(*try_format(u"%.2s", {u"abc"}), u"ab");
  EXPECT_EQ(*try_format(u"%1:s %0:s", {u"a", u"b"}), u"b a");
  EXPECT_EQ(*try_format(u"%*d", {4, 1}), u"   1");
  EXPECT_EQ(*try_format(u"%n", {1234567.891}), u"1,234,567.89");
  EXPECT_EQ(*try_format(u"%d", {-5}), u"-5");
  EXPECT_EQ(*try_format(u"%u", {4000000000u}), u"4000000000");
  EXPECT_EQ(*try_format(u"100%%", {}), u"100%");
}

TEST(Format, RejectsWhatDoesNotFit) {
  EXPECT_FALSE(try_format(u"%s %s", {u"only one"}));
  EXPECT_FALSE(try_format(u"%d", {u"text"}));
  EXPECT_FALSE(try_format(u"%s", {5}));
  EXPECT_FALSE(try_format(u"%", {}));
  EXPECT_FALSE(try_format(u"%q", {1}));
  EXPECT_FALSE(try_format(u"%5:s", {u"a"}));
  EXPECT_FALSE(try_format(u"%*d", {u"x", 1}));
}

TEST(Messages, TranslationFallsBackToEnglishWhenItDoesNotFit) {
  EXPECT_EQ(msg("sErrorOpening"), u"Error opening \"%s\"");
  EXPECT_EQ(msg_fmt("sErrorOpening", {u"x.html"}), u"Error opening \"x.html\"");
  set_translation({{"sErrorOpening", u"Fehler beim \u00d6ffnen von %s"},
                   {"sErrorRestoringM", u"Fehler %d bei %s"}});
  EXPECT_EQ(msg_fmt("sErrorOpening", {u"x"}), u"Fehler beim \u00d6ffnen von x");
  // The translation swapped the argument kinds: the English form is used instead.
  EXPECT_EQ(msg_fmt("sErrorRestoringM", {u"a.doc", 5}), u"Error while restoring a.doc. Error code: 5");
  clear_translation();
  EXPECT_EQ(msg("sNoSuchConstant"), u"sNoSuchConstant");
  EXPECT_EQ(msg_fmt("sResultingFileExists", {u"/out/a.html"}),
            u"The resulting file\r\n/out/a.html\r\nor folder for its images, already exists.\r\nOverwrite it?");
  EXPECT_EQ(msg_fmt("sCharInPara", {7}), u"Character #   7 in current paragraph");
  // Even a missing argument never reads past the list.
  EXPECT_EQ(msg_fmt("sErrorRestoringM", {u"a.doc"}), u"Error while restoring %s. Error code: %d");
}

TEST(Messages, RegisteredTablesAddNamesAndReplaceEarlierTexts) {
  // Names before, between and after the built-in ones, and one repeated in a later table.
  static const MessageConst kFirst[] = {{"aTestFirst", u"first"}, {"sTestMiddle", u"middle"}, {"zTestLast", u"last"}};
  static const MessageConst kLater[] = {{"sTestMiddle", u"middle, again"}};
  // Within one table the last text of a name counts, whatever the order of the names.
  static const MessageConst kRepeating[] = {{"sTestTwice", u"one"}, {"bTestOnce", u"once"}, {"sTestTwice", u"two"}};
  register_messages(kFirst);
  register_messages(kLater);
  register_messages(kRepeating);
  EXPECT_EQ(msg("sTestTwice"), u"two");
  EXPECT_EQ(msg("bTestOnce"), u"once");
  EXPECT_EQ(msg("aTestFirst"), u"first");
  EXPECT_EQ(msg_english("sTestMiddle"), u"middle, again");
  EXPECT_EQ(msg_fmt("zTestLast", {}), u"last");
  EXPECT_TRUE(msg_known("zTestLast"));
  EXPECT_FALSE(msg_known("sTestMiddl"));
  // The built-in texts around them are still found.
  EXPECT_EQ(msg("sErrorOpening"), u"Error opening \"%s\"");
  EXPECT_EQ(msg("sWrappedThreasholdNegative").substr(0, 10), u"Calculated");
}

}  // namespace brv
