/*
 * Tests for the client's name handling: convert_names is checked against a reference built from
 * std::filesystem over every mix of argument, output folder and explicit output;
 * make_outputs_unique against runs with clashing outputs; printable_name against names that need
 * escaping; and path_text against byte strings that must come back unchanged.
 */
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
  // The output is left empty here and filled in below, in one of two ways.
  brv::ConvertNames names{input.string(), input.filename().string(), {}};
  if (!output.empty()) {
    names.output = brv::NormalPath(fs::absolute(output)).string();
  } else {
    fs::path name = input.filename();
    // Only the last extension is swapped, so report.final.docx becomes report.final.html, and a
    // name without one, like no_extension, just gains .html.
    name.replace_extension(".html");
    // An empty output_dir means the output goes beside the input, in its parent folder.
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
      // An empty output makes the name be derived from the input; any other output is kept, only
      // made absolute and normal.
      for (const std::string output : {"", "/named/result.html"}) {
        const brv::ConvertNames got = brv::convert_names(argument, output, folder);
        const brv::ConvertNames want = reference(argument, output, folder);
        // The case's three inputs are joined so that a failing EXPECT shows which combination
        // broke.
        const std::string where = std::string(argument) + " | " + folder.string() + " | " + output;
        EXPECT_EQ(got.input, want.input) << where;
        EXPECT_EQ(got.file_name, want.file_name) << where;
        EXPECT_EQ(got.output, want.output) << where;
      }
    }
  }
}

// Outputs that one run would give twice are told apart; no renamed output takes the name
// another input of the run gets by itself.
TEST(ConvertNames, EveryOutputOfARunHasItsOwnName) {
  struct Case {
    std::vector<std::string> outputs, want;
  };
  const Case cases[] = {
      {{"/o/a.html", "/o/b.html"}, {"/o/a.html", "/o/b.html"}},
      {{"/o/a.html", "/o/a.html", "/o/a.html"}, {"/o/a.html", "/o/a-2.html", "/o/a-3.html"}},
      // a-2.html is another input's own name: the second a takes a-3.
      {{"/o/a.html", "/o/a.html", "/o/a-2.html"}, {"/o/a.html", "/o/a-3.html", "/o/a-2.html"}},
      {{"/o.d/noext", "/o.d/noext"}, {"/o.d/noext", "/o.d/noext-2"}},
  };
  for (const Case& c : cases) {
    std::vector<brv::ConvertNames> names;
    // Only the output matters to the renaming, so every input and file name is the same
    // placeholder.
    for (const auto& o : c.outputs) names.push_back({"in", "in", o});
    // The names are changed in place; the returned indexes must be exactly the entries whose
    // output moved, which the count below checks.
    const std::vector<std::size_t> renamed = brv::make_outputs_unique(names);
    std::vector<std::string> got;
    for (const auto& n : names) got.push_back(n.output);
    EXPECT_EQ(got, c.want);
    std::size_t changed = 0;
    for (std::size_t i = 0; i < got.size(); ++i) changed += got[i] != c.outputs[i];
    EXPECT_EQ(renamed.size(), changed);
  }
}

TEST(ConvertNames, ReportNamesAreOneLineOfText) {
  const std::pair<std::string, std::string> cases[] = {
      {"/a/plain name.docx", "/a/plain name.docx"},
      {"/a/caf\xC3\xA9 \\ x.docx", "/a/caf\xC3\xA9 \\ x.docx"},  // well-formed: as it is
      {"/a/two\nlines.docx", "/a/two\\nlines.docx"},
      {"/a/caf\xE9\\.docx", "/a/caf\\xe9\\\\.docx"},  // not UTF-8: escaped, backslash doubled
      {"/a/\xC2\x9B" "31m.docx", "/a/\\xc2\\x9b31m.docx"},  // a C1 control (CSI)
      {"/a/\xED\xA0\x80.docx", "/a/\\xed\\xa0\\x80.docx"},  // an encoded surrogate
  };
  for (const auto& [name, shown] : cases) EXPECT_EQ(brv::printable_name(name), shown) << shown;
}

TEST(PathText, EveryByteStringSurvivesTheWayThroughWideText) {
  const std::string names[] = {"plain", "caf\xC3\xA9", "caf\xE9", "\xED\xB2\x80", "\xF0\x9F\x98\x80",
                               "\xF0\x9F\x98", "\xC0\xAF", "a\xFF\xFE" "b", std::string("\x80\x80\x80", 3)};
  for (const std::string& n : names) {
    const std::u16string text = brv::path_text(n);
    EXPECT_EQ(brv::path_bytes(text), n);
    // The text must also survive a second trip, through a filesystem path and back.
    EXPECT_EQ(brv::from_path(brv::to_path(text)), text);
  }
  EXPECT_EQ(brv::path_text("caf\xC3\xA9"), u"café");
  // A byte that is not valid UTF-8 becomes 0xDC00 plus the byte, a lone low surrogate, which
  // path_bytes turns back into that byte.
  EXPECT_EQ(brv::path_text("caf\xE9"), std::u16string(u"caf") + char16_t(0xDCE9));
}
