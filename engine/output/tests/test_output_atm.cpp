// The atom-coordinate file of a phase: positions against an expansion by the
// whole group done here (in the phase's setting and in a transformed one),
// the duplicates that each Jdi drops or adds, the magnetic blocks with their
// moments and phases, the scene-file lines, the header of the propagation
// vectors, and the refusals (a singular transformation, a file that cannot be
// created).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "structure_output_test_phases.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fixed_text.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
using namespace tlvr::engine::structure_test;
namespace cs = tlvr::crystallographic_symmetry;
using tlvr::at1;
using V3 = std::array<double, 3>;

class AtomFile : public ::testing::Test {
 protected:
  Engine_Test_State state;
  Scratch_Directory dir;
  void SetUp() override {
    Control_Code = "abc";
    Open_Run_File(2, 0, 0);
  }
};

// The coordinates of the plain lines (label, three numbers) of the file.
struct Plain_Line {
  std::string name;
  V3 x{};
};
std::vector<Plain_Line> plain_lines(const std::vector<std::string>& lines) {
  std::vector<Plain_Line> out;
  for (const std::string& l : lines) {
    if (l.size() < 33 || l.rfind("TITLE", 0) == 0 || l.rfind("CELL", 0) == 0 || l.rfind("SPGR", 0) == 0) continue;
    Plain_Line p;
    p.name = std::string(tlvr::text::trimmed(l.substr(0, 8)));
    std::istringstream(l.substr(9)) >> p.x[0] >> p.x[1] >> p.x[2];
    out.push_back(p);
  }
  return out;
}

double cell_distance(const V3& a, const V3& b) {
  double d = 0.0;
  for (int i = 0; i < 3; ++i) {
    const double t = a[i] - b[i];
    d += std::fabs(t - std::round(t));
  }
  return d;
}

// Every image of x by the whole group (centrings and inversion included),
// modulo 1, each once; then written in the frame (T^-1)^T (r - o).
std::vector<V3> p1_expansion(int phase, const V3& x, const std::array<std::array<double, 3>, 3>& Tinv_t = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
                             const V3& o = {0, 0, 0}) {
  const cs::Group_Symmetry_Type& g = at1(Phase_Space_Group, phase);
  std::vector<V3> out;
  for (int s = 1; s <= g.Multiplicity; ++s) {
    const cs::Seitz_Operator_Type& op = at1(g.SymOp, s);
    V3 r{};
    for (int i = 0; i < 3; ++i) r[i] = op.Rotation[i][0] * x[0] + op.Rotation[i][1] * x[1] + op.Rotation[i][2] * x[2] + op.Translation[i];
    V3 w{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) w[i] += Tinv_t[i][j] * (r[j] - o[j]);
    if (std::none_of(out.begin(), out.end(), [&](const V3& y) { return cell_distance(w, y) < 1e-4; })) out.push_back(w);
  }
  return out;
}

void expect_same_positions(const std::vector<Plain_Line>& got, const std::vector<V3>& expected) {
  EXPECT_EQ(got.size(), expected.size());
  for (const V3& e : expected)
    EXPECT_TRUE(std::any_of(got.begin(), got.end(), [&](const Plain_Line& l) { return cell_distance(l.x, e) < 2e-5; }))
        << e[0] << " " << e[1] << " " << e[2];
  for (const Plain_Line& l : got)
    for (double c : l.x) {
      EXPECT_GE(c, -0.00001);
      EXPECT_LT(c, 0.99999);
    }
}

TEST_F(AtomFile, CentrosymmetricPhaseWritesEachAtomOnceOrWithItsInvertedImage) {
  for (int jdi : {1, 2}) {
    Set_Phase(1, "P -1", {5.0f, 6.0f, 7.0f, 80.0f, 95.0f, 100.0f}, 2);
    at1(Phase_Flags, 1).Jdi = jdi;
    Set_Atom(1, "O1", "O", 0.1f, 0.2f, 0.3f);
    Set_Atom(2, "Fe1", "FE", 0.5f, 0.0f, 0.5f);  // on an inversion centre
    Write_Atm_File(1, 0);
    const std::vector<std::string> lines = file_lines("abc1.atm");
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "TITLE  Atom coordinates of phase no:  1");
    EXPECT_EQ(lines[1], "CELL    5.000000   6.000000   7.000000  80.000000  95.000000 100.000000");
    EXPECT_EQ(lines[2], "SPGR P -1                ");
    const std::vector<Plain_Line> p = plain_lines(lines);
    if (jdi == 1) {
      ASSERT_EQ(p.size(), 2u);
      EXPECT_EQ(lines[3], "O1_1      0.10000 0.20000 0.30000");
      EXPECT_EQ(p[1].name, "Fe1_1");
    } else {
      ASSERT_EQ(p.size(), 3u);
      EXPECT_EQ(lines[4], "O1_2      0.90000 0.80000 0.70000");
      EXPECT_EQ(p[2].name, "Fe1_1");
    }
  }
}

TEST_F(AtomFile, CentredImagesDroppedWithJdiOneAndAddedWithJdiTwo) {
  for (int jdi : {1, 2}) {
    Set_Phase(1, "C 2 2 2", {5.0f, 6.0f, 7.0f, 90.0f, 90.0f, 90.0f}, 2);
    at1(Phase_Flags, 1).Jdi = jdi;
    Set_Atom(1, "Cu1", "CU", 0.25f, 0.25f, 0.0f);  // its two-fold image along z is its centred copy
    Set_Atom(2, "O1", "O", 0.1f, 0.2f, 0.3f);
    Write_Atm_File(1, 0);
    std::vector<Plain_Line> cu, o;
    for (const Plain_Line& l : plain_lines(file_lines("abc1.atm"))) (l.name.rfind("Cu1", 0) == 0 ? cu : o).push_back(l);
    if (jdi == 1) {
      EXPECT_EQ(cu.size(), 2u);
      EXPECT_EQ(o.size(), 4u);
    } else {
      expect_same_positions(cu, p1_expansion(1, {0.25, 0.25, 0.0}));
      expect_same_positions(o, p1_expansion(1, {0.1, 0.2, 0.3}));
      EXPECT_EQ(o.size(), 8u);
    }
  }
}

TEST_F(AtomFile, PositionsOfATransformedSettingAgainstTheWholeGroup) {
  for (int jdi : {2, -2}) {
    Engine_Test_State fresh;
    Control_Code = "abc";
    Set_Phase(1, "P 21/c", {5.0f, 6.0f, 7.0f, 90.0f, 100.0f, 90.0f}, 1);
    Phase_Flags_Type& f = at1(Phase_Flags, 1);
    f.Jdi = jdi;
    // x' = -z, y' = y... given as rows (read as columns with Jdi -2), and an
    // origin that is not an inversion centre.
    Phase_Block_Type& b = at1(Phase_Blocks, 1);
    b.Cell_Transform = {{{0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}}};
    b.Cell_Origin = {0.1f, 0.2f, 0.05f};
    Set_Atom(1, "O1", "O", 0.11f, 0.23f, 0.37f);
    Write_Atm_File(1, 0);
    std::array<std::array<double, 3>, 3> T{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) T[i][j] = jdi == 2 ? b.Cell_Transform[i][j] : b.Cell_Transform[j][i];
    // T is orthogonal: (T^-1)^T = T.
    expect_same_positions(plain_lines(file_lines("abc1.atm")),
                          p1_expansion(1, {0.11, 0.23, 0.37}, T, {0.1, 0.2, 0.05}));
  }
}

TEST_F(AtomFile, ASingularTransformationIsRefused) {
  Set_Phase(1, "P 1", {5.0f, 6.0f, 7.0f, 90.0f, 90.0f, 90.0f}, 1);
  at1(Phase_Flags, 1).Jdi = 2;
  at1(Phase_Blocks, 1).Cell_Transform = {{{1.0f, 1.0f, 0.0f}, {2.0f, 2.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
  Recorded_Messages.screen.clear();
  Write_Atm_File(1, 0);
  EXPECT_FALSE(std::filesystem::exists("abc1.atm"));
  EXPECT_TRUE(has_text(Recorded_Messages.screen, "ERROR: the transformation of the atom-coordinate file of phase 1 is singular"));
}

TEST_F(AtomFile, AFileThatCannotBeCreatedStopsThroughTheBox) {
  Set_Phase(1, "P 1", {5.0f, 6.0f, 7.0f, 90.0f, 90.0f, 90.0f}, 1);
  at1(Phase_Flags, 1).Jdi = 1;
  std::filesystem::create_directory("abc1.atm");
  Recorded_Messages.boxes.clear();
  EXPECT_ANY_THROW(Write_Atm_File(1, 0));
  ASSERT_FALSE(Recorded_Messages.boxes.empty());
  EXPECT_NE(Recorded_Messages.boxes.back().text.find("abc1.atm"), std::string::npos);
}

TEST_F(AtomFile, NamesAndTheReductionOfACoordinate) {
  Set_Phase(1, "F m -3 m", {8.0f, 8.0f, 8.0f, 90.0f, 90.0f, 90.0f}, 2);
  at1(Phase_Flags, 1).Jdi = 2;
  Set_Atom(1, "ABCDEF", "O", 0.11f, 0.07f, 0.03f);   // 192 positions
  Set_Atom(2, "Q", "O", 0.999995f, 0.0f, 0.0f);      // the origin, written below 0
  Write_Atm_File(1, 0);
  const std::vector<Plain_Line> p = plain_lines(file_lines("abc1.atm"));
  ASSERT_EQ(p.size(), 196u);  // 192, and the origin with its three centred copies
  EXPECT_EQ(p[99].name, "ABCDEF_1");  // ABCDEF_100 cut to eight characters
  EXPECT_EQ(p[9].name, "ABCDEF_1");   // ABCDEF_10
  EXPECT_EQ(p[192].name, "Q_1");
  EXPECT_LT(p[192].x[0], 0.0);
  EXPECT_GE(p[192].x[0], -0.00001);
}

// A magnetic phase of P -1 given with Cen 2: the inverted copies take the
// magnetic matrix of their operator; the lines are the atom blocks of the
// control file with the codewords; the phase's group stays as it was.
TEST_F(AtomFile, MagneticBlocksWithTheMomentOfEveryCopy) {
  Set_Phase(1, "P -1", {5.0f, 6.0f, 7.0f, 90.0f, 90.0f, 90.0f}, 1);
  Phase_Flags_Type& f = at1(Phase_Flags, 1);
  f.Jbt = 1;
  f.Jdi = 1;
  f.Nvk = 1;
  at1(Phase_Blocks, 1).K_Vector = {{0.5f, 0.0f, 0.0f}};
  at1(Phase_Blocks, 1).K_Used = {0, 1};
  at1(Phase_Symmetry, 1).Mag_Index(1, 1) = -1;  // the moment reversed: minus the identity
  at1(Phase_Symmetry, 1).Mag_Phase(1, 1) = 0.25f;
  Set_Atom(1, "Mn1", "MMN2", 1.2f, 0.3f, 0.4f);
  at1(Atom_Parameters.Mag, 1) = 1;
  at1(Atom_Parameters.Vek, 1) = 1;
  at1(Atom_Parameters.N_t, 1) = 1;
  Atom_Parameters.Atom_Value(1, 6) = 3.0f;
  Atom_Parameters.Atom_Value(1, 12) = 0.1f;
  Atom_Parameters.Atom_Code(1, 6) = 1.0f;
  Atom_Parameters.Atom_Number(1, 6) = 5;
  Codeword_State.Codes_Decoded = true;
  const cs::Group_Symmetry_Type before = at1(Phase_Space_Group, 1);
  Write_Cif_Report("before.cif", 1, 1);
  Write_Atm_File(1, 0);
  // The CIF report written after it still shows the phase's own group.
  Write_Cif_Report("after.cif", 1, 1);
  const std::vector<std::string> cif = file_lines("after.cif");
  EXPECT_EQ(cif, file_lines("before.cif"));
  EXPECT_TRUE(has_line(cif, "'-x,-y,-z'")) << ::testing::PrintToString(cif);
  const std::vector<std::string> lines = file_lines("abc1.atm");
  EXPECT_TRUE(has_line(lines, "JBTV   1"));
  EXPECT_TRUE(has_line(lines, "VECK   1"));
  EXPECT_TRUE(has_line(lines, "Vk_1   0.50000  0.00000  0.00000     MAG           "));
  // Position 1: x 1.2 brought to 0.2 by the translation -1, phase
  // k.(-1) + MagPh + the operator's phase = -0.5 + 0.1 + 0.25; position 2
  // the inverted copy, brought in by (2, 1, 1): 1.0 + 0.1.
  EXPECT_TRUE(has_line(lines, "Mn1    MMN2  1  1  0.20000 0.30000 0.40000 0.50000 1.00000  -3.000   0.000   0.000"));
  EXPECT_TRUE(has_line(lines, "                    0.00    0.00    0.00    0.00    0.00   51.00    0.00    0.00"));
  EXPECT_TRUE(has_line(lines, "   0.000   0.000   0.000   0.000   0.000   0.000-0.15000"));
  EXPECT_TRUE(has_line(lines, "Mn1    MMN2  1  1  0.80000 0.70000 0.60000 0.50000 1.00000  -3.000   0.000   0.000"));
  EXPECT_TRUE(has_line(lines, "   0.000   0.000   0.000   0.000   0.000   0.000 1.10000"));
  EXPECT_EQ(lines.size(), 6u + 8u);
  const cs::Group_Symmetry_Type& after = at1(Phase_Space_Group, 1);
  EXPECT_EQ(after.Multiplicity, before.Multiplicity);
  EXPECT_EQ(after.SymOp.size(), before.SymOp.size());
  for (std::size_t k = 0; k < before.SymOp.size(); ++k) EXPECT_EQ(after.SymOp[k].Rotation, before.SymOp[k].Rotation);
}

// Scene-file lines of a magnetic phase whose vectors were completed by
// their opposites: VECK counts the given vectors, Vek -1 takes the second
// stored one.
TEST_F(AtomFile, SceneLinesAndTheOppositeVector) {
  Set_Phase(1, "P 1", {5.0f, 6.0f, 7.0f, 90.0f, 90.0f, 90.0f}, 1);
  Phase_Flags_Type& f = at1(Phase_Flags, 1);
  f.Jbt = 1;
  f.Jdi = -1;
  f.Nvk = 2;
  f.Nvk_Minus = "Y";
  at1(Phase_Blocks, 1).K_Vector = {{0.3f, 0.0f, 0.0f}, {-0.3f, 0.0f, 0.0f}};
  Set_Atom(1, "Mn1", "MMN2", 1.2f, 0.3f, 0.4f);
  at1(Atom_Parameters.Vek, 1) = -1;
  at1(Atom_Parameters.N_t, 1) = 1;
  Atom_Parameters.Atom_Value(1, 7) = 2.0f;
  Write_Atm_File(1, 0);
  const std::vector<std::string> lines = file_lines("abc1.atm");
  EXPECT_TRUE(has_line(lines, "VECK   1"));
  EXPECT_TRUE(has_line(lines, "ATOM Mn1      0.20000  0.30000  0.40000  0.50000  1.00000     MMN2"));
  // phi = k2 . (-1, 0, 0) with k2 = (-0.3, 0, 0): 0.3.
  EXPECT_TRUE(has_line(lines, "MK_P   1     0.000    2.000    0.000    0.000    0.000    0.000  0.30000"));
}

TEST_F(AtomFile, ConeWithoutIntegratedDataHasTheZeroVectorFirst) {
  Set_Phase(1, "P 1", {5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f}, 1);
  Phase_Flags_Type& f = at1(Phase_Flags, 1);
  f.Jbt = 5;
  f.Jdi = -1;
  f.Nvk = 1;
  at1(Phase_Blocks, 1).K_Vector = {{0.0f, 0.0f, 0.2f}};
  Set_Atom(1, "Mn1", "MMN2", 0.0f, 0.0f, 0.0f);
  Atom_Parameters.Atom_Value(1, 6) = 2.0f;   // moment
  Atom_Parameters.Atom_Value(1, 7) = 90.0f;  // a flat cone: no axial part
  Write_Atm_File(1, 0);
  const std::vector<std::string> lines = file_lines("abc1.atm");
  EXPECT_TRUE(has_line(lines, "VECK   2"));
  EXPECT_TRUE(has_line(lines, "Vk_1   0.00000  0.00000  0.00000"));
  EXPECT_TRUE(has_line(lines, "Vk_2   0.00000  0.00000  0.20000"));
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[7], "ATOM Mn1      0.00000  0.00000  0.00000  0.50000  1.00000     MMN2");
  EXPECT_EQ(lines[8].substr(0, 8), "MK_P   1");
  EXPECT_EQ(lines[9], "MK_P   2     2.000    0.000    0.000   -0.000    2.000    0.000  0.00000");
}

TEST_F(AtomFile, VectorTagsAndTwoColumnNumbers) {
  Set_Phase(1, "P 1", {5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f}, 0);
  Phase_Flags_Type& f = at1(Phase_Flags, 1);
  f.Jbt = 1;
  f.Jdi = 1;
  f.Nvk = 10;
  Phase_Block_Type& b = at1(Phase_Blocks, 1);
  b.K_Vector.assign(10, {0.0f, 0.0f, 0.5f});
  b.K_Used.assign(11, 0);
  b.K_Used_Dep.assign(11, 0);
  b.K_Used[1] = b.K_Used_Dep[1] = 1;
  b.K_Used[2] = 1;
  b.K_Used_Dep[3] = 1;
  Write_Atm_File(1, 0);
  const std::vector<std::string> lines = file_lines("abc1.atm");
  EXPECT_TRUE(has_line(lines, "Vk_1   0.00000  0.00000  0.50000   DEP MAG         "));
  EXPECT_TRUE(has_line(lines, "Vk_2   0.00000  0.00000  0.50000     MAG           "));
  EXPECT_TRUE(has_line(lines, "Vk_3   0.00000  0.00000  0.50000     DEP           "));
  EXPECT_TRUE(has_line(lines, "Vk_4   0.00000  0.00000  0.50000    MAG            "));
  EXPECT_TRUE(has_line(lines, "Vk_10   0.00000  0.00000  0.50000    MAG            "));
}

}  // namespace
