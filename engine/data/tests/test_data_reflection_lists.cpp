// Reflection lists: the packed code against its decoder over every phase,
// wavelength and index; the sort against a stable sort with every
// per-reflection array following the permutation; the intensity correction
// and the Lorentz-polarisation factor against hand values; the cylinder
// transmission against an independent quadrature of its integral.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

#include "tlvr_engine_data.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_one_based.h"

namespace {

using namespace tlvr::engine;
using test_support::Engine_Test_State;
using tlvr::at1;

constexpr double deg = 3.14159265358979323846 / 180.0;

TEST(ReflectionCode, RoundTripsEveryPhaseWavelengthAndIndex) {
  for (int ph = 1; ph <= 16; ++ph)
    for (int j = 1; j <= 2; ++j)
      for (int i = -127; i <= 127; ++i) {
        const std::array<int, 3> hkl = {i, -i / 2, (i * 7) % 128};
        const std::optional<int> code = Pack_Reflection_Code(ph, j, hkl);
        ASSERT_TRUE(code.has_value());
        EXPECT_EQ(*code < 0, ph > 8);
        const Reflection_Code back = Unpack_Reflection_Code(*code);
        ASSERT_EQ(back, (Reflection_Code{ph, j, hkl})) << ph << " " << j << " " << i;
      }
  // Phase 9 carries phase 1's bits with the other sign; l is the low byte.
  EXPECT_EQ(*Pack_Reflection_Code(9, 1, {1, 2, 3}), -*Pack_Reflection_Code(1, 1, {1, 2, 3}));
  EXPECT_EQ(*Pack_Reflection_Code(1, 1, {0, 0, 1}) - *Pack_Reflection_Code(1, 1, {0, 0, 0}), 1);
  EXPECT_EQ(*Pack_Reflection_Code(1, 2, {0, 0, 0}), (1 << 27) + 2 * (1 << 24) + 128 * 65536 + 128 * 256 + 128);
  for (const std::array<int, 3> hkl : {std::array<int, 3>{128, 0, 0}, {0, -128, 0}, {0, 0, 200}})
    EXPECT_FALSE(Pack_Reflection_Code(1, 1, hkl).has_value());
  EXPECT_FALSE(Pack_Reflection_Code(17, 1, {0, 0, 0}).has_value());
  EXPECT_FALSE(Pack_Reflection_Code(1, 3, {0, 0, 0}).has_value());
}

class SortState {
 public:
  SortState(int rows, int phases) {
    Deallocate_Engine_Arrays();
    Dimension_Limits = Dimension_Limits_Type{1, 10, rows, 10, 10};
    Allocate_Engine_Arrays();
    Run_Flags.Nph = phases;
  }
  ~SortState() { Deallocate_Engine_Arrays(); }
};

// Every per-reflection column of entry r of pattern 1 set from the value v.
void mark(int r, int v) {
  Reflection_Arrays_Type& R = Reflection_Arrays;
  const float f = static_cast<float>(v);
  R.SPEC_REF(r, 1) = v % 2 == 1;
  R.IREFS(r, 1) = v;
  R.extraSXinfo(r, 1) = std::to_string(v);
  R.MLT(r, 1) = v + 1;
  R.ICOD(r, 1) = v + 2;
  R.IHKL(r, 1) = v + 3;
  R.Code_ph(r, 1) = static_cast<std::int8_t>(v % 100);
  for (auto* a : {&R.FF, &R.FHASEN, &R.Shift_Coefficient, &R.HALFL, &R.HALFG, &R.GAM, &R.GGI, &R.CCI, &R.ALFI,
                  &R.BETI, &R.SL_I, &R.DL_I, &R.ASFA, &R.BSFA, &R.FOBS, &R.SIGM, &R.CORR})
    (*a)(r, 1) = f + 0.25f;
  for (int c = 1; c <= 6; ++c)
    if (c != 2) R.REFS(r, c, 1) = f * 10.0f + static_cast<float>(c);
}

// Entry r holds exactly what mark(., v) wrote, key aside.
void expect_marked(int r, int v) {
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  const float f = static_cast<float>(v) + 0.25f;
  EXPECT_EQ(R.SPEC_REF(r, 1), v % 2 == 1);
  EXPECT_EQ(R.IREFS(r, 1), v);
  EXPECT_EQ(R.extraSXinfo(r, 1), std::to_string(v));
  EXPECT_EQ(R.MLT(r, 1), v + 1);
  EXPECT_EQ(R.ICOD(r, 1), v + 2);
  EXPECT_EQ(R.IHKL(r, 1), v + 3);
  EXPECT_EQ(R.Code_ph(r, 1), static_cast<std::int8_t>(v % 100));
  for (auto* a : {&R.FF, &R.FHASEN, &R.Shift_Coefficient, &R.HALFL, &R.HALFG, &R.GAM, &R.GGI, &R.CCI, &R.ALFI,
                  &R.BETI, &R.SL_I, &R.DL_I, &R.ASFA, &R.BSFA, &R.FOBS, &R.SIGM, &R.CORR})
    EXPECT_EQ((*a)(r, 1), f);
  for (int c = 1; c <= 6; ++c)
    if (c != 2) {
      EXPECT_EQ(R.REFS(r, c, 1), static_cast<float>(v) * 10.0f + static_cast<float>(c));
    }
}

TEST(SortReflections, EqualsAStableSortAndCarriesEveryArray) {
  Engine_Test_State state;
  SortState arrays(40, 2);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Phase 1: 7 entries, phase 2: 5 entries, with ties and a key that is not a number.
  const std::vector<float> keys = {30, 10, 20, 10, nan, 5, 20, /* phase 2 */ 12, 3, 12, 40, 1};
  Phase_Reflection_Count(1, 1) = 7;
  Phase_Reflection_Count(2, 1) = 5;
  for (int r = 1; r <= 12; ++r) {
    mark(r, r);
    Reflection_Arrays.REFS(r, 2, 1) = keys[static_cast<std::size_t>(r - 1)];
  }
  const auto stable_order = [&](int first, int count) {
    std::vector<int> order(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), first);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      const float x = keys[static_cast<std::size_t>(a - 1)], y = keys[static_cast<std::size_t>(b - 1)];
      return !std::isnan(x) && (std::isnan(y) || x < y);
    });
    return order;
  };

  // Phase 2 alone: phase 1 untouched.
  Sort_Reflections(1, 40, 2);
  std::vector<int> expected(12);
  std::iota(expected.begin(), expected.begin() + 7, 1);
  const std::vector<int> second = stable_order(8, 5);
  std::copy(second.begin(), second.end(), expected.begin() + 7);
  for (int r = 1; r <= 12; ++r) expect_marked(r, expected[static_cast<std::size_t>(r - 1)]);

  // All phases together: one interleaved list; the original marks follow.
  Sort_Reflections(1, 40, 1000);
  const std::vector<int> all = stable_order(1, 12);
  for (int r = 1; r <= 12; ++r) expect_marked(r, all[static_cast<std::size_t>(r - 1)]);
  EXPECT_TRUE(std::isnan(Reflection_Arrays.REFS(12, 2, 1)));

  // A sorted list, nmax 0 and an empty phase leave everything as it is (the
  // last key made a number so that the arrays compare equal).
  Reflection_Arrays.REFS(12, 2, 1) = 999.0f;
  const Reflection_Arrays_Type before = Reflection_Arrays;
  Sort_Reflections(1, 40, 1000);
  Phase_Reflection_Count(2, 1) = 0;
  Sort_Reflections(1, 40, 2);
  Reflection_Arrays.REFS(1, 2, 1) = 100.0f;
  Sort_Reflections(1, 0, 1);
  Reflection_Arrays.REFS(1, 2, 1) = before.REFS(1, 2, 1);
  EXPECT_TRUE(Reflection_Arrays == before);
}

struct CorrectionCase {
  int cor, mode, count;
  std::vector<float> x, y;
  float at, expected;
};

TEST(IntensityCorrection, TableAndPolynomial) {
  Engine_Test_State state;
  const std::vector<CorrectionCase> cases = {
      {0, 1, 0, {}, {}, 1234.0f, 1.0f},                        // reset table: unchanged
      {1, 1, 2, {1000, 2000}, {1.0f, 3.0f}, 1500.0f, 2.0f},    // interpolation
      {1, 1, 2, {1000, 2000}, {1.0f, 3.0f}, 500.0f, 0.0f},     // first interval extrapolated
      {1, 1, 2, {1000, 2000}, {1.0f, 3.0f}, 2500.0f, 4.0f},    // last interval extrapolated
      {1, 1, 3, {1000, 2000, 2000}, {1.0f, 3.0f, 9.0f}, 2500.0f, 3.0f},  // zero-width interval: no division
      {2, 1, 2, {}, {1.0f, 0.001f}, 1000.0f, 2.0f},            // polynomial
      {2, 2, 2, {}, {1.0f, 0.001f}, 1000.0f, 1.0f},            // coefficients for the observed data
  };
  for (const CorrectionCase& c : cases) {
    Pattern_Slot(1).Cor = c.cor;
    Intensity_Correction_Table_Type& t = at1(Correction_Tables, 1);
    t = Intensity_Correction_Table_Type{};
    t.Cor_Mode = c.mode;
    t.Cor_Count = c.count;
    std::copy(c.x.begin(), c.x.end(), t.Cor_X.begin());
    std::copy(c.y.begin(), c.y.end(), t.Cor_Y.begin());
    EXPECT_NEAR(Intensity_Correction(1, c.at), c.expected, 1e-5) << c.cor << " " << c.at;
  }
  Pattern_Slot(1).Cor = 0;
  at1(Correction_Tables, 1) = Intensity_Correction_Table_Type{};
  Global_Parameters.Global_Value(9, 1) = 0.5f;
  EXPECT_FLOAT_EQ(Tof_Intensity_Factor(1, 2.0f, 5000.0f), 4.0f);
}

// sin^2, sin and cos of theta for 2theta in degrees.
struct Angles {
  float s2, s, c;
};
Angles angles(double two_theta) {
  const double t = 0.5 * two_theta * deg;
  return {static_cast<float>(std::sin(t) * std::sin(t)), static_cast<float>(std::sin(t)), static_cast<float>(std::cos(t))};
}

TEST(LpAbsorptionFactor, HandValuesOfTheGeometries) {
  Engine_Test_State state;
  Pattern_Flags_Type& f = Pattern_Slot(1);
  f.Job = 0;
  f.Ilo = 0;
  f.Cthm = 0.8f;
  f.MuR = {0.0f, 0.0f};
  for (double tt : {10.0, 45.0, 120.0}) {
    const Angles a = angles(tt);
    const float c2 = std::cos(tt * deg) * std::cos(tt * deg);
    const float plain = (1.0f + 0.8f * c2) / (2.0f * a.s2 * a.c);
    f.Sent0 = 0.0f;
    EXPECT_NEAR(Lp_Absorption_Factor(1, 1, a.s2, a.s, a.c, tt, 1), plain, 1e-5 * plain) << tt;
    // Beam wider than the sample below 2theta = 20 degrees.
    f.Sent0 = 20.0f;
    const float footprint = tt < 20.0 ? std::sin(0.5 * tt * deg) / std::sin(10.0 * deg) : 1.0;
    EXPECT_NEAR(Lp_Absorption_Factor(1, 1, a.s2, a.s, a.c, tt, 1), plain * footprint, 1e-5 * plain) << tt;
  }
  EXPECT_NEAR(std::sin(5.0 * deg) / std::sin(10.0 * deg), 0.50190, 1e-5);
  f.Sent0 = 0.0f;
  // Profile already corrected: 1, or the beam-polarisation term with Ins 4.
  const Angles a = angles(60.0);
  f.Ilo = -1;
  EXPECT_FLOAT_EQ(Lp_Absorption_Factor(1, 1, a.s2, a.s, a.c, 60.0f, 1), 1.0f);
  f.Ins = 4;
  f.Rpolarz = 0.3f;
  EXPECT_NEAR(Lp_Absorption_Factor(1, 1, a.s2, a.s, a.c, 60.0f, 1), 0.7f + 0.3f * 0.25f, 1e-6);
  f.Ins = 0;
  // Neutrons: no polarisation term.
  f.Job = 1;
  f.Ilo = 0;
  EXPECT_NEAR(Lp_Absorption_Factor(1, 1, a.s2, a.s, a.c, 60.0f, 1), 1.0f / (2.0f * a.s2 * a.c), 1e-5);
  // Time of flight 0.5 G9 d^4 times the correction; energy d^2 without it.
  f.Uni = 1;
  Global_Parameters.Global_Value(9, 1) = 1.2f;
  f.Cor = 2;
  at1(Correction_Tables, 1).Cor_Count = 1;
  at1(Correction_Tables, 1).Cor_Y[0] = 3.0f;
  EXPECT_NEAR(Lp_Absorption_Factor(1, 1, 1.5f, 0, 0, 8000.0f, 1), 0.5f * 1.2f * std::pow(1.5f, 4.0f) * 3.0f, 1e-4);
  f.Uni = 2;
  EXPECT_FLOAT_EQ(Lp_Absorption_Factor(1, 1, 1.5f, 0, 0, 20.0f, 1), 2.25f);
  f.Uni = 3;
  EXPECT_FLOAT_EQ(Lp_Absorption_Factor(1, 1, 1.5f, 0, 0, 2.0f, 1), 1.0f);
}

TEST(LpAbsorptionFactor, VanishingDivisorLeavesItsTermOutWithOneWarning) {
  Engine_Test_State state;
  Pattern_Flags_Type& f = Pattern_Slot(1);
  f.Job = 1;
  f.Ilo = 1;  // position-sensitive detector: 1 + sin(psi)/sin(pos - psi)
  f.PSD = 30.0f;
  const Angles a = angles(30.0);
  EXPECT_NEAR(Lp_Absorption_Factor(1, 1, a.s2, a.s, a.c, 30.0f, 1), 1.0f / (2.0f * a.s2 * a.c), 1e-5);
  EXPECT_TRUE(Intensity_Factor_Guards.Lp_Divisor_Guarded[0]);
  const std::size_t lines = test_support::Recorded_Messages.screen.size();
  Lp_Absorption_Factor(1, 1, a.s2, a.s, a.c, 30.0f, 1);
  EXPECT_EQ(test_support::Recorded_Messages.screen.size(), lines);
}

// The cylinder transmission by a plain midpoint sum over a polar grid of the
// section: an independent quadrature of the same integral.
double polar_transmission(double mur, double two_theta) {
  const int nr = 600, na = 600;
  const double ux = std::cos(two_theta * deg), uy = std::sin(two_theta * deg);
  double sum = 0.0;
  for (int i = 0; i < nr; ++i) {
    const double r = (i + 0.5) / nr;
    for (int k = 0; k < na; ++k) {
      const double t = (k + 0.5) * 2.0 * 3.14159265358979323846 / na;
      const double x = r * std::cos(t), y = r * std::sin(t);
      const double in = x + std::sqrt(1.0 - y * y);
      const double p = x * ux + y * uy;
      const double out = -p + std::sqrt(p * p + 1.0 - r * r);
      sum += r * std::exp(-mur * (in + out));
    }
  }
  return sum * (1.0 / nr) * (2.0 * 3.14159265358979323846 / na) / 3.14159265358979323846;
}

TEST(LpAbsorptionFactor, CylinderWithinOnePointThreePercentOfTheTransmission) {
  Engine_Test_State state;
  struct Case {
    double mur, two_theta, exact;
  };
  const std::vector<Case> cases = {{1.0, 0.01, 0.19643}, {1.0, 90.0, 0.24377}, {2.5, 60.0, 0.05127},
                                   {4.0, 5.0, 0.005830}, {8.0, 10.0, 0.001011}, {8.0, 170.0, 0.03912}};
  for (const Case& c : cases) {
    EXPECT_NEAR(Cylinder_Transmission(c.mur, c.two_theta), c.exact, 2e-3 * c.exact) << c.mur << " " << c.two_theta;
    EXPECT_NEAR(polar_transmission(c.mur, c.two_theta), c.exact, 5e-3 * c.exact) << c.mur << " " << c.two_theta;
  }
  Pattern_Flags_Type& f = Pattern_Slot(1);
  f.Job = 1;
  f.Ilo = 0;
  f.Iabscor = 4;
  const auto absorption = [&](double mur, double tt) {
    f.MuR = {static_cast<float>(mur), 0.0f};
    const Angles a = angles(tt);
    return Lp_Absorption_Factor(1, 1, a.s2, a.s, a.c, static_cast<float>(tt), 1) * (2.0 * a.s2 * a.c);
  };
  for (const Case& c : cases)
    EXPECT_NEAR(absorption(c.mur, std::max(c.two_theta, 0.5)), c.exact, 0.013 * c.exact) << c.mur << " " << c.two_theta;
  for (double mur : {0.1, 0.5, 1.0, 2.0, 2.9, 3.0, 4.0, 6.0, 10.0})
    for (double tt : {5.0, 20.0, 45.0, 90.0, 130.0, 170.0}) {
      const double exact = Cylinder_Transmission(mur, tt);
      EXPECT_NEAR(absorption(mur, tt), exact, 0.013 * exact) << mur << " " << tt;
    }
  // Across muR = 3 the factor moves by no more than the two branches' tolerance.
  for (double tt : {5.0, 30.0, 90.0, 170.0}) {
    const double below = absorption(2.9999, tt), at = absorption(3.0, tt);
    EXPECT_NEAR(below, at, 0.026 * at) << tt;
  }
}

}  // namespace
