// Grids: a 24-column grid of every column kind at 300 rows, each cell kind
// put and read back with the answer whether the cell held a value, greyed
// columns and coloured cells where the picture of the dialog shows them,
// wrong addresses through the last error, and the user's edits.
#include "gui_test_support.h"

namespace gk = tlvr::gui_kit;
namespace drv = tlvr::gui_kit::driver;

using GuiGrids = Kit_Test;

namespace {
constexpr int Dialog = 200;
constexpr int Grid = 1427;
// Columns and rows are counted from 1. Column 24 is the last of the resource, which is why 25
// serves as the wrong column in the tests below.
constexpr int Name = 1, Terms = 2, Value = 3, Fix = 4, Coeff1 = 5, Variable1 = 6, Variable10 = 24;
}  // namespace

TEST_F(GuiGrids, EveryCellKindOfATallGridIsPutAndReadBack) {
  gk::WDialogLoad(Dialog);
  EXPECT_EQ(gk::WInfoGrid(Grid, gk::GridColumns), 24);
  EXPECT_EQ(gk::WInfoGrid(Grid, gk::GridRows), 100) << "rows of the resource";
  // Row 300 exists only after this call, since the resource gives 100 rows. The size is asserted
  // because each put below goes to that row.
  gk::WGridRows(Grid, 300);
  ASSERT_EQ(gk::WInfoGrid(Grid, gk::GridRows), 300);
  gk::WGridLabelRow(Grid, 300, "Relation #300");
  gk::WGridPutCellString(Grid, Name, 300, "Occ_sum");
  gk::WGridPutCellInteger(Grid, Terms, 300, 2);
  gk::WGridPutCellReal(Grid, Value, 300, 1.0f);
  // The format given here belongs to this put: two decimals turn -0.5 into "-0.50", where the
  // column's own five decimals would give "-0.50000".
  gk::WGridPutCellReal(Grid, Coeff1, 300, -0.5f, "(f8.2)");
  gk::WGridPutCellCheckBox(Grid, Fix, 300, 1);
  gk::WGridPutCellOption(Grid, Variable10, 300, 3);
  // This stands for the label and all the puts above. The reads below mean nothing if one of them
  // was refused, so the test stops here.
  ASSERT_EQ(gk::InfoError(1), gk::ErrNone);

  std::string s;
  int i = 0, check = 0, entry = 0;
  float r = 0.0f;
  gk::WGridGetCellString(Grid, Name, 300, s);
  EXPECT_EQ(s, "Occ_sum");
  // The answer is about the cell read last, so it has to be asked before the next read replaces
  // it.
  EXPECT_EQ(gk::WInfoGridCell(), 1);
  gk::WGridGetCellInteger(Grid, Terms, 300, i);
  EXPECT_EQ(i, 2);
  gk::WGridGetCellString(Grid, Value, 300, s);
  EXPECT_EQ(s, "1.00000") << "the column's format (f10.5), without its blanks";
  gk::WGridGetCellString(Grid, Coeff1, 300, s);
  EXPECT_EQ(s, "-0.50") << "a format of the put replaces the column's";
  gk::WGridGetCellReal(Grid, Coeff1, 300, r);
  EXPECT_FLOAT_EQ(r, -0.5f);
  gk::WGridGetCellCheckBox(Grid, Fix, 300, check);
  EXPECT_EQ(check, 1);
  // The cell was filled by entry number alone; the text that comes back with it is looked up in
  // the column's menu.
  gk::WGridGetCellMenu(Grid, Variable10, 300, entry, s);
  EXPECT_EQ(entry, 3);
  EXPECT_EQ(s, "Zero");
  EXPECT_EQ(gk::WInfoGridCell(), 1);
  EXPECT_EQ(gk::InfoError(1), gk::ErrNone);

  // An empty real cell holds no value: the variable stays, the error is set.
  r = 7.0f;
  // Row 299 got no put and is still blank. The 7.0 set just before is a value no cell of this grid
  // holds, so an unwanted write to the variable would show.
  gk::WGridGetCellReal(Grid, Coeff1, 299, r);
  EXPECT_EQ(gk::WInfoGridCell(), 0);
  EXPECT_EQ(gk::InfoError(1), gk::ErrBadNumber);
  EXPECT_FLOAT_EQ(r, 7.0f);
  // A menu cell without a choice behaves differently from an empty real cell: the variable, still
  // 3 from the read above, is overwritten with 0.
  gk::WGridGetCellMenu(Grid, Variable1, 299, entry);
  EXPECT_EQ(entry, 0);
  EXPECT_EQ(gk::WInfoGridCell(), 0);
  gk::WGridGetCellString(Grid, Name, 299, s);
  EXPECT_EQ(gk::WInfoGridCell(), 0) << "a blank text is no value";

  // Fewer rows keep the cells of the rows that stay.
  gk::WGridRows(Grid, 300 - 1);
  // Going to 299 rows drops row 300 with its contents, and growing again brings back a blank row,
  // not the old "Occ_sum".
  gk::WGridRows(Grid, 300);
  gk::WGridGetCellString(Grid, Name, 300, s);
  EXPECT_EQ(s, "");
}

TEST_F(GuiGrids, CellsThatDoNotReadOrDoNotExistSetTheLastError) {
  gk::WDialogLoad(Dialog);
  gk::WGridRows(Grid, 3);
  struct Case {
    const char* what;
    std::function<void()> act;
    int error;
  };
  // The starting values of -7 are in no cell, so the checks after the loop can tell whether a
  // failed read wrote to its variable.
  int i = -7;
  float r = -7.0f;
  // The cases run in order on one grid of three rows. The third case reads " 2.5D0 " as 2.5 times
  // ten to the power 0 and sets r; the row 0 read after it has to leave that 2.5 alone, which is
  // what the last check looks at. The integer 11 is one above the column's upper bound of 10, and
  // row 4 and column 25 are the first ones past the end.
  const Case cases[] = {
      {"a text in an integer cell", [&] { gk::WGridPutCellString(Grid, Terms, 1, "two"); gk::WGridGetCellInteger(Grid, Terms, 1, i); }, gk::ErrBadNumber},
      {"an integer above the column's range", [&] { gk::WGridPutCellInteger(Grid, Terms, 1, 11); gk::WGridGetCellInteger(Grid, Terms, 1, i); }, gk::ErrOutOfRange},
      {"a real typed with the exponent letter D", [&] { gk::WGridPutCellString(Grid, Value, 1, " 2.5D0 "); gk::WGridGetCellReal(Grid, Value, 1, r); }, gk::ErrNone},
      {"row 0", [&] { gk::WGridGetCellReal(Grid, Value, 0, r); }, gk::ErrOutOfRange},
      {"a row beyond the grid", [&] { gk::WGridPutCellReal(Grid, Value, 4, 1.0f); }, gk::ErrOutOfRange},
      {"column 25", [&] { gk::WGridPutCellString(Grid, 25, 1, "x"); }, gk::ErrOutOfRange},
      {"a real into a check-box column", [&] { gk::WGridPutCellReal(Grid, Fix, 1, 1.0f); }, gk::ErrFieldKind},
      {"an entry beyond the menu", [&] { gk::WGridPutCellOption(Grid, Variable1, 1, 4); }, gk::ErrOutOfRange},
      {"a grid call on an integer field", [&] { gk::WGridRows(1371, 2); }, gk::ErrFieldKind},
      {"a cell state that cells do not have", [&] { gk::WGridStateCell(Grid, Name, 1, gk::FieldHidden); }, gk::ErrOutOfRange},
  };
  for (const auto& c : cases) {
    // Reading the last error here discards what an earlier case left, so the check after the
    // action sees this case's error only.
    gk::InfoError(1);
    c.act();
    EXPECT_EQ(gk::InfoError(1), c.error) << c.what;
  }
  EXPECT_EQ(i, -7) << "failed reads leave the variable";
  EXPECT_FLOAT_EQ(r, 2.5f);
}

TEST_F(GuiGrids, AColumnTellsTheRangeItsCellsTake) {
  gk::WDialogLoad(Dialog);
  // Both bounds start outside the expected range, so the 0 and 10 below can only come from the
  // query.
  double low = -7.0, high = -7.0;
  ASSERT_TRUE(gk::WInfoGridColumnRange(Grid, Terms, low, high));
  EXPECT_EQ(low, 0.0);
  EXPECT_EQ(high, 10.0);
  // A column without a range, a column beyond the grid, a field that is no grid.
  EXPECT_FALSE(gk::WInfoGridColumnRange(Grid, Value, low, high));
  EXPECT_FALSE(gk::WInfoGridColumnRange(Grid, 25, low, high));
  EXPECT_FALSE(gk::WInfoGridColumnRange(1371, 1, low, high));
  // Takes up whatever error the refused queries left; the test makes no claim about which one it
  // is.
  gk::InfoError(1);
  // The 10 stems from the Terms query, so it has outlived three refused ones. A caller must look
  // at the returned bool, not at the bounds, to know whether a range exists.
  EXPECT_EQ(high, 10.0) << "the bounds stay when there is no range";
}

TEST_F(GuiGrids, AColumnTellsTheTitleItShows) {
  gk::WDialogLoad(Dialog);
  EXPECT_EQ(gk::WInfoGridColumnTitle(Grid, Terms), "N. Coeff") << "the resource's title";
  gk::WGridLabelColumn(Grid, Value, "Target");
  EXPECT_EQ(gk::WInfoGridColumnTitle(Grid, Value), "Target") << "the title the program gave it";
  // Columns 0 and 25 are the two numbers just outside the valid 1 to 24; both give an empty title.
  EXPECT_EQ(gk::WInfoGridColumnTitle(Grid, 0), "");
  EXPECT_EQ(gk::WInfoGridColumnTitle(Grid, 25), "");
  EXPECT_EQ(gk::WInfoGridColumnTitle(1371, 1), "") << "a field that is no grid";
  gk::InfoError(1);
}

TEST_F(GuiGrids, MenuColumnsTakeNewEntriesWithOneChoicePerRow) {
  gk::WDialogLoad(Dialog);
  gk::WGridRows(Grid, 3);
  // The second list holds one choice per row, and entries count from 1 with the blank one
  // included. Row 1 has choice 4, "Bov_1", and row 3 has choice 2, "Scale_1".
  gk::WGridPutMenu(Grid, Variable1, {"", "Scale_1", "Zero_1", "Bov_1"}, {4, 1, 2});
  int entry = 0;
  std::string text;
  gk::WGridGetCellMenu(Grid, Variable1, 1, entry, text);
  EXPECT_EQ(entry, 4);
  EXPECT_EQ(text, "Bov_1");
  gk::WGridGetCellMenu(Grid, Variable1, 3, entry, text);
  EXPECT_EQ(text, "Scale_1");
  // The new menu comes with one choice for three rows. Row 3 stood at entry 2 before, so reading 1
  // there shows that the single choice reached it.
  gk::WGridPutMenu(Grid, Variable1, {"", "a"}, {1});
  gk::WGridGetCellMenu(Grid, Variable1, 3, entry);
  EXPECT_EQ(entry, 1) << "one choice serves every row";
}

TEST_F(GuiGrids, ColumnsBeyondTheTemplatesTakeTheLastOne) {
  gk::WDialogLoad(Dialog);
  gk::WGridRows(Grid, 1);
  // The resource describes 24 columns, so 25 and 26 have no template of their own. The last
  // template is a menu, which is why the put of an option into column 26 is accepted.
  gk::WGridColumns(Grid, 26);
  gk::WGridPutCellOption(Grid, 26, 1, 2);
  int entry = 0;
  gk::WGridGetCellMenu(Grid, 26, 1, entry);
  EXPECT_EQ(entry, 2);
  gk::WGridColumns(Grid, 4);
  // Column 5 was there until the grid shrank to four columns, so the put is judged by the present
  // column count and not by the 24 of the resource.
  gk::WGridPutCellOption(Grid, 5, 1, 2);
  EXPECT_EQ(gk::InfoError(1), gk::ErrOutOfRange);
}

TEST_F(GuiGrids, DialogPictureShowsColouredCellsWhereTheyAreAndGreyedColumns) {
  gk::WDialogLoad(Dialog);
  gk::WGridRows(Grid, 300);
  // The last argument fills the cell, as the picture below shows, and the -1 before it leaves the
  // other colour at its default.
  gk::WGridColourCell(Grid, Name, 2, -1, gk::IRGB(255, 0, 0));
  gk::WGridColourCell(Grid, Terms, 1, -1, gk::IRGB(0, 0, 255));
  gk::WGridStateColumn(Grid, Value, gk::FieldDisabled);
  gk::WDialogShow(-1, -1, 1, gk::SemiModeless);

  // A rectangle is left, top, width, height; the centre used for the colour probes is left plus
  // half the width and top plus half the height.
  auto red = drv::grid_cell_rect(Dialog, Grid, Name, 2);
  auto blue = drv::grid_cell_rect(Dialog, Grid, Terms, 1);
  // A width of 0 means that the cell is not in sight, as for row 300 below. Comparing positions
  // makes sense only once both cells are known to be visible.
  ASSERT_GT(red[2], 0);
  ASSERT_GT(blue[2], 0);
  EXPECT_GT(blue[0], red[0]) << "column 2 follows column 1";
  // At most one pixel, the width of a grid line, may lie between the right edge of column 1 and
  // the left edge of column 2.
  EXPECT_LE(blue[0] - (red[0] + red[2]), 1);
  EXPECT_GT(red[1], blue[1]) << "row 2 lies below row 1";
  EXPECT_EQ(drv::grid_cell_rect(Dialog, Grid, Name, 300)[2], 0) << "row 300 is scrolled out of sight";

  gk::Rgba_Image image;
  ASSERT_TRUE(rendered(drv::render_dialog_png, Dialog, "tlvr_gui_grid.png", image));
  EXPECT_TRUE(colour_near(image, red[0] + red[2] / 2, red[1] + red[3] / 2, {255, 0, 0}));
  EXPECT_TRUE(colour_near(image, blue[0] + blue[2] / 2, blue[1] + blue[3] / 2, {0, 0, 255}));
  // Taking the x of the red cell and the y of the blue one probes column 1 in row 1. This catches
  // a colour that spreads over the whole column.
  EXPECT_FALSE(colour_near(image, red[0] + red[2] / 2, blue[1] + blue[3] / 2, {255, 0, 0}))
      << "the red cell is in row 2 only";

  // An edit the grid refuses is recorded by the driver as a failure. The test expects it, counts
  // it and clears the list, so that the next count starts from nothing.
  drv::edit_cell(Dialog, Grid, Value, 1, "1.0");
  ASSERT_EQ(drv::failures().size(), 1u) << "a greyed column takes no input";
  drv::clear_failures();
  // A state given to one cell goes before the state of its column: row 1 reads back as read-only
  // further down, while row 2 still has the disabled state of the column.
  gk::WGridStateCell(Grid, Value, 1, gk::FieldReadOnly);
  drv::edit_cell(Dialog, Grid, Value, 1, "1.0");
  EXPECT_EQ(drv::failures().size(), 1u) << "nor does a read-only cell";
  drv::clear_failures();

  // The driver reads back the state each cell was given.
  EXPECT_EQ(drv::grid_cell_state(Dialog, Grid, Value, 1), gk::FieldReadOnly);
  EXPECT_EQ(drv::grid_cell_state(Dialog, Grid, Value, 2), gk::FieldDisabled) << "the greyed column";
  EXPECT_EQ(drv::grid_cell_state(Dialog, Grid, Name, 1), gk::FieldEnabled);
  // Cells that do not exist give -1 instead of a state, for a wrong row and for a wrong dialog
  // alike.
  EXPECT_EQ(drv::grid_cell_state(Dialog, Grid, Name, 301), -1) << "no such row";
  EXPECT_EQ(drv::grid_cell_state(Dialog + 999, Grid, Name, 1), -1) << "no such dialog";
}

TEST_F(GuiGrids, UserEditsOfCellsAreFieldChangedMessages) {
  gk::WDialogLoad(Dialog);
  gk::WGridRows(Grid, 2);
  gk::WDialogShow(-1, -1, 1, gk::SemiModeless);
  // The messages for changed fields are switched on before the first put, so the silence checked
  // next is not just a matter of disabled messages.
  gk::WMessageEnable(gk::FieldChanged, 1);
  gk::Win_Message m;
  gk::WGridPutCellString(Grid, Name, 1, "program");
  // A result of 0 means that no message is waiting.
  EXPECT_EQ(next_message(m), 0) << "the program's own puts are no messages";

  drv::edit_cell(Dialog, Grid, Coeff1, 2, "0.25");
  ASSERT_EQ(next_message(m), gk::FieldChanged);
  EXPECT_EQ(m.win, Dialog);
  EXPECT_EQ(m.value1, Grid);
  EXPECT_EQ(m.x, Coeff1) << "the cell changed: its column";
  EXPECT_EQ(m.y, 2) << "and its row";
  // The two last numbers are the row and the entry, in that order; both happen to be 2 here.
  drv::choose_cell_entry(Dialog, Grid, Variable1, 2, 2);
  EXPECT_EQ(next_message(m), gk::FieldChanged);
  EXPECT_EQ(m.x, Variable1);
  // The box starts unchecked, so one click sets it to the 1 read back below.
  drv::click_cell_check(Dialog, Grid, Fix, 2);
  EXPECT_EQ(next_message(m), gk::FieldChanged);
  EXPECT_EQ(m.x, Fix);
  EXPECT_EQ(m.y, 2);
  EXPECT_EQ(next_message(m), 0) << "one message for each change";

  float r = 0.0f;
  int entry = 0, check = 0;
  gk::WGridGetCellReal(Grid, Coeff1, 2, r);
  gk::WGridGetCellMenu(Grid, Variable1, 2, entry);
  gk::WGridGetCellCheckBox(Grid, Fix, 2, check);
  EXPECT_FLOAT_EQ(r, 0.25f);
  EXPECT_EQ(entry, 2);
  EXPECT_EQ(check, 1);
  // Clearing the field empties the cells of the whole grid. The variable holds 1 from the read
  // before, so the 0 shows that the read gave a real answer.
  gk::WDialogClearField(Grid);
  gk::WGridGetCellCheckBox(Grid, Fix, 2, check);
  EXPECT_EQ(check, 0);
}

TEST_F(GuiGrids, TheDriverReadsRowLabelsBack) {
  gk::WDialogLoad(Dialog);
  gk::WGridRows(Grid, 4);
  // An unlabelled row, a missing row and a missing dialog all give the same empty text, so an
  // empty label does not prove that the row exists.
  EXPECT_EQ(drv::grid_row_label(Dialog, Grid, 2), "") << "a row the program did not label";
  gk::WGridLabelRow(Grid, 2, "Domain 2");
  EXPECT_EQ(drv::grid_row_label(Dialog, Grid, 2), "Domain 2");
  gk::WGridLabelRow(Grid, 2, "");
  EXPECT_EQ(drv::grid_row_label(Dialog, Grid, 2), "");
  EXPECT_EQ(drv::grid_row_label(Dialog, Grid, 5), "") << "no such row";
  EXPECT_EQ(drv::grid_row_label(Dialog + 1, Grid, 1), "") << "no such dialog";
}

TEST_F(GuiGrids, TheDriverReadsCellTextsColoursTitlesAndSizesBack) {
  gk::WDialogLoad(Dialog);
  gk::WGridRows(Grid, 3);
  // The size is rows first, then columns, the reverse of the cell calls, which take the column
  // before the row.
  EXPECT_EQ(drv::grid_size(Dialog, Grid), (std::array<int, 2>{3, 24}));
  gk::WGridColumns(Grid, 4);
  EXPECT_EQ(drv::grid_size(Dialog, Grid), (std::array<int, 2>{3, 4}));
  // The number next to the grid's stands for no grid of this dialog, and both parts of the size
  // are then -1.
  EXPECT_EQ(drv::grid_size(Dialog, Grid + 1), (std::array<int, 2>{-1, -1}));
  gk::WGridPutCellReal(Grid, Value, 2, 0.5f, "(f8.3)");
  gk::WGridPutCellCheckBox(Grid, Fix, 2, 1);
  // Format (f8.3) makes a field eight wide, but the text comes back without the leading blanks.
  EXPECT_EQ(drv::grid_cell_text(Dialog, Grid, Value, 2), "0.500");
  EXPECT_EQ(drv::grid_cell_text(Dialog, Grid, Fix, 2), "1");
  // A check box that was never set reads as "0", not as an empty text; empty is left for cells
  // that do not exist.
  EXPECT_EQ(drv::grid_cell_text(Dialog, Grid, Fix, 1), "0");
  EXPECT_EQ(drv::grid_cell_text(Dialog, Grid, Value, 9), "") << "no such row";
  EXPECT_EQ(drv::grid_cell_colour(Dialog, Grid, Value, 2), -1) << "the grid's default";
  gk::WGridColourCell(Grid, Value, 2, gk::IRGB(0, 0, 255), -1);
  EXPECT_EQ(drv::grid_cell_colour(Dialog, Grid, Value, 2), gk::IRGB(0, 0, 255));
  gk::WGridColourCell(Grid, Value, 2, gk::IRGB(0, 0, 0), -1);
  // Black is the colour number 0. It must be told apart from -1, the default, so a test for "no
  // colour" may not compare with 0.
  EXPECT_EQ(drv::grid_cell_colour(Dialog, Grid, Value, 2), 0);
  gk::WGridLabelColumn(Grid, Value, "U");
  EXPECT_EQ(drv::grid_column_title(Dialog, Grid, Value), "U");
  // The grid was cut to four columns above, so column 5 has lost the title the resource gives it.
  EXPECT_EQ(drv::grid_column_title(Dialog, Grid, 5), "") << "no such column";
}

// The layout check of the test driver on grids: every row the resource gives
// a grid shows whole (the kit sizes it so), a text that does not fit its
// column is named, and a dialog that shows whole has no fault.
TEST_F(GuiGrids, TheLayoutCheckNamesWhatDoesNotShowWhole) {
  gk::WDialogLoad(250);
  gk::WDialogSelect(250);
  gk::WDialogShow(-1, -1, 0, gk::Modeless);
  EXPECT_EQ(drv::layout_faults(250), std::vector<std::string>{}) << "six operator rows and three atom rows show whole";
  // A text the user types may be longer than its column (it scrolls while
  // it is edited); the check names it.
  drv::edit_cell(250, 1501, 1, 2, "La1 La 0.04820(17) 0.25 0.54870(9) 0.51(3) 1.0 0.0 3.0");
  // The second grid now holds far more rows than it can show. The list below still names control
  // 1501 alone, so surplus rows that scroll are not counted as a fault.
  gk::WGridRows(1502, 20);
  EXPECT_EQ(drv::layout_faults(250),
            std::vector<std::string>{"control 1501: the text of the cell of column 1, row 2 does not fit its 45 pixels"})
      << "twenty rows need show no more than the six of the resource";
  // A dialog that is not loaded yields an entry of its own, so an empty list is never the answer
  // to a wrong number.
  EXPECT_EQ(drv::layout_faults(999), std::vector<std::string>{"dialog 999 is not loaded"});
  gk::WDialogLoad(102);
  EXPECT_EQ(drv::layout_faults(102), std::vector<std::string>{}) << "a dialog not shown, laid out at its own size";
}

// A value the program puts into a cell shows whole, of every kind of text
// column: the column widens to it, and the grid and its dialog to the
// columns, up to the width a screen of 1280 pixels shows.
TEST_F(GuiGrids, AValuePutByTheProgramShowsWholeInItsColumn) {
  gk::WDialogLoad(250);
  gk::WDialogSelect(250);
  gk::WDialogShow(-1, -1, 0, gk::Modeless);
  // The width is taken before the put, as the value to compare the widened grid with.
  const int grid_width = drv::field_size(250, 1501)[0];
  // This is the text that did not fit when the user typed it in the test above. Put by the
  // program, it widens the column, so the fault list stays empty.
  gk::WGridPutCellString(1501, 1, 2, "La1 La 0.04820(17) 0.25 0.54870(9) 0.51(3) 1.0 0.0 3.0");
  EXPECT_EQ(drv::layout_faults(250), std::vector<std::string>{});
  EXPECT_GT(drv::field_size(250, 1501)[0], grid_width) << "the grid widens with its column";
  // Four hundred wide letters need far more room than the screen has, which drives the widening
  // into its upper limit.
  gk::WGridPutCellString(1501, 1, 3, std::string(400, 'W'));
  EXPECT_LE(drv::field_size(250, 1501)[0], 1200) << "a wider grid scrolls";
}
