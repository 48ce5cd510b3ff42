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

// One row of the table below: a trace name, accessors for the owner button and the control it
// governs, and how the governed control follows. The accessors take the dialog so the widgets are
// looked up on the dialog opened in the test.
struct LinkRow {
  const char* name;
  std::function<QAbstractButton*(TQuadel&)> owner;
  std::function<QWidget*(TQuadel&)> linked;
  // Normal: the linked control is enabled while the owner is checked and enabled; Inverted:
  // enabled while the owner is unchecked; CheckedOnly: follows the check alone and stays enabled
  // when the owner is disabled, as the last step of the test checks.
  LinkMode mode;
};

// Builds a LinkRow, turning the two widget names into the trace text, e.g. "cbSplitDoc ->
// cbRenameParts", and the page name into the dialog's page accessor.
#define BRV_LINK(page, owner, linked, mode)                                             \
  {#owner " -> " #linked, [](TQuadel& d) -> QAbstractButton* { return d.page().owner; }, \
   [](TQuadel& d) -> QWidget* { return d.page().linked; }, LinkMode::mode}

TEST(OptionsRules, LinkedControlsFollowTheirOwner) {
  const LinkRow rows[] = {
      BRV_LINK(General, cbSplitDoc, cbRenameParts, Normal),
      BRV_LINK(General, cbRenameParts, btnFilenames, Normal),
      BRV_LINK(Images, rbCustomScaling, seScaling, Normal),
      BRV_LINK(Images, cbSetImgAlt, cbxAltValue2, Normal),
      BRV_LINK(MetaTags, rbTitleTitle, cbDontUseFilenameAsTitle, Normal),
      BRV_LINK(Css, cbUseInlineStyles, cbDefineDefaultInline, Normal),
      BRV_LINK(Advanced, cbExecCommand, lbCommand, Normal),
      BRV_LINK(HtmlCode, cbIndentHTMLCode, seIndentNumber, Normal),
      BRV_LINK(FontAttr, cbUnderline, cbUnderlineColorStyle, Normal),
      BRV_LINK(ParagraphAttr, rbLeaveAsIs, cbZeroMarginsForEmptyPars, Normal),
      BRV_LINK(TableAttr, cbUseBorderValues, ccbBorderColor, Normal),
      BRV_LINK(TableAttr, cbTableWidth, cbCalcTableWidthRelativeToFullPage, Normal),
      BRV_LINK(TextBoxes, cbConvertHeaderFooter, cbOmitHeaderFooterStyles, Normal),
      BRV_LINK(Body, cbSkipFootnotes, cbSkipFootnoteMarks, Normal),
      BRV_LINK(Body, cbSkipFootnotes, cbNoFootnoteFormatting, Inverted),
      BRV_LINK(Body, cbSkipEndnotes, cbEndnotesOptions, Inverted),
      BRV_LINK(Body, cbConvertPageMargins, cbNoDecimalsFracForOuterTable, CheckedOnly),
      BRV_LINK(Xml, cbUseSpanInsteadOfRuby, cbAlwaysUseRb, Inverted),
      BRV_LINK(Batch, cbSpecifyEncodingForInputDocs, cbxInputEncoding, Normal),
  };
  // The item mode shows the Batch page, which the last row needs.
  DialogFixture f;
  auto d = f.Open(odmItem);
  for (const LinkRow& r : rows) {
    SCOPED_TRACE(r.name);
    QAbstractButton* owner = r.owner(*d);
    QWidget* linked = r.linked(*d);
    // Some owners open disabled (the part-name box while splitting is off), so the owner is
    // enabled first; otherwise its check would not reach the linked control.
    owner->setEnabled(true);
    owner->setChecked(true);
    EXPECT_EQ(linked->isEnabled(), r.mode != LinkMode::Inverted);
    owner->setChecked(false);
    // Qt ignores setChecked(false) on a checked auto-exclusive radio button, so for such an owner
    // the unchecked and disabled cases cannot be reached and the row ends here.
    if (auto* radio = qobject_cast<QRadioButton*>(owner); radio && radio->isChecked()) continue;
    EXPECT_EQ(linked->isEnabled(), r.mode == LinkMode::Inverted);
    // A disabled owner disables its linked controls, except those that follow the check alone.
    owner->setChecked(r.mode != LinkMode::Inverted);
    // The owner is first put in the state that enables its linked control (checked, or unchecked
    // for Inverted), so any disabling now comes from the owner being disabled.
    owner->setEnabled(false);
    EXPECT_EQ(linked->isEnabled(), r.mode == LinkMode::CheckedOnly);
    // Re-enabled because later rows reuse widgets: cbSkipFootnotes owns two rows, and
    // cbRenameParts is both a linked control and an owner.
    owner->setEnabled(true);
  }
}

// Two three-level chains: the border box governs the border-values box, which governs the width
// controls; splitting governs renaming, which governs the names button. Disabling the top greys
// the whole chain even though the middle box stays checked.
TEST(OptionsRules, RulesCascade) {
  DialogFixture f;
  auto d = f.Open(odmDocument);
  d->TableAttr().cbBorder->setChecked(true);
  d->TableAttr().cbUseBorderValues->setChecked(true);
  EXPECT_TRUE(d->TableAttr().seBorderWidth->isEnabled());
  d->TableAttr().cbBorder->setChecked(false);  // the owner's owner: the whole chain goes grey
  EXPECT_FALSE(d->TableAttr().cbUseBorderValues->isEnabled());
  EXPECT_FALSE(d->TableAttr().seBorderWidth->isEnabled());
  EXPECT_FALSE(d->TableAttr().lbBorderWidth->isEnabled());
  d->General().cbSplitDoc->setChecked(true);
  d->General().cbRenameParts->setChecked(true);
  EXPECT_TRUE(d->General().btnFilenames->isEnabled());
  d->General().cbSplitDoc->setChecked(false);
  EXPECT_FALSE(d->General().btnFilenames->isEnabled());
}

// As the dialog opens, in every mode and from every state of the options, the "..." of
// the part names is enabled exactly when its box is enabled and checked.
TEST(OptionsRules, PartNamesButtonFollowsItsBoxAsTheDialogOpens) {
  // Four modes times two split states times two rename states gives 16 cases, each with its own
  // fixture so no state carries over.
  for (int mode : {odmDocument, odmItem, odmItems, odmSelection})
    for (bool split : {false, true})
      for (bool rename : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "mode " << mode << ", split " << split << ", rename " << rename);
        DialogFixture f;
        // A splitting level of 0 leaves splitting off; 2 turns it on.
        f.Opt().SplittingLevel = split ? 2 : 0;
        f.Opt().RenameParts = rename;
        auto d = f.Open(mode);
        // Shown so that whatever the dialog sets up as it opens has run before the checks.
        d->show();
        const GeneralPage& g = d->General();
        // In selection mode the part-name box stays disabled even with splitting on, as splitting
        // is barred there.
        EXPECT_EQ(g.cbRenameParts->isEnabled(), mode != odmSelection && split);
        EXPECT_EQ(g.cbRenameParts->isChecked(), rename);
        // Together with the line above, the button is enabled only when the box is both enabled
        // and checked.
        EXPECT_EQ(g.btnFilenames->isEnabled(), g.cbRenameParts->isEnabled() && rename);
        d->hide();
      }
}

TEST(OptionsRules, SplittingTakesTheStyleSheetOutOfTheDocument) {
  DialogFixture f;
  auto d = f.Open(odmDocument);
  d->General().cbSplitDoc->setChecked(true);
  EXPECT_TRUE(d->General().cbSplittingLevel->isEnabled());
  EXPECT_FALSE(d->Css().rgStylesheetLocation->isEnabled());
  // Only the presence of a tooltip explaining the disabled location is checked, not its wording.
  EXPECT_FALSE(d->Css().rgStylesheetLocation->toolTip().isEmpty());
  d->General().cbSplitDoc->setChecked(false);
  EXPECT_FALSE(d->General().cbSplittingLevel->isEnabled());
  EXPECT_TRUE(d->Css().rgStylesheetLocation->isEnabled());
}

// The General page's image box is tri-state and summarizes two options, saving images and
// converting floating pictures.
TEST(OptionsRules, SavingImagesOnTheTwoPages) {
  DialogFixture f;
  f.Opt().DontSaveImages = false;
  f.Opt().ConvertFloatingPictures = false;
  auto d = f.Open(odmDocument);
  EXPECT_EQ(d->General().cbSaveAllImages->checkState(), Qt::PartiallyChecked);  // saving, but not floating pictures
  // From partly checked a click goes to fully checked and also turns on floating pictures on the
  // Images page.
  d->General().cbSaveAllImages->click();
  EXPECT_EQ(d->General().cbSaveAllImages->checkState(), Qt::Checked);
  EXPECT_TRUE(d->Images().cbProcessFloatingImages->isChecked());
  // The next click turns saving off, which unchecks the Images group and disables the General
  // format combo and the alt-text box.
  d->General().cbSaveAllImages->click();
  EXPECT_EQ(d->General().cbSaveAllImages->checkState(), Qt::Unchecked);
  EXPECT_FALSE(d->Images().cgbSaveImages->isChecked());
  EXPECT_FALSE(d->General().cbxImageFormat1->isEnabled());
  EXPECT_FALSE(d->Images().cbSetImgAlt->isEnabled());
  // Checking the group on the Images page brings the General box back to fully checked, since
  // floating pictures are still on from the earlier click.
  d->Images().cgbSaveImages->setChecked(true);
  EXPECT_EQ(d->General().cbSaveAllImages->checkState(), Qt::Checked);
  // The format boxes mirror each other; only JPEG has a quality.
  d->General().cbxImageFormat1->setCurrentIndex(static_cast<int>(TOutputImageType::itJPEG));
  EXPECT_EQ(d->Images().cbxImageFormat->currentIndex(), static_cast<int>(TOutputImageType::itJPEG));
  EXPECT_TRUE(d->Images().cbxJPEGQual->isEnabled());
  d->Images().cbxImageFormat->setCurrentIndex(static_cast<int>(TOutputImageType::itGIF));
  EXPECT_EQ(d->General().cbxImageFormat1->currentIndex(), static_cast<int>(TOutputImageType::itGIF));
  EXPECT_FALSE(d->Images().cbxJPEGQual->isEnabled());
}

TEST(OptionsRules, PairsThatExcludeOrMirrorEachOther) {
  DialogFixture f;
  auto d = f.Open(odmDocument);
  // The two tab boxes exclude each other: checking one unchecks the other, whichever was checked
  // before.
  d->HtmlCode().cbTabAsSpace->click();
  d->HtmlCode().cbPreserveTabsDistance->click();
  EXPECT_FALSE(d->HtmlCode().cbTabAsSpace->isChecked());
  d->HtmlCode().cbTabAsSpace->click();
  EXPECT_FALSE(d->HtmlCode().cbPreserveTabsDistance->isChecked());

  // Exactly one of the tracked-change boxes is checked, and a click on either flips its partner,
  // so the inequality holds after each click.
  EXPECT_NE(d->Advanced().cbRejectTrackedChanges->isChecked(), d->Advanced().cbAcceptTrackedChanges->isChecked());
  d->Advanced().cbRejectTrackedChanges->click();
  EXPECT_NE(d->Advanced().cbRejectTrackedChanges->isChecked(), d->Advanced().cbAcceptTrackedChanges->isChecked());
  d->Advanced().cbAcceptTrackedChanges->click();
  EXPECT_NE(d->Advanced().cbRejectTrackedChanges->isChecked(), d->Advanced().cbAcceptTrackedChanges->isChecked());

  // The two HTML-compatible boxes mirror each other in both directions.
  d->General().cbMakeHTMLCompatible->setChecked(true);
  EXPECT_TRUE(d->Xml().cbMakeCodeHTMLCompatible->isChecked());
  d->Xml().cbMakeCodeHTMLCompatible->setChecked(false);
  EXPECT_FALSE(d->General().cbMakeHTMLCompatible->isChecked());

  // The UTF-8 row is looked up by code page; the General combo is expected at the same index, so
  // both combos list the encodings in the same order.
  const int utf8 = IndexOfCodePageItem(d->Xml().cbxOutputEncoding, 65001);
  d->Xml().cbxOutputEncoding->setCurrentIndex(utf8);
  EXPECT_EQ(d->General().cbxOutputEncoding1->currentIndex(), utf8);
  EXPECT_EQ(d->Xml().stOutputEncoding->text(), QStringLiteral("Encoding (X)HTML or XML name: \"utf-8\""));
}

TEST(OptionsRules, OutputFormatEnablesItsOwnSwitches) {
  DialogFixture f;
  auto d = f.Open(odmDocument);
  // Switches that apply to one family of formats only; the combo index is taken to equal the
  // format enum value.
  const std::vector<QWidget*> html_only = {d->HtmlCode().cbNoEndTags, d->HtmlCode().cbNoAttrQuotes, d->HtmlCode().cbUppercaseTags};
  const std::vector<QWidget*> xhtml_only = {d->Xml().cbDontInsertXMLDeclaration, d->Xml().cbDontUseCDATA,
                                            d->Xml().cbMakeCodeHTMLCompatible, d->General().cbMakeHTMLCompatible};
  // The flag tells whether the format is an XML one; the rows alternate so each step flips every
  // switch.
  const std::pair<TOutputFormat, bool> rows[] = {{TOutputFormat::ofXML10, true}, {TOutputFormat::ofHTML50, false},
                                                 {TOutputFormat::ofXML20, true}, {TOutputFormat::ofHTML401, false}};
  for (auto [format, xml] : rows) {
    SCOPED_TRACE(static_cast<int>(format));
    d->General().cbxOutputFormat->setCurrentIndex(static_cast<int>(format));
    EXPECT_EQ(d->Xml().cbxOutputFormat2->currentIndex(), static_cast<int>(format));
    for (QWidget* w : html_only) EXPECT_EQ(w->isEnabled(), !xml);
    for (QWidget* w : xhtml_only) EXPECT_EQ(w->isEnabled(), xml);
  }
  // The format combos mirror each other from the Xml page too.
  d->Xml().cbxOutputFormat2->setCurrentIndex(1);
  EXPECT_EQ(d->General().cbxOutputFormat->currentIndex(), 1);
}

TEST(OptionsRules, AllBoxes) {
  DialogFixture f;
  auto d = f.Open(odmDocument);
  // The start state is not known, and a click from fully checked unchecks, so a second click is
  // made when needed; the assert guards the premise.
  d->FontAttr().cbSetAllAttrForFont->click();
  if (d->FontAttr().cbSetAllAttrForFont->checkState() != Qt::Checked) d->FontAttr().cbSetAllAttrForFont->click();
  ASSERT_EQ(d->FontAttr().cbSetAllAttrForFont->checkState(), Qt::Checked);
  // Turning one attribute off leaves a mix, shown as partly checked.
  d->FontAttr().cbBold->click();
  EXPECT_EQ(d->FontAttr().cbSetAllAttrForFont->checkState(), Qt::PartiallyChecked);
  d->FontAttr().cbSetAllAttrForFont->click();  // grey -> every attribute on
  EXPECT_EQ(d->FontAttr().cbSetAllAttrForFont->checkState(), Qt::Checked);
  EXPECT_TRUE(d->FontAttr().cbBold->isChecked());
  EXPECT_FALSE(d->FontAttr().cbUseStrongInsteadOfBold->isChecked());  // not an attribute box

  // The table page has two: the attributes and their CSS forms.
  d->TableAttr().cbCSSForAllTableAttr->click();
  // The state after the click depends on the start state, so it is read back rather than assumed;
  // each CSS box must agree with it.
  const Qt::CheckState css = d->TableAttr().cbCSSForAllTableAttr->checkState();
  EXPECT_EQ(d->TableAttr().cbCSSVAlign->isChecked(), css == Qt::Checked);
  EXPECT_EQ(d->TableAttr().cbCSSBgColor->isChecked(), css == Qt::Checked);
  // Taken before editing a CSS box, to show that the attribute summary box is left as it was.
  const Qt::CheckState attributes = d->TableAttr().cbAllTableAttr->checkState();
  d->TableAttr().cbCSSVAlign->click();
  EXPECT_EQ(d->TableAttr().cbCSSForAllTableAttr->checkState(), Qt::PartiallyChecked);
  EXPECT_EQ(d->TableAttr().cbAllTableAttr->checkState(), attributes);  // the other group is not touched
}

// Any edit sets Modified and clears the template selection to -1, as the options no longer match
// the template.
TEST(OptionsRules, EveryChangeMarksAndDetaches) {
  DialogFixture f;
  // Gives the options the first template's name so the template combo opens on index 0.
  f.Opt().TemplateName = f.settings->Template(0).Opt().TemplateName;
  auto d = f.Open(odmDocument);
  EXPECT_EQ(d->General().cbxTemplate->currentIndex(), 0);
  EXPECT_FALSE(d->Modified);
  const std::vector<std::function<void()>> changes = {
      [&] { d->MetaTags().leMeta[2]->setText(QStringLiteral("words")); },
      [&] { d->HtmlCode().seWrapAmount->setValue(d->HtmlCode().seWrapAmount->value() + 1); },
      [&] { d->Advanced().cbxRunMode->setCurrentIndex(2); },
      [&] { d->ParagraphAttr().rbOmitCompletely->setChecked(true); },
      [&] { d->Body().cgbBackground->setChecked(!d->Body().cgbBackground->isChecked()); },
      [&] { d->Batch().edPassword->setText(QStringLiteral("x")); },
  };
  for (size_t i = 0; i < changes.size(); ++i) {
    SCOPED_TRACE(i);
    // Each change starts from a selected template and a clear flag, so each one is tested alone.
    d->General().cbxTemplate->setCurrentIndex(0);
    d->Modified = false;
    changes[i]();
    EXPECT_TRUE(d->Modified);
    EXPECT_EQ(d->General().cbxTemplate->currentIndex(), -1);
  }
  // Switching pages or the shown command is no change.
  d->General().cbxTemplate->setCurrentIndex(0);
  d->Modified = false;
  // Switching pages, the shown command kind or the shown template fragment only changes what is
  // displayed.
  d->SetActivePage(pgTableAttr);
  d->Advanced().cbxCommandType->setCurrentIndex(3);
  d->Template().cbxTemplateLocation->setCurrentIndex(2);
  EXPECT_FALSE(d->Modified);
}

TEST(OptionsRules, CommandsAreKeptPerKind) {
  DialogFixture f;
  auto d = f.Open(odmDocument);
  // The kind combo picks which of the commands the check box, edit and run-mode combo show; the
  // values typed stay with their kind when another kind is shown.
  d->Advanced().cbxCommandType->setCurrentIndex(1);
  d->Advanced().cbExecCommand->setChecked(true);
  d->Advanced().edCommand->setText(QStringLiteral("gzip !.!"));
  d->Advanced().cbxRunMode->setCurrentIndex(1);
  d->Advanced().cbxCommandType->setCurrentIndex(0);
  EXPECT_FALSE(d->Advanced().cbExecCommand->isChecked());
  EXPECT_FALSE(d->Advanced().edCommand->isEnabled());
  TOpt target;
  d->StorePages(target);
  // All five commands are stored, not only the one shown last.
  ASSERT_EQ(target.CommandsToExecute.Count(), 5u);
  EXPECT_TRUE(target.CommandsToExecute.At(1)->Enabled);
  EXPECT_EQ(target.CommandsToExecute.At(1)->Command, u"gzip !.!");
  // Run-mode index 1 stores as minimized.
  EXPECT_EQ(target.CommandsToExecute.At(1)->ExecuteMode, TExecuteMode::emMinimized);
  EXPECT_FALSE(target.CommandsToExecute.At(0)->Enabled);
}

TEST(OptionsRules, TemplateFragmentsAreEditedOneAtATime) {
  DialogFixture f;
  auto d = f.Open(odmDocument);
  ASSERT_GE(d->Template().cbxTemplateLocation->count(), 4);
  // Location 3 shows the between-paragraphs fragment, the only one of the two used here with an
  // interval.
  d->Template().cbxTemplateLocation->setCurrentIndex(3);  // between paragraphs
  EXPECT_TRUE(d->Template().seParagraphInterval->isEnabled());
  d->Template().cbActiveTemplate->setChecked(true);
  EXPECT_TRUE(d->Template().edTemplate->isEnabled());
  d->Template().edTemplate->setText(QStringLiteral("<hr>"));
  d->Template().cbxTemplateLocation->setCurrentIndex(0);  // the head fragment
  EXPECT_FALSE(d->Template().seParagraphInterval->isEnabled());
  d->Template().cbActiveTemplate->setChecked(true);
  d->Template().cbSkipHead->setChecked(true);
  // Skipping the head disables the head fragment's editor, yet its Active flag is still stored.
  EXPECT_FALSE(d->Template().edTemplate->isEnabled());  // of no use while the head is skipped
  TOpt target;
  d->StorePages(target);
  EXPECT_EQ(target.HTMLTemplate.Templates.At(3)->Text, u"<hr>");
  EXPECT_TRUE(target.HTMLTemplate.Templates.At(3)->Active);
  EXPECT_TRUE(target.HTMLTemplate.Templates.At(0)->Active);
  EXPECT_TRUE(target.HTMLTemplate.SkipHead);
}

TEST(OptionsRules, SelectionRestrictions) {
  DialogFixture f;
  // Each option set here is one that selection mode must force off, so the forcing shows in the
  // checks.
  f.Opt().SplittingLevel = 2;
  f.Opt().DontSaveImages = false;
  f.Opt().ExternalCSS = true;
  f.Opt().IncludeLinksToCSSFiles = true;
  f.Opt().FrameClear.ConvertTextBoxes = true;
  f.Opt().DeleteWastedBookmarks = true;
  f.Opt().BrowseResult = true;
  f.Opt().CommandsToExecute.At(0)->Enabled = true;
  auto d = f.Open(odmSelection);
  // Run at show and again after a template is chosen, since loading a template would otherwise
  // turn the same options back on.
  auto check = [&d](const char* when) {
    SCOPED_TRACE(when);
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
             d->General().cbSplitDoc, d->Css().cbIncludeCSSLink, d->TextBoxes().cbConvertTextBoxes, d->TextBoxes().cbConvertHeaderFooter,
             d->General().cbOverwriteWithoutPrompting, d->Advanced().cbDeleteWastedBookmarks, d->Advanced().cbDeleteBrokenHyperlinks,
             d->Advanced().cbAcceptTrackedChanges, d->Advanced().cbRejectTrackedChanges, d->Advanced().cbExecCommand, d->General().cbBrowse_[0]}) {
      EXPECT_FALSE(b->isChecked()) << b->text().toStdString();
      EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    }
    EXPECT_FALSE(d->Images().cgbSaveImages->isChecked());
    EXPECT_EQ(d->General().cbSaveAllImages->checkState(), Qt::Unchecked);
    // The stylesheet location is forced to the first choice and locked.
    EXPECT_EQ(d->Css().rgStylesheetLocation->ItemIndex(), 0);
    EXPECT_FALSE(d->Css().rgStylesheetLocation->isEnabled());
    EXPECT_EQ(d->General().edSaveResultTo->text(), QStringLiteral("(Clipboard)"));
  };
  check("at show");
  d->General().cbxTemplate->setCurrentIndex(0);  // a template that saves images and converts text boxes
  check("after a template");
  // The two tracked-change boxes no longer answer each other.
  d->Advanced().cbRejectTrackedChanges->setEnabled(true);
  d->Advanced().cbRejectTrackedChanges->click();
  EXPECT_FALSE(d->Advanced().cbAcceptTrackedChanges->isChecked());
}

TEST(OptionsRules, BrowsersFromTheSharedList) {
  // A small script file gives the fixture a browser path that exists on disk.
  const std::filesystem::path exe = std::filesystem::temp_directory_path() / "brv-fake-chrome";
  std::ofstream(exe) << "#!/bin/sh\n";
  DialogFixture f;
  // Shared-list entry i is shown by browser edit i+1 and check box i+1, as edBrowser[4] shows
  // entry 3 and edBrowser[5] writes entry 4.
  f.browsers.entries[3].exe = exe.u16string();
  f.browsers.existing = {exe.u16string()};
  f.browsers.system[TTargetBrowser::tbOpera] = exe.u16string();
  // Bit i of the mask matches check box i: bit 4 is the installed browser, bit 2 one whose path is
  // not listed as existing.
  f.Opt().BrowseResultIn = (1u << 4) | (1u << 2);  // Chrome (installed) and Firefox (not)
  auto d = f.Open(odmDocument);
  EXPECT_TRUE(d->General().cbBrowse_[0]->isEnabled());
  EXPECT_TRUE(d->General().cbBrowse_[4]->isEnabled());
  EXPECT_TRUE(d->General().cbBrowse_[4]->isChecked());
  // A browser that is not installed is disabled and unchecked, though its bit was set.
  EXPECT_FALSE(d->General().cbBrowse_[2]->isEnabled());
  EXPECT_FALSE(d->General().cbBrowse_[2]->isChecked());
  EXPECT_EQ(d->Browsers().edBrowser[4]->text(), QString::fromStdString(exe.string()));
  // Reading from the system copies the fixture's system paths into the edits; edBrowser[3] takes
  // the path set under tbOpera.
  d->Browsers().btnReadBrowsersExeFromRegistry->click();
  EXPECT_EQ(d->Browsers().edBrowser[3]->text(), QString::fromStdString(exe.string()));
  f.browsers.existing.push_back(exe.u16string());
  TOpt target;
  d->StorePages(target);
  // The stored mask keeps only bit 4: bit 2 was dropped with its unchecked box.
  EXPECT_EQ(target.BrowseResultIn, 1u << 4);
  // A path typed into an edit goes to the shared list at once.
  d->Browsers().edBrowser[5]->setText(QStringLiteral("/no/such/safari"));
  EXPECT_EQ(f.browsers.entries[4].exe, u"/no/such/safari");
  // A path that does not exist disables the matching check box at once.
  EXPECT_FALSE(d->General().cbBrowse_[5]->isEnabled());
  std::filesystem::remove(exe);
}

}  // namespace
}  // namespace brv
