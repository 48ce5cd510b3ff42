#pragma once
// The interfaces shared with the batch program's type library: the add-in objects'
// IAutomationServer and the progress sink IConversionProgress3, which the batch
// program and the local progress window both implement.
#include <cstdint>
#include <string>

#include "platform/com/unknown.h"
#include "platform/com/variant.h"

namespace brv::com {

struct IConversionProgress3;

struct IAutomationServer : IDispatch {
  static constexpr Guid iid = make_guid("{F2C61300-B44F-45E4-A99B-21B6CA2E7704}");
  using base = IDispatch;
  // `options`: on entry INI text (section "OPTIONS") in a byte array; on return the
  // statistics (section "STATISTICS") in a new byte array.
  virtual HRESULT Convert(const std::u16string& input_file, const std::u16string& output_file,
                          Variant& options, IConversionProgress3* progress, std::int32_t* result) = 0;
  virtual HRESULT SetAbortRequest() = 0;

 protected:
  ~IAutomationServer() = default;
};

struct IConversionProgress3 : IDispatch {
  static constexpr Guid iid = make_guid("{F89BE28D-AA01-49E5-9E92-EF9CC00D29E5}");
  using base = IDispatch;
  virtual HRESULT SetStage(std::int32_t id) = 0;
  virtual HRESULT SetStagePosition(float percent) = 0;
  virtual HRESULT SetActionText(const std::u16string& text) = 0;
  virtual HRESULT SetInputFileName(const std::u16string& name) = 0;
  virtual HRESULT SetOutputFileName(const std::u16string& name) = 0;
  // Arrays of wide strings, singles and integers.
  virtual HRESULT DefineStages(const Variant& names, const Variant& weights, const Variant& ids) = 0;
  virtual HRESULT BeginProgress(bool modal) = 0;
  virtual HRESULT EndProgress() = 0;
  virtual HRESULT IsAbortRequested(bool* value) = 0;
  virtual HRESULT get_HeaderText(std::u16string* out) = 0;
  virtual HRESULT put_HeaderText(const std::u16string& text) = 0;
  virtual HRESULT get_BatchMode(bool* out) = 0;
  virtual HRESULT put_BatchMode(bool value) = 0;
  virtual HRESULT get_AutomationServer(IAutomationServer** out) = 0;
  virtual HRESULT put_AutomationServer(IAutomationServer* server) = 0;
  virtual HRESULT AskQuestion(const std::u16string& text, std::int32_t* answer) = 0;
  virtual HRESULT get_ItemCount(std::int32_t* out) = 0;
  virtual HRESULT put_ItemCount(std::int32_t value) = 0;
  virtual HRESULT get_CurrentItem(std::int32_t* out) = 0;
  virtual HRESULT put_CurrentItem(std::int32_t value) = 0;

 protected:
  ~IConversionProgress3() = default;
};

}  // namespace brv::com
