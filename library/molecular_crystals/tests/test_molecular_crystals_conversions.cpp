// Molecule conversions: Z-matrix to Cartesian, Cartesian to fractional and
// spherical, and the conversions chained through Cartesian coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "crystal_cells.h"
#include "molecule_tests.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_math_3d.h"
#include "tlvr_math_general.h"
#include "tlvr_molecular_crystals.h"

namespace mc = tlvr::molecular_crystals;
using crystal_cells::make_cell;
using molecule_test::bond_angle;
using molecule_test::distance;
using molecule_test::expect_near3;
using tlvr::math_3d::Vec3;

namespace {

// The operands are widened to double before subtracting, so the measuring helpers add almost no
// rounding of their own to the single-precision coordinates under test.
Vec3<double> minus(const Vec3<float>& a, const Vec3<float>& b) { return {double(a[0]) - b[0], double(a[1]) - b[1], double(a[2]) - b[2]}; }
double dot(const Vec3<double>& a, const Vec3<double>& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3<double> cross(const Vec3<double>& a, const Vec3<double>& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
// Dihedral a-b-c-d, degrees, the textbook sign (clockwise seen along b->c positive).
double dihedral(const Vec3<float>& a, const Vec3<float>& b, const Vec3<float>& c, const Vec3<float>& d) {
  // Three bond vectors give the normals n1 and n2 of the planes a-b-c and b-c-d; the dihedral is
  // the angle between these normals. Atoms b and c must differ, because the length of b2 is
  // divided by below.
  const auto b1 = minus(b, a), b2 = minus(c, b), b3 = minus(d, c);
  const auto n1 = cross(b1, b2), n2 = cross(b2, b3);
  const double l2 = std::sqrt(dot(b2, b2));
  // m1 is n1 turned a quarter turn about b2, with the length of n1 kept. Both arguments of atan2
  // therefore carry the same factor |n1||n2|, which cancels, so b2 is the one vector that needs
  // unit length. For a=(0,0,1), b=(0,0,0), c=(1,0,0), d=(1,1,0): n1=(0,-1,0), n2=(0,0,1),
  // m1=(0,0,1), hence atan2(1,0) = +90.
  const Vec3<double> m1 = cross(n1, {b2[0] / l2, b2[1] / l2, b2[2] / l2});
  return std::atan2(dot(m1, n2), dot(n1, n2)) * tlvr::math_general::to_deg;
}

// A molecule of n atoms in description `type`, atom i (from 1) at coords[i-1]
// with connectivity conn[i-1] when given.
mc::Rigid_Molecule_Type molecule_of(const std::string& type, const std::vector<Vec3<float>>& coords,
                                    const std::vector<Vec3<int>>& conn = {}) {
  mc::Rigid_Molecule_Type m;
  // Clear_Molecule has to come first: it sizes the per-atom arrays that the loop below writes by
  // index.
  mc::Clear_Molecule(m, static_cast<int>(coords.size()));
  m.mol_name = "test";
  m.coord_type = type;
  for (std::size_t i = 0; i < coords.size(); ++i) {
    m.atom_coord[i] = coords[i];
    m.atom_label[i] = "A" + std::to_string(i + 1);
    m.atom_occ[i] = 1.0f;
    // Each atom gets a different value (0.5, 1.5, 2.5, ...), so a conversion that dropped or
    // swapped atom data would show when whole records are compared.
    m.atom_biso[i] = 0.5f + static_cast<float>(i);
    // A list shorter than the atoms leaves the remaining connectivities as Clear_Molecule set
    // them.
    if (i < conn.size()) m.atom_conn[i] = conn[i];
  }
  return m;
}

// A non-empty record, to see that a conversion empties it.
mc::Rigid_Molecule_Type stale_record() { return molecule_of("X", {{9, 9, 9}, {8, 8, 8}}); }

// Returns a reference to the shared message, not a copy, so it shows the text as it stands now and
// changes with the next Init_Err_Molec or failing call.
const std::string& message() { return mc::mol_error_message; }

}  // namespace

// ---- Z-matrix to Cartesian ------------------------------------------------------

TEST(ZmatrixToCartesian, WaterKeepsBondLengthsAndAngle) {
  // The 77 and 33 of atom 2 and the 12 of atom 3 sit in slots that have no meaning for these
  // atoms: atom 2 has just a distance, atom 3 a distance and an angle. They are non-zero to show
  // that they have no influence. H2 lands at 0.9572*(cos 104.52, sin 104.52, 0), about (-0.240,
  // 0.927, 0).
  auto water = molecule_of("Z", {{0, 0, 0}, {0.9572f, 77, 33}, {0.9572f, 104.52f, 12}}, {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}});
  mc::Init_Err_Molec();
  mc::Zmatrix_to_Cartesian(water);
  ASSERT_FALSE(mc::mol_error);
  EXPECT_EQ(water.coord_type, "C");
  const auto& x = water.atom_coord;
  expect_near3(x[0], {0, 0, 0}, 0, "O at origin");
  expect_near3(x[1], {0.9572f, 0, 0}, 1e-6f, "H1 on +x");
  EXPECT_FLOAT_EQ(x[2][2], 0.0f);
  EXPECT_NEAR(distance(x[0], x[2]), 0.9572, 1e-5);
  EXPECT_NEAR(bond_angle(x[1], x[0], x[2]), 104.52, 1e-4);
  EXPECT_EQ(water.atom_conn[1], (Vec3<int>{1, 0, 0}));
  EXPECT_EQ(water.atom_conn[2], (Vec3<int>{1, 2, 0}));
}

// Each atom from the fourth on refers to the three before it, nearest first: distance to the first
// reference, angle at it towards the second, torsion towards the third. Atom 5 with (4, 3, 2) thus
// depends on positions computed earlier in the same run.
TEST(ZmatrixToCartesian, ChainKeepsDistancesAnglesAndSignedTorsions) {
  // A-B-C-D-E chain, each bond 1.54, each angle 109.47, torsions 60 and -120.
  auto chain = molecule_of("Z",
                           {{0, 0, 0}, {1.54f, 0, 0}, {1.54f, 109.47f, 0}, {1.54f, 109.47f, 60}, {1.54f, 109.47f, -120}},
                           {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}, {4, 3, 2}});
  mc::Init_Err_Molec();
  mc::Zmatrix_to_Cartesian(chain);
  ASSERT_FALSE(mc::mol_error);
  const auto& x = chain.atom_coord;
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(distance(x[i], x[i + 1]), 1.54, 1e-5) << "bond " << i + 1;
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(bond_angle(x[i], x[i + 1], x[i + 2]), 109.47, 1e-3) << "angle " << i + 1;
  // A torsion reads the same from either end, so atom 4, built from 3, 2, 1, can be measured along
  // 1-2-3-4. These two checks are the ones that see the sign: a mirrored chain has the same bond
  // lengths and angles.
  EXPECT_NEAR(dihedral(x[0], x[1], x[2], x[3]), 60.0, 1e-3);
  EXPECT_NEAR(dihedral(x[1], x[2], x[3], x[4]), -120.0, 1e-3);
  EXPECT_EQ(chain.atom_conn[2], (Vec3<int>{2, 1, 0}));
  EXPECT_EQ(chain.atom_conn[4], (Vec3<int>{4, 3, 2}));
}

TEST(ZmatrixToCartesian, FirstThreeAtomsAndTorsionSide) {
  // Atom 3 with N1 = 1 goes to (d cos t, d sin t, 0); with any other N1 it is
  // built from atom 2 and gets connectivity (2, 1, 0).
  for (int n1 : {0, 2, 3}) {
    // Atom 1 comes with coordinates and references that a first atom cannot have, and atoms 2 and
    // 3 with surplus angles. The connectivity of atom 1 must come back as zeros, and the torsion
    // of 30 must not lift atom 3 out of the xy plane.
    auto m = molecule_of("Z", {{5, 6, 7}, {1.2f, 45, 45}, {1.5f, 90, 30}}, {{3, 3, 3}, {2, 2, 2}, {n1, 0, 0}});
    mc::Zmatrix_to_Cartesian(m);
    expect_near3(m.atom_coord[1], {1.2f, 0, 0}, 1e-6f, "atom 2");
    // Atom 2 is at (1.2, 0, 0) and the angle there is 90, so atom 3 stands 1.5 straight above it:
    // (1.2 - 1.5 cos 90, 1.5 sin 90, 0) = (1.2, 1.5, 0).
    expect_near3(m.atom_coord[2], {1.2f, 1.5f, 0}, 1e-6f, "atom 3 from atom 2, N1 " + std::to_string(n1));
    EXPECT_EQ(m.atom_conn[0], (Vec3<int>{0, 0, 0}));
    EXPECT_EQ(m.atom_conn[2], (Vec3<int>{2, 1, 0}));
  }
  auto m = molecule_of("Z", {{0, 0, 0}, {1.2f, 0, 0}, {1.5f, 90, 0}}, {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}});
  mc::Zmatrix_to_Cartesian(m);
  expect_near3(m.atom_coord[2], {0, 1.5f, 0}, 1e-6f, "atom 3 from atom 1");
  // The second reference was given as 0 and is filled in, so the stored connectivity names the
  // atom from which the angle was really measured.
  EXPECT_EQ(m.atom_conn[2], (Vec3<int>{1, 2, 0}));

  // Atom 2 at (1,0,0), atom 3 at (1,1,0); atom 4 at distance 1 from atom 1.
  struct Case {
    float tau;
    Vec3<float> want;
  };
  // With references (1, 2, 3) and an angle of 90, atom 4 moves on a unit circle about the x axis.
  // Torsion 0 puts it on the side of atom 3 (+y), 180 opposite, and +90 and -90 on +z and -z,
  // which fixes the sign convention.
  for (const Case& c : {Case{90, {0, 0, 1}}, Case{-90, {0, 0, -1}}, Case{0, {0, 1, 0}}, Case{180, {0, -1, 0}}}) {
    auto q = molecule_of("Z", {{0, 0, 0}, {1, 0, 0}, {1, 90, 0}, {1, 90, c.tau}}, {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {1, 2, 3}});
    mc::Zmatrix_to_Cartesian(q);
    expect_near3(q.atom_coord[2], {1, 1, 0}, 1e-6f, "atom 3");
    expect_near3(q.atom_coord[3], c.want, 1e-6f, "atom 4, torsion " + std::to_string(c.tau));
  }
}

TEST(ZmatrixToCartesian, AtomsWithoutUsableReferencesKeepTheirValues) {
  // Atom 4 has a missing reference, atom 5 one beyond the molecule; atom 6 is
  // still built. Atom 7 (no references) stays on the x axis, so atom 8 has
  // three collinear reference atoms 1, 2 and 7.
  auto m = molecule_of("Z",
                       {{0, 0, 0}, {1, 0, 0}, {1, 90, 0}, {7, 8, 9}, {4, 5, 6}, {1, 90, 90}, {2, 0, 0}, {1, 90, 45}},
                       {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {0, 2, 1}, {1, 2, 9}, {1, 2, 3}, {0, 0, 0}, {1, 2, 7}});
  mc::Init_Err_Molec();
  mc::Zmatrix_to_Cartesian(m);
  // Skipping an atom is not reported as an error, so a caller cannot learn from the flag that some
  // atoms still hold their input values.
  EXPECT_FALSE(mc::mol_error);
  // The tolerance is 0 because the values must be left alone, not recomputed to something close.
  expect_near3(m.atom_coord[3], {7, 8, 9}, 0, "atom 4 kept");
  expect_near3(m.atom_coord[4], {4, 5, 6}, 0, "atom 5 kept");
  // References (1, 2, 3) with distance 1, angle 90 and torsion 90 give (0, 0, 1). This shows that
  // the loop goes on after the two skipped atoms.
  expect_near3(m.atom_coord[5], {0, 0, 1}, 1e-6f, "atom 6 built");
  EXPECT_EQ(m.atom_conn[3], (Vec3<int>{0, 2, 1}));
  // Collinear references: the torsion has no meaning, distance and angle hold.
  const auto& x = m.atom_coord;
  // The references lie at x = 0, 1 and 2, so their plane has a normal of length zero. Dividing by
  // that length would give NaN, which this check reports directly.
  for (float c : x[7]) EXPECT_TRUE(std::isfinite(c));
  EXPECT_NEAR(distance(x[7], x[0]), 1.0, 1e-6);
  EXPECT_NEAR(bond_angle(x[7], x[0], x[1]), 90.0, 1e-4);
}

TEST(ZmatrixToCartesian, ResultRecordLeavesMoleculeAndCarriesPlacement) {
  auto m = molecule_of("Z", {{0, 0, 0}, {1.2f, 0, 0}, {1.5f, 90, 0}}, {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}});
  m.in_crystal = true;
  m.has_orient_matrix = true;
  m.centre = {0.1f, 0.2f, 0.3f};
  m.angles = {10, 20, 30};
  // This matrix exchanges x and y, so it cannot be mistaken for a unit matrix, and a placement
  // that was reset instead of carried over would be noticed.
  m.orient_matrix = {{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}};
  const auto before = m;
  auto result = stale_record();
  mc::Init_Err_Molec();
  mc::Zmatrix_to_Cartesian(m, &result);
  EXPECT_FALSE(mc::mol_error);
  // The comparison covers the whole input record, including the type letter "Z" and the incomplete
  // connectivity (1, 0, 0) of atom 3, which is completed in the result alone.
  EXPECT_EQ(m, before);
  EXPECT_EQ(result.coord_type, "C");
  EXPECT_TRUE(result.in_crystal);
  EXPECT_TRUE(result.has_orient_matrix);
  EXPECT_EQ(result.centre, before.centre);
  EXPECT_EQ(result.angles, before.angles);
  EXPECT_EQ(result.orient_matrix, before.orient_matrix);
  EXPECT_EQ(result.atom_label, before.atom_label);
  EXPECT_EQ(result.atom_biso, before.atom_biso);
  EXPECT_EQ(result.atom_conn[2], (Vec3<int>{1, 2, 0}));
  // Without a result record the molecule itself becomes the result.
  mc::Zmatrix_to_Cartesian(m);
  // The in-place call has to come after the checks on the untouched input. Comparing whole records
  // also covers fields that are not listed one by one above.
  EXPECT_EQ(m, result);
}

// ---- Cartesian to fractional ----------------------------------------------------

TEST(CartesianToFractional, CubicCellUnitOrientation) {
  auto m = molecule_of("C", {{1, 0, 0}, {0, 0, 0}});
  m.in_crystal = true;
  m.rotation_kind = "E";  // angles 0 give the unit matrix for every kind
  m.centre = {0.5f, 0.5f, 0.5f};
  const auto cell = make_cell({10, 10, 10}, {90, 90, 90});
  mc::Init_Err_Molec();
  mc::Cartesian_to_Fractional(m, cell);
  ASSERT_FALSE(mc::mol_error);
  EXPECT_EQ(m.coord_type, "F");
  // The atom lies 1 along x from the centre and the edge is 10, so the fractional x is 0.5 + 1/10
  // = 0.6.
  expect_near3(m.atom_coord[0], {0.6f, 0.5f, 0.5f}, 1e-6f, "atom on x");
  expect_near3(m.atom_coord[1], {0.5f, 0.5f, 0.5f}, 0, "atom on the centre");
  // The matrix derived from the angles is stored and flagged in the record. From then on the
  // stored matrix counts and the angles are not consulted, as the next test shows.
  EXPECT_TRUE(m.has_orient_matrix);
  EXPECT_EQ(m.orient_matrix, (mc::Mat3<float>{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));
}

TEST(CartesianToFractional, StoredMatrixIsAppliedAndDistancesSurviveInAnyCell) {
  auto m = molecule_of("C", {{0, 0, 0}, {1.2f, 0.3f, -0.4f}, {-0.7f, 1.1f, 0.9f}});
  // The cell is oblique in all three angles, so a conversion that just divided by the edges, which
  // is enough in the cubic test, would fail here.
  m.in_crystal = true;
  m.has_orient_matrix = true;
  m.angles = {33, 44, 55};                                // not consulted
  m.orient_matrix = {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};  // 90 degrees about z
  m.centre = {0.25f, 0.1f, 0.7f};
  const auto cell = make_cell({7.1f, 8.3f, 9.7f}, {81, 97, 103});
  mc::Rigid_Molecule_Type f;
  mc::Init_Err_Molec();
  mc::Cartesian_to_Fractional(m, cell, &f);
  ASSERT_FALSE(mc::mol_error);
  EXPECT_EQ(m.coord_type, "C");
  EXPECT_EQ(f.coord_type, "F");
  EXPECT_EQ(f.orient_matrix, m.orient_matrix);
  expect_near3(f.atom_coord[0], m.centre, 0, "origin atom on the centre");
  // Back to Cartesian by the cell's own matrix: the rotated positions.
  for (std::size_t i = 0; i < 3; ++i) {
    // The inverse is worked out in the test itself: take off the centre, then multiply by the
    // matrix that turns fractional into Cartesian components. The stored rotation maps (x, y, z)
    // to (-y, x, z), so atom 2 must come back as (-0.3, 1.2, -0.4), still rotated.
    Vec3<float> back{};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) back[r] += cell.Cr_Orth_cel[r][c] * (f.atom_coord[i][c] - m.centre[c]);
    const auto& x = m.atom_coord[i];
    expect_near3(back, {-x[1], x[0], x[2]}, 1e-5f, "atom " + std::to_string(i + 1));
  }
}

TEST(CartesianToFractional, FractionalToCartesianGivesTheMoleculeBack) {
  auto m = molecule_of("C", {{0, 0, 0}, {1.2f, 0.3f, -0.4f}, {-0.7f, 1.1f, 0.9f}, {0.2f, -1.3f, 0.5f}});
  m.in_crystal = true;
  m.rotation_kind = "P";
  m.angles = {25, 60, -35};
  m.centre = {0.25f, 0.1f, 0.7f};
  const auto cell = make_cell({7.1f, 8.3f, 9.7f}, {81, 97, 103});
  auto back = m;
  mc::Init_Err_Molec();
  mc::Cartesian_to_Fractional(back, cell);
  mc::Fractional_to_Cartesian(back, cell);
  ASSERT_FALSE(mc::mol_error);
  EXPECT_EQ(back.coord_type, "C");
  for (std::size_t i = 0; i < 4; ++i) {
    // Positions are compared, not just distances: a way back that forgot to undo the rotation
    // would keep all pair distances and still be wrong here.
    expect_near3(back.atom_coord[i], m.atom_coord[i], 2e-5f, "atom " + std::to_string(i + 1));
    for (std::size_t j = 0; j < i; ++j)
      EXPECT_NEAR(distance(back.atom_coord[i], back.atom_coord[j]), distance(m.atom_coord[i], m.atom_coord[j]), 2e-5);
  }
}

// ---- Cartesian to spherical -----------------------------------------------------

TEST(CartesianToSpherical, ValuesByHand) {
  // Expected triples are distance, angle from +z and angle in the xy plane from +x, both in
  // degrees. For (2, -2, -2): r = sqrt(12) = 3.4641, acos(-2/3.4641) = 125.264, atan2(-2, 2) =
  // -45. On the z axis the last angle is defined as 0, and at the origin all three values are.
  struct Case {
    Vec3<float> xyz;
    Vec3<float> rtp;
    // The default serves all cases but the last. There the cosine is so close to 1 that a rounding
    // step of about 6e-8 moves the angle by 6e-8/0.0014 radians, roughly 0.0024 degrees.
    float tol = 2e-4f;
  };
  const float s2 = std::sqrt(2.0f);
  const std::vector<Case> cases = {{{1, 1, 0}, {s2, 90, 45}},    {{1, 0, 1}, {s2, 45, 0}},
                                   {{-1, 0, 0}, {1, 90, 180}},   {{0, -1, 0}, {1, 90, -90}},
                                   {{2, -2, -2}, {2 * std::sqrt(3.0f), 125.26439f, -45}},
                                   {{0, 0, 3}, {3, 0, 0}},       {{0, 0, -3}, {3, 180, 0}},
                                   {{0, 0, 0}, {0, 0, 0}},       {{0.001f, 0.001f, 1}, {1, 0.0810285f, 45}, 3e-3f}};  // acos near 1 in single precision
  std::vector<Vec3<float>> xyz;
  for (const auto& c : cases) xyz.push_back(c.xyz);
  auto m = molecule_of("C", xyz);
  m.centre = {0.3f, 0.3f, 0.3f};  // plays no part
  mc::Rigid_Molecule_Type s;
  mc::Init_Err_Molec();
  mc::Cartesian_to_Spherical(m, &s);
  ASSERT_FALSE(mc::mol_error);
  EXPECT_EQ(m.atom_coord, xyz);
  EXPECT_EQ(s.coord_type, "S");
  for (std::size_t i = 0; i < cases.size(); ++i) expect_near3(s.atom_coord[i], cases[i].rtp, cases[i].tol, "atom " + std::to_string(i + 1));
  // Putting back the type letter and the coordinates must give the input record again, which
  // proves in one comparison that labels, centre, connectivity and the rest were carried over.
  auto same = s;
  same.coord_type = "C";
  same.atom_coord = m.atom_coord;
  EXPECT_EQ(same, m);  // nothing else changed

  // A wider tolerance puts the last atom on the polar axis.
  tlvr::math_3d::set_eps(0.01f);
  // Here x and y are 0.001, below the tolerance of 0.01, so the atom counts as lying on the axis
  // and its last angle becomes 0 instead of 45. The tolerance is shared state of the 3D maths
  // module and has to be restored, or later conversions would use the wide one.
  mc::Cartesian_to_Spherical(m);
  tlvr::math_3d::set_eps_default();
  EXPECT_FLOAT_EQ(m.atom_coord.back()[2], 0.0f);
}

// ---- Failures of the single conversions -------------------------------------------

TEST(SingleConversions, FailuresLeaveMoleculeAndEmptyResult) {
  const auto cell = make_cell({10, 10, 10}, {90, 90, 90});
  using Call = std::function<void(mc::Rigid_Molecule_Type&, mc::Rigid_Molecule_Type*)>;
  const Call to_cart = [](auto& m, auto* r) { mc::Zmatrix_to_Cartesian(m, r); };
  const Call to_frac = [&](auto& m, auto* r) { mc::Cartesian_to_Fractional(m, cell, r); };
  const Call to_sph = [](auto& m, auto* r) { mc::Cartesian_to_Spherical(m, r); };
  // Builds a molecule without atoms, to see which check comes first when several conditions fail
  // together.
  auto none = [](const std::string& type, bool in_crystal = true) {
    mc::Rigid_Molecule_Type m;
    m.coord_type = type;
    m.in_crystal = in_crystal;
    return m;
  };
  auto one = [](const std::string& type, bool in_crystal) {
    auto m = molecule_of(type, {{1, 2, 3}});
    m.in_crystal = in_crystal;
    return m;
  };
  struct Case {
    Call call;
    mc::Rigid_Molecule_Type molecule;
    std::string message;
  };
  const std::string not_z = "Error in Zmatrix_to_Cartesian: the input molecule is not a Z-matrix";
  const std::string not_c_frac = "Error in Cartesian_to_Fractional: the input molecule is not in Cartesian coordinates";
  const std::string not_c_sph = "Error in Cartesian_to_Spherical: the input molecule is not in Cartesian coordinates";
  // The table fixes the order of the checks: type letter, then atom count, then crystal placement.
  // An empty molecule of the wrong type reports the type, and an empty Cartesian one outside a
  // crystal reports the missing atoms. Type letters are case-sensitive, so "z" and "c" are
  // refused.
  const std::vector<Case> cases = {
      {to_cart, one("C", true), not_z},
      {to_cart, one("z", true), not_z},
      {to_cart, none("S"), not_z},
      {to_cart, none("Z"), "Error in Zmatrix_to_Cartesian: Not atoms are defined"},
      {to_frac, one("F", true), not_c_frac},
      {to_frac, none("c"), not_c_frac},
      {to_frac, none("C", false), "Error in Cartesian_to_Fractional: No atoms are defined on molecule variable"},
      {to_frac, one("C", false), "Error in Cartesian_to_Fractional: the input molecule haven't crystal information"},
      {to_sph, one("Z", true), not_c_sph},
      {to_sph, one("c", true), not_c_sph},
      {to_sph, none("C"), "Error in Cartesian_to_Spherical: No atoms are defined"},
  };
  for (const auto& c : cases) {
    for (bool with_result : {true, false}) {
      auto m = c.molecule;
      auto result = stale_record();
      // The error state is shared and stays set after a failure, so it is cleared before each
      // call; otherwise the flag of the previous case would satisfy the check below.
      mc::Init_Err_Molec();
      c.call(m, with_result ? &result : nullptr);
      EXPECT_TRUE(mc::mol_error) << c.message;
      // The complete text is compared, so the wording of these messages, "Not atoms are defined"
      // included, is part of what callers may rely on.
      EXPECT_EQ(message(), c.message);
      EXPECT_EQ(m, c.molecule) << c.message;
      // A failed conversion empties the result record it was given, so old contents cannot pass
      // for a result. Without a result record nothing is written at all.
      EXPECT_EQ(result, with_result ? mc::Rigid_Molecule_Type{} : stale_record()) << c.message;
    }
  }
}

TEST(SingleConversions, SuccessLeavesAnEarlierErrorSet) {
  const auto cell = make_cell({10, 10, 10}, {90, 90, 90});
  mc::Init_Err_Molec();
  // A successful conversion does not reset the flag. A caller that wants to judge a single call by
  // it must run Init_Err_Molec first.
  mc::set_mol_error("earlier failure");
  auto z = molecule_of("Z", {{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {1, 0, 0}});
  mc::Zmatrix_to_Cartesian(z);
  EXPECT_EQ(z.coord_type, "C");
  auto s = z;
  mc::Cartesian_to_Spherical(s);
  EXPECT_EQ(s.coord_type, "S");
  z.in_crystal = true;
  mc::Cartesian_to_Fractional(z, cell);
  EXPECT_EQ(z.coord_type, "F");
  EXPECT_TRUE(mc::mol_error);
  EXPECT_EQ(message(), "earlier failure");
  // Leaves the shared error state clear for the tests that follow.
  mc::Init_Err_Molec();
}

// ---- Chained conversions ----------------------------------------------------------

namespace {

// A bent four-atom molecule as a Z-matrix, placed in a crystal.
mc::Rigid_Molecule_Type placed_zmatrix() {
  auto m = molecule_of("Z", {{0, 0, 0}, {1.4f, 0, 0}, {1.3f, 115, 0}, {1.1f, 108, -65}},
                       {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}});
  m.in_crystal = true;
  m.rotation_kind = "E";
  m.angles = {20, 35, -50};
  m.centre = {0.3f, 0.4f, 0.1f};
  return m;
}

// The spherical start is made with the two single conversions, so the chained ones that read it
// are not involved in preparing their own input.
mc::Rigid_Molecule_Type placed_spherical() {
  auto m = placed_zmatrix();
  mc::Zmatrix_to_Cartesian(m);
  mc::Cartesian_to_Spherical(m);
  return m;
}

// Tests that take a fractional molecule back must use this same cell, because the fractional
// values mean nothing without the cell they were made with.
tlvr::crystal_metrics::Cell_Type monoclinic() { return make_cell({6.2f, 7.5f, 8.1f}, {90, 101, 90}); }

mc::Rigid_Molecule_Type placed_fractional() {
  auto m = placed_zmatrix();
  mc::Zmatrix_to_Fractional(m, monoclinic());
  return m;
}

using Convert = std::function<void(mc::Rigid_Molecule_Type&, mc::Rigid_Molecule_Type*)>;

}  // namespace

TEST(ChainedConversions, AgreeWithTheTwoStepsByHand) {
  const auto cell = monoclinic();
  // by_hand has the same signature as chained but ignores its result argument: it always works in
  // place on the copy it gets.
  struct Case {
    std::string name;
    mc::Rigid_Molecule_Type molecule;
    Convert chained;
    Convert by_hand;
    std::string letter;
  };
  const std::vector<Case> cases = {
      {"Zmatrix_to_Fractional", placed_zmatrix(), [&](auto& m, auto* r) { mc::Zmatrix_to_Fractional(m, cell, r); },
       [&](auto& m, auto*) { mc::Zmatrix_to_Cartesian(m); mc::Cartesian_to_Fractional(m, cell); }, "F"},
      {"Spherical_to_Fractional", placed_spherical(),
       [&](auto& m, auto* r) { mc::Spherical_to_Fractional(m, cell, r); },
       [&](auto& m, auto*) { mc::Spherical_to_Cartesian(m); mc::Cartesian_to_Fractional(m, cell); }, "F"},
      {"Zmatrix_to_Spherical", placed_zmatrix(), [](auto& m, auto* r) { mc::Zmatrix_to_Spherical(m, r); },
       [](auto& m, auto*) { mc::Zmatrix_to_Cartesian(m); mc::Cartesian_to_Spherical(m); }, "S"},
      {"Fractional_to_Spherical", placed_fractional(),
       [&](auto& m, auto* r) { mc::Fractional_to_Spherical(m, cell, r); },
       [&](auto& m, auto*) { mc::Fractional_to_Cartesian(m, cell); mc::Cartesian_to_Spherical(m); }, "S"},
      {"Fractional_to_Zmatrix", placed_fractional(), [&](auto& m, auto* r) { mc::Fractional_to_Zmatrix(m, cell, r); },
       [&](auto& m, auto*) { mc::Fractional_to_Cartesian(m, cell); mc::Cartesian_to_Zmatrix(m, nullptr, &cell); },
       "Z"},
  };
  for (const auto& c : cases) {
    auto expected = c.molecule;
    mc::Init_Err_Molec();
    c.by_hand(expected, nullptr);
    ASSERT_FALSE(mc::mol_error) << c.name;
    EXPECT_EQ(expected.coord_type, c.letter);

    auto m = c.molecule;
    // Starts from a filled record with two atoms, so the comparison also proves that nothing of
    // the old contents survives in the four-atom result.
    auto result = stale_record();
    c.chained(m, &result);
    EXPECT_FALSE(mc::mol_error) << c.name;
    EXPECT_EQ(m, c.molecule) << c.name;
    // Whole records are compared without a tolerance: the chained call must produce exactly the
    // values that the two single steps give.
    EXPECT_EQ(result, expected) << c.name;
    // The in-place call comes last because it overwrites m, which has to be unchanged for the
    // check above.
    c.chained(m, nullptr);
    EXPECT_EQ(m, expected) << c.name;
  }
}

TEST(ChainedConversions, FailuresLeaveMoleculeAndEmptyResult) {
  const auto cell = make_cell({10, 10, 10}, {90, 90, 90});
  struct Case {
    Convert call;
    std::string type;
    int n;
    std::string message;
  };
  const Convert z_f = [&](auto& m, auto* r) { mc::Zmatrix_to_Fractional(m, cell, r); };
  const Convert s_f = [&](auto& m, auto* r) { mc::Spherical_to_Fractional(m, cell, r); };
  const Convert z_s = [](auto& m, auto* r) { mc::Zmatrix_to_Spherical(m, r); };
  const Convert f_s = [&](auto& m, auto* r) { mc::Fractional_to_Spherical(m, cell, r); };
  const Convert f_z = [&](auto& m, auto* r) { mc::Fractional_to_Zmatrix(m, cell, r); };
  const std::vector<Case> cases = {
      {z_f, "z", 2, "Error in Zmatrix_to_Fractional: the input molecule is not in Zmatrix coordinates"},
      {z_f, "C", 0, "Error in Zmatrix_to_Fractional: the input molecule is not in Zmatrix coordinates"},
      {z_f, "Z", 0, "Error in Zmatrix_to_Fractional: No atoms found"},
      {s_f, "s", 2, "Error in Spherical_to_Fractional: the input molecule is not in Spherical coordinates"},
      {s_f, "Z", 2, "Error in Spherical_to_Fractional: the input molecule is not in Spherical coordinates"},
      {s_f, "S", -1, "Error in Spherical_to_Fractional: No atoms are defined"},
      {z_s, "S", 2, "Error in Zmatrix_to_Spherical: the input molecule is not in Zmatrix coordinates"},
      {z_s, "Z", 0, "Error in Zmatrix_to_Spherical: No atoms are defined"},
      {f_s, "f", 2, "Error in Fractional_to_Spherical: the input molecule is not in Fractional coordinates"},
      {f_s, "F", 0, "Error in Fractional_to_Spherical: No atoms are defined"},
      {f_z, "C", 3, "Error in Fractional_to_Zmatrix: the input molecule is not in Fractional coordinates"},
      {f_z, "F", -2, "Error in Fractional_to_Zmatrix: No atoms are defined"},
      // Cartesian_to_Zmatrix needs three atoms.
      {f_z, "F", 2, "Error in Fractional_to_Zmatrix: Intermediate procedure fail (II)!"},
  };
  for (const auto& c : cases) {
    // Counts of 0 and below cannot be built from a coordinate list, so those cases start from an
    // empty record and the count is written in by hand. The type and count checks must therefore
    // refuse before any atom is read.
    auto m = c.n > 0 ? molecule_of(c.type, std::vector<Vec3<float>>(static_cast<std::size_t>(c.n))) : mc::Rigid_Molecule_Type{};
    m.coord_type = c.type;
    m.n_atoms = c.n;
    // Set so that a refusal for lack of crystal placement cannot hide the failure that the case is
    // about.
    m.in_crystal = true;
    const auto before = m;
    auto result = stale_record();
    mc::Init_Err_Molec();
    c.call(m, &result);
    EXPECT_TRUE(mc::mol_error) << c.message;
    // When an inner step fails, as for the two-atom case, the chained function replaces the
    // message of that step with its own; (I) or (II) tells which step it was.
    EXPECT_EQ(message(), c.message);
    EXPECT_EQ(m, before) << c.message;
    EXPECT_EQ(result, mc::Rigid_Molecule_Type{}) << c.message;
  }
}

TEST(ChainedConversions, MoleculeOutsideACrystal) {
  const auto cell = make_cell({10, 10, 10}, {90, 90, 90});
  // Spherical_to_Fractional refuses it in its second step and writes nothing.
  auto s = placed_spherical();
  s.in_crystal = false;
  const auto s_before = s;
  auto result = stale_record();
  mc::Init_Err_Molec();
  mc::Spherical_to_Fractional(s, cell, &result);
  EXPECT_TRUE(mc::mol_error);
  EXPECT_EQ(message(), "Error in Spherical_to_Fractional: Intermediate procedure fail (II)!");
  EXPECT_EQ(s, s_before);
  EXPECT_EQ(result, mc::Rigid_Molecule_Type{});

  // Zmatrix_to_Fractional hands out the Cartesian form with the refusal set.
  auto z = placed_zmatrix();
  z.in_crystal = false;
  auto cartesian = z;
  mc::Zmatrix_to_Cartesian(cartesian);
  const auto z_before = z;
  for (bool with_result : {true, false}) {
    auto m = z;
    mc::Init_Err_Molec();
    mc::Zmatrix_to_Fractional(m, cell, with_result ? &result : nullptr);
    EXPECT_TRUE(mc::mol_error);
    // Unlike the other chained conversion above, this one lets the message of its second step
    // through unchanged.
    EXPECT_EQ(message(), "Error in Cartesian_to_Fractional: the input molecule haven't crystal information");
    // The Cartesian form goes to the result record if there is one, and otherwise replaces the
    // molecule. After this error a caller has to look at coord_type: the data may be "C" where "F"
    // was asked for.
    EXPECT_EQ(with_result ? result : m, cartesian);
    if (with_result) {
      EXPECT_EQ(m, z_before);
    }
  }
}

// These functions judge their first step by the shared flag, not by a return value. A flag left
// set by an unrelated call therefore looks like a failure of step one, even though the molecule is
// valid.
TEST(ChainedConversions, AnEarlierErrorCountsAsAFailedFirstStep) {
  const auto cell = make_cell({10, 10, 10}, {90, 90, 90});
  struct Case {
    mc::Rigid_Molecule_Type molecule;
    Convert call;
    std::string message;
  };
  const std::vector<Case> cases = {
      {placed_spherical(), [&](auto& m, auto* r) { mc::Spherical_to_Fractional(m, cell, r); },
       "Error in Spherical_to_Fractional: Intermediate procedure fail (I)!"},
      {placed_zmatrix(), [](auto& m, auto* r) { mc::Zmatrix_to_Spherical(m, r); },
       "Error in Zmatrix_to_Spherical: Intermediate procedure fail (I)!"},
      {placed_fractional(), [&](auto& m, auto* r) { mc::Fractional_to_Spherical(m, cell, r); },
       "Error in Fractional_to_Spherical: Intermediate procedure fail (I)!"},
      {placed_fractional(), [&](auto& m, auto* r) { mc::Fractional_to_Zmatrix(m, cell, r); },
       "Error in Fractional_to_Zmatrix: Intermediate procedure fail (I)!"},
  };
  for (const auto& c : cases) {
    auto m = c.molecule;
    auto result = stale_record();
    mc::Init_Err_Molec();
    mc::set_mol_error("earlier failure");
    c.call(m, &result);
    EXPECT_TRUE(mc::mol_error);
    EXPECT_EQ(message(), c.message);
    EXPECT_EQ(m, c.molecule);
    EXPECT_EQ(result, mc::Rigid_Molecule_Type{});
  }
  // Out of a crystal the first step of the fractional ones clears the state.
  for (const Convert& call : {Convert{[&](auto& m, auto* r) { mc::Fractional_to_Spherical(m, cell, r); }},
                              Convert{[&](auto& m, auto* r) { mc::Fractional_to_Zmatrix(m, cell, r); }}}) {
    auto f = placed_fractional();
    // Being outside a crystal is what changes the outcome: the first step then resets the error
    // state, and the earlier failure is lost instead of stopping the conversion.
    f.in_crystal = false;
    mc::Init_Err_Molec();
    mc::set_mol_error("earlier failure");
    call(f, nullptr);
    EXPECT_FALSE(mc::mol_error) << message();
    // The two calls end in different forms, so the test asks only that the molecule is no longer
    // fractional.
    EXPECT_NE(f.coord_type, "F");
  }
  // Zmatrix_to_Fractional does not test: it converts and keeps the flag.
  auto m = placed_zmatrix();
  // The expected record is made before the earlier error is planted, with the same two steps and
  // the same cell, so the comparison further down can be exact.
  auto expected = m;
  mc::Zmatrix_to_Cartesian(expected);
  mc::Cartesian_to_Fractional(expected, cell);
  mc::Init_Err_Molec();
  mc::set_mol_error("earlier failure");
  mc::Zmatrix_to_Fractional(m, cell);
  EXPECT_TRUE(mc::mol_error);
  EXPECT_EQ(message(), "earlier failure");
  EXPECT_EQ(m, expected);
  mc::Init_Err_Molec();
}

TEST(ChainedConversions, ZmatrixThroughFractionalComesBack) {
  const auto cell = monoclinic();
  auto z = placed_zmatrix();
  z.has_connectivity = true;  // keep the chain's own reference atoms
  auto m = z;
  mc::Init_Err_Molec();
  mc::Zmatrix_to_Fractional(m, cell);
  mc::Fractional_to_Zmatrix(m, cell);
  ASSERT_FALSE(mc::mol_error) << message();
  EXPECT_EQ(m.coord_type, "Z");
  // Starts at atom 2, because the first atom has no distance, angle or torsion that could be
  // compared.
  for (std::size_t i = 1; i < 4; ++i) {
    EXPECT_EQ(m.atom_conn[i], z.atom_conn[i]) << "atom " << i + 1;
    const std::size_t values = i == 1 ? 1 : i == 2 ? 2 : 3;  // atom 2 has no angles, atom 3 no torsion
    // One tolerance serves distances and degrees alike. It is wide because the values have passed
    // through rotation, cell and back in single precision.
    for (std::size_t r = 0; r < values; ++r) EXPECT_NEAR(m.atom_coord[i][r], z.atom_coord[i][r], 2e-3f) << "atom " << i + 1;
  }
}
