/*
 * Drives the web updater against a loopback HTTP server, with a fresh libsodium signing key pair
 * in each test. The fixture serves a signed update description naming a package, its SHA-256 and
 * size, and a licence and change log. Each RunCheck then goes through a scripted FakeUi, which
 * answers the prompts and records every report, progress position, download target and handed-over
 * file. WorkFiles inspects the updater's work folder afterwards, to check what a run leaves
 * behind. The free tests cover the URL rule, a missing download library, the version helpers and
 * RTF-to-text conversion.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "addin/curl_library.h"
#include "addin/update_download.h"
#include "addin/web_updater.h"
#include "loopback_server.h"
#include "platform/app_data.h"
#include "platform/files.h"
#include "platform/mem_ini.h"
#include "platform/strings.h"
#include "base/messages.h"

namespace brv {

namespace {

using test::LoopbackServer;
using ::testing::Contains;
using ::testing::IsEmpty;

// Answers the updater's questions from a script and records what it was shown.
struct FakeUi : IUpdaterUi {
  // Scripted answers. The prompt answers 1 on the good path; the tests also use 0 to decline and 2
  // to see the change log before updating.
  int prompt_answer = 1;
  bool change_log_answer = true;
  bool license_answer = true;
  bool hand_over_result = true;
  // Checked whenever the updater asks whether to stop. By default it never stops; a test can
  // replace it with a predicate over what has been recorded so far.
  std::function<bool(const FakeUi&)> abort = [](const FakeUi&) { return false; };

  int prompts = 0;
  TUpdateOffer offer;
  std::u16string change_log, license;
  std::vector<std::u16string> reports;
  std::vector<std::u16string> boxes;
  std::vector<double> positions;
  std::vector<std::u16string> targets;
  std::vector<std::u16string> handed;
  std::string handed_bytes;
  // Permission bits of the folder holding the handed-over file, masked with 07777 so only mode
  // bits remain, for example 0700.
  unsigned handed_folder_mode = 0;

  void ShowFiles(const std::u16string&, const std::u16string& target) override { targets.push_back(target); }
  void SetAction(const std::u16string&) override {}
  void SetPosition(double percent) override { positions.push_back(percent); }
  bool AbortRequested() override { return abort(*this); }
  int PromptUpdate(const TUpdateOffer& o) override {
    ++prompts;
    offer = o;
    return prompt_answer;
  }
  bool ShowChangeLog(const TUpdateOffer&, const std::u16string& text) override {
    change_log = text;
    return change_log_answer;
  }
  bool ShowLicense(const std::u16string& text) override {
    license = text;
    return license_answer;
  }
  void Report(const std::u16string& text, bool, bool box) override {
    reports.push_back(text);
    if (box) boxes.push_back(text);
  }
  // Keeps a copy of the handed-over file's bytes and its folder's mode. The updater may delete the
  // file after this call, so the copy is taken here. The return value tells the updater whether
  // the package was taken.
  bool HandOver(const std::u16string& file) override {
    handed.push_back(file);
    ReadFileToString(file, handed_bytes);
    struct stat st{};
    ::stat(path_bytes(ExtractFileDir(file)).c_str(), &st);
    handed_folder_mode = st.st_mode & 07777;
    return hand_over_result;
  }
  // Runs the callback at once on the calling thread, so UI callbacks happen in order within
  // RunCheck.
  void RunOnMainThread(const std::function<void()>& f) override { f(); }
};

// sodium_bin2hex writes two characters per byte plus a NUL, so the buffer gets one extra byte and
// the NUL is dropped: a 32-byte digest gives 64 hex characters.
std::string Hex(const unsigned char* bytes, size_t size) {
  std::string out(size * 2 + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), bytes, size);
  out.pop_back();
  return out;
}

// The encoded length from the macro includes the terminator, and resizing to strlen removes it: a
// 32-byte public key gives 44 characters.
std::string Base64(const unsigned char* bytes, size_t size) {
  std::string out(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
  out.resize(std::strlen(out.c_str()));
  return out;
}

class WebUpdaterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GE(sodium_init(), 0);
    // A new key pair per test. Only its base64 public key is given to the updater; the secret key
    // signs whatever Publish serves.
    crypto_sign_keypair(public_key_, secret_key_);
    updater_.UpdateKey = Base64(public_key_, sizeof public_key_);
    updater_.UpdateFileURL = from_utf8(server_.Url("/update_info.ini"));
    // Plain http is allowed here only because the server listens on loopback; DownloadUrlAllowed
    // below shows the rule.
    updater_.AllowLoopbackHttp = true;
    const TAppData& app = AppData();
    // One major version above the running application, so the offer is newer whatever the other
    // fields hold. The fields are major, minor, release, build and the beta flag.
    newer_ = {app.MajorVersion + 1, 0, 0, 1, false};
    // 100003 bytes, large enough that the download reports progress before it ends.
    package_ = std::string(100000, 'p') + "end";
    license_ = "Licence of the new version.";
    Publish(Description(newer_, package_));
  }

  // A "Main" section offering `version` with this package, the licence and change log.
  std::string Description(const TUpdateVersion& version, const std::string& package, const std::string& extra = {},
                          const std::string& section = "Main") {
    unsigned char digest[32];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(package.data()), package.size());
    server_.Set("/new/brenvolta_2.deb", {200, package});
    server_.Set("/license.txt", {200, license_});
    server_.Set("/changes.txt", {200, "What is new: everything."});
    // Lines end in CRLF, and extra is appended after the last key, so a test can add keys or whole
    // sections after the one built here.
    return "[" + section + "]\r\nMajorVersion=" + std::to_string(version.Major) +
           "\r\nMinorVersion=" + std::to_string(version.Minor) + "\r\nRelease=" + std::to_string(version.Release) +
           "\r\nBuild=" + std::to_string(version.Build) + "\r\nInstallFileURL=" + server_.Url("/new/brenvolta_2.deb") +
           "\r\nInstallFileSHA256=" + Hex(digest, sizeof digest) +
           "\r\nInstallFileSize=" + std::to_string(package.size()) +
           "\r\nLicenseAgreementURL=" + server_.Url("/license.txt") +
           "\r\nLicenseAgreementSize=" + std::to_string(license_.size()) +
           "\r\nLicenseAgreementIsRTF=0\r\nChangeInfoFileURL=" + server_.Url("/changes.txt") +
           "\r\nChangeInfoIsRTF=0\r\n" + extra;
  }

  // Serves the description with the publisher's signature over its bytes.
  void Publish(const std::string& description) {
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(description.data()),
                         description.size(), secret_key_);
    server_.Set("/update_info.ini", {200, description});
    server_.Set("/update_info.ini.sig", {200, Base64(signature, sizeof signature) + "\n"});
  }

  // An empty WorkFolder means no folder was made, which counts as an empty list.
  std::vector<std::string> WorkFiles() const {
    std::vector<std::string> names;
    if (updater_.WorkFolder().empty()) return names;
    for (const auto& e : std::filesystem::directory_iterator(to_path(updater_.WorkFolder())))
      names.push_back(e.path().filename().string());
    return names;
  }

  LoopbackServer server_;
  TWebUpdater updater_;
  FakeUi ui_;
  unsigned char public_key_[crypto_sign_PUBLICKEYBYTES];
  unsigned char secret_key_[crypto_sign_SECRETKEYBYTES];
  TUpdateVersion newer_;
  std::string package_;
  std::string license_;
};

TEST_F(WebUpdaterTest, GoodUpdateIsVerifiedAndHandedOverAfterPromptAndLicence) {
  const auto before = updater_.LastUpdateDate();
  // The clock runs an hour ahead, so the saved check date is strictly later than the one read
  // before the run.
  updater_.SetClock([] { return std::chrono::system_clock::now() + std::chrono::hours(1); });
  updater_.RunCheck(ui_, true);
  EXPECT_THAT(ui_.reports, IsEmpty());
  EXPECT_EQ(ui_.prompts, 1);
  EXPECT_EQ(ui_.offer.OfferedVersion, VersionDisplay(newer_));
  EXPECT_EQ(ui_.license, u"Licence of the new version.");
  ASSERT_EQ(ui_.handed.size(), 1u);
  // The handed-over file is named from the package URL's extension, and its folder must be private
  // to the owner.
  EXPECT_EQ(ExtractFileName(ui_.handed[0]), u"update_setup.deb");
  EXPECT_EQ(ui_.handed_bytes, package_);
  EXPECT_EQ(ui_.handed_folder_mode, 0700u);
  EXPECT_EQ(updater_.LastDownloadedVersion, VersionKey(newer_));
  EXPECT_GT(updater_.LastUpdateDate(), before);
  // The package stays for the installer; everything else is gone.
  EXPECT_EQ(WorkFiles(), std::vector<std::string>{"update_setup.deb"});
}

TEST_F(WebUpdaterTest, BadSignatureStopsBeforeTheDescriptionIsRead) {
  // The valid signature stays on the server, while the description is replaced by one with an
  // extra comment line. The package must then never be requested.
  Publish(Description(newer_, package_));
  // Signed, then changed by someone on the way.
  LoopbackServer::Reply changed{200, Description(newer_, package_, "; changed\r\n")};
  server_.Set("/update_info.ini", changed);
  updater_.RunCheck(ui_, true);
  EXPECT_THAT(ui_.boxes, Contains(msg("sUpdateSignatureInvalid")));
  EXPECT_EQ(ui_.prompts, 0);
  EXPECT_EQ(server_.Hits("/new/brenvolta_2.deb"), 0);

  // Signed with another key, and a signature that is no signature at all.
  unsigned char other_public[crypto_sign_PUBLICKEYBYTES], other_secret[crypto_sign_SECRETKEYBYTES];
  crypto_sign_keypair(other_public, other_secret);
  const std::string description = Description(newer_, package_);
  unsigned char other_signature[crypto_sign_BYTES];
  crypto_sign_detached(other_signature, nullptr, reinterpret_cast<const unsigned char*>(description.data()),
                       description.size(), other_secret);
  // Two bad signatures for the same description: a real one made with another key, and text that
  // is not base64 at all.
  for (const std::string& signature : {Base64(other_signature, sizeof other_signature), std::string("junk")}) {
    FakeUi ui;
    Publish(description);
    server_.Set("/update_info.ini.sig", {200, signature});
    updater_.RunCheck(ui, true);
    EXPECT_THAT(ui.boxes, Contains(msg("sUpdateSignatureInvalid")));
    EXPECT_EQ(ui.prompts, 0);
  }
}

TEST_F(WebUpdaterTest, PackageWithWrongHashIsNotHandedOver) {
  std::string other = package_;
  // The size still matches the description, so only the SHA-256 comparison can reject the package.
  // After that, nothing stays in the work folder and no version is recorded as downloaded.
  other[10] = 'X';  // same size, other bytes
  server_.Set("/new/brenvolta_2.deb", {200, other});
  updater_.RunCheck(ui_, true);
  EXPECT_THAT(ui_.boxes, Contains(msg("sInstallFileCorrupted")));
  EXPECT_THAT(ui_.handed, IsEmpty());
  EXPECT_THAT(WorkFiles(), IsEmpty());
  EXPECT_TRUE(updater_.LastDownloadedVersion.empty());
}

TEST_F(WebUpdaterTest, DownloadsStopAtTheirDeclaredSize) {
  const std::u16string too_large = msg_fmt("sDownloadTooLarge", {from_utf8(server_.Url("/new/brenvolta_2.deb"))});
  const std::u16string incomplete = msg_fmt("sDownloadIncomplete", {from_utf8(server_.Url("/new/brenvolta_2.deb"))});
  // Two replies send more bytes than InstallFileSize and two stop after 5000 bytes, each once with
  // and once without the reply's length announced. Each case must end with its report and an empty
  // work folder.
  const struct {
    const char* what;
    LoopbackServer::Reply reply;
    std::u16string report;
  } cases[] = {
      {"larger, announced", {200, package_ + "more"}, too_large},
      {"larger, not announced", {200, package_ + std::string(50000, 'x'), std::nullopt}, too_large},
      {"cut short, announced", {200, package_, std::string::npos, 5000}, incomplete},
      {"cut short, not announced", {200, package_, std::nullopt, 5000}, incomplete},
  };
  for (const auto& c : cases) {
    FakeUi ui;
    Publish(Description(newer_, package_));
    server_.Set("/new/brenvolta_2.deb", c.reply);
    updater_.RunCheck(ui, true);
    EXPECT_THAT(ui.boxes, Contains(c.report)) << c.what;
    EXPECT_THAT(ui.handed, IsEmpty()) << c.what;
    EXPECT_THAT(WorkFiles(), IsEmpty()) << c.what;
  }
}

TEST_F(WebUpdaterTest, ServerGoneIsReportedAsNoConnection) {
  // With the server stopped, the first request fails, and that failure is reported as a lost
  // connection before any prompt.
  server_.Stop();
  updater_.RunCheck(ui_, true);
  EXPECT_THAT(ui_.boxes, Contains(msg("sUnableEstablishConnection")));
  EXPECT_EQ(ui_.prompts, 0);
}

TEST_F(WebUpdaterTest, CancelDuringTheDownloadLeavesNothingBehind) {
  LoopbackServer::Reply slow{200, package_};
  // Each pause slows the package reply, giving the abort predicate time to fire while it is still
  // arriving.
  slow.pause_ms = 20;
  server_.Set("/new/brenvolta_2.deb", slow);
  // Cancel once the package has started to arrive.
  ui_.abort = [](const FakeUi& ui) {
    // Fires only once the second download target, the package, is being shown and a positive
    // position has been reported, that is, in the middle of the package download.
    return ui.targets.size() >= 2 && ExtractFileName(ui.targets.back()) == u"update_setup.deb" &&
           !ui.positions.empty() && ui.positions.back() > 0;
  };
  updater_.RunCheck(ui_, true);
  // A cancelled run raises no message box, and the partial package is removed.
  EXPECT_THAT(ui_.boxes, IsEmpty());
  EXPECT_THAT(ui_.handed, IsEmpty());
  EXPECT_THAT(WorkFiles(), IsEmpty());
}

TEST_F(WebUpdaterTest, UpToDateVersionIsReportedAndMovesTheCheckDate) {
  const TAppData& app = AppData();
  // The published version equals the running one, so it is not newer: the run ends with the
  // up-to-date report, and the check date still moves.
  Publish(Description({app.MajorVersion, app.MinorVersion, app.Release, app.Build, false}, package_));
  updater_.SetClock([] { return std::chrono::system_clock::now() + std::chrono::hours(1); });
  const auto before = updater_.LastUpdateDate();
  updater_.RunCheck(ui_, true);
  EXPECT_EQ(ui_.boxes, std::vector<std::u16string>{msg("sVersionIsUpToDate")});
  EXPECT_EQ(ui_.prompts, 0);
  EXPECT_GT(updater_.LastUpdateDate(), before);
  // The same check without reporting logs it without a box.
  FakeUi quiet;
  // With reporting off, the same text reaches Report without asking for a box.
  updater_.RunCheck(quiet, false);
  EXPECT_THAT(quiet.reports, Contains(msg("sVersionIsUpToDate")));
  EXPECT_THAT(quiet.boxes, IsEmpty());
}

TEST_F(WebUpdaterTest, DeclinedPromptOrLicenceStopsAndChangeLogIsShownOnRequest) {
  // Declining at the prompt stops before the licence is fetched.
  ui_.prompt_answer = 0;
  updater_.RunCheck(ui_, true);
  EXPECT_EQ(server_.Hits("/license.txt"), 0);

  FakeUi log_then_update;
  // Answer 2 shows the change log first and then goes on to the licence. Refusing the licence
  // stops the run before the package is fetched.
  log_then_update.prompt_answer = 2;
  log_then_update.license_answer = false;
  updater_.RunCheck(log_then_update, true);
  EXPECT_EQ(log_then_update.change_log, u"What is new: everything.");
  EXPECT_EQ(server_.Hits("/license.txt"), 1);
  EXPECT_EQ(server_.Hits("/new/brenvolta_2.deb"), 0);
  EXPECT_THAT(log_then_update.handed, IsEmpty());
}

TEST_F(WebUpdaterTest, InvalidMainIsReportedAndInvalidBetaSkippedQuietly) {
  std::string description = Description(newer_, package_);
  // Removes the 17 characters of that key and value, which makes the Main section incomplete. The
  // Beta section holds only one key, yet only Main's error is shown.
  description.erase(description.find("ChangeInfoIsRTF=0"), 17);
  Publish(description + "[Beta]\r\nMajorVersion=1\r\n");
  updater_.CheckForBeta = true;
  updater_.RunCheck(ui_, true);
  EXPECT_EQ(ui_.boxes, std::vector<std::u16string>{msg("sInvalidUpdateFileFormat")});
  EXPECT_EQ(ui_.prompts, 0);
}

TEST_F(WebUpdaterTest, KeptDownloadsAreReusedForTheSameVersion) {
  updater_.DeleteDownloads = false;
  // With downloads kept and the hand-over refused, the second run must offer the same file again.
  // The server hit counts of 1 show that neither the licence nor the package is fetched twice.
  ui_.hand_over_result = false;  // nothing took it: the next check offers it again
  updater_.RunCheck(ui_, true);
  ASSERT_EQ(ui_.handed.size(), 1u);
  FakeUi again;
  updater_.RunCheck(again, true);
  EXPECT_EQ(again.handed.size(), 1u);
  EXPECT_EQ(again.handed_bytes, package_);
  EXPECT_EQ(server_.Hits("/license.txt"), 1);
  EXPECT_EQ(server_.Hits("/new/brenvolta_2.deb"), 1);
}

TEST_F(WebUpdaterTest, RedirectsAreNotFollowed) {
  LoopbackServer::Reply moved{302, ""};
  // The 302 reply points back at the real description. The redirect must be reported as an HTTP
  // error naming the status and the URL asked for, and the target is never requested.
  moved.headers = "Location: " + server_.Url("/update_info.ini") + "\r\n";
  server_.Set("/moved.ini", moved);
  updater_.UpdateFileURL = from_utf8(server_.Url("/moved.ini"));
  updater_.RunCheck(ui_, true);
  EXPECT_THAT(ui_.boxes, Contains(msg_fmt("sHTTPErrorD", {302, from_utf8(server_.Url("/moved.ini"))})));
  EXPECT_EQ(server_.Hits("/update_info.ini"), 0);
}

TEST(WebUpdater, OnlyHttpsOrTheTestLoopbackIsDownloaded) {
  const struct {
    const char* url;
    bool loopback_switch;
    bool allowed;
  } cases[] = {
      {"https://www.brenvolta.example/update_info.ini", false, true},
      {"HTTPS://www.brenvolta.example/x", false, true},
      {"http://www.brenvolta.example/update_info.ini", false, false},
      {"http://www.brenvolta.example/update_info.ini", true, false},
      {"http://127.0.0.1:8080/update_info.ini", false, false},
      {"http://127.0.0.1:8080/update_info.ini", true, true},
      {"http://127.0.0.1.example.com/x", true, false},
      {"ftp://www.brenvolta.example/x", false, false},
      {"file:///etc/passwd", true, false},
      {"not a url", false, false},
  };
  for (const auto& c : cases) EXPECT_EQ(DownloadUrlAllowed(c.url, c.loopback_switch), c.allowed) << c.url;
}

TEST(WebUpdater, WithoutTheDownloadLibraryNothingIsFetchedAndTheTraceSaysWhy) {
  // This library name resolves to nothing, so no download functions are available.
  const CurlLibrary missing("libbrv-no-such-download-library.so.0");
  ASSERT_EQ(missing.functions(), nullptr);
  namespace fs = std::filesystem;
  // The process id in the folder name keeps test runs at the same time apart.
  const fs::path dir = fs::temp_directory_path() / ("brv-nocurl-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  TDownloadRequest request;
  request.Url = "https://www.brenvolta.example/update_info.ini";
  request.Target = from_utf8((dir / "update_info.ini").string());
  request.MaxBytes = 1000;
  FakeUi ui;
  const TDownloadResult result = DownloadFile(request, ui, missing);
  EXPECT_EQ(result.Status, TDownloadStatus::Failed);
  EXPECT_EQ(result.Error, msg("sUnableEstablishConnection"));
  // Detail must start with the fixed prefix, since rfind at 0 finds only a match at the start, and
  // it must name the library that failed to load.
  EXPECT_EQ(result.Detail.rfind("the download library could not be loaded: ", 0), 0u) << result.Detail;
  EXPECT_NE(result.Detail.find("libbrv-no-such-download-library.so.0"), std::string::npos) << result.Detail;
  // The target folder stays empty, so not even an empty target file is created.
  EXPECT_TRUE(fs::is_empty(dir));
  fs::remove_all(dir);
}

TEST(WebUpdater, VersionOrderAndTexts) {
  EXPECT_TRUE(IsNewerVersion({2, 5, 0, 100}, {2, 4, 9, 999}));
  EXPECT_FALSE(IsNewerVersion({2, 5, 0, 100}, {2, 5, 0, 100}));
  EXPECT_TRUE(IsNewerVersion({2, 5, 1, 0}, {2, 5, 0, 100}));
  EXPECT_FALSE(IsNewerVersion({1, 99, 99, 99}, {2, 0, 0, 0}));
  EXPECT_EQ(VersionKey({2, 5, 0, 100, true}), u"2.5.0.100 BETA");
  // The display form starts with a space and pads the minor version to two digits, so 5 shows as
  // 05.
  EXPECT_EQ(VersionDisplay({2, 5, 0, 100, false}), u" 2.05 R 0 Build 100");
  // The name keeps a lower-cased .tar.gz and ignores the query. A URL ending in .exe gives the
  // name with no extension.
  EXPECT_EQ(InstallFileName("https://x.example/files/Brenvolta-2.5.TAR.GZ?mirror=1"), u"update_setup.tar.gz");
  EXPECT_EQ(InstallFileName("https://x.example/files/setup.exe"), u"update_setup");
}

TEST(WebUpdater, RichTextLicencesAreShownAsText) {
  const std::string rtf =
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue0;}"
      "{\\*\\generator Writer;}\\f0 Licence \\b terms\\b0\\par "
      "Caf\\'e9 \\u8364?5 \\{x\\}\\line end}";
  EXPECT_EQ(RtfToPlainText(rtf), u"Licence terms\nCafé €5 {x}\nend");
}

}  // namespace
}  // namespace brv
