#pragma once
// The table stage (this folder): takes the previous and the current paragraph's table
// nesting; gives the table, row and cell elements that open and close between them.
//
// Word tables as table, tr and td elements, written between two paragraphs.
// The steps read the previous and the current paragraph record of the conversion and
// append to Out; the structure transition calls them in its fixed order.
#include <string>

#include "word/word.h"

namespace brv {

struct Conversion;

// An end tag, or an open tag without its closing ">" (the caller adds attributes).
// With StyleText the element's CSS is handed back there instead of a style attribute.
std::string EmitTableElementTag(Conversion& cv, int kind, bool end, word::Paragraph* paragraph,
                                word::Range* range = nullptr, word::Cell* cell = nullptr,
                                std::string* styleText = nullptr);
void OpenTable(Conversion& cv, word::Table& table, bool openFirstRow, word::Paragraph* paragraph, std::string& out);
void OpenEnclosingTables(Conversion& cv, int count, word::Paragraph& paragraph, std::string& out);
void EnterTables(Conversion& cv, word::Paragraph* paragraph, std::string& out);
void OpenRow(Conversion& cv, word::Paragraph* paragraph, std::string& out);
void OpenCell(Conversion& cv, word::Cell* cell, word::Paragraph* paragraph, std::string& out);
void CloseCellsAndRows(Conversion& cv, word::Paragraph* paragraph, std::string& out);
void CloseTable(Conversion& cv, word::Paragraph* paragraph, std::string& out);
int EnclosingCellColumn(Conversion& cv, word::Paragraph& paragraph, int level, int defaultColumn,
                        std::shared_ptr<word::Cell>& cell);
// kind 0 page, 1 table, 2 cell.
std::string FormatPercent(Conversion& cv, int kind, double value);
// The height of the row being opened, added to its CSS (the text returned is empty).
std::string RowHeightAttr(Conversion& cv, std::string& css);

// The table half of a structure transition: closing (cells, rows, tables) and
// opening (tables, row, cell). Without a paragraph every open table is closed.
void EmitTableClosing(Conversion& cv, word::Paragraph* paragraph, std::string& out);
void EmitTableOpening(Conversion& cv, word::Paragraph* paragraph, std::string& out);

}  // namespace brv
