#pragma once
// Running user-defined command lines on result files. The command is split into
// arguments first and each placeholder then fills part of exactly one argument,
// so a file name with blanks, quotes or semicolons stays one argument; the
// program is started directly, never through a shell.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "options/commands.h"
#include "platform/process.h"

namespace brv {

// SW_SHOWNORMAL 1, SW_SHOWMINNOACTIVE 7, SW_SHOWMAXIMIZED 3.
int ExecuteModeToShowCmd(TExecuteMode mode);

// Splits a command line at blanks and control characters; double quotes group
// (and are removed), two double quotes inside a quoted part give one.
std::vector<std::u16string> SplitCommandLine(std::u16string_view command_line);

// Replaces, at its first occurrence in the command's own text, "!.!" by the file
// name, "!-!" by the file name (there are no short names here) and "<EC>" by
// Code, after splitting. Text put in by a placeholder is never searched again.
std::vector<std::u16string> ExpandCommandLine(std::u16string_view command_line, std::u16string_view file_name,
                                              int code);

// Runs the command on FileName. Code: -1 when the command names no program;
// otherwise above 32 when the program was started, else a small error number
// (2 not found, 3 path not found, 5 access denied, 8 out of memory, 11 bad format,
// 31 any other failure). True when started.
bool RunCommandLine(TExecuteMode mode, std::u16string_view command_line, std::u16string_view file_name, int& code,
                    bool wait = false, ProcessSpawner& spawner = SystemSpawner());

// Opens the file or URL with the desktop's default handler; the result as Code above.
int ShellOpen(std::u16string_view target, bool wait = false, ProcessSpawner& spawner = SystemSpawner());

// The position behind the program token of a command line: leading characters up
// to 32 and pairs of double quotes are skipped; the token runs to the first
// character up to 32 outside double quotes; quotes are not copied to ProgramPath.
size_t ExtractProgramPath(std::u16string_view command_line, std::u16string& program_path);

// The shell's result code for an errno value of a failed start.
int StartErrorCode(int err);

}  // namespace brv
