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
// child is killed when it is exceeded.
ConvertResult to_docx(const std::string& soffice, const std::string& input, int timeout_s);

void remove_work_dir(const std::string& dir);

}  // namespace word::convert
