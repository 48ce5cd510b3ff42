/*
 * Keeps each thread's error record and converts between C++ exceptions and result codes.
 * handle_current_exception rethrows the active exception to sort it by type. It stores the message
 * as a new ErrorInfo in the thread's slot and returns a failing code. check_hresult does the
 * reverse: it finds a message from the called object through ISupportErrorInfo, else from this
 * module's slot, else from the code's own text, and throws ComError.
 */
#include "platform/com/error_info.h"

#include "platform/com/object.h"
#include "platform/strings.h"

namespace brv::com {

namespace {

// Each thread has its own slot. set_error_info fills it, and take_error_info empties it.
thread_local ComPtr<IErrorInfo> t_error_info;

class ErrorInfo final : public ComObject<IErrorInfo> {
 public:
  ErrorInfo(std::u16string description, std::u16string source, Guid iid)
      : description_(std::move(description)), source_(std::move(source)), iid_(iid) {}
  HRESULT GetDescription(std::u16string* out) override {
    if (!out) return E_POINTER;
    *out = description_;
    return S_OK;
  }
  HRESULT GetSource(std::u16string* out) override {
    if (!out) return E_POINTER;
    *out = source_;
    return S_OK;
  }
  HRESULT GetGUID(Guid* out) override {
    if (!out) return E_POINTER;
    *out = iid_;
    return S_OK;
  }

 private:
  std::u16string description_, source_;
  Guid iid_;
};

// Returns empty when info is null or GetDescription leaves the text untouched.
std::u16string describe(IErrorInfo* info) {
  std::u16string text;
  if (info) info->GetDescription(&text);
  return text;
}

}  // namespace

void set_error_info(ComPtr<IErrorInfo> info) { t_error_info = std::move(info); }

// std::exchange leaves the slot null, so a second take right after the first gives null.
ComPtr<IErrorInfo> take_error_info() { return std::exchange(t_error_info, nullptr); }

ComPtr<IErrorInfo> make_error_info(std::u16string description, std::u16string source, Guid iid) {
  return make_object<ErrorInfo>(std::move(description), std::move(source), iid);
}

// runtime_error stores the UTF-8 form so what() is usable. message_ keeps the UTF-16 text
// unchanged.
ComError::ComError(HRESULT code, std::u16string message)
    : std::runtime_error(to_utf8(message)), code_(code), message_(std::move(message)) {}

ComError::ComError(HRESULT code) : ComError(code, hresult_message(code)) {}

std::u16string exception_message(const std::exception& e) {
  if (auto* ce = dynamic_cast<const ComError*>(&e)) return ce->message();
  return from_utf8(e.what());
}

HRESULT handle_current_exception(std::u16string_view source) noexcept {
  // Building the strings or the error object may throw. The outer catch keeps the noexcept promise
  // by returning E_OUTOFMEMORY.
  try {
    HRESULT code = E_UNEXPECTED;
    std::u16string message;
    try {
      // Rethrows the active exception to sort it by type. Without an active exception this calls
      // std::terminate.
      throw;
    } catch (const ComError& e) {
      // A ComError that carries a success code such as S_FALSE still yields E_UNEXPECTED, so the
      // caller sees a failure.
      code = failed(e.code()) ? e.code() : E_UNEXPECTED;
      message = e.message();
    } catch (const std::bad_alloc&) {
      code = E_OUTOFMEMORY;
      message = hresult_message(E_OUTOFMEMORY);
    } catch (const std::exception& e) {
      message = from_utf8(e.what());
    } catch (...) {
      message = u"Unknown exception";
    }
    set_error_info(make_error_info(std::move(message), std::u16string(source)));
    return code;
  } catch (...) {
    return E_OUTOFMEMORY;  // not even the error record could be made
  }
}

void check_hresult(HRESULT code, IUnknown* source) {
  if (succeeded(code)) return;
  ComPtr<IErrorInfo> info;
  if (source) {
    // The called object's library keeps its own slot, so its record has to be taken through the
    // object.
    if (auto support = query<ISupportErrorInfo>(source)) support->TakeErrorInfo(info.put());
  }
  if (!info) info = take_error_info();
  std::u16string message = describe(info.get());
  if (message.empty()) message = hresult_message(code);
  throw ComError(code, std::move(message));
}

}  // namespace brv::com
