// Writing files without ever showing a half-written one, and without writing through or
// replacing what is not ours.
#include "platform/replace_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/files.h"
#include "platform/strings.h"

namespace fs = std::filesystem;

namespace {

class ReplaceFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/brv-replace-XXXXXX";
    dir_ = mkdtemp(templ);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const std::string& name) const { return (fs::path(dir_) / name).string(); }
  static std::string read(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void write(const std::string& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
  size_t entries() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), {})); }
  std::string dir_;
};

// A file closed early, to wait for its commit among many, has a hidden name beside the
// target until then; abandoned, the name goes too.
TEST_F(ReplaceFileTest, AFileClosedBeforeItsCommitWaitsUnderAHiddenName) {
  const std::string target = path("img1.png");
  write(target, "previous picture");
  for (const bool commit : {false, true}) {
    SCOPED_TRACE(commit);
    {
      brv::ReplacementFile file(target);
      ASSERT_TRUE(brv::write_all(file.fd(), "new picture"));
      file.close_named();
      EXPECT_EQ(file.fd(), -1);
      EXPECT_EQ(entries(), 2u);
      EXPECT_EQ(read(target), "previous picture");
      if (commit) file.commit(true);
    }
    EXPECT_EQ(read(target), commit ? "new picture" : "previous picture");
    EXPECT_EQ(entries(), 1u);
  }
}

TEST_F(ReplaceFileTest, TheOldFileStaysWholeUntilTheNewOneIsCommitted) {
  const std::string target = path("out.html");
  write(target, "previous good output");
  ::chmod(target.c_str(), 0640);
  {
    brv::ReplacementFile file(target);
    ASSERT_TRUE(brv::write_all(file.fd(), "half"));
    EXPECT_EQ(read(target), "previous good output");
    // Abandoned (an error, a cancel): nothing of it stays.
  }
  EXPECT_EQ(read(target), "previous good output");
  EXPECT_EQ(entries(), 1u);
  {
    brv::ReplacementFile file(target);
    ASSERT_TRUE(brv::write_all(file.fd(), "new output"));
    file.commit();
  }
  EXPECT_EQ(read(target), "new output");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(entries(), 1u);

  // A new file gets the usual permissions.
  const mode_t old_mask = ::umask(022);
  {
    brv::ReplacementFile file(path("new.html"));
    file.commit();
  }
  ::umask(old_mask);
  ASSERT_EQ(::stat(path("new.html").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// A link or FIFO planted under the output's name is refused: the link's target is
// neither written nor created, and the node stays as it was.
TEST_F(ReplaceFileTest, WhatIsNotARegularFileIsRefused) {
  const std::string victim = path("victim.txt");
  write(victim, "precious");
  ASSERT_EQ(::symlink(victim.c_str(), path("link.html").c_str()), 0);
  ASSERT_EQ(::symlink(path("created-by-link").c_str(), path("dangling.html").c_str()), 0);
  ASSERT_EQ(::mkfifo(path("fifo.html").c_str(), 0600), 0);
  fs::create_directory(path("folder.html"));
  for (const char* name : {"link.html", "dangling.html", "fifo.html", "folder.html"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(brv::ReplacementFile{path(name)}, std::system_error);
  }
  EXPECT_EQ(read(victim), "precious");
  EXPECT_FALSE(fs::exists(path("created-by-link")));
  EXPECT_TRUE(fs::is_symlink(path("link.html")));
  EXPECT_TRUE(fs::is_fifo(path("fifo.html")));

  // Something planted while the file was written is not replaced either.
  brv::ReplacementFile file(path("late.html"));
  ASSERT_EQ(::symlink(victim.c_str(), path("late.html").c_str()), 0);
  EXPECT_THROW(file.commit(), std::system_error);
  EXPECT_TRUE(fs::is_symlink(path("late.html")));
  EXPECT_EQ(read(victim), "precious");
  EXPECT_EQ(entries(), 6u);  // the victim and the five nodes; no temporary file
}

// A whole-file write (options, statistics) replaces a regular file, but writes through
// a link, FIFO or device as an ordinary open would: the node itself stays.
TEST_F(ReplaceFileTest, AtomicWritesGoThroughNodesThatAreNotRegularFiles) {
  const std::string real = path("real.ini");
  write(real, "old");
  ASSERT_EQ(::symlink(real.c_str(), path("link.ini").c_str()), 0);
  brv::WriteFileAtomically(brv::from_utf8(path("link.ini")), "through the link");
  EXPECT_TRUE(fs::is_symlink(path("link.ini")));
  EXPECT_EQ(read(real), "through the link");

  const std::string fifo = path("fifo.ini");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A reader holds the FIFO open, so the writer's open does not wait.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  brv::WriteFileAtomically(brv::from_utf8(fifo), "piped");
  char buf[16] = {};
  EXPECT_EQ(::read(reader, buf, sizeof buf), 5);
  EXPECT_EQ(std::string(buf), "piped");
  ::close(reader);
  EXPECT_TRUE(fs::is_fifo(fifo));

  // /dev/null takes the data and stays a device.
  if (::access("/dev/null", W_OK) == 0) {
    brv::WriteFileAtomically(u"/dev/null", "discarded");
    struct stat st {};
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
  }
}

}  // namespace
