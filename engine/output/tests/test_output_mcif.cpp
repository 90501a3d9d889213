// The magnetic CIF of a phase read by an outside CIF parser, its atoms and
// moments compared as sets with an expansion done here (operators, the
// inversion, the centrings and the cells of the magnetic cell with the
// modulation m cos(2 pi k.L), the sum of the cosines of an atom's vectors);
// the cell multiples, moments of the cells written from numpy, and the
// cases that give no file.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "structure_output_test_phases.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tool_tests.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using namespace tlvr::engine::structure_test;
namespace cs = tlvr::crystallographic_symmetry;
using tlvr::at1;

// The outside reader: the cell, then per atom site its label, type and
// position, then per moment row its label and components; a file that does
// not parse fails the program.
const char* const outside_reader = R"(import sys
import gemmi
doc = gemmi.cif.read_file(sys.argv[1])
b = doc.sole_block()
for tag in ['_cell_length_a', '_cell_length_b', '_cell_length_c', '_cell_angle_alpha', '_cell_angle_beta',
            '_cell_angle_gamma']:
    print('cell', gemmi.cif.as_number(b.find_value(tag)))
print('parent', gemmi.cif.as_string(b.find_value('_parent_space_group.name_H-M')))
for row in b.find(['_atom_site_label', '_atom_site_type_symbol', '_atom_site_fract_x', '_atom_site_fract_y',
                   '_atom_site_fract_z', '_atom_site_occupancy']):
    print('site', row[0], row[1], row[2], row[3], row[4], row[5])
for row in b.find(['_atom_site_moment_label', '_atom_site_moment_crystalaxis_x', '_atom_site_moment_crystalaxis_y',
                   '_atom_site_moment_crystalaxis_z']):
    print('moment', row[0], row[1], row[2], row[3])
for row in b.find(['_magnetic_propagation_vector_seq_id', '_magnetic_propagation_vector_kxkykz']):
    print('k', row[0], gemmi.cif.as_string(row[1]))
print('block', b.name)
try:
    import CifFile
except ImportError:
    sys.exit(0)
cf = CifFile.ReadCif(sys.argv[1])
if [k.lower() for k in cf.keys()] != [b.name.lower()]:
    sys.exit('PyCifRW finds the blocks %s' % list(cf.keys()))
p = cf[b.name]
for tags in (['_atom_site_label', '_atom_site_fract_x', '_atom_site_fract_y', '_atom_site_fract_z'],
             ['_atom_site_moment_label', '_atom_site_moment_crystalaxis_x', '_atom_site_moment_crystalaxis_y',
              '_atom_site_moment_crystalaxis_z']):
    if [list(r) for r in zip(*(p[t] for t in tags))] != [[r[i] for i in range(len(tags))] for r in b.find(tags)]:
        sys.exit('PyCifRW reads other values of ' + tags[0])
print('pycifrw same')
)";

struct Site {
  std::string label, type;
  std::array<double, 3> x{}, m{};
};
struct Read_File {
  std::vector<double> cell;
  std::string parent;
  std::vector<Site> sites;
  std::vector<std::string> k;
  std::string block;  // the data block's name
};

Read_File read_outside(const std::string& file) {
  const std::filesystem::path script = std::filesystem::current_path() / "mcif_reader.py";
  std::ofstream(script) << outside_reader;
  const tool_tests::Program_Run run =
      tool_tests::run_program("/usr/bin/python3", {script.string(), file}, "", std::filesystem::current_path());
  EXPECT_EQ(run.status, 0) << run.output;
  Read_File r;
  std::istringstream in(run.output);
  std::size_t moments = 0;
  for (std::string l; std::getline(in, l);) {
    std::istringstream w(l);
    std::string key;
    w >> key;
    if (key == "cell") {
      double v = 0.0;
      w >> v;
      r.cell.push_back(v);
    } else if (key == "parent") {
      std::getline(w >> std::ws, r.parent);
    } else if (key == "site") {
      Site s;
      double occupancy = 0.0;
      w >> s.label >> s.type >> s.x[0] >> s.x[1] >> s.x[2] >> occupancy;
      EXPECT_EQ(occupancy, 1.0);
      r.sites.push_back(s);
    } else if (key == "moment") {
      std::string label;
      w >> label;
      EXPECT_LT(moments, r.sites.size());
      if (moments >= r.sites.size()) continue;
      EXPECT_EQ(label, r.sites[moments].label) << "moments follow the sites";
      for (double& c : r.sites[moments].m) w >> c;
      ++moments;
    } else if (key == "block") {
      w >> r.block;
    } else if (key == "k") {
      std::string id, k;
      w >> id >> k;
      r.k.push_back(id + " " + k);
    }
  }
  EXPECT_EQ(moments, r.sites.size());
  EXPECT_FALSE(r.block.empty()) << "a data block without its name";
  return r;
}

// The expansion of the tests: per atom and operator the position R x + t
// and its moment, the inverted image with the same moment when the group is
// centric, then every cell (i, j, k) of the magnetic cell and every centring
// c on top with the modulation cos 2 pi k.(L + c); positions in the magnetic
// cell reduced modulo 1, copies within 0.001 (across the cell edges) once.
struct Expected_Site {
  std::array<double, 3> x{}, m{};
};
std::vector<Expected_Site> expand(int phase, const std::array<int, 3>& N, const std::vector<std::array<double, 3>>& centrings,
                                  const std::array<double, 3>& k, const std::vector<std::array<double, 3>>& moments_per_op,
                                  int atom) {
  const cs::Group_Symmetry_Type& g = at1(Phase_Space_Group, phase);
  const Phase_Symmetry_Type& s = at1(Phase_Symmetry, phase);
  std::vector<Expected_Site> all;
  const double x0[3] = {Atom_Parameters.Atom_Value(atom, 1), Atom_Parameters.Atom_Value(atom, 2),
                        Atom_Parameters.Atom_Value(atom, 3)};
  std::vector<std::array<double, 3>> shifts = {{0, 0, 0}};
  shifts.insert(shifts.end(), centrings.begin(), centrings.end());
  for (int op = 1; op <= s.Nsym; ++op) {
    const cs::Seitz_Operator_Type& o = at1(g.SymOp, op);
    for (int inv : {1, -1}) {
      if (inv == -1 && s.Cen != 2) continue;
      std::array<double, 3> p{};
      for (int r = 0; r < 3; ++r)
        p[r] = inv * (o.Rotation[r][0] * x0[0] + o.Rotation[r][1] * x0[1] + o.Rotation[r][2] * x0[2] + o.Translation[r]);
      for (int i = 0; i < N[0]; ++i)
        for (int j = 0; j < N[1]; ++j)
          for (int l = 0; l < N[2]; ++l)
            for (const auto& c : shifts) {
              const std::array<double, 3> L = {i + c[0], j + c[1], l + c[2]};
              const double sign = std::cos(2.0 * std::numbers::pi * (k[0] * L[0] + k[1] * L[1] + k[2] * L[2]));
              Expected_Site e;
              for (int q = 0; q < 3; ++q) {
                const double u = (p[q] + L[q]) / N[q];
                e.x[q] = u - std::floor(u);
                e.m[q] = sign * moments_per_op[static_cast<std::size_t>(op - 1)][q];
              }
              all.push_back(e);
            }
    }
  }
  std::vector<Expected_Site> kept;
  for (const Expected_Site& e : all) {
    const bool seen = std::any_of(kept.begin(), kept.end(), [&](const Expected_Site& f) {
      double d = 0.0;
      for (int q = 0; q < 3; ++q) {
        const double t = e.x[q] - f.x[q];
        d += std::fabs(t - std::round(t));
      }
      return d <= 0.001;
    });
    if (!seen) kept.push_back(e);
  }
  return kept;
}

// Phase 1 magnetic (Jbt 1) on the vectors given, with one manganese atom
// at (0.2, 0, 0) of moment 2 along its first axis.
void one_manganese_on(std::vector<std::array<float, 3>> k, int nvk, const std::string& minus) {
  Phase_Flags_Type& f = at1(Phase_Flags, 1);
  f.Jbt = 1;
  f.Nvk = nvk;
  f.Nvk_Minus = minus;
  at1(Phase_Blocks, 1).K_Vector = std::move(k);
  Set_Atom(1, "Mn1", "MMN2", 0.2f, 0.0f, 0.0f);
  at1(Atom_Parameters.N_t, 1) = 1;
  Atom_Parameters.Atom_Value(1, 6) = 2.0f;
}

// Every expected site is in the file with its moment (positions modulo 1,
// within 0.001), and the file has no other.
void expect_same_sites(const std::vector<Site>& read, const std::vector<Expected_Site>& expected) {
  EXPECT_EQ(read.size(), expected.size());
  for (const Expected_Site& e : expected) {
    const auto found = std::find_if(read.begin(), read.end(), [&](const Site& s) {
      double d = 0.0;
      for (int q = 0; q < 3; ++q) {
        const double t = e.x[q] - s.x[q];
        d += std::fabs(t - std::round(t));
      }
      return d <= 0.001;
    });
    ASSERT_TRUE(found != read.end()) << e.x[0] << " " << e.x[1] << " " << e.x[2];
    for (int q = 0; q < 3; ++q) EXPECT_NEAR(found->m[q], e.m[q], 1e-4) << e.x[0] << " " << e.x[1] << " " << e.x[2];
  }
}

int rotation_code(const tlvr::math_3d::Mat3<int>& r) {
  for (std::size_t k = 0; k < cs::reference_rotations.size(); ++k)
    if (cs::reference_rotations[k] == r) return static_cast<int>(k) + 1;
  return 0;
}

class MagneticCif : public ::testing::Test {
 protected:
  Engine_Test_State state;
  Scratch_Directory dir;
  void SetUp() override {
    Control_Code = "abc";
    Open_Run_File(2, 0, 0);
  }
};

// A C-centred monoclinic phase with k = (1/2, 1/2, 0): the magnetic cell
// 2a x 2b x c, the centring translation with the sign -1, an atom on a
// general position with operator-turned moments and one on a special
// position (the origin) whose copies coincide.
TEST_F(MagneticCif, CentredMonoclinicPhaseAgainstAnIndependentExpansion) {
  Set_Phase(2, "C 1 2/m 1", {5.0f, 6.0f, 7.0f, 90.0f, 100.0f, 90.0f}, 2);
  Phase_Flags_Type& f = at1(Phase_Flags, 2);
  f.Jbt = 1;
  f.Nvk = 1;
  f.Nvk_Minus = "N";
  at1(Phase_Blocks, 2).K_Vector = {{0.5f, 0.5f, 0.0f}};
  at1(Phase_Commands, 2).Phase_Name = "Fe spins";
  at1(Phase_Cell, 2).Lengths_Sig = {0.001f, 0.002f, 0.0f};
  Phase_Symmetry_Type& s = at1(Phase_Symmetry, 2);
  const cs::Group_Symmetry_Type& g = at1(Phase_Space_Group, 2);
  ASSERT_EQ(s.Nsym, 2);
  ASSERT_EQ(s.Cen, 2);
  // Set 1: the moments turn with the proper rotation, the two-fold reversed
  // in time (-2).
  std::vector<std::array<double, 3>> turned;
  const std::array<double, 3> R = {1.0, 2.0, 3.0};
  for (int op = 1; op <= 2; ++op) {
    const auto& rot = at1(g.SymOp, op).Rotation;
    const int code = rotation_code(rot);
    ASSERT_GT(code, 0);
    s.Mag_Index(1, op) = op == 1 ? code : -code;
    std::array<double, 3> m{};
    for (int r = 0; r < 3; ++r) m[r] = (op == 1 ? 1 : -1) * (rot[r][0] * R[0] + rot[r][1] * R[1] + rot[r][2] * R[2]);
    turned.push_back(m);
  }
  Set_Atom(1, "O1", "O", 0.25f, 0.25f, 0.5f);  // a phase before: the offset skips it
  Set_Atom(2, "Fe1", "MFE3", 0.1f, 0.2f, 0.3f);
  Set_Atom(3, "Fe2", "MFE3", 0.0f, 0.0f, 0.0f);
  for (int i : {2, 3}) {
    at1(Atom_Parameters.Mag, i) = 1;
    at1(Atom_Parameters.N_t, i) = 1;
    for (int c = 0; c < 3; ++c) Atom_Parameters.Atom_Value(i, 6 + c) = static_cast<float>(R[c]);
  }
  Write_Mcif_File(2, 1);
  const Read_File r = read_outside("abc2.mcif");
  ASSERT_EQ(r.cell.size(), 6u);
  EXPECT_NEAR(r.cell[0], 10.0, 1e-4);
  EXPECT_NEAR(r.cell[1], 12.0, 1e-4);
  EXPECT_NEAR(r.cell[2], 7.0, 1e-4);
  EXPECT_NEAR(r.cell[4], 100.0, 1e-4);
  EXPECT_EQ(r.parent, "C 1 2/m 1");
  EXPECT_EQ(r.k, (std::vector<std::string>{"Kv_1 1/2,1/2,0"}));
  std::vector<Site> fe1, fe2;
  for (const Site& site : r.sites) (site.label.rfind("Fe1_", 0) == 0 ? fe1 : fe2).push_back(site);
  const std::vector<std::array<double, 3>> centring = {{0.5, 0.5, 0.0}};
  expect_same_sites(fe1, expand(2, {2, 2, 1}, centring, {0.5, 0.5, 0.0}, turned, 2));
  expect_same_sites(fe2, expand(2, {2, 2, 1}, centring, {0.5, 0.5, 0.0}, turned, 3));
  EXPECT_EQ(fe1.size(), 32u);  // 2 operators x 2 x 4 cells x 2 centrings
  EXPECT_EQ(fe2.size(), 8u);   // the origin: one copy per cell and centring
  EXPECT_EQ(fe1.front().label, "Fe1_1");
  EXPECT_EQ(fe1.back().label, "Fe1_32");
  EXPECT_EQ(fe2.front().type, "MFE3");
  // The cell with its deviations, the comment lines and the fixed items.
  const std::vector<std::string> lines = file_lines("abc2.mcif");
  EXPECT_TRUE(has_line(lines, "_cell_length_a     10.000(2)"));
  EXPECT_TRUE(has_line(lines, "_cell_angle_beta   100.00000"));
  EXPECT_TRUE(has_line(lines, "# MagCIF file for: Fe spins"));
  EXPECT_TRUE(has_line(lines, "1   x,y,z,+1  mx,my,mz"));
  EXPECT_TRUE(has_line(lines, "_atomic_positions_source_other    .  "));
  EXPECT_TRUE(has_text(lines, "#   Date: "));
}

// A phase with a cell of its own in each of two patterns, its cell record
// holding pattern 2's cell as the cycle leaves it (the cell it updates
// last): the file takes the cell of the phase's first refined pattern, with
// that pattern's deviations.
TEST_F(MagneticCif, TheCellIsThatOfThePhasesFirstRefinedPattern) {
  Dimension_Limits.NPATT = 2;
  Profile_Parameters = Profile_Parameters_Type(2);
  Set_Phase(1, "P 1", {4.0f, 5.0f, 6.0f, 90.0f, 90.0f, 90.0f}, 1);
  const std::array<float, 6> second = {4.4f, 5.5f, 6.6f, 90.0f, 90.0f, 90.0f};
  for (int p = 1; p <= 2; ++p) {
    Pattern_Slot(p).Pattern_Refined = 1;
    Phase_Pattern(1, p).Contribution = 1;
  }
  for (int k = 1; k <= 6; ++k) Profile_Parameters.Phase_Pattern_Cell(1, k, 2) = second[static_cast<std::size_t>(k - 1)];
  Profile_Parameters.Phase_Cell_Sigma(1, 1, 1) = 0.001f;
  Profile_Parameters.Phase_Cell_Sigma(1, 1, 2) = 0.004f;
  tlvr::crystal_metrics::set_crystal_cell({second[0], second[1], second[2]}, {90.0f, 90.0f, 90.0f}, at1(Phase_Cell, 1),
                                          "A");
  at1(Phase_Cell, 1).Lengths_Sig = {0.004f, 0.0f, 0.0f};
  one_manganese_on({{0.5f, 0.0f, 0.0f}}, 1, "N");
  Write_Mcif_File(1, 0);
  const std::vector<std::string> lines = file_lines("abc1.mcif");
  EXPECT_TRUE(has_line(lines, "_cell_length_a     8.000(2)"));
  EXPECT_TRUE(has_line(lines, "_cell_length_b     5.00000"));
  EXPECT_TRUE(has_line(lines, "_cell_length_c     6.00000"));
}

// The multiples of the magnetic cell and the moments of its translated
// cells: m cos 2 pi (k.L + MagPh) (numpy), for a vector equivalent to its
// opposite and for one given with its opposite, which the reader adds (Nvk
// negative, "Y") or the file gives after it ("N").
TEST_F(MagneticCif, CellMultiplesAndSigns) {
  struct Case {
    std::vector<std::array<float, 3>> k;
    int nvk;
    std::string minus;
    std::array<double, 3> cell;
    std::vector<double> signs;  // moment / m of the copies at x/N + i/N along a
    float magph = 0.0f;
  };
  const std::vector<Case> cases = {
      {{{0.5f, 0.0f, 0.0f}}, 1, "N", {8.0, 4.0, 4.0}, {1, -1}},
      {{{-0.5f, 0.0f, 0.0f}}, 1, "N", {8.0, 4.0, 4.0}, {1, -1}},
      {{{1.0f / 3.0f, 0.0f, 0.0f}, {-1.0f / 3.0f, 0.0f, 0.0f}}, 2, "N", {12.0, 4.0, 4.0}, {1, -0.5, -0.5}},
      {{{2.0f / 3.0f, 0.0f, 0.0f}, {-2.0f / 3.0f, 0.0f, 0.0f}}, 2, "N", {12.0, 4.0, 4.0}, {1, -0.5, -0.5}},
      {{{0.25f, 0.0f, 0.0f}, {-0.25f, 0.0f, 0.0f}}, 2, "N", {16.0, 4.0, 4.0}, {1, 0, -1, 0}},
      {{{0.33333f, 0.0f, 0.0f}, {-0.33333f, 0.0f, 0.0f}}, 2, "N", {12.0, 4.0, 4.0}, {1, -0.5, -0.5}},
      {{{1.0f / 3.0f, 0.0f, 0.0f}, {-1.0f / 3.0f, 0.0f, 0.0f}}, 2, "N", {12.0, 4.0, 4.0}, {0, -0.866025, 0.866025},
       0.25f},
      {{{1.0f / 3.0f, 0.0f, 0.0f}, {-1.0f / 3.0f, 0.0f, 0.0f}}, 2, "Y", {12.0, 4.0, 4.0}, {0, -0.866025, 0.866025},
       0.25f},
      {{{0.5f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.5f}}, 2, "N", {8.0, 4.0, 8.0}, {1, -1}},
      {{{0.5f, 0.0f, 0.0f}, {-0.5f, 0.0f, 0.0f}}, 2, "Y", {8.0, 4.0, 4.0}, {1, -1}},
      {{{0.000004f, 0.0f, 0.0f}}, 1, "N", {4.0, 4.0, 4.0}, {1}},
      {{}, 0, "N", {4.0, 4.0, 4.0}, {1}},
  };
  for (const Case& c : cases) {
    Engine_Test_State fresh;
    Control_Code = "abc";
    Set_Phase(1, "P 1", {4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f}, 1);
    one_manganese_on(c.k, c.nvk, c.minus);
    Atom_Parameters.Atom_Value(1, 12) = c.magph;
    Write_Mcif_File(1, 0);
    const Read_File r = read_outside("abc1.mcif");
    ASSERT_EQ(r.cell.size(), 6u) << c.cell[0];
    for (int q = 0; q < 3; ++q) EXPECT_NEAR(r.cell[static_cast<std::size_t>(q)], c.cell[static_cast<std::size_t>(q)], 1e-4);
    const std::size_t n = static_cast<std::size_t>(std::lround(c.cell[0] / 4.0));
    ASSERT_EQ(r.sites.size(), n * static_cast<std::size_t>(std::lround(c.cell[2] / 4.0)));
    for (std::size_t i = 0; i < c.signs.size() && c.cell[2] == 4.0; ++i) {
      EXPECT_NEAR(r.sites[i].x[0], (0.2 + static_cast<double>(i)) / static_cast<double>(n), 1e-5);
      EXPECT_NEAR(r.sites[i].m[0], 2.0 * c.signs[i], 1e-5) << i;
    }
    EXPECT_EQ(r.k.size(), c.minus == "Y" ? 1u : std::max<std::size_t>(c.k.size(), 1u));
    if (c.k.empty()) {
      EXPECT_EQ(r.k.front(), "GM 0,0,0");
    }
  }
}

// An atom of every vector (Vek 0) carries the modulations of both: the
// moment of the cell at L is m [cos 2 pi k1.L + cos 2 pi k2.L], summed here
// by hand, the structure whose satellites of both vectors the engine
// calculates; an atom of one vector (Vek 1 or 2) carries its own alone, and
// so does Vek -1, the vector with its opposite, here the vector itself. A
// vector not equivalent to its opposite given without it gets no file: its
// cosine would scatter into the satellites of -k, which the run does not
// calculate.
TEST_F(MagneticCif, TwoVectorsSumTheirModulations) {
  struct Case {
    std::vector<std::array<float, 3>> k;
    std::array<double, 3> cell;
    bool written;
    int vek = 0;
    std::string reason = "its propagation vectors repeat in no magnetic cell of at most 4 nuclear cells along each axis";
  };
  const std::vector<Case> cases = {
      {{{0.5f, 0.0f, 0.0f}, {0.0f, 0.5f, 0.0f}}, {8.0, 8.0, 5.0}, true},
      {{{0.5f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.5f}}, {8.0, 4.0, 10.0}, true},
      {{{0.5f, 0.5f, 0.0f}, {0.0f, 0.5f, 0.5f}}, {8.0, 8.0, 10.0}, true},
      {{{0.5f, 0.0f, 0.0f}, {0.0f, 1.0f / 3.0f, 0.0f}}, {}, false, 0,
       "its propagation vector k2 = (0,0.3333333,0) is not equivalent to its opposite and the list holds no -k2: its "
       "moments would scatter into the satellites of -k2 too, which the run does not calculate"},
      {{{0.5f, 0.0f, 0.0f}, {0.0f, 0.5f, 0.0f}}, {8.0, 8.0, 5.0}, true, 1},
      {{{0.5f, 0.0f, 0.0f}, {0.0f, 0.5f, 0.0f}}, {8.0, 8.0, 5.0}, true, 2},
      {{{0.5f, 0.0f, 0.0f}, {0.0f, 0.5f, 0.0f}}, {8.0, 8.0, 5.0}, true, -1},
      {{{0.5f, 0.0f, 0.0f}, {0.0f, 0.3f, 0.0f}}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cell[0] + c.cell[1] + c.cell[2]) + " Vek " + std::to_string(c.vek));
    Engine_Test_State fresh;
    Control_Code = "abc";
    Set_Phase(1, "P 1", {4.0f, 4.0f, 5.0f, 90.0f, 90.0f, 90.0f}, 1);
    Phase_Flags_Type& f = at1(Phase_Flags, 1);
    f.Jbt = 1;
    f.Nvk = 2;
    f.Nvk_Minus = "N";
    at1(Phase_Blocks, 1).K_Vector = c.k;
    Set_Atom(1, "Mn1", "MMN2", 0.0f, 0.0f, 0.0f);
    at1(Atom_Parameters.N_t, 1) = 1;
    at1(Atom_Parameters.Vek, 1) = c.vek;
    Atom_Parameters.Atom_Value(1, 8) = 4.0f;  // 4 along c
    Recorded_Messages.screen.clear();
    std::filesystem::remove("abc1.mcif");
    Write_Mcif_File(1, 0);
    if (!c.written) {
      EXPECT_FALSE(std::filesystem::exists("abc1.mcif"));
      EXPECT_TRUE(has_text(Recorded_Messages.screen, "no magnetic CIF file for phase 1: " + c.reason));
      continue;
    }
    const Read_File r = read_outside("abc1.mcif");
    ASSERT_EQ(r.cell.size(), 6u);
    std::array<int, 3> n{};
    for (std::size_t q = 0; q < 3; ++q) {
      EXPECT_NEAR(r.cell[q], c.cell[q], 1e-4);
      n[q] = static_cast<int>(std::lround(c.cell[q] / (q == 2 ? 5.0 : 4.0)));
    }
    ASSERT_EQ(r.sites.size(), static_cast<std::size_t>(n[0] * n[1] * n[2]));
    for (const Site& site : r.sites) {
      // The cell of the site and the hand sum of its two cosines.
      const std::array<double, 3> L{site.x[0] * n[0], site.x[1] * n[1], site.x[2] * n[2]};
      double sum = 0.0;
      for (std::size_t v = 0; v < c.k.size(); ++v) {
        if (c.vek != 0 && static_cast<int>(v) + 1 != std::abs(c.vek)) continue;
        const std::array<float, 3>& k = c.k[v];
        sum += std::cos(2.0 * std::numbers::pi * (k[0] * L[0] + k[1] * L[1] + k[2] * L[2]));
      }
      EXPECT_NEAR(site.m[0], 0.0, 1e-5) << site.label;
      EXPECT_NEAR(site.m[1], 0.0, 1e-5) << site.label;
      EXPECT_NEAR(site.m[2], 4.0 * sum, 1e-4) << site.label << " at " << L[0] << " " << L[1] << " " << L[2];
    }
  }
}

// The data block is named after the phase, as CIF allows a name (every
// other character an underscore, at most 30 of the name), or phase_<n>; both
// outside readers read it. Before, "data_" stood alone and PyCifRW refused
// every file.
TEST_F(MagneticCif, TheBlockIsNamedAfterThePhase) {
  struct Case {
    std::string phase_name, block;
  };
  const std::vector<Case> cases = {
      {"Fe spins", "Fe_spins"},
      {"", "phase_1"},
      {"   ", "phase_1"},
      {"global", "phase_1"},
      {"MnO (10 K), k=1/2 'AF'", "MnO__10_K___k_1_2__AF_"},
      {"A very long phase name that goes past thirty characters", "A_very_long_phase_name_that_go"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phase_name);
    Engine_Test_State fresh;
    Control_Code = "abc";
    Set_Phase(1, "P 1", {4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f}, 1);
    at1(Phase_Flags, 1).Jbt = 1;
    at1(Phase_Commands, 1).Phase_Name = c.phase_name;
    Set_Atom(1, "Mn1", "MMN2", 0.2f, 0.0f, 0.0f);
    at1(Atom_Parameters.N_t, 1) = 1;
    Atom_Parameters.Atom_Value(1, 6) = 2.0f;
    Write_Mcif_File(1, 0);
    EXPECT_EQ(read_outside("abc1.mcif").block, c.block);
  }
}

TEST_F(MagneticCif, TooLargeACellGivesAWarningAndNoFile) {
  Set_Phase(1, "P 1", {4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f}, 1);
  at1(Phase_Flags, 1).Jbt = 1;
  at1(Phase_Flags, 1).Nvk = 1;
  at1(Phase_Blocks, 1).K_Vector = {{0.2f, 0.0f, 0.0f}};
  Recorded_Messages.screen.clear();
  Write_Mcif_File(1, 0);
  EXPECT_FALSE(std::filesystem::exists("abc1.mcif"));
  EXPECT_TRUE(has_text(Recorded_Messages.screen, "no magnetic CIF file for phase 1"));
}

// A phase the writer gives no file removes the file an earlier run left
// under its name, so that none is taken for this run's structure (a folder
// of that name is not a run's and stays). The vector is taken as it stands:
// refined from (1/2 0 0) to (1/4 0 0), a vector given alone (Nvk 1) is no
// longer equivalent to its opposite and its cosine would scatter at -k,
// where the run has no reflection.
TEST_F(MagneticCif, AFileTheRunDoesNotWriteIsNotLeftFromAnEarlierRun) {
  struct Case {
    std::array<float, 3> k;
    int nvk;
    std::string minus, reason;
  };
  const std::vector<Case> cases = {
      {{0.123f, 0.0f, 0.0f}, 2, "Y", "its propagation vectors repeat in no magnetic cell"},
      {{0.25f, 0.0f, 0.0f}, 1, "N",
       "its propagation vector k1 = (0.25,0,0) is not equivalent to its opposite and the list holds no -k1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    for (const bool folder : {false, true}) {
      Engine_Test_State fresh;
      Control_Code = "abc";
      Set_Phase(1, "P 1", {4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f}, 1);
      one_manganese_on({{0.5f, 0.0f, 0.0f}}, 1, "N");
      std::filesystem::remove_all("abc1.mcif");
      if (folder) {
        std::filesystem::create_directory("abc1.mcif");
      } else {
        Write_Mcif_File(1, 0);
        ASSERT_TRUE(std::filesystem::is_regular_file("abc1.mcif"));
      }
      at1(Phase_Flags, 1).Nvk = c.nvk;
      at1(Phase_Flags, 1).Nvk_Minus = c.minus;
      at1(Phase_Blocks, 1).K_Vector = {c.k, {-c.k[0], -c.k[1], -c.k[2]}};
      at1(Phase_Blocks, 1).K_Vector.resize(static_cast<std::size_t>(c.nvk));
      Recorded_Messages.screen.clear();
      Write_Mcif_File(1, 0);
      EXPECT_TRUE(has_text(Recorded_Messages.screen, "no magnetic CIF file for phase 1: " + c.reason));
      EXPECT_EQ(std::filesystem::exists("abc1.mcif"), folder);
      if (folder) {
        EXPECT_TRUE(std::filesystem::is_directory("abc1.mcif"));
      }
      std::filesystem::remove_all("abc1.mcif");
    }
  }
}

// Copies at 0 and 0.99999 of one axis are one site; a spherical moment is
// written by its components along the axes.
TEST_F(MagneticCif, CopiesAcrossTheCellEdgeCountOnceAndSphericalMoments) {
  Set_Phase(1, "P -1", {4.0f, 5.0f, 6.0f, 90.0f, 90.0f, 90.0f}, 1);
  at1(Phase_Flags, 1).Jbt = -1;
  Set_Atom(1, "Mn1", "MMN2", 0.000005f, 0.5f, 0.5f);
  at1(Atom_Parameters.N_t, 1) = 1;
  Atom_Parameters.Atom_Value(1, 6) = 2.0f;   // Rm
  Atom_Parameters.Atom_Value(1, 7) = 0.0f;   // phi
  Atom_Parameters.Atom_Value(1, 8) = 90.0f;  // theta: along a
  Write_Mcif_File(1, 0);
  const Read_File r = read_outside("abc1.mcif");
  ASSERT_EQ(r.sites.size(), 1u);  // x and -x = 0.999995 are one site
  EXPECT_NEAR(r.sites[0].m[0], 2.0, 1e-4);
  EXPECT_NEAR(r.sites[0].m[2], 0.0, 1e-4);
}

// A basis-function phase: only its magnetic atoms, with the real part of
// the sum of its basis vectors.
TEST_F(MagneticCif, BasisFunctionMomentsOfTheMagneticAtoms) {
  Set_Phase(1, "P 1", {4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f}, 2);
  Phase_Flags_Type& f = at1(Phase_Flags, 1);
  f.Jbt = 10;
  f.Isy = -2;
  Phase_Symmetry_Type& s = at1(Phase_Symmetry, 1);
  s.MagMat = 1;
  s.N_Bas = 2;
  s.Basis_Kind = {0, 1};
  Basis_Functions.Basis_Real(1, 1, 1) = {1.0f, 0.0f, 0.0f};
  Basis_Functions.Basis_Imag(2, 1, 1) = {0.0f, 1.0f, 0.0f};  // i C2 x i (0,1,0): real part -C2 along b
  Set_Atom(1, "O1", "O", 0.5f, 0.5f, 0.5f);
  Set_Atom(2, "Fe1", "MFE3", 0.0f, 0.0f, 0.0f);
  at1(Atom_Parameters.N_t, 2) = 1;
  at1(Atom_Parameters.Mag, 2) = 1;
  Atom_Parameters.Atom_Value(2, 6) = 1.5f;
  Atom_Parameters.Atom_Value(2, 7) = 0.5f;
  Write_Mcif_File(1, 0);
  const Read_File r = read_outside("abc1.mcif");
  ASSERT_EQ(r.sites.size(), 1u);
  EXPECT_EQ(r.sites[0].label, "Fe1_1");
  EXPECT_NEAR(r.sites[0].m[0], 1.5, 1e-5);
  EXPECT_NEAR(r.sites[0].m[1], -0.5, 1e-5);
}

TEST_F(MagneticCif, AFileThatCannotBeCreatedIsReported) {
  Set_Phase(1, "P 1", {4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f}, 0);
  at1(Phase_Flags, 1).Jbt = 1;
  std::filesystem::create_directory("abc1.mcif");
  Recorded_Messages.screen.clear();
  Write_Mcif_File(1, 0);
  EXPECT_TRUE(has_text(Recorded_Messages.screen, "Error opening the magnetic CIF file: abc1.mcif"));
}

// Every vector at 0 to 2e-3 from 1/2, 1/3, 1/4 and 0 along an axis, given
// alone (Nvk 1), with its opposite added (Nvk -1) or listed (Nvk 2), with a
// second vector (Nvk -2), on an atom of every vector, of vector 1 and of
// vector 1 with its opposite: the file is written exactly when the rule of
// the kind of a vector takes the vectors as commensurate, each with its
// opposite, on the cell of the fractions they stand for and with those
// fractions as its vectors; otherwise it is not, and the screen says why.
TEST_F(MagneticCif, TheCellAndVectorsAreThoseOfTheRuleOfTheKindOfAVector) {
  struct Base {
    float value;
    int cells;
    const char* text;
  };
  const Base bases[] = {{0.5f, 2, "1/2"}, {1.0f / 3.0f, 3, "1/3"}, {0.25f, 4, "1/4"}, {0.0f, 1, "0"}};
  const float offsets[] = {0.0f, 1e-7f, 1e-6f, 1e-5f, 1e-4f, 1e-3f, 2e-3f};
  struct List {
    const char* name;
    int nvk;
    const char* minus;
    bool opposites;  // the list holds -k
    bool second;     // a second vector (0 0 1/2) after k along the next axis
  };
  const List lists[] = {{"Nvk 1", 1, "N", false, false},
                        {"Nvk -1", 2, "Y", true, false},
                        {"Nvk 2 with -k", 2, "N", true, false},
                        {"Nvk -2", 4, "Y", true, true}};
  int case_number = 0;
  for (const Base& b : bases)
    for (const float offset : offsets)
      for (const float side : {1.0f, -1.0f}) {
        const std::size_t axis = static_cast<std::size_t>(case_number++ % 3);
        std::array<float, 3> k{};
        k[axis] = b.value + side * offset;
        const std::array<float, 3> minus_k = {-k[0], -k[1], -k[2]};
        std::array<float, 3> q{};
        q[(axis + 1) % 3] = 0.5f;
        const std::array<float, 3> minus_q = {-q[0], -q[1], -q[2]};
        const bool commensurate = offset <= 1e-6f;
        const bool own_opposite = commensurate && (b.value == 0.5f || b.value == 0.0f);
        for (const List& l : lists)
          for (const int vek : {0, 1, -1}) {
            const std::string what = std::to_string(b.value) + (side > 0 ? " + " : " - ") + std::to_string(offset) +
                                     " along axis " + std::to_string(axis + 1) + ", " + l.name + ", Vek " +
                                     std::to_string(vek);
            Engine_Test_State fresh;
            Control_Code = "abc";
            Set_Phase(1, "P 1", {4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f}, 1);
            std::vector<std::array<float, 3>> vectors = {k};
            if (l.second) vectors.push_back(q);
            if (l.opposites) vectors.push_back(minus_k);
            if (l.second) vectors.push_back(minus_q);
            one_manganese_on(vectors, l.nvk, l.minus);
            at1(Atom_Parameters.Vek, 1) = vek;
            Recorded_Messages.screen.clear();
            std::filesystem::remove("abc1.mcif");
            Write_Mcif_File(1, 0);
            std::string reason;
            if (!commensurate)
              reason = "its propagation vectors repeat in no magnetic cell of at most 4 nuclear cells along each axis";
            else if (!l.opposites && !own_opposite)
              reason = "its propagation vector k1 = ";
            else if (vek == 1 && !own_opposite)
              reason = "its atom Mn1 (Vek 1) scatters into the satellites of k1 and not into those of -k1";
            ASSERT_EQ(std::filesystem::exists("abc1.mcif"), reason.empty()) << what;
            if (!reason.empty()) {
              EXPECT_TRUE(has_text(Recorded_Messages.screen, "no magnetic CIF file for phase 1: " + reason)) << what;
              continue;
            }
            const std::vector<std::string> lines = file_lines("abc1.mcif");
            std::array<int, 3> cells{1, 1, 1};
            cells[axis] = b.cells;
            if (l.second) cells[(axis + 1) % 3] = 2;
            const char* names[3] = {"_cell_length_a     ", "_cell_length_b     ", "_cell_length_c     "};
            for (std::size_t c = 0; c < 3; ++c) {
              EXPECT_TRUE(has_line(lines, names[c] + std::to_string(4 * cells[c]) + ".00000")) << what << " axis " << c;
            }
            std::array<std::string, 3> parts = {"0", "0", "0"};
            parts[axis] = b.text;
            EXPECT_TRUE(has_line(lines, "Kv_1  '" + parts[0] + "," + parts[1] + "," + parts[2] + "'")) << what;
          }
      }
}

// A magnetic CIF of the user's under the name (a file that does not begin
// with the engine's head) is kept: the run's file goes to abc1_report.mcif
// and the screen says so, run after run; a phase that gets no file removes
// only the engine's file; where both names hold files of the user's,
// nothing is written and the run is told the output was not written.
TEST_F(MagneticCif, AFileOfTheUsersUnderTheNameIsKept) {
  Set_Phase(1, "P 1", {4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f}, 1);
  one_manganese_on({{0.5f, 0.0f, 0.0f}}, 1, "N");
  const std::vector<std::string> users = {"data_mine", "_cell_length_a 4.0"};
  std::ofstream("abc1.mcif") << users[0] << "\n" << users[1] << "\n";
  for (int run = 1; run <= 2; ++run) {
    Recorded_Messages.screen.clear();
    Write_Mcif_File(1, 0);
    EXPECT_EQ(file_lines("abc1.mcif"), users);
    const std::vector<std::string> written = file_lines("abc1_report.mcif");
    ASSERT_GE(written.size(), 2u);
    EXPECT_EQ(written[1], "#  Magnetic CIF file generated by Pradex in P1");
    EXPECT_TRUE(has_text(Recorded_Messages.screen, " => abc1.mcif is not a magnetic CIF of the engine's"));
    EXPECT_TRUE(has_text(Recorded_Messages.screen, "it is kept, and the magnetic CIF goes to abc1_report.mcif"));
  }
  at1(Phase_Blocks, 1).K_Vector = {{0.2f, 0.0f, 0.0f}};
  Recorded_Messages.screen.clear();
  Write_Mcif_File(1, 0);
  EXPECT_EQ(file_lines("abc1.mcif"), users);
  EXPECT_FALSE(std::filesystem::exists("abc1_report.mcif"));
  EXPECT_TRUE(has_text(Recorded_Messages.screen, " => The magnetic CIF file abc1_report.mcif of an earlier run is removed"));
  EXPECT_FALSE(has_text(Recorded_Messages.screen, "abc1.mcif of an earlier run")) << "the user's file is not removed";
  at1(Phase_Blocks, 1).K_Vector = {{0.5f, 0.0f, 0.0f}};
  std::ofstream("abc1_report.mcif") << users[0] << "\n";
  Write_Mcif_File(1, 0);
  EXPECT_EQ(file_lines("abc1.mcif"), users);
  EXPECT_EQ(file_lines("abc1_report.mcif"), std::vector<std::string>{users[0]});
  EXPECT_TRUE(Output_Noted_Not_Opened("abc1.mcif"));
}

}  // namespace
