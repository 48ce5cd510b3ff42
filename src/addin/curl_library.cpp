#include "addin/curl_library.h"

namespace brv {

CurlLibrary::CurlLibrary(const char* soname) : library_(soname, "the download library") {
#define BRV_CURL_RESOLVE(name) library_.Resolve(functions_.name, #name);
  BRV_CURL_FUNCTIONS(BRV_CURL_RESOLVE)
#undef BRV_CURL_RESOLVE
  started_ = library_.loaded() && functions_.curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!library_.loaded())
    error_ = library_.error();
  else if (!started_)
    error_ = "the download library could not be started";
}

const CurlLibrary& ProcessCurlLibrary() {
  // Never destroyed: curl_global_cleanup is not safe while other threads may still run.
  static const CurlLibrary* const library = new CurlLibrary(BRV_CURL_SONAME);
  return *library;
}

}  // namespace brv
