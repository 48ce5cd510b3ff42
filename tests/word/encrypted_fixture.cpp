/*
 * Builds password-encrypted .docx fixtures and Word editing-protection XML for tests, using
 * OpenSSL for hashing and AES, libsodium for base64 and libgsf to wrap the result in an OLE
 * compound file. encrypt_docx chooses the agile or standard path. Each path derives keys from a
 * salted, repeatedly hashed UTF-16LE password and encrypts the package behind an 8-byte size
 * prefix. Each then passes an EncryptionInfo blob and the EncryptedPackage stream to compound. The
 * agile path also writes an HMAC over the encrypted stream and describes every parameter in XML,
 * while protection_settings uses its own round order and a fixed salt.
 */
#include "word/encrypted_fixture.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <sodium.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace brv::test {

namespace {

using Buf = std::vector<unsigned char>;

Buf buf(const std::string& s) { return Buf(s.begin(), s.end()); }
Buf cat(Buf a, const Buf& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// Little-endian 32-bit encoding: 0x01020304 becomes bytes 04 03 02 01.
Buf u32(uint32_t v) { return {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                              static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)}; }
Buf random_buf(size_t n) {
  Buf b(n);
  RAND_bytes(b.data(), static_cast<int>(n));
  return b;
}
// Truncates or extends with 0x36 bytes to exactly n; a 20-byte SHA-1 hash fitted to a 32-byte
// AES-256 key gains twelve 0x36 bytes.
Buf fit(Buf b, size_t n) {
  b.resize(n, 0x36);
  return b;
}

// Any name other than the first three, including a misspelt one, falls through to SHA-512.
const EVP_MD* md_of(const std::string& name) {
  if (name == "SHA1") return EVP_sha1();
  if (name == "SHA256") return EVP_sha256();
  if (name == "SHA384") return EVP_sha384();
  return EVP_sha512();
}

Buf hash(const EVP_MD* md, const Buf& data) {
  Buf out(EVP_MAX_MD_SIZE);
  unsigned int n = 0;
  EVP_Digest(data.data(), data.size(), out.data(), &n, md, nullptr);
  out.resize(n);
  return out;
}

// The password becomes UTF-16LE bytes, is hashed once behind the salt, then each round i rehashes
// the 4-byte little-endian i followed by the previous hash; spins of zero returns the single
// salted hash.
Buf spun_hash(const EVP_MD* md, const Buf& salt, const std::u16string& password, unsigned spins) {
  Buf pw;
  for (char16_t c : password) {
    pw.push_back(static_cast<unsigned char>(c));
    pw.push_back(static_cast<unsigned char>(c >> 8));
  }
  Buf h = hash(md, cat(salt, pw));
  for (unsigned i = 0; i < spins; ++i) h = hash(md, cat(u32(i), h));
  return h;
}

// AES without padding; an empty iv means ECB. Pads the input with zeros to whole blocks.
Buf aes_encrypt(const Buf& key, const Buf& iv, Buf data) {
  // Rounds the length up to 16-byte blocks, so 20 bytes are encrypted as 32 and 808 as 816, and
  // the output length is always the padded length.
  data.resize((data.size() + 15) / 16 * 16, 0);
  // The cipher name comes from the key length, so a 24-byte key selects AES-192-CBC, or
  // AES-192-ECB when no IV is given.
  const std::string name =
      "AES-" + std::to_string(key.size() * 8) + (iv.empty() ? "-ECB" : "-CBC");
  EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, name.c_str(), nullptr);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  Buf out(data.size() + 16);
  int n = 0, last = 0;
  EVP_EncryptInit_ex(ctx, cipher, nullptr, key.data(), iv.empty() ? nullptr : iv.data());
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  EVP_EncryptUpdate(ctx, out.data(), &n, data.data(), static_cast<int>(data.size()));
  EVP_EncryptFinal_ex(ctx, out.data() + n, &last);
  EVP_CIPHER_CTX_free(ctx);
  EVP_CIPHER_free(cipher);
  out.resize(static_cast<size_t>(n + last));
  return out;
}

std::string b64(const Buf& b) {
  // The encoded length includes a terminating zero, which the resize below cuts off.
  std::string out(sodium_base64_ENCODED_LEN(b.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), b.data(), b.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.find('\0'));
  return out;
}

// An 8-byte little-endian length in front of the encrypted stream; 5000 gives 88 13 00 00 00 00 00
// 00.
Buf size_prefix(size_t n) { return cat(u32(static_cast<uint32_t>(n)), u32(static_cast<uint32_t>(uint64_t(n) >> 32))); }

std::string compound(const Buf& info, const Buf& package) {
  gsf_init();
  GsfOutput* memory = gsf_output_memory_new();
  GsfOutfile* ole = gsf_outfile_msole_new(memory);
  // Both streams are written at the root of the compound file, each child closed and released
  // before the next is made.
  for (const auto& [name, bytes] : {std::pair<const char*, const Buf*>{"EncryptionInfo", &info},
                                    {"EncryptedPackage", &package}}) {
    GsfOutput* child = gsf_outfile_new_child(ole, name, FALSE);
    gsf_output_write(child, bytes->size(), bytes->data());
    gsf_output_close(child);
    g_object_unref(child);
  }
  // The outfile is closed before the memory output is read so that the compound file is fully
  // written into memory first.
  gsf_output_close(reinterpret_cast<GsfOutput*>(ole));
  const guint8* data = gsf_output_memory_get_bytes(reinterpret_cast<GsfOutputMemory*>(memory));
  std::string out(reinterpret_cast<const char*>(data), static_cast<size_t>(gsf_output_size(memory)));
  g_object_unref(ole);
  g_object_unref(memory);
  return out;
}

std::string agile(const Buf& package, const std::u16string& password, const Encryption& how) {
  const EVP_MD* md = md_of(how.hash);
  // key_size is key_bits / 8, so 256 bits gives 32 bytes; hash_size is the digest length, 64 for
  // SHA-512.
  const size_t hash_size = static_cast<size_t>(EVP_MD_get_size(md)), key_size = static_cast<size_t>(how.key_bits) / 8;
  const Buf key_salt = random_buf(16), data_salt = random_buf(16), secret = random_buf(key_size);
  const Buf verifier = random_buf(16), hmac_key = random_buf(hash_size);
  const Buf h = spun_hash(md, key_salt, password, how.spin_count);
  // key derives an encryption key from the spun password hash and an 8-byte block, and iv derives
  // a 16-byte IV from the data salt and a block.
  auto key = [&](std::initializer_list<unsigned char> block) { return fit(hash(md, cat(h, Buf(block))), key_size); };
  auto iv = [&](const Buf& block) { return fit(hash(md, cat(data_salt, block)), 16); };

  Buf stream = size_prefix(package.size());
  // Encrypts the package in 4096-byte segments, each with a fresh IV from its index; a 9000-byte
  // package gives segments 0 and 1 of 4096 bytes and segment 2 of 808 bytes, padded to 816.
  for (size_t at = 0, i = 0; at < package.size(); at += 4096, ++i) {
    const Buf part(package.begin() + static_cast<long>(at),
                   package.begin() + static_cast<long>(std::min(package.size(), at + 4096)));
    stream = cat(stream, aes_encrypt(secret, iv(u32(static_cast<uint32_t>(i))), part));
  }
  Buf mac(EVP_MAX_MD_SIZE);
  unsigned int mac_size = 0;
  // The HMAC covers the whole stream, size prefix included, so changing any byte of it makes the
  // stored value stop matching.
  HMAC(md, hmac_key.data(), static_cast<int>(hmac_key.size()), stream.data(), stream.size(), mac.data(), &mac_size);
  mac.resize(mac_size);

  // The same algorithm attributes describe both keyData and the password encryptedKey.
  const std::string algorithm = " blockSize=\"16\" keyBits=\"" + std::to_string(how.key_bits) + "\" hashSize=\"" +
                                std::to_string(hash_size) +
                                "\" cipherAlgorithm=\"AES\" cipherChaining=\"ChainingModeCBC\" hashAlgorithm=\"" +
                                how.hash + "\"";
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
      "<encryption xmlns=\"http://schemas.microsoft.com/office/2006/encryption\" "
      "xmlns:p=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\" "
      "xmlns:c=\"http://schemas.microsoft.com/office/2006/keyEncryptor/certificate\">"
      "<keyData saltSize=\"16\"" + algorithm + " saltValue=\"" + b64(data_salt) + "\"/>"
      "<dataIntegrity encryptedHmacKey=\"" +
      b64(aes_encrypt(secret, iv({0x5f, 0xb2, 0xad, 0x01, 0x0c, 0xb9, 0xe1, 0xf6}), hmac_key)) +
      "\" encryptedHmacValue=\"" + b64(aes_encrypt(secret, iv({0xa0, 0x67, 0x7f, 0x02, 0xb2, 0x2c, 0x84, 0x33}), mac)) +
      "\"/><keyEncryptors><keyEncryptor uri=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\">"
      "<p:encryptedKey spinCount=\"" +
      std::to_string(how.claimed_spin_count ? how.claimed_spin_count : how.spin_count) + "\" saltSize=\"16\"" + algorithm +
      " saltValue=\"" + b64(key_salt) + "\" encryptedVerifierHashInput=\"" +
      b64(aes_encrypt(key({0xfe, 0xa7, 0xd2, 0x76, 0x3b, 0x4b, 0x9e, 0x79}), key_salt, verifier)) +
      "\" encryptedVerifierHashValue=\"" +
      b64(aes_encrypt(key({0xd7, 0xaa, 0x0f, 0x6d, 0x30, 0x61, 0x34, 0x4e}), key_salt, hash(md, verifier))) +
      "\" encryptedKeyValue=\"" + b64(aes_encrypt(key({0x14, 0x6e, 0x0b, 0xe7, 0xab, 0xac, 0xd0, 0xd6}), key_salt, secret)) +
      "\"/></keyEncryptor></keyEncryptors></encryption>";
  // EncryptionInfo is two leading 32-bit words followed by the XML description.
  return compound(cat(cat(u32(0x00040004), u32(0x40)), buf(xml)), stream);
}

std::string standard(const Buf& package, const std::u16string& password, const Encryption& how) {
  const EVP_MD* sha1 = EVP_sha1();
  const Buf salt = random_buf(16), verifier = random_buf(16);
  // The spun hash always uses 50000 rounds here and is hashed once more behind four zero bytes.
  const Buf final_hash = hash(sha1, cat(spun_hash(sha1, salt, password, 50000), u32(0)));
  Buf x1(64, 0x36), x2(64, 0x5c);
  // final_hash is 20 bytes, so only the first 20 of each 64-byte buffer are mixed; the rest keep
  // their fill bytes.
  for (size_t i = 0; i < final_hash.size(); ++i) {
    x1[i] ^= final_hash[i];
    x2[i] ^= final_hash[i];
  }
  // Two 20-byte SHA-1 digests give 40 bytes, which are truncated to 16, 24 or 32 for 128, 192 or
  // 256 key bits.
  Buf key = cat(hash(sha1, x1), hash(sha1, x2));
  key.resize(static_cast<size_t>(how.key_bits) / 8);

  // Any key_bits value other than 128 or 192 takes the last identifier.
  const uint32_t alg = how.key_bits == 128 ? 0x660E : how.key_bits == 192 ? 0x660F : 0x6610;
  Buf csp;  // the provider's name, UTF-16 with its terminating zero
  for (char c : std::string("Microsoft Enhanced RSA and AES Cryptographic Provider")) csp = cat(csp, {static_cast<unsigned char>(c), 0});
  csp = cat(csp, {0, 0});
  const Buf header = cat(cat(cat(cat(cat(cat(cat(cat(u32(0x24), u32(0)), u32(alg)), u32(0x8004)),
                                         u32(static_cast<uint32_t>(how.key_bits))), u32(0x18)), u32(0)), u32(0)), csp);
  // The header's size is measured after the provider name is appended, so it counts the
  // terminating zeros too.
  Buf info = cat(cat(cat(u32(0x00020004), u32(0x24)), u32(static_cast<uint32_t>(header.size()))), header);
  info = cat(cat(cat(info, u32(16)), salt), aes_encrypt(key, {}, verifier));
  // The 20-byte verifier hash is encrypted as 32 bytes because of block padding.
  info = cat(cat(info, u32(20)), aes_encrypt(key, {}, hash(sha1, verifier)));
  return compound(info, cat(size_prefix(package.size()), aes_encrypt(key, {}, package)));
}

}  // namespace

std::string encrypt_docx(const std::string& package, const std::u16string& password, const Encryption& how) {
  // libsodium is initialised before its base64 encoder is used, and a failed start throws.
  if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
  return how.agile ? agile(buf(package), password, how) : standard(buf(package), password, how);
}

std::string protection_settings(const std::u16string& password, unsigned spins) {
  if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
  // The fixed salt makes the output depend only on the password and spins.
  const Buf salt = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  // Unlike the encryption's, the protection's rounds put the round's number after the hash.
  Buf pw;
  for (char16_t c : password) pw = cat(pw, {static_cast<unsigned char>(c), static_cast<unsigned char>(c >> 8)});
  Buf h = hash(EVP_sha512(), cat(salt, pw));
  for (unsigned i = 0; i < spins; ++i) h = hash(EVP_sha512(), cat(h, u32(i)));
  return "<w:documentProtection w:edit=\"readOnly\" w:enforcement=\"1\" w:algorithmName=\"SHA-512\" w:hashValue=\"" +
         b64(h) + "\" w:saltValue=\"" + b64(salt) + "\" w:spinCount=\"" +
         std::to_string(spins) + "\"/>";
}

std::string write_encrypted_docx(const std::string& docx_path, const std::string& out_path,
                                 const std::u16string& password, const Encryption& how) {
  std::ifstream in(docx_path, std::ios::binary);
  const std::string package((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The temporary ofstream is flushed and closed at the end of this statement, so the file is
  // complete before out_path is returned.
  std::ofstream(out_path, std::ios::binary) << encrypt_docx(package, password, how);
  return out_path;
}

}  // namespace brv::test
