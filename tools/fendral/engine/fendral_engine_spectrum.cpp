// The unbroadened powder spectrum: every reciprocal row of the symmetry
// wedge integrated along l interval by interval, each interval turned into a
// powder contribution by its Lorentz-polarisation factor; the closed
// stacking loops that decide whether sharp spots are possible, the list of
// Bragg positions for the pattern files, and the spreading of contributions
// by a finite lateral size of the layers.
#include <algorithm>  // fill, max, min
#include <array>
#include <cmath>      // sqrt, sin, asin, atan2, abs, cos, isfinite, log1p, atan
#include <string>
#include <vector>

#include "fendral_engine.h"
#include "fendral_engine_internal.h"

namespace tlvr::fendral {

using detail::nearest_integer;
using detail::print_formatted;

namespace {

// Rows whose azimuth lies this close to a wedge edge count as on the edge.
constexpr double wedge_margin = 0.001;

// Interval ends this close to an integral l are Bragg positions.
constexpr double bragg_margin = 0.01;

// The weights of the one-sided spreading of the origin row stop after the
// first one below this.
constexpr double origin_spread_floor = 1.0e-5;

// ---- Closed stacking loops

// Rz of the transition from layer i to layer j.
double rz(const Engine_Data& e, int from, int to) { return e.transition_vector(to, from)[2]; }

// What L_STEP has learnt from the loops examined so far.
struct Loop_Survey {
  double reference = 0.0;  // the first height met
  double last = 0.0;       // the height of the last loop examined
  bool commensurate = true;
  bool zero_height = false;
};

// Examines the closed loop layers[0] -> layers[1] -> ... -> layers[0] when
// all its transitions are allowed; returns whether it was one.
bool examine_loop(const Engine_Data& e, const std::vector<int>& layers, Loop_Survey& survey) {
  const std::size_t n = layers.size();
  double z = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const int from = layers[i], to = layers[(i + 1) % n];
    if (!e.transition_exists(to, from)) return false;
    z += rz(e, from, to);
  }
  if (z == 0.0) {
    survey.zero_height = true;
    if (n == 1) {
      engine_print("L_STEP: Non-physical z-component of stacking vector.");
      print_formatted("(A,I2,A,I2,A)", "Rz(", layers[0], ",", layers[0], ") = 0.0");
      return true;
    }
    engine_print("L_STEP:Non-physical z-components of stacking vectors");
    std::string terms;
    for (std::size_t i = 0; i < n; ++i) {
      if (i > 0) terms += " + ";
      terms += fortran_io::fmt("(A,I2,A,I2,A)", "Rz(", layers[i], ",", layers[(i + 1) % n], ")");
    }
    engine_print(terms + " = 0.0");
    return true;
  }
  if (survey.reference == 0.0) {
    survey.reference = z;
  } else {
    const double ratio = z / survey.reference;
    if (std::abs(static_cast<double>(nearest_integer(ratio)) - ratio) > 0.001 * ratio) survey.commensurate = false;
  }
  survey.last = z;
  return true;
}

// The closed loops through `length` distinct layers: the layers in
// increasing order, each set in every direction of travel from its first
// layer.
std::vector<std::vector<int>> loops_of_length(int n, int length) {
  std::vector<std::vector<int>> loops;
  if (length == 1)
    for (int i = 1; i <= n; ++i) loops.push_back({i});
  if (length == 2)
    for (int i = 1; i <= n; ++i)
      for (int j = i + 1; j <= n; ++j) loops.push_back({i, j});
  if (length == 3)
    for (int i = 1; i <= n; ++i)
      for (int j = i + 1; j <= n; ++j)
        for (int k = j + 1; k <= n; ++k) {
          loops.push_back({i, j, k});
          loops.push_back({i, k, j});
        }
  if (length == 4)
    for (int i = 1; i <= n; ++i)
      for (int j = i + 1; j <= n; ++j)
        for (int k = j + 1; k <= n; ++k)
          for (int m = k + 1; m <= n; ++m) {
            std::array<int, 3> rest = {j, k, m};
            do loops.push_back({i, rest[0], rest[1], rest[2]});
            while (std::next_permutation(rest.begin(), rest.end()));
          }
  return loops;
}

// ---- Lateral size
//
// The spreading's weights are summed in closed form wherever they are many,
// so that its cost is set by the points of the spectrum it reaches and not
// by the layer width: a narrow layer spreads a contribution over more
// points than the spectrum holds, and the sums that normalise the weights
// run over all of them.

// The profile table of the lateral size interpolated linearly at x in 0 .. 100.
double lateral_profile_at(const Engine_Data& e, double x) {
  const int i = static_cast<int>(x);
  auto entry = [&](int n) { return e.lateral_profile_table[static_cast<std::size_t>(n + lateral_profile_half_width)]; };
  if (i >= lateral_profile_half_width) return entry(lateral_profile_half_width);
  return entry(i) + (x - i) * (entry(i + 1) - entry(i));
}

// The smallest step along the profile table that a spread is given.
constexpr double smallest_profile_step = 1.0e-290;

// The largest n with n x below the end of the profile table (0 when x
// reaches it at once), counted in double: a very narrow spread has more
// terms than an integer holds.
double lateral_profile_reach(double x) {
  constexpr double end = lateral_profile_half_width;
  double last = std::max(0.0, std::ceil(end / x) - 1.0);
  if ((last + 1.0) * x < end) last += 1.0;
  while (last > 0.0 && !(last * x < end)) last -= 1.0;
  return last;
}

// Sum of the interpolated profile at n x for n = 1 .. last. Between two
// entries of the table the interpolated values are linear in n, so the
// terms of one table step sum in closed form: the cost is that of the 100
// steps of the table, however many terms they hold.
double lateral_profile_sum(const Engine_Data& e, double x, double last) {
  constexpr double few_terms = 2.0 * lateral_profile_half_width;
  if (last <= few_terms) {
    double sum = 0.0;
    for (double n = 1.0; n <= last; n += 1.0) sum += lateral_profile_at(e, n * x);
    return sum;
  }
  auto entry = [&](int n) { return e.lateral_profile_table[static_cast<std::size_t>(n + lateral_profile_half_width)]; };
  // The first n of table step i: the smallest n with n x >= i.
  auto first_of_step = [&](int i) { return std::clamp(std::ceil(i / x), 1.0, last + 1.0); };
  double sum = 0.0;
  double low = 1.0;
  for (int i = 0; i < lateral_profile_half_width && low <= last; ++i) {
    const double high = i + 1 < lateral_profile_half_width ? first_of_step(i + 1) - 1.0 : last;
    if (high >= low) {
      const double count = high - low + 1.0;
      const double n_sum = (low + high) * count / 2.0;
      sum += count * entry(i) + (entry(i + 1) - entry(i)) * (x * n_sum - i * count);
    }
    low = std::max(low, high + 1.0);
  }
  return sum;
}

// Beyond this count the origin row's weights are not followed further.
constexpr double largest_spread_count = 1.0e300;

// The last weight of the origin row's spreading: the first n whose weight
// falls below origin_spread_floor. Up to n = 1/(3a) every weight is above
// 9/16, and from there on the weights fall, so the first one below the floor
// is found by halving an interval that holds it, to the nearest double where
// the doubles are coarser than whole numbers.
double origin_spread_last(const detail::Origin_Spread_Weights& g) {
  if (g.at(1.0) < origin_spread_floor) return 1.0;
  double low = std::max(1.0, std::floor(1.0 / (3.0 * g.a)));  // weight above the floor
  double high = 2.0 * low;
  while (!(g.at(high) < origin_spread_floor) && high < largest_spread_count) {
    low = high;
    high *= 2.0;
  }
  // Beyond 2^53 neighbouring doubles lie more than 1 apart: the halving ends
  // when no whole number a double holds lies between the bounds.
  while (high - low > 1.0) {
    const double middle = std::floor(low + (high - low) / 2.0);
    if (!(middle > low && middle < high)) break;
    (g.at(middle) < origin_spread_floor ? high : low) = middle;
  }
  return high;
}

// Sum of g(n) for n = 1 .. last: term by term up to `exact`, beyond it by
// the Euler-Maclaurin formula, whose first correction leaves a relative
// error of the order of exact^-3 on these weights that change over a scale
// of n itself.
double origin_spread_sum(const detail::Origin_Spread_Weights& g, double last, double exact) {
  const double head_end = std::min(last, exact);
  double sum = 0.0;
  for (double n = 1.0; n <= head_end; n += 1.0) sum += g.at(n);
  if (last <= head_end) return sum;
  const double from = head_end + 1.0;
  return sum + (g.primitive(last) - g.primitive(from)) + (g.at(from) + g.at(last)) / 2.0 +
         (g.slope(last) - g.slope(from)) / 12.0;
}

// Weights summed one by one at least this far before the rest is summed in
// closed form.
constexpr double origin_spread_exact_terms = 1000.0;

void add_to_point(Engine_Data& e, int p, int point_count, double value) {
  if (p >= 1 && p <= point_count && p <= max_spectrum_points) e.raw_spectrum[static_cast<std::size_t>(p - 1)] += value;
}

}  // namespace

double L_STEP(Engine_Data& e, bool& ok) {
  const int n = e.layer_type_count;
  Loop_Survey survey;
  for (int length = 1; length <= 4 && length <= n; ++length) {
    bool found = false;
    for (const std::vector<int>& loop : loops_of_length(n, length)) {
      if (!examine_loop(e, loop, survey)) continue;
      found = true;
      if (survey.zero_height) {
        ok = false;
        e.sharp_spots_possible = false;
        return 0.0;
      }
      if (!survey.commensurate) break;
    }
    if (found || !survey.commensurate) break;
  }
  e.sharp_spots_possible = survey.commensurate && survey.last != 0.0;
  return e.sharp_spots_possible ? 1.0 / survey.last : 0.0;
}

void Record_Bragg_Position(Engine_Data& e, int h, int k, double l) {
  const long long nearest = nearest_integer(l);
  if (!(std::abs(static_cast<double>(nearest) - l) < bragg_margin)) return;
  const std::array<int, 3> hkl = {h, k, static_cast<int>(nearest)};
  if (!e.bragg_listed.insert(hkl).second) return;
  e.bragg_hkl.push_back(hkl);
  const double s = detail::sin_theta(e, detail::q_squared(e, h, k, static_cast<double>(hkl[2])));
  e.bragg_two_theta.push_back(static_cast<float>(2.0 * e.rad_to_deg * std::asin(s)));
  e.bragg_count = static_cast<int>(e.bragg_hkl.size());
}

void Lateral_Size_Spread(Engine_Data& e, int h, int k, double l0, double l1, double intensity, int p,
                         int point_count) {
  const double step = e.theta_step;
  const double lm = (l0 + l1) / 2.0;
  if (h != 0 || k != 0 || intensity <= 10.0 * e.intensity_threshold) {
    // Symmetric spreading by the profile table, the centre weight 1.
    const double w = e.lateral_width_constant / std::sqrt(detail::q_squared(e, h, k, lm));
    double x = w > 0.0 && e.lateral_profile_width > 0.0 ? step / (w * e.lateral_profile_width) : 201.0;
    // A width that gives no finite step of the table (a refined width gone
    // to 0) spreads nothing rather than without end.
    if (!(x > 0.0) || !std::isfinite(x)) x = 201.0;
    // Narrower still, the spread is as good as endless; its term count stays
    // a finite number.
    x = std::max(x, smallest_profile_step);
    const double last = lateral_profile_reach(x);
    const double share = intensity / (1.0 + 2.0 * lateral_profile_sum(e, x, last));
    add_to_point(e, p, point_count, share);
    // Only the weights that fall on the spectrum are placed.
    const double placed = std::min(last, static_cast<double>(std::max(point_count - p, p - 1)));
    for (int n = 1; n <= placed; ++n) {
      const double weight = share * lateral_profile_at(e, n * x);
      if (p + n <= point_count) add_to_point(e, p + n, point_count, weight);
      if (p - n >= 1) add_to_point(e, p - n, point_count, weight);
    }
    return;
  }
  // The origin row: one-sided spreading toward higher angles.
  detail::Origin_Spread_Weights g;
  g.r = e.lateral_width_a / e.lateral_width_b;
  if (g.r > 1.0) g.r = 1.0 / g.r;
  const double t = 2.0 * lm * step;
  const double q = e.wavelength * e.cell_c * e.lateral_origin_term * e.lateral_origin_term;
  g.a = t / q;
  if (!(g.a > 0.0) || !std::isfinite(g.a) || !(g.r >= 0.0)) {
    // Without a finite spread the weights would never fall off.
    add_to_point(e, p, point_count, intensity);
    return;
  }
  const double last = origin_spread_last(g);
  // Weights n = 1 .. placed land on points p .. p + placed - 1.
  const double placed = std::min(last, static_cast<double>(std::max(0, point_count - p + 1)));
  const double sum = origin_spread_sum(g, last, std::max(placed, origin_spread_exact_terms));
  for (int n = 1; n <= placed; ++n) add_to_point(e, p + n - 1, point_count, intensity * g.at(n) / sum);
}

bool GETSPC(Engine_Data& e, Streak_Integrator integrate) {
  ++e.raw_spectrum_builds;
  const double theta_min = e.two_theta_min / 2.0, theta_max = e.two_theta_max / 2.0;
  double step = e.theta_step;
  if (!((theta_max - theta_min) / step + 1.0 <= max_spectrum_points)) {
    step = (theta_max - theta_min) / (max_spectrum_points - 1);
    engine_print("");
    print_formatted("(A,G12.5)", "d_theta is too small and has been adjusted to ", 2.0 * step * e.rad_to_deg);
  }
  if (!(step > 0.0) || !std::isfinite(step)) {
    engine_print("ERROR: Illegal 2theta range or step in GETSPC.");
    return false;
  }
  e.theta_step = step;
  const int point_count =
      std::min(max_spectrum_points, static_cast<int>((theta_max - theta_min) / step + 1.0));
  e.spectrum_point_count = point_count;
  std::fill(e.raw_spectrum.begin(), e.raw_spectrum.end(), 0.0);

  bool ok = true;
  L_STEP(e, ok);
  if (!ok) return false;

  const double lambda = e.wavelength;
  const double a0 = e.recip_hh, b0 = e.recip_kk, c0 = e.recip_ll, d0 = e.recip_hk;
  const double q_max = 2.0 * std::sin(theta_max) / lambda;
  const double discriminant = 4.0 * a0 * b0 - d0 * d0;
  if (discriminant <= 0.0) {
    engine_print("Illegal cell parameters in GETSPC.");
    print_formatted("(A,G12.5)", "4*a0*b0-d0*d0 = ", discriminant);
    return false;
  }
  auto row_limit = [&](double coefficient) {
    const double limit = std::sqrt(coefficient) * 2.0 * q_max / std::sqrt(discriminant);
    return limit < 1.0e6 ? static_cast<int>(limit) : 1000000;
  };
  e.h_max = row_limit(b0);
  e.k_max = row_limit(a0);
  e.h_min = -e.h_max;
  e.k_min = -e.k_max;
  e.bragg_hkl.clear();
  e.bragg_two_theta.clear();
  e.bragg_listed.clear();
  e.bragg_count = 0;

  const double q_max_sq = q_max * q_max;
  const double two_over_lambda_sq = (2.0 / lambda) * (2.0 / lambda);
  const double q_min_sq = two_over_lambda_sq * std::sin(theta_min) * std::sin(theta_min);
  const double azimuth_scale = std::sqrt(a0 * b0 - d0 * d0 / 4.0);
  const Streak_Integrator integrator = e.sharp_spots_possible ? AGLQ16 : integrate;
  // l at the Bragg angle theta along a row with in-plane part q2hk.
  auto l_at = [&](double q2hk, double theta) {
    const double s = std::sin(theta);
    return std::sqrt(std::max(0.0, (two_over_lambda_sq * s * s - q2hk) / c0));
  };

  // Whether row (h, k) is computed, and whether it lies on a wedge edge.
  struct Row_Choice {
    bool computed = false, on_edge = false;
  };
  auto choose_row = [&](int h, int k) {
    Row_Choice choice;
    const double q2hk = h * h * a0 + k * k * b0 + h * k * d0;
    if (q2hk > q_max_sq) return choice;
    const bool origin = h == 0 && k == 0;
    const double phi = origin ? e.wedge_phi_min : std::atan2(k * azimuth_scale, h * a0 + k * d0 / 2.0);
    const double d1 = e.wedge_phi_min - phi, d2 = e.wedge_phi_max - phi;
    const bool outside = d1 * d2 > wedge_margin || (e.wedge_exclude_upper && d2 <= wedge_margin);
    choice.computed = outside ? e.point_group_code == 1 : (e.point_group_code != 11 || origin);
    choice.on_edge = std::abs(d1) <= wedge_margin || std::abs(d2) <= wedge_margin;
    return choice;
  };
  long long rows_to_compute = 0;
  for (int h = e.h_min; h <= e.h_max; ++h)
    for (int k = e.k_min; k <= e.k_max; ++k) rows_to_compute += choose_row(h, k).computed ? 1 : 0;
  detail::Progress_Report progress("Powder pattern", "reciprocal rows", e.progress_after_seconds, rows_to_compute);

  for (int h = e.h_min; h <= e.h_max; ++h)
    for (int k = e.k_min; k <= e.k_max; ++k) {
      const Row_Choice choice = choose_row(h, k);
      if (!choice.computed) continue;
      const double q2hk = h * h * a0 + k * k * b0 + h * k * d0;
      const bool origin = h == 0 && k == 0;
      const bool on_edge = choice.on_edge;

      Row_Setup(e, h, k);
      if (e.finite_lateral_size) {
        const double along_b = k / e.lateral_width_b;
        const double along_a = (h - k * std::cos(e.cell_gamma)) / (e.lateral_width_a * std::sin(e.cell_gamma));
        e.lateral_width_constant = lambda / 4.0 * std::sqrt(b0 * along_b * along_b + a0 * along_a * along_a);
      }

      // The start of the streak: the origin row one step away from the
      // direct beam, the others at their in-plane angle or at theta_min.
      double theta_start = 0.0, l_start = 0.0;
      if (origin) {
        theta_start = std::max(theta_min, std::min(step, theta_max));
        l_start = l_at(0.0, theta_start);
      } else {
        const double theta_row = std::asin(detail::sin_theta(e, q2hk));
        if (theta_row >= theta_min) {
          theta_start = theta_row;
        } else {
          l_start = std::sqrt(std::max(0.0, (q_min_sq - q2hk) / c0));
          theta_start = std::asin(detail::sin_theta(e, q2hk + l_start * l_start * c0));
        }
      }
      int p = static_cast<int>((theta_start - theta_min) / step) + 1;
      const long long intervals = nearest_integer((theta_max - 1.0e-10 - theta_start) / step + 1.0);

      double l0 = l_start;
      for (long long j = 0; j < intervals; ++j, ++p) {
        const double theta_j = theta_start + static_cast<double>(j) * step;
        const double width = std::min(step, theta_max - theta_j);
        const double l1 = l_at(q2hk, theta_j + width);
        double intensity = integrator(e, h, k, l0, l1, ok);
        if (!ok) {
          engine_print("GLQ16 returned error in GETSPC.");
          return false;
        }
        const double theta_c = theta_j + width / 2.0;
        const double lorentz = 2.0 / (std::sin(theta_c) * std::sin(2.0 * theta_c));
        if (e.radiation_type == radiation_xray) {
          const double cos_2theta = std::cos(2.0 * theta_c);
          intensity *= lorentz * (1.0 + cos_2theta * cos_2theta);
        } else if (e.radiation_type == radiation_neutron || e.radiation_type == radiation_electron) {
          intensity *= lorentz;
        } else {
          engine_print("ERROR: Radiation type is undefined in GETSPC");
          return false;
        }
        if (!origin) {
          intensity *= e.symmetry_multiplicity;
          if (on_edge) intensity *= e.wedge_edge_factor;
        }
        Record_Bragg_Position(e, h, k, l1);
        if (e.finite_lateral_size)
          Lateral_Size_Spread(e, h, k, l0, l1, intensity, p, point_count);
        else
          add_to_point(e, p, point_count, intensity);
        l0 = l1;
      }
      progress.step_done();
    }
  return true;
}

namespace detail {

double Origin_Spread_Weights::at(double n) const {
  const double u = 1.0 / (a * n + 1.0);
  return u * ((1.0 - r) * u * std::sqrt(n) + r);
}

double Origin_Spread_Weights::slope(double n) const {
  const double u = 1.0 / (a * n + 1.0), root = std::sqrt(n);
  return -r * a * u * u + (1.0 - r) * (u * u / (2.0 * root) - 2.0 * a * root * u * u * u);
}

// (r / a) ln(1 + a n) + ((1 - r) / a) (atan(s) / sqrt a - sqrt n / (a n + 1))
// with s = sqrt(a n); the second bracket by its series in s^2 where its two
// terms would cancel.
double Origin_Spread_Weights::primitive(double n) const {
  const double s2 = a * n, root = std::sqrt(n);
  double bracket_over_a = 0.0;  // (atan(s) / sqrt a - sqrt n / (a n + 1)) / a
  if (s2 < 0.01) {
    // n^(3/2) times the sum over k >= 1 of (-1)^(k+1) 2k / (2k + 1) s^(2k - 2)
    double term = 1.0, series = 0.0;
    for (int k = 1; k <= 8; ++k, term *= -s2) series += term * (2.0 * k) / (2.0 * k + 1.0);
    bracket_over_a = n * root * series;
  } else {
    bracket_over_a = (std::atan(std::sqrt(s2)) / std::sqrt(a) - root / (s2 + 1.0)) / a;
  }
  return r / a * std::log1p(s2) + (1.0 - r) * bracket_over_a;
}

}  // namespace detail

}  // namespace tlvr::fendral
