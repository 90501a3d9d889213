// Format 13: the keyed .udf, .jcp, .csv and .xrdml files of laboratory
// diffractometers and the old layout without extension; format 58: every
// scan of an .xrdml file as a pattern of its own.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "pattern_loader.h"
#include "small_routines.h"
#include "tlvr_powder_patterns.h"
#include "reader_support.h"
#include "raw_data_readers.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

using namespace reading;
namespace pp = tlvr::powder_patterns;

namespace {

// The text of columns first..last (from 1) of a line, empty when none.
std::string columns(const std::string& line, int first, int last) {
  if (first < 1 || last < first || static_cast<std::size_t>(first) > line.size()) return {};
  return line.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
}

// A number from a text: a blank text leaves the value; a text that does not
// read is reported with the message (false).
bool number(const std::string& text, float& value, const std::string& message) {
  if (adjustl(text).empty()) return true;
  float v = value;
  const int status = list_values(text, v);
  if (!report(status > 0 ? 1 : 0, message + not_finite_part(status))) return false;
  if (status == 0) value = v;
  return true;
}
bool integer(const std::string& text, int& value, const std::string& message) {
  if (adjustl(text).empty()) return true;
  int v = value;
  const int status = list_values(text, v);
  if (!report(status > 0 ? 1 : 0, message)) return false;
  if (status == 0) value = v;
  return true;
}

// The number an element of the line read last holds: a blank text leaves
// the value; a text that does not read is reported naming the element and
// the line of the file it stands on (false).
bool element_number(const std::string& text, float& value, std::string_view element) {
  if (adjustl(text).empty()) return true;
  float v = value;
  const int status = list_values(text, v);
  if (status > 0)
    return report(1, "Error reading the value of " + std::string(element) + " at line " +
                         std::to_string(lines_before()) + not_finite_part(status));
  if (status == 0) value = v;
  return true;
}

// The scan scalars a keyed file gives, kept aside until the file has read.
struct Keyed {
  std::string title;
  bool has_title = false;
  float alpha1, alpha2, ratio, thmin, thmax, step;
  bool has_alpha1 = false;
  int points = 0;
  Keyed()
      : alpha1(vp.alpha1), alpha2(vp.alpha2), ratio(vp.ratio_I), thmin(vp.THmin), thmax(vp.THmax), step(vp.step) {}
  void store(int p) const {
    if (has_title) vp.legend_main.text = title;
    vp.alpha1 = alpha1;
    vp.alpha2 = alpha2;
    vp.ratio_I = ratio;
    vp.THmin = thmin;
    vp.THmax = thmax;
    vp.step = step;
    if (has_alpha1) vp.longueur_d_onde(p) = alpha1;
  }
};

void sigmas(Scan& scan) {
  for (int i = 0; i < scan.size(); ++i) scan.s[static_cast<std::size_t>(i)] = count_sigma(scan.y[static_cast<std::size_t>(i)]);
}

bool starts(const std::string& line, std::string_view key) { return line.rfind(key, 0) == 0; }

// The end of a keyed reader: the sigmas, the pattern into the store and the
// file's scalars.
void finish(const Keyed& k, Scan& scan) {
  sigmas(scan);
  if (!commit(vp.Npat, scan)) return;
  k.store(vp.Npat);
  vp.Lecture_ok = true;
}

// A point count of the file checked against the store.
bool count_fits(int n) {
  if (n < 1) return erroneous_format();
  return fits(n);
}

}  // namespace

void data_panalytical_udf() {
  Keyed k;
  std::string line;
  while (true) {
    if (next_line(line) != 0) return void(erroneous_format());
    if (line.size() > 132) line.resize(132);
    const int lt = static_cast<int>(trimmed(line).size());
    if (starts(line, "SampleIdent,")) {
      k.title = trimmed(adjustl(columns(line, 13, lt - 2)));
      k.has_title = true;
    } else if (starts(line, "LabdaAlpha1,")) {
      // From the column after the comma, as every other key.
      if (!number(columns(line, 13, lt - 2), k.alpha1, "Error reading the \"LabdaAlpha1\" value")) return;
      k.has_alpha1 = true;
    } else if (starts(line, "LabdaAlpha2,")) {
      if (!number(columns(line, 13, lt - 2), k.alpha2, "Error reading the \"LabdaAlpha2\" value")) return;
    } else if (starts(line, "RatioAlpha21,")) {
      if (!number(columns(line, 14, lt - 2), k.ratio, "Error reading the \"RatioAlpha21\" value")) return;
    } else if (starts(line, "DataAngleRange,")) {
      const std::string range = columns(line, 16, lt - 2);
      const std::size_t comma = range.find(',');
      if (comma == std::string::npos) return void(report(1, "Error reading the \"DataAngleRange\" line"));
      if (!number(range.substr(0, comma), k.thmin, "Error reading the \"2Thmin\" value")) return;
      if (!number(trimmed(range.substr(comma + 1)), k.thmax, "Error reading the \"2Thmax\" value")) return;
    } else if (starts(line, "ScanStepSize,")) {
      if (!number(columns(line, 14, lt - 2), k.step, "Error reading the \"ScanStepSize\" value")) return;
      k.points = grid_count(k.thmin, k.step, k.thmax);
      if (k.points < 1) return void(enough_points(0));
      if (!fits(k.points)) return;
    } else if (starts(line, "RawScan")) {
      break;
    }
  }
  if (!count_fits(k.points)) return;
  Scan scan;
  scan.resize(k.points);
  if (!read_fixed_groups(scan.y, k.points, 8, "(F8.0,1X)", 1, 9, 8)) return;
  fill_grid(scan, k.thmin, k.step);
  finish(k, scan);
}

void data_panalytical_jcp() {
  // The scan by the rule of every program (the library's JCAMP-DX reader),
  // from the first line of the file.
  const int first_line = lines_before() + 1;
  std::vector<std::string> lines;
  for (std::string line; next_line(line) == 0;) lines.push_back(std::move(line));
  pp::Jcp_Scan jcp;
  const pp::Jcp_Reading r = pp::Read_Jcp_Scan(lines, first_line, jcp);
  if (jcp.npoints > 0 && !fits(jcp.npoints)) return;
  if (!r.read) return void(report(1, "Error reading the data: " + r.problem));
  Keyed k;
  k.title = jcp.title;
  k.has_title = !jcp.title.empty();
  k.alpha1 = jcp.alpha1.value_or(k.alpha1);
  k.has_alpha1 = jcp.alpha1.has_value();
  k.alpha2 = jcp.alpha2.value_or(k.alpha2);
  k.ratio = jcp.ratio.value_or(k.ratio);
  k.thmin = static_cast<float>(jcp.first_x.value_or(k.thmin));
  k.thmax = static_cast<float>(jcp.last_x.value_or(k.thmax));
  k.step = static_cast<float>(jcp.step);
  k.points = jcp.npoints;
  Scan scan;
  scan.resize(jcp.npoints);
  scan.x.assign(jcp.x.begin(), jcp.x.end());
  scan.y.assign(jcp.y.begin(), jcp.y.end());
  finish(k, scan);
}

void data_panalytical_csv() {
  Keyed k;
  std::string line;
  while (true) {
    if (next_line(line) != 0) return void(erroneous_format());
    const int lt = static_cast<int>(trimmed(line).size());
    if (starts(line, "Title 1")) {
      k.title = trimmed(adjustl(columns(line, 9, lt)));
      k.has_title = true;
    } else if (starts(line, "K-Alpha1 wavelength")) {
      if (!number(columns(line, 21, lt), k.alpha1, "Error reading the \"K-Alpha1 wavelength\" line")) return;
      k.has_alpha1 = true;
    } else if (starts(line, "K-Alpha2 wavelength")) {
      if (!number(columns(line, 21, lt), k.alpha2, "Error reading the \"K-Alpha2 wavelength\" line")) return;
    } else if (starts(line, "Ratio K-Alpha2/K-Alpha1")) {
      if (!number(columns(line, 25, lt), k.ratio, "Error reading the \"Ratio K-Alpha2/K-Alpha1\" line")) return;
    } else if (starts(line, "Data angle range")) {
      const std::string text = columns(line, 18, lt);
      float a = k.thmin, b = k.thmax;
      const int status = adjustl(text).empty() ? 0 : list_values(text, a, b);
      if (!report(status > 0 ? 1 : 0, "Error reading the \"Data angle range\" line" + not_finite_part(status)))
        return;
      k.thmin = a, k.thmax = b;
    } else if (starts(line, "Scan step size")) {
      if (!number(columns(line, 16, lt), k.step, "Error reading the \"Scan step size\" line")) return;
    } else if (starts(line, "No. of points")) {
      if (!integer(columns(line, 15, lt), k.points, "Error reading the \"No. of points\" line")) return;
      if (!fits(k.points)) return;
    } else if (starts(line, "[Scan points]")) {
      break;
    }
  }
  if (next_line(line) != 0) return void(erroneous_format());  // the column titles
  if (!count_fits(k.points)) return;
  Scan scan;
  scan.resize(k.points);
  // Every point the header announces, by the rule of every file of one
  // point a line (blank and comment lines passed, a damaged line refused
  // at its line); a file that ends before the last point is cut.
  // Two values a line (a third column is no part of a point), their x in
  // one order.
  pp::Scan_Point_Order order;
  for (int i = 0; i < k.points;) {
    if (next_line(line) != 0) return void(data_error(i + 1, -1));
    std::array<double, 2> v{};
    const pp::Point_Line_Reading r = pp::Read_Layout_Line(line, v);
    if (r.kind == pp::Point_Line::passed) continue;
    const auto refuse_point = [&](const std::string& why) {
      return report(1, "Error reading the data: point " + std::to_string(i + 1) + ", line " +
                           std::to_string(lines_before()) + ": \"" + pp::Point_Line_Shown(line) + "\" (" + why + ")");
    };
    if (r.kind != pp::Point_Line::point) return void(refuse_point(pp::Point_Line_Problem(r, 2)));
    if (!order.add(static_cast<float>(v[0]))) return void(refuse_point(order.problem()));
    scan.x[static_cast<std::size_t>(i)] = v[0];
    scan.y[static_cast<std::size_t>(i)] = v[1];
    ++i;
  }
  // Nor more: a point after those announced would be lost.
  while (next_line(line) == 0) {
    std::array<double, 2> v{};
    if (pp::Read_Point_Line(line, v).kind == pp::Point_Line::passed) continue;
    const std::vector<std::string_view> w = value_words(line);
    if (w.empty() || !pp::Begins_As_Number(w.front())) continue;
    return void(report(1, "Error reading the data: line " + std::to_string(lines_before()) +
                              " holds a point beyond the " + std::to_string(k.points) + " of the \"No. of points\" line: \"" +
                              pp::Point_Line_Shown(line) + "\""));
  }
  finish(k, scan);
}

namespace {

// The text between the first `open` and `close` of a line (after `open`;
// to the end when `close` is missing).
std::string between(const std::string& line, std::string_view open, std::string_view close) {
  const std::size_t a = line.find(open);
  if (a == std::string::npos) return {};
  const std::size_t from = a + open.size();
  const std::size_t b = line.find(close, from);
  return line.substr(from, b == std::string::npos ? std::string::npos : b - from);
}

// Lines until one holds the text; false (with the element's message) when
// the file ends first.
bool find_line(std::string& line, std::string_view text, const std::string& message) {
  while (next_line(line) == 0)
    if (line.find(text) != std::string::npos) return true;
  return report(1, message);
}

// Lines until one opens an element of the counts, which it gives; nothing
// (with the message naming every such element) when the file ends first.
std::optional<pp::Xrdml_Counts_Element> find_counts_line(std::string& line) {
  while (next_line(line) == 0)
    if (const std::optional<pp::Xrdml_Counts_Element> element = pp::Xrdml_Counts_On(line)) return element;
  std::string names;
  for (const pp::Xrdml_Counts_Element& element : pp::Xrdml_Counts_Elements)
    names += (names.empty() ? "\"" : " or \"") + std::string(element.open) + "\"";
  report(1, " " + names + " string has not been found");
  return std::nullopt;
}

struct Xrdml_Scan {
  Scan scan;
  float thmin = 0, thmax = 0, step = 0, time = 0;
};

}  // namespace

void data_panalytical_xrdml(const std::string& mode) {
  const bool multi = mode.substr(0, 5) == "multi";
  std::string line;
  if (!find_line(line, "<kAlpha1 unit=", " \"<kAlpha1\" string has not been found")) return;
  float wave = 0;
  {
    const std::size_t gt = line.find('>');
    const std::size_t end = line.find("</kAlpha1>");
    const std::string text =
        gt == std::string::npos ? "" : line.substr(gt + 1, end == std::string::npos || end < gt ? std::string::npos : end - gt - 1);
    if (!element_number(text, wave, "<kAlpha1>")) return;
  }
  const int first = multi ? 1 : vp.Npat;
  std::vector<Xrdml_Scan> scans;
  while (true) {
    if (multi) {
      const long long here = position();
      if (next_line(line) != 0) break;
      back_to(here);
      if (first + static_cast<int>(scans.size()) >= vp.MaxCourbes) {
        max_patterns_warning();
        break;
      }
    }
    Xrdml_Scan sc;
    // The start of the next scan, or the end of the measurements.
    bool closed = false, found = false;
    while (next_line(line) == 0) {
      if (adjustl(line).rfind("</xrdMeasurements>", 0) == 0) {
        closed = true;
        break;
      }
      if (line.find("<startPosition>") != std::string::npos) {
        found = true;
        break;
      }
    }
    if (closed || (!found && multi && !scans.empty())) break;
    if (!found) return void(report(1, " \"<startPosition>\" string has not been found"));
    if (!element_number(between(line, "<startPosition>", "</startPosition>"), sc.thmin, "<startPosition>")) return;
    if (!find_line(line, "<endPosition>", " \"<endPosition>\" string has not been found")) return;
    if (!element_number(between(line, "<endPosition>", "</endPosition>"), sc.thmax, "<endPosition>")) return;
    if (!find_line(line, "<commonCountingTime", " \"<commonCountingTime\" string has not been found")) return;
    if (!element_number(between(line, ">", "</commonCountingTime>"), sc.time, "<commonCountingTime>")) return;
    // The counts, in either element the format's schemas give them, on one
    // line or over lines each ending in "!".
    const std::optional<pp::Xrdml_Counts_Element> element = find_counts_line(line);
    if (!element) return;
    std::string values;
    std::size_t from = line.find(element->open) + element->open.size();
    while (true) {
      const std::size_t close = line.find(element->close, from);
      if (close != std::string::npos) {
        values += " " + line.substr(from, close - from);
        break;
      }
      const std::size_t bang = line.find('!', from);
      if (bang == std::string::npos) return void(erroneous_format());
      values += " " + line.substr(from, bang - from);
      if (next_line(line) != 0) return void(erroneous_format());
      from = 0;
    }
    replace_car(values, "\t", " ");
    const int n = static_cast<int>(words(values).size());
    if (n < 2) return void(erroneous_format());  // a step needs two points
    if (!fits(n)) return;
    sc.scan.resize(n);
    if (!parse_points(values, n, sc.scan.y)) return;
    sc.step = (sc.thmax - sc.thmin) / static_cast<float>(n - 1);
    fill_grid(sc.scan, sc.thmin, sc.step);
    sigmas(sc.scan);
    scans.push_back(std::move(sc));
    if (!multi) break;
  }
  if (scans.empty()) return void(erroneous_format());
  for (std::size_t q = 0; q < scans.size(); ++q)
    if (!finite_points(scans[q].scan, scans.size() > 1 ? " of scan " + std::to_string(q + 1) : "")) return;
  for (std::size_t q = 0; q < scans.size(); ++q) {
    const int p = first + static_cast<int>(q);
    const Xrdml_Scan& sc = scans[q];
    if (!commit(p, sc.scan)) return;
    vp.Moniteur(p) = sc.time;
    vp.step_size(p) = sc.step;
    vp.Xmin(p) = sc.thmin;
    vp.Xmax(p) = sc.thmax;
    vp.Ymin(p) = sc.scan.y.front();
    vp.Ymax(p) = sc.scan.y.back();
    vp.longueur_d_onde(p) = wave;
    vp.data_file(p).format = vp.Num_file_format;
    vp.data_file(p).path = vp.current_file_name;
    vp.THmin = sc.thmin;
    vp.THmax = sc.thmax;
    vp.step = sc.step;
  }
  vp.Npat = first + static_cast<int>(scans.size()) - 1;
  if (multi) vp.nb_pattern_to_plot = vp.Npat;
  vp.Lecture_ok = true;
}

void data_old_philips() {
  struct Block {
    Scan scan;
    int pattern = 0;
    float monitor = 0, thmin = 0, thmax = 0;
  };
  std::vector<Block> blocks;
  std::vector<double> v;
  int read = 0, p = vp.Npat, last_k = 1;
  // A header value of the block; one that is no finite number is named
  // with its block (the scan number is checked below).
  int bad_value = 0;
  const auto value = [&](float& target, const char* name) {
    const int status = read_free(v, 1, read);
    if (status == NOT_FINITE && bad_value == 0) {
      report(1, "Error reading the " + std::string(name) + " of block " + std::to_string(blocks.size() + 1) +
                    not_finite_part(status));
      bad_value = 1;
    }
    if (status != 0) return false;
    target = v[0];
    return true;
  };
  while (true) {
    float count = 0;
    const int status = read_free(v, 1, read);
    if (status < 0) break;  // the end of the file ends the blocks
    if (status == NOT_FINITE)
      return void(report(1, "Error reading the number of points of block " + std::to_string(blocks.size() + 1) +
                                not_finite_part(status)));
    if (status > 0 || !(v[0] >= 0.0f) || v[0] > 1.0e9f) return void(erroneous_format());
    count = v[0];
    float field = 0;
    Block b;
    // The scan number places the block among the patterns: a number that is
    // not a whole count of the store's patterns is refused, by its block.
    const int field_status = read_free(v, 1, read);
    if (field_status == NOT_FINITE || (field_status == 0 && !(std::fabs(v[0]) <= static_cast<float>(vp.MaxCourbes))))
      return void(report(1, "Error reading the scan number of block " + std::to_string(blocks.size() + 1)));
    if (field_status != 0) return void(erroneous_format());
    field = v[0];
    if (!value(b.monitor, "monitor") || !value(b.thmin, "start angle") || !value(b.thmax, "end angle"))
      return bad_value != 0 ? void() : void(erroneous_format());
    const int k = static_cast<int>(field);
    p += k - 1;
    last_k = k;
    if (p < 1) return void(erroneous_format());
    if (p > vp.MaxCourbes) {
      max_patterns_warning();
      break;
    }
    const int n = static_cast<int>(count) + 1;
    if (!fits(n)) return;
    b.pattern = p;
    b.thmin *= 0.1f;
    b.thmax *= 0.1f;
    // The last point on the end angle.
    const float step = n > 1 ? (b.thmax - b.thmin) / static_cast<float>(n - 1) : 0.0f;
    b.scan.resize(n);
    for (int i = 0; i < n; ++i) {
      const int value_status = read_free(v, 1, read);
      if (value_status != 0) return void(data_error(i + 1, value_status));
      b.scan.y[static_cast<std::size_t>(i)] = v[0];
    }
    fill_grid(b.scan, b.thmin, step);
    sigmas(b.scan);
    blocks.push_back(std::move(b));
  }
  if (blocks.empty()) return void(erroneous_format());
  for (std::size_t q = 0; q < blocks.size(); ++q)
    if (!finite_points(blocks[q].scan, blocks.size() > 1 ? " of block " + std::to_string(q + 1) : "")) return;
  for (const Block& b : blocks) {
    if (!commit(b.pattern, b.scan)) return;
    vp.Moniteur(b.pattern) = b.monitor;
    vp.data_file(b.pattern).format = vp.Num_file_format;
    vp.data_file(b.pattern).path = vp.current_file_name;
    vp.THmin = b.thmin;
    vp.THmax = b.thmax;
  }
  if (last_k != 1) vp.file_type.Old_Philips_multi = true;
  const int added = blocks.back().pattern - vp.Npat;
  vp.Npat = blocks.back().pattern;
  if (!vp.fichier_tampon && added > 0) vp.nb_pattern_to_plot += added;
  vp.Lecture_ok = true;
}

}  // namespace vantor
