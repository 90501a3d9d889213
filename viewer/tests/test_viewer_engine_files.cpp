// Scene files the refinement engine writes: px2k run on a control file of
// our own (copper and an iron oxide, calculated), its scene files read by the
// viewer; the current structure a simulated annealing leaves in simann.pxt;
// and a magnetic scene in the engine's layout with scattering types as the
// element words.
#include <algorithm>

#include "viewer_test_support.h"

namespace {

using namespace viewer_test;
namespace fs = std::filesystem;

using ViewerEngineFiles = Viewer_Test;

// The distinct places among the spheres, points within 0.01 A taken as one.
std::size_t distinct_sites(const std::vector<vw::Vec3f>& spheres) {
  std::vector<vw::Vec3f> sites;
  for (const vw::Vec3f& p : spheres)
    if (std::none_of(sites.begin(), sites.end(), [&](const vw::Vec3f& s) { return near3(s, p, 0.01f); }))
      sites.push_back(p);
  return sites.size();
}

TEST_F(ViewerEngineFiles, TheScenesOfARunOfTheEngine) {
  fs::copy_file(fs::path(VIEWER_TEST_DATA_DIR) / "copper_and_oxide.pcr", dir / "cuo.pcr");
  const tool_tests::Program_Run run = tool_tests::run_program(PX2K_PROGRAM, {"cuo"}, "", dir.path);
  ASSERT_EQ(run.status, 0) << run.output;
  ASSERT_TRUE(fs::exists(dir / "cuo1.pxt")) << run.output;

  // Copper: one atom at the origin of F m -3 m, drawn at the 14 sites of the
  // face-centred cell in the default box.
  const vw::Scene_Read_Result copper = vw::Read_Scene_File((dir / "cuo1.pxt").string());
  ASSERT_TRUE(copper.opened);
  EXPECT_FALSE(copper.read_error);
  const vw::Scene_Model& s = vw::scene();
  ASSERT_EQ(s.atoms.size(), 1u);
  const vw::Scene_Atom& cu = s.atoms[0];
  EXPECT_EQ(trimmed(cu.label), "Cu");
  EXPECT_EQ(cu.element, "CU");
  EXPECT_EQ(cu.colour, (vw::Colour{0.05f, 0.05f, 0.59f, 1.0f}));
  EXPECT_EQ(cu.radius, 0.70f);
  EXPECT_EQ(s.group->Multiplicity, 192);
  EXPECT_NEAR(s.cell->a, 3.615f, 1e-6);
  EXPECT_TRUE(s.cell->multiple) << "DISPLAY MULTIPLE";
  EXPECT_EQ(*s.box, vw::Default_Box_Limits);
  EXPECT_EQ(distinct_sites(cu.spheres), 14u);
  // At the origin each site is held twice per axis (1e-4 and 0.9999: the
  // images are told apart without lattice translations).
  EXPECT_EQ(cu.multiplicity, 32);

  // The oxide: the scattering types FE+3 and O-2 give iron and oxygen.
  ASSERT_TRUE(vw::Read_Scene_File((dir / "cuo2.pxt").string()).opened);
  ASSERT_EQ(s.atoms.size(), 2u);
  EXPECT_EQ(s.atoms[0].element, "FE");
  EXPECT_EQ(s.atoms[0].colour, (vw::Colour{0.62f, 0.31f, 0.01f, 1.0f}));
  EXPECT_EQ(s.atoms[1].element, "O ");
  EXPECT_EQ(s.atoms[1].colour, (vw::Colour{0.80f, 0.10f, 0.10f, 1.0f}));
  EXPECT_EQ(s.atoms[1].radius, 1.26f);
  EXPECT_EQ(s.atoms[1].multiplicity, 4);
  EXPECT_EQ(distinct_sites(s.atoms[1].spheres), 13u) << "the octahedral sites of the default box";
}

// px2k calculates the intensities of a P 21/c phase, then anneals two of
// its coordinates from a poor start with Ls2 4: the simann.pxt it leaves is
// read by the viewer, with the attribute colour of O1 and the coordinates
// near those that made the data.
TEST_F(ViewerEngineFiles, TheCurrentStructureOfAnAnnealing) {
  fs::copy_file(fs::path(VIEWER_TEST_DATA_DIR) / "annealing_calc.pcr", dir / "calc.pcr");
  const tool_tests::Program_Run calc = tool_tests::run_program(PX2K_PROGRAM, {"calc"}, "", dir.path);
  ASSERT_EQ(calc.status, 0) << calc.output;
  ASSERT_TRUE(fs::exists(dir / "calc.int")) << calc.output;
  fs::copy_file(dir / "calc.int", dir / "search.int");
  fs::copy_file(fs::path(VIEWER_TEST_DATA_DIR) / "annealing_search.pcr", dir / "search.pcr");
  const tool_tests::Program_Run search = tool_tests::run_program(PX2K_PROGRAM, {"search"}, "", dir.path);
  ASSERT_EQ(search.status, 0) << search.output;
  ASSERT_TRUE(fs::exists(dir / "simann.pxt")) << search.output;
  EXPECT_TRUE(fs::exists(dir / "search.anl"));

  const vw::Scene_Read_Result r = vw::Read_Scene_File((dir / "simann.pxt").string());
  ASSERT_TRUE(r.opened);
  EXPECT_FALSE(r.read_error) << r.error_line;
  const vw::Scene_Model& s = vw::scene();
  ASSERT_TRUE(s.cell.has_value());
  EXPECT_NEAR(s.cell->a, 5.2f, 1e-5f);
  EXPECT_NEAR(s.cell->beta, 104.0f, 1e-4f);
  ASSERT_TRUE(s.group.has_value());
  EXPECT_EQ(s.group->Multiplicity, 4);
  ASSERT_EQ(s.atoms.size(), 3u);
  EXPECT_EQ(s.atoms[0].element, "FE");
  EXPECT_EQ(trimmed(s.atoms[1].label), "O1");
  EXPECT_EQ(s.atoms[1].colour, (vw::Colour{1.0f, 0.0f, 0.0f, 1.0f}));
  // The last cycle's structure of the cooled search.
  const auto near_periodic = [](float x, float x0) {
    const float d = std::fabs(x - x0);
    return std::min(d, 1.0f - d) < 0.02f;
  };
  EXPECT_TRUE(near_periodic(s.atoms[1].position[0], 0.41f)) << s.atoms[1].position[0];
  EXPECT_TRUE(near_periodic(s.atoms[2].position[1], 0.38f)) << s.atoms[2].position[1];
}

// px2k on a P -1 phase of nuclear and magnetic atoms (type 10) whose
// operators are given as SYMM and MSYM lines: its scene names the space
// group by the operators alone, so the viewer draws the Mn and the O at
// both their places in the cell, and the moments by the magnetic block; the
// scene reads back the same when saved.
TEST_F(ViewerEngineFiles, ACentricPhaseOfNuclearAndMagneticAtomsShowsEveryAtom) {
  fs::copy_file(fs::path(VIEWER_TEST_DATA_DIR) / "ferromagnet_p_minus_1.pcr", dir / "mn.pcr");
  const tool_tests::Program_Run run = tool_tests::run_program(PX2K_PROGRAM, {"mn"}, "", dir.path);
  ASSERT_EQ(run.status, 0) << run.output;
  ASSERT_TRUE(fs::exists(dir / "mn1.pxt")) << run.output;
  const vw::Scene_Read_Result r = vw::Read_Scene_File((dir / "mn1.pxt").string());
  ASSERT_TRUE(r.opened);
  EXPECT_FALSE(r.refused || r.read_error) << vw::Scene_Read_Message((dir / "mn1.pxt").string(), r);
  const vw::Scene_Model& s = vw::scene();
  ASSERT_TRUE(s.group.has_value());
  EXPECT_EQ(s.group->Multiplicity, 2) << "P -1, not P 1";
  ASSERT_EQ(s.atoms.size(), 2u);
  for (const vw::Scene_Atom& a : s.atoms) {
    SCOPED_TRACE(trimmed(a.label));
    ASSERT_EQ(a.positions.size(), 2u) << "the atom and its image through the centre";
    const vw::Vec3f& p = a.positions[0];
    EXPECT_TRUE(near3(a.positions[1], {1.0f - p[0], 1.0f - p[1], 1.0f - p[2]}, 1e-5f));
  }
  EXPECT_EQ(trimmed(s.atoms[0].label), "Mn1");
  const vw::Structure_State& st = vw::structure();
  ASSERT_EQ(st.magnetic_atoms.size(), 1u);
  EXPECT_EQ(st.magnetic_atoms[0].positions.size(), 2u) << "both Mn carry a moment";
  ASSERT_EQ(st.magnetic_atoms[0].components.size(), 1u);
  EXPECT_EQ(st.magnetic_atoms[0].components[0].s[0], std::complex<float>(3.0f, 0.0f));
}

TEST_F(ViewerEngineFiles, AMagneticSceneInTheEnginesLayout) {
  const vw::Scene_Read_Result r = vw::Read_Scene_File(std::string(VIEWER_TEST_DATA_DIR) + "/iron_oxide_magnetic.pxt");
  ASSERT_TRUE(r.opened);
  const vw::Scene_Model& s = vw::scene();
  ASSERT_EQ(s.atoms.size(), 2u) << "the magnetic atom is not an atom of its own";
  EXPECT_EQ(s.atoms[0].element, "FE") << "FE3+";
  EXPECT_FALSE(s.atoms[0].default_colour);
  EXPECT_EQ(s.atoms[1].element, "O ") << "O2-";
  EXPECT_EQ(s.atoms[1].colour, (vw::Colour{0.80f, 0.10f, 0.10f, 1.0f}));
  const vw::Structure_State& rec = vw::structure();
  ASSERT_EQ(rec.bonds.size(), 1u);
  EXPECT_TRUE(rec.bonds[0].is_conn);
  EXPECT_EQ(trimmed(rec.bonds[0].name1), "FE");
  EXPECT_EQ(rec.bonds[0].radius, 0.6f);
  const vw::Magnetic_Store& m = vw::Magnetic_Structure();
  EXPECT_EQ(m.lattice, 'F');
  ASSERT_EQ(m.k_vectors->size(), 1u);
  EXPECT_TRUE(near3((*m.k_vectors)[0], {0.5f, 0.5f, 0.5f}));
  ASSERT_EQ(m.symm_texts->size(), 2u);
  EXPECT_EQ(m.nset, 1);
  EXPECT_EQ(trimmed((*m.symm_texts)[0]), "x,y,z");
  EXPECT_EQ(trimmed((*m.symm_texts)[1]), "-x,-y,-z");
  EXPECT_EQ(trimmed((*m.msym_texts)[0][0]), "u,v,w,0.0");
  EXPECT_EQ(trimmed((*m.msym_texts)[1][0]), "u,v,w,0.0");
  ASSERT_EQ(rec.magnetic_atoms.size(), 1u);
  const vw::Scene_Magnetic_Atom& a = rec.magnetic_atoms[0];
  EXPECT_EQ(trimmed(a.label), "Fe");
  EXPECT_EQ(a.element, "FE");
  EXPECT_EQ(a.scale, 1.0f);
  EXPECT_TRUE(a.group);
  EXPECT_FALSE(a.envelope);
  ASSERT_EQ(a.components.size(), 2u);
  EXPECT_EQ(a.components[0].s[0], std::complex<float>(1.5f, 0.0f));
  EXPECT_EQ(a.components[0].s[1], std::complex<float>(1.5f, 0.0f));
  EXPECT_EQ(a.components[0].colour, (vw::Colour{0, 0, 1, 1}));
  EXPECT_EQ(a.components[1].s[2], std::complex<float>(1.0f, 0.0f));
  EXPECT_EQ(a.components[1].phase, 0.5f);
  EXPECT_EQ(a.components[1].colour, (vw::Colour{1, 0, 0, 1}));
}

}  // namespace
