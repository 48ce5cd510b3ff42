/*
 * Connects Word's object model to add-ins. The constructor first makes sure the conversion add-in
 * is registered with an existing library, registering the given library when not. It then wraps a
 * word::Application in a HostApplication, hands that to an AddInHost, and loads either that add-in
 * or every registered one. The batch interface is queried from the loaded add-in object and kept
 * for server(). Shutting down drops that interface before shutting the host down; the destructor
 * takes the same path.
 */
#include "hosting/word_host.h"

#include <stdexcept>
#include <system_error>

#include "addin/interfaces/identities.h"
#include "platform/com/activation.h"
#include "platform/com/error_info.h"
#include "platform/com/hresult.h"
#include "platform/com/registry.h"
#include "platform/debug_output.h"
#include "platform/install_layout.h"
#include "platform/strings.h"
#include "word/package/part_cache.h"

namespace brv {

namespace fs = std::filesystem;
using namespace com;

namespace {

std::string describe(const ComError& e) { return to_utf8(e.message()); }

// The registered library of the add-in, or empty when the add-in is not usable as
// registered (no class, no Word add-in entry, or a library file that has gone).
std::string registered_library(const ClassRegistry& registry) {
  // All checks must pass: a class for the prog id, its record, a case-insensitive listing among
  // Word's add-ins, and a library file that still exists.
  const auto clsid = registry.find_prog_id(kServerProgId);
  if (!clsid) return {};
  const auto record = registry.find_class(*clsid);
  if (!record) return {};
  bool listed = false;
  for (const auto& add_in : registry.add_ins(u"Word")) {
    if (wide_equal_ci(add_in.prog_id, kServerProgId)) listed = true;
  }
  std::error_code ec;
  if (!listed || !fs::is_regular_file(record->library_path, ec)) return {};
  return record->library_path;
}

}  // namespace

fs::path default_add_in_library() {
  std::error_code ec;
  // The running executable's path. On failure the result is empty, which the constructor reports
  // as a missing library.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return InstallLayoutOf(exe.parent_path()).libraries / "libtarquesso.so";
}

WordHost::WordHost(const fs::path& library) : WordHost(library, Options{}) {}

WordHost::WordHost(const fs::path& library, Options options) {
  try {
    ClassRegistry registry = ClassRegistry::open_default();
    library_path_ = registered_library(registry);
    if (options.prefer_given_library && !library_path_.empty() && !library.empty()) {
      std::error_code ec;
      // A different existing file discards the registration, so the block below registers the
      // given one. fs::equivalent compares the files themselves, so another path to the same file
      // keeps it. An error there also reads as different.
      if (fs::is_regular_file(library, ec) && !fs::equivalent(library_path_, library, ec)) library_path_.clear();
    }
    if (library_path_.empty()) {
      std::error_code ec;
      if (library.empty() || !fs::is_regular_file(library, ec)) {
        throw std::runtime_error("the add-in library " + library.string() + " is missing");
      }
      const HRESULT hr = ComLibrary::load(fs::absolute(library))->register_server();
      if (failed(hr)) {
        throw std::runtime_error("registering the add-in library " + library.string() + " failed (" +
                                 to_utf8(hresult_message(hr)) + ")");
      }
      // The registry is read again so the new registration is checked like an old one.
      library_path_ = registered_library(ClassRegistry::open_default());
      if (library_path_.empty()) throw std::runtime_error("the add-in library did not register itself");
    }

    if (options.application) {
      word_ = options.application;
    } else {
      // Only a new application gets a fresh part cache; a given one keeps its own settings.
      word_ = std::make_shared<word::Application>();
      // The run's documents share what is read of the parts they have in common.
      word_->settings().part_cache = std::make_shared<word::pkg::PartCache>();
    }
    auto application = make_object<HostApplication>(u"Word", kWordApplicationTypeKey, word_,
                                                    std::vector<Guid>{IID_WordApplication});
    for (auto& [key, native] : options.natives) application->add_native(key, native);
    host_ = std::make_unique<AddInHost>(u"Word", ComPtr<IDispatch>(application.get()));
    if (options.before_load) options.before_load(*host_);
    if (options.all_registered) {
      failures_ = host_->load_registered();
    } else {
      host_->load(kServerProgId);
    }
    // Deferred when the caller will run start_up_complete itself.
    if (!options.defer_startup_complete) host_->startup_complete();
    if (auto object = host_->add_in_object(kServerProgId)) server_ = object.query<IAutomationServer>();
    // With all_registered, a missing batch interface is tolerated; server() throws later instead.
    if (!server_ && !options.all_registered) throw std::runtime_error("the add-in does not offer the batch interface");
  } catch (const ComError& e) {
    // Only ComError is converted into a message for the user; other exceptions pass through
    // unchanged.
    throw std::runtime_error("cannot load the add-in: " + describe(e));
  }
}

IAutomationServer& WordHost::server() const {
  if (!server_) throw std::runtime_error("the add-in does not offer the batch interface");
  return *server_;
}

std::vector<AddInHost::LoadFailure> WordHost::start_up_complete() {
  if (!host_) return {};
  return host_->startup_complete();
}

void WordHost::shut_down() {
  // The interface is released before the add-ins are told to disconnect.
  server_.reset();
  if (host_) {
    try {
      host_->shutdown();
    } catch (const std::exception& e) {
      // Shutting down: nothing left to tell the user about.
      brv::debug_output_error("Word's part not shut down cleanly", e);
    }
  }
}

WordHost::~WordHost() { shut_down(); }

}  // namespace brv
