// The profile parameters of a phase in a pattern (scale, cell, widths and
// shapes, asymmetry or exponential decay, preferred orientation) and the
// instrument parameters of a pattern (zero, displacement, transparency,
// wavelength, or the time-of-flight and energy terms), each refinable value
// with its refinement code.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "morvet_dialogs.h"
#include "morvet_grid_cells.h"
#include "morvet_refinement_codes.h"
#include "morvet_shell.h"
#include "tlvr_engine_codewords.h"  // Pattern_Parameter_Name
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

// ------------------------------------------------------------- profile
constexpr int factors_grid = 1266;
constexpr int cell_grid = 1378;
constexpr int profile_tab = 1441;
constexpr int widths_page = 143;
constexpr int asymmetry_page = 266;
constexpr int orientation_page = 287;
constexpr int widths_grid = 1381;
constexpr int shape_grid = 1380;
constexpr int second_lambda_box = 1104;
constexpr int second_widths_grid = 1222;
constexpr int size_strain_grid = 1383;
constexpr int asymmetry_grid = 1382;
constexpr int decay_grid = 1384;
constexpr int preferred_grid = 1068;
constexpr int axes_grid = 1069;
constexpr int axes_spinner = 1511;
constexpr int steps_spinner = 1512;
constexpr int refine_all_button = 1342;
constexpr int fix_all_button = 1343;
const std::string factor_format = "(g12.5)";
const std::string length_format = "(f11.6)";
const std::string angle_format = "(f11.3)";
const std::string page_format = "(f12.6)";
constexpr int cell_code_slot = 6;  // the codewords of a, b, c, alpha, beta, gamma in slots 6 to 11
constexpr int first_axis_slot = 85;

// A value cell of a grid bound to a profile slot.
struct Binding {
  // Several of the grids sit on tab pages that are dialogs of their own, so this page has to be
  // selected before the grid can be read; read_binding does that first.
  int page = 0;  // the dialog that holds the grid
  int grid = 0;
  // The value column. The check box that holds the refinement code is in column + 1, so the pair
  // for column 3 is 3 and 4.
  int column = 0;
  // Index into the engine's profile table. store_profile passes 0 for the cell constants, whose
  // values live elsewhere and whose codes it handles itself.
  int slot = 0;
};

// What the open dialog needs to know between its events. The two binding lists are filled while
// the pages are laid out and record which slot went into which cell, so OK reads back the same set
// that was shown for this uni and npr.
struct Profile_View {
  int phase = 0;
  int pattern = 0;
  int uni = 0;
  int npr = 0;
  int nor = 0;
  // Number of axis rows in use. It follows the spinner while the dialog is open and stays 0 when
  // nor is below 2, which makes set_group_states pass over the axes grid.
  int axes = 0;
  std::vector<Binding> widths;     // page 143 (group 3), without grid 1222
  std::vector<Binding> asymmetry;  // page 266 (group 4)
};

// Both accessors return references into the engine's tables, so an assignment through them changes
// the model at once. That is why store_profile gathers its readings in a vector and assigns at the
// very end. Note the argument order of the table: phase, slot, pattern.
float& slot_value(const Profile_View& v, int slot) { return en::Profile_Parameters.Profile_Value(v.phase, slot, v.pattern); }
float& slot_code(const Profile_View& v, int slot) { return en::Profile_Parameters.Profile_Code(v.phase, slot, v.pattern); }

// Titles go on the value columns and leave the check box columns alone: title 0 labels column 1,
// title 1 column 3, title 2 column 5.
void title_columns(int grid, const std::vector<std::string>& titles) {
  for (std::size_t k = 0; k < titles.size(); ++k) gk::WGridLabelColumn(grid, 2 * static_cast<int>(k) + 1, titles[k]);
}

// Shows a slot and remembers the cell in `group`, so a value added to a page through here is also
// stored on OK. It leaves `page` selected, and callers that then address another dialog must
// select it themselves.
void bind(Profile_View& v, std::vector<Binding>& group, int page, int grid, int column, int slot,
          const Codeword_Counts& counts) {
  group.push_back({page, grid, column, slot});
  gk::WDialogSelect(page);
  Refine_Code_Put(grid, column, 1, slot_value(v, slot), Codeword_State(slot_code(v, slot), counts), page_format);
}

// Chooses titles, locked columns and slots from uni and npr. The slots are not consecutive across
// a grid, so a title and its slot must be kept at the same position when either is changed.
void lay_out_widths(Profile_View& v, const Codeword_Counts& counts) {
  gk::WDialogSelect(widths_page);
  const bool tof = v.uni == 1;
  if (tof) {
    title_columns(widths_grid, {"Sig_2", "Sig_1", "Sig_0", "Z1", "Gam_2", "Gam_1", "Gam_0", "LStr", "LSiz"});
    title_columns(shape_grid, {"Extinc", "Abs1", "Abs2", " "});
    // This branch has three shape values at the most, in columns 1, 3 and 5, so the fourth pair is
    // locked.
    gk::WGridStateColumn(shape_grid, 7, gk::FieldReadOnly);
    gk::WGridStateColumn(shape_grid, 8, gk::FieldReadOnly);
    // The second set of widths does not apply here. Disabling the grid also makes set_group_states
    // skip it, and store_profile ignores the check box when uni is 1.
    enable(second_lambda_box, false);
    enable(second_widths_grid, false);
    for (int k = 0; k < 3; ++k) bind(v, v.widths, widths_page, widths_grid, 2 * k + 1, 3 + k, counts);
    bind(v, v.widths, widths_page, widths_grid, 7, 34, counts);
    // Slots 46 to 50 go to columns 9, 11, 13, 15 and 17, under the titles Gam_2 to LSiz.
    for (int k = 0; k < 5; ++k) bind(v, v.widths, widths_page, widths_grid, 9 + 2 * k, 46 + k, counts);
    bind(v, v.widths, widths_page, shape_grid, 1, 17, counts);
    // Slots 41 and 42 are bound just for these shapes. For the others columns 3 and 5 get no
    // binding, so OK leaves both slots as they are.
    if (v.npr == 4 || v.npr >= 8) {
      bind(v, v.widths, widths_page, shape_grid, 3, 41, counts);
      bind(v, v.widths, widths_page, shape_grid, 5, 42, counts);
    }
    return;
  }
  // Shape 11 needs the full width of the grid, because its extra values go to columns 9 to 17
  // below. The other shapes use four pairs, so the grid is cut to 8 columns, and loops over
  // GridColumns then stop there too.
  if (v.npr == 11)
    title_columns(widths_grid, {"Ul", "Vl", "Wl"});
  else
    gk::WGridColumns(widths_grid, 8);
  // One row describes the shape grid for a value of npr. Entry k of both arrays belongs to column
  // 2k + 1.
  struct Shape_Row {
    std::array<const char*, 4> titles;
    std::array<int, 4> slots;  // 0: no value
    int read_only_from;        // first read-only column, 0 none
  };
  Shape_Row shape{{" ", " ", " ", " "}, {0, 0, 0, 0}, 1};
  switch (v.npr) {
    case 0: case 1: case 2: case 3: shape = {{" ", " ", " ", " "}, {0, 0, 0, 0}, 1}; break;
    // Traced for npr 4: slot 17 lands in column 1, slot 15 in column 3, slot 16 in column 5 and
    // slot 41 in column 7, and with read_only_from 0 no column is locked.
    case 4: shape = {{"Eta_0", "X", "Y", "Shp1"}, {17, 15, 16, 41}, 0}; break;
    // Two values fill columns 1 to 4, so locking starts at column 5 and runs to 8.
    case 5: shape = {{"Eta_0", "X", " ", " "}, {17, 15, 0, 0}, 5}; break;
    case 6: shape = {{"m_0", "X", "Y", " "}, {17, 15, 16, 0}, 7}; break;
    case 7: shape = {{"X", "Y", "SZ", " "}, {15, 16, 51, 0}, 7}; break;
    case 8: case 9: case 10: shape = {{"Shp1", "Shp2", " ", " "}, {41, 42, 0, 0}, 5}; break;
    case 11: shape = {{"Eta_0l", "X_l", "Eta_0r", "X_r "}, {17, 15, 49, 50}, 0}; break;
    case 12: shape = {{"Eta_0", "X", " ", " "}, {17, 15, 0, 0}, 5}; break;
    // A null title leaves the label of that column as the dialog has it. No slot is bound and no
    // column is locked for such an npr.
    default: shape = {{nullptr, nullptr, nullptr, nullptr}, {0, 0, 0, 0}, 0}; break;
  }
  for (int k = 0; k < 4; ++k)
    if (shape.titles[static_cast<std::size_t>(k)]) gk::WGridLabelColumn(shape_grid, 2 * k + 1, shape.titles[static_cast<std::size_t>(k)]);
  if (shape.read_only_from > 0)
    for (int c = shape.read_only_from; c <= 8; ++c) gk::WGridStateColumn(shape_grid, c, gk::FieldReadOnly);
  for (int k = 0; k < 3; ++k) bind(v, v.widths, widths_page, widths_grid, 2 * k + 1, 3 + k, counts);
  bind(v, v.widths, widths_page, widths_grid, 7, 34, counts);
  if (v.npr == 11) {
    for (int k = 0; k < 3; ++k) bind(v, v.widths, widths_page, widths_grid, 9 + 2 * k, 46 + k, counts);
    bind(v, v.widths, widths_page, widths_grid, 15, 41, counts);
    bind(v, v.widths, widths_page, widths_grid, 17, 42, counts);
  }
  for (int k = 0; k < 4; ++k)
    if (shape.slots[static_cast<std::size_t>(k)] > 0)
      bind(v, v.widths, widths_page, shape_grid, 2 * k + 1, shape.slots[static_cast<std::size_t>(k)], counts);
  gk::WDialogSelect(widths_page);
  // The second set, slots 43 to 45, is not put in the widths bindings, because whether it is read
  // depends on the check box at the time of OK. store_profile builds those three bindings itself.
  if (en::Pattern_Slot(v.pattern).Lambda2_Uvw) {
    gk::WDialogPutCheckBox(second_lambda_box, 1);
    for (int k = 0; k < 3; ++k)
      Refine_Code_Put(second_widths_grid, 2 * k + 1, 1, slot_value(v, 43 + k), Codeword_State(slot_code(v, 43 + k), counts),
                      page_format);
  } else {
    enable(second_widths_grid, false);
  }
}

// Fills the page that holds asymmetry terms when uni is 0 and decay terms otherwise. The same four
// slots serve both uses; the titles and the tab text are what change.
void lay_out_asymmetry(Profile_View& v, const Codeword_Counts& counts) {
  gk::WDialogSelect(asymmetry_page);
  // Disabled first and enabled again below for uni 1 with npr 10, the one combination that binds
  // slots 60 to 63.
  enable(decay_grid, false);
  const bool decay_with_epithermal = v.uni == 1 && v.npr == 10;
  if (v.uni != 0) {
    // The tab control belongs to the parent dialog, so the parent is selected to rename the tab
    // and the page is selected again before its grids are touched.
    gk::WDialogSelect(profile_dialog);
    gk::WDialogTabText(profile_tab, asymmetry_page, "Exponential Decay Parameters");
    gk::WDialogSelect(asymmetry_page);
    title_columns(asymmetry_grid, {"Alph0", "Beta0", "Alph1", v.npr == 13 ? "kappa" : "Beta1"});
    if (decay_with_epithermal) {
      enable(decay_grid, true);
      title_columns(decay_grid, {"Alph0T", "Beta0T", "Alph1T", "Beta1T"});
    }
  } else {
    title_columns(asymmetry_grid, {"Asym1", "Asym2", "Asym3", "Asym4"});
  }
  // Slot 14 is followed by 35, 36 and 37, so the column cannot be turned into a slot by adding an
  // offset.
  const std::array<int, 4> slots = {14, 35, 36, 37};
  for (int k = 0; k < 4; ++k) bind(v, v.asymmetry, asymmetry_page, asymmetry_grid, 2 * k + 1, slots[static_cast<std::size_t>(k)], counts);
  if (decay_with_epithermal)
    for (int k = 0; k < 4; ++k) bind(v, v.asymmetry, asymmetry_page, decay_grid, 2 * k + 1, 60 + k, counts);
  gk::WDialogSelect(asymmetry_page);
  // For these two shapes slots 41 and 42 are shown on this page. For the rest the grid is
  // disabled, and set_group_states then passes over it.
  if (v.npr == 7 || v.npr == 12) {
    bind(v, v.asymmetry, asymmetry_page, size_strain_grid, 1, 41, counts);
    bind(v, v.asymmetry, asymmetry_page, size_strain_grid, 3, 42, counts);
  } else {
    enable(size_strain_grid, false);
  }
}

// The rows of grid 1069 by the number of axes in use.
void axes_states(int n) {
  // Rows 1 to n become editable and the rest read-only. With n = 3, rows 4 and 5 are locked.
  for (int r = 1; r <= 5; ++r)
    for (int c = 1; c <= 7; ++c) gk::WGridStateCell(axes_grid, c, r, r <= n ? gk::FieldEnabled : gk::FieldReadOnly);
  // The code box of the second value in the last row in use is locked again, so it must come after
  // the loop. With n = 3 that is column 7 of row 3. set_group_states keeps to the same rule by
  // skipping column 6 of the last axis.
  if (n >= 1) gk::WGridStateCell(axes_grid, 7, n, gk::FieldReadOnly);
}

// Two layouts share the axes grid: for nor of 2 or more a row for each axis in use, below that a
// single direction taken from Pr1, Pr2 and Pr3. store_profile branches on nor in the same way, and
// the two must stay in step.
void lay_out_orientation(Profile_View& v, const Codeword_Counts& counts) {
  gk::WDialogSelect(orientation_page);
  gk::WDialogColour(axes_spinner, -1, gk::IRGB(255, 255, 0));
  const en::Phase_Pattern_Flags_Type& pp = en::Phase_Pattern(v.phase, v.pattern);
  if (v.nor >= 2) {
    // The count from the model is limited to 0 to 5, because the grid has five rows and the count
    // drives the loop over Pref_Axis below.
    v.axes = std::clamp(pp.N_Pref_Axes, 0, 5);
    gk::WDialogPutInteger(axes_spinner, v.axes);
    if (v.nor == 2)
      enable(steps_spinner, false);
    else
      gk::WDialogPutInteger(steps_spinner, pp.N_Int_steps);
    for (int i = 1; i <= v.axes; ++i) {
      const auto& axis = pp.Pref_Axis[static_cast<std::size_t>(i - 1)];
      for (int c = 0; c < 3; ++c) gk::WGridPutCellReal(axes_grid, c + 1, i, axis[static_cast<std::size_t>(c)], page_format);
      // Two slots belong to an axis, starting at 85: axis 1 uses 85 and 86, axis 3 uses 89 and 90,
      // axis 5 uses 93 and 94.
      const int md = first_axis_slot + 2 * (i - 1);
      Refine_Code_Put(axes_grid, 4, i, slot_value(v, md), Codeword_State(slot_code(v, md), counts), page_format);
      Refine_Code_Put(axes_grid, 6, i, slot_value(v, md + 1), Codeword_State(slot_code(v, md + 1), counts), page_format);
    }
    axes_states(v.axes);
  } else {
    v.axes = 0;
    // The spinner shows 1 for the single direction, yet v.axes is 0, since this row has no
    // refinement codes to switch.
    gk::WDialogPutInteger(axes_spinner, 1);
    enable(axes_spinner, false);
    enable(steps_spinner, false);
    gk::WGridPutCellReal(axes_grid, 1, 1, pp.Pr1, page_format);
    gk::WGridPutCellReal(axes_grid, 2, 1, pp.Pr2, page_format);
    gk::WGridPutCellReal(axes_grid, 3, 1, pp.Pr3, page_format);
    // In row 1 the three components stay editable and columns 4 to 7 are locked; rows 2 to 5 are
    // locked entirely.
    for (int r = 1; r <= 5; ++r)
      for (int c = r == 1 ? 4 : 1; c <= 7; ++c) gk::WGridStateCell(axes_grid, c, r, gk::FieldReadOnly);
  }
  gk::WGridLabelRow(preferred_grid, 1, "Coefficients");
  for (int k = 0; k < 2; ++k)
    Refine_Code_Put(preferred_grid, 2 * k + 1, 1, slot_value(v, 12 + k), Codeword_State(slot_code(v, 12 + k), counts), page_format);
}

// Loads the dialog and fills it from the model. The scale and cell grids are on the parent dialog
// and are filled while it is selected; the three layout calls then move the selection to their
// pages, so the parent has to be selected again before the tab is set.
void open_profile(Profile_View& v) {
  gk::WDialogLoad(profile_dialog);
  gk::WDialogSelect(profile_dialog);
  gk::WDialogTitle("Profile Parameters: Phase " + fortran_io::fmt("(i2)", v.phase) + "   Pattern " +
                   fortran_io::fmt("(i1)", v.pattern) + " ");
  const Codeword_Counts counts;
  gk::WGridLabelRow(factors_grid, 1, "Coefficients");
  for (int k = 0; k < 2; ++k)
    Refine_Code_Put(factors_grid, 2 * k + 1, 1, slot_value(v, 1 + k), Codeword_State(slot_code(v, 1 + k), counts), factor_format);
  gk::WGridLabelRow(cell_grid, 1, "Coefficients");
  // The six cell constants come from Phase_Pattern_Cell, while their codes come from slots 6 to 11
  // of the profile table. Lengths (k below 3) and angles get different formats.
  for (int k = 0; k < 6; ++k)
    Refine_Code_Put(cell_grid, 2 * k + 1, 1, en::Profile_Parameters.Phase_Pattern_Cell(v.phase, k + 1, v.pattern),
                    Codeword_State(slot_code(v, cell_code_slot + k), counts), k < 3 ? length_format : angle_format);
  lay_out_widths(v, counts);
  lay_out_asymmetry(v, counts);
  lay_out_orientation(v, counts);
  gk::WDialogSelect(profile_dialog);
  gk::WDialogSetTab(profile_tab, widths_page);
}

// The format a grid of the dialog was loaded with.
std::string load_format(int grid, int column) {
  if (grid == factors_grid) return factor_format;
  if (grid == cell_grid) return column >= 7 ? angle_format : length_format;
  return page_format;
}

// Reads row 1 of a bound cell and its check box. On a false return `code` is as the caller passed
// it, because the box is read after the value has been accepted.
bool read_binding(const Binding& b, float& value, float& code) {
  gk::WDialogSelect(b.page);
  // Called before the read to clear an earlier error, which would otherwise be taken for a failure
  // of this cell.
  gk::InfoError(1);
  gk::WGridGetCellReal(b.grid, b.column, 1, value);
  if (gk::InfoError(1) != gk::ErrNone) return false;
  Codeword_From_Check(b.grid, b.column + 1, 1, code);
  return true;
}

// The engine's name of a profile slot of the phase in the pattern
// ("Sig-1_ph1_pat2"), as the refusal of its cell names it.
std::string slot_name(const Profile_View& v, int slot) {
  std::string name;
  en::Pattern_Parameter_Name(v.phase, slot, v.pattern, name, en::parameter_table_name_width);
  return name;
}

// OK: the five groups in their order into a working copy; the first value
// that does not read is named in the box and nothing is stored.
bool store_profile(const Profile_View& v) {
  struct Slot_Value {
    int slot;
    float value;
    float code;
  };
  std::vector<Slot_Value> slots;
  std::string refused;
  // Keeps the first message, so the box names the earliest cell that failed even when later ones
  // fail too.
  const auto refuse = [&refused](const std::string& text) {
    if (refused.empty()) refused = text;
  };
  // The cell of a binding; a cell that does not read is refused by `name`.
  auto read = [&](const Binding& b, float& value, float& code, const std::string& name) {
    if (read_binding(b, value, code)) return true;
    refuse(Cell_Refusal(b.grid, b.column, 1, name));
    return false;
  };
  auto take = [&](const Binding& b) {
    // Both start from the model's present values, so Codeword_From_Check is handed the existing
    // code of the slot and not a blank one.
    float value = slot_value(v, b.slot), code = slot_code(v, b.slot);
    if (!read(b, value, code, slot_name(v, b.slot))) return false;
    slots.push_back({b.slot, value, code});
    return true;
  };
  auto fail = [&refused]() {
    mb::show_error_box(refused);
    return false;
  };
  bool ok = true;
  // take stands before `&& ok` so that it runs even after a failure; the other order would skip
  // the remaining cells of the group.
  for (int k = 0; k < 2; ++k) ok = take({profile_dialog, factors_grid, 2 * k + 1, 1 + k}) && ok;
  if (!ok) return fail();
  std::array<float, 6> cell{};
  for (int k = 0; k < 6; ++k) {
    cell[static_cast<std::size_t>(k)] = en::Profile_Parameters.Phase_Pattern_Cell(v.phase, k + 1, v.pattern);
    float code = slot_code(v, cell_code_slot + k);
    ok = read({profile_dialog, cell_grid, 2 * k + 1, 0}, cell[static_cast<std::size_t>(k)], code,
              Cell_Value_Name(v.phase, k + 1, v.pattern)) &&
         ok;
    // Just the code of a cell constant goes through `slots`. The slot's own value is put in
    // unchanged, so the write-back does not alter it; the constant itself waits in `cell` and is
    // written to Phase_Pattern_Cell at the end.
    slots.push_back({cell_code_slot + k, slot_value(v, cell_code_slot + k), code});
  }
  if (!ok) return fail();
  for (const Binding& b : v.widths) ok = take(b) && ok;
  gk::WDialogSelect(widths_page);
  int second = 0;
  gk::WDialogGetCheckBox(second_lambda_box, second);
  // With uni 1 the box is disabled, so its state is replaced by the model's flag, and the flag is
  // not written back either.
  if (v.uni == 1) second = en::Pattern_Slot(v.pattern).Lambda2_Uvw ? 1 : 0;
  // With the box unticked slots 43 to 45 are not read and keep their values in the model, while
  // the flag below turns false.
  if (second != 0 && v.uni != 1)
    for (int k = 0; k < 3; ++k) ok = take({widths_page, second_widths_grid, 2 * k + 1, 43 + k}) && ok;
  if (!ok) return fail();
  for (const Binding& b : v.asymmetry) ok = take(b) && ok;
  if (!ok) return fail();
  // A copy, not a reference: the axes and counts read below go into it, and it is dropped if a
  // later cell fails.
  en::Phase_Pattern_Flags_Type pp = en::Phase_Pattern(v.phase, v.pattern);
  gk::WDialogSelect(orientation_page);
  // The components of an axis of preferred orientation, in row `row`.
  auto read_axis = [&](int row, auto& axis, const std::string& name) {
    for (int c = 0; c < 3; ++c) {
      gk::InfoError(1);
      gk::WGridGetCellReal(axes_grid, c + 1, row, axis[static_cast<std::size_t>(c)]);
      if (gk::InfoError(1) == gk::ErrNone) continue;
      refuse(Cell_Refusal(axes_grid, c + 1, row, Axis_Component_Name(name, c, v.phase) + " in pattern " +
                                                     std::to_string(v.pattern)));
      return false;
    }
    return true;
  };
  if (v.nor >= 2) {
    constexpr int most_axes = 5;
    // The count is read from the spinner again and limited to 0 to 5 before it is used as the
    // bound of the loop over Pref_Axis. `ok` in the loop condition keeps a refused count from
    // being used.
    int axes = pp.N_Pref_Axes;
    ok = Read_Count(axes_spinner, 0, most_axes, axes);
    if (!ok) refuse(Field_Refusal(axes_spinner, "Number of preferred orientations", true, Number_Range{0, most_axes}));
    pp.N_Pref_Axes = axes;
    // The steps spinner is disabled for nor 2, so N_Int_steps then keeps the model's value.
    if (ok && v.nor == 3) {
      gk::InfoError(1);
      gk::WDialogGetInteger(steps_spinner, pp.N_Int_steps);
      ok = gk::InfoError(1) == gk::ErrNone;
      if (!ok) refuse(Field_Refusal(steps_spinner, "Integration steps", true));
    }
    for (int i = 1; ok && i <= pp.N_Pref_Axes; ++i) {
      auto& axis = pp.Pref_Axis[static_cast<std::size_t>(i - 1)];
      ok = read_axis(i, axis, "Preferred orientation " + std::to_string(i));
      // MD-r in column 4 and Fraction in column 6, each with its box.
      for (int k = 0; k < 2 && ok; ++k) {
        // For axis 2, k = 0 gives slot 87 from column 4 with its box in column 5, and k = 1 gives
        // slot 88 from column 6 with its box in column 7.
        const int slot = first_axis_slot + 2 * (i - 1) + k;
        float value = slot_value(v, slot), code = slot_code(v, slot);
        gk::InfoError(1);
        gk::WGridGetCellReal(axes_grid, 4 + 2 * k, i, value);
        ok = gk::InfoError(1) == gk::ErrNone;
        if (!ok) refuse(Cell_Refusal(axes_grid, 4 + 2 * k, i, slot_name(v, slot)));
        Codeword_From_Check(axes_grid, 5 + 2 * k, i, code);
        slots.push_back({slot, value, code});
      }
    }
    // The first axis is also copied to Pr1, Pr2 and Pr3, the direction used when nor is below 2,
    // so the two agree. With no axes these three keep their earlier values.
    if (ok && pp.N_Pref_Axes >= 1) {
      pp.Pr1 = pp.Pref_Axis[0][0];
      pp.Pr2 = pp.Pref_Axis[0][1];
      pp.Pr3 = pp.Pref_Axis[0][2];
    }
  } else {
    std::array<float, 3> axis = {pp.Pr1, pp.Pr2, pp.Pr3};
    ok = read_axis(1, axis, "Preferred orientation (Pr1, Pr2, Pr3)");
    pp.Pr1 = axis[0];
    pp.Pr2 = axis[1];
    pp.Pr3 = axis[2];
  }
  for (int k = 0; k < 2; ++k) ok = take({orientation_page, preferred_grid, 2 * k + 1, 12 + k}) && ok;
  if (!ok) return fail();
  // Every group read: the model takes them.
  for (const Slot_Value& s : slots) {
    slot_value(v, s.slot) = s.value;
    slot_code(v, s.slot) = s.code;
  }
  for (int k = 0; k < 6; ++k) en::Profile_Parameters.Phase_Pattern_Cell(v.phase, k + 1, v.pattern) = cell[static_cast<std::size_t>(k)];
  if (v.uni != 1) en::Pattern_Slot(v.pattern).Lambda2_Uvw = second != 0;
  en::Phase_Pattern(v.phase, v.pattern) = pp;
  return true;
}

// Applies one state to the scale factors, the cell and the page now on show; values on the other
// two tabs are not touched. It works on the grids and assigns nothing to the engine's tables, so
// Cancel still discards the result.
void set_group_states(const Profile_View& v, std::string_view state) {
  gk::WDialogSelect(profile_dialog);
  for (int k = 0; k < 2; ++k) Put_Cell_State(factors_grid, 2 * k + 1, 1, state, factor_format);
  for (int k = 0; k < 6; ++k) Put_Cell_State(cell_grid, 2 * k + 1, 1, state, k < 3 ? length_format : angle_format);
  int page = 0;
  gk::WDialogGetTab(profile_tab, page);
  std::vector<int> grids;
  if (page == widths_page) grids = {widths_grid, shape_grid, second_widths_grid};
  if (page == asymmetry_page) grids = {size_strain_grid, asymmetry_grid, decay_grid};
  if (page == orientation_page) grids = {preferred_grid};
  gk::WDialogSelect(page);
  for (int grid : grids) {
    // A grid disabled by the layout holds nothing for this pattern. The second widths grid, for
    // instance, is skipped while its box is unticked.
    if (gk::WInfoFieldState(grid) != gk::FieldEnabled) continue;
    // Steps over the value columns by 2. After the cut to 8 columns the widths grid gives 1, 3, 5
    // and 7.
    for (int c = 1; c <= gk::WInfoGrid(grid, gk::GridColumns); c += 2) Put_Cell_State(grid, c, 1, state, page_format);
  }
  if (page == orientation_page)
    for (int i = 1; i <= v.axes; ++i) {
      Put_Cell_State(axes_grid, 4, i, state, page_format);
      // The second value of the last axis in use is left out, in line with its locked box: with
      // three axes, column 6 changes in rows 1 and 2.
      if (i < v.axes) Put_Cell_State(axes_grid, 6, i, state, page_format);
    }
}

}  // namespace

// Runs the dialog from loading to unloading. The handler returns true to go on and false to close:
// Cancel closes without storing, and OK closes when store_profile succeeds, so a refused value
// leaves the user in the dialog. An index out of range returns before anything is loaded.
void Profile_Parameters_Dialog(int phase, int pattern) {
  if (phase < 1 || phase > Phase_Count() || pattern < 1 || pattern > Pattern_Count()) return;
  Profile_View v;
  v.phase = phase;
  v.pattern = pattern;
  v.uni = en::Pattern_Slot(pattern).Uni;
  // A phase without a peak shape of its own in the pattern (Npr 0 on its
  // line, as the imports write it) has the pattern's, as the engine's reader
  // gives it.
  v.npr = en::Phase_Pattern(phase, pattern).Npr;
  // The substitute goes into the view alone. The flags record that store_profile writes back is a
  // copy of the model's, so an Npr of 0 there stays 0.
  if (v.npr == 0) v.npr = en::Pattern_Slot(pattern).Npr;
  v.nor = en::Pattern_Slot(pattern).Nor;
  open_profile(v);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  gk::WMessageEnable(gk::FieldChanged, 1);
  Serve_Dialog(profile_dialog, [&](int kind, const gk::Win_Message& m) {
    if (kind == gk::FieldChanged) {
      const int field = m.value1;
      if (field == factors_grid || field == cell_grid) {
        gk::WDialogSelect(profile_dialog);
        // The event carries the column of the check box, and the value it belongs to is one to the
        // left, hence m.x - 1.
        Refine_Code_Get(m, 2, load_format(field, m.x - 1));
      } else if (field == widths_grid || field == shape_grid || field == second_widths_grid) {
        gk::WDialogSelect(widths_page);
        Refine_Code_Get(m, 2, page_format);
      } else if (field == size_strain_grid || field == asymmetry_grid || field == decay_grid) {
        gk::WDialogSelect(asymmetry_page);
        Refine_Code_Get(m, 2, page_format);
      } else if (field == preferred_grid) {
        gk::WDialogSelect(orientation_page);
        Refine_Code_Get(m, 2, page_format);
      } else if (field == axes_grid) {
        gk::WDialogSelect(orientation_page);
        // In this grid the values with codes are in columns 4 and 6 and their boxes in 5 and 7,
        // unlike the odd and even pairs of the other grids. Changes in the axis components,
        // columns 1 to 3, need no handling here.
        if (m.x == 5 || m.x == 7) Refine_Code_Get(m, m.x, page_format);
      } else if (field == second_lambda_box) {
        gk::WDialogSelect(widths_page);
        int checked = 0;
        gk::WDialogGetCheckBox(second_lambda_box, checked);
        enable(second_widths_grid, checked != 0);
      } else if (field == axes_spinner) {
        gk::WDialogSelect(orientation_page);
        int n = 0;
        gk::InfoError(1);
        gk::WDialogGetInteger(axes_spinner, n);
        // A count that does not read or lies outside 0 to 5 is ignored: the rows and v.axes stay
        // as they were until a valid one arrives. OK makes its own check of the spinner.
        if (gk::InfoError(1) == gk::ErrNone && n >= 0 && n <= 5) {
          axes_states(n);
          v.axes = n;
        }
      }
    } else if (kind == gk::PushButton) {
      if (m.value1 == refine_all_button) set_group_states(v, state_refined);
      if (m.value1 == fix_all_button) set_group_states(v, state_fixed);
      if (m.value1 == help_command)
        gk::WHelpFile(Settings.help_folder + (v.uni != 0 ? "dialog_refphapatprofiletof.htm" : "dialog_refphapatprofile.htm"));
      if (m.value1 == gk::IdCancel) return false;
      if (m.value1 == gk::IdOk && store_profile(v)) return false;
    }
    return true;
  });
  gk::WDialogUnload(profile_dialog);
  // The refinement dialog is made current again after the unload.
  gk::WDialogSelect(refinement_dialog);
}

// ------------------------------------------------------------ instrument
namespace {

constexpr int instrument_caption = 1345;
constexpr int instrument_grid = 1415;
constexpr int crossover_caption = 1050;
constexpr int crossover_grid = 1416;
const std::string crossover_format = "(f14.6)";
// The fourth value when uni is 0. It lies just past slots 4 to 8, which the crossover grid uses;
// for uni 1 and 2 the same column shows Bank_Angle instead.
constexpr int bank_slot = 9;

struct Instrument_View {
  int pattern = 0;
  int uni = 0;
  int npr = 0;
  // Set by open_instrument according to uni and used again for later edits, so a cell keeps the
  // format it was first shown in.
  std::string format;
};

// The single test for the lower group. Layout, storing and the two state buttons go by it, so the
// five extra values are read exactly when they were shown.
bool crossover_shown(const Instrument_View& v) { return v.uni == 1 && v.npr == 10; }

float& global_value(int slot, int pattern) { return en::Global_Parameters.Global_Value(slot, pattern); }
float& global_code(int slot, int pattern) { return en::Global_Parameters.Global_Code(slot, pattern); }
float& bank_angle(int pattern) { return tlvr::at1(en::Global_Parameters.Bank_Angle, pattern); }

// Fills the grid by uni: 0 takes four slots of the global table, 1 and 2 take three and the bank
// angle. For another uni nothing is filled, and store_instrument then accepts OK without storing.
void open_instrument(Instrument_View& v) {
  gk::WDialogLoad(instrument_dialog);
  gk::WDialogSelect(instrument_dialog);
  gk::WDialogTitle("Instrumental Parameters Refinement: Pattern " + fortran_io::fmt("(i1)", v.pattern) + " ");
  // Only the upper group shows, but for the thermal-epithermal terms.
  gk::WDialogFieldState(crossover_caption, gk::FieldHidden);
  gk::WDialogFieldState(crossover_grid, gk::FieldHidden);
  gk::WGridLabelRow(instrument_grid, 1, "Coefficients");
  const Codeword_Counts counts;
  const int p = v.pattern;
  // Reads v.format when it is called, so each case has to set the format before its first put.
  auto put = [&](int column, int slot) {
    Refine_Code_Put(instrument_grid, column, 1, global_value(slot, p), Codeword_State(global_code(slot, p), counts), v.format);
  };
  switch (v.uni) {
    case 0:
      v.format = "(f11.6)";
      gk::WDialogPutString(instrument_caption, "2_Theta");
      put(1, 1);
      put(3, 2);
      put(5, 3);
      put(7, bank_slot);
      break;
    case 1:
    case 2:
      v.format = "(f10.4)";
      if (v.uni == 1 && v.npr == 10) {
        std::string caption;
        // The upper group takes over the text that the lower group's caption already has in the
        // dialog.
        gk::WDialogGetString(crossover_caption, caption);
        gk::WDialogPutString(instrument_caption, caption);
        for (int k = 0; k < 4; ++k)
          gk::WGridLabelColumn(instrument_grid, 2 * k + 1,
                               std::array<const char*, 4>{"Zero-epithermal", "Dtt1-epithermal", "Dtt2 (not used)",
                                                          "2Theta(\u00ba)"}[static_cast<std::size_t>(k)]);
      } else if (v.uni == 1) {
        gk::WDialogPutString(instrument_caption, "T.O.F. (TOF vs D_Spacing -> quadratic)");
        for (int k = 0; k < 4; ++k)
          gk::WGridLabelColumn(instrument_grid, 2 * k + 1,
                               std::array<const char*, 4>{"Zero", "Dtt1", "Dtt2", "2Theta(\u00ba)"}[static_cast<std::size_t>(k)]);
      } else {
        gk::WDialogPutString(instrument_caption, "Energy");
        for (int k = 1; k < 4; ++k)
          gk::WGridLabelColumn(instrument_grid, 2 * k + 1,
                               std::array<const char*, 4>{"Zero", "Energy Pos.1", "Energy Pos.2", "2Theta(\u00ba)"}[static_cast<std::size_t>(k)]);
      }
      put(1, 1);
      put(3, 2);
      put(5, 3);
      // The bank angle has no codeword: shown fixed, its box read-only.
      Refine_Code_Put(instrument_grid, 7, 1, bank_angle(p), state_fixed, v.format);
      gk::WGridStateCell(instrument_grid, 8, 1, gk::FieldReadOnly);
      if (crossover_shown(v)) {
        gk::WDialogFieldState(crossover_caption, gk::FieldEnabled);
        gk::WDialogFieldState(crossover_grid, gk::FieldEnabled);
        gk::WGridLabelRow(crossover_grid, 1, "Coefficients");
        // Slots 4 to 8 go to columns 1, 3, 5, 7 and 9.
        for (int k = 0; k < 5; ++k)
          Refine_Code_Put(crossover_grid, 2 * k + 1, 1, global_value(4 + k, p), Codeword_State(global_code(4 + k, p), counts),
                          crossover_format);
      }
      break;
    default:
      break;
  }
}

// OK: every value into a working copy; stored when all read.
bool store_instrument(const Instrument_View& v) {
  gk::WDialogSelect(instrument_dialog);
  if (gk::WInfoFieldState(instrument_grid) != gk::FieldEnabled || (v.uni != 0 && v.uni != 1 && v.uni != 2)) return true;
  const int p = v.pattern;
  struct Read {
    int grid, column, slot;
    float value, code;
  };
  std::vector<Read> reads;
  // A 0 in the last place means that column 7 holds the bank angle, which has no slot; it is read
  // separately below.
  const std::array<int, 4> slots = {1, 2, 3, v.uni == 0 ? bank_slot : 0};
  for (int k = 0; k < 4; ++k)
    if (slots[static_cast<std::size_t>(k)] > 0) reads.push_back({instrument_grid, 2 * k + 1, slots[static_cast<std::size_t>(k)], 0, 0});
  if (crossover_shown(v))
    for (int k = 0; k < 5; ++k) reads.push_back({crossover_grid, 2 * k + 1, 4 + k, 0, 0});
  std::string refused;  // the first value that does not read, by the engine's name of its slot
  for (Read& r : reads) {
    r.value = global_value(r.slot, p);
    r.code = global_code(r.slot, p);
    gk::InfoError(1);
    gk::WGridGetCellReal(r.grid, r.column, 1, r.value);
    // The loop carries on after a failure, but the test for an empty `refused` keeps the message
    // of the first bad cell.
    if (gk::InfoError(1) != gk::ErrNone && refused.empty()) {
      std::string name;
      en::Global_Parameter_Name(r.slot, p, name, en::parameter_table_name_width);
      refused = Cell_Refusal(r.grid, r.column, 1, name);
    }
    Codeword_From_Check(r.grid, r.column + 1, 1, r.code);
  }
  float bank = bank_angle(p);
  if (v.uni != 0) {
    gk::InfoError(1);
    gk::WGridGetCellReal(instrument_grid, 7, 1, bank);
    if (gk::InfoError(1) != gk::ErrNone && refused.empty())
      refused = Cell_Refusal(instrument_grid, 7, 1, "2ThetaBank of pattern " + std::to_string(p));
  }
  if (!refused.empty()) {
    mb::show_error_box(refused);
    return false;
  }
  for (const Read& r : reads) {
    global_value(r.slot, p) = r.value;
    global_code(r.slot, p) = r.code;
  }
  if (v.uni != 0) bank_angle(p) = bank;
  return true;
}

// Puts one state on the value cells shown for this pattern: columns 1 to 7 for uni 0, 1 to 5
// otherwise, and 1 to 9 of the lower grid when it is in use. The model takes the codes on OK.
void set_instrument_states(const Instrument_View& v, std::string_view state) {
  gk::WDialogSelect(instrument_dialog);
  if (gk::WInfoFieldState(instrument_grid) != gk::FieldEnabled) return;
  // The bank angle has no codeword: its cell keeps its state.
  const int columns = v.uni == 0 ? 7 : 5;
  for (int c = 1; c <= columns; c += 2) Put_Cell_State(instrument_grid, c, 1, state, v.format);
  if (crossover_shown(v))
    for (int c = 1; c <= 9; c += 2) Put_Cell_State(crossover_grid, c, 1, state, crossover_format);
}

}  // namespace

// Same course as the profile dialog: check the index, fill, serve events until the handler returns
// false, unload. npr is the pattern's own here, since no phase is involved.
void Instrument_Parameters_Dialog(int pattern) {
  if (pattern < 1 || pattern > Pattern_Count()) return;
  Instrument_View v;
  v.pattern = pattern;
  v.uni = en::Pattern_Slot(pattern).Uni;
  v.npr = en::Pattern_Slot(pattern).Npr;
  open_instrument(v);
  gk::WDialogSelect(instrument_dialog);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  gk::WMessageEnable(gk::FieldChanged, 1);
  Serve_Dialog(instrument_dialog, [&](int kind, const gk::Win_Message& m) {
    if (kind == gk::FieldChanged) {
      // Column 8 is the box of the bank angle when uni is not 0. It has no code, so a change
      // reported there is not passed on.
      if (m.value1 == instrument_grid && !(v.uni != 0 && m.x == 8)) Refine_Code_Get(m, 2, v.format);
      if (m.value1 == crossover_grid) Refine_Code_Get(m, 2, crossover_format);
    } else if (kind == gk::PushButton) {
      if (m.value1 == refine_all_button) set_instrument_states(v, state_refined);
      if (m.value1 == fix_all_button) set_instrument_states(v, state_fixed);
      if (m.value1 == help_command)
        gk::WHelpFile(Settings.help_folder + (v.uni != 0 ? "dialog_refpatinstrum2.htm" : "dialog_refpatinstrum.htm"));
      if (m.value1 == gk::IdCancel) return false;
      if (m.value1 == gk::IdOk && store_instrument(v)) return false;
    }
    return true;
  });
  gk::WDialogUnload(instrument_dialog);
  gk::WDialogSelect(refinement_dialog);
}

}  // namespace tlvr::editor
