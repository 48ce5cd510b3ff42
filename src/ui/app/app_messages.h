#pragma once
// Message constants of the language, about, update and system-information windows.
namespace brv {
// Registers them once; every window of this folder calls it before its first look-up.
void EnsureAppMessages();
}  // namespace brv
