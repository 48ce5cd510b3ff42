/*
 * Manages groups of named events and the request check built on them. The group functions create
 * events under a fresh GUID, open them by name or close them. RequestEvents holds one run's four
 * handles behind a mutex and copies them out so that waits happen unlocked. CheckAbortState runs
 * the optional message pump, answers the idle case from nothing_requested, and otherwise waits
 * while the run event is reset before reporting abort, time-out or skip in that order; CheckAbort
 * turns that code into an exception.
 */
#include "services/request_events.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <random>

#include "base/exceptions.h"

namespace brv {

// Each event is reset before its handle is dropped, so it is left unsignalled.
void CloseNamedEvents(std::span<EventHandle> handles) {
  for (auto& h : handles) {
    if (h) {
      h->reset();
      h.reset();
    }
  }
}

// Four draws from std::random_device fill the 16 bytes, four bytes per draw, low byte first. After
// the version and RFC 4122 variant bits are forced, the bytes print as upper-case hex in
// 8-4-4-4-12 groups inside braces.
std::u16string new_guid_text() {
  std::random_device rd;
  unsigned char b[16];
  for (int i = 0; i < 16; i += 4) {
    unsigned v = rd();
    for (int k = 0; k < 4; ++k) b[i + k] = static_cast<unsigned char>(v >> (8 * k));
  }
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
  static const char* hex = "0123456789ABCDEF";
  std::u16string s = u"{";
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) s += u'-';
    s += static_cast<char16_t>(hex[b[i] >> 4]);
    s += static_cast<char16_t>(hex[b[i] & 15]);
  }
  s += u'}';
  return s;
}

void CreateNamedEvents(std::span<EventHandle> handles, std::span<const bool> states, bool close_first,
                       std::span<std::u16string* const> names) {
  if (close_first) CloseNamedEvents(handles);
  std::u16string guid = new_guid_text();
  for (size_t i = 0; i < handles.size(); ++i) {
    std::u16string name = guid + u".";
    for (char c : std::to_string(i)) name += static_cast<char16_t>(c);
    bool state = i < states.size() ? states[i] : false;
    // Without close_first, an existing event keeps its old name and only has its state changed.
    if (!handles[i]) {
      handles[i] = NamedEvent::create(name, state);
    } else if (state) {
      handles[i]->set();
    } else {
      handles[i]->reset();
    }
    if (i < names.size() && names[i]) *names[i] = name;
  }
}

// Counts only events opened by this call. Without close_first, a held handle is kept and not
// counted, and a name that fails to open leaves its handle null.
int OpenNamedEvents(std::span<EventHandle> handles, std::span<const std::u16string> names, bool close_first) {
  int count = 0;
  for (size_t i = 0; i < handles.size() && i < names.size(); ++i) {
    if (names[i].empty()) continue;
    if (close_first && handles[i]) handles[i].reset();
    if (!handles[i]) {
      handles[i] = NamedEvent::open(names[i]);
      if (handles[i]) ++count;
    }
  }
  return count;
}

// One shared set for the life of the process, built on first use.
const std::shared_ptr<RequestEvents>& RequestEvents::interactive() {
  static const std::shared_ptr<RequestEvents> events = std::make_shared<RequestEvents>();
  return events;
}

// Copies the handles under the lock so callers can wait on or set events without holding it. A 50
// ms wait loop under the lock would block set_abort_request from another thread for the whole
// pause.
std::array<EventHandle, 4> RequestEvents::snapshot() const {
  std::lock_guard g(lock_);
  return handles_;
}

EventHandle RequestEvents::get(RequestEventIndex index) const {
  std::lock_guard g(lock_);
  return handles_[index];
}

// Pointers into the returned array let CreateNamedEvents write each new name. Since close_first is
// true, all four events are new and carry those names, and the run event is created set.
std::array<std::u16string, 4> RequestEvents::create() {
  std::array<std::u16string, 4> names;
  std::array<std::u16string*, 4> refs = {&names[0], &names[1], &names[2], &names[3]};
  std::lock_guard g(lock_);
  CreateNamedEvents(handles_, RequestEventStates, true, refs);
  return names;
}

int RequestEvents::open(const std::array<std::u16string, 4>& names) {
  std::lock_guard g(lock_);
  return OpenNamedEvents(handles_, names, true);
}

void RequestEvents::close() {
  std::lock_guard g(lock_);
  CloseNamedEvents(handles_);
}

// A missing run event counts as running, so a set without one never pauses.
bool RequestEvents::nothing_requested() const {
  std::lock_guard g(lock_);
  const NamedEvent* run = handles_[reRun].get();
  if (run && !run->is_set()) return false;
  const NamedEvent* abort = handles_[reAbort].get();
  const NamedEvent* timeout = handles_[reTimeout].get();
  const NamedEvent* skip = handles_[reSkip].get();
  return !(abort && abort->is_set()) && !(timeout && timeout->is_set()) && !(skip && skip->is_set());
}

// Works on a snapshot so no lock is held while setting. Abort is set first so that a paused check
// woken by the run event finds it already pending.
void RequestEvents::set_abort_request() {
  auto h = snapshot();
  if (h[reAbort]) h[reAbort]->set();
  if (h[reRun]) h[reRun]->set();
}

namespace {
std::mutex pump_lock;
// Whether a pump is set, so that the request check of a process without one
// (every batch conversion) neither locks nor copies anything for it.
std::atomic<bool> pump_set{false};
std::function<void()>& pump_slot() {
  static std::function<void()> pump;
  return pump;
}
// Copies the pump under the lock and calls it outside, so a pump that calls set_message_pump
// itself does not deadlock on the non-recursive mutex.
void run_pump() {
  if (!pump_set.load(std::memory_order_acquire)) return;
  std::function<void()> pump;
  {
    std::lock_guard g(pump_lock);
    pump = pump_slot();
  }
  if (pump) pump();
}
}  // namespace

void set_message_pump(std::function<void()> pump) {
  std::lock_guard g(pump_lock);
  pump_slot() = std::move(pump);
  // An empty function clears the flag, so run_pump returns at once again.
  pump_set.store(static_cast<bool>(pump_slot()), std::memory_order_release);
}

bool CheckAbortState(const RequestEvents& events, int& code) {
  code = 0;
  run_pump();
  // The common case, nothing requested and no pause, is answered without copying
  // the handles; anything else takes the full path below.
  if (events.nothing_requested()) return false;
  auto h = events.snapshot();
  if (h[reRun]) {
    // Waits in 50 ms slices so the message pump keeps running and the creator's exit is noticed;
    // if the creator is gone, the pause ends as an abort with code 3.
    while (!h[reRun]->wait_for(std::chrono::milliseconds(50))) {
      if (!h[reRun]->creator_alive()) {
        code = 3;
        return true;
      }
      run_pump();
    }
  }
  // A partial set is tested through the events that exist.
  const RequestEventIndex order[] = {reAbort, reTimeout, reSkip};
  // Priority follows the array order: with time-out and skip both set, the code is 5.
  const int codes[] = {3, 5, 6};
  for (int k = 0; k < 3; ++k) {
    if (h[order[k]] && h[order[k]]->is_set()) {
      code = codes[k];
      return true;
    }
  }
  return false;
}

// Returns false only, because any pending request raises; code 6 reaches the default branch.
bool CheckAbort(const RequestEvents& events, int& code) {
  if (!CheckAbortState(events, code)) return false;
  switch (code) {
    case 3:
      throw EUserCancelException();
    case 5:
      throw ETimeoutExceededException();
    default:
      throw EDocumentSkippedException();
  }
}

}  // namespace brv
