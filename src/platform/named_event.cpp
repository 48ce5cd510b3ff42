#include "platform/named_event.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/futex.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <sstream>

namespace brv {

namespace {
constexpr std::uint32_t kMagic = 0x42525645;  // "BRVE"
constexpr std::uint32_t kVersion = 2;  // 2: waiters counted

// Start time of a process (clock ticks since boot), so that a reused process id
// is not taken for the creator.
// A process that has ended but was not reaped yet counts as gone (0).
std::uint64_t process_start_time(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  if (!f) return 0;
  std::string line;
  std::getline(f, line);
  auto close = line.rfind(')');
  if (close == std::string::npos || close + 2 >= line.size()) return 0;
  std::istringstream rest(line.substr(close + 2));
  std::string field;
  // Fields after the command name start at field 3 (the state); the start time is field 22.
  for (int i = 3; i <= 22; ++i) {
    if (!(rest >> field)) return 0;
    if (i == 3 && (field == "Z" || field == "X")) return 0;
  }
  try {
    return std::stoull(field);
  } catch (...) {
    return 0;
  }
}

// The start time of this process never changes (a forked child has its own id).
std::uint64_t own_start_time() {
  static std::mutex mutex;
  static pid_t pid = 0;
  static std::uint64_t start = 0;
  std::lock_guard lock(mutex);
  if (pid != getpid()) {
    pid = getpid();
    start = process_start_time(pid);
  }
  return start;
}

long futex(std::atomic<std::uint32_t>* addr, int op, std::uint32_t val, const timespec* ts) {
  return syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(addr), op, val, ts, nullptr, 0);
}

// Mappings of closed opened events, kept for the next open of the same object: a batch
// conversion opens the same four events for every file, and unmapping costs far more
// than mapping (the processor caches of the address space are flushed everywhere). A
// kept mapping holds its object, so a device and inode match is the same object.
struct KeptMapping {
  std::string path;
  std::uint64_t device, inode;
  void* address;
};
constexpr std::size_t kKeptMappings = 8;
constexpr std::size_t kSharedSize = 32;
std::mutex kept_mutex;

// Never destroyed: events may close while the process ends.
std::deque<KeptMapping>& kept() {
  static auto* mappings = new std::deque<KeptMapping>();
  return *mappings;
}

void* take_kept(const std::string& path, std::uint64_t device, std::uint64_t inode) {
  std::lock_guard lock(kept_mutex);
  auto& list = kept();
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->device != device || it->inode != inode || it->path != path) continue;
    void* address = it->address;
    list.erase(it);
    return address;
  }
  return nullptr;
}

// The kept mapping of an object with the name that its creator has not unlinked yet:
// until then the name is the object's (only the creator unlinks it), so no look at the
// name is needed. Nullptr when there is none.
void* take_kept_named(const std::string& path, std::uint64_t& device, std::uint64_t& inode,
                      bool (*still_named)(const void* address)) {
  std::lock_guard lock(kept_mutex);
  auto& list = kept();
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->path != path || !still_named(it->address)) continue;
    void* address = it->address;
    device = it->device;
    inode = it->inode;
    list.erase(it);
    return address;
  }
  return nullptr;
}

bool is_kept(const std::string& path) {
  std::lock_guard lock(kept_mutex);
  for (const KeptMapping& k : kept())
    if (k.path == path) return true;
  return false;
}

// The effective user of this process: it never takes another identity, so the system
// is asked once rather than for every event opened.
uid_t own_user() {
  static const uid_t user = geteuid();
  return user;
}

// The checks an opened event's object must pass: a plain file of this user, private,
// of the record's size.
bool acceptable(const struct stat& st) {
  return S_ISREG(st.st_mode) && st.st_uid == own_user() && (st.st_mode & 077) == 0 &&
         st.st_size == static_cast<off_t>(kSharedSize);
}

void keep(std::string path, std::uint64_t device, std::uint64_t inode, void* address) {
  void* dropped = nullptr;
  {
    std::lock_guard lock(kept_mutex);
    auto& list = kept();
    list.push_front({std::move(path), device, inode, address});
    if (list.size() > kKeptMappings) {
      dropped = list.back().address;
      list.pop_back();
    }
  }
  if (dropped) munmap(dropped, kSharedSize);
}
}  // namespace

struct NamedEvent::Shared {
  std::atomic<std::uint32_t> magic;
  std::uint32_t version;
  std::int32_t creator_pid;
  std::atomic<std::uint32_t> unlinked;  // 1 once the creator is about to unlink the name
  std::uint64_t creator_start;
  std::atomic<std::uint32_t> state;  // 0 reset, 1 set
  std::atomic<std::uint32_t> waiters;  // threads of any process asleep or going to sleep on `state`
};

namespace {
// The characters of a name, by code: letters, digits and "{}.-_".
constexpr std::array<bool, 128> kNameCharacters = [] {
  std::array<bool, 128> table{};
  for (char c = 'a'; c <= 'z'; ++c) table[static_cast<std::size_t>(c)] = true;
  for (char c = 'A'; c <= 'Z'; ++c) table[static_cast<std::size_t>(c)] = true;
  for (char c = '0'; c <= '9'; ++c) table[static_cast<std::size_t>(c)] = true;
  for (char c : std::string_view("{}.-_")) table[static_cast<std::size_t>(c)] = true;
  return table;
}();
}  // namespace

bool NamedEvent::valid_name(std::u16string_view name) {
  if (name.empty() || name.size() > 200) return false;
  for (char16_t c : name)
    if (c >= kNameCharacters.size() || !kNameCharacters[c]) return false;
  return true;
}

static std::string shm_path(std::u16string_view name) {
  static constexpr std::string_view prefix = "/brv-event.";
  std::string p(prefix.size() + name.size(), '\0');
  std::copy(prefix.begin(), prefix.end(), p.begin());
  std::transform(name.begin(), name.end(), p.begin() + static_cast<std::ptrdiff_t>(prefix.size()),
                 [](char16_t c) { return static_cast<char>(c); });
  return p;
}

NamedEvent::NamedEvent(std::u16string name, std::string path, Shared* shared, bool owner, std::uint64_t device,
                       std::uint64_t inode)
    : name_(std::move(name)), path_(std::move(path)), shared_(shared), owner_(owner), device_(device), inode_(inode) {}

NamedEvent::~NamedEvent() {
  static_assert(sizeof(Shared) == kSharedSize, "kept mappings are unmapped with this size");
  if (owner_) {
    shared_->unlinked.store(1, std::memory_order_release);
    munmap(shared_, sizeof(Shared));
    shm_unlink(path_.c_str());
  } else {
    keep(std::move(path_), device_, inode_, shared_);
  }
}

std::shared_ptr<NamedEvent> NamedEvent::create(std::u16string_view name, bool initial_state) {
  if (!valid_name(name)) return nullptr;
  std::string path = shm_path(name);
  int fd = shm_open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  if (fchmod(fd, 0600) != 0 || ftruncate(fd, sizeof(Shared)) != 0) {
    close(fd);
    shm_unlink(path.c_str());
    return nullptr;
  }
  void* p = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  if (p == MAP_FAILED) {
    shm_unlink(path.c_str());
    return nullptr;
  }
  auto* s = static_cast<Shared*>(p);
  s->version = kVersion;
  s->creator_pid = getpid();
  s->creator_start = own_start_time();
  s->state.store(initial_state ? 1 : 0);
  s->unlinked.store(0);
  s->magic.store(kMagic, std::memory_order_release);
  return std::shared_ptr<NamedEvent>(new NamedEvent(std::u16string(name), path, s, true));
}

std::shared_ptr<NamedEvent> NamedEvent::open(std::u16string_view name) {
  if (!valid_name(name)) return nullptr;
  std::string path = shm_path(name);
  struct stat st {};
  std::uint64_t device = 0, inode = 0;
  // An object this process still maps is known without the system while its creator
  // keeps the name; otherwise by one look at its name (a kept mapping holds its object,
  // so the same device and inode are the same object).
  void* p = take_kept_named(path, device, inode, [](const void* address) {
    return static_cast<const Shared*>(address)->unlinked.load(std::memory_order_acquire) == 0;
  });
  if (!p && is_kept(path) && lstat(("/dev/shm" + path).c_str(), &st) == 0 && acceptable(st)) {
    device = static_cast<std::uint64_t>(st.st_dev);
    inode = static_cast<std::uint64_t>(st.st_ino);
    p = take_kept(path, device, inode);
  }
  if (!p) {
    int fd = shm_open(path.c_str(), O_RDWR | O_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    if (fstat(fd, &st) != 0 || !acceptable(st)) {
      close(fd);
      return nullptr;
    }
    device = static_cast<std::uint64_t>(st.st_dev);
    inode = static_cast<std::uint64_t>(st.st_ino);
    p = take_kept(path, device, inode);
    if (!p) p = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
  }
  if (p == MAP_FAILED) return nullptr;
  auto* s = static_cast<Shared*>(p);
  if (s->magic.load(std::memory_order_acquire) != kMagic || s->version != kVersion) {
    munmap(p, sizeof(Shared));
    return nullptr;
  }
  return std::shared_ptr<NamedEvent>(new NamedEvent(std::u16string(name), path, s, false, device, inode));
}

void NamedEvent::set() {
  shared_->state.store(1);
  // A waiter counts itself before the system compares the state with 0 for its sleep:
  // either it is counted here and woken, or it finds the event set and does not sleep.
  // (A waiter that ended while counted only costs needless wakes.)
  if (shared_->waiters.load() != 0) futex(&shared_->state, FUTEX_WAKE, INT32_MAX, nullptr);
}

void NamedEvent::reset() { shared_->state.store(0); }

bool NamedEvent::is_set() const { return shared_->state.load() != 0; }

bool NamedEvent::wait_for(std::chrono::milliseconds timeout) const {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (shared_->state.load() == 0) {
    auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) return false;
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    shared_->waiters.fetch_add(1);
    futex(&shared_->state, FUTEX_WAIT, 0, &ts);
    shared_->waiters.fetch_sub(1);
  }
  return true;
}

namespace {
// Whether the process that created an event (its id and start time) still runs.
bool process_alive(pid_t pid, std::uint64_t creator_start) {
  if (pid <= 0) return false;
  if (kill(pid, 0) != 0 && errno == ESRCH) return false;
  std::uint64_t start = process_start_time(pid);
  return start != 0 && (creator_start == 0 || start == creator_start);
}
}  // namespace

bool NamedEvent::creator_alive() const { return process_alive(shared_->creator_pid, shared_->creator_start); }

int NamedEvent::remove_stale() {
  DIR* dir = opendir("/dev/shm");
  if (!dir) return 0;
  int removed = 0;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view file = entry->d_name;
    if (file.rfind("brv-event.", 0) != 0) continue;
    const std::string path = "/" + std::string(file);
    const int fd = shm_open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) continue;
    struct stat st {};
    void* p = fstat(fd, &st) == 0 && acceptable(st) ? mmap(nullptr, sizeof(Shared), PROT_READ, MAP_SHARED, fd, 0)
                                                    : MAP_FAILED;
    close(fd);
    if (p == MAP_FAILED) continue;
    const auto* s = static_cast<const Shared*>(p);
    // Only whole records (a creator writes its marker last) whose creator has ended; its
    // name is then nobody's, so removing it takes nothing from a running conversion.
    const bool stale = s->magic.load(std::memory_order_acquire) == kMagic && s->version == kVersion &&
                       s->unlinked.load() == 0 && !process_alive(s->creator_pid, s->creator_start);
    munmap(p, sizeof(Shared));
    if (stale && shm_unlink(path.c_str()) == 0) ++removed;
  }
  closedir(dir);
  return removed;
}

}  // namespace brv
