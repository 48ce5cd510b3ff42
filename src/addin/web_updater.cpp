/*
 * Runs an update check. In a private temporary folder it fetches the update description and its
 * signature, trusts the description only when the signature verifies with the configured key, and
 * then handles the Beta section when asked and the Main section. For a section offering a newer
 * version, ProcessSection leads the user through the prompt, an optional change log, the licence
 * and the package download, checks the package's size and SHA-256, and hands it to the installer.
 * Context carries one check's UI, user agent and loopback switch, and records a hand-over so that
 * Main is skipped after a beta was handed over. Downloads are deleted afterwards when
 * DeleteDownloads is set, except a handed-over package.
 */
#include "addin/web_updater.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "addin/update_download.h"
#include "platform/app_data.h"
#include "platform/files.h"
#include "platform/mem_ini.h"
#include "platform/strings.h"
#include "platform/text_file.h"
#include "services/debug_trace.h"
#include "base/messages.h"

namespace brv {

namespace {

// Files of a check in the work folder.
constexpr char16_t kInfoFile[] = u"update_info.ini";
constexpr char16_t kSignatureFile[] = u"update_info.ini.sig";
constexpr char16_t kChangeLogFile[] = u"update_change_log.txt";
constexpr char16_t kLicenseFile[] = u"update_license.txt";
// Caps of the downloads whose size the description does not give.
constexpr std::int64_t kInfoCap = 256 * 1024;
constexpr std::int64_t kSignatureCap = 1024;
constexpr std::int64_t kChangeLogCap = 8 * 1024 * 1024;

// Default texts of the updater's and the download code's messages, registered by key with the
// message table.
const MessageConst kUpdaterMessages[] = {
    {"sEstablishingConnection", u"Establishing connection..."},
    {"sUnableToCreateTempDir", u"Unable to create temporary directory\r\n%s"},
    {"sObtainingUpdateInfo", u"Obtaining update information..."},
    {"sUpdateFileNotSpecified", u"The address of the update information is not specified"},
    {"sInvalidUpdateFileFormat", u"Invalid format of the update information file"},
    {"sVersionIsUpToDate", u"Your version is up to date. No update is necessary."},
    {"sDownloadingEULA", u"Downloading the license agreement..."},
    {"sDownloadingSetup", u"Downloading the new version..."},
    {"sDownloadingLog", u"Downloading the change log..."},
    {"sInstallFileCorrupted", u"Install file is corrupted. Try again later."},
    {"sErrorCreatingThread", u"Error creating updating thread"},
    {"sTargetFile", u"Target file:"},
    {"sUpdatingS", u"Updating %s..."},
    {"sObtainingFileInfo", u"Obtaining file information..."},
    {"sDownloadingFileContent", u"Downloading file content..."},
    {"sDownloadedXofY", u"Downloaded %s of %s"},
    {"sDownloadedX", u"Downloaded %s"},
    {"sUnableCreateDestFile", u"Unable to create destination file\r\n%s"},
    {"sDownloadError", u"Error while downloading %s"},
    {"sUnableToDeleteFile", u"Unable to delete file %s"},
    {"sUnableToRenameFile", u"Unable to rename file %s to %s"},
    {"sUnableEstablishConnection",
     u"Unable to establish internet connection.\r\n Check your internet connection setup and firewall settings"},
    {"sHTTPErrorD", u"HTTP error #%d on %s"},
    {"sUpdateNotHttps", u"Updates are downloaded only over a secure connection (https):\r\n%s"},
    {"sDownloadTooLarge", u"%s is larger than announced. The download was stopped."},
    {"sDownloadIncomplete", u"The download of %s ended before the announced size. Try again later."},
    {"sUpdateSignatureInvalid",
     u"The update information is not signed with the publisher's key and was ignored.\r\nTry again later."},
    {"sUpdateKeyInvalid", u"The key that update information is checked with is not valid:\r\n%s"},
    {"sUnableToHandOver", u"Unable to hand the new version over to the installer:\r\n%s"},
};

// Registers the table at most once per process: the function-local static is initialised only on
// the first call, and C++ makes that initialisation thread-safe.
void RegisterUpdaterMessages() {
  static const bool done = [] {
    register_messages(kUpdaterMessages);
    return true;
  }();
  (void)done;
}

void trace(const std::u16string& line) {
  if (DebugTraceActive()) DebugOut(line);
}

// The result of ReadFileToString is ignored, and whatever it leaves in `bytes` is returned.
std::string read_small_file(const std::u16string& file) {
  std::string bytes;
  ReadFileToString(file, bytes);
  return bytes;
}

void remove_file(IUpdaterUi& ui, const std::u16string& file) {
  // A file that is already gone counts as removed; any other failure is traced and reported.
  if (::unlink(path_bytes(file).c_str()) != 0 && errno != ENOENT) {
    const std::u16string text = msg_fmt("sUnableToDeleteFile", {file});
    trace(text);
    ui.Report(text, true, false);
  }
}

// The file's size and SHA-256 are those the description gives, read from one open file.
bool package_matches(const std::u16string& file, const TUpdateSection& s) {
  // O_NOFOLLOW and the S_ISREG test reject a link or a non-regular file at the package's name. The
  // size is compared before hashing, so a file of the wrong size is never read, and the digests
  // are compared in constant time with sodium_memcmp.
  const int fd = ::open(path_bytes(file).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st{};
  std::array<unsigned char, 32> digest{};
  const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == s.InstallFileSize &&
                  Sha256OfFile(fd, digest) && sodium_memcmp(digest.data(), s.InstallFileSHA256.data(), 32) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

struct TWebUpdater::Context {
  IUpdaterUi& ui;
  bool report;
  std::string agent;
  bool loopback_http;
  // Set when a section handed its package to the installer; RunCheck then skips the Main section.
  bool handed_over = false;

  // One download; a failure is traced and shown.
  bool fetch(const std::string& from, const std::u16string& to, std::int64_t cap, bool exact) {
    // Each download gets the check's loopback switch and user agent. Only a failure is traced and
    // reported, not an abort.
    const TDownloadResult result = DownloadFile({from, to, cap, exact, loopback_http, agent}, ui);
    if (result.Status == TDownloadStatus::Failed) {
      trace(u"URL: " + from_utf8(from) + u": " + from_utf8(result.Detail));
      ui.Report(result.Error, true, true);
    }
    return result.Status == TDownloadStatus::Ok;
  }
};

std::u16string InstallFileName(std::string_view url) {
  static const char* const kExtensions[] = {".tar.gz", ".tar.xz", ".tar.bz2", ".tar.zst", ".tgz",
                                            ".deb",    ".rpm",    ".zip"};
  std::string_view path = url.substr(0, url.find_first_of("?#"));
  path = path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1);
  const std::string name = ascii_lower(path);
  for (const char* ext : kExtensions) {
    const std::string_view e(ext);
    if (name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0)
      return u"update_setup" + from_utf8(e);
  }
  return u"update_setup";
}

TWebUpdater::TWebUpdater() {
  RegisterUpdaterMessages();
  // The last update date starts at the program file's date, so SetLastUpdateDate only moves it
  // forward from there. clock_ is the time source that the dates are taken from.
  file_date_ = AppData().FileDate;
  last_update_ = file_date_;
  clock_ = [] { return std::chrono::system_clock::now(); };
}

TWebUpdater::~TWebUpdater() {
  // The work folder and its contents are removed unless a package was handed over from it, because
  // the installer still reads it then. Errors are ignored.
  if (work_folder_.empty() || keep_work_folder_) return;
  std::error_code ec;
  std::filesystem::remove_all(to_path(work_folder_), ec);
}

void TWebUpdater::SetLastUpdateDate(std::chrono::system_clock::time_point date) {
  // Only moves forward: a date is kept only when it is later than both the current value and the
  // program file's date.
  if (date > last_update_ && date > file_date_) last_update_ = date;
}

bool TWebUpdater::EnsureWorkFolder(IUpdaterUi& ui) {
  // A folder from an earlier check in this object is reused, which lets a kept licence and package
  // be found again.
  if (!work_folder_.empty() && DirectoryExists(work_folder_)) return true;
  // A folder of our own, made new (mkdtemp creates it exclusively, mode 0700), so that
  // no other user can place or swap a file in it.
  const char* tmp = std::getenv("TMPDIR");
  // TMPDIR is used only when it is an absolute path; otherwise /tmp.
  std::string templ = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/brenvolta-update-XXXXXX";
  if (!::mkdtemp(templ.data())) {
    ui.Report(msg_fmt("sUnableToCreateTempDir", {path_text(templ)}), true, true);
    return false;
  }
  // Ends in a slash so that file names can be appended directly.
  work_folder_ = path_text(templ) + u"/";
  keep_work_folder_ = false;
  return true;
}

void TWebUpdater::RunCheck(IUpdaterUi& ui, bool report) {
  RegisterUpdaterMessages();
  Context c{ui, report, to_utf8(AppData().Title), AllowLoopbackHttp};
  ui.SetAction(msg("sEstablishingConnection"));
  if (!EnsureWorkFolder(ui)) return;

  ui.SetAction(msg("sObtainingUpdateInfo"));
  // A set UpdateFileURL overrides the application's default address.
  const std::u16string url = UpdateFileURL.empty() ? AppData().UpdateInfoUrl : UpdateFileURL;
  if (url.empty()) {
    ui.Report(msg("sUpdateFileNotSpecified"), true, true);
    return;
  }
  // The key is checked before any download, so a bad key costs no traffic.
  const auto key = DecodePublicKey(UpdateKey);
  if (!key) {
    ui.Report(msg_fmt("sUpdateKeyInvalid", {from_utf8(UpdateKey)}), true, true);
    return;
  }
  const std::u16string info_file = work_folder_ + kInfoFile;
  const std::u16string signature_file = work_folder_ + kSignatureFile;
  // The signature is fetched only after the description arrived and no abort was requested; its
  // address is the description's with ".sig" appended.
  const bool fetched = c.fetch(to_utf8(url), info_file, kInfoCap, false) && !ui.AbortRequested() &&
                       c.fetch(to_utf8(url + u".sig"), signature_file, kSignatureCap, false);
  // The description is read only once the publisher's signature over its bytes holds.
  std::optional<MemIniFile> ini;
  if (fetched && !ui.AbortRequested()) {
    const std::string bytes = read_small_file(info_file);
    // The bytes that were verified are the same bytes then decoded into the INI, so the file is
    // not read a second time between check and use.
    if (VerifyDetachedSignature(bytes, read_small_file(signature_file), *key))
      ini.emplace(split_lines(decode_text(bytes)));
    else
      ui.Report(msg("sUpdateSignatureInvalid"), true, true);
  }
  // The description and signature are removed whether or not verification succeeded.
  if (DeleteDownloads) {
    remove_file(ui, info_file);
    remove_file(ui, signature_file);
  }
  if (!ini) return;
  // A malformed Beta section is skipped silently; only Main reports it.
  auto process = [&](const std::u16string& name, bool reporting) {
    const auto section = ReadUpdateSection(*ini, name);
    if (!section) {
      if (reporting) ui.Report(msg("sInvalidUpdateFileFormat"), true, true);
      return;
    }
    c.handed_over = false;
    ProcessSection(c, *section, reporting);
  };
  // Beta is offered first, and when its package was handed over, Main is not processed.
  if (CheckForBeta) process(u"Beta", false);
  if (ui.AbortRequested() || c.handed_over) return;
  process(u"Main", true);
}

void TWebUpdater::ProcessSection(Context& c, const TUpdateSection& s, bool reporting) {
  IUpdaterUi& ui = c.ui;
  const TAppData& app = AppData();
  const TUpdateVersion running{app.MajorVersion, app.MinorVersion, app.Release, app.Build, app.IsBeta};
  const TUpdateOffer offer{VersionDisplay(running), VersionDisplay(s.Version)};
  const std::u16string version = VersionKey(s.Version);
  // An offer that is not newer ends here. Only for Main does this record the check date and say
  // that the version is up to date.
  if (!IsNewerVersion(s.Version, running)) {
    if (reporting) {
      SetLastUpdateDate(clock_());
      ui.Report(msg("sVersionIsUpToDate"), false, c.report);
    }
    return;
  }
  auto read_text = [](const std::u16string& file, bool rtf) {
    const std::string bytes = read_small_file(file);
    return rtf ? RtfToPlainText(bytes) : DecodeDownloadedText(bytes);
  };

  // The prompt, with the change log on request.
  for (;;) {
    // Answer 1 goes on to the update, 2 fetches the change log, and anything else ends the offer.
    // After the log, ShowChangeLog's answer decides, so each path breaks or returns after one
    // prompt.
    const int answer = ui.PromptUpdate(offer);
    if (answer == 1) break;
    if (answer != 2 || ui.AbortRequested()) return;
    ui.SetAction(msg("sDownloadingLog"));
    const std::u16string log_file = work_folder_ + kChangeLogFile;
    // The change log has no announced size, so it is capped by kChangeLogCap and need not match
    // any exact size.
    const bool loaded = c.fetch(s.ChangeInfoFileURL, log_file, kChangeLogCap, false);
    const bool update = loaded && ui.ShowChangeLog(offer, read_text(log_file, s.ChangeInfoIsRTF));
    if (DeleteDownloads) remove_file(ui, log_file);
    if (!update) return;
    break;
  }
  if (ui.AbortRequested()) return;

  // The licence of the new version, downloaded again unless this version's is here whole.
  ui.SetAction(msg("sDownloadingEULA"));
  const std::u16string license_file = work_folder_ + kLicenseFile;
  // The licence file is reused only for the version downloaded last and only at its announced
  // size; otherwise it is downloaded with Exact, so it must have exactly that size.
  const bool license_kept = LastDownloadedVersion == version && GetFileSizeByName(license_file) == s.LicenseAgreementSize;
  if (!license_kept && !c.fetch(s.LicenseAgreementURL, license_file, s.LicenseAgreementSize, true)) return;
  const bool accepted = !ui.AbortRequested() && ui.ShowLicense(read_text(license_file, s.LicenseAgreementIsRTF));
  if (DeleteDownloads) remove_file(ui, license_file);
  if (!accepted || ui.AbortRequested()) return;

  // The package, downloaded again unless this version's is here and verified.
  ui.SetAction(msg("sDownloadingSetup"));
  const std::u16string package = work_folder_ + InstallFileName(s.InstallFileURL);
  // A package from an earlier download of this version is reused only when its size and hash still
  // match.
  const bool package_kept = LastDownloadedVersion == version && package_matches(package, s);
  if (!package_kept && !c.fetch(s.InstallFileURL, package, s.InstallFileSize, true)) return;
  if (!package_kept && !package_matches(package, s)) {
    ui.Report(msg("sInstallFileCorrupted"), true, true);
    remove_file(ui, package);
    return;
  }
  // Recorded before installing, so a later check of this version can reuse the package.
  LastDownloadedVersion = version;
  LastDownloadedUpdate = package;
  bool started = false;
  bool install = !ui.AbortRequested();
  // OnBeforeInstall runs on the main thread and can cancel the install by returning false.
  if (install && OnBeforeInstall) ui.RunOnMainThread([&] { install = OnBeforeInstall(*this); });
  if (install) {
    // Checked once more on the file as it is now, right before it is handed over.
    if (!package_matches(package, s)) {
      ui.Report(msg("sInstallFileCorrupted"), true, true);
    } else if (ui.HandOver(package)) {
      started = true;
      c.handed_over = true;
      // Stops the destructor from removing the folder that holds the package the installer reads.
      keep_work_folder_ = true;
      SetLastUpdateDate(clock_());
      if (OnInstallerStarted) ui.RunOnMainThread([&] { OnInstallerStarted(*this); });
    } else {
      ui.Report(msg_fmt("sUnableToHandOver", {package}), true, true);
    }
  }
  // The installer reads the package after we handed it over: that one stays.
  if (DeleteDownloads && !started) remove_file(ui, package);
  // A package that was not handed over has been deleted, so its recorded name is cleared as well.
  if (DeleteDownloads && !started) LastDownloadedUpdate.clear();
}

}  // namespace brv
