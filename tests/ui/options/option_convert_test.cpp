// The dialog's logic without widgets: value conversions, the enabling rule, "(ALL)",
// encodings, output names, rule checks and templates.
#include "ui/options/option_convert.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "platform/files.h"

namespace brv {
namespace {

TEST(OptionConvert, SplittingLevelKeepsLevelsTheListCanShow) {
  struct Row {
    int32_t level;
    CheckedItem shown;
    int32_t back;
  };
  const Row rows[] = {
      {0, {false, 0}, 0},  // "Heading 1" shown, box off, 0 back
      {1, {true, 0}, 1},
      {9, {true, 8}, 9},
      {12, {true, 8}, 9},  // beyond the list: "Heading 9", written back as 9
      {-3, {true, 0}, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.level);
    EXPECT_EQ(SplittingLevelToControls(r.level), r.shown);
    EXPECT_EQ(SplittingLevelFromControls(r.shown), r.back);
  }
  EXPECT_EQ(SplittingLevelFromControls({false, 5}), 0);
}

TEST(OptionConvert, JpegQualityRoundsDownToTheList) {
  const std::pair<int32_t, int32_t> rows[] = {{3, 5}, {5, 5}, {57, 55}, {75, 75}, {100, 100}, {0, 5}, {250, 100}};
  for (auto [quality, back] : rows) {
    SCOPED_TRACE(quality);
    EXPECT_EQ(JpegQualityFromItem(JpegQualityToItem(quality)), back);
  }
  ASSERT_EQ(JpegQualityItems().size(), 20u);
  EXPECT_EQ(JpegQualityItems().front(), u"5");
  EXPECT_EQ(JpegQualityItems().back(), u"100");
}

TEST(OptionConvert, TargetBrowserAndLinkExtension) {
  EXPECT_EQ(TargetBrowserToControls(TTargetBrowser::tbAny), (CheckedItem{false, 0}));  // "Explorer" in the list
  EXPECT_EQ(TargetBrowserFromControls({true, 0}), TTargetBrowser::tbExplorer);
  EXPECT_EQ(TargetBrowserToControls(TTargetBrowser::tbSafari), (CheckedItem{true, 4}));
  EXPECT_EQ(TargetBrowserFromControls({false, 3}), TTargetBrowser::tbAny);

  EXPECT_EQ(ReplaceDocExtToControls(0), (CheckedItem{false, 1}));
  EXPECT_EQ(ReplaceDocExtToControls(1), (CheckedItem{true, 0}));  // HTML
  EXPECT_EQ(ReplaceDocExtToControls(2), (CheckedItem{true, 1}));  // HTM
  EXPECT_EQ(ReplaceDocExtToControls(7), (CheckedItem{true, 0}));
  EXPECT_EQ(ReplaceDocExtFromControls({true, 1}), 2);
  EXPECT_EQ(ReplaceDocExtFromControls({false, 1}), 0);
}

TEST(OptionConvert, UntouchedSpinGivesBackWhatItGot) {
  const SpinValue below = LoadSpin(0, 5, 2000);
  EXPECT_EQ(below.shown, 5);
  EXPECT_EQ(StoreSpin(below, 5), 0);   // untouched: the option stays 0
  EXPECT_EQ(StoreSpin(below, 15), 15);  // changed: the control's value
  const SpinValue inside = LoadSpin(80, 40, 200);
  EXPECT_EQ(StoreSpin(inside, 80), 80);
}

TEST(OptionConvert, LinkedControlRule) {
  struct Row {
    LinkMode mode;
    bool checked, enabled, linked;
  };
  const Row rows[] = {
      {LinkMode::Normal, true, true, true},       {LinkMode::Normal, true, false, false},
      {LinkMode::Normal, false, true, false},     {LinkMode::Inverted, false, true, true},
      {LinkMode::Inverted, true, true, false},    {LinkMode::Inverted, false, false, false},
      {LinkMode::CheckedOnly, true, false, true}, {LinkMode::CheckedOnly, false, true, false},
  };
  for (const Row& r : rows) EXPECT_EQ(LinkedEnabled(r.mode, r.checked, r.enabled), r.linked);
}

TEST(OptionConvert, AllBoxAndImageBoxStates) {
  EXPECT_EQ(AggregateState({}), TriState::Unchecked);
  EXPECT_EQ(AggregateState({true, true}), TriState::Checked);
  EXPECT_EQ(AggregateState({false, false}), TriState::Unchecked);
  EXPECT_EQ(AggregateState({true, false, true}), TriState::Grayed);
  EXPECT_EQ(SaveAllImagesState(false, true), TriState::Unchecked);
  EXPECT_EQ(SaveAllImagesState(true, true), TriState::Checked);
  EXPECT_EQ(SaveAllImagesState(true, false), TriState::Grayed);
}

TEST(OptionConvert, EncodingItemFallsBackToTheSystemCodePage) {
  const std::vector<uint32_t> items = {1250, 1252, 65001, 0x4000FDE9};
  EXPECT_EQ(ChooseEncodingItem(items, 65001, 1252).index, 2);
  EXPECT_EQ(ChooseEncodingItem(items, 0, 1252).index, 1);  // 0 stands for the system code page
  EXPECT_FALSE(ChooseEncodingItem(items, 0, 1252).replaced);
  const EncodingChoice missing = ChooseEncodingItem(items, 874, 1252);
  EXPECT_TRUE(missing.replaced);
  EXPECT_EQ(missing.index, 1);
  EXPECT_EQ(ChooseEncodingItem(items, 874, 932).index, 0);  // no system code page item either
}

TEST(OptionConvert, OutputNames) {
  // A folder of this process's own: another run of the suite on the machine removes its own.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("brv-od-names-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::u16string folder = dir.u16string();
  EXPECT_TRUE(OutputFileNameAcceptable(u" /tmp/out.html "));
  EXPECT_FALSE(OutputFileNameAcceptable(u"/tmp/"));
  EXPECT_FALSE(OutputFileNameAcceptable(u"   "));
  EXPECT_FALSE(OutputFileNameAcceptable(folder));
  EXPECT_EQ(TakeBackOutputName(u" /tmp/report ", false), u"/tmp/report.html");
  EXPECT_EQ(TakeBackOutputName(u"/tmp/report.htm", false), u"/tmp/report.htm");
  EXPECT_EQ(TakeBackOutputName(u"/tmp/a.b/report", false), u"/tmp/a.b/report.html");
  EXPECT_EQ(TakeBackOutputName(folder, true), folder);
  std::filesystem::remove_all(dir);
}

TEST(OptionConvert, OnlyCheckedRegularExpressionsAreCompiled) {
  ObjectListOf<TReplaceItem> rules;
  auto add = [&rules](const char16_t* find, TSearchMethod method, bool checked) {
    auto rule = std::make_unique<TReplaceItem>();
    rule->SetFindText(find);
    rule->SearchMethod = method;
    rule->Checked = checked;
    rules.Add(std::move(rule));
  };
  add(u"(", TSearchMethod::smSimpleSearch, true);  // plain text: never compiled
  add(u"[a-", TSearchMethod::smPerlRegExp, false);  // unchecked
  add(u"a+", TSearchMethod::smPerlRegExp, true);
  EXPECT_FALSE(FirstInvalidRule(rules));
  add(u"(b", TSearchMethod::smPerlRegExp, true);
  add(u"[c", TSearchMethod::smPerlRegExp, true);
  const auto error = FirstInvalidRule(rules);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->index, 3u);
  EXPECT_FALSE(error->message.empty());
}

TEST(OptionConvert, CleanExePathTrimsAndUnquotes) {
  EXPECT_EQ(CleanExePath(u"  \"/usr/bin/fire fox\" "), u"/usr/bin/fire fox");
  EXPECT_EQ(CleanExePath(u"/usr/bin/x"), u"/usr/bin/x");
  EXPECT_EQ(CleanExePath(u"\""), u"\"");
}

TEST(OptionConvert, TemplatesAreStoredAndRemoved) {
  TSettings settings;
  const size_t built_in = settings.Templates().Count();
  int written = 0;
  const int index = StoreTemplate(settings, -1, u"Mine", u"my & description", [&written](TOpt& opt) {
    ++written;
    opt.IndentNumber = 6;
  });
  ASSERT_EQ(settings.Templates().Count(), built_in + 1);
  EXPECT_EQ(index, static_cast<int>(built_in));
  TOptTemplate& tmpl = settings.Template(built_in);
  EXPECT_FALSE(tmpl.BuiltIn());
  EXPECT_EQ(tmpl.Description, u"my & description");
  EXPECT_EQ(tmpl.Opt().TemplateName, u"Mine");
  EXPECT_EQ(dynamic_cast<TOpt&>(tmpl.Opt()).IndentNumber, 6);

  // Saving under an existing index reuses that template.
  EXPECT_EQ(StoreTemplate(settings, index, u"Mine 2", u"", [](TOpt& opt) { opt.IndentNumber = 1; }), index);
  EXPECT_EQ(settings.Templates().Count(), built_in + 1);
  EXPECT_EQ(settings.Template(built_in).Opt().TemplateName, u"Mine 2");
  EXPECT_EQ(written, 1);

  RemoveTemplate(settings, index);
  EXPECT_EQ(settings.Templates().Count(), built_in);
  RemoveTemplate(settings, 99);  // no such template: nothing happens
  EXPECT_EQ(settings.Templates().Count(), built_in);
}

}  // namespace
}  // namespace brv
