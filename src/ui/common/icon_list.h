#pragma once
// Image lists of the dialogs: the shared list of file icons (one image per file type, with
// two sort arrows for list headers), and an image list whose disabled look of an image is
// the image stored right after it.
#include <QHash>
#include <QIcon>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <vector>

namespace brv {

// Images whose disabled form is drawn from the next slot: image n's disabled look is image
// n + 1 (for every n but the last, which gets the toolkit's usual disabled drawing).
class TAdvImageList {
 public:
  int Add(const QPixmap& pixmap);
  int Count() const { return static_cast<int>(images_.size()); }
  const QPixmap& Image(int index) const { return images_[static_cast<size_t>(index)]; }
  // Image Index as an icon with its disabled twin; a null icon for a bad index.
  QIcon Icon(int index) const;
  void Clear() { images_.clear(); }

 private:
  std::vector<QPixmap> images_;
};

class TIconList : public QObject {
  Q_OBJECT
 public:
  // Images to copy first (may be null), then the two arrows.
  explicit TIconList(const TAdvImageList* images_to_copy, QObject* owner = nullptr);

  TAdvImageList Images;
  int SortUpIndex = -1;
  int SortDownIndex = -1;

  // The image of a file's type. A non-zero cached index comes back unchanged; a name that is
  // no existing file or folder gives -1; a type met before gives the image already added.
  int GetFileIcon(int cached_index, const QString& file_name);

 private:
  QHash<QString, int> icon_map_;  // file type -> image index
};

// The one shared icon list, made on the first call with ImagesToCopy (later arguments are
// ignored); it lives as long as the application object.
TIconList& GetIconList(const TAdvImageList* images_to_copy = nullptr);

}  // namespace brv
