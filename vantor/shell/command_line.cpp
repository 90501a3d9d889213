// The command line: a data, profile, graphics or microstructure file opened
// and plotted at once, the word "last", a buffer list, or a batch file.
#include <optional>

#include "store_setup.h"
#include "pattern_loader.h"
#include "small_routines.h"
#include "y_scales.h"
#include "start_up.h"
#include "menus_and_toolbars.h"
#include "screen_drawing.h"
#include "vantor_drawing.h"
#include "vantor_files.h"
#include "vantor_engine_runs.h"
#include "tlvr_fortran_io.h"
#include "tlvr_realwin.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace fio = tlvr::fortran_io;

namespace {

// The list read and the character test must both pass. A word such as "3.5" holds a character that
// is neither sign nor digit, so it gives nullopt, and ligne_commande then takes the word for a
// file name rather than a number.
std::optional<int> integer_word(const std::string& word) {
  fio::Runtime_Error_Kept kept;
  int v = 0;
  std::string rest;
  if (fio::read_list(word, v) != 0) return std::nullopt;
  // A word such as "12abc" is not a number.
  for (char c : adjustl(word))
    if (!(c == '+' || c == '-' || (c >= '0' && c <= '9'))) return std::nullopt;
  return v;
}

// Clearing the flag hands the start back to the main program, which then opens its ordinary
// window; callers return right after it so that nothing is plotted.
void refuse(const std::string& text, const std::string& title) {
  vp.info_box = message_box(text, title);
  vp.run_Vantor_by_command_line = false;
}

}  // namespace

// Used where the format is typed as a number. A format found from the extension does not pass
// here; its bad values are refused in lecture_fichier_cmd.
bool test_format(int format) {
  const File_Format_Record& f = vp.file_format;
  return format == f.XYY || format == f.PGF || (format >= f.first_raw && format <= f.last_raw) ||
         (format >= f.first_multi && format <= f.last_multi) || (format >= f.first_prof && format <= f.last_prof) ||
         (format >= f.first_mic && format <= f.last_mic);
}

// The text after the last dot, lowered, picks the row: "scan.XRDML" gives 13. A name without a dot
// leaves the format as the caller set it, and ligne_commande refuses that name later for its
// missing extension.
void get_numero_format(const std::string& name, int& format) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return;
  const std::string ext = l_case(adjustl(name.substr(dot + 1)));
  struct Row {
    const char* extension;
    int format;  // 0: from the settings
  };
  // The column files of format 1 under every extension the program's page
  // names for them (.xye and .xys with their sigmas, .chi of area detectors).
  static const Row rows[] = {{"xy", 1},   {"int", 1},   {"xye", 1},   {"xys", 1},   {"chi", 1},
                             {"sub", 2},   {"sim", 2},   {"dat", 0},   {"uxd", 0},
                             {"dql", 9},  {"cpi", 12},  {"udf", 13},  {"jcp", 13},  {"csv", 13},  {"xrdml", 13},
                             {"txt", 15}, {"asc", 15},  {"spc", 16},  {"he3", 52},  {"mpd", 53},  {"00", 54},
                             {"xrf", 100}, {"prf", 0},  {"pat", 103}, {"gra", 104}, {"cif", 105}, {"plg", 106},
                             {"mic", 201}, {"whp", 202}, {"ass", 203}, {"pgf", -1},  {"xyy", -2},  {"seq", -10}};
  // Kept when no row matches; being above 204, it ends in the "Erroneous format" refusal of
  // lecture_fichier_cmd.
  format = 999;
  for (const Row& r : rows) {
    if (ext != r.extension) continue;
    format = r.format;
    // The rows holding 0 get their number from the settings here. A setting that is itself 0 leads
    // to the "Undetermined format" message.
    if (ext == "dat") format = vp.my_cmd_line_default_format_dat;
    if (ext == "uxd") format = vp.my_cmd_line_default_format_uxd, vp.BAXS_file = {true, false};
    if (ext == "prf") format = vp.my_cmd_line_default_format_prf;
    if (ext == "dql") vp.BAXS_file = {false, true};
    // Four extensions share format 13, so the number alone cannot tell them apart; exactly one of
    // the four flags is raised for each. The two flags for "txt" and "asc" do the same for format
    // 15.
    if (ext == "udf") vp.PAN_file = {true, false, false, false};
    if (ext == "jcp") vp.PAN_file = {false, false, true, false};
    if (ext == "csv") vp.PAN_file = {false, true, false, false};
    if (ext == "xrdml") vp.PAN_file = {false, false, false, true};
    if (ext == "txt") vp.RIGAKU_file = {true, false};
    if (ext == "asc") vp.RIGAKU_file = {false, true};
    if (ext == "xrf") vp.file_type.XRF = true;
    return;
  }
}

// Sends the format to its reader after setting the file type flags. On a refusal stop becomes true
// and the function returns at once; a failed reading is told by vp.Lecture_ok instead, which the
// caller tests.
void lecture_fichier_cmd(int format, bool& stop) {
  if (format >= 100 && format <= 106) {
    vp.file_type.RIETVELD = true;
    vp.Num_file_format = format;
    // The order of the table is the order of the formats: 105 takes entry 5, CIF. A new format in
    // this range needs its entry here and the upper bound of the test moved with it.
    static bool Prof_Fit_Type_Record::*const kinds[7] = {
        &Prof_Fit_Type_Record::QUENDO,     &Prof_Fit_Type_Record::Pradex, &Prof_Fit_Type_Record::JANA2000_2006,
        &Prof_Fit_Type_Record::Rietan2000, &Prof_Fit_Type_Record::Debvin, &Prof_Fit_Type_Record::CIF,
        &Prof_Fit_Type_Record::XND};
    vp.prof_fit_type.*kinds[format - 100] = true;
    lecture_rietveld_file();
  } else if (format >= 201 && format <= 204) {
    vp.file_type.MIC = true;
    vp.Num_file_format = format;
    vp.click_on_ok = true;
    lecture_mic_file();
  } else if (format >= 1 && format <= 16) {
    vp.Num_file_format = format;
    if (vp.fichier_tampon) {
      bool ok = true;
      // vp.Npat itself is the counter, so it holds the number of the pattern being read while
      // lecture_fichier runs. The first failed reading ends the loop.
      for (vp.Npat = 1; ok && vp.Npat <= vp.nb_pattern_to_plot && vp.Npat <= vp.MaxCourbes; ++vp.Npat) {
        vp.current_file_name = vp.data_file(vp.Npat).path;
        lecture_fichier();
        ok = vp.Lecture_ok;
      }
      // The loop leaves the counter one too far: after three good files it stands at 4 and is put
      // back to 3. One failure drops the whole list to 0.
      vp.Npat = ok ? vp.nb_pattern_to_plot : 0;
    } else {
      lecture_fichier();
    }
  } else if (format >= 51 && format <= 58) {
    vp.Num_file_format = format;
    if (format == 57) vp.file_type.Dhf5 = true;
    lecture_fichier();
  } else if (format == -1) {
    vp.Num_file_format = format;
    lecture_fichier_pgf("PGF");
  } else if (format == -2) {
    vp.Num_file_format = format;
    lecture_fichier_xyy();
  } else if (format > 204 || format < -2) {
    refuse("! Erroneous format in command line !", "Vantor message:");
    stop = true;
    return;
  } else if (format == 0) {
    vp.info_text =
        "!! Undetermined format !! (complete the line [MY COMMAND LINE DEFAULT FORMATS] in vantor.set)";
    refuse(vp.info_text, "Vantor WARNING:");
    stop = true;
    return;
  }
  // A single pattern gets the chosen Y scale now, with "no_plot" because plot_from_cmd has not yet
  // opened the window.
  if (vp.Npat == 1) {
    vp.first_file = vp.last_file = vp.step_file = 1;
    if (vp.set_scale_Y.log) log_y_scale("no_plot");
    if (vp.set_scale_Y.sqrt) sqrt_y_scale("no_plot");
    if (vp.set_scale_Y.yq2) y_q2_scale("no_plot");
  }
}

namespace {
// Blank arguments are dropped so that they count neither as a name nor as a number; the others
// keep their text unchanged.
std::vector<std::string> argument_words(const std::vector<std::string>& arguments) {
  std::vector<std::string> words;
  for (const std::string& a : arguments)
    if (!adjustl(a).empty()) words.push_back(a);
  return words;
}
}  // namespace

// True for one word ending in ".cmd" in either case, such as "Job.CMD". A word beginning with
// "last" is excluded because ligne_commande gives that word its own meaning first. The length test
// keeps substr from starting before the text.
bool command_file_named(const std::vector<std::string>& arguments) {
  const std::vector<std::string> words = argument_words(arguments);
  if (words.size() != 1) return false;
  const std::string lowered = l_case(adjustl(words[0]));
  return lowered.rfind("last", 0) != 0 && lowered.size() >= 4 && lowered.substr(lowered.size() - 4) == ".cmd";
}

void ligne_commande(const std::vector<std::string>& arguments) {
  const std::vector<std::string> words = argument_words(arguments);
  if (words.empty()) return;
  // Set before any check, since refuse clears it again. With no words at all the function has
  // already returned and the flag is untouched.
  vp.run_Vantor_by_command_line = true;
  int format = 0;
  std::optional<int> pattern_shown;
  if (words.size() == 1) {
    // One name, a word holding blanks included; it is lowered only for the
    // tests of "last", ".cmd" and the extension, and opened as given.
    vp.current_file_name = adjustl(words[0]);
    const std::string lowered = l_case(vp.current_file_name);
    if (lowered.rfind("last", 0) == 0) {
      // "last" reopens the plot that shutdown_check saves, so it takes format -1, the same as the
      // extension "pgf".
      format = -1;
      vp.current_file_name = last_pgf_file();
      vp.data_directory = vp.vantor_path_name;
      vp.scroll_name(SCROLL_PGF) = vp.current_file_name;
    } else if (command_file_named(words)) {
      vp.run_vantor_by_command_file = true;
      // The exit status tells the calling script the outcome: 0 when the command file ran, 1 when
      // it failed.
      end_program(run_command_file(vp.current_file_name) ? 0 : 1);
    } else {
      get_numero_format(lowered, format);
    }
  } else {
    const std::optional<int> w1 = integer_word(words[0]);
    const std::optional<int> w2 = integer_word(words[1]);
    const std::optional<int> w3 = words.size() > 2 ? integer_word(words[2]) : std::nullopt;
    // The name and the format may come in either order, the pattern number only third: "scan.xy 1
    // 3" and "1 scan.xy 3" both open scan.xy as format 1 and show pattern 3. The three-number
    // forms are tried first, or the pattern number would be lost. When the first two words are
    // both numbers, the first is the file name.
    if (w2 && w3) {
      vp.current_file_name = words[0], format = *w2, pattern_shown = *w3;
    } else if (w1 && w3) {
      vp.current_file_name = words[1], format = *w1, pattern_shown = *w3;
    } else if (w2) {
      vp.current_file_name = words[0], format = *w2;
    } else if (w1) {
      vp.current_file_name = words[1], format = *w1;
    } else {
      refuse("! Problem in reading the arguments !", "Vantor message:");
      return;
    }
    if (pattern_shown) vp.num_file_on_screen = *pattern_shown;
    if (!test_format(format)) {
      refuse("! Erroneous Vantor format number !", "Vantor message:");
      return;
    }
  }
  vp.current_file_name = adjustl(vp.current_file_name);
  if (vp.current_file_name.find('.') == std::string::npos) {
    refuse("! No extension in the data file name !", "Vantor message:");
    return;
  }
  if (!file_exists(vp.current_file_name)) {
    vp.info_text = " ==> " + vp.current_file_name + " does not exist in the current directory";
    refuse(vp.info_text, "Vantor WARNING:");
    return;
  }
  // The list is read before its data files, because the loop in lecture_fichier_cmd walks
  // vp.data_file up to vp.nb_pattern_to_plot.
  if (vp.current_file_name.find(".buf") != std::string::npos) {
    vp.fichier_tampon = true;
    lecture_fichier_tampon();
    if (!vp.Lecture_ok) {
      vp.run_Vantor_by_command_line = false;
      return;
    }
  }
  bool stop = false;
  lecture_fichier_cmd(format, stop);
  // A format refused after the reading began opens the ordinary window
  // once, from the main program.
  if (stop) return;
  vp.scroll_name(SCROLL_PATTERN) = vp.current_file_name;
  vp.scroll_name(SCROLL_VIEW) = vp.current_file_name;
  // The pattern named by a third word is the one shown (the loader makes the
  // first one current).
  if (vp.Lecture_ok && pattern_shown && *pattern_shown >= 1 && *pattern_shown <= vp.Npat)
    vp.num_file_on_screen = *pattern_shown;
  plot_from_cmd(vp.Lecture_ok);
}

// Returns only after the user has closed the window, as realwin_loop runs inside it. The window
// kit is started before rw_main and the drawing, and the menus are set last, from the final state
// of the plot.
void plot_from_cmd(bool ok) {
  if (!ok) {
    vp.run_Vantor_by_command_line = false;
    return;
  }
  // The plot is the user's from here: its boxes wait for answers again.
  set_unattended(false);
  rw::initialize_realwin();
  rw_main();
  dessin();
  if (vp.prof_fit_type.CIF && vp.multi_pattern) {
    // modif_toolbar toggles, so the flag is first forced to false; the call then shows the buttons
    // whatever their state was.
    vp.PRF_buttons = false;
    modif_toolbar("prf");
    vp.multi_pat = 1;
    vp.index_prf = 1;
  } else if (vp.file_type.RIETVELD) {
    dir_prf_files();
  }
  // Cleared before modification_menus, which reads all three: entries 417 to 419, for example,
  // stay grey until a search is on.
  vp.sup = 0;
  vp.peak_search = vp.background_search = false;
  modification_menus();
  // From here the user works the plot as after an ordinary start: the
  // reading boxes, the fits' results and their plots show as they do there.
  vp.run_Vantor_by_command_line = false;
  rw::realwin_loop();
  // The command line took charge of the program: no second window opens.
  vp.run_Vantor_by_command_line = true;
}

}  // namespace vantor
