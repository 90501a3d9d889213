// The automatic constraints of whole phases: cells by their Laue class,
// named site patterns, shared sites, isotropic atoms made anisotropic, the
// opposite propagation vectors, and what runs with Aut off.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_codewords.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_math_general.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using tlvr::at1;
namespace cs = tlvr::crystallographic_symmetry;

struct Site {
  std::string label;
  std::array<float, 3> x;
  int nt = 0;
};

// One phase of the group with its Laue class number and cell, the atoms
// given, every codeword 0, Aut on.
void phase_of(const std::string& symbol, int laue, std::array<float, 6> cell, const std::string& title,
              const std::vector<Site>& atoms) {
  Dimension_Limits = {1, 40, 30, 500, 8};
  Allocate_Engine_Arrays();
  Reset_Engine_Data();
  Run_Flags.Nph = 1;
  Run_Flags.Aut = true;
  cs::set_spacegroup(symbol, at1(Phase_Space_Group, 1));
  at1(Phase_Symmetry, 1).Laue = laue;
  tlvr::crystal_metrics::set_crystal_cell({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]},
                                          at1(Phase_Cell, 1), "A");
  at1(Phase_Cell_Stored, 1) = true;
  for (int i = 0; i < 6; ++i) Profile_Parameters.Phase_Pattern_Cell(1, i + 1, 1) = cell[i];
  at1(Phase_Commands, 1).Phase_Name = title;
  at1(Phase_Flags, 1).Nat = static_cast<int>(atoms.size());
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    const int a = static_cast<int>(i) + 1;
    at1(Atom_Parameters.Atom_Label, a) = atoms[i].label;
    at1(Atom_Parameters.Atom_Type, a) = atoms[i].label.substr(0, 2);
    at1(Atom_Parameters.N_t, a) = atoms[i].nt;
    for (int j = 0; j < 3; ++j) Atom_Parameters.Atom_Value(a, j + 1) = atoms[i].x[j];
    Atom_Parameters.Atom_Value(a, 4) = 0.5f;
  }
}

std::array<float, 6> cell_codes() {
  std::array<float, 6> c{};
  for (int i = 0; i < 6; ++i) c[i] = Profile_Parameters.Profile_Code(1, 6 + i, 1);
  return c;
}

std::array<float, 6> beta_codes(int atom) {
  std::array<float, 6> c{};
  for (int i = 0; i < 6; ++i) c[i] = Atom_Parameters.Atom_Code(atom, 13 + i);
  return c;
}

std::array<float, 3> xyz_codes(int atom) {
  return {Atom_Parameters.Atom_Code(atom, 1), Atom_Parameters.Atom_Code(atom, 2), Atom_Parameters.Atom_Code(atom, 3)};
}

struct Cell_Case {
  const char* symbol;
  int laue;
  std::array<float, 6> cell;
  std::array<float, 6> codes;  // a b c alpha beta gamma after "VARY cell"
  std::array<float, 6> values;
};

TEST(SymmetryConstraints, CellFollowsItsLaueClass) {
  // The rule numbers a (and alpha on rhombohedral axes); the other refined
  // codewords keep their bare multiplier for the automatic numbering.
  const std::vector<Cell_Case> cases = {
      {"F m -3 m", 14, {4, 4, 4, 90, 90, 90}, {11, 11, 11, 0, 0, 0}, {4, 4, 4, 90, 90, 90}},
      {"P 63/m m c", 12, {3, 3, 5, 90, 90, 100}, {11, 11, 1, 0, 0, 11}, {3, 3, 5, 90, 90, 120}},
      {"P 4/m m m", 5, {3, 3, 5, 90, 90, 90}, {11, 11, 1, 0, 0, 0}, {3, 3, 5, 90, 90, 90}},
      {"R -3 m:R", 7, {5, 5, 5, 60, 60, 60}, {11, 11, 11, 21, 21, 21}, {5, 5, 5, 60, 60, 60}},
      {"P 1 2/c 1", 2, {3, 4, 5, 90, 100, 90}, {11, 1, 1, 0, 1, 0}, {3, 4, 5, 90, 100, 90}},
      {"P m m m", 3, {3, 4, 5, 90, 90, 90}, {11, 1, 1, 0, 0, 0}, {3, 4, 5, 90, 90, 90}},
      {"P -1", 1, {3, 4, 5, 80, 100, 110}, {11, 1, 1, 1, 1, 1}, {3, 4, 5, 80, 100, 110}},
  };
  for (const Cell_Case& c : cases) {
    Engine_Test_State state;
    phase_of(c.symbol, c.laue, c.cell, "VARY cell", {});
    Symmetry_Constraints(0);
    EXPECT_EQ(cell_codes(), c.codes) << c.symbol;
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(Current_Cell[i], c.values[i]) << c.symbol << " " << i;
    EXPECT_EQ(Codeword_State.Maximum_Lcode, c.laue == 7 ? 2 : 1) << c.symbol;
  }
  Engine_Test_State state;
  phase_of("F m -3 m", 14, {4, 4, 4, 90, 90, 90}, "VARY cell FIX cell", {});
  Symmetry_Constraints(0);
  EXPECT_EQ(cell_codes(), (std::array<float, 6>{}));
}

TEST(SymmetryConstraints, NamedSitePatterns) {
  Engine_Test_State state;
  // Fm-3m 4a (m-3m), P6/mmm 1a on the sixfold axis at the origin, a mirror
  // site of P4/mmm (x,x,z), a general position.
  phase_of("P 6/m m m", 12, {3, 3, 5, 90, 90, 120}, "VARY xyz b",
           {{"Fe1", {0, 0, 0.21f}, 2}, {"Fe2", {0.13f, 0.27f, 0.41f}, 2}});
  Symmetry_Constraints(0);
  // 0,0,z: x, y fixed, z free; betas aaca00 with b12 = b11 / 2.
  const std::array<float, 3> x1 = xyz_codes(1);
  EXPECT_EQ(x1[0], 0.0f);
  EXPECT_EQ(x1[1], 0.0f);
  EXPECT_GT(x1[2], 10.0f);
  const std::array<float, 6> b1 = beta_codes(1);
  const int n11 = Decode_Codeword(b1[0]).number;
  EXPECT_EQ(b1, (std::array<float, 6>{10.0f * n11 + 1, 10.0f * n11 + 1, b1[2], 10.0f * n11 + 0.5f, 0, 0}));
  EXPECT_NE(Decode_Codeword(b1[2]).number, n11);
  // The general position keeps three free coordinates and six free betas.
  const std::array<float, 6> b2 = beta_codes(2);
  for (int i = 0; i < 6; ++i)
    for (int j = i + 1; j < 6; ++j) EXPECT_NE(Decode_Codeword(b2[i]).number, Decode_Codeword(b2[j]).number);

  Engine_Test_State cubic;
  phase_of("F m -3 m", 14, {4, 4, 4, 90, 90, 90}, "VARY b", {{"Fe1", {0, 0, 0}, -2}});
  Atom_Parameters.Atom_Code(1, 4) = 41.0f;
  Symmetry_Constraints(0);
  // Type -2 becomes anisotropic: b11 keeps parameter 4, b22 and b33 follow,
  // the cross terms are fixed at 0; B is gone.
  EXPECT_EQ(at1(Atom_Parameters.N_t, 1), 2);
  EXPECT_EQ(beta_codes(1), (std::array<float, 6>{41, 41, 41, 0, 0, 0}));
  EXPECT_EQ(Atom_Parameters.Atom_Code(1, 4), 0.0f);
  EXPECT_EQ(Atom_Parameters.Atom_Value(1, 4), 0.0f);
  const float beta = 0.5f / 4.0f / 16.0f;  // (B / 4) a*^2
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(Atom_Parameters.Atom_Value(1, 13 + i), beta, 1e-7) << i;
  EXPECT_EQ(xyz_codes(1), (std::array<float, 3>{}));
}

TEST(SymmetryConstraints, SiteUnitRules) {
  const cs::Group_Symmetry_Type& g = [] {
    static cs::Group_Symmetry_Type group;
    cs::set_spacegroup("P 4/m m m", group);
    return std::cref(group);
  }();
  tlvr::math_general::set_epsg(0.001f);
  // General position: numbers kept, new number for a bare multiplier, an
  // unrefined coordinate stays 0.
  int lcode = 7;
  std::array<float, 3> c = {31.0f, -0.5f, 0.0f};
  Get_atompos_ctr({0.11f, 0.23f, 0.37f}, g, lcode, c);
  EXPECT_EQ(c, (std::array<float, 3>{31.0f, -80.5f, 0.0f}));
  EXPECT_EQ(lcode, 8);
  // x,x,z mirror site: y follows x, its own multiplier replaced; a codeword
  // 0 stays 0 even when the site ties it.
  lcode = 0;
  c = {1.0f, 0.5f, 1.0f};
  Get_atompos_ctr({0.2f, 0.2f, 0.31f}, g, lcode, c);
  EXPECT_EQ(c, (std::array<float, 3>{11.0f, 11.0f, 31.0f}));
  EXPECT_EQ(lcode, 3);  // the number given to y is not handed back
  c = {1.0f, 0.0f, 1.0f};
  Get_atompos_ctr({0.2f, 0.2f, 0.31f}, g, lcode, c);
  EXPECT_EQ(c[1], 0.0f);
  // The inversion point fixes all three.
  c = {1.0f, 1.0f, 1.0f};
  Get_atompos_ctr({0.5f, 0.5f, 0.5f}, g, lcode, c);
  EXPECT_EQ(c, (std::array<float, 3>{}));

  // Betas: nothing asked, nothing changes; a negative relation factor gives
  // a negative codeword whatever the input's sign.
  std::array<float, 6> betas = {0.01f, 0.02f, 0.03f, 0.004f, 0.005f, 0.006f};
  std::array<float, 6> codes = {0.001f, 0, 0, 0, 0, 0.002f};
  const std::array<float, 6> betas_before = betas, codes_before = codes;
  lcode = 5;
  get_atombet_ctr({0.2f, 0.2f, 0.31f}, betas, g, lcode, codes);
  EXPECT_EQ(betas, betas_before);
  EXPECT_EQ(codes, codes_before);
  EXPECT_EQ(lcode, 5);
  cs::Group_Symmetry_Type cubic;
  cs::set_spacegroup("P m -3 m", cubic);
  codes = {1, 1, 1, -1, -1, 1};
  lcode = 0;
  get_atombet_ctr({0.2f, 0.2f, 0.2f}, betas, cubic, lcode, codes);  // x,x,x: 3m
  EXPECT_EQ(codes, (std::array<float, 6>{11, 11, 11, 41, 41, 41}));
  codes = {1, 1, 1, 1, 1, 1};
  lcode = 0;
  get_atombet_ctr({0.2f, -0.2f, 0.2f}, betas, cubic, lcode, codes);  // x,-x,x
  EXPECT_EQ(codes, (std::array<float, 6>{11, 11, 11, 41, -41, 41}));
  EXPECT_FLOAT_EQ(betas[4], -betas[3]);
  EXPECT_EQ(lcode, 6);
  // m-3m at the origin: a beta not asked for stays 0 while its value follows
  // b11; one asked for but tied to a b11 that is not refined is fixed too.
  betas = {0.01f, 0.02f, 0.03f, 0.004f, 0.005f, 0.006f};
  codes = {1, 0, 1, 1, 0, 0};
  lcode = 0;
  get_atombet_ctr({0, 0, 0}, betas, cubic, lcode, codes);
  EXPECT_EQ(codes, (std::array<float, 6>{11, 0, 11, 0, 0, 0}));
  EXPECT_EQ(betas, (std::array<float, 6>{0.01f, 0.01f, 0.01f, 0, 0, 0}));
  codes = {0, 1, 1, 0, 0, 0};
  get_atombet_ctr({0, 0, 0}, betas, cubic, lcode, codes);
  EXPECT_EQ(codes, (std::array<float, 6>{}));
  EXPECT_EQ(lcode, 5);  // numbers handed out and then tied are not handed back
  tlvr::math_general::set_epsg_default();
}

TEST(SymmetryConstraints, SharedSitesTakeTheFirstAtomsCodewords) {
  Engine_Test_State state;
  phase_of("P m -3 m", 14, {4, 4, 4, 90, 90, 90}, "VARY xyz b",
           {{"Fe1", {0.2f, 0.2f, 0.2f}, 0}, {"Co1", {0.2f, 0.2f, 0.2005f}, 0}, {"Ni1", {0.2f, 0.2f, 0.2f}, 2}});
  at1(Phase_Commands, 1).Command_Lines = {"FIX b_Co1"};
  at1(Phase_Commands, 1).Command_Count = 1;
  Symmetry_Constraints(0);
  // Co1 shares Fe1's site (its own FIX is not applied); Ni1 differs in kind.
  EXPECT_EQ(xyz_codes(2), xyz_codes(1));
  EXPECT_EQ(Atom_Parameters.Atom_Code(2, 4), Atom_Parameters.Atom_Code(1, 4));
  EXPECT_GT(Atom_Parameters.Atom_Code(2, 4), 10.0f);
  EXPECT_FLOAT_EQ(Atom_Parameters.Atom_Value(2, 3), 0.2f);
  EXPECT_NE(Decode_Codeword(xyz_codes(3)[0]).number, Decode_Codeword(xyz_codes(1)[0]).number);
}

TEST(SymmetryConstraints, OppositeVectorsOncePerReading) {
  for (bool aut : {false, true}) {
    Engine_Test_State state;
    phase_of("P 1", 1, {3, 4, 5, 90, 90, 90}, "VARY xyz cell", {{"Fe1", {0.1f, 0.2f, 0.3f}, 0}});
    Run_Flags.Aut = aut;
    Phase_Flags_Type& f = at1(Phase_Flags, 1);
    f.Nvk = 1;
    f.Nvk_Minus = "Y";
    Phase_Block_Type& b = at1(Phase_Blocks, 1);
    b.K_Vector = {{0.5f, 0.0f, 0.25f}};
    b.K_Vector_Code = {{0.5f, 0.0f, -21.0f}};
    Atom_Parameters.Atom_Code(1, 1) = 31.0f;
    Symmetry_Constraints(0);
    Symmetry_Constraints(0);
    EXPECT_EQ(f.Nvk, 2) << aut;
    ASSERT_EQ(b.K_Vector.size(), 2u);
    EXPECT_EQ(b.K_Vector[1], (std::array<float, 3>{-0.5f, 0.0f, -0.25f}));
    const float kx = aut ? 40.5f : 0.5f;  // numbered above the highest codeword, 3
    EXPECT_EQ(b.K_Vector_Code[0], (std::array<float, 3>{kx, 0.0f, -21.0f})) << aut;
    EXPECT_EQ(b.K_Vector_Code[1], (std::array<float, 3>{-kx, -0.0f, 21.0f})) << aut;
    // With Aut off no codeword of the cell or the atoms changes.
    if (aut) {
      EXPECT_GT(xyz_codes(1)[1], 10.0f);
    } else {
      EXPECT_EQ(xyz_codes(1), (std::array<float, 3>{31.0f, 0.0f, 0.0f}));
      EXPECT_EQ(cell_codes(), (std::array<float, 6>{}));
    }
  }
  Engine_Test_State state;
  phase_of("P 1", 1, {3, 4, 5, 90, 90, 90}, "VARY xyz", {{"Fe1", {0.1f, 0.2f, 0.3f}, 0}});
  Run_Flags.Cry = 3;
  Symmetry_Constraints(0);
  EXPECT_EQ(xyz_codes(1), (std::array<float, 3>{}));
}

TEST(SymmetryConstraints, DebugListingOnlyWhenAsked) {
  Scratch_Directory dir;
  for (int flags : {0, 2, 1}) {
    Engine_Test_State state;
    Control_Code = "job";
    phase_of("P 4/m m m", 5, {3, 3, 5, 90, 90, 90}, "VARY xyz b", {{"Fe1", {0.2f, 0.2f, 0.31f}, 2}});
    Symmetry_Constraints(flags);
    EXPECT_EQ(std::filesystem::exists("job_debug.inf"), flags == 1) << flags;
  }
  std::ifstream in("job_debug.inf");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("    Debug symmetry constraints on PCR-file: job.pcr"), std::string::npos);
  EXPECT_NE(text.find("     Codes   string : (   a    a    c )"), std::string::npos) << text;
  EXPECT_NE(text.find("     Codes and multipliers:  aacdee"), std::string::npos) << text;
}

}  // namespace
