#pragma once
// The system debugger output: one line per call. Nothing is shown unless a sink is installed
// or the environment variable BRV_DEBUG_OUTPUT is set (then lines go to standard error).
#include <exception>
#include <functional>
#include <string_view>

namespace brv {

void debug_output(std::string_view line);  // UTF-8
// The line of an error that the caller handles by going on without what failed:
// "<what>: <the error's message>". Never throws, so clean-up and destructors may use it.
void debug_output_error(std::string_view what, const std::exception& error) noexcept;
// Replaces the sink (an empty function restores the default); returns the previous one.
using DebugSink = std::function<void(std::string_view)>;
DebugSink set_debug_output_sink(DebugSink sink);

}  // namespace brv
