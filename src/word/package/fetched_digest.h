#pragma once
// A hash as its provider gives it, fetched once. OpenSSL looks a built-in digest
// (EVP_sha512() and the like) up by name again at every EVP_DigestInit_ex; a password
// hash of 100,000 rounds paid that lookup in each round.
#include <openssl/evp.h>

#include <memory>

namespace word::pkg {

struct DigestFree {
  void operator()(EVP_MD* md) const { EVP_MD_free(md); }
};
using FetchedDigest = std::unique_ptr<EVP_MD, DigestFree>;

// Null when `builtin` is null or the loaded providers do not offer it (MD5 under a
// FIPS configuration).
inline FetchedDigest fetch_digest(const EVP_MD* builtin) {
  return FetchedDigest(builtin ? EVP_MD_fetch(nullptr, EVP_MD_get0_name(builtin), nullptr) : nullptr);
}

}  // namespace word::pkg
