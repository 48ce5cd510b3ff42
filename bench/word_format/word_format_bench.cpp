// Formatting and numbering over a large generated document: resolves every
// paragraph, paragraph mark and run once (cold), then again (cached), and
// numbers the story. Usage: word_format_bench [paragraphs]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "word/format/resolver.h"
#include "word/format/stylesheet.h"
#include "word/format/theme.h"
#include "word/numbering/numbering.h"

using namespace word;

namespace {

const char* kNs = R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")";

std::string make_styles() {
  std::string s = std::string("<w:styles ") + kNs + R"(><w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val="22"/></w:rPr></w:rPrDefault>
    </w:docDefaults><w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>
    <w:style w:type="character" w:styleId="Strong"><w:name w:val="Strong"/><w:rPr><w:b/></w:rPr></w:style>
    <w:style w:type="table" w:styleId="Grid"><w:name w:val="Grid"/><w:tblStylePr w:type="firstRow"><w:rPr><w:b/></w:rPr></w:tblStylePr>
    <w:tblStylePr w:type="band1Horz"><w:tcPr><w:shd w:val="clear" w:fill="EEEEEE"/></w:tcPr></w:tblStylePr></w:style>)";
  for (int i = 0; i < 40; ++i) {
    std::string id = std::string("S").append(std::to_string(i));
    // Chains of up to four levels, as real documents have.
    std::string base = i % 4 == 0 ? std::string("Normal") : std::string("S").append(std::to_string(i - 1));
    s += R"(<w:style w:type="paragraph" w:styleId=")" + id + R"("><w:name w:val="Style )" + std::to_string(i) +
         R"("/><w:basedOn w:val=")" + base + R"("/><w:pPr><w:spacing w:after=")" + std::to_string(i * 10) +
         R"("/></w:pPr><w:rPr>)" + (i % 3 == 0 ? "<w:i/>" : "") + "</w:rPr></w:style>";
  }
  return s + "</w:styles>";
}

std::string make_numbering() {
  std::string s = std::string("<w:numbering ") + kNs + R"(><w:abstractNum w:abstractNumId="0"><w:multiLevelType w:val="multilevel"/>)";
  for (int l = 0; l < 9; ++l)
    s += R"(<w:lvl w:ilvl=")" + std::to_string(l) + R"("><w:start w:val="1"/><w:numFmt w:val="decimal"/><w:lvlText w:val="%1.%)" +
         std::to_string(l + 1) + R"("/><w:pPr><w:ind w:left=")" + std::to_string(360 * (l + 1)) + R"(" w:hanging="360"/></w:pPr></w:lvl>)";
  return s + R"(</w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num></w:numbering>)";
}

std::string make_body(int paragraphs) {
  std::string s = std::string("<w:document ") + kNs + "><w:body>";
  s.reserve(static_cast<size_t>(paragraphs) * 260);
  for (int i = 0; i < paragraphs; ++i) {
    if (i % 500 == 250) {
      s += R"(<w:tbl><w:tblPr><w:tblStyle w:val="Grid"/></w:tblPr>)";
      for (int r = 0; r < 4; ++r) {
        s += "<w:tr>";
        for (int c = 0; c < 3; ++c) s += R"(<w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc>)";
        s += "</w:tr>";
      }
      s += "</w:tbl>";
    }
    s += "<w:p><w:pPr><w:pStyle w:val=\"S" + std::to_string(i % 40) + "\"/>";
    if (i % 7 == 0) s += R"(<w:numPr><w:ilvl w:val=")" + std::to_string(i % 3) + R"("/><w:numId w:val="1"/></w:numPr>)";
    s += R"(</w:pPr><w:r><w:t xml:space="preserve">Some text </w:t></w:r><w:r><w:rPr><w:rStyle w:val="Strong"/></w:rPr>)"
         R"(<w:t>strong</w:t></w:r><w:r><w:rPr><w:color w:val="FF0000"/><w:sz w:val="28"/></w:rPr><w:t> red</w:t></w:r></w:p>)";
  }
  return s + "</w:body></w:document>";
}

double ms_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

struct Walk {
  FormatResolver& r;
  std::vector<NumberingInput> numbering;
  size_t runs = 0;
  void blocks(pugi::xml_node parent, const TableContext* ctx) {
    for (auto c = parent.first_child(); c; c = c.next_sibling()) {
      std::string_view n = c.name();
      if (n == "w:p") {
        const ParaProps& pp = r.para_of(c, ctx);
        numbering.push_back({pp.num_id, pp.ilvl});
        r.mark(c, ctx);
        for (auto run = c.child("w:r"); run; run = run.next_sibling("w:r")) {
          r.run(c, run, ctx);
          ++runs;
        }
      } else if (n == "w:tbl") {
        int row = 0;
        for (auto tr = c.child("w:tr"); tr; tr = tr.next_sibling("w:tr"), ++row) {
          int col = 0;
          for (auto tc = tr.child("w:tc"); tc; tc = tc.next_sibling("w:tc"), ++col) {
            TableContext t{c, tr, tc, row, 4, col, 3};
            r.cell(t);
            blocks(tc, &t);
          }
        }
      }
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  int paragraphs = argc > 1 ? std::atoi(argv[1]) : 100000;
  if (paragraphs <= 0) paragraphs = 100000;
  std::string styles_text = make_styles(), numbering_text = make_numbering(), body_text = make_body(paragraphs);
  pugi::xml_document styles_xml, numbering_xml, body_xml;
  styles_xml.load_string(styles_text.c_str());
  numbering_xml.load_string(numbering_text.c_str());
  auto t_parse = std::chrono::steady_clock::now();
  body_xml.load_buffer(body_text.data(), body_text.size());
  double parse_ms = ms_since(t_parse);

  Theme theme;
  StyleSheet sheet(&styles_xml, theme);
  NumberingDefs defs(&numbering_xml);
  FormatResolver resolver(sheet, &defs);
  auto body = body_xml.document_element().child("w:body");

  auto t0 = std::chrono::steady_clock::now();
  Walk cold{resolver, {}};
  cold.blocks(body, nullptr);
  double cold_ms = ms_since(t0);

  auto t1 = std::chrono::steady_clock::now();
  Walk warm{resolver, {}};
  warm.blocks(body, nullptr);
  double warm_ms = ms_since(t1);

  auto t2 = std::chrono::steady_clock::now();
  auto lists = number_story(defs, cold.numbering);
  double number_ms = ms_since(t2);

  std::printf("paragraphs %zu, runs %zu, distinct run sets %zu\n", cold.numbering.size(), cold.runs,
              resolver.distinct_run_sets());
  std::printf("xml parse %.1f ms; resolve cold %.1f ms; resolve cached %.1f ms; numbering %.1f ms (%zu entries)\n",
              parse_ms, cold_ms, warm_ms, number_ms, lists.size());
  return 0;
}
