#include "word/drawing/number_format.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

namespace word::drawing {

namespace {

// What the format "General" shows: the integer, or up to ten significant digits.
std::string general(double v) {
  if (!std::isfinite(v)) return "";
  char buffer[40];
  if (std::fabs(v) < 1e15 && v == std::floor(v)) std::snprintf(buffer, sizeof buffer, "%.0f", v);
  else std::snprintf(buffer, sizeof buffer, "%.10g", v);
  std::string s = buffer;
  return s == "-0" ? "0" : s;
}

std::string with_thousands(std::string digits) {
  const std::size_t dot = std::min(digits.find('.'), digits.size());
  const std::size_t start = digits[0] == '-' ? 1 : 0;
  for (std::size_t i = dot; i > start + 3; i -= 3) digits.insert(i - 3, ",");
  return digits;
}

// A date or time of a serial day number (days since 30 December 1899) by a date format.
std::string format_date(double serial, std::string_view code) {
  static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
  static const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  if (!(serial > -1e7 && serial < 1e7)) return general(serial);
  const long long days = static_cast<long long>(std::floor(serial));
  const long long secs = std::llround((serial - static_cast<double>(days)) * 86400);
  // Civil date of the day number (days from 1970-01-01).
  const long long z = days - 25569 + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const long long year = yoe + era * 400 + (month <= 2);
  const int weekday = static_cast<int>(((days - 1) % 7 + 7) % 7);  // serial 1 was a Sunday
  std::string out;
  bool hours_seen = false;
  std::string lower;
  for (char c : code) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool twelve = lower.find("am/pm") != std::string::npos;
  const long long hours = twelve ? (secs / 3600 + 11) % 12 + 1 : secs / 3600;
  for (std::size_t i = 0; i < code.size();) {
    const char c = lower[i];
    if (lower.compare(i, 5, "am/pm") == 0) {
      out += secs < 43200 ? "AM" : "PM";
      i += 5;
      continue;
    }
    std::size_t run = 1;
    while (i + run < code.size() && lower[i + run] == c) ++run;
    const auto two = [](long long v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    if (c == 'y') {
      out += run <= 2 ? two(year % 100) : std::to_string(year);
    } else if (c == 'm') {
      const std::string_view rest = code.substr(i + run);
      const bool minutes = hours_seen || rest.find_first_of("sS") < rest.find_first_of("dDyY");
      if (minutes) out += run == 1 ? std::to_string(secs / 60 % 60) : two(secs / 60 % 60);
      else if (run == 1) out += std::to_string(month);
      else if (run == 2) out += two(month);
      else if (run == 3) out += std::string(kMonths[month - 1]).substr(0, 3);
      else if (run == 5) out += kMonths[month - 1][0];
      else out += kMonths[month - 1];
    } else if (c == 'd') {
      if (run == 1) out += std::to_string(day);
      else if (run == 2) out += two(day);
      else if (run == 3) out += std::string(kDays[weekday]).substr(0, 3);
      else out += kDays[weekday];
    } else if (c == 'h') {
      hours_seen = true;
      out += run == 1 ? std::to_string(hours) : two(hours);
    } else if (c == 's') {
      out += two(secs % 60);
    } else if (c == '"') {
      const std::size_t end = code.find('"', i + 1);
      out += code.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1);
      i = end == std::string_view::npos ? code.size() : end + 1;
      continue;
    } else if (c == '\\' && i + 1 < code.size()) {
      out += code[i + 1];
      i += 2;
      continue;
    } else {
      for (std::size_t k = 0; k < run; ++k) out += code[i];
    }
    i += run;
  }
  return out;
}

}  // namespace

std::string format_value(double v, std::string_view code) {
  if (!std::isfinite(v)) return "";
  std::vector<std::string_view> sections;
  bool quoted = false;
  std::size_t from = 0;
  for (std::size_t i = 0; i < code.size(); ++i) {
    if (code[i] == '"') quoted = !quoted;
    else if (code[i] == '\\') ++i;
    else if (code[i] == ';' && !quoted) sections.push_back(code.substr(from, i - from)), from = i + 1;
  }
  sections.push_back(code.substr(std::min(from, code.size())));
  std::string_view section = sections[0];
  bool sign = v < 0;
  if (v < 0 && sections.size() > 1) section = sections[1], sign = false, v = -v;
  // Colours and locales in brackets say nothing about the text.
  std::string plain;
  for (std::size_t i = 0; i < section.size(); ++i) {
    if (section[i] == '[') {
      const std::size_t end = section.find(']', i);
      if (end == std::string_view::npos) break;
      i = end;
      continue;
    }
    plain += section[i];
  }
  std::string lower;
  for (char c : plain) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower.empty() || lower == "general") return general(v);
  bool in_quote = false, date = false;
  int percents = 0;
  for (std::size_t i = 0; i < lower.size(); ++i) {
    if (lower[i] == '"') in_quote = !in_quote;
    else if (in_quote) continue;
    else if (lower[i] == '\\') ++i;
    else if (lower[i] == 'y' || lower[i] == 'd' || lower[i] == 'h' || lower[i] == 'm' || lower[i] == 's') date = true;
    else if (lower[i] == '%') ++percents;
  }
  if (date) return format_date(v, plain);
  for (int i = 0; i < percents; ++i) v *= 100;
  std::string out;
  bool number_done = false;
  for (std::size_t i = 0; i < plain.size(); ++i) {
    const char c = plain[i];
    if (c == '"') {
      const std::size_t end = plain.find('"', i + 1);
      out += plain.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
      if (end == std::string::npos) break;
      i = end;
    } else if (c == '\\' && i + 1 < plain.size()) {
      out += plain[++i];
    } else if (c == '_' || c == '*') {
      if (c == '_') out += ' ';
      ++i;
    } else if (c == '0' || c == '#' || c == '?' || c == '.' || c == ',') {
      std::size_t end = i;
      while (end < plain.size() && std::string_view("0#?.,").find(plain[end]) != std::string_view::npos) ++end;
      if (number_done) {
        i = end - 1;
        continue;
      }
      const std::string_view run = std::string_view(plain).substr(i, end - i);
      const std::size_t dot = run.find('.');
      int decimals = 0, required = 0;
      if (dot != std::string_view::npos)
        for (char d : run.substr(dot + 1)) decimals += d == '0' || d == '#' || d == '?', required += d == '0';
      const bool thousands = run.substr(0, dot).find(',') != std::string_view::npos;
      char buffer[64];
      // Halves round away from zero, as the spreadsheet rounds them.
      double shown = std::min(std::fabs(v), 1e18);
      const double scale = std::pow(10.0, std::min(decimals, 15));
      if (shown * scale < 1e15) shown = std::round(shown * scale) / scale;
      std::snprintf(buffer, sizeof buffer, "%.*f", std::min(decimals, 15), shown);
      std::string digits = buffer;
      // Optional decimals (#) drop their trailing zeros.
      for (int k = decimals; k > required && digits.back() == '0'; --k) digits.pop_back();
      if (digits.back() == '.') digits.pop_back();
      if (digits.starts_with("0") && digits.size() > 1 && digits[1] == '.' && run.substr(0, dot).find('0') == std::string_view::npos)
        digits.erase(0, 1);
      out += thousands ? with_thousands(digits) : digits;
      number_done = true;
      i = end - 1;
    } else {
      out += c;
    }
  }
  const bool zero = out.find_first_of("123456789") == std::string::npos;
  return sign && !zero ? "-" + out : out;
}

}  // namespace word::drawing
