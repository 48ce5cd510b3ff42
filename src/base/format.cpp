#include "base/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/strings.h"

namespace brv {
namespace {

std::u16string ascii_to_wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

bool is_digit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Reads a number or "*" (taken from the arguments). False when "*" has no integer argument.
bool read_count(std::u16string_view fmt, size_t& i, FormatArgs args, size_t& next_arg, int& out,
                bool& present) {
  present = false;
  if (i < fmt.size() && fmt[i] == u'*') {
    ++i;
    if (next_arg >= args.size()) return false;
    const auto& v = (args.begin() + next_arg)->value();
    ++next_arg;
    if (const auto* p = std::get_if<std::int64_t>(&v)) out = static_cast<int>(*p);
    else if (const auto* q = std::get_if<std::uint64_t>(&v)) out = static_cast<int>(*q);
    else return false;
    if (out < 0) out = 0;
    if (out > 4096) out = 4096;
    present = true;
    return true;
  }
  long n = 0;
  while (i < fmt.size() && is_digit(fmt[i])) {
    present = true;
    n = n * 10 + (fmt[i] - u'0');
    if (n > 4096) n = 4096;
    ++i;
  }
  out = static_cast<int>(n);
  return true;
}

std::string group_thousands(const std::string& fixed) {
  // fixed: optional '-', digits, optional '.' and decimals.
  size_t start = (!fixed.empty() && fixed[0] == '-') ? 1 : 0;
  size_t dot = fixed.find('.');
  if (dot == std::string::npos) dot = fixed.size();
  std::string intpart = fixed.substr(start, dot - start);
  std::string grouped;
  for (size_t k = 0; k < intpart.size(); ++k) {
    if (k > 0 && (intpart.size() - k) % 3 == 0) grouped += ',';
    grouped += intpart[k];
  }
  return fixed.substr(0, start) + grouped + fixed.substr(dot);
}

std::string format_float(char type, double v, int prec, bool has_prec) {
  char buf[512];
  if (!std::isfinite(v)) return std::isnan(v) ? "NAN" : (v < 0 ? "-INF" : "INF");
  switch (type) {
    case 'f':
    case 'n':
    case 'm': {
      int p = has_prec ? prec : 2;
      if (p > 18) p = 18;
      if (std::fabs(v) >= 1e18) {
        std::snprintf(buf, sizeof buf, "%.*E", 14, v);
        return buf;
      }
      std::snprintf(buf, sizeof buf, "%.*f", p, v);
      std::string s = buf;
      return type == 'f' ? s : group_thousands(s);
    }
    case 'e': {
      int p = has_prec ? prec : 15;
      if (p < 1) p = 1;
      if (p > 18) p = 18;
      // Mantissa with p significant digits and a signed three-digit exponent.
      std::snprintf(buf, sizeof buf, "%.*E", p - 1, v);
      std::string s = buf;
      size_t e = s.find('E');
      if (e != std::string::npos && e + 2 < s.size()) {
        std::string digits = s.substr(e + 2);
        while (digits.size() < 3) digits.insert(digits.begin(), '0');
        s = s.substr(0, e + 2) + digits;
      }
      return s;
    }
    default: {  // 'g'
      int p = has_prec ? prec : 15;
      if (p < 1) p = 1;
      if (p > 18) p = 18;
      std::snprintf(buf, sizeof buf, "%.*G", p, v);
      return buf;
    }
  }
}

}  // namespace

std::optional<std::u16string> try_format(std::u16string_view fmt, FormatArgs args) {
  std::u16string out;
  out.reserve(fmt.size() + 16);
  size_t next_arg = 0;
  size_t i = 0;
  while (i < fmt.size()) {
    // The literal text up to the next directive, appended at once.
    const size_t directive = std::min(fmt.find(u'%', i), fmt.size());
    if (directive > i) {
      out.append(fmt.substr(i, directive - i));
      i = directive;
      continue;
    }
    ++i;
    if (i >= fmt.size()) return std::nullopt;
    if (fmt[i] == u'%') {
      out += u'%';
      ++i;
      continue;
    }
    // Optional argument index "n:".
    size_t save = i;
    int number = 0;
    bool has_number = false;
    while (i < fmt.size() && is_digit(fmt[i]) && number < 4096) {
      has_number = true;
      number = number * 10 + (fmt[i] - u'0');
      ++i;
    }
    if (has_number && i < fmt.size() && fmt[i] == u':') {
      next_arg = static_cast<size_t>(number);
      ++i;
    } else {
      i = save;
    }
    bool left = false;
    if (i < fmt.size() && fmt[i] == u'-') {
      left = true;
      ++i;
    }
    int width = 0, prec = 0;
    bool has_width = false, has_prec = false;
    if (!read_count(fmt, i, args, next_arg, width, has_width)) return std::nullopt;
    if (i < fmt.size() && fmt[i] == u'.') {
      ++i;
      if (!read_count(fmt, i, args, next_arg, prec, has_prec)) return std::nullopt;
      has_prec = true;
    }
    if (i >= fmt.size()) return std::nullopt;
    char16_t t16 = fmt[i++];
    char type = (t16 < 128) ? static_cast<char>(t16 | 0x20) : '\0';
    if (next_arg >= args.size()) return std::nullopt;
    const auto& v = (args.begin() + next_arg)->value();
    ++next_arg;

    std::u16string piece;
    switch (type) {
      case 'd':
      case 'u':
      case 'x':
      case 'p': {
        std::uint64_t magnitude = 0;
        bool negative = false;
        if (const auto* p = std::get_if<std::int64_t>(&v)) {
          if (type == 'd') {
            negative = *p < 0;
            magnitude = negative ? static_cast<std::uint64_t>(-(*p + 1)) + 1 : static_cast<std::uint64_t>(*p);
          } else if (*p < 0 && *p >= INT32_MIN) {
            magnitude = static_cast<std::uint32_t>(static_cast<std::int32_t>(*p));
          } else {
            magnitude = static_cast<std::uint64_t>(*p);
          }
        } else if (const auto* q = std::get_if<std::uint64_t>(&v)) {
          magnitude = *q;
        } else {
          return std::nullopt;
        }
        char buf[64];
        if (type == 'x' || type == 'p')
          std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(magnitude));
        else
          *std::to_chars(buf, buf + sizeof buf - 1, magnitude).ptr = '\0';
        std::string digits = buf;
        int min_digits = type == 'p' ? 8 : (has_prec ? prec : 0);
        while (static_cast<int>(digits.size()) < min_digits) digits.insert(digits.begin(), '0');
        if (negative) digits.insert(digits.begin(), '-');
        piece = ascii_to_wide(digits);
        break;
      }
      case 'f':
      case 'e':
      case 'g':
      case 'n':
      case 'm': {
        double d;
        if (const auto* p = std::get_if<double>(&v)) d = *p;
        else if (const auto* q = std::get_if<std::int64_t>(&v)) d = static_cast<double>(*q);
        else if (const auto* r = std::get_if<std::uint64_t>(&v)) d = static_cast<double>(*r);
        else return std::nullopt;
        piece = ascii_to_wide(format_float(type, d, prec, has_prec));
        break;
      }
      case 's': {
        const auto* s = std::get_if<std::u16string>(&v);
        if (!s) return std::nullopt;
        piece = *s;
        if (has_prec && piece.size() > static_cast<size_t>(prec)) piece.resize(static_cast<size_t>(prec));
        break;
      }
      default:
        return std::nullopt;
    }
    if (has_width && piece.size() < static_cast<size_t>(width)) {
      std::u16string pad(static_cast<size_t>(width) - piece.size(), u' ');
      piece = left ? piece + pad : pad + piece;
    }
    out += piece;
  }
  return out;
}

std::u16string format_or(std::u16string_view fmt, std::u16string_view fallback, FormatArgs args) {
  if (auto r = try_format(fmt, args)) return std::move(*r);
  if (auto r = try_format(fallback, args)) return std::move(*r);
  return std::u16string(fallback);
}

}  // namespace brv
