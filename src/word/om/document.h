#pragma once
// Application, Documents, Document, Window, View, Selection.
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "word/om/app_objects.h"
#include "word/om/clipboard.h"
#include "word/om/fwd.h"
#include "word/om/objects.h"
#include "word/om/range.h"

namespace word {

namespace pkg {
class PartCache;
}

class View {
 public:
  explicit View(ModelPtr m) : m_(std::move(m)) {}
  bool ShowFieldCodes() const;
  void SetShowFieldCodes(bool v);
  bool ShowAll() const;
  void SetShowAll(bool v);
  bool ShowHiddenText() const;
  void SetShowHiddenText(bool v);

 private:
  ModelPtr m_;
};

// The window's live selection.
class Selection : public Range {
 public:
  static std::shared_ptr<Selection> create(ModelPtr m);
  std::shared_ptr<word::Range> Range() const;

 private:
  using word::Range::Range;
};

class Window {
 public:
  Window(std::weak_ptr<word::Document> doc, ModelPtr m, bool template_window);
  std::shared_ptr<word::Selection> Selection() const;
  std::shared_ptr<word::View> View() const { return view_; }
  std::shared_ptr<word::Document> Document() const;
  std::u16string Caption() const;
  int32_t Type() const { return template_ ? 1 : 0; }
  void Activate();
  void ScrollIntoView(const std::shared_ptr<Range>& range, bool start = true);

 private:
  std::weak_ptr<word::Document> doc_;
  ModelPtr m_;
  bool template_;
  std::shared_ptr<word::Selection> selection_;
  std::shared_ptr<word::View> view_;
};

class Windows {
 public:
  explicit Windows(std::vector<std::shared_ptr<Window>> w) : w_(std::move(w)) {}
  int32_t Count() const { return static_cast<int32_t>(w_.size()); }
  std::shared_ptr<Window> Item(int32_t i) const;

 private:
  std::vector<std::shared_ptr<Window>> w_;
};

class DocumentProperty {
 public:
  DocumentProperty(std::u16string name, std::u16string value, bool set)
      : name_(std::move(name)), value_(std::move(value)), set_(set) {}
  std::u16string Name() const { return name_; }
  // Unset date and number properties throw, as in Word.
  std::u16string Value() const;

 private:
  std::u16string name_, value_;
  bool set_;
};

class BuiltInDocumentProperties {
 public:
  explicit BuiltInDocumentProperties(ModelPtr m) : m_(std::move(m)) {}
  std::shared_ptr<DocumentProperty> Item(int32_t id) const;
  std::shared_ptr<DocumentProperty> Item(const std::u16string& name) const;
  // Item(id)->Value() of each of `ids` in turn, the property parts found once for all;
  // throws what the first of them that fails throws.
  std::vector<std::u16string> Values(const std::vector<int32_t>& ids) const;

 private:
  ModelPtr m_;
};

struct OpenOptions {
  bool ConfirmConversions = false;
  bool ReadOnly = false;
  bool AddToRecentFiles = false;
  std::u16string PasswordDocument;
  bool Revert = false;
  // The code page (an Office encoding number) of text the document does not declare its
  // own for; 0: as the document says, else the system's.
  int32_t Encoding = 0;
  bool Visible = true;
};

class Document : public std::enable_shared_from_this<Document> {
 public:
  Document(word::Application* app, ModelPtr model, std::string path, int32_t save_format, bool read_only);

  std::u16string FullName() const;
  std::u16string Name() const;
  std::u16string Path() const;
  bool Saved() const;
  void SetSaved(bool v);
  bool ReadOnly() const;
  int32_t Type() const;
  int32_t SaveFormat() const;
  void Save();
  void SaveAs(const std::u16string& file_name, int32_t file_format = wd_default_format);
  // Extension: writes the document as it stands to File_name as a document or template of
  // File_format (no other), leaving its name, format and saved state as they are.
  void SaveCopyAs(const std::u16string& file_name, int32_t file_format);
  void Close(int32_t save_changes = 0);

  word::Application* Application() const { return app_; }
  std::shared_ptr<word::Windows> Windows() const;
  std::shared_ptr<Window> ActiveWindow() const;
  std::shared_ptr<word::Range> Content() const;
  std::shared_ptr<word::Range> Range(int32_t start = 0, int32_t end = 0x7fffffff) const;
  std::shared_ptr<word::Paragraphs> Paragraphs() const;
  std::shared_ptr<word::Fields> Fields() const;
  std::shared_ptr<word::Hyperlinks> Hyperlinks() const;
  std::shared_ptr<word::Bookmarks> Bookmarks() const;
  std::shared_ptr<word::InlineShapes> InlineShapes() const;
  std::shared_ptr<word::Shapes> Shapes() const;
  std::shared_ptr<word::Footnotes> Footnotes() const;
  std::shared_ptr<word::Footnotes> Endnotes() const;
  std::shared_ptr<word::Tables> Tables() const;
  std::shared_ptr<word::Sections> Sections() const;
  std::shared_ptr<word::PageSetup> PageSetup() const;
  std::shared_ptr<word::BuiltInDocumentProperties> BuiltInDocumentProperties() const;
  std::shared_ptr<word::Styles> Styles() const;
  std::shared_ptr<word::ListTemplates> ListTemplates() const;
  std::shared_ptr<word::Frames> Frames() const;
  std::shared_ptr<word::WebOptions> WebOptions() const;
  std::shared_ptr<word::Background> Background() const;

  bool TrackRevisions() const;
  void SetTrackRevisions(bool v);
  void AcceptAllRevisions();
  void RejectAllRevisions();
  int32_t ProtectionType() const;
  void Unprotect(const std::u16string& password = {});
  void Repaginate() {}
  void UndoClear() { ++undo_clears_; }
  int32_t ComputeStatistics(int32_t statistic, bool include_notes = false) const;

  // Extension for the model and tests.
  const ModelPtr& model() const;
  int undo_clear_count() const { return undo_clears_; }
  // Text nested deeper than the model reads (in the stories read so far) was left out.
  bool nesting_cut() const;
  void attach_window(std::shared_ptr<Window> w) { window_ = std::move(w); }
  void mark_closed();
  bool is_closed() const { return closed_; }
  const std::string& path_utf8() const { return path_; }
  // The password the document was opened with (none: it was not encrypted).
  const std::optional<std::u16string>& open_password() const { return open_password_; }
  void set_work_dir(std::string dir) { work_dir_ = std::move(dir); }
  void save_html(const std::string& path, int32_t format);
  // The file the document was read from, as the file system identified it when it was
  // opened, with the name it was opened by. None for a new document, and none once the
  // document has written a file (the file at that name may then be another).
  struct SourceFile {
    std::u16string name;
    uint64_t device = 0, inode = 0, size = 0;
  };
  const std::optional<SourceFile>& source_file() const { return source_; }

  static constexpr int32_t wd_default_format = 16;

 private:
  void check() const;
  word::Application* app_;
  ModelPtr model_;
  std::string path_;   // "" for untitled
  std::u16string untitled_name_;
  int32_t save_format_;
  bool read_only_;
  bool closed_ = false;
  int undo_clears_ = 0;
  std::shared_ptr<Window> window_;
  std::shared_ptr<word::WebOptions> web_options_ = std::make_shared<word::WebOptions>();
  std::string work_dir_;  // private folder of a converted input, removed on close
  std::optional<SourceFile> source_;
  // The password of a document opened from an encrypted package; it is saved encrypted again.
  std::optional<std::u16string> open_password_;
  friend class Documents;
};

class Documents {
 public:
  explicit Documents(word::Application* app) : app_(app) {}
  int32_t Count() const { return static_cast<int32_t>(docs_.size()); }
  std::shared_ptr<Document> Item(int32_t index) const;
  Snapshot<Document> Enumerate() const;
  std::shared_ptr<Document> Open(const std::u16string& file_name, const OpenOptions& options = {});
  std::shared_ptr<Document> Add(bool visible = true);

  // Used by Document.Close.
  void remove(const Document* d);
  // Template.OpenAsDocument: a document window on a template's file.
  std::shared_ptr<Document> open_as_document(const std::shared_ptr<Document>& tmpl);

 private:
  std::shared_ptr<Document> open(const std::u16string& file_name, const OpenOptions& options);
  word::Application* app_;
  std::vector<std::shared_ptr<Document>> docs_;
  int untitled_counter_ = 0;
};

// Process-wide object model settings (extension).
struct AppSettings {
  // Time source of DATE/TIME field updates (tests inject a fixed clock).
  std::function<std::time_t()> clock = [] { return std::time(nullptr); };
  int32_t dpi = 96;
  int32_t ansi_code_page = 1252;
  std::string user_name = "Author";
  // LibreOffice route for .doc/.rtf/.odt input ("" = look for soffice on PATH).
  std::string soffice_path;
  int soffice_timeout_s = 120;
  // Renders one picture as PNG for the HTML route of SaveAs (null: no picture files).
  std::function<std::optional<std::string>(const ClipboardPicture&, int32_t width_px, int32_t height_px)>
      picture_renderer;
  // What is read of parts that documents share, kept for the documents opened after them
  // (a program that opens many documents sets one; null: nothing is kept).
  std::shared_ptr<pkg::PartCache> part_cache;
};

class Application {
 public:
  Application();
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  std::shared_ptr<word::Documents> Documents() const { return documents_; }
  std::shared_ptr<Window> ActiveWindow() const;
  std::shared_ptr<word::Selection> Selection() const;
  std::u16string Version() const { return version_; }
  void SetVersion(const std::u16string& v) { version_ = v; }
  bool ScreenUpdating() const { return screen_updating_; }
  void SetScreenUpdating(bool v) { screen_updating_ = v; }
  int32_t DisplayAlerts() const { return display_alerts_; }
  void SetDisplayAlerts(int32_t v) { display_alerts_ = v; }
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  float PointsToPixels(float points, bool vertical = false) const;
  std::shared_ptr<word::Options> Options() const { return options_; }
  std::shared_ptr<word::Templates> Templates() const;
  std::shared_ptr<word::CommandBars> CommandBars() const { return command_bars_; }
  std::shared_ptr<word::COMAddIns> COMAddIns() const { return com_add_ins_; }

  // DocumentBeforeClose handlers: set cancel to keep the document open. The number
  // returned removes the handler again (an add-in that disconnects).
  using BeforeClose = std::function<void(const std::shared_ptr<Document>&, bool& cancel)>;
  int OnDocumentBeforeClose(BeforeClose handler) {
    before_close_.emplace_back(++last_handler_, std::move(handler));
    return last_handler_;
  }
  void RemoveDocumentBeforeClose(int handler);

  AppSettings& settings() { return settings_; }
  // Extension: the program showing the documents (a headless recorder unless one is set).
  IHost& host() const { return *host_->host; }
  void set_host(std::shared_ptr<IHost> host);
  VirtualClipboard& clipboard() { return clipboard_; }

  // Used by Documents/Document.
  void set_active(const std::shared_ptr<Document>& d) { active_ = d; }
  void document_closed(const Document* d);
  bool raise_before_close(const std::shared_ptr<Document>& d);

 private:
  std::shared_ptr<word::Documents> documents_;
  std::weak_ptr<Document> active_;
  std::u16string version_ = u"16.0";
  bool screen_updating_ = true;
  int32_t display_alerts_ = -1;
  bool visible_ = true;
  AppSettings settings_;
  VirtualClipboard clipboard_;
  std::shared_ptr<word::Options> options_ = std::make_shared<word::Options>();
  std::shared_ptr<HostSlot> host_ = std::make_shared<HostSlot>();
  std::shared_ptr<word::CommandBars> command_bars_ = std::make_shared<word::CommandBars>(host_);
  std::shared_ptr<word::COMAddIns> com_add_ins_ = std::make_shared<word::COMAddIns>();
  std::vector<std::pair<int, BeforeClose>> before_close_;
  int last_handler_ = 0;
  std::vector<const Document*> closing_;
};

}  // namespace word
