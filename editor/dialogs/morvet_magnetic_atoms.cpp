// The atoms of the phases whose atoms carry a moment or a modulation:
// commensurate modulated structures (|Jbt| 15) with their displacement
// vectors, nuclear and magnetic phases (|Jbt| 10) with their betas and form
// factors, magnetic phases (|Jbt| 1) with Cartesian or spherical moments or
// basis-function coefficients, and conical structures (|Jbt| 5).
//
// Each dialog shows the atoms of one phase in grids, the moments and the
// further lines of an atom in the rows of the grids below the atom grid,
// labelled with the atom's number. OK reads every row into a working copy
// and stores the phase's atoms only when all of them read.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "morvet_atom_rows.h"
#include "morvet_dialogs.h"
#include "morvet_grid_cells.h"
#include "morvet_refinement_codes.h"
#include "morvet_shell.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"

namespace tlvr::editor {

namespace en = tlvr::engine;
namespace gk = tlvr::gui_kit;
namespace mb = tlvr::message_boxes;

namespace {

// Each of the dialogs here carries the spinner under this one number, which is why open_frame and
// read_atom_count can serve them all.
constexpr int count_spinner = 1356;
constexpr int max_atom_rows = 500;
constexpr int refine_positions_button = 1269;
constexpr int refine_biso_button = 1509;
constexpr int refine_betas_button = 1510;
constexpr int fix_all_button = 1343;
constexpr int max_displacement_vectors = en::Max_Further_Moment_Sets;  // 6: parameters 19 .. 60
constexpr int max_matrix_index = 100;
// Five decimals are fewer than a float may hold: a model value of 0.123456 shows as 0.12346. This
// is why put_values notes the shown text and the reads go through View::cells.
const std::string value_format = "(f10.5)";

void enable(int field, bool on) { gk::WDialogFieldState(field, on ? gk::FieldEnabled : gk::FieldDisabled); }
// Also used as the test for whether a grid is in use: a grid that has been disabled may still hold
// rows, so its row count alone does not tell.
bool enabled(int field) { return gk::WInfoFieldState(field) == gk::FieldEnabled; }
std::string atom_label(int i) { return "Atom #" + fortran_io::fmt("(i3)", i); }
int grid_rows(int grid) { return gk::WInfoGrid(grid, gk::GridRows); }

// The state of one open dialog. It lives in the dialog function for the whole message loop, and
// the handlers change it by reference.
struct View {
  int phase = 0;
  int first = 0;   // atoms before the phase
  // Stays as it was on opening while the spinner changes, so that it still separates the atoms the
  // model holds from the rows the user has added.
  int loaded = 0;  // Nat when the dialog opened
  int new_nt = 0;  // N_t of an atom the user adds
  Loaded_Cells cells;
  // An atom stands once per row: with two displacement vectors for atom 1 and one for atom 2, the
  // list is {1, 1, 2}.
  std::map<int, std::vector<int>> grid_atoms;  // the atoms of the rows of each grid below the atom grid
};

// The starting copy for row i. An atom within `loaded` brings everything the model holds, also
// what no cell shows; a row beyond it gets a default Atom_Row with the dialog's new_nt.
Atom_Row model_atom(const View& v, int i) {
  Atom_Row r;
  r.nt = v.new_nt;
  if (i < 1 || i > v.loaded) return r;
  r = Model_Atom_Row(v.first + i);
  return r;
}

// Puts parameters first .. first + n - 1 of the atom into the value columns
// 1, 3, ... (from `column`) of the row, noting what each cell shows.
void put_values(View& v, int grid, int row, int column, const Atom_Row& a, int first, int n,
                const Codeword_Counts& counts) {
  // Parameter first + k goes to column + 2k and its codeword state to the box on its right.
  // Parameters 1 .. 5 from column 5 fill value columns 5, 7, 9, 11, 13 with boxes in 6, 8, 10, 12,
  // 14.
  for (int k = 0; k < n; ++k) {
    const int slot = first + k;
    Refine_Code_Put(grid, column + 2 * k, row, tlvr::at1(a.value, slot), Codeword_State(tlvr::at1(a.code, slot), counts),
                    value_format);
    // Must follow the put, because note takes the text the cell shows at that moment.
    v.cells.note(grid, column + 2 * k, row);
  }
}

// Reads parameters first .. first + n - 1 of the atom from the value columns
// 1, 3, ... (from `column`) of the row; false at the first cell refused (the
// reads after a refusal do nothing).
bool read_values(Row_Reads& r, int grid, int row, int column, Atom_Row& a, int first, int n) {
  // Uses the same column steps as put_values; the two must change together. Parameters read before
  // a refusal are already in `a`, so `a` has to be a working copy that the caller drops on
  // failure.
  for (int k = 0; k < n; ++k)
    if (!r.pair(grid, column + 2 * k, row, a.v(first + k), a.c(first + k))) return false;
  return true;
}

// The label and the type of atom i in columns 1 and 2 of the grid; the
// reads name the atom's row by its label from then on.
bool read_label_and_type(Row_Reads& r, const View& v, int grid, int i, Atom_Row& a) {
  // The label is not known yet, so a blank label is refused by the atom's number alone; once it
  // has read, the later refusals can name it too.
  r.row(Atom_Row_Name(i, "", v.phase));
  if (!r.text(grid, 1, i, a.label, en::atom_label_width)) return false;
  r.row(Atom_Row_Name(i, a.label, v.phase));
  return r.text(grid, 2, i, a.type, en::atom_type_width);
}

// One answer, -1, for both an unreadable count and one outside the range; 0 is a valid count and
// means a phase without atoms.
int spinner_count() {
  int n = 0;
  return Read_Count(count_spinner, 0, max_atom_rows, n) ? n : -1;
}

// The number of atoms the spinner holds; refused (-1) outside 0 .. 500.
int read_atom_count(Row_Reads& r, const View& v) {
  // The refusal is kept in `r` as well as told by -1, so a caller may test either the count or
  // r.ok().
  const int n = spinner_count();
  if (n < 0)
    r.refuse(Field_Refusal(count_spinner, "Number of atoms of phase " + std::to_string(v.phase), true,
                           Number_Range{0, max_atom_rows}));
  return n;
}

// Title k goes to the value column first_column + 2k, and the box column after it is blanked. Six
// titles from column 1 label columns 1, 3, .. 11 and blank 2, 4, .. 12.
void title_pairs(int grid, int first_column, const std::vector<std::string>& titles) {
  for (std::size_t k = 0; k < titles.size(); ++k) {
    gk::WGridLabelColumn(grid, first_column + 2 * static_cast<int>(k), titles[k]);
    gk::WGridLabelColumn(grid, first_column + 2 * static_cast<int>(k) + 1, "");
  }
}

// The order of these lists is the order of the parameters: the three lists of moment titles stand
// over parameters 6 .. 11, the betas over 13 .. 18. MPhase, parameter 12, is titled separately.
const std::vector<std::string> cartesian_titles = {"Re[x]", "Re[y]", "Re[z]", "Im[x]", "Im[y]", "Im[z]"};
const std::vector<std::string> spherical_titles = {"Re[m]", "Re[Phi]", "Re[Thet]", "Im[m]", "Im[Phi]", "Im[Thet]"};
const std::vector<std::string> coefficient_titles = {"C1", "C2", "C3", "C4", "C5", "C6"};
const std::vector<std::string> beta_titles = {"B11", "B22", "B33", "B12", "B13", "B23"};

// Stores the rows as the phase's atoms: the phase's block takes its new size
// (the later phases' atoms move with it), then the rows go in. False, with
// the message shown, when the atoms do not fit.
bool store_rows(const View& v, const std::vector<Atom_Row>& rows) {
  // Called once every row has read, since from here on the model changes. An empty `rows` gives
  // the phase a block of no atoms.
  const int nat = static_cast<int>(rows.size());
  if (!Make_Room_For_Atoms(v.phase, nat)) return false;
  // v.first counts the atoms of the earlier phases, which the resizing leaves in place, so it is
  // still right here. Atom numbers start at 1 and vector indices at 0.
  for (int i = 1; i <= nat; ++i) Store_Atom_Row(v.first + i, rows[static_cast<std::size_t>(i - 1)]);
  return true;
}

// Loading and selecting come first because the field calls after them act on the current dialog. A
// negative Nat is taken as no atoms.
void open_frame(int dialog, int phase, View& v) {
  v.phase = phase;
  v.first = Atoms_Before(phase);
  v.loaded = std::max(0, tlvr::at1(en::Phase_Flags, phase).Nat);
  gk::WDialogLoad(dialog);
  gk::WDialogSelect(dialog);
  gk::WDialogRangeInteger(count_spinner, 0, max_atom_rows);
  gk::WDialogColour(count_spinner, -1, gk::IRGB(255, 255, 0));
  gk::WDialogTitle("Atoms Information: Phase " + fortran_io::fmt("(i4)", phase));
  gk::WDialogPutInteger(count_spinner, v.loaded);
}

void close_frame(int dialog) {
  gk::WDialogUnload(dialog);
  // Makes the refinement dialog current again, so that field calls made after the return reach it
  // and not the dialog just unloaded.
  gk::WDialogSelect(refinement_dialog);
}

void show_help(const std::string& topic) {
  // The topic is joined directly to the trimmed folder, so the folder setting has to end with its
  // own separator.
  gk::WHelpFile(std::string(text::trimmed(Settings.help_folder)) + topic);
}

// Gives the atom grid n rows: new rows cleared, every row labelled.
void size_atom_grid(int grid, int n, int columns) {
  // Taken before the resizing, as it tells old rows from new ones. Going from 3 to 5 rows clears
  // rows 4 and 5, while 1 .. 3 keep their cells and are just labelled again.
  const int shown = grid_rows(grid);
  gk::WGridRows(grid, n);
  for (int i = 1; i <= n; ++i) {
    gk::WGridLabelRow(grid, i, atom_label(i));
    if (i > shown)
      for (int c = 1; c <= columns; ++c) gk::WGridClearCell(grid, c, i);
  }
}

// Gives a grid of further rows the atoms' rows (one row per entry of
// `atoms`, labelled with the atom's number): rows already there keep their
// cells, new rows are empty; disabled when there is none.
void size_row_grid(View& v, int grid, const std::vector<int>& atoms) {
  // Row r belongs to atoms[r - 1], and an atom may occur several times in a row. Cells stay with
  // their row position, not with their atom, when the list changes.
  const int n = static_cast<int>(atoms.size());
  if (n == 0) {
    enable(grid, false);
    // The empty list is recorded too, so when the grid comes back into use its atoms count as
    // changed and the old loaded texts are forgotten.
    v.grid_atoms[grid] = atoms;
    return;
  }
  enable(grid, true);
  const int shown = grid_rows(grid);
  const int columns = gk::WInfoGrid(grid, gk::GridColumns);
  gk::WGridRows(grid, n);
  for (int r = 1; r <= n; ++r) {
    gk::WGridLabelRow(grid, r, atom_label(atoms[static_cast<std::size_t>(r - 1)]));
    if (r > shown)
      for (int c = 1; c <= columns; ++c) {
        gk::WGridClearCell(grid, c, r);
        // New rows start with every cell open to typing; title_further_grid has to run afterwards
        // to close the columns a row does not use.
        gk::WGridStateCell(grid, c, r, gk::FieldEnabled);
      }
  }
  // When the rows now belong to other atoms, their cells are read as they show.
  auto known = v.grid_atoms.find(grid);
  // A cell that still shows its loaded text leaves the value of the atom being read unchanged. If
  // rows {1, 3} become {1, 2, 3}, row 2 still shows what was loaded for atom 3; with the old note
  // kept, atom 2 would silently keep its own model value instead of the number shown.
  if (known != v.grid_atoms.end() && known->second != atoms) v.cells.forget(grid);
  v.grid_atoms[grid] = atoms;
}

// =====================================================================
// Dialogs 189 (modulated) and 185 (nuclear and magnetic).
constexpr int kind_column = 15;
constexpr int last_column = 16;  // Ndvk (189) or Species (185)
constexpr int kind_count = 6;    // "Isotropic" .. "Biso -> BAniso": N_t 0 .. 5

// What differs between the two dialogs served by the same functions. A displacement_grid of 0
// doubles as the sign of the nuclear and magnetic dialog, and the code tests it wherever the two
// part ways.
struct Moment_Layout {
  int dialog;
  int atom_grid;
  int moment_grid;
  int further_grid;       // 1367 betas (189) or 1364 betas and form factors (185)
  int displacement_grid;  // 1368 (189) or 0
  const char* help;
};
constexpr Moment_Layout modulated_layout = {modulated_atoms_dialog, 1365, 1366, 1367, 1368, "dialog_refphaatm6.htm"};
constexpr Moment_Layout nuclear_magnetic_layout = {nuclear_magnetic_atoms_dialog, 1362, 1363, 1364, 0,
                                                   "dialog_refphaatm5.htm"};

// Menu entries count from 1, kinds from 0: N_t 3 is entry 4. An N_t outside 0 .. 5 gives 0, which
// leaves the menu without a choice.
int entry_of_kind(int nt) { return nt >= 0 && nt < kind_count ? nt + 1 : 0; }

// Answers 0 for no choice as well as for an entry outside the list, so callers have one case to
// handle.
int kind_entry(const Moment_Layout& L, int row) {
  int entry = 0;
  gk::WGridGetCellMenu(L.atom_grid, kind_column, row, entry);
  return entry >= 1 && entry <= kind_count ? entry : 0;
}

// The kind of an atom row: its choice, or, with none, the stored N_t.
int row_kind(const Moment_Layout& L, const View& v, int row) {
  // Keeps a stored N_t the menu cannot show: an atom with N_t 7 has no entry and remains 7. For an
  // added row without a choice, model_atom gives new_nt.
  const int entry = kind_entry(L, row);
  return entry != 0 ? entry - 1 : model_atom(v, row).nt;
}

// Kind 3 passes this test and has_further_row as well, so such an atom has a row in both lower
// grids.
bool has_moment(int nt) { return nt == 1 || nt == 3; }
// The rows of the grid below the moments: betas (N_t 2, 3) in 189; in 185
// betas (2, 3, 5) and form factors (4).
bool has_further_row(const Moment_Layout& L, int nt) {
  if (L.displacement_grid != 0) return nt == 2 || nt == 3;
  return nt >= 2 && nt <= 5;
}
bool form_factor_row(const Moment_Layout& L, int nt) { return L.displacement_grid == 0 && nt == 4; }

// A lenient count for laying out the grid while the user types: an unreadable cell counts as 0 and
// a 9 as 6. OK reads the same cell strictly and refuses the 9.
int displacement_count(const Moment_Layout& L, int row) {
  int n = 0;
  // Clears an error left by an earlier call; otherwise the test after the read could blame this
  // cell for it.
  gk::InfoError(1);
  gk::WGridGetCellInteger(L.atom_grid, last_column, row, n);
  if (gk::InfoError(1) != gk::ErrNone) return 0;
  return std::clamp(n, 0, max_displacement_vectors);
}

// Titles and read-only cells of the grid of betas and form factors by the
// kinds of its rows.
void title_further_grid(const Moment_Layout& L, const std::vector<int>& kinds) {
  // Both can be true in the nuclear and magnetic dialog, where beta rows and form factor rows
  // share the columns; the titles then have to serve both.
  const bool forms = std::any_of(kinds.begin(), kinds.end(), [&](int nt) { return form_factor_row(L, nt); });
  const bool betas = std::any_of(kinds.begin(), kinds.end(), [&](int nt) { return !form_factor_row(L, nt); });
  const int g = L.further_grid;
  // Six betas take columns 1 .. 12. The pair 13 and 14 is left over, so it is blanked and closed
  // to typing.
  if (!forms) {
    gk::WGridColumns(g, 14);
    title_pairs(g, 1, beta_titles);
    title_pairs(g, 13, {" "});
    gk::WGridStateColumn(g, 13, gk::FieldReadOnly);
    gk::WGridStateColumn(g, 14, gk::FieldReadOnly);
    return;
  }
  // Fourteen form factors with a box each. With beta rows among them the first titles read
  // \"B11/F1\" to \"B23/F6\"; without any they are plain F titles.
  gk::WGridColumns(g, 28);
  std::vector<std::string> titles;
  for (int k = 1; k <= 14; ++k)
    titles.push_back(k <= 6 && betas ? beta_titles[static_cast<std::size_t>(k - 1)] + "/F" + std::to_string(k)
                                     : "F" + fortran_io::fmt("(i2)", k));
  if (betas)
    for (int k = 7; k <= 14; ++k) titles[static_cast<std::size_t>(k - 1)] = "F" + std::to_string(k);
  title_pairs(g, 1, titles);
  // Columns 13 .. 28 are set both ways, not just closed, because a row may have changed kind since
  // the last call: one that turns from betas to form factors must be opened again.
  for (int r = 1; r <= static_cast<int>(kinds.size()); ++r)
    for (int c = 13; c <= 28; ++c)
      gk::WGridStateCell(g, c, r, form_factor_row(L, kinds[static_cast<std::size_t>(r - 1)]) || c < 13 ? gk::FieldEnabled
                                                                                                            : gk::FieldReadOnly);
}

// further and further_kinds run in parallel: entry r of each describes row r + 1 of that grid.
struct Sub_Rows {
  std::vector<int> moment, further, further_kinds, displacement;  // atom numbers (and kinds)
};

// Works from what the atom grid shows, not from the model. In the modulated dialog, atom 1 of kind
// 1 with two vectors and atom 2 of kind 3 with none give moment {1, 2}, further {2} and
// displacement {1, 1}. The atoms' ascending order is a rule: filling and OK find rows by counting
// in the same order.
Sub_Rows sub_rows(const Moment_Layout& L, const View& v, int rows) {
  Sub_Rows s;
  for (int i = 1; i <= rows; ++i) {
    const int nt = row_kind(L, v, i);
    if (has_moment(nt)) s.moment.push_back(i);
    if (has_further_row(L, nt)) {
      s.further.push_back(i);
      s.further_kinds.push_back(nt);
    }
    if (L.displacement_grid != 0)
      for (int j = displacement_count(L, i); j > 0; --j) s.displacement.push_back(i);
  }
  return s;
}

// After a change of a choice, a count of vectors or the atom count: the
// grids below sized and labelled by the atom rows.
void follow_atom_rows(const Moment_Layout& L, View& v) {
  // A disabled atom grid counts as no rows, whatever it still holds, so every grid below it is
  // disabled as well.
  const int rows = enabled(L.atom_grid) ? grid_rows(L.atom_grid) : 0;
  const Sub_Rows s = sub_rows(L, v, rows);
  size_row_grid(v, L.moment_grid, s.moment);
  size_row_grid(v, L.further_grid, s.further);
  // After the sizing, which opens the cells of new rows; this call then closes those that a beta
  // row does not use.
  if (!s.further.empty()) title_further_grid(L, s.further_kinds);
  if (L.displacement_grid != 0) size_row_grid(v, L.displacement_grid, s.displacement);
}

void title_moment_grid(const Moment_Layout& L, int jbt, int isy) {
  // A Jbt of 1 or more gives Cartesian titles. Below that, Isy -2 gives coefficients in the
  // nuclear and magnetic dialog alone: Jbt -10 with Isy -2 shows C1 .. C6, while Jbt -15 shows
  // spherical titles whatever Isy is.
  const std::vector<std::string>& titles = jbt >= 1 ? cartesian_titles
                                           : (L.displacement_grid == 0 && isy == -2) ? coefficient_titles
                                                                                     : spherical_titles;
  title_pairs(L.moment_grid, 1, titles);
  title_pairs(L.moment_grid, 13, {"MPhase"});
}

void put_moment_atoms(const Moment_Layout& L, View& v) {
  const en::Phase_Flags_Type& f = tlvr::at1(en::Phase_Flags, v.phase);
  title_moment_grid(L, f.Jbt, f.Isy);
  // The moment titles are already set at this point, so they are in place if the user raises the
  // count from 0 later.
  if (v.loaded == 0) {
    // With no rows left, size_atom_grid later takes every row as new and clears it.
    gk::WGridRows(L.atom_grid, 0);
    for (int g : {L.atom_grid, L.moment_grid, L.further_grid, L.displacement_grid})
      if (g != 0) enable(g, false);
    return;
  }
  const Codeword_Counts counts;
  size_atom_grid(L.atom_grid, v.loaded, last_column);
  std::vector<Atom_Row> atoms;
  for (int i = 1; i <= v.loaded; ++i) {
    const Atom_Row a = model_atom(v, i);
    gk::WGridPutCellString(L.atom_grid, 1, i, a.label);
    gk::WGridPutCellString(L.atom_grid, 2, i, a.type);
    gk::WGridPutCellInteger(L.atom_grid, 3, i, a.mag);
    gk::WGridPutCellInteger(L.atom_grid, 4, i, a.vek);
    put_values(v, L.atom_grid, i, 5, a, 1, 5, counts);
    gk::WGridPutCellOption(L.atom_grid, kind_column, i, entry_of_kind(a.nt));
    // The last column stands for two different fields. In the modulated dialog it must be filled
    // before sub_rows runs, which reads the number of vectors back from the cell.
    gk::WGridPutCellInteger(L.atom_grid, last_column, i, L.displacement_grid != 0 ? a.nki : a.spc);
    atoms.push_back(a);
  }
  // Reads the kinds and counts just put in the atom grid, so it has to follow the loop above. The
  // lower grids are then sized before any of their values are put and noted.
  const Sub_Rows s = sub_rows(L, v, v.loaded);
  size_row_grid(v, L.moment_grid, s.moment);
  size_row_grid(v, L.further_grid, s.further);
  if (!s.further.empty()) title_further_grid(L, s.further_kinds);
  if (L.displacement_grid != 0) size_row_grid(v, L.displacement_grid, s.displacement);
  // Row r + 1 shows the atom whose number is s.moment[r]; the numbers start at 1, hence the - 1.
  // Parameters 6 .. 12 fill value columns 1 .. 13.
  for (std::size_t r = 0; r < s.moment.size(); ++r)
    put_values(v, L.moment_grid, static_cast<int>(r) + 1, 1, atoms[static_cast<std::size_t>(s.moment[r] - 1)], 6, 7, counts);
  for (std::size_t r = 0; r < s.further.size(); ++r) {
    const Atom_Row& a = atoms[static_cast<std::size_t>(s.further[r] - 1)];
    // Parameters from 19 on have two uses: form factors 19 .. 32 here, displacement vectors in the
    // modulated dialog. form_factor_row is false in the latter, so the two do not meet.
    if (form_factor_row(L, a.nt))
      put_values(v, L.further_grid, static_cast<int>(r) + 1, 1, a, 19, 14, counts);
    else
      put_values(v, L.further_grid, static_cast<int>(r) + 1, 1, a, 13, 6, counts);
  }
  // Runs on across the atoms: with two vectors on atom 1 and one on atom 2, atom 2 fills row 3.
  // The clamp in the loop matches displacement_count, so the rows filled are the rows sized.
  int row = 0;
  for (const Atom_Row& a : atoms)
    for (int j = 1; L.displacement_grid != 0 && j <= std::clamp(a.nki, 0, max_displacement_vectors); ++j) {
      ++row;
      // Seven parameters to a vector: vector 1 is 19 .. 25, vector 2 is 26 .. 32, vector 6 is 54
      // .. 60. They take columns 1 .. 14, and the two integers follow in 15 and 16.
      put_values(v, L.displacement_grid, row, 1, a, 19 + 7 * (j - 1), 7, counts);
      gk::WGridPutCellInteger(L.displacement_grid, 15, row, tlvr::at1(a.dep, j));
      gk::WGridPutCellInteger(L.displacement_grid, 16, row, tlvr::at1(a.dvek, j));
    }
}

void change_moment_count(const Moment_Layout& L, View& v) {
  const int n = spinner_count();
  // A count that does not read, as while it is being typed, leaves the grids as they are; OK is
  // where it is refused.
  if (n < 0) return;
  if (n == 0) {
    gk::WGridRows(L.atom_grid, 0);
    for (int g : {L.atom_grid, L.moment_grid, L.further_grid, L.displacement_grid})
      if (g != 0) enable(g, false);
    return;
  }
  // Enabled and sized before follow_atom_rows, which would count no rows in a disabled grid.
  enable(L.atom_grid, true);
  size_atom_grid(L.atom_grid, n, last_column);
  follow_atom_rows(L, v);
}

void serve_moment_button(const Moment_Layout& L, int button) {
  const int rows = grid_rows(L.atom_grid);
  const bool modulated = L.displacement_grid != 0;
  // A step of 2 visits the value columns and skips their boxes. A disabled grid is passed over, as
  // it may hold rows of atoms that no longer use it.
  auto each_row = [](int grid, int first, int last, std::string_view state) {
    if (enabled(grid)) Put_Grid_State(grid, grid_rows(grid), first, last, 2, state, value_format);
  };
  // The buttons of positions, B and betas do nothing in the modulated dialog.
  if (button == refine_positions_button && !modulated) each_row(L.atom_grid, 5, 9, state_refined);
  // Column 11 is parameter 4: the values start at column 5, and 5 + 2 * 3 = 11.
  if (button == refine_biso_button && !modulated) each_row(L.atom_grid, 11, 11, state_refined);
  if (button == refine_betas_button && !modulated) each_row(L.further_grid, 1, 27, state_refined);
  if (button == fix_all_button) {
    if (rows > 0) each_row(L.atom_grid, 5, 13, state_fixed);
    each_row(L.moment_grid, 1, 13, state_fixed);
    // 27 is the last value column of this grid at its widest, with fourteen pairs.
    each_row(L.further_grid, 1, 27, state_fixed);
    // Stops at 13 because columns 15 and 16 are plain integers without a codeword.
    if (modulated) each_row(L.displacement_grid, 1, 13, state_fixed);
  }
}

// OK: every row into working copies; false, with the message shown and
// nothing stored, when a cell does not read.
bool store_moment_atoms(const Moment_Layout& L, View& v) {
  const bool modulated = L.displacement_grid != 0;
  // With the loaded texts given, a value cell left as it was loaded keeps the model's full digits.
  Row_Reads r(&v.cells);
  auto fail = [&r] {
    mb::show_error_box(r.refused());
    return false;
  };
  const int nat = read_atom_count(r, v);
  // A count of 0 goes on with no rows and ends by storing the phase without atoms.
  if (nat < 0) return fail();
  std::vector<Atom_Row> rows;
  for (int i = 1; i <= nat; ++i) {
    // Has to start from the model's atom: a cell still showing its loaded text leaves the value in
    // `a` untouched, and fields without a cell pass through unchanged.
    Atom_Row a = model_atom(v, i);
    const int g = L.atom_grid;
    // The results of these reads are not looked at one by one. After a refusal the later reads do
    // nothing and the first message stays, so the single r.ok() below covers them all.
    read_label_and_type(r, v, g, i, a);
    r.integer(g, 3, i, a.mag, -999, 999);
    r.integer(g, 4, i, a.vek, -999, 999);
    read_values(r, g, i, 5, a, 1, 5);
    // No choice keeps a kind the list does not hold.
    const int entry = kind_entry(L, i);
    if (entry != 0) a.nt = entry - 1;
    if (modulated) r.integer(g, last_column, i, a.nki, 0, max_displacement_vectors);
    if (!modulated) r.integer(g, last_column, i, a.spc, -999, 999);
    if (!r.ok()) return fail();
    rows.push_back(a);
  }
  // The lower grids hold rows just for the atoms that need them, so each has its own counter. The
  // loops pass the atoms in the order sub_rows used; any other order would give values to the
  // wrong atom.
  int moment_row = 0, further_row = 0, displacement_row = 0;
  auto name = [&](std::size_t i) { r.row(Atom_Row_Name(static_cast<int>(i) + 1, rows[i].label, v.phase)); };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    Atom_Row& a = rows[i];
    name(i);
    // The counter moves on only for an atom that has a moment, since && skips the read otherwise.
    // If atoms 1 and 3 have moments, they read rows 1 and 2.
    if (has_moment(a.nt) && !read_values(r, L.moment_grid, ++moment_row, 1, a, 6, 7)) return fail();
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    Atom_Row& a = rows[i];
    if (!has_further_row(L, a.nt)) continue;
    ++further_row;
    name(i);
    const bool ok = form_factor_row(L, a.nt) ? read_values(r, L.further_grid, further_row, 1, a, 19, 14)
                                             : read_values(r, L.further_grid, further_row, 1, a, 13, 6);
    if (!ok) return fail();
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    Atom_Row& a = rows[i];
    // a.nki was read within 0 .. 6 above, which keeps the last parameter at 60 or below.
    for (int j = 1; modulated && j <= a.nki; ++j) {
      ++displacement_row;
      const int g = L.displacement_grid;
      // A refusal then names the vector as well as the atom, which the row label, showing the atom
      // alone, could not tell apart.
      r.row("displacement vector " + std::to_string(j) + " of " + Atom_Row_Name(static_cast<int>(i) + 1, a.label, v.phase));
      if (!read_values(r, g, displacement_row, 1, a, 19 + 7 * (j - 1), 7) ||
          !r.integer(g, 15, displacement_row, tlvr::at1(a.dep, j), 0, max_matrix_index) ||
          !r.integer(g, 16, displacement_row, tlvr::at1(a.dvek, j), 0, max_matrix_index))
        return fail();
    }
  }
  // The first change to the model; every return before this one leaves it as it was.
  return store_rows(v, rows);
}

void moment_atoms_dialog(const Moment_Layout& L, int phase) {
  // Checked before open_frame, which uses the phase as an index.
  if (phase < 1 || phase > Phase_Count()) return;
  View v;
  open_frame(L.dialog, phase, v);
  put_moment_atoms(L, v);
  gk::WDialogSelect(L.dialog);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  gk::WMessageEnable(gk::FieldChanged, 1);
  Serve_Dialog(L.dialog, [&](int kind, const gk::Win_Message& m) {
    if (kind == gk::FieldChanged) {
      if (m.value1 == L.atom_grid) {
        if (m.x >= 6 && m.x <= 14) Refine_Code_Get(m, 2, value_format);
        // These are the cells that decide how many rows the lower grids have. Species, in the same
        // last column of the other dialog, does not, so a change there is passed over.
        if (m.x == kind_column || (L.displacement_grid != 0 && m.x == last_column)) follow_atom_rows(L, v);
      } else if (m.value1 == L.moment_grid || m.value1 == L.further_grid ||
                 (m.value1 == L.displacement_grid && m.x <= 14)) {
        // Columns 15 and 16 of the displacement grid are kept out by the test above, as they are
        // integers without a box.
        Refine_Code_Get(m, 2, value_format);
      } else if (m.value1 == count_spinner) {
        change_moment_count(L, v);
      }
    } else if (kind == gk::PushButton) {
      serve_moment_button(L, m.value1);
      if (m.value1 == help_command) show_help(L.help);
      if (m.value1 == gk::IdCancel) return false;
      // After a refused OK the handler answers true, so the dialog stays open with everything the
      // user typed.
      if (m.value1 == gk::IdOk && store_moment_atoms(L, v)) return false;
    }
    return true;
  });
  close_frame(L.dialog);
}

// =====================================================================
// Dialog 178 (magnetic phases).
constexpr int magnetic_atom_grid = 1357;
constexpr int magnetic_moment_grid = 1358;
constexpr int magnetic_other_grid = 1272;
constexpr int other_label = 1397;
constexpr int moment_label = 1406;

// The parameters of the lower grid by its value columns 1, 3, ...: C1..C6
// (6..11), C7..C9 (13..15) and MPhase (12) with basis functions; 13..15
// otherwise.
std::vector<int> other_slots(bool basis) {
  // Put and read both take their columns from this list, so its order can change in one place.
  // With basis functions, parameter 13 is seventh and stands in column 13, while 12 is last, in
  // column 19.
  if (basis) return {6, 7, 8, 9, 10, 11, 13, 14, 15, 12};
  return {13, 14, 15};
}

struct Magnetic_View {
  View view;
  // Decides where parameters 6 .. 12 are shown: in the lower grid when true, in the moment grid
  // when false.
  bool basis = false;
};

void put_slot_list(View& v, int grid, int row, const Atom_Row& a, const std::vector<int>& slots,
                   const Codeword_Counts& counts) {
  // One parameter at a time, because the list need not run in sequence: 11 is followed by 13, and
  // 12 comes last.
  for (std::size_t k = 0; k < slots.size(); ++k) put_values(v, grid, row, 1 + 2 * static_cast<int>(k), a, slots[k], 1, counts);
}

bool read_slot_list(Row_Reads& r, int grid, int row, Atom_Row& a, const std::vector<int>& slots) {
  for (std::size_t k = 0; k < slots.size(); ++k)
    if (!read_values(r, grid, row, 1 + 2 * static_cast<int>(k), a, slots[k], 1)) return false;
  return true;
}

void lay_out_magnetic_grids(Magnetic_View& mv, int n) {
  for (int g : {magnetic_atom_grid, magnetic_moment_grid, magnetic_other_grid}) {
    // put_magnetic_atoms has disabled this grid; without the skip, each change of the count would
    // enable it again.
    if (g == magnetic_moment_grid && mv.basis) continue;
    enable(g, n > 0);
    size_atom_grid(g, n, gk::WInfoGrid(g, gk::GridColumns));
  }
  // Three pairs use columns 1 .. 6; the rest are closed again after each sizing.
  if (!mv.basis)
    for (int c = 7; c <= 20; ++c) gk::WGridStateColumn(magnetic_other_grid, c, gk::FieldReadOnly);
}

void put_magnetic_atoms(Magnetic_View& mv) {
  View& v = mv.view;
  const en::Phase_Flags_Type& f = tlvr::at1(en::Phase_Flags, v.phase);
  if (mv.basis) {
    enable(magnetic_moment_grid, false);
    gk::WDialogPutString(other_label, "Basis Functions Coefficients");
    gk::WDialogPutString(moment_label, " ");
  } else {
    // Other values of Jbt leave the moment grid with the titles it has from the dialog itself.
    if (f.Jbt == -1)
      title_pairs(magnetic_moment_grid, 1, {"Re[M]", "Re[Phi]", "Re[Thet]", "Im[M]", "Im[Phi]", "Im[The]"});
    title_pairs(magnetic_other_grid, 1, {"B11", "B22", "B33"});
    for (int c = 7; c <= 20; ++c) gk::WGridLabelColumn(magnetic_other_grid, c, " ");
  }
  // Runs before the return for an empty phase, so the grids are disabled in that case too.
  lay_out_magnetic_grids(mv, v.loaded);
  if (v.loaded == 0) return;
  const Codeword_Counts counts;
  for (int i = 1; i <= v.loaded; ++i) {
    const Atom_Row a = model_atom(v, i);
    gk::WGridPutCellString(magnetic_atom_grid, 1, i, a.label);
    gk::WGridPutCellString(magnetic_atom_grid, 2, i, a.type);
    gk::WGridPutCellInteger(magnetic_atom_grid, 3, i, a.mag);
    gk::WGridPutCellInteger(magnetic_atom_grid, 4, i, a.vek);
    put_values(v, magnetic_atom_grid, i, 5, a, 1, 5, counts);
    // With basis functions these parameters are in the lower grid, through other_slots, and are
    // put once.
    if (!mv.basis) put_values(v, magnetic_moment_grid, i, 1, a, 6, 7, counts);
    put_slot_list(v, magnetic_other_grid, i, a, other_slots(mv.basis), counts);
  }
}

bool store_magnetic_atoms(Magnetic_View& mv) {
  View& v = mv.view;
  Row_Reads r(&v.cells);
  const int nat = read_atom_count(r, v);
  std::vector<Atom_Row> rows;
  // Needs no test of nat: a refused count has already made r.ok() false, so the loop does not
  // start and the message is shown below.
  for (int i = 1; r.ok() && i <= nat; ++i) {
    Atom_Row a = model_atom(v, i);
    const int g = magnetic_atom_grid;
    read_label_and_type(r, v, g, i, a);
    r.integer(g, 3, i, a.mag, -999, 999);
    r.integer(g, 4, i, a.vek, -999, 999);
    read_values(r, g, i, 5, a, 1, 5);
    if (!mv.basis) read_values(r, magnetic_moment_grid, i, 1, a, 6, 7);
    read_slot_list(r, magnetic_other_grid, i, a, other_slots(mv.basis));
    // The atom may be incomplete if one of its reads was refused, but then the test after the loop
    // returns before anything is stored.
    rows.push_back(a);
  }
  if (!r.ok()) {
    mb::show_error_box(r.refused());
    return false;
  }
  return store_rows(v, rows);
}

// =====================================================================
// Dialog 183 (conical structures).
constexpr int conical_atom_grid = 1360;
constexpr int cone_grid = 1440;

void put_conical_atoms(View& v) {
  // Both grids have one row per atom, so row i is atom i in each and no list of atoms is needed.
  for (int g : {conical_atom_grid, cone_grid}) {
    enable(g, v.loaded > 0);
    size_atom_grid(g, v.loaded, gk::WInfoGrid(g, gk::GridColumns));
  }
  const Codeword_Counts counts;
  for (int i = 1; i <= v.loaded; ++i) {
    const Atom_Row a = model_atom(v, i);
    gk::WGridPutCellString(conical_atom_grid, 1, i, a.label);
    gk::WGridPutCellString(conical_atom_grid, 2, i, a.type);
    // Values start at column 3, as this grid has no columns for mag and vek; parameters 1 .. 5
    // take columns 3 .. 11.
    put_values(v, conical_atom_grid, i, 3, a, 1, 5, counts);
    put_values(v, cone_grid, i, 1, a, 6, 5, counts);
  }
}

bool store_conical_atoms(View& v) {
  Row_Reads r(&v.cells);
  const int nat = read_atom_count(r, v);
  std::vector<Atom_Row> rows;
  for (int i = 1; r.ok() && i <= nat; ++i) {
    // mag, vek and the parameters above 10 have no cell here; an atom of the model keeps them
    // through this copy.
    Atom_Row a = model_atom(v, i);
    const int g = conical_atom_grid;
    read_label_and_type(r, v, g, i, a);
    read_values(r, g, i, 3, a, 1, 5);
    read_values(r, cone_grid, i, 1, a, 6, 5);
    rows.push_back(a);
  }
  if (!r.ok()) {
    mb::show_error_box(r.refused());
    return false;
  }
  return store_rows(v, rows);
}

}  // namespace

void Modulated_Atoms_Dialog(int phase) { moment_atoms_dialog(modulated_layout, phase); }

void Nuclear_Magnetic_Atoms_Dialog(int phase) { moment_atoms_dialog(nuclear_magnetic_layout, phase); }

void Magnetic_Atoms_Dialog(int phase) {
  if (phase < 1 || phase > Phase_Count()) return;
  Magnetic_View mv;
  mv.view.new_nt = 1;  // the magnetic atom line of every atom
  // Set before put_magnetic_atoms, which lays out the grids by it, and after the range check,
  // since it indexes by phase.
  mv.basis = tlvr::at1(en::Phase_Flags, phase).Isy == -2;
  open_frame(magnetic_atoms_dialog, phase, mv.view);
  put_magnetic_atoms(mv);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  gk::WMessageEnable(gk::FieldChanged, 1);
  Serve_Dialog(magnetic_atoms_dialog, [&](int kind, const gk::Win_Message& m) {
    if (kind == gk::FieldChanged) {
      if (m.value1 == magnetic_atom_grid || m.value1 == magnetic_moment_grid || m.value1 == magnetic_other_grid)
        Refine_Code_Get(m, 2, value_format);
      if (m.value1 == count_spinner) {
        const int n = spinner_count();
        // A count that does not read leaves the grids unchanged until it does.
        if (n >= 0) lay_out_magnetic_grids(mv, n);
      }
    } else if (kind == gk::PushButton) {
      const auto put = [](int grid, int first, int last, std::string_view state) {
        if (enabled(grid)) Put_Grid_State(grid, grid_rows(grid), first, last, 2, state, value_format);
      };
      if (m.value1 == refine_positions_button) put(magnetic_atom_grid, 5, 9, state_refined);
      if (m.value1 == refine_biso_button) put(magnetic_atom_grid, 11, 11, state_refined);
      if (m.value1 == fix_all_button) {
        put(magnetic_atom_grid, 5, 13, state_fixed);
        // Does nothing with basis functions, as the moment grid is then disabled; the next line
        // covers those parameters in the lower grid.
        put(magnetic_moment_grid, 1, 13, state_fixed);
        // The last value column in use: ten pairs end with the value in 19, three pairs with the
        // value in 5.
        put(magnetic_other_grid, 1, mv.basis ? 19 : 5, state_fixed);
      }
      if (m.value1 == help_command) show_help("dialog_refphaatm2.htm");
      if (m.value1 == gk::IdCancel) return false;
      if (m.value1 == gk::IdOk && store_magnetic_atoms(mv)) return false;
    }
    return true;
  });
  close_frame(magnetic_atoms_dialog);
}

void Conical_Atoms_Dialog(int phase) {
  if (phase < 1 || phase > Phase_Count()) return;
  View v;
  // Set before any row is read, so that an atom the user adds gets N_t 1; this dialog has no
  // column for the kind.
  v.new_nt = 1;
  open_frame(conical_atoms_dialog, phase, v);
  put_conical_atoms(v);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  gk::WMessageEnable(gk::FieldChanged, 1);
  Serve_Dialog(conical_atoms_dialog, [&](int kind, const gk::Win_Message& m) {
    if (kind == gk::FieldChanged) {
      if (m.value1 == conical_atom_grid || m.value1 == cone_grid) Refine_Code_Get(m, 2, value_format);
      if (m.value1 == count_spinner) {
        const int n = spinner_count();
        if (n >= 0)
          for (int g : {conical_atom_grid, cone_grid}) {
            enable(g, n > 0);
            // The same steps as in put_conical_atoms but with the spinner's count; rows already
            // there keep what the user typed.
            size_atom_grid(g, n, gk::WInfoGrid(g, gk::GridColumns));
          }
      }
    } else if (kind == gk::PushButton) {
      const auto put = [](int grid, int first, int last, std::string_view state) {
        if (enabled(grid)) Put_Grid_State(grid, grid_rows(grid), first, last, 2, state, value_format);
      };
      // Columns 3, 5 and 7 are parameters 1 .. 3, and column 9 below is parameter 4; both are two
      // columns further left than in the other dialogs.
      if (m.value1 == refine_positions_button) put(conical_atom_grid, 3, 7, state_refined);
      if (m.value1 == refine_biso_button) put(conical_atom_grid, 9, 9, state_refined);
      if (m.value1 == fix_all_button) {
        put(conical_atom_grid, 3, 11, state_fixed);
        put(cone_grid, 1, 9, state_fixed);
      }
      if (m.value1 == help_command) show_help("dialog_refphaatm4.htm");
      if (m.value1 == gk::IdCancel) return false;
      // Closes on a successful store; a refused cell or atoms that do not fit keep the dialog
      // open.
      if (m.value1 == gk::IdOk && store_conical_atoms(v)) return false;
    }
    return true;
  });
  close_frame(conical_atoms_dialog);
}

}  // namespace tlvr::editor
