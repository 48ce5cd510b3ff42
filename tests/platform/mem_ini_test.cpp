#include "platform/mem_ini.h"

#include <gtest/gtest.h>

#include "platform/ansi.h"
#include "platform/text_file.h"

TEST(MemIniFile, CaseInsensitiveFirstWinsAndInPlaceUpdates) {
  brv::MemIniFile ini({u"; comment", u"[Options]", u"  Key = a=b ", u"key=second", u"", u"[OPTIONS]",
                       u"Other=x", u"[Sub.\u00c4]", u"V=1"});
  EXPECT_TRUE(ini.SectionExists(u"options"));
  EXPECT_EQ(ini.ReadString(u"OPTIONS", u"KEY"), u" a=b");
  EXPECT_FALSE(ini.ValueExists(u"Options", u"Other"));  // the repeated section is ignored
  EXPECT_EQ(ini.ReadString(u"sub.\u00e4", u"v"), u"1");
  EXPECT_EQ(ini.ReadString(u"Missing", u"k", u"def"), u"def");

  ini.WriteString(u"options", u"KEY", u"new");
  ini.WriteString(u"New", u"A", u"1");
  EXPECT_EQ(ini.GetLines(), (std::vector<std::u16string>{u"[Options]", u"Key=new", u"[Sub.\u00c4]", u"V=1",
                                                          u"[New]", u"A=1"}));
  ini.EraseSection(u"sub.\u00e4");
  EXPECT_EQ(ini.Sections(), (std::vector<std::u16string>{u"Options", u"New"}));
}

TEST(MemIniFile, WholeTextReadsLikeItsLines) {
  const std::u16string text =
      u"[Options]\r\nKey=1\nLONG.NAME.OF.A.KEY.THAT.DOES.NOT.FIT.A.SHORT.STRING=2\r[\u00c4]\r\nk=\u00e9\r\n\r\nlast=3";
  brv::MemIniFile lines(brv::split_lines(text));
  brv::MemIniFile whole;
  whole.SetText(text);
  EXPECT_EQ(whole.GetLines(), lines.GetLines());
  EXPECT_EQ(whole.ReadString(u"options", u"long.name.of.a.key.that.does.not.fit.a.short.string"), u"2");
  EXPECT_EQ(whole.ReadString(u"\u00e4", u"LAST"), u"3");
  const std::u16string* value = brv::MemIniFile::FindValue(whole.FindSection(u"OPTIONS"), u"key");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(*value, u"1");
  EXPECT_EQ(brv::MemIniFile::FindValue(whole.FindSection(u"none"), u"key"), nullptr);
}

TEST(MemIniFile, ManySectionsAndKeysKeepFirstWinsAndCaseFolding) {
  // Enough names to make the lookup tables grow several times, with repeats after growth.
  std::u16string text;
  for (int s = 0; s < 40; ++s) {
    const std::u16string n = brv::ansi_to_wide(std::to_string(s));
    text += u"[Section." + n + u"]\n";
    for (int k = 0; k < 50; ++k) text += u"Key" + brv::ansi_to_wide(std::to_string(k)) + u"=" + n + u"\n";
    text += u"KEY7=repeated\n\u00c4\u00d6=" + n + u"\n";
  }
  text += u"[section.3]\nKey0=repeated section\n";
  brv::MemIniFile ini;
  ini.SetText(text);
  EXPECT_EQ(ini.Sections().size(), 40u);
  for (int s = 0; s < 40; ++s) {
    const std::u16string section = u"SECTION." + brv::ansi_to_wide(std::to_string(s));
    const std::u16string n = brv::ansi_to_wide(std::to_string(s));
    ASSERT_EQ(ini.Keys(section).size(), 51u) << s;
    for (int k = 0; k < 50; ++k) EXPECT_EQ(ini.ReadString(section, u"key" + brv::ansi_to_wide(std::to_string(k))), n);
    EXPECT_EQ(ini.ReadString(section, u"\u00e4\u00f6"), n);
    EXPECT_FALSE(ini.ValueExists(section, u"Key50"));
  }
  ini.WriteString(u"section.39", u"KEY49", u"changed");
  ini.WriteString(u"section.39", u"Key50", u"added");
  EXPECT_EQ(ini.ReadString(u"Section.39", u"key49"), u"changed");
  EXPECT_EQ(ini.ReadString(u"Section.39", u"key50"), u"added");
  ini.EraseSection(u"SECTION.0");
  EXPECT_FALSE(ini.SectionExists(u"section.0"));
  EXPECT_EQ(ini.ReadString(u"section.1", u"key1"), u"1");
  EXPECT_EQ(ini.ReadString(u"section.39", u"key50"), u"added");
}

TEST(TextFile, ByteOrderMarksAndAnsi) {
  EXPECT_EQ(brv::decode_text(std::string("\xFF\xFE" "A\0\xE9\0", 6)), u"A\u00e9");
  EXPECT_EQ(brv::decode_text(std::string("\xFE\xFF\0A\0\xE9", 6)), u"A\u00e9");
  EXPECT_EQ(brv::decode_text("\xEF\xBB\xBF" "A\xC3\xA9"), u"A\u00e9");
  EXPECT_EQ(brv::decode_text("A\xE9\x80"), u"A\u00e9\u20ac");  // windows-1252
  EXPECT_EQ(brv::split_lines(u"a\r\nb\nc\rd\r\n"), (std::vector<std::u16string>{u"a", u"b", u"c", u"d"}));
  EXPECT_EQ(brv::wide_to_ansi(u"\u20ac\u4e2d"), "\x80?");
  int old = brv::system_ansi_code_page();
  brv::set_system_ansi_code_page(1251);
  EXPECT_EQ(brv::ansi_to_wide("\xC0"), u"\u0410");
  brv::set_system_ansi_code_page(old);
}
