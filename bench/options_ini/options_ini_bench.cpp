// Options persistence: the batch options text of one TOpt written and read many times, and
// "options.ini" with many user templates saved and loaded, in a private data folder.
// Usage: options_ini_bench [templates] [rounds]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "options/option_classes.h"
#include "options/options_files.h"
#include "options/settings.h"

namespace {

// Returns the milliseconds elapsed since start as a fraction, so runs far shorter than a
// millisecond still show up once divided by the number of rounds.
double ms_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The peak resident set size of this process so far, as getrusage reports it in ru_maxrss
// (kilobytes on Linux, which is what the final line prints).
long peak_rss_kb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  // Default sizes are 50 templates and 200 rounds; arguments are read with atoi and are not
  // checked further.
  const int templates = argc > 1 ? std::atoi(argv[1]) : 50;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 200;
  // mkdtemp replaces the trailing XXXXXX in place to make a new folder and returns null when it
  // cannot, in which case the benchmark stops with 1.
  char dir_template[] = "/tmp/brv-options-bench-XXXXXX";
  const char* dir = mkdtemp(dir_template);
  if (!dir) return 1;
  // Points XDG_CONFIG_HOME at the new folder before any option class is registered, so that
  // settings stored by that convention land in the folder removed at the end and not in the user's
  // own.
  setenv("XDG_CONFIG_HOME", dir, 1);
  brv::RegisterOptionClasses();

  brv::TOpt opt;
  std::string text;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) {
    // Cleared each round so that text holds the output of one write only, which is the byte count
    // printed below and the input of the read loop.
    text.clear();
    brv::WriteProgramOptions(opt, text, brv::kOptionsSection, true);
  }
  std::printf("write options text: %8.3f ms each (%zu bytes)\n", ms_since(start) / rounds, text.size());
  start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) {
    // A fresh TOpt each round, so every read starts from the defaults; the time includes the split
    // of the bytes into lines.
    brv::TOpt back;
    brv::ReadProgramOptions(back, brv::IniBytesToLines(text), brv::kOptionsSection);
  }
  std::printf("read options text:  %8.3f ms each\n", ms_since(start) / rounds);

  brv::TSettings settings;
  for (int i = 0; i < templates; ++i) {
    auto tmpl = std::make_unique<brv::TOptTemplate>(&brv::TOpt::StaticClassInfo(), false);
    // Descriptions cycle through 26 letters, so they repeat: template 0 is "template A" and
    // template 27 is "template B" again.
    tmpl->Description = u"template " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
    settings.Templates().Add(std::move(tmpl));
  }
  start = std::chrono::steady_clock::now();
  // Saves settings with all its templates; the load below reads into an empty TSettings, and the
  // count it prints shows how many templates came back.
  brv::LoadSaveMainSettings(settings, brv::msmSave, brv::TOpt::StaticClassInfo(), false, false,
                            brv::kOptionsSection, brv::kOptionsFileName);
  std::printf("save options.ini with %d user templates: %8.3f ms\n", templates, ms_since(start));
  start = std::chrono::steady_clock::now();
  brv::TSettings loaded;
  brv::LoadSaveMainSettings(loaded, brv::msmLoad, brv::TOpt::StaticClassInfo(), false, false,
                            brv::kOptionsSection, brv::kOptionsFileName);
  std::printf("load options.ini with %d user templates: %8.3f ms (%zu templates)\n", templates, ms_since(start),
              loaded.Templates().Count());
  std::printf("peak resident memory: %ld KiB\n", peak_rss_kb());
  // Removes the private folder and everything saved in it.
  std::filesystem::remove_all(dir);
  return 0;
}
