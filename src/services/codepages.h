#pragma once
// Windows code pages: the charset names documents declare, the list offered for
// output, and conversions through ICU with fallbacks off, so that "cannot be
// represented" is exact.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace brv {

struct TCPData {
  int CodePage;
  std::u16string Name;
  std::u16string SecondName;
};

// Encoding values: the low word is a code page; these flags mark UTF-16 output.
inline constexpr std::uint32_t kUtf16MsbFlag = 0x40000000;    // "UTF-16", big-endian
inline constexpr std::uint32_t kUtf16LsbFlag = 0x20000000;    // "UTF-16", little-endian
inline constexpr std::uint32_t kUtf16BeFlag = 0x10000000;     // "UTF-16BE"
inline constexpr std::uint32_t kUtf16LeFlag = 0x08000000;     // "UTF-16LE"
inline constexpr int kCodePageUtf8 = 65001;
inline constexpr int kCodePageUtf7 = 65000;

// The system ANSI code page that 0 stands for (the process setting of platform/ansi.h).
int SystemAnsiCodePage();
void SetSystemAnsiCodePage(int code_page);

// The 144 rows, in table order.
const std::vector<TCPData>& CodePageTable();
// First row of CodePage (0: the system ANSI code page); -1 when none.
int FindCodePageRow(std::uint32_t code_page);
// Name: the charset name (UseFirstName) or the second name when it has one.
void CodePageName(std::uint32_t code_page, std::u16string_view default_name, bool& found,
                  std::u16string& name, bool use_first_name);
std::u16string CodePageName(std::uint32_t code_page, std::u16string_view default_name = u"",
                            bool use_first_name = false);

// Whether the code page can be converted here, and whether it keeps shift state
// between characters (listed, but never offered for output).
bool IsCodePageAvailable(std::uint32_t code_page);
bool IsStatefulCodePage(std::uint32_t code_page);
// True when a character may take more than one byte, or the code page is unknown.
bool IsMultiByteCodePage(std::uint32_t code_page);

// The code pages offered for output: text and encoding value, in table order,
// followed by the four UTF-16 values.
struct InstalledCodePage {
  std::u16string text;
  std::uint32_t value;
};
void BuildInstalledCodePageList(bool rebuild);
const std::vector<InstalledCodePage>& GetInstalledCodePages();
int IndexOfInstalledCodePage(std::uint32_t encoding_value);
// Items of an encoding list: the installed list as it is (AsListed) or with
// "number (name)" texts.
std::vector<InstalledCodePage> CodePageListItems(bool as_listed);
// The text that tells which charset name a document will declare.
std::u16string EncodingNameText(std::uint32_t code_page);
// A locale identifier whose default ANSI code page is CodePage; -1 when none.
int FindLocaleForCodePage(int code_page);

// Text conversion. EncodeText converts to the encoding value's code page (UTF-16
// values give UTF-16 bytes without a byte-order mark); a character the code page
// cannot hold becomes its default character and sets UsedDefault. False when the
// code page is not available.
bool EncodeText(std::uint32_t encoding, std::u16string_view text, std::string& out,
                bool* used_default = nullptr);
bool DecodeText(std::uint32_t encoding, std::string_view bytes, std::u16string& out);

// Every BMP unit but the surrogates and U+FFFF, each converted as EncodeText converts
// it alone; a unit the code page cannot represent has no bytes. The units of one block
// of 256 are converted together, when one of them is first asked for: a conversion
// touches only the few blocks its text uses. Null when the code page is not available.
// One object per code page and thread, valid for the thread's life and used on it only.
class BmpUnitBytes {
 public:
  explicit BmpUnitBytes(std::uint32_t encoding);
  ~BmpUnitBytes();
  BmpUnitBytes(const BmpUnitBytes&) = delete;
  BmpUnitBytes& operator=(const BmpUnitBytes&) = delete;
  bool Usable() const;
  std::string_view Of(char16_t unit) const;

 private:
  struct Block {
    std::string Bytes;
    std::uint32_t Start[257] = {};  // unit k of the block: Bytes[Start[k], Start[k + 1])
  };
  struct Converter;
  void Fill(Block& block, std::uint32_t first) const;
  std::unique_ptr<Converter> converter_;
  mutable std::unique_ptr<Block> blocks_[256];
};
const BmpUnitBytes* EncodeBmpUnits(std::uint32_t encoding);

inline bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
inline bool IsSurrogatePair(char16_t high, char16_t low) { return IsHighSurrogate(high) && IsLowSurrogate(low); }
int SurrogatePairToCodePoint(char16_t high, char16_t low);

// One supplementary character in a code page; with UseReference a character the
// code page cannot hold becomes a numeric character reference.
std::string CharToCodePage(std::uint32_t code_page, char16_t high, char16_t low, bool use_reference);

// Position of the character after the one at Pos; a zero byte does not advance.
size_t CharNextInCodePage(std::uint32_t code_page, std::string_view data, size_t pos);
int CountCharsInCodePage(std::string_view data, std::uint32_t code_page);
// Both runs of ByteCount bytes decode to the same characters (ignoring case unless Exact).
bool Utf8TextsEqual(const char* a, const char* b, size_t byte_count, bool exact);

bool IsWordSeparatorA(unsigned char c);
bool IsWordSeparatorW(char16_t c);

}  // namespace brv
