// The intensity factor of a reflection: the texture models against their
// normalisation, their equivalents and hand values, the time-of-flight
// absorption and extinction factors at their joins, the stops of the models
// a variant lacks, and every derivative against a central difference.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_data.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"

namespace {

using namespace tlvr::engine;
using tlvr::at1;
using test_support::Engine_Test_State;
using test_support::Recorded_Messages;
using Hkl = std::array<float, 3>;
namespace cs = tlvr::crystallographic_symmetry;

enum class Variant { cw, tof, edx };

// One phase in one pattern with an orthogonal cell of the given lengths.
class FactorState {
 public:
  explicit FactorState(std::array<float, 3> lengths = {1.0f, 1.0f, 1.0f}) {
    Deallocate_Engine_Arrays();
    Dimension_Limits = Dimension_Limits_Type{1, 10, 20, 40, 10};
    Allocate_Engine_Arrays();
    for (int k = 0; k < 3; ++k) {
      Profile_Parameters.Phase_Pattern_Cell(1, k + 1, 1) = lengths[k];
      Profile_Parameters.Phase_Pattern_Cell(1, k + 4, 1) = 90.0f;
      metric[k][k] = 1.0f / (lengths[k] * lengths[k]);
    }
    Pattern_Slot(1).Lambda = {1.0f, 1.1f};
    Pattern_Slot(1).Lambda_Weight = {1.0f, 0.5f};
    slot(12) = 0.0f;
    slot(13) = 0.0f;
  }
  static float& slot(int s) { return Profile_Parameters.Profile_Value(1, s, 1); }
  static float& global(int s) { return Global_Parameters.Global_Value(s, 1); }
  void axis(int i, const Hkl& d) {
    Phase_Pattern(1, 1).Pref_Axis[i - 1] = {d[0], d[1], d[2], q(d)};
  }
  void group(const std::string& symbol) { cs::set_spacegroup(symbol, at1(Phase_Space_Group, 1)); }
  float q(const Hkl& h) const {
    return metric[0][0] * h[0] * h[0] + metric[1][1] * h[1] * h[1] + metric[2][2] * h[2] * h[2];
  }
  // The factor K of the reflection h (reflection 1), with derivatives when
  // derivflag is 1; the intensity goes in as `intensity`.
  float factor(Variant v, const Hkl& h, int derivflag = 0, int lambda = 1, float intensity = 1.0f) const {
    const float qq = q(h);
    const float wl = Pattern_Slot(1).Lambda[lambda - 1];
    switch (v) {
      case Variant::cw:
        Preferred_Orientation(1, lambda, 1, 1, qq, qq / 4.0f, h, metric, qq * wl * wl / 4.0f, intensity, derivflag);
        break;
      case Variant::tof: Preferred_Orientation_Tof(1, 1, 1, qq, qq / 4.0f, h, metric, intensity, derivflag); break;
      case Variant::edx: Preferred_Orientation_Edx(1, 1, 1, qq, qq / 4.0f, h, metric, intensity, derivflag); break;
    }
    return Reflection_Arrays.CORR(1, 1);
  }

  Engine_Test_State state;
  tlvr::crystal_metrics::Mat3<float> metric{};
};

// The March-Dollase term of one squared cosine.
double march_dollase(double g, double kappa) { return std::pow(g * g * kappa + std::abs(1.0 - kappa) / g, -1.5); }

TEST(ReflectionFactors, MarchDollaseAveragesToOneOverAllDirections) {
  for (float g1 : {0.55f, 0.9f, 1.0f, 1.6f}) {
    FactorState s;
    Pattern_Slot(1).Nor = 1;
    s.slot(12) = g1;
    s.axis(1, {0, 0, 1});
    // P depends on the cosine c alone: the mean of P over c in [0, 1].
    const int n = 4000;
    double mean = 0.0;
    for (int i = 0; i < n; ++i) {
      const float c = (static_cast<float>(i) + 0.5f) / n;
      mean += s.factor(Variant::cw, {std::sqrt(1.0f - c * c), 0.0f, c}) / n;
    }
    EXPECT_NEAR(mean, 1.0, 2.0e-4) << g1;
    if (g1 == 1.0f) {
      EXPECT_FLOAT_EQ(s.factor(Variant::cw, {0.3f, 0.5f, 0.8f}), 1.0f);
    }
  }
}

// The angle between a reflection and the texture axis is taken in the metric
// the reflection is calculated with: when the cell refines away from the one
// read with the axis (c from 1 to 1.2, 0.9), the factor is that of the
// refined cell, whatever squared length of the axis was stored with it.
TEST(ReflectionFactors, TheTextureAxisFollowsARefinedCell) {
  const Hkl h = {1.0f, 1.0f, 1.0f}, axis = {1.0f, 0.0f, 1.0f};
  for (const float c : {1.0f, 1.2f, 0.9f}) {
    FactorState s;
    Pattern_Slot(1).Nor = 1;
    s.slot(12) = 0.7f;
    s.axis(1, axis);  // its squared length in the cell of the reading, c = 1
    s.metric[2][2] = 1.0f / (c * c);
    // Reciprocal vectors (h/a, k/b, l/c) of the orthogonal cell.
    const double hx = 1.0, hy = 1.0, hz = 1.0 / c, ax = 1.0, az = 1.0 / c;
    const double dot = hx * ax + hz * az;
    const double cos2 = dot * dot / ((hx * hx + hy * hy + hz * hz) * (ax * ax + az * az));
    EXPECT_NEAR(s.factor(Variant::cw, h), march_dollase(0.7, cos2), 1.0e-5) << "c " << c;
  }
}

TEST(ReflectionFactors, TheStoredOperatorsAverageOverTheLaueGroup) {
  // 4/mmm in its centric and acentric groups; the reference average runs
  // over the sixteen rotations of the Laue class in Cartesian form.
  const Hkl h = {0.7f, 0.2f, 0.55f};
  const Hkl axis = {0.3f, 0.6f, 0.75f};
  const float g1 = 0.7f, g2 = 0.2f;
  double expected = 0.0;
  cs::Group_Symmetry_Type laue;
  cs::set_spacegroup("P 4/m m m", laue);
  ASSERT_EQ(laue.Num_Reduced * laue.Centro_Code, 16);
  // The first sixteen operators are the sixteen rotations of 4/mmm.
  for (int i = 0; i < 16; ++i)
    for (int j = 0; j < i; ++j)
      EXPECT_NE(laue.SymOp[static_cast<std::size_t>(i)].Rotation, laue.SymOp[static_cast<std::size_t>(j)].Rotation);
  const double qa = axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2];
  const double qh = h[0] * h[0] + h[1] * h[1] + h[2] * h[2];
  for (int k = 0; k < 16; ++k) {
    const auto& R = laue.SymOp[static_cast<std::size_t>(k)].Rotation;
    double dot = 0.0;
    for (int j = 0; j < 3; ++j) dot += (h[0] * R[0][j] + h[1] * R[1][j] + h[2] * R[2][j]) * axis[j];
    expected += march_dollase(g1, dot * dot / (qa * qh)) / 16.0;
  }
  expected = g2 + (1.0 - g2) * expected;
  for (const std::string symbol : {"P 4/m m m", "P 4 2 2", "P -4 2 m"}) {
    FactorState s;
    s.group(symbol);
    Pattern_Slot(1).Nor = 1;
    s.slot(12) = g1;
    s.slot(13) = g2;
    s.axis(1, axis);
    EXPECT_NEAR(s.factor(Variant::cw, h), expected, 1.0e-5) << symbol;
  }
  // An explicit operator list counts its reduced operators only.
  FactorState s;
  s.group("P 4/m m m");
  at1(Phase_Symmetry, 1).User_Operators = true;
  Pattern_Slot(1).Nor = 1;
  s.slot(12) = g1;
  s.slot(13) = g2;
  s.axis(1, axis);
  EXPECT_NEAR(s.factor(Variant::cw, h), expected, 1.0e-5);
}

TEST(ReflectionFactors, MultiAxialModelsTakeTheirFractionsAndSteps) {
  const Hkl h = {0.4f, 0.3f, 0.8f};
  // The March-Dollase term of h alone to each direction, by model 1.
  const auto single = [&](float r, const Hkl& d) {
    FactorState s;
    Pattern_Slot(1).Nor = 1;
    s.slot(12) = r;
    s.axis(1, d);
    return s.factor(Variant::cw, h);
  };
  const Hkl d1 = {0, 0, 1}, d2 = {1, 1, 0};
  const float a1 = single(0.6f, d1), a2 = single(1.3f, d2);
  FactorState s;
  Pattern_Slot(1).Nor = 2;
  s.slot(85) = 0.6f;
  s.slot(86) = 0.3f;  // not used: the last fraction is 1 - the others
  s.slot(87) = 1.3f;
  s.slot(88) = 0.9f;
  s.axis(1, d1);
  s.axis(2, d2);
  Phase_Pattern(1, 1).N_Pref_Axes = 1;
  EXPECT_NEAR(s.factor(Variant::cw, h), a1, 1.0e-6f);
  Phase_Pattern(1, 1).N_Pref_Axes = 2;
  s.slot(86) = 1.4f;  // the second fraction becomes -0.4
  EXPECT_NEAR(s.factor(Variant::cw, h), 1.4f * a1 - 0.4f * a2, 1.0e-5f);
  // Model 3 at sin^2 theta = 1: every azimuthal step is the same, the
  // factor that of model 2.
  const float model2 = s.factor(Variant::cw, h);
  Pattern_Slot(1).Nor = 3;
  Phase_Pattern(1, 1).N_Int_steps = 7;
  Pattern_Slot(1).Lambda[0] = 2.0f / std::sqrt(s.q(h));
  EXPECT_NEAR(s.factor(Variant::cw, h), model2, 1.0e-5f);
  Pattern_Slot(1).Lambda[0] = 1.0f;
  EXPECT_GT(std::abs(s.factor(Variant::cw, h) - model2), 1.0e-3f);
}

TEST(ReflectionFactors, ExponentialModelAlongAndAcrossItsAxis) {
  FactorState s;
  Pattern_Slot(1).Nor = 0;
  s.slot(12) = -0.4f;
  s.slot(13) = 0.25f;
  s.axis(1, {0, 0, 1});
  EXPECT_NEAR(s.factor(Variant::cw, {0, 0, 2}), 1.0f, 1.0e-6f);
  EXPECT_NEAR(s.factor(Variant::cw, {1, 1, 0}), 0.25f + 0.75f * std::exp(2.4674013f * -0.4f), 1.0e-6f);
  // Untextured: the overall factor, the wavelength weight and nothing else.
  s.slot(12) = 0.0f;
  s.slot(13) = 0.0f;
  s.slot(2) = 0.8f;  // Bov
  const Hkl h = {1, 2, 2};
  const float s2 = s.q(h) / 4.0f;
  EXPECT_FLOAT_EQ(s.factor(Variant::cw, h), std::exp(-2.0f * 0.8f * s2));
  EXPECT_FLOAT_EQ(s.factor(Variant::cw, h, 0, 2), 0.5f * std::exp(-2.0f * 0.8f * s2));
  // Microabsorption only with MORE 1 or 3.
  s.global(10) = 0.1f;
  Pattern_Slot(1).MORE = 2;
  EXPECT_FLOAT_EQ(s.factor(Variant::cw, h), std::exp(-2.0f * 0.8f * s2));
  Pattern_Slot(1).MORE = 1;
  EXPECT_FLOAT_EQ(s.factor(Variant::cw, h), 0.9f * std::exp(-2.0f * 0.8f * s2));
}

TEST(ReflectionFactors, TimeOfFlightAbsorptionAndExtinctionAtTheirJoins) {
  FactorState s({4.0f, 4.0f, 4.0f});
  Pattern_Slot(1).Uni = 1;
  const float lambda = 1.7f;
  // Model 1: the plain form, and the series below y = 0.001.
  Pattern_Slot(1).Iabscor = 1;
  s.slot(42) = 0.0f;
  for (float y : {0.3f, 2.0f}) {
    s.slot(41) = y / lambda;
    EXPECT_NEAR(Tof_Absorption_Factor(1, 1, lambda).A, (1.0f - std::exp(-2.0f * y)) / (2.0f * y), 1.0e-6f);
  }
  s.slot(41) = 0.00099999f / lambda;
  const float below = Tof_Absorption_Factor(1, 1, lambda).A;
  s.slot(41) = 0.00100001f / lambda;
  EXPECT_NEAR(Tof_Absorption_Factor(1, 1, lambda).A, below, 2.0e-7f);
  // Model 3 with A1 = 0.
  Pattern_Slot(1).Iabscor = 3;
  s.slot(41) = 0.0f;
  const Tof_Absorption a = Tof_Absorption_Factor(1, 1, lambda);
  EXPECT_EQ(a.A, 1.0f);
  EXPECT_FLOAT_EQ(a.a1, -lambda);
  // Model 4 beyond its range: A = 1 and one warning.
  Pattern_Slot(1).Iabscor = 4;
  at1(Global_Parameters.Tof_Absorption_Coefficients, 1) = {0, 0, 1.697653f, 0, 0, 0, 0.5f, -0.5f, 1.5f, 0.1f};
  s.slot(41) = 6.0f / lambda;  // z = 1 - 0.5 * 3 < 0
  EXPECT_EQ(Tof_Absorption_Factor(1, 1, lambda).A, 1.0f);
  EXPECT_EQ(Tof_Absorption_Factor(1, 1, lambda).A, 1.0f);
  EXPECT_EQ(Recorded_Messages.screen.size(), 1u);
  // Extinction: none at Ext = 0; 1 - x/2 for a small x; the series and the
  // asymptote of the Bragg part meet at x = 1 with their published values.
  Reflection_Arrays.FF(1, 1) = 1.0f;
  Global_Parameters.Global_Value(9, 1) = 1.2f;  // K = 0.36
  EXPECT_EQ(Tof_Extinction_Factor(1, 1, 1, lambda).E, 1.0f);
  const float volume = 64.0f;
  const auto ext_for = [&](float x) { return x * (volume / lambda) * (volume / lambda); };
  s.slot(17) = ext_for(1.0e-4f);
  EXPECT_NEAR(Tof_Extinction_Factor(1, 1, 1, lambda).E, 1.0f - 0.5e-4f, 1.0e-6f);
  const float K = 0.36f;
  const auto bragg_part = [&](float x) {
    s.slot(17) = ext_for(x);
    const float e = Tof_Extinction_Factor(1, 1, 1, lambda).E;
    return (e - K / std::sqrt(1.0f + x)) / (1.0f - K);
  };
  EXPECT_NEAR(bragg_part(0.999999f), 0.6458f, 1.0e-4f);
  EXPECT_NEAR(bragg_part(1.00001f), 0.6678f, 1.0e-4f);
}

TEST(ReflectionFactors, ModelsAVariantLacksStopTheRun) {
  struct Case {
    std::string name;
    Variant variant;
    int nor;
    float g1;
    int derivflag;
    std::string stop;  // "" runs through
  };
  const std::vector<Case> cases = {
      {"constant wavelength, 4", Variant::cw, 4, 0.5f, 0, " Illegal value of NORI"},
      {"constant wavelength, -1, derivatives", Variant::cw, -1, 0.0f, 1, " P.Orient. Model not available"},
      {"constant wavelength, -1", Variant::cw, -1, 0.0f, 0, ""},
      {"constant wavelength, 3", Variant::cw, 3, 0.0f, 1, ""},
      {"time of flight, 3", Variant::tof, 3, 0.0f, 0, " Illegal value of NORI for TOF"},
      {"time of flight, 5", Variant::tof, 5, 0.0f, 0, " Illegal value of NORI"},
      {"time of flight, 2", Variant::tof, 2, 0.0f, 1, ""},
      {"energy, 2", Variant::edx, 2, 0.5f, 0, " P.Orient. Model not available"},
      {"energy, 3", Variant::edx, 3, 0.5f, 0, " Illegal value of NORI"},
      {"energy, 2 untextured, derivatives", Variant::edx, 2, 0.0f, 1, " P.Orient. Model not available"},
      {"energy, 2 untextured", Variant::edx, 2, 0.0f, 0, ""},
      {"energy, 1", Variant::edx, 1, 0.5f, 1, ""},
  };
  for (const Case& c : cases) {
    FactorState s;
    Run_Flags.Refined_Parameter_Count = 1;
    Pattern_Slot(1).Nor = c.nor;
    Pattern_Slot(1).Uni = c.variant == Variant::tof ? 1 : (c.variant == Variant::edx ? 2 : 0);
    Phase_Pattern(1, 1).N_Pref_Axes = 1;
    Phase_Pattern(1, 1).N_Int_steps = 4;
    s.slot(12) = c.g1;
    s.slot(85) = 0.8f;
    s.axis(1, {0, 0, 1});
    const int status = Run_Until_Stop([&] { s.factor(c.variant, {1, 0, 1}, c.derivflag); });
    if (c.stop.empty()) {
      EXPECT_EQ(status, 0) << c.name;
      EXPECT_TRUE(Recorded_Messages.boxes.empty()) << c.name;
    } else {
      EXPECT_NE(status, 0) << c.name;
      ASSERT_EQ(Recorded_Messages.boxes.size(), 1u) << c.name;
      EXPECT_EQ(Recorded_Messages.boxes[0].text, c.stop) << c.name;
    }
  }
}

TEST(ReflectionFactors, FloorsOfTheTextureParametersAreReportedOncePerPattern) {
  FactorState s;
  Pattern_Slot(1).Nor = 1;
  s.slot(12) = 0.0f;
  Profile_Parameters.Profile_Number(1, 12, 1) = 1;
  s.axis(1, {0, 0, 1});
  const float k1 = s.factor(Variant::cw, {0, 1, 1});
  const float k2 = s.factor(Variant::cw, {1, 0, 0});
  EXPECT_TRUE(std::isfinite(k1) && std::isfinite(k2));
  EXPECT_EQ(Recorded_Messages.screen.size(), 1u);
  EXPECT_TRUE(at1(Intensity_Factor_Guards.Factor_Floored, 1));
}

// A refined item: a profile slot of the phase, or a global slot.
struct Item {
  bool global;
  int slot;
};

TEST(ReflectionFactors, EveryDerivativeIsTheCentralDifferenceOfTheFactor) {
  struct Case {
    std::string name;
    Variant variant;
    int nor;
    std::vector<Item> items;
    int lambda = 1;
    int iabscor = 0;
    float extinction = 0.0f;
  };
  const Item bov{false, 2}, g1{false, 12}, g2{false, 13}, r1{false, 85}, f1{false, 86}, r2{false, 87},
      f2{false, 88}, p0{true, 10}, cp{true, 11}, tau{true, 12}, ratio{true, 13}, a1{false, 41}, a2{false, 42},
      ext{false, 17};
  const std::vector<Case> cases = {
      {"exponential", Variant::cw, 0, {bov, g1, g2}},
      {"March-Dollase, second wavelength", Variant::cw, 1, {bov, g1, g2, ratio}, 2},
      {"two directions with microabsorption", Variant::cw, 2, {r1, f1, r2, f2, p0, cp, tau}},
      {"March-Dollase-Wright", Variant::cw, 3, {r1, f1, r2, f2, bov}},
      {"time of flight, absorption 1", Variant::tof, 1, {bov, g1, g2, a1, a2}, 1, 1, 0.0f},
      {"time of flight, absorption 2", Variant::tof, 0, {g1, a1}, 1, 2, 0.0f},
      {"time of flight, absorption 3, extinction", Variant::tof, 2, {r1, f1, a1, ext}, 1, 3, 0.3f},
      {"time of flight, absorption 4 below 3", Variant::tof, 1, {a1, ext}, 1, 4, 4.0f},
      {"time of flight, absorption 4 above 3", Variant::tof, 1, {a1}, 1, 4, 0.0f},
      {"energy", Variant::edx, 1, {bov, g1, g2}},
      {"energy, exponential", Variant::edx, 0, {bov, g1, g2}},
  };
  const std::vector<Hkl> reflections = {{0.8f, 0.3f, 0.5f}, {0.2f, 0.9f, 0.4f}};
  for (const Case& c : cases) {
    FactorState s({1.1f, 1.3f, 1.7f});
    s.group("P 2/m 2/m 2/m");
    Pattern_Slot(1).Nor = c.nor;
    Pattern_Slot(1).Uni = c.variant == Variant::tof ? 1 : (c.variant == Variant::edx ? 2 : 0);
    Pattern_Slot(1).Iabscor = c.iabscor;
    Pattern_Slot(1).MORE = 1;
    Phase_Pattern(1, 1).N_Pref_Axes = 2;
    Phase_Pattern(1, 1).N_Int_steps = 6;
    s.axis(1, {0, 0, 1});
    s.axis(2, {1, 1, 0});
    s.slot(2) = 0.6f;
    s.slot(12) = c.nor == 0 ? -0.3f : 0.75f;
    s.slot(13) = 0.15f;
    s.slot(85) = 0.7f, s.slot(86) = 0.65f, s.slot(87) = 1.2f, s.slot(88) = 0.35f;
    s.global(10) = 0.05f, s.global(11) = 0.2f, s.global(12) = 0.3f;
    s.global(9) = 1.4f;  // 2 sin(theta) of the bank
    s.global(13) = 0.5f;  // the refinable ratio
    at1(Global_Parameters.Tof_Absorption_Coefficients, 1) = {0.4f, 0.05f, 1.697653f, -0.2f, 0.03f, -0.002f,
                                                             0.5f, 0.3f, 1.5f, 0.1f};
    s.slot(41) = c.name.find("above 3") != std::string::npos ? 2.5f : 0.35f;
    s.slot(42) = 0.1f;
    s.slot(17) = c.extinction;
    Reflection_Arrays.REFS(1, 4, 1) = 1.9f;
    Reflection_Arrays.FF(1, 1) = 40.0f;
    // Item k is parameter k + 1; parameter 1 stands for a derivative the
    // caller gathered before (the structure factor's), which K rescales. The
    // last item is tied with a negative multiplier.
    const int np = static_cast<int>(c.items.size()) + 1;
    Run_Flags.Refined_Parameter_Count = np;
    for (std::size_t k = 0; k < c.items.size(); ++k) {
      const Item& it = c.items[k];
      const float multiplier = k + 1 == c.items.size() ? -1.0f : 1.0f;
      if (it.global) {
        Global_Parameters.Global_Number(it.slot, 1) = static_cast<int>(k) + 2;
        Global_Parameters.Global_Code(it.slot, 1) = multiplier;
      } else {
        Profile_Parameters.Profile_Number(1, it.slot, 1) = static_cast<int>(k) + 2;
        Profile_Parameters.Profile_Code(1, it.slot, 1) = multiplier;
      }
    }
    const float intensity = 2.5f;
    for (const Hkl& h : reflections) {
      Parameter_Vector.DERIV.fill(0.0f);
      Parameter_Vector.DERIV(1) = 3.0f;
      const float K = s.factor(c.variant, h, 1, c.lambda, intensity);
      EXPECT_NEAR(Parameter_Vector.DERIV(1), 3.0f * K, 1.0e-6f * K) << c.name;
      for (std::size_t k = 0; k < c.items.size(); ++k) {
        const Item& it = c.items[k];
        float& value = it.global ? FactorState::global(it.slot) : FactorState::slot(it.slot);
        const float v0 = value;
        // Single precision limits a small step.
        const float step = 3.0e-3f * std::max(std::abs(v0), 0.1f);
        value = v0 + step;
        const double up = s.factor(c.variant, h, 0, c.lambda);
        value = v0 - step;
        const double down = s.factor(c.variant, h, 0, c.lambda);
        value = v0;
        const double sign = k + 1 == c.items.size() ? -1.0 : 1.0;
        const double expected = sign * intensity * (up - down) / (2.0 * step);
        const float got = Parameter_Vector.DERIV(static_cast<int>(k) + 2);
        EXPECT_NEAR(got, expected, 1.0e-3 * std::abs(expected) + 3.0e-5 * intensity * K)
            << c.name << " item " << k << " at " << h[0] << " " << h[1] << " " << h[2];
      }
    }
  }
}

}  // namespace
