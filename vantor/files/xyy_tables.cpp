// The XYY table: tab-separated columns sharing one X column, each Y column
// (with the sigma column after it, when it has one) a pattern of its own.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

#include "store_setup.h"
#include "pattern_loader.h"
#include "small_routines.h"
#include "raw_data_readers.h"
#include "menus_and_toolbars.h"
#include "settings_reader.h"
#include "tlvr_fortran_io.h"
#include "tlvr_fortran_io_exact_fields.h"
#include "tlvr_realwin.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace {

namespace fio = tlvr::fortran_io;

// The labels are read from their first 16 characters; the lines and the
// values whole, so that a table of many columns or of wide values reads.
constexpr std::size_t XYY_LABEL = 16;
// The room an XYY table always gets: 1000 patterns of 1000 points, or the
// table's size when it is larger (its points times patterns kept near
// those 1000 x 1000 values when the points are more).
constexpr int XYY_PATTERNS = 1000, XYY_POINTS = 1000;

// The fields of a line between its tabs: n of them, the last the rest of the
// line; missing ones blank.
std::vector<std::string> tab_fields(const std::string& line, int n) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (int k = 1; k <= n; ++k) {
    if (start > line.size()) {
      fields.emplace_back();
      continue;
    }
    const std::size_t tab = k == n ? std::string::npos : line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    start = tab == std::string::npos ? line.size() + 1 : tab + 1;
  }
  return fields;
}

// A field read as one finite number (free format).
bool read_number(const std::string& field, double& value) {
  const std::string text = adjustl(field);
  if (text.empty()) return false;
  fio::Runtime_Error_Kept kept;
  return fio::read_list(text, value) == 0 && fio::within_single_precision(value);
}

struct Xyy_Pattern {
  std::string name;
  bool with_sigma = false;
  std::vector<double> x, y, s;
};

}  // namespace

int get_tab_nb(const std::string& line) { return static_cast<int>(std::count(line.begin(), line.end(), '\t')); }

void lecture_fichier_xyy(bool reset_plot) {
  const std::string name = adjustl(vp.current_file_name);
  // A pipe or a directory under the name is refused before it is opened.
  std::ifstream in;
  if (!unreadable_input(name)) in.open(name, std::ios::binary);
  if (!in.is_open()) {
    vp.info_box = message_box(unreadable_input(name) ? opening_failure(trimmed(name))
                                                     : " ERROR OPENING THE " + trimmed(name) + " FILE !",
                              "Vantor message:");
    vp.Lecture_ok = false;
    return;
  }
  // Read whole first: a damaged table, or one beyond the store, leaves the
  // patterns shown as they were.
  std::string line;
  if (read_line(in, line) != 0) {
    vp.ier = 1;
    gestion_des_erreurs(name, "Error reading line 1");
    return;
  }
  line = adjustl(line);
  // The comment lines the XYY writer puts before the labels ("!" lines
  // without a tab) are skipped: the labels are the first line with a tab.
  int line_number = 1;
  while (!line.empty() && line[0] == '!' && get_tab_nb(line) == 0) {
    std::string next;
    if (read_line(in, next) != 0) break;
    ++line_number;
    line = adjustl(next);
  }
  if (!line.empty() && line[0] == '!') line = adjustl(line.substr(1));
  const int n = get_tab_nb(line) + 1;
  std::vector<std::string> labels = tab_fields(line, n);
  std::vector<bool> sigma_column(static_cast<std::size_t>(n), false);
  bool any_sigma = false;
  for (int c = 1; c <= n; ++c) {
    std::string& label = labels[tlvr::zero_based(c)];
    label = adjustl(c < n ? label.substr(0, std::min(label.size(), XYY_LABEL)) : label);
    if (c > 1 && l_case(label.substr(0, 4)) == "sig(") {
      sigma_column[tlvr::zero_based(c)] = true;
      any_sigma = true;
    }
  }
  // The points a pattern may hold: what the store holds now or with the
  // settings' limits, 1000 at least.
  const int keep_patterns = vp.MaxCourbes, keep_points = vp.MaxPoints, keep_reflections = vp.MaxRefl;
  get_dimensions_arrays();
  const int max_points = std::max({keep_points, vp.MaxPoints, XYY_POINTS});
  const int settings_patterns = vp.MaxCourbes;
  vp.MaxCourbes = keep_patterns, vp.MaxPoints = keep_points, vp.MaxRefl = keep_reflections;
  std::vector<Xyy_Pattern> patterns;
  int current = 0;  // the column of the pattern being read, 0 none
  auto fail = [&](const std::string& message) {
    vp.ier = 1;
    gestion_des_erreurs(name, message);
  };
  while (read_line(in, line) == 0) {
    ++line_number;
    const std::vector<std::string> fields = tab_fields(line, n);
    bool blank_line = true;
    for (const std::string& f : fields) blank_line = blank_line && adjustl(f).empty();
    if (blank_line) continue;
    int column = 0;
    // The first Y value of the line (a sigma alone names no pattern).
    for (int c = 2; c <= n && column == 0; ++c)
      if (!sigma_column[tlvr::zero_based(c)] && !adjustl(fields[tlvr::zero_based(c)]).empty()) column = c;
    if (column == 0) column = current;
    if (column == 0) continue;  // no Y value yet: no pattern to add the X to
    const std::string error = "Error reading line " + std::to_string(line_number);
    if (column != current) {
      if (static_cast<int>(patterns.size()) >= XYY_PATTERNS) {
        vp.info_box = message_box("!! Max_Patterns = " + fio::fmt("(I4)", XYY_PATTERNS) + " in Vantor.set !!",
                                  "Vantor Warning!");
        vp.Lecture_ok = false;
        return;
      }
      Xyy_Pattern p;
      const std::string& label = labels[tlvr::zero_based(column)];
      p.name = trimmed(label.substr(0, std::min(label.size(), XYY_LABEL)));
      patterns.push_back(std::move(p));
      current = column;
    }
    Xyy_Pattern& p = patterns.back();
    if (static_cast<int>(p.x.size()) >= max_points) {
      increase_maxpoints(static_cast<int>(p.x.size()) + 1);
      return;
    }
    double x = 0.0, y = 0.0, s = 0.0;
    if (!read_number(fields[0], x) || !read_number(fields[tlvr::zero_based(current)], y)) return fail(error);
    const bool sigma = current < n && sigma_column[tlvr::zero_based(current + 1)];
    if (sigma && !read_number(fields[tlvr::zero_based(current + 1)], s)) return fail(error);
    p.with_sigma = p.with_sigma || sigma;
    p.x.push_back(x);
    p.y.push_back(y);
    p.s.push_back(s);
  }
  in.close();
  if (patterns.empty()) {
    vp.info_box = message_box(trimmed(name) + " file contains no data !!", "Vantor message:");
    vp.Lecture_ok = false;
    return;
  }

  // The store for the table, the settings read again, the table's own
  // values kept; the plot is reset only now that the table has read.
  std::size_t longest = 0;
  for (const Xyy_Pattern& p : patterns) longest = std::max(longest, p.x.size());
  const int points = std::max(XYY_POINTS, static_cast<int>(longest));
  const int room = std::max(settings_patterns, XYY_PATTERNS * XYY_POINTS / points);
  const int store_patterns = std::max(std::min(XYY_PATTERNS, room), static_cast<int>(patterns.size()) + 2);
  const std::string xyy_name = vp.file_name(FILE_NAME_XYY), data_directory = vp.data_directory;
  const std::string chosen = vp.scroll_name(SCROLL_XYY);
  const bool xyy = vp.file_type.XYY;
  const int format = vp.Num_file_format;
  if (reset_plot) {
    reinitialisation();
    vp.Num_file_format = format;
    vp.current_file_name = name;
  }
  resize_store(store_patterns, points);
  vp.file_name(FILE_NAME_XYY) = xyy_name;
  vp.scroll_name(SCROLL_XYY) = chosen;
  vp.file_type.XYY = xyy;
  vp.data_directory = data_directory;
  vp.current_file_name = name;
  std::string directory;
  get_name_directory(name, vp.fichier_reduit, directory);
  vp.trace_sigma = any_sigma;
  if (any_sigma && !vp.run_Vantor_by_command_line) set_menu_state(213, tlvr::realwin::MF_CHECKED);

  vp.Npat = static_cast<int>(patterns.size());
  for (int k = 1; k <= vp.Npat; ++k) {
    const Xyy_Pattern& p = patterns[tlvr::zero_based(k)];
    const int points = static_cast<int>(p.x.size());
    for (int i = 1; i <= points; ++i) {
      vp.X(i, k) = p.x[tlvr::zero_based(i)];
      vp.Y(i, k) = p.y[tlvr::zero_based(i)];
      vp.sigY(i, k) = p.s[tlvr::zero_based(i)];
    }
    vp.nombre_de_points(k) = points;
    vp.sigma(k) = p.with_sigma;
    vp.data_file(k).name = p.name;
    vp.data_file(k).path = name;
    vp.data_file(k).format = vp.Num_file_format;
  }
  vp.nb_pattern_to_plot = vp.Npat;
  vp.sup_file = vp.Npat < vp.MaxCourbes;
  if (vp.Npat == 1) vp.num_file_on_screen = 1;
  vp.legend_X.text = labels[0].substr(0, std::min(labels[0].size(), XYY_LABEL));
  vp.change_legende = true;
  vp.Lecture_ok = true;
}

}  // namespace vantor
