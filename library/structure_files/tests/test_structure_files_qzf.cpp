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
    std::string scatterer;
    float charge;
    float occ;
  };
  const std::vector<Case> cases = {
      {"Atom Fe1 Fe3+ 0.1 0.2 0.3 0.5 1.0", "Fe1", "Fe", "Fe3+", 3.0f, 1.0f},
      {"atom O1 O2- 0.1 0.2 0.3", "O1", "O", "O2-", -2.0f, 0.0f},
      {"ATOM Fe2 Fe+3 0.1 0.2 0.3", "Fe2", "Fe", "Fe+3", 3.0f, 0.0f},
      {"Atom Na1 Na+ 0.1 0.2 0.3", "Na1", "Na", "Na+", 1.0f, 0.0f},
      {"Atom Cl1 Cl- 0.1 0.2 0.3", "Cl1", "Cl", "Cl-", -1.0f, 0.0f},
      {"Atom Mn1 Mn3+ 0.1 0.2 0.3 0.5 1.0 4.0 2.0", "Mn1", "Mn", "Mn3+", 2.0f, 1.0f},
      {"Atom Label77 C 0.1 0.2 0.3 # note", "Label", "C", "C", 0.0f, 0.0f},
  };
  for (const auto& c : cases) {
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

TEST(QzfAtoms, AtomLineInformationAndDamagedLines) {
  Structure_Atom_Type atom;
  qzf_read_atom_line("Atom C1 C 0.1 0.2 0.3 # on the mirror", atom);
  EXPECT_EQ(atom.info, "on the mirror");
  qzf_read_atom_line("Atom C1 C 0.1 0.2", atom);
  EXPECT_EQ(structure_error_message, "Error reading Coordinates of atom:C1");
  qzf_read_atom_line("Atom C1 C x", atom);
  EXPECT_EQ(structure_error_message, "Error reading parameters of atom:C1");
  qzf_read_atom_line("Site C1 C 0.1 0.2 0.3", atom);
  EXPECT_EQ(structure_error_message, " Error reading the ATOM keyword");
  qzf_read_atom_line("Atom C1 C 0.1 0.2 0.3", atom);
  qzf_read_aniso_line("U_ij 0.01 0.02 0.03 0.001 0.002", atom, "u_ij");
  EXPECT_EQ(structure_error_message, "  Error reading the anisotropic thermal parameters of atom:C1");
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
  list.atom.resize(10);
  qzf_read_atom_list(lines, 1, static_cast<int>(lines.size()), list);
  ASSERT_EQ(list.natoms, 3);
  EXPECT_EQ(list.atom[1].label, "C2");
  EXPECT_EQ(list.atom[1].thermal_kind, "aniso");
  EXPECT_EQ(list.atom[2].label, "C4");
  EXPECT_TRUE(structure_error);
  EXPECT_EQ(structure_error_message, "Error reading Coordinates of atom:C3 (line 4)");
}

TEST(QzfJob, WithoutLinesOneDefaultPattern) {
  Job_Header_Type job;
  const std::vector<std::string> none;
  qzf_read_job_header(none, 1, 0, job);
  EXPECT_EQ(job.title, " General Job: Talvor");
  EXPECT_EQ(job.num_phases, 1);
  ASSERT_EQ(job.num_patterns, 1);
  EXPECT_EQ(job.pattern_kind[0], "XRAY_2THE");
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
  EXPECT_EQ(job.title, "MY JOB");
  ASSERT_EQ(job.num_patterns, 2);
  EXPECT_FLOAT_EQ(job.wavelength_ratio[0], 0.5f);
  EXPECT_FLOAT_EQ(job.two_theta_range[0][1], 120.0f);
  EXPECT_FLOAT_EQ(job.dtt1[1], 1000.0f);
  EXPECT_FLOAT_EQ(job.tof_range[1][1], 10000.0f);
  EXPECT_NEAR(job.d_range[1][0], 5.0f, 1e-5f);
  EXPECT_EQ(job.phase_name[0], " Quartz low");
  ASSERT_EQ(job.num_commands, 1);
  EXPECT_EQ(job.command_line[0], "run fast");
}

TEST(QzfJob, UnreadablePatternLineIsAnErrorNamingTheLine) {
  Job_Header_Type job;
  const auto bad = split_lines("PATT_1 XRAY_2THE 1.5406 x 0.5 20 10");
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
  read_structure_file(file, cell, group, atoms, std::nullopt, 1);
  ASSERT_FALSE(structure_error) << structure_error_message;
  EXPECT_EQ(atoms.natoms, 2);
  EXPECT_EQ(group.Multiplicity, 192);

  // The molecule block is no atom of the structure: the free atom alone.
  read_structure_file(file, cell, group, atoms, std::nullopt, 2);
  ASSERT_FALSE(structure_error) << structure_error_message;
  ASSERT_EQ(atoms.natoms, 1);
  EXPECT_EQ(atoms.atom[0].label, "O9");

  const std::vector<std::string> lines = {"Cell 5 5 5 90 90 90", "Spgr P 1", "Atom C1 C 0 0 0",
                                          "MOLE 1 X C", "C2 C 0.1 0.1 0.1"};
  read_structure_qzf(lines, static_cast<int>(lines.size()), cell, group, atoms);
  ASSERT_FALSE(structure_error) << structure_error_message;
  EXPECT_EQ(atoms.natoms, 1);
}

}  // namespace
