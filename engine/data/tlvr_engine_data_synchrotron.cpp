// The synchrotron data files of Ins 4 and -4. Ins 4: one scan whose
// intensities and standard deviations come in alternating lines of ten. Ins
// -4: several dated scans, each with its own heading, whose points carry raw
// detector and monitor counts; the counts become normalised intensities
// with a counting-loss correction and the variance follows them. Both set
// Cnorm to the mean ratio of variance to intensity.
#include <algorithm>  // min
#include <array>
#include <climits>  // INT_MAX
#include <cmath>    // fabs, isfinite
#include <string>

#include "tlvr_engine_data.h"
#include "tlvr_engine_data_layout_reading.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"

namespace tlvr::engine {

namespace {

// Counting loss of the detector per count of a point.
constexpr float counting_loss = 2.4621E-6f;

// The layout of the point lines of a date code: the columns of the detector
// count D and of the monitor count M.
struct Point_Layout {
  std::string_view format;
  bool monitor_first;
};

}  // namespace

void Read_Synchrotron_Scan_Data(int n) {
  detail::Data_File_Lines in;
  std::string heading;
  do {
    heading = in.next("the heading line");
    heading.erase(0, std::min(heading.find_first_not_of(' '), heading.size()));
  } while (heading.starts_with("!"));
  float thmin = 0.0f, step = 0.0f, thmax = 0.0f;
  in.read_line_values(heading, "the heading line of Thmin, Step and Thmax", thmin, step, thmax);
  const int npts = detail::Points_Of_Range(thmin, step, thmax);
  if (npts < 1) in.fail("the range Thmin, Step, Thmax gives no point");
  // Every point comes from the file; the last block may reach beyond it.
  const int blocks = (npts + 9) / 10;
  Check_Point_Limit(10 * blocks);

  detail::Gathered_Points points;
  points.resize(npts);
  std::vector<float>& sigma = points.var;  // the standard deviations until they become variances
  for (int b = 1; b <= blocks; ++b) {
    std::array<float, 10> y{}, s{};
    const int first = 10 * (b - 1) + 1;
    const int held = std::min(10, npts - first + 1);
    in.read_point_fields(in.next_points("a line of intensities"), "(10f8.0)", "a line of intensities", held, y);
    in.read_point_fields(in.next_points("a line of standard deviations"), "(10f8.1)", "a line of standard deviations",
                         held, s);
    for (int k = 0; k < 10 && first + k <= npts; ++k)
      if (s[static_cast<std::size_t>(k)] < 0.0f)
        in.fail("a line of standard deviations",
                "the standard deviation of point " + std::to_string(first + k) + " is negative");
    for (int k = 0; k < 10 && first + k <= npts; ++k) {
      at1(points.y, first + k) = y[static_cast<std::size_t>(k)];
      at1(sigma, first + k) = s[static_cast<std::size_t>(k)];
    }
  }
  // A deviation below 1.0E-5 becomes 1.0; an intensity below 1.0E-5 takes
  // the (corrected) intensity of the point before, 1.0 at the first point,
  // so that no ratio divides by zero.
  double sum = 0.0;
  for (int i = 1; i <= npts; ++i) {
    float& y = at1(points.y, i);
    float& v = at1(points.var, i);
    if (v < 1.0e-5f) v = 1.0f;
    if (y < 1.0e-5f) y = i == 1 ? 1.0f : at1(points.y, i - 1);
    v *= v;
    at1(points.x, i) = detail::Constant_Step_X(thmin, step, i);
    sum += v / y;
  }

  detail::Store_Points(n, thmin, step, thmax, points);
  at1(Measured_Patterns, n).Cnorm = static_cast<float>(sum / npts);
  Write_Datt_Record(n);
  Finish_Powder_Pattern(n);
}

void Read_Synchrotron_Scans_Data(int n) {
  detail::Data_File_Lines in;
  std::string date_code, title;
  in.read_fields(in.next("the date and title line"), "(a5,a56)", "the date and title line", date_code, title);
  detail::write_listing("(a56)", text::pad_to(title, 56));
  int scans = 0;
  float reference_monitor = 0.0f, unused = 0.0f;
  in.read_fields(in.next("the line of the number of scans"), "(i8,f8.0,f10.0)", "the line of the number of scans",
                 scans, reference_monitor, unused);
  if (scans < 1) in.fail("the number of scans (columns 1-8) is below 1: there is no scan");
  Point_Layout layout{};
  if (date_code == "OCT85" || date_code == "FEB86") {
    layout = {"(24x,f7.0,1x,f7.0)", false};
  } else if (date_code == "AUG86") {
    layout = {"(51x,f10.0,1x,f10.0)", true};
  } else {
    detail::write_listing("(a)", "     When was this data taken. OCT85,FEB86 or AUG86 ?");
    in.fail("the date code (columns 1-5) \"" + date_code + "\" is none of OCT85, FEB86, AUG86");
  }

  detail::Gathered_Points points;
  float thmin = 0.0f, thmax = 0.0f, step = 0.0f;
  double sum = 0.0;
  for (int k = 1; k <= scans; ++k) {
    std::array<float, 6> h{};  // start x, step, end x, c1, c2, c3
    in.read_fields(in.next("a scan heading"), "(6f8.0)", "a scan heading", h);
    const float start = h[0], end = h[2], c1 = h[3], c2 = h[4], c3 = h[5];
    step = h[1];
    const int lines = detail::Points_Of_Range(start, step, end);
    if (lines < 1) in.fail("the range of the scan heading gives no point");
    if (k == 1) thmin = start;
    if (k == scans) thmax = end;
    const long long npts = static_cast<long long>(points.y.size());
    Check_Point_Limit(static_cast<int>(std::min<long long>(npts + lines, INT_MAX)));
    // A scan after the first starts where the one before ended: its first
    // point repeats that one and is left out.
    for (int l = 1; l <= lines; ++l) {
      float first = 0.0f, second = 0.0f;
      in.read_point_fields(in.next_points("a point line"), layout.format, "a point line", 2, first, second);
      if (k >= 2 && l == 1) continue;
      const float detector = layout.monitor_first ? second : first;
      const float monitor = layout.monitor_first ? first : second;
      const int g = static_cast<int>(points.y.size()) + 1;
      const float y = detector / c1;
      const float loss = 1.0f - counting_loss * y;
      float intensity = reference_monitor * (y / loss - c3) / (monitor - c2);
      const float normaliser = c1 * loss * (monitor - c2) / reference_monitor;
      const float variance = detector / (normaliser * normaliser);
      if (!std::isfinite(intensity) || !std::isfinite(variance))
        in.fail("the counts and the scan constants give no finite intensity");
      if (std::fabs(intensity) < 0.01f) intensity = 1.0f;
      points.x.push_back(detail::Constant_Step_X(thmin, step, g));
      points.y.push_back(intensity);
      points.var.push_back(variance);
      sum += variance / intensity;
    }
  }

  const auto npts = static_cast<double>(points.y.size());
  detail::Store_Points(n, thmin, step, thmax, points);
  at1(Measured_Patterns, n).Cnorm = static_cast<float>(sum / npts);
  Write_Datt_Record(n);
  Finish_Powder_Pattern(n);
}

}  // namespace tlvr::engine
