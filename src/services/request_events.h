#pragma once
// Abort, time-out, skip and pause requests, carried by four named events that
// the progress window, the automation object or a batch client in another
// process can set. Each run polls its own set with CheckAbort.
#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/named_event.h"

namespace brv {

// Creates, opens and closes groups of named events. Handles are the variables
// themselves; a null handle means "no event".
//
// CreateNamedEvents: one new GUID per call; event i is named "{GUID}.i" with
// States[i] (reset when missing). A variable that already holds an event keeps
// it and is only set or reset. Names[i], when given, receives the new name.
void CreateNamedEvents(std::span<EventHandle> handles, std::span<const bool> states, bool close_first,
                       std::span<std::u16string* const> names = {});
// Opens existing events by name (empty names are skipped); returns how many were opened.
int OpenNamedEvents(std::span<EventHandle> handles, std::span<const std::u16string> names, bool close_first);
// Resets and closes every event held and empties the variables.
void CloseNamedEvents(std::span<EventHandle> handles);

// A new GUID in its braced text form.
std::u16string new_guid_text();

// Indexes of the request events.
enum RequestEventIndex { reAbort = 0, reTimeout = 1, reSkip = 2, reRun = 3 };
inline constexpr std::array<bool, 4> RequestEventStates = {false, false, false, true};

// One run's request events. All access is serialised, so an abort can arrive from
// another thread while the run polls. Every run has its own set: two batch runs of one
// process each see their own caller's requests, and the host's interactive conversion
// (one at a time, with its progress window and commands) has the host's set.
class RequestEvents {
 public:
  RequestEvents() = default;
  RequestEvents(const RequestEvents&) = delete;
  RequestEvents& operator=(const RequestEvents&) = delete;

  // The host's set: its interactive conversion's, which its progress window, its
  // commands and its automation object's abort act on.
  static const std::shared_ptr<RequestEvents>& interactive();

  std::array<EventHandle, 4> snapshot() const;
  EventHandle get(RequestEventIndex index) const;

  // Fresh events for an interactive conversion; returns their names.
  std::array<std::u16string, 4> create();
  // Opens a batch client's events by name (closing those held first); returns the count.
  int open(const std::array<std::u16string, 4>& names);
  void close();

  // True when the run event is set (or missing) and no abort, time-out or skip
  // event is set: the request check has nothing to do.
  bool nothing_requested() const;

  // Sets the abort event and then the run event, so that a paused conversion wakes.
  void set_abort_request();

 private:
  mutable std::mutex lock_;
  std::array<EventHandle, 4> handles_;
};

// Called by the request check before it looks at the events (and between the
// slices of a pause), so a process with a window can let its messages through.
void set_message_pump(std::function<void()> pump);

// Request codes: 0 none, 3 abort, 5 time-out, 6 skip.
// True when a request is pending in Events. Waits while the run event is reset; a
// pause whose creator process has gone ends as an abort.
bool CheckAbortState(const RequestEvents& events, int& code);
// CheckAbortState, raising EUserCancelException, ETimeoutExceededException or
// EDocumentSkippedException for a pending request; False otherwise.
bool CheckAbort(const RequestEvents& events, int& code);

}  // namespace brv
