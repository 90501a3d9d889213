// The Bragg and RF R-factors of a cycle and the intensity extraction of a
// profile-matching phase, on a small constant-wavelength pattern whose
// profile the tests compute themselves.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_engine_data.h"
#include "tlvr_engine_integrated.h"
#include "tlvr_engine_refinement.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using tlvr::at1;
namespace fio = tlvr::fortran_io;

constexpr int npts = 1001;  // 20 to 40 degrees in steps of 0.02
constexpr float thmin = 20.0f, step = 0.02f, width = 0.1f, eta = 0.5f, background = 10.0f;

struct Peak {
  float position;
  float ff_true;
};

// The pseudo-Voigt of unit area and width `width` at offset u.
double pv(double u) {
  const double x = (u / width) * (u / width);
  if (x > 64.0) return 0.0;
  return ((1.0 - eta) * 0.93943727 * std::exp(-2.7725887 * x) + eta * 0.63661975 / (1.0 + 4.0 * x)) / width;
}

double x_of(int i) { return thmin + step * (i - 1); }

// The pattern's profile for the given squared structure factors (scale 2,
// intensity factor 1.5).
double profile(const std::vector<Peak>& peaks, const std::vector<float>& ff, int i) {
  double y = 0.0;
  for (std::size_t r = 0; r < peaks.size(); ++r) y += ff[r] * 2.0 * 1.5 * pv(x_of(i) - peaks[r].position);
  return y;
}

// One pattern with the reflections of phase 1 at the given positions, the
// observed counts from their true intensities over a flat background.
void pattern(const std::vector<Peak>& peaks, int phases = 1) {
  Dimension_Limits = {1, npts + 10, 20, 4, 8};
  Allocate_Engine_Arrays();
  Reset_Engine_Data();
  Run_Flags.Nph = phases;
  Measured_Patterns[0].NPTS = npts;
  Measured_Patterns[0].Constant_Step = 1;
  Pattern_Flags_Type& pat = Pattern_Slot(1);
  pat.Uni = 0;
  pat.Thmin = thmin;
  pat.Step = step;
  pat.Wdt = 8.0f;
  pat.AsyLim = 0.0f;
  for (int p = 1; p <= phases; ++p) {
    Phase_Pattern(p, 1).Contribution = 1;
    Phase_Pattern(p, 1).Npr = 5;
    for (int s = 1; s <= Profile_Parameter_Slots; ++s) Profile_Parameters.Profile_Value(p, s, 1) = 0.0f;
    Profile_Parameters.Profile_Value(p, 1, 1) = 2.0f;
    Profile_Parameters.Profile_Value(p, 17, 1) = eta;
  }
  Reflection_Arrays_Type& R = Reflection_Arrays;
  for (std::size_t r = 0; r < peaks.size(); ++r) {
    const int n = static_cast<int>(r) + 1;
    R.IREFS(n, 1) = *Pack_Reflection_Code(1, 1, {n, 0, 0});
    R.REFS(n, 1, 1) = width;
    R.REFS(n, 2, 1) = peaks[r].position;
    R.REFS(n, 3, 1) = 1.5f;
    R.CORR(n, 1) = 1.0f;
  }
  Phase_Reflection_Count(1, 1) = static_cast<int>(peaks.size());
  std::vector<float> truth;
  for (const Peak& p : peaks) truth.push_back(p.ff_true);
  double ymax = 0.0;
  for (int i = 1; i <= npts; ++i) {
    Pattern_Points.TXV(i, 1) = static_cast<float>(x_of(i));
    Pattern_Points.BK(i, 1) = background;
    Pattern_Points.Y(i, 1) = static_cast<float>(profile(peaks, truth, i) + background);
    Pattern_Points.KR(i, 1) = 1;
    ymax = std::max(ymax, static_cast<double>(Pattern_Points.Y(i, 1)));
  }
  Pattern_Points.TXV(npts + 1, 1) = static_cast<float>(x_of(npts + 1));
  Measured_Patterns[0].Ymax = static_cast<float>(ymax);
}

// Sets FF of the reflections and the calculated profile YC from them.
void calculate(const std::vector<Peak>& peaks, const std::vector<float>& ff) {
  for (std::size_t r = 0; r < ff.size(); ++r) Reflection_Arrays.FF(static_cast<int>(r) + 1, 1) = ff[r];
  for (int i = 1; i <= npts; ++i) Pattern_Points.YC(i, 1) = static_cast<float>(profile(peaks, ff, i));
}

std::vector<float> current_ff(std::size_t n) {
  std::vector<float> ff;
  for (std::size_t r = 1; r <= n; ++r) ff.push_back(Reflection_Arrays.FF(static_cast<int>(r), 1));
  return ff;
}

const std::vector<Peak> two_close_and_two_apart = {{25.0f, 400.0f}, {25.25f, 150.0f}, {31.0f, 90.0f}, {35.0f, 600.0f}};

TEST(PhaseRFactors, NoiseFreePatternGivesZeroAndTheListingLines) {
  Engine_Test_State state;
  pattern(two_close_and_two_apart);
  std::vector<float> truth;
  for (const Peak& p : two_close_and_two_apart) truth.push_back(p.ff_true);
  calculate(two_close_and_two_apart, truth);
  fio::Unit_Redirect out(7);
  Phase_R_Factors(true, 1);
  EXPECT_LT(Bragg_R_Factor(1, 1), 1.0e-3f);
  const std::vector<std::string> lines = text_lines(out.output());
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], " => ---------> Pattern#  1");
  EXPECT_EQ(lines[2], " => Phase:  1");
  EXPECT_EQ(lines[3].substr(0, 23), " =>    Bragg R-factor: ");
  EXPECT_LT(std::stof(lines[3].substr(23)), 1.0e-3f);
  EXPECT_EQ(lines[4].substr(0, 23), " =>    RF-factor     : ");
  EXPECT_LT(std::stof(lines[4].substr(23)), 1.0e-3f);
  // A listed cycle or not, the screen shows the values.
  EXPECT_TRUE(has_text(Recorded_Messages.screen, "---------> Pattern#"));
  EXPECT_TRUE(has_text(Recorded_Messages.screen, "Bragg R-factor:"));
  // Not a profile-matching phase: the intensities stay.
  EXPECT_EQ(current_ff(4), truth);
}

// The R-factors of calculated intensities off the truth, against the
// observed intensities shared out point by point in double precision.
TEST(PhaseRFactors, AgreeWithAnIndependentSharingOfTheCounts) {
  Engine_Test_State state;
  const std::vector<Peak>& peaks = two_close_and_two_apart;
  pattern(peaks);
  const std::vector<float> ff = {300.0f, 200.0f, 90.0f, 500.0f};
  calculate(peaks, ff);
  double SIo = 0, SdI = 0, SFo = 0, SdF = 0;
  for (std::size_t r = 0; r < peaks.size(); ++r) {
    double Sc = 0, So = 0;
    for (int i = 1; i <= npts; ++i) {
      const double w = step * pv(x_of(i) - peaks[r].position);
      if (w == 0.0) continue;
      Sc += w;
      So += w * (Pattern_Points.Y(i, 1) - background) / Pattern_Points.YC(i, 1);
    }
    const double G = ff[r] * 2.0 * 1.5, Io = G * So, Ic = G * Sc;
    SIo += Io;
    SdI += std::fabs(Io - Ic);
    SFo += std::sqrt(Io / 3.0);
    SdF += std::fabs(std::sqrt(Io / 3.0) - std::sqrt(Ic / 3.0));
  }
  fio::Unit_Redirect out(7);
  Phase_R_Factors(true, 1);
  const float RB = static_cast<float>(100.0 * SdI / SIo), RF = static_cast<float>(100.0 * SdF / SFo);
  EXPECT_GT(RB, 5.0f);
  EXPECT_NEAR(Bragg_R_Factor(1, 1), RB, 2.0e-3f * RB);
  const std::vector<std::string> lines = text_lines(out.output());
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_NEAR(std::stof(lines[4].substr(23)), RF, 0.01f * RF);
}

TEST(PhaseRFactors, ProfileMatchingConvergesToTheTrueIntensities) {
  Engine_Test_State state;
  const std::vector<Peak>& peaks = two_close_and_two_apart;
  pattern(peaks);
  Phase_Flags[0].Jbt = 2;
  calculate(peaks, std::vector<float>(peaks.size(), 100.0f));
  fio::Unit_Redirect out(7);
  // The final results of a run keep the intensities its model was
  // calculated with: the agreement of those, the intensities unchanged.
  Phase_R_Factors(false, 1, Intensity_Extraction::kept);
  EXPECT_EQ(current_ff(peaks.size()), std::vector<float>(peaks.size(), 100.0f));
  const float kept_rb = Bragg_R_Factor(1, 1);
  EXPECT_GT(kept_rb, 1.0f);
  Phase_R_Factors(false, 1);
  EXPECT_EQ(Bragg_R_Factor(1, 1), kept_rb);
  EXPECT_NE(current_ff(peaks.size()), std::vector<float>(peaks.size(), 100.0f));
  calculate(peaks, current_ff(peaks.size()));
  for (int cycle = 2; cycle <= 300; ++cycle) {
    Phase_R_Factors(false, cycle);
    calculate(peaks, current_ff(peaks.size()));
  }
  const std::vector<float> ff = current_ff(peaks.size());
  for (std::size_t r = 0; r < peaks.size(); ++r) EXPECT_NEAR(ff[r], peaks[r].ff_true, 2.0e-3f * peaks[r].ff_true) << r;
  EXPECT_LT(Bragg_R_Factor(1, 1), 0.05f);
  EXPECT_TRUE(out.output().empty());
}

// Reflections near an excluded region [30.5, 30.9]: one inside it, one just
// outside whose window (8 widths) reaches into it. Skipped reflections keep
// their FF while the others are extracted.
TEST(PhaseRFactors, ExcludedRegionsSkipReflectionsByTheMargin) {
  struct Case {
    float margin;
    bool inside_skipped, near_skipped;
  };
  const std::vector<Peak> peaks = {{30.7f, 100.0f}, {31.2f, 100.0f}, {35.0f, 100.0f}};
  for (const Case& c : {Case{0.0f, true, false}, Case{1.0f, true, true}}) {
    Engine_Test_State state;
    pattern(peaks);
    Phase_Flags[0].Jbt = -2;
    Pattern_Slot(1).Nex = 1;
    Pattern_Slot(1).Excluded_Margin_Factor = c.margin;
    Background_Points.Excluded_Low(1, 1) = 30.5f;
    Background_Points.Excluded_High(1, 1) = 30.9f;
    calculate(peaks, {50.0f, 50.0f, 50.0f});
    fio::Unit_Redirect out(7);
    Phase_R_Factors(false, 1);
    const std::vector<float> ff = current_ff(3);
    EXPECT_EQ(ff[0] == 50.0f, c.inside_skipped) << c.margin;
    EXPECT_EQ(ff[1] == 50.0f, c.near_skipped) << c.margin;
    EXPECT_NEAR(ff[2], 100.0f, 0.5f) << c.margin;
  }
}

TEST(PhaseRFactors, PhasesWithoutReflectionsMagneticAndIntegratedPhases) {
  Engine_Test_State state;
  pattern({{25.0f, 100.0f}}, 3);
  calculate({{25.0f, 100.0f}}, {100.0f});
  Phase_Flags[0].Jbt = 1;               // magnetic: no RF line
  Phase_Pattern(3, 1).Irf = 4;          // integrated data: agreement factors instead
  std::vector<std::array<int, 2>> integrated;
  Integrated_Routine_Override = [&](std::string_view name, int k, int p) {
    if (name == "Integrated_Agreement_Factors") integrated.push_back({k, p});
    return true;
  };
  fio::Unit_Redirect out(7);
  Phase_R_Factors(true, 7);
  const std::vector<std::string> lines = text_lines(out.output());
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[2], " => Phase:  1");
  EXPECT_EQ(lines[3].substr(0, 23), " => Magnetic R-factor: ");
  EXPECT_EQ(lines[4], " => Phase:  2");
  EXPECT_EQ(lines[5], fio::fmt("(A,G10.3)", " =>    Bragg R-factor:", 0.0f));
  EXPECT_EQ(lines[6], fio::fmt("(A,G10.3)", " =>    RF-factor     :", 0.0f));
  EXPECT_EQ(Bragg_R_Factor(2, 1), 0.0f);
  ASSERT_EQ(integrated.size(), 1u);
  EXPECT_EQ(integrated[0], (std::array<int, 2>{1, 3}));
}

}  // namespace
