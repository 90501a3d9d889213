// The Plot, Options, Points selection and X space commands.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "propagation_vector_input.h"
#include "program_dialogs.h"
#include "supercell_input.h"
#include "command_dispatcher.h"
#include "smoothing_and_filters.h"
#include "wavelength_and_scaling.h"
#include "small_routines.h"
#include "text_windows.h"
#include "y_scales.h"
#include "pattern_shifts.h"
#include "plot_window_dialog.h"
#include "menus_and_toolbars.h"
#include "screen_drawing.h"
#include "peak_search.h"
#include "text_documents.h"
#include "x_space.h"
#include "mouse_modes.h"
#include "plot_option_dialogs.h"
#include "frame_dialogs.h"
#include "indexing_inputs.h"
#include "style_dialogs.h"
#include "vantor_drawing.h"
#include "vantor_files.h"
#include "vantor_engine_runs.h"
#include "tlvr_fortran_io.h"
#include "tlvr_realwin.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace fio = tlvr::fortran_io;
namespace rw = tlvr::realwin;

namespace {

// ---- Plot menu

void offsets() {
  // Works in two stages: the dialogs only collect pattern numbers, then one loop moves the
  // confirmed patterns and a single redraw follows. The OK flag is cleared first so that an answer
  // left by an earlier dialog is not taken for this one.
  log_command("> Offset X and Y values for all the patterns");
  vp.click_on_ok = false;
  // The patterns whose dialog was confirmed, moved by the offsets they got.
  std::vector<int> confirmed;
  auto ask = [&confirmed](int p) {
    dialog_box_offsets(p);
    if (vp.click_on_ok) confirmed.push_back(p);
  };
  if (vp.nb_pattern_to_plot > 1) {
    dialog_box_same_for_all("offset value");
    // Cancelling the same-for-all question ends the command before an offset is asked for or
    // applied.
    if (!vp.click_on_ok) return;
    if (vp.same_for_all) {
      // The single dialog for all patterns gets -1 in place of a pattern number. Nothing joins the
      // confirmed list on this path, so the offset_calc loop below has nothing to do.
      dialog_box_offsets(-1);
    } else {
      // Pattern numbers start at 1 and include the vp.sup extra ones: with Npat = 3 and sup = 1
      // the loop covers 1 to 4. The size test keeps the index inside trace_pattern when the counts
      // go beyond it.
      for (int p = 1; p <= vp.Npat + vp.sup && p <= vp.trace_pattern.size(); ++p) {
        if (!vp.trace_pattern(p)) continue;
        ask(p);
        if (!vp.click_on_ok) break;
      }
    }
  } else {
    vp.same_for_all = false;
    ask(vp.num_file_on_screen);
  }
  for (int p : confirmed) {
    // Offsets of at most 1e-6 in size count as zero, and each axis is tested by itself: an X
    // offset of 0 with a Y offset of 50 gives only the Y call. Negative offsets pass because the
    // absolute value is compared.
    if (std::fabs(vp.offset_X(p)) > 1.0e-6f) offset_calc("X", vp.offset_X(p), p);
    if (std::fabs(vp.offset_Y(p)) > 1.0e-6f) offset_calc("Y", vp.offset_Y(p), p);
  }
  if (vp.click_on_ok) dessin();
}

// Keeps the frame width between 0.2 and 0.8: a width of 0.795 stepped by 0.01 gives 0.805 and is
// stored as 0.8. The new width is stored even when no pattern is plotted, so it holds for the next
// plot although the user gets the warning.
void frame_width_step(float step) {
  float w = vp.cadre.largeur_tmp + step;
  if (w > 0.8f) w = 0.8f;
  if (w < 0.2f) w = 0.2f;
  vp.cadre.largeur_tmp = w;
  if (vp.nb_pattern_to_plot > 0) dessin();
  else warning_no_file();
}

void excluded_regions() {
  dialog_box_enter_integer("excluded regions", vp.nombre_de_regions_exclues);
  vp.plot_in_excluded_regions = true;
  if (!vp.click_on_ok) return;
  vp.plot_in_excluded_regions = false;
  // Computed from the confirmed count before the region dialog opens: no regions give 4, two
  // regions give 10.
  vp.nb_item = 3 * vp.nombre_de_regions_exclues + 4;
  // With a count of zero there are no limits to ask for, so the plot is redrawn at once. Otherwise
  // the redraw waits for OK in the second dialog.
  if (vp.nombre_de_regions_exclues > 0) {
    dialog_box_excluded_regions();
    if (vp.click_on_ok) dessin();
  } else {
    dessin();
  }
  if (!vp.log_file) return;
  write_log_file("> Excluded regions: " + std::to_string(vp.nombre_de_regions_exclues));
  // The second bound stops the listing at the end of ALOW if the count is larger than the array.
  // Each line has five blanks, then the low and high limits, each 12 characters wide with 4
  // decimals.
  for (int i = 1; i <= vp.nombre_de_regions_exclues && i <= vp.ALOW.size(); ++i)
    write_log_file(fio::fmt("(5X,2F12.4)", vp.ALOW(i), vp.AHIGH(i)));
}

// A colour chooser into `target`; false (nothing changed) when cancelled.
bool choose_into(int& target, const std::string& title) {
  // A negative result stands for a cancelled chooser. It is tested before the assignment so that
  // the target keeps its old colour.
  const int colour = rw::choose_color(target, kit_text(title));
  if (colour < 0) return false;
  target = colour;
  return true;
}

// True means that the command number was recognised, not that something changed: a cancelled
// dialog or the no-file warning also returns true. A number without a case, such as 206, returns
// false.
bool plot_menu(int command) {
  switch (command) {
    case 201:
      log_command("> Focus on plot:");
      if (vp.Npat > 0) dialog_box_focus();
      else warning_no_file();
      return true;
    case 202:
      log_command("> Zoom on plot:");
      if (vp.Npat > 0) new_dialog_box_zoom();
      else warning_no_file();
      return true;
    case 203:
      log_command("> Zero shift on 2theta: constant, COS, SIN");
      dialog_box_zero_shifts();
      return true;
    case 204:
      log_command("> Shifts X and Y values with respect to the first pattern");
      dialog_box_shifts();
      return true;
    case 205: offsets(); return true;
    case 207:
      plot_3d_options("-");
      dessin();
      return true;
    case 208:
      plot_3d_options("+");
      dessin();
      return true;
    case 209:
      // The flag is flipped before logging, so the log line gives the new state. Commands 211 and
      // 213 work in the same order.
      vp.hidden_part = !vp.hidden_part;
      log_command(vp.hidden_part ? "> Plot hidden parts" : "> Don't plot hidden parts");
      dessin();
      return true;
    case 210:
      dialog_box_3dlines_step();
      if (vp.click_on_ok) {
        log_command(vp.plot_3D_lines ? "> Plot 3d lines: step = " + std::to_string(vp.plot_3D_lines_step)
                                     : std::string("> Don't plot 3d lines"));
        dessin();
      }
      return true;
    case 211:
      vp.plot_in_positive_order = !vp.plot_in_positive_order;
      log_command(vp.plot_in_positive_order ? "> Change plot order: => positive order "
                                            : "> Change plot order: => negative order ");
      dessin();
      return true;
    case 212:
      dialog_box_frame_width();
      if (vp.click_on_ok) {
        log_command("> Enter frame width:" + fio::fmt("(F6.2)", vp.cadre.largeur_tmp));
        dessin();
      }
      return true;
    case 213:
      vp.trace_sigma = !vp.trace_sigma;
      log_command(vp.trace_sigma ? "> Plot error barrs" : "> Don't plot error barrs");
      // The menu entry is set from the new value of the flag, so that its check mark and the
      // drawing agree.
      set_menu_state(213, vp.trace_sigma ? rw::MF_CHECKED : rw::MF_ENABLED);
      dessin();
      return true;
    case 214: frame_width_step(0.01f); return true;
    case 215: frame_width_step(-0.01f); return true;
    case 216: excluded_regions(); return true;
    case 217:
      log_command("> Select color for the excluded regions:");
      if (!choose_into(vp.excluded_region_color, "Select color for excluded regions:")) return true;
      // False keeps the present background brush, since this colour plays no part in it. The plot
      // is then redrawn only if a pattern is loaded.
      redefine_main_window(false);
      if (vp.Npat > 0) dessin();
      return true;
    case 218:
      log_command("> Draw an horizontal line (Y constant):");
      select_xy_line_value("Y");
      if (vp.click_on_ok) dessin();
      return true;
    case 219:
      log_command("> Draw a vertical line (X constant):");
      select_xy_line_value("X");
      if (vp.click_on_ok) dessin();
      return true;
    case 220:
      log_command("> Select (hkl) reflexion:");
      select_hkl_reflexion();
      return true;
    default: return false;
  }
}

// ---- Options menu

// The same-for-all question of commands 308 to 311 with several plotted
// patterns; false when cancelled.
bool same_for_all(const std::string& what) {
  // Cleared first because the question is skipped for zero or one plotted pattern. The function
  // then returns true with same_for_all false, and the caller takes its pattern-by-pattern path.
  vp.same_for_all = false;
  if (vp.nb_pattern_to_plot <= 1) return true;
  vp.click_on_ok = false;
  dialog_box_same_for_all(what);
  return vp.click_on_ok;
}

// Commands 309 to 311: the dialog for the first plotted pattern when one
// setting serves all, else for every plotted pattern.
// The change flag also has the drawing take the features from the patterns'
// records: it is cleared for the dialogs, so that it tells whether one of
// them ended with OK (then the plot is redrawn), and put back when none did,
// so that cancelled dialogs do not undo earlier choices.
void pattern_features(const std::string& what, void (*dialog)(int), bool& modified) {
  if (!same_for_all(what)) return;
  const bool before = std::exchange(modified, false);
  if (vp.same_for_all) {
    // Only the first plotted pattern gets the dialog, hence the break: with patterns 2 and 3
    // plotted out of three, the dialog is called for 2 alone. The other branch calls it for 2 and
    // then for 3.
    for (int p = 1; p <= vp.Npat + vp.sup && p <= vp.trace_pattern.size(); ++p)
      if (vp.trace_pattern(p)) {
        dialog(p);
        break;
      }
  } else {
    for (int p = 1; p <= vp.Npat + vp.sup && p <= vp.trace_pattern.size(); ++p)
      if (vp.trace_pattern(p)) dialog(p);
  }
  if (!modified) {
    modified = before;
    return;
  }
  dessin();
}

// Commands 302 to 305 return early when their scale is already active, so choosing it again
// neither logs nor rescales. As in plot_menu, true only means that the number has a case here.
bool options_menu(int command) {
  switch (command) {
    case 302:
      if (vp.scale_Y.linear) return true;
      log_command("> Change Y scale to linear Y");
      linear_y_scale("plot");
      return true;
    case 303:
      if (vp.scale_Y.log) return true;
      log_command("> Change Y scale to log(Y)");
      log_y_scale("plot");
      return true;
    case 304:
      if (vp.scale_Y.sqrt) return true;
      log_command("> Change Y scale to SQRT(Y)");
      sqrt_y_scale("plot");
      return true;
    case 305:
      if (vp.scale_Y.yq2) return true;
      log_command("> Change Y scale to Y(Q).Q2");
      // The scale is applied only when X_space is 2, the value that to_space sets for Q space.
      if (vp.X_space == 2) y_q2_scale("plot");
      return true;
    case 306:
      log_command("> Select number of X and Y graduations");
      dialog_box_graduations();
      return true;
    case 307:
      // The dialog runs before the log lines because they report the grid flags as they stand
      // after it.
      dialog_box_grille();
      log_command("> Grid: ");
      log_command(vp.grille_X ? "        grid on X axis" : "        no grid on X axis");
      log_command(vp.grille_Y ? "        grid on Y axis" : "        no grid on Y axis");
      return true;
    case 308:
      log_command("> Change patterns colors");
      if (!same_for_all("color")) return true;
      {
        // As for the other features (pattern_features).
        const bool before = std::exchange(vp.modif_pattern_color, false);
        change_pattern_color();
        if (vp.modif_pattern_color) {
          dessin();
        } else {
          vp.modif_pattern_color = before;
        }
      }
      return true;
    case 309:
      log_command("> Change patterns markers");
      pattern_features("marker", dialog_box_select_marker, vp.modif_pattern_marker);
      return true;
    case 310:
      log_command("> Change patterns styles:");
      pattern_features("style", dialog_box_select_style, vp.modif_pattern_style);
      return true;
    case 311:
      log_command("> Change pen width:");
      pattern_features("pen width", dialog_box_select_pen_width, vp.modif_pattern_pen_width);
      return true;
    case 312:
      log_command("> Change background color:");
      if (!choose_into(vp.back_screen_color, "Select color for background:")) return true;
      // True is needed here: the window's brush is made from back_screen_color, so without a new
      // one the window would keep the old background.
      redefine_main_window(true);
      if (vp.Npat > 0) dessin();
      return true;
    case 313:
      log_command("> Change color of the background text:");
      if (!choose_into(vp.back_text_color, "Select color for background text:")) return true;
      redefine_main_window(false);
      if (vp.Npat > 0) dessin();
      return true;
    case 314:
      log_command("> Change color of the background plot area:");
      // The chooser is on the left of the && so that it opens, and its colour is stored, even with
      // no pattern loaded. Only the redraw depends on Npat.
      if (choose_into(vp.back_plot_color, "Select color for plot area:") && vp.Npat > 0) dessin();
      return true;
    case 315:
      log_command("> Change color of plot frame:");
      if (choose_into(vp.frame_color, "Select color for the plot frame:") && vp.Npat > 0) dessin();
      return true;
    case 316:
      dialog_box_frame_features();
      if (vp.click_on_ok) dessin();
      return true;
    default: return false;
  }
}

// ---- Points selection menu

// A search result already shown is dropped first.
void drop_search_result() {
  // A shown result counts as one pattern in Npat, so dropping it lowers the count by one. Both
  // flags are cleared together, which keeps a second call from lowering Npat again.
  if (!vp.peak_search && !vp.background_search) return;
  if (vp.Npat > 0) --vp.Npat;
  vp.peak_search = vp.background_search = false;
}

void automatic_peaks(bool satellites) {
  log_command(satellites ? "> Automatic satellite  search procedure:" : "> Automatic peak search procedure:");
  drop_search_result();
  // A peak search needs exactly one plotted pattern, a satellite search does not, and both need
  // sup_file. The earlier result has already been dropped by this point, even if the new search is
  // refused.
  if ((!satellites && vp.nb_pattern_to_plot != 1) || !vp.sup_file) return;
  vp.peak_search = vp.auto_peak_search = true;
  vp.click_on_ok = false;
  dialog_box_peak_thresholds();
  if (!vp.click_on_ok) {
    vp.peak_search = vp.auto_peak_search = false;
    return;
  }
  automatic_search();
  // The flag was set before the search and is read again after it: if it has been cleared
  // meanwhile, there is neither a redraw nor a change to the menu entries.
  if (!vp.peak_search) return;
  // The redraw depends on an exact pattern count, 2 for peaks and 5 for satellites. The menu
  // entries below are enabled whatever the count.
  if (vp.Npat == (satellites ? 5 : 2)) dessin();
  for (int id : {113, 417, 418, 419, 801}) set_menu_state(id, rw::MF_ENABLED);
  if (vp.X_space == 1 && vp.data_2theta) set_menu_state(802, rw::MF_ENABLED);
}

void automatic_background() {
  log_command("> Automatic search for background points: ");
  drop_search_result();
  vp.peak_search = false;
  vp.click_on_ok = false;
  dialog_box_background_threshold();
  if (!vp.click_on_ok) {
    vp.background_search = vp.auto_background_search = false;
    return;
  }
  // Set only after OK and ahead of automatic_search, while peak_search is false, so the two flags
  // tell the shared search routine which kind of result is wanted.
  vp.background_search = true;
  automatic_search();
  if (vp.Npat == 2) dessin();
  for (int id : {113, 417, 418, 419}) set_menu_state(id, rw::MF_ENABLED);
  vp.auto_background_search = true;
}

void exclamation(const std::string& text) {
  vp.info_box = message_box(text, "Vantor message: ", rw::MB_ICONEXCLAMATION);
}

// Either count is enough: only when both npeak and selected_points_number are zero does it show
// the message and return true. Callers can then simply return, as the user has already been told.
bool no_peaks(const char* text = "!No selected peaks !") {
  if (vp.npeak != 0 || vp.selected_points_number != 0) return false;
  exclamation(text);
  return true;
}

// The two counts are not added together: 12 peaks and 15 selected points are still too few, while
// 20 in either one is enough.
bool fewer_than_20_peaks() { return vp.npeak < 20 && vp.selected_points_number < 20; }

// Commands 411 and 412: the background points copied beside the data file.
void keep_background_file() {
  // The copy takes the data file's path up to its last dot: run1.dat gives run1_background.xy. A
  // screen number outside data_file, or a name without a dot, leaves nothing copied, and the
  // export dialog still opens.
  const int p = vp.num_file_on_screen;
  if (p < 1 || p > vp.data_file.size()) return;
  const std::string name = trimmed(vp.data_file(p).path);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return;
  vp.logical_info = rw::copy_file("background.xy", name.substr(0, dot) + "_background.xy");
}

void mouse_peaks(bool add) {
  log_command(add ? "> Add reflexions to the automatic peaks list:"
                  : "> Remove reflexions from the automatic peaks list:");
  // The two flags are always set as opposites, so a mode left from the previous command cannot
  // stay on beside the new one. The hint is written after new_status so that it goes into the
  // fresh status bar.
  vp.add_peaks = add;
  vp.remove_peaks = !add;
  new_status();
  set_status_text(add ? "Mouse: Left: select position & intensity  / Right: Valid & exit"
                      : "Mouse: Left: select peak to remove / Right: Valid & exit");
  vp.compteur = 0;
  dessin();
  vp.add_peaks = false;
}

bool points_menu(int command) {
  switch (command) {
    case 401: automatic_peaks(false); return true;
    case 402: automatic_peaks(true); return true;
    case 403:
    case 404:
      log_command(command == 403 ? "> Save results of automatic peak search :"
                                 : "> Save results of automatic peak search in a .PRN file :");
      if (!vp.peak_search) return true;
      // Raised only around the save call, so that later saves do not inherit the .PRN choice.
      vp.save_as_PRN = command == 404;
      save_peak_search_results();
      vp.save_as_PRN = false;
      return true;
    case 405: automatic_background(); return true;
    case 406:
      log_command("> Select background points");
      vp.select_points = vp.quendo_calcul = vp.integration = false;
      // The selected points are saved before their count is zeroed on the next line; the other
      // order would leave nothing to save. Command 408 does the same in the opposite direction,
      // saving the background points before it clears BG_num.
      save_selected_points();
      vp.selected_points_number = vp.quendo_selected_point = 0;
      vp.create_Background = true;
      new_status();
      dessin();
      vp.peak_search = vp.auto_peak_search = false;
      vp.background_search = true;
      vp.auto_background_search = false;
      return true;
    case 407:
      log_command("> Save background points");
      if (vp.BG_num == 0) exclamation("!No selected background points !");
      else save_background_points();
      return true;
    case 408:
      log_command("> Select points");
      vp.create_Background = vp.quendo_calcul = vp.integration = false;
      save_background_points();
      vp.BG_num = vp.quendo_selected_point = 0;
      vp.select_points = true;
      new_status();
      dessin();
      vp.peak_search = true;
      vp.auto_peak_search = vp.background_search = vp.auto_background_search = false;
      return true;
    case 409:
      log_command("> Save selected points");
      if (vp.selected_points_number == 0) exclamation("!No selected points !");
      else save_selected_points();
      return true;
    case 411:
    case 412:
      log_command(command == 411 ? "> Save selected points for DICVOL06" : "> Save selected points for TREOR");
      if (no_peaks()) return true;
      keep_background_file();
      if (command == 411) dialog_box_dicvol06();
      else dialog_box_treor();
      return true;
    case 413:
      log_command("> Save selected points for ITO");
      if (no_peaks()) return true;
      // The tests run from general to specific and only the first failure is reported: no peaks at
      // all, then too few. Command 414 puts its test for the 2theta display between these two.
      if (fewer_than_20_peaks()) exclamation("!20 selected peaks are necessary to run ITO!");
      else dialog_box_ito();
      return true;
    case 414:
      log_command("> Save selected points for McMaille (black box mode");
      if (no_peaks()) return true;
      if (vp.X_space != 1) exclamation("! Data have to be displayed in 2theta!");
      else if (fewer_than_20_peaks()) exclamation("!20 selected peaks are necessary to run McMaille!");
      else dialog_box_mcmaille();
      return true;
    case 415:
    case 416:
      log_command(command == 415 ? "> Save selected points as SuperCell points"
                                 : "> Save selected points as Dravik points");
      if (no_peaks("!No selected points !")) return true;
      if (command == 415) save_as_supercell_file();
      else save_as_dravik_file();
      return true;
    case 417: mouse_peaks(true); return true;
    case 418: mouse_peaks(false); return true;
    case 419:
      log_command("> Cancel display of peak/background points");
      vp.compteur = vp.sup = vp.selected_points_number = vp.BG_num = 0;
      vp.select_points = vp.create_Background = false;
      // The last pattern is taken off only if one remains: going from 2 to 1 also makes pattern 1
      // the one on screen, going from 3 to 2 leaves the screen number alone. With one pattern or
      // none, only the counters and selection modes above are reset.
      if (vp.Npat > 1) {
        --vp.Npat;
        if (vp.Npat == 1) vp.num_file_on_screen = vp.Npat;
        vp.peak_search = vp.background_search = false;
        for (int id : {113, 417, 418, 419}) set_menu_state(id, rw::MF_GRAYED);
        dessin();
      }
      return true;
    default: return false;
  }
}

// ---- X space menu

void item_802_by_data() {
  // Entry 802 needs 2theta data together with at least one of three conditions: a RIETVELD file,
  // an XRF file or a peak search result.
  const bool shown = vp.file_type.RIETVELD || vp.file_type.XRF || vp.peak_search;
  set_menu_state(802, shown && vp.data_2theta ? rw::MF_ENABLED : rw::MF_GRAYED);
}

void refresh_file_infos() {
  if (vp.file_infos_window != 0 && rw::window_exists(vp.file_infos_window)) display_file_infos();
}

void to_space(int target) {
  static const char* logs[] = {"> Plot in Q space", "> Plot in d space", "> Plot in sin(Theta)/l space",
                               "> Plot in 1/d space"};
  // Targets run from 2 to 5 and the table starts at 0, so target 2 reads the first text and target
  // 5 the last. Any other target would read outside the table.
  log_command(logs[target - 2]);
  // When no kind of data has been declared, 2theta is assumed before the conversion starts.
  if (!vp.data_2theta && !vp.data_tof && !vp.data_energy) vp.data_2theta = true;
  // X_space follows the abscissae: it changes only when the whole chain ran
  // (a refused wavelength or coefficient changes nothing).
  bool converted = false;
  // An X_space outside 1 to 5, or one already equal to the target, skips the conversion. The flag
  // then stays false and the function returns without a redraw.
  if (vp.X_space >= 1 && vp.X_space <= 5 && vp.X_space != target)
    transf_x_space(x_space_code(vp.X_space), x_space_code(target), &converted);
  if (!converted) return;
  vp.X_space = target;
  dessin();
  set_menu_state(802, rw::MF_GRAYED);
  refresh_file_infos();
}

bool x_space_menu(int command) {
  switch (command) {
    case 501: {
      log_command("> Enter wavelength (A)");
      vp.same_for_all = false;
      // Preset to true because the question is asked only with several plotted patterns; otherwise
      // the test two lines below would end the command for a single one.
      vp.click_on_ok = true;
      if (vp.nb_pattern_to_plot > 1) dialog_box_same_for_all("wavelength");
      if (!vp.click_on_ok) return true;
      int first = 0;
      for (int p = 1; p <= vp.Npat + vp.sup && p <= vp.trace_pattern.size(); ++p) {
        if (!vp.trace_pattern(p)) continue;
        // Once the first plotted pattern has had its dialog, the others copy its wavelength if one
        // value serves all. With 2, 3 and 5 plotted, the dialog opens for 2, and 3 and 5 take over
        // its value.
        if (first != 0 && vp.same_for_all) {
          vp.longueur_d_onde(p) = vp.longueur_d_onde(first);
          continue;
        }
        select_longueurdonde(p);
        if (first == 0) first = p;
      }
      return true;
    }
    case 502:
      log_command("> Plot in 2Theta/tof/energy space");
      // Three cases: in space 1 with no declared kind of data the user is asked, from spaces 2 to
      // 5 the abscissae are converted back, and in space 1 with a known kind the plot is just
      // redrawn. X_space returns to 1 only if the conversion went through.
      if (vp.X_space == 1 && !vp.data_2theta && !vp.data_tof && !vp.data_energy) {
        dialog_box_x_space();
      } else if (vp.X_space >= 2 && vp.X_space <= 5) {
        bool converted = false;
        transf_x_space(x_space_code(vp.X_space), "2theta", &converted);
        if (converted) vp.X_space = 1;
      }
      dessin();
      item_802_by_data();
      refresh_file_infos();
      return true;
    // Subtracting 501 turns the command into its space number: 503 gives 2 and 506 gives 5, the
    // range that to_space expects.
    case 503: case 504: case 505: case 506: to_space(command - 501); return true;
    case 507: change_x_space_from_x1_to_x2(); return true;
    case 508:
    case 510:
      log_command(command == 508 ? " > Change from a ASS to a WHP plot" : " > Change from a WHP to a ASS plot");
      if (command == 508) change_from_ass_to_whp();
      else change_from_whp_to_ass();
      vp.file_type.MIC = true;
      // Exactly one of the two plot flags is true afterwards. They are set before the redraw and
      // before modification_menus, which brings the menu states in line with what is loaded.
      vp.WHP_plot = command == 508;
      vp.ASS_plot = command == 510;
      vp.sup = 0;
      dessin();
      modification_menus();
      return true;
    case 509:
    case 511:
      log_command(command == 509 ? " > Save data as a WHP file" : " > Save data as a ASS file");
      save_as_mic_file();
      return true;
    case 512:
      // The flag is up only while change_wave_length runs, so the routine can tell this call from
      // others.
      vp.change_wl = true;
      change_wave_length();
      vp.change_wl = false;
      if (vp.click_on_ok) dessin();
      return true;
    default: return false;
  }
}

}  // namespace

void redefine_main_window(bool new_brush) {
  Menu_Module& m = menu_module();
  // The brush is made before the window test, so a colour chosen while the window does not exist
  // is still kept in the menu record for later use.
  if (new_brush) m.introduction_brush = rw::create_brush(vp.back_screen_color);
  if (!rw::window_exists(m.fenetre_principale)) return;
  rw::Window_Changes changes;
  changes.brush = m.introduction_brush;
  changes.paint = rw::Paint_Routine(introduction_proc);
  rw::redefine_window(m.fenetre_principale, changes);
  rw::update_window(m.fenetre_principale);
}

void set_status_text(const std::string& text) {
  Menu_Module& m = menu_module();
  if (m.status_bar.empty()) return;
  // Item 0 gets its own width back, so only its text changes. The record is updated even without a
  // window; the bar on screen is refreshed only if the window exists, with just the first
  // nb_status_in_status_bar items.
  rw::set_status_item(m.status_bar[0], rw::STATUS_TEXT, m.status_bar[0].width, text);
  if (rw::window_exists(m.fenetre_principale))
    rw::set_status_bar(m.fenetre_principale, std::span(m.status_bar).first(m.nb_status_in_status_bar));
}

// Each range goes to one menu function, whose answer is passed on. False therefore covers both
// numbers outside the ranges, such as 301, and gaps inside them, such as 410, so the caller can
// tell that the command was not handled here.
bool plot_command(int command) {
  if (command >= 201 && command <= 220) return plot_menu(command);
  if (command >= 302 && command <= 316) return options_menu(command);
  if (command >= 401 && command <= 419) return points_menu(command);
  if (command >= 501 && command <= 512) return x_space_menu(command);
  return false;
}

}  // namespace vantor
