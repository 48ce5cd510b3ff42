#pragma once
// An options dialog over settings of its own, with scripted nested windows and a browser
// list in memory; the dialog is loaded as the entry loads it, without running modally.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <memory>

#include "ui/common/fake_browser_list.h"
#include "ui/common/scripted_services.h"
#include "ui/options/options_dialog.h"

namespace brv::testing {

struct DialogFixture {
  std::unique_ptr<TSettings> settings = std::make_unique<TSettings>();
  TResultInfo result_info;
  TResultInfo* result_info_variable = &result_info;
  ScriptedDialogServices services;
  FakeBrowserList browsers;
  TAggrState params;

  explicit DialogFixture(bool with_result_info = true) {
    params.Settings = &settings;
    params.ResultInfo = with_result_info ? &result_info_variable : nullptr;
    params.Services = &services;
    params.Browsers = &browsers;
    result_info.SetResultFileName(u"/tmp/brv-dialog-out.html");
  }

  TOpt& Opt() { return settings->CurrentOpt(); }

  std::unique_ptr<TQuadel> Open(int mode) {
    auto dialog = std::make_unique<TQuadel>(&params, mode);
    Opt().AfterLoad();
    dialog->LoadParams(&params);
    dialog->RunFormShowHandlers();
    return dialog;
  }
};

// Clicks a check box as a user would (its click handlers run).
inline void Click(QAbstractButton* button) { button->click(); }

}  // namespace brv::testing
