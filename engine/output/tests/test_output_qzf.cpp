// The QZF file of a phase and its analysis: the files of a phase with
// distances, restraints and bond-valence sums, the QZF file read back by the
// library's reader to the refined structure, the sums against their own
// computation, the atom line columns, and the phases that get no analysis.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "structure_output_test_phases.h"
#include "tlvr_bond_valence.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"
#include "tlvr_structure_files.h"

namespace tlvr::engine {
namespace {

namespace fs = std::filesystem;
namespace fio = tlvr::fortran_io;
using namespace test_support;
using namespace structure_test;

class QzfFile : public ::testing::Test {
 protected:
  Engine_Test_State state;
  Scratch_Directory dir;
  void SetUp() override {
    Allocate_Data_Patterns(1, 8);
    Control_Code = "abc";
    fio::open_unit(listing_file_unit, "abc.out", fio::Open_Mode::write, fio::File_Status::replace);
  }
};

// Rock salt MgO as phase 3 (phases 1 and 2 hold one atom each): Mg at the
// origin and O at 1/2 1/2 1/2, occupancies in the control-file convention
// (site multiplicity 4 over 192), the cell refined with deviations and x of
// Mg refined.
constexpr float a_mgo = 4.2112f;

void mgo_phase(int jdi, std::string_view word) {
  Set_Phase(1, "P 1", {3.0f, 3.0f, 3.0f, 90.0f, 90.0f, 90.0f}, 1);
  Set_Phase(2, "P 1", {3.0f, 3.0f, 3.0f, 90.0f, 90.0f, 90.0f}, 1);
  Set_Phase(3, "F m -3 m", {a_mgo, a_mgo, a_mgo, 90.0f, 90.0f, 90.0f}, 2);
  at1(Phase_Cell, 3).Lengths_Sig = {0.0003f, 0.0003f, 0.0003f};
  at1(Phase_Commands, 3).Phase_Name = "MgO periclase";
  at1(Phase_Flags, 3).Jdi = jdi;
  Set_Atom(1, "X1", "C", 0.1f, 0.1f, 0.1f);
  Set_Atom(2, "X2", "C", 0.1f, 0.1f, 0.1f);
  Set_Atom(3, "Mg1", "MG", 0.0f, 0.0f, 0.0f, 0.52f, 4.0f / 192.0f);
  Set_Atom(4, "O1", "O", 0.5f, 0.5f, 0.5f, 0.61f, 4.0f / 192.0f);
  Atom_Parameters.Atom_Number(3, 4) = 2;  // Biso of Mg refined
  Parameter_Vector.SVALX(2) = 0.03f;
  Bond_Valence_Type& b = at1(Bond_Valence, 3);
  b.Bvs_Calc = std::string(word);
  b.Max_dst = 3.0f;
  b.Max_ang = 2.5f;
  b.Tolerance = 20.0f;
  b.N_cations = 1;
  b.N_anions = 1;
  b.Cation_Names[0] = "MG+2";
  b.Anion_Names[0] = "O-2";
  at1(Atom_Parameters.Spc, 3) = 1;
  at1(Atom_Parameters.Spc, 4) = 2;
}

TEST_F(QzfFile, FilesOfThePhaseAndTheStructureReadBack) {
  mgo_phase(3, "BVS");
  Write_Qzf_Phase_File(3);
  EXPECT_TRUE(fs::exists("abc_3.qzf"));
  EXPECT_TRUE(fs::exists("abc_3.dis"));
  EXPECT_TRUE(fs::exists("TLVR_Restraints_3.tpcr"));
  EXPECT_TRUE(fs::exists("abc_3_sum.bvs"));
  EXPECT_FALSE(fs::exists("abc_3_dis.cif"));
  EXPECT_EQ(math_general::epsg, math_general::epsg_default);

  const std::vector<std::string> qzf = file_lines("abc_3.qzf");
  ASSERT_GE(qzf.size(), 13u);
  EXPECT_EQ(qzf[1], "Title  QZF-file generated from Pradex for phase: MgO periclase");
  EXPECT_EQ(qzf[3], "Cell    4.2112(3)  4.2112(3)  4.2112(3)  90.00000  90.00000  90.00000");
  EXPECT_EQ(qzf[5], "SpGR  F m -3 m");
  EXPECT_EQ(qzf[8], "Atom Mg1  MG+2   0.00000       0.00000       0.00000       0.52(3)       0.02083");
  EXPECT_EQ(qzf[9], "Atom O1   O-2    0.50000       0.50000       0.50000       0.61000       0.02083");
  EXPECT_EQ(std::vector<std::string>(qzf.end() - 5, qzf.end()),
            (std::vector<std::string>{"!   Kelvra instructions ", "DISTANCE ", "RESTRAINTS ", "DMAX   3.0000  2.5000",
                                      "TOL   20.0000"}));

  // The library's reader gives back the refined cell, the group and the atoms.
  crystal_metrics::Cell_Type cell;
  crystallographic_symmetry::Group_Symmetry_Type group;
  atom_lists::Structure_Atom_List_Type atoms;
  structure_files::init_err_structure_files();
  structure_files::read_structure_file("abc_3.qzf", cell, group, atoms, "QZF");
  ASSERT_FALSE(structure_files::structure_error) << structure_files::structure_error_message;
  EXPECT_FLOAT_EQ(cell.Lengths[0], a_mgo);
  EXPECT_NEAR(cell.Lengths_Sig[0], 0.0003f, 1e-6f);
  EXPECT_EQ(group.Multiplicity, 192);
  ASSERT_EQ(atoms.natoms, 2);
  EXPECT_EQ(std::string(text::trimmed(at1(atoms.atom, 1).label)), "Mg1");
  EXPECT_FLOAT_EQ(at1(atoms.atom, 2).x[0], 0.5f);
  EXPECT_FLOAT_EQ(at1(atoms.atom, 1).biso, 0.52f);
  EXPECT_NEAR(at1(atoms.atom, 1).biso_std, 0.03f, 1e-6f);

  // Six Mg-O bonds at a/2: the sum of Mg from the parameters the analysis
  // chose, computed here.
  const float d0 = bond_valence::bv_d0(1, 2), b = bond_valence::bv_b(1, 2);
  ASSERT_GT(d0, 0.0f);
  const double expected = 6.0 * std::exp((d0 - a_mgo / 2.0) / b);
  float bvs = -1.0f;
  for (const std::string& line : file_lines("abc_3_sum.bvs")) {
    if (line.find("Mg1") == std::string::npos) continue;
    std::istringstream in(line.substr(line.find(')') + 1));
    float distortion = 0.0f, valence = 0.0f;
    in >> distortion >> valence >> bvs;
    EXPECT_FLOAT_EQ(valence, 2.0f);
  }
  EXPECT_NEAR(bvs, expected, 0.001);
  const std::vector<std::string> dis = file_lines("abc_3.dis");
  EXPECT_TRUE(has_line(dis, "                      ====== PROGRAM KELVRA ======"));
  EXPECT_TRUE(has_line(dis, "         SpGR  F m -3 m"));
}

TEST_F(QzfFile, OptionsAndPhasesWithoutAnalysis) {
  // Jdi 4 without bond valence: no distance lines, no restraints, species Typ.
  mgo_phase(4, "");
  Run_Flags.Rpa = -1;
  Write_Qzf_Phase_File(3);
  const std::vector<std::string> qzf = file_lines("abc_3.qzf");
  EXPECT_FALSE(has_line(qzf, "DISTANCE "));
  EXPECT_TRUE(has_text(qzf, "Atom Mg1  MG "));
  EXPECT_FALSE(fs::exists("TLVR_Restraints_3.tpcr"));
  EXPECT_FALSE(fs::exists("abc_3_sum.bvs"));
  EXPECT_TRUE(fs::exists("abc_3_dis.cif"));
  EXPECT_TRUE(fs::exists("abc_3.dis"));

  // A group the library could not name: the file ends after the two lines.
  at1(Phase_Space_Group, 3).HM_Symbol = "unknown";
  fs::remove("abc_3.dis");
  Write_Qzf_Phase_File(3);
  const std::vector<std::string> unknown = file_lines("abc_3.qzf");
  EXPECT_EQ(unknown.back(), " In a future release the user-given symmetry operators will be used");
  EXPECT_FALSE(fs::exists("abc_3.dis"));

  // A phase of symmetry modes whose structure was not written in this run:
  // an old abc_3.qzf is not analysed, and the listing says why.
  at1(Phase_Flags, 3).Jbt = 6;
  Write_Qzf_Phase_File(3);
  EXPECT_FALSE(fs::exists("abc_3.dis"));
  fio::flush_unit(listing_file_unit);
  EXPECT_TRUE(has_text(file_lines("abc.out"), "No QZF file of the final structure from symmetry modes"));
  EXPECT_EQ(math_general::epsg, math_general::epsg_default);
}

TEST_F(QzfFile, LongLabelsStayApartFromTheSpecies) {
  mgo_phase(4, "");
  at1(Atom_Parameters.Atom_Label, 3) = "Mg1234";
  at1(Phase_Flags, 3).Nat = 1;
  Write_Qzf_Phase_File(3);
  EXPECT_TRUE(has_text(file_lines("abc_3.qzf"), "Atom Mg1234 MG   0.00000"));
  atom_lists::Structure_Atom_List_Type atoms;
  crystal_metrics::Cell_Type cell;
  crystallographic_symmetry::Group_Symmetry_Type group;
  structure_files::read_structure_file("abc_3.qzf", cell, group, atoms, "QZF");
  // The label, the species and the coordinates are read back whole.
  ASSERT_EQ(atoms.natoms, 1);
  EXPECT_EQ(at1(atoms.atom, 1).label, "Mg1234");
  EXPECT_EQ(std::string(text::trimmed(at1(atoms.atom, 1).scatterer_symbol)), "MG");
  EXPECT_FLOAT_EQ(at1(atoms.atom, 1).biso, 0.52f);
}

}  // namespace
}  // namespace tlvr::engine
