// make-metafile-doc N OUTPUT.docx (run by bench/run-metafiles.sh): writes a document of N
// paragraphs, each with an equation stored the old way, as a small Windows metafile of a
// line of text and a rule, each one different.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/picture_fixtures.h"
#include "word/docx_fixture.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make-metafile-doc N OUTPUT.docx\n");
    return 2;
  }
  const int count = std::atoi(argv[1]);
  brv::test::DocxSpec spec;
  for (int i = 0; i < count; ++i) {
    const std::string rid = "rIdEq" + std::to_string(i);
    brv::test::AddMedia(spec, rid, "image" + std::to_string(i) + ".wmf",
                        brv::test::EquationWmf("x" + std::to_string(i) + " = a + b", std::to_string(i % 100), 0x1F2F3Fu * (i + 1)));
    spec.body += brv::test::para(brv::test::run("Equation " + std::to_string(i + 1) + ": ") +
                                 brv::test::PictureRun(rid, 150, 30));
  }
  brv::test::write_docx(spec, argv[2]);
  return 0;
}
