#pragma once
// Manual-reset events that other processes of the same user can open by name.
// Kept in POSIX shared memory: a small record with a marker, the creating
// process and a futex word holding the state.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace brv {

class NamedEvent {
 public:
  // Creates a new event; nullptr when the name is not acceptable or already taken.
  static std::shared_ptr<NamedEvent> create(std::u16string_view name, bool initial_state);
  // Opens an existing event; nullptr when there is none or it does not pass the
  // checks (same user, private mode, expected size and marker).
  static std::shared_ptr<NamedEvent> open(std::u16string_view name);

  // Removes this user's events whose creating process has ended without removing them
  // (it was killed); the count removed.
  static int remove_stale();

  // Names are limited to letters, digits and "{}.-_", 1 to 200 characters.
  static bool valid_name(std::u16string_view name);

  ~NamedEvent();
  NamedEvent(const NamedEvent&) = delete;
  NamedEvent& operator=(const NamedEvent&) = delete;

  void set();
  void reset();
  bool is_set() const;
  // Waits until the event is set or Timeout has passed; true when set.
  bool wait_for(std::chrono::milliseconds timeout) const;
  // False once the process that created the event has ended.
  bool creator_alive() const;
  bool created_here() const { return owner_; }
  const std::u16string& name() const { return name_; }

 private:
  struct Shared;
  NamedEvent(std::u16string name, std::string path, Shared* shared, bool owner, std::uint64_t device = 0,
             std::uint64_t inode = 0);
  std::u16string name_;
  std::string path_;
  Shared* shared_;
  bool owner_;
  std::uint64_t device_, inode_;  // of the shared-memory object an opened event maps
};

using EventHandle = std::shared_ptr<NamedEvent>;

}  // namespace brv
