#include "platform/sandbox.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

extern char** environ;

namespace brv {
namespace {

using Clock = std::chrono::steady_clock;

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { Close(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// The limits go on before the child has been sent any of the data.
bool ApplyLimits(pid_t pid, const SandboxLimits& limits) {
  const auto set = [pid](__rlimit_resource resource, rlim_t soft, rlim_t hard) {
    const rlimit value{soft, hard};
    return ::prlimit(pid, resource, &value, nullptr) == 0;
  };
  if (!set(RLIMIT_CORE, 0, 0) || !set(RLIMIT_FSIZE, 0, 0)) return false;
  if (limits.address_space > 0 && !set(RLIMIT_AS, limits.address_space, limits.address_space)) return false;
  // The soft limit ends the child with SIGXCPU, the hard one a second later with SIGKILL.
  if (limits.cpu_seconds > 0 && !set(RLIMIT_CPU, static_cast<rlim_t>(limits.cpu_seconds),
                                     static_cast<rlim_t>(limits.cpu_seconds) + 1))
    return false;
  return true;
}

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(left);
}

// How often the caller's stop request is looked at while the child runs.
constexpr int kStopCheckMs = 20;

// Waits for the child's end until the deadline or a stop request, then kills it.
// Returns the wait status.
int Reap(pid_t pid, Clock::time_point deadline, bool& killed, const std::function<bool()>& stop = {}) {
  int status = 0;
  for (int waited = 0;; ++waited) {
    const pid_t w = ::waitpid(pid, &status, WNOHANG);
    if (w == pid) return status;
    if (w < 0 && errno != EINTR) return 0;
    if (Clock::now() >= deadline) break;
    if (stop && waited % kStopCheckMs == 0 && stop()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ::kill(pid, SIGKILL);
  killed = true;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

}  // namespace

SandboxResult RunSandboxed(const std::string& program, const std::vector<std::string>& args, std::string_view input,
                           const SandboxLimits& limits) {
  SandboxResult result;
  // The child's standard input is a socket, so that a child that stops reading gives
  // EPIPE on our side instead of a SIGPIPE that would end the caller.
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return result;
  Fd toChild(pair[0]), childIn(pair[1]);
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return result;
  Fd fromChild(pipeFds[0]), childOut(pipeFds[1]);
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return result;
  Fd errFromChild(pipeFds[0]), childErr(pipeFds[1]);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, childIn.get(), 0);
  posix_spawn_file_actions_adddup2(&actions, childOut.get(), 1);
  posix_spawn_file_actions_adddup2(&actions, childErr.get(), 2);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, reset;
  sigemptyset(&none);
  sigemptyset(&reset);
  for (int s : {SIGPIPE, SIGXCPU, SIGXFSZ, SIGCHLD, SIGINT, SIGTERM, SIGHUP}) sigaddset(&reset, s);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &reset);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  childIn.Close();
  childOut.Close();
  childErr.Close();
  if (rc != 0) return result;

  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limits.wall_ms);
  bool killed = false;
  if (!ApplyLimits(pid, limits)) {
    Reap(pid, Clock::now(), killed);
    return result;
  }

  ::fcntl(fromChild.get(), F_SETFL, ::fcntl(fromChild.get(), F_GETFL) | O_NONBLOCK);
  ::fcntl(errFromChild.get(), F_SETFL, ::fcntl(errFromChild.get(), F_GETFL) | O_NONBLOCK);
  std::size_t written = 0;
  if (input.empty()) toChild.Close();
  SandboxStatus ended = SandboxStatus::Ok;
  char buffer[65536];
  for (;;) {
    // The standard error is read as it comes, so that a chatty child never blocks on it;
    // what goes beyond the kept part is read and dropped.
    pollfd fds[3] = {{fromChild.get(), POLLIN, 0}, {errFromChild.get(), POLLIN, 0}, {toChild.get(), POLLOUT, 0}};
    const nfds_t count = toChild.get() >= 0 ? 3 : 2;
    const int left = MillisecondsLeft(deadline);
    const int ready = left == 0 ? 0 : ::poll(fds, count, limits.stop ? std::min(left, kStopCheckMs) : left);
    if (ready < 0 && errno == EINTR) continue;
    if (limits.stop && limits.stop()) {
      ended = SandboxStatus::Stopped;
      break;
    }
    if (ready == 0 && left > kStopCheckMs && limits.stop) continue;
    if (ready <= 0) {
      ended = SandboxStatus::TimedOut;
      break;
    }
    if (errFromChild.get() >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
      const ssize_t n = ::read(errFromChild.get(), buffer, sizeof buffer);
      if (n > 0 && result.diagnostics.size() < kMaxDiagnostics)
        result.diagnostics.append(buffer, std::min(static_cast<std::size_t>(n), kMaxDiagnostics - result.diagnostics.size()));
      // At its end the descriptor leaves the poll (a negative descriptor is passed over).
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) errFromChild.Close();
    }
    if (count == 3 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const std::size_t chunk = std::min<std::size_t>(input.size() - written, 1u << 16);
      const ssize_t n = ::send(toChild.get(), input.data() + written, chunk, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) written += static_cast<std::size_t>(n);
      // A child that stops reading has said what it had to say: its answer is still read.
      if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) toChild.Close();
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      const ssize_t n = ::read(fromChild.get(), buffer, sizeof buffer);
      if (n == 0) break;
      if (n < 0) {
        if (errno == EAGAIN || errno == EINTR) continue;
        break;
      }
      result.output.append(buffer, static_cast<std::size_t>(n));
      if (result.output.size() > limits.max_output) {
        ended = SandboxStatus::OutputTooLarge;
        break;
      }
    }
  }
  toChild.Close();
  fromChild.Close();
  bool stopped = false;
  const int status = Reap(pid, ended == SandboxStatus::Ok ? deadline : Clock::now(), killed,
                          [&] { return stopped = limits.stop && limits.stop(); });
  // What the child wrote to its standard error after its answer.
  for (ssize_t n; errFromChild.get() >= 0 && result.diagnostics.size() < kMaxDiagnostics &&
                  (n = ::read(errFromChild.get(), buffer, sizeof buffer)) > 0;)
    result.diagnostics.append(buffer, std::min(static_cast<std::size_t>(n), kMaxDiagnostics - result.diagnostics.size()));
  if (ended != SandboxStatus::Ok) {
    result.status = ended;
  } else if (killed) {
    result.status = stopped ? SandboxStatus::Stopped : SandboxStatus::TimedOut;
  } else if (WIFEXITED(status)) {
    result.exit_code = WEXITSTATUS(status);
    result.status = result.exit_code == 0 ? SandboxStatus::Ok : SandboxStatus::Failed;
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
    result.status = SandboxStatus::Crashed;
  } else {
    result.status = SandboxStatus::Crashed;
  }
  if (result.status != SandboxStatus::Ok) result.output.clear();
  return result;
}

std::string DescribeSandboxResult(const SandboxResult& result) {
  switch (result.status) {
    case SandboxStatus::Ok:
      return "finished";
    case SandboxStatus::NotStarted:
      return "could not be started";
    case SandboxStatus::Failed:
      return "failed (exit code " + std::to_string(result.exit_code) + ")";
    case SandboxStatus::Crashed:
      return result.signal == SIGXCPU || result.signal == SIGKILL
                 ? "was stopped at its limit (signal " + std::to_string(result.signal) + ")"
                 : "crashed (signal " + std::to_string(result.signal) + ")";
    case SandboxStatus::TimedOut:
      return "timed out";
    case SandboxStatus::OutputTooLarge:
      return "gave too large an answer";
    case SandboxStatus::Stopped:
      return "was stopped";
  }
  return {};
}

}  // namespace brv
