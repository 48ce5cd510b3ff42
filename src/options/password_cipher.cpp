#include "options/password_cipher.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/app_data.h"
#include "platform/debug_output.h"
#include "platform/files.h"
#include "platform/strings.h"

namespace brv {

namespace {

constexpr char kPrefix[] = "v1:";
using Key = std::vector<unsigned char>;

bool sodium_ready() {
  static const bool ok = sodium_init() >= 0;
  return ok;
}

std::optional<Key> read_key(const std::string& file) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  Key key(crypto_secretbox_KEYBYTES + 1);
  ssize_t n = ::read(fd, key.data(), key.size());
  ::close(fd);
  if (n != static_cast<ssize_t>(crypto_secretbox_KEYBYTES)) return std::nullopt;
  key.resize(crypto_secretbox_KEYBYTES);
  return key;
}

// The key, made on first use. It is written to a private temporary file and then linked
// under its name, so no process ever sees a half-written key; when two processes race, the
// first link wins and the other reads that key.
std::optional<Key> read_or_create_key(const std::string& file) {
  if (auto key = read_key(file)) return key;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
  std::string temp = file + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    debug_output("Password key file cannot be created: " + file + ": " + std::strerror(errno));
    return std::nullopt;
  }
  Key key(crypto_secretbox_KEYBYTES);
  crypto_secretbox_keygen(key.data());
  bool ok = ::fchmod(fd, 0600) == 0;
  ok = ok && ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (!ok) {
    ::unlink(temp.c_str());
    debug_output("Password key file cannot be written: " + file);
    return std::nullopt;
  }
  int linked = ::link(temp.c_str(), file.c_str());
  int link_error = errno;
  ::unlink(temp.c_str());
  if (linked == 0) return key;
  if (link_error == EEXIST) return read_key(file);
  debug_output("Password key file cannot be created: " + file + ": " + std::strerror(link_error));
  return std::nullopt;
}

std::string to_le_bytes(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

}  // namespace

std::string default_password_key_file() { return to_utf8(AppData().AppDataFolder) + "passwords.key"; }

std::u16string encipher_password(const std::u16string& plain, const std::string& key_file) {
  if (plain.empty()) return {};
  try {
    if (!sodium_ready()) return {};
    auto key = read_or_create_key(key_file);
    if (!key) return {};
    std::string message = to_le_bytes(plain);
    std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size());
    unsigned char* nonce = box.data();
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(message.data()), message.size(), nonce,
                          key->data());
    sodium_memzero(message.data(), message.size());
    std::string b64(sodium_base64_ENCODED_LEN(box.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(b64.data(), b64.size(), box.data(), box.size(), sodium_base64_VARIANT_ORIGINAL);
    b64.resize(std::strlen(b64.c_str()));
    return from_utf8(kPrefix + b64);
  } catch (...) {
    debug_output("Password cannot be enciphered");
    return {};
  }
}

namespace {

// The plain password, or empty with the reason in `why`.
std::u16string decipher(const std::u16string& stored, const std::string& key_file, std::string& why) {
  why.clear();
  if (stored.empty()) return {};
  try {
    std::string text = to_utf8(stored);
    if (text.rfind(kPrefix, 0) != 0) {
      why = "it is not in the enciphered form this program writes (\"v1:...\")";
      return {};
    }
    text.erase(0, std::strlen(kPrefix));
    // Nothing after the prefix: no box at all (and no buffer to decode it into).
    if (text.empty()) {
      why = "it is damaged";
      return {};
    }
    if (!sodium_ready()) {
      why = "the cipher library cannot start";
      return {};
    }
    std::vector<unsigned char> box(text.size());
    size_t len = 0;
    if (sodium_base642bin(box.data(), box.size(), text.data(), text.size(), nullptr, &len, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        len < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
      why = "it is damaged";
      return {};
    }
    auto key = read_key(key_file);
    if (!key) {
      why = "there is no password key file (" + key_file + ")";
      return {};
    }
    const size_t cipher_len = len - crypto_secretbox_NONCEBYTES;
    std::vector<unsigned char> message(cipher_len - crypto_secretbox_MACBYTES);
    if (crypto_secretbox_open_easy(message.data(), box.data() + crypto_secretbox_NONCEBYTES, cipher_len,
                                   box.data(), key->data()) != 0) {
      why = "it was enciphered with another key (another account's, or a key file made since)";
      return {};
    }
    // Two bytes per character; an odd last byte becomes a character with a high byte of 0.
    std::u16string plain;
    for (size_t i = 0; i < message.size(); i += 2) {
      char16_t lo = message[i];
      char16_t hi = i + 1 < message.size() ? message[i + 1] : 0;
      plain.push_back(static_cast<char16_t>(lo | (hi << 8)));
    }
    sodium_memzero(message.data(), message.size());
    return plain;
  } catch (...) {
    why = "it cannot be read";
    return {};
  }
}

}  // namespace

std::u16string decipher_password(const std::u16string& stored, const std::string& key_file) {
  std::string why;
  std::u16string plain = decipher(stored, key_file, why);
  if (!why.empty()) debug_output("Stored password is ignored: " + why);
  return plain;
}

std::string stored_password_problem(const std::u16string& stored, const std::string& key_file) {
  std::string why;
  std::u16string plain = decipher(stored, key_file, why);
  sodium_memzero(plain.data(), plain.size() * sizeof(char16_t));
  return why;
}

std::u16string encipher_password(const std::u16string& plain) {
  try {
    return encipher_password(plain, default_password_key_file());
  } catch (...) {
    return {};
  }
}

std::u16string decipher_password(const std::u16string& stored) {
  try {
    return decipher_password(stored, default_password_key_file());
  } catch (...) {
    return {};
  }
}

std::string stored_password_problem(const std::u16string& stored) {
  try {
    return stored_password_problem(stored, default_password_key_file());
  } catch (...) {
    return "it cannot be read";
  }
}

}  // namespace brv
