#pragma once
// TfmSystemInfo: the system-information report (product, operating system, processor,
// screen, memory, the Word host, the current options or batch list) for the user to copy
// or save and send with a problem report.
#include <QFont>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "platform/app_data.h"
#include "services/system_report.h"
#include "ui/common/brv_dialog.h"

class QLabel;
class QPushButton;
class QTextEdit;

namespace brv {

struct TSystemInfoParams {
  TAppData App;
  bool IsLibrary = true;
  // The Word host's installations, listed when the code runs in the add-in.
  bool ListWordVersions = false;
  std::vector<TWordHostInfo> WordVersions;
  // The current options, or the current batch list, as INI text lines.
  std::vector<std::u16string> Options;
  std::vector<std::u16string> BatchList;
  // The machine's facts; read from the system when not given (tests give their own).
  std::function<TSystemFacts()> ReadFacts;
  // The desktop's program that shows detailed system information: found on the search
  // path when not given; empty when there is none (the button is then disabled).
  std::function<QString()> FindDetailedInfoTool;
};

// The first installed program of those that show detailed system information.
QString FindDetailedInfoTool();

class TfmSystemInfo : public BrvDialog {
  Q_OBJECT
 public:
  TfmSystemInfo(TSystemInfoParams params, QWidget* owner, IDialogServices* services = nullptr);

  // The report as shown (rebuilt each time the window is shown).
  const TSystemReport& Report() const { return report_; }
  void BuildReport();
  // "Save as...": asks for a file and writes the report as plain text.
  void SaveAs();
  // "Copy": the whole report to the clipboard; the caret goes back to the start.
  void CopyAll();

  QLabel* stInfo = nullptr;
  QTextEdit* reInfo = nullptr;
  QPushButton* btnSaveAs = nullptr;
  QPushButton* btnViewDetailedInfo = nullptr;
  QPushButton* btnCopy = nullptr;
  QPushButton* btnCancel = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void AlignValues(const QFont& base);

  TSystemInfoParams params_;
  TSystemReport report_;
  QString tool_;
};

void ShowSystemInfo(QWidget* owner, TSystemInfoParams params, IDialogServices* services = nullptr);

}  // namespace brv
