/*
 * Walks every field of a Word document behind a single-stage progress window and collects the
 * filename markers held in private fields. The interactive request events are created for the walk
 * and closed on every exit. Each step checks them and the window's stop flag. Reading a marker
 * selects its field code, so the window's selection is saved first and set back afterwards.
 */
#include "addin/filename_markers.h"

#include <cassert>
#include <stdexcept>

#include "addin/interfaces/desktop_services.h"
#include "base/exceptions.h"
#include "base/messages.h"
#include "engine/naming/filename_marker.h"
#include "platform/com/error_info.h"
#include "services/debug_trace.h"
#include "services/iterate.h"
#include "services/local_progress.h"
#include "services/request_events.h"

namespace brv {

namespace {


// True when CheckAbortState reports a pending request on the interactive events; the code it
// writes back is not used here.
bool RequestPending() {
  int code = 0;
  return CheckAbortState(*RequestEvents::interactive(), code);
}

}  // namespace

bool CollectFilenameMarkers(word::Document& document, std::vector<FilenameMarker>& markers, bool show_progress,
                            IDesktopServices* desktop) {
  // Only the progress path exists: a call with show_progress false throws before any events are
  // created.
  if (!show_progress) throw std::logic_error("Populate fields should be invoked with ShowProgress parameter ON");
  RequestEvents& events = *RequestEvents::interactive();
  // Created before the walk so the progress window and the RequestPending checks have events to
  // read; both exits below close them again.
  events.create();
  auto progress = std::make_shared<TIntfProgressIndicator>();
  progress->SetView(MakeProgressView(*progress));
  progress->SetLayout(false, msg("sInputFile"), msg("sOutputFile"));
  progress->SetCaption(msg("sSeekingFields"));
  bool stopped = false;
  try {
    // One stage weighted 100, so the stage position set below runs as a percentage.
    progress->DefineStages({u"Seeking for fields"}, {100}, {0});
    progress->SetStage(0);
    progress->SetInputFileName(document.FullName());
    progress->SetOutputFileName(msg("sNone"));
    progress->SetStagePosition(0);
    progress->BeginProgress(false);

    std::shared_ptr<word::Fields> fields;
    try {
      // A document whose fields cannot be read is only traced: no markers are added, and the
      // result then depends on the stop checks alone.
      fields = document.Fields();
    } catch (const word::Error& e) {
      DebugOutError(u"Document's fields not read", e);
    }
    if (fields) {
      const int count = fields->Count();
      std::shared_ptr<word::Selection> selection;
      // Saved because each marker's field code is selected below. If the selection cannot be read,
      // nothing is restored and the markers keep the position they were built with.
      std::int32_t start = 0, end = 0;
      try {
        selection = document.ActiveWindow()->Selection();
        start = selection->Start();
        end = selection->End();
      } catch (const std::exception&) {
        selection.reset();
      }
      // Count and items are read through these lambdas on demand, from the live collection.
      IndexedEnumerator<std::shared_ptr<word::Field>> items([&] { return fields->Count(); },
                                                            [&](int i) { return fields->Item(i); });
      try {
        IterateCollection<word::Field>(
            items,
            [&](const std::shared_ptr<word::Field>& field, int index) {
              // Only fields of the private type can hold markers, and the mask limits parsing to
              // the filename-marker kind.
              if (field->Type() == kPrivateFieldType) {
                TFieldData data;
                const auto code = field->Code();
                if (ParseMarkerField(code->Text(), data, 1u << kFilenameMarker)) {
                  code->Select();
                  FilenameMarker marker{data.Kind, code->Start(), data.Value};
                  // Select() has just moved the selection onto the field code, so its start is
                  // where the go-to command later puts the caret.
                  if (selection) marker.position = selection->Start();
                  markers.push_back(std::move(marker));
                }
              }
              // For example, the field at index 5 of 20 puts the bar at 25.
              progress->SetStagePosition(static_cast<float>(index) * 100.0f / static_cast<float>(count));
              // Pumping the desktop's messages keeps the window responsive, so a click on stop can
              // reach the check below.
              if (desktop) desktop->process_messages();
              bool abort_requested = false;
              progress->IsAbortRequested(abort_requested);
              // Returns false, to end the walk, once a request is pending or stop was pressed.
              return !RequestPending() && !abort_requested;
            });
      } catch (const std::exception& e) {
        // The error ends the walk, but markers already pushed stay. A WideException's own text is
        // preferred over the generic message.
        if (desktop) {
          const auto* wide = dynamic_cast<const WideException*>(&e);
          desktop->message_box(wide ? wide->message() : com::exception_message(e), msg("sBrenvoltaError"), kMbIconError);
        }
      }
      try {
        // Puts back the selection that selecting the markers moved; a failure here is only traced.
        if (selection) selection->SetRange(start, end);
      } catch (const word::Error& e) {
        DebugOutError(u"Selection not restored", e);
      }
    }
    bool abort_requested = false;
    progress->IsAbortRequested(abort_requested);
    // Checked again after the walk, so a stop during the last step, or while the fields were being
    // read, still counts.
    stopped = RequestPending() || abort_requested;
    progress->EndProgress();
  } catch (...) {
    // The events are closed before rethrowing, so a failed search does not leave them open.
    events.close();
    throw;
  }
  events.close();
  return !stopped;
}

}  // namespace brv
