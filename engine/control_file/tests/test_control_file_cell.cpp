// The cell of a phase tied by its Laue class: values and codewords fixed by
// the class, the reciprocal-metric coefficients against an inversion of the
// direct metric of our own, and the first cell kept for the phase.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "tlvr_engine_control_file.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"

namespace {

using namespace tlvr::engine;
using tlvr::at1;

using Six = std::array<float, 6>;

// (A, B, C, D, E, F) of 1/d^2 = A h^2 + B k^2 + C l^2 + D hk + E hl + F kl:
// the inverse of the direct metric by cofactors, off-diagonal terms doubled.
std::array<double, 6> reciprocal_metric(const Six& cell) {
  const double d = std::numbers::pi / 180.0;
  const double a = cell[0], b = cell[1], c = cell[2];
  const double ca = std::cos(cell[3] * d), cb = std::cos(cell[4] * d), cg = std::cos(cell[5] * d);
  // The elements of the direct metric tensor, held in double so that rounding here stays far below
  // the tolerance of the comparison with the engine's floats.
  const double g11 = a * a, g22 = b * b, g33 = c * c, g12 = a * b * cg, g13 = a * c * cb, g23 = b * c * ca;
  const double det = g11 * (g22 * g33 - g23 * g23) - g12 * (g12 * g33 - g23 * g13) + g13 * (g12 * g23 - g22 * g13);
  // Each cross term stands twice in the symmetric quadratic form, hence the factor 2. For a cell
  // 4, 5, 6 with right angles the first term is 25 * 36 / (16 * 25 * 36) = 1/16.
  return {(g22 * g33 - g23 * g23) / det,        (g11 * g33 - g13 * g13) / det,
          (g11 * g22 - g12 * g12) / det,        2.0 * (g13 * g23 - g12 * g33) / det,
          2.0 * (g12 * g23 - g13 * g22) / det, 2.0 * (g12 * g13 - g11 * g23) / det};
}

class CellConstraints : public ::testing::Test {
 protected:
  // The body runs after the member `state` is constructed, so the arrays made here replace
  // whatever its constructor left. The size 2 serves the test that also works in pattern 2.
  CellConstraints() { Profile_Parameters = Profile_Parameters_Type(2); }
  test_support::Engine_Test_State state;

  // The cell and its codewords after the constraints of phase 1 in pattern p.
  void apply(int laue, const std::string& setting, const Six& cell, const Six& codes, int p = 1) {
    at1(Phase_Symmetry, 1).Laue = laue;
    at1(Phase_Space_Group, 1).Setting_Choice = setting;
    // Current_Cell is both input and output: the call below overwrites it with the constrained
    // cell, so it must be set anew before each call.
    Current_Cell = cell;
    // Slots 6 to 11 hold the codewords in the order of the cell: the three lengths, then the three
    // angles.
    for (int k = 0; k < 6; ++k) Profile_Parameters.Profile_Code(1, 6 + k, p) = codes[k];
    Apply_Cell_Constraints(1, p);
  }
  Six codes(int p = 1) const {
    Six c{};
    for (int k = 0; k < 6; ++k) c[k] = Profile_Parameters.Profile_Code(1, 6 + k, p);
    return c;
  }
};

TEST_F(CellConstraints, EachLaueClassTiesItsCellAndCodewords) {
  struct Case {
    std::string name;
    int laue;
    std::string setting;
    Six cell, codes, cell_after, codes_after;
  };
  const Six triclinic = {5.1f, 6.2f, 7.3f, 80.0f, 95.0f, 100.0f};
  const Six codes_in = {11.0f, 21.0f, 31.0f, 41.0f, 51.0f, 61.0f};
  // The leading letter of the setting, after an optional minus, picks the monoclinic axis; " b"
  // starts with a blank and leaves everything free. Fixed angles lose their codeword, and tied
  // lengths take the value and codeword of the first, so the cubic row turns 11, 21, 31 into 11,
  // 11, 11. In the two rows with a third angle of 120 the sixth codeword is expected to be that of
  // the first length, 11, not 0.
  const std::vector<Case> cases = {
      {"triclinic", 1, "", triclinic, codes_in, triclinic, codes_in},
      {"no symmetry read", 0, "", triclinic, codes_in, triclinic, codes_in},
      {"monoclinic -b", 2, "-b", triclinic, codes_in, {5.1f, 6.2f, 7.3f, 90.0f, 95.0f, 90.0f},
       {11.0f, 21.0f, 31.0f, 0.0f, 51.0f, 0.0f}},
      {"monoclinic c", 2, "c1", triclinic, codes_in, {5.1f, 6.2f, 7.3f, 90.0f, 90.0f, 100.0f},
       {11.0f, 21.0f, 31.0f, 0.0f, 0.0f, 61.0f}},
      {"monoclinic a", 2, "a", triclinic, codes_in, {5.1f, 6.2f, 7.3f, 80.0f, 90.0f, 90.0f},
       {11.0f, 21.0f, 31.0f, 41.0f, 0.0f, 0.0f}},
      {"monoclinic without an axis", 2, " b", triclinic, codes_in, triclinic, codes_in},
      {"orthorhombic", 3, "", triclinic, codes_in, {5.1f, 6.2f, 7.3f, 90.0f, 90.0f, 90.0f},
       {11.0f, 21.0f, 31.0f, 0.0f, 0.0f, 0.0f}},
      {"tetragonal", 5, "", triclinic, codes_in, {5.1f, 5.1f, 7.3f, 90.0f, 90.0f, 90.0f},
       {11.0f, 11.0f, 31.0f, 0.0f, 0.0f, 0.0f}},
      {"rhombohedral axes", 7, "", {5.4f, 5.0f, 4.0f, 55.0f, 60.0f, 70.0f}, codes_in,
       {5.4f, 5.4f, 5.4f, 55.0f, 55.0f, 55.0f}, {11.0f, 11.0f, 11.0f, 41.0f, 41.0f, 41.0f}},
      {"hexagonal", 12, "", {3.0f, 5.0f, 7.0f, 90.0f, 90.0f, 90.0f}, {11.0f, 21.0f, 0.0f, 0.0f, 0.0f, 0.0f},
       {3.0f, 3.0f, 7.0f, 90.0f, 90.0f, 120.0f}, {11.0f, 11.0f, 0.0f, 0.0f, 0.0f, 11.0f}},
      {"trigonal in hexagonal axes", 8, "", triclinic, codes_in, {5.1f, 5.1f, 7.3f, 90.0f, 90.0f, 120.0f},
       {11.0f, 11.0f, 31.0f, 0.0f, 0.0f, 11.0f}},
      {"cubic", 14, "", triclinic, codes_in, {5.1f, 5.1f, 5.1f, 90.0f, 90.0f, 90.0f},
       {11.0f, 11.0f, 11.0f, 0.0f, 0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    apply(c.laue, c.setting, c.cell, c.codes);
    // Exact comparison of floats works because tied values are copies and fixed angles are
    // constants.
    EXPECT_EQ(Current_Cell, c.cell_after);
    EXPECT_EQ(codes(), c.codes_after);
    const std::array<double, 6> expected = reciprocal_metric(c.cell_after);
    const std::array<float, 6> metric = {Current_Metric[0][0], Current_Metric[1][1], Current_Metric[2][2],
                                         Current_Metric[0][1], Current_Metric[0][2], Current_Metric[1][2]};
    // Terms that vanish, such as the cross terms at right angles, would have a zero relative
    // tolerance, so the first coefficient sets the floor: for a length of 5.1 it is about 0.038,
    // giving 3.8e-8.
    for (int k = 0; k < 6; ++k)
      EXPECT_NEAR(metric[k], expected[k], 1e-6 * std::max(std::abs(expected[k]), expected[0])) << "term " << k;
    // The upper triangle already holds the doubled cross terms; a filled lower triangle would
    // count them again.
    EXPECT_EQ(Current_Metric[1][0], 0.0f);
  }
}

TEST_F(CellConstraints, ThePhaseKeepsTheCellOfItsFirstCall) {
  const Six codes_in{};
  apply(3, "", {4.0f, 5.0f, 6.0f, 90.0f, 90.0f, 90.0f}, codes_in, 1);
  // The second call brings another cell for the same phase in pattern 2. The stored cell must stay
  // at 4, 5, 6, while the current metric follows the new one, 1 / 4.5^2 = 0.0494.
  apply(3, "", {4.5f, 5.5f, 6.5f, 90.0f, 90.0f, 90.0f}, codes_in, 2);
  EXPECT_TRUE(at1(Phase_Cell_Stored, 1));
  EXPECT_EQ(at1(Phase_Cell, 1).Lengths, (tlvr::crystal_metrics::Vec3<float>{4.0f, 5.0f, 6.0f}));
  EXPECT_EQ(at1(Phase_Cell, 1).Cart_Frame, 'A');
  EXPECT_NEAR(Current_Metric[0][0], 1.0 / (4.5 * 4.5), 1e-7);
  // Storing is per phase: the calls for phase 1 leave the mark of phase 2 unset.
  EXPECT_FALSE(at1(Phase_Cell_Stored, 2));
}

}  // namespace
