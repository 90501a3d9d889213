// .uxd files in counts or counts per second, one scan (format 9) or every
// scan of a multiscan (format 56), .dql files, and the constant counting-time
// normalisation of multiscans.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <fstream>
#include <sstream>

#include "pattern_loader.h"
#include "pattern_writers.h"
#include "program_dialogs.h"
#include "small_routines.h"
#include "menus_and_toolbars.h"
#include "screen_drawing.h"
#include "reader_support.h"
#include "raw_data_readers.h"
#include "x_space.h"
#include "mouse_modes.h"
#include "tlvr_math_general.h"
#include "tlvr_realwin.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

using namespace reading;
namespace rw = tlvr::realwin;

namespace {

enum class Uxd_Kind { none, counts, cps, theta_counts, theta_cps };

struct Uxd_Scan {
  Scan scan;
  float step_size = 0, time = 0, wave = 0, temperature = 0;
  bool has_wave = false, has_temperature = false;
  float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};

// The value of a key line: the text after the first "=", trimmed.
std::string key_value(const std::string& line) { return adjustl(after_first(line, '=')); }

// A header number read when its value is not blank; a value that is not a
// number fails with "! Erroneous format !", one that is no finite number
// naming its key and line.
template <class T>
bool header_number(const std::string& line, T& value, bool& present, int line_number) {
  const std::string v = key_value(line);
  present = false;
  if (adjustl(v).empty()) return true;
  T t{};
  const int status = list_values(v, t);
  if (status == NOT_FINITE) {
    const std::string key = trimmed(line.substr(0, line.find('=')));
    return report(1, "Error reading the " + key + " value at line " + std::to_string(line_number) +
                         not_finite_part(status));
  }
  if (status != 0) return erroneous_format();
  value = t;
  present = true;
  return true;
}

// The fields of a line cut at the separator (empty fields at its end
// dropped; one between two separators kept, an empty value that the
// reading refuses). Tabs space the columns as blanks do: a run of tabs and
// blanks is one separator.
std::vector<std::string> fields(const std::string& line, char sep) {
  std::vector<std::string> f;
  if (sep == '\t') {
    std::string t = line;
    replace_car(t, "\t", " ");
    for (const std::string& w : words(t)) f.push_back(w);
    return f;
  }
  std::size_t start = 0;
  while (start <= line.size()) {
    const std::size_t at = line.find(sep, start);
    f.push_back(line.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) break;
    start = at + 1;
  }
  while (!f.empty() && blank_line(f.back())) f.pop_back();
  return f;
}

}  // namespace

void data_socabim(const std::string& mode) {
  const bool multi = mode.substr(0, 5) == "multi";
  const int first = multi ? 1 : vp.Npat;
  std::vector<Uxd_Scan> scans;
  std::string line;
  float step_time = 0.0f;  // shared by the scans of one file
  // A multiscan file gives the step of its scans itself; one scan alone
  // may keep the step in use.
  float thmin = vp.THmin, step = multi ? 0.0f : vp.step;
  std::string title = vp.legend_main.text, date = vp.experiment_date;
  struct Drive {
    bool set = false;
    std::string legend;
    int space = 1;
    bool two_theta = true;
  } drive;
  int line_number = lines_before();
  // Lines are read whole: a long line keeps every value it holds.
  const auto next = [&](std::string& l) {
    const int status = next_line(l);
    if (status == 0) ++line_number;
    return status;
  };
  // A comment line among the counts: one that begins with ";" or "!".
  const auto comment = [](const std::string& l) {
    const std::string a = adjustl(l);
    return !a.empty() && (a.front() == ';' || a.front() == '!');
  };
  while (true) {
    if (multi) {
      // Blank lines at the end of the file start no scan.
      long long here = position();
      std::string probe;
      bool more = false;
      while (next_line(probe) == 0) {
        if (!blank_line(probe)) {
          more = true;
          break;
        }
        here = position();
      }
      if (!more) break;
      back_to(here);
      if (first + static_cast<int>(scans.size()) >= vp.MaxCourbes) {
        max_patterns_warning();
        break;
      }
    }
    Uxd_Scan sc;
    Uxd_Kind kind = Uxd_Kind::none;
    int declared = -1;  // the scan's _STEPCOUNT
    // The header up to the data key.
    while (kind == Uxd_Kind::none) {
      if (next(line) != 0) return void(erroneous_format());
      if (blank_line(line)) continue;
      bool present = false;
      if (line.rfind("_DRIVE", 0) == 0) {
        if (line.find('=') == std::string::npos) continue;
        std::string item = key_value(line);
        const std::vector<std::string> w = words(item);
        item = w.empty() ? std::string() : w.front();
        if (!item.empty() && (item.front() == '\'' || item.front() == '"')) item.erase(0, 1);
        if (!item.empty() && (item.back() == '\'' || item.back() == '"')) item.pop_back();
        item = adjustl(item);
        if (item.rfind("COUPLED", 0) == 0) drive = {true, vp.legend_2theta, 1, true};
        else if (item.rfind("PHI", 0) == 0) drive = {true, vp.legend_phi, 8, false};
        else if (item.rfind("OMEGA", 0) == 0) drive = {true, vp.legend_omega, 6, false};
      } else if (line.rfind("_DATEMEASURED", 0) == 0) {
        date = key_value(line);
      } else if (line.rfind("_COUNTS", 0) == 0) {
        kind = Uxd_Kind::counts;
      } else if (line.rfind("_CPS", 0) == 0) {
        kind = Uxd_Kind::cps;
      } else if (line.rfind("_2THETACOUNTS", 0) == 0) {
        kind = Uxd_Kind::theta_counts;
      } else if (line.rfind("_2THETACPS", 0) == 0) {
        kind = Uxd_Kind::theta_cps;
      } else if (line.rfind("_SAMPLE=", 0) == 0) {
        title = key_value(line);
      } else if (line.rfind("_START", 0) == 0) {
        if (!header_number(line, thmin, present, line_number)) return;
      } else if (line.rfind("_STEPSIZE", 0) == 0) {
        if (!header_number(line, step, present, line_number)) return;
        if (present) sc.step_size = step;
      } else if (line.rfind("_STEPTIME", 0) == 0) {
        if (!header_number(line, step_time, present, line_number)) return;
      } else if (line.rfind("_STEPCOUNT", 0) == 0) {
        int count = 0;
        if (!header_number(line, count, present, line_number)) return;
        if (present && count > vp.MaxPoints) return increase_maxpoints(count);
        if (present) declared = count;
      } else if (line.rfind("_WL1", 0) == 0) {
        if (!header_number(line, sc.wave, sc.has_wave, line_number)) return;
      } else if (line.rfind("_TEMPERATURE", 0) == 0) {
        if (!header_number(line, sc.temperature, sc.has_temperature, line_number)) return;
      }
    }
    sc.time = step_time;
    sc.step_size = sc.step_size == 0.0f ? step : sc.step_size;
    if ((kind == Uxd_Kind::counts || kind == Uxd_Kind::theta_counts || kind == Uxd_Kind::theta_cps) &&
        line.find('=') != std::string::npos) {
      do {
        if (next(line) != 0) return void(erroneous_format());
      } while (blank_line(line));
    }
    // Counts or counts per second, asked once.
    if (vp.run_Vantor_by_command_line) vp.uxd_type = true;
    if (!vp.uxd_type) {
      dialog_box_cps(vp.data_CPS);
      if (!vp.click_on_ok) {
        vp.Lecture_ok = false;
        return;
      }
      vp.uxd_type = true;
    }
    if (vp.data_CPS && step_time < vp.eps) {
      vp.info_text = " \"STEP_TIME\" item not defined in the .UXD file !";
      return void(own_message(vp.info_text, "Vantor message: ", " => " + trimmed(vp.info_text)));
    }
    if (sc.step_size == 0.0f || !std::isfinite(sc.step_size)) {
      // Without a step every point would lie on the start angle.
      vp.info_text = " \"_STEPSIZE\" item not defined for scan " + std::to_string(scans.size() + 1) +
                     " of the .UXD file !";
      return void(own_message(vp.info_text, file_caption(), " => " + trimmed(vp.info_text)));
    }
    const bool theta = kind == Uxd_Kind::theta_counts || kind == Uxd_Kind::theta_cps;
    // The separator of the data, from their first line.
    const long long data_start = position();
    const int data_line = line_number;
    char sep = ' ';
    do {
      if (next(line) != 0) return void(erroneous_format());
    } while (blank_line(line) || comment(line));
    if (line.find('\t') != std::string::npos) sep = '\t';
    else if (line.find(';') != std::string::npos && line.front() != ';') sep = ';';
    else if (line.find(',') != std::string::npos) sep = ',';
    back_to(data_start);
    line_number = data_line;
    Scan& s = sc.scan;
    bool ended_by_next_scan = false;
    // The counts up to the end of the file or the header of the next scan
    // (a "_" line, read again as its first line), comment lines passed
    // wherever they stand.
    long long before_line = position();
    while (next(line) == 0) {
      if (blank_line(line) || comment(line)) {
        before_line = position();
        continue;
      }
      if (adjustl(line).front() == '_') {
        ended_by_next_scan = true;
        back_to(before_line);
        --line_number;
        break;
      }
      const std::string error = " Error at line #: " + fio::fmt("(I6)", line_number);
      std::vector<std::string> values;
      if (sep == ' ') {
        std::string t = line;
        replace_car(t, "\t", " ");
        for (const std::string& w : words(t)) values.push_back(w);
      } else {
        values = fields(line, sep);
      }
      for (const std::string& v : values)
        if (blank_line(v)) return void(report(1, error + ": \"" + trimmed(adjustl(line)) + "\" holds an empty value"));
      // A line of an angle and its count: one cut short, with its angle
      // alone, would lose its point.
      if (theta && values.size() < 2)
        return void(report(1, error + ": \"" + trimmed(adjustl(line)) + "\" holds no count after its angle"));
      if (theta) {
        // The 2-theta column: X is rebuilt from the start and step, but an
        // angle that does not read is a damaged line, refused as the
        // library's reader refuses it.
        float angle = 0;
        if (const int status = list_values(values.front(), angle); status != 0)
          return void(report(1, error + not_finite_part(status)));
        values.erase(values.begin());
      }
      if (s.size() + static_cast<int>(values.size()) > vp.MaxPoints) {
        // The scan's own count, from the lines up to its end.
        int count = s.size() + static_cast<int>(values.size());
        while (next(line) == 0 && (blank_line(line) || adjustl(line).front() != '_')) {
          if (comment(line)) continue;
          std::string t = line;
          replace_car(t, "\t", " ");
          replace_car(t, std::string(1, sep), " ");
          count += static_cast<int>(words(t).size()) - (theta && !words(t).empty() ? 1 : 0);
        }
        return increase_maxpoints(count);
      }
      for (const std::string& v : values) {
        float y = 0;
        const int status = list_values(v, y);
        if (status != 0) return void(report(1, error + not_finite_part(status)));
        s.y.push_back(y);
      }
      before_line = position();
    }
    if (ended_by_next_scan && !multi)
      vp.info_box = message_box(" ! Only the first scan of this multiple scan file can be displayed  !", file_caption());
    const int n = s.size();
    if (n < 1) return void(erroneous_format());
    // A scan of fewer points than its header declares is cut.
    if (declared >= 0 && n < declared)
      return void(report(1, "Error reading the data of scan " + std::to_string(scans.size() + 1) + ": it holds " +
                                std::to_string(n) + " points, its _STEPCOUNT declares " + std::to_string(declared)));
    s.x.resize(s.y.size());
    s.s.resize(s.y.size());
    fill_grid(s, thmin, step);
    const float t = step_time;
    const bool counts = kind == Uxd_Kind::counts || kind == Uxd_Kind::theta_counts;
    sc.xmin = sc.ymin = FLT_MAX;
    sc.xmax = sc.ymax = -FLT_MAX;
    for (int i = n - 1; i >= 0; --i) {
      const auto k = static_cast<std::size_t>(i);
      float& y = s.y[k];
      float sigma = 0;
      if (counts && !vp.data_CPS) {
        sigma = std::sqrt(std::fabs(y));
      } else if (counts) {
        y /= t;
        sigma = std::sqrt(t * std::fabs(y)) / t;
      } else if (!vp.data_CPS) {
        y *= t;
        sigma = std::sqrt(std::fabs(y));
      } else {
        sigma = std::sqrt(t * std::fabs(y)) / t;
      }
      s.s[k] = sigma <= 1.0e-5f ? 1.0f : sigma;
      sc.xmin = std::min(sc.xmin, s.x[k]);
      sc.xmax = std::max(sc.xmax, s.x[k]);
      sc.ymin = std::min(sc.ymin, y);
      sc.ymax = std::max(sc.ymax, y);
    }
    scans.push_back(std::move(sc));
    if (!multi) break;
  }
  if (scans.empty()) return void(erroneous_format());
  for (std::size_t q = 0; q < scans.size(); ++q)
    if (!finite_points(scans[q].scan, scans.size() > 1 ? " of scan " + std::to_string(q + 1) : "")) return;
  for (std::size_t q = 0; q < scans.size(); ++q) {
    const int p = first + static_cast<int>(q);
    const Uxd_Scan& sc = scans[q];
    if (!commit(p, sc.scan)) return;
    vp.step_size(p) = sc.step_size;
    vp.Moniteur(p) = sc.time;
    // A scan without its wavelength gets the default one, as the loader
    // gives the last pattern.
    vp.longueur_d_onde(p) = sc.has_wave ? sc.wave : 0.0f;
    vp.data_file(p).wavelength_assumed = vp.longueur_d_onde(p) < vp.eps;
    if (vp.longueur_d_onde(p) < vp.eps) vp.longueur_d_onde(p) = vp.alpha1;
    if (sc.has_temperature) vp.temperature(p) = sc.temperature;
    vp.Xmin(p) = sc.xmin;
    vp.Xmax(p) = sc.xmax;
    vp.Ymin(p) = sc.ymin;
    vp.Ymax(p) = sc.ymax;
    vp.data_file(p).format = vp.Num_file_format;
    vp.data_file(p).path = vp.current_file_name;
  }
  if (drive.set) {
    vp.legend_X.text = drive.legend;
    vp.X_space = drive.space;
    vp.data_2theta = drive.two_theta;
    if (!drive.two_theta) vp.change_legende = vp.data_single_crystal = true;
  }
  vp.legend_main.text = title;
  vp.experiment_date = date;
  vp.THmin = thmin;
  vp.step = step;
  vp.Npat = first + static_cast<int>(scans.size()) - 1;
  if (multi) vp.nb_pattern_to_plot = vp.Npat;
  vp.Lecture_ok = true;
}

void data_baxs_dql() {
  std::string line;
  float wave = 0;
  bool has_wave = false, data = false;
  while (next_line(line) == 0) {
    if (line.size() > 256) line.resize(256);
    line = adjustl(line);
    if (line.rfind("Alpha1=", 0) == 0) {
      float w = 0;
      const int status = list_values(after_first(line, '='), w);
      if (status == NOT_FINITE) return void(report(1, "Error reading the Alpha1 value" + not_finite_part(status)));
      if (status != 0) return void(erroneous_format());
      wave = w;
      has_wave = true;
    } else if (line.rfind("[Data]", 0) == 0) {
      data = true;
      break;
    }
  }
  if (!data || next_line(line) != 0) return void(erroneous_format());  // no data, or no column titles
  Scan scan;
  while (next_line(line) == 0) {
    line = adjustl(line);
    if (line.empty()) continue;
    const int point = scan.size() + 1;
    const std::size_t first = line.find(','), last = line.rfind(',');
    if (first == std::string::npos) return void(data_error(point));
    // Y between the first and the last comma, or after the only one.
    const std::string ytext = first == last ? line.substr(first + 1) : line.substr(first + 1, last - first - 1);
    float x = 0, y = 0;
    int status = list_values(line.substr(0, first), x);
    if (status == 0) status = list_values(ytext, y);
    if (status != 0) return void(data_error(point, status));
    if (scan.size() >= vp.MaxPoints) return increase_maxpoints(scan.size() + 1);
    scan.x.push_back(x);
    scan.y.push_back(y);
    scan.s.push_back(std::sqrt(std::fabs(y)));
  }
  if (scan.size() < 1) return void(erroneous_format());
  if (!commit(vp.Npat, scan)) return;
  if (has_wave) vp.longueur_d_onde(vp.Npat) = wave;
  vp.Lecture_ok = true;
}

// ------------------------------------------- constant counting-time normalisation

bool constant_time_normalization(const std::string& origin) {
  const bool uxd = vp.Num_file_format == vp.file_format.UXD_multi;
  const bool xrdml = vp.Num_file_format == vp.file_format.XRDML_multi;
  const std::string caption = "Vantor message: constant time normalization";
  if (!uxd && !xrdml) {
    vp.info_box = message_box("This routine is adapted for multiscans data files !", caption);
    return false;
  }
  const bool batch = origin.substr(0, 3) == "CMD";
  const int P = vp.Npat;
  if (P < 1) {
    vp.info_box = message_box("This routine is adapted for multiscans data files !", caption);
    return false;
  }
  // Every scan needs a counting time: t_norm / t_p would be infinite.
  for (int p = 1; p <= P; ++p)
    if (!(vp.Moniteur(p) >= vp.eps)) {
      vp.info_box = message_box("! The counting time of scan #" + std::to_string(p) +
                                    " is zero: the scans cannot be normalised !",
                                caption);
      return false;
    }
  long long n_tot = 0;
  double t_tot = 0.0;
  for (int p = 1; p <= P; ++p) {
    n_tot += vp.nombre_de_points(p);
    t_tot += static_cast<double>(vp.Moniteur(p)) * vp.nombre_de_points(p);
  }
  if (n_tot < 1) {
    vp.info_box = message_box("This routine is adapted for multiscans data files !", caption);
    return false;
  }
  const float t_norm = static_cast<float>(t_tot / static_cast<double>(n_tot));

  std::string name, directory;
  get_name_directory(vp.current_file_name, name, directory);
  const std::size_t dot = name.rfind('.');
  const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  const std::string out_name = stem + "_INSTRM10.dat";

  // The report window.
  if (vp.CTN_window != 0 && rw::window_exists(vp.CTN_window)) rw::destroy_window(vp.CTN_window);
  vp.CTN_window = rw::create_window(uxd ? " Constant time normalization of UXD data:  "
                                        : " Constant time normalization of XRDML data:  ",
                                    rw::SCROLL_TEXT, 0.2f, 0.05f, 0.6f, 0.35f, rw::select_font("courier", 8),
                                    rw::load_icon("vantor_icon"));
  rw::capture_mouse_events(vp.CTN_window, drag_proc, rw::MOUSE_DRAG_OUT);
  const auto show = [](const std::string& text) { rw::write_scroll_line(vp.CTN_window, kit_text(text)); };

  // The file is written whole once made: one that cannot be written leaves
  // no part of it (and an older one of that name as it was).
  std::ostringstream out;
  const auto write = [&out](const std::string& text) { out << text << '\n'; };
  write("! file created from: " + stem + (uxd ? ".uxd" : ".xrdml"));
  write("! ");
  write("! DATE:              " + trimmed(vp.experiment_date));
  write("! SAMPLE:            " + trimmed(vp.legend_main.text));
  write("! DIFFRACTOMETER:    ");
  write("! WAVE (A):          " + fio::fmt("(F10.5)", vp.longueur_d_onde(1)));
  write("! ");
  write("!   Scan number       2Theta_min       2Theta_max             Step        time(sec)    npts      total_time (min)");
  show(" ");
  show("   Scan number       2Theta_min       2Theta_max             Step        time(sec)     npts      total_time (min)");
  show(" ");
  for (int p = 1; p <= P; ++p) {
    const float t = vp.Moniteur(p);
    const int np = vp.nombre_de_points(p);
    const std::string rest = fio::fmt("(I3,5X,4(2X,F15.5),I8,10X,F8.0)", p, vp.Xmin(p), vp.Xmax(p), vp.step_size(p), t, np,
                                      t * static_cast<float>(np) / 60.0f);
    write("!     #" + rest);
    show("      #" + rest);
  }
  show(" ");
  const std::string summary[3] = {
      " data are normalised to a constant acquisition time: " + fio::fmt("(F15.5)", t_norm) + " sec.",
      " total number of points     : " + fio::fmt("(I8)", static_cast<int>(n_tot)),
      " total counting time (hours): " + fio::fmt("(F8.1)", static_cast<float>(t_tot / 3600.0))};
  write("!");
  for (const std::string& line : summary) {
    write("!" + line);
    show(line);
  }
  write("!");
  write("!" + std::string(120, '-'));

  const auto point = [&write](float x, float y, float s) { write(fio::fmt("(3(1X,F15.5))", x, y, s)); };
  // sqrt(|Y|) for a negative intensity, the program's rule elsewhere.
  const auto root = [](float y) { return std::sqrt(std::fabs(y)); };
  if (P == 1) {
    const float f = t_norm / vp.Moniteur(1);
    for (int i = 1; i <= vp.nombre_de_points(1); ++i) point(vp.X(i, 1), vp.Y(i, 1) * f, root(vp.Y(i, 1)) * f);
  } else {
    std::vector<float> xs, ys, ss;
    xs.reserve(static_cast<std::size_t>(n_tot));
    ys.reserve(static_cast<std::size_t>(n_tot));
    ss.reserve(static_cast<std::size_t>(n_tot));
    for (int p = 1; p <= P; ++p) {
      const float f = t_norm / vp.Moniteur(p);
      for (int i = 1; i <= vp.nombre_de_points(p); ++i) {
        xs.push_back(vp.X(i, p));
        ys.push_back(vp.Y(i, p) * f);
        ss.push_back(root(vp.Y(i, p)) * f);
      }
    }
    const int total = static_cast<int>(xs.size());
    std::vector<int> order;
    tlvr::math_general::sort_r(xs, total, order);
    std::vector<float> ox, oy, os;
    for (int k : order) {
      ox.push_back(xs[tlvr::zero_based(k)]);
      oy.push_back(ys[tlvr::zero_based(k)]);
      os.push_back(ss[tlvr::zero_based(k)]);
    }
    // Runs of the same angle become one point: the X of the last-but-one
    // point of the run, the means of the intensities and sigmas.
    std::size_t k = 0;
    while (k < ox.size()) {
      std::size_t end = k;
      while (end + 1 < ox.size() && std::fabs(ox[end + 1] - ox[end]) < 1.0e-6f) ++end;
      const std::size_t m = end - k + 1;
      if (m == 1) {
        point(ox[k], oy[k], os[k]);
      } else {
        double sy = 0, sig = 0;
        for (std::size_t j = k; j <= end; ++j) sy += oy[j], sig += os[j];
        point(ox[end - 1], static_cast<float>(sy / static_cast<double>(m)), static_cast<float>(sig / static_cast<double>(m)));
      }
      k = end + 1;
    }
  }
  if (!write_output_file(out_name, out.str())) return false;
  if (batch) return true;
  vp.info_text = " >> The " + stem + "_INSTRM10.dat file has been created. ";
  vp.info_box = message_box(vp.info_text, "Vantor message:");
  vp.Num_file_format = 1;
  vp.Npat = 0;
  vp.nb_pattern_to_plot = 0;
  vp.current_file_name = trimmed(vp.data_directory) + stem + "_INSTRM10.dat";
  vp.legend_filename.write = true;
  lecture_fichier();
  if (vp.Lecture_ok) {
    modification_menus();
    dessin();
  }
  return true;
}

}  // namespace vantor
