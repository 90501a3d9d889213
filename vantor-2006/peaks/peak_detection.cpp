// Background points, peaks and satellites of a zone of one profile: a cubic
// spline resampling of the zone at twice its density, the smoothed first and
// second derivatives of that curve, and thresholds relative to the largest
// derivative features of the zone. All arithmetic is single precision.
#include "peak_detection.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "plot_state.h"
#include "profile_list.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"
#include "tlvr_math_general.h"
#include "tlvr_message_boxes.h"
#include "tlvr_powder_patterns.h"
#include "tlvr_string_utilities.h"
#include "tlvr_system_helpers.h"

namespace vantor2006 {

namespace {

namespace gk = tlvr::gui_kit;
namespace fio = tlvr::fortran_io;
namespace mg = tlvr::math_general;
using tlvr::text::trimmed;

// The detection counts its points from 1, as its steps are written: every
// array of the run is read and written through this view (index i is
// element i - 1 of the vector).
struct One_Based {
  // The vector starts zero-filled, and the default size 0 lets Run hold its curves empty until
  // Auto_Detect has counted the zone and can size them.
  std::vector<float> v;
  explicit One_Based(std::size_t n = 0) : v(n, 0.0f) {}
  float& operator()(int i) { return v[static_cast<std::size_t>(i - 1)]; }
  float operator()(int i) const { return v[static_cast<std::size_t>(i - 1)]; }
  // The span starts at element 0, which is index 1 here, and covers the whole allocation. The
  // resampled curves are longer than their used part, so the library routines are also given the
  // count of valid points.
  std::span<float> span() { return v; }
  std::span<const float> span() const { return v; }
};

// Value i (from 1) of an array the pattern may lack: 0 when absent.
template <class T>
float value_or_zero(const std::vector<T>& a, int i) {
  // An index of 0 wraps to a huge unsigned value and so also fails the size test, giving 0 instead
  // of a read outside the array.
  const auto k = static_cast<std::size_t>(i - 1);
  return k < a.size() ? static_cast<float>(a[k]) : 0.0f;
}

// Reported both for a zone of fewer than four points and for a search that ends with fewer than
// two background points.
constexpr const char* too_few_background =
    " The number of determined background points is too low, peak search impossible!";

// The state of one run: the zone, the resampled curve with its derivatives
// and the peaks and background points found.
struct Run {
  // n counts the zone's points and m is the last resampled index the searches use, set to 2n - 2:
  // a zone of 10 points gives m = 18.
  int n = 0, m = 0;
  One_Based xz, yz;          // the zone
  One_Based X, Y, D1, D2;    // resampled curve and its derivatives
  // Parallel arrays: entry i of each belongs to the same background point, in the order of the
  // segments, so in ascending position.
  std::vector<float> bkg_x, bkg_y;
  // Parallel arrays too, but peak_bkg is filled only by Background_At_Peaks. Until then a
  // reordering has to move peak_x and peak_y alone; afterwards all three must be compacted
  // together.
  std::vector<float> peak_x, peak_y, peak_bkg;
};

// Cuts the zone into equal widths, takes the lowest point of each as a candidate and keeps it only
// where the curve's slope hardly changes, so that a low point on a peak's flank is rejected. At
// most one point is added per segment.
void Find_Background_Points(Run& r, int segments) {
  const int n = r.n, m = r.m;
  // The largest change of slope over two resampled steps sets the scale, which makes the threshold
  // relative to the zone and independent of its intensity units.
  float dmax = -1.0e30f;
  if (m - 1 >= 2)
    for (int k = 1; k <= m - 2; ++k) dmax = std::max(dmax, std::fabs(r.D1(k) - r.D1(k + 2)));
  const float limit = Peak_Lists.bkg_threshold * dmax;
  // Candidates run from 2 to n - 1 because the averaging below reads the neighbours t - 1 and t +
  // 1.
  int w = 2, t = 2;
  const float width = r.xz(n) - r.xz(1);
  for (int j = 1; j <= segments; ++j) {
    // Upper edge of segment j. A zone from 10 to 20 in 5 segments has the edges 12, 14, 16, 18 and
    // 20.
    const float upper = static_cast<float>(j) * width / static_cast<float>(segments) + r.xz(1);
    if (w <= n - 1 && r.xz(w) < upper) {
      float lowest = 1.0e30f;
      int k = w;
      while (k <= n - 1 && r.xz(k) < upper) {
        if (r.yz(k) < lowest) {
          t = k;
          lowest = r.yz(k);
        }
        ++k;
      }
      if (k <= n - 1) w = k;
    }
    // Zone point t lies at resampled index 2t - 1 when the points are evenly spaced, so these are
    // the slopes at the point and half a step to either side. For t = 5 they are D1(8), D1(9) and
    // D1(10); for t = n - 1 the last index is 2n - 2, which is m.
    const float a = r.D1(2 * t - 2), b = r.D1(2 * t - 1), c = r.D1(2 * t);
    const float spread = std::max({a, b, c}) - std::min({a, b, c});
    // With a largest slope change of 50 and a threshold of 0.1 the limit is 5, and a candidate
    // whose three slopes differ by 5 or more is dropped.
    if (limit > spread) {
      r.bkg_x.push_back(r.xz(t));
      // The mean of three neighbouring zone points damps the noise that choosing the lowest point
      // would otherwise favour.
      r.bkg_y.push_back((r.yz(t - 1) + r.yz(t) + r.yz(t + 1)) / 3.0f);
    }
  }
}

// The local maximum of D1 before the sign change at k and the local minimum
// after it.
std::pair<float, float> swing_ends(const Run& r, int k) {
  // Each walk starts only if the derivative is still growing away from the crossing; otherwise the
  // value next to the crossing is the end itself. Callers keep k between 2 and m - 2, so that k -
  // 1 and k + 2 stay inside the curve.
  float a = r.D1(k);
  if (r.D1(k - 1) > r.D1(k)) {
    int l = k - 1;
    while (l - 1 >= 2 && r.D1(l - 1) > r.D1(l)) --l;
    a = r.D1(l);
  }
  float b = r.D1(k + 1);
  if (r.D1(k + 1) > r.D1(k + 2)) {
    int l = k + 2;
    while (l + 1 <= r.m && r.D1(l + 1) < r.D1(l)) ++l;
    b = r.D1(l);
  }
  return {a, b};
}

// Collects peak candidates in three passes (maxima, right shoulders, left shoulders) and then
// orders them by position. It needs the background points already found, since the shoulder limit
// is measured around them.
void Search_Peaks(Run& r) {
  const int m = r.m;
  // A first pass finds the largest swing of the derivative through zero, because the acceptance
  // test in the second pass is relative to it. Without any sign change f keeps its start value,
  // and the second pass finds nothing either.
  float f = -1.0e30f;
  for (int k = 2; k <= m - 2; ++k)
    if (r.D1(k) > 0.0f && r.D1(k + 1) < 0.0f) {
      const auto [a, b] = swing_ends(r, k);
      f = std::max(f, a - b);
    }
  for (int k = 2; k <= m - 2; ++k) {
    if (!(r.D1(k) > 0.0f && r.D1(k + 1) < 0.0f)) continue;
    const auto [a, b] = swing_ends(r, k);
    // If the largest swing is 200 and the threshold 0.05, a maximum needs a swing above 10 to
    // count as a peak.
    if (!(a - b > f * Peak_Lists.peak_threshold)) continue;
    // The peak lies where the straight line between the two derivative values crosses zero. With X
    // = 10.0 and 10.1 and D1 = 3 and -1 the slope is -40 and the position 10.0 + 3/40 = 10.075.
    // The signs differ strictly, so the slope is never zero.
    const float slope = (r.D1(k + 1) - r.D1(k)) / (r.X(k + 1) - r.X(k));
    const float p = r.X(k) - r.D1(k) / slope;
    r.peak_x.push_back(p);
    // The height is read off the straight line between the same two curve points, and it still
    // contains the background.
    r.peak_y.push_back(r.Y(k) + (p - r.X(k)) * (r.Y(k + 1) - r.Y(k)) / (r.X(k + 1) - r.X(k)));
  }
  // The noise of the derivative around the background points.
  float g = -1.0e30f;
  for (const float b : r.bkg_x) {
    // j becomes the first index past the background point, or m - 3 if there is none, so the
    // window j - 3 to j + 3 stays within the curve. In the smallest zone, n = 4, m is 6 and j
    // stays 4; the window then reads index 7, which the arrays have room for with their 2n + 1
    // elements.
    int j = 4;
    if (m - 3 >= 4) {
      j = m - 3;
      for (int i = 4; i <= m - 3; ++i)
        if (r.X(i) > b) {
          j = i;
          break;
        }
    }
    float hi = -1.0e30f, lo = 1.0e30f;
    for (int i = j - 3; i <= j + 3; ++i) {
      hi = std::max(hi, r.D1(i));
      lo = std::min(lo, r.D1(i));
    }
    // The noisiest background point decides, so one disturbed point raises the shoulder limit for
    // the whole zone.
    g = std::max(g, hi - lo);
  }
  const float shoulder = g * Peak_Lists.shoulder_threshold;
  // Right shoulders: a hump of the derivative on the falling flank.
  for (int k = 4; k <= m - 3; ++k) {
    // Three strictly rising steps before k and three strictly falling ones after it are required,
    // so a single noisy point does not pass. This is also why k stays 3 points away from both
    // ends.
    if (!(r.D1(k) < 0.0f && r.D1(k - 3) < r.D1(k - 2) && r.D1(k - 2) < r.D1(k - 1) && r.D1(k - 1) < r.D1(k) &&
          r.D1(k) > r.D1(k + 1) && r.D1(k + 1) > r.D1(k + 2) && r.D1(k + 2) > r.D1(k + 3)))
      continue;
    // Walks on to the minimum that follows the hump. The drop from the hump to it must exceed the
    // noise limit: with noise 4 and a threshold of 2, more than 8.
    int l = k;
    while (l < m - 2 && r.D1(l + 1) <= r.D1(l)) ++l;
    if (!(shoulder < std::fabs(r.D1(l) - r.D1(k)))) continue;
    // The shoulder is placed where the second derivative reaches its next minimum, where the curve
    // bends down most sharply. It is a grid point, not interpolated as the maxima are.
    int i = k;
    while (i < m - 2 && r.D2(i + 1) <= r.D2(i)) ++i;
    r.peak_x.push_back(r.X(i));
    r.peak_y.push_back(r.Y(i));
  }
  // Left shoulders: a dip of the derivative on the rising flank.
  for (int k = 4; k <= m - 3; ++k) {
    if (!(r.D1(k) > 0.0f && r.D1(k - 3) > r.D1(k - 2) && r.D1(k - 2) > r.D1(k - 1) && r.D1(k - 1) > r.D1(k) &&
          r.D1(k) < r.D1(k + 1) && r.D1(k + 1) < r.D1(k + 2) && r.D1(k + 2) < r.D1(k + 3)))
      continue;
    // The mirror of the right side: walks back to the maximum before the dip and compares the
    // depth of the dip with the same noise limit.
    int l = k;
    while (l > 3 && r.D1(l) <= r.D1(l - 1)) --l;
    if (!(shoulder < std::fabs(r.D1(l) - r.D1(k)))) continue;
    int i = k;
    while (i > 3 && r.D2(i) <= r.D2(i - 1)) --i;
    r.peak_x.push_back(r.X(i));
    r.peak_y.push_back(r.Y(i));
  }
  // The shoulders were appended after the maxima, so the list is out of order here.
  // Remove_Alpha2_Peaks compares neighbours and relies on ascending positions. The backgrounds are
  // not yet computed, so only two arrays are swapped.
  const std::size_t count = r.peak_x.size();
  for (std::size_t i = 0; i + 1 < count; ++i)
    for (std::size_t l = i + 1; l < count; ++l)
      if (r.peak_x[i] > r.peak_x[l]) {
        std::swap(r.peak_x[i], r.peak_x[l]);
        std::swap(r.peak_y[i], r.peak_y[l]);
      }
}

// Runs a cubic spline through the background points and reads it at each peak. It needs at least
// two points in ascending position, which Auto_Detect has checked before it searches for peaks.
void Background_At_Peaks(Run& r) {
  const int nb = static_cast<int>(r.bkg_x.size());
  std::vector<float> d2(r.bkg_x.size(), 0.0f);
  mg::second_derivative(r.bkg_x, r.bkg_y, nb, d2);
  // The start value is negative, which Filter_Peaks_Above_Background treats as a reason to drop
  // the peak.
  r.peak_bkg.assign(r.peak_x.size(), -1.0f);
  // Before the first and after the last background point (the first and
  // last points of a range are never background points) the background goes
  // on along the line of the spline's end slope to the ends of the range.
  for (std::size_t i = 0; i < r.peak_x.size(); ++i)
    mg::splint_lines_outside(r.bkg_x, r.bkg_y, d2, nb, r.peak_x[i], r.peak_bkg[i]);
}

// Keeps a peak only if the curve stands clear of the background all around it, not just at its
// top. Survivors are moved down in place; kept never passes i, so no entry is overwritten before
// it has been read.
void Filter_Peaks_Above_Background(Run& r) {
  const int m = r.m;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < r.peak_x.size(); ++i) {
    const float b = r.peak_bkg[i];
    if (b < 0.0f) continue;
    // j is the first index past the peak. For a peak between X(9) and X(10) it is 10, and the five
    // points 7 to 11 are tested. The fallback m - 1 keeps j + 1 within m.
    int j = 4;
    if (m - 2 >= 4) {
      j = m - 1;
      for (int k = 4; k <= m - 2; ++k)
        if (r.X(k) > r.peak_x[i]) {
          j = k;
          break;
        }
    }
    // The peak threshold serves a second time here, now as a fraction of the background: a
    // background of 100 with a threshold of 0.05 requires every tested point to be above 105.
    const float floor = b * (1.0f + Peak_Lists.peak_threshold);
    bool above = true;
    for (int k = j - 3; k <= j + 1; ++k) above = above && r.Y(k) > floor;
    if (!above) continue;
    r.peak_x[kept] = r.peak_x[i];
    r.peak_y[kept] = r.peak_y[i];
    r.peak_bkg[kept] = b;
    ++kept;
  }
  r.peak_x.resize(kept);
  r.peak_y.resize(kept);
  r.peak_bkg.resize(kept);
}

// Drops a peak that looks like the second line of the doublet whose first line is the peak just
// before it. Positions are taken as 2theta in degrees. By Bragg's law two wavelengths reflected by
// the same planes have sines of theta in the ratio of the wavelengths.
void Remove_Alpha2_Peaks(Run& r) {
  // The ratios match the wavelength pairs in set_doublet_wavelengths, for example 1.54439 /
  // 1.540599 = 1.0025 for type 2. A change to one table has to be carried over to the other.
  float ratio = 0.0f;
  switch (Peak_Lists.peak_type) {
    case 2: ratio = 1.0025f; break;
    case 3: ratio = 1.006f; break;
    case 4: ratio = 1.0022f; break;
    default: break;
  }
  const std::size_t count = r.peak_x.size();
  // Peaks are only marked in this loop and removed afterwards, so each is compared with its
  // neighbour in the unthinned list, even if that neighbour is itself marked.
  std::vector<bool> removed(count, false);
  for (std::size_t l = 1; l < count; ++l) {
    const float sines = mg::sind_sp(r.peak_x[l] / 2.0f) / mg::sind_sp(r.peak_x[l - 1] / 2.0f);
    const float before = r.peak_y[l - 1] - r.peak_bkg[l - 1];
    // A predecessor without net intensity has no partner to compare with.
    if (before == 0.0f) continue;
    const float heights = (r.peak_y[l] - r.peak_bkg[l]) / before;
    // Both tests must hold: the sine ratio within 0.005 of the expected one and the net height
    // between 0.3 and 0.7 of the predecessor's. For type 2, peaks at 40.0 and 40.1 with net
    // heights 100 and 50 give 1.0024 and 0.5, so the second one goes.
    removed[l] = std::fabs(sines - ratio) < 0.005f && std::fabs(heights - 0.5f) < 0.2f;
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (removed[i]) continue;
    r.peak_x[kept] = r.peak_x[i];
    r.peak_y[kept] = r.peak_y[i];
    r.peak_bkg[kept] = r.peak_bkg[i];
    ++kept;
  }
  r.peak_x.resize(kept);
  r.peak_y.resize(kept);
  r.peak_bkg.resize(kept);
}

std::vector<std::string> file_header(const Powder_Pattern_Type& pattern, const char* columns) {
  return {"! Data file: " + std::string(trimmed(pattern.file_name)),
          "! Format:    " + std::string(trimmed(pattern.instrument)), columns};
}

// Returns void so that Auto_Detect can report and leave in one statement. Each such exit comes
// before the result is written, so the caller's result stays as it was passed in.
void fail(const char* message) {
  detect_error = true;
  detect_message = message;
}

}  // namespace

// Chooses the zone, resamples and differentiates it, finds the background points and, unless only
// those are wanted, the peaks. Failure is reported through detect_error and detect_message, which
// are reset on entry, so a caller must read them before the next run. Any mode other than
// "background" or "satellites" searches peaks in the measured intensities.
void Auto_Detect(const Powder_Pattern_Type& pattern, float xmin, float xmax, const std::string& mode,
                 Detection_Result& result) {
  detect_error = false;
  detect_message.clear();
  const std::string kind(trimmed(mode));
  const int npts = std::min(pattern.npoints, static_cast<int>(pattern.x.size()));
  const auto x = [&](int i) { return pattern.x[static_cast<std::size_t>(i - 1)]; };

  // The zone.
  int e = 1;
  if (npts >= 1 && xmin > x(1)) {
    for (int i = 1; i <= npts; ++i)
      if (!(x(i) < xmin)) {
        e = i;
        break;
      }
  }
  // Counts the points up to and including xmax. With x = 10, 11, 12, 13, 14, 15 and limits 10.5
  // and 14, e is 2 and n is 4.
  int n = 0;
  while (e + n <= npts && !(x(e + n) > xmax)) ++n;
  // Fewer than four points never give two background points, and the
  // resampling below needs at least two.
  if (n < 4) return fail(too_few_background);
  Run r;
  r.n = n;
  r.xz = One_Based(static_cast<std::size_t>(n));
  r.yz = One_Based(static_cast<std::size_t>(n));
  for (int k = 1; k <= n; ++k) {
    const int i = e + k - 1;
    r.xz(k) = x(i);
    // Satellites are sought in what the calculated pattern leaves over, with the background put
    // back: y = 120, calc = 100 and background = 30 give 50. Negative remainders are cut to 0.
    if (kind == "satellites")
      r.yz(k) = std::max(0.0f, value_or_zero(pattern.y, i) - value_or_zero(pattern.calc, i) +
                                   value_or_zero(pattern.background, i));
    else
      r.yz(k) = value_or_zero(pattern.y, i);
  }

  // Resampling at twice the density.
  One_Based d2z(static_cast<std::size_t>(n));
  mg::second_derivative(r.xz.span(), r.yz.span(), n, d2z.span());
  // Half the mean spacing of the zone. Five points from 10 to 12 give h = 0.25, so X(1) to X(8)
  // run from 10 to 11.75 and X(9) is the end point 12.
  const float h = (r.xz(n) - r.xz(1)) / static_cast<float>(n - 1) * 0.5f;
  const std::size_t size = 2 * static_cast<std::size_t>(n) + 1;
  r.X = One_Based(size);
  r.Y = One_Based(size);
  r.D1 = One_Based(size);
  r.D2 = One_Based(size);
  for (int k = 1; k <= 2 * n - 2; ++k) {
    r.X(k) = static_cast<float>(k - 1) * h + r.xz(1);
    mg::splint(r.xz.span(), r.yz.span(), d2z.span(), n, r.X(k), r.Y(k));
  }
  // The end point is copied rather than computed, so rounding in the multiples of h cannot put it
  // beyond the zone.
  r.X(2 * n - 1) = r.xz(n);
  r.Y(2 * n - 1) = r.yz(n);

  // Derivatives.
  mg::second_derivative(r.X.span(), r.Y.span(), 2 * n - 1, r.D2.span());
  // The last curve point is left out of the first derivative and of all searches, although the
  // second derivative was computed with it.
  r.m = 2 * n - 2;
  mg::first_derivative(r.X.span(), r.Y.span(), r.m, r.D2.span(), r.D1.span());
  mg::smoothingvec(r.D1.span(), r.m, Peak_Lists.iterations);

  // The square root is truncated, so a zone of 200 points gives 14 segments and at most 14
  // background points.
  const int segments = static_cast<int>(std::sqrt(static_cast<float>(n)));
  Find_Background_Points(r, segments);
  if (r.bkg_x.size() < 2) return fail(too_few_background);

  if (kind == "background") {
    std::vector<std::string> lines = file_header(pattern, "! position      background_value");
    for (std::size_t i = 0; i < r.bkg_x.size(); ++i) lines.push_back(fio::fmt("(2F15.5)", r.bkg_x[i], r.bkg_y[i]));
    // The file is written before the result is filled, so a failed write hands the caller no
    // points.
    if (!tlvr::system_helpers::write_lines_whole("background.xy", lines))
      return fail(" Problem opening the 'background.xy' file");
    result.count = static_cast<int>(r.bkg_x.size());
    result.positions = r.bkg_x;
    result.values = r.bkg_y;
    result.backgrounds.clear();
    return;
  }

  // The second derivative is smoothed only now because the first derivative was computed from the
  // unsmoothed one. The background mode has already returned, as it has no use for it.
  mg::smoothingvec(r.D2.span(), r.m, Peak_Lists.iterations);
  Search_Peaks(r);
  if (r.peak_x.empty()) return fail(" ! No peak detected ! ");
  Background_At_Peaks(r);
  Filter_Peaks_Above_Background(r);
  if (Peak_Lists.peak_type != 1) Remove_Alpha2_Peaks(r);
  // Candidates that were all filtered away are not an error, unlike finding none at all. The
  // result stays as passed in and no peak.aps is written.
  if (r.peak_x.empty()) return;

  std::vector<std::string> lines = file_header(pattern, "! peak_position   peak_intensity   background");
  for (std::size_t i = 0; i < r.peak_x.size(); ++i)
    lines.push_back(fio::fmt("(3F15.5)", r.peak_x[i], r.peak_y[i], r.peak_bkg[i]));
  if (!tlvr::system_helpers::write_lines_whole("peak.aps", lines))
    return fail(" Problem opening the 'peak.aps' file: please check the file properties. ");
  // The count has to be taken before the vectors are moved out of the run.
  result.count = static_cast<int>(r.peak_x.size());
  result.positions = std::move(r.peak_x);
  result.values = std::move(r.peak_y);
  result.backgrounds = std::move(r.peak_bkg);
}

// ---------------------------------------------------------------------------
// The commands.

namespace {

// Dialog 148 with the parameters of the last run; false when not left with
// OK. The parameters are stored back only on OK.
bool peaks_dialog() {
  gk::WDialogLoad(dialog_peaks_detection);
  gk::WDialogSelect(dialog_peaks_detection);
  gk::WDialogPutReal(field_peak_threshold, Peak_Lists.peak_threshold);
  gk::WDialogPutReal(field_shoulder_threshold, Peak_Lists.shoulder_threshold);
  gk::WDialogPutReal(field_bkg_threshold, Peak_Lists.bkg_threshold);
  gk::WDialogPutInteger(field_iterations, Peak_Lists.iterations);
  const int type = Peak_Lists.peak_type;
  gk::WDialogPutRadioButton(type == 2 ? radio_cu_doublets
                            : type == 3 ? radio_mo_doublets
                            : type == 4 ? radio_co_doublets
                                        : radio_single_peaks);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::Modal);
  gk::WDialogSelect(dialog_peaks_detection);
  // The exit button and the fields are read before the dialog is unloaded.
  const bool ok = gk::WInfoDialog(gk::ExitButton) == gk::IdOk;
  if (ok) {
    gk::WDialogGetReal(field_peak_threshold, Peak_Lists.peak_threshold);
    gk::WDialogGetReal(field_shoulder_threshold, Peak_Lists.shoulder_threshold);
    gk::WDialogGetReal(field_bkg_threshold, Peak_Lists.bkg_threshold);
    gk::WDialogGetInteger(field_iterations, Peak_Lists.iterations);
    int chosen = radio_single_peaks;
    gk::WDialogGetRadioButton(radio_single_peaks, chosen);
    // The type is the distance of the chosen button from the first one plus 1, so the third button
    // gives type 3. This relies on the four radio identifiers being consecutive in the order
    // single, Cu, Mo, Co.
    Peak_Lists.peak_type = std::clamp(chosen - radio_single_peaks + 1, 1, 4);
  }
  gk::WDialogUnload(dialog_peaks_detection);
  return ok;
}

void set_doublet_wavelengths() {
  // These start values remain only for a type outside 1 to 4, which peaks_dialog does not store.
  float l1 = 1.540599f, l2 = 1.540599f, ratio = 1.0f;
  switch (Peak_Lists.peak_type) {
    // Single peaks at the wavelength of the profile; a profile without one
    // has no place for a second line: one line, of ratio 0.
    case 1:
      l1 = l2 = Profile_Pattern(1).conversion[0];
      if (!(l1 > 0.0f)) ratio = 0.0f;
      break;
    case 2: l1 = 1.540599f, l2 = 1.54439f, ratio = 0.5f; break;
    case 3: l1 = 0.70926f, l2 = 0.71354f, ratio = 0.5f; break;
    case 4: l1 = 1.78892f, l2 = 1.79285f, ratio = 0.5f; break;
    default: break;
  }
  Peak_Lists.lambda1 = l1;
  Peak_Lists.lambda2 = l2;
  Peak_Lists.alpha2_ratio = ratio;
}

// The peak commands after their dialog: the detection over the window in
// `mode` into the peak list, refused whole beyond its capacity.
void detect_into_peak_list(const std::string& mode, bool& err, std::string& message) {
  // err is cleared only at the very end, so the caller must pass it in as true. Every failure
  // returns before the peak list is touched and leaves the previous peaks in place.
  Detection_Result result;
  Auto_Detect(Profile_Pattern(1), Plot_State.WinXmin, Plot_State.WinXmax, mode, result);
  if (detect_error) {
    message = detect_message;
    return;
  }
  if (result.count > max_peaks) {
    message = "Maximum number of peaks reached!";
    return;
  }
  Peak_Lists.npeaks = result.count;
  for (int i = 0; i < result.count; ++i) {
    const auto k = static_cast<std::size_t>(i);
    Peak_Lists.peaks[k] = {result.positions[k], result.values[k], result.backgrounds[k]};
  }
  err = false;
}

// Returns true on failure or cancel. The wavelengths are stored before the detection runs, so they
// stay changed even if it then fails.
bool peak_detection(bool wavelengths, const std::string& mode, std::string& message) {
  bool err = true;
  message.clear();
  if (!peaks_dialog()) {
    message = "Cancelled";
    return err;
  }
  if (wavelengths) set_doublet_wavelengths();
  detect_into_peak_list(mode, err, message);
  return err;
}

// The fitting range end at x: the first profile's intensity at the point
// that locate_r gives, kept within the points.
Fit_Range_End range_end(float x) {
  const auto& p = Profile_Pattern(1);
  const int n = std::min(p.npoints, static_cast<int>(p.y.size()));
  Fit_Range_End end;
  end.x = x;
  if (n >= 1) {
    const std::vector<float> xs(p.x.begin(), p.x.begin() + n);
    // The clamp keeps the located point between 1 and n, so a limit outside the data takes the
    // intensity of the first or last point.
    const int j = std::clamp(mg::locate_r(xs, n, x), 1, n);
    end.y = p.y[static_cast<std::size_t>(j - 1)];
  }
  end.set = true;
  return end;
}

}  // namespace

void Peaks_AutoDetect(bool& err, std::string& message) { err = peak_detection(true, " ", message); }

// The stored wavelengths are left alone here, while the chosen peak type still decides whether
// doublet partners are removed.
void Satellites_AutoDetect(bool& err, std::string& message) {
  err = peak_detection(false, "satellites", message);
}

// The threshold and the iterations are the same Peak_Lists values the peak dialog uses, so a
// change accepted here also applies to the next peak search. On cancel, on failure or with too
// many points the previous background points remain.
void Background_AutoDetect(bool& err, std::string& message) {
  err = true;
  message.clear();
  gk::WDialogLoad(dialog_background_detection);
  gk::WDialogSelect(dialog_background_detection);
  gk::WDialogPutReal(field_bkg_threshold, Peak_Lists.bkg_threshold);
  gk::WDialogPutInteger(field_iterations, Peak_Lists.iterations);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::Modal);
  gk::WDialogSelect(dialog_background_detection);
  const bool ok = gk::WInfoDialog(gk::ExitButton) == gk::IdOk;
  if (ok) {
    gk::WDialogGetReal(field_bkg_threshold, Peak_Lists.bkg_threshold);
    gk::WDialogGetInteger(field_iterations, Peak_Lists.iterations);
  }
  gk::WDialogUnload(dialog_background_detection);
  if (!ok) {
    message = "Cancelled";
    return;
  }
  Detection_Result result;
  Auto_Detect(Profile_Pattern(1), Plot_State.WinXmin, Plot_State.WinXmax, "background", result);
  if (detect_error) {
    message = detect_message;
    return;
  }
  if (result.count > max_bkg_points) {
    message = "Max num. points for background";
    return;
  }
  Peak_Lists.nbkg_points = result.count;
  for (int i = 0; i < result.count; ++i) {
    const auto k = static_cast<std::size_t>(i);
    Peak_Lists.bkg_points[k] = {result.positions[k], result.values[k]};
  }
  err = false;
}

void FitPeaks_AutoDetect() {
  // Both range ends are set before the dialog opens and therefore stay set even if the user
  // cancels.
  Peak_Lists.fit_range_left = range_end(Plot_State.WinXmin);
  Peak_Lists.fit_range_right = range_end(Plot_State.WinXmax);
  std::string message;
  if (peak_detection(true, " ", message)) {
    // A cancel is silent; any other failure is shown, cut to 80 characters.
    if (message != "Cancelled") tlvr::message_boxes::show_error_box(message.substr(0, 80));
    return;
  }
  if (Peak_Lists.npeaks > max_fit_peaks) {
    tlvr::message_boxes::show_info_box("The maximum number of peaks to fit was reached!");
    // The peaks are in ascending position, so the ones dropped are those at the highest positions.
    // The general peak list is shortened too, not only the fit list.
    Peak_Lists.npeaks = max_fit_peaks;
  }
  if (Peak_Lists.npeaks < 1) return;
  const std::string variable = tlvr::string_utilities::l_case(trimmed(Profile_Pattern(1).scattering_variable));
  for (int i = 0; i < Peak_Lists.npeaks; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const Peak_Record& peak = Peak_Lists.peaks[k];
    Fit_Peak_Record& fit = Peak_Lists.fit_peaks[k];
    fit.position = peak.peak_position;
    fit.intensity = peak.peak_intensity;
    fit.first_estimate = true;
    if (variable == "2theta") {
      const float fwhm = tlvr::powder_patterns::Peak_FWHM_Estimate(Profile_Pattern(1), peak.peak_position,
                                                                   peak.peak_intensity, peak.peak_background);
      fit.fwhm = fwhm;
      fit.fwhm_known = true;
      fit.left_half_position = peak.peak_position - fwhm / 2.0f;
      // The height halfway between background and top: a peak of 500 on a background of 100 gives
      // 300.
      fit.half_height = (peak.peak_intensity - peak.peak_background) / 2.0f + peak.peak_background;
    } else if (variable == "tof") {
      // No width is estimated for time-of-flight data; the zeros and the cleared flag mark it as
      // unknown. For a variable other than these two, only position, intensity and first_estimate
      // are set.
      fit.left_half_position = fit.half_height = fit.fwhm = 0.0f;
      fit.fwhm_known = false;
    }
  }
  // The fit count is set last, once every record below it has been filled.
  Peak_Lists.nfit_peaks = Peak_Lists.npeaks;
}

// ---------------------------------------------------------------------------

namespace {

// After pass j, position j holds the smallest remaining value. x is a callable, so each comparison
// reads the data as the swaps have left it. The work grows with the square of n, and with n of 1
// or less nothing happens.
template <typename Swap_Point>
void exchange_sort(int n, const std::function<float(int)>& x, Swap_Point swap_points) {
  for (int j = 0; j + 1 < n; ++j)
    for (int l = j + 1; l < n; ++l)
      if (x(j) > x(l)) swap_points(j, l);
}

}  // namespace

void Sort_Xpoints(std::span<float> x, std::span<float> y, int n, std::span<float> z) {
  n = std::min<int>(n, static_cast<int>(std::min(x.size(), y.size())));
  // z follows the sort only if it holds at least n values; a shorter or empty one is left as it
  // is. The lower bound 0 keeps a negative n from turning into a huge size.
  const bool with_z = z.size() >= static_cast<std::size_t>(std::max(n, 0)) && !z.empty();
  exchange_sort(n, [&](int i) { return x[static_cast<std::size_t>(i)]; }, [&](int a, int b) {
    const auto i = static_cast<std::size_t>(a), l = static_cast<std::size_t>(b);
    std::swap(x[i], x[l]);
    std::swap(y[i], y[l]);
    if (with_z) std::swap(z[i], z[l]);
  });
}

// Whole records are swapped, so each peak keeps its own intensity and background.
void Sort_Xpoints(std::array<Peak_Record, max_peaks>& peaks, int n) {
  exchange_sort(std::min(n, max_peaks), [&](int i) { return peaks[static_cast<std::size_t>(i)].peak_position; },
                [&](int a, int b) { std::swap(peaks[static_cast<std::size_t>(a)], peaks[static_cast<std::size_t>(b)]); });
}

void Sort_Xpoints(std::array<Bkg_Point, max_bkg_points>& points, int n) {
  exchange_sort(std::min(n, max_bkg_points), [&](int i) { return points[static_cast<std::size_t>(i)].position; },
                [&](int a, int b) { std::swap(points[static_cast<std::size_t>(a)], points[static_cast<std::size_t>(b)]); });
}

}  // namespace vantor2006
