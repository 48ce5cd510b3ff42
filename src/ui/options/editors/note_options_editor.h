#pragma once
// The link names, titles and HTML code templates of footnote or endnote links. The editor
// works on a copy: the caller's options change only when OK passes the values check.
#include <memory>

#include "options/note_options.h"
#include "ui/common/brv_dialog.h"

class QLineEdit;
class QPushButton;
class QsciLexer;
class QsciScintilla;

namespace brv {

class TfmFootnotesEndnotesOptions : public BrvDialog {
  Q_OBJECT
 public:
  TfmFootnotesEndnotesOptions(QWidget* owner, IDialogServices* services, TFootnotesEndnotesOptions& options,
                              QsciLexer* highlighter);
  ~TfmFootnotesEndnotesOptions() override;

  bool Changed = false;
  QLineEdit* edLinkNamePattern = nullptr;
  QLineEdit* edReferringTitle = nullptr;
  QLineEdit* edBacklinkName = nullptr;
  QLineEdit* edBacklinkTitle = nullptr;
  QsciScintilla* frmReferringLinkCode = nullptr;
  QsciScintilla* frmBacklinkCode = nullptr;
  QsciScintilla* frmAdditionalBacklinkCode = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnSetDefaultValues = nullptr;

  void StateChanged();
  void btnSetDefaultValuesClick();

 protected:
  void showEvent(QShowEvent* event) override;
  bool CanClose(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FillControls(const TFootnotesEndnotesOptions& from);
  void StoreControls(TFootnotesEndnotesOptions& into) const;
  TFootnotesEndnotesOptions& options_;
  std::unique_ptr<TFootnotesEndnotesOptions> work_;
  bool filling_ = false;
};

// True on OK (which needs a change first); the options then hold the edited values.
bool EditFootnotesEndnotesOptions(IDialogServices& services, QWidget* owner, TFootnotesEndnotesOptions& options,
                                  QsciLexer* highlighter);

}  // namespace brv
