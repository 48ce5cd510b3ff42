/*
 * Tests TSettings, which holds the current options (Opt) and a list of option templates: six built
 * in, in fixed order, followed by any user templates. A TSettings made from another shares that
 * object's options and templates and refuses to exchange them. Assign copies both deeply. The last
 * test runs InitOptionsModel and DoneOptionsModel against the global class registry, then
 * registers the option classes again for the tests that follow.
 */
#include "options/settings.h"

#include <gtest/gtest.h>

#include "option_test_util.h"
#include "options/option_classes.h"
#include "base/exceptions.h"

namespace brv {
namespace {

using brv_test::PropText;

TEST(TSettings, SixBuiltInTemplatesInOrder) {
  TSettings settings;
  // Exactly six templates exist before any user template is added.
  ASSERT_EQ(settings.Templates().Count(), 6u);
  const char* names[] = {"ALL FORMATTING", "NO FORMATTING", "ALL FORMATTING, XHTML",
                         "NO FORMATTING, XHTML", "ALL, XHTML, Indent", "ALL, HTML, Indent"};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_TRUE(settings.Template(i).BuiltIn());
    EXPECT_EQ(PropText(settings.Template(i).Opt(), "TemplateName"), names[i]);
    EXPECT_FALSE(settings.Template(i).Description.empty());
  }
  EXPECT_EQ(settings.UserTemplateCount(), 0);
  // ShowTabs defaults to false.
  EXPECT_FALSE(settings.ShowTabs);
  EXPECT_EQ(PropText(settings, "ObjectVersion"), "2");
  EXPECT_EQ(PropText(settings.Template(0), "ObjectVersion"), "2");
}

TEST(TSettings, TemplatesDifferWhereTheirPurposeSays) {
  TSettings settings;
  // Columns: the six templates in order.
  struct Row {
    const char* path;
    const char* values[6];
  } rows[] = {
      {"FontClear.ProcessBold", {"True", "False", "True", "False", "True", "True"}},
      {"FontClear.UseEmInsteadOfItalic", {"True", "False", "True", "False", "True", "True"}},
      {"ParaClear.ProcessAlignment", {"True", "False", "True", "False", "True", "True"}},
      {"ParaClear.DontIncludeListStylesToCSS", {"False", "True", "False", "True", "False", "False"}},
      {"TableClear.ProcessRowsHeight", {"True", "False", "True", "False", "True", "True"}},
      {"TableClear.CSSValign", {"True", "True", "True", "True", "True", "True"}},
      {"BodyClear.SpecifyBackground", {"True", "False", "True", "True", "True", "True"}},
      {"BodyClear.ConvertPageMargins", {"True", "False", "True", "False", "True", "True"}},
      {"FrameClear.UseDivs", {"True", "False", "True", "True", "True", "True"}},
      {"FrameClear.ConvertTextBoxes", {"True", "True", "True", "True", "True", "True"}},
      {"NoFootnoteFormatting", {"False", "True", "False", "True", "False", "False"}},
      {"NoEndnoteFormatting", {"False", "True", "False", "True", "False", "False"}},
      {"DontSaveImages", {"False", "True", "False", "True", "False", "False"}},
      {"DontIncludeStyles", {"False", "True", "False", "True", "False", "False"}},
      {"DeleteWastedBookmarks", {"True", "True", "True", "True", "True", "True"}},
      {"DeleteBrokenHyperlinks", {"True", "True", "True", "True", "True", "True"}},
      {"OutputFormat", {"ofHTML401", "ofHTML401", "ofXML10", "ofXML10", "ofXML10", "ofHTML401"}},
      {"PreserveHTMLCompatibility", {"False", "False", "True", "True", "True", "False"}},
      {"IndentHTMLCode", {"False", "False", "False", "False", "True", "True"}},
      {"IndentContentOfPLI", {"False", "False", "False", "False", "True", "True"}},
  };
  // Each failure names the property path and the template number counted from 1.
  for (const auto& r : rows)
    for (size_t i = 0; i < 6; ++i)
      EXPECT_EQ(PropText(settings.Template(i).Opt(), r.path), r.values[i]) << r.path << " in template " << i + 1;
}

TEST(TSettings, IndexOfTemplateIgnoresCase) {
  TSettings settings;
  EXPECT_EQ(settings.IndexOfTemplate(u"all formatting"), 0);
  EXPECT_EQ(settings.IndexOfTemplate(u"All, Html, Indent"), 5);
  // A name that matches nothing gives -1.
  EXPECT_EQ(settings.IndexOfTemplate(u"no such template"), -1);
}

TEST(TSettings, UserTemplatesCountSeparately) {
  TSettings settings;
  // A template must be given the class of options it holds, here TOpt.
  auto t = std::make_unique<TOptTemplate>(&TOpt::StaticClassInfo());
  t->Opt().TemplateName = u"Mine";
  settings.Templates().Add(std::move(t));
  EXPECT_EQ(settings.UserTemplateCount(), 1);
  // User templates follow the six built-in ones, so the first one is at index 6.
  EXPECT_EQ(settings.IndexOfTemplate(u"MINE"), 6);
  settings.CreateBuiltInTemplates();  // drops the user's templates
  EXPECT_EQ(settings.Templates().Count(), 6u);
}

TEST(TSettings, SharedSettingsLeaveTheSourceIntact) {
  TSettings source;
  source.ShowTabs = true;
  source.Opt().TemplateName = u"current";
  {
    // Built from another TSettings, this one is shared: it uses the very same Opt and Templates
    // objects, and ShowTabs reads true as in the source.
    TSettings shared(source);
    EXPECT_TRUE(shared.Shared());
    EXPECT_TRUE(shared.ShowTabs);
    EXPECT_EQ(&shared.Opt(), &source.Opt());
    EXPECT_EQ(&shared.Templates(), &source.Templates());
    // A shared settings object throws logic_error when asked to exchange its options, since those
    // belong to the source.
    EXPECT_THROW(shared.ExchangeOpt(std::make_unique<TOpt>()), std::logic_error);
  }
  // Destroying the shared object leaves the source's options and templates in place.
  EXPECT_EQ(source.Opt().TemplateName, u"current");
  EXPECT_EQ(source.Templates().Count(), 6u);
}

TEST(TSettings, AssignCopiesOptionsAndTemplates) {
  TSettings source;
  source.ShowTabs = true;
  source.CurrentOpt().JPEGQuality = 33;
  auto t = std::make_unique<TOptTemplate>(&TOpt::StaticClassInfo());
  t->Description = u"mine";
  // Opt() returns the base options type; a dynamic_cast to a reference throws std::bad_cast if the
  // object is no TOpt.
  dynamic_cast<TOpt&>(t->Opt()).IndentNumber = 7;
  source.Templates().Add(std::move(t));

  TSettings copy;
  copy.Assign(source);
  std::string diff;
  EXPECT_TRUE(PublishedEqual(source, copy, &diff)) << diff;
  ASSERT_EQ(copy.Templates().Count(), 7u);
  // The user template's options are copied into a new object, not shared.
  EXPECT_NE(&copy.Template(6).Opt(), &source.Template(6).Opt());
  EXPECT_FALSE(copy.Template(6).BuiltIn());
  // Each template keeps its built-in flag through the copy.
  EXPECT_TRUE(copy.Template(0).BuiltIn());
  EXPECT_EQ(copy.UserTemplateCount(), 1);
}

TEST(TSettings, MissingOptionsClassIsRefused) {
  try {
    // A null options class throws WideException with this message; FAIL is reached only if nothing
    // is thrown.
    TSettings settings(nullptr);
    FAIL();
  } catch (const WideException& e) {
    EXPECT_EQ(e.message(), u"OptClass Should be specified!!!");
  }
  EXPECT_THROW(TOptTemplate(nullptr), WideException);
}

TEST(TSettings, ExchangeOptHandsBackTheOldOptions) {
  TSettings settings;
  TProgramOptions* before = &settings.Opt();
  auto old = settings.ExchangeOpt(std::make_unique<TOpt>());
  EXPECT_EQ(old.get(), before);
  EXPECT_NE(&settings.Opt(), before);
  // GetOptClass gives the class info of the options object, and null for a null pointer.
  EXPECT_EQ(TProgramOptions::GetOptClass(&settings.Opt()), &TOpt::StaticClassInfo());
  EXPECT_EQ(TProgramOptions::GetOptClass(nullptr), nullptr);
}

TEST(OptionsModel, StartUpRegistersClassesAndShutdownUnregistersThem) {
  InitOptionsModel();
  for (const char* name : {"TOpt", "TSettings", "TCommandToExecute", "TMetaTag", "TReplaceItem",
                           "THTMLTemplateFragment", "TParagraphTextMatchingCriteria"})
    EXPECT_NE(FindClass(name), nullptr) << name;
  auto obj = CreateObject("TOpt");
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(obj->ClassName(), "TOpt");
  // After DoneOptionsModel, the classes can no longer be found by name.
  DoneOptionsModel();
  EXPECT_EQ(FindClass("TOpt"), nullptr);
  RegisterOptionClasses();  // other tests rely on the registry
}

}  // namespace
}  // namespace brv
