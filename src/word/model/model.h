#pragma once
// The state of one open document shared by every object reached from it:
// the package, the stories built from it, view flags, and the listeners told of edits.
#include <array>
#include <cassert>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "word/format/resolver.h"
#include "word/format/stylesheet.h"
#include "word/format/theme.h"
#include "word/model/edit_listener.h"
#include "word/numbering/numbering.h"
#include "word/package/package.h"
#include "word/story/story.h"

namespace word {
class Document;
}

namespace word::model {

// Which field parts Range.Text shows.
enum class FieldMode : uint8_t { Display, Codes, Results };

class DocModel {
 public:
  // Builds the model of an opened package. Throws word::Error (BadFormat).
  explicit DocModel(std::unique_ptr<pkg::Package> package);

  pkg::Package& package() { return *pkg_; }
  const std::string& main_part() const { return main_part_; }
  pkg::XmlPart& main_xml() { return *main_xml_; }
  const xml::NsMap& ns() const { return main_xml_->ns; }
  pugi::xml_node body() const { return body_; }

  // Story ids: 0 main; the others are created on first use.
  story::Story& story(int id) {
    if (id < 0 || id >= static_cast<int>(stories_.size()) || !stories_[id].s) missing_story();
    return *stories_[id].s;
  }
  int story_count() const { return static_cast<int>(stories_.size()); }
  // Whether a story built so far left out content nested too deep to be read.
  bool nesting_cut() const;
  int footnote_story();
  int endnote_story();
  int text_frame_story();
  // Story of a header/footer part (built once per part); type is WdStoryType.
  int header_footer_story(const std::string& part, int32_t type);
  // An empty header/footer story that is not in the file.
  int empty_story(int32_t type);

  // Display projection and retrieval masks (1 = position shown).
  const std::vector<uint8_t>& mask(int story, FieldMode mode, bool include_hidden);
  const std::vector<uint8_t>& displayed(int story);
  void view_changed();                       // field flags or view flags changed
  // Raised by every change of the document's content (an edit, a story read again);
  // the view flags are not counted, as a conversion sets them and puts them back.
  uint64_t revision() const { return revision_; }
  bool hidden_text_shown() const { return show_hidden_text || show_all; }

  // Listeners follow edits of the stories; a listener leaves before it is destroyed.
  void add_listener(EditListener* l);
  void remove_listener(EditListener* l);
  // The edits tell the listeners what moved.
  void adjust_insert(int story, int32_t p, int32_t n);
  void adjust_delete(int story, int32_t p, int32_t n);
  void collapse_all(int story);

  // Rebuilds a story after its XML changed (the id stays).
  void rebuild(int story);
  void rebuild_all();
  void content_changed() {
    saved = false;
    ++revision_;
  }

  // Note stories: the w:footnote / w:endnote element behind each main-story reference.
  pugi::xml_node note_element(bool endnote, const std::string& id);
  int32_t note_index_in_story(bool endnote, size_t ref_index) const;

  // The Document object that owns this model (identity for Range.Document).
  std::weak_ptr<word::Document> owner;
  // Page boundaries of the main story (layout approximation), built on demand.
  std::vector<int32_t> page_bounds;
  bool page_bounds_valid = false;
  int32_t protection = -1;  // WdProtectionType, read at open

  // Formatting (built on first use).
  const Theme& theme();
  const StyleSheet& styles();
  const NumberingDefs& numbering();
  FormatResolver& formats();
  void formatting_changed();  // after edits of direct formatting or paragraph structure
  void numbering_changed();   // after edits of numbering.xml
  // After only the w:name of list template Index was set: the definitions stay.
  void template_renamed(size_t index, std::u16string name);
  void styles_changed();      // after edits of styles.xml (old Style views stay valid)
  // Table context of a story paragraph (nullptr outside tables).
  const TableContext* table_context(int story, int32_t para, TableContext& out);
  TableContext cell_context(int story, int32_t cell);
  // Effective formatting at positions.
  FormatId para_format(int story, int32_t para);
  // Run formatting of the character at p (paragraph marks: the mark's).
  FormatId char_format(int story, int32_t p);
  // The same, for a caller that already knows p's segment (seg_at(p), -1 for none).
  FormatId char_format(int story, int32_t p, int32_t seg);
  // Frames of a story: first and last paragraph of each run of paragraphs
  // sharing one w:framePr in one container (computed once per story version).
  const std::vector<std::pair<int32_t, int32_t>>& frame_spans(int story);
  // List numbers of a story's paragraphs (per paragraph index).
  const std::vector<ListInfo>& lists(int story);
  // Part name of a relationship kind of the main part ("" when none).
  std::string related_part(const std::string& kind);
  pkg::XmlPart* related_xml(const std::string& kind);
  // The parsed tree of an auxiliary part by its name; a broken or missing one reads as absent.
  pkg::XmlPart* auxiliary_xml(const std::string& part);

  // Object identity for Style and ListTemplate views (keyed by definition).
  std::map<const void*, std::shared_ptr<void>> om_cache;

  // Objects of a document are used on the thread that opened it.
  std::thread::id thread = std::this_thread::get_id();
  void assert_thread() const { assert(thread == std::this_thread::get_id()); }

  // View and document state.
  bool show_field_codes = false;
  bool show_all = false;
  bool show_hidden_text = false;
  bool bookmarks_show_hidden = false;
  bool saved = true;
  bool closed = false;
  uint64_t display_epoch = 1;
  uint64_t format_epoch() const { return format_epoch_; }
  // The vertical estimate of the main story: the estimated heights of its whole
  // paragraphs summed from the start, and its column-break positions. Built on demand
  // and kept while neither the text nor the formatting changes.
  struct VerticalCache {
    uint64_t display = 0, format = 0;
    int32_t length = -1;
    float top = 0, width = 0;
    std::vector<double> prefix;
    std::vector<int32_t> column_breaks;
  };
  VerticalCache vertical_cache;

  // Id of the main story's text-frame range for each anchor that owns a box.
  std::vector<std::pair<int32_t, int32_t>> frame_ranges;
  // For the note stories: note index (reference order) for each main-story reference.
  std::vector<int32_t> footnote_of_ref, endnote_of_ref;

 private:
  struct StorySlot {
    std::unique_ptr<story::Story> s;
    std::string source;      // part name or "" for main / built-in stories
    int32_t type = 1;
    std::array<std::vector<uint8_t>, 6> masks;
    std::array<uint64_t, 6> mask_epoch{};
    // Run formatting per segment (every position of a segment has the same).
    std::vector<FormatId> seg_formats;
    uint64_t seg_formats_generation = 0, seg_formats_epoch = 0;
  };
  FormatId char_format_of(int story, int32_t p);
  [[noreturn]] static void missing_story();
  void build_main();
  void build_notes(bool endnote);
  void build_frames();
  story::BuildContext context(const std::string& part);
  void apply_view_flags(story::Story& s);

  std::unique_ptr<pkg::Package> pkg_;
  std::string main_part_;
  pkg::XmlPart* main_xml_ = nullptr;
  pugi::xml_node body_;
  std::vector<StorySlot> stories_;
  int footnotes_ = -1, endnotes_ = -1, frames_ = -1;
  std::map<std::string, int> hf_by_part_;
  EditListener* listeners_ = nullptr;
  std::vector<story::TextBoxSource> boxes_;
  std::unique_ptr<Theme> theme_;
  std::unique_ptr<StyleSheet> styles_;
  std::vector<std::unique_ptr<StyleSheet>> retired_styles_;
  std::unique_ptr<NumberingDefs> numbering_;
  std::unique_ptr<FormatResolver> resolver_;
  uint64_t revision_ = 0;
  uint64_t format_epoch_ = 1;  // changes whenever answers of the resolver may have
  std::map<int, std::pair<uint64_t, std::vector<ListInfo>>> lists_;
  // Per segment of a story: whether its effective font hides it, resolved on demand.
  static constexpr uint8_t kNotResolved = 0, kShownSeg = 1, kHiddenSeg = 2;
  std::map<int, std::pair<uint64_t, std::vector<uint8_t>>> hidden_;
  bool segment_hidden(int story, std::vector<uint8_t>& state, size_t seg);
  std::map<int, std::pair<uint64_t, std::vector<std::pair<int32_t, int32_t>>>> frames_cache_;
};

}  // namespace word::model
