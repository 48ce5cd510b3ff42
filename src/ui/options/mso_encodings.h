#pragma once
// The text encodings Office can open documents in (its MsoEncoding values), with a display
// name for each, presented in a combo box; the item's data is the encoding number.
#include <string>
#include <vector>

class QComboBox;

namespace brv {

struct TMsoEncodingInfo {
  int Encoding;
  const char16_t* Name;
  bool AutoDetect;
};

// The 125 rows in their order.
const std::vector<TMsoEncodingInfo>& MsoEncodings();

// Fills the combo in table order; the auto-detect rows only with IncludeAutoDetect.
void FillMsoEncodingComboBox(QComboBox* combo, bool include_auto_detect);
// The item holding Encoding, -1 when none.
int IndexOfMsoEncoding(int encoding, const QComboBox* combo);
// The encoding of item Index, 0 when there is no such item.
int GetMsoEncodingAt(int index, const QComboBox* combo);

}  // namespace brv
