// The dialogs and input files of the four indexing programs.
#include "indexing_inputs.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "program_dialogs.h"
#include "pattern_writers.h"
#include "small_routines.h"
#include "menus_and_toolbars.h"
#include "program_services.h"
#include "text_documents.h"
#include "tlvr_fortran_io.h"
#include "tlvr_powder_patterns.h"
#include "tlvr_realwin.h"
#include "vantor_kit.h"
#include "vantor_params.h"
#include "x_space.h"

namespace vantor {

namespace fio = tlvr::fortran_io;
namespace rw = tlvr::realwin;

Indexing_Inputs& indexing_inputs() {
  static Indexing_Inputs state;
  return state;
}

namespace {

constexpr std::size_t TITLE_LENGTH = 64;
constexpr std::size_t NAME_LENGTH = 256;
constexpr const char* MESSAGE_TITLE = "Vantor message:";

// ---- dialog items

rw::Dialog_t heading(const std::string& text, int x, int y, int width = 0) {
  return {.kind = rw::DI_STATIC, .label = text, .x = x, .y = y, .width = width, .font = vp.bold_font};
}
rw::Dialog_t label(const std::string& text, int x, int y, int width = 0) {
  return {.kind = rw::DI_STATIC, .label = text, .x = x, .y = y, .width = width};
}
rw::Dialog_t edit(const std::string& text, int x, int y, int width, int height = 10) {
  return {.kind = rw::DI_EDIT, .text = text, .x = x, .y = y, .width = width, .height = height};
}
rw::Dialog_t number(float value, int x, int y, int width = 40) {
  return edit(transf_variable_text_formate(value), x, y, width);
}
rw::Dialog_t choice(int kind, const std::string& text, bool on, int x, int y, int width) {
  return {.kind = kind, .label = text, .value = on ? 1 : 0, .x = x, .y = y, .width = width};
}
rw::Dialog_t button(int kind, int x, int y) {
  return {.kind = kind, .label = kind == rw::DI_OK ? "OK" : "Cancel", .x = x, .y = y};
}

template <std::size_t N>
void set_items(std::array<rw::Dialog_t, N>& items, const std::array<rw::Dialog_t, N>& values) {
  for (std::size_t k = 0; k < N; ++k) rw::set_dialog_item(items[k], values[k]);
}

// ---- the current pattern

// The pattern shown, 0 when none is held.
int current_pattern() {
  const int p = vp.num_file_on_screen;
  const bool held = p >= 1 && p <= vp.longueur_d_onde.size() && p <= vp.data_file.size() && p <= vp.PX_format.size();
  return held ? p : 0;
}

// The first characters of the plot's main title, the title field's text.
std::string main_title() {
  std::string t = vp.legend_main.text;
  if (t.size() > TITLE_LENGTH) t.resize(TITLE_LENGTH);
  return t;
}

// A typed title without its trailing blanks, at most 64 characters.
std::string typed_title(const std::string& text) {
  std::string t = trimmed(text);
  if (t.size() > TITLE_LENGTH) t.resize(TITLE_LENGTH);
  return trimmed(t);
}

// The file name: the bare data-file name up to its first "." (the whole
// name when it has none) followed by the ending, at most 256 characters.
std::string input_file_name(int p, const std::string& ending) {
  std::string stem = trimmed(vp.data_file(p).name);
  const std::size_t dot = stem.find('.');
  if (dot != std::string::npos) stem.resize(dot);
  std::string name = trimmed(stem) + ending;
  if (name.size() > NAME_LENGTH) name.resize(NAME_LENGTH);
  return name;
}

// ---- the peak lines

enum class Source { search, selection, marked };

Source peak_source() {
  if (!vp.peak_search) return Source::marked;
  return vp.auto_peak_search ? Source::search : Source::selection;
}

struct Peak_Row {
  float position = 0, intensity = 0, background = 0;
};

int points_of(int pattern) {
  return pattern >= 1 && pattern <= vp.nombre_de_points.size() ? std::max(0, vp.nombre_de_points(pattern)) : 0;
}

// The entries of the list the flags choose; never past the arrays that hold
// them (the marked points are empty when the pattern list is full).
std::vector<Peak_Row> peak_rows(Source source) {
  std::vector<Peak_Row> rows;
  switch (source) {
    case Source::search: {
      const int n = std::min({points_of(vp.Npat), vp.position_pic.size(), vp.intensite_pic.size(),
                              vp.background_pic.size()});
      for (int i = 1; i <= n; ++i) rows.push_back({vp.position_pic(i), vp.intensite_pic(i), vp.background_pic(i)});
      break;
    }
    case Source::selection: {
      const int n = std::min({points_of(vp.Npat), static_cast<int>(vp.select_point_X.size()),
                              static_cast<int>(vp.select_point_Y.size())});
      for (int i = 0; i < n; ++i) rows.push_back({vp.select_point_X[static_cast<std::size_t>(i)],
                                                  vp.select_point_Y[static_cast<std::size_t>(i)], 0.0f});
      break;
    }
    case Source::marked: {
      const int m = vp.Npat + 1;
      if (m < 1 || m > vp.X.columns()) break;
      const int n = std::min(points_of(m), vp.X.rows());
      for (int i = 1; i <= n; ++i) rows.push_back({static_cast<float>(vp.X(i, m)), 0.0f, 0.0f});
      break;
    }
  }
  return rows;
}

// The marked points live in the pattern after the last one held: with the
// pattern list full there are none, and the command is refused as one with no
// peaks.
bool no_marked_points() {
  if (peak_source() != Source::marked || vp.Npat + 1 <= std::min(vp.X.columns(), vp.nombre_de_points.size()))
    return false;
  vp.info_box = message_box("!No selected peaks !", "Vantor message: ", rw::MB_ICONEXCLAMATION);
  return true;
}

// ---- the spacings of the peak lines

// The spacing type of the positions as the plot holds them (2 2theta, 3 d;
// 0 for its other x spaces).
int held_spacing_type() {
  if (vp.X_space == 1 && vp.data_2theta) return 2;
  return vp.X_space == 3 ? 3 : 0;
}

// The d-spacing of a position held in the plot's x space, for the
// wavelength; false in a space that gives none (time of flight, energy) and
// for a position that has none.
bool held_d_spacing(float x, float wavelength, double& d) {
  using tlvr::powder_patterns::Plot_Abscissa;
  Plot_Abscissa space = Plot_Abscissa::two_theta;
  switch (vp.X_space) {
    case 1:
      if (!vp.data_2theta) return false;
      break;
    case 2: space = Plot_Abscissa::q; break;
    case 3: space = Plot_Abscissa::d; break;
    case 4: space = Plot_Abscissa::sin_theta_over_lambda; break;
    case 5: space = Plot_Abscissa::inverse_d; break;
    default: return false;
  }
  return tlvr::powder_patterns::Plot_D_Spacing(x, space, wavelength, d);
}

const char* spacing_words(int type) {
  switch (type) {
    case 1: return "theta";
    case 2: return "2theta";
    case 3: return "d-spacing";
    default: return "Q";
  }
}

// The positions of the rows as spacing type `type` (1 theta, 2 2theta, 3 d,
// 4 Q = 1e4 / d^2): as held when that is their own type, else through their
// d-spacings. False, with a box naming the first position that has none
// (nothing is written then), when one has none.
bool positions_as(std::vector<Peak_Row>& rows, int type, float wavelength, const std::string& program) {
  if (type == held_spacing_type()) return true;
  for (Peak_Row& r : rows) {
    double d = 0.0;
    float v = 0.0f;
    if (held_d_spacing(r.position, wavelength, d) && tlvr::powder_patterns::Indexing_Spacing(d, type, wavelength, v)) {
      r.position = v;
      continue;
    }
    vp.info_box = message_box(" ! The peak at " + trimmed(adjustl(fio::fmt("(F12.5)", r.position))) + " (" +
                                  x_space_words(vp.X_space) + ") has no " + spacing_words(type) +
                                  " for the wavelength " + trimmed(adjustl(fio::fmt("(F9.5)", wavelength))) + ": the " +
                                  program + " input file is not written !",
                              std::string(MESSAGE_TITLE) + " " + program + " input file");
    return false;
  }
  return true;
}

// The ISUP of the list the flags choose: 2, 1 or 0.
int peak_isup() {
  const Source source = peak_source();
  return source == Source::search ? 2 : source == Source::selection ? 1 : 0;
}

// The peak lines of the first two programs: each value as 2X, F15.5, as many
// values as the list holds (ISUP, peak_isup, of them).
std::string wide_peak_lines(const std::vector<Peak_Row>& rows) {
  const int isup = peak_isup();
  std::string text;
  for (const Peak_Row& r : rows) {
    if (isup == 2) text += fio::fmt("(3(2X,F15.5))", r.position, r.intensity, r.background);
    else if (isup == 1) text += fio::fmt("(2(2X,F15.5))", r.position, r.intensity);
    else text += fio::fmt("(2X,F15.5)", r.position);
    text += '\n';
  }
  return text;
}

// The "! WAVE: " comment of the doublet mode: the wavelength twice and "  1.0"
// for single peaks, the anode's K-alpha pair and "   0.5" for doublets; no
// line for any other mode.
std::string wave_comment(float wavelength) {
  const int mode = vp.peak_search_jobtyp;
  const std::array<float, 2>* pair = mode == 2   ? &vp.wave_cu_Ka
                                     : mode == 3 ? &vp.wave_mo_Ka
                                     : mode == 4 ? &vp.wave_co_Ka
                                     : mode == 5 ? &vp.wave_fe_Ka
                                                 : nullptr;
  if (mode == 1) return fio::fmt("(A,2(1X,F8.5),A)", "! WAVE: ", wavelength, wavelength, "  1.0") + "\n";
  if (pair) return fio::fmt("(A,2(1X,F8.5),A)", "! WAVE: ", (*pair)[0], (*pair)[1], "   0.5") + "\n";
  return {};
}

// ---- after the dialog

std::tm now() {
  if (indexing_inputs().clock) return indexing_inputs().clock();
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return local;
}

void close_guide(int& window) {
  if (window != 0 && rw::window_exists(window)) rw::destroy_window(window);
  window = 0;
}

// Writes the file, announces it and sets click_on_ok; false (with the
// writer's message naming the file) when it cannot be written.
bool write_and_announce(const std::string& name, const std::string& text) {
  if (!write_output_file(name, text)) return false;
  vp.info_box = message_box(name + " file has been created", MESSAGE_TITLE);
  vp.click_on_ok = true;
  return true;
}

// The two questions after a written file: edit it, then run the program of
// run-table entry `entry` on it (any answer but No runs it).
void edit_and_run(const std::string& file, const std::string& edit_question, const std::string& run_question,
                  int entry, const std::string& program) {
  if (message_box(edit_question, "", rw::MB_YESNO | rw::MB_ICONQUESTION) == rw::IDYES) edition_fichier(file);
  if (message_box(run_question, "", rw::MB_YESNO | rw::MB_ICONQUESTION) == rw::IDNO) return;
  std::vector<std::string> arguments;
  execute(entry, program, arguments, file);
}

int parent() { return menu_module().fenetre_principale; }

}  // namespace

// ---- the first program: the .dic file

void dialog_box_dicvol06() {
  Indexing_Inputs& kept = indexing_inputs();
  Dicvol_Input_Parameters& d = kept.dicvol;
  if (!kept.dicvol_used) {
    d = Dicvol_Input_Parameters{};
    d.EPS = vp.data_2theta ? 0.03f : 0.0f;
    d.WAVE = vp.wave_cu_Ka[0];
    kept.dicvol_used = true;
  }
  const int p = current_pattern();
  if (p == 0 || no_marked_points()) return;
  if (vp.help_files) windic_ins_affichage();
  // A pattern without a wavelength takes the copper one, kept even after a
  // Cancel.
  if (vp.longueur_d_onde(p) < 0.01f) vp.longueur_d_onde(p) = vp.wave_cu_Ka[0];

  const int listed = vp.selected_points_number;
  static std::array<rw::Dialog_t, 52> items;
  set_items(items, {
      heading("* TITLE:", 10, 10),
      edit(main_title(), 55, 10, 200),
      heading("* NUMBER OF LINES USED:", 10, 25, 110),
      number(static_cast<float>(listed > 20 ? 20 : listed), 130, 25, 25),
      heading("* SPACING DATA TYPE:", 10, 35),
      choice(rw::DI_RADIO, "1:  Theta bragg in degrees", false, 20, 45, 200),
      choice(rw::DI_RADIO, "2:  2-theta angle in degrees", vp.X_space == 1, 20, 55, 200),
      choice(rw::DI_RADIO, "3:  d-spacing in angstroms", vp.X_space == 3, 20, 65, 200),
      choice(rw::DI_RADIO, "4:  Q specified in Q-units as E+04/d**2", false, 20, 75, 200),
      heading("* TESTED CRYSTAL SYMMETRY:", 10, 90, 200),
      choice(rw::DI_CHECK, "cubic", false, 20, 100, 55),
      choice(rw::DI_CHECK, "tetragonal", false, 80, 100, 60),
      choice(rw::DI_CHECK, "hexagonal", false, 145, 100, 60),
      choice(rw::DI_CHECK, "orthorhombic", false, 210, 100, 70),
      choice(rw::DI_CHECK, "monoclinic", false, 285, 100, 60),
      choice(rw::DI_CHECK, "triclinic", false, 350, 100, 55),
      heading("* UNIT CELL LIMITS:", 10, 115, 100),
      label("Amax (\xC5):", 20, 125),
      number(d.AMAX, 65, 125),
      label("Bmax (\xC5):", 110, 125),
      number(d.BMAX, 155, 125),
      label("Cmax (\xC5):", 200, 125),
      number(d.CMAX, 245, 125),
      label("BEmin (\xB0):", 290, 125),
      number(d.BEMIN, 335, 125),
      label("BEmax (\xB0):", 380, 125),
      number(d.BEMAX, 425, 125),
      label("VOLmin (\xC5" "3):", 20, 140),
      number(d.VOLMIN, 80, 140),
      label("VOLmax (\xC5" "3):", 130, 140),
      number(d.VOLMAX, 190, 140),
      heading("* EXPERIMENTAL PARAMETERS:", 10, 155, 200),
      label("Wavelength (\xC5):", 20, 165),
      number(vp.longueur_d_onde(p), 85, 165, 50),
      label("Mol. weight (g):", 145, 165),
      number(d.POIMOL, 208, 165),
      label("Density (g/cm3):", 258, 165),
      number(d.DENS, 323, 165),
      label("Density error:", 373, 165),
      number(d.DELDEN, 428, 165),
      heading("* DICVOL PARAMETERS:", 10, 180, 200),
      label("Data absolute error (EPS):", 20, 190, 150),
      number(d.EPS, 125, 190),
      label("Lower figure of merit (FOM):", 220, 190, 150),
      number(d.FOM, 330, 190),
      label("Max. number of impurity lines (eg 3 or -3):", 20, 205, 160),
      number(static_cast<float>(d.N_IMP), 180, 205),
      choice(rw::DI_CHECK, "A priori search of zero_shift", false, 20, 220, 130),
      choice(rw::DI_CHECK, "Zero shift refinement", true, 20, 230, 130),
      choice(rw::DI_CHECK, "DICVOL06 option", false, 20, 240, 130),
      button(rw::DI_OK, 165, 265),
      button(rw::DI_CANCEL, 265, 265),
  });
  const int code = show_dialog(items, "Input parameters for DICVOL", parent(), 0.2f, 0.2f, 480, 285);
  vp.click_on_ok = false;
  if (code != rw::IDOK) {
    close_guide(vp.WinDIC_ins_window);
    return;
  }
  auto item = [](int k) -> rw::Dialog_t& { return items[static_cast<std::size_t>(k - 1)]; };
  auto on = [&item](int k) { return item(k).value == 1 ? 1 : 0; };

  std::string title = typed_title(item(2).text);
  if (!read_integer(item(4).text, d.N)) return;
  d.N = std::min(d.N, listed);
  for (int k = 6; k <= 9; ++k)
    if (on(k)) {
      d.ITYPE = k - 5;
      break;
    }
  d.JC = on(11), d.JT = on(12), d.JH = on(13), d.JO = on(14), d.JM = on(15), d.JTR = on(16);
  if (d.JC + d.JT + d.JH + d.JO + d.JM + d.JTR == 0) d.JC = 1;
  for (const auto& [k, value] : std::array<std::pair<int, float*>, 11>{{{19, &d.AMAX},
                                                                        {21, &d.BMAX},
                                                                        {23, &d.CMAX},
                                                                        {29, &d.VOLMIN},
                                                                        {31, &d.VOLMAX},
                                                                        {25, &d.BEMIN},
                                                                        {27, &d.BEMAX},
                                                                        {34, &d.WAVE},
                                                                        {36, &d.POIMOL},
                                                                        {38, &d.DENS},
                                                                        {40, &d.DELDEN}}})
    if (!read_real(item(k).text, *value)) return;
  vp.longueur_d_onde(p) = d.WAVE;
  if (!read_real(item(43).text, d.EPS) || !read_real(item(45).text, d.FOM) || !read_integer(item(47).text, d.N_IMP))
    return;
  if (std::abs(d.N_IMP) >= d.N) {
    vp.info_box = message_box("! Number of impurity lines = Number of peaks !", "Vantor message: DICVOL input file");
    return;
  }
  d.ZERO_search = on(48), d.ZERO_refinement = on(49), d.DV06_option = on(50);

  // The lines in the spacing type the file declares; none chosen (a plot
  // in Q, sin(theta)/lambda or 1/d at the first use): their d-spacings.
  if (d.ITYPE < 1 || d.ITYPE > 4) d.ITYPE = 3;
  std::vector<Peak_Row> rows = peak_rows(peak_source());
  if (!positions_as(rows, d.ITYPE, d.WAVE, "DICVOL")) return;

  vp.dicvol_file = input_file_name(p, ".dic");
  if (trimmed(title).empty()) title = " DICVOL input parameters: ";
  const std::tm t = now();
  const int isup = peak_isup();
  const std::string peaks = wide_peak_lines(rows);
  std::string text = "# Input file for WDICVOL06 (created by Vantor)\n";
  text += fio::fmt("(A,I2.2,A,I2.2,A,I4.4,A,I2.2,A,I2.2,A,I2.2)", "# created by Vantor: ", t.tm_mday, "-",
                   t.tm_mon + 1, "-", t.tm_year + 1900, "  at ", t.tm_hour, ":", t.tm_min, ":", t.tm_sec) +
          "\n";
  text += "! DATA FILE: " + trimmed(vp.data_file(p).name) + "\n";
  text += fio::fmt("(A,I3)", "! INSTRM:", vp.PX_format(p)) + "\n";
  text += wave_comment(d.WAVE);
  text += " " + trimmed(title) + "\n";
  text += fio::fmt("(8(1X,I3),22X,A)", d.N, d.ITYPE, d.JC, d.JT, d.JH, d.JO, d.JM, d.JTR,
                   "! N,ITYPE,JC,JT,JH,JO,JM,JTR ") +
          "\n";
  text += fio::fmt("(3(1X,F5.1),2(1X,F8.1),2(1X,F5.1),6X,A)", d.AMAX, d.BMAX, d.CMAX, d.VOLMIN, d.VOLMAX, d.BEMIN,
                   d.BEMAX, "! AMAX,BMAX,CMAX,VOLMIN,VOLMAX,BEMIN,BEMAX") +
          "\n";
  text += fio::fmt("(1X,F8.5,3(1X,F8.3),18X,A)", d.WAVE, d.POIMOL, d.DENS, d.DELDEN, "! WAVE,POIMOL,DENS,DELDEN") +
          "\n";
  text += fio::fmt("(2(1X,F8.3),5(1X,I3),16X,A)", d.EPS, d.FOM, d.N_IMP, d.ZERO_search, d.ZERO_refinement,
                   d.DV06_option, isup, "! EPS, FOM, N_IMP, ZERO_search, ZERO_refinement, DV06_option, ISUP") +
          "\n";
  text += peaks;
  if (!write_and_announce(vp.dicvol_file, text)) return;
  close_guide(vp.WinDIC_ins_window);
  edit_and_run(vp.dicvol_file, "Edit DICVOL06 input file ?", "Run DICVOL06 ?", vp.num_dicvol, vp.dicvol);
}

// ---- the second program: the .inp file

void dialog_box_treor() {
  const int p = current_pattern();
  if (p == 0 || no_marked_points()) return;
  float volume = 1500.0f, beta = 125.0f, edge = 20.0f, zero = 0.0f, merit = 10.0f;
  if (vp.help_files) treor_ins_affichage();
  if (vp.longueur_d_onde(p) < 0.01f) vp.longueur_d_onde(p) = vp.wave_cu_Ka[0];

  static std::array<rw::Dialog_t, 23> items;
  set_items(items, {
      heading("* Title:", 10, 10),
      edit(main_title(), 50, 10, 200),
      heading("* Spacing data type:", 10, 20),
      choice(rw::DI_RADIO, "1:  Theta bragg in degrees", false, 20, 30, 200),
      choice(rw::DI_RADIO, "2:  2-theta angle in degrees", vp.X_space == 1, 20, 40, 200),
      choice(rw::DI_RADIO, "3:  d-spacing in angstroms", vp.X_space == 3, 20, 50, 200),
      heading("* Unit cell limits:", 10, 65, 100),
      label("VOLmax (\xC5" "3)      :", 20, 80),
      number(volume, 95, 80),
      label("BETAmax (\xB0)      :", 155, 80),
      number(beta, 228, 80),
      label("Cell edge max (A):", 20, 90),
      number(edge, 95, 90),
      heading("* Experimental parameters:", 10, 105, 200),
      label("Wavelength (\xC5):", 20, 115),
      number(vp.longueur_d_onde(p), 95, 115, 50),
      label("zero_shift:", 155, 115),
      number(zero, 228, 115),
      heading("* Figure of merit as stop limit:", 10, 130, 200),
      label("MERIT:", 20, 140),
      number(merit, 75, 140),
      button(rw::DI_OK, 50, 165),
      button(rw::DI_CANCEL, 150, 165),
  });
  const int code = show_dialog(items, "Input parameters for TREOR", parent(), 0.2f, 0.2f, 300, 185);
  vp.click_on_ok = false;
  if (code != rw::IDOK) {
    close_guide(vp.TREOR_ins_window);
    return;
  }
  auto item = [](int k) -> rw::Dialog_t& { return items[static_cast<std::size_t>(k - 1)]; };

  std::string title = typed_title(item(2).text);
  int& choice_kept = indexing_inputs().treor_choice;
  if (item(4).value == 1) choice_kept = 2;
  else if (item(5).value == 1) choice_kept = 3;
  else if (item(6).value == 1) choice_kept = 4;
  if (!read_real(item(9).text, volume) || !read_real(item(11).text, beta) || !read_real(item(13).text, edge) ||
      !read_real(item(16).text, vp.longueur_d_onde(p)) || !read_real(item(18).text, zero) ||
      !read_real(item(21).text, merit))
    return;
  if (vp.longueur_d_onde(p) < 1.0e-6f) vp.longueur_d_onde(p) = 1.5405982f;
  const float wavelength = vp.longueur_d_onde(p);

  // The lines in the spacing CHOICE declares (2 theta, 3 2theta, 4 d); none
  // chosen at the first use: their d-spacings.
  if (choice_kept < 2 || choice_kept > 4) choice_kept = 4;
  std::vector<Peak_Row> rows = peak_rows(peak_source());
  if (!positions_as(rows, choice_kept - 1, wavelength, "TREOR")) return;

  vp.treor_file = input_file_name(p, ".inp");
  if (trimmed(title).empty()) title = " TREOR input parameters: ";
  std::string text = "! DATA FILE: " + trimmed(vp.data_file(p).name) + "\n";
  text += fio::fmt("(A,I3)", "! INSTRM:", vp.PX_format(p)) + "\n";
  text += wave_comment(wavelength);
  text += " " + trimmed(title) + "\n";
  text += wide_peak_lines(rows);
  text += " \n";
  text += fio::fmt("(2X,A,I1,A)", "CHOICE=", choice_kept, ",") + "\n";
  text += fio::fmt("(2X,A,F8.5,A)", "WAVE=", wavelength, ",") + "\n";
  if (beta > 0.0f) text += fio::fmt("(2X,A,F6.2,A)", "MONO=", beta, ",") + "\n";
  text += fio::fmt("(2X,A,F7.0,A)", "VOL=", volume, ",") + "\n";
  text += fio::fmt("(2X,A,F5.0,A)", "CEM=", edge > 0.0f ? edge : 20.0f, ",") + "\n";
  if (merit > 0.0f) text += fio::fmt("(2X,A,F5.0,A)", "MERIT=", merit, ",") + "\n";
  text += "  END*\n";
  if (!write_and_announce(vp.treor_file, text)) return;
  close_guide(vp.TREOR_ins_window);
  edit_and_run(vp.treor_file, "Edit WTREOR90 input file ?", "Run WTREOR90 ?", vp.num_treor, vp.treor);
}

// ---- the third and fourth programs: the .ito and _mcmy.dat files

namespace {

// The small dialog of the last two programs: the title, the wavelength and
// the zero shift. False on Cancel or at the first number that does not read
// (the values read before it kept).
bool small_dialog(const std::string& title_of_box, int p, std::string& title, float& zero) {
  static std::array<rw::Dialog_t, 9> items;
  set_items(items, {
      heading("* TITLE:", 10, 10),
      edit(main_title(), 55, 10, 150),
      heading("* EXPERIMENTAL PARAMETERS:", 10, 25, 200),
      label("Wavelength (\xC5):", 20, 35),
      number(vp.longueur_d_onde(p), 85, 35, 50),
      label("zero_shift:", 145, 35),
      number(zero, 190, 35),
      button(rw::DI_OK, 50, 60),
      button(rw::DI_CANCEL, 150, 60),
  });
  const int code = show_dialog(items, title_of_box, parent(), 0.3f, 0.3f, 250, 80);
  vp.click_on_ok = false;
  if (code != rw::IDOK) return false;
  title = typed_title(items[1].text);
  return read_real(items[4].text, vp.longueur_d_onde(p)) && read_real(items[6].text, zero);
}

}  // namespace

void dialog_box_ito() {
  const int p = current_pattern();
  if (p == 0 || no_marked_points()) return;
  std::string title;
  float& zero = indexing_inputs().ito_zero_shift;
  if (!small_dialog("Input parameters for ITO", p, title, zero)) return;

  vp.ito_file = input_file_name(p, ".ito");
  if (trimmed(title).empty()) title = " ITO input parameters: ";
  const float wavelength = vp.longueur_d_onde(p);
  std::string text = "NAME= " + trimmed(title) + "\n";
  if (wavelength >= 0.001f)
    text += fio::fmt("(I1,A,A,I1,3I2,2F5.2,F10.5,I2,2I1,5I2)", 0, "0", " ", 4, 0, 0, 0, 3.0f, 4.5f, wavelength, 0, 0,
                     0, 3, 6, 6, 6, 0) +
            "\n";
  else
    text += "9\n";
  text += fio::fmt("(4F10.5)", zero, 4.0f, 14.0f, 0.0f) + "\n";
  for (const Peak_Row& r : peak_rows(peak_source())) text += fio::fmt("(F15.5)", r.position) + "\n";
  text += "0.0 \nEND\n";
  write_and_announce(vp.ito_file, text);
}

void dialog_box_mcmaille() {
  const int p = current_pattern();
  if (p == 0 || no_marked_points()) return;
  std::string title;
  float& zero = indexing_inputs().mcmaille_zero_shift;
  if (!small_dialog("Input parameters for McMaille", p, title, zero)) return;

  vp.mcmaille_file = input_file_name(p, "_mcmy.dat");
  if (trimmed(title).empty()) title = " McMaille input parameters: ";
  if (vp.longueur_d_onde(p) < 0.001f) vp.longueur_d_onde(p) = vp.wave_cu_Ka[0];
  std::string text = trimmed(title) + "\n";
  text += "! Wavelength, zeropoint and NGRID (NGRID=3: black box mode)\n";
  text += fio::fmt("(F10.6,2X,F6.3,2X,A)", vp.longueur_d_onde(p), zero, "3") + "\n";
  text += "! List of 2theta positions, intensity (min.=20)\n";
  const Source source = peak_source();
  for (const Peak_Row& r : peak_rows(source)) {
    if (source == Source::marked) text += fio::fmt("(F15.5,2X,A)", r.position, " 100.0");
    else text += fio::fmt("(2(2X,F12.5))", r.position, r.intensity);
    text += "\n";
  }
  write_and_announce(vp.mcmaille_file, text);
}

}  // namespace vantor
