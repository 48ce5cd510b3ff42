#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

#include "conversion_fixture.h"
#include "engine/images/gd_library.h"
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
  // The echo server reads each job through programs of its own (head, od), during which
  // it uses no processor time; on a busy machine starting them takes a while, which must
  // not look like a hung child.
  limits.stall_ms = 5000;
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

  // The caller's stop ends the child at once: Stopped, not hung after the stall limit,
  // and not waited for (the child would sleep for 30 s).
  const auto start = std::chrono::steady_clock::now();
  int asked = 0;
  EXPECT_EQ(server.Ask("hang", 60000, [&asked] { return ++asked > 5; }).status, SandboxStatus::Stopped);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(25));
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

// A picture for the stand-in child (tests/engine/fake_render): a metafile, and after it
// what the child does with it ("good 3", "spin 1", "hang 2", "crash 1").
std::string FakePicture(const std::string& label) { return test::EmfRectangle(0x336699) + "#" + label; }

std::string FakeJob(const std::string& label) { return "emf 4 2\n" + FakePicture(label); }

int Tries(const SandboxResult& result, const std::string& label) {
  int tries = 0;
  const std::string line = "drawing " + label + "\n";
  for (std::size_t at = result.diagnostics.find(line); at != std::string::npos;
       at = result.diagnostics.find(line, at + 1))
    ++tries;
  return tries;
}

// A picture that failed in a child that drew others before is drawn again in a new one;
// one stopped at its limit, or whose child hung, is not: that was the picture's doing, and
// a second try would double the wait.
TEST(RenderPool, OnlyAPictureThatCrashedOrFailedInAUsedChildIsDrawnAgain) {
  SandboxLimits limits;
  limits.stall_ms = 3000;
  images::RenderPool pool(FAKE_RENDER_CHILD, {}, limits, 1);
  const struct {
    const char* label;
    SandboxStatus status;
    int tries;
  } rows[] = {{"spin 1", SandboxStatus::CpuLimit, 1},
              {"hang 1", SandboxStatus::TimedOut, 1},
              {"crash 1", SandboxStatus::Crashed, 2}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    ASSERT_EQ(pool.Wait(pool.Submit(FakeJob("good"), 5000)).status, SandboxStatus::Ok);
    const SandboxResult r = pool.Wait(pool.Submit(FakeJob(row.label), 300));
    EXPECT_EQ(r.status, row.status) << DescribeSandboxResult(r);
    EXPECT_EQ(Tries(r, row.label), row.tries) << r.diagnostics;
  }
}

// Draws the pictures as a conversion does (all expected first, so that they are drawn
// ahead, side by side, then asked for in order) and gives each one's error ("": drawn).
std::vector<std::string> DrawAll(images::LocalRenderer& renderer, const std::vector<std::string>& labels) {
  for (const std::string& label : labels) renderer.Expect(FakePicture(label), PictureKind::Emf, 4, 2);
  std::vector<std::string> errors;
  for (const std::string& label : labels) errors.push_back(renderer.Draw(FakePicture(label), PictureKind::Emf, 4, 2).error);
  return errors;
}

// Pictures that run to their limit fail alone: the good ones around them are drawn
// however many bad ones came before. The bad ones share what the document allows for
// failures; beyond it each may take only a little.
TEST(RendererBudget, PicturesAtTheirLimitFailAloneAndTheDocumentsFailuresAreBounded) {
  const images::RenderBudget budget{400, 800, 100, 2};
  images::LocalRenderer renderer(FAKE_RENDER_CHILD, SandboxLimits{}, nullptr, budget);
  std::vector<std::string> labels, expected;
  const std::string full = "the metafile renderer was stopped at its limit (0.4 s of processor time for the picture)";
  const std::string later = "the metafile renderer was stopped at its limit (0.1 s of processor time for the picture)";
  for (int i = 0; i < 40; ++i) {
    const int spin = i == 3 ? 1 : i == 10 ? 2 : i == 20 ? 3 : 0;
    labels.push_back(spin ? "spin " + std::to_string(spin) : "good " + std::to_string(i));
    expected.push_back(spin == 0 ? "" : spin < 3 ? full : later);
  }
  EXPECT_EQ(DrawAll(renderer, labels), expected);
}

// A child that hangs (it uses no processor time) costs its picture; after the second,
// the document starts no more children and its later pictures fail without a wait.
TEST(RendererBudget, AfterTheSecondHungChildTheDocumentStartsNoMore) {
  SandboxLimits limits;
  limits.stall_ms = 3000;
  images::LocalRenderer renderer(FAKE_RENDER_CHILD, limits, nullptr);
  const std::string hung = "the metafile renderer hung (it used no processor time for 3 s)";
  const std::string after = "the metafile renderer was not started again: it hung twice on this document";
  EXPECT_EQ(DrawAll(renderer, {"good 1", "hang 1", "good 2", "good 3", "hang 2", "good 4", "hang 3", "good 5"}),
            (std::vector<std::string>{"", hung, "", "", hung, after, after, after}));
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

// Environment variables set for a scope: the renderer's children take the process's.
class ScopedEnvironment {
 public:
  explicit ScopedEnvironment(const std::vector<std::pair<std::string, std::string>>& values) {
    for (const auto& [name, value] : values) {
      const char* before = std::getenv(name.c_str());
      before_.push_back({name, before ? std::optional<std::string>(before) : std::nullopt});
      ::setenv(name.c_str(), value.c_str(), 1);
    }
  }
  ~ScopedEnvironment() {
    for (const auto& [name, value] : before_) value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> before_;
};

std::set<std::string> FilesUnder(const fs::path& folder) {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) files.insert(entry.path().string());
  return files;
}

// A user's font cache that is stale (a font just put in their folder, whose cache
// fontconfig wants to write): the children may write nothing, and draw text all the same,
// leaving nothing in the user's folders.
TEST_F(PooledRendering, AStaleUserFontCacheIsNotWrittenAndDrawingGoesOn) {
  fs::path font;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator("/usr/share/fonts", ec); !ec && it != fs::end(it); it.increment(ec))
    if (it->path().extension() == ".ttf") {
      font = it->path();
      break;
    }
  if (font.empty()) GTEST_SKIP() << "no TrueType font in /usr/share/fonts";
  const fs::path home = test::temp_dir();
  fs::create_directories(home / "data" / "fonts");
  fs::create_directories(home / "cache");
  fs::copy_file(font, home / "data" / "fonts" / font.filename());
  const std::set<std::string> before = FilesUnder(home);
  ScopedEnvironment environment(
      {{"HOME", home.string()}, {"XDG_DATA_HOME", (home / "data").string()}, {"XDG_CACHE_HOME", (home / "cache").string()}});

  images::LocalRenderer renderer;
  const std::string scene =
      "BRVDRAWING1\n<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 60 20\"><text x=\"2\" y=\"16\" "
      "font-family=\"sans-serif\" font-size=\"16\" fill=\"#000000\">Stale</text></svg>";
  const images::ImageOutcome drawn = renderer.Draw(scene, PictureKind::Drawing, 120, 40);
  ASSERT_TRUE(drawn.ok()) << drawn.error;
  int inked = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 120; ++x) inked += (drawn.image.Pixel(x, y) >> 24) > 0x80;
  EXPECT_GT(inked, 20);
  EXPECT_EQ(FilesUnder(home), before);
}

// A kept child draws each picture as a child of its own does: the faces it opened for
// earlier metafiles, and the pixels it hands over in place of a PNG, change nothing, in
// opaque, translucent and transparent pixels alike.
TEST_F(PooledRendering, AKeptChildDrawsEachPictureAsAChildOfItsOwn) {
  const std::string scene =
      "BRVDRAWING1\n<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 6\"><ellipse cx=\"5\" cy=\"3\" "
      "rx=\"4.3\" ry=\"2.6\" fill=\"#3366cc\" fill-opacity=\"0.6\" stroke=\"#cc3300\" stroke-width=\"0.7\"/></svg>";
  const struct {
    const char* name;
    std::string bytes;
    PictureKind kind;
    const char* program_kind;
    int width, height;
  } rows[] = {
      {"equation", test::EquationWmf("x1 = a + b", "7", 0x1F2F3F), PictureKind::Wmf, "wmf", 150, 30},
      {"equation, larger", test::EquationWmf("y = c", "42", 0x993366), PictureKind::Wmf, "wmf", 300, 60},
      {"rectangle", test::WmfRectangle(0x3366CC), PictureKind::Wmf, "wmf", 40, 20},
      {"emf", test::EmfRectangle(0xCC6633), PictureKind::Emf, "emf", 41, 19},
      {"translucent drawing", scene, PictureKind::Drawing, "drawing", 97, 58},
      {"first equation again", test::EquationWmf("x1 = a + b", "7", 0x1F2F3F), PictureKind::Wmf, "wmf", 150, 30},
  };
  images::LocalRenderer renderer;
  bool translucent = false;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const images::ImageOutcome kept = renderer.Draw(row.bytes, row.kind, row.width, row.height);
    ASSERT_TRUE(kept.ok()) << kept.error;
    const SandboxResult alone =
        RunSandboxed(renderer.program(), {row.program_kind, std::to_string(row.width), std::to_string(row.height)},
                     row.bytes);
    ASSERT_EQ(alone.status, SandboxStatus::Ok) << DescribeSandboxResult(alone);
    const images::ImageOutcome own = images::DecodeRaster(alone.output, PictureKind::Png);
    ASSERT_TRUE(own.ok()) << own.error;
    ASSERT_EQ(kept.image.Width(), own.image.Width());
    ASSERT_EQ(kept.image.Height(), own.image.Height());
    int differing = 0;
    for (int y = 0; y < own.image.Height(); ++y)
      for (int x = 0; x < own.image.Width(); ++x) {
        const std::uint32_t alpha = own.image.Pixel(x, y) >> 24;
        translucent = translucent || (alpha > 0 && alpha < 255);
        differing += kept.image.gd()->tpixels[y][x] != own.image.gd()->tpixels[y][x];
      }
    EXPECT_EQ(differing, 0);
    EXPECT_TRUE(images::Encode(kept.image, TOutputImageType::itPNG, 0) ==
                images::Encode(own.image, TOutputImageType::itPNG, 0));
  }
  EXPECT_TRUE(translucent);
}

// The answer of a child is checked before it becomes a picture.
TEST(RendererPixels, AnswersOfAnotherSizeOrWithColoursBeyondTheirAlphaAreRefused) {
  const auto answer = [](std::uint32_t width, std::uint32_t height, std::vector<std::uint32_t> pixels) {
    std::string out;
    for (std::uint32_t v : {width, height})
      for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    for (std::uint32_t p : pixels)
      for (int i = 0; i < 4; ++i) out += static_cast<char>((p >> (8 * i)) & 0xFF);
    return out;
  };
  const images::GdLibrary& gd = images::ProcessGdLibrary();
  // Opaque, half transparent (premultiplied), transparent.
  const images::ImageOutcome good =
      images::FromRendererPixels(answer(3, 1, {0xFF336699, 0x80402010, 0}), 3, 1, gd);
  ASSERT_TRUE(good.ok()) << good.error;
  EXPECT_EQ(good.image.gd()->tpixels[0][0], 0x00336699);
  EXPECT_EQ(good.image.gd()->tpixels[0][1], 0x3F804020);  // (c * 255 + 64) / 128; alpha 127 - 128 / 2
  EXPECT_EQ(good.image.gd()->tpixels[0][2], 0x7F000000);
  const struct {
    const char* name;
    std::string bytes;
  } bad[] = {
      {"another width", answer(2, 1, {0xFF000000, 0xFF000000, 0xFF000000})},
      {"a pixel short", answer(3, 1, {0xFF000000, 0xFF000000})},
      {"a pixel over", answer(3, 1, {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000})},
      {"a colour beyond its alpha", answer(3, 1, {0xFF000000, 0x10200000, 0xFF000000})},
      {"a colour with no alpha", answer(3, 1, {0xFF000000, 0x00000001, 0xFF000000})},
      {"nothing", ""},
  };
  for (const auto& row : bad) {
    SCOPED_TRACE(row.name);
    EXPECT_FALSE(images::FromRendererPixels(row.bytes, 3, 1, gd).ok());
  }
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
