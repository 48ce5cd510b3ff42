// Costs of the services a conversion calls per item: the request check (run at
// every paragraph, cell and field), small buffered writes with step-backs, template
// expansion and text conversion into a code page.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "services/buffered_stream.h"
#include "services/codepages.h"
#include "services/request_events.h"
#include "services/text_parser.h"

using namespace brv;
using Clock = std::chrono::steady_clock;

// Calls f with the index count times and prints the mean per call in nanoseconds; the loop and the
// call itself are part of that time.
template <class F>
void measure(const char* what, long count, F&& f) {
  auto start = Clock::now();
  for (long i = 0; i < count; ++i) f(i);
  double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
  std::printf("%-40s %10ld x %10.1f ns\n", what, count, ns / static_cast<double>(count));
}

int main() {
  // The interactive request events are created before the check is measured and closed after it.
  RequestEvents::interactive()->create();
  int code = 0;
  measure("request check (not paused)", 1000000, [&](long) { CheckAbortState(*RequestEvents::interactive(), code); });
  RequestEvents::interactive()->close();

  char tmpl[] = "/tmp/brv-bench-XXXXXX";
  // mkstemp only creates the file; its descriptor is closed and the stream reopens it by name, and
  // it is unlinked afterwards.
  int fd = mkstemp(tmpl);
  close(fd);
  {
    TBufferedFileStream s(tmpl);
    measure("buffered write of a tag with a step back", 2000000, [&](long) {
      // The step back overwrites the '>' just written, so each iteration leaves the 21 bytes of <p
      // class="x">text</p>, about 42 MB over 2,000,000 iterations.
      s.Write("<p>", 3);
      s.Seek(-1, soCurrent);
      s.Write(" class=\"x\">text</p>", 19);
    });
    s.Close();
  }
  unlink(tmpl);

  std::u16string tmpl_text;
  for (int i = 0; i < 200; ++i) tmpl_text += u"<a href=\"%FILE%\">%IFDEF(PART)%part %PART_NUMBER%%ELSE%all%ENDIF%</a>\n";
  TTextParser::VariableList vars = {u"FILE=index.html", u"PART=1", u"PART_NUMBER=7"};
  measure("template expansion (200 lines)", 2000, [&](long) {
    // A new parser and output string each iteration, so every expansion starts from the same
    // state.
    std::u16string out;
    TTextParser p;
    p.SetText(tmpl_text);
    p.Output = &out;
    p.Variables = &vars;
    p.Parse();
  });

  // 4096 copies of one accented Latin letter and, below, of one CJK character; out is reused
  // between calls.
  std::u16string text(4096, u'\u00e9');
  std::string out;
  measure("encode 4096 characters to 1252", 20000, [&](long) { EncodeText(1252, text, out); });
  std::u16string japanese(4096, u'\u65e5');
  measure("encode 4096 characters to 932", 20000, [&](long) { EncodeText(932, japanese, out); });
  return 0;
}
