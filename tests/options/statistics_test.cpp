/*
 * Tests TStatistics, which records one conversion's input, output files, images, errors and times,
 * and can hold nested statistics for the files of a folder. The result info and report item
 * classes are tested here too. Output files and saved images are kept twice: as name lists, and as
 * record lists (OutputFileNames2, SavedImages2) that carry the type and image details. For saved
 * images, the file size sits in each name entry's object slot. The *Changed calls rebuild the
 * records from the name lists. Statistics are saved as UTF-16 INI text and loaded back through
 * TIniSerializer, with errors and their exception records in nested sections.
 */
#include "options/statistics.h"

#include <gtest/gtest.h>

#include "options/ini_serializer.h"
#include "platform/strings.h"
#include "base/exceptions.h"

namespace brv {
namespace {

// Builds statistics that cover each kind of member: counts, times, two output files, one image
// with details, two error items (one with an exception record and a two-line description) and one
// nested statistics object.
std::unique_ptr<TStatistics> sample_statistics() {
  auto s = std::make_unique<TStatistics>();
  s->InputFileName = u"/docs/report \u00e9t\u00e9.docx";
  s->InputFileSize = 12345;
  s->PagesCount = 3;
  s->ParagraphsCount = 40;
  s->ImagesCount = 2;
  s->OutputEncoding = 0x2000FDE9;
  s->ErrorCode = 1;
  s->MissingAlts = 1;
  s->SetStartTime(46000.25);
  s->SetEndTime(46000.5);
  s->AddOutputFileName(u"/out/report.html", 2048, TOutputFileType::oftHTML);
  s->AddOutputFileName(u"/out/report.css", 100, TOutputFileType::oftCSS);
  s->AddSavedImage(u"/out/images/img1.png", 500);
  // At(0) gives a typed pointer, and the if skips the details when no record is there.
  if (auto* img = s->SavedImages2.At(0)) {
    img->Width = 120;
    img->Height = 80;
    img->ImageFormat = TOutputImageType::itPNG;
  }
  auto item =
      std::make_unique<TReportItem>(u"Picture 2 has no alt text\r\nsecond line", ReportKind::MissingAlt, u"long", 7);
  TExceptionInfo::Record rec{0xC0000005, 0, 0x401000, {1, 0xDEADBEEF}};
  item->Win32Exceptions.Add(std::make_unique<TExceptionInfo>(rec));
  s->ErrorMessages.Add(std::move(item));
  s->ErrorMessages.Add(std::make_unique<TReportItem>(u"Table 1 failed", ReportKind::ItemProblem));
  auto sub = std::make_unique<TStatistics>();
  sub->InputFileName = u"/docs/sub.docx";
  sub->SetStartTime(46001);
  s->SubItems.Add(std::move(sub));
  return s;
}

}  // namespace

TEST(Statistics, StatisticsSectionRoundTrip) {
  auto original = sample_statistics();
  // The bytes begin with the FF FE byte-order mark, so the lines are UTF-16LE.
  std::string bytes = SaveObjectToVariant(*original, u"STATISTICS");
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(0, 2), "\xff\xfe");
  auto lines = IniBytesToLines(bytes);
  ASSERT_GT(lines.size(), 3u);
  // The section header comes first, followed by Tag and StatisticsType before any other property.
  EXPECT_EQ(lines[0], u"[STATISTICS]");
  EXPECT_EQ(lines[1], u"Tag=0");
  EXPECT_EQ(lines[2], u"StatisticsType=stBrenvolta");
  bool has_errors_section = false, has_exceptions_section = false;
  for (const auto& l : lines) {
    if (l == u"[STATISTICS.ErrorMessages]") has_errors_section = true;
    // The exception records sit in a section of their own whose header names Win32Exceptions.
    if (l.find(u"Win32Exceptions") != std::u16string::npos && l.starts_with(u"[")) has_exceptions_section = true;
  }
  EXPECT_TRUE(has_errors_section);
  EXPECT_TRUE(has_exceptions_section);

  TStatistics back;
  TIniSerializer ser;
  // AcceptAllProperties lets every property load.
  ser.LoadFromStrings(back, lines, u"STATISTICS", AcceptAllProperties);
  std::string where;
  EXPECT_TRUE(PublishedEqual(*original, back, &where)) << where;
  ASSERT_EQ(back.ErrorMessages.Count(), 2u);
  auto* item = back.ErrorMessages.At(0);
  ASSERT_EQ(item->Win32Exceptions.Count(), 1u);
  auto* ex = item->Win32Exceptions.At(0);
  EXPECT_EQ(ex->ExceptionCode, 0xC0000005u);
  ASSERT_EQ(ex->ExceptionInformation.Count(), 2u);
  // Exception information values live in the object slots of a list; item 1, read as 32 bits, must
  // equal the value written.
  EXPECT_EQ(static_cast<uint32_t>(ex->ExceptionInformation.items[1].object), 0xDEADBEEFu);
  // Image records come back as TImageFileInfo, not as plain file records.
  auto* img = dynamic_cast<TImageFileInfo*>(back.SavedImages2.Item(0));
  ASSERT_TRUE(img);
  EXPECT_EQ(img->Width, 120);
  EXPECT_EQ(back.OutputFileNames2.At(0)->FileType, TOutputFileType::oftHTML);
  EXPECT_EQ(back.SubItems.At(0)->InputFileName, u"/docs/sub.docx");
}

TEST(Statistics, TimesSizesAndRecordRebuilds) {
  TStatistics s;
  s.SetStartTime(10);
  s.SetEndTime(12);
  EXPECT_DOUBLE_EQ(s.GetProcessingTime(), 2);
  // With no input size the ratio is 0.
  EXPECT_EQ(s.GetSizeRatio(), 0) << "no input size";
  auto a = std::make_unique<TStatistics>();
  a->SetStartTime(20);
  a->SetEndTime(21);
  a->InputFileSize = 100;
  a->AddOutputFileName(u"a.html", 50, TOutputFileType::oftHTML);
  a->SetTotalReplacementsMade(3);
  auto b = std::make_unique<TStatistics>();
  b->SetStartTime(22);
  b->SetEndTime(25);
  b->InputFileSize = 100;
  b->AddSavedImage(u"b.png", 250);
  b->SetTotalReplacementsMade(4);
  s.SubItems.Add(std::move(a));
  s.SubItems.Add(std::move(b));
  // With sub items present, the start is their earliest start (20) and the end their latest end
  // (25), in place of this object's own 10 and 12.
  EXPECT_DOUBLE_EQ(s.GetStartTime(), 20);
  EXPECT_DOUBLE_EQ(s.GetEndTime(), 25);
  // Input sizes add to 100 + 100 = 200 and output sizes to 50 + 250 = 300, so the ratio is 300 *
  // 100 / 200 = 150.
  EXPECT_EQ(s.GetTotalInputSize(), 200);
  EXPECT_EQ(s.GetTotalOutputSize(), 300);
  EXPECT_EQ(s.GetSizeRatio(), 150);
  // Without IsFolder the sub items' 3 and 4 are not counted; with it they add up to 7.
  EXPECT_EQ(s.GetTotalReplacementsMade(), 0);
  s.IsFolder = true;
  EXPECT_EQ(s.GetTotalReplacementsMade(), 7);

  TStatistics p;
  p.AddSavedImage(u"1.png", 10);
  p.AddSavedImage(u"2.png", 20);
  p.SavedImages2.At(0)->Width = 99;
  p.SavedImages.items[1].object = 30;
  // Every record is rebuilt from the name list: Width returns to -1, and Filesize takes the 30 now
  // in the object slot.
  p.SavedImagesChanged();
  EXPECT_EQ(p.SavedImages2.At(0)->Width, -1) << "every record is rebuilt";
  EXPECT_EQ(p.SavedImages2.At(1)->Filesize, 30);
  EXPECT_EQ(p.SavedImages2.At(1)->FileType, TOutputFileType::oftImage);

  // An output file's type outlives the rebuilds that later files cause, while its name
  // stays in its place; the name list itself knows only the HTML result.
  TStatistics o;
  o.AddOutputFileName(u"a.css", 1, TOutputFileType::oftCSS);
  o.AddOutputFileName(u"a.js", 2, TOutputFileType::oftJavaScript);
  o.AddOutputFileName(u"a.html", 3, TOutputFileType::oftHTML);
  auto types = [&o] {
    std::vector<TOutputFileType> t;
    for (size_t i = 0; i < o.OutputFileNames2.Count(); ++i) t.push_back(o.OutputFileNames2.At(i)->FileType);
    return t;
  };
  EXPECT_EQ(types(), (std::vector{TOutputFileType::oftCSS, TOutputFileType::oftJavaScript, TOutputFileType::oftHTML}));
  o.OutputFileNames.items[0].text = u"other.css";
  // Only the renamed entry loses its type, to oftNone; the others keep theirs.
  o.OutputFileNamesChanged();
  EXPECT_EQ(types(), (std::vector{TOutputFileType::oftNone, TOutputFileType::oftJavaScript, TOutputFileType::oftHTML}));
}

TEST(Statistics, FileNameConversionsNeedEveryRecord) {
  TStatistics s;
  s.InputFileName = u"doc.docx";
  s.AddOutputFileName(u"out/doc.html", 1, TOutputFileType::oftHTML);
  // Expanding puts the base folder in front of the input name and of each output record's name;
  // making them relative strips it again.
  ExpandStatisticsFileNames(s, u"/base");
  EXPECT_EQ(s.InputFileName, u"/base/doc.docx");
  EXPECT_EQ(s.OutputFileNames2.At(0)->Filename, u"/base/out/doc.html");
  MakeStatisticsFileNamesRelative(s, u"/base");
  EXPECT_EQ(s.OutputFileNames2.At(0)->Filename, u"out/doc.html");
  // Growing to 2 adds a slot with no record, which makes expanding throw.
  s.OutputFileNames2.SetCount(2);
  EXPECT_THROW(ExpandStatisticsFileNames(s, u"/base"), WideException);
}

TEST(ResultInfo, DefaultsFollowTheInputUntilSetExplicitly) {
  TResultInfo r;
  r.InputFileName = u"/a/b.doc";
  // The result name is the input name with .html in place of its extension.
  EXPECT_EQ(r.GetResultFileName(), u"/a/b.html");
  r.SetResultFileName(u"/a/b.html");
  r.InputFileName = u"/c/d.doc";
  // Setting the derived name explicitly does not pin it, so it still follows the input.
  EXPECT_EQ(r.GetResultFileName(), u"/c/d.html") << "no explicit value was kept";
  r.SetResultFileName(u"/x.html");
  r.InputFileName = u"/e/f.doc";
  EXPECT_EQ(r.GetResultFileName(), u"/x.html");
  // The backup name puts ".BACKUP" before the extension.
  EXPECT_EQ(r.GetBackupFileName(), u"/e/f.BACKUP.doc");
  r.SetBackupFileName(u"/e/f.BACKUP.doc");
  r.InputFileName = u"/g/h.docx";
  EXPECT_EQ(r.GetBackupFileName(), u"/g/h.BACKUP.docx");
  EXPECT_EQ(r.GetInputFolder(), u"/g");
  r.InputFileName = u"/readme";
  // A file at the root gives "/" as its folder.
  EXPECT_EQ(r.GetInputFolder(), u"/");

  TResultInfo folder;
  folder.IsFolder = true;
  folder.InputFileName = u"/docs";
  // For a folder, both the result name and the input folder are the input path itself.
  EXPECT_EQ(folder.GetResultFileName(), u"/docs");
  EXPECT_EQ(folder.GetInputFolder(), u"/docs");
  EXPECT_EQ(GetResultCodeText(5), u"Timeout value was exceeded");
  // A code with no text of its own gives "Unknown error".
  EXPECT_EQ(GetResultCodeText(9), u"Unknown error");
  EXPECT_EQ(GetResultCodeImageIndex(0, true), 2);
  EXPECT_EQ(GetResultCodeImageIndex(0, false), 1);
  EXPECT_EQ(GetResultCodeImageIndex(6, false), 4);
  EXPECT_EQ(GetResultCodeImageIndex(5, false), 47);
  // Code 0 gives a different index depending on the flag; an unlisted code such as 42 gives 8.
  EXPECT_EQ(GetResultCodeImageIndex(42, false), 8);
}

TEST(ReportItems, FileRecordsLinesAndCopiedErrors) {
  TImageFileInfo png(u"a.png", TOutputFileType::oftImage, 10, 0, nullptr, TOutputImageType::itPNG, 120, 80);
  WideStringList lines;
  // The image record adds its Width, Height and format lines and returns the count added, 3.
  EXPECT_EQ(png.WriteInfoLines(lines), 3);
  EXPECT_EQ(lines.Texts(), (std::vector<std::u16string>{u"Width=120", u"Height=80", u"ImageFormat=png"}));
  TImageFileInfo jpeg(u"a.jpg", TOutputFileType::oftImage, 10, 0, nullptr, TOutputImageType::itJPEG, 1, 1);
  WideStringList display;
  jpeg.WriteDisplayLines(display);
  // Display lines use a readable label and the long format name.
  EXPECT_EQ(display.Texts().back(), u"Image Format=JPEG: Joint Photographic Experts Group standard");

  ObjectListOf<TReportItem> errors;
  auto first = std::make_unique<TReportItem>(u"one", ReportKind::Processing, u"", 3);
  first->Win32Exceptions.Add(std::make_unique<TExceptionInfo>());
  errors.Add(std::move(first));
  // A null entry is added through a Persistent pointer.
  errors.Add(static_cast<Persistent*>(nullptr));
  errors.Add(std::make_unique<TReportItem>(u"three", ReportKind::ItemProblem));
  // The record copies the error list: a null stays null, and each item is copied with its
  // description and HelpId but without its exception records.
  TOutputFileInfo rec(u"x.html", TOutputFileType::oftHTML, 5, 0, &errors);
  ASSERT_EQ(rec.AssociatedErrors.Count(), 3u);
  EXPECT_EQ(rec.AssociatedErrors.Item(1), nullptr);
  EXPECT_EQ(rec.AssociatedErrors.At(0)->ShortDescription, u"one");
  EXPECT_EQ(rec.AssociatedErrors.At(0)->HelpId, 3);
  EXPECT_EQ(rec.AssociatedErrors.At(0)->Win32Exceptions.Count(), 0u);
  ObjectList wrong;
  wrong.Add(std::make_unique<TExceptionInfo>());
  // A list holding anything other than report items is refused with WideException.
  EXPECT_THROW(TOutputFileInfo(u"y", TOutputFileType::oftCSS, 0, 0, &wrong), WideException);
}

}  // namespace brv
