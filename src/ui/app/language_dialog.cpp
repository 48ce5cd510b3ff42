/*
 * Lists the available translations in a drop-down, shows the author, date, target program and
 * language id of the chosen one, and returns the chosen id. Items are added in the order of
 * languages_ with each LangId as item data, so a combo index is also an index into languages_,
 * which ShowDetails and SelectedLangId both rely on. The drop-down is marked as data so the
 * caption translator leaves the language names alone. SelectTranslation writes lang_id only when
 * the dialog ends with OK.
 */
#include "ui/app/language_dialog.h"

#include <unicode/uloc.h>

#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/messages.h"
#include "ui/app/app_messages.h"
#include "ui/app/caption_translator.h"
#include "ui/common/qt_text.h"

namespace brv {

namespace {

constexpr int kHelpContext = 31;

QLabel* BoldLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont f = label->font();
  f.setBold(true);
  label->setFont(f);
  return label;
}

// Day, month and four-digit year, in local time.
QString DateText(std::chrono::system_clock::time_point time) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
  return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("dd.MM.yyyy"));
}

}  // namespace

QString LanguageDisplayName(int lang_id) {
  char name[ULOC_FULLNAME_CAPACITY] = {};
  UErrorCode status = U_ZERO_ERROR;
  // ICU maps the numeric Windows language id to a locale name, for example 1031 to 'de_DE', which
  // is shown as 'German (Germany)'.
  uloc_getLocaleForLCID(static_cast<uint32_t>(lang_id), name, sizeof name, &status);
  const QLocale locale(QString::fromLatin1(name));
  // An id ICU does not know, or one whose locale has no language, is shown as 'Language ' and the
  // number.
  if (U_FAILURE(status) || !name[0] || locale.language() == QLocale::C)
    return QStringLiteral("Language %1").arg(lang_id);
  QString text = QLocale::languageToString(locale.language());
  // A language-only locale has no territory, so only the language is shown.
  if (locale.territory() != QLocale::AnyTerritory)
    text += QStringLiteral(" (") + QLocale::territoryToString(locale.territory()) + QLatin1Char(')');
  return text;
}

TfmTranslation::TfmTranslation(std::vector<TLanguageInfo> languages, int current, const TAppData& app,
                               bool restart_needed, QWidget* owner, IDialogServices* services)
    : BrvDialog(owner, services, kHelpContext), languages_(std::move(languages)), app_(app),
      restart_needed_(restart_needed) {
  EnsureAppMessages();
  setObjectName(QStringLiteral("fmTranslation"));
  setWindowTitle(QStringLiteral("Select translation"));
  auto* layout = new QVBoxLayout(this);
  auto* caption = new QLabel(QStringLiteral("&Translation language"), this);
  cbxTranslationLanguage = new QComboBox(this);
  MarkDataItems(cbxTranslationLanguage);
  cbxTranslationLanguage->setObjectName(QStringLiteral("cbxTranslationLanguage"));
  caption->setBuddy(cbxTranslationLanguage);
  layout->addWidget(caption);
  layout->addWidget(cbxTranslationLanguage);

  auto* details = new QFormLayout;
  lbAuthorText = new QLabel(this);
  lbDateText = new QLabel(this);
  lbProgramText = new QLabel(this);
  lbLangIdText = new QLabel(this);
  details->addRow(BoldLabel(QStringLiteral("Author:"), this), lbAuthorText);
  details->addRow(BoldLabel(QStringLiteral("Date:"), this), lbDateText);
  details->addRow(BoldLabel(QStringLiteral("For program:"), this), lbProgramText);
  details->addRow(BoldLabel(QStringLiteral("Language Id:"), this), lbLangIdText);
  layout->addLayout(details);
  layout->addStretch();

  auto* buttons = new QDialogButtonBox(this);
  btnOK = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  btnCancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  btnHelp = buttons->addButton(QStringLiteral("Help"), QDialogButtonBox::HelpRole);
  btnOK->setDefault(true);
  QFont bold = btnOK->font();
  bold.setBold(true);
  btnOK->setFont(bold);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(btnHelp, &QPushButton::clicked, this, [this] { HelpRequested(); });

  // Every available language by its name, in the manager's order; the current one chosen.
  for (const auto& l : languages_) {
    const QString name = LanguageDisplayName(l.LangId);
    // The built-in entry is its name followed by ' (built-in)'.
    cbxTranslationLanguage->addItem(l.BuiltIn() ? Q(msg_fmt("sBuiltInLanguageS", {U(name)})) : name, l.LangId);
  }
  // findData gives -1 when current is not listed, and max picks the first entry instead; with no
  // entries the combo stays at index -1.
  cbxTranslationLanguage->setCurrentIndex(std::max(0, cbxTranslationLanguage->findData(current)));
  // Connected after filling, so adding items does not call ShowDetails; it is called once below
  // for the initial choice.
  connect(cbxTranslationLanguage, &QComboBox::currentIndexChanged, this, [this] { ShowDetails(); });
  ShowDetails();
  setMinimumWidth(380);
}

int TfmTranslation::SelectedLangId() const {
  const int i = cbxTranslationLanguage->currentIndex();
  // With no selection the built-in id is returned.
  return i >= 0 && i < static_cast<int>(languages_.size()) ? languages_[static_cast<size_t>(i)].LangId
                                                          : kBuiltInLangId;
}

void TfmTranslation::ShowDetails() {
  const int i = cbxTranslationLanguage->currentIndex();
  // Index -1, from an empty list, leaves the detail labels blank.
  if (i < 0 || i >= static_cast<int>(languages_.size())) return;
  const TLanguageInfo& l = languages_[static_cast<size_t>(i)];
  if (l.BuiltIn()) {
    // The built-in language is ours, whatever any file says.
    lbLangIdText->setText(QString::number(kBuiltInLangId));
    lbDateText->setText(DateText(app_.FileDate));
    lbAuthorText->setText(QStringLiteral("Varnide Software"));
    lbProgramText->setText(Q(app_.Title));
  } else {
    lbLangIdText->setText(QString::number(l.LangId));
    lbDateText->setText(Q(l.LastModified));
    lbAuthorText->setText(Q(l.Author));
    lbProgramText->setText(Q(l.TargetApplication));
  }
}

bool TfmTranslation::CanClose(int) {
  // The result passed in is ignored: with restart_needed the warning comes whenever the base
  // dialog asks, and closing is never refused.
  if (restart_needed_)
    Services().MessageBox(this, Q(msg("sRestartToChangeLanguage")), AppTitle(), kMbOk | kMbIconWarning);
  return true;
}

bool SelectTranslation(QWidget* owner, const std::vector<TLanguageInfo>& languages, int current, const TAppData& app,
                       bool restart_needed, int& lang_id, IDialogServices* services) {
  TfmTranslation dialog(languages, current, app, restart_needed, owner, services);
  // lang_id is left untouched unless the dialog ends with mrOk.
  if (dialog.Services().RunModal(dialog) != mrOk) return false;
  lang_id = dialog.SelectedLangId();
  return true;
}

}  // namespace brv
