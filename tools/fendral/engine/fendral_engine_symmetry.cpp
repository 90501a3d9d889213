// The diffraction point group of a stacking model: intensities compared at
// random reciprocal points and their images under rotation axes and mirrors,
// the search for the group (GET_SYM), the check of a given group (CHK_SYM),
// the subtractive generator that draws the points, and the symmetry wedge.
#include <algorithm>  // max
#include <array>
#include <cmath>      // abs, fmod, sqrt, asin, lround
#include <string>
#include <vector>

#include "fendral_engine.h"
#include "fendral_engine_internal.h"

namespace tlvr::fendral {

using detail::print_formatted;

namespace {

// The subtractive generator's constants: the modulus, the seed constant, the
// zero and the factor that brings a draw into [0, 1).
constexpr double rng_mbig = 4000000.0;
constexpr double rng_mseed = 1618033.0;
constexpr double rng_mz = 0.0;
constexpr double rng_factor = 2.5e-7;

// A point test that can never draw an acceptable point gives up after this
// many draws instead of looping for ever.
constexpr long max_draws_per_point = 1000000;

enum class Point_Test { diad, tetrad, triad, mirror_h, mirror_k, mirror_hk };

struct Point {
  int h = 0, k = 0;
  double l = 0.0;
};

// Cell-shape predicates: each routine judges the angle with its own margin.
bool a_equals_b(const Engine_Data& e) { return (e.cell_a + e.cell_b) * 5.0e-7 >= std::abs(e.cell_a - e.cell_b); }
bool gamma_is(const Engine_Data& e, double angle, double margin) { return std::abs(e.cell_gamma - angle) < margin; }
double right_angle(const Engine_Data& e) { return e.pi_value / 2.0; }
double hexagonal_angle(const Engine_Data& e) { return 2.0 * e.pi_value / 3.0; }

int draw_index(Engine_Data& e, int limit, int& seed) {
  return static_cast<int>((limit + 1) * Subtractive_Random(e, seed));
}

// Whether the draw rule of a test can ever be met with the current limits.
bool test_can_draw(const Engine_Data& e, Point_Test test) {
  const bool any_hk = e.symmetry_test_h_max >= 1 || e.symmetry_test_k_max >= 1;
  switch (test) {
    case Point_Test::mirror_h: return e.symmetry_test_k_max >= 1 && e.symmetry_test_l_max > 0.01;
    case Point_Test::mirror_k: return e.symmetry_test_h_max >= 1 && e.symmetry_test_l_max > 0.01;
    case Point_Test::mirror_hk: return any_hk && e.symmetry_test_l_max > 0.01;
    case Point_Test::triad: return any_hk;
    default: return any_hk && e.symmetry_test_l_max > 0.01;
  }
}

// One point by the draw rule of the test, inside the test's 2 theta limit.
bool draw_point(Engine_Data& e, Point_Test test, int& seed, Point& p) {
  for (long draws = 0; draws < max_draws_per_point; ++draws) {
    p.h = draw_index(e, e.symmetry_test_h_max, seed);
    p.k = draw_index(e, e.symmetry_test_k_max, seed);
    switch (test) {
      case Point_Test::mirror_h:
        while (p.k == 0) p.k = draw_index(e, e.symmetry_test_k_max, seed);
        break;
      case Point_Test::mirror_k:
        while (p.h == 0) p.h = draw_index(e, e.symmetry_test_h_max, seed);
        break;
      case Point_Test::mirror_hk:
        while (p.h == p.k) p.h = draw_index(e, e.symmetry_test_h_max, seed);
        break;
      default:
        while (p.h == 0 && p.k == 0) {
          p.h = draw_index(e, e.symmetry_test_h_max, seed);
          p.k = draw_index(e, e.symmetry_test_k_max, seed);
        }
    }
    p.l = e.symmetry_test_l_max * Subtractive_Random(e, seed);
    if (test != Point_Test::triad)
      while (std::abs(p.l) <= 0.01) p.l = e.symmetry_test_l_max * Subtractive_Random(e, seed);
    const double sin_theta = e.wavelength / 2.0 * std::sqrt(detail::q_squared(e, p.h, p.k, p.l));
    // A point beyond the limiting sphere (no angle at all) is drawn again too.
    if (2.0 * std::asin(sin_theta) <= e.symmetry_test_max_2theta) return true;
  }
  return false;
}

// The images of a point under the test's operation, the point first.
std::vector<Point> equivalent_points(const Engine_Data& e, Point_Test test, const Point& p) {
  const int h = p.h, k = p.k;
  const double l = p.l;
  const bool hexagonal = !gamma_is(e, right_angle(e), e.pi_value * 0.00025);
  switch (test) {
    case Point_Test::diad: return {{h, k, l}, {-h, -k, l}};
    case Point_Test::tetrad: return {{h, k, l}, {-h, -k, l}, {-k, h, l}, {k, -h, l}};
    case Point_Test::triad: return {{h, k, l}, {-h - k, h, l}, {k, -h - k, l}};
    case Point_Test::mirror_h: return hexagonal ? std::vector<Point>{{h, k, l}, {h + k, -k, l}} : std::vector<Point>{{h, k, l}, {h, -k, l}};
    case Point_Test::mirror_k: return hexagonal ? std::vector<Point>{{h, k, l}, {-h, h + k, l}} : std::vector<Point>{{h, k, l}, {-h, k, l}};
    case Point_Test::mirror_hk: return {{h, k, l}, {k, h, l}};
  }
  return {};
}

// The point test shared by the rotation and mirror tests: true when the
// intensities at every accepted point agree with their images within the
// tolerance; the largest relative deviation goes to max_symmetry_deviation.
bool symmetry_point_test(Engine_Data& e, Point_Test test, int& seed, bool& ok, const char* failure_line) {
  if (e.symmetry_test_points <= 0 || !test_can_draw(e, test)) return false;
  bool result = true;
  for (int accepted = 0; accepted < e.symmetry_test_points; ++accepted) {
    Point p;
    if (!draw_point(e, test, seed, p)) return false;
    const std::vector<Point> images = equivalent_points(e, test, p);
    std::vector<double> intensity;
    for (const Point& q : images) {
      intensity.push_back(PNTINT(e, q.h, q.k, q.l, ok));
      if (!ok) {
        engine_print(failure_line);
        print_formatted("(A,I3,A,I3,A,F7.2)", "   at h,k,l = ", p.h, ",", p.k, ",", p.l);
        return false;
      }
    }
    const double count = static_cast<double>(intensity.size());
    double sum = 0.0;
    for (double v : intensity) sum += v;
    const double average = sum / count;
    double deviation = 0.0;
    for (double v : intensity) deviation += std::abs(average - v);
    deviation /= count;
    double tolerance = e.intensity_threshold;
    if (average >= e.intensity_threshold) {
      tolerance = e.symmetry_tolerance * average;
      e.max_symmetry_deviation = std::max(e.max_symmetry_deviation, deviation / average);
    }
    bool passed = true;
    for (double v : intensity) passed = passed && std::abs(average - v) < tolerance;
    result = result && passed;
  }
  return result;
}

// A test inside the search: a failed test gives back the deviation kept
// from before it.
bool kept_test(Engine_Data& e, bool passed, double kept) {
  if (!passed) e.max_symmetry_deviation = kept;
  return passed;
}

// A relative deviation d as the reports give it: "one part in 606777",
// "one part in 1.003", "better than one part in a million".
std::string one_part_in(double d) {
  if (d > 1.0e-6 && d <= 0.1) return fortran_io::fmt("(A,I0)", "one part in ", std::lround(1.0 / d));
  if (d > 0.1) return fortran_io::fmt("(A,F0.3)", "one part in ", 1.0 / d);
  return "better than one part in a million";
}

// The tolerance line of the fit report for a deviation d.
void print_tolerance(double d, std::string_view indent) {
  const std::string text = std::string(indent) + "   with a tolerance";
  engine_print(text + (d > 1.0e-6 ? " of " : " ") + one_part_in(d) + (d > 1.0e-6 ? "" : "."));
}

void print_fit(const Engine_Data& e) {
  engine_print("=> The diffraction data fits the point group symmetry '" + std::string(detail::point_group_text(e)) + "'");
  print_tolerance(e.max_symmetry_deviation, "");
}

}  // namespace

double Subtractive_Random(Engine_Data& e, int& seed) {
  auto ma = [&](int i) -> double& { return e.rng_table[static_cast<std::size_t>(i - 1)]; };
  if (seed < 0 || !e.rng_initialised) {
    e.rng_initialised = true;
    double mj = std::fmod(rng_mseed - std::abs(static_cast<double>(seed)), rng_mbig);
    ma(rng_table_size) = mj;
    double mk = 1.0;
    for (int i = 1; i <= rng_table_size - 1; ++i) {
      const int ii = (21 * i) % rng_table_size;
      ma(ii) = mk;
      mk = mj - mk;
      if (mk < rng_mz) mk += rng_mbig;
      mj = ma(ii);
    }
    for (int pass = 1; pass <= 4; ++pass)
      for (int i = 1; i <= rng_table_size; ++i) {
        ma(i) -= ma(1 + (i + 30) % rng_table_size);
        if (ma(i) < rng_mz) ma(i) += rng_mbig;
      }
    e.rng_next = 0;
    e.rng_next_p = 31;
    seed = 1;
  }
  if (++e.rng_next == rng_table_size + 1) e.rng_next = 1;
  if (++e.rng_next_p == rng_table_size + 1) e.rng_next_p = 1;
  double mj = ma(e.rng_next) - ma(e.rng_next_p);
  if (mj < rng_mz) mj += rng_mbig;
  ma(e.rng_next) = mj;
  return mj * rng_factor;
}

bool TST_ROT(Engine_Data& e, int order, int& seed, bool& ok) {
  constexpr const char* failure = " => ERROR in intensity calculation in TST_ROT";
  switch (order) {
    case 2: return symmetry_point_test(e, Point_Test::diad, seed, ok, failure);
    case 3: return symmetry_point_test(e, Point_Test::triad, seed, ok, failure);
    case 4: return symmetry_point_test(e, Point_Test::tetrad, seed, ok, failure);
    default: return false;
  }
}

bool TST_MIR(Engine_Data& e, int kind, int& seed, bool& ok) {
  constexpr const char* failure = "ERROR in intensity calculation in TST_MIR";
  if (!gamma_is(e, right_angle(e), e.pi_value * 0.00025) &&
      !gamma_is(e, hexagonal_angle(e), 2.0 * e.pi_value * 0.0005 / 3.0))
    return false;
  switch (kind) {
    case 1: return symmetry_point_test(e, Point_Test::mirror_h, seed, ok, failure);
    case 2: return symmetry_point_test(e, Point_Test::mirror_k, seed, ok, failure);
    case 3: return symmetry_point_test(e, Point_Test::mirror_hk, seed, ok, failure);
    default: return false;
  }
}

int GET_SYM(Engine_Data& e, bool& ok) {
  e.max_symmetry_deviation = 0.0;
  int seed = -1;
  auto set_symbol = [&](int code, std::string_view symbol) {
    detail::set_point_group_symbol(e, symbol);
    return code;
  };
  auto rotation_failed = [&](int order) {
    engine_print("ERROR in GET_SYM: error returned by TST_ROT");
    print_formatted("(A,I1,A)", "      while testing for ", order, "-fold axis.");
    return 0;
  };
  auto mirror_failed = [&](std::string_view plane) {
    engine_print("ERROR in GET_SYM: error returned by TST_MIR");
    engine_print(std::string("   while testing for mirror about the ") + std::string(plane) + " plane");
    return 0;
  };

  const bool diad = TST_ROT(e, 2, seed, ok);
  if (!ok) return rotation_failed(2);
  if (!diad) e.max_symmetry_deviation = 0.0;

  const bool gamma90 = gamma_is(e, right_angle(e), e.pi_value * 5.0e-7);
  const bool gamma120 = gamma_is(e, hexagonal_angle(e), 2.0 * e.pi_value * 1.0e-6 / 3.0);
  if (!gamma90 && !gamma120) return diad ? set_symbol(2, "2/M(1)") : set_symbol(1, "-1");

  bool triad = false, tetrad = false, hexad = false;
  if (a_equals_b(e)) {
    if (gamma120) {
      const double kept = e.max_symmetry_deviation;
      triad = kept_test(e, TST_ROT(e, 3, seed, ok), kept);
      if (!ok) return rotation_failed(3);
    }
    hexad = diad && triad;
    if (diad && gamma90 && !triad) {
      const double kept = e.max_symmetry_deviation;
      tetrad = kept_test(e, TST_ROT(e, 4, seed, ok), kept);
      if (!ok) return rotation_failed(4);
    }
  }

  double kept = e.max_symmetry_deviation;
  e.h_mirror = kept_test(e, TST_MIR(e, 1, seed, ok), kept);
  if (!ok) return mirror_failed("a - c");
  kept = e.max_symmetry_deviation;
  e.k_mirror = kept_test(e, TST_MIR(e, 2, seed, ok), kept);
  if (!ok) return mirror_failed("b - c");
  kept = e.max_symmetry_deviation;
  e.hk_mirror = kept_test(e, TST_MIR(e, 3, seed, ok), kept);
  if (!ok) return mirror_failed("b - c");

  const bool one_mirror = e.h_mirror != e.k_mirror;
  const bool some_mirror = e.h_mirror || e.hk_mirror;
  if (one_mirror) return diad ? set_symbol(2, "2/M(1)") : set_symbol(3, "2/M(2)");
  if (hexad) return some_mirror ? set_symbol(10, "6/MMM") : set_symbol(9, "6/M");
  if (tetrad) return some_mirror ? set_symbol(8, "4/MMM") : set_symbol(7, "4/M");
  if (triad && !diad) return some_mirror ? set_symbol(6, "-3M") : set_symbol(5, "-3");
  if (!diad) return set_symbol(1, "-1");
  if (some_mirror && gamma90) return set_symbol(4, "MMM");
  return set_symbol(2, "2/M(1)");
}

void CHK_SYM(Engine_Data& e, bool& ok) {
  int seed = -1;
  const int code = e.point_group_code;
  if (code < 1 || code > 10) return;
  const bool gamma90 = gamma_is(e, right_angle(e), 0.5 * e.pi_value * 1.0e-6);
  const bool gamma120 = gamma_is(e, hexagonal_angle(e), 2.0 * e.pi_value * 1.0e-6 / 3.0);

  // The group is not the data's: its symmetry is searched instead.
  auto search = [&] {
    engine_print("Re-evaluating diffraction symmetry");
    e.max_symmetry_deviation = 0.0;
    e.point_group_code = GET_SYM(e, ok);
    if (!ok) {
      engine_print("ERROR in CHK_SYM");
      return;
    }
    engine_print("Diffraction point symmetry is found to be '" + std::string(detail::point_group_text(e)) + "'");
    print_tolerance(e.symmetry_tolerance, "  ");
  };

  // The cell contradicts the group: report it and search the group instead.
  auto re_evaluate = [&](bool lengths) {
    const std::string symbol(detail::point_group_text(e));
    if (lengths) {
      print_formatted("(A,F0.4,A,F0.4,A)", "The cell a and b dimensions, ", e.cell_a, " Angstroms by ", e.cell_b,
                      " Angstroms,");
      engine_print("   are inconsistent with point group symmetry '" + symbol + "'");
    } else {
      print_formatted("(A,F8.3,A)", "The cell angle of", e.cell_gamma * e.rad_to_deg, " degrees,");
      engine_print(" is inconsistent with point group symmetry '" + symbol + "'");
    }
    search();
  };

  if (code == 4 && !gamma90) return re_evaluate(false);
  if (code >= 5) {
    if (!a_equals_b(e)) return re_evaluate(true);
    const bool square = code == 7 || code == 8;
    if (square ? !gamma90 : !gamma120) return re_evaluate(false);
  }

  // Each test starts from a zero deviation and keeps whether it passed and
  // the deviation it measured.
  struct Measured {
    bool passed = false;
    double deviation = 0.0;
  };
  bool failed = false;
  auto measure = [&](bool rotation, int which) {
    Measured m;
    if (failed) return m;
    e.max_symmetry_deviation = 0.0;
    m.passed = rotation ? TST_ROT(e, which, seed, ok) : TST_MIR(e, which, seed, ok);
    if (!ok) {
      failed = true;
      return m;
    }
    m.deviation = e.max_symmetry_deviation;
    if (!rotation && which == 1) e.h_mirror = m.passed;
    if (!rotation && which == 2) e.k_mirror = m.passed;
    return m;
  };
  // The operations the group holds must all pass; of two mirrors either
  // one stands for the group's (the one that passed, or the closer).
  std::vector<Measured> required;
  auto either = [](const Measured& a, const Measured& b) {
    if (a.passed != b.passed) return a.passed ? a : b;
    return a.deviation <= b.deviation ? a : b;
  };
  switch (code) {
    case 2: required = {measure(true, 2)}; break;
    case 3: {
      const Measured h = measure(false, 1);
      const Measured k = measure(false, 2);
      required = {either(h, k)};
      break;
    }
    case 4: required = {measure(true, 2), measure(false, 1), measure(false, 2)}; break;
    case 5:
    case 6: {
      const Measured triad = measure(true, 3);
      const Measured m1 = measure(false, 1);
      const Measured m3 = measure(false, 3);
      required = {triad};
      if (code == 6) required.push_back(either(m1, m3));
      break;
    }
    case 7: required = {measure(true, 4)}; break;
    case 8: {
      const Measured tetrad = measure(true, 4);
      const Measured m1 = measure(false, 1);
      required = {tetrad, m1.passed ? m1 : either(m1, measure(false, 3))};
      break;
    }
    case 9: required = {measure(true, 2), measure(true, 3)}; break;
    case 10: {
      const Measured diad = measure(true, 2);
      const Measured triad = measure(true, 3);
      const Measured m1 = measure(false, 1);
      required = {diad, triad, m1.passed ? m1 : either(m1, measure(false, 3))};
      break;
    }
    default: break;
  }
  if (failed) {
    engine_print("ERROR in CHK_SYM");
    return;
  }
  double largest = 0.0;
  bool fits = true;
  for (const Measured& m : required) {
    largest = std::max(largest, m.deviation);
    fits = fits && m.passed;
  }
  e.max_symmetry_deviation = largest;
  // Without test points nothing is measured: the given group is taken.
  if (fits || e.symmetry_test_points <= 0) return print_fit(e);
  // Intensities the group makes equal differ beyond the tolerance: the
  // group is not imposed (its wedge would give another pattern, and twins of
  // one crystal different ones); the symmetry is searched instead.
  engine_print("=> The diffraction data do not fit the point group symmetry '" +
               std::string(detail::point_group_text(e)) + "':");
  engine_print("   intensities it makes equal differ by " + one_part_in(largest) + ", beyond the tolerance of " +
               one_part_in(e.symmetry_tolerance));
  search();
}

void Set_Symmetry_Wedge(Engine_Data& e) {
  struct Wedge {
    std::array<double, 2> edge_1, edge_2;
    double multiplicity, edge_factor;
    bool exclude_upper;
  };
  auto apply = [&](const Wedge& w) {
    e.wedge_edge_1 = w.edge_1;
    e.wedge_edge_2 = w.edge_2;
    e.symmetry_multiplicity = w.multiplicity;
    e.wedge_edge_factor = w.edge_factor;
    e.wedge_exclude_upper = w.exclude_upper;
  };
  const Wedge triclinic{{1, 0}, {1, 0}, 1, 1, true};
  switch (e.point_group_code) {
    case 1:
    case 11: return apply(triclinic);
    case 2: return apply({{1, 0}, {-1, 0}, 2, 1, true});
    case 3:
      if (e.h_mirror && !e.k_mirror) return apply({{1, 0}, {-1, 0}, 2, 0.5, false});
      if (e.k_mirror && !e.h_mirror) return apply({{0, 1}, {0, -1}, 2, 0.5, false});
      engine_print(" => Lamex is confused about vertical mirrors.");
      engine_print(" => To be safe, symmetry is being set to -1");
      e.point_group_code = 1;
      detail::set_point_group_symbol(e, "-1");
      return apply(triclinic);
    case 4: return apply({{1, 0}, {0, 1}, 4, 0.5, false});
    case 5: return apply({{1, 0}, {-1, 1}, 3, 1, true});
    case 6: return apply({{1, 0}, {0, 1}, 6, 0.5, false});
    case 7: return apply({{1, 0}, {0, 1}, 4, 1, true});
    case 8: return apply({{1, 0}, {1, 1}, 8, 0.5, false});
    case 9: return apply({{1, 0}, {0, 1}, 6, 1, true});
    case 10: return apply({{1, 0}, {1, 1}, 12, 0.5, false});
    default: return;
  }
}

}  // namespace tlvr::fendral
