// Single reflections: sin(theta)/lambda, operators on indices and phases,
// Cartesian directions, list estimates, list records and the printed list.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "crystal_cells.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_fortran_io.h"
#include "tlvr_reflections_utilities.h"

using namespace tlvr::reflections_utilities;

using crystal_cells::make_cell;

namespace {

// With the identity as rotation the indices stay as they are, so a change of phase can come from
// the translation alone.
Seitz_Operator_Type translation_op(Vec3<float> t) {
  Seitz_Operator_Type op;
  op.Rotation = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  op.Translation = t;
  return op;
}

}  // namespace

// Expected values come from d-spacings worked out by hand, not from the cell's own reciprocal
// metric, so an error in make_cell shows up here too.
TEST(ReflectionBasics, SinThetaOverLambdaAgreesWithBraggsLaw) {
  // Independent truth: d-spacings of a cubic and a hexagonal cell from their
  // textbook formulas, S = 1 / (2 d).
  const Cell_Type cubic = make_cell({4.0f, 4.0f, 4.0f}, {90, 90, 90});
  const Cell_Type hexa = make_cell({3.0f, 3.0f, 5.0f}, {90, 90, 120});
  struct Case { Vec3<int> h; const Cell_Type* cell; double d; };
  // For (1, 1, 2) in the hexagonal cell, 1/d^2 = 4/3 (1 + 1 + 1) / 9 + 4 / 25 = 0.604, so d =
  // 1.286 and S = 0.389. The entries with a negative index check the sign of the h k term, which a
  // cubic cell cannot show.
  const Case cases[] = {
      {{1, 0, 0}, &cubic, 4.0},
      {{1, 1, 1}, &cubic, 4.0 / std::sqrt(3.0)},
      {{-2, 3, 1}, &cubic, 4.0 / std::sqrt(14.0)},
      {{1, 0, 0}, &hexa, 1.0 / std::sqrt(4.0 / 3.0 / 9.0)},
      {{1, 1, 2}, &hexa, 1.0 / std::sqrt(4.0 / 3.0 * 3.0 / 9.0 + 4.0 / 25.0)},
      {{1, -1, 0}, &hexa, 1.0 / std::sqrt(4.0 / 3.0 * 1.0 / 9.0)},
      {{2, -1, 1}, &hexa, 1.0 / std::sqrt(4.0 / 3.0 * 3.0 / 9.0 + 1.0 / 25.0)},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(hs_i(c.h, *c.cell), 0.5 / c.d, 2e-6) << c.h[0] << c.h[1] << c.h[2];
    const Vec3<float> hr{static_cast<float>(c.h[0]), static_cast<float>(c.h[1]), static_cast<float>(c.h[2])};
    EXPECT_FLOAT_EQ(hs_r(hr, *c.cell), hs_i(c.h, *c.cell));
  }
  EXPECT_EQ(hs_i({0, 0, 0}, cubic), 0.0f);
  // Fractional indices must not be rounded: h = 0.5 on a 4 unit axis acts as a spacing of 8, and 1
  // / (2 * 8) = 1/16.
  EXPECT_NEAR(hs_r({0.5f, 0.0f, 0.0f}, cubic), 1.0 / 16.0, 1e-7);
}

TEST(ReflectionBasics, IndicesActAsRowVectors) {
  // (h k l) R with R the operator -y, x-y, z of a three-fold axis.
  Seitz_Operator_Type op;
  // Rows of the matrix are the inner braces. For (2, 3, 4) the row-vector product is (3, -2 - 3,
  // 4) = (3, -5, 4); the matrix times a column would give (-3, -1, 4), so a transposed product
  // fails.
  op.Rotation = {{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}};
  EXPECT_EQ(hr_i({1, 0, 0}, op), (Vec3<int>{0, -1, 0}));
  EXPECT_EQ(hr_i({0, 1, 0}, op), (Vec3<int>{1, -1, 0}));
  EXPECT_EQ(hr_i({2, 3, 4}, op), (Vec3<int>{3, -5, 4}));
  const Vec3<float> k = hr_r({0.5f, 0.25f, 1.0f}, op);
  EXPECT_TRUE(hkl_equalr(k, {0.25f, -0.75f, 1.0f}));
}

TEST(ReflectionBasics, RealIndicesCompareWithinTheirTolerance) {
  // Together the first two lines place the tolerance for each index between 0.0001 and 0.0003.
  // Integer indices are compared exactly.
  EXPECT_TRUE(hkl_equalr({1.0f, 0.0f, 0.0f}, {1.0001f, 0.0f, -0.0001f}));
  EXPECT_FALSE(hkl_equalr({1.0f, 0.0f, 0.0f}, {1.0f, 0.0003f, 0.0f}));
  EXPECT_TRUE(hkl_equali({1, -2, 3}, {1, -2, 3}));
  EXPECT_FALSE(hkl_equali({1, -2, 3}, {1, 2, 3}));
}

TEST(ReflectionBasics, PhaseOfAnEquivalentReflectionStaysInOneTurn) {
  struct Case { Vec3<int> h; float phase; Vec3<float> t; float expected; };
  // The expected phase is phase - 360 H.t brought into [0, 360). For (41, 0, 0) with t = 1/4 that
  // is 30 - 3690 = -3660, and adding eleven turns gives 300. The negative index goes the other
  // way: 30 + 3690 = 3720, less ten turns is 120.
  const Case cases[] = {
      {{1, 0, 0}, 0.0f, {0.5f, 0, 0}, 180.0f},
      {{3, 0, 0}, 90.0f, {0.5f, 0, 0}, 270.0f},
      {{1, 1, 1}, 10.0f, {0.25f, 0.25f, 0.25f}, 100.0f},
      // Large indices: 360 H.t far beyond ten turns.
      {{40, 0, 0}, 30.0f, {0.25f, 0, 0}, 30.0f},
      {{41, 0, 0}, 30.0f, {0.25f, 0, 0}, 300.0f},
      {{-41, 0, 0}, 30.0f, {0.25f, 0, 0}, 120.0f},
      {{0, 0, 0}, 359.5f, {0.5f, 0.5f, 0.5f}, 359.5f},
  };
  for (const Case& c : cases) {
    Vec3<int> k{};
    // Starting at -1, outside the allowed range, makes a phase that was never written fail the
    // checks below.
    float pk = -1.0f;
    hkl_rpi(c.h, c.phase, translation_op(c.t), k, pk);
    EXPECT_EQ(k, c.h);
    EXPECT_NEAR(pk, c.expected, 1e-3) << c.h[0];
    EXPECT_GE(pk, 0.0f);
    EXPECT_LT(pk, 360.0f);
    Vec3<float> kr{};
    float pr = -1.0f;
    hkl_rpr({static_cast<float>(c.h[0]), static_cast<float>(c.h[1]), static_cast<float>(c.h[2])}, c.phase,
            translation_op(c.t), kr, pr);
    EXPECT_NEAR(pr, c.expected, 1e-3);
  }
}

TEST(ReflectionBasics, CartesianUnitVectorIsNormalToTheLatticePlanes) {
  const Cell_Type cell = make_cell({4.0f, 5.0f, 6.0f}, {80, 95, 105});
  // The reciprocal vector of H is normal to the plane through a/h, b/k, c/l:
  // it is orthogonal to the differences of the plane's axis intercepts.
  const Vec3<int> h{1, 2, 3};
  const Vec3<float> u = unit_cart_hkli(h, cell);
  EXPECT_NEAR(u[0] * u[0] + u[1] * u[1] + u[2] * u[2], 1.0, 1e-6);
  // Column j of Cr_Orth_cel is cell axis j in Cartesian components; scaled by 1/h, 1/k or 1/l it
  // ends where the plane cuts that axis.
  auto column = [&](int j, float s) {
    return Vec3<float>{cell.Cr_Orth_cel[0][j] * s, cell.Cr_Orth_cel[1][j] * s, cell.Cr_Orth_cel[2][j] * s};
  };
  const Vec3<float> pa = column(0, 1.0f / h[0]), pb = column(1, 1.0f / h[1]), pc = column(2, 1.0f / h[2]);
  // Two differences of the three intercepts span the plane, so being orthogonal to both is enough
  // to be its normal.
  for (const auto& [p, q] : {std::pair{pa, pb}, std::pair{pb, pc}}) {
    const float dot = u[0] * (p[0] - q[0]) + u[1] * (p[1] - q[1]) + u[2] * (p[2] - q[2]);
    EXPECT_NEAR(dot, 0.0f, 1e-5);
  }
  const Vec3<float> ur = unit_cart_hklr({1.0f, 2.0f, 3.0f}, cell);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(ur[i], u[i]);
  // (0, 0, 0) has no direction: a zero vector, not a division by zero.
  EXPECT_EQ(unit_cart_hkli({0, 0, 0}, cell), (Vec3<float>{0, 0, 0}));
  EXPECT_EQ(unit_cart_hklr({0, 0, 0}, cell), (Vec3<float>{0, 0, 0}));
}

TEST(ReflectionBasics, EstimatedNumberOfReflections) {
  // The full sphere is 8 * 0.125 * 1.05 * 4 pi 100 / 3 = 439.8, cut to 439. With a multiplicity
  // the whole number is doubled first and then divided: 878 / 4 gives 219. A multiplicity of 0
  // divides by 1, hence 878.
  EXPECT_EQ(get_maxnumref(0.5f, 100.0f), 439);
  EXPECT_EQ(get_maxnumref(0.5f, 100.0f, std::nullopt, 4), 219);
  EXPECT_EQ(get_maxnumref(0.5f, 100.0f, std::nullopt, 0), 878);
  // The shell between 0.25 and 0.5: 8 (0.125 * 1.05 - 0.015625) * 4 pi 100 / 3.
  EXPECT_EQ(get_maxnumref(0.5f, 100.0f, 0.25f), 387);
  // A lower limit above the upper one estimates nothing; huge spheres stay
  // within the integers, also when doubled for the unique estimate.
  EXPECT_EQ(get_maxnumref(0.1f, 100.0f, 0.5f), 0);
  // The estimate is capped at half the largest int so that doubling it still fits. That maximum is
  // odd, so half of it doubled is one less than the maximum.
  EXPECT_EQ(get_maxnumref(1000.0f, 1.0e6f), std::numeric_limits<int>::max() / 2);
  EXPECT_EQ(get_maxnumref(1000.0f, 1.0e6f, std::nullopt, 1), std::numeric_limits<int>::max() - 1);
}

TEST(ReflectionBasics, ListsAreRecreatedWithClearedRecords) {
  Hkl_List_Type list;
  init_reflist(list, 0);
  EXPECT_EQ(list.Num_Refs, 0);
  EXPECT_TRUE(list.Ref.empty());
  init_reflist(list, 10);
  // Record 3 is dirtied because it also exists in the list of 5 made next; a mere resize would
  // keep its old values and fail the comparison.
  list.Ref[3].F_Obs = 5.0f;
  list.Ref[3].Hkl = {1, 2, 3};
  init_reflist(list, 5);
  ASSERT_EQ(list.Num_Refs, 5);
  ASSERT_EQ(list.Ref.size(), 5u);
  for (const Hkl_Record_Type& r : list.Ref) EXPECT_EQ(r, Hkl_Record_Type{});
  init_reflist(list);
  EXPECT_EQ(list.Num_Refs, 0);
  EXPECT_TRUE(list.Ref.empty());
  // A negative count is stored as given while no record is created, so Num_Refs and the size of
  // Ref differ here.
  init_reflist(list, -3);
  EXPECT_EQ(list.Num_Refs, -3);
  EXPECT_TRUE(list.Ref.empty());
}

TEST(ReflectionBasics, PrintedListOfReflections) {
  Hkl_List_Type list;
  init_reflist(list, 2);
  // The fields stand in another order than the printed columns: after the multiplicity come
  // |Fobs|, |Fc|, SFobs and sin(theta)/lambda. Delta is not stored but printed as 10.5 - 9.25 =
  // 1.25.
  list.Ref[0] = {{1, 0, -2}, 2, 10.5f, 9.25f, 0.5f, 0.125f};
  list.Ref[1] = {{-3, 4, 0}, 4, 1.0f, 2.0f, 0.1f, 0.5f};
  // A record beyond the count is not part of the list.
  list.Num_Refs = 1;
  std::string out;
  {
    // Text written to unit 6 is captured while r lives, so it must be copied out before the block
    // ends.
    tlvr::fortran_io::Unit_Redirect r(6);
    write_reflist_info(list, 6, "nuc");
    out = r.output();
  }
  const std::string expected =
      "\n\n"
      "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)\n"
      "    ===================================================\n"
      "\n"
      "   H   K   L   Mult  SinTh/Lda    |Fobs|      SFobs        |Fc|       Delta\n"
      "\n"
      "   1   0  -2    2     0.12500    10.50000     0.50000     9.25000     1.25000\n"
      " \n \n"
      " => Number of Reflections:      1\n"
      " => H_max:    1    K_max:    0    L_max:   -2\n"
      " => H_min:    1    K_min:    0    L_min:   -2\n"
      " \n";
  EXPECT_EQ(out, expected);

  // An empty list must report 0 for the index extremes, not the start values of a search for them.
  Hkl_List_Type empty;
  {
    tlvr::fortran_io::Unit_Redirect r(6);
    write_reflist_info(empty);
    out = r.output();
  }
  // Without a mode the title begins at the very start of the output; naming one, even "XRY" with
  // the same title, puts two line breaks before it.
  EXPECT_EQ(out.rfind("    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)\n", 0), 0u);
  EXPECT_NE(out.find(" => Number of Reflections:      0\n"), std::string::npos);
  EXPECT_NE(out.find(" => H_max:    0    K_max:    0    L_max:    0\n"), std::string::npos);
  {
    tlvr::fortran_io::Unit_Redirect r(6);
    write_reflist_info(empty, 6, "XRY");
    out = r.output();
  }
  EXPECT_EQ(out.rfind("\n\n    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)\n", 0), 0u);
}
