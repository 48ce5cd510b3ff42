// Hostile packages: names leaving the package, entities, broken parts.
#include <gtest/gtest.h>
#include <zip.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "platform/strings.h"
#include "word/docx_fixture.h"
#include "word/model/model.h"
#include "word/package/package.h"
#include "word/package/zip.h"
#include "word/word.h"

using namespace brv::test;

namespace {

TEST(PackageSafety, EntryNamesLeavingThePackageAreRejected) {
  struct Case {
    const char* name;
    bool safe;
  };
  for (const auto& c : {Case{"word/document.xml", true}, Case{"../evil.xml", false}, Case{"/etc/passwd", false},
                        Case{"word/../../x", false}, Case{"a\\b", false}, Case{"C:/x", false}, Case{"a//b", false},
                        Case{"word/./x", false}})
    EXPECT_EQ(word::pkg::safe_entry_name(c.name), c.safe) << c.name;
}

TEST(PackageSafety, RelationshipTargetsStayInside) {
  using word::pkg::Package;
  EXPECT_EQ(Package::resolve_target("word/document.xml", "media/a.png"), "word/media/a.png");
  EXPECT_EQ(Package::resolve_target("word/document.xml", "../customXml/item1.xml"), "customXml/item1.xml");
  EXPECT_EQ(Package::resolve_target("word/document.xml", "/word/x.xml"), "word/x.xml");
  EXPECT_EQ(Package::resolve_target("word/document.xml", "../../etc/passwd"), "");
  EXPECT_EQ(Package::resolve_target("word/document.xml", "file:///etc/passwd"), "");
  EXPECT_EQ(Package::resolve_target("/word/document.xml", "styles.xml"), "word/styles.xml");
  EXPECT_EQ(Package::resolve_target("", "word/document.xml"), "word/document.xml");
  EXPECT_EQ(Package::resolve_target("word/document.xml", "media//a%20b.png"), "word/media/a b.png");
  EXPECT_EQ(Package::resolve_target("word/document.xml", "./x/../y.xml#frag"), "word/y.xml");
  EXPECT_EQ(Package::rels_name("word/document.xml"), "word/_rels/document.xml.rels");
}

TEST(PackageSafety, HostileEntriesAndEntitiesDoNotLeak) {
  DocxSpec spec;
  spec.body = para(run("safe"));
  spec.parts.push_back({"../outside.xml", "x"});
  std::string path = write_docx(spec, temp_dir() + "/h.docx");
  {
    // An entity declaration must not expand (no DOCTYPE processing).
    int err = 0;
    zip_t* za = zip_open(path.c_str(), 0, &err);
    std::string doc = std::string("<?xml version=\"1.0\"?><!DOCTYPE w:document [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>") +
                      "<w:document " + kWordNamespaces + "><w:body><w:p><w:r><w:t>a&x;b</w:t></w:r></w:p></w:body></w:document>";
    zip_source_t* src = zip_source_buffer(za, doc.data(), doc.size(), 0);
    zip_file_add(za, "word/document.xml", src, ZIP_FL_OVERWRITE);
    zip_close(za);
  }
  word::Application app;
  auto d = app.Documents()->Open(brv::from_utf8(path));
  EXPECT_EQ(d->Content()->Text().find(u"root:"), std::u16string::npos);
  auto names = d->model()->package().part_names();
  for (const auto& n : names) EXPECT_EQ(n.find(".."), std::string::npos) << n;
  // Saving writes only inside the target folder and drops the hostile entry.
  std::string out = temp_dir() + "/o.docx";
  d->SaveAs(brv::from_utf8(out));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(out).parent_path().parent_path() / "outside.xml"));
}

TEST(PackageSafety, BrokenMainPartIsBadFormat) {
  DocxSpec spec;
  spec.body = "<w:p><w:r><w:t>unclosed";
  std::string path = write_docx(spec, temp_dir() + "/b.docx");
  word::Application app;
  try {
    app.Documents()->Open(brv::from_utf8(path));
    FAIL();
  } catch (const word::Error& e) {
    EXPECT_EQ(e.kind(), word::ErrorKind::BadFormat);
    EXPECT_EQ(e.number(), 5792);
  }
}

TEST(PackageSafety, SizeCapsRefuseOversizedParts) {
  std::string path = temp_dir() + "/big.zip";
  std::string big(4u << 20, 'a');
  int err = 0;
  zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  zip_file_add(za, "big.txt", zip_source_buffer(za, big.data(), big.size(), 0), 0);
  zip_close(za);
  word::pkg::ZipLimits limits;
  limits.max_entry_size = 1u << 20;
  word::pkg::ZipReader reader(path, limits);
  ASSERT_EQ(reader.entries().size(), 1u);
  EXPECT_THROW(reader.read(reader.entries()[0]), word::Error);
  word::pkg::ZipLimits ratio;
  ratio.max_ratio = 100;  // 4 MiB of one letter compresses far beyond 100:1
  word::pkg::ZipReader reader2(path, ratio);
  EXPECT_THROW(reader2.read(reader2.entries()[0]), word::Error);
}

// Parts of a package held in memory are read from where the directory says their bytes
// lie; a package whose headers do not plainly agree is read as libzip reads it.
TEST(PackageSafety, PartsReadFromMemoryMatchTheirStoredText) {
  const std::string text(3000, 'x'), other = "<a>stored as it is</a>";
  std::string path = temp_dir() + "/mem.zip";
  {
    int err = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    zip_file_add(za, "a.xml", zip_source_buffer(za, text.data(), text.size(), 0), 0);
    zip_int64_t b = zip_file_add(za, "b.xml", zip_source_buffer(za, other.data(), other.size(), 0), 0);
    zip_set_file_compression(za, static_cast<zip_uint64_t>(b), ZIP_CM_STORE, 0);
    zip_close(za);
  }
  std::string file;
  {
    std::ifstream in(path, std::ios::binary);
    file.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(file.size(), 30u);
  const size_t data = 30 + static_cast<unsigned char>(file[26]) + static_cast<unsigned char>(file[28]);
  struct Case {
    const char* what;
    std::function<void(std::string&)> change;
    bool readable;
  };
  const Case cases[] = {
      {"as written", [](std::string&) {}, true},
      {"local header signature broken", [](std::string& f) { f[2] = 'X'; }, true},
      {"bytes after the end record", [](std::string& f) { f += "tail"; }, true},
      {"first part's stored bytes damaged", [&](std::string& f) { f[data + 1] ^= 0x55; }, false},
      {"first part's stated size short of its text",
       [](std::string& f) {
         const size_t central = f.find("PK\x01\x02");
         f[central + 24] = static_cast<char>(static_cast<unsigned char>(f[central + 24]) - 10);
       },
       false},
  };
  for (const Case& c : cases) {
    std::string f = file;
    c.change(f);
    auto bytes = std::make_unique<char[]>(f.size());
    std::memcpy(bytes.get(), f.data(), f.size());
    word::pkg::ZipReader reader(std::move(bytes), f.size());
    ASSERT_EQ(reader.entries().size(), 2u) << c.what;
    // Read whole, and with room past the stated size as parts to be parsed are.
    const word::pkg::ZipEntry& first = reader.entries()[0];
    std::vector<char> roomy(static_cast<size_t>(first.size) + word::pkg::kInflateRoom);
    if (c.readable) {
      EXPECT_EQ(reader.read(first), text) << c.what;
      reader.read_into(first, roomy.data(), roomy.size());
      EXPECT_EQ(std::string(roomy.data(), static_cast<size_t>(first.size)), text) << c.what;
    } else {
      EXPECT_THROW(reader.read(first), word::Error) << c.what;
      EXPECT_THROW(reader.read_into(first, roomy.data(), roomy.size()), word::Error) << c.what;
    }
    EXPECT_EQ(reader.read(reader.entries()[1]), other) << c.what;
    std::string stored;
    EXPECT_TRUE(reader.read_stored(reader.entries()[1], stored)) << c.what;
    EXPECT_EQ(stored, other) << c.what;
  }
}

}  // namespace
