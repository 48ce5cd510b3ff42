#pragma once
// Message constants of the conversion engine.
#include <string>
#include <string_view>

#include "base/format.h"

namespace brv {

std::u16string EngineMsg(std::string_view name);
std::u16string EngineMsgFmt(std::string_view name, FormatArgs args);

}  // namespace brv
