#include "convert_command.h"

#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <sodium.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "base/messages.h"
#include "console_progress.h"
#include "convert_names.h"
#include "options_check.h"
#include "options/ini_serializer.h"
#include "options/opt.h"
#include "options/option_classes.h"
#include "options/options_files.h"
#include "options/settings.h"
#include "platform/files.h"
#include "platform/strings.h"
#include "platform/text_file.h"
#include "services/request_events.h"
#include "options/statistics.h"
#include "hosting/session_config.h"
#include "hosting/word_host.h"
#include "platform/com/error_info.h"
#include "platform/com/registry.h"

namespace brv {

namespace fs = std::filesystem;

namespace {

// ---- Ctrl-C and the time-out ----

class RequestWatcher;
// The watcher of the run, for the signal handler.
std::atomic<RequestWatcher*> g_watcher{nullptr};

extern "C" void on_stop_signal(int);
extern "C" void on_deadline_signal(int);

// Turns Ctrl-C into the abort request and the end of --timeout into the time-out
// event. A second Ctrl-C ends the process at once.
//
// The signal handlers do the work themselves: Ctrl-C sets the run's abort and run
// events (the add-in watches the same events, opened by their names) and the sink's
// abort flag, the deadline of --timeout (a timer of the system that raises SIGALRM) sets
// the time-out event. These are plain atomic stores and a futex wake, safe in a handler,
// so no thread stands by: under a low limit of processes a thread may not start, and
// one that does takes the place a child drawing the metafiles would have had.
class RequestWatcher {
 public:
  explicit RequestWatcher(double timeout_seconds) : timeout_seconds_(timeout_seconds) {
    g_watcher.store(this);
    struct sigaction sa {};
    sa.sa_handler = on_stop_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &sa, &old_int_);
    ::sigaction(SIGTERM, &sa, &old_term_);
    if (timeout_seconds_ > 0) start_timer();
  }

  ~RequestWatcher() {
    if (timer_) {
      ::timer_delete(*timer_);
      ::sigaction(SIGALRM, &old_alarm_, nullptr);
    }
    ::sigaction(SIGINT, &old_int_, nullptr);
    ::sigaction(SIGTERM, &old_term_, nullptr);
    g_watcher.store(nullptr);
  }

  RequestWatcher(const RequestWatcher&) = delete;
  RequestWatcher& operator=(const RequestWatcher&) = delete;

  void arm(const std::array<EventHandle, 4>& events, ConsoleProgress* progress) {
    abort_event_.store(events[reAbort].get());
    run_event_.store(events[reRun].get());
    progress_.store(progress);
    // A Ctrl-C between two files cancels the next one at once.
    if (interrupted_.load()) abort_now();
    if (timer_) {
      timeout_event_.store(events[reTimeout].get());
      const double whole = std::floor(timeout_seconds_);
      itimerspec deadline{};
      deadline.it_value.tv_sec = static_cast<time_t>(whole);
      deadline.it_value.tv_nsec = static_cast<long>((timeout_seconds_ - whole) * 1e9);
      // A zero value would disarm the timer instead.
      if (deadline.it_value.tv_sec == 0 && deadline.it_value.tv_nsec == 0) deadline.it_value.tv_nsec = 1;
      ::timer_settime(*timer_, 0, &deadline, nullptr);
    }
  }

  void disarm() {
    abort_event_.store(nullptr);
    run_event_.store(nullptr);
    progress_.store(nullptr);
    if (timer_) {
      const itimerspec off{};
      ::timer_settime(*timer_, 0, &off, nullptr);
      // A deadline signal still on its way finds no event.
      timeout_event_.store(nullptr);
    }
  }

  bool interrupted() const { return interrupted_.load(); }

  // From the signal handlers: only atomic operations and system calls.
  void on_signal() {
    if (interrupted_.exchange(true)) {
      static const char text[] = "\nbrenvolta: interrupted again, quitting\n";
      [[maybe_unused]] const ssize_t n = ::write(2, text, sizeof text - 1);
      ::_exit(130);
    }
    static const char text[] =
        "\nbrenvolta: interrupted; cancelling the current file (Ctrl-C again to quit at once)\n";
    [[maybe_unused]] const ssize_t n = ::write(2, text, sizeof text - 1);
    abort_now();
  }
  void on_deadline() {
    if (NamedEvent* e = timeout_event_.load()) e->set();
  }

 private:
  void abort_now() {
    if (NamedEvent* e = abort_event_.load()) e->set();
    if (NamedEvent* e = run_event_.load()) e->set();
    if (ConsoleProgress* p = progress_.load()) p->request_abort();
  }

  // The timer of --timeout; without one (the system refused it) the run goes on without
  // its time-out, and says so.
  void start_timer() {
    struct sigaction sa {};
    sa.sa_handler = on_deadline_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigevent event{};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = SIGALRM;
    timer_t timer{};
    if (::sigaction(SIGALRM, &sa, &old_alarm_) != 0) {
      std::cerr << "brenvolta: --timeout cannot be kept: " << std::strerror(errno) << "\n";
      return;
    }
    if (::timer_create(CLOCK_MONOTONIC, &event, &timer) != 0) {
      std::cerr << "brenvolta: --timeout cannot be kept: " << std::strerror(errno) << "\n";
      ::sigaction(SIGALRM, &old_alarm_, nullptr);
      return;
    }
    timer_ = timer;
  }

  const double timeout_seconds_;
  struct sigaction old_int_ {}, old_term_ {}, old_alarm_ {};
  std::atomic<bool> interrupted_{false};
  std::atomic<NamedEvent*> abort_event_{nullptr}, run_event_{nullptr}, timeout_event_{nullptr};
  std::atomic<ConsoleProgress*> progress_{nullptr};
  std::optional<timer_t> timer_;
};

extern "C" void on_stop_signal(int) {
  const int saved = errno;
  if (RequestWatcher* watcher = g_watcher.load()) watcher->on_signal();
  errno = saved;
}

extern "C" void on_deadline_signal(int) {
  const int saved = errno;
  if (RequestWatcher* watcher = g_watcher.load()) watcher->on_deadline();
  errno = saved;
}

// ---- Options ----

// Makes the output folder with its missing parents; why it cannot be made, naming the folder
// that could not be, or empty.
std::string make_output_folder(const std::string& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!ec && fs::is_directory(folder, ec)) return {};
  const std::string why = ec ? ec.message() : "it is not a folder";
  // The first folder of the path that is not there, or the one in the way.
  fs::path missing = fs::absolute(folder, ec);
  for (fs::path p = missing; !p.empty() && p != p.root_path(); p = p.parent_path()) {
    if (fs::exists(p, ec)) {
      if (!fs::is_directory(p, ec))
        return "cannot create the output folder '" + folder + "': '" + p.string() + "' is a file, not a folder";
      break;
    }
    missing = p;
  }
  return "cannot create the output folder '" + folder + "': '" + missing.string() + "': " + why;
}

bool has_section(const std::vector<std::u16string>& lines, std::u16string_view section) {
  const std::u16string header = u"[" + std::u16string(section) + u"]";
  for (const auto& line : lines) {
    std::u16string_view l = line;
    while (!l.empty() && (l.back() == u' ' || l.back() == u'\t')) l.remove_suffix(1);
    while (!l.empty() && (l.front() == u' ' || l.front() == u'\t')) l.remove_prefix(1);
    if (wide_equal_ci(l, header)) return true;
  }
  return false;
}

// The options of the run, or an error text; `warnings` receives what an options file
// holds that the options model skips.
std::string load_options(const ConvertArgs& args, TSettings& settings, TProgramOptions*& options,
                         std::vector<std::string>& warnings) {
  options = &settings.Opt();
  if (args.have_template) {
    const int index = settings.IndexOfTemplate(from_utf8(args.template_name));
    if (index < 0) {
      std::string names;
      for (std::size_t i = 0; i < settings.Templates().Count(); ++i) {
        names += (i ? "\", \"" : "\"") + to_utf8(settings.Template(i).Opt().TemplateName);
      }
      return "no built-in template named '" + args.template_name + "' (the templates are " + names + "\")";
    }
    options = &settings.Template(static_cast<std::size_t>(index)).Opt();
    return {};
  }
  if (args.options_file.empty()) return {};
  std::error_code ec;
  if (!fs::is_regular_file(args.options_file, ec)) {
    return "cannot read the options file '" + args.options_file + "': no such file";
  }
  std::string bytes;
  if (ReadFileToString(from_utf8(args.options_file), bytes) != 0) {
    return "cannot read the options file '" + args.options_file + "'";
  }
  const std::vector<std::u16string> lines = split_lines(decode_text(bytes));
  if (!has_section(lines, kOptionsSection)) {
    return "the options file '" + args.options_file + "' has no section [OPTIONS] (write one with brenvolta options)";
  }
  const MemIniFile ini(lines);
  ReadProgramOptions(settings.Opt(), ini, kOptionsSection);
  warnings = check_options_lines(lines, kOptionsSection, settings.Opt(), args.options_file);
  // A password given by a file replaces the stored one anyway.
  for (const StoredPasswordProblem& problem : StoredPasswordProblems(ini, kOptionsSection)) {
    const bool opening = problem.option == "EncPassword";
    if (!(opening ? args.password_file : args.unprotect_password_file).empty()) continue;
    warnings.push_back(args.options_file + ": " + problem.text + " (give it with " +
                       (opening ? "--password-file" : "--unprotect-password-file") + ")");
  }
  return {};
}

// ---- Statistics ----

struct FileStatistics {
  int error_code = 2;
  std::u16string message;  // the last problem report, on one line
  std::string losses;      // what a conversion that succeeded lost, or empty
  std::vector<std::u16string> lines;
};

// True when UTF-16LE statistics text holds a problem report: only then is a successful
// file's statistics worth reading.
bool holds_report_item(std::string_view bytes) {
  static const std::string needle = utf16le_bytes(u"[STATISTICS.ErrorMessages.0]");
  return bytes.find(needle) != std::string_view::npos;
}

std::string one_line(std::u16string text);

// A short account of what a successful conversion lost: its pictures that could not be
// converted, with their reasons (floating drawings removed before the walk among them), and
// its other problem reports, each once.
std::string describe_losses(const TStatistics& stat) {
  static constexpr std::u16string_view kPicture = u"Picture #", kNotSaved = u" could not be saved: ",
                                       kUnconvertible = u"Unable to convert picture. Exception message:",
                                       kRemoved = u"Floating drawings removed: ";
  const std::u16string summary = msg_fmt("sPicturesUnconverted", {stat.ImagesErrorsCount});
  std::vector<std::string> reasons, others;
  const auto add_once = [](std::vector<std::string>& to, std::string text) {
    while (!text.empty() && text.front() == ' ') text.erase(0, 1);
    if (!text.empty() && std::find(to.begin(), to.end(), text) == to.end()) to.push_back(std::move(text));
  };
  for (std::size_t i = 0; i < stat.ErrorMessages.Count(); ++i) {
    const TReportItem* item = stat.ErrorMessages.At(i);
    if (!item || item->ShortDescription == summary) continue;
    const std::u16string& text = item->ShortDescription;
    const std::size_t cut = text.find(kNotSaved);
    if (text.rfind(kPicture, 0) == 0 && cut != std::u16string::npos)
      add_once(reasons, one_line(text.substr(cut + kNotSaved.size())));
    else if (text.rfind(kUnconvertible, 0) == 0)
      add_once(reasons, one_line(text.substr(kUnconvertible.size())));
    else if (text.rfind(kRemoved, 0) == 0)
      add_once(reasons, "floating drawings removed: " + one_line(text.substr(kRemoved.size())));
    else
      add_once(others, one_line(text));
  }
  std::string out;
  const auto append = [&out](const std::string& part) { out += (out.empty() ? "" : "; ") + part; };
  if (const int lost = stat.ImagesErrorsCount; lost > 0) {
    std::string pictures = std::to_string(lost) + (lost == 1 ? " picture" : " pictures") + " could not be converted";
    for (std::size_t i = 0; i < reasons.size(); ++i) pictures += (i ? ", " : ": ") + reasons[i];
    append(pictures);
  }
  for (const std::string& other : others) append(other);
  return out;
}

// What a file's statistics give the run: the lines only for a statistics file, the
// error and its message only for a file that failed and its losses only for one that
// succeeded with problem reports (reading them is most of the client's work per file).
FileStatistics read_statistics(const com::Variant& options, bool want_lines, bool want_message) {
  FileStatistics s;
  const com::SafeArray* array = options.array();
  if (!array || array->element_type() != com::VT_UI1) return s;
  const auto bytes = array->bytes();
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const bool want_losses = !want_message && holds_report_item(text);
  if (!want_lines && !want_message && !want_losses) return s;
  s.lines = IniBytesToLines(text);
  if (!want_message && !want_losses) return s;
  TStatistics stat;
  try {
    TIniSerializer().LoadFromStrings(stat, s.lines, u"STATISTICS", AcceptAllProperties);
  } catch (const std::exception&) {
    return s;
  }
  s.error_code = stat.ErrorCode;
  if (want_losses) {
    s.losses = describe_losses(stat);
    return s;
  }
  if (stat.ErrorMessages.Count() > 0) {
    const TReportItem* item = stat.ErrorMessages.At(stat.ErrorMessages.Count() - 1);
    if (item) s.message = item->ShortDescription;
  }
  for (auto& c : s.message) {
    if (c == u'\r' || c == u'\n') c = u' ';
  }
  // "a\r\nb" becomes "a  b": one blank is enough.
  std::u16string single;
  for (char16_t c : s.message) {
    if (c == u' ' && !single.empty() && single.back() == u' ') continue;
    single += c;
  }
  s.message = single;
  return s;
}

// File n's sections: "STATISTICS..." becomes "STATISTICS.Items.<n>...", as the batch
// list keeps the statistics of its items.
void append_statistics(std::vector<std::u16string>& out, const std::vector<std::u16string>& lines, std::size_t n) {
  if (lines.empty()) return;
  const std::u16string prefix = u"[STATISTICS";
  const std::u16string renamed = u"[STATISTICS.Items." + from_utf8(std::to_string(n));
  for (const auto& line : lines) {
    if (line.rfind(prefix, 0) == 0 && line.size() > prefix.size() &&
        (line[prefix.size()] == u']' || line[prefix.size()] == u'.')) {
      out.push_back(renamed + line.substr(prefix.size()));
    } else if (!line.empty()) {
      out.push_back(line);
    }
  }
}

std::string write_statistics_file(const std::string& file, const std::vector<std::u16string>& lines, std::size_t count) {
  // The report lines first: the statistics may go to the same place (standard output).
  std::cout.flush();
  std::u16string text;
  for (const auto& line : lines) text += line + u"\r\n";
  text += u"[STATISTICS.Items]\r\nCount=" + from_utf8(std::to_string(count)) + u"\r\n";
  std::string bytes = "\xFF\xFE" + utf16le_bytes(text);
  if (file == "-") {
    if (!write_all(1, bytes)) return std::string("cannot write the statistics to standard output: ") + std::strerror(errno);
    return {};
  }
  std::error_code ec;
  const fs::path target = fs::absolute(file, ec);
  if (ec) return "bad statistics file name '" + file + "'";
  try {
    WriteFileAtomically(from_utf8(target.string()), bytes);
  } catch (const std::exception& e) {
    return "cannot write the statistics to '" + file + "': " + e.what();
  }
  return {};
}

// Why the statistics file cannot be written where the command line asks, or empty: it
// would replace an input or an output of the same run.
std::string statistics_target_error(const std::string& file, const std::vector<ConvertNames>& names) {
  if (file.empty() || file == "-") return {};
  std::error_code ec;
  const fs::path target = fs::weakly_canonical(fs::absolute(file), ec);
  if (ec) return {};
  for (const ConvertNames& n : names) {
    for (const std::string* other : {&n.output, &n.input}) {
      const fs::path p = fs::weakly_canonical(*other, ec);
      if (ec || p != target) continue;
      return "--statistics " + printable_name(file) + " names the " + (other == &n.output ? "output" : "input") +
             " of " + printable_name(n.input) + "; write the statistics to another file";
    }
  }
  return {};
}

// Where a password of the run came from, for what a document that it does not open is told.
enum class PasswordSource { None, File, Options };
struct PasswordSources {
  PasswordSource open = PasswordSource::None, unprotect = PasswordSource::None;
};

// A failed file's reason as the user reads it. A document that needs a password the run did
// not have is told so, with the option that gives one (the add-in's text is Word's, which
// calls a missing password incorrect); a wrong one says where it came from.
std::string failure_reason(const std::u16string& message, const PasswordSources& passwords) {
  const bool opening = message.find(u"The password is incorrect") != std::u16string::npos &&
                       message.find(u"Unable to open input file") != std::u16string::npos;
  const bool unprotecting = message.find(u"unprotecting document") != std::u16string::npos;
  if (!opening && !unprotecting) return one_line(message);
  const char* option = opening ? "--password-file" : "--unprotect-password-file";
  switch (opening ? passwords.open : passwords.unprotect) {
    case PasswordSource::None:
      return (opening ? std::string("the document is encrypted and needs its password to open")
                      : "the document's editing protection needs its password to be removed") +
             " (give it with " + option + " FILE: the first line of FILE, or of standard input for -)";
    case PasswordSource::File:
      return one_line(message) + " (the password of " + option + " does not " +
             (opening ? "open it)" : "remove its protection)");
    case PasswordSource::Options:
      break;
  }
  return one_line(message) + " (the password stored in the options file is not the right one; give it with " +
         option + ")";
}

// True for the add-in's report of an output that exists and that the options keep.
bool is_output_kept(const std::u16string& message) {
  static const std::u16string report = msg_fmt("sResultingFileExistsInfo", {u"\x01"});
  static const std::string prefix = one_line(report.substr(0, report.find(u'\x01')));
  return to_utf8(message).rfind(prefix, 0) == 0;
}

// A report's lines joined into one: a line break (CR LF or a single one) becomes a blank.
std::string one_line(std::u16string text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
    out += c == u'\r' || c == u'\n' ? u' ' : c;
  }
  return to_utf8(out);
}

}  // namespace

int result_severity(int code) {
  switch (code) {
    case 0: return 0;
    case 6: return 1;
    case 1: return 2;
    case 5: return 3;
    case 3: return 5;
    default: return 4;  // 2 and anything unknown
  }
}

int worst_result(int a, int b) {
  const int ra = result_severity(a), rb = result_severity(b);
  if (ra != rb) return ra > rb ? a : b;
  // Unknown codes rank with 2 and are reported as 2.
  return (a == 0 || a == 1 || a == 2 || a == 3 || a == 5 || a == 6) ? a : 2;
}

std::string parse_convert_args(const std::vector<std::string>& args, ConvertArgs& out) {
  auto value_of = [&](std::size_t& i, const std::string& arg, const std::string& name,
                      std::string& into) -> std::optional<std::string> {
    // "--name VALUE" or "--name=VALUE".
    if (arg == name) {
      if (i + 1 >= args.size()) return name + " needs a value";
      into = args[++i];
      // An empty value would silently mean "none" (--options "" the defaults).
      if (into.empty()) return name + " needs a value, not an empty one";
      return std::string();
    }
    if (name.size() > 2 && arg.rfind(name + "=", 0) == 0) {
      into = arg.substr(name.size() + 1);
      if (into.empty()) return name + " needs a value, not an empty one";
      return std::string();
    }
    return std::nullopt;
  };

  bool only_inputs = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (only_inputs || arg.empty() || arg[0] != '-' || arg == "-") {
      out.inputs.push_back(arg);
      continue;
    }
    if (arg == "--") {
      only_inputs = true;
      continue;
    }
    if (arg == "--quiet" || arg == "-q") {
      out.quiet = true;
      continue;
    }
    std::string timeout;
    std::optional<std::string> r;
    if ((r = value_of(i, arg, "-o", out.output)) || (r = value_of(i, arg, "--output", out.output)) ||
        (r = value_of(i, arg, "--output-dir", out.output_dir)) ||
        (r = value_of(i, arg, "--options", out.options_file)) ||
        (r = value_of(i, arg, "--statistics", out.statistics_file)) ||
        (r = value_of(i, arg, "--password-file", out.password_file)) ||
        (r = value_of(i, arg, "--unprotect-password-file", out.unprotect_password_file)) ||
        (r = value_of(i, arg, "--timeout", timeout))) {
      if (!r->empty()) return *r;
      if (!timeout.empty()) {
        char* end = nullptr;
        const double seconds = std::strtod(timeout.c_str(), &end);
        if (end == timeout.c_str() || *end != '\0' || !std::isfinite(seconds) || seconds <= 0 || seconds > 1e7) {
          return "--timeout needs a positive number of seconds, not '" + timeout + "'";
        }
        out.timeout_seconds = seconds;
      }
      continue;
    }
    if ((r = value_of(i, arg, "--template", out.template_name)) || (r = value_of(i, arg, "-t", out.template_name))) {
      if (!r->empty()) return *r;
      out.have_template = true;
      continue;
    }
    return "convert: unknown option '" + arg + "'";
  }
  if (out.inputs.empty()) return "convert: no input file given";
  if (!out.output.empty() && !out.output_dir.empty()) return "convert: give either -o or --output-dir, not both";
  if (!out.output.empty() && out.inputs.size() > 1) return "convert: -o names one output file; use --output-dir for several inputs";
  // The HTML comes with side files (pictures, style sheets, parts) beside it.
  if (out.output == "-") return "convert: HTML cannot go to standard output (-o -); name a file or a folder";
  if (out.have_template && !out.options_file.empty()) return "convert: give either --options or --template, not both";
  if (std::find(out.inputs.begin(), out.inputs.end(), "-") != out.inputs.end()) {
    // Standard input has no name to put the HTML beside.
    if (out.output.empty()) return "convert: the document read from standard input (-) needs -o OUTPUT for its HTML";
    if (out.password_file == "-" || out.unprotect_password_file == "-")
      return "convert: standard input holds the document; give the password in a file";
  }
  if (out.password_file == "-" && out.unprotect_password_file == "-")
    return "convert: only one of the password files can be standard input";
  for (const auto* name : {&out.output, &out.output_dir, &out.options_file, &out.statistics_file, &out.password_file,
                           &out.unprotect_password_file}) {
    if (*name == "-") continue;
    if (name->empty()) continue;
    std::error_code ec;
    (void)fs::absolute(*name, ec);
    if (ec) return "convert: bad file name '" + *name + "'";
  }
  return {};
}

std::string read_password_file(const std::string& file, std::string& error) {
  // A password is one line; anything longer than this is not one.
  constexpr std::size_t kMaxLine = 4096;
  const bool from_stdin = file == "-";
  const int fd = from_stdin ? 0 : ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  const std::string shown = from_stdin ? std::string("standard input") : "'" + file + "'";
  if (fd < 0) {
    error = "cannot read the password file " + shown + ": " + std::strerror(errno);
    return {};
  }
  std::string line;
  char c = 0;
  ssize_t n = 0;
  // Byte by byte, so that nothing after the first line is taken from standard input.
  while (line.size() <= kMaxLine && (n = ::read(fd, &c, 1)) != 0) {
    if (n < 0) {
      if (errno == EINTR) continue;
      error = "cannot read the password file " + shown + ": " + std::strerror(errno);
      break;
    }
    if (c == '\n') break;
    line.push_back(c);
  }
  if (!from_stdin) ::close(fd);
  if (error.empty() && line.size() > kMaxLine) error = "the first line of the password file " + shown + " is too long";
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (!error.empty()) {
    sodium_memzero(line.data(), line.size());
    return {};
  }
  return line;
}

// The document given as "-" is copied from standard input into a private folder of its
// own (a pipe cannot be opened twice or read at an offset), removed when the run ends.
class StdinDocument {
 public:
  StdinDocument() = default;
  StdinDocument(const StdinDocument&) = delete;
  StdinDocument& operator=(const StdinDocument&) = delete;
  ~StdinDocument() {
    std::error_code ec;
    if (!folder_.empty()) fs::remove_all(folder_, ec);
  }

  // The copy's file name, or "" with `error` set.
  std::string read(std::string& error) {
    const char* tmp = std::getenv("TMPDIR");
    const bool from_variable = tmp && *tmp;
    const std::string base = from_variable ? tmp : "/tmp";
    std::string pattern = base + "/brenvolta-stdin-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
      error = "cannot make a folder for the document from standard input in '" + base + "'" +
              (from_variable ? " (TMPDIR): " : ": ") + std::strerror(errno);
      return {};
    }
    folder_ = pattern;
    // No extension: the document's kind is told from its content.
    const std::string file = folder_ + "/document";
    const auto keep_error = [&file] {
      return "cannot keep the document from standard input in '" + file + "': " + std::strerror(errno);
    };
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      error = keep_error();
      return {};
    }
    std::array<char, 1 << 16> buffer{};
    bool ok = true;
    for (;;) {
      const ssize_t n = ::read(0, buffer.data(), buffer.size());
      if (n == 0) break;
      if (n < 0) {
        if (errno == EINTR) continue;
        error = std::string("cannot read the document from standard input: ") + std::strerror(errno);
        ok = false;
        break;
      }
      if (!write_all(fd, std::string_view(buffer.data(), static_cast<std::size_t>(n)))) {
        error = keep_error();
        ok = false;
        break;
      }
    }
    if (::close(fd) != 0 && ok) {
      error = keep_error();
      ok = false;
    }
    return ok ? file : std::string();
  }

 private:
  std::string folder_;
};

int run_convert(const std::vector<std::string>& argv) {
  ConvertArgs args;
  if (const std::string error = parse_convert_args(argv, args); !error.empty()) {
    std::cerr << "brenvolta: " << error << " (see brenvolta --help)\n";
    return 2;
  }

  // Without TZ the C library looks at /etc/localtime again for every local time it
  // works out (reading a .docx makes one per archive entry); naming that same file
  // once spares the look-ups.
  if (!std::getenv("TZ")) ::setenv("TZ", ":/etc/localtime", 0);

  // Under a limit on file size (ulimit -f) a write past it would end the run at once,
  // silently; ignored, it fails with EFBIG, and the file fails as on a full disk, named.
  ::signal(SIGXFSZ, SIG_IGN);

  // A run converts document after document in the same few megabytes of heap: with
  // large blocks kept on the heap and the heap never trimmed, every later document reuses
  // the pages of the earlier ones instead of having new ones mapped and faulted in.
  constexpr int kLargeBlock = 32 << 20;  // blocks above this still get their own mapping
  mallopt(M_MMAP_THRESHOLD, kLargeBlock);
  mallopt(M_TRIM_THRESHOLD, kLargeBlock);

  RegisterOptionClasses();
  RegisterStatisticsClasses();
  TSettings settings;
  // The event names go into these options for each file; they are the run's own copy.
  TProgramOptions* options = nullptr;
  std::vector<std::string> warnings;
  if (const std::string error = load_options(args, settings, options, warnings); !error.empty()) {
    std::cerr << "brenvolta: " << error << "\n";
    return 2;
  }
  for (const std::string& warning : warnings) std::cerr << "brenvolta: " << printable_name(warning) << "\n";
  std::string extension = to_utf8(options->OutputExtension);
  if (!extension.empty() && extension[0] == '.') extension.erase(0, 1);
  if (extension.empty()) extension = "html";
  if (const std::string error = output_extension_error(extension); !error.empty()) {
    std::cerr << "brenvolta: " << error << " (OutputExtension of the options)\n";
    return 2;
  }
  // The passwords come from files, never from the command line (other users see it).
  for (const auto& [file, password] : {std::pair{&args.password_file, &options->DocumentPassword},
                                      std::pair{&args.unprotect_password_file, &options->UnprotectPassword}}) {
    if (file->empty()) continue;
    std::string error;
    std::string line = read_password_file(*file, error);
    if (!error.empty()) {
      std::cerr << "brenvolta: " << error << "\n";
      return 2;
    }
    *password = from_utf8(line);
    sodium_memzero(line.data(), line.size());
  }

  if (!args.output_dir.empty()) {
    if (const std::string error = make_output_folder(args.output_dir); !error.empty()) {
      std::cerr << "brenvolta: " << printable_name(error) << "\n";
      return 2;
    }
  }

  // The working folder stays the same during the run: the output folder is made absolute once.
  const fs::path output_dir = args.output_dir.empty() ? fs::path() : fs::absolute(args.output_dir);
  StdinDocument stdin_document;
  std::vector<ConvertNames> all_names;
  all_names.reserve(args.inputs.size());
  for (const std::string& input : args.inputs) {
    std::string source = input;
    if (input == "-") {
      std::string error;
      source = stdin_document.read(error);
      if (source.empty()) {
        std::cerr << "brenvolta: " << printable_name(error) << "\n";
        return 2;
      }
    }
    all_names.push_back(convert_names(source, args.output, output_dir, extension));
  }
  std::vector<std::size_t> renamed = make_outputs_unique(all_names);
  if (const std::string error = statistics_target_error(args.statistics_file, all_names); !error.empty()) {
    std::cerr << "brenvolta: " << error << "\n";
    return 2;
  }
  const bool show_progress = !args.quiet && ::isatty(2);
  auto progress = std::make_shared<ConsoleProgress>(show_progress);

  // A configuration folder that cannot be written, or none at all: the add-in registers
  // itself, and keeps its settings, in a folder of this run's own.
  SessionConfigFolder session;
  if (const auto started = session.start()) {
    const std::string problem =
        started->config.empty() ? "no per-user configuration folder (" + started->why + ")"
                                : "the configuration folder '" + started->config + "' cannot be written (" + started->why + ")";
    const std::string warning =
        problem + (started->made ? ": the add-in's registration and the settings of this run are kept for this run only and not saved"
                                 : ", nor a folder for this run's registry");
    std::cerr << "brenvolta: " << printable_name(warning) << "\n";
  }
  std::unique_ptr<WordHost> host;
  try {
    // The add-in installed with this program, whichever copy the registry names.
    WordHost::Options host_options;
    host_options.prefer_given_library = true;
    host = std::make_unique<WordHost>(default_add_in_library(), std::move(host_options));
  } catch (const std::exception& e) {
    std::cerr << "brenvolta: " << e.what() << "\n";
    return 2;
  }

  const auto* opt = dynamic_cast<const TOpt*>(options);
  const bool skip_existing =
      opt && !opt->OverwriteWithoutPrompt && opt->ConfirmationLevel == TConfirmationLevel::clSkipExisting;
  const auto source_of = [](const std::string& file, const std::u16string& stored) {
    return !file.empty() ? PasswordSource::File : !stored.empty() ? PasswordSource::Options : PasswordSource::None;
  };
  const PasswordSources passwords{source_of(args.password_file, options->DocumentPassword),
                                  source_of(args.unprotect_password_file, options->UnprotectPassword)};
  RequestWatcher watcher(args.timeout_seconds);
  int worst = 0;
  std::size_t converted = 0;
  std::vector<std::u16string> statistics;

  // A run that was killed left its events behind; they go before this run makes its own.
  NamedEvent::remove_stale();
  // The run's four request events, under fresh names; they start each file in their
  // initial states. Every file gets the same options text.
  std::array<EventHandle, 4> events;
  std::array<std::u16string, 4> names;
  std::u16string* name_slots[4] = {&names[0], &names[1], &names[2], &names[3]};
  CreateNamedEvents(events, RequestEventStates, true, name_slots);
  options->Data1 = names[reAbort];
  options->Data2 = names[reTimeout];
  options->Data3 = names[reSkip];
  options->Data4 = names[reRun];
  std::string ini;
  WriteProgramOptions(*options, ini, kOptionsSection, true);
  if (ini.rfind("\xFF\xFE", 0) != 0) ini.insert(0, "\xFF\xFE");
  const std::span ini_bytes(reinterpret_cast<const std::uint8_t*>(ini.data()), ini.size());

  for (std::size_t n = 0; n < args.inputs.size(); ++n) {
    if (watcher.interrupted()) break;
    const ConvertNames& names = all_names[n];
    const std::string& output = names.output;
    const std::string shown_input = printable_name(args.inputs[n]);
    if (std::find(renamed.begin(), renamed.end(), n) != renamed.end()) {
      std::cout.flush();
      std::cerr << "brenvolta: " << shown_input << ": another file of this run has the output's name; written as "
                << printable_name(output) << "\n";
    }

    for (std::size_t i = 0; i < events.size(); ++i) {
      if (!events[i]) continue;
      if (RequestEventStates[i])
        events[i]->set();
      else
        events[i]->reset();
    }
    com::Variant value = com::Variant::from_bytes(ini_bytes);

    progress->start_file(path_text(names.file_name));
    watcher.arm(events, progress.get());
    std::int32_t result = 2;
    // Names are handed on as wide text that keeps every byte, UTF-8 or not.
    const com::HRESULT hr =
        host->server().Convert(path_text(names.input), path_text(output), value, progress, &result);
    watcher.disarm();
    progress->clear();

    FileStatistics stat =
        read_statistics(value, !args.statistics_file.empty(), com::failed(hr) || result != 0);
    if (com::failed(hr)) {
      result = 2;
      if (stat.message.empty()) stat.message = u"the add-in failed to run the conversion";
    }
    // The add-in reports an output kept as an error (1); kept because the options say so
    // (ConfirmationLevel clSkipExisting), it is the skip the user asked for.
    if (result == 1 && skip_existing && is_output_kept(stat.message)) result = 6;
    append_statistics(statistics, stat.lines, n);
    ++converted;
    worst = worst_result(worst, result);

    if (result == 0 && !stat.losses.empty()) {
      // A loss is worth a line even in a quiet run; the result stays the conversion's.
      std::cout << shown_input << " -> " << printable_name(output) << ": converted; " << stat.losses << "\n";
    } else if (result == 0) {
      if (!args.quiet)
        std::cout << shown_input << " -> " << printable_name(output) << ": " << to_utf8(GetResultCodeText(0)) << "\n";
    } else {
      std::cout.flush();
      const std::u16string code_text = GetResultCodeText(result);
      std::cerr << "brenvolta: " << shown_input << ": " << to_utf8(code_text) << " (" << result << ")";
      // A request's report (the time-out's) says what the code's own text says already.
      if (!stat.message.empty() && !wide_equal_ci(stat.message, code_text))
        std::cerr << ": " << failure_reason(stat.message, passwords);
      if (result == 6) std::cerr << " (ConfirmationLevel clSkipExisting)";
      std::cerr << "\n";
    }
    if (watcher.interrupted() && result != 3) {
      // The request came when the file was written already: it stays converted.
      std::cout.flush();
      std::cerr << "brenvolta: " << shown_input << ": interrupted too late to cancel; the file's result stands\n";
    }
    for (const auto& question : progress->questions()) {
      if (!args.quiet) std::cerr << "brenvolta: " << shown_input << ": asked \"" << one_line(question) << "\", answered No\n";
    }
  }

  CloseNamedEvents(events);

  // A cancelled file has its 3 already; the interrupt itself counts only for the files it
  // left out, so that a file written before the request came is not called cancelled.
  if (watcher.interrupted()) {
    const std::size_t left = args.inputs.size() - converted;
    if (left > 0) {
      worst = worst_result(worst, 3);
      std::cerr << "brenvolta: interrupted; " << left << " file(s) not converted\n";
    }
  }
  if (!args.statistics_file.empty()) {
    if (const std::string error = write_statistics_file(args.statistics_file, statistics, converted); !error.empty()) {
      std::cerr << "brenvolta: " << error << "\n";
      worst = worst_result(worst, 2);
    }
  }
  return worst;
}

}  // namespace brv
