#include "engine/images/picture_link.h"

#include <filesystem>

#include <unicode/uchar.h>

#include "engine/conversion_context.h"
#include "engine/engine_messages.h"
#include "platform/files.h"
#include "platform/strings.h"

namespace brv {
namespace {

constexpr char16_t kFieldBegin = 19, kFieldEnd = 21;
constexpr int kIncludePictureField = 67;

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

void SkipBlanks(std::u16string_view text, std::size_t& i) {
  while (i < text.size() && text[i] == u' ') ++i;
}

// The steps of reading the code: the keyword, the switches before the argument, and
// the quoted argument.
bool IsIncludePictureCode(std::u16string_view text, std::size_t& i) {
  SkipBlanks(text, i);
  if (text.substr(i, 14) != u"INCLUDEPICTURE") return false;
  i += 14;
  return true;
}

void SkipFieldSwitches(std::u16string_view text, std::size_t& i) {
  for (;;) {
    SkipBlanks(text, i);
    if (i >= text.size() || text[i] != u'\\') return;
    ++i;
    while (i < text.size() && (text[i] == u'_' || u_isalnum(text[i]))) ++i;
  }
}

std::u16string ReadQuotedArgument(std::u16string_view text, std::size_t& i) {
  SkipBlanks(text, i);
  if (i >= text.size() || text[i] != u'"') return {};
  std::size_t j = i + 1;
  while (j < text.size() && text[j] != u'"' && text[j] != kFieldEnd) ++j;
  if (j >= text.size() || text[j] != u'"') return {};
  std::u16string argument(text.substr(i + 1, j - i - 1));
  i = j + 1;
  return argument;
}

bool IsFile(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

bool IsLocalLinkScheme(std::u16string_view scheme) {
  for (std::u16string_view local : {u"", u"file", u"localfile", u"localhost", u"ms-its"})
    if (wide_equal_ci(scheme, local)) return true;
  return false;
}

bool SplitLinkAddress(std::u16string_view address, std::u16string& scheme, std::u16string& path,
                      std::u16string& anchor) {
  scheme.clear();
  path.clear();
  anchor.clear();
  const std::size_t colon = address.find(u':');
  if (colon == std::u16string_view::npos) {
    path.assign(address);
    return false;
  }
  std::size_t start = colon + 1;
  if (colon == 1 && IsAsciiLetter(address[0]) && address.size() > 2 && address[2] == u'\\') {
    start = 0;  // a drive path: no scheme
  } else {
    scheme.assign(address.substr(0, colon));
  }
  std::size_t k = colon + 1;
  while (k < address.size() && address[k] != u'#' && address[k] != u':') {
    // A drive's colon inside the path ("file:C:\...") belongs to it.
    if (k + 2 < address.size() && address[k + 1] == u':' && address[k + 2] == u'\\')
      k += 2;
    else
      ++k;
  }
  path.assign(address.substr(start, k - start));
  if (k >= address.size()) return true;
  while (k < address.size() && (address[k] == u'#' || address[k] == u'/' || address[k] == u':' || address[k] == u'\\'))
    ++k;
  anchor.assign(address.substr(k));
  return true;
}

bool CheckLinkTarget(Conversion& cv, std::u16string_view inputFolder, std::u16string_view scheme,
                     std::u16string_view path, int imageNumber) {
  if (!IsLocalLinkScheme(scheme)) return true;
  // The path in Windows' form, as the document keeps it (without Word's doubling).
  std::u16string p(path);
  for (std::size_t at = p.find(u"\\\\"); at != std::u16string::npos; at = p.find(u"\\\\", at + 1)) p.erase(at, 1);
  for (char16_t& c : p)
    if (c == u'/') c = u'\\';
  std::filesystem::path tested;
  if (p.starts_with(u"..")) {
    // Resolved by name against the input folder: the current folder stays as it is.
    std::u16string relative = p;
    for (char16_t& c : relative)
      if (c == u'\\') c = u'/';
    tested = (to_path(inputFolder) / to_path(relative)).lexically_normal();
    p = from_path(tested);
  } else if (p.size() > 1 && p[1] == u':' && p.find(u':') == 1) {
    tested = to_path(p);  // a drive path
  } else if (p.size() > 1 && p[0] == u'\\' && p[1] != u'\\') {
    std::u16string absolute = p;  // an absolute path of this system, written with "/"
    for (char16_t& c : absolute)
      if (c == u'\\') c = u'/';
    tested = to_path(absolute);
    p = absolute;
  } else {
    return true;
  }
  if (IsFile(tested)) return true;
  AddReportItem(cv, ReportKind::ItemProblem,
                EngineMsgFmt("sInvalidLocalLink", {imageNumber, std::u16string(scheme), p}));
  return false;
}

bool CheckPictureFieldText(Conversion& cv, std::u16string_view text, std::u16string_view inputFolder, int imageNumber) {
  if (text.size() <= 20 || text[0] != kFieldBegin) return true;
  std::size_t i = 1;
  if (!IsIncludePictureCode(text, i)) return true;
  SkipFieldSwitches(text, i);
  const std::u16string argument = ReadQuotedArgument(text, i);
  if (argument.empty()) return true;
  std::u16string scheme, path, anchor;
  SplitLinkAddress(argument, scheme, path, anchor);
  return CheckLinkTarget(cv, inputFolder, scheme, path, imageNumber);
}

bool CheckPictureField(Conversion& cv, word::Range& range, std::u16string_view inputFolder, int imageNumber) {
  std::shared_ptr<word::Range> r = range.Duplicate();
  // A picture's own range holds only the picture: the field whose result it is
  // holds the link.
  if (range.meets_field_of_type(kIncludePictureField)) {
    for (const auto& field : range.Fields()->Enumerate().items) {
      if (field->Type() != kIncludePictureField) continue;
      auto result = field->Result();
      if (result->Start() <= range.Start() && range.End() <= result->End()) r = field->WholeRange();
    }
  }
  auto mode = r->TextRetrievalMode();
  mode->SetIncludeHiddenText(false);
  mode->SetIncludeFieldCodes(true);
  return CheckPictureFieldText(cv, r->Text(), inputFolder, imageNumber);
}

}  // namespace brv
