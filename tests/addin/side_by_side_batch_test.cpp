// Two batch conversions in one process at once, as the engine's side-by-side test runs
// two conversions: each has its caller's request events and its own debug trace, so a
// cancel reaches only the run it was meant for, and each trace goes to its run's file.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "addin/brenvolta_stub.h"
#include "addin/interfaces/identities.h"
#include "addin/word_engine.h"
#include "com_temp_config.h"
#include "engine/recording_progress.h"
#include "options/opt.h"
#include "options/options_files.h"
#include "platform/com/addin_framework.h"
#include "platform/strings.h"
#include "services/request_events.h"
#include "word/docx_fixture.h"
#include "word/word.h"

namespace brv {
namespace {

namespace fs = std::filesystem;
using namespace com;

// A step of one run that the other waits for. The wait is bounded only so that a fault
// fails the test instead of hanging it.
class Step {
 public:
  void Done() {
    std::lock_guard lock(mutex_);
    done_ = true;
    changed_.notify_all();
  }
  bool Wait() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::minutes(2), [this] { return done_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool done_ = false;
};

// The batch client's sink: at the first stage of the conversion it runs its hook.
struct StageHook : test::RecordingProgress {
  std::function<void()> hook;
  SinkResult SetStage(int id) override {
    if (hook) std::exchange(hook, nullptr)();
    return RecordingProgress::SetStage(id);
  }
};

// One batch client: its request events, as the client makes them, and its options.
struct Client {
  std::array<EventHandle, 4> events;
  std::string ini;

  Client(TOpt options, const fs::path& log) {
    std::array<std::u16string, 4> names;
    std::u16string* slots[4] = {&names[0], &names[1], &names[2], &names[3]};
    CreateNamedEvents(events, RequestEventStates, true, slots);
    options.Data1 = names[reAbort];
    options.Data2 = names[reTimeout];
    options.Data3 = names[reSkip];
    options.Data4 = names[reRun];
    options.UseDebugLogFile = true;
    options.DebugLogFileName = log.u16string();
    WriteProgramOptions(options, ini, kOptionsSection, true);
  }
  ~Client() { CloseNamedEvents(events); }
};

// An add-in object of its own, connected to a Word of its own, in this process.
struct AddIn {
  ComPtr<TBrenvoltaStub> stub;
  AddIn() {
    auto word = make_object<HostApplication>(u"Word", kWordApplicationTypeKey, std::make_shared<word::Application>(),
                                             std::vector<Guid>{IID_WordApplication});
    stub = make_object<TBrenvoltaStub>(word_engine_services());
    EXPECT_EQ(stub->ConnectTo(word.get()), S_OK);
  }
};

// Converts Input with the client's options: the result code.
std::int32_t Convert(AddIn& add_in, const Client& client, const fs::path& input,
                     const std::shared_ptr<IConversionProgress3>& sink) {
  Variant options = Variant::from_bytes(std::vector<std::uint8_t>(client.ini.begin(), client.ini.end()));
  std::int32_t result = -1;
  EXPECT_EQ(add_in.stub->Convert(input.u16string(), fs::path(input).replace_extension(".html").u16string(), nullptr,
                                 options, sink, &result),
            S_OK);
  return result;
}

// The files of a folder but the input, by name, with their bytes; the folder is
// emptied of them.
std::map<std::string, std::string> TakeOutputs(const fs::path& folder, const fs::path& input) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file() || entry.path() == input) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[fs::relative(entry.path(), folder).string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path() != input) fs::remove_all(entry.path());
  return files;
}

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

TEST(SideBySide, TwoBatchRunsEachSeeTheirOwnRequestsAndTraceToTheirOwnFile) {
  testing::TempConfigHome home;
  const fs::path folder_a = home.folder() / "a", folder_b = home.folder() / "b", logs = home.folder() / "logs";
  for (const fs::path& f : {folder_a, folder_b, logs}) fs::create_directories(f);
  // Enough paragraphs for the request check to come round after the first stage.
  std::string body_a, body_b;
  for (int i = 0; i < 200; ++i) {
    body_a += test::para(test::run("First document, paragraph " + std::to_string(i)));
    body_b += test::para(test::run("Second document, paragraph " + std::to_string(i)));
  }
  const fs::path input_a = folder_a / "first.docx", input_b = folder_b / "second.docx";
  test::write_docx({.body = body_a}, input_a.string());
  test::write_docx({.body = body_b}, input_b.string());

  // Different options: the first run HTML 4.01 in the ANSI code page, the second HTML5
  // in UTF-8; each traces to its own file.
  TOpt options_a, options_b;
  options_b.OutputFormat = TOutputFormat::ofHTML50;
  options_b.OutputEncoding = 65001;

  // The second document alone.
  std::map<std::string, std::string> alone;
  {
    AddIn add_in;
    const Client client(options_b, logs / "alone.log");
    ASSERT_EQ(Convert(add_in, client, input_b, std::make_shared<test::RecordingProgress>()), 0);
    alone = TakeOutputs(folder_b, input_b);
    ASSERT_TRUE(alone.contains("second.html"));
  }

  // Together: the first run is converting when the second starts; once the second is
  // converting too, the first run's client cancels it, and the second goes on only then.
  AddIn add_in_a, add_in_b;
  const Client client_a(options_a, logs / "a.log"), client_b(options_b, logs / "b.log");
  Step a_converting, b_converting, a_cancelled;
  auto sink_a = std::make_shared<StageHook>();
  sink_a->hook = [&] {
    a_converting.Done();
    EXPECT_TRUE(b_converting.Wait()) << "the second run began no stage";
    client_a.events[reAbort]->set();
    a_cancelled.Done();
  };
  auto sink_b = std::make_shared<StageHook>();
  sink_b->hook = [&] {
    b_converting.Done();
    EXPECT_TRUE(a_cancelled.Wait());
  };
  std::int32_t result_a = -1, result_b = -1;
  {
    std::jthread run_a([&] {
      result_a = Convert(add_in_a, client_a, input_a, sink_a);
      // Whatever happened, the other run waits no longer.
      a_converting.Done();
      a_cancelled.Done();
    });
    EXPECT_TRUE(a_converting.Wait()) << "the first run began no stage";
    std::jthread run_b([&] {
      result_b = Convert(add_in_b, client_b, input_b, sink_b);
      b_converting.Done();
    });
  }

  EXPECT_EQ(result_a, 3) << "the first run did not see its own cancel";
  EXPECT_FALSE(fs::exists(folder_a / "first.html"));
  EXPECT_EQ(result_b, 0);
  EXPECT_EQ(TakeOutputs(folder_b, input_b), alone);

  // Each run's trace is in its own file, whole (one conversion from its first line to
  // its result), and in no other.
  const std::string log_a = ReadText(logs / "a.log"), log_b = ReadText(logs / "b.log");
  EXPECT_EQ(Count(log_a, "BeforeOpen"), 1u) << log_a;
  EXPECT_EQ(Count(log_a, "Result=3"), 1u) << log_a;
  EXPECT_EQ(Count(log_a, "Result=0"), 0u) << log_a;
  EXPECT_EQ(Count(log_b, "BeforeOpen"), 1u) << log_b;
  EXPECT_EQ(Count(log_b, "Result=0"), 1u) << log_b;
  EXPECT_EQ(Count(log_b, "Result=3"), 0u) << log_b;
}

}  // namespace
}  // namespace brv
