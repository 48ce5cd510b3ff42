#pragma once
// A shared library opened by its soname when it is first needed instead of being linked:
// for the big libraries that most runs never call (pictures, downloads), whose own
// dependencies would otherwise be loaded, started and searched for every symbol of every
// process. RTLD_NOW | RTLD_LOCAL: complete once open, and its symbols stay out of the
// process's look-up scope. Callers resolve the functions they use into a table of their
// own, typed by the library's header.
#include <string>

namespace brv {

class RuntimeLibrary {
 public:
  // What: the library's role in words, the start of the reason when it cannot be used
  // ("the picture library").
  RuntimeLibrary(const char* soname, const char* what);
  ~RuntimeLibrary();
  RuntimeLibrary(const RuntimeLibrary&) = delete;
  RuntimeLibrary& operator=(const RuntimeLibrary&) = delete;

  // Sets `function` to the library's function of that name. The first one missing closes
  // the library, which then counts as not loaded, the reason naming the function.
  template <typename F>
  void Resolve(F*& function, const char* name) {
    function = reinterpret_cast<F*>(Symbol(name));
  }
  bool loaded() const { return handle_ != nullptr; }
  // "<what> could not be loaded: <the loader's words>"; empty while loaded.
  const std::string& error() const { return error_; }

 private:
  void* Symbol(const char* name);
  void Fail(const char* fallback);

  void* handle_ = nullptr;
  std::string what_;
  std::string error_;
};

}  // namespace brv
