// Magnetic form-factor tables: row order and correspondence, searches by ion
// code, and the radial integrals at s = 0.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tlvr_one_based.h"
#include "tlvr_scattering_chemistry.h"

namespace sc = tlvr::scattering_chemistry;

namespace {

// <j0>(s), and the bracket of <jl>(s) = s^2 (...) for l > 0.
double j0(const sc::Magnetic_Ff_Row_Type& r, double s) {
  // The seven coefficients are three pairs of amplitude and exponent, followed by a constant. At s
  // = 0 the exponentials are 1, so the sum is c[0] + c[2] + c[4] + c[6].
  const auto& c = r.coeff;
  const double s2 = s * s;
  return c[0] * std::exp(-c[1] * s2) + c[2] * std::exp(-c[3] * s2) + c[4] * std::exp(-c[5] * s2) + c[6];
}
// The rows of all four tables share one layout, so j0 can serve as the bracket here. The factor
// s^2 forces the result to 0 at s = 0 for any finite coefficients.
double jl(const sc::Magnetic_Ff_Row_Type& r, double s) { return s * s * j0(r, s); }

const sc::Magnetic_Ff_Row_Type& j0_row(int n) { return tlvr::at1(sc::magnetic_j0_table, n); }

TEST(MagneticFormFactors, TablesHaveTheirSizesAndRowsCorrespond) {
  sc::free_magnetic_ff_tables();
  sc::fill_magnetic_ff_tables();
  // The sizes are asserted, not merely expected, because the loops below index up to these limits
  // and must not run on shorter tables.
  ASSERT_EQ(sc::magnetic_j0_table.size(), 119u);
  ASSERT_EQ(sc::magnetic_j2_table.size(), 97u);
  ASSERT_EQ(sc::magnetic_j4_table.size(), 97u);
  ASSERT_EQ(sc::magnetic_j6_table.size(), 39u);
  for (int i = 1; i <= 97; ++i) {
    // The <j0> code is the other tables' code behind an "M": "MFE3" loses its prefix and gains a
    // blank to become "FE3 ", still four characters long.
    const std::string without_prefix = j0_row(i).code.substr(1) + " ";
    EXPECT_EQ(j0_row(i).code[0], 'M');
    EXPECT_EQ(tlvr::at1(sc::magnetic_j2_table, i).code, without_prefix);
    EXPECT_EQ(tlvr::at1(sc::magnetic_j4_table, i).code, without_prefix);
    // The <j6> table starts at <j0> row 59, so the offset is subtracted: row 67, "MGD3", becomes
    // row 9, "GD3 ". The last shared row, 97, lands on 39.
    if (i >= 59) {
      EXPECT_EQ(tlvr::at1(sc::magnetic_j6_table, i - sc::magnetic_j6_offset).code, without_prefix);
    }
  }
  // Rows 98 to 100 belong to neither series: they hold oxygen as "MO1 " and the two empty rows
  // "MXX1" and "MXX2".
  for (int i = 101; i <= 119; ++i) EXPECT_EQ(j0_row(i).code[0], 'J') << i;
  EXPECT_EQ(j0_row(27).code, "MFE3");
  EXPECT_EQ(tlvr::at1(sc::magnetic_j2_table, 27).code, "FE3 ");
  EXPECT_EQ(j0_row(67).code, "MGD3");
  EXPECT_EQ(tlvr::at1(sc::magnetic_j6_table, 9).code, "GD3 ");
  EXPECT_EQ(tlvr::at1(sc::magnetic_j6_table, 1).code, "CE2 ");
  EXPECT_EQ(tlvr::at1(sc::magnetic_j6_table, 21).code, "YB3 ");
  EXPECT_EQ(tlvr::at1(sc::magnetic_j6_table, 22).code, "U3  ");
  EXPECT_EQ(tlvr::at1(sc::magnetic_j6_table, 38).code, "AM7 ");
  EXPECT_EQ(tlvr::at1(sc::magnetic_j6_table, 39).code, "PR3 ");
}

TEST(MagneticFormFactors, TellingRowsHoldThePublishedCoefficients) {
  struct Case {
    // A pointer to the table lets rows from all four tables share one list and one loop. It points
    // at the vector itself, not at its storage, so a refill does not invalidate it.
    const std::vector<sc::Magnetic_Ff_Row_Type>* table;
    int row;
    sc::Magnetic_Ff_Row_Type expected;
  };
  sc::fill_magnetic_ff_tables();
  const auto* t0 = &sc::magnetic_j0_table;
  const auto* t2 = &sc::magnetic_j2_table;
  const auto* t4 = &sc::magnetic_j4_table;
  const auto* t6 = &sc::magnetic_j6_table;
  // Some repeats are intended by these expectations: NI3 and NI4 have the same <j2> coefficients,
  // "JHO2" fills rows 111 and 112, and oxygen appears under "MO1 " and "JO1 ". Empty braces stand
  // for seven zeros.
  const Case cases[] = {
      {t0, 20, {"MMN2", {0.422f, 17.684f, 0.5948f, 6.005f, 0.0043f, -0.609f, -0.0219f}}},
      {t0, 27, {"MFE3", {0.3972f, 13.2442f, 0.6295f, 4.9034f, -0.0314f, 0.3496f, 0.0044f}}},
      {t0, 36, {"MNI2", {0.0163f, 35.8826f, 0.3916f, 13.2233f, 0.6052f, 4.3388f, -0.0133f}}},
      {t0, 67, {"MGD3", {0.0186f, 25.3867f, 0.2895f, 11.1421f, 0.7135f, 3.752f, -0.0217f}}},
      {t2, 27, {"FE3 ", {1.3602f, 11.998f, 1.5188f, 5.003f, 0.4705f, 1.991f, 0.0038f}}},
      {t4, 27, {"FE3 ", {-0.5507f, 11.493f, 0.2153f, 4.906f, 0.3468f, 1.523f, 0.0095f}}},
      {t6, 9, {"GD3 ", {-0.0662f, 6.031f, -0.085f, 2.154f, 0.1323f, 0.891f, 0.0048f}}},
      {t2, 37, {"NI3 ", {1.1612f, 7.7f, 1.0027f, 3.263f, 0.2719f, 1.378f, 0.0025f}}},
      {t2, 38, {"NI4 ", {1.1612f, 7.7f, 1.0027f, 3.263f, 0.2719f, 1.378f, 0.0025f}}},
      {t0, 23, {"MMN5", {0.7405f, 5.07409f, 0.29237f, 11.66547f, -1.78834f, 0.00593f, 1.75568f}}},
      {t2, 23, {"MN5 ", {-0.11904f, 6.59893f, -0.23941f, 10.73086f, 0.35048f, 1.49116f, 0.00776f}}},
      {t4, 23, {"MN5 ", {0.19236f, 0.32487f, 1.67062f, 6.65663f, -1.82036f, 6.19424f, -0.04334f}}},
      {t0, 97, {"MPR3", {0.0504f, 24.9989f, 0.2572f, 12.0377f, 0.7142f, 5.0039f, -0.0219f}}},
      {t6, 39, {"PR3 ", {-0.0224f, 7.9931f, -0.1202f, 3.9406f, 0.1299f, 0.8938f, 0.0051f}}},
      {t0, 98, {"MO1 ", {0.115285f, 85.1973f, 0.556229f, 25.2522f, 0.332476f, 6.36207f, -0.00460676f}}},
      {t0, 99, {"MXX1", {}}},
      {t0, 100, {"MXX2", {}}},
      {t0, 101, {"JCE2", {0.031972f, 8.926222f, 0.265792f, 7.67851f, 0.682151f, 2.329783f, 0.020578f}}},
      {t0, 111, {"JHO2", {0.023234f, 0.70324f, 0.270745f, 9.993475f, 0.677581f, 2.521403f, 0.027101f}}},
      {t0, 112, {"JHO2", {0.023234f, 0.70324f, 0.270745f, 9.993475f, 0.677581f, 2.521403f, 0.027101f}}},
      {t0, 118, {"JYB3", {0.09238f, 2.046342f, 0.258408f, 7.471918f, 0.609716f, 1.913869f, 0.038824f}}},
      {t0, 119, {"JO1 ", {0.115285f, 85.1973f, 0.556229f, 25.2522f, 0.332476f, 6.36207f, -0.00460676f}}},
  };
  for (const Case& c : cases) EXPECT_EQ(tlvr::at1(*c.table, c.row), c.expected) << c.expected.code;
}

TEST(MagneticFormFactors, SearchByCodeIsExactAndTakesTheFirstRow) {
  sc::fill_magnetic_ff_tables();
  struct Case {
    const char* code;
    int row;
  };
  // All four characters count, blanks included: "MV0 " finds row 8 and "MV0" finds nothing, unlike
  // the dispersion search, which accepts "h" for "h ". Of the two "JHO2" rows the first, 111, is
  // returned.
  const Case cases[] = {{"JHO2", 111}, {"MO1 ", 98}, {"MMO1", 50}, {"MV0 ", 8}, {"MV0", 0}, {"mv0 ", 0},
                        {"MFE3", 27},  {"FE3 ", 0},  {"JO1 ", 119}, {"MXX1", 99}, {"    ", 0}};
  for (const Case& c : cases) EXPECT_EQ(sc::magnetic_j0_row_of(c.code), c.row) << "'" << c.code << "'";
  // Molybdenum's <j2> and <j4> rows carry the code that names oxygen in <j0>.
  EXPECT_EQ(tlvr::at1(sc::magnetic_j2_table, 50).code, "MO1 ");
  EXPECT_EQ(tlvr::at1(sc::magnetic_j4_table, 50).code, "MO1 ");
}

TEST(MagneticFormFactors, RadialIntegralsAtZeroAngle) {
  sc::fill_magnetic_ff_tables();
  // The sum for iron is 0.3972 + 0.6295 - 0.0314 + 0.0044 = 0.9997.
  EXPECT_NEAR(j0(j0_row(27), 0.0), 0.9997, 1e-6);
  // Every real ion has <j0>(0) = 1 within the fit; "MXX1" and "MXX2" are no
  // ions and give 0 at every s. Two J-rows are kept as tabulated although
  // their coefficients do not sum to 1: JND2 (1.0138) and JDY3 (1.1317).
  for (int i = 1; i <= 119; ++i) {
    const auto& r = j0_row(i);
    if (r.code == "MXX1" || r.code == "MXX2") {
      for (double s : {0.0, 0.2, 0.7}) EXPECT_EQ(j0(r, s), 0.0) << r.code;
    } else if (r.code == "JND2") {
      EXPECT_NEAR(j0(r, 0.0), 1.013817, 1e-5);
    } else if (r.code == "JDY3") {
      EXPECT_NEAR(j0(r, 0.0), 1.131665, 1e-5);
    } else {
      // The hundredth allows for fitted coefficients that do not add up to exactly 1. The two rows
      // outside it have their own branches above, so a change to their sums is noticed as well.
      EXPECT_NEAR(j0(r, 0.0), 1.0, 0.01) << r.code;
    }
  }
  for (const auto* table : {&sc::magnetic_j2_table, &sc::magnetic_j4_table, &sc::magnetic_j6_table})
    for (const auto& r : *table) EXPECT_EQ(jl(r, 0.0), 0.0) << r.code;
  // <j0> falls off with s for a 3d ion; the negative exponent of MMN2 only
  // makes its small third term grow slowly.
  EXPECT_LT(j0(j0_row(27), 0.5), j0(j0_row(27), 0.2));
  // Index 5 is the exponent of the third term, which therefore grows as exp(0.609 s^2). With the
  // amplitude 0.0043 it rises just to about 0.0050 at s = 0.5.
  EXPECT_EQ(j0_row(20).coeff[5], -0.609f);
  EXPECT_EQ(j0_row(15).code, "MCR2");
  // A negative first exponent also makes this term grow with s, very slowly: at s = 1 the factor
  // is exp(0.0055), about 1.006.
  EXPECT_EQ(j0_row(15).coeff[1], -0.0055f);
}

TEST(MagneticFormFactors, FillTwiceKeepsTheStorageAndFreeIsHarmless) {
  sc::fill_magnetic_ff_tables();
  const auto first = sc::magnetic_j0_table;
  // The address is taken from the <j6> table and the values from <j0>, so the second fill is
  // checked on two of the four tables it handles.
  const auto* storage = sc::magnetic_j6_table.data();
  sc::fill_magnetic_ff_tables();
  EXPECT_EQ(sc::magnetic_j6_table.data(), storage);
  EXPECT_EQ(sc::magnetic_j0_table, first);
  sc::free_magnetic_ff_tables();
  sc::free_magnetic_ff_tables();
  // One call empties the four tables together, and the repeated call finds nothing left to
  // release.
  EXPECT_TRUE(sc::magnetic_j0_table.empty() && sc::magnetic_j2_table.empty() && sc::magnetic_j4_table.empty() &&
              sc::magnetic_j6_table.empty());
  // Like the dispersion search, this one does not rebuild a freed table; a caller has to fill the
  // tables first or gets 0.
  EXPECT_EQ(sc::magnetic_j0_row_of("MFE3"), 0);
}

}  // namespace
