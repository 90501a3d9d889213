// The shifts of the global slots of a pattern and of the atom parameters of
// a phase: wavelengths, microabsorption and file-background guards, the
// background and instrument listings, the working time-of-flight constants,
// and the atom tables with their capped deviations, layer factors and the
// form-factor guard.
#include <gtest/gtest.h>

#include <algorithm>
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

// Length of the stored flags that both cycle helpers pass to the engine; the parameter numbers
// used in the tests have to fit in it.
constexpr int max_param = shift_test_parameters;

void small_run() { Shift_Test_Run(); }

// Makes slot s of pattern 1 refined as parameter h. The expected shift is m times the increment
// and the expected sigma is |m| times the root of the variance: value 0.02, increment 0.004,
// variance 1e-6 and m = -1 give 0.016 with sigma 0.001. VX and RJAC belong to h, not to s, so a
// second call with the same h replaces the increment and variance of the first.
void refine_global(int s, int h, float value, float increment, float variance, float m = 1.0f) {
  Global_Parameters.Global_Value(s, 1) = value;
  Global_Parameters.Global_Code(s, 1) = m;
  Global_Parameters.Global_Number(s, 1) = h;
  Parameter_Vector.VX(h) = increment;
  Parameter_Vector.RJAC(h, h) = variance;
}

struct Output {
  std::vector<std::string> listing, summary, screen;
};

// Runs one update of pattern 1 and returns what it wrote to unit 7, unit 8 and the screen. The
// screen record is cleared and the stored flags start false on each call, so a test that runs two
// cycles sees the messages and recordings of each by itself. The parameter values are not reset: a
// second call shifts from where the first one ended.
Output global_cycle(bool list_summary = true) {
  fio::Unit_Redirect out(7), sum(8);
  Recorded_Messages.screen.clear();
  std::vector<bool> stored(max_param, false);
  int out_of_limits = 0;
  Update_Global_Parameters(1, out_of_limits, true, list_summary, stored);
  return {text_lines(out.output()), text_lines(sum.output()), Recorded_Messages.screen};
}

float global(int s) { return Global_Parameters.Global_Value(s, 1); }
float global_m(int s) { return Global_Parameters.Global_Code(s, 1); }

// Counts whole-line matches, for warnings that must appear an exact number of times; has_line
// could not tell one from two.
int count_lines(const std::vector<std::string>& lines, const std::string& line) {
  int n = 0;
  for (const std::string& l : lines) n += l == line;
  return n;
}

// A zero refined with codeword -11 alone is recorded from its item (value,
// sigma, shift), so that the final table lists it; where a parameter has an
// item with a positive multiplier, that item records it and the negative one
// does not.
TEST(GlobalShifts, ParametersRefinedOnlyThroughNegativeMultipliersAreRecorded) {
  Engine_Test_State state;
  small_run();
  refine_global(1, 1, 0.02f, 0.004f, 1.0e-6f, -1.0f);  // zero: parameter 1, multiplier -1 alone
  refine_global(3, 2, 0.5f, 0.01f, 4.0e-6f, -1.0f);    // SySin: parameter 2 with -1 ...
  Global_Parameters.Global_Value(2, 1) = 0.3f;         // ... and SyCos with +1
  Global_Parameters.Global_Code(2, 1) = 1.0f;
  Global_Parameters.Global_Number(2, 1) = 2;
  // The elements are addressed by parameter number, element 0 being a filler: parameter 1 has no
  // positive item, parameter 2 has one in slot 2.
  Codeword_State.No_Positive_Multiplier = {false, true, false};
  global_cycle();
  EXPECT_FLOAT_EQ(global(1), 0.016f);
  EXPECT_FLOAT_EQ(Parameter_Vector.VALX(1), 0.016f);
  EXPECT_FLOAT_EQ(Parameter_Vector.SVALX(1), 1.0e-3f);
  // The recorded shift carries the sign of the item, -1 x 0.004.
  EXPECT_FLOAT_EQ(Parameter_Vector.DVX(1), -0.004f);
  // 0.3 + 0.01 from slot 2; recording from slot 3 would have given 0.5 - 0.01 = 0.49.
  EXPECT_FLOAT_EQ(Parameter_Vector.VALX(2), 0.31f);
  EXPECT_FLOAT_EQ(Parameter_Vector.SVALX(2), 2.0e-3f);
}

TEST(GlobalShifts, MicroabsorptionP0AboveOneReturnsToItsValueBeforeTheCycle) {
  // The passes are independent, each with a fresh state. The second sets by hand what a first
  // firing leaves behind, a multiplier of 0.5, and doubles the increment so that the shift is
  // again 0.5 x 0.14 = 0.07. Both passes therefore reach 0.95 + 0.07 = 1.02 and fire the guard,
  // and the multiplier ends at 0.5 and then 0.25.
  for (int cycle = 1; cycle <= 2; ++cycle) {
    Engine_Test_State state;
    small_run();
    Pattern_Slot(1).MORE = 1;
    refine_global(10, 3, 0.95f, 0.07f, 1.0e-4f);
    if (cycle == 2) Global_Parameters.Global_Code(10, 1) = 0.5f, Parameter_Vector.VX(3) = 0.14f;
    const Output out = global_cycle();
    EXPECT_FLOAT_EQ(global(10), 0.95f);
    EXPECT_FLOAT_EQ(global_m(10), cycle == 1 ? 0.5f : 0.25f);
    EXPECT_EQ(count_lines(out.listing, " ----> Warning! Microabsorption parameter P0 >1 !"), 1);
    EXPECT_TRUE(has_line(out.listing, "       Program is fixing P0 to previous value (s.d. unreliable)"));
    EXPECT_TRUE(has_text(out.screen, "Microabsorption parameter P0 > 1, fixed to previous value !"));
    // The recorded value is the restored one, not the 1.02 that was tried.
    EXPECT_FLOAT_EQ(Parameter_Vector.VALX(3), 0.95f);
  }
}

TEST(GlobalShifts, EveryNegativeMicroabsorptionTermIsResetWithItsWarning) {
  Engine_Test_State state;
  small_run();
  Pattern_Slot(1).MORE = 3;
  refine_global(10, 1, 0.5f, 0.01f, 1.0e-4f);
  // Slots 11 and 12 go to 0.1 - 0.3 = -0.2 and 0.2 - 0.5 = -0.3, so both are put back and have
  // their multipliers halved, with one warning each. Slot 10 stays positive at 0.51 and must come
  // through untouched by its neighbours' guard.
  refine_global(11, 2, 0.1f, -0.3f, 1.0e-4f);
  refine_global(12, 3, 0.2f, -0.5f, 1.0e-4f);
  const Output out = global_cycle();
  EXPECT_FLOAT_EQ(global(10), 0.51f);
  EXPECT_FLOAT_EQ(global(11), 0.1f);
  EXPECT_FLOAT_EQ(global(12), 0.2f);
  EXPECT_FLOAT_EQ(global_m(10), 1.0f);
  EXPECT_FLOAT_EQ(global_m(11), 0.5f);
  EXPECT_FLOAT_EQ(global_m(12), 0.5f);
  EXPECT_EQ(count_lines(out.listing, " ----> Warning! Some microabsorption parameter is negative!"), 2);
  EXPECT_TRUE(has_line(out.listing,
                       "    Program is fixing such parameters to previous values (s.d. unreliables)"));
  // The listing shows the values in use, the summary value and sigma.
  EXPECT_TRUE(has_line(out.listing, " => Microabsorption parameters ==> "));
  // The row pairs the restored value 0.1 with the shift that was tried, -0.3, and the sigma from
  // the variance, 0.01. This guard does not zero the shift, unlike the one for form factors.
  EXPECT_TRUE(has_line(out.listing, fio::fmt("(1X,3F12.5)", 0.1f, -0.3f, 0.01f)));
  EXPECT_TRUE(has_line(out.summary, fio::fmt("(29X,2F12.5)", 0.2f, 0.01f)));
}

TEST(GlobalShifts, FileBackgroundCoefficientsOutOfRangeAreCleared) {
  Engine_Test_State state;
  small_run();
  Pattern_Slot(1).Nba = 1;
  Pattern_Slot(1).Nba_Sign = 1;
  // 0.05 + 0.2 = 0.25 is out of range for slot 16 and is cleared, while slot 17 may go to 1.0 +
  // 1.0 = 2.0. The two slots must not be held to the same limits.
  refine_global(16, 4, 0.05f, 0.2f, 1.0e-4f);
  refine_global(17, 5, 1.0f, 1.0f, 1.0e-4f);
  const Output out = global_cycle();
  EXPECT_EQ(global(16), 0.0f);
  // A cleared coefficient gets the fixed deviation 0.9999 in place of the 0.01 its variance gives,
  // and the same figure is recorded for the parameter below.
  EXPECT_FLOAT_EQ(at1(Shift_Results.Cycle_Sigma, 16), 0.9999f);
  EXPECT_FLOAT_EQ(global(17), 2.0f);
  EXPECT_FLOAT_EQ(Parameter_Vector.VALX(4), 0.0f);
  EXPECT_FLOAT_EQ(Parameter_Vector.SVALX(4), 0.9999f);
  // Both values come first, then both sigmas: slots 16 and 17, then 0.9999 and 0.01.
  EXPECT_TRUE(has_line(out.summary, fio::fmt("(4F14.5)", 0.0f, 0.0f, 0.9999f, 0.01f)));
  EXPECT_TRUE(has_line(out.listing, " => Background transforming coefficients ==>"));
}

TEST(GlobalShifts, RefinedWavelengthAndRatioReachThePattern) {
  struct Case {
    float start, increment;
    float lambda1, lambda2;
  };
  // In the first case 1.54 + 0.0006 = 1.5406 replaces both wavelengths. In the second 0.1 - 0.2 is
  // negative and must not reach the pattern, which is expected to hold 1.54056 and 1.54439.
  for (const Case c : {Case{1.54f, 0.0006f, 1.5406f, 1.5406f}, Case{0.1f, -0.2f, 1.54056f, 1.54439f}}) {
    Engine_Test_State state;
    small_run();
    refine_global(9, 1, c.start, c.increment, 1.0e-8f);
    refine_global(13, 2, 0.5f, 0.01f, 1.0e-6f);
    const Output out = global_cycle();
    EXPECT_FLOAT_EQ(Pattern_Slot(1).Lambda[0], c.lambda1);
    EXPECT_FLOAT_EQ(Pattern_Slot(1).Lambda[1], c.lambda2);
    // The ratio, 0.5 + 0.01, is passed on in both cases, whether or not the wavelength is.
    EXPECT_FLOAT_EQ(Pattern_Slot(1).Lambda_Weight[1], 0.51f);
    EXPECT_TRUE(has_text(out.listing, " => Refined wavelength: "));
    EXPECT_TRUE(has_text(out.summary, " => Refined ratio(Lamba2/Lambda1): "));
  }
}

TEST(GlobalShifts, BackgroundFamiliesListTheirCoefficients) {
  struct Case {
    int nba, sign;
    const char* listing_header;
    const char* summary_header;
    int coefficients;
  };
  // Nba and its sign choose the family together: 4 with -1 is the Fourier series with 18
  // coefficients, 4 with +1 the interpolation with 4. The headings are compared as written,
  // including the second blank after the arrow that some listing headings have and their summary
  // headings lack.
  for (const Case c : {Case{5, -1, " =>  Chebychev Polynomials Background Parameters ==>",
                            " => Chebychev Polynomials Background Parameters ==>", 24},
                       Case{4, -1, " =>  Cosine Fourier Background Parameters ==>",
                            " => Cosine Fourier Background Parameters ==>", 18},
                       Case{0, 1, " => Background Polynomial Parameters ==>",
                            " => Background Polynomial Parameters ==>", 6},
                       Case{3, -1, " => Background Polynomial Parameters ==>",
                            " => Background Polynomial Parameters ==>", 12},
                       Case{4, 1, " => Background Parameters (linear interpolation)  ==>",
                            " => Background Parameters (linear interpolation)  ==>", 4}}) {
    SCOPED_TRACE(c.listing_header);
    Engine_Test_State state;
    small_run();
    Pattern_Slot(1).Nba = c.nba;
    Pattern_Slot(1).Nba_Sign = c.sign;
    // Each slot gets a value of its own, 14.5 for slot 14 up to 43.5 for slot 43, so a printed row
    // points to one slot. The 30 slots reach beyond the longest family, 24, which lets the counts
    // below catch surplus rows as well as missing ones.
    for (int s = 14; s < 14 + 30; ++s) Global_Parameters.Global_Value(s, 1) = 0.5f + static_cast<float>(s);
    const Output out = global_cycle();
    ASSERT_TRUE(has_line(out.listing, c.listing_header));
    ASSERT_TRUE(has_line(out.summary, c.summary_header));
    int listed = 0, summarised = 0;
    for (int s = 14; s < 14 + 30; ++s) {
      const float v = Global_Parameters.Global_Value(s, 1);
      // A count of 4 stands for the interpolation family, whose rows use the wider format. Another
      // family with four coefficients would need a different test here.
      const char* lf = c.coefficients == 4 ? "(5X,3G15.6)" : "(5X,3G12.5)";
      const char* sf = c.coefficients == 4 ? "(29X,2G15.6)" : "(29X,2G12.5)";
      listed += has_line(out.listing, fio::fmt(lf, v, 0.0f, 0.0f));
      summarised += has_line(out.summary, fio::fmt(sf, v, 0.0f));
    }
    EXPECT_EQ(listed, c.coefficients);
    EXPECT_EQ(summarised, c.coefficients);
  }
}

TEST(GlobalShifts, TimeOfFlightTermsSetTheWorkingConstants) {
  Engine_Test_State state;
  small_run();
  Pattern_Slot(1).Uni = 1;
  Pattern_Slot(1).Npr = 10;
  at1(Resolution_Table.Dtt1_i, 1) = 1000.0f;
  at1(Resolution_Table.Dtt2_i, 1) = 2.0f;
  at1(Resolution_Table.Dtt1t_i, 1) = 500.0f;
  // Each working constant is the instrument's value plus the global slot: 1000 + (10 + 1) = 1011
  // for the refined slot 2. Slots 3 and 5 are not refined but are still added, giving 2 - 1 = 1
  // and 500 + 3 = 503.
  refine_global(2, 1, 10.0f, 1.0f, 0.01f);
  Global_Parameters.Global_Value(3, 1) = -1.0f;
  Global_Parameters.Global_Value(5, 1) = 3.0f;
  const Output out = global_cycle();
  EXPECT_FLOAT_EQ(at1(Global_Parameters.Effective_Dtt1, 1), 1011.0f);
  EXPECT_FLOAT_EQ(at1(Global_Parameters.Effective_Dtt2, 1), 1.0f);
  EXPECT_FLOAT_EQ(at1(Global_Parameters.Effective_Dtt1t, 1), 503.0f);
  // The listing shows the slot, 11 with shift 1 and sigma 0.1, and not the sum 1011.
  EXPECT_TRUE(has_line(out.listing,
                       " => T.O.F.- dtt1 (    TOFo=dtt1*dsp    ):" + fio::fmt("(3F10.2)", 11.0f, 1.0f, 0.1f)));
  EXPECT_TRUE(has_text(out.summary, " => T.O.F.- Width of cross-over in  dsp :"));
}

TEST(GlobalShifts, LauePatternWithoutKindsListsOnlyItsNotice) {
  Engine_Test_State state;
  small_run();
  Pattern_Slot(1).Uni = 10;
  const Output out = global_cycle();
  const std::string notice =
      " => Information about Monochromatic multiphasic single crystals: NO GLOBAL PARAMETERS";
  // The whole listing is compared, blank lines included, so any parameter block printed after the
  // notice fails the test.
  EXPECT_EQ(out.listing, (std::vector<std::string>{"", " ==> GLOBAL PARAMETERS FOR PATTERN#  1", "", notice}));
  EXPECT_TRUE(has_line(out.summary, notice));
}

// The three kinds of a Laue pattern pick their blocks; refined slots shift
// with the global relaxation like any other slot, the spectrum goes to both
// files and the absorption and detector efficiency to the listing only.
TEST(GlobalShifts, LaueKindsListTheirBlocks) {
  Engine_Test_State state;
  small_run();
  Pattern_Slot(1).Uni = 10;
  Pattern_Slot(1).Job = 2;
  // This array counts patterns from zero, unlike the accessors that take pattern 1. The reference
  // stays in use for the second cycle, where the kinds are changed through it.
  Laue_Pattern_Type& laue = Laue_Patterns[0];
  laue.Inc_Spect = 3;
  laue.Abs_Model = 1;
  laue.Det_Eff = 1;
  // The points lie at 0.5, 1.0 and 1.5, which puts 1.0 in the wavelength column of the second
  // point, the one refined through slot 42.
  for (int i = 1; i <= 3; ++i) Background_Points.Background_Position(i, 1) = 0.5f * static_cast<float>(i);
  refine_global(42, 1, 2.0f, 0.5f, 0.04f);  // second spectrum point
  refine_global(14, 2, 0.3f, -0.1f, 0.0001f);  // absorption B
  refine_global(7, 3, 1.0f, 0.25f, 0.01f);  // efficiency slot 7
  const Output out = global_cycle();
  EXPECT_FLOAT_EQ(global(42), 2.5f);
  EXPECT_FLOAT_EQ(global(14), 0.2f);
  EXPECT_FLOAT_EQ(global(7), 1.25f);

  // Returns the line n places below the first line equal to head. When the heading is absent or
  // fewer than n lines follow it, the marker text comes back, so the comparison fails readably and
  // nothing is read past the end.
  const auto after = [](const std::vector<std::string>& lines, const std::string& head, int n) {
    const auto at = std::find(lines.begin(), lines.end(), head);
    if (at == lines.end() || lines.end() - at <= n) return std::string("<missing>");
    return *(at + n);
  };
  const std::string spectrum = " =>  Histogram coefficients for interpolating the incident spectrum ";
  EXPECT_EQ(after(out.listing, " ==> GLOBAL PARAMETERS FOR PATTERN#  1", 2), " => Global parameters of Laue pattern");
  EXPECT_EQ(after(out.listing, spectrum, 1), "    Wavelength       Flux          Shift          Sigma ");
  // The column heading takes the first place in the listing, so the second point is third. It
  // holds 2.0 + 0.5 = 2.5, its shift 0.5 and its sigma, the root of 0.04. The summary row leaves
  // out the shift and sits one line higher.
  EXPECT_EQ(after(out.listing, spectrum, 3), fio::fmt("(4F15.5)", 1.0f, 2.5f, 0.5f, 0.2f));
  EXPECT_EQ(after(out.summary, spectrum, 2), fio::fmt("(3F15.5)", 1.0f, 2.5f, 0.2f));
  // Slot 14 is the second of the four coefficients, 0.3 - 0.1 = 0.2; the unrefined ones print as
  // zero.
  EXPECT_EQ(after(out.listing, " => Coefficients for modelling the absorption correction", 1),
            fio::fmt("(A,4F12.5)", " ->  A, B, C, D coefficients (exponential) ", 0.0f, 0.2f, 0.0f, 0.0f));
  const std::string horizontal = " -> Absorption Chebychev coefficients for horizontal variable ";
  // The distances fix the size of each block: six lines lie between the horizontal and the
  // vertical heading, and six more before the closing blank line.
  EXPECT_EQ(after(out.listing, horizontal, 7), " -> Absorption Chebychev coefficients for vertical variable ");
  EXPECT_EQ(after(out.listing, horizontal, 14), " ");
  const std::string efficiency = " -> Detector Efficiency correction coefficients ";
  EXPECT_EQ(after(out.listing, efficiency, 1), "    The First coefficient is the synchrotron polarisation: rho ");
  // Slot 7 is the first value of the efficiency block, so its 1.0 + 0.25 leads the row of values
  // and its shift leads the row after it.
  EXPECT_EQ(after(out.listing, efficiency, 5),
            fio::fmt("(A,6F12.5)", " Values: ", 1.25f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f));
  EXPECT_EQ(after(out.listing, efficiency, 6),
            fio::fmt("(A,6F12.5)", " Shifts: ", 0.25f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f));
  EXPECT_FALSE(has_text(out.summary, "Absorption"));
  EXPECT_FALSE(has_text(out.summary, "Efficiency"));
  EXPECT_FALSE(has_text(out.listing, "Zero-point"));

  // The Chebyshev spectrum lists its 60 slots; the pseudo-spherical
  // absorption its six; a neutron pattern has no polarisation line.
  laue.Inc_Spect = 1;
  laue.Abs_Model = 2;
  Pattern_Slot(1).Job = 1;
  // The state is carried over from the first cycle. VX(1) is still 0.5, so slot 42 moves on from
  // 2.5 to 3.0.
  const Output cheb = global_cycle();
  const std::string head = " => Chebychev coefficients for modelling the incident spectrum (up to 60 values) ";
  EXPECT_EQ(after(cheb.listing, head, 2), fio::fmt("(1X,3F12.5)", 3.0f, 0.5f, 0.2f));  // shifted again
  EXPECT_EQ(after(cheb.summary, head, 2), fio::fmt("(1X,2F12.5)", 3.0f, 0.2f));
  EXPECT_EQ(after(cheb.listing, head, 61), " -> Absorption Coefficients for pseudo-spherical correction ");
  EXPECT_FALSE(has_text(cheb.listing, "synchrotron polarisation"));
}

// ---- atoms

// Parameter k of atom 1 refined as parameter h with multiplier 1.
void refine_atom(int k, int h, float value, float increment, float variance) {
  Atom_Parameters.Atom_Value(1, k) = value;
  Atom_Parameters.Atom_Code(1, k) = 1.0f;
  Atom_Parameters.Atom_Number(1, k) = h;
  Parameter_Vector.VX(h) = increment;
  Parameter_Vector.RJAC(h, h) = variance;
}

// Sets up one atom with y left alone, z = 0.25, B = 0.5 and occupancy 1, and x refined as
// parameter h. Tests about another parameter pass a zero increment and variance so that x stays
// still. It also sets Jbt to 0, so a test that needs another kind of phase must set Jbt after this
// call. Labels and multiplicities count atoms from zero, the parameter accessors from one.
void one_atom(float x, int h, float increment, float variance) {
  at1(Phase_Flags, 1).Nat = 1;
  at1(Phase_Flags, 1).Jbt = 0;
  Atom_Parameters.Atom_Label[0] = "Fe1";
  Atom_Parameters.Mult[0] = 4;
  Atom_Parameters.Atom_Value(1, 3) = 0.25f;
  Atom_Parameters.Atom_Value(1, 4) = 0.5f;
  Atom_Parameters.Atom_Value(1, 5) = 1.0f;
  refine_atom(1, h, x, increment, variance);
}

// The counterpart of global_cycle for phase 1, with both list flags on. Values carry over between
// calls here too.
Output atom_cycle() {
  fio::Unit_Redirect out(7), sum(8);
  Recorded_Messages.screen.clear();
  std::vector<bool> stored(max_param, false);
  int out_of_limits = 0;
  bool type3 = false;
  Update_Atom_Parameters(1, out_of_limits, true, true, stored, type3);
  return {text_lines(out.output()), text_lines(sum.output()), Recorded_Messages.screen};
}

TEST(AtomShifts, SummaryShowsSigmaDigitsInParentheses) {
  Engine_Test_State state;
  small_run();
  // The variance is written as a square to make sigma 0.00123. The summary gives sigma in units of
  // the last decimal printed, so it shows as 123 behind 0.10200, and an unrefined parameter shows
  // 0.
  one_atom(0.1f, 1, 0.002f, 0.00123f * 0.00123f);
  const Output out = atom_cycle();
  EXPECT_FLOAT_EQ(Atom_Parameters.Atom_Value(1, 1), 0.102f);
  EXPECT_TRUE(has_text(out.summary, " Fe1     0.10200( 123)  0.00000(   0)  0.25000(   0)  0.500(  0)  1.000(  0)    4"));
  EXPECT_TRUE(has_line(out.summary, " ==> ATOM PARAMETERS:"));
  EXPECT_TRUE(has_text(out.listing, " => Phase  1 Name: "));
}

TEST(AtomShifts, LayerFactorScalesTheListedPositionOnly) {
  Engine_Test_State state;
  small_run();
  one_atom(0.1f, 1, 0.0f, 0.0f);
  at1(Phase_Commands, 1).Layer_Kind = 3;
  at1(Phase_Commands, 1).Supercell_Order = 2;
  // The stored z becomes 0.25 + 0.01 = 0.26. With Supercell_Order 2 the listing doubles value,
  // shift and sigma alike to 0.52, 0.02 and 0.002, and the summary shows 0.002 as 200. Writing the
  // scaled value back would double the position again in each cycle.
  refine_atom(3, 2, 0.25f, 0.01f, 1.0e-6f);
  const Output out = atom_cycle();
  EXPECT_FLOAT_EQ(Atom_Parameters.Atom_Value(1, 3), 0.26f);
  const std::string z = fio::fmt("(3F8.5)", 0.52f, 0.02f, 0.002f);
  EXPECT_TRUE(has_text(out.listing, z)) << z;
  EXPECT_TRUE(has_text(out.summary, " 0.52000( 200)"));
}

TEST(AtomShifts, DeviationsOfOneOrMoreShowCappedButAreRecordedInFull) {
  Engine_Test_State state;
  small_run();
  // A variance of 4 gives sigma 2. The parameter record keeps 2, while the table's copy is cut to
  // 0.999999, which prints as 1.00000 with five decimals.
  one_atom(0.1f, 1, 0.0f, 4.0f);
  const Output out = atom_cycle();
  EXPECT_FLOAT_EQ(Parameter_Vector.SVALX(1), 2.0f);
  EXPECT_FLOAT_EQ(at1(Shift_Results.Cycle_Sigma, 1), 0.999999f);
  EXPECT_TRUE(has_text(out.listing, fio::fmt("(3F8.5)", 0.1f, 0.0f, 0.999999f)));
}

TEST(AtomShifts, PhaseWithoutAtomTablesWritesOnlyItsHeader) {
  Engine_Test_State state;
  small_run();
  one_atom(0.1f, 1, 0.01f, 1.0e-6f);
  // The atom above would be listed in a phase with Jbt 0, so its absence below comes from this
  // value alone.
  at1(Phase_Flags, 1).Jbt = 2;
  const Output out = atom_cycle();
  EXPECT_FALSE(has_text(out.listing, "Fe1"));
  EXPECT_FALSE(has_line(out.summary, " ==> ATOM PARAMETERS:"));
  EXPECT_TRUE(has_text(out.listing, " => Phase  1 Name: "));
}

TEST(AtomShifts, CrazyFormFactorShiftIsHeldWithShiftAndSigmaZero) {
  Engine_Test_State state;
  small_run();
  one_atom(0.1f, 1, 0.0f, 0.0f);
  Codeword_State.Atom_Kind_Level[0] = 3;
  Atom_Parameters.N_t[0] = 4;
  // 1.5 - 12.5 = -11 is refused and the old value kept. Shift and sigma both go to zero, although
  // the variance alone would give sigma 2, and the record follows with 1.5 and 0.
  refine_atom(20, 3, 1.5f, -12.5f, 4.0f);
  refine_atom(21, 4, 2.0f, 0.5f, 0.01f);
  const Output out = atom_cycle();
  EXPECT_FLOAT_EQ(Atom_Parameters.Atom_Value(1, 20), 1.5f);
  EXPECT_EQ(at1(Shift_Results.Cycle_Shift, 20), 0.0f);
  EXPECT_EQ(at1(Shift_Results.Cycle_Sigma, 20), 0.0f);
  EXPECT_FLOAT_EQ(Parameter_Vector.VALX(3), 1.5f);
  EXPECT_EQ(Parameter_Vector.SVALX(3), 0.0f);
  // The neighbouring parameter moves normally in the same cycle, so the guard holds just the
  // offending one and warns once.
  EXPECT_FLOAT_EQ(Atom_Parameters.Atom_Value(1, 21), 2.5f);
  EXPECT_EQ(count_lines(out.listing, " ----> Warning! Some form-factor parameter is undergoing a crazy variation!"), 1);
  EXPECT_TRUE(has_text(out.screen, "A form-factor parameter is undergoing a crazy variation!"));
}

TEST(AtomShifts, RigidGroupAnglesListedAsStoredOrInDegreesByTheirMode) {
  struct Case {
    int mode;
    const char* format;
    float factor;
  };
  // The factor is 180 / pi. In mode 1 the value, shift and sigma are all converted and printed
  // with three decimals, 0.51 as 29.221. The stored angle is 0.51 in both modes, so the conversion
  // must stay in the listing.
  for (const Case c : {Case{0, "(3F8.5,1X)", 1.0f}, Case{1, "(3F8.3,1X)", 57.29577951308232f}}) {
    Engine_Test_State state;
    small_run();
    one_atom(0.1f, 1, 0.0f, 0.0f);
    at1(Phase_Flags, 1).Jbt = 4;
    Atom_Parameters.Vek[0] = c.mode;
    refine_atom(7, 2, 0.5f, 0.01f, 1.0e-6f);
    const Output out = atom_cycle();
    EXPECT_FLOAT_EQ(Atom_Parameters.Atom_Value(1, 7), 0.51f);
    const std::string angles = "         " + fio::fmt(c.format, 0.51f * c.factor, 0.01f * c.factor, 0.001f * c.factor);
    EXPECT_TRUE(has_text(out.listing, angles)) << angles;
    EXPECT_TRUE(has_line(out.summary, "   ==> ATOM PARAMETERS (Rigid Body description) :"));
  }
}

TEST(AtomShifts, MagneticPhaseShiftsOnlyPositionsBAndOccupancy) {
  Engine_Test_State state;
  small_run();
  one_atom(0.1f, 1, 0.0f, 0.0f);
  at1(Phase_Flags, 1).Jbt = 1;
  // The increment is left standing for both cycles. The magnetic phase must ignore it, and the
  // nuclear cycle then moves the same parameter to 2.5, which shows that the set-up was able to
  // shift it.
  refine_atom(6, 2, 2.0f, 0.5f, 1.0e-4f);
  atom_cycle();
  EXPECT_FLOAT_EQ(Atom_Parameters.Atom_Value(1, 6), 2.0f);
  // A nuclear phase shifts parameter 6 with the positions.
  at1(Phase_Flags, 1).Jbt = 0;
  atom_cycle();
  EXPECT_FLOAT_EQ(Atom_Parameters.Atom_Value(1, 6), 2.5f);
}

TEST(AtomShifts, DisplacementWavesOfAModulatedPhaseShiftAndList) {
  Engine_Test_State state;
  small_run();
  one_atom(0.1f, 1, 0.0f, 0.0f);
  at1(Phase_Flags, 1).Jbt = 15;
  at1(Phase_Symmetry, 1).DepMat = 1;
  Atom_Parameters.Wave_Count[0] = 2;
  refine_atom(27, 2, 0.02f, 0.01f, 1.0e-6f);  // Dy of the second wave
  const Output out = atom_cycle();
  EXPECT_FLOAT_EQ(Atom_Parameters.Atom_Value(1, 27), 0.03f);
  EXPECT_TRUE(has_line(out.listing, " => Atomic Displacement parameters, shifts, and standard deviations"));
  // The row holds the pair Dx and Dy of the second wave: Dx is untouched, and Dy is 0.02 + 0.01 =
  // 0.03 with sigma 0.001, shown as 100 in the summary.
  EXPECT_TRUE(has_text(out.listing, "         " + fio::fmt("(3F8.5)", 0.0f, 0.0f, 0.0f) + " " +
                                        fio::fmt("(3F8.5)", 0.03f, 0.01f, 0.001f)));
  EXPECT_TRUE(has_text(out.summary, " Fe1      0.00000(   0)  0.03000( 100)"));
  // Two waves give two such lines, one for each, even though just one term is refined.
  EXPECT_EQ(static_cast<int>(std::count_if(out.listing.begin(), out.listing.end(), [](const std::string& l) {
              return l.find("<-- imaginary component+phase") != std::string::npos;
            })),
            2);
}

}  // namespace
