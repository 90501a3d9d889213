// X-ray form-factor table: rows, keys, and the four-Gaussian f0(s) against
// the electron count and an independent tabulation.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>

#include "tlvr_one_based.h"
#include "tlvr_scattering_chemistry.h"

namespace sc = tlvr::scattering_chemistry;

namespace {

// Float coefficients are widened to double before the exponentials, so the sum is carried in
// double throughout. At s = 0 each exponential is 1 and the result is c plus the four a
// coefficients.
double f0(const sc::Xray_Ff_Row_Type& r, double s) {
  double f = r.c;
  for (int k = 0; k < 4; ++k) f += r.a[k] * std::exp(-r.b[k] * s * s);
  return f;
}

// The search returns 0 for a key it does not find, while at1 counts rows from 1, so callers must
// fill the table first and pass a key it holds, padded to four characters.
const sc::Xray_Ff_Row_Type& row_of(const char* key) {
  return tlvr::at1(sc::xray_ff_table, sc::xray_ff_row_of(key));
}

// Electrons of a species: Z less the charge written after the sign.
int electrons(const sc::Xray_Ff_Row_Type& r) {
  // Works for one charge digit placed straight after the sign: "fe+3" gives 26 - 3 = 23 and "o-1 "
  // gives 8 + 1 = 9. Keys without a sign, valence forms such as "cv  " included, return Z itself.
  std::size_t sign = r.symbol.find_first_of("+-");
  if (sign == std::string::npos) return r.z;
  int charge = r.symbol[sign + 1] - '0';
  return r.symbol[sign] == '+' ? r.z - charge : r.z + charge;
}

TEST(XrayFormFactors, FillBuildsTheRowsInTheirOrder) {
  // The table is shared by the whole program, so it is released first to make the fill build it
  // from empty whatever ran before.
  sc::free_xray_ff_table();
  sc::fill_xray_ff_table();
  ASSERT_EQ(sc::xray_ff_table.size(), 214u);
  struct Case {
    int row;
    const char* key;
    int z;
  };
  const Case cases[] = {{1, "h   ", 1},   {10, "cv  ", 6},  {13, "o-1 ", 8},   {24, "siv ", 14}, {40, "ti+4", 22},
                        {54, "fe+3", 26},  {211, "cf  ", 98}, {212, "o-2 ", 8},  {213, "ze  ", 1},  {214, "d   ", 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(tlvr::at1(sc::xray_ff_table, c.row).symbol, c.key);
    EXPECT_EQ(tlvr::at1(sc::xray_ff_table, c.row).z, c.z) << c.key;
  }
  int previous_z = 0;
  // Stops at 211 because the three rows appended after californium have Z 8, 1 and 1 and would
  // break the rising order.
  for (int n = 1; n <= 211; ++n) {
    const auto& r = tlvr::at1(sc::xray_ff_table, n);
    EXPECT_EQ(r.symbol.size(), 4u);
    // isupper is undefined for negative char values, hence the cast.
    for (char ch : r.symbol) EXPECT_FALSE(std::isupper(static_cast<unsigned char>(ch))) << r.symbol;
    // Equal neighbours are allowed, since an element and its ions share Z: "fe  " in row 52 and
    // "fe+3" in row 54 are both 26.
    EXPECT_GE(r.z, previous_z) << r.symbol << ": rows run from hydrogen to californium";
    previous_z = r.z;
  }
}

TEST(XrayFormFactors, TellingRowsAsStored) {
  sc::fill_xray_ff_table();
  const sc::Xray_Ff_Row_Type expected[] = {
      {"h   ", 1, {0.493002f, 0.322912f, 0.140191f, 0.04081f}, {10.5109f, 26.1257f, 3.14236f, 57.7997f}, 0.003038f},
      {"o-1 ", 8, {4.1916f, 1.63969f, 1.52673f, -20.307f}, {12.8573f, 4.17236f, 47.0179f, -0.01404f}, 21.9412f},
      {"ti+4", 22, {19.5114f, 8.23473f, 2.01341f, 1.5208f}, {0.178847f, 6.67018f, -0.29263f, 12.9464f}, -13.28f},
      {"fe+3", 26, {11.1764f, 7.3863f, 3.3948f, 0.0724f}, {4.6147f, 0.3005f, 11.6729f, 38.5566f}, 0.9707f},
      {"o-2 ", 8, {4.758f, 3.637f, 0.0f, 0.0f}, {7.831f, 30.05f, 0.0f, 0.0f}, 1.594f},
      {"ze  ", 1, {}, {}, 0.0f},
      {"d   ", 1, {0.493002f, 0.322912f, 0.140191f, 0.04081f}, {10.5109f, 26.1257f, 3.14236f, 57.7997f}, 0.003038f},
  };
  // The defaulted operator== compares floats exactly, so the expected literals carry the f suffix
  // and no tolerance applies.
  for (const auto& e : expected) EXPECT_EQ(row_of(e.symbol.c_str()), e) << e.symbol;
}

TEST(XrayFormFactors, KeysMatchOnlyInTheirStoredForm) {
  sc::fill_xray_ff_table();
  struct Case {
    const char* key;
    int row;
  };
  // Row 0 stands for not found. "fe" fails where "fe  " succeeds because the blanks count in the
  // comparison.
  const Case cases[] = {{"fe+3", 54}, {"fe3+", 0}, {"FE+3", 0}, {"fe", 0},  {"fe  ", 52},
                        {"h   ", 1},  {"d   ", 214}, {"ze  ", 213}, {"o-2 ", 212}, {"xx  ", 0}};
  for (const Case& c : cases) EXPECT_EQ(sc::xray_ff_row_of(c.key), c.row) << c.key;
  sc::free_xray_ff_table();
  EXPECT_EQ(sc::xray_ff_row_of("fe+3"), 0) << "no rows while the table is released";
}

TEST(XrayFormFactors, ForwardScatteringCountsTheElectrons) {
  sc::fill_xray_ff_table();
  for (const auto& r : sc::xray_ff_table) {
    // All five operands are float, so this sum is rounded in single precision before it is stored;
    // the 1e-5 below allows for its difference from the double sum in f0.
    const double sum = r.a[0] + r.a[1] + r.a[2] + r.a[3] + r.c;
    EXPECT_NEAR(f0(r, 0.0), sum, 1e-5) << r.symbol;
    // The zero scatterer carries Z 1 but no scattering, so the electron count would expect 1 where
    // the sum is 0; it is checked for exact zeros and then skipped.
    if (r.symbol == "ze  ") {
      for (double s : {0.0, 0.3, 1.0}) EXPECT_EQ(f0(r, s), 0.0);
      continue;
    }
    EXPECT_NEAR(sum, electrons(r), 0.06) << r.symbol;
  }
  // 4.758 + 3.637 + 1.594 = 9.989, against 8 + 2 = 10 electrons.
  EXPECT_NEAR(f0(row_of("o-2 "), 0.0), 9.989, 1e-4);
}

TEST(XrayFormFactors, AgreeWithTheHartreeFockTabulationOfNeutralAtoms) {
  // Form factors of the free atoms tabulated by Hubbell et al. (1975); the
  // four-Gaussian fits of relativistic wave functions stay within 1 % + 0.02.
  struct Case {
    const char* key;
    double s, f;
  };
  const Case cases[] = {
      {"c   ", 0.1, 5.122},  {"c   ", 0.25, 2.961}, {"c   ", 0.5, 1.686},  {"c   ", 1.0, 1.112},
      {"o   ", 0.1, 7.244},  {"o   ", 0.25, 4.805}, {"o   ", 0.5, 2.335},  {"o   ", 1.0, 1.376},
      {"si  ", 0.1, 12.139}, {"si  ", 0.25, 8.852}, {"si  ", 0.5, 6.232},  {"si  ", 1.0, 2.692},
      {"fe  ", 0.1, 23.666}, {"fe  ", 0.25, 18.34}, {"fe  ", 0.5, 11.468}, {"fe  ", 1.0, 6.515},
      {"cu  ", 0.1, 27.081}, {"cu  ", 0.25, 21.688}, {"cu  ", 0.5, 13.667}, {"cu  ", 1.0, 7.123},
      {"mo  ", 0.1, 38.627}, {"mo  ", 0.25, 30.598}, {"mo  ", 0.5, 21.682},
      {"gd  ", 0.1, 59.284}, {"gd  ", 0.25, 49.026}, {"gd  ", 0.5, 35.31},
      {"pb  ", 0.1, 77.282}, {"pb  ", 0.25, 65.27},  {"pb  ", 0.5, 48.459},
  };
  sc::fill_xray_ff_table();
  // The relative part governs heavy atoms and the constant part small values: iron at s = 0.1 may
  // differ by 0.257, carbon at s = 1.0 by 0.031.
  for (const Case& c : cases) EXPECT_NEAR(f0(row_of(c.key), c.s), c.f, 0.01 * c.f + 0.02) << c.key << " s=" << c.s;
}

TEST(XrayFormFactors, FillTwiceKeepsTheStorageAndFreeIsHarmless) {
  sc::fill_xray_ff_table();
  // A copy, not a reference, so that it outlives the refill and the release it is compared across.
  const auto first = sc::xray_ff_table;
  // Only compared as an address, and only before the release below, which gives up the storage it
  // points to.
  const auto* storage = sc::xray_ff_table.data();
  sc::fill_xray_ff_table();
  EXPECT_EQ(sc::xray_ff_table.data(), storage);
  EXPECT_EQ(sc::xray_ff_table, first);
  sc::free_xray_ff_table();
  sc::free_xray_ff_table();
  EXPECT_TRUE(sc::xray_ff_table.empty());
  sc::fill_xray_ff_table();
  EXPECT_EQ(sc::xray_ff_table, first);
}

}  // namespace
