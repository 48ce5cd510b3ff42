// The library's start-up and its exported functions.
#include <cstdint>
#include <string>

#include "addin/interfaces/identities.h"
#include "addin/module_bitness.h"
#include "addin/tarquesso_server.h"
#include "addin/word_engine.h"
#include "platform/app_data.h"
#include "platform/com/class_factory.h"
#include "platform/loaded_marker.h"
#include "platform/strings.h"
#include "services/language_manager.h"

namespace {

// The language of the user interface: restored before anything can show a text, and
// saved again when the library is unloaded.
struct LanguageLifetime {
  std::u16string data_folder = brv::AppData().AppDataFolder;
  LanguageLifetime() { brv::StartLanguage(data_folder); }
  ~LanguageLifetime() { brv::StopLanguage(data_folder); }
};
const LanguageLifetime language;

// Start-up: the class factories of the two classes, and last the mark that the library
// is loaded (which goes first at unload). The debug trace's file names are set up on
// first use.
[[maybe_unused]] const bool started = [] {
  brv::register_tarquesso_classes(brv::word_engine_services());
  return true;
}();
const brv::LoadedMarker library_loaded(brv::kLibraryLoadedMutexName);

std::u16string wide_path(const char16_t* file_name) {
  return file_name ? std::u16string(file_name) : std::u16string();
}

}  // namespace

using brv::com::Guid;
using brv::com::HRESULT;
using brv::com::ServerModule;

extern "C" {

HRESULT DllGetClassObject(const Guid* clsid, const Guid* iid, void** out) {
  return ServerModule::instance().get_class_object(clsid, iid, out);
}

HRESULT DllCanUnloadNow() { return ServerModule::instance().can_unload_now(); }

HRESULT DllRegisterServer() { return ServerModule::instance().register_server(); }

HRESULT DllUnregisterServer() { return ServerModule::instance().unregister_server(); }

// BOOL: all bits set for a 64-bit image.
std::int32_t IsModule64BitW(const char16_t* file_name) {
  return brv::is_module_64bit(brv::to_utf8(wide_path(file_name))) ? -1 : 0;
}

std::int32_t IsModule64BitW2(const char16_t* file_name, std::int32_t /*ignored*/) {
  return IsModule64BitW(file_name);
}
}
