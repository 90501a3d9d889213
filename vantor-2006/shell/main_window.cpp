// The main window's handler: message types, mouse routing by plot mode, the
// view shifts, and the command table of menu 30001 and the toolbars.
#include "main_window.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "model_window.h"
#include "generic_graphics.h"
#include "plot_state.h"
#include "hkl_generator.h"
#include "start_up_configuration.h"
#include "file_commands.h"
#include "peak_lists.h"
#include "preferences.h"
#include "preferences_dialog.h"
#include "profile_list.h"
#include "profile_operations.h"
#include "program_stop.h"
#include "quick_view.h"
#include "spectral_lines.h"
#include "x_space.h"
#include "detector_mode.h"
#include "vantor2006_operations.h"
#include "vantor2006_peaks.h"
#include "vantor2006_profiles.h"
#include "pattern_loading.h"
#include "vantor2006_drawing.h"
#include "tlvr_fixed_text.h"
#include "tlvr_message_boxes.h"
#include "tlvr_string_utilities.h"

namespace vantor2006 {

namespace gk = tlvr::gui_kit;
using tlvr::text::trimmed;

namespace {

void error_box(const std::string& message) { tlvr::message_boxes::show_error_box(message); }

// An angle of the 3-D graphs as the status bar shows it.
std::string angle_text(float degrees) {
  // snprintf writes at most 31 characters and a terminator, so an extreme value is cut rather than
  // overrunning the buffer. An elevation of 22 comes out as "22.00".
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(degrees));
  return buffer;
}

// A failed operation's message, unless the user cancelled it.
bool report(bool error, const std::string& message, std::string_view prefix = {}) {
  // A message of "Cancelled" suppresses the box but not the return value, so callers still take
  // the failure path and leave the plot unchanged. The prefix goes before the trimmed message, as
  // with "ERROR: " in multi_graph.
  if (error && trimmed(message) != "Cancelled") error_box(std::string(prefix) + std::string(trimmed(message)));
  return error;
}

void remake() { Plot_ReMake(); }
void repaint() { Plot_Repaint(); }

bool mode_is(std::string_view mode) { return Plot_State.PlotMode == mode; }
// The modes in which view_shift and the focus command 40021 are permitted. The contour and 3-D
// modes fall outside it.
bool view_mode() { return mode_is("single") || mode_is("multi") || mode_is("calculation"); }

void set_state(int command, int kind, int value) { gk::WMenuSetState(command, kind, value); }
void enable(int command, bool on) { set_state(command, gk::ItemEnabled, on ? 1 : 0); }
void check(int command, bool on) { set_state(command, gk::ItemChecked, on ? 1 : 0); }

constexpr int cursor_cross = 3, cursor_hand = 6;

// Shape 0 stands for the normal arrow, so cursor(0) undoes an earlier cross or hand.
void cursor(int shape) { gk::WCursorShape(shape == 0 ? gk::CursorArrow : shape); }

// Passes the event held in Root_Mouse to the routine for the current plot mode. In single and
// multi mode MoveMode decides further: 0 is the normal state, 1 is set by command 40105, 2 by
// 40110, and 3 to 5 by profiles_dialog. Calculation mode ignores MoveMode, and a mode not named
// here drops the event.
void route_mouse() {
  const std::string& mode = Plot_State.PlotMode;
  if (mode == "single" || mode == "multi") {
    switch (Plot_State.MoveMode) {
      case 0: MouseBehavior_Main(); break;
      case 1: MouseMovement_DragPlot(); break;
      case 2: MouseMovement_SelExclReg(); break;
      // The alignment and scaling routines receive the selection that profiles_dialog filled
      // before it set MoveMode, so the two must be set together.
      case 3: MouseMovement_OffsetAlign(Win_Root.profile_selection); break;
      case 4: MouseMovement_ScalingY(Win_Root.profile_selection); break;
      case 5: MouseMovement_ScalingX(Win_Root.profile_selection); break;
      // A MoveMode outside 0 to 5 goes to Program_Stop, so a new drag mode needs its own case
      // here.
      default: Program_Stop("Fault: /qvx_win_root/Ihand_WinRoot/17 Unknown MoveMode ");
    }
  } else if (mode == "calculation") {
    MouseBehavior_Main();
  } else if (mode == "graph2dcontour") {
    MouseMovement_graph2dcontour();
  } else if (mode == "graph3d" || mode == "graph3dsurf") {
    MouseMovement_graph3d();
  }
}

// The smallest first x and the largest last x of the loaded data.
void data_x_range(float& lo, float& hi) {
  lo = Plot_State.DataXmin;
  hi = Plot_State.DataXmax;
}

// Handles the commands that move or resize the visible window, and returns true when the command
// was one of them. Root_Command asks here first, so a code listed below never reaches its own
// switch.
bool view_shift(int command) {
  auto& s = Plot_State;
  // Width and height are taken before a limit changes. Both edges of a shift then use the same
  // step and the window keeps its size.
  const float w = s.WinXmax - s.WinXmin, h = s.WinYmax - s.WinYmin;
  float data_lo = 0.0f, data_hi = 0.0f;
  data_x_range(data_lo, data_hi);
  const char* fault = "/Fault: /qvx_win_root/ihand_winroot/035 Op. not permited";
  switch (command) {
    // Brings the window to the start of the data with its width kept. With data from 10 and a
    // window of 30 to 50, xmax is 50 - 30 + 10 = 30, giving 10 to 30. xmax must be worked out
    // before WinXmin is overwritten.
    case 40133: {
      const float xmax = s.WinXmax - s.WinXmin + data_lo;
      s.WinXmin = data_lo;
      s.WinXmax = xmax;
      fault = "/Fault: /qvx_win_root/ihand_winroot/035 Op. not permitted";
      break;
    }
    // Steps left by a tenth of the width: 20 to 40 becomes 18 to 38. The result is not held within
    // the data range.
    case 40106:
      s.WinXmin -= 0.1f * w;
      s.WinXmax -= 0.1f * w;
      fault = "/Fault: /qvx_win_root/ihand_winroot/035 Op. not permitted";
      break;
    case 40109:
      s.WinXmin += 0.1f * w;
      s.WinXmax += 0.1f * w;
      fault = "/Fault: /qvx_win_root/ihand_winroot/035 Op. not permitted";
      break;
    // Brings the window to the end of the data with its width kept. With data up to 100 and a
    // window of 30 to 50, xmin is 30 + (100 - 50) = 80, giving 80 to 100. The old WinXmax is
    // needed for xmin, so it is replaced afterwards.
    case 40116: {
      const float xmin = s.WinXmin + (data_hi - s.WinXmax);
      s.WinXmax = data_hi;
      s.WinXmin = xmin;
      fault = "/Fault: /qvx_win_root/ihand_winroot/035 Op. not permitted";
      break;
    }
    // Vertical steps are a twentieth of the height: 0 to 200 becomes -10 to 190.
    case 40118:
      s.WinYmin -= 0.05f * h;
      s.WinYmax -= 0.05f * h;
      break;
    case 40119:
      s.WinYmin += 0.05f * h;
      s.WinYmax += 0.05f * h;
      break;
    // Widens by a twentieth of the width at both ends: 20 to 40 becomes 19 to 41. Command 40137 is
    // not its exact inverse, because it works from the new width of 22 and gives 20.1 to 39.9.
    case 40136:
      s.WinXmin -= 0.05f * w;
      s.WinXmax += 0.05f * w;
      break;
    case 40137:
      s.WinXmin += 0.05f * w;
      s.WinXmax -= 0.05f * w;
      break;
    default:
      // Leaves before the mode test and the repaint, so a command of another kind has no effect
      // here and can still be tried elsewhere.
      return false;
  }
  // The mode is tested after the switch, when the command is known to be a view shift and fault
  // holds the text for it.
  if (!view_mode()) Program_Stop(fault);
  repaint();
  return true;
}

// Menu 40102: a copy of profile 1 appended to the list.
void Copy_First_Profile() {
  const int n = nperfiles;
  // With no profile loaded there is nothing to copy, and the command ends silently.
  if (n < 1) return;
  // Slots are numbered from 1 and the copy needs slot n + 1, so a full list has to be refused
  // before that slot is touched.
  if (n >= MAX_PROFILES) {
    error_box("The maximum number of profiles has been attained!");
    return;
  }
  Reset_Pattern(Profile_Pattern(n + 1));
  Reset_Profile(Profile_Record(n + 1));
  Copy_DiffPattern(Profile_Pattern(1), Profile_Pattern(n + 1));
  Copy_Profile(Profile_Record(1), Profile_Record(n + 1));
  // The title and names are set after the copies, which would otherwise overwrite them. The title
  // is built from the file name of profile 1 and limited to 180 characters.
  Profile_Pattern(n + 1).title = tlvr::text::cut_to("Copy of " + std::string(trimmed(Profile_Record(1).file_name)), 180);
  Profile_Record(n + 1).file_name = "<copy>";
  Profile_Record(n + 1).kind = "COPY";
  // The count is raised once the new slot is complete and before remake, so the rebuilt plot can
  // include the copy.
  nperfiles = n + 1;
  remake();
}

// Takes the current directory as the numor directory on the first call. Later calls return at
// once, so a change of the working directory does not alter it.
void numor_directory_step() {
  if (Win_Root.numor_dir_taken) return;
  std::string dir;
  gk::IOsDirName(dir);
  dir = std::string(trimmed(dir));
  // The empty test must come first, because back() on an empty string is undefined. With '/' as
  // separator, "/data/run" becomes "/data/run/", and an empty name becomes "/".
  if (dir.empty() || dir.back() != Startup_Config.path_sep) dir += Startup_Config.path_sep;
  Win_Root.numor_dir = dir;
  Win_Root.numor_dir_taken = true;
}

// The kit's file selector; the chosen name, blank when cancelled.
std::string choose_file(const std::string& filter, const std::string& title) {
  std::string name;
  gk::WSelectFile(filter, gk::LoadDialog | gk::PromptOn | gk::MultiFile, name, title);
  // An exit other than OK returns an empty name even if the selector left text in it. Callers test
  // for empty to recognise a cancelled choice.
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK) return {};
  return name;
}

// Common course of the alignment and scaling commands: the operation lets profiles be selected,
// then MoveMode hands the following mouse events to the matching routine in route_mouse. A null
// status_text leaves the status bar as it is.
void profiles_dialog(void (*operation)(bool&, std::vector<int>&, bool&, std::string&), int move_mode,
                     const char* status_text) {
  // Starts with one zero entry per loaded profile, dropping the previous selection. The max keeps
  // a negative count from turning into a huge unsigned size.
  Win_Root.profile_selection.assign(static_cast<std::size_t>(std::max(0, nperfiles)), 0);
  bool selected = false, error = false;
  std::string message;
  operation(selected, Win_Root.profile_selection, error, message);
  // On an error, a cancel or an empty selection MoveMode keeps its earlier value, so the mouse
  // goes on behaving as before.
  if (!report(error, message) && selected) {
    Plot_State.MoveMode = move_mode;
    if (status_text) gk::WindowOutStatusBar(1, status_text);
  }
  repaint();
}

void change_xspace(std::string_view xspace, bool refuse_mixed) {
  // The 2theta and TOF commands set refuse_mixed, since profiles of different origin have no
  // common variable to go back to. The d, q and s commands pass false and skip this test.
  if (refuse_mixed && Different_Scat_Var) {
    error_box(std::string("Profiles with diferent scat_var were loaded.") + message_line_break +
              "Unable to converter xspace to scar_var of origin.");
    return;
  }
  int error = 0;
  std::string message;
  Change_Xspace(xspace, error, message);
  // Errors are shown without the "Cancelled" filter of report, and the plot is rebuilt whether or
  // not the conversion succeeded.
  if (error != 0) error_box(std::string(trimmed(message)));
  remake();
}

// Fits profile 1, choosing constant-wavelength or time-of-flight routines by its scattering
// variable. The variable is lowercased first, so "TOF" and "tof" take the same branch.
void start_refinement() {
  if (nperfiles < 1) return;
  const std::string var = tlvr::string_utilities::l_case(trimmed(Profile_Pattern(1).scattering_variable));
  // The models place the peaks, their widths and the Kalpha2 line in 2theta
  // or time of flight: profiles converted into d, Q or s would be fitted as
  // if their x values were those.
  const std::string present(trimmed(Plot_State.PresentXspace));
  // A 2theta profile now shown in d-space is refused here, before a set-up dialog opens. A profile
  // with another scattering variable passes this test and meets the refusal in the last branch.
  if ((var == "2theta" || var == "tof") && (present == "d-space" || present == "q-space" || present == "s-space")) {
    error_box("Fitting procedure is not available for this type of data: the fit is made in " +
              std::string(var == "tof" ? "TOF" : "2theta") + ", and the profiles are in " + present + "!");
    return;
  }
  // The set-ups show their own refusals; status 0 means OK built the vector.
  int status = -1;
  int failed = 0;  // the run has shown why it stopped
  if (var == "2theta") {
    // status starts at -1, so the fit runs only if the set-up itself changes it to 0.
    CW_Fit_Setup(status);
    if (status == 0) CW_Profile_Fit(Profile_Record(1).file_name, Profile_Pattern(1), failed);
  } else if (var == "tof") {
    TOF_Fit_Setup(status);
    if (status == 0) TOF_Profile_Fit(Profile_Record(1).file_name, Profile_Pattern(1), failed);
  } else {
    error_box("Fitting procedure is not available for this type of data");
  }
}

// Draws the contour map (40031), the surface (40125) or the model (40022) from one grid prepared
// for the visible x range.
void multi_graph(int command) {
  bool error = false;
  std::string message;
  auto& s = Plot_State;
  // The contour map and the model take the multi-file range, the surface
  // every loaded profile; the range is kept within the list.
  int first = 1, last = nperfiles;
  if (command != 40125) {
    // With 5 profiles, a stored range of 0 to 9 becomes 1 to 5, and 4 to 2 becomes 4 to 4. The
    // inner max calls keep the upper bound from falling below the lower one when the list is
    // empty, as std::clamp requires.
    first = std::clamp(s.FirstProfileShown, 1, std::max(1, nperfiles));
    last = std::clamp(s.LastProfileShown, first, std::max(first, nperfiles));
  }
  // The grid comes before the mode change, so a failure returns with the earlier plot mode still
  // in force.
  Prepare_MultiFile_Grid(s.WinXmin, s.WinXmax, first, last, error, message);
  if (report(error, message, "ERROR: ")) return;
  if (command == 40031) {
    Set_Mode_Graph2DContour();
    plot_graph2dcontour(s.WinXmin, s.WinXmax, first, last);
  } else if (command == 40125) {
    Set_Mode_Graph3DSurf();
    // The starting angles are set before drawing and then shown in the status bar, so the picture
    // and the displayed values agree.
    s.Rotation3D = 0.0f;
    s.Elevation3D = 22.0f;
    plot_graph3dsurf(s.Rotation3D, s.Elevation3D);
    gk::WindowOutStatusBar(3, " Rotation : " + angle_text(s.Rotation3D));
    gk::WindowOutStatusBar(4, " Elevation : " + angle_text(s.Elevation3D));
  } else {
    Model3D_Main();
  }
}

// Commands 40220 and 40221 switch the whole display on and off; 40216 to 40219 toggle single
// lines. Menu marks and Win_Root flags are changed together, and must stay in step.
void spectral_lines(int command) {
  auto& w = Win_Root;
  if (command == 40220) {
    w.spectral_lines = true;
    enable(40220, false);
    enable(40221, true);
    for (int c = 40216; c <= 40219; ++c) enable(c, true);
    check(40215, true);
    if (nperfiles >= 1) {
      const auto& k = Profile_Pattern(1).conversion;
      // The settings dialog opens when one of these three conversion values is below 0.1, which
      // includes zero. With no profile loaded there are no values to test, so it opens straight
      // away.
      if (k[0] < 0.1f || k[1] < 0.1f || k[3] < 0.1f) Settings_SpectralLines();
    } else {
      Settings_SpectralLines();
    }
  } else if (command == 40221) {
    w.spectral_lines = false;
    enable(40220, true);
    enable(40221, false);
    // Switching off clears the mark of each line as well as disabling it, to match the flags
    // cleared below. Switching on again therefore starts with no line chosen.
    for (int c = 40216; c <= 40219; ++c) {
      check(c, false);
      enable(c, false);
    }
    check(40215, false);
    w.line_flags.fill(false);
  } else {
    // The menu's own mark is the source of the toggle: 1 - 1 gives 0 (off), 1 - 0 gives 1 (on).
    const int now = 1 - gk::WMenuGetState(command, gk::ItemChecked);
    check(command, now == 1);
    // The four consecutive codes map to indexes 0 to 3, so 40218 sets line_flags[2]. Renumbering
    // the menu items would break this.
    w.line_flags[static_cast<std::size_t>(command - 40216)] = now == 1;
  }
}

}  // namespace

// Offers a command in turn to view_shift, to Program_Start_Command and to the switch, and stops at
// the first that takes it. Codes outside the range are dropped at once, and unknown codes inside
// it fall through to default.
void Root_Command(int command) {
  if (command < first_command || command > last_command) return;
  if (view_shift(command)) return;
  if (Program_Start_Command(command)) return;
  auto& s = Plot_State;
  auto& w = Win_Root;
  bool error = false;
  std::string message;
  switch (command) {
    // File menu.
    case 40014: Open_Pattern_Files(""); remake(); break;
    case 40016: Choose_Prf_File(); remake(); break;
    case 40015: Load_Buffer_File(""); remake(); break;
    case 40157: {
      const std::string name =
          choose_file("Input RawData File (*.he3,*.hj2,*.he3o)|*.he3;*.hj2|", "Select RawData file to open");
      // A cancelled selector skips the opening, but the plot is still rebuilt.
      if (!name.empty()) Open_Raw_TwoAxis(name);
      remake();
      break;
    }
    case 40212: numor_directory_step(); Open_Numors(); remake(); break;
    case 40211: numor_directory_step(); Open_Instrm_Numors(); remake(); break;
    case 40210: numor_directory_step(); View_Numor_Header(); break;
    case 40208: Export_Dat_File(); break;
    case 40209: Export_Xys_File(); break;
    case 40009: Save_Buffer_File(); break;
    case 40044: Save_Graphic(); break;
    case 40030: enable(40030, false); QuickViewPrf_Open(); s.quick_view_open = true; break;
    case 40169: Detector2D_Main(); break;
    // The main window is selected again before remake, so that the rebuilt plot is directed to it.
    case 40179: GenericGraphics_Main(); gk::WindowSelect(gk::MainWindow); remake(); break;
    case 40122: Print_Plot(); break;
    case 40019: Reset_All(); Set_Mode_None(); Draw_Welcome_Screen(); break;
    case 40038: case 40067: case 40068: case 40069: case 40070: {
      // The position in recent_file_commands gives the slot, counted from 1: the first entry opens
      // recent file 1. The five codes of this case must all be in that list, or the search ends
      // past it and yields a slot that does not exist.
      const auto slot = std::find(recent_file_commands.begin(), recent_file_commands.end(), command) -
                        recent_file_commands.begin() + 1;
      Open_Recent_File(recent_file(static_cast<int>(slot)));
      remake();
      break;
    }
    case 40005: Exit_Program(); break;
    // Plot menu.
    case 40021:
      Focus_Yrange();
      if (!view_mode()) Program_Stop("Fault: qvx_win_root/ihand_win_root/017 focus no permited");
      repaint();
      break;
    case 40111:
      s.TargetAtCentre = !s.TargetAtCentre;
      check(40111, s.TargetAtCentre);
      repaint();
      break;
    case 40027: Set_Mode_Multi(); plot_graph2d(nperfiles, s.WinXmin, s.WinXmax, s.WinYmin, s.WinYmax); break;
    // Unlike the surface plot, this graph takes the full data limits rather than the visible
    // window, and needs no prepared grid.
    case 40028:
      Set_Mode_Graph3D();
      s.Rotation3D = 0.0f;
      s.Elevation3D = 22.0f;
      plot_graph3d(nperfiles, s.DataXmin, s.DataXmax, s.DataYmin, s.DataYmax, s.Rotation3D, s.Elevation3D);
      gk::WindowOutStatusBar(3, " Rotation : " + angle_text(s.Rotation3D));
      gk::WindowOutStatusBar(4, " Elevation : " + angle_text(s.Elevation3D));
      break;
    case 40031: case 40125: case 40022: multi_graph(command); break;
    // Profiles menu.
    case 40141: Shift_Profiles(error, message); if (!report(error, message)) remake(); break;
    // The numbers 3, 5 and 4 passed here are the MoveMode values that route_mouse tests, so both
    // places must change together.
    case 40149: profiles_dialog(OffsetAlign_Profiles, 3, nullptr); break;
    case 40124: profiles_dialog(ScalingX_Profiles, 5, "Select pivot reference point to scaling X"); break;
    case 40115: profiles_dialog(ScalingY_Profiles, 4, "Select pivot reference point to scaling Y"); break;
    case 40026: Normalize_Monitor(error, message); if (!report(error, message)) remake(); break;
    case 40102: Copy_First_Profile(); break;
    case 40023: ShowProfile_Config(); repaint(); break;
    case 40025: Sorting_Profiles(); repaint(); break;
    case 40037: Delete_Profiles(); remake(); break;
    // Options menu.
    case 40110: enable(40110, false); s.MoveMode = 2; break;
    case 40151: {
      bool added = false;
      Insert_ExclReg(0.0f, 0.0f, added, error, message);
      if (!report(error, message)) {
        // An added region needs the plot rebuilt; otherwise a repaint is enough.
        if (added) remake(); else repaint();
      }
      break;
    }
    case 40034: Admin_ExclReg(); remake(); break;
    case 40158: Playing_Profiles(); repaint(); break;
    case 40033: Preferences_Dialog(); break;
    // X space menu.
    case 40042: change_xspace("2theta", true); break;
    case 40043: change_xspace("TOF", true); break;
    case 40017: change_xspace("d-space", false); break;
    case 40089: change_xspace("q-space", false); break;
    case 40081: change_xspace("s-space", false); break;
    case 40087: { int error = 0; Change_Wavelength(error); } break;
    case 40088: { int error = 0; Change_Dtt(error); } break;
    // Calculations menu.
    case 40100: { int status = 0; Sum_Average_Profiles(0, status, message); if (!report(status != 0, message)) remake(); } break;
    // Differs from 40100 in the first argument and in the redraw: this one repaints even after a
    // failure, while 40100 rebuilds the plot on success alone.
    case 40123: { int status = 0; Sum_Average_Profiles(1, status, message); report(status != 0, message); repaint(); } break;
    case 40101: { int status = 0; Difference_Profiles(status, message); if (!report(status != 0, message)) remake(); } break;
    case 40162: Multiply_Shift_Normalize(error, message); report(error, message); break;
    case 40163: Apply_Efficiency(error, message); report(error, message); break;
    // With two or more profiles the plot goes to multi mode, so that they are shown together; with
    // fewer the mode is kept.
    case 40020: Smoothing_Fourier(); if (nperfiles >= 2) Set_Mode_Multi(); repaint(); break;
    case 40090: Smoothing_Polynomial(); if (nperfiles >= 2) Set_Mode_Multi(); repaint(); break;
    // Starts peak fitting: earlier fit peaks are cleared before submode 1 begins, so the range is
    // chosen afresh. Command 40099 leaves it again.
    case 40095:
      Reset_Fit_Peaks();
      Set_Calc_SubMode(1);
      gk::WindowOutStatusBar(1, "Select the range for fitting procedure on two Background points");
      repaint();
      break;
    case 40099: Set_Calc_SubMode(0); Set_Mode_Single(); gk::WindowOutStatusBar(1, " "); repaint(); break;
    case 40194:
      check(40194, true);
      gk::WindowOutStatusBar(1, "Insert or delete peaks can be done before to fit procedure");
      FitPeaks_AutoDetect();
      repaint();
      break;
    case 40146:
      // Starting the range over removes the mark that 40194 set, since the detected peaks are
      // discarded too.
      if (gk::WMenuGetState(40194, gk::ItemChecked) == 1) check(40194, false);
      Reset_Fit_Peaks();
      gk::WindowOutStatusBar(1, "Select the range for fitting procedure on two Background points");
      repaint();
      break;
    case 40150: start_refinement(); break;
    case 40096:
      // Both flags start off, so the submode opens with neither action chosen until 40093 or 40094
      // sets one.
      w.peak_insert = w.peak_delete = false;
      Set_Calc_SubMode(2);
      gk::WindowOutStatusBar(1, "Peaks allocation: ");
      repaint();
      break;
    // Shared exit of the peak and background submodes. The arrow has to be restored, because the
    // insert and delete commands leave the cross cursor behind.
    case 40097: case 40139:
      Set_Calc_SubMode(0);
      Set_Mode_Single();
      cursor(0);
      gk::WindowOutStatusBar(1, " ");
      repaint();
      break;
    case 40092: Peaks_AutoDetect(error, message); report(error, message); break;
    case 40180: Satellites_AutoDetect(error, message); report(error, message); break;
    // Setting the count to zero is what empties the list; the stored entries are not touched.
    case 40147: Peak_Lists.npeaks = 0; repaint(); break;
    // Insert and delete exclude each other, so setting one flag always clears the other. The
    // background commands 40144 and 40145 follow the same rule.
    case 40093:
      w.peak_insert = true;
      w.peak_delete = false;
      cursor(cursor_cross);
      gk::WindowOutStatusBar(1, "Peaks allocation: Insert peak");
      break;
    case 40094:
      w.peak_delete = true;
      w.peak_insert = false;
      cursor(cursor_cross);
      gk::WindowOutStatusBar(1, "Peaks allocation: Delete peak");
      break;
    case 40010: {
      // Starting at -1 makes the save count as failed unless Save_Peaks_File sets 0.
      int ierr = -1;
      Save_Peaks_File("FreeFormat", ierr, message);
      report(ierr != 0, message);
      break;
    }
    case 40138:
      w.bkg_insert = w.bkg_delete = false;
      Set_Calc_SubMode(3);
      gk::WindowOutStatusBar(1, "Background allocation: ");
      repaint();
      break;
    case 40159: Background_AutoDetect(error, message); report(error, message); break;
    case 40148: Peak_Lists.nbkg_points = 0; repaint(); break;
    case 40144:
      w.bkg_insert = true;
      w.bkg_delete = false;
      cursor(cursor_cross);
      gk::WindowOutStatusBar(1, "Background allocation: Insert point");
      break;
    case 40145:
      w.bkg_delete = true;
      w.bkg_insert = false;
      cursor(cursor_cross);
      gk::WindowOutStatusBar(1, "Background allocation: Delete point");
      break;
    case 40002: {
      int ierr = -1;
      Save_Background_File(ierr, message);
      report(ierr != 0, message);
      break;
    }
    // Tools menu.
    case 40154:
      HKLGen_Dialog(error, message);
      // The window is opened after a successful dialog, and only when none is open yet, so a
      // second run does not create another.
      if (!report(error, message) && !s.hkl_window_open) HKLGen_Open_Window();
      break;
    case 40220: case 40221: case 40216: case 40217: case 40218: case 40219: spectral_lines(command); break;
    case 40222: Settings_SpectralLines(); break;
    // Toolbar-only commands.
    case 40155: GenericGraphics_Main(true); break;
    // Turns on dragging with MoveMode 1. This command and 40113 enable each other and disable
    // themselves, so one of the two is available at a time.
    case 40105:
      cursor(cursor_hand);
      enable(40113, true);
      enable(40105, false);
      s.MoveMode = 1;
      break;
    case 40113:
      cursor(0);
      enable(40113, false);
      enable(40105, true);
      s.MoveMode = 0;
      break;
    default:
      break;
  }
  // Runs after the switch for known and unknown codes alike, with its result unused. Commands
  // taken by view_shift or Program_Start_Command have returned before this.
  gk::InfoError(1);
}

void ihand_winroot(int kind, const gk::Win_Message& message) {
  switch (kind) {
    case gk::MenuSelect: Root_Command(message.value1); break;
    case gk::PushButton: break;
    case gk::MouseButDown:
    case gk::MouseButUp:
    case gk::MouseMove:
      // The event is stored first because route_mouse and most of the routines it calls take no
      // message argument.
      Root_Mouse = {kind, message};
      route_mouse();
      break;
    // Uncovering the window refreshes only the markers, while a resize repaints the whole plot.
    case gk::Expose: Plot_Refresh_Markers(); break;
    case gk::Resize: Plot_Repaint(); break;
    case gk::CloseRequest: Exit_Program(); break;
    default: break;
  }
}

void ihand_wineditor(int kind, const gk::Win_Message& message) {
  // A negative handle means no editor is open, so a late message is ignored instead of selecting a
  // window that is gone.
  if (Win_Root.editor_window < 0) return;
  gk::WindowSelect(Win_Root.editor_window);
  if ((kind == gk::PushButton && message.value1 == 2) || kind == gk::CloseRequest) {
    gk::WindowCloseChild(Win_Root.editor_window);
    // The handle is reset after closing, so later messages stop at the test above, and the main
    // window is then selected for further output.
    Win_Root.editor_window = -1;
    gk::WindowSelect(gk::MainWindow);
  }
}

void ihand_clipboard(int kind, const gk::Win_Message& message) {
  if ((kind == gk::PushButton && message.value1 == 1267) || kind == gk::CloseRequest) {
    // The dialog is selected first in both branches, so that the following call acts on this
    // dialog and not on another.
    gk::WDialogSelect(dialog_clipboard);
    gk::WDialogUnload(dialog_clipboard);
    Startup_Config.clipboard_dialog_open = false;
  } else if (kind == gk::PushButton && message.value1 == 1266) {
    gk::WDialogSelect(dialog_clipboard);
    gk::WDialogPutString(1264, " ");
  }
}

}  // namespace vantor2006
