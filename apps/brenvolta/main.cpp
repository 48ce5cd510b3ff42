// brenvolta: the batch client.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "convert_command.h"

#include "options/options_files.h"
#include "options/option_classes.h"
#include "options/settings.h"
#include "platform/files.h"
#include "platform/strings.h"

namespace {

// BRV_VERSION is a macro the build must define; --version prints this text after the program's
// name.
const char* const kVersion = BRV_VERSION;

// The built-in templates' names as --template takes them, quoted, wrapped under the help's
// descriptions.
std::string template_names_text() {
  // Listing the templates for the help builds a full settings object, after the same class
  // registration that run_options does before its own TSettings.
  brv::RegisterOptionClasses();
  brv::TSettings settings;
  // Each line starts with a 14-space indent and takes names, each preceded by a space, while it
  // stays within 80 columns; every name but the last carries a trailing comma.
  std::string text, line = "              ";
  for (std::size_t i = 0; i < settings.Templates().Count(); ++i) {
    const std::string name = "\"" + brv::to_utf8(settings.Template(i).Opt().TemplateName) + "\"" +
                             (i + 1 < settings.Templates().Count() ? "," : "");
    // A line of 70 characters and a 12-character name give 70 + 1 + 12 = 83 > 80, so the line is
    // emitted and the name opens a fresh indented line.
    if (line.size() + 1 + name.size() > 80) {
      text += line + "\n";
      line = "              ";
    }
    line += " " + name;
  }
  // The unfinished line is always added, so with no templates the text is one line holding only
  // the indent.
  return text + line + "\n";
}

void print_help(std::ostream& out) {
  out << "Usage: brenvolta COMMAND [ARGS...]\n"
         "\n"
         "Turns Word documents into clean HTML or XHTML.\n"
         "\n"
         "Commands:\n"
         "  convert INPUT... [-o OUTPUT | --output-dir DIR] [--options FILE]\n"
         "          [--template NAME] [--statistics FILE] [--timeout SECONDS] [--quiet]\n"
         "          [--password-file FILE] [--unprotect-password-file FILE]\n"
         "               convert each INPUT (.docx, .docm, .dotx, .dotm; .doc, .rtf and .odt\n"
         "               when LibreOffice is installed) to HTML, by default beside the input\n"
         "               with the extension of the options (OutputExtension, .html); -o names\n"
         "               the output of a single input (a file: the HTML has its pictures and\n"
         "               style sheets beside it), --output-dir the folder for all outputs.\n"
         "               The options come from FILE (as 'options' writes it; a key, value or\n"
         "               section it does not know is named and keeps its default) or from a\n"
         "               built-in template. --statistics writes each file's statistics as\n"
         "               INI text (\"-\": standard output; never over an input or output of\n"
         "               the run),\n"
         "               --timeout ends a file that takes longer than SECONDS (result 5),\n"
         "               --quiet shows neither progress nor successful files.\n"
         "               --password-file gives the password that opens the documents,\n"
         "               --unprotect-password-file the one that removes their editing\n"
         "               protection: the first line of FILE (\"-\": standard input).\n"
         "               Two inputs with one name get outputs NAME.html, NAME-2.html.\n"
         "               A file that converted with losses (pictures that could not be\n"
         "               converted, search-and-replace rules that failed) says what it lost\n"
         "               on its line, also with --quiet; its result stays 0.\n"
         "               Ctrl-C cancels the current file (result 3) and ends the run; a\n"
         "               second Ctrl-C quits at once.\n"
         "               INPUT \"-\" reads one document from standard input; -o names\n"
         "               its output.\n"
         "               The statistics' StartTime, EndTime and ProcessingTime are days\n"
         "               since 1899-12-30 00:00, with the time of day as the fraction:\n"
         "               46372.5 is 2026-12-16 12:00, and a ProcessingTime of 0.0000116\n"
         "               is one second.\n"
         "               After --, every word is an INPUT.\n"
         "               Exit code: the worst result of all files: 0 success, 6 skipped\n"
         "               (the output exists and the options' ConfirmationLevel is\n"
         "               clSkipExisting), 1 conversion error (also an output that exists\n"
         "               with clAskUser: the run answers No), 5 time-out, 2 other error,\n"
         "               3 cancelled; 2 also for errors in the command line or the options.\n"
         "  options [--template NAME] -o FILE\n"
         "               write the conversion options as INI text (section \"OPTIONS\",\n"
         "               UTF-16LE with byte-order mark): the defaults, or those of the\n"
         "               built-in template NAME (-o -: standard output)\n"
         "               The built-in templates (--template NAME, named without regard\n"
         "               to case):\n"
      << template_names_text() <<
         "  -h, --help   show this help\n"
         "  -V, --version\n"
         "               show the version\n";
}

// Exit code 2 is the one the help gives for errors in the command line.
int usage_error(const std::string& text) {
  std::cerr << "brenvolta: " << text << " (see brenvolta --help)\n";
  return 2;
}

int run_options(int argc, char** argv) {
  std::string template_name, output;
  bool have_template = false;
  // Scanning starts after the program name and "options". A later --template or -o replaces an
  // earlier one.
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    // A flag that needs a value only takes one when another word follows; a trailing "-o" with no
    // name falls through to the unexpected-argument error.
    if ((arg == "--template" || arg == "-t") && i + 1 < argc) {
      template_name = argv[++i];
      have_template = true;
    } else if (arg.rfind("--template=", 0) == 0) {
      // 11 is the length of "--template=", so the rest of the word is the name.
      template_name = arg.substr(11);
      have_template = true;
    } else if ((arg == "-o" || arg == "--output") && i + 1 < argc) {
      output = argv[++i];
    } else if (arg == "--help" || arg == "-h") {
      // Help wins only if it comes before any argument that is rejected, since the loop returns at
      // the first bad word.
      print_help(std::cout);
      return 0;
    } else {
      return usage_error("options: unexpected argument '" + arg + "'");
    }
  }
  // The check comes after the loop, so an argument error is reported before a missing -o.
  if (output.empty()) return usage_error("options: -o FILE is required");

  brv::RegisterOptionClasses();
  brv::TSettings settings;
  // Without --template this points at the settings' own options; a found template replaces it, and
  // the pointer stays valid while `settings` lives.
  const brv::TProgramOptions* options = &settings.Opt();
  if (have_template) {
    int index = settings.IndexOfTemplate(brv::from_utf8(template_name));
    // An unknown name is a command-line error (2), and the available template names are listed on
    // standard error.
    if (index < 0) {
      std::cerr << "brenvolta: no built-in template named '" << template_name << "'; the templates are:\n";
      for (size_t i = 0; i < settings.Templates().Count(); ++i)
        std::cerr << "  " << brv::to_utf8(settings.Template(i).Opt().TemplateName) << "\n";
      return 2;
    }
    options = &settings.Template(static_cast<size_t>(index)).Opt();
  }

  std::string bytes;
  brv::WriteProgramOptions(*options, bytes, brv::kOptionsSection, true);
  // "-" sends the INI bytes to descriptor 1. A write failure exits with 1, not 2, because the
  // command line itself was fine, and errno is read right after the failed write.
  if (output == "-") {
    if (!brv::write_all(1, bytes)) {
      std::cerr << "brenvolta: cannot write the options to standard output: " << std::strerror(errno) << "\n";
      return 1;
    }
    return 0;
  }
  std::error_code ec;
  // The name is made absolute first; a name that cannot be resolved counts as a usage error, while
  // a failure while writing exits with 1.
  std::filesystem::path target = std::filesystem::absolute(output, ec);
  if (ec) return usage_error("options: bad output file name '" + output + "'");
  try {
    brv::WriteFileAtomically(brv::from_utf8(target.string()), bytes);
  } catch (const std::exception& e) {
    std::cerr << "brenvolta: cannot write the options: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // With no command the help goes to standard error, since the call was incomplete.
  if (argc < 2) {
    print_help(std::cerr);
    return 2;
  }
  // Only the first word is checked for help or version here; later words belong to the command.
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    print_help(std::cout);
    return 0;
  }
  if (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-V") == 0) {
    std::cout << "brenvolta " << kVersion << "\n";
    return 0;
  }
  if (std::strcmp(argv[1], "options") == 0) return run_options(argc, argv);
  if (std::strcmp(argv[1], "convert") == 0) {
    // The convert command receives only the words after "convert".
    std::vector<std::string> args(argv + 2, argv + argc);
    for (const auto& a : args) {
      // The help scan stops at "--", so "convert -- -h" converts a file named "-h" instead of
      // printing help.
      if (a == "--") break;  // every word after it is an input
      if (a == "--help" || a == "-h") {
        print_help(std::cout);
        return 0;
      }
    }
    return brv::run_convert(args);
  }
  // Any other first word, including an unknown option, is a usage error with exit code 2.
  return usage_error(std::string("unknown command '") + argv[1] + "'");
}
