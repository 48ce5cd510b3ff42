// The dialog's frame and its first six pages: General, Images, Meta Tags, CSS, Advanced and
// HTML Code, each with its table of bound options, its other loading and storing and the
// rules between its controls. Standard layouts throughout; every page sits in a scroll area
// so nothing is cut off on a small screen or with a large font.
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
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "platform/files.h"
#include "ui/app/caption_translator.h"
#include "ui/common/folder_picker.h"
#include "ui/common/qt_text.h"
#include "ui/options/editors/alt_text_editor.h"
#include "ui/options/editors/filename_pattern_editor.h"
#include "ui/options/editors/files_editor.h"
#include "ui/options/editors/script_fields_editor.h"
#include "ui/options/option_widgets.h"
#include "ui/options/options_dialog.h"

namespace brv {

namespace {

// Converts UTF-16 item texts into the list type the combo boxes take.
QStringList ToQList(const std::vector<std::u16string>& items) {
  QStringList out;
  for (const auto& i : items) out << Q(i);
  return out;
}

// Widgets go left to right. The stretch keeps them packed to the left unless stretch is false.
QHBoxLayout* Row(std::initializer_list<QWidget*> widgets, bool stretch = true) {
  auto* row = new QHBoxLayout;
  for (QWidget* w : widgets) row->addWidget(w);
  if (stretch) row->addStretch();
  return row;
}

QPushButton* Ellipsis(QWidget* parent) {
  auto* b = new QPushButton(QStringLiteral("..."), parent);
  // The width is the text width of four dots plus 16 pixels, which keeps the "..." buttons narrow
  // at any font.
  b->setMaximumWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
  return b;
}

QComboBox* List(const QStringList& items, QWidget* parent) {
  auto* c = new QComboBox(parent);
  c->addItems(items);
  return c;
}

// The step defaults to 1. seScaleBefore passes 10.
QSpinBox* Spin(int min, int max, QWidget* parent, int step = 1) {
  auto* s = new QSpinBox(parent);
  s->setRange(min, max);
  s->setSingleStep(step);
  return s;
}

// The item order must match TOutputImageType, because the index is bound to OutputImageType and
// compared with itJPEG.
const QStringList kImageFormats = {QStringLiteral("GIF"), QStringLiteral("PNG"), QStringLiteral("JPEG")};
// The index is bound to OutputFormat and cast to TOutputFormat in cbxOutputFormatChange, so this
// order must follow that enum.
const QStringList kOutputFormats = {QStringLiteral("HTML 4.01 Transitional"), QStringLiteral("XHTML 1.0 Transitional"),
                                    QStringLiteral("HTML 5.0"), QStringLiteral("XHTML 2.0")};
// The index is bound to UseAltText and UseAltText2 and compared with TAltText::atImageCaption, so
// the order must follow that enum.
const QStringList kAltSources = {QStringLiteral("Empty string"), QStringLiteral("Image filename"),
                                 QStringLiteral("\"Alternative Text\""), QStringLiteral("Image caption"),
                                 QStringLiteral("Meta Title")};

const QString kSelectFolderTitle = QStringLiteral("Select destination folder");
const QString kCssFilter = QStringLiteral("CSS - files (*.css)|*.css|All files (*.*)|*.*");
const QString kCssTitle = QStringLiteral("Add CSS files you want to use");

// A check box with a list beside it that together show one option.
void SetCheckedItem(QCheckBox* box, QComboBox* list, CheckedItem c) {
  // The check box and the list are set together from one CheckedItem, which the page's conversion
  // functions produce from a stored option.
  box->setChecked(c.checked);
  list->setCurrentIndex(c.index);
}

CheckedItem GetCheckedItem(const QCheckBox* box, const QComboBox* list) {
  // std::max maps an empty selection to the first item.
  return {box->isChecked(), std::max(0, list->currentIndex())};
}

}  // namespace

// Only pages inside a scroll area are measured, by their inner widget's size hint. Width and
// height grow separately: 500x300 and 400x600 give 500x600.
QSize TQuadel::LargestPageHint() const {
  QSize largest;
  for (int p = 0; p < pcOptions->count(); ++p)
    if (auto* scroll = qobject_cast<QScrollArea*>(pcOptions->widget(p))) largest = largest.expandedTo(scroll->widget()->sizeHint());
  return largest;
}

void TQuadel::FitToPages() {
  // The navigation width is its widest item, plus both frame edges, plus 16 pixels.
  npNavigation->setFixedWidth(npNavigation->sizeHintForColumn(0) + 2 * npNavigation->frameWidth() + 16);
  // Room for the largest page, so none needs its scroll bars on a screen of 1366 x 768 or
  // more; a smaller screen scrolls.
  QSize room = LargestPageHint() + QSize(8, 8);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QSize available = screen->availableSize();
    // The size is capped to the screen minus the navigation, 64 pixels in width and 140 in height.
    // For example, 1366x768 available with a 150-wide list caps at 1152x628.
    room = room.boundedTo(QSize(available.width() - npNavigation->width() - 64, available.height() - 140));
  }
  // Without a primary screen, the full largest-page size is used uncapped.
  pcOptions->setMinimumSize(room);
}

void TQuadel::BuildForm() {
  auto* root = new QVBoxLayout(this);
  auto* body = new QHBoxLayout;
  npNavigation = new QListWidget(this);
  QFont nav_font = font();
  nav_font.setBold(true);
  // The navigation font is bold and one point smaller, unless it is 4 points or less.
  if (nav_font.pointSizeF() > 4) nav_font.setPointSizeF(nav_font.pointSizeF() - 1);
  npNavigation->setFont(nav_font);
  npNavigation->setSelectionMode(QAbstractItemView::SingleSelection);
  npNavigation->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Captions come from PageCaption in page order, the same order as pages_ and the stack.
  for (int p = 0; p < kOptionsPageCount; ++p) npNavigation->addItem(PlainCaption(QString::fromUtf8(PageCaption(p))));
  pcOptions = new QStackedWidget(this);
  // All pages are constructed before any is built, because pages reach each other through the
  // dialog, for example ImagesPage reading General's markers flag.
  general_ = std::make_unique<GeneralPage>(*this);
  images_ = std::make_unique<ImagesPage>(*this);
  meta_tags_ = std::make_unique<MetaTagsPage>(*this);
  css_ = std::make_unique<CssPage>(*this);
  advanced_ = std::make_unique<AdvancedPage>(*this);
  html_code_ = std::make_unique<HtmlCodePage>(*this);
  font_attr_ = std::make_unique<FontAttrPage>(*this);
  paragraph_attr_ = std::make_unique<ParagraphAttrPage>(*this);
  list_attr_ = std::make_unique<ListAttrPage>(*this);
  table_attr_ = std::make_unique<TableAttrPage>(*this);
  text_boxes_ = std::make_unique<TextBoxesPage>(*this);
  body_ = std::make_unique<BodyPage>(*this);
  template_ = std::make_unique<TemplatePage>(*this);
  xml_ = std::make_unique<XmlPage>(*this);
  browsers_ = std::make_unique<BrowsersPage>(*this);
  search_replace_ = std::make_unique<SearchReplacePage>(*this);
  batch_ = std::make_unique<BatchPage>(*this);
  // The position in pages_ is the page index used by the navigation, the stack, WatchControls and
  // PageCaption. Its length must equal kOptionsPageCount.
  pages_ = {general_.get(),    images_.get(),     meta_tags_.get(),      css_.get(),       advanced_.get(),
            html_code_.get(),  font_attr_.get(),  paragraph_attr_.get(), list_attr_.get(), table_attr_.get(),
            text_boxes_.get(), body_.get(),       template_.get(),       xml_.get(),       browsers_.get(),
            search_replace_.get(), batch_.get()};
  // Each page sits in a resizable, frameless scroll area and is named by its index.
  for (int p = 0; p < kOptionsPageCount; ++p) {
    QWidget* page = pages_[static_cast<size_t>(p)]->Build();
    page->setObjectName(QStringLiteral("page%1").arg(p));
    auto* scroll = new QScrollArea(pcOptions);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(page);
    pcOptions->addWidget(scroll);
  }
  // This runs after the navigation is filled and every page is added, because it measures both.
  FitToPages();
  body->addWidget(npNavigation);
  body->addWidget(pcOptions, 1);
  root->addLayout(body, 1);

  auto* buttons = new QHBoxLayout;
  btnHideShowTabs = new QPushButton(tr("Hide Tabs"), this);
  btnAbout = new QPushButton(tr("About"), this);
  btnConvert = new QPushButton(tr("Convert"), this);
  btnOK = new QPushButton(tr("OK"), this);
  // Two buttons share the caption "OK", and only the object name tells this one apart.
  btnOKToAll = new QPushButton(tr("OK"), this);
  btnOKToAll->setObjectName(QStringLiteral("btnOKToAll"));
  btnHelp = new QPushButton(tr("Help"), this);
  // With autoDefault off, no button becomes the default just by taking focus.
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

QWidget* GeneralPage::Build() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  auto* out = new QGridLayout;
  edSaveResultTo = new QLineEdit(page);
  cbBrowse = Ellipsis(page);
  auto* lbSave = new QLabel(tr("&Save resulted HTML to:"), page);
  lbSave->setBuddy(edSaveResultTo);
  out->addWidget(lbSave, 0, 0);
  // The path spans columns 1 and 2. Column 2 alone stretches, so the path widens while the lists
  // in column 1 keep their size.
  out->addWidget(edSaveResultTo, 0, 1, 1, 2);
  out->addWidget(cbBrowse, 0, 3);
  cbxOutputFormat = List(kOutputFormats, page);
  auto* lbFormat = new QLabel(tr("Output &format:"), page);
  lbFormat->setBuddy(cbxOutputFormat);
  out->addWidget(lbFormat, 1, 0);
  out->addWidget(cbxOutputFormat, 1, 1);
  cbxOutputEncoding1 = new QComboBox(page);
  // The encoding list is kept to about 18 characters. The full name appears in its tooltip, set by
  // cbxOutputEncodingChange.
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
  // The rename row is indented 20 pixels under the split box, whose link rule greys it.
  rename->setContentsMargins(20, 0, 0, 0);
  v->addLayout(rename);
  cbOverwriteWithoutPrompting = NewBox(tr("&Overwrite existing files without prompting"), page);
  v->addWidget(cbOverwriteWithoutPrompting);
  // Its tri-state is set by the dialog from the Images page. Only its clicked signal is handled,
  // in Wire.
  cbSaveAllImages = new TwoStateClickBox(tr("Save &images as"), page);
  cbxImageFormat1 = List(kImageFormats, page);
  v->addLayout(Row({cbSaveAllImages, cbxImageFormat1}));

  auto* browse = new QGroupBox(tr("Open the result in"), page);
  auto* bl = new QHBoxLayout(browse);
  // Slot 0 is the default browser and gets no icon label. Slots 1 to 5 each get an 18x18 icon
  // label before their box.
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
  // Only plain one-to-one options are in the table. The split level, browsers and name patterns
  // are loaded and stored by hand in Load and Store.
  bindings_ = {
      BindCheck(cbRenameParts, BRV_OPTION(RenameParts)),
      BindCheck(cbOverwriteWithoutPrompting, BRV_OPTION(OverwriteWithoutPrompt)),
      BindCheck(cbMakeHTMLCompatible, BRV_OPTION(PreserveHTMLCompatibility)),
      BindCheck(cbBrowse_[0], BRV_OPTION(BrowseResult)),
      BindIndex(cbxOutputFormat, BRV_OPTION(OutputFormat)),
  };
  // The split box greys the rename box, and that in turn greys the pattern button, so both follow
  // the split box.
  link_rules_ = {
      {cbSplitDoc, cbRenameParts, LinkMode::Normal},
      {cbRenameParts, btnFilenames, LinkMode::Normal},
  };
  // These controls do not report to StateChanged. Their changes are handled by their own
  // connections in Wire or in the dialog's handlers.
  unwatched_ = {cbxTemplate, edSaveResultTo, cbxImageFormat1, cbSaveAllImages};
  return page;
}

QWidget* ImagesPage::Build() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  // The group's checked state is bound negated to DontSaveImages, so a checked group stores false.
  cgbSaveImages = new QGroupBox(tr("&Save images"), page);
  cgbSaveImages->setCheckable(true);
  auto* g = new QGridLayout(cgbSaveImages);
  // r counts the grid rows, and each r++ ends a row.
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
  // The radio pair sits in its own widget, indented 20 pixels under the size box.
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
  // The scale is from 1 to 1000 percent.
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
  // The scale is from 5 to 2000 percent, stepping by 10.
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
  bindings_ = {
      BindCheck(cbSpecifyImagesFolder, BRV_OPTION(SeparateImagesFolder)),
      BindCheck(cbAppendFolderToImgName, BRV_OPTION(AppendFolderToImgName)),
      BindCheck(cbUseImgWidthHeight, BRV_OPTION(UseImgWidthHeight)),
      BindCheck(cbResizeImages, BRV_OPTION(ResizeImages)),
      BindCheck(cbSetImgAlt, BRV_OPTION(SetImgAlt)),
      BindCheck(cbSetImgBorder, BRV_OPTION(SetImgBorder)),
      BindCheck(cbInsertBrTagAroundImg, BRV_OPTION(InsertBrAroundImgTag)),
      BindCheck(cbProcessFloatingImages, BRV_OPTION(ConvertFloatingPictures)),
      BindCheck(cbCustomImageFilenames, BRV_OPTION(CustomImageFilenames)),
      BindCheck(cbAlternativeImgSavingMethod, BRV_OPTION(AlternativeImageSavingMethod)),
      BindCheck(cbScaleBefore, BRV_OPTION(ScaleImagesBefore)),
      BindCheck(cbTranslitFolderName, BRV_OPTION(TranslitImagesFolder)),
      BindCheck(cgbSaveImages, BRV_OPTION(DontSaveImages), kNegated),
      BindIndex(cbxImageFormat, BRV_OPTION(OutputImageType)),
      BindIndex(cbxJPEGQual, BRV_OPTION(JPEGQuality), JpegQualityToItem, JpegQualityFromItem),
      BindText(edImagesFolder, BRV_OPTION(ImagesFolder)),
      BindSpin(seScaling, BRV_OPTION(ScalingValue)),
      BindIndex(cbxAltValue, BRV_OPTION(UseAltText)),
      BindIndex(cbxAltValue2, BRV_OPTION(UseAltText2)),
      BindSpin(seScaleBefore, BRV_OPTION(ScalingValueBefore)),
  };
  // rbCustomScaling is both linked and an owner. It greys the scale and its basis, and is itself
  // greyed by cbResizeImages.
  link_rules_ = {
      {cbUseImgWidthHeight, rbUseWidthFromWord, LinkMode::Normal},
      {cbUseImgWidthHeight, rbUseWidthFromImage, LinkMode::Normal},
      {cbResizeImages, rbImagesWordSize, LinkMode::Normal},
      {cbResizeImages, rbCustomScaling, LinkMode::Normal},
      {rbCustomScaling, seScaling, LinkMode::Normal},
      {rbCustomScaling, rbSizeRelWord, LinkMode::Normal},
      {rbCustomScaling, rbSizeRelImage, LinkMode::Normal},
      {cbSpecifyImagesFolder, cbAppendFolderToImgName, LinkMode::Normal},
      {cbSetImgAlt, cbxAltValue, LinkMode::Normal},
      {cbSetImgAlt, cbxAltValue2, LinkMode::Normal},
      {cbCustomImageFilenames, btnCustomImageFilenames, LinkMode::Normal},
      {cbScaleBefore, seScaleBefore, LinkMode::Normal},
  };
  return page;
}

QWidget* MetaTagsPage::Build() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  lbMetaTagMarks = new QLabel(tr("To &Replace metatag instead of appending, use mark on the right"), page);
  v->addWidget(lbMetaTagMarks);
  auto* grid = new QGridLayout;
  // Row i pairs leMeta[i] and cbMeta[i] with MetaTags.GetTag(i) in Load and Store.
  const char* captions[5] = {"&Title:", "&Author:", "&Description:", "&Keywords:", "&Base href:"};
  for (int i = 0; i < 5; ++i) {
    auto* edit = new QLineEdit(page);
    auto* label = new QLabel(tr(captions[i]), page);
    label->setBuddy(edit);
    // The mark box has no caption. The label's shortcut above the grid focuses the first mark.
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
  bindings_ = {
      BindCheck(cbNoGenerator, BRV_OPTION(InsertGenMeta), kNegated),
      BindCheck(cbDontUseFilenameAsTitle, BRV_OPTION(DontUseFilenameAsTitle)),
  };
  // The no-filename box is usable only while the document title is the chosen source.
  link_rules_ = {{rbTitleTitle, cbDontUseFilenameAsTitle, LinkMode::Normal}};
  return page;
}

QWidget* CssPage::Build() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  rgStylesheetLocation = new RadioGroup(
      tr("Stylesheet location"),
      {tr("Inside resulted HTML document in its <head> section"), tr("In separate file with link to it in <head> section")},
      page);
  // Set at build; cbSplitDocClick later replaces or clears this tooltip as the split box changes.
  rgStylesheetLocation->setToolTip(tr("A document split into parts always gets a separate style sheet."));
  dialog_.AddPopupHint(rgStylesheetLocation);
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
  bindings_ = {
      BindCheck(cbDontIncludeStylesInCSS, BRV_OPTION(DontIncludeStyles)),
      BindCheck(cbUseInlineStyles, BRV_OPTION(InlineStylesEverwhere)),
      BindCheck(cbDefineHeadingsInline, BRV_OPTION(InlineHeadingsStyle)),
      BindCheck(cbDefineDefaultInline, BRV_OPTION(InlineDefaultStyle)),
      BindCheck(cbIncludeCSS, BRV_OPTION(IncludeCSSFiles)),
      BindCheck(cbIncludeCSSLink, BRV_OPTION(IncludeLinksToCSSFiles)),
      BindIndex(rgStylesheetLocation, BRV_OPTION(ExternalCSS)),
  };
  // Not writing style rules greys the inline-styles box, and that greys its two sub-boxes in turn.
  link_rules_ = {
      {cbDontIncludeStylesInCSS, cbUseInlineStyles, LinkMode::Normal},
      {cbUseInlineStyles, cbDefineHeadingsInline, LinkMode::Normal},
      {cbUseInlineStyles, cbDefineDefaultInline, LinkMode::Normal},
  };
  return page;
}

QWidget* AdvancedPage::Build() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  cbOptimizeForBrowser = NewBox(tr("Optimi&ze for browser:"), page);
  // The selection is converted through TargetBrowserToControls and TargetBrowserFromControls in
  // Load and Store.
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
  // Filled with one item per command in LoadCommands.
  cbxCommandType = new QComboBox(commands);
  cbExecCommand = NewBox(tr("E&xecute"), commands);
  cl->addWidget(cbxCommandType, 0, 0);
  cl->addWidget(cbExecCommand, 0, 1);
  // Plain text, so "<EC>" shows literally and is not read as markup.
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
  // The Accept box is not bound. Load sets it as the inverse of RejectTrackedChanges.
  bindings_ = {
      BindCheck(cbUseJavaScript, BRV_OPTION(UseJavaScript)),
      BindCheck(cbUpdateFields, BRV_OPTION(UpdateFields)),
      BindCheck(cbDeleteWastedBookmarks, BRV_OPTION(DeleteWastedBookmarks)),
      BindCheck(cbDeleteBrokenHyperlinks, BRV_OPTION(DeleteBrokenHyperlinks)),
      BindCheck(cbUseHyperlinks, BRV_OPTION(UseHyperlinks)),
      BindCheck(cbDetectHyperlinks, BRV_OPTION(DetectHyperlinks)),
      BindCheck(cbRejectTrackedChanges, BRV_OPTION(RejectTrackedChanges)),
      BindCheck(cbDontPreserveClipboard, BRV_OPTION(DontPreserveClipboard)),
  };
  link_rules_ = {
      {cbUseJavaScript, btnSelectFields, LinkMode::Normal},
      {cbExecCommand, edCommand, LinkMode::Normal},
      {cbExecCommand, cbxRunMode, LinkMode::Normal},
      {cbExecCommand, lbRunMode, LinkMode::Normal},
      {cbExecCommand, lbCommand, LinkMode::Normal},
      {cbUseHyperlinks, cbDetectHyperlinks, LinkMode::Normal},
  };
  // Switching which command is shown is not a change of the options, so this list reports nothing.
  unwatched_ = {cbxCommandType};
  return page;
}

QWidget* HtmlCodePage::Build() {
  auto* page = new QWidget;
  auto* g = new QGridLayout(page);
  cbNoEndTags = NewBox(tr("Omit optional &end tags"), page);
  cbIndentHTMLCode = NewBox(tr("&Indent the code by"), page);
  // The indent is from 0 to 8.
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
  // Lines wrap at 40 to 200.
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
  // Three boxes are bound negated and store the opposite of their check: the blanks,
  // multiple-blanks and symbol-character boxes.
  bindings_ = {
      BindCheck(cbNoEndTags, BRV_OPTION(OmitOptEndTags)),
      BindCheck(cbIndentHTMLCode, BRV_OPTION(IndentHTMLCode)),
      BindCheck(cbIndentContentOf_P_LI, BRV_OPTION(IndentContentOfPLI)),
      BindCheck(cbAllowQuot, BRV_OPTION(AllowQuotes)),
      BindCheck(cbNoLF, BRV_OPTION(NoCrLf)),
      BindCheck(cbUppercaseTags, BRV_OPTION(UpperCaseTagNames)),
      BindCheck(cbNoAttrQuotes, BRV_OPTION(NoAttrQuotes)),
      BindCheck(cbNoSpacesCSS, BRV_OPTION(SpacesInInlineStyles), kNegated),
      BindCheck(cbEscapeCharsCSS, BRV_OPTION(EscapeCharsCSS)),
      BindCheck(cbUseNumericEntities, BRV_OPTION(UseNumericEntities)),
      BindCheck(cbMultAsOneSpace, BRV_OPTION(SecondSpaceAsNBSP), kNegated),
      BindCheck(cbTabAsSpace, BRV_OPTION(TabAsSpace)),
      BindCheck(cbPreserveTabsDistance, BRV_OPTION(PreserveTabHorizontalDistance)),
      BindCheck(cbCommentScriptStyle, BRV_OPTION(CommentStyleScript)),
      BindCheck(cbWrapCode, BRV_OPTION(ParaClear.AutoWrap)),
      BindCheck(cbSpecialCharsCheck, BRV_OPTION(NoSpecialCharactersInSymbolFont), kNegated),
      BindSpin(seIndentNumber, BRV_OPTION(IndentNumber)),
      BindSpin(seWrapAmount, BRV_OPTION(ParaClear.WrapThreshold)),
      BindText(edSpecialCharsFont, BRV_OPTION(SpecialCharsFont)),
  };
  // The indent box greys the indent amount and the paragraph-content box. The wrap box greys its
  // width, and the symbol box greys the font label and field.
  link_rules_ = {
      {cbIndentHTMLCode, seIndentNumber, LinkMode::Normal},
      {cbIndentHTMLCode, cbIndentContentOf_P_LI, LinkMode::Normal},
      {cbWrapCode, seWrapAmount, LinkMode::Normal},
      {cbSpecialCharsCheck, lbSpecialCharsFont, LinkMode::Normal},
      {cbSpecialCharsCheck, edSpecialCharsFont, LinkMode::Normal},
  };
  return page;
}

// ---- General ----

void GeneralPage::Wire() {
  TQuadel* d = &dialog_;
  QObject::connect(cbxTemplate, &QComboBox::currentIndexChanged, d, [d] { d->cbxTemplateChange(); });
  QObject::connect(btnSaveCurrentSettingsAs, &QPushButton::clicked, d, &TQuadel::btnSaveCurrentSettingsAsClick);
  QObject::connect(btnDeleteThisTemplate, &QPushButton::clicked, d, &TQuadel::btnDeleteThisTemplateClick);
  QObject::connect(cbBrowse, &QPushButton::clicked, d, [this] { cbBrowseClick(); });
  QObject::connect(edSaveResultTo, &QLineEdit::textChanged, d, [d] {
    // Only text changed outside loading counts as the user editing the result name.
    if (!d->Loading) d->OutputNameEdited = true;
  });
  QObject::connect(cbSplitDoc, &QCheckBox::toggled, d, &TQuadel::cbSplitDocClick);
  // clicked fires only for the user, so this passes by_user true.
  QObject::connect(cbSaveAllImages, &QCheckBox::clicked, d, [d] { d->cbSaveAllImagesClick(true); });
  QObject::connect(cbxImageFormat1, &QComboBox::currentIndexChanged, d, &TQuadel::cbxImageFormat1Change);
  QObject::connect(btnFilenames, &QPushButton::clicked, d, [this] { btnFilenamesClick(); });
  QObject::connect(cbxOutputEncoding1, &QComboBox::currentIndexChanged, d, [d] { d->cbxOutputEncodingChange(true); });
  QObject::connect(cbxOutputFormat, &QComboBox::currentIndexChanged, d, &TQuadel::cbxOutputFormatChange);
  QObject::connect(cbMakeHTMLCompatible, &QCheckBox::toggled, d, &TQuadel::cbMakeHTMLCompatibleClick);
  QObject::connect(cbOverwriteWithoutPrompting, &QCheckBox::toggled, d, &TQuadel::cbOverwriteWithoutPromptingClick);
}

void GeneralPage::Load(TOpt& opt, const PageLoad& load) {
  // The hints depend on the result info and mode and are set only on the first load.
  if (load.first_load) UpdateBrowseHints();
  // The browser paths are loaded before the browser boxes are set below, which keep only enabled
  // boxes checked.
  dialog_.Browsers().LoadBrowserPaths();
  if (load.first_load) {
    // Without result info, several items are selected. The path then shows a caption and can be
    // neither edited nor browsed.
    if (load.result_info) {
      edSaveResultTo->setText(Q(load.result_info->GetResultFileName()));
      edSaveResultTo->setReadOnly(false);
      edSaveResultTo->setEnabled(true);
    } else {
      edSaveResultTo->setText(TrCaption(QStringLiteral("(Multiple items selected)")));
      edSaveResultTo->setReadOnly(true);
      edSaveResultTo->setEnabled(false);
    }
    cbBrowse->setEnabled(load.result_info != nullptr);
  }
  // The table load runs after the first-load setup of the path field.
  OptionsPage::Load(opt, load);
  SetCheckedItem(cbSplitDoc, cbSplittingLevel, SplittingLevelToControls(opt.SplittingLevel));
  // Only the browsers found can be chosen.
  for (size_t b = 1; b < 6; ++b)
    cbBrowse_[b]->setChecked(cbBrowse_[b]->isEnabled() && (opt.BrowseResultIn & (1u << b)) != 0);
  // The patterns are held on the page while the dialog is open and written back in Store.
  PartFilenamePattern = opt.DefaultFilenamePattern;
  IgnoreFilenameMarkers = opt.IgnoreFilenameMarkers;
}

void GeneralPage::Store(TOpt& opt) {
  OptionsPage::Store(opt);
  opt.SplittingLevel = SplittingLevelFromControls(GetCheckedItem(cbSplitDoc, cbSplittingLevel));
  TTargetBrowsers browsers = 0;
  // A disabled browser is never stored, and bit 0 is never set here.
  for (size_t b = 1; b < 6; ++b)
    if (cbBrowse_[b]->isChecked() && cbBrowse_[b]->isEnabled()) browsers |= 1u << b;
  opt.BrowseResultIn = browsers;
  opt.DefaultFilenamePattern = PartFilenamePattern;
  opt.IgnoreFilenameMarkers = IgnoreFilenameMarkers;
}

void GeneralPage::cbBrowseClick() {
  const QString text = edSaveResultTo->text().trimmed();
  // The text may name a folder or a file. For "C:/out/a.html" the folder is "C:/out" and the file
  // name is the whole text. If neither exists, both stay empty.
  QString folder = DirectoryExists(U(text)) ? text : Q(ExtractFileDir(U(text)));
  QString file_name;
  if (DirectoryExists(U(folder))) {
    file_name = text;
  } else {
    folder.clear();
  }
  const TResultInfo* ri = dialog_.ResultInfo();
  // A folder result picks a folder instead of a file, and returns either way.
  if (ri && ri->IsFolder) {
    QString chosen;
    if (SelectFolder(dialog_.Services(), &dialog_, kSelectFolderTitle, chosen, true, folder))
      edSaveResultTo->setText(chosen);
    return;
  }
  FileDialogSpec spec{QStringLiteral("Save resulted HTML document to"),
                      QStringLiteral("HTML - files (*.html;*.htm)|*.html;*.htm|All files (*.*)|*.*"), folder,
                      file_name};
  // A cancelled dialog returns no value and leaves the field as it was.
  if (std::optional<QString> chosen = dialog_.Services().SaveFile(&dialog_, spec))
    edSaveResultTo->setText(chosen->trimmed());
}

void GeneralPage::btnFilenamesClick() {
  // The page reports a change only when the pattern editor returns true.
  if (EditFilenamePattern(dialog_.Services(), &dialog_, PartFilenamePattern, IgnoreFilenameMarkers, false))
    dialog_.StateChanged(btnFilenames);
}

void GeneralPage::UpdateBrowseHints() {
  const TResultInfo* ri = dialog_.ResultInfo();
  // A hint applies when there is no single result or the result is a folder, unless in
  // SelectionMode.
  const bool many = (!ri || ri->IsFolder) && !dialog_.SelectionMode;
  const QString hint =
      many ? TrCaption(QStringLiteral("Opening many result pages at once may use up the memory of the browser.")) : QString();
  for (size_t slot = 0; slot < 6; ++slot) {
    cbBrowse_[slot]->setToolTip(hint);
    if (imgBrowser[slot]) imgBrowser[slot]->setToolTip(hint);
  }
  for (size_t slot = 0; slot < 6; ++slot) {
    dialog_.AddPopupHint(cbBrowse_[slot]);
    if (imgBrowser[slot]) dialog_.AddPopupHint(imgBrowser[slot]);
  }
}

// ---- Images ----

void ImagesPage::Wire() {
  TQuadel* d = &dialog_;
  QObject::connect(cgbSaveImages, &QGroupBox::toggled, d, &TQuadel::cgbSaveImagesClick);
  // The floating-images box shares the group's handler, so General's tri-state follows it too.
  QObject::connect(cbProcessFloatingImages, &QCheckBox::toggled, d, &TQuadel::cgbSaveImagesClick);
  QObject::connect(cbxImageFormat, &QComboBox::currentIndexChanged, d, &TQuadel::cbxImageFormatChange);
  QObject::connect(cbSpecifyImagesFolder, &QCheckBox::toggled, d, [this] { cbSpecifyImagesFolderClick(); });
  QObject::connect(cbAppendFolderToImgName, &QCheckBox::toggled, d, [this] { cbSpecifyImagesFolderClick(); });
  QObject::connect(btnSetImagesFolder, &QPushButton::clicked, d, [this] { btnSetImagesFolderClick(); });
  QObject::connect(btnCustomImageFilenames, &QPushButton::clicked, d, [this] { btnCustomImageFilenamesClick(); });
  QObject::connect(cbxAltValue, &QComboBox::currentIndexChanged, d, [this] { OnAltValueChange(); });
  QObject::connect(cbxAltValue2, &QComboBox::currentIndexChanged, d, [this] { cbxAltValue2Change(); });
  QObject::connect(btnAlt, &QPushButton::clicked, d, [this] { btnAltClick(false); });
  QObject::connect(btnAlt2, &QPushButton::clicked, d, [this] { btnAltClick(true); });
}

void ImagesPage::Load(TOpt& opt, const PageLoad& load) {
  OptionsPage::Load(opt, load);
  // Each radio pair is set to opposite states from one stored bool.
  rbUseWidthFromWord->setChecked(opt.GetImageSizeFromWord);
  rbUseWidthFromImage->setChecked(!opt.GetImageSizeFromWord);
  // A scaling method that is neither value leaves both radios unchecked.
  rbImagesWordSize->setChecked(opt.ImagesScalingMethod == TImagesScalingMethod::imsAsInWord);
  rbCustomScaling->setChecked(opt.ImagesScalingMethod == TImagesScalingMethod::imsCustom);
  rbSizeRelWord->setChecked(opt.ScaleRelativeToWordSize);
  rbSizeRelImage->setChecked(!opt.ScaleRelativeToWordSize);
  ImageFilenamePattern = opt.CustomImageFilenamePattern;
}

void ImagesPage::Store(TOpt& opt) {
  OptionsPage::Store(opt);
  opt.GetImageSizeFromWord = rbUseWidthFromWord->isChecked();
  // Anything but the custom radio is stored as imsAsInWord.
  opt.ImagesScalingMethod = rbCustomScaling->isChecked() ? TImagesScalingMethod::imsCustom : TImagesScalingMethod::imsAsInWord;
  opt.ScaleRelativeToWordSize = rbSizeRelWord->isChecked();
  opt.CustomImageFilenamePattern = ImageFilenamePattern;
}

void ImagesPage::cbSpecifyImagesFolderClick() {
  // isEnabled also counts, so a greyed box keeps the folder edit and button grey even when
  // checked.
  const bool on = cbSpecifyImagesFolder->isChecked() && cbSpecifyImagesFolder->isEnabled();
  edImagesFolder->setEnabled(on);
  btnSetImagesFolder->setEnabled(on);
}

void ImagesPage::btnSetImagesFolderClick() {
  QString chosen;
  if (SelectFolder(dialog_.Services(), &dialog_, kSelectFolderTitle, chosen, true, edImagesFolder->text()))
    edImagesFolder->setText(chosen);
}

void ImagesPage::OnAltValueChange() {
  // The criteria button is enabled only when the image caption is the chosen source.
  btnAlt->setEnabled(cbxAltValue->currentIndex() == static_cast<int>(TAltText::atImageCaption));
}

void ImagesPage::cbxAltValue2Change() {
  btnAlt2->setEnabled(cbxAltValue2->currentIndex() == static_cast<int>(TAltText::atImageCaption));
}

void ImagesPage::btnAltClick(bool second) {
  // The rule lists are edited in the current options at once, not through a copy.
  TOpt& opt = dialog_.CurrentOpt();
  // second picks the list of the second alt source.
  auto& patterns = second ? opt.AltSearchPatterns2 : opt.AltSearchPatterns;
  if (EditAltTextMatchingCriteria(dialog_.Services(), &dialog_, patterns))
    dialog_.StateChanged(second ? btnAlt2 : btnAlt);
}

void ImagesPage::btnCustomImageFilenamesClick() {
  // ignore is a local copy, so the image pattern editor cannot change General's
  // IgnoreFilenameMarkers.
  bool ignore = dialog_.General().IgnoreFilenameMarkers;
  if (EditFilenamePattern(dialog_.Services(), &dialog_, ImageFilenamePattern, ignore, true))
    dialog_.StateChanged(btnCustomImageFilenames);
}

// ---- Meta Tags ----

void MetaTagsPage::Load(TOpt& opt, const PageLoad& load) {
  OptionsPage::Load(opt, load);
  // The mark always, the text on a first load or when the template replaces it.
  for (size_t i = 0; i < 5; ++i) {
    TMetaTag& tag = opt.MetaTags.GetTag(static_cast<int>(i));
    cbMeta[i]->setChecked(tag.Replace);
    // Example: a tag without Replace keeps whatever text is already in its field when a template
    // is loaded later.
    if (load.first_load || tag.Replace) leMeta[i]->setText(Q(tag.GetEffectiveValue()));
  }
  rbTitleTitle->setChecked(opt.TitleTagSource == TTitleSource::tsDocTitle);
  rbTitleFilename->setChecked(opt.TitleTagSource == TTitleSource::tsDocFilename);
}

void MetaTagsPage::Store(TOpt& opt) {
  OptionsPage::Store(opt);
  for (size_t i = 0; i < 5; ++i) {
    TMetaTag& tag = opt.MetaTags.GetTag(static_cast<int>(i));
    tag.Replace = cbMeta[i]->isChecked();
    // The field's text becomes the outer value, and the document value is cleared.
    tag.SetOuterValue(U(leMeta[i]->text()));
    tag.SetDocumentValue(u"");
  }
  // Anything but the file-name radio is stored as the document title.
  opt.TitleTagSource = rbTitleFilename->isChecked() ? TTitleSource::tsDocFilename : TTitleSource::tsDocTitle;
}

// ---- CSS ----

void CssPage::Wire() {
  TQuadel* d = &dialog_;
  QObject::connect(cbIncludeCSS, &QCheckBox::toggled, d, [this] { cbIncludeCSSClick(); });
  QObject::connect(cbIncludeCSSLink, &QCheckBox::toggled, d, [this] { cbIncludeCSSLinkClick(); });
  QObject::connect(btnIncludeCSS, &QPushButton::clicked, d, [this] { btnIncludeCSSClick(); });
  QObject::connect(btnIncludeCSSLink, &QPushButton::clicked, d, [this] { btnIncludeCSSLinkClick(); });
}

void CssPage::Load(TOpt& opt, const PageLoad& load) {
  OptionsPage::Load(opt, load);
  // The lists are joined with ';' and quoted with '"', the same delimiters Store splits on, so the
  // text round-trips.
  edIncludeCSS->setText(Q(opt.IncludedCSSFiles.DelimitedText(u';', u'"')));
  edIncludeCSSLink->setText(Q(opt.IncludeLinkToCSSFiles.DelimitedText(u';', u'"')));
}

void CssPage::Store(TOpt& opt) {
  OptionsPage::Store(opt);
  opt.IncludedCSSFiles.SetDelimitedText(U(edIncludeCSS->text()), u';', u'"');
  opt.IncludeLinkToCSSFiles.SetDelimitedText(U(edIncludeCSSLink->text()), u';', u'"');
}

void CssPage::cbIncludeCSSClick() {
  // Checked and enabled are both required, as for the other check-gated pairs.
  const bool on = cbIncludeCSS->isChecked() && cbIncludeCSS->isEnabled();
  edIncludeCSS->setEnabled(on);
  btnIncludeCSS->setEnabled(on);
}

void CssPage::cbIncludeCSSLinkClick() {
  const bool on = cbIncludeCSSLink->isChecked() && cbIncludeCSSLink->isEnabled();
  edIncludeCSSLink->setEnabled(on);
  btnIncludeCSSLink->setEnabled(on);
}

void CssPage::btnIncludeCSSClick() {
  EditFileList(dialog_.Services(), &dialog_, edIncludeCSS, FileDialogSpec{kCssTitle, kCssFilter, {}, {}},
               tr("Stylesheet files to include"));
}

void CssPage::btnIncludeCSSLinkClick() {
  EditFileList(dialog_.Services(), &dialog_, edIncludeCSSLink, FileDialogSpec{kCssTitle, kCssFilter, {}, {}},
               tr("Stylesheet files to include links to"));
}

// ---- Advanced ----

void AdvancedPage::Wire() {
  TQuadel* d = &dialog_;
  QObject::connect(cbOptimizeForBrowser, &QCheckBox::toggled, d, [this] { cbOptimizeForBrowserClick(); });
  QObject::connect(cbReplaceDocExt, &QCheckBox::toggled, d, [this] { cbReplaceDocExtClick(); });
  QObject::connect(btnSelectFields, &QPushButton::clicked, d, [this] { btnSelectFieldsClick(); });
  // One of the two at a time.
  QObject::connect(cbRejectTrackedChanges, &QCheckBox::clicked, d,
                   [this](bool on) { cbAcceptTrackedChanges->setChecked(!on); });
  QObject::connect(cbAcceptTrackedChanges, &QCheckBox::clicked, d,
                   [this](bool on) { cbRejectTrackedChanges->setChecked(!on); });
  QObject::connect(cbxCommandType, &QComboBox::currentIndexChanged, d, [this] { cbxCommandTypeChange(); });
}

void AdvancedPage::Load(TOpt& opt, const PageLoad& load) {
  OptionsPage::Load(opt, load);
  // Accept is always the inverse of Reject when loaded.
  cbAcceptTrackedChanges->setChecked(!opt.RejectTrackedChanges);
  SetCheckedItem(cbOptimizeForBrowser, cbxTargetBrowser, TargetBrowserToControls(opt.TargetBrowser));
  SetCheckedItem(cbReplaceDocExt, cbxNewExt, ReplaceDocExtToControls(opt.ReplaceBrenvoltaInLinks));
  // The fields are copied into the page, and Store copies them back.
  JavaScriptFields.Assign(opt.JavaScriptFields);
  LoadCommands(opt);
}

void AdvancedPage::Store(TOpt& opt) {
  // The shown command's edits must reach Commands before the list is copied into the options.
  StoreCommandShown();
  OptionsPage::Store(opt);
  opt.TargetBrowser = TargetBrowserFromControls(GetCheckedItem(cbOptimizeForBrowser, cbxTargetBrowser));
  opt.ReplaceBrenvoltaInLinks = ReplaceDocExtFromControls(GetCheckedItem(cbReplaceDocExt, cbxNewExt));
  opt.JavaScriptFields.Assign(JavaScriptFields);
  // Called after the field list is replaced, so the derived set matches it.
  opt.UpdateJavaScriptFieldSet();
  // Each command is copied into a new object, so the options and the page never share commands.
  opt.CommandsToExecute.Clear();
  for (size_t i = 0; i < Commands.Count(); ++i) {
    auto copy = std::make_unique<TCommandToExecute>();
    copy->Assign(*Commands.At(i));
    opt.CommandsToExecute.Add(std::move(copy));
  }
}

void AdvancedPage::cbOptimizeForBrowserClick() {
  cbxTargetBrowser->setEnabled(cbOptimizeForBrowser->isChecked() && cbOptimizeForBrowser->isEnabled());
}

void AdvancedPage::cbReplaceDocExtClick() {
  cbxNewExt->setEnabled(cbReplaceDocExt->isChecked() && cbReplaceDocExt->isEnabled());
}

void AdvancedPage::btnSelectFieldsClick() {
  WideStringList before;
  before.Assign(JavaScriptFields);
  // The list is compared with a copy taken before editing, so an editor that returns true with
  // nothing changed reports nothing.
  if (SelectJavaScriptFields(dialog_.Services(), &dialog_, JavaScriptFields) &&
      !PublishedEqual(before, JavaScriptFields))
    dialog_.StateChanged(btnSelectFields);
}

void AdvancedPage::LoadCommands(const TOpt& opt) {
  // The page works on its own copies, and the options change only in Store.
  Commands.Clear();
  for (size_t i = 0; i < opt.CommandsToExecute.Count(); ++i) {
    auto copy = std::make_unique<TCommandToExecute>();
    copy->Assign(*opt.CommandsToExecute.At(i));
    Commands.Add(std::move(copy));
  }
  // Loading is set so the controls filled below are not taken as user edits. The earlier value is
  // restored, so nested calls keep an outer load's flag.
  const bool was_loading = dialog_.Loading;
  dialog_.Loading = true;
  {
    // Signals are blocked while the list is refilled. command_shown_ is set to -1 so the old
    // controls are not written into the new list.
    const QSignalBlocker block(cbxCommandType);
    cbxCommandType->clear();
    for (size_t i = 0; i < Commands.Count(); ++i)
      cbxCommandType->addItem(TrCaption(Q(TCommandToExecute::GetCommandCodeCaption(Commands.At(i)->CommandCode))));
    command_shown_ = -1;
    cbxCommandType->setCurrentIndex(Commands.Count() > 0 ? 0 : -1);
  }
  // Called explicitly, because the blocker kept currentIndexChanged from firing.
  cbxCommandTypeChange();
  dialog_.Loading = was_loading;
}

void AdvancedPage::StoreCommandShown() {
  // Nothing is stored when no command is shown or the index lies outside the list.
  if (command_shown_ < 0 || static_cast<size_t>(command_shown_) >= Commands.Count()) return;
  TCommandToExecute& c = *Commands.At(static_cast<size_t>(command_shown_));
  c.Enabled = cbExecCommand->isChecked();
  c.Command = U(edCommand->text());
  // std::max maps an empty run-mode selection to mode 0.
  c.ExecuteMode = static_cast<TExecuteMode>(std::max(0, cbxRunMode->currentIndex()));
}

void AdvancedPage::cbxCommandTypeChange() {
  ReentryGuard guard(in_command_type_);
  if (!guard.Entered()) return;
  const int index = cbxCommandType->currentIndex();
  // The previously shown command is saved before another is shown. For example, showing 0 and then
  // picking 2 writes the controls into command 0, then fills them from command 2.
  if (command_shown_ >= 0 && command_shown_ != index) StoreCommandShown();
  const bool was_loading = dialog_.Loading;
  dialog_.Loading = true;
  if (index >= 0 && static_cast<size_t>(index) < Commands.Count()) {
    const TCommandToExecute& c = *Commands.At(static_cast<size_t>(index));
    // In SelectionMode the execute box is always shown unchecked.
    cbExecCommand->setChecked(c.Enabled && !dialog_.SelectionMode);
    edCommand->setText(Q(c.Command));
    // ClampIndex keeps a stored mode outside the list's range from selecting a missing item.
    cbxRunMode->setCurrentIndex(ClampIndex(static_cast<int>(c.ExecuteMode), cbxRunMode->count()));
    command_shown_ = index;
  } else {
    // With no command at that index, the controls are emptied and nothing counts as shown.
    cbExecCommand->setChecked(false);
    edCommand->clear();
    cbxRunMode->setCurrentIndex(-1);
    command_shown_ = -1;
  }
  dialog_.Loading = was_loading;
}

// ---- HTML Code ----

void HtmlCodePage::Wire() {
  TQuadel* d = &dialog_;
  // Changes the enabling of the link extension too.
  QObject::connect(cbWrapCode, &QCheckBox::toggled, d, [d] { d->Advanced().cbReplaceDocExtClick(); });
  // One tab rule or the other.
  QObject::connect(cbTabAsSpace, &QCheckBox::clicked, d, [this](bool on) {
    // Only checking one box clears the other. Unchecking leaves the other as it is.
    if (on) cbPreserveTabsDistance->setChecked(false);
  });
  QObject::connect(cbPreserveTabsDistance, &QCheckBox::clicked, d, [this](bool on) {
    if (on) cbTabAsSpace->setChecked(false);
  });
}

}  // namespace brv
