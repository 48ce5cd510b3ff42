/*
 * Implements the document side of the Word object model. Documents opens, creates and tracks
 * Document objects; each one holds a DocModel built over a package of parts, plus one Window that
 * carries a Selection and a View. Documents::open checks the path and reads the file once through
 * InputFile. It sends compound-file, RTF and OpenDocument input through a LibreOffice conversion,
 * then either adds a new Document or, on Revert, reloads an existing one in place. Most Document
 * methods start with check(), so calls after Close throw. Close runs Application's before-close
 * handlers, may save, marks the model closed and lets Application choose the next active document.
 * Built-in properties, protection and revision tracking are read directly from the core, extended
 * and settings XML parts.
 */
#include "word/om/document.h"

#include <cerrno>
#include <climits>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <sstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/strings.h"
#include "word/convert/libreoffice.h"
#include "word/edit/edit.h"
#include "word/error.h"
#include "word/model/model.h"
#include "word/om/constants.h"
#include "word/om/internal.h"
#include "word/om/pictures.h"
#include "word/interruption.h"
#include "word/package/encrypted.h"

namespace word {

namespace fs = std::filesystem;
using xml::Ns;

// --- View / Selection / Window -------------------------------------------------------

bool View::ShowFieldCodes() const { return m_->show_field_codes; }

// Copies the flag into each field of every story, so each field's show_codes agrees with the view
// before view_changed() is signalled.
void View::SetShowFieldCodes(bool v) {
  if (m_->closed) throw_deleted();
  m_->show_field_codes = v;
  for (int i = 0; i < m_->story_count(); ++i)
    for (auto& f : m_->story(i).fields) f.show_codes = v;
  m_->view_changed();
}

bool View::ShowAll() const { return m_->show_all; }
void View::SetShowAll(bool v) {
  m_->show_all = v;
  m_->view_changed();
}
bool View::ShowHiddenText() const { return m_->show_hidden_text; }
void View::SetShowHiddenText(bool v) {
  m_->show_hidden_text = v;
  m_->view_changed();
}

std::shared_ptr<Selection> Selection::create(ModelPtr m) {
  return std::shared_ptr<Selection>(new Selection(std::move(m), 0, 0, 0));
}

std::shared_ptr<word::Range> Selection::Range() const { return Duplicate(); }

// doc_ is weak, so a window held by a caller does not keep its Document alive. Document(),
// Caption(), Activate() and ScrollIntoView() lock it on each call.
Window::Window(std::weak_ptr<word::Document> doc, ModelPtr m, bool template_window)
    : doc_(std::move(doc)), m_(std::move(m)), template_(template_window) {
  selection_ = word::Selection::create(m_);
  view_ = std::make_shared<word::View>(m_);
}

std::shared_ptr<word::Selection> Window::Selection() const {
  if (m_->closed) throw_deleted();
  return selection_;
}

std::shared_ptr<word::Document> Window::Document() const {
  if (m_->closed) throw_deleted();
  // A template window refuses Document() even while its document is alive.
  if (template_) throw Error(4605, ErrorKind::Other, "This command is not available for a template window.");
  return doc_.lock();
}

std::u16string Window::Caption() const {
  auto d = doc_.lock();
  // Empty once the document is gone.
  return d ? d->Name() : std::u16string();
}

void Window::Activate() {
  // Does nothing when the document is gone or has no Application. Otherwise it makes the document
  // active before asking the host to activate the window by its caption.
  auto d = doc_.lock();
  if (!d || !d->Application()) return;
  d->Application()->set_active(d);
  d->Application()->host().ActivateWindow(Caption());
}

void Window::ScrollIntoView(const std::shared_ptr<Range>& range, bool start) {
  if (m_->closed) throw_deleted();
  // The checks run in order: a closed model, then a null range, and only then a silent return when
  // no document or Application is reachable.
  if (!range) throw_not_available();
  auto d = doc_.lock();
  if (!d || !d->Application()) return;
  d->Application()->host().ScrollIntoView(Caption(), range->StoryType(), range->Start(), range->End(), start);
}

std::shared_ptr<Window> Windows::Item(int32_t i) const {
  // Indexes are 1-based: Item(1) is w_[0], and 0 or anything past Count() throws.
  if (i < 1 || i > Count()) throw_no_such_item();
  return w_[i - 1];
}

// --- Document properties ---------------------------------------------------------------

namespace {
// Thrown when a property is known to kProps but its part holds no value for it.
[[noreturn]] void throw_not_set() { throw Error(-2147467259, ErrorKind::Other, "The property value is not set."); }
}  // namespace

std::u16string DocumentProperty::Value() const {
  // Throws rather than returning an empty string, so callers can tell an unset property from an
  // empty one.
  if (!set_) throw_not_set();
  return value_;
}

namespace {
// One built-in property: its object-model id, the display name used for lookup by name, which
// properties part holds it, its element's local name there, and whether it is text. A text
// property that is absent counts as set and empty.
struct PropDef {
  int32_t id;
  const char* name;
  const char* part;  // "core" or "app"
  const char* element;
  bool text;
};
// Ids follow the object model's numbering and skip 25 to 28, so prop_def throws for those. Lookup
// by id or by name is a linear scan of this table.
const PropDef kProps[] = {
    {1, "Title", "core", "title", true}, {2, "Subject", "core", "subject", true},
    {3, "Author", "core", "creator", true}, {4, "Keywords", "core", "keywords", true},
    {5, "Comments", "core", "description", true}, {6, "Template", "app", "Template", true},
    {7, "Last Author", "core", "lastModifiedBy", true}, {8, "Revision Number", "core", "revision", false},
    {9, "Application Name", "app", "Application", true}, {10, "Last Print Date", "core", "lastPrinted", false},
    {11, "Creation Date", "core", "created", false}, {12, "Last Save Time", "core", "modified", false},
    {13, "Total Editing Time", "app", "TotalTime", false}, {14, "Number of Pages", "app", "Pages", false},
    {15, "Number of Words", "app", "Words", false}, {16, "Number of Characters", "app", "Characters", false},
    {17, "Security", "app", "DocSecurity", false}, {18, "Category", "core", "category", true},
    {19, "Format", "core", "contentType", true}, {20, "Manager", "app", "Manager", true},
    {21, "Company", "app", "Company", true}, {22, "Number of Bytes", "app", "Bytes", false},
    {23, "Number of Lines", "app", "Lines", false}, {24, "Number of Paragraphs", "app", "Paragraphs", false},
    {29, "Hyperlink Base", "app", "HyperlinkBase", true},
    {30, "Number of Characters (with spaces)", "app", "CharactersWithSpaces", false},
};

bool is_core(const PropDef& d) { return std::strcmp(d.part, "core") == 0; }

// The parsed part that holds a property (core or extended properties), or null.
pkg::XmlPart* prop_part(model::DocModel& m, bool core) {
  pkg::Package& p = m.package();
  // A package-level relationship, whose source is "", found by kind. A missing or unresolved
  // target, or a part that fails to parse, gives null, which read_value treats as a part with no
  // elements.
  const pkg::Relationship* r = p.first_rel_of_kind("", core ? "core-properties" : "extended-properties");
  if (!r || r->resolved.empty()) return nullptr;
  try {
    return p.xml(r->resolved);
  } catch (const Error&) {
    return nullptr;
  }
}

// A property's value from its part `x` (null: none): false when it is not set.
bool read_value(pkg::XmlPart* x, const PropDef& d, std::u16string& value) {
  value.clear();
  if (x) {
    const std::string_view element(d.element);
    // Only the root's direct children are scanned, and they are matched by local name, so any
    // namespace prefix matches.
    for (pugi::xml_node c = x->doc.document_element().first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element || !xml::local_name_is(c.name(), element)) continue;
      value = internal::u16(c.text().get());
      // A text property returns at its first match even if that match is empty. A non-text
      // property skips empty elements and keeps looking, so an empty revision element with no
      // later one reads as not set.
      if (!value.empty() || d.text) return true;
    }
    value.clear();
  }
  // With no part or no usable match, text properties read as set and empty and all others as not
  // set. For example, a missing Title is "", while a missing Revision Number throws in Value().
  return d.text;
}

std::shared_ptr<DocumentProperty> read_prop(model::DocModel& m, const PropDef& d) {
  std::u16string v;
  // Looks the part up again on every call. Values() below shares one lookup per part across many
  // ids.
  const bool set = read_value(prop_part(m, is_core(d)), d, v);
  return std::make_shared<DocumentProperty>(internal::u16(d.name), std::move(v), set);
}

const PropDef& prop_def(int32_t id) {
  for (const auto& d : kProps)
    if (d.id == id) return d;
  // Unknown ids, including the gaps in kProps, throw error 5.
  throw Error(5, ErrorKind::NoSuchItem, "Invalid procedure call or argument.");
}
}  // namespace

std::shared_ptr<DocumentProperty> BuiltInDocumentProperties::Item(int32_t id) const {
  if (m_->closed) throw_deleted();
  return read_prop(*m_, prop_def(id));
}

std::vector<std::u16string> BuiltInDocumentProperties::Values(const std::vector<int32_t>& ids) const {
  std::vector<std::u16string> out;
  out.reserve(ids.size());
  // parts[0] is the core part and parts[1] the extended one. Each is looked up at most once, on
  // the first id that needs it.
  pkg::XmlPart* parts[2] = {};
  bool found[2] = {};
  for (const int32_t id : ids) {
    if (m_->closed) throw_deleted();
    const PropDef& d = prop_def(id);
    const int k = is_core(d) ? 0 : 1;
    if (!found[k]) {
      parts[k] = prop_part(*m_, k == 0);
      // found[] records that a lookup happened even when it gave null, so a missing part is not
      // searched for again.
      found[k] = true;
    }
    std::u16string& v = out.emplace_back();
    // The first unset id throws and the values read so far are discarded. The closed check runs
    // before every id.
    if (!read_value(parts[k], d, v)) throw_not_set();
  }
  return out;
}

std::shared_ptr<DocumentProperty> BuiltInDocumentProperties::Item(const std::u16string& name) const {
  if (m_->closed) throw_deleted();
  for (const auto& d : kProps)
    if (brv::wide_equal_ci(internal::u16(d.name), name)) return read_prop(*m_, d);
  throw Error(5, ErrorKind::NoSuchItem, "Invalid procedure call or argument.");
}

// --- Document -------------------------------------------------------------------------

namespace {
pkg::XmlPart* settings_part(model::DocModel& m) {
  // The settings part reached through the main part's relationships. It is null when absent,
  // unresolved or unparseable, and callers treat that as no settings.
  const pkg::Relationship* r = m.package().first_rel_of_kind(m.main_part(), "settings");
  if (!r || r->resolved.empty()) return nullptr;
  try {
    return m.package().xml(r->resolved);
  } catch (const Error&) {
    return nullptr;
  }
}

int32_t read_protection(model::DocModel& m) {
  pkg::XmlPart* x = settings_part(m);
  if (!x) return -1;
  pugi::xml_node dp = xml::child(x->ns, x->doc.document_element(), Ns::W, "documentProtection");
  // Gives -1 (wdNoProtection) unless documentProtection is present with enforcement on. An edit
  // value not listed below also gives -1.
  if (!dp || !xml::on_off(xml::attr(x->ns, dp, Ns::W, "enforcement").value(), false)) return -1;
  std::string_view edit = xml::attr(x->ns, dp, Ns::W, "edit").value();
  if (edit == "trackedChanges") return wd::wdAllowOnlyRevisions;
  if (edit == "comments") return wd::wdAllowOnlyComments;
  if (edit == "forms") return wd::wdAllowOnlyFormFields;
  if (edit == "readOnly") return wd::wdAllowOnlyReading;
  return -1;
}
}  // namespace

Document::Document(word::Application* app, ModelPtr model, std::string path, int32_t save_format, bool read_only)
    : app_(app), model_(std::move(model)), path_(std::move(path)), save_format_(save_format), read_only_(read_only) {
  // Protection is read once and cached on the model. ProtectionType() returns the cached value, so
  // later edits to the settings part do not change it.
  model_->protection = read_protection(*model_);
}

void Document::check() const {
  model_->assert_thread();
  // The thread is checked first. After that, the Document is unusable once either it or its model
  // is marked closed.
  if (closed_ || model_->closed) throw_deleted();
}

bool Document::nesting_cut() const { return model_ && model_->nesting_cut(); }

const ModelPtr& Document::model() const { return model_; }

std::u16string Document::FullName() const {
  check();
  // An untitled document reports its generated name, such as Document1, both here and in Name().
  return path_.empty() ? untitled_name_ : brv::path_text(path_);
}

std::u16string Document::Name() const {
  check();
  if (path_.empty()) return untitled_name_;
  // The path's last element: what follows its last separator (none after a trailing one).
  const std::string_view path(path_);
  // Only '/' counts as a separator, so "/tmp/a.docx" gives "a.docx".
  const size_t slash = path.rfind('/');
  return brv::path_text(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::u16string Document::Path() const {
  check();
  // The parent folder without a trailing separator, so "/tmp/a.docx" gives "/tmp". An untitled
  // document gives an empty string.
  return path_.empty() ? std::u16string() : brv::path_text(fs::path(path_).parent_path().string());
}

bool Document::Saved() const {
  check();
  return model_->saved;
}

void Document::SetSaved(bool v) {
  check();
  model_->saved = v;
}

bool Document::ReadOnly() const {
  check();
  return read_only_;
}

int32_t Document::Type() const {
  check();
  // Binary templates, Open XML templates and macro-enabled templates count as templates. Every
  // other format, RTF and HTML included, is a document.
  return (save_format_ == wd::wdFormatXMLTemplate || save_format_ == wd::wdFormatXMLTemplateMacroEnabled ||
          save_format_ == wd::wdFormatTemplate)
             ? wd::wdTypeTemplate
             : wd::wdTypeDocument;
}

int32_t Document::SaveFormat() const {
  check();
  return save_format_;
}

void Document::Save() {
  check();
  if (path_.empty()) throw Error(4198, ErrorKind::Other, "Command failed: the document has never been saved.");
  if (read_only_) throw Error(4198, ErrorKind::Other, "Command failed: the document is read-only.");
  // Only formats 12 to 16 (wdFormatXMLDocument through wdFormatDocumentDefault) are written in
  // place. A document converted from .doc, .rtf or .odt keeps its source format, so it must go
  // through SaveAs.
  if (save_format_ < 12 || save_format_ > 16)
    throw Error(4198, ErrorKind::Unsupported, "This document's format cannot be written; use SaveAs.");
  // The identity recorded at open (device, inode, size) is dropped before the package is written
  // over the path.
  source_.reset();
  // A password kept from opening is passed along so the written file keeps it; otherwise null is
  // passed.
  model_->package().save(path_, open_password_ ? &*open_password_ : nullptr);
  model_->saved = true;
}

namespace {
const char* kDoc = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
const char* kDocm = "application/vnd.ms-word.document.macroEnabled.main+xml";
const char* kDotx = "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml";
const char* kDotm = "application/vnd.ms-word.template.macroEnabledTemplate.main+xml";

// The main part's content type a package format is written with (nullptr: not a package
// format), and the format the document reports once saved in it.
const char* package_type(int32_t format, int32_t& reported) {
  reported = format;
  // Maps each format to a main-part type and folds aliases. Formats 0 and 16 are written as, and
  // report, 12; format 1 reports 14. So SaveAs(name, 0) writes a plain package, and the document
  // then reports wdFormatXMLDocument. Any other format, RTF included, gives null.
  switch (format) {
    case 0: case 12: case 16: reported = 12; return kDoc;
    case 13: return kDocm;
    case 1: case 14: reported = 14; return kDotx;
    case 15: return kDotm;
    default: return nullptr;
  }
}

std::string full_path(const std::u16string& file_name) {
  // An absolute, lexically normalised path: "a/../b.docx" run from /work becomes /work/b.docx.
  // Symbolic links are not resolved.
  return fs::absolute(fs::path(brv::path_bytes(file_name))).lexically_normal().string();
}
}  // namespace

void Document::SaveCopyAs(const std::u16string& file_name, int32_t file_format) {
  check();
  int32_t reported = 0;
  const char* type = package_type(file_format, reported);
  if (!type) throw Error(4198, ErrorKind::Unsupported, "This file format cannot be written as a copy.");
  pkg::Package& p = model_->package();
  const std::string main = model_->main_part();
  const std::string kept = p.content_type(main);
  // The copy's type only for the time of the write: the document stays what it is.
  const bool retyped = kept != type;
  if (retyped) p.set_content_type(main, type);
  const std::string path = full_path(file_name);
  try {
    p.save(path, open_password_ ? &*open_password_ : nullptr);
  } catch (...) {
    if (retyped) p.set_content_type(main, kept);
    throw;
  }
  if (retyped) p.set_content_type(main, kept);
}

void Document::SaveAs(const std::u16string& file_name, int32_t file_format) {
  check();
  // HTML formats branch off before package_type, which has no entry for them.
  if (file_format == wd::wdFormatHTML || file_format == wd::wdFormatFilteredHTML) {
    save_html(full_path(file_name), file_format);
    return;
  }
  int32_t reported = 0;
  const char* type = package_type(file_format, reported);
  if (!type) throw Error(4198, ErrorKind::Unsupported, "This file format cannot be written.");
  source_.reset();
  pkg::Package& p = model_->package();
  // Unlike in SaveCopyAs, the retyping stays: the document becomes the format it is saved in.
  if (p.content_type(model_->main_part()) != type) p.set_content_type(model_->main_part(), type);
  if (file_format != wd::wdFormatXMLDocumentMacroEnabled && file_format != wd::wdFormatXMLTemplateMacroEnabled) {
    // Formats without macros leave the project out.
    while (const pkg::Relationship* vba = p.first_rel_of_kind(model_->main_part(), "vbaProject")) {
      // The id and target are copied out before remove_rel, so neither is read through the
      // relationship after its removal. The loop repeats until no vbaProject relationship is left.
      std::string id = vba->id, part = vba->resolved;
      p.remove_rel(model_->main_part(), id);
      if (!part.empty()) p.remove_part(part);
    }
  }
  std::string path = full_path(file_name);
  p.save(path, open_password_ ? &*open_password_ : nullptr);
  // The document's state changes only after the write succeeds.
  path_ = path;
  // The reported format is stored, not the one passed in, so saving as 16 leaves SaveFormat() at
  // 12.
  save_format_ = reported;
  read_only_ = false;
  model_->saved = true;
}

// Word's web-page save, as far as the picture route needs it: a minimal page and
// the document's inline pictures, rendered at their displayed size.
void Document::save_html(const std::string& path, int32_t format) {
  source_.reset();
  fs::path target(path);
  std::string base = target.stem().string();
  // Version "9.0" names the picture folder with ".files" and every other version with "_files", so
  // report.html gets report_files beside it.
  bool old_names = app_ && app_->Version() == u"9.0";
  fs::path folder = target.parent_path() / (base + (old_names ? ".files" : "_files"));
  std::string page = "<html><head><meta charset=\"utf-8\"><title></title></head><body>\n";
  std::error_code ec;
  // With no Application or no renderer, no picture is written, but the page is still produced.
  const auto& renderer = app_ ? app_->settings().picture_renderer : nullptr;
  int32_t ppi = web_options_->PixelsPerInch();
  int n = 0;
  // Only the main story's inline pictures are exported.
  story::Story& s = model_->story(0);
  for (size_t i = 0; i < s.inlines.size(); ++i) {
    // n counts every inline, whether its picture is written or not, so file names follow the
    // inline's position. A skipped second picture leaves image002.png unwritten.
    ++n;
    internal::PictureData d = internal::picture_data(*model_, 0, s.inlines[i]);
    if (d.media_part.empty() || !renderer) continue;
    ClipboardPicture pic;
    pic.media = model_->package().bytes(d.media_part);
    pic.content_type = d.content_type;
    pic.crop_left = d.crop_left;
    pic.crop_top = d.crop_top;
    pic.crop_right = d.crop_right;
    pic.crop_bottom = d.crop_bottom;
    // Points to pixels at the web options' pixels per inch; the two 96 factors cancel. A 72 pt
    // wide picture is 96 px at 96 ppi and 120 px at 120 ppi, rounded to nearest.
    int32_t w = static_cast<int32_t>(std::nearbyint(d.width_pt * 96.f / 72.f * static_cast<float>(ppi) / 96.f));
    int32_t h = static_cast<int32_t>(std::nearbyint(d.height_pt * 96.f / 72.f * static_cast<float>(ppi) / 96.f));
    pic.width_px = w;
    pic.height_px = h;
    std::optional<std::string> png = renderer(pic, w, h);
    if (!png) continue;
    char name[32];
    std::snprintf(name, sizeof name, "image%03d.png", n);
    // The folder is created only once a picture is ready, so a page without pictures leaves no
    // folder. Its error code is ignored; a failure shows up as a failed write below.
    fs::create_directories(folder, ec);
    std::ofstream out(folder / name, std::ios::binary);
    out.write(png->data(), static_cast<std::streamsize>(png->size()));
    // A failed picture write throws before the page is written or path_ changes.
    if (!out) throw Error(4198, ErrorKind::Other, "Cannot write " + (folder / name).string());
    // The src is relative to the page: the folder's name plus the file name.
    page += "<p><img src=\"" + folder.filename().string() + "/" + name + "\"></p>\n";
  }
  page += "</body></html>\n";
  std::ofstream html(target, std::ios::binary | std::ios::trunc);
  html << page;
  if (!html) throw Error(4198, ErrorKind::Other, "Cannot write " + path);
  // As with a package save, the document takes the new path and format and counts as saved and
  // writable only after the page is written.
  path_ = path;
  save_format_ = format;
  read_only_ = false;
  model_->saved = true;
}

void Document::Close(int32_t save_changes) {
  check();
  // self keeps this Document alive while document_closed drops the collection's reference to it.
  auto self = shared_from_this();
  // The order is: handlers may cancel, then an unsaved document is saved when asked, then the
  // model is closed and Application forgets the document. A Save that throws leaves the document
  // open.
  if (app_ && !app_->raise_before_close(self))
    throw Error(4198, ErrorKind::Other, "Command failed: closing was cancelled.");
  // Any value other than wdSaveChanges closes without saving and without a prompt.
  if (save_changes == wd::wdSaveChanges && !model_->saved) Save();
  mark_closed();
  if (app_) app_->document_closed(this);
}

void Document::mark_closed() {
  closed_ = true;
  model_->closed = true;
  // The cached style and list template views hold the model: without this the model
  // and its parts would outlive the closed document.
  model_->om_cache.clear();
  convert::remove_work_dir(work_dir_);
  // Cleared so that a later call has no folder left to remove.
  work_dir_.clear();
}

std::shared_ptr<word::Windows> Document::Windows() const {
  check();
  // A new one-element collection around the document's single window on each call.
  return std::make_shared<word::Windows>(std::vector<std::shared_ptr<Window>>{window_});
}

std::shared_ptr<Window> Document::ActiveWindow() const {
  check();
  return window_;
}

std::shared_ptr<word::Range> Document::Content() const {
  check();
  // Story 0 is the main text; the range spans it from 0 to its full length.
  return word::Range::create(model_, 0, 0, model_->story(0).length());
}

std::shared_ptr<word::Range> Document::Range(int32_t start, int32_t end) const {
  check();
  return word::Range::create(model_, 0, start, end);
}

std::shared_ptr<word::Paragraphs> Document::Paragraphs() const {
  check();
  return std::make_shared<word::Paragraphs>(model_, 0, 0, 0, true);
}

std::shared_ptr<word::Fields> Document::Fields() const {
  check();
  return std::make_shared<word::Fields>(model_, 0, nullptr);
}

std::shared_ptr<word::Hyperlinks> Document::Hyperlinks() const {
  check();
  return std::make_shared<word::Hyperlinks>(model_, 0, nullptr);
}

std::shared_ptr<word::Bookmarks> Document::Bookmarks() const {
  check();
  return std::make_shared<word::Bookmarks>(model_, 0, nullptr);
}

std::shared_ptr<word::InlineShapes> Document::InlineShapes() const {
  check();
  return std::make_shared<word::InlineShapes>(model_, 0, nullptr);
}

std::shared_ptr<word::Shapes> Document::Shapes() const {
  check();
  return std::make_shared<word::Shapes>(model_);
}

std::shared_ptr<word::Footnotes> Document::Footnotes() const {
  check();
  return std::make_shared<word::Footnotes>(model_, false, 0, nullptr);
}

std::shared_ptr<word::Footnotes> Document::Endnotes() const {
  check();
  return std::make_shared<word::Footnotes>(model_, true, 0, nullptr);
}

std::shared_ptr<word::Tables> Document::Tables() const {
  check();
  const story::Story& s = model_->story(0);
  std::vector<int32_t> top;
  // Only top-level tables, those whose parent_cell is below 0. The list holds their indexes in the
  // story's table list, so nested tables leave gaps in it.
  for (size_t i = 0; i < s.tables.size(); ++i)
    if (s.tables[i].parent_cell < 0) top.push_back(static_cast<int32_t>(i));
  return std::make_shared<word::Tables>(model_, 0, std::move(top));
}

std::shared_ptr<word::Sections> Document::Sections() const {
  check();
  std::vector<int32_t> all;
  // Section numbers are 1-based, so three sections give {1, 2, 3}.
  for (int32_t i = 1; i <= internal::section_count(*model_); ++i) all.push_back(i);
  return std::make_shared<word::Sections>(model_, std::move(all));
}

// The closed check is done by Sections().
std::shared_ptr<word::PageSetup> Document::PageSetup() const { return Sections()->PageSetup(); }

std::shared_ptr<word::BuiltInDocumentProperties> Document::BuiltInDocumentProperties() const {
  check();
  return std::make_shared<word::BuiltInDocumentProperties>(model_);
}

bool Document::TrackRevisions() const {
  check();
  pkg::XmlPart* x = settings_part(*model_);
  // No settings part, or no trackRevisions element, reads as off. Otherwise the element's on/off
  // value decides.
  if (!x) return false;
  auto v = xml::on_off_prop(x->ns, xml::child(x->ns, x->doc.document_element(), Ns::W, "trackRevisions"));
  return v && *v;
}

void Document::SetTrackRevisions(bool v) {
  check();
  // Returns early when nothing changes, so the part is not marked dirty.
  if (v == TrackRevisions()) return;
  pkg::XmlPart* x = settings_part(*model_);
  // Without a settings part nothing is written and no error is raised.
  if (!x) return;
  pugi::xml_node root = x->doc.document_element();
  if (!v) {
    while (pugi::xml_node t = xml::child(x->ns, root, Ns::W, "trackRevisions")) root.remove_child(t);
  } else {
    // The settings elements that come before trackRevisions in the element order. insert_ordered
    // is given them to place the new element.
    static const std::vector<std::string_view> before = {
        "writeProtection", "view", "zoom", "removePersonalInformation", "removeDateAndTime", "doNotDisplayPageBoundaries",
        "displayBackgroundShape", "printPostScriptOverText", "printFractionalCharacterWidth", "printFormsData",
        "embedTrueTypeFonts", "embedSystemFonts", "saveSubsetFonts", "saveFormsData", "mirrorMargins",
        "alignBordersAndEdges", "bordersDoNotSurroundHeader", "bordersDoNotSurroundFooter", "gutterAtTop",
        "hideSpellingErrors", "hideGrammaticalErrors", "activeWritingStyle", "proofState", "formsDesign",
        "attachedTemplate", "linkStyles", "stylePaneFormatFilter", "stylePaneSortMethod", "documentType",
        "mailMerge", "revisionView"};
    xml::insert_ordered(x->ns, root, Ns::W, "trackRevisions", before);
  }
  const pkg::Relationship* r = model_->package().first_rel_of_kind(model_->main_part(), "settings");
  // Marking the part dirty makes the next save write the edited XML. content_changed() then
  // notifies the model.
  model_->package().mark_dirty(r->resolved);
  model_->content_changed();
}

int32_t Document::ProtectionType() const {
  check();
  return model_->protection;
}

int32_t Document::ComputeStatistics(int32_t statistic, bool include_notes) const {
  check();
  // Pages come from the layout; every other statistic is counted from the text.
  if (statistic == wd::wdStatisticPages) return internal::page_count(*model_);
  std::u16string text = Content()->Text();
  if (include_notes) {
    for (int sid : {model_->footnote_story(), model_->endnote_story()})
      text += word::Range::create(model_, sid, 0, model_->story(sid).length())->Text();
  }
  int32_t words = 0, chars = 0, chars_sp = 0, paras = 0;
  bool in_word = false;
  for (char16_t c : text) {
    // A character counts as space for tab, codes 13, 11, 12 and 7, no-break space and every code
    // below 32. A word is a run of non-space characters.
    bool space = c == u' ' || c == u'\t' || c == 13 || c == 11 || c == 12 || c == 7 || c == 0xA0 || c < 32;
    if (c == 13) ++paras;
    if (!space) {
      ++chars;
      if (!in_word) ++words;
    }
    // Characters with spaces adds back plain space, no-break space and tab, but not the other
    // control codes. So u"ab c\r" gives 2 words, 3 characters, 4 with spaces and 1 paragraph.
    if (c == u' ' || c == 0xA0 || c == u'\t' || !space) ++chars_sp;
    in_word = !space;
  }
  switch (statistic) {
    case wd::wdStatisticWords: return words;
    case wd::wdStatisticLines: return paras;
    case wd::wdStatisticCharacters: return chars;
    case wd::wdStatisticParagraphs: return paras;
    case wd::wdStatisticCharactersWithSpaces: return chars_sp;
    // Any statistic not listed here throws.
    default: throw_bad_value();
  }
}

// --- Documents ------------------------------------------------------------------------

std::shared_ptr<Document> Documents::Item(int32_t index) const {
  // 1-based, as in Windows::Item.
  if (index < 1 || index > Count()) throw_no_such_item();
  return docs_[index - 1];
}

Snapshot<Document> Documents::Enumerate() const {
  Snapshot<Document> out;
  // A copy of the list, so the caller's loop is unaffected by documents added or removed while it
  // runs.
  out.items = docs_;
  return out;
}

namespace {
int32_t format_of(const std::string& content_type) {
  // Tests go from most to least specific, because "macroEnabled" also appears inside a
  // macro-enabled template's type. So kDotm's type gives 15, kDotx's 14, kDocm's 13 and anything
  // else 12.
  if (content_type.find("macroEnabledTemplate") != std::string::npos) return wd::wdFormatXMLTemplateMacroEnabled;
  if (content_type.find("template.main") != std::string::npos) return wd::wdFormatXMLTemplate;
  if (content_type.find("macroEnabled") != std::string::npos) return wd::wdFormatXMLDocumentMacroEnabled;
  return wd::wdFormatXMLDocument;
}

// The input file, opened once: a package small enough is read whole here and opened
// from memory, else only its first bytes are read to tell its format.
class InputFile {
 public:
  explicit InputFile(const std::string& path) {
    // Not blocking: a FIFO at the path must not wait for a writer (it is refused below).
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // errno is captured at once, before fstat or the filesystem calls below can overwrite it.
    if (fd_ < 0) open_error_ = errno;
    struct stat st;
    // fstat on the open descriptor describes the very file that will be read, whatever the path is
    // later changed to name.
    if (fd_ >= 0 && ::fstat(fd_, &st) == 0) {
      folder_ = S_ISDIR(st.st_mode);
      regular_ = S_ISREG(st.st_mode);
      size_ = static_cast<uint64_t>(st.st_size);
      device_ = static_cast<uint64_t>(st.st_dev);
      inode_ = static_cast<uint64_t>(st.st_ino);
      identified_ = true;
    } else {
      // Unreadable: whether it is a file at all still decides the error.
      std::error_code ec;
      // Here regular_ and folder_ come from the path itself, with errors ignored, so a missing
      // path reads as neither.
      regular_ = fs::is_regular_file(path, ec);
      folder_ = fs::is_directory(path, ec);
    }
  }
  ~InputFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  bool regular() const { return regular_; }
  bool folder() const { return folder_; }
  // The errno of an open that failed, 0 when it was opened.
  int open_error() const { return open_error_; }
  // The file's identity, when it was opened and looked at.
  std::optional<Document::SourceFile> source(const std::u16string& name) const {
    // Only a file that was opened and fstat'ed has an identity.
    if (!identified_) return std::nullopt;
    return Document::SourceFile{name, device_, inode_, size_};
  }
  // Reads the whole file when it is small enough to be opened from memory, else its
  // first `head` bytes; a file that cannot be read gives no bytes.
  void read(size_t head) {
    // The descriptor is closed after this read, so any later call returns here at once.
    if (fd_ < 0) return;
    whole_ = size_ <= pkg::kWholeFileLimit;
    const size_t want = whole_ ? static_cast<size_t>(size_) : head;
    // An empty file still gets a one-byte buffer, so data_ is non-null and whole() holds for it.
    data_.reset(new char[want ? want : 1]);
    got_ = brv::read_full(fd_, data_.get(), want);
    ::close(fd_);
    fd_ = -1;
  }
  // Never longer than what was read: head(120) of a 40-byte file gives 40 bytes.
  std::string head(size_t n) const { return std::string(data_.get() ? data_.get() : "", std::min(n, got_)); }
  // True only if read() chose to read the whole file and the buffer has not been taken yet.
  bool whole() const { return whole_ && data_; }
  std::unique_ptr<char[]> take(size_t& size) {
    // Hands over the buffer; afterwards whole() is false.
    size = got_;
    return std::move(data_);
  }

 private:
  int fd_ = -1;
  int open_error_ = 0;
  bool regular_ = false, folder_ = false;
  bool identified_ = false;
  uint64_t size_ = 0, device_ = 0, inode_ = 0;
  // Set by read() when the file's size is within pkg::kWholeFileLimit.
  bool whole_ = false;
  std::unique_ptr<char[]> data_;
  size_t got_ = 0;
};

// The package of a compound file that holds an encrypted one, decrypted in memory with the
// password; nullopt for any other compound file (an older binary document).
std::optional<pkg::DecryptedPackage> encrypted_package(InputFile& input, const std::string& path,
                                                       const std::u16string& password) {
  size_t size = 0;
  std::unique_ptr<char[]> data;
  // Reuses the buffer already read when the whole file is in memory. Otherwise the file is read
  // again by path.
  if (input.whole()) {
    data = input.take(size);
  } else {
    std::string bytes;
    if (brv::ReadFileToString(brv::path_text(path), bytes) != 0)
      throw Error(5792, ErrorKind::BadFormat, "The file cannot be read: " + path);
    size = bytes.size();
    data = std::make_unique<char[]>(size ? size : 1);
    std::memcpy(data.get(), bytes.data(), size);
  }
  return pkg::decrypt_package(data.get(), size, password);
}
}  // namespace

std::shared_ptr<Document> Documents::Open(const std::u16string& file_name, const OpenOptions& options) {
  try {
    // Every bad_alloc from the open becomes error 4198 with a memory message; all other errors
    // pass through unchanged.
    return open(file_name, options);
  } catch (const std::bad_alloc&) {
    // What the open held is given back by now; the error says why it failed.
    throw Error(4198, ErrorKind::Other, "There is not enough memory to open the document.");
  }
}

std::shared_ptr<Document> Documents::open(const std::u16string& file_name, const OpenOptions& options) {
  std::string path = brv::path_bytes(file_name);
  std::optional<InputFile> input;
  // An empty name gives no InputFile and is reported as not found below.
  if (!path.empty()) input.emplace(path);
  // The error names the cause the user can act on: a folder or a file they may not read
  // is no missing file, and an unreadable file is no corrupted one.
  if (input && input->folder()) throw Error(5174, ErrorKind::NotFound, path + " is a folder, not a document.");
  // A relative name given in a folder deep enough makes a name the system opens no more.
  if (input && input->open_error() == ENAMETOOLONG)
    throw Error(5174, ErrorKind::NotFound,
                "This file's name is too long for the system to open (" + std::to_string(path.size()) +
                    " bytes; at most " + std::to_string(PATH_MAX - 1) + ", and " + std::to_string(NAME_MAX) +
                    " in each folder's or file's name). (" + path + ")");
  // Checked after the folder and name-length cases so those keep their own messages. A missing
  // path, a FIFO, a socket or a device ends here.
  if (!input || !input->regular())
    throw Error(5174, ErrorKind::NotFound, "This file could not be found. (" + path + ")");
  // A regular file that could not be opened because the system refused access.
  if (input->open_error() == EACCES || input->open_error() == EPERM)
    throw Error(5174, ErrorKind::Other, "The file cannot be read: permission denied. (" + path + ")");
  // A name that is its own absolute normal form (the usual one) is kept as it is.
  if (!brv::IsNormalAbsolutePath(path)) path = brv::NormalPath(fs::absolute(fs::path(path))).string();
  // A document already open at the same normalised path is activated and returned, unless Revert
  // asks for a reload.
  for (auto& d : docs_) {
    if (d->path_ != path) continue;
    if (!options.Revert) {
      app_->set_active(d);
      return d;
    }
    break;  // reopen below
  }
  std::optional<Document::SourceFile> source = input->source(file_name);
  // The format is told from the first 120 bytes: a compound-file signature, an RTF prefix, a zip
  // "PK" prefix, and within a zip the OpenDocument text type.
  input->read(120);
  std::string head = input->head(120);
  int32_t source_format = -1;  // set for input that goes through LibreOffice
  std::optional<pkg::DecryptedPackage> decrypted;  // a package that needed the password
  if (pkg::is_compound_file(head)) {
    // A compound file that does not decrypt as a package is an older binary document, treated as a
    // template when its extension is .dot.
    decrypted = encrypted_package(*input, path, options.PasswordDocument);
    if (!decrypted)
      source_format = brv::ascii_lower(fs::path(path).extension().string()) == ".dot" ? wd::wdFormatTemplate
                                                                                       : wd::wdFormatDocument;
  } else if (head.rfind("{\\rtf", 0) == 0) {
    source_format = wd::wdFormatRTF;
  } else if (head.rfind("PK", 0) != 0) {
    // Anything that is neither compound, RTF nor zip is refused before any conversion is tried.
    throw Error(5792, ErrorKind::BadFormat, "The file appears to be corrupted: " + path);
  } else if (head.find("application/vnd.oasis.opendocument.text") != std::string::npos) {
    source_format = wd::wdFormatOpenDocumentText;
  }
  std::string work_dir;
  std::string package_path = path;
  if (source_format >= 0) {
    // For converted input the package is read from LibreOffice's output file, so the original file
    // is released here.
    input.reset();  // the package comes from the converted file
    std::string soffice = convert::find_soffice(app_->settings().soffice_path);
    if (soffice.empty())
      throw Error(4198, ErrorKind::Unsupported,
                  "Cannot open " + path + ": .doc/.rtf/.odt input needs LibreOffice (soffice), which is not installed");
    convert::ConvertResult conv =
        convert::to_docx(soffice, path, app_->settings().soffice_timeout_s, options.Encoding);
    if (conv.docx.empty()) {
      // No Document owns the work folder yet, so it is removed here before throwing.
      convert::remove_work_dir(conv.work_dir);
      throw Error(4198, ErrorKind::Unsupported, "LibreOffice could not convert " + path + ": " + conv.error);
    }
    work_dir = conv.work_dir;
    package_path = conv.docx;
  }
  std::unique_ptr<pkg::Package> package;
  std::shared_ptr<model::DocModel> model;
  int32_t format = source_format;
  try {
    check_interruption();
    if (decrypted) {
      package = pkg::Package::open(std::move(decrypted->data), decrypted->size, app_->settings().part_cache);
    } else if (source_format < 0 && input->whole()) {
      size_t size = 0;
      std::unique_ptr<char[]> data = input->take(size);
      package = pkg::Package::open(std::move(data), size, app_->settings().part_cache);
    } else {
      package = pkg::Package::open(package_path, app_->settings().part_cache);
    }
    const std::string main_part = package->main_part();
    // Converted input keeps its source format. A package's format comes from its main part's
    // content type.
    if (format < 0) format = format_of(package->content_type(main_part));
    // The main part is parsed before revisions are applied: what its text holds is seen then.
    package->test_text(main_part, edit::text_may_need_revision_pass);
    model = std::make_shared<model::DocModel>(std::move(package));
  } catch (...) {
    // A failure, or a stop asked for while the document was read.
    convert::remove_work_dir(work_dir);
    throw;
  }
  // Read-only when the caller asks for it or when this process cannot write the path.
  bool read_only = options.ReadOnly || ::access(path.c_str(), W_OK) != 0;
  auto doc = std::make_shared<Document>(app_, model, path, format, read_only);
  doc->set_work_dir(work_dir);
  doc->source_ = source;
  // Saved again, the document keeps the password it was opened with, as Word does.
  if (decrypted) doc->open_password_ = options.PasswordDocument;
  model->owner = doc;
  // A template opened by name is opened for editing: its window is a template window.
  doc->attach_window(std::make_shared<Window>(doc, model, doc->Type() == wd::wdTypeTemplate));
  for (auto& d : docs_) {
    // On Revert the existing Document object is kept and given the new model, so references
    // callers hold stay valid.
    if (d->path_ == path && options.Revert) {
      // Reverting reloads into the same Document object; views of the old content are gone.
      d->model_->closed = true;
      convert::remove_work_dir(d->work_dir_);
      d->model_ = model;
      d->work_dir_ = work_dir;
      d->save_format_ = format;
      d->read_only_ = read_only;
      d->source_ = std::move(source);
      d->open_password_ = doc->open_password_;
      d->model_->protection = doc->model_->protection;
      model->owner = d;
      // A new window is made for d, because the one built above refers to doc.
      d->window_ = std::make_shared<Window>(d, model, d->Type() == wd::wdTypeTemplate);
      // The work folder now belongs to d, so doc's copy is cleared.
      doc->work_dir_.clear();
      app_->set_active(d);
      return d;
    }
  }
  docs_.push_back(doc);
  // An open that is not visible is tracked but not made active.
  if (options.Visible) app_->set_active(doc);
  return doc;
}

namespace {
const char* kNewContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "<Override PartName=\"/word/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
    "<Override PartName=\"/word/settings.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml\"/>"
    "<Override PartName=\"/docProps/core.xml\" ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
    "<Override PartName=\"/docProps/app.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
    "</Types>";
const char* kNewRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/>"
    "<Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" "
    "Target=\"docProps/core.xml\"/>"
    "<Relationship Id=\"rId3\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties\" "
    "Target=\"docProps/app.xml\"/>"
    "</Relationships>";
const char* kNewDocRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings\" "
    "Target=\"settings.xml\"/>"
    "</Relationships>";
const char* kNewDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<w:body><w:p/><w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/>"
    "<w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\" "
    "w:gutter=\"0\"/></w:sectPr></w:body></w:document>";
const char* kNewStyles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Times New Roman\" w:hAnsi=\"Times New Roman\"/>"
    "<w:sz w:val=\"24\"/></w:rPr></w:rPrDefault><w:pPrDefault/></w:docDefaults>"
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
    "<w:style w:type=\"character\" w:default=\"1\" w:styleId=\"DefaultParagraphFont\">"
    "<w:name w:val=\"Default Paragraph Font\"/></w:style>"
    "<w:style w:type=\"table\" w:default=\"1\" w:styleId=\"TableNormal\"><w:name w:val=\"Normal Table\"/>"
    "<w:tblPr><w:tblInd w:w=\"0\" w:type=\"dxa\"/><w:tblCellMar><w:top w:w=\"0\" w:type=\"dxa\"/>"
    "<w:left w:w=\"108\" w:type=\"dxa\"/><w:bottom w:w=\"0\" w:type=\"dxa\"/><w:right w:w=\"108\" w:type=\"dxa\"/>"
    "</w:tblCellMar></w:tblPr></w:style>"
    "<w:style w:type=\"numbering\" w:default=\"1\" w:styleId=\"NoList\"><w:name w:val=\"No List\"/></w:style>"
    "</w:styles>";
const char* kNewSettings =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:defaultTabStop w:val=\"720\"/></w:settings>";
const char* kNewApp =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">"
    "<Template>Normal.dotm</Template><Pages>1</Pages></Properties>";
}  // namespace

std::shared_ptr<Document> Documents::Add(bool visible) {
  std::string core =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\">"
      "<dc:creator></dc:creator></cp:coreProperties>";
  pugi::xml_document cd;
  cd.load_string(core.c_str());
  // The creator is set through pugixml, so the user name is stored as escaped XML text rather than
  // pasted into the string.
  cd.document_element().child("dc:creator").text().set(app_->settings().user_name.c_str());
  std::ostringstream os;
  // format_raw writes the part without added indentation or line breaks.
  cd.save(os, "", pugi::format_raw);
  // The eight parts of a minimal package, which the relationship strings above tie together: a
  // main document with one empty paragraph and a section, styles, settings, and core and extended
  // properties.
  auto package = pkg::Package::from_parts({{"[Content_Types].xml", kNewContentTypes},
                                           {"_rels/.rels", kNewRels},
                                           {"word/document.xml", kNewDocument},
                                           {"word/_rels/document.xml.rels", kNewDocRels},
                                           {"word/styles.xml", kNewStyles},
                                           {"word/settings.xml", kNewSettings},
                                           {"docProps/core.xml", os.str()},
                                           {"docProps/app.xml", kNewApp}});
  auto model = std::make_shared<model::DocModel>(std::move(package));
  auto doc = std::make_shared<Document>(app_, model, std::string(), wd::wdFormatXMLDocument, false);
  // Untitled names count up per Documents collection and are never reused: after Document1 and
  // Document2, closing Document2 and adding again gives Document3.
  doc->untitled_name_ = u"Document" + brv::from_utf8(std::to_string(++untitled_counter_));
  model->owner = doc;
  doc->attach_window(std::make_shared<Window>(doc, model, false));
  docs_.push_back(doc);
  if (visible) app_->set_active(doc);
  return doc;
}

std::shared_ptr<Document> Documents::open_as_document(const std::shared_ptr<Document>& tmpl) {
  std::string path = tmpl->path_utf8();
  // The template's file is opened again as a separate package and model from tmpl's, and it is
  // shown in a window that is not a template window.
  auto package = pkg::Package::open(path, app_->settings().part_cache);
  int32_t format = format_of(package->content_type(package->main_part()));
  auto model = std::make_shared<model::DocModel>(std::move(package));
  auto doc = std::make_shared<Document>(app_, model, path, format, tmpl->ReadOnly());
  model->owner = doc;
  doc->attach_window(std::make_shared<Window>(doc, model, false));
  docs_.push_back(doc);
  app_->set_active(doc);
  return doc;
}

void Documents::remove(const Document* d) {
  // Removes by pointer identity; a pointer not in the list leaves the list unchanged.
  docs_.erase(std::remove_if(docs_.begin(), docs_.end(), [&](const auto& x) { return x.get() == d; }), docs_.end());
}

// --- Application ---------------------------------------------------------------------------

Application::Application() : documents_(std::make_shared<word::Documents>(this)) {}

void Application::SetVisible(bool v) {
  visible_ = v;
  host().SetVisible(v);
}

void Application::set_host(std::shared_ptr<IHost> host) {
  // A null host installs a HeadlessHost, so set_host(nullptr) leaves a headless host in place
  // rather than none.
  host_->host = host ? std::move(host) : std::make_shared<HeadlessHost>();
}

Application::~Application() {
  // Marks each document closed without saving, so objects still held by callers throw instead of
  // working on a model whose Application is gone.
  for (auto& d : documents_->Enumerate()) d->mark_closed();
}

std::shared_ptr<Window> Application::ActiveWindow() const {
  auto d = active_.lock();
  // A closed or expired active document counts as none.
  if (!d || d->is_closed()) throw Error(4248, ErrorKind::Other, "This command is not available because no document is open.");
  return d->ActiveWindow();
}

std::shared_ptr<word::Selection> Application::Selection() const { return ActiveWindow()->Selection(); }

float Application::PointsToPixels(float points, bool) const {
  // Scales by the configured dpi over 72 points per inch: 12 pt at 96 dpi is 16 px.
  return points * static_cast<float>(settings_.dpi) / 72.f;
}

bool Application::raise_before_close(const std::shared_ptr<Document>& d) {
  // closing_ guards against reentry: a handler that closes the same document again gets an error
  // instead of recursing.
  if (std::find(closing_.begin(), closing_.end(), d.get()) != closing_.end())
    throw Error(4198, ErrorKind::Other, "Command failed: the document is already closing.");
  closing_.push_back(d.get());
  bool cancel = false;
  try {
    // A handler may remove itself (or another) while it runs.
    const auto handlers = before_close_;
    // Any handler may set cancel, and later handlers still run and see the flag.
    for (auto& h : handlers) h.second(d, cancel);
  } catch (...) {
    // The document's entry is removed on both exit paths, so a handler that throws does not leave
    // it marked as closing.
    closing_.erase(std::find(closing_.begin(), closing_.end(), d.get()));
    throw;
  }
  closing_.erase(std::find(closing_.begin(), closing_.end(), d.get()));
  return !cancel;
}

void Application::RemoveDocumentBeforeClose(int handler) {
  std::erase_if(before_close_, [handler](const auto& h) { return h.first == handler; });
}

void Application::document_closed(const Document* d) {
  documents_->remove(d);
  auto a = active_.lock();
  // When the closed document was active, or no active document remains, the last remaining
  // document in the list becomes active. Closing the active second of three activates the third.
  if (!a || a.get() == d) {
    active_.reset();
    if (documents_->Count() > 0) active_ = documents_->Item(documents_->Count());
  }
}

}  // namespace word
