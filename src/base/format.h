#pragma once
// Checked formatting of message texts in the classic "%s %d %.8x %2.2f" style.
// Translations may replace a format; a format that does not fit the arguments it
// is given is rejected instead of reading past them.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace brv {

// One argument of a format: integers, floating-point numbers or text.
class FormatArg {
 public:
  FormatArg(int v) : value_(static_cast<std::int64_t>(v)) {}
  FormatArg(long v) : value_(static_cast<std::int64_t>(v)) {}
  FormatArg(long long v) : value_(static_cast<std::int64_t>(v)) {}
  FormatArg(unsigned v) : value_(static_cast<std::uint64_t>(v)) {}
  FormatArg(unsigned long v) : value_(static_cast<std::uint64_t>(v)) {}
  FormatArg(unsigned long long v) : value_(static_cast<std::uint64_t>(v)) {}
  FormatArg(double v) : value_(v) {}
  FormatArg(float v) : value_(static_cast<double>(v)) {}
  FormatArg(std::u16string_view v) : value_(std::u16string(v)) {}
  FormatArg(const std::u16string& v) : value_(v) {}
  FormatArg(const char16_t* v) : value_(std::u16string(v ? v : u"")) {}

  const std::variant<std::int64_t, std::uint64_t, double, std::u16string>& value() const {
    return value_;
  }

 private:
  std::variant<std::int64_t, std::uint64_t, double, std::u16string> value_;
};

using FormatArgs = std::initializer_list<FormatArg>;

// Formats Fmt with Args. Supported: %% and %[index:][-][width][.prec]type with the
// types d u x s f e g n m p; "*" takes a width or precision from the arguments.
// Returns nothing when a directive is malformed, refers to a missing argument or
// does not match the argument's kind.
std::optional<std::u16string> try_format(std::u16string_view fmt, FormatArgs args);

// try_format, falling back to Fallback when Fmt does not fit, and to Fallback
// unformatted when that does not fit either.
std::u16string format_or(std::u16string_view fmt, std::u16string_view fallback, FormatArgs args);

}  // namespace brv
