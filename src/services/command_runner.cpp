/*
 * Runs the user's post-conversion commands. ExecuteCommand picks, by command code, either the
 * input document or the output records of one file type from the attached statistics. For each
 * record it fills the record's "<Name>" placeholders and hands the file to RunCommandForFile.
 * RunCommandForFile starts the command line, or opens the file with the shell when no command is
 * given, and turns a start code of 32 or below into a report item. The statistics' error code also
 * decides whether later records still run.
 */
#include "services/command_runner.h"

#include "platform/files.h"
#include "base/exceptions.h"
#include "base/messages.h"
#include "services/shell_utils.h"

namespace brv {

int RunCommandForFile(TExecuteMode mode, const std::u16string* command, const std::u16string& file_name,
                      TStatistics* statistics, bool wait, ProcessSpawner& spawner) {
  // The statistics' error code seeds the value handed to RunCommandLine; without statistics it
  // starts at 0. Only the shell branch assigns the returned start code directly.
  int code = statistics ? statistics->ErrorCode : 0;
  if (command) {
    RunCommandLine(mode, *command, file_name, code, wait, spawner);
  } else {
    code = ShellOpen(file_name, wait, spawner);
  }
  // A start code of 32 or below is a failure: for example, 2 adds a sUnableExecCommand item naming
  // the file, the command (or "open") and 2. Without statistics the failure is only returned.
  if (code <= 32 && statistics) {
    std::u16string shown = command ? *command : std::u16string(u"\"open\"");
    statistics->ErrorMessages.Add(std::make_unique<TReportItem>(msg_fmt("sUnableExecCommand", {file_name, shown, code}),
                                                                ReportKind::ItemProblem));
  }
  return code;
}

namespace {

// Any code outside the first three, ccOutputJavaScript included, maps to JavaScript files.
TOutputFileType file_type_of(TCommandCode code) {
  switch (code) {
    case TCommandCode::ccResultingHTML: return TOutputFileType::oftHTML;
    case TCommandCode::ccOutputImages: return TOutputFileType::oftImage;
    case TCommandCode::ccOutputCSS: return TOutputFileType::oftCSS;
    default: return TOutputFileType::oftJavaScript;
  }
}

// "<Name>" placeholders from the record's Name=value lines, every occurrence.
std::u16string with_record_values(std::u16string command, const TOutputFileInfo& record) {
  WideStringList lines;
  record.WriteInfoLines(lines);
  // A line "Filename=out.htm" turns every "<Filename>" into out.htm, and lines without '=' are
  // skipped. The search resumes after the inserted value, so a value that contains its own marker
  // is not replaced again.
  for (const auto& line : lines.Texts()) {
    size_t eq = line.find(u'=');
    if (eq == std::u16string::npos) continue;
    std::u16string marker = u"<" + line.substr(0, eq) + u">";
    std::u16string value = line.substr(eq + 1);
    for (size_t at = command.find(marker); at != std::u16string::npos; at = command.find(marker, at + value.size()))
      command.replace(at, marker.size(), value);
  }
  return command;
}

}  // namespace

void ExecuteCommand(const TCommandToExecute& cmd, bool after_failure, const std::u16string& input_file_name,
                    int result_code, bool wait, ProcessSpawner& spawner) {
  if (cmd.Command.empty()) return;
  TStatistics* stats = cmd.Statistics;
  switch (cmd.CommandCode) {
    case TCommandCode::ccInputDoc:
      if (stats) {
        // With statistics, the input command runs after a failure, or when the conversion left no
        // error code.
        if (after_failure || stats->ErrorCode == 0)
          RunCommandForFile(cmd.ExecuteMode, &cmd.Command, stats->InputFileName, stats, wait, spawner);
      } else if (after_failure && !input_file_name.empty()) {
        // Without statistics, only a failure run with a known input name goes on. A local
        // statistics object carries the result code, so a failed start still has somewhere to
        // report; it is dropped afterwards.
        TStatistics temporary;
        temporary.InputFileName = input_file_name;
        temporary.ErrorCode = result_code;
        RunCommandForFile(cmd.ExecuteMode, &cmd.Command, input_file_name, &temporary, wait, spawner);
      }
      return;
    case TCommandCode::ccResultingHTML:
    case TCommandCode::ccOutputImages:
    case TCommandCode::ccOutputCSS:
    case TCommandCode::ccOutputJavaScript: {
      if (!stats) return;
      const ObjectList& records = cmd.CommandCode == TCommandCode::ccOutputImages
                                      ? static_cast<const ObjectList&>(stats->SavedImages2)
                                      : static_cast<const ObjectList&>(stats->OutputFileNames2);
      TOutputFileType wanted = file_type_of(cmd.CommandCode);
      // A command may add report items to the statistics; walk a fixed count.
      size_t count = records.Count();
      for (size_t i = 0; i < count && i < records.Count(); ++i) {
        auto* record = dynamic_cast<const TOutputFileInfo*>(records.Item(i));
        // Records of other types and files no longer on disk are skipped. Once the statistics hold
        // a non-zero error code, every later record is skipped too.
        if (!record || record->FileType != wanted || !FileExists(record->Filename) || stats->ErrorCode != 0) continue;
        std::u16string line = with_record_values(cmd.Command, *record);
        RunCommandForFile(cmd.ExecuteMode, &line, record->Filename, stats, wait, spawner);
      }
      return;
    }
  }
  // Reached only for a command code that none of the cases handle.
  throw WideException(format_or(u"Invalid value for CommandType: %d", u"Invalid value for CommandType: %d",
                                {static_cast<int>(cmd.CommandCode)}));
}

bool ExecuteCommandIfEnabled(const TCommandToExecute& cmd, bool after_failure, const std::u16string& input_file_name,
                             int result_code, bool wait, ProcessSpawner& spawner) {
  if (cmd.Enabled) ExecuteCommand(cmd, after_failure, input_file_name, result_code, wait, spawner);
  return cmd.Enabled;
}

}  // namespace brv
