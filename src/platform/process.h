#pragma once
// Starting programs directly (never through a shell): the argument vector goes to
// the program as it is, so no file name can change what is run.
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace brv {

// Starts Argv[0] (searched in PATH when it has no "/") with Argv. Returns 0 and
// the process id, or the errno of the failure. The process is reaped in the
// background unless Wait is set, in which case the call returns after it ended
// and ExitCode receives its exit status (-1 when it did not exit normally).
int spawn_process(const std::vector<std::string>& argv, pid_t* pid = nullptr, bool wait = false,
                  int* exit_code = nullptr);

// Starts the program File, which must be an absolute file name (no search path), with
// Arguments (Argv[1...]), in Folder when it is not empty; reaped in the background.
// Returns 0, or the errno of the failure (EINVAL for a relative name).
int start_program(const std::string& file, const std::vector<std::string>& arguments, const std::string& folder);

// Opens a file, folder or URL with the desktop's default handler (xdg-open).
int open_with_desktop(const std::string& target, bool wait = false);
// The same without waiting: Failed is called, on a thread of its own, when the handler
// cannot be started or ends with an error (no program for the address, say).
void open_with_desktop_watched(const std::string& target, std::function<void()> failed);

// Starting programs, as a seam: the system's spawner starts them, a recording one in
// tests keeps what would have been started.
class ProcessSpawner {
 public:
  virtual ~ProcessSpawner() = default;
  // spawn_process without the process id: 0, or the errno of the failure.
  virtual int Spawn(const std::vector<std::string>& argv, bool wait) = 0;
  // open_with_desktop: 0, or an errno.
  virtual int OpenWithDesktop(const std::string& target, bool wait) = 0;
};

// The spawner that starts real programs.
ProcessSpawner& SystemSpawner();

}  // namespace brv
