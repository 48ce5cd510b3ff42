// Every corpus document opens, and every story is walked paragraph by
// paragraph reading what the conversion engine reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <unistd.h>
#include <zip.h>

#include "corpus.h"
#include "platform/strings.h"
#include "word/word.h"

namespace {

namespace fs = std::filesystem;

// Reads a member; the model's own exception is an allowed answer.
template <class F>
void answer(F&& f) {
  // Only word::Error is swallowed; any other exception propagates to the test's catch and is
  // reported as a failure.
  try {
    f();
  } catch (const word::Error&) {
  }
}

// Reads the same members for every paragraph of a story. Calls wrapped in answer may throw
// word::Error, but bare calls must not throw at all, or the document counts as failed.
void walk_range(const std::shared_ptr<word::Range>& story) {
  auto paras = story->Paragraphs();
  for (const auto& p : paras->Enumerate()) {
    auto r = p->Range();
    (void)r->Text();
    answer([&] { (void)r->Information(word::wd::wdWithInTable); });
    answer([&] { (void)r->Information(word::wd::wdActiveEndPageNumber); });
    answer([&] { (void)r->Information(word::wd::wdVerticalPositionRelativeToPage); });
    answer([&] { (void)r->Characters()->Count(); });
    auto font = r->Font();
    (void)font->Name();
    (void)font->Size();
    (void)font->Bold();
    (void)font->Color();
    auto pf = r->ParagraphFormat();
    (void)pf->Alignment();
    (void)pf->LeftIndent();
    (void)pf->TabStops()->Count();
    (void)p->OutlineLevel();
    // Style and ListTemplate can return null, so each is read only when present.
    if (auto st = p->Style()) (void)st->NameLocal();
    auto lf = r->ListFormat();
    (void)lf->ListString();
    (void)lf->ListType();
    if (auto lt = lf->ListTemplate()) (void)lt->ListLevels()->Item(1)->NumberStyle();
    (void)r->Frames()->Count();
    for (const auto& f : r->Fields()->Enumerate()) {
      (void)f->Type();
      (void)f->Code()->Text();
      (void)f->Result()->Text();
      answer([&] { (void)f->LinkFormat(); });
    }
    for (const auto& h : r->Hyperlinks()->Enumerate()) {
      (void)h->Address();
      (void)h->SubAddress();
    }
    for (const auto& b : r->Bookmarks()->Enumerate()) (void)b->Range()->Text();
    for (const auto& s : r->InlineShapes()->Enumerate()) {
      (void)s->Type();
      (void)s->Width();
      (void)s->AlternativeText();
      answer([&] { (void)s->LinkFormat(); });
    }
    // Table members are read only inside a table. The nested answer calls let a throw from Cell(1,
    // 1) or the row loop leave the other table reads intact.
    if (r->Information(word::wd::wdWithInTable)) {
      answer([&] {
        auto cells = r->Cells();
        (void)cells->Count();
        (void)cells->Width();
        (void)cells->VerticalAlignment();
        (void)cells->NestingLevel();
        (void)cells->Shading()->BackgroundPatternColor();
      });
      answer([&] {
        auto t = r->Tables()->Item(1);
        (void)t->Uniform();
        (void)t->LeftPadding();
        (void)t->Borders()->InsideLineWidth();
        (void)t->Rows()->LeftIndent();
        (void)t->Rows()->Count();
        answer([&] { (void)t->Cell(1, 1)->Range()->Text(); });
        answer([&] {
          for (const auto& row : t->Rows()->Enumerate()) (void)row->HeadingFormat();
        });
      });
    }
  }
}

// Walks the main story, footnotes, endnotes, shape text frames and every section's headers and
// footers, then document-level collections. It closes without saving, so the corpus file is not
// written.
void walk_document(const std::string& path) {
  word::Application app;
  auto doc = app.Documents()->Open(brv::from_utf8(path));
  walk_range(doc->Content());
  for (const auto& n : doc->Footnotes()->Enumerate()) walk_range(n->Range());
  for (const auto& n : doc->Endnotes()->Enumerate()) walk_range(n->Range());
  for (const auto& s : doc->Shapes()->Enumerate()) {
    (void)s->Type();
    answer([&] { walk_range(s->TextFrame()->TextRange()); });
  }
  for (const auto& sec : doc->Sections()->Enumerate()) {
    (void)sec->PageSetup()->PageWidth();
    (void)sec->PageSetup()->TopMargin();
    // Header and footer indices 1 to 3 are each walked whether or not Exists reports them present.
    for (int32_t i = 1; i <= 3; ++i) {
      walk_range(sec->Headers()->Item(i)->Range());
      walk_range(sec->Footers()->Item(i)->Range());
      (void)sec->Headers()->Item(i)->Exists();
    }
  }
  for (const auto& t : doc->Tables()->Enumerate()) (void)t->Range()->Text();
  for (const auto& st : doc->Styles()->Enumerate()) {
    (void)st->NameLocal();
    (void)st->Font()->Name();
  }
  for (const auto& lt : doc->ListTemplates()->Enumerate()) (void)lt->Name();
  for (const auto& b : doc->Bookmarks()->Enumerate()) (void)b->Name();
  (void)doc->ComputeStatistics(word::wd::wdStatisticPages);
  (void)doc->ComputeStatistics(word::wd::wdStatisticWords);
  (void)doc->ProtectionType();
  (void)doc->TrackRevisions();
  answer([&] { (void)doc->BuiltInDocumentProperties()->Item(1)->Value(); });
  doc->Close(word::wd::wdDoNotSaveChanges);
}

// Counts documents walked without error. More than 100 are required, so a missing or nearly empty
// corpus fails instead of passing with nothing checked; absent subdirectories are skipped.
TEST(Corpus, EveryDocumentOpensAndEveryStoryIsWalked) {
  BRV_SKIP_WITHOUT_CORPUS();
  int opened = 0;
  for (const char* sub : {"docx/pandoc", "docx/mammoth"}) {
    fs::path dir = fs::path(BRV_CORPUS_DIR) / sub;
    if (!fs::exists(dir)) continue;
    for (const auto& e : fs::directory_iterator(dir)) {
      if (e.path().extension() != ".docx") continue;
      SCOPED_TRACE(e.path().string());
      try {
        walk_document(e.path().string());
        ++opened;
      } catch (const word::Error& err) {
        ADD_FAILURE() << "unexpected model error: " << err.what();
      } catch (const std::exception& err) {
        ADD_FAILURE() << "unexpected exception: " << err.what();
      }
    }
  }
  EXPECT_GT(opened, 100);
}

// Raw compressed bytes of every entry, by name.
std::map<std::string, std::string> raw_entries(const std::string& path) {
  std::map<std::string, std::string> out;
  int err = 0;
  zip_t* za = zip_open(path.c_str(), ZIP_RDONLY, &err);
  if (!za) return out;
  zip_int64_t n = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    if (zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st) != 0) continue;
    // ZIP_FL_COMPRESSED reads the stored compressed stream, so an entry matches only if it was
    // written back byte for byte, not merely to the same content.
    zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), ZIP_FL_COMPRESSED);
    if (!f) continue;
    // The buffer is sized by comp_size because the compressed bytes are what is read.
    std::string data(st.comp_size, '\0');
    zip_fread(f, data.data(), st.comp_size);
    zip_fclose(f);
    out[st.name] = data;
  }
  zip_close(za);
  return out;
}

// Every entry of the saved copy must exist in the original with identical compressed bytes;
// entries only in the original are not checked. Unprotected documents are then edited, saved,
// closed, reopened in the same app and walked again.
TEST(Corpus, SavedCopiesKeepUntouchedPartsAndEditedCopiesReopen) {
  BRV_SKIP_WITHOUT_CORPUS();
  namespace fs = std::filesystem;
  // The process id in the folder name keeps concurrent runs apart. copy.docx and edited.docx are
  // overwritten for each document.
  fs::path out_dir = fs::temp_directory_path() / ("brv-corpus-" + std::to_string(::getpid()));
  fs::create_directories(out_dir);
  int done = 0;
  for (const char* sub : {"docx/pandoc", "docx/mammoth"}) {
    fs::path dir = fs::path(BRV_CORPUS_DIR) / sub;
    if (!fs::exists(dir)) continue;
    for (const auto& e : fs::directory_iterator(dir)) {
      if (e.path().extension() != ".docx") continue;
      SCOPED_TRACE(e.path().string());
      std::string copy = (out_dir / "copy.docx").string();
      std::string edited = (out_dir / "edited.docx").string();
      try {
        word::Application app;
        auto doc = app.Documents()->Open(brv::from_utf8(e.path().string()));
        doc->SaveAs(brv::from_utf8(copy));
        auto before = raw_entries(e.path().string());
        auto after = raw_entries(copy);
        for (const auto& [name, bytes] : after) {
          auto it = before.find(name);
          ASSERT_NE(it, before.end()) << name;
          EXPECT_EQ(it->second, bytes) << name;
        }
        // Only documents without protection get the accept-revisions edit and the reopen.
        if (doc->ProtectionType() == word::wd::wdNoProtection) {
          doc->AcceptAllRevisions();
          doc->SaveAs(brv::from_utf8(edited));
          doc->Close();
          auto again = app.Documents()->Open(brv::from_utf8(edited));
          walk_range(again->Content());
        }
        ++done;
      } catch (const std::exception& err) {
        ADD_FAILURE() << err.what();
      }
    }
  }
  // The error_code overload keeps a cleanup failure from throwing past the final check.
  std::error_code ec;
  fs::remove_all(out_dir, ec);
  EXPECT_GT(done, 100);
}

}  // namespace
