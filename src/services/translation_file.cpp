#include "services/translation_file.h"

#include <unicode/ustring.h>

#include <charconv>

namespace brv {

namespace {

enum class Section { None, Header, Messages, Captions };

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Strict UTF-8 to UTF-16: nothing when the bytes are not UTF-8.
std::optional<std::u16string> decode_utf8(std::string_view bytes) {
  if (bytes.empty()) return std::u16string();
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  u_strFromUTF8(nullptr, 0, &length, bytes.data(), static_cast<int32_t>(bytes.size()), &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
  std::u16string out(static_cast<size_t>(length), u'\0');
  status = U_ZERO_ERROR;
  u_strFromUTF8(reinterpret_cast<UChar*>(out.data()), length, nullptr, bytes.data(),
                static_cast<int32_t>(bytes.size()), &status);
  if (U_FAILURE(status)) return std::nullopt;
  return out;
}

// Applies the escapes; false with `error` set on an unknown one.
bool unescape(std::string_view raw, std::string& out, std::string& error) {
  out.clear();
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\\') {
      out += raw[i];
      continue;
    }
    if (i + 1 == raw.size()) {
      error = "a backslash ends the line";
      return false;
    }
    switch (raw[++i]) {
      case '\\': out += '\\'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case '=': out += '='; break;
      case 's': out += ' '; break;
      default:
        error = std::string("unknown escape \\") + raw[i];
        return false;
    }
  }
  return true;
}

// The position of the first "=" that no backslash escapes.
size_t split_point(std::string_view line) {
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\') {
      ++i;
      continue;
    }
    if (line[i] == '=') return i;
  }
  return std::string_view::npos;
}

}  // namespace

std::u16string TTranslationFile::HeaderValue(std::string_view key) const {
  auto it = Header.find(key);
  return it == Header.end() ? std::u16string() : it->second;
}

std::optional<TTranslationFile> ParseTranslation(std::string_view bytes, std::string& error) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  TTranslationFile file;
  Section section = Section::None;
  int line_number = 0;
  auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(line_number) + ": " + why;
    return std::nullopt;
  };
  while (!bytes.empty()) {
    ++line_number;
    const size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view bare = trim(line);
    if (bare.empty() || bare.front() == ';') continue;
    if (bare.front() == '[') {
      if (bare.back() != ']') return fail("a section name without \"]\"");
      const std::string_view name = trim(bare.substr(1, bare.size() - 2));
      if (name == "Header")
        section = Section::Header;
      else if (name == "Messages")
        section = Section::Messages;
      else if (name == "Captions")
        section = Section::Captions;
      else
        return fail("unknown section [" + std::string(name) + "]");
      continue;
    }
    if (section == Section::None) return fail("a line outside any section");
    // Leading blanks are indentation; the value keeps everything after the "=".
    const std::string_view text = line.substr(line.find_first_not_of(" \t"));
    const size_t eq = split_point(text);
    if (eq == std::string_view::npos) return fail("no \"=\" in the line");
    std::string key, value, why;
    if (!unescape(trim(text.substr(0, eq)), key, why) || !unescape(text.substr(eq + 1), value, why)) return fail(why);
    if (key.empty()) return fail("an empty key");
    const auto wide_value = decode_utf8(value);
    if (!wide_value) return fail("the text is not UTF-8");
    bool added = false;
    switch (section) {
      case Section::Header: added = file.Header.emplace(key, *wide_value).second; break;
      case Section::Messages: added = file.Messages.emplace(key, *wide_value).second; break;
      case Section::Captions: {
        const auto wide_key = decode_utf8(key);
        if (!wide_key) return fail("the text is not UTF-8");
        added = file.Captions.emplace(*wide_key, *wide_value).second;
        break;
      }
      case Section::None: break;
    }
    if (!added) return fail("\"" + key + "\" appears twice");
  }
  const auto id = file.Header.find("LANGID");
  if (id == file.Header.end()) {
    error = "the header has no LANGID";
    return std::nullopt;
  }
  std::string ascii;
  for (char16_t c : id->second) ascii += c < 0x80 ? static_cast<char>(c) : '?';
  const std::string_view number = trim(ascii);
  int value = 0;
  const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (ec != std::errc() || ptr != number.data() + number.size() || value <= 0 || value > 0xFFFF) {
    error = "LANGID is not a language identifier";
    return std::nullopt;
  }
  file.LangId = value;
  return file;
}

}  // namespace brv
