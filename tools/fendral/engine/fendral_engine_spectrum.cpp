// The unbroadened powder spectrum: every reciprocal row of the symmetry
// wedge integrated along l interval by interval, each interval turned into a
// powder contribution by its Lorentz-polarisation factor; the closed
// stacking loops that decide whether sharp spots are possible, the list of
// Bragg positions for the pattern files, and the spreading of contributions
// by a finite lateral size of the layers.
#include <algorithm>  // fill, max, min
#include <array>
#include <cmath>      // sqrt, sin, asin, atan2, abs, cos, isfinite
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

// The profile table of the lateral size interpolated linearly at x in 0 .. 100.
double lateral_profile_at(const Engine_Data& e, double x) {
  const int i = static_cast<int>(x);
  auto entry = [&](int n) { return e.lateral_profile_table[static_cast<std::size_t>(n + lateral_profile_half_width)]; };
  if (i >= lateral_profile_half_width) return entry(lateral_profile_half_width);
  return entry(i) + (x - i) * (entry(i + 1) - entry(i));
}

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
    // Compared as reals: n x of a very wide layer is beyond every integer.
    auto spreads = [&](long n) { return static_cast<double>(n) * x < lateral_profile_half_width; };
    double sum = 1.0;
    for (long n = 1; spreads(n); ++n) sum += 2.0 * lateral_profile_at(e, n * x);
    const double share = intensity / sum;
    add_to_point(e, p, point_count, share);
    for (long n = 1; spreads(n) && (p + n <= point_count || p - n >= 1); ++n) {
      const double weight = share * lateral_profile_at(e, n * x);
      if (p + n <= point_count) add_to_point(e, static_cast<int>(p + n), point_count, weight);
      if (p - n >= 1) add_to_point(e, static_cast<int>(p - n), point_count, weight);
    }
    return;
  }
  // The origin row: one-sided spreading toward higher angles.
  double r = e.lateral_width_a / e.lateral_width_b;
  if (r > 1.0) r = 1.0 / r;
  const double t = 2.0 * lm * step;
  const double q = e.wavelength * e.cell_c * e.lateral_origin_term * e.lateral_origin_term;
  auto weight = [&](long n) {
    double g = 1.0 / ((t / q) * static_cast<double>(n) + 1.0);
    return g * ((1.0 - r) * g * std::sqrt(static_cast<double>(n)) + r);
  };
  if (!(t / q > 0.0) || !std::isfinite(t / q)) {
    // Without a finite spread the weights would never fall off.
    add_to_point(e, p, point_count, intensity);
    return;
  }
  double sum = 0.0;
  long last = 0;
  for (long n = 1;; ++n) {
    const double g = weight(n);
    sum += g;
    last = n;
    if (!(g >= origin_spread_floor)) break;
  }
  for (long n = 1; n <= last && p + n - 1 <= point_count; ++n)
    add_to_point(e, static_cast<int>(p + n - 1), point_count, intensity * weight(n) / sum);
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

  for (int h = e.h_min; h <= e.h_max; ++h)
    for (int k = e.k_min; k <= e.k_max; ++k) {
      const double q2hk = h * h * a0 + k * k * b0 + h * k * d0;
      if (q2hk > q_max_sq) continue;
      const bool origin = h == 0 && k == 0;
      const double phi = origin ? e.wedge_phi_min : std::atan2(k * azimuth_scale, h * a0 + k * d0 / 2.0);
      const double d1 = e.wedge_phi_min - phi, d2 = e.wedge_phi_max - phi;
      const bool outside = d1 * d2 > wedge_margin || (e.wedge_exclude_upper && d2 <= wedge_margin);
      const bool computed = outside ? e.point_group_code == 1 : (e.point_group_code != 11 || origin);
      if (!computed) continue;
      const bool on_edge = std::abs(d1) <= wedge_margin || std::abs(d2) <= wedge_margin;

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
    }
  return true;
}

}  // namespace tlvr::fendral
