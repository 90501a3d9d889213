// The atoms of a rigid-body phase: free atoms, one row per rigid block with
// its position and orientation, and the internal coordinates of the blocks'
// atoms. The atom list is split by the labels as the engine's reader splits
// it (a label without a digit 1..9 is a free atom, a label numbered 1 opens
// a block, any other numbered label is a further atom of the block opened
// last) and joined again on OK: free atoms first, then the blocks' atoms
// labelled by the block's name and their place in it.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "morvet_atom_rows.h"
#include "morvet_dialogs.h"
#include "morvet_grid_cells.h"
#include "morvet_refinement_codes.h"
#include "morvet_shell.h"
#include "tlvr_engine_control_file.h"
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

constexpr int free_spinner = 1411;
constexpr int block_spinner = 1409;
constexpr int free_grid = 1361;
constexpr int block_grid = 1407;
constexpr int internal_grid = 1408;
constexpr int z_matrix_box = 1311;
constexpr int refine_positions_button = 1269;
constexpr int refine_biso_button = 1509;
constexpr int fix_all_button = 1343;
constexpr int max_rows = 500;
const std::string value_format = "(f10.5)";

// The block's values on its row of grid 1407, by value column 3, 5, ..., 13:
// X, Y, Z (12, 13, 14), Theta, Phi (7, 8), Chi (15).
constexpr std::array<int, 6> block_slots = {12, 13, 14, 7, 8, 15};
// The internal coordinates by value column 2, 4, 6 (9, 10, 11), and B and
// Occ by 8, 10 (4, 5) in the spherical layout.
constexpr std::array<int, 3> internal_slots = {9, 10, 11};

void enable(int field, bool on) { gk::WDialogFieldState(field, on ? gk::FieldEnabled : gk::FieldDisabled); }
std::string atom_label(int i) { return "Atom #" + fortran_io::fmt("(i3)", i); }
std::string block_label(int b) { return "#" + fortran_io::fmt("(i3)", b); }

struct Block {
  std::string name;
  std::vector<Atom_Row> atoms;  // as loaded, the first one the block's
};

struct Rigid_View {
  int phase = 0;
  int first = 0;
  std::vector<Atom_Row> free;
  std::vector<Block> blocks;
  Loaded_Cells cells;
};

// The name of a block: its first atom's label before the first "1".
std::string block_name(const std::string& label) {
  const std::string trimmed(text::trimmed(label));
  return trimmed.substr(0, trimmed.find('1'));
}

void split_atoms(Rigid_View& v) {
  const int nat = std::max(0, tlvr::at1(en::Phase_Flags, v.phase).Nat);
  for (int i = 1; i <= nat; ++i) {
    const Atom_Row a = Model_Atom_Row(v.first + i);
    const std::string label(text::trimmed(a.label));
    if (en::Has_No_Digit(label)) {
      v.free.push_back(a);
    } else if (en::Label_Number_Is_One(label)) {
      v.blocks.push_back({block_name(label), {a}});
    } else if (v.blocks.empty()) {
      // A further atom before any block (the engine's reader refuses it):
      // shown among the free atoms.
      v.free.push_back(a);
    } else {
      v.blocks.back().atoms.push_back(a);
    }
  }
}

bool z_matrix() {
  int checked = 0;
  gk::WDialogGetCheckBox(z_matrix_box, checked);
  return checked != 0;
}

void put_pair(Rigid_View& v, int grid, int column, int row, const Atom_Row& a, int slot, const Codeword_Counts& counts) {
  Refine_Code_Put(grid, column, row, tlvr::at1(a.value, slot), Codeword_State(tlvr::at1(a.code, slot), counts),
                  value_format);
  v.cells.note(grid, column, row);
}

void size_free_grid(int n) {
  enable(free_grid, n > 0);
  const int shown = gk::WInfoGrid(free_grid, gk::GridRows);
  gk::WGridRows(free_grid, n);
  for (int i = 1; i <= n; ++i) {
    gk::WGridLabelRow(free_grid, i, atom_label(i));
    if (i > shown)
      for (int c = 1; c <= 12; ++c) gk::WGridClearCell(free_grid, c, i);
  }
}

// The counts of the blocks as grid 1407 shows them (a cell that does not
// read keeps the count it had).
std::vector<int> block_counts(const Rigid_View& v) {
  int n = 0;
  if (!Read_Count(block_spinner, 0, max_rows, n)) n = 0;
  std::vector<int> counts;
  for (int b = 1; b <= n; ++b) {
    int count = b <= static_cast<int>(v.blocks.size()) ? static_cast<int>(v.blocks[static_cast<std::size_t>(b - 1)].atoms.size()) : 0;
    int typed = 0;
    gk::InfoError(1);
    gk::WGridGetCellInteger(block_grid, 2, b, typed);
    if (gk::InfoError(1) == gk::ErrNone && typed >= 0 && typed <= max_rows) count = typed;
    counts.push_back(count);
  }
  return counts;
}

// Grid 1408 sized by the blocks' counts and laid out by the Z-matrix box.
void lay_out_internal(const Rigid_View& v) {
  const std::vector<int> counts = block_counts(v);
  int total = 0;
  for (int c : counts) total += c;
  if (total == 0) {
    enable(internal_grid, false);
    return;
  }
  enable(internal_grid, true);
  const int shown = gk::WInfoGrid(internal_grid, gk::GridRows);
  gk::WGridRows(internal_grid, total);
  int row = 0;
  for (std::size_t b = 0; b < counts.size(); ++b)
    for (int k = 0; k < counts[b]; ++k) {
      ++row;
      gk::WGridLabelRow(internal_grid, row, block_label(static_cast<int>(b) + 1));
      if (row > shown)
        for (int c = 1; c <= gk::WInfoGrid(internal_grid, gk::GridColumns); ++c) gk::WGridClearCell(internal_grid, c, row);
    }
  const bool z = z_matrix();
  gk::WGridColumns(internal_grid, z ? 10 : 11);
  const std::vector<std::string> titles =
      z ? std::vector<std::string>{"Distance", "Angle", "Torsion"} : std::vector<std::string>{"R", "Theta", "Phi", "B", "Occ"};
  for (std::size_t k = 0; k < titles.size(); ++k) {
    gk::WGridLabelColumn(internal_grid, 2 + 2 * static_cast<int>(k), titles[k]);
    gk::WGridStateColumn(internal_grid, 2 + 2 * static_cast<int>(k), gk::FieldEnabled);
    gk::WGridStateColumn(internal_grid, 3 + 2 * static_cast<int>(k), gk::FieldEnabled);
  }
  if (z) {
    // The reference atoms of the Z matrix are not held here: shown empty.
    const std::array<const char*, 3> references = {"N1", "N2", "N3"};
    for (int c = 8; c <= 10; ++c) {
      gk::WGridLabelColumn(internal_grid, c, references[static_cast<std::size_t>(c - 8)]);
      for (int r = 1; r <= total; ++r) gk::WGridClearCell(internal_grid, c, r);
      gk::WGridStateColumn(internal_grid, c, gk::FieldReadOnly);
    }
  }
}

void size_block_grid(const Rigid_View& v, int n) {
  enable(block_grid, n > 0);
  const int shown = gk::WInfoGrid(block_grid, gk::GridRows);
  gk::WGridRows(block_grid, n);
  for (int b = 1; b <= n; ++b) {
    gk::WGridLabelRow(block_grid, b, block_label(b));
    if (b > shown)
      for (int c = 1; c <= 14; ++c) gk::WGridClearCell(block_grid, c, b);
  }
  if (n == 0)
    enable(internal_grid, false);
  else
    lay_out_internal(v);
}

void put_rigid_atoms(Rigid_View& v) {
  gk::WDialogSelect(rigid_atoms_dialog);
  const Codeword_Counts counts;
  const int nat = std::max(0, tlvr::at1(en::Phase_Flags, v.phase).Nat);
  if (nat == 0)
    for (int f : {free_grid, block_grid, internal_grid, z_matrix_box}) enable(f, false);
  gk::WDialogPutInteger(free_spinner, static_cast<int>(v.free.size()));
  size_free_grid(static_cast<int>(v.free.size()));
  for (std::size_t i = 0; i < v.free.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    gk::WGridPutCellString(free_grid, 1, row, std::string(text::trimmed(v.free[i].label)));
    gk::WGridPutCellString(free_grid, 2, row, std::string(text::trimmed(v.free[i].type)));
    for (int k = 1; k <= 5; ++k) put_pair(v, free_grid, 2 * k + 1, row, v.free[i], k, counts);
  }
  const int blocks = static_cast<int>(v.blocks.size());
  gk::WDialogPutInteger(block_spinner, blocks);
  if (blocks == 0) {
    for (int f : {block_spinner, block_grid, internal_grid, z_matrix_box}) enable(f, false);
    return;
  }
  gk::WGridRows(block_grid, blocks);
  for (int b = 1; b <= blocks; ++b) {
    const Block& k = v.blocks[static_cast<std::size_t>(b - 1)];
    gk::WGridLabelRow(block_grid, b, block_label(b));
    gk::WGridPutCellString(block_grid, 1, b, k.name.substr(0, std::min<std::size_t>(3, k.name.size())));
    gk::WGridPutCellInteger(block_grid, 2, b, static_cast<int>(k.atoms.size()));
    for (std::size_t s = 0; s < block_slots.size(); ++s)
      put_pair(v, block_grid, 3 + 2 * static_cast<int>(s), b, k.atoms.front(), block_slots[s], counts);
  }
  lay_out_internal(v);
  int row = 0;
  for (const Block& k : v.blocks)
    for (const Atom_Row& a : k.atoms) {
      ++row;
      gk::WGridPutCellString(internal_grid, 1, row, std::string(text::trimmed(a.type)));
      for (std::size_t s = 0; s < internal_slots.size(); ++s)
        put_pair(v, internal_grid, 2 + 2 * static_cast<int>(s), row, a, internal_slots[s], counts);
      put_pair(v, internal_grid, 8, row, a, 4, counts);
      put_pair(v, internal_grid, 10, row, a, 5, counts);
    }
}

// "block 2 (Ph)", or "block 2" without a name, as a refusal names it.
std::string block_name(int b, const std::string& name) {
  return "block " + std::to_string(b) + (name.empty() ? "" : " (" + name + ")");
}

// OK: the free atoms, then each block's atoms, into working copies; stored
// only when every cell read.
bool store_rigid_atoms(const Rigid_View& v) {
  gk::WDialogSelect(rigid_atoms_dialog);
  std::vector<Atom_Row> rows;
  Row_Reads r(&v.cells);
  const std::string phase = " of phase " + std::to_string(v.phase);
  int free = 0;
  if (!Read_Count(free_spinner, 0, max_rows, free))
    r.refuse(Field_Refusal(free_spinner, "Number of free atoms" + phase, true, Number_Range{0, max_rows}));
  for (int i = 1; r.ok() && i <= free; ++i) {
    Atom_Row a = i <= static_cast<int>(v.free.size()) ? v.free[static_cast<std::size_t>(i - 1)] : Atom_Row{};
    r.row("free " + Atom_Row_Name(i, "", v.phase));
    if (r.text(free_grid, 1, i, a.label, en::atom_label_width)) r.row("free " + Atom_Row_Name(i, a.label, v.phase));
    r.text(free_grid, 2, i, a.type, en::atom_type_width);
    for (int k = 1; k <= 5; ++k) r.pair(free_grid, 2 * k + 1, i, a.v(k), a.c(k));
    rows.push_back(a);
  }
  if (!r.ok()) {
    mb::show_error_box(r.refused());
    return false;
  }
  // The grids were laid out by the counts that read; a count that does not
  // read is refused here, not taken as the block's count as loaded.
  int blocks = 0;
  if (!Read_Count(block_spinner, 0, max_rows, blocks))
    r.refuse(Field_Refusal(block_spinner, "Number of rigid blocks" + phase, true, Number_Range{0, max_rows}));
  for (int b = 1; r.ok() && b <= blocks; ++b) {
    int typed = 0;
    std::string name;
    gk::WGridGetCellString(block_grid, 1, b, name);
    name = std::string(text::stripped(name)).substr(0, 3);
    r.row(block_name(b, name) + phase);
    r.integer(block_grid, 2, b, typed, 0, max_rows);
  }
  if (!r.ok()) {
    mb::show_error_box(r.refused());
    return false;
  }
  const std::vector<int> counts = block_counts(v);
  const bool z = z_matrix();
  int row = 0;
  for (std::size_t b = 0; r.ok() && b < counts.size(); ++b) {
    const int brow = static_cast<int>(b) + 1;
    std::string name;
    gk::WGridGetCellString(block_grid, 1, brow, name);
    name = std::string(text::stripped(name)).substr(0, 3);
    const Block* loaded = b < v.blocks.size() ? &v.blocks[b] : nullptr;
    const std::string block = block_name(brow, name) + phase;
    for (int k = 1; r.ok() && k <= counts[b]; ++k) {
      ++row;
      // An atom at the same place of the same block keeps what no cell shows.
      Atom_Row a;
      if (loaded && k <= static_cast<int>(loaded->atoms.size())) {
        a = loaded->atoms[static_cast<std::size_t>(k - 1)];
      } else if (loaded) {
        a.vek = loaded->atoms.front().vek;  // DEG and KIND of the block
        a.mag = loaded->atoms.front().mag;
      }
      a.label = text::cut_to(name + std::string(text::stripped(fortran_io::fmt("(i3)", k))), en::atom_label_width);
      r.row("atom " + std::to_string(k) + " of " + block);
      r.text(internal_grid, 1, row, a.type, en::atom_type_width);
      for (std::size_t s = 0; s < internal_slots.size(); ++s)
        r.pair(internal_grid, 2 + 2 * static_cast<int>(s), row, a.v(internal_slots[s]), a.c(internal_slots[s]));
      // B and Occ are not shown in the Z-matrix layout: kept.
      if (!z) {
        r.pair(internal_grid, 8, row, a.v(4), a.c(4));
        r.pair(internal_grid, 10, row, a.v(5), a.c(5));
      }
      // The block's position and orientation go to its first atom, where
      // the engine holds them (the further atoms hold their connectivity
      // in parameters 6 to 8).
      if (k == 1) {
        r.row(block);
        for (std::size_t s = 0; s < block_slots.size(); ++s)
          r.pair(block_grid, 3 + 2 * static_cast<int>(s), brow, a.v(block_slots[s]), a.c(block_slots[s]));
      }
      rows.push_back(a);
    }
  }
  if (!r.ok()) {
    mb::show_error_box(r.refused());
    return false;
  }
  if (!Make_Room_For_Atoms(v.phase, static_cast<int>(rows.size()))) return false;
  for (std::size_t i = 0; i < rows.size(); ++i) Store_Atom_Row(v.first + static_cast<int>(i) + 1, rows[i]);
  return true;
}

void put_states(std::string_view state, bool positions) {
  const int free = gk::WInfoGrid(free_grid, gk::GridRows), blocks = gk::WInfoGrid(block_grid, gk::GridRows);
  const int internal = gk::WInfoGrid(internal_grid, gk::GridRows);
  const bool z = z_matrix();
  if (positions) {
    Put_Grid_State(free_grid, free, 3, 7, 2, state, value_format);
    Put_Grid_State(block_grid, blocks, 3, 13, 2, state, value_format);
    Put_Grid_State(internal_grid, internal, 2, 6, 2, state, value_format);
    return;
  }
  // Fix All: every value of the three grids (the internal coordinates only
  // in the Z-matrix layout).
  Put_Grid_State(free_grid, free, 3, 11, 2, state, value_format);
  Put_Grid_State(block_grid, blocks, 3, 13, 2, state, value_format);
  Put_Grid_State(internal_grid, internal, 2, z ? 6 : 10, 2, state, value_format);
}

}  // namespace

void Rigid_Body_Atoms_Dialog(int phase) {
  if (phase < 1 || phase > Phase_Count()) return;
  Rigid_View v;
  v.phase = phase;
  v.first = Atoms_Before(phase);
  split_atoms(v);
  gk::WDialogLoad(rigid_atoms_dialog);
  gk::WDialogSelect(rigid_atoms_dialog);
  for (int spinner : {free_spinner, block_spinner}) {
    gk::WDialogRangeInteger(spinner, 0, max_rows);
    gk::WDialogColour(spinner, -1, gk::IRGB(255, 255, 0));
  }
  gk::WDialogTitle("Atoms Information: Phase " + fortran_io::fmt("(i4)", phase));
  put_rigid_atoms(v);
  gk::WDialogSelect(rigid_atoms_dialog);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  gk::WMessageEnable(gk::FieldChanged, 1);
  Serve_Dialog(rigid_atoms_dialog, [&](int kind, const gk::Win_Message& m) {
    if (kind == gk::FieldChanged) {
      int n = 0;
      if ((m.value1 == free_grid || m.value1 == block_grid) && m.x >= 4) Refine_Code_Get(m, 2, value_format);
      if (m.value1 == internal_grid && m.x >= 3 && m.x % 2 == 1) Refine_Code_Get(m, 1, value_format);
      if (m.value1 == free_spinner && Read_Count(free_spinner, 0, max_rows, n)) size_free_grid(n);
      if (m.value1 == block_spinner && Read_Count(block_spinner, 0, max_rows, n)) size_block_grid(v, n);
      if (m.value1 == z_matrix_box || (m.value1 == block_grid && m.x == 2)) lay_out_internal(v);
    } else if (kind == gk::PushButton) {
      if (m.value1 == refine_positions_button) put_states(state_refined, true);
      if (m.value1 == refine_biso_button) {
        Put_Grid_State(free_grid, gk::WInfoGrid(free_grid, gk::GridRows), 9, 9, 1, state_refined, value_format);
        if (z_matrix())
          Put_Grid_State(internal_grid, gk::WInfoGrid(internal_grid, gk::GridRows), 2, 6, 2, state_refined, value_format);
        else
          Put_Grid_State(internal_grid, gk::WInfoGrid(internal_grid, gk::GridRows), 8, 8, 1, state_refined, value_format);
      }
      if (m.value1 == fix_all_button) put_states(state_fixed, false);
      if (m.value1 == help_command) gk::WHelpFile(std::string(text::trimmed(Settings.help_folder)) + "dialog_refphaatm3.htm");
      if (m.value1 == gk::IdCancel) return false;
      if (m.value1 == gk::IdOk && store_rigid_atoms(v)) return false;
    }
    return true;
  });
  gk::WDialogUnload(rigid_atoms_dialog);
  gk::WDialogSelect(refinement_dialog);
}

}  // namespace tlvr::editor
