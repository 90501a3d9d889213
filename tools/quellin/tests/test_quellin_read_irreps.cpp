// The listing of the operators and irreps given in the input: its title by
// the kind of block, the k-vector record and the echo of the block's lines.
#include <gtest/gtest.h>

#include "quellin.h"
#include "quellin_testing.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tool_tests.h"

namespace {

using quellin_testing::fixture;
using quellin_testing::read_input;
using quellin_testing::Reading;
using tool_tests::has_line;
using tool_tests::lines_of;

// The listing lines after the k-vector record and its blank record, trimmed.
std::vector<std::string> after_k_record(const std::string& listing) {
  const std::vector<std::string> lines = lines_of(listing);
  std::vector<std::string> after;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].rfind(" => The conventional k-vector is: (", 0) == 0) {
      for (std::size_t j = i + 2; j < lines.size(); ++j) after.emplace_back(tlvr::text::trimmed(lines[j]));
      break;
    }
  return after;
}

// The lines of the input's block: from its keyword line, n of them.
std::vector<std::string> block_lines(const std::string& input, const std::string& keyword, std::size_t n) {
  const std::vector<std::string> lines = lines_of(input);
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].rfind(keyword, 0) == 0) return {lines.begin() + static_cast<long>(i), lines.begin() + static_cast<long>(i + n)};
  return {};
}

TEST(QuellinReadIrreps, ABlockWithComplexIrrepsIsEchoedLineForLine) {
  const std::string input = fixture("p41_gamma.qzf");
  const Reading r = read_input(input);
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_TRUE(has_line(r.listing, "  LIST OF READ GROUP OPERATORS AND PHYSICALLY IRREPS"));
  EXPECT_TRUE(has_line(r.listing, " => The full representations of the space group are read from the input file "));
  EXPECT_TRUE(has_line(r.listing, " => The conventional k-vector is: (  0.00000  0.00000  0.00000 )  with label: GM"));
  // One operator line, one line per real irrep and two per complex one.
  const std::size_t block = 1 + 4 * (1 + 1 + 1 + 2 + 2);
  const std::vector<std::string> echoed = after_k_record(r.listing);
  ASSERT_GT(echoed.size(), block);
  EXPECT_EQ(std::vector<std::string>(echoed.begin(), echoed.begin() + static_cast<long>(block)),
            block_lines(input, "FULL_GROUP_IR", block));
  EXPECT_EQ(echoed[block], "");  // the echo ends with the block
  // Each echoed line keeps the full width of the line buffer.
  for (const std::string& line : lines_of(r.listing)) {
    if (line.rfind("  op ", 0) == 0) {
      EXPECT_EQ(line.size(), static_cast<std::size_t>(quellin::max_line_width));
    }
  }
}

TEST(QuellinReadIrreps, ALittleGroupBlockAndAKeywordInLowerCase) {
  std::string input = fixture("p21c_gamma.smb");
  Reading r = read_input(input);
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_TRUE(has_line(r.listing, "  LIST  OF  READ  LITTLE GROUP  OPERATORS AND IRREPS"));
  EXPECT_TRUE(has_line(r.listing, " => The representations of Gk are read from the input file "));
  EXPECT_EQ(after_k_record(r.listing)[0], "LITTLE_GROUP  4  4  1 1 1 1");

  // Read in lower case, the block is not found by the echo.
  input.replace(input.find("LITTLE_GROUP"), 12, "little_group");
  r = read_input(input);
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(quellin::n_ops, 4);
  EXPECT_EQ(after_k_record(r.listing)[0], "");
  for (const std::string& line : lines_of(r.listing)) EXPECT_NE(line.rfind("ops ", 0), 0u) << line;
}

TEST(QuellinReadIrreps, AnEmptyLabelEndsTheKVectorRecord) {
  quellin::reset_quellin_data();
  tlvr::fortran_io::Unit_Redirect listing(quellin::listing_unit);
  const std::vector<std::string> lines = {"nothing to echo"};
  quellin::List_Read_Irreps(quellin::listing_unit, {0.5f, 0.0f, -0.25f}, "", "P 1", lines, 1);
  EXPECT_TRUE(has_line(listing.output(), " => The conventional k-vector is: (  0.50000  0.00000 -0.25000 )  with label: "));
  EXPECT_TRUE(has_line(listing.output(), "  LIST  OF  READ  LITTLE GROUP  OPERATORS AND IRREPS"));
  EXPECT_TRUE(has_line(listing.output(), " => Number of generators of space group:   0"));
}

TEST(QuellinReadIrreps, WithoutASymbolTheGroupIsThatOfTheGenerators) {
  std::string input = fixture("p21c_gamma.smb");
  input.replace(input.find("SPGR P 21/c"), 11, "GEN -x,y+1/2,-z+1/2;-x,-y,-z");
  const Reading r = read_input(input);
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(quellin::space_group.Num_Reduced, 2);
  EXPECT_EQ(quellin::space_group.Centro_Code, 2);
}

}  // namespace
