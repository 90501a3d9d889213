// A constant-wavelength pattern of our own, calculated by the loop in one
// pass (Job 2), then refined from a perturbed scale and zero shift: the loop
// converges to the values the pattern was made from, within their standard
// deviations, and reports the convergence on the screen and the listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_refinement.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using tlvr::at1;
namespace fio = tlvr::fortran_io;

constexpr int p = 1;
constexpr int npts = 851;  // 18 .. 35 degrees in steps of 0.02
constexpr float true_scale = 0.5f;
constexpr float true_zero = 0.01f;

int pack(int phase, int h, int k, int l) { return *Pack_Reflection_Code(phase, 1, {h, k, l}); }

// Cubic a = 5 at lambda 1: (111), (200), (220) with given intensities, a
// pseudo-Voigt profile and a linear background.
void set_up_pattern() {
  Dimension_Limits = {1, 1000, 20, 40, 8};
  Deallocate_Engine_Arrays();
  Allocate_Engine_Arrays();
  Reset_Engine_Data();
  Control_Code = "x";
  Run_Flags.Nph = 1;
  Pattern_Flags_Type& s = Pattern_Slot(p);
  s.Uni = 0;
  s.W_PAT = 1.0f;
  s.Wdt = 12.0f;
  s.Lambda = {1.0f, 1.0f};
  s.Thmin = 18.0f;
  s.Step = 0.02f;
  s.Thmax = 35.0f;
  s.Bkpos = 25.0f;
  s.Nba = 0;
  s.Nba_Sign = 1;
  at1(Measured_Patterns, p).NPTS = npts;
  at1(Measured_Patterns, p).Constant_Step = 1;
  for (int i = 1; i <= npts; ++i) {
    Pattern_Points.TXV(i, p) = 18.0f + 0.02f * (i - 1);
    Pattern_Points.Y(i, p) = 1.0f;
    Pattern_Points.VAR(i, p) = 1.0f;
  }
  // Intensities given from outside and kept (type 3): a profile-matching
  // phase (type 2) would have them extracted anew every cycle, trading
  // against the scale.
  at1(Phase_Flags, 1).Jbt = 3;
  Phase_Pattern(1, p).Contribution = 1;
  Phase_Pattern(1, p).Npr = 5;
  Phase_Reflection_Count(1, p) = 3;
  const int hkl[3][3] = {{1, 1, 1}, {2, 0, 0}, {2, 2, 0}};
  const float ff[3] = {1000.0f, 600.0f, 800.0f};
  for (int j = 1; j <= 3; ++j) {
    Reflection_Arrays.IREFS(j, p) = pack(1, hkl[j - 1][0], hkl[j - 1][1], hkl[j - 1][2]);
    Reflection_Arrays.FF(j, p) = ff[j - 1];
    Reflection_Arrays.CORR(j, p) = 1.0f;
    Reflection_Arrays.REFS(j, 3, p) = 1.0f;
  }
  auto& v = Profile_Parameters.Profile_Value;
  v(1, 1, p) = true_scale;
  v(1, 3, p) = 0.02f;
  v(1, 4, p) = -0.01f;
  v(1, 5, p) = 0.01f;
  for (int k = 6; k <= 8; ++k) v(1, k, p) = 1.0f / 25.0f;
  v(1, 17, p) = 0.4f;
  Global_Parameters.Global_Value(1, p) = true_zero;
  Global_Parameters.Global_Value(14, p) = 20.0f;
  Global_Parameters.Global_Value(15, p) = 3.0f;
  Profile_Services = {};
  Profile_Services.Strain = nullptr;
  Profile_Services.Size_Broadening = nullptr;
  Profile_Services.Peak_Shift = nullptr;
  Profile_Services.Preferred_Orientation = nullptr;
  Profile_Services.Sort_Reflections = nullptr;
  Refinement_Control.NCY = 20;
  Refinement_Control.Eps = 0.1f;
}

// The reflections as the set-up leaves them before the first cycle.
void compute_reflections() {
  int ng = 0, nl = 0;
  for (int j = 1; j <= 3; ++j) Calc_Reflection_Profile_Cw(j, p, ng, nl);
}

int run_loop() {
  int status = 0;
  Run_Lsq_Cycles(status, Run_Flags.Refined_Parameter_Count);
  return status;
}

TEST(CyclePowder, CalculatedPatternRefinesBackToItsValues) {
  Engine_Test_State state;
  Scratch_Directory dir;
  set_up_pattern();

  // The calculation: one pass, YC and BK of the true values.
  Pattern_Slot(p).Job = 2;
  compute_reflections();
  ASSERT_EQ(run_loop(), 0);
  float ymax = 0.0f;
  for (int i = 1; i <= npts; ++i) {
    const float y = Pattern_Points.YC(i, p) + Pattern_Points.BK(i, p);
    Pattern_Points.Y(i, p) = y;
    Pattern_Points.VAR(i, p) = std::max(y, 1.0f);
    ymax = std::max(ymax, y);
  }
  at1(Measured_Patterns, p).Ymax = ymax;
  ASSERT_GT(ymax, 100.0f);

  // The refinement of scale (parameter 1) and zero (parameter 2).
  Recorded_Messages = {};
  Pattern_Slot(p).Job = 0;
  Profile_Parameters.Profile_Value(1, 1, p) = 0.56f;
  Global_Parameters.Global_Value(1, p) = 0.04f;
  Profile_Parameters.Profile_Number(1, 1, p) = 1;
  Profile_Parameters.Profile_Code(1, 1, p) = 1.0f;
  Global_Parameters.Global_Number(1, p) = 2;
  Global_Parameters.Global_Code(1, p) = 1.0f;
  Run_Flags.Refined_Parameter_Count = 2;
  compute_reflections();
  ASSERT_EQ(fio::open_unit(7, "x.out", fio::Open_Mode::write, fio::File_Status::replace), 0);
  ASSERT_EQ(fio::open_unit(8, "x.sum", fio::Open_Mode::write, fio::File_Status::replace), 0);
  ASSERT_EQ(run_loop(), 0);
  fio::close_unit(7);
  fio::close_unit(8);

  const float scale = Profile_Parameters.Profile_Value(1, 1, p);
  const float zero = Global_Parameters.Global_Value(1, p);
  const float scale_sigma = Parameter_Vector.SVALX(1), zero_sigma = Parameter_Vector.SVALX(2);
  EXPECT_GT(scale_sigma, 0.0f);
  EXPECT_GT(zero_sigma, 0.0f);
  EXPECT_LE(std::fabs(scale - true_scale), scale_sigma) << scale << " +- " << scale_sigma;
  EXPECT_LE(std::fabs(zero - true_zero), zero_sigma) << zero << " +- " << zero_sigma;
  EXPECT_FLOAT_EQ(Parameter_Vector.VALX(1), scale);
  EXPECT_FLOAT_EQ(Parameter_Vector.VALX(2), zero);

  const std::vector<std::string>& screen = Recorded_Messages.screen;
  EXPECT_TRUE(std::any_of(screen.begin(), screen.end(), [](const std::string& l) {
    return l.rfind(" => Convergence reached at this CYCLE !!!!: CYCLE No.", 0) == 0;
  }));
  const std::vector<std::string> out = file_lines("x.out");
  EXPECT_NE(std::find(out.begin(), out.end(), " =>  Convergence reached at this CYCLE !!!!"), out.end());
  EXPECT_NE(std::find(out.begin(), out.end(), " =>  Parameter shifts set to zero"), out.end());
  const std::vector<std::string> sum = file_lines("x.sum");
  EXPECT_NE(std::find(sum.begin(), sum.end(), " ==> RESULTS OF REFINEMENT:"), sum.end());

  // The fit of a noise-free pattern: Chi2 near 0, every point counted, and
  // the statistics of the last cycle agree with a sum of our own.
  const Pattern_Statistics_Type& S = at1(Pattern_Statistics, p);
  EXPECT_EQ(S.N, npts);
  EXPECT_LT(Refinement_Control.Chi2, 0.05f);
  double residual = 0.0;
  for (int i = 1; i <= npts; ++i) {
    const double d = Pattern_Points.Y(i, p) - Pattern_Points.YC(i, p) - Pattern_Points.BK(i, p);
    residual += d * d / Pattern_Points.VAR(i, p);
  }
  EXPECT_NEAR(S.Residual, residual, 1e-3 + 1e-3 * residual);
}

// The pattern of (111) and (200) with U so negative that the Gaussian width
// of (220) comes out negative and is fixed at 1e-10 in every cycle. With W
// refined, no cycle declares convergence (W has no derivative through that
// reflection); with only the scale and the zero refined the width fixed
// touches no refined row and the run converges.
TEST(CyclePowder, NoConvergenceIsDeclaredWhileARefinedWidthIsFixed) {
  for (bool width_refined : {true, false}) {
    Engine_Test_State state;
    Scratch_Directory dir;
    set_up_pattern();
    Profile_Parameters.Profile_Value(1, 3, p) = -0.17f;
    Profile_Parameters.Profile_Value(1, 4, p) = 0.0f;
    Pattern_Slot(p).Job = 2;
    compute_reflections();
    ASSERT_EQ(run_loop(), 0);
    for (int i = 1; i <= npts; ++i) {
      const float y = Pattern_Points.Y(i, p) = Pattern_Points.YC(i, p) + Pattern_Points.BK(i, p);
      Pattern_Points.VAR(i, p) = std::max(y, 1.0f);
    }
    Recorded_Messages = {};
    Pattern_Slot(p).Job = 0;
    Refinement_Control.NCY = 4;
    Profile_Parameters.Profile_Value(1, 1, p) = 0.51f;
    Profile_Parameters.Profile_Number(1, 1, p) = 1;
    Profile_Parameters.Profile_Code(1, 1, p) = 1.0f;
    Global_Parameters.Global_Number(1, p) = 2;
    Global_Parameters.Global_Code(1, p) = 1.0f;
    Run_Flags.Refined_Parameter_Count = 2;
    if (width_refined) {
      Profile_Parameters.Profile_Number(1, 5, p) = 3;
      Profile_Parameters.Profile_Code(1, 5, p) = 1.0f;
      Run_Flags.Refined_Parameter_Count = 3;
    }
    compute_reflections();
    ASSERT_EQ(Reflection_Arrays.HALFG(3, p), 1.0e-10f);
    ASSERT_EQ(run_loop(), 0);
    const std::vector<std::string>& screen = Recorded_Messages.screen;
    const auto count = [&](const std::string& head) {
      return std::count_if(screen.begin(), screen.end(), [&](const std::string& l) { return l.rfind(head, 0) == 0; });
    };
    EXPECT_EQ(count(" => Convergence reached at this CYCLE !!!!: CYCLE No."), width_refined ? 0 : 1);
    // The cycles whose shifts are small enough say why they go on.
    if (width_refined) {
      EXPECT_GE(count(" => Conv. not yet reached -> negative FWHM fixed to 1.0e-10 in this cycle"), 1);
    }
    EXPECT_GT(count(" => W A R N I N G: negative GAUSSIAN FWHM somewhere in pattern:"), 0);
  }
}

// The lines of the screen that begin with `head`.
int count_screen(const std::string& head) {
  const std::vector<std::string>& screen = Recorded_Messages.screen;
  return static_cast<int>(
      std::count_if(screen.begin(), screen.end(), [&](const std::string& l) { return l.rfind(head, 0) == 0; }));
}

// Makes the observed pattern the calculation of the model as it stands
// (one pass, Job 2), with counting variances.
void observe_the_model() {
  Pattern_Slot(p).Job = 2;
  compute_reflections();
  ASSERT_EQ(run_loop(), 0);
  float ymax = 0.0f;
  for (int i = 1; i <= npts; ++i) {
    const float y = Pattern_Points.Y(i, p) = Pattern_Points.YC(i, p) + Pattern_Points.BK(i, p);
    Pattern_Points.VAR(i, p) = std::max(y, 1.0f);
    ymax = std::max(ymax, y);
  }
  at1(Measured_Patterns, p).Ymax = ymax;
  Recorded_Messages = {};
  Pattern_Slot(p).Job = 0;
}

void refine_profile_slot(int phase, int slot, int number) {
  Profile_Parameters.Profile_Number(phase, slot, p) = number;
  Profile_Parameters.Profile_Code(phase, slot, p) = 1.0f;
  Run_Flags.Refined_Parameter_Count = std::max(Run_Flags.Refined_Parameter_Count, number);
}

// A second phase (a = 4, its own pseudo-Voigt, 50 times the scale of the
// first) whose (111) at 25.0 and (200) at 29.0 degrees lie in the excluded
// region 24 .. 30 and whose (220) at 41.4 lies beyond the pattern, beside
// the phase the pattern was made from: its refined scale and mixing act on
// the data only through the tails of its peaks. The run says so once; and
// of its refined atoms, which no pattern observes either.
TEST(CyclePowder, APhaseWithoutObservedPeaksIsWarnedOf) {
  Engine_Test_State state;
  Scratch_Directory dir;
  set_up_pattern();
  observe_the_model();
  Run_Flags.Nph = 2;
  Phase_Pattern(2, p).Contribution = 1;
  Phase_Pattern(2, p).Npr = 5;
  at1(Phase_Flags, 2).Jbt = 3;
  Phase_Reflection_Count(2, p) = 3;
  const int hkl[3][3] = {{1, 1, 1}, {2, 0, 0}, {2, 2, 0}};
  for (int j = 4; j <= 6; ++j) {
    Reflection_Arrays.IREFS(j, p) = pack(2, hkl[j - 4][0], hkl[j - 4][1], hkl[j - 4][2]);
    Reflection_Arrays.FF(j, p) = 800.0f;
    Reflection_Arrays.CORR(j, p) = 1.0f;
    Reflection_Arrays.REFS(j, 3, p) = 1.0f;
  }
  auto& v = Profile_Parameters.Profile_Value;
  for (int k = 1; k <= 17; ++k) v(2, k, p) = v(1, k, p);
  for (int k = 6; k <= 8; ++k) v(2, k, p) = 1.0f / 16.0f;
  v(2, 1, p) = 50.0f * true_scale;
  v(2, 15, p) = 0.0f;  // a mixing within 0..1 at every reflection
  Pattern_Slot(p).Nex = 1;
  Background_Points.Excluded_Low(1, p) = 24.0f;
  Background_Points.Excluded_High(1, p) = 30.0f;
  refine_profile_slot(2, 1, 1);
  refine_profile_slot(2, 17, 2);
  for (int j = 1; j <= 6; ++j) {
    int ng = 0, nl = 0;
    Calc_Reflection_Profile_Cw(j, p, ng, nl);
  }
  ASSERT_TRUE(Phase_Peaks_All_Excluded(2, p));
  ASSERT_FALSE(Phase_Peaks_All_Excluded(1, p));
  ASSERT_EQ(fio::open_unit(7, "x.out", fio::Open_Mode::write, fio::File_Status::replace), 0);
  run_loop();
  fio::close_unit(7);
  const std::string unobserved =
      " => WARNING: no peak of phase 2 lies on the observed points of pattern 1 (all are excluded or out of range)";
  EXPECT_EQ(count_screen(unobserved), 1);
  EXPECT_EQ(count_screen(" => WARNING: no peak of phase 1"), 0);
  const std::vector<std::string> out = file_lines("x.out");
  EXPECT_EQ(std::count(out.begin(), out.end(), unobserved), 1);
  // With nothing of it refined in that pattern the phase is not warned of;
  // with the B of its atom refined, it is, the only pattern it takes part
  // in observing none of its peaks.
  for (int s : {1, 17}) Profile_Parameters.Profile_Number(2, s, p) = 0;
  at1(Phase_Flags, 2).Nat = 1;  // atom 1, phase 1 having none
  for (const bool atom_refined : {false, true}) {
    Recorded_Messages = {};
    Atom_Parameters.Atom_Number(1, 4) = atom_refined ? 1 : 0;
    Atom_Parameters.Atom_Code(1, 4) = atom_refined ? 1.0f : 0.0f;
    Run_Flags.Refined_Parameter_Count = atom_refined ? 1 : 0;
    run_loop();
    EXPECT_EQ(count_screen(unobserved), 0);
    EXPECT_EQ(count_screen(" => WARNING: no peak of phase 2 lies on the observed points of any pattern: its refined "
                           "atom parameters act on the data only through the tails of its peaks: fix them"),
              atom_refined ? 1 : 0);
  }
}

// The mixing eta refined from 0.6 against a pattern made with eta 0.4, and
// with eta 1.3 (a pseudo-Voigt with a negative Gaussian part, which no peak
// is): the refinement finds the value the pattern holds, and says of the
// second that it lies outside 0..1, once.
TEST(CyclePowder, AMixingRefinedOutsideZeroToOneIsWarnedOf) {
  for (const float truth : {0.4f, 1.3f}) {
    SCOPED_TRACE(truth);
    Engine_Test_State state;
    Scratch_Directory dir;
    set_up_pattern();
    Profile_Parameters.Profile_Value(1, 15, p) = 0.0f;  // no mixing that moves with 2theta
    Profile_Parameters.Profile_Value(1, 17, p) = truth;
    observe_the_model();
    Profile_Parameters.Profile_Value(1, 17, p) = 0.6f;
    refine_profile_slot(1, 17, 1);
    compute_reflections();
    ASSERT_EQ(run_loop(), 0);
    EXPECT_NEAR(Profile_Parameters.Profile_Value(1, 17, p), truth, 1e-3f);
    EXPECT_EQ(count_screen(" => WARNING: after the shifts of cycle "), truth > 1.0f ? 1 : 0);
    EXPECT_EQ(count_screen(" => Convergence reached at this CYCLE !!!!: CYCLE No."), 1);
  }
}

// The shifts of cycle 1 (put in by the hook that writes a cycle's scene
// files) leave no peak on the points of the pattern, whose reflections every
// cycle places and orders from its own parameters (with Ias 1 or without):
// a zero shift of 50 degrees carries every peak beyond them, and U, V, W of
// -1.374, 5.407, -3.818 give widths below zero at every reflection on them,
// peaks that are nothing at any point. Cycle 2 finds none, and so does the
// end of a run whose last cycle is cycle 1. The run neither stops on its
// input nor calls it so: it says that the refinement diverged, and why, and
// ends with the parameters of cycle 1, as a divergence. An input that gives
// the same stops in its first cycle, saying why.
TEST(CyclePowder, PeaksCarriedOffThePatternAreADivergence) {
  struct Shift {
    const char* what;
    void (*apply)();
    const char* cause;
  };
  const std::vector<Shift> shifts = {
      // (111) and (220) of a = 5 A at a wavelength of 1 A, 19.948 and
      // 32.860 degrees by Bragg's law, 50 degrees on.
      {"zero", [] { Global_Parameters.Global_Value(1, p) = 50.0f; },
       ": its peaks lie from 69.948 to 82.860, beyond its points (18.000 to 35.000) or in excluded regions"},
      {"widths",
       [] {
         Profile_Parameters.Profile_Value(1, 3, p) = -1.374f;
         Profile_Parameters.Profile_Value(1, 4, p) = 5.407f;
         Profile_Parameters.Profile_Value(1, 5, p) = -3.818f;
       },
       ": the peak widths are below zero at every reflection on its points"},
  };
  struct Case {
    int ias, ncy;
  };
  static void (*apply)() = nullptr;
  for (const Shift& shift : shifts)
    for (const Case& c : {Case{1, 20}, Case{0, 20}, Case{0, 1}}) {
      SCOPED_TRACE(std::string(shift.what) + " " + std::to_string(c.ias) + " " + std::to_string(c.ncy));
      Engine_Test_State state;
      Scratch_Directory dir;
      set_up_pattern();
      observe_the_model();
      Run_Flags.Ias = c.ias;
      Refinement_Control.NCY = c.ncy;
      Profile_Parameters.Profile_Value(1, 1, p) = 0.56f;
      refine_profile_slot(1, 1, 1);
      Pattern_Slot(p).Ls2 = 5;
      apply = shift.apply;
      Cycle_Scene_Writer = [] {
        if (Refinement_Control.Current_Cycle == 1) apply();
      };
      compute_reflections();
      int status = 0;
      const int exit_status = Run_Until_Stop([&] { status = run_loop(); });
      Cycle_Scene_Writer = nullptr;
      EXPECT_EQ(exit_status, 0);
      EXPECT_EQ(status, lsq_diverged);
      EXPECT_TRUE(Refinement_Control.Run_Diverged);
      const std::string diverged =
          " => The refinement diverged: after the shifts of cycle 1 no reflection reaches the points of pattern 1" +
          std::string(shift.cause);
      EXPECT_EQ(std::count(Recorded_Messages.screen.begin(), Recorded_Messages.screen.end(), diverged), 1)
          << diverged;
      EXPECT_EQ(count_screen(" => The run ends with the parameters of cycle 1, before those shifts"), 1);
      EXPECT_EQ(count_screen(" => Convergence reached at this CYCLE !!!!: CYCLE No."), 0);
      EXPECT_TRUE(std::none_of(Recorded_Messages.boxes.begin(), Recorded_Messages.boxes.end(),
                               [](const auto& box) { return box.text == no_reflections_text; }));
      EXPECT_EQ(Global_Parameters.Global_Value(1, p), true_zero);
      EXPECT_EQ(Profile_Parameters.Profile_Value(1, 1, p), 0.56f);
      EXPECT_EQ(Profile_Parameters.Profile_Value(1, 5, p), 0.01f);
      EXPECT_EQ(Recorded_Messages.screen.back(), " => WARNING: Abnormal end, final calculations and writing...");
      // In the first cycle a pattern that no reflection reaches is the input's
      // fault, and the run stops on it as before, saying why.
      Recorded_Messages = {};
      shift.apply();
      EXPECT_NE(Run_Until_Stop([&] { run_loop(); }), 0);
      EXPECT_EQ(std::count(Recorded_Messages.screen.begin(), Recorded_Messages.screen.end(),
                           " => No reflection reaches the points of pattern 1" + std::string(shift.cause)),
                1);
      ASSERT_FALSE(Recorded_Messages.boxes.empty());
      EXPECT_EQ(Recorded_Messages.boxes.back().text, no_reflections_text);
      EXPECT_EQ(Recorded_Messages.boxes.back().stop, 1);
    }
}

}  // namespace
