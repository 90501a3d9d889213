// The limits echo with the conversion of cell limits, the settings of the
// global searches, the rigid-body atom table with its radian conversions,
// and the echo of propagation vectors and soft constraints.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_control_file.h"
#include "tlvr_engine_data.h"  // Vector_Equivalent_To_Opposite
#include "tlvr_engine_messages.h"
#include "tlvr_engine_run_setup.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"
#include "setup_test_runs.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using namespace tlvr::engine::setup_test;
using tlvr::at1;
namespace fio = tlvr::fortran_io;
namespace cs = tlvr::crystallographic_symmetry;

constexpr double pi = 3.14159265358979323846;

// rfind with start position 0 can match only at the beginning of a line, so this is a prefix test.
// Counting, unlike has_line, also reveals a line written too often.
std::size_t count_prefix(const std::vector<std::string>& lines, const std::string& prefix) {
  return static_cast<std::size_t>(
      std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

// The reciprocal metric of a cell, inverted from the direct metric in double
// precision by cofactors.
std::array<std::array<double, 3>, 3> reciprocal_metric(const std::array<double, 6>& c) {
  // Lengths come first in c, then the three angles in degrees. The result serves as an independent
  // reference for the converted limits, so it shares no code with the engine.
  const double d = pi / 180.0;
  const double ca = std::cos(c[3] * d), cb = std::cos(c[4] * d), cg = std::cos(c[5] * d);
  const double g[3][3] = {{c[0] * c[0], c[0] * c[1] * cg, c[0] * c[2] * cb},
                          {c[0] * c[1] * cg, c[1] * c[1], c[1] * c[2] * ca},
                          {c[0] * c[2] * cb, c[1] * c[2] * ca, c[2] * c[2]}};
  // The determinant of the direct metric is the squared cell volume: 15625 for a cubic cell of 5.
  // A cell with a zero length or coplanar axes would make it zero and the division below
  // meaningless.
  const double det = g[0][0] * (g[1][1] * g[2][2] - g[1][2] * g[2][1]) - g[0][1] * (g[1][0] * g[2][2] - g[1][2] * g[2][0]) +
                     g[0][2] * (g[1][0] * g[2][1] - g[1][1] * g[2][0]);
  std::array<std::array<double, 3>, 3> r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Taking the indices cyclically gives each cofactor its sign without a separate factor, and
      // rows are chosen by j and columns by i to get the transposed cofactor. For the cubic cell
      // of 5, r[0][0] is (25 * 25 - 0) / 15625 = 0.04, which is 1/25.
      const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
      r[i][j] = (g[i1][j1] * g[i2][j2] - g[i1][j2] * g[i2][j1]) / det;
    }
  return r;
}

// Limit line k on parameter n from low to high.
void limit(int k, int n, float low, float high, float step = 0.0f, int boundary = 0) {
  // The limits are stored under the parameter number n, the step and the boundary condition under
  // the line number k. Mixing the two goes unnoticed only when k equals n.
  Parameter_Vector_Type& pv = Parameter_Vector;
  pv.ILI(k) = n;
  pv.VLIM1(n) = low;
  pv.VLIM2(n) = high;
  pv.DVX(k) = step;
  pv.JPOUT(k) = boundary;
  // The count of limit lines is only ever raised, so lines may be entered in any order, but a
  // smaller set entered later would not lower it.
  Run_Flags.Nre = std::max(Run_Flags.Nre, k);
}

void cell(int ph, int p, std::array<float, 6> values, std::array<int, 6> numbers) {
  // The six cell constants sit in places 1 to 6 of the cell array, while their parameter numbers
  // sit in places 6 to 11 of the profile numbers. Number 0 means that the constant has no
  // parameter; equal numbers tie constants together, as 3, 3, 3 does for a cubic cell.
  for (int j = 0; j < 6; ++j) {
    Profile_Parameters.Phase_Pattern_Cell(ph, j + 1, p) = values[static_cast<std::size_t>(j)];
    Profile_Parameters.Profile_Number(ph, 6 + j, p) = numbers[static_cast<std::size_t>(j)];
  }
}

// Parameter 3 drives six lengths, three in each pattern, yet its limits may be turned into
// reciprocal ones only once. Converting 1 / 5.1^2 = 0.03845 again would give 5.1^4, about 676.5.
TEST(SetupLimits, CubicLengthLimitSharedByTwoPatternsIsConvertedOnce) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Setup_Test_Run run(2, 1);
  for (int p = 1; p <= 2; ++p) cell(1, p, {5, 5, 5, 90, 90, 90}, {3, 3, 3, 0, 0, 0});
  limit(1, 7, 0.1f, 0.3f, 0.05f, 1);  // an atom coordinate
  limit(2, 3, 4.9f, 5.1f);
  Echo_Parameter_Limits();
  const Parameter_Vector_Type& pv = Parameter_Vector;
  // The ends change places, because the longest axis has the smallest reciprocal square: 5.1 gives
  // the lower limit 0.03845 and 4.9 the upper one 0.04165. The atom limit on parameter 7 has to
  // stay as it was entered.
  EXPECT_NEAR(pv.VLIM1(3), 1.0 / (5.1 * 5.1), 1e-6);
  EXPECT_NEAR(pv.VLIM2(3), 1.0 / (4.9 * 4.9), 1e-6);
  EXPECT_FLOAT_EQ(pv.VLIM1(7), 0.1f);
  EXPECT_FLOAT_EQ(pv.VLIM2(7), 0.3f);
  // The bounds keep the direct values after the limits themselves have become reciprocal. The c
  // axis gets 5.1 through the shared number, and an angle without a parameter takes its value from
  // the cell.
  const Phase_Cell_Bounds_Type& b = at1(Phase_Cell_Bounds, 1);
  EXPECT_TRUE(b.Prepared);
  EXPECT_FLOAT_EQ(b.Low[0], 4.9f);
  EXPECT_FLOAT_EQ(b.High[2], 5.1f);
  EXPECT_FLOAT_EQ(b.Low[3], 90.0f);
  const std::vector<std::string> lines = listing_of(dir);
  EXPECT_TRUE(has_line(lines, " => The following parameter limits have been read:"));
  EXPECT_TRUE(has_line(lines, "  -> Parameter no.:    7 Limits:     0.1000    0.3000 Step for SA & BoundaryCond:     0.0500    1"));
  // The message is expected twice in this run of two patterns, although the value is converted
  // once. The second count, over any parameter, shows that no other number is reported.
  EXPECT_EQ(count_prefix(lines, "  -> Modified internal limit for cell parameter no.:    3 Limits:      0.03845     0.04165"), 2u);
  EXPECT_EQ(count_prefix(lines, "  -> Modified internal limit"), 2u);
}

TEST(SetupLimits, LimitsOnlyOnAtomsConvertNothing) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Setup_Test_Run run(1, 2);
  cell(1, 1, {5, 5, 5, 90, 90, 90}, {3, 3, 3, 0, 0, 0});
  // Parameter 9 is not among the cell numbers, so the conversion reports false and leaves the
  // bounds unprepared, even though the cell does have a refined parameter without limits.
  limit(1, 9, 0.0f, 1.0f);
  EXPECT_FALSE(Convert_Cell_Limits());
  EXPECT_FALSE(at1(Phase_Cell_Bounds, 1).Prepared);
  Echo_Parameter_Limits();
  EXPECT_EQ(count_prefix(listing_of(dir), "  -> Modified internal limit"), 0u);
}

TEST(SetupLimits, EachCellLimitIsConvertedFromItsOwnDirectLimits) {
  struct Case {
    const char* what;
    std::array<float, 6> cell;
    std::array<int, 6> numbers;
    std::vector<std::array<float, 3>> limits;  // parameter, low, high
    int phase;
  };
  // The limits are listed out of step with the cell constants, c before a or gamma before alpha,
  // and one case puts an atom parameter between them. A conversion that relied on the order of the
  // lines would fail here.
  const std::vector<Case> cases = {
      {"tetragonal c then a", {5, 5, 10, 90, 90, 90}, {3, 3, 4, 0, 0, 0}, {{4, 9.9f, 10.1f}, {9, 0, 1}, {3, 4.9f, 5.1f}}, 1},
      {"second phase only", {5, 5, 10, 90, 90, 90}, {3, 3, 4, 0, 0, 0}, {{3, 4.9f, 5.1f}, {4, 9.9f, 10.1f}}, 2},
      {"monoclinic beta", {5, 6, 7, 90, 100, 90}, {0, 0, 0, 0, 5, 0}, {{5, 95, 105}}, 1},
      {"triclinic alpha and gamma", {5, 6, 7, 80, 95, 110}, {0, 0, 0, 4, 0, 6}, {{6, 108, 112}, {4, 78, 82}}, 1},
  };
  for (const Case& c : cases) {
    // State, directory and run are made anew for each case, and are destroyed in reverse order, so
    // the run ends before its directory goes.
    Engine_Test_State state;
    Scratch_Directory dir;
    Setup_Test_Run run(1, 2);
    cell(c.phase, 1, c.cell, c.numbers);
    int k = 0;
    for (const auto& l : c.limits) limit(++k, static_cast<int>(l[0]), l[1], l[2]);
    EXPECT_TRUE(Convert_Cell_Limits()) << c.what;
    // Both cells start from the given one, and only constants with a limit are replaced, so an
    // unlimited constant enters both metrics with its current value. All low limits go into one
    // cell and all high limits into the other, which matters when alpha and gamma are limited
    // together.
    std::array<double, 6> lower{}, upper{};
    for (int j = 0; j < 6; ++j) lower[static_cast<std::size_t>(j)] = upper[static_cast<std::size_t>(j)] = c.cell[static_cast<std::size_t>(j)];
    for (const auto& l : c.limits)
      for (int j = 0; j < 6; ++j)
        if (c.numbers[static_cast<std::size_t>(j)] == static_cast<int>(l[0])) {
          lower[static_cast<std::size_t>(j)] = l[1];
          upper[static_cast<std::size_t>(j)] = l[2];
        }
    const auto g_low = reciprocal_metric(lower), g_high = reciprocal_metric(upper);
    // a, b, c: the diagonal; alpha, beta, gamma: 2 GR(2,3), 2 GR(1,3), 2 GR(1,2).
    const std::array<std::array<int, 2>, 6> element = {{{0, 0}, {1, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}}};
    for (const auto& l : c.limits) {
      const int n = static_cast<int>(l[0]);
      // The first place with this number is enough: in the tetragonal cell parameter 3 stands for
      // a and b, whose diagonal elements are equal. A number found nowhere belongs to no cell
      // constant and must keep its limit.
      const auto slot = std::find(c.numbers.begin(), c.numbers.end(), n);
      if (slot == c.numbers.end()) {
        EXPECT_FLOAT_EQ(Parameter_Vector.VLIM1(n), l[1]) << c.what;
        continue;
      }
      const auto [i, j] = element[static_cast<std::size_t>(slot - c.numbers.begin())];
      // An off-diagonal element occurs twice in the quadratic form of 1/d^2, so the parameter of
      // an angle is twice the element; that of a length is the diagonal element itself.
      const double f = i == j ? 1.0 : 2.0;
      const double v1 = f * g_low[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
      const double v2 = f * g_high[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
      // Which end becomes the lower one depends on the constant, hence min and max. Lengths swap:
      // 9.9 and 10.1 for c give 0.01020 and 0.00980. The monoclinic beta does not: 95 gives about
      // 0.00502 and 105 about 0.01585.
      EXPECT_NEAR(Parameter_Vector.VLIM1(n), std::min(v1, v2), 2e-6) << c.what << " parameter " << n;
      EXPECT_NEAR(Parameter_Vector.VLIM2(n), std::max(v1, v2), 2e-6) << c.what << " parameter " << n;
    }
    EXPECT_TRUE(at1(Phase_Cell_Bounds, c.phase).Prepared) << c.what;
  }
}

TEST(SetupSearchSettings, AnnealingAndMonteCarloBlocks) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Setup_Test_Run run(1, 1);
  Search_Control_Type& s = Search_Control;
  // Everything is cleared first, so that a setting not assigned below cannot carry a value from
  // elsewhere into the expected text.
  s = {};
  s.T_ini = 2.5f;
  s.Anneal = 0.9f;
  s.Accept = 0.5f;
  s.NumTemps = 80;
  s.InitConf = 0;
  s.Nconfg = 300;
  s.Num_Ref = 120;
  s.NumThCyc = 12;
  s.Nsolu = 3;
  s.ISwap = 1;
  s.Var_Real_Imag = 3;
  // Three coefficients are listed to match the 3 above. The echo puts the first, 4, on the heading
  // line and the remaining two on a line of their own.
  s.Switch_Coefficients = {4, 7, 9};
  s.Nscalef = 0;
  s.NAlgor = 0;
  // The echo is silent for the negative values -2 and -3; only the positive ones write their
  // block. The empty listing is checked before the first positive call because later calls append
  // to the same listing.
  Run_Flags.Cry = -2;
  Echo_Global_Search_Settings();
  Run_Flags.Cry = -3;
  Echo_Global_Search_Settings();
  EXPECT_TRUE(listing_of(dir).empty());
  Run_Flags.Cry = 3;
  Echo_Global_Search_Settings();
  const std::vector<std::string> expected = {
      "",
      "  => SIMULATED ANNELING PARAMETERS",
      "",
      "  => The Initial temperature for SA is    :  2.50000",
      "  => The annealing parameter        is    :    0.900",
      "  => The minimun accepted conf.(%)  is    :  0.50000",
      "  => The maximum number of temperatures is:       80",
      "  => The initial configuration is selected at random",
      "  => A number of     300 cycles/temperature will be performed on  120 observations",
      "  => A number of      12 thermalization cycles will be performed before taking averages",
      "     The best   3 solutions will be printed",
      "  => Swaping of coordinates are allowed in this SAn run",
      " => Coefficients allowed to switch Real/Imaginary:       4",
      "       7       9",
      "     The scale factor is fixed (or in the parameter set)",
      "     The Corana Algorithm is selected (variable steps)"};
  std::vector<std::string> lines = listing_of(dir);
  // Trailing blanks are dropped so that only the visible text is compared. On a line of blanks
  // find_last_not_of returns npos, npos + 1 wraps to 0, and the whole line is erased to an empty
  // string.
  for (std::string& l : lines) l.erase(l.find_last_not_of(' ') + 1);
  EXPECT_EQ(lines, expected);
  Run_Flags.Cry = 2;
  s.Nscalef = 1;
  Echo_Global_Search_Settings();
  lines = listing_of(dir);
  // This block follows the annealing one in the same listing, so its four lines are taken from the
  // end. Here Nscalef is 1, which changes the scale-factor line from fixed to calculated
  // automatically.
  const std::vector<std::string> monte_carlo(lines.end() - 4, lines.end());
  EXPECT_EQ(monte_carlo, (std::vector<std::string>{
                             "", "  => A number of     300 random configurations will be tested on  120 observations",
                             "     The best   3 solutions will be printed",
                             "     The scale factor will be calculated automatically"}));
}

// A rigid-body phase: groups C1..C6 (coordinates of type 0) and N1..N4
// (type 2), and O1 outside any group; every angle 90 and P10, P11 45.
void rigid_body_phase() {
  at1(Phase_Flags, 1).Jbt = 4;
  at1(Phase_Flags, 1).Nat = 11;
  Atom_Parameters_Type& A = Atom_Parameters;
  const std::vector<std::string> labels = {"C1", "C2", "C3", "C4", "C5", "C6", "N1", "N2", "N3", "N4", "O1"};
  for (int a = 1; a <= 11; ++a) {
    const std::string& label = at1(labels, a);
    at1(A.Atom_Label, a) = label;
    at1(A.Atom_Type, a) = label.substr(0, 1);
    // Vek numbers the group, with 0 for an atom outside any group, and Mag holds the type of its
    // coordinates. Both are derived from the first letter of the label.
    at1(A.Vek, a) = label[0] == 'C' ? 1 : label[0] == 'N' ? 2 : 0;
    at1(A.Mag, a) = label[0] == 'N' ? 2 : 0;
    // Each slot gets a tenth of its own number, so a column printed from the wrong slot is visible
    // in the listing: slot 12 must appear as 1.20000. The angles and slot 5 are overwritten
    // afterwards.
    for (int slot = 1; slot <= 16; ++slot) A.Atom_Value(a, slot) = 0.1f * static_cast<float>(slot);
    for (int slot : {7, 8, 15}) A.Atom_Value(a, slot) = 90.0f;
    A.Atom_Value(a, 10) = A.Atom_Value(a, 11) = 45.0f;
    A.Atom_Value(a, 5) = 1.0f;
  }
}

// The limits of a search on a group's angle (parameter 20, THETA of C1)
// turn into radians with it, whatever name the user gave its line; those on
// the group's origin (parameter 21, X0 of C1) stay, even under a name of an
// angle. An annealing (Cry 3 of either sign) and a Monte Carlo search (Cry
// 2) alike.
TEST(SetupRigidBody, AnglesOfEachGroupTurnIntoRadiansOnce) {
  for (int cry : {3, -3, 2, 0}) {
    Engine_Test_State state;
    Scratch_Directory dir;
    Setup_Test_Run run(1, 1);
    rigid_body_phase();
    Run_Flags.Cry = cry;
    // These numbers link the parameters to slots 7 and 12 of the first carbon atom. The conversion
    // has to follow this link, since the names given below deliberately say nothing reliable about
    // it.
    Atom_Parameters.Atom_Number(1, 7) = 20;
    Atom_Parameters.Atom_Number(1, 12) = 21;
    limit(1, 20, 0.0f, 180.0f, 5.0f);
    Parameter_Vector.NAMPAR(20) = "THETA";
    limit(2, 21, 0.0f, 1.0f, 0.1f);
    Parameter_Vector.NAMPAR(21) = "ThRGB_X0";
    List_Rigid_Body_Atoms(1);
    const Atom_Parameters_Type& A = Atom_Parameters;
    const float right = static_cast<float>(pi / 2), quarter = static_cast<float>(pi / 4);
    for (int a = 1; a <= 11; ++a) {
      const std::string& label = at1(A.Atom_Label, a);
      // Slots 7, 8 and 15 are turned only for the first atom of a group, C1 and N1; the others
      // keep 90. O1 also has the number one in its label but belongs to no group, so it must stay
      // in degrees.
      const bool first = label == "C1" || label == "N1";
      for (int slot : {7, 8, 15}) EXPECT_FLOAT_EQ(A.Atom_Value(a, slot), first ? right : 90.0f) << label << slot;
      // Slot 10 turns into radians for every grouped atom, slot 11 only for the carbon group,
      // whose coordinates are of type 0. For N2, for example, slot 10 becomes 0.7854 while slot 11
      // remains 45.
      EXPECT_FLOAT_EQ(A.Atom_Value(a, 10), label[0] == 'O' ? 45.0f : quarter) << label;
      EXPECT_FLOAT_EQ(A.Atom_Value(a, 11), label[0] == 'C' ? quarter : 45.0f) << label;
      EXPECT_EQ(at1(A.Mult, a), 1) << label;
    }
    // With Cry 0 the atom values are still converted, but the limits and steps stay in degrees. In
    // a search, 180 becomes pi and the step 5 becomes 0.0873.
    const bool annealing = std::abs(cry) == 3 || std::abs(cry) == 2;
    EXPECT_FLOAT_EQ(Parameter_Vector.VLIM2(20), annealing ? static_cast<float>(pi) : 180.0f) << cry;
    EXPECT_FLOAT_EQ(Parameter_Vector.DVX(1), annealing ? static_cast<float>(5 * pi / 180) : 5.0f) << cry;
    EXPECT_FLOAT_EQ(Parameter_Vector.VLIM2(21), 1.0f) << cry;
    const std::vector<std::string> lines = listing_of(dir);
    // One warning is expected for two limited parameters: the angle is reported, the origin is
    // not, in spite of its name.
    EXPECT_EQ(count_prefix(lines, "               WARNING! (Angular parameters changed internally to radians: "),
              annealing ? 1u : 0u)
        << cry;
    if (annealing) {
      EXPECT_TRUE(has_line(lines, "               Limits and step for Simulated Annealing: THETA    0.0000    3.1416    0.0873"));
    }
    // The rows of a grouped atom and of O1, outside any group.
    const std::string first_six = std::string(12, ' ') + "   0.10000   0.20000   0.30000   0.40000   1.00000   0.60000";
    // The listing shows the angles in degrees for grouped atoms too, although the stored values
    // may be radians by now. Grouped atoms print them with three decimals and O1 with five, which
    // tells the two kinds of row apart here and in the P9 rows.
    EXPECT_TRUE(has_line(lines, " C2     C   " + first_six + "    90.000    90.000    0    1"));
    EXPECT_TRUE(has_line(lines, " O1     O   " + first_six + "  90.00000  90.00000    0    1"));
    EXPECT_TRUE(has_line(lines, "                  P9-->    0.90000  45.00000  45.00000   1.20000   1.30000   1.40000  90.00000   1.60000"));
    EXPECT_TRUE(has_line(lines, "                  P9-->    0.90000    45.000    45.000   1.20000   1.30000   1.40000    90.000     1.600"));
    EXPECT_TRUE(has_line(lines, " Atom    Ntyp                  P1        P2        P3        P4        P5        P6        P7        P8     Spc   Mult "));
  }
}

TEST(SetupRigidBody, FirstAtomOfAGroupByItsLabel) {
  struct Case {
    const char* label;
    bool one;
  };
  // The digits after the letters must read as exactly one up to the end of the label: C01 counts
  // because of its value, C10 and O11 are ten and eleven, C1a has a letter behind the digit, and
  // Ca and the empty label have no number.
  for (const Case& c : {Case{"C1", true}, Case{"Fe1", true}, Case{"C1a", false}, Case{"C10", false},
                        Case{"C01", true}, Case{"Ca", false}, Case{"N2", false}, Case{"", false}, Case{"O11", false}})
    EXPECT_EQ(Label_Number_Is_One(c.label), c.one) << c.label;
}

TEST(SetupConstraints, VectorsEquivalentToTheirOppositesInACompletedList) {
  for (const char* mark : {"Y", "N"}) {
    Engine_Test_State state;
    Scratch_Directory dir;
    Setup_Test_Run run(1, 1);
    Phase_Flags_Type& f = at1(Phase_Flags, 1);
    Phase_Block_Type& b = at1(Phase_Blocks, 1);
    f.Nvk_Minus = mark;
    // A vector equals its opposite when twice the vector is a reciprocal lattice vector. Twice (0,
    // 0, 1/2) is (0, 0, 1), which is one; twice (1/4, 0, 0) is (1/2, 0, 0), which is not.
    b.K_Vector = {{0.0f, 0.0f, 0.5f}, {0.25f, 0.0f, 0.0f}};
    b.K_Vector_Code = {{0.0f, 0.0f, 21.0f}, {0.0f, 0.0f, 0.0f}};
    if (std::string(mark) == "Y") {
      // The completed list holds the opposites in its second half in the same order, so vector k
      // has its partner at k + 2, with the codes negated along with the components.
      b.K_Vector.push_back({0.0f, 0.0f, -0.5f});
      b.K_Vector.push_back({-0.25f, 0.0f, 0.0f});
      b.K_Vector_Code.push_back({0.0f, 0.0f, -21.0f});
      b.K_Vector_Code.push_back({0.0f, 0.0f, 0.0f});
    }
    // The count has to match the list, 4 when completed and 2 otherwise, because the echo and the
    // loop below run up to it.
    f.Nvk = static_cast<int>(b.K_Vector.size());
    Echo_Propagation_Vectors_And_Constraints(1);
    const std::vector<std::string> lines = listing_of(dir);
    const bool completed = f.Nvk == 4;
    std::vector<int> equivalent;
    for (int k = 1; k <= f.Nvk; ++k) equivalent.push_back(Vector_Equivalent_To_Opposite(1, k) ? 1 : 0);
    // Equivalence is reported for both members of a pair, vectors 1 and 3, whereas the listing
    // marks only the later one as not used. Without the opposites nothing is marked, though vector
    // 1 is still equivalent.
    EXPECT_EQ(equivalent, completed ? std::vector<int>({1, 0, 1, 0}) : std::vector<int>({1, 0}));
    EXPECT_EQ(count_prefix(lines, " => Vector [K]: "), static_cast<std::size_t>(f.Nvk));
    std::size_t not_used = 0;
    for (const std::string& l : lines)
      if (l.find(" -> Not used (eq. to a previous k-vector)") != std::string::npos) ++not_used;
    EXPECT_EQ(not_used, completed ? 1u : 0u);
    if (completed) {
      EXPECT_TRUE(has_line(lines, " => Vector [K]:   3  0.0000  0.0000 -0.5000 -> Not used (eq. to a previous k-vector)"));
      EXPECT_TRUE(has_line(lines, " => Number of propagation vectors [K]+[-K] =   4 -> The effective number may be lower if some Ks are equivalent to -K"));
    } else {
      EXPECT_TRUE(has_line(lines, " => Number of propagation vectors [K] =   2"));
      EXPECT_TRUE(has_line(lines, " => Vector [K]:   1  0.0000  0.0000  0.5000"));
    }
    EXPECT_TRUE(has_line(lines, "          Code:   1    0.00    0.00   21.00"));
  }
}

TEST(SetupConstraints, OperationsOfDistanceAngleAndMomentRestraints) {
  Engine_Test_State state;
  Scratch_Directory dir;
  Setup_Test_Run run(1, 1);
  Phase_Flags_Type& f = at1(Phase_Flags, 1);
  Soft_Restraints_Type& r = at1(Soft_Restraints, 1);
  Distance_Restraint_Type d;
  d.Label = {"Fe1", "O2"};
  // A negative code takes the inverted partner of an operation. Here -3 is listed as number 27,
  // which is 3 + 24, and the translation is echoed beside it.
  d.Code = -3;
  d.Translation = {0.5f, 0.0f, -1.0f};
  d.Distance = 2.01f;
  d.Sigma = 0.01f;
  r.Distances = {d};
  Angle_Restraint_Type a;
  a.Label = {"O1", "Fe1", "O2"};
  // Codes beyond 24 in size select the hexagonal operations after 24 is taken off: 27 gives number
  // 3. For -25 the remainder is 1, and the inversion adds 12, so number 13 is listed, at index 12
  // of the zero-based table.
  a.Code = {27, -25};
  a.Angle = 109.5f;
  a.Sigma = 0.5f;
  r.Angles = {a};
  Moment_Restraint_Type m;
  m.Label = "Fe";
  m.Moment = 4.5f;
  m.Sigma = 0.1f;
  // Two identical restraints make the repeated line predictable, so the blank line after each one
  // can be checked by position.
  r.Moments = {m, m};
  f.Dis = 1;
  f.Ang = 1;
  f.Mom = 2;
  Echo_Propagation_Vectors_And_Constraints(1);
  const std::vector<std::string> lines = listing_of(dir);
  EXPECT_TRUE(has_line(lines, "    Distance between Fe1  and O2   is   2.01000 with standard error:   0.01000"));
  EXPECT_TRUE(has_line(lines, "     (27)     ( x,-y, z) + {  0.5000  0.0000 -1.0000}"));
  EXPECT_TRUE(has_line(lines, "     ( 3) (-x+y,-x  , z) + {  0.0000  0.0000  0.0000}"));
  EXPECT_TRUE(has_line(lines, "     (13) " + std::string(cs::xyz_hex[12]) + " + {  0.0000  0.0000  0.0000}"));
  EXPECT_TRUE(has_line(lines, "    Angle between atoms O1  , Fe1  and O2   is 109.50000 with standard error:   0.50000"));
  // The summary is read back from disk while its unit is still open, so buffered lines must be
  // written out first.
  fio::flush_unit(8);
  const std::vector<std::string> summary = file_lines(dir.path() / "x.sum");
  for (const std::vector<std::string>* file : {&lines, &summary}) {
    const auto at = std::find(file->begin(), file->end(), "    Moment of Fe is    4.500 with standard error:  0.10000");
    ASSERT_NE(at, file->end());
    // The three lines after the match are dereferenced next, so their presence is asserted first;
    // a short file then fails the test instead of reading past the end.
    ASSERT_LT(at + 3, file->end());
    EXPECT_EQ(*(at + 1), "");
    EXPECT_EQ(*(at + 2), *at);
    EXPECT_EQ(*(at + 3), "");
  }
  // The summary leaves out the operations and points to the listing instead, once for the distance
  // and once for the angle; moments have no operation to point to.
  EXPECT_EQ(count_prefix(summary, "    (See output file *.OUT for symmetry details)"), 2u);
  EXPECT_FALSE(has_text(summary, "ITnum"));
}

TEST(SetupConstraints, AnOperatorCodeWithoutAnOperationStops) {
  // These lie just outside the accepted codes: 49 - 24 = 25 exceeds the 24 hexagonal operations,
  // and for -37 the sum 37 - 24 + 12 is 25 as well. Code 0 names no operation at all.
  for (int code : {49, -37, 0}) {
    Engine_Test_State state;
    Scratch_Directory dir;
    Setup_Test_Run run(1, 1);
    Distance_Restraint_Type d;
    d.Label = {"Fe1", "O2"};
    d.Code = code;
    // Both restraints carry the bad code, and the message must name number 1: the echo stops at
    // the first one it meets.
    at1(Soft_Restraints, 1).Distances = {d, d};
    at1(Phase_Flags, 1).Dis = 2;
    EXPECT_THROW(Echo_Propagation_Vectors_And_Constraints(1), Program_Stop) << code;
    ASSERT_FALSE(Recorded_Messages.boxes.empty());
    const std::string& text = Recorded_Messages.boxes.back().text;
    EXPECT_NE(text.find(fio::fmt("(I6)", code)), std::string::npos) << text;
    EXPECT_NE(text.find("distance constraint no.   1 of phase  1"), std::string::npos) << text;
  }
}

}  // namespace
