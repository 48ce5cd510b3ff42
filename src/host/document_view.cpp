#include "host/document_view.h"

#include <QCoreApplication>
#include <QImage>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <chrono>

#include "platform/debug_output.h"
#include "word/interruption.h"

namespace brv::host {

namespace {

constexpr std::int32_t kUndefined = 9999999;
// Blocks shown at once: more than a screenful, and read in a moment.
constexpr std::size_t kFirstBlocks = 150;
// A later slice reads, adds and lays out for about this long before the window's events
// come again.
constexpr auto kSliceTime = std::chrono::milliseconds(50);
using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
constexpr std::int32_t kColorAutomatic = static_cast<std::int32_t>(0xFF000000);

double Px(float points) { return points * 96.0 / 72.0; }

QString Q(const std::u16string& s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }

// Which paragraph of the layout a block of the screen document shows, and how many
// characters of list text come before its own.
struct BlockInfo : QTextBlockUserData {
  BlockInfo(const LayoutParagraph* p, int prefix) : paragraph(p), prefix(prefix) {}
  const LayoutParagraph* paragraph;
  int prefix;
};

QTextCharFormat CharFormat(const word::FontValues& f) {
  QTextCharFormat c;
  if (f.bold == -1) c.setFontWeight(QFont::Bold);
  if (f.italic == -1) c.setFontItalic(true);
  if (f.underline != 0 && f.underline != kUndefined) c.setFontUnderline(true);
  if (f.strike == -1 || f.double_strike == -1) c.setFontStrikeOut(true);
  if (f.size > 0 && f.size < 1000) c.setFontPointSize(f.size);
  if (!f.name.empty()) c.setFontFamilies({Q(f.name)});
  if (f.superscript == -1) c.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
  if (f.subscript == -1) c.setVerticalAlignment(QTextCharFormat::AlignSubScript);
  if (f.small_caps == -1) c.setFontCapitalization(QFont::SmallCaps);
  if (f.all_caps == -1) c.setFontCapitalization(QFont::AllUppercase);
  if (f.color != kColorAutomatic && f.color != kUndefined && f.color >= 0)
    c.setForeground(QColor(f.color & 0xFF, (f.color >> 8) & 0xFF, (f.color >> 16) & 0xFF));
  if (f.shading_background != kColorAutomatic && f.shading_background != kUndefined && f.shading_background >= 0) {
    const int b = f.shading_background;
    c.setBackground(QColor(b & 0xFF, (b >> 8) & 0xFF, (b >> 16) & 0xFF));
  }
  return c;
}

QTextBlockFormat BlockFormat(const LayoutParagraph& p) {
  QTextBlockFormat b;
  switch (p.format.alignment) {
    case 1: b.setAlignment(Qt::AlignHCenter); break;
    case 2: b.setAlignment(Qt::AlignRight); break;
    case 3: b.setAlignment(Qt::AlignJustify); break;
    default: b.setAlignment(Qt::AlignLeft); break;
  }
  auto sane = [](float v) { return v > -1000 && v < 1000 ? v : 0.0f; };
  b.setLeftMargin(Px(sane(p.format.left_indent)));
  b.setRightMargin(Px(sane(p.format.right_indent)));
  b.setTextIndent(Px(sane(p.format.first_line_indent)));
  b.setTopMargin(Px(sane(p.format.space_before)));
  b.setBottomMargin(Px(sane(p.format.space_after)));
  return b;
}

}  // namespace

DocumentView::DocumentView(std::shared_ptr<word::Document> document, QWidget* parent)
    : QTextEdit(parent), document_(std::move(document)) {
  setReadOnly(true);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setUndoRedoEnabled(false);
  connect(this, &QTextEdit::selectionChanged, this, &DocumentView::on_selection_changed);
  connect(this, &QTextEdit::cursorPositionChanged, this, &DocumentView::on_selection_changed);
  slices_.setInterval(0);
  connect(&slices_, &QTimer::timeout, this, &DocumentView::load_slice);
  rebuild();
}

DocumentView::~DocumentView() {
  // Taking a large text down takes its while: the text on screen and the layout it was
  // read from go in turns of their own after the window.
  slices_.stop();
  reader_.reset();
  if (QTextDocument* shown = document(); shown && shown->parent() == this) {
    shown->setParent(nullptr);
    shown->deleteLater();
  }
  QTimer::singleShot(0, QCoreApplication::instance(), [layout = std::make_shared<DocumentLayout>(std::move(layout_))] {});
}

int DocumentView::percent_loaded() const { return reader_ ? reader_->percent() : 100; }

void DocumentView::rebuild() {
  slices_.stop();
  reader_.reset();
  showing_model_ = true;
  // The first page first; the window shown so far keeps its text until then.
  auto reader = std::make_unique<DocumentLayoutReader>(*document_);
  DocumentLayout layout;
  reader->read(layout, kFirstBlocks);
  // The blocks of the text shown until now point into its layout: it goes with that text.
  DocumentLayout old_layout = std::move(layout_);
  layout_ = std::move(layout);
  if (!reader->done()) reader_ = std::move(reader);
  ScreenFill first{new QTextDocument(this)};
  append_blocks(first);
  slice_blocks_ = kFirstBlocks;
  shown_ = first;
  show_document();
  showing_model_ = false;
  show_model_selection();
  // The rest is added to the text shown, a slice at a time.
  if (reader_) slices_.start();
  emit load_progress(percent_loaded(), !reader_);
}

void DocumentView::show_document() {
  // The editor deletes the document it made itself; the ones made here go at once, before
  // their layout goes on in the background for nothing.
  QTextDocument* old = document();
  if (old && old->parent() != this) old = nullptr;
  setDocument(shown_.doc);
  delete old;
  map_.clear();
  last_own_ = -1;
  extend_map();
}

void DocumentView::load_slice() {
  if (!reader_ || document_->is_closed()) {
    slices_.stop();
    reader_.reset();
    return;
  }
  // A slice reads as many blocks as the last one could add and lay out within its time,
  // so that the window's events come again soon.
  const auto started = Clock::now();
  const std::size_t before = layout_.blocks.size();
  try {
    while (!reader_->done() && layout_.blocks.size() - before < slice_blocks_ && Clock::now() - started < kSliceTime)
      reader_->read(layout_, 8);
  } catch (const std::exception& e) {
    // What was read is shown; the rest is not (the document changed under the reader).
    brv::debug_output_error("Document not read to its end", e);
    reader_->stop();
  }
  if (reader_->done()) {
    reader_.reset();
    slices_.stop();
  }
  // The text grows at its end: what is on screen stays where it is, and so does the
  // selection, unless it is at the very end, which moves on with the text.
  const QTextCursor cursor = textCursor();
  const int anchor = cursor.anchor(), position = cursor.position();
  showing_model_ = true;
  append_blocks(shown_);
  extend_map();
  showing_model_ = false;
  // The toolkit's edit of a text with tables goes over all of it, whatever was added, so
  // a slice costs more than its blocks, the more the longer the text: the next one takes
  // as many blocks as fit into the time at the rate of this one, growing by half at most.
  const std::size_t added = layout_.blocks.size() - before;
  const double spent = Seconds(Clock::now() - started);
  if (added > 0 && spent > 0) {
    const double scale = std::min(1.5, Seconds(kSliceTime) / spent);
    slice_blocks_ = std::max<std::size_t>(8, static_cast<std::size_t>(static_cast<double>(added) * scale));
  }
  if (selection_pending_) {
    // The model's selection lies beyond the text shown so far (the cursor waits at its
    // end): it stays the model's, and is shown as soon as the text reaches it.
    if (!reader_ || pending_end_ <= map_.back()) show_model_selection();
  } else if (const QTextCursor now = textCursor(); now.anchor() != anchor || now.position() != position) {
    on_selection_changed();
  }
  emit load_progress(percent_loaded(), !reader_);
}

void DocumentView::set_paused(bool paused) {
  if (!reader_) return;
  if (paused) slices_.stop();
  else slices_.start();
}

void DocumentView::rebind(std::shared_ptr<word::Document> document) {
  // The closed document goes in a turn of its own: taking a large one down takes its
  // while, and the new one is to be shown first.
  QTimer::singleShot(0, this, [closed = std::move(document_)] {});
  document_ = std::move(document);
  if (reader_) reader_->rebind(*document_);
  // The place shown is kept: the new document takes the window's selection (the model's,
  // when that lies beyond the text shown so far).
  if (!selection_pending_) {
    on_selection_changed();
    return;
  }
  try {
    if (auto window = document_->ActiveWindow()) window->Selection()->SetRange(pending_start_, pending_end_);
  } catch (const std::exception& e) {
    brv::debug_output_error("Selection not taken over", e);
  }
}

void DocumentView::append_blocks(ScreenFill& fill) {
  QTextDocument* doc = fill.doc;
  doc->setUndoRedoEnabled(false);
  // One edit for the slice: after each edit of its own, the document scans all of its
  // frames again, so a table inserted per edit costs the square of the length.
  QTextCursor edit(doc);
  edit.beginEditBlock();
  QTextCursor cursor(doc);
  cursor.movePosition(QTextCursor::End);
  int& image_count = fill.images;
  word::InterruptionCounter interruptions(64);

  auto add_paragraph = [&](QTextCursor& cursor, const LayoutParagraph& p, bool new_block) {
    const QTextBlockFormat format = BlockFormat(p);
    if (new_block) cursor.insertBlock(format);
    else cursor.setBlockFormat(format);
    const int prefix = p.list_string.empty() ? 0 : static_cast<int>(p.list_string.size()) + 1;
    if (prefix) cursor.insertText(Q(p.list_string) + QChar(u' '), QTextCharFormat());
    for (const auto& run : p.runs) {
      if (run.picture) {
        QImage image;
        if (!run.image.empty())
          image.loadFromData(reinterpret_cast<const uchar*>(run.image.data()), static_cast<int>(run.image.size()));
        if (image.isNull()) {
          cursor.insertText(QStringLiteral("\u25A1"), QTextCharFormat());
          continue;
        }
        const QString name = QStringLiteral("picture:%1").arg(++image_count);
        doc->addResource(QTextDocument::ImageResource, QUrl(name), image);
        QTextImageFormat f;
        f.setName(name);
        if (run.width_pt > 0 && run.height_pt > 0) {
          f.setWidth(Px(run.width_pt));
          f.setHeight(Px(run.height_pt));
        }
        cursor.insertImage(f);
        continue;
      }
      cursor.insertText(Q(run.text), CharFormat(run.font));
    }
    cursor.block().setUserData(new BlockInfo(&p, prefix));
    interruptions.tick();
  };

  // A paragraph takes a block of its own, except the first one and the one after a table,
  // which take the empty block that is already there.
  bool& need_block = fill.need_block;
  for (std::size_t& i = fill.blocks; i < layout_.blocks.size(); ++i) {
    const LayoutBlock& block = layout_.blocks[i];
    if (block.paragraph) {
      add_paragraph(cursor, *block.paragraph, need_block);
      need_block = true;
      continue;
    }
    const LayoutTable& t = *block.table;
    if (t.rows.empty() || t.columns == 0) continue;
    QTextTableFormat tf;
    tf.setBorder(1);
    tf.setCellPadding(3);
    tf.setCellSpacing(0);
    tf.setBorderCollapse(true);
    QTextTable* table = cursor.insertTable(static_cast<int>(t.rows.size()), t.columns, tf);
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
      for (std::size_t c = 0; c < t.rows[r].size(); ++c) {
        QTextCursor cell = table->cellAt(static_cast<int>(r), static_cast<int>(c)).firstCursorPosition();
        bool cell_first = true;
        for (const auto& p : t.rows[r][c].paragraphs) {
          add_paragraph(cell, p, !cell_first);
          cell_first = false;
        }
      }
    }
    cursor = table->lastCursorPosition();
    cursor.movePosition(QTextCursor::NextBlock);
    need_block = false;
  }
  edit.endEditBlock();
}

void DocumentView::extend_map() {
  QTextDocument* doc = document();
  const int count = doc->characterCount();
  const int from = std::clamp(last_own_ + 1, 0, count);
  map_.resize(static_cast<std::size_t>(count) + 1);
  std::fill(map_.begin() + from, map_.end(), -1);
  for (QTextBlock b = doc->findBlock(from); b.isValid(); b = b.next()) {
    const auto* info = static_cast<const BlockInfo*>(b.userData());
    if (!info) continue;
    const LayoutParagraph& p = *info->paragraph;
    int v = b.position() + info->prefix;
    for (const auto& run : p.runs) {
      // A picture shown as a placeholder or an image is one character, like its run.
      for (std::int32_t pos : run.positions) {
        if (v >= from && v < count) {
          map_[static_cast<std::size_t>(v)] = pos;
          last_own_ = v;
        }
        ++v;
      }
    }
    const int end = b.position() + b.length() - 1;
    if (end >= from && end < count) {
      map_[static_cast<std::size_t>(end)] = p.mark >= 0 ? p.mark : p.end;
      last_own_ = end;
    }
  }
  // Places that show no character of their own (list text, table borders) take the
  // position that follows; the end of the screen document is the story's end (while the
  // rest is read: the end of the text shown).
  std::int32_t end = layout_.story_end;
  if (reader_ && shown_.blocks > 0) {
    const LayoutBlock& last = layout_.blocks[shown_.blocks - 1];
    end = last.paragraph ? last.paragraph->end : last.table->end;
  }
  std::int32_t next = end > 0 ? end - 1 : 0;
  map_.back() = end;
  for (std::size_t i = map_.size() - 1; i-- > static_cast<std::size_t>(from);) {
    if (map_[i] < 0) map_[i] = next;
    else next = map_[i];
  }
  // Keep the mapping ordered, so a selection never turns round: down to the places mapped
  // before, as far as the new ones lower them.
  for (std::size_t i = map_.size() - 1; i-- > 0;) {
    if (map_[i + 1] < map_[i]) map_[i] = map_[i + 1];
    else if (i < static_cast<std::size_t>(from)) break;
  }
}

std::int32_t DocumentView::model_position(int view_position) const {
  if (map_.empty()) return 0;
  const int clamped = std::clamp(view_position, 0, static_cast<int>(map_.size()) - 1);
  return map_[static_cast<std::size_t>(clamped)];
}

int DocumentView::view_position(std::int32_t model_position, bool as_end) const {
  // The character itself is the last place with its position.
  auto it = std::upper_bound(map_.begin(), map_.end(), model_position);
  if (as_end || it == map_.begin() || *(it - 1) != model_position)
    it = std::lower_bound(map_.begin(), map_.end(), model_position);
  else
    --it;
  int v = static_cast<int>(it - map_.begin());
  const int last = std::max(0, document()->characterCount() - 1);
  return std::min(v, last);
}

void DocumentView::select_view(int anchor, int position) {
  QTextCursor c(document());
  c.setPosition(anchor);
  c.setPosition(position, QTextCursor::KeepAnchor);
  setTextCursor(c);
}

void DocumentView::on_selection_changed() {
  if (showing_model_ || document_->is_closed()) return;
  selection_pending_ = false;
  const QTextCursor c = textCursor();
  std::int32_t start = model_position(c.selectionStart());
  std::int32_t end = model_position(c.selectionEnd());
  // Several cells selected: whole cells, from the first one's start to the last one's end.
  if (c.hasComplexSelection()) {
    int first_row = 0, rows = 0, first_column = 0, columns = 0;
    c.selectedTableCells(&first_row, &rows, &first_column, &columns);
    if (QTextTable* table = c.currentTable(); table && rows > 0 && columns > 0) {
      const QTextTableCell first = table->cellAt(first_row, first_column);
      const QTextTableCell last = table->cellAt(first_row + rows - 1, first_column + columns - 1);
      start = model_position(first.firstPosition());
      end = model_position(last.lastPosition()) + 1;
    }
  }
  if (end < start) std::swap(start, end);
  try {
    auto window = document_->ActiveWindow();
    if (window) window->Selection()->SetRange(start, end);
  } catch (const std::exception&) {
    return;
  }
  emit selection_moved(start, end);
}

void DocumentView::show_model_selection() {
  if (document_->is_closed()) return;
  std::int32_t start = 0, end = 0;
  try {
    auto selection = document_->ActiveWindow()->Selection();
    start = selection->Start();
    end = selection->End();
  } catch (const std::exception&) {
    return;
  }
  showing_model_ = true;
  selection_pending_ = reader_ && end > map_.back();
  pending_start_ = start;
  pending_end_ = end;
  QTextCursor c(document());
  c.setPosition(view_position(start));
  c.setPosition(view_position(end, end > start), QTextCursor::KeepAnchor);
  setTextCursor(c);
  ensureCursorVisible();
  showing_model_ = false;
  emit selection_moved(start, end);
}

void DocumentView::scroll_to(std::int32_t start, std::int32_t end, bool start_first) {
  QTextCursor c(document());
  c.setPosition(view_position(start_first ? start : end));
  const QRect r = cursorRect(c);
  QScrollBar* bar = verticalScrollBar();
  bar->setValue(bar->value() + r.top() - viewport()->height() / 4);
}

}  // namespace brv::host
