// Every corpus document: resolve the formatting of every paragraph, mark and
// run of the main story and number its lists, without an exception and with
// values in Word's ranges.
#include <gtest/gtest.h>

#include <zip.h>

#include <filesystem>
#include <memory>
#include <string>

#include "word/format/member_values.h"
#include "word/format/resolver.h"
#include "word/format/section.h"
#include "word/format/stylesheet.h"
#include "word/format/theme.h"
#include "word/layout/layout.h"
#include "word/numbering/numbering.h"
#include "corpus.h"

using namespace word;

namespace {

// One part of a package, parsed; null when absent or unreadable.
std::unique_ptr<pugi::xml_document> read_part(zip_t* z, const char* name) {
  zip_stat_t st;
  // A part is rejected when the archive does not report its size or the size exceeds 64u << 20 =
  // 67,108,864 bytes.
  if (zip_stat(z, name, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || st.size > (64u << 20)) return nullptr;
  zip_file_t* f = zip_fopen(z, name, 0);
  if (!f) return nullptr;
  std::string bytes(st.size, '\0');
  // The handle is closed before the length check, so it is released on both paths; a short read
  // counts as unreadable.
  zip_int64_t got = zip_fread(f, bytes.data(), st.size);
  zip_fclose(f);
  if (got != static_cast<zip_int64_t>(st.size)) return nullptr;
  auto doc = std::make_unique<pugi::xml_document>();
  // parse_ws_pcdata keeps whitespace-only text nodes, such as a single space inside a w:t.
  if (!doc->load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata)) return nullptr;
  return doc;
}

bool is_element(pugi::xml_node n, const char* local) {
  // Only element nodes can match, compared by the name local_name returns for them.
  return n.type() == pugi::node_element && local_name(n.name()) == local;
}

// Walks one story's blocks, checking the resolved formatting of each paragraph, paragraph mark and
// run. It counts paragraphs and runs, and records each paragraph's num_id and ilvl in document
// order for number_story.
struct Walker {
  FormatResolver& resolver;
  std::vector<NumberingInput> numbering;
  size_t paragraphs = 0, runs = 0;

  void check_run(const RunProps& r, const std::string& where) {
    // Passes when the size lies strictly between 0 and 2000, bold is one of the two definite
    // toggle values, and the font name is not empty.
    FontValues v = font_values(r);
    EXPECT_GT(v.size, 0) << where;
    EXPECT_LT(v.size, 2000) << where;
    EXPECT_TRUE(v.bold == kTrue || v.bold == kFalse) << where;
    EXPECT_FALSE(v.name.empty()) << where;
  }

  void paragraph(pugi::xml_node p, const TableContext* ctx, const std::string& file) {
    ++paragraphs;
    const ParaProps& pp = resolver.para_of(p, ctx);
    EXPECT_GE(pp.outline_level, 1) << file;
    EXPECT_LE(pp.outline_level, 10) << file;
    EXPECT_GE(pp.line_spacing_rule, 0) << file;
    EXPECT_LE(pp.line_spacing_rule, 5) << file;
    // This is pushed for every paragraph, listed or not, so the vector has one entry per paragraph
    // in walk order.
    numbering.push_back({pp.num_id, pp.ilvl});
    check_run(resolver.run_props(resolver.mark(p, ctx)), file + " mark");
    // The list number is discarded; the call only has to complete.
    resolver.list_number(p, ctx);
    walk_runs(p, p, ctx, file);
  }

  // p stays the owning paragraph while container descends, so nested runs resolve against it. pPr
  // is skipped because its rPr belongs to the mark, not to a run.
  void walk_runs(pugi::xml_node p, pugi::xml_node container, const TableContext* ctx, const std::string& file) {
    for (auto c = container.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element) continue;
      if (is_element(c, "r")) {
        ++runs;
        check_run(resolver.run_of(p, c, ctx), file);
      } else if (!is_element(c, "pPr")) {
        walk_runs(p, c, ctx, file);  // hyperlinks, fields, insertions, content controls
      }
    }
  }

  void blocks(pugi::xml_node container, const TableContext* ctx, const std::string& file) {
    // Only paragraphs, tables and the three wrapper kinds are visited; other children such as
    // sectPr are ignored. ctx passes through the wrappers, so a content control inside a cell
    // keeps its cell context.
    for (auto c = container.first_child(); c; c = c.next_sibling()) {
      if (is_element(c, "p")) {
        paragraph(c, ctx, file);
      } else if (is_element(c, "tbl")) {
        // A nested table gets no outer context; table() builds a fresh TableContext for each of
        // its cells.
        table(c, file);
      } else if (is_element(c, "sdt") || is_element(c, "sdtContent") || is_element(c, "customXml")) {
        blocks(c, ctx, file);
      }
    }
  }

  void table(pugi::xml_node tbl, const std::string& file) {
    const TableProps& tp = resolver.table_props(resolver.table(tbl));
    EXPECT_TRUE(tp.inside_line_width() == kUndefined || tp.inside_line_width() <= 48) << file;
    // Rows and cells are collected first so each context can carry its index and the total count,
    // e.g. row 2 of 5.
    std::vector<pugi::xml_node> rows;
    for (auto tr = tbl.first_child(); tr; tr = tr.next_sibling())
      if (is_element(tr, "tr")) rows.push_back(tr);
    for (size_t r = 0; r < rows.size(); ++r) {
      // Called once per row, before that row's cells; the result is not used.
      resolver.row(rows[r]);
      std::vector<pugi::xml_node> cells;
      for (auto tc = rows[r].first_child(); tc; tc = tc.next_sibling())
        if (is_element(tc, "tc")) cells.push_back(tc);
      for (size_t c = 0; c < cells.size(); ++c) {
        // ctx is a local of this iteration, and the pointer handed to blocks is used only while
        // that call runs.
        TableContext ctx{tbl, rows[r], cells[c], static_cast<int32_t>(r), static_cast<int32_t>(rows.size()),
                         static_cast<int32_t>(c), static_cast<int32_t>(cells.size())};
        const CellProps& cp = resolver.cell_props(resolver.cell(ctx));
        // Passes only for vertical alignment values 0, 1 and 3.
        EXPECT_TRUE(cp.vertical_alignment == 0 || cp.vertical_alignment == 1 || cp.vertical_alignment == 3) << file;
        blocks(cells[c], &ctx, file);
      }
    }
  }
};

}  // namespace

TEST(FormatCorpus, EveryDocumentResolves) {
  BRV_SKIP_WITHOUT_CORPUS();
  namespace fs = std::filesystem;
  size_t documents = 0, paragraphs = 0;
  // Walks every subfolder of docx; only regular files with a .docx extension are taken.
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(BRV_CORPUS_DIR) / "docx")) {
    if (!entry.is_regular_file() || entry.path().extension() != ".docx") continue;
    std::string file = entry.path().filename().string();
    int err = 0;
    zip_t* z = zip_open(entry.path().c_str(), ZIP_RDONLY, &err);
    if (!z) continue;  // not a package: the package reader's business
    auto document = read_part(z, "word/document.xml");
    auto styles = read_part(z, "word/styles.xml");
    auto numbering = read_part(z, "word/numbering.xml");
    auto theme_xml = read_part(z, "word/theme/theme1.xml");
    // Any of these may be null when the part is absent or unreadable; they are passed on as they
    // are below.
    auto settings = read_part(z, "word/settings.xml");
    // The other stories: headers, footers, notes.
    std::vector<std::unique_ptr<pugi::xml_document>> stories;
    zip_int64_t entries = zip_get_num_entries(z, 0);
    // At most 10000 entries are scanned, however many the archive reports.
    for (zip_int64_t i = 0; i < entries && i < 10000; ++i) {
      const char* raw = zip_get_name(z, static_cast<zip_uint64_t>(i), 0);
      std::string name = raw ? raw : "";
      // rfind(prefix, 0) == 0 is a prefix test, so header1.xml and footer3.xml match, while the
      // note parts must match exactly; the .xml suffix is checked separately.
      bool story = name.rfind("word/header", 0) == 0 || name.rfind("word/footer", 0) == 0 ||
                   name == "word/footnotes.xml" || name == "word/endnotes.xml";
      if (story && name.size() > 4 && name.substr(name.size() - 4) == ".xml")
        if (auto part = read_part(z, name.c_str())) stories.push_back(std::move(part));
    }
    // The archive is closed only after every part is read, because read_part needs the open
    // handle.
    zip_close(z);
    // A package without a readable document part is skipped and not counted.
    if (!document) continue;
    ++documents;

    // The theme feeds the style sheet, and the resolver borrows sheet and defs, so those must
    // outlive it; all are locals of this iteration.
    Theme theme = Theme::parse(theme_xml.get(), settings.get());
    StyleSheet sheet(styles.get(), theme);
    NumberingDefs defs(numbering.get());
    FormatResolver resolver(sheet, &defs);
    Walker walker{resolver, {}};
    // If the root has no body child, body becomes a null node and blocks visits nothing.
    auto body = document->document_element().first_child();
    while (body && !is_element(body, "body")) body = body.next_sibling();
    walker.blocks(body, nullptr, file);
    paragraphs += walker.paragraphs;
    for (const auto& part : stories) {
      // The resolver is shared, but each story gets a fresh Walker, so its numbering inputs are
      // separate from the main story's.
      Walker other{resolver, {}};
      auto root = part->document_element();
      if (local_name(root.name()) == "footnotes" || local_name(root.name()) == "endnotes") {
        // A note part's root holds one element per note; each note's blocks are walked. Header and
        // footer roots hold blocks directly.
        for (auto note = root.first_child(); note; note = note.next_sibling()) other.blocks(note, nullptr, file);
      } else {
        other.blocks(root, nullptr, file);
      }
      // Each story numbers its lists on its own.
      auto story_lists = number_story(defs, other.numbering);
      EXPECT_EQ(story_lists.size(), other.numbering.size()) << file;
      paragraphs += other.paragraphs;
    }

    auto lists = number_story(defs, walker.numbering);
    ASSERT_EQ(lists.size(), walker.numbering.size());
    for (const auto& l : lists) {
      // Entries with list_type 0 are exempt; any other entry needs a level from 1 to 9 and a
      // non-negative template index.
      EXPECT_TRUE(l.list_type == 0 || (l.level >= 1 && l.level <= 9)) << file;
      EXPECT_TRUE(l.list_type == 0 || l.template_index >= 0) << file;
    }
    for (const StyleDef* s : sheet.stored()) {
      // Each stored style's own run and paragraph formatting is resolved. A non-empty stored name
      // must give a non-empty local name.
      sheet.style_run(*s);
      sheet.style_para(*s);
      EXPECT_FALSE(s->name_local().empty() && !s->name.empty()) << file;
    }
    // Reads the sectPr that is a direct child of the body; column 1 must have a positive width.
    SectionProps sect = parse_section(child(body, "sectPr"));
    EXPECT_GT(sect.column_width(1), 0) << file;
  }
  // These minimums fail the test when the corpus yields too few documents or paragraphs, rather
  // than letting it pass on almost nothing.
  EXPECT_GT(documents, 100u);
  EXPECT_GT(paragraphs, 1000u);
}
