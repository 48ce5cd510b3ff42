/*
 * Implements the dialogs a conversion uses when a desktop is present. The options dialog edits the
 * current settings as ini text, copies confirmed changes into the run's options and marks them for
 * saving. Message boxes fall back to NonInteractiveDialogs when there is no desktop.
 */
#include "addin/conversion_dialogs.h"

#include "addin/interfaces/addin_windows.h"
#include "addin/interfaces/desktop_services.h"
#include "base/messages.h"
#include "engine/conversion.h"
#include "options/ini_serializer.h"
#include "options/options_files.h"
#include "options/settings.h"
#include "platform/com/error_info.h"

namespace brv {

InteractiveDialogs::InteractiveDialogs(std::shared_ptr<IDesktopServices> desktop, IAddInWindows* windows)
    : desktop_(std::move(desktop)), windows_(windows) {}

bool InteractiveDialogs::ShowOptionsDialog(TOpt& options, EngineResultInfo& result) {
  TOpt& opt = Settings().CurrentOpt();
  std::string ini;
  WriteProgramOptions(opt, ini, kOptionsSection, true);
  // The snapshot tells whether the dialog changed anything; identical text skips both the reload
  // and the save.
  const std::string before = ini;
  // The dialog shows the output file's name and may change it.
  ResultNames names{result.InputFileName, result.ResultFileName};
  const std::optional<bool> confirmed = windows_ ? windows_->show_options_dialog(0, ini, &names) : std::nullopt;
  // No windows object or no dialog: the user is told, and the conversion goes on with its options
  // unchanged.
  if (!confirmed) {
    MessageBox(msg("sOptionsDialogNotAvailable"), u"Brenvolta", kMbIconInformation);
    return true;
  }
  if (!*confirmed) {
    // Cancelled: no conversion follows to save the alt-text rules edited meanwhile.
    if (ini != before) {
      ReadProgramOptions(opt, IniBytesToMemIni(ini), kOptionsSection);
      changed_ = true;
      try {
        SaveOptions(opt);
      } catch (const std::exception& e) {
        MessageBox(msg_fmt("sErrorSavingOptions", {com::exception_message(e)}), msg("sBrenvoltaError"), kMbIconError);
      }
    }
    return false;
  }
  // An empty name from the dialog keeps the original result file.
  if (!names.result_file.empty()) result.ResultFileName = names.result_file;
  if (ini == before) return true;
  ReadProgramOptions(opt, IniBytesToMemIni(ini), kOptionsSection);
  changed_ = true;
  // The run's options take the dialog's; the document's values of the meta tags stay.
  std::vector<std::u16string> kept;
  // Meta tag values taken from the document are remembered by position; after Assign they refill
  // only the tags the dialog left empty.
  for (std::size_t i = 0; i < options.MetaTags.Count(); ++i)
    kept.push_back(options.MetaTags.At(i) ? options.MetaTags.At(i)->DocumentValue() : std::u16string());
  options.Assign(opt);
  for (std::size_t i = 0; i < options.MetaTags.Count() && i < kept.size(); ++i)
    if (TMetaTag* tag = options.MetaTags.At(i); tag && tag->DocumentValue().empty()) tag->SetDocumentValue(kept[i]);
  return true;
}

// The argument is unused. The global settings are what gets saved, and only after a dialog has set
// changed_.
void InteractiveDialogs::SaveOptions(const TOpt&) {
  if (!changed_) return;
  SaveOptionsAfterDialog(Settings(), TOpt::StaticClassInfo(), kOptionsSection, kOptionsFileName);
}

int InteractiveDialogs::MessageBox(const std::u16string& text, const std::u16string& caption, int flags) {
  if (!desktop_) return NonInteractiveDialogs::MessageBox(text, caption, flags);
  return desktop_->message_box(text, caption, flags);
}

int InteractiveDialogs::AskQuestion(const std::u16string& text) {
  if (!desktop_) return NonInteractiveDialogs::AskQuestion(text);
  return desktop_->message_box(text, u"Brenvolta", kMbYesNo | kMbIconQuestion);
}

}  // namespace brv
