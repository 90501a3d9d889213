// The command dispatcher and the File commands.
#include "command_dispatcher.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "program_dialogs.h"
#include "store_setup.h"
#include "pattern_loader.h"
#include "plot_file.h"
#include "small_routines.h"
#include "text_windows.h"
#include "y_scales.h"
#include "menus_and_toolbars.h"
#include "screen_drawing.h"
#include "settings_reader.h"
#include "pattern_shifts.h"
#include "text_documents.h"
#include "x_space.h"
#include "mouse_modes.h"
#include "plot_option_dialogs.h"
#include "vantor_drawing.h"
#include "command_dispatcher.h"
#include "vantor_files.h"
#include "vantor_engine_runs.h"
#include "tlvr_fortran_io.h"
#include "tlvr_realwin.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace fio = tlvr::fortran_io;

namespace {

int scroll_win = 0;

void log(const std::string& text) {
  if (vp.log_file) write_log_file(text);
}

// The path chosen goes to the current file and its directory becomes the
// data directory; false when the chooser is cancelled (nothing changes).
bool choose_file(int remembered, const std::string& title, const std::string& filter) {
  std::string file = vp.scroll_name(remembered);
  if (!get_open_file_name(file, title, vp.data_directory, filter)) return false;
  vp.scroll_name(remembered) = file;
  vp.current_file_name = file;
  get_name_directory(file, vp.fichier_reduit, vp.data_directory);
  return true;
}

void after_load() {
  dessin();
  vp.sup = 0;
  vp.peak_search = false;
  vp.background_search = false;
  modification_menus();
}

// The last file read with a format, the chooser's start name when the
// dialog's own is blank.
std::string last_file_of_format(int format) {
  for (int p = vp.data_file.size(); p >= 1; --p)
    if (vp.data_file(p).format == format && !vp.data_file(p).path.empty()) return vp.data_file(p).path;
  return {};
}

// The format's name for the log.
std::string format_name(int format) {
  if (format >= 1 && format <= vp.vantor_data_file.size()) return trimmed(vp.vantor_data_file(format).description);
  if (format >= 51 && format - 50 <= vp.vantor_raw_data_file.size())
    return trimmed(vp.vantor_raw_data_file(format - 50).description);
  return std::to_string(format);
}

bool max_patterns_reached() {
  if (vp.Npat < vp.MaxCourbes) return false;
  const std::string texte = "!! Max_Patterns = " + fio::fmt("(I3)", vp.MaxCourbes) + " in Vantor.set !!";
  vp.info_box = message_box(texte, "Vantor Warning!");
  log(texte);
  log(" ");
  return true;
}

// Commands 101 and 102: the format loop, the chooser, the conversion of the
// loaded patterns to 2-theta and the linear scale around the read.
void open_data_file(bool raw) {
  log(raw ? "> Open a raw data file:" : "> Open a data file:");
  if (!raw) {
    if (vp.file_type.MIC || vp.PX_Xtal) reinitialisation();
    if (vp.file_type.UXD || vp.data_single_crystal) reinitialisation();
  } else {
    if (vp.file_type.MIC || vp.PX_Xtal || vp.file_type.RIETVELD || vp.file_type.DQL) reinitialisation();
    if (vp.PAN_file.XRDML) reinitialisation();
  }
  std::string filter;
  while (true) {
    if (max_patterns_reached()) return;
    vp.sup_file = vp.Npat < vp.MaxCourbes;
    vp.Num_file_format = 0;
    vp.format_correct = false;
    if (raw) dialog_box_format_raw_data(filter);
    else dialog_box_format(filter);
    if (vp.Num_file_format == 0) return;
    if (vp.Npat == 0) break;
    if (!raw && vp.Num_file_format == 100) {
      reinitialisation();
      vp.Num_file_format = 100;
      break;
    }
    const int f = vp.Num_file_format;
    if (vp.data_tof && (raw || (f != vp.file_format.GSAS && f != 1 && f != 14))) {
      if (raw) {
        vp.info_box = message_box("! Constant wavelength data cannot be mixed with time of flight data: please reset !",
                                  "Vantor message: ");
        log(" => ! Constant wavelength data cannot be mixed with time of flight data: please reset !");
      } else {
        vp.info_box =
            message_box("! Constant wavelength data cannot be mixed with time of flight data !", "Vantor message: ");
        log(" => ! Constant wavelength data can not be mixed with time of flight data !");
      }
      log(" ");
      continue;
    }
    if (vp.NPROF7_IRF || vp.caglioti_IRF) {
      vp.info_box = message_box("! Diffraction data can not be mixed with a IRF file: please Reset !", "Vantor message: ");
      log(" => ! Diffraction data can not be mixed with a IRF file: please Reset !");
      log(" ");
      continue;
    }
    break;
  }
  const int remembered = raw ? SCROLL_RAW : SCROLL_PATTERN;
  const std::string before = vp.scroll_name(remembered);
  if (trimmed(vp.scroll_name(remembered)).empty()) vp.scroll_name(remembered) = last_file_of_format(vp.Num_file_format);
  if (!choose_file(remembered, "Select a data file:", filter)) {
    vp.scroll_name(remembered) = before;
    return;
  }
  vp.scroll_name(SCROLL_VIEW) = vp.current_file_name;
  const int space = vp.X_space;
  if (space >= 2 && space <= 5) transf_x_space(x_space_code(space), "2theta");
  int current_Y_scale = 0;
  if (vp.scale_Y.log) current_Y_scale = 1;
  if (vp.scale_Y.sqrt) current_Y_scale = 2;
  if (vp.scale_Y.yq2) current_Y_scale = 3;
  if (raw) {
    if (vp.scale_Y.sqrt) linear_y_scale("plot");
    else if (vp.scale_Y.log) log_y_scale("plot");
  } else if (current_Y_scale != 0) {
    linear_y_scale("no_plot");
  }
  if (vp.log_file && (!raw || vp.Num_file_format != 0)) {
    log("          format:    " + format_name(vp.Num_file_format));
    log("          file name: " + vp.current_file_name);
  }
  if (vp.Num_file_format == 100) lecture_rietveld_file();
  else lecture_fichier();
  if (!vp.Lecture_ok) {
    vp.scroll_name(remembered).clear();
    return;
  }
  if (space >= 2 && space <= 5) {
    // Refused (the new pattern's wavelength not given), the patterns stay in
    // the raw space they were brought to, and so does the plot.
    bool converted = false;
    transf_x_space("2theta", x_space_code(space), &converted);
    if (!converted) vp.X_space = 1;
  }
  if (vp.Npat == 1) {
    vp.first_file = vp.last_file = vp.step_file = 1;
    if (vp.set_scale_Y.log) log_y_scale("no_plot");
    if (vp.set_scale_Y.sqrt) sqrt_y_scale("no_plot");
    if (vp.set_scale_Y.yq2) y_q2_scale("no_plot");
  }
  if (current_Y_scale == 1) log_y_scale("no_plot");
  if (current_Y_scale == 2) sqrt_y_scale("no_plot");
  if (current_Y_scale == 3) y_q2_scale("no_plot");
  if (raw) {
    vp.file_type.RAW = true;
    if (vp.Num_file_format == vp.file_format.UXD_multi || vp.Num_file_format == vp.file_format.XRDML_multi)
      if (rw::Menu_Item* e = menu_entry(123)) rw::update_menu_item(*e, rw::MF_ENABLED);
  }
  dessin();
  if (vp.file_infos_window != 0 && rw::window_exists(vp.file_infos_window)) display_file_infos();
  vp.sup = 0;
  vp.peak_search = vp.background_search = false;
  modification_menus();
}

void open_profile_file() {
  log("> Open a Rietveld file:");
  reinitialisation();
  std::string filter;
  select_rietveld_format(filter);
  if (!vp.click_on_ok) return;
  if (!choose_file(SCROLL_PROFILE, "Select a Rietveld file:", filter)) return;
  lecture_rietveld_file();
  if (!vp.Lecture_ok) return;
  after_load();
  if (vp.prof_fit_type.CIF && vp.multi_pattern) {
    vp.PRF_buttons = false;
    modif_toolbar("prf");
  }
}

void open_microstructure_file(int command) {
  static const char* logs[4] = {"> Open a .MIC file (created by Pradex)", "> Open a WHP file:", "> Open a ASS file:",
                                "> Open a .IPC file (created by Vantor)"};
  static const char* titles[4] = {"Select a .MIC file (created by Pradex)", "Select a WHP file:",
                                  "Select a ASS file:", "Select a .IPC file (created by Vantor)"};
  const int k = command - 105;
  log(logs[k]);
  // A file of another plot form starts a new plot.
  const bool compatible = command == 106 ? vp.WHP_plot : command == 107 ? vp.ASS_plot : vp.WHP_plot || vp.ASS_plot;
  if (!compatible) reinitialisation();
  vp.plot_linear_fit = false;
  if (command != 107 && vp.linear_fit_window != 0 && rw::window_exists(vp.linear_fit_window))
    rw::destroy_window(vp.linear_fit_window);
  const std::string filter = vp.MIC_file(k + 1).description + "|" + vp.MIC_file(k + 1).filter + "|";
  if (!choose_file(5 + k, titles[k], filter)) return;
  vp.Num_file_format = vp.MIC_format[static_cast<std::size_t>(k)];
  if (command == 105 || command == 108) {
    pxmic_dialog_box();
    if (!vp.click_on_ok) return;
  }
  lecture_mic_file();
  if (!vp.Lecture_ok) return;
  vp.file_type.MIC = true;
  if (command == 106) vp.WHP_plot = true, vp.ASS_plot = false;
  if (command == 107) vp.ASS_plot = true, vp.WHP_plot = false;
  after_load();
}

void rebuild_brush() { redefine_main_window(true); }

void open_buffer_file() {
  log("> Open a buffer file:");
  reinitialisation();
  if (!choose_file(SCROLL_BUFFER, "Select a buffer file:", "Buffer file|*.BUF|")) return;
  log("buffer file name: " + vp.current_file_name);
  vp.fichier_tampon = true;
  lecture_fichier_tampon();
  if (vp.Lecture_ok) {
    std::string filter;
    dialog_box_format(filter);
    log("format:    " + format_name(vp.Num_file_format));
    bool ok = vp.Num_file_format != 0;
    for (int k = 1; ok && k <= vp.nb_pattern_to_plot && k <= vp.MaxCourbes; ++k) {
      vp.Npat = k;
      vp.current_file_name = vp.data_file(k).path;
      log("file name: " + vp.current_file_name);
      lecture_fichier();
      ok = vp.Lecture_ok;
    }
    if (ok) {
      vp.Npat = vp.nb_pattern_to_plot;
      vp.legend_main.text = vp.legend_buf_text;
      after_load();
    } else {
      vp.Npat = 0;
    }
  }
  vp.fichier_tampon = false;
}

// The pattern of a session, for a message: its place in the session's list,
// its file and its format number.
std::string session_pattern(int place, const std::string& path, int format) {
  return "pattern " + std::to_string(place) + " (" + trimmed(path) + ", format " + std::to_string(format) + ")";
}

// The data patterns a session lists, read again: a file of several patterns
// (banks, scans, counters) is read once and gives them all, each line taking
// the pattern of its place in the file (in the order of the lines when the
// session does not give the places); patterns of such a file that the
// session did not show are loaded hidden. `listed` becomes the number of
// patterns in the store; false at the first file that does not read, with
// `failed` naming that pattern of the session.
bool reload_session_patterns(int& listed, std::string& failed) {
  struct Line : Session_Line {
    int place = 0;  // the pattern of the store it is shown as
  };
  std::vector<Line> lines;
  for (int k = 1; k <= listed && k <= vp.MaxCourbes; ++k)
    lines.push_back({{vp.data_file(k), vp.set_pattern(k), vp.total_coef_mult_X(k), vp.total_coef_mult_Y(k),
                      vp.total_offset_X(k), vp.total_offset_Y(k)}});
  for (const Session_Line& l : vp.session_lines_beyond) lines.push_back({l});
  int filled = 0;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (lines[k].place != 0) continue;
    if (filled >= vp.MaxCourbes) break;
    const std::string path = lines[k].file.path;
    const int format = lines[k].file.format;
    vp.Npat = filled + 1;
    vp.Num_file_format = format;
    vp.current_file_name = path;
    lecture_fichier();
    if (!vp.Lecture_ok) {
      failed = session_pattern(static_cast<int>(k) + 1, path, format);
      return false;
    }
    // The patterns this read gave: from the one read into (or from the first
    // for the readers that fill the store from there) to the last.
    const int last = std::clamp(vp.Npat, 1, vp.MaxCourbes);
    const int first = vp.data_file(last).number_in_file > 0 ? last - vp.data_file(last).number_in_file + 1 : last;
    std::vector<bool> taken(static_cast<std::size_t>(last + 1), false);
    int next = std::max(first, 1);
    for (std::size_t j = k; j < lines.size(); ++j) {
      Line& l = lines[j];
      if (l.place != 0 || l.file.path != path || l.file.format != format) continue;
      const int place = l.file.number_in_file;
      int p = place > 0 && place <= last ? first + place - 1 : 0;
      if (p < std::max(first, 1) || p > last || taken[static_cast<std::size_t>(p)]) {
        while (next <= last && taken[static_cast<std::size_t>(next)]) ++next;
        p = next <= last ? next : 0;
      }
      if (p == 0) break;  // the lines beyond the file's patterns are read again
      l.place = p;
      taken[static_cast<std::size_t>(p)] = true;
      if (first == last) break;  // a file of one pattern: one line
    }
    filled = std::max(filled, last);
  }
  // The store's patterns shown as their lines; the others of a file hidden.
  for (int p = 1; p <= filled; ++p) {
    vp.trace_pattern(p) = false;
    vp.total_coef_mult_X(p) = vp.total_coef_mult_Y(p) = 1.0f;
    vp.total_offset_X(p) = vp.total_offset_Y(p) = 0.0f;
  }
  for (const Line& l : lines) {
    if (l.place < 1 || l.place > filled) continue;
    const int p = l.place;
    vp.trace_pattern(p) = true;
    vp.set_pattern(p) = l.features;
    vp.data_file(p).name = l.file.name;
    vp.total_coef_mult_X(p) = l.cx, vp.total_coef_mult_Y(p) = l.cy;
    vp.total_offset_X(p) = l.ox, vp.total_offset_Y(p) = l.oy;
  }
  listed = filled;
  return filled > 0;
}

void open_plot_file() {
  log("> Open a Vantor file:");
  reinitialisation();
  if (!choose_file(SCROLL_JZX, "Select a template file:", "Vantor file|*.JZX|")) return;
  log(" ");
  log("file name: " + vp.current_file_name);
  const std::string plot_file = vp.current_file_name;
  lecture_fichier_jzx();
  if (!vp.Lecture_ok) {
    vp.info_box = message_box("! Error reading the " + trimmed(plot_file) + " file: " + trimmed(vp.message_line) +
                                  " line !",
                              "Vantor message:");
    vp.fichier_tampon = vp.fichier_jzx = false;
    return;
  }
  vp.fichier_tampon = vp.fichier_jzx = true;
  // A profile file holds all its patterns: it is read once, from the first
  // line that names it.
  int listed = vp.nb_pattern_to_plot;
  bool ok = true;
  std::string failed;
  if (vp.file_type.RIETVELD || vp.file_type.MIC) {
    // The names of the curves are the session's: the reader of a profile
    // file, which gives only the slot it reads into, would name the observed
    // curve after its file.
    std::vector<std::string> names;
    for (int k = 1; k <= std::min(listed, vp.data_file.size()); ++k) names.push_back(vp.data_file(k).name);
    const int reads = vp.file_type.RIETVELD ? std::min(listed, 1) : listed;
    for (int k = 1; ok && k <= reads && k <= vp.MaxCourbes; ++k) {
      vp.Npat = k;
      vp.Num_file_format = vp.data_file(k).format;
      vp.current_file_name = vp.data_file(k).path;
      const std::string listed_path = vp.current_file_name;
      const int listed_format = vp.Num_file_format;
      if (vp.file_type.RIETVELD) lecture_rietveld_file();
      else lecture_mic_file();
      ok = vp.Lecture_ok;
      if (!ok) failed = session_pattern(k, listed_path, listed_format);
    }
    for (std::size_t k = 0; ok && k < names.size() && static_cast<int>(k) < vp.data_file.size(); ++k)
      if (!trimmed(names[k]).empty()) vp.data_file(static_cast<int>(k) + 1).name = names[k];
  } else {
    ok = reload_session_patterns(listed, failed);
  }
  if (!ok) {
    // After the reader's own box: which pattern of the session it was.
    const std::string text = "! Error reading the " + trimmed(plot_file) + " file: its " + failed + " could not be read !";
    vp.info_box = message_box(text, "Vantor message:");
    log(" => " + text);
  }
  if (ok) {
    vp.nb_pattern_to_plot = listed;
    if (vp.nb_pattern_to_plot == 1) vp.num_file_on_screen = 1;
    vp.Npat = vp.nb_pattern_to_plot;
    if (std::fabs(vp.total_shift_x) > 1.0e-6f) shift_calc("X", vp.total_shift_x);
    if (std::fabs(vp.total_shift_y) > 1.0e-6f) shift_calc("Y", vp.total_shift_y);
    for (int p = 1; p <= vp.Npat; ++p) {
      const int n = std::min(vp.nombre_de_points(p), vp.X.rows());
      for (int i = 1; i <= n; ++i) vp.X(i, p) *= vp.total_coef_mult_X(p);
      scale_y_values(p, vp.total_coef_mult_Y(p));
      if (std::fabs(vp.total_offset_X(p)) > 1.0e-6f) offset_calc("X", vp.total_offset_X(p), p);
      if (std::fabs(vp.total_offset_Y(p)) > 1.0e-6f) offset_calc("Y", vp.total_offset_Y(p), p);
    }
    rebuild_brush();
    after_load();
  }
  vp.fichier_tampon = vp.fichier_jzx = false;
}

void open_graphics_file() {
  log("> Open a Vantor graphic file:");
  reinitialisation();
  if (!choose_file(SCROLL_PGF, "Select a file:", "Vantor graphic file|*.PGF|")) return;
  vp.Num_file_format = vp.file_format.PGF;
  log(" ");
  log("file name: " + vp.current_file_name);
  lecture_fichier_pgf("PGF");
  if (vp.Lecture_ok) {
    vp.fichier_pgf = true;
    rebuild_brush();
    after_load();
  } else {
    vp.info_box = message_box("! Error reading the PGF file ! ", "Vantor message: ");
  }
  vp.fichier_pgf = vp.fichier_pgf_comm = false;
}

void view_file() {
  log("> Open a file to view:");
  std::string file = vp.scroll_name(SCROLL_VIEW);
  if (!get_open_file_name(file, "Select a file:", vp.data_directory, "All files|*.*|")) return;
  vp.scroll_name(SCROLL_VIEW) = file;
  get_name_directory(file, vp.fichier_reduit, vp.data_directory);
  const int font = rw::select_font("courier new", 10);
  const int icon = rw::load_icon("vantor_icon");
  scroll_win = rw::create_window(file, rw::SCROLL_TEXT, 0.1f, 0.1f, 0.6f, 0.6f, font, icon, file);
  rw::capture_mouse_events(scroll_win, drag_proc, rw::MOUSE_DRAG_OUT);
}

void select_files() {
  log("> Select files to plot:");
  if (vp.nb_section_to_plot == 1 && vp.file_type.multi_detector) {
    dialog_box_select_detecteurs();
    if (vp.nb_pattern_to_plot > 0) after_load();
    return;
  }
  vp.nb_item = vp.Npat + 2;
  new_dialog_box_select_files();
  if (vp.select_files) {
    modification_menus();
    dessin();
    modification_menus();
  }
  for (int p = 1; p <= vp.Npat; ++p)
    log(vp.data_file(p).name + (vp.trace_pattern(p) ? ": Y" : ": N"));
}

void print_plot() {
  log("> Print current plot");
  if (vp.Npat == 0) {
    warning_no_file();
    return;
  }
  rw::Paint ups;
  if (!rw::start_print(ups)) return;
  vp.impression = true;
  plot_patterns(ups);
  vp.impression = false;
  rw::end_print(ups);
}

}  // namespace

int scroll_window() { return scroll_win; }

bool file_command(int command) {
  switch (command) {
    case 101: open_data_file(false); return true;
    case 102: open_data_file(true); return true;
    case 103: open_profile_file(); return true;
    case 105: case 106: case 107: case 108: open_microstructure_file(command); return true;
    case 109: {
      log("> Open a XYY file:");
      // The plot is reset once the table has read: a table that does not
      // read (or a cancelled choice) leaves it, and the format and file it
      // was read from, as they were.
      const int format = vp.Num_file_format;
      const std::string file = vp.current_file_name, table = vp.file_name(FILE_NAME_XYY);
      if (!choose_file(SCROLL_XYY, "Select a XYY multicolumns  file:", "XYY file|*.XYY|")) return true;
      vp.Num_file_format = vp.file_format.XYY;
      vp.file_name(FILE_NAME_XYY) = vp.current_file_name;
      log("Multicolumns XYY file name: " + vp.current_file_name);
      lecture_fichier_xyy(true);
      if (vp.Lecture_ok) {
        vp.file_type.XYY = true;
        after_load();
      } else {
        vp.Num_file_format = format;
        vp.current_file_name = file;
        vp.file_name(FILE_NAME_XYY) = table;
      }
      return true;
    }
    case 110: open_buffer_file(); return true;
    case 111: open_plot_file(); return true;
    case 112: open_graphics_file(); return true;
    case 113: select_files(); return true;
    case 114:
      log("> Select sections:");
      dialog_box_select_sections();
      dessin();
      modification_menus();
      for (int s = 1; s <= vp.trace_section.size(); ++s)
        log("section no " + std::to_string(s) + (vp.trace_section(s) ? ": Y" : ": N"));
      return true;
    case 115: view_file(); return true;
    case 116:
      log("> Display infos about the data files:");
      display_file_infos();
      return true;
    case 117:
      if (vp.sup == 1) save_as_sup_file(vp.Npat + vp.sup);
      else if (vp.nb_pattern_to_plot == 1) save_as_sup_file(vp.num_file_on_screen);
      return true;
    case 119: save_as_multi_file(); return true;
    case 120: save_as_xyy_file(); return true;
    case 121: save_as_xy_file(); return true;
    case 122: save_as_instrm_0_file(); return true;
    case 123: save_as_single_scans(); return true;
    case 125:
      log("> Save current plot as a Vantor file: " + vp.scroll_name(SCROLL_JZX));
      save_as_jzx();
      return true;
    case 126:
      log("> Save current plot as a Vantor file: " + vp.scroll_name(SCROLL_PGF));
      save_as_pgf("save");
      return true;
    case 127:
      log("> Reset all the arrays and initialize parameters");
      save_background_points();
      save_selected_points();
      reinitialisation();
      allocate_tmp_arrays();
      return true;
    case 128:
      log("> Select and load a Vantor settings file");
      load_setting_file();
      return true;
    case 129:
      log("> Save current settings in the Vantor.set file");
      save_vantor_setup();
      return true;
    case 130: print_plot(); return true;
    case 132:
      orientation_box();
      create_postscript_file();
      return true;
    case 133:
      orientation_box();
      create_hpgl_file();
      return true;
    case 134: create_bmp_file(); return true;
    default: return false;
  }
}

bool default_command(int command) {
  if (rw::realwin_knows_command(command)) return false;
  vp.info_box = message_box("Command not yet implemented", "Vantor message: ");
  log("=> WARNING: Command not yet implemented !");
  log(" ");
  return true;
}

}  // namespace vantor

// The kit calls the dispatcher by name for every menu and toolbar command.
bool rw_control(int& command, int& /*window*/, int& /*wparam*/, int& /*lparam*/) {
  using namespace vantor;
  const int id = command;
  // A command given while a file is read is dropped: the store is half
  // written.
  if (reading_in_progress()) return true;
  struct Range {
    int first, last;
  };
  static const Range ranges[] = {{101, 134}, {201, 220}, {302, 316}, {401, 419}, {501, 512},   {601, 627},
                                 {701, 709}, {800, 820}, {901, 949}, {1001, 1009}, {1101, 1139}, {2001, 2033}};
  // Slots of the tables that no entry and no button carries.
  static const int unhandled[] = {104, 118, 124, 131, 206, 410, 1131, 2026, 2027, 2028, 2029, 2030};
  for (int u : unhandled)
    if (id == u) return default_command(id);
  for (const Range& r : ranges) {
    if (id < r.first || id > r.last) continue;
    bool handled = false;
    if (r.first == 101) handled = file_command(id);
    else if (r.first <= 501) handled = plot_command(id);
    else if (r.first <= 901) handled = calculation_command(id);
    else handled = tools_command(id);
    return handled ? true : default_command(id);
  }
  return default_command(id);
}
