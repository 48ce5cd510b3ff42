/*
 * Builds and runs the modal editor settings dialog: three pages (display, edit, highlight) in a
 * stacked widget, switched from a bold list on the left, with OK and Apply below. The constructor
 * builds every page first, fills the controls from the first editor while loading_ is set, and
 * connects the change signals last, so loading never counts as a user edit. Highlighting is edited
 * on clones of the request's highlighters. Apply, or OK with pending changes, writes the controls
 * and the clones back to every editor and to the request's settings. changed_ tracks unapplied
 * edits, applied_ remembers an earlier Apply, and done() folds both into the value
 * ShowEditorSettingsDialog returns.
 */
#include "ui/editor/editor_settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QFontMetrics>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/app_data.h"
#include "platform/files.h"
#include "platform/strings.h"
#include "base/format.h"
#include "services/codepages.h"
#include "base/messages.h"
#include "services/utils.h"
#include "ui/app/caption_translator.h"
#include "ui/editor/color_combo.h"
#include "ui/editor/editor_stub.h"
#include "ui/editor/editor_text.h"
#include "ui/editor/syn_edit.h"

// Q_INIT_RESOURCE has to be used outside any namespace, so the call lives in this global helper
// rather than inside brv; HighlighterSample calls it before it opens the embedded sample.
static void InitSampleResources() { Q_INIT_RESOURCE(samples); }

namespace brv {

namespace {

// Help topics passed to ShowHelp on F1: the highlight page gets kHighlightHelp, every other page
// gets kDisplayHelp.
constexpr int kDisplayHelp = 16;
constexpr int kHighlightHelp = 17;
// Shown in the font sample, and in the preview whenever a highlighter has no sample text or "none"
// is chosen.
const char16_t kSampleSentence[] = u"The quick brown fox jumps over the lazy dog.";

QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }

// Maps a style enumerator n to bit 1 << n of an attribute's Style mask; SelectAttribute and
// AttributeEdited use the same mapping to read and write that mask.
uint32_t StyleBit(TFontStyle s) { return 1u << static_cast<unsigned>(s); }

// Creates an unparented spin box; the layout it is added to takes ownership.
QSpinBox* Spin(int lo, int hi, int value) {
  auto* s = new QSpinBox;
  s->setRange(lo, hi);
  s->setValue(value);
  return s;
}

QToolButton* StyleButton(const QString& text) {
  auto* b = new QToolButton;
  b->setText(text);
  b->setCheckable(true);
  return b;
}

// The extension of a filter's last mask: "xhtml" of "...|*.htm;*.html;*.xhtml".
std::u16string FilterExtension(const std::u16string& filter) {
  // With no dot the result is empty, so the sample file name ends in a bare ".".
  const size_t dot = filter.rfind(u'.');
  return dot == std::u16string::npos ? std::u16string() : filter.substr(dot + 1);
}

}  // namespace

std::optional<std::string> HighlighterSample(const TSynCustomHighlighter& highlighter,
                                             const std::u16string& module_folder) {
  // For a highlighter class "TSynCSSSyn" the base name is "TSynCSSSyn_Example".
  const std::u16string base = from_utf8(highlighter.ClassName()) + u"_Example";
  const std::u16string file =
      IncludeTrailingPathDelimiter(module_folder) + base + u"." + FilterExtension(highlighter.DefaultFilter());
  std::string data;
  // The file beside the module wins only when the folder is known, the file exists and
  // ReadFileToString reports 0; any other outcome falls through to the embedded sample.
  if (!module_folder.empty() && FileExists(file) && ReadFileToString(file, data) == 0) return data;
  InitSampleResources();
  // The embedded name is the base name upper-cased with no extension, e.g.
  // ":/samples/TSYNCSSSYN_EXAMPLE".
  QString resource = QStringLiteral(":/samples/") + Q(base).toUpper();
  QFile f(resource);
  // No embedded sample for this class either: the caller keeps its fallback text.
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = f.readAll();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// ---- Building ----

TfmEditorSettings::TfmEditorSettings(const TEditorSettingsRequest& request, IEditorServices& services,
                                     QWidget* parent)
    : QDialog(parent), request_(request), services_(services) {
  MarkAddInWindow(this);
  resize(703, 354);
  // The row order Display, Edit, Highlight must match the order the pages are added to pcOptions
  // below, since rows and page indexes are used interchangeably.
  npNavigation = new QListWidget;
  npNavigation->addItems({tr("Display"), tr("Edit"), tr("Highlight")});
  // Bold page buttons, one row per page, each a share of the pane's height.
  QFont nav = font();
  nav.setBold(true);
  npNavigation->setFont(nav);
  npNavigation->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Sizes the list for the bold font set just above; showEvent measures it again when the dialog
  // appears.
  FitPageList();
  pcOptions = new QStackedWidget;
  pcOptions->addWidget(BuildDisplayPage());
  pcOptions->addWidget(BuildEditPage());
  pcOptions->addWidget(BuildHighlightPage());
  // Each handler changes the other widget only when its index differs, so the list and the stack
  // update each other once and the signals stop there instead of looping.
  connect(npNavigation, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0 && row != pcOptions->currentIndex()) pcOptions->setCurrentIndex(row);
  });
  connect(pcOptions, &QStackedWidget::currentChanged, this, [this](int page) {
    if (npNavigation->currentRow() != page) npNavigation->setCurrentRow(page);
    // Entering a page also lets PageEntered refresh the highlight preview.
    PageEntered(page);
  });

  btnOK = new QPushButton(tr("OK"));
  QFont bold = btnOK->font();
  bold.setBold(true);
  btnOK->setFont(bold);
  // The default button, so Enter in most controls accepts the dialog.
  btnOK->setDefault(true);
  btnApply = new QPushButton(tr("&Apply"));
  // Apply stays disabled until Changed() reports a user edit, and Apply() disables it again.
  btnApply->setEnabled(false);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnApply, &QPushButton::clicked, this, [this] { Apply(); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnApply);
  auto* body = new QHBoxLayout;
  body->addWidget(npNavigation);
  body->addWidget(pcOptions, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body);
  layout->addLayout(buttons);

  // Work on copies; the given highlighters change only when the settings are applied.
  loading_ = true;
  // Row 0 is "none", so combo index i + 1 stands for copies_[i] and request_.Highlighters[i];
  // HighlighterCopy depends on this offset.
  cbxHighlightScheme->addItem(Q(msg("sNone")));
  for (auto* h : request_.Highlighters) {
    copies_.push_back(h->Clone());
    cbxHighlightScheme->addItem(Q(h->LanguageName()));
  }
  TSynHTMLSyn* html = nullptr;
  TSynCSSSyn* css = nullptr;
  TSynJScriptSyn* js = nullptr;
  // Only the first clone of each kind is taken; the multi-language preview highlighter is built
  // only when HTML, CSS and JavaScript clones are all present, otherwise preview_multi_ stays
  // null.
  for (auto& c : copies_) {
    if (!html) html = dynamic_cast<TSynHTMLSyn*>(c.get());
    if (!css) css = dynamic_cast<TSynCSSSyn*>(c.get());
    if (!js) js = dynamic_cast<TSynJScriptSyn*>(c.get());
  }
  if (html && css && js) preview_multi_ = std::make_unique<TSynMultiSyn>(*html, *css, *js);
  // The preview receives the clones, not the originals, so attribute edits show in the preview
  // before anything is applied.
  synPreview->SetHighlighters({preview_multi_.get(), css, js});
  // The first editor is the source for the controls; with no editor, or a null first one, the
  // controls keep the defaults set while building the pages.
  if (!request_.Editors.empty() && request_.Editors.front()) LoadControls(*request_.Editors.front());
  loading_ = false;
  // The request's index is shifted past the "none" row: HighlighterIndex 0 selects combo row 1,
  // which is copies_[0].
  SelectHighlighter(request_.HighlighterIndex + 1);

  const int page = request_.ActivePage ? *request_.ActivePage : 0;
  // A remembered page is clamped to the pages that exist: with three pages, 5 becomes 2 and -1
  // becomes 0.
  ShowPage(std::max(0, std::min(page, pcOptions->count() - 1)));
  caption_ = Q(msg_fmt("sSTextEditorSettings", {AppData().ProductName}));
  setWindowTitle(caption_);
  // Connected last, so the setter calls above fire no change notifications; Changed() also ignores
  // signals while the dialog is hidden.
  ConnectChanges();
}

TfmEditorSettings::~TfmEditorSettings() = default;

QWidget* TfmEditorSettings::BuildDisplayPage() {
  auto* page = new QWidget;
  cbWrapLines = new QCheckBox(tr("&Wrap lines"));
  cbHideSelection = new QCheckBox(tr("&Hide selection"));
  cbScrollPastEOL = new QCheckBox(tr("Scroll past &EOL"));
  cbxScrollBars = new QComboBox;
  cbxScrollBars->addItems({tr("None"), tr("Horizontal"), tr("Vertical"), tr("Both")});
  // Range 0..1000 columns, default 80 until LoadControls sets the editor's value.
  edRightEdge = Spin(0, 1000, 80);
  lbFontInfo = new QLabel;
  // A read-only one-line editor with no gutter, wrapping, scroll bars or right edge, used only to
  // show the chosen font and colors.
  stFontSample = new TSynEdit;
  stFontSample->SetText16(kSampleSentence);
  stFontSample->setReadOnly(true);
  stFontSample->setMaximumHeight(48);
  stFontSample->Settings().Gutter.Visible = false;
  stFontSample->Settings().WordWrap = false;
  stFontSample->Settings().ScrollBars = TScrollStyle::ssNone;
  stFontSample->Settings().RightEdge = 0;
  stFontSample->ApplySettings();
  btnChangeFont = new QPushButton(tr("Change &Font..."));
  // The six display color combos are created with true and the two attribute combos with false;
  // both kinds get the dialog's services.
  ccbxFontColor = new TBetterJvColorComboBox(true, &services_);
  gbShowGutter = new QGroupBox(tr("&Gutter with Line Numbers"));
  gbShowGutter->setCheckable(true);
  cbLeadingZeros = new QCheckBox(tr("&Leading zeros"));
  cbZeroStart = new QCheckBox(tr("&Zero start"));
  edDigits = Spin(1, 12, 4);
  ccbxGutterColor = new TBetterJvColorComboBox(true, &services_);
  ccbxWindowColor = new TBetterJvColorComboBox(true, &services_);
  ccbxSelectionBackground = new TBetterJvColorComboBox(true, &services_);
  ccbxSelectionForeground = new TBetterJvColorComboBox(true, &services_);
  ccbxRightEdgeColor = new TBetterJvColorComboBox(true, &services_);

  auto* gutter = new QFormLayout(gbShowGutter);
  gutter->addRow(cbLeadingZeros);
  gutter->addRow(cbZeroStart);
  gutter->addRow(tr("&Digits"), edDigits);
  gutter->addRow(tr("C&olor"), ccbxGutterColor);
  auto* colors = new QGroupBox(tr("&Window colors"));
  auto* colors_form = new QFormLayout(colors);
  colors_form->addRow(tr("Color"), ccbxWindowColor);
  colors_form->addRow(tr("Selection &Background"), ccbxSelectionBackground);
  colors_form->addRow(tr("Selection &Foreground"), ccbxSelectionForeground);
  colors_form->addRow(tr("Right ed&ge color"), ccbxRightEdgeColor);

  auto* left = new QFormLayout;
  left->addRow(cbWrapLines);
  left->addRow(cbHideSelection);
  left->addRow(cbScrollPastEOL);
  left->addRow(tr("&Scroll Bars"), cbxScrollBars);
  left->addRow(tr("&Right edge"), edRightEdge);
  left->addRow(tr("Editor font:"), lbFontInfo);
  left->addRow(stFontSample);
  auto* font_row = new QHBoxLayout;
  font_row->addWidget(btnChangeFont);
  auto* color_label = new QLabel(tr("&Color"));
  color_label->setBuddy(ccbxFontColor);
  font_row->addWidget(color_label);
  font_row->addWidget(ccbxFontColor, 1);
  left->addRow(font_row);
  auto* right = new QVBoxLayout;
  right->addWidget(gbShowGutter);
  right->addWidget(colors);
  right->addStretch();
  auto* layout = new QHBoxLayout(page);
  layout->addLayout(left, 1);
  layout->addLayout(right, 1);

  connect(btnChangeFont, &QPushButton::clicked, this, [this] {
    QFont f = sample_font_;
    // The font is edited on a copy, so a cancelled font dialog leaves sample_font_ and the label
    // untouched.
    if (!services_.ChooseFont(this, f)) return;
    sample_font_ = f;
    UpdateFontInfo();
    Changed();
  });
  // Besides recoloring the sample, the font color becomes the "(default)" color of the attribute
  // foreground combo, so an attribute without its own foreground shows the color it will really
  // get.
  connect(ccbxFontColor, &TBetterJvColorComboBox::ColorChanged, this, [this](TColor c) {
    stFontSample->Settings().Font.Color = c;
    stFontSample->ApplySettings();
    ccbxAttrForegroundColor->SetNoneColorValue(c);
  });
  // Same idea for the background: the window color is what "(default)" stands for in the attribute
  // background combo.
  connect(ccbxWindowColor, &TBetterJvColorComboBox::ColorChanged, this, [this](TColor c) {
    stFontSample->Settings().Color = c;
    stFontSample->ApplySettings();
    ccbxAttrBackgroundColor->SetNoneColorValue(c);
  });
  // Shared by both selection combos; it reads both values every time, so whichever combo fired,
  // the sample gets the current pair.
  auto selection = [this](TColor) {
    stFontSample->Settings().SelectedColor.Background = ccbxSelectionBackground->ColorValue();
    stFontSample->Settings().SelectedColor.Foreground = ccbxSelectionForeground->ColorValue();
    stFontSample->ApplySettings();
  };
  connect(ccbxSelectionBackground, &TBetterJvColorComboBox::ColorChanged, this, selection);
  connect(ccbxSelectionForeground, &TBetterJvColorComboBox::ColorChanged, this, selection);
  return page;
}

QWidget* TfmEditorSettings::BuildEditPage() {
  auto* page = new QWidget;
  cbAutoIndent = new QCheckBox(tr("Aut&o Indent"));
  cbInputTabCharacters = new QCheckBox(tr("Input &Tab Characters"));
  seTabWidth = Spin(1, 100, 8);
  cbDragAndDropEditing = new QCheckBox(tr("&Drag and Drop Editing"));
  seUndoRedoDepth = Spin(0, 1000, 10);
  seSearchReplaceDepth = Spin(0, 1000, 10);
  // Hidden outside the add-in; ReadControls also forces the value to false there.
  cbUseCommonSettings = new QCheckBox(tr("Use common settings for batch converter and Word Add-In"));
  cbUseCommonSettings->setVisible(AppData().InAddIn);
  auto* form = new QFormLayout(page);
  form->addRow(cbAutoIndent);
  form->addRow(cbInputTabCharacters);
  form->addRow(tr("Tab &Width"), seTabWidth);
  form->addRow(cbDragAndDropEditing);
  form->addRow(tr("Depth of &Undo/Redo buffer (0..1000 operations)"), seUndoRedoDepth);
  form->addRow(tr("Depth of Search/&Replace History (0..1000 items)"), seSearchReplaceDepth);
  form->addRow(cbUseCommonSettings);
  return page;
}

QWidget* TfmEditorSettings::BuildHighlightPage() {
  auto* page = new QWidget;
  cbxHighlightScheme = new QComboBox;
  cbxAttribute = new QComboBox;
  // Row 0 of cbxHighlightScheme is "none" and each later row is a clone; cbxAttribute lists the
  // current clone's attributes or a single "none".
  MarkDataItems(cbxHighlightScheme);
  MarkDataItems(cbxAttribute);
  btnBold = StyleButton(tr("&B"));
  btnItalic = StyleButton(tr("&I"));
  btnUnderline = StyleButton(tr("&U"));
  btnStrikeOut = StyleButton(tr("&S"));
  // The attribute combos offer a "(default)" entry carrying clNone, meaning the attribute has no
  // color of its own.
  ccbxAttrBackgroundColor = new TBetterJvColorComboBox(false, &services_);
  ccbxAttrForegroundColor = new TBetterJvColorComboBox(false, &services_);
  ccbxAttrBackgroundColor->AddDefaultItem(tr("(default)"), clNone);
  ccbxAttrForegroundColor->AddDefaultItem(tr("(default)"), clNone);
  synPreview = new TSynEdit;
  synPreview->setReadOnly(true);

  auto* style = new QGroupBox(tr("Style"));
  auto* style_row = new QHBoxLayout(style);
  for (auto* b : {btnBold, btnItalic, btnUnderline, btnStrikeOut}) style_row->addWidget(b);
  auto* form = new QFormLayout;
  form->addRow(tr("&Highlighter"), cbxHighlightScheme);
  form->addRow(tr("Attribut&e"), cbxAttribute);
  form->addRow(style);
  form->addRow(tr("Back&ground color"), ccbxAttrBackgroundColor);
  form->addRow(tr("&Foreground color"), ccbxAttrForegroundColor);
  auto* preview = new QVBoxLayout;
  auto* preview_label = new QLabel(tr("&Preview"));
  preview_label->setBuddy(synPreview);
  preview->addWidget(preview_label);
  preview->addWidget(synPreview, 1);
  auto* layout = new QHBoxLayout(page);
  layout->addLayout(form);
  layout->addLayout(preview, 1);

  // Both combo handlers do nothing while loading_ is set, because SelectHighlighter and
  // SelectAttribute change these combos themselves and would otherwise run again from inside.
  connect(cbxHighlightScheme, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (!loading_) SelectHighlighter(i);
  });
  connect(cbxAttribute, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (!loading_) SelectAttribute(i);
  });
  // Every style button and attribute color writes straight into the current clone through
  // AttributeEdited.
  for (auto* b : {btnBold, btnItalic, btnUnderline, btnStrikeOut})
    connect(b, &QToolButton::toggled, this, [this] { AttributeEdited(); });
  connect(ccbxAttrBackgroundColor, &TBetterJvColorComboBox::ColorChanged, this, [this] { AttributeEdited(); });
  connect(ccbxAttrForegroundColor, &TBetterJvColorComboBox::ColorChanged, this, [this] { AttributeEdited(); });
  return page;
}

// Every display and edit control only marks the dialog as changed; its value is read at Apply time
// by ReadControls. Attribute edits reach Changed() through AttributeEdited instead.
void TfmEditorSettings::ConnectChanges() {
  auto changed = [this] { Changed(); };
  for (auto* c : {cbWrapLines, cbHideSelection, cbScrollPastEOL, cbLeadingZeros, cbZeroStart, cbAutoIndent,
                  cbInputTabCharacters, cbDragAndDropEditing, cbUseCommonSettings})
    connect(c, &QCheckBox::toggled, this, changed);
  for (auto* s : {edRightEdge, edDigits, seTabWidth, seUndoRedoDepth, seSearchReplaceDepth})
    connect(s, &QSpinBox::valueChanged, this, changed);
  for (auto* c : {ccbxFontColor, ccbxGutterColor, ccbxWindowColor, ccbxSelectionBackground, ccbxSelectionForeground,
                  ccbxRightEdgeColor})
    connect(c, &TBetterJvColorComboBox::ColorChanged, this, changed);
  connect(cbxScrollBars, &QComboBox::currentIndexChanged, this, changed);
  connect(gbShowGutter, &QGroupBox::toggled, this, changed);
}

// ---- Loading and applying ----

void TfmEditorSettings::LoadControls(const TSynEdit& editor) {
  // Starts from the editor's state, then loads the request's settings over it when they are
  // present.
  TEditorControlsState s;
  s.LoadFrom(editor);
  if (request_.Settings) s.LoadFrom(*request_.Settings);
  cbWrapLines->setChecked(s.WordWrap);
  cbHideSelection->setChecked(s.HideSelection);
  cbScrollPastEOL->setChecked(s.ScrollPastEol);
  // The combo rows None, Horizontal, Vertical, Both are cast straight to TScrollStyle and back in
  // ReadControls, so their order must match that enum.
  cbxScrollBars->setCurrentIndex(static_cast<int>(s.ScrollBars));
  edRightEdge->setValue(s.RightEdge);
  ccbxRightEdgeColor->SetColorValue(s.RightEdgeColor);
  gbShowGutter->setChecked(s.GutterVisible);
  cbLeadingZeros->setChecked(s.LeadingZeros);
  cbZeroStart->setChecked(s.ZeroStart);
  edDigits->setValue(s.Digits);
  ccbxGutterColor->SetColorValue(s.GutterColor);
  ccbxWindowColor->SetColorValue(s.WindowColor);
  ccbxSelectionBackground->SetColorValue(s.SelectionBackground);
  ccbxSelectionForeground->SetColorValue(s.SelectionForeground);
  sample_font_ = s.Font;
  ccbxFontColor->SetColorValue(s.FontColor);
  cbAutoIndent->setChecked(s.AutoIndent);
  cbInputTabCharacters->setChecked(s.WantTabs);
  seTabWidth->setValue(s.TabWidth);
  cbDragAndDropEditing->setChecked(s.DragDrop);
  seUndoRedoDepth->setValue(s.UndoDepth);
  seSearchReplaceDepth->setValue(s.HistoryDepth);
  cbUseCommonSettings->setChecked(s.UseCommonSettings);
  // Runs after sample_font_ and the font color are set, since it reads both.
  UpdateFontInfo();
  // The sample and the preview show what the controls say.
  auto& sample = stFontSample->Settings();
  sample.Color = s.WindowColor;
  sample.SelectedColor.Background = s.SelectionBackground;
  sample.SelectedColor.Foreground = s.SelectionForeground;
  stFontSample->ApplySettings();
  // The preview takes the editor's full settings first and the control state over them, so it
  // looks like the editor with these options.
  synPreview->Settings().Assign(editor.Settings());
  s.ApplyTo(*synPreview, true);
  // Keeps the attribute combos' "(default)" colors in step with the loaded font and window colors.
  ccbxAttrForegroundColor->SetNoneColorValue(s.FontColor);
  ccbxAttrBackgroundColor->SetNoneColorValue(s.WindowColor);
}

TEditorControlsState TfmEditorSettings::ReadControls() const {
  TEditorControlsState s;
  s.WordWrap = cbWrapLines->isChecked();
  s.HideSelection = cbHideSelection->isChecked();
  s.ScrollPastEol = cbScrollPastEOL->isChecked();
  // currentIndex is -1 when nothing is selected; it is clamped to 0, the first scroll style.
  s.ScrollBars = static_cast<TScrollStyle>(std::max(0, cbxScrollBars->currentIndex()));
  s.RightEdge = edRightEdge->value();
  s.RightEdgeColor = ccbxRightEdgeColor->ColorValue();
  s.GutterVisible = gbShowGutter->isChecked();
  s.LeadingZeros = cbLeadingZeros->isChecked();
  s.ZeroStart = cbZeroStart->isChecked();
  s.Digits = edDigits->value();
  s.GutterColor = ccbxGutterColor->ColorValue();
  s.WindowColor = ccbxWindowColor->ColorValue();
  s.SelectionBackground = ccbxSelectionBackground->ColorValue();
  s.SelectionForeground = ccbxSelectionForeground->ColorValue();
  s.Font = sample_font_;
  s.FontColor = ccbxFontColor->ColorValue();
  s.AutoIndent = cbAutoIndent->isChecked();
  s.WantTabs = cbInputTabCharacters->isChecked();
  s.TabWidth = seTabWidth->value();
  s.DragDrop = cbDragAndDropEditing->isChecked();
  s.UndoDepth = seUndoRedoDepth->value();
  s.HistoryDepth = seSearchReplaceDepth->value();
  // The checkbox is hidden outside the add-in, so there the value is always false, whatever its
  // checked state.
  s.UseCommonSettings = AppData().InAddIn && cbUseCommonSettings->isChecked();
  return s;
}

void TfmEditorSettings::UpdateFontInfo() {
  const QFont& f = sample_font_;
  // A font sized in pixels is converted at 96 pixels per inch and rounded: 16 px gives 12.5
  // rounded down to 12 pt, 13 px gives 10.25, so 10 pt.
  const int points = f.pointSize() > 0 ? f.pointSize() : static_cast<int>(f.pixelSize() * 72.0 / 96.0 + 0.5);
  // The label reads like "Mono, 10pt, B, I", with one suffix for each style that is set.
  lbFontInfo->setText(Q(format_or(u"%s, %dpt%s%s%s%s", u"%s",
                               {f.family().toStdU16String(), points, f.bold() ? u", B" : u"", f.italic() ? u", I" : u"",
                                f.underline() ? u", U" : u"", f.strikeOut() ? u", S" : u""})));
  stFontSample->Settings().Font.FromQFont(f);
  // The sample's font color comes from the color combo, because the chosen QFont holds no color of
  // its own.
  stFontSample->Settings().Font.Color = ccbxFontColor->ColorValue();
  stFontSample->ApplySettings();
}

void TfmEditorSettings::Changed() {
  // Ignored while loading or before the dialog is visible, so setting up the controls never
  // enables Apply.
  if (loading_ || !isVisible()) return;
  // " *" is appended only on the first change; Apply restores the plain caption.
  if (!changed_) setWindowTitle(caption_ + QStringLiteral(" *"));
  changed_ = true;
  btnApply->setEnabled(true);
}

void TfmEditorSettings::Apply() {
  // Without pending edits nothing is written, so pressing Apply twice applies once.
  if (!changed_) return;
  const TEditorControlsState s = ReadControls();
  for (TSynEdit* editor : request_.Editors) {
    if (!editor) continue;
    // Each non-null editor gets the control state, the highlighters get the clones' values, and
    // the editor redraws its highlighting with both.
    s.ApplyTo(*editor, false);
    for (size_t i = 0; i < copies_.size(); ++i) request_.Highlighters[i]->Assign(*copies_[i]);
    editor->RefreshHighlighting();
  }
  s.ApplyTo(*synPreview, true);
  // The request's settings, when present, get the same state as the editors.
  if (request_.Settings) s.ApplyTo(*request_.Settings);
  // Remembered for done(), so the dialog reports a change even if it is later closed with Cancel.
  applied_ = true;
  changed_ = false;
  setWindowTitle(caption_);
  btnApply->setEnabled(false);
}

void TfmEditorSettings::done(int result) {
  // Only OK applies pending edits; Cancel or close drops them, but an earlier Apply still counts
  // through applied_.
  if (result == QDialog::Accepted && changed_) {
    Apply();
    result_changed_ = true;
  }
  result_changed_ = result_changed_ || applied_;
  // The page shown at closing is written back to the request, so the next dialog can open on it.
  if (request_.ActivePage) *request_.ActivePage = PageShown();
  QDialog::done(result);
}

int TfmEditorSettings::PageShown() const { return pcOptions->currentIndex(); }

void TfmEditorSettings::ShowPage(int page) {
  pcOptions->setCurrentIndex(page);
  npNavigation->setCurrentRow(page);
}

void TfmEditorSettings::PageEntered(int page) {
  if (page != 2 || !changed_) return;
  ReadControls().ApplyTo(*synPreview, true);
  SelectHighlighter(cbxHighlightScheme->currentIndex());
}

void TfmEditorSettings::FitPageList() {
  const QFontMetrics metrics(npNavigation->font());
  int widest = 0;
  for (int i = 0; i < npNavigation->count(); ++i)
    widest = std::max(widest, metrics.horizontalAdvance(npNavigation->item(i)->text()));
  // Each row is at least 90 px wide, or the widest bold name plus three average characters: a 70
  // px name with 7 px characters gives 91 px.
  const int item_width = std::max(90, widest + 3 * metrics.averageCharWidth());
  for (int i = 0; i < npNavigation->count(); ++i) npNavigation->item(i)->setSizeHint(QSize(item_width, 36));
  // The list is fixed to the row width plus its frame on both sides, so the stacked page takes all
  // the remaining width.
  npNavigation->setFixedWidth(item_width + 2 * npNavigation->frameWidth());
}

void TfmEditorSettings::showEvent(QShowEvent* e) {
  FitPageList();
  QDialog::showEvent(e);
}

void TfmEditorSettings::keyPressEvent(QKeyEvent* e) {
  const int count = pcOptions->count();
  if (e->key() == Qt::Key_Tab && (e->modifiers() & Qt::ControlModifier)) {
    // Ctrl+Tab goes to the next page and wraps: from page 2 of 3, (2 + 1) % 3 = 0.
    ShowPage((PageShown() + 1) % count);
    return;
  }
  if (e->key() == Qt::Key_Backtab && (e->modifiers() & Qt::ControlModifier)) {
    // Adding count before subtracting keeps the value non-negative: from page 0, (0 + 3 - 1) % 3 =
    // 2.
    ShowPage((PageShown() + count - 1) % count);
    return;
  }
  if (e->key() == Qt::Key_F1) {
    services_.Dialogs().ShowHelp(this, PageShown() == 2 ? kHighlightHelp : kDisplayHelp);
    return;
  }
  QDialog::keyPressEvent(e);
}

// ---- Highlighting page ----

TSynCustomHighlighter* TfmEditorSettings::HighlighterCopy(int combo_index) const {
  // Row 0 ("none"), -1 (no selection) and any index past the clones give null; row i gives
  // copies_[i - 1].
  if (combo_index < 1 || combo_index > static_cast<int>(copies_.size())) return nullptr;
  return copies_[static_cast<size_t>(combo_index - 1)].get();
}

void TfmEditorSettings::SelectHighlighter(int combo_index) {
  // loading_ is saved and restored instead of cleared, so a call made during construction leaves
  // the constructor's guard in place, and the combo changes made here do not call back into this
  // method.
  const bool was_loading = loading_;
  loading_ = true;
  if (cbxHighlightScheme->currentIndex() != combo_index) cbxHighlightScheme->setCurrentIndex(combo_index);
  TSynCustomHighlighter* h = HighlighterCopy(combo_index);
  cbxAttribute->clear();
  if (h) {
    // The attribute list is rebuilt from the chosen clone; with no highlighter a single "none" row
    // keeps the combo from being empty.
    for (auto* a : h->Attributes()) cbxAttribute->addItem(Q(a->Name()));
  } else {
    cbxAttribute->addItem(Q(msg("sNone")));
  }
  cbxAttribute->setCurrentIndex(0);
  // Repainting is held off until the highlighter and the text have both been swapped.
  synPreview->setUpdatesEnabled(false);
  THighlighterKind kind = THighlighterKind::hkNone;
  if (h) {
    // Only the multi-language, CSS and JavaScript languages have a preview mode; any other
    // language leaves the preview at hkNone.
    switch (h->Language()) {
      case TLexLanguage::lxHtmlMulti: kind = THighlighterKind::hkMulti; break;
      case TLexLanguage::lxCss: kind = THighlighterKind::hkCss; break;
      case TLexLanguage::lxJs: kind = THighlighterKind::hkJs; break;
    }
  }
  synPreview->SetHighlighter(kind);
  std::u16string text = kSampleSentence;
  if (h) {
    if (auto sample = HighlighterSample(*h, ExtractFileDir(GetThisModuleFileName()))) {
      // Without a byte-order mark the sample is 8-bit text in the ANSI code page.
      text = DecodeEditorBytes(*sample, 0).Text;
    }
  }
  // The read-only flag is lifted only for the time the sample text is replaced.
  synPreview->setReadOnly(false);
  synPreview->SetText16(text);
  synPreview->setReadOnly(true);
  synPreview->setUpdatesEnabled(true);
  loading_ = was_loading;
  // Called after loading_ is restored, and always with the first attribute, so the style controls
  // show that attribute of the new highlighter.
  SelectAttribute(0);
}

TSynHighlighterAttributes* TfmEditorSettings::CurrentAttribute() const {
  TSynCustomHighlighter* h = HighlighterCopy(cbxHighlightScheme->currentIndex());
  if (!h) return nullptr;
  const auto attrs = h->Attributes();
  const int i = cbxAttribute->currentIndex();
  // Null for the "none" highlighter, or while cbxAttribute has no selection (index -1) during a
  // rebuild.
  return (i >= 0 && i < static_cast<int>(attrs.size())) ? attrs[static_cast<size_t>(i)] : nullptr;
}

void TfmEditorSettings::SelectAttribute(int index) {
  const bool was_loading = loading_;
  loading_ = true;
  if (cbxAttribute->currentIndex() != index) cbxAttribute->setCurrentIndex(index);
  TSynHighlighterAttributes* a = CurrentAttribute();
  // With no attribute, as for the "none" highlighter, the style buttons and colors are disabled
  // and keep their last values.
  for (QWidget* w : std::initializer_list<QWidget*>{btnBold, btnItalic, btnUnderline, btnStrikeOut,
                                                    ccbxAttrBackgroundColor, ccbxAttrForegroundColor})
    w->setEnabled(a != nullptr);
  if (a) {
    // "(default)" is set to the preview's actual font and window colors before each attribute's
    // own colors are loaded, so clNone shows as the color the preview uses.
    ccbxAttrForegroundColor->SetNoneColorValue(synPreview->Settings().Font.Color);
    ccbxAttrForegroundColor->SetColorValue(a->Foreground);
    ccbxAttrBackgroundColor->SetNoneColorValue(synPreview->Settings().Color);
    ccbxAttrBackgroundColor->SetColorValue(a->Background);
    // Setting the buttons fires their toggled signals; loading_ keeps AttributeEdited from writing
    // those values back.
    btnBold->setChecked(a->Style & StyleBit(TFontStyle::fsBold));
    btnItalic->setChecked(a->Style & StyleBit(TFontStyle::fsItalic));
    btnUnderline->setChecked(a->Style & StyleBit(TFontStyle::fsUnderline));
    btnStrikeOut->setChecked(a->Style & StyleBit(TFontStyle::fsStrikeOut));
  }
  loading_ = was_loading;
}

void TfmEditorSettings::AttributeEdited() {
  // Skipped while SelectAttribute is filling the controls, which would otherwise rewrite the
  // attribute with half-loaded values.
  if (loading_) return;
  TSynHighlighterAttributes* a = CurrentAttribute();
  if (!a) return;
  a->Foreground = ccbxAttrForegroundColor->ColorValue();
  a->Background = ccbxAttrBackgroundColor->ColorValue();
  // The style mask is rebuilt from the four buttons alone, e.g. Bold and Underline checked gives
  // StyleBit(fsBold) | StyleBit(fsUnderline).
  a->Style = (btnBold->isChecked() ? StyleBit(TFontStyle::fsBold) : 0) |
             (btnItalic->isChecked() ? StyleBit(TFontStyle::fsItalic) : 0) |
             (btnUnderline->isChecked() ? StyleBit(TFontStyle::fsUnderline) : 0) |
             (btnStrikeOut->isChecked() ? StyleBit(TFontStyle::fsStrikeOut) : 0);
  // The clone is shared with the preview's highlighters, so a refresh shows the edit at once; the
  // originals change only on Apply.
  synPreview->RefreshHighlighting();
  Changed();
}

bool ShowEditorSettingsDialog(const TEditorSettingsRequest& request, IEditorServices& services, QWidget* parent) {
  // Runs modally on the stack; SettingsChanged reflects whatever done() computed when the dialog
  // closed.
  TfmEditorSettings dlg(request, services, parent);
  dlg.exec();
  return dlg.SettingsChanged();
}

bool EditEditorSettings(TSynEditObjects& objects, IEditorServices& services, QWidget* parent) {
  // The stub's editor is loaded with the saved settings and then runs the settings dialog itself.
  TfmSynEditStub stub(objects, services);
  stub.frmEditor->LoadSettings();
  return stub.frmEditor->EditorSettings(parent);  // saves when changed, and says so when it cannot
}

}  // namespace brv
