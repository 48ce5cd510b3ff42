// Hostile packages: names leaving the package, entities, broken parts.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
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

uint32_t crc32_of(std::string_view s) {
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : s) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

// Sets the last four bytes of `s` so that its CRC is `want` (the CRC of texts of one
// length is affine in their bits: one linear system over the four bytes' 32 bits).
void force_crc(std::string& s, uint32_t want) {
  const size_t at = s.size() - 4;
  std::memset(s.data() + at, 0, 4);
  const uint32_t base = crc32_of(s);
  std::array<uint32_t, 32> column{}, bit{};  // the CRC change of each patch bit, and which bits make it
  for (int i = 0; i < 32; ++i) {
    std::string t = s;
    t[at + static_cast<size_t>(i / 8)] = static_cast<char>(1 << (i % 8));
    column[static_cast<size_t>(i)] = crc32_of(t) ^ base;
    bit[static_cast<size_t>(i)] = 1u << i;
  }
  // Elimination: row r ends with its pivot at CRC bit r.
  for (size_t r = 0; r < 32; ++r) {
    size_t pivot = r;
    while (pivot < 32 && !((column[pivot] >> r) & 1u)) ++pivot;
    ASSERT_LT(pivot, 32u);
    std::swap(column[r], column[pivot]);
    std::swap(bit[r], bit[pivot]);
    for (size_t o = 0; o < 32; ++o)
      if (o != r && ((column[o] >> r) & 1u)) column[o] ^= column[r], bit[o] ^= bit[r];
  }
  uint32_t patch = 0;
  for (size_t r = 0; r < 32; ++r)
    if (((base ^ want) >> r) & 1u) patch ^= bit[r];
  for (size_t k = 0; k < 4; ++k) s[at + k] = static_cast<char>(patch >> (8 * k));
  ASSERT_EQ(crc32_of(s), want);
}

struct RawEntry {
  std::string name, text;
  uint32_t crc = 0;  // as stated
  std::string deflated;  // as stored
};

// A deflated entry made of one stored block: its stored bytes are its text behind a
// five-byte block header, so texts of one size have stored forms of one size.
RawEntry raw_entry(const std::string& name, const std::string& text) {
  RawEntry e{name, text, crc32_of(text), ""};
  const auto n = static_cast<uint16_t>(text.size());
  e.deflated = {'\x01', static_cast<char>(n & 0xFF), static_cast<char>(n >> 8), static_cast<char>(~n & 0xFF),
                static_cast<char>((~n >> 8) & 0xFF)};
  e.deflated += text;
  return e;
}

std::unique_ptr<word::pkg::ZipReader> zip_of(const std::vector<RawEntry>& entries) {
  std::string f, central;
  auto u16 = [](std::string& s, uint32_t v) { s += static_cast<char>(v & 0xFF), s += static_cast<char>((v >> 8) & 0xFF); };
  auto u32 = [&](std::string& s, uint32_t v) { u16(s, v & 0xFFFF), u16(s, v >> 16); };
  for (const RawEntry& e : entries) {
    const auto offset = static_cast<uint32_t>(f.size());
    for (std::string* h : {&f, &central}) {
      u32(*h, h == &f ? 0x04034b50 : 0x02014b50);
      if (h == &central) u16(*h, 20);
      u16(*h, 20), u16(*h, 0), u16(*h, 8), u16(*h, 0), u16(*h, 0x21);
      u32(*h, e.crc), u32(*h, static_cast<uint32_t>(e.deflated.size())), u32(*h, static_cast<uint32_t>(e.text.size()));
      u16(*h, static_cast<uint32_t>(e.name.size())), u16(*h, 0);
      if (h == &central) u16(*h, 0), u16(*h, 0), u16(*h, 0), u32(*h, 0), u32(*h, offset);
      *h += e.name;
    }
    f += e.deflated;
  }
  const auto cd_offset = static_cast<uint32_t>(f.size());
  f += central;
  u32(f, 0x06054b50), u16(f, 0), u16(f, 0);
  u16(f, static_cast<uint32_t>(entries.size())), u16(f, static_cast<uint32_t>(entries.size()));
  u32(f, static_cast<uint32_t>(central.size())), u32(f, cd_offset), u16(f, 0);
  auto bytes = std::make_unique<char[]>(f.size());
  std::memcpy(bytes.get(), f.data(), f.size());
  return std::make_unique<word::pkg::ZipReader>(std::move(bytes), f.size());
}

// Two entries of one name are one part stored twice, and readers differ in which they
// take: the package is refused as damaged, naming the entry. Names that differ in case
// only are no such pair.
TEST(PackageSafety, RepeatedEntryNamesAreRefused) {
  try {
    zip_of({raw_entry("word/document.xml", "<a/>"), raw_entry("word/styles.xml", "<s/>"),
            raw_entry("word/document.xml", "<b/>")});
    FAIL() << "a package with a repeated entry name was read";
  } catch (const word::Error& e) {
    EXPECT_EQ(e.kind(), word::ErrorKind::BadFormat);
    EXPECT_NE(std::string(e.what()).find("two entries named word/document.xml"), std::string::npos) << e.what();
  }
  EXPECT_NO_THROW(zip_of({raw_entry("word/Twin.xml", "<a/>"), raw_entry("word/TWIN.xml", "<b/>")}));
}

// Texts of parts that packages share are kept in the part cache by their stored form: a
// part gets a kept text only when its stored bytes, size and CRC are those the text was
// read from. Parts alike in all but their bytes (the same size, stored size and CRC) are
// each read from their own bytes, and a damaged copy fails as it would alone.
TEST(PackageSafety, SharedTextsAnswerOnlyForTheSameStoredBytes) {
  std::string text = "<kept>" + std::string(1500, 'k') + "</kept>" + std::string(4, ' ');
  std::string twin = text;
  twin[10] = 'T';
  force_crc(twin, crc32_of(text));
  ASSERT_NE(twin, text);
  RawEntry damaged = raw_entry("damaged.xml", text);
  damaged.deflated[100] ^= 0x20;
  RawEntry restated = raw_entry("restated.xml", text);
  restated.crc ^= 1;
  const std::vector<RawEntry> entries = {raw_entry("a.xml", text), raw_entry("twin.xml", twin), damaged, restated};
  ASSERT_EQ(entries[0].deflated.size(), entries[1].deflated.size());
  ASSERT_EQ(entries[0].crc, entries[1].crc);
  // Each package in turn: the first meets the text, the second keeps it, the third on find it kept.
  word::pkg::PartCache cache;
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    auto zip = zip_of(entries);
    ASSERT_EQ(zip->entries().size(), 4u);
    auto read = [&](size_t i) {
      const word::pkg::ZipEntry& e = zip->entries()[i];
      std::string out(static_cast<size_t>(e.size) + word::pkg::kInflateRoom, '\0');
      zip->read_shared_into(e, out.data(), out.size(), &cache);
      out.resize(static_cast<size_t>(e.size));
      return out;
    };
    EXPECT_TRUE(read(0) == text);
    EXPECT_TRUE(read(1) == twin);
    EXPECT_THROW(read(2), word::Error);
    EXPECT_THROW(read(3), word::Error);
    EXPECT_TRUE(read(0) == text);
  }
}

// A part whose text is read from the kept ones parses to the same tree as one inflated,
// and each package's tree is its own.
TEST(PackageSafety, SharedTextsParseAsInflatedOnes) {
  const std::string path = std::string(BRV_CORPUS_DIR) + "/docx/pandoc/lists.docx";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no corpus";
  auto tree = [](word::pkg::Package& p, const std::string& part) {
    std::ostringstream os;
    p.xml(part)->doc.save(os, "", pugi::format_raw);
    return os.str();
  };
  std::vector<std::unique_ptr<word::pkg::Package>> packages;
  std::vector<std::string> first;
  auto cache = std::make_shared<word::pkg::PartCache>();
  for (int round = 0; round < 4; ++round) {
    packages.push_back(word::pkg::Package::open(path, cache));
    word::pkg::Package& p = *packages.back();
    size_t k = 0;
    for (const std::string& part : p.part_names()) {
      if (!part.ends_with(".xml")) continue;
      if (round == 0) {
        first.push_back(tree(p, part));
      } else {
        ASSERT_LT(k, first.size());
        EXPECT_EQ(tree(p, part), first[k]) << part << " in round " << round;
      }
      ++k;
    }
    p.xml("word/styles.xml")->doc.document_element().append_child("changed");
  }
}

}  // namespace

namespace {

// The message of opening `path`, read in a child process that runs as an ordinary user
// when the tests run as root (root may read any file).
std::string open_message_as_user(const std::string& path) {
  int fds[2];
  if (::pipe(fds) != 0) return "no pipe";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    std::string message = "opened";
    try {
      word::Application app;
      app.Documents()->Open(brv::from_utf8(path));
    } catch (const std::exception& e) {
      message = e.what();
    }
    [[maybe_unused]] const ssize_t n = ::write(fds[1], message.data(), message.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string message;
  char buffer[512];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) message.append(buffer, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return message;
}

// A document that cannot be opened is reported by the cause the user can act on.
TEST(PackageSafety, AnInputThatCannotBeOpenedNamesWhy) {
  // A folder every user may enter, so that the child sees its files.
  const std::string base = temp_dir();
  const std::filesystem::path dir = base + "/open-causes";
  std::filesystem::create_directories(dir / "folder.docx");
  std::filesystem::permissions(base, std::filesystem::perms::all);
  std::filesystem::permissions(dir, std::filesystem::perms::all);
  const std::string unreadable = write_docx(DocxSpec{}, (dir / "unreadable.docx").string());
  std::filesystem::permissions(unreadable, std::filesystem::perms::none);
  std::ofstream(dir / "text.docx") << "plain text";
  struct Case {
    std::string file, says;
  };
  for (const Case& c : {Case{"missing.docx", "could not be found"}, Case{"folder.docx", "is a folder"},
                        Case{"unreadable.docx", "permission denied"}, Case{"text.docx", "corrupted"}}) {
    SCOPED_TRACE(c.file);
    const std::string message = open_message_as_user((dir / c.file).string());
    EXPECT_NE(message.find(c.says), std::string::npos) << message;
  }
}

}  // namespace
