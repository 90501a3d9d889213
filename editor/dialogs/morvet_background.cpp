// The background points, the analytic background models and the
// micro-absorption of a pattern, each with its refinement codes.
#include "morvet_background.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <string>

#include "morvet_dialogs.h"
#include "morvet_grid_cells.h"
#include "morvet_patterns.h"
#include "morvet_refinement_codes.h"
#include "morvet_shell.h"
#include "tlvr_engine_codewords.h"  // Global_Parameter_Name
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"
#include "tlvr_string_utilities.h"

namespace tlvr::editor {

namespace en = tlvr::engine;
namespace gk = tlvr::gui_kit;
namespace mb = tlvr::message_boxes;
namespace su = tlvr::string_utilities;

namespace {

void enable(int field, bool on) { gk::WDialogFieldState(field, on ? gk::FieldEnabled : gk::FieldDisabled); }

// Returns a reference, so the same call serves to read a slot and to assign it. Background point i
// of a pattern has its intensity here at Background_Slot_Offset + i and its codeword in
// global_code under the same slot number.
float& global_value(int slot, int pattern) { return en::Global_Parameters.Global_Value(slot, pattern); }
float& global_code(int slot, int pattern) { return en::Global_Parameters.Global_Code(slot, pattern); }

// These two identifiers are shared by the three dialogs below; each handler applies them to its
// own grid.
constexpr int refine_all_button = 1342;
constexpr int fix_all_button = 1343;

// "Pattern " and the number as one digit, then a blank.
std::string pattern_label_1(int pattern) { return "Pattern " + fortran_io::fmt("(i1)", pattern) + " "; }

// ------------------------------------------------------------- points
constexpr int linear_radio = 1198;
constexpr int splines_radio = 1199;
constexpr int points_spinner = 1200;
constexpr int points_grid = 1201;
constexpr int import_button = 1506;
const std::string point_format = "(f12.3)";
constexpr std::size_t bgr_line_width = 150;

// The dialog's rows: what each cell shows came from (the model or an
// import), so that OK keeps a stored value the user left as shown.
struct Point_Rows {
  // open_points sizes these three to Max_Background_Points, so row r of the grid is index r - 1
  // for every count the spinner allows, including rows added after loading.
  std::vector<float> position, intensity, code;
  // Holds the texts of columns 1 and 2, just for the rows load_rows has filled. It can be shorter
  // than the grid, or empty after an import, so an index has to be checked against its size first.
  std::vector<std::array<std::string, 2>> shown;
};

struct Points_View {
  int pattern = 0;
  bool linear = true;  // the display mode
  Point_Rows rows;
};

// Sets the row count and numbers the rows; it writes no values. In spline mode column 3 is made
// read-only again after the resize, so that rows gained by it are covered too.
void lay_out_rows(const Points_View& v, int n) {
  gk::WGridRows(points_grid, n);
  for (int r = 1; r <= n; ++r) gk::WGridLabelRow(points_grid, r, fortran_io::fmt("(i3)", r));
  if (!v.linear) gk::WGridStateColumn(points_grid, 3, gk::FieldReadOnly);
}

// Column 3, the refinement check, and the two buttons for all rows are usable in linear mode only.
// Call it before load_rows, which looks at v.linear to decide how the intensities are put.
void set_display_mode(Points_View& v, bool linear) {
  v.linear = linear;
  gk::WGridStateColumn(points_grid, 3, linear ? gk::FieldEnabled : gk::FieldReadOnly);
  enable(refine_all_button, linear);
  enable(fix_all_button, linear);
}

// Rows 1..n of the grid from v.rows, as at opening.
void load_rows(Points_View& v, int n) {
  // Built once for the whole fill and passed to Codeword_State for each row.
  const Codeword_Counts counts;
  v.rows.shown.assign(static_cast<std::size_t>(n), {});
  for (int r = 1; r <= n; ++r) {
    const std::size_t i = static_cast<std::size_t>(r - 1);
    gk::WGridPutCellReal(points_grid, 1, r, v.rows.position[i], point_format);
    if (v.linear)
      Refine_Code_Put(points_grid, 2, r, v.rows.intensity[i], Codeword_State(v.rows.code[i], counts), point_format);
    else
      gk::WGridPutCellReal(points_grid, 2, r, v.rows.intensity[i], point_format);
    // The text is read back from the grid after formatting, not composed here, so that
    // read_point_cell compares like with like. With three decimals, a stored 12.34567 is shown as
    // 12.346; if the cell still says 12.346 at OK, the 12.34567 is kept.
    gk::WGridGetCellString(points_grid, 1, r, v.rows.shown[i][0]);
    gk::WGridGetCellString(points_grid, 2, r, v.rows.shown[i][1]);
  }
}

// The cell into `value`, which keeps the stored number when the cell shows
// what it was loaded with; false when the cell does not read.
bool read_point_cell(const Points_View& v, int column, int row, float& value) {
  std::string text;
  gk::WGridGetCellString(points_grid, column, row, text);
  const std::size_t i = static_cast<std::size_t>(row - 1);
  // Rows added through the spinner, and all rows after an import, have no text to compare with and
  // go on to be read from the grid. An empty cell is never taken as unchanged.
  if (i < v.rows.shown.size() && !text.empty() && text == v.rows.shown[i][static_cast<std::size_t>(column - 1)])
    return true;
  // This call discards an error left by earlier calls, so that the test after the read reports on
  // this cell alone.
  gk::InfoError(1);
  gk::WGridGetCellReal(points_grid, column, row, value);
  return gk::InfoError(1) == gk::ErrNone;
}

// The number in the spinner, or -1 when the field does not read. The -1 fails the lower bound in
// each caller: choose_mode and store_points refuse it, and the change handler leaves the grid as
// it is.
int spinner_points() {
  int n = 0;
  gk::InfoError(1);
  gk::WDialogGetInteger(points_spinner, n);
  if (gk::InfoError(1) != gk::ErrNone) return -1;
  return n;
}

// Copies the pattern's points into v.rows, then fills the dialog. The sign of Nba gives the
// interpolation and its size the count: 7 is seven points joined linearly, -7 seven points under
// cubic splines.
void open_points(Points_View& v) {
  const int p = v.pattern;
  const int nba = en::Pattern_Slot(p).Nba;
  // The clamp keeps the row loops within the arrays of v.rows, whatever count the pattern carries.
  const int n = std::min(std::abs(nba), en::Max_Background_Points);
  gk::WDialogLoad(background_points_dialog);
  gk::WDialogSelect(background_points_dialog);
  gk::WDialogTitle(std::string(nba > 0 ? "Linear interpolation between a set of Background Points: "
                                       : "Interpolation by Cubic splines between a set of Background Points: ") +
                   "Pattern " + fortran_io::fmt("(i1)", p));
  gk::WDialogRangeInteger(points_spinner, 2, en::Max_Background_Points);
  gk::WDialogColour(points_spinner, -1, gk::IRGB(255, 255, 0));
  v.rows.position.assign(static_cast<std::size_t>(en::Max_Background_Points), 0.0f);
  v.rows.intensity = v.rows.position;
  v.rows.code = v.rows.position;
  // Copies all the slots, not just the n in use, so that rows added by raising the count start
  // from the position, intensity and codeword the model still holds for them.
  for (int i = 1; i <= en::Max_Background_Points; ++i) {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    v.rows.position[k] = en::Background_Points.Background_Position(i, p);
    v.rows.intensity[k] = global_value(en::Background_Slot_Offset + i, p);
    v.rows.code[k] = global_code(en::Background_Slot_Offset + i, p);
  }
  // With no points yet the grid stays disabled until a count is set or a file is imported. The two
  // buttons are turned off after set_display_mode because that call, in linear mode, turns them
  // on.
  if (nba == 0) {
    enable(points_grid, false);
    set_display_mode(v, true);
    enable(refine_all_button, false);
    enable(fix_all_button, false);
    gk::WDialogPutRadioButton(linear_radio);
    return;
  }
  gk::WDialogPutRadioButton(nba > 0 ? linear_radio : splines_radio);
  // Mode, count, row layout and values go in this order: both lay_out_rows and load_rows depend on
  // v.linear, and the cells need their rows first.
  set_display_mode(v, nba > 0);
  gk::WDialogPutInteger(points_spinner, n);
  lay_out_rows(v, n);
  load_rows(v, n);
}

// Switches the display between linear and splines once the count allows it. A refusal returns
// before v.linear changes, so the grid stays in its former mode.
void choose_mode(Points_View& v, bool linear) {
  const int n = spinner_points();
  // A count is stored with its sign as the kind of background. Below two points linear would give
  // 1, which Background_Model_Dialog treats as a background read from file.
  if (linear && n < 2) {
    mb::show_error_box(two_points_text);
    return;
  }
  // Splines are stored as a negative count, and -1, -3 and -4 are kinds that
  // Background_Model_Dialog shows as analytic models. Five points give -5, the first value beyond
  // them.
  if (!linear && n < 5) {
    mb::show_error_box(five_points_text);
    return;
  }
  if (!linear) {
    set_display_mode(v, false);
    return;
  }
  set_display_mode(v, true);
  const Codeword_Counts counts;
  const int rows = gk::WInfoGrid(points_grid, gk::GridRows);
  // The second bound protects v.rows.code, which has Max_Background_Points entries, should the
  // grid report more rows.
  for (int r = 1; r <= rows && r <= en::Max_Background_Points; ++r) {
    // Works on a copy in the shared Working_Cell, so v.rows.code keeps the codeword as loaded;
    // store_points later derives the one to store from the check column.
    Working_Cell.codeword = v.rows.code[static_cast<std::size_t>(r - 1)];
    Codeword_From_Check(points_grid, 3, r, Working_Cell.codeword);
    float value = 0.0f;
    gk::InfoError(1);
    gk::WGridGetCellReal(points_grid, 2, r, value);
    // An intensity that does not read is left as typed, for store_points to refuse at OK; the
    // remaining rows are still refreshed.
    if (gk::InfoError(1) != gk::ErrNone) continue;
    Refine_Code_Put(points_grid, 2, r, value, Codeword_State(Working_Cell.codeword, counts), point_format);
  }
}

// Replaces the dialog's rows with those of a file. The model itself is untouched until OK, so
// Cancel still drops an import.
void import_points(Points_View& v) {
  std::string name = "*.bgr";
  gk::WSelectFile("Background Input File|*.bgr|", gk::LoadDialog, name, "Importing Background File");
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK) return;
  const Background_File_Points read = Read_Background_File(name, en::Max_Background_Points);
  gk::WDialogSelect(background_points_dialog);
  // Checked before v.rows is altered, so a file that fails leaves the points on display as they
  // were.
  if (!read.error.empty()) {
    mb::show_error_box(read.error);
    return;
  }
  const int n = static_cast<int>(read.position.size());
  // The limit given to Read_Background_File equals the size of these vectors, so the index stays
  // in range. Entries past the imported count keep their former values.
  for (std::size_t i = 0; i < read.position.size(); ++i) {
    v.rows.position[i] = read.position[i];
    v.rows.intensity[i] = read.intensity[i];
    v.rows.code[i] = read.code[i];
  }
  // The grid may still be disabled from opening a pattern that had no points.
  enable(points_grid, true);
  gk::WDialogPutRadioButton(read.spline ? splines_radio : linear_radio);
  set_display_mode(v, !read.spline);
  gk::WDialogPutInteger(points_spinner, n);
  lay_out_rows(v, n);
  load_rows(v, n);
  // Imported cells are the user's: OK reads them as shown.
  v.rows.shown.clear();
  if (read.left_out > 0)
    mb::show_info_box("The model holds " + std::to_string(en::Max_Background_Points) + " background points: " +
                      std::to_string(read.left_out) + " points of " + std::string(text::trimmed(name)) +
                      " were left out");
}

// Checks and reads everything into a staged copy, then writes to the model. Returning false means
// that a message was shown, nothing was stored and the dialog stays open.
bool store_points(Points_View& v) {
  const int n = spinner_points();
  int radio = 0;
  gk::WDialogGetRadioButton(linear_radio, radio);
  // The kind to store follows the radio button, not v.linear: after a refusal in choose_mode the
  // two can differ, since the refusal does not put the button back.
  const bool linear = radio != splines_radio;
  if (n < 0 || n > en::Max_Background_Points) {
    mb::show_error_box(Field_Refusal(points_spinner, "Number of background points of pattern " + std::to_string(v.pattern),
                                     true, Number_Range{0, en::Max_Background_Points}));
    return false;
  }
  if (linear && n < 2) {
    mb::show_error_box(two_points_text);
    return false;
  }
  if (!linear && n < 5) {
    mb::show_error_box(five_points_text);
    return false;
  }
  // Starting from the loaded rows supplies read_point_cell with the stored numbers it leaves in
  // place for unchanged cells, and keeps the codewords when the check column is not consulted.
  Point_Rows staged = v.rows;
  for (int r = 1; r <= n; ++r) {
    const std::size_t i = static_cast<std::size_t>(r - 1);
    for (int column : {1, 2}) {
      if (read_point_cell(v, column, r, column == 1 ? staged.position[i] : staged.intensity[i])) continue;
      mb::show_error_box(Cell_Refusal(points_grid, column, r,
                                      std::string(column == 1 ? "Position" : "Intensity") + " of background point " +
                                          std::to_string(r) + " of pattern " + std::to_string(v.pattern)));
      return false;
    }
    // The checks count only when linear is both chosen and displayed; otherwise the staged
    // codeword is stored as it was loaded or imported.
    if (linear && v.linear) Codeword_From_Check(points_grid, 3, r, staged.code[i]);
  }
  const int p = v.pattern;
  for (int r = 1; r <= n; ++r) {
    const std::size_t i = static_cast<std::size_t>(r - 1);
    en::Background_Points.Background_Position(r, p) = staged.position[i];
    global_value(en::Background_Slot_Offset + r, p) = staged.intensity[i];
    global_code(en::Background_Slot_Offset + r, p) = staged.code[i];
  }
  // The points beyond the count leave the pattern with their codewords (a
  // number only they carried closes when the model is derived again); their
  // positions and heights stay for a count raised again.
  for (int r = n + 1; r <= en::Max_Background_Points; ++r) global_code(en::Background_Slot_Offset + r, p) = 0.0f;
  // The sign carries the interpolation, in the form open_points reads back: seven points give 7
  // when linear and -7 for splines.
  Store_Background_Kind(p, linear ? n : -n);
  return true;
}

}  // namespace

// Collects up to `limit` points from a text file, one per line as position, intensity and an
// optional codeword. Lines that do not fit this form are passed over without an error. On failure
// `error` is set and the point lists are empty, so callers test `error` first.
Background_File_Points Read_Background_File(const std::string& file, int limit) {
  Background_File_Points out;
  const std::string name(text::trimmed(file));
  std::ifstream in(name);
  if (name.empty() || !in) {
    out.error = "The background file " + name + " cannot be opened";
    return out;
  }
  std::string line;
  int line_number = 0;
  while (std::getline(in, line)) {
    ++line_number;
    // Only the first 150 characters of a line are read. The carriage return of a file with Windows
    // line ends is then removed, so that a line holding nothing else counts as empty.
    if (line.size() > bgr_line_width) line.resize(bgr_line_width);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A data line has to begin in its first column: a leading blank or tab marks it as skipped,
    // just like a leading exclamation mark. This test must precede the replacement of tabs, which
    // serves the tabs between numbers.
    if (line.empty() || line[0] == ' ' || line[0] == '!' || line[0] == '\t') continue;
    std::replace(line.begin(), line.end(), '\t', ' ');
    std::array<float, 8> values{};
    std::array<int, 8> ints{};
    int count = 0;
    su::getnum(line, values, ints, count);
    // Titles and other text fail to parse or give another count of numbers, and are skipped. A
    // line of four numbers is skipped as well, not cut to three.
    if (su::string_error || (count != 2 && count != 3)) continue;
    // Valid points past the limit are counted, not stored, so the caller can say how many were
    // dropped. With a limit of 100 and 103 good lines, left_out is 3.
    if (static_cast<int>(out.position.size()) >= limit) {
      ++out.left_out;
      continue;
    }
    out.position.push_back(values[0]);
    out.intensity.push_back(values[1]);
    out.code.push_back(count == 3 ? values[2] : 0.0f);
    // A single stored line with three numbers marks the whole file as splines; lines of two
    // numbers in the same file get codeword 0.
    if (count == 3) out.spline = true;
  }
  // The loop also ends at the normal end of file, which does not set bad(). A true read error
  // discards the points already collected, so that a partial background is never returned.
  if (in.bad()) {
    out = {};
    out.error = "The background file " + name + " could not be read after line " + std::to_string(line_number);
    return out;
  }
  if (out.position.empty()) {
    out = {};
    out.error = "The background file " + name + " holds no background points (lines of two or three numbers)";
  }
  return out;
}

// Runs the dialog from loading to unloading. The handler's return value keeps it going: true to
// continue, false after Cancel or an OK that store_points accepted. Edits stay in the grid and in
// v until then.
void Background_Points_Dialog(int pattern) {
  if (pattern < 1 || pattern > Pattern_Count()) return;
  Points_View v;
  v.pattern = pattern;
  open_points(v);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  gk::WMessageEnable(gk::FieldChanged, 1);
  Serve_Dialog(background_points_dialog, [&](int kind, const gk::Win_Message& m) {
    if (kind == gk::FieldChanged) {
      if (m.value1 == points_grid && m.value2 == points_grid) {
        // Column 3 holds the refinement check of a row. The row's codeword goes into the shared
        // Working_Cell before Refine_Code_Get is called; the bound on m.y protects the index into
        // v.rows.code.
        if (v.linear && m.x == 3 && m.y >= 1 && m.y <= en::Max_Background_Points) {
          Working_Cell.codeword = v.rows.code[static_cast<std::size_t>(m.y - 1)];
          Refine_Code_Get(m, 3, point_format);
        }
      } else if (m.value1 == points_spinner) {
        const int n = spinner_points();
        // A count of 1 is let through here so that the grid can follow the spinner; the minimum
        // for the chosen interpolation is enforced at OK.
        if (n >= 1 && n <= en::Max_Background_Points) {
          enable(points_grid, true);
          lay_out_rows(v, n);
        }
      } else if (m.value1 == linear_radio || m.value1 == splines_radio) {
        int radio = 0;
        gk::WDialogGetRadioButton(linear_radio, radio);
        // Comparing with v.linear makes choose_mode run only for a real change. After an import,
        // which sets both the button and v.linear, a message from the button has no effect.
        if (radio == linear_radio && !v.linear) choose_mode(v, true);
        if (radio == splines_radio && v.linear) choose_mode(v, false);
      }
      return true;
    }
    if (kind != gk::PushButton) return true;
    const int b = m.value1;
    if ((b == refine_all_button || b == fix_all_button) && v.linear) {
      const int rows = gk::WInfoGrid(points_grid, gk::GridRows);
      for (int r = 1; r <= rows; ++r)
        Put_Cell_State(points_grid, 2, r, b == refine_all_button ? state_refined : state_fixed, point_format);
    }
    if (b == import_button) import_points(v);
    if (b == help_command) gk::WHelpFile(Settings.help_folder + "dialog_refpatbackground.htm");
    if (b == gk::IdCancel) return false;
    if (b == gk::IdOk && store_points(v)) return false;
    return true;
  });
  gk::WDialogUnload(background_points_dialog);
  // The parent dialog is selected again, so that later field calls address it and not the one just
  // unloaded.
  gk::WDialogSelect(refinement_dialog);
}

// ------------------------------------------------------------- models
namespace {

constexpr int upper_grid = 1106;
constexpr int middle_grid = 1197;
constexpr int lower_grid = 1042;
constexpr int upper_group = 1202;
constexpr int lower_group = 1203;
const std::string model_format = "(g12.5)";
constexpr int background_slot = 14;  // background coefficient k in slot 13 + k
constexpr int additional_slot = 26;  // additional coefficient k in slot 25 + k

// A coefficient shown: its grid, its column and the global slot it holds.
// The refusal of a cell bound to a global slot of the pattern, by the
// engine's name of the slot ("Bck_2_pat1").
std::string global_refusal(int grid, int column, int slot, int pattern) {
  std::string name;
  en::Global_Parameter_Name(slot, pattern, name, en::parameter_table_name_width);
  return Cell_Refusal(grid, column, 1, name);
}

// `column` is the column of the value; its refinement check sits in column + 1. `shown` is the
// text as first displayed, by which OK recognises a cell the user has not changed.
struct Coefficient_Cell {
  int grid = 0;
  int column = 0;
  int slot = 0;
  std::string shown;
};

// Maps a kind of background to the cells that edit it; loading, clicks, the two buttons and OK all
// walk this one list. Kinds -4 and -3 use slots 14 to 25, kind -1 uses 14 to 19 and 26 to 37. Any
// kind not listed gives no cells, and OK then stores nothing.
std::vector<Coefficient_Cell> model_cells(int nba) {
  std::vector<Coefficient_Cell> cells;
  auto add = [&](int grid, int first_slot, int count) {
    // Values take the odd columns and checks the even ones. In the lower grid k = 2 lands in
    // column 5, with its check in column 6, and holds slot 14 + 2 = 16.
    for (int k = 0; k < count; ++k) cells.push_back({grid, 2 * k + 1, first_slot + k, {}});
  };
  switch (nba) {
    case -4:
    case -3:
      add(upper_grid, background_slot, 6);
      add(middle_grid, background_slot + 6, 6);
      break;
    case -1:
      add(lower_grid, background_slot, 6);
      add(upper_grid, additional_slot, 6);
      add(middle_grid, additional_slot + 6, 6);
      break;
    case 0: add(lower_grid, background_slot, 6); break;
    case 1: add(lower_grid, background_slot, 4); break;
    default: break;
  }
  return cells;
}

}  // namespace

void Background_Model_Dialog(int pattern) {
  if (pattern < 1 || pattern > Pattern_Count()) return;
  const int nba = en::Pattern_Slot(pattern).Nba;
  gk::WDialogLoad(background_model_dialog);
  gk::WDialogSelect(background_model_dialog);
  const std::string label = pattern_label_1(pattern);
  gk::WGridLabelRow(upper_grid, 1, "Coefficents");
  gk::WGridLabelRow(middle_grid, 1, "Coefficents");
  gk::WGridLabelRow(lower_grid, 1, "Coefficients");
  switch (nba) {
    case -4:
    case -3:
      gk::WDialogTitle(std::string(nba == -4 ? "12 Coefficients Fourier-Cosine series background: "
                                             : "12 Coefficients Polynomial Background: ") +
                       label);
      gk::WDialogPutString(upper_group, "Background Polynomial");
      gk::WDialogPutString(lower_group, " ");
      enable(lower_grid, false);
      break;
    case -1: gk::WDialogTitle("Debye-like (12 Coeff.) + Polynomial Function: " + label); break;
    case 0:
      gk::WDialogTitle("6 Coefficients Polynomial Background: " + label);
      gk::WDialogPutString(upper_group, " ");
      enable(upper_grid, false);
      enable(middle_grid, false);
      break;
    case 1:
      gk::WDialogTitle("Background read from file and transformed by 4 coefficients expression: " + label);
      gk::WDialogPutString(lower_group, " ");
      enable(upper_grid, false);
      enable(middle_grid, false);
      // This kind has four coefficients, which fill columns 1 to 8 as pairs of value and check;
      // the two pairs left over are locked.
      for (int c = 9; c <= 12; ++c) gk::WGridStateColumn(lower_grid, c, gk::FieldReadOnly);
      break;
    default: break;
  }
  std::vector<Coefficient_Cell> cells = model_cells(nba);
  const Codeword_Counts counts;
  for (Coefficient_Cell& c : cells) {
    Refine_Code_Put(c.grid, c.column, 1, global_value(c.slot, pattern), Codeword_State(global_code(c.slot, pattern), counts),
                    model_format);
    // Keeps the formatted text for the comparison at OK. Five significant digits show 123.45678 as
    // 123.46, and without this text an untouched cell would be stored rounded.
    gk::WGridGetCellString(c.grid, c.column, 1, c.shown);
  }
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  gk::WMessageEnable(gk::FieldChanged, 1);
  Serve_Dialog(background_model_dialog, [&](int kind, const gk::Win_Message& m) {
    if (kind == gk::FieldChanged) {
      // A click counts when it falls on the check beside a listed value. The codeword comes from
      // the model, which holds the loaded state until OK.
      for (const Coefficient_Cell& c : cells)
        if (m.value1 == c.grid && m.value2 == c.grid && m.x == c.column + 1) {
          Working_Cell.codeword = global_code(c.slot, pattern);
          Refine_Code_Get(m, 2, model_format);
        }
      return true;
    }
    if (kind != gk::PushButton) return true;
    const int b = m.value1;
    if (b == refine_all_button || b == fix_all_button)
      for (const Coefficient_Cell& c : cells)
        Put_Cell_State(c.grid, c.column, 1, b == refine_all_button ? state_refined : state_fixed, model_format);
    if (b == help_command) gk::WHelpFile(Settings.help_folder + "dialog_refpatbackground.htm");
    if (b == gk::IdCancel) return false;
    if (b != gk::IdOk) return true;
    // One entry per cell in the order of `cells`, refused or not, so the write loop below can pair
    // the two by index.
    std::vector<std::array<float, 2>> staged;
    std::string refused;  // the first coefficient that does not read, by the engine's name of its slot
    for (const Coefficient_Cell& c : cells) {
      // Both start from the model's numbers, so an unchanged cell gives back its value at full
      // precision.
      float value = global_value(c.slot, pattern), code = global_code(c.slot, pattern);
      std::string text;
      gk::WGridGetCellString(c.grid, c.column, 1, text);
      if (text.empty() || text != c.shown) {
        gk::InfoError(1);
        gk::WGridGetCellReal(c.grid, c.column, 1, value);
        // Only the first refusal is kept for the message; the loop still goes through the
        // remaining cells.
        if (gk::InfoError(1) != gk::ErrNone && refused.empty()) refused = global_refusal(c.grid, c.column, c.slot, pattern);
      }
      Codeword_From_Check(c.grid, c.column + 1, 1, code);
      staged.push_back({value, code});
    }
    if (!refused.empty()) {
      mb::show_error_box(refused);
      return true;
    }
    // Reached only when every cell has read, so the model never receives part of a set of
    // coefficients.
    for (std::size_t k = 0; k < cells.size(); ++k) {
      global_value(cells[k].slot, pattern) = staged[k][0];
      global_code(cells[k].slot, pattern) = staged[k][1];
    }
    return false;
  });
  gk::WDialogUnload(background_model_dialog);
  gk::WDialogSelect(refinement_dialog);
}

// ------------------------------------------------------------- micro-absorption
namespace {

constexpr int active_box = 1344;
constexpr int absorption_grid = 1103;
const std::string absorption_format = "(f10.5)";
const std::string absorption_click_format = "(g12.5)";
constexpr int first_absorption_slot = 10;  // P0, Cp, Tau in slots 10, 11, 12

}  // namespace

void Microabsorption_Dialog(int pattern) {
  if (pattern < 1 || pattern > Pattern_Count()) return;
  // A reference into the engine's state: assigning s.MORE below changes the pattern at once.
  en::Pattern_Flags_Type& s = en::Pattern_Slot(pattern);
  gk::WDialogLoad(microabsorption_dialog);
  gk::WDialogSelect(microabsorption_dialog);
  gk::WDialogTitle("Micro-absorption parameters: " + pattern_label_1(pattern));
  gk::WGridLabelRow(absorption_grid, 1, "Coefficients");
  // Stays empty when the grid opens disabled. If the user then ticks the box, no text matches and
  // OK reads all three cells from the grid.
  std::array<std::string, 3> shown;
  if (s.MORE != 0) {
    gk::WDialogPutCheckBox(active_box, 1);
    const Codeword_Counts counts;
    for (int k = 0; k < 3; ++k) {
      const int slot = first_absorption_slot + k;
      Refine_Code_Put(absorption_grid, 2 * k + 1, 1, global_value(slot, pattern),
                      Codeword_State(global_code(slot, pattern), counts), absorption_format);
      gk::WGridGetCellString(absorption_grid, 2 * k + 1, 1, shown[static_cast<std::size_t>(k)]);
    }
  } else {
    enable(absorption_grid, false);
  }
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  gk::WMessageEnable(gk::FieldChanged, 1);
  Serve_Dialog(microabsorption_dialog, [&](int kind, const gk::Win_Message& m) {
    if (kind == gk::FieldChanged) {
      if (m.value1 == active_box) {
        int checked = 0;
        gk::WDialogGetCheckBox(active_box, checked);
        enable(absorption_grid, checked != 0);
      } else if (m.value1 == absorption_grid && m.value2 == absorption_grid && m.x >= 2 && m.x <= 6 && m.x % 2 == 0) {
        // Checks sit in columns 2, 4 and 6, and halving gives the coefficient: column 4 leads to
        // slot 10 + 2 - 1 = 11.
        Working_Cell.codeword = global_code(first_absorption_slot + m.x / 2 - 1, pattern);
        Refine_Code_Get(m, 2, absorption_click_format);
      }
      return true;
    }
    if (kind != gk::PushButton) return true;
    const int b = m.value1;
    // With the box cleared the grid is disabled, and the two buttons then leave its cells alone.
    if ((b == refine_all_button || b == fix_all_button) && gk::WInfoFieldState(absorption_grid) == gk::FieldEnabled)
      for (int k = 0; k < 3; ++k)
        Put_Cell_State(absorption_grid, 2 * k + 1, 1, b == refine_all_button ? state_refined : state_fixed,
                       absorption_format);
    if (b == help_command) gk::WHelpFile(Settings.help_folder + "dialog_refpatmicroabs.htm");
    if (b == gk::IdCancel) return false;
    if (b != gk::IdOk) return true;
    // The background-profile part of MORE (2) stays whatever the box says.
    const int profiles = s.MORE >= 2 ? 2 : 0;
    int checked = 0;
    gk::WDialogGetCheckBox(active_box, checked);
    // Clearing the box changes only the flag: 1 becomes 0 and 3 becomes 2. The cells are not read,
    // so the three values and their codewords stay in the model as they were.
    if (checked == 0) {
      s.MORE = profiles;
      return false;
    }
    std::array<float, 3> values{}, codes{};
    std::string refused;
    for (int k = 0; k < 3; ++k) {
      const int slot = first_absorption_slot + k;
      const std::size_t i = static_cast<std::size_t>(k);
      values[i] = global_value(slot, pattern);
      codes[i] = global_code(slot, pattern);
      std::string text;
      gk::WGridGetCellString(absorption_grid, 2 * k + 1, 1, text);
      // The same rule as for the background coefficients: an untouched cell keeps the stored
      // number, an edited or empty one is read and may be refused.
      if (text.empty() || text != shown[i]) {
        gk::InfoError(1);
        gk::WGridGetCellReal(absorption_grid, 2 * k + 1, 1, values[i]);
        if (gk::InfoError(1) != gk::ErrNone && refused.empty())
          refused = global_refusal(absorption_grid, 2 * k + 1, slot, pattern);
      }
      Codeword_From_Check(absorption_grid, 2 * k + 2, 1, codes[i]);
    }
    if (!refused.empty()) {
      mb::show_error_box(refused);
      return true;
    }
    for (int k = 0; k < 3; ++k) {
      global_value(first_absorption_slot + k, pattern) = values[static_cast<std::size_t>(k)];
      global_code(first_absorption_slot + k, pattern) = codes[static_cast<std::size_t>(k)];
    }
    // Set last, after all three cells have been accepted. Adding 1 to the part kept gives 1 when
    // MORE was 0 or 1, and 3 when it was 2 or 3.
    s.MORE = profiles + 1;
    return false;
  });
  gk::WDialogUnload(microabsorption_dialog);
  gk::WDialogSelect(refinement_dialog);
}

}  // namespace tlvr::editor
