#include "services/request_events.h"

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/strings.h"
#include "base/exceptions.h"

namespace brv {
namespace {

// Runs the request check in a child process that opens the events by name, as a
// conversion started by a batch client does; returns the child's request code.
pid_t spawn_checker(const std::array<std::u16string, 4>& names) {
  pid_t pid = fork();
  if (pid == 0) {
    if (RequestEvents::interactive()->open(names) != 4) _exit(100);
    int code = -1;
    CheckAbortState(*RequestEvents::interactive(), code);
    _exit(code);
  }
  return pid;
}

int wait_code(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct ClientEvents {
  std::array<EventHandle, 4> handles;
  std::array<std::u16string, 4> names;
  ClientEvents() {
    std::array<std::u16string*, 4> refs = {&names[0], &names[1], &names[2], &names[3]};
    CreateNamedEvents(handles, RequestEventStates, true, refs);
  }
  ~ClientEvents() { CloseNamedEvents(handles); }
};

TEST(RequestEvents, AbortBeatsTimeoutBeatsSkipAcrossProcesses) {
  struct Case {
    bool abort, timeout, skip;
    int expected;
  } cases[] = {{false, false, false, 0}, {false, false, true, 6}, {false, true, true, 5},
               {true, true, true, 3},    {true, false, true, 3}, {false, true, false, 5}};
  for (const auto& c : cases) {
    ClientEvents client;
    ASSERT_TRUE(client.handles[3]);
    if (c.abort) client.handles[reAbort]->set();
    if (c.timeout) client.handles[reTimeout]->set();
    if (c.skip) client.handles[reSkip]->set();
    EXPECT_EQ(wait_code(spawn_checker(client.names)), c.expected)
        << c.abort << c.timeout << c.skip;
  }
}

TEST(RequestEvents, PausedCheckWaitsUntilRunIsSetAndThenSeesTheAbort) {
  ClientEvents client;
  client.handles[reRun]->reset();
  pid_t child = spawn_checker(client.names);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "the check must block while paused";
  client.handles[reAbort]->set();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "a request is seen only once running again";
  client.handles[reRun]->set();
  EXPECT_EQ(wait_code(child), 3);
}

TEST(RequestEvents, PauseEndsAsAbortWhenTheCreatorIsGone) {
  int fds[2];
  int opened[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(pipe(opened), 0);
  pid_t creator = fork();
  if (creator == 0) {
    close(opened[1]);
    ClientEvents* client = new ClientEvents;  // left behind on purpose: the process just ends
    client->handles[reRun]->reset();
    std::string joined;
    for (auto& n : client->names) joined += to_utf8(n) + "\n";
    (void)!write(fds[1], joined.data(), joined.size());
    close(fds[1]);
    // The creator ends only once the events are open here: any client run that starts
    // meanwhile (other tests run side by side) removes the events of ended creators.
    char done = 0;
    (void)!read(opened[0], &done, 1);
    _exit(0);
  }
  close(fds[1]);
  close(opened[0]);
  std::string text;
  char buf[512];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  std::array<std::u16string, 4> names;
  size_t pos = 0;
  for (auto& name : names) {
    size_t nl = text.find('\n', pos);
    name = from_utf8(text.substr(pos, nl - pos));
    pos = nl + 1;
  }
  auto& events = *RequestEvents::interactive();
  EXPECT_EQ(events.open(names), 4);
  close(opened[1]);
  wait_code(creator);
  int code = 0;
  EXPECT_TRUE(CheckAbortState(*RequestEvents::interactive(), code));
  EXPECT_EQ(code, 3);
  EXPECT_THROW(CheckAbort(*RequestEvents::interactive(), code), EUserCancelException);
  events.close();
  for (auto& name : names) shm_unlink(("/brv-event." + to_utf8(name)).c_str());
}

TEST(RequestEvents, CheckRaisesTheExceptionOfEachRequest) {
  auto& events = *RequestEvents::interactive();
  events.create();
  int code = -1;
  EXPECT_FALSE(CheckAbort(*RequestEvents::interactive(), code));
  EXPECT_EQ(code, 0);
  events.get(reSkip)->set();
  EXPECT_THROW(CheckAbort(*RequestEvents::interactive(), code), EDocumentSkippedException);
  events.get(reTimeout)->set();
  EXPECT_THROW(CheckAbort(*RequestEvents::interactive(), code), ETimeoutExceededException);
  events.set_abort_request();
  try {
    CheckAbort(*RequestEvents::interactive(), code);
    FAIL();
  } catch (const ERequestException& e) {
    EXPECT_EQ(e.result_code(), 3);
    EXPECT_EQ(e.message(), u"Abort request has been obtained");
  }
  events.close();
  EXPECT_FALSE(CheckAbortState(*RequestEvents::interactive(), code));
}

TEST(NamedEvents, OpeningChecksNameAndRefusesUnknownEvents) {
  EXPECT_FALSE(NamedEvent::valid_name(u"../etc"));
  EXPECT_FALSE(NamedEvent::valid_name(u""));
  EXPECT_FALSE(NamedEvent::valid_name(u"a b"));
  EXPECT_TRUE(NamedEvent::valid_name(u"{0A1B}.3"));
  EXPECT_FALSE(NamedEvent::open(u"{no-such-event}.0"));
  // Unique per run: other checkouts may run the same tests on this machine.
  const std::u16string name = u"brv-test-" + new_guid_text();
  auto a = NamedEvent::create(name, false);
  ASSERT_TRUE(a);
  EXPECT_FALSE(NamedEvent::create(name, true)) << "creation is exclusive";
  auto b = NamedEvent::open(name);
  ASSERT_TRUE(b);
  a->set();
  EXPECT_TRUE(b->is_set());
  EXPECT_TRUE(b->wait_for(std::chrono::milliseconds(0)));
  b->reset();
  EXPECT_FALSE(a->wait_for(std::chrono::milliseconds(20)));

  // Creating again into a variable that holds an event only changes its state.
  std::array<EventHandle, 2> vars = {a, nullptr};
  const bool states[] = {true};
  std::u16string n0, n1;
  std::u16string* refs[] = {&n0, &n1};
  CreateNamedEvents(vars, states, false, refs);
  EXPECT_EQ(vars[0], a);
  EXPECT_TRUE(a->is_set());
  ASSERT_TRUE(vars[1]);
  EXPECT_FALSE(vars[1]->is_set());
  EXPECT_EQ(n1.substr(n1.size() - 2), u".1");
  // Empty names are skipped and not counted.
  std::array<EventHandle, 2> opened;
  const std::u16string names[] = {n1, u""};
  EXPECT_EQ(OpenNamedEvents(opened, names, true), 1);
  EXPECT_FALSE(opened[1]);
  CloseNamedEvents(vars);
  EXPECT_FALSE(vars[0]);
  EXPECT_FALSE(a->is_set()) << "closing resets the event";
}

// Opening an event again after closing it (as each batch conversion does) reaches the
// same event; a new event made under the old name after the old one went is the new one.
TEST(NamedEvents, ReopeningReachesTheEventThatHasTheNameNow) {
  const std::u16string name = u"brv-test-" + new_guid_text();
  auto created = NamedEvent::create(name, false);
  ASSERT_TRUE(created);
  for (int round = 0; round < 3; ++round) {
    auto opened = NamedEvent::open(name);
    ASSERT_TRUE(opened);
    EXPECT_FALSE(opened->is_set());
    created->set();
    EXPECT_TRUE(opened->is_set());
    opened->reset();
    EXPECT_FALSE(created->is_set());
  }
  auto held = NamedEvent::open(name);
  created->set();
  created.reset();  // unlinks the name
  EXPECT_FALSE(NamedEvent::open(name));
  auto again = NamedEvent::create(name, false);
  ASSERT_TRUE(again);
  auto opened = NamedEvent::open(name);
  ASSERT_TRUE(opened);
  EXPECT_FALSE(opened->is_set()) << "the old event's state must not show through";
  again->set();
  EXPECT_TRUE(opened->is_set());
  EXPECT_TRUE(held->is_set()) << "a handle of the old event keeps the old event";
  // The mapping kept from a closed handle is not taken for a new event of the same name.
  opened.reset();
  again.reset();  // unlinks the name
  auto third = NamedEvent::create(name, true);
  ASSERT_TRUE(third);
  auto reopened = NamedEvent::open(name);
  ASSERT_TRUE(reopened);
  EXPECT_TRUE(reopened->is_set());
  third->reset();
  EXPECT_FALSE(reopened->is_set());
  // Closed and opened again, it is still the new event.
  reopened.reset();
  reopened = NamedEvent::open(name);
  ASSERT_TRUE(reopened);
  third->set();
  EXPECT_TRUE(reopened->is_set());
}

// Setting wakes a waiter that sleeps on the event through another handle, each time the
// event was reset; setting it again changes nothing.
TEST(NamedEvents, SettingWakesASleepingWaiter) {
  const std::u16string name = u"brv-test-" + new_guid_text();
  auto created = NamedEvent::create(name, false);
  ASSERT_TRUE(created);
  auto opened = NamedEvent::open(name);
  ASSERT_TRUE(opened);
  // Without a wake the waiter would sleep until its deadline and only then see the state.
  const auto limit = std::chrono::seconds(30);
  for (int round = 0; round < 3; ++round) {
    bool woke = false;
    std::thread waiter([&] {
      const auto start = std::chrono::steady_clock::now();
      woke = opened->wait_for(std::chrono::seconds(60)) && std::chrono::steady_clock::now() - start < limit;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // lets it go to sleep
    created->set();
    created->set();
    waiter.join();
    EXPECT_TRUE(woke) << "round " << round;
    EXPECT_TRUE(opened->wait_for(std::chrono::milliseconds(0)));
    opened->reset();
  }
}

TEST(RequestEvents, WithOnlyARunEventTheCheckPausesButNeverReports) {
  ClientEvents client;
  auto& events = *RequestEvents::interactive();
  std::array<std::u16string, 4> names = {u"", u"", u"", client.names[reRun]};
  EXPECT_EQ(events.open(names), 1);
  client.handles[reRun]->reset();
  // The check must still be waiting when Run is set: what it saw is recorded, not when.
  std::atomic<bool> resumed{false};
  std::thread resume([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    resumed = true;
    client.handles[reRun]->set();
  });
  int code = -1;
  EXPECT_FALSE(CheckAbortState(*RequestEvents::interactive(), code));
  EXPECT_TRUE(resumed) << "the check did not wait for Run";
  EXPECT_EQ(code, 0);
  resume.join();
  events.close();
}

// A killed run leaves its events behind; the next run removes them, and only them: the
// events of a process that still runs stay.
TEST(NamedEvents, EventsOfEndedProcessesAreRemovedAsStale) {
  const std::u16string stale_name = u"brv-stale-test." + from_utf8(std::to_string(getpid()));
  const std::string stale_path = "/dev/shm/brv-event." + to_utf8(stale_name);
  pid_t child = fork();
  if (child == 0) {
    new EventHandle(NamedEvent::create(stale_name, false));  // never closed: the process just ends
    _exit(access(stale_path.c_str(), F_OK) == 0 ? 0 : 1);
  }
  ASSERT_EQ(wait_code(child), 0) << "the child could not make its event";
  ClientEvents live;
  // Every client clears stale events when it starts, so a program of another test
  // running beside this one may remove it first: whoever does, it must be gone.
  NamedEvent::remove_stale();
  EXPECT_NE(access(stale_path.c_str(), F_OK), 0);
  for (const auto& name : live.names) EXPECT_TRUE(NamedEvent::open(name)) << to_utf8(name);
}

}  // namespace
}  // namespace brv
