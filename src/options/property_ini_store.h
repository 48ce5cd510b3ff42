#pragma once
// The property INI store: keeps several objects' published properties in one INI file,
// each in a section of its own, updating keys in place and leaving every other section and
// key of the file as it was. Sets are stored as numbers. Used for the source editor's
// settings and window positions.
#include <string>
#include <string_view>
#include <vector>

#include "options/ini_serializer.h"
#include "platform/mem_ini.h"

namespace brv {

enum TIniStoreMode {
  ismSave = 1,
  ismLoad = 2,
  ismListKeys = 3,  // writes every key (and every enumeration identifier) with an empty value
};

// Object i goes to sections[i]; objects beyond the given names go to their component name,
// or their class name when they have none. In save modes the file is written back (UTF-16LE,
// atomically) even when processing stopped early; the exception then goes on to the caller.
// A value that cannot be read is skipped with a debug-output line; reading goes on.
void SaveLoadObjectsIni(const std::vector<Persistent*>& objects, std::u16string_view file_name, int mode,
                        const std::vector<std::u16string>& sections, bool recursive,
                        const TPropertyFilter& filter);

void ProcessObjectProps(Persistent& obj, MemIniFile& ini, int mode, std::u16string_view section, bool recursive,
                        const TPropertyFilter& filter);
void ProcessProp(MemIniFile& ini, Persistent& obj, const PropInfo& prop, int mode, std::u16string_view section,
                 bool recursive);

// A memory INI read from a file (an absent file gives an empty one) and written back as
// UTF-16LE with a byte-order mark and CR LF.
MemIniFile LoadMemIni(std::u16string_view file_name);
void SaveMemIni(const MemIniFile& ini, std::u16string_view file_name);

}  // namespace brv
