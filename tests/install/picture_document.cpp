// picture-document OUTPUT.docx: writes a small document with a PNG and an EMF picture,
// for the checks of an installed tree (scripts beside this file).
#include <exception>
#include <iostream>

#include "engine/picture_fixtures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: picture-document OUTPUT.docx\n";
    return 2;
  }
  namespace test = brv::test;
  test::DocxSpec spec;
  test::AddMedia(spec, "rIdPng", "image1.png", test::RasterFile(brv::images::PictureKind::Png, 40, 20, 0x3366CC));
  test::AddMedia(spec, "rIdEmf", "image2.emf", test::EmfRectangle(0xCC3300));
  const auto para = [](const std::string& content) { return "<w:p>" + content + "</w:p>"; };
  spec.body = para("<w:r><w:t>Two pictures follow.</w:t></w:r>") + para(test::PictureRun("rIdPng", 30, 15)) +
              para(test::PictureRun("rIdEmf", 75, 37.5)) + para("<w:r><w:t>The end.</w:t></w:r>");
  try {
    test::write_docx(spec, argv[1]);
  } catch (const std::exception& e) {
    std::cerr << "picture-document: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
