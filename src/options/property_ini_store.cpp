/*
 * Moves objects' published properties between a memory INI file and the objects, in save, load or
 * key-listing mode. SaveLoadObjectsIni reads the whole file and picks a section for each object.
 * It then hands each object to ProcessObjectProps, which walks the class's property list through
 * the filter and calls ProcessProp for each property. ProcessProp turns one property into one key,
 * and for nested objects it calls back into ProcessObjectProps. All three work on one shared
 * MemIniFile, which the save modes write back once, either at the end or when an exception stops
 * the walk.
 */
#include "options/property_ini_store.h"

#include <cerrno>
#include <charconv>
#include <stdexcept>
#include <system_error>

#include "platform/ansi.h"
#include "platform/debug_output.h"
#include "platform/files.h"
#include "platform/strings.h"
#include "platform/text_file.h"

namespace brv {

namespace {

// Each char becomes the code unit with the same value, so the result matches UTF-16 for ASCII
// input such as class, property and identifier names.
std::u16string widen(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// Accepts only a whole decimal number: " +42 " gives 42, "-5" gives -5, while "12x", "+", an empty
// value and values outside int64 range give false.
bool parse_int64(std::string_view raw, int64_t& out) {
  size_t b = 0, e = raw.size();
  while (b < e && static_cast<unsigned char>(raw[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(raw[e - 1]) <= ' ') --e;
  std::string_view s = raw.substr(b, e - b);
  // One leading '+' is dropped here because std::from_chars does not accept a plus sign.
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // Both a conversion error and unread trailing characters count as failure, so partial numbers
  // are never stored.
  return ec == std::errc() && p == s.data() + s.size();
}

// With two section names and three objects, object 2 goes to its component name, or to its class
// name when that name is empty.
std::u16string section_for(const Persistent& obj, size_t i, const std::vector<std::u16string>& sections) {
  if (i < sections.size()) return sections[i];
  if (auto* comp = dynamic_cast<const Component*>(&obj); comp && !comp->Name.empty()) return comp->Name;
  return widen(obj.ClassName());
}

// Each identifier becomes an empty key in a section named after the enum type, so a type shared by
// several properties just rewrites the same keys.
void list_enum_type(MemIniFile& ini, const EnumType* type) {
  if (!type) return;
  for (const std::string& id : type->identifiers) ini.WriteString(widen(type->name), widen(id), u"");
}

}  // namespace

MemIniFile LoadMemIni(std::u16string_view file_name) {
  std::string bytes;
  int err = ReadFileToString(file_name, bytes);
  // A missing file is not an error: the store then starts from an empty INI, so a first save
  // creates the file.
  if (err == ENOENT) return MemIniFile();
  if (err != 0) throw std::system_error(err, std::generic_category(), "cannot open \"" + to_utf8(file_name) + "\"");
  return MemIniFile(split_lines(decode_text(bytes)));
}

// Existing lines come back in their current order because the whole file was loaded first, so
// sections that no object touched survive the save.
void SaveMemIni(const MemIniFile& ini, std::u16string_view file_name) {
  std::string bytes = "\xFF\xFE";
  for (const std::u16string& line : ini.GetLines()) TIniSerializer::WriteIniLine(bytes, line);
  WriteFileAtomically(file_name, bytes);
}

void SaveLoadObjectsIni(const std::vector<Persistent*>& objects, std::u16string_view file_name, int mode,
                        const std::vector<std::u16string>& sections, bool recursive,
                        const TPropertyFilter& filter) {
  // The file is read even when saving so that keys and sections belonging to nothing here stay in
  // the written file.
  MemIniFile ini = LoadMemIni(file_name);
  const bool saving = mode == ismSave || mode == ismListKeys;
  try {
    for (size_t i = 0; i < objects.size(); ++i) {
      if (!objects[i]) continue;
      ProcessObjectProps(*objects[i], ini, mode, section_for(*objects[i], i, sections), recursive, filter);
    }
  } catch (...) {
    if (saving) SaveMemIni(ini, file_name);
    throw;
  }
  if (saving) SaveMemIni(ini, file_name);
}

void ProcessObjectProps(Persistent& obj, MemIniFile& ini, int mode, std::u16string_view section, bool recursive,
                        const TPropertyFilter& filter) {
  const std::u16string class_name = widen(obj.ClassName());
  for (const PropInfo* p : obj.GetClassInfo().properties()) {
    // A property is kept when the filter accepts it under either the section name or the class
    // name; with no filter every property passes.
    if (filter && !filter(section, p->name) && !filter(class_name, p->name)) continue;
    ProcessProp(ini, obj, *p, mode, section, recursive);
  }
}

void ProcessProp(MemIniFile& ini, Persistent& obj, const PropInfo& p, int mode, std::u16string_view section,
                 bool recursive) {
  const std::u16string key = widen(p.name);
  // Listing needs only readability; each enumeration or set property also lists its identifiers in
  // its type's section.
  if (mode == ismListKeys) {
    if (!p.readable()) return;
    ini.WriteString(section, key, u"");
    if (p.kind == PropKind::Enumeration || p.kind == PropKind::Set) list_enum_type(ini, p.enum_type);
    return;
  }
  const bool load = mode == ismLoad;
  // Class-typed properties pass on load even when not writable, because their sub-object is
  // changed in place rather than replaced.
  if (load ? (!p.writable() && !p.is_class_typed()) : !p.readable()) return;

  if (p.is_class_typed()) {
    // A property that cannot be read gives no sub-object, and a null sub-object ends the work for
    // that key.
    Persistent* sub = p.readable() ? p.get_object(obj) : nullptr;
    if (!sub) return;
    if (auto* wl = shape_cast<WideStringList>(sub)) {
      if (load) {
        std::u16string current = EscapeWide(wl->DelimitedText(u',', u'"'));
        // The current list text is the default, so an absent key sets the list to what it already
        // held.
        wl->SetDelimitedText(UnescapeWide(wide_to_ansi(ini.ReadString(section, key, current))), u',', u'"');
      } else {
        ini.WriteString(section, key, EscapeWide(wl->DelimitedText(u',', u'"')));
      }
    } else if (auto* al = shape_cast<StringList>(sub)) {
      if (load) {
        std::u16string current = ansi_to_wide(EscapeAnsi(al->DelimitedText(',', '"')));
        al->SetDelimitedText(UnescapeAnsi(wide_to_ansi(ini.ReadString(section, key, current))), ',', '"');
      } else {
        ini.WriteString(section, key, ansi_to_wide(EscapeAnsi(al->DelimitedText(',', '"'))));
      }
    } else if (recursive) {
      std::u16string sub_section(section);
      sub_section += u'.';
      sub_section += key;
      ProcessObjectProps(*sub, ini, mode, sub_section, recursive, nullptr);
    }
    return;
  }

  // Writes a line such as "INI store: [Editor] Width skipped: not a number" and leaves the
  // property unchanged.
  auto skipped = [&](const char* why) {
    debug_output("INI store: [" + to_utf8(section) + "] " + p.name + " skipped: " + why);
  };

  switch (p.kind) {
    case PropKind::Float:
      if (load) {
        std::string v = wide_to_ansi(ini.ReadString(section, key));
        double d = 0;
        // An empty or absent value keeps the property's present value instead of setting zero.
        if (v.empty()) return;
        if (ParseIniFloat(v, d))
          p.set_float(obj, d);
        else
          skipped("not a number");
      } else {
        ini.WriteString(section, key, FormatIniFloat(p.get_float(obj)));
      }
      return;
    case PropKind::AnsiString:
      if (load) {
        std::string v = wide_to_ansi(ini.ReadString(section, key));
        // An empty or absent value leaves the property as it is, so this path cannot set it to an
        // empty string.
        if (!v.empty()) p.set_ansi(obj, UnescapeAnsi(v));
      } else {
        ini.WriteString(section, key, ansi_to_wide(EscapeAnsi(p.get_ansi(obj))));
      }
      return;
    case PropKind::WideString:
      if (load) {
        std::string v = wide_to_ansi(ini.ReadString(section, key));
        if (!v.empty()) p.set_wide(obj, UnescapeWide(v));
      } else {
        ini.WriteString(section, key, EscapeWide(p.get_wide(obj)));
      }
      return;
    case PropKind::Boolean:
    case PropKind::Enumeration: {
      // A Boolean uses "False" and "True" as identifiers 0 and 1, so it shares the enumeration
      // path.
      const auto& ids = p.kind == PropKind::Boolean ? std::vector<std::string>{"False", "True"} : p.enum_type->identifiers;
      if (load) {
        std::string current;
        if (p.readable()) {
          int64_t o = p.get_ordinal(obj);
          if (o >= 0 && static_cast<size_t>(o) < ids.size()) current = ids[static_cast<size_t>(o)];
        }
        // The current identifier is the default, so an absent key sets the same ordinal again;
        // matching ignores ASCII case, so "true" gives 1.
        std::string id = to_utf8(ini.ReadString(section, key, widen(current)));
        for (size_t i = 0; i < ids.size(); ++i) {
          if (ascii_equal_ci(ids[i], id)) {
            p.set_ordinal(obj, static_cast<int64_t>(i));
            return;
          }
        }
        skipped("unknown identifier");
      } else {
        // An ordinal with no identifier, such as 7 for a three-name type, is written as the number
        // itself.
        int64_t o = p.get_ordinal(obj);
        ini.WriteString(section, key,
                        o >= 0 && static_cast<size_t>(o) < ids.size() ? widen(ids[static_cast<size_t>(o)])
                                                                      : widen(std::to_string(o)));
      }
      return;
    }
    case PropKind::Set:
      if (load) {
        // Sets are stored as the decimal number of their ordinal; the current value is the
        // default, or "0" when the property cannot be read.
        std::u16string current = p.readable() ? widen(std::to_string(p.get_ordinal(obj))) : u"0";
        int64_t v = 0;
        if (parse_int64(to_utf8(ini.ReadString(section, key, current)), v))
          p.set_ordinal(obj, v);
        else
          skipped("not a number");
      } else {
        ini.WriteString(section, key, widen(std::to_string(p.get_ordinal(obj))));
      }
      return;
    default:  // Integer, Cardinal
      if (load) {
        std::string v = to_utf8(ini.ReadString(section, key));
        int64_t n = 0;
        // As with floats, an empty value leaves the property untouched.
        if (v.empty()) return;
        if (!parse_int64(v, n)) {
          skipped("not a number");
          return;
        }
        // A value that parses but is out of the property's range, or negative for a Cardinal, is
        // dropped without a debug line.
        bool in_range = p.kind == PropKind::Cardinal ? n >= 0 && p.takes(n) : p.takes(n);
        if (in_range) p.set_ordinal(obj, n);
      } else {
        ini.WriteString(section, key, widen(std::to_string(p.get_ordinal(obj))));
      }
      return;
  }
}

}  // namespace brv
