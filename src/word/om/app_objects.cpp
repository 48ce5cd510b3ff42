/*
 * Implements the out-of-line members of the application-level objects. Template forwards to its
 * wrapped Document. The collections look items up by 1-based index or by case-insensitive name,
 * and throw when nothing matches. CommandBar pushes its Enabled and Visible state to the host
 * through a weak slot. Document builds its Background from the document's w:background element,
 * and Application lists its open templates.
 */
#include "word/om/app_objects.h"

#include "platform/strings.h"
#include "word/error.h"
#include "word/model/model.h"
#include "word/om/constants.h"
#include "word/om/document.h"

namespace word {

// Each of these simply forwards to the wrapped document.
std::u16string Template::Name() const { return doc_->Name(); }
std::u16string Template::FullName() const { return doc_->FullName(); }
bool Template::Saved() const { return doc_->Saved(); }
void Template::Save() { doc_->Save(); }

std::shared_ptr<Document> Template::OpenAsDocument() {
  Application* app = doc_->Application();
  // A document with no application cannot be reopened, so this throws instead.
  if (!app) throw_not_available();
  return app->Documents()->open_as_document(doc_);
}

std::shared_ptr<Template> Templates::Item(int32_t i) const {
  // Indices are 1-based: 0, negatives and values above Count all throw.
  if (i < 1 || i > Count()) throw_no_such_item();
  return t_[i - 1];
}

std::shared_ptr<CommandBar> CommandBars::Item(int32_t i) const {
  if (i < 1 || i > Count()) throw_no_such_item();
  return bars_[i - 1];
}

std::shared_ptr<CommandBar> CommandBars::Item(const std::u16string& name) const {
  // Names compare case-insensitively; when several bars share a name, the first one registered is
  // returned.
  for (const auto& b : bars_)
    if (brv::wide_equal_ci(b->Name(), name)) return b;
  throw_no_such_item();
}

void CommandBar::SetEnabled(bool v) {
  // The value is stored before the host is notified, so the host always receives the new state.
  enabled_ = v;
  changed();
}

void CommandBar::SetVisible(bool v) {
  visible_ = v;
  changed();
}

void CommandBar::changed() const {
  // When the host slot has expired or holds no host, the change stays local.
  if (auto slot = host_.lock())
    if (slot->host) slot->host->CommandBarChanged(name_, enabled_, visible_);
}

std::shared_ptr<CommandBar> CommandBars::Register(const std::u16string& name, bool built_in) {
  // Duplicate names are not rejected.
  bars_.push_back(std::make_shared<CommandBar>(name, built_in, host_));
  return bars_.back();
}

std::shared_ptr<COMAddIn> COMAddIns::Item(int32_t i) const {
  if (i < 1 || i > Count()) throw_no_such_item();
  return items_[i - 1];
}

std::shared_ptr<COMAddIn> COMAddIns::Item(const std::u16string& prog_id) const {
  for (const auto& a : items_)
    if (brv::wide_equal_ci(a->ProgID(), prog_id)) return a;
  throw_no_such_item();
}

std::shared_ptr<COMAddIn> COMAddIns::Register(const std::u16string& prog_id, const std::u16string& description) {
  items_.push_back(std::make_shared<COMAddIn>(prog_id, description));
  return items_.back();
}

// --- Document and Application members ---------------------------------------------------

std::shared_ptr<word::WebOptions> Document::WebOptions() const {
  check();
  return web_options_;
}

std::shared_ptr<word::Background> Document::Background() const {
  check();
  const xml::NsMap& ns = model_->ns();
  pugi::xml_node bg = xml::child(ns, model_->main_xml().doc.document_element(), xml::Ns::W, "background");
  std::string_view color = xml::attr(ns, bg, xml::Ns::W, "color").value();
  int32_t rgb = wd::wdColorAutomatic;
  bool visible = false;
  // An explicit colour other than "auto" makes the background visible.
  if (bg && !color.empty() && color != "auto") {
    int32_t hex = resolve_color(bg, "color", model_->theme());
    rgb = hex;
    visible = true;
  } else if (bg && xml::attr(ns, bg, xml::Ns::W, "themeColor")) {
    rgb = resolve_color(bg, "color", model_->theme());
    visible = rgb != wd::wdColorAutomatic;
  }
  // A new snapshot is built on every call, so it reflects the part as it stands at that moment.
  return std::make_shared<word::Background>(std::make_shared<FillFormat>(visible, rgb));
}

std::shared_ptr<word::Templates> Application::Templates() const {
  std::vector<std::shared_ptr<Template>> out;
  for (const auto& d : documents_->Enumerate())
    if (d->Type() == wd::wdTypeTemplate && d->ActiveWindow()->Type() == 1) out.push_back(std::make_shared<Template>(d));
  return std::make_shared<word::Templates>(std::move(out));
}

}  // namespace word
