#pragma once
// Named message constants. Every user-visible text has a name ("sOpenDoc"); the
// text is looked up by that name in the current translation and falls back to
// the English text compiled in here.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/format.h"

namespace brv {

struct MessageConst {
  const char* name;
  const char16_t* english;
};

// Adds constants to the process-wide table (a later entry with the same name
// replaces the English text). Modules with texts of their own call this once.
// The table keeps the constants' pointers: their texts must be string literals
// (or otherwise live as long as the process).
void register_messages(std::span<const MessageConst> table);

// The English text of a constant; empty when the name is unknown.
std::u16string msg_english(std::string_view name);
bool msg_known(std::string_view name);

// The text in the current translation, else the English text, else the name itself.
std::u16string msg(std::string_view name);

// The text in the current translation only: nothing when it has none.
std::optional<std::u16string> msg_translated(std::string_view name);

// The constant formatted with Args; a translated format that does not fit the
// arguments falls back to the English one.
std::u16string msg_fmt(std::string_view name, FormatArgs args);

// A number that changes whenever a text that msg() answers may have changed (new
// constants, another translation): texts kept by a caller are good while it stays.
std::uint64_t messages_generation();

// Replaces the current translation (name -> text); an empty map means English.
void set_translation(std::map<std::string, std::u16string, std::less<>> texts);
void clear_translation();
// The current translation (empty for English), to hand to another copy of this table.
std::map<std::string, std::u16string, std::less<>> current_translation();

}  // namespace brv
