/*
 * Builds the about box from TAboutParams: title, build number and date, the updater's settings,
 * vendor links, and the OK and System Info buttons. The updater controls reach IAboutUpdater three
 * ways: ShowUpdaterSettings loads them in the constructor, the beta box and Check Now act at once,
 * and CanClose stores the rest when the dialog closes. Without an updater those controls are
 * hidden and none of these paths runs.
 */
#include "ui/app/about_box.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "base/messages.h"
#include "ui/app/app_messages.h"
#include "ui/app/link_label.h"
#include "ui/common/qt_text.h"

namespace brv {

namespace {

// Qt shows the result in local time; anything below a millisecond is dropped.
QDateTime LocalTime(std::chrono::system_clock::time_point time) {
  return QDateTime::fromMSecsSinceEpoch(
      std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count());
}

}  // namespace

// Day, month and two-digit year, separated by dots.
QString ShortDateText(std::chrono::system_clock::time_point time) {
  return LocalTime(time).toString(QStringLiteral("dd.MM.yy"));
}

TfmAbout::TfmAbout(TAboutParams params, QWidget* owner, IDialogServices* services)
    : BrvDialog(owner, services), params_(std::move(params)) {
  EnsureAppMessages();
  const TAppData& app = params_.App;
  setObjectName(QStringLiteral("fmAbout"));
  setWindowTitle(Q(msg_fmt("sAboutCaptionS", {app.ProductName})));
  auto* layout = new QVBoxLayout(this);

  lbProgramName = new QLabel(Q(app.Title), this);
  QFont title = lbProgramName->font();
  title.setBold(true);
  title.setPointSizeF(title.pointSizeF() * 1.6);
  lbProgramName->setFont(title);
  lbBuild = new QLabel(Q(msg_fmt("sBuildD", {app.Build})), this);
  lbBuildDate = new QLabel(QStringLiteral("(") + LocalTime(app.FileDate).toString(QStringLiteral("dd.MM.yyyy")) +
                               QStringLiteral(")"),
                           this);
  layout->addWidget(lbProgramName);
  auto* build = new QHBoxLayout;
  build->addWidget(lbBuild);
  build->addWidget(lbBuildDate);
  build->addStretch();
  layout->addLayout(build);

  // The updater's settings.
  cbCheckForUpdates = new QCheckBox(QStringLiteral("Check for &updates automatically"), this);
  lbUpdatesInterval = new QLabel(QStringLiteral("&Interval, days (1..30)"), this);
  seUpdatesInterval = new QSpinBox(this);
  seUpdatesInterval->setRange(1, 30);
  lbUpdatesInterval->setBuddy(seUpdatesInterval);
  cbCheckBeta = new QCheckBox(QStringLiteral("Check for beta versions"), this);
  btnCheckForUpdates = new QPushButton(QStringLiteral("Check &Now"), this);
  lbLastChk = new QLabel(QStringLiteral("Last check:"), this);
  lbLastChkDate = new QLabel(this);
  auto* updates = new QGridLayout;
  // Row 0 holds the auto-update box over three columns and Check Now in column 3; row 1 the
  // interval and the last check; row 2 the beta box. Column 2 takes the stretch, which pushes
  // column 3 to the right edge.
  updates->addWidget(cbCheckForUpdates, 0, 0, 1, 3);
  updates->addWidget(lbUpdatesInterval, 1, 0);
  updates->addWidget(seUpdatesInterval, 1, 1);
  updates->addWidget(cbCheckBeta, 2, 0, 1, 2);
  updates->addWidget(btnCheckForUpdates, 0, 3);
  auto* last = new QHBoxLayout;
  last->addWidget(lbLastChk);
  last->addWidget(lbLastChkDate);
  updates->addLayout(last, 1, 3);
  updates->setColumnStretch(2, 1);
  layout->addLayout(updates);
  gbHeaderLine = new QFrame(this);
  gbHeaderLine->setFrameShape(QFrame::HLine);
  gbHeaderLine->setFrameShadow(QFrame::Sunken);
  layout->addWidget(gbHeaderLine);

  gbVendorData = new QGroupBox(this);
  auto* vendor = new QFormLayout(gbVendorData);
  lbHomepage = new LinkLabel(Q(app.HomePageUrl), params_.OpenUrl, gbVendorData);
  lbSupportMail = new LinkLabel(Q(app.SupportEmail), params_.OpenUrl, gbVendorData);
  vendor->addRow(new QLabel(QStringLiteral("Homepage:"), gbVendorData), lbHomepage);
  vendor->addRow(new QLabel(QStringLiteral("Email:"), gbVendorData), lbSupportMail);
  layout->addWidget(gbVendorData);

  auto* buttons = new QHBoxLayout;
  btnSystemInfo = new QPushButton(QStringLiteral("System Info"), this);
  btnOK = new QPushButton(QStringLiteral("OK"), this);
  btnOK->setDefault(true);
  // Enter is OK wherever the focus is: the other buttons never take the default over.
  btnOK->setFocus();
  btnSystemInfo->setAutoDefault(false);
  btnCheckForUpdates->setAutoDefault(false);
  buttons->addWidget(btnSystemInfo);
  buttons->addStretch();
  buttons->addWidget(btnOK);
  layout->addLayout(buttons);

  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnSystemInfo, &QPushButton::clicked, this, [this] {
    if (params_.ShowSystemInfo) params_.ShowSystemInfo(this);
  });
  // toggled also fires for setChecked, so loading settings that turn the box on updates the
  // enabled controls as well.
  connect(cbCheckForUpdates, &QCheckBox::toggled, this, [this] { EnableUpdateControls(); });
  // clicked fires only on a user click, so ShowUpdaterSettings checking the box does not store the
  // value again.
  connect(cbCheckBeta, &QCheckBox::clicked, this, [this](bool checked) {
    if (params_.Updater) params_.Updater->SetCheckForBeta(checked);
  });
  connect(btnCheckForUpdates, &QPushButton::clicked, this, [this] {
    if (!params_.Updater) return;
    // CheckNow returns after the check has ended, so the date read next is the one that check
    // recorded.
    params_.Updater->CheckNow();
    lbLastChkDate->setText(ShortDateText(params_.Updater->Get().LastUpdateDate));
  });

  // Without an updater its controls go, and the window is as much shorter.
  const bool updater = params_.Updater != nullptr;
  // The separator line is hidden with them; the fixed size constraint below makes the window
  // shrink to the controls still visible.
  for (QWidget* w : std::initializer_list<QWidget*>{cbCheckForUpdates, lbUpdatesInterval, seUpdatesInterval, cbCheckBeta,
                                                    btnCheckForUpdates, lbLastChk, lbLastChkDate, gbHeaderLine})
    w->setVisible(updater);
  if (updater) ShowUpdaterSettings();
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Needs an updater: the constructor calls it only when there is one. EnableUpdateControls is
// called directly because toggled does not fire when the loaded value leaves the box unchecked.
void TfmAbout::ShowUpdaterSettings() {
  const IAboutUpdater::Settings s = params_.Updater->Get();
  cbCheckForUpdates->setChecked(s.AutoUpdate);
  cbCheckBeta->setChecked(s.CheckForBeta);
  seUpdatesInterval->setValue(s.Interval);
  lbLastChkDate->setText(ShortDateText(s.LastUpdateDate));
  EnableUpdateControls();
}

void TfmAbout::EnableUpdateControls() {
  const bool on = cbCheckForUpdates->isChecked();
  lbUpdatesInterval->setEnabled(on);
  seUpdatesInterval->setEnabled(on);
  cbCheckBeta->setEnabled(on);
}

bool TfmAbout::CanClose(int) {
  if (params_.Updater) {
    // Starting from Get keeps LastUpdateDate as the updater holds it. Since reject calls accept,
    // these settings are stored however the box is closed, and closing is never refused.
    IAboutUpdater::Settings s = params_.Updater->Get();
    s.AutoUpdate = cbCheckForUpdates->isChecked();
    s.CheckForBeta = cbCheckBeta->isChecked();
    s.Interval = seUpdatesInterval->value();
    params_.Updater->Store(s);
  }
  return true;
}

void ShowAboutBox(QWidget* owner, TAboutParams params, IDialogServices* services) {
  // The dialog lives on the stack, runs modally through its services and is destroyed on return.
  TfmAbout dialog(std::move(params), owner, services);
  dialog.Services().RunModal(dialog);
}

}  // namespace brv
