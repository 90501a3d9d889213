// Reading a QZF file: molecules with their frames, then the cell, as the
// lines stand in any case and order.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>

#include "tool_tests.h"
#include "tesklar.h"
#include "tesklar_testing.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"

namespace {

using tesklar::Vec3f;
using tlvr::at1;

const std::string cell_line = "CELL 10 10 10 90 90 90";
std::string molecule_block(const std::string& name) { return "MOLE 1 " + name + " F\nA1 C 0.1 0.2 0.3\n"; }

// Read_Molecule_Frame on the text as the file in.qzf; the console text.
std::string read_text(const std::string& text) {
  tool_tests::Scratch_Directory dir("tesklar_reading");
  tool_tests::write_file(dir / "in.qzf", text);
  tesklar::Input_File = (dir / "in.qzf").string();
  tesklar::Output_File = (dir / "in.tpcr").string();
  tlvr::fortran_io::Unit_Redirect console(6);
  EXPECT_TRUE(tesklar::Read_Molecule_Frame());
  tesklar::Close_Files();
  EXPECT_EQ(tool_tests::file_text(dir / "in.tpcr"), "") << "the reading writes nothing";
  return console.output();
}

TEST(TesklarReading, NoMoleculeBlockIsReportedOnce) {
  const std::string console = read_text(cell_line + "\nATOM 1\nFe Fe 0 0 0\n");
  EXPECT_EQ(console, "  Error in read_molecule: Molecule not found in file! (at the end of " + tesklar::Input_File +
                         ")\n");
  EXPECT_EQ(tesklar::N_Molecules, 0);
  EXPECT_TRUE(tesklar::Cell_Given) << "the cell is read all the same";
}

TEST(TesklarReading, CellLines) {
  read_text("CELL 5 6 7 90 90 90\n" + molecule_block("A") + "  cElL 8 9 10 90 95 90\n");
  EXPECT_TRUE(tesklar::Cell_Given);
  EXPECT_EQ(tesklar::Cell.Lengths, (Vec3f{8, 9, 10})) << "the last valid line wins";
  EXPECT_EQ(tesklar::Cell.Cart_Frame, 'A');

  // A line the cell builder rejects ends the reading naming it, after a
  // good cell line as well as alone: the molecules are placed in no other
  // cell than the file gives.
  for (const std::string& text : {"CELL 5 6 7 90 90 90\n" + molecule_block("A") +
                                      "CELL 5 5 5 120 120 120\nCELL 4 4 4 90 90 90\n",
                                  molecule_block("A") + "CELL 5 5 5 120 120 120\n"}) {
    tool_tests::Scratch_Directory dir("tesklar_reading_cell");
    tool_tests::write_file(dir / "in.qzf", text);
    tesklar::Input_File = (dir / "in.qzf").string();
    tesklar::Output_File = (dir / "in.tpcr").string();
    tlvr::fortran_io::Unit_Redirect console(6);
    EXPECT_FALSE(tesklar::Read_Molecule_Frame()) << text;
    tesklar::Close_Files();
    EXPECT_NE(console.output().find(" => CELL in line "), std::string::npos) << console.output();
    EXPECT_NE(console.output().find(": CELL 5 5 5 120 120 120\n"), std::string::npos) << console.output();
    EXPECT_FALSE(std::filesystem::exists(dir / "in.tpcr"));
  }
}

TEST(TesklarReading, FramesBelongToTheMoleculeBeforeThem) {
  read_text("XYZ_FRAME 9 9 9 9 9 9 9 9 9\n" + cell_line + "\n" + molecule_block("A") +
            "! a comment between\n"
            "   xyz_frame 0 0 0.1  0.1 0 0  0 0 0\n"
            "XYZ_FRAME 1 1 1 1 1 1 1 1 1\n" +
            molecule_block("B") +
            "Xyz_Frame 0.2 0.2 0.3, 0.3 0.2 0.2, 0.2 0.2 0.2\n" +
            molecule_block("C") + "   mole 1 D f\nA1 C 0.1 0.2 0.3\n");
  ASSERT_EQ(tesklar::N_Molecules, 4) << "the scan after C leaves the lower-case block to the reader";
  EXPECT_EQ(at1(tesklar::Molecules, 4).mol_name, "D");
  EXPECT_EQ(at1(tesklar::Molecules, 2).mol_name, "B");
  EXPECT_TRUE(at1(tesklar::Xyz_Given, 1));
  EXPECT_EQ(at1(tesklar::Xyz_P1, 1), (Vec3f{0, 0, 0.1f})) << "the first readable frame line counts";
  EXPECT_EQ(at1(tesklar::Xyz_P2, 1), (Vec3f{0.1f, 0, 0}));
  EXPECT_TRUE(at1(tesklar::Xyz_Given, 2)) << "values between commas";
  EXPECT_EQ(at1(tesklar::Xyz_P3, 2), (Vec3f{0.2f, 0.2f, 0.2f}));
  EXPECT_FALSE(at1(tesklar::Xyz_Given, 3));
  EXPECT_FALSE(at1(tesklar::Xyz_Given, 4));
}

// The keyword of a CELL, XYZ_FRAME, MOLE or MOLEX line ends at a blank, a
// tab or a comma alike, the run of them after it one separator, and its
// values are separated by any of them; the atom lines of a molecule block
// by blanks or tabs, as the atom lines of the structure files.
TEST(TesklarReading, EveryKeywordEndsAtABlankATabOrAComma) {
  for (const std::string& separator : tool_tests::separator_runs()) {
    const std::string cell = tool_tests::blanks_as("CELL 8 9 10 90 95 90", separator);
    const std::string frame = tool_tests::blanks_as("XYZ_FRAME 0 0 0.1 0.1 0 0 0 0 0", separator);
    const std::string mole = tool_tests::blanks_as("MOLE 2 WAT F", separator);
    const std::string molex = tool_tests::blanks_as("MOLEX 1 ION F", separator);
    SCOPED_TRACE(tool_tests::shown_run(separator));
    read_text(cell + "\n" + mole + "\nO1 O 0.10 0.10 0.10\nH1 H 0.2 0.1 0.1\n" + frame + "\n" + molex +
              "\n0 0 0 0 0 0 E TLS\n0 0 0 0 0 0\n1 1 1 1 1 1\n0 0 0 0 0 0\n1 1 1 1 1 1\n0 0 0 0 0 0\n"
              "1 1 1 1 1 1 1 1 1\n0 0 0 0 0 0 0 0 0\nNa1 Na 0.5 0.5 0.5\n");
    EXPECT_TRUE(tesklar::Cell_Given);
    EXPECT_EQ(tesklar::Cell.Lengths, (Vec3f{8, 9, 10}));
    EXPECT_FLOAT_EQ(tesklar::Cell.Angles[1], 95.0f);
    ASSERT_EQ(tesklar::N_Molecules, 2);
    EXPECT_EQ(at1(tesklar::Molecules, 1).mol_name, "WAT");
    EXPECT_EQ(at1(tesklar::Molecules, 1).n_atoms, 2);
    EXPECT_EQ(at1(tesklar::Molecules, 1).coord_type, "F");
    EXPECT_EQ(at1(tesklar::Molecules, 2).mol_name, "ION");
    EXPECT_TRUE(at1(tesklar::Xyz_Given, 1));
    EXPECT_EQ(at1(tesklar::Xyz_P1, 1), (Vec3f{0, 0, 0.1f}));
    EXPECT_EQ(at1(tesklar::Xyz_P2, 1), (Vec3f{0.1f, 0, 0}));
    // A tab before the keyword is passed over as blanks are.
    read_text("\t" + cell + "\n" + "\t" + mole + "\nO1 O 0.10 0.10 0.10\nH1 H 0.2 0.1 0.1\n\t" + frame + "\n");
    EXPECT_EQ(tesklar::Cell.Lengths, (Vec3f{8, 9, 10}));
    EXPECT_EQ(tesklar::N_Molecules, 1);
    EXPECT_TRUE(at1(tesklar::Xyz_Given, 1));
  }
  // The atom lines of a block, their words separated by any run of blanks
  // and tabs, read as with one blank.
  for (const std::string separator : {"\t", "\t\t", " \t", "\t ", "   "}) {
    const std::string atom = tool_tests::blanks_as("O1 O 0.10 0.20 0.30 0 0 0 1.5 0.5", separator);
    SCOPED_TRACE(tool_tests::shown_run(separator));
    read_text(cell_line + "\nMOLE 1 WAT F\n" + atom + "\n");
    ASSERT_EQ(tesklar::N_Molecules, 1);
    const tesklar::Molecule& m = at1(tesklar::Molecules, 1);
    ASSERT_EQ(m.n_atoms, 1);
    EXPECT_EQ(std::string(tlvr::text::trimmed(m.atom_label[0])), "O1");
    EXPECT_EQ(std::string(tlvr::text::trimmed(m.atom_species[0])), "O");
    EXPECT_EQ(m.atom_coord[0], (Vec3f{0.10f, 0.20f, 0.30f}));
    EXPECT_FLOAT_EQ(m.atom_biso[0], 1.5f);
    EXPECT_FLOAT_EQ(m.atom_occ[0], 0.5f);
  }
}

// At most ten molecules are read; a block that cannot be read, the first or
// a later one, is said naming its line, and a later one makes the reading
// fail (the molecules before it are not the file's whole list).
TEST(TesklarReading, TenMoleculesAtMostAndAFaultyBlockEndsTheReading) {
  std::string eleven = cell_line + "\n";
  for (int i = 1; i <= 11; ++i) eleven += molecule_block("M" + std::to_string(i));
  EXPECT_EQ(read_text(eleven), "");
  EXPECT_EQ(tesklar::N_Molecules, 10);
  EXPECT_EQ(at1(tesklar::Molecules, 10).mol_name, "M10");

  struct Case {
    std::string text;
    std::string said;  // after "  Error in read_molecule: ", before " (in line N of in.qzf)"
    int line;
  };
  const std::string atoms = "Error reading the atoms in the molecule: B, atom ";
  for (const Case& c : std::vector<Case>{
           {molecule_block("A") + "MOLE 2 B Q\nA1 C 0 0 0\nA2 C 1 0 0\n" + molecule_block("C"),
            "Coordinates Type for Molecule Unknown!", 3},
           {molecule_block("A") + "MOLE 2 B C\nA1 C 0 0 0\nA2 C 1.1 0.0\n", atoms + "A2: it holds 2 of the 3 "
            "coordinates it takes", 5},
           {molecule_block("A") + "MOLE 2 B C\nA1 C 0 0 0\nA2 C\n", atoms + "A2: it holds 0 of the 3 coordinates "
            "it takes", 5},
           {molecule_block("A") + "MOLE 2 B C\nA1 C 0 0 0\n\n" + molecule_block("C"),
            atoms + "2: a blank line stands where the atom is expected", 5}}) {
    SCOPED_TRACE(c.text);
    tool_tests::Scratch_Directory dir("tesklar_reading_later_block");
    tool_tests::write_file(dir / "in.qzf", c.text);
    tesklar::Input_File = (dir / "in.qzf").string();
    tesklar::Output_File = (dir / "in.tpcr").string();
    tlvr::fortran_io::Unit_Redirect console(6);
    EXPECT_FALSE(tesklar::Read_Molecule_Frame());
    tesklar::Close_Files();
    EXPECT_EQ(console.output(), "  Error in read_molecule: " + c.said + " (in line " + std::to_string(c.line) +
                                    " of " + tesklar::Input_File + ")\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "in.tpcr"));
  }

  const std::string first_block = read_text("TITLE t\nMOLE 2 B C\nA1 C 0 0 0\nA2 C 1 abc 0\n");
  EXPECT_EQ(first_block,
            "  Error in read_molecule: Error reading the atoms in the molecule: B, atom A2: abc is not a number (in line 4 "
            "of " + tesklar::Input_File + ")\n");
  EXPECT_EQ(tesklar::N_Molecules, 0);
}

// A frame or cell line whose values do not read as the numbers it takes
// (a value that is no number, NaN and infinities among them, one missing or
// one too many) stops the reading, naming the line, what it takes and what
// it holds: a frame or cell passed over would place another molecule.
TEST(TesklarReading, FramesAndCellsThatDoNotReadAreRefused) {
  const std::string frame = " => XYZ_FRAME";
  const std::string frame_takes =
      " takes nine numbers (the points P1, P2 and P3 of the frame, in fractions of the cell): ";
  const std::string cell = " => CELL";
  const std::string cell_takes = " takes six numbers (the cell edges a, b, c and the angles alpha, beta, gamma): ";
  struct Case {
    std::string text;
    std::string keyword, takes_and_why;  // before and after the place of the line
    int line;
  };
  for (const Case& c : std::vector<Case>{
           {molecule_block("A") + "XYZ_FRAME 0 0 nan 0.1 0 0 0 0 0\n", frame, frame_takes + "'nan' is not a number", 3},
           {molecule_block("A") + "XYZ_FRAME 0 0 0.1 0.1 0 0 0 0 inf\n", frame, frame_takes + "'inf' is not a number", 3},
           {molecule_block("A") + "XYZ_FRAME 0.5 0.5\n", frame,
            frame_takes + "it holds 2 values, fewer than the 9 it takes", 3},
           {molecule_block("A") + "CELL 5 5 nan 90 90 90\n", cell, cell_takes + "'nan' is not a number", 3},
           {"CELL 8 9 10 90 90\n" + molecule_block("A"), cell, cell_takes + "it holds 5 values, fewer than the 6 it takes",
            1},
           // Values no cell has are refused, not taken as others (0 as 90).
           {molecule_block("A") + "CELL 7 8 9 0 0 0\n", cell,
            cell_takes + "the cell value 0 of alpha is not a cell angle (above 0 and below 180 degrees)", 3},
           {"CELL 0 8 9 90 90 90\n" + molecule_block("A"), cell,
            cell_takes + "the cell value 0 of a is not a cell length (above 0 and below 10000 angstrom)", 1},
           {"CELL 7 8 9 90 90 90\n" + molecule_block("A") + "CELL 7 8 9 170 170 170\n", cell,
            cell_takes + " Bad cell parameters: the angles 170 170 170 enclose no volume", 4}}) {
    tool_tests::Scratch_Directory dir("tesklar_reading_nan");
    tool_tests::write_file(dir / "in.qzf", c.text);
    tesklar::Input_File = (dir / "in.qzf").string();
    tesklar::Output_File = (dir / "in.tpcr").string();
    tlvr::fortran_io::Unit_Redirect console(6);
    EXPECT_FALSE(tesklar::Read_Molecule_Frame()) << c.text;
    tesklar::Close_Files();
    EXPECT_EQ(console.output().rfind(c.keyword + " in line " + std::to_string(c.line) + " of " + tesklar::Input_File +
                                         c.takes_and_why + ": ",
                                     0),
              0u)
        << console.output();
    EXPECT_FALSE(std::filesystem::exists(dir / "in.tpcr"));
    EXPECT_FALSE(std::filesystem::exists(dir / "in.tpcr.partial"));
  }
}

TEST(TesklarReading, FilesThatCannotBeOpened) {
  tool_tests::Scratch_Directory dir("tesklar_reading_open");
  tlvr::fortran_io::Unit_Redirect console(6);
  tesklar::Input_File = (dir / "none.qzf").string();
  tesklar::Output_File = (dir / "none.tpcr").string();
  EXPECT_FALSE(tesklar::Read_Molecule_Frame());
  tesklar::Close_Files();
  EXPECT_FALSE(std::filesystem::exists(dir / "none.tpcr")) << "nothing is created when the input is missing";
  tool_tests::write_file(dir / "in.qzf", molecule_block("A"));
  tesklar::Input_File = (dir / "in.qzf").string();
  tesklar::Output_File = (dir / "no/such/dir/in.tpcr").string();
  EXPECT_FALSE(tesklar::Read_Molecule_Frame());
  tesklar::Close_Files();
  EXPECT_EQ(console.output(), " => The input file " + (dir / "none.qzf").string() + " cannot be opened\n" +
                                  " => The output file " + (dir / "no/such/dir/in.tpcr").string() +
                                  " cannot be created\n");
}

// Cut and garbled copies of a good file run to one of the program's ends:
// the output written, or the run interrupted with its message.
TEST(TesklarReading, DamagedCopiesOfAGoodFileRunToAnEnd) {
  tool_tests::Scratch_Directory dir("tesklar_damaged");
  const std::string good = tool_tests::file_text(tesklar_testing::fixture("three_molecules.qzf")) +
                           tool_tests::file_text(tesklar_testing::fixture("benzene_frame.qzf"));
  std::mt19937 random(20041201);
  for (int trial = 0; trial < 200; ++trial) {
    tool_tests::write_file(dir / "in.qzf", tool_tests::damaged_copy(good, trial % 9, random));
    tlvr::fortran_io::Unit_Redirect console(6);
    const int status = tesklar::Tesklar_Main({(dir / "in.qzf").string()});
    EXPECT_TRUE(status == 0 || status == 1) << "trial " << trial;
    EXPECT_FALSE(console.output().empty()) << "trial " << trial;
    EXPECT_EQ(tesklar::Input_Unit, 0);
    EXPECT_EQ(tesklar::Output_Unit, 0);
  }
}

}  // namespace
