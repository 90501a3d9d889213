// Cell records: construction against an independent double-precision
// geometry, failures, change of setting, volume sigmas, the printed report
// and the binary record.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>  // pair
#include <sstream>
#include <string>
#include <vector>

#include "little_endian_words.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_3d.h"  // math3d_error
#include "tlvr_math_general.h"  // to_rad

using namespace tlvr::crystal_metrics;

namespace {

using D3 = std::array<double, 3>;
using DM = std::array<D3, 3>;

using tlvr::math_general::to_rad;

double dot(const D3& a, const D3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The cell's edges as Cartesian vectors built directly from the parameters,
// and the metrics that follow from them, all in double.
struct Reference {
  // gr is the plain inverse of gd, with no factor of 2 pi, so a 4-unit cubic edge has the
  // reciprocal length 0.25. Angles are in degrees.
  DM gd{}, gr{};
  double volume = 0;
  D3 rec_lengths{}, rec_angles{};
};

// Puts a along x and b in the xy-plane, then finds c from its dot products with a and b. The
// angles must close a cell: otherwise the root for c's height is taken of a negative number, and a
// gamma of 180 divides by a sine of practically 0.
Reference reference(const Vec3<float>& l, const Vec3<float>& ang) {
  const double ca = std::cos(ang[0] * to_rad), cb = std::cos(ang[1] * to_rad), cg = std::cos(ang[2] * to_rad);
  const double sg = std::sin(ang[2] * to_rad);
  const D3 a = {l[0], 0, 0};
  const D3 b = {l[1] * cg, l[1] * sg, 0};
  const double cy = l[2] * (ca - cb * cg) / sg;
  // The z component is what remains of c's length after x and y. For 3 4 5 with beta 100, c is
  // about (-0.868, 0, 4.924).
  const D3 c = {l[2] * cb, cy, std::sqrt(l[2] * l[2] - l[2] * cb * l[2] * cb - cy * cy)};
  const D3 e[3] = {a, b, c};
  Reference r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.gd[i][j] = dot(e[i], e[j]);
  // With a along x and b in the xy-plane the edge matrix is triangular, so the triple product is
  // just the product of its diagonal.
  r.volume = a[0] * b[1] * c[2];
  // The reciprocal metric is the inverse of the direct one (cofactors).
  const DM& g = r.gd;
  const double det = g[0][0] * (g[1][1] * g[2][2] - g[1][2] * g[2][1]) - g[0][1] * (g[1][0] * g[2][2] - g[1][2] * g[2][0]) +
                     g[0][2] * (g[1][0] * g[2][1] - g[1][1] * g[2][0]);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Taking the two other rows and columns in cyclic order builds the cofactor's sign into the
      // difference, so no separate (-1)^(i+j) is needed. Rows follow j and columns follow i, which
      // is the transposition an inverse requires.
      const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
      r.gr[i][j] = (g[i1][j1] * g[i2][j2] - g[i1][j2] * g[i2][j1]) / det;
    }
  // The diagonal of the reciprocal metric holds the squared reciprocal lengths; these must be
  // known before the angles below are divided by them.
  for (int i = 0; i < 3; ++i) r.rec_lengths[i] = std::sqrt(r.gr[i][i]);
  // The cosine of alpha* is b*.c* over the product of the two lengths, and likewise for the other
  // two in cyclic order.
  r.rec_angles = {std::acos(r.gr[1][2] / (r.rec_lengths[1] * r.rec_lengths[2])) / to_rad,
                  std::acos(r.gr[0][2] / (r.rec_lengths[0] * r.rec_lengths[2])) / to_rad,
                  std::acos(r.gr[0][1] / (r.rec_lengths[0] * r.rec_lengths[1])) / to_rad};
  return r;
}

// (m^t n)(i, j) in double.
DM transposed_product(const Mat3<float>& m, const Mat3<float>& n) {
  DM p{};
  // m[k][i] runs down column i of m, so the result holds the dot products of columns. The cast
  // makes each product double, which keeps the test's own rounding well below the tolerance it
  // checks.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) p[i][j] += double(m[k][i]) * n[k][j];
  return p;
}

// Row by column as usual, in double; used to check that a matrix times its stated inverse gives
// the identity.
DM product(const Mat3<float>& m, const Mat3<float>& n) {
  DM p{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) p[i][j] += double(m[i][k]) * n[k][j];
  return p;
}

// The tolerance is relative to a scale given by the caller, not to the element, because many
// wanted elements are 0. With a scale of 25 it is 7.5e-5.
void expect_matrix_near(const DM& got, const DM& want, double scale, const std::string& what) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(got[i][j], want[i][j], 3e-6 * scale) << what << " (" << i + 1 << "," << j + 1 << ")";
}

// Widens the float matrix and hands it to the double version, so both share one tolerance.
void expect_matrix_near(const Mat3<float>& got, const DM& want, double scale, const std::string& what) {
  DM g{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) g[i][j] = got[i][j];
  expect_matrix_near(g, want, scale, what);
}

const DM identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

struct Cell_Case {
  Vec3<float> lengths, angles;
};

// Shared by the geometry test and by the last test of the file. The third edge is at least as long
// as the other two in these cells, which the scale for GD in the geometry test relies on.
const Cell_Case cells[] = {
    {{4, 4, 4}, {90, 90, 90}},          {{3, 4, 5}, {90, 100, 90}},  {{3, 3, 5}, {90, 90, 120}},
    {{5.1f, 6.2f, 7.3f}, {81, 95, 103}}, {{2.8284f, 2.8284f, 2.8284f}, {60, 60, 60}},
    // Small angles, where the volume factor is a small difference of cosines.
    {{6, 7, 8}, {2, 2, 3}},             {{6, 7, 8}, {1, 1, 1.5f}},
};

}  // namespace

TEST(CrystalCell, MetricsVolumesAndMatricesAgreeWithIndependentGeometry) {
  // A null pointer means the call without a frame argument, which is not the same as passing "c":
  // the two give different BL_M matrices, as the last branches of this test show.
  const char* frames[] = {nullptr, "A", "c"};
  for (const Cell_Case& k : cells) {
    const Reference ref = reference(k.lengths, k.angles);
    for (const char* frame : frames) {
      SCOPED_TRACE(testing::Message() << k.lengths[0] << " " << k.angles[0] << " " << k.angles[1] << " "
                                      << k.angles[2] << " frame " << (frame ? frame : "none"));
      Cell_Type cell;
      if (frame)
        set_crystal_cell(k.lengths, k.angles, cell, frame);
      else
        set_crystal_cell(k.lengths, k.angles, cell);
      ASSERT_FALSE(crys_error) << crys_error_text;
      // The letter is kept as it was passed, so "c" is stored in lower case, while the call
      // without a frame stores 'C'.
      EXPECT_EQ(cell.Cart_Frame, frame ? frame[0] : 'C');
      // The squared third edge is the largest element of GD for these cells, so the tolerance
      // suits the biggest term.
      const double a2 = double(k.lengths[2]) * k.lengths[2];
      expect_matrix_near(cell.GD, ref.gd, a2, "GD");
      expect_matrix_near(cell.GR, ref.gr, ref.gr[0][0], "GR");
      EXPECT_NEAR(cell.Dir_Vol, ref.volume, 3e-6 * ref.volume);
      EXPECT_NEAR(cell.Rec_Vol, 1.0 / ref.volume, 3e-6 / ref.volume);
      for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(cell.Rec_Lengths[i], ref.rec_lengths[i], 3e-6 * ref.rec_lengths[i]);
        // An absolute tolerance in degrees, unlike the relative ones for lengths and volumes.
        EXPECT_NEAR(cell.Rec_Angles[i], ref.rec_angles[i], 2e-4);
      }
      // The columns of Cr_Orth_cel are the edges: their dot products are GD.
      expect_matrix_near(transposed_product(cell.Cr_Orth_cel, cell.Cr_Orth_cel), ref.gd, a2, "Cr_Orth^t Cr_Orth");
      // Orth_Cr_cel must undo Cr_Orth_cel. This is checked by multiplying them, so the test needs
      // no inverse of its own.
      expect_matrix_near(product(cell.Orth_Cr_cel, cell.Cr_Orth_cel), identity, 1, "Orth_Cr Cr_Orth");
      // BL_M turns indices into Cartesian reciprocal vectors: its metric is GR.
      expect_matrix_near(transposed_product(cell.BL_M, cell.BL_M), ref.gr, ref.gr[0][0], "BL_M^t BL_M");
      expect_matrix_near(product(cell.BL_Minv, cell.BL_M), identity, 1, "BL_Minv BL_M");
      // In frame A the first column is the edge a itself, (a, 0, 0). The two zeros are compared
      // exactly because they must be set, not left over from rounding.
      if (frame && frame[0] == 'A') {
        EXPECT_NEAR(cell.Cr_Orth_cel[0][0], k.lengths[0], 1e-6 * k.lengths[0]);
        EXPECT_EQ(cell.Cr_Orth_cel[1][0], 0.0f);
        EXPECT_EQ(cell.Cr_Orth_cel[2][0], 0.0f);
      } else {
        // In the other frame the third column is the edge c, (0, 0, c), again with exact zeros.
        EXPECT_EQ(cell.Cr_Orth_cel[0][2], 0.0f);
        EXPECT_EQ(cell.Cr_Orth_cel[1][2], 0.0f);
        EXPECT_FLOAT_EQ(cell.Cr_Orth_cel[2][2], k.lengths[2]);
      }
      // Any frame argument, "c" included, selects the Busing-Levy form of BL_M; only its absence
      // selects the form dual to the edges.
      if (frame) {
        // The Busing-Levy matrix is upper triangular: x along a*, z along c.
        EXPECT_EQ(cell.BL_M[1][0], 0.0f);
        EXPECT_EQ(cell.BL_M[2][0], 0.0f);
        EXPECT_EQ(cell.BL_M[2][1], 0.0f);
        // c lies along z, and its product with c* is 1 while a* and b* are perpendicular to it, so
        // the last diagonal element is 1/c.
        EXPECT_NEAR(cell.BL_M[2][2], 1.0 / k.lengths[2], 1e-6);
      } else {
        // In frame 'C' the reciprocal vectors are dual to the edges.
        expect_matrix_near(transposed_product(cell.BL_M, cell.Cr_Orth_cel), identity, 1, "BL_M^t Cr_Orth");
      }
    }
  }
}

TEST(CrystalCell, SmallAndNegativeAnglesAreRightAnglesAndSigmasNeedBothArrays) {
  Cell_Type cell;
  // Angles of 0 are taken as 90, which makes the volume 5 x 6 x 7 = 210. Only the length sigmas
  // are passed here.
  set_crystal_cell({5, 6, 7}, {0, 0, 0}, cell, std::nullopt, Vec3<float>{0.1f, 0.1f, 0.1f});
  ASSERT_FALSE(crys_error);
  // The record keeps the angles actually used, not the zeros that were passed.
  EXPECT_EQ(cell.Angles, (Vec3<float>{90, 90, 90}));
  EXPECT_FLOAT_EQ(cell.Dir_Vol, 210.0f);
  EXPECT_FLOAT_EQ(cell.GD[0][0], 25.0f);
  EXPECT_FLOAT_EQ(cell.GD[1][1], 36.0f);
  EXPECT_FLOAT_EQ(cell.GD[2][2], 49.0f);
  EXPECT_FLOAT_EQ(cell.Rec_Lengths[0], 0.2f);
  EXPECT_FLOAT_EQ(cell.Rec_Lengths[1], 1.0f / 6.0f);
  EXPECT_FLOAT_EQ(cell.Rec_Lengths[2], 1.0f / 7.0f);
  // With the angle sigmas missing, the length sigmas are dropped too and both arrays are 0.
  EXPECT_EQ(cell.Lengths_Sig, (Vec3<float>{0, 0, 0}));
  EXPECT_EQ(cell.Angles_Sig, (Vec3<float>{0, 0, 0}));

  // A negative angle is also replaced by 90, and with both sigma arrays present both are stored as
  // given.
  set_crystal_cell({5, 6, 7}, {-30, 90, 90}, cell, std::nullopt, Vec3<float>{0.1f, 0.2f, 0.3f},
                   Vec3<float>{0.01f, 0.02f, 0.03f});
  EXPECT_EQ(cell.Angles[0], 90.0f);
  EXPECT_FLOAT_EQ(cell.Dir_Vol, 210.0f);
  EXPECT_EQ(cell.Lengths_Sig, (Vec3<float>{0.1f, 0.2f, 0.3f}));
  EXPECT_EQ(cell.Angles_Sig, (Vec3<float>{0.01f, 0.02f, 0.03f}));
}

TEST(CrystalCell, CubicCellOfEdgeFour) {
  Cell_Type cell;
  // Values easy to check by hand: the volume is 4^3 = 64 and its inverse 0.015625, GR has 1/16 on
  // its diagonal and BL_M has 1/4.
  set_crystal_cell({4, 4, 4}, {90, 90, 90}, cell);
  EXPECT_FLOAT_EQ(cell.Dir_Vol, 64.0f);
  EXPECT_FLOAT_EQ(cell.Rec_Vol, 0.015625f);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(cell.GR[i][i], 0.0625f);
    EXPECT_FLOAT_EQ(cell.BL_M[i][i], 0.25f);
  }
}

TEST(CrystalCell, ImpossibleInputsAreReportedAndLeaveNoStaleOrNonFiniteMatrices) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    Vec3<float> lengths, angles;
    const char* frame;
    bool orth_valid;  // the orthogonalisation survives, only BL_Minv is lost
    const char* reason;  // no_cell_reason's
  };
  // For 30 30 70 the factor is about 1 - 0.75 - 0.75 - 0.117 + 0.513 = -0.104: two angles of 30
  // cannot span 70. For 60 60 120 it is 0.25 - 0.25 = 0, a flat cell. Three angles of 170 add up
  // to more than 360, and the factor is about -3.82.
  const Case cases[] = {
      {{0, 4, 5}, {90, 90, 90}, nullptr, false, " Bad cell parameters: the length 0 is not above 0"},
      {{3, -4, 5}, {90, 90, 90}, nullptr, false, " Bad cell parameters: the length -4 is not above 0"},
      // Angles that cannot close a cell, in both frames: the volume factor
      // 1 - cos^2 a - cos^2 b - cos^2 g + 2 cos a cos b cos g is below 0 or 0.
      {{3, 4, 5}, {30, 30, 70}, nullptr, false, " Bad cell parameters: the angles 30 30 70 enclose no volume"},
      {{3, 4, 5}, {30, 30, 70}, "A", false, " Bad cell parameters: the angles 30 30 70 enclose no volume"},
      {{3, 4, 5}, {60, 60, 120}, nullptr, false, " Bad cell parameters: the angles 60 60 120 enclose no volume"},
      {{3, 4, 5}, {170, 170, 170}, nullptr, false, " Bad cell parameters: the angles 170 170 170 enclose no volume"},
      {{3, 4, 5}, {170, 170, 170}, "A", false, " Bad cell parameters: the angles 170 170 170 enclose no volume"},
      {{3, 4, 5}, {90, 90, 180}, nullptr, false, " Bad cell parameters: the angle 180 is not below 180 degrees"},
      {{3, 4, 5}, {90, 200, 90}, "A", false, " Bad cell parameters: the angle 200 is not below 180 degrees"},
      {{3, 4, 5}, {90, inf, 90}, nullptr, false, " Bad cell parameters: the angle inf is not a finite number"},
      {{3, 4, 5}, {-inf, 90, 90}, nullptr, false, " Bad cell parameters: the angle -inf is not a finite number"},
      {{nan, 4, 5}, {90, 90, 90}, nullptr, false, " Bad cell parameters: the length nan is not a finite number"},
      {{3, 4, inf}, {90, 90, 90}, "A", false, " Bad cell parameters: the length inf is not a finite number"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.reason);
    Cell_Type cell;
    // Starting from a good 4 5 6 cell makes anything the refused call fails to overwrite visible
    // in the checks below.
    set_crystal_cell({4, 5, 6}, {90, 90, 90}, cell);  // a valid record to be replaced
    ASSERT_FALSE(crys_error);
    if (k.frame)
      set_crystal_cell(k.lengths, k.angles, cell, k.frame);
    else
      set_crystal_cell(k.lengths, k.angles, cell);
    EXPECT_TRUE(crys_error);
    // The module's message is the same short text for each refusal; the detail comes from the two
    // functions checked next.
    EXPECT_EQ(crys_error_text, " Bad cell parameters");
    // no_cell_reason judges the bare parameters, and cell_refusal judges the finished record. Both
    // must give the same sentence, so the record has to keep the parameters that were refused.
    EXPECT_EQ(no_cell_reason(k.lengths, k.angles), k.orth_valid ? "" : k.reason);
    EXPECT_EQ(cell_refusal(cell), k.reason);
    for (int i = 0; i < 3; ++i) {
      // NaN is unequal to itself, so a kept NaN length must be tested with isnan.
      if (std::isnan(k.lengths[i]))
        EXPECT_TRUE(std::isnan(cell.Lengths[i]));
      else
        EXPECT_EQ(cell.Lengths[i], k.lengths[i]);
    }
    // The six matrices must stay finite even when a length or angle was NaN or infinite, so
    // nothing computed from such a value may reach them.
    for (const Mat3<float>* m : {&cell.GD, &cell.GR, &cell.Cr_Orth_cel, &cell.Orth_Cr_cel, &cell.BL_M, &cell.BL_Minv})
      for (const auto& row : *m)
        for (float x : row) EXPECT_TRUE(std::isfinite(x));
    EXPECT_EQ(cell.BL_Minv, Mat3<float>{});
    if (k.orth_valid) {
      EXPECT_FLOAT_EQ(cell.GD[0][0], 1e14f);
      EXPECT_FLOAT_EQ(cell.BL_M[0][0], 1e-7f);
    } else {
      // A kept GD would show 16, 25 and 36 on its diagonal.
      EXPECT_EQ(cell.GD, Mat3<float>{});  // not the 4, 5, 6 cell's
      // No volume a caller could take for the cell's, nor a reciprocal cell.
      EXPECT_EQ(cell.Dir_Vol, 0.0f);
      EXPECT_EQ(cell.Rec_Vol, 0.0f);
      EXPECT_EQ(cell.Rec_Lengths, Vec3<float>{});
      EXPECT_FALSE(is_a_cell(cell));
    }
  }
  // A cell of edges 1e7 is no impossible input: its Busing-Levy matrix of
  // determinant 1e-21 is regular, and inverted in both frames.
  Cell_Type cell;
  // A fixed lower limit on the determinant would refuse this cell merely for its size, although
  // its shape is an ordinary cube.
  set_crystal_cell({1e7f, 1e7f, 1e7f}, {90, 90, 90}, cell, "A");
  EXPECT_FALSE(crys_error);
  EXPECT_FLOAT_EQ(cell.BL_M[0][0], 1e-7f);
  EXPECT_FLOAT_EQ(cell.BL_Minv[0][0], 1e7f);
  EXPECT_TRUE(is_a_cell(cell));
  // A later good call clears the state.
  set_crystal_cell({3, 4, 5}, {90, 200, 90}, cell);
  ASSERT_TRUE(crys_error);
  set_crystal_cell({4, 5, 6}, {90, 90, 90}, cell);
  EXPECT_FALSE(crys_error);
  EXPECT_EQ(crys_error_text, "");
  EXPECT_TRUE(is_a_cell(cell));
  EXPECT_EQ(cell_refusal(cell), "");
}

TEST(CrystalCell, TheVolumeFactorDecidesWhetherAnglesCloseACell) {
  // The factor against the volume of the unit-edge cell built from its edge
  // vectors (the triple product), and the edge of the rule: a rhombohedral
  // cell closes up to 120 degrees, a flat one (alpha = beta + gamma) at none.
  struct Case {
    Vec3<float> angles;
    bool cell;
  };
  // The limits come in pairs. 100 40 60 is flat since 40 + 60 = 100, and 61 opens it; three angles
  // of 120 add up to 360 and are flat, and 119.9 is just inside. 89 91 179.5 adds up to 359.5 with
  // its largest angle below 89 + 91, so it still closes.
  const Case cases[] = {
      {{90, 90, 90}, true},    {{60, 60, 60}, true},     {{119.9f, 119.9f, 119.9f}, true},
      {{120, 120, 120}, false}, {{121, 121, 121}, false}, {{100, 40, 60}, false},
      {{100, 40, 61}, true},   {{10, 10, 100}, false},   {{0, 0, 0}, true},  // 0 stands for 90
      {{89, 91, 179.5f}, true},
      // Small angles close a cell: D is 9.13e-8 at 1 1 1.5, 9.13e-16 at 0.01 0.01 0.015.
      {{2, 2, 3}, true},       {{1, 1, 1.5f}, true},     {{0.01f, 0.01f, 0.015f}, true},
      {{1, 1, 2}, false},      {{0.01f, 0.01f, 0.02f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.angles[0] << " " << c.angles[1] << " " << c.angles[2]);
    // reference() takes its angles literally and would divide by sin(0), so the 0-means-90 rule is
    // applied here first. cell_volume_factor also gets the replaced angles, whereas no_cell_reason
    // and set_crystal_cell get the originals.
    Vec3<float> used = c.angles;
    for (float& a : used)
      if (a < 1e-5f) a = 90;
    const Reference ref = reference({1, 1, 1}, used);
    // With unit edges the volume is the root of the factor. At 60 60 60 the factor is 1 - 0.75 +
    // 0.25 = 0.5 and the volume about 0.7071.
    const double factor = cell_volume_factor(used);
    // Compared only where a cell exists: for the others the reference volume may be NaN. The
    // tolerance is relative because the factor falls to about 1e-15 among these cases.
    if (c.cell) {
      EXPECT_NEAR(factor, ref.volume * ref.volume, 1e-6 * ref.volume * ref.volume);
    }
    // The reason, the error flag and is_a_cell must draw the line at the same angles; a change to
    // one of them alone fails here.
    EXPECT_EQ(no_cell_reason({2, 3, 4}, c.angles).empty(), c.cell);
    Cell_Type cell;
    set_crystal_cell({2, 3, 4}, c.angles, cell);
    EXPECT_EQ(crys_error, !c.cell) << crys_error_text;
    EXPECT_EQ(is_a_cell(cell), c.cell);
    if (c.cell) {
      // V = a b c sqrt(D), with 2 x 3 x 4 = 24 for the edges used.
      EXPECT_NEAR(cell.Dir_Vol, 24.0 * std::sqrt(factor), 1e-6 * cell.Dir_Vol);
    }
  }
}

TEST(CrystalCell, RecipAndMetricsUseTheGivenAngles) {
  Vec3<float> rl, ra;
  float v = 0, rv = 0;
  // With alpha and gamma at 90 the reciprocal beta is 180 - 100 = 80, and the two volumes are
  // inverse to each other.
  recip({3, 4, 5}, {90, 100, 90}, rl, ra, v, rv);
  const Reference ref = reference({3, 4, 5}, {90, 100, 90});
  EXPECT_NEAR(v, ref.volume, 1e-4);
  EXPECT_NEAR(rv * v, 1.0, 1e-6);
  EXPECT_NEAR(ra[1], 80.0, 1e-4);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(rl[i], ref.rec_lengths[i], 1e-6);
  const Mat3<float> g = metrics({3, 4, 5}, {90, 100, 90});
  // The scale 25 is the squared longest edge, as in the geometry test.
  expect_matrix_near(g, ref.gd, 25, "metrics");
}

TEST(CrystalCell, ChangeOfSetting) {
  Cell_Type ortho, swapped, swapped_it;
  // Built in frame A and with sigmas, so that the checks below can show neither is carried over to
  // the new setting.
  set_crystal_cell({3, 4, 5}, {90, 90, 90}, ortho, "A", Vec3<float>{0.1f, 0.1f, 0.1f}, Vec3<float>{0.1f, 0.1f, 0.1f});
  // Exchanges a and b and reverses c, which keeps the determinant at +1. The matrix is symmetric,
  // so reading it by rows or by columns gives the same cell and both calls must agree.
  const Mat3<float> swap = {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}};
  change_setting_cell(ortho, swap, swapped);
  change_setting_cell(ortho, swap, swapped_it, "IT");
  for (const Cell_Type* c : {&swapped, &swapped_it}) {
    EXPECT_FLOAT_EQ(c->Lengths[0], 4.0f);
    EXPECT_FLOAT_EQ(c->Lengths[1], 3.0f);
    EXPECT_FLOAT_EQ(c->Lengths[2], 5.0f);
    for (float angle : c->Angles) EXPECT_NEAR(angle, 90.0f, 1e-4);
    // The new cell is in the default frame 'C' whatever the old one used, and its sigmas are 0.
    EXPECT_EQ(c->Cart_Frame, 'C');
    EXPECT_EQ(c->Lengths_Sig, (Vec3<float>{0, 0, 0}));
  }

  // Rows are new axes by default; "IT" takes the columns, "It" does not.
  Cell_Type mono, by_rows, by_columns, by_it;
  set_crystal_cell({3, 4, 5}, {90, 100, 90}, mono);
  const Mat3<float> t = {{{1, 0, 1}, {0, 1, 0}, {0, 0, 1}}};  // a' = a + c when read by rows
  // By rows the first row (1, 0, 1) is the new a. By columns the first column (1, 0, 0) leaves a
  // alone, and the third, (1, 0, 1), makes the new c.
  change_setting_cell(mono, t, by_rows);
  change_setting_cell(mono, t, by_columns, "it");
  // The mixed-case "It" is not recognised and falls back to rows without an error, so it must
  // match by_rows.
  change_setting_cell(mono, t, by_it, "It");
  // The squared length of a + c is 9 + 25 + 2 x 15 x cos 100, about 28.79, which gives a length of
  // about 5.366.
  const double a_plus_c = std::sqrt(9.0 + 25.0 + 2 * 15 * std::cos(100 * to_rad));
  EXPECT_NEAR(by_rows.Lengths[0], a_plus_c, 1e-5);
  EXPECT_NEAR(by_it.Lengths[0], a_plus_c, 1e-5);
  EXPECT_NEAR(by_columns.Lengths[2], a_plus_c, 1e-5);  // c' = a + c
  EXPECT_NEAR(by_columns.Lengths[0], 3.0, 1e-5);

  Cell_Type tetra, diag;
  set_crystal_cell({4, 4, 6}, {90, 90, 90}, tetra);
  // The new axes a + b and -a + b are the diagonals of the square base, 4 sqrt(2) = 5.656854 long
  // and at right angles. The determinant is 2, so the volume goes from 96 to 192.
  change_setting_cell(tetra, {{{1, 1, 0}, {-1, 1, 0}, {0, 0, 1}}}, diag);
  EXPECT_NEAR(diag.Lengths[0], 5.656854, 1e-5);
  EXPECT_NEAR(diag.Lengths[1], 5.656854, 1e-5);
  EXPECT_NEAR(diag.Angles[2], 90.0, 1e-4);
  EXPECT_NEAR(diag.Dir_Vol, 2 * tetra.Dir_Vol, 1e-3);
}

TEST(CrystalCell, VolumeSigmas) {
  // sl and sa are the sigmas of the lengths and of the angles, the latter in degrees. A volume
  // left at 0 means there is none to compare with.
  struct Case {
    Vec3<float> lengths, angles, sl, sa;
    double sigma;
    double volume = 0;  // when given, mpmath's
  };
  // Independent values: first-order propagation of V = a b c sqrt(D).
  const double v_mono = 3 * 4 * 5 * std::sin(100 * to_rad);
  // For the cube one length sigma gives 4 x 4 x 0.01 = 0.16, and three independent ones add in
  // quadrature to 0.16 sqrt(3). For the monoclinic lengths the relative sigmas 0.003/3 and 0.005/5
  // are both 1e-3, hence V sqrt(2e-6). The angle sigma has to be turned into radians before it
  // multiplies dV/dbeta.
  const Case cases[] = {
      {{4, 4, 4}, {90, 90, 90}, {0, 0, 0}, {0, 0, 0}, 0.0},
      {{4, 4, 4}, {90, 90, 90}, {0.01f, 0, 0}, {0, 0, 0}, 0.16},
      {{4, 4, 4}, {90, 90, 90}, {0.01f, 0.01f, 0.01f}, {0, 0, 0}, 0.16 * std::sqrt(3.0)},
      // dV/dbeta = a b c cos(beta) for a monoclinic cell
      {{3, 4, 5}, {90, 100, 90}, {0, 0, 0}, {0, 0.1f, 0}, std::abs(60 * std::cos(100 * to_rad)) * 0.1 * to_rad},
      {{3, 4, 5}, {90, 100, 90}, {0.003f, 0, 0.005f}, {0, 0, 0}, v_mono * std::sqrt(2e-6)},
      // Small angles: mpmath at 40 digits, the derivatives by its diff.
      {{6, 7, 8}, {2, 2, 3}, {0.01f, 0.01f, 0.01f}, {0.01f, 0.01f, 0.01f}, 0.003458893597, 0.4060194679},
      {{6, 7, 8}, {3, 3, 4.5f}, {0.01f, 0.01f, 0.01f}, {0.01f, 0.01f, 0.01f}, 0.00546221669, 0.9130509924},
      {{6, 7, 8}, {5, 5, 7.5f}, {0.01f, 0.01f, 0.01f}, {0.01f, 0.01f, 0.01f}, 0.01042532823, 2.53187498},
      {{6, 7, 8}, {1, 1, 1.5f}, {0.01f, 0.01f, 0.01f}, {0.01f, 0.01f, 0.01f}, 0.00167217995, 0.1015377289},
      {{6, 7, 8}, {0.1f, 0.1f, 0.15f}, {0.01f, 0.01f, 0.01f}, {0.01f, 0.01f, 0.01f}, 1.652829808e-4,
       1.015485769e-3},
      {{6, 7, 8}, {0.01f, 0.01f, 0.015f}, {0.01f, 0.01f, 0.01f}, {0.01f, 0.01f, 0.01f}, 1.652634954e-5,
       1.015486785e-5},
  };
  for (const Case& k : cases) {
    // Neither result can be -1, so an output that was never set fails the checks.
    float v = -1, s = -1;
    volume_sigma_from_cell(k.lengths, k.angles, k.sl, k.sa, v, s);
    Cell_Type cell;
    // Both sigma arrays are passed, as the record would otherwise hold zeros and cell_volume_sigma
    // would have nothing to propagate.
    set_crystal_cell(k.lengths, k.angles, cell, std::nullopt, k.sl, k.sa);
    EXPECT_FALSE(crys_error) << crys_error_text;
    EXPECT_NEAR(v, cell.Dir_Vol, 1e-5 * cell.Dir_Vol);
    if (k.volume > 0) {
      EXPECT_NEAR(v, k.volume, 2e-6 * k.volume);
      EXPECT_NEAR(cell.Dir_Vol, k.volume, 2e-6 * k.volume);
    }
    // The smallest expected sigma is about 1.65e-5, where an absolute 1e-5 would hide a large
    // error, so those rows use a purely relative tolerance. The others keep an absolute part,
    // which the row with a sigma of 0 needs.
    const double tol = k.volume > 0 ? 1e-5 * k.sigma : 1e-5 + 1e-5 * k.sigma;
    EXPECT_NEAR(s, k.sigma, tol);
    EXPECT_NEAR(cell_volume_sigma(cell), k.sigma, tol);
    // Zero sigmas must give exactly 0, not a small remainder of rounding.
    if (k.sigma == 0.0) {
      EXPECT_EQ(s, 0.0f);
      EXPECT_EQ(cell_volume_sigma(cell), 0.0f);
    }
  }
}

namespace {

// Signs of rounding noise below the last printed decimal carry no meaning.
std::string without_negative_zeros(std::string s) {
  // Handles the two zero forms the report prints, with six and with four decimals. The minus sign
  // becomes a blank, so the text keeps its length and the columns stay aligned.
  for (const char* z : {"-0.000000", "-0.0000"}) {
    const std::string neg = z, pos = " " + neg.substr(1);
    for (std::size_t p = s.find(neg); p != std::string::npos; p = s.find(neg, p)) {
      const std::size_t end = p + neg.size();
      // A digit after the match means it is only the start of a longer number: "-0.0000" inside
      // "-0.000012" is a real negative value and keeps its sign.
      if (end == s.size() || s[end] < '0' || s[end] > '9') s.replace(p, neg.size(), pos);
      p = end;
    }
  }
  return s;
}

// The heading both expected reports begin with; they differ only from the cell parameters on.
const std::string report_head =
    "\n"
    "        Metric information:\n"
    "        -------------------\n"
    "\n"
    " => Direct cell parameters:\n"
    "\n";

}  // namespace

TEST(CrystalCell, ReportOfCubicCell) {
  Cell_Type cell;
  set_crystal_cell({4, 4, 4}, {90, 90, 90}, cell);
  // Collects what is written to unit 6, and must exist before the report is written.
  tlvr::fortran_io::Unit_Redirect out(6);
  write_crystal_cell(cell);  // standard output by default
  // The whole text is compared, so a change to a width, a number of decimals or a blank line fails
  // here. Only the sign of a printed zero is forgiven.
  EXPECT_EQ(without_negative_zeros(out.output()),
            report_head +
                "         a =       4.0000      b =       4.0000      c =       4.0000\n"
                "     alpha =       90.000   beta =       90.000  gamma =       90.000\n"
                "                        Direct Cell Volume =      64.0000\n"
                "\n"
                " => Reciprocal cell parameters:\n"
                "\n"
                "         a*=     0.250000      b*=     0.250000      c*=     0.250000\n"
                "     alpha*=       90.000   beta*=       90.000  gamma*=       90.000\n"
                "                    Reciprocal Cell Volume =   0.01562500\n"
                "\n"
                " => Direct and Reciprocal Metric Tensors:\n"
                "\n"
                "                   GD                                       GR\n"
                "     16.0000      0.0000      0.0000          0.062500    0.000000    0.000000\n"
                "      0.0000     16.0000      0.0000          0.000000    0.062500    0.000000\n"
                "      0.0000      0.0000     16.0000          0.000000    0.000000    0.062500\n"
                "\n"
                " =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z   \n"
                "\n"
                "     Crystal_to_Orthonormal_Matrix              Orthonormal_to_Crystal Matrix\n"
                "              Cr_Orth_cel                               Orth_Cr_cel  \n"
                "      4.0000      0.0000      0.0000          0.250000    0.000000    0.000000\n"
                "      0.0000      4.0000      0.0000          0.000000    0.250000    0.000000\n"
                "      0.0000      0.0000      4.0000          0.000000    0.000000    0.250000\n"
                "\n"
                "     Busing-Levy B-matrix: Hc=B.H            Inverse of the Busing-Levy B-matrix\n"
                "                BL_M                                      BL_Minv  \n"
                "    0.250000    0.000000    0.000000            4.0000      0.0000      0.0000\n"
                "    0.000000    0.250000    0.000000            0.0000      4.0000      0.0000\n"
                "    0.000000    0.000000    0.250000            0.0000      0.0000      4.0000\n");
}

TEST(CrystalCell, ReportOfMonoclinicCellOnAUnitInFrameA) {
  Cell_Type cell;
  // The lower-case letter must select frame A just as "A" does, and the report must then name x //
  // a.
  set_crystal_cell({3, 4, 5}, {90, 100, 90}, cell, "a");
  tlvr::fortran_io::Unit_Redirect out(21);
  // The explicit unit number has to match the one redirected above. In the expected text, -2.6047
  // is 3 x 5 x cos 100, and the third column of Cr_Orth_cel holds 5 cos 100 = -0.8682 and 5 sin
  // 100 = 4.9240.
  write_crystal_cell(cell, 21);
  // Values from the double-precision geometry above (x along a: the c edge
  // is (c cos beta, 0, c sin beta)).
  EXPECT_EQ(without_negative_zeros(out.output()),
            report_head +
                "         a =       3.0000      b =       4.0000      c =       5.0000\n"
                "     alpha =       90.000   beta =      100.000  gamma =       90.000\n"
                "                        Direct Cell Volume =      59.0885\n"
                "\n"
                " => Reciprocal cell parameters:\n"
                "\n"
                "         a*=     0.338476      b*=     0.250000      c*=     0.203085\n"
                "     alpha*=       90.000   beta*=       80.000  gamma*=       90.000\n"
                "                    Reciprocal Cell Volume =   0.01692378\n"
                "\n"
                " => Direct and Reciprocal Metric Tensors:\n"
                "\n"
                "                   GD                                       GR\n"
                "      9.0000      0.0000     -2.6047          0.114566    0.000000    0.011936\n"
                "      0.0000     16.0000      0.0000          0.000000    0.062500    0.000000\n"
                "     -2.6047      0.0000     25.0000          0.011936    0.000000    0.041244\n"
                "\n"
                " =>  Cartesian frame: x // a; y is in the ab-plane; z is x ^ y   \n"
                "\n"
                "     Crystal_to_Orthonormal_Matrix              Orthonormal_to_Crystal Matrix\n"
                "              Cr_Orth_cel                               Orth_Cr_cel  \n"
                "      3.0000      0.0000     -0.8682          0.333333    0.000000    0.058776\n"
                "      0.0000      4.0000      0.0000          0.000000    0.250000    0.000000\n"
                "      0.0000      0.0000      4.9240          0.000000    0.000000    0.203085\n"
                "\n"
                "     Busing-Levy B-matrix: Hc=B.H            Inverse of the Busing-Levy B-matrix\n"
                "                BL_M                                      BL_Minv  \n"
                "    0.338476    0.000000    0.035265            2.9544      0.0000     -0.5209\n"
                "    0.000000    0.250000    0.000000            0.0000      4.0000      0.0000\n"
                "    0.000000    0.000000    0.200000            0.0000      0.0000      5.0000\n");
}

namespace {

// A monoclinic cell in frame A with sigmas, and its binary record.
Cell_Type recorded_cell() {
  Cell_Type cell;
  // The oblique beta gives BL_M a nonzero element above its diagonal and none below, so a record
  // written by rows instead of columns can be told apart.
  set_crystal_cell({3, 4, 5}, {90, 100, 90}, cell, "A", Vec3<float>{0.1f, 0.2f, 0.3f}, Vec3<float>{0, 0.05f, 0});
  return cell;
}

std::string record_of(const Cell_Type& cell) {
  std::ostringstream out(std::ios::binary);
  write_bin_crystal_cell(cell, out);
  return out.str();
}

}  // namespace

TEST(CrystalCell, BinaryRecordLayout) {
  using tlvr::test_support::real_at;
  const Cell_Type cell = recorded_cell();
  std::ostringstream out(std::ios::binary);
  // The writer must append at the stream's present position; the six header bytes are cut off
  // again before offsets are counted.
  out << "HEADER";  // the file's own header comes first
  write_bin_crystal_cell(cell, out);
  const std::string bytes = out.str();
  ASSERT_EQ(bytes.size(), 6 + bin_cell_record_size);
  const std::string rec = bytes.substr(6);
  // Little-endian 4.0f = 00 00 80 40 at the second real.
  EXPECT_EQ(rec.substr(4, 4), std::string("\x00\x00\x80\x40", 4));
  // Six triples of reals fill the first 72 bytes: lengths from 0, angles from 12, length sigmas
  // from 24 and so on. That puts beta at 16 and the sigma of b at 28.
  EXPECT_EQ(real_at(rec, 0), 3.0f);
  EXPECT_EQ(real_at(rec, 16), 100.0f);        // beta
  EXPECT_EQ(real_at(rec, 28), 0.2f);          // sigma of b
  // GD is symmetric, so its elements confirm where the matrix starts but cannot show whether it
  // travels by rows or by columns.
  EXPECT_EQ(real_at(rec, 72 + 6 * 4), cell.GD[0][2]);  // GD column 3 starts at its 7th real
  EXPECT_EQ(real_at(rec, 72 + 1 * 4), cell.GD[1][0]);
  // BL_M is the fifth matrix and starts at 72 + 4 x 36 = 216. Its third real settles the order: by
  // columns it is the 0 below the diagonal, by rows it would be the nonzero element (1,3), about
  // 0.035.
  EXPECT_EQ(real_at(rec, 72 + 4 * 36 + 2 * 4), cell.BL_M[2][0]);  // BL_M(3,1)
  EXPECT_EQ(real_at(rec, 72 + 4 * 36 + 3 * 4), cell.BL_M[0][1]);  // BL_M(1,2)
  // Six matrices of 36 bytes end at 72 + 216 = 288; the two volumes follow, and then the frame
  // letter at 296.
  EXPECT_EQ(real_at(rec, 288), cell.Dir_Vol);
  EXPECT_EQ(real_at(rec, 292), cell.Rec_Vol);
  EXPECT_EQ(rec[296], 'A');
}

TEST(CrystalCell, BinaryRecordReadsBackToTheSameBytes) {
  const std::string rec = record_of(recorded_cell());
  std::istringstream in(rec, std::ios::binary);
  Cell_Type back;
  bool ok = false;
  read_bin_crystal_cell(back, in, ok);
  EXPECT_TRUE(ok);
  // Comparing the rewritten bytes covers each recorded field at once, including any added to the
  // record later.
  EXPECT_EQ(record_of(back), rec);
}

TEST(CrystalCell, BinaryRecordCutShortKeepsTheFieldsRead) {
  const Cell_Type cell = recorded_cell();
  // 100 bytes hold the 72 of the six triples and end inside GD, which runs to 108. The triples
  // must therefore survive and the read must still be reported as failed.
  std::istringstream cut(record_of(cell).substr(0, 100), std::ios::binary);
  Cell_Type partial;
  bool ok = true;
  read_bin_crystal_cell(partial, cut, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(partial.Lengths, cell.Lengths);
  EXPECT_EQ(partial.Rec_Angles, cell.Rec_Angles);
  std::istringstream empty(std::string{}, std::ios::binary);
  // ok is set to true again so that the reader itself has to clear it; an empty stream fails at
  // the very first field.
  ok = true;
  read_bin_crystal_cell(partial, empty, ok);
  EXPECT_FALSE(ok);
}

TEST(CrystalCell, CellsWithinReachCountThePlanesASphereCrosses) {
  // 2 r / d + 3 along each axis, d the spacing of the planes across it: for a
  // cube of edge 4 and r = 10, 8 cells along each axis; a monoclinic cell's
  // planes across a lie closer than a (d = a sin beta).
  Cell_Type cube, monoclinic, none;
  set_crystal_cell({4, 4, 4}, {90, 90, 90}, cube);
  set_crystal_cell({4, 5, 6}, {90, 120, 90}, monoclinic);
  // gamma = 180 is refused, so this record has no reciprocal lengths to count planes with.
  set_crystal_cell({4, 5, 6}, {90, 90, 180}, none);
  EXPECT_DOUBLE_EQ(cells_within_reach(cube, 10.0), 512.0);
  // The spacing across a is 4 sin 120, about 3.464, which gives 8.774 cells. Along b it is 20/5 +
  // 3 = 7 and along c about 6.849, so the product is about 420.6.
  const double across_a = 2.0 * 10.0 / (4.0 * std::sin(120.0 * to_rad)) + 3.0;
  const double across_c = 2.0 * 10.0 / (6.0 * std::sin(120.0 * to_rad)) + 3.0;
  EXPECT_NEAR(cells_within_reach(monoclinic, 10.0), across_a * (2.0 * 10.0 / 5.0 + 3.0) * across_c, 1e-3);
  // A radius of 0 leaves the 3 along each axis, 27 in all. A negative radius is a case of its own:
  // the formula would give 2.5 per axis for -1, but the answer is 1.
  EXPECT_DOUBLE_EQ(cells_within_reach(cube, 0.0), 27.0);
  EXPECT_DOUBLE_EQ(cells_within_reach(cube, -1.0), 1.0);
  // NaN and an overflowing product both come out as infinity, so a caller that compares the count
  // with a limit refuses them; a NaN result would make such a comparison false.
  EXPECT_TRUE(std::isinf(cells_within_reach(cube, std::numeric_limits<double>::quiet_NaN())));
  EXPECT_TRUE(std::isinf(cells_within_reach(cube, 1.0e300)));
  EXPECT_TRUE(std::isinf(cells_within_reach(none, 10.0)));  // no reciprocal cell: no count
  // 2 x 250 / 4 + 3 = 128 cells along each axis, 2097152 together, which must lie above the
  // module's limit.
  EXPECT_GT(cells_within_reach(cube, 250.0), most_cells_within_reach);
}

// The builder without the error state gives set_crystal_cell's record, field
// for field, for cells and for what is no cell, says which it was, and
// leaves the module's error state and the 3-D module's as they stood.
TEST(CrystalCell, BuiltWithoutTheErrorStateAsSetCrystalCellBuildsIt) {
  struct Case {
    Vec3<float> lengths, angles;
    const char* frame;
    bool cell;
  };
  std::vector<Case> cases;
  // Seven cells in three frames give 21 good cases; the four after them are refused for a length
  // of 0, angles that enclose nothing, an angle of 200 and an infinite length.
  for (const Cell_Case& k : cells)
    for (const char* frame : {static_cast<const char*>(nullptr), "A", "c"}) cases.push_back({k.lengths, k.angles, frame, true});
  cases.push_back({{0, 4, 5}, {90, 90, 90}, nullptr, false});
  cases.push_back({{3, 4, 5}, {30, 30, 70}, "A", false});
  cases.push_back({{3, 4, 5}, {90, 200, 90}, nullptr, false});
  cases.push_back({{3, 4, std::numeric_limits<float>::infinity()}, {90, 90, 90}, "A", false});
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.lengths[0] << " " << k.lengths[2] << " " << k.angles[0] << " " << k.angles[1]
                                    << " " << k.angles[2] << " frame " << (k.frame ? k.frame : "none"));
    // A null frame becomes an empty optional, which stands for the call without a frame. A
    // string_view must not be made from the null pointer itself.
    const std::optional<std::string_view> frame = k.frame ? std::optional<std::string_view>(k.frame) : std::nullopt;
    const Vec3<float> lsig = {0.1f, 0.2f, 0.3f}, asig = {0.01f, 0.02f, 0.03f};
    Cell_Type expected;
    set_crystal_cell(k.lengths, k.angles, expected, frame, lsig, asig);
    // Checked before the inner loop, which overwrites the flag with its own values.
    EXPECT_EQ(crys_error, !k.cell);
    // Both starting states are needed: with false only, a builder that clears the flag would go
    // unnoticed, and with true only, one that raises it.
    for (const bool error_before : {false, true}) {
      Cell_Type built;
      // Has to come before the flags are set, since set_crystal_cell changes the error state
      // itself.
      set_crystal_cell({4, 5, 6}, {90, 90, 90}, built);  // a record to be replaced
      crys_error = error_before;
      crys_error_text = error_before ? " before" : "";
      tlvr::math_3d::math3d_error = error_before;
      EXPECT_EQ(crystal_cell_built(k.lengths, k.angles, built, frame, lsig, asig), k.cell);
      EXPECT_EQ(crys_error, error_before);
      EXPECT_EQ(crys_error_text, error_before ? " before" : "");
      EXPECT_EQ(tlvr::math_3d::math3d_error, error_before);
      // Exact equality throughout: the two builders must give the same floats, not merely close
      // ones. No case has a NaN length, as NaN would never compare equal; the infinite one does.
      EXPECT_EQ(built.Lengths, expected.Lengths);
      EXPECT_EQ(built.Angles, expected.Angles);
      EXPECT_EQ(built.Lengths_Sig, expected.Lengths_Sig);
      EXPECT_EQ(built.Angles_Sig, expected.Angles_Sig);
      EXPECT_EQ(built.Rec_Lengths, expected.Rec_Lengths);
      EXPECT_EQ(built.Rec_Angles, expected.Rec_Angles);
      for (const auto& [b, e] : {std::pair{&built.GD, &expected.GD}, std::pair{&built.GR, &expected.GR},
                                 std::pair{&built.Cr_Orth_cel, &expected.Cr_Orth_cel},
                                 std::pair{&built.Orth_Cr_cel, &expected.Orth_Cr_cel},
                                 std::pair{&built.BL_M, &expected.BL_M}, std::pair{&built.BL_Minv, &expected.BL_Minv}})
        EXPECT_EQ(*b, *e);
      EXPECT_EQ(built.Dir_Vol, expected.Dir_Vol);
      EXPECT_EQ(built.Rec_Vol, expected.Rec_Vol);
      EXPECT_EQ(built.Cart_Frame, expected.Cart_Frame);
    }
  }
  // The last pass of the loop leaves both modules' flags raised, so they are cleared here for
  // whatever test runs next in the same process.
  init_err_crys();
  tlvr::math_3d::init_err_math3d();
}
