#include "platform/debug_output.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace brv {

namespace {

std::mutex& sink_mutex() {
  static std::mutex m;
  return m;
}

DebugSink& current_sink() {
  static DebugSink sink;
  return sink;
}

}  // namespace

void debug_output(std::string_view line) {
  std::lock_guard<std::mutex> lock(sink_mutex());
  if (current_sink()) {
    current_sink()(line);
    return;
  }
  static const bool to_stderr = std::getenv("BRV_DEBUG_OUTPUT") != nullptr;
  if (to_stderr) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

void debug_output_error(std::string_view what, const std::exception& error) noexcept {
  try {
    debug_output(std::string(what) + ": " + error.what());
  } catch (const std::exception&) {
    // A sink that fails must not replace the error the caller handled.
  }
}

DebugSink set_debug_output_sink(DebugSink sink) {
  std::lock_guard<std::mutex> lock(sink_mutex());
  DebugSink old = std::move(current_sink());
  current_sink() = std::move(sink);
  return old;
}

}  // namespace brv
