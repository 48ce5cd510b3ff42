// The last five pages: HTML Template, XML && Charset && PG, Browsers, Search && Replace and
// Batch.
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
#include <QVBoxLayout>
#include <Qsci/qsciscintilla.h>

#include "ui/options/editors/search_replace_frame.h"
#include "ui/app/caption_translator.h"
#include "ui/options/mso_encodings.h"
#include "ui/options/option_widgets.h"
#include "ui/options/options_dialog.h"

namespace brv {

QWidget* TQuadel::BuildTemplatePage() {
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
  edTemplate->setMarginWidth(1, 0);
  v->addWidget(edTemplate, 1);
  return page;
}

QWidget* TQuadel::BuildXMLPage() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  auto* form = new QFormLayout;
  cbxOutputFormat2 = new QComboBox(page);
  cbxOutputFormat2->addItems({QStringLiteral("HTML 4.01 Transitional"), QStringLiteral("XHTML 1.0 Transitional"),
                              QStringLiteral("HTML 5.0"), QStringLiteral("XHTML 2.0")});
  form->addRow(tr("Output &format:"), cbxOutputFormat2);
  cbxOutputEncoding = new QComboBox(page);
  cbxOutputEncoding->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  cbxOutputEncoding->setMinimumContentsLength(24);
  form->addRow(tr("Output &encoding:"), cbxOutputEncoding);
  stOutputEncoding = new QLabel(page);
  stOutputEncoding->setTextFormat(Qt::PlainText);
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
  return page;
}

QWidget* TQuadel::BuildBrowsersPage() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  auto* g = new QGridLayout;
  const char* names[6] = {"", "&Explorer:", "&Firefox:", "&Opera:", "&Chrome:", "&Safari:"};
  for (int i = 1; i < 6; ++i) {
    auto* edit = new QLineEdit(page);
    auto* label = new QLabel(tr(names[i]), page);
    label->setBuddy(edit);
    auto* button = new QPushButton(QStringLiteral("..."), page);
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
  return page;
}

QWidget* TQuadel::BuildSearchReplacePage() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  frmSearchReplaceEditor = new TfmSearchReplace(Services(), page);
  v->addWidget(frmSearchReplaceEditor);
  return page;
}

QWidget* TQuadel::BuildBatchPage() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  rgConfirmationSettings = new RadioGroup(
      tr("Existing output files"),
      {tr("Overwrite old files without prompting"), tr("Ask me what to do"), tr("Don't overwrite, don't convert such documents")},
      page);
  rgConfirmationSettings->setToolTip(
      tr("Existing files are overwritten without prompting: see \"Overwrite existing files\" on the General page."));
  popup_hint_controls_.push_back(rgConfirmationSettings);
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
  FillMsoEncodingComboBox(cbxInputEncoding, false);
  fl->addRow(cbSpecifyEncodingForInputDocs, cbxInputEncoding);
  v->addWidget(docs);
  v->addStretch();
  return page;
}

}  // namespace brv
