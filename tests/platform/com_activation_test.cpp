/*
 * Tests in-process activation end to end, with a test plugin library loaded by ComLibrary::load
 * that registers its own classes into the class registry. Each test creates a fresh
 * TempConfigHome, so the registry starts empty and register_server must run before any activation.
 * ProgID lookup, CoCreateInstance, CoGetClassObject and create_instance then resolve through that
 * registry into the library's exports. The tests also follow the library's unload accounting
 * through can_unload_now, error information and variants crossing the library boundary, failed
 * library loads, and an AddInHost that connects registered add-ins for a host name and drives
 * their lifecycle events.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "com_temp_config.h"
#include "platform/com/activation.h"
#include "platform/com/addin_framework.h"
#include "plugin/plugin_interfaces.h"

namespace brv::com {
namespace {

using testing::IAddInProbe;
using testing::ICalculator;
using testing::kAddInClsid;
using testing::kAddInProgId;
using testing::kCalcClsid;
using testing::kCalcProgId;

// Loads the test plugin from its absolute build-time path. A later test shows that repeated loads
// return the same ComLibrary, so the counts behind can_unload_now are shared by every call here.
std::shared_ptr<ComLibrary> plugin() { return ComLibrary::load(BRV_TEST_PLUGIN); }

TEST(ComActivation, CreatesByProgIdThroughTheRegisteredLibrary) {
  testing::TempConfigHome home;
  Guid clsid;
  // The fresh registry knows nothing yet: ProgID lookup fails with CO_E_CLASSSTRING, and creation
  // by CLSID fails with REGDB_E_CLASSNOTREG.
  EXPECT_EQ(CLSIDFromProgID(kCalcProgId, &clsid), CO_E_CLASSSTRING);
  ComPtr<ICalculator> calc;
  EXPECT_EQ(CoCreateInstance(kCalcClsid, nullptr, CLSCTX_SERVER, ICalculator::iid, calc.put_void()),
            REGDB_E_CLASSNOTREG);
  try {
    create_instance<ICalculator>(kCalcProgId);
    FAIL() << "created an unregistered class";
  } catch (const ComError& e) {
    // create_instance turns the failed ProgID lookup into a ComError whose message quotes the
    // ProgID.
    EXPECT_EQ(e.message(), u"Invalid class string, ProgID: \"brvtest.Calculator\"");
  }

  // The library registers itself through its export.
  ASSERT_EQ(plugin()->register_server(), S_OK);
  // Only after register_server does the ProgID resolve to kCalcClsid, so activation by ProgID
  // depends on that registration.
  ASSERT_EQ(CLSIDFromProgID(kCalcProgId, &clsid), S_OK);
  EXPECT_EQ(clsid, kCalcClsid);

  calc = create_instance<ICalculator>(kCalcProgId);
  ASSERT_TRUE(calc);
  std::int32_t sum = 0;
  EXPECT_EQ(calc->Add(2, 40, &sum), S_OK);
  EXPECT_EQ(sum, 42);

  // The library keeps objects alive until the last reference goes.
  EXPECT_EQ(plugin()->can_unload_now(), S_FALSE);
  calc.reset();
  EXPECT_EQ(plugin()->can_unload_now(), S_OK);

  ComPtr<IClassFactory> factory;
  ASSERT_EQ(CoGetClassObject(kCalcClsid, CLSCTX_INPROC_SERVER, IClassFactory::iid, factory.put_void()), S_OK);
  // A server lock counts on its own, apart from objects. The library stays busy after the factory
  // is released, and it is free again only after LockServer(false) and a second release.
  EXPECT_EQ(factory->LockServer(true), S_OK);
  factory.reset();
  EXPECT_EQ(plugin()->can_unload_now(), S_FALSE);
  ASSERT_EQ(CoGetClassObject(kCalcClsid, CLSCTX_INPROC_SERVER, IClassFactory::iid, factory.put_void()), S_OK);
  factory->LockServer(false);
  factory.reset();
  EXPECT_EQ(plugin()->can_unload_now(), S_OK);

  // Unknown classes and interfaces, aggregation and an impossible context.
  ComPtr<IUnknown> unknown;
  // The library's own export answers an unknown CLSID with CLASS_E_CLASSNOTAVAILABLE.
  EXPECT_EQ(plugin()->get_class_object(make_guid("{AAAAAAAA-0000-0000-0000-000000000009}"),
                                       IClassFactory::iid, unknown.put_void()),
            CLASS_E_CLASSNOTAVAILABLE);
  // A known class asked for an interface it lacks yields E_NOINTERFACE, not a registration error.
  EXPECT_EQ(CoCreateInstance(kCalcClsid, nullptr, CLSCTX_SERVER, IAddInProbe::iid, unknown.put_void()),
            E_NOINTERFACE);
  // The class is registered, yet with this context value creation reports REGDB_E_CLASSNOTREG.
  EXPECT_EQ(CoCreateInstance(kCalcClsid, nullptr, 0x10, ICalculator::iid, unknown.put_void()),
            REGDB_E_CLASSNOTREG);

  // unregister_server removes the ProgID mapping again, leaving the registry as the test found it.
  ASSERT_EQ(plugin()->unregister_server(), S_OK);
  EXPECT_EQ(CLSIDFromProgID(kCalcProgId, &clsid), CO_E_CLASSSTRING);
}

TEST(ComActivation, ErrorsAndVariantsCrossTheLibraryBoundary) {
  testing::TempConfigHome home;
  ASSERT_EQ(plugin()->register_server(), S_OK);
  auto calc = create_instance<ICalculator>(kCalcClsid);

  // The message thrown inside the library reaches the caller as error information.
  try {
    // Fail returns E_UNEXPECTED. Because check_hresult is given the callee object, it reads the
    // error information set inside the library and rethrows it with that message.
    check_hresult(calc->Fail(u"Unable to open input file"), calc.get());
    FAIL() << "no exception";
  } catch (const ComError& e) {
    EXPECT_EQ(e.code(), E_UNEXPECTED);
    EXPECT_EQ(e.message(), u"Unable to open input file");
  }

  const std::uint8_t bytes[] = {1, 2, 3, 4, 5};
  // CountBytes takes the variant in and out. After the call, the first byte of v's array is 5, the
  // number of bytes passed in.
  Variant v = Variant::from_bytes(bytes);
  ASSERT_EQ(calc->CountBytes(v), S_OK);
  ASSERT_NE(v.array(), nullptr);
  EXPECT_EQ(v.array()->bytes()[0], 5);
  Variant wrong = Variant::from_i4(1);
  // A non-array variant is refused with DISP_E_TYPEMISMATCH.
  EXPECT_EQ(calc->CountBytes(wrong), DISP_E_TYPEMISMATCH);
}

TEST(ComActivation, LoadsOnlyRealLibrariesFromAbsolutePaths) {
  testing::TempConfigHome home;
  const auto text_file = home.folder() / "not-a-library.so";
  std::ofstream(text_file) << "hello";
  struct Case {
    std::filesystem::path path;
    HRESULT code;
  };
  // A bare file name, a missing absolute path and a file that is not a library all fail with the
  // same CO_E_DLLNOTFOUND.
  for (const auto& c : {Case{"libbrv_test_plugin.so", CO_E_DLLNOTFOUND},
                        Case{home.folder() / "missing.so", CO_E_DLLNOTFOUND},
                        Case{text_file, CO_E_DLLNOTFOUND}}) {
    try {
      ComLibrary::load(c.path);
      FAIL() << c.path;
    } catch (const ComError& e) {
      EXPECT_EQ(e.code(), c.code) << c.path;
    }
  }
  // Loading twice gives the same library.
  EXPECT_EQ(plugin().get(), plugin().get());

  // A registry entry whose library has gone fails cleanly.
  std::filesystem::copy_file(BRV_TEST_PLUGIN, home.folder() / "copy.so");
  // register_class checks that the library file exists, so the copy is registered first and
  // removed afterwards. This leaves an entry whose library is gone, and activation then reports
  // CO_E_DLLNOTFOUND.
  ClassRegistry::open_default().register_class(
      {kCalcClsid, kCalcProgId, (home.folder() / "copy.so").string(), u"", u""});
  std::filesystem::remove(home.folder() / "copy.so");
  ComPtr<ICalculator> calc;
  EXPECT_EQ(CoCreateInstance(kCalcClsid, nullptr, CLSCTX_SERVER, ICalculator::iid, calc.put_void()),
            CO_E_DLLNOTFOUND);
}

TEST(ComAddInHost, LoadsRegisteredAddInsAndDeliversTheirEvents) {
  testing::TempConfigHome home;
  ASSERT_EQ(plugin()->register_server(), S_OK);
  // register_server also writes one add-in entry under the host name "Word", with load behavior 3.
  auto registered = ClassRegistry::open_default().add_ins(u"Word");
  ASSERT_EQ(registered.size(), 1u);
  EXPECT_EQ(registered[0].prog_id, kAddInProgId);
  EXPECT_EQ(registered[0].load_behavior, 3);

  struct Native {
    int documents = 7;
  };
  auto native = std::make_shared<Native>();
  const Guid app_iid = make_guid("{00020970-0000-0000-C000-000000000046}");
  // HostApplication keeps the native object under the key "Native". native_application returns it
  // only for that key, and the application answers QueryInterface for the extra IIDs it is given.
  auto app = make_object<HostApplication>(u"Word", "Native", native, std::vector<Guid>{app_iid});
  EXPECT_EQ(native_application<Native>(app.get(), "Native")->documents, 7);
  EXPECT_FALSE(native_application<Native>(app.get(), "Other"));
  ComPtr<IUnknown> alias;
  EXPECT_EQ(app->QueryInterface(app_iid, alias.put_void()), S_OK);

  const auto objects_before = plugin()->can_unload_now();
  EXPECT_EQ(objects_before, S_OK);
  {
    // load_registered returns only the add-ins that failed, so an empty result means the one
    // registered add-in connected. Connecting logs create and initialize in the probe.
    AddInHost host(u"Word", ComPtr<IDispatch>(app.get()));
    EXPECT_TRUE(host.load_registered().empty());
    auto probe = host.add_in_object(kAddInProgId).query<IAddInProbe>();
    ASSERT_TRUE(probe);
    std::u16string events, name;
    probe->GetEvents(&events);
    EXPECT_EQ(events, u"create;initialize;");
    probe->GetHostName(&name);
    EXPECT_EQ(name, u"Word");

    // Calling startup_complete twice adds the startup events only once.
    host.startup_complete();
    host.startup_complete();  // only once
    probe->GetEvents(&events);
    EXPECT_EQ(events, u"create;initialize;startup;self;");

    auto record = host.com_add_in(u"BRVTEST.addin");
    ASSERT_TRUE(record);
    bool connected = false;
    record->get_Connect(&connected);
    EXPECT_TRUE(connected);
    EXPECT_FALSE(host.com_add_in(u"other.AddIn"));
    EXPECT_FALSE(host.add_in_object(u"other.AddIn"));

    // shutdown logs shutdown and finalize and drops the add-in's record.
    host.shutdown();
    probe->GetEvents(&events);
    EXPECT_EQ(events, u"create;initialize;startup;self;shutdown;finalize;");
    EXPECT_FALSE(host.com_add_in(kAddInProgId));
  }
  // Nothing holds the add-in any more.
  EXPECT_EQ(plugin()->can_unload_now(), S_OK);
}

TEST(ComAddInHost, ReportsAnAddInThatCannotLoadAndGoesOn) {
  testing::TempConfigHome home;
  ASSERT_EQ(plugin()->register_server(), S_OK);
  // Both entries name ProgIDs with no registered class. Only gone.AddIn, with load behavior 3, is
  // reported, so the entry with behavior 0 is not loaded at all.
  ClassRegistry::open_default().register_add_in(u"Word", {u"gone.AddIn", u"Gone", u"", 3, 0});
  ClassRegistry::open_default().register_add_in(u"Word", {u"manual.AddIn", u"Manual", u"", 0, 0});
  AddInHost host(u"Word", nullptr);
  // Start-up is completed before the add-ins load, so an add-in connected afterwards receives its
  // startup events at once.
  host.startup_complete();
  auto failures = host.load_registered();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].prog_id, u"gone.AddIn");
  EXPECT_EQ(failures[0].code, CO_E_CLASSSTRING);
  // Connected after start-up: start-up completion comes at once.
  auto probe = host.add_in_object(kAddInProgId).query<IAddInProbe>();
  ASSERT_TRUE(probe);
  std::u16string events;
  probe->GetEvents(&events);
  EXPECT_EQ(events, u"create;initialize;startup;self;");
}

}  // namespace
}  // namespace brv::com
