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
#include "tlvr_fortran_io_exact_fields.h"
#include "tlvr_math_general.h"
#include "tlvr_powder_patterns.h"
#include "tlvr_realwin.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

using namespace reading;
namespace rw = tlvr::realwin;

namespace {

namespace pp = tlvr::powder_patterns;

// The words of the _DRIVE value: its first item, a leading and a trailing
// quote removed.
std::string drive_item(const std::string& value) {
  // Only the first item counts, so a quoted value of several words may leave its closing quote
  // behind in a later item; each end is therefore tested by itself: 'PHI gives PHI, and so does
  // 'PHI'.
  const std::vector<std::string> w = words(value);
  std::string item = w.empty() ? std::string() : w.front();
  if (!item.empty() && (item.front() == '\'' || item.front() == '"')) item.erase(0, 1);
  // An item made of a single quote is empty by now, hence the second test before back().
  if (!item.empty() && (item.back() == '\'' || item.back() == '"')) item.pop_back();
  return adjustl(item);
}

// A damaged UXD file, said as the readers of the program say it; false.
bool uxd_refusal(const pp::Uxd_Reading& r) {
  // True lets the caller go on; each other case shows its message first and makes the caller stop.
  switch (r.problem) {
    case pp::Uxd_Problem::none: return true;
    case pp::Uxd_Problem::header_cut:
    case pp::Uxd_Problem::unreadable_value:
    case pp::Uxd_Problem::no_counts: return erroneous_format();
    case pp::Uxd_Problem::not_finite_value:
      return report(1, "Error reading the " + r.keyword + " value at line " + std::to_string(r.line) +
                           not_finite_part(NOT_FINITE));
    case pp::Uxd_Problem::no_step:
      // Without a step every point would lie on the start angle.
      vp.info_text = " \"_STEPSIZE\" item not defined for scan " + std::to_string(r.scan) + " of the .UXD file !";
      return own_message(vp.info_text, file_caption(), " => " + trimmed(vp.info_text));
    case pp::Uxd_Problem::damaged_line:
    case pp::Uxd_Problem::off_grid:
      return report(1, " Error at line #: " + fio::fmt("(I6)", r.line) + ": \"" + r.shown + "\" " + r.text);
    case pp::Uxd_Problem::count_differs:
      return report(1, "Error reading the data of scan " + std::to_string(r.scan) + ": " + r.text);
  }
  return false;
}

}  // namespace

// Works in two stages: the scans are read, checked and converted in local lists, and only then
// committed to the store one pattern after the other. A multiscan fills the patterns from 1; a
// single scan goes to the current pattern, vp.Npat.
void data_socabim(const std::string& mode) {
  const bool multi = mode.substr(0, 5) == "multi";
  const int first = multi ? 1 : vp.Npat;
  // The lines of the file from the first after the comments: the scans are
  // read by the rule of every program (the library's UXD reader).
  const int first_line = lines_before() + 1;
  std::vector<std::string> lines;
  // Any status other than 0 ends the list. first_line is the number in the file of lines[0], so
  // the line numbers in the messages are those of the file and not of this list.
  for (std::string line; next_line(line) == 0;) lines.push_back(std::move(line));
  // A multiscan file gives the step of its scans itself; one scan alone
  // may keep the start and the step in use.
  std::vector<pp::Uxd_Scan> scans;
  // The step 0 given for a multiscan means that no earlier step can stand in for a missing one.
  const pp::Uxd_Reading r = pp::Read_Uxd_Scans(lines, first_line, multi, vp.THmin, multi ? 0.0f : vp.step, scans);
  // A scan beyond the store's points, by its count or its header's.
  for (const pp::Uxd_Scan& sc : scans) {
    // This comes before the test of the reader's own problem, so a scan too large for the store is
    // reported as such even when the reader has also found something wrong. The announced count is
    // tested as well as the points really read.
    if (sc.step_count && *sc.step_count > vp.MaxPoints) return increase_maxpoints(*sc.step_count);
    if (static_cast<int>(sc.counts.size()) > vp.MaxPoints) return increase_maxpoints(static_cast<int>(sc.counts.size()));
  }
  if (!uxd_refusal(r)) return;
  // Reached when the reader found no problem but no scan either; the code below uses scans.front()
  // and scans[kept - 1].
  if (scans.empty()) return void(erroneous_format());
  // The scans the store holds, one pattern kept free.
  std::size_t kept = scans.size();
  // With MaxCourbes = 100 and first = 1 the room is 99, patterns 1 to 99. The lower bound of 1
  // also keeps a negative difference from becoming a huge unsigned number.
  const auto room = static_cast<std::size_t>(std::max(1, vp.MaxCourbes - first));
  if (multi && kept > room) {
    kept = room;
    max_patterns_warning();
  }
  // Counts or counts per second, asked once.
  if (vp.run_Vantor_by_command_line) vp.uxd_type = true;
  // uxd_type records that the question has been answered. A cancelled dialog leaves it false, so
  // the next reading asks again.
  if (!vp.uxd_type) {
    dialog_box_cps(vp.data_CPS);
    if (!vp.click_on_ok) {
      vp.Lecture_ok = false;
      return;
    }
    vp.uxd_type = true;
  }
  // The step time is shared by the scans of one file.
  std::vector<float> times;
  float step_time = 0.0f;
  // A scan without a step time takes that of the scan before it: 5 s, none, 10 s gives 5, 5, 10.
  // Scans ahead of the first stated time get 0.
  for (std::size_t q = 0; q < kept; ++q) times.push_back(step_time = scans[q].step_time.value_or(step_time));
  // Showing counts per second divides by the time, in the intensity or in its sigma, so a missing
  // time is refused before any scan is converted.
  for (std::size_t q = 0; q < kept; ++q)
    if (vp.data_CPS && times[q] < vp.eps) {
      vp.info_text = " \"STEP_TIME\" item not defined in the .UXD file !";
      return void(own_message(vp.info_text, "Vantor message: ", " => " + trimmed(vp.info_text)));
    }
  if (!multi && scans.front().next_scan_follows)
    vp.info_box = message_box(" ! Only the first scan of this multiple scan file can be displayed  !", file_caption());
  // All scans are converted and checked before the first commit: a value that is not finite in the
  // last scan leaves the patterns of the store as they were.
  std::vector<Scan> patterns(kept);
  for (std::size_t q = 0; q < kept; ++q) {
    const pp::Uxd_Scan& sc = scans[q];
    Scan& s = patterns[q];
    s.y.clear();
    s.y = sc.counts;
    // The sigmas are written by index in the loop below, so the scan must have its full length
    // first.
    s.resize(static_cast<int>(sc.counts.size()));
    fill_grid(s, sc.x_start, sc.x_step);
    const double t = fio::written_value(times[q]);
    const bool counts = !sc.per_second;
    for (std::size_t k = 0; k < s.y.size(); ++k) {
      double& y = s.y[k];
      double sigma = 0;
      // The sigma is always that of the counts, brought to the unit shown. 400 counts in 4 s:
      // shown as counts, sigma is 20; shown per second, y is 100 and sigma sqrt(4 * 100) / 4 = 5,
      // which is 20 / 4. A file giving 100 per second leads to the same two results. In the
      // branches that change y, the change must come before sigma.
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
      // A point of zero counts would have a sigma of 0; it gets 1 instead.
      s.s[k] = sigma <= 1.0e-5 ? 1.0 : sigma;
    }
    // Tested after the conversion, since multiplying or dividing by the time can itself leave the
    // finite range.
    if (!finite_points(s, kept > 1 ? " of scan " + std::to_string(q + 1) : "")) return;
  }
  for (std::size_t q = 0; q < kept; ++q) {
    const int p = first + static_cast<int>(q);
    const pp::Uxd_Scan& sc = scans[q];
    const Scan& s = patterns[q];
    if (!commit(p, s)) return;
    vp.step_size(p) = sc.x_step;
    vp.Moniteur(p) = times[q];
    // A scan without its wavelength gets the default one, as the loader
    // gives the last pattern.
    vp.longueur_d_onde(p) = sc.wavelength_1.value_or(0.0f);
    // Noted before the next line puts the default in place; after it, an assumed wavelength would
    // look like one given by the file.
    vp.data_file(p).wavelength_assumed = vp.longueur_d_onde(p) < vp.eps;
    if (vp.longueur_d_onde(p) < vp.eps) vp.longueur_d_onde(p) = vp.alpha1;
    if (sc.temperature) vp.temperature(p) = *sc.temperature;
    // The extrema searched from the last point to the first.
    double xmin = FLT_MAX, xmax = -FLT_MAX, ymin = FLT_MAX, ymax = -FLT_MAX;
    for (int i = s.size() - 1; i >= 0; --i) {
      const auto k = static_cast<std::size_t>(i);
      xmin = std::min(xmin, s.x[k]), xmax = std::max(xmax, s.x[k]);
      ymin = std::min(ymin, s.y[k]), ymax = std::max(ymax, s.y[k]);
    }
    vp.Xmin(p) = xmin, vp.Xmax(p) = xmax, vp.Ymin(p) = ymin, vp.Ymax(p) = ymax;
    vp.data_file(p).format = vp.Num_file_format;
    vp.data_file(p).path = vp.current_file_name;
  }
  // Done after the last commit, so a refused pattern leaves the axis and the legends alone. The
  // scans are taken in order, and the last one that gives a drive, a sample or a date decides for
  // the whole file.
  for (std::size_t q = 0; q < kept; ++q) {
    const pp::Uxd_Scan& sc = scans[q];
    if (sc.drive) {
      const std::string item = drive_item(*sc.drive);
      // Only the beginning of the item is compared, so longer names starting with these words
      // match too. Any other drive leaves the axis as it is.
      if (item.rfind("COUPLED", 0) == 0) {
        vp.legend_X.text = vp.legend_2theta, vp.X_space = 1, vp.data_2theta = true;
      } else if (item.rfind("PHI", 0) == 0 || item.rfind("OMEGA", 0) == 0) {
        const bool phi = item.rfind("PHI", 0) == 0;
        vp.legend_X.text = phi ? vp.legend_phi : vp.legend_omega;
        vp.X_space = phi ? 8 : 6;
        vp.data_2theta = false;
        vp.change_legende = vp.data_single_crystal = true;
      }
    }
    if (sc.sample) vp.legend_main.text = *sc.sample;
    if (sc.date) vp.experiment_date = *sc.date;
  }
  // These are also the start and the step handed to the UXD reader above, so the next single scan
  // that lacks its own can take them from here.
  vp.THmin = scans[kept - 1].x_start;
  vp.step = scans[kept - 1].x_step;
  // Three scans from pattern 1 give Npat = 3; a single scan leaves Npat unchanged.
  vp.Npat = first + static_cast<int>(kept) - 1;
  if (multi) vp.nb_pattern_to_plot = vp.Npat;
  vp.Lecture_ok = true;
}

// Reads the header only for the wavelength, up to the [Data] line, passes over the line of column
// titles, then takes one point from each line that is not blank. The points are gathered in a
// local scan, so an error on the way stores nothing.
void data_baxs_dql() {
  std::string line;
  float wave = 0;
  bool has_wave = false, data = false;
  while (next_line(line) == 0) {
    // Cut before the leading blanks are removed, so these count in the 256 characters.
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
  // The order of the two tests matters: the second one consumes the line of column titles, so the
  // loop below starts on the first point.
  if (!data || next_line(line) != 0) return void(erroneous_format());  // no data, or no column titles
  Scan scan;
  while (next_line(line) == 0) {
    line = adjustl(line);
    if (line.empty()) continue;
    // The number given in an error is that of the point, counted from 1 without the blank lines,
    // not the number of the line in the file.
    const int point = scan.size() + 1;
    // Both "10.0,250" and "10.0,250," give 250 as Y: in the first the only comma is also the last
    // one, and the text runs to the end of the line.
    const std::size_t first = line.find(','), last = line.rfind(',');
    if (first == std::string::npos) return void(data_error(point));
    // Y between the first and the last comma, or after the only one.
    const std::string ytext = first == last ? line.substr(first + 1) : line.substr(first + 1, last - first - 1);
    float x = 0, y = 0;
    int status = list_values(line.substr(0, first), x);
    if (status == 0) status = list_values(ytext, y);
    if (status != 0) return void(data_error(point, status));
    // Tested before the point is added, so exactly MaxPoints points are accepted and the next one
    // is refused.
    if (scan.size() >= vp.MaxPoints) return increase_maxpoints(scan.size() + 1);
    scan.x.push_back(x);
    scan.y.push_back(y);
    scan.s.push_back(std::sqrt(std::fabs(y)));
  }
  if (scan.size() < 1) return void(erroneous_format());
  if (!commit(vp.Npat, scan)) return;
  // Without an Alpha1 line this reader leaves the pattern's wavelength alone.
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
  // The scans may all be empty; the mean below divides by this total.
  if (n_tot < 1) {
    vp.info_box = message_box("This routine is adapted for multiscans data files !", caption);
    return false;
  }
  // The mean time per point, weighted by the points of each scan: 100 points of 1 s and 50 points
  // of 4 s give 300 / 150 = 2 s, so the first scan is multiplied by 2 and the second by 0.5. The
  // total counting time stays the same.
  const float t_norm = static_cast<float>(t_tot / static_cast<double>(n_tot));

  std::string name, directory;
  get_name_directory(vp.current_file_name, name, directory);
  // Only the last extension is removed: run.a.uxd gives the stem run.a.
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
  // The same table goes to two places, write() to the text of the file and show() to the window.
  // In the file each line before the points starts with "!", which sets it apart from them.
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
    // The last column is in minutes: 1500 points of 2 s give 3000 / 60 = 50.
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
  // With one scan the mean time is its own time, so the factor is 1 apart from rounding, and there
  // is nothing to sort or merge.
  if (P == 1) {
    const float f = t_norm / vp.Moniteur(1);
    // The sigma is that of the measured value, then scaled by the same factor: 100 counts with a
    // factor of 2 give 200 with a sigma of 20, not sqrt(200). The stored sigmas are not used.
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
    // The sort leaves the values in place and returns their order as indices from 1, hence
    // zero_based() below. The three lists are rebuilt with the same order so that each angle keeps
    // its intensity and sigma.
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
    // Each point is compared with the one just before it, not with the first of its run. The
    // difference is taken in float: between 8 and 16 degrees neighbouring floats are about 9.5e-7
    // apart and still count as equal, while from 16 degrees on only identical angles do.
    while (k < ox.size()) {
      std::size_t end = k;
      while (end + 1 < ox.size() && std::fabs(ox[end + 1] - ox[end]) < 1.0e-6f) ++end;
      const std::size_t m = end - k + 1;
      if (m == 1) {
        point(ox[k], oy[k], os[k]);
      } else {
        // Plain means, without weights: 200 and 210 with sigmas 20 and 10 give 205 with a sigma of
        // 15.
        double sy = 0, sig = 0;
        for (std::size_t j = k; j <= end; ++j) sy += oy[j], sig += os[j];
        // A run here has at least two points, so end - 1 never falls before k; for a pair it is
        // the first of the two.
        point(ox[end - 1], static_cast<float>(sy / static_cast<double>(m)), static_cast<float>(sig / static_cast<double>(m)));
      }
      k = end + 1;
    }
  }
  // A file that cannot be written ends the call here, with the scans still loaded and shown.
  if (!write_output_file(out_name, out.str())) return false;
  if (batch) return true;
  vp.info_text = " >> The " + stem + "_INSTRM10.dat file has been created. ";
  vp.info_box = message_box(vp.info_text, "Vantor message:");
  // The loader is set up to read the new file as an ordinary one of format 1, with no pattern
  // counted. From here on the scans give way to the normalised pattern.
  vp.Num_file_format = 1;
  vp.Npat = 0;
  vp.nb_pattern_to_plot = 0;
  vp.current_file_name = trimmed(vp.data_directory) + stem + "_INSTRM10.dat";
  vp.legend_filename.write = true;
  lecture_fichier();
  // The menus and the plot are renewed only if the file was read back. The result is true either
  // way, as it tells that the file was written.
  if (vp.Lecture_ok) {
    modification_menus();
    dessin();
  }
  return true;
}

}  // namespace vantor
