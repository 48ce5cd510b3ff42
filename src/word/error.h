#pragma once
// The one exception type of every layer under src/word (package, model, edits, object
// model), as Word reports it. Callers branch on kind(); number() is Word's error number
// where it is known.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace word {

enum class ErrorKind {
  NotFound,
  WrongPassword,
  BadFormat,
  Unsupported,
  Protected,
  NoSuchItem,
  Deleted,
  VerticallyMerged,
  NotInTable,
  Other,
};

class Error : public std::runtime_error {
 public:
  Error(int32_t number, ErrorKind kind, const std::string& message)
      : std::runtime_error(message), number_(number), kind_(kind) {}
  int32_t number() const { return number_; }
  ErrorKind kind() const { return kind_; }

 private:
  int32_t number_;
  ErrorKind kind_;
};

// Word's usual errors, so every throw site says the same thing.
[[noreturn]] void throw_deleted();                            // 5825
[[noreturn]] void throw_no_such_item();                       // 5941
[[noreturn]] void throw_not_available(const std::string& why = {});  // 4605
[[noreturn]] void throw_protected();                          // 4605, kind Protected
[[noreturn]] void throw_vertically_merged();                  // 5991
[[noreturn]] void throw_cannot_delete();                      // 6028
[[noreturn]] void throw_bad_value();                          // 4608

}  // namespace word
