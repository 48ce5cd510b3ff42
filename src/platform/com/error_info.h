#pragma once
// Error information beside a failing result, and the boundary between C++ exceptions
// and result codes: an exception never leaves an interface method, it becomes a
// failing result with its message kept as the calling thread's error information.
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/com/unknown.h"

namespace brv::com {

struct IErrorInfo : IUnknown {
  static constexpr Guid iid = make_guid("{1CF2B120-547D-101B-8E65-08002B2BD119}");
  using base = IUnknown;
  virtual HRESULT GetDescription(std::u16string* out) = 0;
  virtual HRESULT GetSource(std::u16string* out) = 0;
  virtual HRESULT GetGUID(Guid* out) = 0;

 protected:
  ~IErrorInfo() = default;
};

// Every object of ours answers this. Besides telling which interfaces set error
// information, it hands over the information its own module keeps for the calling
// thread: each shared library carries its own copy of this runtime, so the caller
// cannot see the callee's per-thread slot directly.
struct ISupportErrorInfo : IUnknown {
  static constexpr Guid iid = make_guid("{DF0B3D60-548F-101B-8E65-08002B2BD119}");
  using base = IUnknown;
  virtual HRESULT InterfaceSupportsErrorInfo(const Guid& iid) = 0;
  // S_FALSE and no object when there is none; the slot is cleared.
  virtual HRESULT TakeErrorInfo(IErrorInfo** out) = 0;

 protected:
  ~ISupportErrorInfo() = default;
};

// The calling thread's error information in this module (SetErrorInfo / GetErrorInfo).
void set_error_info(ComPtr<IErrorInfo> info);
// Takes the information and clears the slot, as reading it does in COM.
ComPtr<IErrorInfo> take_error_info();
ComPtr<IErrorInfo> make_error_info(std::u16string description, std::u16string source = {},
                                   Guid iid = kNullGuid);

// A failing result carried as an exception (the class library's EOleSysError / EOleException).
class ComError : public std::runtime_error {
 public:
  ComError(HRESULT code, std::u16string message);
  explicit ComError(HRESULT code);
  HRESULT code() const { return code_; }
  const std::u16string& message() const { return message_; }

 private:
  HRESULT code_;
  std::u16string message_;
};

// The message of any exception object: ComError's own, else what() read as UTF-8.
std::u16string exception_message(const std::exception& e);

// Records the current exception as error information and gives its result code.
// Call only inside a catch block.
HRESULT handle_current_exception(std::u16string_view source) noexcept;

// Runs the body of an interface method: a thrown exception becomes a failing result
// (ComError keeps its code, out-of-memory E_OUTOFMEMORY, anything else E_UNEXPECTED)
// with its message as error information. The body may return void or an HRESULT.
template <typename F>
HRESULT safe_call(F&& body, std::u16string_view source = {}) noexcept {
  try {
    set_error_info(nullptr);
    if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
      body();
      return S_OK;
    } else {
      return static_cast<HRESULT>(body());
    }
  } catch (...) {
    return handle_current_exception(source);
  }
}

// Turns a failing result back into ComError (CheckAutoResult / OleCheck). The message
// is the error information of the called object when `source` is given and has some,
// else this module's, else the system text of the code.
void check_hresult(HRESULT code, IUnknown* source = nullptr);
template <typename T>
  requires(!std::same_as<T, IUnknown>)
void check_hresult(HRESULT code, T* source) {
  check_hresult(code, as_unknown(source));
}

}  // namespace brv::com
