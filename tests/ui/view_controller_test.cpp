// The view controller keeping the editor, the browser and the result list in step, and the
// browser frame's own rules (what a finished navigation means, showing the editor's text).
#include "ui/viewer/view_controller.h"

#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "fake_browser_control.h"
#include "fake_editor_services.h"
#include "options/batch_list.h"
#include "platform/files.h"
#include "services/codepages.h"
#include "base/messages.h"
#include "services/statistics_tree.h"
#include "services/utils.h"
#include "ui/editor/editor_frame.h"
#include "ui/editor/editor_text.h"
#include "ui/editor/syn_edit_objects.h"
#include "ui/viewer/stat_tree_view.h"

namespace brv {
namespace {

namespace fs = std::filesystem;
using test::FakeBrowserControl;
using test::FakeEditorServices;

// Reads the whole file as raw bytes, for checks on what was written to disk.
std::string Bytes(const std::u16string& file) {
  std::string data;
  ReadFileToString(file, data);
  return data;
}

// The editor and browser frames become children of pages when they are added, so they are
// destroyed along with it. tree has no parent, so the destructor deletes it.
class ViewControllerTest : public ::testing::Test {
 protected:
  ViewControllerTest() {
    char templ[] = "/tmp/brv-view-XXXXXX";
    dir = mkdtemp(templ);
    fs::create_directories(dir / "out");
    fs::create_directories(dir / "tmp");
    editor = new TfrmEditor(objects, services);
    auto control = std::make_unique<FakeBrowserControl>();
    browser_control = control.get();
    browser = new TfrmBrowser2(std::move(control), services);
    tree = new TStatTreeView;
    pages.addTab(editor, QStringLiteral("&1. Source Code"));
    pages.addTab(browser, QStringLiteral("&2. HTML Browser"));
    // The temporary folder is passed with a trailing separator. The controller builds its page
    // name by appending to it, as the first test shows.
    controller = std::make_unique<TBrowserEditorTreeViewController>(services, nullptr, Temp());
    controller->Initialize(&encoding_menu, editor, false, false, nullptr, nullptr, &saver, &browsed_text, &edited_text,
                           nullptr, editor, browser, &pages, tree, browser);
  }
  ~ViewControllerTest() override {
    // The controller goes first, while the widgets it was given still exist, and it removes its
    // temporary page before the folder is deleted.
    controller.reset();
    delete tree;
    fs::remove_all(dir);
  }
  std::u16string Temp() const { return (dir / "tmp").u16string() + u"/"; }
  // Writes the text in binary mode under out/ and returns the path in the form the frames take.
  std::u16string Out(const std::string& name, const std::string& text) const {
    const fs::path p = dir / "out" / name;
    std::ofstream(p, std::ios::binary) << text;
    return p.u16string();
  }
  // A " *" at the end of a caption marks content that has not been saved.
  QString Caption(int page) const { return pages.tabText(page); }

  fs::path dir;
  TSynEditObjects objects;
  FakeEditorServices services;
  QTabWidget pages;
  QMenu encoding_menu;
  QLabel browsed_text, edited_text;
  TStatisticsSaver saver;
  TfrmEditor* editor;
  TfrmBrowser2* browser;
  FakeBrowserControl* browser_control;
  TStatTreeView* tree;
  std::unique_ptr<TBrowserEditorTreeViewController> controller;
};

TEST_F(ViewControllerTest, ReservesAFreeTemporaryPageAndRemovesIt) {
  // The name stays taken while the first controller lives, so a second controller in the same
  // folder gets html1.html. Destroying the controller deletes its file.
  EXPECT_EQ(controller->TempFileName(), Temp() + u"html.html");
  TBrowserEditorTreeViewController second(services, nullptr, Temp());
  EXPECT_EQ(second.TempFileName(), Temp() + u"html1.html");
  const std::u16string first = controller->TempFileName();
  controller.reset();
  EXPECT_FALSE(FileExists(first));
}

TEST_F(ViewControllerTest, UnsavedTextOfTheBrowsedFileIsShownInsteadOfTheFile) {
  const std::u16string file = Out("page.html", "<html><head></head><body><img src=\"pic.gif\"><a href=\"#n\">n</a></body></html>");
  browser->OnBrowseFile(file, 65001, nullptr, nullptr);
  // Complete finishes the fake's pending navigation, which runs the frame's rules for a finished
  // page.
  browser_control->Complete();
  EXPECT_EQ(browser->BrowsedFile(), file);
  EXPECT_EQ(browsed_text.text().toStdU16String(), msg_fmt("sFileS", {file}));

  editor->OpenFile(file, 65001, nullptr, nullptr);
  editor->SynEditor()->SetText16(u"<html><head></head><body><img src=\"pic.gif\">changed</body></html>");
  // An edit marks the browser's EditorChanged flag and adds " *" to the source page caption.
  EXPECT_TRUE(browser->EditorChanged);
  EXPECT_EQ(Caption(0), QStringLiteral("&1. Source Code *"));
  // Showing the browser page while the text is unsaved writes the text to the temporary page.
  // Relative links are rewritten to the file's folder URL, and a base tag is inserted, so pictures
  // still load from the original folder.
  pages.setCurrentIndex(1);

  const std::u16string temp = controller->TempFileName();
  ASSERT_EQ(browser_control->navigations.back(), PathToFileUrl(temp));
  const std::string shown = Bytes(temp);
  EXPECT_NE(shown.find("changed"), std::string::npos);
  const std::u16string folder_url = PathToFileUrl(IncludeTrailingPathDelimiter(ExtractFileDir(file)));
  const std::string folder(folder_url.begin(), folder_url.end());
  EXPECT_NE(shown.find("src=\"" + folder + "pic.gif\""), std::string::npos) << shown;
  EXPECT_NE(shown.find("<base href=\"" + folder + "\""), std::string::npos);
  browser_control->Complete();
  // After loading, the browser still names the original file, and the label says it is shown from
  // memory.
  EXPECT_TRUE(browser->ShowsEditorContent());
  EXPECT_EQ(browser->BrowsedFile(), file);
  EXPECT_EQ(browsed_text.text().toStdU16String(), msg_fmt("sFileSInMemory", {file}));
  EXPECT_EQ(Caption(1), QStringLiteral("&2. HTML Browser *"));

  // Saved: the file itself is shown again.
  ASSERT_TRUE(editor->SaveToFile(file, 65001, false));
  pages.setCurrentIndex(0);
  editor->SynEditor()->SetText16(editor->SynEditor()->Text16() + u" ");
  ASSERT_TRUE(editor->SaveToFile(file, 65001, false));
  pages.setCurrentIndex(1);
  // Once the text is saved, the browser page opens the file itself again instead of the temporary
  // copy.
  EXPECT_EQ(browser_control->navigations.back(), PathToFileUrl(file));
}

TEST_F(ViewControllerTest, CaptionsFollowTheEditedFile) {
  // Before any file is opened, the label names no file and the display name of encoding 0.
  EXPECT_EQ(edited_text.text().toStdU16String(), msg_fmt("sFileNoneEncodingS", {EncodingDisplayName(0)}));
  const std::u16string file = Out("c.html", "<p>x</p>");
  editor->OpenFile(file, 65001, nullptr, nullptr);
  EXPECT_EQ(edited_text.text().toStdU16String(), msg_fmt("sFileSEncodingS", {file, EncodingDisplayName(65001)}));
  EXPECT_EQ(Caption(0), QStringLiteral("&1. Source Code"));
  const auto actions = encoding_menu.actions();
  int checked = 0;
  // Only actions from index 2 onward are checked for marks, and exactly one of them, the UTF-8
  // entry, must be checked.
  for (int i = 2; i < actions.size(); ++i)
    if (actions[i]->isChecked()) {
      ++checked;
      EXPECT_EQ(actions[i]->data().toUInt(), 65001u);
    }
  EXPECT_EQ(checked, 1);
}

TEST_F(ViewControllerTest, RefusedEncodingLeavesTheMarksAsTheyWere) {
  // Code page 1252 cannot hold the Cyrillic letter, so switching to it triggers a warning.
  editor->LoadText(u"\u0416 text", 65001);
  // Called after LoadText so that the encoding menu reflects the loaded text before an action is
  // triggered.
  controller->OnEditedFileChanged();
  QAction* latin = nullptr;
  for (QAction* a : encoding_menu.actions())
    if (a->data().toUInt() == 1252) latin = a;
  ASSERT_NE(latin, nullptr);
  services.dialogs.message_answers = {kIdNo};
  // Answering No keeps UTF-8. The 1252 mark must not remain after the refusal, and the 65001 entry
  // must stay checked.
  latin->trigger();
  EXPECT_EQ(services.Messages().back().icon(), kMbIconWarning);
  EXPECT_EQ(editor->Encoding(), 65001u);
  EXPECT_FALSE(latin->isChecked());
  for (QAction* a : encoding_menu.actions()) {
    if (a->data().toUInt() == 65001) {
      EXPECT_TRUE(a->isChecked());
    }
  }
}

// The earlier handler changes the page itself. The controller must not run it again for that
// change, so it runs exactly once.
TEST_F(ViewControllerTest, PageChangesDoNotRecurse) {
  int previous_runs = 0;
  controller->PreviousPageChange = [&] {
    ++previous_runs;
    pages.setCurrentIndex(pages.currentIndex() == 0 ? 1 : 0);  // the handler itself moves the page
  };
  pages.setCurrentIndex(1);
  EXPECT_EQ(previous_runs, 1);
}

// Builds one statistics record with a single HTML output. With follow-focus on, selecting that
// file's node in the tree makes the browser navigate to it and attach the record. Switching back
// to the editor page then opens the same file.
TEST_F(ViewControllerTest, TheFocusedResultFileFollowsThePage) {
  TAggrConvOpt item;
  auto stats = std::make_unique<TStatistics>();
  const std::u16string page = Out("r.html", "<p>r</p>");
  stats->InputFileName = Out("r.docx", "");
  stats->AddOutputFileName(page, 8, TOutputFileType::oftHTML);
  TStatistics* s = stats.get();
  item.SetStatistics(std::move(stats));
  saver.ShowStatistics(&item, s, s->InputFileName, false);
  tree->Rebuild();
  TStatNode* file_node = nullptr;
  // A depth-first search for the node whose file name matches the output page.
  std::function<void(TStatNode&)> find = [&](TStatNode& n) {
    if (n.Data.FileName == page) file_node = &n;
    for (auto& c : n.Children) find(*c);
  };
  for (auto& r : saver.Roots()) find(*r);
  ASSERT_NE(file_node, nullptr);

  controller->SetFollowFocus(true);
  pages.setCurrentIndex(1);
  tree->setCurrentItem(tree->ItemOf(file_node));
  EXPECT_EQ(browser_control->navigations.back(), PathToFileUrl(page));
  EXPECT_EQ(browser->Stat(), s);
  pages.setCurrentIndex(0);
  EXPECT_EQ(editor->EditedFileName(), page);
}

TEST_F(ViewControllerTest, PicturesAreShownOnAPageOfTheirOwn) {
  // Once the list is visible, picture display goes through the controller, which switches to the
  // browser page.
  tree->show();  // a result list: the list decides what the browser shows
  const std::u16string picture = Out("p q.png", "png");
  controller->BrowseImage(picture, 0, nullptr, nullptr);
  // The picture's path contains a space, so the generated img tag must hold its URL-encoded form.
  const std::string encoded = UrlEncodeUtf8(picture);
  EXPECT_NE(browser_control->loaded_html.find(u"<img src=\"" + std::u16string(encoded.begin(), encoded.end())),
            std::u16string::npos);
  EXPECT_EQ(browser->BrowsedFile(), picture);
  EXPECT_EQ(pages.currentIndex(), 1);
  browser_control->Complete();  // the page made in memory stands for the picture
  EXPECT_EQ(browser->BrowsedFile(), picture);
  EXPECT_EQ(browsed_text.text().toStdU16String(), msg_fmt("sFileS", {picture}));
}

TEST_F(ViewControllerTest, BrowserNavigationOutcomes) {
  const std::u16string temp = controller->TempFileName();
  const std::u16string file = Out("n.html", "x");
  struct Case {
    std::u16string browsed_before, location;
    std::u16string browsed_after;
    bool shows_text;
  };
  // Finishing at the temporary page or at about:blank keeps the earlier file and marks the content
  // as the editor's text. With no earlier file, the temporary page leaves the name empty. A web
  // address becomes the browsed location itself.
  const Case cases[] = {
      {u"", PathToFileUrl(file), file, false},
      {file, PathToFileUrl(temp), file, true},   // the editor's text of that file
      {u"", PathToFileUrl(temp), u"", false},     // an unnamed text
      {file, u"about:blank", file, true},
      {file, u"http://example.com/", u"http://example.com/", false},
  };
  for (const auto& c : cases) {
    browser->SetBrowsedFile(c.browsed_before, nullptr, nullptr);
    browser_control->pending = c.location;
    browser_control->Complete();
    EXPECT_EQ(browser->BrowsedFile(), c.browsed_after) << QString::fromStdU16String(c.location).toStdString();
    EXPECT_EQ(browser->ShowsEditorContent(), c.shows_text) << QString::fromStdU16String(c.location).toStdString();
  }
}

// Editing the browsed file first checks that it exists: a deleted file gives sFileNotFound, and an
// existing one opens in the editor with its text.
TEST_F(ViewControllerTest, EditingTheBrowsedFileChecksItFirst) {
  browser->SetBrowsedFile(Out("gone.html", ""), nullptr, nullptr);
  fs::remove(dir / "out" / "gone.html");
  browser->miEditBuiltIn->trigger();
  EXPECT_EQ(services.Messages().back().Text(), msg_fmt("sFileNotFound", {browser->BrowsedFile()}));

  const std::u16string file = Out("e.html", "<p>e</p>");
  browser->SetBrowsedFile(file, nullptr, nullptr);
  browser->miEditBuiltIn->trigger();
  EXPECT_EQ(editor->EditedFileName(), file);
  EXPECT_EQ(editor->SynEditor()->Text16(), u"<p>e</p>");
}

}  // namespace
}  // namespace brv
