#include "platform/system_log.h"

#include <syslog.h>

#include <mutex>
#include <string>

namespace brv {

void system_log_debug(std::string_view ident, std::string_view line) {
  static std::mutex lock;
  static std::string opened_ident;  // openlog keeps the pointer
  std::lock_guard g(lock);
  if (opened_ident != ident || opened_ident.empty()) {
    if (!opened_ident.empty()) closelog();
    opened_ident = ident.empty() ? std::string("brenvolta") : std::string(ident);
    openlog(opened_ident.c_str(), LOG_PID, LOG_USER);
  }
  syslog(LOG_DEBUG, "%.*s", static_cast<int>(line.size()), line.data());
}

}  // namespace brv
