/*
 * Holds a fixed table of Office text encoding numbers with display names, and fills combo boxes
 * from it. MsoEncodings builds the table once, inside a function-local static, and returns it by
 * reference. FillMsoEncodingComboBox adds one item per row in table order, with the encoding
 * number as item data. The two lookups go through that data, never through the row's position in
 * the table. The position of a row can differ from its combo index once the auto-detect rows are
 * left out.
 */
#include "ui/options/mso_encodings.h"

#include <QComboBox>
#include <QSignalBlocker>

#include "ui/app/caption_translator.h"
#include "ui/common/qt_text.h"

namespace brv {

const std::vector<TMsoEncodingInfo>& MsoEncodings() {
  // A function-local static is built on first use only, and under C++11 rules that first build is
  // thread-safe; each later call returns the same vector.
  static const std::vector<TMsoEncodingInfo> rows = {
      {874, u"Thai", false},
      {932, u"Japanese Shift JIS", false},
      {936, u"Simplified Chinese GBK", false},
      {949, u"Korean", false},
      {950, u"Traditional Chinese Big 5", false},
      {1200, u"Unicode Little Endian", false},
      {1201, u"Unicode Big Endian", false},
      {1250, u"Central European", false},
      {1251, u"Cyrillic", false},
      {1252, u"Western", false},
      {1253, u"Greek", false},
      {1254, u"Turkish", false},
      {1255, u"Hebrew", false},
      {1256, u"Arabic", false},
      {1257, u"Baltic", false},
      {1258, u"Vietnamese", false},
      {50001, u"Auto Detect", true},
      {50932, u"Japanese Auto Detect", true},
      {50936, u"Simplified Chinese Auto Detect", true},
      {50949, u"Korean Auto Detect", true},
      {50950, u"Traditional Chinese Auto Detect", true},
      {51251, u"Cyrillic Auto Detect", true},
      {51253, u"Greek Auto Detect", true},
      {51256, u"Arabic Auto Detect", true},
      {28591, u"ISO88591 Latin 1", false},
      {28592, u"ISO88592 Central Europe", false},
      {28593, u"ISO88593 Latin 3", false},
      {28594, u"ISO88594 Baltic", false},
      {28595, u"ISO88595 Cyrillic", false},
      {28596, u"ISO88596 Arabic", false},
      {28597, u"ISO88597 Greek", false},
      {28598, u"ISO88598 Hebrew", false},
      {28599, u"ISO88599 Turkish", false},
      {28605, u"ISO885915 Latin9", false},
      {50220, u"ISO2022 JP No Half-width Katakana", false},
      {50221, u"ISO2022 JPJISX02021984", false},
      {50222, u"ISO2022 JPJISX02011989", false},
      {50225, u"ISO2022 KR", false},
      {50227, u"ISO2022 CN Traditional Chinese", false},
      {50229, u"ISO2022 CN Simplified Chinese", false},
      {10000, u"Mac Roman", false},
      {10001, u"Mac Japanese", false},
      {10002, u"Mac Traditional Chinese Big 5", false},
      {10003, u"Mac Korean", false},
      {10004, u"Mac Arabic", false},
      {10005, u"Mac Hebrew", false},
      {10006, u"Mac Greek 1", false},
      {10007, u"Mac Cyrillic", false},
      {10008, u"Mac Simplified Chinese GB2312", false},
      {10010, u"Mac Romania", false},
      {10017, u"Mac Ukraine", false},
      {10029, u"Mac Latin2", false},
      {10079, u"Mac Icelandic", false},
      {10081, u"Mac Turkish", false},
      {10082, u"Mac Croatia", false},
      {37, u"EBCDIC US Canada", false},
      {500, u"EBCDIC International", false},
      {870, u"EBCDIC Multilingual ROECE Latin 2", false},
      {875, u"EBCDIC Greek Modern", false},
      {1026, u"EBCDIC Turkish Latin 5", false},
      {20273, u"EBCDIC Germany", false},
      {20277, u"EBCDIC Denmark Norway", false},
      {20278, u"EBCDIC Finland Sweden", false},
      {20280, u"EBCDIC Italy", false},
      {20284, u"EBCDIC Latin America Spain", false},
      {20285, u"EBCDIC United Kingdom", false},
      {20290, u"EBCDIC Japanese Katakana Extended", false},
      {20297, u"EBCDIC France", false},
      {20420, u"EBCDIC Arabic", false},
      {20423, u"EBCDIC Greek", false},
      {20424, u"EBCDIC Hebrew", false},
      {20833, u"EBCDIC Korean Extended", false},
      {20838, u"EBCDIC Thai", false},
      {20871, u"EBCDIC Icelandic", false},
      {20905, u"EBCDIC Turkish", false},
      {20880, u"EBCDIC Russian", false},
      {21025, u"EBCDIC Serbian Bulgarian", false},
      {50930, u"EBCDIC Japanese Katakana Extended And Japanese", false},
      {50931, u"EBCDIC US Canada and Japanese", false},
      {50933, u"EBCDIC Korean Extended And Korean", false},
      {50935, u"EBCDIC Simplified Chinese Extended And Simplified Chinese", false},
      {50937, u"EBCDIC US Canada And Traditional Chinese", false},
      {50939, u"EBCDIC Japanese Latin Extended And Japanese", false},
      {437, u"OEM United States", false},
      {737, u"OEM Greek 437G", false},
      {775, u"OEM Baltic", false},
      {850, u"OEM Multilingual Latin I", false},
      {852, u"OEM Multilingual Latin II", false},
      {855, u"OEM Cyrillic", false},
      {857, u"OEM Turkish", false},
      {860, u"OEM Portuguese", false},
      {861, u"OEM Icelandic", false},
      {862, u"OEM Hebrew", false},
      {863, u"OEM Canadian French", false},
      {864, u"OEM Arabic", false},
      {865, u"OEM Nordic", false},
      {866, u"OEM Cyrillic II", false},
      {869, u"OEM Modern Greek", false},
      {51932, u"EUC Japanese", false},
      {51936, u"EUC Chinese Simplified Chinese", false},
      {51949, u"EUC Korean", false},
      {51950, u"EUC Taiwanese Traditional Chinese", false},
      {708, u"Arabic ASMO", false},
      {720, u"Arabic Transparent ASMO", false},
      {1361, u"Korean Johab", false},
      {20000, u"Taiwan CNS", false},
      {20001, u"Taiwan TCA", false},
      {20002, u"Taiwan Eten", false},
      {20003, u"Taiwan IBM5550", false},
      {20004, u"Taiwan Tele Text", false},
      {20005, u"Taiwan Wang", false},
      {20105, u"IA5IRV", false},
      {20106, u"IA5 German", false},
      {20107, u"IA5 Swedish", false},
      {20108, u"IA5 Norwegian", false},
      {20127, u"USA SCII", false},
      {20261, u"T61", false},
      {20269, u"ISO6937 Non Spacing Accent", false},
      {20866, u"KOI8-R", false},
      {21027, u"Ext Alpha Lowercase", false},
      {21866, u"KOI8-U", false},
      {29001, u"Europa 3", false},
      {52936, u"HZGB Simplified Chinese", false},
      {65000, u"UTF-7", false},
      {65001, u"UTF-8", false},
  };
  // Returned by reference, so callers never copy the table and may keep the reference for the
  // program's life.
  return rows;
}

void FillMsoEncodingComboBox(QComboBox* combo, bool include_auto_detect) {
  // Signals are held back until the function returns, so clearing and refilling fires no
  // currentIndexChanged; the caller selects an item afterwards.
  const QSignalBlocker block(combo);
  combo->clear();
  MarkDataItems(combo);
  for (const TMsoEncodingInfo& row : MsoEncodings())
    if (include_auto_detect || !row.AutoDetect) combo->addItem(Q(row.Name), row.Encoding);
}

// Searches item data, so it works whether or not the auto-detect rows were added; Qt's findData
// gives -1 when no item holds the number.
int IndexOfMsoEncoding(int encoding, const QComboBox* combo) { return combo->findData(encoding); }

int GetMsoEncodingAt(int index, const QComboBox* combo) {
  // An index of -1 (no selection) or one past the end gives 0. No row uses 0, so the caller can
  // tell a real encoding from no choice.
  if (index < 0 || index >= combo->count()) return 0;
  return combo->itemData(index).toInt();
}

}  // namespace brv
