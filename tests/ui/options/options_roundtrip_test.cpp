// Options -> controls -> options gives back the same options: for every built-in template,
// for options with every value moved off its default, in the mode with the Batch page and
// in the whole-document mode without it. The target starts with every value changed, so a
// control that is not written back shows as a difference; what no page edits is listed.
#include <gtest/gtest.h>

#include <set>

#include "options/opt.h"
#include "ui/options/dialog_fixture.h"
#include "ui/options/option_diff.h"

namespace brv {
namespace {

using testing::DialogFixture;
using testing::Differences;
using testing::Perturb;

// Options no page edits: they keep what the target held.
bool NoControl(const std::string& path) {
  static const std::set<std::string> exact = {
      "TranslitStyleNames", "FontClear.ProcessAddress", "FontClear.ProcessBookmarks", "Data1", "Data2", "Data3",
      "Data4", "TempFileName", "TemplateName", "OutputDebugString", "UseDebugLogFile", "RewriteDebugLog",
      "DebugLogFileName", "DebugLogFileName2", "BackupFolder", "BackupFile"};
  if (exact.count(path)) return true;
  // The alt-text rules are edited in place, never through the pages.
  if (path.rfind("AltSearchPatterns", 0) == 0) return true;
  // Meta tags 5 to 8 have no edit; of 0 to 4, the component bookkeeping is no option.
  if (path.rfind("MetaTags[", 0) == 0) {
    const int tag = path[9] - '0';
    return tag >= 5 || path.find(".Name") != std::string::npos || path.find(".Tag") != std::string::npos;
  }
  return path.rfind("Enc", 0) == 0;  // compared through the plain passwords
}

// Options of the Batch page, left alone when the page is not shown (the confirmation level
// then becomes "ask").
bool BatchOnly(const std::string& path) {
  static const std::set<std::string> batch = {"ConfirmationLevel", "ProcessSubFolders", "PreserveDirStructure",
                                              "FileMask", "ExcludeFiles", "OutputExtension", "UseRelativePaths",
                                              "SkipFormatChecking", "SpecifyInputEncoding", "InputEncoding"};
  return batch.count(path) > 0;
}

std::vector<std::string> RoundTrip(const TOpt& source_in, int mode, std::vector<std::string>* batch_diffs = nullptr) {
  DialogFixture f(mode != odmItem);
  f.params.DirectoryMode = true;  // mode 1 without result information: the folder controls are live
  TOpt source;
  source.Assign(source_in);
  source.AfterLoad();
  source.DocumentPassword = u"open sesame";
  source.UnprotectPassword = u"unprotect";
  auto dialog = f.Open(mode);
  dialog->LoadPages(source, f.params.ResultInfo ? *f.params.ResultInfo : nullptr, true, true);
  TOpt target;
  target.Assign(source);
  Perturb(target);
  target.DocumentPassword = u"other";
  target.UnprotectPassword = u"other too";
  dialog->StorePages(target);
  std::vector<std::string> diffs;
  for (const std::string& d : Differences(source, target)) {
    if (NoControl(d)) continue;
    if (mode != odmItem && BatchOnly(d)) {
      if (batch_diffs) batch_diffs->push_back(d);
      continue;
    }
    diffs.push_back(d);
  }
  const bool batch = mode == odmItem;
  EXPECT_EQ(target.DocumentPassword, batch ? source.DocumentPassword : u"other");
  EXPECT_EQ(target.UnprotectPassword, batch ? source.UnprotectPassword : u"other too");
  return diffs;
}

class BuiltInTemplateRoundTrip : public ::testing::TestWithParam<int> {};

TEST_P(BuiltInTemplateRoundTrip, WithAndWithoutTheBatchPage) {
  TSettings settings;
  const auto& opt = dynamic_cast<const TOpt&>(settings.Template(static_cast<size_t>(GetParam())).Opt());
  SCOPED_TRACE(std::string(opt.TemplateName.begin(), opt.TemplateName.end()));
  EXPECT_EQ(RoundTrip(opt, odmItem), std::vector<std::string>{});
  std::vector<std::string> batch;
  EXPECT_EQ(RoundTrip(opt, odmDocument, &batch), std::vector<std::string>{});
  // Without the page the level is set to "ask"; every other Batch option keeps the target's.
  EXPECT_NE(std::find(batch.begin(), batch.end(), "FileMask"), batch.end());
}

INSTANTIATE_TEST_SUITE_P(SixTemplates, BuiltInTemplateRoundTrip, ::testing::Range(0, 6));

TEST(OptionsRoundTrip, EveryValueOffItsDefault) {
  TOpt source;
  Perturb(source);
  // Values the controls can show: a quality on the list, an installed encoding, a browser
  // set of real browsers, an Office encoding.
  source.JPEGQuality = 80;
  source.OutputEncoding = 65001;
  source.InputEncoding = 1252;
  source.BrowseResultIn = 0;
  source.ScalingValueBefore = 35;
  source.ParaClear.EmptyParagraphOptions = TEmptyParagraphOptions::epoOmitCompletely;
  source.SplittingLevel = 4;
  source.ReplaceBrenvoltaInLinks = 2;
  source.TargetBrowser = TTargetBrowser::tbChrome;
  for (int i = 0; i < 5; ++i) source.MetaTags.GetTag(i).Replace = true;
  auto rule = std::make_unique<TReplaceItem>();
  rule->SetFindText(u"a+");
  rule->SearchMethod = TSearchMethod::smPerlRegExp;
  source.ReplacementRules.Add(std::move(rule));
  EXPECT_EQ(RoundTrip(source, odmItem), std::vector<std::string>{});
}

TEST(OptionsRoundTrip, ValuesTheControlsCannotShowComeBackConverted) {
  TOpt source;
  source.SplittingLevel = 12;
  source.JPEGQuality = 57;
  source.ScalingValueBefore = 0;  // below its control's range, untouched: stays
  DialogFixture f;
  auto dialog = f.Open(odmDocument);
  dialog->LoadPages(source, &f.result_info, false, true);
  EXPECT_EQ(dialog->General().cbSplittingLevel->currentText(), QStringLiteral("Heading 9"));
  EXPECT_EQ(dialog->Images().cbxJPEGQual->currentText(), QStringLiteral("55"));
  TOpt target;
  dialog->StorePages(target);
  EXPECT_EQ(target.SplittingLevel, 9);
  EXPECT_EQ(target.JPEGQuality, 55);
  EXPECT_EQ(target.ScalingValueBefore, 0);
}

}  // namespace
}  // namespace brv
