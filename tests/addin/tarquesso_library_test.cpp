// libtarquesso.so reached only as a host reaches it: through its exports, the class
// registry and the add-in framework.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>

#include "addin/brenvolta_stub.h"
#include "addin/interfaces/identities.h"
#include "addin/tarquesso_server.h"
#include "com_temp_config.h"
#include "platform/com/activation.h"
#include "platform/com/addin_framework.h"
#include "platform/strings.h"

namespace brv {
namespace {

using namespace com;

std::shared_ptr<ComLibrary> library() { return ComLibrary::load(TARQUESSO_LIBRARY); }

// Reads the variant's array as little-endian UTF-16 code units from byte 0 and drops an odd
// trailing byte. A variant that holds no array gives an empty string.
std::u16string text_of(const Variant& v) {
  std::u16string out;
  if (const SafeArray* a = v.array()) {
    auto b = a->bytes();
    for (std::size_t i = 0; i + 1 < b.size(); i += 2) out += static_cast<char16_t>(b[i] | (b[i + 1] << 8));
  }
  return out;
}

// The options are a fixed byte array passed as a variant's bytes. The converts below also return
// their result text in this same variant.
Variant options_bytes() {
  const std::uint8_t bytes[] = {0xFF, 0xFE, '[', 0, 'O', 0, ']', 0};
  return Variant::from_bytes(bytes);
}

// Registration must map both prog ids to their class ids and add exactly one Word add-in entry,
// with load behavior 3 and command_line_safe 0. Unregistering must remove both prog ids and that
// entry again.
TEST(TarquessoLibrary, RegistersItsClassesAndTheWordAddIn) {
  com::testing::TempConfigHome home;
  ASSERT_EQ(library()->register_server(), S_OK);
  ClassRegistry registry = ClassRegistry::open_default();
  EXPECT_EQ(registry.find_prog_id(kServerProgId), CLASS_tarquesso_server);
  EXPECT_EQ(registry.find_prog_id(kStubProgId), CLASS_TBrenvoltaStub);
  auto add_ins = registry.add_ins(u"Word");
  ASSERT_EQ(add_ins.size(), 1u);
  EXPECT_EQ(add_ins[0].prog_id, kServerProgId);
  EXPECT_EQ(add_ins[0].load_behavior, 3);
  EXPECT_EQ(add_ins[0].command_line_safe, 0);

  ASSERT_EQ(library()->unregister_server(), S_OK);
  EXPECT_FALSE(registry.find_prog_id(kServerProgId));
  EXPECT_FALSE(registry.find_prog_id(kStubProgId));
  EXPECT_TRUE(registry.add_ins(u"Word").empty());
}

TEST(TarquessoLibrary, BatchConvertThroughTheLoadedAddIn) {
  com::testing::TempConfigHome home;
  ASSERT_EQ(library()->register_server(), S_OK);
  // The host application only claims the Word application interface id. The converts below
  // therefore reach the add-in but cannot open a document.
  auto word = make_object<HostApplication>(u"Word", "none", nullptr, std::vector<Guid>{IID_WordApplication});
  {
    AddInHost host(u"Word", ComPtr<IDispatch>(word.get()));
    // An empty answer from load_registered is expected when the registered add-in loads.
    // startup_complete then runs before the add-in object is asked for.
    ASSERT_TRUE(host.load_registered().empty());
    host.startup_complete();
    auto server = host.add_in_object(kServerProgId).query<IAutomationServer>();
    ASSERT_TRUE(server);

    // An integer where the options belong is refused inside the call: the HRESULT is still S_OK,
    // the result is 1, and the variant is replaced by report text whose spaces are written as
    // %0020.
    Variant invalid = Variant::from_i4(3);
    std::int32_t result = -1;
    EXPECT_EQ(server->Convert(u"/in/a.docx", u"/out/a.html", invalid, nullptr, &result), S_OK);
    EXPECT_EQ(result, 1);
    EXPECT_NE(text_of(invalid).find(u"Invalid%0020COM%0020arguments"), std::u16string::npos);

    // A host whose Word is not the object model's: a clear failure, statistics included.
    Variant options = options_bytes();
    EXPECT_EQ(server->Convert(u"/in/a.docx", u"/out/a.html", options, nullptr, &result), S_OK);
    EXPECT_EQ(result, 1);
    EXPECT_NE(text_of(options).find(u"Unable%0020to%0020open%0020input%0020file%0020/in/a.docx"), std::u16string::npos)
        << to_utf8(text_of(options));
    EXPECT_EQ(server->SetAbortRequest(), S_OK);
  }
  // The host's scope has ended before this point. can_unload_now answering S_OK shows the library
  // holds no live objects after the host let go of the add-in.
  EXPECT_EQ(library()->can_unload_now(), S_OK);
}

// Before ConnectTo, Convert returns a failing HRESULT with result 2, and check_hresult turns it
// into a ComError carrying the stub's message. After ConnectTo, the call itself succeeds and only
// the conversion fails, with result 1.
TEST(TarquessoLibrary, StubCreatedByProgIdNeedsWordFirst) {
  com::testing::TempConfigHome home;
  ASSERT_EQ(library()->register_server(), S_OK);
  auto stub = create_instance<IBrenvoltaStub>(kStubProgId);
  ASSERT_TRUE(stub);
  Variant options = options_bytes();
  std::int32_t result = -1;
  const HRESULT hr = stub->Convert(u"/in/a.docx", u"", nullptr, options, nullptr, &result);
  EXPECT_TRUE(failed(hr));
  EXPECT_EQ(result, 2);
  try {
    check_hresult(hr, stub.get());
    FAIL() << "no exception";
  } catch (const ComError& e) {
    EXPECT_EQ(e.message(), u"Word is not connected (ConnectTo has not run)");
  }
  // The commands that work on Word's documents fail the same way before ConnectTo.
  EXPECT_EQ(stub->InsertFilenameMarker(), E_FAIL);

  auto word = make_object<HostApplication>(u"Word", "none", nullptr, std::vector<Guid>{IID_WordApplication});
  EXPECT_EQ(stub->ConnectTo(word.get()), S_OK);
  EXPECT_EQ(stub->Convert(u"/in/a.docx", u"", nullptr, options, nullptr, &result), S_OK);
  EXPECT_EQ(result, 1);
}

TEST(TarquessoLibrary, IsModule64BitTellsPeImagesApart) {
  com::testing::TempConfigHome home;
  void* handle = ::dlopen(TARQUESSO_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr);
  using Fn = std::int32_t (*)(const char16_t*);
  using Fn2 = std::int32_t (*)(const char16_t*, std::int32_t);
  // Both exports are looked up by name, because a host reaches them only through the loaded
  // library's symbol table.
  auto is64 = reinterpret_cast<Fn>(::dlsym(handle, "IsModule64BitW"));
  auto is64_2 = reinterpret_cast<Fn2>(::dlsym(handle, "IsModule64BitW2"));
  ASSERT_TRUE(is64 && is64_2);

  // Writes a 0x200-byte file following the PE layout: MZ at 0, the field at 0x3C pointing to a PE
  // signature at 0x80, and the optional-header magic 24 bytes after that signature.
  auto image = [&](const char* name, std::uint16_t magic) {
    std::vector<char> bytes(0x200, 0);
    bytes[0] = 'M';
    bytes[1] = 'Z';
    bytes[0x3C] = static_cast<char>(0x80);
    bytes[0x80] = 'P';
    bytes[0x81] = 'E';
    bytes[0x80 + 24] = static_cast<char>(magic & 0xFF);
    bytes[0x80 + 25] = static_cast<char>(magic >> 8);
    const auto path = home.folder() / name;
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path.u16string();
  };
  const std::u16string pe64 = image("a64.dll", 0x20B), pe32 = image("a32.dll", 0x10B);
  const auto text = home.folder() / "text.txt";
  std::ofstream(text) << "MZ but nothing else";
  // -1 answers 64-bit. The second export gives the same answer here, whatever its extra 123
  // argument.
  EXPECT_EQ(is64(pe64.c_str()), -1);
  EXPECT_EQ(is64_2(pe64.c_str(), 123), -1);
  EXPECT_EQ(is64(pe32.c_str()), 0);
  // Every other input answers 0: a 32-bit image, a file with MZ but no PE header, a missing path,
  // a null pointer, and the library itself, which has no PE header.
  EXPECT_EQ(is64(text.u16string().c_str()), 0);
  EXPECT_EQ(is64(u"/no/such/file.dll"), 0);
  EXPECT_EQ(is64(nullptr), 0);
  // Widens each byte of the path literal into a char16_t. The sizeof minus 1 leaves out the
  // literal's terminating NUL.
  EXPECT_EQ(is64(std::u16string(TARQUESSO_LIBRARY, TARQUESSO_LIBRARY + sizeof(TARQUESSO_LIBRARY) - 1).c_str()), 0);
  ::dlclose(handle);
}

}  // namespace
}  // namespace brv
