#pragma once
// libcurl, opened when the updater first needs it instead of being linked: with the
// TLS, Kerberos, LDAP and SSH libraries behind it, it would otherwise add some 8,000
// relocations and gnutls's start-up to every load of the add-in library, for a download
// that most runs never make. curl.h gives the types; the functions the updater calls are
// resolved into a table.
#define CURL_DISABLE_TYPECHECK  // its checks are macros over the function names
#include <curl/curl.h>

#include <string>

#include "platform/runtime_library.h"

namespace brv {

// The libcurl functions the updater uses.
#define BRV_CURL_FUNCTIONS(X) \
  X(curl_global_init)         \
  X(curl_easy_init)           \
  X(curl_easy_cleanup)        \
  X(curl_easy_setopt)         \
  X(curl_easy_getinfo)        \
  X(curl_easy_perform)        \
  X(curl_easy_strerror)       \
  X(curl_slist_append)        \
  X(curl_slist_free_all)      \
  X(curl_url)                 \
  X(curl_url_cleanup)         \
  X(curl_url_set)             \
  X(curl_url_get)             \
  X(curl_free)

struct CurlFunctions {
#define BRV_CURL_FIELD(name) decltype(&::name) name = nullptr;
  BRV_CURL_FUNCTIONS(BRV_CURL_FIELD)
#undef BRV_CURL_FIELD
};

// One opened copy of the library, started (curl_global_init) when it loaded.
class CurlLibrary {
 public:
  explicit CurlLibrary(const char* soname);

  // Null when the library could not be opened, lacks one of the functions or did not start.
  const CurlFunctions* functions() const { return library_.loaded() && started_ ? &functions_ : nullptr; }
  // Why not, in words; empty when usable.
  const std::string& error() const { return error_; }

 private:
  RuntimeLibrary library_;
  CurlFunctions functions_;
  bool started_ = false;
  std::string error_;
};

// The library this process uses (the soname found when the code was configured), opened
// on the first call from any thread and kept until the process ends.
const CurlLibrary& ProcessCurlLibrary();

}  // namespace brv
