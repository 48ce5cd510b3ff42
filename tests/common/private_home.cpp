// Points the per-user folders at a private temporary folder before any test runs, so
// tests never read or write the real user's files (options, class registry, logs). Test
// programs that need it list this file among their sources.
#include <cstdlib>
#include <string>

namespace {

struct PrivateHome {
  PrivateHome() {
    char templ[] = "/tmp/brv-test-home-XXXXXX";
    if (const char* dir = mkdtemp(templ)) {
      const std::string base(dir);
      setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
      setenv("XDG_DATA_HOME", (base + "/data").c_str(), 1);
      setenv("HOME", base.c_str(), 1);
    }
  }
} const private_home;

}  // namespace
