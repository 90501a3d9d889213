// The magnetic structure: the store and its k-vector operations, the orbit
// and Fourier coefficients of magnetic atoms, and the moments compiled in
// every cell of the box, checked against a direct evaluation of the Fourier
// sum; components that name a vector or set the block lacks; damaged blocks.
#include <cmath>
#include <numbers>
#include <random>

#include "tlvr_viewer_graphics.h"
#include "viewer_test_support.h"

namespace {

using namespace viewer_test;
using vw::Vec3f;

using ViewerMagnetic = Viewer_Test;

// A reference to the live state, not a copy: what a test binds through it shows later adds,
// deletes and recompiles.
const vw::Structure_State& st() { return vw::structure(); }
const vw::Magnetic_Store& store() { return vw::Magnetic_Structure(); }
constexpr double two_pi = 2.0 * std::numbers::pi;

// The smallest usable block: one operator, the identity, with one moment operator. By default it
// has one k vector, zero; an empty list gives nk 0. The count is read before the move, which would
// leave k without its vectors.
vw::Magnetic_Structure_Input primitive_identity(std::vector<Vec3f> k = {{0, 0, 0}}) {
  vw::Magnetic_Structure_Input in;
  in.lattice = "P";
  in.nk = static_cast<int>(k.size());
  in.k_vectors = std::move(k);
  in.symm_texts = {"x,y,z"};
  in.msym_texts = {{"u,v,w,0.0"}};
  in.nsym = 1;
  in.nset = 1;
  return in;
}

// k and msym count from 1, as in the SKP lines of a scene file. The real and imaginary parts are
// given as separate vectors and paired axis by axis into s; phase is a fraction of a turn.
vw::Moment_Component_Input component(int k, Vec3f re, Vec3f im = {}, float phase = 0.0f, vw::Colour colour = {1, 0, 0, 1}) {
  vw::Moment_Component_Input c;
  c.k = k;
  c.msym = 1;
  for (int i = 0; i < 3; ++i) c.s[std::size_t(i)] = {re[std::size_t(i)], im[std::size_t(i)]};
  c.phase = phase;
  c.colour = colour;
  return c;
}

// Sets what an orbit needs and leaves scale, group, envelope and edge at the input's defaults, so
// a test states just the options it is about.
vw::Magnetic_Atom_Input atom_at(Vec3f position, std::vector<vw::Moment_Component_Input> components) {
  vw::Magnetic_Atom_Input a;
  a.label = "Fe1";
  a.element = "Fe";
  a.position = position;
  a.components = std::move(components);
  return a;
}

TEST_F(ViewerMagnetic, TheStoreAndItsKVectors) {
  vw::Magnetic_Structure_Input in = primitive_identity({});
  in.symm_texts = {std::string(100, 'x'), "x,y,z"};
  in.msym_texts = {{"u,v,w,0.0"}, {"-u,-v,-w,0.5"}};
  in.nsym = 2;
  vw::Set_Magnetic_Structure(in);
  ASSERT_TRUE(store().k_vectors.has_value()) << "nk 0: an empty, present array";
  EXPECT_TRUE(store().k_vectors->empty());
  EXPECT_EQ((*store().symm_texts)[0], std::string(80, 'x')) << "cut to 80";
  // Shorter texts are padded with blanks to the same 80: the 12 characters given and 68 blanks.
  // Comparisons elsewhere therefore trim first.
  EXPECT_EQ((*store().msym_texts)[1][0], "-u,-v,-w,0.5" + std::string(68, ' '));
  vw::Add_K_Vector({0.1f, 0, 0});
  vw::Add_K_Vector({0.2f, 0, 0});
  vw::Add_K_Vector({0.3f, 0, 0});
  ASSERT_EQ(store().k_vectors->size(), 3u);
  // Vectors are numbered from 1, so with three of them 0, 4 and -1 are the nearest misses on
  // either side and a negative number.
  for (int n : {0, 4, -1}) {
    vw::Replace_K_Vector(n, {9, 9, 9});
    vw::Delete_K_Vector(n);
  }
  ASSERT_EQ(store().k_vectors->size(), 3u) << "outside 1..nk nothing changes";
  vw::Delete_K_Vector(1);
  ASSERT_EQ(store().k_vectors->size(), 2u);
  EXPECT_EQ((*store().k_vectors)[0][0], 0.2f) << "the others renumbered";
  EXPECT_EQ((*store().k_vectors)[1][0], 0.3f);
  vw::Replace_K_Vector(2, {0, 0, 0.5f});
  EXPECT_EQ((*store().k_vectors)[1], (Vec3f{0, 0, 0.5f}));
  vw::Clear_Magnetic_Structure();
  EXPECT_FALSE(store().k_vectors.has_value());
  EXPECT_FALSE(store().lattice.has_value());
  // Replacing does not create the array after a clear, while adding does.
  vw::Replace_K_Vector(1, {1, 1, 1});
  EXPECT_FALSE(store().k_vectors.has_value());
  vw::Add_K_Vector({0.5f, 0, 0});
  EXPECT_EQ(store().k_vectors->size(), 1u) << "created with one column";
}

TEST_F(ViewerMagnetic, OrbitsAndCoefficients) {
  // The atom already lies in the cell and the one operator is the identity, so nothing turns the
  // coefficients and they must equal s. The component's own phase 0.25 is not folded into them; it
  // stays in its phase field.
  vw::Set_Magnetic_Structure(primitive_identity({{0.1f, 0.2f, 0.3f}}));
  vw::Add_Magnetic_Atom(atom_at({0.2f, 0.3f, 0.4f}, {component(1, {1, 2, 3}, {0, 0, 0.5f}, 0.25f)}));
  const vw::Scene_Magnetic_Atom& a = st().magnetic_atoms.at(0);
  ASSERT_EQ(a.positions.size(), 1u);
  EXPECT_TRUE(near3(a.positions[0], {0.2f, 0.3f, 0.4f}, 1e-5f));
  ASSERT_EQ(a.components[0].coefficients.size(), 1u);
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(std::abs(a.components[0].coefficients[0][std::size_t(i)] - a.components[0].s[std::size_t(i)]), 0.0f,
                1e-5f);
  EXPECT_EQ(a.list_count, 1);

  // A position reduced into the cell: the phase grows by k.(-1, 1, 0).
  vw::Add_Magnetic_Atom(atom_at({1.25f, -0.5f, 0}, {component(1, {1, 0, 0}, {}, 0.25f)}));
  const vw::Scene_Magnetic_Atom& b = st().magnetic_atoms.at(1);
  EXPECT_TRUE(near3(b.position, {0.25f, 0.5f, 0}, 1e-6f));
  // The shift that brings (1.25, -0.5, 0) to (0.25, 0.5, 0) is (-1, 1, 0). With k = (0.1, 0.2,
  // 0.3) it adds -0.1 + 0.2, so the phase becomes 0.35.
  EXPECT_NEAR(b.components[0].phase, 0.25f - 0.1f + 0.2f, 1e-6f);

  // A C lattice with four operators: 8 positions, the last four shifted by (1/2, 1/2, 0).
  vw::Magnetic_Structure_Input c = primitive_identity({{0, 0, 0.5f}});
  c.lattice = "C";
  c.symm_texts = {"x,y,z", "-x,-y,z", "-x,y,-z", "x,-y,-z"};
  c.msym_texts = {{"u,v,w,0.0"}, {"-u,-v,w,0.0"}, {"-u,v,-w,0.0"}, {"u,-v,-w,0.5"}};
  c.nsym = 4;
  vw::Set_Magnetic_Structure(c);
  vw::Add_Magnetic_Atom(atom_at({0.1f, 0.2f, 0.3f}, {component(1, {1, 2, 3})}));
  // Setting a new structure keeps the atoms already added, so this one is the third.
  const vw::Scene_Magnetic_Atom& m = st().magnetic_atoms.at(2);
  ASSERT_EQ(m.positions.size(), 8u);
  for (int p = 0; p < 4; ++p) {
    const Vec3f& q = m.positions[std::size_t(p)];
    // The remainder brings the centred position back into the cell: (0.1, 0.2, 0.3) gives (0.6,
    // 0.7, 0.3), and (0.9, 0.8, 0.3) gives (0.4, 0.3, 0.3).
    const Vec3f shifted = {std::fmod(q[0] + 0.5f, 1.0f), std::fmod(q[1] + 0.5f, 1.0f), q[2]};
    EXPECT_TRUE(near3(m.positions[std::size_t(p + 4)], shifted, 1e-5f)) << p;
  }
  // Position 3 (-x, y, -z): z = -0.3 brought in by +1, so the factor exp(-2 pi i k.d) = -1
  // with k = (0, 0, 1/2); the rotation turns (1, 2, 3) into (-1, 2, -3).
  const vw::Complex3& t = m.components[0].coefficients[2];
  // The factor -1 on (-1, 2, -3) leaves (1, -2, 3).
  EXPECT_NEAR(t[0].real(), 1.0f, 1e-5f);
  EXPECT_NEAR(t[1].real(), -2.0f, 1e-5f);
  EXPECT_NEAR(t[2].real(), 3.0f, 1e-5f);
  // Position 4 (x, -y, -z): d = (0, 1, 1) turns (1, -2, -3) by -1, the
  // operator's phase 0.5 once more.
  const vw::Complex3& f = m.components[0].coefficients[3];
  // The two factors of -1 cancel, so (1, -2, -3) comes out as the rotation left it. Dropping
  // either the cell shift or the operator's phase would flip all three signs.
  EXPECT_NEAR(f[0].real(), 1.0f, 1e-5f);
  EXPECT_NEAR(f[1].real(), -2.0f, 1e-5f);
  EXPECT_NEAR(f[2].real(), -3.0f, 1e-5f);
  // Both factors are half turns and s is real, so no imaginary part may appear.
  for (const auto& x : f) EXPECT_NEAR(x.imag(), 0.0f, 1e-5f);
}

TEST_F(ViewerMagnetic, EnvelopesListBlocksAndMissingVectors) {
  vw::Set_Magnetic_Structure(primitive_identity({{0, 0, 0.5f}, {0, 0, 0}}));
  // A real part along a and an imaginary part along b make the moment turn in a plane, which gives
  // the envelope a real outline.
  vw::Magnetic_Atom_Input e = atom_at({0.5f, 0.5f, 0.5f}, {component(1, {1, 0, 0}, {0, 1, 0}, 0, {0.2f, 0.4f, 0.6f, 1})});
  e.envelope = true;
  vw::Add_Magnetic_Atom(e);
  e.edge = true;
  e.edge_width = 3.0f;
  vw::Add_Magnetic_Atom(e);
  vw::Add_Magnetic_Atom(atom_at({0.5f, 0.5f, 0.5f}, {}));
  vw::Add_Magnetic_Atom(atom_at({0.5f, 0.5f, 0.5f}, {component(3, {1, 0, 0}), component(2, {0, 0, 1})}));
  const auto& atoms = st().magnetic_atoms;
  ASSERT_EQ(atoms.size(), 4u);
  // With one position the envelope adds one list to the atom's own, making 2; the edge of the
  // second atom adds another, making 3.
  EXPECT_EQ(atoms[0].list_count, 2) << "npos + 1";
  // The envelope takes the component's red, green and blue, but its alpha is 0.5 although the
  // component's is 1.
  EXPECT_EQ(atoms[0].envelope_colour, (vw::Colour{0.2f, 0.4f, 0.6f, 0.5f}));
  EXPECT_EQ(atoms[0].edge_width, 2.0f);
  EXPECT_EQ(atoms[0].edge_colour, (vw::Colour{0, 0, 0, 1})) << "no edge colour given";
  EXPECT_EQ(atoms[1].list_count, 3) << "2 npos + 1";
  EXPECT_EQ(atoms[1].edge_width, 3.0f);
  EXPECT_EQ(atoms[0].envelopes.size(), 1u);
  EXPECT_EQ(atoms[0].envelopes[0].size(), 201u);
  EXPECT_TRUE(atoms[2].arrows.empty()) << "no component, no arrow";
  EXPECT_EQ(st().magnetic_master_entries.size(), 4u) << "but in the master list";
  // Vector 3 of a block with two: no arrow, zero coefficients; vector 2 draws.
  const vw::Scene_Magnetic_Atom& missing = atoms[3];
  // A missing vector does not drop the coefficients: they are present for the position and exactly
  // zero.
  for (const auto& x : missing.components[0].coefficients[0]) EXPECT_EQ(x, std::complex<float>(0, 0));
  // Without a group there is one arrow entry per component at the site, drawn or not, so arrows[1]
  // still belongs to the second component.
  ASSERT_EQ(missing.arrows.size(), 2u);
  EXPECT_FALSE(missing.arrows[0].drawn);
  EXPECT_TRUE(missing.arrows[1].drawn);
  // After the vector a component uses is deleted, it draws nothing.
  vw::Delete_K_Vector(2);
  // The reference held in missing sees the rebuilt arrows. Its second component still says vector
  // 2, which no longer exists now that one vector is left.
  vw::Recompile_Magnetic_Atoms();
  EXPECT_FALSE(missing.arrows[1].drawn);
  // Atoms are numbered from 1 too, and a number beyond the last changes nothing.
  vw::Delete_Magnetic_Atom(9);
  EXPECT_EQ(atoms.size(), 4u);
  vw::Delete_Magnetic_Atom(1);
  EXPECT_EQ(atoms.size(), 3u);
  // Hiding takes effect through the master list, which is left without entries.
  vw::Set_Magnetic_Atoms_Hidden(true);
  EXPECT_TRUE(st().magnetic_master_entries.empty());
}

TEST_F(ViewerMagnetic, MomentsAlternateAlongCAndAHelixTurns) {
  // k = (0, 0, 1/2), a real moment along a: the sign changes from cell to cell along c.
  read("CELL 4 4 4 90 90 90\nATOM Fe1 Fe 0.5 0.5 0.5\n{\nLATTICE P\nK 0 0 0.5\nSYMM x,y,z\nMSYM u,v,w,0.0\n"
       "MATOM Fe1 Fe 0.5 0.5 0.5 SCALE 1.0\nSKP 1 1 2 0 0 0 0 0 0\n}\nBOX -0.15 1.15 -0.15 1.15 -0.15 3.15\n");
  const vw::Scene_Magnetic_Atom& a = st().magnetic_atoms.at(0);
  // BOX follows the block in this text, so the arrows are compiled again for that box before they
  // are counted. The second scene gives BOX first and goes without this call.
  vw::Recompile_Magnetic_Atoms();
  ASSERT_EQ(a.arrows.size(), 3u) << "the sites at z = 0.5, 1.5, 2.5";
  for (std::size_t i = 0; i < 3; ++i) {
    // Sites are in angstroms: 0.5, 1.5 and 2.5 cells of 4 along c are 2, 6 and 10.
    EXPECT_NEAR(a.arrows[i].site[2], 2.0f + 4.0f * float(i), 1e-4f);
    // The sign follows the cell translation T, not the site's full coordinate: k.T is 0, 1/2 and
    // 1, giving 2, -2 and 2. With z = 0.5 itself in the phase, the first moment would vanish.
    EXPECT_NEAR(a.arrows[i].moment[0], i % 2 == 0 ? 2.0f : -2.0f, 1e-4f);
    EXPECT_NEAR(a.arrows[i].moment[1], 0.0f, 1e-4f);
  }

  // A helix in an orthogonal cell: a circle of radius scale A / 2 in the ab
  // plane, and the arrow of cell T at 360 k.T degrees from a toward b.
  vw::Reset_Viewer_State();
  read("CELL 4 5 6 90 90 90\nATOM Fe1 Fe 0.5 0.5 0.5\nBOX -0.15 3.15 -0.15 1.15 -0.15 1.15\n{\nLATTICE P\n"
       "K 0.2 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\nMATOM Fe1 Fe 0.5 0.5 0.5 SCALE 1.5 ENVELOP\nSKP 1 1 3 0 0 0 3 0 0\n}\n");
  const vw::Scene_Magnetic_Atom& h = st().magnetic_atoms.at(0);
  ASSERT_EQ(h.envelopes.size(), 1u);
  for (const Vec3f& v : h.envelopes[0]) {
    // SCALE sizes the envelope, 1.5 * 3 / 2 = 2.25, but not the stored moments, whose length stays
    // 3 below. The envelope's points are relative to the site, so the circle is centred on zero.
    EXPECT_NEAR(std::hypot(v[0], v[1]), 1.5f * 3.0f / 2.0f, 1e-4f);
    EXPECT_NEAR(v[2], 0.0f, 1e-5f);
  }
  ASSERT_EQ(h.arrows.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const double angle = std::atan2(h.arrows[i].moment[1], h.arrows[i].moment[0]);
    // The three cells give 0, 72 and 144 degrees. The remainder puts the angle in the range atan2
    // returns, which matters once more cells are added and the turn passes 180 degrees.
    const double expected = std::remainder(two_pi * 0.2 * double(i), two_pi);
    EXPECT_NEAR(angle, expected, 1e-4) << i;
    EXPECT_NEAR(vw::Vector_Norm(h.arrows[i].moment), 3.0f, 1e-4f);
  }
}

TEST_F(ViewerMagnetic, GroupsSumTheirComponentsAndSmallMomentsDrawNothing) {
  // The box from 0.2 to 0.8 holds just the site at 0.5, so the number of arrows tells directly how
  // the components were combined.
  const std::string block =
      "CELL 4 4 4 90 90 90\nBOX 0.2 0.8 0.2 0.8 0.2 0.8\nATOM Fe1 Fe 0.5 0.5 0.5\n{\nLATTICE P\nK 0 0 0\nSYMM x,y,z\n"
      "MSYM u,v,w,0.0\n";
  const std::string skp = "SKP 1 1 1 0 0 0 0 0 0 COLOR 1 0 0 1\nSKP 1 1 0 1 0 0 0 0 0 COLOR 0 1 0 1\n"
                          "SKP 1 1 0 0 1 0 0 0 0 COLOR 0 0 1 1\n}\n";
  read(block + "MATOM Fe1 Fe 0.5 0.5 0.5 GROUP\n" + skp);
  const vw::Scene_Magnetic_Atom& g = st().magnetic_atoms.at(0);
  ASSERT_EQ(g.arrows.size(), 1u);
  EXPECT_TRUE(near3(g.arrows[0].moment, {1, 1, 1}));
  // The summed arrow takes the colour of the first component.
  EXPECT_EQ(g.arrows[0].colour, (vw::Colour{1, 0, 0, 1}));
  // The reset empties the atoms, so that index 0 below is the atom of the next text.
  vw::Reset_Viewer_State();
  read(block + "MATOM Fe1 Fe 0.5 0.5 0.5\n" + skp);
  const vw::Scene_Magnetic_Atom& s = st().magnetic_atoms.at(0);
  ASSERT_EQ(s.arrows.size(), 3u);
  EXPECT_EQ(s.arrows[1].colour, (vw::Colour{0, 1, 0, 1}));
  EXPECT_TRUE(near3(s.arrows[2].moment, {0, 0, 1}));
  vw::Reset_Viewer_State();
  read(block + "MATOM Fe1 Fe 0.5 0.5 0.5\nSKP 1 1 0.00005 0 0 0 0 0 0\n}\n");
  ASSERT_EQ(st().magnetic_atoms.at(0).arrows.size(), 1u);
  // A moment of 0.00005 keeps its arrow entry and is marked as not drawn, as with a missing
  // vector.
  EXPECT_FALSE(st().magnetic_atoms.at(0).arrows[0].drawn) << "below 1e-4";

  // Without a cell the moments stay along the axes, unconverted.
  vw::Reset_Viewer_State();
  vw::Set_Magnetic_Structure(primitive_identity());
  vw::Add_Magnetic_Atom(atom_at({0.5f, 0.5f, 0.5f}, {component(1, {1, 2, 3})}));
  // The reset must have removed the cell of the earlier texts, or the checks below would test the
  // conversion instead of its absence.
  ASSERT_FALSE(vw::scene().cell.has_value());
  ASSERT_FALSE(st().magnetic_atoms.at(0).arrows.empty());
  EXPECT_TRUE(near3(st().magnetic_atoms.at(0).arrows[0].moment, {1, 2, 3}));
  EXPECT_TRUE(near3(st().magnetic_atoms.at(0).arrows[0].site, {0.5f, 0.5f, 0.5f}));
}

TEST_F(ViewerMagnetic, TheEnginesIronOxideAgainstTheFourierSum) {
  ASSERT_TRUE(vw::Read_Scene_File(std::string(VIEWER_TEST_DATA_DIR) + "/iron_oxide_magnetic.pxt").opened);
  ASSERT_EQ(st().magnetic_atoms.size(), 1u);
  const vw::Scene_Magnetic_Atom& a = st().magnetic_atoms[0];
  EXPECT_EQ(a.positions.size(), 8u) << "F: four centrings of two operators";
  EXPECT_TRUE(a.group);
  ASSERT_FALSE(a.arrows.empty());
  // The sum over the file's two components, S = (1.5, 1.5, 0) with phase 0 and
  // S = (0, 0, 1) with phase 1/2, at k = (1/2, 1/2, 1/2), at every site r:
  // m = sum Re[S exp(-2 pi i k.r) exp(-2 pi i phase)].
  int up = 0, down = 0;
  for (const vw::Moment_Arrow& arrow : a.arrows) {
    // Arrow sites are in angstroms; dividing by the cubic cell edge 4.3 gives fractional
    // coordinates. The number has to agree with the cell in the data file.
    const Vec3f r = {arrow.site[0] / 4.3f, arrow.site[1] / 4.3f, arrow.site[2] / 4.3f};
    const double kr = 0.5 * (double(r[0]) + r[1] + r[2]);
    const double c = std::cos(two_pi * kr);
    // The half-turn phase makes the third part the opposite of c: at r = (0, 0, 0) the moment is
    // (1.5, 1.5, -1), and at (1, 0, 0), where k.r is 1/2, it is (-1.5, -1.5, 1).
    const Vec3f expected = {float(1.5 * c), float(1.5 * c), float(std::cos(two_pi * (kr + 0.5)))};
    EXPECT_TRUE(near3(arrow.moment, expected, 1e-3f)) << r[0] << " " << r[1] << " " << r[2];
    (c > 0 ? up : down) += 1;
  }
  // Both directions must occur; otherwise the loop could pass on sites that never exercise the
  // change of sign.
  EXPECT_GT(up, 0);
  EXPECT_GT(down, 0);
}

TEST_F(ViewerMagnetic, DamagedBlocksBuildWhatTheGrammarAllows) {
  // A block that uses most of the grammar at once, two vectors, two operators, envelope, edge,
  // group and a phase, so that damage to a copy can strike many different statements.
  const std::string good =
      "CELL 5 5 5 90 90 90\nATOM Fe1 Fe 0 0 0\nCONN Fe Fe 0 4\nPOLY Fe1 EDGE\n{\nLATTICE I\nK 0 0 0.5\nK 0.5 0 0\n"
      "SYMM x,y,z\nMSYM u,v,w,0.0\nSYMM -x,-y,-z\nMSYM -u,-v,-w,0.5\nMATOM Fe1 Fe 0.1 0.2 0.3 ENVELOP EDGE GROUP\n"
      "SKP 1 1 1 0 0 0 1 0 0\nSKP 2 1 0 0 1 0 0 0 0.25\n}\n";
  // Written by hand: components before their atom or with no vector at all, MSYM ahead of SYMM, an
  // unreadable coordinate, missing or senseless operands, vector and operator numbers out of
  // range, and values of 1e30.
  std::vector<std::string> cases = {
      "{\nSKP 1 1 1 0 0 0 0 0 0\nMATOM Fe1 Fe 0 0 0\nSKP 1 1 1 0 0 0 0 0 0\n}\n",
      "{\nMSYM u,v,w,0.0\nSYMM x,y,z\nMATOM Fe1 Fe 0 0 0\nSKP 1 2 1 0 0 0 0 0 0\n}\n",
      "{\nK 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\nMATOM Fe1 Fe 0 0 zz\nSKP 1 1 1 0 0 0 0 0 0\n}\n",
      "{\nLATTICE\nSYMM nonsense\nMSYM what\nMATOM Fe1 Fe 0 0 0 ENVELOP EDGE GROUP\nSKP 7 -3 1 0 0 0 0 0 0\n}\n",
      "{\nLATTICE Q\nK 1e30 0 0\nSYMM x,y,z\nMSYM u,v,w,1e30\nMATOM Fe1 Fe 1e30 0 0 ENVELOP\nSKP 1 1 1e30 0 0 0 0 0 0\n}\n",
  };
  // The fixed seed makes the same damaged copies on each run, and the trace below prints the text
  // that failed.
  std::mt19937 random(151);
  for (int k = 0; k < 40; ++k) cases.push_back(tool_tests::damaged_copy(good, 10, random));
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    vw::Reset_Viewer_State();
    read(text);
    // Getting through the drawing and the recompile is itself a check, and the only one for a text
    // that yields no magnetic atom.
    vw::Draw_Scene();
    vw::Recompile_Magnetic_Atoms();
    // The rule that must survive damage: each component holds one set of coefficients per
    // position, even when its vector or operator is missing, so the two can be walked with one
    // index.
    for (const vw::Scene_Magnetic_Atom& a : st().magnetic_atoms)
      for (const vw::Moment_Component& c : a.components) EXPECT_EQ(c.coefficients.size(), a.positions.size());
  }
}

}  // namespace
