#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>

#include "platform/sandbox.h"

namespace brv {
namespace {

SandboxResult Shell(const std::string& script, std::string_view input = {}, SandboxLimits limits = {}) {
  return RunSandboxed("/bin/sh", {"-c", script}, input, limits);
}

TEST(Sandbox, InputGoesInAndTheAnswerComesBack) {
  const std::string big(3u << 20, 'x');  // more than any pipe holds at once
  const auto r = Shell("cat", big);
  EXPECT_EQ(r.status, SandboxStatus::Ok);
  EXPECT_EQ(r.output, big);
  // A child that answers without reading its input is no failure of ours.
  const auto early = Shell("echo done", big);
  EXPECT_EQ(early.status, SandboxStatus::Ok);
  EXPECT_EQ(early.output, "done\n");
}

TEST(Sandbox, EveryWayAChildCanGoWrongIsAResult) {
  SandboxLimits quick;
  quick.wall_ms = 300;
  const auto crashed = Shell("kill -SEGV $$");
  EXPECT_EQ(crashed.status, SandboxStatus::Crashed);
  EXPECT_EQ(crashed.signal, SIGSEGV);
  const auto failed = Shell("exit 4");
  EXPECT_EQ(failed.status, SandboxStatus::Failed);
  EXPECT_EQ(failed.exit_code, 4);
  // Killed at their time, not waited for: either would take 30 s. The bound leaves a
  // busy machine time to start and end the children.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Shell("sleep 30", {}, quick).status, SandboxStatus::TimedOut);
  // A child that closes its output and lingers is timed out too.
  EXPECT_EQ(Shell("exec >&-; sleep 30", {}, quick).status, SandboxStatus::TimedOut);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(25));
  SandboxLimits small;
  small.max_output = 1000;
  EXPECT_EQ(Shell("while :; do echo xxxxxxxxxxxxxxxx; done", {}, small).status, SandboxStatus::OutputTooLarge);
  EXPECT_EQ(RunSandboxed("/nonexistent/program", {}, "x").status, SandboxStatus::NotStarted);
  EXPECT_FALSE(DescribeSandboxResult(crashed).empty());
}

TEST(Sandbox, TheCallersStopEndsTheChildAtOnce) {
  const auto start = std::chrono::steady_clock::now();
  SandboxLimits limits;
  limits.stop = [&] { return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(100); };
  // Stopped while it writes nothing, and while it is past its output (not timed out after
  // the default 30 s, nor waited for).
  EXPECT_EQ(Shell("sleep 30", {}, limits).status, SandboxStatus::Stopped);
  EXPECT_EQ(Shell("exec >&-; sleep 30", {}, limits).status, SandboxStatus::Stopped);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(25));
  limits.stop = [] { return false; };
  EXPECT_EQ(Shell("echo fine", {}, limits).output, "fine\n");
}

// A library's warnings in the child are kept for the caller's trace, never shown: a long
// stream of them neither blocks the child nor grows without end.
TEST(Sandbox, TheChildsStandardErrorIsKeptApart) {
  const auto r = Shell("echo warning >&2; echo answer; echo late >&2");
  EXPECT_EQ(r.status, SandboxStatus::Ok);
  EXPECT_EQ(r.output, "answer\n");
  EXPECT_EQ(r.diagnostics, "warning\nlate\n");
  const auto chatty = Shell("yes warning | head -c 1000000 >&2; echo done");
  EXPECT_EQ(chatty.output, "done\n");
  EXPECT_EQ(chatty.diagnostics.size(), kMaxDiagnostics);
}

TEST(Sandbox, LimitsHoldInTheChild) {
  // No file may be written.
  char dir[] = "/tmp/brv_sandbox_XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string file = std::string(dir) + "/f";
  EXPECT_NE(Shell("echo hello > " + file).status, SandboxStatus::Ok);
  std::error_code ec;
  EXPECT_EQ(std::filesystem::exists(file, ec) ? std::filesystem::file_size(file, ec) : 0u, 0u);
  std::filesystem::remove_all(dir, ec);
  // Processor time: a busy loop is stopped at its limit, well before its wall time (which
  // a busy machine may stretch its one second of processor time towards).
  SandboxLimits cpu;
  cpu.cpu_seconds = 1;
  cpu.wall_ms = 120000;
  const auto busy = Shell("while :; do :; done", {}, cpu);
  EXPECT_EQ(busy.status, SandboxStatus::Crashed);
  // Address space: once the data has come, a program cannot even be loaded into 1 MiB.
  SandboxLimits tiny;
  tiny.address_space = 1u << 20;
  EXPECT_NE(Shell("read line; exec cat", "x\n", tiny).status, SandboxStatus::Ok);
}

}  // namespace
}  // namespace brv
