// The last five pages: HTML Template, XML && Charset && PG, Browsers, Search && Replace and
// Batch, with their tables of bound options, their other loading and storing and the rules
// between their controls.
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <Qsci/qscilexerhtml.h>
#include <Qsci/qsciscintilla.h>

#include "base/messages.h"
#include "options/html_template.h"
#include "platform/files.h"
#include "platform/strings.h"
#include "ui/app/caption_translator.h"
#include "ui/common/browser_list.h"
#include "ui/common/qt_text.h"
#include "ui/editor/editor_messages.h"
#include "ui/options/editors/search_replace_frame.h"
#include "ui/options/mso_encodings.h"
#include "ui/options/option_widgets.h"
#include "ui/options/options_dialog.h"

namespace brv {

// Builds the HTML Template page. Only the two head and error boxes go through bindings_. The
// insert-place combo, Active, Expressions, the interval spin box and the editor all describe the
// fragment picked in the combo, so their values travel through Fragments instead and are listed in
// unwatched_.
QWidget* TemplatePage::Build() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  auto* top = new QHBoxLayout;
  cbSkipHead = NewBox(tr("&Skip the <head> section"), page);
  cbReportAllErrors = NewBox(tr("&Report all template errors"), page);
  top->addWidget(cbSkipHead);
  top->addWidget(cbReportAllErrors);
  top->addStretch();
  v->addLayout(top);
  auto* place = new QHBoxLayout;
  auto* lbLocation = new QLabel(tr("&Insert:"), page);
  cbxTemplateLocation = new QComboBox(page);
  lbLocation->setBuddy(cbxTemplateLocation);
  cbActiveTemplate = NewBox(tr("&Active"), page);
  cbExpressions = NewBox(tr("E&xpressions"), page);
  place->addWidget(lbLocation);
  place->addWidget(cbxTemplateLocation);
  place->addWidget(cbActiveTemplate);
  place->addWidget(cbExpressions);
  place->addStretch();
  v->addLayout(place);
  auto* interval = new QHBoxLayout;
  lbParagraphInterval = new QLabel(tr("Every &n-th paragraph:"), page);
  seParagraphInterval = new QSpinBox(page);
  // The lowest step is 1, so a between-paragraphs fragment can be shown at most once per
  // paragraph.
  seParagraphInterval->setRange(1, 10000);
  lbParagraphInterval->setBuddy(seParagraphInterval);
  btnEditorSettings = new QPushButton(tr("Editor se&ttings..."), page);
  interval->addWidget(lbParagraphInterval);
  interval->addWidget(seParagraphInterval);
  interval->addStretch();
  interval->addWidget(btnEditorSettings);
  v->addLayout(interval);
  edTemplate = new QsciScintilla(page);
  edTemplate->setUtf8(true);
  edTemplate->setMinimumHeight(120);
  // Sets margin 1 of the template editor to zero width, so no margin takes space beside the text.
  edTemplate->setMarginWidth(1, 0);
  v->addWidget(edTemplate, 1);
  bindings_ = {
      BindCheck(cbSkipHead, BRV_OPTION(HTMLTemplate.SkipHead)),
      BindCheck(cbReportAllErrors, BRV_OPTION(HTMLTemplate.ReportAllParsingErrors)),
  };
  // Ties the Expressions box to the Active box in Normal mode.
  link_rules_ = {{cbActiveTemplate, cbExpressions, LinkMode::Normal}};
  // These four controls change with every fragment switch; OnHTMLTemplateChanged reports their
  // edits instead.
  unwatched_ = {cbxTemplateLocation, cbActiveTemplate, cbExpressions, seParagraphInterval};
  return page;
}

// Builds the XML, charset and phonetic-guide page. The format and encoding combos and the
// HTML-compatibility box are created here but left out of bindings_.
QWidget* XmlPage::Build() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  auto* form = new QFormLayout;
  cbxOutputFormat2 = new QComboBox(page);
  cbxOutputFormat2->addItems({QStringLiteral("HTML 4.01 Transitional"), QStringLiteral("XHTML 1.0 Transitional"),
                              QStringLiteral("HTML 5.0"), QStringLiteral("XHTML 2.0")});
  form->addRow(tr("Output &format:"), cbxOutputFormat2);
  cbxOutputEncoding = new QComboBox(page);
  // Keeps the combo at least 24 characters wide without letting long encoding names stretch the
  // form.
  cbxOutputEncoding->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  cbxOutputEncoding->setMinimumContentsLength(24);
  form->addRow(tr("Output &encoding:"), cbxOutputEncoding);
  stOutputEncoding = new QLabel(page);
  stOutputEncoding->setTextFormat(Qt::PlainText);
  // The row has an empty label, so the encoding note lines up under the combo.
  form->addRow(QString(), stOutputEncoding);
  v->addLayout(form);
  auto* xml = new QGroupBox(tr("XHTML"), page);
  auto* xl = new QVBoxLayout(xml);
  cbDontInsertXMLDeclaration = NewBox(tr("Don't insert the XML &declaration"), xml);
  cbDontUseCDATA = NewBox(tr("Don't use &CDATA sections"), xml);
  cbMakeCodeHTMLCompatible = NewBox(tr("Make XHTML code compatible with &HTML browsers"), xml);
  xl->addWidget(cbDontInsertXMLDeclaration);
  xl->addWidget(cbDontUseCDATA);
  xl->addWidget(cbMakeCodeHTMLCompatible);
  v->addWidget(xml);
  auto* ruby = new QGroupBox(tr("Phonetic guides (ruby)"), page);
  auto* rl = new QGridLayout(ruby);
  cbUseSpanInsteadOfRuby = NewBox(tr("<&span> instead of <ruby>"), ruby);
  cbRubyFontSize = NewBox(tr("Ruby &font size"), ruby);
  cbHiddenParenthesis = NewBox(tr("Hidden &parentheses (<rp>)"), ruby);
  cbAlwaysUseRb = NewBox(tr("Always <r&b>"), ruby);
  rl->addWidget(cbUseSpanInsteadOfRuby, 0, 0);
  rl->addWidget(cbRubyFontSize, 0, 1);
  rl->addWidget(cbHiddenParenthesis, 1, 0);
  rl->addWidget(cbAlwaysUseRb, 1, 1);
  v->addWidget(ruby);
  v->addStretch();
  bindings_ = {
      BindCheck(cbDontInsertXMLDeclaration, BRV_OPTION(XMLOpt.DontInsertXMLDeclaration)),
      BindCheck(cbDontUseCDATA, BRV_OPTION(XMLOpt.DontUseCDATA)),
      BindCheck(cbUseSpanInsteadOfRuby, BRV_OPTION(RubyClear.UseSpan)),
      BindCheck(cbRubyFontSize, BRV_OPTION(RubyClear.UseFontSize)),
      BindCheck(cbHiddenParenthesis, BRV_OPTION(RubyClear.UseRpTag)),
      BindCheck(cbAlwaysUseRb, BRV_OPTION(RubyClear.UseRbTag)),
  };
  // Both the <rp> and <rb> boxes are tied to the span box in Inverted mode.
  link_rules_ = {
      {cbUseSpanInsteadOfRuby, cbHiddenParenthesis, LinkMode::Inverted},
      {cbUseSpanInsteadOfRuby, cbAlwaysUseRb, LinkMode::Inverted},
  };
  // The output format and encoding are the General page's options, shown here again.
  unwatched_ = {cbxOutputFormat2, cbMakeCodeHTMLCompatible, cbxOutputEncoding};
  return page;
}

// Builds the Browsers page. Rows 1 to 5 hold a path edit and a "..." button, indexed by the same
// slot number that IBrowserList::Browser returns. Slot 0 has no row here, but
// SetBrowserAvailability still uses the General page's slot-0 box.
QWidget* BrowsersPage::Build() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  auto* g = new QGridLayout;
  const char* names[6] = {"", "&Explorer:", "&Firefox:", "&Opera:", "&Chrome:", "&Safari:"};
  for (int i = 1; i < 6; ++i) {
    auto* edit = new QLineEdit(page);
    auto* label = new QLabel(tr(names[i]), page);
    label->setBuddy(edit);
    auto* button = new QPushButton(QStringLiteral("..."), page);
    // Caps the button at the width of four dots plus 16 pixels, so the edit column takes the spare
    // space.
    button->setMaximumWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
    edBrowser[static_cast<size_t>(i)] = edit;
    btnBrowser[static_cast<size_t>(i)] = button;
    g->addWidget(label, i, 0);
    g->addWidget(edit, i, 1);
    g->addWidget(button, i, 2);
  }
  g->setColumnStretch(1, 1);
  v->addLayout(g);
  btnReadBrowsersExeFromRegistry = new QPushButton(tr("Find the browsers on this &system"), page);
  auto* row = new QHBoxLayout;
  row->addWidget(btnReadBrowsersExeFromRegistry);
  row->addStretch();
  v->addLayout(row);
  v->addStretch();
  // Path edits write straight into the shared browser list through edBrowserChange rather than
  // through bindings.
  for (int slot = 1; slot < 6; ++slot) unwatched_.insert(edBrowser[static_cast<size_t>(slot)]);
  return page;
}

QWidget* SearchReplacePage::Build() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  // The frame loads and saves the replacement rules itself, so the page has no bindings.
  frmSearchReplaceEditor = new TfmSearchReplace(dialog_.Services(), page);
  v->addWidget(frmSearchReplaceEditor);
  unwatched_ = {frmSearchReplaceEditor};
  return page;
}

// Builds the Batch page. Folder controls go into folder_bindings_, apart from the rest, so Load
// and Store can skip them when the Folders group is disabled.
QWidget* BatchPage::Build() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  rgConfirmationSettings = new RadioGroup(
      tr("Existing output files"),
      {tr("Overwrite old files without prompting"), tr("Ask me what to do"), tr("Don't overwrite, don't convert such documents")},
      page);
  rgConfirmationSettings->setToolTip(
      tr("Existing files are overwritten without prompting: see \"Overwrite existing files\" on the General page."));
  // Registers the radio group with the dialog's popup hints.
  dialog_.AddPopupHint(rgConfirmationSettings);
  v->addWidget(rgConfirmationSettings);
  gbDirectoryOptions = new QGroupBox(tr("Folders"), page);
  auto* dl = new QFormLayout(gbDirectoryOptions);
  cbIncludeSubfolders = NewBox(tr("Include s&ubfolders"), gbDirectoryOptions);
  cbPreserveDirStructure = NewBox(tr("&Keep the folder structure"), gbDirectoryOptions);
  auto* sub = new QHBoxLayout;
  sub->addWidget(cbIncludeSubfolders);
  sub->addWidget(cbPreserveDirStructure);
  sub->addStretch();
  dl->addRow(sub);
  edFileMask = new QLineEdit(gbDirectoryOptions);
  edExcludeFiles = new QLineEdit(gbDirectoryOptions);
  edOutputExtension = new QLineEdit(gbDirectoryOptions);
  dl->addRow(tr("File &mask:"), edFileMask);
  dl->addRow(tr("E&xclude files:"), edExcludeFiles);
  dl->addRow(tr("Output ex&tension:"), edOutputExtension);
  v->addWidget(gbDirectoryOptions);
  auto* docs = new QGroupBox(tr("Documents"), page);
  auto* fl = new QFormLayout(docs);
  edPassword = new QLineEdit(docs);
  edPassword->setEchoMode(QLineEdit::Password);
  edUnprotectPassword = new QLineEdit(docs);
  edUnprotectPassword->setEchoMode(QLineEdit::Password);
  fl->addRow(tr("Open &password:"), edPassword);
  fl->addRow(tr("Unprotect pass&word:"), edUnprotectPassword);
  cbUseRelativePaths = NewBox(tr("Use &relative paths"), docs);
  cbSkipFormatChecking = NewBox(tr("Skip the format &check"), docs);
  auto* checks = new QHBoxLayout;
  checks->addWidget(cbUseRelativePaths);
  checks->addWidget(cbSkipFormatChecking);
  checks->addStretch();
  fl->addRow(checks);
  cbSpecifyEncodingForInputDocs = NewBox(tr("&Encoding of the input documents:"), docs);
  cbxInputEncoding = new QComboBox(docs);
  // Fills the combo with the shared encoding list. IndexOfMsoEncoding and GetMsoEncodingAt in Load
  // and Store translate between this list and opt.InputEncoding.
  FillMsoEncodingComboBox(cbxInputEncoding, false);
  fl->addRow(cbSpecifyEncodingForInputDocs, cbxInputEncoding);
  v->addWidget(docs);
  v->addStretch();
  bindings_ = {
      BindIndex(rgConfirmationSettings, BRV_OPTION(ConfirmationLevel)),
      BindText(edPassword, BRV_OPTION(DocumentPassword)),
      BindText(edUnprotectPassword, BRV_OPTION(UnprotectPassword)),
      BindCheck(cbUseRelativePaths, BRV_OPTION(UseRelativePaths)),
      BindCheck(cbSkipFormatChecking, BRV_OPTION(SkipFormatChecking)),
      BindCheck(cbSpecifyEncodingForInputDocs, BRV_OPTION(SpecifyInputEncoding)),
  };
  folder_bindings_ = {
      BindCheck(cbIncludeSubfolders, BRV_OPTION(ProcessSubFolders)),
      BindCheck(cbPreserveDirStructure, BRV_OPTION(PreserveDirStructure)),
      BindText(edFileMask, BRV_OPTION(FileMask)),
      BindText(edExcludeFiles, BRV_OPTION(ExcludeFiles)),
      BindText(edOutputExtension, BRV_OPTION(OutputExtension)),
  };
  // The encoding combo is tied to its checkbox in Normal mode.
  link_rules_ = {{cbSpecifyEncodingForInputDocs, cbxInputEncoding, LinkMode::Normal}};
  return page;
}

// ---- HTML Template ----

TemplatePage::TemplatePage(TQuadel& dialog) : OptionsPage(dialog) {}

TemplatePage::~TemplatePage() = default;

void TemplatePage::Wire() {
  TQuadel* d = &dialog_;
  // Every connection uses the dialog as its context, so Qt drops it once the dialog is destroyed.
  QObject::connect(cbSkipHead, &QCheckBox::toggled, d, [this] { cbSkipHeadClick(); });
  QObject::connect(cbxTemplateLocation, &QComboBox::currentIndexChanged, d, [this] { cbxTemplateLocationChange(); });
  // Active changes the editor's enabled state as well as the fragment, so both handlers run.
  QObject::connect(cbActiveTemplate, &QCheckBox::toggled, d, [this] {
    cbSkipHeadClick();
    OnHTMLTemplateChanged();
  });
  QObject::connect(cbExpressions, &QCheckBox::toggled, d, [this] { OnHTMLTemplateChanged(); });
  QObject::connect(seParagraphInterval, &QSpinBox::valueChanged, d, [this] { OnHTMLTemplateChanged(); });
  QObject::connect(edTemplate, &QsciScintilla::textChanged, d, [this] { OnHTMLTemplateChanged(); });
  QObject::connect(btnEditorSettings, &QPushButton::clicked, d, [this] { btnEditorSettingsClick(); });
}

// Bound options load first, then the fragment copies replace whatever the page held.
void TemplatePage::Load(TOpt& opt, const PageLoad& load) {
  OptionsPage::Load(opt, load);
  ShowTemplateFragments(opt);
}

// The flush must come first, or edits still in the controls would miss the copies. opt's list is
// then cleared and filled with new deep copies, so Fragments stays owned by the page and can still
// be edited after a Store.
void TemplatePage::Store(TOpt& opt) {
  OptionsPage::Store(opt);
  // The fragment being edited first, then every copy.
  StoreTemplateFragment();
  auto& fragments = opt.HTMLTemplate.Templates;
  fragments.Clear();
  for (const auto& copy : Fragments) {
    auto fragment = std::make_unique<THTMLTemplateFragment>();
    fragment->Assign(*copy);
    fragments.Add(std::move(fragment));
  }
}

void TemplatePage::ShowTemplateFragments(const TOpt& opt) {
  StoreTemplateFragment();
  const TAggrState* params = dialog_.Params;
  // The lexer is set only once per editor. Later reloads keep the highlighter and font chosen the
  // first time.
  if (!edTemplate->lexer()) {
    QsciLexer* lexer = params ? params->Highlighter : nullptr;
    // Without a shared highlighter, a new HTML lexer is made with the editor as its parent.
    if (!lexer) lexer = new QsciLexerHTML(edTemplate);
    edTemplate->setLexer(lexer);
    if (params && params->LinkedEditor) {
      edTemplate->setFont(params->LinkedEditor->font());
      edTemplate->setTabWidth(params->LinkedEditor->tabWidth());
    } else if (params && params->LoadEditorSettings) {
      params->LoadEditorSettings(*edTemplate);
    }
  }
  Fragments.clear();
  // Loading suppresses OnHTMLTemplateChanged while controls are filled. The previous value is
  // restored rather than cleared, so a call made during a dialog-wide load leaves Loading true.
  const bool was_loading = dialog_.Loading;
  dialog_.Loading = true;
  {
    // Blocking stops clear and addItem from firing cbxTemplateLocationChange halfway through the
    // refill; it is called once, explicitly, after the block ends.
    const QSignalBlocker block(cbxTemplateLocation);
    cbxTemplateLocation->clear();
    for (size_t i = 0; i < opt.HTMLTemplate.Templates.Count(); ++i) {
      const THTMLTemplateFragment* source = opt.HTMLTemplate.Templates.At(i);
      // Null entries are skipped in both the combo and Fragments, so a combo index always equals
      // the matching Fragments index.
      if (!source) continue;
      auto copy = std::make_unique<THTMLTemplateFragment>();
      copy->Assign(*source);
      // Refilled while the dialog is open (another template): in the current language.
      cbxTemplateLocation->addItem(TrCaption(QString::fromUtf8(copy->Caption.c_str())));
      Fragments.push_back(std::move(copy));
    }
    // Resetting these first makes the explicit change call below flush nothing into the fresh
    // copies.
    fragment_shown_ = -1;
    fragment_edited_ = false;
    // Picks the first fragment, or no item when the list is empty; with no item the editor is
    // cleared.
    cbxTemplateLocation->setCurrentIndex(Fragments.empty() ? -1 : 0);
  }
  cbxTemplateLocationChange();
  dialog_.Loading = was_loading;
}

// Switches the shown fragment. The flush must run before the index is read, while fragment_shown_
// still names the old fragment. For example, moving from item 0 to 2 saves edits into
// Fragments[0], then fills the controls from Fragments[2].
void TemplatePage::cbxTemplateLocationChange() {
  const bool was_loading = dialog_.Loading;
  // The setChecked, setText and setValue calls below fire the change handlers. Loading keeps them
  // from marking the new fragment edited.
  dialog_.Loading = true;
  StoreTemplateFragment();
  const int index = cbxTemplateLocation->currentIndex();
  if (index >= 0 && static_cast<size_t>(index) < Fragments.size()) {
    const THTMLTemplateFragment& f = *Fragments[static_cast<size_t>(index)];
    cbActiveTemplate->setChecked(f.Active);
    cbExpressions->setChecked(f.Expressions);
    edTemplate->setText(Q(f.Text));
    // The LoadSpin result is kept in step_loaded_ and given back to StoreSpin when the fragment is
    // written, together with the spin box's value at that time.
    const SpinValue step = LoadSpin(f.ParagraphStep, seParagraphInterval->minimum(), seParagraphInterval->maximum());
    seParagraphInterval->setValue(step.shown);
    step_loaded_ = step;
    fragment_shown_ = index;
  } else {
    edTemplate->clear();
    fragment_shown_ = -1;
  }
  fragment_edited_ = false;
  cbSkipHeadClick();
  dialog_.Loading = was_loading;
}

// Sets what is usable for the shown fragment. A fragment placed in the head, with Skip head
// checked, disables the spin box, its label and the editor. A between-paragraphs fragment outside
// that case enables the spin box. The editor also needs Active checked.
void TemplatePage::cbSkipHeadClick() {
  const bool valid = fragment_shown_ >= 0 && static_cast<size_t>(fragment_shown_) < Fragments.size();
  const THTMLTemplateFragment* f = valid ? Fragments[static_cast<size_t>(fragment_shown_)].get() : nullptr;
  // A head fragment is of no use while the head is skipped.
  const bool usable = f && !(f->InHead && cbSkipHead->isChecked());
  const bool interval = usable && f->BetweenParagraphs;
  seParagraphInterval->setEnabled(interval);
  lbParagraphInterval->setEnabled(interval);
  edTemplate->setEnabled(usable && cbActiveTemplate->isChecked());
}

void TemplatePage::OnHTMLTemplateChanged() {
  // Edits made by code during loading or fragment switching are ignored here.
  if (dialog_.Loading) return;
  fragment_edited_ = true;
  // The combo is reported as the changed control for every fragment edit, whichever control
  // actually changed.
  dialog_.StateChanged(cbxTemplateLocation);
}

// Writes the controls back into the shown copy, and only when something changed since it was
// shown. Clearing the flag afterwards makes a second call write nothing.
void TemplatePage::StoreTemplateFragment() {
  if (!fragment_edited_ || fragment_shown_ < 0 || static_cast<size_t>(fragment_shown_) >= Fragments.size()) return;
  THTMLTemplateFragment& f = *Fragments[static_cast<size_t>(fragment_shown_)];
  f.Active = cbActiveTemplate->isChecked();
  f.Expressions = cbExpressions->isChecked();
  f.Text = U(edTemplate->text());
  const int32_t step = seParagraphInterval->value();
  // Without a loaded SpinValue the raw spin value is stored.
  f.ParagraphStep = step_loaded_ ? StoreSpin(*step_loaded_, step) : step;
  fragment_edited_ = false;
}

// Opens the editor settings dialog for the template editor. Each step stops quietly when its
// callback is absent or the dialog returns false, so nothing is saved after a cancel.
void TemplatePage::btnEditorSettingsClick() {
  TAggrState* params = dialog_.Params;
  if (!params || !params->ShowEditorSettings) return;
  // Shared editor objects are filled only when no linked editor exists to take them from.
  if (!params->LinkedEditor && params->FillSharedEditorObjects) params->FillSharedEditorObjects(*params);
  if (!params->ShowEditorSettings(&dialog_, *edTemplate, *params)) return;
  if (!params->SaveEditorSettings) return;
  try {
    params->SaveEditorSettings(*edTemplate);
  } catch (const std::exception& e) {
    // The editor messages are registered before msg looks up the error text.
    RegisterEditorMessages();
    dialog_.Services().MessageBox(&dialog_, Q(msg("sUnableSaveEditorSettings") + u"\r\n" + from_utf8(e.what())),
                                  tr("Error"), kMbOk | kMbIconError);
  }
}

// ---- Browsers ----

namespace {

// Linear search for the list entry whose browser value equals the slot. It returns -1 for a null
// list or when no entry matches.
int EntryOf(const IBrowserList* list, int slot) {
  if (!list) return -1;
  for (int i = 0; i < list->Count(); ++i)
    if (static_cast<int>(list->Browser(i)) == slot) return i;
  return -1;
}

}  // namespace

void BrowsersPage::Wire() {
  TQuadel* d = &dialog_;
  // Each lambda captures its own copy of slot, so each row reports its own number.
  for (int slot = 1; slot < 6; ++slot) {
    const auto s = static_cast<size_t>(slot);
    QObject::connect(edBrowser[s], &QLineEdit::textChanged, d, [this, slot] { edBrowserChange(slot); });
    QObject::connect(btnBrowser[s], &QPushButton::clicked, d, [this, slot] { btnBrowserClick(slot); });
  }
  QObject::connect(btnReadBrowsersExeFromRegistry, &QPushButton::clicked, d,
                   [this] { btnReadBrowsersExeFromRegistryClick(); });
}

// Rebuilds availability from the shared list. Slot 0 is always available. A slot becomes available
// only when its executable exists, and only those edits are refilled; the others keep their text.
void BrowsersPage::LoadBrowserPaths() {
  browser_available_.fill(false);
  browser_available_[0] = true;
  IBrowserList* list = dialog_.Params ? dialog_.Params->Browsers : nullptr;
  if (list) {
    for (int i = 0; i < list->Count(); ++i) {
      if (!list->ExeExists(i)) continue;
      const int slot = static_cast<int>(list->Browser(i));
      if (slot < 1 || slot > 5) continue;
      browser_available_[static_cast<size_t>(slot)] = true;
      // Blocking keeps edBrowserChange from writing the same path back into the list.
      const QSignalBlocker block(edBrowser[static_cast<size_t>(slot)]);
      edBrowser[static_cast<size_t>(slot)]->setText(Q(list->ExeName(i)));
    }
  }
  SetBrowserAvailability();
}

// Updates all six General-page browser boxes. In selection mode every box, slot 0 included, is
// disabled. An unavailable box is also unchecked, so its earlier state is lost. Slots 1 to 5 also
// get a 16x16 icon matching their availability.
void BrowsersPage::SetBrowserAvailability() {
  const IBrowserList* list = dialog_.Params ? dialog_.Params->Browsers : nullptr;
  GeneralPage& general = dialog_.General();
  for (size_t slot = 0; slot < 6; ++slot) {
    QCheckBox* box = general.cbBrowse_[slot];
    const bool available = browser_available_[slot] && !dialog_.SelectionMode;
    box->setEnabled(available);
    if (!available) box->setChecked(false);
    if (slot > 0 && list) {
      const QIcon icon = list->BrowserIcon(static_cast<TTargetBrowser>(slot), browser_available_[slot]);
      general.imgBrowser[slot]->setPixmap(icon.pixmap(16, 16));
    }
  }
}

// Runs on every keystroke. For example, emptying the Firefox edit gives an empty path, so that
// slot becomes unavailable and its General box is disabled and unchecked.
void BrowsersPage::edBrowserChange(int slot) {
  IBrowserList* list = dialog_.Params ? dialog_.Params->Browsers : nullptr;
  const std::u16string path = CleanExePath(U(edBrowser[static_cast<size_t>(slot)]->text()));
  // The shared list changes at once, so the path outlives a cancelled dialog.
  if (const int entry = EntryOf(list, slot); entry >= 0) list->SetExeName(entry, path);
  browser_available_[static_cast<size_t>(slot)] = !path.empty() && FileExists(path);
  SetBrowserAvailability();
}

// Opens a file chooser seeded with the current path. If its folder does not exist, the chooser
// starts with neither folder nor file.
void BrowsersPage::btnBrowserClick(int slot) {
  QLineEdit* edit = edBrowser[static_cast<size_t>(slot)];
  const std::u16string current = CleanExePath(U(edit->text()));
  std::u16string folder = ExtractFileDir(current);
  std::u16string file = current;
  if (!DirectoryExists(folder)) folder.clear(), file.clear();
  // Programs on this system carry no extension: the chooser offers every file.
  FileDialogSpec spec{QStringLiteral("Select browser executable file here"),
                      QStringLiteral("Executable files (*)|*"), Q(folder), Q(file)};
  const std::vector<QString> chosen = dialog_.Services().OpenFiles(&dialog_, spec, false);
  // Only the first choice is used. setText is not blocked, so edBrowserChange runs and updates the
  // list and availability.
  if (!chosen.empty()) edit->setText(chosen.front().trimmed());
}

// Asks the list to read each browser's path from the system and shows the paths it found. When at
// least one was read, LoadBrowserPaths refreshes every edit and box; when none was, nothing
// changes.
void BrowsersPage::btnReadBrowsersExeFromRegistryClick() {
  IBrowserList* list = dialog_.Params ? dialog_.Params->Browsers : nullptr;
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

// ---- Search && Replace ----

void SearchReplacePage::Load(TOpt& opt, const PageLoad&) { frmSearchReplaceEditor->LoadRules(opt.ReplacementRules); }

void SearchReplacePage::Store(TOpt& opt) { frmSearchReplaceEditor->SaveRules(opt.ReplacementRules); }

// ---- Batch ----

void BatchPage::Wire() {
  // Only the subfolder box has a handler; the other dependency goes through link_rules_.
  QObject::connect(cbIncludeSubfolders, &QCheckBox::toggled, &dialog_, [this] { cbIncludeSubfoldersClick(); });
}

// Loads the Batch page. When the page is not offered, nothing is touched.
void BatchPage::Load(TOpt& opt, const PageLoad& load) {
  // Only where the page is offered; folder processing is set up once, for the caller's
  // kind of item.
  if (!dialog_.BatchPageShown()) return;
  // Captions and the Folders group are set only on the first load. The three captions match the
  // three radio items, indexed by confirmation level 0 to 2.
  if (load.first_load) {
    for (int i = 0; i < 3; ++i)
      rgConfirmationSettings->SetItemText(i, Q(GetConfirmationLevelCaption(static_cast<TConfirmationLevel>(i))));
    // The caller's result info, when given, decides folder mode; otherwise load.directory_mode
    // does.
    gbDirectoryOptions->setEnabled(load.result_info ? load.result_info->IsFolder : load.directory_mode);
  }
  OptionsPage::Load(opt, load);
  // A disabled Folders group leaves its controls unloaded, and Store then leaves those options
  // unchanged.
  if (gbDirectoryOptions->isEnabled()) folder_bindings_.Load(opt);
  cbxInputEncoding->setCurrentIndex(IndexOfMsoEncoding(opt.InputEncoding, cbxInputEncoding));
}

// Stores the Batch page. Without the page, the confirmation level is forced to ask the user and
// nothing else is written.
void BatchPage::Store(TOpt& opt) {
  if (!dialog_.BatchPageShown()) {
    opt.ConfirmationLevel = TConfirmationLevel::clAskUser;
    return;
  }
  OptionsPage::Store(opt);
  if (gbDirectoryOptions->isEnabled()) folder_bindings_.Store(opt);
  opt.InputEncoding = GetMsoEncodingAt(cbxInputEncoding->currentIndex(), cbxInputEncoding);
}

// isEnabled is false when the Folders group is disabled, so keeping the folder structure is
// offered only for an enabled and checked subfolder box.
void BatchPage::cbIncludeSubfoldersClick() {
  cbPreserveDirStructure->setEnabled(cbIncludeSubfolders->isChecked() && cbIncludeSubfolders->isEnabled());
}

}  // namespace brv
