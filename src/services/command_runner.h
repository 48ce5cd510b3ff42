#pragma once
// Running the post-conversion commands on the files a conversion produced.
#include <string>

#include "options/commands.h"
#include "options/statistics.h"
#include "platform/process.h"

namespace brv {

// Runs Command on FileName (or, without a command, opens the file with the
// desktop's handler). A start that fails adds a report item to Statistics.
// Returns the start code (above 32 on success). Wait makes the call return only
// after the program ended.
int RunCommandForFile(TExecuteMode mode, const std::u16string* command, const std::u16string& file_name,
                      TStatistics* statistics, bool wait = false, ProcessSpawner& spawner = SystemSpawner());

// Runs the command on the files of its kind from its attached statistics (or, for
// the input document after a failure without statistics, on InputFileName).
void ExecuteCommand(const TCommandToExecute& command, bool after_failure, const std::u16string& input_file_name,
                    int result_code, bool wait = false, ProcessSpawner& spawner = SystemSpawner());
// ExecuteCommand when the command is enabled; returns whether it is.
bool ExecuteCommandIfEnabled(const TCommandToExecute& command, bool after_failure,
                             const std::u16string& input_file_name, int result_code, bool wait = false,
                             ProcessSpawner& spawner = SystemSpawner());

}  // namespace brv
