// The rules between the controls of the pages: which control follows which, the mirrored
// pairs (image format, output format, encoding, HTML compatibility), the "(ALL)" boxes, the
// browsers, the post-conversion commands, the HTML-template fragments and the buttons that
// open sub-editors.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <Qsci/qscilexerhtml.h>
#include <Qsci/qsciscintilla.h>
#include <set>

#include "options/html_template.h"
#include "platform/files.h"
#include "platform/strings.h"
#include "services/codepages.h"
#include "base/messages.h"
#include "ui/app/caption_translator.h"
#include "ui/common/browser_list.h"
#include "ui/common/codepage_combo.h"
#include "ui/common/folder_picker.h"
#include "ui/common/qt_text.h"
#include "ui/options/editors/alt_text_editor.h"
#include "ui/options/editors/files_editor.h"
#include "ui/options/editors/filename_pattern_editor.h"
#include "ui/options/editors/note_options_editor.h"
#include "ui/options/editors/script_fields_editor.h"
#include "ui/options/editors/search_replace_frame.h"
#include "ui/options/option_widgets.h"
#include "ui/options/options_dialog.h"

namespace brv {

namespace {

// Re-runs the link rules of an owner whenever its enabled state changes.
class EnabledWatcher : public QObject {
 public:
  EnabledWatcher(QObject* parent, std::function<void(QObject*)> changed)
      : QObject(parent), changed_(std::move(changed)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::EnabledChange) changed_(watched);
    return false;
  }

 private:
  std::function<void(QObject*)> changed_;
};

// Sets a guard for the length of a handler; a handler that finds it set returns at once.
class Guard {
 public:
  explicit Guard(bool& flag) : flag_(flag), entered_(!flag) { flag_ = true; }
  ~Guard() {
    if (entered_) flag_ = false;
  }
  bool Entered() const { return entered_; }

 private:
  bool& flag_;
  bool entered_;
};

const QString kSelectFolderTitle = QStringLiteral("Select destination folder");

}  // namespace

// ---- Wiring ----

void TQuadel::Watch(QWidget* control) {
  auto changed = [this, control] { StateChanged(control); };
  if (auto* box = qobject_cast<QCheckBox*>(control)) {
    connect(box, &QCheckBox::stateChanged, this, changed);
  } else if (auto* radio = qobject_cast<QRadioButton*>(control)) {
    connect(radio, &QRadioButton::toggled, this, changed);
  } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
    if (group->isCheckable()) connect(group, &QGroupBox::toggled, this, changed);
  } else if (auto* colour = qobject_cast<ColorBox*>(control)) {
    connect(colour, &ColorBox::ValueChanged, this, changed);
  } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
    connect(combo, &QComboBox::currentIndexChanged, this, changed);
  } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    connect(edit, &QLineEdit::textChanged, this, changed);
  } else if (auto* spin = qobject_cast<QSpinBox*>(control)) {
    connect(spin, &QSpinBox::valueChanged, this, changed);
  }
}

void TQuadel::WatchAll(QWidget* root) {
  // Controls that are no option of their own, or that report changes their own way.
  std::set<QWidget*> own_way = {cbxTemplate,       cbxCommandType,  cbxTemplateLocation, edSaveResultTo,
                                cbActiveTemplate,  cbExpressions,   seParagraphInterval, cbxOutputFormat2,
                                cbMakeCodeHTMLCompatible, cbxOutputEncoding, cbxImageFormat1,
                                cbSetAllAttrForFont, cbSetAllParagraphAttributes, cbAllTableAttr,
                                cbCSSForAllTableAttr, cbSetAllDivAttr, cbSaveAllImages};
  for (QLineEdit* e : edBrowser)
    if (e) own_way.insert(e);
  for (QWidget* w : root->findChildren<QWidget*>()) {
    if (own_way.count(w) || frmSearchReplaceEditor->isAncestorOf(w) || w == frmSearchReplaceEditor) continue;
    if (qobject_cast<QComboBox*>(w->parentWidget())) continue;  // a combo's own line edit
    if (qobject_cast<QAbstractSpinBox*>(w->parentWidget())) continue;
    Watch(w);
  }
}

void TQuadel::AddAttrGroup(QCheckBox* all, int tag, std::vector<QCheckBox*> members) {
  attr_groups_.push_back({all, tag, std::move(members)});
}

void TQuadel::WireHandlers() {
  connect(npNavigation, &QListWidget::currentRowChanged, this, [this](int row) { SetActivePage(row); });
  connect(btnConvert, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(btnOKToAll, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(btnHideShowTabs, &QPushButton::clicked, this, &TQuadel::btnHideShowTabsClick);
  connect(btnHelp, &QPushButton::clicked, this, &TQuadel::btnHelpClick);
  connect(btnAbout, &QPushButton::clicked, this, [this] {
    if (Params && Params->ShowAbout) Params->ShowAbout(this);
  });
  auto* next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
  connect(next, &QShortcut::activated, this, [this] { MoveToPage(1); });
  auto* previous = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), this);
  connect(previous, &QShortcut::activated, this, [this] { MoveToPage(-1); });
  auto* previous2 = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), this);
  connect(previous2, &QShortcut::activated, this, [this] { MoveToPage(-1); });

  // General
  connect(cbxTemplate, &QComboBox::currentIndexChanged, this, [this] { cbxTemplateChange(); });
  connect(btnSaveCurrentSettingsAs, &QPushButton::clicked, this, &TQuadel::btnSaveCurrentSettingsAsClick);
  connect(btnDeleteThisTemplate, &QPushButton::clicked, this, &TQuadel::btnDeleteThisTemplateClick);
  connect(cbBrowse, &QPushButton::clicked, this, &TQuadel::cbBrowseClick);
  connect(edSaveResultTo, &QLineEdit::textChanged, this, [this] {
    if (!Loading) OutputNameEdited = true;
  });
  connect(cbSplitDoc, &QCheckBox::toggled, this, &TQuadel::cbSplitDocClick);
  connect(cbSaveAllImages, &QCheckBox::clicked, this, [this] { cbSaveAllImagesClick(true); });
  connect(cbxImageFormat1, &QComboBox::currentIndexChanged, this, &TQuadel::cbxImageFormat1Change);
  connect(btnFilenames, &QPushButton::clicked, this, &TQuadel::btnFilenamesClick);
  connect(cbxOutputEncoding1, &QComboBox::currentIndexChanged, this, [this] { cbxOutputEncodingChange(true); });
  connect(cbxOutputFormat, &QComboBox::currentIndexChanged, this, &TQuadel::cbxOutputFormatChange);
  connect(cbMakeHTMLCompatible, &QCheckBox::toggled, this, &TQuadel::cbMakeHTMLCompatibleClick);

  // Images
  connect(cgbSaveImages, &QGroupBox::toggled, this, &TQuadel::cgbSaveImagesClick);
  connect(cbProcessFloatingImages, &QCheckBox::toggled, this, &TQuadel::cgbSaveImagesClick);
  connect(cbxImageFormat, &QComboBox::currentIndexChanged, this, &TQuadel::cbxImageFormatChange);
  connect(cbSpecifyImagesFolder, &QCheckBox::toggled, this, &TQuadel::cbSpecifyImagesFolderClick);
  connect(cbAppendFolderToImgName, &QCheckBox::toggled, this, &TQuadel::cbSpecifyImagesFolderClick);
  connect(btnSetImagesFolder, &QPushButton::clicked, this, &TQuadel::btnSetImagesFolderClick);
  connect(btnCustomImageFilenames, &QPushButton::clicked, this, &TQuadel::btnCustomImageFilenamesClick);
  connect(cbxAltValue, &QComboBox::currentIndexChanged, this, &TQuadel::OnAltValueChange);
  connect(cbxAltValue2, &QComboBox::currentIndexChanged, this, &TQuadel::cbxAltValue2Change);
  connect(btnAlt, &QPushButton::clicked, this, [this] { btnAltClick(false); });
  connect(btnAlt2, &QPushButton::clicked, this, [this] { btnAltClick(true); });

  // CSS
  connect(cbIncludeCSS, &QCheckBox::toggled, this, &TQuadel::cbIncludeCSSClick);
  connect(cbIncludeCSSLink, &QCheckBox::toggled, this, &TQuadel::cbIncludeCSSLinkClick);
  connect(btnIncludeCSS, &QPushButton::clicked, this, &TQuadel::btnIncludeCSSClick);
  connect(btnIncludeCSSLink, &QPushButton::clicked, this, &TQuadel::btnIncludeCSSLinkClick);

  // Advanced
  connect(cbOptimizeForBrowser, &QCheckBox::toggled, this, &TQuadel::cbOptimizeForBrowserClick);
  connect(cbReplaceDocExt, &QCheckBox::toggled, this, &TQuadel::cbReplaceDocExtClick);
  connect(cbWrapCode, &QCheckBox::toggled, this, &TQuadel::cbReplaceDocExtClick);
  connect(btnSelectFields, &QPushButton::clicked, this, &TQuadel::btnSelectFieldsClick);
  connect(cbRejectTrackedChanges, &QCheckBox::clicked, this,
          [this](bool on) { cbAcceptTrackedChanges->setChecked(!on); });
  connect(cbAcceptTrackedChanges, &QCheckBox::clicked, this,
          [this](bool on) { cbRejectTrackedChanges->setChecked(!on); });
  connect(cbxCommandType, &QComboBox::currentIndexChanged, this, &TQuadel::cbxCommandTypeChange);

  // HTML Code: one tab rule or the other.
  connect(cbTabAsSpace, &QCheckBox::clicked, this, [this](bool on) {
    if (on) cbPreserveTabsDistance->setChecked(false);
  });
  connect(cbPreserveTabsDistance, &QCheckBox::clicked, this, [this](bool on) {
    if (on) cbTabAsSpace->setChecked(false);
  });

  // Attribute groups
  for (const AttrGroup& g : attr_groups_) {
    QCheckBox* all = g.all;
    connect(all, &QCheckBox::clicked, this, [this, all] { cbSetAllAttrClick(all); });
    for (QCheckBox* member : g.members)
      connect(member, &QCheckBox::stateChanged, this, [this, member] { AttrStateChanged(member); });
  }

  // Body && Footer
  for (QGroupBox* g : {cgbDefaultColorBody, cgbBackground}) connect(g, &QGroupBox::toggled, this, &TQuadel::BodyColorRules);
  for (QRadioButton* r : {rbSpecifyColor, rbReadColorFromDocProp, rbSpecifyBgcolor, rbReadBgcolorFromDocProp})
    connect(r, &QRadioButton::toggled, this, &TQuadel::BodyColorRules);
  connect(btnFootnotesOptions, &QPushButton::clicked, this, [this] { btnNotesOptionsClick(false); });
  connect(btnEndnotesOptions, &QPushButton::clicked, this, [this] { btnNotesOptionsClick(true); });

  // HTML Template
  connect(cbSkipHead, &QCheckBox::toggled, this, &TQuadel::cbSkipHeadClick);
  connect(cbxTemplateLocation, &QComboBox::currentIndexChanged, this, &TQuadel::cbxTemplateLocationChange);
  connect(cbActiveTemplate, &QCheckBox::toggled, this, [this] {
    cbSkipHeadClick();
    OnHTMLTemplateChanged();
  });
  connect(cbExpressions, &QCheckBox::toggled, this, &TQuadel::OnHTMLTemplateChanged);
  connect(seParagraphInterval, &QSpinBox::valueChanged, this, &TQuadel::OnHTMLTemplateChanged);
  connect(edTemplate, &QsciScintilla::textChanged, this, &TQuadel::OnHTMLTemplateChanged);
  connect(btnEditorSettings, &QPushButton::clicked, this, &TQuadel::btnEditorSettingsClick);

  // XML
  connect(cbxOutputFormat2, &QComboBox::currentIndexChanged, this, &TQuadel::cbxOutputFormat2Change);
  connect(cbMakeCodeHTMLCompatible, &QCheckBox::toggled, this, &TQuadel::cbMakeCodeHTMLCompatibleClick);
  connect(cbxOutputEncoding, &QComboBox::currentIndexChanged, this, [this] { cbxOutputEncodingChange(false); });

  // Browsers
  for (int slot = 1; slot < 6; ++slot) {
    connect(edBrowser[static_cast<size_t>(slot)], &QLineEdit::textChanged, this, [this, slot] { edBrowserChange(slot); });
    connect(btnBrowser[static_cast<size_t>(slot)], &QPushButton::clicked, this, [this, slot] { btnBrowserClick(slot); });
  }
  connect(btnReadBrowsersExeFromRegistry, &QPushButton::clicked, this, &TQuadel::btnReadBrowsersExeFromRegistryClick);

  // Batch
  connect(cbIncludeSubfolders, &QCheckBox::toggled, this, &TQuadel::cbIncludeSubfoldersClick);
  connect(cbOverwriteWithoutPrompting, &QCheckBox::toggled, this, &TQuadel::cbOverwriteWithoutPromptingClick);

  // The code-page lists, filled once.
  FillCodePageCombo(cbxOutputEncoding, false);
  FillCodePageCombo(cbxOutputEncoding1, true);

  for (int p = 0; p < kOptionsPageCount; ++p) WatchAll(pcOptions->widget(p));
}

// ---- Linked controls ----

void TQuadel::BuildLinkRules() {
  using M = LinkMode;
  link_rules_ = {
      {cbSplitDoc, cbRenameParts, M::Normal},
      {cbRenameParts, btnFilenames, M::Normal},
      {cbUseImgWidthHeight, rbUseWidthFromWord, M::Normal},
      {cbUseImgWidthHeight, rbUseWidthFromImage, M::Normal},
      {cbResizeImages, rbImagesWordSize, M::Normal},
      {cbResizeImages, rbCustomScaling, M::Normal},
      {rbCustomScaling, seScaling, M::Normal},
      {rbCustomScaling, rbSizeRelWord, M::Normal},
      {rbCustomScaling, rbSizeRelImage, M::Normal},
      {cbSpecifyImagesFolder, cbAppendFolderToImgName, M::Normal},
      {cbSetImgAlt, cbxAltValue, M::Normal},
      {cbSetImgAlt, cbxAltValue2, M::Normal},
      {cbCustomImageFilenames, btnCustomImageFilenames, M::Normal},
      {cbScaleBefore, seScaleBefore, M::Normal},
      {rbTitleTitle, cbDontUseFilenameAsTitle, M::Normal},
      {cbDontIncludeStylesInCSS, cbUseInlineStyles, M::Normal},
      {cbUseInlineStyles, cbDefineHeadingsInline, M::Normal},
      {cbUseInlineStyles, cbDefineDefaultInline, M::Normal},
      {cbUseJavaScript, btnSelectFields, M::Normal},
      {cbExecCommand, edCommand, M::Normal},
      {cbExecCommand, cbxRunMode, M::Normal},
      {cbExecCommand, lbRunMode, M::Normal},
      {cbExecCommand, lbCommand, M::Normal},
      {cbUseHyperlinks, cbDetectHyperlinks, M::Normal},
      {cbIndentHTMLCode, seIndentNumber, M::Normal},
      {cbIndentHTMLCode, cbIndentContentOf_P_LI, M::Normal},
      {cbWrapCode, seWrapAmount, M::Normal},
      {cbSpecialCharsCheck, lbSpecialCharsFont, M::Normal},
      {cbSpecialCharsCheck, edSpecialCharsFont, M::Normal},
      {cbUnderline, cbUnderlineColorStyle, M::Normal},
      {rbLeaveAsIs, cbZeroMarginsForEmptyPars, M::Normal},
      {cbColumns, cbTableColumns, M::Normal},
      {cbCellpadding, cbUseCellPaddingValue, M::Normal},
      {cbUseCellPaddingValue, seCellPaddingValue, M::Normal},
      {cbBorder, cbBorderColor, M::Normal},
      {cbBorder, cbUseBorderValues, M::Normal},
      {cbUseBorderValues, seBorderWidth, M::Normal},
      {cbUseBorderValues, ccbBorderColor, M::Normal},
      {cbUseBorderValues, lbBorderWidth, M::Normal},
      {cbUseBorderValues, lbBorderColor, M::Normal},
      {cbUseBorderValues, cbAlwaysUseCustomBorders, M::Normal},
      {cbCellsWidth, cbColTagForCells, M::Normal},
      {cbCellsWidth, cbNoDecimalsPercentsForCells, M::Normal},
      {cbTableWidth, cbRestrictTableWidthTo100Perents, M::Normal},
      {cbTableWidth, cbNoDecimalsPercentsForTable, M::Normal},
      {cbTableWidth, cbCalcTableWidthRelativeToFullPage, M::Normal},
      {cbValign, cbCSSVAlign, M::Normal},
      {cbBgColor, cbCSSBgColor, M::Normal},
      {cbTableAlignment, cbCSSTableAlignment, M::Normal},
      {cbConvertHeaderFooter, cbOmitHeaderFooterStyles, M::Normal},
      {cbSkipFootnotes, cbSkipFootnoteMarks, M::Normal},
      {cbSkipFootnotes, cbNoFootnoteFormatting, M::Inverted},
      {cbSkipFootnotes, cbFootnotesOptions, M::Inverted},
      {cbSkipEndnotes, cbSkipEndnoteMarks, M::Normal},
      {cbSkipEndnotes, cbNoEndnoteFormatting, M::Inverted},
      {cbSkipEndnotes, cbEndnotesOptions, M::Inverted},
      {cbFootnotesOptions, btnFootnotesOptions, M::Normal},
      {cbEndnotesOptions, btnEndnotesOptions, M::Normal},
      {cbConvertPageMargins, cbColTagForOuterTable, M::CheckedOnly},
      {cbConvertPageMargins, cbNoDecimalsFracForOuterTable, M::CheckedOnly},
      {cbActiveTemplate, cbExpressions, M::Normal},
      {cbUseSpanInsteadOfRuby, cbHiddenParenthesis, M::Inverted},
      {cbUseSpanInsteadOfRuby, cbAlwaysUseRb, M::Inverted},
      {cbSpecifyEncodingForInputDocs, cbxInputEncoding, M::Normal},
  };
  auto* watcher = new EnabledWatcher(this, [this](QObject* owner) { ApplyLinkRules(owner); });
  std::set<QAbstractButton*> owners;
  for (const LinkRule& rule : link_rules_) owners.insert(rule.owner);
  for (QAbstractButton* owner : owners) {
    owner->installEventFilter(watcher);
    connect(owner, &QAbstractButton::toggled, this, [this, owner] { ApplyLinkRules(owner); });
  }
  for (QAbstractButton* owner : owners) ApplyLinkRules(owner);
}

void TQuadel::ApplyLinkRules(QObject* owner) {
  for (const LinkRule& rule : link_rules_) {
    if (rule.owner != owner) continue;
    rule.linked->setEnabled(LinkedEnabled(rule.mode, rule.owner->isChecked(), rule.owner->isEnabled()));
  }
}

// ---- General and Images ----

void TQuadel::cbBrowseClick() {
  const QString text = edSaveResultTo->text().trimmed();
  QString folder = DirectoryExists(U(text)) ? text : Q(ExtractFileDir(U(text)));
  QString file_name;
  if (DirectoryExists(U(folder))) {
    file_name = text;
  } else {
    folder.clear();
  }
  const TResultInfo* ri = ResultInfo();
  if (ri && ri->IsFolder) {
    QString chosen;
    if (SelectFolder(Services(), this, kSelectFolderTitle, chosen, true, folder)) edSaveResultTo->setText(chosen);
    return;
  }
  FileDialogSpec spec{QStringLiteral("Save resulted HTML document to"),
                      QStringLiteral("HTML - files (*.html;*.htm)|*.html;*.htm|All files (*.*)|*.*"), folder,
                      file_name};
  if (std::optional<QString> chosen = Services().SaveFile(this, spec)) edSaveResultTo->setText(chosen->trimmed());
}

void TQuadel::cgbSaveImagesClick() {
  Guard guard(in_save_images_);
  if (!guard.Entered()) return;
  const bool on = cgbSaveImages->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{
           cbxImageFormat, lbImageFormat, cbSpecifyImagesFolder, edImagesFolder, btnSetImagesFolder,
           cbProcessFloatingImages, cbCustomImageFilenames, cbUseImgWidthHeight, cbResizeImages, cbSetImgAlt,
           cbSetImgBorder, cbInsertBrTagAroundImg, cbAlternativeImgSavingMethod, cbScaleBefore, cbTranslitFolderName})
    w->setEnabled(on);
  if (on) {
    cbxImageFormatChange();
    cbSpecifyImagesFolderClick();
  } else {
    for (QWidget* w : std::initializer_list<QWidget*>{cbxJPEGQual, lbJPEGQual, edImagesFolder, btnSetImagesFolder})
      w->setEnabled(false);
  }
  {
    const QSignalBlocker block(cbSaveAllImages);
    SetTriState(cbSaveAllImages, SaveAllImagesState(on, cbProcessFloatingImages->isChecked()));
  }
  cbSaveAllImagesClick(false);
}

void TQuadel::cbSaveAllImagesClick(bool by_user) {
  Guard guard(in_save_all_images_);
  if (!guard.Entered()) return;
  const TriState state = GetTriState(cbSaveAllImages);
  const bool on = state != TriState::Unchecked;
  cbxImageFormat1->setEnabled(on && cbSaveAllImages->isEnabled());
  if (by_user && state == TriState::Checked) cbProcessFloatingImages->setChecked(true);
  cbxImageFormat->setCurrentIndex(cbxImageFormat1->currentIndex());
  cgbSaveImages->setChecked(on);
}

void TQuadel::cbxImageFormatChange() { SyncImageFormats(cbxImageFormat, cbxImageFormat1); }

void TQuadel::cbxImageFormat1Change() { SyncImageFormats(cbxImageFormat1, cbxImageFormat); }

void TQuadel::SyncImageFormats(QComboBox* from, QComboBox* to) {
  Guard guard(in_image_format_);
  if (!guard.Entered()) return;
  to->setCurrentIndex(from->currentIndex());
  const bool jpeg = cbxImageFormat->currentIndex() == static_cast<int>(TOutputImageType::itJPEG);
  const bool saving = cgbSaveImages->isChecked() && cgbSaveImages->isEnabled();
  cbxJPEGQual->setEnabled(jpeg && saving);
  lbJPEGQual->setEnabled(jpeg && saving);
}

void TQuadel::cbSplitDocClick() {
  const bool split = cbSplitDoc->isChecked();
  cbSplittingLevel->setEnabled(split && cbSplitDoc->isEnabled());
  // A split document always gets a separate style sheet: the choice goes grey and says why.
  rgStylesheetLocation->setEnabled(!split && !SelectionMode);
  rgStylesheetLocation->setToolTip(split ? tr("A document split into parts always gets a separate style sheet.")
                                         : QString());
}

void TQuadel::cbSpecifyImagesFolderClick() {
  const bool on = cbSpecifyImagesFolder->isChecked() && cbSpecifyImagesFolder->isEnabled();
  edImagesFolder->setEnabled(on);
  btnSetImagesFolder->setEnabled(on);
}

void TQuadel::btnSetImagesFolderClick() {
  QString chosen;
  if (SelectFolder(Services(), this, kSelectFolderTitle, chosen, true, edImagesFolder->text()))
    edImagesFolder->setText(chosen);
}

void TQuadel::OnAltValueChange() { btnAlt->setEnabled(cbxAltValue->currentIndex() == static_cast<int>(TAltText::atImageCaption)); }

void TQuadel::cbxAltValue2Change() {
  btnAlt2->setEnabled(cbxAltValue2->currentIndex() == static_cast<int>(TAltText::atImageCaption));
}

void TQuadel::btnAltClick(bool second) {
  // The rule lists are edited in the current options at once, not through a copy.
  TOpt& opt = CurrentOpt();
  if (EditAltTextMatchingCriteria(Services(), this, second ? opt.AltSearchPatterns2 : opt.AltSearchPatterns))
    StateChanged(second ? btnAlt2 : btnAlt);
}

void TQuadel::btnCustomImageFilenamesClick() {
  bool ignore = IgnoreFilenameMarkers;
  if (EditFilenamePattern(Services(), this, ImageFilenamePattern, ignore, true)) StateChanged(btnCustomImageFilenames);
}

void TQuadel::btnFilenamesClick() {
  if (EditFilenamePattern(Services(), this, PartFilenamePattern, IgnoreFilenameMarkers, false)) StateChanged(btnFilenames);
}

// ---- CSS and Advanced ----

void TQuadel::cbOptimizeForBrowserClick() {
  cbxTargetBrowser->setEnabled(cbOptimizeForBrowser->isChecked() && cbOptimizeForBrowser->isEnabled());
}

void TQuadel::cbReplaceDocExtClick() { cbxNewExt->setEnabled(cbReplaceDocExt->isChecked() && cbReplaceDocExt->isEnabled()); }

void TQuadel::cbIncludeCSSClick() {
  const bool on = cbIncludeCSS->isChecked() && cbIncludeCSS->isEnabled();
  edIncludeCSS->setEnabled(on);
  btnIncludeCSS->setEnabled(on);
}

void TQuadel::cbIncludeCSSLinkClick() {
  const bool on = cbIncludeCSSLink->isChecked() && cbIncludeCSSLink->isEnabled();
  edIncludeCSSLink->setEnabled(on);
  btnIncludeCSSLink->setEnabled(on);
}

namespace {
const QString kCssFilter = QStringLiteral("CSS - files (*.css)|*.css|All files (*.*)|*.*");
const QString kCssTitle = QStringLiteral("Add CSS files you want to use");
}  // namespace

void TQuadel::btnIncludeCSSClick() {
  EditFileList(Services(), this, edIncludeCSS, FileDialogSpec{kCssTitle, kCssFilter, {}, {}},
               tr("Stylesheet files to include"));
}

void TQuadel::btnIncludeCSSLinkClick() {
  EditFileList(Services(), this, edIncludeCSSLink, FileDialogSpec{kCssTitle, kCssFilter, {}, {}},
               tr("Stylesheet files to include links to"));
}

void TQuadel::btnSelectFieldsClick() {
  WideStringList before;
  before.Assign(JavaScriptFields);
  if (SelectJavaScriptFields(Services(), this, JavaScriptFields) && !PublishedEqual(before, JavaScriptFields))
    StateChanged(btnSelectFields);
}

void TQuadel::LoadCommands(const TOpt& opt) {
  Commands.Clear();
  for (size_t i = 0; i < opt.CommandsToExecute.Count(); ++i) {
    auto copy = std::make_unique<TCommandToExecute>();
    copy->Assign(*opt.CommandsToExecute.At(i));
    Commands.Add(std::move(copy));
  }
  const bool was_loading = Loading;
  Loading = true;
  {
    const QSignalBlocker block(cbxCommandType);
    cbxCommandType->clear();
    for (size_t i = 0; i < Commands.Count(); ++i)
      cbxCommandType->addItem(TrCaption(Q(TCommandToExecute::GetCommandCodeCaption(Commands.At(i)->CommandCode))));
    command_shown_ = -1;
    cbxCommandType->setCurrentIndex(Commands.Count() > 0 ? 0 : -1);
  }
  cbxCommandTypeChange();
  Loading = was_loading;
}

void TQuadel::StoreCommandShown() {
  if (command_shown_ < 0 || static_cast<size_t>(command_shown_) >= Commands.Count()) return;
  TCommandToExecute& c = *Commands.At(static_cast<size_t>(command_shown_));
  c.Enabled = cbExecCommand->isChecked();
  c.Command = U(edCommand->text());
  c.ExecuteMode = static_cast<TExecuteMode>(std::max(0, cbxRunMode->currentIndex()));
}

void TQuadel::cbxCommandTypeChange() {
  Guard guard(in_command_type_);
  if (!guard.Entered()) return;
  const int index = cbxCommandType->currentIndex();
  if (command_shown_ >= 0 && command_shown_ != index) StoreCommandShown();
  const bool was_loading = Loading;
  Loading = true;
  if (index >= 0 && static_cast<size_t>(index) < Commands.Count()) {
    const TCommandToExecute& c = *Commands.At(static_cast<size_t>(index));
    cbExecCommand->setChecked(c.Enabled && !SelectionMode);
    edCommand->setText(Q(c.Command));
    cbxRunMode->setCurrentIndex(ClampIndex(static_cast<int>(c.ExecuteMode), cbxRunMode->count()));
    command_shown_ = index;
  } else {
    cbExecCommand->setChecked(false);
    edCommand->clear();
    cbxRunMode->setCurrentIndex(-1);
    command_shown_ = -1;
  }
  Loading = was_loading;
}

// ---- Output format and encoding ----

void TQuadel::cbxOutputFormatChange() {
  Guard guard(in_output_format_);
  if (!guard.Entered()) return;
  const int index = cbxOutputFormat->currentIndex();
  const bool xml = IsXmlOutputFormat(static_cast<TOutputFormat>(std::max(0, index)));
  cbMakeHTMLCompatible->setEnabled(xml);
  cbxOutputFormat2->setCurrentIndex(index);
  for (QWidget* w : {cbNoEndTags, cbNoAttrQuotes, cbUppercaseTags}) w->setEnabled(!xml);
  for (QWidget* w : {cbDontInsertXMLDeclaration, cbDontUseCDATA, cbMakeCodeHTMLCompatible}) w->setEnabled(xml);
}

void TQuadel::cbxOutputFormat2Change() {
  if (in_output_format_) return;
  cbxOutputFormat->setCurrentIndex(cbxOutputFormat2->currentIndex());
  cbxOutputFormatChange();
}

void TQuadel::cbMakeHTMLCompatibleClick() {
  Guard guard(in_html_compatible_);
  if (guard.Entered()) cbMakeCodeHTMLCompatible->setChecked(cbMakeHTMLCompatible->isChecked());
}

void TQuadel::cbMakeCodeHTMLCompatibleClick() {
  Guard guard(in_html_compatible_);
  if (guard.Entered()) cbMakeHTMLCompatible->setChecked(cbMakeCodeHTMLCompatible->isChecked());
}

void TQuadel::SelectOutputEncoding(uint32_t stored) {
  loaded_encoding_ = stored;
  std::vector<uint32_t> values;
  for (int i = 0; i < cbxOutputEncoding->count(); ++i) values.push_back(CodePageOfItem(cbxOutputEncoding, i));
  const uint32_t ansi = static_cast<uint32_t>(SystemAnsiCodePage());
  const EncodingChoice choice = ChooseEncodingItem(values, stored, ansi);
  if (choice.replaced) {
    EncodingReplaced = true;
    const std::u16string name = CodePageName(ansi, u"windows-" + from_utf8(std::to_string(ansi)), true);
    ShowErrorMessage(Services(), this,
                     Q(msg_fmt("sEncodingError", {static_cast<int64_t>(stored), static_cast<int64_t>(ansi), name})));
  }
  Guard guard(in_encoding_);
  cbxOutputEncoding->setCurrentIndex(choice.index);
  cbxOutputEncoding1->setCurrentIndex(choice.index);
}

void TQuadel::cbxOutputEncodingChange(bool from_general) {
  Guard guard(in_encoding_);
  if (!guard.Entered()) return;
  const int index = from_general ? cbxOutputEncoding1->currentIndex() : cbxOutputEncoding->currentIndex();
  cbxOutputEncoding->setCurrentIndex(index);
  cbxOutputEncoding1->setCurrentIndex(index);
  cbxOutputEncoding1->setToolTip(cbxOutputEncoding->itemText(index));
  ShowEncodingName(stOutputEncoding, CodePageOfItem(cbxOutputEncoding, index));
}

// ---- "(ALL)" boxes ----

void TQuadel::cbSetAllAttrClick(QCheckBox* all) {
  Guard guard(in_attr_);
  if (!guard.Entered()) return;
  const bool on = all->checkState() == Qt::Checked;
  for (const AttrGroup& g : attr_groups_) {
    if (g.all != all) continue;
    for (QCheckBox* member : g.members) member->setChecked(on);
  }
  const QSignalBlocker block(all);
  all->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void TQuadel::AttrStateChanged(QCheckBox* member) {
  Guard guard(in_attr_);
  if (!guard.Entered()) return;
  for (const AttrGroup& g : attr_groups_) {
    if (std::find(g.members.begin(), g.members.end(), member) == g.members.end()) continue;
    std::vector<bool> states;
    for (const QCheckBox* m : g.members) states.push_back(m->isChecked());
    const QSignalBlocker block(g.all);
    SetTriState(g.all, AggregateState(states));
  }
}

void TQuadel::UpdateAllAttrBoxes() {
  for (const AttrGroup& g : attr_groups_)
    if (!g.members.empty()) AttrStateChanged(g.members.front());
}

// ---- Body and Batch ----

void TQuadel::BodyColorRules() {
  cbxTextColor->setEnabled(cgbDefaultColorBody->isChecked() && rbSpecifyColor->isChecked());
  cbxBackgroundColor->setEnabled(cgbBackground->isChecked() && rbSpecifyBgcolor->isChecked());
}

void TQuadel::btnNotesOptionsClick(bool endnotes) {
  TFootnotesEndnotesOptions& options = endnotes ? *EndnoteOptions : *FootnoteOptions;
  if (EditFootnotesEndnotesOptions(Services(), this, options, Params ? Params->Highlighter : nullptr))
    StateChanged(endnotes ? btnEndnotesOptions : btnFootnotesOptions);
}

void TQuadel::cbIncludeSubfoldersClick() {
  cbPreserveDirStructure->setEnabled(cbIncludeSubfolders->isChecked() && cbIncludeSubfolders->isEnabled());
}

void TQuadel::cbOverwriteWithoutPromptingClick() {
  const bool overwrite = cbOverwriteWithoutPrompting->isChecked();
  rgConfirmationSettings->setEnabled(!overwrite);
  rgConfirmationSettings->setToolTip(
      overwrite ? tr("Existing files are overwritten without prompting: see \"Overwrite existing files\" on the "
                     "General page.")
                : QString());
}

// ---- Browsers ----

namespace {

int EntryOf(const IBrowserList* list, int slot) {
  if (!list) return -1;
  for (int i = 0; i < list->Count(); ++i)
    if (static_cast<int>(list->Browser(i)) == slot) return i;
  return -1;
}

}  // namespace

void TQuadel::LoadBrowserPaths() {
  browser_available_.fill(false);
  browser_available_[0] = true;
  IBrowserList* list = Params ? Params->Browsers : nullptr;
  if (list) {
    for (int i = 0; i < list->Count(); ++i) {
      if (!list->ExeExists(i)) continue;
      const int slot = static_cast<int>(list->Browser(i));
      if (slot < 1 || slot > 5) continue;
      browser_available_[static_cast<size_t>(slot)] = true;
      const QSignalBlocker block(edBrowser[static_cast<size_t>(slot)]);
      edBrowser[static_cast<size_t>(slot)]->setText(Q(list->ExeName(i)));
    }
  }
  SetBrowserAvailability();
}

void TQuadel::SetBrowserAvailability() {
  const IBrowserList* list = Params ? Params->Browsers : nullptr;
  for (int slot = 0; slot < 6; ++slot) {
    QCheckBox* box = cbBrowse_[static_cast<size_t>(slot)];
    const bool available = browser_available_[static_cast<size_t>(slot)] && !SelectionMode;
    box->setEnabled(available);
    if (!available) box->setChecked(false);
    if (slot > 0 && list) {
      const QIcon icon = list->BrowserIcon(static_cast<TTargetBrowser>(slot), browser_available_[static_cast<size_t>(slot)]);
      imgBrowser[static_cast<size_t>(slot)]->setPixmap(icon.pixmap(16, 16));
    }
  }
}

void TQuadel::edBrowserChange(int slot) {
  IBrowserList* list = Params ? Params->Browsers : nullptr;
  const std::u16string path = CleanExePath(U(edBrowser[static_cast<size_t>(slot)]->text()));
  // The shared list changes at once, so the path outlives a cancelled dialog.
  if (const int entry = EntryOf(list, slot); entry >= 0) list->SetExeName(entry, path);
  browser_available_[static_cast<size_t>(slot)] = !path.empty() && FileExists(path);
  SetBrowserAvailability();
}

void TQuadel::btnBrowserClick(int slot) {
  QLineEdit* edit = edBrowser[static_cast<size_t>(slot)];
  const std::u16string current = CleanExePath(U(edit->text()));
  std::u16string folder = ExtractFileDir(current);
  std::u16string file = current;
  if (!DirectoryExists(folder)) folder.clear(), file.clear();
  // Programs on this system carry no extension: the chooser offers every file.
  FileDialogSpec spec{QStringLiteral("Select browser executable file here"),
                      QStringLiteral("Executable files (*)|*"), Q(folder), Q(file)};
  const std::vector<QString> chosen = Services().OpenFiles(this, spec, false);
  if (!chosen.empty()) edit->setText(chosen.front().trimmed());
}

void TQuadel::btnReadBrowsersExeFromRegistryClick() {
  IBrowserList* list = Params ? Params->Browsers : nullptr;
  if (!list) return;
  bool any = false;
  for (int i = 0; i < list->Count(); ++i) {
    if (!list->ReadExeNameFromSystem(i)) continue;
    const int slot = static_cast<int>(list->Browser(i));
    if (slot < 1 || slot > 5) continue;
    const QSignalBlocker block(edBrowser[static_cast<size_t>(slot)]);
    edBrowser[static_cast<size_t>(slot)]->setText(Q(list->ExeName(i)));
    any = true;
  }
  if (any) LoadBrowserPaths();
}

void TQuadel::UpdateBrowseHints() {
  const TResultInfo* ri = ResultInfo();
  browse_hints_ = (!ri || ri->IsFolder) && !SelectionMode;
  const QString hint =
      browse_hints_ ? tr("Opening many result pages at once may use up the memory of the browser.") : QString();
  for (int slot = 0; slot < 6; ++slot) {
    cbBrowse_[static_cast<size_t>(slot)]->setToolTip(hint);
    if (imgBrowser[static_cast<size_t>(slot)]) imgBrowser[static_cast<size_t>(slot)]->setToolTip(hint);
  }
  popup_hint_controls_.erase(std::remove_if(popup_hint_controls_.begin(), popup_hint_controls_.end(),
                                            [this](QWidget* w) {
                                              return std::find(cbBrowse_.begin(), cbBrowse_.end(), w) != cbBrowse_.end() ||
                                                     std::find(imgBrowser.begin(), imgBrowser.end(), w) != imgBrowser.end();
                                            }),
                             popup_hint_controls_.end());
  for (int slot = 0; slot < 6; ++slot) {
    popup_hint_controls_.push_back(cbBrowse_[static_cast<size_t>(slot)]);
    if (imgBrowser[static_cast<size_t>(slot)]) popup_hint_controls_.push_back(imgBrowser[static_cast<size_t>(slot)]);
  }
}

// ---- HTML template fragments ----

void TQuadel::ShowTemplateFragments(const TOpt& opt) {
  StoreTemplateFragment();
  if (!edTemplate->lexer()) {
    QsciLexer* lexer = Params ? Params->Highlighter : nullptr;
    if (!lexer) lexer = new QsciLexerHTML(edTemplate);
    edTemplate->setLexer(lexer);
    if (Params && Params->LinkedEditor) {
      edTemplate->setFont(Params->LinkedEditor->font());
      edTemplate->setTabWidth(Params->LinkedEditor->tabWidth());
    } else if (Params && Params->LoadEditorSettings) {
      Params->LoadEditorSettings(*edTemplate);
    }
  }
  Fragments.clear();
  const bool was_loading = Loading;
  Loading = true;
  {
    const QSignalBlocker block(cbxTemplateLocation);
    cbxTemplateLocation->clear();
    for (size_t i = 0; i < opt.HTMLTemplate.Templates.Count(); ++i) {
      const THTMLTemplateFragment* source = opt.HTMLTemplate.Templates.At(i);
      if (!source) continue;
      auto copy = std::make_unique<THTMLTemplateFragment>();
      copy->Assign(*source);
      // Refilled while the dialog is open (another template): in the current language.
      cbxTemplateLocation->addItem(TrCaption(QString::fromUtf8(copy->Caption.c_str())));
      Fragments.push_back(std::move(copy));
    }
    fragment_shown_ = -1;
    fragment_edited_ = false;
    cbxTemplateLocation->setCurrentIndex(Fragments.empty() ? -1 : 0);
  }
  cbxTemplateLocationChange();
  Loading = was_loading;
}

void TQuadel::cbxTemplateLocationChange() {
  const bool was_loading = Loading;
  Loading = true;
  StoreTemplateFragment();
  const int index = cbxTemplateLocation->currentIndex();
  if (index >= 0 && static_cast<size_t>(index) < Fragments.size()) {
    const THTMLTemplateFragment& f = *Fragments[static_cast<size_t>(index)];
    cbActiveTemplate->setChecked(f.Active);
    cbExpressions->setChecked(f.Expressions);
    edTemplate->setText(Q(f.Text));
    LoadSpinValue(seParagraphInterval, f.ParagraphStep);
    fragment_shown_ = index;
  } else {
    edTemplate->clear();
    fragment_shown_ = -1;
  }
  fragment_edited_ = false;
  cbSkipHeadClick();
  Loading = was_loading;
}

void TQuadel::cbSkipHeadClick() {
  const bool valid = fragment_shown_ >= 0 && static_cast<size_t>(fragment_shown_) < Fragments.size();
  const THTMLTemplateFragment* f = valid ? Fragments[static_cast<size_t>(fragment_shown_)].get() : nullptr;
  // A head fragment is of no use while the head is skipped.
  const bool usable = f && !(f->InHead && cbSkipHead->isChecked());
  const bool interval = usable && f->BetweenParagraphs;
  seParagraphInterval->setEnabled(interval);
  lbParagraphInterval->setEnabled(interval);
  edTemplate->setEnabled(usable && cbActiveTemplate->isChecked());
}

void TQuadel::OnHTMLTemplateChanged() {
  if (Loading) return;
  fragment_edited_ = true;
  StateChanged(cbxTemplateLocation);
}

void TQuadel::StoreTemplateFragment() {
  if (!fragment_edited_ || fragment_shown_ < 0 || static_cast<size_t>(fragment_shown_) >= Fragments.size()) return;
  THTMLTemplateFragment& f = *Fragments[static_cast<size_t>(fragment_shown_)];
  f.Active = cbActiveTemplate->isChecked();
  f.Expressions = cbExpressions->isChecked();
  f.Text = U(edTemplate->text());
  f.ParagraphStep = StoreSpinValue(seParagraphInterval);
  fragment_edited_ = false;
}

void TQuadel::btnEditorSettingsClick() {
  if (!Params || !Params->ShowEditorSettings) return;
  if (!Params->LinkedEditor && Params->FillSharedEditorObjects) Params->FillSharedEditorObjects(*Params);
  if (!Params->ShowEditorSettings(this, *edTemplate, *Params)) return;
  if (!Params->SaveEditorSettings) return;
  try {
    Params->SaveEditorSettings(*edTemplate);
  } catch (const std::exception& e) {
    Services().MessageBox(this, Q(msg_fmt("sErrorSavingEditorSettings", {from_utf8(e.what())})), tr("Error"),
                          MsgIcon::Error, mbOK, mbOK);
  }
}

}  // namespace brv
