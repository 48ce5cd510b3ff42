// The batch client run as the user runs it: a separate process, with its own per-user
// configuration folder, loading the add-in library through the class registry.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "addin/interfaces/identities.h"
#include "client_process.h"
#include "com_temp_config.h"
#include "platform/com/activation.h"
#include "platform/com/registry.h"
#include "platform/strings.h"
#include "word/docx_fixture.h"
#include "word/encrypted_fixture.h"

namespace brv {
namespace {

namespace fs = std::filesystem;

using test::Client;
using test::ClientRun;
using test::contains;
using test::line_count;
using test::read_file;
using test::read_utf16_file;
using test::write_utf16_file;

const std::string kItem = "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>";

// Waits for a file the client makes when it gets somewhere (a run starting on a busy
// machine takes its time); the bound only keeps a fault from hanging the test.
bool wait_for_file(const fs::path& file) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!fs::exists(file) && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return fs::exists(file);
}

class BrenvoltaConvert : public ::testing::Test {
 protected:
  void SetUp() override {
    work = home.folder() / "work";
    fs::create_directories(work);
    simple = sample("simple.docx");
  }

  // A small document of our own: a list of two items, or a table of two cells.
  fs::path sample(const std::string& as, bool table = false) {
    test::DocxSpec spec;
    spec.body = table ? "<w:tbl><w:tblPr/><w:tr><w:tc>" + test::para(test::run("Cell one")) + "</w:tc><w:tc>" +
                            test::para(test::run("Cell two")) + "</w:tc></w:tr></w:tbl>" + test::para("")
                      : test::para(test::run("Apple"), kItem) + test::para(test::run("Banana"), kItem);
    spec.numbering =
        "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"bullet\"/>"
        "<w:lvlText w:val=\"-\"/></w:lvl></w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>";
    return test::write_docx(spec, (work / as).string());
  }

  // An options file as `brenvolta options` writes it, with `values` set (key, value) and
  // the text `from` replaced by `to`; a key not yet in it goes after the section header.
  fs::path options_file(const std::string& name, const std::vector<std::pair<std::string, std::string>>& values,
                        const std::string& from = {}, const std::string& to = {}) {
    const fs::path file = work / name;
    EXPECT_EQ(client.run({"options", "-o", file.string()}).exit_code, 0);
    std::string text = read_utf16_file(file);
    for (const auto& [key, value] : values) {
      const std::size_t at = text.find("\n" + key + "=");
      if (at == std::string::npos) {
        text.insert(text.find('\n') + 1, key + "=" + value + "\r\n");
        continue;
      }
      const std::size_t begin = at + 2 + key.size();
      text.replace(begin, text.find('\r', begin) - begin, value);
    }
    if (!from.empty()) {
      const std::size_t at = text.find(from);
      EXPECT_NE(at, std::string::npos) << from;
      if (at != std::string::npos) text.replace(at, from.size(), to);
    }
    write_utf16_file(file, text);
    return file;
  }

  // A copy of the client installed with `library` as the add-in beside it, the build's
  // other libraries linked in beside that.
  Client installed_with(const char* library) {
    const fs::path prefix = home.folder() / "installed";
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "lib");
    fs::copy_file(BRENVOLTA_PROGRAM, prefix / "bin" / "brenvolta", fs::copy_options::overwrite_existing);
    for (const auto& e : fs::directory_iterator(fs::path(TARQUESSO_LIBRARY).parent_path())) {
      if (e.path().extension() == ".so" && e.path().filename() != "libtarquesso.so" &&
          !fs::exists(prefix / "lib" / e.path().filename()))
        fs::create_symlink(e.path(), prefix / "lib" / e.path().filename());
    }
    fs::remove(prefix / "lib" / "libtarquesso.so");
    fs::create_symlink(library, prefix / "lib" / "libtarquesso.so");
    return Client(home.folder(), {(prefix / "bin" / "brenvolta").string()});
  }

  // Later runs of the client find this library registered as the add-in.
  void register_library(const char* path) {
    ASSERT_EQ(com::ComLibrary::load(path)->register_server(), com::S_OK);
  }

  com::testing::TempConfigHome home;
  fs::path work, simple;
  Client client{home.folder()};
};

TEST_F(BrenvoltaConvert, ArgumentErrorsAreOneLineAndNonZero) {
  const fs::path no_section = work / "no-section.ini";
  std::ofstream(no_section) << "[Other]\nKey=1\n";
  const fs::path climbing = options_file("climbing.ini", {{"OutputExtension", "%002F..%002Fup"}});
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  const Case cases[] = {
      {{"convert"}, "no input file"},
      {{"convert", "a.docx", "b.docx", "-o", "x.html"}, "-o names one output file"},
      {{"convert", "a.docx", "-o", "x.html", "--output-dir", "d"}, "either -o or --output-dir"},
      {{"convert", "a.docx", "--options", (work / "missing.ini").string()}, "cannot read the options file"},
      {{"convert", "a.docx", "--options", no_section.string()}, "has no section [OPTIONS]"},
      {{"convert", "a.docx", "--template", "No Such Template"}, "no built-in template named 'No Such Template'"},
      {{"convert", "a.docx", "--timeout", "soon"}, "--timeout needs a positive number"},
      {{"convert", "a.docx", "--timeout", "-3"}, "--timeout needs a positive number"},
      {{"convert", "a.docx", "--frobnicate"}, "unknown option '--frobnicate'"},
      {{"convert", "a.docx", "--options"}, "--options needs a value"},
      // An empty value would mean none at all: the defaults, the current folder.
      {{"convert", "a.docx", "--options="}, "--options needs a value, not an empty one"},
      {{"convert", "a.docx", "--output-dir", ""}, "--output-dir needs a value, not an empty one"},
      // Nothing replaces what the run reads or writes, and HTML needs a folder for its pictures.
      {{"convert", "a.docx", "-o", "-"}, "HTML cannot go to standard output"},
      {{"convert", "a.docx", "-o", "x.html", "--statistics", "./x.html"}, "--statistics ./x.html names the output of"},
      {{"convert", "a.docx", "--statistics", "a.docx"}, "--statistics a.docx names the input of"},
      {{"convert", "a.docx", "--options", climbing.string()}, "holds a path separator"},
      // A document from standard input has no place of its own for its HTML.
      {{"convert", "-"}, "needs -o OUTPUT"},
      {{"convert", "-", "-o", "x.html", "--password-file", "-"}, "give the password in a file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    const ClientRun r = client.run(c.args);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_TRUE(contains(r.err, c.says)) << r.err;
    EXPECT_EQ(line_count(r.err), 1u) << r.err;
    EXPECT_TRUE(r.out.empty());
  }
  // Nothing was registered or written for a run that never started.
  EXPECT_FALSE(fs::exists(home.registry_file()));
  EXPECT_FALSE(fs::exists("-"));
}

// "-" reads the document from standard input, also from a pipe, which cannot be opened
// again or read at an offset; the short options answer as the long ones.
TEST_F(BrenvoltaConvert, ADocumentFromAPipeAndTheVersionByItsShortOption) {
  const fs::path pipe = work / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string bytes = read_file(simple);
  ::signal(SIGPIPE, SIG_IGN);  // a client that stops reading must not end the test
  std::thread writer([&] { std::ofstream(pipe, std::ios::binary) << bytes; });
  const fs::path out = work / "piped.html";
  const ClientRun r = client.run({"convert", "-", "-o", out.string()}, pipe.string());
  writer.join();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(contains(r.out, "- -> " + out.string() + ": No errors")) << r.out;
  EXPECT_TRUE(contains(read_file(out), "Apple"));

  const ClientRun version = client.run({"-V"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, client.run({"--version"}).out);
  EXPECT_TRUE(version.out.rfind("brenvolta ", 0) == 0) << version.out;
}

TEST_F(BrenvoltaConvert, ConvertsThroughTheAddInItRegistersOnFirstUse) {
  const fs::path out = work / "out" / "simple.html";
  const fs::path stats = work / "stats.ini";
  const ClientRun r = client.run({"convert", simple.string(), "-o", out.string(), "--statistics", stats.string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(contains(r.out, "-> " + out.string() + ": No errors")) << r.out;
  EXPECT_TRUE(r.err.empty()) << r.err;  // not a terminal: no progress line

  const std::string html = read_file(out);
  EXPECT_TRUE(contains(html, "<html")) << html;
  EXPECT_TRUE(contains(html, "Apple")) << html;
  // The list's classes carry the name the conversion gives the list template.
  EXPECT_TRUE(contains(html, "<ul class=\"L1_1\">")) << html;

  // The add-in library beside the program registered itself as Word's add-in.
  const auto registry = com::ClassRegistry::open_default();
  const auto clsid = registry.find_prog_id(kServerProgId);
  ASSERT_TRUE(clsid);
  EXPECT_EQ(fs::path(registry.find_class(*clsid)->library_path), fs::canonical(TARQUESSO_LIBRARY));

  const std::string s = read_utf16_file(stats);
  EXPECT_TRUE(contains(s, "[STATISTICS.Items.0]")) << s;
  EXPECT_TRUE(contains(s, "InputFileName=" + simple.string())) << s;
  EXPECT_TRUE(contains(s, "ErrorCode=0")) << s;
  EXPECT_TRUE(contains(s, "[STATISTICS.Items]\r\nCount=1")) << s;
  EXPECT_FALSE(contains(s, "[STATISTICS]")) << s;
  // The times of the conversion, in days: a moment of this century, ending after it began.
  const auto time_of = [&](const std::string& key) {
    const std::size_t at = s.find("\n" + key + "=");
    return at == std::string::npos ? 0.0 : std::stod(s.substr(at + key.size() + 2));
  };
  EXPECT_GT(time_of("StartTime"), 36526.0) << s;
  EXPECT_GE(time_of("EndTime"), time_of("StartTime")) << s;
  EXPECT_LT(time_of("EndTime") - time_of("StartTime"), 1.0) << s;
}

// An options file's mistyped key or value keeps the default, as the options model reads
// it, and each is named once for the whole run; the output extension is the options'.
TEST_F(BrenvoltaConvert, OptionsFileMistakesAreNamedAndTheExtensionIsUsed) {
  const fs::path options = options_file(
      "typos.ini", {{"OutputFormat", "ofHTML5"}, {"OutputFormt", "ofHTML50"}, {"OutputExtension", "xhtm"}});
  const std::string text = read_utf16_file(options);
  const auto line_of = [&](const std::string& key) {
    return std::to_string(line_count(text.substr(0, text.find("\n" + key + "=") + 1)) + 1);
  };
  const fs::path tables = sample("tables.docx", true);
  const fs::path out = work / "out";
  const ClientRun r =
      client.run({"convert", simple.string(), tables.string(), "--options", options.string(), "--output-dir", out.string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(line_count(r.err), 2u) << r.err;
  EXPECT_TRUE(contains(r.err, options.string() + ":" + line_of("OutputFormat") +
                                  ": the value 'ofHTML5' of OutputFormat is not one of its values (ofHTML401, "
                                  "ofXML10, ofHTML50, ofXML20); the default is used"))
      << r.err;
  EXPECT_TRUE(contains(r.err, options.string() + ":" + line_of("OutputFormt") +
                                  ": unknown option 'OutputFormt' is ignored (did you mean 'OutputFormat'?"))
      << r.err;
  EXPECT_TRUE(contains(r.out, "-> " + (out / "simple.xhtm").string() + ": No errors")) << r.out;
  EXPECT_TRUE(contains(read_file(out / "tables.xhtm"), "HTML 4.01"));
  EXPECT_FALSE(fs::exists(out / "simple.html"));
}

// UTF-16 named by its code page is written as UTF-16; UTF-32, which no browser reads,
// is refused as other values the options do not take are: named, and the default used.
TEST_F(BrenvoltaConvert, UnicodeCodePagesAsOutputEncoding) {
  const fs::path out = work / "out";
  const fs::path utf16 = options_file("utf16.ini", {{"OutputEncoding", "1201"}});
  const ClientRun written = client.run({"convert", simple.string(), "--options", utf16.string(), "-o",
                                        (out / "be.html").string()});
  ASSERT_EQ(written.exit_code, 0) << written.err;
  EXPECT_EQ(written.err, "");
  EXPECT_EQ(read_file(out / "be.html").substr(0, 4), std::string("\xFE\xFF\0<", 4));

  const fs::path utf32 = options_file("utf32.ini", {{"OutputEncoding", "12000"}});
  const std::string text = read_utf16_file(utf32);
  const std::string line = std::to_string(line_count(text.substr(0, text.find("\nOutputEncoding=") + 1)) + 1);
  const ClientRun refused = client.run({"convert", simple.string(), "--options", utf32.string(), "-o",
                                        (out / "utf32.html").string()});
  ASSERT_EQ(refused.exit_code, 0) << refused.err;
  EXPECT_TRUE(contains(refused.err, utf32.string() + ":" + line +
                                        ": the value '12000' of OutputEncoding is not an output encoding this "
                                        "program writes (a code page or a UTF-16 value; UTF-32, 12000 and 12001, "
                                        "is read by no browser); the default is used"))
      << refused.err;
  EXPECT_EQ(read_file(out / "utf32.html").substr(0, 9), "<!DOCTYPE");
}

// The sub-sections are checked as [OPTIONS] is: a mistyped key or a bad value of a clearing
// section, a misspelt section, list items that are never read (beyond the count, of a
// class the list does not take) and a section given twice are named with their line; a
// set of two values and the per-user file's own sections are not.
TEST_F(BrenvoltaConvert, OptionsFileMistakesInEverySectionAreNamed) {
  const fs::path options = options_file("sections.ini", {});
  std::string text = read_utf16_file(options);
  const auto replace = [&](const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  };
  replace("\r\nBorderWidth=0", "\r\nBorderWidht=3");
  replace("[OPTIONS.ParaClear]\r\n", "[OPTIONS.ParaClear]\r\nEmptyParagraphOptions=epoNone\r\n");
  replace("[OPTIONS.XMLOpt]", "[OPTIONS.XMLOpts]");
  replace("[OPTIONS.ReplacementRules]\r\nCount=0\r\nOwnsObjects=1\r\n",
          "[OPTIONS.ReplacementRules]\r\nCount=1\r\n[OPTIONS.ReplacementRules.0]\r\n__Type=TReplaceItm\r\n"
          "FindText=a\r\n[OPTIONS.ReplacementRules.1]\r\n__Type=TReplaceItem\r\nFindText=b\r\n");
  replace("MatchingAlignments=taCenter", "MatchingAlignments=taCenter,taLeft");
  text += "[OPTIONS.FontClear]\r\nProcessBold=False\r\n[OPTIONS.MetaTags.9]\r\nOuterValue=x\r\n"
          "[Extras]\r\nKey=1\r\n[MAINSETTINGS]\r\nShowTabs=True\r\n[SynHTML]\r\nAnything=1\r\n";
  write_utf16_file(options, text);
  const auto line_of = [&](const std::string& line) {
    const std::size_t at = text.rfind("\n" + line + "\r");
    EXPECT_NE(at, std::string::npos) << line;
    return options.string() + ":" + std::to_string(line_count(text.substr(0, at + 1)) + 1) + ": ";
  };
  // In the order of the file; a section given twice is named where it comes again.
  const std::pair<std::string, std::string> expected[] = {
      {"[OPTIONS.ReplacementRules.0]",
       "section [OPTIONS.ReplacementRules.0] is ignored: its __Type 'TReplaceItm' is not a class of the list's items "
       "(TReplaceItem)"},
      {"[OPTIONS.ReplacementRules.1]",
       "section [OPTIONS.ReplacementRules.1] is ignored: [OPTIONS.ReplacementRules] has Count=1"},
      {"EmptyParagraphOptions=epoNone",
       "the value 'epoNone' of EmptyParagraphOptions in [OPTIONS.ParaClear] is not one of its values (epoLeaveAsIs, "
       "epoReplaceEachWithBr, epoReplaceSequenceWithOneBr, epoOmitCompletely); the default is used"},
      {"BorderWidht=3", "unknown option 'BorderWidht' in [OPTIONS.TableClear] is ignored (did you mean 'BorderWidth'?)"},
      {"[OPTIONS.XMLOpts]", "unknown section [OPTIONS.XMLOpts] is ignored (did you mean [OPTIONS.XMLOpt]?)"},
      {"[OPTIONS.FontClear]", "section [OPTIONS.FontClear] appears again and is ignored (the first one is read)"},
      {"[OPTIONS.MetaTags.9]", "section [OPTIONS.MetaTags.9] is ignored: [OPTIONS.MetaTags] has Count=9"},
      {"[Extras]", "unknown section [Extras] is ignored"},
  };
  const ClientRun r = client.run({"convert", simple.string(), "--options", options.string(), "--output-dir",
                                  (work / "out").string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::string lines;
  for (const auto& [line, says] : expected) lines += "brenvolta: " + line_of(line) + says + "\n";
  EXPECT_EQ(r.err, lines);
}

// A stored password that gives none (written by hand, or by another account, whose key
// differs) is named once for the run, with its option and why, instead of becoming an
// empty password unsaid; a password file given for it makes the warning moot.
TEST_F(BrenvoltaConvert, StoredPasswordsThatGiveNoneAreNamedOnce) {
  const fs::path options = options_file(
      "passwords.ini", {{"EncPassword", "plain words"}, {"EncUnprotectPassword", "v1:" + std::string(64, 'A')}});
  const fs::path tables = sample("tables.docx", true);
  const fs::path out = work / "out";
  const ClientRun r =
      client.run({"convert", simple.string(), tables.string(), "--options", options.string(), "--output-dir", out.string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(line_count(r.err), 2u) << r.err;
  EXPECT_TRUE(contains(r.err, options.string() + ": the stored password EncPassword is not used: it is not in the "
                                                 "enciphered form this program writes"))
      << r.err;
  EXPECT_TRUE(contains(r.err, "(give it with --password-file)")) << r.err;
  EXPECT_TRUE(contains(r.err, options.string() + ": the stored password EncUnprotectPassword is not used: ")) << r.err;

  const fs::path password = work / "password.txt";
  std::ofstream(password) << "given\n";
  const ClientRun given = client.run({"convert", simple.string(), "--options", options.string(), "--password-file",
                                      password.string(), "--output-dir", out.string()});
  ASSERT_EQ(given.exit_code, 0) << given.err;
  EXPECT_EQ(line_count(given.err), 1u) << given.err;
  EXPECT_TRUE(contains(given.err, "EncUnprotectPassword is not used")) << given.err;
}

// SpecifyInputEncoding gives an RTF input read through the converter (a stand-in for
// LibreOffice here, found on the search path as the real one is) its code page.
TEST_F(BrenvoltaConvert, TheInputEncodingOfTheOptionsReachesTheConverter) {
  const fs::path bin = work / "bin";
  fs::create_directories(bin);
  const fs::path seen = work / "seen.rtf";
  std::ofstream(bin / "soffice") << "#!/bin/sh\nout=''; prev=''\nfor a in \"$@\"; do\n"
                                    "  if [ \"$prev\" = --outdir ]; then out=$a; fi; prev=$a; last=$a\ndone\n"
                                    "cp \"$last\" '" << seen.string() << "'\ncp '" << simple.string()
                                 << "' \"$out/input.docx\"\n";
  fs::permissions(bin / "soffice", fs::perms::owner_all);
  const fs::path input = work / "letter.rtf";
  std::ofstream(input) << "{\\rtf1 text}";
  const fs::path options = options_file("cyrillic.ini", {{"SpecifyInputEncoding", "True"}, {"InputEncoding", "1251"}});
  const char* old_path = std::getenv("PATH");
  const std::string saved = old_path ? old_path : "/usr/bin:/bin";
  ::setenv("PATH", (bin.string() + ":" + saved).c_str(), 1);
  const ClientRun plain = client.run({"convert", input.string(), "--output-dir", (work / "out").string()});
  const std::string plain_seen = read_file(seen);
  const ClientRun given =
      client.run({"convert", input.string(), "--output-dir", (work / "out").string(), "--options", options.string()});
  ::setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(plain.exit_code, 0) << plain.err;
  EXPECT_EQ(plain_seen, "{\\rtf1 text}");
  EXPECT_EQ(given.exit_code, 0) << given.err;
  EXPECT_EQ(read_file(seen), "{\\rtf1\\ansi\\ansicpg1251 text}");
  EXPECT_TRUE(contains(read_file(work / "out" / "letter.html"), "Apple"));
}

// What a successful conversion lost is on its line, even in a quiet run; the exit code
// stays that of the result.
TEST_F(BrenvoltaConvert, LossesOfASuccessfulConversionAreOnItsLine) {
  // A document showing one PNG twice.
  const auto with_png = [&](const std::string& name, const std::string& png) {
    test::DocxSpec spec;
    const std::string picture =
        "<w:r><w:drawing><wp:inline><wp:extent cx=\"127000\" cy=\"127000\"/><wp:docPr id=\"1\" name=\"p\"/>"
        "<a:graphic><a:graphicData><pic:pic><pic:blipFill><a:blip r:embed=\"rIdImg\"/></pic:blipFill></pic:pic>"
        "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
    spec.body = test::para(test::run("Two pictures") + picture) + test::para(picture);
    spec.rels.push_back({"rIdImg", "image", "media/image1.png", false});
    spec.parts.push_back({"word/media/image1.png", png});
    return test::write_docx(spec, (work / name).string());
  };
  const fs::path broken = with_png("broken.docx", std::string("\x89PNG\r\n\x1a\nnot a picture", 21));
  const fs::path rules = options_file("rules.ini", {}, "[OPTIONS.ReplacementRules]\r\nCount=0\r\n",
                                      "[OPTIONS.ReplacementRules]\r\nCount=1\r\n[OPTIONS.ReplacementRules.0]\r\n"
                                      "__Type=TReplaceItem\r\nFindText=(unclosed\r\nReplaceText=x\r\n"
                                      "SearchMethod=smPerlRegExp\r\nChecked=True\r\n");
  const fs::path out = work / "out";
  ClientRun r = client.run({"convert", broken.string(), simple.string(), "--output-dir", out.string(), "--quiet"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, broken.string() + " -> " + (out / "broken.html").string() +
                       ": converted; 2 pictures could not be converted: unreadable image header\n");
  EXPECT_TRUE(r.err.empty()) << r.err;

  // Floating drawings that could not be made inline are lost pictures, named by their kind.
  test::DocxSpec lines;
  lines.body = test::para(test::run("A rule") +
                          "<w:r><w:pict><v:line style=\"position:absolute;z-index:1\" from=\"0,0\" to=\"300pt,0\"/>"
                          "</w:pict></w:r>");
  const fs::path ruled = test::write_docx(lines, (work / "ruled.docx").string());
  r = client.run({"convert", ruled.string(), "--output-dir", out.string(), "--quiet"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, ruled.string() + " -> " + (out / "ruled.html").string() +
                       ": converted; 1 picture could not be converted: floating drawings removed: 1 line (they "
                       "could not be made inline)\n");

  // A PNG that the picture library reads with a warning (a text chunk with a wrong
  // checksum) converts without a word: the warning goes to the debug trace only.
  const std::string warns(
      "\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52\x00\x00\x00\x04\x00\x00\x00\x04\x08\x02"
      "\x00\x00\x00\x26\x93\x09\x29\x00\x00\x00\x0D\x74\x45\x58\x74\x43\x6F\x6D\x6D\x65\x6E\x74\x00\x68\x65\x6C"
      "\x6C\x6F\xE6\xFF\xAE\x25\x00\x00\x00\x10\x49\x44\x41\x54\x78\x9C\x63\xF8\xCF\xC0\x00\x47\x0C\xC4\x71\x00"
      "\xAE\x93\x0F\xF1\xD0\x5F\x23\x9E\x00\x00\x00\x00\x49\x45\x4E\x44\xAE\x42\x60\x82",
      98);
  r = client.run({"convert", with_png("warns.docx", warns), "--output-dir", out.string(), "--quiet"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out + r.err, "");

  r = client.run({"convert", simple.string(), "--output-dir", out.string(), "--options", rules.string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(contains(r.out, "simple.html: converted; Rule #1 cannot be compiled")) << r.out;
  EXPECT_TRUE(contains(r.out, "Message: missing closing parenthesis")) << r.out;
  EXPECT_EQ(line_count(r.out), 1u) << r.out;
}

TEST_F(BrenvoltaConvert, OptionsFileAndTemplateChooseTheOutput) {
  const fs::path options = work / "xhtml.ini";
  ASSERT_EQ(client.run({"options", "--template", "ALL FORMATTING, XHTML", "-o", options.string()}).exit_code, 0);
  const fs::path by_file = work / "by-file";
  const fs::path by_template = work / "by-template";
  ClientRun r = client.run({"convert", simple.string(), "--output-dir", by_file.string(), "--options", options.string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  r = client.run({"convert", simple.string(), "--output-dir", by_template.string(), "--template", "all formatting, xhtml"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  for (const fs::path& folder : {by_file, by_template}) {
    const std::string html = read_file(folder / "simple.html");
    EXPECT_TRUE(contains(html, "XHTML 1.0")) << html.substr(0, 300);
  }
}

// The options are loaded twice for each file (before and after it is opened): what the
// first loading reported and worked out must not stay behind in the conversion.
TEST_F(BrenvoltaConvert, EachFileReportsItsOptionsProblemOnceAndGetsItsOwnTitle) {
  const fs::path options = work / "debug-log.ini";
  ASSERT_EQ(client.run({"options", "-o", options.string()}).exit_code, 0);
  std::u16string text = from_utf8(read_utf16_file(options));
  for (const auto& [key, value] : {std::pair<std::u16string, std::u16string>{u"UseDebugLogFile=", u"True"},
                                   {u"DebugLogFileName=", from_utf8((work / "no-such-folder" / "log.txt").string())}}) {
    const std::size_t at = text.find(u"\n" + key);
    ASSERT_NE(at, std::u16string::npos) << to_utf8(key);
    const std::size_t begin = at + 1 + key.size();
    text.replace(begin, text.find(u'\r', begin) - begin, value);
  }
  {
    std::ofstream out(options, std::ios::binary);
    out.write("\xFF\xFE", 2);
    for (char16_t c : text) out.put(static_cast<char>(c & 0xFF)).put(static_cast<char>(c >> 8));
  }
  const fs::path tables = sample("tables.docx", true);
  const fs::path stats = work / "stats.ini";
  const fs::path out = work / "out";
  const ClientRun r = client.run({"convert", simple.string(), tables.string(), "--options", options.string(),
                                  "--output-dir", out.string(), "--statistics", stats.string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string s = read_utf16_file(stats);
  std::size_t reports = 0;
  for (std::size_t at = s.find("Unable%0020to%0020set%0020debug%0020log"); at != std::string::npos;
       at = s.find("Unable%0020to%0020set%0020debug%0020log", at + 1))
    ++reports;
  EXPECT_EQ(reports, 2u) << s;
  EXPECT_TRUE(contains(read_file(out / "simple.html"), "<title>simple</title>"));
  EXPECT_TRUE(contains(read_file(out / "tables.html"), "<title>tables</title>"));
}

TEST_F(BrenvoltaConvert, EveryFileGetsItsResultAndTheWorstIsTheExitCode) {
  const fs::path not_docx = work / "notes.docx";
  std::ofstream(not_docx) << "plain text, not a package";
  const fs::path empty = work / "empty-file.docx";
  std::ofstream(empty).flush();
  const fs::path missing = work / "missing.docx";
  const fs::path folder = work / "folder.docx";
  fs::create_directories(folder);
  const fs::path stats = work / "stats.ini";
  const fs::path out = work / "out";
  const ClientRun r = client.run({"convert", not_docx.string(), simple.string(), empty.string(), missing.string(),
                            folder.string(), "--output-dir", out.string(), "--statistics", stats.string()});
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_EQ(line_count(r.out), 1u) << r.out;
  EXPECT_TRUE(contains(r.out, "simple.docx -> ")) << r.out;
  EXPECT_EQ(line_count(r.err), 4u) << r.err;
  for (const fs::path& f : {not_docx, empty, missing, folder}) {
    EXPECT_TRUE(contains(r.err, f.string() + ": Error (1): Unable to open input file")) << r.err;
  }
  EXPECT_TRUE(contains(r.err, folder.string() + " is a folder")) << r.err;
  EXPECT_TRUE(contains(r.err, missing.string() + " Exception message: This file could not be found")) << r.err;
  EXPECT_TRUE(fs::exists(out / "simple.html"));
  EXPECT_FALSE(fs::exists(out / "notes.html"));
  const std::string s = read_utf16_file(stats);
  EXPECT_TRUE(contains(s, "[STATISTICS.Items.4]")) << s;
  EXPECT_TRUE(contains(s, "Count=5")) << s;
}

TEST_F(BrenvoltaConvert, ATimeoutAfterAConversionErrorEndsTheRunWithTheTimeout) {
  Client slow = installed_with(TARQUESSO_SLOW_LIBRARY);
  const fs::path wait = sample("wait-here.docx");
  const ClientRun r = slow.run({"convert", (work / "missing.docx").string(), wait.string(), "--timeout", "0.3",
                            "--output-dir", (work / "out").string()});
  EXPECT_EQ(r.exit_code, 5) << r.err;
  EXPECT_TRUE(contains(r.err, "wait-here.docx: Timeout value was exceeded (5)\n")) << r.err;
}

// The client runs the add-in installed beside it, even when the registry names another
// copy (of another build or installation), and registers it as installing would.
TEST_F(BrenvoltaConvert, TheAddInBesideTheProgramIsTheOneRun) {
  register_library(TARQUESSO_SLOW_LIBRARY);
  // The slow copy would hold this document until the time-out.
  const fs::path wait = sample("wait.docx");
  const ClientRun r = client.run({"convert", wait.string(), "--timeout", "20", "--output-dir", (work / "out").string()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const auto registry = com::ClassRegistry::open_default();
  const auto clsid = registry.find_prog_id(kServerProgId);
  ASSERT_TRUE(clsid);
  EXPECT_EQ(fs::path(registry.find_class(*clsid)->library_path), fs::canonical(TARQUESSO_LIBRARY));
}

// A configuration folder the user may not write does not stop the run: the add-in is
// registered for the run only, the run says so once, and nothing is written there.
TEST_F(BrenvoltaConvert, AReadOnlyConfigurationFolderIsReadButNotWritten) {
  if (::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0)
    GTEST_SKIP() << "running the client as a user without write access needs root and setpriv";
  const fs::path config = home.folder() / "Brenvolta";
  fs::create_directories(config);
  fs::permissions(home.folder(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(config, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(work, fs::perms::all);
  Client user(home.folder(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", BRENVOLTA_PROGRAM});
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    const ClientRun r = user.run({"convert", simple.string(), "--output-dir", work.string()});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "simple.html: No errors")) << r.out;
    EXPECT_EQ(line_count(r.err), 1u) << r.err;
    EXPECT_TRUE(contains(r.err, "'" + config.string() + "' cannot be written (Permission denied)")) << r.err;
    EXPECT_TRUE(contains(r.err, "kept for this run only and not saved")) << r.err;
  }
  EXPECT_TRUE(fs::is_empty(config));
}

// Without HOME and XDG_CONFIG_HOME (a service, an `env -i` wrapper) there is no per-user
// folder at all: the run converts with the add-in registered for the run only, says so
// once, and leaves no folder of its own behind.
TEST_F(BrenvoltaConvert, NoHomeConvertsWithSettingsOfTheRun) {
  const fs::path runtime = work / "runtime";
  fs::create_directory(runtime);
  for (const std::vector<std::string>& environment :
       {std::vector<std::string>{"PATH=/usr/bin:/bin"},
        std::vector<std::string>{"PATH=/usr/bin:/bin", "XDG_RUNTIME_DIR=" + runtime.string(), "HOME="}}) {
    SCOPED_TRACE(environment.back());
    Client bare(home.folder());
    bare.set_environment(environment);
    const ClientRun r = bare.run({"convert", simple.string(), "--output-dir", work.string()});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "simple.html: No errors")) << r.out;
    EXPECT_TRUE(contains(read_file(work / "simple.html"), "Banana"));
    EXPECT_EQ(line_count(r.err), 1u) << r.err;
    EXPECT_TRUE(contains(r.err, "no per-user configuration folder")) << r.err;
    EXPECT_TRUE(contains(r.err, "kept for this run only and not saved")) << r.err;
    EXPECT_TRUE(fs::is_empty(runtime));
    fs::remove(work / "simple.html");
  }
}

// A message names what it is about: the folder TMPDIR names for the document from
// standard input, when it is missing; the file, and why it cannot be opened, when a
// relative input's full name (from a working folder deeper than the system opens) is
// longer than the system allows.
TEST_F(BrenvoltaConvert, MessagesNameTheFolderOrFileTheyAreAbout) {
  const fs::path missing = work / "missing";
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e)
    if (std::string_view(*e).substr(0, 7) != "TMPDIR=") environment.emplace_back(*e);
  environment.push_back("TMPDIR=" + missing.string());
  Client with_tmpdir(home.folder());
  with_tmpdir.set_environment(environment);
  ClientRun r = with_tmpdir.run({"convert", "-", "-o", (work / "piped.html").string()}, simple.string());
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_TRUE(contains(r.err, "'" + missing.string() + "' (TMPDIR): No such file or directory")) << r.err;

  // Folder in folder, each opened from the last: no name of them all may exceed the limit.
  const std::string level(250, 'd');
  std::vector<int> folders{::open(work.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  std::string deep = fs::canonical(work).string();
  while (deep.size() <= 4200) {
    ASSERT_EQ(::mkdirat(folders.back(), level.c_str(), 0700), 0);
    folders.push_back(::openat(folders.back(), level.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_GE(folders.back(), 0);
    deep += "/" + level;
  }
  const std::string bytes = read_file(simple);
  const int file = ::openat(folders.back(), "simple.docx", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  ASSERT_GE(file, 0);
  EXPECT_EQ(::write(file, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(file);
  Client in_deep(home.folder());
  in_deep.set_working_folder(folders.back());
  r = in_deep.run({"convert", "simple.docx"});
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_TRUE(contains(r.err, "too long for the system to open (" + std::to_string(deep.size() + 12) + " bytes"))
      << r.err;
  EXPECT_TRUE(contains(r.err, deep + "/simple.docx")) << r.err;
  EXPECT_FALSE(contains(r.err, "could not be found")) << r.err;
  // The fixture's clean-up works by full names: the deep folders go here, each from the one above.
  ::unlinkat(folders.back(), "simple.docx", 0);
  for (std::size_t i = folders.size() - 1; i > 0; --i) {
    ::close(folders[i]);
    EXPECT_EQ(::unlinkat(folders[i - 1], level.c_str(), AT_REMOVEDIR), 0);
  }
  ::close(folders[0]);
}

// Under a limit on file size (ulimit -f) an output that outgrows it fails the file as a
// full disk does: the line names the file and why, and the earlier output stays whole.
TEST_F(BrenvoltaConvert, AFileSizeLimitFailsTheFileAndKeepsTheEarlierOutput) {
  if (::access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "prlimit is needed to run the client under a limit";
  test::DocxSpec spec;
  for (int i = 0; i < 300; ++i) spec.body += test::para(test::run("Paragraph number " + std::to_string(i)));
  const fs::path input = test::write_docx(spec, (work / "long.docx").string());
  const fs::path output = work / "long.html";
  ASSERT_EQ(client.run({"convert", input.string()}).exit_code, 0);
  const std::string earlier = read_file(output);
  ASSERT_GT(earlier.size(), 8192u);
  // Room for the lines on standard error, not for the HTML.
  Client limited(home.folder(), {"/usr/bin/prlimit", "--fsize=8192", BRENVOLTA_PROGRAM});
  const ClientRun r = limited.run({"convert", input.string()});
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_TRUE(contains(r.err, output.string())) << r.err;
  EXPECT_TRUE(contains(r.err, "File too large")) << r.err;
  EXPECT_EQ(read_file(output), earlier);
}

// The picture folder of an earlier run made read-only: the run fails the file instead
// of replacing the good HTML with one of lost pictures; its line names the picture and
// why. Run as another user when the test runs as root, who writes there anyway.
TEST_F(BrenvoltaConvert, AReadOnlyPictureFolderFailsTheFileAndKeepsTheEarlierOutput) {
  Client user = client;
  if (::geteuid() == 0) {
    if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "running the client as another user needs setpriv";
    fs::permissions(home.folder(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(work, fs::perms::all);
    user = Client(home.folder(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                  BRENVOLTA_PROGRAM});
  }
  const std::string png(
      "\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x02"
      "\x00\x00\x00\x90\x77\x53\xDE\x00\x00\x00\x0C\x49\x44\x41\x54\x78\x9C\x63\xF8\xCF\xC0\x00\x00\x03\x01"
      "\x01\x00\xC9\xFE\x92\xEF\x00\x00\x00\x00\x49\x45\x4E\x44\xAE\x42\x60\x82",
      69);
  test::DocxSpec spec;
  const std::string picture =
      "<w:r><w:drawing><wp:inline><wp:extent cx=\"127000\" cy=\"127000\"/><wp:docPr id=\"1\" name=\"p\"/>"
      "<a:graphic><a:graphicData><pic:pic><pic:blipFill><a:blip r:embed=\"rIdImg\"/></pic:blipFill></pic:pic>"
      "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
  spec.body = test::para(test::run("Pictures") + picture) + test::para(picture);
  spec.rels.push_back({"rIdImg", "image", "media/image1.png", false});
  spec.parts.push_back({"word/media/image1.png", png});
  const fs::path input = test::write_docx(spec, (work / "pictures.docx").string());
  ClientRun r = user.run({"convert", input.string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string html = read_file(work / "pictures.html");
  fs::permissions(work / "pictures", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                         fs::perms::others_exec);
  r = user.run({"convert", input.string()});
  fs::permissions(work / "pictures", fs::perms::owner_all);
  EXPECT_NE(r.exit_code, 0) << r.out;
  // The file's one line (another user also hears that the configuration is not theirs).
  const std::size_t at = r.err.find(input.string() + ": ");
  ASSERT_NE(at, std::string::npos) << r.err;
  const std::string line = r.err.substr(at, r.err.find('\n', at) - at);
  EXPECT_TRUE(contains(line, (work / "pictures" / "img").string())) << line;
  EXPECT_TRUE(contains(line, "Permission denied")) << line;
  EXPECT_EQ(read_file(work / "pictures.html"), html);
}

TEST_F(BrenvoltaConvert, TimeoutEndsOnlyTheSlowFile) {
  Client slow = installed_with(TARQUESSO_SLOW_LIBRARY);
  const fs::path wait = sample("wait.docx");
  const fs::path out = work / "out";
  const fs::path stats = work / "stats.ini";
  const auto start = std::chrono::steady_clock::now();
  const ClientRun r = slow.run({"convert", wait.string(), simple.string(), "--timeout", "3", "--output-dir",
                            out.string(), "--statistics", stats.string()});
  // Ended by the time-out, not by the slow file's own end after a minute; a busy machine
  // may take a while to start the run and convert the next file.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(50));
  EXPECT_EQ(r.exit_code, 5) << r.err;
  EXPECT_TRUE(contains(r.err, "wait.docx: Timeout value was exceeded (5)")) << r.err;
  EXPECT_FALSE(fs::exists(out / "wait.html"));
  // The next file gets a fresh time limit and converts.
  EXPECT_TRUE(fs::exists(out / "simple.html"));
  const std::string s = read_utf16_file(stats);
  EXPECT_TRUE(contains(s, "ErrorCode=5")) << s;
  EXPECT_TRUE(contains(s, "Count=2")) << s;
}

TEST_F(BrenvoltaConvert, CtrlCCancelsTheCurrentFileAndEndsTheRun) {
  Client slow = installed_with(TARQUESSO_SLOW_LIBRARY);
  const fs::path wait = sample("wait.docx");
  const fs::path marker = wait.string() + ".waiting";
  // With --timeout a timer of its own signals beside the conversion; Ctrl-C must still
  // reach the run.
  for (const std::vector<std::string>& extra : {std::vector<std::string>{}, std::vector<std::string>{"--timeout", "600"}}) {
    SCOPED_TRACE(extra.empty() ? "without --timeout" : "with --timeout");
    const fs::path out = work / "out";
    const fs::path stats = work / "stats.ini";
    fs::remove_all(out);
    fs::remove(marker);
    std::vector<std::string> args{"convert", wait.string(), simple.string(), "--output-dir", out.string(),
                                  "--statistics", stats.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    const pid_t pid = slow.start(args);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(wait_for_file(marker));
    ASSERT_EQ(kill(pid, SIGINT), 0);
    const ClientRun r = slow.finish(pid);
    EXPECT_EQ(r.exit_code, 3) << r.err;
    EXPECT_TRUE(contains(r.err, "wait.docx: User cancelled (3)")) << r.err;
    EXPECT_TRUE(contains(r.err, "1 file(s) not converted")) << r.err;
    // Neither the cancelled output nor the file after it exists; the statistics of the
    // cancelled file are still written.
    EXPECT_FALSE(fs::exists(out / "wait.html"));
    EXPECT_FALSE(fs::exists(out / "simple.html"));
    const std::string s = read_utf16_file(stats);
    EXPECT_TRUE(contains(s, "ErrorCode=3")) << s;
    EXPECT_TRUE(contains(s, "Count=1")) << s;
  }
}

// A Ctrl-C that comes once the file is written cancels nothing: the file stays, its line
// says so and the run ends with its result; a later file is still left out.
TEST_F(BrenvoltaConvert, CtrlCAfterTheFileIsWrittenLeavesItConverted) {
  Client slow = installed_with(TARQUESSO_SLOW_LIBRARY);
  const fs::path late = sample("late.docx");
  const fs::path marker = late.string() + ".written";
  for (const bool another : {false, true}) {
    SCOPED_TRACE(another ? "with a file after it" : "the last file");
    const fs::path out = work / "out";
    fs::remove_all(out);
    fs::remove(marker);
    std::vector<std::string> args{"convert", late.string(), "--output-dir", out.string()};
    if (another) args.push_back(simple.string());
    const pid_t pid = slow.start(args);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(wait_for_file(marker));
    ASSERT_EQ(kill(pid, SIGINT), 0);
    const ClientRun r = slow.finish(pid);
    EXPECT_TRUE(fs::exists(out / "late.html"));
    EXPECT_TRUE(contains(r.out, "late.html: No errors")) << r.out;
    EXPECT_TRUE(contains(r.err, "late.docx: interrupted too late to cancel")) << r.err;
    EXPECT_FALSE(fs::exists(out / "simple.html"));
    EXPECT_EQ(r.exit_code, another ? 3 : 0) << r.err;
    EXPECT_EQ(contains(r.err, "1 file(s) not converted"), another) << r.err;
  }
}

// Documents that need passwords: the passwords come from files (or standard input),
// never from the command line, and no output of the run shows them.
TEST_F(BrenvoltaConvert, PasswordFilesOpenEncryptedAndProtectedDocuments) {
  const std::string password = "Geheim \xC3\xA4 42";
  const fs::path agile = test::write_encrypted_docx(simple.string(), (work / "agile.docx").string(), from_utf8(password));
  const fs::path standard = test::write_encrypted_docx(simple.string(), (work / "standard.docx").string(),
                                                       from_utf8(password), {false, "SHA1", 128});
  test::DocxSpec spec;
  spec.body = test::para(test::run("Protected text"));
  spec.settings = test::protection_settings(u"unlock");
  const fs::path protected_doc = test::write_docx(spec, (work / "protected.docx").string());
  const fs::path password_file = work / "password.txt";
  std::ofstream(password_file) << password << "\r\nsecond line\n";
  const fs::path unprotect_file = work / "unprotect.txt";
  std::ofstream(unprotect_file) << "unlock";
  const fs::path out = work / "out";
  const fs::path stats = work / "stats.ini";

  // Without the passwords: refused, saying that a password is needed and the option that
  // gives each (not that the one given is wrong: none was).
  ClientRun r = client.run({"convert", agile.string(), standard.string(), protected_doc.string(), "--output-dir",
                            out.string()});
  EXPECT_EQ(r.exit_code, 1) << r.err;
  for (const fs::path& encrypted : {agile, standard}) {
    EXPECT_TRUE(contains(r.err, encrypted.string() + ": Error (1): the document is encrypted and needs its password "
                                                     "to open (give it with --password-file FILE"))
        << r.err;
  }
  EXPECT_TRUE(contains(r.err, protected_doc.string() + ": Error (1): the document's editing protection needs its "
                                                       "password to be removed (give it with --unprotect-password-file"))
      << r.err;
  EXPECT_FALSE(contains(r.err, "The password is incorrect")) << r.err;
  EXPECT_FALSE(fs::exists(out / "agile.html"));

  // From files, and the open password from standard input.
  r = client.run({"convert", agile.string(), standard.string(), protected_doc.string(), "--output-dir", out.string(),
                  "--password-file", password_file.string(), "--unprotect-password-file", unprotect_file.string(),
                  "--statistics", stats.string()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  r = client.run({"convert", agile.string(), "-o", (out / "from-stdin.html").string(), "--password-file", "-"},
                 password_file.string());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  for (const char* name : {"agile.html", "standard.html", "from-stdin.html"})
    EXPECT_TRUE(contains(read_file(out / name), "Apple")) << name;
  EXPECT_TRUE(contains(read_file(out / "protected.html"), "Protected text"));

  // The wrong password is refused, and called wrong.
  std::ofstream(password_file) << "wrong";
  r = client.run({"convert", agile.string(), "--output-dir", out.string(), "--password-file", password_file.string()});
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_TRUE(contains(r.err, "The password is incorrect")) << r.err;
  EXPECT_TRUE(contains(r.err, "(the password of --password-file does not open it)")) << r.err;

  // The password is in no output and in no file the run left beside it.
  std::string everything = r.out + r.err + read_utf16_file(stats) + read_file(stats);
  for (const auto& e : fs::recursive_directory_iterator(home.folder())) {
    if (!e.is_regular_file() || e.path() == password_file || e.path() == unprotect_file) continue;
    const std::string bytes = read_file(e.path());
    everything += bytes + read_utf16_file(e.path());
  }
  EXPECT_FALSE(contains(everything, "Geheim"));
  EXPECT_FALSE(contains(everything, "unlock"));
}

// What the run says is what happened: an output kept as the options ask (clSkipExisting) is
// a skip (6), below a conversion error, while one kept because a batch cannot ask (clAskUser)
// is an error (1); an output folder that cannot be made is named with the reason; after
// "--" every word is an input, "--help" too.
TEST_F(BrenvoltaConvert, KeptOutputsOutputFoldersAndDashDashSayWhatHappened) {
  const fs::path out = work / "out";
  const fs::path tables = sample("tables.docx", true);
  ASSERT_EQ(client.run({"convert", simple.string(), "--output-dir", out.string()}).exit_code, 0);
  const std::string kept = simple.string() + ": Document was skipped (6): The resulting file (" +
                           (out / "simple.html").string() + ") or folder for its images, already exists.";
  ClientRun r = client.run({"convert", simple.string(), tables.string(), "--output-dir", out.string(), "--options",
                            options_file("skip.ini", {{"ConfirmationLevel", "clSkipExisting"}}).string()});
  EXPECT_EQ(r.exit_code, 6) << r.err;
  EXPECT_TRUE(contains(r.err, kept)) << r.err;
  EXPECT_TRUE(contains(r.err, "(ConfirmationLevel clSkipExisting)\n")) << r.err;
  EXPECT_TRUE(contains(r.out, "tables.html: No errors")) << r.out;
  r = client.run({"convert", simple.string(), "--output-dir", out.string(), "--options",
                  options_file("ask.ini", {{"ConfirmationLevel", "clAskUser"}}).string()});
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_TRUE(contains(r.err, simple.string() + ": Error (1): The resulting file (")) << r.err;
  EXPECT_TRUE(contains(r.err, "answered No")) << r.err;

  const fs::path in_the_way = work / "in-the-way";
  std::ofstream(in_the_way) << "a file";
  r = client.run({"convert", simple.string(), "--output-dir", (in_the_way / "html").string()});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.err, "brenvolta: cannot create the output folder '" + (in_the_way / "html").string() + "': '" +
                       in_the_way.string() + "' is a file, not a folder\n");

  r = client.run({"convert", "--output-dir", out.string(), "--", "--help", simple.string()});
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_TRUE(contains(r.err, "brenvolta: --help: Error (1): Unable to open input file")) << r.err;
  EXPECT_FALSE(contains(r.out, "Usage:")) << r.out;
  EXPECT_TRUE(contains(r.out, "simple.html: No errors")) << r.out;
}

// Outputs are never written through a link and never replace a device; the options and
// the statistics go through one (or to standard output) as any program's output would.
TEST_F(BrenvoltaConvert, OutputsDoNotReplaceWhatIsNotTheirs) {
  const fs::path victim = work / "victim.txt";
  std::ofstream(victim) << "not ours";
  const fs::path out = work / "out";
  fs::create_directories(out);
  fs::create_symlink(victim, out / "simple.html");
  ClientRun r = client.run({"convert", simple.string(), "--output-dir", out.string()});
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_TRUE(contains(r.err, "symbolic link")) << r.err;
  EXPECT_EQ(read_file(victim), "not ours");
  EXPECT_TRUE(fs::is_symlink(out / "simple.html"));

  const fs::path real = work / "real.ini";
  fs::create_symlink(real, work / "link.ini");
  ASSERT_EQ(client.run({"options", "-o", (work / "link.ini").string()}).exit_code, 0);
  EXPECT_TRUE(fs::is_symlink(work / "link.ini"));
  EXPECT_TRUE(contains(read_utf16_file(real), "[OPTIONS]"));

  r = client.run({"options", "-o", "-"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out.rfind("\xFF\xFE", 0), 0u);
  r = client.run({"convert", simple.string(), "-o", (work / "s.html").string(), "--statistics", "/dev/stdout"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("\xFF\xFE"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  ASSERT_EQ(client.run({"options", "-o", "/dev/null"}).exit_code, 0);
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// Names that are not UTF-8 or hold a line break convert, and each file's report stays
// one line; two inputs with one name get outputs of their own.
TEST_F(BrenvoltaConvert, AwkwardAndRepeatedNames) {
  const fs::path latin1 = sample("caf\xE9.docx");
  const fs::path newline = sample("two\nlines.docx");
  fs::create_directories(work / "a");
  fs::create_directories(work / "b");
  const fs::path first = test::write_docx(test::DocxSpec{.body = test::para(test::run("First copy"))},
                                          (work / "a" / "same.docx").string());
  const fs::path second = test::write_docx(test::DocxSpec{.body = test::para(test::run("Second copy"))},
                                           (work / "b" / "same.docx").string());
  const fs::path out = work / "out";
  const ClientRun r = client.run({"convert", latin1.string(), newline.string(), first.string(), second.string(),
                                  "--output-dir", out.string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(line_count(r.out), 4u) << r.out;
  EXPECT_TRUE(contains(r.out, "caf\\xe9.docx -> ")) << r.out;
  EXPECT_TRUE(contains(r.out, "two\\nlines.docx -> ")) << r.out;
  EXPECT_TRUE(contains(read_file(out / "caf\xE9.html"), "Apple"));
  EXPECT_TRUE(contains(read_file(out / "two\nlines.html"), "Apple"));
  EXPECT_TRUE(contains(read_file(out / "same.html"), "First copy"));
  EXPECT_TRUE(contains(read_file(out / "same-2.html"), "Second copy"));
  EXPECT_TRUE(contains(r.err, "same.docx: another file of this run has the output's name; written as " +
                                  (out / "same-2.html").string()))
      << r.err;
}

}  // namespace
}  // namespace brv
