/*
 * Reads and writes password-encrypted document packages stored inside a compound file, using
 * libgsf for the container, OpenSSL for hashes, AES and HMAC, pugixml for the XML description and
 * libsodium for base64. decrypt_package reads the EncryptionInfo and EncryptedPackage streams,
 * picks the standard or the agile form from the version in the description's first four bytes,
 * checks the password against a stored verifier and decrypts into a DecryptedPackage.
 * encrypt_package always writes the agile form with SHA-512 and AES-256, then builds a compound
 * file with the two streams and the data-space streams. Both directions derive keys the same way:
 * password_hash spins the salted password hash, and digest mixes it with a block key.
 */
#include "word/package/encrypted.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <pugixml.hpp>
#include <sodium.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "word/error.h"
#include "word/package/fetched_digest.h"
#include "word/package/gsf_library.h"

namespace word::pkg {

namespace {

using Bytes = std::string;  // binary data

// The block keys that tell the keys and vectors derived from one hash apart.
constexpr std::string_view kVerifierInputBlock("\xfe\xa7\xd2\x76\x3b\x4b\x9e\x79", 8);
constexpr std::string_view kVerifierValueBlock("\xd7\xaa\x0f\x6d\x30\x61\x34\x4e", 8);
constexpr std::string_view kKeyValueBlock("\x14\x6e\x0b\xe7\xab\xac\xd0\xd6", 8);
constexpr std::string_view kIntegrityKeyBlock("\x5f\xb2\xad\x01\x0c\xb9\xe1\xf6", 8);
constexpr std::string_view kIntegrityValueBlock("\xa0\x67\x7f\x02\xb2\x2c\x84\x33", 8);
constexpr size_t kSegment = 4096;  // the agile form encrypts the package in segments of this size
// Upper bound on the spinCount read from an agile description; a larger value is refused as
// unsupported before any hashing starts.
constexpr uint32_t kMaxSpinCount = 10'000'000;
// Used both to find the password keyEncryptor when reading and, when writing, as its uri and as
// the namespace bound to the p prefix.
constexpr const char* kPasswordEncryptor = "http://schemas.microsoft.com/office/2006/keyEncryptor/password";

// These helpers are [[noreturn]], so functions such as aes and hash_named can end on them without
// a return statement.
[[noreturn]] void wrong_password() {
  throw Error(5408, ErrorKind::WrongPassword, "The password is incorrect. Word cannot open the document.");
}
[[noreturn]] void damaged(const std::string& why) {
  throw Error(5792, ErrorKind::BadFormat, "The file appears to be corrupted: its encryption " + why + ".");
}
[[noreturn]] void unsupported(const std::string& what) {
  throw Error(4198, ErrorKind::Unsupported, "The document is encrypted with " + what + ", which cannot be read.");
}

// Reads a little-endian 32-bit value, and also works as a bounds check: any read past the end
// throws the damaged error. For example, bytes 04 00 04 00 give 0x00040004.
uint32_t le32(std::string_view b, size_t at) {
  if (at + 4 > b.size()) damaged("description is cut short");
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(b[at + i])) << (8 * i);
  return v;
}
// Low word first; both halves go through le32, so both are bounds-checked.
uint64_t le64(std::string_view b, size_t at) {
  return le32(b, at) | (static_cast<uint64_t>(le32(b, at + 4)) << 32);
}
// Appends the value as four little-endian bytes; le32 reads it back.
void put32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
Bytes le32_bytes(uint32_t v) {
  Bytes b;
  put32(b, v);
  return b;
}

// Each UTF-16 code unit is written low byte first, with no byte-order mark and no terminator;
// surrogate pairs pass through as two units.
Bytes utf16le(const std::u16string& text) {
  Bytes out;
  out.reserve(text.size() * 2);
  for (char16_t c : text) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

// A derived key or vector cut to `size` bytes, or filled up with 0x36.
Bytes sized(Bytes b, size_t size) {
  // Example: a 64-byte SHA-512 digest sized to 32 keeps its first 32 bytes, while a 20-byte SHA-1
  // digest sized to 32 gains 12 bytes of 0x36.
  b.resize(size, '\x36');
  return b;
}

// Fills n bytes from OpenSSL's generator and throws on failure instead of returning the
// zero-filled buffer.
Bytes random_bytes(size_t n) {
  Bytes b(n, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(b.data()), static_cast<int>(n)) != 1)
    throw Error(4198, ErrorKind::Other, "No random numbers for the encryption.");
  return b;
}

// ---- Hashes and the cipher ----

struct DigestContext {
  // Owns one EVP_MD_CTX; copying is deleted so the context is freed exactly once.
  DigestContext() : ctx(EVP_MD_CTX_new()) {
    if (!ctx) throw std::bad_alloc();
  }
  ~DigestContext() { EVP_MD_CTX_free(ctx); }
  DigestContext(const DigestContext&) = delete;
  DigestContext& operator=(const DigestContext&) = delete;
  EVP_MD_CTX* ctx;
};

// Hashes the parts as one concatenated input, in the order given; the output is sized to the
// digest's length.
Bytes digest(const EVP_MD* md, std::initializer_list<std::string_view> parts) {
  DigestContext d;
  Bytes out(static_cast<size_t>(EVP_MD_get_size(md)), '\0');
  unsigned int n = 0;
  bool ok = EVP_DigestInit_ex(d.ctx, md, nullptr) == 1;
  for (std::string_view p : parts) ok = ok && EVP_DigestUpdate(d.ctx, p.data(), p.size()) == 1;
  ok = ok && EVP_DigestFinal_ex(d.ctx, reinterpret_cast<unsigned char*>(out.data()), &n) == 1;
  if (!ok) throw Error(4198, ErrorKind::Other, "The hash of the encryption cannot be computed.");
  return out;
}

// The password's hash: the salted hash, hashed again `spins` times with the round's number.
Bytes password_hash(const EVP_MD* builtin, std::string_view salt, const std::u16string& password, uint32_t spins) {
  // H0 = hash(salt || UTF-16LE password), then H(i+1) = hash(LE32(i) || H(i)) for i from 0 to
  // spins-1. A single context is reused, and each round overwrites h in place, which works because
  // h already has the digest's size. Zero spins returns H0.
  const FetchedDigest fetched = fetch_digest(builtin);
  const EVP_MD* md = fetched ? fetched.get() : builtin;  // the built-in one still works, only slower
  Bytes h = digest(md, {salt, utf16le(password)});
  DigestContext d;
  unsigned int n = 0;
  for (uint32_t i = 0; i < spins; ++i) {
    const Bytes round = le32_bytes(i);
    if (EVP_DigestInit_ex(d.ctx, md, nullptr) != 1 || EVP_DigestUpdate(d.ctx, round.data(), 4) != 1 ||
        EVP_DigestUpdate(d.ctx, h.data(), h.size()) != 1 ||
        EVP_DigestFinal_ex(d.ctx, reinterpret_cast<unsigned char*>(h.data()), &n) != 1)
      throw Error(4198, ErrorKind::Other, "The hash of the encryption cannot be computed.");
  }
  return h;
}

// The key size in bytes picks AES-128, -192 or -256; chained picks CBC over ECB. Any other size is
// reported as a damaged file.
const EVP_CIPHER* aes(size_t key_size, bool chained) {
  switch (key_size) {
    case 16: return chained ? EVP_aes_128_cbc() : EVP_aes_128_ecb();
    case 24: return chained ? EVP_aes_192_cbc() : EVP_aes_192_ecb();
    case 32: return chained ? EVP_aes_256_cbc() : EVP_aes_256_ecb();
    default: damaged("key has a wrong size");
  }
}

// AES over whole blocks, without padding; `iv` empty for ECB. `n` must be a multiple of 16.
void crypt(bool encrypt, std::string_view key, std::string_view iv, const char* in, size_t n, char* out) {
  // Padding is turned off, so the output is exactly as long as the input. That only works for
  // whole 16-byte blocks, so partial input is rejected first.
  if (n % 16 != 0) damaged("data does not fill whole blocks");
  struct Context {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~Context() { EVP_CIPHER_CTX_free(ctx); }
  } c;
  int len = 0, last = 0;
  const auto* k = reinterpret_cast<const unsigned char*>(key.data());
  const auto* v = iv.empty() ? nullptr : reinterpret_cast<const unsigned char*>(iv.data());
  bool ok = c.ctx && EVP_CipherInit_ex(c.ctx, aes(key.size(), !iv.empty()), nullptr, k, v, encrypt ? 1 : 0) == 1 &&
            EVP_CIPHER_CTX_set_padding(c.ctx, 0) == 1;
  for (size_t done = 0; ok && done < n;) {
    // EVP_CipherUpdate takes an int length, so large inputs are fed in chunks of at most 2^30
    // bytes; CBC state carries across the chunks.
    const int chunk = static_cast<int>(std::min<size_t>(n - done, 1 << 30));
    ok = EVP_CipherUpdate(c.ctx, reinterpret_cast<unsigned char*>(out + done), &len,
                          reinterpret_cast<const unsigned char*>(in + done), chunk) == 1;
    done += static_cast<size_t>(chunk);
  }
  // With padding off and only whole blocks fed, the final call produces no further bytes.
  ok = ok && EVP_CipherFinal_ex(c.ctx, reinterpret_cast<unsigned char*>(out + n), &last) == 1;
  if (!ok) throw Error(4198, ErrorKind::Other, "The cipher of the encryption failed.");
}

// Allocating form of crypt, with output the same length as data.
Bytes crypt(bool encrypt, std::string_view key, std::string_view iv, std::string_view data) {
  Bytes out(data.size(), '\0');
  crypt(encrypt, key, iv, data.data(), data.size(), out.data());
  return out;
}

// Maps the hashAlgorithm names of a description to OpenSSL digests; any other name is unsupported.
const EVP_MD* hash_named(std::string_view name) {
  if (name == "SHA1" || name == "SHA-1") return EVP_sha1();
  if (name == "SHA256") return EVP_sha256();
  if (name == "SHA384") return EVP_sha384();
  if (name == "SHA512") return EVP_sha512();
  unsupported("the hash " + std::string(name));
}

// ---- The compound file ----

// The compound-file library, opened on first use.
const GsfFunctions& Gsf() {
  // Every libgsf call goes through this table; when the library cannot be had, the reason filled
  // in by ProcessGsfLibrary becomes part of the thrown error.
  std::string why;
  const GsfFunctions* functions = ProcessGsfLibrary(why);
  if (!functions) throw Error(4198, ErrorKind::Other, "Encrypted documents cannot be handled: " + why + ".");
  return *functions;
}

template <typename T>
struct Unref {
  // Deleter for GsfPtr: releases one GObject reference through the loaded library and skips null
  // pointers.
  void operator()(T* p) const {
    if (p) Gsf().g_object_unref(p);
  }
};
template <typename T>
using GsfPtr = std::unique_ptr<T, Unref<T>>;

// Reads the whole stream into memory in 1 MiB steps, after rejecting a negative size or one above
// limit; a short read throws.
Bytes read_stream(GsfInput* stream, uint64_t limit) {
  const GsfFunctions& gsf = Gsf();
  const gsf_off_t size = gsf.gsf_input_size(stream);
  if (size < 0 || static_cast<uint64_t>(size) > limit) damaged("stream is too large");
  Bytes out(static_cast<size_t>(size), '\0');
  for (size_t done = 0; done < out.size();) {
    const size_t n = std::min<size_t>(out.size() - done, 1 << 20);
    if (!gsf.gsf_input_read(stream, n, reinterpret_cast<guint8*>(out.data() + done))) damaged("stream cannot be read");
    done += n;
  }
  return out;
}

struct EncryptedStreams {
  Bytes info, package;
};

std::optional<EncryptedStreams> read_streams(const char* data, size_t size) {
  const GsfFunctions& gsf = Gsf();
  // Opens the caller's bytes as an in-memory compound file; the failure detail in error is freed
  // and only the null result is acted on.
  GsfPtr<GsfInput> input(gsf.gsf_input_memory_new(reinterpret_cast<const guint8*>(data), static_cast<gsf_off_t>(size), FALSE));
  GError* error = nullptr;
  GsfPtr<GsfInfile> ole(gsf.gsf_infile_msole_new(input.get(), &error));
  if (error) gsf.g_error_free(error);
  if (!ole) throw Error(5792, ErrorKind::BadFormat, "The file appears to be corrupted: it is not a readable compound file.");
  GsfPtr<GsfInput> info(gsf.gsf_infile_child_by_name(ole.get(), "EncryptionInfo"));
  GsfPtr<GsfInput> package(gsf.gsf_infile_child_by_name(ole.get(), "EncryptedPackage"));
  // Returns no streams when either one is missing, so the caller can tell an ordinary compound
  // file from an encrypted package.
  if (!info || !package) return std::nullopt;
  // The description is small (certificates make it a few kilobytes); the package is
  // never larger than the file that holds it.
  return EncryptedStreams{read_stream(info.get(), 16 << 20), read_stream(package.get(), size)};
}

// ---- Decryption ----

// The package stream: its size, then the encrypted bytes.
struct PackageStream {
  uint64_t size;
  std::string_view payload;
};

// The first 8 bytes are the plain size as a little-endian 64-bit value; the payload may be longer
// than that because of block padding, but never shorter.
PackageStream package_stream(std::string_view stream) {
  const uint64_t size = le64(stream, 0);
  std::string_view payload = stream.substr(8);
  if (size > payload.size()) damaged("package is shorter than it says");
  return {size, payload};
}

// size is the plain length the caller sees.
DecryptedPackage make_output(uint64_t size) {
  DecryptedPackage out;
  out.size = static_cast<size_t>(size);
  // Room for a whole last block: the cipher writes blocks.
  out.data = std::make_unique<char[]>(out.size + kSegment);
  return out;
}

// The standard form: a binary header, SHA-1 with 50,000 rounds, AES in ECB mode.
DecryptedPackage decrypt_standard(std::string_view info, std::string_view stream, const std::u16string& password) {
  // The flags word is at offset 4. An external module is refused, and AES must be set together
  // with the CryptoAPI flag.
  constexpr uint32_t kCryptoApi = 0x04, kExternal = 0x10, kAes = 0x20;
  const uint32_t flags = le32(info, 4);
  if ((flags & kExternal) != 0) unsupported("an external encryption module");
  if ((flags & kCryptoApi) == 0 || (flags & kAes) == 0) unsupported("RC4");
  // The header length at offset 8 counts the header that starts at offset 12; it must cover at
  // least 32 bytes.
  const uint32_t header_size = le32(info, 8);
  if (header_size < 32 || header_size > info.size()) damaged("header is cut short");
  const std::string_view header = info.substr(12, header_size);
  const uint32_t alg = le32(header, 8), alg_hash = le32(header, 12);
  uint32_t key_bits = le32(header, 16);
  // Only these four cipher values and two hash values are accepted, zero meaning the default.
  if (alg != 0 && alg != 0x660E && alg != 0x660F && alg != 0x6610) unsupported("an unknown cipher");
  if (alg_hash != 0 && alg_hash != 0x8004) unsupported("an unknown hash");
  // A key size of zero is taken as 128 bits.
  if (key_bits == 0) key_bits = 128;
  if (key_bits != 128 && key_bits != 192 && key_bits != 256) damaged("key has a wrong size");
  // After the header come a 4-byte salt size that must be 16, the 16-byte salt, the 16-byte
  // encrypted verifier, a 4-byte field that is skipped, and the 32-byte encrypted verifier hash:
  // 72 bytes from at.
  const size_t at = 12 + static_cast<size_t>(header_size);
  if (le32(info, at) != 16 || at + 4 + 16 + 16 + 4 + 32 > info.size()) damaged("verifier is cut short");
  const std::string_view salt = info.substr(at + 4, 16);
  const std::string_view verifier = info.substr(at + 20, 16);
  const std::string_view verifier_hash = info.substr(at + 40, 32);

  const EVP_MD* sha1 = EVP_sha1();
  // The spun password hash is hashed once more with block number 0 as a 4-byte value.
  const Bytes final_hash = digest(sha1, {password_hash(sha1, salt, password, 50'000), le32_bytes(0)});
  // The 20-byte SHA-1 hash is XORed into two 64-byte buffers of 0x36 and 0x5c. Their hashes joined
  // give 40 bytes, cut to 16, 24 or 32 for 128, 192 or 256 bits.
  Bytes inner(64, '\x36'), outer(64, '\x5c');
  for (size_t i = 0; i < final_hash.size(); ++i) {
    inner[i] = static_cast<char>(inner[i] ^ final_hash[i]);
    outer[i] = static_cast<char>(outer[i] ^ final_hash[i]);
  }
  const Bytes key = (digest(sha1, {inner}) + digest(sha1, {outer})).substr(0, key_bits / 8);
  const Bytes plain_verifier = crypt(false, key, {}, verifier);
  const Bytes plain_hash = crypt(false, key, {}, verifier_hash);
  // The verifier hash decrypts to 32 bytes; only its first 20, a SHA-1 digest, are compared with
  // the hash of the decrypted verifier. A mismatch means the wrong password.
  if (plain_hash.substr(0, 20) != digest(sha1, {plain_verifier})) wrong_password();

  const PackageStream p = package_stream(stream);
  DecryptedPackage out = make_output(p.size);
  // Example: a 130-byte payload has 128 bytes of whole blocks, enough for a package of up to 128
  // bytes.
  const size_t whole = p.payload.size() / 16 * 16;
  if (whole < p.size) damaged("package is shorter than it says");
  // Whole blocks up to the package's end; what follows it in the stream is padding.
  const size_t needed = std::min(whole, static_cast<size_t>((p.size + 15) / 16 * 16));
  crypt(false, key, {}, p.payload.data(), needed, out.data.get());
  return out;
}

// One set of the agile form's parameters (of the key data or of the password's key).
struct AgileParams {
  // md and hash_size come from hashAlgorithm; the sizes are in bytes, and salt_size may be below
  // the salt's decoded length.
  const EVP_MD* md = nullptr;
  size_t hash_size = 0, block_size = 0, key_size = 0, salt_size = 0;
  Bytes salt;
};

// Drops any namespace prefix, so p:encryptedKey matches encryptedKey whatever prefix the document
// binds.
std::string_view local_name(const pugi::xml_node& n) {
  std::string_view name = n.name();
  const size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Returns the first child with that local name, or an empty node; pugixml lookups on an empty node
// give empty nodes again, so chained calls need no checks in between.
pugi::xml_node child(const pugi::xml_node& parent, std::string_view name) {
  for (pugi::xml_node c : parent.children())
    if (local_name(c) == name) return c;
  return {};
}

// The decoded length never exceeds the text length, so a buffer as long as the text is enough;
// whitespace is skipped. An empty or invalid value throws.
Bytes base64(const pugi::xml_node& n, const char* attribute) {
  const std::string_view text = n.attribute(attribute).as_string();
  Bytes out(text.size(), '\0');
  size_t len = 0;
  if (text.empty() ||
      sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), " \t\r\n",
                        &len, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
    damaged("description has a bad value of " + std::string(attribute));
  out.resize(len);
  return out;
}

// Accepts only AES in CBC mode with 16-byte blocks, a 16-, 24- or 32-byte key and a hashSize that
// matches the named hash. saltSize defaults to the decoded salt's length and may not exceed it.
AgileParams agile_params(const pugi::xml_node& n) {
  if (std::string_view(n.attribute("cipherAlgorithm").as_string()) != "AES")
    unsupported(std::string("the cipher ") + n.attribute("cipherAlgorithm").as_string());
  if (std::string_view(n.attribute("cipherChaining").as_string()) != "ChainingModeCBC")
    unsupported(std::string("the chaining ") + n.attribute("cipherChaining").as_string());
  AgileParams p;
  p.md = hash_named(n.attribute("hashAlgorithm").as_string());
  p.hash_size = static_cast<size_t>(EVP_MD_get_size(p.md));
  p.block_size = n.attribute("blockSize").as_uint();
  p.key_size = n.attribute("keyBits").as_uint() / 8;
  p.salt = base64(n, "saltValue");
  p.salt_size = n.attribute("saltSize").as_uint(static_cast<unsigned>(p.salt.size()));
  if (p.block_size != 16) damaged("block size is wrong");
  if (p.key_size != 16 && p.key_size != 24 && p.key_size != 32) damaged("key has a wrong size");
  if (n.attribute("hashSize").as_uint() != p.hash_size) damaged("hash size is wrong");
  if (p.salt.empty() || p.salt_size == 0 || p.salt_size > p.salt.size()) damaged("salt is wrong");
  return p;
}

// The vector of the package's segment or integrity block `block`.
Bytes data_iv(const AgileParams& data, std::string_view block) {
  // Example: segment 2 uses the block 02 00 00 00, so its vector is the first 16 bytes of
  // hash(keyData salt || 02 00 00 00).
  return sized(digest(data.md, {data.salt, block}), data.block_size);
}

// The agile form: an XML description, keys derived with the named hash, AES in CBC mode,
// and an HMAC over the encrypted package.
DecryptedPackage decrypt_agile(std::string_view info, std::string_view stream, const std::u16string& password) {
  pugi::xml_document doc;
  // Skips the 4-byte version and the next 4-byte field; the XML starts at offset 8.
  const std::string_view xml = info.substr(8);
  if (!doc.load_buffer(xml.data(), xml.size())) damaged("description is not XML");
  const pugi::xml_node encryption = child(doc, "encryption");
  const pugi::xml_node key_data = child(encryption, "keyData");
  pugi::xml_node key;
  // If several password encryptors match, the loop keeps the last one's encryptedKey.
  for (pugi::xml_node e : child(encryption, "keyEncryptors").children())
    if (local_name(e) == "keyEncryptor" && std::string_view(e.attribute("uri").as_string()) == kPasswordEncryptor)
      key = child(e, "encryptedKey");
  if (!key_data) damaged("description has no key data");
  if (!key) unsupported("a certificate and no password");
  const AgileParams data = agile_params(key_data);
  const AgileParams pk = agile_params(key);
  // A missing spinCount reads as 0, which leaves only the salted hash.
  const uint32_t spins = key.attribute("spinCount").as_uint();
  if (spins > kMaxSpinCount) unsupported("more hash rounds than are accepted");

  // Each of the three values under encryptedKey has its own key: the spun hash joined to a block
  // key, sized to keyBits. All three share the salt as vector.
  const Bytes hash = password_hash(pk.md, pk.salt, password, spins);
  const auto key_for = [&](std::string_view block) { return sized(digest(pk.md, {hash, block}), pk.key_size); };
  const Bytes iv = sized(pk.salt, pk.block_size);
  Bytes input = crypt(false, key_for(kVerifierInputBlock), iv, base64(key, "encryptedVerifierHashInput"));
  Bytes value = crypt(false, key_for(kVerifierValueBlock), iv, base64(key, "encryptedVerifierHashValue"));
  // The decrypted values are padded to whole blocks, so they are cut to saltSize and hashSize
  // before comparing. For SHA-1 the 32 decrypted bytes become 20.
  if (input.size() < pk.salt_size || value.size() < pk.hash_size) damaged("verifier is cut short");
  input.resize(pk.salt_size);
  value.resize(pk.hash_size);
  if (value != digest(pk.md, {input})) wrong_password();
  // The decrypted secret is the keyData key for the package and integrity values, cut to keyData's
  // key size.
  Bytes secret = crypt(false, key_for(kKeyValueBlock), iv, base64(key, "encryptedKeyValue"));
  if (secret.size() < data.key_size) damaged("key is cut short");
  secret.resize(data.key_size);

  // The HMAC proves the package is the one that was encrypted.
  const pugi::xml_node integrity = child(encryption, "dataIntegrity");
  // Without a dataIntegrity element no check is made. When it is present, the HMAC covers the
  // whole raw stream, including its 8-byte size prefix.
  if (integrity) {
    Bytes hmac_key = crypt(false, secret, data_iv(data, kIntegrityKeyBlock), base64(integrity, "encryptedHmacKey"));
    Bytes hmac = crypt(false, secret, data_iv(data, kIntegrityValueBlock), base64(integrity, "encryptedHmacValue"));
    if (hmac_key.size() < data.hash_size || hmac.size() < data.hash_size) damaged("integrity check is cut short");
    hmac_key.resize(data.hash_size);
    hmac.resize(data.hash_size);
    // The buffer is sized for any digest and then cut to the length HMAC reports.
    Bytes computed(EVP_MAX_MD_SIZE, '\0');
    unsigned int n = 0;
    if (!HMAC(data.md, hmac_key.data(), static_cast<int>(hmac_key.size()),
              reinterpret_cast<const unsigned char*>(stream.data()), stream.size(),
              reinterpret_cast<unsigned char*>(computed.data()), &n))
      throw Error(4198, ErrorKind::Other, "The integrity of the encrypted package cannot be checked.");
    computed.resize(n);
    if (computed != hmac) damaged("integrity check fails (the package was changed)");
  }

  const PackageStream p = package_stream(stream);
  DecryptedPackage out = make_output(p.size);
  // Each 4096-byte segment restarts CBC with its own vector. Example: size 5000 gives segment 0 at
  // 0 and segment 1 at 4096; the second needs 904 bytes, so 912 whole-block bytes must remain in
  // the payload.
  for (uint64_t at = 0, segment = 0; at < p.size; at += kSegment, ++segment) {
    // Rounds the bytes available for this segment down to whole blocks.
    const size_t n = std::min<size_t>(kSegment, p.payload.size() - static_cast<size_t>(at)) / 16 * 16;
    if (n < std::min<uint64_t>(kSegment, p.size - at)) damaged("package is shorter than it says");
    crypt(false, secret, data_iv(data, le32_bytes(static_cast<uint32_t>(segment))), p.payload.data() + at, n,
          out.data.get() + at);
  }
  return out;
}

// ---- Encryption ----

std::string base64_text(std::string_view b) {
  // libsodium writes a NUL-terminated text into a buffer sized for it; the resize drops the
  // terminator and the room after it.
  std::string out(sodium_base64_ENCODED_LEN(b.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(b.data()), b.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(std::strlen(out.c_str()));
  return out;
}

// A text as the data spaces write it: its length in bytes, UTF-16 and padding to four bytes.
void put_text(Bytes& out, const std::u16string& text) {
  // Example: a 3-character text is written as the length 6, six bytes and two zero bytes of
  // padding.
  const Bytes b = utf16le(text);
  put32(out, static_cast<uint32_t>(b.size()));
  out += b;
  out.append((4 - b.size() % 4) % 4, '\0');
}

void put_versions(Bytes& out) {
  // Three 4-byte values of 1.
  for (int i = 0; i < 3; ++i) put32(out, 1);  // reader, updater and writer version 1.0
}

// path lists storage names from the DataSpaces root, with the stream's own name last.
struct DataSpaceStream {
  std::vector<const char*> path;  // storages, then the stream
  Bytes bytes;
};

// The data spaces that tell a reader the package is behind the encryption transform.
std::vector<DataSpaceStream> data_spaces() {
  // Four streams: the version, the map of the package to its data space, the data space's
  // transform list and the transform's description.
  std::vector<DataSpaceStream> out;
  Bytes version;
  put_text(version, u"Microsoft.Container.DataSpaces");
  put_versions(version);
  out.push_back({{"Version"}, version});

  Bytes entry;
  put32(entry, 1);  // one reference component:
  put32(entry, 0);  // a stream
  put_text(entry, u"EncryptedPackage");
  put_text(entry, u"StrongEncryptionDataSpace");
  Bytes map;
  put32(map, 8);  // header length
  put32(map, 1);  // one entry
  // The entry's length field counts its own four bytes as well.
  put32(map, static_cast<uint32_t>(entry.size() + 4));
  map += entry;
  out.push_back({{"DataSpaceMap"}, map});

  Bytes definition;
  put32(definition, 8);
  put32(definition, 1);
  put_text(definition, u"StrongEncryptionTransform");
  out.push_back({{"DataSpaceInfo", "StrongEncryptionDataSpace"}, definition});

  Bytes id;
  put_text(id, u"{FF9A3F03-56EF-4613-BDD5-5A41C1D07246}");
  Bytes primary;
  // Example: the 38-character id is written as 4 + 76 bytes, so this field is 88.
  put32(primary, static_cast<uint32_t>(8 + id.size()));  // the header up to the transform's name
  put32(primary, 1);  // an encryption transform
  primary += id;
  put_text(primary, u"Microsoft.Container.EncryptionTransform");
  put_versions(primary);
  put32(primary, 0);  // no encryption name
  put32(primary, 0);  // block size
  put32(primary, 0);  // cipher mode
  put32(primary, 4);  // reserved
  // Names are passed to libgsf as written, including the leading 0x06 byte.
  out.push_back({{"TransformInfo", "StrongEncryptionTransform", "\x06Primary"}, primary});
  return out;
}

// Creates a stream under parent, writes all bytes and closes it; any failing step throws, and the
// GsfPtr drops the reference afterwards.
void write_child(GsfOutfile* parent, const char* name, std::string_view bytes) {
  const GsfFunctions& gsf = Gsf();
  GsfPtr<GsfOutput> child(gsf.gsf_outfile_new_child(parent, name, FALSE));
  if (!child || !gsf.gsf_output_write(child.get(), bytes.size(), reinterpret_cast<const guint8*>(bytes.data())) ||
      !gsf.gsf_output_close(child.get()))
    throw Error(4198, ErrorKind::Other, "The encrypted document cannot be written.");
}

// The streams are written in order: EncryptionInfo, EncryptedPackage, then the DataSpaces storage
// and everything under it.
Bytes compound_file(std::string_view info, std::string_view package) {
  const GsfFunctions& gsf = Gsf();
  GsfPtr<GsfOutput> memory(gsf.gsf_output_memory_new());
  GsfPtr<GsfOutfile> ole(gsf.gsf_outfile_msole_new(memory.get()));
  if (!ole) throw Error(4198, ErrorKind::Other, "The encrypted document cannot be written.");
  write_child(ole.get(), "EncryptionInfo", info);
  write_child(ole.get(), "EncryptedPackage", package);
  {
    GsfPtr<GsfOutput> spaces(gsf.gsf_outfile_new_child(ole.get(), "\x06" "DataSpaces", TRUE));
    auto* root = reinterpret_cast<GsfOutfile*>(spaces.get());
    // Keyed by path, so a storage shared by several streams is created only once. Closing in
    // reverse closes a child storage before its parent.
    std::vector<std::pair<std::string, GsfPtr<GsfOutput>>> storages;  // opened once, closed in reverse
    for (const DataSpaceStream& s : data_spaces()) {
      GsfOutfile* parent = root;
      std::string path;
      for (size_t i = 0; i + 1 < s.path.size(); ++i) {
        path += std::string("/") + s.path[i];
        auto it = std::find_if(storages.begin(), storages.end(), [&](const auto& e) { return e.first == path; });
        if (it == storages.end()) {
          storages.emplace_back(path, GsfPtr<GsfOutput>(gsf.gsf_outfile_new_child(parent, s.path[i], TRUE)));
          it = storages.end() - 1;
        }
        parent = reinterpret_cast<GsfOutfile*>(it->second.get());
      }
      write_child(parent, s.path.back(), s.bytes);
    }
    for (auto it = storages.rbegin(); it != storages.rend(); ++it) gsf.gsf_output_close(it->second.get());
    gsf.gsf_output_close(spaces.get());
  }
  // Closing the compound file finishes the layout in memory; the bytes are copied out while memory
  // still holds its reference.
  if (!gsf.gsf_output_close(reinterpret_cast<GsfOutput*>(ole.get())))
    throw Error(4198, ErrorKind::Other, "The encrypted document cannot be written.");
  const guint8* bytes = gsf.gsf_output_memory_get_bytes(reinterpret_cast<GsfOutputMemory*>(memory.get()));
  const gsf_off_t size = gsf.gsf_output_size(memory.get());
  return Bytes(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
}

}  // namespace

bool is_compound_file(std::string_view head) {
  // True when the first 8 bytes equal the compound-file signature; shorter input is never a match.
  return head.size() >= 8 && head.substr(0, 8) == std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
}

std::optional<DecryptedPackage> decrypt_package(const char* data, size_t size, const std::u16string& password) {
  std::optional<EncryptedStreams> streams = read_streams(data, size);
  if (!streams) return std::nullopt;
  const std::string_view info = streams->info;
  // The low 16 bits are the major version and the high 16 the minor. For example, 0x00040004 is
  // 4.4, the agile form, and 0x00020003 is 3.2, the standard form.
  const uint32_t version = le32(info, 0);
  const uint16_t major = version & 0xFFFF, minor = static_cast<uint16_t>(version >> 16);
  if (major == 4 && minor == 4) return decrypt_agile(info, streams->package, password);
  if ((major == 2 || major == 3 || major == 4) && minor == 2) return decrypt_standard(info, streams->package, password);
  if ((major == 3 || major == 4) && minor == 3) unsupported("an extensible encryption");
  // Any version not handled above is taken as damage.
  damaged("version is unknown");
}

std::string encrypt_package(std::string_view package, const std::u16string& password) {
  // Settings for every new file: SHA-512, 100,000 rounds, 16-byte salts, a 32-byte data key and a
  // 64-byte HMAC key.
  constexpr uint32_t kSpins = 100'000;
  const EVP_MD* md = EVP_sha512();
  const Bytes data_salt = random_bytes(16), key_salt = random_bytes(16), secret = random_bytes(32);
  const Bytes verifier = random_bytes(16), hmac_key = random_bytes(64);
  const Bytes hash = password_hash(md, key_salt, password, kSpins);
  const auto key_for = [&](std::string_view block) { return sized(digest(md, {hash, block}), 32); };
  const auto iv_for = [&](std::string_view block) { return sized(digest(md, {data_salt, block}), 16); };

  Bytes stream;
  stream.reserve(8 + package.size() + kSegment);
  // The 64-bit size as two little-endian halves, matching le64 in package_stream.
  put32(stream, static_cast<uint32_t>(package.size() & 0xFFFFFFFF));
  put32(stream, static_cast<uint32_t>(static_cast<uint64_t>(package.size()) >> 32));
  Bytes block;
  // Each segment is padded with zeros to whole blocks. Example: 5000 bytes give segments of 4096
  // and 904 bytes, the second padded to 912, so the stream is 8 + 4096 + 912 = 5016 bytes.
  for (size_t at = 0, segment = 0; at < package.size(); at += kSegment, ++segment) {
    block.assign(package.substr(at, kSegment));
    block.resize((block.size() + 15) / 16 * 16, '\0');
    stream += crypt(true, secret, iv_for(le32_bytes(static_cast<uint32_t>(segment))), block);
  }
  // The HMAC covers the stream with its size prefix, the same bytes decrypt_agile checks.
  Bytes hmac(EVP_MAX_MD_SIZE, '\0');
  unsigned int n = 0;
  if (!HMAC(md, hmac_key.data(), static_cast<int>(hmac_key.size()), reinterpret_cast<const unsigned char*>(stream.data()),
            stream.size(), reinterpret_cast<unsigned char*>(hmac.data()), &n))
    throw Error(4198, ErrorKind::Other, "The integrity of the encrypted package cannot be computed.");
  hmac.resize(n);

  // The 16-byte key salt is already 16 bytes long, so it serves as the vector unchanged.
  const Bytes key_salt_iv = sized(key_salt, 16);
  // Shared by keyData and encryptedKey; these values pass the checks in agile_params.
  const std::string params =
      " blockSize=\"16\" keyBits=\"256\" hashSize=\"64\" cipherAlgorithm=\"AES\" cipherChaining=\"ChainingModeCBC\""
      " hashAlgorithm=\"SHA512\"";
  // Each encrypted value is a whole number of blocks, as crypt requires: the 16-byte verifier, its
  // 64-byte hash, the 32-byte secret, the 64-byte HMAC key and the 64-byte HMAC.
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
      "<encryption xmlns=\"http://schemas.microsoft.com/office/2006/encryption\" "
      "xmlns:p=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\">"
      "<keyData saltSize=\"16\"" + params + " saltValue=\"" + base64_text(data_salt) + "\"/>"
      "<dataIntegrity encryptedHmacKey=\"" + base64_text(crypt(true, secret, iv_for(kIntegrityKeyBlock), hmac_key)) +
      "\" encryptedHmacValue=\"" + base64_text(crypt(true, secret, iv_for(kIntegrityValueBlock), hmac)) + "\"/>"
      "<keyEncryptors><keyEncryptor uri=\"" + kPasswordEncryptor + "\">"
      "<p:encryptedKey spinCount=\"" + std::to_string(kSpins) + "\" saltSize=\"16\"" + params +
      " saltValue=\"" + base64_text(key_salt) + "\" encryptedVerifierHashInput=\"" +
      base64_text(crypt(true, key_for(kVerifierInputBlock), key_salt_iv, verifier)) +
      "\" encryptedVerifierHashValue=\"" +
      base64_text(crypt(true, key_for(kVerifierValueBlock), key_salt_iv, digest(md, {verifier}))) +
      "\" encryptedKeyValue=\"" + base64_text(crypt(true, key_for(kKeyValueBlock), key_salt_iv, secret)) +
      "\"/></keyEncryptor></keyEncryptors></encryption>";
  Bytes info;
  // The 4-byte value 0x40 follows; decrypt_agile skips both values through info.substr(8).
  put32(info, 0x00040004);  // version 4.4: the agile form
  put32(info, 0x40);
  info += xml;
  return compound_file(info, stream);
}

}  // namespace word::pkg
