// Single items of QZF keyword files: cell, wavelengths, sin(theta)/lambda
// range, space-group text and setting transformation.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "structure_files_tests.h"
#include "tlvr_structure_files.h"

namespace {

using namespace tlvr::structure_files;
using structure_files_test::split_lines;

// A title and a comment that hold the word "cell" before the cell line: a
// keyword counts only as the first word of a line that is no comment.
std::vector<std::string> quartz_items() {
  // The readers take the whole list with a first and a last line, counted from 1 and both
  // included, and each looks for its own keyword.
  return split_lines(
      "Title  the cell of quartz\n"
      "! cell 1 1 1 90 90 90\n"
      "Cell 4.9134(2) 4.9134(2) 5.4052(3) 90 90 120\n"
      "wave 1.5406 1.5444\n"
      "rngsl 0.6\n"
      "spgr P 32 2 1\n"
      "trans a-b,a+b,c;0,0,1/2\n");
}

TEST(QzfItems, CellFromItsKeywordLineWithStandardDeviations) {
  const auto lines = quartz_items();
  const int n = static_cast<int>(lines.size());
  Cell_Type cell;
  // The error state is global to the library, so a failure left by an earlier test is cleared
  // before the assertion looks at it.
  init_err_structure_files();
  qzf_read_cell(lines, 1, n, cell);
  ASSERT_FALSE(structure_error);
  EXPECT_FLOAT_EQ(cell.Lengths[2], 5.4052f);
  EXPECT_FLOAT_EQ(cell.Angles[2], 120.0f);
  Cell_Type full;
  qzf_read_cell_sigmas(lines, 1, n, full);
  ASSERT_FALSE(structure_error);
  // The number in brackets counts units of the last decimal: 5.4052(3) gives 3 x 0.0001 = 0.0003.
  EXPECT_NEAR(full.Lengths_Sig[2], 0.0003f, 1e-7f);
  // The volume is about 4.9134 x 4.9134 x 5.4052 x sin(120) = 113, so the bound just shows that it
  // was worked out.
  EXPECT_GT(full.Dir_Vol, 100.0f);
}

TEST(QzfItems, WavelengthsAndSinThetaOverLambdaRange) {
  const auto lines = quartz_items();
  const int n = static_cast<int>(lines.size());
  float l1 = 0, l2 = 0, ratio = 0, lo = 0, hi = 0;
  qzf_read_wave(lines, 1, n, l1, l2, ratio);
  EXPECT_FLOAT_EQ(l2, 1.5444f);
  // The wave line gives two wavelengths and no ratio; 0.5 is what the reader fills in, as the
  // variable began at 0.
  EXPECT_FLOAT_EQ(ratio, 0.5f);
  qzf_read_rngsl(lines, 1, n, lo, hi);
  // A single number is the upper limit, and the lower one becomes 0.
  EXPECT_FLOAT_EQ(lo, 0.0f);
  EXPECT_FLOAT_EQ(hi, 0.6f);
  // The range 1 to 1 holds the title alone, so with no rngsl line the upper limit goes from 0.6 to
  // the default 1.0.
  qzf_read_rngsl(lines, 1, 1, lo, hi);
  EXPECT_FLOAT_EQ(hi, 1.0f);
}

TEST(QzfItems, SpaceGroupSymbolAndMissingSubgroup) {
  const auto lines = quartz_items();
  const int n = static_cast<int>(lines.size());
  std::string symbol;
  qzf_read_spacegroup(lines, 1, n, symbol);
  EXPECT_EQ(symbol, "P 32 2 1");
  qzf_read_spacegroup(lines, 1, n, symbol, true);
  EXPECT_EQ(structure_error_message, " Problems reading the Space Group symbol/number");
}

TEST(QzfItems, TransformationAsSymbolOrTwelveNumbers) {
  const auto lines = quartz_items();
  const int n = static_cast<int>(lines.size());
  std::array<std::array<float, 3>, 3> m{};
  std::array<float, 3> origin{};
  qzf_read_trans(lines, 1, n, m, origin);
  ASSERT_FALSE(structure_error) << structure_error_message;
  EXPECT_FLOAT_EQ(m[0][0], 1.0f);
  // Each row holds one new axis: a-b is the row 1 -1 0. Stored by columns, this element would be
  // +1, from a+b.
  EXPECT_FLOAT_EQ(m[0][1], -1.0f);
  EXPECT_FLOAT_EQ(origin[2], 0.5f);
  // Nine matrix numbers, then three of the origin. This matrix is symmetric, so the order of rows
  // and columns rests on the symbol case above.
  const auto numbers = split_lines("trans 0 1 0 1 0 0 0 0 -1 0.25 0 0");
  qzf_read_trans(numbers, 1, 1, m, origin);
  EXPECT_FLOAT_EQ(m[1][0], 1.0f);
  EXPECT_FLOAT_EQ(origin[0], 0.25f);
  const auto bad = split_lines("trans a+q,b,c");
  qzf_read_trans(bad, 1, 1, m, origin);
  EXPECT_TRUE(structure_error);
  // Finding the text at position 0 means that the message starts with it; the detail after the
  // arrow is left open.
  EXPECT_EQ(structure_error_message.rfind(" Bad matrix/origin setting in string: a+q,b,c -> ", 0), 0u)
      << structure_error_message;
}

TEST(QzfItems, CellLineNeedsItsKeywordAndSixParameters) {
  Cell_Type cell;
  std::string line = "cells 5 5 5 90 90 90";
  qzf_read_cell_line(line, cell);
  EXPECT_FALSE(structure_error);
  line = "cell 5 5 5 90 90";
  qzf_read_cell_line(line, cell);
  EXPECT_EQ(structure_error_message, " Error reading the Cell Parameters");
}

}  // namespace
