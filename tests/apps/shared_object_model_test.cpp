// The client and the add-in library share one copy of the object model: the document
// the library opens and closes lives in the host's own Word application.
#include <gtest/gtest.h>

#include <filesystem>

#include "addin/interfaces/automation_server.h"
#include "addin/interfaces/identities.h"
#include "com_temp_config.h"
#include "platform/com/activation.h"
#include "platform/com/addin_framework.h"
#include "platform/strings.h"
#include "word/docx_fixture.h"
#include "word/word.h"

namespace brv {
namespace {

namespace fs = std::filesystem;
using namespace com;

TEST(SharedObjectModel, TheLibraryConvertsInTheHostsWord) {
  testing::TempConfigHome home;
  ASSERT_EQ(ComLibrary::load(TARQUESSO_LIBRARY)->register_server(), S_OK);
  const fs::path input = test::write_docx(
      test::DocxSpec{.body = "<w:tbl><w:tblPr/><w:tr><w:tc>" + test::para(test::run("Top left")) + "</w:tc><w:tc>" +
                             test::para(test::run("Top right")) + "</w:tc></w:tr></w:tbl>" + test::para("")},
      (home.folder() / "tables.docx").string());
  const fs::path output = home.folder() / "tables.html";

  auto app = std::make_shared<word::Application>();
  std::vector<std::u16string> closed;
  std::vector<int> open_counts;
  app->OnDocumentBeforeClose([&](const std::shared_ptr<word::Document>& d, bool&) {
    closed.push_back(d->FullName());
    open_counts.push_back(app->Documents()->Count());
  });
  auto mine = app->Documents()->Add();
  ASSERT_EQ(app->Documents()->Count(), 1);

  auto application = make_object<HostApplication>(u"Word", kWordApplicationTypeKey, app,
                                                  std::vector<Guid>{IID_WordApplication});
  {
    AddInHost host(u"Word", ComPtr<IDispatch>(application.get()));
    host.load(kServerProgId);
    host.startup_complete();
    auto server = host.add_in_object(kServerProgId).query<IAutomationServer>();
    ASSERT_TRUE(server);
    std::vector<std::uint8_t> bytes{0xFF, 0xFE};
    for (char16_t c : std::u16string(u"[OPTIONS]\r\n")) {
      bytes.push_back(static_cast<std::uint8_t>(c));
      bytes.push_back(0);
    }
    Variant options = Variant::from_bytes(bytes);
    std::int32_t result = -1;
    ASSERT_EQ(server->Convert(from_utf8(input.string()), from_utf8(output.string()), options, nullptr, &result), S_OK);
    EXPECT_EQ(result, 0);
    host.shutdown();
  }
  // The library opened the input in this application (two documents while it was
  // open), closed it there, and left the host's own document alone.
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0], from_utf8(input.string()));
  EXPECT_EQ(open_counts[0], 2);
  EXPECT_EQ(app->Documents()->Count(), 1);
  EXPECT_FALSE(mine->is_closed());
  EXPECT_TRUE(fs::exists(output));
}

}  // namespace
}  // namespace brv
