#pragma once
// One download of the updater (libcurl): HTTPS only, the server's certificate and host
// name verified, no redirects, no cookies, the system's proxy settings; the file is
// written beside its target under the target's name with "_" appended and renamed to
// it only when complete. Nothing larger than the cap is accepted.
#include <array>
#include <cstdint>
#include <string>

namespace brv {

class IUpdaterUi;
class CurlLibrary;

struct TDownloadRequest {
  std::string Url;
  std::u16string Target;
  std::int64_t MaxBytes = 0;  // the cap
  bool Exact = false;         // the file must have exactly MaxBytes
  bool AllowLoopbackHttp = false;
  std::string UserAgent;
};

enum class TDownloadStatus { Ok, Aborted, Failed };

struct TDownloadResult {
  TDownloadStatus Status = TDownloadStatus::Failed;
  std::u16string Error;  // the message for the user
  std::string Detail;    // the transfer library's own words, for the trace
};

// Whether an address may be downloaded: https, or with the test switch http to
// 127.0.0.1 (on any port).
bool DownloadUrlAllowed(const std::string& url, bool allow_loopback_http);

// Downloads with progress, action texts and the abort test through `ui`, with the
// process's download library (opened on the first download) or the one given.
TDownloadResult DownloadFile(const TDownloadRequest& request, IUpdaterUi& ui);
TDownloadResult DownloadFile(const TDownloadRequest& request, IUpdaterUi& ui, const CurlLibrary& library);

// SHA-256 of a whole open file, read from its start; false on a read error.
bool Sha256OfFile(int fd, std::array<unsigned char, 32>& digest);

}  // namespace brv
