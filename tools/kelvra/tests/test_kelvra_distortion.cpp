// The distortion report of coordination polyhedra, on polyhedra of anions
// built by hand in a cubic cell of 10 angstrom.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kelvra.h"
#include "kelvra_testing.h"
#include "tlvr_bond_valence.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_fortran_io.h"
#include "tool_tests.h"

namespace kelvra {
namespace {

namespace bv = tlvr::bond_valence;
using testing::Slot;
using testing::set_neighbours;
using tool_tests::has_line;
using Vec3f = tlvr::math_3d::Vec3f;

// Places ions around a cation by hand and checks the text that Polyhedra_Distortion writes about
// them. The fixture prepares the cell and the group, and report() fills the global neighbour table
// and the bond-valence configuration from one list of ions, then returns what reached the unit and
// keeps what reached the console. Table and configuration share the atom numbers, counted from 1,
// so an ion and its slot have to be added in step. The tests differ in their directions and in the
// cations added around the centre.
constexpr int unit = 72;
// In angstrom. Coordinates are fractions of this edge, so a distance of 2.0 is a shift of 0.2.
constexpr float cell_length = 10.0f;

// The sign of the charge decides which neighbours belong to a polyhedron; x is in fractions of the
// cell.
struct Ion {
  std::string symbol;
  float charge = 0.0f;
  Vec3f x{};
};

class Distortion : public testing::Kelvra_Test {
 protected:
  // The base SetUp has to be called by hand, since this override replaces it; it clears the run
  // state, the error states and the neighbour table. P 1 has the identity alone, which fits the
  // operator number 1 that each Slot has by default.
  void SetUp() override {
    testing::Kelvra_Test::SetUp();
    tlvr::crystal_metrics::set_crystal_cell({cell_length, cell_length, cell_length}, {90.0f, 90.0f, 90.0f}, cell);
    tlvr::crystallographic_symmetry::set_spacegroup("P 1", group);
  }

  // A cation at the centre of the cell and anions at `distance` in the
  // directions given; the neighbour table lists the anions around the cation
  // (and, with `cations_around`, that many further cations too).
  std::string report(const std::vector<Vec3f>& directions, float distance, int cations_around = 0) {
    // The cation comes first and so is atom 1, whose neighbours go into table[0].
    std::vector<Ion> ions = {{"Fe", 3.0f, {0.5f, 0.5f, 0.5f}}};
    std::vector<Slot> slots;
    for (const Vec3f& d : directions) {
      const float n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      Vec3f x{};
      // Dividing by the length n lets a test give directions of any length except zero. For {1, 0,
      // 0} at 2.0 the x is 0.5 + 1 * 2.0 / 10 = 0.7, which is 7.0 in Cartesian coordinates, as the
      // first test expects.
      for (std::size_t c = 0; c < 3; ++c) x[c] = 0.5f + d[c] / n * distance / cell_length;
      ions.push_back({"O", -2.0f, x});
      // After the push the size is the number of the ion just added, counted from 1: the first
      // anion is atom 2 and gets the label O2.
      slots.push_back({static_cast<int>(ions.size()), distance});
    }
    for (int k = 0; k < cations_around; ++k) {
      // These carry the charge of the centre, so they are listed as neighbours but are no
      // vertices. Their listed distance is 2.0 whatever their place.
      ions.push_back({"Fe", 3.0f, {0.5f + 0.2f * static_cast<float>(k + 1), 0.5f, 0.5f}});
      slots.push_back({static_cast<int>(ions.size()), 2.0f});
    }
    // Rows that are not filled below stay empty, so a single atom has a polyhedron to report.
    std::vector<std::vector<Slot>> table(ions.size());
    table[0] = slots;
    // An atom with two neighbours is passed over.
    if (ions.size() > 1) table[1] = {{1, distance}, {1, distance}};
    // Polyhedra_Distortion is not given the table as an argument, so the global one must be in
    // place before it is called.
    set_neighbours(table);

    tlvr::atom_lists::Structure_Atom_List_Type list;
    // One place more than there are ions; the last is filled with the test ion further down.
    tlvr::atom_lists::Allocate_Atom_List(static_cast<int>(ions.size()) + 1, list);
    for (std::size_t k = 0; k < ions.size(); ++k) {
      list.atom[k].label = ions[k].symbol + std::to_string(k + 1);
      list.atom[k].chem_symbol = ions[k].symbol;
      list.atom[k].charge = ions[k].charge;
      list.atom[k].x = ions[k].x;
      list.atom[k].mult = 1;
      list.atom[k].occ = 1.0f;
    }
    // The test ion of a map run: in the configuration, not in the table.
    list.atom.back().label = "LI+1";
    list.atom.back().chem_symbol = "LI";
    list.atom.back().charge = 1.0f;
    list.atom.back().mult = 1;
    list.atom.back().occ = 1.0f;
    bv::Bond_Valence_Config_Type config;
    bv::New_Bond_Valence_Config(list, config);
    // The atoms, with their charges, have to be in the configuration before the species are
    // collected from it.
    config.atom = list.atom;
    bv::Collect_Species(config, std::nullopt, 30.0f);
    // A failure to set up the species shows here, with its text, rather than as missing lines in
    // the report.
    EXPECT_FALSE(bv::err_bond_valence) << bv::err_bond_valence_text;

    // Both redirections last until the end of this function, so their text has to be taken before
    // it returns.
    tlvr::fortran_io::Unit_Redirect out(unit);
    tlvr::fortran_io::Unit_Redirect console(console_unit);
    Polyhedra_Distortion(config, group, cell, unit);
    console_text = console.output();
    return out.output();
  }

  // The search goes on one character after each match, so overlapping matches count too: "aa" is
  // found twice in "aaa".
  static int count_of(const std::string& text, const std::string& piece) {
    int n = 0;
    for (std::size_t p = text.find(piece); p != std::string::npos; p = text.find(piece, p + 1)) ++n;
    return n;
  }

  tlvr::crystal_metrics::Cell_Type cell;
  tlvr::crystallographic_symmetry::Group_Symmetry_Type group;
  // Filled by report(), so a test may read it only after that call.
  std::string console_text;
};

// An octahedron with its vertices at r = 2.0 has the volume 4/3 * r^3 = 10.667. The ideal
// polyhedron has the same volume, hence a discrepancy of 0, and the centroid falls on the cation
// at 0.5, hence no eccentricity.
TEST_F(Distortion, ARegularOctahedronIsUndistorted) {
  const std::string text = report({{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}, 2.0f);
  const std::string header =
      "\n  -----------------------------------------------\n"
      "  ---- Distortion for Coordination Polyhedra ----\n"
      "  -----------------------------------------------\n \n";
  EXPECT_EQ(text.substr(0, header.size()), header);
  EXPECT_EQ(count_of(text, " Central Atom (Fract. & Cartesian Coord.): "), 1);
  EXPECT_TRUE(has_line(text, " Central Atom (Fract. & Cartesian Coord.): Fe1         0.5000    0.5000    0.5000"
                             "         5.0000    5.0000    5.0000"));
  EXPECT_TRUE(has_line(text, " Atoms around for which distances are calculated:   6"));
  EXPECT_TRUE(has_line(text, "   O2      0.7000  0.5000  0.5000    x,y,z                 0.0000   0.0000   0.0000"
                             "        0.7000  0.5000  0.5000       7.0000  5.0000  5.0000         2.0000"));
  for (const std::string line : {" Coordination number:   6", " Polyhedron volume:   10.667",
                                 " Distance of the central atom to Centroid:      0.000",
                                 " Linear eccentricity:      0.000", " Linear  asphericity:      0.000",
                                 " Linear   sphericity:      1.000", " Volume of  coordination Polyhedron:     10.667",
                                 " Volume of the idealized Polyhedron:     10.667",
                                 " Volume   discrepancy factor (v%)  :      0.000", " Volume eccentricity:      0.000",
                                 " Volume  asphericity:      0.000", " Volume   sphericity:      1.000",
                                 " Centroid   coordinates:     0.5000    0.5000    0.5000"})
    EXPECT_TRUE(has_line(text, line)) << line;
  // Only the start of the average is compared, which leaves its further digits free.
  EXPECT_NE(text.find(" Average distance from Centroid:  2.0"), std::string::npos);
}

// Two anions and two cations give four neighbours in the heading but two rows and a coordination
// number of 2. Two points enclose no volume and are fewer than the three a centroid needs, so the
// message goes to the report and to the console and no centroid line follows.
TEST_F(Distortion, NeighboursOfTheCentralSignDoNotCount) {
  const std::string text = report({{1, 0, 0}, {-1, 0, 0}}, 2.0f, 2);
  EXPECT_TRUE(has_line(text, " Atoms around for which distances are calculated:   4"));
  EXPECT_EQ(count_of(text, "    x,y,z   "), 2);
  EXPECT_TRUE(has_line(text, " Coordination number:   2"));
  EXPECT_TRUE(has_line(text, " Polyhedron volume:    0.000"));
  const std::string message = "         =>Centroid calculation needs 3 vertices as minimum";
  EXPECT_TRUE(has_line(text, message));
  EXPECT_TRUE(has_line(console_text, message));
  EXPECT_EQ(text.find(" Centroid   coordinates:"), std::string::npos);
}

TEST_F(Distortion, ThirteenVerticesAreTheirOwnIdealPolyhedron) {
  // The twelve vertices of an icosahedron and one more on the same sphere.
  const float g = 1.618034f;
  // The loops run 2 * 2 times and add three directions each, the cyclic orders of (0, s, t), which
  // makes twelve. report() scales every direction to the same distance, so the thirteenth lands on
  // the sphere of the others although its own length differs.
  std::vector<Vec3f> directions;
  for (float s : {-1.0f, 1.0f})
    for (float t : {-g, g}) {
      directions.push_back({0, s, t});
      directions.push_back({s, t, 0});
      directions.push_back({t, 0, s});
    }
  directions.push_back({0.3f, 0.2f, 1.0f});
  const std::string text = report(directions, 2.0f);
  EXPECT_TRUE(has_line(text, " Coordination number:  13"));
  // Returns the ten characters after the heading, the width of the printed number, so the two
  // volumes are compared as text, to the last printed digit.
  const auto value_of = [&](const std::string& head) {
    const std::size_t p = text.find(head);
    return p == std::string::npos ? std::string("missing") : text.substr(p + head.size(), 10);
  };
  EXPECT_EQ(value_of(" Volume of the idealized Polyhedron: "), value_of(" Volume of  coordination Polyhedron: "));
  EXPECT_TRUE(has_line(text, " Volume   discrepancy factor (v%)  :      0.000"));
}

}  // namespace
}  // namespace kelvra
