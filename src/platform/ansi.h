#pragma once
// The system's ANSI code page: the 8-bit encoding of "ANSI" text (escaped INI values, 8-bit
// option strings, log files). It is a setting of the process: 1252 unless the environment
// variable BRV_ANSI_CODE_PAGE names another Windows code page or it is set here.
#include <string>
#include <string_view>

namespace brv {

int system_ansi_code_page();
void set_system_ansi_code_page(int code_page);

// 8-bit text in the ANSI code page to UTF-16 and back. Characters the code page cannot hold
// become '?', as the system's conversion does by default. Never throws.
std::u16string ansi_to_wide(std::string_view text);
std::string wide_to_ansi(std::u16string_view text);
// The same for any Windows code page (65001 is UTF-8); an unknown code page falls back to
// Latin-1 byte values.
std::u16string code_page_to_wide(std::string_view text, int code_page);
std::string wide_to_code_page(std::u16string_view text, int code_page);

}  // namespace brv
