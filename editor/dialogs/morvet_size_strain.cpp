// The microstructure of a phase in a pattern: the overall formulation Str,
// the strain model (axial vector, additional parameters, the quartic form of
// a Laue class) with the anisotropic strain parameters and the Lorentzian
// mixing, and the size model (platelet vector, rules on the reflections,
// spherical harmonics of a Laue class) with the generalized size parameters.
//
// The two pages of the dialog, strain and size, and their sub-pages sit on
// three tab controls of the dialog itself: pages 169, 244, 269 (strain) and
// 205, 265, 280, 286 (size), as the kit holds no tab control on a page.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <tuple>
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

// Identifiers of the dialog's pages and fields. A field call acts on the page selected last, so
// the code below selects the owning page before it touches a field.
constexpr int formulation_menu = 1413;
constexpr int main_tab = 1208;
constexpr int strain_tab = 1410;
constexpr int size_tab = 1290;
constexpr int strain_page = 210;
constexpr int size_page = 134;
constexpr int axial_page = 169;
constexpr int additional_page = 244;
constexpr int quartic_page = 269;
constexpr int platelet_page = 205;
constexpr int rules_page = 265;
constexpr int harmonics_page = 280;
constexpr int generalized_page = 286;
constexpr int strain_menu = 1310;
constexpr int strain_grid = 1385;
constexpr int mixing_grid = 1414;
constexpr int axial_grid = 1247;
constexpr int additional_grid = 1398;
constexpr int quartic_menu = 1392;
constexpr int quartic_grid = 1402;
constexpr int size_menu = 1255;
constexpr int platelet_grid = 1294;
constexpr int rules_grid = 1387;
constexpr int harmonics_menu = 1393;
constexpr int harmonics_grid = 1391;
constexpr int generalized_grid = 1394;
constexpr int refine_all_button = 1342;
constexpr int fix_all_button = 1343;
// Also the limit of the rules coding: a Size_Model of -r stands for r rules, so -2 to -9 are rule
// models, and rule r keeps its parameter in slot 50 + r.
constexpr int max_size_rules = en::Max_Size_Conditions;  // 9
const std::string strain_format = "(f10.5)";
const std::string page_format = "(f14.5)";

// Str for each entry of the formulation menu, option k at index k - 1: option 4 gives -1 and
// option 5 gives 3. The order matters, because the dialog treats options 3 to 5 (Str 2, -1 and 3)
// as those with generalized size parameters.
constexpr std::array<int, 5> str_of_option = {0, 1, 2, -1, 3};

// Works on the page or dialog that is selected at the moment; use enable_on when that is not
// certain.
void enable(int field, bool on) { gk::WDialogFieldState(field, on ? gk::FieldEnabled : gk::FieldDisabled); }
void enable_on(int page, int field, bool on) {
  gk::WDialogSelect(page);
  enable(field, on);
}
// Leaves the main dialog selected, since the tab controls belong to it. A caller that goes on to
// fill a page must select that page again afterwards.
void tab_state(int tab, int page, bool on) {
  gk::WDialogSelect(size_strain_dialog);
  gk::WDialogTabState(tab, page, on ? gk::FieldEnabled : gk::FieldDisabled);
}
void front(int tab, int page) {
  gk::WDialogSelect(size_strain_dialog);
  gk::WDialogSetTab(tab, page);
}
int page_in_front(int tab) {
  gk::WDialogSelect(size_strain_dialog);
  int page = 0;
  gk::WDialogGetTab(tab, page);
  return page;
}
// The result stays 0 when the kit sets no option, and class_at turns that into a null pointer. The
// page asked about is left selected.
int menu_option(int page, int menu) {
  gk::WDialogSelect(page);
  int option = 0;
  gk::WDialogGetMenu(menu, option);
  return option;
}

// The quartic strain classes, option 1 .. 15 of combo 1392: the code of
// Strain-Model, the term labels (terms from parameter 18 on) and the pairs
// of the grid (a class with fewer terms keeps blank read-only pairs).
struct Term_Class {
  // The value kept in Strain_Model or Size_Model; it may be negative, as -2 is in the strain
  // table, and it need not be unique in a table.
  int code;
  // In slot order: term k, counted from 0, belongs to the first slot of the run plus k. Changing
  // the order would attach stored values to other labels.
  std::vector<std::string> terms;
  int pairs;
};

// A class is found by its position, which must stay equal to its option in the menu. The table is
// built once and lives as long as the program, so the pointers class_at gives into it stay valid.
const std::vector<Term_Class>& strain_classes() {
  static const std::vector<std::string> tetragonal = {"S_400", "S_004", "S_220", "S_202"};
  static const std::vector<std::string> rhombohedral = {"S_400", "S_004", "S_112", "S_211"};
  // Three terms in a grid of four pairs: S_400, S_004 and S_112 take columns 1, 3 and 5, and
  // label_terms leaves columns 7 and 8 blank and read-only.
  static const std::vector<std::string> hexagonal = {"S_400", "S_004", "S_112"};
  static const std::vector<std::string> cubic = {"S_400", "S_220"};
  static const std::vector<Term_Class> classes = {
      {1,
       {"S_400", "S_040", "S_004", "S_220", "S_202", "S_022", "S_211", "S_121", "S_112", "S_310", "S_301", "S_130",
        "S_103", "S_013", "S_031"},
       15},
      {2, {"S_400", "S_040", "S_004", "S_220", "S_202", "S_022", "S_121", "S_301", "S_103"}, 9},
      {-2, {"S_400", "S_040", "S_004", "S_220", "S_202", "S_022", "S_112", "S_310", "S_130"}, 9},
      {3, {"S_400", "S_040", "S_004", "S_220", "S_202", "S_022"}, 6},
      {4, tetragonal, 4},
      {5, tetragonal, 4},
      {6, rhombohedral, 4},
      {7, rhombohedral, 4},
      {8, hexagonal, 4},
      {9, hexagonal, 4},
      {10, hexagonal, 4},
      {11, hexagonal, 4},
      {12, hexagonal, 4},
      {13, cubic, 4},
      {14, cubic, 4},
  };
  return classes;
}

// The spherical-harmonic size classes, option 1 .. 11 of combo 1393, with
// their Size-Model codes (terms from parameter 51 on).
const std::vector<Term_Class>& size_classes() {
  // Codes 17, 19 and 21 each stand under two neighbouring options with the same terms. Since only
  // the code is stored, a phase saved with option 5, 8 or 11 opens again with option 4, 7 or 10.
  static const std::vector<std::string> cubic = {"K00", "K41", "K61", "K62", "K81"};
  static const std::vector<std::string> hexagonal = {"Y00", "Y20", "Y40", "Y60", "Y66+", "Y66-"};
  static const std::vector<std::string> tetragonal = {"Y00", "Y20", "Y40", "Y44+", "Y44-", "Y60", "Y64+", "Y64-"};
  static const std::vector<Term_Class> classes = {
      {22, {"Y00", "Y20", "Y21+", "Y21-", "Y22+", "Y22-"}, 6},
      {15, {"Y00", "Y22+", "Y22-", "Y20", "Y44+", "Y44-", "Y42+", "Y42-", "Y40"}, 9},
      {16, {"Y00", "Y20", "Y40", "Y43-", "Y60", "Y63", "Y66+"}, 7},
      {17, cubic, 5},
      {17, cubic, 5},
      {18, {"Y00", "Y20", "Y22+", "Y40", "Y42+", "Y44+"}, 6},
      {19, hexagonal, 6},
      {19, hexagonal, 6},
      {20, {"Y00", "Y20", "Y40", "Y43+", "Y43-"}, 5},
      {21, tetragonal, 8},
      {21, tetragonal, 8},
  };
  return classes;
}

// The first option of a code (0 for none).
int option_of(const std::vector<Term_Class>& classes, int code) {
  // The search stops at the first match, which settles the codes that occur twice: 19 gives 7, not
  // 8.
  for (std::size_t k = 0; k < classes.size(); ++k)
    if (classes[k].code == code) return static_cast<int>(k) + 1;
  return 0;
}
// Turns a menu option, counted from 1, into its class. Option 0 or one past the table gives null,
// so callers test the result before using it.
const Term_Class* class_at(const std::vector<Term_Class>& classes, int option) {
  if (option < 1 || option > static_cast<int>(classes.size())) return nullptr;
  return &classes[static_cast<std::size_t>(option - 1)];
}

// The columns and labels of a grid of terms: two columns a pair, blank
// read-only pairs beyond the class's terms.
void label_terms(int grid, const Term_Class& c) {
  const int terms = static_cast<int>(c.terms.size());
  // The width is set before the labels, so that each column labelled below exists; it is left
  // alone when it already fits.
  if (gk::WInfoGrid(grid, gk::GridColumns) != 2 * c.pairs) gk::WGridColumns(grid, 2 * c.pairs);
  for (int t = 1; t <= c.pairs; ++t) {
    gk::WGridLabelColumn(grid, 2 * t - 1, t <= terms ? c.terms[static_cast<std::size_t>(t - 1)] : " ");
    gk::WGridLabelColumn(grid, 2 * t, "");
    // The state is set for every pair on each call, because the class shown before may have had
    // more or fewer terms in the same columns.
    const int state = t <= terms ? gk::FieldEnabled : gk::FieldReadOnly;
    gk::WGridStateColumn(grid, 2 * t - 1, state);
    gk::WGridStateColumn(grid, 2 * t, state);
  }
}

}  // namespace

// Shows a stored strain code on the quartic page. A code missing from the table, 0 included,
// leaves the menu and grid as they were; past that test class_at cannot return null.
void Label_Strain_Terms(int strain_model) {
  const int option = option_of(strain_classes(), strain_model);
  if (option == 0) return;
  gk::WDialogSelect(quartic_page);
  gk::WDialogPutOption(quartic_menu, option);
  label_terms(quartic_grid, *class_at(strain_classes(), option));
}

// The counterpart for Size_Model, with the same silent return for a code outside the table, such
// as a rule model or a platelet.
void Label_Size_Harmonics(int size_model) {
  const int option = option_of(size_classes(), size_model);
  if (option == 0) return;
  gk::WDialogSelect(harmonics_page);
  gk::WDialogPutOption(harmonics_menu, option);
  label_terms(harmonics_grid, *class_at(size_classes(), option));
}

namespace {

using Size_Strain_View = Phase_Pattern_Slots;

// The strain grid alone has its own format. Loading, the refine and fix buttons and the redisplay
// of an edited cell all ask here, so that a value keeps one appearance.
std::string format_of(int grid) { return grid == strain_grid ? strain_format : page_format; }

// Slot first_slot + k goes to column 2k + 1 of row 1: a run of three from slot 18 fills columns 1,
// 3 and 5. take_run in store_size_strain reads back with the same arithmetic, so the two must
// change together.
void put_run(Size_Strain_View& v, int page, int grid, int first_slot, int count) {
  gk::WDialogSelect(page);
  for (int k = 0; k < count; ++k) v.put(grid, 2 * k + 1, 1, first_slot + k, format_of(grid));
}

// An axis has three components in columns 1 to 3; the fourth element of the array is not shown.
// Each cell is noted in v.cells, through which store_size_strain later reads the axis.
void put_vector(Size_Strain_View& v, int page, int grid, const std::array<float, 4>& axis, const std::string& format) {
  gk::WDialogSelect(page);
  for (int k = 0; k < 3; ++k) {
    gk::WGridPutCellReal(grid, k + 1, 1, axis[static_cast<std::size_t>(k)], format);
    v.cells.note(grid, k + 1, 1);
  }
}

// Grid 1398 as the twelve general parameters Str1 .. Str12.
void lay_out_general(int page) {
  gk::WDialogSelect(page);
  // Twelve pairs of columns, for slots 21 to 32. The same grid has ten columns when it shows the
  // five additional parameters of Str 0.
  gk::WGridColumns(additional_grid, 24);
  for (int k = 1; k <= 12; ++k) {
    // The i2 format pads a one-digit number with a blank, which is stripped to give Str1 rather
    // than Str 1.
    gk::WGridLabelColumn(additional_grid, 2 * k - 1, "Str" + std::string(text::stripped(fortran_io::fmt("(i2)", k))));
    gk::WGridLabelColumn(additional_grid, 2 * k, "");
  }
}

// Fills the dialog from the stored flags and slots. Each group of pages is first disabled as a
// whole, then the one that fits the stored model is enabled, brought to the front and filled; the
// page is selected again after each tab call, as those move the selection to the main dialog.
void open_size_strain(Size_Strain_View& v) {
  const en::Phase_Flags_Type& f = tlvr::at1(en::Phase_Flags, v.phase());
  const en::Phase_Block_Type& block = tlvr::at1(en::Phase_Blocks, v.phase());
  const int npr = en::Phase_Pattern(v.phase(), v.pattern()).Npr;
  const int str = f.Str, strain = f.Strain_Model, size = f.Size_Model;
  gk::WDialogSelect(size_strain_dialog);
  gk::WDialogTitle("Size / Strain Information: " + Phase_Label(v.phase()) + " " + Pattern_Label(v.pattern()));
  const auto option = std::find(str_of_option.begin(), str_of_option.end(), str);
  // The position found is one less than the option: Str -1 lies at index 3 and selects option 4. A
  // Str that is not in the table leaves the menu untouched.
  if (option != str_of_option.end()) gk::WDialogPutOption(formulation_menu, static_cast<int>(option - str_of_option.begin()) + 1);
  for (const auto& [page, grid, label] : std::vector<std::tuple<int, int, std::string>>{
           {strain_page, strain_grid, "Coefficients"}, {strain_page, mixing_grid, "Coefficient"},
           {axial_page, axial_grid, "Coefficients"}, {additional_page, additional_grid, "Coefficents"},
           {quartic_page, quartic_grid, "Coefficients"}, {harmonics_page, harmonics_grid, "Coefficients"},
           {generalized_page, generalized_grid, "Coefficients"}}) {
    // The selection is repeated for every entry, as the grids lie on different pages.
    gk::WDialogSelect(page);
    gk::WGridLabelRow(grid, 1, label);
  }
  // Step 2: the anisotropic strain parameters, or 0 fixed.
  gk::WDialogSelect(strain_page);
  // The same test as strain_values_used in store_size_strain; both must agree on when slots 18 to
  // 20 hold these three parameters.
  if (str == 0 || str == 3 || (str == 1 && strain == 0)) {
    put_run(v, strain_page, strain_grid, 18, 3);
  } else {
    // A quartic class keeps its own terms from slot 18 on, so showing those slots here would
    // present S_ terms as Str1 to Str3. Zeros marked fixed are put in the cells, and no slot is
    // tied to them by this call.
    for (int k = 0; k < 3; ++k) Refine_Code_Put(strain_grid, 2 * k + 1, 1, 0.0f, state_fixed, strain_format);
  }
  // Step 3: the Lorentzian mixing.
  gk::WDialogSelect(strain_page);
  // The mixing needs Npr of at least 7 and either a strain model or Str 1 or 3. With Str 0 and no
  // model it is disabled whatever Npr is. Storing looks at the state of this grid to decide
  // whether slot 33 is read.
  if ((strain == 0 && str != 1 && str != 3) || npr < 7)
    enable(mixing_grid, false);
  else
    put_run(v, strain_page, mixing_grid, 33, 1);
  // Step 4: the strain pages.
  for (int page : {axial_page, additional_page, quartic_page}) tab_state(strain_tab, page, false);
  gk::WDialogSelect(strain_page);
  // Option 1, no strain model, holds unless one of the branches below replaces it.
  gk::WDialogPutOption(strain_menu, 1);
  if (str == 0) {
    if (strain == 7) {
      gk::WDialogSelect(strain_page);
      gk::WDialogPutOption(strain_menu, 2);
      tab_state(strain_tab, axial_page, true);
      front(strain_tab, axial_page);
      put_vector(v, axial_page, axial_grid, block.Strain_Axis, "(f8.4)");
    } else if (strain >= 9) {
      gk::WDialogSelect(strain_page);
      gk::WDialogPutOption(strain_menu, 3);
      tab_state(strain_tab, additional_page, true);
      front(strain_tab, additional_page);
      gk::WDialogSelect(additional_page);
      // Five pairs for slots 21 to 25. The columns are set before put_run, which writes as far as
      // column 9.
      gk::WGridColumns(additional_grid, 10);
      put_run(v, additional_page, additional_grid, 21, 5);
    } else {
      front(strain_tab, axial_page);
      enable_on(axial_page, axial_grid, false);
    }
  } else if (str == 1 || str == -1 || str == 3) {
    if (str != 3 && strain != 0) {
      gk::WDialogSelect(strain_page);
      gk::WDialogPutOption(strain_menu, 4);
      tab_state(strain_tab, quartic_page, true);
      front(strain_tab, quartic_page);
      // Sets the columns and labels for the class, and so comes before the values are put in the
      // grid.
      Label_Strain_Terms(strain);
      if (const Term_Class* c = class_at(strain_classes(), option_of(strain_classes(), strain)))
        put_run(v, quartic_page, quartic_grid, 18, static_cast<int>(c->terms.size()));
    } else if (strain == 0 || str == 3) {
      gk::WDialogSelect(strain_page);
      gk::WDialogPutOption(strain_menu, 3);
      gk::WDialogSelect(size_strain_dialog);
      // The page serves two purposes: five additional parameters with Str 0, twelve general ones
      // here. The tab text is changed to tell them apart, with the main dialog selected because it
      // owns the tab.
      gk::WDialogTabText(strain_tab, additional_page, "General Parameters");
      tab_state(strain_tab, additional_page, str != 3);
      front(strain_tab, additional_page);
      lay_out_general(additional_page);
      // Slots 21 to 32, which end just before slot 33 of the Lorentzian mixing.
      put_run(v, additional_page, additional_grid, 21, 12);
    }
  }
  // Steps 5 and 6: the size pages.
  for (int page : {platelet_page, rules_page, harmonics_page, generalized_page}) tab_state(size_tab, page, false);
  gk::WDialogSelect(size_page);
  gk::WDialogPutOption(size_menu, 1);
  // These formulations use the six parameters in slots 51 to 56. The test stands again in
  // store_size_strain, and as option 3 or higher in the dialog's message handler.
  const bool generalized = str == -1 || str == 2 || str == 3;
  tab_state(size_tab, generalized_page, generalized);
  if (generalized) {
    front(size_tab, generalized_page);
    put_run(v, generalized_page, generalized_grid, 51, 6);
  }
  // The lower values are rule models; -1 is left to the platelet branch. A model of -3 fills rows
  // 1 to 3 with the parameters of slots 51 to 53.
  if (size <= -2 && size >= -max_size_rules) {
    gk::WDialogSelect(size_page);
    gk::WDialogPutOption(size_menu, 3);
    tab_state(size_tab, rules_page, true);
    front(size_tab, rules_page);
    gk::WDialogSelect(rules_page);
    // All nine rows get a label, not just those in use, since the user may type further rules and
    // storing looks at every row.
    for (int r = 1; r <= max_size_rules; ++r) gk::WGridLabelRow(rules_grid, r, "#" + std::to_string(r));
    for (int r = 1; r <= -size; ++r) {
      const en::Size_Condition_Type& c = tlvr::at1(block.Size_Condition, r);
      // The five numbers of a rule are kept as floats but edited as integers; rounding to nearest
      // shows 2.9999 as 3, where a plain cast would give 2.
      for (int k = 0; k < 5; ++k)
        gk::WGridPutCellInteger(rules_grid, k + 1, r, static_cast<int>(std::lround(c.v[static_cast<std::size_t>(k)])));
      v.put(rules_grid, 6, r, 50 + r, page_format);
    }
  } else if (size == 1 || size == -1) {
    gk::WDialogSelect(size_page);
    gk::WDialogPutOption(size_menu, 2);
    tab_state(size_tab, platelet_page, true);
    front(size_tab, platelet_page);
    put_vector(v, platelet_page, platelet_grid, block.Size_Axis, page_format);
  } else if (size >= 15 && size <= 22) {
    gk::WDialogSelect(size_page);
    gk::WDialogPutOption(size_menu, 4);
    tab_state(size_tab, harmonics_page, true);
    front(size_tab, harmonics_page);
    Label_Size_Harmonics(size);
    if (const Term_Class* c = class_at(size_classes(), option_of(size_classes(), size)))
      put_run(v, harmonics_page, harmonics_grid, 51, static_cast<int>(c->terms.size()));
  } else if (!generalized) {
    front(size_tab, platelet_page);
    // With neither a size model nor generalized parameters there is nothing to edit, so the page
    // in front has its grid disabled.
    enable_on(platelet_page, platelet_grid, false);
  }
  // The caller shows the dialog next and needs it selected.
  gk::WDialogSelect(size_strain_dialog);
}

// Enables the page of the chosen strain model and disables the other two, grids included. No
// values are loaded: cells keep what they held, and the stored model changes only on OK.
void follow_strain_menu() {
  const int option = menu_option(strain_page, strain_menu);
  tab_state(strain_tab, axial_page, option == 2);
  tab_state(strain_tab, additional_page, option == 3);
  tab_state(strain_tab, quartic_page, option == 4);
  enable_on(axial_page, axial_grid, option == 2);
  enable_on(additional_page, additional_grid, option == 3);
  enable_on(quartic_page, quartic_menu, option == 4);
  enable_on(quartic_page, quartic_grid, option == 4);
  if (option == 4) {
    // The quartic page may be opened for the first time here, so the grid is labelled for the
    // class its menu shows. With no class chosen the labels stay.
    if (const Term_Class* c = class_at(strain_classes(), menu_option(quartic_page, quartic_menu))) {
      gk::WDialogSelect(quartic_page);
      label_terms(quartic_grid, *c);
    }
  }
  // Option 1 has no page of its own, so the sub-page in front stays where it is.
  if (option >= 2) front(strain_tab, option == 2 ? axial_page : option == 3 ? additional_page : quartic_page);
}

// Does the same for the size models. The generalized page is left out on purpose of this menu: its
// state follows the formulation menu instead.
void follow_size_menu() {
  const int option = menu_option(size_page, size_menu);
  tab_state(size_tab, platelet_page, option == 2);
  tab_state(size_tab, rules_page, option == 3);
  tab_state(size_tab, harmonics_page, option == 4);
  enable_on(platelet_page, platelet_grid, option == 2);
  enable_on(rules_page, rules_grid, option == 3);
  enable_on(harmonics_page, harmonics_menu, option == 4);
  enable_on(harmonics_page, harmonics_grid, option == 4);
  if (option == 3) front(size_tab, rules_page);
  if (option == 4) {
    if (const Term_Class* c = class_at(size_classes(), menu_option(harmonics_page, harmonics_menu))) {
      gk::WDialogSelect(harmonics_page);
      label_terms(harmonics_grid, *c);
    }
  }
}

// Sets every parameter in view to refined or fixed. Only the page in front and its sub-page in
// front are served; the strain page's own two grids are served with any strain sub-page. The axis
// pages hold no refinable parameter and are passed over.
void serve_states(std::string_view state) {
  auto odd_columns = [&](int page, int grid) {
    gk::WDialogSelect(page);
    // A disabled grid shows parameters that the present choice does not use, so its codes are left
    // alone.
    if (gk::WInfoFieldState(grid) == gk::FieldEnabled)
      Put_Grid_State(grid, gk::WInfoGrid(grid, gk::GridRows), 1, gk::WInfoGrid(grid, gk::GridColumns), 2, state,
                     format_of(grid));
  };
  if (page_in_front(main_tab) == strain_page) {
    odd_columns(strain_page, strain_grid);
    odd_columns(strain_page, mixing_grid);
    const int sub = page_in_front(strain_tab);
    if (sub == additional_page) odd_columns(additional_page, additional_grid);
    if (sub == quartic_page) odd_columns(quartic_page, quartic_grid);
  } else {
    const int sub = page_in_front(size_tab);
    if (sub == rules_page) {
      gk::WDialogSelect(rules_page);
      // Only column 6 of each rule carries a refinable parameter; columns 1 to 5 are the integers
      // of the condition.
      Put_Grid_State(rules_grid, max_size_rules, 6, 6, 1, state, page_format);
    }
    if (sub == harmonics_page) odd_columns(harmonics_page, harmonics_grid);
    if (sub == generalized_page) odd_columns(generalized_page, generalized_grid);
  }
  gk::WDialogSelect(size_strain_dialog);
}

// OK: every step into a working copy; the first step that fails gives its
// message and nothing is stored.
bool store_size_strain(Size_Strain_View& v) {
  // The view lives as long as the dialog, so it may still hold takes from an OK that was refused.
  // This count marks where the present attempt begins, and is handed to drop_codes_left_out at the
  // end.
  const std::size_t earlier_takes = v.takes();
  // Both are references to the stored phase. Until the assignments near the end they may only be
  // read, or a refused OK would leave the phase half changed.
  en::Phase_Flags_Type& f = tlvr::at1(en::Phase_Flags, v.phase());
  en::Phase_Block_Type& block = tlvr::at1(en::Phase_Blocks, v.phase());
  auto take = [&](int page, int grid, int column, int row, int slot) {
    gk::WDialogSelect(page);
    return v.take(grid, column, row, slot);
  };
  // Mirrors put_run: the parameter of slot first_slot + k is read from column 2k + 1. It stops at
  // the first cell that fails, and v.refused() then gives the message.
  auto take_run = [&](int page, int grid, int first_slot, int count) {
    for (int k = 0; k < count; ++k)
      if (!take(page, grid, 2 * k + 1, 1, first_slot + k)) return false;
    return true;
  };
  // The axis typed in the grid; the refusal of the component that does not
  // read, or nothing.
  auto take_vector = [&](int page, int grid, std::array<float, 4>& axis, std::string_view name) {
    gk::WDialogSelect(page);
    for (int k = 0; k < 3; ++k)
      if (!v.cells.read(grid, k + 1, 1, axis[static_cast<std::size_t>(k)]))
        return Cell_Refusal(grid, k + 1, 1, Axis_Component_Name(name, k, v.phase()));
    return std::string();
  };
  auto fail = [](std::string_view message) {
    mb::show_error_box(message);
    return false;
  };
  // 1. The formulation (a code the list does not hold is kept).
  int str = f.Str;
  const int str_option = menu_option(size_strain_dialog, formulation_menu);
  if (str_option >= 1 && str_option <= 5) str = str_of_option[static_cast<std::size_t>(str_option - 1)];
  // 2. The anisotropic strain parameters, into a working copy of their own.
  Size_Strain_View strain_values(v.phase(), v.pattern());
  // These three are read before the strain model is known, and slots 18 to 20 may turn out to
  // belong to a quartic class. A second view keeps them apart from the terms that v takes from the
  // same slots; it starts from a copy of the cell records made while loading.
  strain_values.cells = v.cells;
  for (int k = 0; k < 3; ++k) {
    gk::WDialogSelect(strain_page);
    if (!strain_values.take(strain_grid, 2 * k + 1, 1, 18 + k)) return fail(strain_values.refused());
  }
  // 3. The Lorentzian mixing.
  gk::WDialogSelect(strain_page);
  // The state of the grid was settled at opening from Npr and the models; a disabled grid is not
  // read and cannot cause a refusal.
  if (gk::WInfoFieldState(mixing_grid) == gk::FieldEnabled && !take(strain_page, mixing_grid, 1, 1, 33))
    return fail(v.refused());
  // 4. The strain model.
  int strain = f.Strain_Model;
  std::array<float, 4> strain_axis = block.Strain_Axis;
  const int strain_option = menu_option(strain_page, strain_menu);
  if (strain_option == 1) strain = 0;
  if (strain_option == 2) {
    strain = 7;
    if (const std::string refused = take_vector(axial_page, axial_grid, strain_axis, "Strain axis"); !refused.empty())
      return fail(refused);
  }
  if (strain_option == 3) {
    // Str 0 keeps a stored model of nine or more (the additional parameters).
    if (str != 0)
      strain = 0;
    else if (strain < 9)
      strain = 9;
    // The number of parameters depends on the formulation, which is why that was read first: Str 0
    // with a stored model of 10 keeps 10 and reads slots 21 to 25, while Str 1 gets model 0 and
    // reads slots 21 to 32.
    if (!take_run(additional_page, additional_grid, 21, str != 0 ? 12 : 5))
      return fail(v.refused());
  }
  if (strain_option == 4) {
    // Without a class in the menu the stored model is kept and no term is read.
    const Term_Class* c = class_at(strain_classes(), menu_option(quartic_page, quartic_menu));
    if (c) {
      strain = c->code;
      if (!take_run(quartic_page, quartic_grid, 18, static_cast<int>(c->terms.size())))
        return fail(v.refused());
    }
  }
  // 5. Str1 .. Str3 where the formulation uses them.
  const bool strain_values_used = str == 0 || str == 3 || (str == 1 && strain == 0);
  // 6. The size model.
  int size = f.Size_Model;
  // The axis and the conditions are edited as copies, so a refusal after some components were read
  // changes nothing in the phase.
  std::array<float, 4> size_axis = block.Size_Axis;
  auto conditions = block.Size_Condition;
  const int size_option = menu_option(size_page, size_menu);
  if (size_option == 1) size = 0;
  if (size_option == 2) {
    // A stored -1 (the needle) stays; another model becomes 1.
    if (size != -1) size = 1;
    if (const std::string refused = take_vector(platelet_page, platelet_grid, size_axis, "Platelet axis");
        !refused.empty())
      return fail(refused);
  }
  if (size_option == 3) {
    gk::WDialogSelect(rules_page);
    int rules = 0;
    for (int r = 1; r <= max_size_rules; ++r) {
      std::array<int, 5> n{};
      bool ok = true;
      for (int k = 0; k < 5 && ok; ++k) {
        // Asking once before the read discards an error left by an earlier call, which would
        // otherwise be blamed on this cell.
        gk::InfoError(1);
        gk::WGridGetCellInteger(rules_grid, k + 1, r, n[static_cast<std::size_t>(k)]);
        ok = gk::InfoError(1) == gk::ErrNone;
      }
      // The first row that does not read in full ends the list, without a message: with rows 1 to
      // 3 and 5 filled in, three rules are taken and row 5 is ignored.
      if (!ok || !take(rules_page, rules_grid, 6, r, 50 + r)) break;
      en::Size_Condition_Type& c = tlvr::at1(conditions, r);
      for (int k = 0; k < 5; ++k) c.v[static_cast<std::size_t>(k)] = static_cast<float>(n[static_cast<std::size_t>(k)]);
      rules = r;
    }
    // A single rule cannot be coded, as -1 already means the needle and 0 means no size model.
    if (rules < 2) return fail("Incorrect number of rules");
    size = -rules;
  }
  if (size_option == 4) {
    const Term_Class* c = class_at(size_classes(), menu_option(harmonics_page, harmonics_menu));
    if (c) {
      size = c->code;
      if (!take_run(harmonics_page, harmonics_grid, 51, static_cast<int>(c->terms.size())))
        return fail(v.refused());
    }
  }
  // 7. The generalized size parameters.
  if ((str == -1 || str == 2 || str == 3) && !take_run(generalized_page, generalized_grid, 51, 6))
    return fail(v.refused());
  // From here nothing can refuse any more, so the flags, the axes and the slots are written
  // together.
  f.Str = str;
  f.Strain_Model = strain;
  f.Size_Model = size;
  block.Strain_Axis = strain_axis;
  block.Size_Axis = size_axis;
  block.Size_Condition = conditions;
  v.store();
  // Stored only where the formulation uses them; under a quartic class this would overwrite the
  // first three terms that v.store() has just written.
  if (strain_values_used) strain_values.store();
  // The second view's slots are passed separately because v knows only of its own takes.
  v.drop_codes_left_out(earlier_takes, strain_values_used ? strain_values.taken_slots() : std::vector<int>{});
  return true;
}

// Gives the page of a grid with refinable parameters. The two axis grids, menus and buttons give
// 0, which the message handler takes as nothing to do.
int page_of_grid(int grid) {
  switch (grid) {
    case strain_grid:
    case mixing_grid: return strain_page;
    case additional_grid: return additional_page;
    case quartic_grid: return quartic_page;
    case rules_grid: return rules_page;
    case harmonics_grid: return harmonics_page;
    case generalized_grid: return generalized_page;
    default: return 0;
  }
}

}  // namespace

// Phase and pattern count from 1; a pair outside the present counts returns without opening
// anything. The handler given to Serve_Dialog returns true to go on and false to close.
void Size_Strain_Dialog(int phase, int pattern) {
  if (phase < 1 || phase > Phase_Count() || pattern < 1 || pattern > Pattern_Count()) return;
  Size_Strain_View v(phase, pattern);
  gk::WDialogLoad(size_strain_dialog);
  open_size_strain(v);
  gk::WDialogSelect(size_strain_dialog);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  // Change messages are asked for only after the pages have been filled and shown.
  gk::WMessageEnable(gk::FieldChanged, 1);
  Serve_Dialog(size_strain_dialog, [&](int kind, const gk::Win_Message& m) {
    if (kind == gk::FieldChanged) {
      if (m.value1 == formulation_menu) {
        const int option = menu_option(size_strain_dialog, formulation_menu);
        // Options 3, 4 and 5 are Str 2, -1 and 3, the formulations with generalized size
        // parameters.
        tab_state(size_tab, generalized_page, option >= 3);
      } else if (m.value1 == strain_menu) {
        follow_strain_menu();
      } else if (m.value1 == size_menu) {
        follow_size_menu();
      } else if (m.value1 == quartic_menu) {
        if (const Term_Class* c = class_at(strain_classes(), menu_option(quartic_page, quartic_menu))) label_terms(quartic_grid, *c);
      } else if (m.value1 == harmonics_menu) {
        if (const Term_Class* c = class_at(size_classes(), menu_option(harmonics_page, harmonics_menu)))
          label_terms(harmonics_grid, *c);
      } else if (const int page = page_of_grid(m.value1); page != 0) {
        // The value is shown again in the format it was loaded with.
        gk::WDialogSelect(page);
        // A rule has one parameter in a row of several columns, while the other grids repeat a
        // parameter every two columns; the second argument differs accordingly.
        Refine_Code_Get(m, m.value1 == rules_grid ? 7 : 2, format_of(m.value1));
      }
    } else if (kind == gk::PushButton) {
      if (m.value1 == refine_all_button) serve_states(state_refined);
      if (m.value1 == fix_all_button) serve_states(state_fixed);
      if (m.value1 == help_command)
        gk::WHelpFile(std::string(text::trimmed(Settings.help_folder)) + "dialog_refphapatmicrostruct.htm");
      if (m.value1 == gk::IdCancel) return false;
      // A refused OK falls through to true, so the dialog stays open with the typed values for
      // correction.
      if (m.value1 == gk::IdOk && store_size_strain(v)) return false;
    }
    return true;
  });
  gk::WDialogUnload(size_strain_dialog);
  // This dialog was opened over the refinement dialog, whose handlers expect it to be the selected
  // one.
  gk::WDialogSelect(refinement_dialog);
}

}  // namespace tlvr::editor
