#pragma once
// The system log (syslog, priority debug): whoever listens (journalctl) reads the
// lines, and they are lost when nobody does.
#include <string_view>

namespace brv {

// Sends one line under the identity Ident (UTF-8).
void system_log_debug(std::string_view ident, std::string_view line);

}  // namespace brv
