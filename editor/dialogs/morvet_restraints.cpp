// The Box/Restraints dialog: range limits of refined parameters, linear
// restraints among them, and per phase the distance, angle and
// magnetic-moment restraints. The pages show a working copy; OK checks
// every page (every phase shown through the "Phase:" field) and stores them
// only when all of them read; Cancel stores nothing.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "morvet_constraints.h"
#include "morvet_dialogs.h"
#include "morvet_grid_cells.h"
#include "morvet_refinement_codes.h"
#include "morvet_shell.h"
#include "tlvr_engine_codewords.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"

namespace tlvr::editor {

namespace en = tlvr::engine;
namespace gk = tlvr::gui_kit;
namespace mb = tlvr::message_boxes;
namespace fio = tlvr::fortran_io;

namespace {

// Dialog, page and field numbers given to the gui_kit calls; the calls on a page's count field or
// grid act on whichever page was selected last.
constexpr int tab = 1508;
constexpr int range_page = 294, linear_page = 296, distance_page = 297, angle_page = 311, moment_page = 312;
constexpr int range_count = 1214, range_grid = 1215;
constexpr int linear_count = 1371, linear_grid = 1427;
// The distance, angle and moment pages each carry these two fields under the same numbers, so the
// page must be selected before either is read or written.
constexpr int phase_field = 1507, phase_label = 1254;
constexpr int distance_count = 1256, distance_grid = 1320;
constexpr int angle_count = 1257, angle_grid = 1319;
constexpr int moment_count = 1258, moment_grid = 1261;
// Upper bound of the rows on the range page and the three per-phase pages; the linear page takes
// its own bound from the engine.
constexpr int max_count = 100;


const int yellow = gk::IRGB(255, 255, 0);

std::string row_label(int i) { return "Relation #" + fio::fmt("(I2)", i); }

// The rotation menu: position 3..26 codes 1..24, 28..39 codes 25..36.
int position_of_code(int code) {
  // The sign is dropped here and travels in the check box beside the menu. Code 24 gives position
  // 26 and code -25 gives 28, since position 27 is a heading. Code 0 or a magnitude above 36 gives
  // 0, no entry.
  const int a = std::abs(code);
  if (a >= 1 && a <= 24) return a + 2;
  if (a >= 25 && a <= 36) return a + 3;
  return 0;
}
// Reverse of position_of_code, always without a sign: code_of puts that back from the check box.
// Positions 1, 2, 27 and those above 39 give 0, which code_of refuses.
int code_of_position(int position) {
  if (position >= 3 && position <= 26) return position - 2;
  if (position >= 28 && position <= 39) return position - 3;
  return 0;
}

// Decides which of two pages a phase uses: the moment page when true, the angle page when false.
// show_phase, take_phase and check_phase must all ask this same test, or rows would be read from a
// page that was never filled.
bool magnetic(int phase) {
  const int jbt = tlvr::at1(en::Phase_Flags, phase).Jbt;
  return jbt == 1 || jbt == -1 || jbt == 5 || jbt == -5;
}

// A cell of a row of a per-phase page as the user left it.
struct Rotation_Cell {
  // Menu position from 1; 0 when the code has no entry in the menu.
  int position = 0;
  // State of the check box beside the menu, 1 for a negative code: code -5 is held as position 7
  // with c = 1.
  int c = 0;
  int stored = 0;  // the model's code, kept when the cell is left as loaded
  // Stays true only while each reading of the grid finds the same position and check box as
  // before. Once a change has been taken, going back to the old choice does not set it again.
  bool untouched = false;
};
// A number together with whether its cell could be read, so that a bad entry does not hold up a
// change of phase and is refused only at OK.
struct Real_Cell {
  Real_Cell() = default;
  // Left implicit on purpose of use: pages_of_model builds its rows from plain floats such as
  // {d.Distance}, and these count as read.
  Real_Cell(float v) : value(v) {}  // a value the model holds
  float value = 0.0f;
  bool read = true;
  std::string refused;  // why the cell did not read, named as it was left
};
struct Distance_Row {
  std::array<std::string, 2> label;
  Rotation_Cell rotation;
  // Kept as text rather than three floats, so an entry that is not three numbers survives a change
  // of phase; translation_of parses it at OK.
  std::string translation;
  Real_Cell distance, sigma;
};
struct Angle_Row {
  std::array<std::string, 3> label;
  std::array<Rotation_Cell, 2> rotation;
  std::array<std::string, 2> translation;
  Real_Cell angle, sigma;
};
struct Moment_Row {
  std::string label;
  Real_Cell moment, sigma;
};
// One phase's rows for all three pages. The lists of the page its kind does not use are carried
// along but neither shown nor checked.
struct Phase_Pages {
  std::vector<Distance_Row> distances;
  std::vector<Angle_Row> angles;
  std::vector<Moment_Row> moments;
};

// The narrow form serves the distance page and the wide one the angle page. Narrow, (0.5, 0, -1)
// becomes "   0.5000   0.0000  -1.0000", which translation_of can split again at the blanks.
std::string translation_text(const std::array<float, 3>& t, bool wide) {
  return fio::fmt(wide ? "(3F11.5)" : "(3F9.4)", t[0], t[1], t[2]);
}

// Keeps the code itself beside its menu form, because the menu cannot express every code: -30
// gives position 33 with c = 1, while 40 gives position 0 and survives only in `stored`.
Rotation_Cell rotation_of(int code) {
  Rotation_Cell r;
  r.position = position_of_code(code);
  r.c = code < 0 ? 1 : 0;
  r.stored = code;
  r.untouched = true;
  return r;
}

// Copies a phase's restraints out of the model, so edits stay in the copy until store runs. Each
// loop takes the smaller of the phase's count and the list's length, so a count larger than the
// list cannot index past its end.
Phase_Pages pages_of_model(int phase) {
  Phase_Pages p;
  const en::Soft_Restraints_Type& s = tlvr::at1(en::Soft_Restraints, phase);
  const en::Phase_Flags_Type& f = tlvr::at1(en::Phase_Flags, phase);
  for (int i = 0; i < std::min<int>(f.Dis, static_cast<int>(s.Distances.size())); ++i) {
    const en::Distance_Restraint_Type& d = s.Distances[static_cast<std::size_t>(i)];
    p.distances.push_back({d.Label, rotation_of(d.Code), translation_text(d.Translation, false), {d.Distance}, {d.Sigma}});
  }
  for (int i = 0; i < std::min<int>(f.Ang, static_cast<int>(s.Angles.size())); ++i) {
    const en::Angle_Restraint_Type& a = s.Angles[static_cast<std::size_t>(i)];
    p.angles.push_back({a.Label,
                        {rotation_of(a.Code[0]), rotation_of(a.Code[1])},
                        {translation_text(a.Translation[0], true), translation_text(a.Translation[1], true)},
                        {a.Angle},
                        {a.Sigma}});
  }
  for (int i = 0; i < std::min<int>(f.Mom, static_cast<int>(s.Moments.size())); ++i) {
    const en::Moment_Restraint_Type& m = s.Moments[static_cast<std::size_t>(i)];
    p.moments.push_back({m.Label, {m.Moment}, {m.Sigma}});
  }
  return p;
}

// The dialog's working state.
struct Restraints_State {
  // Menu entries count from 1, so entry e is variables[e - 1].
  std::vector<std::string> variables;  // entry 1 blank, then the refined names
  int phases = 0;
  // 0 until show_phase has run, and for good when the model has no phase; take_phase then does
  // nothing.
  int current = 0;                  // the phase the per-phase pages show
  std::vector<Phase_Pages> pages;   // every phase, from the model
  // Only these phases are checked and stored at OK; the others keep what the model holds.
  std::vector<bool> shown;          // phases the user has seen
};

// ---- Variable entries
int entry_of_number(const Restraints_State& st, int n) {
  // Turns a parameter number into a menu entry. A number outside the name table, or one without a
  // name, falls back to entry 1, the blank, which the checks at OK refuse as no parameter chosen.
  if (n < 1 || n > en::Parameter_Vector.NAMPAR.extent(0)) return 1;
  const std::string name(text::trimmed(en::Parameter_Vector.NAMPAR(n)));
  if (name.empty()) return 1;
  // The entry that is the table name; with one phase, else the first that
  // contains it ("X_O1" stands in "X_O12" too: equality first).
  for (std::size_t k = 1; k < st.variables.size(); ++k)
    if (st.variables[k] == name) return static_cast<int>(k) + 1;
  if (st.phases == 1)
    for (std::size_t k = 1; k < st.variables.size(); ++k)
      if (st.variables[k].find(name) != std::string::npos) return static_cast<int>(k) + 1;
  return 1;
}
// Turns a menu entry back into a number through the codeword found for its name: a codeword of
// 19.6 gives number 1. The result is 0 for the blank entry, for a name without a codeword and for
// a codeword below 10 in magnitude; callers treat any number below 1 as not refined.
int number_of_entry(const Restraints_State& st, int entry) {
  if (entry < 2 || entry > static_cast<int>(st.variables.size())) return 0;
  const float* code = Codeword_Of_Name(st.variables[static_cast<std::size_t>(entry - 1)]);
  return code ? Split_Codeword(*code).number : 0;
}

// Hands over entry 1, the blank, for every row, so the load functions must write the chosen
// entries after this call. The max keeps a negative row count from turning into a huge vector
// size.
void put_menu(int grid, int column, const Restraints_State& st, int rows) {
  gk::WGridPutMenu(grid, column, st.variables, std::vector<int>(static_cast<std::size_t>(std::max(rows, 0)), 1));
}

// ---- page 294
void set_range_rows(const Restraints_State& st, int n) {
  // Selects the page for the calls that follow, also on the early return. With no rows the grid is
  // only disabled; its row count is left alone.
  gk::WDialogSelect(range_page);
  gk::WDialogFieldState(range_grid, n > 0 ? gk::FieldEnabled : gk::FieldDisabled);
  if (n <= 0) return;
  gk::WGridRows(range_grid, n);
  for (int i = 1; i <= n; ++i) gk::WGridLabelRow(range_grid, i, row_label(i));
  put_menu(range_grid, 1, st, n);
}

void load_range_page(const Restraints_State& st) {
  gk::WDialogSelect(range_page);
  gk::WDialogColour(range_count, -1, yellow);
  // The rows are stored in ILI, so its length caps them as well as max_count: a length of 40
  // allows 40 rows. When ILI is not allocated the limit is 0 and the loop below never indexes it.
  const int limit = std::min(max_count, en::Parameter_Vector.ILI.allocated() ? en::Parameter_Vector.ILI.extent(0) : 0);
  gk::WDialogRangeInteger(range_count, 0, limit);
  const int nre = std::clamp(en::Run_Flags.Nre, 0, limit);
  gk::WDialogPutInteger(range_count, nre);
  // Rows and menus must exist before the loop fills the cells.
  set_range_rows(st, nre);
  const en::Parameter_Vector_Type& pv = en::Parameter_Vector;
  for (int i = 1; i <= nre; ++i) {
    const int n = pv.ILI(i);
    gk::WGridPutCellOption(range_grid, 1, i, entry_of_number(st, n));
    // The two limits are indexed by parameter number n, while the step DVX and the flag JPOUT are
    // indexed by row i. A number outside the limit tables shows 0 for both limits instead of being
    // used as an index.
    const bool known = n >= 1 && n <= pv.VLIM1.extent(0);
    gk::WGridPutCellReal(range_grid, 2, i, known ? pv.VLIM1(n) : 0.0f, "(f10.5)");
    gk::WGridPutCellReal(range_grid, 3, i, known ? pv.VLIM2(n) : 0.0f, "(f10.5)");
    gk::WGridPutCellReal(range_grid, 4, i, pv.DVX(i), "(f10.5)");
    gk::WGridPutCellCheckBox(range_grid, 5, i, pv.JPOUT(i) == 1 ? 1 : 0);
  }
}

// ---- page 296
void set_term_states(int row, int terms) {
  // Term t owns two columns, its coefficient in 2t + 3 and its parameter in 2t + 4: term 1 has
  // columns 5 and 6, term 2 has 7 and 8. With terms = 1, columns 5 and 6 open and the rest of the
  // row becomes read-only.
  for (int t = 1; t <= en::Max_Linear_Terms; ++t)
    for (int column : {2 * t + 3, 2 * t + 4})
      gk::WGridStateCell(linear_grid, column, row, t <= terms ? gk::FieldEnabled : gk::FieldReadOnly);
}

void set_linear_rows(const Restraints_State& st, int n) {
  gk::WDialogSelect(linear_page);
  gk::WDialogFieldState(linear_grid, n > 0 ? gk::FieldEnabled : gk::FieldDisabled);
  if (n <= 0) return;
  gk::WGridRows(linear_grid, n);
  for (int i = 1; i <= n; ++i) gk::WGridLabelRow(linear_grid, i, row_label(i));
  // Every term's parameter column gets the menu, including terms a row does not use yet, so
  // raising the number of terms only has to open the cells.
  for (int t = 1; t <= en::Max_Linear_Terms; ++t) put_menu(linear_grid, 2 * t + 4, st, n);
}

void load_linear_page(const Restraints_State& st) {
  gk::WDialogSelect(linear_page);
  gk::WDialogColour(linear_count, -1, yellow);
  // The model holds 30 linear restraints.
  gk::WDialogRangeInteger(linear_count, 0, en::Max_Linear_Restraints);
  // The count comes from the list itself, not from Run_Flags.NLI, which store writes to match the
  // list.
  const int n = std::min<int>(static_cast<int>(en::Linear_Restraints.size()), en::Max_Linear_Restraints);
  gk::WDialogPutInteger(linear_count, n);
  set_linear_rows(st, n);
  for (int i = 1; i <= n; ++i) {
    const en::Linear_Restraint_Type& r = en::Linear_Restraints[static_cast<std::size_t>(i - 1)];
    // Bounded before use, because the loop below indexes the coefficient and parameter arrays and
    // derives grid columns from it.
    const int terms = std::clamp(r.N_Terms, 0, en::Max_Linear_Terms);
    gk::WGridPutCellString(linear_grid, 1, i, r.Identifier);
    gk::WGridPutCellInteger(linear_grid, 2, i, terms);
    gk::WGridPutCellReal(linear_grid, 3, i, r.Value, "(f10.5)");
    gk::WGridPutCellReal(linear_grid, 4, i, r.Sigma, "(f10.5)");
    for (int t = 1; t <= terms; ++t) {
      gk::WGridPutCellReal(linear_grid, 2 * t + 3, i, r.Coefficient[static_cast<std::size_t>(t - 1)], "(f10.5)");
      gk::WGridPutCellOption(linear_grid, 2 * t + 4, i, entry_of_number(st, r.Parameter[static_cast<std::size_t>(t - 1)]));
    }
    set_term_states(i, terms);
  }
}

// ---- per-phase pages
void put_rotation(int grid, int column, int row, const Rotation_Cell& r) {
  // Position 0 writes no option, so a code outside the menu shows an empty choice. The box is
  // still set, as read_rotation compares both parts to tell whether the cell was changed.
  if (r.position > 0) gk::WGridPutCellOption(grid, column, row, r.position);
  gk::WGridPutCellCheckBox(grid, column + 1, row, r.c);
}
// A cell that did not read comes back empty when its phase is shown again, since its `value` is
// not what the user typed.
void put_real(int grid, int column, int row, const Real_Cell& x, const char* format) {
  if (x.read)
    gk::WGridPutCellReal(grid, column, row, x.value, format);
  else
    gk::WGridClearCell(grid, column, row);
}

// Serves a change of the count field. The grid is resized without first going to 0 rows, which is
// what sets it apart from fresh_phase_rows.
void set_phase_rows(int page, int grid, int n) {
  gk::WDialogSelect(page);
  gk::WDialogFieldState(grid, n > 0 ? gk::FieldEnabled : gk::FieldDisabled);
  if (n > 0) gk::WGridRows(grid, n);
}
// The rows of another phase: none of the phase left is shown.
void fresh_phase_rows(int page, int grid, int n) {
  gk::WDialogSelect(page);
  // Going through 0 rows drops the cells of the former phase, including a menu choice that
  // put_rotation would not overwrite for position 0.
  gk::WGridRows(grid, 0);
  set_phase_rows(page, grid, n);
}

// Fills the three per-phase pages from the working copy and marks the phase as seen, which is what
// puts it among the phases checked and stored at OK. Edits of the phase being left must already
// have gone through take_phase, because the grids are overwritten here.
void show_phase(Restraints_State& st, int phase) {
  st.current = phase;
  st.shown[static_cast<std::size_t>(phase - 1)] = true;
  const Phase_Pages& p = st.pages[static_cast<std::size_t>(phase - 1)];
  const bool mag = magnetic(phase);
  gk::WDialogSelect(restraints_dialog);
  // The two tabs exclude each other: a magnetic phase opens the moment page, any other the angle
  // page.
  gk::WDialogTabState(tab, angle_page, mag ? gk::FieldDisabled : gk::FieldEnabled);
  gk::WDialogTabState(tab, moment_page, mag ? gk::FieldEnabled : gk::FieldDisabled);
  // All three phase fields are set to the same phase, so a change of tab never shows a number that
  // differs from the rows.
  for (int page : {distance_page, angle_page, moment_page}) {
    gk::WDialogSelect(page);
    gk::WDialogColour(phase_field, -1, yellow);
    gk::WDialogRangeInteger(phase_field, 1, st.phases);
    gk::WDialogPutInteger(phase_field, phase);
    gk::WDialogPutString(phase_label, tlvr::at1(en::Phase_Commands, phase).Phase_Name);
  }
  gk::WDialogSelect(distance_page);
  gk::WDialogColour(distance_count, -1, yellow);
  gk::WDialogRangeInteger(distance_count, 0, max_count);
  const int nd = static_cast<int>(p.distances.size());
  gk::WDialogPutInteger(distance_count, nd);
  fresh_phase_rows(distance_page, distance_grid, nd);
  for (int i = 1; i <= nd; ++i) {
    const Distance_Row& d = p.distances[static_cast<std::size_t>(i - 1)];
    gk::WGridPutCellString(distance_grid, 1, i, d.label[0]);
    gk::WGridPutCellString(distance_grid, 2, i, d.label[1]);
    put_rotation(distance_grid, 3, i, d.rotation);
    gk::WGridPutCellString(distance_grid, 5, i, d.translation);
    put_real(distance_grid, 6, i, d.distance, "(f8.4)");
    put_real(distance_grid, 7, i, d.sigma, "(f8.4)");
  }
  gk::WDialogSelect(angle_page);
  gk::WDialogColour(angle_count, -1, yellow);
  gk::WDialogRangeInteger(angle_count, 0, max_count);
  // A magnetic phase gets 0 angle rows even if its working copy holds some; the moment page does
  // the opposite further down.
  const int na = mag ? 0 : static_cast<int>(p.angles.size());
  gk::WDialogPutInteger(angle_count, na);
  fresh_phase_rows(angle_page, angle_grid, na);
  for (int i = 1; i <= na; ++i) {
    const Angle_Row& a = p.angles[static_cast<std::size_t>(i - 1)];
    for (int k = 0; k < 3; ++k) gk::WGridPutCellString(angle_grid, k + 1, i, a.label[static_cast<std::size_t>(k)]);
    put_rotation(angle_grid, 4, i, a.rotation[0]);
    put_rotation(angle_grid, 6, i, a.rotation[1]);
    gk::WGridPutCellString(angle_grid, 8, i, a.translation[0]);
    gk::WGridPutCellString(angle_grid, 9, i, a.translation[1]);
    put_real(angle_grid, 10, i, a.angle, "(f8.4)");
    put_real(angle_grid, 11, i, a.sigma, "(f8.4)");
  }
  gk::WDialogSelect(moment_page);
  gk::WDialogColour(moment_count, -1, yellow);
  gk::WDialogRangeInteger(moment_count, 0, max_count);
  const int nm = mag ? static_cast<int>(p.moments.size()) : 0;
  gk::WDialogPutInteger(moment_count, nm);
  fresh_phase_rows(moment_page, moment_grid, nm);
  for (int i = 1; i <= nm; ++i) {
    const Moment_Row& m = p.moments[static_cast<std::size_t>(i - 1)];
    gk::WGridPutCellString(moment_grid, 1, i, m.label);
    put_real(moment_grid, 2, i, m.moment, "(f8.5)");
    put_real(moment_grid, 3, i, m.sigma, "(f8.5)");
  }
  gk::WDialogSelect(restraints_dialog);
}

// A real cell of a per-phase page; `name` names it when it does not read
// (its refusal is kept: the page may be left before OK).
Real_Cell read_real(int grid, int column, int row, const std::string& name) {
  Real_Cell x;
  // This first call drops any earlier error, so the test two lines on speaks for this cell alone.
  gk::InfoError(1);
  gk::WGridGetCellReal(grid, column, row, x.value);
  x.read = gk::InfoError(1) == gk::ErrNone && gk::WInfoGridCell() == 1;
  // The text is built now, while the entry is still in the grid; by OK the grid may show another
  // phase.
  if (!x.read) x.refused = Cell_Refusal(grid, column, row, name);
  return x;
}
std::string read_string(int grid, int column, int row, std::size_t width) {
  std::string s;
  gk::WGridGetCellString(grid, column, row, s);
  // Blanks are stripped before the cut, so leading blanks do not use up the width.
  return text::cut_to(text::stripped(s), width);
}
// `before` is null for a row that the last reading did not have. For code 40, position 0 with the
// box as loaded keeps 40 and stays untouched; ticking the box alone ends that, and code_of then
// refuses position 0.
Rotation_Cell read_rotation(int grid, int column, int row, const Rotation_Cell* before) {
  Rotation_Cell r;
  gk::WGridGetCellMenu(grid, column, row, r.position);
  gk::WGridGetCellCheckBox(grid, column + 1, row, r.c);
  if (before && before->untouched && before->position == r.position && before->c == r.c) {
    r.stored = before->stored;
    r.untouched = true;
  }
  return r;
}
// Leaves `page` selected, and take_phase relies on it: the grid cells it reads right after belong
// to the page whose count was just asked for.
int count_of(int page, int field) {
  gk::WDialogSelect(page);
  int n = 0;
  gk::WDialogGetInteger(field, n);
  gk::InfoError(1);
  return std::clamp(n, 0, max_count);
}

// The rows of the current phase's pages as the user left them.
void take_phase(Restraints_State& st) {
  // Without a phase there is no entry in `pages` to write to.
  if (st.current < 1) return;
  Phase_Pages& p = st.pages[static_cast<std::size_t>(st.current - 1)];
  // A full copy, because `p` is overwritten below while the `old` pointers still look into the
  // former rows to compare rotations.
  const Phase_Pages before = p;
  const bool mag = magnetic(st.current);
  const int nd = count_of(distance_page, distance_count);
  p.distances.assign(static_cast<std::size_t>(nd), {});
  for (int i = 1; i <= nd; ++i) {
    Distance_Row& d = p.distances[static_cast<std::size_t>(i - 1)];
    // Null for rows added since the last reading, whose rotation therefore always needs an
    // operator chosen from the menu.
    const Distance_Row* old = i <= static_cast<int>(before.distances.size()) ? &before.distances[i - 1] : nullptr;
    d.label = {read_string(distance_grid, 1, i, en::restraint_label_width),
               read_string(distance_grid, 2, i, en::restraint_label_width)};
    d.rotation = read_rotation(distance_grid, 3, i, old ? &old->rotation : nullptr);
    gk::WGridGetCellString(distance_grid, 5, i, d.translation);
    const std::string restraint = " of distance restraint " + std::to_string(i) + " of phase " + std::to_string(st.current);
    d.distance = read_real(distance_grid, 6, i, "The distance" + restraint);
    d.sigma = read_real(distance_grid, 7, i, "The sigma" + restraint);
  }
  const int na = mag ? 0 : count_of(angle_page, angle_count);
  // Only the page in use is read. For a magnetic phase the angle rows of the working copy stay as
  // they were, since its angle grid was shown with no rows.
  if (!mag) {
    p.angles.assign(static_cast<std::size_t>(na), {});
    for (int i = 1; i <= na; ++i) {
      Angle_Row& a = p.angles[static_cast<std::size_t>(i - 1)];
      const Angle_Row* old = i <= static_cast<int>(before.angles.size()) ? &before.angles[i - 1] : nullptr;
      for (int k = 0; k < 3; ++k)
        a.label[static_cast<std::size_t>(k)] = read_string(angle_grid, k + 1, i, en::restraint_label_width);
      a.rotation[0] = read_rotation(angle_grid, 4, i, old ? &old->rotation[0] : nullptr);
      a.rotation[1] = read_rotation(angle_grid, 6, i, old ? &old->rotation[1] : nullptr);
      gk::WGridGetCellString(angle_grid, 8, i, a.translation[0]);
      gk::WGridGetCellString(angle_grid, 9, i, a.translation[1]);
      const std::string restraint = " of angle restraint " + std::to_string(i) + " of phase " + std::to_string(st.current);
      a.angle = read_real(angle_grid, 10, i, "The angle" + restraint);
      a.sigma = read_real(angle_grid, 11, i, "The sigma" + restraint);
    }
  }
  if (mag) {
    const int nm = count_of(moment_page, moment_count);
    p.moments.assign(static_cast<std::size_t>(nm), {});
    for (int i = 1; i <= nm; ++i) {
      Moment_Row& m = p.moments[static_cast<std::size_t>(i - 1)];
      m.label = read_string(moment_grid, 1, i, 2);
      const std::string restraint = " of moment restraint " + std::to_string(i) + " of phase " + std::to_string(st.current);
      m.moment = read_real(moment_grid, 2, i, "The moment" + restraint);
      m.sigma = read_real(moment_grid, 3, i, "The sigma" + restraint);
    }
  }
  // Errors of the last reads are already recorded in the cells, so none is left for a later
  // InfoError call to find.
  gk::InfoError(1);
  gk::WDialogSelect(restraints_dialog);
}

// ---- checks, all before anything is stored
struct Checked {
  int nre = 0;
  // These lists and the three below run in parallel: index i - 1 belongs to range row i.
  std::vector<int> ili, jpout;
  std::vector<float> low, high, step;
  std::vector<en::Linear_Restraint_Type> linear;
  // One entry per phase; it stays empty for a phase the user has not seen, which store must
  // therefore skip.
  std::vector<en::Soft_Restraints_Type> soft;
  std::vector<std::array<int, 3>> counts;  // Dis, Ang, Mom of each phase
};

// The code of the rotation cell; false, with a box naming it by `name`
// ("The rotation of distance restraint 1 of phase 1"), when the entry
// chosen is no operator.
bool code_of(const Rotation_Cell& r, int& code, const std::string& name) {
  // Position 0 is accepted only for a cell left as loaded. Otherwise position 7 gives 5, or -5
  // with the box ticked, while a heading such as position 27 is refused.
  if (r.untouched && r.position == 0) {
    code = r.stored;  // a code no entry stands for, left as it was
    return true;
  }
  code = code_of_position(r.position);
  if (code == 0) {
    mb::show_info_box(name + " is no operator: choose one of the list, not a heading");
    return false;
  }
  if (r.c != 0) code = -code;
  return true;
}

// The translation typed (blank: none); false, with a box naming it by
// `name`, when it does not hold three numbers.
bool translation_of(std::string text, std::array<float, 3>& t, const std::string& name) {
  // INextReal takes the numbers off `text` one by one, so the original is kept for the message.
  // `text` is passed by value, which leaves the row's own entry whole.
  const std::string typed(text::stripped(text));
  t = {};
  if (text::stripped(text).empty()) return true;
  for (float& x : t) {
    gk::InfoError(1);
    float v = 0.0f;
    gk::INextReal(text, v);
    if (gk::InfoError(1) != gk::ErrNone) {
      mb::show_info_box(name + " must be three numbers: " + typed);
      return false;
    }
    // A failure at the second or third number leaves `t` partly filled; callers give up the whole
    // check then and do not use it.
    x = v;
  }
  return true;
}

// Why the parameter chosen in a row is no refined parameter ("no parameter
// chosen", or the name of one that is not refined), for `what` ("Range
// limit 2").
std::string unrefined_choice(const Restraints_State& st, int entry, const std::string& what) {
  if (entry < 2 || entry > static_cast<int>(st.variables.size())) return what + " has no parameter chosen";
  return what + " names " + std::string(text::trimmed(st.variables[static_cast<std::size_t>(entry - 1)])) +
         ", which is not refined";
}

// The first refusal of a page's rows, shown once the page is read.
struct Page_Refusal {
  std::string text;
  void note(const std::string& why) {
    if (text.empty()) text = why;
  }
  // A real cell of the row: its refusal when it does not read.
  void real(int grid, int column, int row, float& value, const std::string& name) {
    gk::InfoError(1);
    gk::WGridGetCellReal(grid, column, row, value);
    if (gk::InfoError(1) != gk::ErrNone) note(Cell_Refusal(grid, column, row, name));
  }
  // Returns true when nothing was refused, not when a box was shown, so the page checks can return
  // it directly as their own result.
  bool shown() const {
    if (!text.empty()) mb::show_info_box(text);
    return text.empty();
  }
};

bool check_range_page(const Restraints_State& st, Checked& c) {
  gk::WDialogSelect(range_page);
  int n = 0;
  gk::WDialogGetInteger(range_count, n);
  gk::InfoError(1);
  // Bounded by the length of ILI again, because store writes ILI(1) to ILI(nre).
  c.nre = std::clamp(n, 0, en::Parameter_Vector.ILI.allocated() ? en::Parameter_Vector.ILI.extent(0) : 0);
  Page_Refusal refused;
  for (int i = 1; i <= c.nre; ++i) {
    const std::string limit = " of range limit " + std::to_string(i);
    int entry = 0;
    gk::WGridGetCellMenu(range_grid, 1, i, entry);
    const int number = number_of_entry(st, entry);
    // A blank choice and a name whose parameter is not refined both arrive as 0; unrefined_choice
    // words the two cases differently.
    if (number < 1) refused.note(unrefined_choice(st, entry, "Range limit " + std::to_string(i)));
    float low = 0.0f, high = 0.0f, step = 0.0f;
    int bp = 0;
    refused.real(range_grid, 2, i, low, "The low limit" + limit);
    refused.real(range_grid, 3, i, high, "The high limit" + limit);
    refused.real(range_grid, 4, i, step, "The step" + limit);
    gk::WGridGetCellCheckBox(range_grid, 5, i, bp);
    // A refused row is pushed as well, which keeps the lists in step; accept stops before store
    // can see it.
    c.ili.push_back(number);
    c.low.push_back(low);
    c.high.push_back(high);
    c.step.push_back(step);
    c.jpout.push_back(bp != 0 ? 1 : 0);
  }
  return refused.shown();
}

bool check_linear_page(const Restraints_State& st, Checked& c) {
  gk::WDialogSelect(linear_page);
  int n = 0;
  gk::WDialogGetInteger(linear_count, n);
  gk::InfoError(1);
  n = std::clamp(n, 0, en::Max_Linear_Restraints);
  Page_Refusal refused;
  for (int i = 1; i <= n; ++i) {
    const std::string restraint = " of linear restraint " + std::to_string(i);
    en::Linear_Restraint_Type r;
    std::string name;
    gk::WGridGetCellString(linear_grid, 1, i, name);
    r.Identifier = text::cut_to(text::stripped(name), 8);
    gk::InfoError(1);
    gk::WGridGetCellInteger(linear_grid, 2, i, r.N_Terms);
    // An unreadable or out-of-range number of terms is noted here, before the clamp further down
    // makes it usable.
    if (gk::InfoError(1) != gk::ErrNone || r.N_Terms < 0 || r.N_Terms > en::Max_Linear_Terms)
      refused.note(Cell_Refusal(linear_grid, 2, i, "The number of terms" + restraint, true,
                                Number_Range{0, en::Max_Linear_Terms}));
    refused.real(linear_grid, 3, i, r.Value, "The value" + restraint);
    refused.real(linear_grid, 4, i, r.Sigma, "The sigma" + restraint);
    // Reading goes on after a refusal, so the count must be brought into range before it drives
    // the term loop and its array indexes.
    r.N_Terms = std::clamp(r.N_Terms, 0, en::Max_Linear_Terms);
    for (int t = 1; t <= r.N_Terms; ++t) {
      const std::string term = " of term " + std::to_string(t) + restraint;
      refused.real(linear_grid, 2 * t + 3, i, r.Coefficient[static_cast<std::size_t>(t - 1)], "The coefficient" + term);
      int entry = 0;
      gk::WGridGetCellMenu(linear_grid, 2 * t + 4, i, entry);
      const int number = number_of_entry(st, entry);
      if (number < 1) refused.note(unrefined_choice(st, entry, "Term " + std::to_string(t) + restraint));
      // The parameter's number is stored, not its menu entry; entry_of_number finds the entry
      // again when the dialog is next opened.
      r.Parameter[static_cast<std::size_t>(t - 1)] = number;
    }
    c.linear.push_back(r);
  }
  return refused.shown();
}

// True when every cell read; else the refusal of the first that did not.
bool values_read(std::initializer_list<const Real_Cell*> cells) {
  for (const Real_Cell* x : cells)
    if (!x->read) {
      mb::show_info_box(x->refused);
      return false;
    }
  return true;
}

// Works from the working copy, not from the grids, so it can check phases that are not on display.
// Unlike the range and linear checks it stops at the first fault, which again gives a single box.
bool check_phase(const Restraints_State& st, int phase, Checked& c) {
  const Phase_Pages& p = st.pages[static_cast<std::size_t>(phase - 1)];
  en::Soft_Restraints_Type& s = c.soft[static_cast<std::size_t>(phase - 1)];
  const bool mag = magnetic(phase);
  for (const Distance_Row& d : p.distances) {
    en::Distance_Restraint_Type r;
    r.Label = d.label;
    // The row number comes from the element's place in the vector: the first row has offset 0 and
    // is named 1.
    const std::string restraint = " of distance restraint " + std::to_string(&d - p.distances.data() + 1) +
                                  " of phase " + std::to_string(phase);
    if (!code_of(d.rotation, r.Code, "The rotation" + restraint) ||
        !translation_of(d.translation, r.Translation, "The translation" + restraint))
      return false;
    if (!values_read({&d.distance, &d.sigma})) return false;
    r.Distance = d.distance.value;
    r.Sigma = d.sigma.value;
    s.Distances.push_back(r);
  }
  if (!mag)
    for (const Angle_Row& a : p.angles) {
      en::Angle_Restraint_Type r;
      r.Label = a.label;
      const std::string restraint = " of angle restraint " + std::to_string(&a - p.angles.data() + 1) + " of phase " +
                                    std::to_string(phase);
      // The two rotations and translations belong to the second and third atom, hence k + 2 in the
      // messages: k = 0 names atom 2.
      for (int k = 0; k < 2; ++k)
        if (!code_of(a.rotation[static_cast<std::size_t>(k)], r.Code[static_cast<std::size_t>(k)],
                     "The rotation of atom " + std::to_string(k + 2) + restraint))
          return false;
      for (int k = 0; k < 2; ++k)
        if (!translation_of(a.translation[static_cast<std::size_t>(k)], r.Translation[static_cast<std::size_t>(k)],
                            "The translation of atom " + std::to_string(k + 2) + restraint))
          return false;
      if (!values_read({&a.angle, &a.sigma})) return false;
      r.Angle = a.angle.value;
      r.Sigma = a.sigma.value;
      s.Angles.push_back(r);
    }
  if (mag)
    for (const Moment_Row& m : p.moments) {
      if (!values_read({&m.moment, &m.sigma})) return false;
      s.Moments.push_back({m.label, m.moment.value, m.sigma.value});
    }
  c.counts[static_cast<std::size_t>(phase - 1)] = {static_cast<int>(s.Distances.size()),
                                                   static_cast<int>(s.Angles.size()),
                                                   static_cast<int>(s.Moments.size())};
  return true;
}

// Runs only after every check has passed and has no way to fail, so the model is never left half
// updated.
void store(const Restraints_State& st, const Checked& c) {
  en::Parameter_Vector_Type& pv = en::Parameter_Vector;
  en::Run_Flags.Nre = c.nre;
  for (int i = 1; i <= c.nre; ++i) {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    const int n = c.ili[k];
    pv.ILI(i) = n;
    // The limits go to the parameter's slot n, the step and flag to the row's slot i. If two rows
    // name the same parameter, the limits of the later row remain.
    pv.VLIM1(n) = c.low[k];
    pv.VLIM2(n) = c.high[k];
    pv.NUMPAR(n) = 1;
    // Only the size of the step is kept: -0.02 is stored as 0.02.
    pv.DVX(i) = std::fabs(c.step[k]);
    pv.JPOUT(i) = c.jpout[k];
  }
  en::Linear_Restraints = c.linear;
  en::Run_Flags.NLI = static_cast<int>(c.linear.size());
  for (int ph = 1; ph <= st.phases; ++ph) {
    // An unseen phase has an empty entry in c.soft; copying it would erase restraints the user
    // never looked at.
    if (!st.shown[static_cast<std::size_t>(ph - 1)]) continue;
    en::Soft_Restraints_Type& s = tlvr::at1(en::Soft_Restraints, ph);
    const en::Soft_Restraints_Type& n = c.soft[static_cast<std::size_t>(ph - 1)];
    // All three lists are replaced together. check_phase adds no angles for a magnetic phase and
    // no moments for any other, so a seen phase ends with the unused list empty and its count 0.
    s.Distances = n.Distances;
    s.Angles = n.Angles;
    s.Moments = n.Moments;
    en::Phase_Flags_Type& f = tlvr::at1(en::Phase_Flags, ph);
    f.Dis = static_cast<int>(s.Distances.size());
    f.Ang = static_cast<int>(s.Angles.size());
    f.Mom = static_cast<int>(s.Moments.size());
  }
  // Worked out from the flags of all phases after the update, so restraints of a phase that was
  // not shown count too.
  bool present = false;
  for (int ph = 1; ph <= st.phases; ++ph) {
    const en::Phase_Flags_Type& f = tlvr::at1(en::Phase_Flags, ph);
    present = present || f.Dis > 0 || f.Ang > 0 || f.Mom > 0;
  }
  en::Run_Flags.Restraints_Present = present;
}

bool accept(Restraints_State& st) {
  // The last edits of the current phase exist only in the grids until this call, and check_phase
  // reads the working copy, so this has to come first.
  take_phase(st);
  Checked c;
  if (!check_range_page(st, c) || !check_linear_page(st, c)) return false;
  // check_phase indexes both lists by phase, so they get their full length beforehand.
  c.soft.assign(static_cast<std::size_t>(st.phases), {});
  c.counts.assign(static_cast<std::size_t>(st.phases), {});
  for (int ph = 1; ph <= st.phases; ++ph)
    if (st.shown[static_cast<std::size_t>(ph - 1)] && !check_phase(st, ph, c)) {
      // When the fault is in the current phase the pages stay as they are: drawing them again
      // would clear the cells that did not read, and with them what the user has to correct.
      if (ph != st.current) show_phase(st, ph);  // the phase at fault on the pages
      return false;
    }
  store(st, c);
  return true;
}

}  // namespace

// Opens the menu mapping to code outside the unnamed namespace; 0 still means that the code has no
// entry.
int Rotation_Position(int code) { return position_of_code(code); }

void Restraints_Dialog() {
  Restraints_State st;
  st.phases = Phase_Count();
  // Names are set before the menu list is built and before the pages load, because entry_of_number
  // compares the engine's name table with that list.
  if (en::Run_Flags.Refined_Parameter_Count >= 1) en::Set_Parameter_Names(en::Run_Flags.Refined_Parameter_Count);
  const Refined_Name_Lists names = Build_Refined_Names();
  // The blank first entry stands for "nothing chosen"; entry_of_number and number_of_entry both
  // count on it being there.
  st.variables.push_back(std::string(en::parameter_name_width, ' '));
  for (const auto& list : names.names) st.variables.insert(st.variables.end(), list.begin(), list.end());
  for (int ph = 1; ph <= st.phases; ++ph) st.pages.push_back(pages_of_model(ph));
  st.shown.assign(static_cast<std::size_t>(st.phases), false);

  gk::WDialogLoad(restraints_dialog);
  load_range_page(st);
  load_linear_page(st);
  gk::WDialogSelect(restraints_dialog);
  // Without phases `current` stays 0 and the range and linear pages still work; the loops over
  // phases in accept and store simply do not run.
  if (st.phases < 1) {
    for (int page : {distance_page, angle_page, moment_page}) gk::WDialogTabState(tab, page, gk::FieldDisabled);
  } else {
    show_phase(st, 1);
  }
  gk::WDialogSelect(restraints_dialog);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  // Switched on only after the pages are filled and off again when the dialog ends.
  gk::WMessageEnable(gk::FieldChanged, 1);
  // The handler returns true to keep the dialog open and false to end it.
  Serve_Dialog(restraints_dialog, [&](int kind, const gk::Win_Message& m) {
    if (kind == gk::FieldChanged) {
      int page = 0;
      // The phase field has the same number on three pages, so the open tab tells which of them
      // the user changed.
      gk::WDialogGetTab(tab, page);
      const int field = m.value1;
      if (field == range_count) {
        set_range_rows(st, count_of(range_page, range_count));
      } else if (field == linear_count) {
        set_linear_rows(st, count_of(linear_page, linear_count));
      } else if (field == distance_count) {
        set_phase_rows(distance_page, distance_grid, count_of(distance_page, distance_count));
      } else if (field == angle_count) {
        set_phase_rows(angle_page, angle_grid, count_of(angle_page, angle_count));
      } else if (field == moment_count) {
        set_phase_rows(moment_page, moment_grid, count_of(moment_page, moment_count));
      } else if (field == phase_field && page != 0) {
        int phase = 0;
        gk::WDialogSelect(page);
        gk::WDialogGetInteger(phase_field, phase);
        gk::InfoError(1);
        // A number out of range or equal to the phase on display is ignored, so the grids are
        // neither read nor drawn again for it.
        if (phase >= 1 && phase <= st.phases && phase != st.current) {
          // The order matters: the phase being left is saved from the grids before show_phase
          // fills them with the new one.
          take_phase(st);
          show_phase(st, phase);
          // If the open page has just been disabled for the new phase, its counterpart is opened:
          // from the angle page to a magnetic phase leads to the moment page. The distance page
          // stays open for every phase.
          gk::WDialogSetTab(tab, page == angle_page && magnetic(phase)   ? moment_page
                                 : page == moment_page && !magnetic(phase) ? angle_page
                                                                           : page);
        }
      } else if (field == linear_grid && m.x == 2) {
        // A raised number of terms opens the cells of the new terms.
        gk::WDialogSelect(linear_page);
        int terms = 0;
        gk::WGridGetCellInteger(linear_grid, 2, m.y, terms);
        gk::InfoError(1);
        // Clamped because the number is taken while the user is still editing; check_linear_page
        // refuses a wrong one at OK.
        if (m.y >= 1) set_term_states(m.y, std::clamp(terms, 0, en::Max_Linear_Terms));
      }
    } else if (kind == gk::PushButton) {
      if (m.value1 == help_command)
        gk::WHelpFile(std::string(text::trimmed(Settings.help_folder)) + "dialog_restraints.htm");
      // Leaves without calling accept, so the working copy is dropped and the model stays as it
      // was.
      if (m.value1 == gk::IdCancel) return false;
      // A refused OK falls through to `return true`, and the user can correct the entry and try
      // again.
      if (m.value1 == gk::IdOk && accept(st)) return false;
    }
    // The branches above leave one of the pages selected, so the dialog itself is selected again
    // before the next message.
    gk::WDialogSelect(restraints_dialog);
    return true;
  });
  gk::WMessageEnable(gk::FieldChanged, 0);
  gk::WDialogUnload(restraints_dialog);
  gk::WDialogSelect(main_dialog);
}

}  // namespace tlvr::editor
