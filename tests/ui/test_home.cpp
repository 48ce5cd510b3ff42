// Points the per-user folders at a private temporary folder before any test runs, so the
// dialogs' saves ("options.ini") never touch the real user's files or another test run's.
#include <cstdlib>
#include <string>

namespace {

struct PrivateHome {
  PrivateHome() {
    char templ[] = "/tmp/brv-ui-test-XXXXXX";
    if (const char* dir = mkdtemp(templ)) {
      std::string base(dir);
      setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
      setenv("XDG_DATA_HOME", (base + "/data").c_str(), 1);
      setenv("HOME", base.c_str(), 1);
    }
  }
} const private_home;

}  // namespace
