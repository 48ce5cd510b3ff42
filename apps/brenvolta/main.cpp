// brenvolta: the batch client. Subcommands are added as the system grows.
#include <cstring>
#include <iostream>

namespace {

const char* const kVersion = "0.1.0";

void print_help(std::ostream& out) {
  out << "Usage: brenvolta COMMAND [ARGS...]\n"
         "\n"
         "Turns Word documents into clean HTML or XHTML.\n"
         "\n"
         "  --help       show this help\n"
         "  --version    show the version\n";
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
  std::cerr << "brenvolta: unknown command '" << argv[1] << "' (see brenvolta --help)\n";
  return 2;
}
