#pragma once
// The source editor's text as it is stored: byte-order marks, the encoding value that a
// loaded file really has, the bytes a save writes, and whether a code page can hold a
// text. No widgets here, so every rule can be tested on its own.
//
// The encoding value: the low word is a code page (0 the system ANSI code page, 65001
// UTF-8); UTF-16 is 65001 plus one flag bit (services/codepages.h). Any bit of
// 0x50000000 means big-endian, any bit of 0x28000000 little-endian.
#include <cstdint>
#include <string>
#include <string_view>

namespace brv {

inline constexpr std::uint32_t kBigEndianBits = 0x50000000;
inline constexpr std::uint32_t kLittleEndianBits = 0x28000000;
inline constexpr std::uint32_t kUtf16BigEndian = 0x4000FDE9;     // "UTF-16(MSB)"
inline constexpr std::uint32_t kUtf16LittleEndian = 0x2000FDE9;  // "UTF-16(LSB)"

// How the editor's lines are written: UTF-16 in either byte order (with a mark), UTF-8
// with a mark, or 8-bit text in a code page (UTF-8 included, without a mark).
enum class TSaveFormat { sfUnicodeLSB, sfUnicodeMSB, sfUTF8, sfAnsi };

TSaveFormat SaveFormatOf(std::uint32_t encoding);
// The code page of the low word, 0 replaced by the system ANSI code page.
std::uint32_t CodePageOf(std::uint32_t encoding);

struct TDecodedText {
  std::u16string Text;
  std::uint32_t Encoding = 0;  // the value made to agree with what the bytes hold
  bool Valid = true;           // false: the code page is not available here (read as UTF-8)
};

// Reads a file's bytes: a byte-order mark decides (FF FE, FE FF, EF BB BF); without one
// the bytes are 8-bit text in the low word's code page, and a UTF-16 value becomes 65001.
// One exception keeps a mark-less UTF-16 file readable: bytes that hold zero bytes are no
// UTF-8 HTML, so when the value names UTF-16 they are read as UTF-16 in its byte order.
TDecodedText DecodeEditorBytes(std::string_view bytes, std::uint32_t encoding);

// The bytes of Text in the encoding's save format, with the format's mark. Characters
// the code page cannot hold become its default character and set *Lost.
std::string EncodeEditorText(std::u16string_view text, std::uint32_t encoding, bool* lost = nullptr);

// Whether the encoding can hold every character of Text. UTF-8, UTF-7 and the UTF-16
// values always can.
bool CanEncodeText(std::u16string_view text, std::uint32_t encoding);
// The 1-based number of the first line the encoding cannot hold, 0 when there is none.
int FindFirstUnencodableLine(std::u16string_view text, std::uint32_t encoding);

// The name the encoding menu and the messages show: the installed list's text, else the
// code page number.
std::u16string EncodingDisplayName(std::uint32_t encoding);

// "\r\n", "\n" or "\r": the line break the text uses most ("\n" for a text without any).
std::u16string DominantLineBreak(std::u16string_view text);

}  // namespace brv
