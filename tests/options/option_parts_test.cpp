#include <gtest/gtest.h>

#include "option_test_util.h"
#include "options/alt_text_rules.h"
#include "options/commands.h"
#include "options/html_template.h"
#include "options/meta_tags.h"
#include "options/note_options.h"
#include "options/replace_item.h"
#include "base/exceptions.h"

namespace brv {
namespace {

using brv_test::PropText;

TEST(OptionParts, ConstructorDefaults) {
  TParagraphTextMatchingCriteria rule;
  TCommandToExecute command;
  TRubyClearingParams ruby;
  TXMLOpt xml;
  THTMLTemplate html;
  TMetaTag tag;
  struct Case {
    const Persistent& obj;
    const char* path;
    const char* value;
  } cases[] = {
      {rule, "Enabled", "False"},
      {rule, "MatchingPattern", ""},
      {rule, "MatchingAlignments", ""},
      {rule, "Boldness", "bdNonBold"},
      {rule, "Italicness", "iNonItalic"},
      {rule, "Underlined", "uNonUnderlined"},
      {rule, "BeforeAfterDescription", ""},
      {rule, "TruncateThreshold", "0"},
      {command, "CommandCode", "ccResultingHTML"},
      {command, "ExecuteMode", "emNormal"},
      {command, "Enabled", "False"},
      {command, "Tag", "0"},
      {ruby, "UseRpTag", "False"},
      {ruby, "UseFontSize", "False"},
      {xml, "DontInsertXMLDeclaration", "False"},
      {html, "ReportAllParsingErrors", "False"},
      {html, "SkipHead", "False"},
      {html, "Templates.0.BetweenParagraphs", "False"},
      {html, "Templates.3.Active", "False"},
      {tag, "Replace", "False"},
      {tag, "OuterValue", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PropText(c.obj, c.path), c.value) << c.obj.ClassName() << "." << c.path;
}

// ---- Meta tags ----

TEST(MetaTags, EffectiveValueCombinesOrReplaces) {
  struct Case {
    std::u16string doc, user;
    bool replace;
    std::u16string effective;
  } cases[] = {
      {u"Report", u"Summer", false, u"Report, Summer"},
      {u"Report", u"Summer", true, u"Summer"},
      {u"Report", u"", true, u""},
      {u"Report", u"", false, u"Report"},
      {u"", u"Summer", false, u"Summer"},
  };
  for (const auto& c : cases) {
    TMetaTag tag;
    tag.SetDocumentValue(c.doc);
    tag.SetOuterValue(c.user);
    tag.Replace = c.replace;
    EXPECT_EQ(tag.GetEffectiveValue(), c.effective);
    // The same value for a document value given in place of the stored one (a part's
    // title), trimmed as a stored one is.
    tag.SetDocumentValue(u"Earlier title");
    EXPECT_EQ(tag.GetEffectiveValue(u"\r\n" + std::u16string(c.doc) + u" "), c.effective);
    EXPECT_EQ(tag.DocumentValue(), u"Earlier title");
  }
}

TEST(MetaTags, ValuesAreTrimmedOfBlanksAndBreaks) {
  TMetaTag tag;
  tag.SetOuterValue(u" \r\n\tkeep  inner \r\n");
  EXPECT_EQ(tag.OuterValue(), u"keep  inner");
  tag.SetDocumentValue(u"  doc ");
  EXPECT_EQ(tag.DocumentValue(), u"doc");
}

TEST(MetaTags, ListHoldsTheNineTagsWithNamesAndProperties) {
  TMetaTagList list;
  ASSERT_EQ(list.Count(), 9u);
  EXPECT_EQ(list.GetTag(1).MetaName, "author");
  EXPECT_EQ(list.GetTag(2).MetaName, "description");
  EXPECT_EQ(list.GetTag(3).MetaName, "keywords");
  EXPECT_EQ(list.GetTag(0).MetaName, "");
  EXPECT_EQ(list.GetTag(4).WordProperty, 29);
  EXPECT_EQ(MetaTagWordProperty(8), 5);
  EXPECT_EQ(MetaTagWordProperty(9), -1);
  try {
    list.GetTag(9);
    FAIL();
  } catch (const WideException& e) {
    EXPECT_EQ(e.message(), u"Attempt to retrieve non-defined metatag #9");
  }
  EXPECT_THROW(list.GetTag(-1), std::out_of_range);

  // Tags recreated by INI text get their meta names back when fetched.
  list.SetItem(1, std::make_unique<TMetaTag>());
  EXPECT_EQ(list.GetTag(1).MetaName, "author");
}

TEST(MetaTags, AssignCopiesValuesIntoTheExistingTags) {
  TMetaTagList a, b;
  a.GetTag(1).SetOuterValue(u"Me");
  a.GetTag(1).Replace = true;
  a.GetTag(1).SetDocumentValue(u"doc value stays behind");
  b.Assign(a);
  EXPECT_EQ(b.GetTag(1).OuterValue(), u"Me");
  EXPECT_TRUE(b.GetTag(1).Replace);
  EXPECT_EQ(b.GetTag(1).DocumentValue(), u"");
  EXPECT_EQ(b.GetTag(1).MetaName, "author");
}

// ---- HTML template and clearing parameters ----

TEST(HtmlTemplate, FragmentsAreFetchedAndCreatedByPosition) {
  THTMLTemplateFragmentList list;
  list.Clear();
  THTMLTemplateFragment& f2 = list.GetFragment(2);
  EXPECT_EQ(list.Count(), 3u);
  EXPECT_EQ(f2.Caption, "Before </BODY> end tag");
  EXPECT_EQ(list.GetFragment(0).Caption, "Before </HEAD> end tag");
  EXPECT_TRUE(list.GetFragment(0).InHead);
  EXPECT_EQ(list.GetFragment(3).ParagraphStep, 10);

  for (int i = 0; i < 2; ++i) list.Add(std::make_unique<THTMLTemplateFragment>());
  EXPECT_NO_THROW(list.GetFragment(5));
  try {
    list.GetFragment(6);
    FAIL();
  } catch (const WideException& e) {
    EXPECT_EQ(e.message(), u"Attempt to retrieve non-defined HTML template #6");
  }
}

TEST(HtmlTemplate, OlderKeysFillTheFragmentsAndAreNeverWritten) {
  THTMLTemplate t;
  t.Templates.Clear();
  const ClassInfo& ci = t.GetClassInfo();
  ci.find_property("BetweenParagraphs")->set_wide(t, u"<hr>");
  ci.find_property("InsertAfterBody")->set_ordinal(t, 1);
  ci.find_property("UseExpressionsBeforeHead")->set_ordinal(t, 1);
  EXPECT_EQ(t.Templates.Count(), 4u);
  EXPECT_EQ(t.Templates.At(3)->Text, u"<hr>");
  EXPECT_TRUE(t.Templates.At(1)->Active);
  EXPECT_TRUE(t.Templates.At(0)->Expressions);
  EXPECT_FALSE(ci.find_property("BetweenParagraphs")->readable());
}

TEST(HtmlTemplate, FragmentAssignCopiesPlaceAndRefusesOthers) {
  THTMLTemplateFragment a("somewhere", true, true), b;
  a.Text = u"x";
  b.Assign(a);
  EXPECT_EQ(b.Caption, "somewhere");
  EXPECT_TRUE(b.InHead);
  EXPECT_EQ(b.Text, u"x");
  EXPECT_EQ(b.ParagraphStep, 10);
  TXMLOpt other;
  EXPECT_THROW(b.Assign(other), WideException);
}

TEST(ClearingParams, SetAllTouchesOnlyItsFlags) {
  TParagraphClearingParams para;
  para.DisableAll();
  EXPECT_FALSE(para.ProcessAlignment);
  EXPECT_FALSE(para.ProcessClass);
  EXPECT_TRUE(para.DontIncludeListStylesToCSS);
  EXPECT_TRUE(para.OmitPaddingLeftMarginLeftForLI);
  EXPECT_TRUE(para.OmitMiddleLI);  // not among them

  TTableClearingParams table;
  table.DisableAll();
  table.EnableAll();
  EXPECT_TRUE(table.CSSTableAlignment);
  EXPECT_TRUE(table.CSSValign);
  EXPECT_FALSE(table.UseColTagForCellsWidth);
  EXPECT_TRUE(table.UseStyledBgColor);
  EXPECT_TRUE(table.ProcessRowsHeight);

  TFrameClearingParams frame;
  frame.DisableAll();
  EXPECT_TRUE(frame.ConvertTextBoxes);
  EXPECT_FALSE(frame.UseBgColor);

  TBodyClearingParams body;
  body.DisableAll();
  EXPECT_FALSE(body.SpecifyBackground);
  EXPECT_EQ(body.BgColorRGB, 0xFFFFFF);

  const ClassInfo& ci = table.GetClassInfo();
  ci.find_property("DontUseDecimalsPercents")->set_ordinal(table, 1);
  EXPECT_TRUE(table.NoDecimalsPercentsTable);
  EXPECT_TRUE(table.NoDecimalsPercentsCells);
}

// ---- Search-and-replace rules ----

TEST(ReplaceItem, DefaultsAndLetters) {
  TReplaceItem item;
  EXPECT_EQ(PropText(item, "ReplaceAreas"), "raMainContent,raHeadersAndFooters,raFootnotesAndEndnotes");
  EXPECT_EQ(PropText(item, "HighlightColor"), "7");
  EXPECT_EQ(PropText(item, "Checked"), "True");
  EXPECT_EQ(PropText(item, "SearchMethod"), "smSimpleSearch");
  EXPECT_EQ(SearchOptionsToLetters(0), u"");
  EXPECT_EQ(SearchOptionsToLetters(static_cast<TReplaceSearchOptions>(SetBit(TReplaceSearchOption::soCaseSensitive) |
                                                               SetBit(TReplaceSearchOption::soSkipTags))),
            u"SC");
  EXPECT_EQ(std::u16string(ReplaceAreaCode(TReplaceArea::raTextBoxes)), u"TB");
}

TEST(ReplaceItem, PatternsReachBothExpressionsThroughTheProperties) {
  TReplaceItem item;
  const ClassInfo& ci = item.GetClassInfo();
  ci.find_property("FindText")->set_wide(item, u"\u00e9+");
  ci.find_property("AnsiFindText")->set_ansi(item, "\xe9+");
  EXPECT_TRUE(item.RegExpr().exec(u"caf\u00e9"));
  EXPECT_TRUE(item.AnsiRegExpr().exec("caf\xe9"));

  TReplaceItem copy;
  copy.Assign(item);
  EXPECT_TRUE(copy.RegExpr().exec(u"\u00e9"));
  EXPECT_TRUE(copy.AnsiRegExpr().exec("\xe9"));
  TCommandToExecute other;
  EXPECT_THROW(copy.Assign(other), WideException);
}

// ---- Note link options ----

TEST(NoteOptions, CheckValuesWantsNumInBothNames) {
  TFootnoteOptions o;
  std::u16string message;
  EXPECT_TRUE(o.CheckValues(message));
  o.BackLinkName = u"back%NUM%tail";
  EXPECT_TRUE(o.CheckValues(message));
  o.ReferringLinkName = u"ref%num%";
  EXPECT_FALSE(o.CheckValues(message));
  EXPECT_NE(message.find(u"%NUM%"), std::u16string::npos);
}

TEST(NoteOptions, AssignCopiesTextsAndKeepsTheKind) {
  TFootnoteOptions foot;
  TEndnoteOptions end;
  end.ReferringLinkTitle = u"title";
  foot.Assign(end);
  EXPECT_EQ(foot.ReferringLinkName, u"_EN_%NUM%");
  EXPECT_EQ(foot.BackLinkName, u"_ENR_%NUM%");
  EXPECT_EQ(foot.ReferringLinkTitle, u"title");
  EXPECT_EQ(foot.GetNoteKind(), u"Footnote");
  EXPECT_EQ(end.ReferringLinkHTMLCode, u"<a name=\"%REFERRINGLINKNAME%\" href=\"#%BACKLINKNAME%\">%MARK%</a>");
  EXPECT_EQ(foot.ClassName(), "TFootnoteOptions");
}

// ---- Alt-text rules ----

TEST(AltTextRules, WholeTextMatching) {
  TParagraphTextMatchingCriteria rule;
  struct Case {
    std::u16string pattern, text;
    bool matches;
  } cases[] = {
      {u".*", u"", true},
      {u".*", u"Figure 3: a map", true},
      {u"Figure", u"Figure 3", false},  // only the beginning matches
      {u"Figure.*", u"Figure 3", true},
      {u"a|ab", u"ab", true},
  };
  for (const auto& c : cases) {
    rule.SetMatchingPattern(c.pattern);
    EXPECT_EQ(rule.MatchesWholeText(c.text), c.matches) << to_utf8(c.pattern) << " / " << to_utf8(c.text);
  }
}

TEST(AltTextRules, InvalidPatternIsRefusedAndTheOldOneStays) {
  TParagraphTextMatchingCriteria rule;
  rule.SetMatchingPattern(u"Fig.*");
  EXPECT_THROW(rule.SetMatchingPattern(u"(open"), RegExprError);
  EXPECT_EQ(rule.GetMatchingPattern(), u"Fig.*");
  // SetCriteria does not compile: the error shows when matching.
  rule.SetCriteria(u"c", u"[x", true, 0, TBoldness::bdBold, TItalicness::iItalic, TUnderliness::uUnderlined, 2);
  EXPECT_THROW(rule.MatchesWholeText(u"x"), RegExprError);
  EXPECT_EQ(rule.MaximumAllowedEmptyParagraphsBetween, 2);
}

TEST(AltTextRules, CheckBoxStates) {
  EXPECT_EQ(GetCheckBoxStateFromBoldness(TBoldness::bdNonBold), 0);
  EXPECT_EQ(GetCheckBoxStateFormItalicness(TItalicness::iItalic), 1);
  EXPECT_EQ(GetCheckBoxStateFormUnderlined(TUnderliness::uAnyUnderlined), 2);
  EXPECT_EQ(GetBoldnessFromCheckBoxState(2), TBoldness::bdAnyBold);
  try {
    GetCheckBoxStateFromBoldness(static_cast<TBoldness>(5));
    FAIL();
  } catch (const WideException& e) {
    EXPECT_EQ(e.message(), u"Invalid argument for \"GetCheckBoxStateFromBoldness\": 5");
  }
}

// ---- Post-conversion commands ----

TEST(Commands, AssignCopiesTheFourValuesOnly) {
  TCommandToExecute a(TCommandCode::ccOutputImages, true, u"conv <Width> !.!", TExecuteMode::emMinimized);
  a.Statistics = reinterpret_cast<TStatistics*>(&a);  // any non-null reference
  TCommandToExecute b;
  b.Assign(a);
  EXPECT_EQ(b.CommandCode, TCommandCode::ccOutputImages);
  EXPECT_EQ(b.ExecuteMode, TExecuteMode::emMinimized);
  EXPECT_EQ(b.Command, u"conv <Width> !.!");
  EXPECT_TRUE(b.Enabled);
  EXPECT_EQ(b.Statistics, nullptr);
  TMetaTag other;
  EXPECT_THROW(b.Assign(other), WideException);
  EXPECT_EQ(TCommandToExecute::GetCommandCodeCaption(TCommandCode::ccResultingHTML), u"Resulting (X)HTML");
  EXPECT_EQ(TCommandToExecute::GetCommandCodeCaption(static_cast<TCommandCode>(9)), u"");
}

}  // namespace
}  // namespace brv
