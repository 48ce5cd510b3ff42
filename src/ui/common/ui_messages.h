#pragma once
// Message constants of the windows that the options model does not already know.
namespace brv {
// Registers them once; every window that uses one calls it before its first look-up.
void EnsureUiMessages();
}  // namespace brv
