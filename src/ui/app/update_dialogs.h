#pragma once
// The web updater's windows: the progress window a check runs in, the update prompt,
// the change log and the licence agreement, and the bridge that hands the updater's
// calls from its worker thread to them on the main thread.
#include <QString>
#include <atomic>
#include <functional>

#include "addin/interfaces/updater_ui.h"
#include "platform/app_data.h"
#include "ui/common/brv_dialog.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace brv {

class LinkLabel;

// TfmUpdatePrompt: the running and the offered version.
class TfmUpdatePrompt : public BrvDialog {
  Q_OBJECT
 public:
  enum Choice { DoNotUpdate = 0, UpdateNow = 1, ViewChangeLog = 2 };
  TfmUpdatePrompt(const TAppData& app, const TUpdateOffer& offer, std::function<void(const QString&)> open_url,
                  QWidget* owner, IDialogServices* services = nullptr);
  Choice Chosen() const { return choice_; }

  QLabel* lbYourVersion = nullptr;
  QLabel* lbNewVersion = nullptr;
  LinkLabel* lbHomepage = nullptr;
  QPushButton* btnUpdateNow = nullptr;
  QPushButton* btnDoNotUpdate = nullptr;
  QPushButton* btnViewChangeLog = nullptr;

 private:
  Choice choice_ = DoNotUpdate;
};

// TfmChangeLog: the change log of the new version, or its licence agreement.
class TfmChangeLog : public BrvDialog {
  Q_OBJECT
 public:
  enum class Mode { ChangeLog, LicenseAgreement };
  TfmChangeLog(Mode mode, const TAppData& app, const TUpdateOffer& offer, const QString& text, QWidget* owner,
               IDialogServices* services = nullptr);

  QLabel* lbInfo = nullptr;
  QPlainTextEdit* meText = nullptr;
  QPushButton* btnYes = nullptr;  // "Update Now" or "Accept"
  QPushButton* btnNo = nullptr;   // "Do not update" or "Decline"
};

// The progress window of a check: the address and target of the download under way,
// the action, a bar (moving without end while the size is unknown) and Cancel, which
// asks the check to stop; the window closes when the check has ended.
class TUpdateProgressWindow : public QDialog {
  Q_OBJECT
 public:
  TUpdateProgressWindow(const TAppData& app, QWidget* owner);

  void ShowFiles(const QString& url, const QString& target);
  void SetAction(const QString& text);
  void SetPosition(double percent);
  bool AbortRequested() const { return abort_; }
  // The check has ended: the window may close.
  void Finish();

  QLabel* lbUrl = nullptr;
  QLabel* lbTarget = nullptr;
  QLabel* lbAction = nullptr;
  QProgressBar* pbProgress = nullptr;
  QPushButton* btnCancel = nullptr;

 public slots:
  void reject() override;

 private:
  std::atomic<bool> abort_{false};
  bool finished_ = false;
};

// How a check reaches the desktop: opening addresses and handing a package over.
struct TUpdateDesktop {
  std::function<void(const QString& url)> OpenUrl;
  // The package to the desktop's installer (packages) or its folder opened (archives).
  std::function<bool(const QString& file)> HandOver;
};

// The default hand-over: a .deb or .rpm package is opened with the desktop's program
// for it (its installer, which asks before it installs); any other file's folder is
// opened for the user.
bool HandOverToDesktop(const QString& file);

// Runs one check: `check` runs on a worker thread named "Updating" with windows that
// answer on the main thread, while the progress window is shown modally; returns when
// the check has ended.
void RunUpdateCheck(QWidget* owner, const TAppData& app, const std::function<void(IUpdaterUi&)>& check,
                    const TUpdateDesktop& desktop, IDialogServices* services = nullptr);

}  // namespace brv
