#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/strings.h"
#include "word/docx_fixture.h"
#include "word/word.h"

using namespace brv::test;

namespace {

struct Links {
  std::vector<std::u16string> addresses, texts;
  std::u16string content, second, after;
  bool operator==(const Links&) const = default;
};

// The document's links, its text, and what two ranges taken before the links were added
// (the second paragraph, a stretch after the last link) cover now; then the same after
// a save and a new open.
Links read(word::Application& app, const std::shared_ptr<word::Document>& doc,
           const std::shared_ptr<word::Range>& second, const std::shared_ptr<word::Range>& after) {
  Links out;
  for (const auto& link : doc->Hyperlinks()->Enumerate().items) {
    out.addresses.push_back(link->Address());
    out.texts.push_back(link->Range()->Text());
  }
  out.content = doc->Content()->Text();
  out.second = second->Text();
  out.after = after->Text();
  const std::string saved = temp_dir() + "/saved.docx";
  doc->SaveAs(brv::from_utf8(saved));
  auto back = app.Documents()->Open(brv::from_utf8(saved));
  for (const auto& link : back->Hyperlinks()->Enumerate().items) out.addresses.push_back(link->Address());
  std::filesystem::remove_all(std::filesystem::path(saved).parent_path());
  return out;
}

// The links over the `wanted` texts (the first of each) with their addresses, added
// together; `one_by_one` receives the same added one at a time.
Links AddedBothWays(const std::string& body,
                    const std::vector<std::pair<std::u16string, std::u16string>>& wanted, Links& one_by_one) {
  Links together;
  for (const bool at_once : {false, true}) {
    word::Application app;
    const std::string dir = temp_dir();
    auto doc = app.Documents()->Open(brv::from_utf8(write_docx(DocxSpec{.body = body}, dir + "/in.docx")));
    const std::u16string text = doc->Content()->Text();
    std::vector<word::LinkSpan> spans;
    for (const auto& [shown, address] : wanted) {
      const auto at = static_cast<int32_t>(text.find(shown));
      spans.push_back({at, at + static_cast<int32_t>(shown.size()), address});
    }
    auto second = doc->Paragraphs()->Item(2)->Range();
    auto after = doc->Range(spans.back().end, spans.back().end + 4);
    if (at_once) {
      doc->Hyperlinks()->AddEach(*doc->Content(), spans);
    } else {
      for (auto it = spans.rbegin(); it != spans.rend(); ++it)
        doc->Hyperlinks()->Add(doc->Range(it->start, it->end), it->address);
    }
    (at_once ? together : one_by_one) = read(app, doc, second, after);
    std::filesystem::remove_all(dir);
  }
  return together;
}

// Links added together are the links added one by one: in one run, across runs, side
// by side, at a run's end, in another paragraph; the ranges the caller holds follow.
TEST(Edits, HyperlinksAddedTogetherAsOneByOne) {
  const std::string body = para(run("see ") + run("www.a.com") + run("x@y.org") + run(" and http://b.c/d e")) +
                           para(run("mail z@w.io") + run(" end"));
  Links one_by_one;
  const Links together = AddedBothWays(body,
                                       {{u"www.a.com", u"http://www.a.com"},
                                        {u"x@y.org", u"mailto:x@y.org"},
                                        {u"http://b.c/d", u"http://b.c/d"},
                                        {u"z@w.io", u"mailto:z@w.io"}},
                                       one_by_one);
  EXPECT_EQ(together, one_by_one);
  EXPECT_EQ(together.texts, (std::vector<std::u16string>{u"www.a.com", u"x@y.org", u"http://b.c/d", u"z@w.io"}));
  EXPECT_EQ(together.second, u"mail z@w.io end\r");
  EXPECT_EQ(together.after, u" end");
}

// Many links in one text (which is cut once for all of them), one of them at its start
// and one beside another; text that is not ASCII before and between them.
TEST(Edits, ManyHyperlinksInOneText) {
  std::string text;
  std::vector<std::pair<std::u16string, std::u16string>> wanted;
  for (int i = 0; i < 12; ++i) {
    const std::string n = std::to_string(i);
    text += (i == 0 || i == 5 ? "" : " \xE2\x82\xAC\xF0\x9F\x98\x80 ") + std::string("w") + n + ".org";
    wanted.push_back({u"w" + brv::from_utf8(n) + u".org", u"http://w" + brv::from_utf8(n) + u".org"});
  }
  Links one_by_one;
  const Links together = AddedBothWays(para(run(text + " tail")) + para(run("mail z@w.io") + run(" end")), wanted,
                                       one_by_one);
  EXPECT_EQ(together, one_by_one);
  EXPECT_EQ(together.texts.size(), 12u);
}

}  // namespace
