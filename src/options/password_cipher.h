#pragma once
// The stored form of document passwords: enciphered with a random per-user key kept in
// "passwords.key" in the per-user data folder (mode 0600, made on first use), with a random
// nonce per text, written as "v1:" followed by Base64 of nonce and cipher text.
#include <string>

namespace brv {

// An empty password gives an empty text. When no key can be made, the result is empty and
// a debug-output line says why. Never throws.
std::u16string encipher_password(const std::u16string& plain);
// The plain password; an empty, foreign or damaged text gives an empty password (plus a
// debug-output line when the text was not empty). Never throws.
std::u16string decipher_password(const std::u16string& stored);
// Why a stored text gives no password under this user's key (not in the stored form,
// damaged, no key file, another key), or empty when it deciphers or is empty: for the
// warning of a reader that can tell the user which option it is. Never throws.
std::string stored_password_problem(const std::u16string& stored);

// The same with an explicit key file (tests, tools).
std::u16string encipher_password(const std::u16string& plain, const std::string& key_file);
std::u16string decipher_password(const std::u16string& stored, const std::string& key_file);
std::string stored_password_problem(const std::u16string& stored, const std::string& key_file);
std::string default_password_key_file();

}  // namespace brv
