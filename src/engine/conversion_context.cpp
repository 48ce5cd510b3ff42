/*
 * Sets up, attaches and releases the per-run Conversion record, and fills in its program path,
 * result name, page count and document meta values. A process-wide flag lets only one
 * ConversionGuard exist at a time. A mutex-guarded list pairs each record with a weak reference to
 * its document, so ConvertingDocument can answer Word's events from any thread.
 * InitConversionContext resets the record, attaches the document when there is one, then sets
 * Word, the mode and the output stream; Release and Drop detach the document again.
 */
#include "engine/conversion_context.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "base/exceptions.h"
#include "base/messages.h"
#include "engine/conversion.h"
#include "engine/engine_messages.h"
#include "options/meta_tags.h"
#include "options/statistics.h"
#include "platform/strings.h"

namespace brv {
namespace {

std::atomic<bool> g_running{false};

// The documents the attached records hold, by record, for Word's events, which come
// from outside any run: not owned, so that each goes when Word closes it, as the
// record's reference would not let it. Records of runs on other threads come and go
// meanwhile.
std::mutex g_convertingMutex;
std::vector<std::pair<const Conversion*, std::weak_ptr<word::Document>>> g_converting;

void SetConvertingDocument(const Conversion& cv, const std::shared_ptr<word::Document>& document) {
  std::lock_guard lock(g_convertingMutex);
  // Any earlier entry of this record is dropped first, and so is any entry whose document is gone.
  // Each record thus has at most one entry, and closed documents do not pile up.
  std::erase_if(g_converting, [&cv](const auto& entry) { return entry.first == &cv || entry.second.expired(); });
  if (document) g_converting.emplace_back(&cv, document);
}

// Keeps the trailing separator and accepts either slash kind, e.g. "/d/r.doc" gives "/d/".
std::u16string FolderOf(const std::u16string& path) {
  const std::size_t slash = path.find_last_of(u"/\\");
  return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1);
}

// The folder is cut off before the last dot is searched for, so "/a.b/c" gives "c", and
// "/d/r.v2.doc" gives "r.v2".
std::u16string NameWithoutExtension(const std::u16string& name) {
  const std::u16string file = name.substr(FolderOf(name).size());
  const std::size_t dot = file.rfind(u'.');
  return dot == std::u16string::npos ? file : file.substr(0, dot);
}

}  // namespace

ConversionGuard::ConversionGuard() {
  // exchange reads and sets the flag in one step, so of two guards made at once only one succeeds.
  // A guard whose constructor threw is never destroyed and leaves the first guard's flag set.
  if (g_running.exchange(true)) throw EConvertException(u"A conversion is already running");
}
ConversionGuard::~ConversionGuard() { g_running = false; }
bool ConversionGuard::Running() { return g_running; }

void ResetConversionContext(Conversion& cv, const std::shared_ptr<word::Document>& document, bool documentSaved,
                            std::shared_ptr<IConversionProgress3> progress, const TOpt* options) {
  cv.Reset(options);
  SetConvertingDocument(cv, nullptr);
  if (!document) return;
  AttachConversionDocument(cv, document, documentSaved, std::move(progress));
}

void ReleaseConversionContext(Conversion& cv) {
  cv.Release();
  SetConvertingDocument(cv, nullptr);
}

void DropConversionDocument(Conversion& cv) {
  cv.Doc.reset();
  SetConvertingDocument(cv, nullptr);
}

std::shared_ptr<word::Document> ConvertingDocument() {
  std::lock_guard lock(g_convertingMutex);
  for (auto entry = g_converting.rbegin(); entry != g_converting.rend(); ++entry)
    if (std::shared_ptr<word::Document> document = entry->second.lock()) return document;
  return nullptr;
}

void AttachConversionDocument(Conversion& cv, const std::shared_ptr<word::Document>& document, bool documentSaved,
                              std::shared_ptr<IConversionProgress3> progress) {
  cv.Progress = std::make_unique<TProgressIndicator>(std::move(progress));
  cv.Doc = document;
  SetConvertingDocument(cv, document);
  InitAppPath(cv);
  // The document counts as saved when either Word or the caller says so. When Word cannot answer,
  // the caller's flag alone decides.
  try {
    cv.Session.DocumentSaved = document->Saved() || documentSaved;
  } catch (const word::Error&) {
    cv.Session.DocumentSaved = documentSaved;
  }
}

void InitConversionContext(Conversion& cv, const std::shared_ptr<word::Document>& document, word::Application* app,
                           ConversionMode mode, std::string* outputStream, bool documentSaved,
                           std::shared_ptr<IConversionProgress3> progress, const TOpt* options) {
  ResetConversionContext(cv, document, documentSaved, std::move(progress), options);
  cv.App = app;
  cv.Mode = mode;
  cv.OutputStream = outputStream;
  // Called again because Reset cleared AppPath and, without a document, AttachConversionDocument
  // did not set it.
  InitAppPath(cv);
}

void InitAppPath(Conversion& cv) {
  // The folder of the program or library that holds the engine: the program's data
  // (scripts) is found from it. It does not change while the process runs.
  static const std::u16string folder = [] {
    // Computed once per process. dladdr on this function names the executable or shared library
    // that contains it. /proc/self/exe serves when that name is missing or relative, and the
    // folder is empty when both fail.
    Dl_info info{};
    std::filesystem::path file;
    if (dladdr(reinterpret_cast<void*>(&InitAppPath), &info) != 0 && info.dli_fname) file = info.dli_fname;
    std::error_code ec;
    if (file.empty() || !file.is_absolute()) file = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::u16string path = file.empty() ? std::u16string() : file.parent_path().u16string();
    if (!path.empty() && path.back() != u'/') path += u'/';
    return path;
  }();
  cv.AppPath = folder;
}

void InitResultFileName(Conversion& cv, bool defaultResultName) {
  if (!cv.Doc) return;
  cv.RI.InputFileName = cv.Doc->FullName();
  cv.RI.OutputEncoding = cv.Stat->OutputEncoding = cv.opt().OutputEncoding;
  cv.Stat->InputFileName = cv.RI.InputFileName;
  if (!defaultResultName) return;
  // Example: "/d/r.docx" gives "/d/r.html". A never-saved "Document1" gives "Document1.html" under
  // $HOME, or under /tmp when HOME is unset.
  const std::u16string folder = FolderOf(cv.RI.InputFileName);
  std::u16string result = folder + NameWithoutExtension(cv.RI.InputFileName) + u".html";
  if (folder.empty()) {
    // A document that was never saved: its result goes to the documents folder.
    const char* home = std::getenv("HOME");
    std::u16string documents = home ? from_utf8(home) : u"/tmp";
    if (documents.empty() || documents.back() != u'/') documents += u'/';
    result = documents + result;
  }
  cv.RI.ResultFileName = result;
}

std::u16string GetBuiltInProperty(Conversion& cv, int propertyId) {
  if (!cv.Doc) return {};
  return cv.Doc->BuiltInDocumentProperties()->Item(propertyId)->Value();
}

void InitPageCountAndMetaTags(Conversion& cv, bool clearUserValues) {
  TOpt& o = cv.mutable_opt();
  cv.Stat->PagesCount = 0;
  // The tags of the title, author, subject, keywords and hyperlink base take the
  // document's values.
  constexpr int kDocumentTags = 5;
  if (cv.Doc) {
    try {
      // Repaginating first keeps the page count current. When counting fails, the problem is
      // reported and the count stays 0.
      cv.Doc->Repaginate();
      cv.Stat->PagesCount = cv.Doc->ComputeStatistics(word::wd::wdStatisticPages, true);
    } catch (const std::exception& e) {
      AddReportItem(cv, ReportKind::ItemProblem, EngineMsgFmt("sErrorNumPages", {from_utf8(e.what())}));
    }
    // Tags the user replaces are never read, and neither is the title when it comes from the file
    // name.
    auto wanted = [&](int i) {
      return !o.MetaTags.GetTag(i).Replace && !(i == 0 && o.TitleTagSource == TTitleSource::tsDocFilename);
    };
    // The tags' properties are read together; should that fail, each is read on its own.
    std::vector<std::int32_t> ids;
    for (int i = 0; i < kDocumentTags; ++i)
      if (wanted(i)) ids.push_back(MetaTagWordProperty(i));
    std::vector<std::u16string> values;
    try {
      values = cv.Doc->BuiltInDocumentProperties()->Values(ids);
    } catch (const std::exception&) {
      values.clear();
    }
    // ids and values follow the order of the wanted tags, so next walks them in step. A failed or
    // short bulk read switches to one read per tag, where a failure gives an empty value.
    const bool together = values.size() == ids.size();
    std::size_t next = 0;
    for (int i = 0; i < kDocumentTags; ++i) {
      TMetaTag& tag = o.MetaTags.GetTag(i);
      if (tag.Replace) continue;
      std::u16string value;
      // The only tag that is neither replaced nor wanted is the file-name title. It gets an empty
      // document value here and is filled in below.
      if (wanted(i)) {
        if (together) {
          value = std::move(values[next++]);
        } else {
          try {
            value = GetBuiltInProperty(cv, MetaTagWordProperty(i));
          } catch (const std::exception&) {
            value.clear();
          }
        }
      }
      tag.SetDocumentValue(value);
      if (clearUserValues) tag.SetOuterValue(u"");
    }
  }
  TMetaTag& title = o.MetaTags.GetTag(0);
  // The file name without its extension becomes the title when the source asks for it. It also
  // does when the document gave no title and using the file name is allowed: "Report.docx" gives
  // "Report".
  if ((title.DocumentValue().empty() || o.TitleTagSource == TTitleSource::tsDocFilename) && !title.Replace &&
      (!o.DontUseFilenameAsTitle || o.TitleTagSource == TTitleSource::tsDocFilename)) {
    if (cv.Doc)
      title.SetDocumentValue(NameWithoutExtension(cv.Doc->Name()));
    else
      title.SetDocumentValue(NameWithoutExtension(cv.RI.InputFileName));
  }
}

void ClearOuterMetaValues(Conversion& cv) {
  TMetaTagList& tags = cv.mutable_opt().MetaTags;
  // Covers every tag in the list, not only the five document tags.
  for (std::size_t i = 0; i < tags.Count(); ++i)
    if (TMetaTag* tag = tags.At(i); tag && !tag->Replace) tag->SetOuterValue(u"");
}

void BeginStage(Conversion& cv, int id) {
  // Ids outside 0 to 14 are ignored, as is any call without a progress indicator.
  if (cv.Progress && id >= 0 && id < 15) cv.Progress->BeginStage(id, StageCaption(id));
}

void SetStagePosition(Conversion& cv, double percent) {
  if (cv.Progress) cv.Progress->SetPosition(static_cast<float>(percent));
}

void AddReportItem(Conversion& cv, ReportKind kind, const std::u16string& text) {
  cv.Stat->ErrorMessages.Add(std::make_unique<TReportItem>(text, kind));
}

void AddOutputFile(Conversion& cv, const std::u16string& name, TOutputFileType type, std::uint64_t size) {
  // The record keeps sizes below 2 GiB.
  const auto kept = static_cast<std::int32_t>(std::min<std::uint64_t>(size, 0x7FFFFFFF));
  cv.Stat->AddOutputFileName(name, kept, type);
}

ReportSink ReportTo(Conversion& cv) {
  // The sink holds cv by reference, so it must not be called after cv is destroyed.
  return [&cv](ReportKind kind, const std::u16string& text) { AddReportItem(cv, kind, text); };
}

}  // namespace brv
