#pragma once
// TfmTranslation, "Select translation": the installed translations with their author,
// date, program and language identifier; the choice the user confirms.
#include <vector>

#include "platform/app_data.h"
#include "services/language_manager.h"
#include "ui/common/brv_dialog.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace brv {

// "German (Germany)" for 1031, from the language identifier through the locale it names.
QString LanguageDisplayName(int lang_id);

class TfmTranslation : public BrvDialog {
  Q_OBJECT
 public:
  // `restart_needed`: the interface changes only after a restart, and OK says so.
  TfmTranslation(std::vector<TLanguageInfo> languages, int current, const TAppData& app, bool restart_needed,
                 QWidget* owner, IDialogServices* services = nullptr);

  int SelectedLangId() const;

  QComboBox* cbxTranslationLanguage = nullptr;
  QLabel* lbAuthorText = nullptr;
  QLabel* lbDateText = nullptr;
  QLabel* lbProgramText = nullptr;
  QLabel* lbLangIdText = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnHelp = nullptr;

 protected:
  bool CanClose(int result) override;

 private:
  void ShowDetails();
  std::vector<TLanguageInfo> languages_;
  TAppData app_;
  bool restart_needed_;
};

// Runs the dialog; true with the chosen identifier when confirmed.
bool SelectTranslation(QWidget* owner, const std::vector<TLanguageInfo>& languages, int current, const TAppData& app,
                       bool restart_needed, int& lang_id, IDialogServices* services = nullptr);

}  // namespace brv
