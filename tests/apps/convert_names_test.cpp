#include "convert_names.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

// The names as std::filesystem gives them, the way the client has always made them.
brv::ConvertNames reference(const std::string& argument, const std::string& output, const fs::path& output_dir) {
  std::error_code ec;
  const fs::path input = brv::NormalPath(fs::absolute(argument, ec));
  brv::ConvertNames names{input.string(), input.filename().string(), {}};
  if (!output.empty()) {
    names.output = brv::NormalPath(fs::absolute(output)).string();
  } else {
    fs::path name = input.filename();
    name.replace_extension(".html");
    names.output = brv::NormalPath((output_dir.empty() ? input.parent_path() : output_dir) / name).string();
  }
  return names;
}

}  // namespace

TEST(ConvertNames, SameAsThePathFormsForEveryKindOfName) {
  const char* arguments[] = {"/a/b/report.docx", "/report.docx", "/a/b.c/report.final.docx", "/a/.hidden",
                             "/a/..docx",        "/a/name.",     "/a/no_extension",           "/a/b/",
                             "/a/./b.docx",      "/a/../b.docx", "//a/b.docx",                "/a/b/.",
                             "/a/b/..",          "relative.docx", "./x/../y.docx",            "/"};
  const fs::path folders[] = {fs::path(), "/out", "/out/", "/", "/o/../p", "/o/.", "/o//p"};
  for (const char* argument : arguments) {
    for (const fs::path& folder : folders) {
      for (const std::string output : {"", "/named/result.html"}) {
        const brv::ConvertNames got = brv::convert_names(argument, output, folder);
        const brv::ConvertNames want = reference(argument, output, folder);
        const std::string where = std::string(argument) + " | " + folder.string() + " | " + output;
        EXPECT_EQ(got.input, want.input) << where;
        EXPECT_EQ(got.file_name, want.file_name) << where;
        EXPECT_EQ(got.output, want.output) << where;
      }
    }
  }
}
