#pragma once
// Translation files (".lng"): the texts of one language for the message constants and
// for the captions of the windows. The format is our own plain text:
//
//   ; A comment line. Blank lines are ignored. The file is UTF-8 (a leading BOM is
//   ; allowed); lines end with LF or CR LF.
//   [Header]
//   LANGID=1031                  ; the Windows language identifier, decimal (required)
//   Author=...                   ; shown in the language dialog
//   LastModified=...
//   TargetApplication=...
//   [Messages]
//   sOpening=Öffne "%s"          ; constant name = translated text
//   [Captions]
//   &Help=&Hilfe                 ; caption as the windows show it in English = translation
//
// A line "key=value" splits at the first "=" that is not escaped. The key loses its
// surrounding blanks; the value is taken as it stands up to the end of the line. Both
// may use the escapes \\ (backslash), \n (line feed), \r (carriage return), \t (tab),
// \= (an equals sign) and \s (a blank, for a text that begins or ends with one). The
// comment character starts a comment only at the start of a line. Keys other than the
// four of [Header] are kept there too; a key twice in one section, a line outside a
// section, an unknown section, a bad escape or text that is not UTF-8 make the file
// invalid, with the line named.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace brv {

struct TTranslationFile {
  // [Header] values by key as written (LANGID, Author, LastModified, TargetApplication...).
  std::map<std::string, std::u16string, std::less<>> Header;
  int LangId = 0;
  std::map<std::string, std::u16string, std::less<>> Messages;
  // English caption -> translated caption.
  std::map<std::u16string, std::u16string, std::less<>> Captions;

  std::u16string HeaderValue(std::string_view key) const;
};

// Parses a whole file's bytes. On failure nothing is returned and `error` says which
// line and why ("line 12: unknown escape \q").
std::optional<TTranslationFile> ParseTranslation(std::string_view bytes, std::string& error);

}  // namespace brv
