// Reference atoms and the own Cartesian frame of a molecule.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "molecule_tests.h"
#include "tlvr_math_general.h"
#include "tlvr_molecular_crystals.h"

namespace mc = tlvr::molecular_crystals;
using mc::Mat3;
using mc::Vec3;
using molecule_test::distance;

namespace {

// Gives the atom at place `slot` (from 1) values in all seventeen per-atom
// arrays that tell atom `id` apart from every other atom.
void fill_atom(mc::Rigid_Molecule_Type& m, int slot, int id) {
  // Slots count from 1 like the atom numbers, while the arrays start at 0. A slot of 0 would wrap
  // to a huge index, so callers pass 1 to the atom count.
  const auto k = static_cast<std::size_t>(slot - 1);
  const float f = static_cast<float>(id);
  m.atom_label[k] = "A" + std::to_string(id);
  m.atom_species[k] = "S" + std::to_string(id);
  m.atom_aux_a[k] = id;
  m.atom_aux_b[k] = {id, -id};
  // The offsets differ between arrays so that a mix-up between two of them shows, not just a
  // mix-up between atoms. Atom 3 gets the position (3, 6, 9), multipliers 3.1 to 3.3, position
  // codes 30 to 32 and thermal code 103.
  m.atom_coord[k] = {f, 2 * f, 3 * f};
  m.atom_coord_mult[k] = {f + 0.1f, f + 0.2f, f + 0.3f};
  m.atom_coord_code[k] = {10 * id, 10 * id + 1, 10 * id + 2};
  m.atom_biso[k] = f + 0.5f;
  m.atom_biso_mult[k] = f + 0.6f;
  m.atom_biso_code[k] = 100 + id;
  m.atom_occ[k] = f + 0.7f;
  m.atom_occ_mult[k] = f + 0.8f;
  m.atom_occ_code[k] = 200 + id;
  m.atom_aux_c[k] = 300 + id;
  m.atom_aux_d[k].fill(400 + id);
  m.atom_aux_e[k].fill(500 + id);
  // These are marker values, not real links. They survive a reordering unchanged only while
  // has_connectivity is off, as it is in labelled_molecule.
  m.atom_conn[k] = {id, id, id};
}

// A molecule with whole-molecule fields set and atom i holding atom i's data.
mc::Rigid_Molecule_Type labelled_molecule(int n) {
  mc::Rigid_Molecule_Type m;
  // This has to come before fill_atom, which writes by index and adds no elements itself.
  mc::Clear_Molecule(m, n);
  m.mol_name = "test";
  m.in_crystal = true;
  m.has_orient_matrix = true;
  m.rotation_kind = "E";
  m.coord_type = "C";
  m.thermal_kind = "TLS";
  m.centre = {0.1f, 0.2f, 0.3f};
  m.angles = {10.0f, 20.0f, 30.0f};
  m.t_tensor[0] = 0.01f;
  m.s_tensor[1][2] = 0.02f;
  // A quarter turn about z instead of the unit matrix: it is not symmetric, so a lost or
  // transposed matrix changes the comparison.
  m.orient_matrix = {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
  for (int i = 1; i <= n; ++i) fill_atom(m, i, i);
  return m;
}

// The molecule `m` with its atoms in the order `ids` (former numbers).
mc::Rigid_Molecule_Type permuted(mc::Rigid_Molecule_Type m, const std::vector<int>& ids) {
  // Writes the expected result directly from the atom numbers, without the code under test. With
  // ids {5, 3, 6, 1, 2, 4}, slot 1 receives the data of atom 5 and slot 2 that of atom 3. It is
  // right only for per-atom data made by fill_atom; other values, such as replaced coordinates,
  // are overwritten.
  for (std::size_t k = 0; k < ids.size(); ++k) fill_atom(m, static_cast<int>(k) + 1, ids[k]);
  return m;
}

// What a result record must equal after a failed call, whatever it held before.
const mc::Rigid_Molecule_Type empty_molecule{};

// Each component within 1e-5 unless another tolerance is given.
void expect_vec_near(const Vec3<float>& got, const Vec3<float>& want, float tol = 1.0e-5f) {
  molecule_test::expect_near3(got, want, tol);
}

// Atom 1 at the origin, atom 2 on +x, atom 3 in the xy plane with y > 0.
void expect_own_frame(const std::vector<Vec3<float>>& p) {
  expect_vec_near(p[0], {0, 0, 0});
  EXPECT_GT(p[1][0], 0.0f);
  EXPECT_NEAR(p[1][1], 0.0f, 1e-5f);
  EXPECT_NEAR(p[1][2], 0.0f, 1e-5f);
  // The strict signs matter: a frame turned by 180 degrees about x would also put atom 3 in the xy
  // plane, but with negative y. They also make the check fail when reference atoms coincide or lie
  // on one line.
  EXPECT_GT(p[2][1], 0.0f);
  EXPECT_NEAR(p[2][2], 0.0f, 1e-5f);
}

}  // namespace

// Runs each case twice, in place and into a separate record, and compares whole molecules, so a
// per-atom array left behind by the reordering fails the test.
TEST(FixReference, ReordersEveryPerAtomArrayAlike) {
  struct Case {
    int n;
    // Reference atom numbers counted from 1 for origin, x axis and xy plane. An empty value leaves
    // the choice to Fix_Reference, which then takes the atom already at place 1, 2 or 3.
    std::optional<int> o, x, p;
    std::vector<int> order;
  };
  // The chosen atoms go to places 1 to 3 and the others follow in their former order. In {5, 4,
  // {}, 1} the x-axis atom is left out, so atom 2 keeps place 2, atoms 4 and 1 take places 1 and
  // 3, and 3 and 5 follow: 4, 2, 1, 3, 5.
  const Case cases[] = {
      {6, 5, 3, 6, {5, 3, 6, 1, 2, 4}}, {4, 3, 1, 2, {3, 1, 2, 4}},
      {5, {}, {}, {}, {1, 2, 3, 4, 5}}, {5, 2, 3, 1, {2, 3, 1, 4, 5}},
      {5, 4, {}, 1, {4, 2, 1, 3, 5}},   {2, 2, 1, {}, {2, 1}},  // no atom 3: p stays at its place
  };
  for (const auto& c : cases) {
    // Packs the case into one number for the failure output: 5 atoms with references 2, 3, 1 give
    // 5231, and an absent reference shows as 0.
    SCOPED_TRACE(c.n * 1000 + c.o.value_or(0) * 100 + c.x.value_or(0) * 10 + c.p.value_or(0));
    const auto input = labelled_molecule(c.n);
    const auto expected = permuted(input, c.order);

    mc::Rigid_Molecule_Type in_place = input;
    mc::Fix_Reference(in_place, nullptr, c.o, c.x, c.p);
    EXPECT_FALSE(mc::mol_error);
    EXPECT_EQ(in_place, expected);

    mc::Rigid_Molecule_Type source = input;
    // Starts with seven atoms, more than in any case, so that old entries not cleared from the
    // result make the comparison fail.
    mc::Rigid_Molecule_Type out = labelled_molecule(7);
    mc::Fix_Reference(source, &out, c.o, c.x, c.p);
    EXPECT_FALSE(mc::mol_error);
    EXPECT_EQ(out, expected);
    // With a result record given, the source molecule must stay as it was.
    EXPECT_EQ(source, input);
  }
}

TEST(FixReference, ConnectivityFollowsItsAtoms) {
  // A Z-matrix connectivity of six atoms; after the reordering every entry
  // must still name the same atom as before.
  auto m = labelled_molecule(6);
  // This flag makes Fix_Reference renumber the entries as well as move them; the second half of
  // the test leaves it off.
  m.has_connectivity = true;
  const std::vector<Vec3<int>> links = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}, {4, 3, 2}, {5, 4, 3}};
  m.atom_conn = links;
  const std::vector<int> order = {5, 3, 6, 1, 2, 4};  // former number of each new place
  // The inverse of `order`, indexed by former atom number, with element 0 unused. Former atom 5 is
  // now 1, 3 is 2, 6 is 3, 1 is 4, 2 is 5 and 4 is 6.
  std::vector<int> new_number(7, 0);
  for (int k = 0; k < 6; ++k) new_number[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])] = k + 1;

  mc::Fix_Reference(m, nullptr, 5, 3, 6);
  ASSERT_FALSE(mc::mol_error);
  for (int k = 0; k < 6; ++k) {
    const auto& before = links[static_cast<std::size_t>(order[static_cast<std::size_t>(k)] - 1)];
    for (int j = 0; j < 3; ++j) {
      // Zero means no linked atom and must not be renumbered. Place 1 holds former atom 5 with
      // links {4, 3, 2}, which become {6, 2, 5}.
      const int want = before[j] == 0 ? 0 : new_number[static_cast<std::size_t>(before[j])];
      EXPECT_EQ(m.atom_conn[static_cast<std::size_t>(k)][j], want) << "place " << k + 1;
    }
  }
  EXPECT_EQ(m.atom_label[0], "A5");

  // Without a connectivity the columns move unchanged.
  auto plain = labelled_molecule(4);
  plain.atom_conn = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}};
  mc::Fix_Reference(plain, nullptr, 3, 1, 2);
  // The new order is 3, 1, 2, 4. The first entry is still {2, 1, 0}, the old numbers of atom 3,
  // because nothing marks them as links.
  EXPECT_EQ(plain.atom_conn, (std::vector<Vec3<int>>{{2, 1, 0}, {0, 0, 0}, {1, 0, 0}, {3, 2, 1}}));
}

TEST(FixReference, FailuresLeaveMoleculeUnchangedAndResultEmpty) {
  struct Case {
    int n;
    std::optional<int> o, x, p;
    const char* message;
  };
  const char* same_origin = "The atom defining origin and X axis is the same";
  const char* same_plane = "The atom defining the Plane XY is equal to the origin or that define the X axis";
  const char* outside = "Error in Fix_Reference: A reference atom number is outside the atoms of the molecule";
  // The cases also fix which check wins and what defaults do. {4, 2, 2, 2} reports the origin
  // clash before the plane clash. In {4, 3, 2, {}} the absent plane atom defaults to 3 and so
  // meets the origin. A two-atom molecule accepts an absent plane atom, but an explicit number 4
  // is outside. The case without atoms fails because a result record is passed.
  const Case cases[] = {
      {4, 2, 2, 2, same_origin}, {4, 1, 3, 3, same_plane},
      {4, 3, 2, {}, same_plane}, {4, 0, {}, {}, outside},
      {4, 5, {}, {}, outside},   {4, 1, -1, 3, outside},
      {2, 1, 2, 4, outside},     {0, {}, {}, {}, "Error in Fix_Reference: The optional variable was not dimensioned!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const auto input = labelled_molecule(c.n);
    auto m = input;
    // Filled beforehand, so the comparison with empty_molecule proves that the failing call
    // cleared it.
    auto out = labelled_molecule(3);
    mc::Fix_Reference(m, &out, c.o, c.x, c.p);
    EXPECT_TRUE(mc::mol_error);
    EXPECT_EQ(mc::mol_error_message, c.message);
    EXPECT_EQ(m, input);
    EXPECT_EQ(out, empty_molecule);
  }
  // Without a result record a molecule without atoms is no error.
  auto none = labelled_molecule(0);
  mc::Fix_Reference(none);
  EXPECT_FALSE(mc::mol_error);
  EXPECT_EQ(none, labelled_molecule(0));
}

// The earlier message must be gone after a successful call; otherwise callers who test mol_error
// afterwards would see a failure that is not theirs.
TEST(FixReference, ClearsTheErrorStateOnEntry) {
  mc::set_mol_error("left from an earlier call");
  auto m = labelled_molecule(3);
  mc::Fix_Reference(m);
  EXPECT_FALSE(mc::mol_error);
  EXPECT_TRUE(mc::mol_error_message.empty());
}

TEST(FixOrientCartesian, SmallExample) {
  mc::Rigid_Molecule_Type m;
  mc::Clear_Molecule(m, 4);
  m.coord_type = "C";
  m.atom_coord = {{1, 1, 1}, {1, 1, 3}, {1, 2, 1}, {2, 1, 1}};
  Mat3<float> axes{};
  mc::Fix_Orient_Cartesian(m, nullptr, {}, {}, {}, &axes);
  ASSERT_FALSE(mc::mol_error);
  // Atom 2 lies 2 along old z, which becomes the new x; atom 3 lies 1 along old y, which stays y.
  // The new z is x cross y = (-1, 0, 0), so atom 4, displaced by (1, 0, 0), ends at (0, 0, -1).
  const std::vector<Vec3<float>> want = {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 0, -1}};
  for (std::size_t i = 0; i < 4; ++i) expect_vec_near(m.atom_coord[i], want[i]);
  // The new axes are the columns, in old coordinates: x = (0, 0, 1), y = (0, 1, 0), z = (-1, 0,
  // 0). The loop below compares the matrix row by row.
  const Mat3<float> want_axes = {{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
  for (int i = 0; i < 3; ++i) expect_vec_near(axes[i], want_axes[i]);
}

TEST(FixOrientCartesian, FrameOfChosenAtomsIsAProperRotation) {
  // An irregular chiral molecule; atom 4 becomes the origin, atom 1 the
  // x-axis atom and atom 2 the xy-plane atom.
  mc::Rigid_Molecule_Type input = labelled_molecule(6);
  input.atom_coord = {{1.2f, -0.4f, 2.1f}, {2.5f, 0.3f, 1.0f},  {-0.7f, 1.9f, 0.4f},
                      {0.3f, 0.2f, -1.1f}, {1.8f, 2.2f, -0.6f}, {-1.3f, -1.5f, 0.9f}};
  // The three reference atoms first, then the remaining ones in their former order.
  const std::vector<int> order = {4, 1, 2, 3, 5, 6};
  for (const bool in_place : {true, false}) {
    SCOPED_TRACE(in_place);
    auto m = input;
    mc::Rigid_Molecule_Type out;
    Mat3<float> axes{};
    mc::Fix_Orient_Cartesian(m, in_place ? nullptr : &out, 4, 1, 2, &axes);
    ASSERT_FALSE(mc::mol_error);
    const auto& r = in_place ? m : out;
    if (!in_place) {
      EXPECT_EQ(m, input);
    }

    // Everything but the coordinates is as Fix_Reference leaves it.
    auto rest = r;
    auto expected_rest = permuted(input, order);
    // Positions are taken out of both records, because permuted fills in the marker positions of
    // fill_atom instead of the irregular ones used here. They are checked numerically below.
    rest.atom_coord = expected_rest.atom_coord = {};
    EXPECT_EQ(rest, expected_rest);

    const auto& p = r.atom_coord;
    expect_own_frame(p);
    for (std::size_t i = 0; i < 6; ++i) {
      // Axes times new position gives back the old position seen from the origin atom.
      const auto& old_p = input.atom_coord[static_cast<std::size_t>(order[i] - 1)];
      const auto& origin = input.atom_coord[3];
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(axes[k][0] * p[i][0] + axes[k][1] * p[i][1] + axes[k][2] * p[i][2], old_p[k] - origin[k], 2e-5f);
      // Compares each pair once. Together with the frame check this shows that the shape of the
      // molecule is kept.
      for (std::size_t j = 0; j < i; ++j)
        EXPECT_NEAR(distance(p[i], p[j]), distance(old_p, input.atom_coord[static_cast<std::size_t>(order[j] - 1)]),
                    2e-5f);
    }
    // Distances are also kept by a mirror image, which would swap the hand of a chiral molecule.
    // Only a determinant of +1, not -1, rules that out.
    EXPECT_NEAR(tlvr::math_3d::determ_a_r(axes), 1.0f, 1e-5f);
  }
}

// The plane atom starts at y = -1. The new y axis must point towards it, and z must turn along
// with it, so that the change is a half turn about x and not a reflection.
TEST(FixOrientCartesian, PlaneAtomOnNegativeSideIsTurnedOver) {
  mc::Rigid_Molecule_Type m;
  mc::Clear_Molecule(m, 3);
  m.atom_coord = {{0, 0, 0}, {1, 0, 0}, {0, -1, 0}};
  Mat3<float> axes{};
  mc::Fix_Orient_Cartesian(m, nullptr, {}, {}, {}, &axes);
  ASSERT_FALSE(mc::mol_error);
  expect_vec_near(m.atom_coord[2], {0, 1, 0});
  // Reads a column, hence the running first index: z = (1, 0, 0) cross (0, -1, 0) = (0, 0, -1).
  expect_vec_near({axes[0][2], axes[1][2], axes[2][2]}, {0, 0, -1});
  expect_vec_near({axes[0][1], axes[1][1], axes[2][1]}, {0, -1, 0});
}

TEST(FixOrientCartesian, Failures) {
  struct Case {
    std::vector<Vec3<float>> coords;
    std::optional<int> o, x;
    const char* message;
  };
  // The first two messages come from Fix_Reference and must pass through unaltered; the others
  // belong to Fix_Orient_Cartesian. In the last case atoms 1 to 3 lie along (1, 1, 0), and the
  // fourth atom off that line does not help, since only the reference atoms fix the frame.
  const Case cases[] = {
      {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 1, 1, "The atom defining origin and X axis is the same"},
      {{}, {}, {}, "Error in Fix_Reference: The optional variable was not dimensioned!"},
      {{{0, 0, 0}, {1, 0, 0}},
       {},
       {},
       "Error in Fix_Orient_Cartesian: Three reference atoms are needed to fix the frame"},
      {{{1, 1, 1}, {1, 1, 1}, {0, 1, 0}},
       {},
       {},
       "Error in Fix_Orient_Cartesian: The origin and X axis atoms are at the same place"},
      {{{0, 0, 0}, {1, 1, 0}, {3, 3, 0}, {0, 0, 1}},
       {},
       {},
       "Error in Fix_Orient_Cartesian: The three reference atoms lie on one line"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    mc::Rigid_Molecule_Type input;
    mc::Clear_Molecule(input, static_cast<int>(c.coords.size()));
    input.atom_coord = c.coords;
    auto m = input;
    auto out = labelled_molecule(3);
    Mat3<float> axes{};
    mc::Fix_Orient_Cartesian(m, &out, c.o, c.x, {}, &axes);
    EXPECT_TRUE(mc::mol_error);
    EXPECT_EQ(mc::mol_error_message, c.message);
    EXPECT_EQ(m, input);
    EXPECT_EQ(out, empty_molecule);
    // The axes are not written on failure and keep the zeros they were given.
    EXPECT_EQ(axes, Mat3<float>{});
    // In place the molecule is kept as well.
    mc::Fix_Orient_Cartesian(m, nullptr, c.o, c.x);
    // For the case without atoms, Fix_Reference alone succeeds when no result record is given, yet
    // Fix_Orient_Cartesian must still report an error. The message is therefore not compared here.
    EXPECT_TRUE(mc::mol_error);
    EXPECT_EQ(m, input);
  }
}

namespace {

// A triclinic cell and its direct metric, the metric worked out by hand from
// the cell parameters (independent of the orthogonalisation matrix).
struct Triclinic {
  mc::Vec3<float> lengths{5.1f, 7.3f, 9.2f};
  mc::Vec3<float> angles{82.0f, 95.0f, 103.0f};
  tlvr::crystal_metrics::Cell_Type cell;
  double g[3][3];
  Triclinic() {
    // The code under test gets the cell built from the same parameters, while the expected
    // distances use only `g`.
    tlvr::crystal_metrics::set_crystal_cell(lengths, angles, cell);
    const double a = lengths[0], b = lengths[1], c = lengths[2];
    using tlvr::math_general::to_rad;
    const double ca = std::cos(angles[0] * to_rad), cb = std::cos(angles[1] * to_rad), cg = std::cos(angles[2] * to_rad);
    // Element (i, j) is the dot product of cell edges i and j: squared lengths on the diagonal,
    // and length times length times the cosine of the angle between them elsewhere. Alpha lies
    // between b and c, beta between a and c, gamma between a and b.
    const double rows[3][3] = {
        {a * a, a * b * cg, a * c * cb}, {a * b * cg, b * b, b * c * ca}, {a * c * cb, b * c * ca, c * c}};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) g[i][j] = rows[i][j];
  }
  // The distance between two fractional positions is the square root of d * g * d, where d is
  // their difference. For d = (1, 0, 0) this gives the edge a. Converting to double before
  // subtracting keeps float rounding out of the expected value.
  double distance(const Vec3<float>& f1, const Vec3<float>& f2) const {
    const double d[3] = {double(f1[0]) - f2[0], double(f1[1]) - f2[1], double(f1[2]) - f2[2]};
    double s = 0.0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) s += d[i] * g[i][j] * d[j];
    return std::sqrt(s);
  }
};

// The other fields come from labelled_molecule, so the molecule starts as placed in a crystal and
// with an orientation matrix. Tests of the free or matrix-less path must switch these off
// themselves.
mc::Rigid_Molecule_Type fractional_molecule(const std::vector<Vec3<float>>& coords) {
  auto m = labelled_molecule(static_cast<int>(coords.size()));
  m.coord_type = "F";
  m.atom_coord = coords;
  return m;
}

// Sets the orthogonalisation matrix alone, not lengths or angles, so it suits only code that works
// from this matrix. A fractional step of 0.1 becomes 1.
tlvr::crystal_metrics::Cell_Type cubic_cell_10() {
  tlvr::crystal_metrics::Cell_Type cell;
  cell.Cr_Orth_cel = {{{10, 0, 0}, {0, 10, 0}, {0, 0, 10}}};
  return cell;
}

// The first three atoms must not lie on one line, because the free path uses them to fix the
// frame.
const std::vector<Vec3<float>> fractional_atoms = {
    {0.12f, 0.31f, 0.07f}, {0.25f, 0.28f, 0.11f}, {0.19f, 0.42f, 0.15f}, {0.05f, 0.37f, 0.21f}, {0.30f, 0.45f, 0.02f}};

}  // namespace

TEST(FractionalToCartesian, FreeMoleculeKeepsItsDistancesInItsOwnFrame) {
  const Triclinic t;
  auto input = fractional_molecule(fractional_atoms);
  // Selects the path that goes through the molecule's own frame instead of its centre and
  // orientation.
  input.in_crystal = false;
  mc::set_mol_error("left from an earlier call");  // this path clears the state
  auto m = input;
  mc::Rigid_Molecule_Type out;
  mc::Fractional_to_Cartesian(m, t.cell, &out);
  ASSERT_FALSE(mc::mol_error);
  EXPECT_EQ(m, input);
  EXPECT_EQ(out.coord_type, "C");
  EXPECT_EQ(out.n_atoms, 5);
  // Orientation and centre are carried over as they are, although the new positions no longer
  // refer to them.
  EXPECT_EQ(out.orient_matrix, input.orient_matrix);
  EXPECT_EQ(out.has_orient_matrix, input.has_orient_matrix);
  EXPECT_EQ(out.centre, input.centre);
  const auto& p = out.atom_coord;
  expect_own_frame(p);
  for (std::size_t i = 0; i < 5; ++i)
    for (std::size_t j = 0; j < i; ++j)
      EXPECT_NEAR(distance(p[i], p[j]), t.distance(fractional_atoms[i], fractional_atoms[j]), 1e-4);

  // The small cubic example, converted in place.
  auto cubic = fractional_molecule({{0.1f, 0.1f, 0.1f}, {0.1f, 0.1f, 0.3f}, {0.1f, 0.2f, 0.1f}, {0.2f, 0.1f, 0.1f}});
  cubic.in_crystal = false;
  mc::Fractional_to_Cartesian(cubic, cubic_cell_10());
  ASSERT_FALSE(mc::mol_error);
  EXPECT_EQ(cubic.coord_type, "C");
  // Times 10 the atoms are at (1, 1, 1), (1, 1, 3), (1, 2, 1) and (2, 1, 1), the same as in the
  // small Fix_Orient_Cartesian example, so the result is the same too.
  const std::vector<Vec3<float>> want = {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 0, -1}};
  for (std::size_t i = 0; i < 4; ++i) expect_vec_near(cubic.atom_coord[i], want[i], 1e-5f);
}

TEST(FractionalToCartesian, PlacedMoleculeUsesItsOrientation) {
  // Given matrices: the atom at (0.6, 0.5, 0.5) about the centre (0.5, 0.5, 0.5)
  // of a cubic cell a = 10.
  struct Case {
    Mat3<float> r;
    Vec3<float> want;
  };
  // The offset from the centre is 0.1 * 10 = (1, 0, 0). The matrix leads from the molecule's frame
  // to the crystal, so the conversion applies its transpose: the quarter turn gives (0, -1, 0),
  // whereas the matrix itself would give (0, 1, 0).
  const Case cases[] = {{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {1, 0, 0}},
                        {{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}, {0, -1, 0}}};
  mc::Init_Err_Molec();  // the placed path never clears the state itself
  for (const auto& c : cases) {
    // Two atoms are enough here, since the placed path needs no reference atoms; the free path
    // rejects two.
    auto m = fractional_molecule({{0.6f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}});
    m.centre = {0.5f, 0.5f, 0.5f};
    m.orient_matrix = c.r;
    mc::Fractional_to_Cartesian(m, cubic_cell_10());
    EXPECT_FALSE(mc::mol_error);
    expect_vec_near(m.atom_coord[0], c.want);
    expect_vec_near(m.atom_coord[1], {0, 0, 0});
    EXPECT_EQ(m.orient_matrix, c.r);
  }

  // Without a matrix: the one of the angles, built by hand, is used and kept;
  // placing the result back with it gives the original positions.
  const Triclinic t;
  for (const char* kind : {"E", "P"}) {
    SCOPED_TRACE(kind);
    auto input = fractional_molecule(fractional_atoms);
    input.rotation_kind = kind;
    input.has_orient_matrix = false;
    // Zeroed so that using the stored matrix despite the cleared flag would collapse the positions
    // and fail.
    input.orient_matrix = {};
    input.centre = {0.2f, 0.35f, 0.1f};
    Mat3<float> r{};
    mc::Euler_Rotation_Matrix(kind, input.angles[0], input.angles[1], input.angles[2], r);
    mc::Rigid_Molecule_Type out;
    mc::Fractional_to_Cartesian(input, t.cell, &out);
    ASSERT_FALSE(mc::mol_error);
    EXPECT_TRUE(out.has_orient_matrix);
    EXPECT_EQ(out.orient_matrix, r);
    EXPECT_TRUE(out.in_crystal);
    EXPECT_EQ(out.centre, input.centre);
    EXPECT_EQ(out.coord_type, "C");
    EXPECT_EQ(input.coord_type, "F");
    const auto& cr = t.cell.Cr_Orth_cel;
    for (std::size_t i = 0; i < fractional_atoms.size(); ++i) {
      const auto& x = out.atom_coord[i];
      for (int k = 0; k < 3; ++k) {
        // The matrix applied to the new position must equal the orthogonalised offset of the old
        // one from the centre, the reverse of the conversion.
        const float placed = r[k][0] * x[0] + r[k][1] * x[1] + r[k][2] * x[2];
        const auto& f = fractional_atoms[i];
        const float d = cr[k][0] * (f[0] - input.centre[0]) + cr[k][1] * (f[1] - input.centre[1]) +
                        cr[k][2] * (f[2] - input.centre[2]);
        EXPECT_NEAR(placed, d, 2e-5f);
      }
      for (std::size_t j = 0; j < i; ++j)
        EXPECT_NEAR(distance(x, out.atom_coord[j]), t.distance(fractional_atoms[i], fractional_atoms[j]), 1e-4);
    }
  }
}

TEST(FractionalToCartesian, FailuresLeaveMoleculeUnchangedAndResultEmpty) {
  struct Case {
    const char* kind;
    int n_atoms;
    bool in_crystal;
    const char* message;
  };
  // The coordinate letter is case-sensitive here: "f" is refused. The two-atom case reaches
  // Fix_Orient_Cartesian through the free path, and its message must come through unchanged.
  const Case cases[] = {
      {"f", 4, true, "Error in Fractional_to_Cartesian: the input molecule is not in fractional coordinates"},
      {"C", 4, false, "Error in Fractional_to_Cartesian: the input molecule is not in fractional coordinates"},
      {"F", 0, true, "Error in Fractional_to_Cartesian: No atoms are defined"},
      {"F", 2, false, "Error in Fix_Orient_Cartesian: Three reference atoms are needed to fix the frame"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    auto input = labelled_molecule(c.n_atoms);
    input.coord_type = c.kind;
    input.in_crystal = c.in_crystal;
    for (const bool in_place : {true, false}) {
      // Without this reset an error left by the previous pass could satisfy the checks below,
      // because the placed path does not clear it.
      mc::Init_Err_Molec();
      auto m = input;
      auto out = labelled_molecule(3);
      mc::Fractional_to_Cartesian(m, cubic_cell_10(), in_place ? nullptr : &out);
      EXPECT_TRUE(mc::mol_error);
      EXPECT_EQ(mc::mol_error_message, c.message);
      EXPECT_EQ(m, input);
      if (!in_place) {
        EXPECT_EQ(out, empty_molecule);
      }
    }
  }

  // The placed path leaves an earlier failure standing.
  mc::set_mol_error("left from an earlier call");
  auto placed = fractional_molecule(fractional_atoms);
  mc::Fractional_to_Cartesian(placed, cubic_cell_10());
  // The conversion has succeeded, as the "C" shows, but the flag still tells of the older failure.
  // Callers of the placed path must reset the state first if they want to judge this call by it.
  EXPECT_TRUE(mc::mol_error);
  EXPECT_EQ(placed.coord_type, "C");
}
