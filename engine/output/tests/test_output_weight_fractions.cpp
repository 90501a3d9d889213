// Weight fractions of a known mixture from atomic masses, the Brindley and
// magnetic-phase rules, and the exact lines of the Bragg summary on the
// listing, the summary and the keyed results file.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tlvr_engine_output.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using tlvr::at1;
namespace fio = tlvr::fortran_io;

// Standard atomic weights.
constexpr double mass_Al = 26.9815385, mass_O = 15.999, mass_Si = 28.0855, mass_Fe = 55.845;

struct Phase_Data {
  int jbt;
  double atz;     // Z x formula mass
  double volume;  // cubic angstrom
  double scale;
  double var_scale, var_volume;
  float brindley;
};

void phases(const std::vector<Phase_Data>& data) {
  Run_Flags.Nph = static_cast<int>(data.size());
  for (std::size_t j = 0; j < data.size(); ++j) {
    const int ph = static_cast<int>(j) + 1;
    Phase_Flags[j].Jbt = data[j].jbt;
    Phase_Flags[j].ATZ = static_cast<float>(data[j].atz);
    Phase_Pattern(ph, 1).Contribution = 1;
    Phase_Pattern(ph, 1).Brind = data[j].brindley;
    Profile_Parameters.Profile_Value(ph, 1, 1) = static_cast<float>(data[j].scale);
    Profile_Parameters.Phase_Volume_Terms(ph, 1, 1) = static_cast<float>(data[j].volume);
    Profile_Parameters.Phase_Volume_Terms(ph, 2, 1) = static_cast<float>(data[j].var_volume);
    Profile_Parameters.Phase_Volume_Terms(ph, 3, 1) = static_cast<float>(data[j].var_scale);
  }
}

// A mixture of 30 % corundum (Z 6 Al2O3, V 254.8) and 70 % silicon (Z 8,
// V 160.2): the scale of each phase is proportional to w / (Z M V); with the
// scales off by less than their deviations, each fraction lies within its
// deviation of the truth.
TEST(WeightFractions, KnownMixtureFromAtomicMasses) {
  Engine_Test_State state;
  const double atz_corundum = 6 * (2 * mass_Al + 3 * mass_O), atz_si = 8 * mass_Si;
  const double v1 = 254.8, v2 = 160.2, k = 1.0e-3;
  const double s1 = k * 0.30 / (atz_corundum * v1) * 1.004, s2 = k * 0.70 / (atz_si * v2) * 0.997;
  const double sd1 = 0.01 * s1, sd2 = 0.01 * s2;
  phases({{0, atz_corundum, v1, s1, sd1 * sd1, 0.01, 1.0f}, {0, atz_si, v2, s2, sd2 * sd2, 0.0004, 1.0f}});
  Compute_Weight_Fractions(1, Max_Phases);
  const double W1 = s1 * v1 * atz_corundum, W2 = s2 * v2 * atz_si, B = W1 + W2;
  const double r1 = sd1 * sd1 / (s1 * s1) + 0.01 / (v1 * v1), r2 = sd2 * sd2 / (s2 * s2) + 0.0004 / (v2 * v2);
  const double Q = W1 * W1 * r1 + W2 * W2 * r2;
  const double f1 = 100 * W1 / B, f2 = 100 * W2 / B;
  EXPECT_NEAR(Final_Output_Results.Weight_Fraction[0], f1, 1e-4);
  EXPECT_NEAR(Final_Output_Results.Weight_Fraction[1], f2, 1e-4);
  EXPECT_NEAR(Final_Output_Results.Weight_Fraction_Sd[0], f1 * std::sqrt(r1 + Q / (B * B)), 1e-5);
  EXPECT_NEAR(Final_Output_Results.Weight_Fraction_Sd[1], f2 * std::sqrt(r2 + Q / (B * B)), 1e-5);
  for (int j = 0; j < 2; ++j)
    EXPECT_LT(std::fabs(Final_Output_Results.Weight_Fraction[j] - (j == 0 ? 30.0 : 70.0)),
              Final_Output_Results.Weight_Fraction_Sd[j])
        << j;
}

// A purely magnetic phase weighs nothing and leaves the others alone; a
// Brindley coefficient below 1e-4 becomes 1 in the phase data; a phase that
// contributes to no refined pattern keeps 0; a single crystalline phase gets
// 100 %, the whole sample by definition, with deviation 0 (whatever the
// deviations of its scale and volume).
TEST(WeightFractions, MagneticPhasesBrindleyAndSinglePhase) {
  Engine_Test_State state;
  const double atz = 4 * mass_Fe;
  phases({{0, atz, 100.0, 0.02, 4e-8, 0.25, 0.0f}, {1, 0.0, 100.0, 0.5, 0.0, 0.0, 0.0f},
          {0, atz, 100.0, 0.02, 0.0, 0.0, 1.0f}});
  Codeword_State.Phase_Inactive[2] = true;
  Compute_Weight_Fractions(1, Max_Phases);
  EXPECT_FLOAT_EQ(Phase_Pattern(1, 1).Brind, 1.0f);
  EXPECT_FLOAT_EQ(Phase_Pattern(2, 1).Brind, 0.0f);  // magnetic: left as it is
  EXPECT_FLOAT_EQ(Final_Output_Results.Weight_Fraction[0], 100.0f);
  EXPECT_EQ(Final_Output_Results.Weight_Fraction_Sd[0], 0.0f);
  EXPECT_EQ(Final_Output_Results.Weight_Fraction[1], 0.0f);
  EXPECT_EQ(Final_Output_Results.Weight_Fraction_Sd[1], 0.0f);
  EXPECT_EQ(Final_Output_Results.Weight_Fraction[2], 0.0f);
  EXPECT_EQ(Final_Output_Results.Weight_Fraction_Sd[2], 0.0f);
}

TEST(WeightFractions, NoContributionDividesByNothing) {
  Engine_Test_State state;
  phases({{0, 100.0, 100.0, 0.02, 0.0, 0.0, 1.0f}});
  Phase_Pattern(1, 1).Contribution = 0;
  Compute_Weight_Fractions(1, Max_Phases);
  EXPECT_EQ(Final_Output_Results.Weight_Fraction[0], 0.0f);
  EXPECT_EQ(Final_Output_Results.Weight_Fraction_Sd[0], 0.0f);
}

// The summary block of a crystalline and a magnetic phase on the listing and
// the summary, the BRAG lines (phase 12 written with both its digits), a
// phase of integrated intensities left out.
TEST(BraggSummary, ExactLinesOnTheListingSummaryAndResultsFile) {
  Engine_Test_State state;
  phases({{0, 611.7648, 254.81, 0.0, 0.0, 0.000144, 0.0f}, {1, 0.0, 254.81, 0.0, 0.0, 0.000144, 1.0f}});
  Run_Flags.Nph = 12;
  for (int ph = 3; ph <= 12; ++ph) Phase_Pattern(ph, 1).Irf = 4;
  Phase_Pattern(12, 1).Irf = 0;
  Phase_Flags[11].ATZ = 50.0f;
  Phase_Pattern(12, 1).Brind = 1.0f;
  Phase_Pattern(1, 1).Brind = 1.0f;
  Phase_Commands[0].Phase_Name = "Corundum";
  Phase_Commands[1].Phase_Name = "Spins";
  Phase_Commands[11].Phase_Name = "Twelfth";
  at1(at1(Final_Output_Results.R_Bragg_Table, 1), 1) = 2.5f;
  at1(at1(Final_Output_Results.Rf_Table, 1), 1) = 1.75f;
  at1(at1(Final_Output_Results.R_Bragg_Table, 1), 2) = 12.0f;
  Final_Output_Results.Weight_Fraction.assign(Max_Phases, 0.0f);
  Final_Output_Results.Weight_Fraction_Sd.assign(Max_Phases, 0.0f);
  Final_Output_Results.Weight_Fraction[0] = 30.0f;
  Final_Output_Results.Weight_Fraction_Sd[0] = 0.45f;
  Run_Flags.Rpa = 1;
  fio::Unit_Redirect listing(7), summary(8), rpa(2);
  Write_Bragg_Summary(1);
  const std::vector<std::string> expected = {
      "",
      "     -----------------------------------------------------",
      "     BRAGG R-Factors and weight fractions for Pattern #  1",
      "     -----------------------------------------------------",
      "",
      " => Phase:  1     Corundum",
      " => Bragg R-factor:  0.250E+01   Vol:  254.810( 0.012)  Fract(%):   30.00( 0.45)",
      " => Rf-factor= 0.175E+01         ATZ:         611.765   Brindley:  1.0000",
      "",
      " => Phase:  2     Spins",
      " => Magnetic R-factor:  0.120E+02",
      "",
      " => Phase: 12     Twelfth",
      " => Bragg R-factor:  0.000E+00   Vol:    0.000( 0.000)  Fract(%):    0.00( 0.00)",
      " => Rf-factor= 0.000E+00         ATZ:          50.000   Brindley:  1.0000",
  };
  EXPECT_EQ(text_lines(listing.output()), expected);
  EXPECT_EQ(text_lines(summary.output()), expected);
  const std::vector<std::string> brag = {
      "BRAG1    2.500    1.750     254.810      30.000     611.765       1.000",
      "BRAG2   12.000    0.000     254.810       0.000       0.000       1.000",
      "BRAG12    0.000    0.000       0.000       0.000      50.000       1.000",
  };
  EXPECT_EQ(text_lines(rpa.output()), brag);
}

TEST(BraggSummary, NothingForSearchesOrIntegratedPatterns) {
  for (int c = 0; c < 2; ++c) {
    Engine_Test_State state;
    phases({{0, 100.0, 100.0, 0.02, 0.0, 0.0, 1.0f}});
    Run_Flags.Rpa = 1;
    if (c == 0)
      Run_Flags.Cry = 3;
    else
      Pattern_Slot(1).Int = true;
    fio::Unit_Redirect listing(7), summary(8), rpa(2);
    Write_Bragg_Summary(1);
    EXPECT_TRUE(listing.output().empty());
    EXPECT_TRUE(summary.output().empty());
    EXPECT_TRUE(rpa.output().empty());
  }
}

}  // namespace
