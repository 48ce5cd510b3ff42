#pragma once
// Encrypts a package for tests, as Word does when a document is given an open password:
// the agile form (the XML description current Word writes) or the older standard form,
// inside an OLE compound file. Written from the format's description, apart from the
// reader it tests.
#include <string>

namespace brv::test {

struct Encryption {
  bool agile = true;
  std::string hash = "SHA512";  // agile: SHA1, SHA256, SHA384 or SHA512
  int key_bits = 256;           // 128, 192 or 256
  unsigned spin_count = 100000;  // agile; the standard form always uses 50,000
  unsigned claimed_spin_count = 0;  // agile: what the description says, when not spin_count
};

// The compound file holding `package` (the bytes of a .docx) encrypted with `password`.
std::string encrypt_docx(const std::string& package, const std::u16string& password, const Encryption& how = {});

// Writes the package at `docx_path` encrypted to `out_path`; returns out_path.
std::string write_encrypted_docx(const std::string& docx_path, const std::string& out_path,
                                 const std::u16string& password, const Encryption& how = {});

// The inner XML of w:settings for editing protection (read only) enforced by `password`
// (SHA-512, a fixed salt, `spins` rounds).
std::string protection_settings(const std::u16string& password, unsigned spins = 1000);

}  // namespace brv::test
