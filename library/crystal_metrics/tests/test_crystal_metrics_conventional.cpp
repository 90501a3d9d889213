// Two-fold axes of lattices, the conventional cells they lead to, crystal
// families and zone bases, on lattices whose symmetry is known.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "crystal_cells.h"
#include "tlvr_crystal_metrics.h"

using namespace tlvr::crystal_metrics;
using crystal_cells::make_cell;

namespace {

// Primitive cell of a centred one, so that a table row can start from a lattice whose centring is
// hidden. The transformation matrix that get_primitive_cell also returns is dropped, because the
// tests check the matrix leading back to the conventional cell instead.
Cell_Type primitive_of(const char* letter, const Cell_Type& centred) {
  Cell_Type p;
  Mat3<float> t;
  get_primitive_cell(letter, centred, p, t);
  return p;
}

// For a cell transformation the determinant is the ratio of new to old volume, and a positive sign
// means the handedness is kept.
int determinant(const Mat3<int>& t) { return tlvr::math_3d::determ_a_i(t); }

}  // namespace

// A cube has nine two-fold axes: three along the edges, of length 4, and six along the face
// diagonals, of length 4 * sqrt(2) = sqrt(32), about 5.66. Sorting by length therefore puts the
// edges in slots 0 to 2.
TEST(TwofoldAxes, CubicLatticeEdgesFirst) {
  Lattice_Twofold_Type axes;
  get_twofold_axes(make_cell({4, 4, 4}, {90, 90, 90}), 3.0f, axes);
  ASSERT_EQ(axes.N_Axes, 9);
  EXPECT_EQ(axes.Tol, 3.0f);
  for (int i = 0; i < 9; ++i) {
    const auto k = static_cast<std::size_t>(i);
    EXPECT_NEAR(axes.Axis_Length[k], i < 3 ? 4.0f : std::sqrt(32.0f), 1e-5f) << i;
    // Product of the direct and reciprocal indices of the axis: [1 0 0] with (1 0 0) gives 1, and
    // [1 1 0] with (1 1 0) gives 1 + 1 = 2.
    EXPECT_EQ(axes.Dot[k], i < 3 ? 1 : 2) << i;
    EXPECT_NEAR(axes.Angle[k], 0.0f, 1e-3f);
    if (i > 0) {
      EXPECT_LE(axes.Axis_Length[k - 1], axes.Axis_Length[k]);
    }
  }
  // Slots past N_Axes must read as zero, not as leftovers of the search.
  for (int i = 9; i < max_twofold_axes; ++i) {
    EXPECT_EQ(axes.Dir_Axes[static_cast<std::size_t>(i)], (Vec3<int>{0, 0, 0}));
    EXPECT_EQ(axes.Axis_Length[static_cast<std::size_t>(i)], 0.0f);
  }
}

TEST(ConventionalCell, LatticesOfEachSystem) {
  struct Case {
    const char* name;
    Cell_Type cell;
    // Expected number of two-fold axes. It does not settle the system alone: rhombohedral and
    // orthorhombic lattices both have 3, so the rows with that count also test how the two are
    // told apart.
    int axes;
    const char* message;
    Vec3<float> lengths, angles;
    int volume_ratio;
  };
  const Cell_Type tetragonal = make_cell({4, 4, 6}, {90, 90, 90});
  // Obverse hexagonal axes hold three lattice points, so the primitive rhombohedron made from this
  // cell has a third of its volume.
  const Cell_Type hexagonal_r = make_cell({3, 3, 9}, {90, 90, 120});
  const Cell_Type c_ortho = make_cell({3, 4, 5}, {90, 90, 90});
  const float edge = 3.0f;  // the 60-degree rhombohedron of edge a is the F cube of edge a sqrt 2
  const Case cases[] = {
      {"cubic P", make_cell({4, 4, 4}, {90, 90, 90}), 9, "Cubic, Primitive cell", {4, 4, 4}, {90, 90, 90}, 1},
      {"60-degree rhombohedron", make_cell({edge, edge, edge}, {60, 60, 60}), 9, "Cubic, F-centred cell",
       {edge * std::sqrt(2.0f), edge * std::sqrt(2.0f), edge * std::sqrt(2.0f)}, {90, 90, 90}, 4},
      {"cubic I", primitive_of("I", make_cell({4, 4, 4}, {90, 90, 90})), 9, "Cubic, I-centred cell", {4, 4, 4},
       {90, 90, 90}, 2},
      {"tetragonal P", tetragonal, 5, "Tetragonal, Primitive cell", {4, 4, 6}, {90, 90, 90}, 1},
      {"tetragonal I", primitive_of("I", tetragonal), 5, "Tetragonal, I-centred cell", {4, 4, 6}, {90, 90, 90}, 2},
      {"hexagonal", make_cell({3, 3, 5}, {90, 90, 120}), 7, "Hexagonal, Primitive cell", {3, 3, 5}, {90, 90, 120}, 1},
      {"rhombohedral", primitive_of("R", hexagonal_r), 3, "Rhombohedral, obverse setting cell", {3, 3, 9},
       {90, 90, 120}, 3},
      {"orthorhombic P", c_ortho, 3, "Orthorhombic, Primitive cell", {3, 4, 5}, {90, 90, 90}, 1},
      {"orthorhombic C", primitive_of("C", c_ortho), 3, "Orthorhombic, C-centred cell", {3, 4, 5}, {90, 90, 90}, 2},
      {"monoclinic P", make_cell({3, 4, 5}, {90, 100, 90}), 1, "Monoclinic, primitive cell", {3, 4, 5},
       {90, 100, 90}, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Lattice_Twofold_Type axes;
    get_twofold_axes(k.cell, 3.0f, axes);
    // A wrong count ends the whole test here, since everything below is derived from these axes.
    ASSERT_EQ(axes.N_Axes, k.axes);
    Cell_Type conventional;
    Mat3<int> t{};
    // Text and flag start with values no row expects, so a call that leaves them untouched fails.
    std::string message = "stale text";
    bool ok = false;
    get_conventional_cell(axes, conventional, t, message, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(message, k.message);
    EXPECT_EQ(determinant(t), k.volume_ratio);
    for (int i = 0; i < 3; ++i) {
      // The length tolerance is relative, for example 0.0018 on an edge of 9, while the angles get
      // an absolute 0.02.
      EXPECT_NEAR(conventional.Lengths[i], k.lengths[i], 2e-4f * k.lengths[i]) << i;
      EXPECT_NEAR(conventional.Angles[i], k.angles[i], 2e-2f) << i;
    }
    EXPECT_NEAR(conventional.Dir_Vol, k.volume_ratio * k.cell.Dir_Vol, 1e-3f * conventional.Dir_Vol);
    // The matrix takes the given cell to the conventional one.
    Mat3<float> tf{};
    // change_setting_cell takes a real matrix, so the integer one is copied element by element.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) tf[i][j] = static_cast<float>(t[i][j]);
    Cell_Type mapped;
    change_setting_cell(k.cell, tf, mapped);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(mapped.Lengths[i], conventional.Lengths[i], 1e-3f);
  }
}

// Beta is given as 80 and must come back as 180 - 80 = 100. The determinant of +1 also rules out
// reversing a or c alone, which would give the right angle in a left-handed cell.
TEST(ConventionalCell, MonoclinicCellHasObtuseBeta) {
  Lattice_Twofold_Type axes;
  get_twofold_axes(make_cell({3, 4, 5}, {90, 80, 90}), 3.0f, axes);
  ASSERT_EQ(axes.N_Axes, 1);
  EXPECT_EQ(axes.Dir_Axes[0], (Vec3<int>{0, 1, 0}));
  Cell_Type c;
  Mat3<int> t;
  std::string message;
  bool ok = false;
  get_conventional_cell(axes, c, t, message, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(message, "Monoclinic, primitive cell");
  EXPECT_GT(c.Angles[1], 90.0f);
  EXPECT_NEAR(c.Angles[1], 100.0f, 1e-3f);
  EXPECT_EQ(determinant(t), 1);
}

TEST(ConventionalCell, Failures) {
  // Triclinic: no axis.
  Lattice_Twofold_Type axes;
  get_twofold_axes(make_cell({4.1f, 5.3f, 6.2f}, {84, 97, 105}), 3.0f, axes);
  EXPECT_EQ(axes.N_Axes, 0);
  Cell_Type c;
  Mat3<int> t;
  std::string message;
  // Starts true so that the failing call has to clear it.
  bool ok = true;
  get_conventional_cell(axes, c, t, message, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(message, "Wrong number of two-fold axes!   0");

  // One axis with no two lattice vectors perpendicular to it in the search
  // range: refused instead of reading past the vectors found.
  Lattice_Twofold_Type one = axes;
  const Cell_Type tri = make_cell({4.1f, 5.3f, 6.2f}, {84, 97, 105});
  // An axis list filled by hand, as the search found none for this cell: b is declared the single
  // axis, with its Cartesian components taken from the second column of Cr_Orth_cel and its length
  // from the cell edge.
  one.N_Axes = 1;
  one.Tol = 0.001f;
  one.Dir_Axes[0] = {0, 1, 0};
  one.Cart_Axes[0] = {tri.Cr_Orth_cel[0][1], tri.Cr_Orth_cel[1][1], tri.Cr_Orth_cel[2][1]};
  one.Axis_Length[0] = 5.3f;
  get_conventional_cell(one, c, t, message, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(message, "Error in monoclinic cell");

  // Seven axes but no pair of equal lengths within a zero tolerance: false
  // and no message, not the text of an earlier call.
  get_twofold_axes(make_cell({3, 3, 5}, {90, 90, 120}), 3.0f, axes);
  ASSERT_EQ(axes.N_Axes, 7);
  // Preloaded with a valid result text, which the call must clear even though it has nothing to
  // report.
  message = "Cubic, Primitive cell";
  get_conventional_cell(axes, c, t, message, ok, 0.0f);
  EXPECT_FALSE(ok);
  EXPECT_EQ(message, "");

  // Nine axes but a pseudo-cubic tolerance too small for the lengths.
  get_twofold_axes(make_cell({4, 4, 4}, {90, 90, 90}), 3.0f, axes);
  // Even an exact cube is refused at zero tolerance, and unlike the seven-axis case this one
  // leaves a message.
  get_conventional_cell(axes, c, t, message, ok, 0.0f);
  EXPECT_FALSE(ok);
  EXPECT_EQ(message, "Pseudo-cubic but tolerance too small ... ");
}

TEST(CrystalFamily, FromParameters) {
  struct Case {
    Vec3<float> lengths, angles;
    // Family and system are separate outputs: the 80-degree rhombohedron is of the hexagonal
    // family but the trigonal system.
    const char *family, *symbol, *system;
  };
  const Case cases[] = {
      {{4, 4, 6}, {90, 90, 120}, "Hexagonal", "h", "Hexagonal"},
      {{5, 5, 5}, {80, 80, 80}, "Hexagonal", "h", "Trigonal"},
      {{4, 4, 4}, {90, 90, 90}, "Cubic", "c", "Cubic"},
      {{4, 4, 6}, {90, 90, 90}, "Tetragonal", "t", "Tetragonal"},
      {{3, 4, 5}, {90, 90, 90}, "Orthorhombic", "o", "Orthorhombic"},
      {{3, 4, 5}, {90, 100, 90}, "Monoclinic", "m", "Monoclinic"},
      {{3, 4, 5}, {81, 95, 103}, "Triclinic", "a", "Triclinic"},
  };
  for (const Case& k : cases) {
    std::string f = "x", s = "x", y = "x";
    // The error state is shared by the module, so it is reset before each call to keep one row
    // from affecting the next.
    init_err_crys();
    get_cryst_family(make_cell(k.lengths, k.angles), f, s, y);
    EXPECT_FALSE(crys_error);
    EXPECT_EQ(f, k.family);
    EXPECT_EQ(s, k.symbol);
    EXPECT_EQ(y, k.system);
  }
  std::string f = "x", s = "x", y = "x";
  // Two equal edges and right angles, but the odd edge is b and not c as in the tetragonal row. No
  // family is assigned, and the outputs come back empty instead of keeping "x".
  get_cryst_family(make_cell({4, 5, 4}, {90, 90, 90}), f, s, y);
  EXPECT_TRUE(crys_error);
  EXPECT_EQ(crys_error_text, " Error obtaining Crystal Familiy");
  EXPECT_EQ(f, "");
  EXPECT_EQ(y, "");
}

TEST(ZoneBasis, ShortestVectorsPerpendicularToTheAxis) {
  const Cell_Type ortho = make_cell({3, 4, 5}, {90, 90, 90});
  // An axis and its opposite share the same perpendicular plane, so both must give the same basis
  // while Axis keeps the sign asked for.
  for (const Vec3<int>& axis : {Vec3<int>{0, 0, 1}, Vec3<int>{0, 0, -1}}) {
    Uvw_Basis_Type zone;
    bool ok = false;
    get_basis_from_uvw(1.0f, axis, ortho, zone, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(zone.Axis, axis);
    EXPECT_EQ(zone.Layer, 0);
    EXPECT_EQ(zone.Basis_1, (Vec3<int>{0, 1, 0}));  // b* = 1/4 is the shorter
    EXPECT_EQ(zone.Basis_2, (Vec3<int>{1, 0, 0}));
  }
  // Direct plane perpendicular to [1 1 0] of a cube: [0 0 1] and [1 -1 0].
  Uvw_Basis_Type zone;
  bool ok = false;
  // The final true selects direct lattice vectors. In this cube [0 0 1] has length 4 and [1 -1 0]
  // about 5.66, which fixes their order.
  get_basis_from_uvw(10.0f, {1, 1, 0}, make_cell({4, 4, 4}, {90, 90, 90}), zone, ok, true);
  EXPECT_TRUE(ok);
  EXPECT_EQ(zone.Basis_1, (Vec3<int>{0, 0, 1}));
  // The sign of the second vector is left open: [1 -1 0] and [-1 1 0] both pass.
  EXPECT_EQ(std::abs(zone.Basis_2[0]), 1);
  EXPECT_EQ(zone.Basis_2[0] + zone.Basis_2[1], 0);
  EXPECT_EQ(zone.Basis_2[2], 0);
  // Candidates exactly at the limit count: 1/d^2 = 1/16 = a*^2 = b*^2 of a
  // cube of edge 4.
  get_basis_from_uvw(4.0f, {0, 0, 1}, make_cell({4, 4, 4}, {90, 90, 90}), zone, ok);
  EXPECT_TRUE(ok);
  // Both vectors have the same length here, so this also fixes the order of a tie: a* comes before
  // b*.
  EXPECT_EQ(zone.Basis_1, (Vec3<int>{1, 0, 0}));
  EXPECT_EQ(zone.Basis_2, (Vec3<int>{0, 1, 0}));
  // The zero axis has no zone, nor an axis whose indices would overflow the
  // search.
  get_basis_from_uvw(1.0f, {0, 0, 0}, ortho, zone, ok);
  EXPECT_FALSE(ok);
  // The lowest int is written as a difference because 2147483648 does not fit a 32-bit int before
  // the minus sign is applied.
  get_basis_from_uvw(1.0f, {2147483647, -2147483647 - 1, 1}, ortho, zone, ok);
  EXPECT_FALSE(ok);
}
