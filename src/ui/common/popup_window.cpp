/*
 * Shows plain text in a frameless, non-activating tooltip window near a screen point. PlacePopup
 * picks the rectangle on the screen under the point. Popup then trims that rectangle to the text
 * as measured by a QTextDocument with the label's font. A repeat request for the same point and
 * text while the popup is visible changes nothing. Popup and HidePopup emit OnPopup and OnHide.
 */
#include "ui/common/popup_window.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace brv {

namespace {

constexpr int kBorder = 3;

int CursorHeight() {
  // The pointer's size is not asked of the window system here; a standard cursor is 32
  // pixels at 96 dpi, scaled with the screen.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const qreal scale = screen ? screen->logicalDotsPerInchY() / 96.0 : 1.0;
  // Example: at 144 dpi the scale is 1.5, giving 48 pixels; this is the default YOffset, so the
  // popup starts below the pointer.
  return static_cast<int>(32 * scale);
}

}  // namespace

QRect PlacePopup(const QRect& screen, int x, int y, int x_offset, int y_offset) {
  // Coordinates relative to the screen's origin.
  const int sw = screen.width();
  const int sh = screen.height();
  x -= screen.left();
  y -= screen.top();
  // Example: screen 1920x1080, point (1800,900), offsets 0 and 32. Width min(960,120) = 120 is
  // below 480, so the popup becomes 640 wide at left 1160. Only 148 pixels remain below, and 900 >
  // 572, so height = 540 and top = 900-32-540 = 328.
  int top = y + y_offset;
  int left = x + x_offset;
  int height = std::min(sh / 2, sh - top);
  int width = std::min(sw / 2, sw - left);
  // With less than a quarter screen width of room, the popup moves to the left of the point, a
  // third of the screen wide, ending x_offset before it.
  if (width < sw / 4) {
    width = sw / 3;
    left = x - x_offset - width;
  }
  // Room below measured against the height wanted, not the height already cut to it.
  if (sh - y - y_offset < sh / 2 && y > sh / 2 + y_offset) {
    height = std::min(sh / 2, y - y_offset);
    top = y - y_offset - height;
  }
  return QRect(left + screen.left(), top + screen.top(), width, height);
}

TPopupWindow::TPopupWindow(QObject* owner)
    : QObject(owner), YOffset(CursorHeight()), PopupBkColor(QApplication::palette().toolTipBase().color()) {
  window_ = std::make_unique<QFrame>(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  window_->setAttribute(Qt::WA_ShowWithoutActivating);
  window_->setFocusPolicy(Qt::NoFocus);
  window_->setFrameShape(QFrame::Box);
  auto* layout = new QVBoxLayout(window_.get());
  layout->setContentsMargins(kBorder, kBorder, kBorder, kBorder);
  label_ = new QLabel(window_.get());
  label_->setWordWrap(true);
  label_->setTextFormat(Qt::PlainText);
  label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label_->setFocusPolicy(Qt::NoFocus);
  layout->addWidget(label_);
}

TPopupWindow::~TPopupWindow() = default;

void TPopupWindow::Popup(int x, int y, const QString& text) {
  // An identical request returns without hiding or re-placing the window.
  if (x == last_x_ && y == last_y_ && text == last_text_ && IsPopupVisible()) return;
  window_->hide();
  const QScreen* screen = QGuiApplication::screenAt(QPoint(x, y));
  if (!screen) screen = QGuiApplication::primaryScreen();
  // The 1024x768 area is used only when no screen is reported at all.
  const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
  QRect place = PlacePopup(area, x, y, XOffset, YOffset);

  QPalette palette = window_->palette();
  palette.setColor(QPalette::Window, PopupBkColor);
  palette.setColor(QPalette::WindowText, QApplication::palette().toolTipText().color());
  window_->setPalette(palette);
  window_->setAutoFillBackground(true);
  label_->setText(text);

  // The window shrinks to the text: its height always, its width when the text is narrower.
  QTextDocument doc;
  doc.setDefaultFont(label_->font());
  doc.setPlainText(text);
  doc.setDocumentMargin(0);
  // The inner width leaves out both borders and 2 more pixels, and is at least 1.
  const int inner = std::max(1, place.width() - 2 * kBorder - 2);
  doc.setTextWidth(inner);
  // The same border allowance is added back, so the window can narrow to the text but never grows
  // wider than the placed rectangle.
  const int text_width = static_cast<int>(std::ceil(doc.idealWidth())) + 2 * kBorder + 2;
  const int text_height = static_cast<int>(std::ceil(doc.size().height())) + 2 * kBorder + 2;
  if (text_width < place.width()) place.setWidth(text_width);
  // The height is replaced outright, so long text can run past the height PlacePopup allowed.
  place.setHeight(text_height);
  window_->setGeometry(place);
  window_->show();
  window_->raise();
  // The values are recorded only after showing, for the repeat check at the top.
  last_x_ = x;
  last_y_ = y;
  last_text_ = text;
  emit OnPopup();
}

void TPopupWindow::HidePopup() {
  // OnHide is emitted even when the window was already hidden.
  window_->hide();
  emit OnHide();
}

// The null check on window_ guards against a window that has not been made.
bool TPopupWindow::IsPopupVisible() const { return window_ && window_->isVisible(); }

QRect TPopupWindow::Geometry() const { return window_->geometry(); }

QString TPopupWindow::Text() const { return label_->text(); }

}  // namespace brv
