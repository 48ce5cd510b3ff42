#pragma once
// The update description ("update_info.ini") and what is checked about it: its
// detached Ed25519 signature (over the file's exact bytes, made by the publisher's
// key), the sections "Main" and "Beta", and the offered version against the running one.
//
// Keys of a section (all required unless said otherwise):
//   IsBeta (optional, 0)      the offered version is a beta
//   MajorVersion, MinorVersion, Release, Build
//   InstallFileURL            the package to download (https)
//   InstallFileSHA256         its SHA-256, 64 hexadecimal digits
//   InstallFileSize           its size in bytes
//   LicenseAgreementURL, LicenseAgreementSize, LicenseAgreementIsRTF
//   ChangeInfoFileURL, ChangeInfoIsRTF
// The signature file lies beside the description, under its address with ".sig"
// appended, and holds the 64-byte signature in Base64 on one line. With OpenSSL:
//   openssl pkeyutl -sign -rawin -inkey publisher.pem -in update_info.ini | base64 -w0
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brv {

class MemIniFile;

// The publisher's public key (32 bytes in Base64) that the program trusts by default.
inline constexpr char kDefaultUpdateKey[] = "N6F9hHMtv0NpNscxINbufLxtWviV7jFAlitGiBFHJZk=";

struct TUpdateVersion {
  int Major = 0, Minor = 0, Release = 0, Build = 0;
  bool IsBeta = false;
};
// Newer by major, then minor, then release, then build number.
bool IsNewerVersion(const TUpdateVersion& offered, const TUpdateVersion& running);
// "2.5.0.100", with " BETA" for a beta: the text downloads are remembered by.
std::u16string VersionKey(const TUpdateVersion& v);
// " 2.05 R 0 Build 100" as the update prompt shows a version.
std::u16string VersionDisplay(const TUpdateVersion& v);

struct TUpdateSection {
  TUpdateVersion Version;
  std::string InstallFileURL;
  std::array<unsigned char, 32> InstallFileSHA256{};
  std::int64_t InstallFileSize = 0;
  std::string LicenseAgreementURL;
  std::int64_t LicenseAgreementSize = 0;
  bool LicenseAgreementIsRTF = false;
  std::string ChangeInfoFileURL;
  bool ChangeInfoIsRTF = false;
};

// A section with every required key present and usable; nothing otherwise.
std::optional<TUpdateSection> ReadUpdateSection(const MemIniFile& ini, std::u16string_view section);

// The 32 bytes of a Base64 public key; nothing when it is not one.
std::optional<std::array<unsigned char, 32>> DecodePublicKey(std::string_view base64);
// True when `signature_text` (Base64, surrounding blanks and line ends allowed) is the
// key's signature of exactly `data`.
bool VerifyDetachedSignature(std::string_view data, std::string_view signature_text,
                             const std::array<unsigned char, 32>& public_key);

// Plain text of a rich-text (RTF) document: the text runs with paragraph and line
// breaks, escaped and Unicode characters; control words, destinations such as font
// and colour tables, and pictures are left out.
std::u16string RtfToPlainText(std::string_view rtf);
// A downloaded text: by its byte-order mark, else UTF-8 when it is, else Latin-1.
std::u16string DecodeDownloadedText(std::string_view bytes);

}  // namespace brv
