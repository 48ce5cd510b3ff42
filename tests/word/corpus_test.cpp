// Every corpus document opens, and every story is walked paragraph by
// paragraph reading what the conversion engine reads.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/strings.h"
#include "word/word.h"

namespace {

namespace fs = std::filesystem;

// Reads a member; the model's own exception is an allowed answer.
template <class F>
void answer(F&& f) {
  try {
    f();
  } catch (const word::Error&) {
  }
}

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

TEST(Corpus, EveryDocumentOpensAndEveryStoryIsWalked) {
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

}  // namespace
