/*
 * Edits a replace rule's find and replace texts in a modal dialog. showEvent loads the rule's
 * texts into two line edits, and the first later change marks the editor Modified. CanClose checks
 * the texts, compiling a regular expression where the mode or the rule's search method calls for
 * it, and stores them only after every check passes. EditReplaceRule runs the dialog and reports
 * whether it closed with OK after an edit.
 */
#include "ui/options/editors/replace_rule_editor.h"
#include "ui/common/brv_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/regexpr.h"
#include "platform/strings.h"
#include "base/messages.h"
#include "ui/common/qt_text.h"
#include "ui/options/option_convert.h"

namespace brv {

TfmReplaceRuleEditor::TfmReplaceRuleEditor(QWidget* owner, IDialogServices* services, TReplaceItem& rule)
    : BrvDialog(owner, services, 25), rule_(rule) {
  setWindowTitle(tr("Replace rule editor"));
  auto* v = new QVBoxLayout(this);
  lbFindWhat = new QLabel(tr("&Expression to find"), this);
  edFindWhat = new QLineEdit(this);
  lbFindWhat->setBuddy(edFindWhat);
  lbReplaceWith = new QLabel(tr("&Replace with (leave blank to remove)"), this);
  edReplaceWith = new QLineEdit(this);
  lbReplaceWith->setBuddy(edReplaceWith);
  v->addWidget(lbFindWhat);
  v->addWidget(edFindWhat);
  v->addWidget(lbReplaceWith);
  v->addWidget(edReplaceWith);
  auto* buttons = new QDialogButtonBox(this);
  btnOK = buttons->addButton(QDialogButtonBox::Ok);
  btnCancel = buttons->addButton(QDialogButtonBox::Cancel);
  auto* help = AddHelpButton(*buttons);
  btnOK->setDefault(true);
  connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(help, &QPushButton::clicked, this, [this] { HelpRequested(); });
  v->addStretch();
  v->addWidget(buttons);
  setMinimumWidth(440);
  // Any text change counts as an edit, even one that restores the old text.
  connect(edFindWhat, &QLineEdit::textChanged, this, &TfmReplaceRuleEditor::Edited);
  connect(edReplaceWith, &QLineEdit::textChanged, this, &TfmReplaceRuleEditor::Edited);
}

void TfmReplaceRuleEditor::showEvent(QShowEvent* event) {
  // setText emits textChanged, and with loading_ set Edited ignores it, so filling the fields is
  // not an edit. The fields are filled again each time the dialog is shown.
  loading_ = true;
  edFindWhat->setText(Q(rule_.FindText()));
  edReplaceWith->setText(Q(rule_.ReplaceText));
  loading_ = false;
  BrvDialog::showEvent(event);
}

void TfmReplaceRuleEditor::Edited() {
  if (loading_) return;
  // The caption is marked only on the first edit.
  if (!Modified) MarkCaptionModified();
  Modified = true;
}

bool TfmReplaceRuleEditor::CanClose(int) {
  const std::u16string find = U(edFindWhat->text());
  const std::u16string replace = U(edReplaceWith->text());
  if (find.empty()) {
    ShowErrorMessage(Services(), this, Q(msg(AltMode ? "sEmptyPattern" : "sEmptyExpression")));
    return false;
  }
  // Only alternative mode needs the second text; in normal mode an empty replacement removes what
  // is found.
  if (AltMode && replace.empty()) {
    ShowErrorMessage(Services(), this, Q(msg("sEmptyAltExpression")));
    return false;
  }
  if (AltMode) {
    // The expression is compiled as soon as the pattern takes it: refuse one that would not.
    RegExprW probe(replace);
    try {
      probe.compile();
    } catch (const RegExprError& e) {
      Services().MessageBox(this, Q(from_utf8(e.what())), Q(msg("sWrongRegExpr")), kMbOk | kMbIconError);
      return false;
    }
  }
  // The new find text is tried on a copy, so the rule stays untouched if the user backs out. No is
  // the default button, and both No and Cancel keep the dialog open.
  if (!AltMode && rule_.SearchMethod == TSearchMethod::smPerlRegExp) {
    TReplaceItem probe;
    probe.Assign(rule_);
    probe.SetFindText(find);
    if (std::optional<std::u16string> error = RuleCompileError(probe)) {
      const QString text = Q(*error) + u'\n' + Q(msg("sProceedAnyway"));
      if (Services().MessageBox(this, text, AppTitle(), kMbYesNoCancel | kMbIconError | kMbDefButton2) != kIdYes)
        return false;
    }
  }
  rule_.SetFindText(find);
  rule_.ReplaceText = replace;
  return true;
}

bool EditReplaceRule(IDialogServices& services, QWidget* owner, TReplaceItem& rule) {
  TfmReplaceRuleEditor editor(owner, &services, rule);
  // OK without any edit gives false, although CanClose has stored the unchanged texts.
  return services.RunModal(editor) == mrOk && editor.Modified;
}

}  // namespace brv
