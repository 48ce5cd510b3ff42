/*
 * Converts between the editor's UTF-16 text and a file's bytes under a packed encoding value: flag
 * bits choose the UTF-16 byte order and the low word is a code page. DecodeEditorBytes picks a
 * reading from the byte-order mark or the value, then rewrites the returned Encoding so that
 * EncodeEditorText, which uses SaveFormatOf, writes the file back the way it was read.
 * CanEncodeText and FindFirstUnencodableLine trial-encode before a save to find characters the
 * code page would replace. EncodingDisplayName and DominantLineBreak give the encoding's shown
 * name and the break style the text uses most.
 */
#include "ui/editor/editor_text.h"

#include <string>

#include "services/codepages.h"

namespace brv {

namespace {

// Only the flag bits are tested, so the low word plays no part here.
bool IsUtf16Value(std::uint32_t encoding) { return (encoding & (kBigEndianBits | kLittleEndianBits)) != 0; }

// Bytes are paired into code units in the given order, and an odd trailing byte is dropped: the
// three bytes 41 00 42 read little-endian give u"A" only.
std::u16string Utf16FromBytes(std::string_view bytes, bool big_endian) {
  std::u16string out;
  out.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    auto a = static_cast<unsigned char>(bytes[i]);
    auto b = static_cast<unsigned char>(bytes[i + 1]);
    // Big-endian bytes 00 41 give (0x00 << 8) | 0x41 = 0x0041, and the same bytes read
    // little-endian give 0x4100.
    out.push_back(static_cast<char16_t>(big_endian ? (a << 8) | b : (b << 8) | a));
  }
  return out;
}

// substr clamps its length, so a text shorter than the mark simply compares unequal and nothing
// throws.
bool StartsWith(std::string_view bytes, std::string_view mark) { return bytes.substr(0, mark.size()) == mark; }

}  // namespace

// The big-endian bits are tested first, so a value carrying bits of both groups is saved
// big-endian.
TSaveFormat SaveFormatOf(std::uint32_t encoding) {
  if (encoding & kBigEndianBits) return TSaveFormat::sfUnicodeMSB;
  if (encoding & kLittleEndianBits) return TSaveFormat::sfUnicodeLSB;
  return TSaveFormat::sfAnsi;
}

// For example, 0x2000FDE9 gives 0xFDE9, and a low word of 0 gives the system code page.
std::uint32_t CodePageOf(std::uint32_t encoding) {
  std::uint32_t cp = encoding & 0xFFFF;
  return cp == 0 ? static_cast<std::uint32_t>(SystemAnsiCodePage()) : cp;
}

TDecodedText DecodeEditorBytes(std::string_view bytes, std::uint32_t encoding) {
  TDecodedText r;
  r.Encoding = encoding;
  // A mark decides even against the value; it is stripped before decoding, and Encoding is forced
  // to the marked byte order only when the value does not already have it.
  if (StartsWith(bytes, "\xFF\xFE")) {
    r.Text = Utf16FromBytes(bytes.substr(2), false);
    if (!(encoding & kLittleEndianBits)) r.Encoding = kUtf16LittleEndian;
  } else if (StartsWith(bytes, "\xFE\xFF")) {
    r.Text = Utf16FromBytes(bytes.substr(2), true);
    if (!(encoding & kBigEndianBits)) r.Encoding = kUtf16BigEndian;
  } else if (StartsWith(bytes, "\xEF\xBB\xBF")) {
    // DecodeText's result is not checked here, so Valid stays true on this path.
    DecodeText(kCodePageUtf8, bytes.substr(3), r.Text);
    r.Encoding = kCodePageUtf8;
  } else if (IsUtf16Value(encoding) && bytes.size() % 2 == 0 && bytes.find('\0') != std::string_view::npos) {
    r.Text = Utf16FromBytes(bytes, (encoding & kBigEndianBits) != 0);
  } else {
    // The low word of a UTF-16 value is 65001: the text was read as UTF-8.
    r.Valid = DecodeText(encoding & 0xFFFF, bytes, r.Text);
    // A UTF-16 value whose bytes had neither a mark nor a zero byte is kept as UTF-8 from now on.
    if (IsUtf16Value(encoding)) r.Encoding = kCodePageUtf8;
  }
  // Valid stays false in the result, so the caller can tell the text was read as UTF-8 as a
  // fallback.
  if (!r.Valid) {
    // A code page that is not available here: the text is read as UTF-8 and saved so.
    DecodeText(kCodePageUtf8, bytes, r.Text);
    r.Encoding = kCodePageUtf8;
  }
  return r;
}

// *lost is cleared first, and the UTF-16 path never sets it again.
std::string EncodeEditorText(std::u16string_view text, std::uint32_t encoding, bool* lost) {
  if (lost) *lost = false;
  std::string out;
  switch (SaveFormatOf(encoding)) {
    case TSaveFormat::sfUnicodeMSB:
    case TSaveFormat::sfUnicodeLSB: {
      const bool big = SaveFormatOf(encoding) == TSaveFormat::sfUnicodeMSB;
      out.reserve(2 + text.size() * 2);
      // The mark comes first, then two bytes per unit, with surrogate units written as they are:
      // u'A' big-endian gives 00 41, and little-endian gives 41 00.
      out += big ? "\xFE\xFF" : "\xFF\xFE";
      for (char16_t c : text) {
        const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
        out += big ? hi : lo;
        out += big ? lo : hi;
      }
      return out;
    }
    case TSaveFormat::sfUTF8:
      // The UTF-8 format writes its mark and falls through, so the body goes through the same
      // code-page path as the ANSI format.
      out = "\xEF\xBB\xBF";
      [[fallthrough]];
    case TSaveFormat::sfAnsi: {
      std::string body;
      bool used_default = false;
      // The raw low word is handed to EncodeText here, so a 0 is not replaced by the system code
      // page.
      if (!EncodeText(encoding & 0xFFFF, text, body, &used_default)) {
        // A code page that is not available here: keep the text whole as UTF-8.
        EncodeText(kCodePageUtf8, text, body, nullptr);
      }
      // The flag comes from the first attempt only, because the UTF-8 retry passes nullptr.
      if (lost) *lost = used_default;
      out += body;
      return out;
    }
  }
  return out;
}

// UTF-8, UTF-7, any value with a byte-order flag and any value at or above 0x1000000 pass without
// a trial. An empty text also passes. Any other text fails when the code page cannot be used or
// when a default character had to be substituted.
bool CanEncodeText(std::u16string_view text, std::uint32_t encoding) {
  if (encoding >= 0x1000000 || (encoding & 0xFFFF) == kCodePageUtf8 || (encoding & 0xFFFF) == kCodePageUtf7 ||
      IsUtf16Value(encoding))
    return true;
  if (text.empty()) return true;
  std::string out;
  bool used_default = false;
  if (!EncodeText(CodePageOf(encoding), text, out, &used_default)) return false;
  return !used_default;
}

int FindFirstUnencodableLine(std::u16string_view text, std::uint32_t encoding) {
  // The whole text is checked first, so a text that fits costs one trial and a line search only
  // runs when something fails.
  if (CanEncodeText(text, encoding)) return 0;
  int line = 1;
  size_t start = 0;
  // The test uses <= so that a text ending in a break still visits its empty last line, where
  // start equals the size.
  while (start <= text.size()) {
    size_t end = text.find_first_of(u"\r\n", start);
    const size_t stop = end == std::u16string_view::npos ? text.size() : end;
    if (!CanEncodeText(text.substr(start, stop - start), encoding)) return line;
    if (end == std::u16string_view::npos) break;
    // A CRLF pair counts as one break, so u"ab\r\ncd\rx" has the lines "ab", "cd" and "x", and an
    // unencodable x returns 3.
    start = end + ((text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ? 2 : 1);
    ++line;
  }
  return 0;
}

std::u16string EncodingDisplayName(std::uint32_t encoding) {
  // The whole value is looked up, flags included, and only a value of 0 is replaced.
  const std::uint32_t value = encoding == 0 ? static_cast<std::uint32_t>(SystemAnsiCodePage()) : encoding;
  const int index = IndexOfInstalledCodePage(value);
  if (index >= 0) return GetInstalledCodePages()[static_cast<size_t>(index)].text;
  // A value that is not installed is shown as its decimal digits, widened one character at a time:
  // 12345 gives u"12345".
  std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

std::u16string DominantLineBreak(std::u16string_view text) {
  size_t crlf = 0, lf = 0, cr = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r') {
      // A CRLF pair is counted once, and its LF is skipped so it is not also counted as a lone LF.
      if (i + 1 < text.size() && text[i + 1] == u'\n') {
        ++crlf;
        ++i;
      } else {
        ++cr;
      }
    } else if (text[i] == u'\n') {
      ++lf;
    }
  }
  // CRLF wins a tie with CR but must outnumber LF, while CR must outnumber both. Any other case
  // gives "\n". For example, 2 CRLF and 2 LF give "\n", and 2 CRLF, 2 CR and 1 LF give "\r\n".
  if (crlf > lf && crlf >= cr) return u"\r\n";
  if (cr > lf && cr > crlf) return u"\r";
  return u"\n";
}

}  // namespace brv
