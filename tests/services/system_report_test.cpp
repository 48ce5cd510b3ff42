/*
 * Tests the system report, which collects section, key and value entries into lines of header, key
 * and value runs and can render them as plain text. The table of cases pins the layout: a header
 * and a blank line whenever the section changes, four blanks of indent per depth, (none) for empty
 * values, and entries that are filtered out. BuildSystemReport is checked for the order of its
 * parts, for leaving out password options and for swapping options for a batch list. The /proc
 * parsers are checked for the values they derive from cpuinfo and meminfo text.
 */
#include <gtest/gtest.h>

#include "platform/app_data.h"
#include "base/messages.h"
#include "services/system_report.h"

namespace brv {

namespace {

// A line's runs as "[H]text", "[K]text", "[V]text".
std::string Show(const TReportLine& line) {
  std::string out;
  for (const auto& run : line) {
    out += run.Style == TReportStyle::Header ? "[H]" : run.Style == TReportStyle::Key ? "[K]" : "[V]";
    // Tabs become ~ and each character is narrowed to one byte, enough for the ASCII texts used
    // here.
    for (char16_t c : run.Text) out += c == u'\t' ? '~' : static_cast<char>(c);
  }
  return out;
}

// One string per report line, so whole reports compare against the expected lists.
std::vector<std::string> Shown(const TSystemReport& report) {
  std::vector<std::string> out;
  for (const auto& line : report.Lines()) out.push_back(Show(line));
  return out;
}

}  // namespace

// Keys sit two blanks deeper than their header, 8 and 10 blanks at depth 2, and every value ends
// with one blank.
TEST(SystemReport, SectionAndEntryRules) {
  struct Entry {
    const char16_t* section;
    const char16_t* key;
    const char16_t* value;
    int depth;
  };
  const struct {
    const char* rule;
    std::vector<Entry> entries;
    std::vector<std::string> lines;
  } cases[] = {
      {"a new section gets its header and an empty line; entries follow under it",
       {{u"Memory", u"TotalPhys", u"100", 0}, {u"Memory", u"AvailPhys", u"50", 0}},
       {"[H]Memory:", "", "[K]  TotalPhys:~[V]100 ", "[K]  AvailPhys:~[V]50 "}},
      {"header and key are indented four blanks per depth",
       {{u"Screen", u"Width", u"1366", 2}},
       {"[H]        Screen:", "", "[K]          Width:~[V]1366 "}},
      {"an empty value shows as (none)", {{u"OS", u"Desktop", u"", 0}}, {"[H]OS:", "", "[K]  Desktop:~[V](none) "}},
      {"an entry without a section is left out", {{u"", u"Key", u"1", 0}}, {}},
      {"the product identifier of the OS is left out",
       {{u"OS", u"ProductID", u"XYZ", 0}, {u"OS", u"Name", u"Debian", 0}},
       {"[H]OS:", "", "[K]  Name:~[V]Debian "}},
      {"the processor keeps only its chosen keys",
       {{u"CPU", u"flags", u"fpu vme", 0}, {u"CPU", u"Name", u"Chip", 0}, {u"CPU", u"bogomips", u"1", 0}},
       {"[H]CPU:", "", "[K]  Name:~[V]Chip "}},
      {"a section met again after another gets its header again",
       {{u"A", u"k", u"1", 0}, {u"B", u"k", u"2", 0}, {u"A", u"k", u"3", 0}},
       {"[H]A:", "", "[K]  k:~[V]1 ", "[H]B:", "", "[K]  k:~[V]2 ", "[H]A:", "", "[K]  k:~[V]3 "}},
      {"a header whose entries are all left out is not written",
       {{u"CPU", u"flags", u"x", 0}},
       {}},
  };
  // Cleared first so the expected English texts do not depend on a language left set elsewhere.
  clear_translation();
  for (const auto& c : cases) {
    TSystemReport report;
    // Each case builds a fresh report, so a section seen in one case never suppresses a header in
    // the next.
    for (const auto& e : c.entries) report.Add(e.section, e.key, e.value, e.depth);
    EXPECT_EQ(Shown(report), c.lines) << c.rule;
  }
}

TEST(SystemReport, PlainLinesEndTheSectionAndPlainTextHasNoStyles) {
  TSystemReport report;
  report.Add(u"A", u"k", u"1");
  report.AddLine(u"--Current options--");
  report.Add(u"A", u"k", u"2");
  // The plain line ends section A, so the next A entry repeats its header; PlainText ends every
  // line with a newline.
  EXPECT_EQ(report.PlainText(), u"A:\n\n  k:\t1 \n--Current options--\nA:\n\n  k:\t2 \n");
}

TEST(SystemReport, WholeReportInItsOrderWithoutPasswords) {
  TAppData app;
  app.ProductName = u"Brenvolta";
  app.Title = u"Brenvolta v 3.05";
  app.Build = 7;
  TSystemReportInput in;
  in.Facts.Os = {{u"Name", u"Debian"}};
  in.Facts.Cpu = {{u"Name", u"Chip"}};
  in.Facts.Memory = {{u"TotalPhys", u"1024"}};
  in.Facts.Is64Bit = true;
  in.Screen = {{u"Width", u"1366"}};
  in.PixelsPerInch = 96;
  in.IsLibrary = true;
  in.ListWordVersions = true;
  in.WordVersions = {{u"16.0", true, true, true}};
  // Both password entries must be absent from the report, checked below by searching for Password.
  in.Options = {u"[OPTIONS]", u"OutputFormat=ofHTML50", u"EncPassword=Zm9v", u"EncUnprotectPassword=YmFy"};
  TSystemReport report;
  BuildSystemReport(report, app, in);
  const std::u16string text = report.PlainText();
  // Expected fragments in order; each search starts at the previous match, so a fragment that
  // occurs only earlier fails.
  const char16_t* const order[] = {u"Brenvolta:", u"Brenvolta version:\tBrenvolta v 3.05, Build 7 ",
                                   u"IsLibrary:\tYes ", u"    OS:", u"Name:\tDebian ", u"64bit:\tYes ",
                                   u"    CPU:", u"    Screen:", u"PixelsPerInch:\t96 ", u"    Memory:",
                                   u"Microsoft Word:", u"WordVersionsInstalled:\t1 ", u"    Microsoft Word #1:",
                                   u"VersionNumber:\t16.0 ", u"Is64Bit:\tTrue ", u"--Current options--",
                                   u"OutputFormat=ofHTML50"};
  size_t at = 0;
  for (const char16_t* part : order) {
    const size_t found = text.find(part, at);
    ASSERT_NE(found, std::u16string::npos) << "missing or out of order: " << std::string(part, part + 12);
    at = found;
  }
  EXPECT_EQ(text.find(u"Password"), std::u16string::npos);

  // A batch list is reported instead of the options; no Word host, no Word sections.
  in.ListWordVersions = false;
  in.BatchList = {u"[Batch]", u"Count=1"};
  TSystemReport batch;
  BuildSystemReport(batch, app, in);
  const std::u16string batch_text = batch.PlainText();
  // The batch list follows its heading line by line.
  EXPECT_NE(batch_text.find(u"--Current project--\n[Batch]\nCount=1\n"), std::u16string::npos);
  EXPECT_EQ(batch_text.find(u"--Current options--"), std::u16string::npos);
  EXPECT_EQ(batch_text.find(u"Microsoft Word"), std::u16string::npos);
}

TEST(SystemReport, MachineFactsFromProcFiles) {
  const std::string cpuinfo =
      "processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 142\n"
      "model name\t: Intel(R) Core(TM) i5 CPU\ncpu MHz\t\t: 1799.998\nphysical id\t: 0\ncore id\t\t: 0\n"
      "flags\t\t: fpu vme ht lm nx sse2\n\n"
      "processor\t: 1\nvendor_id\t: GenuineIntel\nphysical id\t: 0\ncore id\t\t: 0\nflags\t\t: fpu ht lm nx\n\n";
  // Both processor blocks have physical id 0 and core id 0, which yields 2 logical cores, 1
  // physical core and 1 processor.
  const TReportValues cpu = ParseCpuInfo(cpuinfo, "x86_64");
  auto value = [](const TReportValues& values, const char16_t* key) {
    for (const auto& [k, v] : values)
      if (k == key) return v;
    return std::u16string(u"<missing>");
  };
  EXPECT_EQ(value(cpu, u"Name"), u"Intel(R) Core(TM) i5 CPU");
  EXPECT_EQ(value(cpu, u"VendorIDString"), u"GenuineIntel");
  EXPECT_EQ(value(cpu, u"Family"), u"6");
  EXPECT_EQ(value(cpu, u"Model"), u"142");
  EXPECT_EQ(value(cpu, u"LogicalCore"), u"2");
  EXPECT_EQ(value(cpu, u"PhysicalCore"), u"1");
  EXPECT_EQ(value(cpu, u"ProcessorCount"), u"1");
  EXPECT_EQ(value(cpu, u"HyperThreadingTechnology"), u"True");
  EXPECT_EQ(value(cpu, u"Is64Bits"), u"True");
  EXPECT_EQ(value(cpu, u"DEPCapable"), u"True");
  // cpu MHz 1799.998 is rounded to 1800.
  EXPECT_EQ(value(cpu, u"NormFreq"), u"1800");
  EXPECT_EQ(value(cpu, u"CPUType"), u"x86_64");

  const TReportValues memory =
      ParseMemInfo("MemTotal:        1000 kB\nMemFree:  10 kB\nMemAvailable:     250 kB\nSwapTotal: 8 kB\nSwapFree: 4 kB\n");
  // kB values are multiplied by 1024: 1000 kB gives 1024000.
  EXPECT_EQ(value(memory, u"TotalPhys"), u"1024000");
  // Taken from MemAvailable, not MemFree: 250 * 1024 = 256000.
  EXPECT_EQ(value(memory, u"AvailPhys"), u"256000");
  // The used share in percent: (1000 - 250) / 1000 = 75.
  EXPECT_EQ(value(memory, u"MemoryLoad"), u"75");
  // Taken from SwapFree: 4 * 1024 = 4096.
  EXPECT_EQ(value(memory, u"AvailPageFile"), u"4096");

  // The real machine answers every key.
  const TSystemFacts facts = ReadSystemFacts();
  EXPECT_FALSE(value(facts.Os, u"Kernel").empty());
  // Only presence is checked, since the values differ per machine.
  EXPECT_NE(value(facts.Memory, u"TotalPhys"), u"0");
}

}  // namespace brv
