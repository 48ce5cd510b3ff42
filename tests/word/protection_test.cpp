// Document.Unprotect against w:documentProtection.
#include <gtest/gtest.h>
#include <sodium.h>

#include "platform/strings.h"
#include "word/docx_fixture.h"
#include "word/word.h"

using namespace brv::test;

namespace {

// sodium_base64_encoded_len counts a trailing NUL, which sodium_bin2base64 writes, so the resize
// drops it; for the 16-byte salt the buffer is 25 characters and the result 24.
std::string b64(const std::vector<unsigned char>& d) {
  std::string out(sodium_base64_encoded_len(d.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), d.data(), d.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);
  return out;
}

// The standard's iterated SHA-512 over salt + UTF-16LE password, computed here independently.
std::string iso_hash(const std::u16string& pw, const std::vector<unsigned char>& salt, uint32_t spins) {
  // The password follows the salt as UTF-16LE, low byte first, so 's' (0x73) adds 0x73 then 0x00.
  std::vector<unsigned char> buf = salt;
  for (char16_t c : pw) {
    buf.push_back(static_cast<unsigned char>(c & 0xFF));
    buf.push_back(static_cast<unsigned char>(c >> 8));
  }
  // Sixty-four bytes is the SHA-512 digest size, and the digest is reused as both output and next
  // input.
  std::vector<unsigned char> h(64);
  crypto_hash_sha512(h.data(), buf.data(), buf.size());
  // Each round hashes the previous digest followed by the round number as four little-endian
  // bytes: round 0 appends 00 00 00 00 and round 1 appends 01 00 00 00. With spins of 0 the result
  // is just the hash of salt plus password.
  for (uint32_t i = 0; i < spins; ++i) {
    std::vector<unsigned char> it = h;
    for (int k = 0; k < 4; ++k) it.push_back(static_cast<unsigned char>(i >> (8 * k)));
    crypto_hash_sha512(h.data(), it.data(), it.size());
  }
  return b64(h);
}

// Every call writes the same temp path p.docx, with form-field editing enforced and the caller's
// attributes added to the same element.
std::shared_ptr<word::Document> protected_doc(word::Application& app, const std::string& attrs) {
  DocxSpec spec;
  spec.body = para(run("x"));
  spec.settings = "<w:documentProtection w:edit=\"forms\" w:enforcement=\"true\" " + attrs + "/>";
  return app.Documents()->Open(brv::from_utf8(write_docx(spec, temp_dir() + "/p.docx")));
}

TEST(Unprotect, IteratedHashRightAndWrongPassword) {
  ASSERT_GE(sodium_init(), 0);
  std::vector<unsigned char> salt = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  std::string attrs = "w:algorithmName=\"SHA-512\" w:hashValue=\"" + iso_hash(u"s3cret", salt, 1000) +
                      "\" w:saltValue=\"" + b64(salt) + "\" w:spinCount=\"1000\"";
  word::Application app;
  auto doc = protected_doc(app, attrs);
  // An enforced w:edit="forms" reads as wdAllowOnlyFormFields.
  EXPECT_EQ(doc->ProtectionType(), word::wd::wdAllowOnlyFormFields);
  try {
    doc->Unprotect(u"wrong");
    // Reached only if Unprotect returns instead of throwing.
    FAIL();
  } catch (const word::Error& e) {
    EXPECT_EQ(e.kind(), word::ErrorKind::WrongPassword);
    // rfind with position 0 is a prefix check: the message must start with this text but may go
    // on.
    EXPECT_EQ(std::string(e.what()).rfind("The password is incorrect", 0), 0u);
  }
  // A failed attempt must leave the protection as it was.
  EXPECT_EQ(doc->ProtectionType(), word::wd::wdAllowOnlyFormFields);
  doc->Unprotect(u"s3cret");
  EXPECT_EQ(doc->ProtectionType(), word::wd::wdNoProtection);
  doc->AcceptAllRevisions();  // edits are allowed again
}

// Each algorithm is stated once by name and once through the crypt* attributes with its numeric
// SID, and both forms must accept the same hash.
TEST(Unprotect, EveryOfferedHashByNameAndBySid) {
  ASSERT_GE(sodium_init(), 0);
  // Salt 1..16, password "s3cret", 100 spins; values from an independent implementation.
  const std::string salt = b64({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  struct Case {
    const char* name;
    int sid;
    const char* hash;
  } cases[] = {
      {"MD5", 3, "gn6u08RJHNDN+506ylT8JA=="},
      {"SHA-1", 4, "k9RPzWVHhxl1ALxfpTmnn2yfDq4="},
      {"SHA-384", 13, "9fPJWyF+OT9Ny0f/s+0U02iLnbno2luHrrix2cd/9AZ0iwH4r7SWPOli7xE8QtFI"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string by_name = std::string("w:algorithmName=\"") + c.name + "\" w:hashValue=\"" + c.hash +
                                "\" w:saltValue=\"" + salt + "\" w:spinCount=\"100\"";
    const std::string by_sid = "w:cryptProviderType=\"rsaAES\" w:cryptAlgorithmClass=\"hash\" "
                               "w:cryptAlgorithmType=\"typeAny\" w:cryptAlgorithmSid=\"" + std::to_string(c.sid) +
                               "\" w:cryptSpinCount=\"100\" w:hash=\"" + c.hash + "\" w:salt=\"" + salt + "\"";
    // A fresh Application for each form, so nothing from the first open carries over.
    for (const std::string& attrs : {by_name, by_sid}) {
      word::Application app;
      auto doc = protected_doc(app, attrs);
      // The wrong password differs from the right one only in the case of its last letter.
      EXPECT_THROW(doc->Unprotect(u"s3creT"), word::Error);
      doc->Unprotect(u"s3cret");
      EXPECT_EQ(doc->ProtectionType(), word::wd::wdNoProtection);
    }
  }
  // A hash we do not offer is refused as such and the protection stays.
  word::Application app;
  auto doc = protected_doc(app, "w:algorithmName=\"WHIRLPOOL\" w:hashValue=\"AAAA\" w:saltValue=\"" + salt +
                                    "\" w:spinCount=\"1\"");
  try {
    doc->Unprotect(u"s3cret");
    FAIL();
  } catch (const word::Error& e) {
    // Unsupported, not WrongPassword: the algorithm name is refused before any comparison.
    EXPECT_EQ(e.kind(), word::ErrorKind::Unsupported);
  }
  EXPECT_EQ(doc->ProtectionType(), word::wd::wdAllowOnlyFormFields);
}

// With no hash attributes, any password lifts the protection, and doing so marks the document as
// changed.
TEST(Unprotect, WithoutHashAnyPasswordWorks) {
  word::Application app;
  auto doc = protected_doc(app, "");
  doc->Unprotect(u"anything");
  EXPECT_EQ(doc->ProtectionType(), word::wd::wdNoProtection);
  EXPECT_FALSE(doc->Saved());
}

}  // namespace
