// Three small parameter dialogs of a phase page: the propagation vectors of
// a phase with the switch that adds -k to the list, the cell, scale factors
// and extinction of a phase whose data in a pattern are integrated
// intensities, and the named further parameters of a phase in a pattern.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "morvet_dialogs.h"
#include "morvet_grid_cells.h"
#include "morvet_refinement_codes.h"
#include "morvet_shell.h"
#include "tlvr_engine_codewords.h"  // parameter names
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

void enable(int field, bool on) { gk::WDialogFieldState(field, on ? gk::FieldEnabled : gk::FieldDisabled); }

constexpr int refine_all_button = 1342;
constexpr int fix_all_button = 1343;

void show_help(const std::string& topic) {
  gk::WHelpFile(std::string(text::trimmed(Settings.help_folder)) + topic);
}

// ------------------------------------------------- propagation vectors
constexpr int vector_spinner = 1347;
constexpr int minus_k_box = 1348;
constexpr int vector_grid = 1349;
constexpr int max_vectors = 50;
const std::string vector_format = "(f12.5)";

// The number keeps its three places, so row 7 reads "Vec #" followed by two blanks and the 7.
std::string vector_label(int i) { return "Vec #" + fortran_io::fmt("(i3)", i); }

// Rows that were there before keep their contents and rows past the old count start blank: going
// from 2 to 4 clears rows 3 and 4 across six columns. A count of 0 just disables the grid and the
// switch and leaves the row count alone, so 3, then 0, then 3 brings the same three rows back with
// their entries.
void size_vector_grid(int n) {
  if (n == 0) {
    enable(vector_grid, false);
    enable(minus_k_box, false);
    return;
  }
  enable(vector_grid, true);
  enable(minus_k_box, true);
  // The old row count has to be read before WGridRows sets the new one, or no row would pass the
  // test below and added rows would not be cleared.
  const int shown = gk::WInfoGrid(vector_grid, gk::GridRows);
  gk::WGridRows(vector_grid, n);
  for (int i = 1; i <= n; ++i) {
    gk::WGridLabelRow(vector_grid, i, vector_label(i));
    if (i > shown)
      for (int c = 1; c <= 6; ++c) gk::WGridClearCell(vector_grid, c, i);
  }
}

// OK: the count, the rows and the switch into a working copy, stored only
// when every cell read. With the switch the user's n vectors are followed
// by their opposites (codewords negated) and Nvk counts both, as the model
// holds a phase whose -k are added.
bool store_vectors(int phase, const Loaded_Cells& cells) {
  int n = 0;
  if (!Read_Count(vector_spinner, 0, max_vectors, n)) {
    mb::show_error_box(Field_Refusal(vector_spinner, "Number of propagation vectors of phase " + std::to_string(phase),
                                     true, Number_Range{0, max_vectors}));
    return false;
  }
  en::Phase_Block_Type& block = tlvr::at1(en::Phase_Blocks, phase);
  std::vector<std::array<float, 3>> k = block.K_Vector, codes = block.K_Vector_Code;
  // The lists grow to n but do not shrink: with five stored vectors and a count of 2 the copies
  // keep length five, entries 3 to 5 stay as they were and Nvk tells how many are in use. Entries
  // added by the resize start at zero, and both copies end up with equal length even if the stored
  // codeword list was shorter.
  const std::size_t held = std::max(k.size(), static_cast<std::size_t>(n));
  k.resize(held);
  codes.resize(held);
  for (int i = 1; i <= n; ++i)
    for (int c = 0; c < 3; ++c) {
      // A component takes two grid columns, so c = 0, 1, 2 reads from columns 1, 3, 5. The read
      // goes straight into the copies, which already hold the stored numbers for that row.
      if (cells.read_pair(vector_grid, 2 * c + 1, i, tlvr::at1(k, i)[static_cast<std::size_t>(c)],
                          tlvr::at1(codes, i)[static_cast<std::size_t>(c)]))
        continue;
      std::string name;
      en::Pvk_Parameter_Name(phase, i, c + 1, name, en::parameter_table_name_width);
      mb::show_error_box(Cell_Refusal(vector_grid, 2 * c + 1, i, name));
      return false;
    }
  int ticked = 0;
  gk::WDialogGetCheckBox(minus_k_box, ticked);
  en::Phase_Flags_Type& flags = tlvr::at1(en::Phase_Flags, phase);
  if (ticked != 0) {
    const std::size_t given = static_cast<std::size_t>(n);
    // With n = 3 the lists need six entries: 1 to 3 as given, 4 to 6 their opposites in the same
    // order, and Nvk becomes 6. Propagation_Vectors_Dialog relies on that order when it halves Nvk
    // and shows the first half. A count of 0 adds nothing.
    k.resize(std::max(k.size(), 2 * given));
    codes.resize(k.size());
    for (std::size_t i = 0; i < given; ++i)
      for (std::size_t c = 0; c < 3; ++c) {
        k[given + i][c] = -k[i][c];
        codes[given + i][c] = -codes[i][c];
      }
    flags.Nvk = 2 * n;
    flags.Nvk_Minus = "Y";
    flags.K_Pairs_Completed = true;
  } else {
    flags.Nvk = n;
    flags.Nvk_Minus = "N";
  }
  // From here nothing can be refused. The three lists leave with one common length, which is
  // k.size() in either branch, so an index valid for a vector is valid for its codeword and number
  // too.
  block.K_Vector = k;
  block.K_Vector_Code = codes;
  block.K_Vector_Number.resize(k.size());
  return true;
}

// "Further parameter 3 (its name)", as a refusal names the row.
std::string further_name(int row, const std::string& name) {
  // A blank name leaves out the brackets: row 3 is then just "Further parameter 3".
  const std::string_view shown = text::trimmed(name);
  return "Further parameter " + std::to_string(row) + (shown.empty() ? "" : " (" + std::string(shown) + ")");
}

// ---------------------------------------------- integrated intensities
constexpr int cell_grid = 1267;
constexpr int scale_grid = 1359;
constexpr int extinction_grid = 1369;
const std::string intensity_format = "(g10.5)";
// The six scale pairs do not sit in consecutive slots: the fifth, in column 9, goes to slot 5, but
// the sixth, in column 11, goes to slot 12. Loading and storing must both go through this table.
constexpr std::array<int, 6> scale_slots = {1, 2, 3, 4, 5, 12};
// The extinction pairs do run on without a gap, from slot 13 to slot 19; the seventh stands in
// column 13 of its grid.
constexpr int first_extinction_slot = 13;
constexpr int extinction_count = 7;

// ----------------------------------------------------- further parameters
constexpr int further_spinner = 1274;
constexpr int further_grid = 1350;
constexpr int max_further = 100;
constexpr std::size_t typed_name_width = 4;
const std::string further_format = "(f10.4)";

std::string further_label(int i) { return "Parameter #" + std::string(text::stripped(fortran_io::fmt("(i3)", i))); }

void size_further_grid(int n) {
  if (n == 0) {
    enable(further_grid, false);
    return;
  }
  enable(further_grid, true);
  const int shown = gk::WInfoGrid(further_grid, gk::GridRows);
  gk::WGridRows(further_grid, n);
  for (int i = 1; i <= n; ++i) {
    gk::WGridLabelRow(further_grid, i, further_label(i));
    if (i > shown)
      for (int c = 1; c <= 3; ++c) gk::WGridClearCell(further_grid, c, i);
  }
}

}  // namespace

void Propagation_Vectors_Dialog(int phase) {
  if (phase < 1 || phase > Phase_Count()) return;
  const en::Phase_Flags_Type& flags = tlvr::at1(en::Phase_Flags, phase);
  const en::Phase_Block_Type& block = tlvr::at1(en::Phase_Blocks, phase);
  gk::WDialogLoad(vector_dialog);
  gk::WDialogSelect(vector_dialog);
  gk::WDialogRangeInteger(vector_spinner, 0, max_vectors);
  gk::WDialogColour(vector_spinner, -1, gk::IRGB(255, 255, 0));
  gk::WDialogTitle("Propagation vectors: " + Phase_Label(phase));
  Loaded_Cells cells;
  const int nvk = std::max(0, flags.Nvk);
  if (nvk != 0) {
    const bool pairs = flags.Nvk_Minus == "Y";
    // With the -k switch stored, Nvk counts both halves, so Nvk = 6 shows three rows and the box
    // ticked. The opposites are not shown; store_vectors builds them again.
    const int n = std::min(pairs ? nvk / 2 : nvk, max_vectors);
    gk::WDialogPutCheckBox(minus_k_box, pairs ? 1 : 0);
    gk::WDialogPutInteger(vector_spinner, n);
    // The rows are sized before they are filled, because sizing clears the rows it adds and would
    // wipe values put there earlier.
    size_vector_grid(n);
    const Codeword_Counts counts;
    for (int i = 1; i <= n && i <= static_cast<int>(block.K_Vector.size()); ++i)
      for (int c = 0; c < 3; ++c) {
        const float code = i <= static_cast<int>(block.K_Vector_Code.size())
                               ? tlvr::at1(block.K_Vector_Code, i)[static_cast<std::size_t>(c)]
                               : 0.0f;
        Refine_Code_Put(vector_grid, 2 * c + 1, i, tlvr::at1(block.K_Vector, i)[static_cast<std::size_t>(c)],
                        Codeword_State(code, counts), vector_format);
        // Noted after the value is put, so that the record holds the text as formatted and a later
        // read can be compared with it.
        cells.note(vector_grid, 2 * c + 1, i);
      }
  } else {
    gk::WDialogPutInteger(vector_spinner, 0);
    // size_vector_grid(0) returns before it touches the row count, so the rows are removed here. A
    // count typed later then finds no old rows and clears those it adds.
    gk::WGridRows(vector_grid, 0);
    size_vector_grid(0);
  }
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  gk::WMessageEnable(gk::FieldChanged, 1);
  // The handler's result steers the dialog: true keeps it open, false ends it.
  Serve_Dialog(vector_dialog, [&](int kind, const gk::Win_Message& m) {
    if (kind == gk::FieldChanged) {
      if (m.value1 == vector_grid) Refine_Code_Get(m, 2, vector_format);
      int n = 0;
      if (m.value1 == vector_spinner && Read_Count(vector_spinner, 0, max_vectors, n)) size_vector_grid(n);
    } else if (kind == gk::PushButton) {
      if (m.value1 == refine_all_button || m.value1 == fix_all_button) {
        int n = 0;
        // The smaller of count and grid rows is used because the two can differ: after a count of
        // 0 the grid still has its old rows, and none of them is to change.
        if (Read_Count(vector_spinner, 0, max_vectors, n))
          Put_Grid_State(vector_grid, std::min(n, gk::WInfoGrid(vector_grid, gk::GridRows)), 1, 5, 2,
                         m.value1 == refine_all_button ? state_refined : state_fixed, vector_format);
      }
      if (m.value1 == help_command) show_help("dialog_refphapropvec.htm");
      if (m.value1 == gk::IdCancel) return false;
      if (m.value1 == gk::IdOk && store_vectors(phase, cells)) return false;
    }
    return true;
  });
  gk::WDialogUnload(vector_dialog);
  // Kit calls act on the selected dialog, so the selection goes back to the refinement dialog once
  // this one is unloaded.
  gk::WDialogSelect(refinement_dialog);
}

void Integrated_Intensity_Dialog(int phase, int pattern) {
  if (phase < 1 || phase > Phase_Count() || pattern < 1 || pattern > Pattern_Count()) return;
  auto& P = en::Profile_Parameters;
  gk::WDialogLoad(intensity_dialog);
  gk::WDialogSelect(intensity_dialog);
  gk::WDialogTitle("Integrate Intensities: " + Phase_Label(phase) + "  " + Pattern_Label(pattern));
  Phase_Pattern_Slots loaded(phase, pattern);
  for (int grid : {cell_grid, scale_grid, extinction_grid}) gk::WGridLabelRow(grid, 1, "Coefficients");
  for (int k = 1; k <= 6; ++k) {
    gk::WGridPutCellReal(cell_grid, k, 1, P.Phase_Pattern_Cell(phase, k, pattern), k <= 3 ? "(f10.5)" : "(f10.2)");
    loaded.cells.note(cell_grid, k, 1);
  }
  for (int i = 1; i <= 6; ++i) loaded.put(scale_grid, 2 * i - 1, 1, tlvr::at1(scale_slots, i), intensity_format);
  for (int i = 1; i <= extinction_count; ++i)
    loaded.put(extinction_grid, 2 * i - 1, 1, first_extinction_slot + i - 1, intensity_format);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  gk::WMessageEnable(gk::FieldChanged, 1);
  Serve_Dialog(intensity_dialog, [&](int kind, const gk::Win_Message& m) {
    if (kind == gk::FieldChanged) {
      if (m.value1 == scale_grid || m.value1 == extinction_grid) Refine_Code_Get(m, 2, intensity_format);
    } else if (kind == gk::PushButton) {
      if (m.value1 == refine_all_button || m.value1 == fix_all_button) {
        const std::string_view state = m.value1 == refine_all_button ? state_refined : state_fixed;
        Put_Grid_State(scale_grid, 1, 1, 11, 2, state, intensity_format);
        Put_Grid_State(extinction_grid, 1, 1, 13, 2, state, intensity_format);
      }
      if (m.value1 == help_command) show_help("dialog_refphapatintensities.htm");
      if (m.value1 == gk::IdCancel) return false;
      if (m.value1 == gk::IdOk) {
        // The cell, the scale factors, the extinction: every stage must read
        // before anything is stored.
        Phase_Pattern_Slots read(phase, pattern);
        // A fresh set of slots is filled at every OK, so nothing from a refused attempt is left in
        // it; the record of loaded cells is carried over, since comparisons are made against what
        // the dialog first showed.
        read.cells = loaded.cells;
        std::array<float, 6> cell{};
        bool ok = true;
        for (int k = 1; k <= 6 && ok; ++k) {
          // The stored value goes in first, so a read that leaves its argument alone gives back
          // the full number and not the rounded text in the cell (five decimals for k up to 3, two
          // beyond).
          tlvr::at1(cell, k) = P.Phase_Pattern_Cell(phase, k, pattern);
          ok = read.cells.read(cell_grid, k, 1, tlvr::at1(cell, k));
          if (!ok) {
            mb::show_error_box(Cell_Refusal(cell_grid, k, 1, Cell_Value_Name(phase, k, pattern)));
            return true;
          }
        }
        for (int i = 1; i <= 6 && ok; ++i) ok = read.take(scale_grid, 2 * i - 1, 1, tlvr::at1(scale_slots, i));
        for (int i = 1; i <= extinction_count && ok; ++i)
          ok = read.take(extinction_grid, 2 * i - 1, 1, first_extinction_slot + i - 1);
        if (!ok) {
          mb::show_error_box(read.refused());
          return true;
        }
        for (int k = 1; k <= 6; ++k) P.Phase_Pattern_Cell(phase, k, pattern) = tlvr::at1(cell, k);
        read.store();
        return false;
      }
    }
    return true;
  });
  gk::WDialogUnload(intensity_dialog);
  gk::WDialogSelect(refinement_dialog);
}

// Count and names belong to the phase, values and codewords to the phase and pattern. Changing the
// count or a name here therefore shows in the phase's other patterns as well.
void Further_Parameters_Dialog(int phase, int pattern) {
  if (phase < 1 || phase > Phase_Count() || pattern < 1 || pattern > Pattern_Count()) return;
  auto& P = en::Profile_Parameters;
  en::Phase_Flags_Type& flags = tlvr::at1(en::Phase_Flags, phase);
  const int furth = std::clamp(flags.Furth, 0, max_further);
  gk::WDialogLoad(further_dialog);
  gk::WDialogSelect(further_dialog);
  gk::WDialogRangeInteger(further_spinner, 0, max_further);
  gk::WDialogColour(further_spinner, -1, gk::IRGB(255, 255, 0));
  gk::WDialogTitle("Futher Parameters: " + Phase_Label(phase) + " " + Pattern_Label(pattern));
  Loaded_Cells cells;
  gk::WDialogPutInteger(further_spinner, furth);
  if (furth != 0) {
    gk::WGridRows(further_grid, furth);
    const Codeword_Counts counts;
    for (int i = 1; i <= furth; ++i) {
      const int slot = en::First_Free_Slot_Default + i;
      gk::WGridLabelRow(further_grid, i, further_label(i));
      gk::WGridPutCellString(further_grid, 1, i, std::string(text::trimmed(P.Profile_Parameter_Name(phase, slot))));
      cells.note(further_grid, 1, i);
      Refine_Code_Put(further_grid, 2, i, P.Profile_Value(phase, slot, pattern),
                      Codeword_State(P.Profile_Code(phase, slot, pattern), counts), further_format);
      cells.note(further_grid, 2, i);
    }
  } else {
    gk::WGridRows(further_grid, 0);
    enable(further_grid, false);
  }
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  gk::WMessageEnable(gk::FieldChanged, 1);
  Serve_Dialog(further_dialog, [&](int kind, const gk::Win_Message& m) {
    if (kind == gk::FieldChanged) {
      if (m.value1 == further_grid && m.x == 1 && m.y >= 1) {
        // A name is typed in at most four characters; a longer stored name
        // stays whole while its cell is left as loaded.
        std::string name;
        gk::WGridGetCellString(further_grid, 1, m.y, name);
        // A stored name of six characters stays whole while untouched; the same cell edited to
        // "Width2" is put back as "Widt".
        if (name != cells.loaded(further_grid, 1, m.y) && name.size() > typed_name_width)
          gk::WGridPutCellString(further_grid, 1, m.y, name.substr(0, typed_name_width));
      }
      // Column 3 is passed, not 2 as in the other two dialogs, because the name in column 1 moves
      // the value and its state one column to the right.
      if (m.value1 == further_grid) Refine_Code_Get(m, 3, further_format);
      int n = 0;
      if (m.value1 == further_spinner && Read_Count(further_spinner, 0, max_further, n)) size_further_grid(n);
    } else if (kind == gk::PushButton) {
      if (m.value1 == refine_all_button || m.value1 == fix_all_button) {
        int n = 0;
        if (Read_Count(further_spinner, 0, max_further, n))
          Put_Grid_State(further_grid, std::min(n, gk::WInfoGrid(further_grid, gk::GridRows)), 2, 2, 1,
                         m.value1 == refine_all_button ? state_refined : state_fixed, further_format);
      }
      if (m.value1 == help_command) show_help("dialog_refphapatfurther.htm");
      if (m.value1 == gk::IdCancel) return false;
      if (m.value1 == gk::IdOk) {
        int n = 0;
        bool ok = Read_Count(further_spinner, 0, max_further, n);
        std::string refused;
        if (!ok)
          refused = Field_Refusal(further_spinner, "Number of further parameters of phase " + std::to_string(phase),
                                  true, Number_Range{0, max_further});
        struct Row {
          std::string name;
          float value, code;
        };
        std::vector<Row> rows;
        for (int i = 1; i <= n && ok; ++i) {
          const int slot = en::First_Free_Slot_Default + i;
          // The row starts from what the slot holds and goes into a local list, so a refusal in
          // row 5 leaves the model as it was, rows 1 to 4 included.
          Row r{P.Profile_Parameter_Name(phase, slot), P.Profile_Value(phase, slot, pattern),
                P.Profile_Code(phase, slot, pattern)};
          std::string name;
          gk::WGridGetCellString(further_grid, 1, i, name);
          // For a row past the loaded count the cell's text is taken without regard to the
          // comparison. Otherwise a blank new row could match an unrecorded cell and bring back a
          // name left in the slot. Names are stored at full fixed width, cut first and then
          // padded.
          if (name != cells.loaded(further_grid, 1, i) || i > furth)
            r.name = text::pad_to(text::cut_to(name, en::profile_parameter_name_width), en::profile_parameter_name_width);
          ok = cells.read_pair(further_grid, 2, i, r.value, r.code);
          if (!ok)
            refused = Cell_Refusal(further_grid, 2, i, further_name(i, r.name));
          rows.push_back(r);
        }
        if (!ok) {
          mb::show_error_box(refused);
          return true;
        }
        // The old count is still in flags.Furth here and is needed as the last argument, so this
        // must come before the assignment: going from 5 to 3 passes 3 and 5.
        Drop_Further_Codewords(phase, n, flags.Furth);
        flags.Furth = n;
        for (int i = 1; i <= n; ++i) {
          const Row& r = rows[static_cast<std::size_t>(i - 1)];
          const int slot = en::First_Free_Slot_Default + i;
          P.Profile_Parameter_Name(phase, slot) = r.name;
          P.Profile_Value(phase, slot, pattern) = r.value;
          P.Profile_Code(phase, slot, pattern) = r.code;
        }
        return false;
      }
    }
    return true;
  });
  gk::WDialogUnload(further_dialog);
  gk::WDialogSelect(refinement_dialog);
}

}  // namespace tlvr::editor
