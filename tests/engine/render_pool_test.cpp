#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "conversion_fixture.h"
#include "engine/images/render_pool.h"
#include "engine/images/renderer.h"
#include "engine_test_util.h"
#include "picture_fixtures.h"
#include "platform/files.h"
#include "platform/strings.h"
#include "word/docx_fixture.h"

namespace brv {
namespace {

namespace fs = std::filesystem;
using images::PictureKind;

// A kept child in a few lines of shell: it answers each job with the job itself, except
// the jobs "crash", "spin" and "hang", which do what they say.
std::string EchoServer() {
  const std::string path = test::temp_dir() + "/echo-server";
  std::ofstream(path) << "#!/bin/sh\n"
                         "while :; do\n"
                         "  len=$(head -c 8 | od -An -tu8 | tr -d ' ')\n"
                         "  [ -n \"$len\" ] || exit 0\n"
                         "  job=$(head -c \"$len\")\n"
                         "  case \"$job\" in\n"
                         "    crash) kill -SEGV $$ ;;\n"
                         "    spin) while :; do :; done ;;\n"
                         "    hang) exec sleep 30 ;;\n"
                         "  esac\n"
                         "  printf '\\000'; printf \"$(printf '\\\\%03o' ${#job})\\000\\000\\000\\000\\000\\000\\000\"\n"
                         "  printf '%s' \"$job\"\n"
                         "done\n";
  fs::permissions(path, fs::perms::owner_all);
  return path;
}

TEST(SandboxedServer, OneChildAnswersJobAfterJobAndABadJobEndsOnlyItsChild) {
  SandboxLimits limits;
  limits.stall_ms = 500;
  SandboxedServer server(EchoServer(), {}, limits);
  const SandboxResult first = server.Ask("first", 5000);
  ASSERT_EQ(first.status, SandboxStatus::Ok) << DescribeSandboxResult(first) << first.diagnostics;
  EXPECT_EQ(first.output, "first");
  ASSERT_TRUE(server.running());
  EXPECT_EQ(server.Ask("second", 5000).output, "second");

  const struct {
    const char* job;
    SandboxStatus status;
  } rows[] = {{"crash", SandboxStatus::Crashed}, {"spin", SandboxStatus::CpuLimit}, {"hang", SandboxStatus::TimedOut}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.job);
    const SandboxResult bad = server.Ask(row.job, 300);
    EXPECT_EQ(bad.status, row.status) << DescribeSandboxResult(bad);
    if (row.status == SandboxStatus::CpuLimit) {
      EXPECT_GE(bad.cpu_ms, 300);
    }
    EXPECT_FALSE(server.running());
    // The next job gets a new child.
    const SandboxResult next = server.Ask("next", 5000);
    EXPECT_EQ(next.status, SandboxStatus::Ok);
    EXPECT_EQ(next.output, "next");
  }

  // The caller's stop ends the child at once.
  const auto start = std::chrono::steady_clock::now();
  int asked = 0;
  EXPECT_EQ(server.Ask("hang", 60000, [&asked] { return ++asked > 5; }).status, SandboxStatus::Stopped);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(SandboxedServer("/nonexistent/program", {}).Ask("x", 1000).status, SandboxStatus::NotStarted);
}

TEST(RenderPool, JobsAreAnsweredEachToItsOwnTicketAndDroppedJobsAreNotRun) {
  images::RenderPool pool(EchoServer(), {}, SandboxLimits{}, 3);
  std::vector<images::RenderPool::Ticket> tickets;
  for (int i = 0; i < 20; ++i) tickets.push_back(pool.Submit("job " + std::to_string(i), 5000));
  const auto hung = pool.Submit("hang", 60000);
  // A failed job costs only itself.
  const auto crashed = pool.Submit("crash", 5000);
  for (int i = 19; i >= 0; --i) {
    const SandboxResult r = pool.Wait(tickets[static_cast<std::size_t>(i)]);
    ASSERT_EQ(r.status, SandboxStatus::Ok) << DescribeSandboxResult(r);
    EXPECT_EQ(r.output, "job " + std::to_string(i));
  }
  EXPECT_EQ(pool.Wait(crashed).status, SandboxStatus::Crashed);
  EXPECT_EQ(pool.Wait(hung, [] { return true; }).status, SandboxStatus::Stopped);
  EXPECT_EQ(pool.Wait(pool.Submit("after", 5000)).output, "after");
}

// The real renderer program.
class PooledRendering : public ::testing::Test {
 protected:
  void SetUp() override {
    if (images::FindRendererProgram().empty()) GTEST_SKIP() << "brenvolta-render is not built";
  }
};

// Forwards all but Expect: every picture drawn when it is asked for, one after another.
class OneByOne : public images::IPictureRenderer {
 public:
  images::ImageOutcome Decode(std::string_view bytes, PictureKind kind) override { return inner_.Decode(bytes, kind); }
  images::ImageOutcome Draw(std::string_view bytes, PictureKind kind, int width, int height) override {
    return inner_.Draw(bytes, kind, width, height);
  }

 private:
  images::LocalRenderer inner_;
};

// The kept children have a network of their own, with nothing in it.
TEST_F(PooledRendering, TheChildrenHaveNoNetwork) {
  // Where the system allows no namespace, the children cannot have one either.
  const pid_t probe = ::fork();
  if (probe == 0) ::_exit(::unshare(CLONE_NEWNET) == 0 || ::unshare(CLONE_NEWUSER | CLONE_NEWNET) == 0 ? 0 : 1);
  int status = 0;
  ::waitpid(probe, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) GTEST_SKIP() << "no network namespaces here";

  images::LocalRenderer renderer;
  ASSERT_TRUE(renderer.Draw(test::WmfRectangle(0x3366CC), PictureKind::Wmf, 40, 20).ok());
  const std::string ours = fs::read_symlink("/proc/self/ns/net").string();
  int children = 0;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string pid, comm, state;
    long parent = 0;
    if (!(stat >> pid >> comm >> state >> parent) || parent != ::getpid() || comm != "(brenvolta-rende)") continue;
    std::error_code ec;
    const fs::path net = fs::read_symlink(entry.path() / "ns" / "net", ec);
    if (ec) continue;
    EXPECT_NE(net.string(), ours);
    ++children;
  }
  EXPECT_GT(children, 0);
}

// A document of many small metafiles, as equations are stored: none is an error picture,
// and the pictures drawn ahead of the walk, side by side, are the ones drawn one by one.
TEST_F(PooledRendering, ManyMetafilesAreDrawnAheadAsTheyWouldBeOneByOne) {
  constexpr int kCount = 150;
  test::DocxSpec spec;
  std::string body;
  for (int i = 0; i < kCount; ++i) {
    const std::string rid = "rIdWmf" + std::to_string(i);
    test::AddMedia(spec, rid, "image" + std::to_string(i) + ".wmf",
                   test::WmfRectangle(static_cast<std::uint32_t>(0x010203 * (i + 1))));
    body += test::para(test::run("x = ") + test::PictureRun(rid, 20 + i % 7, 12));
  }
  spec.body = body;
  const auto convert = [&](test::DocumentConversion& d, std::unique_ptr<images::IPictureRenderer> renderer) {
    test::ConversionSetup setup;
    setup.services.pictureRenderer = std::move(renderer);
    EXPECT_EQ(d.Run(TOpt(), std::move(setup)), 0);
    EXPECT_EQ(d.stat().ImagesErrorsCount, 0);
    return d.ImagesFolder();
  };
  test::DocumentConversion aheadRun(spec), oneByOneRun(spec);
  const fs::path ahead = convert(aheadRun, nullptr);
  const fs::path oneByOne = convert(oneByOneRun, std::make_unique<OneByOne>());
  int compared = 0;
  for (const auto& entry : fs::directory_iterator(ahead)) {
    EXPECT_EQ(test::ReadAll(entry.path()), test::ReadAll(oneByOne / entry.path().filename())) << entry.path();
    ++compared;
  }
  EXPECT_EQ(compared, kCount);
}

}  // namespace
}  // namespace brv
