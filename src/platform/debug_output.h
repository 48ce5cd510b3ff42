#pragma once
// The system debugger output: one line per call. Nothing is shown unless a sink is installed
// or the environment variable BRV_DEBUG_OUTPUT is set (then lines go to standard error).
#include <functional>
#include <string_view>

namespace brv {

void debug_output(std::string_view line);  // UTF-8
// Replaces the sink (an empty function restores the default); returns the previous one.
using DebugSink = std::function<void(std::string_view)>;
DebugSink set_debug_output_sink(DebugSink sink);

}  // namespace brv
