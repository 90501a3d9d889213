// The shifts of the profile slots of a phase in a pattern: the shift and
// recording rules, the slot and phase guards with their warnings and halved
// multipliers, box limits, the propagation vectors, the multi-axial
// preferred orientation, and the cell rebuilt from the refined metric.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "refinement_shifts_test_run.h"
#include "tlvr_engine_refinement.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using tlvr::at1;
namespace fio = tlvr::fortran_io;

constexpr int max_param = shift_test_parameters;

// One phase in one pattern, a cubic cell of 5 A, nothing refined.
void small_run() {
  Shift_Test_Run();
  Phase_Pattern(1, 1).Npr = 7;
  at1(Phase_Symmetry, 1).Laue = 14;
  Profile_Parameters_Type& P = Profile_Parameters;
  for (int s = 1; s <= Profile_Parameter_Slots; ++s) P.Profile_Value(1, s, 1) = 0.0f;
  P.Profile_Value(1, 1, 1) = 1.0f;
  for (int i = 1; i <= 3; ++i) {
    P.Profile_Value(1, 5 + i, 1) = 0.04f;
    P.Phase_Pattern_Cell(1, i, 1) = 5.0f;
    P.Phase_Pattern_Cell(1, 3 + i, 1) = 90.0f;
  }
}

// Slot s refined as parameter h with multiplier m: its value, the solved
// increment VX(h) and the variance RJAC(h, h).
void refine(int s, int h, float value, float increment, float variance, float m = 1.0f) {
  Profile_Parameters.Profile_Value(1, s, 1) = value;
  Profile_Parameters.Profile_Code(1, s, 1) = m;
  Profile_Parameters.Profile_Number(1, s, 1) = h;
  Parameter_Vector.VX(h) = increment;
  Parameter_Vector.RJAC(h, h) = variance;
}

struct Cycle_Output {
  std::vector<std::string> listing;
  std::vector<std::string> screen;
};

Cycle_Output run_cycle(int pattern = 1, int phase = 1) {
  fio::Unit_Redirect out(7);
  Recorded_Messages.screen.clear();
  std::vector<bool> stored(max_param, false);
  int out_of_limits = 0;
  Update_Profile_Parameters(pattern, phase, out_of_limits, true, false, stored);
  return {text_lines(out.output()), Recorded_Messages.screen};
}

float value(int s) { return Profile_Parameters.Profile_Value(1, s, 1); }
float multiplier(int s) { return Profile_Parameters.Profile_Code(1, s, 1); }

// Every guard of the profile slots: one row each, with the case it fires on.
struct Guard_Case {
  const char* what;
  int slot;
  int uni, npr, iabscor, res, nor, irf;
  bool refined;     // the slot carries parameter 5
  float start;      // value before the cycle
  float increment;  // VX(5)
  float new_value;
  float sigma;  // Slot_Sigma after the guard; -1: the rule's, 0.5 x the multiplier
  const char* listing_text;
};

TEST(ProfileShifts, EachGuardRepairsItsSlotHalvesItsMultiplierAndWarnsOnce) {
  const char* X = " WARNING, parameter X < 0, fixed to 0.0001: Multiplier divided by 2";
  const Guard_Case cases[] = {
      {"X", 15, 0, 7, 2, 0, 0, 0, true, 0.01f, -0.03f, 0.0001f, 1.0f, X},
      {"Lorentzian strain", 33, 0, 4, 2, 0, 0, 0, true, 0.01f, -0.03f, 0.00001f, 1.0f,
       " WARNING, parameter L_Aniso_Strain < 0, fixed to 0.00001: Multiplier divided by 2"},
      {"Y", 16, 0, 7, 2, 0, 0, 0, true, 0.01f, -0.03f, 0.0001f, 1.0f,
       " WARNING, parameter Y < 0, fixed to 0.0001: Multiplier divided by 2"},
      {"time-of-flight absorption", 41, 1, 9, 4, 0, 0, 0, true, 0.01f, -0.03f, 0.0001f, 1.0f,
       " WARNING, Absorption parameter < 0, fixed to 0.0001: Multiplier divided by 2"},
      {"gamma-1", 47, 1, 9, 2, 0, 0, 0, true, 0.1f, -0.3f, 0.1f, 0.0f,
       " WARNING, Lorentzian gamma-1 < 0, fixed to previous value: Multiplier divided by 2"},
      {"sigma-1", 4, 1, 9, 2, 0, 0, 0, true, 0.1f, -0.3f, 0.1f, 0.0f,
       " WARNING, Gaussian sigma-1 < 0, fixed to previous value: Multiplier divided by 2"},
      {"fixed negative scale", 1, 0, 7, 2, 0, 0, 0, false, -0.5f, 0.0f, 1.0e-10f, 0.0f,
       " WARNING, Scale factor <0, fixed to 1.E-10: Multiplier divided by 2"},
      {"time-of-flight extinction", 17, 1, 9, 2, 0, 0, 0, true, 0.01f, -0.03f, 0.0001f, -1.0f,
       " WARNING, Extinction <0, fixed to 0.0001: Multiplier divided by 2"},
      {"second preferred orientation below 0", 13, 0, 7, 2, 0, 0, 0, true, 0.1f, -0.3f, 0.0f, -1.0f,
       " WARNING, Pref. Or. parameter < 0, fixed to 0.0: Multiplier divided by 2"},
      {"second preferred orientation above 1", 13, 0, 7, 2, 0, 0, 0, true, 0.9f, 0.4f, 1.0f, -1.0f,
       " WARNING, Fraction Pref. Or. parameter > 1, fixed to 1.0: Multiplier divided by 2"},
      {"March-Dollase below 0", 12, 0, 7, 2, 0, 1, 0, true, 0.1f, -0.3f, 1.0f, -1.0f,
       " WARNING, M-D Pref. Or. parameter < 0, fixed to 1.0: Multiplier divided by 2"},
      {"integrated scale 6", 12, 0, 7, 2, 0, 0, 4, true, 0.1f, -0.3f, 1.0e-10f, -1.0f,
       " WARNING, Scale factor <0, fixed to 1.E-10: Multiplier divided by 2"},
  };
  for (const Guard_Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine_Test_State state;
    small_run();
    Pattern_Slot(1).Uni = c.uni;
    Pattern_Slot(1).Iabscor = c.iabscor;
    Pattern_Slot(1).Res = c.res;
    Pattern_Slot(1).Nor = c.nor;
    Phase_Pattern(1, 1).Npr = c.npr;
    Phase_Pattern(1, 1).Irf = c.irf;
    if (c.refined)
      refine(c.slot, 5, c.start, c.increment, 0.25f);
    else {
      Profile_Parameters.Profile_Value(1, c.slot, 1) = c.start;
      Profile_Parameters.Profile_Code(1, c.slot, 1) = 1.0f;
    }
    for (int cycle = 1; cycle <= 2; ++cycle) {
      Profile_Parameters.Profile_Value(1, c.slot, 1) = c.start;
      const float m_before = multiplier(c.slot);
      const Cycle_Output out = run_cycle();
      EXPECT_FLOAT_EQ(value(c.slot), c.new_value);
      EXPECT_FLOAT_EQ(at1(Shift_Results.Slot_Sigma, c.slot), c.sigma < 0.0f ? 0.5f * m_before : c.sigma);
      EXPECT_FLOAT_EQ(multiplier(c.slot), cycle == 1 ? 0.5f : 0.25f);
      int listed = 0;
      for (const std::string& line : out.listing) listed += line == c.listing_text;
      EXPECT_EQ(listed, 1) << "cycle " << cycle;
      EXPECT_FALSE(out.screen.empty());
      // What is recorded is what is in use.
      if (c.refined) {
        EXPECT_FLOAT_EQ(Parameter_Vector.VALX(5), c.new_value);
      }
      // With the halved multiplier the second cycle's shift is halved too;
      // the second run starts from the same value and fires again.
      Parameter_Vector.VX(5) = c.increment * (cycle == 1 ? 2.0f : 1.0f);
    }
  }
}

TEST(ProfileShifts, IntegratedScaleWarningNamesItsNumberOnTheScreen) {
  Engine_Test_State state;
  small_run();
  Phase_Pattern(1, 1).Irf = -4;
  Profile_Parameters.Profile_Value(1, 12, 1) = -1.0f;
  Profile_Parameters.Profile_Value(1, 38, 1) = -1.0f;
  const Cycle_Output out = run_cycle();
  EXPECT_TRUE(has_text(out.screen, "Negative Scale factor number:       6"));
  EXPECT_TRUE(has_text(out.screen, "Negative Scale factor number:      38"));
  EXPECT_FLOAT_EQ(value(38), 1.0e-10f);
}

TEST(ProfileShifts, BoxLimitsSkipTheGuardsOfTheirOwnSlotOnly) {
  Engine_Test_State state;
  small_run();
  Run_Flags.Nre = 1;
  Parameter_Vector.NUMPAR(9) = 1;  // a parameter of no slot here
  Parameter_Vector.VLIM1(9) = -10.0f;
  Parameter_Vector.VLIM2(9) = 10.0f;
  refine(16, 5, 0.01f, -0.03f, 0.25f);  // Y without limits: guarded
  refine(15, 6, 0.01f, -1.0f, 0.25f);   // X with its own limits: clipped, not guarded
  Parameter_Vector.NUMPAR(6) = 1;
  Parameter_Vector.VLIM1(6) = -0.5f;
  Parameter_Vector.VLIM2(6) = 0.5f;
  int out_of_limits = 0;
  std::vector<bool> stored(max_param, false);
  fio::Unit_Redirect listing(7);
  Update_Profile_Parameters(1, 1, out_of_limits, true, false, stored);
  EXPECT_FLOAT_EQ(value(16), 0.0001f);
  EXPECT_FLOAT_EQ(multiplier(16), 0.5f);
  EXPECT_FLOAT_EQ(value(15), -0.5f);
  EXPECT_FLOAT_EQ(multiplier(15), 1.0f);
  EXPECT_EQ(out_of_limits, 1);
  EXPECT_EQ(Parameter_Vector.JPOUT(1), -6);
}

TEST(ProfileShifts, NoGuardForTimeOfFlightSigmaWithResolutionFile) {
  Engine_Test_State state;
  small_run();
  Pattern_Slot(1).Uni = 1;
  Pattern_Slot(1).Res = 1;
  refine(4, 5, 0.1f, -0.3f, 0.25f);
  const Cycle_Output out = run_cycle();
  EXPECT_FLOAT_EQ(value(4), -0.2f);
  for (const std::string& line : out.listing) EXPECT_EQ(line.find("WARNING"), std::string::npos) << line;
}

TEST(ProfileShifts, FirstSlotWithPositiveMultiplierRecordsSharedParameter) {
  Engine_Test_State state;
  small_run();
  Refinement_Control.R_pr = 0.5f;
  refine(3, 2, 0.01f, 0.004f, 0.0001f, 1.0f);
  refine(5, 2, 0.02f, 0.004f, 0.0001f, -1.0f);
  refine(2, 2, 0.3f, 0.004f, 0.0001f, -2.0f);
  run_cycle();
  EXPECT_FLOAT_EQ(value(3), 0.012f);
  EXPECT_FLOAT_EQ(value(5), 0.018f);
  EXPECT_FLOAT_EQ(value(2), 0.296f);
  EXPECT_FLOAT_EQ(Parameter_Vector.VALX(2), 0.012f);
  EXPECT_FLOAT_EQ(Parameter_Vector.SVALX(2), 0.01f);
  EXPECT_FLOAT_EQ(Parameter_Vector.DVX(2), 0.002f);
  EXPECT_FLOAT_EQ(at1(Shift_Results.Slot_Sigma, 2), 0.02f);
  EXPECT_FLOAT_EQ(at1(Shift_Results.Slot_Shift, 2), -0.004f);
  EXPECT_EQ(at1(Shift_Results.Slot_Sigma, 14), 0.0f);
}

TEST(ProfileShifts, PropagationVectorsShiftWithoutMultiplierInTheirDeviation) {
  Engine_Test_State state;
  small_run();
  at1(Phase_Flags, 1).Nvk = 1;
  Phase_Block_Type& block = at1(Phase_Blocks, 1);
  block.K_Vector = {{0.5f, 0.0f, 0.1f}};
  block.K_Vector_Code = {{0.0f, 0.0f, 2.0f}};
  block.K_Vector_Number = {{0, 0, 3}};
  Parameter_Vector.VX(3) = 0.01f;
  Parameter_Vector.RJAC(3, 3) = 4.0e-6f;
  std::vector<bool> stored(max_param, false);
  int out_of_limits = 0;
  fio::Unit_Redirect listing(7);
  Update_Profile_Parameters(1, 1, out_of_limits, true, false, stored);
  EXPECT_FLOAT_EQ(block.K_Vector[0][2], 0.12f);
  EXPECT_FLOAT_EQ(Shift_Results.Vector_Sigma[0][2], 0.002f);
  EXPECT_FLOAT_EQ(Shift_Results.Vector_Shift[0][2], 0.02f);
  EXPECT_EQ(Shift_Results.Vector_Sigma[0][0], 0.0f);
  EXPECT_FLOAT_EQ(Parameter_Vector.VALX(3), 0.12f);
}

TEST(ProfileShifts, InconsistentMultiAxialFractionsAllBecomeOneOverN) {
  Engine_Test_State state;
  small_run();
  Pattern_Slot(1).Nor = 2;
  Phase_Pattern(1, 1).N_Pref_Axes = 3;
  for (int k = 1; k <= 3; ++k) Profile_Parameters.Profile_Value(1, 83 + 2 * k, 1) = 1.0f;
  refine(86, 4, 0.5f, 0.0f, 0.01f);
  Profile_Parameters.Profile_Value(1, 88, 1) = 0.7f;
  const Cycle_Output out = run_cycle();
  for (int k = 1; k <= 3; ++k) EXPECT_FLOAT_EQ(value(84 + 2 * k), 1.0f / 3.0f) << k;
  EXPECT_TRUE(has_line(out.listing,
                       " WARNING, Inconsistent Multi-axial MD fraction parameters, fixing all to 1.0/naxes"));
  // The recorded fraction is the one in use.
  EXPECT_FLOAT_EQ(Parameter_Vector.VALX(4), 1.0f / 3.0f);

  // Consistent fractions: the last one is derived, a diverging ratio goes back.
  Profile_Parameters.Profile_Value(1, 86, 1) = 0.2f;
  Profile_Parameters.Profile_Value(1, 88, 1) = 0.3f;
  refine(87, 6, 2.9f, 0.5f, 0.01f);
  run_cycle();
  EXPECT_FLOAT_EQ(value(90), 0.5f);
  EXPECT_FLOAT_EQ(value(87), 2.9f);
  EXPECT_FLOAT_EQ(multiplier(87), 0.5f);
}

// ---- the cell from the refined metric

// The reciprocal metric coefficients A..F of a direct cell, in double.
std::array<double, 6> metric_of(const std::array<double, 6>& cell) {
  const double d = 3.14159265358979323846 / 180.0;
  const double a = cell[0], b = cell[1], c = cell[2];
  const double ca = std::cos(cell[3] * d), cb = std::cos(cell[4] * d), cg = std::cos(cell[5] * d);
  const double G[3][3] = {{a * a, a * b * cg, a * c * cb}, {a * b * cg, b * b, b * c * ca}, {a * c * cb, b * c * ca, c * c}};
  // Inverse by cofactors.
  const double det = G[0][0] * (G[1][1] * G[2][2] - G[1][2] * G[2][1]) -
                     G[0][1] * (G[1][0] * G[2][2] - G[1][2] * G[2][0]) +
                     G[0][2] * (G[1][0] * G[2][1] - G[1][1] * G[2][0]);
  auto inv = [&](int i, int j) {
    const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
    return (G[i1][j1] * G[i2][j2] - G[i1][j2] * G[i2][j1]) / det;
  };
  return {inv(0, 0), inv(1, 1), inv(2, 2), 2.0 * inv(1, 2), 2.0 * inv(0, 2), 2.0 * inv(0, 1)};
}

void set_metric(const std::array<double, 6>& cell) {
  const std::array<double, 6> m = metric_of(cell);
  for (int i = 0; i < 6; ++i) Profile_Parameters.Profile_Value(1, 6 + i, 1) = static_cast<float>(m[i]);
}

TEST(CellUpdate, TriclinicMetricGivesTheCellItCameFrom) {
  Engine_Test_State state;
  small_run();
  at1(Phase_Symmetry, 1).Laue = 1;
  const std::array<double, 6> cell = {5.431, 7.02, 9.876, 84.3, 97.25, 111.6};
  set_metric(cell);
  Update_Cell_From_Metric(1, 1);
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(Profile_Parameters.Phase_Pattern_Cell(1, i + 1, 1), cell[i], 1e-5 * cell[i]) << i;
    EXPECT_NEAR(at1(Shift_Results.Slot_Shift, 6 + i), cell[i] - (i < 3 ? 5.0 : 90.0), 1e-4 * cell[i]) << i;
  }
  const tlvr::crystal_metrics::Cell_Type& record = at1(Phase_Cell, 1);
  EXPECT_EQ(record.Cart_Frame, 'A');
  EXPECT_NEAR(record.Lengths[1], 7.02, 1e-4);
  EXPECT_NEAR(record.Dir_Vol, Profile_Parameters.Phase_Volume_Terms(1, 1, 1), 1e-3);
}

TEST(CellUpdate, CubicCellOnOneParameterKeepsRightAnglesAndRecordsC) {
  Engine_Test_State state;
  small_run();
  for (int s = 6; s <= 8; ++s) refine(s, 1, 0.04f, -0.0004f, 1.0e-10f);
  refine(1, 2, 1.0f, 0.0f, 0.0009f);
  run_cycle();
  const float a = 1.0f / std::sqrt(0.0396f);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_NEAR(Profile_Parameters.Phase_Pattern_Cell(1, i, 1), a, 1e-5f);
    EXPECT_EQ(Profile_Parameters.Phase_Pattern_Cell(1, 3 + i, 1), 90.0f);
    EXPECT_EQ(at1(Shift_Results.Slot_Shift, 8 + i), 0.0f);
  }
  EXPECT_FLOAT_EQ(Parameter_Vector.VALX(1), Profile_Parameters.Phase_Pattern_Cell(1, 3, 1));
  EXPECT_FLOAT_EQ(Parameter_Vector.SVALX(1), Profile_Parameters.Phase_Cell_Sigma(1, 3, 1));
  EXPECT_GT(Profile_Parameters.Phase_Cell_Sigma(1, 1, 1), 0.0f);
  EXPECT_FLOAT_EQ(Profile_Parameters.Phase_Volume_Terms(1, 3, 1), 0.0009f);
}

TEST(CellUpdate, HexagonalCellRecordsAAndCWithAnglesWithoutDeviation) {
  Engine_Test_State state;
  small_run();
  at1(Phase_Symmetry, 1).Laue = 12;
  const std::array<double, 6> m = metric_of({3.0, 3.0, 5.0, 90.0, 90.0, 120.0});
  for (int s : {6, 7, 11}) refine(s, 1, static_cast<float>(m[0]), 0.0f, 1.0e-12f);
  refine(8, 2, static_cast<float>(m[2]), 0.0f, 1.0e-12f);
  Profile_Parameters.Phase_Pattern_Cell(1, 6, 1) = 119.9f;
  run_cycle();
  EXPECT_EQ(Profile_Parameters.Phase_Pattern_Cell(1, 6, 1), 120.0f);
  EXPECT_FLOAT_EQ(at1(Shift_Results.Slot_Shift, 11), 120.0f - 119.9f);
  EXPECT_NEAR(Parameter_Vector.VALX(1), 3.0f, 1e-5f);
  EXPECT_NEAR(Parameter_Vector.VALX(2), 5.0f, 1e-5f);
  const tlvr::crystal_metrics::Cell_Type& record = at1(Phase_Cell, 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(record.Angles_Sig[i], 0.0f);
  EXPECT_GT(record.Lengths_Sig[0], 0.0f);
}

TEST(CellUpdate, AnglesJustOffNinetyAndOneTwentySnap) {
  Engine_Test_State state;
  small_run();
  at1(Phase_Symmetry, 1).Laue = 1;
  set_metric({4.0, 4.5, 6.0, 90.000005, 89.999995, 119.999995});
  Update_Cell_From_Metric(1, 1);
  EXPECT_EQ(Profile_Parameters.Phase_Pattern_Cell(1, 4, 1), 90.0f);
  EXPECT_EQ(Profile_Parameters.Phase_Pattern_Cell(1, 5, 1), 90.0f);
  EXPECT_EQ(Profile_Parameters.Phase_Pattern_Cell(1, 6, 1), 120.0f);
}

// An edge or angle that no refined parameter moves keeps the value it holds
// (the metric of single precision gives it back only to its last places);
// one a refined parameter moves takes the metric's value.
TEST(CellUpdate, ValuesNoRefinedParameterMovesKeepWhatTheyHold) {
  struct Case {
    const char* what;
    std::array<float, 6> cell;
    int laue;
    int refined_slot;  // 0: none
  };
  const Case cases[] = {
      {"tetragonal, nothing refined", {4.59f, 4.59f, 2.96f, 90.0f, 90.0f, 90.0f}, 7, 0},
      {"cubic, nothing refined", {5.765f, 5.765f, 5.765f, 90.0f, 90.0f, 90.0f}, 14, 0},
      {"orthorhombic, nothing refined", {6.77837f, 7.1234567f, 9.87654f, 90.0f, 90.0f, 90.0f}, 4, 0},
      {"monoclinic, nothing refined", {5.4321f, 6.7837f, 7.1111f, 90.0f, 103.4567f, 90.0f}, 2, 0},
      {"orthorhombic, c refined", {6.77837f, 7.1234567f, 9.87654f, 90.0f, 90.0f, 90.0f}, 4, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine_Test_State state;
    small_run();
    at1(Phase_Symmetry, 1).Laue = c.laue;
    std::array<double, 6> cell{};
    for (int i = 0; i < 6; ++i) cell[i] = c.cell[i];
    // The refined c is moved by 0.01 angstrom in the metric.
    std::array<double, 6> target = cell;
    if (c.refined_slot == 8) target[2] += 0.01;
    set_metric(target);
    for (int i = 0; i < 6; ++i) Profile_Parameters.Phase_Pattern_Cell(1, i + 1, 1) = c.cell[i];
    if (c.refined_slot != 0) Profile_Parameters.Profile_Number(1, c.refined_slot, 1) = 1;
    Update_Cell_From_Metric(1, 1);
    for (int i = 0; i < 6; ++i) {
      const float held = Profile_Parameters.Phase_Pattern_Cell(1, i + 1, 1);
      if (i == 2 && c.refined_slot == 8)
        EXPECT_NEAR(held, target[2], 1e-5);
      else
        EXPECT_EQ(held, c.cell[i]) << i;
    }
  }
}

// The model a run ends with is calculated with the metric of the cell its
// control file saves, as the reader of the file takes it (the metric of the
// cell in double within single precision), and that metric keeps the cell
// the file saves: the pair is the one a run started from the file has. A
// single-precision metric does not always come back from its cell (the
// demo's refined A 0.0339321531 gives a = 5.4286804, whose metric is
// 0.0339321569); after the metric is taken from the cell, the cell stays.
TEST(CellUpdate, TheMetricOfTheSavedCellKeepsThatCell) {
  struct Case {
    const char* what;
    std::array<double, 6> cell;
    int laue;
    std::optional<float> refined_a;  // a refined metric A the cell comes from first
  };
  const Case cases[] = {
      {"cubic, the demo's refined metric", {5.4286807, 5.4286807, 5.4286807, 90.0, 90.0, 90.0}, 14, 0.0339321531f},
      {"tetragonal", {4.5936975, 4.5936975, 2.9587045, 90.0, 90.0, 90.0}, 7, std::nullopt},
      {"monoclinic", {5.4321, 6.7837, 7.1111, 90.0, 103.4567, 90.0}, 2, std::nullopt},
      {"hexagonal", {3.0123457, 3.0123457, 4.9876543, 90.0, 90.0, 120.0}, 12, std::nullopt},
      {"triclinic", {5.431, 7.02, 9.876, 84.3, 97.25, 111.6}, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine_Test_State state;
    small_run();
    at1(Phase_Symmetry, 1).Laue = c.laue;
    set_metric(c.cell);
    if (c.refined_a)
      for (int s = 6; s <= 8; ++s) Profile_Parameters.Profile_Value(1, s, 1) = *c.refined_a;
    for (int s = 6; s <= 11; ++s) Profile_Parameters.Profile_Number(1, s, 1) = s - 5;
    Update_Cell_From_Metric(1, 1);
    std::array<float, 6> saved{};
    for (int i = 0; i < 6; ++i) saved[i] = Profile_Parameters.Phase_Pattern_Cell(1, i + 1, 1);
    Take_Metric_From_Cell(1, 1);
    std::array<double, 6> cell{};
    for (int i = 0; i < 6; ++i) cell[i] = saved[i];
    const std::array<double, 6> m = metric_of(cell);
    std::array<float, 6> metric{};
    for (int i = 0; i < 6; ++i) {
      metric[i] = Profile_Parameters.Profile_Value(1, 6 + i, 1);
      EXPECT_NEAR(metric[i], m[i], 2.0e-6 * std::max(std::fabs(m[0]), std::fabs(m[i]))) << "metric " << i;
    }
    Update_Cell_From_Metric(1, 1);
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(Profile_Parameters.Phase_Pattern_Cell(1, i + 1, 1), saved[i]) << "cell " << i;
      EXPECT_EQ(at1(Shift_Results.Slot_Shift, 6 + i), 0.0f) << i;
    }
    Take_Metric_From_Cell(1, 1);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Profile_Parameters.Profile_Value(1, 6 + i, 1), metric[i]) << "metric " << i;
  }
  // The demo's refined metric is none that its cell gives back.
  Engine_Test_State state;
  small_run();
  at1(Phase_Symmetry, 1).Laue = 14;
  for (int s = 6; s <= 8; ++s) Profile_Parameters.Profile_Value(1, s, 1) = 0.0339321531f;
  Update_Cell_From_Metric(1, 1);
  Take_Metric_From_Cell(1, 1);
  EXPECT_NE(Profile_Parameters.Profile_Value(1, 6, 1), 0.0339321531f);
}

// The volume of a unit cube and its variance through the refined metric
// terms with their correlations: a, b and c on one parameter (a cubic cell)
// give (3 a^2 sigma_a)^2, three parameters of their own 3 sigma^2, as the
// hand derivative of V = 1 / sqrt(A B C) gives (dV/dA = -1/2 for the unit
// cube, sigma_A = 1e-3).
TEST(CellUpdate, UnitCubeVolumeAndItsVariance) {
  struct Case {
    const char* what;
    std::array<int, 3> numbers;  // of the metric terms A, B and C
    double lengths_per_sigma2;   // the variance of V in units of sigma_a^2
  };
  for (const Case& c : {Case{"one parameter", {1, 1, 1}, 9.0}, Case{"three parameters", {1, 2, 3}, 3.0}}) {
    SCOPED_TRACE(c.what);
    Engine_Test_State state;
    small_run();
    for (int s = 6; s <= 8; ++s) refine(s, c.numbers[static_cast<std::size_t>(s - 6)], 1.0f, 0.0f, 1.0e-6f);
    Update_Cell_From_Metric(1, 1);
    const float sigma = Profile_Parameters.Phase_Cell_Sigma(1, 1, 1);
    EXPECT_GT(sigma, 0.0f);
    EXPECT_FLOAT_EQ(Profile_Parameters.Phase_Cell_Sigma(1, 2, 1), sigma);
    EXPECT_FLOAT_EQ(Profile_Parameters.Phase_Volume_Terms(1, 1, 1), 1.0f);
    EXPECT_FLOAT_EQ(Profile_Parameters.Phase_Volume_Terms(1, 2, 1), static_cast<float>(c.lengths_per_sigma2) * sigma * sigma);
    // The same from the metric directly.
    const double per_term = 0.5 * 1.0e-3;
    const double expected = c.numbers[1] == 1 ? 9.0 * per_term * per_term : 3.0 * per_term * per_term;
    EXPECT_NEAR(Profile_Parameters.Phase_Volume_Terms(1, 2, 1), expected, 1.0e-6 * expected + 1.0e-15);
  }
}

}  // namespace
