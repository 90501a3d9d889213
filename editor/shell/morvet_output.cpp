// The Output dialog: how the engine updates the control file, the summary,
// CIF and symmetry files of the run, and the output files of each pattern
// and each phase, in grids whose columns are the patterns or the phases.
//
// The page routines take a mode letter: "F" loads the page's grids from the
// model, "M" answers a change in one of its grids, "S" stores the grids. A
// stored value that no tick can show (a Prf of -3, an Hkl of -2, an Rpa
// below 0, a Mat outside 0..2) is kept while its column or control shows
// what the model gave it when the dialog opened: nothing is stored before
// OK, so the model still tells what was loaded.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "morvet_shell.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"

namespace tlvr::editor {

namespace en = tlvr::engine;
namespace gk = tlvr::gui_kit;

namespace {

// ------------------------------------------------------------ controls
constexpr int update_menu = 1016;
constexpr int classical_box = 1299;
constexpr int summary_box = 1019;
constexpr int cif_box = 1020;
constexpr int symmetry_box = 1018;
constexpr int outer_tab = 1550;
constexpr int general_tab = 1551;
constexpr int pattern_tab = 1552;
constexpr int phase_tab = 1553;
constexpr int general_page = 108;
constexpr int patterns_page = 327;
constexpr int phases_page = 328;
constexpr int out_page = 332, sim_page = 340, sum_page = 335;
constexpr int bac_page = 156, fou_page = 288, hkl_page = 157, prf_page = 141, sub_page = 155, sav_page = 315,
              plot_page = 352;
constexpr int sch_page = 350, int_page = 250, dis_page = 318, atm_page = 317;
constexpr int last_cycle_box = 1031;
constexpr int matrix_menu = 1032;
constexpr int out_grid = 1514, sim_grid = 1515, sum_grid = 1516;
constexpr int bac_grid = 1517, fou_grid = 1518, hkl_grid = 1519, prf_grid = 1520, sub_grid = 1521, sav_grid = 1525,
              plot_grid = 1526;
constexpr int sch_grid = 1523, int_grid = 1513, dis_grid = 1524, atm_grid = 1522;
constexpr int max_pattern_columns = 7;
constexpr int max_phase_columns = 16;
// The ion names of the distance grid start after these columns: name k sits in column 7 + k,
// cations first and anions behind them. With 2 cation columns the first anion is in column 7 + 2 +
// 1 = 10.
constexpr int fixed_distance_columns = 7;
constexpr int gc_column = 1, distance_column = 2, angle_column = 3, bvs_column = 4, cations_column = 5,
              anions_column = 6, tolerance_column = 7;

void enable(int field, bool on) { gk::WDialogFieldState(field, on ? gk::FieldEnabled : gk::FieldDisabled); }
// Like the grid helpers below, this names no page, so the caller has to bring the right one
// forward with WDialogSelect before it reads or writes a control.
bool ticked_box(int field) {
  int checked = 0;
  gk::WDialogGetCheckBox(field, checked);
  return checked != 0;
}
bool ticked(int grid, int column, int row) {
  int checked = 0;
  gk::WGridGetCellCheckBox(grid, column, row, checked);
  return checked != 0;
}
void tick(int grid, int column, int row, bool on) { gk::WGridPutCellCheckBox(grid, column, row, on ? 1 : 0); }

// At least one column is in use even when NPATT is 0, and no more than the grids have: an NPATT of
// 9 gives 7, and patterns 8 and 9 are neither shown nor stored by this dialog.
int pattern_count() { return std::clamp(en::Dimension_Limits.NPATT, 1, max_pattern_columns); }
// May be 0, in which case the loops over phases do nothing.
int phase_count() { return std::clamp(en::Run_Flags.Nph, 0, max_phase_columns); }
// Decides whether the distance and atom pages take part at all. Loading and storing both ask it,
// so cells that were never laid out are not read back into the model.
bool some_phase_has_atoms() {
  for (int ph = 1; ph <= phase_count(); ++ph)
    if (tlvr::at1(en::Phase_Flags, ph).Nat > 0) return true;
  return false;
}

// Columns "1" .. n of a grid of check boxes, "-" and read-only beyond.
void title_columns(int grid, int used, int columns) {
  // The count is set only when it differs, since the same grid can already have the wanted size.
  if (gk::WInfoGrid(grid, gk::GridColumns) != columns) gk::WGridColumns(grid, columns);
  for (int c = 1; c <= columns; ++c) {
    gk::WGridLabelColumn(grid, c, c <= used ? std::to_string(c) : "-");
    gk::WGridStateColumn(grid, c, c <= used ? gk::FieldEnabled : gk::FieldReadOnly);
  }
}
// Writes labels only and leaves the number of rows alone. Labels count from 0 in the vector and
// rows from 1 in the grid.
void label_rows(int grid, const std::vector<std::string>& labels) {
  for (std::size_t r = 0; r < labels.size(); ++r) gk::WGridLabelRow(grid, static_cast<int>(r) + 1, labels[r]);
}

// The row of a column's single tick, 0 for none or more than one.
int single_tick(int grid, int column, int rows) {
  int row = 0;
  for (int r = 1; r <= rows; ++r)
    if (ticked(grid, column, r)) {
      // A second tick makes the column ambiguous: with rows 2 and 4 ticked the answer is 0, which
      // the store code reads the same way as an empty column.
      if (row != 0) return 0;
      row = r;
    }
  return row;
}
// Shows one choice: row `row` ticked (0 none), the others cleared.
void show_choice(int grid, int column, int rows, int row) {
  // Every row is written, not just the chosen one, so that a tick left from before cannot stand
  // beside the new one.
  for (int r = 1; r <= rows; ++r) tick(grid, column, r, r == row);
}
// A tick in a column of one choice clears the column's other cells.
void keep_one_tick(int grid, const gk::Win_Message& m) {
  // Clearing a tick also raises a message. Returning on it leaves the column empty, which is how
  // the user chooses no file. Positions below 1 are not cells of the grid.
  if (m.x < 1 || m.y < 1 || !ticked(grid, m.x, m.y)) return;
  const int rows = gk::WInfoGrid(grid, gk::GridRows);
  for (int r = 1; r <= rows; ++r)
    if (r != m.y) tick(grid, m.x, r, false);
}

// ------------------------------------------------------- pattern rows
struct Choice_Grid {
  // One page of the pattern tab on which each pattern picks at most one row. The row number, from
  // 1, is what the *_row functions translate to and from the model's flag.
  int page, grid;
  std::vector<std::string> rows;
};
// The grid descriptions are function statics, built on first use and kept until the program ends,
// so the page routine can loop over their addresses.
const Choice_Grid& bac_rows() {
  static const Choice_Grid g{bac_page, bac_grid, {"Background File", "Difference pattern File"}};
  return g;
}
const Choice_Grid& fou_rows() {
  static const Choice_Grid g{fou_page, fou_grid, {"CAMBRIDGE", "SHELX (hkl, ins)", "FOURIER (fou, inp)", "GORVEX (fou,inp)"}};
  return g;
}
const Choice_Grid& hkl_rows() {
  // The label of row 1 is the one for a refinement; Output_Pattern_Page puts another in its place
  // when a pattern with |Job| > 1 uses that row.
  static const Choice_Grid g{hkl_page,
                             hkl_grid,
                             {"Code, h,k,l,mult,d,2TH,FWHM, I_o, I_c, (I_o - I_c)",
                              "h,k,l,mult,sin_TH/Lambda,2TH, FWHM,F**2,Sigm(F**2)",
                              "h,k,l,mult,F_real,F_imag,2Theta,Intensity", "h,k,l,F**2,Sigma(F**2)",
                              "h,k,l,mult,F_calc,T_hkl,d_hkl,Q_hkl"}};
  return g;
}
const Choice_Grid& prf_rows() {
  static const Choice_Grid g{prf_page, prf_grid, {"VANTOR", "VANTOR+IGOR", "VANTOR+KALEINDAGRAPH", "PICSURE, XVGR", "XGRACE"}};
  return g;
}
const Choice_Grid& sub_rows() {
  static const Choice_Grid g{sub_page, sub_grid,
                             {"Calculate Profile for each Phase", "Calculate Profile + Backgrounf for each Phase"}};
  return g;
}

// The rows the model's values tick.
int ppl_row(int ppl) { return ppl == 2 || ppl == 3 ? ppl - 1 : 0; }
int fou_row(int fou) { return fou >= 1 && fou <= 4 ? fou : 0; }
// The sign is dropped for display, so 2 and -2 both tick row 2. The store code compares rows
// rather than values, and that is what lets the -2 survive.
int hkl_row(int hkl) { return std::abs(hkl) >= 1 && std::abs(hkl) <= 5 ? std::abs(hkl) : 0; }
// -3 shares row 1 with 1; values outside these and 2..5 tick nothing.
int prf_row(int prf) { return prf == 1 || prf == -3 ? 1 : prf >= 2 && prf <= 5 ? prf : 0; }
// Ipr is shared by two pages: 1 is row 4 of the general grid, 2 and 3 are rows 1 and 2 here. An
// Ipr of 1 therefore gives 0 on this page.
int ipr_row(int ipr) { return ipr == 2 || ipr == 3 ? ipr - 1 : 0; }

void lay_out_choice(const Choice_Grid& g) {
  gk::WDialogSelect(g.page);
  title_columns(g.grid, pattern_count(), max_pattern_columns);
  label_rows(g.grid, g.rows);
}

// Grids 1525 and 1526: a row per pattern (at least 4), a box and the range.
void lay_out_range_grid(int page, int grid) {
  gk::WDialogSelect(page);
  // Rows beyond the patterns in use stay visible but blank and disabled: with 2 patterns, rows 3
  // and 4.
  const int rows = std::max(4, pattern_count());
  gk::WGridRows(grid, rows);
  for (int r = 1; r <= rows; ++r) {
    gk::WGridLabelRow(grid, r, r <= pattern_count() ? "Pattern " + std::to_string(r) : "");
    for (int c = 1; c <= 3; ++c) gk::WGridStateCell(grid, c, r, r <= pattern_count() ? gk::FieldEnabled : gk::FieldDisabled);
  }
}
void show_range(int grid, int row, bool on) {
  // Both range grids show the same Plot_Range of the pattern, and on OK both write to it. The plot
  // grid is stored last, so its range is the one that remains where both boxes are ticked.
  const auto& range = en::Pattern_Slot(row).Plot_Range;
  tick(grid, 1, row, on);
  if (on) {
    gk::WGridPutCellReal(grid, 2, row, range[0], "(f10.4)");
    gk::WGridPutCellReal(grid, 3, row, range[1], "(f10.4)");
  }
  for (int c = 2; c <= 3; ++c) gk::WGridStateCell(grid, c, row, on ? gk::FieldEnabled : gk::FieldDisabled);
}
bool read_range(int grid, int row, std::array<float, 2>& range) {
  // Both limits are read into a copy and handed over together, so one unreadable cell leaves the
  // old pair whole instead of mixing a new lower limit with an old upper one. The first InfoError
  // call clears any error left from earlier, which would otherwise be blamed on these cells.
  std::array<float, 2> r = range;
  gk::InfoError(1);
  gk::WGridGetCellReal(grid, 2, row, r[0]);
  gk::WGridGetCellReal(grid, 3, row, r[1]);
  if (gk::InfoError(1) != gk::ErrNone) return false;
  range = r;
  return true;
}

// -------------------------------------------------------- phase page
std::vector<std::string> names_of(const std::array<std::string, en::Max_Bond_Valence_Ions>& names, int n) {
  std::vector<std::string> v;
  // The count comes from the model and is clamped here so that a value out of range cannot index
  // past the fixed array.
  for (int k = 0; k < std::clamp(n, 0, en::Max_Bond_Valence_Ions); ++k) v.push_back(names[static_cast<std::size_t>(k)]);
  return v;
}

// One row of the distance grid as it reads.
struct Distance_Row {
  // Serves two callers: a new layout uses only the names, to put them back in their new columns,
  // while storing the phase page uses the numbers too.
  bool gc = false, bvs = false;
  float distance = 0.0f, angle = 0.0f, tolerance = 0.0f;
  int cations = 0, anions = 0;
  std::vector<std::string> cation_names, anion_names;
};

// Cation and anion names together; the anion share is this less laid_out_cations.
int name_columns(int grid) { return gk::WInfoGrid(grid, gk::GridColumns) - fixed_distance_columns; }

// The cation-name columns of the distance grid as last laid out (the anion
// names follow them).
int laid_out_cations = 0;

// max_cations must be the cation count of the layout now in the grid, because it alone tells where
// cation names end and anion names begin. A different value would file names under the wrong kind.
Distance_Row read_distance_row(int row, int max_cations) {
  Distance_Row d;
  d.gc = ticked(dis_grid, gc_column, row);
  d.bvs = ticked(dis_grid, bvs_column, row);
  // Empty or unreadable number cells are tolerated here. The error state is cleared before and
  // after the reads so that it does not reach a later check such as the one in read_range.
  gk::InfoError(1);
  gk::WGridGetCellReal(dis_grid, distance_column, row, d.distance);
  gk::WGridGetCellReal(dis_grid, angle_column, row, d.angle);
  gk::WGridGetCellInteger(dis_grid, cations_column, row, d.cations);
  gk::WGridGetCellInteger(dis_grid, anions_column, row, d.anions);
  gk::WGridGetCellReal(dis_grid, tolerance_column, row, d.tolerance);
  gk::InfoError(1);
  const int names = name_columns(dis_grid);
  // With 5 name columns and max_cations 2, columns 1 and 2 go to the cations and 3 to 5 to the
  // anions. Blank cells are kept as empty strings, so each position in the list still matches its
  // column.
  for (int c = 1; c <= names; ++c) {
    std::string name;
    gk::WGridGetCellString(dis_grid, fixed_distance_columns + c, row, name);
    (c <= max_cations ? d.cation_names : d.anion_names).push_back(std::string(text::stripped(name)));
  }
  return d;
}

// The dependent cells of a row by its boxes and counts.
void follow_distance_row(int row, int max_cations, int max_anions) {
  const bool gc = ticked(dis_grid, gc_column, row);
  const bool bvs = ticked(dis_grid, bvs_column, row);
  // Either calculation needs the distance and angle limits, so one tick is enough to open them.
  for (int c : {distance_column, angle_column})
    gk::WGridStateCell(dis_grid, c, row, gc || bvs ? gk::FieldEnabled : gk::FieldDisabled);
  int cations = 0, anions = 0;
  gk::InfoError(1);
  gk::WGridGetCellInteger(dis_grid, cations_column, row, cations);
  gk::WGridGetCellInteger(dis_grid, anions_column, row, anions);
  gk::InfoError(1);
  for (int c = cations_column; c <= tolerance_column; ++c)
    gk::WGridStateCell(dis_grid, c, row, bvs ? gk::FieldEnabled : gk::FieldDisabled);
  for (int k = 1; k <= max_cations + max_anions; ++k) {
    // Opens as many name cells as the row's own counts ask for. With 3 cation columns, 2 cations
    // and 1 anion, k = 3 stays closed, while k = 4 is anion 4 - 3 = 1 and opens.
    const bool used = bvs && (k <= max_cations ? k <= cations : k - max_cations <= anions);
    gk::WGridStateCell(dis_grid, fixed_distance_columns + k, row, used ? gk::FieldEnabled : gk::FieldDisabled);
  }
}

// Sizes the name columns for the phase that needs the most. Phases whose Bvs_Calc is not "BVS" are
// left out, since their names are not shown.
int largest_count(bool anions) {
  int largest = 0;
  for (int ph = 1; ph <= phase_count(); ++ph) {
    const en::Bond_Valence_Type& b = tlvr::at1(en::Bond_Valence, ph);
    if (text::trimmed(b.Bvs_Calc) == "BVS") largest = std::max(largest, anions ? b.N_anions : b.N_cations);
  }
  return std::clamp(largest, 0, en::Max_Bond_Valence_Ions);
}

// The largest counts the grid's rows now give.
std::array<int, 2> typed_counts(int phases) {
  // Unlike largest_count this reads the grid, not the model, because nothing typed is stored
  // before OK. All rows count, whether or not their BVS box is ticked.
  std::array<int, 2> largest{};
  for (int r = 1; r <= phases; ++r) {
    int cations = 0, anions = 0;
    gk::InfoError(1);
    gk::WGridGetCellInteger(dis_grid, cations_column, r, cations);
    gk::WGridGetCellInteger(dis_grid, anions_column, r, anions);
    gk::InfoError(1);
    // Clamped before it becomes a column count, so a large typed number cannot widen the grid
    // beyond the names the model can hold.
    largest[0] = std::max(largest[0], std::clamp(cations, 0, en::Max_Bond_Valence_Ions));
    largest[1] = std::max(largest[1], std::clamp(anions, 0, en::Max_Bond_Valence_Ions));
  }
  return largest;
}

// The prefix must be given in lower case, as only the text is folded. The cast matters:
// std::tolower is undefined for a negative char.
bool lower_prefix(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t k = 0; k < prefix.size(); ++k)
    if (std::tolower(static_cast<unsigned char>(text[k])) != prefix[k]) return false;
  return true;
}

}  // namespace

// Gives the distance grid its name columns and rows. With a mode starting with "mod" the typed
// names are carried over to their new columns; with another mode the caller fills the cells
// itself, as loading does.
void Distance_Grid_Layout(int phases, int max_cations, int max_anions, std::string_view mode) {
  const bool modify = lower_prefix(mode, "mod");
  // The rows as they read under the layout before, to be put back.
  std::vector<Distance_Row> kept;
  // The rows have to be read before the column count changes, while laid_out_cations still
  // describes the grid.
  if (modify)
    for (int r = 1; r <= phases; ++r) kept.push_back(read_distance_row(r, laid_out_cations));
  gk::WGridColumns(dis_grid, fixed_distance_columns + max_cations + max_anions);
  gk::WGridRows(dis_grid, phases);
  for (int k = 1; k <= max_cations + max_anions; ++k)
    gk::WGridLabelColumn(dis_grid, fixed_distance_columns + k,
                         k <= max_cations ? "Cation " + std::to_string(k) : "Anion " + std::to_string(k - max_cations));
  // Set only after the old rows are read, and before anyone reads the new ones: later calls split
  // the name columns by this value.
  laid_out_cations = max_cations;
  for (int r = 1; r <= phases; ++r) gk::WGridLabelRow(dis_grid, r, "Phase " + std::to_string(r));
  if (!modify) return;
  for (int r = 1; r <= phases; ++r) {
    const Distance_Row& d = kept[static_cast<std::size_t>(r - 1)];
    // Names move by their place within their kind. Going from 2 to 3 cation columns, the first
    // anion moves from column 10 to 11 and the new cation 3 starts blank. The blank is written
    // explicitly, or the anion formerly in column 10 would read as a cation. Names beyond a
    // smaller count are dropped from the grid.
    for (int k = 1; k <= max_cations + max_anions; ++k) {
      const std::vector<std::string>& names = k <= max_cations ? d.cation_names : d.anion_names;
      const std::size_t i = static_cast<std::size_t>(k <= max_cations ? k - 1 : k - max_cations - 1);
      gk::WGridPutCellString(dis_grid, fixed_distance_columns + k, r, i < names.size() ? names[i] : std::string());
    }
    follow_distance_row(r, max_cations, max_anions);
  }
}

// ================================================================ pages

void Output_General_Page(std::string_view mode, const gk::Win_Message* change) {
  // Only the first letter counts, in either case; an empty mode becomes a blank and does nothing.
  const char m = static_cast<char>(std::toupper(static_cast<unsigned char>(mode.empty() ? ' ' : mode[0])));
  const int n = pattern_count();
  static const std::vector<std::string> out_rows = {
      "Reflection list is written before starting cycle", "Corrected profile intensities are written",
      "Merged reflections list is written", "Cal. and Obs. profile intensities are written",
      "Cal. and Obs. integrated intensities are written", "List reflec. from second wavelength is written"};
  if (m == 'F') {
    gk::WDialogSelect(out_page);
    gk::WDialogPutCheckBox(last_cycle_box, en::Run_Flags.Sho > 0 ? 1 : 0);
    const int mat = en::Run_Flags.Mat;
    // Menu items count from 1, so Mat 0..2 become items 1..3 and item 0 stands for no selection.
    gk::WDialogPutOption(matrix_menu, mat >= 0 && mat <= 2 ? mat + 1 : 0);
    title_columns(out_grid, n, max_pattern_columns);
    label_rows(out_grid, out_rows);
    for (int p = 1; p <= n; ++p) {
      const en::Pattern_Flags_Type& s = en::Pattern_Slot(p);
      tick(out_grid, p, 1, s.Ls1 == 1);
      // Only a value of 1 belongs to this row; an Ls2 of 4 is shown by the plot grid of the
      // pattern page instead.
      tick(out_grid, p, 2, s.Ls2 == 1);
      tick(out_grid, p, 3, s.Ls3 == 1);
      tick(out_grid, p, 4, s.Ipr == 1);
      // Ioc holds two rows in one number: 1 ticks row 5 alone, 2 ticks rows 5 and 6.
      tick(out_grid, p, 5, s.Ioc == 1 || s.Ioc == 2);
      tick(out_grid, p, 6, s.Ioc == 2);
    }
    gk::WDialogSelect(sim_page);
    title_columns(sim_grid, n, max_pattern_columns);
    label_rows(sim_grid, {"Simulation diffraction pattern File"});
    for (int p = 1; p <= n; ++p) {
      // Dum is one flag for the whole run, so every pattern with |Job| of 2 or more shows the same
      // tick; the columns of the others are locked.
      const bool calculation = std::abs(en::Pattern_Slot(p).Job) >= 2;
      tick(sim_grid, p, 1, calculation && en::Run_Flags.Dum == 1);
      if (!calculation) gk::WGridStateColumn(sim_grid, p, gk::FieldReadOnly);
    }
    gk::WDialogSelect(sum_page);
    title_columns(sum_grid, n, max_pattern_columns);
    label_rows(sum_grid, {"Analysis of the goodness of the refinement"});
    for (int p = 1; p <= n; ++p) tick(sum_grid, p, 1, en::Pattern_Slot(p).Ana != 0);
    return;
  }
  if (m == 'M') {
    // Messages from the simulation grid arrive here as well, but only the output grid has rows
    // that depend on each other.
    if (!change || change->value1 != out_grid || change->x < 1) return;
    gk::WDialogSelect(out_page);
    // Keeps row 6 from standing without row 5, matching what Ioc can express: clearing 5 clears 6,
    // and ticking 6 ticks 5. Clearing 6 leaves 5 as it is.
    if (change->y == 5 && !ticked(out_grid, change->x, 5)) tick(out_grid, change->x, 6, false);
    if (change->y == 6 && ticked(out_grid, change->x, 6)) tick(out_grid, change->x, 5, true);
    return;
  }
  if (m != 'S') return;
  gk::WDialogSelect(out_page);
  en::Run_Flags.Sho = ticked_box(last_cycle_box) ? 1 : 0;
  int item = 0;
  gk::WDialogGetMenu(matrix_menu, item);
  const int mat = en::Run_Flags.Mat;
  // A Mat the menu cannot show is kept while the menu shows no item.
  if (!(item == 0 && (mat < 0 || mat > 2))) en::Run_Flags.Mat = item - 1;
  for (int p = 1; p <= n; ++p) {
    en::Pattern_Flags_Type& s = en::Pattern_Slot(p);
    // Ls2 and Ipr get only 0 or 1 here. Output_Pattern_Page may then replace them with 4 and with
    // 2 or 3, so this page has to be stored first.
    s.Ls1 = ticked(out_grid, p, 1) ? 1 : 0;
    s.Ls2 = ticked(out_grid, p, 2) ? 1 : 0;
    s.Ls3 = ticked(out_grid, p, 3) ? 1 : 0;
    s.Ipr = ticked(out_grid, p, 4) ? 1 : 0;
    // Row 6 is tested first because it implies row 5.
    s.Ioc = ticked(out_grid, p, 6) ? 2 : ticked(out_grid, p, 5) ? 1 : 0;
  }
  gk::WDialogSelect(sim_page);
  bool any = false;
  for (int p = 1; p <= n; ++p) any = any || (std::abs(en::Pattern_Slot(p).Job) >= 2 && ticked(sim_grid, p, 1));
  // One ticked pattern is enough to set the run's flag. Without a tick only a Dum of 1 is taken
  // back; another value, which the grid does not show, is left alone.
  if (any)
    en::Run_Flags.Dum = 1;
  else if (en::Run_Flags.Dum == 1)
    en::Run_Flags.Dum = 0;
  gk::WDialogSelect(sum_page);
  for (int p = 1; p <= n; ++p) en::Pattern_Slot(p).Ana = ticked(sum_grid, p, 1) ? 1 : 0;
}

// Loads, answers and stores the grids with one column per pattern, and the two range grids with
// one row per pattern. Storing relies on the general page having been stored just before and on
// Rpa having been reset by the dialog.
void Output_Pattern_Page(std::string_view mode, const gk::Win_Message* change) {
  const char m = static_cast<char>(std::toupper(static_cast<unsigned char>(mode.empty() ? ' ' : mode[0])));
  const int n = pattern_count();
  if (m == 'F') {
    for (const Choice_Grid* g : {&bac_rows(), &fou_rows(), &hkl_rows(), &prf_rows(), &sub_rows()}) lay_out_choice(*g);
    for (int p = 1; p <= n; ++p) {
      const en::Pattern_Flags_Type& s = en::Pattern_Slot(p);
      gk::WDialogSelect(bac_page);
      show_choice(bac_grid, p, 2, ppl_row(s.Ppl));
      gk::WDialogSelect(fou_page);
      show_choice(fou_grid, p, 4, fou_row(s.Fou));
      gk::WDialogSelect(hkl_page);
      show_choice(hkl_grid, p, 5, hkl_row(s.Hkl));
      gk::WDialogSelect(prf_page);
      show_choice(prf_grid, p, 5, prf_row(s.Prf));
      gk::WDialogSelect(sub_page);
      show_choice(sub_grid, p, 2, ipr_row(s.Ipr));
    }
    gk::WDialogSelect(hkl_page);
    // A row label is common to all columns, so one such pattern changes it for every pattern in
    // the grid.
    for (int p = 1; p <= n; ++p)
      if (std::abs(en::Pattern_Slot(p).Job) > 1 && std::abs(en::Pattern_Slot(p).Hkl) == 1)
        gk::WGridLabelRow(hkl_grid, 1, "h,k,l,mult,I_calc,2TH,d_hkl");
    lay_out_range_grid(sav_page, sav_grid);
    // Rpa belongs to the run, so all rows show the same box here, while the plot grid below goes
    // by each pattern's own Ls2.
    for (int p = 1; p <= n; ++p) show_range(sav_grid, p, en::Run_Flags.Rpa == 2);
    lay_out_range_grid(plot_page, plot_grid);
    for (int p = 1; p <= n; ++p) show_range(plot_grid, p, en::Pattern_Slot(p).Ls2 == 4);
    return;
  }
  if (m == 'M') {
    if (!change) return;
    const int grid = change->value1;
    for (const Choice_Grid* g : {&bac_rows(), &fou_rows(), &hkl_rows(), &prf_rows(), &sub_rows()})
      if (g->grid == grid) {
        gk::WDialogSelect(g->page);
        keep_one_tick(grid, *change);
      }
    // Only the box in column 1 opens or closes the limits; typing a limit in column 2 or 3 needs
    // no answer, and the blank rows past the last pattern are ignored.
    if ((grid == sav_grid || grid == plot_grid) && change->x == 1 && change->y >= 1 && change->y <= n) {
      gk::WDialogSelect(grid == sav_grid ? sav_page : plot_page);
      const bool on = ticked(grid, 1, change->y);
      // The list of reflections is written for all patterns or for none.
      for (int p = 1; p <= n; ++p) {
        if (grid == plot_grid && p != change->y) continue;
        tick(grid, 1, p, on);
        for (int c = 2; c <= 3; ++c) gk::WGridStateCell(grid, c, p, on ? gk::FieldEnabled : gk::FieldDisabled);
      }
    }
    return;
  }
  if (m != 'S') return;
  for (int p = 1; p <= n; ++p) {
    en::Pattern_Flags_Type& s = en::Pattern_Slot(p);
    gk::WDialogSelect(bac_page);
    const int bac = single_tick(bac_grid, p, 2);
    // Rows 1 and 2 stand for Ppl 2 and 3. When the row is the one the model gives, nothing is
    // written: a Ppl of 1 ticks nothing and stays 1 for as long as the column is empty.
    if (bac != ppl_row(s.Ppl)) s.Ppl = bac == 0 ? 0 : bac + 1;
    gk::WDialogSelect(fou_page);
    const int fou = single_tick(fou_grid, p, 4);
    if (fou != fou_row(s.Fou)) s.Fou = fou;
    gk::WDialogSelect(hkl_page);
    const int hkl = single_tick(hkl_grid, p, 5);
    if (hkl != hkl_row(s.Hkl)) s.Hkl = hkl;  // an Hkl of -2 stays while its column is as loaded
    gk::WDialogSelect(prf_page);
    const int prf = single_tick(prf_grid, p, 5);
    if (prf != prf_row(s.Prf)) s.Prf = prf;  // so does a Prf of -3
    gk::WDialogSelect(sub_page);
    const int sub = single_tick(sub_grid, p, 2);
    // No else branch, because without a tick here the 0 or 1 that the general page has just stored
    // in Ipr must stand.
    if (sub != 0) s.Ipr = sub + 1;
  }
  gk::WDialogSelect(sav_page);
  bool any = false;
  for (int p = 1; p <= n; ++p) any = any || ticked(sav_grid, 1, p);
  // A single tick selects the list for the run and takes the limits of every pattern. Without one
  // Rpa is left as the dialog set it, at 0.
  if (any) {
    en::Run_Flags.Rpa = 2;
    for (int p = 1; p <= n; ++p) read_range(sav_grid, p, en::Pattern_Slot(p).Plot_Range);
  }
  gk::WDialogSelect(plot_page);
  for (int p = 1; p <= n; ++p)
    if (ticked(plot_grid, 1, p)) {
      // Replaces the 0 or 1 the general page stored. Patterns without a tick keep that value.
      en::Pattern_Slot(p).Ls2 = 4;
      read_range(plot_grid, p, en::Pattern_Slot(p).Plot_Range);
    }
}

// Loads, answers and stores the grids with one column per phase and the distance grid with one row
// per phase. Jvi is spread over two pages and Jdi over two others, so the order in which they are
// stored decides which tick wins.
void Output_Phase_Page(std::string_view mode, const gk::Win_Message* change) {
  const char m = static_cast<char>(std::toupper(static_cast<unsigned char>(mode.empty() ? ' ' : mode[0])));
  const int n = phase_count();
  const bool atoms = some_phase_has_atoms();
  if (m == 'F') {
    gk::WDialogSelect(sch_page);
    title_columns(sch_grid, n, max_phase_columns);
    label_rows(sch_grid, {"SCHAKAL Format", "STRUPLO Format"});
    gk::WDialogSelect(int_page);
    title_columns(int_grid, n, max_phase_columns);
    label_rows(int_grid, {"Overlapped peaks"});
    for (int ph = 1; ph <= n; ++ph) {
      const en::Phase_Flags_Type& f = tlvr::at1(en::Phase_Flags, ph);
      gk::WDialogSelect(sch_page);
      // Jvi of 1 or 2 is a choice on this page; 11 is shown by the overlapped peaks box instead.
      show_choice(sch_grid, ph, 2, f.Jvi == 1 || f.Jvi == 2 ? f.Jvi : 0);
      gk::WDialogSelect(int_page);
      tick(int_grid, ph, 1, f.Jvi == 11);
      if (f.Jbt != 2) gk::WGridStateColumn(int_grid, ph, gk::FieldReadOnly);
    }
    // The remaining pages need atoms; without any they are neither laid out here nor read when
    // storing.
    if (!atoms) return;
    gk::WDialogSelect(dis_page);
    const int max_cations = largest_count(false), max_anions = largest_count(true);
    Distance_Grid_Layout(std::max(n, 1), max_cations, max_anions, "");
    for (int ph = 1; ph <= n; ++ph) {
      const en::Phase_Flags_Type& f = tlvr::at1(en::Phase_Flags, ph);
      const en::Bond_Valence_Type& b = tlvr::at1(en::Bond_Valence, ph);
      const bool bvs = text::trimmed(b.Bvs_Calc) == "BVS";
      tick(dis_grid, gc_column, ph, f.Jdi == 3);
      // Both boxes can be ticked for one phase: Jdi 3 gives the first, and a Bvs_Calc of "BVS"
      // gives this one on its own.
      tick(dis_grid, bvs_column, ph, f.Jdi == 4 || bvs);
      if (f.Jdi == 3 || f.Jdi == 4) {
        gk::WGridPutCellReal(dis_grid, distance_column, ph, b.Max_dst, "(f8.4)");
        gk::WGridPutCellReal(dis_grid, angle_column, ph, b.Max_ang, "(f8.4)");
      }
      if (bvs) {
        gk::WGridPutCellInteger(dis_grid, cations_column, ph, b.N_cations);
        gk::WGridPutCellInteger(dis_grid, anions_column, ph, b.N_anions);
        gk::WGridPutCellReal(dis_grid, tolerance_column, ph, b.Tolerance, "(f8.3)");
        const std::vector<std::string> cations = names_of(b.Cation_Names, b.N_cations);
        const std::vector<std::string> anions = names_of(b.Anion_Names, b.N_anions);
        for (std::size_t k = 0; k < cations.size() && static_cast<int>(k) < max_cations; ++k)
          gk::WGridPutCellString(dis_grid, fixed_distance_columns + 1 + static_cast<int>(k), ph, std::string(text::trimmed(cations[k])));
        for (std::size_t k = 0; k < anions.size() && static_cast<int>(k) < max_anions; ++k)
          gk::WGridPutCellString(dis_grid, fixed_distance_columns + max_cations + 1 + static_cast<int>(k), ph,
                                 std::string(text::trimmed(anions[k])));
      }
      // This opens the distance and angle cells for a BVS tick too, even when that tick comes from
      // Bvs_Calc alone. The closing step therefore has to come after it.
      follow_distance_row(ph, max_cations, max_anions);
      // The distances only where the calculation is asked for.
      if (f.Jdi != 3 && f.Jdi != 4)
        for (int c : {distance_column, angle_column}) gk::WGridStateCell(dis_grid, c, ph, gk::FieldDisabled);
    }
    gk::WDialogSelect(atm_page);
    const int columns = std::max(10, n);
    title_columns(atm_grid, n, columns);
    label_rows(atm_grid, {"Atoms within a primitive cell for magnetic phase",
                          "Magnetic phase information for MOMENT program", "Atoms inside a conventional cell"});
    for (int ph = 1; ph <= n; ++ph) {
      const int jdi = tlvr::at1(en::Phase_Flags, ph).Jdi;
      // Jdi 1, -1 and 2 tick rows 1, 2 and 3.
      show_choice(atm_grid, ph, 3, jdi == 1 ? 1 : jdi == -1 ? 2 : jdi == 2 ? 3 : 0);
      // Here Jdi already serves the distance page, so the column is closed: a tick in it would
      // replace the distance calculation when the page is stored.
      if (jdi == 3 || jdi == 4) {
        gk::WGridLabelColumn(atm_grid, ph, "-");
        gk::WGridStateColumn(atm_grid, ph, gk::FieldReadOnly);
      }
    }
    return;
  }
  if (m == 'M') {
    if (!change) return;
    if (change->value1 == sch_grid) {
      gk::WDialogSelect(sch_page);
      keep_one_tick(sch_grid, *change);
    }
    if (change->value1 == atm_grid) {
      gk::WDialogSelect(atm_page);
      keep_one_tick(atm_grid, *change);
    }
    if (change->value1 == dis_grid && change->y >= 1) {
      gk::WDialogSelect(dis_page);
      // A changed count may call for more or fewer name columns, so the whole grid is laid out
      // again from the counts now typed, with the names carried over.
      if (change->x == cations_column || change->x == anions_column) {
        const std::array<int, 2> largest = typed_counts(n);
        Distance_Grid_Layout(std::max(n, 1), largest[0], largest[1], "modify");
      }
      // Runs for every change in the grid, since a tick in the GC or BVS box also decides which
      // cells of its row can be edited.
      for (int r = 1; r <= n; ++r) follow_distance_row(r, laid_out_cations, name_columns(dis_grid) - laid_out_cations);
    }
    return;
  }
  if (m != 'S') return;
  for (int ph = 1; ph <= n; ++ph) {
    en::Phase_Flags_Type& f = tlvr::at1(en::Phase_Flags, ph);
    gk::WDialogSelect(sch_page);
    f.Jvi = single_tick(sch_grid, ph, 2);
    gk::WDialogSelect(int_page);
    // Comes after the format choice on purpose: for a phase with Jbt 2 this tick overrides a
    // format ticked in the other grid.
    if (f.Jbt == 2 && ticked(int_grid, ph, 1)) f.Jvi = 11;
    if (atoms) {
      en::Bond_Valence_Type& b = tlvr::at1(en::Bond_Valence, ph);
      gk::WDialogSelect(dis_page);
      b.Bvs_Calc.clear();
      const bool gc = ticked(dis_grid, gc_column, ph), bvs = ticked(dis_grid, bvs_column, ph);
      // With both boxes ticked Jdi becomes 3, and the bond valence request is carried by Bvs_Calc
      // alone, which is how loading finds both again.
      f.Jdi = gc ? 3 : bvs ? 4 : 0;
      if (bvs) b.Bvs_Calc = "BVS";
      const Distance_Row d = read_distance_row(ph, laid_out_cations);
      if (f.Jdi == 3 || f.Jdi == 4) {
        b.Max_dst = std::max(0.0f, d.distance);
        b.Max_ang = std::max(0.0f, d.angle);
      }
      if (bvs) {
        b.N_cations = std::clamp(d.cations, 0, en::Max_Bond_Valence_Ions);
        b.N_anions = std::clamp(d.anions, 0, en::Max_Bond_Valence_Ions);
        b.Tolerance = d.tolerance;
        // Stops at the count, at the columns in the grid, or at the first empty name, whichever
        // comes first. With names A, blank, C only A is taken over.
        for (int k = 0; k < b.N_cations && k < static_cast<int>(d.cation_names.size()); ++k) {
          if (d.cation_names[static_cast<std::size_t>(k)].empty()) break;
          b.Cation_Names[static_cast<std::size_t>(k)] = text::cut_to(d.cation_names[static_cast<std::size_t>(k)], 4);
        }
        for (int k = 0; k < b.N_anions && k < static_cast<int>(d.anion_names.size()); ++k) {
          if (d.anion_names[static_cast<std::size_t>(k)].empty()) break;
          b.Anion_Names[static_cast<std::size_t>(k)] = text::cut_to(d.anion_names[static_cast<std::size_t>(k)], 4);
        }
      }
      gk::WDialogSelect(atm_page);
      const int row = single_tick(atm_grid, ph, 3);
      // Overrides the Jdi set from the distance page. With no tick, or more than one, that value
      // stays.
      if (row != 0) f.Jdi = row == 1 ? 1 : row == 2 ? -1 : 2;
    }
    // More is only ever raised here; clearing the last tick of a phase does not reset it.
    if (f.Jvi != 0 || f.Jdi != 0) f.More = 1;
  }
}

// ================================================================ dialog

void Output_Dialog() {
  // Kept from before the dialog opens, because Rpa is reset on OK and the old value is needed
  // afterwards to recognise one below -1.
  const int rpa = en::Run_Flags.Rpa;
  gk::WDialogLoad(output_dialog);
  gk::WDialogSelect(output_dialog);
  gk::WDialogPutOption(update_menu, en::Run_Flags.Pcr == 1 ? 1 : 2);
  // The classical layout is offered for a single pattern only; with more the box is disabled, and
  // it is not read on OK either.
  if (en::Dimension_Limits.NPATT > 1)
    enable(classical_box, false);
  else
    gk::WDialogPutCheckBox(classical_box, en::Old_Layout ? 1 : 0);
  gk::WDialogPutCheckBox(cif_box, rpa < 0 ? 1 : 0);
  gk::WDialogPutCheckBox(summary_box, rpa == 1 ? 1 : 0);
  gk::WDialogPutCheckBox(symmetry_box, en::Run_Flags.Sym >= 1 ? 1 : 0);
  Output_General_Page("F");
  gk::WDialogSelect(output_dialog);
  if (std::abs(rpa) == 1) gk::WDialogTabState(pattern_tab, sav_page, gk::FieldDisabled);
  Output_Pattern_Page("F");
  gk::WDialogSelect(output_dialog);
  bool profile_matching = false;
  // One phase with Jbt 2 is enough to leave the overlapped peaks page open; the columns of the
  // other phases are locked by Output_Phase_Page.
  for (int ph = 1; ph <= phase_count(); ++ph) profile_matching = profile_matching || tlvr::at1(en::Phase_Flags, ph).Jbt == 2;
  if (!some_phase_has_atoms()) {
    gk::WDialogTabState(phase_tab, dis_page, gk::FieldDisabled);
    gk::WDialogTabState(phase_tab, atm_page, gk::FieldDisabled);
  }
  if (!profile_matching) gk::WDialogTabState(phase_tab, int_page, gk::FieldDisabled);
  Output_Phase_Page("F");
  gk::WDialogSelect(output_dialog);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  // Switched on only after every page is filled, and off again before the dialog is unloaded, so
  // change messages are asked for just while the user is working.
  gk::WMessageEnable(gk::FieldChanged, 1);
  bool ok = false;
  Serve_Dialog(output_dialog, [&](int kind, const gk::Win_Message& m) {
    if (kind == gk::FieldChanged) {
      const int f = m.value1;
      // The summary, the CIF and the reflection list with its ranges all live in the single number
      // Rpa. Ticking one box clears the other, and the page of the list is closed while either is
      // ticked.
      if (f == summary_box || f == cif_box) {
        gk::WDialogSelect(output_dialog);
        if (ticked_box(f)) gk::WDialogPutCheckBox(f == summary_box ? cif_box : summary_box, 0);
        const bool either = ticked_box(summary_box) || ticked_box(cif_box);
        gk::WDialogTabState(pattern_tab, sav_page, either ? gk::FieldDisabled : gk::FieldEnabled);
      }
      if (f == out_grid || f == sim_grid) Output_General_Page("M", &m);
      if (f == bac_grid || f == fou_grid || f == hkl_grid || f == prf_grid || f == sub_grid || f == sav_grid ||
          f == plot_grid)
        Output_Pattern_Page("M", &m);
      if (f == int_grid || f == sch_grid || f == dis_grid || f == atm_grid) Output_Phase_Page("M", &m);
    } else if (kind == gk::PushButton) {
      if (m.value1 == help_command) {
        gk::WHelpFile(Settings.help_folder + "dialog_output.htm");
        gk::WDialogSelect(output_dialog);
        int page = 0;
        gk::WDialogGetTab(outer_tab, page);
        gk::WHelpFile(Settings.help_folder + (page == patterns_page ? "dialog_outputpattern.htm"
                                              : page == phases_page  ? "dialog_outputphase.htm"
                                                                     : "dialog_outputgeneral.htm"));
      }
      // Both buttons end the loop by returning false, but only OK sets the flag, so Cancel leaves
      // the model untouched.
      if (m.value1 == gk::IdOk) ok = true;
      if (m.value1 == gk::IdOk || m.value1 == gk::IdCancel) return false;
    }
    return true;
  });
  if (ok) {
    gk::WDialogSelect(output_dialog);
    // Read before the pages are stored, since those routines select other pages.
    const bool summary = ticked_box(summary_box), cif = ticked_box(cif_box);
    // Starts from none: the pattern page may raise it to 2, and the summary and CIF boxes further
    // down overrule that. A ticked list together with a ticked CIF box ends as -1.
    en::Run_Flags.Rpa = 0;
    // The order matters for Ls2 and Ipr. For a pattern with a ticked plot box this call stores Ls2
    // as 0 or 1 and the next one makes it 4; the other way round the 4 would be lost.
    Output_General_Page("S");
    Output_Pattern_Page("S");
    Output_Phase_Page("S");
    gk::WDialogSelect(output_dialog);
    int item = 0;
    gk::WDialogGetMenu(update_menu, item);
    // Anything but item 2, including no selection, is stored as 1.
    en::Run_Flags.Pcr = item == 2 ? 2 : 1;
    if (en::Dimension_Limits.NPATT <= 1) {
      const bool classical = ticked_box(classical_box);
      en::Old_Layout = classical;
      const std::string title(text::trimmed(en::Pcr_Title));
      // The layout is also marked in the title by a leading COMM, which is added or removed to
      // agree with the box. A title that already agrees is left alone, so COMM is not doubled. A
      // title shorter than four characters simply compares as different.
      const bool comm = title.compare(0, 4, "COMM") == 0;
      if (classical && !comm) en::Pcr_Title = text::cut_to("COMM " + title, en::title_width);
      if (!classical && comm) en::Pcr_Title = Title_Without_Comm(title);
    }
    if (summary) en::Run_Flags.Rpa = 1;
    if (cif) en::Run_Flags.Rpa = -1;
    // An Rpa below 0 stays while the boxes show what they were loaded with.
    if (rpa < -1 && cif && !summary && en::Run_Flags.Rpa == -1) en::Run_Flags.Rpa = rpa;
    en::Run_Flags.Sym = ticked_box(symmetry_box) ? 1 : 0;
  }
  // Reached after OK and Cancel alike; the main dialog is selected again so that later control
  // calls do not address the unloaded one.
  gk::WMessageEnable(gk::FieldChanged, 0);
  gk::WDialogUnload(output_dialog);
  gk::WDialogSelect(main_dialog);
}

}  // namespace tlvr::editor
