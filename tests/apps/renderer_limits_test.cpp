// The batch client under the limits of a shared server or a container, set in a child
// before the client starts: few processes for its user (ulimit -u) or little address
// space (ulimit -v). Its metafiles are drawn by children of the renderer program, which
// must live within those limits too, as must the time-out of --timeout.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/picture_fixtures.h"
#include "word/docx_fixture.h"

namespace brv {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every file under Folder by its path there, with its bytes.
std::map<std::string, std::string> Tree(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).string()] = ReadFile(entry.path());
  return files;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

struct Limit {
  int resource;
  rlim_t value;
};

struct ClientRun {
  int exit_code = -1;
  std::string out, err;
};

// A limit of processes counts every process of the user: the client runs as a user of the
// test's own (when the test may take any) or in a user namespace of its own, so that only
// its own processes count.
class ClientUnderLimits : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = test::temp_dir();
    fs::permissions(folder_, fs::perms::all);
    if (::getuid() == 0) {
      uid_ = static_cast<uid_t>(0x7ff00000u + (static_cast<unsigned>(::getpid()) & 0xFFFFFu));
    } else if (RunClient({"--version"}, std::nullopt).exit_code != 0) {
      GTEST_SKIP() << "no user namespace of its own for the client here";
    }
    document_ = PictureDocument();
  }

  void TearDown() override {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }

  // A document of metafiles, equations among them, and raster pictures between them.
  fs::path PictureDocument() {
    test::DocxSpec spec;
    std::string body;
    for (int i = 0; i < kMetafiles; ++i) {
      const std::string rid = "rIdMeta" + std::to_string(i);
      const auto colour = static_cast<std::uint32_t>(0x102030 * (i + 1)) & 0xFFFFFF;
      if (i % 5 == 4)
        test::AddMedia(spec, rid, "eq" + std::to_string(i) + ".wmf", test::EquationWmf("x = a", std::to_string(i), colour));
      else if (i % 2)
        test::AddMedia(spec, rid, "m" + std::to_string(i) + ".wmf", test::WmfRectangle(colour));
      else
        test::AddMedia(spec, rid, "m" + std::to_string(i) + ".emf", test::EmfRectangle(colour));
      body += test::para(test::run("Picture " + std::to_string(i) + " ") + test::PictureRun(rid, 30 + i % 7, 15));
      if (i % 4 == 0) {
        const std::string png = "rIdPng" + std::to_string(i);
        test::AddMedia(spec, png, "r" + std::to_string(i) + ".png",
                       test::PngFile(test::PngColour::Rgb, 12, 8, 0xFF000000u | colour));
        body += test::para(test::PictureRun(png, 9, 6));
      }
    }
    spec.body = body;
    return test::write_docx(spec, (fs::path(folder_) / "pictures.docx").string());
  }

  // Converts the document under Limit into a folder of its own, which it gives.
  fs::path Convert(const std::string& name, std::optional<Limit> limit, ClientRun& run,
                   const std::vector<std::string>& extra = {}) {
    const fs::path out = fs::path(folder_) / name;
    fs::create_directories(out);
    std::vector<std::string> args = {"convert", document_.string(), "--output-dir", out.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    run = RunClient(args, limit);
    return out;
  }

  // Runs the client with Args under Limit, with a home of its own.
  ClientRun RunClient(const std::vector<std::string>& args, std::optional<Limit> limit) {
    const fs::path home = fs::path(folder_) / ("home-" + std::to_string(++runs_));
    for (const char* sub : {"", "config", "data", "cache"}) fs::create_directories(home / sub);
    std::vector<std::string> environment = {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
                                            "XDG_DATA_HOME=" + (home / "data").string(),
                                            "XDG_CACHE_HOME=" + (home / "cache").string(), "PATH=/usr/bin:/bin"};
    std::vector<std::string> all = {program_};
    all.insert(all.end(), args.begin(), args.end());
    if (uid_ != 0)
      for (const auto& entry : fs::recursive_directory_iterator(folder_))
        if (::lchown(entry.path().c_str(), uid_, uid_) != 0) ADD_FAILURE() << entry.path();
    // Made before the child starts: from its start to the program it may only make
    // system calls.
    std::vector<char*> argv, envp;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    const int out = ::open((home / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = ::open((home / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const uid_t uid = uid_;
    const pid_t pid = ::fork();
    if (pid == 0) {
      const bool alone = uid != 0 ? ::syscall(SYS_setgroups, 0, nullptr) == 0 &&
                                        ::syscall(SYS_setresgid, uid, uid, uid) == 0 &&
                                        ::syscall(SYS_setresuid, uid, uid, uid) == 0
                                  : ::unshare(CLONE_NEWUSER) == 0;
      if (!alone) ::_exit(120);
      const rlimit value{limit ? limit->value : 0, limit ? limit->value : 0};
      if (limit && ::setrlimit(static_cast<__rlimit_resource>(limit->resource), &value) != 0) ::_exit(121);
      if (::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(122);
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    ::close(out);
    ::close(err);
    ClientRun r;
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
    r.out = ReadFile(home / "stdout");
    r.err = ReadFile(home / "stderr");
    return r;
  }

  // The client installed beside the add-in that holds a document named "wait..." until a
  // request stops it; the client run from then on.
  void UseWaitingAddIn() {
    const fs::path prefix = fs::path(folder_) / "installed";
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "lib");
    fs::copy_file(BRENVOLTA_PROGRAM, prefix / "bin" / "brenvolta");
    for (const auto& e : fs::directory_iterator(fs::path(TARQUESSO_LIBRARY).parent_path()))
      if (e.path().extension() == ".so" && e.path().filename() != "libtarquesso.so")
        fs::create_symlink(e.path(), prefix / "lib" / e.path().filename());
    fs::create_symlink(TARQUESSO_SLOW_LIBRARY, prefix / "lib" / "libtarquesso.so");
    program_ = (prefix / "bin" / "brenvolta").string();
  }

  static constexpr int kMetafiles = 30;
  std::string program_ = BRENVOLTA_PROGRAM;
  std::string folder_;
  fs::path document_;
  uid_t uid_ = 0;
  int runs_ = 0;
};

// The document converts as it does without the limit, with each picture drawn: the
// renderer works with the children it could start, and a child takes the lower of its
// own limit of address space and the one the client was given.
TEST_F(ClientUnderLimits, TheDocumentConvertsAsItDoesWithoutTheLimit) {
  ClientRun free;
  const fs::path reference = Convert("free", std::nullopt, free);
  ASSERT_EQ(free.exit_code, 0) << free.out << free.err;
  ASSERT_EQ(Count(free.out, "could not be converted"), 0u) << free.out;
  const std::map<std::string, std::string> expected = Tree(reference);
  const struct {
    const char* name;
    Limit limit;
  } rows[] = {
      // The client and one child, which its conversion's thread draws in.
      {"2 processes", {RLIMIT_NPROC, 2}},
      {"3 processes", {RLIMIT_NPROC, 3}},
      {"8 processes", {RLIMIT_NPROC, 8}},
      {"10 processes", {RLIMIT_NPROC, 10}},
      {"16 processes", {RLIMIT_NPROC, 16}},
      {"8 processes again", {RLIMIT_NPROC, 8}},
      {"address space of 1000000 KiB", {RLIMIT_AS, 1000000ull << 10}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ClientRun limited;
    const fs::path out = Convert(row.name, row.limit, limited);
    EXPECT_EQ(limited.exit_code, 0) << limited.out << limited.err;
    EXPECT_EQ(Count(limited.out, "could not be converted"), 0u) << limited.out;
    const std::map<std::string, std::string> got = Tree(out);
    EXPECT_EQ(got.size(), expected.size());
    for (const auto& [file, bytes] : expected) EXPECT_TRUE(got.count(file) && got.at(file) == bytes) << file;
  }
}

// With no room for a single child, the metafiles become error pictures that say why, and
// the rest of the document converts.
TEST_F(ClientUnderLimits, WithNoRoomForAChildOnlyTheMetafilesAreLost) {
  ClientRun run;
  const fs::path out = Convert("no children", Limit{RLIMIT_NPROC, 1}, run);
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("the metafile renderer could not be started (Resource temporarily unavailable)"),
            std::string::npos)
      << run.out;
  const std::string html = ReadFile(out / "pictures.html");
  EXPECT_EQ(Count(html, "_errimg\""), static_cast<std::size_t>(kMetafiles)) << html;
  EXPECT_EQ(Count(html, " src=\"pictures/"), static_cast<std::size_t>((kMetafiles + 3) / 4));  // the raster pictures
}

// --timeout under a low limit of processes: the run goes on (it aborted when its timer
// thread could not start), and the time-out takes no place a metafile child would take.
TEST_F(ClientUnderLimits, ATimeOutWithoutRoomForAThreadDoesNotStopTheRun) {
  ClientRun free;
  const fs::path reference = Convert("free", std::nullopt, free, {"--timeout", "600"});
  ASSERT_EQ(free.exit_code, 0) << free.out << free.err;
  const std::map<std::string, std::string> expected = Tree(reference);
  for (rlim_t processes : {1, 2}) {
    SCOPED_TRACE(std::to_string(processes) + " processes");
    ClientRun limited;
    const fs::path out = Convert("limited " + std::to_string(processes), Limit{RLIMIT_NPROC, processes}, limited,
                                 {"--timeout", "600"});
    EXPECT_EQ(limited.exit_code, 0) << limited.out << limited.err;
    EXPECT_TRUE(fs::exists(out / "pictures.html"));
    if (processes == 2) {
      EXPECT_EQ(Tree(out), expected);
    }
  }
}

// And the time-out is still kept there: a document the add-in holds until a request stops
// it ends with the time-out, and the next file converts.
TEST_F(ClientUnderLimits, TheTimeOutIsKeptWithoutRoomForAThread) {
  UseWaitingAddIn();
  const fs::path wait = fs::path(folder_) / "wait.docx";
  fs::copy_file(document_, wait);
  test::DocxSpec text;
  text.body = test::para(test::run("Text"));
  const fs::path next = test::write_docx(text, (fs::path(folder_) / "text.docx").string());
  const fs::path out = fs::path(folder_) / "out";
  fs::create_directories(out);
  const ClientRun run = RunClient({"convert", wait.string(), next.string(), "--timeout", "3", "--output-dir",
                                   out.string()},
                                  Limit{RLIMIT_NPROC, 1});
  EXPECT_EQ(run.exit_code, 5) << run.out << run.err;
  EXPECT_NE(run.err.find("wait.docx: Timeout value was exceeded (5)"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(out / "wait.html"));
  EXPECT_TRUE(fs::exists(out / "text.html")) << run.out;
}

}  // namespace
}  // namespace brv
