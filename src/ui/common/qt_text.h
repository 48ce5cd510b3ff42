#pragma once
// Text between the model's wide strings and Qt's: both are UTF-16, so nothing is lost.
#include <QString>
#include <string>
#include <string_view>

namespace brv {

inline QString Q(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}
inline std::u16string U(const QString& text) { return text.toStdU16String(); }

// A caption as the original form texts write it: "&&" is a literal ampersand, a single "&"
// marks the mnemonic. Qt reads them the same way on buttons and labels; item views show text
// as it stands, so there the mnemonic marks go and "&&" becomes "&".
QString PlainCaption(const QString& caption);

}  // namespace brv
