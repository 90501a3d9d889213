// The structures of a symmetry-mode phase: the final structure against the
// sum of its modes (read back from its QZF file by the library's reader),
// its deviations, the scene files of single modes and of irreducible
// representations with their arrows, file names beyond nine, and the bounds
// and reports of the mends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "structure_output_test_phases.h"
#include "tlvr_atom_lists.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_structure_files.h"

namespace tlvr::engine {
namespace {

namespace fs = std::filesystem;
namespace fio = tlvr::fortran_io;
using namespace test_support;
using namespace structure_test;

class ModeStructures : public ::testing::Test {
 protected:
  Engine_Test_State state;
  Scratch_Directory dir;
  void SetUp() override {
    Allocate_Data_Patterns(1, 8);
    Control_Code = "abc";
    Open_Run_File(2, 0, 0);
  }
  std::vector<std::string> listing() {
    fio::flush_unit(7);
    return file_lines("abc.out");
  }
  std::vector<std::string> summary() {
    fio::flush_unit(8);
    return file_lines("abc.sum");
  }
};

// Amplitude k of phase ph: value, display flag, name, and its refined
// parameter with its deviation (number 0: fixed).
void amplitude(int ph, int k, float value, int flag, int number = 0, float sd = 0.0f) {
  Phase_Modes_Type& m = at1(Symmetry_Modes.Phase, ph);
  m.N_Amplitudes = std::max(m.N_Amplitudes, k);
  if (static_cast<int>(m.Amplitude_Name.size()) < k) m.Amplitude_Name.resize(static_cast<std::size_t>(k));
  at1(m.Amplitude_Name, k) = "A" + std::to_string(k);
  at1(m.Amplitude_Flags, k) = flag;
  Profile_Parameters.Profile_Value(ph, 97 + k, 1) = value;
  Profile_Parameters.Profile_Number(ph, 97 + k, 1) = number;
  if (number > 0) Parameter_Vector.SVALX(number) = sd;
}

void vectors(int ph, const std::vector<Mode_Vector_Type>& v) {
  Symmetry_Modes.Modes_Present = true;
  if (Symmetry_Modes.Vector_Modes.size() < static_cast<std::size_t>(ph)) Symmetry_Modes.Vector_Modes.resize(static_cast<std::size_t>(ph));
  at1(Symmetry_Modes.Vector_Modes, ph) = v;
  at1(Symmetry_Modes.Phase, ph).N_vector_modes = static_cast<int>(v.size());
}

// A distorted perovskite-like phase in P 21/c: Ti moved along z by mode 1,
// O1 by modes 1 (along z) and 2 (along x), O2 by none.
void perovskite(int ph, int flag1 = -1, int flag2 = -1) {
  Set_Phase(ph, "P 1 21/c 1", {5.0f, 5.5f, 7.0f, 90.0f, 95.0f, 90.0f}, 3);
  at1(Phase_Flags, ph).Jbt = 6;
  at1(Phase_Commands, ph).Phase_Name = "distorted";
  Set_Atom(1, "Ti1", "TI", 0.0f, 0.0f, 0.0f, 0.4f, 0.5f, "# COLOR BLUE BOND Ti O 0 2.2");
  Set_Atom(2, "O1", "O", 0.25f, 0.25f, 0.0f, 0.6f, 1.0f);
  Set_Atom(3, "O2", "O", 0.0f, 0.5f, 0.25f, 0.6f, 1.0f);
  Atom_Parameters.Atom_Number(1, 4) = 3;  // Biso of Ti refined
  Parameter_Vector.SVALX(3) = 0.02f;
  vectors(ph, {{1, "Ti1", "GM2-", 0.5f, 0.0f, 0.0f, 0.1f},
               {1, "O1", "GM2-", -0.25f, 0.0f, 0.0f, 0.1f},
               {2, "O1", "X5+", 1.0f, 0.05f, 0.0f, 0.0f}});
  amplitude(ph, 1, 0.4f, flag1, 1, 0.01f);
  amplitude(ph, 2, -0.2f, flag2);
  at1(Bond_Valence, ph).Max_dst = 3.0f;
  at1(Bond_Valence, ph).Max_ang = 2.5f;
  at1(Bond_Valence, ph).Tolerance = 20.0f;
}

TEST_F(ModeStructures, FinalStructureIsTheSumOfTheModesAndTheAtomsTakeIt) {
  perovskite(1);
  Write_Mode_Structures(1, 3);
  // x = x0 + sum Coeff V A.
  const float ti_z = 0.5f * 0.1f * 0.4f, o1_z = -0.25f * 0.1f * 0.4f, o1_x = 0.25f + 0.05f * -0.2f;
  EXPECT_FLOAT_EQ(Atom_Parameters.Atom_Value(1, 3), ti_z);
  EXPECT_FLOAT_EQ(Atom_Parameters.Atom_Value(2, 1), o1_x);
  EXPECT_FLOAT_EQ(Atom_Parameters.Atom_Value(2, 3), o1_z);
  EXPECT_FLOAT_EQ(Atom_Parameters.Atom_Value(3, 2), 0.5f);
  // The library's reader finds the same structure in the QZF file.
  crystal_metrics::Cell_Type cell;
  crystallographic_symmetry::Group_Symmetry_Type group;
  atom_lists::Structure_Atom_List_Type atoms;
  structure_files::init_err_structure_files();
  structure_files::read_structure_file("abc_1.qzf", cell, group, atoms, "QZF");
  ASSERT_FALSE(structure_files::structure_error) << structure_files::structure_error_message;
  ASSERT_EQ(atoms.natoms, 3);
  EXPECT_NEAR(atoms.atom[0].x[2], ti_z, 1e-5);
  EXPECT_NEAR(atoms.atom[1].x[0], o1_x, 1e-5);
  EXPECT_NEAR(atoms.atom[1].x[2], o1_z, 1e-5);
  EXPECT_NEAR(cell.Lengths[1], 5.5f, 1e-4);
  EXPECT_EQ(std::string(text::trimmed(group.HM_Symbol)), std::string(text::trimmed(at1(Phase_Space_Group, 1).HM_Symbol)));
  EXPECT_TRUE(at1(Mode_Structure_Qzf_Written, 1));
  const std::vector<std::string> qzf = file_lines("abc_1.qzf");
  // The deviation of Ti z from the refined amplitude: 0.05 x 0.01; O2 has
  // none; Biso of Ti with its deviation, its occupancy without one.
  EXPECT_TRUE(has_text(qzf, "Atom Ti1    TI     0.00000       0.00000       0.0200(5)     0.400(20)     0.50000"));
  EXPECT_TRUE(has_text(qzf, "Atom O2     O      0.00000       0.50000       0.25000       0.60000       1.00000"));
  EXPECT_EQ(qzf.back(), "TOL   20.0000");
  EXPECT_TRUE(has_line(qzf, "DISTANCE "));
  // Every mode's block on the listing, no scene file with flags -1.
  const std::vector<std::string> out = listing();
  EXPECT_TRUE(has_line(out, " => Structure corresponding to the single mode #  1 with amplitude A1             :   0.40000"));
  EXPECT_TRUE(has_line(out, " => Structure corresponding to the single mode #  2 with amplitude A2             :  -0.20000"));
  EXPECT_TRUE(has_line(out, "   === FINAL ATOMS POSITIONS CALCULATED FROM SYMMETRY MODES FOR PHASE:   1"));
  EXPECT_TRUE(has_text(out, " => Final Complete Structure with contribution of all modes "));
  EXPECT_FALSE(fs::exists("abc_1_mode_1.pxt"));
  const std::vector<std::string> sum = summary();
  EXPECT_FALSE(has_text(sum, "Preceded by"));
  EXPECT_TRUE(has_text(sum, "     Atom O1     O      0.24000"));
}

TEST_F(ModeStructures, SceneFilesOfSingleModesWithArrowsAtTheReferencePositions) {
  perovskite(1, 1, 0);
  Write_Mode_Structures(1, 3);
  const std::vector<std::string> one = file_lines("abc_1_mode_1.pxt");
  ASSERT_GT(one.size(), 6u);
  EXPECT_EQ(one[0], "!Title: Structure corresponding to the single mode #  1 with amplitude A1 :   0.40000");
  EXPECT_EQ(one[1], "SPACEG P 1 21/c 1          ");
  EXPECT_EQ(one[2], "CELL     5.00000    5.50000    7.00000    90.0000    95.0000    90.0000");
  EXPECT_EQ(one[3], "box -0.29 1.29  -0.31 1.31 -0.25 1.25");
  // Flag 1: the atoms at their reference positions, the Ti colour in numbers.
  EXPECT_TRUE(has_line(one, "Atom Ti1    TI   0.00000     0.00000     0.00000   COLOR  0.00 0.00 1.00 1.00"));
  EXPECT_TRUE(has_line(one, "BOND Ti O 0 2.2"));
  EXPECT_TRUE(has_line(one, "arrow_disp"));
  EXPECT_TRUE(has_line(one, "SYMM x,y,z"));
  EXPECT_TRUE(has_line(one, "MSYM -u,v,-w, 0.0"));  // of -x,y+1/2,-z+1/2
  // Ti and O1 move along z (tenths of angstrom: 10 c dz); O2 does not; the
  // scale makes the largest arrow 1.2.
  EXPECT_TRUE(has_line(one, "MATOM Ti1 TI        0.00000   0.00000   0.00000   Scale   0.8571"));
  EXPECT_TRUE(has_line(one, "SKP    1   1     0.00000   0.00000  -0.70000  0.00000  0.00000  0.00000    0.00000"));
  EXPECT_TRUE(has_line(one, "SKP    1   1     0.00000   0.00000   1.40000  0.00000  0.00000  0.00000    0.00000"));
  EXPECT_FALSE(has_text(one, "MATOM O2"));
  // Flag 0: displaced positions, no arrows.
  const std::vector<std::string> two = file_lines("abc_1_mode_2.pxt");
  EXPECT_TRUE(has_line(two, "Atom O1     O    0.24000     0.25000     0.00000  "));
  EXPECT_FALSE(has_line(two, "arrow_disp"));
}

TEST_F(ModeStructures, IrrepsWithTheirGlobalAmplitudes) {
  perovskite(1, 2, -1);
  // A second vector of mode 1 under an irrep met before adds no irrep, and
  // an amplitude is counted once.
  std::vector<Mode_Vector_Type> v = at1(Symmetry_Modes.Vector_Modes, 1);
  v.push_back({1, "O2", "GM2-", 1.0f, 0.0f, 0.0f, 0.02f});
  vectors(1, v);
  Write_Mode_Structures(1, 3);
  EXPECT_TRUE(fs::exists("abc_1_Irrep_GM2-.pxt"));
  EXPECT_TRUE(fs::exists("abc_1_Irrep_X5+.pxt"));
  const std::vector<std::string> sum = summary();
  EXPECT_TRUE(has_line(sum, "   => Global Amplitude of Representation GM2-         :  0.400(10)"));
  EXPECT_TRUE(has_line(sum, "   => Global Amplitude of Representation X5+          :  0.20000"));
  const std::vector<std::string> gm = file_lines("abc_1_Irrep_GM2-.pxt");
  EXPECT_EQ(gm[0], "!Title: Structure corresponding to the single Irreducible representation:GM2-");
  EXPECT_TRUE(has_line(gm, "arrow_disp"));
  EXPECT_TRUE(has_text(gm, "MATOM O2 O"));
}

TEST_F(ModeStructures, NumbersBeyondNineInTheFileNames) {
  Run_Flags.Nph = 12;
  perovskite(12, -1, -1);
  for (int k = 3; k <= 100; ++k) amplitude(12, k, 0.0f, k == 10 || k == 100 ? 0 : -1);
  Write_Mode_Structures(12, 3);
  EXPECT_TRUE(fs::exists("abc_12.qzf"));
  EXPECT_TRUE(fs::exists("abc_12_mode_10.pxt"));
  EXPECT_TRUE(fs::exists("abc_12_mode_100.pxt"));
}

TEST_F(ModeStructures, MoreThanFortyEightIrrepsAreBoundedAndSaidSo) {
  perovskite(1, 2, -1);
  std::vector<Mode_Vector_Type> v;
  for (int k = 1; k <= 50; ++k) {
    v.push_back({k, "Ti1", "R" + std::to_string(k), 1.0f, 0.0f, 0.0f, 0.001f});
    amplitude(1, k, 0.1f, k == 1 ? 2 : -1);
  }
  vectors(1, v);
  Recorded_Messages.screen.clear();
  Write_Mode_Structures(1, 3);
  EXPECT_TRUE(fs::exists("abc_1_Irrep_R48.pxt"));
  EXPECT_FALSE(fs::exists("abc_1_Irrep_R49.pxt"));
  EXPECT_TRUE(has_text(Recorded_Messages.screen, "more than 48 irreducible representations"));
}

TEST_F(ModeStructures, APhaseWithoutAtomsWritesItsHeadsOnly) {
  perovskite(1, 1, 1);
  at1(Phase_Flags, 1).Nat = 0;
  at1(Phase_Flags, 1).Jdi = 4;
  Write_Mode_Structures(1, 0);
  const std::vector<std::string> qzf = file_lines("abc_1.qzf");
  EXPECT_EQ(qzf, (std::vector<std::string>{
                     "!", "Title  QZF-file generated from Pradex for phase: distorted",
                     "CELL  5.00000  5.50000  7.00000  90.00000  95.00000  90.00000", "!", "SpGR  P 1 21/c 1", "!",
                     "!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]", "!",
                     "!   Kelvra instructions ", "DMAX   3.0000  2.5000", "TOL   20.0000"}));
  EXPECT_FALSE(fs::exists("abc_1_mode_1.pxt"));
}

TEST_F(ModeStructures, AScriptFileThatCannotBeCreatedIsReported) {
  perovskite(1, 0, -1);
  fs::create_directory("abc_1_mode_1.pxt");
  Recorded_Messages.screen.clear();
  Write_Mode_Structures(1, 3);
  EXPECT_TRUE(has_text(Recorded_Messages.screen, "Error opening the scene file: abc_1_mode_1.pxt"));
  EXPECT_TRUE(fs::exists("abc_1.qzf"));
}

}  // namespace
}  // namespace tlvr::engine
