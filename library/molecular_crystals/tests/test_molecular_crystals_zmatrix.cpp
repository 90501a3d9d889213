// Molecule coordinate conversions: the shared frame, spherical to Cartesian,
// connectivity, Cartesian and spherical to Z-matrix, single-atom Z-matrix.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "molecule_tests.h"
#include "tlvr_fixed_text.h"
#include "tlvr_math_general.h"
#include "tlvr_molecular_crystals.h"
#include "tlvr_molecular_crystals_internal.h"

namespace mc = tlvr::molecular_crystals;
using V3 = tlvr::math_3d::Vec3<float>;
using molecule_test::bond_angle;
using molecule_test::distance;
using molecule_test::expect_near3;

namespace {

// A molecule of the given kind with one labelled atom per coordinate triple.
mc::Rigid_Molecule_Type molecule_of(const std::string& kind, const std::vector<V3>& coords) {
  mc::Rigid_Molecule_Type m;
  mc::Clear_Molecule(m, static_cast<int>(coords.size()));
  m.mol_name = "test molecule";
  m.coord_type = kind;
  m.rotation_kind = "P";
  m.centre = {0.25f, 0.5f, 0.75f};
  for (std::size_t k = 0; k < coords.size(); ++k) {
    m.atom_coord[k] = coords[k];
    m.atom_label[k] = "C" + std::to_string(k + 1);
    m.atom_species[k] = "C";
    m.atom_biso[k] = 1.0f + static_cast<float>(k);
    m.atom_occ[k] = 1.0f;
  }
  return m;
}

// Poisons a result record so that emptying it can be seen.
mc::Rigid_Molecule_Type stale_result() {
  mc::Rigid_Molecule_Type r;
  mc::Clear_Molecule(r, 2);
  r.mol_name = "stale";
  r.coord_type = "Z";
  r.in_crystal = true;
  return r;
}

void expect_empty(const mc::Rigid_Molecule_Type& r) { EXPECT_EQ(r, mc::Rigid_Molecule_Type{}); }

}  // namespace

// ---- Spherical to Cartesian ----------------------------------------------------

TEST(SphericalToCartesian, HandValuesInPlaceAndIntoResultAgree) {
  // (r, theta, phi) -> (x, y, z) worked by hand.
  const std::vector<V3> spherical = {{0.0f, 37.0f, 123.0f}, {2.0f, 0.0f, 45.0f},  {2.0f, 180.0f, 10.0f},
                                     {1.5f, 90.0f, 90.0f},  {2.0f, 90.0f, 0.0f},  {2.0f, 60.0f, 30.0f},
                                     {-1.0f, 90.0f, 0.0f},  {1.0f, 270.0f, 0.0f}};
  const std::vector<V3> cartesian = {{0, 0, 0},       {0, 0, 2},  {0, 0, -2},
                                     {0, 1.5f, 0},    {2, 0, 0},  {1.5f, std::sqrt(3.0f) / 2.0f, 1.0f},
                                     {-1.0f, 0, 0},   {-1.0f, 0, 0}};
  mc::Init_Err_Molec();
  const auto input = molecule_of("S", spherical);

  auto in_place = input;
  mc::Spherical_to_Cartesian(in_place);
  auto source = input;
  auto result = stale_result();
  mc::Spherical_to_Cartesian(source, &result);

  auto own_result = input;
  mc::Spherical_to_Cartesian(own_result, &own_result);  // the molecule as its own result converts in place

  EXPECT_FALSE(mc::mol_error);
  EXPECT_EQ(source, input);  // input untouched when a result record is given
  EXPECT_EQ(result, in_place);
  EXPECT_EQ(own_result, in_place);
  EXPECT_EQ(in_place.coord_type, "C");
  for (std::size_t k = 0; k < cartesian.size(); ++k) expect_near3(in_place.atom_coord[k], cartesian[k], 2e-6f);

  // Nothing but the coordinates and the kind letter changes.
  auto expected = input;
  expected.coord_type = "C";
  expected.atom_coord = in_place.atom_coord;
  EXPECT_EQ(in_place, expected);
}

TEST(SphericalToCartesian, FailuresKeepInputAndLeaveResultEmpty) {
  struct Case {
    std::string kind;
    int atoms;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"s", 2, "Error in Spherical_to_Cartesian: the input molecule is not in Spherical coordinates"},
      {"C", 2, "Error in Spherical_to_Cartesian: the input molecule is not in Spherical coordinates"},
      {"S", 0, "Error in Spherical_to_Cartesian: No atoms are defined"},
  };
  for (const auto& c : cases) {
    mc::Init_Err_Molec();
    auto m = molecule_of(c.kind, std::vector<V3>(static_cast<std::size_t>(c.atoms), V3{1.0f, 90.0f, 0.0f}));
    const auto before = m;
    auto result = stale_result();
    mc::Spherical_to_Cartesian(m, &result);
    EXPECT_TRUE(mc::mol_error) << c.message;
    EXPECT_EQ(mc::mol_error_message, c.message);
    EXPECT_EQ(m, before);
    expect_empty(result);
  }
}

TEST(SphericalToCartesian, SuccessNeverClearsAnEarlierError) {
  mc::Init_Err_Molec();
  mc::set_mol_error("earlier failure");
  auto m = molecule_of("S", {{1.0f, 90.0f, 0.0f}});
  mc::Spherical_to_Cartesian(m);
  EXPECT_TRUE(mc::mol_error);
  EXPECT_EQ(mc::mol_error_message, "earlier failure");
  EXPECT_EQ(m.coord_type, "C");
  mc::Init_Err_Molec();
}

TEST(ConversionFrame, ChainedConversionReportsTheFailingStep) {
  const mc::Conversion_Frame frame{"S", "wrong kind", "no atoms", "not dimensioned"};
  auto fail = [](mc::Rigid_Molecule_Type&) { mc::set_mol_error("inner"); };
  auto pass = [](mc::Rigid_Molecule_Type& w) { w.coord_type = "C"; };
  struct Case {
    bool first_fails, second_fails;
    std::string message;
  };
  for (const Case& c : {Case{true, false, "step I"}, Case{false, true, "step II"}}) {
    mc::Init_Err_Molec();
    auto m = molecule_of("S", {{1.0f, 0.0f, 0.0f}});
    const auto before = m;
    auto result = stale_result();
    auto first = [&](mc::Rigid_Molecule_Type& w) { c.first_fails ? fail(w) : pass(w); };
    auto second = [&](mc::Rigid_Molecule_Type& w) { c.second_fails ? fail(w) : pass(w); };
    mc::run_chained_conversion(m, &result, frame, first, "step I", second, "step II");
    EXPECT_TRUE(mc::mol_error);
    EXPECT_EQ(mc::mol_error_message, c.message);
    EXPECT_EQ(m, before);
    expect_empty(result);
  }
  mc::Init_Err_Molec();
}

// ---- Connectivity ------------------------------------------------------------------

namespace {

std::vector<V3> on_x_axis(const std::vector<float>& xs) {
  std::vector<V3> v;
  for (float x : xs) v.push_back({x, 0.0f, 0.0f});
  return v;
}

using Links = std::vector<tlvr::math_3d::Vec3<int>>;

}  // namespace

TEST(Connectivity, NeighbourWindowAndHydrogenPairs) {
  // Two atoms: atom 2 gets atom 1 as N1 exactly when they are neighbours.
  struct Case {
    float distance;
    std::string species1, species2;
    bool neighbours;
  };
  const std::vector<Case> cases = {
      {0.6f, "C", "C", true},   {3.0f, "C", "C", true},  {0.59f, "C", "C", false}, {3.01f, "C", "C", false},
      {0.74f, "H", "H", false}, {0.74f, "H", " H", false}, {0.74f, "H", "h", true},  {0.74f, "H", "D", true},
      {0.74f, "H", "H1", true},
  };
  for (const auto& c : cases) {
    mc::Init_Err_Molec();
    auto m = molecule_of("C", on_x_axis({0.0f, c.distance}));
    m.atom_species = {c.species1, c.species2};
    mc::Connectivity(m);
    EXPECT_EQ(mc::mol_error, !c.neighbours) << c.distance << " " << c.species1 << "/" << c.species2;
    if (c.neighbours) {
      EXPECT_EQ(m.atom_conn, (Links{{0, 0, 0}, {1, 0, 0}}));
    } else {
      EXPECT_EQ(mc::mol_error_message, "Error in Connectivity: Some Index are zeros");
    }
  }
  mc::Init_Err_Molec();
}

TEST(Connectivity, ChainInOrderKeepsNumbering) {
  mc::Init_Err_Molec();
  auto m = molecule_of("C", on_x_axis({0.0f, 1.5f, 3.0f, 4.5f}));
  const auto before = m;
  mc::Connectivity(m);
  EXPECT_FALSE(mc::mol_error);
  EXPECT_EQ(m.atom_conn, (Links{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}}));
  auto expected = before;
  expected.atom_conn = m.atom_conn;
  EXPECT_EQ(m, expected);  // only the links change; has_connectivity is the caller's
  EXPECT_FALSE(m.has_connectivity);
}

TEST(Connectivity, RenumbersWhenAnAtomHasNoEarlierNeighbour) {
  mc::Init_Err_Molec();
  auto m = molecule_of("C", on_x_axis({0.0f, 4.0f, 2.0f}));
  const auto before = m;
  mc::Connectivity(m);
  EXPECT_FALSE(mc::mol_error);
  // New order: old 1, 3, 2; every per-atom value moves with its atom.
  EXPECT_EQ(m.atom_label, (std::vector<std::string>{"C1", "C3", "C2"}));
  EXPECT_EQ(m.atom_biso, (std::vector<float>{1.0f, 3.0f, 2.0f}));
  EXPECT_EQ(m.atom_coord[1], before.atom_coord[2]);
  EXPECT_EQ(m.atom_conn, (Links{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}));
}

TEST(Connectivity, FailuresAndTrivialMolecules) {
  // Five atoms at spacing 2 in the spatial order old 1, 5, 3, 4, 2: the new
  // order 1, 5, 4, 2, 3 still leaves old 4 without an earlier neighbour.
  mc::Init_Err_Molec();
  auto m = molecule_of("C", on_x_axis({0.0f, 8.0f, 4.0f, 6.0f, 2.0f}));
  m.atom_conn.assign(5, {7, 7, 7});
  mc::Connectivity(m);
  EXPECT_TRUE(mc::mol_error);
  EXPECT_EQ(mc::mol_error_message, "Error in Connectivity: Some Index are zeros");
  EXPECT_EQ(m.atom_label, (std::vector<std::string>{"C1", "C5", "C4", "C2", "C3"}));
  EXPECT_EQ(m.atom_conn, Links(5, {7, 7, 7}));

  // An isolated atom is kept (placed last), never lost or repeated.
  mc::Init_Err_Molec();
  auto isolated = molecule_of("C", on_x_axis({0.0f, 20.0f, 1.5f}));
  mc::Connectivity(isolated);
  EXPECT_TRUE(mc::mol_error);
  EXPECT_EQ(isolated.atom_label, (std::vector<std::string>{"C1", "C3", "C2"}));

  mc::Init_Err_Molec();
  auto lower = molecule_of("c", on_x_axis({0.0f, 1.5f}));
  const auto lower_before = lower;
  mc::Connectivity(lower);
  EXPECT_EQ(mc::mol_error_message, "Error in Connectivity: the input molecule is not in Cartesian coordinates");
  EXPECT_EQ(lower, lower_before);

  mc::Init_Err_Molec();
  auto empty = molecule_of("C", {});
  mc::Connectivity(empty);
  auto single = molecule_of("C", {{1.0f, 2.0f, 3.0f}});
  single.atom_conn[0] = {4, 5, 6};
  mc::Connectivity(single);
  EXPECT_FALSE(mc::mol_error);
  EXPECT_EQ(single.atom_conn, (Links{{0, 0, 0}}));

  // With a lower limit of 0 coincident atoms are neighbours, but the nearest
  // search never picks a partner at distance 0.
  auto coincident = molecule_of("C", on_x_axis({0.0f, 0.0f}));
  mc::Connectivity(coincident, 0.0f);
  EXPECT_EQ(mc::mol_error_message, "Error in Connectivity: Some Index are zeros");
  mc::Init_Err_Molec();

  mc::set_mol_error("earlier failure");
  auto chain = molecule_of("C", on_x_axis({0.0f, 1.5f, 3.0f}));
  mc::Connectivity(chain);
  EXPECT_TRUE(mc::mol_error);
  EXPECT_EQ(chain.atom_conn, (Links{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}));
  mc::Init_Err_Molec();
}

TEST(Connectivity, EquidistantNeighboursTakeTheLowerNumberFirst) {
  // Atom 3 is 1.5 from atoms 1 and 2: N1 is atom 1; atom 1 has no earlier
  // neighbour, so N2 is found around atom 3 itself: atom 2.
  mc::Init_Err_Molec();
  auto m = molecule_of("C", {{0, 0, 0}, {2.8f, 0, 0}, {1.4f, std::sqrt(1.5f * 1.5f - 1.4f * 1.4f), 0}});
  mc::Connectivity(m);
  EXPECT_FALSE(mc::mol_error);
  EXPECT_EQ(m.atom_conn, (Links{{0, 0, 0}, {1, 0, 0}, {1, 2, 0}}));
}

// ---- Cartesian to Z-matrix ------------------------------------------------------------

namespace {

// Torsion of x about p1-p2 towards p3, in degrees, from its components in the
// frame e1 along p2 - p1, n along (p2 - p1) x (p3 - p2), e2 = n x e1: +90 lies
// on the +n side.
double torsion_in_frame(const V3& x, const V3& p1, const V3& p2, const V3& p3) {
  double b[3], c[3], u[3];
  for (int k = 0; k < 3; ++k) {
    b[k] = double(p2[k]) - p1[k];
    c[k] = double(p3[k]) - p2[k];
    u[k] = double(x[k]) - p1[k];
  }
  auto cross = [](const double* a, const double* d, double* r) {
    r[0] = a[1] * d[2] - a[2] * d[1];
    r[1] = a[2] * d[0] - a[0] * d[2];
    r[2] = a[0] * d[1] - a[1] * d[0];
  };
  double n[3], e2[3];
  cross(b, c, n);
  cross(n, b, e2);  // parallel to n x e1
  double un = 0, ue2 = 0;
  for (int k = 0; k < 3; ++k) {
    un += u[k] * n[k];
    ue2 += u[k] * e2[k];
  }
  double ln = 0, le2 = 0;
  for (int k = 0; k < 3; ++k) {
    ln += n[k] * n[k];
    le2 += e2[k] * e2[k];
  }
  return std::atan2(un / std::sqrt(ln), ue2 / std::sqrt(le2)) * tlvr::math_general::to_deg;
}

// The square of the 1.5 A chain of the worked example.
mc::Rigid_Molecule_Type square_chain(int n1_of_atom3) {
  auto m = molecule_of("C", {{0, 0, 0}, {1.5f, 0, 0}, {1.5f, 1.5f, 0}, {1.5f, 1.5f, 1.5f}});
  m.has_connectivity = true;
  m.atom_conn = {{0, 0, 0}, {1, 0, 0}, {n1_of_atom3, 1, 0}, {3, 2, 1}};
  return m;
}

}  // namespace

TEST(CartesianToZmatrix, WorkedChainInPlaceAndIntoResultAgree) {
  struct Case {
    int n1_of_atom3;
    V3 atom3;
    tlvr::math_3d::Vec3<int> links3;
  };
  for (const Case& c : {Case{2, {1.5f, 90.0f, 0.0f}, {2, 1, 0}}, Case{1, {2.12132f, 45.0f, 0.0f}, {1, 2, 0}},
                        Case{4, {1.5f, 90.0f, 0.0f}, {2, 1, 0}}}) {
    mc::Init_Err_Molec();
    const auto input = square_chain(c.n1_of_atom3);
    auto in_place = input;
    mc::Cartesian_to_Zmatrix(in_place);
    auto source = input;
    auto result = stale_result();
    mc::Cartesian_to_Zmatrix(source, &result);
    auto own_result = input;
    mc::Cartesian_to_Zmatrix(own_result, &own_result);  // the molecule as its own result converts in place
    EXPECT_FALSE(mc::mol_error);
    EXPECT_EQ(source, input);
    EXPECT_EQ(result, in_place);
    EXPECT_EQ(own_result, in_place);
    EXPECT_EQ(in_place.coord_type, "Z");
    expect_near3(in_place.atom_coord[0], {0, 0, 0}, 0.0f);
    expect_near3(in_place.atom_coord[1], {1.5f, 0, 0}, 1e-6f);
    expect_near3(in_place.atom_coord[2], c.atom3, 1e-4f);
    expect_near3(in_place.atom_coord[3], {1.5f, 90.0f, -90.0f}, 1e-4f);
    EXPECT_EQ(in_place.atom_conn, (Links{{0, 0, 0}, {1, 0, 0}, c.links3, {3, 2, 1}}));
    // Everything else passes through.
    auto expected = input;
    expected.coord_type = "Z";
    expected.atom_coord = in_place.atom_coord;
    expected.atom_conn = in_place.atom_conn;
    EXPECT_EQ(in_place, expected);
  }
}

TEST(CartesianToZmatrix, PlanarChainTorsionIsNeverMinus180) {
  struct Case {
    V3 atom4;
    float torsion;
  };
  for (const Case& c : {Case{{3.5f, 1.4f, 0}, 180.0f}, Case{{1.5f, 2.8f, 0}, 0.0f}}) {
    mc::Init_Err_Molec();
    auto m = molecule_of("C", {{0, 0, 0}, {1.5f, 0, 0}, {2.0f, 1.4f, 0}, c.atom4});
    m.has_connectivity = true;
    m.atom_conn = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}};
    mc::Cartesian_to_Zmatrix(m);
    EXPECT_FALSE(mc::mol_error);
    EXPECT_EQ(m.atom_coord[3][2], c.torsion);
  }
}

TEST(CartesianToZmatrix, MethaneValuesMatchTheCartesianGeometryAndTorsionSigns) {
  // A slightly distorted methane with a CHFClBr-like chiral centre: the
  // connectivity is found by the conversion itself.
  const std::vector<V3> xyz = {{0.0f, 0.0f, 0.0f},      {0.63f, 0.61f, 0.66f},   {-0.64f, -0.62f, 0.60f},
                               {-0.60f, 0.66f, -0.63f}, {0.65f, -0.64f, -0.61f}};
  mc::Init_Err_Molec();
  auto m = molecule_of("C", xyz);
  m.atom_species = {"C", "H", "H", "H", "H"};
  auto result = stale_result();
  mc::Cartesian_to_Zmatrix(m, &result);
  ASSERT_FALSE(mc::mol_error) << mc::mol_error_message;
  // The input keeps its Cartesian form but now has its connectivity.
  EXPECT_EQ(m.coord_type, "C");
  EXPECT_EQ(m.atom_coord, xyz);
  EXPECT_TRUE(m.has_connectivity);
  EXPECT_TRUE(result.has_connectivity);
  EXPECT_EQ(result.coord_type, "Z");
  for (int i = 4; i <= 5; ++i) {
    const auto& refs = m.atom_conn[i - 1];
    const V3& x = xyz[i - 1];
    const V3 &p1 = xyz[refs[0] - 1], &p2 = xyz[refs[1] - 1], &p3 = xyz[refs[2] - 1];
    const V3& z = result.atom_coord[i - 1];
    EXPECT_NEAR(z[0], distance(x, p1), 1e-5);
    EXPECT_NEAR(z[1], bond_angle(x, p1, p2), 1e-3);
    EXPECT_NEAR(z[2], torsion_in_frame(x, p1, p2, p3), 1e-3) << "atom " << i;
  }
  // About the C1-H2 bond the hydrogens 4 and 5 sit near +120 and -120 degrees
  // from H3: their torsions have opposite signs.
  EXPECT_LT(result.atom_coord[3][2] * result.atom_coord[4][2], 0.0f);
}

TEST(CartesianToZmatrix, FailuresLeaveResultEmpty) {
  struct Case {
    std::string name;
    mc::Rigid_Molecule_Type input;
    bool error_before;
    std::string message;
  };
  auto square = square_chain(2);
  auto lower = square;
  lower.coord_type = "c";
  auto two = molecule_of("C", on_x_axis({0.0f, 1.5f}));
  auto none = molecule_of("C", {});
  auto far = molecule_of("C", on_x_axis({0.0f, 1.5f, 3.0f, 9.0f}));
  auto unlinked = square;
  unlinked.has_connectivity = false;
  auto off_origin = square;
  off_origin.in_crystal = true;
  for (auto& x : off_origin.atom_coord) x[2] += 0.004f;
  auto five = molecule_of("C", on_x_axis({0.0f, 1.5f, 3.0f, 4.5f, 6.0f}));
  five.has_connectivity = true;
  five.atom_conn = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}, {4, 3, 0}};
  auto outside = five;
  outside.atom_conn[4] = {4, 3, 9};

  const std::string wrong_atom = "Error in Cartesian_to_Zmatrix: the connectivity is wrong for atom: C5" + std::string(18, ' ');
  const std::vector<Case> cases = {
      {"lower-case kind", lower, false,
       "Error in Cartesian_to_Zmatrix: the input molecule is not in Cartesian coordinates"},
      {"no atoms", none, false, "Error in Cartesian_to_Zmatrix: Not atoms are defined"},
      {"two atoms", two, false, "Error in Cartesian_to_Zmatrix: You need at least three atoms"},
      {"isolated atom", far, false, "Error in Cartesian_to_Zmatrix: the connectivity is wrong"},
      {"earlier error, no links", unlinked, true, "Error in Cartesian_to_Zmatrix: the connectivity is wrong"},
      {"atom 1 off the origin", off_origin, false,
       "Error in Cartesian_to_Zmatrix: First atom not at the origin => a cell has to be provided "},
      {"zero reference", five, false, wrong_atom},
      {"reference outside the molecule", outside, false, wrong_atom},
  };
  for (const auto& c : cases) {
    mc::Init_Err_Molec();
    if (c.error_before) mc::set_mol_error("earlier failure");
    auto m = c.input;
    auto result = stale_result();
    mc::Cartesian_to_Zmatrix(m, &result);
    EXPECT_TRUE(mc::mol_error) << c.name;
    // The message is a blank-padded field: its trailing blanks carry no meaning.
    EXPECT_EQ(mc::mol_error_message, tlvr::text::trimmed(c.message)) << c.name;
    expect_empty(result);
    EXPECT_EQ(m.coord_type, c.input.coord_type) << c.name;
    EXPECT_EQ(m.atom_coord, c.input.atom_coord) << c.name;
    EXPECT_EQ(m.has_connectivity, c.input.has_connectivity) << c.name;
  }

  // With its links already known, an earlier error does not stop the conversion.
  mc::set_mol_error("earlier failure");
  auto linked = square_chain(2);
  mc::Cartesian_to_Zmatrix(linked);
  EXPECT_EQ(linked.coord_type, "Z");
  EXPECT_TRUE(mc::mol_error);
  mc::Init_Err_Molec();
}

TEST(CartesianToZmatrix, MoleculeInCrystalGetsTheZmatrixFrame) {
  auto placed = [](float dz) {
    auto m = molecule_of("C", {{0, 0, dz}, {0, 1.5f, dz}, {1.0f, 1.5f, dz}});
    m.has_connectivity = true;
    m.atom_conn = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}};
    m.in_crystal = true;
    m.has_orient_matrix = true;
    m.orient_matrix = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    return m;
  };
  for (float dz : {0.0f, 0.002f}) {
    mc::Init_Err_Molec();
    auto m = placed(dz);
    mc::Cartesian_to_Zmatrix(m);
    ASSERT_FALSE(mc::mol_error) << mc::mol_error_message;
    const tlvr::math_3d::Mat3<float> want = {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}};  // columns (0,1,0), (1,0,0), (0,0,-1)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(m.orient_matrix[j][k], want[j][k], 1e-6f);
    EXPECT_TRUE(m.has_orient_matrix);
    expect_near3(m.angles, {0.0f, 180.0f, 90.0f}, 1e-3f);
    expect_near3(m.centre, {0.25f, 0.5f, 0.75f}, 0.0f);
  }

  // Not placed in a crystal: the placement fields stay, with or without a cell.
  tlvr::crystal_metrics::Cell_Type cell;
  cell.Orth_Cr_cel = {{{0.1f, 0, 0}, {0, 0.1f, 0}, {0, 0, 0.1f}}};
  const tlvr::crystal_metrics::Cell_Type* cells[] = {nullptr, &cell};
  for (const auto* c : cells) {
    mc::Init_Err_Molec();
    auto m = placed(0.5f);
    m.in_crystal = false;
    m.angles = {10, 20, 30};
    const auto before = m;
    mc::Cartesian_to_Zmatrix(m, nullptr, c);
    EXPECT_FALSE(mc::mol_error);
    EXPECT_EQ(m.centre, before.centre);
    EXPECT_EQ(m.angles, before.angles);
    EXPECT_EQ(m.orient_matrix, before.orient_matrix);
  }
}

TEST(CartesianToZmatrix, CellMovesTheCentreAndKeepsEveryFractionalPosition) {
  // Cubic cell of 10 A; polar orientation (30, 40, 50); atoms off the origin.
  tlvr::crystal_metrics::Cell_Type cell;
  cell.Orth_Cr_cel = {{{0.1f, 0, 0}, {0, 0.1f, 0}, {0, 0, 0.1f}}};
  cell.Cr_Orth_cel = {{{10, 0, 0}, {0, 10, 0}, {0, 0, 10}}};
  mc::Init_Err_Molec();
  auto m = molecule_of("C", {{1.0f, 2.0f, 3.0f}, {2.2f, 2.3f, 3.1f}, {1.4f, 3.1f, 2.9f}, {2.6f, 3.4f, 3.8f}});
  m.in_crystal = true;
  m.angles = {30.0f, 40.0f, 50.0f};
  m.has_connectivity = true;
  m.atom_conn = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {2, 1, 3}};
  tlvr::math_3d::Mat3<float> r{};
  mc::Euler_Rotation_Matrix("P", 30.0f, 40.0f, 50.0f, r);
  auto fractional = [&](const tlvr::math_3d::Mat3<float>& o, const V3& centre, const V3& x) {
    V3 f{};
    for (int j = 0; j < 3; ++j) f[j] = centre[j] + 0.1f * (o[j][0] * x[0] + o[j][1] * x[1] + o[j][2] * x[2]);
    return f;
  };
  const auto input = m;
  auto z = stale_result();
  mc::Cartesian_to_Zmatrix(m, &z, &cell);
  ASSERT_FALSE(mc::mol_error) << mc::mol_error_message;
  expect_near3(z.centre, fractional(r, input.centre, input.atom_coord[0]), 1e-6f);
  // Cartesian positions in the Z-matrix frame, placed one atom at a time.
  std::vector<V3> own(4);
  own[1] = {z.atom_coord[1][0], 0, 0};
  const float d3 = z.atom_coord[2][0], a3 = z.atom_coord[2][1] * tlvr::math_general::to_rad_v<float>;
  own[2] = {d3 * std::cos(a3), d3 * std::sin(a3), 0};
  mc::Zmatrix_Point_To_Cartesian(z.atom_coord[3], own[3], own[1], own[0], own[2]);
  for (int i = 0; i < 4; ++i)
    expect_near3(fractional(z.orient_matrix, z.centre, own[i]), fractional(r, input.centre, input.atom_coord[i]),
                 2e-6f);
  // The angles describe the new matrix.
  tlvr::math_3d::Mat3<float> again{};
  mc::Euler_Rotation_Matrix("P", z.angles[0], z.angles[1], z.angles[2], again);
  for (int j = 0; j < 3; ++j)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(again[j][k], z.orient_matrix[j][k], 1e-5f);
}

// ---- Spherical to Z-matrix ---------------------------------------------------------

TEST(SphericalToZmatrix, WorkedChainThroughCartesian) {
  mc::Init_Err_Molec();
  auto m = molecule_of("S", {{0, 0, 0}, {1.5f, 90, 0}, {2.12132f, 90, 45}, {2.59808f, 54.7356f, 45}});
  m.has_connectivity = true;
  m.atom_conn = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}};
  const auto input = m;
  auto result = stale_result();
  mc::Spherical_to_ZMatrix(m, &result);
  mc::Spherical_to_ZMatrix(m);
  ASSERT_FALSE(mc::mol_error) << mc::mol_error_message;
  EXPECT_EQ(result, m);
  EXPECT_EQ(m.coord_type, "Z");
  const std::vector<V3> want = {{0, 0, 0}, {1.5f, 0, 0}, {1.5f, 90, 0}, {1.5f, 90, -90}};
  for (int k = 0; k < 4; ++k) expect_near3(m.atom_coord[k], want[k], 2e-3f);

  // Without links and with a result record the input is not touched at all.
  auto unlinked = input;
  unlinked.has_connectivity = false;
  const auto unlinked_before = unlinked;
  mc::Spherical_to_ZMatrix(unlinked, &result);
  EXPECT_FALSE(mc::mol_error);
  EXPECT_EQ(unlinked, unlinked_before);
  EXPECT_TRUE(result.has_connectivity);
  EXPECT_EQ(result.coord_type, "Z");
}

TEST(SphericalToZmatrix, Failures) {
  struct Case {
    std::string kind;
    int atoms;
    bool error_before;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"s", 3, false, "Error in Spherical_to_ZMatrix: the input molecule is not in Spherical coordinates"},
      {"S", 0, false, "Error in Spherical_to_ZMatrix: No atoms are defined"},
      {"S", 2, false, "Error in Spherical_to_Zmatrix: Intermediate procedure fail (II)!"},
      {"S", 3, true, "Error in Spherical_to_Zmatrix: Intermediate procedure fail (I)!"},
  };
  for (const auto& c : cases) {
    mc::Init_Err_Molec();
    if (c.error_before) mc::set_mol_error("earlier failure");
    std::vector<V3> coords = {{0, 0, 0}, {1.5f, 90, 0}, {1.5f, 90, 90}};
    coords.resize(static_cast<std::size_t>(c.atoms));
    auto m = molecule_of(c.kind, coords);
    const auto before = m;
    auto result = stale_result();
    mc::Spherical_to_ZMatrix(m, &result);
    EXPECT_TRUE(mc::mol_error);
    EXPECT_EQ(mc::mol_error_message, c.message);
    EXPECT_EQ(m, before);
    expect_empty(result);
    mc::Spherical_to_ZMatrix(m);  // in place too: the input stays as it was
    EXPECT_EQ(m, before);
  }
  mc::Init_Err_Molec();
}

// ---- One atom ---------------------------------------------------------------------

TEST(ZmatrixPoint, PlacementFollowsTheTorsionSign) {
  // References at the origin, on +x, and on the +y side: tau = +90 goes to +z.
  const V3 p1{0, 0, 0}, p2{1, 0, 0}, p3{1, 1, 0};
  struct Case {
    V3 zm;
    V3 x;
  };
  const std::vector<Case> cases = {
      {{1, 90, 90}, {0, 0, 1}},   {{1, 90, -90}, {0, 0, -1}}, {{1, 90, 0}, {0, 1, 0}},
      {{1, 90, -0.0f}, {0, 1, 0}}, {{1, 90, 180}, {0, -1, 0}}, {{1, 90, 270}, {0, 0, 1}},
      {{1, 90, -270}, {0, 0, -1}}, {{1, -90, 90}, {0, 0, 1}},  {{1, 270, 90}, {0, 0, 1}},
      {{2, 60, 90}, {1, 0, std::sqrt(3.0f)}}, {{0, 50, 20}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    V3 x{};
    mc::Zmatrix_Point_To_Cartesian(c.zm, x, p1, p2, p3);
    expect_near3(x, c.x, 2e-6f);
  }
}

// Bond angles and torsions from 0 to 180 degrees, their ends included:
// measuring gives back what was placed, to the rounding of the single
// coordinates (the torsion of a point near the bond line, at distance
// d sin(theta) from it, only to that rounding over d sin(theta)).
TEST(ZmatrixPoint, MeasuringUndoesPlacing) {
  const V3 p1{0.3f, -1.2f, 0.8f}, p2{1.7f, -0.4f, 1.1f}, p3{2.1f, 0.9f, 0.2f};
  for (float theta : {0.05f, 1.0f, 15.0f, 90.0f, 109.47f, 170.0f, 179.0f, 179.95f})
    for (float tau : {-179.99f, -179.0f, -120.0f, -60.0f, -0.01f, 0.0f, 0.01f, 45.0f, 135.0f, 179.99f, 180.0f}) {
      const V3 zm{1.54f, theta, tau};
      V3 x{}, back{};
      mc::Zmatrix_Point_To_Cartesian(zm, x, p1, p2, p3);
      mc::Cartesian_Point_To_Zmatrix(back, x, p1, p2, p3);
      EXPECT_NEAR(back[0], zm[0], 1e-5f);
      EXPECT_NEAR(back[1], zm[1], 5e-5f) << theta << " " << tau;
      const float sine = std::sin(theta * 3.14159265f / 180.0f);
      EXPECT_NEAR(std::remainder(back[2] - zm[2], 360.0f), 0.0f, 5e-5f / sine + 1e-4f) << theta << " " << tau;
    }
  // Exactly opposite the third reference atom: 180, never -180.
  V3 zm{};
  mc::Cartesian_Point_To_Zmatrix(zm, {0, -1, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0});
  EXPECT_EQ(zm[2], 180.0f);
  // On the line through the first two reference atoms.
  mc::Cartesian_Point_To_Zmatrix(zm, {-2, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0});
  expect_near3(zm, {2, 180, 0}, 0.0f);
  mc::Cartesian_Point_To_Zmatrix(zm, {3, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0});
  expect_near3(zm, {3, 0, 0}, 0.0f);
}

// ---- Round trip through the Z-matrix ----------------------------------------------------

TEST(CartesianToZmatrix, RoundTripKeepsDistancesAndTorsions) {
  // A puckered six-ring with two substituents, atoms in an order the
  // connectivity search accepts.
  const std::vector<V3> xyz = {{0.00f, 0.00f, 0.00f},  {1.52f, 0.10f, 0.20f},  {2.10f, 1.45f, -0.25f},
                               {1.30f, 2.55f, 0.35f},  {-0.20f, 2.40f, -0.10f}, {-0.70f, 1.05f, 0.40f},
                               {2.35f, -0.95f, -0.50f}, {-1.30f, 3.40f, 0.30f}};
  mc::Init_Err_Molec();
  auto cartesian = molecule_of("C", xyz);
  auto z = stale_result();
  mc::Cartesian_to_Zmatrix(cartesian, &z);
  ASSERT_FALSE(mc::mol_error) << mc::mol_error_message;
  auto back = stale_result();
  mc::Zmatrix_to_Cartesian(z, &back);
  ASSERT_FALSE(mc::mol_error) << mc::mol_error_message;
  EXPECT_EQ(back.coord_type, "C");
  const auto& input = cartesian.atom_coord;  // as the connectivity search left it
  const std::size_t n = input.size();
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j)
      EXPECT_NEAR(distance(back.atom_coord[i], back.atom_coord[j]), distance(input[i], input[j]), 2e-4) << i << "-" << j;
  // Every torsion of the Z-matrix, sign included, is found again in the
  // rebuilt molecule.
  for (std::size_t i = 3; i < n; ++i) {
    const auto& refs = z.atom_conn[i];
    const auto at = [&](int k) { return back.atom_coord[static_cast<std::size_t>(k - 1)]; };
    EXPECT_NEAR(torsion_in_frame(back.atom_coord[i], at(refs[0]), at(refs[1]), at(refs[2])), z.atom_coord[i][2], 0.05)
        << "atom " << i + 1;
    const auto in = [&](int k) { return input[static_cast<std::size_t>(k - 1)]; };
    EXPECT_NEAR(torsion_in_frame(input[i], in(refs[0]), in(refs[1]), in(refs[2])), z.atom_coord[i][2], 0.05)
        << "atom " << i + 1;
  }
}
