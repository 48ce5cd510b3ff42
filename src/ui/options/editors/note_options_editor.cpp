/*
 * Edits the link name and title patterns and the HTML snippets of footnotes or endnotes on a
 * working copy. The caller's options change only when CanClose accepts the values. showEvent fills
 * the controls from the copy and clears the change flag; the first edit after that marks the
 * caption modified and enables OK. CanClose stores the controls back into the copy, runs
 * CheckValues and keeps the dialog open with a message on failure. The three HTML editors hand Tab
 * and Return back to the dialog through the event filter.
 */
#include "ui/options/editors/note_options_editor.h"
#include "ui/common/brv_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <Qsci/qscilexerhtml.h>
#include <Qsci/qsciscintilla.h>

#include "ui/app/caption_translator.h"
#include "ui/common/qt_text.h"

namespace brv {

namespace {

// Builds an HTML code editor with no margins. The lexer takes the default font of the given
// highlighter when one is passed, and otherwise keeps its own.
QsciScintilla* CodeEditor(QWidget* parent, QsciLexer* highlighter) {
  auto* editor = new QsciScintilla(parent);
  editor->setUtf8(true);
  // No gutter; Return and Tab belong to the dialog (see the event filter).
  editor->setMarginWidth(0, 0);
  editor->setMarginWidth(1, 0);
  editor->setContextMenuPolicy(Qt::NoContextMenu);
  // The lexer is parented to the editor, so it is deleted along with it.
  auto* lexer = new QsciLexerHTML(editor);
  if (highlighter) lexer->setDefaultFont(highlighter->defaultFont());
  editor->setLexer(lexer);
  editor->setMinimumHeight(70);
  return editor;
}

}  // namespace

TfmFootnotesEndnotesOptions::TfmFootnotesEndnotesOptions(QWidget* owner, IDialogServices* services,
                                                         TFootnotesEndnotesOptions& options, QsciLexer* highlighter)
    : BrvDialog(owner, services, 28), options_(options) {
  // A working copy is created from the options' class info and filled by Assign. work_ owns it,
  // and every edit lands there until CanClose.
  std::unique_ptr<Persistent> copy = options.GetClassInfo().create();
  work_.reset(static_cast<TFootnotesEndnotesOptions*>(copy.release()));
  work_->Assign(options);
  setWindowTitle(tr("Footnotes/Endnotes options"));
  auto* v = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  form->setRowWrapPolicy(QFormLayout::WrapAllRows);
  edLinkNamePattern = new QLineEdit(this);
  edReferringTitle = new QLineEdit(this);
  edBacklinkName = new QLineEdit(this);
  edBacklinkTitle = new QLineEdit(this);
  form->addRow(tr("&Referring link name pattern"), edLinkNamePattern);
  form->addRow(tr("Referring link &Title pattern"), edReferringTitle);
  form->addRow(tr("Backlink &name pattern"), edBacklinkName);
  form->addRow(tr("Ba&cklink Title pattern"), edBacklinkTitle);
  frmReferringLinkCode = CodeEditor(this, highlighter);
  frmBacklinkCode = CodeEditor(this, highlighter);
  frmAdditionalBacklinkCode = CodeEditor(this, highlighter);
  form->addRow(tr("Referring link &HTML source code"), frmReferringLinkCode);
  form->addRow(tr("&Backlink HTML source code"), frmBacklinkCode);
  form->addRow(tr("&Additional backlink HTML source code"), frmAdditionalBacklinkCode);
  v->addLayout(form, 1);
  auto* buttons = new QDialogButtonBox(this);
  btnSetDefaultValues = buttons->addButton(tr("Set all values to default"), QDialogButtonBox::ResetRole);
  btnOK = buttons->addButton(QDialogButtonBox::Ok);
  auto* cancel = buttons->addButton(QDialogButtonBox::Cancel);
  auto* help = AddHelpButton(*buttons);
  QFont bold = btnOK->font();
  bold.setBold(true);
  btnOK->setFont(bold);
  btnOK->setDefault(true);
  // OK starts disabled, and only StateChanged enables it after a real edit.
  btnOK->setEnabled(false);
  connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(help, &QPushButton::clicked, this, [this] { HelpRequested(); });
  connect(btnSetDefaultValues, &QPushButton::clicked, this, &TfmFootnotesEndnotesOptions::btnSetDefaultValuesClick);
  v->addWidget(buttons);
  for (QLineEdit* e : {edLinkNamePattern, edReferringTitle, edBacklinkName, edBacklinkTitle})
    connect(e, &QLineEdit::textChanged, this, &TfmFootnotesEndnotesOptions::StateChanged);
  for (QsciScintilla* e : {frmReferringLinkCode, frmBacklinkCode, frmAdditionalBacklinkCode}) {
    connect(e, &QsciScintilla::textChanged, this, &TfmFootnotesEndnotesOptions::StateChanged);
    e->installEventFilter(this);
  }
  resize(467, 615);
}

TfmFootnotesEndnotesOptions::~TfmFootnotesEndnotesOptions() = default;

void TfmFootnotesEndnotesOptions::FillControls(const TFootnotesEndnotesOptions& from) {
  // While this flag is set, StateChanged ignores the textChanged signals that the setText calls
  // below raise.
  filling_ = true;
  edLinkNamePattern->setText(Q(from.ReferringLinkName));
  edReferringTitle->setText(Q(from.ReferringLinkTitle));
  edBacklinkName->setText(Q(from.BackLinkName));
  edBacklinkTitle->setText(Q(from.BacklinkTitle));
  frmReferringLinkCode->setText(Q(from.ReferringLinkHTMLCode));
  frmBacklinkCode->setText(Q(from.BackLinkHTMLCode));
  frmAdditionalBacklinkCode->setText(Q(from.AdditionalBackLinkHTMLCode));
  filling_ = false;
}

void TfmFootnotesEndnotesOptions::StoreControls(TFootnotesEndnotesOptions& into) const {
  into.ReferringLinkName = U(edLinkNamePattern->text());
  into.ReferringLinkTitle = U(edReferringTitle->text());
  into.BackLinkName = U(edBacklinkName->text());
  into.BacklinkTitle = U(edBacklinkTitle->text());
  into.ReferringLinkHTMLCode = U(frmReferringLinkCode->text());
  into.BackLinkHTMLCode = U(frmBacklinkCode->text());
  into.AdditionalBackLinkHTMLCode = U(frmAdditionalBacklinkCode->text());
}

void TfmFootnotesEndnotesOptions::showEvent(QShowEvent* event) {
  FillControls(*work_);
  setWindowTitle(TrCaption(Q(work_->GetNoteKind()) + tr(" options")));
  // Each show starts unchanged, because the controls were just refilled from the working copy.
  Changed = false;
  btnOK->setEnabled(false);
  BrvDialog::showEvent(event);
}

void TfmFootnotesEndnotesOptions::StateChanged() {
  if (filling_) return;
  // The caption mark and the enabling of OK happen only on the first change.
  if (!Changed) {
    MarkCaptionModified();
    btnOK->setEnabled(true);
  }
  Changed = true;
}

void TfmFootnotesEndnotesOptions::btnSetDefaultValuesClick() {
  // Defaults go into the working copy only; the caller's options stay as they were until OK.
  work_->SetDefault();
  FillControls(*work_);
  // FillControls suppressed the change signals, so the reset is marked as a change here, even when
  // the values were already the defaults.
  StateChanged();
}

bool TfmFootnotesEndnotesOptions::CanClose(int) {
  // The controls are stored into the working copy and checked. Only when CheckValues succeeds are
  // the values copied into the caller's options and the close allowed.
  StoreControls(*work_);
  std::u16string message;
  if (!work_->CheckValues(message)) {
    ShowErrorMessage(Services(), this, Q(message));
    return false;
  }
  options_.Assign(*work_);
  return true;
}

bool TfmFootnotesEndnotesOptions::eventFilter(QObject* watched, QEvent* event) {
  // This filter is installed on the three code editors, so their key presses pass through here
  // first.
  if (event->type() != QEvent::KeyPress) return BrvDialog::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  switch (key->key()) {
    case Qt::Key_Tab:
      // Tab moves the focus instead of inserting a tab character into the code.
      focusNextChild();
      return true;
    case Qt::Key_Backtab:
      focusPreviousChild();
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Return and Enter never insert a line break. They press OK when it is enabled and are
      // swallowed otherwise.
      if (btnOK->isEnabled()) btnOK->click();
      return true;
    default: return BrvDialog::eventFilter(watched, event);
  }
}

bool EditFootnotesEndnotesOptions(IDialogServices& services, QWidget* owner, TFootnotesEndnotesOptions& options,
                                  QsciLexer* highlighter) {
  TfmFootnotesEndnotesOptions editor(owner, &services, options, highlighter);
  // This returns true only when the dialog closed with OK, by which point CanClose has validated
  // the values and copied them into options.
  return services.RunModal(editor) == mrOk;
}

}  // namespace brv
