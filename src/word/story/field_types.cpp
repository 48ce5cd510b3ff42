#include <cstdint>
#include <string>
#include <string_view>

#include "platform/strings.h"
#include "word/story/story.h"

namespace word::story {

namespace {
struct FieldName {
  const char* name;
  int32_t type;
};
const FieldName kFieldNames[] = {
    {"REF", 3}, {"XE", 4}, {"FTNREF", 5}, {"SET", 6}, {"IF", 7}, {"INDEX", 8}, {"TC", 9},
    {"STYLEREF", 10}, {"RD", 11}, {"SEQ", 12}, {"TOC", 13}, {"INFO", 14}, {"TITLE", 15},
    {"SUBJECT", 16}, {"AUTHOR", 17}, {"KEYWORDS", 18}, {"COMMENTS", 19}, {"LASTSAVEDBY", 20},
    {"CREATEDATE", 21}, {"SAVEDATE", 22}, {"PRINTDATE", 23}, {"REVNUM", 24}, {"EDITTIME", 25},
    {"NUMPAGES", 26}, {"NUMWORDS", 27}, {"NUMCHARS", 28}, {"FILENAME", 29}, {"TEMPLATE", 30},
    {"DATE", 31}, {"TIME", 32}, {"PAGE", 33}, {"=", 34}, {"QUOTE", 35}, {"INCLUDE", 36},
    {"PAGEREF", 37}, {"ASK", 38}, {"FILLIN", 39}, {"DATA", 40}, {"NEXT", 41}, {"NEXTIF", 42},
    {"SKIPIF", 43}, {"MERGEREC", 44}, {"DDE", 45}, {"DDEAUTO", 46}, {"GLOSSARY", 47},
    {"PRINT", 48}, {"EQ", 49}, {"GOTOBUTTON", 50}, {"MACROBUTTON", 51}, {"AUTONUMOUT", 52},
    {"AUTONUMLGL", 53}, {"AUTONUM", 54}, {"IMPORT", 55}, {"LINK", 56}, {"SYMBOL", 57},
    {"EMBED", 58}, {"MERGEFIELD", 59}, {"USERNAME", 60}, {"USERINITIALS", 61},
    {"USERADDRESS", 62}, {"BARCODE", 63}, {"DOCVARIABLE", 64}, {"SECTION", 65},
    {"SECTIONPAGES", 66}, {"INCLUDEPICTURE", 67}, {"INCLUDETEXT", 68}, {"FILESIZE", 69},
    {"FORMTEXT", 70}, {"FORMCHECKBOX", 71}, {"NOTEREF", 72}, {"TOA", 73}, {"TA", 74},
    {"MERGESEQ", 75}, {"PRIVATE", 77}, {"DATABASE", 78}, {"AUTOTEXT", 79}, {"COMPARE", 80},
    {"ADDIN", 81}, {"SUBSCRIBER", 82}, {"FORMDROPDOWN", 83}, {"ADVANCE", 84},
    {"DOCPROPERTY", 85}, {"CONTROL", 87}, {"HYPERLINK", 88}, {"AUTOTEXTLIST", 89},
    {"LISTNUM", 90}, {"HTMLCONTROL", 91}, {"BIDIOUTLINE", 92}, {"ADDRESSBLOCK", 93},
    {"GREETINGLINE", 94}, {"SHAPE", 95}, {"CITATION", 96}, {"BIBLIOGRAPHY", 97},
};
}  // namespace

int32_t field_type_of_code(std::u16string_view code) {
  size_t i = 0;
  while (i < code.size() && (code[i] == u' ' || code[i] == u'\t' || code[i] == 0xA0)) ++i;
  if (i == code.size()) return -1;
  if (code[i] == u'=') return 34;
  size_t j = i;
  while (j < code.size() && code[j] != u' ' && code[j] != u'\\' && code[j] != u'\t' &&
         code[j] != 19 && code[j] != 20 && code[j] != 21 && code[j] != u'"')
    ++j;
  std::u16string word(code.substr(i, j - i));
  std::string ascii;
  for (char16_t c : word) {
    if (c > 0x7F) return -1;
    ascii += static_cast<char>(c);
  }
  for (const auto& f : kFieldNames)
    if (brv::ascii_equal_ci(ascii, f.name)) return f.type;
  return -1;
}

std::u16string field_keyword(int32_t type) {
  for (const auto& f : kFieldNames)
    if (f.type == type) return brv::from_utf8(f.name);
  return {};
}

}  // namespace word::story
