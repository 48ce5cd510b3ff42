#include "engine/output/post_conversion.h"

#include <memory>
#include <vector>

#include "base/messages.h"
#include "engine/conversion.h"
#include "engine/conversion_context.h"
#include "engine/engine_messages.h"
#include "options/statistics.h"
#include "platform/app_data.h"
#include "platform/files.h"
#include "platform/mem_ini.h"
#include "platform/text_file.h"
#include "services/command_runner.h"

namespace brv {
namespace {

ProcessSpawner& Spawner(Conversion& cv) { return cv.Spawner ? *cv.Spawner : SystemSpawner(); }

// The run's commands, in list order.
std::vector<const TCommandToExecute*> RunCommands(Conversion& cv) {
  std::vector<const TCommandToExecute*> out;
  const auto& list = cv.opt().CommandsToExecute;
  for (std::size_t i = 0; i < list.Count(); ++i)
    if (const TCommandToExecute* command = list.At(i)) out.push_back(command);
  return out;
}

const TTargetBrowser kBrowsers[] = {TTargetBrowser::tbExplorer, TTargetBrowser::tbFirefox, TTargetBrowser::tbOpera,
                                    TTargetBrowser::tbChrome, TTargetBrowser::tbSafari};

}  // namespace

std::u16string BrowserDisplayName(TTargetBrowser browser) {
  switch (browser) {
    case TTargetBrowser::tbExplorer: return u"Explorer";
    case TTargetBrowser::tbFirefox: return u"Firefox";
    case TTargetBrowser::tbOpera: return u"Opera";
    case TTargetBrowser::tbChrome: return u"Chrome";
    case TTargetBrowser::tbSafari: return u"Safari";
    default: return {};
  }
}

BrowsersIniFile::BrowsersIniFile(const std::u16string& fileName) {
  std::string bytes;
  if (!FileExists(fileName) || ReadFileToString(fileName, bytes) != 0) return;
  MemIniFile ini;
  ini.SetText(decode_text(bytes));
  for (int i = 0; i < 5; ++i) {
    const std::u16string section = u"browsers." + from_utf8(std::to_string(i));
    if (!ini.SectionExists(section)) continue;
    // The list holds one item per kind in this order; an item naming its kind says so.
    TTargetBrowser kind = kBrowsers[i];
    const std::u16string named = ini.ReadString(section, u"Browser", u"");
    for (TTargetBrowser b : kBrowsers)
      if (!named.empty() && named == u"tb" + BrowserDisplayName(b)) kind = b;
    std::u16string& slot = programs_[static_cast<std::size_t>(kind)];
    if (slot.empty()) slot = ini.ReadString(section, u"ExeName", u"");
  }
}

std::u16string BrowsersIniFile::DefaultFileName() { return AppData().AppDataFolder + u"browsers.ini"; }

std::u16string BrowsersIniFile::ProgramOf(TTargetBrowser browser) const {
  const auto index = static_cast<std::size_t>(browser);
  return index < programs_.size() ? programs_[index] : std::u16string();
}

void AddConversionWarnings(Conversion& cv) {
  const auto& o = cv.opt();
  const TStatistics& s = *cv.Stat;
  if (!o.DontSaveImages && s.ImagesCount > 0 && s.ImagesErrorsCount > 0)
    AddReportItem(cv, ReportKind::Processing, msg_fmt("sPicturesUnconverted", {s.ImagesErrorsCount}));
  if (cv.ClipboardFailed) AddReportItem(cv, ReportKind::Processing, msg("sSpecialCharsUnconvertedWarning"));
  if (s.TablesErrorsCount > 0)
    AddReportItem(cv, ReportKind::Processing,
                  from_utf8(std::to_string(s.TablesErrorsCount)) + u" " + msg("sTablesConvertedUncorrectly"));
  if (cv.RubyUsed && (o.OutputFormat == TOutputFormat::ofHTML401 || o.OutputFormat == TOutputFormat::ofXML10))
    AddReportItem(cv, ReportKind::ItemProblem, msg("sRubyTagWarning"));
}

void ExecuteCommandsAfterConversion(Conversion& cv, bool afterFailure, const std::u16string& inputFileName,
                                    int resultCode, bool withStatistics) {
  const std::vector<const TCommandToExecute*> commands = RunCommands(cv);
  if (withStatistics) {
    for (const TCommandToExecute* command : commands) {
      TCommandToExecute run;
      run.Assign(*command);
      run.Statistics = cv.Stat.get();
      ExecuteCommandIfEnabled(run, afterFailure, inputFileName, resultCode, false, Spawner(cv));
    }
    return;
  }
  if (!afterFailure) return;
  for (const TCommandToExecute* command : commands)
    if (command->CommandCode == TCommandCode::ccInputDoc)
      ExecuteCommandIfEnabled(*command, true, inputFileName, resultCode, false, Spawner(cv));
}

void OpenResultInBrowsers(Conversion& cv) {
  // A batch run opens nothing: nobody sits at the desktop to look.
  if (cv.BatchRun) return;
  const auto& o = cv.opt();
  const std::u16string& result =
      cv.Assembly.MainResultFileName.empty() ? cv.RI.ResultFileName : cv.Assembly.MainResultFileName;
  TStatistics& stats = *cv.Stat;
  if (o.BrowseResult && cv.Stat->ErrorCode == 0)
    RunCommandForFile(TExecuteMode::emNormal, nullptr, result, &stats, false, Spawner(cv));
  if (cv.Stat->ErrorCode == 0 && o.BrowseResultIn != 0) {
    std::unique_ptr<BrowsersIniFile> own;
    const IBrowserPrograms* list = cv.Browsers;
    if (!list) {
      own = std::make_unique<BrowsersIniFile>(BrowsersIniFile::DefaultFileName());
      list = own.get();
    }
    for (TTargetBrowser browser : kBrowsers) {
      if ((o.BrowseResultIn & (1u << static_cast<unsigned>(browser))) == 0) continue;
      const std::u16string program = list->ProgramOf(browser);
      if (!program.empty() && FileExists(program)) {
        // The program as one argument and the result as another: neither is read as a command line.
        const std::u16string command = u"\"" + program + u"\" !.!";
        RunCommandForFile(TExecuteMode::emNormal, &command, result, &stats, false, Spawner(cv));
      } else {
        AddReportItem(cv, ReportKind::ItemProblem,
                      EngineMsgFmt("sUnableToOpenResulting", {BrowserDisplayName(browser), program}));
      }
    }
  }
}

}  // namespace brv
