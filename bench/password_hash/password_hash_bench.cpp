// What a password costs (run by hand, never by the tests): a document protected for
// editing with 100,000 rounds of SHA-512, unprotected; and a document encrypted as
// current Word does (SHA-512, 100,000 rounds), opened. Best and worst of ROUNDS.
//
//   password_hash_bench [ROUNDS]   (default 5)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/strings.h"
#include "word/docx_fixture.h"
#include "word/encrypted_fixture.h"
#include "word/word.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Runs the action rounds times, timing each call on its own, then sorts the times so the first is
// the best and the last the worst; main keeps rounds at 1 or more, so both ends exist.
void time(const char* what, int rounds, const std::function<void()>& run) {
  std::vector<double> ms;
  for (int r = 0; r < rounds; ++r) {
    const auto start = Clock::now();
    run();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  std::printf("  %-40s %8.2f ms (best of %d, worst %.2f ms)\n", what, ms.front(), rounds, ms.back());
}

}  // namespace

int main(int argc, char** argv) {
  // At least one round even when the argument is zero, negative or not a number.
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const fs::path dir = brv::test::temp_dir();
  brv::test::DocxSpec spec;
  spec.body = brv::test::para(brv::test::run("text"));
  // write_docx returns the path it wrote, which the timed actions open.
  const std::string plain = brv::test::write_docx(spec, (dir / "plain.docx").string());
  // The same one-paragraph body, now with editing protection hashed over 100,000 rounds.
  spec.settings = brv::test::protection_settings(u"secret", 100000);
  const std::string protectedDoc = brv::test::write_docx(spec, (dir / "protected.docx").string());
  // The encrypted copy is made from the plain document, so the two opens below differ only in the
  // decryption.
  const std::string encrypted =
      brv::test::write_encrypted_docx(plain, (dir / "encrypted.docx").string(), u"secret");
  word::Application app;
  std::printf("Password hashes of 100,000 rounds:\n");
  // Each round opens, unprotects and closes, so this time includes one open; the plain open
  // measured last shows how much of it is the open alone.
  time("Unprotect (SHA-512, editing protection)", rounds, [&] {
    auto doc = app.Documents()->Open(brv::from_utf8(protectedDoc));
    doc->Unprotect(u"secret");
    doc->Close(0);
  });
  time("Open an encrypted document (SHA-512)", rounds, [&] {
    word::OpenOptions o;
    o.PasswordDocument = u"secret";
    // Opening with the password is what runs the key derivation; the document is closed at once.
    app.Documents()->Open(brv::from_utf8(encrypted), o)->Close(0);
  });
  // The baseline: the same content opened and closed without any password.
  time("Open the same document unencrypted", rounds, [&] { app.Documents()->Open(brv::from_utf8(plain))->Close(0); });
  fs::remove_all(dir);
  return 0;
}
