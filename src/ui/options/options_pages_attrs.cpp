// The pages that choose which Word formatting reaches the output: Font, Paragraph, List and
// Table attributes, Text Boxes, and Body && Footer, each with its table of bound options.
// Attribute boxes carry hints that name the HTML or CSS they control; each group with an
// "(ALL)" box is registered with it.
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ui/options/editors/note_options_editor.h"
#include "ui/options/option_widgets.h"
#include "ui/options/options_dialog.h"

namespace brv {

namespace {

// Sets the hint and hands the same box back, so a box can be created, hinted and assigned to its
// member in one expression.
QCheckBox* Hinted(QCheckBox* box, const QString& hint) {
  box->setToolTip(hint);
  return box;
}

// Boxes laid out in two columns, in order.
void TwoColumns(QGridLayout* grid, int first_row, const std::vector<QWidget*>& widgets) {
  // Rounds up, so the first column takes the odd widget: with 9 widgets half is 5, and column 0
  // gets five while column 1 gets four. With no widgets half is 0, but the loop below never runs,
  // so nothing is divided by it.
  const int half = static_cast<int>((widgets.size() + 1) / 2);
  // Fills column 0 top to bottom, then column 1. Row is first_row + i % half and column is i /
  // half; with half 5, widget 7 lands at row first_row + 2, column 1.
  for (int i = 0; i < static_cast<int>(widgets.size()); ++i)
    grid->addWidget(widgets[static_cast<size_t>(i)], first_row + i % half, i / half);
}

// Each level adds 20 pixels of left margin, so level 1 sets a box 20 pixels right of its owner.
// The caller adds the returned row to its own layout, and that layout takes it over.
QHBoxLayout* Indented(QWidget* w, int level = 1) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(20 * level, 0, 0, 0);
  row->addWidget(w);
  return row;
}

}  // namespace

// The page widget has no parent until the dialog places it in its page stack. The bindings and
// link rules are only filled in here; the base class's Load, Store and WireLinkRules act on them
// later.
QWidget* FontAttrPage::Build() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  auto* group = new QGroupBox(tr("Character formatting taken from Word"), page);
  auto* g = new QGridLayout(group);
  // Row 0 of the grid holds the "(ALL)" box alone, so TwoColumns starts the members at row 1.
  cbSetAllAttrForFont = new TwoStateClickBox(tr("(ALL)"), group);
  g->addWidget(cbSetAllAttrForFont, 0, 0);
  cbBold = Hinted(NewBox(tr("&Bold"), group), tr("<b> or <strong>; font-weight: bold"));
  cbItalic = Hinted(NewBox(tr("&Italic"), group), tr("<i> or <em>; font-style: italic"));
  cbUnderline = Hinted(NewBox(tr("&Underline"), group), tr("<u>; text-decoration: underline"));
  cbUnderlineColorStyle =
      Hinted(NewBox(tr("Underline colo&r and style"), group), tr("border-bottom with the underline's colour and style"));
  cbSize = Hinted(NewBox(tr("&Size"), group), tr("font-size"));
  cbColor = Hinted(NewBox(tr("&Color"), group), tr("color"));
  cbBackgroundColor = Hinted(NewBox(tr("Bac&kground color"), group), tr("background-color"));
  cbSubscript = Hinted(NewBox(tr("Su&bscript"), group), tr("<sub>"));
  cbSuperscript = Hinted(NewBox(tr("Su&perscript"), group), tr("<sup>"));
  cbStrike = Hinted(NewBox(tr("S&trikethrough"), group), tr("<s>; text-decoration: line-through"));
  cbSmallCaps = Hinted(NewBox(tr("S&mall caps"), group), tr("font-variant: small-caps"));
  cbName = Hinted(NewBox(tr("Font &name"), group), tr("font-family"));
  cbRise = Hinted(NewBox(tr("Raised or lo&wered"), group), tr("vertical-align with a length"));
  cbScaling = Hinted(NewBox(tr("Character sc&aling"), group), tr("font-stretch"));
  cbSpacing = Hinted(NewBox(tr("Character spa&cing"), group), tr("letter-spacing"));
  cbLinkColor = Hinted(NewBox(tr("&Link color"), group), tr("color of <a> elements"));
  // This order is both the order the members are laid out in and the set the "(ALL)" box controls.
  // Sixteen members give half = 8, so they fill rows 1 to 8 in two columns.
  std::vector<QCheckBox*> members = {cbBold,      cbItalic,    cbUnderline, cbUnderlineColorStyle, cbSize,
                                     cbColor,     cbBackgroundColor, cbSubscript, cbSuperscript, cbStrike,
                                     cbSmallCaps, cbName,      cbRise,      cbScaling,   cbSpacing, cbLinkColor};
  // TwoColumns takes plain widgets, so the check-box pointers are copied into a vector of QWidget
  // pointers.
  TwoColumns(g, 1, std::vector<QWidget*>(members.begin(), members.end()));
  // Registered after the members exist. Clicking "(ALL)" sets all sixteen, and a change to any of
  // them shows in the "(ALL)" box.
  AddAttrGroup(cbSetAllAttrForFont, members);
  v->addWidget(group);
  // These two choose which tags the output uses, not which formatting is kept. They sit outside
  // the group and are not members of "(ALL)".
  cbUseStrongInsteadOfBold = Hinted(NewBox(tr("<strong> instead of <b>"), page), tr("<strong> for bold text"));
  cbUseEmInsteadOfItalic = Hinted(NewBox(tr("<em> instead of <i>"), page), tr("<em> for italic text"));
  v->addWidget(cbUseStrongInsteadOfBold);
  v->addWidget(cbUseEmInsteadOfItalic);
  v->addStretch();
  // Each entry ties one box to one flag in FontClear. The base Load copies the flags into the
  // boxes and the base Store copies them back, so this page needs no Load or Store of its own.
  bindings_ = {
      BindCheck(cbBold, BRV_OPTION(FontClear.ProcessBold)),
      BindCheck(cbItalic, BRV_OPTION(FontClear.ProcessItalic)),
      BindCheck(cbUnderline, BRV_OPTION(FontClear.ProcessUnderline)),
      BindCheck(cbUnderlineColorStyle, BRV_OPTION(FontClear.ProcessUnderlineColorStyle)),
      BindCheck(cbSize, BRV_OPTION(FontClear.ProcessSize)),
      BindCheck(cbColor, BRV_OPTION(FontClear.ProcessColor)),
      BindCheck(cbBackgroundColor, BRV_OPTION(FontClear.ProcessBackgroundColor)),
      BindCheck(cbSubscript, BRV_OPTION(FontClear.ProcessSubscript)),
      BindCheck(cbSuperscript, BRV_OPTION(FontClear.ProcessSuperscript)),
      BindCheck(cbStrike, BRV_OPTION(FontClear.ProcessStrike)),
      BindCheck(cbSmallCaps, BRV_OPTION(FontClear.ProcessSmallCaps)),
      BindCheck(cbName, BRV_OPTION(FontClear.ProcessName)),
      BindCheck(cbRise, BRV_OPTION(FontClear.ProcessRise)),
      BindCheck(cbScaling, BRV_OPTION(FontClear.ProcessScaling)),
      BindCheck(cbSpacing, BRV_OPTION(FontClear.ProcessSpacing)),
      BindCheck(cbLinkColor, BRV_OPTION(FontClear.ProcessLinkColor)),
      BindCheck(cbUseStrongInsteadOfBold, BRV_OPTION(FontClear.UseStrongInsteadOfBold)),
      BindCheck(cbUseEmInsteadOfItalic, BRV_OPTION(FontClear.UseEmInsteadOfItalic)),
  };
  // The underline colour-and-style box follows the Underline box's state, since it only refines
  // underlining.
  link_rules_ = {{cbUnderline, cbUnderlineColorStyle, LinkMode::Normal}};
  return page;
}

// Built in the same way as the font page. One extra box, for columns as a table, hangs under the
// members, and the empty-paragraph choice is a radio group that the page loads and stores in its
// own code.
QWidget* ParagraphAttrPage::Build() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  auto* group = new QGroupBox(tr("Paragraph formatting taken from Word"), page);
  auto* g = new QGridLayout(group);
  cbSetAllParagraphAttributes = new TwoStateClickBox(tr("(ALL)"), group);
  g->addWidget(cbSetAllParagraphAttributes, 0, 0);
  cbAlignment = Hinted(NewBox(tr("&Alignment"), group), tr("text-align"));
  cbIndent = Hinted(NewBox(tr("&First line indent"), group), tr("text-indent"));
  cbLeftIndent = Hinted(NewBox(tr("&Left indent"), group), tr("margin-left"));
  cbRightIndent = Hinted(NewBox(tr("&Right indent"), group), tr("margin-right"));
  cbSpaceBefore = Hinted(NewBox(tr("Space &before"), group), tr("margin-top"));
  cbSpaceAfter = Hinted(NewBox(tr("Space af&ter"), group), tr("margin-bottom"));
  cbPageBreak = Hinted(NewBox(tr("&Page break before"), group), tr("page-break-before: always"));
  cbLineSpacing = Hinted(NewBox(tr("Line &spacing"), group), tr("line-height"));
  cbColumns = Hinted(NewBox(tr("Text &columns"), group), tr("columns of a section"));
  cbClass = Hinted(NewBox(tr("St&yle as class"), group), tr("class attribute named after the paragraph style"));
  // Ten members give half = 5, so they fill rows 1 to 5 of the grid in two columns.
  std::vector<QCheckBox*> members = {cbAlignment, cbIndent,     cbLeftIndent, cbRightIndent, cbSpaceBefore,
                                     cbSpaceAfter, cbPageBreak, cbLineSpacing, cbColumns,    cbClass};
  TwoColumns(g, 1, std::vector<QWidget*>(members.begin(), members.end()));
  AddAttrGroup(cbSetAllParagraphAttributes, members);
  // Created after AddAttrGroup, so clicking "(ALL)" leaves it alone. It is placed at row 7, below
  // the members' rows, and spans both columns.
  cbTableColumns = Hinted(NewBox(tr("Text columns as a ta&ble"), group), tr("a table with one cell per column"));
  g->addLayout(Indented(cbTableColumns), 7, 0, 1, 2);
  v->addWidget(group);
  // Parented to the page, but the empty-paragraph grid below lays it out under "Leave as they
  // are". Adding it through that layout moves it into the group box.
  cbZeroMarginsForEmptyPars = Hinted(NewBox(tr("&Zero margins for empty paragraphs"), page), tr("margin: 0 on empty <p>"));
  cbDowngradeHeadings = Hinted(NewBox(tr("&Downgrade headings by one level"), page), tr("<h2> for Heading 1, ..."));
  cbDontMergeFontParamsWithP =
      Hinted(NewBox(tr("Don't &merge character formatting into <p>"), page), tr("formatting stays on <span>"));
  cbRecognizeDerivedHeadings =
      Hinted(NewBox(tr("Styles based on headings are &headings"), page), tr("<h1>..<h6> for derived styles"));
  // The four radios share this group box as their parent, so Qt's auto-exclusion lets only one be
  // checked. They have no binding, because they stand for one enumerated option; the page's Load
  // and Store map them to and from it.
  gbEmptyParagraphsOptions = new QGroupBox(tr("Empty paragraphs"), page);
  auto* e = new QGridLayout(gbEmptyParagraphsOptions);
  rbLeaveAsIs = new QRadioButton(tr("L&eave as they are"), gbEmptyParagraphsOptions);
  rbReplacePWithBr = new QRadioButton(tr("Each becomes a <b&r>"), gbEmptyParagraphsOptions);
  rbReplaceWithOneBr = new QRadioButton(tr("A sequence becomes one <br&>"), gbEmptyParagraphsOptions);
  rbOmitCompletely = new QRadioButton(tr("Lea&ve them out"), gbEmptyParagraphsOptions);
  e->addWidget(rbLeaveAsIs, 0, 0);
  e->addLayout(Indented(cbZeroMarginsForEmptyPars), 1, 0);
  e->addWidget(rbReplacePWithBr, 0, 1);
  e->addWidget(rbReplaceWithOneBr, 1, 1);
  e->addWidget(rbOmitCompletely, 2, 1);
  v->addWidget(gbEmptyParagraphsOptions);
  v->addWidget(cbDowngradeHeadings);
  v->addWidget(cbDontMergeFontParamsWithP);
  v->addWidget(cbRecognizeDerivedHeadings);
  v->addStretch();
  bindings_ = {
      BindCheck(cbAlignment, BRV_OPTION(ParaClear.ProcessAlignment)),
      BindCheck(cbIndent, BRV_OPTION(ParaClear.ProcessFirstLineIndent)),
      BindCheck(cbLeftIndent, BRV_OPTION(ParaClear.ProcessLeftIndent)),
      BindCheck(cbRightIndent, BRV_OPTION(ParaClear.ProcessRightIndent)),
      BindCheck(cbSpaceBefore, BRV_OPTION(ParaClear.ProcessSpaceBefore)),
      BindCheck(cbSpaceAfter, BRV_OPTION(ParaClear.ProcessSpaceAfter)),
      BindCheck(cbPageBreak, BRV_OPTION(ParaClear.ProcessPageBreakBefore)),
      BindCheck(cbLineSpacing, BRV_OPTION(ParaClear.ProcessLineSpacing)),
      BindCheck(cbColumns, BRV_OPTION(ParaClear.ProcessTextColumns)),
      BindCheck(cbTableColumns, BRV_OPTION(ParaClear.TableTextColumns)),
      BindCheck(cbClass, BRV_OPTION(ParaClear.ProcessClass)),
      BindCheck(cbZeroMarginsForEmptyPars, BRV_OPTION(ParaClear.ZeroMarginsForEmptyPars)),
      BindCheck(cbDowngradeHeadings, BRV_OPTION(ParaClear.DowngradeHeadings)),
      BindCheck(cbDontMergeFontParamsWithP, BRV_OPTION(ParaClear.DontMergeFontParamsWithP)),
      BindCheck(cbRecognizeDerivedHeadings, BRV_OPTION(ParaClear.RecognizeStylesDerivedFromHeadings)),
  };
  // Zero margins only matter when empty paragraphs are kept, so that box follows "Leave as they
  // are". Columns as a table follows the Text columns box.
  link_rules_ = {
      {rbLeaveAsIs, cbZeroMarginsForEmptyPars, LinkMode::Normal},
      {cbColumns, cbTableColumns, LinkMode::Normal},
  };
  return page;
}

// A plain column of seven bound boxes, with no "(ALL)" box and no link rules, so link_rules_ stays
// empty for this page.
QWidget* ListAttrPage::Build() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  cbOmitMiddleLI = Hinted(NewBox(tr("Omit the &middle </li> of nested lists"), page), tr("</li> only where a list ends"));
  cbDontUseSinglePinLI = Hinted(NewBox(tr("No single <&p> inside <li>"), page), tr("<li> text without a <p>"));
  cbOmitPaddingLeftMarginLeft =
      Hinted(NewBox(tr("Omit &padding-left and margin-left of list items"), page), tr("padding-left, margin-left on <li>"));
  cbDontEncloseHeadingsInto_OL_LI =
      Hinted(NewBox(tr("Don't put numbered &headings into <ol><li>"), page), tr("<h1>..<h6> stay outside lists"));
  cbDontIncludeListStylesToCSS =
      Hinted(NewBox(tr("Don't write &list styles into the style sheet"), page), tr("list-style-type rules"));
  cbMergeAttributesWithLI = Hinted(NewBox(tr("Merge paragraph attributes &with <li>"), page), tr("style on <li>"));
  cbDontMergeSubsequentItemsForOL =
      Hinted(NewBox(tr("Don't merge &subsequent numbered items"), page), tr("a new <ol> for each numbered item"));
  for (QCheckBox* b : {cbOmitMiddleLI, cbDontUseSinglePinLI, cbOmitPaddingLeftMarginLeft, cbDontEncloseHeadingsInto_OL_LI,
                       cbDontIncludeListStylesToCSS, cbMergeAttributesWithLI, cbDontMergeSubsequentItemsForOL})
    v->addWidget(b);
  v->addStretch();
  bindings_ = {
      BindCheck(cbOmitMiddleLI, BRV_OPTION(ParaClear.OmitMiddleLI)),
      BindCheck(cbDontUseSinglePinLI, BRV_OPTION(ParaClear.DontUseSinglePinLI)),
      BindCheck(cbOmitPaddingLeftMarginLeft, BRV_OPTION(ParaClear.OmitPaddingLeftMarginLeftForLI)),
      BindCheck(cbDontEncloseHeadingsInto_OL_LI, BRV_OPTION(ParaClear.DontEncloseHeadingsInto_OL_LI)),
      BindCheck(cbDontIncludeListStylesToCSS, BRV_OPTION(ParaClear.DontIncludeListStylesToCSS)),
      BindCheck(cbMergeAttributesWithLI, BRV_OPTION(ParaClear.MergeAttributesWithLI)),
      BindCheck(cbDontMergeSubsequentItemsForOL, BRV_OPTION(ParaClear.DontMergeSubsequentItemsForOL)),
  };
  return page;
}

// The grid sits directly on the page. Row 0 holds the two group boxes, and every later row is one
// horizontal line built by the lambda below.
QWidget* TableAttrPage::Build() {
  auto* page = new QWidget;
  auto* g = new QGridLayout(page);
  cbAllTableAttr = new TwoStateClickBox(tr("(ALL)"), page);
  cbCSSForAllTableAttr = new TwoStateClickBox(tr("(All CSS)"), page);
  cbCellpadding = Hinted(NewBox(tr("Cell&padding"), page), tr("cellpadding attribute"));
  // A sub-option of Cellpadding. It is given no hint and is not a member of "(ALL)", so the group
  // boxes only reach the main attribute boxes.
  cbUseCellPaddingValue = NewBox(tr("this value:"), page);
  seCellPaddingValue = new QSpinBox(page);
  // Bounds the cell padding the spin box can hold: 0 to 100.
  seCellPaddingValue->setRange(0, 100);
  cbCellspacing = Hinted(NewBox(tr("Cell&spacing"), page), tr("cellspacing attribute"));
  cbBorder = Hinted(NewBox(tr("&Borders"), page), tr("border attribute and border styles"));
  cbBorderColor = Hinted(NewBox(tr("Border c&olor"), page), tr("bordercolor attribute"));
  cbUseBorderValues = NewBox(tr("Use these &values:"), page);
  lbBorderWidth = new QLabel(tr("width:"), page);
  seBorderWidth = new QSpinBox(page);
  // Bounds the custom border width: 0 to 8.
  seBorderWidth->setRange(0, 8);
  lbBorderColor = new QLabel(tr("color:"), page);
  ccbBorderColor = new ColorBox(dialog_.Services(), page);
  cbAlwaysUseCustomBorders = NewBox(tr("al&ways"), page);
  cbLeftMargin = Hinted(NewBox(tr("&Left margin"), page), tr("margin-left of the table"));
  cbTableAlignment = Hinted(NewBox(tr("Table &alignment"), page), tr("align attribute of <table>"));
  cbCSSTableAlignment = Hinted(NewBox(tr("as CSS"), page), tr("margin-left/right: auto"));
  cbTHeadTBody = Hinted(NewBox(tr("<t&head> and <tbody>"), page), tr("heading rows in <thead>"));
  cbCellsWidth = Hinted(NewBox(tr("Cell &widths"), page), tr("width of cells"));
  cbColTagForCells = NewBox(tr("as <col>"), page);
  cbNoDecimalsPercentsForCells = NewBox(tr("whole percents"), page);
  cbTableWidth = Hinted(NewBox(tr("&Table width"), page), tr("width of <table>"));
  cbRestrictTableWidthTo100Perents = NewBox(tr("at most 100%"), page);
  cbCalcTableWidthRelativeToFullPage = NewBox(tr("relative to the &full page"), page);
  cbCalcTableWidthRelativeToFullPage->setToolTip(
      tr("Percent widths are taken of the whole page width instead of the width between the margins."));
  // Besides its tooltip, this box is also passed to the dialog's AddPopupHint.
  dialog_.AddPopupHint(cbCalcTableWidthRelativeToFullPage);
  cbNoDecimalsPercentsForTable = NewBox(tr("whole percents"), page);
  cbValign = Hinted(NewBox(tr("&Vertical alignment"), page), tr("valign attribute"));
  cbCSSVAlign = Hinted(NewBox(tr("as CSS"), page), tr("vertical-align"));
  cbBgColor = Hinted(NewBox(tr("Back&ground color"), page), tr("bgcolor attribute"));
  cbCSSBgColor = Hinted(NewBox(tr("as CSS"), page), tr("background-color"));
  cbRowHeight = Hinted(NewBox(tr("&Row height"), page), tr("height of <tr>"));
  int r = 0;
  g->addWidget(cbAllTableAttr, r, 0);
  g->addWidget(cbCSSForAllTableAttr, r++, 1);
  // Each call puts its widgets in a new horizontal row followed by a stretch, adds that row to the
  // grid at row r across both columns, and moves r down one row.
  auto line = [&](std::initializer_list<QWidget*> ws) {
    auto* row = new QHBoxLayout;
    for (QWidget* w : ws) row->addWidget(w);
    row->addStretch();
    g->addLayout(row, r++, 0, 1, 2);
  };
  line({cbCellpadding, cbUseCellPaddingValue, seCellPaddingValue});
  line({cbCellspacing});
  line({cbBorder, cbBorderColor});
  // The label of four spaces pushes the custom-border line to the right, under the Borders box it
  // belongs to.
  line({new QLabel(QStringLiteral("    "), page), cbUseBorderValues, lbBorderWidth, seBorderWidth, lbBorderColor,
        ccbBorderColor, cbAlwaysUseCustomBorders});
  line({cbLeftMargin});
  line({cbTableAlignment, cbCSSTableAlignment});
  line({cbTHeadTBody});
  line({cbCellsWidth, cbColTagForCells, cbNoDecimalsPercentsForCells});
  line({cbTableWidth, cbRestrictTableWidthTo100Perents, cbNoDecimalsPercentsForTable});
  // Indents the full-page option under the table-width line, like the border values above.
  line({new QLabel(QStringLiteral("    "), page), cbCalcTableWidthRelativeToFullPage});
  line({cbValign, cbCSSVAlign});
  line({cbBgColor, cbCSSBgColor});
  line({cbRowHeight});
  // Thirteen lines follow row 0, so r is 14 here. Stretching that empty row keeps the lines packed
  // at the top.
  g->setRowStretch(r, 1);
  // Twelve main boxes answer to "(ALL)". The sub-options (the custom values, "as <col>", "whole
  // percents", the width limits) are left out, so clicking it never changes them.
  AddAttrGroup(cbAllTableAttr,
               {cbCellpadding, cbCellspacing, cbBorder, cbBorderColor, cbLeftMargin, cbTableAlignment, cbTHeadTBody,
                cbCellsWidth, cbTableWidth, cbValign, cbBgColor, cbRowHeight});
  // A second group on the same page: "(All CSS)" sets and shows only the three "as CSS" boxes.
  AddAttrGroup(cbCSSForAllTableAttr, {cbCSSTableAlignment, cbCSSVAlign, cbCSSBgColor});
  // Besides the check boxes, the table binds the padding and border-width spin boxes and the
  // border colour box. The base Load and Store therefore cover every control on this page.
  bindings_ = {
      BindCheck(cbCellpadding, BRV_OPTION(TableClear.ProcessCellpadding)),
      BindCheck(cbUseCellPaddingValue, BRV_OPTION(TableClear.UseMiscPaggingValue)),
      BindCheck(cbCellspacing, BRV_OPTION(TableClear.ProcessCellspacing)),
      BindCheck(cbBorder, BRV_OPTION(TableClear.ProcessBorder)),
      BindCheck(cbBorderColor, BRV_OPTION(TableClear.ProcessBordercolor)),
      BindCheck(cbUseBorderValues, BRV_OPTION(TableClear.UseMiscBorders)),
      BindCheck(cbAlwaysUseCustomBorders, BRV_OPTION(TableClear.AlwaysUseMiscBorders)),
      BindCheck(cbLeftMargin, BRV_OPTION(TableClear.ProcessLeftMargin)),
      BindCheck(cbTableAlignment, BRV_OPTION(TableClear.TableAlignment)),
      BindCheck(cbCSSTableAlignment, BRV_OPTION(TableClear.CSSTableAlignment)),
      BindCheck(cbTHeadTBody, BRV_OPTION(TableClear.ProcessTHeadTBody)),
      BindCheck(cbCellsWidth, BRV_OPTION(TableClear.ProcessCellsWidth)),
      BindCheck(cbColTagForCells, BRV_OPTION(TableClear.UseColTagForCellsWidth)),
      BindCheck(cbNoDecimalsPercentsForCells, BRV_OPTION(TableClear.NoDecimalsPercentsCells)),
      BindCheck(cbTableWidth, BRV_OPTION(TableClear.ProcessTableWidth)),
      BindCheck(cbRestrictTableWidthTo100Perents, BRV_OPTION(TableClear.RestrictWidthTo100percents)),
      BindCheck(cbCalcTableWidthRelativeToFullPage, BRV_OPTION(TableClear.CalculateWidthRelativeToFullPageWidth)),
      BindCheck(cbNoDecimalsPercentsForTable, BRV_OPTION(TableClear.NoDecimalsPercentsTable)),
      BindCheck(cbValign, BRV_OPTION(TableClear.ProcessValign)),
      BindCheck(cbCSSVAlign, BRV_OPTION(TableClear.CSSValign)),
      BindCheck(cbBgColor, BRV_OPTION(TableClear.ProcessBgColor)),
      BindCheck(cbCSSBgColor, BRV_OPTION(TableClear.UseStyledBgColor)),
      BindCheck(cbRowHeight, BRV_OPTION(TableClear.ProcessRowsHeight)),
      BindSpin(seCellPaddingValue, BRV_OPTION(TableClear.CellPaddingValue)),
      BindSpin(seBorderWidth, BRV_OPTION(TableClear.BorderWidth)),
      BindColor(ccbBorderColor, BRV_OPTION(TableClear.BorderColor)),
  };
  // Some rules chain two levels deep: Borders leads Use these values, which in turn leads width,
  // colour, their labels and "always". Each CSS variant follows its own attribute box.
  link_rules_ = {
      {cbCellpadding, cbUseCellPaddingValue, LinkMode::Normal},
      {cbUseCellPaddingValue, seCellPaddingValue, LinkMode::Normal},
      {cbBorder, cbBorderColor, LinkMode::Normal},
      {cbBorder, cbUseBorderValues, LinkMode::Normal},
      {cbUseBorderValues, seBorderWidth, LinkMode::Normal},
      {cbUseBorderValues, ccbBorderColor, LinkMode::Normal},
      {cbUseBorderValues, lbBorderWidth, LinkMode::Normal},
      {cbUseBorderValues, lbBorderColor, LinkMode::Normal},
      {cbUseBorderValues, cbAlwaysUseCustomBorders, LinkMode::Normal},
      {cbCellsWidth, cbColTagForCells, LinkMode::Normal},
      {cbCellsWidth, cbNoDecimalsPercentsForCells, LinkMode::Normal},
      {cbTableWidth, cbRestrictTableWidthTo100Perents, LinkMode::Normal},
      {cbTableWidth, cbNoDecimalsPercentsForTable, LinkMode::Normal},
      {cbTableWidth, cbCalcTableWidthRelativeToFullPage, LinkMode::Normal},
      {cbValign, cbCSSVAlign, LinkMode::Normal},
      {cbBgColor, cbCSSBgColor, LinkMode::Normal},
      {cbTableAlignment, cbCSSTableAlignment, LinkMode::Normal},
  };
  return page;
}

QWidget* TextBoxesPage::Build() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  gbDivAttr = new QGroupBox(tr("Text boxes as <&div> elements"), page);
  // A checkable group box. Unchecking it disables all the boxes inside it, and its own check state
  // is bound to FrameClear.UseDivs below.
  gbDivAttr->setCheckable(true);
  auto* g = new QGridLayout(gbDivAttr);
  cbSetAllDivAttr = new TwoStateClickBox(tr("(ALL)"), gbDivAttr);
  g->addWidget(cbSetAllDivAttr, 0, 0);
  cbDivHeight = Hinted(NewBox(tr("&Height"), gbDivAttr), tr("height"));
  cbDivAutoHeight = Hinted(NewBox(tr("Auto h&eight"), gbDivAttr), tr("height: auto"));
  cbDivWidth = Hinted(NewBox(tr("&Width"), gbDivAttr), tr("width"));
  cbDivAutoWidth = Hinted(NewBox(tr("Auto wi&dth"), gbDivAttr), tr("width: auto"));
  cbDivPosition = Hinted(NewBox(tr("&Position"), gbDivAttr), tr("position, left, top"));
  cbDivBorders = Hinted(NewBox(tr("&Borders"), gbDivAttr), tr("border"));
  cbDivMargins = Hinted(NewBox(tr("&Margins"), gbDivAttr), tr("margin"));
  cbDivPadding = Hinted(NewBox(tr("P&adding"), gbDivAttr), tr("padding"));
  cbDivBgColor = Hinted(NewBox(tr("Back&ground color"), gbDivAttr), tr("background-color"));
  // Nine members give half = 5: five boxes in column 0 and four in column 1, starting at row 1.
  std::vector<QCheckBox*> members = {cbDivHeight,   cbDivAutoHeight, cbDivWidth,   cbDivAutoWidth, cbDivPosition,
                                     cbDivBorders, cbDivMargins,    cbDivPadding, cbDivBgColor};
  TwoColumns(g, 1, std::vector<QWidget*>(members.begin(), members.end()));
  AddAttrGroup(cbSetAllDivAttr, members);
  v->addWidget(gbDivAttr);
  // These three are outside the <div> group, so unchecking the group does not disable them.
  cbConvertTextBoxes = NewBox(tr("Convert &text boxes"), page);
  cbConvertHeaderFooter = NewBox(tr("Convert headers and &footers"), page);
  cbOmitHeaderFooterStyles = NewBox(tr("Without their &styles"), page);
  v->addWidget(cbConvertTextBoxes);
  v->addWidget(cbConvertHeaderFooter);
  v->addLayout(Indented(cbOmitHeaderFooterStyles));
  v->addStretch();
  // The last entry binds the group box's check state like any other box.
  bindings_ = {
      BindCheck(cbDivHeight, BRV_OPTION(FrameClear.UseHeight)),
      BindCheck(cbDivAutoHeight, BRV_OPTION(FrameClear.UseAutoHeight)),
      BindCheck(cbDivWidth, BRV_OPTION(FrameClear.UseWidth)),
      BindCheck(cbDivAutoWidth, BRV_OPTION(FrameClear.UseAutoWidth)),
      BindCheck(cbDivPosition, BRV_OPTION(FrameClear.UsePosition)),
      BindCheck(cbDivBorders, BRV_OPTION(FrameClear.UseBorders)),
      BindCheck(cbDivMargins, BRV_OPTION(FrameClear.UseMargins)),
      BindCheck(cbDivPadding, BRV_OPTION(FrameClear.UsePadding)),
      BindCheck(cbDivBgColor, BRV_OPTION(FrameClear.UseBgColor)),
      BindCheck(cbConvertTextBoxes, BRV_OPTION(FrameClear.ConvertTextBoxes)),
      BindCheck(cbConvertHeaderFooter, BRV_OPTION(FrameClear.ConvertHeaderFooter)),
      BindCheck(cbOmitHeaderFooterStyles, BRV_OPTION(FrameClear.OmitHeaderFooterStyle)),
      BindCheck(gbDivAttr, BRV_OPTION(FrameClear.UseDivs)),
  };
  // Omitting the header and footer styles only applies when headers and footers are converted.
  link_rules_ = {{cbConvertHeaderFooter, cbOmitHeaderFooterStyles, LinkMode::Normal}};
  return page;
}

// The body page pairs bound controls with code: the colour boxes are enabled by BodyColorRules,
// and the note options are edited as working copies through a separate editor.
QWidget* BodyPage::Build() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  auto* colours = new QHBoxLayout;
  // Builds one checkable colour group and writes the new widgets back through the reference
  // parameters. Each call therefore fills one set of members: text colour or background.
  auto colourGroup = [&](const QString& title, QGroupBox*& group, QRadioButton*& specify, QRadioButton*& read,
                         ColorBox*& box) {
    group = new QGroupBox(title, page);
    // A checkable group disables its radios and colour box while unchecked. BodyColorRules also
    // disables the colour box when the document properties are chosen.
    group->setCheckable(true);
    auto* l = new QGridLayout(group);
    specify = new QRadioButton(tr("Specify custom color"), group);
    box = new ColorBox(dialog_.Services(), group);
    read = new QRadioButton(tr("Read from document properties"), group);
    l->addWidget(specify, 0, 0);
    l->addWidget(box, 0, 1);
    l->addWidget(read, 1, 0, 1, 2);
    colours->addWidget(group);
  };
  // The first call fills the text-colour members; the second call fills the background members.
  colourGroup(tr("Body &text color"), cgbDefaultColorBody, rbSpecifyColor, rbReadColorFromDocProp, cbxTextColor);
  colourGroup(tr("Body &background"), cgbBackground, rbSpecifyBgcolor, rbReadBgcolorFromDocProp, cbxBackgroundColor);
  v->addLayout(colours);
  // Builds one notes group and fills the referenced members. The kind text is put into the
  // captions.
  auto notes = [&](const QString& title, QCheckBox*& skip, QCheckBox*& skipMarks, QCheckBox*& noFormatting,
                   QCheckBox*& advanced, QPushButton*& button, const QString& kind) {
    auto* group = new QGroupBox(title, page);
    auto* l = new QGridLayout(group);
    // With kind "footnote", "Skip %1s" becomes "Skip footnotes".
    skip = NewBox(tr("Skip %1s").arg(kind), group);
    skipMarks = NewBox(tr("Skip their marks too"), group);
    noFormatting = NewBox(tr("No %1 formatting").arg(kind), group);
    advanced = NewBox(tr("Own link options:"), group);
    // The button opens the note-options editor; Wire connects it to btnNotesOptionsClick.
    button = new QPushButton(QStringLiteral("..."), group);
    l->addWidget(skip, 0, 0);
    l->addLayout(Indented(skipMarks), 1, 0);
    l->addWidget(noFormatting, 0, 1);
    auto* adv = new QHBoxLayout;
    adv->addWidget(advanced);
    adv->addWidget(button);
    adv->addStretch();
    l->addLayout(adv, 1, 1);
    v->addWidget(group);
  };
  notes(tr("&Footnotes"), cbSkipFootnotes, cbSkipFootnoteMarks, cbNoFootnoteFormatting, cbFootnotesOptions,
        btnFootnotesOptions, tr("footnote"));
  notes(tr("&Endnotes"), cbSkipEndnotes, cbSkipEndnoteMarks, cbNoEndnoteFormatting, cbEndnotesOptions,
        btnEndnotesOptions, tr("endnote"));
  auto* margins = new QGroupBox(tr("Page"), page);
  auto* ml = new QVBoxLayout(margins);
  cbConvertPageMargins = NewBox(tr("Convert page &margins"), margins);
  cbColTagForOuterTable = NewBox(tr("<col> for the outer table"), margins);
  cbNoDecimalsFracForOuterTable = NewBox(tr("Whole percents for the outer table"), margins);
  ml->addWidget(cbConvertPageMargins);
  ml->addLayout(Indented(cbColTagForOuterTable));
  ml->addLayout(Indented(cbNoDecimalsFracForOuterTable));
  // Not offered any more; their values still pass through.
  cbSkipFirstPage = NewBox(tr("Skip the first page"), margins);
  cbSkipFirstTOC = NewBox(tr("Skip the first table of contents"), margins);
  // Hidden and disabled, so nothing on screen can change them. They stay in the table below.
  for (QCheckBox* hidden : {cbSkipFirstPage, cbSkipFirstTOC}) {
    hidden->setVisible(false);
    hidden->setEnabled(false);
  }
  v->addWidget(margins);
  v->addStretch();
  // A negated binding checks the box when the flag is false. For example, ProcessFootnotes false
  // shows "Skip footnotes" checked, and a checked box stores ProcessFootnotes as false.
  bindings_ = {
      BindCheck(cbSkipFootnotes, BRV_OPTION(ProcessFootnotes), kNegated),
      BindCheck(cbSkipFootnoteMarks, BRV_OPTION(SaveFootnoteMarks), kNegated),
      BindCheck(cbNoFootnoteFormatting, BRV_OPTION(NoFootnoteFormatting)),
      BindCheck(cbFootnotesOptions, BRV_OPTION(UseAdvancedFootnoteOptions)),
      BindCheck(cbSkipEndnotes, BRV_OPTION(ProcessEndnotes), kNegated),
      BindCheck(cbSkipEndnoteMarks, BRV_OPTION(SaveEndnoteMarks), kNegated),
      BindCheck(cbNoEndnoteFormatting, BRV_OPTION(NoEndnoteFormatting)),
      BindCheck(cbEndnotesOptions, BRV_OPTION(UseAdvancedEndnoteOptions)),
      BindCheck(cbConvertPageMargins, BRV_OPTION(BodyClear.ConvertPageMargins)),
      BindCheck(cbColTagForOuterTable, BRV_OPTION(BodyClear.UseColTagForOuterTable)),
      BindCheck(cbNoDecimalsFracForOuterTable, BRV_OPTION(BodyClear.NoDecimalsPercents)),
      BindCheck(cbSkipFirstPage, BRV_OPTION(BodyClear.SkipFirstPage)),
      BindCheck(cbSkipFirstTOC, BRV_OPTION(BodyClear.SkipFirstTOC)),
      BindCheck(rbSpecifyColor, BRV_OPTION(BodyClear.CustomTextColor)),
      BindCheck(rbReadColorFromDocProp, BRV_OPTION(BodyClear.CustomTextColor), kNegated),
      BindCheck(rbSpecifyBgcolor, BRV_OPTION(BodyClear.CustomBackground)),
      BindCheck(rbReadBgcolorFromDocProp, BRV_OPTION(BodyClear.CustomBackground), kNegated),
      BindCheck(cgbDefaultColorBody, BRV_OPTION(BodyClear.SpecifyTextColor)),
      BindColor(cbxTextColor, BRV_OPTION(BodyClear.TextColorRGB)),
      BindCheck(cgbBackground, BRV_OPTION(BodyClear.SpecifyBackground)),
      BindColor(cbxBackgroundColor, BRV_OPTION(BodyClear.BgColorRGB)),
  };
  // Chains run two levels deep: Skip footnotes leads the footnote link-options box (inverted),
  // which leads its button. The page-margin sub-options use CheckedOnly.
  link_rules_ = {
      {cbSkipFootnotes, cbSkipFootnoteMarks, LinkMode::Normal},
      {cbSkipFootnotes, cbNoFootnoteFormatting, LinkMode::Inverted},
      {cbSkipFootnotes, cbFootnotesOptions, LinkMode::Inverted},
      {cbSkipEndnotes, cbSkipEndnoteMarks, LinkMode::Normal},
      {cbSkipEndnotes, cbNoEndnoteFormatting, LinkMode::Inverted},
      {cbSkipEndnotes, cbEndnotesOptions, LinkMode::Inverted},
      {cbFootnotesOptions, btnFootnotesOptions, LinkMode::Normal},
      {cbEndnotesOptions, btnEndnotesOptions, LinkMode::Normal},
      {cbConvertPageMargins, cbColTagForOuterTable, LinkMode::CheckedOnly},
      {cbConvertPageMargins, cbNoDecimalsFracForOuterTable, LinkMode::CheckedOnly},
  };
  return page;
}

// ---- Paragraph attr ----

void ParagraphAttrPage::Load(TOpt& opt, const PageLoad& load) {
  // The table first. The empty-paragraph radios are not in it, so they are set here afterwards.
  OptionsPage::Load(opt, load);
  // The button whose tag is the value; none for a value beyond them.
  const int empty = static_cast<int>(opt.ParaClear.EmptyParagraphOptions);
  // The order here is the order of the option's values: 0 is Leave as they are, 3 is Leave them
  // out. For example, a value of 2 checks "A sequence becomes one <br>".
  QRadioButton* empties[4] = {rbLeaveAsIs, rbReplacePWithBr, rbReplaceWithOneBr, rbOmitCompletely};
  // While auto-exclusion is on, Qt will not let setChecked(false) uncheck the checked radio.
  // Turning it off lets the loop below clear all four when the value matches none of them.
  for (int i = 0; i < 4; ++i) empties[i]->setAutoExclusive(false);
  for (int i = 0; i < 4; ++i) empties[i]->setChecked(i == empty);
  // Auto-exclusion is switched back on, so the user's clicks keep the four radios to one choice.
  for (int i = 0; i < 4; ++i) empties[i]->setAutoExclusive(true);
}

// The base Store writes the table. The empty-paragraph choice is then taken from the radios, in
// the same order Load uses.
void ParagraphAttrPage::Store(TOpt& opt) {
  OptionsPage::Store(opt);
  // Stays -1 when no radio is checked, and that is the value stored.
  int empty = -1;
  const QRadioButton* empties[4] = {rbLeaveAsIs, rbReplacePWithBr, rbReplaceWithOneBr, rbOmitCompletely};
  for (int i = 0; i < 4; ++i)
    if (empties[i]->isChecked()) empty = i;
  opt.ParaClear.EmptyParagraphOptions = static_cast<TEmptyParagraphOptions>(empty);
}

// ---- Body && Footer ----

BodyPage::BodyPage(TQuadel& dialog)
    : OptionsPage(dialog),
      FootnoteOptions(std::make_unique<TFootnoteOptions>()),
      EndnoteOptions(std::make_unique<TEndnoteOptions>()) {}

// Releases the two working copies of the note options along with the page.
BodyPage::~BodyPage() = default;

// Uses the dialog as the context object, so the connections are dropped when the dialog goes. A
// change to either group box or to any of the four radios recomputes both colour boxes' enabled
// state.
void BodyPage::Wire() {
  TQuadel* d = &dialog_;
  for (QGroupBox* g : {cgbDefaultColorBody, cgbBackground})
    QObject::connect(g, &QGroupBox::toggled, d, [this] { BodyColorRules(); });
  // Switching radios emits toggled twice, once for the button turned on and once for the one
  // turned off. That is harmless, because BodyColorRules reads the current state each time.
  for (QRadioButton* r : {rbSpecifyColor, rbReadColorFromDocProp, rbSpecifyBgcolor, rbReadBgcolorFromDocProp})
    QObject::connect(r, &QRadioButton::toggled, d, [this] { BodyColorRules(); });
  // The same handler serves both buttons; the argument chooses endnotes or footnotes.
  QObject::connect(btnFootnotesOptions, &QPushButton::clicked, d, [this] { btnNotesOptionsClick(false); });
  QObject::connect(btnEndnotesOptions, &QPushButton::clicked, d, [this] { btnNotesOptionsClick(true); });
}

void BodyPage::Load(TOpt& opt, const PageLoad& load) {
  OptionsPage::Load(opt, load);
  // Copies the options into the page's working copies. The editor then changes only these copies,
  // and Store writes them back.
  FootnoteOptions->Assign(opt.AdvancedFootnoteOptions());
  EndnoteOptions->Assign(opt.AdvancedEndnoteOptions());
}

void BodyPage::Store(TOpt& opt) {
  OptionsPage::Store(opt);
  // The working copies go back into opt after the table has been stored.
  opt.AdvancedFootnoteOptions().Assign(*FootnoteOptions);
  opt.AdvancedEndnoteOptions().Assign(*EndnoteOptions);
}

// A colour box can be used only when its group is checked and "Specify custom color" is chosen.
// For example, a checked text-colour group with "Read from document properties" disables
// cbxTextColor.
void BodyPage::BodyColorRules() {
  cbxTextColor->setEnabled(cgbDefaultColorBody->isChecked() && rbSpecifyColor->isChecked());
  cbxBackgroundColor->setEnabled(cgbBackground->isChecked() && rbSpecifyBgcolor->isChecked());
}

void BodyPage::btnNotesOptionsClick(bool endnotes) {
  // Picks the working copy to edit from the argument: true edits the endnote options.
  TFootnotesEndnotesOptions& options = endnotes ? *EndnoteOptions : *FootnoteOptions;
  // Params may be null; the editor is then given no highlighter.
  const TAggrState* params = dialog_.Params;
  // The edit changes only a working copy, not any bound control. So when the editor reports a
  // change, the dialog is told directly, naming the button that opened it.
  if (EditFootnotesEndnotesOptions(dialog_.Services(), &dialog_, options, params ? params->Highlighter : nullptr))
    dialog_.StateChanged(endnotes ? btnEndnotesOptions : btnFootnotesOptions);
}

}  // namespace brv
