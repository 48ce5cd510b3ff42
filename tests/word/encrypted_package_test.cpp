// Documents that need a password to open: Documents.Open with the password, and saving
// such a document again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/strings.h"
#include "word/docx_fixture.h"
#include "word/encrypted_fixture.h"
#include "word/package/encrypted.h"
#include "word/word.h"

using namespace brv::test;
namespace fs = std::filesystem;

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A document of a few segments of the agile form (it encrypts 4 KiB at a time) with a
// paragraph to recognise it by.
std::string plain_docx(const std::string& dir) {
  DocxSpec spec;
  std::string filler;
  for (int i = 0; i < 400; ++i) filler += para(run("filler line " + std::to_string(i)));
  spec.body = para(run("Secret text")) + filler;
  return write_docx(spec, dir + "/plain.docx");
}

word::ErrorKind open_error(word::Application& app, const std::string& path, const std::u16string& password,
                           std::string* message = nullptr) {
  try {
    word::OpenOptions o;
    o.PasswordDocument = password;
    app.Documents()->Open(brv::from_utf8(path), o)->Close();
  } catch (const word::Error& e) {
    if (message) *message = e.what();
    if (e.kind() == word::ErrorKind::WrongPassword) {
      EXPECT_EQ(std::string(e.what()).rfind("The password is incorrect", 0), 0u) << e.what();
    }
    return e.kind();
  }
  return word::ErrorKind::Other;  // opened
}

std::u16string first_paragraph(word::Application& app, const std::string& path, const std::u16string& password) {
  word::OpenOptions o;
  o.PasswordDocument = password;
  auto doc = app.Documents()->Open(brv::from_utf8(path), o);
  std::u16string text = doc->Paragraphs()->Item(1)->Range()->Text();
  doc->Close();
  return text;
}

struct Form {
  const char* name;
  Encryption how;
};

// Each form of encryption Word has written opens with its password and with no other.
TEST(EncryptedPackage, OpensWithItsPasswordOnly) {
  const Form forms[] = {
      {"agile, SHA-512, AES-256 (current Word)", {true, "SHA512", 256, 100000}},
      {"agile, SHA-1, AES-128", {true, "SHA1", 128, 1000}},
      {"agile, SHA-256, AES-192", {true, "SHA256", 192, 10}},
      {"standard, AES-128", {false, "SHA1", 128}},
      {"standard, AES-256", {false, "SHA1", 256}},
  };
  const std::string dir = temp_dir();
  const std::string plain = plain_docx(dir);
  word::Application app;
  for (const Form& f : forms) {
    SCOPED_TRACE(f.name);
    const std::string path = write_encrypted_docx(plain, dir + "/encrypted.docx", u"Pässwort 1", f.how);
    EXPECT_EQ(first_paragraph(app, path, u"Pässwort 1"), u"Secret text\r");
    EXPECT_EQ(open_error(app, path, u"pässwort 1"), word::ErrorKind::WrongPassword);
    EXPECT_EQ(open_error(app, path, u""), word::ErrorKind::WrongPassword);
  }
  fs::remove_all(dir);
}

// A changed byte of the agile form's package fails its integrity check; a file that says
// it needs more hash rounds than anyone uses is refused before they are run.
TEST(EncryptedPackage, DamageAndExcessAreRefused) {
  const std::string dir = temp_dir();
  const std::string plain = plain_docx(dir);
  std::string encrypted = encrypt_docx(read_file(plain), u"pw");
  // The encrypted package is the larger stream; a byte from its middle is changed.
  const std::size_t at = encrypted.size() / 2;
  encrypted[at] = static_cast<char>(encrypted[at] ^ 0x5A);
  std::ofstream(dir + "/changed.docx", std::ios::binary) << encrypted;
  word::Application app;
  std::string message;
  EXPECT_EQ(open_error(app, dir + "/changed.docx", u"pw", &message), word::ErrorKind::BadFormat);
  EXPECT_NE(message.find("integrity"), std::string::npos) << message;

  write_encrypted_docx(plain, dir + "/slow.docx", u"pw", {true, "SHA512", 256, 10, 4'000'000'000u});
  EXPECT_EQ(open_error(app, dir + "/slow.docx", u"pw"), word::ErrorKind::Unsupported);

  // Not a compound file at all: the usual corrupted-file error.
  std::ofstream(dir + "/junk.docx", std::ios::binary) << std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1junk", 12);
  EXPECT_EQ(open_error(app, dir + "/junk.docx", u"pw"), word::ErrorKind::BadFormat);
  fs::remove_all(dir);
}

// Saved again, the document stays encrypted with its password: the plain package never
// reaches the disk.
TEST(EncryptedPackage, SavedCopiesStayEncrypted) {
  const std::string dir = temp_dir();
  const std::string plain = plain_docx(dir);
  const std::string path = write_encrypted_docx(plain, dir + "/encrypted.docx", u"pw");
  fs::remove(plain);
  word::Application app;
  {
    word::OpenOptions o;
    o.PasswordDocument = u"pw";
    auto doc = app.Documents()->Open(brv::from_utf8(path), o);
    doc->SaveAs(brv::from_utf8(dir + "/copy.docx"));
    doc->Close();
  }
  const std::string copy = read_file(dir + "/copy.docx");
  EXPECT_TRUE(word::pkg::is_compound_file(copy));
  EXPECT_EQ(copy.find("Secret text"), std::string::npos);
  EXPECT_EQ(copy.find("word/document.xml"), std::string::npos);
  EXPECT_EQ(first_paragraph(app, dir + "/copy.docx", u"pw"), u"Secret text\r");
  EXPECT_EQ(open_error(app, dir + "/copy.docx", u"other"), word::ErrorKind::WrongPassword);
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(read_file(e.path().string()).find("Secret text"), std::string::npos) << e.path();
  fs::remove_all(dir);
}

}  // namespace
