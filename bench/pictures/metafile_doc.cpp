// make-metafile-doc N OUTPUT.docx (run by bench/run-metafiles.sh): writes a document of N
// paragraphs, each with an equation stored the old way, as a small Windows metafile of a
// line of text and a rule, each one different.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/picture_fixtures.h"
#include "word/docx_fixture.h"

namespace {

using brv::test::detail::Put16;
using brv::test::detail::Put32;

// A placeable metafile of 200 x 40 logical units: an equation in three faces at 24 units,
// a rule below.
std::string EquationWmf(const std::string& variables, const std::string& number, unsigned seed) {
  std::string records;
  std::uint32_t largest = 0;  // words
  const auto record = [&records, &largest](std::uint32_t function, const std::string& payload) {
    std::string words = payload;
    if (words.size() % 2) words += '\0';
    const auto size = static_cast<std::uint32_t>(3 + words.size() / 2);
    largest = std::max(largest, size);
    Put32(records, size);
    Put16(records, function);
    records += words;
  };
  const auto words = [](std::initializer_list<std::uint32_t> values) {
    std::string out;
    for (std::uint32_t v : values) Put16(out, v);
    return out;
  };
  record(0x020B, words({0, 0}));     // SETWINDOWORG y, x
  record(0x020C, words({40, 200}));  // SETWINDOWEXT height, width
  // CREATEFONTINDIRECT: height, width, escapement, orientation, weight; italic, underline,
  // strike-out, charset, precisions, quality, pitch; the face name. Equations use a few
  // faces: the variables in italic, the operators in a symbol face, the numbers upright.
  const auto font = [&](const std::string& face, bool italic, char charset) {
    std::string f = words({static_cast<std::uint32_t>(-24) & 0xFFFF, 0, 0, 0, 400});
    f += std::string{italic ? '\1' : '\0', '\0', '\0', charset, '\0', '\0', '\0', '\0'};
    f += face;
    f += std::string(32 - face.size(), '\0');
    record(0x02FB, f);
  };
  const auto text = [&](const std::string& line, std::uint32_t x) {
    std::string out = words({static_cast<std::uint32_t>(line.size())}) + line;
    if (out.size() % 2) out += '\0';
    out += words({4, x});  // y, x
    record(0x0521, out);   // TEXTOUT
  };
  font("Times New Roman", true, '\0');
  font("Symbol", false, '\2');
  font("Times New Roman", false, '\0');
  record(0x0209, words({seed & 0xFFFF, (seed >> 16) & 0xFF}));  // SETTEXTCOLOR
  record(0x012D, words({0}));  // SELECTOBJECT: the italic face
  text(variables, 4);
  record(0x012D, words({1}));  // the symbol face: a sum and a less-or-equal sign
  text("\xE5\xA3", 110);
  record(0x012D, words({2}));  // the upright face
  text(number, 150);
  record(0x0214, words({34, 4}));    // MOVETO y, x
  record(0x0213, words({34, 196}));  // LINETO y, x
  record(0x0000, {});                // EOF
  return brv::test::PlaceableWmf(records, 200, 40, 3, largest);  // objects: the three faces
}

}  // namespace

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
                        EquationWmf("x" + std::to_string(i) + " = a + b", std::to_string(i % 100), 0x1F2F3Fu * (i + 1)));
    spec.body += brv::test::para(brv::test::run("Equation " + std::to_string(i + 1) + ": ") +
                                 brv::test::PictureRun(rid, 150, 30));
  }
  brv::test::write_docx(spec, argv[2]);
  return 0;
}
