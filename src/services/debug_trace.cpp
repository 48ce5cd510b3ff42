/*
 * Keeps the debug trace settings in each DebugTrace's State and routes every call to the trace
 * bound to the calling thread, or else to the process-wide one. A thread-local pointer, set and
 * restored by DebugTraceScope, selects that trace. The setters and DebugOut then work on its State
 * under its mutex. An atomic active flag lets DebugOut and DebugTraceActive skip all work, without
 * locking, while neither output nor a file is on. Lines meant for the system log can be diverted
 * to one channel shared by all traces.
 */
#include "services/debug_trace.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

#include "options/program_options.h"
#include "platform/ansi.h"
#include "platform/app_data.h"
#include "platform/debug_output.h"
#include "platform/strings.h"
#include "platform/system_log.h"
#include "base/exceptions.h"
#include "base/messages.h"

namespace brv {

struct DebugTrace::State {
  std::mutex lock;
  bool output_enabled = false;
  bool file_allowed = false;
  bool overwrite = false;
  int fd = -1;
  std::u16string file_name;
  std::u16string other_file_name;
  // Whether a line goes anywhere (output on or a log file open), readable without the lock.
  std::atomic<bool> active{false};
};

namespace {

using TraceState = DebugTrace::State;

// The trace this thread's lines go to; null: the process's.
thread_local DebugTrace* bound = nullptr;

// Where the lines for the system log go instead, for every trace of the process.
struct Channel {
  std::mutex lock;
  std::function<void(const std::u16string&)> channel;
};
Channel& channel() {
  static Channel c;
  return c;
}

// This is resolved on every call, so a scope begun or ended between two calls changes which trace
// the later call touches.
TraceState& state() { return CurrentDebugTrace().state(); }

void refresh_active(TraceState& s) { s.active.store(s.output_enabled || s.fd >= 0, std::memory_order_release); }

void close_file(TraceState& s) {
  if (s.fd >= 0) ::close(s.fd);
  s.fd = -1;
  s.file_name.clear();
  refresh_active(s);
}

}  // namespace

DebugTrace::DebugTrace() : state_(std::make_unique<State>()) {}

DebugTrace::~DebugTrace() {
  if (state_->fd >= 0) ::close(state_->fd);
}

// A function-local static, created on first use and destroyed at process exit.
DebugTrace& DebugTrace::process() {
  static DebugTrace trace;
  return trace;
}

// Each scope saves the previous binding and restores it, so nested scopes unwind like a stack.
DebugTraceScope::DebugTraceScope(DebugTrace& trace) : previous_(bound) { bound = &trace; }
DebugTraceScope::~DebugTraceScope() { bound = previous_; }

DebugTrace& CurrentDebugTrace() { return bound ? *bound : DebugTrace::process(); }

bool DebugTraceActive() { return state().active.load(std::memory_order_acquire); }

void DebugOutError(std::u16string_view what, const std::exception& error) noexcept {
  if (!DebugTraceActive()) return;
  try {
    const auto* wide = dynamic_cast<const WideException*>(&error);
    DebugOut(std::u16string(what) + u": " + (wide ? wide->message() : from_utf8(error.what())));
  } catch (const std::exception&) {
    // A log file that cannot be written must not replace the error the caller handled.
  }
}

void DebugOut(const std::u16string& text) {
  auto& s = state();
  // The lock-free check skips locking entirely while the trace writes nowhere.
  if (!s.active.load(std::memory_order_acquire)) return;
  std::unique_lock g(s.lock);
  if (s.output_enabled) {
    // System log lines read "<product>:[DLL]:<text>", or "[DLL]:<text>" before application data
    // exist. The file gets the bare text instead.
    std::u16string line = GlobalAppData ? GlobalAppData->ProductName + u":" + u"[DLL]:" + text : u"[DLL]:" + text;
    std::function<void(const std::u16string&)> instead;
    {
      std::lock_guard c(channel().lock);
      instead = channel().channel;
    }
    // The channel is copied under its own lock, then called with the trace lock still held, so it
    // must not write to this same trace.
    if (instead) {
      instead(line);
    } else {
      system_log_debug(GlobalAppData ? to_utf8(GlobalAppData->ProductName) : "brenvolta", to_utf8(line));
    }
  }
  if (s.fd >= 0) {
    std::string bytes = wide_to_ansi(text) + "\r\n";
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::write(s.fd, bytes.data() + done, bytes.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        // unique_lock releases the trace lock as the exception leaves.
        throw os_error(errno, u"Cannot write the debug log", s.file_name);
      }
      done += static_cast<size_t>(n);
    }
  }
}

void SetDebugOutputEnabled(bool value) {
  std::lock_guard g(state().lock);
  state().output_enabled = value;
  refresh_active(state());
}
bool IsDebugOutputEnabled() {
  std::lock_guard g(state().lock);
  return state().output_enabled;
}

void SetFileLoggingAllowed(bool value) {
  auto& s = state();
  std::lock_guard g(s.lock);
  s.file_allowed = value;
  // Forbidding closes an open file at once; allowing opens nothing.
  if (!value && s.fd >= 0) close_file(s);
}
bool IsFileLoggingAllowed() {
  std::lock_guard g(state().lock);
  return state().file_allowed;
}

void SetOverwriteLog(bool value) {
  std::lock_guard g(state().lock);
  state().overwrite = value;
}
bool IsOverwriteLog() {
  std::lock_guard g(state().lock);
  return state().overwrite;
}

bool OpenLogFile(const std::u16string& file_name) {
  auto& s = state();
  std::lock_guard g(s.lock);
  close_file(s);
  if (file_name.empty()) return true;
  // close_file has already run, so a refused or failed open leaves no file open.
  if (!s.file_allowed) return false;
  int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW;
  if (s.overwrite) flags |= O_TRUNC;
  int fd = ::open(to_utf8(file_name).c_str(), flags, 0600);
  if (fd < 0) return false;
  struct stat st {};
  // Only a regular file is kept; a directory, FIFO or device is closed again and refused.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  s.fd = fd;
  refresh_active(s);
  s.file_name = file_name;
  return true;
}

std::u16string GetLogFileName() {
  std::lock_guard g(state().lock);
  return state().file_name;
}

bool SetOtherLogFileName(const std::u16string& file_name) {
  std::lock_guard g(state().lock);
  state().other_file_name = file_name;
  return true;
}

std::u16string GetOtherLogFileName() {
  std::lock_guard g(state().lock);
  return state().other_file_name;
}

bool InitLogFileNames() {
  if (!GlobalAppData) return false;
  auto& s = state();
  std::lock_guard g(s.lock);
  // Sets the default name only while no file is open, and does not open the file.
  if (s.fd < 0) s.file_name = GlobalAppData->AppDataFolder + u"debuglog2.txt";
  return true;
}

void SetThreadName(const std::string& name, long thread_id) {
  // Only the calling thread can be renamed, so any other id returns silently.
  if (thread_id != -1 && thread_id != static_cast<long>(gettid())) return;
  // Thread names are limited to 15 bytes here.
  pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

void RouteDebugOutputToTrace() {
  set_debug_output_sink([](std::string_view line) { DebugOut(from_utf8(line)); });
}

std::optional<std::u16string> ApplyDebugOptions(bool output_debug_string, bool use_log_file, bool rewrite_log,
                                                const std::u16string& log_file_name) {
  // Allowed and overwrite must be set before OpenLogFile, which reads both. With file logging off,
  // an open file is closed; with it on and an empty name, nothing opens and no report item
  // results.
  SetDebugOutputEnabled(output_debug_string);
  SetFileLoggingAllowed(use_log_file);
  SetOverwriteLog(rewrite_log);
  if (use_log_file && !OpenLogFile(log_file_name))
    return msg_fmt("sUnableToSetDebugLogName", {log_file_name});
  return std::nullopt;
}

std::optional<std::u16string> ApplyDebugOptions(const TProgramOptions& options) {
  return ApplyDebugOptions(options.OutputDebugString, options.UseDebugLogFile, options.RewriteDebugLog,
                           options.DebugLogFileName);
}

void SetDebugOutputChannel(std::function<void(const std::u16string&)> instead) {
  std::lock_guard g(channel().lock);
  channel().channel = std::move(instead);
}

}  // namespace brv
