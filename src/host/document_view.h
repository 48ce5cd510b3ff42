#pragma once
// A document window's text: the main story laid out read-only from the object model,
// with a selection that is the document window's Selection. Moving the selection on
// screen sets Selection.Start and End; after a command the window shows the
// Selection the object model holds (show_model_selection).
#include <QTextEdit>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/document_layout.h"

namespace brv::host {

class DocumentView : public QTextEdit {
  Q_OBJECT

 public:
  explicit DocumentView(std::shared_ptr<word::Document> document, QWidget* parent = nullptr);
  ~DocumentView() override;

  const std::shared_ptr<word::Document>& word_document() const { return document_; }
  // Reads the document again (after an edit) and shows the model's selection. The first
  // page is shown at once; the rest of a large document follows a slice at a time while
  // the window answers (loading() until then).
  void rebuild();
  bool loading() const { return static_cast<bool>(reader_); }
  // How much of the document is shown, 0 to 100.
  int percent_loaded() const;
  // The same text, opened again (a conversion closes the document and reopens it): the
  // window keeps what it shows and where, and the new document takes its selection.
  void rebind(std::shared_ptr<word::Document> document);
  // No reading while a command works on the model; it goes on afterwards.
  void set_paused(bool paused);
  // The object model's selection of the document's window, shown and scrolled to.
  void show_model_selection();
  // Brings [start, end) into view.
  void scroll_to(std::int32_t start, std::int32_t end, bool start_first);

  // The position mapping: the object-model position of a place between characters on
  // screen, and the place on screen of a model position. Places that show no character
  // of their own (list text) share the position that follows: a selection starts after
  // them (at the character) and ends before them (`as_end`).
  std::int32_t model_position(int view_position) const;
  int view_position(std::int32_t model_position, bool as_end = false) const;
  // Selects as the user does (mouse or keys), between two places on screen.
  void select_view(int anchor, int position);

  const DocumentLayout& layout() const { return layout_; }

 signals:
  // The selection moved to [start, end) of the object model.
  void selection_moved(int start, int end);
  // Another slice of the document is shown; `done` with the last one.
  void load_progress(int percent, bool done);

 private:
  // The screen document being filled from the layout.
  struct ScreenFill {
    QTextDocument* doc = nullptr;
    std::size_t blocks = 0;    // the layout's blocks in it
    bool need_block = false;   // the next paragraph takes a block of its own
    int images = 0;
  };
  // Adds the layout's blocks that the screen document does not have yet.
  void append_blocks(ScreenFill& fill);
  // Shows the screen document just filled in place of the one shown.
  void show_document();
  // Maps the places on screen from the one after the last place with a position of its
  // own: the text shown grows at its end only, so the places before keep theirs.
  void extend_map();
  void load_slice();
  void on_selection_changed();

  std::shared_ptr<word::Document> document_;
  DocumentLayout layout_;
  std::unique_ptr<DocumentLayoutReader> reader_;  // while the document is read
  QTimer slices_;
  ScreenFill shown_;               // the text on screen, which grows while it is read
  std::size_t slice_blocks_ = 0;   // the blocks the next slice reads
  std::vector<std::int32_t> map_;  // model position of each place on screen
  int last_own_ = -1;              // the last place with a position of its own
  bool showing_model_ = false;
  bool selection_pending_ = false;  // the model's selection lies beyond the text shown yet
  std::int32_t pending_start_ = 0, pending_end_ = 0;  // that selection
};

}  // namespace brv::host
