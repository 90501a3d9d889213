// Inputs of outside structure programs: the SHELX file read back by the
// library's SHELX reader and its LATT numbers, the Fourier-program input,
// the Superflip and EDMA inputs (operators, composition, element names) and
// the structure-drawing files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "structure_output_test_phases.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_output_structure_inputs_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_structure_files.h"

namespace tlvr::engine {
namespace {

namespace fs = std::filesystem;
namespace fio = tlvr::fortran_io;
using namespace test_support;
using namespace structure_test;

class StructureInputs : public ::testing::Test {
 protected:
  Engine_Test_State state;
  Scratch_Directory dir;
  void SetUp() override {
    Allocate_Data_Patterns(1, 8);
    Control_Code = "x";
    Pcr_Title = "COMM Sample 1";
  }
};

// SrTiO3 in P m -3 m as phase 1 of pattern 1, occupancies in the
// control-file convention (site multiplicity over 48), O anisotropic.
void perovskite() {
  Set_Phase(1, "P m -3 m", {3.905f, 3.905f, 3.905f, 90.0f, 90.0f, 90.0f}, 3);
  Set_Atom(1, "Sr1", "SR", 0.0f, 0.0f, 0.0f, 0.6f, 1.0f / 48.0f);
  Set_Atom(2, "Ti1", "TI", 0.5f, 0.5f, 0.5f, 0.4f, 1.0f / 48.0f);
  Set_Atom(3, "O1", "O", 0.5f, 0.5f, 0.0f, 0.7f, 3.0f / 48.0f);
  const int mult[] = {1, 1, 3};
  const char* symbols[] = {"SR", "TI", "O"};
  for (int i = 1; i <= 3; ++i) {
    at1(Atom_Parameters.Mult, i) = mult[i - 1];
    for (int p = 1; p <= 2; ++p) {
      Atom_Species(i, 1, p) = i;
      Species_Symbol(i, p) = symbols[i - 1];
    }
  }
  at1(Atom_Parameters.N_t, 3) = 2;
  Atom_Parameters.Atom_Value(3, 13) = 0.01f;
  Atom_Parameters.Atom_Value(3, 14) = 0.01f;
  Atom_Parameters.Atom_Value(3, 15) = 0.02f;
  Pattern_Slot(1).Lambda = {1.5406f, 1.5444f};
}

// The structure the library's SHELX reader makes of x.ins.
struct Shelx_Reading {
  crystal_metrics::Cell_Type cell;
  crystallographic_symmetry::Group_Symmetry_Type group;
  atom_lists::Structure_Atom_List_Type atoms;
};
Shelx_Reading read_back_shelx_file() {
  Shelx_Reading r;
  structure_files::init_err_structure_files();
  structure_files::read_structure_file("x.ins", r.cell, r.group, r.atoms, "shx");
  return r;
}

TEST_F(StructureInputs, ShelxFileReadsBackToTheSameStructure) {
  perovskite();
  // The deviations of the cell refined in the pattern go to ZERR, with the
  // formula units of the UNIT line (one SrTiO3).
  for (int k = 1; k <= 3; ++k) Profile_Parameters.Phase_Cell_Sigma(1, k, 1) = 0.00005f;
  Write_Shelx_Ins(1);
  const std::vector<std::string> lines = file_lines("x.ins");
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], "TITL  Sample 1");
  EXPECT_EQ(lines[1], "CELL   1.5406    3.9050    3.9050    3.9050   90.0000   90.0000   90.0000");
  EXPECT_EQ(lines[2], "ZERR    1  0.000050  0.000050  0.000050  0.000000  0.000000  0.000000");
  EXPECT_EQ(lines[3], "LATT   1");
  EXPECT_TRUE(has_line(lines, "SFAC  SR  TI  O"));
  EXPECT_TRUE(has_line(lines, "UNIT    1   1   3"));
  EXPECT_TRUE(has_line(lines, "Sr1     1      0.00000     0.00000     0.00000    10.02083     0.00760"));
  EXPECT_EQ(lines.back(), "END  ");

  const auto [cell, group, atoms] = read_back_shelx_file();
  ASSERT_FALSE(structure_files::structure_error) << structure_files::structure_error_message;
  EXPECT_FLOAT_EQ(cell.Lengths[0], 3.905f);
  EXPECT_EQ(group.Multiplicity, 48);
  ASSERT_EQ(atoms.natoms, 3);
  EXPECT_EQ(at1(atoms.atom, 2).chem_symbol, "Ti");
  EXPECT_FLOAT_EQ(at1(atoms.atom, 2).x[0], 0.5f);
  // Uiso = B / 8 pi^2 (read back as B); the U of the anisotropic O, read
  // back as betas, gives the betas of the phase.
  EXPECT_NEAR(at1(atoms.atom, 1).biso, 0.6, 1e-3);
  EXPECT_EQ(at1(atoms.atom, 3).aniso_kind, "beta");
  EXPECT_NEAR(at1(atoms.atom, 3).u[0], 0.01, 1e-4);
  EXPECT_NEAR(at1(atoms.atom, 3).u[2], 0.02, 1e-4);
  EXPECT_NEAR(at1(atoms.atom, 3).u[3], 0.0, 1e-6);
}

TEST_F(StructureInputs, ShelxLatticeNumbers) {
  struct Case {
    const char* symbol;
    std::string latt;
  };
  // The lattice is the group's: a rhombohedral group on rhombohedral axes
  // is primitive, a group given by its number keeps its centring.
  for (const Case& c : {Case{"C 2/m", "LATT   7"}, Case{"I 2 2 2", "LATT  -2"}, Case{"P 2 2 2", "LATT  -1"},
                        Case{"F m -3 m", "LATT   4"}, Case{"R -3 m", "LATT   3"}, Case{"R -3 m :R", "LATT   1"},
                        Case{"R 3 c :R", "LATT  -1"}, Case{"166", "LATT   3"}, Case{"R 3 :H", "LATT  -3"}}) {
    Set_Phase(1, c.symbol, {5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f}, 0);
    Write_Shelx_Ins(1);
    const std::vector<std::string> lines = file_lines("x.ins");
    ASSERT_GE(lines.size(), 4u) << c.symbol;
    EXPECT_EQ(lines[3], c.latt) << c.symbol;
  }
  // A lattice the library cannot number (a user's operator list under the
  // letter X) gives no file, and says so.
  fs::remove("x.ins");
  at1(Phase_Flags, 1).Isy = 1;
  at1(Phase_Symmetry, 1).Space_Group_Symbol = "X 1";
  Write_Shelx_Ins(1);
  EXPECT_FALSE(fs::exists("x.ins"));
  EXPECT_TRUE(has_text(Recorded_Messages.screen, "No SHELX file written"));
}

// Every group reads back from the SHELX file: a centre of inversion off
// the origin (F d -3 m in its first origin choice) has a negative LATT and
// its inverted operators listed; labels longer than the format holds, or
// alike in their first four characters, become distinct labels of four,
// and the run says so.
TEST_F(StructureInputs, ShelxFileOfACentreOffTheOriginAndLongLabels) {
  Set_Phase(1, "F d -3 m:1", {8.4f, 8.4f, 8.4f, 90.0f, 90.0f, 90.0f}, 2);
  Set_Atom(1, "Mg_site_1", "MG", 0.125f, 0.125f, 0.125f, 0.5f, 1.0f / 24.0f);
  Set_Atom(2, "Mg_site_2", "MG", 0.5f, 0.5f, 0.5f, 0.5f, 1.0f / 12.0f);
  for (int i = 1; i <= 2; ++i) {
    at1(Atom_Parameters.Mult, i) = i == 1 ? 8 : 16;
    Atom_Species(i, 1, 1) = 1;
  }
  Species_Symbol(1, 1) = "MG";
  Pattern_Slot(1).Lambda = {1.5406f, 1.5444f};
  Write_Shelx_Ins(1);
  const std::vector<std::string> lines = file_lines("x.ins");
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[3], "LATT  -4");
  const auto [cell, group, atoms] = read_back_shelx_file();
  ASSERT_FALSE(structure_files::structure_error) << structure_files::structure_error_message;
  EXPECT_EQ(group.Multiplicity, 192);
  EXPECT_TRUE(crystallographic_symmetry::spgr_equal(group, at1(Phase_Space_Group, 1)));
  ASSERT_EQ(atoms.natoms, 2);
  EXPECT_EQ(at1(atoms.atom, 1).label, "Mgsi");
  EXPECT_EQ(at1(atoms.atom, 2).label, "MG1");
  EXPECT_TRUE(has_text(Recorded_Messages.screen, "The atom 'Mg_site_2' is written as MG1"));
}

// The cell contents of UNIT and of the composition line are the nearest
// whole numbers of atoms: occupancies written to five decimals (1/12 as
// 0.08333) give 2.9999 atoms, which are 3; a count wider than the field of
// four keeps every digit.
TEST_F(StructureInputs, CellContentsRoundToWholeAtoms) {
  struct Case {
    const char* symbol;
    float occupancy;  // of the one Fe at the origin
    std::string unit, composition;
  };
  for (const Case& c : {Case{"R -3 m", 0.08333f, "UNIT    3", "composition   Fe3"},
                        Case{"R -3 m :R", 0.08333f, "UNIT    1", "composition   Fe1"},
                        Case{"P m -3 m", 0.0208f, "UNIT    1", "composition   Fe1"},
                        Case{"P m -3 m", 0.0104f, "UNIT    0", "composition   Fe0"},
                        Case{"P 1", 123456.4f, "UNIT  123456", "composition   Fe123456"}}) {
    Set_Phase(1, c.symbol, {5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f}, 1);
    at1(Phase_Flags, 1).Isy = 0;
    Set_Atom(1, "Fe1", "FE", 0.0f, 0.0f, 0.0f, 0.5f, c.occupancy);
    at1(Atom_Parameters.Mult, 1) = 1;
    Atom_Species(1, 1, 1) = 1;
    Species_Symbol(1, 1) = "FE";
    Pattern_Slot(1).Lambda = {1.5406f, 1.5444f};
    Write_Shelx_Ins(1);
    EXPECT_TRUE(has_line(file_lines("x.ins"), c.unit)) << c.symbol << " " << c.occupancy;
    Write_Superflip_Input(1);
    EXPECT_TRUE(has_line(file_lines("x.spf"), c.composition)) << c.symbol << " " << c.occupancy;
  }
}

TEST_F(StructureInputs, FourierProgramInput) {
  Dimension_Limits.NPATT = 3;
  Open_Run_File(1000, 0, 0);
  Set_Phase(1, "P m -3 m", {3.9f, 3.9f, 3.9f, 90.0f, 90.0f, 90.0f}, 3);
  // Fe and Co share the origin half and half; O on 3c half occupied.
  Set_Atom(1, "Fe1", "FE", 0.0f, 0.0f, 0.0f, 0.5f, 0.5f / 48.0f);
  Set_Atom(2, "Co1", "CO", 0.0f, 0.0f, 0.0f, 0.5f, 0.5f / 48.0f);
  Set_Atom(3, "O1", "O", 0.5f, 0.5f, 0.0f, 0.5f, 1.5f / 48.0f);
  Pattern_Slot(2).Fou = -3;
  Write_Fourier_Input(2);
  const std::vector<std::string> expected = {
      "  ! Template file to be used with the program FOURIER",
      "  ! Title of the job",
      "Titl   Sample 1",
      "",
      "  ! Cell parameters",
      "Cell      3.9000    3.9000    3.9000   90.0000   90.0000   90.0000",
      "",
      "  ! Atoms in the asymmetric unit ",
      "Atom  Fe1      0.00000   0.00000   0.00000   0.50000",
      "Atom  Co1      0.00000   0.00000   0.00000   0.50000",
      "Atom  O1       0.50000   0.50000   0.00000   0.50000",
      "",
      "  ! Space group symbol",
      "Spgr P m -3 m            ",
      "",
      "  ! Type of Fourier synthesis ",
      "Fourier Diff ",
      "",
      "  ! Name of the Fourier-reflection file",
      "File  fou x_2.fou",
      "",
      "  ! Format of the Fourier-reflection file",
      "Form    h k l   A  B  fo ",
      "",
      "  ! List distances",
      "List   dist  0.6  2.6",
      "",
      "  ! Standard output binary file",
      "File   bin",
      "",
      "  ! Peak search ",
      "Scan   5",
      "",
      "  ! End of file",
      "End ",
  };
  EXPECT_EQ(file_lines("x_2.inp"), expected);
}

TEST_F(StructureInputs, SuperflipAndEdmaInputs) {
  perovskite();
  Dimension_Limits.NPATT = 2;
  Write_Superflip_Input(2);
  Write_Edma_Input(2);
  for (const char* name : {"x.spf", "edma.input"}) {
    const std::vector<std::string> lines = file_lines(name);
    const auto from = std::find(lines.begin(), lines.end(), "symmetry");
    const auto to = std::find(lines.begin(), lines.end(), "endsymmetry");
    ASSERT_NE(from, lines.end()) << name;
    ASSERT_NE(to, lines.end()) << name;
    EXPECT_EQ(to - from - 1, 48) << name;
    EXPECT_EQ(*(from + 1), "x  y  z" + std::string(41, ' ')) << name;
    EXPECT_TRUE(has_line(lines, "composition   Sr1  Ti1  O3")) << name;
    EXPECT_TRUE(has_line(lines, "title  Sample 1")) << name;
    EXPECT_TRUE(has_line(lines, "# Space group  P m -3 m")) << name;
  }
  EXPECT_TRUE(has_line(file_lines("x.spf"), "fbegin  x_2.fou"));
  EXPECT_EQ(file_lines("edma.input").back(), "endsymmetry");

  // A phase without atoms: the commented composition line.
  at1(Phase_Flags, 1).Nat = 0;
  Write_Edma_Input(1);
  EXPECT_TRUE(has_line(file_lines("edma.input"), "#composition C62 H46 N14 (cell content !)"));

  struct Case {
    const char* symbol;
    const char* element;
  };
  for (const Case& c : {Case{"FE", "Fe"}, Case{"o", "O"}, Case{"CU2+", "Cu2+"}})
    EXPECT_EQ(std::string(text::trimmed(structure_inputs::Element_Name(c.symbol))), c.element);
}

TEST_F(StructureInputs, StructureDrawingFiles) {
  struct Case {
    const char* symbol;
    std::vector<std::string> centring;
  };
  const std::vector<Case> cases = {
      {"I m m m", {"DUPL  1-X,1-Y,1-Z", "DUPL 1/2+X, 1/2+Y, 1/2+Z"}},
      {"F 2 2 2", {"DUPL X, 1/2+Y, 1/2+Z    ", "DUPL 1/2+X, Y, 1/2+Z    ", "DUPL 1/2+X, 1/2+Y, Z    "}},
      {"R 3", {"DUPL 1/3+X, 2/3+Y, 2/3+Z", "DUPL 2/3+X, 1/3+Y, 1/3+Z"}},
      {"P 2 2 2", {}},
  };
  for (const Case& c : cases) {
    Set_Phase(1, c.symbol, {5.0f, 6.0f, 7.0f, 90.0f, 90.0f, 90.0f}, 1);
    at1(Phase_Flags, 1).Jvi = 1;
    Set_Atom(1, "Fe1", "FE", 0.1f, 0.2f, 0.3f);
    Write_Sch_File(1);
    const std::vector<std::string> lines = file_lines("x1.sch");
    const auto last_symm = std::find_if(lines.rbegin(), lines.rend(), [](const std::string& l) {
      return l.rfind("SYMM ", 0) == 0;
    });
    const auto box = std::find(lines.begin(), lines.end(), "BOX    0.05  0.05  0.05");
    ASSERT_NE(last_symm, lines.rend()) << c.symbol;
    ASSERT_NE(box, lines.end()) << c.symbol;
    EXPECT_EQ(std::vector<std::string>(last_symm.base(), box), c.centring) << c.symbol;
    EXPECT_EQ(lines[3], "ATOM Fe1       0.10000   0.20000   0.30000") << c.symbol;
  }
  // The identity as the Schakal form writes it.
  EXPECT_TRUE(has_line(file_lines("x1.sch"), "SYMM     0.000000   1   0   0    0.000000   0   1   0    0.000000   0   0   1"));

  // The STRUPLO form, phase 2 with its own lattice letter and split labels.
  Set_Phase(2, "C 2/m", {5.0f, 6.0f, 7.0f, 90.0f, 100.0f, 90.0f}, 4);
  at1(Phase_Flags, 2).Jvi = 2;
  at1(Phase_Commands, 2).Phase_Name = "drawing";
  const char* labels[] = {"O1", "Fe12", "OX", "ABC"};
  for (int k = 0; k < 4; ++k) Set_Atom(2 + k, labels[k], "O", 0.5f, 0.0f, 0.25f);
  Write_Sch_File(2);
  const std::vector<std::string> lines = file_lines("x2.sch");
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_EQ(lines[0], "TITL drawing" + std::string(63, ' ') + "   C");
  EXPECT_EQ(lines[2], "SPGR C 2/m               ");
  EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()),
            (std::vector<std::string>{"O 1     0.50000   0.00000   0.25000", "Fe 12   0.50000   0.00000   0.25000",
                                      "OX  1   0.50000   0.00000   0.25000", "AB  1   0.50000   0.00000   0.25000"}));
}

}  // namespace
}  // namespace tlvr::engine
