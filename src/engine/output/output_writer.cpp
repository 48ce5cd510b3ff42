#include "engine/output/output_writer.h"


#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <system_error>

#include "engine/alg_state.h"
#include "engine/output/code_layout.h"
#include "engine/conversion_context.h"
#include "engine/output/escape_table.h"
#include "engine/output/html_strings.h"
#include "engine/scope_guard.h"
#include "engine/output/skeleton.h"
#include "engine/output/template_vars.h"
#include "platform/files.h"
#include "platform/replace_file.h"
#include "platform/strings.h"
#include "base/exceptions.h"
#include "services/debug_trace.h"

namespace brv {
namespace {

bool BigEndianOutput() { return ((Opt().OutputEncoding >> 24) & 0x50u) != 0; }

std::string ToUtf16Bytes(std::string_view utf8, bool withMark) {
  std::u16string wide = from_utf8(utf8);
  if (withMark) wide.insert(wide.begin(), u'\uFEFF');
  const bool be = BigEndianOutput();
  std::string out;
  out.reserve(wide.size() * 2);
  for (char16_t u : wide) {
    const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
    out += be ? hi : lo;
    out += be ? lo : hi;
  }
  return out;
}

// An output file: written beside its final name and put there only when complete, so an
// error, a cancel or a kill leaves the previous output whole; a link or anything else that
// is not a regular file under the name is refused, never written through.
class OutputFile {
 public:
  explicit OutputFile(const std::u16string& name) {
    try {
      file_.emplace(path_bytes(name));
    } catch (const std::system_error& e) {
      State.Stat->ErrorCode = 2;
      throw EConvertException(u"Unable to create output file\r\n" + name + u"\r\n" + from_utf8(Reason(e.code())));
    }
  }
  int Descriptor() const { return file_->fd(); }
  void Commit() {
    try {
      file_->commit();
    } catch (const std::system_error& e) {
      State.Stat->ErrorCode = 2;
      throw EConvertException(u"Unable to create output file\r\n" + path_text(file_->target()) + u"\r\n" +
                              from_utf8(Reason(e.code())));
    }
  }

 private:
  static std::string Reason(const std::error_code& code) {
    if (code.value() == ELOOP) return "It is a symbolic link, which is not written through.";
    if (code.value() == EEXIST) return "It is not a regular file.";
    return code.message();
  }
  std::optional<ReplacementFile> file_;
};

[[noreturn]] void ThrowWriteError() {
  throw WideException(from_utf8(std::string("Write error: ") + std::strerror(errno)));
}

std::string_view Used(const std::string& buffer, std::size_t used) {
  return std::string_view(buffer).substr(0, used);
}

// Writes a whole file of its own (style sheet, script) and records it.
void WriteSideFile(const std::u16string& name, const std::string& bytes, TOutputFileType type) {
  OutputFile f(name);
  OutputTarget target(f.Descriptor());
  target.Write(bytes);
  target.Flush();
  f.Commit();
  AddOutputFile(name, type, target.Written());
}

}  // namespace

OutputTarget::~OutputTarget() {
  // Left by an error: what was given still reaches the file, as a stream's close would.
  if (fd_ >= 0 && !pending_.empty()) {
    try {
      Flush();
    } catch (const std::exception& e) {
      // The error that left the file unfinished is the one reported.
      DebugOutError(u"Output file not flushed", e);
    }
  }
}

void OutputTarget::Write(std::string_view bytes) {
  if (bytes.empty()) return;
  if (memory_) {
    memory_->append(bytes);
  } else if (pending_.size() + bytes.size() <= kFileBlock) {
    pending_.append(bytes);
  } else {
    Flush();
    if (bytes.size() >= kFileBlock) {
      if (!write_all(fd_, bytes)) ThrowWriteError();
    } else {
      pending_.append(bytes);
    }
  }
  written_ += bytes.size();
}

void OutputTarget::Flush() {
  if (fd_ < 0 || pending_.empty()) return;
  // A failed write is not tried again by the destructor.
  const std::size_t n = pending_.size();
  struct Clear {
    std::string& s;
    ~Clear() { s.clear(); }
  } clear{pending_};
  if (!write_all(fd_, std::string_view(pending_.data(), n))) ThrowWriteError();
}

bool IsUtf16Output() { return (Opt().OutputEncoding & 0xFF000000u) != 0; }

void WriteToBufferFile(std::string_view text) {
  if (text.empty() || !State.BufferStream) return;
  if (IsUtf16Output())
    State.BufferStream->Write(ToUtf16Bytes(text, false));
  else
    State.BufferStream->Write(text);
}

std::string EncodeOutputText(std::string_view text, bool withByteOrderMark) {
  if (IsUtf16Output()) return ToUtf16Bytes(text, withByteOrderMark);
  return std::string(text);
}

void WriteOutputText(OutputTarget* file, std::string_view text, bool applyRules) {
  if (!file) return;
  std::string replaced;
  if (applyRules && !State.PreparedRules.Empty()) {
    replaced.assign(text);
    ApplyOutputReplaceRules(replaced);
    text = replaced;
  }
  if (IsUtf16Output())
    file->Write(ToUtf16Bytes(text, false));
  else
    file->Write(text);
}

void WriteByteOrderMark(OutputTarget& file) {
  const std::uint32_t e = Opt().OutputEncoding;
  if (((e >> 24) & 0x78u) == 0) return;
  if (e & 0x50000000u)
    file.Write("\xFE\xFF");
  else if (e & 0x28000000u)
    file.Write("\xFF\xFE");
}

void CopyBufferToFile(OutputTarget& file) {
  if (!State.BufferStream) return;
  State.BufferStream->CopyTo([&](std::string_view block) { file.Write(block); });
}

void EnsureTemplateFragments() {
  THTMLTemplateFragmentList& t = MutableOpt().HTMLTemplate.Templates;
  for (int i = 0; i < kDefaultFragmentCount; ++i) t.GetFragment(i);
}

std::string ExpandTemplateText(OutputTarget* file, std::u16string_view text, bool expand,
                               const TParagraphInfo2* partInfo, std::string_view caption) {
  std::u16string t(text);
  if (expand) {
    const std::u16string name = u"HTML Template \"" + from_utf8(caption) + u"\"";
    t = ExpandTemplate(t, name, State.RI.ResultFileName, partInfo);
  }
  std::string result = EncodeMarkupText(t);
  if (file) WriteOutputText(file, result, true);
  return result;
}

std::string ExpandTemplateFragment(OutputTarget* file, const THTMLTemplateFragment& fragment,
                                   const TParagraphInfo2* partInfo) {
  if (!FragmentCounts(fragment)) return {};
  return ExpandTemplateText(file, fragment.Text, fragment.Expressions, partInfo, fragment.Caption);
}

void WriteOutputFile(bool isPart) {
  EnsureTemplateFragments();
  const TOpt& o = Opt();
  // The four places of insertion, present after EnsureTemplateFragments.
  const THTMLTemplateFragmentList& t = o.HTMLTemplate.Templates;
  const THTMLTemplateFragment* frags[kDefaultFragmentCount] = {t.At(0), t.At(1), t.At(2), t.At(3)};
  const bool skipHead = o.HTMLTemplate.SkipHead;
  const std::u16string lineBreak = from_utf8(State.LineBreak);

  std::unique_ptr<OutputFile> file;
  std::unique_ptr<OutputTarget> target;
  if (State.SelectionMode == 1 && State.OutputStream) {
    // A selection goes straight into the caller's buffer: no temporary file.
    State.OutputStream->clear();
    target = std::make_unique<OutputTarget>(State.OutputStream);
  } else {
    file = std::make_unique<OutputFile>(State.RI.ResultFileName);
    target = std::make_unique<OutputTarget>(file->Descriptor());
  }
  OutputTarget& out = *target;

  WriteByteOrderMark(out);
  if (!skipHead) {
    WriteOutputText(&out, State.DocumentStart, true);
    WriteOutputText(&out, State.HeadStart, true);
    WriteOutputText(&out, Used(State.HeadBuffer, State.HeadUsed), true);
    WriteOutputText(&out, IndentSpaces(1) + MakeElementW("title", DocumentTitle()) + State.LineBreak, true);
    if (State.StyleUsed > 0) {
      WriteOutputText(&out, State.StyleElementStart, true);
      if (!o.ExternalCSS && o.SplittingLevel == 0)
        WriteOutputText(&out, Used(State.StyleBuffer, State.StyleUsed), true);
      else if (!isPart)
        WriteSideFile(State.CssFileName, EncodeOutputText(Used(State.StyleBuffer, State.StyleUsed), true), TOutputFileType::oftCSS);
      WriteOutputText(&out, State.StyleElementEnd, true);
    }
    if (State.ScriptUsed > 0) {
      WriteOutputText(&out, State.ScriptElementStart, true);
      if (!isPart) {
        if (!State.ScriptFileName.empty()) {
          WriteSideFile(State.ScriptFileName,
                        EncodeOutputText(State.MainScript, true) +
                            EncodeOutputText(Used(State.ScriptBuffer, State.ScriptUsed), false),
                        TOutputFileType::oftJavaScript);
        } else {
          WriteOutputText(&out, State.MainScript, true);
          WriteOutputText(&out, Used(State.ScriptBuffer, State.ScriptUsed), true);
        }
      }
      WriteOutputText(&out, State.ScriptElementEnd, true);
    }
    ExpandTemplateFragment(&out, *frags[0], nullptr);
    WriteOutputText(&out, State.LineBreak, true);
    WriteOutputText(&out, State.HeadEnd, true);
    WriteOutputText(&out, State.BodyStart, true);
  }
  if (FragmentCounts(*frags[1])) {
    if (!skipHead) ExpandTemplateText(&out, lineBreak, false, nullptr, frags[1]->Caption);
    ExpandTemplateFragment(&out, *frags[1], nullptr);
    WriteOutputText(&out, State.LineBreak, true);
  }
  CopyBufferToFile(out);
  if (FragmentCounts(*frags[2])) {
    ExpandTemplateFragment(&out, *frags[2], nullptr);
    WriteOutputText(&out, State.LineBreak, true);
    if (!skipHead) ExpandTemplateText(&out, lineBreak, false, nullptr, frags[2]->Caption);
  }
  if (!skipHead) {
    WriteOutputText(&out, State.BodyEnd, true);
    WriteOutputText(&out, State.HtmlEnd, true);
  }
  if (file) {
    out.Flush();
    file->Commit();
  }
  AddOutputFile(State.RI.ResultFileName, TOutputFileType::oftHTML, out.Written());
}

}  // namespace brv
