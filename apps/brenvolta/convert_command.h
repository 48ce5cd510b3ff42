#pragma once
// brenvolta convert: one process converts many documents through the add-in's batch
// interface, one Convert call per file.
#include <string>
#include <vector>

namespace brv {

struct ConvertArgs {
  std::vector<std::string> inputs;
  std::string output;          // -o: one input only
  std::string output_dir;      // --output-dir
  std::string options_file;    // --options
  std::string template_name;   // --template
  bool have_template = false;
  std::string statistics_file; // --statistics
  std::string password_file;   // --password-file: the open password ("-": standard input)
  std::string unprotect_password_file;  // --unprotect-password-file
  double timeout_seconds = 0;  // --timeout; 0: none
  bool quiet = false;
};

// Reads the arguments after "convert"; the error text, or empty when they are usable.
std::string parse_convert_args(const std::vector<std::string>& args, ConvertArgs& out);

// The order in which result codes count as worse: success, skipped, conversion
// error, time-out, other error, cancelled. Unknown codes count as other errors.
int result_severity(int code);
int worst_result(int a, int b);

// The first line of a password file ("-": standard input), without its line end; the
// error text in `error` when it cannot be read. The password itself is never in a message.
std::string read_password_file(const std::string& file, std::string& error);

// Runs the command; the process exit code.
int run_convert(const std::vector<std::string>& args);

}  // namespace brv
