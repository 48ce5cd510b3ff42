#pragma once
// Converting .doc/.dot/.rtf/.odt input to .docx with LibreOffice, run as a
// child process with an argument vector (never a shell) and a time limit.
#include <string>

namespace word::convert {

struct ConvertResult {
  std::string docx;      // the converted file ("" on failure)
  std::string work_dir;  // private folder to remove when the document closes
  std::string error;     // reason on failure
};

// Finds the soffice executable: `configured` when not empty, else on PATH. "" when absent.
std::string find_soffice(const std::string& configured);

// Converts `input` into a new private folder. timeout_s bounds the run; the
// child is killed when it is exceeded. `code_page` (0: none) is the code page of an RTF
// input that declares none of its own.
ConvertResult to_docx(const std::string& soffice, const std::string& input, int timeout_s, int code_page = 0);

// The RTF text with `code_page` as its ANSI code page when it declares none (no
// \ansicpg, and no other character set than \ansi); other text as it is.
std::string with_rtf_code_page(std::string rtf, int code_page);

void remove_work_dir(const std::string& dir);

}  // namespace word::convert
