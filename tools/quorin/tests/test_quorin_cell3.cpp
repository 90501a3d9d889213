// The cell from three reflections of known indices, against cells whose
// reciprocal vectors the test computes itself.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "quorin_proc.h"
#include "tlvr_crystal_metrics.h"

namespace quorin_test {
namespace {

namespace cm = tlvr::crystal_metrics;
namespace q = quorin;
using Mat3f = tlvr::math_3d::Mat3f;
using Vec3f = tlvr::math_3d::Vec3f;
using Vec3i = tlvr::math_3d::Vec3<int>;

constexpr double deg = 180.0 / 3.14159265358979323846;

double length(const Vec3f& v) { return std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2]); }
double dotd(const Vec3f& a, const Vec3f& b) { return double(a[0]) * b[0] + double(a[1]) * b[1] + double(a[2]) * b[2]; }

cm::Cell_Type make_cell(float a, float b, float c, float al, float be, float ga) {
  cm::Cell_Type cell{};
  cm::set_crystal_cell(Vec3f{a, b, c}, Vec3f{al, be, ga}, cell);
  return cell;
}

// The arguments of the routine for three reflections of a known cell: the
// first vector along x, the second in the xy plane.
struct Three {
  // The fields stand in the order of the routine's first six arguments, and measure fills them by
  // position, so the order must stay.
  float r1, r2, r3, angle1, angle2, gamma;
};
Three measure(const cm::Cell_Type& cell, const Vec3i& h1, const Vec3i& h2, const Vec3i& h3) {
  // The columns of BL_M are the reciprocal axes in Cartesian components, so this forms h a* + k b*
  // + l c*.
  auto cart = [&](const Vec3i& h) {
    Vec3f v{};
    for (int i = 0; i < 3; ++i)
      v[i] = cell.BL_M[i][0] * h[0] + cell.BL_M[i][1] * h[1] + cell.BL_M[i][2] * h[2];
    return v;
  };
  const Vec3f v1 = cart(h1), v2 = cart(h2), v3 = cart(h3);
  const double l1 = length(v1), l2 = length(v2), l3 = length(v3);
  Vec3f x{}, y{};
  for (int i = 0; i < 3; ++i) x[i] = float(v1[i] / l1);
  // Gram-Schmidt step: taking from v2 its part along x leaves y, which lies in the plane of v1 and
  // v2 at right angles to v1. angle2 is measured to this y and not to v2, as the routine expects.
  // h1 and h2 must not be parallel, or ly is zero.
  const double p = dotd(v2, x);
  for (int i = 0; i < 3; ++i) y[i] = float(v2[i] - p * x[i]);
  const double ly = length(y);
  for (int i = 0; i < 3; ++i) y[i] = float(y[i] / ly);
  return {float(l1), float(l2), float(l3), float(std::acos(dotd(v3, x) / l3) * deg),
          float(std::acos(dotd(v3, y) / l3) * deg), float(std::acos(dotd(v1, v2) / (l1 * l2)) * deg)};
}

// Length of the lattice vector t (components on the axes of `cell`).
double vector_length(const cm::Cell_Type& cell, const Vec3f& t) {
  // The square root of t G t with the direct metric tensor: on axes 5, 4, 8 at right angles, (1,
  // 1, 0) gives sqrt(25 + 16) = 6.40.
  double s = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) s += double(t[i]) * cell.GD[i][j] * t[j];
  return std::sqrt(s);
}

TEST(Cell_From_Three_Reflections, UnitIndicesAndRightAnglesGiveTheDiagonalBasis) {
  cm::Cell_Type cell{};
  Mat3f trans{};
  bool ok = false;
  std::string text;
  q::GET_CELL_FROM_3REFLECTIONS(0.2f, 0.25f, 0.125f, 90.0f, 90.0f, 90.0f, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, cell,
                                trans, ok, text);
  const auto& w = q::cell3_work;
  const float r[3] = {0.2f, 0.25f, 0.125f};
  // With unit indices H is the identity, so UB equals V, and the right angles leave V diagonal.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(w.ub[i][j], i == j ? r[i] : 0.0f, 1e-6f) << i << j;
  // Each length reaches its own vector, the columns of V.
  for (int j = 0; j < 3; ++j) EXPECT_NEAR(length(Vec3f{w.v[0][j], w.v[1][j], w.v[2][j]}), r[j], 1e-6);
  EXPECT_NEAR(w.direct[0], 5.0f, 1e-4f);
  EXPECT_NEAR(w.direct[1], 4.0f, 1e-4f);
  EXPECT_NEAR(w.direct[2], 8.0f, 1e-4f);
  for (int i = 3; i < 6; ++i) EXPECT_NEAR(w.direct[i], 90.0f, 1e-3f);
  ASSERT_TRUE(ok) << text;
  EXPECT_NE(text.find("rthorhombic"), std::string::npos) << text;
  EXPECT_NEAR(cell.Dir_Vol, 160.0f, 0.01f);
  // The transformation takes the indexing cell to the result.
  const cm::Cell_Type start = make_cell(5.0f, 4.0f, 8.0f, 90.0f, 90.0f, 90.0f);
  // Each row of trans is a new axis written on the old ones, so comparing lengths row by row holds
  // in whichever order the reduction puts the axes.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(vector_length(start, trans[i]), cell.Lengths[i], 1e-3) << i;
}

TEST(Cell_From_Three_Reflections, GeneralReflectionsOfAMonoclinicCellGiveThatCell) {
  // Beta 103 puts this lattice 3.07 degrees from a B-centred orthorhombic one, just outside the
  // routine's two-fold tolerance of 3 degrees, so monoclinic is expected. A wider tolerance could
  // change the lattice type and double the volume checked below.
  const cm::Cell_Type known = make_cell(5.1f, 7.3f, 9.2f, 90.0f, 103.0f, 90.0f);
  // The determinant is 1 * (2 - 0) - 1 * (0 + 1) = 1, so the three are not coplanar and H has an
  // inverse.
  const Vec3i h1{1, 1, 0}, h2{0, 1, -1}, h3{1, 0, 2};
  const Three m = measure(known, h1, h2, h3);
  cm::Cell_Type cell{};
  Mat3f trans{};
  bool ok = false;
  std::string text;
  q::GET_CELL_FROM_3REFLECTIONS(m.r1, m.r2, m.r3, m.angle1, m.angle2, m.gamma, h1, h2, h3, cell, trans, ok, text);
  ASSERT_TRUE(ok) << text;
  EXPECT_NE(text.find("onoclinic"), std::string::npos) << text;
  EXPECT_NEAR(cell.Dir_Vol, known.Dir_Vol, 1e-3 * known.Dir_Vol);
  // The same lattice: equal Niggli cells.
  cm::Cell_Type n_known{}, n_found{};
  cm::niggli_cell_type(const_cast<cm::Cell_Type&>(known), nullptr, &n_known);
  cm::niggli_cell_type(cell, nullptr, &n_found);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(n_found.Lengths[i], n_known.Lengths[i], 1e-3 * n_known.Lengths[i]) << i;
    EXPECT_NEAR(n_found.Angles[i], n_known.Angles[i], 0.05) << i;
  }
  // Each new axis, written in the axes of the known cell, has the new length.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(vector_length(known, trans[i]), cell.Lengths[i], 1e-3 * cell.Lengths[i]);
}

TEST(Cell_From_Three_Reflections, NoTwofoldAxisGivesTheNiggliCell) {
  const cm::Cell_Type known = make_cell(5.0f, 6.3f, 7.1f, 77.0f, 83.0f, 101.0f);
  const Vec3i h1{1, 0, 0}, h2{0, 1, 0}, h3{0, 0, 1};
  const Three m = measure(known, h1, h2, h3);
  cm::Cell_Type cell{};
  Mat3f trans{};
  bool ok = false;
  std::string text;
  q::GET_CELL_FROM_3REFLECTIONS(m.r1, m.r2, m.r3, m.angle1, m.angle2, m.gamma, h1, h2, h3, cell, trans, ok, text);
  ASSERT_TRUE(ok);
  EXPECT_EQ(text, "Triclinic cell (Niggli Cell)");
  EXPECT_EQ(q::cell3_work.twofold.N_Axes, 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(cell.Lengths[i], q::cell3_work.niggli.Lengths[i], 1e-5f);
    // Exact equality is meant: without two-fold axes the Niggli transformation itself is the
    // result, with no further product to round it.
    for (int j = 0; j < 3; ++j) EXPECT_EQ(trans[i][j], q::cell3_work.n[i][j]);
  }
  EXPECT_NEAR(cell.Dir_Vol, known.Dir_Vol, 1e-3 * known.Dir_Vol);
}

// Input that leaves no cell is refused with a text naming the fault.
TEST(Cell_From_Three_Reflections, CoplanarIndicesAndImpossibleAnglesAreRefused) {
  struct Case {
    Vec3i h3;
    float angle1, angle2;
    const char* words;
  };
  // With h1 and h2 along the first two axes the determinant is the third index of h3, zero in the
  // first two cases; their angles are possible ones, so the indices alone cause the refusal. In
  // the last case the squared cosines of 30 and 30 degrees add up to 1.5, which leaves z no real
  // value.
  const Case cases[] = {{{1, 1, 0}, 80.0f, 80.0f, "coplanar"},
                        {{2, -3, 0}, 70.0f, 75.0f, "coplanar"},
                        {{0, 0, 1}, 30.0f, 30.0f, "exceeds 1"}};
  for (const auto& c : cases) {
    cm::Cell_Type cell{};
    // The sevens must survive the call and ok, set to true above the call, must be changed by it,
    // so a refusal that still wrote a matrix would show.
    Mat3f trans{{{7, 7, 7}, {7, 7, 7}, {7, 7, 7}}};
    bool ok = true;
    std::string text;
    q::GET_CELL_FROM_3REFLECTIONS(0.2f, 0.25f, 0.125f, c.angle1, c.angle2, 90.0f, {1, 0, 0}, {0, 1, 0}, c.h3, cell,
                                  trans, ok, text);
    EXPECT_FALSE(ok);
    EXPECT_NE(text.find(c.words), std::string::npos) << text;
    EXPECT_EQ(trans[0][0], 7.0f);
    EXPECT_EQ(cell.Dir_Vol, 0.0f);
  }
}

}  // namespace
}  // namespace quorin_test
