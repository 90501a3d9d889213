// The batch command files: `vantor job.cmd` runs each line of the file at
// once with the program's routines in their mode without dialogs. Keywords
// are compared upper-cased; file names are taken as written, and when no file
// of that name exists but one of the upper-cased name does, that one is read.
// Every error of a line shows its box and ends the file; the result tells a
// run that went to its end from one that failed.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pattern_arithmetic.h"
#include "command_dispatcher.h"
#include "store_setup.h"
#include "pattern_writers.h"
#include "small_routines.h"
#include "start_up.h"
#include "screen_drawing.h"
#include "raw_data_readers.h"
#include "pattern_shifts.h"
#include "x_space.h"
#include "menus_and_toolbars.h"
#include "mouse_modes.h"
#include "vantor_drawing.h"
#include "tlvr_fortran_io.h"
#include "tlvr_fortran_io_exact_fields.h"
#include "tlvr_realwin.h"
#include "tlvr_system_helpers.h"
#include "single_peak_fits.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace fio = tlvr::fortran_io;
namespace fs = std::filesystem;

namespace {

constexpr std::size_t LINE_WIDTH = 256;
constexpr int MAX_ARGUMENTS = 10;

bool stop_with(const std::string& text, const std::string& title) {
  vp.info_box = message_box(text, title);
  return false;
}

// The words of an argument text: separated by blanks or commas, a quoted
// word holding blanks kept whole (its quotes dropped).
std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == ',' || text[i] == '\t')) ++i;
    if (i >= text.size()) break;
    std::string w;
    if (text[i] == '"' || text[i] == '\'') {
      const char q = text[i++];
      while (i < text.size() && text[i] != q) w += text[i++];
      ++i;
    } else {
      while (i < text.size() && text[i] != ' ' && text[i] != ',' && text[i] != '\t') w += text[i++];
    }
    words.push_back(w);
  }
  return words;
}

// A number of a line in double precision, with every digit it is written
// with (a factor of 1.1 multiplies by 1.1, not by its nearest float).
std::optional<double> number_of(const std::string& word) {
  if (word.empty()) return std::nullopt;
  double v = 0.0;
  fio::Runtime_Error_Kept kept;
  if (fio::read_list(word, v) != 0) return std::nullopt;
  return v;
}
std::optional<int> integer_of(const std::string& word) {
  if (word.empty() || word.find_first_not_of("+-0123456789") != std::string::npos) return std::nullopt;
  int v = 0;
  fio::Runtime_Error_Kept kept;
  if (fio::read_list(word, v) != 0) return std::nullopt;
  return v;
}

// The name as written, or the upper-cased one when only that exists.
std::string existing_name(const std::string& name) {
  std::error_code ec;
  if (!fs::exists(name, ec) && fs::exists(u_case(name), ec)) return u_case(name);
  return name;
}
bool exists(const std::string& name) {
  std::error_code ec;
  return fs::exists(name, ec);
}

void permut_real(float& a, float& b) {
  if (a > b) std::swap(a, b);
}

// The X-space conversions: keyword, from, to.
const std::map<std::string, std::pair<const char*, const char*>>& conversions() {
  static const std::map<std::string, std::pair<const char*, const char*>> table = {
      {"TRANSF_2THETA_TO_Q", {"2theta", "q"}},   {"TRANSF_2THETA_Q", {"2theta", "q"}},
      {"TRANSF_2THETA_TO_D", {"2theta", "d"}},   {"TRANSF_2THETA_D", {"2theta", "d"}},
      {"TRANSF_2THETA_TO_STL", {"2theta", "stl"}}, {"TRANSF_2THETA_STL", {"2theta", "stl"}},
      {"TRANSF_2THETA_TO_S", {"2theta", "1sd"}}, {"TRANSF_2THETA_S", {"2theta", "1sd"}},
      {"TRANSF_Q_2THETA", {"q", "2theta"}},      {"TRANSF_Q_TO_D", {"q", "d"}},
      {"TRANSF_Q_D", {"q", "d"}},                {"TRANSF_Q_TO_STL", {"q", "stl"}},
      {"TRANSF_Q_STL", {"q", "stl"}},            {"TRANSF_Q_TO_S", {"q", "1sd"}},
      {"TRANSF_Q_S", {"q", "1sd"}},              {"TRANSF_D_2THETA", {"d", "2theta"}},
      {"TRANSF_D_TO_Q", {"d", "q"}},             {"TRANSF_D_Q", {"d", "q"}},
      {"TRANSF_D_TO_STL", {"d", "stl"}},         {"TRANSF_D_STL", {"d", "stl"}},
      {"TRANSF_D_TO_S", {"d", "1sd"}},           {"TRANSF_D_S", {"d", "1sd"}},
      {"TRANSF_STL_2THETA", {"stl", "2theta"}},  {"TRANSF_STL_TO_Q", {"stl", "q"}},
      {"TRANSF_STL_Q", {"stl", "q"}},            {"TRANSF_STL_TO_D", {"stl", "d"}},
      {"TRANSF_STL_D", {"stl", "d"}},            {"TRANSF_STL_TO_S", {"stl", "1sd"}},
      {"TRANSF_STL_S", {"stl", "1sd"}},          {"TRANSF_S_2THETA", {"1sd", "2theta"}},
      {"TRANSF_S_TO_Q", {"1sd", "q"}},           {"TRANSF_S_Q", {"1sd", "q"}},
      {"TRANSF_S_TO_D", {"1sd", "d"}},           {"TRANSF_S_D", {"1sd", "d"}},
      {"TRANSF_S_TO_STL", {"1sd", "stl"}},       {"TRANSF_S_STL", {"1sd", "stl"}}};
  return table;
}

bool one_of(const std::string& keyword, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (keyword == n) return true;
  return false;
}

// The smallest and largest X of the last loaded pattern.
void range_of_last(double& lo, double& hi) {
  lo = std::numeric_limits<float>::max();
  hi = -std::numeric_limits<float>::max();
  if (vp.Npat < 1) return;
  for (int i = 1; i <= vp.nombre_de_points(vp.Npat); ++i) {
    lo = std::min(lo, vp.X(i, vp.Npat));
    hi = std::max(hi, vp.X(i, vp.Npat));
  }
}

// The range of the pattern on screen as the limits of the saves and the
// zoom: after a FILE line, after a conversion and after a move of the x
// values, whose new x values the saves must find inside the limits.
void take_range_of_shown() {
  const int p = vp.num_file_on_screen;
  vp.Theta_ini = std::numeric_limits<float>::max();
  vp.Theta_fin = -std::numeric_limits<float>::max();
  if (p < 1 || p > vp.nombre_de_points.size()) return;
  for (int i = 1; i <= vp.nombre_de_points(p); ++i) {
    vp.Theta_ini = std::min(vp.Theta_ini, vp.X(i, p));
    vp.Theta_fin = std::max(vp.Theta_fin, vp.X(i, p));
  }
  vp.zoom_Xmin = vp.Theta_ini;
  vp.zoom_Xmax = vp.Theta_fin;
  const int n = vp.nombre_de_points(p);
  vp.Theta_step = n > 1 ? (vp.Theta_fin - vp.Theta_ini) / (n - 1) : 0.0;
}

// A result file of a refinement fills the slots from 1 on (observed,
// calculated, difference, reflection marks): the pattern it shows and saves
// is its observed profile, not the last slot.
bool profile_file_format(int format) { return format >= 100 && format <= 106; }

// The main window the pictures of a run are drawn in: built by the first
// picture line and drawn again by each other one, so that a run of many
// pictures holds one window.
void picture_window() {
  if (!tlvr::realwin::window_exists(menu_module().fenetre_principale)) rw_main();
}

// What a run keeps from line to line.
struct Batch_State {
  std::string command_file;
  int line_number = 0;
  bool file_read = false;
  float limit_min = 0.0f, limit_max = 0.0f;
  bool zoom_fixed = false;  // a PLOT or FIT line set the zoom range
  // The patterns the last FILE line read (every column of a file of
  // several Y columns), which a WAVE line gives its wavelength.
  int read_first = 0, read_last = 0;
};

// A line that cannot run as written: its box names the keyword, what is
// wrong and the line; the run stops there with its failure.
bool refuse_line(const Batch_State& s, const std::string& keyword, const std::string& why) {
  return stop_with(" ! " + keyword + ": " + why + ": the command file " + s.command_file + " stops at line " +
                       std::to_string(s.line_number) + " !",
                   "Vantor message:");
}

// A line that works on the loaded patterns, run when none is loaded (no
// FILE line has read one, or a RESET or a SUBSTRACT left none): refused,
// saying what it had nothing to do with.
bool nothing_loaded(const Batch_State& s, const std::string& keyword, const std::string& what) {
  return refuse_line(s, keyword, "no pattern is loaded to " + what + " (no FILE line before it has read one)");
}

// The number of a line that needs one (a factor, a shift, an offset, a
// limit): a word that reads as a finite number, else the line is refused
// naming what it holds (nothing, a text, nan, inf or a value beyond the
// reals).
std::optional<double> needed_number(const Batch_State& s, const std::string& keyword,
                                    const std::vector<std::string>& args, std::size_t k, const std::string& what) {
  if (k >= args.size()) return refuse_line(s, keyword, "no " + what + " is given"), std::nullopt;
  const std::optional<double> v = number_of(args[k]);
  if (!v) return refuse_line(s, keyword, "the " + what + " \"" + args[k] + "\" does not read as a number"), std::nullopt;
  if (!fio::within_single_precision(*v))
    return refuse_line(s, keyword, "the " + what + " \"" + args[k] + "\" is not a finite number"), std::nullopt;
  return v;
}


// After SHIFT_X, OFFSET_X or MULTIPLY_X: the limits of the saves follow the
// pattern on screen to where its x values now lie, so that a save writes
// every point of it (a batch run has no line that fixes them); the zoom
// follows too, unless a PLOT or FIT line has fixed it.
void follow_moved_pattern(const Batch_State& s) {
  const float zoom_min = vp.zoom_Xmin, zoom_max = vp.zoom_Xmax;
  take_range_of_shown();
  if (s.zoom_fixed) {
    vp.zoom_Xmin = zoom_min;
    vp.zoom_Xmax = zoom_max;
  }
}


// Reads a data file through the loader; false when the run must stop: the
// loader refused the format, or the file could not be read (its reader has
// told why), so that no line after it saves, converts or draws a pattern
// that is not there.
bool read_data(Batch_State& s, int format) {
  bool stop = false;
  vp.Lecture_ok = false;
  lecture_fichier_cmd(format, stop);
  if (stop) return false;
  if (!vp.Lecture_ok)
    return stop_with(" ! " + trimmed(vp.current_file_name) + " could not be read: the command file " +
                         s.command_file + " stops at line " + std::to_string(s.line_number) + " !",
                     "Vantor message:");
  s.file_read = true;
  return true;
}

// The x space of the store as a conversion keyword names it: "2theta" for
// the measured variable (2theta, time of flight or energy), "q", "d",
// "stl", "1sd"; empty when the plot is in no space a conversion starts from
// (a microstructure or single-crystal plot).
std::string present_space() { return vp.X_space >= 1 && vp.X_space <= 5 ? x_space_code(vp.X_space) : ""; }
int space_index(const std::string& code) {
  for (int k = 1; k <= 5; ++k)
    if (code == x_space_code(k)) return k;
  return 0;
}

bool file_line(Batch_State& s, const std::string& raw) {
  const std::vector<std::string> w = words_of(raw.size() > 4 ? raw.substr(4) : std::string());
  std::string name;
  std::optional<int> format;
  if (w.size() >= 2 && (format = integer_of(w[1]))) name = w[0];
  else if (w.size() >= 2 && (format = integer_of(w[0]))) name = w[1];
  if (!format)
    return stop_with(" ! Error reading 'FILE' arguments in " + s.command_file + " !", "Vantor message:");
  if (!test_format(*format)) return stop_with("! Erroneous Vantor format number !", "Vantor message:");
  name = existing_name(name);
  if (!exists(name))
    return stop_with(" ==> " + name + " does not exist in the current directory", "Vantor WARNING:");
  vp.current_file_name = name;
  // Patterns converted by earlier lines: the new one joins them in their
  // space (they go back to the measured variable for the reading and come
  // to the space again with it), so that every pattern is in the space a
  // later conversion starts from.
  const int space = vp.X_space;
  const bool in_other_space = vp.Npat >= 1 && space >= 2 && space <= 5;
  const auto not_joined = [&] {
    return stop_with(" ! " + name + " could not be brought to the x space of the patterns read before (" +
                         x_space_code(space) + "): the command file " + s.command_file + " stops at line " +
                         std::to_string(s.line_number) + " !",
                     "Vantor message:");
  };
  if (in_other_space) {
    bool back = false;
    transf_x_space(x_space_code(space), "2theta", &back);
    if (!back) return not_joined();
    vp.X_space = 1;
  }
  const int before = vp.Npat;
  if (!read_data(s, *format)) return false;
  // The patterns the line read start unscaled: the factors their saves say
  // are those of the lines after it.
  s.read_first = vp.file_type.multicolonnes ? 1 : before + 1;
  s.read_last = vp.Npat;
  for (int q = s.read_first; q <= s.read_last; ++q)
    if (q <= vp.total_coef_mult_X.size() && q <= vp.total_coef_mult_Y.size())
      vp.total_coef_mult_X(q) = vp.total_coef_mult_Y(q) = 1.0f;
  if (in_other_space && vp.X_space == 1) {
    bool again = false;
    transf_x_space("2theta", x_space_code(space), &again);
    if (!again) return not_joined();
    vp.X_space = space;
  }
  if (vp.Npat >= 1) {
    // A result file shows its observed profile, a file of several Y columns
    // its first one (column 2), any other file the pattern it gave.
    vp.num_file_on_screen = profile_file_format(*format) || vp.file_type.multicolonnes ? 1 : vp.Npat;
    take_range_of_shown();
    s.zoom_fixed = false;
    vp.first_file = 1;
    vp.last_file = vp.Npat;
    vp.step_file = 1;
  }
  std::string directory;
  get_name_directory(vp.current_file_name, vp.fichier_reduit, directory);
  vp.data_directory = directory;
  vp.scroll_name(1) = vp.current_file_name;
  return true;
}

// The difference of the two files of a SUBSTRACT line, written as the X-Y
// file named from both: each file read as the one pattern it holds into a
// store that starts without a pattern, in the files' measured variable; a
// file of several patterns (the columns of a table, the scans of a
// multiscan, the curves of a result file) is refused, naming it.
bool difference_of_files(Batch_State& s, const std::string& first, const std::string& second, int format,
                         double factor) {
  vp.Npat = vp.nb_pattern_to_plot = vp.sup = 0;
  vp.X_space = 1;
  vp.fichier_tampon = false;
  vp.file_type.multicolonnes = vp.file_type.multi_scans = false;
  const std::string names[2] = {first, second};
  for (int k = 1; k <= 2; ++k) {
    vp.current_file_name = names[k - 1];
    if (!read_data(s, format)) return false;
    if (vp.Npat != k)
      return refuse_line(s, "SUBSTRACT",
                         names[k - 1] + " gives " + std::to_string(vp.Npat - k + 1) +
                             " patterns, and the difference is that of two files of one pattern each");
    if (k == 1) range_of_last(vp.Theta_ini, vp.Theta_fin);
  }
  difference_of(1, 2);
  // A difference that pairs no point makes nothing to save: the line fails
  // (its box said why) and no empty file is written.
  if (vp.sup != 1) return false;
  vp.num_file_on_screen = vp.Npat + 1;
  return save_as_xy_file("CMD", "SUBSTRACT", factor);
}

bool substract_line(Batch_State& s, const std::string& raw, std::size_t arguments) {
  if (arguments < 3)
    return stop_with(" ! \"SUBSTRACT\" keyword needs at least 3 arguments (file_1, file_2, common format) !",
                     "Vantor message:");
  const std::vector<std::string> w = words_of(raw.size() > 9 ? raw.substr(9) : std::string());
  std::optional<int> format = w.size() >= 3 ? integer_of(w[2]) : std::nullopt;
  std::optional<double> factor = 1.0;
  if (w.size() == 4) factor = number_of(w[3]);
  if (!format || !factor)
    return stop_with(" ! Error reading 'REMOVE_FILES' argument in " + s.command_file + " !", "Vantor message:");
  if (!fio::within_single_precision(*factor))
    return refuse_line(s, "SUBSTRACT", "the factor \"" + w[3] + "\" is not a finite number");
  if (*factor == 0.0)
    return refuse_line(s, "SUBSTRACT", "the factor 0 would make every intensity and every sigma of the difference 0: "
                                       "nothing written");
  if (!test_format(*format)) return stop_with("! Erroneous Vantor format number !", "Vantor message:");
  if (*format == 14) return stop_with("! Wrong format (#14) for SUBSTRACT routine !", "Vantor message:");
  const std::string first = existing_name(w[0]), second = existing_name(w[1]);
  if (!exists(first))
    return stop_with(" ==> " + first + " does not exist in the current directory", "Vantor WARNING:");
  // The line works on its two files alone: the store it found (the patterns
  // read before it, the file, range and x space shown) is kept aside and put
  // back whole once the difference is written or refused.
  std::optional<Vantor_Params> found;
  try {
    found.emplace(vp);
  } catch (const std::bad_alloc&) {
    return refuse_line(s, "SUBSTRACT", "there is no memory to keep the patterns read before it aside");
  }
  const bool file_read = s.file_read;
  const bool written = difference_of_files(s, first, second, *format, *factor);
  vp = std::move(*found);
  s.file_read = file_read;
  return written;
}

// The x, y and sigma values of the loaded patterns, given back when a line
// would leave values that are no finite numbers (a product or a sum beyond
// the reals), so that nothing of such a line stays.
struct Values_Kept {
  std::vector<std::vector<double>> x, y, s;
  int last = 0;
  Values_Kept() : last(std::min({vp.Npat, vp.X.columns(), vp.sigY.columns()})) {
    for (int p = 1; p <= last; ++p) {
      const int n = std::clamp(vp.nombre_de_points(p), 0, vp.X.rows());
      x.emplace_back(), y.emplace_back(), s.emplace_back();
      for (int i = 1; i <= n; ++i) {
        x.back().push_back(vp.X(i, p));
        y.back().push_back(vp.Y(i, p));
        s.back().push_back(vp.sigY(i, p));
      }
    }
  }
  // The first pattern and point whose values are no finite numbers now.
  bool finite(int& pattern, int& point) const {
    for (int p = 1; p <= last; ++p)
      for (int i = 1; i <= static_cast<int>(x[tlvr::zero_based(p)].size()); ++i)
        if (!fio::within_single_precision(vp.X(i, p)) || !fio::within_single_precision(vp.Y(i, p)) ||
            !fio::within_single_precision(vp.sigY(i, p))) {
          pattern = p, point = i;
          return false;
        }
    return true;
  }
  void give_back() const {
    for (int p = 1; p <= last; ++p)
      for (int i = 1; i <= static_cast<int>(x[tlvr::zero_based(p)].size()); ++i) {
        vp.X(i, p) = x[tlvr::zero_based(p)][tlvr::zero_based(i)];
        vp.Y(i, p) = y[tlvr::zero_based(p)][tlvr::zero_based(i)];
        vp.sigY(i, p) = s[tlvr::zero_based(p)][tlvr::zero_based(i)];
      }
  }
};

// After a line that moved or scaled the values: true when every value is
// still a finite number; otherwise the values are given back and the line
// refused naming the first point that went beyond the reals.
bool finite_results(const Batch_State& s, const std::string& keyword, const Values_Kept& kept) {
  int pattern = 0, point = 0;
  if (kept.finite(pattern, point)) return true;
  kept.give_back();
  return refuse_line(s, keyword,
                     "point " + std::to_string(point) + " of pattern " + std::to_string(pattern) +
                         " would hold a value that is not a finite number (beyond the reals); nothing changed");
}

// The two limits of PLOT and the FIT keywords, when the line gives them:
// both must read as finite numbers (a line of one limit, or more than two,
// is refused too); they replace the kept ones and go into the zoom range.
bool take_limits(Batch_State& s, const std::string& keyword, const std::vector<std::string>& args) {
  if (args.empty()) return true;
  if (args.size() != 2) return refuse_line(s, keyword, "it takes no limit or two (xmin and xmax)");
  const std::optional<double> a = needed_number(s, keyword, args, 0, "limit");
  if (!a) return false;
  const std::optional<double> b = needed_number(s, keyword, args, 1, "limit");
  if (!b) return false;
  s.limit_min = static_cast<float>(*a);
  s.limit_max = static_cast<float>(*b);
  vp.zoom_Xmin = s.limit_min;
  vp.zoom_Xmax = s.limit_max;
  s.zoom_fixed = true;
  return true;
}

// Lines of the file that are comments: their first character that is no
// blank is "!" or "#".
bool comment_line(const std::string& line) {
  const std::size_t k = line.find_first_not_of(" \t");
  return k != std::string::npos && (line[k] == '!' || line[k] == '#');
}

}  // namespace

bool run_command_file(const std::string& name) {
  const std::string file = existing_name(trimmed(name));
  if (!exists(file)) return stop_with("! " + trimmed(name) + " command file does not exist !", "Vantor message:");
  // A directory, a pipe or a file without read permission is no command
  // file: refused with its reason (a pipe would be waited on for ever).
  namespace sh = tlvr::system_helpers;
  std::string why;
  if (sh::input_file_state(file, &why) == sh::Input_File_State::unreadable)
    return stop_with("! " + trimmed(name) + " command file cannot be read: " + why + " !", "Vantor message:");
  std::ifstream in(file, std::ios::binary);
  if (!in) return stop_with("! " + trimmed(name) + " command file cannot be opened !", "Vantor message:");
  Batch_State s;
  s.command_file = file;
  std::string raw;
  while (read_line(in, raw, LINE_WIDTH) == 0) {
    ++s.line_number;
    const std::string upper = u_case(raw);
    const std::vector<std::string> first = words_of(upper);
    if (first.empty()) return true;  // a blank line ends the file
    if (comment_line(raw)) continue;
    const std::string keyword = first[0];
    const std::string rest = raw.size() > keyword.size() ? adjustl(raw.substr(keyword.size())) : std::string();
    const std::vector<std::string> args = words_of(rest);
    if (args.size() > static_cast<std::size_t>(MAX_ARGUMENTS))
      return stop_with(" Too much arguments in the command" + keyword + " !!", "Vantor message");
    vp.Lecture_ok = s.file_read;
    const bool have_file = !trimmed(vp.current_file_name).empty() && vp.Npat >= 1;

    if (keyword == "FILE") {
      if (!file_line(s, raw)) return false;
    } else if (keyword == "SUBSTRACT") {
      if (!substract_line(s, raw, args.size())) return false;
    } else if (keyword == "SAVE_AS_XY") {
      if (!have_file) return nothing_loaded(s, keyword, "save");
      if (!save_as_xy_file("CMD", "", 1.0)) return false;
    } else if (keyword == "SAVE_AS_INSTRM_0") {
      if (!have_file) return nothing_loaded(s, keyword, "save");
      // A pattern the file cannot be resampled from is refused at its line,
      // naming the file and why.
      if (const std::string why = instrm_0_problem(); !why.empty())
        return refuse_line(s, keyword, why + ": nothing written to " + instrm_0_name());
      if (!save_as_instrm_0_file("CMD")) return false;
    } else if (keyword == "RESET") {
      reinitialisation();
      s.zoom_fixed = false;
    } else if (keyword == "PLOT") {
      if (!have_file) return nothing_loaded(s, keyword, "plot");
      if (!take_limits(s, keyword, args)) return false;
      if (args.size() == 2) {
        calcul_extrema();
        vp.zoom_Xmin = s.limit_min;
        vp.zoom_Xmax = s.limit_max;
        permut_real(vp.zoom_Xmin, vp.zoom_Xmax);
        vp.focus = true;
      } else {
        // PLOT alone plots the data's range, whatever range a line before
        // it set.
        take_range_of_shown();
        s.zoom_fixed = false;
        vp.focus = vp.zoom = false;
      }
      // The range is set and the plot drawn in the run's window; the next
      // line runs on it (a save, a picture, a fit of that range).
      picture_window();
      dessin();
    } else if (one_of(keyword, {"BITMAP", "BMP", "CREATE_BITMAP", "CREATE_BMP", "EXPORT_AS_BITMAP", "EXPORT_AS_BMP",
                                "SAVE_AS_BITMAP", "SAVE_AS_BMP"})) {
      if (!have_file) return nothing_loaded(s, keyword, "draw");
      picture_window();
      dessin();
      if (!create_bmp_file("CMD")) return false;
    } else if (one_of(keyword, {"EPS", "PS", "POSTSCRIPT", "CREATE_EPS", "CREATE_PS", "CREATE_POSTSCRIPT",
                                "EXPORT_AS_EPS", "EXPORT_AS_PS", "EXPORT_AS_POSTSCRIPT", "SAVE_AS_EPS", "SAVE_AS_PS",
                                "SAVE_AS_POSTSCRIPT"})) {
      if (!have_file) return nothing_loaded(s, keyword, "draw");
      picture_window();
      dessin();
      vp.orientation_paysage = true;
      if (!create_postscript_file("CMD")) return false;
    } else if (one_of(keyword, {"NORM_UXD", "UXD_NORMA", "NORMALISATION_UXD", "UXD_NORM", "UXD_NORMALISATION",
                                "NORM_XRDML", "XRDML_NORMA", "NORMALISATION_XRDML", "XRDML_NORM",
                                "XRDML_NORMALISATION"})) {
      // Data that are no multiscan, a scan without counting time or a file
      // not written: the line failed (its box says why).
      if (!have_file) return nothing_loaded(s, keyword, "normalise");
      if (!constant_time_normalization("CMD")) return false;
    } else if (keyword == "SHIFT_X" || keyword == "SHIFT_Y") {
      // The value must read as a finite number; one that would move a
      // value beyond the reals leaves every pattern as it was.
      // Every shift is applied, however small: a line is never passed over
      // in silence.
      const std::optional<double> v = needed_number(s, keyword, args, 0, "shift");
      if (!v) return false;
      if (!have_file) return nothing_loaded(s, keyword, "shift");
      auto& shift = keyword == "SHIFT_X" ? vp.shift_x : vp.shift_y;
      shift = *v;
      const Values_Kept kept;
      shift_calc(keyword == "SHIFT_X" ? "X" : "Y", shift);
      if (!finite_results(s, keyword, kept)) return false;
      if (keyword == "SHIFT_X") follow_moved_pattern(s);
    } else if (keyword == "OFFSET_X" || keyword == "OFFSET_Y") {
      // Every offset is applied, however small.
      const std::optional<double> v = needed_number(s, keyword, args, 0, "offset");
      if (!v) return false;
      if (!have_file) return nothing_loaded(s, keyword, "shift");
      auto& offset = keyword == "OFFSET_X" ? vp.common_offset_X : vp.common_offset_Y;
      offset = *v;
      const Values_Kept kept;
      offset_calc(keyword == "OFFSET_X" ? "X" : "Y", offset, vp.Npat);
      if (!finite_results(s, keyword, kept)) return false;
      if (keyword == "OFFSET_X") follow_moved_pattern(s);
    } else if (keyword == "MULTIPLY_X" || keyword == "MULTIPLY_Y") {
      // Every factor is applied, however small, but 0, which would leave
      // every value 0 (and every sigma 0, no deviation): refused.
      const std::optional<double> factor = needed_number(s, keyword, args, 0, "factor");
      if (!factor) return false;
      if (!have_file) return nothing_loaded(s, keyword, "multiply");
      if (*factor == 0.0)
        return refuse_line(s, keyword,
                           std::string("the factor 0 would make every ") +
                               (keyword == "MULTIPLY_Y" ? "intensity and every sigma 0" : "x value 0") +
                               ": nothing multiplied");
      const Values_Kept kept;
      // The pattern keeps the product of its factors, which its saves say.
      if (keyword == "MULTIPLY_Y") {
        scale_y_values(vp.Npat, *factor);  // the sigmas with them
        if (!finite_results(s, keyword, kept)) return false;
        if (vp.Npat <= vp.total_coef_mult_Y.size()) vp.total_coef_mult_Y(vp.Npat) *= *factor;
      } else {
        for (int i = 1; i <= vp.nombre_de_points(vp.Npat); ++i) vp.X(i, vp.Npat) *= *factor;
        if (!finite_results(s, keyword, kept)) return false;
        if (vp.Npat <= vp.total_coef_mult_X.size()) vp.total_coef_mult_X(vp.Npat) *= *factor;
        follow_moved_pattern(s);
      }
    } else if (one_of(keyword, {"FIT_SINGLE_PEAK", "FIT_SINGLE_DOUBLET_CU", "FIT_SINGLE_DOUBLET_MO",
                                "FIT_SINGLE_DOUBLET_CO", "FIT_SINGLE_DOUBLET_FE"})) {
      if (!have_file) return nothing_loaded(s, keyword, "fit");
      if (!take_limits(s, keyword, args)) return false;
      if (args.size() == 2) permut_real(vp.zoom_Xmin, vp.zoom_Xmax);
      const std::string mode = keyword == "FIT_SINGLE_PEAK" ? "CMD" : "CMD_" + keyword.substr(keyword.size() - 2);
      // Nothing fitted, a fit that did not converge or ended with values no
      // peak can have, or a result file not written: the line failed.
      if (!fit_single_peak_procedure(mode))
        return stop_with(" ! " + keyword + ": no fit of the peak that can be trusted (see the log and the " +
                             "listing): the command file " + s.command_file + " stops at line " +
                             std::to_string(s.line_number) + " !",
                         "Vantor message:");
    } else if (keyword == "WAVE") {
      // No wavelength: copper K-alpha1; one that does not read is refused.
      // One below 0.001 (0, or below zero) is no wavelength: refused rather
      // than replaced.
      std::optional<double> w;
      if (!args.empty() && !(w = needed_number(s, keyword, args, 0, "wavelength"))) return false;
      if (w && !(*w >= 0.001))
        return refuse_line(s, keyword, "the wavelength " + args[0] + " is below 0.001, which is no wavelength");
      if (!have_file) return nothing_loaded(s, keyword, "take the wavelength");
      // The patterns of the last FILE line, else the last pattern.
      int first = vp.Npat, last = vp.Npat;
      if (s.read_first >= 1 && s.read_last <= vp.Npat) first = s.read_first, last = s.read_last;
      for (int q = first; q <= last; ++q) {
        vp.longueur_d_onde(q) = w ? static_cast<float>(*w) : vp.wave_cu_Ka[0];
        vp.data_file(q).wavelength_assumed = false;
      }
    } else if (const auto c = conversions().find(keyword); c != conversions().end()) {
      if (!have_file) return nothing_loaded(s, keyword, "convert");
      // A conversion from a space the data are not in is refused: it would
      // take d values for angles, or angles for d values.
      const std::string present = present_space(), from = c->second.first;
      if (present != from)
        return stop_with(" ! " + keyword + ": the x values are " +
                             (present.empty() ? std::string("in no x space that converts") : "in " + present) +
                             ", not in " + from + ": nothing converted, the command file " + s.command_file +
                             " stops at line " + std::to_string(s.line_number) + " !",
                         "Vantor message:");
      // A conversion that could not run (no wavelength or p1 coefficient for
      // it, or data of no known space) stops the run: the lines after it
      // would save and plot unconverted values as if converted.
      bool converted = false;
      transf_x_space(c->second.first, c->second.second, &converted);
      if (!converted)
        return stop_with(" ! " + keyword +
                             ": the x values could not be converted (wavelength, p1 coefficient or data space unknown) !",
                         "Vantor message:");
      vp.X_space = space_index(c->second.second);
      if (vp.Npat >= 1) {
        take_range_of_shown();
        s.zoom_fixed = false;
      }
    } else {
      // A keyword the program has no action for: a run that skipped it
      // would end as if it had done what the file asks.
      return stop_with(" ! Unknown keyword \"" + keyword + "\" at line " + std::to_string(s.line_number) +
                           " of the command file " + s.command_file + " !",
                       "Vantor message:");
    }
  }
  return true;
}

}  // namespace vantor
