#pragma once
// A question box with up to six buttons, for questions that may be answered for all
// following items (a batch conversion's questions, the editor's replace-all). The modal
// result is the answer.
#include <QPushButton>
#include <QRect>
#include <array>

#include "ui/common/brv_dialog.h"

class QLabel;

namespace brv {

enum BatchButton { bbYes, bbNo, bbYesToAll, bbNoToAll, bbAbort, bbCancel, kBatchButtonCount };
constexpr int BatchButtonBit(BatchButton b) { return 1 << b; }
constexpr int kDefaultBatchButtons = (1 << bbYes) | (1 << bbNo) | (1 << bbYesToAll) | (1 << bbNoToAll) | (1 << bbAbort);

// Where the replace question goes: centred on the area when it is at least as wide, else
// from the caret's X (kept inside the area's right edge); above the caret line when that
// lies below two thirds of the area, else below it, 4 pixels away.
QPoint PlaceReplacePrompt(const QRect& area, const QSize& dialog, int caret_x, int caret_top, int caret_bottom);

class TfmBatchDialog : public BrvDialog {
  Q_OBJECT
 public:
  explicit TfmBatchDialog(QWidget* owner, IDialogServices* services = nullptr);

  int Buttons = kDefaultBatchButtons;  // set of BatchButton bits
  int DefaultButton = bbNo;

  // The message; lines that name an existing file or folder are shortened to the label's width.
  void SetMessageText(const QString& text);
  QString MessageText() const;
  // The editor's replace question for FoundText, placed next to the caret.
  void PrepareReplacePrompt(const QRect& area, int caret_x, int caret_bottom, const QString& found_text,
                            int caret_top);

  QPushButton* Button(BatchButton b) const { return buttons_[b]; }
  int ShownButtons() const { return shown_; }

  void setVisible(bool visible) override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool CanClose(int result) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ApplyButtons();
  QLabel* message_ = nullptr;
  QLabel* icon_ = nullptr;
  std::array<QPushButton*, kBatchButtonCount> buttons_{};
  int shown_ = (1 << kBatchButtonCount) - 1;
};

}  // namespace brv
