/*
 * Shows a question with up to six answer buttons, each of which closes the dialog through done()
 * with its modal result. The constructor builds all six buttons. The caller's Buttons set is
 * applied later, either when the dialog is first shown or by PrepareReplacePrompt, and
 * ApplyButtons deletes every button the set leaves out. shown_ records which buttons still exist,
 * so a button that has been removed never comes back. Without the Cancel bit, the close box, close
 * requests and Esc are all refused. SetMessageText shortens lines that name existing paths, and
 * PrepareReplacePrompt places the box next to the editor's caret.
 */
#include "ui/common/batch_dialog.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "base/messages.h"
#include "services/utils.h"
#include "ui/common/qt_text.h"
#include "ui/common/ui_messages.h"

namespace brv {

namespace {

struct ButtonRow {
  const char* caption;
  int result;
};
// Rows follow the BatchButton order, so row i belongs to bit 1 << i and to buttons_[i]; reordering
// either list would give buttons the wrong captions or results.
constexpr ButtonRow kRows[kBatchButtonCount] = {
    {"&Yes", mrYes}, {"&No", mrNo}, {"Yes to &All", mrYesToAll},
    {"N&o to All", mrNoToAll}, {"&Abort", mrAbort}, {"&Cancel", mrCancel},
};

}  // namespace

// Example: area (0,0,1000,600), dialog 400x100, caret x 800, top 450, bottom 470. The dialog is
// narrower, so left starts at 800; 1200 passes 1000, so left becomes 600. The two-thirds line is
// (1200+1)/3 = 400, and 470 lies below it, so top = 450-4-100 = 346.
QPoint PlaceReplacePrompt(const QRect& area, const QSize& dialog, int caret_x, int caret_top, int caret_bottom) {
  int left;
  if (dialog.width() >= area.width()) {
    // A dialog wider than the area gets a negative offset, so it overhangs both sides equally:
    // width 300 and dialog 400 give area.left() - 50.
    left = area.left() + (area.width() - dialog.width()) / 2;
  } else {
    left = caret_x;
    // QRect::right() is left + width - 1, hence the + 1.
    if (left + dialog.width() > area.right() + 1) left = area.right() + 1 - dialog.width();
  }
  int top;
  if (caret_bottom > area.top() + (area.height() * 2 + 1) / 3)
    top = caret_top - 4 - dialog.height();
  else
    top = caret_bottom + 4;
  return QPoint(left, top);
}

TfmBatchDialog::TfmBatchDialog(QWidget* owner, IDialogServices* services) : BrvDialog(owner, services) {
  EnsureUiMessages();
  setWindowTitle(QStringLiteral("Brenvolta"));
  auto* root = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  icon_ = new QLabel(this);
  icon_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
  icon_->setAlignment(Qt::AlignTop);
  message_ = new QLabel(QStringLiteral("Some files in the folder may be deleted. Proceed anyway?"), this);
  // The questions quote documents, file names and found text, which may hold markup:
  // shown as written, never as rich text.
  message_->setTextFormat(Qt::PlainText);
  message_->setWordWrap(true);
  message_->setMinimumWidth(480);
  message_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  top->addWidget(icon_);
  top->addWidget(message_, 1);
  root->addLayout(top, 1);
  auto* row = new QHBoxLayout;
  row->addStretch();
  for (int i = 0; i < kBatchButtonCount; ++i) {
    auto* button = new QPushButton(QString::fromUtf8(kRows[i].caption), this);
    // Without auto-default, a focused button does not take over Enter; only the button marked in
    // showEvent is the default.
    button->setAutoDefault(false);
    const int result = kRows[i].result;
    // Each button's result is copied into its lambda; done() runs BrvDialog's check, and CanClose
    // here always agrees.
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    buttons_[static_cast<size_t>(i)] = button;
    row->addWidget(button);
  }
  row->addStretch();
  root->addLayout(row);
}

void TfmBatchDialog::ApplyButtons() {
  // Otherwise some button still shown is no longer wanted. Bits in Buttons that are missing from
  // shown_ create nothing.
  if (Buttons == shown_) return;
  // A button that is not asked for goes for good; the row closes up behind it.
  for (int i = 0; i < kBatchButtonCount; ++i) {
    auto& button = buttons_[static_cast<size_t>(i)];
    if ((shown_ & (1 << i)) && !(Buttons & (1 << i)) && button) {
      delete button;
      button = nullptr;
    }
  }
  // shown_ only loses bits, so adding a bit to Buttons after a button was deleted has no effect.
  shown_ = Buttons & shown_;
  adjustSize();
}

void TfmBatchDialog::setVisible(bool visible) {
  if (visible && !isVisible()) {
    // Without Cancel the question must be answered: the close box goes. (Window flags are
    // set before the window exists; changing them later would hide it.)
    setWindowFlag(Qt::WindowCloseButtonHint, (Buttons & BatchButtonBit(bbCancel)) != 0);
    // Unwanted buttons go before the base class shows the window, so its first size already fits
    // the remaining row.
    ApplyButtons();
  }
  BrvDialog::setVisible(visible);
}

void TfmBatchDialog::showEvent(QShowEvent* event) {
  BrvDialog::showEvent(event);
  // A DefaultButton outside the range, or one whose button was deleted, leaves no default button.
  if (DefaultButton >= 0 && DefaultButton < kBatchButtonCount) {
    if (QPushButton* b = buttons_[static_cast<size_t>(DefaultButton)]) {
      b->setDefault(true);
      b->setFocus();
      // A second focus request is queued until the event loop runs after the show, so the default
      // button ends up with the focus.
      QTimer::singleShot(0, b, [b] { b->setFocus(); });
    }
  }
}

// Every answer closes the box; BrvDialog asks this only for results other than Cancel.
bool TfmBatchDialog::CanClose(int) { return true; }

void TfmBatchDialog::closeEvent(QCloseEvent* event) {
  // This also refuses close requests that do not come from the close box, so the question has to
  // be answered with a button.
  if (!(Buttons & BatchButtonBit(bbCancel))) {
    event->ignore();
    return;
  }
  BrvDialog::closeEvent(event);
}

void TfmBatchDialog::keyPressEvent(QKeyEvent* event) {
  // Other keys, and Esc when Cancel is allowed, go to BrvDialog, which handles F1 and otherwise
  // lets QDialog turn Esc into a Cancel result.
  if (event->key() == Qt::Key_Escape && !(Buttons & BatchButtonBit(bbCancel))) {
    event->accept();
    return;
  }
  BrvDialog::keyPressEvent(event);
}

void TfmBatchDialog::SetMessageText(const QString& text) {
  const QFontMetrics metrics(message_->font());
  // Before the first show the label may still be narrower than its minimum, so the 480-pixel
  // minimum is the floor.
  const int width = std::max(message_->contentsRect().width(), message_->minimumWidth());
  QStringList lines = text.split(QStringLiteral("\n"));
  for (QString& line : lines) {
    QString bare = line;
    if (bare.endsWith(u'\r')) bare.chop(1);
    // Only a line that names an existing file or folder is shortened; empty lines and other text
    // stay as written.
    if (bare.isEmpty() || !QFileInfo::exists(bare)) continue;
    const std::u16string shortened = MinimizePathToWidth(
        U(bare), [&metrics](std::u16string_view t) { return metrics.horizontalAdvance(Q(t)); }, width);
    // A CR stripped for the existence check is put back, so lines from CRLF text keep their
    // ending.
    line = Q(shortened) + (line.endsWith(u'\r') ? QStringLiteral("\r") : QString());
  }
  message_->setText(lines.join(QStringLiteral("\n")));
}

// This returns the text as displayed, with paths already shortened, not the string given to
// SetMessageText.
QString TfmBatchDialog::MessageText() const { return message_->text(); }

void TfmBatchDialog::PrepareReplacePrompt(const QRect& area, int caret_x, int caret_bottom, const QString& found_text,
                                          int caret_top) {
  message_->setText(Q(msg_fmt("sReplaceThisOccurence", {U(found_text)})));
  // The buttons and the size must be final before placing: the placement reads frameGeometry's
  // size, which includes the window frame.
  ApplyButtons();
  adjustSize();
  move(PlaceReplacePrompt(area, frameGeometry().size(), caret_x, caret_top, caret_bottom));
}

}  // namespace brv
