/*
 * A COM add-in class that forwards Convert and SetAbortRequest to a stub taken from its module,
 * with safe_call turning thrown errors into HRESULTs. register_bridge_classes registers the class
 * with a factory that builds each object around a new TAddInModule constructed from the given stub
 * factory.
 */
#include "x64/brenvolta_64.h"

#include "platform/com/error_info.h"
#include "x64/identities.h"

namespace brv::x64 {

using namespace com;

IBrenvoltaStub* TBrenvolta_64::stub() {
  // Asked of the module once and kept in IDHT; a null answer is asked for again on the next call.
  if (!IDHT) IDHT = ComPtr<IBrenvoltaStub>(static_cast<TAddInModule&>(module()).stub());
  return IDHT.get();
}

HRESULT TBrenvolta_64::Convert(const std::u16string& input_file, const std::u16string& output_file,
                               Variant& options, const std::shared_ptr<IConversionProgress3>& progress,
                               std::int32_t* result) {
  return safe_call(
      [&] {
        // Reported through `result` when no stub exists; otherwise the stub's value replaces it.
        std::int32_t local = 2;
        IBrenvoltaStub* target = stub();
        if (!target) {
          if (result) *result = local;
          throw ComError(E_POINTER, kNotAvailableText);
        }
        ComPtr<IDispatch> self;
        // The add-in's own automation object is passed to the stub; without an add-in instance
        // `self` stays empty.
        if (module().add_in_instance()) module().add_in_instance()->get_Object(self.put());
        auto add_in = query<IAutomationServer>(self.get());
        if (!add_in) throw ComError(E_NOINTERFACE, u"Interface not supported");
        check_hresult(target->Convert(input_file, output_file, add_in.get(), options, progress, &local), target);
        // Written only after check_hresult returns.
        if (result) *result = local;
      },
      u"TBrenvolta_64");
}

HRESULT TBrenvolta_64::SetAbortRequest() {
  return safe_call(
      [&] {
        IBrenvoltaStub* target = stub();
        // As in Convert, a missing stub fails the call with E_POINTER.
        if (!target) throw ComError(E_POINTER, kNotAvailableText);
        check_hresult(target->SetAbortRequest(), target);
      },
      u"TBrenvolta_64");
}

void register_bridge_classes(StubFactory make_stub) {
  // make_stub is captured by value, so each object the factory makes gets its own module built
  // from it.
  register_add_in_class({CLASS_Brenvolta_64, kBridgeProgId, u"Brenvolta64", u"Brenvolta 64-bit", u"Word", 3, 0},
                        [make_stub]() -> ComPtr<IUnknown> {
                          auto object = make_object<TBrenvolta_64>(std::make_unique<TAddInModule>(make_stub));
                          return ComPtr<IUnknown>(object->unknown());
                        });
}

}  // namespace brv::x64
