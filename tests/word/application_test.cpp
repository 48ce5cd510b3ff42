// Application, documents, windows and events.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/strings.h"
#include "word/docx_fixture.h"
#include "word/word.h"

using namespace brv::test;
namespace wd = word::wd;

namespace {

// Trace of activation: a opens and becomes active, then Add makes b active, then reopening a
// switches the active window back to a without adding a third document. Closing a hands the active
// window back to b.
TEST(Application, DocumentsWindowsAndActivation) {
  word::Application app;
  EXPECT_EQ(app.Version(), u"16.0");
  // 72 points is one inch, which is 96 pixels at the 96 pixels per inch this conversion uses.
  EXPECT_FLOAT_EQ(app.PointsToPixels(72), 96.f);
  EXPECT_TRUE(app.Options()->Pagination());
  EXPECT_FALSE(app.Options()->ConfirmConversions());
  std::string path = docx_with_body(para(run("x")));
  auto a = app.Documents()->Open(brv::from_utf8(path));
  auto b = app.Documents()->Add();
  EXPECT_EQ(app.ActiveWindow()->Document(), b);
  EXPECT_EQ(app.Documents()->Open(brv::from_utf8(path)), a);  // already open: same object, activated
  EXPECT_EQ(app.ActiveWindow()->Document(), a);
  EXPECT_EQ(app.Documents()->Count(), 2);
  EXPECT_EQ(a->Windows()->Count(), 1);
  EXPECT_EQ(a->ActiveWindow()->Caption(), a->Name());
  // Path is the folder holding the file, not the full file name, compared as UTF-16 after
  // conversion from the fixture's UTF-8 path.
  EXPECT_EQ(a->Path(), brv::from_utf8(std::filesystem::path(path).parent_path().string()));
  EXPECT_EQ(a->SaveFormat(), wd::wdFormatXMLDocument);
  a->Close();
  EXPECT_EQ(app.Documents()->Count(), 1);
  EXPECT_EQ(app.ActiveWindow()->Document(), b);
}

// The handler runs on every Close attempt and writes the outer cancel flag into the by-reference
// argument. The first attempt is cancelled and surfaces as a word::Error carrying the number
// checked below. The second attempt goes through, so the handler has run twice.
TEST(Application, BeforeCloseCanCancel) {
  word::Application app;
  bool cancel = true;
  int calls = 0;
  app.OnDocumentBeforeClose([&](const std::shared_ptr<word::Document>&, bool& c) {
    ++calls;
    c = cancel;
  });
  auto doc = app.Documents()->Add();
  try {
    doc->Close();
    // Reaching this line means the cancelled Close returned normally instead of throwing.
    FAIL();
  } catch (const word::Error& e) {
    EXPECT_EQ(e.number(), 4198);
  }
  // A cancelled close leaves the document in the collection.
  EXPECT_EQ(app.Documents()->Count(), 1);
  cancel = false;
  doc->Close();
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(app.Documents()->Count(), 0);
}

// The inner block uses a separate Application to rewrite the file as a template and closes it, so
// the outer app opens that path fresh as a template.
TEST(Application, TemplatesOpenInTemplateWindows) {
  word::Application app;
  DocxSpec spec;
  spec.body = para(run("t"));
  std::string path = write_docx(spec, temp_dir() + "/t.dotx");
  {
    // Re-label the main part as a template.
    word::Application tmp;
    auto d = tmp.Documents()->Open(brv::from_utf8(path));
    d->SaveAs(brv::from_utf8(path), wd::wdFormatXMLTemplate);
    d->Close();
  }
  auto t = app.Documents()->Open(brv::from_utf8(path));
  EXPECT_EQ(t->Type(), wd::wdTypeTemplate);
  EXPECT_EQ(t->SaveFormat(), wd::wdFormatXMLTemplate);
  // A template opened directly gets a window of Type 1, whose Document accessor throws.
  // OpenAsDocument below gives a Type 0 window, while the save format stays the template one.
  EXPECT_EQ(t->ActiveWindow()->Type(), 1);
  EXPECT_THROW(t->ActiveWindow()->Document(), word::Error);
  // Opening the template registers it in the application's Templates collection, here as its only
  // entry.
  ASSERT_EQ(app.Templates()->Count(), 1);
  auto d = app.Templates()->Item(1)->OpenAsDocument();
  EXPECT_EQ(d->ActiveWindow()->Type(), 0);
  EXPECT_EQ(d->SaveFormat(), wd::wdFormatXMLTemplate);
}

TEST(Application, HostRegistriesAndDocumentExtras) {
  word::Application app;
  auto addin = app.COMAddIns()->Register(u"Brv.Addin", u"Converter");
  addin->SetObject(std::string("automation"));
  // The lookup matches "Brv.Addin" through "brv.addin", so names compare without regard to case.
  // Object hands back the std::any stored by SetObject, and any_cast recovers the string.
  EXPECT_EQ(std::any_cast<std::string>(app.COMAddIns()->Item(u"brv.addin")->Object()), "automation");
  EXPECT_THROW(app.COMAddIns()->Item(u"Other"), word::Error);
  // Register returns the bar, so it can be disabled at once. Item(1) finds it by position as the
  // first registered bar.
  app.CommandBars()->Register(u"Standard", true)->SetEnabled(false);
  EXPECT_FALSE(app.CommandBars()->Item(1)->Enabled());
  DocxSpec spec;
  spec.body = para(run("x"));
  auto doc = app.Documents()->Open(brv::from_utf8(write_docx(spec, temp_dir() + "/b.docx")));
  // A document with no background reports an invisible fill, and its web options default to 96
  // pixels per inch.
  EXPECT_EQ(doc->Background()->Fill()->Visible(), 0);
  EXPECT_EQ(doc->WebOptions()->PixelsPerInch(), 96);
  // Text property 1 reads as empty when the package has no property values for it, while property
  // 11 throws instead.
  EXPECT_EQ(doc->BuiltInDocumentProperties()->Item(1)->Value(), u"");
  EXPECT_THROW(doc->BuiltInDocumentProperties()->Item(11)->Value(), word::Error);  // unset date
}

// The id list repeats 2 and 29 and includes an absent and an empty property. Values must return,
// position by position, exactly what Item gives for each id alone, duplicates included.
TEST(Application, PropertyValuesReadTogetherAnswerAsEachAlone) {
  word::Application app;
  DocxSpec spec;
  spec.body = para(run("x"));
  // The title's UTF-8 bytes must come back as the same text in UTF-16. The first revision element
  // is empty and the second holds 7, so id 8 reads "7" rather than the empty first value.
  spec.core_props =
      "<dc:title>T\xc3\xadtulo</dc:title><dc:creator>A. M.</dc:creator><cp:keywords></cp:keywords>"
      "<cp:revision></cp:revision><cp:revision>7</cp:revision>";
  spec.app_props = "<Template>Normal.dotm</Template><Pages>3</Pages><HyperlinkBase>http://b/</HyperlinkBase>";
  auto doc = app.Documents()->Open(brv::from_utf8(write_docx(spec, temp_dir() + "/p.docx")));
  auto props = doc->BuiltInDocumentProperties();
  // Title, author, subject (absent), keywords (empty), hyperlink base, template, pages, revision
  // (the first element empty): core and extended properties in turn.
  const std::vector<int32_t> ids = {1, 3, 2, 4, 29, 6, 14, 8, 2, 29};
  const std::vector<std::u16string> values = props->Values(ids);
  ASSERT_EQ(values.size(), ids.size());
  // Streaming ids[i] names the property whose values differ.
  for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(values[i], props->Item(ids[i])->Value()) << ids[i];
  // Index 0 is id 1 (title), index 7 is id 8 (revision), index 4 is id 29 (hyperlink base).
  EXPECT_EQ(values[0], u"T\u00edtulo");
  EXPECT_EQ(values[7], u"7");
  EXPECT_EQ(values[4], u"http://b/");
  // What one of them throws alone, they throw together.
  EXPECT_THROW(props->Values({1, 10}), word::Error);  // unset date
  // A single bad id makes the whole call throw rather than return partial results; an empty id
  // list returns an empty vector.
  EXPECT_THROW(props->Values({1, 999}), word::Error);
  EXPECT_TRUE(props->Values({}).empty());
  // Without property parts every text property is empty.
  DocxSpec bare;
  bare.body = para(run("y"));
  auto plain = app.Documents()->Open(brv::from_utf8(write_docx(bare, temp_dir() + "/q.docx")));
  EXPECT_EQ(plain->BuiltInDocumentProperties()->Values({1, 29}), (std::vector<std::u16string>{u"", u""}));
}

}  // namespace

namespace {

// The bar registered before set_host still reports to the new host. The host therefore records
// five changes in order: visibility, activation, scroll, and two command-bar updates. Each
// command-bar record carries both states: after SetEnabled(false), flag is false and flag2 still
// true; after SetVisible(false), flag2 is false.
TEST(Application, HostSeesVisibilityActivationScrollingAndBars) {
  using Kind = word::HeadlessHost::Kind;
  word::Application app;
  auto bar = app.CommandBars()->Register(u"Tools", true);  // registered before the host is set
  auto host = std::make_shared<word::HeadlessHost>();
  app.set_host(host);
  auto doc = app.Documents()->Open(brv::from_utf8(docx_with_body(para(run("abc")))));
  app.SetVisible(false);
  EXPECT_FALSE(app.Visible());
  doc->ActiveWindow()->Activate();
  // Range(1, 2) in the main story reaches the host as story type, start 1, end 2, with the false
  // argument in flag.
  doc->ActiveWindow()->ScrollIntoView(doc->Range(1, 2), false);
  bar->SetEnabled(false);
  bar->SetVisible(false);
  EXPECT_FALSE(bar->Enabled());
  // Reading Visible and Enabled back adds no records; only the five changes do.
  ASSERT_EQ(host->calls.size(), 5u);
  EXPECT_EQ(host->calls[0].kind, Kind::Visible);
  EXPECT_FALSE(host->calls[0].flag);
  EXPECT_EQ(host->calls[1].kind, Kind::Activate);
  EXPECT_EQ(host->calls[1].target, doc->Name());
  const auto& scroll = host->calls[2];
  EXPECT_EQ(scroll.kind, Kind::Scroll);
  EXPECT_EQ(scroll.story_type, wd::wdMainTextStory);
  EXPECT_EQ(scroll.start, 1);
  EXPECT_EQ(scroll.end, 2);
  EXPECT_FALSE(scroll.flag);
  EXPECT_EQ(host->calls[3].kind, Kind::CommandBar);
  EXPECT_EQ(host->calls[3].target, u"Tools");
  EXPECT_FALSE(host->calls[3].flag);
  EXPECT_TRUE(host->calls[3].flag2);
  EXPECT_FALSE(host->calls[4].flag2);
  // A null range throws. With the host detached, the later SetVisible reaches nobody, so the old
  // host still holds five records.
  EXPECT_THROW(doc->ActiveWindow()->ScrollIntoView(nullptr), word::Error);
  // Back to the headless default: the old host hears nothing more.
  app.set_host(nullptr);
  app.SetVisible(true);
  EXPECT_EQ(host->calls.size(), 5u);
}

// Opening with Revert on an open, modified document reloads the file into the same object. The
// inserted X is gone, Saved becomes true again, and a range taken before the reload throws when
// used. Content text ends with the paragraph mark "\r".
TEST(Application, RevertReloadsIntoTheSameObject) {
  word::Application app;
  std::string path = docx_with_body(para(run("orig")));
  auto doc = app.Documents()->Open(brv::from_utf8(path));
  auto old_range = doc->Content();
  doc->Content()->InsertAfter(u"X");
  EXPECT_FALSE(doc->Saved());
  word::OpenOptions revert;
  revert.Revert = true;
  auto again = app.Documents()->Open(brv::from_utf8(path), revert);
  EXPECT_EQ(again, doc);
  EXPECT_EQ(doc->Content()->Text(), u"orig\r");
  EXPECT_TRUE(doc->Saved());
  EXPECT_THROW(old_range->Text(), word::Error);
  EXPECT_EQ(app.Documents()->Count(), 1);
}

}  // namespace
