// The Calculations, Rietveld plot options, Text and External applications
// commands.
#include <filesystem>
#include <fstream>
#include <string>

#include "cw_peak_model.h"
#include "program_dialogs.h"
#include "outside_programs.h"
#include "pattern_arithmetic.h"
#include "background.h"
#include "command_dispatcher.h"
#include "smoothing_and_filters.h"
#include "peak_measures.h"
#include "wavelength_and_scaling.h"
#include "store_setup.h"
#include "pattern_loader.h"
#include "instrument_resolution.h"
#include "small_routines.h"
#include "y_scales.h"
#include "menus_and_toolbars.h"
#include "program_services.h"
#include "system_applications.h"
#include "screen_drawing.h"
#include "settings_reader.h"
#include "text_documents.h"
#include "x_space.h"
#include "mouse_modes.h"
#include "frame_dialogs.h"
#include "legend_dialogs.h"
#include "microstructure_linear_fit.h"
#include "vantor_drawing.h"
#include "vantor_files.h"
#include "vantor_engine_runs.h"
#include "tlvr_fortran_io.h"
#include "tlvr_realwin.h"
#include "single_peak_fits.h"
#include "vantor_kit.h"
#include "vantor_params.h"
#include "peak_selection.h"

namespace vantor {

namespace fio = tlvr::fortran_io;
namespace rw = tlvr::realwin;

namespace {

// ---- Calculations

// Commands 601 to 607: the curve made after the loaded patterns.
void new_curve(int command) {
  static const char* logs[] = {"> Add Y data",         "> Plot difference curve", "> Plot averaged curve", "",
                               "> Plot derivatived curve", "> Plot smoothed curve", "> Plot Fourier filtered curve"};
  log_command(logs[command - 601]);
  if (!vp.sup_file) return;
  const int plotted = vp.nb_pattern_to_plot;
  if (command == 602 && plotted != 2) return;
  if (command >= 605 && plotted != 1) return;
  switch (command) {
    case 601: addition(); break;
    case 602: soustraction(); break;
    case 603: moyenne(); break;
    case 605: calcul_derivative(); break;
    case 606:
      calcul_smoothing();
      if (!vp.click_on_ok) return;
      break;
    case 607:
      calcul_fourier_filtering();
      if (!vp.click_on_ok) return;
      break;
    default: return;
  }
  if (vp.sup != 1) return;
  if (command >= 605 && vp.Npat + 1 <= vp.trace_pattern.size()) vp.trace_pattern(vp.Npat + 1) = true;
  dessin();
  set_menu_state(113, rw::MF_ENABLED);
  set_menu_state(117, rw::MF_ENABLED);
  vp.peak_search = false;
  vp.background_search = true;
}

void multiply() {
  log_command("> Multiply X and Y data by a given coefficient");
  multiply_plotted_patterns();
}

std::string data_file_on_screen() {
  const int p = vp.num_file_on_screen;
  return p >= 1 && p <= vp.data_file.size() ? trimmed(vp.data_file(p).path) : std::string();
}

void integration_mode() {
  log_command("> Integration calculation");
  vp.create_Background = vp.quendo_calcul = vp.select_points = false;
  vp.selected_points_number = vp.quendo_selected_point = vp.BG_num = 0;
  new_status();
  vp.integration = true;
  const std::string file = data_file_on_screen();
  const std::size_t dot = file.rfind('.');
  std::string name;
  if (dot != std::string::npos) {
    name = file.substr(0, dot) + "_INT";
  } else if (vp.file_type.Dhf5) {
    const std::size_t slash = file.rfind(separator);
    name = (slash == std::string::npos ? file : file.substr(slash + 1)) + "_INT";
  } else {
    name = "jzx_integration.int";
  }
  std::ofstream out(name, std::ios::app);
  set_integration_results_file(out ? name : std::string());
  if (out) {
    out << "        Xlow       Xhigh    centroid     left BG  right BG   Integr. int.      pos. part      neg. part \n";
    log_command(name);
  }
  dessin();
}

void profile_fitting() {
  if (vp.help_files) {
    vantor_ins_text("6.9 Profile fitting", "6.10 Reload");
    if (rw::window_exists(menu_module().fenetre_principale)) rw::set_foreground(menu_module().fenetre_principale);
  }
  log_command("> Fit calculation");
  vp.trace_sigma = false;
  const int p = vp.num_file_on_screen;
  if (p >= 1 && p <= vp.PX_format.size()) cwl_fit.Inst = vp.PX_format(p);
  if (vp.Num_file_format == 100) vp.quendo_again = true;
  if (!vp.quendo_again) {
    vp.fit_file_name = data_file_on_screen();
    if (vp.file_type.Dhf5 && vp.data_file.size() >= 1) vp.fit_file_name = trimmed(vp.data_file(1).path);
  }
  if (vp.X_space == 1 || vp.X_space == 6 || vp.X_space == 7) {
    if (vp.quendo_again || vp.peak_search) {
      if (vp.data_2theta || vp.data_single_crystal) cwl_quendo_procedure();
      else tof_quendo_procedure();
      return;
    }
    vp.create_Background = vp.integration = vp.select_points = false;
    vp.selected_points_number = vp.BG_num = vp.npeak = 0;
    vp.quendo_calcul = true;
    new_status();
    set_status_text("Mouse: Left: select left background / Right: Valid & exit");
    modification_menus();
    vp.quendo_selected_point = 0;
    dessin();
    set_menu_state(125, rw::MF_GRAYED);
    return;
  }
  vp.info_box = message_box("=> Plot in 2Theta space !", "Vantor message: QUENDO not available");
  log_command(" => QUENDO not available: Plot in 2Theta space !");
}

// The text after the first ":" of a line, left-adjusted.
std::string after_colon(const std::string& line) {
  const std::size_t k = line.find(':');
  return k == std::string::npos ? std::string() : trimmed(adjustl(line.substr(k + 1)));
}

void reload_data_file() {
  log_command("> Reload data file");
  std::string name = vp.fit_file_name;
  int format = vp.fit_file_format;
  if (vp.file_type.XRF) {
    // The header of the fitting procedure's file names the data file and its
    // format on two of its first lines.
    std::ifstream in(data_file_on_screen());
    std::string line;
    for (int k = 0; k < 5 && read_line(in, line) == 0; ++k) {
      const std::string l = l_case(line);
      if (l.find("format") != std::string::npos) {
        int f = 0;
        fio::Runtime_Error_Kept kept;
        if (fio::read_list(after_colon(line), f) == 0) format = f;
      } else if (l.find("file") != std::string::npos) {
        name = after_colon(line);
      }
    }
  }
  const float a1 = vp.alpha1, a2 = vp.alpha2, ratio = vp.ratio_I;
  const int ireso = vp.IRESO, regions = vp.nb_angular_ranges, on_screen = vp.num_file_on_screen;
  const bool excluded = vp.plot_in_excluded_regions, bank = vp.file_type.multi_bank, hf5 = vp.file_type.Dhf5;
  const std::vector<float> low = vp.ALOW.data(), high = vp.AHIGH.data();
  reinitialisation();
  vp.alpha1 = a1, vp.alpha2 = a2, vp.ratio_I = ratio, vp.IRESO = ireso, vp.nb_angular_ranges = regions;
  vp.num_file_on_screen = on_screen;
  vp.plot_in_excluded_regions = excluded;
  vp.file_type.multi_bank = bank;
  vp.file_type.Dhf5 = hf5;
  if (vp.ALOW.data().size() == low.size()) vp.ALOW.data() = low, vp.AHIGH.data() = high;
  vp.Num_file_format = vp.fit_file_format = format;
  vp.fit_file_name = name;
  if (vp.IRESO != 0 && !trimmed(vp.IRF_file_name).empty()) read_irf_file("no");
  if (bank || hf5) vp.nb_angular_ranges = 0, vp.nombre_de_regions_exclues = 0;
  log_command("format   : " + std::to_string(format));
  log_command("file name: " + name);
  vp.current_file_name = name;
  lecture_fichier();
  odrin_file_features();
  if (vp.Lecture_ok) vp.sup_file = vp.Npat + 2 <= vp.MaxCourbes;
  dessin();
  modification_menus();
}

bool calculations_menu(int command) {
  switch (command) {
    case 601: case 602: case 603: case 605: case 606: case 607: new_curve(command); return true;
    case 604: multiply(); return true;
    case 608:
      log_command("> Normalization of data");
      data_normalization();
      if (vp.click_on_ok) dessin();
      return true;
    case 609:
      log_command("> Constant time normalization of data");
      constant_time_normalization();
      return true;
    case 610:
      log_command("> Centroid calculation");
      vp.centroide = true;
      dessin();
      vp.centroide = false;
      return true;
    case 611: integration_mode(); return true;
    case 612: profile_fitting(); return true;
    case 613: reload_data_file(); return true;
    case 614:
    case 615:
      log_command("> Profile fitting from a PIK file:");
      reinitialisation();
      vp.fit_from_pik = true;
      vp.fit_from_CWL_PIK = command == 614;
      vp.fit_from_TOF_PIK = command == 615;
      if (command == 614) {
        if (vp.data_2theta) cwl_quendo_procedure();
      } else {
        tof_quendo_procedure();
      }
      vp.fit_from_pik = vp.fit_from_CWL_PIK = vp.fit_from_TOF_PIK = false;
      if (vp.Npat > 0) modification_menus();
      return true;
    case 616:
      log_command("> Automatic fit of a single peak:");
      fit_single_peak_procedure("");
      return true;
    case 617: case 618: case 619: case 620: {
      static const char* logs[] = {"> Automatic fit of a cupper Kalpha doublet:",
                                   "> Automatic fit of a molybenum Kalpha doublet:",
                                   "> Automatic fit of a cobalt Kalpha doublet:", "> Automatic fit of a iron Kalpha doublet:"};
      static const char* anodes[] = {"CU", "MO", "CO", "FE"};
      log_command(logs[command - 617]);
      fit_single_peak_procedure(anodes[command - 617]);
      return true;
    }
    case 621: log_command("> Background points selection:"); background_points_selection(); return true;
    case 622: log_command("> Remove background contribution:"); remove_background_contribution(); return true;
    case 623: log_command("> FWHM calculation (Caglioti formula)"); fwhm_calculation(); return true;
    case 624:
      log_command("> IRF calculation");
      vp.IRESO = 1;
      irf_calculation();
      return true;
    case 625: log_command("> Select and read IRF file"); select_irf_file("calc"); return true;
    case 626: log_command("> Linear fit of microstructural data"); linear_fit(); return true;
    case 627:
      log_command("> Determination of the crystallinity rate of a polymer");
      crystallinity_procedure();
      return true;
    default: return false;
  }
}

// ---- Rietveld plot options

bool profile_plot_menu(int command) {
  switch (command) {
    case 701:
      log_command("> Display the Bragg reflexions");
      if (vp.liste_hkl_window != 0 && rw::window_exists(vp.liste_hkl_window)) rw::destroy_window(vp.liste_hkl_window);
      liste_hkl();
      return true;
    case 702:
      log_command("> Plot an horizontal line as Yobs-Ycalc = 0");
      vp.plot_zero_difference = !vp.plot_zero_difference;
      dessin();
      return true;
    case 703: {
      log_command("> Reload PRF file");
      rw::Paint ups;
      effacer_ecran(ups);
      vp.Npat = 0;
      vp.reload_PRF = true;
      if (vp.prof_fit_type.Pradex) vp.Num_file_format = 101;
      else if (vp.prof_fit_type.JANA2000_2006) vp.Num_file_format = 102;
      log_command("format   : " + std::to_string(vp.Num_file_format));
      log_command("file name: " + vp.current_file_name);
      lecture_rietveld_file();
      if (vp.Lecture_ok) dessin();
      return true;
    }
    case 704:
      vp.plot_in_excluded_regions = !vp.plot_in_excluded_regions;
      log_command(vp.plot_in_excluded_regions ? "> Don't plot in excluded regions" : "> Plot in excluded regions");
      dessin();
      return true;
    case 705: dialog_box_tics_positions(); return true;
    case 706:
      vp.colored_tics = !vp.colored_tics;
      dessin();
      return true;
    case 707:
      vp.plot_equiF2_line = !vp.plot_equiF2_line;
      log_command(vp.plot_equiF2_line ? "> Don't plot the y = x line" : "> Plot the y = x line");
      dessin();
      return true;
    case 708:
      log_command("> Save as PRF template");
      save_as_pgf("PRF_template");
      return true;
    case 709: {
      log_command("> Open PRF template");
      std::string file = vp.scroll_name(SCROLL_TEMPLATE);
      if (!get_open_file_name(file, "Select a PRF template file (.TPL)", vp.data_directory, "PRF template|*.TPL|"))
        return true;
      vp.scroll_name(SCROLL_TEMPLATE) = file;
      vp.current_file_name = file;
      get_name_directory(file, vp.fichier_reduit, vp.data_directory);
      log_command(" PRF template file: " + file);
      lecture_fichier_pgf("TPL");
      if (vp.set_scale_Y.sqrt) sqrt_y_scale("plot");
      else if (vp.set_scale_Y.log) log_y_scale("plot");
      if (vp.Lecture_ok) dessin();
      return true;
    }
    default: return false;
  }
}

// ---- Text menu

void reflexion_texts() {
  if (vp.file_type.XRF || vp.peak_search || vp.reflexion_file) {
    int first = 0;
    for (int p = 1; p <= vp.Npat && p <= vp.trace_pattern.size(); ++p)
      if (vp.trace_pattern(p)) {
        first = p;
        break;
      }
    const int p = vp.nb_pattern_to_plot == 1 ? vp.num_file_on_screen : first;
    const float lambda = p >= 1 && p <= vp.longueur_d_onde.size() ? vp.longueur_d_onde(p) : 0.0f;
    if (lambda > vp.eps && vp.X_space == 1) reflexion_text_dialog_box_2t_d();
    else reflexion_text_dialog_box1();
  } else if (vp.file_type.RIETVELD) {
    vp.nb_item = 4 * vp.NPHASE + 3;
    reflexion_text_dialog_box3();
  } else if (vp.file_type.MIC) {
    vp.NPHASE = 1;
    vp.nb_item = 4 * vp.NPHASE + 3;
    if (vp.hkl_indices) reflexion_text_dialog_box3();
    else reflexion_text_dialog_box1();
    vp.NPHASE = 0;
  }
}

int* text_colour(int command) {
  switch (command) {
    case 807: return &vp.legend_main.color;
    case 808: return &vp.legend_X.color;
    case 809: return &vp.legend_Y.color;
    case 810: return &vp.grad_X.color;
    case 811: return &vp.grad_Y.color;
    default: return &vp.indices_hkl.color;
  }
}

int* text_font(int command) {
  switch (command) {
    case 813: return &vp.legend_main.font;
    case 814: return &vp.legend_X.font;
    case 815: return &vp.legend_Y.font;
    case 816: return &vp.grad_X.font;
    case 817: return &vp.grad_Y.font;
    case 818: return &vp.legend_filename.font;
    default: return &vp.indices_hkl.font;
  }
}

bool text_menu(int command) {
  static const char* colour_logs[] = {" > Select main legend color: ", " > Select X legend color: ",
                                      " > Select Y legend color: ", " > Select X graduations color: ",
                                      " > Select Y graduations color: ", " > Select (hkl) indices color: "};
  static const char* colour_titles[] = {"Select color for main legend text:", "Select color for X legend text:",
                                        "Select color for Y legend text:", "Select color for X graduations text:",
                                        "Select color forY graduations text:", "Select color for (hkl) indices:"};
  static const char* font_logs[] = {" > Select main legend font: ", " > Select X legend font: ",
                                    " > Select Y legend font: ",     " > Select X graduations font: ",
                                    " > Select Y graduations font: ", " > Select file name font: ",
                                    " > Select (hkl) indices font: "};
  static const char* font_titles[] = {"Select a font for the title:",       "Select a font for X legend text:",
                                      "Select a font for the Y legende text:", "Select a font for X graduations: ",
                                      "Select a font for Y gradutions: ",   "Select a font for file names: ",
                                      "Select a font for (hkl) indices:"};
  switch (command) {
    case 800: open_reflections_file(); return true;
    case 801: reflexion_texts(); return true;
    case 802:
      log_command("> Display the reflexions list");
      if (vp.reflexions_list_window != 0 && rw::window_exists(vp.reflexions_list_window))
        rw::destroy_window(vp.reflexions_list_window);
      display_liste_reflexions();
      return true;
    case 803:
      vp.legend_filename.write = !vp.legend_filename.write;
      vp.legend_PRF_filename.write = vp.legend_filename.write;
      log_command(vp.legend_filename.write ? "> Write files names on screen" : "> Don't write files names on screen");
      set_menu_state(803, vp.legend_filename.write ? rw::MF_CHECKED : rw::MF_ENABLED);
      dessin();
      return true;
    case 804:
      log_command(" Enter X, Y, main legends");
      dialog_box_legende();
      if (vp.change_legende) dessin();
      return true;
    case 805:
      log_command("> Write or not graduations: ");
      dialog_box_write_grad();
      log_command(vp.grad_X.write ? " . on X axis: Y" : " . on X axis: N");
      log_command(vp.grad_Y.write ? " . on Y axis: Y" : " . on Y axis: N");
      return true;
    case 806:
      vp.write_neg_grad = !vp.write_neg_grad;
      log_command(vp.write_neg_grad ? "> Write Y negative graduations" : "> Don't write Y negative graduations");
      dessin();
      return true;
    case 807: case 808: case 809: case 810: case 811: case 812: {
      const int k = command - 807;
      int* colour = text_colour(command);
      const int chosen = rw::choose_color(*colour, kit_text(colour_titles[k]));
      if (chosen < 0) {
        if (k == 0) log_command("> Select main legend color: ");
        return true;
      }
      *colour = chosen;
      vp.selected_color = chosen;
      dessin();
      log_command(colour_logs[k] + std::to_string(chosen));
      return true;
    }
    case 813: case 814: case 815: case 816: case 817: case 818: case 819: {
      const int k = command - 813;
      const int chosen = rw::choose_font(*text_font(command), kit_text(font_titles[k]));
      if (chosen == 0) return true;
      *text_font(command) = chosen;
      vp.selected_font = chosen;
      if (command == 814) vp.modif_font = true;
      log_command(font_logs[k] + std::to_string(chosen));
      dessin();
      return true;
    }
    case 820:
      log_command(" > Change X_axis, Y_axis, main legend positions and rotation values: ");
      select_legends_positions();
      if (vp.click_on_ok) dessin();
      return true;
    default: return false;
  }
}

// ---- External applications

bool external_menu(int command) {
  static const char* ordinals[] = {"1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th", "9th", "10th", "11th", "12th"};
  switch (command) {
    case 901: log_command(" Open a DOS window: "); open_dos_window(); return true;
    case 902:
      log_command(" Run Windows Explorer in the current directory");
      // The desktop's standard opener shows the folder.
      rw::spawn({"xdg-open", trimmed(vp.data_directory)});
      return true;
    case 903: log_command(" Select and edit a file"); edit_file("*.*"); return true;
    case 904: log_command("> Select and edit a PCR file"); edit_file("*.pcr"); return true;
    case 905: log_command("> Select and edit a PIK file"); edit_file("*.pik"); return true;
    case 906: log_command("> Select and edit a DIC file"); edit_file("*.dic"); return true;
    case 907: log_command("> Select and edit a TREOR file"); edit_file("*.inp"); return true;
    case 908: log_command("> Select and edit a ITO file"); edit_file("*.ito"); return true;
    case 909: log_command("> Select and edit a SAT file"); edit_file("*.sat"); return true;
    case 910: case 911: case 912: case 913: {
      const int n = command - 909;
      const std::string kind = n <= vp.user_file_extension.size()
                                   ? trimmed(vp.user_file_extension(n)) + " " + trimmed(vp.user_file_name(n))
                                   : std::string();
      log_command("> Select and edit a " + kind);
      edit_user_file(n);
      return true;
    }
    case 914: log_command("> Edit the Vantor.set file"); edit_vantor_set(); return true;
    case 915:
      log_command("> Edit the WDICVOL04.ini file");
      if (!trimmed(vp.wdicvol04_file_setup).empty()) edition_fichier(vp.wdicvol04_file_setup);
      return true;
    case 916:
      log_command("> Edit the WTREOR90.ini file");
      if (!trimmed(vp.wtreor90_file_setup).empty()) edition_fichier(vp.wtreor90_file_setup);
      return true;
    case 917: {
      log_command("> Run Rietveld Pradex program");
      const std::string name = vp.file_name(1), directory = vp.data_directory;
      const bool history = vp.PCR_history;
      reinitialisation();
      vp.file_name(1) = name, vp.data_directory = directory, vp.PCR_history = history;
      run_pradex();
      return true;
    }
    case 918: {
      log_command("> Run Pradex (console version) in sequential mode");
      const Seq_Series_Kept kept = Seq_Series_Kept::take();
      reinitialisation();
      kept.give_back();
      run_px_seq();
      return true;
    }
    case 919:
      log_command("> Display refined parameters after Pradex sequential mode");
      if (!vp.file_type.PXSEQ_SEQ) reinitialisation();
      select_pxseq_file("seq");
      return true;
    case 920:
      log_command("> Display hkl features from sequential refinement with Pradex");
      select_pxseq_file("hkl");
      return true;
    case 921:
      log_command("> Display interatomic distances from sequential refinement with Pradex");
      select_pxseq_file("dis");
      return true;
    case 922:
      log_command("> Display microstructural parameters from sequential refinement with Pradex");
      select_pxseq_file("mic");
      return true;
    case 923: log_command("> Run DICVOL program"); calcul_dicvol(); return true;
    case 924: log_command("> Run TREOR program"); calcul_treor(); return true;
    case 925: log_command("> Run ITO program"); calcul_ito(); return true;
    case 926: log_command("> Run SuperCell program"); calcul_supercell(); return true;
    case 927: {
      log_command("> Run Morvet program");
      // A blank directory starts the program by its name.
      const std::string directory = trimmed(vp.vantor_path_name);
      start_suite_program(directory.empty() ? trimmed(vp.morvet) : directory + separator + trimmed(vp.morvet));
      return true;
    }
    case 928: log_command("> Run GKelvra program"); start_suite_program(trimmed(vp.gkelvra)); return true;
    case 929: log_command("> Run Gorvex program"); start_suite_program(trimmed(vp.gorvex)); return true;
    case 942: log_command("> Run selected EXE program."); select_exe_file_to_run("exe"); return true;
    case 943:
      log_command("> Define applications for Vantor.");
      define_system_applications();
      if (vp.click_on_ok) save_vantor_setup();
      return true;
    case 944: log_command("> Run PDF viewer."); run_viewer("PDF"); return true;
    case 945: log_command("> Run PostScript viewer."); run_viewer("POSTSCRIPT"); return true;
    case 946: log_command("> Run Bitmap viewer."); run_viewer("BITMAP"); return true;
    case 947: log_command("> Run HGL viewer."); run_viewer("HGL"); return true;
    case 948: log_command("> Run CIF viewer."); run_viewer("CIF"); return true;
    case 949: log_command("> Run the Windows calculator."); start_calculator(); return true;
    default:
      if (command >= 930 && command <= 941) {
        const int n = command - 929;
        log_command(std::string("> Run ") + ordinals[n - 1] + " program defined by the user: " +
                    trimmed(vp.user_progr_name(n)));
        run_progr(n);
        return true;
      }
      return false;
  }
}

}  // namespace

bool calculation_command(int command) {
  if (command >= 601 && command <= 627) return calculations_menu(command);
  if (command >= 701 && command <= 709) return profile_plot_menu(command);
  if (command >= 800 && command <= 820) return text_menu(command);
  if (command >= 901 && command <= 949) return external_menu(command);
  return false;
}

}  // namespace vantor
