// Every published option of the options model reaches the engine of a batch
// conversion. Each property row of TOpt and of its parts is set to a value other than
// its default, the options travel as INI text through the batch entry, and the
// engine's options, looked at while it converts, must hold every one of those values.
// The rows are walked from the class descriptions, so an option added later is
// covered without touching this test.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "addin/brenvolta_stub.h"
#include "addin/interfaces/identities.h"
#include "addin/word_engine.h"
#include "com_temp_config.h"
#include "engine/conversion.h"
#include "engine/recording_progress.h"
#include "options/options_files.h"
#include "options/password_cipher.h"
#include "platform/com/addin_framework.h"
#include "platform/strings.h"
#include "services/debug_trace.h"
#include "word/docx_fixture.h"
#include "word/word.h"

namespace brv {
namespace {

namespace fs = std::filesystem;
using namespace com;

// Path of a property row -> its value as text.
using Rows = std::map<std::string, std::string>;

// The rows of an option: readable, and not the component base's Name and Tag, which
// belong to the class library (a copy of the options need not keep them).
bool IsOptionRow(const PropInfo* p) {
  if (!p->readable()) return false;  // older keys, read only from INI text
  for (const PropInfo* base : Component::StaticClassInfo().properties())
    if (p == base) return false;
  return true;
}

// The values a few rows must take instead of the generic next value: the next output
// format would be XHTML, for which the run switches three code-form options off; the
// next encoding would be no code page; files and event names must stay inside the
// test's folder.
struct Overrides {
  fs::path folder;
  bool apply(const std::string& name, const PropInfo& p, Persistent& o) const {
    if (name == "OutputFormat") {
      p.set_ordinal(o, static_cast<int64_t>(TOutputFormat::ofHTML50));
    } else if (name == "OutputEncoding") {
      p.set_ordinal(o, 65001);
    } else if (name == "TempFileName") {
      p.set_wide(o, (folder / "statistics.ini").u16string());
    } else if (name == "DebugLogFileName" || name == "DebugLogFileName2") {
      p.set_wide(o, (folder / (name + ".txt")).u16string());
    } else if (name.rfind("Data", 0) == 0 && name.size() == 5) {
      // Event names nobody created: the batch entry finds no such events.
      p.set_wide(o, u"brv-options-reach-engine-" + from_utf8(name));
    } else if (name == "Command") {
      p.set_wide(o, u"true");
    } else {
      return false;
    }
    return true;
  }
};

// Sets every writable row below Obj to a value other than the one it has.
void SetOtherValues(Persistent& obj, const Overrides& overrides) {
  if (auto* list = shape_cast<ObjectList>(&obj)) {
    // An empty list gets one item of its class, so that the item's rows travel too.
    if (list->Count() == 0 && list->ItemClass()) list->Add(list->ItemClass()->create());
    for (std::size_t i = 0; i < list->Count(); ++i)
      if (Persistent* item = list->Item(i)) SetOtherValues(*item, overrides);
    return;
  }
  if (auto* collection = shape_cast<Collection>(&obj)) {
    if (collection->Count() == 0) collection->Add();
    for (std::size_t i = 0; i < collection->Count(); ++i) SetOtherValues(*collection->Item(i), overrides);
    return;
  }
  for (const PropInfo* p : obj.GetClassInfo().properties()) {
    if (!IsOptionRow(p)) continue;
    if (p->is_class_typed()) {
      Persistent* child = p->get_object(obj);
      ASSERT_NE(child, nullptr) << p->name;
      if (p->kind == PropKind::WideStringList) {
        static_cast<WideStringList*>(child)->Add(u"x" + from_utf8(p->name));
      } else if (p->kind == PropKind::AnsiStringList) {
        static_cast<StringList*>(child)->Add("x" + p->name);
      } else {
        SetOtherValues(*child, overrides);
      }
      continue;
    }
    if (!p->writable() || overrides.apply(p->name, *p, obj)) continue;
    switch (p->kind) {
      case PropKind::Boolean:
        p->set_ordinal(obj, p->get_ordinal(obj) ? 0 : 1);
        break;
      case PropKind::Enumeration: {
        const auto count = static_cast<int64_t>(p->enum_type->identifiers.size());
        p->set_ordinal(obj, (p->get_ordinal(obj) + 1) % count);
        break;
      }
      case PropKind::Set:
        p->set_ordinal(obj, p->get_ordinal(obj) ^ (int64_t{1} << (p->enum_type->identifiers.size() - 1)));
        break;
      case PropKind::Integer:
      case PropKind::Cardinal: {
        const int64_t v = p->get_ordinal(obj);
        p->set_ordinal(obj, v < p->max_value ? v + 1 : v - 1);
        break;
      }
      case PropKind::Float:
        p->set_float(obj, p->get_float(obj) + 1);
        break;
      case PropKind::WideString:
        p->set_wide(obj, p->get_wide(obj) + u"x");
        break;
      case PropKind::AnsiString:
        // The enciphered passwords: set below through their plain form.
        break;
      default:
        ADD_FAILURE() << "no other value for the row " << p->name;
    }
  }
}

std::string ListText(const Persistent& list) {
  std::string text;
  if (auto* wide = shape_cast<WideStringList>(&list)) {
    for (const auto& item : wide->items) text += to_utf8(item.text) + "/" + std::to_string(item.object) + ";";
  } else if (auto* ansi = shape_cast<StringList>(&list)) {
    for (const auto& item : ansi->items) text += item.text + "/" + std::to_string(item.object) + ";";
  }
  return text;
}

// Every readable row below Obj, by path.
void CollectRows(const Persistent& obj, const std::string& path, Rows& rows) {
  if (auto* list = shape_cast<ObjectList>(&obj)) {
    rows[path + ".Count"] = std::to_string(list->Count());
    for (std::size_t i = 0; i < list->Count(); ++i)
      if (const Persistent* item = list->Item(i)) CollectRows(*item, path + "." + std::to_string(i), rows);
    return;
  }
  if (auto* collection = shape_cast<Collection>(&obj)) {
    rows[path + ".Count"] = std::to_string(collection->Count());
    for (std::size_t i = 0; i < collection->Count(); ++i)
      CollectRows(*collection->Item(i), path + "." + std::to_string(i), rows);
    return;
  }
  for (const PropInfo* p : obj.GetClassInfo().properties()) {
    if (!IsOptionRow(p)) continue;
    const std::string name = path + "." + p->name;
    switch (p->kind) {
      case PropKind::Float:
        rows[name] = std::to_string(p->get_float(obj));
        break;
      case PropKind::AnsiString:
        // The stored form of a password differs at every reading (a fresh nonce): what
        // it deciphers to is the value.
        rows[name] = to_utf8(decipher_password(from_utf8(p->get_ansi(obj))));
        break;
      case PropKind::WideString:
        rows[name] = to_utf8(p->get_wide(obj));
        break;
      case PropKind::AnsiStringList:
      case PropKind::WideStringList:
        rows[name] = ListText(*p->get_object(obj));
        break;
      case PropKind::Object:
      case PropKind::Collection:
      case PropKind::ObjectList:
        CollectRows(*p->get_object(obj), name, rows);
        break;
      default:
        rows[name] = std::to_string(p->get_ordinal(obj));
        break;
    }
  }
}

Rows RowsOf(const TOpt& opt) {
  Rows rows;
  CollectRows(opt, "TOpt", rows);
  return rows;
}

// The batch program's sink, which looks at the engine's options when the first stage
// of the conversion begins.
struct EngineWatcher : test::RecordingProgress {
  IBatchEngine* engine = nullptr;
  std::unique_ptr<Rows> seen;
  SinkResult SetStage(int id) override {
    if (!seen && engine) seen = std::make_unique<Rows>(RowsOf(word_engine_options(*engine)));
    return RecordingProgress::SetStage(id);
  }
};

TEST(OptionsReachEngine, EveryOptionOfTheModelIsReadByTheBatchConversion) {
  testing::TempConfigHome home;
  const Overrides overrides{home.folder()};
  TOpt expected;
  SetOtherValues(expected, overrides);
  expected.DocumentPassword = u"open sesame";
  expected.UnprotectPassword = u"unprotect me";
  const Rows defaults = RowsOf(TOpt());
  const Rows wanted = RowsOf(expected);
  // The test itself: every row of a fresh object now has another value.
  for (const auto& [path, value] : defaults) {
    if (path.ends_with(".Count") || path.ends_with(".ObjectVersion")) continue;
    EXPECT_NE(wanted.at(path), value) << path << " kept its default";
  }

  std::string ini;
  WriteProgramOptions(expected, ini, kOptionsSection, true);
  Variant options = Variant::from_bytes(std::vector<std::uint8_t>(ini.begin(), ini.end()));
  const fs::path input = home.folder() / "in.docx";
  test::write_docx({.body = test::para(test::run("Hello"))}, input.string());

  auto app = std::make_shared<word::Application>();
  auto word =
      make_object<HostApplication>(u"Word", kWordApplicationTypeKey, app, std::vector<Guid>{IID_WordApplication});
  auto watcher = std::make_shared<EngineWatcher>();
  HostServices services = word_engine_services();
  services.create_engine = [create = services.create_engine, watcher](com::IDispatch* w) {
    std::unique_ptr<IBatchEngine> engine = create(w);
    watcher->engine = engine.get();
    return engine;
  };
  auto stub = make_object<TBrenvoltaStub>(services);
  ASSERT_EQ(stub->ConnectTo(word.get()), S_OK);
  std::int32_t result = -1;
  ASSERT_EQ(stub->Convert(input.u16string(), (home.folder() / "out.html").u16string(), nullptr, options, watcher,
                          &result),
            S_OK);
  ApplyDebugOptions(TOpt());  // the debug trace of the options above goes off again

  ASSERT_TRUE(watcher->seen) << "the conversion began no stage; result " << result;
  for (const auto& [path, value] : wanted) {
    const auto it = watcher->seen->find(path);
    if (it == watcher->seen->end())
      ADD_FAILURE() << path << " is missing from the engine's options";
    else
      EXPECT_EQ(it->second, value) << path << " did not reach the engine";
  }
  EXPECT_EQ(watcher->seen->size(), wanted.size());
}

}  // namespace
}  // namespace brv
