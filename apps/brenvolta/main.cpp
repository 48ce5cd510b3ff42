// brenvolta: the batch client. Subcommands are added as the system grows.
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "options/options_files.h"
#include "options/option_classes.h"
#include "options/settings.h"
#include "platform/files.h"
#include "platform/strings.h"

namespace {

const char* const kVersion = "0.1.0";

void print_help(std::ostream& out) {
  out << "Usage: brenvolta COMMAND [ARGS...]\n"
         "\n"
         "Turns Word documents into clean HTML or XHTML.\n"
         "\n"
         "Commands:\n"
         "  options [--template NAME] -o FILE\n"
         "               write the conversion options as INI text (section \"OPTIONS\",\n"
         "               UTF-16LE with byte-order mark): the defaults, or those of the\n"
         "               built-in template NAME\n"
         "  --help       show this help\n"
         "  --version    show the version\n";
}

int usage_error(const std::string& text) {
  std::cerr << "brenvolta: " << text << " (see brenvolta --help)\n";
  return 2;
}

int run_options(int argc, char** argv) {
  std::string template_name, output;
  bool have_template = false;
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    if ((arg == "--template" || arg == "-t") && i + 1 < argc) {
      template_name = argv[++i];
      have_template = true;
    } else if (arg.rfind("--template=", 0) == 0) {
      template_name = arg.substr(11);
      have_template = true;
    } else if ((arg == "-o" || arg == "--output") && i + 1 < argc) {
      output = argv[++i];
    } else if (arg == "--help" || arg == "-h") {
      print_help(std::cout);
      return 0;
    } else {
      return usage_error("options: unexpected argument '" + arg + "'");
    }
  }
  if (output.empty()) return usage_error("options: -o FILE is required");

  brv::RegisterOptionClasses();
  brv::TSettings settings;
  const brv::TProgramOptions* options = &settings.Opt();
  if (have_template) {
    int index = settings.IndexOfTemplate(brv::from_utf8(template_name));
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
  std::error_code ec;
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
  if (argc < 2) {
    print_help(std::cerr);
    return 2;
  }
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    print_help(std::cout);
    return 0;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::cout << "brenvolta " << kVersion << "\n";
    return 0;
  }
  if (std::strcmp(argv[1], "options") == 0) return run_options(argc, argv);
  return usage_error(std::string("unknown command '") + argv[1] + "'");
}
