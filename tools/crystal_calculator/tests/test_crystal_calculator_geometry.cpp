// The Geometry menu: the current cell entered, refused or taken from a
// structure; zone axes, changes of basis, directions and their angles, Euler
// frames and the planes at a zone axis, checked against metric formulas of
// our own.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>

#include "crystal_calculator_testing.h"

namespace {

using namespace crystal_calculator_testing;
namespace cc = crystal_calculator;
namespace cm = tlvr::crystal_metrics;
namespace fio = tlvr::fortran_io;
using tool_tests::Scratch_Directory;

// Kept as a std::string so that it can be handed to shows like the other expected lines.
const std::string no_cell(cc::no_cell_text);

// The text holds the line whole, or at the end of a line that a prompt
// began.
bool shows(const std::string& text, const std::string& line) {
  // The first test covers a line at the very start of the text, the second a line between two
  // newlines, the third a line that follows a prompt ending in a colon and a blank, because the
  // answer typed there adds no newline to the output. In all three the closing newline is
  // required, so a line that merely begins with the wanted text does not count.
  return text.rfind(line + "\n", 0) == 0 || text.find("\n" + line + "\n") != std::string::npos ||
         text.find(": " + line + "\n") != std::string::npos;
}

using Params = std::array<double, 6>;  // a, b, c, alpha, beta, gamma

constexpr double pi = 3.14159265358979323846;
double rad(double deg) { return deg * pi / 180.0; }

// Sets the current cell as the cell submenu would.
void set_cell(const Params& p, char frame = 'a') {
  // The frame goes to two places: the menu's current choice and, as a one-letter string, the cell
  // calculation itself. Both must agree, as they do after an entry through the menu.
  cc::Cartesian_Choice = frame;
  // Clears the error state first, so that the assertion below speaks of this cell and not of one
  // refused earlier.
  cm::init_err_crys();
  cm::set_crystal_cell({float(p[0]), float(p[1]), float(p[2])}, {float(p[3]), float(p[4]), float(p[5])},
                       cc::Geometry_Cell, std::string(1, frame));
  // A fatal assertion leaves this helper but not the test that called it. That test would go on
  // with the cell not marked as given.
  ASSERT_FALSE(cm::crys_error);
  cc::Geometry_Cell_Given = true;
}

// The current cell, its flag and the frame choice are globals that outlive a test. Tests that
// depend on them therefore begin with set_cell or forget_cell and do not rely on what an earlier
// one left.
void forget_cell() {
  cc::Geometry_Cell = {};
  cc::Geometry_Cell_Given = false;
  cc::Cartesian_Choice = ' ';
}

// The direct metric tensor of the parameters, in double precision.
std::array<std::array<double, 3>, 3> metric(const Params& p) {
  // Element (i, j) is the scalar product of axes i and j, so alpha stands with b and c, beta with
  // a and c, gamma with a and b. A cubic cell of edge 4 gives 16 on the diagonal and, up to
  // rounding, 0 elsewhere.
  const double ca = std::cos(rad(p[3])), cb = std::cos(rad(p[4])), cg = std::cos(rad(p[5]));
  return {{{p[0] * p[0], p[0] * p[1] * cg, p[0] * p[2] * cb},
           {p[0] * p[1] * cg, p[1] * p[1], p[1] * p[2] * ca},
           {p[0] * p[2] * cb, p[1] * p[2] * ca, p[2] * p[2]}}};
}

double product(const std::array<std::array<double, 3>, 3>& g, const std::array<double, 3>& u,
               const std::array<double, 3>& v) {
  // Sums u G v over all nine elements. With u equal to v this is the squared length: in the cell
  // 3, 4, 5 with right angles, (-1, 1, 0) gives 9 + 16 = 25, a length of 5.
  double s = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) s += u[i] * g[i][j] * v[j];
  return s;
}

// The angle of two direct directions by the metric formula.
double direct_angle(const Params& p, const std::array<double, 3>& u, const std::array<double, 3>& v) {
  const auto g = metric(p);
  // Neither vector may have zero length, or the quotient is 0/0. In a cubic cell of edge 5, (1 0
  // 0) and (1 1 0) give 25 / sqrt(25 * 50) = 0.7071, which is 45 degrees.
  return std::acos(product(g, u, v) / std::sqrt(product(g, u, u) * product(g, v, v))) * 180.0 / pi;
}

// The first angle of the line beginning with the prefix, read from the
// columns after the prefix.
double number_after(const std::string& text, const std::string& prefix) {
  // The conversion skips leading blanks and stops at the first character that is no part of a
  // number, so the words after the angle do no harm. The prefix must match from the first column
  // on.
  for (const std::string& l : tool_tests::lines_of(text))
    if (l.rfind(prefix, 0) == 0) return std::stod(l.substr(prefix.size()));
  // Records the failure without ending the test. The -1 returned next lies outside 0 to 180, so a
  // comparison with an expected angle fails too.
  ADD_FAILURE() << "no line " << prefix << " in\n" << text;
  return -1.0;
}

// ------------------------------------------------------------------ cell

TEST(GeometryCell, EntriesStoreTheFrameAndTheCellOrKeepThePreviousOne) {
  // One pass through the cell entry: the two answers typed, then the frame, the edge and the
  // message expected from them.
  struct Case {
    std::string frame_answer;
    std::string cell_line;
    char choice;
    float a;              // the current cell's a afterwards
    std::string message;  // a line written, "" for none
  };
  // An unknown or empty frame answer ends as 'C'. The fourth case shows that the frame is stored
  // even when the cell line is refused: the choice moves from 'a' to 'C' while the edge stays 3.
  // For 170, 170, 170 the squared volume factor 1 - 3c^2 + 2c^3 with c = -0.985 is about -3.8, so
  // no such cell exists although each angle is below 180.
  const Case cases[] = {
      {"a", "5 5 5 0 0 0", 'a', 5.0f, ""},
      {"x", "5,6,7,90,90,90", 'C', 5.0f, ""},
      {"", "7 7 7 90 90 120", 'C', 7.0f, ""},
      {"C", "5 5 5 90 90", 'C', 3.0f, " -> Error in the unit cell parameters ... retry!"},
      {"a", "5 5 5 200 200 200", 'a', 3.0f, " Bad cell parameters"},
      {"a", "5 5 5 170 170 170", 'a', 3.0f, " Bad cell parameters"},  // angles that enclose no volume
  };
  for (const Case& c : cases) {
    // Set anew for each case. The edge 3 is used by none of the typed cells, so finding it
    // afterwards proves that the previous cell was kept.
    set_cell({3, 3, 3, 90, 90, 90});
    const std::string out = run_dialogue(cc::Cell_Menu, {"1", c.frame_answer, c.cell_line, "", "0"});
    EXPECT_EQ(cc::Cartesian_Choice, c.choice) << c.cell_line;
    EXPECT_TRUE(cc::Geometry_Cell_Given);
    EXPECT_FLOAT_EQ(cc::Geometry_Cell.Lengths[0], c.a) << c.cell_line;
    if (!c.message.empty()) {
      EXPECT_TRUE(out.find(c.message + "\n") != std::string::npos) << out;
    }
  }
  // Angles below 1e-5 are right angles; the frame "a" puts x along a.
  set_cell({3, 3, 3, 90, 90, 90});
  run_dialogue(cc::Cell_Menu, {"1", "a", "5 5 5 0 0 0", "", "0"});
  // The typed angle was 0, so reading 90 here shows that the replaced value is stored in the cell
  // and not just used in the calculation.
  EXPECT_FLOAT_EQ(cc::Geometry_Cell.Angles[1], 90.0f);
  EXPECT_EQ(cc::Geometry_Cell.Cart_Frame, 'a');
  EXPECT_NEAR(cc::Geometry_Cell.Cr_Orth_cel[0][0], 5.0f, 1e-5f);
}

TEST(GeometryCell, BlankCellLineLeavesAtOnceAndShowingNeedsACell) {
  forget_cell();
  // The frame is answered before the cell line is left blank, so the choice is stored although no
  // cell is. The final "2" shows that the menu has closed: in an open menu it would bring the
  // message and the pause seen in the second dialogue below.
  const std::string blank = run_dialogue(cc::Cell_Menu, {"1", "a", "", "2"});
  EXPECT_EQ(pauses(blank), 0) << blank;
  EXPECT_FALSE(cc::Geometry_Cell_Given);
  EXPECT_EQ(cc::Cartesian_Choice, 'a');
  const std::string none = run_dialogue(cc::Cell_Menu, {"2", "", " 1"});
  EXPECT_TRUE(shows(none, " -> You have to provide first the cell parameters!")) << none;
  EXPECT_EQ(pauses(none), 1);
}

TEST(GeometryMenu, TakesTheLoadedStructuresCellUnlessOneWasGiven) {
  Scratch_Directory dir("cc_geometry_cell");
  std::filesystem::copy_file(fixture("rocksalt.qzf"), dir / "salt.qzf");
  // The answers load the structure first, then go through the Geometry menu to the cell submenu
  // and show the cell. No cell is typed, so the edge 5.6402 can come from the structure alone.
  const auto loaded = run_calculator({"3", "2", "salt.qzf", "", "0", "5", "1", "2", "", "0", "0", "0"}, dir.path);
  EXPECT_EQ(loaded.status, 0);
  EXPECT_NE(loaded.output.find(" => Direct cell parameters:"), std::string::npos) << loaded.output;
  EXPECT_NE(loaded.output.find("5.6402"), std::string::npos);
  // A cell given first stays when a structure is loaded later.
  const auto kept = run_calculator({"5", "1", "1", "a", "4 4 4 90 90 90", "", "0", "0", "3", "2", "salt.qzf", "", "0",
                                    "5", "1", "2", "", "0", "0", "0"},
                                   dir.path);
  // Looks from the last cell listing onward, so that anything printed while the structure was
  // being loaded cannot disturb the check.
  const std::size_t shown = kept.output.rfind(" => Direct cell parameters:");
  // Must hold before the search below: a search starting at npos finds nothing, and the last check
  // would pass without testing anything.
  ASSERT_NE(shown, std::string::npos);
  EXPECT_EQ(kept.output.find("5.6402", shown), std::string::npos);
}

TEST(GeometryMenu, AnswersThatNameNoOptionRedrawTheMenu) {
  Scratch_Directory dir("cc_geometry_menu");
  // The two planes after " 2" reach the zone axis option, so a blank before the digit does not
  // keep an option from being chosen, while "01" is not taken for option 1.
  const auto run = run_calculator({"5", "13", "x", "01", " 2", "1 0 0", "0 1 0", "", "", "  ", "0"}, dir.path);
  EXPECT_EQ(count_lines(run.output, "       Geometrical Calculations Menu "), 5) << run.output;
  EXPECT_TRUE(shows(run.output, fio::fmt("(6X,3I4,6X,3I4,6X,3I4)", std::array{1, 0, 0}, std::array{0, 1, 0},
                                            std::array{0, 0, 1})))
      << run.output;
}

// ------------------------------------------------------------- zone axis

TEST(ZoneAxis, IsTheUnreducedCrossProductOfThePlanes) {
  struct Case {
    std::array<int, 3> h1, h2, axis;
  };
  // The order of the planes sets the sign, as the first two cases show. (1 1 0) x (1 -1 0) gives 1
  // * (-1) - 1 * 1 = -2 as its last index, and the common factor 2 stays. Parallel planes give [0
  // 0 0], which is shown as a result and not refused.
  const Case cases[] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
                        {{1, 1, 0}, {1, -1, 0}, {0, 0, -2}},
                        {{1, 1, 1}, {2, 2, 2}, {0, 0, 0}},
                        {{1, 2, 3}, {-2, 0, 1}, {2, -7, 4}}};
  forget_cell();  // needs no cell
  for (const Case& c : cases) {
    // The axis lies in both planes.
    int d1 = 0, d2 = 0;
    // Checks the table itself before the program is asked: an axis lies in a plane when the
    // products of their indices sum to zero. The sums are in integers, so they are compared
    // exactly.
    for (int i = 0; i < 3; ++i) {
      d1 += c.axis[i] * c.h1[i];
      d2 += c.axis[i] * c.h2[i];
    }
    EXPECT_EQ(d1, 0);
    EXPECT_EQ(d2, 0);
    const std::string out = run_dialogue(cc::Zone_Axis_Of_Two_Planes,
                                         {fio::fmt("(3I4)", c.h1), fio::fmt("(3I4)", c.h2), "", ""});
    EXPECT_TRUE(shows(out, fio::fmt("(6X,3I4,6X,3I4,6X,3I4)", c.h1, c.h2, c.axis))) << out;
  }
  // Three answers are refused: "1 0" has too few numbers, "x" is no number, and 2147483647 is the
  // largest 32-bit int, which can be read but would overflow in the products of the cross product.
  // "1,0,0" passes, so commas separate as well as blanks, and the errors after it concern the
  // second plane.
  const std::string bad =
      run_dialogue(cc::Zone_Axis_Of_Two_Planes, {"1 0", "", "1,0,0", "x", "", "2147483647 1 1", "", ""});
  EXPECT_EQ(occurrences(bad, " -> Error in the indices ... retry!\n"), 3) << bad;
}

// ---------------------------------------------------------- basis change

TEST(BasisChange, RowsAreTheNewAxesAndTheCurrentCellStays) {
  set_cell({4, 4, 4, 90, 90, 90});
  // Three transformations in one dialogue, each followed by an empty answer. The second is in
  // capitals and comes back in small letters. The third names a twice, so two rows of its matrix
  // are equal and its determinant is zero.
  const std::string out = run_dialogue(cc::Basis_Change_Cell, {"2a+b,c,-b", "", "A,B,C", "", "a,b,a", "", ""});
  // Each row holds the coefficients of one new axis along a, b and c: 2a+b gives 2 1 0, c gives 0
  // 0 1, -b gives 0 -1 0. The fourth row belongs to the identity typed as A,B,C.
  for (const char* row : {"           2.00000  1.00000  0.00000", "           0.00000  0.00000  1.00000",
                          "           0.00000 -1.00000  0.00000", "           1.00000  0.00000  0.00000"})
    EXPECT_TRUE(shows(out, row)) << row << "\n" << out;
  EXPECT_TRUE(shows(out, " => Matrix corresponding to trasformation: 2a+b,c,-b"));
  EXPECT_TRUE(shows(out, " => Matrix corresponding to trasformation: a,b,c"));
  // a' = 2a + b has length 4 sqrt 5; beta' = angle(2a + b, -b).
  const Params cubic{4, 4, 4, 90, 90, 90};
  // The length is 4 * 2.23607 = 8.9443. The angle checked next has the cosine -1 / sqrt 5, which
  // is 116.565 degrees.
  EXPECT_NE(out.find(fio::fmt("(F13.4)", float(4.0 * std::sqrt(5.0)))), std::string::npos) << out;
  EXPECT_NE(out.find(fio::fmt("(F13.3)", float(direct_angle(cubic, {2, 1, 0}, {0, -1, 0})))), std::string::npos);
  EXPECT_TRUE(shows(out, " => The transformation matrix is singular: no new cell ... retry!"));
  // Two and not three: the singular matrix ends before any new cell is worked out.
  EXPECT_EQ(occurrences(out, " => New metric information <="), 2);
  // The new axis is 8.9443 long, so a result written back into the current cell would show here.
  EXPECT_FLOAT_EQ(cc::Geometry_Cell.Lengths[0], 4.0f);

  forget_cell();
  // The answer supplied is not used: without a cell the option returns before its first prompt,
  // which the second check confirms.
  const std::string none = run_dialogue(cc::Basis_Change_Cell, {"a,b,c"});
  EXPECT_TRUE(shows(none, no_cell));
  EXPECT_EQ(none.find(" => Enter the transformation"), std::string::npos);
}

// ------------------------------------------------------------ directions

TEST(Directions, UnitVectorsInTheOtherSpaceOfAnOrthorhombicCell) {
  set_cell({2, 3, 4, 90, 90, 90});
  // The edge a is 2 long, so the unit vector along it is 0.5 a. The reciprocal axis a* has length
  // 1/2, with no factor 2 pi, so the same direction needs 2 a* for unit length. Right angles keep
  // a and a* parallel, which is why the other components are zero.
  const std::string direct = run_dialogue(cc::Direct_To_Reciprocal_Direction, {"1 0 0", ""});
  EXPECT_TRUE(shows(direct, "                        [uvw] : [   1.0000   0.0000   0.0000]  -> Unit vector: [   "
                               "0.5000   0.0000   0.0000]"))
      << direct;
  EXPECT_TRUE(shows(direct, "   Cartesian Unit vector[uvw]c: [   1.0000   0.0000   0.0000]"));
  EXPECT_TRUE(shows(direct, "  Reciprocal Unit vector[hkl]*: [   2.0000   0.0000   0.0000]*"));
  // The same numbers the other way round: a* is 1/2 long, so its unit vector is 2 a*, and in
  // direct space that is 0.5 a.
  const std::string reciprocal = run_dialogue(cc::Reciprocal_To_Direct_Direction, {"1 0 0", ""});
  EXPECT_TRUE(shows(reciprocal, "                        [hkl]*: [   1.0000   0.0000   0.0000]  -> Unit vector: [   "
                                   "2.0000   0.0000   0.0000]"))
      << reciprocal;
  EXPECT_TRUE(shows(reciprocal, "   Cartesian Unit vector[hkl]c: [   1.0000   0.0000   0.0000]"));
  EXPECT_TRUE(shows(reciprocal, "      Direct Unit vector[uvw] : [   0.5000   0.0000   0.0000]"));
}

TEST(Directions, AnglesAgreeWithTheMetricFormula) {
  struct Case {
    // The angle options take no arguments and work on the current cell, so one table can hold all
    // three kinds and the loop need only set the cell first.
    void (*option)();
    Params cell;
    std::string first, second;
    double angle;
  };
  const Params cubic{5, 5, 5, 90, 90, 90};
  const Params hexagonal{3, 3, 5, 90, 90, 120};
  const Params triclinic{4, 5, 6, 80, 95, 105};
  // Besides general directions the table holds the ends of the range: opposite directions give 180
  // and multiples of one direction give 0, where the cosine is at its limit and rounding matters
  // most. Components may be fractions, as in "1 2 0.5".
  const Case cases[] = {
      {cc::Angle_Two_Direct, cubic, "1 0 0", "1 1 1", direct_angle(cubic, {1, 0, 0}, {1, 1, 1})},
      {cc::Angle_Two_Direct, cubic, "1 0 0", "1 1 0", 45.0},
      {cc::Angle_Two_Direct, cubic, "1 0 0", "-1 0 0", 180.0},
      {cc::Angle_Two_Direct, hexagonal, "1 0 0", "0 1 0", 120.0},
      {cc::Angle_Two_Direct, triclinic, "1 2 0.5", "0,1,-1", direct_angle(triclinic, {1, 2, 0.5}, {0, 1, -1})},
      {cc::Angle_Two_Direct, triclinic, "1 1 1", "2 2 2", 0.0},
      // Reciprocal rows of the hexagonal cell: a* and b* meet at 60 degrees.
      {cc::Angle_Two_Reciprocal, hexagonal, "1 0 0", "0 1 0", 60.0},
      // a* is perpendicular to b and c in any cell.
      {cc::Angle_Reciprocal_Direct, triclinic, "1 0 0", "0 1 0", 90.0},
      {cc::Angle_Reciprocal_Direct, triclinic, "1 0 0", "0 0 1", 90.0},
  };
  for (const Case& c : cases) {
    // The frame here is 'C', while the check after the loop uses 'a'. An angle does not depend on
    // how the Cartesian axes are laid, so the metric formula holds for both.
    set_cell(c.cell, 'C');
    const std::string out = run_dialogue(c.option, {c.first, c.second, "", ""});
    const double angle = number_after(out, "     Angle:");
    EXPECT_NEAR(angle, c.angle, 2e-4) << c.first << " / " << c.second << "\n" << out;
    EXPECT_EQ(pauses(out), 1);
  }
  // The angle has the cosine 1 / sqrt 3. This check fixes the wording and the five decimals of the
  // line, and that the two angles printed add up to 180.
  set_cell(cubic);
  const std::string out = run_dialogue(cc::Angle_Two_Direct, {"1 0 0", "1 1 1", ""});
  EXPECT_TRUE(shows(out, "     Angle:  54.73561 degrees  or  180-Angle: 125.26439")) << out;
}

TEST(Directions, RefusalsAndWaysOut) {
  forget_cell();
  // The cell is asked for before any direction, so the answer is not used and no prompt appears.
  const std::string none = run_dialogue(cc::Angle_Two_Direct, {"1 0 0"});
  EXPECT_TRUE(shows(none, no_cell));
  EXPECT_EQ(none.find(" => Enter"), std::string::npos);

  set_cell({5, 5, 5, 90, 90, 90});
  // Components need not be exactly zero to be refused: 1e-6 of an edge of 5 already counts as no
  // direction.
  const std::string tiny = run_dialogue(cc::Angle_Two_Direct, {"1e-6 0 0", "1 0 0", "", ""});
  EXPECT_TRUE(shows(tiny, " -> One of the directions is [0 0 0] ... retry!")) << tiny;
  const std::string zero = run_dialogue(cc::Direct_To_Reciprocal_Direction, {"0 0 0", ""});
  EXPECT_TRUE(shows(zero, " -> The directions is [0 0 0] ... retry!")) << zero;
  // The first direction is good, so the message comes from reading the second one.
  const std::string bad = run_dialogue(cc::Angle_Reciprocal_Direct, {"1 0 0", "1 x 0", ""});
  EXPECT_TRUE(shows(bad, " -> Error in the indices ... retry!")) << bad;
  // An empty second answer leaves with no result.
  const std::string leave = run_dialogue(cc::Angle_Two_Reciprocal, {"1 0 0", ""});
  EXPECT_EQ(leave.find("     Angle:"), std::string::npos);
  // A result or a refusal is followed by a pause; leaving by an empty answer is not.
  EXPECT_EQ(pauses(leave), 0);
}

// ----------------------------------------------------------------- Euler

TEST(EulerFrame, KnownFramesAndARightHandedOrthonormalTriple) {
  // The three angles in the order euler_frame takes them, and the rows u, v and w expected.
  struct Case {
    float chi, phi, theta;
    std::array<std::array<float, 3>, 3> uvw;
  };
  // With all angles zero the frame is x, y, z. Theta = 90 alone turns the frame about y, so w goes
  // to x and u to -z. Chi = 90 alone turns it about z, so u goes to y and v to -x.
  const Case cases[] = {{0, 0, 0, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
                        {0, 0, 90, {{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}}},
                        {90, 0, 0, {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}}}};
  for (const Case& c : cases) {
    const auto f = cc::euler_frame(c.chi, c.phi, c.theta);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(f[i][j], c.uvw[i][j], 1e-6f);
  }
  // Negative angles and angles above 180 are included, so the frame must hold for them as well as
  // for small positive ones.
  for (const std::array<float, 3> a : {std::array<float, 3>{10, 20, 30}, {-75, 140, 63}, {200, -35, 171}}) {
    const auto f = cc::euler_frame(a[0], a[1], a[2]);
    const auto& u = f[0];
    const auto& v = f[1];
    const auto& w = f[2];
    // The cross product u x v must be w itself. A left-handed triple would give -w, which the
    // scalar product below could not tell apart.
    const std::array<float, 3> uxv = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(uxv[i], w[i], 1e-5f);
    EXPECT_NEAR(u[0] * v[0] + u[1] * v[1] + u[2] * v[2], 0.0f, 1e-6f);
    // Theta is the angle of w from z, Phi its azimuth.
    EXPECT_NEAR(w[2], std::cos(rad(a[2])), 1e-5);
    // For the first triple Phi is 20 and Theta is 30, so the x component of w is 0.9397 * 0.5 =
    // 0.4698.
    EXPECT_NEAR(w[0], std::cos(rad(a[1])) * std::sin(rad(a[2])), 1e-5);
  }
}

TEST(EulerFrame, AnglesOfTheFrameWithTestDirections) {
  set_cell({3, 4, 5, 90, 90, 90}, 'a');
  // The answers are the Euler angles, a direct direction and a reciprocal one, then the way out.
  // Zero angles leave u, v, w on x, y, z. The cell has right angles, so [1 0 0] lies along u and
  // [0 0 1]* along w, which gives the angles 0 and 90 without any calculation.
  const std::string out = run_dialogue(cc::Euler_Cartesian_Frame, {"0 0 0", "1 0 0", "0 0 1", "", ""});
  EXPECT_TRUE(shows(out, " => w =(   0.00000   0.00000   1.00000)")) << out;
  EXPECT_TRUE(shows(out, " => The angles of the direction [   1.00000   0.00000   0.00000] with vectors u,v & w are:"));
  EXPECT_TRUE(shows(out, "    Angle(u,h) =   0.00000 Complementary: 180.00000"));
  EXPECT_TRUE(shows(out, "    Angle(v,h) =  90.00000 Complementary:  90.00000"));
  // The star after the bracket marks the reciprocal direction and is what sets this line apart
  // from the direct one.
  EXPECT_TRUE(shows(out, " => The angles of the direction [   0.00000   0.00000   1.00000]* with vectors u,v & w are:"));
  EXPECT_TRUE(shows(out, "    Angle(w,h) =   0.00000 Complementary: 180.00000"));
  EXPECT_EQ(pauses(out), 1);
  // A damaged vector asks again; a vector of no length is refused.
  const std::string retry = run_dialogue(cc::Euler_Cartesian_Frame, {"0 0", "", "0 0 0", "1 z", "", "0 0 0", "", "1 0 0", ""});
  EXPECT_TRUE(shows(retry, " -> Error in the angles ... retry!")) << retry;
  EXPECT_TRUE(shows(retry, " -> Error in the components ... retry!"));
  EXPECT_TRUE(shows(retry, " -> The directions is [0 0 0] ... retry!"));
  // Of the three direct answers just the last is good, so the angles appear once. The dialogue
  // then ends at the next question, before a reciprocal direction can add a second line.
  EXPECT_EQ(count_lines(retry, "    Angle(u,h) =   0.00000 Complementary: 180.00000"), 1);
  // Without a cell the frame is shown and the test directions refused.
  forget_cell();
  const std::string none = run_dialogue(cc::Euler_Cartesian_Frame, {"0 0 90", "1 0 0"});
  // Theta = 90 turns u to -z, as in the table of known frames, so the frame is worked out without
  // a cell. The directions are refused because their indices refer to cell axes.
  EXPECT_TRUE(shows(none, " => u =(   0.00000   0.00000  -1.00000)")) << none;
  EXPECT_TRUE(shows(none, no_cell));
  EXPECT_EQ(none.find(" => Enter the components"), std::string::npos);
}

// --------------------------------------------------- planes at a zone axis

TEST(PlanesAtZoneAxis, PlanesOfTheZoneInSearchOrderWithinTheInterval) {
  set_cell({4, 4, 4, 90, 90, 90});
  // The answers are the plane, the zone axis, the interval of angles and dmin. An angle listed is
  // 180 minus the angle between the plane normals: for (1 5 0) the normals make 78.690 degrees
  // with cosine 1 / sqrt 26, so 101.310 is shown.
  const std::string out = run_dialogue(cc::Planes_At_Zone_Axis, {"1 0 0", "0 0 1", "0 180", "1", ""});
  const std::vector<std::string> lines = tool_tests::lines_of(out);
  std::vector<std::string> listed;
  for (const std::string& l : lines)
    if (l.rfind("    #", 0) == 0) listed.push_back(l);
  // Ends the test here if fewer than four planes are listed, since the next lines index the first
  // four.
  ASSERT_GE(listed.size(), 4u) << out;
  EXPECT_EQ(listed[0], "    #    1  (hkl):   0   1   0  Angle:   90.000 degrees");
  EXPECT_EQ(listed[1], "    #    2  (hkl):   0  -1   0  Angle:   90.000 degrees");
  // The spacing of (1 5 0) is 4 / sqrt 26 = 0.78, less than the 1 given as dmin, so dmin does not
  // strictly bound the spacing of a listed plane.
  EXPECT_EQ(listed[2], "    #    3  (hkl):   1   5   0  Angle:  101.310 degrees");
  EXPECT_EQ(listed[3], "    #    4  (hkl):   1   4   0  Angle:  104.036 degrees");
  EXPECT_TRUE(shows(out, " => List of planes intersecting (  1  0  0) at the zone axis: [  0  0  1]"));
  // Every plane listed holds the axis and makes the angle of the cubic
  // formula; the given plane and its opposite never appear.
  bool seen_135 = false, seen_168 = false;
  for (const std::string& l : listed) {
    // The indices are cut by column, four characters each from column 18 on, because numbers
    // printed in fixed columns need not have a blank between them. The angle is read in the same
    // way from column 38.
    const int h = std::stoi(l.substr(18, 4)), k = std::stoi(l.substr(22, 4)), m = std::stoi(l.substr(26, 4));
    // With the axis [0 0 1] the zone condition reduces to a third index of zero.
    EXPECT_EQ(m, 0) << l;
    // Within this zone a second index of zero would mean the given plane (1 0 0), its opposite or
    // a multiple of them.
    EXPECT_FALSE(k == 0) << l;
    // For (5 1 0) the normals make acos(5 / sqrt 26) = 11.310 degrees, so 168.690 is expected, the
    // value looked for below.
    const double angle = 180.0 - std::acos(h / std::sqrt(double(h * h + k * k))) * 180.0 / pi;
    EXPECT_NEAR(std::stod(l.substr(38, 9)), angle, 1e-3) << l;
    seen_135 = seen_135 || (l.find("(hkl):   1   1   0  Angle:  135.000") != std::string::npos);
    seen_168 = seen_168 || (l.find("(hkl):   5   1   0  Angle:  168.690") != std::string::npos);
  }
  EXPECT_TRUE(seen_135 && seen_168) << out;
  // The mirror image of (1 1 0) across the given plane makes the same angle and is listed as a
  // plane of its own.
  EXPECT_NE(out.find("(hkl):   1  -1   0  Angle:  135.000"), std::string::npos);
}

TEST(PlanesAtZoneAxis, EmptyIntervalsAndRefusedAnswers) {
  set_cell({4, 4, 4, 90, 90, 90});
  // The ends are not exchanged when the first is the larger. The question is accepted and the
  // heading is written, but no plane can lie in the interval.
  const std::string reversed = run_dialogue(cc::Planes_At_Zone_Axis, {"1 0 0", "0 0 1", "120 100", "1", ""});
  EXPECT_TRUE(shows(reversed, " => List of planes intersecting (  1  0  0) at the zone axis: [  0  0  1]"));
  EXPECT_EQ(reversed.find("    #"), std::string::npos) << reversed;
  // Both ends of the interval are included.
  const std::string exact = run_dialogue(cc::Planes_At_Zone_Axis, {"1 0 0", "0 0 1", "135 135", "1", ""});
  // The two are (1 1 0) and (1 -1 0). Multiples such as (2 2 0) make the same angle, so the count
  // also shows that they are not listed.
  EXPECT_EQ(count_lines_starting(exact, "    #"), 2) << exact;

  struct Case {
    std::vector<std::string> answers;
    std::string message;
  };
  // Each dialogue stops at its first refused answer. A dmin of 1e-30 is positive, yet an edge of 4
  // divided by it gives 4e30, far beyond the range of an int index. The interval needs two
  // numbers, and an axis of [0 0 0] is refused when it is read.
  const Case cases[] = {{{"1 0 0", "0 0 1", "0 180", "0", ""}, " -> Error in dmin ... retry!"},
                        {{"1 0 0", "0 0 1", "0 180", "-2", ""}, " -> Error in dmin ... retry!"},
                        {{"1 0 0", "0 0 1", "0 180", "1e-30", ""}, " -> Error in dmin ... retry!"},
                        {{"1 0 0", "0 0 0", ""}, " -> Error in the indices ... retry!"},
                        {{"2147483647 -2147483648 1", "0 0 1", ""}, " -> Error in the indices ... retry!"},
                        {{"1 0 0", "0 0 1", "0", ""}, " -> Error in ang1-ang2 ... retry!"},
                        {{"h k l", ""}, " -> Error in the indices ... retry!"}};
  for (const Case& c : cases) {
    const std::string out = run_dialogue(cc::Planes_At_Zone_Axis, c.answers);
    EXPECT_TRUE(shows(out, c.message)) << out;
    EXPECT_EQ(out.find(" => List of planes"), std::string::npos);
  }
  forget_cell();
  const std::string none = run_dialogue(cc::Planes_At_Zone_Axis, {"1 0 0"});
  EXPECT_TRUE(shows(none, no_cell));
  EXPECT_EQ(none.find(" => Enter"), std::string::npos);
}

}  // namespace

namespace {

// --------------------------------------------------- plane lattice rows

TEST(PlaneLatticeVectors, PrimitiveRowsInSearchOrderAndTheirAngles) {
  // A cell of the test's own: Plane_Lattice_Vectors takes its cell as an argument, so the current
  // cell of the menu plays no part here.
  cm::Cell_Type cubic;
  cm::set_crystal_cell({4, 4, 4}, {90, 90, 90}, cubic);
  cc::Plane_Vector_List list;
  cc::Plane_Lattice_Vectors({1, 0, 0}, {0, 1, 0}, 8.0f, cubic, list, cc::Plane_Lattice::direct);
  // The order is that of two nested loops over the coefficients of the two vectors, the first one
  // outermost, both rising from negative to positive.
  const std::vector<std::array<int, 3>> rows = {{-1, -1, 0}, {-1, 0, 0}, {-1, 1, 0}, {0, -1, 0},
                                                {0, 1, 0},   {1, -1, 0}, {1, 0, 0},  {1, 1, 0}};
  // (2 0 0) is exactly 8 long but is a multiple of (1 0 0) and so is left out; (1 2 0) with 8.94
  // is too long.
  ASSERT_EQ(list.count, 8);
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(list.uvw[k], rows[k]) << k;
    EXPECT_NEAR(list.lengths[k], 4.0 * std::sqrt(double(rows[k][0] * rows[k][0] + rows[k][1] * rows[k][1])), 1e-4);
  }
  // Relies on the order checked above: entry 6 is (1 0 0), entry 7 is (1 1 0) and entry 1 is (-1 0
  // 0), hence 45 degrees here and 180 next.
  EXPECT_NEAR(cc::Angle_Cart_Vectors(list.cart[6], list.lengths[6], list.cart[7], list.lengths[7]), 45.0f, 1e-4f);
  EXPECT_NEAR(cc::Angle_Cart_Vectors(list.cart[6], list.lengths[6], list.cart[1], list.lengths[1]), 180.0f, 1e-4f);
  // A cosine pushed past 1 gives 0.
  EXPECT_EQ(cc::Angle_Cart_Vectors({1, 0, 0}, 0.999999f, {1, 0, 0}, 1.0f), 0.0f);

  // In any cell the plane frame keeps the metric: lengths and angles of the
  // rows are those of the metric formula.
  const Params triclinic{4, 5, 6, 80, 95, 105};
  cm::Cell_Type cell;
  cm::set_crystal_cell({4, 5, 6}, {80, 95, 105}, cell);
  cc::Plane_Lattice_Vectors({1, 0, 1}, {0, 1, -1}, 12.0f, cell, list, cc::Plane_Lattice::direct);
  // Makes sure that entry 0 exists, which the loop uses as its reference row, and that there are
  // several others to compare with it.
  ASSERT_GT(list.count, 4);
  const auto g = metric(triclinic);
  for (int i = 0; i < list.count; ++i) {
    const std::array<double, 3> u{double(list.uvw[i][0]), double(list.uvw[i][1]), double(list.uvw[i][2])};
    EXPECT_NEAR(list.lengths[i], std::sqrt(product(g, u, u)), 1e-3);
    // The Cartesian axes are laid with the first two in the plane of the rows, so the third
    // component must vanish whatever the cell.
    EXPECT_NEAR(list.cart[i][2], 0.0f, 1e-4f);  // in the plane
    const std::array<double, 3> v{double(list.uvw[0][0]), double(list.uvw[0][1]), double(list.uvw[0][2])};
    if (i > 0) {
      EXPECT_NEAR(cc::Angle_Cart_Vectors(list.cart[0], list.lengths[0], list.cart[i], list.lengths[i]),
                  direct_angle(triclinic, v, u), 2e-3);
    }
  }

  cm::Cell_Type hexagonal;
  cm::set_crystal_cell({3, 3, 5}, {90, 90, 120}, hexagonal);
  // The rows along a, b and a+b are all exactly 3 long, so a length equal to the limit still
  // counts. With gamma = 120 the row a-b is 5.196 long and stays out.
  cc::Plane_Lattice_Vectors({1, 0, 0}, {0, 1, 0}, 3.0f, hexagonal, list, cc::Plane_Lattice::direct);
  ASSERT_EQ(list.count, 6);  // +-a, +-b, +-(a+b)
  // The two rows are looked up by their indices, not by position, and -1 marks one not found. The
  // assertion after the loop keeps a missing row from being used as an index.
  int a = -1, b = -1;
  for (int k = 0; k < list.count; ++k) {
    if (list.uvw[k] == std::array<int, 3>{1, 0, 0}) a = k;
    if (list.uvw[k] == std::array<int, 3>{0, 1, 0}) b = k;
  }
  ASSERT_TRUE(a >= 0 && b >= 0);
  EXPECT_NEAR(cc::Angle_Cart_Vectors(list.cart[a], list.lengths[a], list.cart[b], list.lengths[b]), 120.0f, 1e-3f);

  // Parallel vectors span no plane; no limit gives no list.
  cc::Plane_Lattice_Vectors({1, 0, 0}, {2, 0, 0}, 8.0f, cubic, list, cc::Plane_Lattice::direct);
  // The list held six rows from the call before, so a count of 0 shows that it is cleared even
  // when no plane can be formed.
  EXPECT_EQ(list.count, 0);
  cc::Plane_Lattice_Vectors({1, 0, 0}, {0, 1, 0}, 0.0f, cubic, list, cc::Plane_Lattice::reciprocal);
  EXPECT_EQ(list.count, 0);
}

// ------------------------------------------------------------ zone planes

// The lines of the pair table: those after its rule line up to the first
// line that is no pair.
std::vector<std::string> pair_lines(const std::string& out) {
  std::vector<std::string> pairs;
  bool in_table = false;
  for (const std::string& l : tool_tests::lines_of(out)) {
    // The rule line is matched exactly and skipped; reading begins with the line after it.
    if (l == "    ============    ============     ============     ==========") {
      in_table = true;
      continue;
    }
    if (!in_table) continue;
    // A pair line is exactly 64 characters long, since its last column ends there. The first line
    // of any other length closes the table, so text further down cannot be taken for pairs.
    if (l.size() != 64) break;
    pairs.push_back(l);
  }
  return pairs;
}

std::array<double, 3> indices_at(const std::string& l, std::size_t from) {
  // Cuts three columns of four characters. Splitting at blanks would fail where an index fills its
  // column.
  return {std::stod(l.substr(from, 4)), std::stod(l.substr(from + 4, 4)), std::stod(l.substr(from + 8, 4))};
}

TEST(ZonePlanes, EveryPairWithItsAnglesAndTheMatchesOfTheSpecialAngles) {
  const Params cubic{4, 4, 4, 90, 90, 90};
  set_cell(cubic);
  // The reciprocal metric of a cubic cell is the direct one over a^4.
  const auto angle_of = [&](const std::array<double, 3>& h, const std::array<double, 3>& k) {
    // A factor common to the whole metric cancels between the product and the root in the cosine,
    // so the direct formula serves for reciprocal directions of this cell.
    return direct_angle(cubic, h, k);
  };
  // The answers are the zone axis, the number of special angles and dmin. The limit in reciprocal
  // space is 4 / 1.5 = 2.667 in units of a*: (2 1 0) with 2.236 is inside and (2 2 0) with 2.828
  // outside, while (2 0 0) is inside but a multiple of (1 0 0).
  const std::string plain = run_dialogue(cc::Zone_Planes_Special_Angles, {"0 0 1", "0", "1.5", "", ""});
  const std::vector<std::string> pairs = pair_lines(plain);
  // Planes (h k 0) with h^2 + k^2 <= (4/1.5)^2: eight of the forms 100 and
  // 110, eight of 210.
  EXPECT_EQ(pairs.size(), 16u * 15u / 2u) << plain;
  for (const std::string& l : pairs) {
    const auto h = indices_at(l, 4), k = indices_at(l, 20);
    EXPECT_EQ(h[2], 0.0);
    // Column 38 holds the angle between the plane normals and column 54 its supplement, the angle
    // between the faces.
    EXPECT_NEAR(std::stod(l.substr(38, 10)), angle_of(h, k), 1e-3) << l;
    EXPECT_NEAR(std::stod(l.substr(54, 10)), 180.0 - angle_of(h, k), 1e-3) << l;
  }
  // With no special angles asked for, the comparison part is left out altogether.
  EXPECT_EQ(plain.find("    Special angles to compare with calculations"), std::string::npos);

  // A tolerance of 0.5 is used as 1: 135.5 matches 135, 46 (a difference
  // equal to the tolerance) matches nothing.
  const std::string matched =
      run_dialogue(cc::Zone_Planes_Special_Angles, {"0 0 1", "3", "90", "", "46", "135.5", "0.5", "2", "", ""});
  std::vector<std::string> expected;
  for (const std::string& l : pair_lines(matched)) {
    // Special angles are compared with the supplement in the last column, not with the angle of
    // the normals.
    const double face = std::stod(l.substr(54, 10));
    // Builds the expected lines pair by pair in table order, with the special angles in the order
    // typed. The empty answer after 90 is not counted among the three. With dmin 2 the angles are
    // multiples of 45, so 135 matches 135.5, while 45 differs from 46 by the full tolerance. The
    // 1e-3 taken off keeps such a difference out despite rounding.
    for (const float special : {90.0f, 46.0f, 135.5f})
      if (std::fabs(face - special) < 1.0 - 1e-3)
        expected.push_back(l.substr(0, 32) + "       " + fio::fmt("(F10.4)", special) + "       " + l.substr(54, 10));
  }
  // With nothing expected, the comparison loop below would pass without checking a line.
  EXPECT_FALSE(expected.empty());
  const std::vector<std::string> lines = tool_tests::lines_of(matched);
  std::size_t at = 0;
  while (at < lines.size() && lines[at] != "    Face indices    Face indices     Observed Angle     Calculated Angle") ++at;
  ASSERT_LT(at + 1 + expected.size(), lines.size()) << matched;
  // The matches start two lines below the heading, after its rule line.
  for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(lines[at + 2 + k], expected[k]);
  // The blank line straight after the expected ones shows that no further match was listed.
  EXPECT_EQ(lines[at + 2 + expected.size()], "  ");

  // Refusals.
  struct Case {
    std::vector<std::string> answers;
    std::string message;
  };
  // The axis [0 0 0] can be read, so it is refused here after the last answer, when no basis of
  // the plane can be formed. The other cases stop at the answer that is wrong.
  const Case cases[] = {{{"1 0", ""}, " -> Error in the indices ... retry!"},
                        {{"0 0 1", "two", ""}, " -> Error in n_angles ... retry!"},
                        {{"-2147483648 1 1", ""}, " -> Error in the indices ... retry!"},
                        {{"0 0 1", "0", "0", ""}, " -> Error in dmin ... retry!"},
                        {{"0 0 0", "0", "1", ""},
                         " => Problem in getting the basis in the reciprocal plane perpendicular to [  0  0  0]"}};
  for (const Case& c : cases) EXPECT_TRUE(shows(run_dialogue(cc::Zone_Planes_Special_Angles, c.answers), c.message));
  forget_cell();
  EXPECT_TRUE(shows(run_dialogue(cc::Zone_Planes_Special_Angles, {"0 0 1"}), no_cell));
}

// ------------------------------------------------------------- trapezoids

std::string angle_text(double a) { return fio::fmt("(F12.6)", float(a)); }

TEST(Trapezoids, ARightTrapezoidOfLatticeRowsIsFoundExactly) {
  // Orthorhombic a = 3, b = 4: the face (0 0 1) with the quadrilateral
  // (0,0), (6,0), (3,4), (0,4), whose edges run along [1 0 0], [-1 1 0],
  // [1 0 0] and [0 1 0]; its angles from (6,0) on.
  const Params cell{3, 4, 5, 90, 90, 90};
  set_cell(cell);
  // At the corner (6,0) the edges run along (-6,0) and (-3,4), so the cosine is 18 / (6 * 5) = 0.6
  // and the angle 53.13 degrees. The corner (3,4) has its supplement, 126.87.
  const double a1 = std::acos(0.6) * 180.0 / pi;
  const std::array<double, 4> obs{a1, 180.0 - a1, 90.0, 90.0};
  // Three angles are typed; the fourth follows from the sum of 360, here 90. The two numbers after
  // them are the limit on the row length and the tolerance in degrees.
  const std::string out = run_dialogue(
      cc::Index_Trapezoid_Edges,
      {"0 0 1", angle_text(obs[0]), angle_text(obs[1]), angle_text(obs[2]), "10", "1", "", ""});
  EXPECT_TRUE(shows(out, "    Basis vector-a1: [   1   0   0 ]") || shows(out, "    Basis vector-a1: [   0   1   0 ]"))
      << out;
  EXPECT_NE(out.find(" of R-Factor(%)=  0.000\n"), std::string::npos) << out;
  // The four rows of the best solution make the observed angles in the cell.
  const std::vector<std::string> lines = tool_tests::lines_of(out);
  std::size_t at = 0;
  while (at < lines.size() && lines[at] != "           u  v  w  ---  u  v  w   Angle(Obs)  Angle(Cal)    Obs-Cal") ++at;
  // The four rows compared stand two to five lines below the heading, so all of them must exist
  // before they are indexed.
  ASSERT_LT(at + 5, lines.size()) << out;
  for (std::size_t k = 0; k < 4; ++k) {
    const std::string& l = lines[at + 2 + k];
    const std::array<double, 3> u{std::stod(l.substr(9, 3)), std::stod(l.substr(12, 3)), std::stod(l.substr(15, 3))};
    const std::array<double, 3> v{std::stod(l.substr(23, 3)), std::stod(l.substr(26, 3)), std::stod(l.substr(29, 3))};
    // Angles and not indices are compared, because different sets of rows may describe the same
    // shape. The formula is applied to the rows printed, without using the program's own angles.
    EXPECT_NEAR(direct_angle(cell, u, v), obs[k], 1e-3) << l;
    // The last column is the observed minus the calculated angle and must vanish to within the
    // printed decimals.
    EXPECT_LT(std::fabs(std::stod(l.substr(56))), 5e-4) << l;
  }
}

TEST(Trapezoids, RFactorsTolerancesAndRefusals) {
  set_cell({4, 4, 4, 90, 90, 90});
  // Builds the whole dialogue from the parts that vary. The angles go between the face and the
  // limit, in the order of the questions, and the empty answers at the end close the option.
  const auto run = [](const std::vector<std::string>& angles, const std::string& lmax, const std::string& tol) {
    std::vector<std::string> answers{"0 0 1"};
    answers.insert(answers.end(), angles.begin(), angles.end());
    answers.insert(answers.end(), {lmax, tol, "", ""});
    return run_dialogue(cc::Index_Trapezoid_Edges, answers);
  };
  // 44, 136, 91 (and 89) against 45, 135, 90, 90: R = 100 * 4 / 360.
  const std::string near = run({"44", "136", "91"}, "6", "2");
  EXPECT_NE(near.find(" of R-Factor(%)=  1.111\n"), std::string::npos) << near;
  // 0.2 is used as 1 degree.
  const std::string raised = run({"45.5", "134.5", "90"}, "6", "0.2");
  // The angles are half a degree away from the ideal 45 and 135, more than the 0.2 typed, so a
  // solution appears just because the tolerance was raised.
  EXPECT_EQ(raised.find(" => NO solution! ... increase tolerance?"), std::string::npos) << raised;
  // A tolerance that cannot be read is not asked again; the search goes on with one wide enough
  // for a deviation of half a degree.
  const std::string unread = run({"45.5", "134.5", "90"}, "6", "fine");
  EXPECT_EQ(unread.find(" => NO solution!"), std::string::npos) << unread;
  // A parallelogram puts every pair under A1 and finds nothing.
  EXPECT_TRUE(shows(run({"45", "135", "45"}, "6", "2"), " => NO solution! ... increase tolerance?"));
  // The shortest row of this cell is 4 long, so a limit of 2 leaves nothing to form a basis from.
  EXPECT_TRUE(shows(run({"45", "135", "90"}, "2", "1"),
                    " => Problem in getting the basis in the direct plane perpendicular to [  0  0  1]*"));
  // An angle that is not a number is asked again.
  const std::string again = run({"x", "45", "135", "90"}, "6", "1");
  // The prompt for the first angle appears twice, once for "x" and once for 45. The other angles
  // are then read as usual.
  EXPECT_EQ(occurrences(again, " => Enter the angle between edge:  1 and edge  2: "), 2) << again;
  EXPECT_TRUE(shows(run_dialogue(cc::Index_Trapezoid_Edges, {"2147483647 -2147483648 1", ""}),
                    " -> Error in the indices ... retry!"));
  // Unlike the tolerance, the length limit must be readable: "n" is refused with a message.
  EXPECT_TRUE(shows(run_dialogue(cc::Index_Trapezoid_Edges, {"0 0 1", "45", "135", "90", "n", "", ""}),
                    " -> Error in n_max ... retry!"));
  forget_cell();
  EXPECT_TRUE(shows(run_dialogue(cc::Index_Trapezoid_Edges, {"0 0 1"}), no_cell));
}

}  // namespace
