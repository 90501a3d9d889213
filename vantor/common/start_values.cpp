// Start values, working drawing features, installation paths, the full
// reset and the run kinds of outside programs.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "cw_peak_model.h"
#include "store_setup.h"
#include "small_routines.h"
#include "menus_and_toolbars.h"
#include "settings_reader.h"
#include "tlvr_fortran_io.h"
#include "tlvr_realwin.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace fio = tlvr::fortran_io;
namespace rw = tlvr::realwin;

namespace {

// getenv gives a null pointer for a variable that is not set, and a std::string may not be built
// from one, so that case becomes an empty text. Trailing blanks go too. An unset, an empty and an
// all-blank variable therefore look alike to the callers, which test only for empty.
std::string environment(const char* name) {
  const char* v = std::getenv(name);
  return v ? trimmed(v) : std::string();
}

// A directory without one final separator.
std::string without_final_separator(std::string directory) {
  // One separator at most is dropped, as the callers add their own before a file name. A directory
  // that is the separator alone becomes empty, and joining then gives it back.
  if (!directory.empty() && directory.back() == separator) directory.pop_back();
  return directory;
}

// The error_code form keeps a vanished or unreadable directory from throwing: the path comes back
// empty and the result is the separator alone. The text ends with a separator in either case, so a
// file name can be appended directly.
std::string current_directory() {
  std::error_code ec;
  std::string d = std::filesystem::current_path(ec).string();
  if (d.empty() || d.back() != separator) d += separator;
  return d;
}

}  // namespace

// Puts the shared record vp back to its start values, section by section. The arrays have to be
// allocated first, since the fills and loops below work on the elements they find. It must also
// run before read_vantor_set and definition_couleurs, as in reinitialisation, or it would wipe
// what those put in the same fields.
void init_param() {
  Vantor_Params& v = vp;
  // 1. Installation directories from the environment.
  v.pradex_path_name = environment("PRADEX");
  if (!v.pradex_path_name.empty()) {
    v.pradex_getenv = true;
    v.pradex_path_name = without_final_separator(v.pradex_path_name);
    v.pradex_dir = v.pradex_path_name + separator + "pradex.dir";
  } else {
    v.pradex_getenv = false;
  }
  v.vantor_path_name = environment("VANTOR");
  if (!v.vantor_path_name.empty()) {
    v.vantor_getenv = true;
    v.vantor_path_name = without_final_separator(v.vantor_path_name);
    // With an installation directory the log goes there; otherwise the bare name below makes it a
    // file of the current directory.
    v.log_file_name = v.vantor_path_name + separator + "vantor.log";
  } else {
    v.vantor_path_name.clear();
    v.vantor_getenv = false;
    v.log_file_name = "vantor.log";
  }
  // 2. Sequential plots and scales.
  v.PXSEQ.first = v.PXSEQ.second = 0;
  v.SEQ_dis.first = v.SEQ_dis.second = 0;
  v.set_scale_Y = Y_Scale_Record{};
  v.scale_Y = Y_Scale_Record{};
  // 3. Run state and counters.
  v.run_Vantor_by_command_line = v.run_vantor_by_command_file = false;
  v.THmin = v.THmax = v.step = v.Theta_ini = v.Theta_fin = v.Theta_step = 0.0f;
  v.npts = v.npts_IRF = v.compteur = v.selected_BANK = 0;
  v.nb_det_moy = 1.0f;
  v.eps = 1.0e-6f;
  v.click_on_tic = v.click_on_background_point = v.click_on_point = v.orientation_paysage = v.impression = false;
  // 4. Patterns on screen.
  v.X_space = 1;
  v.Npat = v.nb_pattern_to_plot = v.num_file_on_screen = v.special_pat = v.sup = 0;
  v.sup_file = false;
  v.sup_comment.clear();
  v.trace_sigma = false;
  // 5. Last file names: all but the second.
  for (int i = 1; i <= 10; ++i)
    if (i != 2) v.file_name(i).clear();
  // 6. Sequential series.
  v.SEQ_file_order = false;
  v.SEQ_first_numor = v.SEQ_last_numor = -1;
  v.SEQ_dat_code.clear();
  v.SEQ_dat_file.clear();
  v.SEQ_hkl_file.clear();
  v.SEQ_dis_file.clear();
  v.SEQ_dat_extension.clear();
  v.SEQ_first_datafile.clear();
  v.SEQ_last_datafile.clear();
  v.SEQ_script_file.clear();
  v.SEQ_nb_datafile = 0;
  v.SEQ_create_script = v.SEQ_run_PX = v.SEQ_skip_background = true;
  v.PXSEQ.text = "intensity";
  for (auto& e : v.SEQ_dis.entries) e = {};
  // 7. Format constants.
  v.file_format = File_Format_Record{};
  v.MIC_format = {201, 202, 203, 204};
  v.BAXS_file = v.RIGAKU_file = v.MIC_type = Two_Kinds_Record{};
  v.PAN_file = PAN_File_Record{};
  v.prof_fit_type = Prof_Fit_Type_Record{};
  {
    // The fresh record assigned next would clear multi_scans with the rest, so its value is
    // carried around the assignment.
    const bool kept = v.file_type.multi_scans;  // the eighth keeps its value
    v.file_type = File_Type_Record{};
    v.file_type.multi_scans = kept;
  }
  v.SEQ_temp_file.clear();
  v.Num_file_format = 1;
  v.PROF_format_selected = 0;
  v.XND_hkl_exist = false;
  // 8. Cell.
  v.unit_cell = Unit_Cell_Record{};
  // 9. Reading state.
  v.selected_tics_file = 0;
  v.format_correct = false;
  v.nb_section_to_plot = v.num_section_to_plot = 0;
  v.Lecture_ok = v.tout_est_ok = false;
  v.fichier_tampon = v.fichier_jzx = v.fichier_pgf = v.fichier_pgf_comm = false;
  v.PX_Xtal = v.sintheta_plot = v.F2calc_F2obs_plot = v.Flipping_ratio_plot = v.PRF_Gr = v.hkl_indices =
      v.WHP_plot = v.ASS_plot = false;
  // Two-theta is the kind of abscissa assumed until a file says otherwise; the flags of the other
  // kinds are cleared on the next line so that just one is set.
  v.data_2theta = true;
  v.data_tof = v.data_energy = v.data_single_crystal = v.caglioti_IRF = v.NPROF7_IRF = false;
  v.gsas_type = 0;
  v.uxd_type = v.data_CPS = v.sort_X_values = v.multi_pattern = false;
  v.multi_NPAT = v.multi_pat = 0;
  v.multi_prf_in_folder = false;
  v.nb_prf_in_folder = v.index_prf = v.PX_PRF_format = 0;
  v.plot_in_positive_order = true;
  v.nb_item = v.tmp_nb_item = v.temp_nb_item = v.nb_item_multi = v.nb_item_fit = 0;
  v.nb_iter = 1;
  // 10. Per-pattern scales and offsets.
  v.coef_mult_X.fill(1.0f);
  // Factors start at 1 and offsets at 0, the values that leave a point unchanged. The total_
  // arrays start the same way, so they agree with the single steps.
  v.coef_mult_Y.fill(1.0f);
  v.total_coef_mult_X.fill(1.0f);
  v.total_coef_mult_Y.fill(1.0f);
  v.common_offset_X = 0.0f;
  v.offset_X.fill(0.0f);
  v.offset_Y.fill(0.0f);
  v.total_offset_X.fill(0.0f);
  v.total_offset_Y.fill(0.0f);
  // 11. Shifts.
  v.tics_space = {20.0f, 1.0f};
  v.shift_x = v.shift_y = v.total_shift_x = v.total_shift_y = 0.0f;
  v.shift_X_input = v.shift_Y_input = false;
  v.prf_diff_shift = 0.1875f;
  v.X_line_value = v.Y_line_value = 0.0f;
  // 12. Ranges: 1.0e9 no minimum yet, -1.0e9 no maximum yet.
  v.Xmini = v.Ymini = v.zoom_Xmin = v.zoom_Ymin = v.user_zoom_xmin = v.user_zoom_ymin = v.Yobs_mini = 1.0e9f;
  // The limits start inverted so that the first value compared replaces both: 25 is below 1.0e9
  // and above -1.0e9, and becomes minimum and maximum at once. Until then the minimum is greater
  // than the maximum.
  v.Xmaxi = v.Ymaxi = v.zoom_Xmax = v.zoom_Ymax = v.max_sigY = v.user_zoom_xmax = v.user_zoom_ymax = v.Yobs_maxi =
      -1.0e9f;
  v.Y_delta = 0.0f;
  v.delta_x = v.delta_y = v.X_range = v.Y_range = -1.0f;
  // 13. Display state.
  v.plot_3D_lines_step = 0;
  v.common_color = 0;
  v.common_pen_width = 1;
  v.modif_curseur = v.powder_toolbar_enabled = v.hkl_buttons = v.PRF_buttons = v.dist_buttons = false;
  v.current_file_name.clear();
  v.PRF_reduit.clear();
  v.fichier_reduit.clear();
  v.fit_file_name.clear();
  v.fit_file_format = 0;
  v.fit_file_pending = false;
  // Indices run from 1 here, as in the pattern arrays. The SCROLL_KEPT entry goes through a reset
  // unchanged.
  for (int i = 1; i <= SCROLL_NAMES; ++i)
    if (i != SCROLL_KEPT) v.scroll_name(i).clear();
  // 14. Peak tools and the fitting procedure.
  v.create_Background = false;
  v.BG_num = 0;
  v.calcul_crystallinity_rate = v.select_points = false;
  v.selected_points_number = v.quendo_selected_point = v.npeak = 0;
  v.integration = v.quendo_calcul = v.quendo_again = v.add_peaks = v.remove_peaks = v.load_irf_file =
      v.peak_search = v.auto_peak_search = v.background_search = v.auto_background_search = v.fit_from_pik =
          v.fit_from_CWL_PIK = v.fit_from_TOF_PIK = false;
  v.plot_fit = true;
  v.create_IRF_file = v.IPC_file_exist = v.create_IRF_file_previous_run = false;
  v.peak_search_jobtyp = 1;
  // 15. Every pattern.
  for (int i = 1; i <= v.MaxCourbes && i <= v.data_file.size(); ++i) {
    // The loop stops at the size of data_file as well as at MaxCourbes, so a raised limit cannot
    // index past what was allocated. The other arrays written here rely on the same bound:
    // allocate_arrays gives them the length of data_file, and that has to stay so.
    v.data_file(i) = Data_File_Features_Type{};
    v.MIC_Format_Fichier(i) = 0;
    v.PX_format(i) = -99;
    v.nombre_de_points(i) = 0;
    v.my_diffracto(i) = 0;
    v.Moniteur(i) = v.step_size(i) = v.longueur_d_onde(i) = v.p1(i) = v.temperature(i) = 0.0f;
    // The same inverted start as the overall ranges above, kept for each pattern.
    v.Xmin(i) = 1.0e9f;
    v.Xmax(i) = -1.0e9f;
    v.Ymin(i) = 1.0e9f;
    v.Ymax(i) = -1.0e9f;
    v.trace_pattern(i) = true;
  }
  // 16. Sections.
  v.trace_section.fill(true);
  // 17. Text records.
  v.indices_hkl.write = false;
  v.legend_filename.write = true;
  v.grad_X.write = v.grad_Y.write = true;
  // 18. Plot switches.
  v.zoom = v.focus = v.mouse_zoom_rect = v.wl = v.coef_p1 = v.multiply = false;
  v.grad_auto_X = v.grad_auto_Y = v.auto_Xmin = v.auto_Xmax = v.auto_Ymin = v.auto_Ymax = v.auto_first_grad_X =
      v.auto_first_grad_Y = v.auto_last_grad_X = v.auto_last_grad_Y = true;
  v.X_line_down = v.X_line_up = v.Y_line_left = v.Y_line_right = true;
  v.save_as_PRN = v.change_wl = v.reload_PRF = v.plot_in_excluded_regions = false;
  v.plot_equiF2_line = true;
  v.plot_linear_fit = false;
  v.hidden_part = true;
  v.plot_3D_lines = v.plot_zero_difference = v.write_position = v.reflexion_file = v.same_for_all =
      v.change_legende = v.draw_vert_line = v.draw_horiz_line = v.modif_pattern_color = v.modif_pattern_marker =
          v.modif_pattern_style = v.modif_pattern_pen_width = v.modif_font = v.centroide = v.stop_VOVudaz = false;
  // 19. Legends and axis texts (Latin-1: "\xC5" is the angstrom, "\xB0" the degree).
  v.legend_X.text.clear();
  v.legend_Y.text.clear();
  v.legend_main.text.clear();
  v.legend_buf_text.clear();
  v.jzx_legende.clear();
  v.legend_2theta = "2 Theta (deg.)";
  v.legend_tof = "t.o.f. (microsec.)";
  v.legend_energy = "Energy (Kev)";
  // A hexadecimal escape takes in every hexadecimal digit that follows it. The "-" or ")" after
  // the code ends it in these texts; a digit or a letter from a to f placed there would be read as
  // part of the character.
  v.legend_q = "Q (\xC5-1)";
  v.legend_d = "d (\xC5)";
  v.legend_stl = "sinTheta / lambda (\xC5-1)";
  v.legend_s = "s=1/d (\xC5-1)";
  v.legend_F2obs = "F2obs";
  v.legend_F2calc = "F2calc";
  v.legend_ref_numor = "reflection number";
  v.legend_file_order = "File order";
  v.legend_ext_parameter = "External parameter";
  v.legend_phi = "Phi (deg.)";
  v.legend_omega = "Omega (deg.)";
  v.legend_neutron = "Neutrons count (a.u.)";
  v.legend_intensity = "Intensity (arb. units)";
  v.legend_bragg_position = "Bragg position";
  v.legend_fwhm = "FWHM (\xB0)";
  v.legend_distance = "distance (\xC5)";
  v.legend_size = "size (\xC5)";
  v.legend_strain = "strain (%% x10000)";
  v.legend_flipping_ratio = "Flipping ratio I+/I-";
  v.PDF_X_legend = "Distance (r) (\xC5)";
  v.PDF_Y_legend = "G(r) * 1000";
  v.WHP_X_legende = "d* (A-1)";
  v.WHP_Y_legende = "Beta* x1000 (A-1)";
  v.ASS_X_legende = "beta* / d*2 (A)";
  v.ASS_Y_legende = "(beta* / d*)2 ";
  v.experiment_date.clear();
  v.RGB_color.clear();
  // 20.
  v.rouge = v.vert = v.bleu = 0;
  v.GLB1 = v.GLB8 = v.GLB9 = 0.0f;
  v.NPHASE = v.nombre_de_regions_exclues = v.nb_angular_ranges = 0;
  v.PRF_decalage_difference = 0.0f;
  // 21. Reflection marks.
  v.H_ref.fill(H_Ref_Type{});
  // 22. K-alpha wavelengths.
  v.wave_fe_Ka = {1.93608f, 1.94002f};
  // Each pair holds the K-alpha1 line first and the slightly longer K-alpha2 line second, in
  // angstroms.
  v.wave_co_Ka = {1.78892f, 1.79285f};
  v.wave_mo_Ka = {0.70926f, 0.71354f};
  v.wave_cu_Ka = {1.540598f, 1.54439f};
  // 23. Excluded regions 1 to 30.
  for (int k = 1; k <= 30 && k <= v.ALOW.size(); ++k) v.ALOW(k) = v.AHIGH(k) = 0.0f;
  // The premier_point/dernier_point pair belongs to one redraw.
  v.premier_point = v.dernier_point = 0;
}

// Copies the drawing features held in the set_ arrays into the working arrays, so the working ones
// can change without touching the settings. It has to follow both the allocation of the arrays and
// the reading of the settings file.
void definition_couleurs() {
  for (int i = 1; i <= vp.MaxCourbes && i <= vp.pattern.size(); ++i) {
    vp.pattern(i) = vp.set_pattern(i);
    vp.MIC_pattern(i) = vp.set_MIC_pattern(i);
  }
  // The profile curves have fixed counts, four and five, whatever MaxCourbes is; allocate_arrays
  // makes these arrays at least that long.
  for (int i = 1; i <= 4 && i <= vp.PRF_pattern.size(); ++i) vp.PRF_pattern(i) = vp.set_PRF_pattern(i);
  for (int i = 1; i <= 5 && i <= vp.XRF_pattern.size(); ++i) vp.XRF_pattern(i) = vp.set_XRF_pattern(i);
}

// Finds the directories and the settings file, then reads the array limits from it; nothing is
// allocated here. The order matters: the environment gives the installation directory, its
// vantor.dir gives the data directory, these two give the settings file, and get_dimensions_arrays
// needs that file's name.
void read_dimensions() {
  Vantor_Params& v = vp;
  v.pradex_path_name = environment("PRADEX");
  if (!v.pradex_path_name.empty()) {
    v.pradex_getenv = true;
    v.pradex_path_name = without_final_separator(v.pradex_path_name);
    v.pradex_dir = v.pradex_path_name + separator + "pradex.dir";
  } else {
    v.pradex_getenv = false;
  }
  v.vantor_path_name = environment("VANTOR");
  if (!v.vantor_path_name.empty()) {
    v.vantor_getenv = true;
    v.vantor_path_name = without_final_separator(v.vantor_path_name);
  } else if (v.pradex_getenv) {
    // With PRADEX alone set, its directory serves for both, and vantor_getenv is raised so that
    // the searches below use it.
    v.vantor_path_name = v.pradex_path_name;
    v.vantor_getenv = true;
  } else {
    v.vantor_path_name.clear();
    v.vantor_getenv = false;
    // This is a warning and not an end: the start goes on with the current directory and the
    // default names.
    message_box(" The VANTOR/PRADEX environment variable has not been set or activated (Close Vantor and re-open "
                "it / Close your Windows and re-open it)",
                "Vantor message:");
  }
  // A bare name, so a file of the current directory, unless vantor.dir or the installation
  // directory gives a fuller one below.
  v.vantor_file_setup = "vantor.set";
  // The current directory stands for the drive root of the program's older
  // home, which does not exist here.
  v.data_directory = current_directory();
  if (v.vantor_getenv) {
    v.vantor_dir = v.vantor_path_name + separator + "vantor.dir";
    if (file_exists(v.vantor_dir)) {
      std::error_code ec;
      std::ifstream in;
      // On some systems a file stream opens a directory without complaint and fails only when
      // read. Leaving the stream closed in that case sends a directory named vantor.dir to the
      // same message as a file that cannot be opened.
      if (!std::filesystem::is_directory(v.vantor_dir, ec)) in.open(v.vantor_dir);
      if (!in.is_open()) {
        message_box(" Vantor.dir file can not be open: please check the file properties !!", "Vantor message:");
        // A start that cannot go on is not a success.
        end_program(1);
      }
      std::string line;
      // Only the first line matters here; reinitialisation may write two more after it. An empty
      // file leaves the current directory in place.
      if (read_line(in, line, 132) == 0) v.data_directory = adjustl(line);
      // Nothing is put between the two parts, so the directory stored in vantor.dir has to end
      // with its separator: "/data/run1/" gives "/data/run1/vantor.set".
      v.vantor_file_setup = v.data_directory + "vantor.set";
      v.wdicvol04_file_setup = v.data_directory + "wdicvol04.ini";
      v.wtreor90_file_setup = v.data_directory + "wtreor90.ini";
    }
  }
  // The data directory's settings file has priority and the installation's is the fallback. The
  // fallback is not tested for existence, because get_dimensions_arrays takes its defaults when
  // there is no file.
  if (!file_exists(v.vantor_file_setup) && v.vantor_getenv)
    v.vantor_file_setup = v.vantor_path_name + separator + "vantor.set";
  // A name never set above is empty, and file_exists says false for it, so it takes this path too.
  // Without an installation directory the name ends up empty.
  if (!file_exists(v.wdicvol04_file_setup))
    v.wdicvol04_file_setup = v.vantor_getenv ? v.vantor_path_name + separator + "wdicvol04.ini" : "";
  if (!file_exists(v.wtreor90_file_setup))
    v.wtreor90_file_setup = v.vantor_getenv ? v.vantor_path_name + separator + "wtreor90.ini" : "";
  // This can change data_directory, but the settings names were built before it and keep pointing
  // to the earlier choice.
  if (v.follow_tpx_folder) get_tpx_working_directory();
  get_dimensions_arrays();
}

// Takes the data directory from the first "LastDirectory =" line of tpx.set. If the file cannot be
// opened or has no such line, data_directory keeps its value.
void get_tpx_working_directory() {
  // The toolbar's settings file is read directly (no list of the running
  // programs is asked for: its line is the same whether the toolbar runs).
  std::ifstream in(vp.pradex_path_name + separator + "tpx.set");
  if (!in) return;
  std::string line;
  while (read_line(in, line, 256) == 0) {
    // Left-aligning puts the key in the first column, which the fixed cut below needs.
    // "LastDirectory =" is 15 characters long, so from "  LastDirectory = /data/" the part after
    // the sign is " /data/", and aligning that gives "/data/".
    line = adjustl(line);
    if (line.find("LastDirectory =") == std::string::npos) continue;
    // The directory read as text from the 16th column on.
    vp.data_directory = line.size() > 15 ? adjustl(line.substr(15)) : std::string();
    // The first matching line decides, even when nothing follows its "=" and the directory becomes
    // empty.
    return;
  }
}

// Starts the session afresh without leaving the program: closes the secondary windows, saves the
// session, renews the arrays, reloads the settings, then redraws the bars and menus. The settings
// file name found by read_dimensions is used again, so limits edited in that file since the start
// take effect here.
void reinitialisation() {
  Vantor_Params& v = vp;
  // Pointers and not values are listed, so each handle is read when its turn comes, after the
  // earlier windows have been destroyed.
  int* const windows[] = {&v.Vantor_ins_window,      &v.Vantor_news_window,   &v.Pradex_ins_window,
                          &v.Pradex_news_window,     &v.centroide_window,     &v.integration_window,
                          &v.liste_hkl_window,       &v.hkl_info_window,      &v.reflexions_list_window,
                          &v.quendo_window,          &v.quendo_text_window,   &v.quendo_chi2_window,
                          &v.background_points_window, &v.selected_points_window, &v.peaks_window,
                          &v.background_window,      &v.xrf_info_window,      &v.file_infos_window,
                          &v.sg_infos_window,        &v.sg_infos_output_window, &v.mw_window,
                          &v.linear_fit_window,      &v.IRF_IRESO_window,     &v.CTN_window,
                          &v.reading_data_box,       &v.tmp_window,           &v.tmp_window_2};
  for (int* w : windows)
    if (*w != 0 && rw::window_exists(*w)) rw::destroy_window(*w);
  if (rw::window_exists(menu_module().fenetre_principale)) rw::release_mouse_events(menu_module().fenetre_principale);
  if (!trimmed(v.data_directory).empty() && !trimmed(v.vantor_path_name).empty()) {
    // Opening the stream empties the old file. This must come before init_param, which sets the
    // installation path anew and puts Num_file_format back to 1.
    std::ofstream out(v.vantor_path_name + separator + "vantor.dir");
    if (out) {
      // The first line is the one read_dimensions reads at the next start. The view file name and
      // its format, 4 columns wide, follow only when there is such a name.
      out << trimmed(v.data_directory) << '\n';
      if (!trimmed(v.scroll_name(SCROLL_VIEW)).empty())
        out << trimmed(v.scroll_name(SCROLL_VIEW)) << '\n' << fio::fmt("(I4)", v.Num_file_format) << '\n';
    }
  }
  rw::Paint ups;
  effacer_ecran(ups);
  cw_diffraction_pv::reset_fitting_parameters();
  // The old arrays go first, then the limits are read, and only then are new arrays made to those
  // limits. Reading the limits after allocating would leave MaxCourbes and the array lengths in
  // disagreement.
  deallocate_arrays();
  get_dimensions_arrays();
  allocate_arrays();
  init_param();
  bool report_irf = false;
  read_vantor_set(report_irf);
  // Comes after read_vantor_set because it copies the set_ features, which the allocation above
  // has just renewed.
  definition_couleurs();
  general_status_bar();
  // The main window is tested before each use, so the reset can also run while it does not exist.
  // Only the first nb_status_in_status_bar entries are handed over.
  if (rw::window_exists(menu_module().fenetre_principale))
    rw::set_status_bar(menu_module().fenetre_principale,
                       std::span(menu_module().status_bar).first(menu_module().nb_status_in_status_bar));
  redefinition_menus();
  if (rw::window_exists(menu_module().fenetre_principale)) {
    // Only the paint routine is filled in, so that the main window shows the introduction again.
    rw::Window_Changes changes;
    changes.paint = rw::Paint_Routine(introduction_proc);
    rw::redefine_window(menu_module().fenetre_principale, changes);
  }
  set_powder_toolbar();
}

// Works out how many arguments, 0 to 3, an outside program takes from the end of its version text:
// "DOS(2)" gives 2, "dos" gives 0. A text beginning with "w" returns at once and leaves
// nb_dos_arg(i) as it was.
void windows_or_dos_version(int i) {
  std::string kind = l_case(vp.version(i));
  // Trailing blanks must go, because the test below expects the closing bracket to be the very
  // last character.
  kind = trimmed(kind);
  if (!kind.empty() && kind.front() == 'w') return;
  const std::size_t n = kind.size();
  // The length test comes first because n is unsigned and n - 3 would wrap round for a short text.
  // Exactly one character may stand between the brackets: in "dos(2)" n is 6 and the digit is at
  // 4, while "dos(12)" fails the test and gives 0.
  if (n > 2 && kind[n - 1] == ')' && kind[n - 3] == '(') {
    const char c = kind[n - 2];
    int count = (c >= '0' && c <= '9') ? c - '0' : 0;
    if (count < 1) count = 0;
    // A larger digit is cut to 3, so "dos(7)" gives 3; a character that is not a digit has already
    // become 0.
    if (count > 3) count = 3;
    vp.nb_dos_arg(i) = count;
    return;
  }
  vp.nb_dos_arg(i) = 0;
}

}  // namespace vantor
