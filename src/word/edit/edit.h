#pragma once
// Edits of the model, below the object model: each changes the story part's tree, marks
// the part dirty, re-indexes the story and tells the model's edit listeners what moved.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "word/model/model.h"

namespace word::edit {

// Where new runs go so that they occupy position p.
struct InsertPoint {
  pugi::xml_node parent;
  pugi::xml_node before;  // null: append
  pugi::xml_node paragraph;
};

// Splits runs so that position p starts a run-level item; throws 4605 where
// nothing can be inserted (inside generated field code, at a row mark).
InsertPoint locate(model::DocModel& m, int story, int32_t p);
// Splits runs so that each position starts a run-level item, as locate() would, but
// with one pass over each text that many positions cut (at least eight) and the story
// read again once: cutting one long text many times with locate() copies it each time.
// The text is unchanged; texts cut fewer times are left to locate().
void split_texts_at(model::DocModel& m, int story, std::vector<int32_t> positions);
// The w:rPr to copy for text inserted at p (the character before it), or empty.
pugi::xml_node rpr_before(model::DocModel& m, int story, int32_t p);
// Inserts one new run before the point with the given rPr copy; returns it.
pugi::xml_node new_run(model::DocModel& m, int story, const InsertPoint& at, pugi::xml_node rpr);

// Removes [start, end) of a story (Range.Delete rules).
void delete_range(model::DocModel& m, int story, int32_t start, int32_t end);
// Inserts plain text at p (paragraph marks become new paragraphs not supported: 13 is kept out).
void insert_text(model::DocModel& m, int story, int32_t p, const std::u16string& text);

// After an XML edit of a story: re-index, tell the listeners, clear Saved.
void finish_insert(model::DocModel& m, int story, int32_t p, int32_t n);
void finish_delete(model::DocModel& m, int story, int32_t p, int32_t n);
void finish_bulk(model::DocModel& m);

// Accept (true) or reject every tracked change of the document.
void apply_revisions(model::DocModel& m, bool accept);
// Whether a part's text may hold something apply_revisions acts on (false: it holds
// nothing). Set as the text test of a part (pkg::Package::test_text) that is parsed
// before revisions are applied, it spares apply_revisions the walk of its tree.
bool text_may_need_revision_pass(std::string_view text);

}  // namespace word::edit
