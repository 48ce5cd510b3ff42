#include "addin/update_download.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>

#include "addin/curl_library.h"
#include "addin/web_updater.h"
#include "platform/files.h"
#include "platform/strings.h"
#include "base/messages.h"
#include "services/statistics_tree.h"

namespace brv {

namespace {

// Scheme and host as curl's own URL parser reports them, used only to decide whether an address
// may be fetched.
struct UrlParts {
  std::string scheme;
  std::string host;
};

// Parses with curl's URL API, so the scheme and host tested are the ones curl will use. Returns
// false when the handle cannot be made, the address does not parse or either part is absent; the
// unique_ptr frees the handle on every path.
bool split_url(const CurlFunctions& curl, const std::string& url, UrlParts& parts) {
  std::unique_ptr<CURLU, decltype(curl.curl_url_cleanup)> handle(curl.curl_url(), curl.curl_url_cleanup);
  if (!handle || curl.curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return false;
  // Each part string comes from curl and goes back through curl_free once it has been copied.
  auto part = [&](CURLUPart which, std::string& out) {
    char* text = nullptr;
    if (curl.curl_url_get(handle.get(), which, &text, 0) != CURLUE_OK || !text) return false;
    out = text;
    curl.curl_free(text);
    return true;
  };
  return part(CURLUPART_SCHEME, parts.scheme) && part(CURLUPART_HOST, parts.host);
}

// Reached by on_data and on_progress through their user pointer; the pointers refer to objects
// that outlive curl_easy_perform in DownloadFile. The four flags record why a callback stopped the
// transfer, so DownloadFile can tell these causes apart from curl's generic write or abort error.
struct Transfer {
  const CurlFunctions* functions = nullptr;
  const TDownloadRequest* request = nullptr;
  IUpdaterUi* ui = nullptr;
  CURL* curl = nullptr;
  int fd = -1;
  std::int64_t received = 0;
  bool too_large = false;
  bool write_failed = false;
  bool http_error = false;
  bool aborted = false;
  std::chrono::steady_clock::time_point last_shown{};
};

// Write callback: returning anything other than `bytes` makes curl end the transfer with a write
// error, which is how each refusal below stops it.
size_t on_data(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  long status = 0;
  t.functions->curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
  if (status >= 300) {
    // The body of an error page is not the file.
    t.http_error = true;
    return 0;
  }
  // The cap is tested against the running total before writing, so the file never grows past
  // MaxBytes even without an announced length; e.g. MaxBytes 1000 and 900 received: a 200-byte
  // block stops the transfer and none of it is written.
  if (t.received + static_cast<std::int64_t>(bytes) > t.request->MaxBytes) {
    t.too_large = true;
    return 0;
  }
  if (!write_all(t.fd, std::string_view(data, bytes))) {
    t.write_failed = true;
    return 0;
  }
  t.received += static_cast<std::int64_t>(bytes);
  return bytes;
}

// Progress callback: a nonzero return makes curl abort the transfer, which is how the user's abort
// request reaches it.
int on_progress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  auto& t = *static_cast<Transfer*>(user);
  if (t.ui->AbortRequested()) {
    t.aborted = true;
    return 1;
  }
  // The window is updated a few times a second, not for every block.
  const auto clock = std::chrono::steady_clock::now();
  // A reading with now equal to total bypasses the 100 ms throttle, so the final position and the
  // initial 0 of 0 are not dropped.
  if (clock - t.last_shown < std::chrono::milliseconds(100) && now != total) return 0;
  t.last_shown = clock;
  if (total > 0) {
    t.ui->SetPosition(static_cast<double>(now) * 100.0 / static_cast<double>(total));
    t.ui->SetAction(msg_fmt("sDownloadedXofY", {ByteSizeText(now), ByteSizeText(total)}));
  } else {
    // With no known total the position is passed as -1, and only the bytes so far are named.
    t.ui->SetPosition(-1);
    t.ui->SetAction(msg_fmt("sDownloadedX", {ByteSizeText(now)}));
  }
  return 0;
}

TDownloadResult failed(std::u16string error, std::string detail = {}) {
  return {TDownloadStatus::Failed, std::move(error), std::move(detail)};
}

// Results meaning that no working connection was made. DownloadFile shows the generic connection
// message for these only when no byte had arrived.
bool is_connection_error(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
      return true;
    default:
      return false;
  }
}

bool url_allowed(const CurlFunctions& curl, const std::string& url, bool allow_loopback_http) {
  UrlParts parts;
  if (!split_url(curl, url, parts)) return false;
  if (ascii_equal_ci(parts.scheme, "https")) return true;
  return allow_loopback_http && ascii_equal_ci(parts.scheme, "http") && parts.host == "127.0.0.1";
}

}  // namespace

bool DownloadUrlAllowed(const std::string& url, bool allow_loopback_http) {
  // Without the library no address can be checked, and none is allowed.
  const CurlFunctions* curl = ProcessCurlLibrary().functions();
  return curl && url_allowed(*curl, url, allow_loopback_http);
}

TDownloadResult DownloadFile(const TDownloadRequest& request, IUpdaterUi& ui) {
  return DownloadFile(request, ui, ProcessCurlLibrary());
}

TDownloadResult DownloadFile(const TDownloadRequest& request, IUpdaterUi& ui, const CurlLibrary& library) {
  const std::u16string url_text = from_utf8(request.Url);
  ui.ShowFiles(url_text, request.Target);
  ui.SetPosition(0);
  ui.SetAction(msg("sObtainingFileInfo"));
  if (!library.functions()) return failed(msg("sUnableEstablishConnection"), library.error());
  const CurlFunctions& c = *library.functions();
  // Checked before any handle or file is made, so a refused address leaves nothing behind.
  if (!url_allowed(c, request.Url, request.AllowLoopbackHttp)) return failed(msg_fmt("sUpdateNotHttps", {url_text}));

  std::unique_ptr<CURL, decltype(c.curl_easy_cleanup)> curl(c.curl_easy_init(), c.curl_easy_cleanup);
  if (!curl) return failed(msg("sUnableEstablishConnection"));

  // The download goes to a file of its own in the private folder; an older one under
  // that name (a download that was cut short) is replaced.
  const std::u16string temp = request.Target + u"_";
  const std::string temp_path = path_bytes(temp);
  ::unlink(temp_path.c_str());
  Transfer t;
  t.functions = &c;
  t.request = &request;
  t.ui = &ui;
  t.curl = curl.get();
  // O_EXCL with O_NOFOLLOW makes open fail instead of writing through a file or link that appeared
  // at this name after the unlink; mode 0600 keeps the download readable only by the user.
  t.fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (t.fd < 0) return failed(msg_fmt("sUnableCreateDestFile", {temp}), std::strerror(errno));

  char error_text[CURL_ERROR_SIZE] = {};
  // Curl is allowed plain http only in the loopback test case. Redirects are limited to https and
  // are not followed in any case.
  const bool plain_http = request.AllowLoopbackHttp && request.Url.rfind("http:", 0) == 0;
  CURL* h = curl.get();
  c.curl_easy_setopt(h, CURLOPT_URL, request.Url.c_str());
  c.curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, plain_http ? "http" : "https");
  c.curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  c.curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  c.curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  c.curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  c.curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  c.curl_easy_setopt(h, CURLOPT_USERAGENT, request.UserAgent.c_str());
  c.curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_text);
  // Curl refuses a body whose announced length exceeds the cap with CURLE_FILESIZE_EXCEEDED, and
  // on_data enforces the same cap when no length is announced.
  c.curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.MaxBytes));
  c.curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 30L);
  // A server that stops sending is given up after a minute without a byte.
  c.curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  c.curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 60L);
  c.curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &on_data);
  c.curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
  c.curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &on_progress);
  c.curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
  // Progress callbacks are off by default; without this line on_progress, and with it the abort
  // test, would never run.
  c.curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  // The header list must stay alive until curl_easy_perform returns; the unique_ptr frees it when
  // the function ends.
  std::unique_ptr<curl_slist, decltype(c.curl_slist_free_all)> headers(
      c.curl_slist_append(c.curl_slist_append(nullptr, "Cache-Control: no-cache"), "Pragma: no-cache"),
      c.curl_slist_free_all);
  c.curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());

  ui.SetAction(msg("sDownloadingFileContent"));
  const CURLcode code = c.curl_easy_perform(h);
  long status = 0;
  c.curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  // The file is closed before the outcome is decided, and a failing close is treated like a write
  // failure below.
  const bool closed = ::close(t.fd) == 0;

  TDownloadResult result;
  // Prefers curl's error buffer, which is filled during the transfer, over the generic text for
  // the code.
  result.Detail = error_text[0] ? error_text : c.curl_easy_strerror(code);
  // Causes are ranked: abort first, then an HTTP status of 300 or more, the cap, a local write or
  // close failure, a short file, and lastly any other curl error. The result is Ok only when none
  // applies, and Error stays empty for an abort.
  if (t.aborted) {
    result.Status = TDownloadStatus::Aborted;
  } else if (t.http_error || status >= 300) {
    result.Error = msg_fmt("sHTTPErrorD", {static_cast<int>(status), url_text});
  } else if (t.too_large || code == CURLE_FILESIZE_EXCEEDED) {
    result.Error = msg_fmt("sDownloadTooLarge", {url_text});
  } else if (t.write_failed || !closed) {
    result.Error = msg_fmt("sDownloadError", {url_text});
  } else if (code == CURLE_PARTIAL_FILE || (code == CURLE_OK && request.Exact && t.received != request.MaxBytes)) {
    result.Error = msg_fmt("sDownloadIncomplete", {url_text});
  } else if (code != CURLE_OK) {
    result.Error = is_connection_error(code) && t.received == 0 ? msg("sUnableEstablishConnection")
                                                                 : msg_fmt("sDownloadError", {url_text});
  } else {
    result.Status = TDownloadStatus::Ok;
  }
  if (result.Status == TDownloadStatus::Ok) {
    ui.SetPosition(100);
    // Only here does the target name receive the file, and rename replaces any existing target.
    if (::rename(temp_path.c_str(), path_bytes(request.Target).c_str()) == 0) return result;
    result.Detail = std::strerror(errno);
    result.Status = TDownloadStatus::Failed;
    result.Error = msg_fmt("sUnableToRenameFile", {temp, request.Target});
  }
  ::unlink(temp_path.c_str());
  return result;
}

bool Sha256OfFile(int fd, std::array<unsigned char, 32>& digest) {
  // Seeks to the start first, so earlier reads by the caller do not matter. sodium_init is called
  // here because the hash needs an initialised library, and calling it again does no harm.
  if (sodium_init() < 0 || ::lseek(fd, 0, SEEK_SET) != 0) return false;
  crypto_hash_sha256_state state;
  crypto_hash_sha256_init(&state);
  char block[65536];
  for (;;) {
    const ssize_t n = ::read(fd, block, sizeof block);
    // A read interrupted by a signal is retried instead of being counted as an error.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(block), static_cast<size_t>(n));
  }
  crypto_hash_sha256_final(&state, digest.data());
  return true;
}

}  // namespace brv
