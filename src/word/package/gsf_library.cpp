#include "word/package/gsf_library.h"

namespace word::pkg {
namespace {

struct GsfLibrary {
  brv::RuntimeLibrary library{BRV_GSF_SONAME, "the compound file library"};
  GsfFunctions functions;
  GsfLibrary() {
#define BRV_GSF_RESOLVE(name) library.Resolve(functions.name, #name);
    BRV_GSF_FUNCTIONS(BRV_GSF_RESOLVE)
#undef BRV_GSF_RESOLVE
    if (library.loaded()) functions.gsf_init();
  }
};

}  // namespace

const GsfFunctions* ProcessGsfLibrary(std::string& error) {
  // Never destroyed: GObject types cannot be unloaded.
  static const GsfLibrary* const gsf = new GsfLibrary();
  if (!gsf->library.loaded()) {
    error = gsf->library.error();
    return nullptr;
  }
  return &gsf->functions;
}

}  // namespace word::pkg
