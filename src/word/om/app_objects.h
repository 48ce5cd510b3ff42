/*
 * Holds application and document settings, along with small collections for the host. Options and
 * WebOptions only store values, each with a fixed default. FillFormat, ColorFormat and Background
 * form an immutable snapshot built by Document::Background. Template wraps a Document, and the
 * collections keep shared items in registration order with 1-based Item lookup. The host adds
 * items through Register, and CommandBar reports its changes back to the host through a weak
 * HostSlot.
 */
#pragma once
// Application-level objects: Options, Templates, CommandBars, COMAddIns, and
// the per-document WebOptions and Background.
#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "word/om/host.h"

#include "word/om/fwd.h"

namespace word {

class Options {
 public:
  bool Pagination() const { return pagination_; }
  void SetPagination(bool v) { pagination_ = v; }
  bool CheckGrammarAsYouType() const { return grammar_; }
  void SetCheckGrammarAsYouType(bool v) { grammar_ = v; }
  bool CheckSpellingAsYouType() const { return spelling_; }
  void SetCheckSpellingAsYouType(bool v) { spelling_ = v; }
  bool AutoWordSelection() const { return auto_word_; }
  void SetAutoWordSelection(bool v) { auto_word_ = v; }
  bool CheckGrammarWithSpelling() const { return grammar_with_spelling_; }
  void SetCheckGrammarWithSpelling(bool v) { grammar_with_spelling_ = v; }
  bool ConfirmConversions() const { return confirm_; }
  void SetConfirmConversions(bool v) { confirm_ = v; }

 private:
  // Every option starts true except ConfirmConversions.
  bool pagination_ = true, grammar_ = true, spelling_ = true, auto_word_ = true, grammar_with_spelling_ = true,
       confirm_ = false;
};

class WebOptions {
 public:
  bool RelyOnCSS() const { return rely_on_css_; }
  void SetRelyOnCSS(bool v) { rely_on_css_ = v; }
  bool OptimizeForBrowser() const { return optimize_; }
  void SetOptimizeForBrowser(bool v) { optimize_ = v; }
  int32_t BrowserLevel() const { return browser_level_; }
  void SetBrowserLevel(int32_t v) { browser_level_ = v; }
  bool OrganizeInFolder() const { return organize_; }
  void SetOrganizeInFolder(bool v) { organize_ = v; }
  bool UseLongFileNames() const { return long_names_; }
  void SetUseLongFileNames(bool v) { long_names_ = v; }
  bool RelyOnVML() const { return rely_on_vml_; }
  void SetRelyOnVML(bool v) { rely_on_vml_ = v; }
  bool AllowPNG() const { return allow_png_; }
  void SetAllowPNG(bool v) { allow_png_ = v; }
  int32_t ScreenSize() const { return screen_size_; }
  void SetScreenSize(int32_t v) { screen_size_ = v; }
  int32_t PixelsPerInch() const { return ppi_; }
  void SetPixelsPerInch(int32_t v) { ppi_ = v; }

 private:
  // RelyOnVML starts false; the other flags start true.
  bool rely_on_css_ = true, optimize_ = true, organize_ = true, long_names_ = true, rely_on_vml_ = false,
       allow_png_ = true;
  int32_t browser_level_ = 2, screen_size_ = 3, ppi_ = 96;
};

class ColorFormat {
 public:
  explicit ColorFormat(int32_t rgb) : rgb_(rgb) {}
  int32_t RGB() const { return rgb_; }

 private:
  int32_t rgb_;
};

class FillFormat {
 public:
  FillFormat(bool visible, int32_t color) : visible_(visible), color_(color) {}
  // The Boolean is reported as -1 for true and 0 for false.
  int32_t Visible() const { return visible_ ? -1 : 0; }
  // Builds a new ColorFormat on each call.
  std::shared_ptr<ColorFormat> ForeColor() const { return std::make_shared<ColorFormat>(color_); }

 private:
  bool visible_;
  int32_t color_;
};

class Background {
 public:
  explicit Background(std::shared_ptr<FillFormat> fill) : fill_(std::move(fill)) {}
  std::shared_ptr<FillFormat> Fill() const { return fill_; }

 private:
  std::shared_ptr<FillFormat> fill_;
};

class Template {
 public:
  explicit Template(std::shared_ptr<word::Document> doc) : doc_(std::move(doc)) {}
  std::u16string Name() const;
  std::u16string FullName() const;
  bool Saved() const;
  void Save();
  // A document on the same file (window type 0; SaveFormat 14 or 15).
  std::shared_ptr<word::Document> OpenAsDocument();

 private:
  std::shared_ptr<word::Document> doc_;
};

class Templates {
 public:
  explicit Templates(std::vector<std::shared_ptr<Template>> t) : t_(std::move(t)) {}
  int32_t Count() const { return static_cast<int32_t>(t_.size()); }
  std::shared_ptr<Template> Item(int32_t i) const;

 private:
  std::vector<std::shared_ptr<Template>> t_;
};

// Bars registered by the host's user interface; Enabled/Visible are forwarded to it.
class CommandBar {
 public:
  // With the default empty slot, changes are never forwarded.
  CommandBar(std::u16string name, bool built_in, std::weak_ptr<HostSlot> host = {})
      : name_(std::move(name)), built_in_(built_in), host_(std::move(host)) {}
  std::u16string Name() const { return name_; }
  bool BuiltIn() const { return built_in_; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  bool Visible() const { return visible_; }
  void SetVisible(bool v);

 private:
  void changed() const;
  std::u16string name_;
  bool built_in_;
  bool enabled_ = true, visible_ = true;
  // Held weakly, so a bar does not keep the host slot alive.
  std::weak_ptr<HostSlot> host_;
};

class CommandBars {
 public:
  // The same weak slot is handed to each bar registered here.
  explicit CommandBars(std::weak_ptr<HostSlot> host = {}) : host_(std::move(host)) {}
  int32_t Count() const { return static_cast<int32_t>(bars_.size()); }
  std::shared_ptr<CommandBar> Item(int32_t i) const;
  std::shared_ptr<CommandBar> Item(const std::u16string& name) const;
  // Extension: the host registers its bars.
  std::shared_ptr<CommandBar> Register(const std::u16string& name, bool built_in);

 private:
  std::weak_ptr<HostSlot> host_;
  std::vector<std::shared_ptr<CommandBar>> bars_;
};

class COMAddIn {
 public:
  COMAddIn(std::u16string prog_id, std::u16string description)
      : prog_id_(std::move(prog_id)), description_(std::move(description)) {}
  std::u16string ProgID() const { return prog_id_; }
  std::u16string Description() const { return description_; }
  bool Connect() const { return connect_; }
  // Only stores the flag; nothing here connects or disconnects the add-in.
  void SetConnect(bool v) { connect_ = v; }
  // The add-in's automation object, set by the add-in when it connects.
  const std::any& Object() const { return object_; }
  void SetObject(std::any v) { object_ = std::move(v); }

 private:
  std::u16string prog_id_, description_;
  bool connect_ = false;
  std::any object_;
};

class COMAddIns {
 public:
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  std::shared_ptr<COMAddIn> Item(int32_t i) const;
  std::shared_ptr<COMAddIn> Item(const std::u16string& prog_id) const;
  // Extension: the host's add-in loader registers each add-in it loads.
  std::shared_ptr<COMAddIn> Register(const std::u16string& prog_id, const std::u16string& description);

 private:
  // Kept in registration order, which is the order Item(i) follows.
  std::vector<std::shared_ptr<COMAddIn>> items_;
};

}  // namespace word
