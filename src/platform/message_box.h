#pragma once
// Error boxes. Until a user interface installs its own presenter, the text goes to the
// debugger output and to standard error.
#include <functional>
#include <string>

namespace brv {

void ShowErrorBox(const std::u16string& text);
using ErrorBoxPresenter = std::function<void(const std::u16string& text)>;
// Replaces the presenter (an empty function restores the default); returns the previous one.
ErrorBoxPresenter SetErrorBoxPresenter(ErrorBoxPresenter presenter);

}  // namespace brv
