// Opens a generated large document and walks it paragraph by paragraph, reading
// what the conversion engine reads. Usage: bench_word_walk [pages]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/strings.h"
#include "word/docx_fixture.h"
#include "word/word.h"

using namespace brv::test;

int main(int argc, char** argv) {
  int pages = argc > 1 ? std::atoi(argv[1]) : 1000;
  DocxSpec spec;
  spec.styles =
      "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/><w:rPr><w:b/></w:rPr></w:style>";
  spec.numbering =
      "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/>"
      "<w:lvlText w:val=\"%1.\"/></w:lvl></w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>";
  std::string body, notes;
  int note_id = 1;
  for (int page = 0; page < pages; ++page) {
    body += para(run("Chapter " + std::to_string(page)), "<w:pStyle w:val=\"Heading1\"/>");
    for (int i = 0; i < 20; ++i) {
      std::string runs = run("Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor ") +
                         run("bold words", "<w:b/>") + run(" and more text to fill the line.");
      if (i % 5 == 0)
        runs += "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> PAGE </w:instrText></w:r>"
                "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" + run("1") +
                "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
      if (i == 7) {
        runs += "<w:r><w:footnoteReference w:id=\"" + std::to_string(note_id) + "\"/></w:r>";
        notes += "<w:footnote w:id=\"" + std::to_string(note_id++) + "\"><w:p><w:r><w:footnoteRef/></w:r>" +
                 run(" A note.") + "</w:p></w:footnote>";
      }
      std::string ppr = i % 4 == 0 ? "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>" : "";
      body += para(runs, ppr);
    }
    body += "<w:tbl><w:tblGrid><w:gridCol w:w=\"3000\"/><w:gridCol w:w=\"3000\"/></w:tblGrid>";
    for (int r = 0; r < 3; ++r)
      body += "<w:tr><w:tc>" + para(run("cell a")) + "</w:tc><w:tc>" + para(run("cell b")) + "</w:tc></w:tr>";
    body += "</w:tbl>" + para("<w:r><w:br w:type=\"page\"/></w:r>");
  }
  spec.body = body;
  spec.footnotes = notes;
  std::string path = write_docx(spec, temp_dir() + "/bench.docx");

  auto t0 = std::chrono::steady_clock::now();
  word::Application app;
  auto doc = app.Documents()->Open(brv::from_utf8(path));
  auto t1 = std::chrono::steady_clock::now();
  size_t chars = 0;
  int64_t checksum = 0;
  for (const auto& p : doc->Paragraphs()->Enumerate()) {
    auto r = p->Range();
    chars += r->Text().size();
    checksum += r->Font()->Bold() + static_cast<int64_t>(r->ParagraphFormat()->LeftIndent());
    checksum += r->ListFormat()->ListValue();
    checksum += r->Fields()->Count() + r->Hyperlinks()->Count() + r->Bookmarks()->Count();
    if (r->Information(word::wd::wdWithInTable)) checksum += r->Cells()->Count();
  }
  for (const auto& n : doc->Footnotes()->Enumerate()) chars += n->Range()->Text().size();
  auto t2 = std::chrono::steady_clock::now();
  auto ms = [](auto a, auto b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
  std::printf("pages %d, paragraphs %d, characters %zu (checksum %lld)\n", pages, doc->Paragraphs()->Count(), chars,
              static_cast<long long>(checksum));
  std::printf("open %.1f ms, walk %.1f ms, per 100 pages %.1f ms\n", ms(t0, t1), ms(t1, t2),
              (ms(t0, t2)) * 100.0 / pages);
  return 0;
}
