// The plot state, the mode switches and the two resets.
#include "plot_state.h"

#include "start_up_configuration.h"
#include "peak_lists.h"
#include "preferences.h"
#include "profile_list.h"
#include "tlvr_fixed_text.h"
#include "tlvr_gui_kit.h"

namespace vantor2006 {

namespace gk = tlvr::gui_kit;

// Slots count from 1. One outside 1 to max_shown_profiles gives false instead of reading past the
// vector.
bool profile_shown(int slot) {
  return slot >= 1 && slot <= max_shown_profiles && Plot_State.ProfileShown[static_cast<std::size_t>(slot - 1)];
}
bool profile_show_calc(int slot) {
  return slot >= 1 && slot <= max_shown_profiles &&
         Plot_State.ProfileShowCalc[static_cast<std::size_t>(slot - 1)];
}

namespace {

// Any negative state makes apply_mode_states pass the row over. The x-space commands 40017, 40081
// and 40089 use it so that a change between the drawing modes keeps what Set_Xspace enabled.
constexpr int X = -1;  // not touched

}  // namespace

// Built once, at the first call. The seven states must stay in the order of mode_state_columns,
// because the column is found there by name. Row 40022, for example, is off in "single", on in
// "multi" and the three graph modes, and off in "none" and "calculation".
const std::vector<Mode_State_Row>& mode_state_table() {
  //                      single multi contour 3d 3dsurf none calculation
  static const std::vector<Mode_State_Row> table{
      {40002, {X, X, X, X, X, 0, X}}, {40006, {1, 1, 0, 0, 0, 1, 0}}, {40008, {X, X, X, X, X, 0, X}},
      {40009, {1, 1, 1, 1, 1, 0, 1}}, {40014, {1, 1, 0, 0, 0, 1, 0}}, {40015, {1, 1, 0, 0, 0, 1, 0}},
      {40016, {1, 1, 0, 0, 0, 1, 0}}, {40017, {X, X, X, X, X, 0, X}}, {40020, {1, 1, 0, 0, 0, 0, 0}},
      {40021, {1, 1, 0, 0, 0, 0, 1}}, {40022, {0, 1, 1, 1, 1, 0, 0}}, {40023, {1, 1, 0, 0, 0, 0, 0}},
      {40024, {1, 0, 0, 0, 0, 0, X}}, {40025, {1, 1, 0, 0, 0, 0, 0}}, {40026, {0, 1, 0, 0, 0, 0, 0}},
      {40027, {0, 0, 1, 1, 1, 0, 0}}, {40028, {0, 1, 1, 0, 1, 0, 0}}, {40031, {0, 1, 0, 1, 1, 0, 0}},
      {40034, {1, 1, 0, 0, 0, 0, 0}}, {40035, {1, 1, 0, 0, 0, 0, 0}}, {40037, {1, 1, 0, 0, 0, 0, 0}},
      {40042, {X, X, X, X, X, 0, X}}, {40043, {X, X, X, X, X, 0, X}}, {40044, {1, 1, 1, 1, 1, 0, 1}},
      {40081, {X, X, X, X, X, 0, X}}, {40087, {X, X, X, X, X, 0, X}}, {40088, {X, X, X, X, X, 0, X}},
      {40089, {X, X, X, X, X, 0, X}}, {40091, {1, 0, 0, 0, 0, 0, X}}, {40092, {X, X, X, X, X, 0, X}},
      {40093, {X, X, X, X, X, 0, X}}, {40094, {X, X, X, X, X, 0, X}}, {40095, {X, 0, 0, 0, 0, 1, X}},
      {40096, {X, X, X, X, X, 1, X}}, {40097, {X, X, X, X, X, 0, X}}, {40099, {X, 0, 0, 0, 0, 0, X}},
      {40100, {0, 1, 0, 0, 0, 0, 0}}, {40101, {0, 1, 0, 0, 0, 0, 0}}, {40102, {1, 1, 0, 0, 0, 0, 0}},
      {40105, {1, 1, 0, 0, 0, 0, 0}}, {40110, {1, 1, 0, 0, 0, 0, 0}}, {40113, {0, 0, 0, 0, 0, 0, 0}},
      {40115, {1, 1, 0, 0, 0, 0, 0}}, {40120, {1, 0, 0, 0, 0, 0, X}}, {40122, {1, 1, 1, 1, 1, 0, 1}},
      {40123, {0, 1, 0, 0, 0, 0, 0}}, {40124, {1, 1, 0, 0, 0, 0, 0}}, {40125, {0, 1, 1, 1, 0, 0, 0}},
      {40138, {X, X, X, X, X, 1, X}}, {40139, {X, X, X, X, X, 0, X}}, {40141, {0, 1, 0, 0, 0, 0, 0}},
      {40144, {X, X, X, X, X, 0, X}}, {40145, {X, X, X, X, X, 0, X}}, {40146, {X, X, X, X, X, 0, X}},
      {40147, {X, X, X, X, X, 0, X}}, {40148, {X, X, X, X, X, 0, X}}, {40149, {1, 1, 0, 0, 0, 0, 0}},
      {40150, {X, 0, 0, 0, 0, 0, X}}, {40151, {1, 1, 0, 0, 0, 0, 0}}, {40154, {1, 1, 0, 0, 0, 0, 0}},
      {40157, {1, 1, 0, 0, 0, 1, 0}}, {40158, {0, 1, 0, 0, 0, 0, 0}}, {40159, {X, X, X, X, X, 0, X}},
      {40162, {1, 1, 0, 0, 0, 0, 0}}, {40163, {1, 1, 0, 0, 0, 0, 0}}, {40180, {X, X, X, X, X, 0, X}},
      {40194, {X, X, X, X, X, 0, X}}, {40215, {1, 1, 0, 0, 0, 0, 0}},
  };
  return table;
}

namespace {

void enable(int command, bool on) { gk::WMenuSetState(command, gk::ItemEnabled, on ? 1 : 0); }
void check(int command, bool on) { gk::WMenuSetState(command, gk::ItemChecked, on ? 1 : 0); }

// The column of the state table for a mode.
void apply_mode_states(std::string_view mode) {
  std::size_t column = 0;
  while (column < mode_state_columns.size() && mode_state_columns[column] != mode) ++column;
  // A mode name without a column changes no command.
  if (column == mode_state_columns.size()) return;
  for (const auto& row : mode_state_table())
    if (row.state[column] >= 0) enable(row.command, row.state[column] == 1);
}

// Steps 2 to 6 of every mode change.
void common_mode_steps(std::string_view mode) {
  Plot_State.PlotMode = std::string(mode);
  // Drops a drag tool still chosen in the old mode, so that the new mode starts with the ordinary
  // mouse.
  Plot_State.MoveMode = 0;
}
// Needs PlotMode set already, since it writes it to the status bar. Release messages stay off here
// because MouseBehavior_Main asks for them at a left press.
void show_mode_and_mouse() {
  gk::WindowOutStatusBar(5, Plot_State.PlotMode);
  gk::WMessageEnable(gk::MouseMove, 1);
  gk::WMessageEnable(gk::MouseButDown, 1);
  gk::WMessageEnable(gk::MouseButUp, 0);
  gk::WCursorShape(gk::CursorArrow);
}

// The toolbar, menu and status bar calls that follow are meant for the main window, so it must be
// the current one when a dialog or another window was in use.
void select_main_window() {
  if (gk::WInfoWindow(gk::CurrentWindow) != gk::MainWindow) gk::WindowSelect(gk::MainWindow);
}

// The shared path into every mode but "calculation" and "none". A main_toolbar of 0 leaves both
// toolbars as they are; otherwise the view toolbar is loaded too, or its slot is emptied with 0
// when with_view_toolbar is false.
void set_plot_mode(std::string_view mode, int main_toolbar, bool with_view_toolbar, bool reset_fit) {
  select_main_window();
  if (main_toolbar != 0) {
    gk::WMenuToolbar(main_toolbar, gk::ToolbarMain);
    gk::WMenuToolbar(with_view_toolbar ? toolbar_view : 0, toolbar_view_slot);
  }
  common_mode_steps(mode);
  if (reset_fit) Reset_Fit_Peaks();
  show_mode_and_mouse();
  apply_mode_states(mode);
}

}  // namespace

void Set_Mode_Single() {
  // Must be read before set_plot_mode overwrites PlotMode. When the mode is already "single" the
  // toolbars are not loaded again, but the fitting table is still reset.
  const bool change = Plot_State.PlotMode != "single";
  set_plot_mode("single", change ? toolbar_single : 0, true, true);
}

void Set_Mode_Multi() {
  const bool change = Plot_State.PlotMode != "multi";
  // As in "single", the toolbars are loaded only on a real change; the fitting table is kept here.
  set_plot_mode("multi", change ? toolbar_multi : 0, true, false);
}

// The three graph modes share the toolbar of "multi", without the view toolbar, and load it at
// each call.
void Set_Mode_Graph2DContour() { set_plot_mode("graph2dcontour", toolbar_multi, false, false); }
void Set_Mode_Graph3D() { set_plot_mode("graph3d", toolbar_multi, false, false); }
void Set_Mode_Graph3DSurf() { set_plot_mode("graph3dsurf", toolbar_multi, false, false); }

void Set_Calc_SubMode(int tool) {
  select_main_window();
  // The check marks and commands of all the tools are cleared first, so that going from one tool
  // to another leaves nothing of the old one behind.
  for (int popup : {40024, 40091, 40120}) check(popup, false);
  for (int command : {40095, 40099, 40194, 40146, 40150, 40096, 40097, 40092, 40180, 40147, 40093, 40094, 40008,
                      40138, 40139, 40159, 40148, 40144, 40145, 40002, 40154, 40215})
    enable(command, false);
  Plot_State.CalcTool = tool;
  switch (tool) {
    case 0:
      for (int command : {40091, 40096, 40120, 40138, 40095, 40105, 40154, 40215}) enable(command, true);
      break;
    case 1:
      check(40024, true);
      for (int command : {40099, 40194, 40146, 40150}) enable(command, true);
      break;
    case 2:
      check(40091, true);
      for (int command : {40097, 40092, 40147, 40093, 40094, 40008}) enable(command, true);
      // Depends on more than the tool: it is enabled only while PrfLoaded is set, so that flag
      // must be right before this call.
      enable(40180, Plot_State.PrfLoaded);
      break;
    case 3:
      check(40120, true);
      for (int command : {40139, 40159, 40148, 40144, 40145, 40002}) enable(command, true);
      break;
    default:
      break;
  }
  common_mode_steps("calculation");
  show_mode_and_mouse();
  // Applied after the switch, so a 0 or 1 in the "calculation" column wins over what was set
  // above. The commands that tools 1 to 3 enable have -1 there and keep their state.
  apply_mode_states("calculation");
  gk::InfoError(1);
}

void Set_Mode_None() {
  // Clears the marks and commands of the calculation tools, but also sets PlotMode to
  // "calculation" and turns the mouse messages on. The lines below overwrite that and must stay
  // after it.
  Set_Calc_SubMode(0);
  Plot_State.PlotMode = "none";
  Plot_State.PresentXspace = "----";
  Plot_State.XLegend.clear();
  Plot_State.YLegend.clear();
  Plot_State.MoveMode = 0;
  // Empties the list by its count alone; the records in the slots remain. Reset_All loops up to
  // this count, so it clears no slot when called after this.
  nperfiles = 0;
  Plot_State.PrfLoaded = false;
  Plot_State.MixedXspace = false;
  Plot_State.ProfilePRFactive = 0;
  gk::WCursorShape(gk::CursorArrow);
  gk::WindowOutStatusBar(5, "none");
  gk::WMessageEnable(gk::MouseMove, 0);
  gk::WMessageEnable(gk::MouseButDown, 0);
  gk::WMessageEnable(gk::MouseButUp, 0);
  gk::WMenuToolbar(toolbar_none, gk::ToolbarMain);
  gk::WMenuToolbar(0, toolbar_view_slot);
  // The "none" column has no -1, so each command in the table gets a definite state, whatever the
  // calculation tools left.
  apply_mode_states("none");
  gk::InfoError(1);
}

// Empties the peak records in place, so the size of the table stays the same. All the numbers go
// to zero except fit_cycles, which starts at 30.
void Reset_Fit_Peaks() {
  auto& p = Peak_Lists;
  p.nfit_peaks = 0;
  for (auto& peak : p.fit_peaks) peak = Fit_Peak_Record{};
  p.fit_range_left = Fit_Range_End{};
  p.fit_range_right = Fit_Range_End{};
  p.lambda1 = p.lambda2 = p.alpha2_ratio = 0.0f;
  p.alpha2_ratio_code = 0;
  p.d_to_tof = 0.0f;
  p.global_parameters.fill(0.0f);
  p.global_codes.fill(0);
  p.S_L = p.D_L = 0.0f;
  p.S_L_code = p.D_L_code = 0;
  p.fit_cycles = 30;
}

void Reset_All() {
  // Has to run before nperfiles is set to 0, as the count tells which slots are in use. PlotMode,
  // the x-space and the plot limits are not touched by this reset.
  for (int slot = 1; slot <= nperfiles && slot <= MAX_PROFILES; ++slot) {
    Reset_Pattern(Profile_Pattern(slot));
    Reset_Profile(Profile_Record(slot));
  }
  nperfiles = 0;
  auto& s = Plot_State;
  s.PrfLoaded = false;
  s.ProfilePRFactive = 0;
  // Fills the flags anew to their full length, the length profile_shown relies on for its range
  // check.
  s.ProfileShown.assign(max_shown_profiles, true);
  s.PrfShowCalc = s.PrfShowDiff = s.PrfShowRefl = true;
  s.raw_two_axis_option = false;
  s.ProfileShowCalc.assign(max_shown_profiles, false);
  s.TargetAtCentre = false;
  check(40111, false);
  gk::WindowOutStatusBar(3, " ");
  gk::WindowOutStatusBar(4, " ");
  s.shift_x = s.shift_y = 0.0f;
  s.detector_option = false;
  s.quick_view_open = false;
  s.quick_view_excl_regions = true;
  s.efficiency_correction = false;
  Peak_Lists.ngen_refl = 0;
  // The dialog is unloaded only when its flag says it is open, and the flag is cleared with it, so
  // a second reset does not unload it again. The clipboard dialog below follows the same rule.
  if (s.hkl_window_open) {
    gk::WDialogSelect(dialog_hkl_generator);
    gk::WDialogUnload(dialog_hkl_generator);
    s.hkl_window_open = false;
  }
  if (Startup_Config.clipboard_dialog_open) {
    gk::WDialogSelect(dialog_clipboard);
    gk::WDialogUnload(dialog_clipboard);
    Startup_Config.clipboard_dialog_open = false;
  }
  gk::InfoError(1);
}

void Set_Xspace(std::string_view name, std::string_view kind) {
  auto& s = Plot_State;
  // Trimmed and cut before the search, so the rows are compared with the stored name, not with the
  // argument.
  s.PresentXspace = tlvr::text::cut_to(tlvr::text::trimmed(name), 20);
  // Marks and enabled states are cleared before the name is looked up; a name that matches no row
  // therefore leaves them all off.
  check(40042, false);
  check(40043, false);
  for (int command : {40017, 40089, 40081}) {
    check(command, false);
    enable(command, false);
  }
  enable(40087, false);
  enable(40088, false);
  // One x-space: the command to check (0 for none), the commands to enable and the two legends.
  struct Row {
    std::string_view name;
    int checked;
    std::vector<int> enabled;
    std::string_view x_legend, y_legend;
  };
  constexpr std::string_view intensity = "Intensity (arb. units)";
  static const std::vector<Row> rows{
      {"2theta", 40042, {40087, 40017, 40089, 40081}, "2theta (deg)", intensity},
      {"TOF", 40043, {40088, 40017, 40089, 40081}, "TOF (\u00b5sec)", intensity},
      {"mono", 0, {}, "sin(theta)/lambda", "Fcalc. - Fobs."},
      {"d-space", 40017, {40017, 40089, 40081}, "d-spacing (\u00c5)", intensity},
      {"q-space", 40089, {40017, 40089, 40081}, "Q (\u00c5-1)", intensity},
      {"s-space", 40081, {40017, 40089, 40081}, "s (\u00c5-1)", intensity},
      {"Lambda", 0, {}, "Lambda", "F(Lambda)"},
      {"Energy", 0, {}, "Energy", "F(Energy)."},
      {"Frequency", 0, {}, "Frequency", "F(Frequency)"},
      {"Temperature", 0, {}, "Temperature", "F(Temperature)"},
      {"Time", 0, {}, "Time", "F(time)"},
      {"Distance", 0, {}, "Distance(R) (Angstroms)", "G(R)"},
  };
  // The comparison is exact, including case: "TOF" is found, "tof" is not. For "2theta" command
  // 40042 is checked and 40087 enabled, while 40088 stays off.
  for (const auto& row : rows) {
    if (row.name != s.PresentXspace) continue;
    if (row.checked != 0) check(row.checked, true);
    for (int command : row.enabled) enable(command, true);
    s.XLegend = std::string(row.x_legend);
    // Any text in `kind` counts, not only "PRF", and only for "Distance"; the other x-spaces
    // ignore it.
    s.YLegend = row.name == "Distance" && !kind.empty() ? "G(R) x 1000" : std::string(row.y_legend);
    break;
  }
  gk::InfoError(1);
}

// Assigns a freshly made object, so the defaults are kept in one place, the type itself.
void Init_MultiFile_Styles() { Plot_Preferences = Plot_Preferences_Type{}; }

}  // namespace vantor2006
