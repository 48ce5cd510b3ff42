// Picture benchmark (run by bench/run-pictures.sh, never by the tests): what one picture
// costs a conversion. For each kind of picture a document of kCount pictures (with a line
// of text each) is written, then converted through the add-in's Convert in this process,
// once with the pictures saved and once with "DontSaveImages"; the difference divided by
// the number of pictures is the cost of one picture. Best of kRuns runs each.
#include <gd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "addin/interfaces/automation_server.h"
#include "addin/interfaces/identities.h"
#include "engine/picture_fixtures.h"
#include "platform/com/activation.h"
#include "platform/com/addin_framework.h"
#include "platform/strings.h"
#include "word/docx_fixture.h"
#include "word/word.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Pictures per document; the cost of one picture is the time difference divided by this number,
// e.g. 2.0 s with pictures and 1.2 s without gives 800 ms / 40 = 20 ms per picture.
constexpr int kCount = 40;
// Runs per measurement; only the fastest counts, which keeps the effect of other load on the
// machine small.
constexpr int kRuns = 3;

// A picture with the look of a photograph: smooth colour fields and some noise, so that
// PNG and JPEG files have their usual sizes.
std::string Photo(int width, int height, bool jpeg, unsigned seed) {
  // A true-colour image so that every pixel gets its own RGB value and no palette limits the
  // colours.
  gdImagePtr im = gdImageCreateTrueColor(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Advances a linear congruential generator once per pixel; bits 16 to 19 give a noise value
      // from 0 to 15 that is added to every channel.
      seed = seed * 1103515245u + 12345u;
      const int noise = static_cast<int>((seed >> 16) & 15);
      // Red follows x, green follows y and blue the diagonal from 64 up; the mask wraps overflow,
      // e.g. red 255 plus noise 15 is 270, stored as 14.
      gdImageSetPixel(im, x, y,
                      gdTrueColor((x * 255 / width + noise) & 255, (y * 255 / height + noise) & 255,
                                  ((x + y) * 127 / (width + height) + 64 + noise) & 255));
    }
  int size = 0;
  // JPEG at quality 85, PNG at gd's default; both return a buffer gd allocated and size set to its
  // length.
  void* data = jpeg ? gdImageJpegPtr(im, &size, 85) : gdImagePngPtr(im, &size);
  std::string out(static_cast<const char*>(data), static_cast<std::size_t>(size));
  // The bytes were copied into out above, so the gd buffer and the image can both be released
  // here.
  gdFree(data);
  gdImageDestroy(im);
  return out;
}

// One kind of picture to measure; main fills it by aggregate initialisation, so the order of the
// fields is the order of the values given there, and drawing, chart and smartart may be left out.
struct Kind {
  const char* name;
  std::string media;
  const char* extension;
  double widthPt, heightPt;  // as displayed
  // When empty, WriteDocument inserts a plain picture run of media at widthPt by heightPt instead.
  std::string drawing;       // the run of a drawing shown instead of the picture ("" none)
  std::string chart;         // the chart part the drawing shows ("rIdChart"; "" none)
  bool smartart = false;     // the drawing is SmartArt (SmartArtParts are added)
};

// A drawing of 300 x 150 points as documents make them: a group of a labelled box, an
// arrow and a picture (the medium "rIdPic").
std::string GroupDrawing() {
  // Takes points and writes EMUs, 12,700 per point: the group's 300 x 150 points give 3,810,000 x
  // 1,905,000, the numbers in wp:extent below.
  const auto xfrm = [](int x, int y, int w, int h) {
    const auto emu = [](int pt) { return std::to_string(pt * 12700); };
    return "<a:xfrm><a:off x=\"" + emu(x) + "\" y=\"" + emu(y) + "\"/><a:ext cx=\"" + emu(w) + "\" cy=\"" + emu(h) +
           "\"/></a:xfrm>";
  };
  // A 100 x 70 point shape at height 40 filled in blue with a darker outline; an empty text gives
  // a shape with no text box, as for the arrow.
  const auto shape = [&](const char* prst, int x, const std::string& text) {
    return "<wps:wsp><wps:cNvSpPr/><wps:spPr>" + xfrm(x, 40, 100, 70) + "<a:prstGeom prst=\"" + prst +
           "\"/><a:solidFill><a:srgbClr val=\"4472C4\"/></a:solidFill><a:ln w=\"12700\"><a:solidFill>"
           "<a:srgbClr val=\"2F528F\"/></a:solidFill></a:ln></wps:spPr>" +
           (text.empty() ? std::string()
                         : "<wps:txbx><w:txbxContent>" + brv::test::para(brv::test::run(text)) +
                               "</w:txbxContent></wps:txbx>") +
           "<wps:bodyPr anchor=\"ctr\"/></wps:wsp>";
  };
  // The picture in the group points at rIdPic, which WriteDocument always adds as a medium, so
  // this kind still carries one image file.
  return "<w:r><w:drawing><wp:inline><wp:extent cx=\"3810000\" cy=\"1905000\"/><wp:docPr id=\"1\" name=\"g\"/>"
         "<a:graphic><a:graphicData><wpg:wgp><wpg:grpSpPr>" + xfrm(0, 0, 300, 150) + "</wpg:grpSpPr>" +
         shape("roundRect", 0, "Input data") + shape("rightArrow", 105, "") +
         "<pic:pic><pic:blipFill><a:blip r:embed=\"rIdPic\"/></pic:blipFill><pic:spPr>" + xfrm(210, 30, 90, 90) +
         "</pic:spPr></pic:pic></wpg:wgp></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
}

// A chart of 300 x 150 points as reports hold them: three series over six months, with a
// title, a legend, gridlines and the values on the columns (Kind "column"), or one series
// of six shares with their percentages (Kind "pie").
std::string ChartPart(const std::string& kind) {
  // One series over six months with values 1000 + (seed*37 + i*211) % 900, from 1000 to 1899: seed
  // 1 gives 1037 for January and 1248 for February.
  const auto series = [](int idx, const char* name, int seed) {
    std::string s = "<c:ser><c:idx val=\"" + std::to_string(idx) + "\"/><c:order val=\"" + std::to_string(idx) +
                    "\"/><c:tx><c:strRef><c:f>Sheet1!$B$1</c:f><c:strCache><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>" +
                    name + "</c:v></c:pt></c:strCache></c:strRef></c:tx><c:cat><c:strRef><c:strCache>";
    static const char* const kMonths[] = {"January", "February", "March", "April", "May", "June"};
    for (int i = 0; i < 6; ++i)
      s += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + kMonths[i] + "</c:v></c:pt>";
    s += "</c:strCache></c:strRef></c:cat><c:val><c:numRef><c:numCache><c:formatCode>#,##0</c:formatCode>";
    for (int i = 0; i < 6; ++i)
      s += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + std::to_string(1000 + (seed * 37 + i * 211) % 900) + "</c:v></c:pt>";
    return s + "</c:numCache></c:numRef></c:val></c:ser>";
  };
  // Pie slices show their percentages and not their values; columns show their values.
  const std::string labels = kind == "pie" ? "<c:dLbls><c:showVal val=\"0\"/><c:showPercent val=\"1\"/></c:dLbls>"
                                           : "<c:dLbls><c:showVal val=\"1\"/></c:dLbls>";
  // The column chart has three series and two axes linked by ids 1 and 2, with gridlines on the
  // value axis; the pie has a single series with a different colour per slice.
  const std::string plot =
      kind == "pie" ? "<c:pieChart><c:varyColors val=\"1\"/>" + series(0, "Share", 1) + labels + "</c:pieChart>"
                    : "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" + series(0, "North", 1) +
                          series(1, "South", 2) + series(2, "West", 3) + labels +
                          "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart><c:catAx><c:axId val=\"1\"/></c:catAx>"
                          "<c:valAx><c:axId val=\"2\"/><c:majorGridlines/></c:valAx>";
  // Wraps the plot with the title "Sales by month" and a legend at the bottom into a complete
  // chart part.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><c:chartSpace "
         "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
         "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><c:chart><c:title><c:tx><c:rich><a:p><a:r>"
         "<a:t>Sales by month</a:t></a:r></a:p></c:rich></c:tx></c:title><c:autoTitleDeleted val=\"0\"/><c:plotArea>" +
         plot + "</c:plotArea><c:legend><c:legendPos val=\"b\"/></c:legend></c:chart></c:chartSpace>";
}

// SmartArt of 300 x 150 points as Word lays out a basic process: three rounded boxes with
// their text and two arrows between them, in the diagram's drawing part.
std::string SmartArtDrawing() {
  // The run names the diagram's parts only through relationship ids; the shapes themselves sit in
  // the drawing part that AddSmartArtParts adds.
  return "<w:r><w:drawing><wp:inline><wp:extent cx=\"3810000\" cy=\"1905000\"/><wp:docPr id=\"1\" name=\"d\"/>"
         "<a:graphic><a:graphicData><dgm:relIds xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" "
         "r:dm=\"rIdDm\" r:lo=\"rIdLo\" r:qs=\"rIdQs\" r:cs=\"rIdCs\"/></a:graphicData></a:graphic></wp:inline>"
         "</w:drawing></w:r>";
}

void AddSmartArtParts(brv::test::DocxSpec& spec) {
  // Same conversion as in GroupDrawing: 12,700 EMUs per point.
  const auto emu = [](int pt) { return std::to_string(pt * 12700); };
  const auto shape = [&](const char* prst, int x, int y, int w, int h, const std::string& text) {
    // Each shape fills with the theme's first accent colour and has a light outline; only shapes
    // with text get a text body and a text box the size of the shape.
    std::string s = "<dsp:sp modelId=\"{0}\"><dsp:nvSpPr><dsp:cNvPr id=\"0\" name=\"\"/><dsp:cNvSpPr/></dsp:nvSpPr>"
                    "<dsp:spPr><a:xfrm><a:off x=\"" + emu(x) + "\" y=\"" + emu(y) + "\"/><a:ext cx=\"" + emu(w) +
                    "\" cy=\"" + emu(h) + "\"/></a:xfrm><a:prstGeom prst=\"" + prst + "\"><a:avLst/></a:prstGeom>"
                    "<a:solidFill><a:schemeClr val=\"accent1\"><a:hueOff val=\"0\"/></a:schemeClr></a:solidFill>"
                    "<a:ln w=\"12700\"><a:solidFill><a:schemeClr val=\"lt1\"/></a:solidFill></a:ln></dsp:spPr>"
                    "<dsp:style><a:lnRef idx=\"2\"><a:scrgbClr r=\"0\" g=\"0\" b=\"0\"/></a:lnRef><a:fillRef idx=\"1\">"
                    "<a:scrgbClr r=\"0\" g=\"0\" b=\"0\"/></a:fillRef><a:effectRef idx=\"0\"><a:scrgbClr r=\"0\" "
                    "g=\"0\" b=\"0\"/></a:effectRef><a:fontRef idx=\"minor\"><a:schemeClr val=\"lt1\"/></a:fontRef>"
                    "</dsp:style>";
    if (!text.empty())
      s += "<dsp:txBody><a:bodyPr anchor=\"ctr\"/><a:lstStyle/><a:p><a:pPr algn=\"ctr\"/><a:r><a:rPr lang=\"en-US\" "
           "sz=\"1800\"/><a:t>" + text + "</a:t></a:r></a:p></dsp:txBody><dsp:txXfrm><a:off x=\"" + emu(x) +
           "\" y=\"" + emu(y) + "\"/><a:ext cx=\"" + emu(w) + "\" cy=\"" + emu(h) + "\"/></dsp:txXfrm>";
    return s + "</dsp:sp>";
  };
  // The data part is reached through rIdDm; its extension names rIdDsp, the relationship to the
  // drawing part that holds the laid-out shapes.
  spec.rels.push_back({"rIdDm", "diagramData", "diagrams/data1.xml", false});
  spec.rels.push_back(
      {"rIdDsp", "http://schemas.microsoft.com/office/2007/relationships/diagramDrawing", "diagrams/drawing1.xml", false});
  spec.parts.push_back(
      {"word/diagrams/data1.xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><dgm:dataModel xmlns:dgm=\"http://schemas.openxmlformats.org/"
       "drawingml/2006/diagram\" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><dgm:ptLst/>"
       "<dgm:extLst><a:ext uri=\"http://schemas.microsoft.com/office/drawing/2008/diagram\"><dsp:dataModelExt "
       "xmlns:dsp=\"http://schemas.microsoft.com/office/drawing/2008/diagram\" relId=\"rIdDsp\" minVer=\"x\"/>"
       "</a:ext></dgm:extLst></dgm:dataModel>"});
  // Three 80 x 60 point boxes at x 0, 110 and 220 with 20 x 20 arrows at 88 and 198 between them,
  // so the last box ends at 300 points, the width of the drawing.
  spec.parts.push_back(
      {"word/diagrams/drawing1.xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><dsp:drawing xmlns:dgm=\"http://schemas.openxmlformats.org/"
       "drawingml/2006/diagram\" xmlns:dsp=\"http://schemas.microsoft.com/office/drawing/2008/diagram\" "
       "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><dsp:spTree><dsp:nvGrpSpPr><dsp:cNvPr "
       "id=\"0\" name=\"\"/><dsp:cNvGrpSpPr/></dsp:nvGrpSpPr><dsp:grpSpPr/>" +
           shape("roundRect", 0, 45, 80, 60, "Plan") + shape("rightArrow", 88, 65, 20, 20, "") +
           shape("roundRect", 110, 45, 80, 60, "Build") + shape("rightArrow", 198, 65, 20, 20, "") +
           shape("roundRect", 220, 45, 80, 60, "Ship") + "</dsp:spTree></dsp:drawing>"});
}

// Points at rIdChart, which WriteDocument registers with the chart part only when the kind has
// one.
std::string ChartDrawing() {
  return "<w:r><w:drawing><wp:inline><wp:extent cx=\"3810000\" cy=\"1905000\"/><wp:docPr id=\"1\" name=\"c\"/>"
         "<a:graphic><a:graphicData><c:chart xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
         "r:id=\"rIdChart\"/></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
}

// Each kind gets rIdPic as a medium whether its drawing uses it or not; the body then repeats
// kCount times a line of text followed by a paragraph with the picture or the drawing.
fs::path WriteDocument(const Kind& kind, const fs::path& folder) {
  brv::test::DocxSpec spec;
  brv::test::AddMedia(spec, "rIdPic", std::string("picture.") + kind.extension, kind.media);
  if (!kind.chart.empty()) {
    spec.rels.push_back({"rIdChart", "chart", "charts/chart1.xml", false});
    spec.parts.push_back({"word/charts/chart1.xml", kind.chart});
  }
  if (kind.smartart) AddSmartArtParts(spec);
  for (int i = 0; i < kCount; ++i)
    spec.body += brv::test::para(brv::test::run("Picture " + std::to_string(i + 1) + " shows the subject.")) +
                 brv::test::para(kind.drawing.empty()
                                     ? brv::test::PictureRun("rIdPic", kind.widthPt, kind.heightPt, "a picture")
                                     : kind.drawing);
  return brv::test::write_docx(spec, (folder / (std::string(kind.name) + ".docx")).string());
}

// Runs the add-in inside this process: a Word application object is wrapped as the host's
// application, the add-in is loaded by its ProgID, told that startup is complete, and only then
// asked for its automation server.
class InProcessConverter {
 public:
  InProcessConverter() {
    app_ = std::make_shared<word::Application>();
    auto application = brv::com::make_object<brv::com::HostApplication>(
        u"Word", brv::kWordApplicationTypeKey, app_, std::vector<brv::com::Guid>{brv::IID_WordApplication});
    host_ = std::make_unique<brv::com::AddInHost>(u"Word", brv::com::ComPtr<brv::com::IDispatch>(application.get()));
    host_->load(brv::kServerProgId);
    host_->startup_complete();
    server_ = host_->add_in_object(brv::kServerProgId).query<brv::IAutomationServer>();
  }
  // The server is released before the host shuts down so that no reference to the add-in outlives
  // it.
  ~InProcessConverter() {
    server_.reset();
    host_->shutdown();
  }
  // Null when the add-in did not load or did not give the automation server interface.
  bool ok() const { return static_cast<bool>(server_); }

  // Seconds of the best of kRuns Converts with these option lines, or -1 when one failed.
  double Best(const fs::path& input, const fs::path& output, const std::u16string& optionLines) {
    // Starts far above any real time, so the first successful run sets it; a failure ends the
    // whole measurement with -1.
    double best = 1e9;
    for (int run = 0; run < kRuns; ++run) {
      // The options go over as bytes of UTF-16 little-endian text behind a byte order mark, with
      // the [OPTIONS] section header first: 'O' becomes 4F 00.
      std::vector<std::uint8_t> bytes{0xFF, 0xFE};
      for (char16_t c : u"[OPTIONS]\r\n" + optionLines) {
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
      }
      brv::com::Variant options = brv::com::Variant::from_bytes(bytes);
      std::int32_t result = -1;
      // The clock runs only around Convert; building the option bytes is left out.
      const auto start = Clock::now();
      server_->Convert(brv::from_utf8(input.string()), brv::from_utf8(output.string()), options, nullptr, &result);
      if (result != 0) return -1;
      best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
  }

 private:
  // Shared with the host application object built in the constructor.
  std::shared_ptr<word::Application> app_;
  std::unique_ptr<brv::com::AddInHost> host_;
  brv::com::ComPtr<brv::IAutomationServer> server_;
};

}  // namespace

int main(int argc, char** argv) {
  // The documents go in a docs folder under the given folder or under the system temporary folder;
  // it is emptied first so no output of an earlier run remains.
  const fs::path work = (argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "brv-pictures-bench") / "docs";
  fs::remove_all(work);
  fs::create_directories(work);
  // The first five kinds are a plain picture of each format; the last four show a drawing and
  // carry a tiny PNG as rIdPic only so that every document has one medium.
  std::vector<Kind> kinds = {
      {"photo-jpeg-2000x1500", Photo(2000, 1500, true, 1), "jpeg", 360, 270},
      {"screenshot-png-1200x800", Photo(1200, 800, false, 2), "png", 450, 300},
      {"icon-gif-64x64", brv::test::RasterFile(brv::images::PictureKind::Gif, 64, 64, 0x3366CC), "gif", 48, 48},
      {"diagram-emf", brv::test::EmfRectangle(0x3366CC), "emf", 300, 150},
      {"diagram-wmf", brv::test::WmfRectangle(0x3366CC), "wmf", 300, 150},
      {"drawing-group", brv::test::RasterFile(brv::images::PictureKind::Png, 64, 64, 0x3366CC), "png", 300, 150,
       GroupDrawing()},
      {"chart-column", brv::test::RasterFile(brv::images::PictureKind::Png, 8, 8, 0x3366CC), "png", 300, 150,
       ChartDrawing(), ChartPart("column")},
      {"chart-pie", brv::test::RasterFile(brv::images::PictureKind::Png, 8, 8, 0x3366CC), "png", 300, 150,
       ChartDrawing(), ChartPart("pie")},
      {"smartart-process", brv::test::RasterFile(brv::images::PictureKind::Png, 8, 8, 0x3366CC), "png", 300, 150,
       SmartArtDrawing(), "", true},
  };
  InProcessConverter converter;
  // Without the server there is nothing to measure, so the benchmark stops with 1.
  if (!converter.ok()) {
    std::fprintf(stderr, "pictures_bench: the add-in did not load\n");
    return 1;
  }
  std::printf("What one picture costs (%d pictures per document, best of %d Converts in this process)\n", kCount,
              kRuns);
  std::printf("  %-26s %10s %10s %12s %12s\n", "picture", "with", "without", "per picture", "as JPEG");
  for (const Kind& kind : kinds) {
    const fs::path doc = WriteDocument(kind, work);
    // Three Converts of the same document: as it is, with no images saved, and with images written
    // as JPEG.
    const double with = converter.Best(doc, work / (std::string(kind.name) + ".html"), u"");
    const double without =
        converter.Best(doc, work / (std::string(kind.name) + "-none.html"), u"DontSaveImages=True\r\n");
    const double jpeg =
        converter.Best(doc, work / (std::string(kind.name) + "-jpeg.html"), u"OutputImageType=itJPEG\r\n");
    // One failed Convert makes every difference for this kind meaningless, so the row is skipped.
    if (with < 0 || without < 0 || jpeg < 0) {
      std::printf("  %-26s conversion failed\n", kind.name);
      continue;
    }
    // Times are in seconds, hence the factor 1000; both per-picture columns subtract the run
    // without images and divide by kCount.
    std::printf("  %-26s %8.1f ms %8.1f ms %9.2f ms %9.2f ms\n", kind.name, with * 1000, without * 1000,
                (with - without) * 1000 / kCount, (jpeg - without) * 1000 / kCount);
  }
  return 0;
}
