// The x-space conversions and their driver.
#include "x_space.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "command_dispatcher.h"  // write_log_file
#include "program_dialogs.h"
#include "small_routines.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"
#include "powder_cif_profiles.h"
#include "vantor_engine_runs.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace fio = tlvr::fortran_io;

namespace {

// The constants of the conversions, in double precision; every result is
// rounded to single precision when it is stored.
constexpr double PI = 3.141592653589793;
constexpr double INV_360 = 0.002777777777777778;
constexpr double FOUR_PI = 12.566370614359172;
constexpr double INV_FOUR_PI = 0.07957747154594767;
constexpr double TWO_PI = 6.283185307179586;
constexpr double INV_TWO_PI = 0.15915494309189535;
constexpr double INV_PI = 0.3183098861837907;
// What a reciprocal conversion stores at 0, and the smallest angle 2theta
// to d converts.
// (Compared in single precision, as the values are stored.)
constexpr float GUARD = 99.0f;
constexpr double SMALL_ANGLE = 0.1f;

float eps() { return vp.eps; }

// The patterns the conversions visit: 1 to Npat + sup, never beyond the store.
int last_pattern() {
  return std::clamp(vp.Npat + vp.sup, 0,
                    std::min({vp.MaxCourbes, vp.trace_pattern.size(), vp.X.columns(), vp.nombre_de_points.size()}));
}
bool plotted(int j) { return vp.trace_pattern(j); }
int points(int j) { return std::clamp(vp.nombre_de_points(j), 0, vp.X.rows()); }

int first_plotted() {
  for (int j = 1; j <= last_pattern(); ++j)
    if (plotted(j)) return j;
  return 0;
}
float per_pattern(const Array1<float>& a, int j) { return j >= 1 && j <= a.size() ? a(j) : 0.0f; }
// lambda_1, lambda_first (pattern 1 when none is plotted), lambda_min (over
// every pattern, plotted or not, with two patterns or more).
double lambda_1() { return per_pattern(vp.longueur_d_onde, 1); }
double lambda_first() {
  const int j = first_plotted();
  return per_pattern(vp.longueur_d_onde, j == 0 ? 1 : j);
}
double lambda_min() {
  if (vp.Npat < 2) return lambda_1();
  float m = per_pattern(vp.longueur_d_onde, 1);
  for (int j = 2; j <= last_pattern(); ++j) m = std::min(m, vp.longueur_d_onde(j));
  return m;
}
double p1_first() {
  const int j = first_plotted();
  return per_pattern(vp.p1, j == 0 ? 1 : j);
}
// p1_1 of the regions and the window; when pattern 1 has no usable
// coefficient (it is not plotted and was never asked for), that of the
// first plotted pattern, so that no bound is divided by zero.
double p1_1() {
  const double p = per_pattern(vp.p1, 1);
  return std::fabs(p) > eps() ? p : p1_first();
}

// Every point of every plotted pattern through f, in place.
template <class F>
void points_through(F f) {
  for (int j = 1; j <= last_pattern(); ++j) {
    if (!plotted(j)) continue;
    double* x = vp.X.column(j);
    const int n = points(j);
    for (int i = 0; i < n; ++i) x[i] = f(x[i], j);
  }
}

// The excluded regions through f; `reverses`: f turns the order of values
// round, the new low bound comes from the old high one.
template <class F>
void regions_through(F f, bool reverses) {
  const int n = std::min({vp.nombre_de_regions_exclues, vp.ALOW.size(), vp.AHIGH.size()});
  for (int k = 1; k <= n; ++k) {
    const double low = vp.ALOW(k), high = vp.AHIGH(k);
    vp.ALOW(k) = static_cast<float>(f(reverses ? high : low));
    vp.AHIGH(k) = static_cast<float>(f(reverses ? low : high));
  }
}

// The window through f (swapped when f reverses), ordered afterwards when
// `order`; the extrema follow the window.
template <class F>
void window_through(F f, bool reverses, bool order) {
  const double low = vp.zoom_Xmin, high = vp.zoom_Xmax;
  vp.zoom_Xmin = static_cast<float>(f(reverses ? high : low));
  vp.zoom_Xmax = static_cast<float>(f(reverses ? low : high));
  if (order && vp.zoom_Xmin > vp.zoom_Xmax) std::swap(vp.zoom_Xmin, vp.zoom_Xmax);
}
void window_to_extrema() {
  vp.Xmini = vp.zoom_Xmin;
  vp.Xmaxi = vp.zoom_Xmax;
}

// c / x, the guard value at |x| <= eps.
double reciprocal(double c, double x) { return std::fabs(x) > eps() ? c / x : GUARD; }
double bragg(double s) {
  float t = 0.0f;
  bragg_get_2theta(static_cast<float>(s), t);
  return t;
}
double sin_theta(double two_theta) { return std::sin(two_theta * PI * INV_360); }

// ---- prerequisites: true when the conversion may go on.

// A wavelength for each plotted pattern among 1 to `last`.
bool wavelengths(int last) {
  for (int j = 1; j <= std::min(last, last_pattern()); ++j) {
    if (!plotted(j)) continue;
    if (vp.longueur_d_onde(j) < eps()) {
      select_longueurdonde(j);
      if (!vp.wl) return false;
    } else {
      vp.wl = true;
    }
  }
  return true;
}
int wavelength_range(bool crystal_range) { return crystal_range && vp.PX_Xtal ? vp.sup + 1 : last_pattern(); }

// The coefficient-flag family (energy): asked while none is confirmed, and
// for a later pattern whose own coefficient is not usable.
bool coefficient_flag() {
  const int last = vp.PX_Xtal ? std::min(vp.sup + 1, last_pattern()) : last_pattern();
  for (int j = 1; j <= last; ++j) {
    if (!plotted(j)) continue;
    if (vp.coef_p1 && vp.p1(j) > eps()) continue;
    coefficient_passage(j);
    vp.GLB8 = vp.p1(j);
    if (!vp.coef_p1) return false;
  }
  return true;
}

// The per-pattern family (time of flight): asked for each pattern without
// one; the conversion goes on only with a confirmed coefficient.
bool coefficient_each() {
  for (int j = 1; j <= last_pattern(); ++j) {
    if (!plotted(j)) continue;
    if (std::fabs(vp.p1(j)) < eps()) coefficient_passage(j);
    if (!vp.coef_p1) return false;
  }
  return true;
}

// The single-crystal check before sin(theta)/lambda to 2theta: pattern 1 of
// an engine profile of single-crystal data below 0.1 A is asked for, and
// patterns 2 and 3 share its wavelength.
bool single_crystal_check() {
  if (!(vp.prof_fit_type.Pradex && vp.PX_Xtal)) return true;
  if (vp.longueur_d_onde.size() >= 1 && vp.longueur_d_onde(1) < 0.1f) {
    select_longueurdonde(1);
    if (vp.wl)
      for (int j = 2; j <= 3 && j <= vp.longueur_d_onde.size(); ++j) vp.longueur_d_onde(j) = vp.longueur_d_onde(1);
  }
  return vp.wl;
}

// The steps of the conversion chains.
enum class Step {
  two_theta_q, q_two_theta, two_theta_d, d_two_theta, d_q, q_stl, stl_q, stl_d, q_energy, energy_q, energy_d,
  tof_d, d_tof, tof_d_cif, d_tof_cif, times_2, times_half, crystal_check
};

// The value of point x of pattern j after the step, and whether it has one
// there: an angle at or below 0 or above 180 degrees has no Q and no d, a Q,
// d or sin(theta)/lambda at or below 0 has no reciprocal, a sin(theta) above
// 1 has no angle. The guard values of the excluded regions and the window
// (99, 180, 0) are for the plot's own use and never given to a point.
double point_value(Step s, double x, int j, bool& valid) {
  valid = true;
  const auto lambda = [j] { return static_cast<double>(vp.longueur_d_onde(j)); };
  const auto p1 = [j] { return static_cast<double>(vp.p1(j)); };
  const auto angle = [&](double sine) {
    valid = sine > 0.0 && sine <= 1.0;
    return valid ? bragg(sine) : 0.0;
  };
  switch (s) {
    case Step::two_theta_q:
      valid = x > 0.0 && x <= 180.0;
      return valid ? FOUR_PI * sin_theta(x) / lambda() : 0.0;
    case Step::two_theta_d:
      valid = x > 0.0 && x <= 180.0;
      return valid ? lambda() / (2.0 * sin_theta(x)) : 0.0;
    case Step::q_two_theta: return angle(INV_FOUR_PI * lambda() * x);
    case Step::d_two_theta: return x > 0.0 ? angle(lambda() / (2.0 * x)) : (valid = false, 0.0);
    case Step::d_q:
      valid = x > 0.0;
      return valid ? TWO_PI / x : 0.0;
    case Step::stl_d:
      valid = x > 0.0;
      return valid ? 1.0 / (2.0 * x) : 0.0;
    case Step::q_stl: return x * INV_FOUR_PI;
    case Step::stl_q: return x * FOUR_PI;
    case Step::times_2: return x * 2.0;
    case Step::times_half: return x * 0.5;
    case Step::q_energy: return x * p1() * INV_TWO_PI;
    case Step::energy_q: return x * TWO_PI * (1.0 / p1());
    case Step::energy_d: return x > 0.0 ? p1() / x : x;
    case Step::tof_d: return x * (1.0 / p1());
    case Step::d_tof: return x * p1();
    case Step::tof_d_cif:
    case Step::d_tof_cif:
    case Step::crystal_check: return x;
  }
  return x;
}

// Whether the step needs the patterns' wavelengths.
bool uses_wavelength(Step s) {
  return s == Step::two_theta_q || s == Step::q_two_theta || s == Step::two_theta_d || s == Step::d_two_theta;
}

// The point conversion of a step, as points_through takes it.
auto point_of(Step s) {
  return [s](double x, int j) {
    bool valid = true;
    return point_value(s, x, j, valid);
  };
}

// ---- the conversions without their prerequisites.

void apply_2theta_q() {
  points_through(point_of(Step::two_theta_q));
  const double l = lambda_first();
  regions_through([l](double x) { return std::max(0.0, FOUR_PI * sin_theta(x) * (1.0 / l)); }, false);
  window_through([l](double x) { return FOUR_PI * sin_theta(x) / l; }, false, false);
  window_to_extrema();
}

void apply_q_2theta() {
  points_through(point_of(Step::q_two_theta));
  const double l1 = lambda_1(), lm = lambda_min();
  regions_through([l1](double x) { return bragg(INV_FOUR_PI * l1 * x); }, false);
  window_through([lm](double x) { return bragg(INV_FOUR_PI * lm * x); }, false, false);
  window_to_extrema();
}

void apply_2theta_d() {
  points_through(point_of(Step::two_theta_d));
  const double l1 = lambda_1(), lf = lambda_first();
  regions_through([l1](double x) { return l1 / (2.0 * sin_theta(std::max(x, SMALL_ANGLE))); }, true);
  window_through([lf](double x) { return lf / (2.0 * sin_theta(std::max(x, SMALL_ANGLE))); }, true, true);
  window_to_extrema();
}

// d to 2theta; a d of (nearly) 0 is the back-scattering end, 180 degrees.
void apply_d_2theta() {
  points_through(point_of(Step::d_two_theta));
  const double l1 = lambda_1(), lm = lambda_min();
  regions_through([l1](double x) { return std::fabs(x) > eps() ? bragg(l1 / (2.0 * x)) : 180.0; }, true);
  window_through(
      [lm](double x) {
        if (x < eps()) x = 0.0;
        return std::fabs(x) > eps() ? bragg(lm / (2.0 * x)) : 180.0;
      },
      true, false);
  window_to_extrema();
}

void apply_d_q() {
  points_through(point_of(Step::d_q));
  regions_through([](double x) { return reciprocal(TWO_PI, x); }, true);
  window_through([](double x) { return reciprocal(TWO_PI, x < eps() ? 0.0 : x); }, true, true);
  window_to_extrema();
}

void apply_factor(double f) {
  points_through([f](double x, int) { return x * f; });
  regions_through([f](double x) { return x * f; }, false);
  window_through([f](double x) { return x * f; }, false, false);
  window_to_extrema();
}

void apply_stl_d() {
  points_through(point_of(Step::stl_d));
  regions_through([](double x) { return reciprocal(1.0, 2.0 * x); }, true);
  window_through([](double x) { return reciprocal(1.0, 2.0 * x); }, false, true);
  window_to_extrema();
}

void apply_q_energy() {
  points_through(point_of(Step::q_energy));
  const double p = p1_1();
  regions_through([p](double x) { return x * p * INV_TWO_PI; }, false);
  window_through([p](double x) { return x * p * INV_TWO_PI; }, false, false);
  window_to_extrema();
}

void apply_energy_q() {
  points_through(point_of(Step::energy_q));
  const double p = p1_1();
  regions_through([p](double x) { return TWO_PI * x / p; }, false);
  window_through([p](double x) { return TWO_PI * x / p; }, false, false);
  window_to_extrema();
}

void apply_energy_d() {
  points_through(point_of(Step::energy_d));
  const double p = p1_1();
  regions_through([p](double x) { return reciprocal(p, x); }, true);
  window_through([p](double x) { return reciprocal(p, x < eps() ? 0.0 : x); }, true, true);
  window_to_extrema();
}

void apply_tof_d() {
  points_through(point_of(Step::tof_d));
  const double p = p1_1(), pf = p1_first();
  regions_through([p](double x) { return x * (1.0 / p); }, false);
  window_through([pf](double x) { return x / pf; }, false, false);
  window_to_extrema();
}

void apply_d_tof() {
  points_through(point_of(Step::d_tof));
  const double p = p1_1(), pf = p1_first();
  regions_through([p](double x) { return x * p; }, false);
  window_through([pf](double x) { return x * pf; }, false, false);
  window_to_extrema();
}

void apply_q_tof_tof_q() {
  points_through([](double x, int) {
    float lin = 0.0f, d = 0.0f;
    calcul_tof(static_cast<float>(x), lin, d);
    return reciprocal(TWO_PI, d);
  });
  const double c = TWO_PI * p1_1();
  regions_through([c](double x) { return reciprocal(c, x); }, true);
  window_through([c](double x) { return reciprocal(c, x); }, true, true);
  window_to_extrema();
}

// ---- the chains.


bool prerequisite(Step s) {
  switch (s) {
    case Step::two_theta_q:
    case Step::two_theta_d:
    case Step::d_two_theta: return wavelengths(last_pattern());
    case Step::q_two_theta: return wavelengths(wavelength_range(true));
    case Step::q_energy:
    case Step::energy_q:
    case Step::energy_d: return coefficient_flag();
    case Step::tof_d:
    case Step::d_tof: return coefficient_each();
    case Step::crystal_check: return single_crystal_check();
    default: return true;
  }
}

void apply(Step s) {
  switch (s) {
    case Step::two_theta_q: apply_2theta_q(); break;
    case Step::q_two_theta: apply_q_2theta(); break;
    case Step::two_theta_d: apply_2theta_d(); break;
    case Step::d_two_theta: apply_d_2theta(); break;
    case Step::d_q: apply_d_q(); break;
    case Step::q_stl: apply_factor(INV_FOUR_PI); break;
    case Step::stl_q: apply_factor(FOUR_PI); break;
    case Step::stl_d: apply_stl_d(); break;
    case Step::q_energy: apply_q_energy(); break;
    case Step::energy_q: apply_energy_q(); break;
    case Step::energy_d: apply_energy_d(); break;
    case Step::tof_d: apply_tof_d(); break;
    case Step::d_tof: apply_d_tof(); break;
    case Step::tof_d_cif: passage_tof_d_cif(); break;
    case Step::d_tof_cif: passage_d_tof_cif(); break;
    case Step::times_2: multiplication_x(2.0f); break;
    case Step::times_half: multiplication_x(0.5f); break;
    case Step::crystal_check: break;
  }
}

// The space a step leaves its points in, in the words of a message.
std::string space_after(Step s) {
  switch (s) {
    case Step::two_theta_q:
    case Step::stl_q:
    case Step::energy_q: return "Q";
    case Step::q_two_theta:
    case Step::d_two_theta: return "2theta";
    case Step::two_theta_d:
    case Step::energy_d:
    case Step::tof_d:
    case Step::tof_d_cif: return "d";
    case Step::d_q: return "Q or d";
    case Step::stl_d: return "d or sin(theta)/lambda";
    case Step::q_stl:
    case Step::times_half: return "sin(theta)/lambda";
    case Step::times_2: return "s = 1/d";
    default: return "the new space";
  }
}

bool leave_out_points_without_values(const std::vector<Step>& steps, const std::string& space,
                                     const std::string& why);

// A conversion by itself: its prerequisites, the points without a value in
// the new space left out, then its points, regions and window.
int run(Step s) {
  if (!prerequisite(s)) return 0;
  const std::string why = s == Step::two_theta_q || s == Step::two_theta_d ? "2theta at or below 0 or above 180 degrees"
                          : s == Step::q_two_theta || s == Step::d_two_theta ? "beyond the angles of the wavelength"
                                                                              : "at or below 0";
  if (!leave_out_points_without_values({s}, space_after(s), why)) return 0;
  apply(s);
  return 0;
}

enum class Raw { none, two_theta, tof, energy };
Raw raw_kind() {
  if (vp.data_2theta) return Raw::two_theta;
  if (vp.data_tof) return Raw::tof;
  if (vp.data_energy) return Raw::energy;
  return Raw::none;
}

// 1 raw, 2 Q, 3 d, 4 sin(theta)/lambda, 5 1/d; 0 for an unknown code.
int space_of(std::string_view code) {
  const std::string c = trimmed(code);
  if (c == "2theta" || c == "tof" || c == "energy") return 1;
  if (c == "q") return 2;
  if (c == "d") return 3;
  if (c == "stl") return 4;
  if (c == "1sd") return 5;
  return 0;
}

// The steps from one space to another; empty when nothing converts.
std::vector<Step> chain(int from, int to, Raw raw) {
  using S = Step;
  const bool cif = vp.prof_fit_type.CIF;
  // The CIF exchange where the profile holds its other axis and stands on
  // the side it leaves; else the conversions by the coefficients.
  const S tof_to_d = cif && cif_axis_switch_ready(true) ? S::tof_d_cif : S::tof_d;
  const S d_to_tof = cif && cif_axis_switch_ready(false) ? S::d_tof_cif : S::d_tof;
  if ((from == 1 || to == 1) && raw == Raw::none) return {};
  switch (from) {
    case 1:
      switch (raw) {
        case Raw::two_theta:
          if (to == 2) return {S::two_theta_q};
          if (to == 3) return {S::two_theta_d};
          if (to == 4) return {S::two_theta_q, S::q_stl};
          if (to == 5) return {S::two_theta_q, S::q_stl, S::times_2};
          return {};
        case Raw::tof:
          if (to == 2) return {tof_to_d, S::d_q};
          if (to == 3) return {S::tof_d};
          if (to == 4) return {tof_to_d, S::d_q, S::q_stl};
          if (to == 5) return {tof_to_d, S::d_q, S::q_stl, S::times_2};
          return {};
        case Raw::energy:
          if (to == 2) return {S::energy_q};
          if (to == 3) return {S::energy_d};
          if (to == 4) return {S::energy_q, S::q_stl};
          if (to == 5) return {S::energy_q, S::q_stl, S::times_2};
          return {};
        case Raw::none: return {};
      }
      return {};
    case 2:
      if (to == 1) {
        if (raw == Raw::two_theta) return {S::q_two_theta};
        if (raw == Raw::tof) return {S::d_q, d_to_tof};
        return {S::q_energy};
      }
      if (to == 3) return {S::d_q};
      if (to == 4) return {S::q_stl};
      if (to == 5) return {S::q_stl, S::times_2};
      return {};
    case 3:
      if (to == 1) {
        if (raw == Raw::two_theta) return {S::d_two_theta};
        if (raw == Raw::tof) return {d_to_tof};
        return {S::energy_d};
      }
      if (to == 2) return {S::d_q};
      if (to == 4) return {S::stl_d};
      if (to == 5) return {S::stl_d, S::times_2};
      return {};
    case 4:
      if (to == 1) {
        if (raw == Raw::two_theta) return {S::crystal_check, S::stl_q, S::q_two_theta};
        if (raw == Raw::tof) return {S::stl_q, S::d_q, d_to_tof};
        return {S::stl_q, S::q_energy};
      }
      if (to == 2) return {S::stl_q};
      if (to == 3) return {S::stl_d};
      if (to == 5) return {S::times_2};
      return {};
    case 5: {
      // Halved into sin(theta)/lambda, then its row, with the 1/d exceptions.
      std::vector<Step> steps{S::times_half};
      if (to == 4) return steps;
      if (to == 1 && raw == Raw::tof) {
        steps.insert(steps.end(), {S::stl_q, S::d_q, S::d_tof});
        return steps;
      }
      std::vector<Step> rest = chain(4, to, raw);
      std::erase(rest, S::crystal_check);
      steps.insert(steps.end(), rest.begin(), rest.end());
      return steps;
    }
    default: return {};
  }
}

const std::string& legend_of(int space, Raw raw) {
  switch (space) {
    case 2: return vp.legend_q;
    case 3: return vp.legend_d;
    case 4: return vp.legend_stl;
    case 5: return vp.legend_s;
    default: return raw == Raw::tof ? vp.legend_tof : raw == Raw::energy ? vp.legend_energy : vp.legend_2theta;
  }
}

// The name of a space in the words of a message.
std::string space_words(int space, Raw raw) {
  switch (space) {
    case 2: return "Q";
    case 3: return "d";
    case 4: return "sin(theta)/lambda";
    case 5: return "s = 1/d";
    default: return raw == Raw::tof ? "time of flight" : raw == Raw::energy ? "energy" : "2theta";
  }
}

// The points of each plotted pattern that have a value at every step of
// the chain: keep[j - 1][i - 1]; `dropped` counts those that have none.
std::vector<std::vector<char>> points_with_values(const std::vector<Step>& steps, int& dropped) {
  std::vector<std::vector<char>> keep(static_cast<std::size_t>(last_pattern()));
  dropped = 0;
  for (int j = 1; j <= last_pattern(); ++j) {
    if (!plotted(j)) continue;
    const int n = points(j);
    std::vector<char>& k = keep[tlvr::zero_based(j)];
    k.assign(static_cast<std::size_t>(n), 1);
    for (int i = 1; i <= n; ++i) {
      double x = vp.X(i, j);
      bool valid = true;
      for (Step s : steps) {
        x = point_value(s, x, j, valid);
        if (!valid) break;
      }
      if (valid) continue;
      k[tlvr::zero_based(i)] = 0;
      ++dropped;
    }
  }
  return keep;
}

// Pattern j without the points keep marks 0 (X, Y and its sigmas closed up).
void close_up(int j, const std::vector<char>& keep) {
  const int n = points(j);
  const bool own_sigmas = j <= vp.sigY.columns();
  int m = 0;
  for (int i = 1; i <= n; ++i) {
    if (!keep[tlvr::zero_based(i)]) continue;
    ++m;
    vp.X(m, j) = vp.X(i, j);
    vp.Y(m, j) = vp.Y(i, j);
    if (own_sigmas) vp.sigY(m, j) = vp.sigY(i, j);
  }
  vp.nombre_de_points(j) = m;
}

void say(const std::string& text) {
  vp.info_text = text;
  vp.info_box = message_box(text, "Vantor message:");
  if (vp.log_file) {
    write_log_file(" => " + text);
    write_log_file(" ");
  }
}

// The points of the plotted patterns that have no value at some step of the
// chain are left out of them, and a box says how many and why; false, with
// its box and nothing changed, when a pattern would keep no point.
bool leave_out_points_without_values(const std::vector<Step>& steps, const std::string& space,
                                     const std::string& why) {
  int dropped = 0;
  const std::vector<std::vector<char>> keep = points_with_values(steps, dropped);
  if (dropped == 0) return true;
  std::string left_out;
  for (int j = 1; j <= last_pattern(); ++j) {
    if (!plotted(j)) continue;
    const std::vector<char>& k = keep[tlvr::zero_based(j)];
    const auto out = static_cast<int>(std::count(k.begin(), k.end(), 0));
    if (out == 0) continue;
    const std::string name = trimmed(vp.data_file(j).name);
    if (out == points(j)) {
      say("! No point of " + name + " has a value in " + space + " (" + why + "): nothing converted !");
      return false;
    }
    left_out += (left_out.empty() ? "" : ", ") + std::to_string(out) + " of the " + std::to_string(points(j)) +
                " points of " + name;
  }
  for (int j = 1; j <= last_pattern(); ++j)
    if (plotted(j)) close_up(j, keep[tlvr::zero_based(j)]);
  say("! " + left_out + " have no value in " + space + " (" + why + "): they are left out !");
  return true;
}

}  // namespace

std::string x_space_words(int space) { return space_words(space, raw_kind()); }

const char* x_space_code(int space) {
  switch (space) {
    case 2: return "q";
    case 3: return "d";
    case 4: return "stl";
    case 5: return "1sd";
    default: return "2theta";
  }
}

void bragg_get_2theta(float s, float& two_theta) {
  const double ss = static_cast<double>(s) * static_cast<double>(s);
  if (!(ss < 1.0)) {
    two_theta = 180.0f;
    return;
  }
  const float r = static_cast<float>(std::sqrt(1.0 - ss));
  const float theta = static_cast<float>(std::atan(static_cast<double>(s) / static_cast<double>(r)));
  two_theta = static_cast<float>((static_cast<double>(theta) + theta) * 180.0 * INV_PI);
}

void calcul_tof(float t, float& x, float& d) {
  x = d = 0.0f;
  if (t < 0.1f || std::fabs(vp.GLB8) <= 0.0f) return;
  const double difc = vp.GLB8;
  const double m = static_cast<double>(vp.GLB9) / (difc * difc);
  const double h = static_cast<double>(vp.GLB1) - t;
  double lin = 0.0;
  // The smaller root is taken from the product of the roots, which stays
  // exact however small DIFA is; only without DIFA is the relation linear.
  if (m != 0.0) {
    const double disc = 1.0 - 4.0 * m * h;
    if (disc < 0.0) return;  // no real root
    const double r = static_cast<float>(std::sqrt(disc));
    double u = (r - 1.0) / (2.0 * m), w = (-1.0 - r) / (2.0 * m);
    // The smaller root from the product of the roots.
    if (std::fabs(u) > std::fabs(w)) w = (h / m) / u;
    else u = (h / m) / w;
    lin = u > 0.0 ? u : w;
  } else {
    lin = t - static_cast<double>(vp.GLB1);
  }
  x = static_cast<float>(lin);
  d = static_cast<float>(static_cast<double>(x) / difc);
}

int passage_2theta_q() { return run(Step::two_theta_q); }
int passage_q_2theta() { return run(Step::q_two_theta); }
int passage_2theta_d() { return run(Step::two_theta_d); }
int passage_d_2theta() { return run(Step::d_two_theta); }
int passage_d_q_q_d() { return run(Step::d_q); }
int passage_q_stl() { return run(Step::q_stl); }
int passage_stl_q() { return run(Step::stl_q); }
int passage_stl_d_d_stl() { return run(Step::stl_d); }
int passage_q_energy() { return run(Step::q_energy); }
int passage_energy_q() { return run(Step::energy_q); }
int passage_energy_d_d_energy() { return run(Step::energy_d); }
int passage_tof_d() { return run(Step::tof_d); }
int passage_d_tof() { return run(Step::d_tof); }
int passage_q_tof_tof_q() {
  if (prerequisite(Step::tof_d)) apply_q_tof_tof_q();
  return 0;
}

void multiplication_x(float factor) { apply_factor(factor); }

int transf_x_space(std::string_view x1, std::string_view x2, bool* converted) {
  if (converted) *converted = false;
  const int from = space_of(x1), to = space_of(x2);
  if (from == 0 || to == 0 || from == to) return 0;
  const Raw raw = raw_kind();
  const std::vector<Step> steps = chain(from, to, raw);
  if (steps.empty()) return 0;
  // All or nothing: every wavelength and coefficient the chain needs is
  // settled before any value changes.
  for (Step s : steps)
    if (!prerequisite(s)) return 0;
  // Points without a value in the new space (an angle at or below 0 or
  // beyond 180 degrees, a d or Q at or below 0) are left out with a word; a
  // pattern that would keep none is not converted at all.
  const std::string why = space_words(from, raw) + (from == 1   ? " at or below 0 or above 180 degrees"
                                                    : to == 1   ? " beyond the angles of the wavelength"
                                                                : " at or below 0");
  if (!leave_out_points_without_values(steps, space_words(to, raw), why)) return 0;
  for (Step s : steps) apply(s);
  vp.legend_X.text = legend_of(to, raw);
  if (converted) *converted = true;
  // A wavelength the file did not give is said once, with the value taken.
  if (std::any_of(steps.begin(), steps.end(), uses_wavelength)) {
    std::string assumed;
    for (int j = 1; j <= last_pattern(); ++j) {
      if (!plotted(j) || j > vp.data_file.size() || !vp.data_file(j).wavelength_assumed) continue;
      vp.data_file(j).wavelength_assumed = false;
      assumed += (assumed.empty() ? "" : ", ") + trimmed(vp.data_file(j).name) + " (" +
                 trimmed(adjustl(fio::fmt("(F10.5)", vp.longueur_d_onde(j)))) + " \xC5)";
    }
    if (!assumed.empty())
      say("! No wavelength in the file of " + assumed +
          ": the conversion takes the wavelength of the settings (WAVE in a command file, or the wavelength "
          "dialog, sets another) !");
  }
  return 0;
}

}  // namespace vantor
