// Atom positions: the orbit of an atom under the space group reduced into the
// cell, with the origin and boundary rules, molecule mode, the multiplicities
// of the library, and the direction angles of vectors.
#include "tlvr_crystallographic_symmetry.h"
#include "viewer_test_support.h"

namespace {

using namespace viewer_test;
namespace sym = tlvr::crystallographic_symmetry;

using ViewerPositions = Viewer_Test;

const vw::Scene_Atom& atom_at(const char* group, vw::Vec3f p) {
  vw::Set_Space_Group(group);
  vw::Clear_Atoms();
  vw::Add_Atom("A1", "Fe", p, 0.5f, 1.0f, false);
  return vw::scene().atoms.back();
}

TEST_F(ViewerPositions, OriginAndCentredPositionsInPMinus1) {
  const vw::Scene_Atom& origin = atom_at("P -1", {0, 0, 0});
  ASSERT_EQ(origin.multiplicity, 2);
  EXPECT_TRUE(near3(origin.positions[0], {1e-4f, 1e-4f, 1e-4f}, 1e-7f));
  EXPECT_TRUE(near3(origin.positions[1], {0.9999f, 0.9999f, 0.9999f}));
  EXPECT_EQ(atom_at("P -1", {0.5f, 0.5f, 0.5f}).multiplicity, 1);
  EXPECT_EQ(atom_at("P -1", {0.2f, 0.3f, 0.4f}).multiplicity, 2);
}

TEST_F(ViewerPositions, AStoredPositionIsReducedIntoTheCell) {
  const vw::Scene_Atom& a = atom_at("P m", {1.25f, -0.5f, 0.0f});
  EXPECT_TRUE(near3(a.position, {0.25f, 0.5f, 0.0f}, 1e-6f));
  EXPECT_TRUE(near3(a.positions[0], {0.25f, 0.5f, 0.0f}, 1e-6f)) << "the first keeps its zero";
  // The mirror image y to -y lands on the atom itself.
  const vw::Scene_Atom& b = atom_at("P m", {1.25f, -0.5f, 0.0f});
  EXPECT_EQ(b.multiplicity, 1);
}

TEST_F(ViewerPositions, MoleculeModeKeepsTheOnePositionAsGiven) {
  vw::scene().fit_box_to_atoms = true;
  const vw::Scene_Atom& a = atom_at("F m -3 m", {1.25f, -0.5f, 3.0f});
  ASSERT_EQ(a.multiplicity, 1);
  EXPECT_EQ(a.positions[0], (vw::Vec3f{1.25f, -0.5f, 3.0f}));
  EXPECT_EQ(a.position, (vw::Vec3f{1.25f, -0.5f, 3.0f}));
}

TEST_F(ViewerPositions, GeneralAndSpecialPositionsAgreeWithTheLibrary) {
  struct Case {
    const char* group;
    vw::Vec3f site;
  };
  // Sites without a coordinate on a cell face: there the images are told
  // apart without lattice translations, as the viewer keeps them.
  for (const Case& c : {Case{"P 21/c", {0.1234f, 0.2345f, 0.3456f}}, Case{"P 21/c", {0.5f, 0.5f, 0.5f}},
                        Case{"F m -3 m", {0.1234f, 0.2345f, 0.3456f}}, Case{"F m -3 m", {0.25f, 0.25f, 0.25f}},
                        Case{"F m -3 m", {0.2f, 0.2f, 0.2f}}, Case{"P 4/m m m", {0.2f, 0.2f, 0.3f}},
                        Case{"P 63/m m c", {1.0f / 3, 2.0f / 3, 0.25f}}, Case{"P 63/m m c", {0.1f, 0.2f, 0.3f}},
                        Case{"P a -3", {0.3f, 0.3f, 0.3f}}, Case{"I a -3 d", {0.125f, 0.125f, 0.125f}}}) {
    SCOPED_TRACE(std::string(c.group) + " at " + std::to_string(c.site[0]));
    const vw::Scene_Atom& a = atom_at(c.group, c.site);
    sym::Group_Symmetry_Type g;
    sym::set_spacegroup(c.group, g);
    ASSERT_FALSE(sym::symm_error);
    EXPECT_EQ(a.multiplicity, sym::get_multip_pos(c.site, g));
    for (const vw::Vec3f& p : a.positions)
      for (float x : p) {
        EXPECT_GE(x, 0.0f);
        EXPECT_LT(x, 1.0f);
      }
  }
  // On a face the raised image of a zero coordinate is not the same as a kept 0.9999.
  EXPECT_EQ(atom_at("F m -3 m", {0.0f, 0.0f, 0.0f}).multiplicity, 32);
  EXPECT_EQ(atom_at("F m -3 m", {0.1234f, 0.2345f, 0.3456f}).multiplicity, 192) << "every operator of the group";
}

TEST(ViewerVectors, DirectionAnglesOfVectors) {
  struct Case {
    vw::Vec3f v, expected;
  };
  for (const Case& c : {Case{{0, 0, 2}, {2, 0, 90}}, Case{{1, 0, 0}, {1, 0, 0}}, Case{{0, 1, 0}, {1, 90, 0}},
                        Case{{0, 0, -1}, {1, 0, -90}}, Case{{0, 0, 0}, {0, 0, 90}}}) {
    const vw::Vec3f s = vw::Vector_To_Spherical(c.v);
    EXPECT_TRUE(near3(s, c.expected)) << s[0] << " " << s[1] << " " << s[2];
  }
}

}  // namespace
