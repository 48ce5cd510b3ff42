#include "host/document_layout.h"
#include "platform/debug_output.h"

#include <algorithm>
#include <limits>
#include <map>

#include "word/interruption.h"

namespace brv::host {

namespace {

constexpr char16_t kLineSeparator = 0x2028;

// A picture is shown from its own bytes when a window can decode them.
bool ShowableImageType(const std::string& content_type) {
  return content_type == "image/png" || content_type == "image/jpeg" || content_type == "image/gif" ||
         content_type == "image/bmp";
}

// The inline pictures of a paragraph by position. Their bytes come from the object
// model's clipboard (Range.Copy), which is left as it was found.
std::map<std::int32_t, LayoutRun> PicturesOf(word::Document& document, std::int32_t start, std::int32_t end) {
  std::map<std::int32_t, LayoutRun> pictures;
  std::shared_ptr<word::InlineShapes> shapes;
  try {
    shapes = document.Range(start, end)->InlineShapes();
    if (!shapes || shapes->Count() == 0) return pictures;
  } catch (const std::exception&) {
    return pictures;
  }
  word::VirtualClipboard* clipboard = document.Application() ? &document.Application()->clipboard() : nullptr;
  std::vector<word::ClipboardEntry> kept;
  if (clipboard) {
    for (std::uint32_t format : clipboard->Formats())
      if (const word::ClipboardEntry* e = clipboard->Get(format)) kept.push_back(*e);
  }
  for (const auto& shape : shapes->Enumerate()) {
    try {
      LayoutRun run;
      run.picture = true;
      run.width_pt = shape->Width();
      run.height_pt = shape->Height();
      const auto range = shape->Range();
      run.positions.push_back(range->Start());
      run.end = range->End();
      run.text = u"\uFFFC";
      if (clipboard) {
        range->Copy();
        const word::ClipboardEntry* bitmap = clipboard->Get(word::CF_BITMAP);
        if (bitmap && bitmap->picture && ShowableImageType(bitmap->picture->content_type))
          run.image = bitmap->picture->media;
      }
      pictures.emplace(run.positions.front(), std::move(run));
    } catch (const std::exception& e) {
      // A picture that cannot be read is shown as a placeholder by the text walk.
      brv::debug_output_error("Picture not read for the view", e);
    }
  }
  if (clipboard) {
    clipboard->Empty();
    for (auto& e : kept) clipboard->Set(std::move(e));
  }
  return pictures;
}

// What one character of Range.Text shows; 0 when nothing.
char16_t Shown(char16_t c) {
  switch (c) {
    case 0x0B: return kLineSeparator;  // manual line break
    case 0x0C: case 0x0E: return kLineSeparator;  // page and column breaks
    case 0x1E: return u'-';             // non-breaking hyphen
    case 0x1F: return 0;                // optional hyphen
    case 0x02: return u'*';             // note reference
    case 0x07: case 0x13: case 0x14: case 0x15: return 0;
    default: return c < 0x09 ? 0 : c;
  }
}

// The fields whose code Word keeps out of sight while field codes are not shown (a
// private field, such as a filename marker, has no result to show): their spans.
std::vector<std::pair<std::int32_t, std::int32_t>> FieldsKeptOut(word::Range& range,
                                                                 const std::vector<word::CharacterUnit>& units) {
  std::vector<std::pair<std::int32_t, std::int32_t>> out;
  const bool begins_field = std::any_of(units.begin(), units.end(), [](const word::CharacterUnit& u) {
    return u.text.find(u'\x13') != std::u16string::npos;
  });
  if (!begins_field) return out;
  try {
    for (const auto& field : range.Fields()->Enumerate()) {
      if (field->Type() != word::wd::wdFieldPrivate || field->ShowCodes()) continue;
      const auto code = field->Code();
      out.emplace_back(code->Start() - 1, code->End() + 1);
    }
  } catch (const word::Error& e) {
    brv::debug_output_error("Fields not read for the view", e);
  }
  return out;
}

LayoutParagraph ReadParagraph(word::Document& document, std::int32_t start, std::int32_t end) {
  LayoutParagraph p;
  p.start = start;
  p.end = end;
  auto range = document.Range(start, end);
  p.format = range->paragraph_format();
  std::shared_ptr<word::ListTemplate> list_template;
  if (range->list_format(p.list_string, p.list_level, list_template) == 0) p.list_string.clear();
  // Bullets drawn from symbol fonts (private-use characters) are shown as a plain bullet.
  for (char16_t& c : p.list_string)
    if (c >= 0xF000 && c <= 0xF0FF) c = 0x2022;

  std::map<std::int32_t, LayoutRun> pictures = PicturesOf(document, start, end);
  const std::vector<word::CharacterUnit> units = range->Characters()->Units();
  const std::vector<std::pair<std::int32_t, std::int32_t>> kept_out = FieldsKeptOut(*range, units);
  LayoutRun* current = nullptr;
  std::int32_t run_start = -1;
  auto close_run = [&] {
    if (current && run_start >= 0) current->font = document.Range(run_start, current->end)->font();
    current = nullptr;
    run_start = -1;
  };
  for (const auto& unit : units) {
    // The mark: a paragraph's last unit, "\r" (a cell's "\r\a").
    if (!unit.text.empty() && unit.text.front() == u'\r' && unit.end >= end) {
      p.mark = unit.start;
      break;
    }
    if (auto picture = pictures.find(unit.start); picture != pictures.end()) {
      close_run();
      p.runs.push_back(std::move(picture->second));
      pictures.erase(picture);
      continue;
    }
    if (unit.text == u"\x01") {
      close_run();
      LayoutRun placeholder;
      placeholder.picture = true;
      placeholder.text = u"\uFFFC";
      placeholder.positions.push_back(unit.start);
      placeholder.end = unit.end;
      p.runs.push_back(std::move(placeholder));
      continue;
    }
    if (!current || !unit.same_formatting) {
      close_run();
      p.runs.emplace_back();
      current = &p.runs.back();
      run_start = unit.start;
    }
    if (std::any_of(kept_out.begin(), kept_out.end(),
                    [&unit](const auto& f) { return unit.start >= f.first && unit.start < f.second; }))
      continue;
    for (char16_t c : unit.text) {
      const char16_t shown = Shown(c);
      if (!shown) continue;
      current->text.push_back(shown);
      current->positions.push_back(unit.start);
    }
    current->end = unit.end;
  }
  close_run();
  // Runs that show nothing (hidden marks, field delimiters) are dropped.
  std::erase_if(p.runs, [](const LayoutRun& r) { return r.text.empty(); });
  return p;
}

std::vector<LayoutParagraph> ReadParagraphs(word::Document& document, std::int32_t start, std::int32_t end) {
  std::vector<LayoutParagraph> out;
  for (const auto& [s, e] : document.Range(start, end)->paragraph_spans()) {
    out.push_back(ReadParagraph(document, s, e));
    word::check_interruption();
  }
  return out;
}

std::unique_ptr<LayoutTable> ReadTable(word::Document& document, word::Table& table) {
  auto t = std::make_unique<LayoutTable>();
  const auto range = table.Range();
  t->start = range->Start();
  t->end = range->End();
  for (const auto& row : table.Rows()->Enumerate()) {
    std::vector<LayoutCell> cells;
    for (const auto& cell : row->Cells()->Enumerate()) {
      const auto cell_range = cell->Range();
      LayoutCell c;
      c.start = cell_range->Start();
      c.end = cell_range->End();
      c.paragraphs = ReadParagraphs(document, c.start, c.end);
      cells.push_back(std::move(c));
    }
    t->columns = std::max<std::int32_t>(t->columns, static_cast<std::int32_t>(cells.size()));
    t->rows.push_back(std::move(cells));
  }
  return t;
}

void AppendShown(const LayoutParagraph& p, std::vector<std::int32_t>& out) {
  for (const auto& run : p.runs) out.insert(out.end(), run.positions.begin(), run.positions.end());
  if (p.mark >= 0) out.push_back(p.mark);
}

}  // namespace

DocumentLayoutReader::DocumentLayoutReader(word::Document& document) : document_(&document) {
  const auto content = document.Content();
  story_end_ = content->End();
  spans_ = content->paragraph_spans();
  // Top-level tables in story order; paragraphs inside them are read through the table.
  for (const auto& t : document.Tables()->Enumerate()) tables_.push_back(t);
}

void DocumentLayoutReader::rebind(word::Document& document) {
  document_ = &document;
  tables_.clear();
  for (const auto& t : document.Tables()->Enumerate()) tables_.push_back(t);
}

int DocumentLayoutReader::percent() const {
  return spans_.empty() ? 100 : static_cast<int>(next_span_ * 100 / spans_.size());
}

bool DocumentLayoutReader::read(DocumentLayout& layout, std::size_t max_blocks) {
  layout.story_end = story_end_;
  // A large document takes seconds: the host's check runs now and then meanwhile.
  word::InterruptionCounter interruptions(64);
  for (std::size_t added = 0; next_span_ < spans_.size() && added < max_blocks; ++next_span_) {
    const auto [s, e] = spans_[next_span_];
    if (s < skip_until_) continue;
    interruptions.tick();
    while (next_table_ < tables_.size() && tables_[next_table_]->Range()->End() <= s) ++next_table_;
    LayoutBlock block;
    if (next_table_ < tables_.size() && tables_[next_table_]->Range()->Start() <= s) {
      block.table = ReadTable(*document_, *tables_[next_table_]);
      skip_until_ = block.table->end;
      ++next_table_;
    } else {
      block.paragraph = std::make_unique<LayoutParagraph>(ReadParagraph(*document_, s, e));
    }
    layout.blocks.push_back(std::move(block));
    ++added;
  }
  return done();
}

DocumentLayout BuildDocumentLayout(word::Document& document) {
  DocumentLayout layout;
  DocumentLayoutReader(document).read(layout, std::numeric_limits<std::size_t>::max());
  return layout;
}

std::vector<std::int32_t> ShownPositions(const DocumentLayout& layout) {
  std::vector<std::int32_t> out;
  for (const auto& block : layout.blocks) {
    if (block.paragraph) AppendShown(*block.paragraph, out);
    if (block.table)
      for (const auto& row : block.table->rows)
        for (const auto& cell : row)
          for (const auto& p : cell.paragraphs) AppendShown(p, out);
  }
  return out;
}

}  // namespace brv::host
