#pragma once
// The grid of one table and the emission state of its nesting level.
#include <string>
#include <vector>

namespace brv {

struct TRowInfo {
  int Height = 0;  // pixels
  bool HeightSet = false;
};

struct TCellInfo {
  int ColSpan = 1;
  int RowSpan = 1;
  bool FirstInRow = false;
  int Before = 0;  // grid columns the row skips before this, its first cell
};

// The regular grid of a Word table: distinct column edges, each cell's spans.
struct TTableInfo {
  bool Uniform = false;
  bool Analysed = false;
  int NestingLevel = 0;
  int RowCount = 0;
  std::vector<TRowInfo> RowHeights;
  int ColumnCount = 0;
  int WidthRow = 0;
  std::vector<float> ColumnEdges;  // points, ascending, first 0
  std::vector<TCellInfo> Cells;    // document order
  std::vector<int> RowShortfall;   // per row: grid columns after the row's last cell
};

// Element kinds on a level's element stack.
enum TTableElementKind { tekTable = 0, tekRow = 1, tekCell = 2, tekBody = 3, tekHead = 4 };

struct TTableElement {
  int Kind = 0;
  std::string ClassText;
};

// What table emission keeps per nesting level.
struct TTableEmission {
  int ElementCount = 0;
  int RowIndex = -1;
  int CellIndex = -1;
  float CellWidth = 0;
  float PercentSum = 0;
  float LastPercent = 0;
  float TableWidth = 9999999.0f;
  float WidthRowCellWidth = 0;
  bool HeadOpen = false;
  bool BodyOpen = false;
  bool ColElements = false;  // col elements give the column count
  // Where the level's Word table starts; a paragraph of the same level in another one
  // begins a table that touches it (no paragraph between them).
  int TableStart = -1;
  // The table was closed at a touching one, which the next opening writes.
  bool ClosedAtTouching = false;
  std::string Look;  // the table element's attributes and style, which a joined table shares
  // The columns run from the right (dir="rtl" on the table): its cells take the page's
  // direction back, so that what they hold reads in its own direction, as in Word.
  bool RightToLeft = false;
  TCellInfo CurCell;
  std::vector<TTableElement> Elements;
};

}  // namespace brv
