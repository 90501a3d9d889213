// The graphics file .pgf that the plotting program draws: a header of keyword
// lines and one block of X Y points per curve. The difference writer of
// anomalous-difference patterns (Write_Pgf_File) and the resampling of a
// curve on a regular grid that it uses.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_output_final_internal.h"
#include "tlvr_engine_output_pattern_files_internal.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace fio = fortran_io;
namespace pf = pattern_files;

// Two one-digit numbers are simply joined, so 1 and 2 give "_12". Otherwise an underscore parts
// them, since 1 with 12 and 11 with 2 would both read "112".
std::string Pgf_File_Base(int pattern, int reference) {
  const std::string numbers = pattern <= 9 && reference <= 9 && pattern >= 0 && reference >= 0
                                  ? std::to_string(pattern) + std::to_string(reference)
                                  : std::to_string(pattern) + "_" + std::to_string(reference);
  return pf::Run_Code() + "_" + numbers;
}

std::string Pattern_Data_File_Name(int n) {
  return std::string(text::trimmed(at1(Data_Codes, n))) + std::string(text::trimmed(at1(Data_Extensions, n)));
}

// Writes the header, then one block per curve, all curves sharing the X values of g.x. Returns
// false when the file could not be opened, or when a record or the close failed.
bool Write_Pgf_Graphics(const std::string& name, const Pgf_Graphics& g) {
  const int u = pf::Open_Pattern_File(name);
  // Open_Pattern_File has already reported the failure.
  if (u == 0) return false;
  bool failed = false;
  // The write stands before the || so that it is still tried after an earlier failure; once set,
  // failed stays set.
  const auto put = [u, &failed](std::string_view line) { failed = fio::write_record(u, line) != 0 || failed; };
  std::string date, time;
  Current_Date_Time(date, time);
  put("");
  put("# .PGF (Vantor Graphics file) created by Pradex:");
  // Expects the date as year, month, day and the time as hours, minutes, seconds, without
  // separators. substr throws if either string ends before the position asked for.
  put("# " + date.substr(6, 2) + "-" + date.substr(4, 2) + "-" + date.substr(0, 4) + "  at " + time.substr(0, 2) +
      ":" + time.substr(2, 2) + ":" + time.substr(4, 2));
  put("#");
  put("# X SPACE:           1  0");
  for (const std::string& legend : g.legends) put("# MAIN LEGEND TEXT:  " + legend);
  put("# X LEGEND TEXT   : " + g.x_legend);
  put("# Y LEGEND TEXT   : Dif-Intensity (a.u.)");
  // The limits are written twice, followed by two integer flags.
  put(fio::fmt("(A,4F14.6,2I4)", "# XMIN XMAX: ", g.xmin, g.xmax, g.xmin, g.xmax, 1, 1));
  put(fio::fmt("(A,4F14.6,2I4)", "# YMIN YMAX: ", g.ymin, g.ymax, g.ymin, g.ymax, 1, 1));
  put("# X AND Y GRADUATIONS:   6  8  5  5");
  put("# WRITE TEXT (X grad., Y grad. , Yneg. grad. , file_name):   1  1  1  1");
  put("# GRID (X and Y):            0  0");
  put("# FRAME FEATURES:           0.70    3    3    1    4    3");
  put("# DRAW ERROR BARRS       :  N");
  put("# MAIN TITLE COLOR       :  RGB(  0,  0,  0)");
  put("# X LEGEND COLOR         :  RGB(  0,  0,  0)");
  put("# Y LEGEND COLOR         :  RGB(  0,  0,  0)");
  put("# X GRADUATIONS COLOR    :  RGB(  0,  0,  0)");
  put("# Y GRADUATIONS COLOR    :  RGB(  0,  0,  0)");
  put("# BACKGROUND SCREEN COLOR:  RGB(240,202,166)");
  put("# BACKGROUND TEXT COLOR  :  RGB(255,  0,  0)");
  put("# BACKGROUND PLOT COLOR  :  RGB(255,255,255)");
  put("# PLOT FRAME COLOR       :  RGB(  0,  0,  0)");
  // This count must agree with the number of curve blocks that follow, so both come from g.curves.
  put("# NUMBER OF PATTERNS:            " + std::to_string(g.curves.size()) + "          ");
  int k = 0;
  for (const Pgf_Curve& c : g.curves) {
    put("#" + std::string(128, '-'));
    put(fio::fmt("(A,I6)", "# >>>>>>>> PATTERN #: ", ++k));
    put("#        FILE NAME  : " + c.label + g.file_names);
    put("#            TITLE  : " + c.title);
    // The shorter of X and Y decides, so the count announced in the block equals the rows written
    // and neither array is read past its end.
    const std::size_t n = std::min(g.x.size(), c.y.size());
    put(fio::fmt("(A,I10)", "#  NUMBER OF POINTS : ", static_cast<int>(n)));
    put("#            MARKER : 4");
    put(c.size_line);
    put(c.colour_line);
    put(c.style_line);
    put("#         PEN WIDTH : 1");
    put("#        DATA: X Y  ");
    for (std::size_t i = 0; i < n; ++i) put(fio::fmt("(F10.6,F14.6)", g.x[i], c.y[i]));
  }
  put("# END OF FILE ");
  // The close stands first in the condition, so the unit is released even when a record has
  // failed.
  if (fio::close_unit(u) != 0 || failed) {
    Write_Screen_Line(" => Error writing file: " + name);
    return false;
  }
  return true;
}

// Replaces the first m values of y, given at the n positions x, by linear interpolation at x0, x0
// + dx and so on. The caller must make y at least m long beforehand, or the grid is cut short. x
// is expected in ascending order with dx not negative, because the search only moves forward.
void Interpolate_On_Grid(int n, std::span<const float> x, std::span<float> y, float x0, float dx, int m) {
  n = std::min({n, static_cast<int>(x.size()), static_cast<int>(y.size())});
  m = std::min(m, static_cast<int>(y.size()));
  if (n < 1 || m < 1) return;
  // Results are collected apart, since writing into y directly would overwrite source values still
  // needed for later grid points.
  std::vector<float> out(static_cast<std::size_t>(m));
  std::size_t i = 0;
  const std::size_t last = static_cast<std::size_t>(n - 1);
  for (int k = 0; k < m; ++k) {
    const float xk = x0 + static_cast<float>(k) * dx;
    // The search resumes at the last interval that matched. A point without a bracket leaves i
    // alone, so the next point starts from the same place.
    std::size_t j = i;
    while (j < last && !(x[j] <= xk && xk <= x[j + 1])) ++j;
    float v = 0.0f;
    if (j < last) {
      i = j;
      const float span = x[j + 1] - x[j];
      // With x of 0.2 and 0.4, y of 10 and 20 and xk = 0.25, the value is 10 + 0.05 * 10 / 0.2 =
      // 12.5. Two equal x values take the left y instead of dividing by zero.
      v = span != 0.0f ? y[j] + (xk - x[j]) * (y[j + 1] - y[j]) / span : y[j];
    } else {
      // Not bracketed (an end of the grid a rounding beyond the curve): the
      // nearer end value.
      v = std::fabs(xk - x[0]) <= std::fabs(xk - x[last]) ? y[0] : y[last];
    }
    out[static_cast<std::size_t>(k)] = v;
  }
  std::copy(out.begin(), out.end(), y.begin());
}

namespace {

// The points of pattern n corrected for the Lorentz-polarisation factor:
// reciprocal spacing 2 sin(theta) / lambda1, observed net and calculated
// intensities, and the sum of the calculated ones.
struct Corrected_Pattern {
  std::vector<float> s, obs, cal;
  double sum = 0.0;
};

// Reads points 1 to npts, so the caller must keep npts within the pattern's points.
Corrected_Pattern corrected(int n, int npts) {
  const Pattern_Flags_Type& pat = Pattern_Slot(n);
  const float zero = Global_Parameters.Global_Value(1, n);
  const float R = pat.Rpolarz;
  Corrected_Pattern c;
  for (int k = 1; k <= npts; ++k) {
    // The zero shift is taken off first; then 2theta in degrees becomes theta in radians.
    const float theta = (Pattern_Points.TXV(k, n) - zero) / 2.0f / pf::degrees_per_radian;
    const float sn = std::sin(theta), cs = std::cos(theta);
    const float c2 = 1.0f - 2.0f * sn * sn;
    // c2 is cos 2theta. At theta = 30 degrees and R = 0.5 it is 0.5, and the factor is 0.5 * (0.5
    // + 0.125) / (0.866 * 0.25), about 1.44.
    const float lp = 0.5f * (1.0f - R + R * c2 * c2) / (cs * sn * sn);
    // Dividing by the wavelength puts patterns measured at different wavelengths on one common
    // scale, on which they can be subtracted.
    c.s.push_back(2.0f * sn / pat.Lambda[0]);
    c.obs.push_back((Pattern_Points.Y(k, n) - Background_At_Point(k, n)) / lp);
    c.cal.push_back(Pattern_Points.YC(k, n) / lp);
    c.sum += c.cal.back();
  }
  return c;
}

bool finite(float v) { return std::isfinite(v); }

}  // namespace

// Corrects both patterns, scales a to t, resamples them on one grid and writes a minus t as
// observed, calculated and difference curves. Every refusal comes before the file is opened, so it
// leaves no partly written file.
void Write_Pgf_File(int a, int t, int points_a, int points_t) {
  const std::string name = Pgf_File_Base(a, t) + ".pgf";
  if (Pattern_Slot(a).Uni != 0 || Pattern_Slot(t).Uni != 0) {
    Write_Screen_Line(" => Anomalous difference patterns need 2theta patterns: " + name + " not written");
    return;
  }
  // The counts asked for are held to what each pattern has, as corrected reads that many points.
  points_a = std::clamp(points_a, 0, detail::Points_Of(a));
  points_t = std::clamp(points_t, 0, detail::Points_Of(t));
  const auto refuse = [&](const char* why) {
    Write_Screen_Line(" => Anomalous difference of patterns " + std::to_string(a) + " and " + std::to_string(t) +
                      ": " + why + ", " + name + " not written");
  };
  const int m = std::max(points_a, points_t);
  // Two points in each pattern make front() and back() valid below and keep m - 1 from being zero
  // in the grid step.
  if (std::min(points_a, points_t) < 2) return refuse("fewer than two points");
  Corrected_Pattern A = corrected(a, points_a), T = corrected(t, points_t);
  // Brings a to the scale of t by the calculated sums: with 200 for t and 100 for a, the values of
  // a are doubled. Observed and calculated take the same ratio, so their agreement within a is
  // unchanged.
  const double ratio = T.sum / A.sum;
  if (!std::isfinite(ratio) || A.sum == 0.0) return refuse("a calculated sum is zero");
  for (float& v : A.obs) v = static_cast<float>(v * ratio);
  for (float& v : A.cal) v = static_cast<float>(v * ratio);
  // The grid covers only the overlap: it starts at the later first point and ends at the earlier
  // last one.
  const float x0 = std::max(A.s.front(), T.s.front());
  const float x_end = std::min(A.s.back(), T.s.back());
  // Written as a negation so that a limit that is not a number is refused as well.
  if (!(x_end > x0)) return refuse("no common range");
  const float dx = (x_end - x0) / static_cast<float>(m - 1);
  // Interpolate_On_Grid writes m values in place, so the shorter pattern's arrays must grow first.
  // The s arrays keep their length, and the added zeros are not used as source points because n is
  // still the pattern's own count.
  for (std::vector<float>* v : {&A.obs, &A.cal, &T.obs, &T.cal}) v->resize(static_cast<std::size_t>(m));
  Interpolate_On_Grid(points_a, A.s, A.obs, x0, dx, m);
  Interpolate_On_Grid(points_t, T.s, T.obs, x0, dx, m);
  Interpolate_On_Grid(points_a, A.s, A.cal, x0, dx, m);
  Interpolate_On_Grid(points_t, T.s, T.cal, x0, dx, m);

  std::vector<float> dobs(static_cast<std::size_t>(m)), dcal(dobs.size()), misfit(dobs.size()), x(dobs.size());
  float least = std::numeric_limits<float>::max(), most = -least, least_misfit = least;
  for (std::size_t k = 0; k < dobs.size(); ++k) {
    dobs[k] = A.obs[k] - T.obs[k];
    dcal[k] = A.cal[k] - T.cal[k];
    x[k] = x0 + static_cast<float>(k) * dx;
    least = std::min(least, dobs[k]);
    most = std::max(most, dobs[k]);
    least_misfit = std::min(least_misfit, dobs[k] - dcal[k]);
  }
  // Shifts the difference curve away from the other two: a lowest observed difference of -10 moves
  // it down by 12.
  const float offset = 1.2f * least;
  for (std::size_t k = 0; k < dobs.size(); ++k) misfit[k] = dobs[k] - dcal[k] + offset;
  if (!finite(offset) || !finite(most) || !finite(least_misfit)) return refuse("a difference is not finite");

  Pgf_Graphics g;
  g.legends = {std::string(text::trimmed(Pcr_Title))};
  g.x_legend = "2SinTheta/Lambda (1/Angtr.)";
  g.xmin = x0;
  g.xmax = x_end;
  // The lowest point of the shifted difference curve: a least misfit of -3 with an offset of -12
  // gives -15.
  g.ymin = least_misfit + offset;
  g.ymax = most;
  g.file_names = Pattern_Data_File_Name(a) + " minus " + Pattern_Data_File_Name(t);
  g.x = std::move(x);
  // The three curves have m points each, matching g.x.
  g.curves = {
      {" Observed: ", " Delta{Yobs(res)-Yobs(nres)} ", "#              SIZE : 1.0",
       "#          RGBCOLOR : RGB(  0,  0,255)", "#             STYLE : 0", std::move(dobs)},
      {" Calculated: ", " Delta{Ycal(res)-Ycal(nres)}", "#              SIZE : 0.0",
       "#          RGBCOLOR : RGB(  0,  0,  0) ", "#             STYLE : 1", std::move(dcal)},
      {" Difference: ", " Difference {Delta(obs)-Delta(cal)}", "#              SIZE : 0.0",
       "#          RGBCOLOR : RGB(255,  0,  0) ", "#             STYLE : 1", std::move(misfit)},
  };
  // The result can be dropped, as the writer reports its own failures.
  Write_Pgf_Graphics(name, g);
}

}  // namespace tlvr::engine
