// The small editors the pages open: file lists, template data, file-name patterns, script
// fields, note options and alt-text rules; each loaded, checked and stored.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>
#include <Qsci/qsciscintilla.h>
#include <gtest/gtest.h>

#include "options/field_types.h"
#include "base/messages.h"
#include "ui/common/qt_text.h"
#include "ui/common/scripted_services.h"
#include "ui/options/editors/alt_text_editor.h"
#include "ui/options/editors/files_editor.h"
#include "ui/options/editors/filename_pattern_editor.h"
#include "ui/options/editors/note_options_editor.h"
#include "ui/options/editors/replace_rule_editor.h"
#include "ui/options/editors/script_fields_editor.h"
#include "ui/options/editors/template_data_editor.h"

namespace brv {
namespace {

using testing::ScriptedDialogServices;

// The edit holds five names, the second quoted because it contains a space. The script deletes
// three rows, adds one path from the queued open answer and moves it up. The result is a.css, the
// added path and e.css, written back with only the spaced path quoted.
TEST(FileListEditor, DelimitedTextAndTheList) {
  ScriptedDialogServices services;
  QLineEdit edit;
  edit.setText(QStringLiteral("a.css;\"with blank.css\";c.css;d.css;e.css"));
  // Queued before the call; it is consumed by btnAddClick inside the script.
  services.open_answers.push_back({QStringLiteral("/tmp/my styles.css")});
  services.modal_scripts.push_back([](QDialog& d) {
    auto& editor = dynamic_cast<TfmItemsEditor&>(d);
    TfrmFilesList& list = *editor.frmItems;
    ASSERT_EQ(list.Files.Count(), 5u);
    EXPECT_EQ(list.Files[1], u"with blank.css");
    EXPECT_EQ(list.gbMain->title(), QStringLiteral("Stylesheets"));
    // Rows 1 to 3 are selected with row 1 current. After the delete, a.css and e.css remain and
    // row 1 (now e.css, moved up into the gap) is selected.
    list.SelectRows({1, 2, 3}, 1);
    list.btnDeleteClick();
    EXPECT_EQ(list.Files.Count(), 2u);
    EXPECT_EQ(list.SelectedRows(), std::vector<int>{1});
    // Add appends the path as row 2; selecting it and moving it up puts it at row 1, between a.css
    // and e.css.
    list.btnAddClick();
    list.SelectRows({2}, 2);
    list.btnUpClick();
    EXPECT_EQ(list.Files[1], u"/tmp/my styles.css");
    d.accept();
  });
  // The spec's second string is the filter, which the check below reads back from the recorded
  // open call.
  EXPECT_TRUE(EditFileList(services, nullptr, &edit, FileDialogSpec{QStringLiteral("Add"), QStringLiteral("CSS|*.css")},
                           QStringLiteral("Stylesheets")));
  EXPECT_EQ(edit.text(), QStringLiteral("a.css;\"/tmp/my styles.css\";e.css"));
  EXPECT_EQ(services.Of("open")[0].caption, QStringLiteral("CSS|*.css"));
  // Parsing the written text again with the same delimiters gives 3 items, not 4, so the quoted
  // path with a space stays one entry.
  WideStringList back;
  back.SetDelimitedText(U(edit.text()), u';', u'"');
  EXPECT_EQ(back.Count(), 3u);

  // Cancel leaves the edit alone; an empty edit opens an empty list.
  edit.clear();
  // Queued for the next modal dialog, which is the second EditFileList call.
  services.modal_scripts.push_back([](QDialog& d) {
    EXPECT_EQ(dynamic_cast<TfmItemsEditor&>(d).frmItems->Files.Count(), 0u);
    d.reject();
  });
  // An empty spec and an empty title are accepted; rejecting the dialog makes the call return
  // false.
  EXPECT_FALSE(EditFileList(services, nullptr, &edit, {}, QString()));
  EXPECT_TRUE(edit.text().isEmpty());
}

// Covers how OK is enabled. An empty name disables it, and a new name enables it with an editable
// description. Picking item 0, a built-in template, disables it, checks cbBuiltIn and makes the
// description read-only.
TEST(TemplateDataEditor, NamesAndBuiltInTemplates) {
  ScriptedDialogServices services;
  TSettings settings;
  const std::u16string built_in = settings.Template(0).Opt().TemplateName;
  services.modal_scripts.push_back([&built_in](QDialog& d) {
    auto& e = dynamic_cast<TfmTemplateDataEditor&>(d);
    e.cbxTemplateName->setEditText(QString());
    EXPECT_FALSE(e.btnOK->isEnabled());
    e.cbxTemplateName->setEditText(QStringLiteral("New one"));
    EXPECT_TRUE(e.btnOK->isEnabled());
    EXPECT_FALSE(e.mmTemplateDescription->isReadOnly());
    e.cbxTemplateName->setCurrentIndex(0);
    EXPECT_FALSE(e.btnOK->isEnabled());
    EXPECT_TRUE(e.cbBuiltIn->isChecked());
    EXPECT_TRUE(e.mmTemplateDescription->isReadOnly());
    // The built-in name in another case is not an item, but OK refuses it.
    e.cbxTemplateName->setEditText(Q(built_in).toLower());
    EXPECT_TRUE(e.btnOK->isEnabled());
    // The refusal shows the sNoBuiltInTemplatesChange message and keeps the dialog open, so the
    // script has to reject it itself.
    e.btnOK->click();
    EXPECT_TRUE(d.isVisible());
    d.reject();
  });
  int index = -1;
  std::u16string name, description;
  // Returns false because the dialog was rejected; the message check that follows shows the
  // refusal happened at OK.
  EXPECT_FALSE(EditTemplateData(services, nullptr, settings, index, name, description));
  EXPECT_EQ(services.Of("message")[0].text, Q(msg("sNoBuiltInTemplatesChange")));

  // Replacing a user template asks first; the name in another case means that template.
  auto mine = std::make_unique<TOptTemplate>(&TOpt::StaticClassInfo());
  mine->Opt().TemplateName = u"Mine";
  settings.Templates().Add(std::move(mine));
  // The answers are consumed in order: the first OK gets No and the dialog stays open, the second
  // gets Yes and the dialog closes.
  services.message_answers = {kIdNo, kIdYes};
  services.modal_scripts.push_back([](QDialog& d) {
    auto& e = dynamic_cast<TfmTemplateDataEditor&>(d);
    e.cbxTemplateName->setEditText(QStringLiteral("MINE"));
    e.mmTemplateDescription->setPlainText(QStringLiteral("again"));
    e.btnOK->click();
    EXPECT_TRUE(d.isVisible());
    e.btnOK->click();
  });
  EXPECT_TRUE(EditTemplateData(services, nullptr, settings, index, name, description));
  // index points at the existing template, while name keeps the case the user typed.
  EXPECT_EQ(index, 6);
  EXPECT_EQ(name, u"MINE");
  EXPECT_EQ(description, u"again");
}

// Typed as a user types: the name keeps its case and Enter means OK.
TEST(TemplateDataEditor, ABuiltInNameTypedInAnotherCaseIsRefusedAtOk) {
  ScriptedDialogServices services;
  TSettings settings;
  // Checks the precondition that a built-in template with this name exists, without which the
  // refusal would not be exercised.
  ASSERT_GE(settings.IndexOfTemplate(u"NO FORMATTING"), 0);
  services.modal_scripts.push_back([](QDialog& d) {
    auto& e = dynamic_cast<TfmTemplateDataEditor&>(d);
    QLineEdit* name = e.cbxTemplateName->lineEdit();
    name->setFocus();
    // Typed key by key rather than set, and the check that follows confirms the combo does not
    // change the typed text to the item's case.
    QTest::keyClicks(name, QStringLiteral("no formatting"));
    EXPECT_EQ(e.cbxTemplateName->currentText().toStdString(), "no formatting");
    EXPECT_TRUE(e.btnOK->isEnabled());
    // Return acts as OK; the refusal keeps the dialog open and the typed text unchanged.
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(e.cbxTemplateName->currentText().toStdString(), "no formatting");
    d.reject();
  });
  int index = -1;
  std::u16string name, description;
  EXPECT_FALSE(EditTemplateData(services, nullptr, settings, index, name, description));
  // Exactly one message is shown, the refusal, and no question about replacing a template.
  ASSERT_EQ(services.Of("message").size(), 1u);
  EXPECT_EQ(services.Of("message")[0].text, Q(msg("sNoBuiltInTemplatesChange")));
}

// index starts at 6, the appended "Mine", and ends at -1 because "Others" matches no template.
TEST(TemplateDataEditor, ANewNameStartsWithoutTheDescriptionOfTheTemplateBefore) {
  ScriptedDialogServices services;
  TSettings settings;
  auto mine = std::make_unique<TOptTemplate>(&TOpt::StaticClassInfo());
  mine->Opt().TemplateName = u"Mine";
  mine->Description = u"Mine's words";
  settings.Templates().Add(std::move(mine));
  services.modal_scripts.push_back([](QDialog& d) {
    auto& e = dynamic_cast<TfmTemplateDataEditor&>(d);
    EXPECT_EQ(e.mmTemplateDescription->toPlainText().toStdString(), "Mine's words");
    QLineEdit* name = e.cbxTemplateName->lineEdit();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Other"));
    // Typing over the whole selected name with a name not in the list clears the description that
    // belonged to "Mine".
    EXPECT_EQ(e.mmTemplateDescription->toPlainText().toStdString(), "");
    // What the user writes for the new name stays while the name is still being typed.
    QTest::keyClicks(e.mmTemplateDescription, QStringLiteral("Other's words"));
    // Appending "s" while the name is still new keeps the user's text, so the stored name is
    // "Others".
    QTest::keyClicks(name, QStringLiteral("s"));
    EXPECT_EQ(e.mmTemplateDescription->toPlainText().toStdString(), "Other's words");
    e.btnOK->click();
  });
  int index = 6;
  std::u16string name, description;
  ASSERT_TRUE(EditTemplateData(services, nullptr, settings, index, name, description));
  EXPECT_EQ(index, -1);
  EXPECT_EQ(name, u"Others");
  EXPECT_EQ(description, u"Other's words");
}

// Spaces around the pattern are trimmed both when it is loaded and when it is stored.
TEST(FilenamePatternEditor, PatternAndMarkers) {
  ScriptedDialogServices services;
  std::u16string pattern = u"  part%PART_NUMBER%  ";
  bool ignore = false;
  services.modal_scripts.push_back([](QDialog& d) {
    auto& e = dynamic_cast<TfmPartFilenameEditor&>(d);
    EXPECT_EQ(e.edPartFilename->text(), QStringLiteral("part%PART_NUMBER%"));
    EXPECT_TRUE(e.cbIgnoreFilenameMarkers->isEnabled());
    e.edPartFilename->setText(QStringLiteral(" p%PART_NUMBER%.html "));
    e.cbIgnoreFilenameMarkers->setChecked(true);
    d.accept();
  });
  EXPECT_TRUE(EditFilenamePattern(services, nullptr, pattern, ignore, false));
  EXPECT_EQ(pattern, u"p%PART_NUMBER%.html");
  EXPECT_TRUE(ignore);
  // For picture names the switch is fixed and never changes.
  services.modal_scripts.push_back([](QDialog& d) {
    auto& e = dynamic_cast<TfmPartFilenameEditor&>(d);
    EXPECT_FALSE(e.cbIgnoreFilenameMarkers->isEnabled());
    e.cbIgnoreFilenameMarkers->setChecked(false);
    d.accept();
  });
  // The last argument true selects picture names; ignore stays true even though the script
  // unchecked the box.
  EXPECT_TRUE(EditFilenamePattern(services, nullptr, pattern, ignore, true));
  EXPECT_TRUE(ignore);
}

// Each field packs a type, a selectable flag and a checked flag. The list shows an "All" row
// first, then one row for each selectable field, giving 3 rows here.
TEST(ScriptFieldSelector, AllRowAndStoredList) {
  WideStringList fields;
  fields.Add(u"Note reference", PackFieldTypeItem(72, true, true));
  fields.Add(u"Hidden", PackFieldTypeItem(5, false, true));  // not selectable: no row, not kept
  fields.Add(u"Page", PackFieldTypeItem(33, true, true));
  ScriptedDialogServices services;
  services.modal_scripts.push_back([](QDialog& d) {
    auto& s = dynamic_cast<TfmJavaScriptFields&>(d);
    ASSERT_EQ(s.lvFields->topLevelItemCount(), 3);
    QTreeWidgetItem* all = s.lvFields->topLevelItem(0);
    EXPECT_EQ(all->checkState(0), Qt::Checked);
    EXPECT_EQ(s.lvFields->topLevelItem(1)->text(0), QStringLiteral("NOTEREF"));
    // Unchecking any field row unchecks "All", and checking "All" checks every field row again.
    s.lvFields->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(all->checkState(0), Qt::Unchecked);
    all->setCheckState(0, Qt::Checked);
    EXPECT_EQ(s.lvFields->topLevelItem(2)->checkState(0), Qt::Checked);
    // The final state is "Note reference" unchecked and "Page" checked. The stored list keeps only
    // selectable fields, in their order and with their types, each taking its checked flag from
    // its row.
    s.lvFields->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    d.accept();
  });
  EXPECT_TRUE(SelectJavaScriptFields(services, nullptr, fields));
  ASSERT_EQ(fields.Count(), 2u);
  int type = 0;
  bool selectable = false, checked = true;
  UnpackFieldTypeItem(fields.items[0].object, type, selectable, checked);
  EXPECT_EQ(type, 72);
  EXPECT_TRUE(selectable);
  EXPECT_FALSE(checked);
  UnpackFieldTypeItem(fields.items[1].object, type, selectable, checked);
  EXPECT_EQ(type, 33);
  EXPECT_TRUE(checked);
}

// OK stays disabled until something changes, and a change adds " *" to the title.
TEST(NoteOptionsEditor, OkNeedsAChangeAndValidValues) {
  ScriptedDialogServices services;
  TFootnoteOptions options;
  options.ReferringLinkName = u"fn%NUM%";
  services.message_answers = {kIdOk};
  services.modal_scripts.push_back([](QDialog& d) {
    auto& e = dynamic_cast<TfmFootnotesEndnotesOptions&>(d);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Footnote options"));
    EXPECT_FALSE(e.btnOK->isEnabled());
    // "no number" fails the check made at OK; the queued kIdOk answers the single message that
    // results.
    e.edLinkNamePattern->setText(QStringLiteral("no number"));
    EXPECT_TRUE(e.btnOK->isEnabled());
    EXPECT_TRUE(d.windowTitle().endsWith(QStringLiteral(" *")));
    e.btnOK->click();  // the check fails: stays open
    EXPECT_TRUE(d.isVisible());
    d.reject();
  });
  EXPECT_FALSE(EditFootnotesEndnotesOptions(services, nullptr, options, nullptr));
  EXPECT_EQ(options.ReferringLinkName, u"fn%NUM%");  // a refused OK and Cancel leave it alone
  EXPECT_EQ(services.Count("message"), 1u);

  services.modal_scripts.push_back([](QDialog& d) {
    auto& e = dynamic_cast<TfmFootnotesEndnotesOptions&>(d);
    // The defaults replace the link name pattern, and the backlink code set afterwards is kept on
    // top of them.
    e.btnSetDefaultValues->click();
    e.frmBacklinkCode->setText(QStringLiteral("<a href=\"#x\">back</a>"));
    e.btnOK->click();
  });
  EXPECT_TRUE(EditFootnotesEndnotesOptions(services, nullptr, options, nullptr));
  TFootnoteOptions defaults;
  EXPECT_EQ(options.ReferringLinkName, defaults.ReferringLinkName);
  EXPECT_EQ(options.BackLinkHTMLCode, u"<a href=\"#x\">back</a>");
}

// Two bold, any-italic, non-underlined rules, the second of them disabled. The check boxes are
// tri-state: bdBold shows as Checked and iAnyItalic as PartiallyChecked.
TEST(AltTextEditor, CopiesUntilOkAndTheDetails) {
  ObjectListOf<TParagraphTextMatchingCriteria> rules;
  for (const char16_t* caption : {u"first", u"second"}) {
    auto rule = std::make_unique<TParagraphTextMatchingCriteria>();
    rule->SetCriteria(caption, u".*", true, 1, TBoldness::bdBold, TItalicness::iAnyItalic,
                      TUnderliness::uNonUnderlined, 2);
    rules.Add(std::move(rule));
  }
  rules.At(1)->Enabled = false;
  ScriptedDialogServices services;
  services.modal_scripts.push_back([](QDialog& d) {
    auto& e = dynamic_cast<TfmAltTextMatchingCriteriaEditor&>(d);
    EXPECT_EQ(e.cbBoldness->checkState(), Qt::Checked);
    EXPECT_EQ(e.cbItalicness->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(e.edMatchingExpression->isEnabled());
    e.Select(1);  // a disabled rule shows its values, none can be changed
    EXPECT_FALSE(e.edMatchingExpression->isEnabled());
    EXPECT_FALSE(e.btnMoveSelDown->isEnabled());
    // Moving the disabled rule up makes it index 0; deleting it leaves "first" at index 0, still
    // selected.
    e.btnMoveSelUp->click();
    e.btnDeleteSel->click();
    EXPECT_EQ(e.SelectedIndex(), 0);
    e.btnDeleteSel->click();  // the last one: nothing selected, details off
    EXPECT_EQ(e.SelectedIndex(), -1);
    EXPECT_FALSE(e.btnDeleteSel->isEnabled());
    d.reject();
  });
  // The editor works on a copy, so Cancel leaves both rules and their order as they were.
  EXPECT_FALSE(EditAltTextMatchingCriteria(services, nullptr, rules));
  ASSERT_EQ(rules.Count(), 2u);  // Cancel: the caller's list as it was
  EXPECT_EQ(rules.At(0)->TemplateCaption, u"first");

  services.message_answers = {kIdOk};
  services.modal_scripts.push_back([](QDialog& d) {
    auto& e = dynamic_cast<TfmAltTextMatchingCriteriaEditor&>(d);
    // Accepting with an expression that does not compile shows the sWrongRegExpr message, answered
    // by the queued kIdOk.
    e.edMatchingExpression->setText(QStringLiteral("(unclosed"));
    e.accept();  // the expression does not compile: stays open
    EXPECT_TRUE(d.isVisible());
    e.edMatchingExpression->setText(QStringLiteral("Figure \\d+.*"));
    e.cbTruncateLongStrings->setChecked(true);
    e.seTruncateThreshold->setValue(40);
    // PartiallyChecked is stored as uAnyUnderlined.
    e.cbUnderliness->setCheckState(Qt::PartiallyChecked);
    e.accept();
  });
  EXPECT_TRUE(EditAltTextMatchingCriteria(services, nullptr, rules));
  EXPECT_EQ(services.Of("message")[0].caption, Q(msg("sWrongRegExpr")));
  EXPECT_EQ(rules.At(0)->GetMatchingPattern(), u"Figure \\d+.*");
  EXPECT_TRUE(rules.At(0)->TruncateLongStrings);
  EXPECT_EQ(rules.At(0)->TruncateThreshold, 40);
  EXPECT_EQ(rules.At(0)->Underlined, TUnderliness::uAnyUnderlined);
}

// Insert opens the replace-rule editor in alt-pattern mode, where the find field becomes the
// rule's caption and the replace field its expression. The new rule starts enabled with bdAnyBold.
TEST(AltTextEditor, AddingAndTheKeys) {
  ObjectListOf<TParagraphTextMatchingCriteria> rules;
  ScriptedDialogServices services;
  services.modal_scripts.push_back([&services](QDialog& d) {
    auto& e = dynamic_cast<TfmAltTextMatchingCriteriaEditor&>(d);
    // Queued from inside the outer script so that it is ready before the Insert key opens the
    // pattern editor.
    services.modal_scripts.push_back([](QDialog& p) {
      auto& pattern = dynamic_cast<TfmReplaceRuleEditor&>(p);
      EXPECT_EQ(p.windowTitle(), Q(msg("sEditingAltPattern")));
      pattern.edFindWhat->setText(QStringLiteral("Caption"));
      // With the expression still empty, OK shows sEmptyAltExpression and the editor stays open.
      pattern.btnOK->click();  // the expression is empty: refused
      EXPECT_TRUE(p.isVisible());
      pattern.edReplaceWith->setText(QStringLiteral("Fig.*"));
      pattern.btnOK->click();
    });
    QTest::keyClick(e.clbParagraphTextMatchingCriteria, Qt::Key_Insert);
    ASSERT_EQ(e.Rules.Count(), 1u);
    EXPECT_TRUE(e.Rules.At(0)->Enabled);
    EXPECT_EQ(e.Rules.At(0)->Boldness, TBoldness::bdAnyBold);
    // Ctrl+Space edits and does not toggle the check.
    services.modal_scripts.push_back([](QDialog& p) { p.reject(); });
    QTest::keyClick(e.clbParagraphTextMatchingCriteria, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(e.clbParagraphTextMatchingCriteria->item(0)->checkState(), Qt::Checked);
    // The three modal dialogs are the list editor, the editor opened by Insert and the one opened
    // by Ctrl+Space.
    EXPECT_EQ(services.Count("modal"), 3u);
    d.accept();
  });
  EXPECT_TRUE(EditAltTextMatchingCriteria(services, nullptr, rules));
  ASSERT_EQ(rules.Count(), 1u);
  EXPECT_EQ(rules.At(0)->TemplateCaption, u"Caption");
  EXPECT_EQ(rules.At(0)->GetMatchingPattern(), u"Fig.*");
  EXPECT_EQ(services.Of("message")[0].text, Q(msg("sEmptyAltExpression")));
}

}  // namespace
}  // namespace brv
