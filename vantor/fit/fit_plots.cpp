// The fit plots of both kinds of fit.
#include "fit_plots.h"

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>

#include "cw_peak_model.h"
#include "pattern_writers.h"
#include "small_routines.h"
#include "tlvr_fortran_io.h"
#include "tlvr_fortran_io_exact_fields.h"
#include "tof_peak_model.h"

namespace vantor {

namespace {

namespace fio = tlvr::fortran_io;
using tlvr::at1;

constexpr int red = 255, black = 0, blue = 255 * 65536, green = 128 * 256;
// The format number of the column files (X, Y) the curves are written as.
constexpr int column_file_format = 1;

// The title record of every curve file: the name of the fitted pattern,
// taken before slot 1 is replaced.
std::string plot_title;
// The raw file of the fitted pattern, which the observed curve keeps.
std::string fitted_raw_path;
int fitted_raw_format = 0;
void take_plot_title() {
  const int p = vp.num_file_on_screen >= 1 && vp.num_file_on_screen <= vp.data_file.size() ? vp.num_file_on_screen : 1;
  fitted_raw_path = p <= vp.data_file.size() ? vp.data_file(p).raw_path : std::string();
  fitted_raw_format = p <= vp.data_file.size() ? vp.data_file(p).raw_format : 0;
  std::string name = p <= vp.data_file.size() ? vp.data_file(p).name : std::string();
  name.resize(256, ' ');
  plot_title = "! TITLE: " + name;
}
const std::string& title_record() { return plot_title; }

// One point of a curve file: 2(2X,F12.5), each value with the decimals (or
// the wider field) it needs to read back as itself.
void point_record(std::ostringstream& out, float x, float y) {
  out << " " << fio::exact_fixed_field(x, 13, 5) << " " << fio::exact_fixed_field(y, 13, 5) << "\n";
}

// Slot j takes n points of x and y.
void fill_slot(int j, std::span<const float> x, auto&& y, int n) {
  const int m = std::min(n, vp.X.rows());
  for (int i = 1; i <= m; ++i) {
    vp.X(i, j) = at1(x, i);
    vp.Y(i, j) = y(i);
  }
  vp.nombre_de_points(j) = m;
  vp.trace_pattern(j) = true;
}

void features(int j, int color, int marker, float size, int style, bool keep_color = false) {
  Pattern_Features_Type& f = vp.pattern(j);
  if (!keep_color) f.color = color;
  f.marker = marker;
  f.size = size;
  f.style = style;
}

// A new slot, when one is left before the last.
bool next_slot(int& j) {
  if (vp.Npat + 1 == vp.MaxCourbes || vp.Npat + 1 > vp.MaxCourbes) return false;
  j = ++vp.Npat;
  return true;
}

std::string in_data_directory(const std::string& name) {
  std::string path = trimmed(vp.data_directory) + trimmed(name);
  if (path.size() > 256) path.resize(256);
  return path;
}

// Slot j's name and file: a curve file of two columns, read again as a
// column file (so a session of the fit plot reopens it). The observed curve
// (slot 1) keeps the raw file of the fitted pattern; a computed curve comes
// from no raw file.
void slot_name(int j, const std::string& name, const std::string& path) {
  Data_File_Features_Type& d = vp.data_file(j);
  d.name = name;
  d.path = path;
  d.format = column_file_format;
  d.number_in_file = 0;
  d.read_once = false;
  d.raw_path = j == 1 ? fitted_raw_path : std::string();
  d.raw_format = j == 1 ? fitted_raw_format : 0;
}

// The observed curve in slot 1, its file "jzx_fit.dom" in the current
// directory.
void observed(std::span<const float> x, std::span<const float> yobs, int n) {
  vp.Npat = 1;
  std::ostringstream out;
  out << title_record() << "\n";
  for (int i = 1; i <= n; ++i) {
    vp.Yobs_mini = std::min(vp.Yobs_mini, at1(yobs, i));
    vp.Yobs_maxi = std::max(vp.Yobs_maxi, at1(yobs, i));
    point_record(out, at1(x, i), at1(yobs, i));
  }
  write_output_file("jzx_fit.dom", out.str());
  vp.Y_delta = vp.Yobs_maxi - vp.Yobs_mini;
  fill_slot(1, x, [&](int i) { return at1(yobs, i); }, n);
  slot_name(1, "Yobs", "jzx_fit.dom");
  features(1, red, 4, 1.5f, 0);
}

void calculated_and_difference(std::span<const float> x, std::span<const float> ycalc, int n, int npeak,
                               int calculated_slot) {
  int j = 0;
  bool made = false;
  if (calculated_slot > 0) {
    if (vp.MaxCourbes != 2 && calculated_slot <= vp.MaxCourbes) {
      j = calculated_slot;
      vp.Npat = std::max(vp.Npat, j);
      made = true;
    }
  } else {
    made = next_slot(j);
  }
  if (made) {
    const std::string path = in_data_directory("jzx_fit.cal");
    std::ostringstream out;
    out << title_record() << "\n";
    out << fio::fmt("(A,I2,A)", "! Calculated profile with ", npeak, npeak == 1 ? " peak" : " peaks") << "\n";
    for (int i = 1; i <= n; ++i) point_record(out, at1(x, i), at1(ycalc, i));
    write_output_file(path, out.str());
    fill_slot(j, x, [&](int i) { return at1(ycalc, i); }, n);
    slot_name(j, "jzx_fit.cal", path);
    features(j, black, 1, 0.0f, 1);
  }
  const int previous = j;
  if (previous == 0 || !next_slot(j)) return;
  const std::string path = in_data_directory("obs_calc.xy");
  std::ostringstream out;
  out << title_record() << "\n" << "! Yobs - Ycalc \n";
  const float shift = vp.Yobs_mini - 0.2f * vp.Y_delta;
  for (int i = 1; i <= std::min(n, vp.X.rows()); ++i) {
    const float d = vp.Y(i, 1) - vp.Y(i, previous) + shift;
    point_record(out, at1(x, i), d);
  }
  write_output_file(path, out.str());
  fill_slot(j, x, [&](int i) { return vp.Y(i, 1) - vp.Y(i, previous) + shift; }, n);
  slot_name(j, "Yobs-Ycalc", path);
  features(j, blue, 1, 0.0f, 1);
}

void positions(const std::vector<float>& peaks, float lo, float hi) {
  int j = 0;
  if (!next_slot(j)) return;
  vp.last_file = j;
  const std::string path = in_data_directory("peaks.xy");
  std::ostringstream out;
  out << title_record() << "\n" << "! peaks position\n";
  const float level = vp.Yobs_mini - 0.1f * vp.Y_delta;
  int m = 0;
  for (const float p : peaks) {
    if (!(lo < p && p < hi) || m >= vp.X.rows()) continue;
    ++m;
    vp.X(m, j) = p;
    vp.Y(m, j) = level;
    point_record(out, p, level);
  }
  write_output_file(path, out.str());
  vp.nombre_de_points(j) = m;
  vp.trace_pattern(j) = true;
  slot_name(j, "peaks positions", path);
  features(j, green, 8, 2.5f, 0);
  vp.modif_pattern_color = vp.modif_pattern_marker = vp.modif_pattern_style = vp.modif_pattern_pen_width = true;
}

// The per-peak files of earlier fits in the data directory: "peak_" and a
// number, ".xy".
void delete_old_peak_files() {
  namespace fs = std::filesystem;
  std::error_code ec;
  const std::string dir = trimmed(vp.data_directory);
  const fs::path folder = dir.empty() ? fs::path(".") : fs::path(dir);
  static const std::regex peak_file("peak_[0-9]+\\.xy");
  std::vector<fs::path> old;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec) && std::regex_match(it->path().filename().string(), peak_file)) old.push_back(it->path());
  for (const auto& p : old) fs::remove(p, ec);
}

}  // namespace

void cwl_fit_final_plot(std::span<const float> x, std::span<const float> yobs, std::span<const float> ycalc,
                        const Array2<float>& curves, int n, int flag) {
  const Cwl_Fit_Data& f = cwl_fit;
  n = std::min({n, static_cast<int>(x.size()), static_cast<int>(yobs.size())});
  ++fit_plots_drawn;
  take_plot_title();
  observed(x, yobs, n);
  const int npeak = vp.npeak;
  if (npeak + 4 < vp.MaxCourbes && npeak >= 2 && curves.columns() >= 1) {
    delete_old_peak_files();
    for (int k = 1; k <= npeak && k <= curves.columns(); ++k) {
      const float p = f.value(f.peak_index(k));
      if (!(f.Ang_init < p && p < f.Ang_fin)) continue;
      const std::string name = "peak_" + (k < 100 ? std::to_string(k) : std::string("**")) + ".xy";
      int j = 0;
      if (!next_slot(j)) continue;
      const std::string path = in_data_directory(name);
      std::ostringstream out;
      out << title_record() << "\n" << fio::fmt("(A,I2)", "! Peak: ", k) << "\n";
      const int m = std::min(n, curves.rows());
      for (int i = 1; i <= m; ++i) point_record(out, at1(x, i), curves(i, k));
      write_output_file(path, out.str());
      fill_slot(j, x, [&](int i) { return curves(i, k); }, m);
      slot_name(j, name, path);
      features(j, 0, 1, 0.0f, 1, true);
    }
  }
  if (flag == 0) calculated_and_difference(x, ycalc, n, npeak, 0);
  std::vector<float> peaks;
  for (int k = 1; k <= npeak; ++k) peaks.push_back(f.value(f.peak_index(k)));
  positions(peaks, f.Ang_init, f.Ang_fin);
  vp.nb_pattern_to_plot = vp.Npat;
}

void tof_fit_final_plot(std::span<const float> x, std::span<const float> yobs, std::span<const float> ycalc, int n,
                        int flag) {
  const Tof_Fit_Data& f = tof_fit;
  n = std::min({n, static_cast<int>(x.size()), static_cast<int>(yobs.size())});
  take_plot_title();
  observed(x, yobs, n);
  const int npeak = vp.npeak;
  if (flag == 0) calculated_and_difference(x, ycalc, n, npeak, 2);
  std::vector<float> peaks;
  for (int k = 1; k <= npeak; ++k) peaks.push_back(f.value(f.peak_index(k)));
  positions(peaks, f.TOF_init, f.TOF_fin);
  vp.nb_pattern_to_plot = vp.Npat;
}

}  // namespace vantor
