// make-sample: writes a small Word document of our own (headings, paragraphs with bold
// and italic text, a bulleted list and a table), so that the demo and the benchmark
// need no third-party file. --repeat N writes the body N times (for length scaling).
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

const char kContentTypes[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>
<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>
<Override PartName="/word/numbering.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml"/>
<Override PartName="/docProps/core.xml" ContentType="application/vnd.openxmlformats-package.core-properties+xml"/>
</Types>)";

const char kRootRels[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="docProps/core.xml"/>
</Relationships>)";

const char kDocumentRels[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering" Target="numbering.xml"/>
</Relationships>)";

const char kCore[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" xmlns:dc="http://purl.org/dc/elements/1.1/">
<dc:title>A sample document</dc:title>
<dc:creator>Brenvolta</dc:creator>
</cp:coreProperties>)";

const char kStyles[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">
<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Calibri" w:hAnsi="Calibri"/><w:sz w:val="22"/></w:rPr></w:rPrDefault>
<w:pPrDefault><w:pPr><w:spacing w:after="160"/></w:pPr></w:pPrDefault></w:docDefaults>
<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>
<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/><w:basedOn w:val="Normal"/><w:next w:val="Normal"/>
<w:pPr><w:keepNext/><w:spacing w:before="240"/><w:outlineLvl w:val="0"/></w:pPr><w:rPr><w:b/><w:sz w:val="32"/></w:rPr></w:style>
<w:style w:type="paragraph" w:styleId="Heading2"><w:name w:val="heading 2"/><w:basedOn w:val="Normal"/><w:next w:val="Normal"/>
<w:pPr><w:keepNext/><w:spacing w:before="120"/><w:outlineLvl w:val="1"/></w:pPr><w:rPr><w:b/><w:sz w:val="26"/></w:rPr></w:style>
<w:style w:type="paragraph" w:styleId="ListParagraph"><w:name w:val="List Paragraph"/><w:basedOn w:val="Normal"/>
<w:pPr><w:ind w:left="720"/></w:pPr></w:style>
<w:style w:type="table" w:default="1" w:styleId="TableNormal"><w:name w:val="Normal Table"/>
<w:tblPr><w:tblCellMar><w:left w:w="108" w:type="dxa"/><w:right w:w="108" w:type="dxa"/></w:tblCellMar></w:tblPr></w:style>
</w:styles>)";

const char kNumbering[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:numbering xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">
<w:abstractNum w:abstractNumId="0"><w:multiLevelType w:val="hybridMultilevel"/>
<w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="bullet"/><w:lvlText w:val="&#8226;"/><w:lvlJc w:val="left"/>
<w:pPr><w:ind w:left="720" w:hanging="360"/></w:pPr></w:lvl></w:abstractNum>
<w:abstractNum w:abstractNumId="1"><w:multiLevelType w:val="hybridMultilevel"/>
<w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="decimal"/><w:lvlText w:val="%1."/><w:lvlJc w:val="left"/>
<w:pPr><w:ind w:left="720" w:hanging="360"/></w:pPr></w:lvl></w:abstractNum>
<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>
<w:num w:numId="2"><w:abstractNumId w:val="1"/></w:num>
</w:numbering>)";

std::string run(const std::string& text, bool bold = false, bool italic = false) {
  std::string r = "<w:r>";
  if (bold || italic) r += std::string("<w:rPr>") + (bold ? "<w:b/>" : "") + (italic ? "<w:i/>" : "") + "</w:rPr>";
  return r + "<w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
}

std::string paragraph(const std::string& runs, const std::string& style = {}, int num_id = 0) {
  std::string p = "<w:p>";
  if (!style.empty() || num_id) {
    p += "<w:pPr>";
    if (!style.empty()) p += "<w:pStyle w:val=\"" + style + "\"/>";
    if (num_id) p += "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"" + std::to_string(num_id) + "\"/></w:numPr>";
    p += "</w:pPr>";
  }
  return p + runs + "</w:p>";
}

std::string cell(const std::string& text, bool bold = false) {
  return "<w:tc><w:tcPr><w:tcW w:w=\"3000\" w:type=\"dxa\"/></w:tcPr>" + paragraph(run(text, bold)) + "</w:tc>";
}

std::string table(int section) {
  const std::string border = "w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"";
  std::string t = "<w:tbl><w:tblPr><w:tblW w:w=\"9000\" w:type=\"dxa\"/><w:tblBorders><w:top " + border +
                  "/><w:left " + border + "/><w:bottom " + border + "/><w:right " + border + "/><w:insideH " +
                  border + "/><w:insideV " + border + "/></w:tblBorders></w:tblPr>"
                  "<w:tblGrid><w:gridCol w:w=\"3000\"/><w:gridCol w:w=\"3000\"/><w:gridCol w:w=\"3000\"/></w:tblGrid>";
  t += "<w:tr>" + cell("Fruit", true) + cell("Colour", true) + cell("Count", true) + "</w:tr>";
  const char* rows[][2] = {{"Apple", "red"}, {"Banana", "yellow"}, {"Plum", "purple"}};
  int n = 3 + section;
  for (const auto& row : rows) t += "<w:tr>" + cell(row[0]) + cell(row[1]) + cell(std::to_string(n++)) + "</w:tr>";
  return t + "</w:tbl>";
}

std::string body_section(int section) {
  const std::string n = std::to_string(section + 1);
  std::string b;
  b += paragraph(run("Chapter " + n + ": Converting documents"), "Heading1");
  b += paragraph(run("This paragraph has ") + run("bold", true) + run(" and ") + run("italic", false, true) +
                 run(" words, and ") + run("some that are both", true, true) + run(". It is long enough to wrap "
                 "over more than one line in a browser window of ordinary width, as body text does."));
  b += paragraph(run("What the converter keeps"), "Heading2");
  for (const char* item : {"Headings become h1 and h2 elements.", "Bold and italic text keep their emphasis.",
                           "Lists and tables keep their structure."}) {
    b += paragraph(run(item), "ListParagraph", 1);
  }
  b += paragraph(run("Steps, in order"), "Heading2");
  for (const char* item : {"Open the document.", "Convert it.", "Look at the HTML."}) {
    b += paragraph(run(item), "ListParagraph", 2);
  }
  b += paragraph(run("A small table follows."));
  b += table(section);
  b += paragraph(run("The end of chapter " + n + "."));
  return b;
}

std::string document(int repeat) {
  std::string d =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)";
  d += paragraph(run("A sample document"), "Heading1");
  for (int i = 0; i < repeat; ++i) d += body_section(i);
  d += R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440" w:header="708" w:footer="708" w:gutter="0"/></w:sectPr>)";
  return d + "</w:body></w:document>";
}

bool add(zip_t* z, const char* name, const std::string& data) {
  // libzip keeps the buffer until the archive is closed: hand it a copy it frees.
  void* copy = std::malloc(data.size() ? data.size() : 1);
  if (!copy) return false;
  std::memcpy(copy, data.data(), data.size());
  zip_source_t* src = zip_source_buffer(z, copy, data.size(), 1);
  if (!src) {
    std::free(copy);
    return false;
  }
  if (zip_file_add(z, name, src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
    zip_source_free(src);
    return false;
  }
  return true;
}

int usage() {
  std::cerr << "Usage: make-sample [--repeat N] OUTPUT.docx\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int repeat = 1;
  std::string output;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--repeat" && i + 1 < argc) {
      char* end = nullptr;
      const long n = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || n < 1 || n > 100000) return usage();
      repeat = static_cast<int>(n);
    } else if (arg == "--help" || arg == "-h") {
      std::cout << "Usage: make-sample [--repeat N] OUTPUT.docx\n";
      return 0;
    } else if (output.empty() && !arg.empty() && arg[0] != '-') {
      output = arg;
    } else {
      return usage();
    }
  }
  if (output.empty()) return usage();

  int error = 0;
  zip_t* z = zip_open(output.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!z) {
    std::cerr << "make-sample: cannot create " << output << "\n";
    return 1;
  }
  const bool ok = add(z, "[Content_Types].xml", kContentTypes) && add(z, "_rels/.rels", kRootRels) &&
                  add(z, "docProps/core.xml", kCore) && add(z, "word/_rels/document.xml.rels", kDocumentRels) &&
                  add(z, "word/styles.xml", kStyles) && add(z, "word/numbering.xml", kNumbering) &&
                  add(z, "word/document.xml", document(repeat));
  if (!ok || zip_close(z) != 0) {
    std::cerr << "make-sample: cannot write " << output << ": " << zip_strerror(z) << "\n";
    zip_discard(z);
    return 1;
  }
  return 0;
}
