// Magnetisation-density maps: the grid from the cell, the file names, the
// binary map read back item by item (its size the sum of its items), the
// stream grid, the symmetrisation (each operator's image of the density at
// its grid point), the periodic closure, the densities of the models at
// points worked out by hand, the hydrogen-like radial functions against
// their normalisation, and the integral of a normalised orbital over the
// cell.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "magnetic_test_phases.h"
#include "model_form_factor_fixtures.h"
#include "tlvr_atom_lists.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_density_maps.h"
#include "tlvr_engine_magnetic.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fixed_text.h"
#include "tlvr_one_based.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using tlvr::at1;
namespace cs = tlvr::crystallographic_symmetry;
namespace cm = tlvr::crystal_metrics;
namespace dm = tlvr::density_maps;
namespace fs = std::filesystem;

constexpr std::array<float, 2> whole = {0.0f, 1.0f};

// Phase `phase` with its cell and group and no atoms yet.
void load_phase(int phase, const std::string& group, const std::array<float, 3>& lengths,
                const std::array<float, 3>& angles = {90.0f, 90.0f, 90.0f}) {
  cm::set_crystal_cell(lengths, angles, at1(Phase_Cell, phase));
  cs::set_spacegroup(group, at1(Phase_Space_Group, phase));
  ASSERT_GT(at1(Phase_Space_Group, phase).Multiplicity, 0) << group;
}

// Atom `atom` of the type with its model record (the exponents) and its
// parameters from 19 on.
void set_atom(int atom, const std::string& label, const std::string& type, const std::array<float, 3>& x, float occ,
              const std::array<int, 6>& exponents, const std::vector<float>& parameters) {
  Atom_Parameters_Type& A = Atom_Parameters;
  at1(A.Atom_Label, atom) = label;
  at1(A.Atom_Type, atom) = type;
  for (int c = 0; c < 3; ++c) A.Atom_Value(atom, c + 1) = x[static_cast<std::size_t>(c)];
  A.Atom_Value(atom, 5) = occ;
  for (std::size_t k = 0; k < parameters.size(); ++k) A.Atom_Value(atom, 19 + static_cast<int>(k)) = parameters[k];
  if (type == "MPOL" || type == "OCTU") return;
  Multipole_Records.push_back(Multipole_Record_Type{});
  Multipole_Records.back().Exponents = exponents;
  at1(A.Spc, atom) = static_cast<int>(Multipole_Records.size());
}

dm::Bin_Map_File read_map(const std::string& name) {
  dm::Bin_Map_File map;
  std::ifstream in(name, std::ios::binary);
  bool ok = false;
  dm::read_bin_map_file(map, in, ok);
  EXPECT_TRUE(ok) << name;
  return map;
}

std::vector<char> bytes_of(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

float real_at(const std::vector<char>& b, std::size_t offset) {
  float v = 0.0f;
  std::memcpy(&v, b.data() + offset, 4);
  return v;
}
std::int32_t int_at(const std::vector<char>& b, std::size_t offset) {
  std::int32_t v = 0;
  std::memcpy(&v, b.data() + offset, 4);
  return v;
}

class DensityMaps : public ::testing::Test {
 protected:
  Engine_Test_State state;
  Scratch_Directory dir;
  void SetUp() override {
    magnetic_tests::Allocate_Test_Arrays(1);
    Multipole_Records.clear();
    Control_Code = "abc";
  }
};

TEST_F(DensityMaps, GridFromTheCellAndTheFileNames) {
  for (int phase : {3, 12}) load_phase(phase, "P 1", {5.0f, 8.0f, 14.0f});
  Magnetization_Density_Maps(3, 0, 0);
  Magnetization_Density_Maps(12, 0, 0);
  for (const std::string stem : {"abc_dens_3", "abc_dens_12"})
    for (const std::string ext : {".bin", ".vts", ".pgrid"}) EXPECT_TRUE(fs::exists(stem + ext)) << stem + ext;
  // 25 raised to 32, 40, 70 cut to 61; no model atoms: a zero map and an
  // empty atom block.
  const dm::Bin_Map_File map = read_map("abc_dens_3.bin");
  EXPECT_EQ(map.Points, (std::array<int, 3>{32, 40, 61}));
  EXPECT_EQ(map.Atoms.natoms, 0);
  for (float v : map.Values.values()) ASSERT_EQ(v, 0.0f);
}

// A 32^3 map in P -1 of a p orbital on a general position, an OCTU and an
// MPOL atom (listed, no density).
TEST_F(DensityMaps, BinaryMapReadsBackItemByItem) {
  load_phase(1, "P -1", {6.0f, 7.0f, 8.0f}, {80.0f, 95.0f, 100.0f});
  at1(Phase_Flags, 1).Nat = 4;
  set_atom(1, "O1", "O", {0.0f, 0.0f, 0.0f}, 1.0f, {}, {});
  set_atom(2, "Cu1", "DIPO", {0.21f, 0.33f, 0.14f}, 1.0f, {0, -2, 0, 0, 0, 0}, {1.0f, 0.8f, 0.3f, 25.0f, 0.5f, -40.0f, 2.5f});
  set_atom(3, "Mn1", "OCTU", {0.5f, 0.5f, 0.5f}, 1.0f, {}, {});
  set_atom(4, "Fe1", "MPOL", {0.1f, 0.6f, 0.7f}, 1.0f, {}, {1.0f});
  Pcr_Title = "A title of the run";
  Magnetization_Density_Maps(1, 0, 4, std::array<int, 3>{32, 32, 32});

  const dm::Bin_Map_File map = read_map("abc_dens_1.bin");
  EXPECT_EQ(map.Title, " Magnetization Density map");
  EXPECT_EQ(map.Version, "04.06");
  EXPECT_FLOAT_EQ(map.Cell.Lengths[1], 7.0f);
  EXPECT_EQ(map.Group.Multiplicity, 2);
  ASSERT_EQ(map.Atoms.natoms, 3);
  EXPECT_EQ(tlvr::text::trimmed(map.Atoms.atom[0].label), "Cu1");
  EXPECT_EQ(tlvr::text::trimmed(map.Atoms.atom[1].label), "Mn1");
  EXPECT_EQ(tlvr::text::trimmed(map.Atoms.atom[2].label), "Fe1");
  EXPECT_FLOAT_EQ(map.Atoms.atom[2].x[1], 0.6f);
  for (const std::string& t : map.File_Texts) EXPECT_EQ(t, "");
  EXPECT_EQ(map.File_Integers, (std::array<int, 9>{}));
  EXPECT_EQ(map.File_Integer, 0);
  EXPECT_EQ(map.Points, (std::array<int, 3>{32, 32, 32}));
  EXPECT_EQ(map.Ranges, (std::array<float, 6>{0, 1, 0, 1, 0, 1}));
  EXPECT_FLOAT_EQ(map.Steps[2], 1.0f / 31.0f);
  EXPECT_EQ(map.Tail, (std::array<float, 2>{5.0f, 0.0f}));

  // The size is the sum of the items: title, version, the three blocks, the
  // texts and integers of the frame, 108 bytes of variables and grid, and
  // the values.
  std::ostringstream blocks;
  cm::write_bin_crystal_cell(map.Cell, blocks);
  cs::write_bin_spacegroup(map.Group, blocks);
  tlvr::atom_lists::Save_Atom_List_Binary(map.Atoms, blocks);
  const std::size_t header = 80 + 5 + blocks.str().size() + 4 * 150 + 9 * 4;
  const std::vector<char> b = bytes_of("abc_dens_1.bin");
  ASSERT_EQ(b.size(), header + 108 + 4 * 32768u);
  // The title and the four texts blank-padded.
  EXPECT_EQ(std::string(b.begin(), b.begin() + 85),
            tlvr::text::pad_to(" Magnetization Density map", 80) + "04.06");
  const auto texts = b.begin() + static_cast<std::ptrdiff_t>(85 + blocks.str().size());
  EXPECT_EQ(std::string(texts, texts + 600), std::string(600, ' '));
  // The items of the frame after the nine integers, in file order.
  const std::vector<float> reals = {2.0f, 2.0f, 0.0f, 0.0f, 0.0f};
  EXPECT_EQ(int_at(b, header), 0);
  for (std::size_t i = 0; i < reals.size(); ++i) EXPECT_EQ(real_at(b, header + 4 + 4 * i), reals[i]) << i;
  EXPECT_EQ(int_at(b, header + 24), 1);
  EXPECT_EQ(real_at(b, header + 28), 0.0f);
  EXPECT_EQ(real_at(b, header + 32), 1.0f);
  EXPECT_EQ(real_at(b, header + 36), 2.0f);
  EXPECT_EQ(int_at(b, header + 40), 0);
  EXPECT_EQ(int_at(b, header + 44), 32);
  EXPECT_EQ(real_at(b, header + 56), 1.0f);
  EXPECT_EQ(real_at(b, header + 60), 5.0f);
  // The values in the map viewer's order: the first index fastest, the
  // third slowest, as the Fourier program writes its maps.
  const std::size_t values = header + 108;
  for (std::size_t q = 0; q < 32768u; q += 97) {
    const int i = static_cast<int>(q % 32), j = static_cast<int>(q / 32 % 32), k = static_cast<int>(q / 1024);
    ASSERT_EQ(real_at(b, values + 4 * q), map.Values(i + 1, j + 1, k + 1)) << q;
  }

  // The density of the orbital alone and the symmetrised map: each point
  // holds its own density and that of its inverse.
  dm::Density_Map own(32, 32, 32);
  Orbital_Density_P(1, 2, whole, whole, whole, 32, 32, 32, own);
  float largest = 0.0f;
  for (float v : own.values()) largest = std::max(largest, v);
  ASSERT_GT(largest, 0.1f);
  const auto minus = [](int i) { return (31 - i) % 31; };
  for (int i = 0; i < 31; ++i)
    for (int j = 0; j < 31; ++j)
      for (int k = 0; k < 31; ++k)
        ASSERT_NEAR(map.Values(i + 1, j + 1, k + 1),
                    own(i + 1, j + 1, k + 1) + own(minus(i) + 1, minus(j) + 1, minus(k) + 1), 1.0e-6f * largest)
            << i << " " << j << " " << k;
  // The closure: the far faces repeat the first ones.
  for (int a = 1; a <= 32; ++a)
    for (int c = 1; c <= 32; ++c) {
      ASSERT_EQ(map.Values(32, a, c), map.Values(1, a, c));
      ASSERT_EQ(map.Values(a, 32, c), map.Values(a, 1, c));
      ASSERT_EQ(map.Values(a, c, 32), map.Values(a, c, 1));
    }
  EXPECT_EQ(map.Values(32, 32, 32), map.Values(1, 1, 1));

  // The stream grid: its header and the same values, first index fastest.
  const std::vector<char> g = bytes_of("abc_dens_1.pgrid");
  ASSERT_EQ(g.size(), 16u + 80u + 32u + 24u + 4u * 32768u);
  EXPECT_EQ(int_at(g, 0), 3);
  EXPECT_EQ(std::string(g.begin() + 16, g.begin() + 34), "A title of the run");
  EXPECT_EQ(int_at(g, 96), 1);  // the kind P
  EXPECT_EQ(int_at(g, 112), 32);
  EXPECT_EQ(int_at(g, 124), 32768);
  EXPECT_FLOAT_EQ(real_at(g, 128), 6.0f);
  for (std::size_t p = 0; p < 32768u; p += 89) {
    const int i = static_cast<int>(p % 32), j = static_cast<int>(p / 32 % 32), k = static_cast<int>(p / 1024);
    ASSERT_EQ(real_at(g, 152 + 4 * p), map.Values(i + 1, j + 1, k + 1)) << p;
  }
}

// A centring half translation moves a density by nint(12) (N - 1) / 24
// steps: 15 on an axis of 32 points.
TEST_F(DensityMaps, CentringTranslationMovesWholeGridSteps) {
  load_phase(1, "C 1", {6.0f, 7.0f, 5.0f});
  ASSERT_EQ(at1(Phase_Space_Group, 1).Multiplicity, 2);
  at1(Phase_Flags, 1).Nat = 1;
  set_atom(1, "Ni1", "QUAD", {0.1f, 0.2f, 0.3f}, 1.0f, {0, -3, 0, 0, 0, 0},
           {1.0f, 0.0f, 0.7f, 0.0f, 0.0f, 0.0f, 0.4f, 0.0f, 0.6f, 0.0f, 4.0f});
  Magnetization_Density_Maps(1, 0, 1, std::array<int, 3>{32, 32, 32});
  const dm::Bin_Map_File map = read_map("abc_dens_1.bin");
  dm::Density_Map own(32, 32, 32);
  Orbital_Density_D(1, 1, whole, whole, whole, 32, 32, 32, own);
  const auto back = [](int i) { return (i - 15 + 31) % 31; };
  for (int i = 0; i < 31; ++i)
    for (int j = 0; j < 31; ++j)
      for (int k = 0; k < 31; ++k)
        ASSERT_NEAR(map.Values(i + 1, j + 1, k + 1), own(i + 1, j + 1, k + 1) + own(back(i) + 1, back(j) + 1, k + 1),
                    1.0e-5f)
            << i << " " << j << " " << k;
}

// The cases of the models at points worked out by hand: a grid of 10 steps
// of 1 angstrom along each axis of a 10 angstrom cube, the atom at the
// origin, site occupancy 0.5 and Occ 0.9.
TEST_F(DensityMaps, ModelDensitiesAtPointsWorkedOutByHand) {
  load_phase(1, "P 1", {10.0f, 10.0f, 10.0f});
  const auto at_one_angstrom = [](const std::function<void(dm::Density_Map&)>& add) {
    dm::Density_Map rho(11, 11, 11);
    add(rho);
    return rho(2, 1, 1);  // 1 angstrom along x
  };
  // DIPO, A(11+) = 1, radial code -1, Zeff 2: 0.5 0.9 (S_1(1) y(1,1,+))^2.
  set_atom(1, "Cu1", "DIPO", {0, 0, 0}, 0.5f, {0, -1, 0, 0, 0, 0}, {0.9f, 1.0f, 0, 0, 0, 0, 2.0f});
  EXPECT_NEAR(at_one_angstrom([](dm::Density_Map& r) { Orbital_Density_P(1, 1, whole, whole, whole, 11, 11, 11, r); }),
              0.5 * 0.9 * 0.18656, 2.0e-5);
  // QUAD: radial code 2 (0 .. l) gives nothing, 3 the hydrogen-like 3d.
  Multipole_Records.clear();
  set_atom(2, "Ni1", "QUAD", {0, 0, 0}, 0.5f, {0, 2, 0, 0, 0, 0}, {0.9f, 1.0f, 0, 0, 0, 0, 0, 0, 0, 0, 6.0f});
  EXPECT_EQ(at_one_angstrom([](dm::Density_Map& r) { Orbital_Density_D(1, 2, whole, whole, whole, 11, 11, 11, r); }),
            0.0f);
  Multipole_Records.back().Exponents[1] = 3;
  // A(22+) on y(2,2,+) = sqrt(15/(16 pi)) (x^2 - y^2)/r^2 along x.
  const double y22 = std::sqrt(15.0 / (16.0 * 3.141592653589793));
  const double R3d = model_tests::hydrogen(3, 2, 6.0, 1.0);
  EXPECT_NEAR(at_one_angstrom([](dm::Density_Map& r) { Orbital_Density_D(1, 2, whole, whole, whole, 11, 11, 11, r); }),
              0.5 * 0.9 * R3d * R3d * y22 * y22, 1.0e-5 * std::abs(R3d * R3d));
  // DISP with radial code 0 or 1: the message, and nothing even with no
  // amplitudes.
  for (int code : {0, 1}) {
    Recorded_Messages = {};
    set_atom(3, "Si1", "DISP", {0, 0, 0}, 0.5f, {1, 1, code, 0, 0, 0}, {0.9f});
    EXPECT_EQ(at_one_angstrom([](dm::Density_Map& r) { Sp_Hybrid_Density(1, 3, whole, whole, whole, 11, 11, 11, r); }),
              0.0f);
    ASSERT_FALSE(Recorded_Messages.boxes.empty());
    EXPECT_EQ(Recorded_Messages.boxes.back().text, "    Radial part taken from ITB not accounted in the density");
  }
  // A DIPO without occupation: the message, and a zero density.
  Recorded_Messages = {};
  set_atom(1, "Cu1", "DIPO", {0, 0, 0}, 0.5f, {0, -1, 0, 0, 0, 0}, {0.0f, 1.0f, 0, 0, 0, 0, 2.0f});
  EXPECT_EQ(at_one_angstrom([](dm::Density_Map& r) { Orbital_Density_P(1, 1, whole, whole, whole, 11, 11, 11, r); }),
            0.0f);
  ASSERT_FALSE(Recorded_Messages.boxes.empty());
  EXPECT_EQ(Recorded_Messages.boxes.back().text, "    P-orbital without occupacy");
  // MULT: every exponent power 0 adds nothing; A(00+) with power 2, Zed 3:
  // T_2(1) y(0,0,+) A(00+) = 3^5 exp(-3)/4! 0.28209478 A(00+).
  set_atom(4, "Fe1", "MULT", {0, 0, 0}, 0.5f, {0, 0, 0, 0, 0, 0}, {1.4f, 3.0f});
  EXPECT_EQ(at_one_angstrom([](dm::Density_Map& r) { Multipole_Density(1, 4, whole, whole, whole, 11, 11, 11, r); }),
            0.0f);
  Multipole_Records.back().Exponents[0] = 2;
  EXPECT_NEAR(at_one_angstrom([](dm::Density_Map& r) { Multipole_Density(1, 4, whole, whole, whole, 11, 11, 11, r); }),
              0.5 * 243.0 * std::exp(-3.0) / 24.0 * 0.28209478 * 1.4, 1.0e-5);
}

// The hydrogen-like radial functions: normalised over r^2 dr in angstrom,
// the (2, 1) function a single term.
TEST(HydrogenRadialValue, NormalisedFunctionsAndTheSingleTermOfTwoP) {
  constexpr double a0 = 0.52917725;
  for (const auto& [n, l] : std::vector<std::pair<int, int>>{{1, 0}, {2, 1}, {3, 0}, {3, 2}, {4, 1}, {4, 3}}) {
    const float Z = 3.5f;
    const double norm = model_tests::simpson(
        [&](double r) {
          const double R = Hydrogen_Radial_Value(l, n, Z, static_cast<float>(r));
          return r * r * R * R;
        },
        40.0 * n / Z);
    EXPECT_NEAR(norm, 1.0, 1.0e-4) << n << " " << l;
    for (float r : {0.1f, 0.4f, 1.3f})
      EXPECT_NEAR(std::abs(Hydrogen_Radial_Value(l, n, Z, r)), std::abs(model_tests::hydrogen(n, l, Z, r)),
                  2.0e-5 * (1.0 + std::abs(model_tests::hydrogen(n, l, Z, r))))
          << n << " " << l << " " << r;
  }
  const float Z = 2.0f, r = 0.7f;
  const double rho = 2.0 * Z * r / (2.0 * a0);
  const double single = 2.0 * Z * std::sqrt(6.0 * Z) / 4.0 * std::exp(-rho / 2.0) * rho / 6.0 / std::pow(a0, 1.5);
  EXPECT_NEAR(Hydrogen_Radial_Value(1, 2, Z, r), single, 1.0e-5 * single);
  EXPECT_EQ(Hydrogen_Radial_Value(2, 2, Z, r), 0.0f);
}

// On a caller-given 61-point grid of a 5 angstrom cube the map of one
// normalised orbital, summed times the voxel volume, is its site occupancy
// times Occ times the operators of the group (the map is not divided by
// them).
TEST_F(DensityMaps, NormalisedOrbitalIntegratesToItsOccupationTimesTheOperators) {
  load_phase(1, "P m m m", {5.0f, 5.0f, 5.0f});
  at1(Phase_Flags, 1).Nat = 1;
  set_atom(1, "Ni1", "QUAD", {0.23f, 0.31f, 0.37f}, 0.75f, {0, -3, 0, 0, 0, 0},
           {0.8f, 1.0f, 0.4f, 30.0f, 0.3f, 0.0f, 0.2f, -60.0f, 0.5f, 10.0f, 4.0f});
  Magnetization_Density_Maps(1, 0, 1, std::array<int, 3>{61, 61, 61});
  const dm::Bin_Map_File map = read_map("abc_dens_1.bin");
  double sum = 0.0;
  for (int i = 1; i <= 60; ++i)
    for (int j = 1; j <= 60; ++j)
      for (int k = 1; k <= 60; ++k) sum += map.Values(i, j, k);
  const double voxel = std::pow(5.0 / 60.0, 3);
  EXPECT_NEAR(sum * voxel, 0.75 * 0.8 * 8.0, 0.01 * 0.75 * 0.8 * 8.0);
}

// A binary map that cannot be written is reported; the grid files are still
// written.
TEST_F(DensityMaps, AnUnwritableBinaryMapIsReportedAndTheGridsWritten) {
  load_phase(1, "P 1", {5.0f, 5.0f, 5.0f});
  fs::create_directory("abc_dens_1.bin");
  Magnetization_Density_Maps(1, 0, 0);
  bool reported = false;
  for (const std::string& line : Recorded_Messages.screen)
    reported = reported || line.find("Error opening the file: abc_dens_1.bin") != std::string::npos;
  EXPECT_TRUE(reported);
  EXPECT_TRUE(fs::is_regular_file("abc_dens_1.vts"));
  EXPECT_TRUE(fs::is_regular_file("abc_dens_1.pgrid"));
}

}  // namespace
