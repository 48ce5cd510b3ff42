#pragma once
// Asks for the name and description under which the current options are saved as a
// conversion template; an existing user template may be chosen to be replaced, a built-in
// one never.
#include <string>

#include "options/settings.h"
#include "ui/common/brv_dialog.h"

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;

namespace brv {

// Fills Combo with the template names in list order and selects SelectName (compared
// without regard to case; nothing selected when empty or unknown). Signals are held back:
// the caller runs its change handler.
void FillTemplateComboBox(const TSettings& settings, QComboBox* combo, const std::u16string& select_name);

class TfmTemplateDataEditor : public BrvDialog {
  Q_OBJECT
 public:
  TfmTemplateDataEditor(QWidget* owner, IDialogServices* services, TSettings& settings);

  TSettings& Settings;
  int ChosenIndex = -1;
  std::u16string ChosenName;
  std::u16string ChosenDescription;

  QComboBox* cbxTemplateName = nullptr;
  QCheckBox* cbBuiltIn = nullptr;
  QPlainTextEdit* mmTemplateDescription = nullptr;
  QPushButton* btnOK = nullptr;

  void cbxTemplateNameChange();

 protected:
  void showEvent(QShowEvent* event) override;
  bool CanClose(int result) override;

 private:
  bool description_from_template_ = false;  // the memo shows a template's own description
};

// True on OK; then TemplateIndex (-1: a new template), TemplateName and Description hold the
// choice.
bool EditTemplateData(IDialogServices& services, QWidget* owner, TSettings& settings, int& template_index,
                      std::u16string& template_name, std::u16string& description);

}  // namespace brv
