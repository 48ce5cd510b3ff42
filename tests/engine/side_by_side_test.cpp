// Two conversions in one process at once: each run keeps its state (the record, its
// progress, its temporary files) to itself, and the metafile children its caller keeps
// serve both, so that what each writes is what it writes alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "conversion_fixture.h"
#include "corpus.h"
#include "engine/images/render_pool.h"
#include "engine_test_util.h"
#include "platform/strings.h"
#include "recording_progress.h"
#include "word/word.h"

namespace brv {
namespace {

namespace fs = std::filesystem;

constexpr const char* kInput = "input.docx";

// What one conversion gave: every file it wrote (by name under its folder, with the
// bytes), its result code and what its progress sink was told, in order.
struct Written {
  int code = -1;
  std::map<std::string, std::string> files;
  std::vector<std::string> progress;
};

// Converts the copy of a document in Folder with the caller's pools, then takes what it
// wrote away, so that the folder holds only the input for the next conversion.
Written ConvertIn(const fs::path& folder, images::RenderPools& pools) {
  word::Application app;
  auto document = app.Documents()->Open(from_utf8((folder / kInput).string()));
  auto sink = std::make_shared<test::RecordingProgress>();
  test::ConversionSetup setup;
  setup.services.progress = sink;
  setup.services.showProgress = true;
  setup.services.progressTicks = test::UnthrottledTicks();
  setup.services.renderPools = &pools;
  TOpt options;
  options.OutputEncoding = 65001;
  Written out;
  out.code = test::ConvertDocument(document, app, options, std::move(setup)).code;
  document.reset();
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file() || entry.path().filename() == kInput) continue;
    out.files[fs::relative(entry.path(), folder).string()] = test::ReadAll(entry.path());
  }
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename() != kInput) fs::remove_all(entry.path());
  out.progress = std::move(sink->events);
  return out;
}

TEST(SideBySide, TwoDocumentsAtOnceWriteWhatEachWritesAlone) {
  BRV_SKIP_WITHOUT_CORPUS();
  test::PrivateTemp temp;
  // Two different documents, each with a metafile for the renderer's children.
  const fs::path sources[] = {fs::path(BRV_CORPUS_DIR) / "docx/pandoc/image_vml_as_object.docx",
                              fs::path(BRV_CORPUS_DIR) / "docx/pandoc/image_with_textbox_caption.docx"};
  const fs::path root = test::temp_dir();
  std::vector<fs::path> folders;
  for (const fs::path& source : sources) {
    ASSERT_TRUE(fs::is_regular_file(source)) << source;
    folders.push_back(root / source.stem());
    fs::create_directories(folders.back());
    fs::copy_file(source, folders.back() / kInput);
  }
  images::RenderPools pools;

  std::vector<Written> alone;
  for (const fs::path& folder : folders) alone.push_back(ConvertIn(folder, pools));

  std::vector<Written> together(folders.size());
  {
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < folders.size(); ++i)
      threads.emplace_back([&, i] { together[i] = ConvertIn(folders[i], pools); });
  }

  for (std::size_t i = 0; i < folders.size(); ++i) {
    SCOPED_TRACE(sources[i].filename().string());
    EXPECT_EQ(alone[i].code, 0);
    EXPECT_EQ(together[i].code, alone[i].code);
    // A picture of the metafile was drawn beside the page.
    std::size_t pictures = 0;
    for (const auto& [name, bytes] : alone[i].files) pictures += name.find('/') != std::string::npos;
    EXPECT_GT(pictures, 0u);
    EXPECT_EQ(together[i].files, alone[i].files);
    EXPECT_FALSE(alone[i].progress.empty());
    EXPECT_EQ(together[i].progress, alone[i].progress);
  }
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace
}  // namespace brv
