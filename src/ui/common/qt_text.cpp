/*
 * Strips mnemonic marks from captions for views that show text exactly as it stands.
 */
#include "ui/common/qt_text.h"

namespace brv {

QString PlainCaption(const QString& caption) {
  QString out;
  out.reserve(caption.size());
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == u'&') {
      // Example: "A&&B &Save" becomes "A&B Save"; a lone "&" at the very end is dropped.
      if (i + 1 < caption.size() && caption[i + 1] == u'&') {
        out += u'&';
        ++i;
      }
      continue;
    }
    out += caption[i];
  }
  return out;
}

}  // namespace brv
