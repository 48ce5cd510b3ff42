/*
 * Stands in for the host's COMAddIn entry: it reports its prog id, an empty description and a
 * connected state. It keeps whatever object the add-in stores through put_Object and returns it
 * from get_Object until `drop` releases it.
 */
#pragma once
// The host's record of one add-in (COMAddIn), holding the add-in object once connected.
#include <string>

#include "platform/com/addin_framework.h"

namespace brv::test {

class FakeComAddIn final : public com::ComObject<com::ICOMAddIn> {
 public:
  explicit FakeComAddIn(std::u16string prog_id) : prog_id_(std::move(prog_id)) {}
  com::HRESULT get_ProgId(std::u16string* out) override { return *out = prog_id_, com::S_OK; }
  com::HRESULT get_Description(std::u16string* out) override { return out->clear(), com::S_OK; }
  com::HRESULT get_Connect(bool* out) override { return *out = true, com::S_OK; }
  // The temporary ComPtr's reference is detached into *out, so the caller takes over that
  // reference.
  com::HRESULT get_Object(com::IDispatch** out) override {
    *out = com::ComPtr<com::IDispatch>(object_).detach();
    return com::S_OK;
  }
  com::HRESULT put_Object(com::IDispatch* object) override {
    object_ = com::ComPtr<com::IDispatch>(object);
    return com::S_OK;
  }
  // Releases the stored object, so the add-in is no longer reachable through this record.
  void drop() { object_.reset(); }

 private:
  std::u16string prog_id_;
  com::ComPtr<com::IDispatch> object_;
};

}  // namespace brv::test
