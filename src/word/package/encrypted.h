#pragma once
// Packages that need a password to open. Word keeps such a document as an OLE compound
// file whose "EncryptionInfo" stream says how the package was encrypted and whose
// "EncryptedPackage" stream holds it: in the agile form (an XML description; what
// current Word writes) or the older standard form (AES in ECB mode, SHA-1). The compound
// file is read and written with libgsf; hashes and ciphers come from OpenSSL.
//
// Nothing decrypted is written anywhere: the package comes back in memory, and a
// package saved again is encrypted before it reaches a file.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace word::pkg {

// True when the bytes start as an OLE compound file does.
bool is_compound_file(std::string_view head);

struct DecryptedPackage {
  std::unique_ptr<char[]> data;
  size_t size = 0;
};

// The package inside the compound file in `data`, decrypted with `password`; nullopt
// when the compound file holds no encrypted package (an older binary document, say).
// Throws word::Error: WrongPassword when the password does not open it (no password
// included), BadFormat when the file is damaged, Unsupported for an encryption that is
// not read (certificates only, an unknown cipher or hash).
std::optional<DecryptedPackage> decrypt_package(const char* data, size_t size, const std::u16string& password);

// The package encrypted with the password in the agile form (AES-256, SHA-512, 100,000
// rounds), as the bytes of a compound file that opens with that password.
std::string encrypt_package(std::string_view package, const std::u16string& password);

}  // namespace word::pkg
