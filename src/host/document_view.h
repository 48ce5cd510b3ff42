#pragma once
// A document window's text: the main story laid out read-only from the object model,
// with a selection that is the document window's Selection. Moving the selection on
// screen sets Selection.Start and End; after a command the window shows the
// Selection the object model holds (show_model_selection).
#include <QTextEdit>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/document_layout.h"

namespace brv::host {

class DocumentView : public QTextEdit {
  Q_OBJECT

 public:
  explicit DocumentView(std::shared_ptr<word::Document> document, QWidget* parent = nullptr);

  const std::shared_ptr<word::Document>& word_document() const { return document_; }
  // Reads the document again (after an edit) and shows the model's selection.
  void rebuild();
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

 private:
  // The screen document of `layout`, made apart from the one shown.
  QTextDocument* fill(const DocumentLayout& layout);
  void build_map();
  void on_selection_changed();

  std::shared_ptr<word::Document> document_;
  DocumentLayout layout_;
  std::vector<std::int32_t> map_;  // model position of each place on screen
  bool showing_model_ = false;
};

}  // namespace brv::host
