// The parts of a pattern's initial background that read files or join
// points: the background file, the points joined by lines or by a natural
// spline, the additional background profiles, and the size check of a
// background found by Fourier filtering.
#include <algorithm>  // max, min, clamp, copy
#include <array>
#include <cmath>      // acos, cos, sin, fabs, lround
#include <string>
#include <vector>

#include "tlvr_engine_data.h"
#include "tlvr_engine_data_layout_reading.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"
#include "tlvr_powder_patterns.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;
namespace mg = tlvr::math_general;

namespace {

constexpr int background_unit = 12;
constexpr int profile_unit = 99;
constexpr int listing_unit = 7;
constexpr int first_profile_slot = Global_Parameter_Slots - Max_Background_Profiles + 1;
constexpr int xy_data_format = 10;

void to_listing(std::string_view line) {
  if (fio::is_unit_open(listing_unit)) fio::write_record(listing_unit, line);
}

[[noreturn]] void stop_with(const std::string& text) {
  Stop_Warning_Box(text, 1);
  Stop_Program(text);
}

bool read_line(int unit, std::string& line) {
  const fio::Runtime_Error_Kept kept;
  return fio::read_record(unit, line) == 0;
}


// A damaged background file: closed, then the stop with the file, the line
// and what does not read.
[[noreturn]] void background_file_stop(const std::string& file, int line_number, const std::string& what,
                                       std::string_view line) {
  fio::close_unit(background_unit);
  detail::Stop_On_Data_File(" Error reading the background file *.BAC ",
                            "background file " + file + ", line " + std::to_string(line_number) + ", " + what + ": " +
                                powder_patterns::Point_Line_Shown(line));
}

int points_of(int n) { return at1(Measured_Patterns, n).NPTS; }
bool equal_steps(int n) { return at1(Measured_Patterns, n).Constant_Step == 1; }
bool has_profiles(int n) { return Uses_Background_Profiles(n); }

// The first `npts` background values of pattern n.
std::span<float> background_of(int n, int npts) {
  return Pattern_Points.BK.slice(n).subspan(0, static_cast<std::size_t>(std::max(npts, 0)));
}

// The index (from 1) of the point at the abscissa x: by the step when the
// points are equally spaced, else by bisection; never below 1.
int index_of(float x, std::span<const float> abscissa, bool equal, float step) {
  int i = 1;
  if (equal)
    i = Truncated_Int((x - abscissa[0]) / step + 1.5f);
  else
    i = mg::locate_r(abscissa, static_cast<int>(abscissa.size()), x);
  return std::max(i, 1);
}


}  // namespace

void Read_Background_File(int n) {
  const int npts = points_of(n);
  const std::span<float> bk = background_of(n, npts);
  Open_Run_File(12, n, 0);
  if (Error_Flag) stop_with(Error_Message);
  const std::string file = fio::file_of_unit(background_unit);
  std::string title;
  if (!read_line(background_unit, title)) {
    fio::close_unit(background_unit);
    stop_with(" End of file *.BAC ");
  }
  // The values are read aside, each line by the rule of point lines (values
  // between blanks, tabs or commas, each read whole); a value that does not
  // read stops at its line, so that no point keeps a background it was not
  // given without a word.
  std::vector<float> values(bk.begin(), bk.end());
  std::size_t k = 0;
  int number = 1;
  std::string line;
  if (equal_steps(n)) {
    // NPTS values over as many lines as they take; those after them are
    // not read.
    while (k < values.size()) {
      if (!read_line(background_unit, line)) {
        fio::close_unit(background_unit);
        stop_with(" End of file *.BAC ");
      }
      ++number;
      const std::size_t take =
          std::min(values.size() - k, static_cast<std::size_t>(powder_patterns::Point_Line_Values(line)));
      const powder_patterns::Point_Line_Reading r =
          powder_patterns::Read_Point_Line(line, std::span<float>(values).subspan(k, take));
      if (r.kind != powder_patterns::Point_Line::point && r.kind != powder_patterns::Point_Line::passed)
        background_file_stop(file, number,
                             "point " + std::to_string(k + static_cast<std::size_t>(r.value)) + ": " +
                                 powder_patterns::Point_Line_Problem(r, static_cast<int>(take)),
                             line);
      k += take;
    }
  } else {
    // One point a line, its x and its background; a file of fewer points
    // ends the reading, and says so.
    while (k < values.size() && read_line(background_unit, line)) {
      ++number;
      std::array<float, 2> point{};
      const powder_patterns::Point_Line_Reading r = powder_patterns::Read_Point_Line(line, point);
      if (r.kind == powder_patterns::Point_Line::passed) continue;
      if (r.kind != powder_patterns::Point_Line::point)
        background_file_stop(file, number, powder_patterns::Point_Line_Problem(r, 2), line);
      values[k++] = point[1];
    }
    if (k < values.size())
      Write_Screen_Line(" => Background file " + file + ": " + std::to_string(k) + " of the " +
                        std::to_string(values.size()) + " points read, the others keep their background");
  }
  fio::close_unit(background_unit);
  std::copy(values.begin(), values.end(), bk.begin());
}

namespace {

// The file of additional profile j of pattern n: its name field with
// ".bac", or the data code, "_", j and ".bac".
std::string profile_file_name(int n, int j) {
  const std::string& field = at1(at1(Global_Parameters.Background_Profile_Code, n), j);
  if (!text::trimmed(field).empty()) return std::string(text::stripped(field)) + ".bac";
  return std::string(text::trimmed(at1(Data_Codes, n))) + "_" + std::to_string(j) + ".bac";
}

// The extents of the additional-profile array: the largest NPTS and the
// largest profile count of the run's powder patterns.
void allocate_profiles() {
  int points = 1, profiles = 1;
  for (int n = 1; n <= Dimension_Limits.NPATT; ++n) {
    if (Pattern_Slot(n).Int) continue;
    points = std::max(points, points_of(n));
    if (has_profiles(n)) profiles = std::max(profiles, at1(Global_Parameters.Background_Profile_Count, n));
  }
  const Engine_Array<float, 3>::Index extents = {points, profiles, std::max(Dimension_Limits.NPATT, 1)};
  const auto bytes = Engine_Array<float, 3>::byte_size(extents);
  if (!bytes || !Background_Profile_Values.allocate(extents)) Allocation_Error_Stop("PROF", Allocated_Memory);
  Allocated_Memory += *bytes;
}

}  // namespace

void Read_Background_Profiles(int n) {
  const int count = std::clamp(at1(Global_Parameters.Background_Profile_Count, n), 0, Max_Background_Profiles);
  if (count == 0) return;
  if (!Background_Profile_Values.allocated()) allocate_profiles();
  const int npts = points_of(n);
  std::vector<std::string> names;
  for (int j = 1; j <= count; ++j) {
    const std::string name = profile_file_name(n, j);
    names.push_back(name);
    if (fio::open_unit(profile_unit, name, fio::Open_Mode::read, fio::File_Status::old) != 0) {
      fio::init_err_fortran_io();
      Write_Screen_Line(" Error opening the file: " + name);
      stop_with(" Error opening additional background file: " + name);
    }
    std::string skipped;
    if (Pattern_Slot(n).Ins == xy_data_format) {
      for (int k = 0; k < 6; ++k) read_line(profile_unit, skipped);
      for (int i = 1; i <= npts; ++i) {
        float x = 0.0f, value = 0.0f;
        int status = 0;
        {
          const fio::Runtime_Error_Kept kept;
          status = fio::read_list(profile_unit, x, value);
        }
        if (status != 0) {
          Write_Screen_Line(fio::fmt_apart("(a,i6)", " Read background has been nullified at point: ", i));
          // At the end of the file every later point stays zero too.
          if (status < 0) break;
          continue;
        }
        Background_Profile_Values(i, j, n) = value;
      }
    } else {
      read_line(profile_unit, skipped);
      std::vector<float> values(static_cast<std::size_t>(std::max(npts, 0)), 0.0f);
      int status = 0;
      {
        const fio::Runtime_Error_Kept kept;
        status = fio::read_list(profile_unit, values);
      }
      if (status != 0) {
        fio::close_unit(profile_unit);
        Write_Screen_Line(" Error reading background profile in the file: " + name);
        stop_with(" Error reading background profile in the file: " + name);
      }
      for (int i = 1; i <= npts; ++i) Background_Profile_Values(i, j, n) = values[static_cast<std::size_t>(i - 1)];
    }
    fio::close_unit(profile_unit);
  }
  std::vector<float> scales, codes;
  for (int j = 0; j < count; ++j) {
    scales.push_back(Global_Parameters.Global_Value(first_profile_slot + j, n));
    codes.push_back(Global_Parameters.Global_Code(first_profile_slot + j, n));
  }
  to_listing("");
  to_listing(fio::fmt_apart("(a,i2)", " => Additional background profiles read : ", count));
  to_listing("    Coefficients of the linear combination and codes : ");
  to_listing(fio::fmt_apart("(10f12.4)", scales));
  to_listing(fio::fmt_apart("(10f12.4)", codes));
  to_listing("");
  for (int j = 1; j <= count; ++j)
    to_listing("    Background profile #" + std::to_string(j) + " read from file: " + names[static_cast<std::size_t>(j - 1)]);
  to_listing(" ");
}

int Background_Profile_Slot(int j) { return first_profile_slot + j - 1; }

bool Uses_Background_Profiles(int n) { return Pattern_Slot(n).MORE == 2 || Pattern_Slot(n).MORE == 3; }

void Add_Background_Profiles(int n) {
  const std::span<float> bk = background_of(n, points_of(n));
  if (!has_profiles(n) || !Background_Profile_Values.allocated()) return;
  const int count = std::clamp(at1(Global_Parameters.Background_Profile_Count, n), 0, Max_Background_Profiles);
  for (int j = 1; j <= count; ++j) {
    const float c = Global_Parameters.Global_Value(first_profile_slot + j - 1, n);
    for (std::size_t i = 0; i < bk.size(); ++i) bk[i] += c * Background_Profile_Values(static_cast<int>(i) + 1, j, n);
  }
}

void Interpolate_Background_Points(std::vector<float> p, std::vector<float> h, std::span<const float> x,
                                   bool equal, float step, std::span<float> bk) {
  if (p.empty() || x.empty()) return;
  const std::size_t npts = x.size();
  std::size_t i0 = 1;
  if (p.front() >= x.front()) {
    i0 = static_cast<std::size_t>(index_of(p.front(), x, equal, step));
    std::fill(bk.begin(), bk.begin() + static_cast<std::ptrdiff_t>(std::min(i0, npts)), h.front());
  }
  if (p.back() <= x.back()) {
    p.push_back(x.back());
    h.push_back(h.back());
  }
  const std::size_t n = p.size();
  std::size_t start = 2;  // the segment (start - 1, start), from 1
  for (std::size_t i = i0; i <= npts; ++i) {
    const float xi = x[i - 1];
    std::size_t k = std::max<std::size_t>(start, 2);
    while (k <= n && !(p[k - 1] > xi)) ++k;
    if (k > n) continue;
    const float dp = p[k - 1] - p[k - 2];
    const float slope = std::fabs(dp) > 1.0e-4f ? (h[k - 1] - h[k - 2]) / dp : 0.0f;
    bk[i - 1] = h[k - 2] + (xi - p[k - 2]) * slope;
    start = k - 1;
  }
}

void Spline_Background_Points(std::vector<float> p, std::vector<float> h, std::span<const float> x, bool equal,
                              float step, std::span<float> bk) {
  if (p.empty() || x.empty()) return;
  std::size_t i0 = 1;
  if (p.front() > x.front()) {
    i0 = static_cast<std::size_t>(index_of(p.front(), x, equal, step));
    std::fill(bk.begin(), bk.begin() + static_cast<std::ptrdiff_t>(std::min(i0, x.size())), h.front());
  }
  if (x.back() > p.back()) {
    p.push_back(x.back());
    h.push_back(h.back());
  }
  const int m = static_cast<int>(p.size());
  std::vector<float> second(p.size(), 0.0f);
  mg::spline(p, h, m, 9.9e32f, 9.9e32f, second);
  for (std::size_t i = i0; i <= x.size(); ++i) mg::splint(p, h, second, m, x[i - 1], bk[i - 1]);
}

long long Fourier_Transform_Length(int npts, float window) {
  // A window beyond any pattern (or not a number) is held at 2^40 points, so
  // that the length stays a number; the size check then refuses it.
  const double held = window == window ? std::clamp(static_cast<double>(window), -1.0e12, 1.0e12) : 1.0e12;
  const long long needed = 2LL * (static_cast<long long>(npts) + std::llround(held));
  long long m = 2;
  while (m < needed) m *= 2;
  return m;
}

void Check_Fourier_Filter_Size(int n) {
  const int npts = points_of(n);
  const float window = at1(Global_Parameters.Fourier_Window, n);
  const long long m = Fourier_Transform_Length(npts, window);
  // The transform works on its own store, sized from the pattern: only a
  // MaxPOINT the dimension file gives bounds it.
  if (m <= Dimension_Limits.MaxPOINT || !Limit_From_Dimension_File(Dimension_Limit::MaxPOINT)) return;
  Write_Message_Value(" Too many data points for Fourier filtering, NPTS= ", npts, 0.0f, 1);
  Write_Message_Value("                                          FWINDOW= ", 0, window, 2);
  Write_Message_Value(" Power of 2 higher than 2*(NPTS+FWINDOW)-> M(2^k)= ", static_cast<int>(std::min<long long>(m, 2147483647LL)),
                      0.0f, 1);
  Write_Message_Value(" M(2^k) should be less than ", Dimension_Limits.MaxPOINT, 0.0f, 1);
  for (const std::string& line : Dimension_Limit_Advice(Dimension_Limit::MaxPOINT, m)) Write_Screen_Line(line);
  stop_with(" You should diminish your maximum 2Theta/TOF/En ! ");
}


}  // namespace tlvr::engine
