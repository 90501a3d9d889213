// The end-of-run reflection analysis of a phase: the Rietveld partition of
// the observed profile against an independent transcription, a noise-free
// two-phase pattern, the range and exclusion limits, the pattern-calculation
// case, a phase without reflections, the extracted intensities of a
// profile-matching phase and the order of the per-reflection outputs.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tlvr_engine_data.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using tlvr::at1;
namespace fio = tlvr::fortran_io;

constexpr int npts = 1001;  // 20 to 40 degrees in steps of 0.02
constexpr float thmin = 20.0f, step = 0.02f, width = 0.1f, eta = 0.4f, background = 10.0f;
constexpr float scale = 2.0f, factor = 1.5f;

struct Refl {
  int phase;
  float position;
  float ff_true;  // makes the observed counts
  float ff_calc;  // makes the calculated profile
};

double x_of(int i) { return thmin + step * (i - 1); }

// The engine's peak of code 5 for a reflection of phase ph at offset dx.
double engine_peak(int ph, double dx) {
  Peak_Shape_State.Phase = ph;
  Peak_Shape_State.Fwhm = width;
  Peak_Shape_State.Use_Asym = false;
  Peak_Shape_State.Delta = static_cast<float>(dx);
  Shape_Tables.Shape_Eta(ph, 1) = eta;
  const double x2 = (dx / width) * (dx / width);
  if (x2 > 64.0) return 0.0;
  return Peak_Shape_Value(1, 5, static_cast<float>(x2), 0.0f);
}

double profile(const std::vector<Refl>& refl, int i, bool truth) {
  double y = 0.0;
  for (const Refl& r : refl)
    y += (truth ? r.ff_true : r.ff_calc) * scale * factor * engine_peak(r.phase, x_of(i) - r.position);
  return y;
}

// One measured 2theta pattern with the reflections given (phase blocks in
// order), the observed counts from the true intensities over a flat
// background, YC from the calculated ones with the background, VAR = Y.
void pattern(const std::vector<Refl>& refl, int phases) {
  Dimension_Limits = {1, npts + 10, 40, 4, 8};
  Allocate_Engine_Arrays();
  Reset_Engine_Data();
  Run_Flags.Nph = phases;
  Measured_Patterns[0].NPTS = npts;
  Measured_Patterns[0].Constant_Step = 1;
  Pattern_Flags_Type& pat = Pattern_Slot(1);
  pat.Job = 0;
  pat.Uni = 0;
  pat.Thmin = thmin;
  pat.Step = step;
  pat.Thmax = 40.0f;
  pat.Wdt = 8.0f;
  pat.AsyLim = 0.0f;
  pat.Ioc = 1;
  for (int p = 1; p <= phases; ++p) {
    Phase_Pattern(p, 1).Contribution = 1;
    Phase_Pattern(p, 1).Npr = 5;
    for (int s = 1; s <= Profile_Parameter_Slots; ++s) Profile_Parameters.Profile_Value(p, s, 1) = 0.0f;
    Profile_Parameters.Profile_Value(p, 1, 1) = scale;
    Profile_Parameters.Profile_Value(p, 17, 1) = eta;
  }
  Reflection_Arrays_Type& R = Reflection_Arrays;
  for (std::size_t j = 0; j < refl.size(); ++j) {
    const int n = static_cast<int>(j) + 1;
    R.IREFS(n, 1) = *Pack_Reflection_Code(refl[j].phase, 1, {n, 1, 0});
    R.MLT(n, 1) = 6;
    R.REFS(n, 1, 1) = width;
    R.REFS(n, 2, 1) = refl[j].position;
    R.REFS(n, 3, 1) = factor;
    R.REFS(n, 4, 1) = 1.5406f / (2.0f * std::sin(refl[j].position / 2.0f * 0.017453292f));
    R.FF(n, 1) = refl[j].ff_calc;
    R.CORR(n, 1) = 1.0f;
    ++Phase_Reflection_Count(refl[j].phase, 1);
  }
  double ymax = 0.0;
  for (int i = 1; i <= npts; ++i) {
    Pattern_Points.TXV(i, 1) = static_cast<float>(x_of(i));
    Pattern_Points.BK(i, 1) = background;
    Pattern_Points.Y(i, 1) = static_cast<float>(profile(refl, i, true) + background);
    Pattern_Points.YC(i, 1) = static_cast<float>(profile(refl, i, false) + background);
    Pattern_Points.VAR(i, 1) = Pattern_Points.Y(i, 1);
    Pattern_Points.KR(i, 1) = 1;
    ymax = std::max(ymax, static_cast<double>(Pattern_Points.Y(i, 1)));
  }
  Pattern_Points.TXV(npts + 1, 1) = static_cast<float>(x_of(npts + 1));
  Measured_Patterns[0].Ymax = static_cast<float>(ymax);
}

// The results of phase ph in pattern 1 as the analysis leaves them.
struct Results {
  float R_Bragg, Rf, Sum_Iobs, Bragg_Chi2;
  int Stored_Count;
};
Results analyse(int ph) {
  const Phase_Analysis_Result r = Analyse_Phase_Reflections(ph, 1);
  const Final_Output_Results_Type& t = Final_Output_Results;
  return {at1(at1(t.R_Bragg_Table, 1), ph), at1(at1(t.Rf_Table, 1), ph), at1(at1(t.Sum_Iobs_Table, 1), ph),
          at1(at1(t.Bragg_Chi2_Table, 1), ph), r.Stored_Count};
}

// The analysed reflections of a call, as the walk hands them on.
struct Watch {
  std::vector<Analysed_Reflection> seen;
  Watch() {
    Analysed_Reflection_Observer = [this](const Analysed_Reflection& r) { seen.push_back(r); };
  }
  ~Watch() { Analysed_Reflection_Observer = nullptr; }
};

TEST(ReflectionAnalysis, NoiseFreeTwoPhasePatternGivesIobsEqualToIcalc) {
  Engine_Test_State state;
  fio::Unit_Redirect out(7);
  const std::vector<Refl> refl = {{1, 24.0f, 300, 300}, {1, 24.2f, 120, 120}, {1, 33.0f, 500, 500},
                                  {2, 24.1f, 200, 200}, {2, 29.0f, 80, 80},   {2, 36.5f, 250, 250}};
  pattern(refl, 2);
  for (int ph = 1; ph <= 2; ++ph) {
    Watch watch;
    const Results res = analyse(ph);
    EXPECT_LT(res.R_Bragg, 1.0e-3f) << ph;
    EXPECT_LT(res.Rf, 1.0e-3f) << ph;
    EXPECT_FLOAT_EQ(Bragg_R_Factor(ph, 1), res.R_Bragg);
    EXPECT_FLOAT_EQ(Phase_Pattern(ph, 1).R_Bragg, res.R_Bragg);
    ASSERT_EQ(watch.seen.size(), 3u);
    double sum = 0.0;
    for (const Analysed_Reflection& r : watch.seen) {
      EXPECT_EQ(r.Phase, ph);
      EXPECT_NEAR(r.Iobs, r.Icalc, 1.0e-4f * r.Icalc) << r.Number;
      EXPECT_NEAR(r.Fobs, r.Fcalc, 1.0e-4f * r.Fcalc) << r.Number;
      // The window of eight widths holds nearly all of a peak.
      EXPECT_NEAR(r.Icalc, r.Icalc_Full, 0.03f * r.Icalc_Full) << r.Number;
      EXPECT_FLOAT_EQ(r.Icalc_Full, scale * factor * refl[static_cast<std::size_t>(r.Number - 1)].ff_calc);
      sum += r.Iobs;
    }
    EXPECT_NEAR(res.Sum_Iobs, sum, 1.0e-5 * sum);
  }
  EXPECT_TRUE(Recorded_Messages.boxes.empty());
}

// Step 2.9 written out again in double precision for two overlapping peaks
// whose calculated intensities are off the truth, and one peak whose window
// reaches the last point (which takes the step to the point before it).
TEST(ReflectionAnalysis, PartitionEqualsAnIndependentTranscription) {
  Engine_Test_State state;
  fio::Unit_Redirect out(7);
  const std::vector<Refl> refl = {{1, 30.0f, 400, 300}, {1, 30.15f, 150, 220}, {1, 39.9f, 90, 120}};
  pattern(refl, 1);
  Watch watch;
  const Results res = analyse(1);
  ASSERT_EQ(watch.seen.size(), 3u);

  const double thr = 1.0e-6 * Measured_Patterns[0].Ymax;
  double SIo = 0, SdI = 0, SFo = 0, SdF = 0, chi2 = 0;
  for (std::size_t j = 0; j < refl.size(); ++j) {
    const double pos = refl[j].position, G = refl[j].ff_calc * scale * factor;
    double S = 0, R = 0, V = 0;
    for (int i = 1; i <= npts; ++i) {
      const double dx = x_of(i) - pos;
      if (dx * dx / (width * width) > 64.0) continue;
      const double h = i < npts ? x_of(i + 1) - x_of(i) : x_of(i) - x_of(i - 1);
      // The peak fades out over the last fifth of its window of eight
      // widths: (1 - t)^2 (1 + 2t), t = (u - 0.64) / 0.36 for u, the
      // squared part of the window, above 0.64.
      const double u = dx * dx / (width * width) / 64.0, t = (u - 0.64) / 0.36;
      const double fade = u <= 0.64 ? 1.0 : (1.0 - t) * (1.0 - t) * (1.0 + 2.0 * t);
      const double a = h * engine_peak(1, dx) * fade;
      const double D = Pattern_Points.YC(i, 1) - background;
      const double w = std::fabs(D) >= thr ? a / D : 0.0;
      const double r = std::fabs(D) >= thr ? (Pattern_Points.Y(i, 1) - background) / D : 1.0;
      S += a;
      R += a * r;
      V += w * w * Pattern_Points.VAR(i, 1);
    }
    const double Ic = S * G, Io = R * G, dI = Io - Ic;
    const double Fc = std::sqrt(Ic / (factor * scale)), Fo = std::sqrt(Io / (factor * scale));
    const double sigma = std::sqrt(R * R * dI * dI + V * Ic * Ic);
    // sigma(Fobs) from sigma(Fobs^2) = sqrt(V) G / (M Scale), the deviation of
    // the observed share of the reflection's F^2: sqrt(Fo^2 + sigma(F^2)) - Fo.
    const double sigma_F2 = std::sqrt(V) * G / (factor * scale);
    const double sigma_F = std::sqrt(Fo * Fo + sigma_F2) - Fo;
    const Analysed_Reflection& got = watch.seen[j];
    EXPECT_NEAR(got.S, S, 1.0e-5 * S) << j;
    EXPECT_NEAR(got.R, R, 1.0e-5 * R) << j;
    EXPECT_NEAR(got.q, std::sqrt(S / R), 1.0e-5) << j;
    EXPECT_NEAR(got.Icalc, Ic, 1.0e-5 * Ic) << j;
    EXPECT_NEAR(got.Iobs, Io, 1.0e-5 * Io) << j;
    EXPECT_NEAR(got.Sigma, sigma, 1.0e-4 * sigma) << j;
    EXPECT_NEAR(got.Fobs, Fo, 1.0e-5 * Fo) << j;
    EXPECT_NEAR(got.Sigma_F, sigma_F, 1.0e-5 * sigma_F) << j;
    EXPECT_GT(got.Sigma_F, 0.0) << j;
    EXPECT_NEAR(got.Sigma_F_Rel, 0.5 * std::sqrt(V) / (R * std::sqrt(S / R)), 1.0e-4) << j;
    SIo += Io;
    SdI += std::fabs(dI);
    SFo += Fo;
    SdF += std::fabs(Fo - Fc);
    chi2 += dI * dI / (sigma * sigma);
  }
  EXPECT_GT(res.R_Bragg, 5.0f);
  EXPECT_NEAR(res.R_Bragg, 100.0 * SdI / SIo, 1.0e-4 * res.R_Bragg);
  EXPECT_NEAR(res.Rf, 100.0 * SdF / SFo, 1.0e-4 * res.Rf);
  EXPECT_NEAR(res.Sum_Iobs, SIo, 1.0e-5 * SIo);
  EXPECT_NEAR(res.Bragg_Chi2, chi2, 1.0e-3 * chi2);
}

// Which reflections are analysed: the position against Thmax, and excluded
// regions with the margin 0 (only the position counts) and 1 (the window).
TEST(ReflectionAnalysis, RangeAndExcludedRegionsChooseTheReflections) {
  struct Case {
    float thmax, margin;
    std::vector<int> analysed;
  };
  // Reflection 2 lies inside [30.5, 30.9]; reflection 3 just outside it, its
  // window of eight widths reaching in; reflection 4 at 36.0.
  const std::vector<Refl> refl = {{1, 25.0f, 100, 100}, {1, 30.7f, 100, 100}, {1, 31.2f, 100, 100},
                                  {1, 36.0f, 100, 100}};
  for (const Case& c : {Case{36.0f, 0.0f, {1, 3, 4}}, Case{35.99f, 0.0f, {1, 3}}, Case{40.0f, 1.0f, {1, 4}}}) {
    Engine_Test_State state;
    fio::Unit_Redirect out(7);
    pattern(refl, 1);
    Pattern_Slot(1).Thmax = c.thmax;
    Pattern_Slot(1).Nex = 1;
    Pattern_Slot(1).Excluded_Margin_Factor = c.margin;
    Background_Points.Excluded_Low(1, 1) = 30.5f;
    Background_Points.Excluded_High(1, 1) = 30.9f;
    Watch watch;
    Analyse_Phase_Reflections(1, 1);
    std::vector<int> got;
    for (const Analysed_Reflection& r : watch.seen) got.push_back(r.Number);
    EXPECT_EQ(got, c.analysed) << c.thmax << " " << c.margin;
  }
}

TEST(ReflectionAnalysis, PatternCalculationTakesTheCalculatedIntensities) {
  Engine_Test_State state;
  fio::Unit_Redirect out(7);
  pattern({{1, 25.0f, 100, 300}, {1, 31.0f, 100, 50}}, 1);
  Pattern_Slot(1).Job = 2;
  Watch watch;
  const Results res = analyse(1);
  ASSERT_EQ(watch.seen.size(), 2u);
  for (const Analysed_Reflection& r : watch.seen) {
    EXPECT_FLOAT_EQ(r.Iobs, r.Icalc_Full);
    EXPECT_FLOAT_EQ(r.Icalc, r.Icalc_Full);
    EXPECT_FLOAT_EQ(r.Sigma, 0.5f * std::sqrt(r.Icalc_Full));
  }
  EXPECT_FLOAT_EQ(watch.seen[0].Icalc_Full, 300.0f * scale * factor);
  EXPECT_EQ(res.R_Bragg, 0.0f);
  EXPECT_EQ(res.Rf, 0.0f);
  EXPECT_EQ(res.Sum_Iobs, 1.0f);
  EXPECT_EQ(res.Bragg_Chi2, 0.0f);
  EXPECT_TRUE(Recorded_Messages.boxes.empty());
}

// A phase without reflections in the range shows the warning box, which does
// not stop, and gets R-factors of 0 over a sum of 1.
TEST(ReflectionAnalysis, PhaseWithoutReflectionsWarnsWithoutStopping) {
  Engine_Test_State state;
  fio::Unit_Redirect out(7);
  pattern({{1, 25.0f, 100, 100}}, 2);
  const Results res = analyse(2);
  ASSERT_EQ(Recorded_Messages.boxes.size(), 1u);
  EXPECT_EQ(Recorded_Messages.boxes[0].text, "Sum(Iobs)=0: have you really reflections?");
  EXPECT_EQ(Recorded_Messages.boxes[0].stop, 0);
  EXPECT_EQ(res.R_Bragg, 0.0f);
  EXPECT_EQ(res.Rf, 0.0f);
  EXPECT_EQ(res.Sum_Iobs, 1.0f);
}

// A profile-matching phase (Jbt 2, Jvi 11) keeps one extracted entry per
// reflection of code 1, in FHASEN (the reflection's number), FOBS and SIGM;
// the reflection-file values are intensities for Jbt 2 and amplitudes for -2.
// Only the reflections of code 1 reach the per-phase reflection file, those
// beyond the range, which are not analysed, with them (their peaks are part
// of the model the file saves).
TEST(ReflectionAnalysis, ProfileMatchingPhaseStoresExtractedIntensities) {
  for (int jbt : {2, -2}) {
    Engine_Test_State state;
    fio::Unit_Redirect out(7);
    fio::Unit_Redirect phase_file(phase_reflection_file_unit);
    pattern({{1, 25.0f, 200, 150}, {1, 31.0f, 90, 100}, {1, 35.0f, 60, 60}, {1, 41.0f, 80, 80}}, 1);
    Reflection_Arrays.IREFS(2, 1) = *Pack_Reflection_Code(1, 2, {2, 1, 0});  // code 2
    Phase_Flags[0].Jbt = jbt;
    Phase_Flags[0].Jvi = 11;
    Phase_Pattern(1, 1).Jtyp = 0;
    Watch watch;
    const Results res = analyse(1);
    ASSERT_EQ(watch.seen.size(), 3u);
    EXPECT_EQ(res.Stored_Count, 2);
    const Analysed_Reflection& a = watch.seen[0];
    const Analysed_Reflection& c = watch.seen[2];
    EXPECT_FLOAT_EQ(Reflection_Arrays.FHASEN(1, 1), 1.0f);
    EXPECT_FLOAT_EQ(Reflection_Arrays.FHASEN(2, 1), 3.0f);
    EXPECT_FLOAT_EQ(Reflection_Arrays.FOBS(1, 1), a.Icalc_Full / a.q);
    EXPECT_FLOAT_EQ(Reflection_Arrays.FOBS(2, 1), c.Icalc_Full / c.q);
    EXPECT_FLOAT_EQ(Reflection_Arrays.SIGM(2, 1), c.Sigma);
    // The per-phase file saves the intensities of the model the run ends
    // with (not those extracted anew), which the next run reads back.
    ASSERT_NE(a.q, 1.0f);
    if (jbt == 2) {
      EXPECT_FLOAT_EQ(a.Phase_File_Value, a.Icalc_Full);
      EXPECT_FLOAT_EQ(a.Phase_File_Deviation, a.Sigma);
    } else {
      EXPECT_FLOAT_EQ(a.Phase_File_Value, std::sqrt(150.0f));
      EXPECT_FLOAT_EQ(a.Phase_File_Deviation, a.Sigma_F);
    }
    // Reflection 2 (code 2, Ioc 1) is neither listed nor in the per-phase
    // file; the next listed reflection keeps the next running number.
    EXPECT_FALSE(watch.seen[1].Listed);
    EXPECT_EQ(c.Listed_Number, 2);
    const std::vector<std::string> rows = text_lines(phase_file.output());
    ASSERT_EQ(rows.size(), 3u);
    // Reflection 4 at 41 degrees, beyond the range: its intensity
    // Scale M FF CORR (or amplitude) all the same.
    std::istringstream last(rows[2]);
    int h = 0, k = 0, l = 0, mult = 0;
    float value = 0.0f;
    last >> h >> k >> l >> mult >> value;
    EXPECT_EQ(h, 4);
    EXPECT_NEAR(value, jbt == 2 ? scale * factor * 80.0f : std::sqrt(80.0f), 1.0e-3f) << rows[2];
  }
}

// An ordinary phase keeps in FOBS the measured F^2 of every analysed
// reflection, F^2calc Iobs / Icalc of the listing, and BSFA
// = Iobs / (M Scale CORR) when its symmetry is given and Irf is below 1; a
// phase of type 10 takes its magnetic part from its own array.
TEST(ReflectionAnalysis, ObservedValuesAndTheMagneticPart) {
  Engine_Test_State state;
  fio::Unit_Redirect out(7);
  pattern({{1, 25.0f, 200, 150}, {1, 31.0f, 90, 100}}, 1);
  Phase_Flags[0].Isy = 1;
  Phase_Flags[0].Jbt = 10;
  Phase_Pattern(1, 1).Irf = 0;
  Reflection_Arrays.Magnetic_FF(1, 1) = 40.0f;
  Watch watch;
  Analyse_Phase_Reflections(1, 1);
  ASSERT_EQ(watch.seen.size(), 2u);
  const Analysed_Reflection& a = watch.seen[0];
  for (int r = 1; r <= 2; ++r) {
    const Analysed_Reflection& seen = watch.seen[static_cast<std::size_t>(r - 1)];
    const float f2calc = r == 1 ? 150.0f : 100.0f;
    ASSERT_NE(seen.Iobs, seen.Icalc) << r;
    EXPECT_NEAR(Reflection_Arrays.FOBS(r, 1), f2calc * seen.Iobs / seen.Icalc, 1.0e-5f * f2calc) << r;
  }
  EXPECT_FLOAT_EQ(Reflection_Arrays.BSFA(1, 1), a.Iobs / (factor * scale));
  EXPECT_FLOAT_EQ(a.Imag, 40.0f * scale * a.S * factor);
  EXPECT_EQ(watch.seen[1].Imag, 0.0f);
}

}  // namespace
