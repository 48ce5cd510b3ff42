/*
 * Keeps images in a vector where Icon(n) pairs image n with image n + 1 as its disabled look.
 * TIconList adds two sort arrows drawn by the current style after any copied images. It then adds
 * file icons on demand, one per MIME type, remembered in icon_map_. GetIconList hands out one
 * shared TIconList owned by the application object.
 */
#include "ui/common/icon_list.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace brv {

namespace {

constexpr int kIconSize = 16;

QPixmap Arrow(QStyle::PrimitiveElement arrow) {
  QPixmap pixmap(kIconSize, kIconSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  QStyleOption option;
  // The arrow is drawn 2 pixels inside the 16-pixel square on a transparent background.
  option.rect = QRect(2, 2, kIconSize - 4, kIconSize - 4);
  option.palette = QApplication::palette();
  option.state = QStyle::State_Enabled;
  QApplication::style()->drawPrimitive(arrow, &option, &painter);
  return pixmap;
}

}  // namespace

int TAdvImageList::Add(const QPixmap& pixmap) {
  images_.push_back(pixmap);
  // The new image is always last, so its index is Count() - 1.
  return Count() - 1;
}

QIcon TAdvImageList::Icon(int index) const {
  if (index < 0 || index >= Count()) return QIcon();
  QIcon icon(Image(index));
  // The last image has no twin and keeps Qt's generated disabled look.
  if (index + 1 < Count()) icon.addPixmap(Image(index + 1), QIcon::Disabled);
  return icon;
}

TIconList::TIconList(const TAdvImageList* images_to_copy, QObject* owner) : QObject(owner) {
  // Copied images come first and keep their indexes; the arrows follow them.
  if (images_to_copy)
    for (int i = 0; i < images_to_copy->Count(); ++i) Images.Add(images_to_copy->Image(i));
  SortUpIndex = Images.Add(Arrow(QStyle::PE_IndicatorArrowUp));
  SortDownIndex = Images.Add(Arrow(QStyle::PE_IndicatorArrowDown));
}

int TIconList::GetFileIcon(int cached_index, const QString& file_name) {
  // Zero counts as "not cached", so a caller whose image is at index 0 gets a fresh lookup.
  if (cached_index != 0) return cached_index;
  const QFileInfo info(file_name);
  if (file_name.isEmpty() || !info.exists()) return -1;
  // Files of one type share one image.
  const QString type = info.isDir() ? QStringLiteral("inode/directory") : QMimeDatabase().mimeTypeForFile(info).name();
  if (auto found = icon_map_.constFind(type); found != icon_map_.constEnd()) return found.value();
  const QIcon icon = QFileIconProvider().icon(info);
  // A null icon is not cached, so the same type is tried again on the next call.
  if (icon.isNull()) return -1;
  const int index = Images.Add(icon.pixmap(kIconSize, kIconSize));
  icon_map_.insert(type, index);
  return index;
}

TIconList& GetIconList(const TAdvImageList* images_to_copy) {
  static TIconList* shared = nullptr;
  if (!shared) {
    shared = new TIconList(images_to_copy, QCoreApplication::instance());
    // Once the application object deletes the list, the pointer is cleared and a later call builds
    // a new one.
    QObject::connect(shared, &QObject::destroyed, [] { shared = nullptr; });
  }
  return *shared;
}

}  // namespace brv
