// Bond-valence-energy landscapes and bond-valence-sum maps: values against an
// independent double-precision evaluation, the map files against golden
// files, the viewer grids read back, and the failures that write nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "bond_valence_testing.h"
#include "crystal_cells.h"
#include "little_endian_words.h"
#include "space_groups.h"
#include "tlvr_atom_lists.h"
#include "tlvr_bond_valence.h"
#include "tlvr_bond_valence_tables.h"

namespace {

using namespace tlvr::bond_valence;
using namespace tlvr::bond_valence::testing;
namespace al = tlvr::atom_lists;
namespace bvt = tlvr::bond_valence_tables;
namespace cm = tlvr::crystal_metrics;
namespace cs = tlvr::crystallographic_symmetry;
namespace fs = std::filesystem;
using tlvr::test_support::group_of;
using tlvr::test_support::int_at;
using tlvr::test_support::real_at;

const std::string data_dir = TLVR_TEST_DATA_DIR;

// One atom of a structure as a test writes it.
struct Ion {
  std::string label;
  std::string element;
  float charge;
  al::Vec3f x;
  float occ = 1.0f;
  float biso = 0.5f;
};

// A structure with its configuration prepared for both maps.
struct Structure {
  cm::Cell_Type cell;
  cs::Group_Symmetry_Type group;
  Bond_Valence_Config_Type config;
};

Structure structure(const cm::Cell_Type& cell, const char* symbol, const std::vector<Ion>& ions) {
  Structure s{cell, group_of(symbol), {}};
  std::vector<Atom_Spec> specs;
  for (const Ion& ion : ions) specs.push_back({ion.label, ion.element, ion.charge, 1, ion.occ});
  al::Structure_Atom_List_Type list = atom_list_of(specs);
  for (std::size_t k = 0; k < ions.size(); ++k) {
    list.atom[k].scatterer_symbol = ions[k].element;
    list.atom[k].x = ions[k].x;
    list.atom[k].biso = ions[k].biso;
    list.atom[k].mult = cs::get_multip_pos(ions[k].x, s.group);
  }
  s.config = config_of(list);
  Collect_Species(s.config);
  EXPECT_FALSE(err_bond_valence) << err_bond_valence_text;
  return s;
}

// Li2O, antifluorite: O on the face-centred lattice, Li at (1/4, 1/4, 1/4).
Structure lithium_oxide() {
  return structure(crystal_cells::make_cell({4.61f, 4.61f, 4.61f}, {90, 90, 90}), "F m -3 m",
                   {{"Li1", "Li", 1.0f, {0.25f, 0.25f, 0.25f}}, {"O1", "O", -2.0f, {0, 0, 0}}});
}

// A tetragonal fixture of ours with a like ion (Mg) beside the mobile Li and
// a half-occupied oxygen site.
Structure fixture() {
  return structure(crystal_cells::make_cell({4.0f, 4.0f, 5.0f}, {90, 90, 90}), "P 4/m m m",
                   {{"Mg1", "Mg", 2.0f, {0, 0, 0}},
                    {"O1", "O", -2.0f, {0.5f, 0, 0}},
                    {"O2_apical_long_label", "O", -2.0f, {0, 0, 0.5f}, 0.5f, 1.25f},
                    {"Li1", "Li", 1.0f, {0.5f, 0.5f, 0.5f}, 1.0f, 0.8f}});
}

// The framework of the fixture's cell without Li, written out by hand.
struct Framework_Ion {
  const char* species;
  double q, occ;
  double x, y, z;
};
const std::vector<Framework_Ion> fixture_framework = {
    {"MG+2", 2, 1, 0, 0, 0}, {"O-2 ", -2, 1, 0.5, 0, 0}, {"O-2 ", -2, 1, 0, 0.5, 0}, {"O-2 ", -2, 0.5, 0, 0, 0.5}};

int species_number(const Bond_Valence_Config_Type& config, const std::string& symbol) {
  for (int s = 1; s <= config.num_species; ++s)
    if (config.species[static_cast<std::size_t>(s - 1)] == symbol) return s;
  ADD_FAILURE() << symbol;
  return 1;
}

int quantum_number(const std::string& symbol) {
  bvt::fill_ion_table();
  return bvt::ion_table[static_cast<std::size_t>(bvt::ion_row_of(symbol) - 1)].principal_quantum_number;
}

// The energy and the sum at a fractional point of the orthogonal fixture, in
// double precision over every translation of a generous box; also the sum of
// the magnitudes of the terms, the scale of rounding.
struct Reference {
  double energy = 0, energy_scale = 0, bvs = 0, repulsion = 0;
};

Reference reference_at(const Structure& s, double gx, double gy, double gz, double drmax) {
  const Bond_Valence_Config_Type& c = s.config;
  const int p = species_number(c, "LI+1");
  const double rp = c.radius[static_cast<std::size_t>(p - 1)];
  const double np = quantum_number("LI+1");
  const double a = s.cell.Lengths[0], b = s.cell.Lengths[1], cc = s.cell.Lengths[2];
  Reference r;
  double coulomb = 0, morse = 0;
  for (const Framework_Ion& ion : fixture_framework) {
    const int m = species_number(c, ion.species);
    const double rm = c.radius[static_cast<std::size_t>(m - 1)];
    const double rho = 0.74 * (rp + rm);
    for (int tx = -3; tx <= 3; ++tx)
      for (int ty = -3; ty <= 3; ++ty)
        for (int tz = -3; tz <= 3; ++tz) {
          const double dx = (ion.x + tx - gx) * a, dy = (ion.y + ty - gy) * b, dz = (ion.z + tz - gz) * cc;
          const double d = std::max(std::sqrt(dx * dx + dy * dy + dz * dz), 1e-4);
          if (d > drmax) continue;
          if (ion.q > 0) {
            const double cn = ion.occ * 1.0 * ion.q / std::sqrt(np * quantum_number(ion.species));
            const double e = 14.39964485 * cn * (std::erfc(d / rho) / d - std::erfc(drmax / rho) / drmax);
            coulomb += e;
            r.energy_scale += std::fabs(e);
            r.repulsion += std::pow(0.99 * (rp + rm) / d, 18);
          } else {
            const double e0 = std::exp(bvel_alpha(p, m) * (bvel_rmin(p, m) - d)) - 1.0;
            const double e = bvel_d0(p, m) * ion.occ * (e0 * e0 - 1.0);
            morse += e;
            r.energy_scale += std::fabs(e);
            r.bvs += ion.occ * std::exp((bv_d0(p, m) - d) / bv_b(p, m));
          }
        }
  }
  r.energy = morse + coulomb;
  return r;
}

std::string file_bytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> file_lines(const std::string& name) {
  std::ifstream in(name);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// A viewer grid read back by the exporter's layout: four words, the title
// line of 80 bytes, seven words (kind, 0, 1, 3 and the extents), the point
// count, the six cell parameters, then the values.
struct Viewer_Grid {
  std::string title;
  int n[3] = {0, 0, 0};
  float cell[6] = {};
  std::vector<float> values;
};

Viewer_Grid read_viewer_grid(const std::string& name) {
  const std::string b = file_bytes(name);
  Viewer_Grid g;
  if (b.size() < 152) {
    ADD_FAILURE() << name << " holds " << b.size() << " bytes";
    return g;
  }
  g.title = b.substr(16, 79);
  for (int k = 0; k < 3; ++k) g.n[k] = int_at(b, 112 + 4 * static_cast<std::size_t>(k));
  for (int k = 0; k < 6; ++k) g.cell[k] = real_at(b, 128 + 4 * static_cast<std::size_t>(k));
  const int count = int_at(b, 124);
  EXPECT_EQ(b.size(), 152u + 4u * static_cast<std::size_t>(count));
  for (int k = 0; k < count && 152 + 4 * static_cast<std::size_t>(k) + 4 <= b.size(); ++k)
    g.values.push_back(real_at(b, 152 + 4 * static_cast<std::size_t>(k)));
  return g;
}

// The values of the DENSITY_MAP block of a map file.
std::vector<float> density_values(const std::vector<std::string>& lines) {
  std::vector<float> v;
  bool in_block = false;
  for (const std::string& l : lines) {
    if (in_block)
      for (std::size_t at = 0; at + 14 <= l.size() || at < l.size(); at += 14) v.push_back(std::stof(l.substr(at, 14)));
    if (l == "DENSITY_MAP") in_block = true;
  }
  return v;
}

class BondValenceMaps : public Bond_Valence_Test {
 protected:
  void SetUp() override {
    Bond_Valence_Test::SetUp();
    dir_ = fs::path(::testing::TempDir()) / ("bv_maps_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    Bond_Valence_Test::TearDown();
  }
  std::string code(const char* stem) const { return (dir_ / stem).string(); }
  // Both parameter selections for the structure's species.
  static void select_parameters(const Structure& s) {
    Set_Species_BV_Params(s.config);
    ASSERT_FALSE(err_bond_valence) << err_bond_valence_text;
    Set_Species_BVEL_Params(s.config);
    ASSERT_FALSE(err_bond_valence) << err_bond_valence_text;
  }
  fs::path dir_;
};

TEST_F(BondValenceMaps, FixtureAgreesWithAnIndependentEvaluation) {
  const Structure s = fixture();
  select_parameters(s);
  const float drmax = 5.3f;
  BVEL_Map_Grid(s.config, s.group, s.cell, code("fx"), 4, 4, 4, "LI+1", drmax, 0.5f, nullptr, nullptr, nullptr, true);
  ASSERT_FALSE(err_bond_valence) << err_bond_valence_text;
  const Viewer_Grid energy = read_viewer_grid(code("fx") + "_bvel.pgrid");
  const std::vector<float> energy_listed = density_values(file_lines(code("fx") + ".map"));
  BVS_Map_Grid(s.config, s.group, s.cell, code("fx"), 4, 4, 4, "LI+1", drmax);
  ASSERT_FALSE(err_bond_valence) << err_bond_valence_text;
  const Viewer_Grid sums = read_viewer_grid(code("fx") + "_bvs.pgrid");
  const std::vector<float> sums_listed = density_values(file_lines(code("fx") + ".map"));

  EXPECT_EQ(energy.title, "Bond Valence Energy Landscape" + std::string(50, ' '));
  EXPECT_EQ(sums.title, "Bond Valence Map" + std::string(63, ' '));
  for (const Viewer_Grid* g : {&energy, &sums}) {
    EXPECT_EQ(g->n[0], 4);
    EXPECT_EQ(g->n[2], 4);
    EXPECT_FLOAT_EQ(g->cell[2], 5.0f);
    ASSERT_EQ(g->values.size(), 64u);
  }
  ASSERT_EQ(energy_listed.size(), 64u);
  ASSERT_EQ(sums_listed.size(), 64u);
  std::size_t index = 0;
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i, ++index) {
        SCOPED_TRACE("point " + std::to_string(i) + " " + std::to_string(j) + " " + std::to_string(k));
        const Reference r = reference_at(s, i / 4.0, j / 4.0, k / 4.0, drmax);
        EXPECT_NEAR(energy.values[index], r.energy, 1e-4 * std::fabs(r.energy) + 1e-6 * r.energy_scale);
        EXPECT_NEAR(sums.values[index], r.bvs, 1e-4 * r.bvs + 1e-7);
        // The map files list the same values to five significant digits.
        EXPECT_NEAR(energy_listed[index], energy.values[index], 1e-4 * std::fabs(energy.values[index]));
        EXPECT_NEAR(sums_listed[index], sums.values[index], 1e-4 * sums.values[index] + 1e-9);
      }
  // The sum map is symmetric under the fourfold axis through the origin.
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(sums.values[static_cast<std::size_t>(i + 4 * j + 16 * k)],
                    sums.values[static_cast<std::size_t>((4 - j) % 4 + 4 * i + 16 * k)], 1e-5f);
}

TEST_F(BondValenceMaps, MapFilesMatchTheirGoldenFiles) {
  const Structure s = fixture();
  select_parameters(s);
  struct Case {
    const char* golden;
    bool energy;
    std::optional<float> delta;
    std::optional<bool> density_block;
  };
  const Case cases[] = {
      {"fixture_bvel.map", true, 0.5f, true},
      {"fixture_bvel_points.map", true, std::nullopt, false},
      {"fixture_bvs.map", false, std::nullopt, std::nullopt},
      {"fixture_bvs_delta.map", false, 0.3f, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    float volume = -1, emin = 0;
    int npix = -1;
    if (c.energy)
      BVEL_Map_Grid(s.config, s.group, s.cell, code("fx"), 4, 4, 4, "LI+1", 5.3f, c.delta, &volume, &emin, &npix,
                    c.density_block);
    else
      BVS_Map_Grid(s.config, s.group, s.cell, code("fx"), 4, 4, 4, "LI+1", 5.3f, c.delta, &volume);
    ASSERT_FALSE(err_bond_valence) << err_bond_valence_text;
    const std::vector<std::string> got = file_lines(code("fx") + ".map");
    const std::vector<std::string> want = file_lines(data_dir + "/" + c.golden);
    ASSERT_FALSE(want.empty());
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t n = 0; n < want.size(); ++n) EXPECT_EQ(got[n], want[n]) << "line " << n + 1;
  }
}

// With its own sites taken out, Li in Li2O feels the oxygens alone: each Li
// site is a minimum of the landscape, the eight of them alike, while the
// octahedral voids, six oxygens at a/2, lie lower still.
TEST_F(BondValenceMaps, EnergyLandscapeOfLithiumOxide) {
  const Structure s = lithium_oxide();
  select_parameters(s);
  float volume = 0, emin = 0;
  int npix = 0;
  BVEL_Map_Grid(s.config, s.group, s.cell, code("li2o"), 20, 20, 20, "li+1", 6.0f, 1.0e-3f, &volume, &emin, &npix);
  ASSERT_FALSE(err_bond_valence) << err_bond_valence_text;
  EXPECT_FALSE(fs::exists(code("li2o") + ".map"));  // only with density_block
  const Viewer_Grid g = read_viewer_grid(code("li2o") + "_bvel.pgrid");
  ASSERT_EQ(g.values.size(), 8000u);
  const auto at = [&](int i, int j, int k) {
    return g.values[static_cast<std::size_t>((i + 20) % 20 + 20 * ((j + 20) % 20) + 400 * ((k + 20) % 20))];
  };
  const float site = at(5, 5, 5);
  for (int n = 0; n < 8; ++n) {
    const int i = n & 1 ? 15 : 5, j = n & 2 ? 15 : 5, k = n & 4 ? 15 : 5;
    EXPECT_NEAR(at(i, j, k), site, 1e-5f) << n;
    for (int di = -1; di <= 1; ++di)
      for (int dj = -1; dj <= 1; ++dj)
        for (int dk = -1; dk <= 1; ++dk)
          if (di || dj || dk) {
            EXPECT_GT(at(i + di, j + dj, k + dk), at(i, j, k) + 0.1f);
          }
  }
  EXPECT_NEAR(site, -6.4973f, 1e-3f);
  // The minimum is at the four octahedral voids (1/2, 1/2, 1/2), (1/2, 0, 0), ...
  EXPECT_NEAR(emin, -6.8063f, 1e-3f);
  for (const auto [i, j, k] : {std::array{10, 10, 10}, std::array{10, 0, 0}, std::array{0, 10, 0}, std::array{0, 0, 10}})
    EXPECT_NEAR(at(i, j, k), emin, 1e-5f);
  EXPECT_EQ(npix, 4);
  EXPECT_NEAR(volume, 4 * std::pow(4.61 / 20, 3), 1e-5);
}

TEST_F(BondValenceMaps, SumMapOfLithiumOxide) {
  const Structure s = lithium_oxide();
  select_parameters(s);
  BVS_Map_Grid(s.config, s.group, s.cell, code("li2o"), 40, 20, 20, "LI+1", 6.0f);
  ASSERT_FALSE(err_bond_valence) << err_bond_valence_text;
  const Viewer_Grid g = read_viewer_grid(code("li2o") + "_bvs.pgrid");
  ASSERT_EQ(g.values.size(), 16000u);
  const float at_site = g.values[10 + 40 * 5 + 800 * 5];
  EXPECT_NEAR(at_site, 1.0f, 0.15f);
  // The four nearest oxygens alone give 4 exp((r0 - d)/b), d = a sqrt(3)/4.
  const int p = species_number(s.config, "LI+1"), m = species_number(s.config, "O-2 ");
  const double nearest = 4 * std::exp((bv_d0(p, m) - 4.61 * std::sqrt(3.0) / 4) / bv_b(p, m));
  EXPECT_NEAR(nearest, 0.955, 0.002);
  EXPECT_GT(at_site, nearest);

  // The favourable positions: at most ndimx of them, by increasing
  // deviation from the valence 1, each within 0.15 of it, each valence that
  // of the map at its point. Points of such valences lie all around the
  // oxygens, so the list fills before the scan reaches the upper Li layer;
  // the four Li sites of the layer z = 1/4 each hold one.
  const std::vector<std::string> lines = file_lines(code("li2o") + ".map");
  struct Listed {
    al::Vec3f x;
    float valence;
  };
  std::vector<Listed> found;
  for (const std::string& l : lines)
    if (l.rfind("#", 0) == 0)
      found.push_back({{std::stof(l.substr(18, 10)), std::stof(l.substr(28, 10)), std::stof(l.substr(38, 10))},
                       std::stof(l.substr(60, 8))});
  ASSERT_EQ(found.size(), 40u);
  for (std::size_t n = 0; n < found.size(); ++n) {
    const Listed& c = found[n];
    EXPECT_LT(std::fabs(c.valence - 1.0f), 0.15f);
    if (n > 0) {
      EXPECT_GE(std::fabs(c.valence - 1.0f) + 1e-3f, std::fabs(found[n - 1].valence - 1.0f));
    }
    const auto i = std::lround(c.x[0] * 40), j = std::lround(c.x[1] * 20), k = std::lround(c.x[2] * 20);
    EXPECT_NEAR(g.values[static_cast<std::size_t>(i + 40 * j + 800 * k)], c.valence, 5e-4f);
  }
  for (int site = 0; site < 4; ++site) {
    const al::Vec3f li = {site & 1 ? 0.75f : 0.25f, site & 2 ? 0.75f : 0.25f, 0.25f};
    int near = 0;
    for (const Listed& c : found) {
      double d2 = 0;
      for (std::size_t l = 0; l < 3; ++l) d2 += std::pow((c.x[l] - li[l]) * 4.61, 2);
      if (std::sqrt(d2) < 0.3) ++near;
    }
    EXPECT_EQ(near, 1) << "site " << site;
  }
}

TEST_F(BondValenceMaps, OneGridPointAndDistantCounterIons) {
  const Structure s = lithium_oxide();
  select_parameters(s);
  BVEL_Map_Grid(s.config, s.group, s.cell, code("one"), 1, 1, 1, "LI+1", 6.0f, std::nullopt, nullptr, nullptr, nullptr,
                true);
  ASSERT_FALSE(err_bond_valence) << err_bond_valence_text;
  const std::vector<std::string> lines = file_lines(code("one") + ".map");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "GRID      1     1     1     0     0     0     0     0     0"),
            lines.end());
  EXPECT_EQ(read_viewer_grid(code("one") + "_bvel.pgrid").values.size(), 1u);

  // On a 2 x 2 x 2 grid the points off the oxygens lie 2.305 A from every
  // oxygen: with a cut-off of 2.3 A nothing reaches them.
  BVEL_Map_Grid(s.config, s.group, s.cell, code("two"), 2, 2, 2, "LI+1", 2.3f);
  const Viewer_Grid energy = read_viewer_grid(code("two") + "_bvel.pgrid");
  BVS_Map_Grid(s.config, s.group, s.cell, code("two"), 2, 2, 2, "LI+1", 2.3f);
  const Viewer_Grid sums = read_viewer_grid(code("two") + "_bvs.pgrid");
  ASSERT_FALSE(err_bond_valence) << err_bond_valence_text;
  ASSERT_EQ(energy.values.size(), 8u);
  ASSERT_EQ(sums.values.size(), 8u);
  for (std::size_t n = 0; n < 8; ++n) {
    const std::size_t i = n & 1, j = (n >> 1) & 1, k = (n >> 2) & 1;
    const bool on_oxygen = (i + j + k) % 2 == 0;  // the face-centred lattice
    EXPECT_EQ(energy.values[n] == 0.0f, !on_oxygen) << n;
    EXPECT_EQ(sums.values[n] == 0.0f, !on_oxygen) << n;
  }
}

// At the origin of a P 1 cell of 8 A: an oxide ion at exactly 2 A, a Mg2+
// at exactly 3 A. The cut-off counts an image at its own distance, and the
// shifted Coulomb term of an ion at the cut-off is zero.
TEST_F(BondValenceMaps, CutOffIsInclusiveAndTheCoulombTermVanishesThere) {
  const Structure s = structure(crystal_cells::make_cell({8, 8, 8}, {90, 90, 90}), "P 1",
                                {{"Li1", "Li", 1.0f, {0.5f, 0.5f, 0.5f}},
                                 {"O1", "O", -2.0f, {0.25f, 0, 0}},
                                 {"Mg1", "Mg", 2.0f, {0, 0.375f, 0}}});
  select_parameters(s);
  const int p = species_number(s.config, "LI+1"), m = species_number(s.config, "O-2 ");
  const double e = std::exp(bvel_alpha(p, m) * (bvel_rmin(p, m) - 2.0)) - 1.0;
  const double morse = bvel_d0(p, m) * (e * e - 1.0);
  struct Case {
    float drmax;
    double energy;
  };
  for (const Case c : {Case{1.999f, 0.0}, Case{2.0f, morse}, Case{2.999f, morse}, Case{3.0f, morse}}) {
    SCOPED_TRACE(c.drmax);
    BVEL_Map_Grid(s.config, s.group, s.cell, code("cut"), 1, 1, 1, "LI+1", c.drmax);
    ASSERT_FALSE(err_bond_valence) << err_bond_valence_text;
    const Viewer_Grid g = read_viewer_grid(code("cut") + "_bvel.pgrid");
    ASSERT_EQ(g.values.size(), 1u);
    if (c.energy == 0.0)
      EXPECT_EQ(g.values[0], 0.0f);
    else
      EXPECT_NEAR(g.values[0], c.energy, 1e-5 * std::fabs(c.energy)) << "Coulomb " << g.values[0] - c.energy;
  }
  // Beyond the Mg ion's distance its screened term is positive again.
  BVEL_Map_Grid(s.config, s.group, s.cell, code("cut"), 1, 1, 1, "LI+1", 3.5f);
  EXPECT_GT(read_viewer_grid(code("cut") + "_bvel.pgrid").values.at(0), morse + 1e-6);
}

TEST_F(BondValenceMaps, RepulsionClosesPointsNearLikeIons) {
  // Li+ moving along a from a Mg2+ at the origin, an oxide ion 2 A beyond
  // the line; with a wide delta only the repulsion closes a point.
  const Structure s = structure(crystal_cells::make_cell({20, 20, 20}, {90, 90, 90}), "P 1",
                                {{"Mg1", "Mg", 2.0f, {0, 0, 0}},
                                 {"O1", "O", -2.0f, {0.1f, 0.1f, 0}},
                                 {"Li1", "Li", 1.0f, {0.5f, 0.5f, 0.5f}}});
  select_parameters(s);
  BVS_Map_Grid(s.config, s.group, s.cell, code("rep"), 40, 1, 1, "LI+1", 12.0f, 100.0f);
  ASSERT_FALSE(err_bond_valence) << err_bond_valence_text;
  const Viewer_Grid g = read_viewer_grid(code("rep") + "_bvs.pgrid");
  ASSERT_EQ(g.values.size(), 40u);
  const double radii = s.config.radius[static_cast<std::size_t>(species_number(s.config, "LI+1") - 1)] +
                       s.config.radius[static_cast<std::size_t>(species_number(s.config, "MG+2") - 1)];
  const double limit = 0.99 * std::pow(10.0, 1.0 / 9.0) * radii;  // about 1.279 (R_p + R_m)
  EXPECT_NEAR(limit / radii, 1.279, 5e-4);
  int closed = 0;
  for (int i = 0; i < 40; ++i) {
    const double d = std::min(i, 40 - i) * 0.5;
    if (std::fabs(d - limit) < 0.02) continue;
    EXPECT_EQ(g.values[static_cast<std::size_t>(i)] == 0.0f, d < limit) << "d = " << d;
    closed += d < limit;
  }
  EXPECT_GT(closed, 2);
}

TEST_F(BondValenceMaps, BothMapsShareTheMapFileName) {
  const Structure s = fixture();
  select_parameters(s);
  BVEL_Map_Grid(s.config, s.group, s.cell, code("x"), 2, 2, 2, "LI+1", 4.0f, std::nullopt, nullptr, nullptr, nullptr,
                true);
  BVS_Map_Grid(s.config, s.group, s.cell, code("x"), 2, 2, 2, "LI+1", 4.0f);
  ASSERT_FALSE(err_bond_valence) << err_bond_valence_text;
  EXPECT_EQ(file_lines(code("x") + ".map").at(0), "BVS Map Calculations using Kelvra Program");
  EXPECT_TRUE(fs::exists(code("x") + "_bvel.pgrid"));
  EXPECT_TRUE(fs::exists(code("x") + "_bvs.pgrid"));
  EXPECT_FALSE(fs::exists(code("x") + ".map.part"));
}

TEST_F(BondValenceMaps, FailuresWriteNothing) {
  const Structure s = fixture();
  select_parameters(s);
  // A structure whose second cation has no principal quantum number.
  Structure odd = structure(crystal_cells::make_cell({4, 4, 5}, {90, 90, 90}), "P 1",
                            {{"Q1", "Qq", 1.0f, {0, 0, 0}}, {"O1", "O", -2.0f, {0.5f, 0, 0}},
                             {"Li1", "Li", 1.0f, {0.5f, 0.5f, 0.5f}}});
  const std::vector<std::string> odd_lines = {"QQ+1 O-2 5.0 1.5 5.5 1.0 2.0 2.0", "QQ+1 O-2 1.5 0.37"};
  Set_Species_BVEL_Params(odd.config, std::span(odd_lines).first(1));
  ASSERT_FALSE(err_bond_valence) << err_bond_valence_text;

  fs::create_directories(code("blocked") + "_bvel.pgrid");  // the grid cannot be written where a directory is
  fs::create_directories(code("blocked") + "_bvs.pgrid");
  struct Case {
    const char* what;
    const Structure* st;
    bool energy;
    std::string stem;
    const char* point;
    std::string message;
    float drmax = 5.0f;
  };
  const std::vector<Case> cases = {
      {"species without charge", &s, true, code("f1"), "Li", "The point atom Li is not in the Species Table"},
      {"no such species", &s, false, code("f2"), "na+1", "The point atom na+1 is not in the Species Table"},
      {"no quantum number", &odd, true, code("f3"), "LI+1", "The species QQ+1 is not in the ion table"},
      {"map file in a missing directory", &s, false, code("none/f4"), "LI+1",
       "The map file " + code("none/f4") + ".map cannot be written"},
      {"energy grid unwritable", &s, true, code("blocked"), "LI+1",
       "Error opening the file: " + code("blocked") + "_bvel.pgrid"},
      {"sum grid unwritable", &s, false, code("blocked"), "LI+1",
       "Error opening the file: " + code("blocked") + "_bvs.pgrid"},
      {"cut-off of more than 50 cells", &s, false, code("f6"), "LI+1", "The distance cutoff is too large for the cell",
       1000.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    init_err_bond_valence();
    float volume = -7.0f, emin = -7.0f;
    int npix = -7;
    if (c.energy)
      BVEL_Map_Grid(c.st->config, c.st->group, c.st->cell, c.stem, 3, 3, 3, c.point, c.drmax, 0.5f, &volume, &emin, &npix,
                    true);
    else
      BVS_Map_Grid(c.st->config, c.st->group, c.st->cell, c.stem, 3, 3, 3, c.point, c.drmax, 0.5f, &volume);
    EXPECT_TRUE(err_bond_valence);
    EXPECT_EQ(err_bond_valence_text, c.message);
    EXPECT_FALSE(fs::exists(c.stem + ".map"));
    EXPECT_FALSE(fs::exists(c.stem + ".map.part"));
    EXPECT_EQ(volume, -7.0f);
    EXPECT_EQ(npix, -7);
    if (c.stem != code("blocked")) {
      EXPECT_FALSE(fs::exists(c.stem + "_bvel.pgrid"));
      EXPECT_FALSE(fs::exists(c.stem + "_bvs.pgrid"));
    }
  }
  // An empty grid or configuration returns at once, without error or file.
  init_err_bond_valence();
  BVS_Map_Grid(s.config, s.group, s.cell, code("f5"), 0, 3, 3, "LI+1", 5.0f);
  EXPECT_FALSE(err_bond_valence);
  EXPECT_FALSE(fs::exists(code("f5") + ".map"));
}

}  // namespace
