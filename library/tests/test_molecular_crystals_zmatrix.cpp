// Molecule coordinate conversions: the shared frame, spherical to Cartesian,
// connectivity, Cartesian and spherical to Z-matrix, single-atom Z-matrix.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tlvr_molecular_crystals_zmatrix.h"

namespace mc = tlvr::molecular_crystals;
using V3 = tlvr::math_3d::Vec3<float>;

namespace {

// A molecule of the given kind with one labelled atom per coordinate triple.
mc::Rigid_Molecule_Type molecule_of(const std::string& kind, const std::vector<V3>& coords) {
  mc::Rigid_Molecule_Type m;
  mc::Clear_Molecule(m, static_cast<int>(coords.size()));
  m.mol_name = "test molecule";
  m.coord_type = kind;
  m.rotation_kind = "P";
  m.centre = {0.25f, 0.5f, 0.75f};
  // The label and the B value differ from atom to atom (C1 with 1.0, C2 with 2.0), so a conversion
  // that mixed up atoms would fail the whole-record comparisons.
  for (std::size_t k = 0; k < coords.size(); ++k) {
    m.atom_coord[k] = coords[k];
    m.atom_label[k] = "C" + std::to_string(k + 1);
    m.atom_species[k] = "C";
    m.atom_biso[k] = 1.0f + static_cast<float>(k);
    m.atom_occ[k] = 1.0f;
  }
  return m;
}

void expect_near3(const V3& got, const V3& want, float tol) {
  // The tolerance is absolute and applies to each component separately, not to the distance
  // between the points.
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], tol) << "component " << c;
}

// Poisons a result record so that emptying it can be seen.
mc::Rigid_Molecule_Type stale_result() {
  // Atoms, name, kind and flag all differ from a default record, so a conversion that leaves any
  // of them behind fails the comparison with an empty or a converted record.
  mc::Rigid_Molecule_Type r;
  mc::Clear_Molecule(r, 2);
  r.mol_name = "stale";
  r.coord_type = "Z";
  r.in_crystal = true;
  return r;
}

// Empty means equal to a default record in every compared field, not merely without atoms.
void expect_empty(const mc::Rigid_Molecule_Type& r) { EXPECT_EQ(r, mc::Rigid_Molecule_Type{}); }

}  // namespace

// ---- Spherical to Cartesian ----------------------------------------------------

TEST(SphericalToCartesian, HandValuesInPlaceAndIntoResultAgree) {
  // (r, theta, phi) -> (x, y, z) worked by hand.
  const std::vector<V3> spherical = {{0.0f, 37.0f, 123.0f}, {2.0f, 0.0f, 45.0f},  {2.0f, 180.0f, 10.0f},
                                     {1.5f, 90.0f, 90.0f},  {2.0f, 90.0f, 0.0f},  {2.0f, 60.0f, 30.0f},
                                     {-1.0f, 90.0f, 0.0f},  {1.0f, 270.0f, 0.0f}};
  // With x = r sin(theta) cos(phi), y = r sin(theta) sin(phi) and z = r cos(theta), the triple (2,
  // 60, 30) gives x = 2 * 0.866 * 0.866 = 1.5, y = 2 * 0.866 * 0.5 = 0.866 and z = 2 * 0.5 = 1.
  // Radius 0 gives the origin whatever the angles; radius -1 at theta 90 and radius 1 at theta 270
  // both land on (-1, 0, 0).
  const std::vector<V3> cartesian = {{0, 0, 0},       {0, 0, 2},  {0, 0, -2},
                                     {0, 1.5f, 0},    {2, 0, 0},  {1.5f, std::sqrt(3.0f) / 2.0f, 1.0f},
                                     {-1.0f, 0, 0},   {-1.0f, 0, 0}};
  mc::Init_Err_Molec();
  const auto input = molecule_of("S", spherical);

  // Without a result record the conversion overwrites its argument; with one it writes there.
  // Separate copies of the input let the two ways be compared.
  auto in_place = input;
  mc::Spherical_to_Cartesian(in_place);
  auto source = input;
  auto result = stale_result();
  mc::Spherical_to_Cartesian(source, &result);

  EXPECT_FALSE(mc::mol_error);
  EXPECT_EQ(source, input);  // input untouched when a result record is given
  // Full equality also shows that nothing of the stale record, such as its in_crystal flag,
  // survives.
  EXPECT_EQ(result, in_place);
  EXPECT_EQ(in_place.coord_type, "C");
  for (std::size_t k = 0; k < cartesian.size(); ++k) expect_near3(in_place.atom_coord[k], cartesian[k], 2e-6f);

  // Nothing but the coordinates and the kind letter changes.
  auto expected = input;
  // The coordinates are taken from the output because they were checked against the hand values
  // above; this comparison is about the other fields.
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
  // The kind letter is case-sensitive, so "s" is refused like "C". The last row has the right kind
  // and so gets as far as the atom count.
  const std::vector<Case> cases = {
      {"s", 2, "Error in Spherical_to_Cartesian: the input molecule is not in Spherical coordinates"},
      {"C", 2, "Error in Spherical_to_Cartesian: the input molecule is not in Spherical coordinates"},
      {"S", 0, "Error in Spherical_to_Cartesian: No atoms are defined"},
  };
  for (const auto& c : cases) {
    // Resetting in each round ties the flag and message checked below to the present case.
    mc::Init_Err_Molec();
    auto m = molecule_of(c.kind, std::vector<V3>(static_cast<std::size_t>(c.atoms), V3{1.0f, 90.0f, 0.0f}));
    const auto before = m;
    auto result = stale_result();
    mc::Spherical_to_Cartesian(m, &result);
    EXPECT_TRUE(mc::mol_error) << c.message;
    EXPECT_EQ(mc::mol_error_message, c.message);
    EXPECT_EQ(m, before);
    // A failed conversion must empty the result, so a caller cannot take old contents for an
    // answer.
    expect_empty(result);
  }
}

TEST(SphericalToCartesian, SuccessNeverClearsAnEarlierError) {
  mc::Init_Err_Molec();
  // An error already set does not stop the conversion, as the kind still becomes "C", and success
  // does not reset it. A caller who wants to judge one call by mol_error must call Init_Err_Molec
  // first.
  mc::set_mol_error("earlier failure");
  auto m = molecule_of("S", {{1.0f, 90.0f, 0.0f}});
  mc::Spherical_to_Cartesian(m);
  EXPECT_TRUE(mc::mol_error);
  EXPECT_EQ(mc::mol_error_message, "earlier failure");
  EXPECT_EQ(m.coord_type, "C");
  mc::Init_Err_Molec();
}

TEST(ConversionFrame, ChainedConversionReportsTheFailingStep) {
  // The molecule below has kind "S" and one atom, so neither the kind nor the atom count gives
  // cause for an error, and the failure comes from a step.
  const mc::Conversion_Frame frame{"S", "wrong kind", "no atoms", "not dimensioned"};
  auto fail = [](mc::Rigid_Molecule_Type&) { mc::set_mol_error("inner"); };
  auto pass = [](mc::Rigid_Molecule_Type& w) { w.coord_type = "C"; };
  struct Case {
    bool first_fails, second_fails;
    std::string message;
  };
  // One step fails in each case. The message must be that step's text and not "inner", which the
  // step itself sets.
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
    // In the second case the first step has already set the kind to "C" on the record it was
    // handed, yet m must keep "S": a half-finished chain may not show in the input.
    EXPECT_EQ(m, before);
    expect_empty(result);
  }
  mc::Init_Err_Molec();
}
