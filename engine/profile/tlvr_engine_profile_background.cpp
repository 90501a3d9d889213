// The background at a point, its analytic model with the derivatives by the
// background coefficients, and the Fourier-filtered background.
#include <algorithm>  // clamp, fill, max, min, partition_point
#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "tlvr_engine_data.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_profile_internal.h"
#include "tlvr_math_general.h"

namespace tlvr::engine {

namespace pi = profile_internal;

namespace {

constexpr int first_coefficient_slot = 14;  // b(1)
constexpr int debye_terms = 6;

float coefficient(int pattern, int k) { return Global_Parameters.Global_Value(Background_Slot_Offset + k, pattern); }

// The scattering vector of a point for the Debye-like terms, 0 where the
// x unit has none.
float debye_q(int pattern, float x) {
  const Pattern_Flags_Type& s = Pattern_Slot(pattern);
  switch (s.Uni) {
    case 0:
      return s.Lambda[0] != 0.0f ? 12.566371f * std::sin(x / 114.59156f) / s.Lambda[0] : 0.0f;
    case 1: {
      const float dc = at1(Global_Parameters.Effective_Dtt1, pattern);
      return x != 0.0f ? 6.2831855f * dc / x : 0.0f;
    }
    case 2: {
      const float dc = at1(Global_Parameters.Effective_Dtt1, pattern);
      return dc != 0.0f ? 6.2831855f * x / dc : 0.0f;
    }
    case 3:
      return x;
    case 4:
      return x / 12.566371f;
    default:
      return 0.0f;
  }
}

// sin(y)/y and its derivative by y, 1 and 0 at y = 0.
void sinc(float y, float& value, float& slope) {
  if (std::fabs(y) < 1.0e-4f) {
    value = 1.0f - y * y / 6.0f;
    slope = -y / 3.0f;
    return;
  }
  const float s = std::sin(y), c = std::cos(y);
  value = s / y;
  slope = (c - value) / y;
}

int signed_code(int pattern) {
  const Pattern_Flags_Type& s = Pattern_Slot(pattern);
  return s.Nba * (s.Nba_Sign < 0 ? -1 : 1);
}

// The bounds by which the background points X(1..count) of a pattern place
// a point: bound n (n = 1 .. count - 2) is the highest of X(2) .. X(n + 1),
// a position that is not a number counting as above every x. They never
// fall from one to the next, in whatever order the points stand.
void make_interval_bounds(const Engine_Array<float, 2>& X, int pattern, int count, std::vector<float>& bounds) {
  bounds.clear();
  float highest = -std::numeric_limits<float>::infinity();
  for (int n = 1; n <= count - 2; ++n) {
    const float upper = X(n + 1, pattern);
    highest = std::isnan(upper) ? std::numeric_limits<float>::infinity() : std::max(highest, upper);
    bounds.push_back(highest);
  }
}

// The bounds of the points of the pattern: those the block of a point pass
// in hand made at its first point, else made now.
std::span<const float> interval_bounds(const Engine_Array<float, 2>& X, int pattern, int count) {
  pi::Point_Block_Store& store = pi::Block_Store;
  const bool in_block = store.sums != nullptr;
  if (!in_block || store.background_pattern != pattern) {
    make_interval_bounds(X, pattern, count, store.background_bounds);
    store.background_pattern = in_block ? pattern : 0;
  }
  return store.background_bounds;
}

// The interval n (1 .. count - 1) of the background points that holds x:
// the first whose upper point lies at or beyond x, the last beyond the last
// point. Found from x and the points alone, so that it is the same on every
// thread, for every block of points and for every job: the first n whose
// bound x does not exceed, by bisection.
int background_interval(std::span<const float> bounds, float x) {
  const auto at = std::partition_point(bounds.begin(), bounds.end(), [x](float bound) { return x > bound; });
  return static_cast<int>(at - bounds.begin()) + 1;
}

}  // namespace

namespace profile_internal {

int Point_Index(int pattern, float x) {
  const Pattern_Flags_Type& s = Pattern_Slot(pattern);
  const int npts = at1(Measured_Patterns, pattern).NPTS;
  if (at1(Measured_Patterns, pattern).Constant_Step != 0 && s.Step != 0.0f) {
    const double r = (static_cast<double>(x) - s.Thmin) / s.Step + 1.5;
    if (!(r >= 0.0)) return 0;
    if (r > npts + 1.0) return npts + 1;
    return static_cast<int>(r);
  }
  if (npts < 1) return 0;
  return math_general::locate_r(Pattern_Points.TXV.slice(pattern), npts, x);
}

void Add_Derivative(int number, float multiplier, float value) {
  if (number <= 0) return;
  const float term = multiplier_sign(multiplier) * value;
  Point_Block_Store& s = Block_Store;
  if (s.sums == nullptr) {
    Derivative_Of(number) += term;
    return;
  }
  // A term outside the columns of the block in hand joins them.
  const std::size_t k = static_cast<std::size_t>(number - 1);
  if (!s.every_column && k < s.in_columns.size() && s.in_columns[k] == 0 &&
      !Join_Block_Column(s, number - 1, term != 0.0f))
    return;
  s.deriv.at(k) += term;
}

}  // namespace profile_internal

bool Background_By_Points(int pattern) {
  const Pattern_Flags_Type& s = Pattern_Slot(pattern);
  return (s.Nba_Sign >= 0 && s.Nba >= 2) || (s.Nba_Sign < 0 && s.Nba >= 6);
}

float Background_At_Point(int point, int pattern) {
  const Pattern_Flags_Type& s = Pattern_Slot(pattern);
  const Engine_Array<float, 2>& BK = Pattern_Points.BK;
  if (signed_code(pattern) != 1) return BK(point, pattern);
  const float s14 = coefficient(pattern, 1), s15 = coefficient(pattern, 2);
  const float s16 = coefficient(pattern, 3), s17 = coefficient(pattern, 4);
  const int npts = at1(Measured_Patterns, pattern).NPTS;
  if (npts < 2) return BK(1, pattern) * s14 + s15;
  const float x = Pattern_Points.TXV(point, pattern);
  const float xt = (1.0f + s16) * x + s17;
  double r = 1.0;
  if (at1(Measured_Patterns, pattern).Constant_Step != 0) {
    if (s.Step != 0.0f) r = 1.0 + (static_cast<double>(xt) - s.Thmin) / s.Step;
  } else if (point > 1 && x != s.Thmin) {
    r = 1.0 + (point - 1) * (static_cast<double>(xt) - s.Thmin) / (static_cast<double>(x) - s.Thmin);
  }
  if (!std::isfinite(r)) r = 1.0;
  const int n = static_cast<int>(std::clamp(r, 1.0, static_cast<double>(npts - 1)));
  const float f = static_cast<float>(r - n);
  return (BK(n, pattern) + (BK(n + 1, pattern) - BK(n, pattern)) * f) * s14 + s15;
}

int Background_Model_Derivatives(int pattern, float x, std::span<float, Max_Background_Terms> d) {
  const Pattern_Flags_Type& s = Pattern_Slot(pattern);
  std::fill(d.begin(), d.end(), 0.0f);
  d[0] = 1.0f;
  switch (signed_code(pattern)) {
    case -4: {
      const float f = s.Uni == 1 && s.Thmax != 0.0f ? 180.0f / s.Thmax : 1.0f;
      for (int n = 1; n <= 17; ++n) d[n] = std::cos(static_cast<float>(n) * f * x / 57.29578f);
      return 18;
    }
    case -5: {
      const float span = s.Thmax - s.Thmin;
      const float t = span != 0.0f ? std::clamp(2.0f * (x - 0.5f * (s.Thmin + s.Thmax)) / span, -1.0f, 1.0f) : 0.0f;
      const float a = std::acos(t);
      for (int n = 1; n <= 23; ++n) d[n] = std::cos(static_cast<float>(n) * a);
      return 24;
    }
    default: {
      const float p = std::max(x, 0.1f);
      const float t = s.Bkpos != 0.0f ? p / s.Bkpos - 1.0f : 0.0f;
      float power = 1.0f;
      for (int n = 1; n <= 8; ++n) d[n] = power *= t;
      if (s.Uni == 1 || s.Uni == 2) {
        // Time of flight and energy: the powers go on to t^11.
        for (int n = 9; n <= 11; ++n) d[n] = power *= t;
      } else {
        d[9] = 1.0f / p;
        d[10] = d[9] / p;
        d[11] = d[10] / p;
      }
      if (signed_code(pattern) != -1) return 12;
      const float q = debye_q(pattern, x);
      for (int u = 1; u <= debye_terms; ++u) {
        const float amplitude = coefficient(pattern, 12 + u), distance = coefficient(pattern, 18 + u);
        float value = 0.0f, slope = 0.0f;
        if (q > 0.0f) sinc(q * distance, value, slope);
        d[11 + u] = value;
        d[17 + u] = amplitude * slope * q;
      }
      return 24;
    }
  }
}

float Background_Model_Value(int pattern, float x) {
  std::array<float, Max_Background_Terms> d{};
  const int n = Background_Model_Derivatives(pattern, x, d);
  const int linear = signed_code(pattern) == -1 ? 18 : n;
  double sum = 0.0;
  for (int k = 0; k < linear; ++k) sum += static_cast<double>(coefficient(pattern, k + 1)) * d[k];
  return static_cast<float>(sum);
}

namespace {

// The derivatives of the background of the pattern's own model: points,
// file curve or analytic terms.
void model_derivatives(int point, int pattern) {
  const auto add = [&](int slot, float value) { pi::Add_Global_Derivative(slot, pattern, value); };
  const float x = Pattern_Points.TXV(point, pattern);
  if (Background_By_Points(pattern)) {
    const int count = std::min(Pattern_Slot(pattern).Nba, Max_Background_Points);
    if (count < 2) return;
    const Engine_Array<float, 2>& X = Background_Points.Background_Position;
    const int n = background_interval(interval_bounds(X, pattern, count), x);
    const float width = X(n + 1, pattern) - X(n, pattern);
    const float u = width != 0.0f ? (x - X(n, pattern)) / width : 0.0f;
    add(Background_Slot_Offset + n, 1.0f - u);
    add(Background_Slot_Offset + n + 1, u);
    return;
  }
  if (signed_code(pattern) == 1) {
    const int npts = at1(Measured_Patterns, pattern).NPTS;
    const float s14 = coefficient(pattern, 1), s15 = coefficient(pattern, 2);
    const int i0 = point < npts ? point : std::max(point - 1, 1);
    const int i1 = std::min(i0 + 1, npts);
    const float b = Background_At_Point(point, pattern);
    const float b0 = Background_At_Point(i0, pattern), b1 = Background_At_Point(i1, pattern);
    const float dx = Pattern_Points.TXV(i1, pattern) - Pattern_Points.TXV(i0, pattern);
    const float slope = dx != 0.0f ? s14 * (b1 - b0) / dx : 0.0f;
    add(first_coefficient_slot, s14 != 0.0f ? (b - s15) / s14 : 0.0f);
    add(first_coefficient_slot + 1, 1.0f);
    add(first_coefficient_slot + 2, x * slope);
    add(first_coefficient_slot + 3, slope);
    return;
  }
  std::array<float, Max_Background_Terms> d{};
  const int n = Background_Model_Derivatives(pattern, x, d);
  for (int k = 0; k < n; ++k) add(first_coefficient_slot + k, d[k]);
}

}  // namespace

void Add_Background_Derivatives(int point, int pattern) {
  model_derivatives(point, pattern);
  // The additional background profiles enter linearly with their scales.
  if (!Uses_Background_Profiles(pattern) || !Background_Profile_Values.allocated()) return;
  if (point > Background_Profile_Values.extent(0)) return;
  const int count = std::clamp(at1(Global_Parameters.Background_Profile_Count, pattern), 0,
                               std::min(Max_Background_Profiles, Background_Profile_Values.extent(1)));
  for (int j = 1; j <= count; ++j)
    pi::Add_Global_Derivative(Background_Profile_Slot(j), pattern, Background_Profile_Values(point, j, pattern));
}

void Filtered_Background(int pattern, int work_size) {
  const Pattern_Flags_Type& s = Pattern_Slot(pattern);
  Pattern_Points_Type& P = Pattern_Points;
  const int npts = at1(Measured_Patterns, pattern).NPTS;
  if (npts < 1) return;
  const float window = at1(Global_Parameters.Fourier_Window, pattern);
  const int needed = 4 * (npts + static_cast<int>(std::lround(std::fabs(window))));
  std::vector<float> w(static_cast<std::size_t>(std::max(work_size, needed)), 0.0f);
  for (int i = 1; i <= npts; ++i) w[i - 1] = P.Y(i, pattern) - P.YC(i, pattern) - P.BK(i, pattern);
  for (int r = 1; r <= std::min(s.Nex, Max_Excluded_Regions); ++r) {
    const float low = Background_Points.Excluded_Low(r, pattern), high = Background_Points.Excluded_High(r, pattern);
    if (!(s.Thmin < high)) continue;
    const int i1 = std::max(pi::Point_Index(pattern, low), 1);
    const int i2 = std::min(pi::Point_Index(pattern, high), npts);
    for (int i = i1; i <= i2; ++i) w[i - 1] = 0.0f;
    if (i2 >= npts) break;
  }
  Fourier_Filter(w, 2 * npts, window);
  for (int i = 1; i <= npts; ++i) P.BK(i, pattern) += 2.0f * w[i - 1];
}

}  // namespace tlvr::engine
