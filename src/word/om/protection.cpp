// Document.Unprotect: checks the password against w:documentProtection.
#include <openssl/evp.h>
#include <sodium.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/strings.h"
#include "word/error.h"
#include "word/om/document.h"
#include "word/om/internal.h"
#include "word/package/fetched_digest.h"

namespace word {

using xml::Ns;

namespace {

using Bytes = std::vector<uint8_t>;

// The hash families the check can compute. None stands for a name or identifier missing from the
// tables below, and Unprotect rejects it as Unsupported before any hashing.
enum class Algo { None, Md5, Sha1, Sha256, Sha384, Sha512 };

// None yields nullptr. Unprotect never hashes with None, because it throws first.
const EVP_MD* digest_of(Algo a) {
  switch (a) {
    case Algo::Md5: return EVP_md5();
    case Algo::Sha1: return EVP_sha1();
    case Algo::Sha256: return EVP_sha256();
    case Algo::Sha384: return EVP_sha384();
    case Algo::Sha512: return EVP_sha512();
    default: return nullptr;
  }
}

// Decodes the standard base64 alphabet and skips spaces, CR, LF and tabs. A null text reads as
// empty, and a failed decode returns an empty vector, so Unprotect treats a malformed hash like an
// absent one. The output buffer sized to the input always suffices, since decoded bytes never
// outnumber encoded characters.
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

// Writes each UTF-16 unit low byte first, which is the byte form the hashes consume; u"A" gives
// {0x41, 0x00}.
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
  // An empty password gives eight zero digits without touching the tables, since kInitial[n - 1]
  // would index below zero.
  if (password.empty()) return u"00000000";
  // Only the first 15 characters count, one per table row, so a longer password keys the same as
  // its 15-character prefix.
  if (password.size() > 15) password.resize(15);
  std::vector<uint8_t> ch;
  for (char16_t c : password) {
    // Each character becomes one byte: its low byte, or its high byte when the low byte is zero.
    uint8_t b = static_cast<uint8_t>(c & 0xFF);
    ch.push_back(b ? b : static_cast<uint8_t>(c >> 8));
  }
  size_t n = ch.size();
  // The high half starts from the entry for the length. Each set bit among the low seven bits of
  // character i then XORs in a row of kMatrix, and the rows are aligned to end at the last one;
  // for n = 3 the characters use rows 12, 13 and 14.
  uint32_t high = kInitial[n - 1];
  for (size_t i = 0; i < n; ++i)
    for (int bit = 0; bit < 7; ++bit)
      if (ch[i] & (1 << bit)) high ^= kMatrix[15 - n + i][bit];
  uint32_t low = 0;
  // step rotates a 15-bit value left by one, and bit 14 wraps round to bit 0.
  auto step = [](uint32_t v) { return ((v >> 14) & 1) | ((v << 1) & 0x7FFF); };
  // The low half takes the characters from last to first with a rotation before each, then one
  // more rotation mixed with the length.
  for (size_t i = n; i-- > 0;) low = step(low) ^ ch[i];
  low = step(low) ^ static_cast<uint32_t>(n) ^ 0xCE4B;
  uint32_t key = (high << 16) | low;
  static const char16_t* hex = u"0123456789ABCDEF";
  std::u16string out;
  // Four bytes are written, lowest first, each as two uppercase digits, so key 0x12345678 gives
  // "78563412".
  for (int i = 0; i < 4; ++i) {
    uint8_t b = static_cast<uint8_t>(key >> (i * 8));
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

// This shares its error code with wrong_password; the Unsupported kind tells a hash this code
// cannot compute apart from a wrong password.
[[noreturn]] void unsupported_hash() {
  throw Error(5485, ErrorKind::Unsupported, "The password is incorrect: the protection uses an unsupported hash.");
}

// The salted hash, hashed again `spins` times with the round's number after it. One
// context serves every round: documents commonly ask for 100,000 of them.
Bytes iterated(Algo a, const Bytes& salt, const Bytes& secret, uint32_t spins) {
  // A null digest or a failed context allocation reports Unsupported rather than a wrong password.
  const pkg::FetchedDigest fetched = pkg::fetch_digest(digest_of(a));
  const EVP_MD* md = fetched.get();
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!md || !ctx) unsupported_hash();
  // h is sized for the digest (32 bytes for SHA-256) and is both the input and the output of every
  // later round.
  Bytes h(static_cast<size_t>(EVP_MD_get_size(md)));
  unsigned int n = 0;
  auto round = [&](const Bytes& first, const uint8_t* second, size_t size) {
    // A digest the library refuses (MD5 under a FIPS configuration) is one we do not offer.
    if (EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1 || EVP_DigestUpdate(ctx.get(), first.data(), first.size()) != 1 ||
        EVP_DigestUpdate(ctx.get(), second, size) != 1 || EVP_DigestFinal_ex(ctx.get(), h.data(), &n) != 1)
      unsupported_hash();
  };
  // The first round hashes salt then secret. Round i hashes the previous digest then i as four
  // little-endian bytes, so a spin count of 0 returns the salted hash alone.
  round(salt, secret.data(), secret.size());
  for (uint32_t i = 0; i < spins; ++i) {
    const uint8_t counter[4] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i >> 16),
                                static_cast<uint8_t>(i >> 24)};
    round(h, counter, sizeof counter);  // the update has read h before the final writes it
  }
  return h;
}

// MD2, MD4, RIPEMD-128/160 and WHIRLPOOL are not supported: OpenSSL lacks some of them and
// keeps the others in its legacy provider, which we do not load.
Algo algo_by_name(std::string_view n) {
  // Matching ignores ASCII case, so "sha-256" matches. An empty or unlisted name gives None.
  static const std::pair<std::string_view, Algo> kNames[] = {
      {"MD5", Algo::Md5}, {"SHA-1", Algo::Sha1}, {"SHA-256", Algo::Sha256}, {"SHA-384", Algo::Sha384},
      {"SHA-512", Algo::Sha512}};
  for (const auto& [name, algo] : kNames)
    if (brv::ascii_equal_ci(n, name)) return algo;
  return Algo::None;
}

// w:cryptAlgorithmSid values of the hashes above.
Algo algo_by_sid(long sid) {
  // Unlisted identifiers map to None, and so does non-numeric text, which strtol reads as 0.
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

// A protection of -1 means already unprotected, so a repeat call returns at once. Without a
// settings part there is nothing to check, and the document simply becomes unprotected.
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
    // The standard's named-algorithm attributes are read when hashValue is present; otherwise the
    // older attributes with a numeric identifier are read. When both sets appear, hashValue wins.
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
    // With no hash, or one that fails to decode, the element is removed without checking the
    // password.
    if (!expected.empty()) {
      if (algo == Algo::None) unsupported_hash();
      // The cap bounds the work a document can demand; a larger count is reported as a wrong
      // password and is never computed.
      if (spins > 10'000'000) wrong_password();
      // Word reduces the password to its legacy key first; the plain form is the standard's text.
      bool ok = iterated(algo, salt, utf16le(legacy_key(password)), spins) == expected ||
                iterated(algo, salt, utf16le(password), spins) == expected;
      if (!ok) wrong_password();
    }
    // This runs only after the password passed or no hash was set. The settings part is marked
    // dirty so it is written again.
    root.remove_child(dp);
    model_->package().mark_dirty(model_->related_part("settings"));
    model_->content_changed();
  }
  // This is reached even when settings has no documentProtection element, and it leaves the
  // document unprotected.
  model_->protection = -1;
}

}  // namespace word
