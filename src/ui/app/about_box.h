#pragma once
// TfmAbout: the product's title, build and build date, its home page and support
// address as links, the web updater's settings when there is an updater, and the way
// to the system information.
#include <QString>
#include <chrono>
#include <functional>

#include "platform/app_data.h"
#include "ui/common/brv_dialog.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace brv {

class LinkLabel;

// The updater as the about box edits it.
class IAboutUpdater {
 public:
  struct Settings {
    bool AutoUpdate = true;
    bool CheckForBeta = false;
    int Interval = 7;  // days, 1..30
    std::chrono::system_clock::time_point LastUpdateDate{};
  };
  virtual ~IAboutUpdater() = default;
  virtual Settings Get() const = 0;
  // OK: the three settings.
  virtual void Store(const Settings& settings) = 0;
  // "Check for beta versions" is stored as soon as it is clicked.
  virtual void SetCheckForBeta(bool value) = 0;
  // "Check Now": the check with reporting; returns when it has ended.
  virtual void CheckNow() = 0;
};

struct TAboutParams {
  TAppData App;
  IAboutUpdater* Updater = nullptr;  // none: the update settings are not shown
  std::function<void(const QString& url)> OpenUrl;
  std::function<void(QWidget* owner)> ShowSystemInfo;
};

class TfmAbout : public BrvDialog {
  Q_OBJECT
 public:
  TfmAbout(TAboutParams params, QWidget* owner, IDialogServices* services = nullptr);

  QLabel* lbProgramName = nullptr;
  QLabel* lbBuild = nullptr;
  QLabel* lbBuildDate = nullptr;
  QCheckBox* cbCheckForUpdates = nullptr;
  QLabel* lbUpdatesInterval = nullptr;
  QSpinBox* seUpdatesInterval = nullptr;
  QCheckBox* cbCheckBeta = nullptr;
  QPushButton* btnCheckForUpdates = nullptr;
  QLabel* lbLastChk = nullptr;
  QLabel* lbLastChkDate = nullptr;
  QFrame* gbHeaderLine = nullptr;
  QGroupBox* gbVendorData = nullptr;
  LinkLabel* lbHomepage = nullptr;
  LinkLabel* lbSupportMail = nullptr;
  QPushButton* btnSystemInfo = nullptr;
  QPushButton* btnOK = nullptr;

 protected:
  bool CanClose(int result) override;
  // OK is also the window's Cancel: Esc and the close box keep what was set, as OK does.
  void reject() override { accept(); }

 private:
  void ShowUpdaterSettings();
  void EnableUpdateControls();
  TAboutParams params_;
};

void ShowAboutBox(QWidget* owner, TAboutParams params, IDialogServices* services = nullptr);

// "dd.mm.yy" of a time, as the about box shows the last check.
QString ShortDateText(std::chrono::system_clock::time_point time);

}  // namespace brv
