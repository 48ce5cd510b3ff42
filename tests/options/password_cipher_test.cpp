/*
 * Tests the password cipher. encipher_password turns a UTF-16 password into a "v1:"-prefixed text,
 * using a key file that the first call on a missing path creates. decipher_password reverses it
 * and returns empty for anything it cannot read. stored_password_problem says in words why a
 * stored text cannot be read. Each test works in a folder named after the process id, so separate
 * test processes never share key files.
 */
#include "options/password_cipher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "platform/strings.h"

namespace {

// Only the pid folder is created here, not "sub", so the cipher itself must create the key's
// parent folder when it first writes the key.
std::string temp_key_file() {
  auto dir = std::filesystem::temp_directory_path() / ("brv-key-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return (dir / "sub" / "passwords.key").string();
}

}  // namespace

TEST(PasswordCipher, RoundTripWithPrivateKeyFile) {
  const std::string key = temp_key_file();
  // Removing the key first makes the next call the one that creates it, so the permission check
  // below sees a freshly written file.
  std::filesystem::remove(key);
  const std::u16string plain = u"s3cret \u00e9\u4e2d%";
  std::u16string stored = brv::encipher_password(plain, key);
  ASSERT_EQ(stored.substr(0, 3), u"v1:");
  EXPECT_EQ(stored.find(u"s3cret"), std::u16string::npos);
  EXPECT_EQ(brv::decipher_password(stored, key), plain);
  // A fresh nonce every time: the same password never gives the same text twice.
  EXPECT_NE(brv::encipher_password(plain, key), stored);

  struct stat st{};
  ASSERT_EQ(::stat(key.c_str(), &st), 0);
  // Of the 0777 permission bits, only owner read and write may be set on the key file.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // An empty password is stored as empty, with no prefix or nonce.
  EXPECT_EQ(brv::encipher_password(u"", key), u"");
}

TEST(PasswordCipher, ForeignOrDamagedTextsReadAsEmpty) {
  const std::string key = temp_key_file();
  std::u16string stored = brv::encipher_password(u"pw", key);
  std::u16string flipped = stored;
  // Changes one character near the end, picking 'B' when it was 'A' so the edit always alters the
  // text; decipher must notice the change rather than return a wrong password.
  flipped[flipped.size() - 3] = flipped[flipped.size() - 3] == u'A' ? u'B' : u'A';
  // "v1:" alone once handed the decoder no buffer at all.
  for (const std::u16string& bad : {std::u16string(u"v1:"), std::u16string(u"v1:!!!notbase64"), std::u16string(u"qFJx0g=="),
                                    std::u16string(u"v1:AAAA"), flipped, std::u16string(u"v2:") + stored.substr(3)})
    EXPECT_EQ(brv::decipher_password(bad, key), u"") << brv::to_utf8(bad);
  // Another user's key cannot read it.
  std::filesystem::path other = std::filesystem::path(key).parent_path() / "other.key";
  // other.key is removed, so the stored text is read against a key that is not the one it was
  // written with.
  std::filesystem::remove(other);
  EXPECT_EQ(brv::decipher_password(stored, other.string()), u"");
}

// What is wrong with a stored text is said, for the reader's warning.
TEST(PasswordCipher, TheProblemOfAStoredTextIsNamed) {
  const std::string key = temp_key_file();
  const std::u16string stored = brv::encipher_password(u"pw", key);
  const std::filesystem::path folder = std::filesystem::path(key).parent_path();
  // missing.key is removed and never written; another.key gets its own key by enciphering through
  // it once.
  const std::string missing = (folder / "missing.key").string(), other = (folder / "another.key").string();
  std::filesystem::remove(missing);
  brv::encipher_password(u"x", other);
  const struct {
    std::u16string text;
    std::string key, why;
  } rows[] = {
      {u"", key, ""},
      {stored, key, ""},
      {u"qFJx0g==", key, "it is not in the enciphered form this program writes"},
      {u"v1:", key, "it is damaged"},
      {u"v1:!!!notbase64", key, "it is damaged"},
      {stored, missing, "there is no password key file (" + missing + ")"},
      {stored, other, "it was enciphered with another key"},
  };
  for (const auto& r : rows) {
    const std::string why = brv::stored_password_problem(r.text, r.key);
    // Only a prefix of the reason is compared, so a reason may carry more detail after the
    // expected words; the second check makes an empty reason mean exactly "no problem".
    EXPECT_EQ(why.substr(0, r.why.size()), r.why) << brv::to_utf8(r.text) << " with " << r.key;
    EXPECT_EQ(why.empty(), r.why.empty()) << why;
  }
}

TEST(PasswordCipher, DefaultKeyLivesInTheDataFolder) {
  // The one-argument forms use default_password_key_file(), which this first use must have
  // written.
  std::u16string stored = brv::encipher_password(u"abc");
  EXPECT_EQ(brv::decipher_password(stored), u"abc");
  EXPECT_TRUE(std::filesystem::exists(brv::default_password_key_file()));
}

TEST(PasswordCipher, RacingFirstUsersAgreeOnOneKey) {
  // The ".race" suffix keeps this key apart from the other tests' key in the same folder.
  const std::string key = temp_key_file() + ".race";
  std::filesystem::remove(key);
  std::vector<std::u16string> stored(8);
  std::vector<std::thread> threads;
  // Eight threads encipher at once against a key that does not exist yet; if two made different
  // keys, some texts would fail to decipher below.
  for (size_t i = 0; i < stored.size(); ++i)
    threads.emplace_back([&, i] { stored[i] = brv::encipher_password(u"same", key); });
  for (auto& t : threads) t.join();
  for (const auto& s : stored) EXPECT_EQ(brv::decipher_password(s, key), u"same");
  // The key's own name ends in ".race", so any name containing ".race." is an extra file left
  // behind from creating the key, and none may remain.
  size_t leftovers = 0;
  for (auto& e : std::filesystem::directory_iterator(std::filesystem::path(key).parent_path()))
    if (e.path().filename().string().find(".race.") != std::string::npos) ++leftovers;
  EXPECT_EQ(leftovers, 0u);
}
