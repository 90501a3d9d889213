// The powder spectrum against independent truth: the Bragg pattern of an
// ordered crystal computed reflection by reflection, the symmetry wedge with
// its multiplicities against every row, intervals of a flat streak computed
// by hand; the grid, the closed stacking loops, the Bragg list and the
// lateral-size spreading.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>  // sscanf
#include <limits>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "engine_test_models.h"
#include "fendral_engine.h"
#include "fendral_engine_internal.h"

using namespace engine_test;

namespace {

constexpr double degree = std::numbers::pi / 180.0;

void set_range(Engine_Data& e, double two_theta_min, double two_theta_max, double two_theta_step) {
  e.two_theta_min = two_theta_min * degree;
  e.two_theta_max = two_theta_max * degree;
  e.theta_step = two_theta_step / 2.0 * degree;
}

double two_theta_of_point(const Engine_Data& e, int i) {
  return 2.0 * (e.two_theta_min / 2.0 + (i - 1) * e.theta_step) / degree;
}

// 2 (1 + cos^2 2 theta) / (sin theta sin 2 theta).
double xray_lp(double theta) {
  const double c = std::cos(2.0 * theta);
  return 2.0 * (1.0 + c * c) / (std::sin(theta) * std::sin(2.0 * theta));
}

// An ordered crystal of one atom per layer at the origin, f = 1, on the
// cell a, b, c, gamma, in the point group of the given code.
std::unique_ptr<Engine_Data> ordered_crystal(double a, double b, double c, double gamma, int point_group) {
  auto e = ordered_model(a, b, c, gamma);
  e->point_group_code = point_group;
  EXPECT_EQ(ready_for_calculation(*e), Preparation_Status::done);
  return e;
}

// The flat streak: one layer, one atom, neutrons of length b, an explicit
// sequence of one layer, only the 00l row (axial).
std::unique_ptr<Engine_Data> flat_axial_model(double b) {
  auto e = flat_model(2.0, 5.0, b);
  e->point_group_code = 11;
  EXPECT_EQ(ready_for_calculation(*e), Preparation_Status::done);
  return e;
}

bool spectrum(Engine_Data& e, std::string* out = nullptr) {
  bool ok = false;
  const std::string text = captured([&] { ok = GETSPC(e, AGLQ16); });
  if (out) *out = text;
  return ok;
}

// l on the 00l row at the Bragg angle theta.
double axial_l(const Engine_Data& e, double theta) {
  return 2.0 * std::sin(theta) / e.wavelength / std::sqrt(e.recip_ll);
}

double window_sum(const Engine_Data& e, double centre, double half_width) {
  double sum = 0.0;
  for (int i = 1; i <= e.spectrum_point_count; ++i)
    if (std::abs(two_theta_of_point(e, i) - centre) < half_width) sum += e.raw_spectrum[static_cast<std::size_t>(i - 1)];
  return sum;
}

// The profile table of the lateral size at y, interpolated between its
// entries.
double lateral_profile(const Engine_Data& e, double y) {
  auto entry = [&](int i) { return e.lateral_profile_table[static_cast<std::size_t>(i + 100)]; };
  const int i = static_cast<int>(y);
  return i >= 100 ? entry(100) : entry(i) + (y - i) * (entry(i + 1) - entry(i));
}

// The spreading of one contribution as its definition reads: every weight
// one by one, the normalising sums included, however many there are.
std::vector<double> spread_term_by_term(const Engine_Data& e, int h, int k, double l0, double l1, double intensity,
                                        int p, int count) {
  std::vector<double> out(static_cast<std::size_t>(count), 0.0);
  auto put = [&](long i, double v) {
    if (i >= 1 && i <= count) out[static_cast<std::size_t>(i - 1)] += v;
  };
  const double step = e.theta_step, lm = (l0 + l1) / 2.0;
  if (h != 0 || k != 0 || intensity <= 10.0 * e.intensity_threshold) {
    const double q2 = e.recip_hh * h * h + e.recip_kk * k * k + e.recip_hk * h * k + e.recip_ll * lm * lm;
    const double w = e.lateral_width_constant / std::sqrt(q2);
    const double x = w > 0.0 ? step / (w * e.lateral_profile_width) : 201.0;
    double sum = 1.0;
    for (long n = 1; n * x < 100.0; ++n) sum += 2.0 * lateral_profile(e, n * x);
    put(p, intensity / sum);
    for (long n = 1; n * x < 100.0; ++n) {
      put(p + n, intensity / sum * lateral_profile(e, n * x));
      put(p - n, intensity / sum * lateral_profile(e, n * x));
    }
    return out;
  }
  const double r = std::min(e.lateral_width_a / e.lateral_width_b, e.lateral_width_b / e.lateral_width_a);
  const double t = 2.0 * lm * step;
  const double q = e.wavelength * e.cell_c * e.lateral_origin_term * e.lateral_origin_term;
  auto weight = [&](long n) {
    const double g = 1.0 / ((t / q) * n + 1.0);
    return g * ((1.0 - r) * g * std::sqrt(static_cast<double>(n)) + r);
  };
  double sum = 0.0;
  long last = 0;
  for (long n = 1;; ++n) {
    sum += weight(n);
    last = n;
    if (weight(n) < 1.0e-5) break;
  }
  for (long n = 1; n <= last; ++n) put(p + n - 1, intensity * weight(n) / sum);
  return out;
}

}  // namespace

TEST(PowderSpectrum, OrderedCrystalGivesItsBraggPattern) {
  // Along every row the intensity of the ordered crystal integrates to |F|^2 = 1
  // per reflection; each Friedel pair enters the spectrum once.
  auto e = ordered_crystal(3.0, 3.0, 4.0, 90, 1);
  set_range(*e, 10.0, 60.0, 0.01);
  ASSERT_TRUE(spectrum(*e));
  std::map<int, int> reflections;  // 144 / d^2 -> count
  for (int h = -5; h <= 5; ++h)
    for (int k = -5; k <= 5; ++k)
      for (int l = -5; l <= 5; ++l)
        if (h != 0 || k != 0 || l != 0) ++reflections[16 * (h * h + k * k) + 9 * l * l];
  std::vector<double> angles;
  for (const auto& [key, count] : reflections) angles.push_back(2.0 * std::asin(e->wavelength / 2.0 * std::sqrt(key / 144.0)) / degree);
  int checked = 0;
  for (const auto& [key, count] : reflections) {
    const double theta = std::asin(e->wavelength / 2.0 * std::sqrt(key / 144.0));
    const double two_theta = 2.0 * theta / degree;
    if (!(two_theta >= 12.0 && two_theta <= 58.0)) continue;  // also past 180 degrees
    const bool isolated = std::none_of(angles.begin(), angles.end(), [&](double a) {
      return a != two_theta && std::abs(a - two_theta) < 1.0;
    });
    if (!isolated) continue;
    const double expected = count / 2.0 * xray_lp(theta);
    EXPECT_NEAR(window_sum(*e, two_theta, 0.4), expected, 0.01 * expected) << "2theta " << two_theta;
    ++checked;
  }
  EXPECT_GE(checked, 5);

  // Each integral position met along a row is listed once, with its angle.
  EXPECT_EQ(e->bragg_count, static_cast<int>(e->bragg_hkl.size()));
  std::set<std::array<int, 3>> listed(e->bragg_hkl.begin(), e->bragg_hkl.end());
  EXPECT_EQ(listed.size(), e->bragg_hkl.size());
  for (std::size_t n = 0; n < e->bragg_hkl.size(); ++n) {
    const auto& [h, k, l] = e->bragg_hkl[n];
    const double q2 = (h * h + k * k) / 9.0 + l * l / 16.0;
    EXPECT_NEAR(e->bragg_two_theta[n], 2.0 * std::asin(e->wavelength / 2.0 * std::sqrt(q2)) / degree, 1e-4);
  }
  for (int h = -3; h <= 3; ++h)
    for (int k = -3; k <= 3; ++k)
      for (int l = 1; l <= 3; ++l) {
        const double two_theta = 2.0 * std::asin(e->wavelength / 2.0 * std::sqrt((h * h + k * k) / 9.0 + l * l / 16.0)) / degree;
        if (two_theta > 10.5 && two_theta < 59.5) {
          EXPECT_TRUE(listed.count({h, k, l})) << h << " " << k << " " << l;
        }
      }
}

TEST(PowderSpectrum, SymmetryWedgeWithItsMultiplicitiesEqualsEveryRow) {
  struct Case {
    double a, b, gamma;
    int point_group;
  };
  for (const Case& c : {Case{3.0, 3.0, 90, 8}, Case{3.0, 3.0, 90, 7}, Case{3.0, 3.4, 90, 4}, Case{3.0, 3.4, 90, 2},
                        Case{2.6, 2.6, 120, 10}, Case{2.6, 2.6, 120, 9}, Case{2.6, 2.6, 120, 6}, Case{2.6, 2.6, 120, 5}}) {
    auto all_rows = ordered_crystal(c.a, c.b, 4.0, c.gamma, 1);
    auto wedge = ordered_crystal(c.a, c.b, 4.0, c.gamma, c.point_group);
    ASSERT_EQ(wedge->point_group_code, c.point_group);
    for (Engine_Data* e : {all_rows.get(), wedge.get()}) {
      set_range(*e, 10.0, 50.0, 0.02);
      ASSERT_TRUE(spectrum(*e));
    }
    const double peak = *std::max_element(all_rows->raw_spectrum.begin(), all_rows->raw_spectrum.end());
    for (int i = 1; i <= all_rows->spectrum_point_count; ++i)
      ASSERT_NEAR(wedge->raw_spectrum[static_cast<std::size_t>(i - 1)], all_rows->raw_spectrum[static_cast<std::size_t>(i - 1)],
                  1e-9 * peak)
          << "code " << c.point_group << " at 2theta " << two_theta_of_point(*wedge, i);
  }
}

TEST(PowderSpectrum, AxialCodeComputesOnlyTheOriginRow) {
  auto e = ordered_crystal(3.0, 3.0, 4.0, 90, 11);
  set_range(*e, 10.0, 60.0, 0.02);
  ASSERT_TRUE(spectrum(*e));
  ASSERT_FALSE(e->bragg_hkl.empty());
  for (const auto& hkl : e->bragg_hkl) EXPECT_TRUE(hkl[0] == 0 && hkl[1] == 0) << hkl[0] << " " << hkl[1];
  // The 00l peaks alone, without a multiplicity: (001) and (002).
  for (int l : {1, 2}) {
    const double theta = std::asin(e->wavelength / 2.0 * l / 4.0);
    EXPECT_NEAR(window_sum(*e, 2.0 * theta / degree, 0.4), xray_lp(theta), 0.01 * xray_lp(theta)) << l;
  }
}

TEST(PowderSpectrum, OriginRowStartsOneStepFromTheDirectBeam) {
  const double b = 0.6;
  auto e = flat_axial_model(b);
  set_range(*e, 0.0, 30.0, 0.05);
  ASSERT_TRUE(spectrum(*e));
  const double step = e->theta_step;
  EXPECT_EQ(e->raw_spectrum[0], 0.0) << "the direct beam never enters";
  // Point 2 holds the first interval, theta from one step to two.
  const double expected = b * b * (axial_l(*e, 2 * step) - axial_l(*e, step)) * 2.0 /
                          (std::sin(1.5 * step) * std::sin(3.0 * step));
  EXPECT_NEAR(e->raw_spectrum[1], expected, 1e-10 * expected);
}

TEST(PowderSpectrum, LastShortIntervalLandsInTheNextPoint) {
  const double b = 0.6;
  auto e = flat_axial_model(b);
  set_range(*e, 10.0, 20.013, 0.01);
  ASSERT_TRUE(spectrum(*e));
  const int n = e->spectrum_point_count;
  ASSERT_EQ(n, 1002);
  const double theta_max = e->two_theta_max / 2.0;
  const double theta_last = e->two_theta_min / 2.0 + (n - 1) * e->theta_step;
  const double width = theta_max - theta_last;
  ASSERT_GT(width, 0.0);
  ASSERT_LT(width, e->theta_step);
  const double theta_c = theta_last + width / 2.0;
  const double expected = b * b * (axial_l(*e, theta_max) - axial_l(*e, theta_last)) * 2.0 /
                          (std::sin(theta_c) * std::sin(2.0 * theta_c));
  EXPECT_NEAR(e->raw_spectrum[static_cast<std::size_t>(n - 1)], expected, 1e-10 * expected);
}

TEST(PowderSpectrum, TooFineAStepIsEnlargedToTheLargestGrid) {
  // A range that would need 250000 points; the calculation then stops at the
  // zero-height stacking loop, so that only the grid is looked at.
  auto e = flat_axial_model(1.0);
  e->two_theta_min = 0.0;
  e->two_theta_max = 25.0 * degree;
  e->theta_step = (e->two_theta_max / 2.0) / 249999.0;
  e->transition_vector(1, 1) = {0, 0, 0};
  std::string out;
  EXPECT_FALSE(spectrum(*e, &out));
  EXPECT_EQ(e->spectrum_point_count, max_spectrum_points);
  EXPECT_DOUBLE_EQ(e->theta_step, (e->two_theta_max / 2.0) / 200000.0);
  EXPECT_EQ(out.substr(0, out.find("L_STEP")), "\nd_theta is too small and has been adjusted to  0.12500E-03\n");
}

TEST(PowderSpectrum, ClosedStackingLoopsOfZeroHeightAreRefused) {
  struct Case {
    const char* name;
    int types;
    std::vector<std::array<double, 3>> transitions;  // from, to, Rz
    std::string lines;
  };
  const std::vector<Case> cases = {
      {"self transition", 1, {{1, 1, 0.0}},
       "L_STEP: Non-physical z-component of stacking vector.\nRz( 1, 1) = 0.0\n"},
      {"two-layer loop", 2, {{1, 2, 0.5}, {2, 1, -0.5}},
       "L_STEP:Non-physical z-components of stacking vectors\nRz( 1, 2) + Rz( 2, 1) = 0.0\n"},
      {"three-layer loop", 3, {{1, 2, 0.5}, {2, 3, 0.5}, {3, 1, -1.0}},
       "L_STEP:Non-physical z-components of stacking vectors\nRz( 1, 2) + Rz( 2, 3) + Rz( 3, 1) = 0.0\n"},
  };
  for (const Case& c : cases) {
    auto e = model(c.types, 3.0, 3.0, 4.0, 90);
    for (int t = 1; t <= c.types; ++t) set_atoms(*e, t, {{"O", 0, 0, 0}});
    for (const auto& t : c.transitions)
      set_transition(*e, static_cast<int>(t[0]), static_cast<int>(t[1]), 1.0, {0, 0, t[2]});
    constant_scatterer(*e, 1.0);
    prepare_basics(*e);
    ASSERT_EQ(prepared(*e), Preparation_Status::done) << c.name;
    set_range(*e, 10.0, 40.0, 0.05);
    std::fill(e->raw_spectrum.begin(), e->raw_spectrum.end(), 1.0);
    std::string out;
    EXPECT_FALSE(spectrum(*e, &out)) << c.name;
    EXPECT_EQ(out, c.lines) << c.name;
    EXPECT_TRUE(std::all_of(e->raw_spectrum.begin(), e->raw_spectrum.end(), [](double x) { return x == 0.0; }))
        << c.name << ": cleared, no intensity";
  }
}

TEST(PowderSpectrum, SpacingOfSharpSpotsFromTheClosedLoops) {
  struct Case {
    const char* name;
    int types;
    std::vector<std::array<double, 3>> transitions;  // from, to, Rz
    double spacing;
  };
  const std::vector<Case> cases = {
      {"commensurate self loops", 2, {{1, 1, 1.0}, {2, 2, 2.0}, {1, 2, 0.3}, {2, 1, 0.7}}, 0.5},
      {"incommensurate self loops", 2, {{1, 1, 1.0}, {2, 2, 1.5}}, 0.0},
      {"one three-layer cycle", 3, {{1, 2, 1.0 / 3}, {2, 3, 1.0 / 3}, {3, 1, 1.0 / 3}}, 1.0},
      {"no closed loop of four layers or less", 5, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 1, 1}}, 0.0},
  };
  for (const Case& c : cases) {
    auto e = model(c.types, 3.0, 3.0, 4.0, 90);
    for (const auto& t : c.transitions)
      set_transition(*e, static_cast<int>(t[0]), static_cast<int>(t[1]), 0.5, {0, 0, t[2]});
    prepare_basics(*e);
    for (int i = 1; i <= c.types; ++i)
      for (int j = 1; j <= c.types; ++j) e->transition_exists(j, i) = e->transition_prob(j, i) > 0.0;
    bool ok = true;
    EXPECT_NEAR(L_STEP(*e, ok), c.spacing, 1e-12) << c.name;
    EXPECT_TRUE(ok);
    EXPECT_EQ(e->sharp_spots_possible, c.spacing != 0.0) << c.name;
  }
}

TEST(PowderSpectrum, BraggPositionsAreListedOnce) {
  auto e = ordered_crystal(3.0, 3.0, 4.0, 90, 1);
  e->bragg_hkl.clear();
  e->bragg_listed.clear();
  for (double l : {1.004, 0.996, 1.0, 1.02, 2.0099, 1.9})  // 1.004 and 0.996 are the same position
    Record_Bragg_Position(*e, 1, 0, l);
  ASSERT_EQ(e->bragg_count, 2);
  EXPECT_EQ(e->bragg_hkl[0], (std::array<int, 3>{1, 0, 1}));
  EXPECT_EQ(e->bragg_hkl[1], (std::array<int, 3>{1, 0, 2}));
  EXPECT_NEAR(e->bragg_two_theta[1], 2.0 * std::asin(e->wavelength / 2.0 * std::sqrt(1.0 / 9 + 4.0 / 16)) / degree, 1e-4);
}

TEST(PowderSpectrum, FiniteLateralSizeSpreadsAPeakAndKeepsItsIntegral) {
  auto sharp = ordered_crystal(3.0, 3.0, 4.0, 90, 1);
  auto spread = ordered_crystal(3.0, 3.0, 4.0, 90, 1);
  spread->finite_lateral_size = true;
  spread->lateral_width_a = spread->lateral_width_b = 1000.0;
  ASSERT_EQ(ready_for_calculation(*spread), Preparation_Status::done);
  for (Engine_Data* e : {sharp.get(), spread.get()}) {
    set_range(*e, 20.0, 50.0, 0.01);
    ASSERT_TRUE(spectrum(*e));
  }
  // The (101) group, well away from its neighbours.
  const double two_theta = 2.0 * std::asin(sharp->wavelength / 2.0 * std::sqrt(1.0 / 9 + 1.0 / 16)) / degree;
  const double kept = window_sum(*sharp, two_theta, 0.8);
  EXPECT_NEAR(window_sum(*spread, two_theta, 0.8), kept, 0.01 * kept);
  auto highest = [&](const Engine_Data& e) {
    double top = 0.0;
    for (int i = 1; i <= e.spectrum_point_count; ++i)
      if (std::abs(two_theta_of_point(e, i) - two_theta) < 0.8) top = std::max(top, e.raw_spectrum[static_cast<std::size_t>(i - 1)]);
    return top;
  };
  EXPECT_LT(highest(*spread), 0.6 * highest(*sharp));
  // A strong contribution of the origin row spreads toward higher angles only,
  // with its whole value while the weights fit into the spectrum.
  std::fill(spread->raw_spectrum.begin(), spread->raw_spectrum.end(), 0.0);
  const int p = 100, count = max_spectrum_points;
  const double strong = 1.0e6 * (1.0 + spread->intensity_threshold);
  Lateral_Size_Spread(*spread, 0, 0, 1.99, 2.01, strong, p, count);
  double below = 0.0, total = 0.0;
  for (int i = 1; i <= count; ++i) {
    const double v = spread->raw_spectrum[static_cast<std::size_t>(i - 1)];
    (i < p ? below : total) += v;
  }
  EXPECT_EQ(below, 0.0);
  EXPECT_NEAR(total, strong, 1e-9 * strong);
  EXPECT_GT(spread->raw_spectrum[p - 1], spread->raw_spectrum[p]);
  EXPECT_GT(spread->raw_spectrum[p], 0.0);
}

// The spreading by a finite lateral size sums its weights in closed form
// where they are many; it places on every point what the weights summed one
// by one give, for layers from 1000 to 1 angstrom wide (up to ten million
// weights a contribution), weights that run past either end of the
// spectrum, and both spreadings: the symmetric one of the rows and the
// one-sided one of a strong contribution of the origin row.
TEST(PowderSpectrum, LateralSpreadPlacesWhatItsWeightsSummedOneByOneGive) {
  struct Case {
    const char* name;
    double width_a, width_b;
    int h, k;
    double l0;
    bool strong;
    int p;
  };
  const Case cases[] = {
      {"1000 A: a few weights", 1000, 1000, 1, 0, 0.5, false, 1500},
      {"50 A: weights past the low end", 50, 50, 1, 1, 1.0, false, 40},
      {"1 A: twenty thousand weights past both ends", 1, 1, 2, 1, 0.2, false, 2000},
      {"1 A by 30 A", 1, 30, 0, 1, 0.7, false, 1200},
      {"weak origin row: no spread", 1, 1, 0, 0, 0.3, false, 700},
      {"origin row, 50 A: nine million weights", 50, 50, 0, 0, 0.3, true, 50},
      {"origin row, 50 by 100 A: past the high end", 50, 100, 0, 0, 1.0, true, 2900},
      {"origin row, 1000 by 300 A", 1000, 300, 0, 0, 2.0, true, 10},
      {"origin row, 20 A: thirty-five million weights", 20, 20, 0, 0, 0.5, true, 3000},
  };
  const int count = 3001;
  for (const Case& c : cases) {
    auto e = ordered_model(3.0, 3.0, 4.0, 90);
    e->point_group_code = 1;
    e->finite_lateral_size = true;
    e->lateral_width_a = c.width_a;
    e->lateral_width_b = c.width_b;
    ASSERT_EQ(ready_for_calculation(*e), Preparation_Status::done) << c.name;
    set_range(*e, 20.0, 50.0, 0.01);
    e->lateral_width_constant =
        e->wavelength / 4.0 *
        std::sqrt(e->recip_kk * std::pow(c.k / c.width_b, 2) + e->recip_hh * std::pow(c.h / c.width_a, 2));
    const double intensity = c.strong ? 1.0e6 * (1.0 + e->intensity_threshold) : 5.0 * e->intensity_threshold;
    const double l1 = c.l0 + 0.01;
    const std::vector<double> expected = spread_term_by_term(*e, c.h, c.k, c.l0, l1, intensity, c.p, count);
    std::fill(e->raw_spectrum.begin(), e->raw_spectrum.end(), 0.0);
    Lateral_Size_Spread(*e, c.h, c.k, c.l0, l1, intensity, c.p, count);
    const double top = *std::max_element(expected.begin(), expected.end());
    ASSERT_GT(top, 0.0) << c.name;
    for (int i = 1; i <= count; ++i)
      ASSERT_NEAR(e->raw_spectrum[static_cast<std::size_t>(i - 1)], expected[static_cast<std::size_t>(i - 1)],
                  1e-10 * top)
          << c.name << ", point " << i;
    EXPECT_EQ(e->raw_spectrum[count], 0.0) << c.name;
  }
}

// The weights of the origin row's spreading as functions of a real count:
// their slope and their primitive (which sums them in closed form) against
// central differences, over spreads per point from 1e-9 to 7, width ratios
// 0 to 1 and counts from 1.5 to 1e11, both sides of the point where the
// primitive turns to its series.
TEST(PowderSpectrum, OriginSpreadWeightsSlopeAndPrimitiveAgreeWithCentralDifferences) {
  for (const double a : {1.0e-9, 1.0e-5, 3.0e-3, 0.4, 7.0})
    for (const double r : {0.0, 0.37, 1.0})
      for (const double n : {1.5, 30.0, 1.0e3, 1.0e6, 1.0e11, 0.01 / a}) {
        if (n < 1.5) continue;
        tlvr::fendral::detail::Origin_Spread_Weights g;
        g.a = a;
        g.r = r;
        const double h = 1.0e-4 * n;
        const double scale = g.at(n);
        // The difference of two primitives also carries their rounding.
        const double rounding = 4.0 * std::numeric_limits<double>::epsilon() * std::abs(g.primitive(n)) / h;
        EXPECT_NEAR((g.primitive(n + h) - g.primitive(n - h)) / (2.0 * h), g.at(n), 1e-7 * scale + rounding)
            << "a " << a << " r " << r << " n " << n;
        EXPECT_NEAR((g.at(n + h) - g.at(n - h)) / (2.0 * h), g.slope(n), 1e-6 * scale / n)
            << "a " << a << " r " << r << " n " << n;
      }
}

// A spectrum that takes longer than its delay reports its progress at each
// tenth of its rows; with the program's delay a short one reports nothing.
TEST(PowderSpectrum, ALongSpectrumReportsItsProgressByTenthsOfItsRows) {
  auto e = ordered_crystal(3.0, 3.0, 4.0, 90, 1);
  set_range(*e, 20.0, 90.0, 0.05);
  std::string text;
  ASSERT_TRUE(spectrum(*e, &text));
  EXPECT_EQ(text.find("Powder pattern"), std::string::npos) << text;
  e->progress_after_seconds = 0.0;
  ASSERT_TRUE(spectrum(*e, &text));
  std::vector<std::string> progress;
  for (const std::string& line : lines_of(text))
    if (line.find("Powder pattern") != std::string::npos) progress.push_back(line);
  ASSERT_EQ(progress.size(), 10u) << text;
  // Tenth j is reported at the first row that completes it.
  int rows = 0;
  ASSERT_EQ(std::sscanf(progress.back().c_str(), " => Powder pattern:100 %% of the reciprocal rows done (%d", &rows), 1);
  for (int j = 1; j <= 10; ++j) {
    const int done = (rows * j + 9) / 10;
    EXPECT_EQ(progress[static_cast<std::size_t>(j - 1)],
              tlvr::fortran_io::fmt("(A,I3,A,I0,A,I0,A)", " => Powder pattern:", 10 * j,
                                    " % of the reciprocal rows done (", done, " of ", rows, ")"));
  }
}
