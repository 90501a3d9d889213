// The time-of-flight reflection quantities and per-point sums on a small
// pattern of our own: positions and exponential coefficients of every
// profile code, the derivative of each point by every refined parameter
// against central differences (texture, absorption and extinction among
// them), the width and mixing partials against differences, a peak of the
// back-to-back exponentials against a direct numerical convolution, and the
// refusal of phases the unit cannot calculate.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_profile.h"
#include "profile_test_patterns.h"
#include "tlvr_engine_profile_peak_shapes.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_tof_profiles.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using tlvr::at1;
using profile_test::Refined;

constexpr int p = 1;
void number(const std::vector<Refined>& refined) { profile_test::number(refined, p); }
constexpr int npts = 1501;  // 6500 .. 12500 microseconds in steps of 4
constexpr float t0 = 6500.0f, step = 4.0f;
constexpr float dtt1 = 5000.0f;

int pack(int phase, int h, int k, int l) { return *Pack_Reflection_Code(phase, 1, {h, k, l}); }

// The effective constants follow the global parameters, as the cycle renews
// them.
void renew_constants() {
  at1(Global_Parameters.Effective_Dtt1, p) = at1(Resolution_Table.Dtt1_i, p) + Global_Parameters.Global_Value(2, p);
  at1(Global_Parameters.Effective_Dtt2, p) = at1(Resolution_Table.Dtt2_i, p) + Global_Parameters.Global_Value(3, p);
  at1(Global_Parameters.Effective_Dtt1t, p) = at1(Resolution_Table.Dtt1t_i, p) + Global_Parameters.Global_Value(5, p);
  at1(Global_Parameters.Effective_Dtt2t, p) = at1(Resolution_Table.Dtt2t_i, p) + Global_Parameters.Global_Value(6, p);
}

// Cubic a = 4: (111), (200), (220) at d = 2.309, 2.000, 1.414, near 11550,
// 10000 and 7070 microseconds. `plain` keeps the widths and exponentials
// independent of d (so that the rows of the metric are complete).
void set_up_pattern(int code, bool plain = false) {
  Dimension_Limits = {1, 1600, 20, 40, 8};
  Allocate_Engine_Arrays();
  Reset_Engine_Data();
  Run_Flags.Nph = 1;
  Pattern_Flags_Type& s = Pattern_Slot(p);
  s.Job = 1;
  s.Uni = 1;
  s.Iwg = 0;
  s.W_PAT = 1.0f;
  s.Wdt = 10.0f;
  s.Thmin = t0;
  s.Step = step;
  s.Thmax = t0 + step * (npts - 1);
  s.Bkpos = 9000.0f;
  s.Nba = 0;
  s.Nba_Sign = 1;
  at1(Measured_Patterns, p).NPTS = npts;
  at1(Measured_Patterns, p).Constant_Step = 1;
  for (int i = 1; i <= npts; ++i) {
    Pattern_Points.TXV(i, p) = t0 + step * (i - 1);
    Pattern_Points.Y(i, p) = 100.0f + 10.0f * std::sin(0.1f * i);
    Pattern_Points.VAR(i, p) = Pattern_Points.Y(i, p);
  }
  at1(Phase_Flags, 1).Jbt = 2;
  Phase_Pattern(1, p).Contribution = 1;
  Phase_Pattern(1, p).Npr = code;
  Phase_Reflection_Count(1, p) = 3;
  const int hkl[3][3] = {{2, 2, 0}, {2, 0, 0}, {1, 1, 1}};
  const float ff[3] = {800.0f, 600.0f, 1000.0f}, lf[3] = {0.8f, 1.3f, 1.0f};
  for (int j = 1; j <= 3; ++j) {
    Reflection_Arrays.IREFS(j, p) = pack(1, hkl[j - 1][0], hkl[j - 1][1], hkl[j - 1][2]);
    Reflection_Arrays.FF(j, p) = ff[j - 1];
    Reflection_Arrays.CORR(j, p) = 1.0f;
    Reflection_Arrays.REFS(j, 3, p) = lf[j - 1];
  }
  for (int k = 1; k <= 3; ++k) {
    Profile_Parameters.Phase_Pattern_Cell(1, k, p) = 4.0f;
    Profile_Parameters.Phase_Pattern_Cell(1, k + 3, p) = 90.0f;
  }
  auto& v = Profile_Parameters.Profile_Value;
  v(1, 1, p) = 0.5f;  // Scale
  for (int m = 6; m <= 8; ++m) v(1, m, p) = 1.0f / 16.0f;
  // Gaussian variance Sig-2 d^4 + Sig-1 d^2 + Sig-0, Lorentzian width
  // Gam-2 d^2 + Gam-1 d + Gam-0.
  v(1, 5, p) = 40.0f;
  if (!plain) {
    v(1, 4, p) = 30.0f;
    v(1, 3, p) = 0.5f;
  }
  if (code != 9 || !plain) v(1, 48, p) = 4.0f;
  if (!plain) {
    v(1, 47, p) = 3.0f;
    v(1, 46, p) = 0.5f;
  }
  Resolution_Table.Sig0_i[0] = 10.0f;
  Global_Parameters.Global_Value(1, p) = 5.0f;   // Zero
  Global_Parameters.Global_Value(2, p) = 0.0f;   // Dtt1 shift
  Global_Parameters.Global_Value(3, p) = -2.0f;  // Dtt2
  Global_Parameters.Global_Value(9, p) = 2.0f * std::sin(0.5f * 145.0f / 57.29578f);
  Resolution_Table.Dtt1_i[0] = dtt1;
  Resolution_Table.Zero_i[0] = 3.0f;
  Global_Parameters.Global_Value(14, p) = 20.0f;  // background b1, b2
  Global_Parameters.Global_Value(15, p) = 3.0f;
  switch (code) {
    case 9:
      v(1, 14, p) = 0.1f;   // alph0
      v(1, 35, p) = 0.03f;  // beta0
      if (!plain) {
        v(1, 36, p) = 0.05f;  // alph1
        v(1, 37, p) = 0.04f;  // beta1
      }
      Resolution_Table.Alpha0_i[0] = 0.02f;
      break;
    case 13:
      v(1, 14, p) = 10.0f;  // alph0
      v(1, 35, p) = 30.0f;  // beta0
      if (!plain) v(1, 36, p) = 2.0f;
      v(1, 37, p) = 5.0f;  // kappa
      break;
    case 10:
      // The crossover near d = 1.8: the first reflection thermal, the last
      // epithermal.
      v(1, 14, p) = 10.0f;   // alph0 (1/alpha)
      v(1, 35, p) = 30.0f;   // beta0 (1/beta)
      v(1, 60, p) = 10.0f;   // alph0t
      v(1, 61, p) = 30.0f;   // beta0t
      if (!plain) {
        v(1, 36, p) = 2.0f;
        v(1, 37, p) = 3.0f;
        v(1, 62, p) = 1.0f;
        v(1, 63, p) = 2.0f;
      }
      Global_Parameters.Global_Value(4, p) = -4.0f;  // Ztherm
      Global_Parameters.Global_Value(5, p) = 30.0f;  // Dtt1t shift
      Global_Parameters.Global_Value(6, p) = 20.0f;  // Dtt2t
      Resolution_Table.Dtt1t_i[0] = dtt1;
      Global_Parameters.Global_Value(7, p) = 0.55f;  // Xcross (1/d)
      Global_Parameters.Global_Value(8, p) = 12.0f;  // Wcross
      break;
    default:
      break;
  }
  renew_constants();
  Profile_Services = {};
  Profile_Services.Strain = nullptr;
  Profile_Services.Size_Broadening = nullptr;
  Profile_Services.Peak_Shift = nullptr;
  Profile_Services.Preferred_Orientation_Tof = nullptr;
}

std::vector<Refined> refined_for(int code, bool plain) {
  // Steps of the positions of a micro-second or two: positions near 10^4
  // carry single-precision steps of 1e-3.
  std::vector<Refined> r = {{{1}}, {{1}, true, code == 10 ? 5.0f : 0.5f}, {{14}, true, 1.0f}, {{15}, true, 1.0f}};
  if (code != 10) r.push_back({{3}, true, 0.5f});
  if (plain) {
    // The rows of the metric and of the crossover leave out what moves the
    // widths and exponentials: here nothing does (but the moderator term of
    // code 13 moves with the wavelength, which its metric row leaves out).
    if (code != 13) r.push_back({{6, 7, 8}, false, 2e-5f});
    r.push_back({{2}, true, 1.0f});
    if (code == 10) {
      r.push_back({{7}, true, 0.01f});
      r.push_back({{8}, true, 2.0f});
    }
    return r;
  }
  r.push_back({{3}, false, 0.2f});
  r.push_back({{4}, false, 0.5f});
  r.push_back({{5}, false, 1.0f});
  r.push_back({{46}, false, 0.05f});
  r.push_back({{47}, false, 0.1f});
  r.push_back({{48}, false, 0.2f});
  switch (code) {
    case 9:
      r.push_back({{14}, false, 2e-3f});
      r.push_back({{35}, false, 5e-4f});
      r.push_back({{36}, false, 2e-3f});
      r.push_back({{37}, false, 2e-3f});
      break;
    case 13:
      r.push_back({{14}, false, 0.05f});
      r.push_back({{35}, false, 0.5f});
      r.push_back({{36}, false, 0.02f});
      r.push_back({{37}, false, 0.02f});
      break;
    case 10:
      // The epithermal and thermal terms each act on a share of the
      // reflections: steps large enough for their single-precision effects.
      for (int s : {14, 35, 60, 61}) r.push_back({{s}, false, 1.0f});
      for (int s : {36, 37, 62, 63}) r.push_back({{s}, false, 0.5f});
      r.push_back({{4}, true, 5.0f});
      r.push_back({{5}, true, 2.0f});
      r.push_back({{6}, true, 10.0f});
      break;
    default:
      break;
  }
  return r;
}

void compute_and_order() {
  renew_constants();
  int ng = 0, nl = 0;
  for (int j = 1; j <= 3; ++j) Calc_Reflection_Profile_Tof(j, p, ng, nl);
  Order_Reflections_Per_Point(p, npts);
}

std::vector<double> total_profile() {
  int ng = 0, nl = 0;
  compute_and_order();
  for (int i = 1; i <= npts; ++i) Pattern_Points.BK(i, p) = Background_Model_Value(p, Pattern_Points.TXV(i, p));
  const int job = Pattern_Slot(p).Job;
  Pattern_Slot(p).Job = 2;
  Calc_Profile_Dispatch_Tof(p, ng, nl);
  Pattern_Slot(p).Job = job;
  std::vector<double> y(npts + 1);
  for (int i = 1; i <= npts; ++i) y[i] = Pattern_Points.YC(i, p) + Pattern_Points.BK(i, p);
  return y;
}

std::vector<std::vector<double>> derivative_rows(int npar) {
  compute_and_order();
  int ng = 0, nl = 0;
  for (int j = 1; j <= 3; ++j) Calc_Reflection_Profile_Tof(j, p, ng, nl);
  Prepare_Profile_Pattern_Tof(p);
  return profile_test::point_rows(p, npts, npar, Calc_Profile_Points_Tof);
}

// Every row against central differences of YC + BK, to 1e-3 of the
// parameter's largest derivative over the points.
void check_rows(int code, const std::vector<Refined>& refined, const std::string& what) {
  number(refined);
  const int npar = static_cast<int>(refined.size());
  const std::vector<std::vector<double>> rows = derivative_rows(npar);
  const std::vector<double> y0 = total_profile();
  std::vector<int> points;
  for (int i = 2; i < npts; i += 2)
    if (y0[i] - Pattern_Points.BK(i, p) > 0.2) points.push_back(i);
  ASSERT_GT(points.size(), 20u) << code;
  for (int n = 1; n <= npar; ++n) {
    const Refined& r = refined[static_cast<std::size_t>(n - 1)];
    // Extrapolated differences: the peaks have edges of a few micro-seconds.
    const std::vector<double> fd = profile_test::differences(r, p, total_profile, true);
    double largest = 0.0;
    for (int i : points) largest = std::max(largest, std::fabs(fd[i]));
    EXPECT_GT(largest, 0.0) << what << " parameter " << n;
    for (int i : points) {
      EXPECT_NEAR(rows[i][n], fd[i], 1e-3 * largest + 1e-6)
          << what << " code " << code << " parameter " << n << " (slot " << r.slots[0] << (r.global ? " global" : "")
          << ") point " << i;
    }
  }
}

TEST(ProfileTof, DerivativesOfEveryCodeAgreeWithCentralDifferences) {
  for (int code : {7, 9, 10, 13}) {
    for (bool plain : {false, true}) {
      Engine_Test_State state;
      set_up_pattern(code, plain);
      check_rows(code, refined_for(code, plain), plain ? "plain" : "full");
    }
  }
}

// The position, exponentials and widths that the ordering places every
// reflection at are those of the full routine, for every code, with a
// variance that comes out negative among them.
TEST(ProfileTof, ReflectionsArePlacedAsTheFullRoutineComputesThem) {
  for (int code : {7, 9, 10, 13}) {
    for (bool negative : {false, true}) {
      Engine_Test_State state;
      set_up_pattern(code);
      number(refined_for(code, false));
      if (negative) Profile_Parameters.Profile_Value(1, 3, p) = -8.0f;
      renew_constants();
      profile_test::expect_window_as_full(p, 3, Calc_Reflection_Profile_Tof, Calc_Reflection_Window_Tof,
                                          "code " + std::to_string(code) + (negative ? ", a variance fixed" : ""));
    }
  }
}

// Sig-2 negative enough that the Gaussian variance of (111) comes out
// negative: fixed at 1e-10, it gives Sig-0, Sig-1 and Sig-2 nothing there
// (1 / sqrt(1e-10) before), as the differences find.
TEST(ProfileTof, FixedVarianceHasNoDerivativeByItsParameters) {
  for (int code : {7, 9, 13}) {
    Engine_Test_State state;
    set_up_pattern(code);
    Profile_Parameters.Profile_Value(1, 3, p) = -8.0f;
    compute_and_order();
    ASSERT_EQ(Reflection_Arrays.HALFG(3, p), 1.0e-10f) << code;
    ASSERT_GT(Reflection_Arrays.HALFG(2, p), 10.0f) << code;
    // The quantities of the peak itself: the positions and the background
    // keep their rows, and the differences of the narrower peak would need
    // finer steps.
    std::vector<Refined> peak;
    for (const Refined& r : refined_for(code, false))
      if (!r.global && !(r.slots[0] >= 6 && r.slots[0] <= 8)) peak.push_back(r);
    check_rows(code, peak, "a variance fixed");
  }
}

TEST(ProfileTof, TextureAbsorptionAndExtinctionDerivatives) {
  Engine_Test_State state;
  set_up_pattern(9);
  Profile_Services.Preferred_Orientation_Tof = Preferred_Orientation_Tof;
  Pattern_Slot(p).Nor = 0;
  Phase_Pattern(1, p).Pref_Axis[0] = {0.0f, 0.0f, 1.0f, 1.0f / 16.0f};
  auto& v = Profile_Parameters.Profile_Value;
  v(1, 12, p) = 0.2f;   // Pref1
  v(1, 13, p) = 0.1f;   // Pref2
  Pattern_Slot(p).Iabscor = 3;
  v(1, 41, p) = 0.1f;   // ABSCOR1
  v(1, 17, p) = 0.3f;  // extinction (every reflection away from the switch of its approximations)
  check_rows(9, {{{1}}, {{12}, false, 1e-2f}, {{13}, false, 1e-2f}, {{41}, false, 1e-2f}, {{17}, false, 0.01f}},
             "corrections");
}

TEST(ProfileTof, PositionsAndExponentialCoefficients) {
  struct Case {
    int code;
    bool with_table;
  };
  for (const Case c : {Case{9, false}, Case{13, false}, Case{7, false}, Case{9, true}}) {
    Engine_Test_State state;
    set_up_pattern(c.code);
    if (c.with_table) {
      Reflection_Arrays.ALFI(1, p) = 0.01f;
      Reflection_Arrays.BETI(1, p) = 0.002f;
      Reflection_Arrays.SL_I(1, p) = 1.5f;
    }
    int ng = 0, nl = 0;
    Calc_Reflection_Profile_Tof(1, p, ng, nl);
    const float d = Reflection_Arrays.REFS(1, 4, p);
    EXPECT_NEAR(d, 4.0f / std::sqrt(8.0f), 1e-6f);
    const float T = Reflection_Arrays.REFS(1, 2, p);
    // The stored position leaves out Zero and Dtt2 d^2.
    EXPECT_NEAR(T, dtt1 * d + (c.with_table ? 1.5f : 0.0f), 1e-2f) << c.code;
    const auto& v = Profile_Parameters.Profile_Value;
    const float a0 = 0.02f + v(1, 14, p), a1 = v(1, 36, p), b0 = v(1, 35, p), b1 = v(1, 37, p);
    const float alpha = Reflection_Arrays.REFS(1, 5, p), beta = Reflection_Arrays.REFS(1, 6, p);
    switch (c.code) {
      case 9:
        EXPECT_FLOAT_EQ(alpha, a0 + a1 / d + (c.with_table ? 0.01f : 0.0f));
        EXPECT_FLOAT_EQ(beta, b0 + b1 / (d * d * d * d) + (c.with_table ? 0.002f : 0.0f));
        break;
      case 13: {
        const float lambda = Global_Parameters.Global_Value(9, p) * d;
        EXPECT_FLOAT_EQ(alpha, 1.0f / (v(1, 14, p) + a1 * lambda));
        EXPECT_FLOAT_EQ(beta, 1.0f / b0);
        break;
      }
      default:
        EXPECT_EQ(alpha, 0.0f);
        EXPECT_EQ(beta, 0.0f);
        break;
    }
  }
  // Code 7 gives the exponential parameters no derivative.
  Engine_Test_State state;
  set_up_pattern(7);
  Run_Flags.Refined_Parameter_Count = 2;
  Profile_Parameters.Profile_Number(1, 14, p) = 1;
  Profile_Parameters.Profile_Number(1, 35, p) = 2;
  int ng = 0, nl = 0;
  Calc_Reflection_Profile_Tof(1, p, ng, nl);
  EXPECT_EQ(Parameter_Vector.DERIV(1), 0.0f);
  EXPECT_EQ(Parameter_Vector.DERIV(2), 0.0f);
}

TEST(ProfileTof, CrossoverGivesEpithermalAndThermalLimits) {
  Engine_Test_State state;
  set_up_pattern(10);
  const auto& g = Global_Parameters.Global_Value;
  const float Zero = g(1, p) + 3.0f, Ztherm = g(4, p);
  const float D1t = at1(Global_Parameters.Effective_Dtt1t, p), D2t = at1(Global_Parameters.Effective_Dtt2t, p);
  int ng = 0, nl = 0;
  struct Case {
    float wcross;
    bool epithermal;
  };
  for (const Case c : {Case{-500.0f, true}, Case{500.0f, false}}) {
    // Reflection 1 (d = 1.414, 1/d = 0.707 > Xcross, so u < 0): a large
    // positive Wcross makes z strongly negative (epithermal), a large
    // negative one strongly positive (thermal).
    Global_Parameters.Global_Value(8, p) = -c.wcross;
    Calc_Reflection_Profile_Tof(1, p, ng, nl);
    const float d = Reflection_Arrays.REFS(1, 4, p);
    const float Te = Zero + dtt1 * d, Tt = Ztherm - D2t / d + D1t * d;
    const auto& v = Profile_Parameters.Profile_Value;
    if (c.epithermal) {
      EXPECT_NEAR(Reflection_Arrays.REFS(1, 2, p), Te, 1e-3f * Te);
      EXPECT_NEAR(Reflection_Arrays.REFS(1, 5, p), 1.0f / (v(1, 14, p) + v(1, 36, p) * d), 1e-6f);
    } else {
      EXPECT_NEAR(Reflection_Arrays.REFS(1, 2, p), Tt, 1e-3f * Tt);
      EXPECT_NEAR(Reflection_Arrays.REFS(1, 5, p), 1.0f / (v(1, 60, p) - v(1, 62, p) / d), 1e-6f);
    }
  }
}

TEST(ProfileTof, WidthPartialsAgreeWithDifferences) {
  // H and eta by sigma^2 and gamma, with the Gaussian FWHM HG = sqrt(8 ln2 sigma^2).
  const auto width = [](float s2, float g, float& H, float& eta) { Tch_Fwhm_Eta(std::sqrt(5.5451775f * s2), g, H, eta); };
  for (const auto& [s2, g] : {std::pair{100.0f, 5.0f}, std::pair{40.0f, 20.0f}, std::pair{4.0f, 30.0f}}) {
    float H = 0.0f, eta = 0.0f;
    width(s2, g, H, eta);
    float dH_dHG = 0, dH_dHL = 0, deta_ds2 = 0, deta_dg = 0, deta_dH = 0;
    Tof_Tch_Derivatives(s2, g, H, dH_dHG, dH_dHL, deta_ds2, deta_dg, deta_dH);
    const double hs = 1e-2 * s2, hg = 1e-2 * g;
    float Hp, Hm, ep, em;
    width(s2 + hs, g, Hp, ep);
    width(s2 - hs, g, Hm, em);
    const double HG = std::sqrt(5.5451775 * s2);
    const double dHG_ds2 = 0.5 * 5.5451775 / HG;
    EXPECT_NEAR(dH_dHG, (Hp - Hm) / (2 * hs) / dHG_ds2, 2e-3);
    EXPECT_NEAR(deta_ds2, (ep - em) / (2 * hs), 2e-3 * std::fabs(deta_ds2) + 1e-6);
    width(s2, g + hg, Hp, ep);
    width(s2, g - hg, Hm, em);
    EXPECT_NEAR(dH_dHL, (Hp - Hm) / (2 * hg), 2e-3);
    EXPECT_NEAR(deta_dg, (ep - em) / (2 * hg), 2e-3 * std::fabs(deta_dg) + 1e-6);
    // deta/dH at fixed gamma: eta as a function of q = gamma/H.
    const float q = g / H, dq = 1e-3f;
    const auto eta_of = [](float x) { return 1.36603f * x - 0.47719f * x * x + 0.11116f * x * x * x; };
    EXPECT_NEAR(deta_dH, -(eta_of(q + dq) - eta_of(q - dq)) / (2 * dq) * q / H, 1e-4);
  }
}

TEST(ProfileTof, PeakEqualsDirectConvolution) {
  // Back-to-back exponentials (normalised, rise alpha, decay beta) convolved
  // with a Gaussian of variance sigma^2, by a direct sum.
  const float alpha = 0.08f, beta = 0.03f, s2 = 60.0f;
  const float H = 2.35482f * std::sqrt(s2);
  tlvr::tof_profiles::tof_lorentz_on = false;
  for (float dt : {-60.0f, -15.0f, 0.0f, 10.0f, 40.0f, 120.0f}) {
    float value = 0.0f;
    tlvr::tof_profiles::tof_jorgensen_vondreele(dt, alpha, beta, H, 0.0f, value);
    const double n = 0.5 * alpha * beta / (alpha + beta);
    double sum = 0.0;
    const double h = 0.01;
    for (double u = -400.0; u <= 400.0; u += h) {
      const double e = u < 0.0 ? 2.0 * n * std::exp(alpha * u) : 2.0 * n * std::exp(-beta * u);
      const double g = std::exp(-(dt - u) * (dt - u) / (2.0 * s2)) / std::sqrt(2.0 * M_PI * s2);
      sum += e * g * h;
    }
    EXPECT_NEAR(value, sum, 1e-4 * sum + 1e-9) << dt;
  }
}

TEST(ProfileTof, PhasesWithoutACalculationAreRefused) {
  struct Case {
    int jbt, code;
  };
  for (const Case c : {Case{15, 9}, Case{4, 9}, Case{2, 5}}) {
    Engine_Test_State state;
    set_up_pattern(c.code);
    at1(Phase_Flags, 1).Jbt = c.jbt;
    int ng = 0, nl = 0;
    EXPECT_THROW(Calc_Profile_Dispatch_Tof(p, ng, nl), Program_Stop) << c.jbt << " " << c.code;
    EXPECT_NE(Recorded_Messages.boxes.back().text.find("pattern"), std::string::npos);
  }
}

TEST(ProfileTof, PolynomialBackgroundTakesPowersOnly) {
  Engine_Test_State state;
  set_up_pattern(9);
  for (int uni : {1, 2, 0}) {
    Pattern_Slot(p).Uni = uni;
    std::array<float, Max_Background_Terms> d{};
    const float x = 12000.0f, t = x / 9000.0f - 1.0f;
    ASSERT_EQ(Background_Model_Derivatives(p, x, d), 12);
    for (int k = 1; k <= 11; ++k)
      EXPECT_FLOAT_EQ(d[static_cast<std::size_t>(k)],
                      uni == 0 && k >= 9 ? std::pow(x, -static_cast<float>(k - 8)) : std::pow(t, static_cast<float>(k)))
          << uni << " " << k;
  }
}

TEST(ProfileTof, NegativeWidthsAreFixedAndFlagged) {
  Engine_Test_State state;
  set_up_pattern(9);
  Profile_Parameters.Profile_Value(1, 5, p) = -1000.0f;
  Profile_Parameters.Profile_Value(1, 48, p) = -100.0f;
  int ng = 0, nl = 0;
  Calc_Reflection_Profile_Tof(1, p, ng, nl);
  EXPECT_EQ(ng, -1);
  EXPECT_EQ(nl, -1);
  EXPECT_EQ(Reflection_Arrays.HALFG(1, p), 1.0e-10f);
  EXPECT_EQ(Reflection_Arrays.HALFL(1, p), 1.0e-10f);
  EXPECT_NEAR(Reflection_Arrays.REFS(1, 1, p), 2.35482e-5f, 1e-9f);
}

// Widths below zero at every reflection leave the exponentials of the
// back-to-back shapes, still a peak on the points; the pseudo-Voigt of code
// 7 is then nothing at any point.
TEST(ProfileTof, PeaksOfNegativeWidthsReachThePointsThroughTheirExponentials) {
  for (int code : {7, 9, 13}) {
    Engine_Test_State state;
    set_up_pattern(code);
    compute_and_order();
    Profile_Parameters.Profile_Value(1, 5, p) = -1000.0f;
    Profile_Parameters.Profile_Value(1, 48, p) = -100.0f;
    EXPECT_EQ(Reflections_Reach_Points(p, Calc_Reflection_Window_Tof).cause,
              code == 7 ? Reflection_Reach::Cause::widths_below_zero : Reflection_Reach::Cause::reached)
        << code;
  }
}

}  // namespace
