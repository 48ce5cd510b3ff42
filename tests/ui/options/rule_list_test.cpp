// The search-and-replace rule list and the rule editor.
#include <QCheckBox>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include "base/messages.h"
#include "ui/common/qt_text.h"
#include "ui/common/scripted_services.h"
#include "ui/options/editors/replace_rule_editor.h"
#include "ui/options/editors/search_replace_frame.h"
#include "ui/options/option_widgets.h"

namespace brv {
namespace {

using testing::ScriptedDialogServices;

struct RuleSpec {
  const char16_t* find;
  const char16_t* replace;
  TSearchMethod method;
  TReplaceSearchOptions options;
  bool checked;
};

void MakeRules(ObjectListOf<TReplaceItem>& rules, std::initializer_list<RuleSpec> specs) {
  for (const RuleSpec& s : specs) {
    auto rule = std::make_unique<TReplaceItem>();
    rule->SetFindText(s.find);
    rule->ReplaceText = s.replace;
    rule->SearchMethod = s.method;
    rule->SearchOptions = s.options;
    rule->Checked = s.checked;
    rules.Add(std::move(rule));
  }
}

std::vector<std::u16string> Finds(const TfmSearchReplace& frame) {
  std::vector<std::u16string> out;
  for (size_t i = 0; i < frame.Rules().Count(); ++i) out.push_back(frame.Rules().At(i)->FindText());
  return out;
}

constexpr auto kWhole = static_cast<TReplaceSearchOptions>(1u << 1);
constexpr auto kCase = static_cast<TReplaceSearchOptions>(1u << 2);
constexpr auto kSimple = TSearchMethod::smSimpleSearch;
constexpr auto kRegExp = TSearchMethod::smPerlRegExp;

struct FrameFixture {
  ScriptedDialogServices services;
  TfmSearchReplace frame{services};
  int changes = 0;
  explicit FrameFixture(std::initializer_list<RuleSpec> specs) {
    ObjectListOf<TReplaceItem> rules;
    MakeRules(rules, specs);
    frame.Initialize(rules, [this] { ++changes; });
  }
};

TEST(RuleList, OptionsOfSeveralRules) {
  FrameFixture f({{u"a", u"", kSimple, kWhole, true},
                            {u"b", u"", kRegExp, kWhole, true},
                            {u"c", u"", kSimple, 0, true}});
  EXPECT_EQ(f.changes, 0);  // loading is no change
  f.frame.SelectRows({0, 1, 2});
  EXPECT_EQ(f.frame.cbWholeWords->checkState(), Qt::PartiallyChecked);
  EXPECT_EQ(f.frame.cbCaseSensitive->checkState(), Qt::Unchecked);
  EXPECT_EQ(f.frame.rgMethod->ItemIndex(), -1);  // methods differ
  f.frame.cbCaseSensitive->click();
  for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(f.frame.Rules().At(i)->HasOption(TReplaceSearchOption::soCaseSensitive));
  // The grey option kept each rule's own value.
  EXPECT_TRUE(f.frame.Rules().At(0)->HasOption(TReplaceSearchOption::soWholeWords));
  EXPECT_FALSE(f.frame.Rules().At(2)->HasOption(TReplaceSearchOption::soWholeWords));
  f.frame.rgMethod->Button(1)->click();
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(f.frame.Rules().At(i)->SearchMethod, kRegExp);
  EXPECT_EQ(f.changes, 2);
  f.frame.SelectRows({});
  EXPECT_FALSE(f.frame.cbWholeWords->isEnabled());
  EXPECT_FALSE(f.frame.rgMethod->isEnabled());
}

TEST(RuleList, SortingAndAdding) {
  FrameFixture f({{u"b", u"", kSimple, 0, true}, {u"c", u"", kSimple, 0, false}, {u"a", u"", kSimple, 0, true}});
  f.frame.SelectRows({1});  // "c" stays selected through the sorts
  f.frame.lvWords->header()->sectionClicked(1);
  EXPECT_EQ(Finds(f.frame), (std::vector<std::u16string>{u"a", u"b", u"c"}));
  EXPECT_EQ(f.frame.SortColumn(), 1);
  EXPECT_FALSE(f.frame.SortDescending());
  EXPECT_EQ(f.frame.SelectedRows(), std::vector<int>{2});
  f.frame.lvWords->header()->sectionClicked(1);
  EXPECT_EQ(Finds(f.frame), (std::vector<std::u16string>{u"c", u"b", u"a"}));
  EXPECT_TRUE(f.frame.SortDescending());
  EXPECT_EQ(f.frame.SelectedRows(), std::vector<int>{0});
  // By check mark: unchecked first, stable among equals.
  f.frame.ColumnClick(0);
  EXPECT_EQ(Finds(f.frame), (std::vector<std::u16string>{u"c", u"b", u"a"}));
  f.frame.ColumnClick(1);

  // Adding clears the arrow and appends at the end.
  f.services.modal_scripts.push_back([](QDialog& d) {
    auto& editor = dynamic_cast<TfmReplaceRuleEditor&>(d);
    editor.edFindWhat->setText(QStringLiteral("0"));
    editor.btnOK->click();
  });
  f.frame.btnAdd->click();
  EXPECT_EQ(f.frame.SortColumn(), -1);
  EXPECT_EQ(Finds(f.frame), (std::vector<std::u16string>{u"a", u"b", u"c", u"0"}));
  EXPECT_EQ(f.frame.SelectedRows(), std::vector<int>{3});

  // A new rule cancelled in the editor is not added.
  f.services.modal_scripts.push_back([](QDialog& d) { d.reject(); });
  f.frame.btnAdd->click();
  EXPECT_EQ(f.frame.Rules().Count(), 4u);
}

QImage HeaderSection(const TfmSearchReplace& frame, int column) {
  QHeaderView* header = frame.lvWords->header();
  return header->grab(QRect(header->sectionViewportPosition(column), 0, header->sectionSize(column), header->height()))
      .toImage();
}

// Where the ascending arrow points, read from the drawn header: the pixels only the
// ascending picture darkens lie below those only the descending one darkens when the
// ascending arrow points up (its wide base at the bottom, the descending one's at the top).
// Returns +1 up, -1 down, 0 when no two arrows could be told apart.
int AscendingArrowDirection(const QImage& ascending, const QImage& descending) {
  double up_rows = 0, down_rows = 0;
  int up_count = 0, down_count = 0;
  for (int y = 0; y < ascending.height(); ++y) {
    for (int x = 0; x < ascending.width(); ++x) {
      const int a = qGray(ascending.pixel(x, y)), d = qGray(descending.pixel(x, y));
      if (a + 40 < d) up_rows += y, ++up_count;
      if (d + 40 < a) down_rows += y, ++down_count;
    }
  }
  if (up_count == 0 || down_count == 0) return 0;
  return up_rows / up_count > down_rows / down_count ? 1 : -1;
}

TEST(RuleList, TheHeaderArrowPointsUpForAnAscendingSort) {
  FrameFixture f({{u"b", u"", kSimple, 0, true}, {u"a", u"", kSimple, 0, false}});
  f.frame.resize(500, 300);
  f.frame.show();
  const QImage unsorted = HeaderSection(f.frame, 1);
  f.frame.ColumnClick(1);
  const QImage ascending = HeaderSection(f.frame, 1);
  f.frame.ColumnClick(1);
  ASSERT_TRUE(f.frame.SortDescending());
  EXPECT_EQ(AscendingArrowDirection(ascending, HeaderSection(f.frame, 1)), 1);
  // The arrow moves to the narrow "Opts" column, and points up there too.
  f.frame.ColumnClick(4);
  EXPECT_EQ(HeaderSection(f.frame, 1), unsorted);
  const QImage opts_ascending = HeaderSection(f.frame, 4);
  f.frame.ColumnClick(4);
  EXPECT_EQ(AscendingArrowDirection(opts_ascending, HeaderSection(f.frame, 4)), 1);
}

TEST(RuleList, MovingAndDeleting) {
  FrameFixture f({{u"a", u"", kSimple, 0, true},
                            {u"b", u"", kSimple, 0, true},
                            {u"c", u"", kSimple, 0, true},
                            {u"d", u"", kSimple, 0, true},
                            {u"e", u"", kSimple, 0, true}});
  f.frame.SelectRows({0, 2});
  EXPECT_FALSE(f.frame.btnMoveSelUp->isEnabled());
  f.frame.btnMoveSelDown->click();
  EXPECT_EQ(Finds(f.frame), (std::vector<std::u16string>{u"b", u"a", u"d", u"c", u"e"}));
  EXPECT_EQ(f.frame.SelectedRows(), (std::vector<int>{1, 3}));
  f.frame.SelectRows({4});
  EXPECT_FALSE(f.frame.btnMoveSelDown->isEnabled());
  f.frame.btnMoveSelUp->click();
  EXPECT_EQ(Finds(f.frame), (std::vector<std::u16string>{u"b", u"a", u"d", u"e", u"c"}));
  f.frame.SelectRows({1, 2});
  QTest::keyClick(f.frame.lvWords, Qt::Key_Delete);
  EXPECT_EQ(Finds(f.frame), (std::vector<std::u16string>{u"b", u"e", u"c"}));
  EXPECT_EQ(f.frame.SelectedRows(), std::vector<int>{1});
  f.frame.SelectRows({2});
  f.frame.btnDeleteSel->click();
  EXPECT_EQ(f.frame.SelectedRows(), std::vector<int>{1});  // the new last row

  // Editing needs exactly one selected rule.
  f.frame.SelectRows({0, 1});
  f.frame.btnEditSelectedReplaceRuleClick();
  ASSERT_EQ(f.services.Count("message"), 1u);
  EXPECT_EQ(f.services.Of("message")[0].text, Q(msg("sSelectOneReplaceRule")));

  // The check mark toggles the rule and is a change.
  const int before = f.changes;
  f.frame.ToggleChecked(0);
  EXPECT_FALSE(f.frame.Rules().At(0)->Checked);
  EXPECT_EQ(f.changes, before + 1);

  ObjectListOf<TReplaceItem> saved;
  f.frame.SaveRules(saved);
  EXPECT_EQ(saved.Count(), 2u);
  EXPECT_NE(saved.At(0), f.frame.Rules().At(0));  // copies
}

TEST(RuleEditor, EmptyTextsAndBadExpressions) {
  ScriptedDialogServices services;
  TReplaceItem rule;
  rule.SetFindText(u"old");
  rule.SearchMethod = kRegExp;
  services.message_answers = {kIdOk, kIdNo, kIdYes};
  services.modal_scripts.push_back([&rule](QDialog& d) {
    auto& editor = dynamic_cast<TfmReplaceRuleEditor&>(d);
    EXPECT_EQ(editor.edFindWhat->text(), QStringLiteral("old"));
    EXPECT_FALSE(editor.CaptionMarked());
    editor.edFindWhat->clear();
    EXPECT_TRUE(editor.CaptionMarked());
    editor.btnOK->click();  // empty: refused
    EXPECT_TRUE(d.isVisible());
    editor.edFindWhat->setText(QStringLiteral("(unclosed"));
    editor.btnOK->click();  // does not compile; "No": stays open, the rule untouched
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(rule.FindText(), u"old");
    editor.btnOK->click();  // "Yes": taken as it is
  });
  EXPECT_TRUE(EditReplaceRule(services, nullptr, rule));
  EXPECT_EQ(rule.FindText(), u"(unclosed");
  const auto messages = services.Of("message");
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0].text, Q(msg("sEmptyExpression")));
  EXPECT_TRUE(messages[1].text.endsWith(Q(msg("sProceedAnyway"))));
  EXPECT_EQ(messages[1].buttons(), kMbYesNoCancel);

  // OK without a change is not reported as an edit.
  services.modal_scripts.push_back([](QDialog& d) { dynamic_cast<TfmReplaceRuleEditor&>(d).btnOK->click(); });
  EXPECT_FALSE(EditReplaceRule(services, nullptr, rule));
}

}  // namespace
}  // namespace brv
