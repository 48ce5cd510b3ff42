#pragma once
// Runs a job on untrusted data in a child program of our own. The data goes to the
// child's standard input and its answer comes back from its standard output; the child
// runs under limits of address space and processor time (set before it receives a byte
// of the data), may write no file, holds none of our descriptors and is killed when it
// outlasts its wall-clock time. A crash, a limit or a time-out is a result here, never
// a failure of the caller.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace brv {

struct SandboxLimits {
  std::uint64_t address_space = 1536ull << 20;  // bytes; 0: not limited
  int cpu_seconds = 20;                          // 0: not limited
  int wall_ms = 30000;
  std::size_t max_output = 256u << 20;           // a longer answer ends the child
  // Asked about every few milliseconds while the child runs: true ends it at once (the
  // caller was cancelled or ran out of time). Empty: the child runs to its limits.
  std::function<bool()> stop;
};

enum class SandboxStatus {
  Ok,              // exited with code 0
  NotStarted,      // the program could not be started
  Failed,          // exited with another code
  Crashed,         // ended by a signal (a limit of processor time or memory included)
  TimedOut,        // killed after its wall-clock time
  OutputTooLarge,  // killed for an answer above max_output
  Stopped,         // killed because the caller asked to stop
};

struct SandboxResult {
  SandboxStatus status = SandboxStatus::NotStarted;
  int exit_code = -1;  // when it exited
  int signal = 0;      // when a signal ended it
  std::string output;  // what it wrote (complete only with Ok)
  // What it wrote to its standard error (warnings of the libraries it runs), up to
  // kMaxDiagnostics bytes: for the caller's trace, never for the user's console.
  std::string diagnostics;
};

inline constexpr std::size_t kMaxDiagnostics = 64u << 10;

// Starts Program (a path, never searched) with Args, writes Input to it and collects
// its output. The environment is passed on as it is.
SandboxResult RunSandboxed(const std::string& program, const std::vector<std::string>& args, std::string_view input,
                           const SandboxLimits& limits = {});

// A short description of a result for reports ("crashed (signal 11)", "timed out").
std::string DescribeSandboxResult(const SandboxResult& result);

}  // namespace brv
