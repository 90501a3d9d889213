// The energy-dispersive reflection quantities and per-point sums (codes 0, 5
// and 7) against central differences, and the optimised calculation modes
// of 2theta patterns against the general mode: the fast modes (codes 5, 7
// and 12) and the pseudo-Voigt modes (code 7) give the same calculated
// pattern, derivatives and normal equations; the half-sum switch of the
// pseudo-Voigt modes does not reach a later pattern.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "profile_test_patterns.h"
#include "tlvr_engine_test_support.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using tlvr::at1;
using profile_test::Refined;

constexpr int p = 1;
void number(const std::vector<Refined>& refined) { profile_test::number(refined, p); }

int pack(int phase, int h, int k, int l) { return *Pack_Reflection_Code(phase, 1, {h, k, l}); }

// A strain term of our own: S = slot 18 x 100 q.
void test_strain(int, int, float, float, float, int phase, float& result, float q, const Metric_Upper&,
                 Model_Derivative_Vector* d) {
  result = Profile_Parameters.Profile_Value(phase, 18, p) * 100.0f * q;
  if (d) {
    d->fill(0.0f);
    (*d)[0] = 100.0f * q;
  }
}

// Three reflections of a cubic phase (a = 4) with given intensities, over
// npts points from x0 in steps of dx.
void set_up_common(int uni, int code, int npts, float x0, float dx) {
  Dimension_Limits = {2, 3100, 20, 40, 8};
  Allocate_Engine_Arrays();
  Reset_Engine_Data();
  Run_Flags.Nph = 1;
  for (int q = 1; q <= 2; ++q) {
    Pattern_Flags_Type& s = Pattern_Slot(q);
    s.Job = 1;
    s.Uni = uni;
    s.Iwg = 0;
    s.W_PAT = 1.0f;
    s.Wdt = 10.0f;
    s.Thmin = x0;
    s.Step = dx;
    s.Thmax = x0 + dx * (npts - 1);
    s.Nba = 0;
    s.Nba_Sign = 1;
    at1(Measured_Patterns, q).NPTS = npts;
    at1(Measured_Patterns, q).Constant_Step = 1;
    for (int i = 1; i <= npts; ++i) {
      Pattern_Points.TXV(i, q) = x0 + dx * (i - 1);
      Pattern_Points.Y(i, q) = 100.0f + 10.0f * std::sin(0.1f * i);
      Pattern_Points.VAR(i, q) = Pattern_Points.Y(i, q);
    }
    Phase_Pattern(1, q).Contribution = 1;
    Phase_Pattern(1, q).Npr = code;
    Phase_Reflection_Count(1, q) = 3;
    const int hkl[3][3] = {{1, 1, 1}, {2, 0, 0}, {2, 2, 0}};
    const float ff[3] = {1000.0f, 600.0f, 800.0f}, lf[3] = {1.0f, 1.3f, 0.8f};
    for (int j = 1; j <= 3; ++j) {
      Reflection_Arrays.IREFS(j, q) = pack(1, hkl[j - 1][0], hkl[j - 1][1], hkl[j - 1][2]);
      Reflection_Arrays.FF(j, q) = ff[j - 1];
      Reflection_Arrays.CORR(j, q) = 1.0f;
      Reflection_Arrays.REFS(j, 3, q) = lf[j - 1];
    }
    for (int m = 6; m <= 8; ++m) Profile_Parameters.Profile_Value(1, m, q) = 1.0f / 16.0f;
    Profile_Parameters.Profile_Value(1, 1, q) = 0.5f;
    Global_Parameters.Global_Value(14, q) = 20.0f;
    Global_Parameters.Global_Value(15, q) = 3.0f;
  }
  at1(Phase_Flags, 1).Jbt = 2;
  Profile_Services = {};
  Profile_Services.Strain = test_strain;
  Profile_Services.Size_Broadening = nullptr;
  Profile_Services.Peak_Shift = nullptr;
  Profile_Services.Preferred_Orientation = nullptr;
  Profile_Services.Preferred_Orientation_Edx = nullptr;
}

// ------------------------------------------------------------ energy
constexpr int edx_points = 3001;  // 25 .. 55 keV in steps of 0.01

void set_up_edx(int code, bool plain) {
  set_up_common(2, code, edx_points, 25.0f, 0.01f);
  Pattern_Slot(p).Bkpos = 40.0f;
  auto& v = Profile_Parameters.Profile_Value;
  at1(Global_Parameters.Effective_Dtt1, p) = 71.0f;  // E d in keV A
  Global_Parameters.Global_Value(2, p) = 71.0f;
  Global_Parameters.Global_Value(1, p) = 0.02f;    // Zero
  Global_Parameters.Global_Value(3, p) = -0.05f;   // Dtt2
  at1(Global_Parameters.Effective_Dtt2, p) = -0.05f;
  for (int slot : {3, 4, 15, 16, 17, 33}) v(1, slot, p) = 0.0f;  // the reset's defaults
  v(1, 5, p) = 0.04f;   // W
  v(1, 34, p) = 0.01f;  // GauSiz
  if (!plain) {
    v(1, 4, p) = 0.002f;   // V
    v(1, 3, p) = 4e-5f;    // U
    v(1, 18, p) = 2e-7f;   // the test strain
  }
  if (code == 5) {
    v(1, 17, p) = 0.3f;
    v(1, 15, p) = plain ? 0.0f : 0.004f;
  }
  if (code == 7) {
    v(1, 15, p) = plain ? 0.0f : 0.003f;  // X
    v(1, 16, p) = 0.08f;                  // Y
    v(1, 33, p) = plain ? 0.0f : 0.4f;    // Xi
  }
}

void compute_edx() {
  at1(Global_Parameters.Effective_Dtt1, p) = Global_Parameters.Global_Value(2, p);
  at1(Global_Parameters.Effective_Dtt2, p) = Global_Parameters.Global_Value(3, p);
  int ng = 0, nl = 0;
  for (int j = 1; j <= 3; ++j) Calc_Reflection_Profile_Edx(j, p, ng, nl);
  Order_Reflections_Per_Point(p, edx_points);
}

std::vector<double> edx_profile() {
  compute_edx();
  for (int i = 1; i <= edx_points; ++i) Pattern_Points.BK(i, p) = Background_Model_Value(p, Pattern_Points.TXV(i, p));
  Pattern_Slot(p).Job = 2;
  int ng = 0, nl = 0;
  Calc_Profile_Dispatch_Edx(p, ng, nl);
  Pattern_Slot(p).Job = 1;
  std::vector<double> y(edx_points + 1);
  for (int i = 1; i <= edx_points; ++i) y[i] = Pattern_Points.YC(i, p) + Pattern_Points.BK(i, p);
  return y;
}

// Whether point i lies within 5% of the window's edge of a reflection (where
// a difference sees the cut tail of a peak come and go).
bool near_window_edge(int i) {
  const float e = Pattern_Points.TXV(i, p), wdt = Pattern_Slot(p).Wdt;
  for (int j = 1; j <= 3; ++j) {
    const float d = Reflection_Arrays.REFS(j, 4, p), H = Reflection_Arrays.REFS(j, 1, p);
    const float Ep = Global_Parameters.Global_Value(1, p) + Reflection_Arrays.REFS(j, 2, p) +
                     Global_Parameters.Global_Value(3, p) / (d * d);
    if (std::fabs(std::fabs(e - Ep) / H - wdt) < 0.05f * wdt) return true;
  }
  return false;
}

std::vector<Refined> edx_refined(int code, bool plain) {
  std::vector<Refined> r = {{{1}}, {{1}, true, 2e-3f}, {{3}, true, 0.02f}, {{14}, true, 1.0f}, {{15}, true, 1.0f}};
  if (plain) {
    // The rows of the metric and of Dtt1 move the position only: here the
    // widths do not depend on the energy.
    r.push_back({{6, 7, 8}, false, 2e-5f});
    r.push_back({{2}, true, 0.05f});
    return r;
  }
  r.push_back({{5}, false, 2e-3f});
  r.push_back({{4}, false, 1e-4f});
  r.push_back({{3}, false, 2e-6f});
  r.push_back({{34}, false, 2e-3f});
  r.push_back({{18}, false, 2e-8f});
  if (code == 5) {
    r.push_back({{17}, false, 0.01f});
    r.push_back({{15}, false, 2e-4f});
  }
  if (code == 7) {
    r.push_back({{15}, false, 1e-4f});
    r.push_back({{16}, false, 2e-3f});
    r.push_back({{33}, false, 0.02f});
  }
  return r;
}

// The quantities of a profile slot other than the cell: those of the peak
// itself, without the positions and the background.
std::vector<Refined> peak_quantities(const std::vector<Refined>& all) {
  std::vector<Refined> kept;
  for (const Refined& r : all)
    if (!r.global && !(r.slots[0] >= 6 && r.slots[0] <= 8)) kept.push_back(r);
  return kept;
}

// The rows of the points against central differences of the profile, to
// 1e-3 of each parameter's largest derivative; `adjust` changes the pattern
// after its set-up, and then only the quantities of the peak itself are
// compared (the positions and the background keep their rows, and the
// differences of the narrower peaks would need finer steps).
void check_edx_rows(int code, bool plain, const std::function<void()>& adjust = {}) {
  Engine_Test_State state;
  set_up_edx(code, plain);
  if (adjust) adjust();
  const std::vector<Refined> refined =
      adjust ? peak_quantities(edx_refined(code, plain)) : edx_refined(code, plain);
  number(refined);
  const int npar = static_cast<int>(refined.size());
  compute_edx();
  Prepare_Profile_Pattern_Edx(p);
  const std::vector<std::vector<double>> rows = profile_test::point_rows(p, edx_points, npar, Calc_Profile_Points_Edx);
  const std::vector<double> y0 = edx_profile();
  std::vector<int> points;
  for (int i = 2; i < edx_points; i += 2)
    if (y0[i] - Pattern_Points.BK(i, p) > 5.0 && !near_window_edge(i)) points.push_back(i);
  ASSERT_GT(points.size(), 20u) << code;
  for (int n = 1; n <= npar; ++n) {
    const Refined& r = refined[static_cast<std::size_t>(n - 1)];
    const std::vector<double> fd = profile_test::differences(r, p, edx_profile, true);
    double largest = 0.0;
    for (int i : points) largest = std::max(largest, std::fabs(fd[i]));
    EXPECT_GT(largest, 0.0) << code << " parameter " << n;
    for (int i : points)
      EXPECT_NEAR(rows[i][n], fd[i], 1e-3 * largest + 1e-6)
          << "code " << code << (plain ? " plain" : "") << (adjust ? " (a width fixed)" : "") << " parameter " << n
          << " (slot " << r.slots[0] << (r.global ? " global" : "") << ") point " << i;
  }
}

TEST(ProfileEdx, DerivativesOfCodes057AgreeWithCentralDifferences) {
  for (int code : {0, 5, 7})
    for (bool plain : {false, true}) check_edx_rows(code, plain);
}

// U negative enough that the squared Gaussian width of (220) comes out
// negative: fixed at 1e-10, it gives U, V, W, GauSiz and the strain
// nothing there, as the differences find; (111) and (200) keep theirs.
TEST(ProfileEdx, FixedGaussianWidthHasNoDerivativeByItsParameters) {
  for (int code : {0, 7})
    check_edx_rows(code, false, [] {
      Profile_Parameters.Profile_Value(1, 3, p) = -8e-5f;
      compute_edx();
      ASSERT_EQ(Reflection_Arrays.HALFG(3, p), 1.0e-10f);
      ASSERT_GT(Reflection_Arrays.HALFG(2, p), 0.1f);
    });
}

// Every reflection is placed where the full routine puts it, with the same
// widths, for every code, a width that comes out negative among them.
TEST(ProfileEdx, ReflectionsArePlacedAsTheFullRoutineComputesThem) {
  for (int code : {0, 5, 7}) {
    for (bool negative : {false, true}) {
      Engine_Test_State state;
      set_up_edx(code, false);
      number(edx_refined(code, false));
      if (negative) Profile_Parameters.Profile_Value(1, 3, p) = -8e-5f;
      profile_test::expect_window_as_full(p, 3, Calc_Reflection_Profile_Edx, Calc_Reflection_Window_Edx,
                                          "code " + std::to_string(code) + (negative ? ", a width fixed" : ""));
    }
  }
}

TEST(ProfileEdx, WindowAndReflectionQuantities) {
  Engine_Test_State state;
  set_up_edx(0, true);
  compute_edx();
  const float d = Reflection_Arrays.REFS(1, 4, p);
  EXPECT_NEAR(Reflection_Arrays.REFS(1, 2, p), 71.0f / d, 1e-4f);
  // Code 0: the total width is the Gaussian one, no Lorentzian.
  EXPECT_EQ(Reflection_Arrays.REFS(1, 1, p), Reflection_Arrays.HALFG(1, p));
  EXPECT_NEAR(Reflection_Arrays.HALFG(1, p), std::sqrt(0.05f), 1e-6f);
  // The peak fades out over the last fifth of its window (WDT widths): a
  // point at 0.9 of the window gets the part (1 - t)^2 (1 + 2t) of the peak,
  // t = (0.81 - 0.64) / 0.36; one at the window's end (numbers exact in
  // binary) or beyond gets nothing; one within 0.8 of it the whole peak.
  Reflection_Arrays.REFS(1, 1, p) = 0.25f;
  Reflection_Arrays.REFS(1, 2, p) = 30.0f;
  Global_Parameters.Global_Value(1, p) = 0.0f;
  at1(Global_Parameters.Effective_Dtt2, p) = 0.0f;
  Pattern_Slot(p).Wdt = 2.0f;
  at1(Point_Reflections.FIRST, p) = 1;
  at1(Point_Reflections.LAST, p) = 1;
  Prepare_Profile_Pattern_Edx(p);
  const auto yc_at = [](float e) {
    Calc_Profile_Points_Edx(1, p, e);
    return Pattern_Points.YC(1, p);
  };
  const float whole_at_09 = yc_at(30.45f) / Peak_Window_Fade(3.24f, 4.0f).value;
  const double t = (0.81 - 0.64) / 0.36;
  EXPECT_NEAR(Peak_Window_Fade(3.24f, 4.0f).value, (1.0 - t) * (1.0 - t) * (1.0 + 2.0 * t), 1e-6);
  Pattern_Slot(p).Wdt = 20.0f;  // the same peak where no fade reaches
  EXPECT_NEAR(yc_at(30.45f), whole_at_09, 1e-4f * whole_at_09);  // x2 of 0.45 in single precision
  EXPECT_EQ(Peak_Window_Fade(0.64f * 400.0f, 400.0f).value, 1.0f);
  Pattern_Slot(p).Wdt = 2.0f;
  EXPECT_GT(yc_at(30.49f), 0.0f);
  EXPECT_EQ(yc_at(30.5f), 0.0f);
  EXPECT_EQ(yc_at(30.5001f), 0.0f);
  Flush_Normal_Sums();
}

// ------------------------------------------------------------ 2theta modes
constexpr int cw_points = 851;  // 18 .. 35 degrees

void set_up_cw(int code) {
  set_up_common(0, code, cw_points, 18.0f, 0.02f);
  auto& v = Profile_Parameters.Profile_Value;
  for (int q = 1; q <= 2; ++q) {
    Pattern_Flags_Type& s = Pattern_Slot(q);
    s.Lambda = {1.0f, 1.0f};
    s.AsyLim = 30.0f;
    s.Bkpos = 25.0f;
    for (int m = 6; m <= 8; ++m) v(1, m, q) = 1.0f / 25.0f;
    v(1, 3, q) = 0.02f;
    v(1, 4, q) = -0.01f;
    v(1, 5, q) = 0.01f;
    v(1, 14, q) = code == 7 ? 0.0f : 0.03f;
    v(1, 35, q) = code == 7 ? 0.0f : 0.01f;
    v(1, 17, q) = 0.4f;
    v(1, 15, q) = code == 7 ? 0.01f : 0.002f;
    v(1, 16, q) = 0.03f;
    v(1, 41, q) = 0.02f;
    v(1, 42, q) = 0.01f;
    Global_Parameters.Global_Value(1, q) = 0.01f;
    Global_Parameters.Global_Value(2, q) = 0.02f;
    Global_Parameters.Global_Value(3, q) = -0.01f;
  }
  Profile_Services.Strain = nullptr;
}

std::vector<Refined> cw_refined(int code) {
  std::vector<Refined> r = {{{1}},       {{3}},       {{4}},       {{5}},        {{6, 7, 8}},  {{1}, true},
                            {{2}, true}, {{3}, true}, {{14}, true}, {{15}, true}, {{34}},       {{41}},
                            {{42}}};
  if (code != 7) {
    r.push_back({{14}});
    r.push_back({{35}});
    r.push_back({{17}});
    r.push_back({{15}});
  } else {
    r.push_back({{15}});
    r.push_back({{16}});
  }
  return r;
}

struct Pattern_Result {
  std::vector<float> yc;
  std::vector<std::vector<double>> rows;
  std::vector<float> rjac, vx;
};

using Dispatch = void (*)(int, int&, int&);
using Reflection = void (*)(int, int, int&, int&);
using Point = void (*)(int, int, float);

Pattern_Result run_mode(Dispatch dispatch, Reflection reflection, Point point, int npar) {
  int ng = 0, nl = 0;
  for (int j = 1; j <= 3; ++j) reflection(j, p, ng, nl);
  Order_Reflections_Per_Point(p, cw_points);
  for (int i = 1; i <= cw_points; ++i) Pattern_Points.BK(i, p) = Background_Model_Value(p, Pattern_Points.TXV(i, p));
  Parameter_Vector.RJAC.fill(0.0f);
  Parameter_Vector.VX.fill(0.0f);
  dispatch(p, ng, nl);
  Pattern_Result out;
  out.yc.assign(Pattern_Points.YC.slice(p).begin(), Pattern_Points.YC.slice(p).begin() + cw_points);
  out.rjac.assign(Parameter_Vector.RJAC.elements().begin(), Parameter_Vector.RJAC.elements().end());
  out.vx.assign(Parameter_Vector.VX.elements().begin(), Parameter_Vector.VX.elements().end());
  for (int j = 1; j <= 3; ++j) reflection(j, p, ng, nl);
  out.rows = profile_test::point_rows(p, cw_points, npar, point);
  return out;
}

void expect_same(const Pattern_Result& a, const Pattern_Result& b, int npar, const std::string& what) {
  float top = 0.0f;
  for (float v : a.yc) top = std::max(top, std::fabs(v));
  for (std::size_t i = 0; i < a.yc.size(); ++i) EXPECT_NEAR(b.yc[i], a.yc[i], 1e-5f * top) << what << " point " << i + 1;
  for (int n = 1; n <= npar; ++n) {
    double largest = 0.0;
    for (int i = 1; i <= cw_points; ++i) largest = std::max(largest, std::fabs(a.rows[i][n]));
    for (int i = 1; i <= cw_points; ++i)
      EXPECT_NEAR(b.rows[i][n], a.rows[i][n], 1e-5 * largest + 1e-9) << what << " parameter " << n << " point " << i;
  }
  const int ld = Dimension_Limits.MaxPARAM;
  for (int k = 1; k <= npar; ++k) {
    EXPECT_NEAR(b.vx[k - 1], a.vx[k - 1], 1e-4f * std::fabs(a.vx[k - 1]) + 1e-6f) << what << " VX " << k;
    for (int c = k; c <= npar; ++c) {
      const std::size_t at = static_cast<std::size_t>((c - 1) * ld + (k - 1));
      EXPECT_NEAR(b.rjac[at], a.rjac[at], 1e-4f * std::fabs(a.rjac[at]) + 1e-6f) << what << " RJAC " << k << "," << c;
    }
  }
}

TEST(ProfileModes, FastAndPseudoVoigtModesEqualTheGeneralMode) {
  struct Case {
    int code;
    int job;  // 1 neutrons, 0 X-rays
    bool pseudo_voigt;
  };
  for (const Case c : {Case{5, 1, false}, Case{7, 1, false}, Case{12, 1, false}, Case{5, 0, false},
                       Case{12, 0, false}, Case{7, 0, true}, Case{7, 1, true}}) {
    Engine_Test_State state;
    set_up_cw(c.code);
    Pattern_Slot(p).Job = c.job;
    const std::vector<Refined> refined = cw_refined(c.code);
    number(refined);
    const int npar = static_cast<int>(refined.size());
    const Pattern_Result general =
        run_mode(Calc_Profile_Dispatch, Calc_Reflection_Profile_Cw, Calc_Profile_Points_Cw, npar);
    const Pattern_Result optimised =
        c.pseudo_voigt ? run_mode(Calc_Profile_Dispatch_Pv, Calc_Reflection_Profile_Pv, Calc_Profile_Points_Pv, npar)
                       : run_mode(Calc_Profile_Dispatch_Nuc, Calc_Reflection_Profile_Nuc, Calc_Profile_Points_Nuc, npar);
    expect_same(general, optimised, npar,
                std::string(c.pseudo_voigt ? "pseudo-Voigt" : "fast") + " code " + std::to_string(c.code));
  }
}

TEST(ProfileModes, PatternsUsingWhatTheOptimisedRoutinesLeaveOutKeepTheGeneralMode) {
  struct Case {
    const char* what;
    void (*change)();
    bool fast, pseudo_voigt;  // admitted afterwards
  };
  const Case cases[] = {
      {"nothing", [] {}, true, true},
      {"per-phase zero", [] { Phase_Pattern(1, p).Ph_Shift = 1; }, false, false},
      {"propagation vector", [] { at1(Phase_Flags, 1).Nvk = 1; }, false, true},
      {"Iwg 2", [] { Pattern_Slot(p).Iwg = 2; }, false, false},
      {"layer", [] { at1(Phase_Commands, 1).Layer_Kind = 1; }, false, false},
      {"special reflections", [] { Phase_Pattern(1, p).Nsp_Ref = 2; }, false, true},
      {"shift model", [] { at1(Phase_Flags, 1).ModS = 2; }, false, true},
      {"tabulated species", [] { Pattern_Slot(p).Nsc = -1; }, false, true},
      {"refined background curve",
       [] {
         Pattern_Slot(p).Nba = 1;
         Global_Parameters.Global_Number(16, p) = 3;
       },
       false, false},
      {"time of flight", [] { Pattern_Slot(p).Uni = 1; }, false, false},
  };
  for (const Case& c : cases) {
    Engine_Test_State state;
    set_up_cw(5);
    c.change();
    EXPECT_EQ(Optimised_Modes_Keep_Model(p, false), c.fast) << c.what;
    EXPECT_EQ(Optimised_Modes_Keep_Model(p, true), c.pseudo_voigt) << c.what;
  }
}

TEST(ProfileModes, PseudoVoigtTermsVanishWithThePeak) {
  Engine_Test_State state;
  set_up_cw(7);
  number(cw_refined(7));
  int ng = 0, nl = 0;
  Calc_Reflection_Profile_Pv(1, p, ng, nl);
  Parameter_Vector.DERIV.fill(0.25f);
  Peak_Shape_State.Phase = 1;
  Tch_Pv_Point_Derivatives(p, 1, 2, 0, 1.0f, 1.0e-11f, 0.0f, 0.0f, 1.0f, true);
  Pv_Point_Derivatives(p, 2, 0, 1.0f, 2.0e-6f, 0.0f, 0.0f, 0.0f, 4.0e-6f);
  for (int n = 1; n <= Run_Flags.Refined_Parameter_Count; ++n) EXPECT_EQ(Parameter_Vector.DERIV(n), 0.25f) << n;
}

TEST(ProfileModes, HalfSumSwitchStaysWithItsReflection) {
  // Pattern 1 in the pseudo-Voigt mode has a reflection with D_L 0; the
  // asymmetric peaks of pattern 2 (general mode) are those of a run
  // without pattern 1.
  Engine_Test_State state;
  set_up_cw(7);
  const auto second_alone = [] {
    int ng = 0, nl = 0;
    for (int j = 1; j <= 3; ++j) Calc_Reflection_Profile_Cw(j, 2, ng, nl);
    Order_Reflections_Per_Point(2, cw_points);
    Calc_Profile_Dispatch(2, ng, nl);
    return std::vector<float>(Pattern_Points.YC.slice(2).begin(), Pattern_Points.YC.slice(2).begin() + cw_points);
  };
  const std::vector<float> alone = second_alone();
  Profile_Parameters.Profile_Value(1, 42, p) = 0.0f;  // D_L 0 in pattern 1
  int ng = 0, nl = 0;
  for (int j = 1; j <= 3; ++j) Calc_Reflection_Profile_Pv(j, p, ng, nl);
  Order_Reflections_Per_Point(p, cw_points);
  Calc_Profile_Dispatch_Pv(p, ng, nl);
  EXPECT_TRUE(Peak_Shape_State.Use_Hps);
  const std::vector<float> after = second_alone();
  for (int i = 0; i < cw_points; ++i) EXPECT_EQ(after[static_cast<std::size_t>(i)], alone[static_cast<std::size_t>(i)]) << i;
  // Pattern 1 with D_L given clears the switch for its reflections.
  Profile_Parameters.Profile_Value(1, 42, p) = 0.01f;
  Calc_Profile_Dispatch_Pv(p, ng, nl);
  EXPECT_FALSE(Peak_Shape_State.Use_Hps);
}


// ------------------------------------------------------------ the window's end
// A peak reaches WDT widths from its top and fades out over the last fifth
// of that window, so that the end of the window, which a width moves across
// the points, leaves no jump: the weighted sum of squares of the pattern is
// smooth in the widths. Here, in every mode and for peaks 90 % Lorentzian
// (whose tails a window of 2.5 widths cuts at 4 % of the top), a width is
// swept over a range that moves each window's ends across several points:
// at every step the central difference of the sum equals -2 VX of the
// normal equations, and the derivative rows of the points in the last part
// of the windows equal the central differences of the calculated points.
struct Sweep_Case {
  const char* what;
  std::function<void()> set_up;
  Dispatch dispatch;
  Reflection reflection;
  Point point;
  int npts;
  int slot;            // the width swept (its only refined quantity)
  float from, step;    // its values from, from + step, ...
};

// The weighted sum of squares of the points, the normal vector of the width
// and the calculated points (background included) at the current values.
struct Sweep_Point {
  double sum = 0.0;
  double vx = 0.0;
  std::vector<double> y;
};

Sweep_Point sweep_point(const Sweep_Case& c) {
  int ng = 0, nl = 0;
  if (Pattern_Slot(p).Uni == 2) {
    at1(Global_Parameters.Effective_Dtt1, p) = Global_Parameters.Global_Value(2, p);
    at1(Global_Parameters.Effective_Dtt2, p) = Global_Parameters.Global_Value(3, p);
  }
  for (int j = 1; j <= 3; ++j) c.reflection(j, p, ng, nl);
  Order_Reflections_Per_Point(p, c.npts);
  for (int i = 1; i <= c.npts; ++i) Pattern_Points.BK(i, p) = Background_Model_Value(p, Pattern_Points.TXV(i, p));
  Parameter_Vector.RJAC.fill(0.0f);
  Parameter_Vector.VX.fill(0.0f);
  c.dispatch(p, ng, nl);
  Sweep_Point out;
  out.vx = Parameter_Vector.VX(1);
  out.y.assign(static_cast<std::size_t>(c.npts) + 1, 0.0);
  for (int i = 1; i <= c.npts; ++i) {
    const double yc = static_cast<double>(Pattern_Points.YC(i, p)) + Pattern_Points.BK(i, p);
    const double r = Pattern_Points.Y(i, p) - yc;
    out.sum += r * r / Pattern_Points.VAR(i, p);
    out.y[static_cast<std::size_t>(i)] = yc;
  }
  return out;
}

// Whether point i lies in the fading part of some reflection's window
// (between 0.7 and 1 of it), as the calculation placed the reflections.
bool in_fading_part(int i, int npts) {
  const float x = Pattern_Points.TXV(i, p), wdt = Pattern_Slot(p).Wdt;
  (void)npts;
  for (int j = 1; j <= 3; ++j) {
    const float H = Reflection_Arrays.REFS(j, 1, p);
    float centre = Reflection_Arrays.REFS(j, 2, p) + Global_Parameters.Global_Value(1, p);
    if (Pattern_Slot(p).Uni == 2) {
      const float d = Reflection_Arrays.REFS(j, 4, p);
      centre += Global_Parameters.Global_Value(3, p) / (d * d);
    }
    const float reach = std::fabs(x - centre) / (H * wdt);
    if (reach > 0.7f && reach < 1.0f) return true;
  }
  return false;
}

TEST(ProfileWindow, TheSumOfSquaresIsSmoothInTheWidthsWhereTheWindowEndsMove) {
  const auto lorentzian_cw = [](int code) {
    return [code] {
      set_up_cw(code);
      Pattern_Slot(p).Wdt = 2.5f;
      auto& v = Profile_Parameters.Profile_Value;
      v(1, 17, p) = 0.9f;  // eta of codes 5 and 12
      v(1, 15, p) = 0.0f;
      if (code == 7) {
        v(1, 15, p) = 0.0f;   // X
        v(1, 16, p) = 0.20f;  // Y: a Lorentzian width about twice the Gaussian one
      }
    };
  };
  const auto lorentzian_edx = [](int code) {
    return [code] {
      set_up_edx(code, true);
      Pattern_Slot(p).Wdt = 2.5f;
      auto& v = Profile_Parameters.Profile_Value;
      if (code == 5) v(1, 17, p) = 0.9f;
      if (code == 7) v(1, 16, p) = 0.50f;
    };
  };
  const std::vector<Sweep_Case> cases = {
      {"general code 5, W", lorentzian_cw(5), Calc_Profile_Dispatch, Calc_Reflection_Profile_Cw,
       Calc_Profile_Points_Cw, cw_points, 5, 0.010f, 2.0e-4f},
      {"general code 12, W", lorentzian_cw(12), Calc_Profile_Dispatch, Calc_Reflection_Profile_Cw,
       Calc_Profile_Points_Cw, cw_points, 5, 0.010f, 2.0e-4f},
      {"general code 7, Y", lorentzian_cw(7), Calc_Profile_Dispatch, Calc_Reflection_Profile_Cw,
       Calc_Profile_Points_Cw, cw_points, 16, 0.20f, 7.0e-4f},
      {"fast code 5, W", lorentzian_cw(5), Calc_Profile_Dispatch_Nuc, Calc_Reflection_Profile_Nuc,
       Calc_Profile_Points_Nuc, cw_points, 5, 0.010f, 2.0e-4f},
      {"fast code 7, Y", lorentzian_cw(7), Calc_Profile_Dispatch_Nuc, Calc_Reflection_Profile_Nuc,
       Calc_Profile_Points_Nuc, cw_points, 16, 0.20f, 7.0e-4f},
      {"pseudo-Voigt mode code 7, Y", lorentzian_cw(7), Calc_Profile_Dispatch_Pv, Calc_Reflection_Profile_Pv,
       Calc_Profile_Points_Pv, cw_points, 16, 0.20f, 7.0e-4f},
      {"energy code 5, W", lorentzian_edx(5), Calc_Profile_Dispatch_Edx, Calc_Reflection_Profile_Edx,
       Calc_Profile_Points_Edx, edx_points, 5, 0.040f, 2.0e-4f},
      {"energy code 7, Y", lorentzian_edx(7), Calc_Profile_Dispatch_Edx, Calc_Reflection_Profile_Edx,
       Calc_Profile_Points_Edx, edx_points, 16, 0.50f, 2.0e-3f},
  };
  constexpr int steps = 40;
  for (const Sweep_Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine_Test_State state;
    c.set_up();
    const Refined width{{c.slot}, false, 0.05f * c.step};
    number({width});
    float& value = Profile_Parameters.Profile_Value(1, c.slot, p);
    std::vector<Sweep_Point> at;
    std::vector<int> window_ends;  // the last point of each reflection's window at each step
    for (int k = 0; k <= steps; ++k) {
      value = c.from + static_cast<float>(k) * c.step;
      at.push_back(sweep_point(c));
      int reached = 0;
      for (int i = 1; i <= c.npts; ++i)
        if (Pattern_Points.KR(i, p) != 0) reached = i;
      window_ends.push_back(reached);
    }
    // The sweep moves the windows across points.
    EXPECT_GE(std::abs(window_ends.back() - window_ends.front()), 3) << "the windows barely move";
    double largest = 0.0;
    for (const Sweep_Point& s : at) largest = std::max(largest, std::fabs(2.0 * s.vx));
    ASSERT_GT(largest, 0.0);
    for (int k = 1; k < steps; ++k) {
      const double difference = (at[k + 1].sum - at[k - 1].sum) / (2.0 * c.step);
      EXPECT_NEAR(difference, -2.0 * at[k].vx, 0.02 * largest) << "step " << k;
    }
    // The rows of the points where the peaks fade, at the middle of the sweep.
    value = c.from + 0.5f * steps * c.step;
    sweep_point(c);
    int ng = 0, nl = 0;
    for (int j = 1; j <= 3; ++j) c.reflection(j, p, ng, nl);
    Prepare_Profile_Pattern(p);
    if (Pattern_Slot(p).Uni == 2) Prepare_Profile_Pattern_Edx(p);
    const std::vector<std::vector<double>> rows = profile_test::point_rows(p, c.npts, 1, c.point);
    std::vector<int> fading;
    for (int i = 1; i <= c.npts; ++i)
      if (in_fading_part(i, c.npts)) fading.push_back(i);
    ASSERT_GT(fading.size(), 8u);
    const std::vector<double> fd =
        profile_test::differences(width, p, [&] { return sweep_point(c).y; }, true);
    double row_largest = 0.0;
    for (int i : fading) row_largest = std::max(row_largest, std::fabs(fd[static_cast<std::size_t>(i)]));
    ASSERT_GT(row_largest, 0.0);
    for (int i : fading)
      EXPECT_NEAR(rows[static_cast<std::size_t>(i)][1], fd[static_cast<std::size_t>(i)], 2e-2 * row_largest)
          << "point " << i;
  }
}

}  // namespace
