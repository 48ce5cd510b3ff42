#pragma once
// The headless half of the Word add-in framework. On the library side: the add-in
// object (IDTExtensibility2) created together with its module by the framework's
// factory, and the registration of the add-in under the host's AddIns key. On the
// host side: reading the registered add-ins, loading each, delivering OnConnection
// and start-up completion, and COMAddIns(ProgID).Object.
//
// The host application travels as an automation object. `HostApplication` wraps the
// host's own application object (type-erased) so that the framework does not depend
// on the object model.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/activation.h"
#include "platform/com/addin_ui.h"
#include "platform/com/object.h"
#include "platform/com/registry.h"

namespace brv::com {

// ext_ConnectMode / ext_DisconnectMode values.
inline constexpr std::int32_t ext_cm_AfterStartup = 0;
inline constexpr std::int32_t ext_cm_Startup = 1;
inline constexpr std::int32_t ext_dm_HostShutdown = 0;
inline constexpr std::int32_t ext_dm_UserClosed = 1;

struct IDTExtensibility2 : IDispatch {
  static constexpr Guid iid = make_guid("{B65AD801-ABAF-11D0-BB8B-00A0C90F2744}");
  using base = IDispatch;
  virtual HRESULT OnConnection(IDispatch* application, std::int32_t connect_mode,
                               IDispatch* add_in_instance) = 0;
  virtual HRESULT OnDisconnection(std::int32_t remove_mode) = 0;
  virtual HRESULT OnAddInsUpdate() = 0;
  virtual HRESULT OnStartupComplete() = 0;
  virtual HRESULT OnBeginShutdown() = 0;

 protected:
  ~IDTExtensibility2() = default;
};

// The host's record of one loaded add-in (the Office COMAddIn object).
struct ICOMAddIn : IDispatch {
  static constexpr Guid iid = make_guid("{000C033A-0000-0000-C000-000000000046}");
  using base = IDispatch;
  virtual HRESULT get_ProgId(std::u16string* out) = 0;
  virtual HRESULT get_Description(std::u16string* out) = 0;
  virtual HRESULT get_Connect(bool* out) = 0;
  virtual HRESULT get_Object(IDispatch** out) = 0;
  virtual HRESULT put_Object(IDispatch* object) = 0;

 protected:
  ~ICOMAddIn() = default;
};

// The host application as an automation object: its name, and the host's native
// object behind it, handed out only to a caller that names the same type key.
struct IHostApplication : IDispatch {
  static constexpr Guid iid = make_guid("{6F1D4C2B-3E7A-4B59-9C61-2D8E0A5B7F13}");
  using base = IDispatch;
  virtual HRESULT get_Name(std::u16string* out) = 0;
  virtual HRESULT GetNative(const std::string& type_key, std::shared_ptr<void>* out) = 0;

 protected:
  ~IHostApplication() = default;
};

class HostApplication final : public ComObject<IHostApplication> {
 public:
  // `aliases`: further interface identifiers the application answers to (the
  // identifier the host's own object model gives its application interface).
  HostApplication(std::u16string name, std::string type_key, std::shared_ptr<void> native,
                  std::vector<Guid> aliases = {});
  HRESULT get_Name(std::u16string* out) override;
  HRESULT GetNative(const std::string& type_key, std::shared_ptr<void>* out) override;
  // A further native object the host offers under its own type key (the desktop's
  // services beside Word's application).
  void add_native(std::string type_key, std::shared_ptr<void> native);

 protected:
  void* query_more(const Guid& iid) override;

 private:
  std::u16string name_;
  std::vector<std::pair<std::string, std::shared_ptr<void>>> natives_;
  std::vector<Guid> aliases_;
};

// The native application behind an automation object, or null when it is not one of
// ours or holds another type.
template <typename T, typename U>
std::shared_ptr<T> native_application(U* application, const std::string& type_key) {
  auto host = query<IHostApplication>(application);
  std::shared_ptr<void> native;
  if (!host || failed(host->GetNative(type_key, &native))) return nullptr;
  return std::static_pointer_cast<T>(native);
}

// ---- Library side ----

class AddInObjectBase;

// The add-in module (TadxCOMAddInModule): settings and event handlers of one add-in.
class AddInModule {
 public:
  virtual ~AddInModule() = default;

  std::u16string add_in_name;
  std::u16string description;

  // Word's application while connected (empty before OnConnection and after OnDisconnection).
  IDispatch* host_application() const { return application_.get(); }
  // The host's COMAddIn of this add-in; its Object is the add-in object.
  ICOMAddIn* add_in_instance() const { return instance_.get(); }
  // The add-in object that owns this module.
  AddInObjectBase* add_in_object() const { return owner_; }
  // The ribbon tabs, menus and command bars the module puts into the host.
  AddInUserInterface& user_interface() const { return *ui_; }
  const std::shared_ptr<AddInUserInterface>& shared_user_interface() const { return ui_; }

  // Events, in the order they come: created with the add-in object; connected;
  // host start-up complete (at once when connected after start-up); host shutting
  // down; disconnected; destroyed with the add-in object.
  virtual void on_create() {}
  virtual void on_add_in_initialize() {}
  virtual void on_startup_complete() {}
  virtual void on_begin_shutdown() {}
  virtual void on_add_in_finalize() {}
  virtual void on_destroy() {}

 private:
  friend class AddInObjectBase;
  AddInObjectBase* owner_ = nullptr;
  ComPtr<IDispatch> application_;
  ComPtr<ICOMAddIn> instance_;
  std::shared_ptr<AddInUserInterface> ui_ = std::make_shared<AddInUserInterface>();
};

// The shared behaviour of add-in objects; a concrete add-in object derives from
// AddInObject<its interfaces...>.
class AddInObjectBase {
 public:
  AddInModule& module() const { return *module_; }

 protected:
  explicit AddInObjectBase(std::unique_ptr<AddInModule> module);
  ~AddInObjectBase();
  AddInObjectBase(const AddInObjectBase&) = delete;
  AddInObjectBase& operator=(const AddInObjectBase&) = delete;

  HRESULT connect(IDispatch* self, IDispatch* application, std::int32_t mode, IDispatch* instance);
  HRESULT disconnect();
  HRESULT startup_complete();
  HRESULT begin_shutdown();

 private:
  std::unique_ptr<AddInModule> module_;
  bool connected_ = false;
  bool startup_done_ = false;
};

template <Interface... Is>
class AddInObject : public ComObject<IDTExtensibility2, IAddInUserInterface, Is...>, public AddInObjectBase {
 public:
  explicit AddInObject(std::unique_ptr<AddInModule> module) : AddInObjectBase(std::move(module)) {}

  HRESULT OnConnection(IDispatch* application, std::int32_t mode, IDispatch* instance) override {
    return connect(static_cast<IDTExtensibility2*>(this), application, mode, instance);
  }
  HRESULT OnDisconnection(std::int32_t) override { return disconnect(); }
  HRESULT OnAddInsUpdate() override { return S_OK; }
  HRESULT OnStartupComplete() override { return startup_complete(); }
  HRESULT OnBeginShutdown() override { return begin_shutdown(); }
  HRESULT GetUserInterface(std::shared_ptr<AddInUserInterface>* out) override {
    if (!out) return E_POINTER;
    *out = module().shared_user_interface();
    return S_OK;
  }
};

struct AddInClass {
  Guid clsid;
  std::u16string prog_id;
  std::u16string friendly_name;
  std::u16string description;
  std::u16string host_app = u"Word";
  int load_behavior = 3;
  int command_line_safe = 0;
};

// Registers an add-in class with this library's server (TadxFactory): `create` makes
// the add-in object together with its module; DllRegisterServer also writes the
// host's add-in key.
void register_add_in_class(const AddInClass& c, ObjectCreator create);

template <typename TObject, typename TModule>
void register_add_in_class(const AddInClass& c) {
  register_add_in_class(c, []() -> ComPtr<IUnknown> {
    auto object = make_object<TObject>(std::make_unique<TModule>());
    return ComPtr<IUnknown>(object->unknown());
  });
}

// ---- Host side ----

class AddInHost {
 public:
  struct LoadFailure {
    std::u16string prog_id;
    HRESULT code;
    std::u16string message;
  };

  AddInHost(std::u16string host_app, ComPtr<IDispatch> application);
  ~AddInHost();
  AddInHost(const AddInHost&) = delete;
  AddInHost& operator=(const AddInHost&) = delete;

  // Connects every registered add-in that loads at start-up (LoadBehavior bit 2); one
  // add-in that fails does not stop the others.
  std::vector<LoadFailure> load_registered();
  // Connects one add-in by its ProgID; throws ComError on failure.
  void load(std::u16string_view prog_id);
  // OnStartupComplete to every connected add-in (later connections get it at once);
  // the add-ins whose start-up failed, with their messages.
  std::vector<LoadFailure> startup_complete();
  // OnBeginShutdown and OnDisconnection to every add-in, then releases them.
  void shutdown();

  // COMAddIns(ProgID); empty when none is loaded under that ProgID.
  ComPtr<ICOMAddIn> com_add_in(std::u16string_view prog_id) const;
  // COMAddIns(ProgID).Object.
  ComPtr<IDispatch> add_in_object(std::u16string_view prog_id) const;

  // The user interface each connected add-in describes, in loading order (add-ins
  // without one are left out).
  struct LoadedInterface {
    std::u16string prog_id;
    std::shared_ptr<AddInUserInterface> ui;
  };
  std::vector<LoadedInterface> user_interfaces() const;
  // ProgIDs of the connected add-ins, in loading order.
  std::vector<std::u16string> loaded() const;
  // Called with each add-in's ProgID right after it connected and right before it is
  // disconnected, so that a host shows and drops its user interface in step.
  std::function<void(std::u16string_view)> on_connected;
  std::function<void(std::u16string_view)> on_disconnecting;

 private:
  struct Loaded;
  std::u16string host_app_;
  ComPtr<IDispatch> application_;
  std::vector<std::unique_ptr<Loaded>> loaded_;
  bool started_ = false;
};

}  // namespace brv::com
