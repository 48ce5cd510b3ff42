/*
 * Implements the link label. The constructor sets a pointing cursor, underlined plain text and the
 * idle colour. Entering and leaving the widget switch the colour through SetHot. A left-button
 * release inside the label passes Url() to the opener, which may be empty and is then not called.
 */
#include "ui/app/link_label.h"

#include <QMouseEvent>

namespace brv {

QString LinkTarget(const QString& caption) {
  if (caption.startsWith(QStringLiteral("www."), Qt::CaseInsensitive)) return QStringLiteral("https://") + caption;
  if (caption.contains(QLatin1Char('@')) && !caption.contains(QStringLiteral("mailto:"), Qt::CaseInsensitive))
    return QStringLiteral("mailto:") + caption;
  return caption;
}

LinkLabel::LinkLabel(const QString& caption, Opener open, QWidget* parent)
    : QLabel(caption, parent), open_(std::move(open)) {
  setCursor(Qt::PointingHandCursor);
  QFont f = font();
  f.setUnderline(true);
  setFont(f);
  setTextFormat(Qt::PlainText);
  SetHot(false);
}

void LinkLabel::SetHot(bool hot) {
  hot_ = hot;
  QPalette p = palette();
  p.setColor(QPalette::WindowText, hot ? QColor(Qt::red) : QColor(0, 0, 128));
  setPalette(p);
}

void LinkLabel::enterEvent(QEnterEvent* event) {
  SetHot(true);
  QLabel::enterEvent(event);
}

void LinkLabel::leaveEvent(QEvent* event) {
  SetHot(false);
  QLabel::leaveEvent(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  // The release must land inside the label, so pressing on it and dragging off before letting go
  // opens nothing.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && open_) open_(Url());
  QLabel::mouseReleaseEvent(event);
}

}  // namespace brv
