/*
 * ReplacePromptPosition works out the prompt's top-left corner from the dialog size, the visible
 * area and the caret line. AskReplace builds a four-button question box, sizes it, moves it to
 * that point, runs it modally and maps the clicked button to a TReplaceAction.
 */
#include "ui/editor/replace_prompt.h"

#include <QMessageBox>
#include <QPushButton>

#include "platform/app_data.h"

namespace brv {

QPoint ReplacePromptPosition(QSize dialog, QRect area, int caret_x, int caret_top, int caret_bottom) {
  int x;
  // A dialog at least as wide as the area is centred and may start left of it: area 0..300 with a
  // 400-wide dialog gives x = -50.
  if (dialog.width() >= area.width()) {
    x = area.left() + (area.width() - dialog.width()) / 2;
  } else {
    x = caret_x;
    // Otherwise the dialog is pulled back inside: area 0..800, a 300-wide dialog and a caret at
    // 600 give x = 500.
    if (x + dialog.width() > area.left() + area.width()) x = area.left() + area.width() - dialog.width();
  }
  // The boundary is rounded up: top 0 and height 100 give (200 + 1) / 3 = 67, so a caret bottom at
  // 70 puts the dialog above the line.
  const int two_thirds = area.top() + (area.height() * 2 + 1) / 3;
  const int y = caret_bottom > two_thirds ? caret_top - 4 - dialog.height() : caret_bottom + 4;
  return QPoint(x, y);
}

TReplaceAction AskReplace(QWidget* parent, const TReplacePromptInfo& info) {
  QMessageBox box(parent);
  box.setWindowTitle(QString::fromStdU16String(AppData().ProductName));
  box.setIcon(QMessageBox::Question);
  box.setText(QObject::tr("Replace this occurence of \"%1\"?").arg(QString::fromStdU16String(info.Found)));
  QPushButton* yes = box.addButton(QObject::tr("&Yes"), QMessageBox::YesRole);
  QPushButton* no = box.addButton(QObject::tr("&No"), QMessageBox::NoRole);
  QPushButton* all = box.addButton(QObject::tr("Yes to &All"), QMessageBox::YesRole);
  QPushButton* cancel = box.addButton(QObject::tr("&Cancel"), QMessageBox::RejectRole);
  box.setDefaultButton(yes);
  box.setEscapeButton(cancel);
  box.adjustSize();
  // The size hint is taken after adjustSize, so the placement uses the dialog's laid-out size.
  box.move(ReplacePromptPosition(box.sizeHint(), info.Area, info.Match.left(), info.Match.top(), info.Match.bottom()));
  box.exec();
  if (box.clickedButton() == yes) return TReplaceAction::raReplace;
  if (box.clickedButton() == no) return TReplaceAction::raSkip;
  if (box.clickedButton() == all) return TReplaceAction::raReplaceAll;
  // Escape selects the Cancel button, and any other close also ends here.
  return TReplaceAction::raCancel;
}

}  // namespace brv
