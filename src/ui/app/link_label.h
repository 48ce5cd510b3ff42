#pragma once
// A label that is a link: it opens its address when clicked, and turns red while the
// mouse is over it (navy otherwise).
#include <QLabel>
#include <functional>

namespace brv {

// The address a link caption stands for: a caption that starts with "www." is a web
// address (https), one with an "@" and no "mailto:" an e-mail address; anything else
// is taken as it stands.
QString LinkTarget(const QString& caption);

class LinkLabel : public QLabel {
  Q_OBJECT
 public:
  using Opener = std::function<void(const QString& url)>;
  LinkLabel(const QString& caption, Opener open, QWidget* parent = nullptr);
  // The address opened on a click; LinkTarget(caption) unless set.
  void SetUrl(const QString& url) { url_ = url; }
  QString Url() const { return url_.isEmpty() ? LinkTarget(text()) : url_; }
  bool Hot() const { return hot_; }

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void SetHot(bool hot);
  Opener open_;
  QString url_;
  bool hot_ = false;
};

}  // namespace brv
