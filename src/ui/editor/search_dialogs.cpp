/*
 * Builds and runs three modal editor dialogs: find/replace, go to line, and the choice of an
 * encoding. Each constructor lays out its widgets in code and fills them from the settings or
 * value it receives; each entry function runs its dialog with exec and reports the result. The
 * find/replace and go-to-line dialogs override done, so OK is checked first: bad input shows an
 * error and keeps the dialog open, and only accepted input is written back into the caller's
 * settings. Find/replace has two parallel pages; only the page active on OK or Replace All is
 * stored, and its index goes back to the caller.
 */
#include "ui/editor/search_dialogs.h"
#include "ui/common/brv_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

#include "services/codepages.h"
#include "base/messages.h"
#include "ui/app/caption_translator.h"
#include "ui/editor/editor_services.h"

namespace brv {

namespace {

// Help context the find/replace dialog passes to ShowHelp, from both its Help button and F1.
constexpr int kSearchHelpContext = 23;
// Help context the encoding dialog passes to ShowHelp from its button box's Help button.
constexpr int kEncodingHelpContext = 19;

// Converts the UTF-16 strings used by the settings into QString for the widgets.
QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }

// True when option o's bit is set in the packed option word; e.g. a word built from
// SetBit(soMoveBack) alone answers true for soMoveBack and false for every other option. The
// overload below does the same for replace options.
bool Has(uint32_t set, TSearchOption o) { return set & SetBit(o); }
bool Has(uint32_t set, TReplaceOption o) { return set & SetBit(o); }

// Lists the history entries in order as the combo's items, then puts text in the edit field;
// setting the edit text last keeps the first item, which becomes current on the first addItem,
// from replacing it.
void FillCombo(QComboBox* combo, const WideStringList& history, const std::u16string& text) {
  combo->clear();
  for (const auto& item : history.items) combo->addItem(Q(item.text));
  combo->setEditText(Q(text));
}

// Stacks the widgets in a titled group box; once the layout is installed the box is their parent,
// so each group's radio buttons are exclusive only among themselves.
QGroupBox* Group(const QString& title, std::initializer_list<QWidget*> widgets) {
  auto* box = new QGroupBox(title);
  auto* layout = new QVBoxLayout(box);
  for (QWidget* w : widgets) layout->addWidget(w);
  return box;
}

// Shows the button in bold and makes it the dialog's default button, the one Enter presses.
void BoldDefault(QPushButton* b) {
  QFont f = b->font();
  f.setBold(true);
  b->setFont(f);
  b->setDefault(true);
}

// One page of the find/replace dialog: the combos on top, the four groups below.
struct PageControls {
  // prompt is created only for the Replace page; on the Find page it stays null.
  QCheckBox *case_sensitive, *whole_words, *regex, *prompt = nullptr;
  QRadioButton *forward, *backward, *global, *selected, *from_cursor, *entire;
};

// Builds one tab: a row per (label, combo) pair, label in column 0 and combo across columns 1-3,
// then Options beside Direction and Scope beside Origin, each group two columns wide. The created
// controls come back through c so the caller can keep pointers to them; the stretch on the row
// after the groups keeps everything at the top when the dialog grows.
QWidget* BuildPage(std::initializer_list<std::pair<QString, QComboBox*>> combos, PageControls& c, bool with_prompt) {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  int row = 0;
  for (const auto& [label, combo] : combos) {
    auto* l = new QLabel(label);
    // The buddy lets the label's & mnemonic move focus to its combo.
    l->setBuddy(combo);
    combo->setEditable(true);
    // NoInsert keeps Enter from adding typed text to the list; the items come only from the stored
    // history.
    combo->setInsertPolicy(QComboBox::NoInsert);
    grid->addWidget(l, row, 0);
    grid->addWidget(combo, row, 1, 1, 3);
    ++row;
  }
  c.case_sensitive = new QCheckBox(QObject::tr("&Case sensitive"));
  c.whole_words = new QCheckBox(QObject::tr("&Whole words only"));
  c.regex = new QCheckBox(QObject::tr("Regular e&xpressions"));
  if (with_prompt) c.prompt = new QCheckBox(QObject::tr("&Prompt on replace"));
  c.forward = new QRadioButton(QObject::tr("Forwar&d"));
  c.backward = new QRadioButton(QObject::tr("&Backward"));
  c.global = new QRadioButton(QObject::tr("&Global"));
  c.selected = new QRadioButton(QObject::tr("&Selected text"));
  c.from_cursor = new QRadioButton(QObject::tr("&From cursor"));
  c.entire = new QRadioButton(QObject::tr("&Entire scope"));
  // Only the Replace page gets the fourth option, Prompt on replace.
  QGroupBox* options = with_prompt ? Group(QObject::tr("Options"), {c.case_sensitive, c.whole_words, c.regex, c.prompt})
                                   : Group(QObject::tr("Options"), {c.case_sensitive, c.whole_words, c.regex});
  grid->addWidget(options, row, 0, 1, 2);
  grid->addWidget(Group(QObject::tr("Direction"), {c.forward, c.backward}), row, 2, 1, 2);
  ++row;
  grid->addWidget(Group(QObject::tr("Scope"), {c.global, c.selected}), row, 0, 1, 2);
  grid->addWidget(Group(QObject::tr("Origin"), {c.from_cursor, c.entire}), row, 2, 1, 2);
  grid->setRowStretch(row + 1, 1);
  return page;
}

}  // namespace

// ---- Find/replace ----

TfmSearchReplaceDlg::TfmSearchReplaceDlg(TSearchReplaceSettings& settings, int page, bool read_only,
                                         IEditorServices& services, QWidget* parent)
    : QDialog(parent), settings_(settings), services_(services) {
  MarkAddInWindow(this);
  setWindowTitle(tr("Find/Replace Text"));
  resize(432, 336);
  cbxSearchText = new QComboBox;
  cbxReplaceSearchText = new QComboBox;
  cbxReplaceText = new QComboBox;
  // Value-initialised, so every pointer starts null, including prompt on the Find page.
  PageControls find{}, replace{};
  pcSearchReplace = new QTabWidget;
  // Tab index 0 is Find and 1 is Replace; PageChanged, showEvent, done and Store all test
  // currentIndex() == 1 to mean Replace.
  pcSearchReplace->addTab(BuildPage({{tr("&Text to find:"), cbxSearchText}}, find, false), tr("&1. Find"));
  pcSearchReplace->addTab(
      BuildPage({{tr("&Text to find:"), cbxReplaceSearchText}, {tr("&Replace with:"), cbxReplaceText}}, replace, true),
      tr("&2. Replace"));
  // The pages' controls are copied into named members so Load and Store can reach them after
  // BuildPage returns.
  cbSearchCaseSensitive = find.case_sensitive;
  cbSearchWholeWords = find.whole_words;
  cbSearchRegularExpressions = find.regex;
  rbSearchForward = find.forward;
  rbSearchBackward = find.backward;
  rbSearchGlobal = find.global;
  rbSearchSelectedText = find.selected;
  rbSearchFromCursor = find.from_cursor;
  rbSearchEntireScope = find.entire;
  cbReplaceCaseSensitive = replace.case_sensitive;
  cbReplaceWholeWords = replace.whole_words;
  cbReplaceRegularExpressions = replace.regex;
  cbPromptOnReplace = replace.prompt;
  rbReplaceForward = replace.forward;
  rbReplaceBackward = replace.backward;
  rbReplaceGlobal = replace.global;
  rbReplaceSelectedText = replace.selected;
  rbReplaceFromCursor = replace.from_cursor;
  rbReplaceEntireScope = replace.entire;

  btnOK = new QPushButton(tr("OK"));
  BoldDefault(btnOK);
  btnCancel = new QPushButton(tr("Cancel"));
  btnHelp = new QPushButton(tr("&Help"));
  btnReplaceAll = new QPushButton(tr("Replace &All"));
  // All three buttons go through the overridden done, so OK and Replace All are checked before the
  // dialog closes.
  connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  // Replace All closes with its own result code, which done and ShowSearchReplaceDialog treat like
  // OK and Store turns into roReplaceAll.
  connect(btnReplaceAll, &QPushButton::clicked, this, [this] { done(kReplaceAllResult); });
  connect(btnHelp, &QPushButton::clicked, this, [this] { services_.Dialogs().ShowHelp(this, kSearchHelpContext); });
  // F1 opens the same help as the Help button.
  auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(f1, &QShortcut::activated, this, [this] { services_.Dialogs().ShowHelp(this, kSearchHelpContext); });

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnReplaceAll);
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  buttons->addWidget(btnHelp);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pcSearchReplace);
  layout->addLayout(buttons);

  // Load runs before the page is chosen, since in read-only mode it hides the Replace tab. The
  // index is 1 only for page == 1 when editable; e.g. page 1 with read_only gives 0, and page 2
  // gives 0.
  Load(read_only);
  pcSearchReplace->setCurrentIndex(read_only ? 0 : (page == 1 ? 1 : 0));
  // Connected after setCurrentIndex, so the call above triggers nothing; PageChanged is then
  // called once by hand to set Replace All's enabled state for the starting page.
  connect(pcSearchReplace, &QTabWidget::currentChanged, this, [this] { PageChanged(); });
  PageChanged();
}

// Copies the stored options into the controls. Each radio pair is set from one bit: a set bit
// picks the second button, a clear bit the first, so every group starts with exactly one checked
// button.
void TfmSearchReplaceDlg::Load(bool read_only) {
  const auto& s = settings_.SearchSettings;
  cbSearchCaseSensitive->setChecked(Has(s.SearchOptions, TSearchOption::soCaseSensitive));
  cbSearchWholeWords->setChecked(Has(s.SearchOptions, TSearchOption::soWholeWords));
  cbSearchRegularExpressions->setChecked(Has(s.SearchOptions, TSearchOption::soRegularExpressions));
  (Has(s.SearchOptions, TSearchOption::soOnlySelection) ? rbSearchSelectedText : rbSearchGlobal)->setChecked(true);
  (Has(s.SearchOptions, TSearchOption::soMoveBack) ? rbSearchBackward : rbSearchForward)->setChecked(true);
  (Has(s.SearchOptions, TSearchOption::soEntireScope) ? rbSearchEntireScope : rbSearchFromCursor)->setChecked(true);
  // The Find page's combo gets the search history and the current search text.
  FillCombo(cbxSearchText, s.SearchHistory, s.SearchText());
  // Read-only: the Replace tab is hidden and disabled, its text loses the & mnemonic, and the
  // replace settings are not loaded into its controls.
  if (read_only) {
    pcSearchReplace->setTabVisible(1, false);
    pcSearchReplace->widget(1)->setEnabled(false);
    pcSearchReplace->setTabText(1, tr("2. Replace"));
    return;
  }
  const auto& r = settings_.ReplaceSettings;
  cbReplaceCaseSensitive->setChecked(Has(r.ReplaceOptions, TReplaceOption::roCaseSensitive));
  cbReplaceWholeWords->setChecked(Has(r.ReplaceOptions, TReplaceOption::roWholeWords));
  cbReplaceRegularExpressions->setChecked(Has(r.ReplaceOptions, TReplaceOption::roRegularExpressions));
  cbPromptOnReplace->setChecked(Has(r.ReplaceOptions, TReplaceOption::roPromptOnReplace));
  (Has(r.ReplaceOptions, TReplaceOption::roOnlySelection) ? rbReplaceSelectedText : rbReplaceGlobal)->setChecked(true);
  (Has(r.ReplaceOptions, TReplaceOption::roMoveBack) ? rbReplaceBackward : rbReplaceForward)->setChecked(true);
  (Has(r.ReplaceOptions, TReplaceOption::roEntireScope) ? rbReplaceEntireScope : rbReplaceFromCursor)->setChecked(true);
  // The Replace page keeps its own search history and text, apart from the Find page's.
  FillCombo(cbxReplaceText, r.ReplaceHistory, r.ReplaceText());
  FillCombo(cbxReplaceSearchText, r.SearchHistory, r.SearchText());
}

// Replace All is enabled only while the Replace page is current.
void TfmSearchReplaceDlg::PageChanged() { btnReplaceAll->setEnabled(pcSearchReplace->currentIndex() == 1); }

// After the base class shows the dialog, the active page's search text is selected and focused, so
// typing replaces it.
void TfmSearchReplaceDlg::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  QComboBox* combo = pcSearchReplace->currentIndex() == 1 ? cbxReplaceSearchText : cbxSearchText;
  combo->lineEdit()->selectAll();
  combo->setFocus();
}

// Validates and stores on OK or Replace All; any other result closes without touching the
// settings.
void TfmSearchReplaceDlg::done(int result) {
  if (result == mrOk || result == kReplaceAllResult) {
    const bool replace_page = pcSearchReplace->currentIndex() == 1;
    const QComboBox* combo = replace_page ? cbxReplaceSearchText : cbxSearchText;
    // An empty search text shows an error and returns without calling QDialog::done, so the dialog
    // stays open. Text made only of spaces is not empty and passes.
    if (combo->currentText().isEmpty()) {
      EditorMessage(services_, this, msg("sBlankSearchString"), kMbOk | kMbIconError);
      return;
    }
    // Stored only after the check, so a refused OK leaves the settings unchanged.
    Store(result == kReplaceAllResult);
  }
  QDialog::done(result);
}

// Writes only the active page's controls back. The option word is assigned whole, so bits with no
// control here end up clear; e.g. Backward and Selected text checked with nothing else gives
// soMoveBack | soOnlySelection.
void TfmSearchReplaceDlg::Store(bool replace_all) {
  // Gives the option's bit when on is true, else 0, so the results can be OR-ed together.
  auto bit = [](bool on, auto option) { return on ? static_cast<uint32_t>(SetBit(option)) : 0u; };
  // Any page other than index 1 is stored as Find.
  if (pcSearchReplace->currentIndex() != 1) {
    used_page_ = 0;
    auto& s = settings_.SearchSettings;
    s.SearchOptions = bit(cbSearchCaseSensitive->isChecked(), TSearchOption::soCaseSensitive) |
                      bit(cbSearchWholeWords->isChecked(), TSearchOption::soWholeWords) |
                      bit(cbSearchRegularExpressions->isChecked(), TSearchOption::soRegularExpressions) |
                      bit(rbSearchSelectedText->isChecked(), TSearchOption::soOnlySelection) |
                      bit(rbSearchBackward->isChecked(), TSearchOption::soMoveBack) |
                      bit(rbSearchEntireScope->isChecked(), TSearchOption::soEntireScope);
    s.SetSearchText(cbxSearchText->currentText().toStdU16String());
    return;
  }
  // used_page_ is set only in Store, so it keeps its default 0 unless OK or Replace All was
  // accepted.
  used_page_ = 1;
  auto& r = settings_.ReplaceSettings;
  // roReplaceAll is set only when leaving through Replace All; OK clears it.
  r.ReplaceOptions = bit(cbReplaceCaseSensitive->isChecked(), TReplaceOption::roCaseSensitive) |
                     bit(cbReplaceWholeWords->isChecked(), TReplaceOption::roWholeWords) |
                     bit(cbReplaceRegularExpressions->isChecked(), TReplaceOption::roRegularExpressions) |
                     bit(cbPromptOnReplace->isChecked(), TReplaceOption::roPromptOnReplace) |
                     bit(rbReplaceSelectedText->isChecked(), TReplaceOption::roOnlySelection) |
                     bit(rbReplaceBackward->isChecked(), TReplaceOption::roMoveBack) |
                     bit(rbReplaceEntireScope->isChecked(), TReplaceOption::roEntireScope) |
                     bit(replace_all, TReplaceOption::roReplaceAll);
  r.SetReplaceText(cbxReplaceText->currentText().toStdU16String());
  r.SetSearchText(cbxReplaceSearchText->currentText().toStdU16String());
}

// page is in and out: it picks the starting tab and, after OK or Replace All, becomes the page
// that was used; Cancel leaves it as passed. Returns the dialog's result code.
int ShowSearchReplaceDialog(TSearchReplaceSettings& settings, int& page, bool read_only, IEditorServices& services,
                            QWidget* parent) {
  TfmSearchReplaceDlg dlg(settings, page, read_only, services, parent);
  const int result = dlg.exec();
  if (result == mrOk || result == kReplaceAllResult) page = dlg.UsedPage();
  return result;
}

// ---- Go to line ----

TfmGoToLineNumber::TfmGoToLineNumber(TLineNumberSettings& settings, int base_line, int line_count,
                                     IEditorServices& services, QWidget* parent)
    : QDialog(parent), settings_(settings), services_(services), base_line_(base_line), line_count_(line_count) {
  MarkAddInWindow(this);
  setWindowTitle(tr("Go To Line Number..."));
  resize(324, 103);
  cbxNewLineNumber = new QComboBox;
  // Editable with NoInsert, as on the find pages, so the list holds only the stored history.
  cbxNewLineNumber->setEditable(true);
  cbxNewLineNumber->setInsertPolicy(QComboBox::NoInsert);
  auto* label = new QLabel(tr("&Enter new line number:"));
  label->setBuddy(cbxNewLineNumber);
  auto* ok = new QPushButton(tr("OK"));
  BoldDefault(ok);
  auto* cancel = new QPushButton(tr("Cancel"));
  connect(ok, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
  layout->addWidget(cbxNewLineNumber);
  layout->addLayout(buttons);

  // The history fills the list; the edit field starts at the current position, as "line" or "line,
  // pos" when pos is nonzero: CurLine 42 with CurPos 7 gives "42, 7", with CurPos 0 just "42".
  for (const auto& item : settings.LineHistory.items) cbxNewLineNumber->addItem(Q(item.text));
  QString current = QString::number(settings.CurLine);
  if (settings.CurPos != 0) current += QStringLiteral(", ") + QString::number(settings.CurPos);
  cbxNewLineNumber->setEditText(current);
}

// Parses "line" or "line, column" and keeps the dialog open with an error message until the line
// is in range; other results close at once.
void TfmGoToLineNumber::done(int result) {
  if (result != mrOk) {
    QDialog::done(result);
    return;
  }
  // Shows the message and returns without closing, so every failure path leaves the dialog open.
  auto fail = [this](const std::u16string& text) {
    EditorMessage(services_, this, text, kMbOk | kMbIconError);
  };
  const QString text = cbxNewLineNumber->currentText().trimmed();
  // Surrounding spaces are trimmed first, so a blank field gets the enter-a-line-number message.
  if (text.isEmpty()) return fail(msg("sEnterLineNumber"));
  // Only the first comma splits; everything after it, further commas included, must parse as the
  // column.
  const qsizetype comma = text.indexOf(QLatin1Char(','));
  const QString line_text = (comma < 0 ? text : text.left(comma)).trimmed();
  // Without a comma the column defaults to 0.
  const QString column_text = comma < 0 ? QStringLiteral("0") : text.mid(comma + 1).trimmed();
  bool line_ok = false, column_ok = false;
  const int line = line_text.toInt(&line_ok);
  const int column = column_text.toInt(&column_ok);
  // toInt fails on non-digit text, on an empty part such as "12," and on numbers outside int, all
  // giving the same message.
  if (!line_ok || !column_ok) return fail(msg("sEnterLineFull"));
  // Highest allowed line: with base 1 and 100 lines it is 100, with base 0 it is 99. With 0 lines
  // last is base_line_ - 1, so every line is refused.
  const int last = line_count_ + base_line_ - 1;
  if (line < base_line_ || line > last) return fail(msg_fmt("sEnterLineRange", {base_line_, last}));
  // Only the line is range-checked; the column is stored as parsed.
  settings_.CurLine = line;
  settings_.CurPos = column;
  settings_.AddCurrentLineToHistory();
  QDialog::done(result);
}

// True only for OK, which done lets through only after writing the new line and column.
bool ShowGoToLineDialog(TLineNumberSettings& settings, int base_line, int line_count, IEditorServices& services,
                        QWidget* parent) {
  TfmGoToLineNumber dlg(settings, base_line, line_count, services, parent);
  return dlg.exec() == mrOk;
}

// ---- Encoding ----

TfmEncodingSelection::TfmEncodingSelection(std::uint32_t encoding, IEditorServices& services, QWidget* parent)
    : QDialog(parent) {
  MarkAddInWindow(this);
  setWindowTitle(tr("Select encoding"));
  resize(385, 167);
  cbxOutputEncoding = new QComboBox;
  MarkDataItems(cbxOutputEncoding);
  // Each item shows a code page's text and carries its value as item data, which Selected reads
  // back.
  for (const auto& cp : GetInstalledCodePages()) cbxOutputEncoding->addItem(Q(cp.text), QVariant::fromValue(cp.value));
  auto* label = new QLabel(tr("Output &Encoding"));
  label->setBuddy(cbxOutputEncoding);
  stOutputEncoding = new QLabel;
  // The sunken label under the combo shows the selected encoding's name.
  stOutputEncoding->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  stOutputEncoding->setWordWrap(true);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  AddHelpButton(*box);
  BoldDefault(box->button(QDialogButtonBox::Ok));
  connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(box, &QDialogButtonBox::helpRequested, this, [this, &services] { services.Dialogs().ShowHelp(this, kEncodingHelpContext); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
  layout->addWidget(cbxOutputEncoding);
  layout->addWidget(stOutputEncoding);
  layout->addStretch();
  layout->addWidget(box);
  // Keeps the name label in step with the user's changes.
  connect(cbxOutputEncoding, &QComboBox::currentIndexChanged, this, [this] { UpdateName(); });

  // 0 is replaced by the system ANSI code page, which is then preselected.
  if (encoding == 0) encoding = static_cast<std::uint32_t>(SystemAnsiCodePage());
  // A negative index clears the selection; Selected then gives 0 and the label stays blank.
  cbxOutputEncoding->setCurrentIndex(IndexOfInstalledCodePage(encoding));
  // Called by hand because setCurrentIndex emits nothing when the index does not change, as when
  // the first item, already current after the first addItem, is chosen.
  UpdateName();
}

std::uint32_t TfmEncodingSelection::Selected() const {
  // 0 when nothing is selected, else the code page value stored with the item.
  return cbxOutputEncoding->currentIndex() < 0 ? 0 : cbxOutputEncoding->currentData().toUInt();
}

// Shows the name of the selected encoding, or clears the label when none is selected.
void TfmEncodingSelection::UpdateName() {
  stOutputEncoding->setText(cbxOutputEncoding->currentIndex() < 0 ? QString()
                                                                  : Q(EncodingNameText(Selected())));
}

// Returns false and leaves encoding unchanged on Cancel. On OK it writes the selection back, but
// with no selection it keeps the old value and still returns true.
bool SelectEncoding(std::uint32_t& encoding, IEditorServices& services, QWidget* parent) {
  TfmEncodingSelection dlg(encoding, services, parent);
  if (dlg.exec() != QDialog::Accepted) return false;
  if (dlg.cbxOutputEncoding->currentIndex() >= 0) encoding = dlg.Selected();
  return true;
}

}  // namespace brv
