#pragma once
// The debug trace: off by default; each line can go to the system log and, with file
// logging allowed and a file opened, to a plain text file in the ANSI code page (one
// line per call, flushed at once).
//
// A run with debug options of its own (a batch conversion's) has a trace of its own,
// which the lines of its thread go to while it runs: two runs of one process each keep
// their settings and their file. Everything else writes to the process's trace. The
// functions below act on the trace of the calling thread.
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace brv {

// One trace: its settings and its open log file (closed with it).
class DebugTrace {
 public:
  DebugTrace();
  ~DebugTrace();
  DebugTrace(const DebugTrace&) = delete;
  DebugTrace& operator=(const DebugTrace&) = delete;

  // The process's trace.
  static DebugTrace& process();

  struct State;
  State& state() const { return *state_; }

 private:
  std::unique_ptr<State> state_;
};

// The lines of this thread go to Trace while the scope lives; the trace the thread
// wrote to before comes back when it ends.
class DebugTraceScope {
 public:
  explicit DebugTraceScope(DebugTrace& trace);
  ~DebugTraceScope();
  DebugTraceScope(const DebugTraceScope&) = delete;
  DebugTraceScope& operator=(const DebugTraceScope&) = delete;

 private:
  DebugTrace* previous_;
};

// The trace the calling thread writes to.
DebugTrace& CurrentDebugTrace();

// Writes one trace line. A failure to write the open log file raises EOSError.
void DebugOut(const std::u16string& text);
// Whether DebugOut writes anywhere now: a caller may skip building a line when not.
bool DebugTraceActive();
// The trace line of an error that the caller handles by going on without what failed:
// "<what>: <the error's message>". Never throws, so clean-up and destructors may use it.
void DebugOutError(std::u16string_view what, const std::exception& error) noexcept;

void SetDebugOutputEnabled(bool value);
bool IsDebugOutputEnabled();
// Forbidding closes an open log file and empties the log file name.
void SetFileLoggingAllowed(bool value);
bool IsFileLoggingAllowed();
void SetOverwriteLog(bool value);
bool IsOverwriteLog();
// Closes any open file; an empty name gives True with nothing open; False when file
// logging is not allowed or the file cannot be opened.
bool OpenLogFile(const std::u16string& file_name);
std::u16string GetLogFileName();
bool SetOtherLogFileName(const std::u16string& file_name);
std::u16string GetOtherLogFileName();
// The default log file name in the per-user data folder; False before the
// application data exist.
bool InitLogFileNames();
// Names the calling thread (ThreadId -1, or the caller's own id) for debuggers.
void SetThreadName(const std::string& name, long thread_id = -1);
// Lets lines written by the platform layer's debug output reach this trace.
void RouteDebugOutputToTrace();

// The batch options' debug settings, applied in order; on failure the text of the
// report item to add ("Unable to set debug log file name to %s").
std::optional<std::u16string> ApplyDebugOptions(bool output_debug_string, bool use_log_file, bool rewrite_log,
                                                const std::u16string& log_file_name);

class TProgramOptions;
// The same from the options a batch conversion received.
std::optional<std::u16string> ApplyDebugOptions(const TProgramOptions& options);

// Receives every line any trace sends to the system log (for tests); empty restores the
// system log.
void SetDebugOutputChannel(std::function<void(const std::u16string&)> channel);

}  // namespace brv
