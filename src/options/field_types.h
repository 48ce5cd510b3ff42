#pragma once
// The Word field types that the options can turn into scripts: one row per type 3..91.
#include <array>
#include <cstdint>
#include <string>

namespace brv {

struct TFieldInfo {
  int FieldType;  // 0: no such type (an empty row)
  bool Selectable;
  bool Checked;
  const char16_t* Keyword;
  const char16_t* Caption;
};

constexpr int kFirstFieldType = 3;
constexpr int kLastFieldType = 91;

// Row i describes field type kFirstFieldType + i.
const std::array<TFieldInfo, kLastFieldType - kFirstFieldType + 1>& FieldInfoTable();

// True when every row's type equals its position or is 0 (checked at start-up).
bool FieldInfoTableIsConsistent();

// A JavaScriptFields item carries (type, Selectable, Checked) packed into its object slot:
// bit 30 Selectable, bit 29 Checked, bits 0..28 the type.
std::int32_t PackFieldTypeItem(int fieldType, bool selectable, bool checked);
void UnpackFieldTypeItem(std::int32_t packed, int& fieldType, bool& selectable, bool& checked);

}  // namespace brv
