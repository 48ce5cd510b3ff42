#pragma once
// Exceptions with wide-character messages, and the ones that end a conversion early.
#include <exception>
#include <string>

#include "platform/strings.h"

namespace brv {

class WideException : public std::exception {
 public:
  explicit WideException(std::u16string message)
      : message_(std::move(message)), utf8_(to_utf8(message_)) {}
  const std::u16string& message() const noexcept { return message_; }
  const char* what() const noexcept override { return utf8_.c_str(); }

 private:
  std::u16string message_;
  std::string utf8_;
};

// Common base of the three requests that stop a conversion (abort, time-out, skip):
// broad handlers in the engine rethrow it unchanged.
class ERequestException : public WideException {
 public:
  using WideException::WideException;
  // The conversion result code the request maps to (3, 5 or 6).
  virtual int result_code() const noexcept = 0;
};

class EUserCancelException : public ERequestException {
 public:
  EUserCancelException() : ERequestException(u"Abort request has been obtained") {}
  using ERequestException::ERequestException;
  int result_code() const noexcept override { return 3; }
};

class ETimeoutExceededException : public ERequestException {
 public:
  ETimeoutExceededException() : ERequestException(u"Timeout value was exceeded") {}
  using ERequestException::ERequestException;
  int result_code() const noexcept override { return 5; }
};

class EDocumentSkippedException : public ERequestException {
 public:
  EDocumentSkippedException() : ERequestException(u"Document was skipped by the user") {}
  using ERequestException::ERequestException;
  int result_code() const noexcept override { return 6; }
};

class EConvertException : public WideException {
 public:
  using WideException::WideException;
};

class EOutputFilesAlreadyExist : public WideException {
 public:
  using WideException::WideException;
};

// The result of one conversion.
enum TConversionResult : int {
  crSuccess = 0,
  crOutputError = 1,
  crGeneralError = 2,
  crCancelled = 3,
  crFatal = 4,  // used by the conversion log only
  crTimeout = 5,
  crSkipped = 6,
};

}  // namespace brv

namespace brv {

// A failed operating-system call on a file: the system's error code and text.
class EOSError : public WideException {
 public:
  EOSError(int error_code, std::u16string message)
      : WideException(std::move(message)), error_code_(error_code) {}
  int error_code() const noexcept { return error_code_; }

 private:
  int error_code_;
};

// Builds an EOSError from errno-style Code for an operation on Path.
EOSError os_error(int code, std::u16string_view what, std::u16string_view path);

}  // namespace brv
