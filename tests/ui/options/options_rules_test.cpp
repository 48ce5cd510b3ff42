// The rules between the controls of the pages, checked on the dialog's own widgets.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <Qsci/qsciscintilla.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "ui/common/codepage_combo.h"
#include "ui/options/dialog_fixture.h"
#include "ui/options/option_widgets.h"

namespace brv {
namespace {

using testing::DialogFixture;

struct LinkRow {
  const char* name;
  std::function<QAbstractButton*(TQuadel&)> owner;
  std::function<QWidget*(TQuadel&)> linked;
  LinkMode mode;
};

#define BRV_LINK(owner, linked, mode) \
  {#owner " -> " #linked, [](TQuadel& d) -> QAbstractButton* { return d.owner; }, [](TQuadel& d) -> QWidget* { return d.linked; }, LinkMode::mode}

TEST(OptionsRules, LinkedControlsFollowTheirOwner) {
  const LinkRow rows[] = {
      BRV_LINK(cbSplitDoc, cbRenameParts, Normal),
      BRV_LINK(cbRenameParts, btnFilenames, Normal),
      BRV_LINK(rbCustomScaling, seScaling, Normal),
      BRV_LINK(cbSetImgAlt, cbxAltValue2, Normal),
      BRV_LINK(rbTitleTitle, cbDontUseFilenameAsTitle, Normal),
      BRV_LINK(cbUseInlineStyles, cbDefineDefaultInline, Normal),
      BRV_LINK(cbExecCommand, lbCommand, Normal),
      BRV_LINK(cbIndentHTMLCode, seIndentNumber, Normal),
      BRV_LINK(cbUnderline, cbUnderlineColorStyle, Normal),
      BRV_LINK(rbLeaveAsIs, cbZeroMarginsForEmptyPars, Normal),
      BRV_LINK(cbUseBorderValues, ccbBorderColor, Normal),
      BRV_LINK(cbTableWidth, cbCalcTableWidthRelativeToFullPage, Normal),
      BRV_LINK(cbConvertHeaderFooter, cbOmitHeaderFooterStyles, Normal),
      BRV_LINK(cbSkipFootnotes, cbSkipFootnoteMarks, Normal),
      BRV_LINK(cbSkipFootnotes, cbNoFootnoteFormatting, Inverted),
      BRV_LINK(cbSkipEndnotes, cbEndnotesOptions, Inverted),
      BRV_LINK(cbConvertPageMargins, cbNoDecimalsFracForOuterTable, CheckedOnly),
      BRV_LINK(cbUseSpanInsteadOfRuby, cbAlwaysUseRb, Inverted),
      BRV_LINK(cbSpecifyEncodingForInputDocs, cbxInputEncoding, Normal),
  };
  DialogFixture f;
  auto d = f.Open(odmItem);
  for (const LinkRow& r : rows) {
    SCOPED_TRACE(r.name);
    QAbstractButton* owner = r.owner(*d);
    QWidget* linked = r.linked(*d);
    owner->setEnabled(true);
    owner->setChecked(true);
    EXPECT_EQ(linked->isEnabled(), r.mode != LinkMode::Inverted);
    owner->setChecked(false);
    if (auto* radio = qobject_cast<QRadioButton*>(owner); radio && radio->isChecked()) continue;
    EXPECT_EQ(linked->isEnabled(), r.mode == LinkMode::Inverted);
    // A disabled owner disables its linked controls, except those that follow the check alone.
    owner->setChecked(r.mode != LinkMode::Inverted);
    owner->setEnabled(false);
    EXPECT_EQ(linked->isEnabled(), r.mode == LinkMode::CheckedOnly);
    owner->setEnabled(true);
  }
}

TEST(OptionsRules, RulesCascade) {
  DialogFixture f;
  auto d = f.Open(odmDocument);
  d->cbBorder->setChecked(true);
  d->cbUseBorderValues->setChecked(true);
  EXPECT_TRUE(d->seBorderWidth->isEnabled());
  d->cbBorder->setChecked(false);  // the owner's owner: the whole chain goes grey
  EXPECT_FALSE(d->cbUseBorderValues->isEnabled());
  EXPECT_FALSE(d->seBorderWidth->isEnabled());
  EXPECT_FALSE(d->lbBorderWidth->isEnabled());
  d->cbSplitDoc->setChecked(true);
  d->cbRenameParts->setChecked(true);
  EXPECT_TRUE(d->btnFilenames->isEnabled());
  d->cbSplitDoc->setChecked(false);
  EXPECT_FALSE(d->btnFilenames->isEnabled());
}

TEST(OptionsRules, SplittingTakesTheStyleSheetOutOfTheDocument) {
  DialogFixture f;
  auto d = f.Open(odmDocument);
  d->cbSplitDoc->setChecked(true);
  EXPECT_TRUE(d->cbSplittingLevel->isEnabled());
  EXPECT_FALSE(d->rgStylesheetLocation->isEnabled());
  EXPECT_FALSE(d->rgStylesheetLocation->toolTip().isEmpty());
  d->cbSplitDoc->setChecked(false);
  EXPECT_FALSE(d->cbSplittingLevel->isEnabled());
  EXPECT_TRUE(d->rgStylesheetLocation->isEnabled());
}

TEST(OptionsRules, SavingImagesOnTheTwoPages) {
  DialogFixture f;
  f.Opt().DontSaveImages = false;
  f.Opt().ConvertFloatingPictures = false;
  auto d = f.Open(odmDocument);
  EXPECT_EQ(d->cbSaveAllImages->checkState(), Qt::PartiallyChecked);  // saving, but not floating pictures
  d->cbSaveAllImages->click();
  EXPECT_EQ(d->cbSaveAllImages->checkState(), Qt::Checked);
  EXPECT_TRUE(d->cbProcessFloatingImages->isChecked());
  d->cbSaveAllImages->click();
  EXPECT_EQ(d->cbSaveAllImages->checkState(), Qt::Unchecked);
  EXPECT_FALSE(d->cgbSaveImages->isChecked());
  EXPECT_FALSE(d->cbxImageFormat1->isEnabled());
  EXPECT_FALSE(d->cbSetImgAlt->isEnabled());
  d->cgbSaveImages->setChecked(true);
  EXPECT_EQ(d->cbSaveAllImages->checkState(), Qt::Checked);
  // The format boxes mirror each other; only JPEG has a quality.
  d->cbxImageFormat1->setCurrentIndex(static_cast<int>(TOutputImageType::itJPEG));
  EXPECT_EQ(d->cbxImageFormat->currentIndex(), static_cast<int>(TOutputImageType::itJPEG));
  EXPECT_TRUE(d->cbxJPEGQual->isEnabled());
  d->cbxImageFormat->setCurrentIndex(static_cast<int>(TOutputImageType::itGIF));
  EXPECT_EQ(d->cbxImageFormat1->currentIndex(), static_cast<int>(TOutputImageType::itGIF));
  EXPECT_FALSE(d->cbxJPEGQual->isEnabled());
}

TEST(OptionsRules, PairsThatExcludeOrMirrorEachOther) {
  DialogFixture f;
  auto d = f.Open(odmDocument);
  d->cbTabAsSpace->click();
  d->cbPreserveTabsDistance->click();
  EXPECT_FALSE(d->cbTabAsSpace->isChecked());
  d->cbTabAsSpace->click();
  EXPECT_FALSE(d->cbPreserveTabsDistance->isChecked());

  EXPECT_NE(d->cbRejectTrackedChanges->isChecked(), d->cbAcceptTrackedChanges->isChecked());
  d->cbRejectTrackedChanges->click();
  EXPECT_NE(d->cbRejectTrackedChanges->isChecked(), d->cbAcceptTrackedChanges->isChecked());
  d->cbAcceptTrackedChanges->click();
  EXPECT_NE(d->cbRejectTrackedChanges->isChecked(), d->cbAcceptTrackedChanges->isChecked());

  d->cbMakeHTMLCompatible->setChecked(true);
  EXPECT_TRUE(d->cbMakeCodeHTMLCompatible->isChecked());
  d->cbMakeCodeHTMLCompatible->setChecked(false);
  EXPECT_FALSE(d->cbMakeHTMLCompatible->isChecked());

  const int utf8 = IndexOfCodePageItem(d->cbxOutputEncoding, 65001);
  d->cbxOutputEncoding->setCurrentIndex(utf8);
  EXPECT_EQ(d->cbxOutputEncoding1->currentIndex(), utf8);
  EXPECT_EQ(d->stOutputEncoding->text(), QStringLiteral("Encoding (X)HTML or XML name: \"utf-8\""));
}

TEST(OptionsRules, OutputFormatEnablesItsOwnSwitches) {
  DialogFixture f;
  auto d = f.Open(odmDocument);
  const std::vector<QWidget*> html_only = {d->cbNoEndTags, d->cbNoAttrQuotes, d->cbUppercaseTags};
  const std::vector<QWidget*> xhtml_only = {d->cbDontInsertXMLDeclaration, d->cbDontUseCDATA,
                                            d->cbMakeCodeHTMLCompatible, d->cbMakeHTMLCompatible};
  const std::pair<TOutputFormat, bool> rows[] = {{TOutputFormat::ofXML10, true}, {TOutputFormat::ofHTML50, false},
                                                 {TOutputFormat::ofXML20, true}, {TOutputFormat::ofHTML401, false}};
  for (auto [format, xml] : rows) {
    SCOPED_TRACE(static_cast<int>(format));
    d->cbxOutputFormat->setCurrentIndex(static_cast<int>(format));
    EXPECT_EQ(d->cbxOutputFormat2->currentIndex(), static_cast<int>(format));
    for (QWidget* w : html_only) EXPECT_EQ(w->isEnabled(), !xml);
    for (QWidget* w : xhtml_only) EXPECT_EQ(w->isEnabled(), xml);
  }
  d->cbxOutputFormat2->setCurrentIndex(1);
  EXPECT_EQ(d->cbxOutputFormat->currentIndex(), 1);
}

TEST(OptionsRules, AllBoxes) {
  DialogFixture f;
  auto d = f.Open(odmDocument);
  d->cbSetAllAttrForFont->click();
  if (d->cbSetAllAttrForFont->checkState() != Qt::Checked) d->cbSetAllAttrForFont->click();
  ASSERT_EQ(d->cbSetAllAttrForFont->checkState(), Qt::Checked);
  d->cbBold->click();
  EXPECT_EQ(d->cbSetAllAttrForFont->checkState(), Qt::PartiallyChecked);
  d->cbSetAllAttrForFont->click();  // grey -> every attribute on
  EXPECT_EQ(d->cbSetAllAttrForFont->checkState(), Qt::Checked);
  EXPECT_TRUE(d->cbBold->isChecked());
  EXPECT_FALSE(d->cbUseStrongInsteadOfBold->isChecked());  // not an attribute box

  // The table page has two: the attributes and their CSS forms.
  d->cbCSSForAllTableAttr->click();
  const Qt::CheckState css = d->cbCSSForAllTableAttr->checkState();
  EXPECT_EQ(d->cbCSSVAlign->isChecked(), css == Qt::Checked);
  EXPECT_EQ(d->cbCSSBgColor->isChecked(), css == Qt::Checked);
  const Qt::CheckState attributes = d->cbAllTableAttr->checkState();
  d->cbCSSVAlign->click();
  EXPECT_EQ(d->cbCSSForAllTableAttr->checkState(), Qt::PartiallyChecked);
  EXPECT_EQ(d->cbAllTableAttr->checkState(), attributes);  // the other group is not touched
}

TEST(OptionsRules, EveryChangeMarksAndDetaches) {
  DialogFixture f;
  f.Opt().TemplateName = f.settings->Template(0).Opt().TemplateName;
  auto d = f.Open(odmDocument);
  EXPECT_EQ(d->cbxTemplate->currentIndex(), 0);
  EXPECT_FALSE(d->Modified);
  const std::vector<std::function<void()>> changes = {
      [&] { d->leMeta[2]->setText(QStringLiteral("words")); },
      [&] { d->seWrapAmount->setValue(d->seWrapAmount->value() + 1); },
      [&] { d->cbxRunMode->setCurrentIndex(2); },
      [&] { d->rbOmitCompletely->setChecked(true); },
      [&] { d->cgbBackground->setChecked(!d->cgbBackground->isChecked()); },
      [&] { d->edPassword->setText(QStringLiteral("x")); },
  };
  for (size_t i = 0; i < changes.size(); ++i) {
    SCOPED_TRACE(i);
    d->cbxTemplate->setCurrentIndex(0);
    d->Modified = false;
    changes[i]();
    EXPECT_TRUE(d->Modified);
    EXPECT_EQ(d->cbxTemplate->currentIndex(), -1);
  }
  // Switching pages or the shown command is no change.
  d->cbxTemplate->setCurrentIndex(0);
  d->Modified = false;
  d->SetActivePage(pgTableAttr);
  d->cbxCommandType->setCurrentIndex(3);
  d->cbxTemplateLocation->setCurrentIndex(2);
  EXPECT_FALSE(d->Modified);
}

TEST(OptionsRules, CommandsAreKeptPerKind) {
  DialogFixture f;
  auto d = f.Open(odmDocument);
  d->cbxCommandType->setCurrentIndex(1);
  d->cbExecCommand->setChecked(true);
  d->edCommand->setText(QStringLiteral("gzip !.!"));
  d->cbxRunMode->setCurrentIndex(1);
  d->cbxCommandType->setCurrentIndex(0);
  EXPECT_FALSE(d->cbExecCommand->isChecked());
  EXPECT_FALSE(d->edCommand->isEnabled());
  TOpt target;
  d->ControlsToOptions(target);
  ASSERT_EQ(target.CommandsToExecute.Count(), 5u);
  EXPECT_TRUE(target.CommandsToExecute.At(1)->Enabled);
  EXPECT_EQ(target.CommandsToExecute.At(1)->Command, u"gzip !.!");
  EXPECT_EQ(target.CommandsToExecute.At(1)->ExecuteMode, TExecuteMode::emMinimized);
  EXPECT_FALSE(target.CommandsToExecute.At(0)->Enabled);
}

TEST(OptionsRules, TemplateFragmentsAreEditedOneAtATime) {
  DialogFixture f;
  auto d = f.Open(odmDocument);
  ASSERT_GE(d->cbxTemplateLocation->count(), 4);
  d->cbxTemplateLocation->setCurrentIndex(3);  // between paragraphs
  EXPECT_TRUE(d->seParagraphInterval->isEnabled());
  d->cbActiveTemplate->setChecked(true);
  EXPECT_TRUE(d->edTemplate->isEnabled());
  d->edTemplate->setText(QStringLiteral("<hr>"));
  d->cbxTemplateLocation->setCurrentIndex(0);  // the head fragment
  EXPECT_FALSE(d->seParagraphInterval->isEnabled());
  d->cbActiveTemplate->setChecked(true);
  d->cbSkipHead->setChecked(true);
  EXPECT_FALSE(d->edTemplate->isEnabled());  // of no use while the head is skipped
  TOpt target;
  d->ControlsToOptions(target);
  EXPECT_EQ(target.HTMLTemplate.Templates.At(3)->Text, u"<hr>");
  EXPECT_TRUE(target.HTMLTemplate.Templates.At(3)->Active);
  EXPECT_TRUE(target.HTMLTemplate.Templates.At(0)->Active);
  EXPECT_TRUE(target.HTMLTemplate.SkipHead);
}

TEST(OptionsRules, SelectionRestrictions) {
  DialogFixture f;
  f.Opt().SplittingLevel = 2;
  f.Opt().DontSaveImages = false;
  f.Opt().ExternalCSS = true;
  f.Opt().IncludeLinksToCSSFiles = true;
  f.Opt().FrameClear.ConvertTextBoxes = true;
  f.Opt().DeleteWastedBookmarks = true;
  f.Opt().BrowseResult = true;
  f.Opt().CommandsToExecute.At(0)->Enabled = true;
  auto d = f.Open(odmSelection);
  auto check = [&d](const char* when) {
    SCOPED_TRACE(when);
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
             d->cbSplitDoc, d->cbIncludeCSSLink, d->cbConvertTextBoxes, d->cbConvertHeaderFooter,
             d->cbOverwriteWithoutPrompting, d->cbDeleteWastedBookmarks, d->cbDeleteBrokenHyperlinks,
             d->cbAcceptTrackedChanges, d->cbRejectTrackedChanges, d->cbExecCommand, d->cbBrowse_[0]}) {
      EXPECT_FALSE(b->isChecked()) << b->text().toStdString();
      EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    }
    EXPECT_FALSE(d->cgbSaveImages->isChecked());
    EXPECT_EQ(d->cbSaveAllImages->checkState(), Qt::Unchecked);
    EXPECT_EQ(d->rgStylesheetLocation->ItemIndex(), 0);
    EXPECT_FALSE(d->rgStylesheetLocation->isEnabled());
    EXPECT_EQ(d->edSaveResultTo->text(), QStringLiteral("(Clipboard)"));
  };
  check("at show");
  d->cbxTemplate->setCurrentIndex(0);  // a template that saves images and converts text boxes
  check("after a template");
  // The two tracked-change boxes no longer answer each other.
  d->cbRejectTrackedChanges->setEnabled(true);
  d->cbRejectTrackedChanges->click();
  EXPECT_FALSE(d->cbAcceptTrackedChanges->isChecked());
}

TEST(OptionsRules, BrowsersFromTheSharedList) {
  const std::filesystem::path exe = std::filesystem::temp_directory_path() / "brv-fake-chrome";
  std::ofstream(exe) << "#!/bin/sh\n";
  DialogFixture f;
  f.browsers.entries[3].exe = exe.u16string();
  f.browsers.existing = {exe.u16string()};
  f.browsers.system[TTargetBrowser::tbOpera] = exe.u16string();
  f.Opt().BrowseResultIn = (1u << 4) | (1u << 2);  // Chrome (installed) and Firefox (not)
  auto d = f.Open(odmDocument);
  EXPECT_TRUE(d->cbBrowse_[0]->isEnabled());
  EXPECT_TRUE(d->cbBrowse_[4]->isEnabled());
  EXPECT_TRUE(d->cbBrowse_[4]->isChecked());
  EXPECT_FALSE(d->cbBrowse_[2]->isEnabled());
  EXPECT_FALSE(d->cbBrowse_[2]->isChecked());
  EXPECT_EQ(d->edBrowser[4]->text(), QString::fromStdString(exe.string()));
  d->btnReadBrowsersExeFromRegistry->click();
  EXPECT_EQ(d->edBrowser[3]->text(), QString::fromStdString(exe.string()));
  f.browsers.existing.push_back(exe.u16string());
  TOpt target;
  d->ControlsToOptions(target);
  EXPECT_EQ(target.BrowseResultIn, 1u << 4);
  // A path typed into an edit goes to the shared list at once.
  d->edBrowser[5]->setText(QStringLiteral("/no/such/safari"));
  EXPECT_EQ(f.browsers.entries[4].exe, u"/no/such/safari");
  EXPECT_FALSE(d->cbBrowse_[5]->isEnabled());
  std::filesystem::remove(exe);
}

}  // namespace
}  // namespace brv
