#include "addin/update_description.h"

#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <vector>

#include "platform/mem_ini.h"
#include "platform/strings.h"
#include "platform/text_file.h"
#include "base/format.h"

namespace brv {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::strchr(" \t\r\n", s.front())) s.remove_prefix(1);
  while (!s.empty() && std::strchr(" \t\r\n", s.back())) s.remove_suffix(1);
  return s;
}

// An integer as the INI readers of the original descriptions write it: decimal, or
// hexadecimal after "$" or "0x".
std::optional<std::int64_t> parse_integer(std::string_view text) {
  text = trim(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (!text.empty() && text.front() == '$') {
    base = 16;
    text.remove_prefix(1);
  } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  std::int64_t value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return negative ? -value : value;
}

std::optional<bool> parse_bool(std::string_view text) {
  text = trim(text);
  if (ascii_equal_ci(text, "true")) return true;
  if (ascii_equal_ci(text, "false")) return false;
  const auto n = parse_integer(text);
  if (!n) return std::nullopt;
  return *n != 0;
}

bool parse_sha256(std::string_view hex, std::array<unsigned char, 32>& out) {
  hex = trim(hex);
  size_t length = 0;
  return hex.size() == 64 &&
         sodium_hex2bin(out.data(), out.size(), hex.data(), hex.size(), nullptr, &length, nullptr) == 0 &&
         length == out.size();
}

}  // namespace

bool IsNewerVersion(const TUpdateVersion& offered, const TUpdateVersion& running) {
  const auto key = [](const TUpdateVersion& v) { return std::array<int, 4>{v.Major, v.Minor, v.Release, v.Build}; };
  return key(offered) > key(running);
}

std::u16string VersionKey(const TUpdateVersion& v) {
  return format_or(u"%d.%d.%d.%d%s", u"", {v.Major, v.Minor, v.Release, v.Build, v.IsBeta ? u" BETA" : u""});
}

std::u16string VersionDisplay(const TUpdateVersion& v) {
  return format_or(u"%2d.%2.2d R%2d Build %d%s", u"",
                   {v.Major, v.Minor, v.Release, v.Build, v.IsBeta ? u" BETA" : u""});
}

std::optional<TUpdateSection> ReadUpdateSection(const MemIniFile& ini, std::u16string_view name) {
  const MemIniFile::Section* section = ini.FindSection(name);
  if (!section) return std::nullopt;
  auto value = [&](std::u16string_view key) -> std::optional<std::string> {
    const std::u16string* v = MemIniFile::FindValue(section, key);
    if (!v) return std::nullopt;
    return to_utf8(*v);
  };
  auto integer = [&](std::u16string_view key) -> std::optional<std::int64_t> {
    const auto v = value(key);
    return v ? parse_integer(*v) : std::nullopt;
  };
  auto boolean = [&](std::u16string_view key) -> std::optional<bool> {
    const auto v = value(key);
    return v ? parse_bool(*v) : std::nullopt;
  };
  auto text = [&](std::u16string_view key) -> std::optional<std::string> {
    auto v = value(key);
    if (!v) return std::nullopt;
    *v = std::string(trim(*v));
    if (v->empty()) return std::nullopt;
    return v;
  };
  auto version_part = [&](std::u16string_view key) -> std::optional<int> {
    const auto v = integer(key);
    if (!v || *v < 0 || *v > 0x7FFFFFFF) return std::nullopt;
    return static_cast<int>(*v);
  };

  TUpdateSection s;
  const auto major = version_part(u"MajorVersion"), minor = version_part(u"MinorVersion"),
             release = version_part(u"Release"), build = version_part(u"Build");
  const auto install_url = text(u"InstallFileURL"), license_url = text(u"LicenseAgreementURL"),
             change_url = text(u"ChangeInfoFileURL"), hash = value(u"InstallFileSHA256");
  const auto install_size = integer(u"InstallFileSize"), license_size = integer(u"LicenseAgreementSize");
  const auto license_rtf = boolean(u"LicenseAgreementIsRTF"), change_rtf = boolean(u"ChangeInfoIsRTF");
  if (!major || !minor || !release || !build || !install_url || !license_url || !change_url || !hash ||
      !install_size || !license_size || !license_rtf || !change_rtf)
    return std::nullopt;
  if (*install_size <= 0 || *license_size < 0 || !parse_sha256(*hash, s.InstallFileSHA256)) return std::nullopt;
  s.Version = {*major, *minor, *release, *build, boolean(u"IsBeta").value_or(false)};
  s.InstallFileURL = *install_url;
  s.InstallFileSize = *install_size;
  s.LicenseAgreementURL = *license_url;
  s.LicenseAgreementSize = *license_size;
  s.LicenseAgreementIsRTF = *license_rtf;
  s.ChangeInfoFileURL = *change_url;
  s.ChangeInfoIsRTF = *change_rtf;
  return s;
}

std::optional<std::array<unsigned char, 32>> DecodePublicKey(std::string_view base64) {
  base64 = trim(base64);
  std::array<unsigned char, 32> key{};
  size_t length = 0;
  if (sodium_base642bin(key.data(), key.size(), base64.data(), base64.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      length != key.size())
    return std::nullopt;
  return key;
}

bool VerifyDetachedSignature(std::string_view data, std::string_view signature_text,
                             const std::array<unsigned char, 32>& public_key) {
  if (sodium_init() < 0) return false;
  signature_text = trim(signature_text);
  unsigned char signature[crypto_sign_BYTES];
  size_t length = 0;
  if (sodium_base642bin(signature, sizeof signature, signature_text.data(), signature_text.size(), nullptr, &length,
                        nullptr, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      length != sizeof signature)
    return false;
  return crypto_sign_verify_detached(signature, reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                                     public_key.data()) == 0;
}

std::u16string DecodeDownloadedText(std::string_view bytes) {
  if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF" || bytes.substr(0, 3) == "\xEF\xBB\xBF")
    return decode_text(bytes);
  const std::u16string utf8 = from_utf8(bytes);
  if (utf8.find(u'\uFFFD') == std::u16string::npos || bytes.find("\xEF\xBF\xBD") != std::string_view::npos)
    return utf8;
  std::u16string latin1;
  for (char c : bytes) latin1 += static_cast<char16_t>(static_cast<unsigned char>(c));
  return latin1;
}

std::u16string RtfToPlainText(std::string_view rtf) {
  // Destinations whose text is not part of the document's body.
  static const char* const kSkipped[] = {"fonttbl", "colortbl", "stylesheet", "info", "pict", "object",
                                         "header", "footer", "listtable", "listoverridetable", "themedata",
                                         "datastore", "latentstyles", "rsidtbl", "xmlnstbl", "generator",
                                         "filetbl", "revtbl", "colorschememapping"};
  struct Group {
    bool skip = false;
    int unicode_skip = 1;
  };
  std::vector<Group> groups{Group{}};
  std::u16string out;
  int pending_skip = 0;  // fallback characters still to drop after a \u
  size_t i = 0;
  auto emit = [&](char16_t c) {
    if (pending_skip > 0) {
      --pending_skip;
      return;
    }
    if (!groups.back().skip) out += c;
  };
  while (i < rtf.size()) {
    const char c = rtf[i];
    if (c == '{') {
      groups.push_back(groups.back());
      ++i;
      if (rtf.substr(i, 2) == "\\*") groups.back().skip = true;
      continue;
    }
    if (c == '}') {
      if (groups.size() > 1) groups.pop_back();
      ++i;
      continue;
    }
    if (c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    if (c != '\\') {
      emit(static_cast<char16_t>(static_cast<unsigned char>(c)));
      ++i;
      continue;
    }
    ++i;
    if (i >= rtf.size()) break;
    const char s = rtf[i];
    if (s == '\\' || s == '{' || s == '}') {
      emit(static_cast<char16_t>(s));
      ++i;
      continue;
    }
    if (s == '\'') {
      unsigned value = 0;
      const auto [ptr, ec] = std::from_chars(rtf.data() + i + 1, rtf.data() + std::min(i + 3, rtf.size()), value, 16);
      if (ec == std::errc()) emit(static_cast<char16_t>(value));
      i = static_cast<size_t>(ptr - rtf.data());
      continue;
    }
    if (s == '~') emit(u'\u00A0');
    if (s == '_') emit(u'-');
    if (!std::isalpha(static_cast<unsigned char>(s))) {
      ++i;  // \*, \-, \~, \_ and other control symbols
      continue;
    }
    size_t end = i;
    while (end < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[end]))) ++end;
    const std::string_view word = rtf.substr(i, end - i);
    size_t num_end = end;
    if (num_end < rtf.size() && rtf[num_end] == '-') ++num_end;
    while (num_end < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[num_end]))) ++num_end;
    int param = 0;
    const bool has_param = num_end > end;
    if (has_param) std::from_chars(rtf.data() + end, rtf.data() + num_end, param);
    i = num_end;
    if (i < rtf.size() && rtf[i] == ' ') ++i;  // the delimiter belongs to the control word
    if (std::find(std::begin(kSkipped), std::end(kSkipped), word) != std::end(kSkipped)) {
      groups.back().skip = true;
    } else if (word == "par" || word == "line" || word == "sect" || word == "page") {
      emit(u'\n');
    } else if (word == "tab") {
      emit(u'\t');
    } else if (word == "uc" && has_param) {
      groups.back().unicode_skip = std::max(param, 0);
    } else if (word == "u" && has_param) {
      emit(static_cast<char16_t>(param < 0 ? param + 65536 : param));
      pending_skip = groups.back().unicode_skip;
    }
  }
  return out;
}

}  // namespace brv
