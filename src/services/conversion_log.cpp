/*
 * Sends conversion messages to the debug trace, a view, a log file and a message box, under two
 * locks. message_lock_ guards the file, the view pointer and the line building; state_lock_ guards
 * the current document's item, result code, file name and opening flag. LogItemState records a
 * document, and LogResult turns its result code into a batch state, an image index and a
 * translated line. LogMessage then delivers that line. The view and the box are called only after
 * both locks are released.
 */
#include "services/conversion_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/ansi.h"
#include "platform/app_data.h"
#include "platform/message_box.h"
#include "platform/strings.h"
#include "services/debug_trace.h"
#include "base/messages.h"

namespace brv {

std::u16string LocalDateTimeText() {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char buf[64];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
  return from_utf8(buf);
}

TConversionLogger::TConversionLogger() : Now(LocalDateTimeText) {}

TConversionLogger::~TConversionLogger() {
  if (fd_ >= 0) ::close(fd_);
}

namespace {
// Loops until every byte is written and retries writes that a signal interrupted. Any other error
// gives false, which the callers here ignore.
bool append_all(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}
}  // namespace

void TConversionLogger::SetLogFileName(const std::u16string& file_name) {
  std::u16string failure;
  {
    std::lock_guard g(message_lock_);
    // An equal name returns before anything is closed; this includes an empty name while no file
    // is open. A new name closes the old file first, and an empty name just stops file logging.
    if (file_name == log_file_name_) return;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    log_file_name_.clear();
    if (file_name.empty()) return;
    // O_APPEND keeps every write at the end of the file, and O_NOFOLLOW refuses a symbolic link as
    // the last path part. The 0600 mode applies only when the file is created.
    int fd = ::open(to_utf8(file_name).c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      failure = msg_fmt("sUnableCreateLog", {file_name}) + from_utf8(std::strerror(errno));
    } else {
      std::u16string product = GlobalAppData ? GlobalAppData->ProductName : std::u16string(kProductName);
      std::u16string now = Now ? Now() : LocalDateTimeText();
      // Date and time are joined by two blanks in the header.
      if (auto sp = now.find(u' '); sp != std::u16string::npos) now.insert(sp, u" ");
      append_all(fd, wide_to_ansi(msg_fmt("sConversionLogCaption", {product, now})));
      fd_ = fd;
      log_file_name_ = file_name;
    }
  }
  // The failure is logged only after the lock is released, because LogMessage takes message_lock_
  // itself and std::mutex is not recursive. It is shown with image 4, no item link and a message
  // box.
  if (!failure.empty()) LogMessage(failure, 4, false, true, true);
}

void TConversionLogger::SetLogView(ILogView* view) {
  std::lock_guard g(message_lock_);
  view_ = view;
}

void TConversionLogger::LogMessage(const std::u16string& text, std::uint8_t image_index, bool format_with_file_name,
                                   bool no_item_link, bool show_box) {
  std::u16string line, file_name;
  ILogView* view;
  const void* item;
  {
    std::lock_guard g(state_lock_);
    file_name = current_file_name_;
    item = no_item_link ? nullptr : current_item_;
  }
  {
    std::lock_guard g(message_lock_);
    line = format_with_file_name ? format_or(text, text, {file_name}) : text;
    DebugOut(line);
    view = view_;
    // The time prefix is added only while a view is set, so file lines carry a time only then. The
    // view and the box receive this same line, with the CRLF when a file is open.
    if (view) line = (Now ? Now() : LocalDateTimeText()) + u": " + line;
    if (fd_ >= 0) {
      line += u"\r\n";
      append_all(fd_, wide_to_ansi(line));
    }
  }
  // No lock is held while a view or a box does its work on another thread.
  if (view) view->AddLine(line, image_index, item);
  if (show_box) {
    if (OnShowMessageBox) OnShowMessageBox();
    // Any nonzero image index counts as an error for the box.
    bool error = image_index != 0;
    if (MessageBox) MessageBox(line, error);
    else if (error) ShowErrorBox(line);
    else DebugOut(line);
  }
}

void TConversionLogger::LogItemState(const void* item, int result_code, const std::u16string& file_name, bool opening) {
  {
    std::lock_guard g(state_lock_);
    current_item_ = item;
    current_result_code_ = result_code;
    current_file_name_ = file_name;
    current_opening_ = opening;
  }
  LogResult();
}

void TConversionLogger::LogResult() {
  int code;
  bool opening;
  std::u16string file_name;
  {
    std::lock_guard g(state_lock_);
    code = current_result_code_;
    opening = current_opening_;
    file_name = current_file_name_;
  }
  // An opening document logs sOpening with its file name and leaves the batch state unchanged.
  if (opening) {
    LogMessage(msg("sOpening"), 0, true, false, false);
    return;
  }
  struct Row {
    std::uint8_t batch_state;
    const char* constant;
    std::uint8_t image;
  };
  static const Row rows[] = {{3, "sFileProcessSuccessfully", 1}, {4, "sErrorWhileProcessing", 4},
                             {5, "sExceptionWhileProcessing", 5}, {9, "sUserCancelled", 6},
                             {6, "sFatalExceptionWhileProcessing", 47}, {8, "sTimeoutWasExceeded", 47},
                             {10, "sDocumentWasSkipped", 47}};
  static const Row unknown = {7, "sUnknownErrorCode", 5};
  // Codes 0 to 6 index the rows in order: for example, 3 gives batch state 9, sUserCancelled and
  // image 6. A code such as -1 or 7 gives state 7 with sUnknownErrorCode.
  const Row& row = (code >= 0 && code <= 6) ? rows[code] : unknown;
  SetBatchState(row.batch_state);
  // The translated text, falling back to the English one when it does not fit.
  std::u16string text = msg(row.constant);
  if (!try_format(text, {file_name})) text = msg_english(row.constant);
  LogMessage(text, row.image, true, false, false);
}

void TConversionLogger::SetBatchState(std::uint8_t index) {
  batch_state_ = index;
  if (OnUpdateBatchState) OnUpdateBatchState();
}

}  // namespace brv
