// The nuclear atoms of a phase in three grids: positions, B and occupancy
// with their refinement codes, the kind of thermal factor and the species;
// the anisotropic betas or the form-factor parameters of the atoms that have
// them; the multipole records of the SASH atoms.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "morvet_atom_rows.h"
#include "morvet_dialogs.h"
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

constexpr int count_spinner = 1356;
constexpr int atom_grid = 1353;
constexpr int beta_grid = 1354;
constexpr int sash_grid = 1355;
constexpr int refine_positions_button = 1269;
constexpr int refine_biso_button = 1509;
constexpr int refine_betas_button = 1510;
constexpr int fix_all_button = 1343;
constexpr int max_atom_rows = 500;
constexpr int kind_column = 13;
constexpr int species_column = 14;
constexpr int biso_column = 9;
const std::string value_format = "(f10.5)";
const std::string matrix_format = "(f8.4)";

// The kinds of thermal factor of column 13, entry 1 to 4, and N_t.
constexpr std::array<int, 4> kind_of_entry = {0, 2, 4, -2};
constexpr int isotropic_entry = 1;
constexpr int anisotropic_entry = 2;
constexpr int form_factor_entry = 3;
constexpr int to_aniso_entry = 4;
constexpr int beta_slot = 13;         // beta11 .. beta23 in slots 13 to 18
constexpr int form_factor_slot = 19;  // the 14 form-factor parameters in slots 19 to 32
constexpr int form_factor_count = 14;

int entry_of_kind(int nt) {
  for (std::size_t k = 0; k < kind_of_entry.size(); ++k)
    if (kind_of_entry[k] == nt) return static_cast<int>(k) + 1;
  return 0;
}

void enable(int field, bool on) { gk::WDialogFieldState(field, on ? gk::FieldEnabled : gk::FieldDisabled); }

std::string atom_label(int i) { return "Atom #" + fortran_io::fmt("(i3)", i); }

struct Atoms_View {
  int phase = 0;
  int first = 0;     // atoms before the phase
  int loaded = 0;    // Nat when the dialog opened
  bool species = false;
  int beta_rows = -1;  // rows of grid 1354 as last laid out
  int sash_rows = -1;
};

bool species_editable(int phase) {
  const int jdi = tlvr::at1(en::Phase_Flags, phase).Jdi;
  return (jdi == 3 || jdi == 4) && text::trimmed(tlvr::at1(en::Bond_Valence, phase).Bvs_Calc) == "BVS";
}

// The model's atom i of the phase, or a blank atom beyond those loaded.
Atom_Row model_atom(const Atoms_View& v, int i) {
  Atom_Row r;
  if (i < 1 || i > v.loaded) return r;
  r = Model_Atom_Row(v.first + i);
  return r;
}

int rows_shown() { return gk::WInfoGrid(atom_grid, gk::GridRows); }

int kind_entry(int row) {
  int entry = 0;
  gk::WGridGetCellMenu(atom_grid, kind_column, row, entry);
  return entry;
}
std::string type_text(int row) {
  std::string text;
  gk::WGridGetCellString(atom_grid, 2, row, text);
  return su::u_case(text::stripped(text));
}

struct Mix {
  int aniso = 0;
  int form = 0;
  int sash = 0;
};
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
  gk::WGridColumns(beta_grid, only_aniso ? 14 : 28);
  static const std::array<const char*, 6> betas = {"B11", "B22", "B33", "B12", "B13", "B23"};
  for (int k = 1; k <= (only_aniso ? 7 : 14); ++k) {
    std::string title;
    if (only_aniso)
      title = k <= 6 ? betas[static_cast<std::size_t>(k - 1)] : " ";
    else if (mix.aniso == 0)
      title = "F" + std::to_string(k);
    else
      title = k <= 6 ? std::string(betas[static_cast<std::size_t>(k - 1)]) + "/F" + std::to_string(k)
                     : "F" + std::to_string(k);
    gk::WGridLabelColumn(beta_grid, 2 * k - 1, title);
    gk::WGridLabelColumn(beta_grid, 2 * k, "");
  }
  if (only_aniso) {
    gk::WGridStateColumn(beta_grid, 13, gk::FieldReadOnly);
    gk::WGridStateColumn(beta_grid, 14, gk::FieldReadOnly);
  }
}

// Fills grid 1354 in atom order from the atoms given.
void fill_beta_grid(const std::vector<Atom_Row>& atoms, const std::vector<int>& entries, const Codeword_Counts& counts) {
  int row = 0;
  const bool wide = gk::WInfoGrid(beta_grid, gk::GridColumns) > 14;
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    const int entry = entries[i];
    if (entry != anisotropic_entry && entry != form_factor_entry) continue;
    ++row;
    gk::WGridLabelRow(beta_grid, row, atom_label(static_cast<int>(i) + 1));
    const Atom_Row& a = atoms[i];
    const int first = entry == anisotropic_entry ? beta_slot : form_factor_slot;
    const int n = entry == anisotropic_entry ? 6 : form_factor_count;
    for (int c = 1; c <= gk::WInfoGrid(beta_grid, gk::GridColumns); ++c) gk::WGridStateCell(beta_grid, c, row, gk::FieldEnabled);
    for (int k = 1; k <= n; ++k) {
      const int slot = first + k - 1;
      Refine_Code_Put(beta_grid, 2 * k - 1, row, tlvr::at1(a.value, slot), Codeword_State(tlvr::at1(a.code, slot), counts),
                      value_format);
    }
    if (entry == anisotropic_entry) {
      const int from = wide ? 15 : 13;
      for (int c = from; c <= gk::WInfoGrid(beta_grid, gk::GridColumns); ++c)
        gk::WGridStateCell(beta_grid, c, row, gk::FieldReadOnly);
    }
  }
}

// The Biso cell of an anisotropic row: 0, read-only, its box cleared and read-only.
void follow_row_kind(int row) {
  const int entry = kind_entry(row);
  if (entry == anisotropic_entry) {
    gk::WGridPutCellReal(atom_grid, biso_column, row, 0.0f, value_format);
    gk::WGridStateCell(atom_grid, biso_column, row, gk::FieldReadOnly);
    gk::WGridPutCellCheckBox(atom_grid, biso_column + 1, row, 0);
    gk::WGridStateCell(atom_grid, biso_column + 1, row, gk::FieldReadOnly);
  } else if (entry == isotropic_entry || entry == to_aniso_entry) {
    gk::WGridStateCell(atom_grid, biso_column, row, gk::FieldEnabled);
    gk::WGridStateCell(atom_grid, biso_column + 1, row, gk::FieldEnabled);
  }
}

// Grid 1355: three rows per SASH atom, their first row labelled.
void lay_out_sash_grid(int rows, int sash) {
  if (sash == 0) {
    enable(sash_grid, false);
    return;
  }
  enable(sash_grid, true);
  gk::WGridRows(sash_grid, 3 * sash);
  int k = 0;
  for (int i = 1; i <= rows; ++i) {
    if (kind_entry(i) != form_factor_entry || type_text(i) != "SASH") continue;
    ++k;
    gk::WGridLabelRow(sash_grid, 3 * k - 2, atom_label(i));
    for (int r = 3 * k - 1; r <= 3 * k; ++r)
      for (int c : {1, 2, 6}) gk::WGridStateCell(sash_grid, c, r, gk::FieldReadOnly);
    gk::WGridStateCell(sash_grid, 2, 3 * k - 2, gk::FieldReadOnly);
    gk::WGridStateCell(sash_grid, 7, 3 * k - 2, gk::FieldReadOnly);
  }
}

// The multipole record of the atom: its Spc numbers it among the records.
const en::Sash_Record_Type* sash_record(const Atom_Row& a) {
  if (a.slot == 0 || a.spc < 1 || a.spc > static_cast<int>(en::Sash_Records.size())) return nullptr;
  return &en::Sash_Records[static_cast<std::size_t>(a.spc - 1)];
}

void fill_sash_rows(int k, const en::Sash_Record_Type& record) {
  const bool cubic = text::trimmed(record.Sash_Type) == "klj";
  const int top = 3 * k - 2;
  for (int r = 0; r < 3; ++r) {
    gk::WGridPutCellOption(sash_grid, 1, top + r, cubic ? 2 : 1);
    for (int j = 0; j < 3; ++j) gk::WGridPutCellReal(sash_grid, 3 + j, top + r, record.Frame[static_cast<std::size_t>(3 * r + j)], matrix_format);
    for (int c = 1; c <= 7; ++c)
      if (c == 1 || c == 2 || c == 6 || c == 7) gk::WGridStateCell(sash_grid, c, top + r, r == 0 && c != 2 && c != 7 ? gk::FieldEnabled : gk::FieldReadOnly);
  }
  const int n = std::clamp(record.N_Terms, 0, en::Max_Sash_Terms);
  gk::WGridPutCellInteger(sash_grid, 6, top, n);
  // The names of the index rows: l, then j (cubic) or m, then m (spherical).
  gk::WGridPutCellString(sash_grid, 7, top, "l");
  gk::WGridPutCellString(sash_grid, 7, top + 1, cubic ? "j" : "m");
  if (!cubic) gk::WGridPutCellString(sash_grid, 7, top + 2, "m");
  for (int t = 1; t <= en::Max_Sash_Terms; ++t)
    for (int r = 0; r < 3; ++r) {
      const bool used = t <= n && (r < 2 || !cubic);
      gk::WGridStateCell(sash_grid, 7 + t, top + r, used ? gk::FieldEnabled : gk::FieldReadOnly);
      if (used) gk::WGridPutCellInteger(sash_grid, 7 + t, top + r, record.Terms[static_cast<std::size_t>(t - 1)][static_cast<std::size_t>(r)]);
    }
}

void put_atoms(Atoms_View& v) {
  gk::WDialogSelect(atoms_dialog);
  enable(beta_grid, false);
  enable(sash_grid, false);
  gk::WDialogPutInteger(count_spinner, v.loaded);
  if (v.loaded == 0) {
    enable(atom_grid, false);
    gk::WGridRows(atom_grid, 0);
    v.beta_rows = 0;
    v.sash_rows = 0;
    return;
  }
  const Codeword_Counts counts;
  gk::WGridRows(atom_grid, v.loaded);
  gk::WGridStateColumn(atom_grid, species_column, gk::FieldReadOnly);
  std::vector<Atom_Row> atoms;
  std::vector<int> entries;
  for (int i = 1; i <= v.loaded; ++i) {
    const Atom_Row a = model_atom(v, i);
    gk::WGridLabelRow(atom_grid, i, atom_label(i));
    gk::WGridPutCellString(atom_grid, 1, i, a.label);
    gk::WGridPutCellString(atom_grid, 2, i, a.type);
    for (int k = 1; k <= 5; ++k)
      Refine_Code_Put(atom_grid, 2 * k + 1, i, tlvr::at1(a.value, k), Codeword_State(tlvr::at1(a.code, k), counts),
                      value_format);
    const int entry = entry_of_kind(a.nt);
    gk::WGridPutCellOption(atom_grid, kind_column, i, entry);
    follow_row_kind(i);
    if (v.species) {
      gk::WGridStateCell(atom_grid, species_column, i, gk::FieldEnabled);
      gk::WGridPutCellInteger(atom_grid, species_column, i, a.spc);
    }
    atoms.push_back(a);
    entries.push_back(entry);
  }
  const Mix mix = count_rows(v.loaded);
  v.beta_rows = mix.aniso + mix.form;
  if (v.beta_rows >= 1) {
    enable(beta_grid, true);
    gk::WGridRows(beta_grid, v.beta_rows);
    title_beta_grid(mix);
    fill_beta_grid(atoms, entries, counts);
  }
  v.sash_rows = mix.sash;
  lay_out_sash_grid(v.loaded, mix.sash);
  int k = 0;
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    if (entries[i] != form_factor_entry || su::u_case(text::stripped(atoms[i].type)) != "SASH") continue;
    ++k;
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
  if (wanted != v.beta_rows) {
    v.beta_rows = wanted;
    if (wanted >= 1) {
      enable(beta_grid, true);
      gk::WGridRows(beta_grid, wanted);
      gk::WDialogClearField(beta_grid);
      title_beta_grid(mix);
      std::vector<Atom_Row> atoms;
      std::vector<int> entries;
      for (int i = 1; i <= rows; ++i) {
        atoms.push_back(model_atom(v, i));
        entries.push_back(kind_entry(i));
      }
      fill_beta_grid(atoms, entries, Codeword_Counts());
    } else {
      enable(beta_grid, false);
    }
  }
  if (mix.sash != v.sash_rows) {
    v.sash_rows = mix.sash;
    lay_out_sash_grid(rows, mix.sash);
  }
}

void change_count(Atoms_View& v) {
  int n = 0;
  gk::InfoError(1);
  gk::WDialogGetInteger(count_spinner, n);
  if (gk::InfoError(1) != gk::ErrNone || n < 0 || n > max_atom_rows) return;
  const int shown = rows_shown();
  if (n > shown) {
    gk::WGridRows(atom_grid, n);
    for (int i = shown + 1; i <= n; ++i) {
      for (int c = 1; c <= 12; ++c) gk::WGridClearCell(atom_grid, c, i);
      gk::WGridLabelRow(atom_grid, i, atom_label(i));
      gk::WGridStateCell(atom_grid, species_column, i, v.species ? gk::FieldEnabled : gk::FieldReadOnly);
    }
  } else if (n < shown) {
    gk::WGridRows(atom_grid, n);
  }
  if (n == 0) {
    for (int grid : {atom_grid, beta_grid, sash_grid}) enable(grid, false);
    v.beta_rows = 0;
    v.sash_rows = 0;
    return;
  }
  enable(atom_grid, true);
  follow_atom_grid(v);
}

void put_state(int grid, int column, int row, std::string_view state) {
  Put_Cell_State(grid, column, row, state, value_format);
}

void serve_button(int button) {
  const int rows = rows_shown();
  const bool betas = gk::WInfoFieldState(beta_grid) == gk::FieldEnabled;
  const int beta_rows = gk::WInfoGrid(beta_grid, gk::GridRows);
  const int beta_columns = gk::WInfoGrid(beta_grid, gk::GridColumns);
  if (button == refine_positions_button)
    for (int i = 1; i <= rows; ++i)
      for (int c : {3, 5, 7}) put_state(atom_grid, c, i, state_refined);
  if (button == refine_biso_button)
    for (int i = 1; i <= rows; ++i) {
      const int entry = kind_entry(i);
      if (entry == isotropic_entry || entry == to_aniso_entry) put_state(atom_grid, biso_column, i, state_refined);
    }
  if (button == refine_betas_button && betas)
    for (int r = 1; r <= beta_rows; ++r)
      for (int c = 1; c <= beta_columns; c += 2)
        if (gk::WInfoFieldState(beta_grid) == gk::FieldEnabled) put_state(beta_grid, c, r, state_refined);
  if (button == fix_all_button) {
    for (int i = 1; i <= rows; ++i)
      for (int c = 3; c <= 11; c += 2) put_state(atom_grid, c, i, state_fixed);
    if (betas)
      for (int r = 1; r <= beta_rows; ++r)
        for (int c = 1; c <= beta_columns; c += 2) put_state(beta_grid, c, r, state_fixed);
  }
}

// Reads a value and its codeword; false when the value does not read.
bool read_pair(int grid, int column, int row, float& value, float& code) {
  gk::InfoError(1);
  gk::WGridGetCellReal(grid, column, row, value);
  if (gk::InfoError(1) != gk::ErrNone) return false;
  Codeword_From_Check(grid, column + 1, row, code);
  return true;
}

// The multipole record of the k-th SASH atom from its three rows.
bool read_sash_rows(int k, en::Sash_Record_Type& record) {
  const int top = 3 * k - 2;
  int entry = 0;
  gk::WGridGetCellMenu(sash_grid, 1, top, entry);
  if (entry == 1) record.Sash_Type = "ylmp";
  if (entry == 2) record.Sash_Type = "klj";
  gk::InfoError(1);
  for (int r = 0; r < 3; ++r)
    for (int j = 0; j < 3; ++j) gk::WGridGetCellReal(sash_grid, 3 + j, top + r, record.Frame[static_cast<std::size_t>(3 * r + j)]);
  int n = 0;
  gk::WGridGetCellInteger(sash_grid, 6, top, n);
  if (gk::InfoError(1) != gk::ErrNone || n < 0 || n > en::Max_Sash_Terms) return false;
  record.N_Terms = n;
  const bool cubic = text::trimmed(record.Sash_Type) == "klj";
  for (int t = 1; t <= n; ++t)
    for (int r = 0; r < (cubic ? 2 : 3); ++r)
      gk::WGridGetCellInteger(sash_grid, 7 + t, top + r, record.Terms[static_cast<std::size_t>(t - 1)][static_cast<std::size_t>(r)]);
  return gk::InfoError(1) == gk::ErrNone;
}

// OK: every row into working copies, then the model. False, with the
// message shown and nothing stored, when a cell does not read or the atoms
// would not fit.
bool store_atoms(const Atoms_View& v) {
  gk::WDialogSelect(atoms_dialog);
  int nat = 0;
  gk::InfoError(1);
  gk::WDialogGetInteger(count_spinner, nat);
  if (gk::InfoError(1) != gk::ErrNone || nat < 0 || nat > max_atom_rows) {
    mb::show_error_box(atom_cells_undefined_text);
    return false;
  }
  std::vector<Atom_Row> rows;
  int beta_row = 0;
  for (int i = 1; i <= nat; ++i) {
    Atom_Row a = model_atom(v, i);
    std::string text;
    gk::WGridGetCellString(atom_grid, 1, i, text);
    bool ok = gk::WInfoGridCell() != 0;
    a.label = text::cut_to(text::stripped(text), en::atom_label_width);
    gk::WGridGetCellString(atom_grid, 2, i, text);
    ok = ok && gk::WInfoGridCell() != 0;
    a.type = text::cut_to(text::stripped(text), en::atom_type_width);
    const int entry = kind_entry(i);
    for (int k = 1; k <= 5 && ok; ++k) {
      if (k == 4 && entry == anisotropic_entry) {
        tlvr::at1(a.value, 4) = 0.0f;
        tlvr::at1(a.code, 4) = 0.0f;
        continue;
      }
      ok = read_pair(atom_grid, 2 * k + 1, i, tlvr::at1(a.value, k), tlvr::at1(a.code, k));
    }
    if (ok && v.species) {
      gk::InfoError(1);
      gk::WGridGetCellInteger(atom_grid, species_column, i, a.spc);
      ok = gk::InfoError(1) == gk::ErrNone;
    }
    // No choice keeps a kind the list does not hold (0 for a new atom).
    if (entry >= 1) a.nt = kind_of_entry[static_cast<std::size_t>(entry - 1)];
    if (ok && (entry == anisotropic_entry || entry == form_factor_entry)) {
      ++beta_row;
      const int first = entry == anisotropic_entry ? beta_slot : form_factor_slot;
      const int n = entry == anisotropic_entry ? 6 : form_factor_count;
      for (int k = 1; k <= n && ok; ++k)
        ok = read_pair(beta_grid, 2 * k - 1, beta_row, tlvr::at1(a.value, first + k - 1), tlvr::at1(a.code, first + k - 1));
    }
    if (!ok) {
      mb::show_error_box(atom_cells_undefined_text);
      return false;
    }
    rows.push_back(a);
  }
  // The SASH records, numbered over all phases as the writer numbers them.
  std::vector<std::pair<int, en::Sash_Record_Type>> records;  // row index, record
  int k = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (std::abs(rows[i].nt) != 4 || su::u_case(text::stripped(rows[i].type)) != "SASH") continue;
    ++k;
    en::Sash_Record_Type record;
    if (const en::Sash_Record_Type* old = sash_record(rows[i])) record = *old;
    if (!read_sash_rows(k, record)) {
      mb::show_error_box(multipole_cells_undefined_text);
      return false;
    }
    records.emplace_back(static_cast<int>(i), record);
  }
  // Every read succeeded: the phase's block takes its new size, then the rows go in.
  if (!Make_Room_For_Atoms(v.phase, nat)) return false;
  for (int i = 1; i <= nat; ++i) Store_Atom_Row(v.first + i, rows[static_cast<std::size_t>(i - 1)]);
  en::Atom_Parameters_Type& A = en::Atom_Parameters;
  // A SASH atom owns the record its Spc numbers; a new one is put among the
  // records in the order of the atoms of all phases.
  for (const auto& [index, record] : records) {
    const int slot = v.first + index + 1;
    int& spc = tlvr::at1(A.Spc, slot);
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
    en::Sash_Records.insert(en::Sash_Records.begin() + before, record);
    const int total = Atoms_Before(Phase_Count() + 1);
    for (int s = 1; s <= total; ++s)
      if (s != slot && std::abs(tlvr::at1(A.N_t, s)) == 4 &&
          su::u_case(text::stripped(tlvr::at1(A.Atom_Type, s))) == "SASH" && tlvr::at1(A.Spc, s) > before)
        ++tlvr::at1(A.Spc, s);
    spc = before + 1;
  }
  return true;
}

}  // namespace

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
  const int first = Atoms_Before(phase);
  int after = 0;
  for (int ph = phase + 1; ph <= Phase_Count(); ++ph) after += std::max(0, tlvr::at1(en::Phase_Flags, ph).Nat);
  if (first + nat + after > en::Max_Atoms) {
    mb::show_error_box("The atoms of all phases would need " + std::to_string(first + nat + after) +
                       " atom slots; the control file holds at most " + std::to_string(en::Max_Atoms));
    return false;
  }
  if (en::Resize_Phase_Atoms(phase, nat) != en::Phase_Edit_Status::done) {
    mb::show_error_box("The atoms of phase " + std::to_string(phase) + " could not be stored");
    return false;
  }
  return true;
}

void Nuclear_Atoms_Dialog(int phase) {
  if (phase < 1 || phase > Phase_Count()) return;
  Atoms_View v;
  v.phase = phase;
  v.first = Atoms_Before(phase);
  v.loaded = std::max(0, tlvr::at1(en::Phase_Flags, phase).Nat);
  v.species = species_editable(phase);
  gk::WDialogLoad(atoms_dialog);
  gk::WDialogSelect(atoms_dialog);
  gk::WDialogRangeInteger(count_spinner, 0, max_atom_rows);
  gk::WDialogColour(count_spinner, -1, gk::IRGB(255, 255, 0));
  gk::WDialogTitle("Atoms Information: Phase " + fortran_io::fmt("(i4)", phase));
  put_atoms(v);
  gk::WDialogSelect(atoms_dialog);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  gk::WMessageEnable(gk::FieldChanged, 1);
  Serve_Dialog(atoms_dialog, [&](int kind, const gk::Win_Message& m) {
    if (kind == gk::FieldChanged) {
      if (m.value1 == atom_grid) {
        if (m.x >= 2 && m.x <= 12) Refine_Code_Get(m, 2, value_format);
        follow_atom_grid(v);
      } else if (m.value1 == beta_grid) {
        Refine_Code_Get(m, 2, value_format);
      } else if (m.value1 == count_spinner) {
        change_count(v);
      }
    } else if (kind == gk::PushButton) {
      serve_button(m.value1);
      if (m.value1 == help_command) gk::WHelpFile(std::string(text::trimmed(Settings.help_folder)) + "dialog_refphaatm1.htm");
      if (m.value1 == gk::IdCancel) return false;
      if (m.value1 == gk::IdOk && store_atoms(v)) return false;
    }
    return true;
  });
  gk::WDialogUnload(atoms_dialog);
  gk::WDialogSelect(refinement_dialog);
}

}  // namespace tlvr::editor
