#include "platform/com/addin_framework.h"

#include "platform/strings.h"
#include "platform/debug_output.h"

namespace brv::com {

HostApplication::HostApplication(std::u16string name, std::string type_key,
                                 std::shared_ptr<void> native, std::vector<Guid> aliases)
    : name_(std::move(name)), aliases_(std::move(aliases)) {
  natives_.emplace_back(std::move(type_key), std::move(native));
}

void HostApplication::add_native(std::string type_key, std::shared_ptr<void> native) {
  natives_.emplace_back(std::move(type_key), std::move(native));
}

HRESULT HostApplication::get_Name(std::u16string* out) {
  if (!out) return E_POINTER;
  *out = name_;
  return S_OK;
}

HRESULT HostApplication::GetNative(const std::string& type_key, std::shared_ptr<void>* out) {
  if (!out) return E_POINTER;
  for (const auto& [key, native] : natives_) {
    if (key == type_key && native) {
      *out = native;
      return S_OK;
    }
  }
  return E_NOINTERFACE;
}

void* HostApplication::query_more(const Guid& iid) {
  for (const auto& alias : aliases_) {
    if (alias == iid) return static_cast<IHostApplication*>(this);
  }
  return nullptr;
}

// ---- Library side ----

AddInObjectBase::AddInObjectBase(std::unique_ptr<AddInModule> module) : module_(std::move(module)) {
  module_->owner_ = this;
  module_->on_create();
}

AddInObjectBase::~AddInObjectBase() {
  // Destructors must not throw; a failing handler is the module's own business here.
  try {
    if (connected_) disconnect();
    module_->on_destroy();
  } catch (const std::exception& e) {
    debug_output_error("Add-in object not disconnected cleanly", e);
  } catch (...) {
    debug_output("Add-in object not disconnected cleanly: not a standard exception");
  }
}

HRESULT AddInObjectBase::connect(IDispatch* self, IDispatch* application, std::int32_t mode,
                                 IDispatch* instance) {
  return safe_call([&] {
    module_->application_ = ComPtr<IDispatch>(application);
    module_->instance_ = query<ICOMAddIn>(instance);
    if (module_->instance_) check_hresult(module_->instance_->put_Object(self));
    connected_ = true;
    module_->on_add_in_initialize();
    // Loaded after the host had started: the start-up is complete already.
    if (mode == ext_cm_AfterStartup) {
      startup_done_ = true;
      module_->on_startup_complete();
    }
  });
}

HRESULT AddInObjectBase::disconnect() {
  return safe_call([&] {
    if (!connected_) return;
    connected_ = false;
    try {
      module_->on_add_in_finalize();
    } catch (...) {
      module_->application_.reset();
      module_->instance_.reset();
      throw;
    }
    module_->application_.reset();
    module_->instance_.reset();
  });
}

HRESULT AddInObjectBase::startup_complete() {
  return safe_call([&] {
    if (!connected_ || startup_done_) return;
    startup_done_ = true;
    module_->on_startup_complete();
  });
}

HRESULT AddInObjectBase::begin_shutdown() {
  return safe_call([&] {
    if (connected_) module_->on_begin_shutdown();
  });
}

void register_add_in_class(const AddInClass& c, ObjectCreator create) {
  ServerModule::instance().add_class({c.clsid, c.prog_id, c.description, u"Apartment", std::move(create)});
  ServerModule::instance().add_registration_hook([c](ClassRegistry& registry, bool registering) {
    if (registering) {
      registry.register_add_in(c.host_app, {c.prog_id, c.friendly_name, c.description,
                                            c.load_behavior, c.command_line_safe});
    } else {
      registry.unregister_add_in(c.host_app, c.prog_id);
    }
  });
}

// ---- Host side ----

namespace {

class COMAddIn final : public ComObject<ICOMAddIn> {
 public:
  COMAddIn(std::u16string prog_id, std::u16string description)
      : prog_id_(std::move(prog_id)), description_(std::move(description)) {}
  HRESULT get_ProgId(std::u16string* out) override {
    if (!out) return E_POINTER;
    *out = prog_id_;
    return S_OK;
  }
  HRESULT get_Description(std::u16string* out) override {
    if (!out) return E_POINTER;
    *out = description_;
    return S_OK;
  }
  HRESULT get_Connect(bool* out) override {
    if (!out) return E_POINTER;
    *out = connected;
    return S_OK;
  }
  HRESULT get_Object(IDispatch** out) override {
    if (!out) return E_POINTER;
    *out = ComPtr<IDispatch>(object_).detach();
    return S_OK;
  }
  HRESULT put_Object(IDispatch* object) override {
    object_ = ComPtr<IDispatch>(object);
    return S_OK;
  }
  void drop_object() { object_.reset(); }

  bool connected = false;

 private:
  std::u16string prog_id_, description_;
  ComPtr<IDispatch> object_;
};

}  // namespace

struct AddInHost::Loaded {
  ComPtr<COMAddIn> record;
  ComPtr<IDTExtensibility2> add_in;
};

AddInHost::AddInHost(std::u16string host_app, ComPtr<IDispatch> application)
    : host_app_(std::move(host_app)), application_(std::move(application)) {}

AddInHost::~AddInHost() { shutdown(); }

std::vector<AddInHost::LoadFailure> AddInHost::load_registered() {
  std::vector<LoadFailure> failures;
  std::vector<AddInRecord> records;
  try {
    records = ClassRegistry::open_default().add_ins(host_app_);
  } catch (const ComError& e) {
    failures.push_back({u"", e.code(), e.message()});
    return failures;
  }
  for (const auto& r : records) {
    if (!(r.load_behavior & 2)) continue;
    try {
      load(r.prog_id);
    } catch (const ComError& e) {
      failures.push_back({r.prog_id, e.code(), e.message()});
    } catch (const std::exception& e) {
      failures.push_back({r.prog_id, E_UNEXPECTED, from_utf8(e.what())});
    }
  }
  return failures;
}

void AddInHost::load(std::u16string_view prog_id) {
  if (com_add_in(prog_id)) return;
  auto add_in = create_instance<IDTExtensibility2>(prog_id, CLSCTX_INPROC_SERVER);
  std::u16string description;
  if (auto record = ClassRegistry::open_default().add_ins(host_app_); !record.empty()) {
    for (const auto& r : record) {
      if (wide_equal_ci(r.prog_id, prog_id)) description = r.description;
    }
  }
  auto entry = std::make_unique<Loaded>();
  entry->record = make_object<COMAddIn>(std::u16string(prog_id), description);
  entry->add_in = add_in;
  const HRESULT connected = add_in->OnConnection(
      application_.get(), started_ ? ext_cm_AfterStartup : ext_cm_Startup, entry->record.get());
  if (failed(connected)) {
    entry->record->drop_object();
    add_in->OnDisconnection(ext_dm_UserClosed);
    check_hresult(connected, add_in.get());
  }
  entry->record->connected = true;
  loaded_.push_back(std::move(entry));
  add_in->OnAddInsUpdate();
  if (on_connected) on_connected(prog_id);
}

std::vector<AddInHost::LoadFailure> AddInHost::startup_complete() {
  std::vector<LoadFailure> failures;
  if (started_) return failures;
  started_ = true;
  for (auto& l : loaded_) {
    const HRESULT hr = l->add_in->OnStartupComplete();
    if (!failed(hr)) continue;
    std::u16string id;
    l->record->get_ProgId(&id);
    try {
      check_hresult(hr, l->add_in.get());
    } catch (const ComError& e) {
      failures.push_back({id, e.code(), e.message()});
    }
  }
  return failures;
}

void AddInHost::shutdown() {
  for (auto& l : loaded_) l->add_in->OnBeginShutdown();
  for (auto& l : loaded_) {
    if (on_disconnecting) {
      std::u16string id;
      l->record->get_ProgId(&id);
      on_disconnecting(id);
    }
    l->add_in->OnDisconnection(ext_dm_HostShutdown);
    l->record->connected = false;
    l->record->drop_object();
  }
  // Release in reverse order of loading.
  while (!loaded_.empty()) loaded_.pop_back();
}

ComPtr<ICOMAddIn> AddInHost::com_add_in(std::u16string_view prog_id) const {
  for (const auto& l : loaded_) {
    std::u16string id;
    l->record->get_ProgId(&id);
    if (wide_equal_ci(id, prog_id)) return ComPtr<ICOMAddIn>(l->record.get());
  }
  return nullptr;
}

ComPtr<IDispatch> AddInHost::add_in_object(std::u16string_view prog_id) const {
  ComPtr<IDispatch> object;
  if (auto record = com_add_in(prog_id)) record->get_Object(object.put());
  return object;
}

std::vector<AddInHost::LoadedInterface> AddInHost::user_interfaces() const {
  std::vector<LoadedInterface> out;
  for (const auto& l : loaded_) {
    auto provider = query<IAddInUserInterface>(l->add_in.get());
    std::shared_ptr<AddInUserInterface> ui;
    if (!provider || failed(provider->GetUserInterface(&ui)) || !ui) continue;
    std::u16string id;
    l->record->get_ProgId(&id);
    out.push_back({std::move(id), std::move(ui)});
  }
  return out;
}

std::vector<std::u16string> AddInHost::loaded() const {
  std::vector<std::u16string> out;
  for (const auto& l : loaded_) {
    std::u16string id;
    l->record->get_ProgId(&id);
    out.push_back(std::move(id));
  }
  return out;
}

UiControl* AddInUserInterface::find(std::u16string_view id) {
  for (auto& tab : tabs)
    for (auto& group : tab.groups)
      for (auto& c : group.controls)
        if (c.id == id) return &c;
  for (auto& menu : menus)
    for (auto& c : menu.items)
      if (c.id == id) return &c;
  for (auto& bar : command_bars)
    for (auto& c : bar.controls)
      if (c.id == id) return &c;
  return nullptr;
}

}  // namespace brv::com
