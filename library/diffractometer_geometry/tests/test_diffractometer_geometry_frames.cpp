// Frames, rotations and the B matrix: round trips, hand-computed frames and
// the textbook B of a seeded table of cells.
#include <gtest/gtest.h>

#include "geometry_reference.h"
#include "crystal_cells.h"
#include "tlvr_diffractometer_geometry.h"

namespace dg = tlvr::diffractometer_geometry;
namespace ref = geometry_reference;
using dg::Mat3f;
using dg::Vec3f;

namespace {

TEST(DiffractometerFrames, RotationsAgreeWithTextbookAndUndo) {
  std::mt19937 gen(11);
  // The range covers a full turn either way, so angles beyond 180 are tried without being reduced
  // first.
  std::uniform_real_distribution<float> turn(-360.0f, 360.0f), comp(-3.0f, 3.0f);
  for (int n = 0; n < 40; ++n) {
    const Vec3f z1{comp(gen), comp(gen), comp(gen)};
    const float omega = turn(gen), chi = turn(gen), phi = turn(gen);
    Vec3f z4, z3, back;
    dg::Rotate_Phi_Chi_Omega(z1, omega, chi, phi, z4);
    // Phi acts first, then chi, then omega, as in the reference product.
    ref::expect_near(z4, ref::mul(ref::setting(omega, chi, phi), ref::to_double(z1)), 2e-5, "Omega Chi Phi z1");
    dg::Unrotate_Phi_Chi_Omega(z4, omega, chi, phi, back);
    ref::expect_near(back, ref::to_double(z1), 2e-5, "unrotated z4");
    // z3 is the vector after phi and chi but before omega. Undoing the two halves separately shows
    // where an error sits when the full round trip fails.
    dg::Rotate_Phi_Chi(z1, chi, phi, z3);
    dg::Unrotate_Phi_Chi(z3, chi, phi, back);
    ref::expect_near(back, ref::to_double(z1), 2e-5, "unrotated z3");
    dg::Rotate_Omega(z3, omega, z4);
    dg::Unrotate_Omega(z4, omega, back);
    ref::expect_near(back, ref::to_double(z3), 2e-5, "unrotated omega");
  }
  // All angles zero: the frames coincide.
  Vec3f z4;
  dg::Rotate_Phi_Chi_Omega({1, 2, 3}, 0, 0, 0, z4);
  // Exact equality is fair here, since cos(0) = 1 and sin(0) = 0 bring in no rounding.
  EXPECT_EQ(z4, (Vec3f{1, 2, 3}));
  // The x rotation is the right-handed turn about x: y goes to z.
  Mat3f rx;
  dg::Rotation_About_X(90, rx);
  ref::expect_near(rx, {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}}, 1e-7, "Rx(90)");
}

TEST(DiffractometerFrames, ReductionsOfAngles) {
  struct Case {
    float in, out;
  };
  // Both ends of the range are kept: 540 becomes 180 while -540 becomes -180, so a half turn keeps
  // the sign of its input. Otherwise full turns are removed, as in 719 - 720 = -1.
  const Case cases[] = {{181, -179}, {-180, -180}, {180, 180}, {540, 180}, {-540, -180}, {0, 0}, {-181, 179},
                        {719, -1}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(dg::Reduce_Angle_180(c.in), c.out) << c.in;
}

TEST(DiffractometerFrames, OrthonormalFrame) {
  Vec3f p{1, 0, 0}, q{1, 1, 0};
  Mat3f t{};
  int status = 9;
  dg::Orthonormal_Frame(p, q, t, status);
  EXPECT_EQ(status, 0);
  ref::expect_near(t, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, 1e-7, "frame of x and x+y");
  // q is changed by the call. It comes back as the second axis: (1, 1, 0) less its part along p is
  // (0, 1, 0).
  EXPECT_EQ(q, (Vec3f{0, 1, 0}));

  // Zero or parallel pairs: status -1, T untouched, q zero.
  const std::pair<Vec3f, Vec3f> bad[] = {{{2, 0, 0}, {-3, 0, 0}}, {{0, 1, 1}, {0, 2, 2}}, {{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {0, 0, 0}}};
  // The pair is copied out of the const table because the call writes to its vectors.
  for (auto [a, b] : bad) {
    Mat3f kept{{{7, 7, 7}, {7, 7, 7}, {7, 7, 7}}};
    const Mat3f before = kept;
    dg::Orthonormal_Frame(a, b, kept, status);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(kept, before);
    EXPECT_EQ(b, (Vec3f{}));
  }

  // Any pair: a rotation whose first column is along p and whose second lies
  // on q's side of p in their plane.
  std::mt19937 gen(5);
  std::uniform_real_distribution<float> comp(-2.0f, 2.0f);
  for (int n = 0; n < 20; ++n) {
    const Vec3f p0{comp(gen), comp(gen), comp(gen)}, q0{comp(gen), comp(gen), comp(gen)};
    // The function alters its arguments, so p0 and q0 keep the originals for the projections
    // below.
    Vec3f a = p0, b = q0;
    dg::Orthonormal_Frame(a, b, t, status);
    ASSERT_EQ(status, 0);
    const ref::M m{{{t[0][0], t[0][1], t[0][2]}, {t[1][0], t[1][1], t[1][2]}, {t[2][0], t[2][1], t[2][2]}}};
    // T^T T = 1 means the columns are of unit length and at right angles.
    ref::expect_near(ref::to_float(ref::mul(ref::transpose(m), m)), {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, 1e-6,
                     "T^T T");
    const ref::V p = ref::to_double(p0), q = ref::to_double(q0);
    // Multiplying by T^T gives the components along the frame's axes. p must be (|p|, 0, 0), and q
    // must have a positive second component and no third.
    const ref::V c1 = ref::mul(ref::transpose(m), p), c2 = ref::mul(ref::transpose(m), q);
    EXPECT_NEAR(c1[0], ref::norm(p), 1e-5);
    EXPECT_NEAR(c1[1], 0, 1e-5);
    EXPECT_NEAR(c1[2], 0, 1e-5);
    EXPECT_GT(c2[1], 0);
    EXPECT_NEAR(c2[2], 0, 1e-5);
  }
}

TEST(DiffractometerFrames, BMatrixIsTheTextbookOneInEveryCellFrame) {
  using tlvr::crystal_metrics::Vec3;
  Mat3f b;
  dg::B_Matrix_From_Cell(crystal_cells::make_cell({4, 4, 4}, {90, 90, 90}), b);
  ref::expect_near(b, {{{0.25, 0, 0}, {0, 0.25, 0}, {0, 0, 0.25}}}, 1e-7, "B of cubic a = 4");
  // Three fixed cells, cubic, monoclinic and hexagonal in shape, followed by nine seeded triclinic
  // ones.
  for (const ref::Crystal& c : ref::crystals(12)) {
    const Vec3<float> l{float(c.cell[0]), float(c.cell[1]), float(c.cell[2])};
    const Vec3<float> a{float(c.cell[3]), float(c.cell[4]), float(c.cell[5])};
    for (const char* frame : {"C", "A"}) {
      // The cell is built in two different Cartesian frames, yet B must match the same reference
      // matrix in both, so it may not depend on the frame stored with the cell.
      dg::B_Matrix_From_Cell(crystal_cells::make_cell(l, a, frame), b);
      ref::expect_near(b, c.b, 2e-6, frame);
    }
  }
}

}  // namespace
