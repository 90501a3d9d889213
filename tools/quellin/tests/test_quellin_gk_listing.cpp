// The listing of G_k: translations reduced into [0, 1) with the phase
// correction of the matrices, the numeric and symbolic matrices, the table
// of phase constants, and the golden listing of P 21/c at k = (1/2, 0, 1/2).
#include <gtest/gtest.h>

#include <set>

#include "quellin.h"
#include "quellin_testing.h"
#include "tlvr_fixed_text.h"
#include "tool_tests.h"

namespace {

using quellin_testing::lines_starting;
using quellin_testing::read_input;
using quellin_testing::Reading;
using tool_tests::has_line;
using tool_tests::lines_of;

// A LITTLE_GROUP block of the operators (one line each) and of irreps
// given by their signed dimensions and, per operator, their module lines
// (and phase lines for a negative dimension).
std::string block(const std::vector<std::string>& ops, const std::vector<int>& dims,
                  const std::vector<std::vector<std::string>>& matrix_lines, const std::string& k) {
  // The dimensions go on the header line after the two counts: one operator and dims {6, 4, 5, 7}
  // give "LITTLE_GROUP 1 4 6 4 5 7".
  std::string text = "SPGR P 1\nLITTLE_GROUP " + std::to_string(ops.size()) + " " + std::to_string(dims.size());
  for (int d : dims) text += " " + std::to_string(d);
  text += "\n";
  // matrix_lines is indexed by operator, so it needs an entry for each one; an entry holds the
  // lines of all the irreps for that operator, in the order of dims.
  for (std::size_t g = 0; g < ops.size(); ++g) {
    text += "ops       " + ops[g] + "\n";
    for (const std::string& line : matrix_lines[g]) text += "          " + line + "\n";
  }
  // KVEC has to come last, since the reader passes over a block that follows it.
  return text + "KVEC " + k + "\n";
}

// The lines between two texts of the listing (both excluded).
std::vector<std::string> section(const std::string& listing, const std::string& from, const std::string& to) {
  const std::vector<std::string> lines = lines_of(listing);
  std::vector<std::string> inside;
  bool in = false;
  // The closing text is tested before the push and the opening text after it, which keeps both
  // lines out of the result. A closing text met before the opening one is ignored. Without an
  // opening line the result is empty; without a closing line it runs to the end of the listing.
  for (const std::string& line : lines) {
    if (line.rfind(to, 0) == 0 && in) break;
    if (in) inside.push_back(line);
    if (line.rfind(from, 0) == 0) in = true;
  }
  return inside;
}

// The second translation (-1/2, 0, 1) becomes (1/2, 0, 0) by adding the lattice vector (1, 0, -1).
// Its product with k = (0.1, 0.2, 0.3) is 0.1 - 0.3 = -0.2, which is added to the phase given for
// that operator.
TEST(QuellinGkListing, TranslationsAreReducedWithThePhaseOfTheLatticeVector) {
  const Reading r = read_input(block({"x,y,z", "x-1/2,y,z+1"}, {-1}, {{"1", "0"}, {"1", "0.05"}}, "0.1 0.2 0.3"));
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(quellin::op_trans(2), (quellin::Vec3f{0.5f, 0.0f, 0.0f}));
  EXPECT_NEAR(quellin::op_phase_shift(2), 0.1f - 0.3f, 1e-6);
  EXPECT_NEAR(quellin::irrep_phase(1, 1, 1, 2), 0.85f, 1e-5);  // 0.05 - 0.2 into [0, 1)
  EXPECT_EQ(tlvr::text::trimmed(quellin::op_symbol(2)), "x+1/2,y,z");
  EXPECT_TRUE(has_line(r.listing, "    Phase factor for correcting input data: -0.2000"));
  // With dimension 1 and module 1 the character is the single matrix element, so its real part is
  // the cosine of the corrected phase.
  EXPECT_NEAR(quellin::irrep_char_re(1, 2), std::cos(6.2831853f * 0.85f), 1e-5);
  EXPECT_EQ(quellin::op_det(2), 1);
}

TEST(QuellinGkListing, RealIrrepsAtKZeroPrintWithoutI) {
  const Reading r = read_input("SPGR P 4/m m m\nKVEC 0 0 0\n");
  ASSERT_EQ(r.status, 0) << r.console;
  const std::vector<std::string> matrices =
      section(r.listing, " => Symmetry elements of G_k and irreps:", "    =====");
  ASSERT_FALSE(matrices.empty());
  for (const std::string& line : matrices) {
    // Only the matrix rows start with 20 blanks; headings such as "Matrix of IRrep" contain an i
    // themselves and must not be searched.
    if (line.rfind("                    ", 0) == 0) {
      EXPECT_EQ(line.find('i'), std::string::npos) << line;
    }
  }
  EXPECT_TRUE(has_line(r.listing, " => Number of elements of G_k:  16"));
  EXPECT_TRUE(has_line(r.listing, " => Number of irreducible representations of G_k:  10"));
  // The squares of the dimensions add up to the order of the group: 8 * 1 + 2 * 4 = 16.
  EXPECT_TRUE(has_line(r.listing, " => Dimensions:  1 1 1 1 1 1 1 1 2 2"));
}

TEST(QuellinGkListing, ComplexElementsAndTheirConstants) {
  // P 41 at k = 0: the irrep of D(4_1) = i.
  std::string input = tool_tests::file_text(std::string(QUELLIN_TEST_DATA_DIR) + "/p41_gamma.qzf");
  Reading r = read_input(input);
  ASSERT_EQ(r.status, 0) << r.console;
  const std::vector<std::string> matrices =
      section(r.listing, " -> SYMM_K( 2):", " -> SYMM_K( 3):");
  // The checks below index up to 8, so a shorter section has to stop the test here.
  ASSERT_GE(matrices.size(), 8u);
  EXPECT_EQ(matrices[1], "    Matrix of IRrep( 1):");
  // Each irrep takes a heading and one row, which puts irrep 3 at index 6 and its conjugate, irrep
  // 4, at index 8. The minus sign uses one of the leading blanks, so both rows are equally wide.
  EXPECT_EQ(matrices[6], std::string(22, ' ') + "i ");
  EXPECT_EQ(matrices[8], std::string(21, ' ') + "-i ");
  EXPECT_TRUE(has_line(r.listing, "  Phase factor:  i = exp{2.pi.i. 0.25000} = (-0.00000, 1.00000)     "
                                  "Exponent(fraction 2pi) =  1/4"));
  // The symbolic row of that irrep: 1, 1: i, -1, 1:-i in cells of 12.
  const std::vector<std::string> rows = lines_starting(r.listing, " IRrep( 3):");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], " IRrep( 3):           1          1: i            -1          1:-i  ");

  // Exponents as fractions, else with four decimals.
  r = read_input(block({"x,y,z", "x,y,z"}, {-1}, {{"1", "0.625"}, {"1", "0.1234"}}, "0 0 0"));
  ASSERT_EQ(r.status, 0) << r.console;
  const std::vector<std::string> constants = lines_starting(r.listing, "  Phase factor: ");
  ASSERT_EQ(constants.size(), 2u);
  // 0.625 of a turn is 225 degrees, where cosine and sine are both -0.70711.
  EXPECT_EQ(constants[0], "  Phase factor:  a = exp{2.pi.i. 0.62500} = (-0.70711,-0.70711)     Exponent(fraction 2pi) =  5/8");
  EXPECT_EQ(constants[1].substr(constants[1].size() - 7), " 0.1234");
}

TEST(QuellinGkListing, SymbolicCellsNarrowWithTheDimension) {
  // Writes all d * d elements on one line, row by row: d = 2 gives " 1 0 0 1".
  auto unit_matrix = [](int d) {
    std::string line;
    for (int a = 1; a <= d; ++a)
      for (int b = 1; b <= d; ++b) line += a == b ? " 1" : " 0";
    return line;
  };
  const Reading r = read_input(block({"x,y,z"}, {6, 4, 5, 7},
                                     {{unit_matrix(6), unit_matrix(4), unit_matrix(5), unit_matrix(7)}}, "0 0 0"));
  ASSERT_EQ(r.status, 0) << r.console;
  // Dimensions 6 and 7 get cells of two characters, 4 and 5 cells of three. The irreps are given
  // out of order of size, so the width has to follow each one's own dimension.
  EXPECT_TRUE(has_line(r.listing, " IRrep( 1): 1 0 0 0 0 0  "));
  EXPECT_TRUE(has_line(r.listing, " IRrep( 2):  1  0  0  0  "));
  EXPECT_TRUE(has_line(r.listing, " IRrep( 3):  1  0  0  0  0  "));
  EXPECT_TRUE(has_line(r.listing, " IRrep( 4): 1 0 0 0 0 0 0  "));
  // Numeric rows keep six cells per line.
  EXPECT_TRUE(has_line(r.listing, std::string(20, ' ') + "  1   0   0   0   0   0 "));
  // Only the 7 by 7 matrix has rows longer than six; its first row leaves the seventh element, 0,
  // on a line of its own.
  EXPECT_TRUE(has_line(r.listing, std::string(20, ' ') + "  0 "));
}

TEST(QuellinGkListing, MorePhasesThanLettersKeepDistinctSymbols) {
  std::string modules, phases;
  // One 5 by 5 matrix holds all 25 phases, from 0.01 to 0.01 + 0.0195 * 24 = 0.478. A quarter is
  // about 12.8 steps, so no two phases differ by exactly that.
  for (int i = 0; i < 25; ++i) {
    modules += " 1";
    phases += " " + std::to_string(0.01 + 0.0195 * i);  // 25 phases below 1/2, none 1/4 or 1/2 apart
  }
  const Reading r = read_input(block({"x,y,z"}, {-5}, {{modules, phases}}, "0 0 0"));
  ASSERT_EQ(r.status, 0) << r.console;
  const std::vector<std::string> constants = lines_starting(r.listing, "  Phase factor: ");
  ASSERT_EQ(constants.size(), 25u);
  std::set<std::string> symbols;
  // The prefix "  Phase factor: " is 16 characters long, so the symbol is the two characters at
  // position 16, for example " a".
  for (const std::string& line : constants) symbols.insert(line.substr(16, 2));
  EXPECT_EQ(symbols.size(), 25u);
}

TEST(QuellinGkListing, GoldenListingOfP21cAtTheZoneBoundary) {
  const Reading r = read_input("SPGR P 21/c\nKVEC 0.5 0 0.5 E\n");
  ASSERT_EQ(r.status, 0) << r.console;
  const std::vector<std::string> got =
      section(r.listing, "  The conventional k-vector is", " => Alternative evaluation");
  const std::vector<std::string> expected =
      lines_of(tool_tests::file_text(std::string(QUELLIN_TEST_DATA_DIR) + "/p21c_k_half_zero_half.golden"));
  // Both sides are split by lines_of and compared whole, so an added, missing or moved line fails
  // too. The golden file holds just the lines between the two markers, not the markers.
  EXPECT_EQ(got, expected);
}

}  // namespace
