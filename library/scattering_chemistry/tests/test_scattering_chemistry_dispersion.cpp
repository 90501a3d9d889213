// Anomalous-dispersion table and the two rules that choose its column.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>  // atoi

#include "tlvr_one_based.h"
#include "tlvr_scattering_chemistry.h"

namespace sc = tlvr::scattering_chemistry;

namespace {

// Row numbers count from 1 and agree with the atomic number up to 97; row 98 is the zero scatterer
// "ze". The table must be filled before the call, and the reference must not be used after the
// table is freed.
const sc::Dispersion_Row_Type& row(int z) { return tlvr::at1(sc::dispersion_table, z); }

TEST(DispersionTable, TellingRowsAndZeroRows) {
  // The table is shared by the tests, so it is emptied first to make the fill start from nothing.
  sc::free_dispersion_table();
  sc::fill_dispersion_table();
  ASSERT_EQ(sc::dispersion_table.size(), 98u);
  const sc::Dispersion_Row_Type expected[] = {
      {"li", {0.002f, 0.002f, 0.001f, 0.0f, 0.0f}, {0.001f, 0.001f, 0.0f, 0.0f, 0.0f}},
      {"o ", {0.090f, 0.069f, 0.047f, 0.008f, 0.003f}, {0.073f, 0.052f, 0.032f, 0.006f, 0.004f}},
      {"fe", {-1.339f, -2.095f, -1.179f, 0.301f, 0.244f}, {0.764f, 0.566f, 3.204f, 0.845f, 0.545f}},
      {"cu", {-0.795f, -1.129f, -2.019f, 0.263f, 0.265f}, {1.196f, 0.888f, 0.589f, 1.266f, 0.826f}},
      {"gd", {-5.779f, -7.565f, -9.242f, -0.564f, -0.774f}, {5.773f, 4.427f, 11.946f, 3.904f, 2.595f}},
      {"bk", {-14.827f, -10.539f, -6.498f, -7.990f, -7.485f}, {26.801f, 21.942f, 16.317f, 4.908f, 7.931f}},
  };
  // These numbers pair by position with the expected rows: 26 goes with "fe", 97 with "bk". The
  // loop bound 6 has to change along with both lists.
  const int rows[] = {3, 8, 26, 29, 64, 97};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(row(rows[k]), expected[k]) << expected[k].symbol;
  // Empty braces give five zeros for f' and five for f'', so the whole-row comparison demands
  // zeros in all the columns.
  const sc::Dispersion_Row_Type zero_h{"h ", {}, {}}, zero_he{"he", {}, {}}, zero_ze{"ze", {}, {}};
  EXPECT_EQ(row(1), zero_h);
  EXPECT_EQ(row(2), zero_he);
  EXPECT_EQ(row(98), zero_ze);
}

TEST(DispersionTable, RowsFollowAtomicNumberAndAbsorbAtEveryLine) {
  sc::fill_dispersion_table();
  const char* some[][2] = {{"6", "c "}, {"42", "mo"}, {"74", "w "}, {"92", "u "}, {"96", "cm"}};
  for (auto& s : some) EXPECT_EQ(row(std::atoi(s[0])).symbol, s[1]);
  for (int z = 3; z <= 97; ++z)
    for (float f2 : row(z).f_double_prime) EXPECT_GE(f2, 0.0f) << row(z).symbol;
  // Each anode element sits just below its own K edge: its f' is lowest at
  // its own line (Cr column 1, Fe 2, Cu 3, Mo 4, Ag 5).
  const int anodes[] = {24, 26, 29, 42, 47};
  // The iterator distance counts from 0 and the columns from 1. For copper, -2.019 is the lowest
  // f' at offset 2, hence column 3.
  for (int column = 1; column <= 5; ++column) {
    const auto& fp = row(anodes[column - 1]).f_prime;
    EXPECT_EQ(std::min_element(fp.begin(), fp.end()) - fp.begin() + 1, column) << row(anodes[column - 1]).symbol;
  }
}

TEST(DispersionTable, SymbolSearchIsCaseExactAndTheZeroScattererIsZeroBothWays) {
  sc::fill_dispersion_table();
  struct Case {
    const char* symbol;
    int row;
  };
  // Row 0 means not found. A missing trailing blank is tolerated, "h" finding "h ", but case is
  // not, so "Fe" fails.
  const Case cases[] = {{"fe", 26}, {"Fe", 0}, {"h", 1}, {"h ", 1}, {"ze", 98}, {"bk", 97}, {"cf", 0}, {"", 0}};
  for (const Case& c : cases) EXPECT_EQ(sc::dispersion_row_of(c.symbol), c.row) << "'" << c.symbol << "'";
  // By its symbol and by the Z of 1 the X-ray table gives it.
  EXPECT_EQ(row(sc::dispersion_row_of("ze")).f_prime, (std::array<float, 5>{}));
  EXPECT_EQ(row(1).f_double_prime, (std::array<float, 5>{}));
}

TEST(DispersionTable, EngineTakesTheFirstLineBelowWavelengthPlusATenth) {
  struct Case {
    float wavelength;
    int column;
  };
  // For 2.0 the limit is 2.1, below chromium's line near 2.29 but above iron's near 1.94, hence
  // column 2. At 0.3 and 0.0 no line lies below the limit and the last column is taken.
  const Case cases[] = {{1.5406f, 3}, {1.44f, 4}, {1.0f, 4}, {2.5f, 1}, {2.29f, 1}, {2.0f, 2},
                        {0.3f, 5},    {0.56f, 5}, {0.71f, 4}, {0.61f, 4}, {0.0f, 5}};
  for (const Case& c : cases) EXPECT_EQ(sc::engine_dispersion_column(c.wavelength), c.column) << c.wavelength;
}

TEST(DispersionTable, ToolsTakeTheNearestLine) {
  struct Case {
    float wavelength;
    int column;
  };
  // The two rules disagree at 1.44: copper's line is nearest, column 3, while the engine rule
  // gives 4. The pair 0.63 and 0.64 brackets the midpoint between the silver and molybdenum lines.
  const Case cases[] = {{1.0f, 4}, {1.2f, 3}, {1.5406f, 3}, {2.5f, 1}, {0.3f, 5}, {1.44f, 3}, {0.63f, 5}, {0.64f, 4}};
  for (const Case& c : cases) EXPECT_EQ(sc::nearest_dispersion_column(c.wavelength), c.column) << c.wavelength;
}

TEST(DispersionTable, FillTwiceKeepsTheStorageAndFreeIsHarmless) {
  sc::free_dispersion_table();
  sc::free_dispersion_table();
  EXPECT_TRUE(sc::dispersion_table.empty());
  // The search does not fill the table itself, so on an empty one even iron gives 0.
  EXPECT_EQ(sc::dispersion_row_of("fe"), 0);
  sc::fill_dispersion_table();
  const auto first = sc::dispersion_table;
  const auto* storage = sc::dispersion_table.data();
  sc::fill_dispersion_table();
  EXPECT_EQ(sc::dispersion_table.data(), storage);
  EXPECT_EQ(sc::dispersion_table, first);
}

}  // namespace
