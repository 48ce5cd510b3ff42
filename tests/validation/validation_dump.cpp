// Converts the engine's fixture documents and the shared corpus into every
// output format, one folder per format, for the validators of validate.sh.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "engine/conversion.h"
#include "engine/conversion_context.h"
#include "engine/convert.h"
#include "engine/picture_fixtures.h"
#include "engine/script_field_types.h"
#include "platform/strings.h"
#include "word/docx_fixture.h"
#include "word/word.h"

namespace fs = std::filesystem;
using namespace brv;
using test::para;
using test::run;

namespace {

std::string Tc(const std::string& body, const std::string& tcPr = "") {
  return "<w:tc>" + (tcPr.empty() ? std::string() : "<w:tcPr>" + tcPr + "</w:tcPr>") + body + "</w:tc>";
}
std::string Tr(const std::string& cells, const std::string& trPr = "") {
  return "<w:tr>" + (trPr.empty() ? std::string() : "<w:trPr>" + trPr + "</w:trPr>") + cells + "</w:tr>";
}
std::string Tbl(const std::string& grid, const std::string& rows, const std::string& tblPr = "") {
  return "<w:tbl><w:tblPr>" + tblPr + "</w:tblPr><w:tblGrid>" + grid + "</w:tblGrid>" + rows + "</w:tbl>";
}
std::string Col(int twips) { return "<w:gridCol w:w=\"" + std::to_string(twips) + "\"/>"; }
const std::string kItem = "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>";
std::string Mark(const std::string& name, int id) {
  return "<w:bookmarkStart w:id=\"" + std::to_string(id) + "\" w:name=\"" + name + "\"/><w:bookmarkEnd w:id=\"" +
         std::to_string(id) + "\"/>";
}

// A complex field: begin, code, separator, result, end.
std::string FieldRuns(const std::string& code, const std::string& result) {
  return "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\">" + code +
         "</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" + run(result) +
         "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
}

std::string ParagraphStyle(const std::string& id, const std::string& name, const std::string& inner) {
  return "<w:style w:type=\"paragraph\" w:styleId=\"" + id + "\"><w:name w:val=\"" + name +
         "\"/><w:basedOn w:val=\"Normal\"/>" + inner + "</w:style>";
}

// Paragraph styles of every kind the style sheet writes: headings, classes
// (one whose name begins with a digit), an underline written as a border.
const std::string& StyledFixtureStyles() {
  static const std::string styles =
      "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\"/><w:sz w:val=\"24\"/>"
      "</w:rPr></w:rPrDefault></w:docDefaults>"
      "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>" +
      ParagraphStyle("Heading1", "heading 1", "<w:pPr><w:spacing w:before=\"240\"/></w:pPr><w:rPr><w:b/></w:rPr>") +
      ParagraphStyle("Heading2", "heading 2", "<w:rPr><w:b/><w:sz w:val=\"28\"/></w:rPr>") +
      ParagraphStyle("NoteBox", "Note Box", "<w:pPr><w:ind w:left=\"720\"/></w:pPr><w:rPr><w:i/></w:rPr>") +
      ParagraphStyle("Quote1", "1 Quote & more", "<w:rPr><w:color w:val=\"336699\"/></w:rPr>") +
      ParagraphStyle("Under", "Under", "<w:rPr><w:u w:val=\"double\" w:color=\"FF0000\"/></w:rPr>");
  return styles;
}

struct Fixture {
  std::string name, body, styles, core_props;
  bool pictures = false;  // with the picture media of fx_pictures
  std::string endnotes;   // inner XML of w:endnotes
};

std::string Link(const std::string& anchor, const std::string& text) {
  return "<w:hyperlink w:anchor=\"" + anchor + "\"><w:r><w:t>" + text + "</w:t></w:r></w:hyperlink>";
}
std::string Start(const std::string& name, int id) {
  return "<w:bookmarkStart w:id=\"" + std::to_string(id) + "\" w:name=\"" + name + "\"/>";
}
std::string End(int id) { return "<w:bookmarkEnd w:id=\"" + std::to_string(id) + "\"/>"; }

// Anchors that meet: a bookmark inside another's stretch and at a paragraph's end, one
// that starts inside a link, and names that begin with a digit or hold a blank.
std::string AnchorsFixture() {
  return para(Link("outer", "to outer") + Link("inner", " to inner") + Link("inlink", " to inlink") +
              Link("1", " to 1") + Link("2 b", " to 2 b")) +
         para(Start("outer", 1) + run("outer text") + Start("inner", 2) + End(2) + End(1)) +
         para(Start("1", 3) + run("digit") + Start("2 b", 4) + run(" more") + End(4) + End(3)) +
         para("<w:hyperlink w:anchor=\"1\"><w:r><w:t>li</w:t></w:r>" + Start("inlink", 5) +
              "<w:r><w:t>nk</w:t></w:r>" + End(5) + "</w:hyperlink>" + run(" after"));
}

// The engine's fixtures: small documents that exercise paragraphs, character
// formatting, tables of every shape, lists and the style sheet.
std::vector<Fixture> Fixtures() {
  const std::string borders =
      "<w:tblBorders><w:top w:val=\"single\" w:sz=\"8\" w:color=\"FF0000\"/><w:insideH w:val=\"single\" w:sz=\"8\" "
      "w:color=\"00FF00\"/><w:insideV w:val=\"single\" w:sz=\"8\" w:color=\"00FF00\"/></w:tblBorders>";
  const std::string shade = "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"FFFF00\"/>";
  const auto style = [](const char* id) { return std::string("<w:pStyle w:val=\"") + id + "\"/>"; };
  const std::string styled =
      para(run("Heading"), style("Heading1")) + para(run("Plain, ") + run("bold", "<w:b/>")) +
      para(run("A note"), style("NoteBox")) + para(run("Quoted"), style("Quote1")) +
      para(run("Underlined"), style("Under")) + para(run("Centred"), "<w:jc w:val=\"center\"/>") +
      Tbl(Col(2000) + Col(2000),
          Tr(Tc(para(run("Name"), style("Heading2"))) + Tc(para(run("Size"), style("Heading2")))) +
              Tr(Tc(para(run("Box"))) + Tc(para(run("large"), "<w:jc w:val=\"center\"/>"), shade))) +
      para("");
  return {
      {"fx_styles", styled, StyledFixtureStyles()},
      {"fx_paragraphs", para(run("Plain text &amp; more")) + para("") + para(run("bold", "<w:b/>") + run(" and ") +
                                                                               run("italic", "<w:i/>")) +
                            para(run("centred"), "<w:jc w:val=\"center\"/>")},
      {"fx_table_simple", Tbl(Col(2000) + Col(3000), Tr(Tc(para(run("a"))) + Tc(para(run("b")))) +
                                                         Tr(Tc(para(run("c"))) + Tc(para(run("d"))))) +
                              para("")},
      {"fx_table_merges",
       Tbl(Col(1000) + Col(1000) + Col(2000),
           Tr(Tc(para(run("a")), "<w:gridSpan w:val=\"2\"/><w:vMerge w:val=\"restart\"/>") + Tc(para(run("b")))) +
               Tr(Tc(para(""), "<w:gridSpan w:val=\"2\"/><w:vMerge/>") + Tc(para(run("c")))) +
               Tr(Tc(para(run("d"))) + Tc(para(run("e")), "<w:gridSpan w:val=\"2\"/>"))) +
           para("")},
      {"fx_table_nested",
       Tbl(Col(4000) + Col(2000),
           Tr(Tc(Tbl(Col(2000) + Col(2000), Tr(Tc(para(run("x"))) + Tc(para(run("y"))))) + para(run("after"))) +
              Tc(para(run("b"))))) +
           para(run("end"))},
      {"fx_table_formatted",
       Tbl(Col(3000) + Col(3000),
           Tr(Tc(para(run("head 1")), shade) + Tc(para(run("head 2")), "<w:vAlign w:val=\"center\"/>"),
              "<w:tblHeader/><w:trHeight w:val=\"600\" w:hRule=\"exact\"/>") +
               Tr(Tc(para(run("x")) + para(run("y"))) + Tc(para(run("z")))),
           "<w:tblW w:w=\"5000\" w:type=\"pct\"/><w:jc w:val=\"center\"/>" + borders +
               "<w:tblCellMar><w:left w:w=\"108\" w:type=\"dxa\"/><w:right w:w=\"108\" w:type=\"dxa\"/>"
               "</w:tblCellMar>") +
           para("")},
      {"fx_table_uneven", Tbl(Col(1500) + Col(1500) + Col(1500),
                              Tr(Tc(para(run("1"))) + Tc(para(run("2")), "<w:gridSpan w:val=\"2\"/>")) +
                                  Tr(Tc(para(run("3")), "<w:gridSpan w:val=\"2\"/>") + Tc(para(run("4"))))) +
                              para("")},
      {"fx_table_uneven_head",
       Tbl(Col(1500) + Col(1500) + Col(1500),
           Tr(Tc(para(run("1"))) + Tc(para(run("2")), "<w:gridSpan w:val=\"2\"/>"), "<w:tblHeader/>") +
               Tr(Tc(para(run("3")), "<w:gridSpan w:val=\"2\"/>") + Tc(para(run("4"))))) +
           para("")},
      {"fx_table_zero_widths", Tbl(Col(0) + Col(0), Tr(Tc(para(run("a"))) + Tc(para(run("b"))))) + para("")},
      {"fx_table_no_grid", "<w:tbl><w:tblPr/>" + Tr(Tc(para(run("a"))) + Tc(para(run("b")))) +
                               Tr(Tc(para(run("c")))) + "</w:tbl>" + para("")},
      // A grid column in which no cell begins, a column without a width, and a row
      // with more cells than the grid.
      {"fx_table_column_without_cell",
       Tbl(Col(1000) + Col(1000) + Col(2000),
           Tr(Tc(para(run("a")), "<w:gridSpan w:val=\"2\"/>") + Tc(para(run("b")))) + Tr(Tc(para(run("c"))))) +
           para("") + Tbl(Col(2000) + "<w:gridCol/>", Tr(Tc(para(run("d"))) + Tc(para(run("e"))))) + para("") +
           Tbl(Col(2000), Tr(Tc(para(run("f")))) + Tr(Tc(para(run("g"))) + Tc(para(run("h")))))},
      // Three text columns that the text never fills.
      {"fx_text_columns",
       para(run("one column")) + "<w:p><w:pPr><w:sectPr><w:type w:val=\"continuous\"/>"
       "<w:cols w:num=\"1\"/></w:sectPr></w:pPr></w:p>" + para(run("only the first of three")) +
           "<w:sectPr><w:type w:val=\"continuous\"/><w:cols w:num=\"3\" w:space=\"720\"/></w:sectPr>"},
      // A bookmark around a note reference.
      {"fx_note_in_bookmark",
       para(run("Text ") + Start("_GoBack", 1) +
            "<w:r><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr><w:endnoteReference w:id=\"1\"/></w:r>" + End(1) +
            run(" more")),
       "", "", false, "<w:endnote w:id=\"1\">" + para("<w:r><w:endnoteRef/></w:r>" + run(" Note")) + "</w:endnote>"},
      // List items of one paragraph with and without attributes, in and out of a cell,
      // and bookmarks at paragraph ends that links point to.
      {"fx_lists_and_anchors",
       para(run("to ") + "<w:hyperlink w:anchor=\"end\"><w:r><w:t>end</w:t></w:r></w:hyperlink>" +
            "<w:hyperlink w:anchor=\"item\"><w:r><w:t>item</w:t></w:r></w:hyperlink>") +
           para(run("one"), kItem) + para(run("centred") + Mark("item", 1), kItem + "<w:jc w:val=\"center\"/>") +
           para(run("indented"), kItem + "<w:ind w:left=\"1440\" w:hanging=\"360\"/><w:jc w:val=\"right\"/>") +
           para(run("underlined", "<w:u w:val=\"single\"/>"), kItem + "<w:jc w:val=\"center\"/>") +
           para(run("styled"), "<w:pStyle w:val=\"NoteBox\"/>" + kItem + "<w:jc w:val=\"center\"/>") +
           Tbl(Col(3000), Tr(Tc(para(run("in a cell"), kItem + "<w:jc w:val=\"center\"/>")))) +
           para(run("last") + Mark("end", 2)),
       StyledFixtureStyles()},
      // Headings that split the document into parts, with a link into a later part.
      {"fx_parts",
       para(run("to ") + "<w:hyperlink w:anchor=\"far\"><w:r><w:t>far</w:t></w:r></w:hyperlink>") +
           para(run("Part one"), "<w:pStyle w:val=\"Heading1\"/><w:outlineLvl w:val=\"0\"/>") + para(run("one")) +
           para(run("Part two"), "<w:pStyle w:val=\"Heading1\"/><w:outlineLvl w:val=\"0\"/>") +
           para(run("target") + Mark("far", 3)),
       StyledFixtureStyles()},
      {"fx_anchors", AnchorsFixture()},
      // DEL and the C1 controls in the text (five are no bytes of windows-1252).
      {"fx_controls", para(run("a&#x7F;b&#x80;c&#x81;d&#x8D;e&#x8F;f&#x90;g&#x9D;h&#x9F;i"))},
      // A title of blanks and controls only.
      {"fx_blank_title", para(run("text")), "", "<dc:title> &#x81; </dc:title>"},
      // Fields of each kind the field writer knows, two placeholders of a type.
      {"fx_fields",
       para(run("Today ") + FieldRuns(" DATE \\@ \"d MMMM yyyy\" ", "1 May 2024") + run(", ") +
            FieldRuns(" DATE ", "5/1/2024") + run(", see ") +
            FieldRuns(" REF target \\h ", "the target") + run(".")) +
           para(run("Contents: ") + FieldRuns(" TOC \\o \"1-3\" \\h ", "Heading") + run(" end")) +
           para(FieldRuns(" XE \"Entry &amp; more\" ", "") + run("Entry") + FieldRuns(" TC \"Part\" \\l 1 ", "") +
                run(" figure ") + FieldRuns(" SEQ Figure \\* ARABIC ", "1") + run(" and ") +
                FieldRuns(" SEQ Figure \\* ARABIC ", "2")) +
           para(FieldRuns(" HYPERLINK \"http://example.com/a b?x=1&amp;y=2\" ", "a &amp; b") +
                run(" target") + Mark("target", 3)),
       ""},
      // Right-to-left: a paragraph, runs the other way round than their paragraph, a list
      // and a table whose first column is on the right.
      {"fx_right_to_left",
       para(run("&#x645;&#x631;&#x62D;&#x628;&#x627;.", "<w:rtl/>"), "<w:bidi/><w:ind w:left=\"720\"/>") +
           para(run("left to right, ") + run("&#x639;&#x631;&#x628;&#x64A; (1)", "<w:rtl/>") + run(" and on")) +
           para(run("&#x639;&#x631;&#x628;&#x64A;", "<w:rtl/><w:b/>"), "") +
           para(run("&#x628;&#x646;&#x62F; 1", "<w:rtl/>"),
                "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr><w:bidi/>") +
           Tbl(Col(2000) + Col(2000),
               Tr(Tc(para(run("&#x623;", "<w:rtl/>"), "<w:bidi/>")) +
                  Tc(para(run("&#x628;", "<w:rtl/>"), "<w:bidi/>"))),
               "<w:bidiVisual/>") +
           para("")},
      // A picture with an alt text that needs escaping, one in a table, and one that
      // cannot be converted.
      {"fx_pictures",
       para(run("a ") + test::PictureRun("rIdPic", 30, 15, "Tom &amp; Jerry &lt;3&gt;") + run(" b")) +
           Tbl(Col(3000), Tr(Tc(para(test::PictureRun("rIdPic", 15, 15))))) +
           para(test::PictureRun("rIdBad", 30, 15)),
       "", "", true},
  };
}

const std::string kNumbering =
    "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/>"
    "<w:lvlText w:val=\"%1.\"/><w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr></w:lvl></w:abstractNum>"
    "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>";

// The table options that write attributes instead of CSS, row heights and col elements,
// for the oldest target browser; list items take their paragraph's attributes.
void TableAttributeOptions(TOpt& o) {
  o.TargetBrowser = TTargetBrowser::tbExplorer;
  o.ParaClear.MergeAttributesWithLI = true;
  o.TableClear.ProcessRowsHeight = true;
  o.TableClear.UseColTagForCellsWidth = true;
  o.TableClear.CSSValign = false;
  o.TableClear.UseStyledBgColor = false;
  o.TableClear.CSSTableAlignment = false;
  o.ParaClear.TableTextColumns = true;
}

// The style sheet in a file of its own, and a commented style element.
void ExternalStyleSheet(TOpt& o) { o.ExternalCSS = true; }
void CommentedStyles(TOpt& o) { o.CommentStyleScript = true; }
// One part file per level-1 heading.
void SplitAtHeadings(TOpt& o) { o.SplittingLevel = 1; }
// Fields as script placeholders, with the program's scripts in a commented element.
void ScriptFields(TOpt& o) {
  o.UseJavaScript = true;
  o.CommentStyleScript = true;
  test::MarkScriptFieldTypes(o, {4, 9, 12, 13, 31});
}

bool Convert(const fs::path& input, const fs::path& output, TOutputFormat format, std::uint32_t encoding,
             void (*options)(TOpt&) = nullptr) {
  word::Application app;
  std::shared_ptr<word::Document> doc;
  try {
    doc = app.Documents()->Open(from_utf8(input.string()), word::OpenOptions{false, true});
  } catch (const word::Error& e) {
    std::cerr << "skipped (not opened): " << input << ": " << e.what() << "\n";
    return true;
  }
  TOpt o;
  o.OutputFormat = format;
  o.OutputEncoding = encoding;
  if (options) options(o);
  ConversionRequest request;
  request.document = doc;
  request.app = &app;
  request.documentSaved = true;
  request.resultFileName = output.u16string();
  const ConversionResult result = brv::Convert(std::move(request), o);
  try {
    if (result.failure) std::rethrow_exception(result.failure);
    if (result.code != 0) {
      std::cerr << "conversion failed: " << input << "\n";
      return false;
    }
  } catch (const std::exception& e) {
    std::cerr << "conversion error: " << input << ": " << e.what() << "\n";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: validation_dump OUTPUT_FOLDER CORPUS_FOLDER\n";
    return 2;
  }
  const fs::path out = argv[1];
  const fs::path corpus = argv[2];
  std::vector<fs::path> inputs;
  const fs::path fixtures = out / "fixtures";
  fs::create_directories(fixtures);
  for (const Fixture& f : Fixtures()) {
    test::DocxSpec spec;
    spec.body = f.body;
    spec.styles = f.styles;
    spec.numbering = kNumbering;
    spec.core_props = f.core_props;
    spec.endnotes = f.endnotes;
    if (f.pictures) {
      test::AddMedia(spec, "rIdPic", "image1.png", test::RasterFile(images::PictureKind::Png, 40, 20, 0x336699));
      test::AddMedia(spec, "rIdBad", "image2.png", "no picture");
    }
    inputs.push_back(test::write_docx(spec, (fixtures / (f.name + ".docx")).string()));
  }
  std::vector<fs::path> corpusFiles;
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(corpus / "docx", ec))
    if (e.is_regular_file() && e.path().extension() == ".docx") corpusFiles.push_back(e.path());
  std::sort(corpusFiles.begin(), corpusFiles.end());
  inputs.insert(inputs.end(), corpusFiles.begin(), corpusFiles.end());
  // The formats in the encodings they are used in: the older ones in the default
  // windows-1252, the newer ones in UTF-8.
  const struct {
    const char* folder;
    TOutputFormat format;
    std::uint32_t encoding;
  } formats[] = {{"html401", TOutputFormat::ofHTML401, 1252},
                 {"xhtml10", TOutputFormat::ofXML10, 1252},
                 {"html5", TOutputFormat::ofHTML50, 65001},
                 {"xhtml20", TOutputFormat::ofXML20, 65001}};
  int failures = 0;
  for (const auto& [folder, format, encoding] : formats) {
    const fs::path dir = out / folder;
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const fs::path& input : inputs) {
      // Corpus names repeat between collections: the collection prefixes the name.
      const std::string name = input.parent_path().filename().string() + "_" + input.stem().string() + ".html";
      if (!Convert(input, dir / name, format, encoding)) ++failures;
      // Split at headings: every part is a page of its own.
      if (input.parent_path() != fixtures &&
          !Convert(input, dir / ("split_" + name), format, encoding, SplitAtHeadings))
        ++failures;
    }
    // The fixtures once more with the attribute forms of the table options, and
    // with the other forms of the style element.
    for (const fs::path& input : inputs) {
      if (input.parent_path() != fixtures) continue;
      const std::string stem = input.stem().string();
      if (!Convert(input, dir / ("attrs_" + stem + ".html"), format, encoding, TableAttributeOptions)) ++failures;
      if (!Convert(input, dir / ("attrs_css_" + stem + ".html"), format, encoding, ExternalStyleSheet)) ++failures;
      if (!Convert(input, dir / ("attrs_comment_" + stem + ".html"), format, encoding, CommentedStyles)) ++failures;
      if (!Convert(input, dir / ("attrs_split_" + stem + ".html"), format, encoding, SplitAtHeadings)) ++failures;
      if (!Convert(input, dir / ("attrs_scripts_" + stem + ".html"), format, encoding, ScriptFields)) ++failures;
    }
  }
  Conversion done;
  ResetConversionContext(done, nullptr, false);
  std::cout << inputs.size() << " documents in 4 formats, " << failures << " failures\n";
  return failures == 0 ? 0 : 1;
}
