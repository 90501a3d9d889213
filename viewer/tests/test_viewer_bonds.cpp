// Bonds and coordination polyhedra of scene files of our own: rutile's Ti-O
// octahedra counted against the library's distances, the search's rules
// (same set, same atom, limits, empty pairs), what the compiled bond lists
// hold in the box, the centre bonds of the polyhedra, and the polyhedra
// with their copies, vertices, hulls and placements.
#include <algorithm>
#include <cstdio>
#include <map>

#include "tlvr_geometry.h"
#include "tlvr_viewer_graphics.h"
#include "viewer_test_support.h"

namespace {

using namespace viewer_test;

using ViewerBonds = Viewer_Test;

const vw::Structure_State& st() { return vw::structure(); }

const std::string rutile =
    "CELL 4.594 4.594 2.959 90 90 90\nSPACEG P 42/m n m\nATOM Ti1 Ti 0 0 0\nATOM O1 O 0.305 0.305 0\n";

// The columns of a bond record's segments whose first end is the position.
std::vector<std::array<float, 6>> columns_from(const vw::Bond_Record& b, const vw::Vec3f& p) {
  std::vector<std::array<float, 6>> out;
  for (const vw::Bond_Segment& s : b.segments)
    for (const auto& e : s.endpoints)
      if (near3({e[0], e[1], e[2]}, p, 1e-6f)) out.push_back(e);
  return out;
}

// The number of distinct sites of the positions, lattice translations apart.
std::size_t distinct_sites(const std::vector<vw::Vec3f>& positions) {
  std::vector<vw::Vec3f> sites;
  for (const vw::Vec3f& p : positions) {
    const auto same = [&](const vw::Vec3f& q) {
      for (int i = 0; i < 3; ++i) {
        const float d = std::fabs(p[std::size_t(i)] - q[std::size_t(i)]);
        if (std::fabs(d - std::round(d)) > 1e-3f) return false;
      }
      return true;
    };
    if (std::none_of(sites.begin(), sites.end(), same)) sites.push_back(p);
  }
  return sites.size();
}

float length_of(const std::array<float, 6>& e) {
  return tlvr::geometry::Metric_Distance_Fract({e[0], e[1], e[2]}, {e[3], e[4], e[5]}, *vw::scene().library_cell);
}

TEST_F(ViewerBonds, RutileHasSixOxygenAroundEveryTitanium) {
  for (const char* line : {"CONN Ti O 1.8 2.1\n", "BOND Ti1 O1 1.8 2.1\n"}) {
    SCOPED_TRACE(line);
    vw::Reset_Viewer_State();
    read(rutile + line);
    ASSERT_EQ(st().bonds.size(), 1u);
    const vw::Bond_Record& b = st().bonds[0];
    ASSERT_EQ(b.segments.size(), 1u) << "one pair of atoms";
    const vw::Scene_Atom& ti = vw::scene().atoms.at(0);
    const vw::Scene_Atom& o = vw::scene().atoms.at(1);
    // Titanium at the origin is raised off it: its images are the corners of
    // the cell (eight positions), with the body centre two sites of the cell.
    EXPECT_EQ(distinct_sites(ti.positions), 2u);
    ASSERT_EQ(o.positions.size(), 4u);
    EXPECT_EQ(b.segments[0].colour1, ti.colour);
    EXPECT_EQ(b.segments[0].colour2, o.colour);
    for (const vw::Vec3f& p : ti.positions) {
      const auto cols = columns_from(b, p);
      ASSERT_EQ(cols.size(), 6u);
      std::vector<float> d;
      for (const auto& e : cols) d.push_back(length_of(e));
      std::sort(d.begin(), d.end());
      for (int i = 0; i < 4; ++i) EXPECT_NEAR(d[static_cast<std::size_t>(i)], 1.948f, 0.003f);
      for (int i = 4; i < 6; ++i) EXPECT_NEAR(d[static_cast<std::size_t>(i)], 1.981f, 0.003f);
      // The library's distances over the neighbouring cells find the same six.
      int independent = 0;
      for (const vw::Vec3f& q : o.positions)
        for (int x = -1; x <= 1; ++x)
          for (int y = -1; y <= 1; ++y)
            for (int z = -1; z <= 1; ++z) {
              const float dist = tlvr::geometry::Metric_Distance_Fract(
                  p, {q[0] + float(x), q[1] + float(y), q[2] + float(z)}, *vw::scene().library_cell);
              independent += dist >= 1.8f && dist <= 2.1f;
            }
      EXPECT_EQ(independent, 6);
    }
  }
}

TEST_F(ViewerBonds, SearchRulesOfTheSameSetAndTheSameAtom) {
  // An atom with itself along c (3 A): its contacts with its own copies at t and -t, once each.
  read("CELL 8 8 3 90 90 90\nATOM X1 C 0.1 0.2 0.3\nATOM X1 C 0.6 0.2 0.3\nBOND X1 X1 2.9 3.1\n");
  ASSERT_EQ(st().bonds.size(), 1u);
  ASSERT_EQ(st().bonds[0].segments.size(), 2u) << "the atoms each with itself, the pair apart";
  const auto& cols = st().bonds[0].segments[0].endpoints;
  ASSERT_EQ(cols.size(), 2u);
  for (const auto& e : cols) {
    EXPECT_NEAR(std::fabs(e[5] - e[2]), 1.0f, 1e-6f);
    EXPECT_EQ(e[0], e[3]);
    EXPECT_EQ(e[1], e[4]);
  }
  EXPECT_LT(cols[0][5] - cols[0][2], 0.0f) << "t = (0, 0, -1) before (0, 0, 1): x outermost, z innermost";
  EXPECT_GT(cols[1][5] - cols[1][2], 0.0f);

  // Two atoms of one label: the pair is examined once, the atom with itself too.
  vw::Reset_Viewer_State();
  read("CELL 10 10 10 90 90 90\nATOM A A 0.1 0.1 0.1\nATOM A A 0.3 0.1 0.1\nBOND A A 1.9 2.1\n");
  ASSERT_EQ(st().bonds.size(), 1u);
  ASSERT_EQ(st().bonds[0].segments.size(), 1u) << "only the pair (2, 1) holds a bond";
  EXPECT_EQ(st().bonds[0].segments[0].endpoints.size(), 1u);
  EXPECT_NEAR(st().bonds[0].segments[0].endpoints[0][0], 0.3f, 1e-6f) << "the second atom's own position first";

  // dmin 0 keeps out coinciding positions (within 0.01 A).
  vw::Reset_Viewer_State();
  read("CELL 10 10 10 90 90 90\nATOM A1 C 0.5 0.5 0.5\nATOM B1 N 0.5004 0.5 0.5\nBOND A1 B1 0 1\n");
  ASSERT_EQ(st().bonds.size(), 1u);
  EXPECT_TRUE(st().bonds[0].segments.empty());

  // Both limits are included.
  vw::Reset_Viewer_State();
  read("CELL 8 8 8 90 90 90\nATOM A1 C 0.25 0.25 0.25\nATOM B1 N 0.5 0.25 0.25\nBOND A1 B1 2 2\n");
  ASSERT_EQ(st().bonds.size(), 1u);
  EXPECT_EQ(st().bonds[0].segments.size(), 1u);
}

TEST_F(ViewerBonds, BondRecordsWithoutBondsOrAtoms) {
  read(rutile + "BOND Ti1 O1 0.5 1.0\nBOND Ti1 O9 1.8 2.1\nCONN Ti Fe 1.8 2.1\n");
  ASSERT_EQ(st().bonds.size(), 1u) << "names that match no atom add no record";
  EXPECT_TRUE(st().bonds[0].segments.empty()) << "no pair in range: no segment";
  EXPECT_TRUE(st().bonds[0].halves.empty()) << "and nothing drawn";
  EXPECT_EQ(vw::Bond_Name_List().size(), 2u);
  const vw::Bond_Fields none = vw::Get_Bond(1);
  EXPECT_EQ(none.colour, (vw::Colour{1, 1, 1, 1})) << "no segment, no colour of its own";
  const vw::Bond_Fields beyond = vw::Get_Bond(2);
  EXPECT_EQ(trimmed(beyond.name1), "???");
  EXPECT_EQ(beyond.dmax, 2.0f);
  EXPECT_TRUE(beyond.is_conn);

  vw::Reset_Viewer_State();
  read(rutile + "BOND Ti1 O1 0.5 1.0 COLOR 0 1 0 1\nBOND Ti1 O1 1.8 2.1 COLOR 0 0 1 1\n");
  EXPECT_EQ(vw::Get_Bond(1).colour, (vw::Colour{0, 1, 0, 1})) << "no segment: the bond's own colour";
  EXPECT_EQ(vw::Get_Bond(2).colour, (vw::Colour{0, 0, 1, 1}));
  EXPECT_EQ(st().bonds[1].segments[0].colour2, (vw::Colour{0, 0, 1, 1}));
}

TEST_F(ViewerBonds, CompiledHalvesLieInTheBoxForTranslationsUpToTheUpperCell) {
  read(rutile + "CONN Ti O 1.8 2.1\n");
  const vw::Bond_Record& b = st().bonds.at(0);
  const vw::Scene_Cell& cell = *vw::scene().cell;
  const auto frac = [&](const vw::Vec3f& c) { return vw::Vec3f{c[0] / cell.a, c[1] / cell.b, c[2] / cell.c}; };
  // Independently: every column under every translation -3..3 with both ends in the box.
  int expected = 0;
  bool beyond_upper = false;
  for (const auto& e : b.segments[0].endpoints)
    for (int x = -3; x <= 3; ++x)
      for (int y = -3; y <= 3; ++y)
        for (int z = -3; z <= 3; ++z) {
          const vw::Vec3f p1 = {e[0] + x, e[1] + y, e[2] + z}, p2 = {e[3] + x, e[4] + y, e[5] + z};
          if (!vw::Inside_Box(p1) || !vw::Inside_Box(p2)) continue;
          ++expected;
          beyond_upper = beyond_upper || x > 1 || y > 1 || z > 1 || x < -1 || y < -1 || z < -1;
        }
  EXPECT_FALSE(beyond_upper) << "translations -1..1 hold every bond of the default box";
  ASSERT_EQ(static_cast<int>(b.halves.size()), 2 * expected);
  for (std::size_t i = 0; i < b.halves.size(); i += 2) {
    const vw::Bond_Half& first = b.halves[i];
    const vw::Bond_Half& second = b.halves[i + 1];
    EXPECT_TRUE(vw::Inside_Box(frac(first.start)));
    EXPECT_NEAR(first.spherical[0], 1.96f, 0.03f);
    EXPECT_EQ(first.spherical, second.spherical);
    // The second half starts at the middle: half the length along the bond.
    const vw::Vec3f d = {second.start[0] - first.start[0], second.start[1] - first.start[1],
                         second.start[2] - first.start[2]};
    EXPECT_NEAR(vw::Vector_Norm(d), first.spherical[0] / 2, 1e-4f);
  }
  // A smaller box: a bond leaving it is not drawn.
  vw::Set_Box_Limits(0, 1, 0, 1, 0, 1);
  vw::Draw_Scene();
  for (const vw::Bond_Half& h : b.halves) EXPECT_TRUE(vw::Inside_Box(frac(h.start)));
  EXPECT_LT(b.halves.size(), static_cast<std::size_t>(2 * expected));
  EXPECT_EQ(b.compilations, 2);

  vw::Set_Bonds_Hidden(true);
  EXPECT_TRUE(st().bond_master_entries.empty());
  vw::Set_Bonds_Hidden(false);
  EXPECT_EQ(st().bond_master_entries.size(), 1u);
}

TEST_F(ViewerBonds, CentreBondsLeaveOutTheOwnLabelAndLongMinima) {
  read(rutile + "BOND Ti1 Ti1 2.9 3.0\nBOND Ti1 O1 1.8 2.1\nBOND Ti1 O1 1.95 2.1\nBOND O1 Ti1 1.8 2.1\n");
  ASSERT_EQ(st().bonds.size(), 4u);
  EXPECT_EQ(vw::scene().max_conn_distance, 1.9f);
  bool found = false;
  const std::vector<vw::Bond_Segment> s = vw::Collect_Centre_Bonds("Ti1", found);
  EXPECT_TRUE(found);
  ASSERT_EQ(s.size(), 1u) << "only BOND Ti1 O1 1.8: Ti1-Ti1 and dmin 1.95 >= 1.9 are left out";
  EXPECT_EQ(s[0].endpoints.size(), 6 * vw::scene().atoms[0].positions.size());
  vw::Collect_Centre_Bonds("Zr1", found);
  EXPECT_FALSE(found);
}

// ---- Polyhedra

TEST_F(ViewerBonds, RutileOctahedraAroundBothTitaniumPositions) {
  read(rutile + "CONN Ti O 1.8 2.1\nPOLY Ti1 EDGE\n");
  ASSERT_EQ(st().polyhedra.size(), 1u);
  const vw::Polyhedra_Group& g = st().polyhedra[0];
  ASSERT_EQ(g.polyhedra.size(), 1u);
  const vw::Polyhedron& p = g.polyhedra[0];
  // One copy around each generated position of Ti1 (the two sites, the
  // origin's at the corners of the cell).
  ASSERT_EQ(p.centres.size(), vw::scene().atoms[0].positions.size());
  EXPECT_EQ(distinct_sites(p.centres), 2u);
  EXPECT_EQ(p.vertex_count, 6);
  for (std::size_t c = 0; c < p.centres.size(); ++c) {
    EXPECT_EQ(p.vertices[c].size(), 6u);
    EXPECT_EQ(p.hulls[c].triangles.size(), 8u);
    EXPECT_EQ(p.hulls[c].edges.size(), 12u);
  }
  EXPECT_EQ(p.colour, vw::scene().atoms[0].colour) << "the atom's colour without one of the line's";
  EXPECT_TRUE(p.draw_edges);
  EXPECT_EQ(st().polyhedra_master_entries.size(), 1u);
}

TEST_F(ViewerBonds, ALabelOfTwoHundredAtomsFindsEachVertexOnce) {
  // 200 titanium atoms of one label on a 5 x 5 x 8 grid, 10 A apart, each
  // with six oxygen atoms at 2 A.
  std::string text = "CELL 50 50 80 90 90 90\nSPACEG P 1\nBOX 0 1 0 1 0 1\n";
  char line[160];
  std::string oxygen;
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j)
      for (int k = 0; k < 8; ++k) {
        const float x = (i + 0.5f) / 5, y = (j + 0.5f) / 5, z = (k + 0.5f) / 8;
        std::snprintf(line, sizeof line, "ATOM Ti Ti %.5f %.5f %.5f\n", x, y, z);
        text += line;
        for (const auto& [dx, dy, dz] : std::vector<std::array<float, 3>>{
                 {0.04f, 0, 0}, {-0.04f, 0, 0}, {0, 0.04f, 0}, {0, -0.04f, 0}, {0, 0, 0.025f}, {0, 0, -0.025f}}) {
          std::snprintf(line, sizeof line, "ATOM O O %.5f %.5f %.5f\n", x + dx, y + dy, z + dz);
          oxygen += line;
        }
      }
  read(text + oxygen + "CONN Ti O 1.8 2.1\nPOLY Ti\n");
  ASSERT_EQ(vw::scene().atoms.size(), 1400u);
  ASSERT_EQ(st().polyhedra.size(), 1u);
  const vw::Polyhedra_Group& g = st().polyhedra[0];
  ASSERT_EQ(g.polyhedra.size(), 200u);
  for (const vw::Polyhedron& p : g.polyhedra) {
    ASSERT_EQ(p.vertex_count, 6);
    ASSERT_EQ(p.hulls[0].triangles.size(), 8u);
  }
  EXPECT_EQ(g.placements.size(), 200u) << "every centre once in the box 0..1";
}

TEST_F(ViewerBonds, SquarePlanarCentresPlacementsAndTheOrderOfVertices) {
  // A square-planar centre: added, drawing nothing.
  read("CELL 10 10 10 90 90 90\nATOM Pt1 Pt 0.5 0.5 0.5\nATOM Cl Cl 0.7 0.5 0.5\nATOM Cl Cl 0.3 0.5 0.5\n"
       "ATOM Cl Cl 0.5 0.7 0.5\nATOM Cl Cl 0.5 0.3 0.5\nCONN Pt Cl 1.8 2.1\nPOLY Pt1\n");
  ASSERT_EQ(st().polyhedra.size(), 1u);
  EXPECT_EQ(st().polyhedra[0].polyhedra[0].vertex_count, 4);
  EXPECT_TRUE(st().polyhedra[0].polyhedra[0].hulls[0].triangles.empty());
  EXPECT_EQ(trimmed(vw::Hull_State().message), "The Hull is coplanar.");

  // Placements in a box 0..1: a centre with a zero coordinate twice, another once.
  vw::Reset_Viewer_State();
  read("CELL 10 10 10 90 90 90\nBOX 0 1 0 1 0 1\nATOM Ti1 Ti 0 0.5 0.5\nATOM Ti2 Ti 0.5 0.5 0.5\n"
       "ATOM O O 0.2 0.5 0.5\nATOM O O 0.7 0.5 0.5\nBOND Ti1 O 1.8 2.1\nBOND Ti2 O 1.8 2.1\nPOLY Ti1\nPOLY Ti2\n");
  ASSERT_EQ(st().polyhedra.size(), 2u);
  EXPECT_EQ(st().polyhedra[0].placements.size(), 2u);
  EXPECT_EQ(st().polyhedra[1].placements.size(), 1u);
  EXPECT_NEAR(st().polyhedra[0].placements[1].translation[0] - st().polyhedra[0].placements[0].translation[0], 10.0f,
              1e-4f);

  // A BOND line's vertices before a CONN line's, whatever the order of the lines.
  vw::Reset_Viewer_State();
  read("CELL 10 10 10 90 90 90\nATOM Ti1 Ti 0.5 0.5 0.5\nATOM N1 N 0.7 0.5 0.5\nATOM O1 O 0.5 0.5 0.7\n"
       "CONN Ti N 1.8 2.1\nBOND Ti1 O1 1.8 2.1\nPOLY Ti1\n");
  ASSERT_EQ(st().polyhedra.size(), 1u);
  const auto& v = st().polyhedra[0].polyhedra[0].vertices[0];
  ASSERT_EQ(v.size(), 2u);
  EXPECT_TRUE(near3(v[0], {0.5f, 0.5f, 0.7f})) << "O1 of the BOND line";
  EXPECT_TRUE(near3(v[1], {0.7f, 0.5f, 0.5f}));

  // No atom of the label, or no bond from it: no group.
  vw::Reset_Viewer_State();
  read("CELL 10 10 10 90 90 90\nATOM Ti1 Ti 0.5 0.5 0.5\nPOLY Ti1\nPOLY Zr1\n");
  EXPECT_TRUE(st().polyhedra.empty());
}

}  // namespace
