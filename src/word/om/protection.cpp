// Document.Unprotect: checks the password against w:documentProtection.
#include <sodium.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/strings.h"
#include "word/error.h"
#include "word/om/document.h"
#include "word/om/internal.h"

namespace word {

using xml::Ns;

namespace {

using Bytes = std::vector<uint8_t>;

// SHA-1 (FIPS 180-4): the legacy protection hash still in use in documents.
Bytes sha1(const Bytes& data) {
  uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  Bytes msg = data;
  uint64_t bits = static_cast<uint64_t>(data.size()) * 8;
  msg.push_back(0x80);
  while (msg.size() % 64 != 56) msg.push_back(0);
  for (int i = 7; i >= 0; --i) msg.push_back(static_cast<uint8_t>(bits >> (i * 8)));
  auto rol = [](uint32_t x, int n) { return (x << n) | (x >> (32 - n)); };
  for (size_t off = 0; off < msg.size(); off += 64) {
    uint32_t w[80];
    for (int i = 0; i < 16; ++i)
      w[i] = (uint32_t{msg[off + 4 * i]} << 24) | (uint32_t{msg[off + 4 * i + 1]} << 16) |
             (uint32_t{msg[off + 4 * i + 2]} << 8) | uint32_t{msg[off + 4 * i + 3]};
    for (int i = 16; i < 80; ++i) w[i] = rol(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (int i = 0; i < 80; ++i) {
      uint32_t f, k;
      if (i < 20) f = (b & c) | (~b & d), k = 0x5A827999;
      else if (i < 40) f = b ^ c ^ d, k = 0x6ED9EBA1;
      else if (i < 60) f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDC;
      else f = b ^ c ^ d, k = 0xCA62C1D6;
      uint32_t t = rol(a, 5) + f + e + k + w[i];
      e = d, d = c, c = rol(b, 30), b = a, a = t;
    }
    h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e;
  }
  Bytes out;
  for (uint32_t v : h)
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (i * 8)));
  return out;
}

// MD5 (RFC 1321): the oldest hash the protection element names that documents still carry.
Bytes md5(const Bytes& data) {
  static const auto kK = [] {
    std::array<uint32_t, 64> k{};
    for (int i = 0; i < 64; ++i) k[i] = static_cast<uint32_t>(std::floor(std::fabs(std::sin(i + 1.0)) * 4294967296.0));
    return k;
  }();
  static const int kS[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
  uint32_t h[4] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};
  Bytes msg = data;
  uint64_t bits = static_cast<uint64_t>(data.size()) * 8;
  msg.push_back(0x80);
  while (msg.size() % 64 != 56) msg.push_back(0);
  for (int i = 0; i < 8; ++i) msg.push_back(static_cast<uint8_t>(bits >> (i * 8)));
  auto rol = [](uint32_t x, int n) { return (x << n) | (x >> (32 - n)); };
  for (size_t off = 0; off < msg.size(); off += 64) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i)
      x[i] = uint32_t{msg[off + 4 * i]} | (uint32_t{msg[off + 4 * i + 1]} << 8) | (uint32_t{msg[off + 4 * i + 2]} << 16) |
             (uint32_t{msg[off + 4 * i + 3]} << 24);
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3];
    for (int i = 0; i < 64; ++i) {
      uint32_t f;
      int g;
      if (i < 16) f = (b & c) | (~b & d), g = i;
      else if (i < 32) f = (d & b) | (~d & c), g = (5 * i + 1) % 16;
      else if (i < 48) f = b ^ c ^ d, g = (3 * i + 5) % 16;
      else f = c ^ (b | ~d), g = (7 * i) % 16;
      uint32_t t = d;
      d = c;
      c = b;
      b = b + rol(a + f + kK[i] + x[g], kS[i / 16][i % 4]);
      a = t;
    }
    h[0] += a, h[1] += b, h[2] += c, h[3] += d;
  }
  Bytes out;
  for (uint32_t v : h)
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (i * 8)));
  return out;
}

// SHA-384 is SHA-512 started from its own initial values and cut to 48 bytes.
Bytes sha384(const Bytes& data) {
  static const uint64_t kIv[8] = {0xcbbb9d5dc1059ed8ULL, 0x629a292a367cd507ULL, 0x9159015a3070dd17ULL,
                                  0x152fecd8f70e5939ULL, 0x67332667ffc00b31ULL, 0x8eb44a8768581511ULL,
                                  0xdb0c2e0d64f98fa7ULL, 0x47b5481dbefa4fa4ULL};
  crypto_hash_sha512_state st;
  crypto_hash_sha512_init(&st);
  std::memcpy(st.state, kIv, sizeof kIv);
  crypto_hash_sha512_update(&st, data.data(), data.size());
  Bytes out(crypto_hash_sha512_BYTES);
  crypto_hash_sha512_final(&st, out.data());
  out.resize(48);
  return out;
}

enum class Algo { None, Md5, Sha1, Sha256, Sha384, Sha512 };

Bytes hash(Algo a, const Bytes& d) {
  switch (a) {
    case Algo::Md5: return md5(d);
    case Algo::Sha1: return sha1(d);
    case Algo::Sha384: return sha384(d);
    case Algo::Sha256: {
      Bytes out(crypto_hash_sha256_BYTES);
      crypto_hash_sha256(out.data(), d.data(), d.size());
      return out;
    }
    case Algo::Sha512: {
      Bytes out(crypto_hash_sha512_BYTES);
      crypto_hash_sha512(out.data(), d.data(), d.size());
      return out;
    }
    default: return {};
  }
}

Bytes base64(const char* text) {
  std::string s(text ? text : "");
  Bytes out(s.size());
  size_t len = 0;
  if (sodium_base642bin(out.data(), out.size(), s.data(), s.size(), " \r\n\t", &len, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0)
    return {};
  out.resize(len);
  return out;
}

Bytes utf16le(std::u16string_view s) {
  Bytes out;
  for (char16_t c : s) {
    out.push_back(static_cast<uint8_t>(c & 0xFF));
    out.push_back(static_cast<uint8_t>(c >> 8));
  }
  return out;
}

// Word's 32-bit key of the binary formats (at most 15 characters), written as
// eight hexadecimal digits, least significant byte first.
std::u16string legacy_key(std::u16string password) {
  static const uint16_t kInitial[15] = {0xE1F0, 0x1D0F, 0xCC9C, 0x84C0, 0x110C, 0x0E10, 0xF1CE, 0x313E,
                                        0x1872, 0xE139, 0xD40F, 0x84F9, 0x280C, 0xA96A, 0x4EC3};
  static const uint16_t kMatrix[15][7] = {
      {0xAEFC, 0x4DD9, 0x9BB2, 0x2745, 0x4E8A, 0x9D14, 0x2A09}, {0x7B61, 0xF6C2, 0xFDA5, 0xEB6B, 0xC6F7, 0x9DCF, 0x2BBF},
      {0x4563, 0x8AC6, 0x05AD, 0x0B5A, 0x16B4, 0x2D68, 0x5AD0}, {0x0375, 0x06EA, 0x0DD4, 0x1BA8, 0x3750, 0x6EA0, 0xDD40},
      {0xD849, 0xA0B3, 0x5147, 0xA28E, 0x553D, 0xAA7A, 0x44D5}, {0x6F45, 0xDE8A, 0xAD35, 0x4A4B, 0x9496, 0x390D, 0x721A},
      {0xEB23, 0xC667, 0x9CEF, 0x29FF, 0x53FE, 0xA7FC, 0x5FD9}, {0x47D3, 0x8FA6, 0x0F6D, 0x1EDA, 0x3DB4, 0x7B68, 0xF6D0},
      {0xB861, 0x60E3, 0xC1C6, 0x93AD, 0x377B, 0x6EF6, 0xDDEC}, {0x45A0, 0x8B40, 0x06A1, 0x0D42, 0x1A84, 0x3508, 0x6A10},
      {0xAA51, 0x4483, 0x8906, 0x022D, 0x045A, 0x08B4, 0x1168}, {0x76B4, 0xED68, 0xCAF1, 0x85C3, 0x1BA7, 0x374E, 0x6E9C},
      {0x3730, 0x6E60, 0xDCC0, 0xA9A1, 0x4363, 0x86C6, 0x1DAD}, {0x3331, 0x6662, 0xCCC4, 0x89A9, 0x0373, 0x06E6, 0x0DCC},
      {0x1021, 0x2042, 0x4084, 0x8108, 0x1231, 0x2462, 0x48C4}};
  if (password.empty()) return u"00000000";
  if (password.size() > 15) password.resize(15);
  std::vector<uint8_t> ch;
  for (char16_t c : password) {
    uint8_t b = static_cast<uint8_t>(c & 0xFF);
    ch.push_back(b ? b : static_cast<uint8_t>(c >> 8));
  }
  size_t n = ch.size();
  uint32_t high = kInitial[n - 1];
  for (size_t i = 0; i < n; ++i)
    for (int bit = 0; bit < 7; ++bit)
      if (ch[i] & (1 << bit)) high ^= kMatrix[15 - n + i][bit];
  uint32_t low = 0;
  auto step = [](uint32_t v) { return ((v >> 14) & 1) | ((v << 1) & 0x7FFF); };
  for (size_t i = n; i-- > 0;) low = step(low) ^ ch[i];
  low = step(low) ^ static_cast<uint32_t>(n) ^ 0xCE4B;
  uint32_t key = (high << 16) | low;
  static const char16_t* hex = u"0123456789ABCDEF";
  std::u16string out;
  for (int i = 0; i < 4; ++i) {
    uint8_t b = static_cast<uint8_t>(key >> (i * 8));
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

Bytes iterated(Algo a, const Bytes& salt, const Bytes& secret, uint32_t spins) {
  Bytes buf = salt;
  buf.insert(buf.end(), secret.begin(), secret.end());
  Bytes h = hash(a, buf);
  for (uint32_t i = 0; i < spins; ++i) {
    Bytes it = h;
    for (int k = 0; k < 4; ++k) it.push_back(static_cast<uint8_t>(i >> (8 * k)));
    h = hash(a, it);
  }
  return h;
}

// MD2, MD4, RIPEMD-128/160 and WHIRLPOOL are not supported: none of the libraries we link offers them.
Algo algo_by_name(std::string_view n) {
  static const std::pair<std::string_view, Algo> kNames[] = {
      {"MD5", Algo::Md5}, {"SHA-1", Algo::Sha1}, {"SHA-256", Algo::Sha256}, {"SHA-384", Algo::Sha384},
      {"SHA-512", Algo::Sha512}};
  for (const auto& [name, algo] : kNames)
    if (brv::ascii_equal_ci(n, name)) return algo;
  return Algo::None;
}

// w:cryptAlgorithmSid values of the hashes above.
Algo algo_by_sid(long sid) {
  switch (sid) {
    case 3: return Algo::Md5;
    case 4: return Algo::Sha1;
    case 12: return Algo::Sha256;
    case 13: return Algo::Sha384;
    case 14: return Algo::Sha512;
    default: return Algo::None;
  }
}

[[noreturn]] void wrong_password() {
  throw Error(5485, ErrorKind::WrongPassword, "The password is incorrect.");
}

}  // namespace

void Document::Unprotect(const std::u16string& password) {
  check();
  if (model_->protection == -1) return;
  pkg::XmlPart* x = model_->related_xml("settings");
  if (!x) {
    model_->protection = -1;
    return;
  }
  const xml::NsMap& ns = x->ns;
  pugi::xml_node root = x->doc.document_element();
  pugi::xml_node dp = xml::child(ns, root, Ns::W, "documentProtection");
  if (dp) {
    auto a = [&](const char* n) { return xml::attr(ns, dp, Ns::W, n).value(); };
    Algo algo = Algo::None;
    Bytes expected, salt;
    uint32_t spins = 0;
    if (*a("hashValue")) {
      algo = algo_by_name(a("algorithmName"));
      expected = base64(a("hashValue"));
      salt = base64(a("saltValue"));
      spins = static_cast<uint32_t>(std::strtoul(a("spinCount"), nullptr, 10));
    } else if (*a("hash")) {
      algo = algo_by_sid(std::strtol(a("cryptAlgorithmSid"), nullptr, 10));
      expected = base64(a("hash"));
      salt = base64(a("salt"));
      spins = static_cast<uint32_t>(std::strtoul(a("cryptSpinCount"), nullptr, 10));
    }
    if (!expected.empty()) {
      if (algo == Algo::None)
        throw Error(5485, ErrorKind::Unsupported, "The password is incorrect: the protection uses an unsupported hash.");
      if (spins > 10'000'000) wrong_password();
      if (sodium_init() < 0) wrong_password();
      // Word reduces the password to its legacy key first; the plain form is the standard's text.
      bool ok = iterated(algo, salt, utf16le(legacy_key(password)), spins) == expected ||
                iterated(algo, salt, utf16le(password), spins) == expected;
      if (!ok) wrong_password();
    }
    root.remove_child(dp);
    model_->package().mark_dirty(model_->related_part("settings"));
    model_->content_changed();
  }
  model_->protection = -1;
}

}  // namespace word
