// Multi-detector raw formats: one pattern per analyser (51), per counter
// (52) or per detector (53), and the one-pattern instrument files of formats
// 54 and 55.
#include <algorithm>
#include <cmath>

#include "store_setup.h"
#include "pattern_loader.h"
#include "small_routines.h"
#include "reader_support.h"
#include "tlvr_powder_patterns.h"
#include "raw_data_readers.h"
#include "settings_reader.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

using namespace reading;
namespace pp = tlvr::powder_patterns;

// Rebuilds the store with new limits. The format, the file name and the command-line flag are
// saved first and put back last, after init_param and read_vantor_set have run, because
// Detectors::store() stamps that format and name on each pattern. The old arrays are released
// here, so a reader calls this only once its whole file has been read and checked; a refused file
// then leaves the loaded patterns alone.
void resize_store(int max_patterns, int max_points) {
  const int format = vp.Num_file_format;
  const std::string name = vp.current_file_name;
  const bool command_line = vp.run_Vantor_by_command_line;
  deallocate_arrays();
  vp.MaxCourbes = max_patterns;
  vp.MaxPoints = max_points;
  allocate_arrays();
  allocate_tmp_arrays();
  init_param();
  bool report_irf = false;
  read_vantor_set(report_irf);
  definition_couleurs();
  vp.Num_file_format = format;
  vp.current_file_name = name;
  vp.run_Vantor_by_command_line = command_line;
}

namespace {

// Pattern p was converted from the raw file being read.
void converted_from_raw(int p) {
  // Both values come from the current vp fields, so this must run while vp still names the raw
  // file, or names it again after a reset.
  vp.data_file(p).raw_path = vp.current_file_name;
  vp.data_file(p).raw_format = vp.Num_file_format;
}

// The patterns of a multi-detector file, read whole before the store is
// touched: pattern k is columns[k].
struct Detectors {
  std::vector<Scan> patterns;
  // Whether every value is a finite number, else the first that is not is
  // reported with its detector.
  bool finite(const char* detector) const {
    // Detectors are numbered from 1 in the message, and the walk stops at the first bad pattern,
    // so one file gives one message.
    for (std::size_t k = 0; k < patterns.size(); ++k)
      if (!finite_points(patterns[k], " of " + std::string(detector) + " " + std::to_string(k + 1))) return false;
    return true;
  }
  // Writes x and y to patterns 1, 2 and so on, whatever vp.Npat holds; the s values are not
  // copied. No limit is tested here: the caller has to check the pattern and point counts, and
  // enlarge the store if needed, before the call.
  void store() const {
    for (std::size_t k = 0; k < patterns.size(); ++k) {
      const int p = static_cast<int>(k) + 1;
      const Scan& s = patterns[k];
      vp.nombre_de_points(p) = s.size();
      for (int i = 1; i <= s.size(); ++i) {
        vp.X(i, p) = s.x[static_cast<std::size_t>(i - 1)];
        vp.Y(i, p) = s.y[static_cast<std::size_t>(i - 1)];
      }
      vp.data_file(p).format = vp.Num_file_format;
      vp.data_file(p).path = vp.current_file_name;
      vp.data_file(p).read_once = true;  // reading the file again gives all its detectors
      converted_from_raw(p);
    }
  }
};

// The limits the store will have for a file that enlarges it below a
// threshold of patterns.
void limits_for(int threshold, int patterns, int points, int& max_patterns, int& max_points) {
  max_patterns = vp.MaxCourbes;
  max_points = vp.MaxPoints;
  // Both limits are replaced together, even if the present point limit is the larger one: with
  // threshold 50, a store of 40 patterns by 20000 points gives 80 by 5000. The store itself is not
  // touched; the reader tests its record count against these figures and resizes later.
  if (vp.MaxCourbes < threshold) max_patterns = patterns, max_points = points;
}

bool problem(const std::string& log_text) { return own_message("! Problem !", file_caption(), log_text); }

}  // namespace

// The first header line serves only to count the columns; the file is then read again from the
// start as records. All points are gathered in Detectors, and the store is reset only after the
// last check, so an error on the way leaves the loaded patterns as they were.
void data_esrf_multi_analysers() {
  const char* message = "Error reading \"ESRF multi analysers\" format";
  std::string line;
  const long long start = position();
  if (!header_line(line, message)) return;
  replace_car(line, "\t", " ");
  // Six columns of a record belong to no analyser: 15 columns mean 9 analysers, and each record
  // must then give 15 values.
  const int analysers = nombre_de_colonnes(line) - 6;
  if (analysers < 1) return void(erroneous_format());
  back_to(start);
  // The store is reset before the patterns go in: its limits are those of
  // the settings.
  const int keep_patterns = vp.MaxCourbes, keep_points = vp.MaxPoints;
  // This call leaves its limits in vp.MaxCourbes and vp.MaxPoints. They are copied and the former
  // ones put back at once, because the arrays in use still have the former size until the reset
  // below.
  get_dimensions_arrays();
  const int max_patterns = vp.MaxCourbes, max_points = vp.MaxPoints;
  vp.MaxCourbes = keep_patterns, vp.MaxPoints = keep_points;
  if (analysers > max_patterns) {
    max_patterns_warning();
    vp.Lecture_ok = false;
    return;
  }
  Detectors d;
  d.patterns.resize(static_cast<std::size_t>(analysers));
  const int count = 6 + analysers;
  int line_number = lines_before();
  while (next_line(line) == 0) {
    // Blank and # lines are counted too, so that messages give the true line of the file.
    ++line_number;
    replace_car(line, "\t", " ");
    const std::string a = adjustl(line);
    if (a.empty() || a.front() == '#') continue;
    std::vector<double> v(static_cast<std::size_t>(count));
    const int status = list_values(a, v);
    // A line too short for its fields is cut: refused at its line, as the
    // points after it would be lost.
    if (status < 0)
      return void(report(1, message + (" at line " + std::to_string(line_number)) + ": \"" +
                                pp::Point_Line_Shown(a) + "\" is cut short (a record holds " + std::to_string(count) +
                                " values)"));
    if (!report(status > 0 ? 1 : 0,
                status > 0 ? message + (" at line " + std::to_string(line_number)) + not_finite_part(status) : message))
      return;
    // The patterns grow together, so the first one stands for all of them. The test comes before
    // the new point is added, hence the request for one more than the present size.
    if (d.patterns[0].size() >= max_points) return increase_maxpoints(d.patterns[0].size() + 1);
    for (int k = 0; k < analysers; ++k) {
      Scan& s = d.patterns[static_cast<std::size_t>(k)];
      s.x.push_back(v[0]);
      // Field 0 is the common x and the counts start at field 4. With 9 analysers they are fields
      // 4 to 12; fields 1 to 3 and the last two are read but not kept.
      s.y.push_back(v[static_cast<std::size_t>(4 + k)]);
      s.s.push_back(0.0f);
    }
  }
  if (d.patterns[0].size() < 1) return void(erroneous_format());
  if (!d.finite("analyser")) return;
  // Kept across reinitialisation, since store() reads the name and format back from vp for every
  // pattern.
  const std::string name = vp.current_file_name;
  const int format = vp.Num_file_format;
  const bool command_line = vp.run_Vantor_by_command_line;
  reinitialisation();
  vp.Num_file_format = format;
  vp.current_file_name = name;
  vp.run_Vantor_by_command_line = command_line;
  d.store();
  vp.Npat = analysers;
  vp.Lecture_ok = true;
}

// Reads twelve header lines, of which the second may give the wavelength and the fifth gives the
// angular shift of each counter, then one record per angle. The number of counters is passed back
// only when the whole file has been accepted.
void read_he3(int& counters) {
  std::string line;
  const char* messages[12] = {" line #1", " line #2", " line #3", " line #4: detectors efficiency",
                              " line #5: detectors shift", " line #6: alpha1 divergency", " line #7: monitor",
                              " line #8: omega", " line #9: sample temperature", " line #10: sample owner",
                              " line #11: separator", " line 12: 2Theta_#1"};
  float wave = 0;
  bool has_wave = false;
  std::vector<double> shift(50);
  int m = 50;
  for (int k = 0; k < 12; ++k) {
    if (!header_line(line, messages[k])) return;
    if (k == 1) {
      const std::size_t at = line.find("lambda ::");
      if (at != std::string::npos) {
        // The number after "lambda ::".
        const int status = list_values(line.substr(at + 9), wave);
        if (status != 0) return void(report(1, messages[1] + not_finite_part(status)));
        has_wave = true;
      }
    } else if (k == 4) {
      std::string t = line;
      replace_car(t, "\t", " ");
      int status = list_values(t, shift);
      // Fifty shifts are tried first; if the line does not give them, it is read again for twenty,
      // and m then sets the record length and the number of patterns. A value that is not finite
      // is an error of its own and does not lead to the second try.
      if (status != 0 && status != NOT_FINITE) {
        m = 20;
        shift.resize(20);
        status = list_values(t, shift);
      }
      if (status != 0) return void(report(1, messages[4] + not_finite_part(status)));
    }
  }
  int max_patterns = 0, max_points = 0;
  limits_for(50, 80, 5000, max_patterns, max_points);
  Detectors d;
  d.patterns.resize(static_cast<std::size_t>(m));
  int records = 0;
  while (true) {
    std::vector<double> v;
    int read = 0;
    // A record is the angle, m counts and one further value that is not used: 52 values for 50
    // counters.
    const int status = read_free(v, m + 2, read);
    // The end of the file inside a record: the file is cut.
    if (status < 0 && read > 0) return void(data_error(records + 1, -1));
    if (status < 0) break;
    if (status > 0) return void(data_error(records + 1, status));
    ++records;
    // One record above the limit is let through because the last one is dropped below: with a
    // limit of 5000, 5001 records still fit.
    if (records - 1 > max_points) return increase_maxpoints(records - 1);
    for (int k = 0; k < m; ++k) {
      Scan& s = d.patterns[static_cast<std::size_t>(k)];
      // Each counter gets its own x: a record at 30.0 with a shift of 0.5 puts the point at 29.5.
      s.x.push_back(v[0] - shift[static_cast<std::size_t>(k)]);
      s.y.push_back(v[static_cast<std::size_t>(1 + k)]);
    }
  }
  // The last record read does not count as a point.
  if (records < 2) return void(erroneous_format());
  for (Scan& s : d.patterns) {
    s.x.pop_back();
    s.y.pop_back();
    s.s.assign(s.y.size(), 0.0f);
  }
  if (!d.finite("counter")) return;
  if (vp.MaxCourbes != max_patterns || vp.MaxPoints != max_points) resize_store(max_patterns, max_points);
  d.store();
  // Set after the possible resize, which runs init_param and reads the settings again.
  if (has_wave) vp.alpha1 = wave;
  vp.legend_filename.write = false;
  vp.npts = records;
  counters = m;
  vp.Lecture_ok = true;
}

// Skips seven header lines, then reads pairs of records: nine values holding the angles, and
// seventy counts. One pair adds one point to each of the 70 patterns.
void read_mpd() {
  std::string line;
  for (int k = 0; k < 7; ++k)
    if (!report_plain(next_line(line) != 0 ? 1 : 0)) return;
  int max_patterns = 0, max_points = 0;
  limits_for(70, 75, 2500, max_patterns, max_points);
  Detectors d;
  d.patterns.resize(70);
  int records = 0;
  while (true) {
    std::vector<double> v;
    int read = 0;
    int status = read_free(v, 9, read);
    if (status < 0 && read > 0) return void(data_error(records + 1, -1));  // a record cut short
    if (status < 0) break;
    if (status == NOT_FINITE) return void(data_error(records + 1, status));
    if (status > 0) return void(problem(" => Problem !"));
    // The first two of the nine values are dropped, which leaves one angle for each of the seven
    // groups.
    std::vector<double> t(v.begin() + 2, v.end());
    if (t[0] > 360.0f)
      return void(own_message("! Erroneous format: 2THETA > 360. !", file_caption(),
                              " => Problem: ! Erroneous format: 2THETA > 360. !"));
    std::vector<double> counts;
    status = read_free(counts, 70, read);
    if (status < 0) return void(data_error(records + 1, -1));  // the angles of a record without its counts
    if (status == NOT_FINITE) return void(data_error(records + 1, status));
    if (status > 0) return void(problem(" => Problem !"));
    if (++records > max_points) return increase_maxpoints(records);
    for (int g = 0; g < 7; ++g)
      for (int j = 0; j < 10; ++j) {
        // Ten detectors to a group, 2 degrees apart, counted from the group's angle: g = 3 and j =
        // 4 give index 34, reported as detector 35, at t[3] + 8.
        Scan& s = d.patterns[static_cast<std::size_t>(10 * g + j)];
        s.x.push_back(t[static_cast<std::size_t>(g)] + 2.0f * static_cast<float>(j));
        s.y.push_back(counts[static_cast<std::size_t>(10 * g + j)]);
        s.s.push_back(0.0f);
      }
  }
  if (records < 1) return void(erroneous_format());
  if (!d.finite("detector")) return;
  if (vp.MaxCourbes != max_patterns || vp.MaxPoints != max_points) resize_store(max_patterns, max_points);
  d.store();
  vp.legend_filename.write = false;
  vp.npts = records;
  vp.Lecture_ok = true;
}

// Reads the counts first, because their number decides which header line holds the start angle and
// what the step is; the file is then rewound for that angle. The angle is in hundredths of a
// degree until it is scaled by 0.01.
void data_hb4_hd8() {
  std::string line;
  if (!report_plain(next_line(line) != 0 ? 1 : 0)) return;
  const std::string title = trimmed(line);
  for (int k = 0; k < 6; ++k)
    if (!report_plain(next_line(line) != 0 ? 1 : 0)) return;
  Scan scan;
  int records = 0;
  while (next_line(line) == 0) {
    if (blank_line(line)) continue;
    int unused = 0;
    std::vector<double> y(8);
    const int status = formatted_values(line, "(I3,8F9.0)", unused, y);
    if (status != 0) return void(data_error(8 * records + 1 + (status == NOT_FINITE ? first_not_finite(y) : 0), status));
    // A record of fewer than eight counts would read the others as 0.
    const int length = static_cast<int>(trimmed(line).size());
    // A full record takes 3 + 8 * 9 = 75 columns. A line of 40 characters holds (40 - 3) / 9 = 4
    // whole counts, so the fifth count of the record is the one reported; the clamp keeps the
    // number within the record.
    if (length < 3 + 9 * 8) return void(cut_line_error(8 * records + 1 + std::clamp((length - 3) / 9, 0, 7), line));
    if (8 * (records + 1) > vp.MaxPoints) return increase_maxpoints(8 * (records + 1));
    scan.y.insert(scan.y.end(), y.begin(), y.end());
    ++records;
  }
  const int n = 8 * records;
  float start = 0, step = 0;
  // The start angle from the header, read again from the first line.
  rewind_file();
  // 400 points are 50 records; after the loop, line holds the seventh header line, whose columns
  // 19 to 25 give the angle.
  if (n == 400) {
    step = 0.2f;
    for (int k = 0; k < 7; ++k)
      if (!report_plain(next_line(line) != 0 ? 1 : 0)) return;
    const int status = list_values(line.size() > 18 ? line.substr(18, 7) : "", start);
    if (status == NOT_FINITE) return void(report(1, "Error reading the start angle of line 7" + not_finite_part(status)));
    if (status != 0) return void(erroneous_format());
    // Still in hundredths: a header value of 22957 becomes 1000, a start at 10.00 degrees, and the
    // 400th point then lies at 10 + 399 * 0.2 = 89.8.
    start = start + 343.0f - 22300.0f;
  } else if (n == 800) {
    step = 0.1f;
    for (int k = 0; k < 6; ++k)
      if (!report_plain(next_line(line) != 0 ? 1 : 0)) return;
    const std::size_t at = line.find("DETEC. MOVE");
    // The text searched for has 11 characters, so the number is taken from the second character
    // after it. A line without that text gets status 1 and ends as an erroneous format.
    const int status = at == std::string::npos ? 1 : list_values(line.size() > at + 12 ? line.substr(at + 12, 8) : "", start);
    if (status == NOT_FINITE) return void(report(1, "Error reading the start angle of line 6" + not_finite_part(status)));
    if (status != 0) return void(erroneous_format());
  } else {
    return void(erroneous_format());  // neither instrument: no start angle or step
  }
  scan.resize(n);
  fill_grid(scan, 0.01f * start, step);
  for (int i = 0; i < n; ++i) scan.s[static_cast<std::size_t>(i)] = count_sigma(scan.y[static_cast<std::size_t>(i)]);
  // The scalars follow only after a successful commit, so a refused scan does not change the title
  // or the angles.
  if (!commit(vp.Npat, scan)) return;
  vp.THmin = 0.01f * start;
  vp.step = step;
  vp.legend_main.text = title;
  vp.THmax = scan.x.back();
  converted_from_raw(vp.Npat);
  vp.Lecture_ok = true;
}

// Everything before the first line starting with FILE is passed over, as are the six lines after
// it. Each record then has five values, of which the first, in hundredths of a degree, and the
// last, the count, are kept.
void read_hg7() {
  std::string line;
  bool found = false;
  while (next_line(line) == 0)
    if (line.rfind("FILE", 0) == 0) {
      found = true;
      break;
    }
  if (!found) return void(own_message("=> Erroneous format !", "Vantor message: HG7 data", " => Erroneous format !"));
  for (int k = 0; k < 6; ++k)
    if (!report_plain(next_line(line) != 0 ? 1 : 0)) return;
  Scan scan;
  while (true) {
    std::vector<double> v;
    int read = 0;
    const int status = read_free(v, 5, read);
    if (status < 0 && read > 0) return void(data_error(scan.size() + 1, -1));  // a record cut short
    if (status < 0) break;
    if (status == NOT_FINITE) return void(data_error(scan.size() + 1, status));
    if (status > 0) return void(problem(" => ! Problem !"));
    if (scan.size() >= vp.MaxPoints) return increase_maxpoints(scan.size() + 1);
    scan.x.push_back(0.01f * v[0]);
    scan.y.push_back(v[4]);
    scan.s.push_back(count_sigma(v[4]));
  }
  const int n = scan.size();
  if (n < 2) return void(erroneous_format());  // a step needs two records
  if (!commit(vp.Npat, scan)) return;
  vp.THmin = scan.x.front();
  vp.THmax = scan.x.back();
  // The angles come from the file and need not be evenly spaced, so this is the mean step: 101
  // points from 10 to 20 give 0.1. The test for two records above keeps the divisor from being
  // zero.
  vp.step = (vp.THmax - vp.THmin) / static_cast<float>(n - 1);
  converted_from_raw(vp.Npat);
  vp.Lecture_ok = true;
}

}  // namespace vantor
