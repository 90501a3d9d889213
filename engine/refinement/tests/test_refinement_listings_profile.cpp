// The profile parameters of a phase in a pattern as a cycle lists them: the
// full block of the output, the short block of the summary, the keyed records,
// the propagation vectors, integrated-intensity phases and the phase shifts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <rapidcheck/gtest.h>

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

struct Listings {
  std::vector<std::string> output, summary, keyed;
};

// One phase in one pattern with slot s holding s / 100, its shift s / 1000
// and its deviation s / 10000; a cubic cell of 5 A.
void numbered_slots() {
  Shift_Test_Run();
  Phase_Space_Group[0].Latt_Letter = 'P';
  for (int s = 1; s <= Profile_Parameter_Slots; ++s) {
    Profile_Parameters.Profile_Value(1, s, 1) = static_cast<float>(s) / 100.0f;
    at1(Shift_Results.Slot_Shift, s) = static_cast<float>(s) / 1000.0f;
    at1(Shift_Results.Slot_Sigma, s) = static_cast<float>(s) / 10000.0f;
  }
  const std::array<float, 6> cell = {5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f};
  const std::array<float, 6> sigmas = {0.001f, 0.001f, 0.001f, 0.0f, 0.0f, 0.0f};
  for (int k = 1; k <= 6; ++k) {
    Profile_Parameters.Phase_Pattern_Cell(1, k, 1) = at1(cell, k);
    Profile_Parameters.Phase_Cell_Sigma(1, k, 1) = at1(sigmas, k);
  }
}

Listings list(bool list_output, bool list_summary) {
  fio::Unit_Redirect out(7), sum(8), keyed(2);
  List_Profile_Header(1, 1, list_output, list_summary);
  List_Profile_Parameters(1, 1, list_output, list_summary);
  return {text_lines(out.output()), text_lines(sum.output()), text_lines(keyed.output())};
}

bool starts(const std::vector<std::string>& lines, const std::string& lead) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(lead, 0) == 0; });
}
// The index of the first line that starts with `lead`, or -1.
int find(const std::vector<std::string>& lines, const std::string& lead) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].rfind(lead, 0) == 0) return static_cast<int>(i);
  return -1;
}

TEST(ProfileListing, ConstantWavelengthBlockLinesAndStrainPiece) {
  struct Case {
    int str;
    bool strain_lines;
  };
  for (const Case c : {Case{0, true}, Case{1, false}}) {
    Engine_Test_State state;
    numbered_slots();
    at1(Phase_Flags, 1).Str = c.str;
    const Listings l = list(true, true);
    const std::vector<std::string>& o = l.output;
    ASSERT_GE(o.size(), 4u);
    EXPECT_EQ(o[0], "");
    EXPECT_EQ(o[1], " ==> PROFILE PARAMETERS FOR PATTERN#  1");
    EXPECT_EQ(o[2], "");
    EXPECT_EQ(o[3], " => Overall scale factor:      0.010000000     0.001000000     0.000100000");
    EXPECT_EQ(o[4], " => Eta(p-Voigt) or m(Pearson VII):   0.170000  0.017000  0.001700");
    EXPECT_EQ(o[5], " => Overall tem. factor:   0.020000  0.002000  0.000200");
    EXPECT_EQ(o[6], " => Halfwidth parameters: ");
    EXPECT_EQ(o[7], "       0.030000  0.003000  0.000300");
    const int cell = find(o, " => Cell parameters: ");
    ASSERT_GT(cell, 0);
    // The cell line carries the value, the change of slot 6 and the deviation.
    EXPECT_EQ(o[static_cast<std::size_t>(cell + 1)], "       5.000000   0.006000   0.001000");
    EXPECT_EQ(starts(o, " => Strain parameters: "), c.strain_lines) << c.str;
    EXPECT_EQ(starts(l.summary, " => Strain parameters    : "), c.strain_lines) << c.str;
    // Without strain the size lines follow the X and Y lines directly.
    const int xy = find(o, " => X and Y parameters: "), size = find(o, " => Size   parameters (G,L): ");
    ASSERT_GT(xy, 0);
    EXPECT_EQ(size, c.strain_lines ? xy + 3 + 4 : xy + 3) << c.str;
    EXPECT_EQ(o[static_cast<std::size_t>(size + 1)], "       0.340000  0.034000  0.003400");
    EXPECT_EQ(o[static_cast<std::size_t>(size + 2)], "       0.510000  0.051000  0.005100");
    // The summary: the head, the cell pairs, then the short block.
    const std::vector<std::string>& s = l.summary;
    EXPECT_EQ(s[1], " ==> PROFILE PARAMETERS FOR PATTERN#  1");
    const int short_cell = find(s, " => Cell parameters      :");
    ASSERT_GT(short_cell, 0);
    EXPECT_EQ(s[static_cast<std::size_t>(short_cell + 1)], std::string(27, ' ') + "   5.00000   0.00100");
    EXPECT_TRUE(starts(s, " => overall scale factor :      0.010000000     0.000100000"));
    EXPECT_TRUE(l.keyed.empty());  // Rpa 0
  }
}

TEST(ProfileListing, TimeOfFlightTextsAndKeyedRecords) {
  Engine_Test_State state;
  numbered_slots();
  Pattern_Slot(1).Uni = 1;
  Run_Flags.Rpa = 1;
  Phase_Pattern(1, 1).Npr = 9;
  const Listings l = list(true, true);
  EXPECT_TRUE(starts(l.output, " => T.O.F. extinct. parameter :   0.170000"));
  EXPECT_TRUE(starts(l.output, " => T.O.F. FWHM: GAM2,GAM1,GAM0: "));
  EXPECT_TRUE(starts(l.output, " => Absorption parameters: "));
  EXPECT_TRUE(starts(l.summary, " => T.O.F.   a0,b0,a1,b1 :    0.14000   0.00140"));
  const std::vector<std::string> keyed_heads = {"CELL ", "SIGM ", "NNVK ", "SCAL ", "SHAP ", "BOVE ", "HUVW ",
                                                "PREF ", "ASYM ", "XYPA ", "STRA ", "SIZE "};
  ASSERT_EQ(l.keyed.size(), keyed_heads.size());
  for (std::size_t i = 0; i < keyed_heads.size(); ++i) EXPECT_EQ(l.keyed[i].substr(0, 5), keyed_heads[i]) << i;
  EXPECT_EQ(l.keyed[0], "CELL    5.00000   5.00000   5.00000  90.00000  90.00000  90.00000");
  EXPECT_EQ(l.keyed[3], "SCAL    0.010000000   0.000100000");

  // Without the summary nothing is keyed.
  EXPECT_TRUE(list(true, false).keyed.empty());
}

TEST(ProfileListing, EquivalentVectorsOfTheSecondHalfOnlyOnTheSummary) {
  Engine_Test_State state;
  numbered_slots();
  at1(Phase_Flags, 1).Nvk = 4;
  at1(Phase_Blocks, 1).K_Vector = {{0.1f, 0.0f, 0.0f}, {0.0f, 0.2f, 0.0f}, {0.5f, 0.0f, 0.0f}, {0.0f, 0.5f, 0.5f}};
  const Listings l = list(true, true);
  EXPECT_TRUE(starts(l.output, " => Propagation Vector  1 [K]=  0.1000  0.0000  0.0000"));
  EXPECT_TRUE(starts(l.output, " => Propagation Vector  2 [K]="));
  EXPECT_FALSE(starts(l.output, " => Propagation Vector  3"));
  EXPECT_FALSE(starts(l.output, " => Propagation Vector  4"));
  const int head = find(l.output, std::string(35, ' ') + "Kx     dKx     sKx");
  EXPECT_EQ(find(l.output, " => Propagation Vector  1"), head + 1);
  const std::string first = l.output[static_cast<std::size_t>(head + 1)];
  EXPECT_EQ(first.substr(first.size() - 44), " -> K non-equivalent to -K (1/2 * Fourier_C)");
  for (const char* v : {"    1   0.10000", "    2   0.00000", "    3   0.50000", "    4   0.00000"})
    EXPECT_TRUE(starts(l.summary, v)) << v;
  EXPECT_TRUE(starts(l.summary, "    3   0.50000   0.00000   0.00000 -> K equivalent to -K"));
}

TEST(ProfileListing, IntegratedIntensityScaleGroupsAndDomainFractions) {
  {
    // Eight scale factors, no domains: groups ( 1: 6) and ( 7:12).
    Engine_Test_State state;
    numbered_slots();
    Phase_Pattern(1, 1).Irf = 4;
    Phase_Pattern(1, 1).Num_ScaleFact = 8;
    const Listings l = list(true, true);
    EXPECT_EQ(l.output[1], " ==> SCALE, EXTINCTION, CELL PARAMETERS FOR PATTERN#  1");
    const int first = find(l.output, " => Scale factors ( 1: 6): ");
    ASSERT_GT(first, 0);
    EXPECT_EQ(l.output[static_cast<std::size_t>(first + 6)], "             0.120000        0.012000        0.001200");
    const int second = find(l.output, " => Scale factors ( 7:12): ");
    EXPECT_EQ(second, first + 9);
    EXPECT_FALSE(starts(l.output, " => Scale factors (13:18): "));
    EXPECT_TRUE(starts(l.output, " => Extinction Parameters: "));
    EXPECT_TRUE(starts(l.output, " => Lambda/2 param: "));
    EXPECT_FALSE(starts(l.output, " => Cell parameters"));
    EXPECT_TRUE(starts(l.summary, " ==> OVERALL PARAMETERS:"));
    EXPECT_TRUE(starts(l.summary, " => Scale factors ( 7:12): "));
    EXPECT_TRUE(starts(l.summary, " => Extinction parameters: "));
  }
  {
    // Three domains: the third fraction is what the first two leave.
    Engine_Test_State state;
    numbered_slots();
    Phase_Pattern(1, 1).Irf = -4;
    at1(Phase_Flags, 1).N_Domains = 3;
    Profile_Parameters.Profile_Value(1, 2, 1) = 0.5f;
    Profile_Parameters.Profile_Value(1, 3, 1) = 0.3f;
    at1(Shift_Results.Slot_Sigma, 2) = 0.03f;
    at1(Shift_Results.Slot_Sigma, 3) = 0.04f;
    const Listings l = list(true, true);
    EXPECT_TRUE(starts(l.output, " => Scale factor :         0.010000"));
    EXPECT_TRUE(starts(l.output, " => Domain Fractions ( 1: 5): "));
    EXPECT_TRUE(starts(l.output, " => Domain Fraction  (  3):         0.200000        0.050000"));
    EXPECT_TRUE(starts(l.summary, " => Domain fraction (  1):          0.500000        0.030000"));
    EXPECT_TRUE(starts(l.summary, " => Domain fraction (  3):          0.200000        0.050000"));
  }
}

TEST(ProfileListing, PhaseShiftsOnBothListings) {
  Engine_Test_State state;
  numbered_slots();
  Phase_Pattern(1, 1).Ph_Shift = 1;
  const Listings l = list(true, true);
  EXPECT_TRUE(starts(l.output, " =>  Phase-dependent shift parameters "));
  EXPECT_TRUE(starts(l.output, "       Zero_Ph:       0.950000      0.095000      0.009500"));
  EXPECT_TRUE(starts(l.summary, "      SySin_Ph:       0.970000      0.009700"));
  const Listings none = list(false, false);
  EXPECT_TRUE(none.output.empty() && none.summary.empty() && none.keyed.empty());
}

}  // namespace

namespace {

// A deviation the summary's decimals would show as 0 keeps its two first
// digits, the value as many decimals, and the two still read back as two
// numbers; every other pair stands in its fields as before.
TEST(ProfileListing, SummaryDeviationsKeepTheirDigits) {
  struct Case {
    float value, sigma;
    int width, decimals;
    std::string text;
  };
  const Case cases[] = {
      {5.43102f, 0.00012f, 10, 5, "   5.43102   0.00012"},
      {1.0f, 0.0f, 10, 5, "   1.00000   0.00000"},
      {4.1569750f, 0.0000020f, 10, 5, " 4.1569748 0.0000020"},
      {2.6219e-5f, 2.5e-7f, 10, 5, " 0.00002622 0.00000025"},
      {-123456.0f, 3.0e-6f, 10, 5, " -123456.0000000 0.0000030"},
      {0.0012345f, 1.0e-11f, 16, 9, "  0.001234499970  0.000000000010"},
      {0.0012345f, 0.0000002f, 16, 9, "     0.001234500     0.000000200"},
      {12345678.0f, 1.5f, 10, 5, " 12345678.00000   1.50000"},
      // A deviation the decimals round up to one unit gets its two digits too.
      {-0.009123f, 0.0000083f, 10, 5, " -0.0091230 0.0000083"},
  };
  for (const Case& c : cases) {
    const std::string text = Value_Sigma_Fields(c.value, c.sigma, c.width, c.decimals);
    EXPECT_EQ(text, c.text) << c.value << " " << c.sigma;
    std::istringstream back(text);
    double v = 0.0, s = 0.0;
    ASSERT_TRUE(back >> v >> s) << text;
    EXPECT_NEAR(v, c.value, 0.5 * std::fabs(c.sigma) + 1e-12 + 1e-7 * std::fabs(c.value)) << text;
    if (c.sigma != 0.0f) {
      EXPECT_NEAR(s / c.sigma, 1.0, 0.05) << text;
    }
  }
}

// The same rule in the "value(deviation)" notations of the summary: the
// Bragg summary's volume and fraction, F9.3(F6.3) and F7.2(F5.2), and the atom
// tables' value(esd in units of the last decimal, rounded), F8.5(I4) and
// F6.3(I3). Nothing is ever stars, and each value and deviation reads back.
TEST(ProfileListing, ParenthesisedDeviationsKeepTheirDigits) {
  struct Case {
    bool esd_units;
    float value, sigma;
    int width, sigma_width, decimals;
    std::string text;
  };
  const Case cases[] = {
      {false, 160.19154f, 0.0046f, 9, 6, 3, "  160.192( 0.005)"},
      {false, 160.19154f, 0.00003f, 9, 6, 3, "  160.191544( 0.000030)"},
      {false, 100.0f, 12345.6f, 7, 5, 2, " 100.00(12345.60)"},
      {false, 100.0f, 4.21f, 7, 5, 2, " 100.00( 4.21)"},
      {true, 0.125f, 0.000034f, 8, 4, 5, " 0.12500(   3)"},
      {true, 0.45376289f, 0.00048728f, 6, 3, 3, " 0.45376( 49)"},
      // The deviation is rounded at the value's last decimal, as the value:
      // Biso 0.42503297(0.048772801), x 0.080951340(0.00016763699) and
      // 0.12345(0.000095066), B 1.482(0.032811).
      {true, 0.42503297f, 0.048772801f, 6, 3, 3, " 0.425( 49)"},
      {true, 0.080951340f, 0.00016763699f, 8, 4, 5, " 0.08095(  17)"},
      {true, 0.12345f, 0.000095066f, 8, 4, 5, " 0.12345(  10)"},
      {true, 1.482f, 0.032811f, 6, 3, 3, " 1.482( 33)"},
      {true, 0.5f, 0.0995f, 6, 3, 3, " 0.500(100)"},
      {true, 0.5f, 0.00449f, 6, 3, 3, " 0.500(  4)"},
      {true, 0.041670f, 0.0f, 6, 3, 3, " 0.042(  0)"},
      {true, -1234.5f, 0.25f, 6, 3, 3, "-1234.500(250)"},
  };
  for (const Case& c : cases) {
    const std::string text = c.esd_units ? Value_Esd_Text(c.value, c.sigma, c.width, c.decimals, c.sigma_width)
                                         : Value_Sigma_Parenthesised(c.value, c.sigma, c.width, c.sigma_width, c.decimals);
    EXPECT_EQ(text, c.text) << c.value << " " << c.sigma;
    EXPECT_EQ(text.find('*'), std::string::npos) << text;
  }
}

}  // namespace

namespace {

// Every value and deviation pair of the summary in the descriptors of its
// line: "(2Fw.d)" and "(nX,2Fw.d)" by the field rule (a zero point of
// 1.538e-4(20) no longer 0.0002 0.0000), any other descriptors as before.
TEST(ProfileListing, SummaryPairsOfEveryLineKeepTheirDigits) {
  struct Case {
    const char* format;
    float value, sigma;
    std::string text;
  };
  const Case cases[] = {
      {"(2F10.4)", 1.538e-4f, 2.0e-6f, " 0.0001538 0.0000020"},
      {"(2F10.4)", 0.0123f, 0.0004f, "    0.0123    0.0004"},
      {"(2F16.6)", 1.2345e-5f, 3.1e-9f, "    0.0000123450    0.0000000031"},
      {"(29X,2F12.5)", 0.5f, 0.25f, std::string(29, ' ') + "     0.50000     0.25000"},
      {"(5X,2F12.6)", 7.0e-7f, 1.0e-8f, "      0.000000700 0.000000010"},
      {"(29X,2G12.5)", 1.5e-7f, 2.0e-9f, fio::fmt("(29X,2G12.5)", 1.5e-7f, 2.0e-9f)},
  };
  for (const Case& c : cases) EXPECT_EQ(Value_Sigma_Text(c.format, c.value, c.sigma), c.text) << c.format;
}

// The digits of a number as written: its decimals.
int decimals_of(const std::string& word) {
  const std::size_t point = word.find('.');
  return point == std::string::npos ? 0 : static_cast<int>(word.size() - point - 1);
}

// At every scale a value from 1e-12 to 1e13 and a deviation from 1e-14 to
// 1e7 (or 0) read back as two numbers, never stars: the value to half a unit
// of its last written digit, the deviation with its two first digits
// whenever the summary's five decimals would show it as 0, and each in its
// ten columns whenever it fits there.
RC_GTEST_PROP(ProfileListing, SummaryPairsReadBackAtEveryScale, ()) {
  const double value_mantissa = *rc::gen::inRange(1000, 10000) / 1000.0;
  const double sigma_mantissa = *rc::gen::inRange(1000, 10000) / 1000.0;
  const int value_exponent = *rc::gen::inRange(-12, 13);
  const int sigma_exponent = *rc::gen::inRange(-14, 7);
  const bool negative = *rc::gen::arbitrary<bool>();
  const bool no_deviation = *rc::gen::inRange(0, 8) == 0;
  const float value = static_cast<float>((negative ? -1.0 : 1.0) * value_mantissa * std::pow(10.0, value_exponent));
  const float sigma = no_deviation ? 0.0f : static_cast<float>(sigma_mantissa * std::pow(10.0, sigma_exponent));

  const std::string text = Value_Sigma_Fields(value, sigma, 10, 5);
  RC_ASSERT(text.find('*') == std::string::npos);
  std::istringstream back(text);
  std::string value_word, sigma_word, rest;
  RC_ASSERT(static_cast<bool>(back >> value_word >> sigma_word));
  RC_ASSERT(!(back >> rest));
  const int d = decimals_of(value_word);
  RC_ASSERT(decimals_of(sigma_word) == d);
  RC_ASSERT(d >= 5);
  const double unit = std::pow(10.0, -d);
  // Half a unit of the last digit, and the reading's own double rounding.
  const auto read_within = [unit](double read, double written) {
    return std::fabs(read - written) <= 0.5 * unit * (1.0 + 1e-9) + 4.0 * DBL_EPSILON * std::fabs(written);
  };
  RC_ASSERT(read_within(std::stod(value_word), value));
  const double s = std::stod(sigma_word);
  RC_ASSERT(read_within(s, sigma));
  if (d > 5 && d < 14) RC_ASSERT(s / unit >= 9.5 - 1e-6);  // two digits shown
  // A deviation of one unit of the fifth decimal or more keeps the field's
  // decimals; below it (shown as 0, or rounded up to 1) it gets two digits.
  if (sigma >= 1.0e-5) RC_ASSERT(d == 5);
  if (sigma > 0.0f && sigma < 0.999e-5) RC_ASSERT(d > 5);
  if (sigma > 0.0f && sigma >= 0.5e-14) RC_ASSERT(s > 0.0);
  if (value_word.size() < 10 && sigma_word.size() < 10) RC_ASSERT(text.size() == 20u);
}

}  // namespace
