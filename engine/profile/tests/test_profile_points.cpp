// The per-reflection quantities and the per-point sums of a small pattern of
// our own for every profile code: the derivative of each point by every
// refined parameter against central differences, the normal matrix and
// vector against J'WJ and J'Wr built from the same rows, the ordering of
// reflections per point with its limits and stops, and the lazy pattern
// driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_profile_internal.h"  // Block_Store
#include "profile_test_patterns.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_engine_threads.h"
#include "tlvr_powderprofiles_finger.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using tlvr::at1;
using profile_test::Refined;

constexpr int p = 1;
void number(const std::vector<Refined>& refined) { profile_test::number(refined, p); }
constexpr int npts = 851;  // 18 .. 35 degrees in steps of 0.02

int pack(int phase, int wavelength, int h, int k, int l) { return *Pack_Reflection_Code(phase, wavelength, {h, k, l}); }

// A refined quantity: the slots it stands in (profile slots of phase 1, or
// global slots when `global`), its number and its step.
// A strain term of our own: S = slot 18 x 100 q, so that the strain path is
// exercised with a known derivative.
void test_strain(int, int, float, float, float, int phase, float& result, float q, const Metric_Upper&,
                 Model_Derivative_Vector* d) {
  result = Profile_Parameters.Profile_Value(phase, 18, p) * 100.0f * q;
  if (d) {
    d->fill(0.0f);
    (*d)[0] = 100.0f * q;
  }
}

// The arrays of `patterns` patterns and `parameters` refined parameters,
// phase 1 in each.
void set_up_dimensions(int patterns, int parameters) {
  Dimension_Limits = {patterns, 1000, 20, parameters, 8};
  Allocate_Engine_Arrays();
  Reset_Engine_Data();
  Run_Flags.Nph = 1;
}

// Pattern q of the code: its points, its three reflections of phase 1 and
// the phase's and the pattern's values.
void fill_pattern(int code, int q) {
  Pattern_Flags_Type& s = Pattern_Slot(q);
  s.Job = 0;
  s.Uni = 0;
  s.Iwg = 0;
  s.W_PAT = 1.0f;
  s.Wdt = 12.0f;
  s.Lambda = {1.0f, 1.0f};
  s.Thmin = 18.0f;
  s.Step = 0.02f;
  s.Thmax = 35.0f;
  s.AsyLim = 30.0f;  // the first two reflections take the asymmetry
  s.Bkpos = 25.0f;
  s.Nba = 0;
  s.Nba_Sign = 1;
  at1(Measured_Patterns, q).NPTS = npts;
  at1(Measured_Patterns, q).Constant_Step = 1;
  for (int i = 1; i <= npts; ++i) {
    Pattern_Points.TXV(i, q) = 18.0f + 0.02f * (i - 1);
    Pattern_Points.Y(i, q) = 100.0f + 10.0f * std::sin(0.1f * i);
    Pattern_Points.VAR(i, q) = Pattern_Points.Y(i, q);
  }
  at1(Phase_Flags, 1).Jbt = 2;  // intensities given
  Phase_Pattern(1, q).Contribution = 1;
  Phase_Pattern(1, q).Npr = code;
  Phase_Reflection_Count(1, q) = 3;
  // Cubic a = 5, lambda 1: (111) at 19.9, (200) at 23.1, (220) at 32.9 degrees.
  const int hkl[3][3] = {{1, 1, 1}, {2, 0, 0}, {2, 2, 0}};
  const float ff[3] = {1000.0f, 600.0f, 800.0f}, lf[3] = {1.0f, 1.3f, 0.8f};
  for (int j = 1; j <= 3; ++j) {
    Reflection_Arrays.IREFS(j, q) = pack(1, 1, hkl[j - 1][0], hkl[j - 1][1], hkl[j - 1][2]);
    Reflection_Arrays.FF(j, q) = ff[j - 1];
    Reflection_Arrays.CORR(j, q) = 1.0f;
    Reflection_Arrays.REFS(j, 3, q) = lf[j - 1];
  }
  auto& v = Profile_Parameters.Profile_Value;
  v(1, 1, q) = 0.5f;  // Scale
  v(1, 3, q) = 0.02f;
  v(1, 4, q) = -0.01f;
  v(1, 5, q) = 0.01f;
  for (int s6 = 6; s6 <= 8; ++s6) v(1, s6, q) = 1.0f / 25.0f;
  v(1, 14, q) = 0.03f;  // Asy1
  v(1, 35, q) = 0.01f;  // Asy2
  v(1, 18, q) = 0.002f;  // the test strain
  v(1, 15, q) = 0.0f;    // X: no mixing or exponent that moves with 2theta
  Global_Parameters.Global_Value(1, q) = 0.01f;   // Zero
  Global_Parameters.Global_Value(2, q) = 0.02f;   // SyCos
  Global_Parameters.Global_Value(3, q) = -0.01f;  // SySin
  Global_Parameters.Global_Value(14, q) = 20.0f;  // background b1, b2
  Global_Parameters.Global_Value(15, q) = 3.0f;
  Profile_Services = {};
  Profile_Services.Strain = test_strain;
  switch (code) {
    case 4:
      v(1, 17, q) = 0.4f;
      v(1, 15, q) = 0.1f;
      v(1, 16, q) = 0.15f;
      v(1, 41, q) = 0.002f;
      v(1, 42, q) = 0.5f;
      break;
    case 5:
    case 12:
      v(1, 17, q) = 0.4f;
      v(1, 41, q) = 0.02f;
      v(1, 42, q) = 0.01f;
      break;
    case 6:
      v(1, 17, q) = 1.71f;  // mid-way between two nodes of the gamma-ratio table
      break;
    case 7:
      v(1, 15, q) = 0.01f;
      v(1, 16, q) = 0.03f;
      v(1, 41, q) = 0.02f;
      v(1, 42, q) = 0.01f;
      v(1, 14, q) = 0.0f;  // the divergence alone makes the asymmetry
      v(1, 35, q) = 0.0f;
      break;
    case 11:
      v(1, 17, q) = 0.3f;
      v(1, 49, q) = 0.6f;
      v(1, 46, q) = 0.03f;
      v(1, 47, q) = -0.01f;
      v(1, 48, q) = 0.02f;
      v(1, 41, q) = 0.0005f;
      break;
    case 8: {
      Numerical_Profile = {};
      Numerical_Profile.Num_Prof_Npts = 141;
      Numerical_Profile.Num_Prof_Ntab = 1;
      for (int n = 0; n < 141; ++n) {
        const float t = -7.0f + 0.1f * n;
        Numerical_Profile.Num_Prof_Abscissa[static_cast<std::size_t>(n)] = t;
        Numerical_Profile.Num_Prof_Values(n + 1, 1) = 0.93943727f * std::exp(-2.7725887f * t * t);
      }
      break;
    }
    default:
      break;
  }
}

void set_up_pattern(int code) {
  set_up_dimensions(1, 40);
  fill_pattern(code, p);
}

// The refined quantities of a code; the asymmetry parameters only where the
// pattern lets them act (a refined Asy1 with no reflection below the limit
// stops the ordering).
std::vector<Refined> refined_for(int code, bool asymmetry = true) {
  std::vector<Refined> r = {{{1}},
                            {{3}, false, 1e-4f},
                            {{4}, false, 1e-4f},
                            {{5}, false, 1e-5f},
                            {{6, 7, 8}, false, 1e-5f},
                            {{1}, true, 2e-3f},
                            {{2}, true, 2e-3f},
                            {{3}, true, 4e-3f},
                            {{14}, true, 1.0f},
                            {{15}, true, 1.0f}};
  if (code != 7 && asymmetry) {
    r.push_back({{14}, false, 1e-3f});
    r.push_back({{35}, false, 1e-3f});
  }
  if (code != 8) r.push_back({{18}, false, 1e-4f});
  switch (code) {
    case 4:
      for (int s : {17, 15, 16, 42}) r.push_back({{s}, false, 1e-3f});
      r.push_back({{41}, false, 1e-5f});
      break;
    case 5:
      r.push_back({{17}});
      break;
    case 6:
      r.push_back({{17}, false, 1e-3f});
      break;
    case 7:
      for (int s : {15, 16, 41, 42}) r.push_back({{s}, false, 1e-4f});
      break;
    case 11:
      for (int s : {17, 49}) r.push_back({{s}, false, 1e-3f});
      for (int s : {46, 47, 48}) r.push_back({{s}, false, 1e-4f});
      r.push_back({{41}, false, 1e-6f});
      break;
    case 12:
      for (int s : {17, 41, 42}) r.push_back({{s}, false, 1e-4f});
      break;
    default:
      break;
  }
  return r;
}

// YC + BK at every point, the reflections recomputed.
// The reflections computed and ordered, as the reflection list leaves them
// before the first cycle.
void compute_and_order(int q = p) {
  int ng = 0, nl = 0;
  for (int j = 1; j <= 3; ++j) Calc_Reflection_Profile_Cw(j, q, ng, nl);
  Order_Reflections_Per_Point(q, npts);
}

std::vector<double> total_profile() {
  int ng = 0, nl = 0;
  compute_and_order();
  for (int i = 1; i <= npts; ++i) Pattern_Points.BK(i, p) = Background_Model_Value(p, Pattern_Points.TXV(i, p));
  const int job = Pattern_Slot(p).Job;
  Pattern_Slot(p).Job = 2;  // calculation only
  Calc_Profile_Dispatch(p, ng, nl);
  Pattern_Slot(p).Job = job;
  std::vector<double> y(npts + 1);
  for (int i = 1; i <= npts; ++i) y[i] = Pattern_Points.YC(i, p) + Pattern_Points.BK(i, p);
  return y;
}

// The derivative rows of the points, by the per-point routine.
std::vector<std::vector<double>> derivative_rows(int npar) {
  int ng = 0, nl = 0;
  compute_and_order();
  for (int j = 1; j <= 3; ++j) Calc_Reflection_Profile_Cw(j, p, ng, nl);
  Prepare_Profile_Pattern(p);
  return profile_test::point_rows(p, npts, npar, Calc_Profile_Points_Cw);
}

// Whether the reduced distance of point i from some reflection lies within
// `margin` of a node of the numerical profile (spacing 0.1 from -7).
bool near_profile_node(int i, float margin) {
  for (int j = 1; j <= 3; ++j) {
    const float P2 = Reflection_Arrays.REFS(j, 2, p), th = P2 / 114.59155f;
    const float P = P2 + 0.01f + 0.02f * std::cos(th) - 0.01f * std::sin(2.0f * th);
    const float t = (Pattern_Points.TXV(i, p) - P) / Reflection_Arrays.REFS(j, 1, p);
    if (std::fabs(t) > 7.0f) continue;
    const float u = (t + 7.0f) / 0.1f;
    if (std::fabs(u - std::round(u)) * 0.1f < margin) return true;
  }
  return false;
}

// The derivative rows of pattern points against central differences of the
// calculated profile (YC + BK) for every refined parameter of the code. With
// `axial`, codes 7 and 12 take the axial-divergence asymmetry, whose
// position, S_L and D_L derivatives are those of the peak kernel (taken at
// fixed quadrature points, good to about a tenth of the largest); the others
// hold to 2e-3 of the parameter's largest derivative.
// `adjust` changes the pattern after its set-up (the clamped cases); then
// the quantities that move the positions are left out: a peak with one side
// of width 1e-10 jumps at its top, where differences of the position mean
// nothing, and the fixed widths leave the positions' rows as they were.
void check_derivatives(int code, bool axial, const std::function<void()>& adjust = {}) {
  Engine_Test_State state;
  set_up_pattern(code);
  if ((code == 7 || code == 12) && !axial) Pattern_Slot(p).AsyLim = 0.0f;
  if (adjust) adjust();
  const std::vector<Refined> refined = refined_for(code, Pattern_Slot(p).AsyLim > 0.0f);
  number(refined);
  const int npar = static_cast<int>(refined.size());
  const std::vector<std::vector<double>> rows = derivative_rows(npar);
  // The points on the flanks and tops of the three peaks.
  std::vector<int> points;
  const std::vector<double> y0 = total_profile();
  for (int i = 2; i < npts; i += 2)
    if (y0[i] - Pattern_Points.BK(i, p) > 5.0 && !(code == 8 && near_profile_node(i, 0.03f))) points.push_back(i);
  ASSERT_GT(points.size(), 6u) << code;
  for (int n = 1; n <= npar; ++n) {
    const Refined& r = refined[static_cast<std::size_t>(n - 1)];
    const bool position = r.global ? r.slots[0] <= 3 : r.slots[0] >= 6 && r.slots[0] <= 8;
    if (adjust && position) continue;
    const std::vector<double> fd = profile_test::differences(r, p, total_profile, false);
    double largest = 0.0;
    for (int i : points) largest = std::max(largest, std::fabs(fd[i]));
    const bool kernel = axial && (r.global ? r.slots[0] <= 3 : (r.slots[0] >= 6 && r.slots[0] <= 8) ||
                                                                   r.slots[0] == 41 || r.slots[0] == 42);
    // The cell also moves the width through theta, which its row leaves out.
    const bool cell = !r.global && r.slots[0] == 6;
    // Between the nodes of the gamma-ratio table the ratio is linear while
    // its derivative is interpolated from the tabulated derivative.
    const bool exponent = code == 6 && !r.global && r.slots[0] == 17;
    const double tolerance = (kernel ? 0.15 : cell || exponent ? 1.5e-2 : 2e-3) * largest + 1e-6;
    for (int i : points) {
      EXPECT_NEAR(rows[i][n], fd[i], tolerance) << "code " << code << (axial ? " axial" : "") << " parameter " << n
                                             << " (slot " << r.slots[0] << (r.global ? " global" : "") << ") point "
                                             << i << (adjust ? " (a width fixed)" : "");
    }
  }
}

// The points reached by reflection j alone (KR), their peak above 5 counts.
std::vector<int> points_of_reflection_alone(int j) {
  const std::int64_t maxr = Dimension_Limits.MaxREFLX;
  const std::vector<double> y = total_profile();
  std::vector<int> alone;
  for (int i = 1; i <= npts; ++i) {
    const std::int64_t K = Pattern_Points.KR(i, p);
    if (K % maxr == j && (K / maxr) % maxr == j && y[i] - Pattern_Points.BK(i, p) > 5.0) alone.push_back(i);
  }
  return alone;
}

TEST(ProfilePoints, DerivativesOfEveryCodeAgreeWithCentralDifferences) {
  for (int code : {0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 12}) check_derivatives(code, false);
  check_derivatives(7, true);
  check_derivatives(12, true);
}

// A width that comes out negative is fixed to 1e-10, and while it is fixed
// it no longer follows the parameters that make it: their derivative is 0
// there, as the central differences find. The Gaussian width of (220) (U
// strongly negative) for the codes whose width it is or shares, the
// Lorentzian width of (111) (Y negative) and the right-side width of a split
// peak (Ur negative) at (220); the other reflections keep their widths.
TEST(ProfilePoints, FixedWidthsHaveNoDerivativeByTheirParameters) {
  const auto gaussian_of_220 = [] {
    auto& v = Profile_Parameters.Profile_Value;
    v(1, 3, p) = -0.17f, v(1, 4, p) = 0.0f, v(1, 5, p) = 0.01f;
    v(1, 18, p) = 0.0f;  // no strain term in the width
    v(1, 41, p) = 0.0f;  // nor the extra left term of code 11
    int ng = 0, nl = 0;
    for (int j = 1; j <= 3; ++j) Calc_Reflection_Profile_Cw(j, p, ng, nl);
    ASSERT_EQ(Reflection_Arrays.HALFG(3, p), 1.0e-10f);
    ASSERT_GT(Reflection_Arrays.HALFG(2, p), 0.04f);
  };
  for (int code : {5, 7, 11, 12}) check_derivatives(code, false, gaussian_of_220);
  check_derivatives(7, false, [] {
    Profile_Parameters.Profile_Value(1, 15, p) = 0.2f;    // X
    Profile_Parameters.Profile_Value(1, 16, p) = -0.038f;  // Y
    int ng = 0, nl = 0;
    for (int j = 1; j <= 3; ++j) Calc_Reflection_Profile_Cw(j, p, ng, nl);
    ASSERT_EQ(Reflection_Arrays.HALFL(1, p), 1.0e-10f);
    ASSERT_GT(Reflection_Arrays.HALFL(2, p), 1.0e-3f);
  });
  check_derivatives(11, false, [] {
    Profile_Parameters.Profile_Value(1, 46, p) = -0.3f;  // Ur
    int ng = 0, nl = 0;
    for (int j = 1; j <= 3; ++j) Calc_Reflection_Profile_Cw(j, p, ng, nl);
    ASSERT_EQ(Reflection_Arrays.HALFL(3, p), 1.0e-10f);
    ASSERT_GT(Reflection_Arrays.HALFL(1, p), 0.01f);
  });

  // Where the peak of code 7 is (220) alone, its Gaussian width fixed: the
  // rows of U, V and W are 0 exactly, the rows of its Lorentzian width are not.
  Engine_Test_State state;
  set_up_pattern(7);
  Pattern_Slot(p).AsyLim = 0.0f;
  const std::vector<Refined> refined = refined_for(7, false);
  number(refined);
  Profile_Parameters.Profile_Value(1, 3, p) = -0.17f;
  Profile_Parameters.Profile_Value(1, 4, p) = 0.0f;
  Profile_Parameters.Profile_Value(1, 18, p) = 0.0f;
  const std::vector<std::vector<double>> rows = derivative_rows(static_cast<int>(refined.size()));
  const std::vector<int> alone = points_of_reflection_alone(3);
  ASSERT_GT(alone.size(), 5u);
  for (int i : alone)
    for (std::size_t n = 0; n < refined.size(); ++n) {
      const int slot = refined[n].slots[0];
      if (refined[n].global) continue;
      if (slot == 3 || slot == 4 || slot == 5) {
        EXPECT_EQ(rows[i][n + 1], 0.0) << "slot " << slot << " point " << i;
      }
      if (slot == 15 || slot == 16) {
        EXPECT_NE(rows[i][n + 1], 0.0) << "slot " << slot << " point " << i;
      }
    }
}

TEST(ProfilePoints, NormalEquationsEqualTheWeightedProductOfTheRows) {
  Engine_Test_State state;
  set_up_pattern(5);
  Pattern_Slot(p).Iwg = 2;
  const std::vector<Refined> refined = refined_for(5);
  number(refined);
  const int npar = static_cast<int>(refined.size());
  for (int i = 1; i <= npts; ++i) Pattern_Points.BK(i, p) = Background_Model_Value(p, Pattern_Points.TXV(i, p));
  compute_and_order();
  Parameter_Vector.RJAC.fill(0.0f);
  Parameter_Vector.VX.fill(0.0f);
  int ng = 0, nl = 0;
  Calc_Profile_Dispatch(p, ng, nl);
  std::vector<float> rjac(Parameter_Vector.RJAC.elements().begin(), Parameter_Vector.RJAC.elements().end());
  std::vector<float> vx(Parameter_Vector.VX.elements().begin(), Parameter_Vector.VX.elements().end());
  const std::vector<double> yc = [] {
    std::vector<double> y(npts + 1);
    for (int i = 1; i <= npts; ++i) y[i] = Pattern_Points.YC(i, p);
    return y;
  }();
  const std::vector<std::vector<double>> rows = derivative_rows(npar);
  const int ld = Dimension_Limits.MaxPARAM;
  for (int k = 1; k <= npar; ++k) {
    double v = 0.0, v_size = 0.0;
    std::vector<double> m(npar + 1, 0.0), m_size(npar + 1, 0.0);
    for (int i = 1; i <= npts; ++i) {
      const double b = Pattern_Points.BK(i, p), yo = Pattern_Points.Y(i, p);
      const double q = (2.0 * (yc[i] + b) + yo) * 0.2 / 3.0;
      const double w = 1.0 / (q * q + Pattern_Points.VAR(i, p));
      v += w * (yo - yc[i] - b) * rows[i][k];
      v_size += std::fabs(w * (yo - yc[i] - b) * rows[i][k]);
      for (int c = k; c <= npar; ++c) {
        m[c] += w * rows[i][k] * rows[i][c];
        m_size[c] += std::fabs(w * rows[i][k] * rows[i][c]);
      }
    }
    // Single-precision weights: agreement to 1e-5 of the sum of the terms' sizes.
    EXPECT_NEAR(vx[k - 1], v, 1e-5 * v_size + 1e-6) << k;
    for (int c = k; c <= npar; ++c)
      EXPECT_NEAR(rjac[static_cast<std::size_t>((c - 1) * ld + (k - 1))], m[c], 1e-5 * m_size[c] + 1e-6)
          << k << "," << c;
    // The lower triangle is not touched.
    if (k > 1) {
      EXPECT_EQ(rjac[static_cast<std::size_t>((k - 2) * ld + (k - 1))], 0.0f);
    }
  }
}

TEST(ProfilePoints, OrderingMarksWindowsExclusionsAndLimits) {
  Engine_Test_State state;
  set_up_pattern(0);
  Pattern_Slot(p).Nex = 1;
  Background_Points.Excluded_Low(1, p) = 34.0f;
  Background_Points.Excluded_High(1, p) = 40.0f;
  int ng = 0, nl = 0;
  for (int j = 1; j <= 3; ++j) Calc_Reflection_Profile_Cw(j, p, ng, nl);
  Order_Reflections_Per_Point(p, npts);
  const std::int64_t maxr = Dimension_Limits.MaxREFLX;
  const auto first = [&](int i) { return Pattern_Points.KR(i, p) % maxr; };
  const auto last = [&](int i) { return (Pattern_Points.KR(i, p) / maxr) % maxr; };
  // Point 1 (18 degrees) lies beyond every window: KR 0; points of 34 .. 35
  // are excluded.
  EXPECT_EQ(Pattern_Points.KR(1, p), 0);
  EXPECT_EQ(Pattern_Points.KR(npts, p), maxr);
  // Each reflection marks the points of its window, the first reached point
  // starting from reflection 1.
  for (int j = 1; j <= 3; ++j) {
    const float P = Reflection_Arrays.REFS(j, 2, p) + 0.01f + 0.02f * std::cos(Reflection_Arrays.REFS(j, 2, p) / 114.59f) -
                    0.01f * std::sin(Reflection_Arrays.REFS(j, 2, p) / 57.2958f);
    const int i = static_cast<int>((P - 18.0f) / 0.02f + 1.5f);
    EXPECT_LE(first(i), j);
    EXPECT_EQ(last(i), j) << j;
  }
  // MaxOVERL reflections at a point pass, one more stops with the listing.
  Dimension_Limits.MaxOVERL = 2;
  for (int j = 1; j <= 3; ++j) Reflection_Arrays.REFS(j, 1, p) = 2.0f;  // windows of 24 degrees
  Pattern_Slot(p).Wdt = 6.0f;
  EXPECT_THROW(Order_Reflections_Per_Point(p, npts), Program_Stop);
  EXPECT_EQ(Recorded_Messages.boxes.back().text, excessive_overlap_text);
  Dimension_Limits.MaxOVERL = 3;
  EXPECT_NO_THROW(Order_Reflections_Per_Point(p, npts));
  // No reflection at all.
  Phase_Reflection_Count(1, p) = 0;
  EXPECT_THROW(Order_Reflections_Per_Point(p, npts), Program_Stop);
  EXPECT_EQ(Recorded_Messages.boxes.back().text, no_reflections_text);
  Phase_Reflection_Count(1, p) = 3;
  // Asymmetry refined with the limit below the first reflection.
  Pattern_Slot(p).AsyLim = 5.0f;
  Profile_Parameters.Profile_Number(1, 14, p) = 1;
  EXPECT_THROW(Order_Reflections_Per_Point(p, npts), Program_Stop);
  EXPECT_EQ(Recorded_Messages.boxes.back().text, asymmetry_usage_text);
  Profile_Parameters.Profile_Number(1, 14, p) = 0;
  // Preferred orientation refined with both values 0.
  Profile_Parameters.Profile_Number(1, 13, p) = 2;
  EXPECT_THROW(Order_Reflections_Per_Point(p, npts), Program_Stop);
  EXPECT_EQ(Recorded_Messages.boxes.back().text, orientation_usage_text);
}

// Many reflections in no order of position, windows inside others, across
// the ends of the pattern and beyond it: each point's first reflection is
// the lowest whose window holds it and its last the highest, as a direct
// marking of every window finds them.
TEST(ProfilePoints, OrderingFindsTheLowestAndHighestReflectionOfEveryPoint) {
  Engine_Test_State state;
  set_up_pattern(0);
  for (int g = 1; g <= 3; ++g) Global_Parameters.Global_Value(g, p) = 0.0f;  // no shift of the windows
  Pattern_Slot(p).Wdt = 4.0f;
  constexpr int count = 19;  // below MaxREFLX, which KR cannot hold as a first reflection
  Dimension_Limits.MaxOVERL = count;
  Phase_Reflection_Count(1, p) = count;
  for (int j = 1; j <= count; ++j) {
    Reflection_Arrays.IREFS(j, p) = pack(1, 1, j, 0, 0);
    // Positions from 14 to 39 degrees out of order, widths of 0.01 to 0.58.
    Reflection_Arrays.REFS(j, 2, p) = 14.0f + std::fmod(7.3f * static_cast<float>(j), 25.0f);
    Reflection_Arrays.REFS(j, 1, p) = 0.01f + 0.03f * static_cast<float>((j * 11) % 20);
  }
  Order_Reflections_Per_Point(p, npts);
  std::vector<int> lowest(npts + 1, 0), highest(npts + 1, 0);
  for (int j = 1; j <= count; ++j) {
    const float P = Reflection_Arrays.REFS(j, 2, p), reach = Reflection_Arrays.REFS(j, 1, p) * Pattern_Slot(p).Wdt;
    for (int i = 1; i <= npts; ++i) {
      const float x = Pattern_Points.TXV(i, p);
      if (x < P - reach - 0.011f || x > P + reach + 0.011f) continue;  // within half a step of the window
      if (x > P - reach + 0.011f && x < P + reach - 0.011f) {
        if (lowest[i] == 0) lowest[i] = j;
        highest[i] = j;
      }
    }
  }
  const std::int64_t maxr = Dimension_Limits.MaxREFLX;
  int compared = 0;
  bool first_reached = false;
  for (int i = 1; i <= npts; ++i) {
    const std::int64_t K = Pattern_Points.KR(i, p);
    const int first = static_cast<int>(K % maxr), last = static_cast<int>((K / maxr) % maxr);
    // Points at the edge of a window (within half a step) are left out.
    bool edge = false;
    for (int j = 1; j <= count; ++j) {
      const float P = Reflection_Arrays.REFS(j, 2, p), reach = Reflection_Arrays.REFS(j, 1, p) * Pattern_Slot(p).Wdt;
      const float x = Pattern_Points.TXV(i, p);
      if (std::fabs(x - (P - reach)) <= 0.011f || std::fabs(x - (P + reach)) <= 0.011f) edge = true;
    }
    if (first != 0 && !first_reached) {
      first_reached = true;  // the first point reached starts from reflection 1
      continue;
    }
    if (edge) continue;
    EXPECT_EQ(last, highest[i]) << i;
    EXPECT_EQ(first, lowest[i]) << i;
    ++compared;
  }
  EXPECT_GT(compared, npts / 2);
}

// A pattern of many points, its windows across the chunks the marking
// works in apart: at any number of threads every point's first and last
// reflection are the lowest and highest whose window holds it, as a direct
// marking of every window finds them.
TEST(ProfilePoints, OrderingOfAPatternOfManyPointsIsThatOfEveryWindowAtAnyThreadCount) {
  Engine_Test_State state;
  set_up_pattern(0);
  constexpr int many = 50000, count = 300;
  Dimension_Limits.MaxPOINT = many;
  Dimension_Limits.MaxREFLX = count + 1;
  Dimension_Limits.MaxOVERL = count;
  Deallocate_Engine_Arrays();
  Allocate_Engine_Arrays();
  Pattern_Slot(p).Thmin = 10.0f;
  Pattern_Slot(p).Step = 0.002f;
  Pattern_Slot(p).Thmax = 10.0f + 0.002f * (many - 1);
  at1(Measured_Patterns, p).NPTS = many;
  for (int i = 1; i <= many; ++i) {
    Pattern_Points.TXV(i, p) = 10.0f + 0.002f * static_cast<float>(i - 1);
    Pattern_Points.Y(i, p) = 100.0f;
    Pattern_Points.VAR(i, p) = 100.0f;
  }
  for (int g = 1; g <= 3; ++g) Global_Parameters.Global_Value(g, p) = 0.0f;  // no shift of the windows
  Pattern_Slot(p).Wdt = 4.0f;
  Phase_Reflection_Count(1, p) = count;
  for (int j = 1; j <= count; ++j) {
    Reflection_Arrays.IREFS(j, p) = pack(1, 1, j, 0, 0);
    // Positions from 8 to 112 degrees out of order, some beyond the points;
    // reaches of 0.004 to 12 degrees, windows inside others.
    Reflection_Arrays.REFS(j, 2, p) = 8.0f + std::fmod(37.31f * static_cast<float>(j), 104.0f);
    Reflection_Arrays.REFS(j, 1, p) = 0.001f + 0.0157f * static_cast<float>((j * 37) % 191);
  }
  // Direct marking, points within a hundredth of a step of a window's edge
  // left out.
  std::vector<int> lowest(many + 1, 0), highest(many + 1, 0);
  std::vector<bool> edge(many + 1, false);
  for (int j = 1; j <= count; ++j) {
    const double P = Reflection_Arrays.REFS(j, 2, p), reach = Reflection_Arrays.REFS(j, 1, p) * Pattern_Slot(p).Wdt;
    for (int i = 1; i <= many; ++i) {
      const double x = Pattern_Points.TXV(i, p);
      if (std::fabs(x - (P - reach)) <= 0.0011 || std::fabs(x - (P + reach)) <= 0.0011) edge[i] = true;
      if (x < P - reach || x > P + reach) continue;
      if (lowest[i] == 0) lowest[i] = j;
      highest[i] = j;
    }
  }
  const std::int64_t maxr = Dimension_Limits.MaxREFLX;
  std::vector<std::int64_t> one_thread;
  for (const int threads : {1, 3, 8}) {
    const Run_Threads pool(threads);
    Pattern_Points.KR.fill(0);
    ASSERT_EQ(Run_Until_Stop([] { Order_Reflections_Per_Point(p, many); }), 0)
        << (Recorded_Messages.boxes.empty() ? std::string() : Recorded_Messages.boxes.back().text);
    std::vector<std::int64_t> kr(Pattern_Points.KR.slice(p).begin(), Pattern_Points.KR.slice(p).end());
    if (threads == 1) one_thread = kr;
    EXPECT_EQ(kr, one_thread) << threads << " threads";
    int compared = 0;
    bool first_reached = false;
    for (int i = 1; i <= many; ++i) {
      const std::int64_t K = Pattern_Points.KR(i, p);
      const int first = static_cast<int>(K % maxr), last = static_cast<int>((K / maxr) % maxr);
      if (first != 0 && !first_reached) {
        first_reached = true;  // the first point reached starts from reflection 1
        continue;
      }
      if (edge[i]) continue;
      ASSERT_EQ(first, lowest[i]) << "point " << i << ", " << threads << " threads";
      ASSERT_EQ(last, highest[i]) << "point " << i << ", " << threads << " threads";
      ++compared;
    }
    EXPECT_GT(compared, many * 9 / 10);
  }
}

// A reflection ordered while its width was fixed at 1e-10 has a window of
// no points; once its width is back, the reflections placed from the model
// and ordered again give the peak its whole window: the windows are those of
// the widths of the parameters in hand, however the last ordering drew them.
// Placing a reflection gives, for every profile code and calculation
// variant, the position and widths of the full routine and nothing else.
TEST(ProfilePoints, ReflectionsPlacedFromTheModelDrawTheWindowsOfItsWidths) {
  Engine_Test_State state;
  set_up_pattern(5);
  number(refined_for(5));
  auto& v = Profile_Parameters.Profile_Value;
  v(1, 3, p) = -0.17f, v(1, 4, p) = 0.0f, v(1, 18, p) = 0.0f;
  compute_and_order();
  ASSERT_EQ(Reflection_Arrays.HALFG(3, p), 1.0e-10f);
  const auto points_of_220 = [] {
    const std::int64_t maxr = Dimension_Limits.MaxREFLX;
    int n = 0;
    for (int i = 1; i <= npts; ++i)
      if ((Pattern_Points.KR(i, p) / maxr) % maxr == 3) ++n;
    return n;
  };
  EXPECT_LE(points_of_220(), 1);
  v(1, 3, p) = 0.02f;  // the width of (220) back
  Place_Reflections(p, Calc_Reflection_Window_Cw);
  EXPECT_GT(Reflection_Arrays.HALFG(3, p), 0.1f);
  Order_Reflections_Per_Point(p, npts);
  EXPECT_GT(points_of_220(), 50);
  // And narrower again: the window shrinks with the width.
  const int wide = points_of_220();
  v(1, 5, p) *= 0.25f;
  Place_Reflections(p, Calc_Reflection_Window_Cw);
  Order_Reflections_Per_Point(p, npts);
  EXPECT_LT(points_of_220(), wide);
  Flush_Normal_Sums();

  struct Case {
    int code;
    Reflection_Routine full;
    Reflection_Window_Routine window;
  };
  for (const Case& c : {Case{4, Calc_Reflection_Profile_Cw, Calc_Reflection_Window_Cw},
                        Case{5, Calc_Reflection_Profile_Cw, Calc_Reflection_Window_Cw},
                        Case{6, Calc_Reflection_Profile_Cw, Calc_Reflection_Window_Cw},
                        Case{7, Calc_Reflection_Profile_Cw, Calc_Reflection_Window_Cw},
                        Case{11, Calc_Reflection_Profile_Cw, Calc_Reflection_Window_Cw},
                        Case{12, Calc_Reflection_Profile_Cw, Calc_Reflection_Window_Cw},
                        Case{7, Calc_Reflection_Profile_Pv, Calc_Reflection_Window_Pv},
                        Case{5, Calc_Reflection_Profile_Nuc, Calc_Reflection_Window_Nuc},
                        Case{12, Calc_Reflection_Profile_Nuc, Calc_Reflection_Window_Nuc}}) {
    Engine_Test_State each;
    set_up_pattern(c.code);
    number(refined_for(c.code));
    profile_test::expect_window_as_full(p, 3, c.full, c.window, "code " + std::to_string(c.code));
    // A width that comes out negative is fixed as the full routine fixes it.
    Profile_Parameters.Profile_Value(1, 5, p) = -1.0f;
    profile_test::expect_window_as_full(p, 3, c.full, c.window, "negative width, code " + std::to_string(c.code));
  }
}

// Whether the reflections of the model reach the points, and why not: a zero
// shift that carries every window beyond the pattern, or excluded regions
// over every point a window reaches, leave none, and so do widths below zero
// at every reflection (a peak fixed at a width of 1e-10 is nothing at the
// point its window holds); the records are left as they were.
TEST(ProfilePoints, ReflectionsReachThePointsUnlessShiftedOffOrExcluded) {
  Engine_Test_State state;
  set_up_pattern(5);
  number(refined_for(5, false));
  compute_and_order();
  using Cause = Reflection_Reach::Cause;
  struct Case {
    float zero;
    std::vector<std::array<float, 2>> excluded;
    Cause cause;
    float w = 0.0f;  // W, with U = V = 0; 0 for the set-up's widths
  };
  const std::vector<Case> cases = {
      {0.01f, {}, Cause::reached},
      {-15.5f, {}, Cause::reached},        // (220) at 17.4 degrees, its window reaching into the pattern
      {20.0f, {}, Cause::beyond_points},   // every peak beyond 35 degrees
      {-40.0f, {}, Cause::beyond_points},  // every peak below 18 degrees
      {0.01f, {{18.0f, 35.0f}}, Cause::beyond_points},
      {0.01f, {{18.0f, 26.0f}}, Cause::reached},
      {0.01f, {{18.0f, 24.5f}, {30.0f, 35.0f}}, Cause::beyond_points},  // every peak in an excluded region
      {0.01f, {}, Cause::widths_below_zero, -1.0f},
      {0.01f, {}, Cause::reached, 1.0e-6f},      // narrow, but a peak
      {20.0f, {}, Cause::beyond_points, -1.0f},  // beyond the points whatever their widths
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.zero) + " " + std::to_string(c.w));
    const bool reached = c.cause == Cause::reached;
    const std::vector<float> refs(Reflection_Arrays.REFS.slice(p).begin(), Reflection_Arrays.REFS.slice(p).end());
    const std::vector<float> halfg(Reflection_Arrays.HALFG.slice(p).begin(), Reflection_Arrays.HALFG.slice(p).end());
    const std::array<float, 3> uvw = {Profile_Parameters.Profile_Value(1, 3, p),
                                      Profile_Parameters.Profile_Value(1, 4, p),
                                      Profile_Parameters.Profile_Value(1, 5, p)};
    if (c.w != 0.0f) {
      Profile_Parameters.Profile_Value(1, 3, p) = 0.0f;
      Profile_Parameters.Profile_Value(1, 4, p) = 0.0f;
      Profile_Parameters.Profile_Value(1, 5, p) = c.w;
    }
    Global_Parameters.Global_Value(1, p) = c.zero;
    Pattern_Slot(p).Nex = static_cast<int>(c.excluded.size());
    for (std::size_t r = 0; r < c.excluded.size(); ++r) {
      Background_Points.Excluded_Low(static_cast<int>(r) + 1, p) = c.excluded[r][0];
      Background_Points.Excluded_High(static_cast<int>(r) + 1, p) = c.excluded[r][1];
    }
    Profile_Parameters.Profile_Value(1, 6, p) = 1.0f / 25.01f;  // a cell the records do not hold yet
    const Reflection_Reach reach = Reflections_Reach_Points(p, Calc_Reflection_Window_Cw);
    EXPECT_EQ(reach.cause, c.cause);
    EXPECT_EQ(reach.first_point, Pattern_Points.TXV(1, p));
    EXPECT_EQ(reach.last_point, Pattern_Points.TXV(npts, p));
    EXPECT_EQ(std::vector<float>(Reflection_Arrays.REFS.slice(p).begin(), Reflection_Arrays.REFS.slice(p).end()),
              refs);
    EXPECT_EQ(std::vector<float>(Reflection_Arrays.HALFG.slice(p).begin(), Reflection_Arrays.HALFG.slice(p).end()),
              halfg);
    // The placed model gives the same, and the ordering finds the same of
    // it, but for collapsed peaks: the ordering gives each the window of the
    // point nearest to it.
    Place_Reflections(p, Calc_Reflection_Window_Cw);
    EXPECT_EQ(Placed_Reflections_Reach_Points(p).cause, c.cause);
    if (c.cause != Cause::widths_below_zero) {
      EXPECT_EQ(Order_Reflections_Per_Point(p, npts, false), reached);
    }
    std::copy(refs.begin(), refs.end(), Reflection_Arrays.REFS.slice(p).begin());
    std::copy(halfg.begin(), halfg.end(), Reflection_Arrays.HALFG.slice(p).begin());
    for (int s = 0; s < 3; ++s) Profile_Parameters.Profile_Value(1, 3 + s, p) = uvw[static_cast<std::size_t>(s)];
  }
}

TEST(ProfilePoints, DriverComputesEachReflectionOnceBeforeItsFirstPoint) {
  Engine_Test_State state;
  set_up_pattern(5);
  number(refined_for(5));
  Dimension_Limits.MaxOVERL = 2;  // the ring holds two reflections
  Pattern_Slot(p).Wdt = 3.0f;
  compute_and_order();
  int ng = 0, nl = 0;
  Calc_Profile_Dispatch(p, ng, nl);
  const std::vector<float> ring_small(Pattern_Points.YC.slice(p).begin(), Pattern_Points.YC.slice(p).end());
  // The same pattern with room for every reflection gives the same profile.
  Dimension_Limits.MaxOVERL = 8;
  Calc_Profile_Dispatch(p, ng, nl);
  for (int i = 1; i <= npts; ++i) EXPECT_EQ(Pattern_Points.YC(i, p), ring_small[static_cast<std::size_t>(i - 1)]) << i;
  // A point reached by no reflection keeps 0.
  EXPECT_EQ(Pattern_Points.YC(1, p), 0.0f);
  Flush_Normal_Sums();
}

TEST(ProfilePoints, NegativeWidthsAreFixedAndFlagged) {
  Engine_Test_State state;
  set_up_pattern(7);
  Profile_Parameters.Profile_Value(1, 5, p) = -1.0f;   // W: HG^2 < 0
  Profile_Parameters.Profile_Value(1, 16, p) = -1.0f;  // Y: HL < 0
  int ng = 0, nl = 0;
  Calc_Reflection_Profile_Cw(1, p, ng, nl);
  EXPECT_EQ(ng, -1);
  EXPECT_EQ(nl, -1);
  EXPECT_EQ(Reflection_Arrays.HALFG(1, p), 1.0e-10f);
  EXPECT_EQ(Reflection_Arrays.HALFL(1, p), 1.0e-10f);
}

}  // namespace

namespace {

// The pass of the pattern over a pool of `threads`: the normal matrix and
// vector, the calculated profile and the counts it leaves.
struct Pass_Result {
  std::vector<float> rjac, vx, yc;
  int counted = 0, with_reflections = 0;
  std::vector<Recorded_Box> boxes;
  bool stopped = false;
};
Pass_Result pass_at(int threads, int overlap) {
  const Run_Threads pool(threads);
  Dimension_Limits.MaxOVERL = overlap;
  Recorded_Messages = {};
  Parameter_Vector.RJAC.fill(0.0f);
  Parameter_Vector.VX.fill(0.0f);
  Pass_Result r;
  int ng = 0, nl = 0;
  r.stopped = Run_Until_Stop([&] { Calc_Profile_Dispatch(p, ng, nl); }) != 0;
  r.rjac.assign(Parameter_Vector.RJAC.elements().begin(), Parameter_Vector.RJAC.elements().end());
  r.vx.assign(Parameter_Vector.VX.elements().begin(), Parameter_Vector.VX.elements().end());
  r.yc.assign(Pattern_Points.YC.slice(p).begin(), Pattern_Points.YC.slice(p).end());
  r.counted = at1(Point_Reflections.Points_Counted, p);
  r.with_reflections = at1(Point_Reflections.Points_With_Reflections, p);
  r.boxes = Recorded_Messages.boxes;
  return r;
}

}  // namespace

TEST(ProfilePoints, TheNormalEquationsAreTheSameBitForBitAtEveryThreadCount) {
  // The points are summed in blocks of Normal_Sums::block on any thread and
  // the blocks added in block order: 1, 2, 3 and 8 threads give the same
  // matrix, vector and profile, and so does a ring too small for the
  // reflections of a block (its reflections computed point by point).
  for (const int code : {5, 7, 12}) {
    Engine_Test_State state;
    set_up_pattern(code);
    Pattern_Slot(p).Iwg = 1;  // the variance renewed at each point
    number(refined_for(code));
    compute_and_order();
    const Pass_Result one = pass_at(1, 8);
    ASSERT_FALSE(one.stopped);
    ASSERT_GT(npts, 3 * Normal_Sums::block);
    EXPECT_GT(one.with_reflections, 0);
    EXPECT_NE(one.vx[0], 0.0f);
    for (const int threads : {2, 3, 8})
      for (const int overlap : {8, 1}) {
        const Pass_Result other = pass_at(threads, overlap);
        SCOPED_TRACE(testing::Message() << "code " << code << ", " << threads << " threads, ring of " << overlap);
        EXPECT_EQ(other.rjac, one.rjac);
        EXPECT_EQ(other.vx, one.vx);
        EXPECT_EQ(other.yc, one.yc);
        EXPECT_EQ(other.counted, one.counted);
        EXPECT_EQ(other.with_reflections, one.with_reflections);
      }
  }
}

// Six patterns refined together, each with its zero, scale, widths U and W
// and four background points of its own (parameters 8q - 7 .. 8q of pattern
// q) and one cell for all (49), as a joint refinement of many patterns
// numbers them: the blocks of a pattern's points sum the columns of its
// reflections and background alone. The normal equations of the passes are
// those of the points summed one by one over every column, no entry joins
// the parameters of two patterns, and 1, 2, 3 and 8 threads give them bit
// for bit.
TEST(ProfilePoints, ManyPatternsGiveTheNormalEquationsOfTheirOwnParametersAtEveryThreadCount) {
  constexpr int patterns = 6, own = 8, npar = patterns * own + 1;
  Engine_Test_State state;
  set_up_dimensions(patterns, npar);
  const auto own_number = [](int q, int n) { return (q - 1) * own + n; };
  for (int q = 1; q <= patterns; ++q) {
    fill_pattern(5, q);
    Pattern_Flags_Type& s = Pattern_Slot(q);
    s.Nba = 4;
    s.Nba_Sign = 1;
    const std::array<float, 4> positions = {18.0f, 23.5f, 29.0f, 35.0f};
    for (int k = 1; k <= 4; ++k) {
      Background_Points.Background_Position(k, q) = positions[static_cast<std::size_t>(k - 1)];
      Global_Parameters.Global_Value(Background_Slot_Offset + k, q) = 20.0f + static_cast<float>(k + q);
    }
    for (int i = 1; i <= npts; ++i) {
      Pattern_Points.Y(i, q) *= 1.0f + 0.05f * static_cast<float>(q);
      Pattern_Points.VAR(i, q) = Pattern_Points.Y(i, q);
      Pattern_Points.BK(i, q) = 20.0f;
    }
    Profile_Parameters.Profile_Value(1, 1, q) = 0.5f + 0.05f * static_cast<float>(q);
    const auto global = [&](int slot, int n) {
      Global_Parameters.Global_Number(slot, q) = n;
      Global_Parameters.Global_Code(slot, q) = 1.0f;
    };
    const auto profile = [&](int slot, int n) {
      Profile_Parameters.Profile_Number(1, slot, q) = n;
      Profile_Parameters.Profile_Code(1, slot, q) = 1.0f;
    };
    global(1, own_number(q, 1));
    profile(1, own_number(q, 2));
    profile(3, own_number(q, 3));
    profile(5, own_number(q, 4));
    for (int k = 1; k <= 4; ++k) global(Background_Slot_Offset + k, own_number(q, 4 + k));
    for (int slot = 6; slot <= 8; ++slot) profile(slot, npar);
  }
  Run_Flags.Refined_Parameter_Count = npar;
  // The intensities as the reflections' CORR give them, in every pattern.
  Profile_Services.Preferred_Orientation = nullptr;

  // Every point on its own, outside a pass: the sums of every column.
  Parameter_Vector.RJAC.fill(0.0f);
  Parameter_Vector.VX.fill(0.0f);
  for (int q = 1; q <= patterns; ++q) {
    compute_and_order(q);
    Prepare_Profile_Pattern(q);
    profile_test::point_rows(q, npts, npar, Calc_Profile_Points_Cw);
  }
  const Engine_Array<float, 2> one_by_one = Parameter_Vector.RJAC;
  const std::vector<float> vector_one_by_one(Parameter_Vector.VX.elements().begin(), Parameter_Vector.VX.elements().end());

  const auto passes_at = [&](int threads) {
    const Run_Threads pool(threads);
    Parameter_Vector.RJAC.fill(0.0f);
    Parameter_Vector.VX.fill(0.0f);
    for (int q = 1; q <= patterns; ++q) {
      int ng = 0, nl = 0;
      compute_and_order(q);
      Calc_Profile_Dispatch(q, ng, nl);
    }
    return std::pair{std::vector<float>(Parameter_Vector.RJAC.elements().begin(), Parameter_Vector.RJAC.elements().end()),
                     std::vector<float>(Parameter_Vector.VX.elements().begin(), Parameter_Vector.VX.elements().end())};
  };
  const auto one = passes_at(1);
  // The last block of the pass summed a few of the columns.
  EXPECT_FALSE(profile_internal::Block_Store.every_column);
  EXPECT_LT(profile_internal::Block_Store.columns.size(), static_cast<std::size_t>(npar) / 2);

  // The sums differ by the grouping of their terms in double alone: to a
  // float's rounding of the largest each entry may hold (the diagonal's
  // bound, and for the vector that and the weighted residuals').
  double residuals = 0.0;
  for (int q = 1; q <= patterns; ++q)
    for (int i = 1; i <= npts; ++i) {
      const double r = Pattern_Points.Y(i, q) - Pattern_Points.YC(i, q) - Pattern_Points.BK(i, q);
      residuals += r * r / Pattern_Points.VAR(i, q);
    }
  const auto pattern_of = [](int n) { return n == npar ? 0 : (n - 1) / own + 1; };
  const Engine_Array<float, 2>& M = Parameter_Vector.RJAC;
  for (int m = 1; m <= npar; ++m) {
    EXPECT_NEAR(Parameter_Vector.VX(m), vector_one_by_one[static_cast<std::size_t>(m - 1)],
                1e-6 * std::sqrt(static_cast<double>(one_by_one(m, m)) * residuals))
        << "vector " << m;
    for (int k = 1; k <= m; ++k) {
      const double scale = std::sqrt(static_cast<double>(one_by_one(k, k)) * one_by_one(m, m));
      ASSERT_NEAR(M(k, m), one_by_one(k, m), 1e-6 * scale) << k << ", " << m;
      if (pattern_of(k) != 0 && pattern_of(m) != 0 && pattern_of(k) != pattern_of(m)) {
        EXPECT_EQ(M(k, m), 0.0f) << k << ", " << m;
      }
    }
    EXPECT_GT(M(m, m), 0.0f) << m;
  }
  for (const int threads : {2, 3, 8}) {
    const auto other = passes_at(threads);
    EXPECT_EQ(other.first, one.first) << threads << " threads";
    EXPECT_EQ(other.second, one.second) << threads << " threads";
  }
}

TEST(ProfilePoints, AStopInABlockOfThePassComesOnceAndInItsPlace) {
  // A Pearson VII exponent that falls below 0.6 at the last reflection: the
  // first point that reaches it stops the run with the one box, whichever
  // thread computes its block.
  Engine_Test_State state;
  set_up_pattern(6);
  auto& v = Profile_Parameters.Profile_Value;
  v(1, 17, p) = 0.5f;
  v(1, 15, p) = 0.025f;  // m = 0.5 + 2.5 / 2theta: 0.63 at (111), 0.58 at (220)
  number(refined_for(6));
  compute_and_order();
  const Pass_Result one = pass_at(1, 8);
  ASSERT_TRUE(one.stopped);
  ASSERT_EQ(one.boxes.size(), 1u);
  EXPECT_EQ(one.boxes[0].text, pearson_vii_stop_text);
  for (const int threads : {2, 8}) {
    const Pass_Result other = pass_at(threads, 8);
    EXPECT_TRUE(other.stopped) << threads;
    ASSERT_EQ(other.boxes.size(), 1u) << threads;
    EXPECT_EQ(other.boxes[0].text, pearson_vii_stop_text) << threads;
  }
}
