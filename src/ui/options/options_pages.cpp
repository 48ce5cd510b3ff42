// The dialog's frame and its first six pages: General, Images, Meta Tags, CSS, Advanced and
// HTML Code. Standard layouts throughout; every page sits in a scroll area so nothing is cut
// off on a small screen or with a large font.
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "ui/common/qt_text.h"
#include "ui/app/caption_translator.h"
#include "ui/options/option_widgets.h"
#include "ui/options/options_dialog.h"

namespace brv {

namespace {

QStringList ToQList(const std::vector<std::u16string>& items) {
  QStringList out;
  for (const auto& i : items) out << Q(i);
  return out;
}

QHBoxLayout* Row(std::initializer_list<QWidget*> widgets, bool stretch = true) {
  auto* row = new QHBoxLayout;
  for (QWidget* w : widgets) row->addWidget(w);
  if (stretch) row->addStretch();
  return row;
}

QPushButton* Ellipsis(QWidget* parent) {
  auto* b = new QPushButton(QStringLiteral("..."), parent);
  b->setMaximumWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
  return b;
}

QComboBox* List(const QStringList& items, QWidget* parent) {
  auto* c = new QComboBox(parent);
  c->addItems(items);
  return c;
}

QSpinBox* Spin(int min, int max, QWidget* parent, int step = 1) {
  auto* s = new QSpinBox(parent);
  s->setRange(min, max);
  s->setSingleStep(step);
  return s;
}

const QStringList kImageFormats = {QStringLiteral("GIF"), QStringLiteral("PNG"), QStringLiteral("JPEG")};
const QStringList kOutputFormats = {QStringLiteral("HTML 4.01 Transitional"), QStringLiteral("XHTML 1.0 Transitional"),
                                    QStringLiteral("HTML 5.0"), QStringLiteral("XHTML 2.0")};
const QStringList kAltSources = {QStringLiteral("Empty string"), QStringLiteral("Image filename"),
                                 QStringLiteral("\"Alternative Text\""), QStringLiteral("Image caption"),
                                 QStringLiteral("Meta Title")};

}  // namespace

QSize TQuadel::LargestPageHint() const {
  QSize largest;
  for (int p = 0; p < pcOptions->count(); ++p)
    if (auto* scroll = qobject_cast<QScrollArea*>(pcOptions->widget(p))) largest = largest.expandedTo(scroll->widget()->sizeHint());
  return largest;
}

void TQuadel::FitToPages() {
  npNavigation->setFixedWidth(npNavigation->sizeHintForColumn(0) + 2 * npNavigation->frameWidth() + 16);
  // Room for the largest page, so none needs its scroll bars on a screen of 1366 x 768 or
  // more; a smaller screen scrolls.
  QSize room = LargestPageHint() + QSize(8, 8);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QSize available = screen->availableSize();
    room = room.boundedTo(QSize(available.width() - npNavigation->width() - 64, available.height() - 140));
  }
  pcOptions->setMinimumSize(room);
}

QCheckBox* TQuadel::NewBox(const QString& caption, QWidget* parent) { return new QCheckBox(caption, parent); }

void TQuadel::BuildForm() {
  auto* root = new QVBoxLayout(this);
  auto* body = new QHBoxLayout;
  npNavigation = new QListWidget(this);
  QFont nav_font = font();
  nav_font.setBold(true);
  if (nav_font.pointSizeF() > 4) nav_font.setPointSizeF(nav_font.pointSizeF() - 1);
  npNavigation->setFont(nav_font);
  npNavigation->setSelectionMode(QAbstractItemView::SingleSelection);
  npNavigation->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  for (int p = 0; p < kOptionsPageCount; ++p) npNavigation->addItem(PlainCaption(QString::fromUtf8(PageCaption(p))));
  pcOptions = new QStackedWidget(this);
  QWidget* (TQuadel::*const builders[kOptionsPageCount])() = {
      &TQuadel::BuildGeneralPage,   &TQuadel::BuildImagesPage,        &TQuadel::BuildMetaTagsPage,
      &TQuadel::BuildCSSPage,       &TQuadel::BuildAdvancedPage,      &TQuadel::BuildHTMLCodePage,
      &TQuadel::BuildFontAttrPage,  &TQuadel::BuildParagraphAttrPage, &TQuadel::BuildListAttrPage,
      &TQuadel::BuildTableAttrPage, &TQuadel::BuildTextBoxesPage,     &TQuadel::BuildBodyPage,
      &TQuadel::BuildTemplatePage,  &TQuadel::BuildXMLPage,           &TQuadel::BuildBrowsersPage,
      &TQuadel::BuildSearchReplacePage, &TQuadel::BuildBatchPage};
  for (int p = 0; p < kOptionsPageCount; ++p) {
    QWidget* page = (this->*builders[p])();
    page->setObjectName(QStringLiteral("page%1").arg(p));
    auto* scroll = new QScrollArea(pcOptions);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(page);
    pcOptions->addWidget(scroll);
  }
  FitToPages();
  body->addWidget(npNavigation);
  body->addWidget(pcOptions, 1);
  root->addLayout(body, 1);

  auto* buttons = new QHBoxLayout;
  btnHideShowTabs = new QPushButton(tr("Hide Tabs"), this);
  btnAbout = new QPushButton(tr("About"), this);
  btnConvert = new QPushButton(tr("Convert"), this);
  btnOK = new QPushButton(tr("OK"), this);
  btnOKToAll = new QPushButton(tr("OK"), this);
  btnOKToAll->setObjectName(QStringLiteral("btnOKToAll"));
  btnHelp = new QPushButton(tr("Help"), this);
  for (QPushButton* b : {btnHideShowTabs, btnAbout, btnConvert, btnOK, btnOKToAll, btnHelp}) b->setAutoDefault(false);
  buttons->addWidget(btnHideShowTabs);
  buttons->addWidget(btnAbout);
  buttons->addStretch();
  buttons->addWidget(btnConvert);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnOKToAll);
  buttons->addWidget(btnHelp);
  root->addLayout(buttons);
}

QWidget* TQuadel::BuildGeneralPage() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  auto* out = new QGridLayout;
  edSaveResultTo = new QLineEdit(page);
  cbBrowse = Ellipsis(page);
  auto* lbSave = new QLabel(tr("&Save resulted HTML to:"), page);
  lbSave->setBuddy(edSaveResultTo);
  out->addWidget(lbSave, 0, 0);
  out->addWidget(edSaveResultTo, 0, 1, 1, 2);
  out->addWidget(cbBrowse, 0, 3);
  cbxOutputFormat = List(kOutputFormats, page);
  auto* lbFormat = new QLabel(tr("Output &format:"), page);
  lbFormat->setBuddy(cbxOutputFormat);
  out->addWidget(lbFormat, 1, 0);
  out->addWidget(cbxOutputFormat, 1, 1);
  cbxOutputEncoding1 = new QComboBox(page);
  cbxOutputEncoding1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  cbxOutputEncoding1->setMinimumContentsLength(18);
  auto* lbEnc = new QLabel(tr("Output &encoding:"), page);
  lbEnc->setBuddy(cbxOutputEncoding1);
  out->addWidget(lbEnc, 2, 0);
  out->addWidget(cbxOutputEncoding1, 2, 1);
  out->setColumnStretch(2, 1);
  v->addLayout(out);
  cbMakeHTMLCompatible = NewBox(tr("Make XHTML code &compatible with HTML browsers"), page);
  v->addWidget(cbMakeHTMLCompatible);
  cbSplitDoc = NewBox(tr("S&plit document into parts at headings up to"), page);
  cbSplittingLevel = List(ToQList(SplittingLevelItems()), page);
  v->addLayout(Row({cbSplitDoc, cbSplittingLevel}));
  cbRenameParts = NewBox(tr("&Name parts by filename markers or pattern"), page);
  btnFilenames = Ellipsis(page);
  auto* rename = Row({cbRenameParts, btnFilenames});
  rename->setContentsMargins(20, 0, 0, 0);
  v->addLayout(rename);
  cbOverwriteWithoutPrompting = NewBox(tr("&Overwrite existing files without prompting"), page);
  v->addWidget(cbOverwriteWithoutPrompting);
  cbSaveAllImages = new TwoStateClickBox(tr("Save &images as"), page);
  cbxImageFormat1 = List(kImageFormats, page);
  v->addLayout(Row({cbSaveAllImages, cbxImageFormat1}));

  auto* browse = new QGroupBox(tr("Open the result in"), page);
  auto* bl = new QHBoxLayout(browse);
  const char* names[6] = {"(Default)", "Explorer", "Firefox", "Opera", "Chrome", "Safari"};
  for (int i = 0; i < 6; ++i) {
    if (i > 0) {
      imgBrowser[static_cast<size_t>(i)] = new QLabel(browse);
      imgBrowser[static_cast<size_t>(i)]->setFixedSize(18, 18);
      bl->addWidget(imgBrowser[static_cast<size_t>(i)]);
    }
    cbBrowse_[static_cast<size_t>(i)] = NewBox(QString::fromLatin1(names[i]), browse);
    bl->addWidget(cbBrowse_[static_cast<size_t>(i)]);
  }
  bl->addStretch();
  v->addWidget(browse);

  auto* templates = new QGroupBox(tr("Conversion template"), page);
  auto* tl = new QGridLayout(templates);
  cbxTemplate = new QComboBox(templates);
  MarkDataItems(cbxTemplate);
  cbxTemplate->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  cbxTemplate->setMinimumContentsLength(20);
  auto* lbTemplate = new QLabel(tr("&Template:"), templates);
  lbTemplate->setBuddy(cbxTemplate);
  tl->addWidget(lbTemplate, 0, 0);
  tl->addWidget(cbxTemplate, 0, 1);
  btnSaveCurrentSettingsAs = new QPushButton(tr("Save &current settings as..."), templates);
  btnDeleteThisTemplate = new QPushButton(tr("&Delete this template"), templates);
  tl->addWidget(btnSaveCurrentSettingsAs, 0, 2);
  tl->addWidget(btnDeleteThisTemplate, 0, 3);
  lbTemplateDescription = new QLabel(templates);
  lbTemplateDescription->setTextFormat(Qt::PlainText);
  lbTemplateDescription->setWordWrap(true);
  lbTemplateDescription->setMinimumHeight(lbTemplateDescription->fontMetrics().lineSpacing() * 2);
  lbTemplateDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  tl->addWidget(lbTemplateDescription, 1, 0, 1, 4);
  tl->setColumnStretch(1, 1);
  v->addWidget(templates);
  v->addStretch();
  return page;
}

QWidget* TQuadel::BuildImagesPage() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  cgbSaveImages = new QGroupBox(tr("&Save images"), page);
  cgbSaveImages->setCheckable(true);
  auto* g = new QGridLayout(cgbSaveImages);
  int r = 0;
  lbImageFormat = new QLabel(tr("Image &format:"), cgbSaveImages);
  cbxImageFormat = List(kImageFormats, cgbSaveImages);
  lbImageFormat->setBuddy(cbxImageFormat);
  lbJPEGQual = new QLabel(tr("JPEG &quality:"), cgbSaveImages);
  cbxJPEGQual = List(ToQList(JpegQualityItems()), cgbSaveImages);
  lbJPEGQual->setBuddy(cbxJPEGQual);
  g->addLayout(Row({lbImageFormat, cbxImageFormat, lbJPEGQual, cbxJPEGQual}), r++, 0, 1, 2);
  cbSpecifyImagesFolder = NewBox(tr("Save images into a separate f&older:"), cgbSaveImages);
  edImagesFolder = new QLineEdit(cgbSaveImages);
  btnSetImagesFolder = Ellipsis(cgbSaveImages);
  auto* folder = new QHBoxLayout;
  folder->addWidget(cbSpecifyImagesFolder);
  folder->addWidget(edImagesFolder, 1);
  folder->addWidget(btnSetImagesFolder);
  g->addLayout(folder, r++, 0, 1, 2);
  cbAppendFolderToImgName = NewBox(tr("Begin image names with the document's &name"), cgbSaveImages);
  cbTranslitFolderName = NewBox(tr("&Transliterate the folder name"), cgbSaveImages);
  g->addWidget(cbAppendFolderToImgName, r, 0);
  g->addWidget(cbTranslitFolderName, r++, 1);
  cbProcessFloatingImages = NewBox(tr("Convert f&loating images"), cgbSaveImages);
  cbCustomImageFilenames = NewBox(tr("Custom image file na&mes"), cgbSaveImages);
  btnCustomImageFilenames = Ellipsis(cgbSaveImages);
  g->addWidget(cbProcessFloatingImages, r, 0);
  g->addLayout(Row({cbCustomImageFilenames, btnCustomImageFilenames}), r++, 1);

  cbUseImgWidthHeight = NewBox(tr("Write image &width and height"), cgbSaveImages);
  rbUseWidthFromWord = new QRadioButton(tr("as shown in Word"), cgbSaveImages);
  rbUseWidthFromImage = new QRadioButton(tr("from the image file"), cgbSaveImages);
  auto* sizeGroup = new QWidget(cgbSaveImages);
  auto* sl = new QHBoxLayout(sizeGroup);
  sl->setContentsMargins(20, 0, 0, 0);
  sl->addWidget(rbUseWidthFromWord);
  sl->addWidget(rbUseWidthFromImage);
  sl->addStretch();
  g->addWidget(cbUseImgWidthHeight, r++, 0, 1, 2);
  g->addWidget(sizeGroup, r++, 0, 1, 2);

  cbResizeImages = NewBox(tr("&Resize images"), cgbSaveImages);
  g->addWidget(cbResizeImages, r++, 0, 1, 2);
  auto* scaleGroup = new QWidget(cgbSaveImages);
  auto* scl = new QGridLayout(scaleGroup);
  scl->setContentsMargins(20, 0, 0, 0);
  rbImagesWordSize = new QRadioButton(tr("to their size in Word"), scaleGroup);
  rbCustomScaling = new QRadioButton(tr("scaled (%):"), scaleGroup);
  seScaling = Spin(1, 1000, scaleGroup);
  rbSizeRelWord = new QRadioButton(tr("of the size in Word"), scaleGroup);
  rbSizeRelImage = new QRadioButton(tr("of the image's own size"), scaleGroup);
  scl->addWidget(rbImagesWordSize, 0, 0);
  scl->addLayout(Row({rbCustomScaling, seScaling}), 0, 1);
  auto* relWidget = new QWidget(scaleGroup);
  auto* rel = new QHBoxLayout(relWidget);
  rel->setContentsMargins(0, 0, 0, 0);
  rel->addWidget(rbSizeRelWord);
  rel->addWidget(rbSizeRelImage);
  rel->addStretch();
  scl->addWidget(relWidget, 1, 1);
  scl->setColumnStretch(2, 1);
  g->addWidget(scaleGroup, r++, 0, 1, 2);
  cbScaleBefore = NewBox(tr("Scale in Word &before copying (%):"), cgbSaveImages);
  seScaleBefore = Spin(5, 2000, cgbSaveImages, 10);
  g->addLayout(Row({cbScaleBefore, seScaleBefore}), r++, 0, 1, 2);

  cbSetImgAlt = NewBox(tr("Set &alt attribute from"), cgbSaveImages);
  cbxAltValue = List(kAltSources, cgbSaveImages);
  btnAlt = Ellipsis(cgbSaveImages);
  auto* lbThen = new QLabel(tr("then from"), cgbSaveImages);
  cbxAltValue2 = List(kAltSources, cgbSaveImages);
  btnAlt2 = Ellipsis(cgbSaveImages);
  g->addLayout(Row({cbSetImgAlt, cbxAltValue, btnAlt, lbThen, cbxAltValue2, btnAlt2}), r++, 0, 1, 2);
  cbSetImgBorder = NewBox(tr("Write b&order=\"0\""), cgbSaveImages);
  cbInsertBrTagAroundImg = NewBox(tr("Line brea&ks around <img>"), cgbSaveImages);
  g->addWidget(cbSetImgBorder, r, 0);
  g->addWidget(cbInsertBrTagAroundImg, r++, 1);
  cbAlternativeImgSavingMethod = NewBox(tr("Alternative image sa&ving method"), cgbSaveImages);
  g->addWidget(cbAlternativeImgSavingMethod, r++, 0, 1, 2);
  v->addWidget(cgbSaveImages);
  v->addStretch();
  return page;
}

QWidget* TQuadel::BuildMetaTagsPage() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  lbMetaTagMarks = new QLabel(tr("To &Replace metatag instead of appending, use mark on the right"), page);
  v->addWidget(lbMetaTagMarks);
  auto* grid = new QGridLayout;
  const char* captions[5] = {"&Title:", "&Author:", "&Description:", "&Keywords:", "&Base href:"};
  for (int i = 0; i < 5; ++i) {
    auto* edit = new QLineEdit(page);
    auto* label = new QLabel(tr(captions[i]), page);
    label->setBuddy(edit);
    auto* mark = NewBox(QString(), page);
    leMeta[static_cast<size_t>(i)] = edit;
    cbMeta[static_cast<size_t>(i)] = mark;
    grid->addWidget(label, i, 0);
    grid->addWidget(edit, i, 1);
    grid->addWidget(mark, i, 2);
  }
  lbMetaTagMarks->setBuddy(cbMeta[0]);
  grid->setColumnStretch(1, 1);
  v->addLayout(grid);
  cbNoGenerator = NewBox(tr("Don't insert the &generator meta tag"), page);
  v->addWidget(cbNoGenerator);
  auto* title = new QGroupBox(tr("Source of the <title> element"), page);
  auto* tl = new QVBoxLayout(title);
  rbTitleTitle = new QRadioButton(tr("Document t&itle"), title);
  cbDontUseFilenameAsTitle = NewBox(tr("Don't use the file na&me when the document has no title"), title);
  rbTitleFilename = new QRadioButton(tr("Document &file name"), title);
  tl->addWidget(rbTitleTitle);
  auto* indent = new QHBoxLayout;
  indent->setContentsMargins(20, 0, 0, 0);
  indent->addWidget(cbDontUseFilenameAsTitle);
  tl->addLayout(indent);
  tl->addWidget(rbTitleFilename);
  v->addWidget(title);
  v->addStretch();
  return page;
}

QWidget* TQuadel::BuildCSSPage() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  rgStylesheetLocation = new RadioGroup(
      tr("Stylesheet location"),
      {tr("Inside resulted HTML document in its <head> section"), tr("In separate file with link to it in <head> section")},
      page);
  rgStylesheetLocation->setToolTip(tr("A document split into parts always gets a separate style sheet."));
  popup_hint_controls_.push_back(rgStylesheetLocation);
  v->addWidget(rgStylesheetLocation);
  cbDontIncludeStylesInCSS = NewBox(tr("&Don't write style rules"), page);
  cbUseInlineStyles = NewBox(tr("Write formatting as &inline styles on the elements"), page);
  cbDefineHeadingsInline = NewBox(tr("Inline styles for &headings too"), page);
  cbDefineDefaultInline = NewBox(tr("Inline styles for the de&fault paragraph formatting too"), page);
  v->addWidget(cbDontIncludeStylesInCSS);
  auto* inl = new QVBoxLayout;
  inl->setContentsMargins(20, 0, 0, 0);
  inl->addWidget(cbUseInlineStyles);
  auto* inl2 = new QVBoxLayout;
  inl2->setContentsMargins(20, 0, 0, 0);
  inl2->addWidget(cbDefineHeadingsInline);
  inl2->addWidget(cbDefineDefaultInline);
  inl->addLayout(inl2);
  v->addLayout(inl);
  auto* files = new QGridLayout;
  cbIncludeCSS = NewBox(tr("Copy these CSS &files into the style sheet:"), page);
  edIncludeCSS = new QLineEdit(page);
  btnIncludeCSS = Ellipsis(page);
  cbIncludeCSSLink = NewBox(tr("Import these CSS fi&les:"), page);
  edIncludeCSSLink = new QLineEdit(page);
  btnIncludeCSSLink = Ellipsis(page);
  files->addWidget(cbIncludeCSS, 0, 0, 1, 2);
  files->addWidget(edIncludeCSS, 1, 0);
  files->addWidget(btnIncludeCSS, 1, 1);
  files->addWidget(cbIncludeCSSLink, 2, 0, 1, 2);
  files->addWidget(edIncludeCSSLink, 3, 0);
  files->addWidget(btnIncludeCSSLink, 3, 1);
  v->addLayout(files);
  v->addStretch();
  return page;
}

QWidget* TQuadel::BuildAdvancedPage() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  cbOptimizeForBrowser = NewBox(tr("Optimi&ze for browser:"), page);
  cbxTargetBrowser = List({tr("Explorer"), tr("Firefox"), tr("Opera"), tr("Chrome"), tr("Safari")}, page);
  v->addLayout(Row({cbOptimizeForBrowser, cbxTargetBrowser}));
  cbReplaceDocExt = NewBox(tr("&Replace the .doc extension in links with"), page);
  cbxNewExt = List({QStringLiteral("HTML"), QStringLiteral("HTM")}, page);
  v->addLayout(Row({cbReplaceDocExt, cbxNewExt}));
  cbUseJavaScript = NewBox(tr("Write &JavaScript for these fields:"), page);
  btnSelectFields = new QPushButton(tr("&Fields..."), page);
  v->addLayout(Row({cbUseJavaScript, btnSelectFields}));
  auto* grid = new QGridLayout;
  cbUpdateFields = NewBox(tr("&Update fields before converting"), page);
  cbDeleteWastedBookmarks = NewBox(tr("Delete &bookmarks nothing refers to"), page);
  cbDeleteBrokenHyperlinks = NewBox(tr("Delete &hyperlinks whose target is missing"), page);
  cbUseHyperlinks = NewBox(tr("Convert h&yperlinks"), page);
  cbDetectHyperlinks = NewBox(tr("Turn &addresses in the text into links"), page);
  cbAcceptTrackedChanges = NewBox(tr("A&ccept tracked changes"), page);
  cbRejectTrackedChanges = NewBox(tr("Re&ject tracked changes"), page);
  cbDontPreserveClipboard = NewBox(tr("Don't &preserve the clipboard"), page);
  grid->addWidget(cbUpdateFields, 0, 0);
  grid->addWidget(cbDontPreserveClipboard, 0, 1);
  grid->addWidget(cbDeleteWastedBookmarks, 1, 0);
  grid->addWidget(cbDeleteBrokenHyperlinks, 1, 1);
  grid->addWidget(cbUseHyperlinks, 2, 0);
  auto* detect = new QHBoxLayout;
  detect->setContentsMargins(20, 0, 0, 0);
  detect->addWidget(cbDetectHyperlinks);
  grid->addLayout(detect, 3, 0);
  grid->addWidget(cbAcceptTrackedChanges, 2, 1);
  grid->addWidget(cbRejectTrackedChanges, 3, 1);
  v->addLayout(grid);
  auto* commands = new QGroupBox(tr("Run after the conversion"), page);
  auto* cl = new QGridLayout(commands);
  cbxCommandType = new QComboBox(commands);
  cbExecCommand = NewBox(tr("E&xecute"), commands);
  cl->addWidget(cbxCommandType, 0, 0);
  cl->addWidget(cbExecCommand, 0, 1);
  lbCommand = new QLabel(tr("&Command (!.! - target doc, <EC> - error code)"), commands);
  lbCommand->setTextFormat(Qt::PlainText);
  edCommand = new QLineEdit(commands);
  lbCommand->setBuddy(edCommand);
  cl->addWidget(lbCommand, 1, 0, 1, 3);
  cl->addWidget(edCommand, 2, 0, 1, 3);
  lbRunMode = new QLabel(tr("Run &mode:"), commands);
  cbxRunMode = List({tr("Normal"), tr("Minimized"), tr("Maximized")}, commands);
  lbRunMode->setBuddy(cbxRunMode);
  cl->addLayout(Row({lbRunMode, cbxRunMode}), 3, 0, 1, 3);
  cl->setColumnStretch(2, 1);
  v->addWidget(commands);
  v->addStretch();
  return page;
}

QWidget* TQuadel::BuildHTMLCodePage() {
  auto* page = new QWidget;
  auto* g = new QGridLayout(page);
  cbNoEndTags = NewBox(tr("Omit optional &end tags"), page);
  cbIndentHTMLCode = NewBox(tr("&Indent the code by"), page);
  seIndentNumber = Spin(0, 8, page);
  cbIndentContentOf_P_LI = NewBox(tr("Content of <&p> and <li> on lines of its own"), page);
  cbAllowQuot = NewBox(tr("Write &quotes in text as they stand"), page);
  cbNoLF = NewBox(tr("&No line breaks in the code"), page);
  cbUppercaseTags = NewBox(tr("&Upper-case tag names"), page);
  cbNoAttrQuotes = NewBox(tr("No quotes around simple &attribute values"), page);
  cbNoSpacesCSS = NewBox(tr("No &blanks in inline styles"), page);
  cbEscapeCharsCSS = NewBox(tr("E&scape class names in CSS"), page);
  cbUseNumericEntities = NewBox(tr("Numeric &references for characters from 128"), page);
  cbMultAsOneSpace = NewBox(tr("&Multiple blanks as one blank"), page);
  cbTabAsSpace = NewBox(tr("Convert tab characters to just one space"), page);
  cbPreserveTabsDistance = NewBox(tr("Preserve Tabs horizontal distance"), page);
  cbCommentScriptStyle = NewBox(tr("Style and script contents inside &comments"), page);
  cbWrapCode = NewBox(tr("&Wrap lines longer than"), page);
  seWrapAmount = Spin(40, 200, page);
  cbSpecialCharsCheck = NewBox(tr("Resolve s&ymbol characters"), page);
  lbSpecialCharsFont = new QLabel(tr("Symbol &font:"), page);
  edSpecialCharsFont = new QLineEdit(page);
  lbSpecialCharsFont->setBuddy(edSpecialCharsFont);
  int r = 0;
  g->addWidget(cbNoEndTags, r, 0);
  g->addWidget(cbUppercaseTags, r++, 1);
  g->addLayout(Row({cbIndentHTMLCode, seIndentNumber}), r, 0);
  g->addWidget(cbNoAttrQuotes, r++, 1);
  auto* indentContent = new QHBoxLayout;
  indentContent->setContentsMargins(20, 0, 0, 0);
  indentContent->addWidget(cbIndentContentOf_P_LI);
  g->addLayout(indentContent, r, 0);
  g->addWidget(cbNoSpacesCSS, r++, 1);
  g->addWidget(cbAllowQuot, r, 0);
  g->addWidget(cbEscapeCharsCSS, r++, 1);
  g->addWidget(cbNoLF, r, 0);
  g->addWidget(cbUseNumericEntities, r++, 1);
  g->addWidget(cbMultAsOneSpace, r, 0);
  g->addWidget(cbCommentScriptStyle, r++, 1);
  g->addWidget(cbTabAsSpace, r, 0);
  g->addWidget(cbPreserveTabsDistance, r++, 1);
  g->addLayout(Row({cbWrapCode, seWrapAmount}), r++, 0);
  g->addWidget(cbSpecialCharsCheck, r, 0);
  g->addLayout(Row({lbSpecialCharsFont, edSpecialCharsFont}), r++, 1);
  g->setRowStretch(r, 1);
  return page;
}

}  // namespace brv
