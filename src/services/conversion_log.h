#pragma once
// The conversion log: every message goes to the debug trace and, when set up, to
// a log view, to an ANSI log file and to a message box. It also turns the result
// code of a processed document into a translated state line.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace brv {

// A view that shows log lines; it hands the work to its own thread as it needs.
class ILogView {
 public:
  virtual ~ILogView() = default;
  // Item: the object the line belongs to (null when not linked).
  virtual void AddLine(const std::u16string& line, int image_index, const void* item) = 0;
};

class TConversionLogger {
 public:
  TConversionLogger();
  ~TConversionLogger();
  TConversionLogger(const TConversionLogger&) = delete;
  TConversionLogger& operator=(const TConversionLogger&) = delete;

  // Opening a log file appends a header; the same name again does nothing.
  void SetLogFileName(const std::u16string& file_name);
  const std::u16string& LogFileName() const { return log_file_name_; }
  void SetLogView(ILogView* view);

  void LogMessage(const std::u16string& text, std::uint8_t image_index, bool format_with_file_name = false,
                  bool no_item_link = false, bool show_box = false);
  void LogItemState(const void* item, int result_code, const std::u16string& file_name, bool opening);
  // The state line of the current document.
  void LogResult();
  void SetBatchState(std::uint8_t index);
  std::uint8_t BatchState() const { return batch_state_.load(); }

  // Fired before a message box; the box itself (Text, Error) — without a handler,
  // errors go to the error box and information to the debug trace.
  std::function<void()> OnShowMessageBox;
  std::function<void(const std::u16string& text, bool error)> MessageBox;
  std::function<void()> OnUpdateBatchState;
  // The local date and time as log lines show them (replaceable for tests).
  std::function<std::u16string()> Now;

 private:
  std::mutex message_lock_;
  std::mutex state_lock_;
  int fd_ = -1;
  std::u16string log_file_name_;
  ILogView* view_ = nullptr;
  int current_result_code_ = 0;
  std::u16string current_file_name_;
  bool current_opening_ = false;
  const void* current_item_ = nullptr;
  std::atomic<std::uint8_t> batch_state_{0};
};

// "2026-12-14 09:30:00" in local time.
std::u16string LocalDateTimeText();

}  // namespace brv
