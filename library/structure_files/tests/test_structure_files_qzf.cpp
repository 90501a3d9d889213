// QZF readers: atom lines, atom lists, the job description and the phase
// blocks that hold molecules.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "structure_files_tests.h"
#include "tlvr_structure_files.h"

namespace {

using namespace tlvr::structure_files;
using structure_files_test::data_dir;
using structure_files_test::split_lines;

TEST(QzfAtoms, AtomLineLabelsSymbolsChargesAndOccupancies) {
  struct Case {
    std::string line;
    std::string label;
    std::string chem;
    // The scatterer symbol is kept just as written, so "Fe3+" and "Fe+3" stay different strings,
    // while the chemical symbol is what remains once the sign and digits are dropped: "Fe" for
    // both.
    std::string scatterer;
    // The charge comes from the symbol, with the digit on either side of the sign and a bare sign
    // counting as one: "Na+" gives 1. A fourth number after the coordinates takes precedence over
    // it: the Mn3+ row ends in "4.0 2.0", where 4.0 is the moment and 2.0 the charge, so 2 is
    // expected and not 3.
    float charge;
    // An occupancy missing from the line stays 0 here. A single line carries no space group from
    // which the full site could be worked out; that value appears only when a whole structure is
    // read, as in AnOccupancyGivenAsZeroStaysZero.
    float occ;
  };
  const std::vector<Case> cases = {
      {"Atom Fe1 Fe3+ 0.1 0.2 0.3 0.5 1.0", "Fe1", "Fe", "Fe3+", 3.0f, 1.0f},
      {"atom O1 O2- 0.1 0.2 0.3", "O1", "O", "O2-", -2.0f, 0.0f},
      {"ATOM Fe2 Fe+3 0.1 0.2 0.3", "Fe2", "Fe", "Fe+3", 3.0f, 0.0f},
      {"Atom Na1 Na+ 0.1 0.2 0.3", "Na1", "Na", "Na+", 1.0f, 0.0f},
      {"Atom Cl1 Cl- 0.1 0.2 0.3", "Cl1", "Cl", "Cl-", -1.0f, 0.0f},
      {"Atom Mn1 Mn3+ 0.1 0.2 0.3 0.5 1.0 4.0 2.0", "Mn1", "Mn", "Mn3+", 2.0f, 1.0f},
      // A label is read whole, as the writers write it.
      {"Atom Label77 C 0.1 0.2 0.3 # note", "Label77", "C", "C", 0.0f, 0.0f},
      {"Atom Te2_1_445 Te 0.1 0.2 0.3", "Te2_1_445", "Te", "Te", 0.0f, 0.0f},
      {"Atom Se(1A) Se 0.1 0.2 0.3", "Se(1A)", "Se", "Se", 0.0f, 0.0f},
      // A label with a blank or a "#" between double quotes, as written.
      {"Atom \"Na 1\" Na+ 0.1 0.2 0.3", "Na 1", "Na", "Na+", 1.0f, 0.0f},
      {"Atom \"O#2\" O2- 0.1 0.2 0.3 0.5 0.25 # note", "O#2", "O", "O2-", -2.0f, 0.25f},
      {"Atom \"\" C 0.1 0.2 0.3", "", "C", "C", 0.0f, 0.0f},
  };
  for (const auto& c : cases) {
    // A fresh atom for every row, so that a label or charge left by the row before cannot make a
    // comparison pass.
    Structure_Atom_Type atom;
    qzf_read_atom_line(c.line, atom);
    ASSERT_FALSE(structure_error) << c.line;
    EXPECT_EQ(atom.label, c.label) << c.line;
    EXPECT_EQ(atom.chem_symbol, c.chem) << c.line;
    EXPECT_EQ(atom.scatterer_symbol, c.scatterer) << c.line;
    EXPECT_FLOAT_EQ(atom.charge, c.charge) << c.line;
    EXPECT_FLOAT_EQ(atom.occ, c.occ) << c.line;
  }
}

// One atom serves all the calls, good and bad in turn. The expected messages are mostly compared
// whole, so text left over from an earlier failure, or a new message appended to it, would show up
// as a mismatch.
TEST(QzfAtoms, AtomLineInformationAndDamagedLines) {
  Structure_Atom_Type atom;
  qzf_read_atom_line("Atom C1 C 0.1 0.2 0.3 # on the mirror", atom);
  EXPECT_EQ(atom.info, "on the mirror");
  // Only a "#" outside the quotes opens the remark. The first one here belongs to the label, the
  // second starts the information, and the third is plain text within it, which leaves "on #2".
  qzf_read_atom_line("Atom \"O #5\" O 0.1 0.2 0.3 # on #2", atom);
  EXPECT_FALSE(structure_error) << structure_error_message;
  EXPECT_EQ(atom.label, "O #5");
  EXPECT_EQ(atom.info, "on #2");
  qzf_read_atom_line("Atom \"Na 1 Na 0.1 0.2 0.3", atom);
  EXPECT_TRUE(structure_error);
  EXPECT_NE(structure_error_message.find("a double quote is not closed"), std::string::npos) << structure_error_message;
  // Numbers no real holds are refused, never stored as infinity.
  qzf_read_atom_line("Atom C1 C 1e39 0.2 0.3", atom);
  // 1e39 is a well-formed number but lies above the largest float, about 3.4e38. The message
  // therefore differs from the "is not a number" one given for text such as "x".
  EXPECT_EQ(structure_error_message, "Error reading parameters of atom:C1: the x value is too large a number");
  qzf_read_atom_line("Atom C1 C 0.1 0.2 0.3 0.5 1e40", atom);
  EXPECT_EQ(structure_error_message,
            "Error reading parameters of atom:C1: the occupancy value is too large a number");
  // The anisotropic line has no label of its own; the one in its error message comes from the atom
  // passed in. A good atom line is read first so that "atom:C1" is there to be named.
  qzf_read_atom_line("Atom C1 C 0.1 0.2 0.3", atom);
  qzf_read_aniso_line("Beta 0.01 0.02 1e39 0.001 0.002 0.0", atom, "beta");
  EXPECT_EQ(structure_error_message,
            "  Error reading the anisotropic thermal parameters of atom:C1: value 3 is too large a number");
  // Two coordinates instead of three give the general message about coordinates. The next call has
  // only one, but "x" is reported as not a number, so an unreadable field takes precedence over a
  // short count.
  qzf_read_atom_line("Atom C1 C 0.1 0.2", atom);
  EXPECT_EQ(structure_error_message, "Error reading Coordinates of atom:C1");
  qzf_read_atom_line("Atom C1 C x", atom);
  EXPECT_EQ(structure_error_message, "Error reading parameters of atom:C1: the x value 'x' is not a number");
  qzf_read_atom_line("Site C1 C 0.1 0.2 0.3", atom);
  EXPECT_EQ(structure_error_message, " Error reading the ATOM keyword");
  qzf_read_atom_line("Atom C1 C 0.1 0.2 0.3", atom);
  // Five values where six are needed. No single value is at fault, so the message ends at the
  // label, unlike the one for 1e39 above, which adds "value 3".
  qzf_read_aniso_line("U_ij 0.01 0.02 0.03 0.001 0.002", atom, "u_ij");
  EXPECT_EQ(structure_error_message, "  Error reading the anisotropic thermal parameters of atom:C1");
}

// Quoted labels follow CIF's rule: a word opening with a single or double
// quote runs to the same quote followed by a blank or the line's end.
TEST(QzfAtoms, QuotedLabelsEndAtTheirQuoteBeforeABlank) {
  struct Case {
    // The information reads "None", not an empty string, when the line has no remark.
    std::string line, label, info;
  };
  // In 'a'b' the second quote is followed by b and so is part of the label; the third is followed
  // by a blank and closes it, giving a'b. In O'1 the quote does not open the word, so it has no
  // special meaning there.
  const std::vector<Case> cases = {
      {"Atom 'O\" 2' O 0.1 0.2 0.3", "O\" 2", "None"},
      {"Atom \"O'1 a\" O 0.1 0.2 0.3 # x", "O'1 a", "x"},
      {"Atom O'1 O 0.1 0.2 0.3", "O'1", "None"},
      {"Atom 'a'b' O 0.1 0.2 0.3 # 'q' #", "a'b", "'q' #"},
      {"Atom '' O 0.1 0.2 0.3", "", "None"},
      {"Atom \"'\" O 0.1 0.2 0.3", "'", "None"},
      {"Atom\t'Na 1'\tNa\t0.1 0.2 0.3", "Na 1", "None"},
      {"Atom 'O#1' O 0.1 0.2 0.3", "O#1", "None"},
  };
  for (const Case& c : cases) {
    Structure_Atom_Type atom;
    qzf_read_atom_line(c.line, atom);
    ASSERT_FALSE(structure_error) << c.line << ": " << structure_error_message;
    EXPECT_EQ(atom.label, c.label) << c.line;
    EXPECT_EQ(atom.info, c.info) << c.line;
    // The last coordinate is checked because a label cut too early or too late would shift the
    // fields after it, and z would no longer be 0.3.
    EXPECT_FLOAT_EQ(atom.x[2], 0.3f) << c.line;
  }
  Structure_Atom_Type atom;
  // No later single quote exists on the line, so the label is never closed. It is an error rather
  // than a label that swallows the coordinates.
  qzf_read_atom_line("Atom 'Na 1 Na 0.1 0.2 0.3", atom);
  EXPECT_TRUE(structure_error);
  EXPECT_NE(structure_error_message.find("a single quote is not closed"), std::string::npos) << structure_error_message;
}

// Keywords followed by a tab, and lines indented by tabs, read as the
// plain file (Cell, Spgr and U_ij followed by a tab, or an Atom line
// indented by one, were not read).
TEST(QzfTyping, TabsAfterKeywordsAndBeforeLinesReadAsThePlainFile) {
  const std::string plain =
      "Title t\nCell 5.1 6.2 7.3 90 101.5 90\nSpgr P 1 21/c 1\nAtom O1 O 0.1 0.2 0.3 0.5 1.0\n"
      "U_ij 0.01 0.02 0.03 0.001 0.002 0.003\nAtom Na1 Na 0.6 0.3 0.1 1.2 0.5\n";
  const auto reference = structure_files_test::read_lines(split_lines(plain), "plain.qzf", "qzf");
  ASSERT_FALSE(structure_error) << structure_error_message;
  // Guards the comparisons below: if the reference itself had lost its atoms, a retyped text that
  // lost them too would still compare equal.
  ASSERT_EQ(reference.atoms.natoms, 2);
  // Pairs of text to find and its replacement. Every first string must occur in the plain text,
  // since replace throws std::out_of_range when find returns npos.
  const std::vector<std::pair<std::string, std::string>> retypings = {
      {"Cell 5.1", "Cell\t5.1"},          {"Spgr P", "Spgr\tP"},         {"Atom O1", "\tAtom\tO1"},
      {"U_ij 0.01", "U_ij\t0.01"},        {"U_ij 0.01", "\t U_ij 0.01"}, {"Atom Na1", " \tAtom Na1"},
      {"Title t", "Title\tt"},
  };
  for (const auto& [from, to] : retypings) {
    // Starts again from the plain text, so one retyping is tried at a time and a failure points to
    // a single tab.
    std::string text = plain;
    text.replace(text.find(from), from.size(), to);
    const auto s = structure_files_test::read_lines(split_lines(text), "typed.qzf", "qzf");
    ASSERT_FALSE(structure_error) << to << ": " << structure_error_message;
    EXPECT_EQ(s.cell.Lengths, reference.cell.Lengths) << to;
    EXPECT_EQ(s.group.Multiplicity, reference.group.Multiplicity) << to;
    EXPECT_EQ(s.atoms, reference.atoms) << to;
  }
}

// An occupancy given as 0 is a vacant site and stays 0; one not given is
// the full site (multiplicity over general multiplicity): Cr1 on 16c of
// F d -3 m beside Fe2.
TEST(QzfAtoms, AnOccupancyGivenAsZeroStaysZero) {
  const auto lines = split_lines(
      "Cell 8.4 8.4 8.4 90 90 90\nSpgr F d -3 m\n"
      "Atom Cr1 Cr 0.5 0.5 0.5 0.3 0\nAtom Fe2 Fe 0.5 0.5 0.5 0.3 0.0833333\nAtom Fe3 Fe 0.125 0.125 0.125\n"
      "Atom Mn4 Mn 0.125 0.125 0.125 0.3\nAtom O5 O 0.26 0.26 0.26 0.3 0.00000\n");
  const auto s = structure_files_test::read_lines(lines, "zero.qzf", "qzf");
  ASSERT_FALSE(structure_error) << structure_error_message;
  ASSERT_EQ(s.atoms.natoms, 5);
  // The group has a general multiplicity of 192. Fe3 gives neither Biso nor occupancy and Mn4
  // gives only Biso; both lie on a site of 8 positions and get 8/192, about 0.0417. Fe2 keeps its
  // written 0.0833333, which is 16/192, and O5 shows that "0.00000" counts as given just as "0"
  // does.
  const std::vector<float> occ = {0.0f, 0.0833333f, 8.0f / 192.0f, 8.0f / 192.0f, 0.0f};
  for (std::size_t k = 0; k < occ.size(); ++k) EXPECT_FLOAT_EQ(s.atoms.atom[k].occ, occ[k]) << s.atoms.atom[k].label;
}

// Indented atom lines are read; a failed atom stays reported after the next
// one is read.
TEST(QzfAtoms, AtomListReadsIndentedLinesAndKeepsAFailureReported) {
  const auto lines = split_lines(
      "Atom C1 C 0.1 0.2 0.3\n"
      "   Atom C2 C 0.4 0.5 0.6\n"
      "BETA 0.001 0.002 0.003 0 0 0\n"
      "Atom C3 C 0.7\n"
      "Atom C4 C 0.7 0.8 0.9\n");
  Structure_Atom_List_Type list;
  // The list is given its room before the call. The size of the vector is therefore not the number
  // of atoms read; natoms is.
  list.atom.resize(10);
  // The line range counts from 1 and includes its last line, whereas the atoms in the list are
  // indexed from 0.
  qzf_read_atom_list(lines, 1, static_cast<int>(lines.size()), list);
  // C3 lacks two coordinates and takes no place in the list, so C4 follows C2 directly at index 2.
  ASSERT_EQ(list.natoms, 3);
  EXPECT_EQ(list.atom[1].label, "C2");
  // The BETA line applies to the atom read just before it, here C2.
  EXPECT_EQ(list.atom[1].thermal_kind, "aniso");
  EXPECT_EQ(list.atom[2].label, "C4");
  EXPECT_TRUE(structure_error);
  // The text is that of the single line reader, with the line number added by the list reader.
  EXPECT_EQ(structure_error_message, "Error reading Coordinates of atom:C3 (line 4)");
}

// A cell no file may give, or given by numbers no real holds, is an error
// naming the line; nothing of the block is read.
TEST(QzfCell, CellsOutsideTheirRangeAreRefusedNamingTheLine) {
  struct Case {
    std::string cell;
    std::string message;
  };
  // The rows on either side of a limit show where it lies: 20000 is refused as a length and 180 as
  // an angle, while the good cell below keeps 9999 and 179. In "5(1e39)" the value itself is fine
  // and only the deviation in parentheses is too large. Five numbers instead of six give a general
  // message.
  const std::vector<Case> cases = {
      {"Cell -5.0 5 5 90 90 90", " => Cell line 2: the cell value -5 of a is not a cell length"},
      {"Cell 5 20000 5 90 90 90", " => Cell line 2: the cell value 20000 of b is not a cell length"},
      {"Cell 5 5 1e39 90 90 90", " => Cell line 2: the c value is too large a number"},
      {"Cell 5 5 5 -60 90 90", " => Cell line 2: the cell value -60 of alpha is not a cell angle"},
      {"Cell 5 5 5 90 90 180", " => Cell line 2: the cell value 180 of gamma is not a cell angle"},
      {"Cell 5 5 5(1e39) 90 90 90", " => Cell line 2: a standard deviation is too large a number"},
      {"Cell 5 5 5 90 90", " Bad Cell Parameters..."},
  };
  for (const Case& c : cases) {
    const auto s = structure_files_test::read_lines(
        split_lines("TITLE t\n" + c.cell + "\nSpgr P 1\nAtom C1 C 0.1 0.2 0.3\n"), "cell.qzf", std::nullopt);
    EXPECT_TRUE(structure_error) << c.cell;
    // rfind with position 0 tests for a prefix, so whatever the reader adds after the expected
    // text does not matter.
    EXPECT_EQ(structure_error_message.rfind(c.message, 0), 0u) << c.cell << "\n" << structure_error_message;
    // The atom line is good in itself; it goes unread because the cell before it failed.
    EXPECT_EQ(s.atoms.natoms, 0) << c.cell;
  }
  // Lengths of zero mark molecules placed in no crystal, and are kept.
  const auto good = structure_files_test::read_lines(
      split_lines("TITLE t\nCell 9999 0.5 5 179 90 90\nSpgr P 1\nAtom C1 C 0.1 0.2 0.3\n"), "cell.qzf", std::nullopt);
  EXPECT_FALSE(structure_error) << structure_error_message;
  EXPECT_EQ(good.atoms.natoms, 1);
}

// A symbol that makes no group is an error naming the symbol, why and its
// line, whichever keyword gives it; nothing of the block is read. The line
// reader used by other programs says the same without the line.
TEST(QzfGroup, SymbolsThatMakeNoGroupAreRefusedNamingTheLine) {
  for (const std::string keyword : {"Spgr", "SPACEG"}) {
    const auto s = structure_files_test::read_lines(
        split_lines("TITLE t\nCell 5 5 5 90 90 90\n" + keyword + " Q 9 9\nAtom C1 C 0.1 0.2 0.3\n"), "group.qzf",
        std::nullopt);
    EXPECT_TRUE(structure_error) << keyword;
    // A copy is needed: the direct call to qzf_read_group_symbol below writes its own text into
    // the same global message.
    const std::string message = structure_error_message;
    EXPECT_EQ(message.rfind(" => Problems with the space group 'Q 9 9' -> ", 0), 0u) << message;
    const std::string where = " (line 3) (file group.qzf)";
    // An assertion that stops the test, because the last comparison cuts exactly this ending off
    // the message and would be meaningless if the ending were not there.
    ASSERT_TRUE(message.ends_with(where)) << message;
    EXPECT_EQ(s.atoms.natoms, 0);
    Group_Symmetry_Type group;
    EXPECT_FALSE(qzf_read_group_symbol("Q 9 9", group));
    EXPECT_EQ(structure_error_message, message.substr(0, message.size() - where.size()));
  }
  Group_Symmetry_Type group;
  EXPECT_TRUE(qzf_read_group_symbol("F m -3 m", group));
  // The failed calls in the loop left the error set, so a good symbol must also clear it.
  EXPECT_FALSE(structure_error);
  // 48 operations of m -3 m times the 4 lattice points of an F cell make 192.
  EXPECT_EQ(group.Multiplicity, 192);
}

TEST(QzfJob, WithoutLinesOneDefaultPattern) {
  Job_Header_Type job;
  const std::vector<std::string> none;
  qzf_read_job_header(none, 1, 0, job);
  EXPECT_EQ(job.title, " General Job: Talvor");
  EXPECT_EQ(job.num_phases, 1);
  ASSERT_EQ(job.num_patterns, 1);
  EXPECT_EQ(job.pattern_kind[0], "XRAY_2THE");
  // The three ranges express one limit: with s = 0.56217, Q is 4 pi s = 7.064 and d is 1 / (2 s) =
  // 0.8894. The largest s gives the smallest d, so d has its finite limit at index 0, and its
  // upper end is infinite.
  EXPECT_NEAR(job.stl_range[0][1], 0.56217f, 1e-5f);
  EXPECT_NEAR(job.q_range[0][1], 7.0645f, 1e-3f);
  EXPECT_NEAR(job.d_range[0][0], 0.88941f, 1e-5f);
  EXPECT_TRUE(std::isinf(job.d_range[0][1]));
  EXPECT_TRUE(job.command_line.empty());
}

TEST(QzfJob, TitlePatternPhaseAndCommandLines) {
  Job_Header_Type job;
  const auto lines = split_lines(
      "TITLE my job\n"
      "NPATT 3\n"
      "PATT_1 XRAY_2THE 1.5406 1.5444 0.5 20 10\n"
      "PATT_2 NEUT_TOF  0 0 5000 1000 0\n"
      "PHASE_1 Quartz low\n"
      "CMDL   run fast\n");
  qzf_read_job_header(lines, 1, static_cast<int>(lines.size()), job);
  // The title comes back in capitals, while the phase name and the command below keep their case.
  EXPECT_EQ(job.title, "MY JOB");
  // NPATT announces 3 patterns but only two PATT lines follow; the count is that of the lines
  // found.
  ASSERT_EQ(job.num_patterns, 2);
  EXPECT_FLOAT_EQ(job.wavelength_ratio[0], 0.5f);
  // The line ends in "20 10" and does not hold 120, so the upper limit is supplied by the reader.
  // The same goes for the 10000 of the second pattern.
  EXPECT_FLOAT_EQ(job.two_theta_range[0][1], 120.0f);
  EXPECT_FLOAT_EQ(job.dtt1[1], 1000.0f);
  EXPECT_FLOAT_EQ(job.tof_range[1][1], 10000.0f);
  // The smallest d follows from the time of flight: 5000 divided by the dtt1 of 1000 gives 5.
  EXPECT_NEAR(job.d_range[1][0], 5.0f, 1e-5f);
  // The phase name keeps the blank after its keyword, whereas the command loses the three before
  // "run fast".
  EXPECT_EQ(job.phase_name[0], " Quartz low");
  ASSERT_EQ(job.num_commands, 1);
  EXPECT_EQ(job.command_line[0], "run fast");
}

TEST(QzfJob, UnreadablePatternLineIsAnErrorNamingTheLine) {
  Job_Header_Type job;
  const auto bad = split_lines("PATT_1 XRAY_2THE 1.5406 x 0.5 20 10");
  // Clears the error state first, so that the failure found below can only come from this call.
  init_err_structure_files();
  qzf_read_job_header(bad, 1, 1, job);
  EXPECT_TRUE(structure_error);
  EXPECT_EQ(structure_error_message.rfind(" Error reading the pattern line 1: ", 0), 0u) << structure_error_message;
}

TEST(QzfMolecules, StructureReadersTakeTheFreeAtomsBesideMoleculeBlocks) {
  const std::string file = data_dir + "/sf_molecules.qzf";
  Cell_Type cell;
  Group_Symmetry_Type group;
  Structure_Atom_List_Type atoms;
  // The last argument chooses the phase within the file: 1 gives two atoms here, 2 gives one.
  read_structure_file(file, cell, group, atoms, std::nullopt, 1);
  ASSERT_FALSE(structure_error) << structure_error_message;
  EXPECT_EQ(atoms.natoms, 2);
  EXPECT_EQ(group.Multiplicity, 192);

  // The molecule block is no atom of the structure: the free atom alone.
  read_structure_file(file, cell, group, atoms, std::nullopt, 2);
  ASSERT_FALSE(structure_error) << structure_error_message;
  // The same variables are used for both phases, so a count of 1 also shows that the two atoms of
  // the first phase were replaced and not added to.
  ASSERT_EQ(atoms.natoms, 1);
  EXPECT_EQ(atoms.atom[0].label, "O9");

  // The atom inside the MOLE block has no Atom keyword and belongs to the molecule, so only C1 is
  // counted.
  const std::vector<std::string> lines = {"Cell 5 5 5 90 90 90", "Spgr P 1", "Atom C1 C 0 0 0",
                                          "MOLE 1 X C", "C2 C 0.1 0.1 0.1"};
  read_structure_qzf(lines, static_cast<int>(lines.size()), cell, group, atoms);
  ASSERT_FALSE(structure_error) << structure_error_message;
  EXPECT_EQ(atoms.natoms, 1);
}

// A field of an atom, anisotropic or cell line that is no number ("3..5",
// "0.5.5", "1e", ".") is an error naming the line and the field, never
// read as another number.
TEST(QzfAtoms, FieldsThatAreNoNumbersAreErrorsNamingTheLine) {
  struct Case {
    std::string line;  // line 3 of the file
    std::string message;
  };
  const std::vector<Case> cases = {
      {"Atom O1 O 3..5 0.2 0.3", "Error reading parameters of atom:O1: the x value '3..5' is not a number (line 3)"},
      {"Atom O1 O 0.1 0.5.5 0.3", "Error reading parameters of atom:O1: the y value '0.5.5' is not a number (line 3)"},
      {"Atom O1 O 0.1 0.2 1e", "Error reading parameters of atom:O1: the z value '1e' is not a number (line 3)"},
      {"Atom O1 O 0.1 0.2 0.3 . 1.0", "Error reading parameters of atom:O1: the Biso value '.' is not a number (line 3)"},
      {"Atom O1 O 0.1 0.2 0.3 0.5 1.0 abc",
       "Error reading parameters of atom:O1: the moment value 'abc' is not a number (line 3)"},
      {"Atom O1 O 0.1 0.2 0.3\nU_ij 0.01 0.0.1 0.01 0 0 0",
       "  Error reading the anisotropic thermal parameters of atom:O1: value 2 '0.0.1' is not a number (line 4)"},
  };
  for (const Case& c : cases) {
    // A good atom follows the faulty line, so the check also shows that reading on does not wipe
    // out the error or replace its message.
    const auto s = structure_files_test::read_lines(
        split_lines("Cell 5 5 5 90 90 90\nSpgr P 1\n" + c.line + "\nAtom O2 O 0.5 0.5 0.5\n"), "n.qzf", std::nullopt);
    EXPECT_TRUE(structure_error) << c.line;
    EXPECT_EQ(structure_error_message, c.message + " (file n.qzf)") << c.line;
  }
  const auto cell = structure_files_test::read_lines(split_lines("Cell 5 5..1 5 90 90 90\nSpgr P 1\n"), "n.qzf",
                                                     std::nullopt);
  // For a cell the line number and the field share one parenthesis, unlike the atom messages
  // above, where the line stands alone after the text.
  EXPECT_EQ(structure_error_message, " Bad Cell Parameters... (line 1: value 2 '5..1' is not a number) (file n.qzf)");
  // The same numbers written as numbers read.
  const auto good = structure_files_test::read_lines(
      split_lines("Cell 5 5 5 90 90 90\nSpgr P 1\nAtom O1 O .35 0.55 1e-1 +0.5 1.\n"), "n.qzf", std::nullopt);
  ASSERT_FALSE(structure_error) << structure_error_message;
  ASSERT_EQ(good.atoms.natoms, 1);
  // The spellings accepted are a leading point, an exponent, a plus sign and a trailing point.
  // "1." is read as 1 although a lone "." is refused above.
  EXPECT_FLOAT_EQ(good.atoms.atom[0].x[0], 0.35f);
  EXPECT_FLOAT_EQ(good.atoms.atom[0].x[2], 0.1f);
  EXPECT_FLOAT_EQ(good.atoms.atom[0].biso, 0.5f);
  EXPECT_FLOAT_EQ(good.atoms.atom[0].occ, 1.0f);
}

}  // namespace
