// The rules that join controls of two pages: the image format, output format, encoding and
// HTML compatibility shown on two pages each, the General page's image box that stands for
// the Images page's group, the split that fixes the style-sheet location, and the
// overwrite box that makes the Batch page's question moot. The rules within a page are the
// page's own (options_pages*.cpp).
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>

#include "base/messages.h"
#include "platform/strings.h"
#include "services/codepages.h"
#include "ui/app/caption_translator.h"
#include "ui/common/codepage_combo.h"
#include "ui/common/qt_text.h"
#include "ui/options/option_widgets.h"
#include "ui/options/options_dialog.h"

namespace brv {

// ---- Wiring ----

void TQuadel::WireHandlers() {
  // The row of the navigation list is used directly as the page index, so the list items and the
  // stacked pages must keep the same order. BuildForm adds both in page order.
  connect(npNavigation, &QListWidget::currentRowChanged, this, [this](int row) { SetActivePage(row); });
  // Convert, OK and OK-to-all all end the dialog with the same mrOk result.
  connect(btnConvert, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(btnOKToAll, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(btnHideShowTabs, &QPushButton::clicked, this, &TQuadel::btnHideShowTabsClick);
  connect(btnHelp, &QPushButton::clicked, this, &TQuadel::btnHelpClick);
  connect(btnAbout, &QPushButton::clicked, this, [this] {
    // The About button does nothing unless Params and its ShowAbout callback are both set.
    if (Params && Params->ShowAbout) Params->ShowAbout(this);
  });
  // The shortcuts are parented to the dialog, so they work on every page and are deleted with the
  // dialog.
  auto* next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
  connect(next, &QShortcut::activated, this, [this] { MoveToPage(1); });
  // With Shift held, Qt reports the Tab key as Key_Backtab, so both key sequences are bound to the
  // same backward step.
  auto* previous = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), this);
  connect(previous, &QShortcut::activated, this, [this] { MoveToPage(-1); });
  auto* previous2 = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), this);
  connect(previous2, &QShortcut::activated, this, [this] { MoveToPage(-1); });

  // Each page connects its own controls first. The connections below join controls of two pages;
  // the General side of each pair is connected in GeneralPage::Wire.
  for (OptionsPage* page : pages_) page->Wire();
  // The pages' shared controls, connected here as they join two pages.
  connect(xml_->cbxOutputFormat2, &QComboBox::currentIndexChanged, this, &TQuadel::cbxOutputFormat2Change);
  connect(xml_->cbMakeCodeHTMLCompatible, &QCheckBox::toggled, this, &TQuadel::cbMakeCodeHTMLCompatibleClick);
  // false names the XML page's list as the source of the index. General's list passes true from
  // GeneralPage::Wire.
  connect(xml_->cbxOutputEncoding, &QComboBox::currentIndexChanged, this, [this] { cbxOutputEncodingChange(false); });

  // The code-page lists, filled once.
  FillCodePageCombo(xml_->cbxOutputEncoding, false);
  FillCodePageCombo(general_->cbxOutputEncoding1, true);

  // pages_[p] is paired with the stack's widget p, which is the scroll area holding that page.
  // findChildren therefore reaches every control of the page, and both orders must match.
  for (int p = 0; p < kOptionsPageCount; ++p) pages_[static_cast<size_t>(p)]->WatchControls(pcOptions->widget(p));
  // Link rules are wired last. WireLinkRules applies every rule once at once, so the first
  // enabling follows the check states present now.
  for (OptionsPage* page : pages_) page->WireLinkRules();
}

// ---- General and Images ----

void TQuadel::cgbSaveImagesClick() {
  // The guard stops recursion. cbSaveAllImagesClick below checks cgbSaveImages, whose toggled
  // signal calls this method again.
  ReentryGuard guard(in_save_images_);
  if (!guard.Entered()) return;
  ImagesPage& im = *images_;
  const bool on = im.cgbSaveImages->isChecked();
  // The loop enables these controls without regard to their own boxes, so the dependent ones are
  // worked out again just after.
  for (QWidget* w : std::initializer_list<QWidget*>{
           im.cbxImageFormat, im.lbImageFormat, im.cbSpecifyImagesFolder, im.edImagesFolder, im.btnSetImagesFolder,
           im.cbProcessFloatingImages, im.cbCustomImageFilenames, im.cbUseImgWidthHeight, im.cbResizeImages,
           im.cbSetImgAlt, im.cbSetImgBorder, im.cbInsertBrTagAroundImg, im.cbAlternativeImgSavingMethod,
           im.cbScaleBefore, im.cbTranslitFolderName})
    w->setEnabled(on);
  // When on, the JPEG quality follows the format and the folder edit follows its box, instead of
  // the blanket enabling above.
  if (on) {
    cbxImageFormatChange();
    im.cbSpecifyImagesFolderClick();
  } else {
    // When off, the JPEG quality pair, which the loop above leaves alone, goes grey as well.
    for (QWidget* w :
         std::initializer_list<QWidget*>{im.cbxJPEGQual, im.lbJPEGQual, im.edImagesFolder, im.btnSetImagesFolder})
      w->setEnabled(false);
  }
  {
    // The blocker keeps this programmatic change from raising the box's own signals. The tri-state
    // is built from the group and the floating-images box, which is also wired to this method.
    const QSignalBlocker block(general_->cbSaveAllImages);
    SetTriState(general_->cbSaveAllImages, SaveAllImagesState(on, im.cbProcessFloatingImages->isChecked()));
  }
  // by_user is false, so the floating-images box is not forced on. The nested call back into this
  // method from cgbSaveImages returns at once, because in_save_images_ is still held.
  cbSaveAllImagesClick(false);
}

// by_user is true only for a real click, as connected in GeneralPage::Wire. Calls from the Images
// side pass false.
void TQuadel::cbSaveAllImagesClick(bool by_user) {
  ReentryGuard guard(in_save_all_images_);
  if (!guard.Entered()) return;
  GeneralPage& g = *general_;
  const TriState state = GetTriState(g.cbSaveAllImages);
  // A partly checked box counts as saving images.
  const bool on = state != TriState::Unchecked;
  // The format list also follows whether the box itself is enabled, not only its state.
  g.cbxImageFormat1->setEnabled(on && g.cbSaveAllImages->isEnabled());
  // Only a user's click to full Checked turns floating images on, so the Images page matches a
  // full check.
  if (by_user && state == TriState::Checked) images_->cbProcessFloatingImages->setChecked(true);
  // Copying General's format fires cbxImageFormatChange. That call copies the same index back and
  // sets the JPEG enabling.
  images_->cbxImageFormat->setCurrentIndex(g.cbxImageFormat1->currentIndex());
  // Checking the group fires cgbSaveImagesClick, which resets General's tri-state. That method's
  // own call back here is stopped by in_save_all_images_.
  images_->cgbSaveImages->setChecked(on);
}

void TQuadel::cbxImageFormatChange() { SyncImageFormats(images_->cbxImageFormat, general_->cbxImageFormat1); }

void TQuadel::cbxImageFormat1Change() { SyncImageFormats(general_->cbxImageFormat1, images_->cbxImageFormat); }

// This serves both directions. The in_image_format_ guard stops the copy into `to` from coming
// back through that list's currentIndexChanged.
void TQuadel::SyncImageFormats(QComboBox* from, QComboBox* to) {
  ReentryGuard guard(in_image_format_);
  if (!guard.Entered()) return;
  to->setCurrentIndex(from->currentIndex());
  ImagesPage& im = *images_;
  // The list index is compared with the enum value, so kImageFormats must follow
  // TOutputImageType's order. After the copy above, both lists hold the same index.
  const bool jpeg = im.cbxImageFormat->currentIndex() == static_cast<int>(TOutputImageType::itJPEG);
  // isEnabled also counts, so JPEG quality stays grey when the whole group is disabled, even if it
  // is checked.
  const bool saving = im.cgbSaveImages->isChecked() && im.cgbSaveImages->isEnabled();
  im.cbxJPEGQual->setEnabled(jpeg && saving);
  im.lbJPEGQual->setEnabled(jpeg && saving);
}

void TQuadel::cbSplitDocClick() {
  const bool split = general_->cbSplitDoc->isChecked();
  // The level list is usable only while the split box is both checked and enabled.
  general_->cbSplittingLevel->setEnabled(split && general_->cbSplitDoc->isEnabled());
  // A split document always gets a separate style sheet: the choice goes grey and says why.
  RadioGroup* location = css_->rgStylesheetLocation;
  // In SelectionMode the location choice stays grey whatever the split box shows.
  location->setEnabled(!split && !SelectionMode);
  // Hints set on a click while the dialog is open are put in the current language here.
  location->setToolTip(split ? TrCaption(QStringLiteral("A document split into parts always gets a separate style sheet."))
                             : QString());
}

void TQuadel::cbOverwriteWithoutPromptingClick() {
  const bool overwrite = general_->cbOverwriteWithoutPrompting->isChecked();
  RadioGroup* confirmation = batch_->rgConfirmationSettings;
  // Overwriting without prompting makes the Batch page's confirmation choice grey. The empty
  // tooltip in the other case removes the hint again.
  confirmation->setEnabled(!overwrite);
  confirmation->setToolTip(
      overwrite ? TrCaption(QStringLiteral("Existing files are overwritten without prompting: see \"Overwrite existing "
                                           "files\" on the General page."))
                : QString());
}

// ---- Output format and encoding ----

void TQuadel::cbxOutputFormatChange() {
  // Setting cbxOutputFormat2 below fires cbxOutputFormat2Change, which sees in_output_format_ set
  // and returns instead of echoing back.
  ReentryGuard guard(in_output_format_);
  if (!guard.Entered()) return;
  const int index = general_->cbxOutputFormat->currentIndex();
  // std::max maps an empty selection, index -1, to the first format before the cast.
  const bool xml = IsXmlOutputFormat(static_cast<TOutputFormat>(std::max(0, index)));
  general_->cbMakeHTMLCompatible->setEnabled(xml);
  xml_->cbxOutputFormat2->setCurrentIndex(index);
  // The HTML-only code options are enabled only for non-XML output, and the XML page's options
  // only for XML output.
  for (QWidget* w : {html_code_->cbNoEndTags, html_code_->cbNoAttrQuotes, html_code_->cbUppercaseTags})
    w->setEnabled(!xml);
  for (QWidget* w : {xml_->cbDontInsertXMLDeclaration, xml_->cbDontUseCDATA, xml_->cbMakeCodeHTMLCompatible})
    w->setEnabled(xml);
}

void TQuadel::cbxOutputFormat2Change() {
  // This method reads the flag instead of taking the guard, because cbxOutputFormatChange takes it
  // itself.
  if (in_output_format_) return;
  // When the index actually changes, this assignment already fires cbxOutputFormatChange through
  // General's signal. The explicit call covers an unchanged index.
  general_->cbxOutputFormat->setCurrentIndex(xml_->cbxOutputFormat2->currentIndex());
  cbxOutputFormatChange();
}

// One of the pair of mirrored boxes. The shared in_html_compatible_ guard makes the copy's toggled
// signal stop at the other handler.
void TQuadel::cbMakeHTMLCompatibleClick() {
  ReentryGuard guard(in_html_compatible_);
  if (guard.Entered()) xml_->cbMakeCodeHTMLCompatible->setChecked(general_->cbMakeHTMLCompatible->isChecked());
}

void TQuadel::cbMakeCodeHTMLCompatibleClick() {
  ReentryGuard guard(in_html_compatible_);
  if (guard.Entered()) general_->cbMakeHTMLCompatible->setChecked(xml_->cbMakeCodeHTMLCompatible->isChecked());
}

// The stored value is kept so OutputEncodingToStore can tell whether the system default was
// stored.
void TQuadel::SelectOutputEncoding(uint32_t stored) {
  loaded_encoding_ = stored;
  QComboBox* list = xml_->cbxOutputEncoding;
  std::vector<uint32_t> values;
  for (int i = 0; i < list->count(); ++i) values.push_back(CodePageOfItem(list, i));
  const uint32_t ansi = static_cast<uint32_t>(SystemAnsiCodePage());
  // ChooseEncodingItem finds the item for the stored code page. When it has to fall back to the
  // system ANSI code page, it sets replaced.
  const EncodingChoice choice = ChooseEncodingItem(values, stored, ansi);
  if (choice.replaced) {
    EncodingReplaced = true;
    // The fallback name is built from the number. For example, 1252 gives "windows-1252" when
    // CodePageName has no name of its own.
    const std::u16string name = CodePageName(ansi, u"windows-" + from_utf8(std::to_string(ansi)), true);
    ShowErrorMessage(Services(), this,
                     Q(msg_fmt("sEncodingError", {static_cast<int64_t>(stored), static_cast<int64_t>(ansi), name})));
  }
  // The guard is held while both lists are set, so cbxOutputEncodingChange returns at once. The
  // tooltip and the name label are not refreshed here.
  ReentryGuard guard(in_encoding_);
  list->setCurrentIndex(choice.index);
  general_->cbxOutputEncoding1->setCurrentIndex(choice.index);
}

uint32_t TQuadel::OutputEncodingToStore() const {
  QComboBox* list = xml_->cbxOutputEncoding;
  const uint32_t encoding = CodePageOfItem(list, list->currentIndex());
  // An untouched system code page stays "the system's", whatever that is where it runs.
  const bool still_system = loaded_encoding_ == 0 && encoding == static_cast<uint32_t>(SystemAnsiCodePage());
  // Example: stored 0 and a system page of 1252 with item 1252 still selected stores 0 again. Had
  // 1252 been stored explicitly, 1252 is stored.
  return still_system ? 0 : encoding;
}

void TQuadel::cbxOutputEncodingChange(bool from_general) {
  ReentryGuard guard(in_encoding_);
  if (!guard.Entered()) return;
  QComboBox* list = xml_->cbxOutputEncoding;
  QComboBox* general_list = general_->cbxOutputEncoding1;
  // from_general picks which list leads; the other is made to match.
  const int index = from_general ? general_list->currentIndex() : list->currentIndex();
  list->setCurrentIndex(index);
  general_list->setCurrentIndex(index);
  // General's list is kept about 18 characters wide, so the full item text is shown as its
  // tooltip.
  general_list->setToolTip(list->itemText(index));
  ShowEncodingName(xml_->stOutputEncoding, CodePageOfItem(list, index));
}

}  // namespace brv
