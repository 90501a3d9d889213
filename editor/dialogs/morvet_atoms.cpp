// The nuclear atoms of a phase in three grids: positions, B and occupancy
// with their refinement codes, the kind of thermal factor and the species;
// the anisotropic betas or the form-factor parameters of the atoms that have
// them; the multipole records of the SASH atoms.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "morvet_atom_rows.h"
#include "morvet_dialogs.h"
#include "morvet_grid_cells.h"
#include "morvet_refinement_codes.h"
#include "morvet_shell.h"
#include "tlvr_engine_phase_copy.h"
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

// Both atom dialogs use this field number for the atom count, which is why it is not part of
// Atom_Grid_Ids.
constexpr int count_spinner = 1356;
// The grids of the atom dialog that is open: dialog 174 (nuclear atoms) or
// dialog 115 (symmetry modes, which has no multipole grid).
struct Atom_Grid_Ids {
  int dialog;
  int atoms;
  int betas;
  int sash;  // 0: none
};
constexpr Atom_Grid_Ids nuclear_grids = {atoms_dialog, 1353, 1354, 1355};
constexpr Atom_Grid_Ids mode_grids = {mode_atoms_dialog, 1028, 1064, 0};
// Shared by the helpers below, which take their grid numbers from here and not from a parameter.
// open_atoms() sets it before anything else, and the symmetry mode dialog puts the nuclear grids
// back when it closes.
Atom_Grid_Ids grids = nuclear_grids;
constexpr int refine_positions_button = 1269;
constexpr int refine_biso_button = 1509;
constexpr int refine_betas_button = 1510;
constexpr int fix_all_button = 1343;
// The limit for one phase; the limit over all phases is checked in Make_Room_For_Atoms().
constexpr int max_atom_rows = 500;
constexpr int kind_column = 13;
constexpr int species_column = 14;
// Parameter k (x, y, z, Biso, Occ) has its value in column 2k + 1 and its refinement box in column
// 2k + 2, so Biso, k = 4, is in columns 9 and 10.
constexpr int biso_column = 9;
const std::string value_format = "(f10.5)";
const std::string matrix_format = "(f8.4)";

// The kinds of thermal factor of column 13, entry 1 to 4, and N_t.
constexpr std::array<int, 4> kind_of_entry = {0, 2, 4, -2};
// These entries are one-based positions in kind_of_entry and must follow its order: entry 3, the
// form factors, is kind_of_entry[2], which is N_t = 4.
constexpr int isotropic_entry = 1;
constexpr int anisotropic_entry = 2;
constexpr int form_factor_entry = 3;
constexpr int to_aniso_entry = 4;
constexpr int beta_slot = 13;         // beta11 .. beta23 in slots 13 to 18
constexpr int form_factor_slot = 19;  // the 14 form-factor parameters in slots 19 to 32
constexpr int form_factor_count = 14;

// Gives 0 for a kind the menu does not list, such as N_t = -4. read_atom_rows() leaves the kind of
// such an atom unchanged unless the user picks an entry.
int entry_of_kind(int nt) {
  for (std::size_t k = 0; k < kind_of_entry.size(); ++k)
    if (kind_of_entry[k] == nt) return static_cast<int>(k) + 1;
  return 0;
}

// Field 0 stands for a grid the open dialog does not have, so callers can pass grids.sash without
// a test.
void enable(int field, bool on) {
  if (field != 0) gk::WDialogFieldState(field, on ? gk::FieldEnabled : gk::FieldDisabled);
}

std::string atom_label(int i) { return "Atom #" + fortran_io::fmt("(i3)", i); }

// What the dialog remembers between messages. The first slot and the loaded count are fixed when
// it opens; the atom count being edited is held by the spinner and the grid, not here. The two row
// counts let follow_atom_grid() see whether the lower grids need a new layout.
struct Atoms_View {
  int phase = 0;
  int first = 0;     // atoms before the phase
  int loaded = 0;    // Nat when the dialog opened
  bool species = false;
  // -1 matches no real count, so a layout never made differs from any number of rows wanted.
  int beta_rows = -1;  // rows of grid 1354 as last laid out
  int sash_rows = -1;
};

// The species column can be edited for phases with Jdi 3 or 4 whose bond-valence keyword is BVS.
// Elsewhere it is read-only and Spc is not read from the grid.
bool species_editable(int phase) {
  const int jdi = tlvr::at1(en::Phase_Flags, phase).Jdi;
  return (jdi == 3 || jdi == 4) && text::trimmed(tlvr::at1(en::Bond_Valence, phase).Bvs_Calc) == "BVS";
}

// The model's atom i of the phase, or a blank atom beyond those loaded.
Atom_Row model_atom(const Atoms_View& v, int i) {
  // A blank row keeps slot 0, by which sash_record() and commit_atom_rows() tell a new atom from a
  // loaded one.
  Atom_Row r;
  if (i < 1 || i > v.loaded) return r;
  r = Model_Atom_Row(v.first + i);
  return r;
}

// The number of atoms on screen, which can differ from the loaded count until OK.
int rows_shown() { return gk::WInfoGrid(grids.atoms, gk::GridRows); }

int kind_entry(int row) {
  int entry = 0;
  gk::WGridGetCellMenu(grids.atoms, kind_column, row, entry);
  return entry;
}
// Stripped and in capitals, so that " sash" typed by the user still matches the comparisons with
// "SASH".
std::string type_text(int row) {
  std::string text;
  gk::WGridGetCellString(grids.atoms, 2, row, text);
  return su::u_case(text::stripped(text));
}

// How many rows on screen need a place in the lower grids. A SASH atom counts in both form and
// sash, since it has form-factor parameters and a multipole record. One anisotropic atom and one
// SASH atom give 1, 1, 1: two rows in the beta grid and three in the multipole grid.
struct Mix {
  int aniso = 0;
  int form = 0;
  int sash = 0;
};
// Reads the grid and not the model, so kinds and types changed but not yet stored are counted; the
// rows must be filled before the call.
Mix count_rows(int rows) {
  Mix mix;
  for (int i = 1; i <= rows; ++i) {
    const int entry = kind_entry(i);
    if (entry == anisotropic_entry) ++mix.aniso;
    if (entry == form_factor_entry) {
      ++mix.form;
      if (type_text(i) == "SASH") ++mix.sash;
    }
  }
  return mix;
}

// Titles and read-only columns of grid 1354 by the mix.
void title_beta_grid(const Mix& mix) {
  const bool only_aniso = mix.form == 0;
  // Each parameter takes a value column and a box column: 14 form-factor parameters need 28
  // columns, while six betas need 12 and leave a seventh, untitled pair in the narrow layout.
  gk::WGridColumns(grids.betas, only_aniso ? 14 : 28);
  static const std::array<const char*, 6> betas = {"B11", "B22", "B33", "B12", "B13", "B23"};
  for (int k = 1; k <= (only_aniso ? 7 : 14); ++k) {
    std::string title;
    // With both kinds of atom in the grid the first six columns serve two meanings and are titled
    // "B11/F1" to "B23/F6"; from the seventh on the title is "F7" and so on.
    if (only_aniso)
      title = k <= 6 ? betas[static_cast<std::size_t>(k - 1)] : " ";
    else if (mix.aniso == 0)
      title = "F" + std::to_string(k);
    else
      title = k <= 6 ? std::string(betas[static_cast<std::size_t>(k - 1)]) + "/F" + std::to_string(k)
                     : "F" + std::to_string(k);
    gk::WGridLabelColumn(grids.betas, 2 * k - 1, title);
    gk::WGridLabelColumn(grids.betas, 2 * k, "");
  }
  if (only_aniso) {
    // The seventh pair belongs to no beta, so it is closed to typing.
    gk::WGridStateColumn(grids.betas, 13, gk::FieldReadOnly);
    gk::WGridStateColumn(grids.betas, 14, gk::FieldReadOnly);
  }
}

// Fills grid 1354 in atom order from the atoms given.
void fill_beta_grid(const std::vector<Atom_Row>& atoms, const std::vector<int>& entries, const Codeword_Counts& counts) {
  // Atoms without betas or form factors get no row, so the row number is not the atom number: if
  // atom 1 is isotropic, atom 2 anisotropic and atom 3 has form factors, atoms 2 and 3 are in rows
  // 1 and 2. read_atom_rows() counts in the same way and has to stay in step.
  int row = 0;
  const bool wide = gk::WInfoGrid(grids.betas, gk::GridColumns) > 14;
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    const int entry = entries[i];
    if (entry != anisotropic_entry && entry != form_factor_entry) continue;
    ++row;
    gk::WGridLabelRow(grids.betas, row, atom_label(static_cast<int>(i) + 1));
    const Atom_Row& a = atoms[i];
    const int first = entry == anisotropic_entry ? beta_slot : form_factor_slot;
    const int n = entry == anisotropic_entry ? 6 : form_factor_count;
    // All cells are opened first, because an earlier layout may have left read-only cells in this
    // row.
    for (int c = 1; c <= gk::WInfoGrid(grids.betas, gk::GridColumns); ++c) gk::WGridStateCell(grids.betas, c, row, gk::FieldEnabled);
    for (int k = 1; k <= n; ++k) {
      // Parameter k goes to slot 13 + k - 1 for the betas and 19 + k - 1 for the form factors, so
      // B23 (k = 6) is slot 18 and F14 is slot 32.
      const int slot = first + k - 1;
      Refine_Code_Put(grids.betas, 2 * k - 1, row, tlvr::at1(a.value, slot), Codeword_State(tlvr::at1(a.code, slot), counts),
                      value_format);
    }
    if (entry == anisotropic_entry) {
      const int from = wide ? 15 : 13;
      for (int c = from; c <= gk::WInfoGrid(grids.betas, gk::GridColumns); ++c)
        gk::WGridStateCell(grids.betas, c, row, gk::FieldReadOnly);
    }
  }
}

// The Biso cell of an anisotropic row: 0, read-only, its box cleared and read-only.
void follow_row_kind(int row) {
  const int entry = kind_entry(row);
  // The betas take the place of Biso here. read_atom_rows() relies on the same rule and stores 0
  // for value and code without reading the cell.
  if (entry == anisotropic_entry) {
    gk::WGridPutCellReal(grids.atoms, biso_column, row, 0.0f, value_format);
    gk::WGridStateCell(grids.atoms, biso_column, row, gk::FieldReadOnly);
    gk::WGridPutCellCheckBox(grids.atoms, biso_column + 1, row, 0);
    gk::WGridStateCell(grids.atoms, biso_column + 1, row, gk::FieldReadOnly);
  } else if (entry == isotropic_entry || entry == to_aniso_entry) {
    // The fourth kind still has an isotropic B of its own, so it is treated like the isotropic one
    // and its cells are opened again after a change from anisotropic.
    gk::WGridStateCell(grids.atoms, biso_column, row, gk::FieldEnabled);
    gk::WGridStateCell(grids.atoms, biso_column + 1, row, gk::FieldEnabled);
  }
}

// Grid 1355: three rows per SASH atom, their first row labelled.
void lay_out_sash_grid(int rows, int sash) {
  if (grids.sash == 0) return;
  if (sash == 0) {
    enable(grids.sash, false);
    return;
  }
  enable(grids.sash, true);
  // The k-th SASH atom has rows 3k - 2 to 3k: the second one is in rows 4 to 6. fill_sash_rows()
  // and read_sash_rows() use the same arithmetic.
  gk::WGridRows(grids.sash, 3 * sash);
  int k = 0;
  for (int i = 1; i <= rows; ++i) {
    // The same test as in count_rows(); if the two differed, k could pass the number of rows just
    // made.
    if (kind_entry(i) != form_factor_entry || type_text(i) != "SASH") continue;
    ++k;
    gk::WGridLabelRow(grids.sash, 3 * k - 2, atom_label(i));
    // Type and number of terms belong to the whole record and are entered in its first row, so
    // these columns are closed in the other two.
    for (int r = 3 * k - 1; r <= 3 * k; ++r)
      for (int c : {1, 2, 6}) gk::WGridStateCell(grids.sash, c, r, gk::FieldReadOnly);
    gk::WGridStateCell(grids.sash, 2, 3 * k - 2, gk::FieldReadOnly);
    gk::WGridStateCell(grids.sash, 7, 3 * k - 2, gk::FieldReadOnly);
  }
}

// The multipole record of the atom: its Spc numbers it among the records.
const en::Sash_Record_Type* sash_record(const Atom_Row& a) {
  if (a.slot == 0 || a.spc < 1 || a.spc > static_cast<int>(en::Sash_Records.size())) return nullptr;
  return &en::Sash_Records[static_cast<std::size_t>(a.spc - 1)];
}

// Puts a record into the three rows of the k-th SASH atom: type, frame matrix, number of terms,
// and one column of indices per term.
void fill_sash_rows(int k, const en::Sash_Record_Type& record) {
  if (grids.sash == 0) return;
  // A klj record has two indices per term and a ylmp record three, which decides below how many
  // index rows are used.
  const bool cubic = text::trimmed(record.Sash_Type) == "klj";
  const int top = 3 * k - 2;
  for (int r = 0; r < 3; ++r) {
    gk::WGridPutCellOption(grids.sash, 1, top + r, cubic ? 2 : 1);
    // Frame holds the matrix row by row: r = 1, j = 2 is element 5 and goes to column 5 of the
    // second row.
    for (int j = 0; j < 3; ++j) gk::WGridPutCellReal(grids.sash, 3 + j, top + r, record.Frame[static_cast<std::size_t>(3 * r + j)], matrix_format);
    for (int c = 1; c <= 7; ++c)
      if (c == 1 || c == 2 || c == 6 || c == 7) gk::WGridStateCell(grids.sash, c, top + r, r == 0 && c != 2 && c != 7 ? gk::FieldEnabled : gk::FieldReadOnly);
  }
  // The count is limited before it is used, so the loop below cannot index beyond the stored
  // terms.
  const int n = std::clamp(record.N_Terms, 0, en::Max_Sash_Terms);
  gk::WGridPutCellInteger(grids.sash, 6, top, n);
  // The names of the index rows: l, then j (cubic) or m, then m (spherical).
  gk::WGridPutCellString(grids.sash, 7, top, "l");
  gk::WGridPutCellString(grids.sash, 7, top + 1, cubic ? "j" : "m");
  if (!cubic) gk::WGridPutCellString(grids.sash, 7, top + 2, "m");
  // All term columns are visited, including those past n, so that unused ones become read-only.
  // Term t is in column 7 + t; a cubic record with two terms opens columns 8 and 9 in its first
  // two rows.
  for (int t = 1; t <= en::Max_Sash_Terms; ++t)
    for (int r = 0; r < 3; ++r) {
      const bool used = t <= n && (r < 2 || !cubic);
      gk::WGridStateCell(grids.sash, 7 + t, top + r, used ? gk::FieldEnabled : gk::FieldReadOnly);
      if (used) gk::WGridPutCellInteger(grids.sash, 7 + t, top + r, record.Terms[static_cast<std::size_t>(t - 1)][static_cast<std::size_t>(r)]);
    }
}

// Fills the whole dialog from the model. The atom grid comes first because the layout of the two
// others is worked out from the kinds and types shown in it.
void put_atoms(Atoms_View& v) {
  gk::WDialogSelect(grids.dialog);
  enable(grids.betas, false);
  // Both lower grids start disabled and are enabled further on if some atom needs them.
  enable(grids.sash, false);
  gk::WDialogPutInteger(count_spinner, v.loaded);
  // With no atoms there is nothing to lay out; the row counts are set to 0 so that the first
  // anisotropic or form-factor atom added triggers a layout.
  if (v.loaded == 0) {
    enable(grids.atoms, false);
    gk::WGridRows(grids.atoms, 0);
    v.beta_rows = 0;
    v.sash_rows = 0;
    return;
  }
  // One set of counts serves all the cells, since the model does not change while the grids are
  // filled.
  const Codeword_Counts counts;
  gk::WGridRows(grids.atoms, v.loaded);
  gk::WGridStateColumn(grids.atoms, species_column, gk::FieldReadOnly);
  std::vector<Atom_Row> atoms;
  std::vector<int> entries;
  for (int i = 1; i <= v.loaded; ++i) {
    const Atom_Row a = model_atom(v, i);
    gk::WGridLabelRow(grids.atoms, i, atom_label(i));
    gk::WGridPutCellString(grids.atoms, 1, i, a.label);
    gk::WGridPutCellString(grids.atoms, 2, i, a.type);
    for (int k = 1; k <= 5; ++k)
      Refine_Code_Put(grids.atoms, 2 * k + 1, i, tlvr::at1(a.value, k), Codeword_State(tlvr::at1(a.code, k), counts),
                      value_format);
    const int entry = entry_of_kind(a.nt);
    gk::WGridPutCellOption(grids.atoms, kind_column, i, entry);
    // Has to come after the menu entry is put, because it reads the kind back from the grid, and
    // after the Biso value, which it replaces by 0 for an anisotropic atom.
    follow_row_kind(i);
    if (v.species) {
      gk::WGridStateCell(grids.atoms, species_column, i, gk::FieldEnabled);
      gk::WGridPutCellInteger(grids.atoms, species_column, i, a.spc);
    }
    atoms.push_back(a);
    entries.push_back(entry);
  }
  const Mix mix = count_rows(v.loaded);
  v.beta_rows = mix.aniso + mix.form;
  if (v.beta_rows >= 1) {
    enable(grids.betas, true);
    gk::WGridRows(grids.betas, v.beta_rows);
    title_beta_grid(mix);
    fill_beta_grid(atoms, entries, counts);
  }
  v.sash_rows = mix.sash;
  lay_out_sash_grid(v.loaded, mix.sash);
  int k = 0;
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    // Counts the SASH atoms as lay_out_sash_grid() does, so that k names the rows labelled for
    // this atom.
    if (entries[i] != form_factor_entry || su::u_case(text::stripped(atoms[i].type)) != "SASH") continue;
    ++k;
    // An atom whose Spc numbers no record keeps its rows empty; k has been advanced all the same,
    // so the next atom still gets its own rows.
    if (const en::Sash_Record_Type* record = sash_record(atoms[i])) fill_sash_rows(k, *record);
  }
}

// After a change of the atom grid: the Biso cells by kind, and grids 1354
// and 1355 laid out again when the rows they need changed.
void follow_atom_grid(Atoms_View& v) {
  const int rows = rows_shown();
  for (int i = 1; i <= rows; ++i) follow_row_kind(i);
  const Mix mix = count_rows(rows);
  const int wanted = mix.aniso + mix.form;
  // The grid is laid out again when the number of rows it needs differs from the last layout. An
  // ordinary edit of a value leaves this number alone and costs no refill.
  if (wanted != v.beta_rows) {
    v.beta_rows = wanted;
    if (wanted >= 1) {
      enable(grids.betas, true);
      gk::WGridRows(grids.betas, wanted);
      // Rows may now belong to other atoms, so the old contents are cleared before the grid is
      // titled and filled.
      gk::WDialogClearField(grids.betas);
      title_beta_grid(mix);
      std::vector<Atom_Row> atoms;
      std::vector<int> entries;
      for (int i = 1; i <= rows; ++i) {
        // The kind comes from the screen, where it may just have changed, and the parameter values
        // come from the model; a row beyond the loaded atoms gives a blank atom with zeros.
        atoms.push_back(model_atom(v, i));
        entries.push_back(kind_entry(i));
      }
      fill_beta_grid(atoms, entries, Codeword_Counts());
    } else {
      enable(grids.betas, false);
    }
  }
  if (mix.sash != v.sash_rows) {
    v.sash_rows = mix.sash;
    lay_out_sash_grid(rows, mix.sash);
  }
}

void change_count(Atoms_View& v) {
  int n = 0;
  // This call drops any earlier error, so that the next one tells about this read alone.
  gk::InfoError(1);
  gk::WDialogGetInteger(count_spinner, n);
  // A count that does not read or is out of range leaves the grid as it is. read_atom_rows()
  // checks the spinner again on OK and shows the message there.
  if (gk::InfoError(1) != gk::ErrNone || n < 0 || n > max_atom_rows) return;
  const int shown = rows_shown();
  if (n > shown) {
    gk::WGridRows(grids.atoms, n);
    for (int i = shown + 1; i <= n; ++i) {
      // Columns 1 to 12 are the label, the type and the five pairs of value and box; a row added
      // starts with them empty.
      for (int c = 1; c <= 12; ++c) gk::WGridClearCell(grids.atoms, c, i);
      gk::WGridLabelRow(grids.atoms, i, atom_label(i));
      gk::WGridStateCell(grids.atoms, species_column, i, v.species ? gk::FieldEnabled : gk::FieldReadOnly);
    }
  } else if (n < shown) {
    gk::WGridRows(grids.atoms, n);
  }
  if (n == 0) {
    // In the symmetry mode dialog grids.sash is 0, and enable() passes over it.
    for (int grid : {grids.atoms, grids.betas, grids.sash}) enable(grid, false);
    v.beta_rows = 0;
    v.sash_rows = 0;
    return;
  }
  enable(grids.atoms, true);
  follow_atom_grid(v);
}

void put_state(int grid, int column, int row, std::string_view state) {
  Put_Cell_State(grid, column, row, state, value_format);
}

// Serves the buttons that refine or fix many parameters at once. It is called for every button
// pressed, and a number it does not know changes nothing. The change is made in the grids and
// reaches the model on OK.
void serve_button(int button) {
  const int rows = rows_shown();
  // A disabled beta grid can still report rows from an earlier layout, so the button code below
  // asks for its state and not just for its row count.
  const bool betas = gk::WInfoFieldState(grids.betas) == gk::FieldEnabled;
  const int beta_rows = gk::WInfoGrid(grids.betas, gk::GridRows);
  const int beta_columns = gk::WInfoGrid(grids.betas, gk::GridColumns);
  if (button == refine_positions_button)
    for (int i = 1; i <= rows; ++i)
      for (int c : {3, 5, 7}) put_state(grids.atoms, c, i, state_refined);
  // Rows with betas or form factors are passed over: the button acts on the isotropic kind and the
  // fourth kind.
  if (button == refine_biso_button)
    for (int i = 1; i <= rows; ++i) {
      const int entry = kind_entry(i);
      if (entry == isotropic_entry || entry == to_aniso_entry) put_state(grids.atoms, biso_column, i, state_refined);
    }
  if (button == refine_betas_button && betas)
    for (int r = 1; r <= beta_rows; ++r)
      for (int c = 1; c <= beta_columns; c += 2)
        if (gk::WInfoFieldState(grids.betas) == gk::FieldEnabled) put_state(grids.betas, c, r, state_refined);
  if (button == fix_all_button) {
    for (int i = 1; i <= rows; ++i)
      for (int c = 3; c <= 11; c += 2) put_state(grids.atoms, c, i, state_fixed);
    if (betas)
      for (int r = 1; r <= beta_rows; ++r)
        for (int c = 1; c <= beta_columns; c += 2) put_state(grids.betas, c, r, state_fixed);
  }
}

// Reads a value and its codeword; false when the value does not read.
bool read_pair(int grid, int column, int row, float& value, float& code) {
  gk::InfoError(1);
  gk::WGridGetCellReal(grid, column, row, value);
  if (gk::InfoError(1) != gk::ErrNone) return false;
  // The refinement box is in the column after its value. It is read after the value has passed, so
  // a refused cell leaves the code untouched.
  Codeword_From_Check(grid, column + 1, row, code);
  return true;
}

// The multipole record k (1, 2, ...) from its three rows of grid 1355, as
// the record of atom i of phase `phase`; false at the first cell refused.
bool read_sash_rows(int k, en::Sash_Record_Type& record, int i, std::string_view label, int phase, Row_Reads& r) {
  const int top = 3 * k - 2;
  int entry = 0;
  gk::WGridGetCellMenu(grids.sash, 1, top, entry);
  // Any other entry leaves the type the record came with.
  if (entry == 1) record.Sash_Type = "ylmp";
  if (entry == 2) record.Sash_Type = "klj";
  const std::string atom = Atom_Row_Name(i, label, phase);
  for (int row = 0; row < 3; ++row) {
    r.row("row " + std::to_string(row + 1) + " of the frame of " + atom);
    for (int j = 0; j < 3; ++j) r.value(grids.sash, 3 + j, top + row, record.Frame[static_cast<std::size_t>(3 * row + j)]);
  }
  int n = 0;
  r.row(atom);
  // The number of terms sets the length of the loops below, so a refused count ends the reading
  // here; the other reads are judged together by r.ok() at the end.
  if (!r.integer(grids.sash, 6, top, n, 0, en::Max_Sash_Terms)) return false;
  record.N_Terms = n;
  // Taken after the type was read from the menu, so a record just switched to klj is read with two
  // index rows.
  const bool cubic = text::trimmed(record.Sash_Type) == "klj";
  for (int row = 0; row < (cubic ? 2 : 3); ++row) {
    const std::string index = row == 0 ? "l" : row == 1 && cubic ? "j" : "m";
    r.row("index " + index + " of the multipole terms of " + atom);
    for (int t = 1; t <= n; ++t)
      r.integer(grids.sash, 7 + t, top + row, record.Terms[static_cast<std::size_t>(t - 1)][static_cast<std::size_t>(row)]);
  }
  return r.ok();
}

using Sash_Rows = std::vector<std::pair<int, en::Sash_Record_Type>>;  // row index, record

// OK, first half: every row into working copies. False, with the message
// shown, when a cell does not read.
bool read_atom_rows(const Atoms_View& v, std::vector<Atom_Row>& rows, Sash_Rows& records) {
  gk::WDialogSelect(grids.dialog);
  int nat = 0;
  gk::InfoError(1);
  gk::WDialogGetInteger(count_spinner, nat);
  if (gk::InfoError(1) != gk::ErrNone || nat < 0 || nat > max_atom_rows) {
    mb::show_error_box(Field_Refusal(count_spinner, "Number of atoms of phase " + std::to_string(v.phase), true,
                                     Number_Range{0, max_atom_rows}));
    return false;
  }
  rows.clear();
  records.clear();
  int beta_row = 0;
  for (int i = 1; i <= nat; ++i) {
    // Starting from the model's atom keeps the fields these grids do not show, such as Mag, Vek,
    // Nki and the further parameter slots.
    Atom_Row a = model_atom(v, i);
    const std::string atom = "atom " + std::to_string(i) + " of phase " + std::to_string(v.phase);
    std::string refused;
    // A value cell of the atom; a cell that does not read is refused by the
    // name of its value ("Biso of atom 2 (O1) of phase 1").
    auto value = [&](int grid, int column, int row, int slot, std::string_view name) {
      // The first refusal is kept and the remaining cells are passed over, so the message names
      // the first bad cell and not the last.
      if (!refused.empty()) return;
      if (read_pair(grid, column, row, tlvr::at1(a.value, slot), tlvr::at1(a.code, slot))) return;
      refused = Cell_Refusal(grid, column, row,
                             std::string(name) + " of atom " + std::to_string(i) + " (" + a.label + ") of phase " +
                                 std::to_string(v.phase));
    };
    std::string text;
    gk::WGridGetCellString(grids.atoms, 1, i, text);
    // The cell information asked for here is that of the label just read, so this test must
    // directly follow the read.
    if (gk::WInfoGridCell() == 0) refused = "The label of " + atom + " is blank";
    // Stripped before it is cut, so leading blanks do not use up the width of the label.
    a.label = text::cut_to(text::stripped(text), en::atom_label_width);
    gk::WGridGetCellString(grids.atoms, 2, i, text);
    if (gk::WInfoGridCell() == 0 && refused.empty()) refused = "The type of " + atom + " is blank";
    a.type = text::cut_to(text::stripped(text), en::atom_type_width);
    const int entry = kind_entry(i);
    static constexpr std::array<std::string_view, 5> value_names = {"x", "y", "z", "Biso", "Occ"};
    for (int k = 1; k <= 5; ++k) {
      // Biso is zero and fixed for an anisotropic atom, as follow_row_kind() shows it, so the
      // read-only cell is not read.
      if (k == 4 && entry == anisotropic_entry) {
        tlvr::at1(a.value, 4) = 0.0f;
        tlvr::at1(a.code, 4) = 0.0f;
        continue;
      }
      value(grids.atoms, 2 * k + 1, i, k, value_names[static_cast<std::size_t>(k - 1)]);
    }
    if (refused.empty() && v.species) {
      gk::InfoError(1);
      gk::WGridGetCellInteger(grids.atoms, species_column, i, a.spc);
      if (gk::InfoError(1) != gk::ErrNone)
        refused = Cell_Refusal(grids.atoms, species_column, i, "The species of " + atom, true);
    }
    // No choice keeps a kind the list does not hold (0 for a new atom).
    if (entry >= 1) a.nt = kind_of_entry[static_cast<std::size_t>(entry - 1)];
    if (refused.empty() && (entry == anisotropic_entry || entry == form_factor_entry)) {
      // Advances for the same atoms as fill_beta_grid() does; a different condition would read the
      // parameters of one atom into another.
      ++beta_row;
      const int first = entry == anisotropic_entry ? beta_slot : form_factor_slot;
      const int n = entry == anisotropic_entry ? 6 : form_factor_count;
      static constexpr std::array<std::string_view, 6> beta_names = {"B11", "B22", "B33", "B12", "B13", "B23"};
      for (int k = 1; k <= n; ++k)
        value(grids.betas, 2 * k - 1, beta_row, first + k - 1,
              entry == anisotropic_entry ? std::string(beta_names[static_cast<std::size_t>(k - 1)])
                                         : "Form-factor coefficient " + std::to_string(k));
    }
    // One message per attempt. The caller gets false and stores nothing, so rows may be left
    // partly filled.
    if (!refused.empty()) {
      mb::show_error_box(refused);
      return false;
    }
    rows.push_back(a);
  }
  // The SASH records, numbered over all phases as the writer numbers them.
  int k = 0;
  // The symmetry mode dialog has no multipole grid; its list of records stays empty and the stored
  // records are not touched.
  for (std::size_t i = 0; i < rows.size() && grids.sash != 0; ++i) {
    if (std::abs(rows[i].nt) != 4 || su::u_case(text::stripped(rows[i].type)) != "SASH") continue;
    ++k;
    en::Sash_Record_Type record;
    // An existing record is copied first, so whatever the grid does not give back keeps its stored
    // value. A new atom starts from a default record.
    if (const en::Sash_Record_Type* old = sash_record(rows[i])) record = *old;
    Row_Reads r;
    if (!read_sash_rows(k, record, static_cast<int>(i) + 1, rows[i].label, v.phase, r)) {
      mb::show_error_box(r.refused());
      return false;
    }
    // The row index is kept with the record, because k counts SASH atoms and not atoms: with one
    // isotropic atom before it, the first SASH atom has index 1.
    records.emplace_back(static_cast<int>(i), record);
  }
  return true;
}

// OK, second half: the phase's block takes its new size, then the rows go
// in. False, with the message shown, when the atoms do not fit.
bool commit_atom_rows(const Atoms_View& v, const std::vector<Atom_Row>& rows, const Sash_Rows& records) {
  const int nat = static_cast<int>(rows.size());
  // Room is made first: it can fail, and the rows must go into a block that already has its new
  // size.
  if (!Make_Room_For_Atoms(v.phase, nat)) return false;
  for (int i = 1; i <= nat; ++i) Store_Atom_Row(v.first + i, rows[static_cast<std::size_t>(i - 1)]);
  en::Atom_Parameters_Type& A = en::Atom_Parameters;
  // A SASH atom owns the record its Spc numbers; a new one is put among the
  // records in the order of the atoms of all phases.
  for (const auto& [index, record] : records) {
    // The index is zero-based and slots start at 1: with 10 atoms before the phase, index 0 is
    // slot 11.
    const int slot = v.first + index + 1;
    // A reference into the model, so the assignment at the end of the loop numbers the stored atom
    // itself.
    int& spc = tlvr::at1(A.Spc, slot);
    // The slot test keeps a new atom from overwriting a record that belongs to another, whatever
    // number its species cell holds.
    if (spc >= 1 && spc <= static_cast<int>(en::Sash_Records.size()) && rows[static_cast<std::size_t>(index)].slot != 0) {
      en::Sash_Records[static_cast<std::size_t>(spc - 1)] = record;
      continue;
    }
    // The records of the SASH atoms before this one, over all phases.
    int before = 0;
    for (int s = 1; s < slot; ++s)
      if (std::abs(tlvr::at1(A.N_t, s)) == 4 && su::u_case(text::stripped(tlvr::at1(A.Atom_Type, s))) == "SASH" &&
          tlvr::at1(A.Spc, s) >= 1)
        before = std::max(before, tlvr::at1(A.Spc, s));
    // Inserting at position `before` makes this record number before + 1. If the atoms ahead use
    // records 1 and 2, the new one becomes 3 and the old 3 becomes 4, so the later SASH atoms must
    // be renumbered below.
    en::Sash_Records.insert(en::Sash_Records.begin() + before, record);
    // The atoms before a phase one past the last are the atoms of all phases.
    const int total = Atoms_Before(Phase_Count() + 1);
    for (int s = 1; s <= total; ++s)
      if (s != slot && std::abs(tlvr::at1(A.N_t, s)) == 4 &&
          su::u_case(text::stripped(tlvr::at1(A.Atom_Type, s))) == "SASH" && tlvr::at1(A.Spc, s) > before)
        ++tlvr::at1(A.Spc, s);
    // Set after the renumbering. The records come in row order, so the next new atom already finds
    // this number when it looks for the highest one before it.
    spc = before + 1;
  }
  return true;
}

// A change in the atom grids or the atom count; false when the change was
// in none of them.
bool serve_atom_change(Atoms_View& v, const gk::Win_Message& m) {
  if (m.value1 == grids.atoms) {
    // Columns 2 to 12 can hold a refinement code to follow; a change of label, kind or species
    // needs just the layout check below.
    if (m.x >= 2 && m.x <= 12) Refine_Code_Get(m, 2, value_format);
    follow_atom_grid(v);
  } else if (m.value1 == grids.betas) {
    Refine_Code_Get(m, 2, value_format);
  } else if (m.value1 == count_spinner) {
    change_count(v);
  } else {
    return false;
  }
  return true;
}

// Loads the atom dialog of these grids for the phase, titled and filled.
Atoms_View open_atoms(const Atom_Grid_Ids& ids, int phase, const std::string& title) {
  // Must come first, since every helper called from here works on the grids named in it.
  grids = ids;
  Atoms_View v;
  v.phase = phase;
  v.first = Atoms_Before(phase);
  // A negative atom count is taken as none.
  v.loaded = std::max(0, tlvr::at1(en::Phase_Flags, phase).Nat);
  v.species = species_editable(phase);
  gk::WDialogLoad(grids.dialog);
  gk::WDialogSelect(grids.dialog);
  gk::WDialogRangeInteger(count_spinner, 0, max_atom_rows);
  gk::WDialogColour(count_spinner, -1, gk::IRGB(255, 255, 0));
  gk::WDialogTitle(title + "Phase " + fortran_io::fmt("(i4)", phase));
  put_atoms(v);
  return v;
}

bool store_atoms(const Atoms_View& v) {
  std::vector<Atom_Row> rows;
  Sash_Rows records;
  // The commit runs only if every row has been read.
  return read_atom_rows(v, rows, records) && commit_atom_rows(v, rows, records);
}

}  // namespace

// Copies everything an atom slot holds. The slot is not checked here, so the caller must pass a
// valid one, as model_atom() does by its test against the loaded count.
Atom_Row Model_Atom_Row(int slot) {
  const en::Atom_Parameters_Type& A = en::Atom_Parameters;
  Atom_Row r;
  r.slot = slot;
  r.label = tlvr::at1(A.Atom_Label, slot);
  r.type = tlvr::at1(A.Atom_Type, slot);
  for (int k = 1; k <= en::Atom_Parameter_Slots; ++k) {
    r.v(k) = A.Atom_Value(slot, k);
    r.c(k) = A.Atom_Code(slot, k);
  }
  r.nt = tlvr::at1(A.N_t, slot);
  r.spc = tlvr::at1(A.Spc, slot);
  r.mag = tlvr::at1(A.Mag, slot);
  r.vek = tlvr::at1(A.Vek, slot);
  r.nki = tlvr::at1(A.Nki, slot);
  r.dep = tlvr::at1(A.Dep, slot);
  r.dvek = tlvr::at1(A.Dvek, slot);
  return r;
}

// The counterpart of Model_Atom_Row(): a field added to Atom_Row needs a line in both, or it is
// lost when a dialog stores its rows.
void Store_Atom_Row(int slot, const Atom_Row& a) {
  en::Atom_Parameters_Type& A = en::Atom_Parameters;
  tlvr::at1(A.Atom_Label, slot) = a.label;
  tlvr::at1(A.Atom_Type, slot) = a.type;
  for (int s = 1; s <= en::Atom_Parameter_Slots; ++s) {
    A.Atom_Value(slot, s) = tlvr::at1(a.value, s);
    A.Atom_Code(slot, s) = tlvr::at1(a.code, s);
  }
  tlvr::at1(A.N_t, slot) = a.nt;
  tlvr::at1(A.Spc, slot) = a.spc;
  tlvr::at1(A.Mag, slot) = a.mag;
  tlvr::at1(A.Vek, slot) = a.vek;
  tlvr::at1(A.Nki, slot) = a.nki;
  tlvr::at1(A.Dep, slot) = a.dep;
  tlvr::at1(A.Dvek, slot) = a.dvek;
}

bool Make_Room_For_Atoms(int phase, int nat) {
  // The limit applies to the sum over all phases: 300 atoms before, 500 here and 100 after would
  // need 900 slots. The test comes before the resize, so a refusal leaves the model as it was.
  const int first = Atoms_Before(phase);
  int after = 0;
  for (int ph = phase + 1; ph <= Phase_Count(); ++ph) after += std::max(0, tlvr::at1(en::Phase_Flags, ph).Nat);
  if (first + nat + after > en::Max_Atoms) {
    mb::show_error_box("The atoms of all phases would need " + std::to_string(first + nat + after) +
                       " atom slots; the control file holds at most " + std::to_string(en::Max_Atoms));
    return false;
  }
  // From here on the phase has nat slots after those of the earlier phases; the caller still has
  // to fill them.
  if (en::Resize_Phase_Atoms(phase, nat) != en::Phase_Edit_Status::done) {
    mb::show_error_box("The atoms of phase " + std::to_string(phase) + " could not be stored");
    return false;
  }
  return true;
}

// Opens the dialog on one phase and works on the grids until Cancel, or until an OK whose rows can
// all be stored. A phase number out of range returns before anything is loaded.
void Nuclear_Atoms_Dialog(int phase) {
  if (phase < 1 || phase > Phase_Count()) return;
  Atoms_View v = open_atoms(nuclear_grids, phase, "Atoms Information: ");
  gk::WDialogSelect(grids.dialog);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  gk::WMessageEnable(gk::FieldChanged, 1);
  Serve_Dialog(grids.dialog, [&](int kind, const gk::Win_Message& m) {
    if (kind == gk::FieldChanged) {
      serve_atom_change(v, m);
    } else if (kind == gk::PushButton) {
      serve_button(m.value1);
      if (m.value1 == help_command) gk::WHelpFile(std::string(text::trimmed(Settings.help_folder)) + "dialog_refphaatm1.htm");
      if (m.value1 == gk::IdCancel) return false;
      // If a cell is refused or the atoms do not fit, the handler goes on to return true, and the
      // dialog stays open with the entries of the user.
      if (m.value1 == gk::IdOk && store_atoms(v)) return false;
    }
    return true;
  });
  gk::WDialogUnload(grids.dialog);
  // The refinement dialog becomes the current one again, so later field calls do not address the
  // dialog just unloaded.
  gk::WDialogSelect(refinement_dialog);
}

// ------------------------------------------------------ symmetry modes
namespace {

constexpr int vector_count_spinner = 1062;
constexpr int mode_count_spinner = 1061;
constexpr int vector_grid = 1065;
constexpr int mode_grid = 1066;
constexpr int refine_modes_button = 1060;
constexpr int fix_modes_button = 1063;
// Limits both the number of mode vectors and the number of amplitudes.
constexpr int max_mode_rows = 500;
const std::string mode_format = "(f11.6)";

std::string numbered(const std::string& word, int i) { return word + fortran_io::fmt("(i3)", i); }

// The phase's polarisation vectors, as many as it holds.
std::vector<en::Mode_Vector_Type> phase_vectors(int phase) {
  const auto& table = en::Symmetry_Modes.Vector_Modes;
  if (phase < 1 || static_cast<std::size_t>(phase) > table.size()) return {};
  std::vector<en::Mode_Vector_Type> v = tlvr::at1(table, phase);
  const int n = std::max(0, tlvr::at1(en::Symmetry_Modes.Phase, phase).N_vector_modes);
  // The stored list can be longer than the count in use, because store_mode_atoms() never shortens
  // it.
  if (static_cast<int>(v.size()) > n) v.resize(static_cast<std::size_t>(n));
  return v;
}

// The working copy of one amplitude, held until the whole dialog has been read.
struct Mode_Row {
  std::string name;
  float value = 0.0f, code = 0.0f;
  int flag = 0;
};

void put_mode_grids(int phase, Loaded_Cells& cells) {
  gk::WDialogSelect(mode_atoms_dialog);
  enable(vector_grid, true);
  enable(mode_grid, true);
  const std::vector<en::Mode_Vector_Type> vectors = phase_vectors(phase);
  gk::WDialogPutInteger(vector_count_spinner, static_cast<int>(vectors.size()));
  for (int i = 1; i <= static_cast<int>(vectors.size()); ++i) {
    const en::Mode_Vector_Type& m = tlvr::at1(vectors, i);
    gk::WGridLabelRow(vector_grid, i, numbered("Vector #", i));
    gk::WGridPutCellInteger(vector_grid, 1, i, m.Nm);
    gk::WGridPutCellString(vector_grid, 2, i, std::string(text::trimmed(m.Atm)));
    gk::WGridPutCellString(vector_grid, 3, i, std::string(text::trimmed(m.Irrep)));
    const std::array<float, 4> values = {m.Vx, m.Vy, m.Vz, m.Coeff};
    for (int c = 0; c < 4; ++c) {
      gk::WGridPutCellReal(vector_grid, 4 + c, i, values[static_cast<std::size_t>(c)], mode_format);
      // The value cells are noted as they are loaded, and store_mode_atoms() passes the notes to
      // its reader on OK.
      cells.note(vector_grid, 4 + c, i);
    }
  }
  const en::Phase_Modes_Type& modes = tlvr::at1(en::Symmetry_Modes.Phase, phase);
  const int n = std::clamp(modes.N_Amplitudes, 0, max_mode_rows);
  gk::WDialogPutInteger(mode_count_spinner, n);
  const Codeword_Counts counts;
  for (int k = 1; k <= n; ++k) {
    // The amplitudes are kept as profile parameters of the first pattern, mode k in the slot k
    // places after First_Free_Slot_Default.
    const int slot = en::First_Free_Slot_Default + k;
    gk::WGridLabelRow(mode_grid, k, numbered("Mode #", k));
    // The list of names may be shorter than the number of modes; the name of the profile parameter
    // then stands in.
    const std::string name = k <= static_cast<int>(modes.Amplitude_Name.size())
                                 ? tlvr::at1(modes.Amplitude_Name, k)
                                 : en::Profile_Parameters.Profile_Parameter_Name(phase, slot);
    gk::WGridPutCellString(mode_grid, 1, k, std::string(text::trimmed(name)));
    Refine_Code_Put(mode_grid, 2, k, en::Profile_Parameters.Profile_Value(phase, slot, 1),
                    Codeword_State(en::Profile_Parameters.Profile_Code(phase, slot, 1), counts), mode_format);
    cells.note(mode_grid, 2, k);
    gk::WGridPutCellInteger(mode_grid, 4, k, tlvr::at1(modes.Amplitude_Flags, k));
  }
}

// Any change of the amplitudes: each shown by its box, refined or fixed.
void follow_mode_boxes() {
  int n = 0;
  if (!Read_Count(mode_count_spinner, 0, max_mode_rows, n)) return;
  for (int k = 1; k <= n; ++k) {
    int checked = 0;
    gk::WGridGetCellCheckBox(mode_grid, 3, k, checked);
    Put_Cell_State(mode_grid, 2, k, checked != 0 ? state_refined : state_fixed, mode_format);
  }
}

// OK: the atoms, the vectors and the modes into working copies, stored
// only when all of them read.
bool store_mode_atoms(const Atoms_View& v, const Loaded_Cells& cells) {
  std::vector<Atom_Row> rows;
  Sash_Rows records;
  if (!read_atom_rows(v, rows, records)) return false;
  gk::WDialogSelect(mode_atoms_dialog);
  int nv = 0;
  // The stored vectors are the starting point, so a vector that stays keeps any field the grid
  // does not show. The resize below cuts the list or adds default vectors.
  std::vector<en::Mode_Vector_Type> vectors = phase_vectors(v.phase);
  Row_Reads r(&cells);
  const std::string phase = " of phase " + std::to_string(v.phase);
  if (!Read_Count(vector_count_spinner, 0, max_mode_rows, nv))
    r.refuse(Field_Refusal(vector_count_spinner, "Number of mode vectors" + phase, true, Number_Range{0, max_mode_rows}));
  vectors.resize(static_cast<std::size_t>(std::max(nv, 0)));
  for (int i = 1; r.ok() && i <= nv; ++i) {
    en::Mode_Vector_Type& m = tlvr::at1(vectors, i);
    std::array<float, 4> values = {m.Vx, m.Vy, m.Vz, m.Coeff};
    r.row("vector " + std::to_string(i) + phase);
    r.integer(vector_grid, 1, i, m.Nm, -999999, 999999);
    r.text(vector_grid, 2, i, m.Atm, en::atom_label_width);
    r.text(vector_grid, 3, i, m.Irrep, 12);
    for (int c = 0; c < 4; ++c) r.value(vector_grid, 4 + c, i, values[static_cast<std::size_t>(c)]);
    // The four numbers were read into a local array to share one loop, and go back into their
    // named fields here.
    m.Vx = values[0], m.Vy = values[1], m.Vz = values[2], m.Coeff = values[3];
  }
  int nm = 0;
  if (r.ok() && !Read_Count(mode_count_spinner, 0, max_mode_rows, nm))
    r.refuse(Field_Refusal(mode_count_spinner, "Number of mode amplitudes" + phase, true, Number_Range{0, max_mode_rows}));
  std::vector<Mode_Row> modes;
  for (int k = 1; r.ok() && k <= nm; ++k) {
    const int slot = en::First_Free_Slot_Default + k;
    // Value and code start from the profile slot, where put_mode_grids() took them from.
    Mode_Row m{"", en::Profile_Parameters.Profile_Value(v.phase, slot, 1),
               en::Profile_Parameters.Profile_Code(v.phase, slot, 1), 0};
    r.row("mode " + std::to_string(k) + phase);
    // Once the name has been read it is added to the row's description, so a later refusal can say
    // which mode it means.
    if (r.text(mode_grid, 1, k, m.name, 14)) r.row("mode " + std::to_string(k) + " (" + m.name + ")" + phase);
    r.pair(mode_grid, 2, k, m.value, m.code);
    r.integer(mode_grid, 4, k, m.flag, -1, 2);
    modes.push_back(m);
  }
  // The last point at which a cell can be refused; the model is still unchanged.
  if (!r.ok()) {
    mb::show_error_box(r.refused());
    return false;
  }
  // The atoms are stored first because this step can still fail for lack of slots; the vectors and
  // modes then stay as they were.
  if (!commit_atom_rows(v, rows, records)) return false;
  // The vectors: the table holds a row of vectors per phase and grows for
  // the phase edited.
  auto& table = en::Symmetry_Modes.Vector_Modes;
  if (table.size() < static_cast<std::size_t>(v.phase)) table.resize(static_cast<std::size_t>(v.phase));
  std::vector<en::Mode_Vector_Type>& held = tlvr::at1(table, v.phase);
  // The list grows but is not cut. With 5 vectors held and 3 kept, the first three are
  // overwritten, N_vector_modes becomes 3 and phase_vectors() returns three.
  if (held.size() < vectors.size()) held.resize(vectors.size());
  std::copy(vectors.begin(), vectors.end(), held.begin());
  en::Phase_Modes_Type& pm = tlvr::at1(en::Symmetry_Modes.Phase, v.phase);
  // Has to run before N_Amplitudes and Furth are overwritten below, since the larger of the two
  // old counts tells how far the former amplitudes reached.
  Drop_Further_Codewords(v.phase, nm, std::max(pm.N_Amplitudes, tlvr::at1(en::Phase_Flags, v.phase).Furth));
  pm.N_vector_modes = nv;
  pm.N_Amplitudes = nm;
  pm.Amplitude_Name.resize(static_cast<std::size_t>(nm));
  pm.Amplitude_value.resize(static_cast<std::size_t>(nm));
  pm.Refinement_code.resize(static_cast<std::size_t>(nm));
  for (int k = 1; k <= nm; ++k) {
    const Mode_Row& r = modes[static_cast<std::size_t>(k - 1)];
    const int slot = en::First_Free_Slot_Default + k;
    // Each amplitude is stored twice, in the mode tables and in its profile slot, and both must
    // hold the same name, value and code.
    tlvr::at1(pm.Amplitude_Name, k) = r.name;
    tlvr::at1(pm.Amplitude_value, k) = r.value;
    tlvr::at1(pm.Refinement_code, k) = r.code;
    // The flag table has a fixed size, so the index is checked before the write.
    if (k <= en::Max_Amplitude_Flags) tlvr::at1(pm.Amplitude_Flags, k) = r.flag;
    en::Profile_Parameters.Profile_Value(v.phase, slot, 1) = r.value;
    en::Profile_Parameters.Profile_Code(v.phase, slot, 1) = r.code;
    en::Profile_Parameters.Profile_Parameter_Name(v.phase, slot) = r.name;
  }
  en::Symmetry_Modes.Modes_Present = true;
  // Furth and N_Amplitudes both count the amplitudes and are set to the same number.
  tlvr::at1(en::Phase_Flags, v.phase).Furth = nm;
  // The first free profile slot of the edited phase only, as the reader sets it.
  tlvr::at1(en::Profile_Parameters.First_Free_Slot, v.phase) = en::First_Free_Slot_Default + nm;
  return true;
}

}  // namespace

void Symmetry_Mode_Atoms_Dialog(int phase) {
  if (phase < 1 || phase > Phase_Count()) return;
  Atoms_View v = open_atoms(mode_grids, phase, "Atoms Information (Symmetry Modes): ");
  Loaded_Cells cells;
  put_mode_grids(phase, cells);
  gk::WDialogSelect(mode_atoms_dialog);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  gk::WMessageEnable(gk::FieldChanged, 1);
  Serve_Dialog(mode_atoms_dialog, [&](int kind, const gk::Win_Message& m) {
    if (kind == gk::FieldChanged) {
      // The atom grids and the count get the message first; a change in none of them is looked at
      // here and followed if it came from the mode grid.
      if (!serve_atom_change(v, m) && m.value1 == mode_grid) follow_mode_boxes();
    } else if (kind == gk::PushButton) {
      serve_button(m.value1);
      if (m.value1 == refine_modes_button || m.value1 == fix_modes_button) {
        int n = 0;
        // The button acts when the count reads, and on that many rows of the value column.
        if (Read_Count(mode_count_spinner, 0, max_mode_rows, n))
          Put_Grid_State(mode_grid, n, 2, 2, 1, m.value1 == refine_modes_button ? state_refined : state_fixed,
                         mode_format);
      }
      // A help request does nothing here.
      if (m.value1 == gk::IdCancel) return false;
      if (m.value1 == gk::IdOk && store_mode_atoms(v, cells)) return false;
    }
    return true;
  });
  gk::WDialogUnload(mode_atoms_dialog);
  gk::WDialogSelect(refinement_dialog);
  // Done last, so that the helpers find the nuclear grids as they do at program start.
  grids = nuclear_grids;
}

}  // namespace tlvr::editor
