// The hkl-dependent peak shifts of a phase in a pattern: the three shift
// parameters and one of three formulations chosen by the phase's ModS: an
// axis vector (1, -1), rules on the reflections (-2 .. -10), or the general
// formulation of a Laue class (101 .. 114, -102).
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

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

// Ids of the controls on the dialog and on its three tab pages. Each page is selected like a
// dialog of its own, so the code below selects the page that holds a grid or menu before touching
// it.
constexpr int in_use_box = 1386;
constexpr int shift_grid = 1259;
constexpr int shift_tab = 1204;
constexpr int axis_page = 130;
constexpr int rules_page = 207;
constexpr int general_page = 261;
constexpr int axis_grid = 1260;
constexpr int rules_grid = 1277;
constexpr int class_menu = 1284;
constexpr int terms_grid = 1412;
constexpr int refine_all_button = 1342;
constexpr int fix_all_button = 1343;
constexpr int max_rules = en::Max_Shift_Conditions;  // 10
constexpr int first_shift_slot = 38;                 // Shift1 .. Shift3 in 38 .. 40
// Rules and class terms share these slots: rules 1 to 10 use 64 to 73, and coefficients 1 to 21 of
// the classes use 64 to 84. The values of only one of the two formulations can therefore be held
// at a time.
constexpr int term_slot_base = 63;                   // rule r and term s in 63 + r, 63 + s
const std::string shift_format = "(f10.5)";
const std::string page_format = "(f12.5)";

void enable(int field, bool on) { gk::WDialogFieldState(field, on ? gk::FieldEnabled : gk::FieldDisabled); }

// The classes of the general formulation, option 1 .. 15 of the list: the
// code, the term labels and the coefficient s of each term (parameter
// 63 + s). The coefficients are those the engine's reader and writer give
// the class's terms.
struct Shift_Class {
  // ModS as stored in the phase's flags. It is the only thing that tells apart classes with equal
  // terms, such as 104 and 105.
  int mods;
  std::vector<std::string> terms;
  // Runs parallel to terms: entry t is the coefficient of label t, so both lists must have the
  // same length and order.
  std::vector<int> coefficients;
};

// Counts from one bound to the other, both included; the result is empty when to is below from.
std::vector<int> run(int from, int to) {
  std::vector<int> s;
  for (int k = from; k <= to; ++k) s.push_back(k);
  return s;
}
// Joins two inclusive ranges for the classes that skip coefficients: runs(1, 4, 7, 15) gives 1 to
// 4 and then 7 to 15, thirteen numbers for the thirteen labels of class 102.
std::vector<int> runs(int a, int b, int c, int d) {
  std::vector<int> s = run(a, b), t = run(c, d);
  s.insert(s.end(), t.begin(), t.end());
  return s;
}

// The table is built on the first call and lives until the program ends, so the pointers class_of
// hands out stay valid. Its order must match the options of the class menu, because an option is
// used directly as position plus one.
const std::vector<Shift_Class>& shift_classes() {
  static const std::vector<std::string> tetragonal = {"D2_200", "D2_002", "D4_400", "D4_004", "D4_220", "D4_202"};
  static const std::vector<std::string> rhombohedral = {"D2_200", "D2_002", "D4_400", "D4_004", "D4_112", "D4_211"};
  static const std::vector<std::string> hexagonal = {"D2_200", "D2_002", "D4_400", "D4_004", "D4_112"};
  static const std::vector<std::string> cubic = {"D2_200", "D4_400", "D4_220"};
  static const std::vector<Shift_Class> classes = {
      {101,
       {"D2_200", "D2_020", "D2_002", "D2_011", "D2_101", "D2_110", "D4_400", "D4_040", "D4_004", "D4_220", "D4_202",
        "D4_022", "D4_211", "D4_121", "D4_112", "D4_310", "D4_301", "D4_130", "D4_103", "D4_013", "D4_031"},
       run(1, 21)},
      {102,
       {"D2_200", "D2_020", "D2_002", "D2_101", "D4_400", "D4_040", "D4_004", "D4_220", "D4_202", "D4_022", "D4_121",
        "D4_301", "D4_103"},
       runs(1, 4, 7, 15)},
      {-102,
       {"D2_200", "D2_020", "D2_002", "D2_110", "D4_400", "D4_040", "D4_004", "D4_220", "D4_202", "D4_022", "D4_112",
        "D4_310", "D4_130"},
       runs(1, 4, 7, 15)},
      {103, {"D2_200", "D2_020", "D2_002", "D4_400", "D4_040", "D4_004", "D4_220", "D4_202", "D4_022"}, runs(1, 3, 7, 12)},
      {104, tetragonal, runs(1, 2, 7, 10)},
      {105, tetragonal, runs(1, 2, 7, 10)},
      {106, rhombohedral, runs(1, 2, 7, 10)},
      {107, rhombohedral, runs(1, 2, 7, 10)},
      {108, hexagonal, runs(1, 2, 7, 9)},
      {109, hexagonal, runs(1, 2, 7, 9)},
      {110, hexagonal, runs(1, 2, 7, 9)},
      {111, hexagonal, runs(1, 2, 7, 9)},
      {112, hexagonal, runs(1, 2, 7, 9)},
      {113, cubic, runs(1, 1, 7, 8)},
      {114, cubic, runs(1, 1, 7, 8)},
  };
  return classes;
}

// The option of the list for a code, 0 for a code of no class.
int class_option(int mods) {
  // A linear search by code, needed because -102 sits between 102 and 103: 102 is option 2, -102
  // is option 3 and 103 is option 4.
  const auto& classes = shift_classes();
  for (std::size_t k = 0; k < classes.size(); ++k)
    if (classes[k].mods == mods) return static_cast<int>(k) + 1;
  return 0;
}

// Null for a code of no class, which open_shifts and Label_Shift_Terms use as their test for the
// general formulation.
const Shift_Class* class_of(int mods) {
  const int option = class_option(mods);
  return option == 0 ? nullptr : &shift_classes()[static_cast<std::size_t>(option - 1)];
}

}  // namespace

// Fits the columns of the terms grid to a class. It selects no page itself, so the caller must
// have the general page selected. A code of no class leaves the grid as it is.
void Label_Shift_Terms(int mods) {
  const Shift_Class* c = class_of(mods);
  if (!c) return;
  const int terms = static_cast<int>(c->terms.size());
  // The cubic classes keep a fourth pair, blank and read-only.
  const int pairs = std::max(terms, 4);
  // Each term takes two columns, the label going on the first: class 101 with 21 terms needs 42
  // columns, while class 113 with 3 terms gets 8 because of the minimum of four pairs.
  if (gk::WInfoGrid(terms_grid, gk::GridColumns) != 2 * pairs) gk::WGridColumns(terms_grid, 2 * pairs);
  for (int t = 1; t <= pairs; ++t) {
    gk::WGridLabelColumn(terms_grid, 2 * t - 1, t <= terms ? c->terms[static_cast<std::size_t>(t - 1)] : " ");
    gk::WGridLabelColumn(terms_grid, 2 * t, "");
    const int state = t <= terms ? gk::FieldEnabled : gk::FieldReadOnly;
    gk::WGridStateColumn(terms_grid, 2 * t - 1, state);
    gk::WGridStateColumn(terms_grid, 2 * t, state);
  }
}

namespace {

using Shift_View = Phase_Pattern_Slots;

// Leaves the main dialog selected, since the tab control belongs to it. A caller that goes on to
// work on a page must select that page afterwards.
int front_page() {
  gk::WDialogSelect(hkl_shifts_dialog);
  int page = 0;
  gk::WDialogGetTab(shift_tab, page);
  return page;
}

// Check box 1386: the grid of shifts, the tab with its pages and the
// controls of the page in front, all on or all off.
void follow_in_use(bool on) {
  gk::WDialogSelect(hkl_shifts_dialog);
  enable(shift_grid, on);
  enable(shift_tab, on);
  for (int page : {axis_page, rules_page, general_page})
    gk::WDialogTabState(shift_tab, page, on ? gk::FieldEnabled : gk::FieldDisabled);
  // Read before the pages are selected in turn. Only the page in front gets its controls enabled,
  // so this function has to run again whenever the tab changes, not just when the check box does.
  const int page = front_page();
  gk::WDialogSelect(axis_page);
  enable(axis_grid, on && page == axis_page);
  gk::WDialogSelect(rules_page);
  enable(rules_grid, on && page == rules_page);
  gk::WDialogSelect(general_page);
  enable(class_menu, on && page == general_page);
  enable(terms_grid, on && page == general_page);
  gk::WDialogSelect(hkl_shifts_dialog);
}


// Labels the grids, then fills the shifts and the one page that ModS selects. With Sol at 0 no
// value is loaded and everything but the check box goes off.
void open_shifts(Shift_View& v) {
  const en::Phase_Flags_Type& f = tlvr::at1(en::Phase_Flags, v.phase());
  const en::Phase_Block_Type& block = tlvr::at1(en::Phase_Blocks, v.phase());
  gk::WDialogSelect(hkl_shifts_dialog);
  gk::WDialogTitle("HKL Shifts: " + Phase_Label(v.phase()) + " " + Pattern_Label(v.pattern()));
  gk::WGridLabelRow(shift_grid, 1, "Coefficents");
  gk::WDialogSelect(axis_page);
  gk::WGridLabelRow(axis_grid, 1, "Parameters");
  gk::WDialogSelect(rules_page);
  for (int r = 1; r <= max_rules; ++r) gk::WGridLabelRow(rules_grid, r, "#" + std::to_string(r));
  gk::WDialogSelect(general_page);
  gk::WGridLabelRow(terms_grid, 1, "Coefficients");
  gk::WDialogSelect(hkl_shifts_dialog);
  if (f.Sol == 0) {
    follow_in_use(false);
    return;
  }
  gk::WDialogPutCheckBox(in_use_box, 1);
  for (int k = 0; k < 3; ++k) v.put(shift_grid, 2 * k + 1, 1, first_shift_slot + k, shift_format);
  const int mods = f.ModS;
  // The sign decides between the formulations here: 1 and -1 are the axis vector, -2 to -10 count
  // the rules, and the rest is looked up among the classes. A code found nowhere fills no page.
  if (mods == 1 || mods == -1) {
    gk::WDialogSetTab(shift_tab, axis_page);
    gk::WDialogSelect(axis_page);
    for (int k = 0; k < 3; ++k) {
      gk::WGridPutCellReal(axis_grid, k + 1, 1, block.Shift_Axis[static_cast<std::size_t>(k)], "(f8.4)");
      v.cells.note(axis_grid, k + 1, 1);
    }
  } else if (mods <= -2 && mods >= -max_rules) {
    gk::WDialogSetTab(shift_tab, rules_page);
    gk::WDialogSelect(rules_page);
    // ModS is minus the number of rules: -3 fills rows 1 to 3, with five integers in columns 1 to
    // 5 and the parameter from slots 64 to 66 in column 6.
    for (int r = 1; r <= -mods; ++r) {
      const auto& n = tlvr::at1(block.Shift_Condition, r);
      for (int k = 0; k < 5; ++k) gk::WGridPutCellInteger(rules_grid, k + 1, r, n[static_cast<std::size_t>(k)]);
      v.put(rules_grid, 6, r, term_slot_base + r, page_format);
    }
  } else if (const Shift_Class* c = class_of(mods)) {
    gk::WDialogSetTab(shift_tab, general_page);
    gk::WDialogSelect(general_page);
    gk::WDialogPutOption(class_menu, class_option(mods));
    // The columns must be laid out for the class before the values go in, as the grid may have
    // fewer columns than the class needs.
    Label_Shift_Terms(mods);
    for (std::size_t t = 0; t < c->coefficients.size(); ++t)
      v.put(terms_grid, 2 * static_cast<int>(t) + 1, 1, term_slot_base + c->coefficients[t], page_format);
  }
  // Comes after the tab has been set, because it enables the controls of whichever page is then in
  // front.
  follow_in_use(true);
}

// Puts one state, refined or fixed, on the shifts and on the parameters of the page in front. The
// axis page has no branch, since its three components are plain numbers that are read and written
// without a code.
void serve_states(std::string_view state) {
  gk::WDialogSelect(hkl_shifts_dialog);
  if (gk::WInfoFieldState(shift_grid) == gk::FieldEnabled) Put_Grid_State(shift_grid, 1, 1, 5, 2, state, page_format);
  int in_use = 0;
  gk::WDialogGetCheckBox(in_use_box, in_use);
  if (in_use == 0) return;
  const int page = front_page();
  if (page == rules_page) {
    gk::WDialogSelect(rules_page);
    Put_Grid_State(rules_grid, max_rules, 6, 6, 1, state, page_format);
  } else if (page == general_page) {
    gk::WDialogSelect(general_page);
    Put_Grid_State(terms_grid, 1, 1, gk::WInfoGrid(terms_grid, gk::GridColumns), 2, state, page_format);
  }
  gk::WDialogSelect(hkl_shifts_dialog);
}

// OK: every part into a working copy, stored only when all of it reads.
bool store_shifts(Shift_View& v) {
  // These references reach the engine's own data. Until the assignments at the end, only the
  // branch for an unticked box writes through them, so a refused OK leaves the flags, axis and
  // conditions unchanged.
  en::Phase_Flags_Type& f = tlvr::at1(en::Phase_Flags, v.phase());
  en::Phase_Block_Type& block = tlvr::at1(en::Phase_Blocks, v.phase());
  gk::WDialogSelect(hkl_shifts_dialog);
  int in_use = 0;
  gk::WDialogGetCheckBox(in_use_box, in_use);
  // Taken before the first take of this OK, so that drop_codes_left_out is given the count as it
  // stood when this attempt began.
  const std::size_t earlier_takes = v.takes();
  if (in_use == 0) {
    // Only the flag is cleared: ModS, the axis and the conditions keep their values.
    f.Sol = 0;
    v.drop_codes_left_out(earlier_takes);
    return true;
  }
  auto take = [&](int grid, int column, int row, int slot) { return v.take(grid, column, row, slot); };
  auto fail = [](std::string_view message) {
    mb::show_error_box(message);
    return false;
  };
  for (int k = 0; k < 3; ++k)
    if (!take(shift_grid, 2 * k + 1, 1, first_shift_slot + k)) return fail(v.refused());
  int mods = f.ModS;
  // The array has four elements but the page shows three; starting from a copy carries the fourth
  // through unchanged.
  std::array<float, 4> axis = block.Shift_Axis;
  auto conditions = block.Shift_Condition;
  // The page in front decides the model that is stored, not the ModS that was loaded. Bringing
  // another tab to the front and pressing OK changes the formulation.
  const int page = front_page();
  if (page == axis_page) {
    // A stored 1 ("Shift-cos") stays; any other model becomes -1.
    if (mods != 1) mods = -1;
    gk::WDialogSelect(axis_page);
    for (int k = 0; k < 3; ++k)
      if (!v.cells.read(axis_grid, k + 1, 1, axis[static_cast<std::size_t>(k)]))
        return fail(Cell_Refusal(axis_grid, k + 1, 1, Axis_Component_Name("Shift axis", k, v.phase())));
  } else if (page == rules_page) {
    gk::WDialogSelect(rules_page);
    int rules = 0;
    // Rules count from the top until the first row with a cell that does not read. With rows 1 to
    // 3 complete and row 4 blank, rules ends at 3 and ModS becomes -3; rows further down are not
    // looked at.
    for (int r = 1; r <= max_rules; ++r) {
      std::array<int, 5> n{};
      bool ok = true;
      for (int k = 0; k < 5 && ok; ++k) {
        // This call clears an error left from before, so that the check after the read reports on
        // this cell alone.
        gk::InfoError(1);
        gk::WGridGetCellInteger(rules_grid, k + 1, r, n[static_cast<std::size_t>(k)]);
        ok = gk::InfoError(1) == gk::ErrNone;
      }
      if (!ok || !take(rules_grid, 6, r, term_slot_base + r)) break;
      tlvr::at1(conditions, r) = n;
      rules = r;
    }
    // A single rule cannot be stored, because minus the count would be -1, the code of the axis
    // vector.
    if (rules < 2) return fail("Insufficient number of relations");
    mods = -rules;
  } else if (page == general_page) {
    gk::WDialogSelect(general_page);
    int option = 0;
    gk::WDialogGetMenu(class_menu, option);
    // With no valid option chosen, mods keeps the phase's present value and no term is read.
    if (option >= 1 && option <= static_cast<int>(shift_classes().size())) {
      const Shift_Class& c = shift_classes()[static_cast<std::size_t>(option - 1)];
      mods = c.mods;
      // The column gives the place in the class's list, and the list gives the slot. Column 5 is
      // the third term: coefficient 3 and slot 66 for class 101, but coefficient 7 and slot 70 for
      // class 104.
      for (std::size_t t = 0; t < c.coefficients.size(); ++t)
        if (!take(terms_grid, 2 * static_cast<int>(t) + 1, 1, term_slot_base + c.coefficients[t]))
          return fail(v.refused());
    }
  }
  // Every refusal has returned by now, so flags, axis, conditions and parameters change together.
  f.Sol = in_use;
  f.ModS = mods;
  block.Shift_Axis = axis;
  block.Shift_Condition = conditions;
  v.store();
  v.drop_codes_left_out(earlier_takes);
  return true;
}

}  // namespace

void Hkl_Shifts_Dialog(int phase, int pattern) {
  // Numbers out of range return before anything is loaded, so the one-based lookups by phase
  // further on stay within the counts.
  if (phase < 1 || phase > Phase_Count() || pattern < 1 || pattern > Pattern_Count()) return;
  Shift_View v(phase, pattern);
  gk::WDialogLoad(hkl_shifts_dialog);
  // Filled before the dialog is shown and before field-change messages are enabled for the loop
  // below.
  open_shifts(v);
  gk::WDialogSelect(hkl_shifts_dialog);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  gk::WMessageEnable(gk::FieldChanged, 1);
  Serve_Dialog(hkl_shifts_dialog, [&](int kind, const gk::Win_Message& m) {
    if (kind == gk::FieldChanged) {
      if (m.value1 == in_use_box) {
        gk::WDialogSelect(hkl_shifts_dialog);
        int in_use = 0;
        gk::WDialogGetCheckBox(in_use_box, in_use);
        follow_in_use(in_use != 0);
      } else if (m.value1 == shift_tab) {
        int in_use = 0;
        gk::WDialogSelect(hkl_shifts_dialog);
        gk::WDialogGetCheckBox(in_use_box, in_use);
        // The new front page still has its controls disabled from the last call, so they are
        // switched again here according to the check box.
        follow_in_use(in_use != 0);
      } else if (m.value1 == class_menu) {
        // Label_Shift_Terms works on the selected page, so the selection has to come first. Only
        // the columns are laid out anew; no stored values are fetched for the new class.
        gk::WDialogSelect(general_page);
        int option = 0;
        gk::WDialogGetMenu(class_menu, option);
        if (option >= 1 && option <= static_cast<int>(shift_classes().size()))
          Label_Shift_Terms(shift_classes()[static_cast<std::size_t>(option - 1)].mods);
      } else if (m.value1 == shift_grid || m.value1 == terms_grid) {
        // The shift grid lies on the main dialog and the terms grid on a page, so the selection
        // depends on which of them sent the message.
        gk::WDialogSelect(m.value1 == shift_grid ? hkl_shifts_dialog : general_page);
        Refine_Code_Get(m, 2, page_format);
      } else if (m.value1 == rules_grid) {
        gk::WDialogSelect(rules_page);
        Refine_Code_Get(m, 7, page_format);
      }
    } else if (kind == gk::PushButton) {
      if (m.value1 == refine_all_button) serve_states(state_refined);
      if (m.value1 == fix_all_button) serve_states(state_fixed);
      if (m.value1 == help_command) gk::WHelpFile(std::string(text::trimmed(Settings.help_folder)) + "dialog_refphapatshifts.htm");
      if (m.value1 == gk::IdCancel) return false;
      // A refused OK returns false from store_shifts, which keeps the loop running and the dialog
      // open with the entries as typed.
      if (m.value1 == gk::IdOk && store_shifts(v)) return false;
    }
    return true;
  });
  gk::WDialogUnload(hkl_shifts_dialog);
  // Hands the selection back to the refinement dialog, as the one selected until now has just been
  // unloaded.
  gk::WDialogSelect(refinement_dialog);
}

}  // namespace tlvr::editor
