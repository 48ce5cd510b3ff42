/*
 * Maps numeric encoding values to ICU converters through kRows, where 0 stands for the system ANSI
 * code page and flagged values stand for UTF-16. open_converter hands out per-thread cached
 * converters, reset for each use, on which EncodeText, DecodeText and the character-stepping
 * helpers run. EncodeText swaps in its own substitution callback for the length of its call.
 * BmpUnitBytes precomputes the bytes of each BMP unit, one block of 256 at a time, on a converter
 * of its own. A process-wide list of usable code pages is built once under g_list_lock, with names
 * from CodePageTable, which extends kRows with four flagged UTF-16 rows.
 */
#include "services/codepages.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>
#include <unicode/uset.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/ansi.h"
#include "base/messages.h"

namespace brv {
namespace {

struct Row {
  // Compared by icu_name_for against the low 16 bits of an encoding value.
  int code_page;
  // Display name returned by CodePageName and shown in the installed list.
  const char16_t* name;
  const char* icu;  // converter name; empty when ICU has no table for it
};

// Searched linearly, first match wins; some rows share one converter name (50220 and 50222, for
// instance), and EncodeBmpUnits caches by that name.
const Row kRows[] = {
    {37, u"IBM037", "ibm-37_P100-1995"},
    {437, u"IBM437", "ibm-437_P100-1995"},
    {500, u"IBM500", "ibm-500_P100-1995"},
    {708, u"ASMO-708", "ibm-1089_P100-1995"},
    {720, u"DOS-720", "ibm-720_P100-1997"},
    {737, u"ibm737", "ibm-737_P100-1997"},
    {775, u"ibm775", "ibm-775_P100-1996"},
    {850, u"ibm850", "ibm-850_P100-1995"},
    {852, u"ibm852", "ibm-852_P100-1995"},
    {855, u"IBM855", "ibm-855_P100-1995"},
    {857, u"ibm857", "ibm-857_P100-1995"},
    {858, u"IBM00858", "ibm-858_P100-1997"},
    {860, u"IBM860", "ibm-860_P100-1995"},
    {861, u"ibm861", "ibm-861_P100-1995"},
    {862, u"DOS-862", "ibm-862_P100-1995"},
    {863, u"IBM863", "ibm-863_P100-1995"},
    {864, u"IBM864", "ibm-864_X110-1999"},
    {865, u"IBM865", "ibm-865_P100-1995"},
    {866, u"cp866", "ibm-866_P100-1995"},
    {869, u"ibm869", "ibm-869_P100-1995"},
    {870, u"IBM870", "ibm-870_P100-1995"},
    {874, u"windows-874", "windows-874-2000"},
    {875, u"cp875", "ibm-875_P100-1995"},
    {932, u"shift_jis", "ibm-943_P15A-2003"},
    {936, u"gb2312", "windows-936-2000"},
    {949, u"ks_c_5601-1987", "windows-949-2000"},
    {950, u"big5", "ibm-950_P110-1999"},
    {1026, u"IBM1026", "ibm-1026_P100-1995"},
    {1047, u"IBM01047", "ibm-1047_P100-1995"},
    {1140, u"IBM01140", "ibm-1140_P100-1997"},
    {1141, u"IBM01141", "ibm-1141_P100-1997"},
    {1142, u"IBM01142", "ibm-1142_P100-1997"},
    {1143, u"IBM01143", "ibm-1143_P100-1997"},
    {1144, u"IBM01144", "ibm-1144_P100-1997"},
    {1145, u"IBM01145", "ibm-1145_P100-1997"},
    {1146, u"IBM01146", "ibm-1146_P100-1997"},
    {1147, u"IBM01147", "ibm-1147_P100-1997"},
    {1148, u"IBM01148", "ibm-1148_P100-1997"},
    {1149, u"IBM01149", "ibm-1149_P100-1997"},
    {1200, u"utf-16", "UTF-16LE"},
    {1201, u"unicodeFFFE", "UTF-16BE"},
    {1250, u"windows-1250", "ibm-5346_P100-1998"},
    {1251, u"windows-1251", "ibm-5347_P100-1998"},
    {1252, u"Windows-1252", "ibm-5348_P100-1997"},
    {1253, u"windows-1253", "ibm-5349_P100-1998"},
    {1254, u"windows-1254", "ibm-5350_P100-1998"},
    {1255, u"windows-1255", "ibm-9447_P100-2002"},
    {1256, u"windows-1256", "ibm-9448_X100-2005"},
    {1257, u"windows-1257", "ibm-9449_P100-2002"},
    {1258, u"windows-1258", "ibm-5354_P100-1998"},
    {1361, u"Johab", ""},
    {10000, u"macintosh", "macos-0_2-10.2"},
    {10001, u"x-mac-japanese", ""},
    {10002, u"x-mac-chinesetrad", ""},
    {10003, u"x-mac-korean", ""},
    {10004, u"x-mac-arabic", ""},
    {10005, u"x-mac-hebrew", ""},
    {10006, u"x-mac-greek", "macos-6_2-10.4"},
    {10007, u"x-mac-cyrillic", "macos-7_3-10.2"},
    {10008, u"x-mac-chinesesimp", ""},
    {10010, u"x-mac-romanian", ""},
    {10017, u"x-mac-ukrainian", ""},
    {10021, u"x-mac-thai", ""},
    {10029, u"x-mac-ce", "macos-29-10.2"},
    {10079, u"x-mac-icelandic", ""},
    {10081, u"x-mac-turkish", "macos-35-10.2"},
    {10082, u"x-mac-croatian", ""},
    {12000, u"utf-32", "UTF-32LE"},
    {12001, u"utf-32BE", "UTF-32BE"},
    {20000, u"x-Chinese-CNS", ""},
    {20001, u"x-cp20001", ""},
    {20002, u"x-Chinese-Eten", ""},
    {20003, u"x-cp20003", ""},
    {20004, u"x-cp20004", ""},
    {20005, u"x-cp20005", ""},
    {20105, u"x-IA5", ""},
    {20106, u"x-IA5-German", ""},
    {20107, u"x-IA5-Swedish", ""},
    {20108, u"x-IA5-Norwegian", ""},
    {20127, u"us-ascii", "US-ASCII"},
    {20261, u"x-cp20261", ""},
    {20269, u"x-cp20269", ""},
    {20273, u"IBM273", "ibm-273_P100-1995"},
    {20277, u"IBM277", "ibm-277_P100-1995"},
    {20278, u"IBM278", "ibm-278_P100-1995"},
    {20280, u"IBM280", "ibm-280_P100-1995"},
    {20284, u"IBM284", "ibm-284_P100-1995"},
    {20285, u"IBM285", "ibm-285_P100-1995"},
    {20290, u"IBM290", "ibm-290_P100-1995"},
    {20297, u"IBM297", "ibm-297_P100-1995"},
    {20420, u"IBM420", "ibm-420_X120-1999"},
    {20423, u"IBM423", ""},
    {20424, u"IBM424", "ibm-424_P100-1995"},
    {20833, u"x-EBCDIC-KoreanExtended", ""},
    {20838, u"IBM-Thai", "ibm-838_P100-1995"},
    {20866, u"koi8-r", "ibm-878_P100-1996"},
    {20871, u"IBM871", "ibm-871_P100-1995"},
    {20880, u"IBM880", ""},
    {20905, u"IBM905", ""},
    {20924, u"IBM00924", ""},
    {20932, u"EUC-JP", "euc-jp-2007"},
    {20936, u"x-cp20936", ""},
    {20949, u"x-cp20949", ""},
    {21025, u"cp1025", "ibm-1025_P100-1995"},
    {21866, u"koi8-u", "ibm-1168_P100-2002"},
    {28591, u"iso-8859-1", "ISO-8859-1"},
    {28592, u"iso-8859-2", "ibm-912_P100-1995"},
    {28593, u"iso-8859-3", "ibm-913_P100-2000"},
    {28594, u"iso-8859-4", "ibm-914_P100-1995"},
    {28595, u"iso-8859-5", "ibm-915_P100-1995"},
    {28596, u"iso-8859-6", "ibm-1089_P100-1995"},
    {28597, u"iso-8859-7", "ibm-9005_X110-2007"},
    {28598, u"iso-8859-8", "ibm-5012_P100-1999"},
    {28599, u"iso-8859-9", "ibm-920_P100-1995"},
    {28603, u"iso-8859-13", "ibm-921_P100-1995"},
    {28605, u"iso-8859-15", "ibm-923_P100-1998"},
    {29001, u"x-Europa", ""},
    {38598, u"iso-8859-8-i", "ibm-5012_P100-1999"},
    {50220, u"iso-2022-jp", "ISO_2022,locale=ja,version=0"},
    {50221, u"csISO2022JP", "ISO_2022,locale=ja,version=1"},
    {50222, u"iso-2022-jp", "ISO_2022,locale=ja,version=0"},
    {50225, u"iso-2022-kr", "ISO_2022,locale=ko,version=0"},
    {50227, u"x-cp50227", ""},
    {51932, u"euc-jp", "euc-jp-2007"},
    {51936, u"EUC-CN", "ibm-1383_P110-1999"},
    {51949, u"euc-kr", "ibm-970_P110_P110-2006_U2"},
    {52936, u"hz-gb-2312", "HZ"},
    {54936, u"GB18030", "gb18030"},
    {57002, u"x-iscii-de", "ISCII,version=0"},
    {57003, u"x-iscii-be", "ISCII,version=1"},
    {57004, u"x-iscii-ta", "ISCII,version=5"},
    {57005, u"x-iscii-te", "ISCII,version=6"},
    {57006, u"x-iscii-as", "ISCII,version=1"},
    {57007, u"x-iscii-or", "ISCII,version=4"},
    {57008, u"x-iscii-ka", "ISCII,version=7"},
    {57009, u"x-iscii-ma", "ISCII,version=8"},
    {57010, u"x-iscii-gu", "ISCII,version=3"},
    {57011, u"x-iscii-pa", "ISCII,version=2"},
    {65000, u"utf-7", "UTF-7"},
    {65001, u"utf-8", "UTF-8"},
};

// A flagged UTF-16 value keeps the UTF-8 code page in its low 16 bits, so the non-zero high half
// is what tells it apart.
bool is_utf16_value(std::uint32_t v) { return (v & 0xFFFF0000u) != 0 && (v & 0xFFFF) == kCodePageUtf8; }

const char* icu_name_for(std::uint32_t encoding) {
  // Flags are tested before the code page, so any value carrying one maps to UTF-16 whatever its
  // low bits say; with both big- and little-endian flags set, big-endian wins.
  if (encoding & (kUtf16MsbFlag | kUtf16BeFlag)) return "UTF-16BE";
  if (encoding & (kUtf16LsbFlag | kUtf16LeFlag)) return "UTF-16LE";
  int cp = static_cast<int>(encoding & 0xFFFF);
  // 0 is resolved at each call, so a later SetSystemAnsiCodePage takes effect here.
  if (cp == 0) cp = SystemAnsiCodePage();
  for (const auto& r : kRows)
    if (r.code_page == cp) return r.icu[0] ? r.icu : nullptr;
  return nullptr;
}

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// Returns null for an unknown code page or when ICU cannot open the converter; callers treat both
// as unavailable.
ConverterPtr open_converter_uncached(std::uint32_t encoding) {
  const char* name = icu_name_for(encoding);
  if (!name) return nullptr;
  UErrorCode err = U_ZERO_ERROR;
  ConverterPtr c(ucnv_open(name, &err));
  if (U_FAILURE(err)) return nullptr;
  // With fallbacks off only round-trip mappings are used, so characters with just a fallback
  // mapping reach the from-Unicode callback instead.
  ucnv_setFallback(c.get(), false);
  return c;
}

// Opening a converter is costly; each thread keeps the ones it used (converters
// are not shared between threads).
struct CachedConverter {
  // Borrowed from the calling thread's cache; it must not be closed and stays valid while that
  // thread lives.
  UConverter* get() const { return c; }
  explicit operator bool() const { return c != nullptr; }
  UConverter* c = nullptr;
};

CachedConverter open_converter(std::uint32_t encoding) {
  // A failed open is stored as null, so it is not retried on later calls.
  thread_local std::map<std::uint32_t, ConverterPtr> cache;
  const char* name = icu_name_for(encoding);
  if (!name) return {};
  std::uint32_t key = encoding;
  // Value 0 is keyed by the current system ANSI code page, so changing that code page selects
  // another entry rather than the converter for the old one.
  if ((encoding & 0xFFFF0000u) == 0 && (encoding & 0xFFFF) == 0) key = static_cast<std::uint32_t>(SystemAnsiCodePage());
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(key, open_converter_uncached(encoding)).first;
  if (it->second) {
    // Each hand-out resets state and restores the standard substitute callback, since EncodeText
    // installs its own callback whose context lives only during its call.
    ucnv_reset(it->second.get());
    UErrorCode err = U_ZERO_ERROR;
    ucnv_setFromUCallBack(it->second.get(), UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &err);
  }
  return CachedConverter{it->second.get()};
}

struct SubstituteContext {
  // Set by substitute_default each time it writes the default bytes.
  bool used = false;
  std::string bytes;  // the code page's default character
};

void U_CALLCONV substitute_default(const void* context, UConverterFromUnicodeArgs* args, const UChar*,
                                   int32_t, UChar32, UConverterCallbackReason reason, UErrorCode* err) {
  // Reasons after UCNV_IRREGULAR are reset, close and clone notifications, which must produce no
  // output.
  if (reason > UCNV_IRREGULAR) return;
  auto* ctx = static_cast<SubstituteContext*>(const_cast<void*>(context));
  ctx->used = true;
  *err = U_ZERO_ERROR;
  // Clears the error so conversion continues, then writes the code page's default-character bytes
  // in place of the unit that could not be converted.
  ucnv_cbFromUWriteBytes(args, ctx->bytes.data(), static_cast<int32_t>(ctx->bytes.size()), 0, err);
}

// Runs with whatever callback is installed on c; out holds the bytes on success and is empty on
// failure.
bool convert_from_unicode(UConverter* c, std::u16string_view text, std::string& out) {
  out.clear();
  if (text.empty()) return true;
  UErrorCode err = U_ZERO_ERROR;
  // Worst case for the converter plus 16: 10 units at up to 4 bytes each give 56 bytes.
  int32_t cap = static_cast<int32_t>(text.size()) * ucnv_getMaxCharSize(c) + 16;
  out.resize(static_cast<size_t>(cap));
  int32_t n = ucnv_fromUChars(c, out.data(), cap, text.data(), static_cast<int32_t>(text.size()), &err);
  // On overflow ICU reports the needed length in n; the converter is reset and the conversion
  // rerun into a buffer of exactly that size.
  if (err == U_BUFFER_OVERFLOW_ERROR) {
    err = U_ZERO_ERROR;
    out.resize(static_cast<size_t>(n));
    ucnv_resetFromUnicode(c);
    n = ucnv_fromUChars(c, out.data(), n, text.data(), static_cast<int32_t>(text.size()), &err);
  }
  // The not-terminated warning only means the output filled the buffer with no room for a
  // terminating zero, which std::string does not need.
  if (U_FAILURE(err) && err != U_STRING_NOT_TERMINATED_WARNING) {
    out.clear();
    return false;
  }
  out.resize(static_cast<size_t>(n));
  return true;
}

// Guards installed_list() and g_list_built together.
std::mutex g_list_lock;
std::vector<InstalledCodePage>& installed_list() {
  static std::vector<InstalledCodePage> list;
  return list;
}
bool g_list_built = false;

// Writes decimal digits as UTF-16, e.g. 1252 becomes u"1252".
std::u16string number_text(std::uint32_t n) {
  std::u16string s;
  for (char c : std::to_string(n)) s += static_cast<char16_t>(c);
  return s;
}

}  // namespace

// Every function here resolves value 0 through this at the time of the call.
int SystemAnsiCodePage() { return system_ansi_code_page(); }
void SetSystemAnsiCodePage(int code_page) { set_system_ansi_code_page(code_page); }

const std::vector<TCPData>& CodePageTable() {
  // Built once on first use; initialisation of a function-local static is thread-safe.
  static const std::vector<TCPData> table = [] {
    std::vector<TCPData> t;
    for (const auto& r : kRows) t.push_back({r.code_page, r.name, u""});
    // Only these first two rows carry a second name, which CodePageName returns unless asked for
    // the first name.
    t.push_back({static_cast<int>(0x4000FDE9), u"UTF-16", u"UTF-16(MSB)"});
    t.push_back({static_cast<int>(0x2000FDE9), u"UTF-16", u"UTF-16(LSB)"});
    t.push_back({static_cast<int>(0x1000FDE9), u"UTF-16BE", u""});
    t.push_back({static_cast<int>(0x0800FDE9), u"UTF-16LE", u""});
    return t;
  }();
  return table;
}

int FindCodePageRow(std::uint32_t code_page) {
  // Returns the index of the first row with this value, or -1; 0 is resolved to the system ANSI
  // code page first.
  if (code_page == 0) code_page = static_cast<std::uint32_t>(SystemAnsiCodePage());
  const auto& t = CodePageTable();
  for (size_t i = 0; i < t.size(); ++i)
    if (static_cast<std::uint32_t>(t[i].CodePage) == code_page) return static_cast<int>(i);
  return -1;
}

void CodePageName(std::uint32_t code_page, std::u16string_view default_name, bool& found,
                  std::u16string& name, bool use_first_name) {
  int row = FindCodePageRow(code_page);
  found = row >= 0;
  if (!found) {
    name = std::u16string(default_name);
    return;
  }
  const auto& r = CodePageTable()[static_cast<size_t>(row)];
  // The second name wins when present; rows copied from kRows have none, so they give their first
  // name.
  name = (use_first_name || r.SecondName.empty()) ? r.Name : r.SecondName;
}

std::u16string CodePageName(std::uint32_t code_page, std::u16string_view default_name, bool use_first_name) {
  bool found = false;
  std::u16string name;
  CodePageName(code_page, default_name, found, name, use_first_name);
  return name;
}

// Opens, and so caches, a converter on the calling thread; true when a converter name exists and
// ICU can open it.
bool IsCodePageAvailable(std::uint32_t code_page) { return static_cast<bool>(open_converter(code_page)); }

bool IsStatefulCodePage(std::uint32_t code_page) {
  int cp = static_cast<int>(code_page & 0xFFFF);
  // Without this check, flagged UTF-16 values would be judged by their low 16 bits, the UTF-8 code
  // page.
  if (is_utf16_value(code_page)) return false;
  // The ranges cover the ISO-2022, HZ and ISCII rows of kRows, plus UTF-7, whose converters carry
  // shift state from one character to the next.
  return (cp >= 50220 && cp <= 50229) || cp == 52936 || cp == kCodePageUtf7 || (cp >= 57002 && cp <= 57011);
}

bool IsMultiByteCodePage(std::uint32_t code_page) {
  auto c = open_converter(code_page);
  // An encoding with no usable converter is reported as multi-byte.
  return !c || ucnv_getMaxCharSize(c.get()) > 1;
}

void BuildInstalledCodePageList(bool rebuild) {
  // Building and clearing the shared list both happen under this lock; rebuild empties it and
  // forces a fresh pass.
  std::lock_guard g(g_list_lock);
  auto& list = installed_list();
  if (rebuild) {
    list.clear();
    g_list_built = false;
  }
  if (g_list_built) return;
  for (const auto& r : kRows) {
    std::uint32_t cp = static_cast<std::uint32_t>(r.code_page);
    // Output is 8-bit text; the UTF-16/32 code pages come as the flagged values below.
    if (cp == 1200 || cp == 1201 || cp == 12000 || cp == 12001) continue;
    // Stateful code pages are left out along with those that have no converter; availability is
    // probed through the calling thread's converter cache.
    if (IsStatefulCodePage(cp) || !IsCodePageAvailable(cp)) continue;
    list.push_back({CodePageName(cp, number_text(cp)), cp});
  }
  // The four flagged UTF-16 entries are appended without an availability check.
  list.push_back({u"UTF-16(MSB)", 0x4000FDE9});
  list.push_back({u"UTF-16(LSB)", 0x2000FDE9});
  list.push_back({u"UTF-16BE", 0x1000FDE9});
  list.push_back({u"UTF-16LE", 0x0800FDE9});
  g_list_built = true;
}

const std::vector<InstalledCodePage>& GetInstalledCodePages() {
  // Builds the list on the first call; the reference is to the shared list, which a rebuild
  // empties and refills.
  BuildInstalledCodePageList(false);
  return installed_list();
}

int IndexOfInstalledCodePage(std::uint32_t encoding_value) {
  const auto& list = GetInstalledCodePages();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].value == encoding_value) return static_cast<int>(i);
  return -1;
}

std::vector<InstalledCodePage> CodePageListItems(bool as_listed) {
  // A copy, so rewriting the texts leaves the shared list unchanged.
  std::vector<InstalledCodePage> items = GetInstalledCodePages();
  if (as_listed) return items;
  for (auto& item : items) {
    std::uint32_t v = item.value;
    // Flagged values (above 0xFFFFFF), UTF-8 and UTF-7 show their name alone; others show number
    // and first name, e.g. 1252 gives "1252 (Windows-1252)".
    if (v > 0xFFFFFF || v == kCodePageUtf8 || v == kCodePageUtf7) {
      item.text = CodePageName(v, number_text(v));
    } else {
      std::u16string n = number_text(v);
      item.text = n + u" (" + CodePageName(v, n, true) + u")";
    }
  }
  return items;
}

std::u16string EncodingNameText(std::uint32_t code_page) {
  bool found = false;
  std::u16string name;
  CodePageName(code_page, u"", found, name, true);
  // A known code page is shown by its first name; an unknown one as "windows-" plus its number,
  // with 0 resolved first.
  if (found) return msg_fmt("sEncodingHTMLName", {name});
  std::uint32_t cp = code_page == 0 ? static_cast<std::uint32_t>(SystemAnsiCodePage()) : code_page;
  return msg_fmt("sEncodingNotFound", {u"windows-" + number_text(cp)});
}

int FindLocaleForCodePage(int code_page) {
  // The first locale whose default ANSI code page is the code page.
  static const std::map<int, int> locales = {
      {874, 0x041E},  {932, 0x0411},  {936, 0x0804},  {949, 0x0412},  {950, 0x0404},
      {1250, 0x0405}, {1251, 0x0402}, {1252, 0x0403}, {1253, 0x0408}, {1254, 0x041F},
      {1255, 0x040D}, {1256, 0x0401}, {1257, 0x0425}, {1258, 0x042A}};
  // Returns -1 for a code page with no entry in the map.
  auto it = locales.find(code_page);
  return it == locales.end() ? -1 : it->second;
}

bool EncodeText(std::uint32_t encoding, std::u16string_view text, std::string& out, bool* used_default) {
  // Cleared first, so a call that fails early never reports substitution.
  if (used_default) *used_default = false;
  auto c = open_converter(encoding);
  if (!c) {
    out.clear();
    return false;
  }
  SubstituteContext ctx;
  // The default character as the code page spells it.
  if (!convert_from_unicode(c.get(), u"?", ctx.bytes) || ctx.bytes.empty()) ctx.bytes = "?";
  ucnv_reset(c.get());
  UErrorCode err = U_ZERO_ERROR;
  // ctx lives in this frame; the next open_converter call for this value replaces the callback
  // before the converter is used again.
  ucnv_setFromUCallBack(c.get(), substitute_default, &ctx, nullptr, nullptr, &err);
  if (U_FAILURE(err)) return false;
  bool ok = convert_from_unicode(c.get(), text, out);
  // True when at least one unit was replaced by the default bytes.
  if (used_default) *used_default = ctx.used;
  return ok;
}

namespace {

struct MissFlag {
  bool missed = false;
};

// Writes nothing for a unit the code page cannot represent, and notes it.
void U_CALLCONV skip_missing(const void* context, UConverterFromUnicodeArgs*, const UChar*, int32_t, UChar32,
                             UConverterCallbackReason reason, UErrorCode* err) {
  if (reason > UCNV_IRREGULAR) return;
  // context may be null, as on BmpUnitBytes::Fill's one-call path, which only needs the unit to
  // produce nothing.
  if (context) static_cast<MissFlag*>(const_cast<void*>(context))->missed = true;
  *err = U_ZERO_ERROR;
}

// One conversion of all units gives each unit the bytes it gets alone only when the
// converter keeps no state between characters and maps no sequence of characters.
bool converts_units_independently(UConverter* c) {
  // Only table-based, Latin-1, ASCII, UTF-8 and UTF-16 converter types qualify; any other type,
  // such as ISO-2022 or UTF-7, is handled unit by unit.
  switch (ucnv_getType(c)) {
    case UCNV_SBCS:
    case UCNV_DBCS:
    case UCNV_MBCS:
    case UCNV_LATIN_1:
    case UCNV_US_ASCII:
    case UCNV_UTF8:
    case UCNV_UTF16_BigEndian:
    case UCNV_UTF16_LittleEndian:
      break;
    default:
      return false;
  }
  UErrorCode err = U_ZERO_ERROR;
  USet* set = uset_openEmpty();
  ucnv_getUnicodeSet(c, set, UCNV_ROUNDTRIP_AND_FALLBACK_SET, &err);
  // Failing to read the set counts as having sequences, so the converter is handled one unit at a
  // time.
  bool sequences = U_FAILURE(err);
  if (!sequences) {
    const int32_t items = uset_getItemCount(set);
    UChar32 start = 0, end = 0;
    UChar str[8];
    // Walks back from the last item; any item with a string means sequences, and the first plain
    // range ends the walk since ranges precede strings.
    for (int32_t i = items - 1; i >= 0 && !sequences; --i) {
      UErrorCode e = U_ZERO_ERROR;
      // Strings follow the ranges; a non-zero length marks one.
      if (uset_getItem(set, i, &start, &end, str, 8, &e) != 0) sequences = true;
      else break;
    }
  }
  uset_close(set);
  return !sequences;
}

// Excludes surrogate code units and U+FFFF; such units get no bytes on either filling path.
bool is_bmp_table_unit(std::uint32_t u) { return u < 0xFFFF && !(u >= 0xD800 && u <= 0xDFFF); }

}  // namespace

struct BmpUnitBytes::Converter {
  ConverterPtr c;
  // Set once by the constructor; selects which path Fill takes.
  bool independent = false;
  // Units with a mapping (independent converters only), as sorted ranges of the BMP:
  // a block's units are then listed without asking the set about each.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> mapped;
};

BmpUnitBytes::BmpUnitBytes(std::uint32_t encoding) {
  // A converter of its own rather than a cached one, so Fill's callbacks and resets never disturb
  // other callers on this thread.
  ConverterPtr c = open_converter_uncached(encoding);
  if (!c) return;
  converter_ = std::make_unique<Converter>();
  converter_->independent = converts_units_independently(c.get());
  if (converter_->independent) {
    // Units the converter has no mapping for get no bytes; leaving them out spares a
    // call of the missing-character handler for each (most of the BMP for a small code page).
    UErrorCode err = U_ZERO_ERROR;
    USet* set = uset_openEmpty();
    ucnv_getUnicodeSet(c.get(), set, UCNV_ROUNDTRIP_AND_FALLBACK_SET, &err);
    if (U_FAILURE(err)) {
      // If the set cannot be read, the whole BMP counts as mapped, and units without a mapping
      // simply produce nothing during conversion.
      converter_->mapped.emplace_back(0, 0xFFFF);
    } else {
      // The set's ranges come first, in order; strings (none here) follow them.
      const int32_t items = uset_getItemCount(set);
      for (int32_t i = 0; i < items; ++i) {
        UChar32 start = 0, end = 0;
        UChar str[8];
        UErrorCode e = U_ZERO_ERROR;
        if (uset_getItem(set, i, &start, &end, str, 8, &e) != 0 || U_FAILURE(e)) break;
        // A range starting above the BMP ends the list; one that crosses U+FFFF is clipped to it.
        if (start > 0xFFFF) break;
        converter_->mapped.emplace_back(static_cast<std::uint32_t>(start),
                                        static_cast<std::uint32_t>(std::min<UChar32>(end, 0xFFFF)));
      }
    }
    uset_close(set);
  }
  converter_->c = std::move(c);
}

BmpUnitBytes::~BmpUnitBytes() = default;

// False when no converter could be opened; EncodeBmpUnits caches null in place of such tables.
bool BmpUnitBytes::Usable() const { return converter_ != nullptr; }

std::string_view BmpUnitBytes::Of(char16_t unit) const {
  if (!converter_) return {};
  // Blocks are indexed by the high byte and filled on first use; e.g. unit 0x00E9 reads block 0 at
  // slot 0xE9.
  std::unique_ptr<Block>& block = blocks_[unit >> 8];
  if (!block) {
    block = std::make_unique<Block>();
    Fill(*block, static_cast<std::uint32_t>(unit) & 0xFF00u);
  }
  const std::uint32_t k = unit & 0xFFu;
  // Start[k] and Start[k+1] bound the unit's bytes; equal offsets give an empty view, meaning no
  // bytes in this code page.
  return std::string_view(block->Bytes.data() + block->Start[k], block->Start[k + 1] - block->Start[k]);
}

void BmpUnitBytes::Fill(Block& out, std::uint32_t first) const {
  UConverter* c = converter_->c.get();
  UErrorCode err = U_ZERO_ERROR;
  if (converter_->independent) {
    std::u16string source;
    const std::uint32_t last = first + 255;
    const auto& ranges = converter_->mapped;
    // Finds the first range ending at or after first. Example: ranges [0x0000,0x007F] and
    // [0x0100,0x017F] with first 0x0100 skip the first range and collect units 0x0100 through
    // 0x017F.
    auto r = std::lower_bound(ranges.begin(), ranges.end(), first,
                              [](const std::pair<std::uint32_t, std::uint32_t>& x, std::uint32_t v) { return x.second < v; });
    for (; r != ranges.end() && r->first <= last; ++r)
      for (std::uint32_t u = std::max(r->first, first); u <= std::min(r->second, last); ++u)
        if (is_bmp_table_unit(u)) source += static_cast<char16_t>(u);
    ucnv_reset(c);
    // Unmapped units write nothing, so they end up with a zero count below.
    ucnv_setFromUCallBack(c, skip_missing, nullptr, nullptr, nullptr, &err);
    const std::size_t cap = source.size() * static_cast<std::size_t>(ucnv_getMaxCharSize(c)) + 16;
    std::string bytes(cap, '\0');
    // ICU records, for each output byte, the index of the source unit it came from; these offsets
    // drive the per-unit counts.
    std::vector<int32_t> offsets(cap, -1);
    char* target = bytes.data();
    const UChar* src = source.data();
    if (U_SUCCESS(err))
      ucnv_fromUnicode(c, &target, bytes.data() + cap, &src, source.data() + source.size(), offsets.data(), true,
                       &err);
    // A failed callback install or conversion leaves n at 0, so every unit gets an empty slice.
    const std::size_t n = U_FAILURE(err) ? 0 : static_cast<std::size_t>(target - bytes.data());
    // Bytes of one unit are consecutive and units come in source order; count per unit.
    std::uint32_t count[256] = {};
    for (std::size_t i = 0; i < n; ++i) {
      const int32_t at = offsets[i];
      if (at < 0 || static_cast<std::size_t>(at) >= source.size()) return;  // every unit left without bytes
      // source[at] - first gives the unit's slot, 0 to 255, in the block.
      ++count[source[static_cast<std::size_t>(at)] - first];
    }
    // Running sums turn the per-unit counts into offsets into Bytes.
    for (std::uint32_t k = 0; k < 256; ++k) out.Start[k + 1] = out.Start[k] + count[k];
    bytes.resize(n);
    out.Bytes = std::move(bytes);
    return;
  }

  // Stateful converters: each unit on its own, as EncodeText does.
  MissFlag flag;
  // The flag lets each single-unit conversion tell whether the callback fired.
  ucnv_setFromUCallBack(c, skip_missing, &flag, nullptr, nullptr, &err);
  if (U_FAILURE(err)) return;
  char buffer[64];
  for (std::uint32_t k = 0; k < 256; ++k) {
    const std::uint32_t u = first + k;
    // Start[k+1] begins equal to Start[k], so a skipped unit gets an empty slice.
    out.Start[k + 1] = out.Start[k];
    if (!is_bmp_table_unit(u)) continue;
    const UChar unit = static_cast<UChar>(u);
    // Reset before each unit so no state from the previous unit carries over.
    ucnv_reset(c);
    flag.missed = false;
    err = U_ZERO_ERROR;
    const int32_t n = ucnv_fromUChars(c, buffer, sizeof buffer, &unit, 1, &err);
    // A unit is skipped when the callback fired, the conversion failed, or nothing was written.
    if (flag.missed || (U_FAILURE(err) && err != U_STRING_NOT_TERMINATED_WARNING) || n <= 0) continue;
    out.Bytes.append(buffer, static_cast<std::size_t>(n));
    out.Start[k + 1] += static_cast<std::uint32_t>(n);
  }
}

const BmpUnitBytes* EncodeBmpUnits(std::uint32_t encoding) {
  // Encodings with no converter name return null without touching the cache.
  const char* name = icu_name_for(encoding);
  if (!name) return nullptr;
  // Keyed by converter name: every encoding value that reaches the same converter
  // gives the same bytes.
  thread_local std::map<std::string, std::unique_ptr<BmpUnitBytes>> cache;
  auto it = cache.find(name);
  if (it == cache.end()) {
    // The table is built from the first encoding value seen for this name; an unusable one is
    // cached as null so it is not rebuilt.
    auto table = std::make_unique<BmpUnitBytes>(encoding);
    if (!table->Usable()) table.reset();
    it = cache.emplace(name, std::move(table)).first;
  }
  // The pointer belongs to the calling thread's cache and lives as long as that thread.
  return it->second.get();
}

bool DecodeText(std::uint32_t encoding, std::string_view bytes, std::u16string& out) {
  out.clear();
  auto c = open_converter(encoding);
  if (!c) return false;
  // An unusable encoding fails even for empty input; a usable one returns an empty result at once.
  if (bytes.empty()) return true;
  UErrorCode err = U_ZERO_ERROR;
  // Room for two UTF-16 units per input byte plus 16; there is no second attempt, so an overflow
  // fails like any other error.
  int32_t cap = static_cast<int32_t>(bytes.size()) * 2 + 16;
  out.resize(static_cast<size_t>(cap));
  int32_t n = ucnv_toUChars(c.get(), out.data(), cap, bytes.data(), static_cast<int32_t>(bytes.size()), &err);
  if (U_FAILURE(err) && err != U_STRING_NOT_TERMINATED_WARNING) {
    out.clear();
    return false;
  }
  out.resize(static_cast<size_t>(n));
  return true;
}

int SurrogatePairToCodePoint(char16_t high, char16_t low) {
  if (!IsSurrogatePair(high, low)) return -1;
  // Example: D83D and DE00 give 0x10000 + 0x3D*0x400 + 0x200 = 0x1F600.
  return 0x10000 + (high - 0xD800) * 0x400 + (low - 0xDC00);
}

std::string CharToCodePage(std::uint32_t code_page, char16_t high, char16_t low, bool use_reference) {
  if (!IsSurrogatePair(high, low)) return {};
  const char16_t pair[2] = {high, low};
  std::string out;
  bool used_default = false;
  if (!EncodeText(code_page, std::u16string_view(pair, 2), out, &used_default)) out.clear();
  // The result is cut at the first zero byte and limited to 260 bytes.
  if (auto z = out.find('\0'); z != std::string::npos) out.resize(z);
  if (out.size() > 260) out.resize(260);
  // With use_reference, a substituted or empty result becomes a decimal reference; the pair above
  // gives "&#128512;".
  if (use_reference && (used_default || out.empty()))
    return "&#" + std::to_string(SurrogatePairToCodePoint(high, low)) + ";";
  return out;
}

size_t CharNextInCodePage(std::uint32_t code_page, std::string_view data, size_t pos) {
  // Returns pos unchanged at the end or at a zero byte, so loops must test for that, as
  // CountCharsInCodePage does.
  if (pos >= data.size() || data[pos] == '\0') return pos;
  unsigned char b = static_cast<unsigned char>(data[pos]);
  int cp = static_cast<int>(code_page & 0xFFFF);
  if (cp == 0) cp = SystemAnsiCodePage();
  // Flagged UTF-16 values land here too, since their low 16 bits are the UTF-8 code page.
  if (cp == kCodePageUtf8) {
    size_t next = pos + 1;
    // A byte of 0x80 or more takes up to 5 following bytes in 0x80..0xBF, whatever length it
    // announces; e.g. C3 A9 at pos 0 gives 2.
    if (b >= 0x80) {
      int extra = 0;
      while (extra < 5 && next < data.size()) {
        unsigned char c = static_cast<unsigned char>(data[next]);
        if (c < 0x80 || c > 0xBF) break;
        ++next;
        ++extra;
      }
    }
    return next;
  }
  auto c = open_converter(static_cast<std::uint32_t>(cp));
  // Single-byte and unknown code pages advance one byte.
  if (!c || ucnv_getMaxCharSize(c.get()) == 1) return pos + 1;
  const char* src = data.data() + pos;
  const char* limit = data.data() + data.size();
  UErrorCode err = U_ZERO_ERROR;
  // Only how far src moved matters; the error code is not looked at.
  ucnv_getNextUChar(c.get(), &src, limit, &err);
  size_t next = static_cast<size_t>(src - data.data());
  // Always moves at least one byte, so callers cannot loop forever.
  return next > pos ? next : pos + 1;
}

int CountCharsInCodePage(std::string_view data, std::uint32_t code_page) {
  int count = 0;
  size_t pos = 0;
  // Counts characters up to the end or the first zero byte.
  while (pos < data.size() && data[pos] != '\0') {
    pos = CharNextInCodePage(code_page, data, pos);
    ++count;
  }
  return count;
}

bool Utf8TextsEqual(const char* a, const char* b, size_t byte_count, bool exact) {
  // Null pointers, a zero length or an empty text give false, even when both texts are empty.
  if (byte_count == 0 || !a || !b || a[0] == '\0' || b[0] == '\0') return false;
  const auto* ua = reinterpret_cast<const uint8_t*>(a);
  const auto* ub = reinterpret_cast<const uint8_t*>(b);
  int32_t n = static_cast<int32_t>(byte_count);
  int32_t ia = 0, ib = 0;
  while (ia < n && ib < n) {
    int32_t sa = ia, sb = ib;
    UChar32 ca, cb;
    U8_NEXT(ua, ia, n, ca);
    U8_NEXT(ub, ib, n, cb);
    // Characters encoded with different byte lengths count as different, even when case folding
    // would match them.
    if (ia - sa != ib - sb) return false;
    if (exact ? ca != cb : u_foldCase(ca, U_FOLD_CASE_DEFAULT) != u_foldCase(cb, U_FOLD_CASE_DEFAULT))
      return false;
  }
  // The length check keeps ia and ib in step, so this holds whenever the loop finishes.
  return ia == ib;
}

bool IsWordSeparatorA(unsigned char c) {
  // Bytes from 128 up are never separators, so bytes of multi-byte characters stay inside words;
  // every other ASCII byte that is not a letter or digit is one.
  if (c >= 128) return false;
  return !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
}

bool IsWordSeparatorW(char16_t c) {
  // The same rule for UTF-16 units: anything from 128 up counts as part of a word.
  if (c >= 128) return false;
  return IsWordSeparatorA(static_cast<unsigned char>(c));
}

}  // namespace brv
