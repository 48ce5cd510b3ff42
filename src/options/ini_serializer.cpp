/*
 * Converts a Persistent object's published properties to INI text and reads them back. Writing
 * builds a UTF-16LE byte stream that starts with a BOM. Each object gets a "[section]" header and
 * one Name=Value line per stored property, and string lists add a second "Name.Objects" line.
 * Collection items follow in "SectionItemN" sections, sub-objects in "Section.Prop" sections, and
 * object-list items in "Section.N" sections led by a "__Type" line. Reading decodes the bytes into
 * a MemIniFile and walks the same properties in the same section scheme. Values that do not
 * convert are skipped with a debug trace, and a depth counter bounds the recursion.
 */
#include "options/ini_serializer.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <system_error>

#include "platform/ansi.h"
#include "platform/debug_output.h"
#include "platform/files.h"
#include "platform/strings.h"
#include "platform/text_file.h"

namespace brv {

// A filter that passes every property; WriteObject hands it to WriteObjectList, and it in turn
// reaches each object-list item, so items are written whole.
bool AcceptAllProperties(std::u16string_view, std::string_view) { return true; }

namespace {

// Uppercase digits indexed by nibble; reading accepts either case through hex_value.
const char kHex[] = "0123456789ABCDEF";

// Wide text values escaped: units up to the space, "%" and all but ASCII become %XXXX.
bool needs_escape(char16_t c) { return c <= 32 || c == u'%' || c >= 128; }

// Emits through a callback so EscapeWide and append_escaped_wide produce identical text. Each
// escaped unit becomes four hex digits, from bits 12..15 down to 0..3: a space gives "%0020" and
// U+00E9 gives "%00E9".
template <class Put>
void escape_wide(std::u16string_view text, Put put) {
  for (const char16_t c : text) {
    if (needs_escape(c)) {
      put(u'%');
      for (int shift = 12; shift >= 0; shift -= 4) put(static_cast<char16_t>(kHex[(c >> shift) & 15]));
    } else {
      put(c);
    }
  }
}

int hex_value(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

// The next `digits` characters from position i as a hexadecimal number; characters that are
// missing or no digit count as 0.
unsigned read_hex(std::string_view text, size_t i, int digits) {
  unsigned v = 0;
  for (int k = 0; k < digits; ++k) {
    size_t p = i + static_cast<size_t>(k);
    // Positions past the end add a 0 digit, so read_hex("%4", 1, 2) gives 0x40.
    v = v * 16 + static_cast<unsigned>(p < text.size() ? hex_value(static_cast<unsigned char>(text[p])) : 0);
  }
  return v;
}

std::u16string widen(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// section + "." + property name.
std::u16string sub_section(std::u16string_view section, std::u16string_view name) {
  std::u16string s(section);
  s += u'.';
  s += name;
  return s;
}

// section + separator + index, e.g. "S.0" or "SItem3".
std::u16string child_section(std::u16string_view section, std::u16string_view separator, size_t index) {
  char digits[24];
  // The index is written without padding, so item 10 yields "SItem10" and sorts after "SItem1".
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, index);
  (void)ec;  // 24 characters hold every 64-bit number
  std::u16string s;
  s.reserve(section.size() + separator.size() + static_cast<size_t>(end - digits));
  s += section;
  s += separator;
  s.append(digits, end);
  return s;
}

// Strips every byte at or below the space, control characters included; all-blank text yields an
// empty string.
std::string trim_blanks(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return std::string(s.substr(b, e - b));
}

// Integer text as the run-time conversion takes it: optional sign, decimal digits or "$"/"0x"
// hexadecimal, surrounding blanks allowed.
bool parse_integer(std::string_view raw, int64_t& out) {
  // Trace: " -$1F " trims to "-$1F", takes the sign, sees "$", then parses "1F" in base 16, giving
  // -31. Text that is only a sign or a prefix ("-", "$", "0x") fails at the next check.
  std::string s = trim_blanks(raw);
  if (s.empty()) return false;
  bool neg = false;
  size_t i = 0;
  if (s[i] == '+' || s[i] == '-') neg = s[i++] == '-';
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= s.size()) return false;
  uint64_t v = 0;
  auto [p, ec] = std::from_chars(s.data() + i, s.data() + s.size(), v, base);
  // All of the remaining text must be consumed, so "12abc" fails; from_chars takes no sign of its
  // own, so "--5" fails too. Magnitudes above 2^33 are refused here, and callers narrow the range
  // further.
  if (ec != std::errc() || p != s.data() + s.size() || v > (uint64_t{1} << 33)) return false;
  out = neg ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
  return true;
}

// The ordinal value of text for an ordinal property, or false when it does not convert.
bool parse_ordinal(const PropInfo& p, std::string_view text, int64_t& out) {
  // Boolean reads only "True"/"False", in any case, and never 0/1. Enumeration values are read by
  // identifier and never by number.
  switch (p.kind) {
    case PropKind::Boolean: {
      std::string t = trim_blanks(text);
      if (ascii_equal_ci(t, "True")) out = 1;
      else if (ascii_equal_ci(t, "False")) out = 0;
      else return false;
      return true;
    }
    case PropKind::Enumeration: {
      int o = p.enum_type ? p.enum_type->ordinal(trim_blanks(text)) : -1;
      if (o < 0) return false;
      out = o;
      return true;
    }
    // A set is a list of identifiers joined by commas, and each one adds its bit. Text that is
    // empty or blank gives 0. A blank item before a comma fails, as in ",A" or "A,,B", and so does
    // a blank tail after a set bit, as in "A, ".
    case PropKind::Set: {
      uint64_t bits = 0;
      std::string_view rest = text;
      while (!rest.empty()) {
        size_t comma = rest.find(',');
        std::string id = trim_blanks(rest.substr(0, comma));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        if (id.empty()) {
          if (comma == std::string_view::npos && bits == 0) break;
          return false;
        }
        int o = p.enum_type ? p.enum_type->ordinal(id) : -1;
        // Ordinals of 64 or more cannot be held in the 64-bit mask.
        if (o < 0 || o >= 64) return false;
        bits |= uint64_t{1} << o;
      }
      out = static_cast<int64_t>(bits);
      return true;
    }
    // Accepts -2^31..2^32-1 and wraps negatives, so "-1" becomes 4294967295; this matches how
    // append_ordinal writes cardinals. The result must then pass the property's own takes check.
    case PropKind::Cardinal: {
      int64_t v = 0;
      if (!parse_integer(text, v) || v < INT32_MIN || v > UINT32_MAX) return false;
      out = static_cast<int64_t>(static_cast<uint32_t>(v));
      return p.takes(out);
    }
    // Integer and other ordinal kinds must fit a signed 32-bit value and pass takes.
    default: {
      int64_t v = 0;
      if (!parse_integer(text, v) || v < INT32_MIN || v > INT32_MAX) return false;
      if (!p.takes(v)) return false;
      out = v;
      return true;
    }
  }
}

// Assigns comma-separated integers to the list's existing items in order; the list never grows. An
// entry that does not parse leaves its slot unchanged but still uses a position, and extra numbers
// are ignored. For example, "5,x,7" on two items sets slot 0 to 5 and keeps slot 1.
template <class List>
void read_objects_key(List& list, std::string_view text) {
  size_t index = 0;
  std::string_view rest = text;
  while (index < list.items.size()) {
    size_t comma = rest.find(',');
    int64_t v = 0;
    if (parse_integer(rest.substr(0, comma), v) && v >= INT32_MIN && v <= INT32_MAX)
      list.items[index].object = static_cast<int32_t>(v);
    ++index;
    if (comma == std::string_view::npos) break;
    rest = rest.substr(comma + 1);
  }
}

// A null filter accepts everything.
bool accepts(const TPropertyFilter& filter, std::u16string_view section, const PropInfo& p) {
  return !filter || filter(section, p.name);
}

void trace_skipped(std::u16string_view section, const PropInfo& p, const char* why) {
  debug_output("INI: [" + to_utf8(section) + "] " + p.name + " skipped: " + why);
}

}  // namespace

// Decodes the way ReadObject does for non-wide kinds, wide_to_ansi then UnescapeAnsi. String kinds
// and class-typed properties always report true.
bool IniValueReadable(const PropInfo& p, std::u16string_view text) {
  const std::string value = UnescapeAnsi(wide_to_ansi(text));
  switch (p.kind) {
    case PropKind::WideString:
    case PropKind::AnsiString:
      return true;
    case PropKind::Float: {
      double d = 0;
      return ParseIniFloat(value, d);
    }
    default: {
      int64_t v = 0;
      return p.is_class_typed() || parse_ordinal(p, value, v);
    }
  }
}

// Escapes only bytes up to the space and "%", as %XX; bytes of 128 and above pass through. For
// example, "a b" becomes "a%20b".
std::string EscapeAnsi(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (c <= 32 || c == '%') {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    } else {
      out.push_back(ch);
    }
  }
  return out;
}

std::u16string EscapeWide(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  escape_wide(text, [&out](char16_t u) { out.push_back(u); });
  return out;
}

// Every "%" consumes the next two characters, and bad or missing digits count as 0, so "%G1" gives
// byte 0x01. The index may step past the end, which the loop condition absorbs.
std::string UnescapeAnsi(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '%') {
      out.push_back(static_cast<char>(read_hex(text, i + 1, 2)));
      i += 3;
    } else {
      out.push_back(text[i++]);
    }
  }
  return out;
}

// Unescaped runs are collected and converted by ansi_to_wide in chunks. Each %XXXX yields exactly
// one UTF-16 unit, so a character outside the BMP arrives as two escapes.
std::u16string UnescapeWide(std::string_view text) {
  std::u16string out;
  std::string run;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '%') {
      if (!run.empty()) {
        out += ansi_to_wide(run);
        run.clear();
      }
      out.push_back(static_cast<char16_t>(read_hex(text, i + 1, 4)));
      i += 5;
    } else {
      run.push_back(text[i++]);
    }
  }
  if (!run.empty()) out += ansi_to_wide(run);
  return out;
}

// to_chars gives the shortest text that round-trips. Trace: 1e20 comes out as "1e+20" and is
// rewritten "1E20"; 1e-05 becomes "1E-5". The NAN and INF words read back through from_chars in
// ParseIniFloat.
std::u16string FormatIniFloat(double value) {
  if (std::isnan(value)) return u"NAN";
  if (std::isinf(value)) return value > 0 ? u"INF" : u"-INF";
  char buf[64];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, value);
  std::string s(buf, ec == std::errc() ? p : buf);
  // Exponent as "E" with the sign only when negative and no leading zeros: 1E20, 1E-5.
  size_t e = s.find('e');
  if (e != std::string::npos) {
    std::string mant = s.substr(0, e);
    std::string exp = s.substr(e + 1);
    bool neg = !exp.empty() && exp[0] == '-';
    // Drops the sign and leading zeros but keeps at least one exponent digit.
    if (!exp.empty() && (exp[0] == '-' || exp[0] == '+')) exp.erase(0, 1);
    while (exp.size() > 1 && exp[0] == '0') exp.erase(0, 1);
    s = mant + "E" + (neg ? "-" : "") + exp;
  }
  return widen(s);
}

// Commas become points, so "1,5" reads as 1.5. A leading "+" is skipped because from_chars rejects
// it, and the whole text must be consumed.
bool ParseIniFloat(std::string_view text, double& value) {
  std::string s = trim_blanks(text);
  for (char& c : s)
    if (c == ',') c = '.';
  if (s.empty()) return false;
  const char* b = s.data();
  if (*b == '+') ++b;
  double v = 0;
  auto [p, ec] = std::from_chars(b, s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return false;
  value = v;
  return true;
}

// ---------------- writing ----------------

namespace {

// ASCII text as UTF-16LE at out; gives the end of what was written.
char* put_ascii_utf16le(char* out, std::string_view ascii) {
  // The caller must already have room for two bytes per character; each is written low byte first.
  for (const char c : ascii) {
    const char16_t u = static_cast<char16_t>(c);  // as widen() makes it
    *out++ = static_cast<char>(u & 0xFF);
    *out++ = static_cast<char>(u >> 8);
  }
  return out;
}

void append_ascii_utf16le(std::string& stream, std::string_view ascii) {
  const std::size_t at = stream.size();
  // Grows the string first and fills it in place, without a temporary wide copy.
  stream.resize(at + ascii.size() * 2);
  put_ascii_utf16le(stream.data() + at, ascii);
}

// CR LF in UTF-16LE, four bytes.
void end_line(std::string& stream) { stream.append("\r\0\n\0", 4); }

// "[section]" as a line of its own.
void write_header_line(std::string& stream, std::u16string_view section) {
  append_ascii_utf16le(stream, "[");
  append_utf16le_bytes(stream, section);
  append_ascii_utf16le(stream, "]");
  end_line(stream);
}

// "Name=" with the property's (ASCII) name; the value and the line's end follow.
void begin_value_line(std::string& stream, std::string_view name) {
  // Reserves room for the name and "="; the end pointer from the first put is where "=" is
  // written.
  const std::size_t at = stream.size();
  stream.resize(at + (name.size() + 1) * 2);
  put_ascii_utf16le(put_ascii_utf16le(stream.data() + at, name), "=");
}

// "Name=Value".
void write_value_line(std::string& stream, std::string_view name, std::u16string_view value) {
  begin_value_line(stream, name);
  append_utf16le_bytes(stream, value);
  end_line(stream);
}

// Text appended as EscapeWide gives it, without the escaped copy.
void append_escaped_wide(std::string& stream, std::u16string_view text) {
  // Sizes the buffer before writing: an escaped unit turns into five units, so it adds four. For
  // example, "a b" needs 3+4=7 units, which is 14 bytes.
  std::size_t units = text.size();
  for (const char16_t c : text)
    if (needs_escape(c)) units += 4;
  const std::size_t at = stream.size();
  stream.resize(at + units * 2);
  char* out = stream.data() + at;
  escape_wide(text, [&out](char16_t u) {
    *out++ = static_cast<char>(u & 0xFF);
    *out++ = static_cast<char>(u >> 8);
  });
}

void append_decimal(std::string& stream, int64_t v) {
  char digits[24];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, v);
  (void)ec;  // 24 characters hold every 64-bit number
  append_ascii_utf16le(stream, std::string_view(digits, static_cast<size_t>(end - digits)));
}

// A string list's object slots as "Name.Objects" gives them: decimals joined by commas.
template <class List>
void append_slots(std::string& stream, const List& list) {
  // An empty list writes nothing after "=".
  bool first = true;
  for (const auto& item : list.items) {
    if (!first) append_ascii_utf16le(stream, ",");
    append_decimal(stream, item.object);
    first = false;
  }
}

// An ordinal property's value as its text, written straight into the stream.
void append_ordinal(std::string& stream, const PropInfo& p, int64_t v) {
  // Written as the inverse of parse_ordinal. Cardinals are written as signed 32-bit values, so
  // 4294967295 is stored as "-1", which reading maps back.
  switch (p.kind) {
    case PropKind::Integer:
      append_decimal(stream, static_cast<int32_t>(v));
      return;
    case PropKind::Cardinal:
      append_decimal(stream, static_cast<int32_t>(static_cast<uint32_t>(v)));
      return;
    case PropKind::Boolean:
      append_ascii_utf16le(stream, v ? "True" : "False");
      return;
    case PropKind::Enumeration:
      // An ordinal outside the identifier table is written as its number.
      if (p.enum_type && v >= 0 && static_cast<size_t>(v) < p.enum_type->identifiers.size())
        append_ascii_utf16le(stream, p.enum_type->identifiers[static_cast<size_t>(v)]);
      else
        append_decimal(stream, v);
      return;
    case PropKind::Set: {
      bool first = true;
      // Bits with no identifier are dropped; an empty set writes an empty value, which reads back
      // as 0.
      for (size_t i = 0; p.enum_type && i < p.enum_type->identifiers.size() && i < 64; ++i) {
        if (!(static_cast<uint64_t>(v) & (uint64_t{1} << i))) continue;
        if (!first) append_ascii_utf16le(stream, ",");
        append_ascii_utf16le(stream, p.enum_type->identifiers[i]);
        first = false;
      }
      return;
    }
    default:
      append_decimal(stream, v);
      return;
  }
}

}  // namespace

// Appends the text as it is, with no escaping.
void TIniSerializer::WriteIniLine(std::string& stream, std::u16string_view text) {
  append_utf16le_bytes(stream, text);
  end_line(stream);
}

bool TIniSerializer::SaveToFile(const Persistent& obj, std::u16string_view file_name, std::u16string_view section,
                                const TPropertyFilter& filter, bool recursive, bool append) {
  if (CreateFolder) {
    std::u16string dir = ExtractFileDir(file_name);
    if (!dir.empty() && ForceDirectories(dir)) return false;
  }
  std::string stream;
  // With append, the existing file bytes are kept and the new section follows them. A missing file
  // counts as empty, and other read errors throw.
  if (append) {
    int err = ReadFileToString(file_name, stream);
    if (err != 0 && err != ENOENT)
      throw std::system_error(err, std::generic_category(), "cannot open \"" + to_utf8(file_name) + "\"");
  }
  // header_written is false here, so a section header is written as soon as any value is.
  WriteObject(obj, stream, section, filter, false, recursive);
  // The whole stream, old content included, is written in one call.
  WriteFileAtomically(file_name, stream);
  return true;
}

bool TIniSerializer::WriteObject(const Persistent& obj, std::string& stream, std::u16string_view section,
                                 const TPropertyFilter& filter, bool header_written, bool recursive) {
  // The BOM is added only to an empty stream, so appending to existing bytes does not insert a
  // second one.
  if (stream.empty()) stream = "\xFF\xFE";
  // Writes the header lazily, before the first value line, so an object with nothing to write
  // leaves no empty section. A caller that passes true has written the header already.
  auto header = [&] {
    if (!header_written) {
      write_header_line(stream, section);
      header_written = true;
    }
  };
  // An object list always gets its header, because its Count and OwnsObjects lines belong in it.
  if (auto* list = shape_cast<ObjectList>(&obj)) {
    write_header_line(stream, section);
    header_written = true;
    WriteObjectList(*list, stream, section, AcceptAllProperties);
  }
  const auto& props = obj.GetClassInfo().properties();

  // First pass: simple values and string lists.
  for (const PropInfo* p : props) {
    if (!p->readable()) continue;
    if (p->is_class_typed()) {
      // String lists are written in this pass, and only when recursive; other class-typed
      // properties wait for the third pass.
      if (!recursive || !p->is_string_list() || !accepts(filter, section, *p)) continue;
      Persistent* sub = p->get_object(obj);
      if (!sub) continue;
      // The wide list's comma text is escaped as %XXXX. The slots line is built by writing the
      // property name and then ".Objects" as the value-line name, giving "Name.Objects=...".
      if (auto* wl = shape_cast<WideStringList>(sub)) {
        const std::u16string text = wl->CommaText();
        header();
        begin_value_line(stream, p->name);
        append_escaped_wide(stream, text);
        end_line(stream);
        append_ascii_utf16le(stream, p->name);
        begin_value_line(stream, ".Objects");
        append_slots(stream, *wl);
        end_line(stream);
      } else if (auto* al = shape_cast<StringList>(sub)) {
        // The ANSI list is escaped with %XX first and then widened.
        const std::u16string text = ansi_to_wide(EscapeAnsi(al->CommaText()));
        header();
        write_value_line(stream, p->name, text);
        append_ascii_utf16le(stream, p->name);
        begin_value_line(stream, ".Objects");
        append_slots(stream, *al);
        end_line(stream);
      }
      continue;
    }
    if (!p->stored || !accepts(filter, section, *p)) continue;
    std::u16string value;
    switch (p->kind) {
      // Float and ANSI values fall through to the shared write after the switch. Wide and ordinal
      // values stream straight into the buffer and continue.
      case PropKind::Float: value = FormatIniFloat(p->get_float(obj)); break;
      case PropKind::AnsiString: value = ansi_to_wide(EscapeAnsi(p->get_ansi(obj))); break;
      case PropKind::WideString: {
        const std::u16string wide = p->get_wide(obj);
        header();
        begin_value_line(stream, p->name);
        append_escaped_wide(stream, wide);
        end_line(stream);
        continue;
      }
      default: {
        const int64_t ordinal = p->get_ordinal(obj);
        header();
        begin_value_line(stream, p->name);
        append_ordinal(stream, *p, ordinal);
        end_line(stream);
        continue;
      }
    }
    header();
    write_value_line(stream, p->name, value);
  }

  // Second pass: collection items.
  if (auto* coll = shape_cast<Collection>(&obj)) {
    // Collection items use "SectionItemN" with no dot, are always written recursively, and get
    // their own header.
    for (size_t i = 0; i < coll->Count(); ++i)
      WriteObject(*coll->Item(i), stream, child_section(section, u"Item", i), filter,
                  false, true);
  }

  // Third pass: sub-objects, collections and object lists.
  if (recursive) {
    // Sub-objects go to "Section.Prop"; the ASCII name is widened unit by unit.
    for (const PropInfo* p : props) {
      if (!p->readable() || !p->is_class_typed() || p->is_string_list()) continue;
      Persistent* sub = p->get_object(obj);
      if (!sub || !accepts(filter, section, *p)) continue;
      std::u16string sub_name;
      sub_name.reserve(section.size() + 1 + p->name.size());
      sub_name += section;
      sub_name += u'.';
      sub_name.append(p->name.begin(), p->name.end());  // as widen() makes it
      WriteObject(*sub, stream, sub_name, filter, false, true);
    }
  }
  return true;
}

void TIniSerializer::WriteObjectList(const ObjectList& list, std::string& stream, std::u16string_view section,
                                     const TPropertyFilter& filter) {
  // Count and OwnsObjects go under the list's own header. Each item then gets a "Section.N"
  // section, and a null item gets only the header, with no __Type.
  begin_value_line(stream, "Count");
  append_decimal(stream, static_cast<int64_t>(list.Count()));
  end_line(stream);
  begin_value_line(stream, "OwnsObjects");
  append_ascii_utf16le(stream, list.OwnsObjects() ? "1" : "0");
  end_line(stream);
  for (size_t i = 0; i < list.Count(); ++i) {
    const std::u16string item_section = child_section(section, u".", i);
    write_header_line(stream, item_section);
    Persistent* item = list.Item(i);
    if (!item) continue;
    begin_value_line(stream, "__Type");
    append_ascii_utf16le(stream, item->ClassName());
    end_line(stream);
    // header_written is true because the item's header precedes __Type, and __Type must come
    // before the item's properties.
    WriteObject(*item, stream, item_section, filter, true, true);
  }
}

// A fresh serializer writes into an empty stream, so the result starts with the BOM.
std::string ObjectToIniBytes(const Persistent& obj, std::u16string_view section, const TPropertyFilter& filter,
                             bool recursive) {
  std::string stream;
  stream.reserve(4096);
  TIniSerializer().WriteObject(obj, stream, section, filter, false, recursive);
  return stream;
}

// The bytes are decoded to text and split into lines.
std::vector<std::u16string> IniBytesToLines(std::string_view bytes) { return split_lines(decode_text(bytes)); }

MemIniFile IniBytesToMemIni(std::string_view bytes) {
  MemIniFile ini;
  ini.SetText(decode_text(bytes));
  return ini;
}

// ---------------- reading ----------------

void TIniSerializer::LoadFromFile(Persistent& obj, std::u16string_view file_name, std::u16string_view section,
                                  const TPropertyFilter& filter) {
  std::string bytes;
  int err = ReadFileToString(file_name, bytes);
  // Any read error, a missing file included, throws; only SaveToFile's append mode tolerates a
  // missing file.
  if (err != 0) throw std::system_error(err, std::generic_category(), "cannot open \"" + to_utf8(file_name) + "\"");
  LoadFromStrings(obj, IniBytesToLines(bytes), section, filter);
}

void TIniSerializer::LoadFromStrings(Persistent& obj, const std::vector<std::u16string>& lines,
                                     std::u16string_view section, const TPropertyFilter& filter) {
  MemIniFile ini(lines);
  ReadObject(obj, ini, section, filter);
}

void TIniSerializer::ReadObject(Persistent& obj, const MemIniFile& ini, std::u16string_view section,
                                const TPropertyFilter& filter) {
  // Bounds recursion through sub-objects, collections and lists; a section beyond kMaxReadDepth is
  // skipped with a trace.
  if (read_depth_ >= kMaxReadDepth) {
    debug_output("INI: [" + to_utf8(section) + "] nested too deeply; not read");
    return;
  }
  // The destructor restores the depth on every exit, exceptions included.
  struct DepthGuard {
    int& depth;
    explicit DepthGuard(int& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
  } guard(read_depth_);
  // List items are read before the list object's own properties.
  if (auto* list = shape_cast<ObjectList>(&obj)) ReadObjectList(*list, ini, section, filter);

  // own may be null; class-typed properties still proceed because their data sits in other
  // sections, while simple values stop at the !own check.
  const MemIniFile::Section* own = ini.FindSection(section);
  for (const PropInfo* p : obj.GetClassInfo().properties()) {
    const std::u16string key = widen(p->name);
    // An exception while converting or setting one property is traced, and the loop moves on to
    // the next property.
    try {
      if (p->is_class_typed()) {
        if (!p->readable() || !accepts(filter, section, *p)) continue;
        Persistent* sub = p->get_object(obj);
        if (!sub) continue;
        if (!p->is_string_list()) {
          // Sub-objects are read without the parent's filter.
          ReadObject(*sub, ini, sub_section(section, key), nullptr);
          continue;
        }
        // String lists are read only when stored and present. The slots are applied after
        // SetCommaText, so they fit the items just set.
        const std::u16string* text = p->stored ? MemIniFile::FindValue(own, key) : nullptr;
        if (!text) continue;
        std::string value = wide_to_ansi(*text);
        const std::u16string* slots_text = MemIniFile::FindValue(own, key + u".Objects");
        std::string slots = slots_text ? wide_to_ansi(*slots_text) : std::string();
        if (auto* wl = shape_cast<WideStringList>(sub)) {
          wl->SetCommaText(UnescapeWide(value));
          if (!slots.empty()) read_objects_key(*wl, slots);
        } else if (auto* al = shape_cast<StringList>(sub)) {
          al->SetCommaText(UnescapeAnsi(value));
          if (!slots.empty()) read_objects_key(*al, slots);
        }
        continue;
      }
      // Simple values need their own section, a stored and writable property, and the filter's
      // approval.
      if (!own || !p->stored || !accepts(filter, section, *p) || !p->writable()) continue;
      const std::u16string* text = MemIniFile::FindValue(own, key);
      if (!text) continue;
      std::string value = wide_to_ansi(*text);
      switch (p->kind) {
        // Writing escapes every non-ASCII unit, so the wide_to_ansi step sees plain ASCII escapes
        // before UnescapeWide.
        case PropKind::WideString:
          p->set_wide(obj, UnescapeWide(value));
          break;
        case PropKind::AnsiString:
          p->set_ansi(obj, UnescapeAnsi(value));
          break;
        case PropKind::Float: {
          double d = 0;
          if (ParseIniFloat(UnescapeAnsi(value), d))
            p->set_float(obj, d);
          else
            trace_skipped(section, *p, "not a number");
          break;
        }
        default: {
          int64_t v = 0;
          if (parse_ordinal(*p, UnescapeAnsi(value), v))
            p->set_ordinal(obj, v);
          else
            trace_skipped(section, *p, "value does not convert");
          break;
        }
      }
    } catch (const std::exception& e) {
      trace_skipped(section, *p, e.what());
    }
  }

  // Collection items are read into the items that already exist; the count is not changed here.
  if (auto* coll = shape_cast<Collection>(&obj)) {
    for (size_t i = 0; i < coll->Count(); ++i)
      ReadObject(*coll->Item(i), ini, child_section(section, u"Item", i), filter);
  }
}

void TIniSerializer::ReadObjectList(ObjectList& list, const MemIniFile& ini, std::u16string_view section,
                                    const TPropertyFilter& filter) {
  // Without its section the list is left untouched.
  if (!ini.SectionExists(section)) return;
  bool owns = list.OwnsObjects();
  if (ini.ValueExists(section, u"OwnsObjects")) {
    int64_t flag = 0;
    // An OwnsObjects value that does not parse leaves flag at 0, which stops the read.
    parse_integer(wide_to_ansi(ini.ReadString(section, u"OwnsObjects")), flag);
    owns = flag != 0;
  }
  // Text may turn reading off ("OwnsObjects=0" reads nothing else) but never changes who
  // owns the items: an owning list would leak them, a borrowing one would free others' objects.
  if (!owns || !list.OwnsObjects()) return;
  int64_t n = 0;
  // A missing, invalid or negative Count gives 0, which empties the list below.
  if (!parse_integer(wide_to_ansi(ini.ReadString(section, u"Count")), n) || n < 0) n = 0;
  if (n > kMaxIniListCount) {
    debug_output("INI: [" + to_utf8(section) + "] Count " + std::to_string(n) + " limited to " +
                 std::to_string(kMaxIniListCount));
    n = kMaxIniListCount;
  }
  // Resizes before filling; a slot whose __Type is missing, unknown or refused stays as SetCount
  // left it.
  list.SetCount(static_cast<size_t>(n));
  for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
    std::u16string item_section = child_section(section, u".", i);
    std::string type = trim_blanks(to_utf8(ini.ReadString(item_section, u"__Type")));
    if (type.empty()) continue;
    const ClassInfo* cls = FindClass(type);
    // The type must be registered and accepted by the list.
    if (!cls || !list.Accepts(*cls)) {
      debug_output("INI: [" + to_utf8(item_section) + "] __Type " + type + " not accepted");
      continue;
    }
    std::unique_ptr<Persistent> item = cls->create();
    if (!item) continue;
    // The pointer is taken before the move, since the unique_ptr is empty afterwards and the list
    // owns the item.
    Persistent* raw = item.get();
    list.SetItem(i, std::move(item));
    ReadObject(*raw, ini, item_section, filter);
  }
}

}  // namespace brv
